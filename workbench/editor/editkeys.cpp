/*
 * Turns editing and movement keys into calls on the editor model. KeyDown first settles any
 * selection for a movement key and brings the caret into view. It then dispatches to a caret move,
 * a display-row move, a deletion, a line split, Tab or the overwrite toggle, and when Shift was
 * held it extends the selection to the caret's new place. Vertical moves count display rows rather
 * than text lines, so with wrap they pass through the model's row and column conversions and its
 * goal column. KeyUp clears the Insert-held flag that ToggleOverwrite sets, so the two must pair
 * for Insert to toggle again.
 */
#include "workbench/editor/editkeys.h"

#include <algorithm>

#include "workbench/editor/editmodel.h"
#include "workbench/editor/txtline.h"
#include "workbench/base/sysassert.h"

// Moves the caret delta_rows display rows, clamped to the first and last row; landing on the
// current row does nothing at all. The column comes from the goal column, so a run of Up or Down
// presses through a short line returns to the column it started from. A page move scrolls the view
// by the distance the caret moved, and a single-row move scrolls only enough to show the new row.
void EditorKeys::VerticalMove(int64_t delta_rows, bool page) {
  const uint32_t total = model_.TotalRows();
  uint32_t row = model_.CaretLine(), col = model_.CaretCol();
  // Without wrap MaxCols is 0, the conversion returns at once, and the line index already is the
  // row.
  model_.LineToRowCol(&row, &col);
  // Signed arithmetic, so that a move above row 0 is clamped instead of wrapping round as an
  // unsigned value would.
  int64_t target = static_cast<int64_t>(row) + delta_rows;
  if (target < 0) target = 0;
  // Clamped to 0..total-1: a PageDown of 30 from row 95 of 100 rows lands on row 99.
  if (target > static_cast<int64_t>(total) - 1) target = static_cast<int64_t>(total) - 1;
  if (static_cast<uint32_t>(target) == row) return;
  uint32_t new_row = static_cast<uint32_t>(target);
  uint32_t line = new_row, new_col = model_.GoalCol();
  model_.RowToLineCol(&line, &new_col);
  const uint32_t w = model_.MaxCols();
  // A row start would show as the end of the row above: one further.
  if (w && model_.GoalCol() == 0 && new_col != 0 && new_col % w == 0) new_col += 1;
  TextLine* tline = model_.Text()->Line(line);
  SYS_ASSERT(tline);
  // The goal column may lie past the end of a shorter line; the caret then stops at that line's
  // end.
  new_col = std::min(new_col, tline->Columns());
  const uint32_t vr = model_.VisibleRows();
  uint32_t top = model_.TopRow();
  if (page) {
    // The top moves by the signed distance the caret actually moved, which is less than a page
    // near either end, and stops at 0; ScrollTo clamps the far end.
    int64_t t = static_cast<int64_t>(model_.TopRow()) + (target - static_cast<int64_t>(row));
    top = static_cast<uint32_t>(std::max<int64_t>(0, t));
  } else if (new_row < model_.TopRow()) {
    top = new_row;
  } else if (new_row >= model_.TopRow() + vr) {
    // Below the view the new row becomes the last visible one: row 40 with 25 visible rows gives
    // top 16.
    top = new_row - vr + 1;
  }
  // shift_ was stored by KeyDown; with Shift, MoveCaretTo does not begin a line edit on the line
  // it arrives at.
  model_.MoveCaretTo(line, new_col, shift_);
  model_.ScrollTo(top, model_.LeftCol());
  model_.KeepColVisible();
}

