// The pages of the Application Properties as the program adds them: the
// shell's own and those of the server room, the debugger and the browse
// bar.
#pragma once

#include "workbench/browse/helppage.h"
#include "workbench/debugger/view/debugpage.h"
#include "workbench/server/view/serverpage.h"
#include "workbench/shell/settings/appsheet.h"

inline void AddEverySettingsPage(AppSheetPages& pages) {
  Settings_AddShellPages(pages);
  Server_AddSettingsPages(pages);
  Debugger_AddSettingsPages(pages);
  Browse_AddSettingsPages(pages);
}
