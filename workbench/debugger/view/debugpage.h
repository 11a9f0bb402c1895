// The Debug page of the Application Properties: the debug sessions, each
// edited in the session dialog, and the one that is current. The debugger
// adds it to the sheet's pages.
#pragma once

#include "workbench/base/settings/config.h"
#include "workbench/debugger/debuginfo.h"
#include "workbench/debugger/view/debuglist.h"
#include "workbench/debugger/view/debugsessiondlg.h"
#include "workbench/shell/settings/pagebases.h"

class AppSheetPages;

extern template class CListPage<CDebugList, CDebugSessionDlg, DebugINFO>;

// "Debug": the debug sessions and the current one.
class CAppPropertyPage3 : public CListPage<CDebugList, CDebugSessionDlg, DebugINFO> {
 public:
  explicit CAppPropertyPage3(CfgSettings* config);
  bool OnApply() override;

 protected:
  void Activate() override;
  // An added, edited or removed session is a change as much as another
  // current session.
  bool CopyDiffers() const override { return list_changed_ || copy_.differs(*record_); }
  void RowsChanged(RowChange change, int row) override;

 private:
  CfgDebug* record_;
  CfgDebug copy_;
  bool list_changed_ = false;
};

// Adds the Debug page.
void Debugger_AddSettingsPages(AppSheetPages& pages);
