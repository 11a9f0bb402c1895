#include "workbench/tessarine/tessarinerun.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "workbench/base/shellsink.h"
#include "workbench/browse/browseplug.h"
#include "workbench/debugger/view/debuggerroom.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/view/designerroom.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/explorer/view/explorerroom.h"
#include "workbench/framework/fwdesktopsink.h"
#include "workbench/framework/fwfontpreload.h"
#include "workbench/framework/fwstyle.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/server/view/serverroom.h"
#include "workbench/shell/frames/room.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/tessarine/snapshothooks.h"

namespace {

// Every room, in the order they install and hear of the start (and, in
// reverse, of the end and go). Where the order matters:
// - browse first: started, it makes the browse bar's panes, in which the
//   rooms after it show the documents the command line opened;
// - server before debugger: the debugger core's session connection belongs
//   to the server link, so the core goes first;
// - programs, editor, debugger, settings, designer and explorer in the
//   order they have always installed in: the program documents' template
//   is the application's first (program and text files open as program
//   documents), and the explore windows go before the designer that their
//   claimed files are handed to;
// - the snapshot hooks last, on the explore windows, once every room has
//   shown its documents.
void AddRooms(RoomList& rooms, DlgDesigner& dialogs) {
  rooms.Add(Browse_Room());
  rooms.Add(Server_Room());
  rooms.Add(Programs_Room());
  rooms.Add(Editor_Room());
  rooms.Add(Debugger_Room());
  rooms.Add(Settings_Room());
  rooms.Add(Designer_Room(dialogs));
  ExplorerRoom& explorer = rooms.Add(std::make_unique<ExplorerRoom>());
  rooms.Add(Tessarine_SnapshotRoom(explorer));
}

}  // namespace

int Tessarine_Run(int argc, char** argv, const TessarineStarted& started) {
  // The fonts are read while the application object is made, the rooms
  // install and the main window is made.
  FwFontPreload fonts;
  QApplication qt(argc, argv);
  FwFontPreload::Listing font_list(fonts);
  Fw_InstallStyle();
  FwDesktopSink sink;
  Shell_SetSink(&sink);
  int code = 1;
  {
    // The pages of the Application Properties, each room's own.
    AppSheetPages settings_pages;
    // The dialog designer's plug-ins and documents: it outlives the
    // application, whose templates hold the documents to its end.
    DlgDesigner dialogs;
    CYqApp app;
    RoomContext context = Room_Context(app, settings_pages);
    // The rooms go before the application.
    RoomList rooms;
    AddRooms(rooms, dialogs);
    rooms.Install(context);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (app.InitInstance(args)) {
      rooms.Started(context);
      if (started) started(app.MainWnd());
      QApplication::exec();
      code = app.ExitInstance();
    } else {
      // A refused start, a failed one, or one that printed a file.
      code = app.EndCode();
    }
    rooms.Ended(context);
  }
  Shell_SetSink(nullptr);
  return code;
}
