// Plugs the browse bar's panes into the running environment: the
// cross-reference window on the "Files" tab and the help contents pane on
// the "Help" tab, both asking help of the application they are handed. The
// main frame owns the bar and so the panes; the rest of the environment finds
// them there.
#pragma once

#include <memory>

class CBrowseBar;
class CYqApp;
class Room;
class ContentWnd;
class CXrefWnd;

struct BrowsePanes {
  CXrefWnd* xref = nullptr;
  ContentWnd* contents = nullptr;
};

// Puts both panes into the bar (when there is one) of `app`'s main frame
// and returns them; they live as long as the bar. Null bar: nothing.
BrowsePanes Browse_Install(CYqApp& app, CBrowseBar* bar);
// The same for the start: a hidden bar gets its panes the first time its
// tabs show or a document asks for the cross-reference tree (until then the
// tabs keep their placeholders); a shown one at once.
void Browse_InstallWhenShown(CYqApp& app, CBrowseBar* bar);
// The room as the program installs it: the Help page added to the
// Application Properties; once the application has started, the panes of
// its main frame's bar as Browse_InstallWhenShown makes them.
std::unique_ptr<Room> Browse_Room();

// The panes in the application's main frame's browse bar, or null (no main
// frame, or its bar holds no such pane yet).
CXrefWnd* Browse_XrefPane();
ContentWnd* Browse_HelpPane();
