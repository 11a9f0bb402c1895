// The sheet's Passwords page.
#pragma once

#include "workbench/shell/settings/pagebases.h"

class CPasswdSetupDlg;

extern template class CListPage<PasswdList, CPasswdSetupDlg, PasswdINFO>;

// "Passwords": the known program passwords.
class CAppPropertyPage9 : public CListPage<PasswdList, CPasswdSetupDlg, PasswdINFO> {
 public:
  CAppPropertyPage9();
};
