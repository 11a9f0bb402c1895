// The key table of an editor view: what Insert, Return, Backspace, Delete,
// Tab, the arrows, Page Up and Down, Home and End do to the caret, the
// selection and the text. The model's own steps; the typing mode they keep
// is its EditorKeys (editkeys.h).
#include <algorithm>

#include "workbench/editor/editmodel.h"
#include "workbench/editor/txtline.h"
#include "workbench/base/sysassert.h"

// Moves the caret delta_rows display rows, counting wrapped rows, onto the remembered goal column.
// The target is clamped to the text: row 2 with delta -5 gives row 0. A move that leaves the row
// unchanged returns before anything changes.
void EditorModel::VerticalMove(int64_t delta_rows, bool page) {
  const uint32_t total = TotalRows();
  uint32_t row = CaretLine(), col = CaretCol();
  LineToRowCol(&row, &col);
  // Signed and 64-bit, so a negative delta such as -VisibleRows() cannot wrap around.
  int64_t target = static_cast<int64_t>(row) + delta_rows;
  if (target < 0) target = 0;
  if (target > static_cast<int64_t>(total) - 1) target = static_cast<int64_t>(total) - 1;
  if (static_cast<uint32_t>(target) == row) return;
  uint32_t new_row = static_cast<uint32_t>(target);
  uint32_t line = new_row, new_col = GoalCol();
  RowToLineCol(&line, &new_col);
  const uint32_t w = MaxCols();
  // A row start would show as the end of the row above: one further.
  if (w && GoalCol() == 0 && new_col != 0 && new_col % w == 0) new_col += 1;
  TextLine* tline = Text()->Line(line);
  SYS_ASSERT(tline);
  new_col = std::min(new_col, tline->Columns());
  const uint32_t vr = VisibleRows();
  uint32_t top = TopRow();
  // A page move shifts the top row by the rows actually moved, clamped at 0, so the caret keeps
  // its place in the window. A one-row move scrolls only when the caret leaves the window: with 5
  // visible rows and top 10, row 15 makes the top 11.
  if (page) {
    int64_t t = static_cast<int64_t>(TopRow()) + (target - static_cast<int64_t>(row));
    top = static_cast<uint32_t>(std::max<int64_t>(0, t));
  } else if (new_row < TopRow()) {
    top = new_row;
  } else if (new_row >= TopRow() + vr) {
    top = new_row - vr + 1;
  }
  // Takes the Shift state KeyDown stored in keys_.shift_, since this method has no Shift argument.
  MoveCaretTo(line, new_col, keys_.shift_);
  ScrollTo(top, LeftCol());
  KeepColVisible();
}

// Readies the selection before a movement key. With Shift, an anchor is set at the caret if none
// exists, so the selection grows from the move's start. Without Shift, an active selection is
// dropped, and Up and Left first put the caret at its start.
void EditorModel::SettleSelectionForMove(EditKey key, bool shift) {
  if (shift) {
    if (!HasAnchor()) ExtendSelection(CaretLine(), CaretCol());
    return;
  }
  if (SelectionActive()) {
    if (key == EditKey::Up || key == EditKey::Left) {
      uint32_t fl, ll, fc, lc;
      GetSelection(&fl, &ll, &fc, &lc);
      MoveCaretTo(fl, fc, false);
    }
    EndSelection();
  } else if (HasAnchor()) {
    // An anchor with no active selection, such as one extended and shrunk back to nothing, is
    // dropped too, so the next Shift+key anchors afresh.
    EndSelection();
  }
}

void EditorModel::ToggleOverwrite() {
  // A held key repeats its press: one toggle until it is released.
  if (keys_.flags_ & EV_INSERT_DOWN) return;
  keys_.flags_ |= EV_INSERT_DOWN;
  keys_.flags_ ^= EV_OVERWRITE;
  host_->CaretChanged();
}

// At column 0 the line joins the one above. At the very start of the text nothing changes.
void EditorModel::DeleteBeforeCaret() {
  if (CaretCol() > 0) {
    BeginLineEdit(CaretLine());
    TextLine* line = Text()->Line(CaretLine());
    line->Delete(CaretCol() - 1, 1);
    PlaceCaret(CaretLine(), CaretCol() - 1);
    SetGoalCol();
    InvalidateRange(CaretLine(), CaretLine(), CaretCol(), line->Columns());
  } else if (CaretLine() > 0) {
    JoinLines(CaretLine() - 1, false);
  }
}

// The caret stays put. At a line's end the next line is joined on; at the end of the last line
// nothing changes.
void EditorModel::DeleteAtCaret() {
  TextObj* tobj = Text();
  TextLine* line = tobj->Line(CaretLine());
  if (CaretCol() < line->Columns()) {
    BeginLineEdit(CaretLine());
    line->Delete(CaretCol(), 1);
    SetGoalCol();
    InvalidateRange(CaretLine(), CaretLine(), CaretCol(), line->Columns());
  } else if (CaretLine() + 1 < tobj->LineCount()) {
    JoinLines(CaretLine(), true);
  }
}

