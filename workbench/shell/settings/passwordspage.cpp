/*
 * Builds the Passwords page from the shared list page through one table of hooks. The list loads
 * and saves the profile list. The entry dialog opens on a row, is checked, and writes back into
 * it.
 */
#include "workbench/shell/settings/passwordspage.h"

#include <vector>

#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/passwddlgs.h"
#include "workbench/shell/settings/settingslists.h"
#include "workbench/shell/settings/sheetrules.h"

template class CListPage<PasswdList, CPasswdSetupDlg, PasswdINFO>;

namespace {

const ListPageRows<PasswdList, CPasswdSetupDlg, PasswdINFO> kPasswdRows = {
    "PasswdList",
    "&New Password...",
    [](PasswdList* list) { list->Setup(); },
    [](PasswdList* list) { return list->Save(); },
    &PasswdINFO::Description,
    Passwd_RemoveQuestion,
    nullptr,
    [](CPasswdSetupDlg* dlg, const PasswdINFO& row) {
      // Both password fields open on the stored digest text. An untouched dialog therefore hands
      // the digest back, and Passwd_EntryDigest keeps it as stored.
      dlg->m_Description = row.Description;
      dlg->m_Password = row.Digest;
      dlg->m_Confirm = row.Digest;
    },
    [](const CPasswdSetupDlg& dlg, PasswdINFO* row) {
      row->Description = dlg.m_Description;
      row->Digest = Passwd_EntryDigest(row->Digest, dlg.m_Password);
    },
    [](const CPasswdSetupDlg& dlg, const std::vector<std::string>& keys, int except) {
      return Passwd_CheckEntry({dlg.m_Description, dlg.m_Password, dlg.m_Confirm}, keys, except);
    },
};

}  // namespace

CAppPropertyPage9::CAppPropertyPage9() : CListPage(SettingsPage_Passwords, kPasswdRows) {}
