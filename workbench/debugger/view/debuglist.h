// The Debug page's list of debug sessions: one row per session, the column
// "Description", each row owning its DebugINFO. Only one row is selected at
// a time.
#pragma once

#include "workbench/debugger/debuginfo.h"
#include "workbench/shell/controls/infolistctrl.h"

class CDebugList : public CRecordList<DebugINFO> {
 public:
  explicit CDebugList(QWidget* parent = nullptr);

  // Once per control: the column and one row per stored session, in list
  // order. False when a row cannot be inserted.
  bool Setup();
  // Selects `row` alone; the number of rows.
  int SelectItem(int row);
  // Rewrites the profile list "Debug" from the rows, in one batch. False
  // before Setup, or when a row has no record or the descriptions clash;
  // the stored list then stays as it was.
  bool SaveConfig();

 protected:
  std::string RowText(const DebugINFO& info, int column) const override;
};
