#include "workbench/tessarine/tessarinerun.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "workbench/debugger/view/debuggerwindows.h"
#include "workbench/debugger/view/debugpage.h"
#include "workbench/debugger/view/debuginstall.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/view/dlgshellplug.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/framework/fwdesktopsink.h"
#include "workbench/framework/fwfontpreload.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/framework/fwstyle.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/browse/browseplug.h"
#include "workbench/browse/helppage.h"
#include "workbench/server/view/serverpage.h"
#include "workbench/server/srvnet.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/tessarine/snapshothooks.h"
#include "workbench/base/shellsink.h"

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
    Settings_AddShellPages(settings_pages);
    Server_AddSettingsPages(settings_pages);
    Debugger_AddSettingsPages(settings_pages);
    Browse_AddSettingsPages(settings_pages);
    // The dialog designer's plug-ins and documents: it outlives the
    // application, whose templates hold the documents to its end.
    DlgDesigner dialogs;
    CYqApp app;
    // The program-server link, plugged into the application's neighbour
    // table; the application's connections live in it.
    SrvNet server_link(app.Neighbours());
    // The debugger core: the debug session and the run-times it started. It
    // goes before the server link its session's connection belongs to.
    DebugCore debug_core;
    Programs_Install();  // program and text files open as program documents
    Editor_Install();
    std::unique_ptr<DebuggerWindows> debugger_windows = Debugger_InstallWindows(app, debug_core);
    std::unique_ptr<DebuggerPlug> debugger = Debugger_Install(debug_core, &debugger_windows->variables);
    Settings_Install(settings_pages);
    // Dialog files open in the designer; plug-ins load as the application starts.
    std::unique_ptr<DlgShellPlug> designer = Designer_Install(app, dialogs);
    // From the command line, the recent files and the explorer alike.
    CProgDoc::SetPluginOpener([&designer](const std::string& path) { return designer->OpenClaimedFile(path); });
    std::unique_ptr<ExplorerWindows> explorer = Explorer_Install(app.m_Explore, app.m_Config, &app.m_MruFiles);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (app.InitInstance(args)) {
      Browse_InstallWhenShown(app.MainWnd()->BrowseBar());
      Programs_ShowInXref();  // the files given on the command line
      designer->ShowInXref();
      Tessarine_SnapshotHooks(app, *explorer);
      if (started) started(app.MainWnd());
      QApplication::exec();
      code = app.ExitInstance();
    }
    CProgDoc::SetPluginOpener(nullptr);
  }
  Shell_SetSink(nullptr);
  return code;
}
