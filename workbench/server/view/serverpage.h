// The Server page of the Application Properties: the configured program
// servers, each edited in the server dialog. The server room adds it to
// the sheet's pages.
#pragma once

#include "workbench/server/view/serverdlg.h"
#include "workbench/server/serverinfo.h"
#include "workbench/server/view/serverlist.h"
#include "workbench/shell/settings/pagebases.h"

class AppSheetPages;

extern template class CListPage<CServerList, CServerDlg, ServerINFO>;

// "Server": the configured program servers.
class CAppPropertyPage2 : public CListPage<CServerList, CServerDlg, ServerINFO> {
 public:
  CAppPropertyPage2();
};

// Adds the Server page.
void Server_AddSettingsPages(AppSheetPages& pages);
