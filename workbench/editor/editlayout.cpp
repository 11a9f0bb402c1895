/*
 * Keeps the geometry behind one editor view: the cell size, the client size, the wrap width, the
 * count of display rows and the scroll position. TotalRows counts the rows lazily and caches them
 * under a valid flag, which SetMetrics, ForgetRows and ForgetScrollSetup clear. UpdateScrollRanges
 * recounts the rows, stores the row and column extents and pulls the scroll position back inside
 * them. ScrollTo clamps against the extents stored there, so the ranges must be set up before a
 * scroll lands where asked. Moves of the scroll position are reported to the host.
 */
#include "workbench/editor/editlayout.h"

#include <algorithm>

#include "workbench/editor/editdocslots.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"
#include "workbench/base/sysassert.h"

namespace {

// The narrowest wrap there is, in columns, and the narrowest visible width
// that wraps one column short of itself.
constexpr uint32_t kNarrowestWrap = 2;
constexpr uint32_t kNarrowestFullWrap = 3;

}  // namespace

TextObj* EditorLayout::Text() const {
  TextObj* tobj = doc_->GetTextObj();
  SYS_ASSERT(tobj);
  return tobj;
}

void EditorLayout::SetMetrics(int char_width, int line_height) {
  // A zero or negative value becomes 1, so the divisions in VisibleRows and VisibleCols never
  // divide by zero.
  char_width_ = std::max(1, char_width);
  line_height_ = std::max(1, line_height);
  flags_ &= ~(EV_ROWS_VALID | EV_SCROLL_SETUP);
}

void EditorLayout::SetClientSize(int width, int height) {
  client_width_ = std::max(0, width);
  client_height_ = std::max(0, height);
}

// At least one row, even when the client is shorter than a line: 100 pixels at 16 pixels per line
// give 6.
uint32_t EditorLayout::VisibleRows() const { return static_cast<uint32_t>(std::max(1, client_height_ / line_height_)); }

uint32_t EditorLayout::VisibleCols() const {
  // The margin EV_MARGIN is taken off the width before dividing, and the result is at least 1.
  return static_cast<uint32_t>(std::max(1, (client_width_ - EV_MARGIN) / char_width_));
}

uint32_t EditorLayout::MaxCols() const {
  if (!IsLineWrap()) return 0;
  // A window narrower than three columns keeps the narrowest wrap there is.
  uint32_t v = VisibleCols();
  // One column under the visible count: 80 visible columns wrap at 79, while 3 or fewer wrap at 2.
  // A result of zero means no wrap.
  return v > kNarrowestFullWrap ? v - 1 : kNarrowestWrap;
}

void EditorLayout::TakeLineWrap(bool on) {
  if (on)
    flags_ |= EV_LINEWRAP;
  else
    flags_ &= ~EV_LINEWRAP;
}

void EditorLayout::SetLineWrap(bool on) {
  if (on) {
    // The view returns to column 0 before wrap is set, because a wrapped view keeps its left
    // column at 0.
    ScrollTo(top_row_, 0);
    flags_ |= EV_LINEWRAP;
  } else {
    flags_ &= ~EV_LINEWRAP;
  }
  ForgetScrollSetup();
}

uint32_t EditorLayout::TotalRows() {
  if (!(flags_ & EV_ROWS_VALID)) {
    total_rows_ = Text()->CountRows(MaxCols());
    flags_ |= EV_ROWS_VALID;
  }
  return total_rows_;
}

// Converts, in place, a display row and a column within it into a text line and a column within
// that line. A row past the end maps to the end of the last line. Without wrap, rows are lines and
// both values are left as they are.
void EditorLayout::RowToLineCol(uint32_t* row, uint32_t* col) {
  TextObj* tobj = Text();
  SYS_ASSERT(tobj->LineCount());
  const uint32_t w = MaxCols();
  if (*row >= TotalRows()) {
    *row = tobj->LineCount() - 1;
    *col = tobj->LastLine()->Columns();
    return;
  }
  if (!w) return;
  uint32_t start = 0;
  TextLine* line = tobj->LineAtRow(*row, &start, w);
  SYS_ASSERT(line);
  *row = line->Index();
  *col += start;
}

void EditorLayout::LineToRowCol(uint32_t* line, uint32_t* col) {
  const uint32_t w = MaxCols();
  if (!w) return;
  TextLine* tline = Text()->Line(*line, w);
  SYS_ASSERT(tline);
  // A column that is an exact multiple of w stays at the end of the earlier row instead of
  // starting the next: with w = 40, column 80 gives row 1, column 40, and column 81 gives row 2,
  // column 1.
  uint32_t rows = *col / w;
  uint32_t rest = *col % w;
  if (rest == 0 && *col != 0) {
    rows -= 1;
    rest = w;
  }
  *line = tline->FirstRow() + rows;
  *col = rest;
}

void EditorLayout::ScrollTo(uint32_t row, uint32_t col) {
  const uint32_t vr = VisibleRows(), vc = VisibleCols();
  // The furthest top row still leaves a full page in view: 100 rows with 25 visible allow a top
  // row of 75.
  const uint32_t max_row = row_extent_ > vr ? row_extent_ - vr : 0;
  const uint32_t max_col = col_extent_ > vc ? col_extent_ - vc : 0;
  row = std::min(row, max_row);
  col = std::min(col, max_col);
  // An unchanged position clears the repaint flags but tells the host nothing.
  if (row == top_row_ && col == left_col_) {
    flags_ &= ~(EV_SCROLL_REPAINT | EV_SCROLL_MIRROR);
    return;
  }
  top_row_ = row;
  left_col_ = col;
  flags_ &= ~(EV_SCROLL_REPAINT | EV_SCROLL_MIRROR);
  host_->Scrolled();
  host_->CaretChanged();
}

void EditorLayout::FollowScroll(uint32_t row, uint32_t col) {
  flags_ |= EV_SCROLL_MIRROR;
  ScrollTo(row, col);
  flags_ &= ~EV_SCROLL_MIRROR;
}

void EditorLayout::UpdateScrollRanges() {
  // The cached count is dropped first, since the text or the wrap width may have changed since it
  // was taken.
  flags_ &= ~EV_ROWS_VALID;
  const uint32_t total = TotalRows();
  const uint32_t vr = VisibleRows(), vc = VisibleCols();
  uint32_t top = top_row_, left = left_col_;
  if (total < vr)
    top = 0;
  else if (top_row_ + vr - 1 >= total)
    top = total - vr;
  uint32_t col_extent = 0;
  if (IsLineWrap()) {
    left = 0;
  } else {
    col_extent = Text()->MaxLineSize();
    if (col_extent < vc)
      left = 0;
    else if (left_col_ + vc - 1 >= col_extent)
      left = col_extent - vc;
  }
  // When the ranges are already set up and the extents are unchanged, neither the stored values
  // nor the host are touched.
  if ((flags_ & EV_SCROLL_SETUP) && row_extent_ == total && col_extent_ == col_extent) {
    flags_ &= ~EV_SCROLL_MIRROR;
    return;
  }
  row_extent_ = total;
  col_extent_ = col_extent;
  flags_ |= EV_SCROLL_SETUP;
  // The host hears of a scroll only when clamping actually moved the top row or the left column.
  if (top != top_row_ || left != left_col_) {
    top_row_ = top;
    left_col_ = left;
    host_->Scrolled();
  }
}
