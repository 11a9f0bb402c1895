/*
 * Keeps the Breakpoints dialog's list in step with the stored breakpoint list. Setup builds the
 * three columns once, starts watching the stored list and adds a row for each breakpoint that is
 * not temporary. ItemText draws each cell from the breakpoint a row points at. RemoveItem takes
 * out a row and has both the program and the stored list let go of its breakpoint, while
 * BreakpointGoing drops rows whose breakpoint the stored list removes by itself. The
 * columns_set_up flag gates adding and removing rows, and the destructor refreshes the documents'
 * marks only when Setup ran.
 */
#include "workbench/debugger/view/breakpointlist.h"

#include <QHeaderView>

#include "workbench/files/dirutil.h"
#include "workbench/shell/neighbours.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/sysassert.h"

namespace {

constexpr int kSegmentWidth = 96;
constexpr int kLineWidth = 48;

}  // namespace

std::string Breakpoint_SegmentText(const CfgBreakpoint& breakpoint) {
  if (breakpoint.HasText()) return breakpoint.Text;
  return "#" + std::to_string(breakpoint.Segment);
}

CBreakpointList::CBreakpointList(CfgBreakpoints& breakpoints, ProgramLink& program, QWidget* parent)
    : CInfoListCtrl(parent), breakpoints_(breakpoints), program_(program) {}

CBreakpointList::~CBreakpointList() {
  breakpoints_.Unwatch(this);
  if (!columns_set_up) return;
  columns_set_up = false;
  program_.RefreshBreakpointMarks();
}

bool CBreakpointList::Setup() {
  if (columns_set_up) return true;
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  SelectRowsVisibly();
  setColumnCount(3);
  setHeaderLabels({"File", "Segment", "Line"});
  // "File" takes what the other two leave.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->resizeSection(1, kSegmentWidth);
  header()->resizeSection(2, kLineWidth);
  columns_set_up = true;
  program_.UpdateBreakpointList();
  breakpoints_.Watch(this);
  bool ok = true;
  breakpoints_.ForEach([this, &ok](CfgBreakpoint& bp) {
    // Temporary breakpoints get no row. After the first failed insertion, ok stays false and the
    // remaining breakpoints are skipped rather than added.
    if (ok && !bp.temporary && AddItem(&bp) < 0) ok = false;
  });
  return ok;
}

void CBreakpointList::BreakpointGoing(const CfgBreakpoint* breakpoint) {
  // Walks from the bottom, so deleting a row never shifts a row that is still to be checked.
  for (int row = GetItemCount() - 1; row >= 0; --row)
    if (GetItemData(row) == breakpoint) DeleteRow(row);
}

int CBreakpointList::AddItem(CfgBreakpoint* item) {
  SYS_ASSERT(item);
  if (!columns_set_up) return -1;
  return AppendRow(item);
}

bool CBreakpointList::RemoveItem(int row) {
  if (!columns_set_up || row < 0 || row >= GetItemCount()) return false;
  // The pointer is read before the row goes. Its mark is dropped while the breakpoint is still in
  // the stored list, and it is removed from that list last.
  auto* bp = static_cast<CfgBreakpoint*>(GetItemData(row));
  DeleteRow(row);
  program_.DropBreakpointMark(*bp);
  breakpoints_.Remove(bp);
  breakpoints_.SetModified(true);
  return true;
}

std::vector<int> CBreakpointList::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < GetItemCount(); ++i)
    if (topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

std::string CBreakpointList::ItemText(const void* record, int column) const {
  const auto* bp = static_cast<const CfgBreakpoint*>(record);
  if (!bp) return "";
  switch (column) {
    case 0: {
      const QFontMetrics metrics = fontMetrics();
      return DirUtil_ShortenPath(bp->FileName, columnWidth(0), [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
      });
    }
    case 1: return Breakpoint_SegmentText(*bp);
    case 2: return std::to_string(bp->Line);
    default: return "";
  }
}