// From column 0 the caret goes to the end of the previous line. The goal column is reset, since
// vertical moves aim for it.
void EditorModel::CaretLeft(bool shift) {
  TextObj* tobj = Text();
  tobj->EndAction();
  if (CaretCol() > 0)
    MoveCaretTo(CaretLine(), CaretCol() - 1, shift);
  else if (CaretLine() > 0)
    MoveCaretTo(CaretLine() - 1, tobj->Line(CaretLine() - 1)->Columns(), shift);
  SetGoalCol();
  KeepColVisible();
  EnsureCaretVisible();
}

void EditorModel::CaretRight(bool shift) {
  TextObj* tobj = Text();
  tobj->EndAction();
  TextLine* line = tobj->Line(CaretLine());
  if (CaretCol() < line->Columns())
    MoveCaretTo(CaretLine(), CaretCol() + 1, shift);
  else if (CaretLine() + 1 < tobj->LineCount())
    MoveCaretTo(CaretLine() + 1, 0, shift);
  SetGoalCol();
  KeepColVisible();
  EnsureCaretVisible();
}

// Plain Home alternates between the first non-blank column and column 0. On "   abc" from column 5
// it goes to 3, then 0, then 3. A line without leading blanks stays at 0.
void EditorModel::CaretHome(bool shift, bool ctrl) {
  TextObj* tobj = Text();
  tobj->EndAction();
  if (ctrl) {
    MoveCaretTo(0, 0, shift);
  } else {
    // The first text of the line, or its start when the caret is there.
    uint32_t first = tobj->Line(CaretLine())->NextNonBlankColumn(0);
    if (first == CaretCol()) first = 0;
    if (first != CaretCol()) MoveCaretTo(CaretLine(), first, shift);
  }
  SetGoalCol();
  EnsureCaretVisible();
}

void EditorModel::CaretEnd(bool shift, bool ctrl) {
  TextObj* tobj = Text();
  tobj->EndAction();
  if (ctrl)
    MoveCaretTo(tobj->LineCount() - 1, tobj->LastLine()->Columns(), shift);
  else
    MoveCaretTo(CaretLine(), tobj->Line(CaretLine())->Columns(), shift);
  SetGoalCol();
  EnsureCaretVisible();
}

// Returns false only for keys left to the caller: Other, and Ctrl with Page Up or Page Down.
bool EditorModel::KeyDown(EditKey key, bool shift, bool ctrl) {
  SYS_ASSERT(Text()->LineCount());
  const bool page_key = key == EditKey::PageUp || key == EditKey::PageDown;
  if ((page_key && ctrl) || key == EditKey::Other) return false;
  const bool movement = page_key || key == EditKey::End || key == EditKey::Home || key == EditKey::Left ||
                        key == EditKey::Right || key == EditKey::Up || key == EditKey::Down;
  // Set first, since VerticalMove reads the Shift state from here.
  keys_.shift_ = shift;
  if (movement) SettleSelectionForMove(key, shift);
  EnsureCaretVisible();
  const int64_t page = VisibleRows();
  switch (key) {
    case EditKey::Insert: ToggleOverwrite(); break;
    case EditKey::Return:
      if (!BeginKeyAction()) break;
      DeleteSelection();
      SplitLine();
      break;
    case EditKey::Back:
      // Removes the selection if there is one, and only otherwise a single character.
      if (BeginKeyAction() && !DeleteSelection()) DeleteBeforeCaret();
      break;
    case EditKey::Delete:
      if (BeginKeyAction() && !DeleteSelection()) DeleteAtCaret();
      break;
    case EditKey::Tab: Tab(shift); break;
    case EditKey::Left: CaretLeft(shift); break;
    case EditKey::Right: CaretRight(shift); break;
    case EditKey::Up: VerticalMove(-1, false); break;
    case EditKey::Down: VerticalMove(1, false); break;
    case EditKey::PageUp: VerticalMove(-page, true); break;
    case EditKey::PageDown: VerticalMove(page, true); break;
    case EditKey::Home: CaretHome(shift, ctrl); break;
    case EditKey::End: CaretEnd(shift, ctrl); break;
    case EditKey::Other: break;
  }
  // Extends the selection from the anchor SettleSelectionForMove set to the caret's new place.
  if (movement && shift) ExtendSelection(CaretLine(), CaretCol());
  return true;
}

// Rearms the Insert toggle for the next press.
void EditorModel::KeyUp(EditKey key) {
  if (key == EditKey::Insert) keys_.flags_ &= ~EV_INSERT_DOWN;
}
