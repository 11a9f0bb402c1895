// The neighbour table of an application (shell/neighbours.h): the table the
// rooms reach each other through is one of the application's parts
// (FwApp::Part), so it lives and goes with the application.
#pragma once

#include "workbench/base/sysassert.h"
#include "workbench/framework/fwapp.h"
#include "workbench/shell/neighbours.h"

// The table of `app`.
inline ShellNeighbours& Shell_Neighbours(FwApp& app) { return app.Part<ShellNeighbours>(); }

// The table of the application (Fw_App()), for the windows and documents
// that the application made; there must be an application.
inline ShellNeighbours& Shell_Neighbours() {
  FwApp* app = Fw_App();
  SYS_ASSERT(app != nullptr);
  return Shell_Neighbours(*app);
}
