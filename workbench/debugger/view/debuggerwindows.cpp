/*
 * Makes the debugger's windows on the core: a Variables window targeting the core, and the
 * Breakpoints command, which is registered once as a single, modal window kind. The kind's factory
 * builds the dialog on the stored breakpoints and sets it up. Its close handler opens the chosen
 * line in the program document after a Go To. The destructor unhooks the Variables window from the
 * core's host.
 */
#include "workbench/debugger/view/debuggerwindows.h"

#include "workbench/debugger/view/breakpointsdlg.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debughost.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/appneighbours.h"

namespace {

// The Breakpoints command's dialog on the stored list (the application's).
void RegisterBreakpoints(FwApp& app, CfgBreakpoints& stored, std::function<void(const std::string&)> help) {
  FwWindows& windows = app.Windows();
  // A later registration finds the kind and keeps the first one's factory and handler.
  if (windows.Kind(ID_EDIT_BREAKPOINTS) != nullptr) return;
  ShellNeighbours& neighbours = Shell_Neighbours(app);
  windows.Register({ID_EDIT_BREAKPOINTS, ID_EDIT_BREAKPOINTS, nullptr, FwKindScope::Single, FwKindHost::Modal,
                    [&stored, help, &neighbours] {
                      auto* dlg = new CBreakpointsDlg(stored, *neighbours.program, help, Shell_MainFrame());
                      dlg->OnInitDialog();
                      return dlg;
                    },
                    [&neighbours](QWidget* window, int result) {
                      // A document or line that is not there ends the command
                      // silently.
                      auto* dlg = static_cast<CBreakpointsDlg*>(window);
                      // Any other result, such as Close or Escape, does nothing.
                      if (result == IDC_BREAKPOINT_GOTO)
                        neighbours.program->GoToLine(dlg->m_FileName.c_str(), dlg->m_Segment, dlg->m_Line);
                    }});
}

}  // namespace

DebuggerWindows::DebuggerWindows(DebugCore& debug_core, CfgBreakpoints& stored, CfgWindowPositions* positions,
                                 std::function<void(const std::string&)> help)
    : core(debug_core), target(debug_core), variables(target, positions) {
  // Without an application the Breakpoints command is not registered.
  if (FwApp* app = Fw_App()) RegisterBreakpoints(*app, stored, std::move(help));
}

DebuggerWindows::~DebuggerWindows() {
  // The core stops reading the window that goes.
  if (DebugHost* host = core.Host()) host->DropVariables(&variables);
}

std::unique_ptr<DebuggerWindows> Debugger_InstallWindows(CYqApp& app, DebugCore& core) {
  return std::make_unique<DebuggerWindows>(core, app.Breakpoints(), &app.Config().WindowPositions,
                                           [&app](const std::string& topic) { app.ShowHelp(topic); });
}
