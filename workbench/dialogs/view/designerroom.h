// The dialog designer as a room of the environment: it installs the
// designer over the program's DlgDesigner (dlgshellplug.h), which outlives
// the application, and lets the designer take over the files its plug-ins
// claim when the program documents are asked to open them; once the
// application has started the dialog documents the command line opened are
// shown in the cross-reference pane, and as it ends the program documents
// stop handing files over.
#pragma once

#include <memory>
#include <string>

class DlgDesigner;
class Room;

// `plugin_dir` as for Designer_Install.
std::unique_ptr<Room> Designer_Room(DlgDesigner& designer, std::string plugin_dir = {});
