// The base of the lists whose rows each carry one record (breakpoints,
// debug sessions, servers, plug-ins). A subclass sets columns_set_up when it
// has made its columns and filled the rows, and clears it once it has freed
// the records; while it is false the list reports itself empty. Row texts
// are asked of the subclass when a row is painted.
#pragma once

#include <string>
#include <vector>

#include <QTreeWidget>

#include "workbench/base/sysassert.h"

// Puts `heading` on `column` and makes the column as wide as the heading in
// the list's font plus a margin. The column's index.
int InsertFittedColumn(QTreeWidget* list, int column, const char* heading, Qt::Alignment format = Qt::AlignLeft);
enum { FittedColumnMargin = 15 };

class CInfoListCtrl : public QTreeWidget {
 public:
  explicit CInfoListCtrl(QWidget* parent = nullptr);
  ~CInfoListCtrl() override = default;

  // The first selected row, or -1 (also before set-up).
  int GetSelectedIdx() const;
  // The record of a row, or null before set-up or outside 0 .. count - 1.
  void* GetItemInfo(int row) const;
  int GetItemCount() const { return topLevelItemCount(); }
  bool ColumnsSetUp() const { return columns_set_up; }

  // The text of a record's column (empty for columns without text).
  virtual std::string ItemText(const void* record, int column) const = 0;

 protected:
  // Appends a row with image 0 and the record as its data; the new row.
  int AppendRow(void* record);
  void* GetItemData(int row) const;
  void SetItemData(int row, void* record);
  void DeleteRow(int row);
  // Repaints a row after its record changed.
  void RedrawRow(int row);
  // Rows are selected whole, and the selection stays visible when the list
  // loses the focus.
  void SelectRowsVisibly();

  bool columns_set_up = false;
};

// A list whose every row owns one record of type Row, freed with its row.
// A subclass makes its columns and first rows in its set-up and says a
// record's column texts.
template <class Row>
class CRecordList : public CInfoListCtrl {
 public:
  using Record = Row;
  explicit CRecordList(QWidget* parent = nullptr) : CInfoListCtrl(parent) {}
  ~CRecordList() override {
    for (int i = 0; i < GetItemCount(); ++i) delete static_cast<Row*>(GetItemData(i));
    columns_set_up = false;
  }

  // The record of a row, or null before set-up or outside 0 .. count - 1.
  Row* GetItemInfo(int row) const { return static_cast<Row*>(CInfoListCtrl::GetItemInfo(row)); }
  // Appends a row owning `record` (failed check on null); -1 before set-up.
  int AddItem(Row* record) {
    SYS_ASSERT(record);
    return columns_set_up ? AppendRow(record) : -1;
  }
  // Deletes a row and its record; false out of range or before set-up.
  bool RemoveItem(int row) {
    Row* record = GetItemInfo(row);
    if (record == nullptr) return false;
    DeleteRow(row);
    delete record;
    return true;
  }
  // `record` must be the row's own (a failed check otherwise); the row is
  // repainted. False out of range or before set-up.
  bool UpdateItem(int row, Row* record) {
    SYS_ASSERT(record);
    Row* own = GetItemInfo(row);
    if (own == nullptr) return false;
    if (record != own) Sys_AssertFailed("record == GetItemInfo(row)", __FILE__, __LINE__);
    RedrawRow(row);
    return true;
  }
  // Every row's record, in row order.
  std::vector<const Row*> Records() const {
    std::vector<const Row*> records;
    for (int i = 0; i < GetItemCount(); ++i) records.push_back(GetItemInfo(i));
    return records;
  }

  std::string ItemText(const void* record, int column) const final {
    return record ? RowText(*static_cast<const Row*>(record), column) : std::string();
  }

 protected:
  // The text of a record's column (empty for columns without text).
  virtual std::string RowText(const Row& record, int column) const = 0;
};
