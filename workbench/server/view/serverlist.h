// The list of configured program servers on the Server page of the
// Application Properties: one row per entry of the profile list "Server",
// columns "Server" and "Description", each row owning its ServerINFO.
#pragma once

#include <QIcon>

#include "workbench/shell/controls/infolistctrl.h"
#include "workbench/server/serverinfo.h"

class CServerList : public CRecordList<ServerINFO> {
 public:
  explicit CServerList(QWidget* parent = nullptr);

  // Once per control: icons, columns and the rows in list order. False when
  // a row cannot be inserted.
  bool Init();
  // Appends a row owning `info` with the server's icon (failed check on
  // null); -1 before Init.
  int AddItem(ServerINFO* info);
  // Empties the profile list "Server" and writes one entry per row, in row
  // order. False before Init or when a row has no data.
  bool SaveConfig();

 protected:
  std::string RowText(const ServerINFO& info, int column) const override;

 private:
  QIcon server_icon_;
};
