/*
 * Shows the profile list "Server" as rows, with the server name in column 0 and its description in
 * column 1. Init runs once per control: it sets up the columns and icon, then loads one ServerINFO
 * per non-empty entry in list order. SaveConfig writes the rows back. It first saves any hand-set
 * Timeout by server name, then clears the list, then appends the rows again.
 */
#include "workbench/server/view/serverlist.h"

#include <map>

#include <QApplication>
#include <QStyle>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"

CServerList::CServerList(QWidget* parent) : CRecordList(parent) {}

bool CServerList::Init() {
  // columns_set_up is set before the rows load, so a later call does not reload them even if
  // loading failed part way.
  if (columns_set_up) return true;
  SelectRowsVisibly();
  setIconSize(QSize(16, 16));
  setColumnCount(2);
  setHeaderLabels({"Server", "Description"});
  headerItem()->setIcon(0, QIcon());
  setColumnWidth(0, 80);
  server_icon_ = style()->standardIcon(QStyle::SP_ComputerIcon);
  columns_set_up = true;

  CfgProfileBatch batch;
  int total = Cfg_ListTotal("Server");
  for (int i = 0; i < total; ++i) {
    std::string entry = Cfg_ListGet("Server", i);
    if (entry.empty()) continue;
    auto* info = new ServerINFO;
    info->Server = Cfg_EntryName(entry.c_str());
    info->Title = Cfg_GetString(entry.c_str(), "Title");
    info->Service = Cfg_GetString(entry.c_str(), "Service");
    info->Login = Cfg_GetString(entry.c_str(), "Login");
    info->SecurePswd = Cfg_GetString(entry.c_str(), "SecurePswd");
    // Rows added before the failure stay in the control.
    if (AddItem(info) < 0) {
      delete info;
      return false;
    }
  }
  return true;
}

int CServerList::AddItem(ServerINFO* info) {
  int row = CRecordList::AddItem(info);
  if (row >= 0) topLevelItem(row)->setIcon(0, server_icon_);
  return row;
}

std::string CServerList::RowText(const ServerINFO& info, int column) const {
  if (column == 0) return info.Server;
  if (column == 1) return info.Title;
  return "";
}

bool CServerList::SaveConfig() {
  if (!columns_set_up) return false;
  // Any row without data stops the save before the profile is touched.
  const std::vector<const ServerINFO*> rows = Records();
  for (const ServerINFO* info : rows)
    if (info == nullptr) return false;
  CfgProfileBatch batch;
  // A time-out set by hand in the profile stays with its server.
  std::map<std::string, int> timeouts;
  for (const std::string& name : Cfg_ListNames("Server")) {
    std::string entry = Cfg_ListFind("Server", name.c_str());
    int32_t seconds = 0;
    // A key that is absent or empty is skipped, so no Timeout is written for it later.
    if (!entry.empty() && !Cfg_GetString(entry.c_str(), "Timeout").empty() &&
        Cfg_GetInt(entry.c_str(), "Timeout", &seconds))
      timeouts[name] = seconds;
  }
  Cfg_ListClear("Server");
  bool ok = true;
  for (const ServerINFO* info : rows) {
    std::string entry = Cfg_ListAppendUnique("Server", info->Server.c_str());
    // A row whose entry cannot be appended makes the result false, but the rows after it are still
    // written.
    if (entry.empty()) {
      ok = false;
      continue;
    }
    Cfg_PutString(entry.c_str(), "Title", info->Title.c_str());
    Cfg_PutString(entry.c_str(), "Service", info->Service.c_str());
    Cfg_PutString(entry.c_str(), "Login", info->Login.c_str());
    Cfg_PutString(entry.c_str(), "SecurePswd", info->SecurePswd.c_str());
    auto kept = timeouts.find(info->Server);
    if (kept != timeouts.end()) Cfg_PutInt(entry.c_str(), "Timeout", kept->second);
  }
  return ok;
}