// Prepares the selection before a movement key moves the caret. With Shift it only makes sure an
// anchor exists at the current caret, so the selection grows from there. Without Shift an active
// selection is ended, and for Up or Left the caret first jumps to the selection's first end. An
// anchor left with no active selection is ended as well.
void EditorKeys::SettleSelectionForMove(EditKey key, bool shift) {
  if (shift) {
    if (!model_.HasAnchor()) model_.ExtendSelection(model_.CaretLine(), model_.CaretCol());
    return;
  }
  if (model_.SelectionActive()) {
    if (key == EditKey::Up || key == EditKey::Left) {
      uint32_t fl, ll, fc, lc;
      model_.GetSelection(&fl, &ll, &fc, &lc);
      model_.MoveCaretTo(fl, fc, false);
    }
    model_.EndSelection();
  } else if (model_.HasAnchor()) {
    model_.EndSelection();
  }
}

// Flips between insert and overwrite typing and tells the host the caret changed, because the
// model's CaretShape picks its shape from this mode.
void EditorKeys::ToggleOverwrite() {
  // A held key repeats its press: one toggle until it is released.
  if (flags_ & EV_INSERT_DOWN) return;
  flags_ |= EV_INSERT_DOWN;
  flags_ ^= EV_OVERWRITE;
  model_.host_->CaretChanged();
}

// Backspace with no selection removes the character left of the caret. At column 0 it instead
// joins this line onto the end of the line above, and JoinLines places the caret at the join. At
// the very start of the text it does nothing.
void EditorKeys::DeleteBeforeCaret() {
  if (model_.CaretCol() > 0) {
    // The line edit is begun before the text changes, so the document hears of the edit before the
    // line differs.
    model_.BeginLineEdit(model_.CaretLine());
    TextLine* line = model_.Text()->Line(model_.CaretLine());
    line->Delete(model_.CaretCol() - 1, 1);
    model_.PlaceCaret(model_.CaretLine(), model_.CaretCol() - 1);
    model_.SetGoalCol();
    // Only the columns from the caret to the line's new end need repainting; the characters before
    // the caret did not move.
    model_.InvalidateRange(model_.CaretLine(), model_.CaretLine(), model_.CaretCol(), line->Columns());
  } else if (model_.CaretLine() > 0) {
    model_.JoinLines(model_.CaretLine() - 1, false);
  }
}

// Delete with no selection removes the character under the caret, or at a line's end pulls the
// next line up onto it; at the end of the last line it does nothing. Either way the caret's column
// does not change.
void EditorKeys::DeleteAtCaret() {
  TextObj* tobj = model_.Text();
  TextLine* line = tobj->Line(model_.CaretLine());
  if (model_.CaretCol() < line->Columns()) {
    model_.BeginLineEdit(model_.CaretLine());
    line->Delete(model_.CaretCol(), 1);
    model_.SetGoalCol();
    model_.InvalidateRange(model_.CaretLine(), model_.CaretLine(), model_.CaretCol(), line->Columns());
  } else if (model_.CaretLine() + 1 < tobj->LineCount()) {
    model_.JoinLines(model_.CaretLine(), true);
  }
}

// Moves one column left, or to the end of the previous line from column 0. Any open action on the
// text is closed first, and the goal column is reset to the new column.
void EditorKeys::CaretLeft(bool shift) {
  TextObj* tobj = model_.Text();
  tobj->EndAction();
  if (model_.CaretCol() > 0)
    model_.MoveCaretTo(model_.CaretLine(), model_.CaretCol() - 1, shift);
  else if (model_.CaretLine() > 0)
    model_.MoveCaretTo(model_.CaretLine() - 1, tobj->Line(model_.CaretLine() - 1)->Columns(), shift);
  model_.SetGoalCol();
  model_.KeepColVisible();
  model_.EnsureCaretVisible();
}

// Moves one column right, or to column 0 of the next line from a line's end; at the end of the
// last line the caret stays where it is.
void EditorKeys::CaretRight(bool shift) {
  TextObj* tobj = model_.Text();
  tobj->EndAction();
  TextLine* line = tobj->Line(model_.CaretLine());
  if (model_.CaretCol() < line->Columns())
    model_.MoveCaretTo(model_.CaretLine(), model_.CaretCol() + 1, shift);
  else if (model_.CaretLine() + 1 < tobj->LineCount())
    model_.MoveCaretTo(model_.CaretLine() + 1, 0, shift);
  model_.SetGoalCol();
  model_.KeepColVisible();
  model_.EnsureCaretVisible();
}

