// Plugs the debugger into the environment: the main frame's debug commands
// (the shell's debugger link), the core's view of the windows (output pane,
// call-stack window, breakpoint list, settings, the Variables window) and
// the Call Stack window's kind, all on the program's debugger core, and on
// the application's settings, breakpoints and output queue. Called once
// after the application object exists. `variables` is the
// application's Variables window (DebuggerWindows), or null; it forgets
// itself as it goes. The program keeps the returned object while the
// debugger is plugged in: as it goes it unplugs from the core and puts back
// the debugger link and the call stack's core that were plugged before it
// (plugs go in the reverse order of their making).
#pragma once

#include <memory>

class DebugCore;
class CYqApp;
class VariablesPane;

class DebuggerPlug {
 public:
  virtual ~DebuggerPlug() = default;
  // The Variables window the core fills and reads (null: none).
  virtual void SetVariables(VariablesPane* variables) = 0;
};

std::unique_ptr<DebuggerPlug> Debugger_Install(CYqApp& app, DebugCore& core, VariablesPane* variables = nullptr);
