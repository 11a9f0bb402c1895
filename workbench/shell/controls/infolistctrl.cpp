/*
 * Rows get their texts from the list at paint time rather than storing them. Each row is an
 * InfoRow that holds a pointer back to its list and an untyped record, and answers display
 * requests through the list's ItemText for that record and column. The row accessors cast
 * top-level items back to InfoRow, so they assume every top-level item was made by AppendRow.
 * GetSelectedIdx and GetItemInfo report nothing until columns_set_up is true, while GetItemData
 * and SetItemData work at any time.
 */
#include "workbench/shell/controls/infolistctrl.h"

#include <QFontMetrics>
#include <QHeaderView>

#include "workbench/base/sysassert.h"

namespace {

// A row whose texts come from the list's record on request.
class InfoRow : public QTreeWidgetItem {
 public:
  InfoRow(CInfoListCtrl* list, void* record)
      : QTreeWidgetItem(QTreeWidgetItem::UserType), list_(list), record_(record) {}
  // Only the display role is redirected; icons, alignment and every other role stay in the item's
  // own storage.
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole) return QString::fromStdString(list_->ItemText(record_, column));
    return QTreeWidgetItem::data(column, role);
  }
  CInfoListCtrl* list_;
  void* record_;
};

}  // namespace

int InsertFittedColumn(QTreeWidget* list, int column, const char* heading, Qt::Alignment format) {
  SYS_ASSERT(list);
  // Columns are only ever added: asking for column 3 on a two-column list makes it four columns
  // wide.
  if (list->columnCount() <= column) list->setColumnCount(column + 1);
  list->headerItem()->setText(column, heading);
  list->headerItem()->setTextAlignment(column, format);
  // The width is the heading's pixel advance in the list's font plus FittedColumnMargin (15), so a
  // heading 40 pixels wide gives a 55-pixel column.
  list->header()->resizeSection(column, QFontMetrics(list->font()).horizontalAdvance(heading) + FittedColumnMargin);
  return column;
}

CInfoListCtrl::CInfoListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
}

int CInfoListCtrl::GetSelectedIdx() const {
  if (!columns_set_up) return -1;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected()) return i;
  return -1;
}

void* CInfoListCtrl::GetItemInfo(int row) const {
  if (!columns_set_up || row < 0 || row >= topLevelItemCount()) return nullptr;
  return GetItemData(row);
}

int CInfoListCtrl::AppendRow(void* record) {
  auto* item = new InfoRow(this, record);
  // The row's image is whatever icon the header item has on column 0; when that icon is null the
  // row gets none.
  if (!headerItem()->icon(0).isNull()) item->setIcon(0, headerItem()->icon(0));
  addTopLevelItem(item);
  return indexOfTopLevelItem(item);
}

void* CInfoListCtrl::GetItemData(int row) const {
  // The cast relies on the row being an InfoRow; an index outside the list gives a null item and
  // so a null record.
  auto* item = static_cast<InfoRow*>(topLevelItem(row));
  return item ? item->record_ : nullptr;
}

void CInfoListCtrl::SetItemData(int row, void* record) {
  auto* item = static_cast<InfoRow*>(topLevelItem(row));
  if (item) item->record_ = record;
}

// An out-of-range row takes nothing, and deleting null does nothing; the record itself is left to
// the caller.
void CInfoListCtrl::DeleteRow(int row) { delete takeTopLevelItem(row); }

void CInfoListCtrl::RedrawRow(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  // Repainting just the row's rectangle runs InfoRow::data again, so the new texts are fetched
  // from ItemText.
  if (item) viewport()->update(visualItemRect(item));
}

void CInfoListCtrl::SelectRowsVisibly() {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  QPalette pal = palette();
  // The active highlight colours are copied into the inactive group, so the selection looks the
  // same after the list loses focus.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(pal);
}