// Ctrl+Home goes to the start of the text. Plain Home alternates: from inside an indented line it
// goes to the first non-blank column, say 4; from column 4 it goes to 0, and from 0 back to 4.
void EditorKeys::CaretHome(bool shift, bool ctrl) {
  TextObj* tobj = model_.Text();
  tobj->EndAction();
  if (ctrl) {
    model_.MoveCaretTo(0, 0, shift);
  } else {
    // The first text of the line, or its start when the caret is there.
    uint32_t first = tobj->Line(model_.CaretLine())->NextNonBlankColumn(0);
    if (first == model_.CaretCol()) first = 0;
    if (first != model_.CaretCol()) model_.MoveCaretTo(model_.CaretLine(), first, shift);
  }
  model_.SetGoalCol();
  model_.EnsureCaretVisible();
}

// End goes to the end of the caret's line, and Ctrl+End to the end of the last line of the text.
void EditorKeys::CaretEnd(bool shift, bool ctrl) {
  TextObj* tobj = model_.Text();
  tobj->EndAction();
  if (ctrl)
    model_.MoveCaretTo(tobj->LineCount() - 1, tobj->LastLine()->Columns(), shift);
  else
    model_.MoveCaretTo(model_.CaretLine(), tobj->Line(model_.CaretLine())->Columns(), shift);
  model_.SetGoalCol();
  model_.EnsureCaretVisible();
}

// Returns false for the keys it leaves to the caller, namely Ctrl with PageUp or PageDown and any
// key classed as Other; every other key is handled and returns true. shift_ is stored before
// dispatch because VerticalMove reads it instead of taking it as a parameter.
bool EditorKeys::KeyDown(EditKey key, bool shift, bool ctrl) {
  // The caret and row arithmetic below subtracts one from the counts, so the text must hold at
  // least one line.
  SYS_ASSERT(model_.Text()->LineCount());
  const bool page_key = key == EditKey::PageUp || key == EditKey::PageDown;
  if ((page_key && ctrl) || key == EditKey::Other) return false;
  const bool movement = page_key || key == EditKey::End || key == EditKey::Home || key == EditKey::Left ||
                        key == EditKey::Right || key == EditKey::Up || key == EditKey::Down;
  shift_ = shift;
  if (movement) SettleSelectionForMove(key, shift);
  // The caret is brought into view before the key acts, so that the key's effect is seen even
  // after the view was scrolled away.
  model_.EnsureCaretVisible();
  // A page is one screenful: with 25 visible rows PageDown moves the caret 25 rows.
  const int64_t page = model_.VisibleRows();
  switch (key) {
    case EditKey::Insert: ToggleOverwrite(); break;
    case EditKey::Return:
      // On read-only text BeginKeyAction beeps and the key stops there; otherwise any selection is
      // replaced by the line break.
      if (!model_.BeginKeyAction()) break;
      model_.DeleteSelection();
      model_.SplitLine();
      break;
    case EditKey::Back:
      // With a selection, Back and Delete only remove it; a single character is deleted only when
      // nothing is selected.
      if (model_.BeginKeyAction() && !model_.DeleteSelection()) DeleteBeforeCaret();
      break;
    case EditKey::Delete:
      if (model_.BeginKeyAction() && !model_.DeleteSelection()) DeleteAtCaret();
      break;
    case EditKey::Tab: model_.Tab(shift); break;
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
  // The anchor set by SettleSelectionForMove stays put while the selection's other end follows the
  // caret.
  if (movement && shift) model_.ExtendSelection(model_.CaretLine(), model_.CaretCol());
  return true;
}

void EditorKeys::KeyUp(EditKey key) {
  // Releasing Insert rearms ToggleOverwrite for the next press.
  if (key == EditKey::Insert) flags_ &= ~EV_INSERT_DOWN;
}
