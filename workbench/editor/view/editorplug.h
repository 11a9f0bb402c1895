// Plugs the editor into the shell: the editor view's command rows, the
// output pane's link and the page setup dialog. Text and source files are
// program documents (workbench/programs/view).
#pragma once

#include <memory>

class CYqApp;
class Room;

// Plugs the editor into `app`. Call after the application object exists,
// before it starts (again for each new application object).
void Editor_Install(CYqApp& app);
// The room as the program installs it: Editor_Install on the application it
// is handed.
std::unique_ptr<Room> Editor_Room();
