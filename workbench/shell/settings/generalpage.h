// The sheet's General page.
#pragma once

#include "workbench/shell/settings/pagebases.h"

// "General": the CfgGeneral record.
class CAppPropertyPage1 : public CRecordPage<CfgGeneral> {
 public:
  explicit CAppPropertyPage1(CfgSettings* config);
  // A changed auto-save directory that is not there keeps the page.
  bool OnKillActive() override;
  bool OnApply() override;
};
