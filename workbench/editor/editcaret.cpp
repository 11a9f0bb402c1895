/*
 * Keeps the selection as an anchor and a moving end, and decides whether the caret shows, all in
 * the flag bits. Anchor puts both ends on one point. ExtendTo makes the selection active while the
 * ends differ, and marks a selection that collapsed back onto its anchor as shrunk. The caret
 * shows only with the focus and no active selection. GetSelection orders the ends, and IsSelected
 * uses them as a half-open range.
 */
#include "workbench/editor/editcaret.h"

#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"

void EditorCaret::Anchor(uint32_t line, uint32_t col) {
  anchor_line_ = sel_line_ = line;
  anchor_col_ = sel_col_ = col;
  flags_ |= EV_SEL_ANCHOR;
}

void EditorCaret::ExtendTo(uint32_t line, uint32_t col) {
  sel_line_ = line;
  sel_col_ = col;
  flags_ &= ~(EV_SEL_ANCHOR | EV_SEL_SHRUNK);
  // Ends that differ give an active selection, which hides the caret.
  if (sel_line_ != anchor_line_ || sel_col_ != anchor_col_) {
    flags_ |= EV_SEL_ACTIVE;
    flags_ &= ~EV_CARET_SHOWN;
  } else {
    // SHRUNK marks a selection that was active and has just collapsed.
    if (flags_ & EV_SEL_ACTIVE) flags_ |= EV_SEL_SHRUNK;
    flags_ &= ~EV_SEL_ACTIVE;
    if (flags_ & EV_FOCUS) flags_ |= EV_CARET_SHOWN;
  }
}

bool EditorCaret::EndSelection() {
  const bool had = SelectionActive();
  flags_ &= ~(EV_SEL_ANCHOR | EV_SEL_ACTIVE | EV_SEL_SHRUNK);
  if (flags_ & EV_FOCUS) flags_ |= EV_CARET_SHOWN;
  return had;
}

bool EditorCaret::GetSelection(uint32_t* first_line, uint32_t* last_line, uint32_t* first_col,
                               uint32_t* last_col) const {
  if (!SelectionActive()) return false;
  // For example, anchor (5,3) and moving end (2,7) give first (2,7) and last (5,3).
  bool anchor_first = anchor_line_ < sel_line_ || (anchor_line_ == sel_line_ && anchor_col_ <= sel_col_);
  *first_line = anchor_first ? anchor_line_ : sel_line_;
  *first_col = anchor_first ? anchor_col_ : sel_col_;
  *last_line = anchor_first ? sel_line_ : anchor_line_;
  *last_col = anchor_first ? sel_col_ : anchor_col_;
  return true;
}

bool EditorCaret::IsSelected(uint32_t line, uint32_t col) const {
  uint32_t fl, ll, fc, lc;
  if (!GetSelection(&fl, &ll, &fc, &lc)) return false;
  if (line < fl || line > ll) return false;
  if (line == fl && col < fc) return false;
  // The last column is excluded: with a selection from (2,7) to (5,3), (5,3) is not selected.
  if (line == ll && col >= lc) return false;
  return true;
}

void EditorCaret::GetCursorLineCol(uint32_t* line, uint32_t* col) const {
  if (SelectionActive()) {
    *line = sel_line_;
    *col = sel_col_;
  } else {
    *line = line_;
    *col = col_;
  }
}

void EditorCaret::KeepEndsWithin(TextObj* text) {
  auto within = [text](uint32_t* line, uint32_t* col) {
    // A line past the end moves to the last line, and then the column is clamped to that line's
    // Columns.
    if (*line >= text->LineCount()) *line = text->LineCount() - 1;
    const uint32_t columns = text->Line(*line)->Columns();
    if (*col > columns) *col = columns;
  };
  within(&anchor_line_, &anchor_col_);
  within(&sel_line_, &sel_col_);
}

void EditorCaret::KeepEndsWithinLine(uint32_t line, uint32_t columns) {
  // Only an end on the shortened line moves, to its new column count.
  if (anchor_line_ == line && anchor_col_ > columns) anchor_col_ = columns;
  if (sel_line_ == line && sel_col_ > columns) sel_col_ = columns;
}

void EditorCaret::TakeFocus(bool on) {
  if (on) {
    flags_ |= EV_FOCUS;
    if (!SelectionActive()) flags_ |= EV_CARET_SHOWN;
  } else {
    flags_ &= ~(EV_FOCUS | EV_CARET_SHOWN);
  }
}
