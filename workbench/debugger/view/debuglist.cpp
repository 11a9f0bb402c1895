/*
 * Loads the Debug page's session list once per control from the stored sessions and writes the
 * rows back; SaveConfig refuses until Setup has run.
 */
#include "workbench/debugger/view/debuglist.h"

CDebugList::CDebugList(QWidget* parent) : CRecordList(parent) {}

bool CDebugList::Setup() {
  if (columns_set_up) return true;
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setColumnCount(1);
  setHeaderLabels({"Description"});
  // Set before the rows load, so a Setup that fails midway is not run again.
  columns_set_up = true;
  for (DebugINFO& stored : DebugInfo_Load()) {
    auto* info = new DebugINFO(std::move(stored));
    // On a failed insert the record is freed here and loading stops.
    if (AddItem(info) < 0) {
      delete info;
      return false;
    }
  }
  return true;
}

int CDebugList::SelectItem(int row) {
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) topLevelItem(i)->setSelected(i == row);
  return count;
}

bool CDebugList::SaveConfig() { return columns_set_up && DebugInfo_Save(Records()); }

std::string CDebugList::RowText(const DebugINFO& info, int column) const {
  return column == 0 ? info.Description : std::string();
}
