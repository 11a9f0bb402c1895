/*
 * Describes the Server page to the generic list page as a table. The table gives the list's name,
 * the caption of the new-row button, how to load and save the list, the key field and the remove
 * question. It also gives the defaults for a new dialog, how to copy a row into the dialog and
 * back, and the entry check. The password travels to and from the profile enciphered with the
 * server name.
 */
#include "workbench/server/view/serverpage.h"

#include "workbench/shell/pswdcrypt.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/sheetrules.h"

namespace {

const ListPageRows<CServerList, CServerDlg, ServerINFO> kServerRows = {
    "ServerList",
    "&New Server...",
    [](CServerList* list) { list->Init(); },
    [](CServerList* list) { return list->SaveConfig(); },
    &ServerINFO::Server,
    Server_RemoveQuestion,
    [](CServerDlg* dlg) { dlg->m_Service = Server_DefaultService; },
    [](CServerDlg* dlg, const ServerINFO& row) {
      dlg->m_Title = row.Title;
      dlg->m_Server = row.Server;
      dlg->m_Service = row.Service;
      dlg->m_Login = row.Login;
      // A stored password that does not decipher gives empty fields.
      dlg->m_Password = DecryptString(row.SecurePswd.c_str(), row.Server.c_str());
      // Both fields start equal, so reopening and confirming an entry passes the matching check.
      dlg->m_Password2 = dlg->m_Password;
    },
    [](const CServerDlg& dlg, ServerINFO* row) {
      row->Title = dlg.m_Title;
      row->Server = dlg.m_Server;
      row->Service = dlg.m_Service;
      row->Login = dlg.m_Login;
      // This uses the dialog's server name, so renaming a server enciphers its password again
      // under the new name.
      row->SecurePswd = EncryptString(dlg.m_Password.c_str(), dlg.m_Server.c_str());
    },
    [](const CServerDlg& dlg, const std::vector<std::string>& keys, int except) {
      return Server_CheckEntry({dlg.m_Title, dlg.m_Server, dlg.m_Service, dlg.m_Login, dlg.m_Password, dlg.m_Password2},
                               keys, except);
    },
};

}  // namespace

// This explicit instantiation matches the extern template declaration in the header.
template class CListPage<CServerList, CServerDlg, ServerINFO>;

CAppPropertyPage2::CAppPropertyPage2() : CListPage(SettingsPage_Server, kServerRows) {}

void Server_AddSettingsPages(AppSheetPages& pages) {
  pages.Add(SettingsPage_Server, [](CfgSettings*) { return new CAppPropertyPage2(); });
}
