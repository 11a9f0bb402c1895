/*
 * Registers the Breakpoints command's modal dialog with the framework's window registry and owns
 * the Variables pane that the debug core reads. The constructor builds the pane from the window
 * positions and registers the dialog kind. The dialog edits the stored breakpoint list and uses
 * the help callback. The destructor unplugs the pane from the core before the pane goes. The
 * factory at the end ties all of these to the application's own breakpoints, positions and help.
 */
#include "workbench/debugger/debuggerwindows.h"

#include "workbench/debugger/breakpointsdlg.h"
#include "workbench/debugger/debuginstall.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debughost.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/neighbours.h"

namespace {

// The Breakpoints command's dialog on the stored list (the application's).
void RegisterBreakpoints(FwWindows& windows, CfgBreakpoints& stored, std::function<void(const std::string&)> help) {
  // A kind already registered under this id is kept, so a later DebuggerWindows never replaces the
  // dialog or the list it edits.
  if (windows.Kind(ID_EDIT_BREAKPOINTS) != nullptr) return;
  windows.Register({ID_EDIT_BREAKPOINTS, ID_EDIT_BREAKPOINTS, nullptr, FwKindScope::Single, FwKindHost::Modal,
                    [&stored, help] {
                      // A fresh dialog is built each time the command opens it; `stored` is
                      // captured by reference, so the list must outlive the registration.
                      auto* dlg = new CBreakpointsDlg(stored, *Shell_Neighbours().program, help, Shell_MainFrame());
                      dlg->OnInitDialog();
                      return dlg;
                    },
                    [](QWidget* window, int result) {
                      // A document or line that is not there ends the command
                      // silently.
                      auto* dlg = static_cast<CBreakpointsDlg*>(window);
                      // Only the Goto result moves the editor; every other result just closes the
                      // dialog.
                      if (result == IDC_BREAKPOINT_GOTO)
                        Shell_Neighbours().program->GoToLine(dlg->m_FileName.c_str(), dlg->m_Segment, dlg->m_Line);
                    }});
}

}  // namespace

DebuggerWindows::DebuggerWindows(CfgBreakpoints& stored, CfgWindowPositions* positions,
                                 std::function<void(const std::string&)> help)
    : variables(target, positions) {
  // Without an application object nothing is registered, but the Variables pane is still built.
  if (FwApp* app = Fw_App()) RegisterBreakpoints(app->Windows(), stored, std::move(help));
}

DebuggerWindows::~DebuggerWindows() {
  // The core stops reading the window that goes.
  if (DebugHost* host = Debug_Host(); host != nullptr && host->Variables() == &variables) Debugger_Install();
}

std::unique_ptr<DebuggerWindows> Debugger_InstallWindows(CYqApp& app) {
  return std::make_unique<DebuggerWindows>(app.m_Breakpoints, &app.m_Config.WindowPositions,
                                           [&app](const std::string& topic) { app.ShowHelp(topic); });
}
