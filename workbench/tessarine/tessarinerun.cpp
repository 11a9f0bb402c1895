#include "workbench/tessarine/tessarinerun.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "workbench/debugger/debuggerwindows.h"
#include "workbench/debugger/debuginstall.h"
#include "workbench/dialogs/view/dlgshellplug.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/framework/fwdesktopsink.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/browse/browseplug.h"
#include "workbench/server/srvnet.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/tessarine/snapshothooks.h"
#include "workbench/base/shellsink.h"

int Tessarine_Run(int argc, char** argv, const TessarineStarted& started) {
  QApplication qt(argc, argv);
  FwDesktopSink sink;
  Shell_SetSink(&sink);
  int code = 1;
  {
    // The program-server link; the application's connections live in it.
    SrvNet server_link;
    CYqApp app;
    Programs_Install();  // program and text files open as program documents
    Editor_Install();
    std::unique_ptr<DebuggerWindows> debugger_windows = Debugger_InstallWindows(app);
    Debugger_Install(&debugger_windows->variables);
    Settings_Install();
    // Dialog files open in the designer; plug-ins load as the application starts.
    std::unique_ptr<DlgShellPlug> designer = Designer_Install(app);
    // From the command line, the recent files and the explorer alike.
    CProgDoc::SetPluginOpener([&designer](const std::string& path) { return designer->OpenClaimedFile(path); });
    std::unique_ptr<ExplorerWindows> explorer = Explorer_Install(app.m_Explore, app.m_Config, &app.m_MruFiles);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (app.InitInstance(args)) {
      Browse_Install(app.MainWnd()->BrowseBar());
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
