// The sheet's Environment page.
#pragma once

#include "workbench/shell/settings/pagebases.h"

extern template class CListPage<EnvList, CEnvVarDlg, EnvINFO>;

// "Environment": the variables given to debugged programs.
class CAppPropertyPage10 : public CListPage<EnvList, CEnvVarDlg, EnvINFO> {
 public:
  CAppPropertyPage10();
};
