/*
 * Runs one editor view over a document's text: caret and selection, the line being edited, typing,
 * deleting, splitting and joining lines, mouse clicks, indent, attributes, undo, clipboard text,
 * navigation, status fields, row painting and print layout. Changes go to the text's lines inside
 * BeginAction and EndAction on the text, and inside BeginLineEdit and EndLineEdit, which tell the
 * document when a line starts and stops being edited. After a change the layout forgets its row
 * count, InvalidateRange stores the changed span, and NotifyChange updates the scroll ranges
 * before asking the host to repaint.
 */
#include "workbench/editor/editmodel.h"

#include <algorithm>
#include <cstdio>

#include "language/charset.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/wintext.h"

namespace {

// Room for the refusal of characters the code page cannot hold.
constexpr size_t kCharRefusedMax = 256;

// The caret's thickness in pixels: the bar's width, the underline's height.
constexpr int kBarCaretWidth = 2;
constexpr int kUnderlineCaretHeight = 2;

// Columns kept left of a caret that scrolls the view sideways.
constexpr uint32_t kColScrollMargin = 10;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLabelChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

// Returns the column just past a label at the start of the text: an uppercase letter, then
// lowercase letters, digits or underscores, then a colon. "Loop_1: x" gives 7, while "LOOP:", a
// missing colon or an empty string give 0.
uint32_t Editor_LabelEnd(const std::string& chars) {
  if (chars.empty() || !IsUpper(chars[0])) return 0;
  size_t i = 1;
  while (i < chars.size() && IsLabelChar(chars[i])) ++i;
  if (i < chars.size() && chars[i] == ':') return static_cast<uint32_t>(i + 1);
  return 0;
}

EditorModel::EditorModel(EditDocSlots* doc, EditorHost* host)
    : doc_(doc), host_(host ? host : &null_host_), layout_(doc_, host_) {
  SYS_ASSERT(doc);
}

TextObj* EditorModel::Text() const {
  TextObj* tobj = doc_->GetTextObj();
  SYS_ASSERT(tobj);
  return tobj;
}

CfgSettings* EditorModel::Config() const { return doc_->GetDocConfig(); }

CfgEditItem* EditorModel::EditItem() const {
  CfgSettings* cfg = Config();
  CfgEditItem* edit_item = cfg->Edit.GetItemFor(cfg->File);
  SYS_ASSERT(edit_item);
  return edit_item;
}

bool EditorModel::IsBinaryProgram() const { return Config()->File.IsBinaryFileMode(); }

bool EditorModel::Writable() const { return !Text()->TestFlag(TextObj_READ_ONLY); }

// Read-only text beeps and refuses. Otherwise the open action on the text is closed and a new one
// begins at the caret, so each key press starts its own action.
bool EditorModel::BeginKeyAction() {
  if (!Writable()) {
    host_->Beep();
    return false;
  }
  TextObj* tobj = Text();
  tobj->EndAction();
  tobj->BeginAction(caret_.Line(), caret_.Col());
  return true;
}

void EditorModel::Notify(FwUpdateKind kind, bool local) { host_->Repaint(kind, local); }

// ------------------------------------------------------------ Layout

void EditorModel::SetMetrics(int char_width, int line_height) { layout_.SetMetrics(char_width, line_height); }

// Before the first InitialUpdate only the size is stored. After it, the rows and scroll ranges are
// rebuilt, and with wrap the goal column is recomputed because the wrap width changed with the
// size.
void EditorModel::SetClientSize(int width, int height) {
  layout_.SetClientSize(width, height);
  if (Flag(EV_INITIALIZED)) {
    layout_.ForgetScrollSetup();
    UpdateScrollRanges();
    if (IsLineWrap()) SetGoalCol();
  }
}

void EditorModel::SetLineWrap(bool on) {
  layout_.SetLineWrap(on);
  UpdateScrollRanges();
  SetGoalCol();
  Notify(FwUpdateKind::All, true);
}

// Takes the typing mode and the line wrap from the file's edit item, sets up the scroll ranges,
// and then lets the document restore this view's saved state. SetFocus calls it when the first
// focus arrives.
void EditorModel::InitialUpdate() {
  TextObj* tobj = Text();
  SYS_ASSERT(tobj->LineCount());
  CfgEditItem* item = EditItem();
  keys_.SetOverwrite((item->flags & CfgEditItem::Overwrite) != 0);
  layout_.TakeLineWrap((item->flags & CfgEditItem::LineWrap) != 0);
  tobj->SetEditLine(0);
  flags_ |= EV_INITIALIZED;
  layout_.ForgetScrollSetup();
  UpdateScrollRanges();
  doc_->RestoreViewState(this);
}

// A new pane of a split view copies its sibling's wrap, scroll position and caret. The
// whole-repaint request is made first, so that the scroll below repaints the entire pane.
void EditorModel::StartBeside(const EditorModel& sibling) {
  layout_.AskScrollRepaint();
  if (sibling.IsLineWrap()) SetLineWrap(true);
  ScrollTo(sibling.TopRow(), sibling.LeftCol());
  PlaceCaret(sibling.CaretLine(), sibling.CaretCol());
  SetGoalCol();
}

// Returns true on the first call only, so the caller can do its first-paint work once.
bool EditorModel::MarkPainted() {
  if (flags_ & EV_PAINTED) return false;
  flags_ |= EV_PAINTED;
  return true;
}

// ------------------------------------------------------------ Caret

void EditorModel::PlaceCaret(uint32_t line, uint32_t col) {
  TextObj* tobj = Text();
  SYS_ASSERT(tobj->LineCount());
  if (line >= tobj->LineCount()) line = tobj->LineCount() - 1;
  TextLine* tline = tobj->Line(line);
  SYS_ASSERT(tline);
  if (col > tline->Columns()) col = tline->Columns();
  caret_.MoveTo(line, col);
  host_->CaretChanged();
}

// Pulls a caret, and the ends of a selection, back inside the text after lines were removed; an
// empty text is left alone.
void EditorModel::KeepWithinText() {
  TextObj* tobj = Text();
  if (tobj->LineCount() == 0) return;
  uint32_t line = std::min(caret_.Line(), tobj->LineCount() - 1);
  const uint32_t col = std::min(caret_.Col(), tobj->Line(line)->Columns());
  if (line != caret_.Line() || col != caret_.Col()) PlaceCaret(line, col);
  caret_.KeepEndsWithin(tobj);
}

// Gives the caret's pixel position in the client area, or false with a position off the top-left
// when its row or column lies outside the view. The checks use <=, so one row and one column past
// the visible ones still count. For row 12 with top 10, line height 16 and an underline caret, y
// is 2 × 16 + 14.
bool EditorModel::CaretPixel(int* x, int* y) const {
  // LineToRowCol is not const, so this const method casts constness away to call it.
  auto* self = const_cast<EditorModel*>(this);
  uint32_t row = caret_.Line(), col = caret_.Col();
  self->LineToRowCol(&row, &col);
  int caret_w = 0, caret_h = 0, caret_y = 0;
  CaretShape(&caret_w, &caret_h, &caret_y);
  const uint32_t top = TopRow(), left = LeftCol();
  const int cw = CharWidth(), lh = LineHeight();
  if (row >= top && row <= top + VisibleRows() && col >= left && col <= left + VisibleCols()) {
    *x = static_cast<int>(col - left) * cw + EV_MARGIN;
    *y = static_cast<int>(row - top) * lh + caret_y;
    return true;
  }
  *x = -cw - 1;
  *y = -lh - 1;
  return false;
}

void EditorModel::CaretShape(int* width, int* height, int* y) const {
  CfgEditItem* item = EditItem();
  // The overwrite shape shows only while overwrite is on and the text is writable; read-only text
  // always shows the insert shape.
  int shape = (keys_.Overwrite() && Writable()) ? item->OverwriteCursorShape : item->InsertCursorShape;
  if (shape == CfgCursor_Block) {
    *width = CharWidth();
    *height = LineHeight();
    *y = 0;
  } else if (shape == CfgCursor_Underline) {
    *width = CharWidth();
    *height = kUnderlineCaretHeight;
    *y = LineHeight() - kUnderlineCaretHeight;
  } else {
    *width = kBarCaretWidth;
    *height = LineHeight();
    *y = 0;
  }
}

// The goal column is the caret's column within its display row: with a wrap width of 40, column 95
// gives 15; without wrap it is the column itself.
void EditorModel::SetGoalCol() {
  const uint32_t w = MaxCols();
  caret_.SetGoalCol(w ? caret_.Col() % w : caret_.Col());
}

void EditorModel::EnsureCaretVisible() {
  uint32_t row = caret_.Line(), col = caret_.Col();
  LineToRowCol(&row, &col);
  uint32_t top = TopRow(), left = LeftCol();
  const uint32_t vr = VisibleRows(), vc = VisibleCols();
  // A caret outside the visible rows is brought to the middle: with 25 visible rows and the caret
  // on row 100, the top becomes 100 − 12 + 1 = 89.
  if (row < TopRow() || row >= TopRow() + vr) {
    uint32_t h = vr / 2;
    top = row < h ? 0 : row - h + 1;
  }
  if (!IsLineWrap() && (col < LeftCol() || col >= LeftCol() + vc)) {
    uint32_t h = vc / 2;
    left = col < h ? 0 : col - h + 1;
  }
  ScrollTo(top, left);
}

// Scrolls sideways only as far as needed, plus a margin of 10 columns. Left of the view, the left
// column becomes caret − 10, or 0. Past the right edge, with left 0 and 80 visible columns, a
// caret at 85 gives a left column of 85 − 79 + 0 + 10 = 16.
void EditorModel::KeepColVisible() {
  if (IsLineWrap()) return;
  const uint32_t right = LeftCol() + VisibleCols() - 1;
  uint32_t left = LeftCol();
  if (caret_.Col() < LeftCol())
    left = caret_.Col() <= kColScrollMargin ? 0 : caret_.Col() - kColScrollMargin;
  else if (caret_.Col() > right)
    left = caret_.Col() - right + LeftCol() + kColScrollMargin;
  ScrollTo(TopRow(), left);
}

// Gaining focus sets up the view the first time and marks the caret's line as the edit line
// without telling the document. Losing focus ends the line edit, so the document is told that the
// line's edit is over.
void EditorModel::SetFocus(bool on) {
  if (on) {
    if (!Flag(EV_INITIALIZED)) InitialUpdate();
    caret_.TakeFocus(true);
    MarkEditLine(caret_.Line());
  } else {
    EndLineEdit();
    caret_.TakeFocus(false);
  }
  host_->CaretChanged();
}

// ------------------------------------------------------------ Selection

void EditorModel::ExtendSelection(uint32_t line, uint32_t col) {
  // An anchor kept by a selection shrunk to nothing that an edit has taken
  // out of the text starts over at the caret.
  TextObj* tobj = Text();
  if (HasAnchor() &&
      (caret_.AnchorLine() >= tobj->LineCount() || caret_.AnchorCol() > tobj->Line(caret_.AnchorLine())->Columns()))
    EndSelection();
  // The first point only sets the anchor and drops the old selection's highlight; later calls move
  // the other end.
  if (!HasAnchor()) {
    caret_.Anchor(line, col);
    Notify(FwUpdateKind::DropSelection, false);
    return;
  }
  caret_.ExtendTo(line, col);
  Notify(FwUpdateKind::TextRange, true);
}

void EditorModel::EndSelection() {
  if (caret_.EndSelection()) Notify(FwUpdateKind::TextRange, true);
}

// Returns false, changing nothing, on read-only text or when no selection is active. Otherwise it
// deletes the area in a fresh action and places the caret at the area's start. It repaints from
// there to the end of the text, because the lines below may have moved up.
bool EditorModel::DeleteSelection() {
  TextObj* tobj = Text();
  if (!Writable() || !SelectionActive()) return false;
  Notify(FwUpdateKind::DropSelection, false);
  uint32_t fl, ll, fc, lc;
  GetSelection(&fl, &ll, &fc, &lc);
  tobj->EndAction();
  tobj->BeginAction(fl, fc);
  EndSelection();
  tobj->DeleteArea(fl, ll, fc, lc);
  layout_.ForgetRows();
  PlaceCaret(fl, fc);
  SetGoalCol();
  InvalidateRange(fl, tobj->LineCount() - 1, 0, 0);
  NotifyTextChanged();
  return true;
}

// ------------------------------------------------------------ Edit line

void EditorModel::BeginLineEdit(uint32_t line) {
  TextObj* tobj = Text();
  if (!Writable()) return;
  TextLine* tline = tobj->Line(line);
  SYS_ASSERT(tline);
  if (tline->HasFlag(TextLine_EDITING)) return;
  int repaint = doc_->LineEditBegin(tline);
  const bool marked = tline->HasFlag(TextLine_ERROR_MARK);
  tobj->MarkLine(tline, TextLine_EDITING, true);
  tobj->SetEditLine(line);
  tobj->SetFlag(TextObj_EDIT_LINE);
  if (repaint || marked) InvalidateRange(line, line, 0, 0);
}

// Closes the current line edit, if there is one. It clears the text's edit-line flag, tells the
// document, clears the line's editing mark, and repaints the line when the document asks. An edit
// line that now lies past the end of the text is dropped without telling the document.
void EditorModel::EndLineEdit() {
  TextObj* tobj = Text();
  if (!tobj->TestFlag(TextObj_EDIT_LINE)) return;
  tobj->ClearFlag(TextObj_EDIT_LINE);
  TextLine* tline = tobj->EditLine() < tobj->LineCount() ? tobj->Line(tobj->EditLine()) : nullptr;
  if (!tline) return;
  int repaint = doc_->LineEditEnd(tline);
  tobj->MarkLine(tline, TextLine_EDITING, false);
  if (repaint) InvalidateRange(tobj->EditLine(), tobj->EditLine(), 0, 0);
  // The document may have put the line in its listed form, shorter by its
  // trailing blanks: the caret stays within its line, and so do the ends
  // of a selection.
  if (tobj->EditLine() == caret_.Line() && caret_.Col() > tline->Columns()) PlaceCaret(caret_.Line(), caret_.Col());
  caret_.KeepEndsWithinLine(tobj->EditLine(), tline->Columns());
}

// Ends the line edit silently: the flags are cleared, but the document is not told.
void EditorModel::DropLineEdit() {
  TextObj* tobj = Text();
  if (!tobj->TestFlag(TextObj_EDIT_LINE)) return;
  tobj->ClearFlag(TextObj_EDIT_LINE);
  if (tobj->EditLine() < tobj->LineCount()) tobj->MarkLine(tobj->Line(tobj->EditLine()), TextLine_EDITING, false);
}

// Records a line as the edit line without telling the document and with the line's editing flag
// cleared, so a later BeginLineEdit on that line still notifies the document.
void EditorModel::MarkEditLine(uint32_t line) {
  TextObj* tobj = Text();
  if (!Writable() || tobj->TestFlag(TextObj_EDIT_LINE)) return;
  if (line >= tobj->LineCount()) return;
  tobj->SetEditLine(line);
  tobj->SetFlag(TextObj_EDIT_LINE);
  tobj->MarkLine(tobj->Line(line), TextLine_EDITING, false);
}

// ------------------------------------------------------------ Repaints

void EditorModel::InvalidateRange(uint32_t first_line, uint32_t last_line, uint32_t first_col, uint32_t last_col) {
  SYS_ASSERT(first_line <= last_line);
  range_.first_line = first_line;
  range_.last_line = last_line;
  range_.first_col = first_col;
  range_.last_col = last_col;
  NotifyChange(FwUpdateKind::TextRange);
}

void EditorModel::NotifyTextChanged() { NotifyChange(FwUpdateKind::TextMargin); }

void EditorModel::NotifyChange(FwUpdateKind kind) {
  // A local repaint applies only once: the flag that MarkJumpLine or AppendText sets is cleared as
  // it is read.
  const bool local = (flags_ & EV_LOCAL_REPAINT) != 0;
  flags_ &= ~EV_LOCAL_REPAINT;
  UpdateScrollRanges();
  Notify(kind, local);
}

void EditorModel::MarkJumpLine(uint32_t line) {
  marked_line_ = line;
  flags_ |= EV_MARKED_LINE | EV_LOCAL_REPAINT;
}

void EditorModel::ClearMarkedLine() {
  const bool was = (flags_ & EV_MARKED_LINE) != 0;
  flags_ &= ~EV_MARKED_LINE;
  if (was) NotifyTextChanged();
}

// ------------------------------------------------------------ Keys

void EditorModel::MoveCaretTo(uint32_t line, uint32_t col, bool shift) {
  if (line != caret_.Line()) {
    EndLineEdit();
    PlaceCaret(line, col);
    if (!shift) BeginLineEdit(caret_.Line());
  } else {
    PlaceCaret(line, col);
  }
}

// ------------------------------------------------------------ Split and join

void EditorModel::SplitLine() {
  TextObj* tobj = Text();
  SYS_ASSERT(tobj->LineCount());
  const uint32_t old_idx = caret_.Line();
  const uint32_t at_col = caret_.Col();
  BeginLineEdit(old_idx);
  TextLine* old_line = tobj->Line(old_idx);
  SYS_ASSERT(old_line);
  TextAttr tail_attr(tobj);
  const char* tail_ptr = old_line->PointerAtColumn(at_col, &tail_attr);
  std::string tail = tail_ptr ? tail_ptr : "";
  if (at_col < old_line->Columns() || !tail.empty()) old_line->Delete(at_col, 0);
  EndLineEdit();
  // The new line goes directly after the old one, so its index is old_idx + 1.
  TextLine* new_line = new TextLine(old_line, TextLine_AFTER);

  // Indentation.
  CfgEditItem* item = EditItem();
  bool indenting;
  const bool keywords = IsBinaryProgram() && (Config()->Program.options & CfgProgram::AutoIndent);
  if (keywords)
    indenting = true;
  else
    indenting = (item->flags & CfgEditItem::AutoIndent) != 0;
  uint32_t indent = 0, outdent = 0;
  if (indenting) {
    indent = old_line->NextNonBlankColumn(0);
    if (keywords) {
      const bool closes = (old_line->Segment() & 2) != 0;
      const bool opens = (old_line->Segment() & 4) != 0;
      if (closes && old_line->Prev()) {
        TextLine* prev = old_line->Prev();
        uint32_t prev_indent = prev->NextNonBlankColumn(0);
        if (prev_indent < indent || (prev_indent == indent && !(prev->Segment() & 4))) {
          outdent = indent - item->PrevStop(indent);
          indent -= outdent;
        }
      }
      // The outdent made above is applied to the old line further down, after the tail has moved
      // to the new line.
      if (opens) indent = item->NextStop(indent);
    }
  }
  const TextAttr fresh(tobj);
  if (indent) new_line->Insert(0, CfgEditItem::Blanks(indent), fresh);
  if (!tail.empty()) new_line->Insert(indent, tail.c_str(), tail_attr);
  if (outdent) old_line->Delete(0, outdent);
  // Splitting at column 0 moves all the text to the new line. The identities are swapped so that
  // the moved text keeps its line's identity, and the empty line left behind gets number 0.
  if (at_col == 0) {
    old_line->SwapIdentity(new_line);
    old_line->SetNumber(0);
  }
  const uint32_t new_idx = old_idx + 1;
  // The old line is quietly made the edit line, and then BeginLineEdit moves the edit, with its
  // notice to the document, to the new line.
  MarkEditLine(old_idx);
  BeginLineEdit(new_idx);
  layout_.ForgetRows();
  PlaceCaret(new_idx, indent);
  InvalidateRange(old_idx, tobj->LineCount() - 1, 0, 0);
  NotifyTextChanged();
  SetGoalCol();
  EnsureCaretVisible();
}

// Moves the next line's text onto the end of the line at stay_idx, deletes the next line and puts
// the caret at the join point. When Delete is pressed on an empty line, the two lines swap
// identities first, so the surviving line keeps the identity of the line whose text it now holds.
void EditorModel::JoinLines(uint32_t stay_idx, bool delete_key) {
  TextObj* tobj = Text();
  TextLine* stay = tobj->Line(stay_idx);
  SYS_ASSERT(stay);
  TextLine* goes = stay->Next();
  SYS_ASSERT(goes);
  EndLineEdit();
  const uint32_t join_col = stay->Columns();
  if (delete_key && join_col == 0) stay->SwapIdentity(goes);
  TextAttr attr(tobj);
  const char* p = goes->PointerAtColumn(0, &attr);
  std::string rest = p ? p : "";
  // The attribute read at the next line's first column goes with the moved text.
  if (!rest.empty()) stay->Insert(join_col, rest.c_str(), attr);
  delete goes;
  layout_.ForgetRows();
  PlaceCaret(stay_idx, join_col);
  SetGoalCol();
  BeginLineEdit(stay_idx);
  InvalidateRange(stay_idx, tobj->LineCount() - 1, 0, 0);
  NotifyTextChanged();
  EnsureCaretVisible();
}

// ------------------------------------------------------------ Typing

void EditorModel::InsertAtCaret(const std::string& chars) {
  TextObj* tobj = Text();
  TextLine* line = tobj->Line(caret_.Line());
  SYS_ASSERT(line);
  TextAttr attr = line->AttrAt(caret_.Col());
  // Insert returns the number of columns added, and the caret moves forward by that many.
  uint32_t n = line->Insert(caret_.Col(), chars.c_str(), attr);
  PlaceCaret(caret_.Line(), caret_.Col() + n);
}

// A selection over several lines is indented by Tab and outdented by Shift+Tab. With no such
// selection, Shift+Tab beeps. In insert mode Tab replaces any selection with the blanks to the
// next stop. In overwrite mode it only moves the caret, padding the line with blanks when the
// target lies past its end.
void EditorModel::Tab(bool shift) {
  TextObj* tobj = Text();
  if (!Writable()) {
    host_->Beep();
    return;
  }
  uint32_t fl, ll, fc, lc;
  if (GetSelection(&fl, &ll, &fc, &lc) && fl != ll) {
    IndentOutdent(!shift);
    return;
  }
  if (shift) {
    host_->Beep();
    return;
  }
  tobj->BeginAction(caret_.Line(), caret_.Col());
  uint32_t n = 0;
  const char* blanks = EditItem()->GetIndentBlanks(caret_.Col(), &n);
  if (!keys_.Overwrite()) {
    DeleteSelection();
    BeginLineEdit(caret_.Line());
    if (n) InsertAtCaret(std::string(blanks, n));
  } else {
    EndSelection();
    BeginLineEdit(caret_.Line());
    TextLine* line = tobj->Line(caret_.Line());
    const uint32_t target = caret_.Col() + n;
    // For a 5-column line with the caret at 3 and n = 5, the target is 8 and three blanks are
    // appended.
    if (target > line->Columns())
      line->Insert(line->Columns(), CfgEditItem::Blanks(target - line->Columns()), line->AttrAt(line->Columns()));
    PlaceCaret(caret_.Line(), target);
  }
  SetGoalCol();
  KeepColVisible();
  InvalidateRange(caret_.Line(), caret_.Line(), 0, tobj->Line(caret_.Line())->Columns());
}

// Returns false only for control characters below 32, leaving them to the caller. Every other
// character returns true, including one refused with a beep.
bool EditorModel::Char(uint32_t ch) {
  if (ch < 32) return false;
  TextObj* tobj = Text();
  TextAttr probe(tobj);
  // DEL is refused, and so is, on enhanced text, the range 0x80–0x9F that KeepHeldChars also
  // counts as switches.
  if (!Writable() || ch == 127 || (probe.Enhanced() && ch >= 0x80 && ch <= 0x9F)) {
    host_->Beep();
    return true;
  }
  if (!CodepageHolds(ch)) {
    // Refused like any other key, and the user learns why.
    host_->Beep();
    char text[kCharRefusedMax];
    snprintf(text, sizeof text, "The character U+%04X cannot be written in this file's code page (%s).",
             static_cast<unsigned>(ch), CodepageName());
    host_->Status(SK_WARNING, text);
    return true;
  }
  tobj->BeginAction(caret_.Line(), caret_.Col());
  if (keys_.Overwrite())
    EndSelection();
  else
    DeleteSelection();
  EnsureCaretVisible();
  BeginLineEdit(caret_.Line());
  TextLine* line = tobj->Line(caret_.Line());
  SYS_ASSERT(line);
  TextAttr attr = line->AttrAt(caret_.Col());
  // The character is converted to the file's code page; in overwrite mode only its first byte
  // replaces the cell under the caret.
  std::string c = ToFileCodepage(std::string(1, static_cast<char>(ch)));
  const uint32_t col = caret_.Col();
  if (keys_.Overwrite())
    line->ReplaceChar(col, c[0], attr);
  else
    line->Insert(col, c.c_str(), attr);
  // The caret advances by exactly one column in both modes.
  PlaceCaret(caret_.Line(), col + 1);
  KeepColVisible();
  EnsureCaretVisible();
  InvalidateRange(caret_.Line(), caret_.Line(), col, line->Columns());
  SetGoalCol();
  return true;
}

// ------------------------------------------------------------ Mouse

void EditorModel::Click(uint32_t row, uint32_t col, bool in_margin, bool shift) {
  TextObj* tobj = Text();
  tobj->EndAction();
  if (!shift)
    EndSelection();
  else if (!SelectionActive() && !HasAnchor())
    ExtendSelection(caret_.Line(), caret_.Col());
  uint32_t line = row, c = col;
  if (in_margin) {
    EndSelection();
    ScrollTo(layout_.TopRow(), 0);
    c = 0;
    // The row is converted from its start column, so a click on a wrapped continuation row still
    // selects the whole line.
    RowToLineCol(&line, &c);
    if (line != caret_.Line()) EndLineEdit();
    PlaceCaret(line, 0);
    ExtendSelection(line, 0);
    if (line + 1 < tobj->LineCount())
      ExtendSelection(line + 1, 0);
    else
      ExtendSelection(line, tobj->Line(line)->Columns());
    SetGoalCol();
    return;
  }
  RowToLineCol(&line, &c);
  MoveCaretTo(line, c, false);
  SetGoalCol();
  if (shift) ExtendSelection(caret_.Line(), caret_.Col());
}

// A right click inside the selection leaves both the selection and the caret alone; anywhere else
// it acts as a plain click.
void EditorModel::RightClick(uint32_t row, uint32_t col, bool in_margin) {
  uint32_t line = row, c = in_margin ? 0 : col;
  RowToLineCol(&line, &c);
  if (!in_margin && IsSelected(line, c)) return;
  Click(row, col, in_margin, false);
}

// The first drag step anchors at the caret; each step then moves the caret, and the selection's
// far end with it, to the pointer.
void EditorModel::Drag(uint32_t row, uint32_t col) {
  uint32_t line = row, c = col;
  RowToLineCol(&line, &c);
  if (!HasAnchor()) ExtendSelection(caret_.Line(), caret_.Col());
  PlaceCaret(line, c);
  ExtendSelection(caret_.Line(), caret_.Col());
}

// Asks the document's GoToLocation about the clicked line first. When it returns true, flag 0
// selects and marks that line, while any other flag places the caret and beeps. Otherwise a
// double-click in the margin moves to the line's start, and one in the text selects the word under
// the pointer.
void EditorModel::DoubleClick(uint32_t row, uint32_t col, bool in_margin) {
  TextObj* tobj = Text();
  tobj->EndAction();
  EndSelection();
  uint32_t line = row, c = 0;
  RowToLineCol(&line, &c);
  int flag = 0;
  if (doc_->GoToLocation(this, line, &flag)) {
    ScrollTo(layout_.TopRow(), 0);
    if (flag == 0) {
      PlaceCaret(line, 0);
      ExtendSelection(line, 0);
      if (line + 1 < tobj->LineCount())
        ExtendSelection(line + 1, 0);
      else
        ExtendSelection(line, tobj->Line(line)->Columns());
      MarkJumpLine(line);
      NotifyTextChanged();
    } else {
      PlaceCaret(line, 0);
      SetGoalCol();
      host_->Beep();
    }
    return;
  }
  if (in_margin) {
    ScrollTo(layout_.TopRow(), 0);
    MoveCaretTo(line, 0, false);
    SetGoalCol();
    return;
  }
  line = row;
  c = col;
  RowToLineCol(&line, &c);
  MoveCaretTo(line, c, false);
  SetGoalCol();
  int32_t first = 0, last = 0;
  if (tobj->Line(line)->WordAt(c, nullptr, nullptr, &first, &last)) {
    // WordAt gives the word's ends as offsets from c: with c = 10, first = −3 and last = 2, the
    // selection runs from column 7 to column 12.
    const uint32_t from = static_cast<uint32_t>(static_cast<int32_t>(c) + first);
    const uint32_t to = static_cast<uint32_t>(static_cast<int32_t>(c) + last);
    PlaceCaret(line, from);
    ExtendSelection(line, from);
    PlaceCaret(line, to);
    ExtendSelection(line, to);
  }
}

// ------------------------------------------------------------ Commands

void EditorModel::IndentOutdent(bool indent) {
  TextObj* tobj = Text();
  uint32_t fl, ll, fc, lc;
  if (!Writable() || !GetSelection(&fl, &ll, &fc, &lc)) return;
  if (ll > fl && lc == 0) --ll;
  tobj->EndAction();
  tobj->BeginAction(caret_.Line(), caret_.Col());
  EndSelection();
  EnsureCaretVisible();
  CfgEditItem* item = EditItem();
  const bool program = IsBinaryProgram();
  const TextAttr fresh(tobj);
  for (uint32_t i = fl; i <= ll; ++i) {
    TextLine* line = tobj->Line(i);
    SYS_ASSERT(line);
    std::string chars = fresh.DisplayChars(line->Data());
    uint32_t start = 0;
    if (program) {
      if (!chars.empty() && chars[0] == '!') continue;
      start = Editor_LabelEnd(chars);
      if (start) {
        size_t k = start;
        while (k < chars.size() && (chars[k] == ' ' || chars[k] == '\t')) ++k;
        if (k >= chars.size() || chars[k] == '!') continue;
      }
    }
    const uint32_t first = line->NextNonBlankColumn(start);
    if (first >= line->Columns()) continue;  // a blank line stays as it is
    if (indent) {
      uint32_t n = 0;
      const char* blanks = item->GetIndentBlanks(first, &n);
      if (n) line->Insert(first, std::string(blanks, n).c_str(), line->AttrAt(first));
    } else {
      // The outdent stops at the label: with the first text at 10, the previous stop at 8 and a
      // label ending at 9, only 1 column is removed.
      uint32_t n = first - item->PrevStop(first);
      n = std::min(n, first - start);
      if (n) line->Delete(first - n, n);
    }
  }
  // When a line follows, the new selection ends at its column 0; on the last line it ends at that
  // line's end.
  if (ll + 1 < tobj->LineCount()) {
    PlaceCaret(fl, 0);
    ExtendSelection(fl, 0);
    PlaceCaret(ll + 1, 0);
    ExtendSelection(ll + 1, 0);
  } else {
    PlaceCaret(fl, 0);
    ExtendSelection(fl, 0);
    PlaceCaret(ll, tobj->Line(ll)->Columns());
    ExtendSelection(ll, caret_.Col());
  }
  InvalidateRange(fl, ll, 0, 0);
}

// An attribute can be toggled only on a selection within one line of writable text that uses
// enhancements.
bool EditorModel::CanToggleAttribute() const {
  uint32_t fl, ll, fc, lc;
  return GetSelection(&fl, &ll, &fc, &lc) && Writable() && Text()->UseEnhancements() && fl == ll;
}

bool EditorModel::AttributeChecked(uint8_t bit) const {
  uint32_t fl, ll, fc, lc;
  if (!GetSelection(&fl, &ll, &fc, &lc)) return false;
  // The check shown is that of the selection's first character.
  return (Text()->Line(fl)->AttrAt(fc).enhancement & bit) != 0;
}

// Rewrites the selected characters, deleting them and inserting them again in a single action.
// They all get the first character's attribute, with the bit flipped and 0x80 also set.
void EditorModel::ToggleAttribute(uint8_t bit) {
  if (!CanToggleAttribute()) {
    host_->Beep();
    return;
  }
  TextObj* tobj = Text();
  uint32_t fl, ll, fc, lc;
  GetSelection(&fl, &ll, &fc, &lc);
  TextLine* line = tobj->Line(fl);
  TextAttr state = line->AttrAt(fc);
  state.enhancement = static_cast<uint8_t>((state.enhancement ^ bit) | 0x80);
  const TextAttr fresh(tobj);
  std::string chars = fresh.DisplayChars(line->Data()).substr(fc, lc - fc);
  tobj->EndAction();
  tobj->BeginAction(fl, fc);
  line->Delete(fc, lc - fc);
  line->Insert(fc, chars.c_str(), state);
  tobj->EndAction();
  InvalidateRange(fl, fl, fc, lc);
}

void EditorModel::Undo() { UndoOrRedo(false); }

void EditorModel::Redo() { UndoOrRedo(true); }

// Runs the text's undo or redo, which returns the caret position to restore. The rows are
// recounted because lines may have been added or removed. Afterwards the caret's line is made the
// edit line without telling the document.
void EditorModel::UndoOrRedo(bool redo) {
  TextObj* tobj = Text();
  if (!Writable() || !(redo ? tobj->CanRedo() : tobj->CanUndo())) return;
  host_->Status(SK_PLAIN, redo ? "Redoing..." : "Undoing...");
  Notify(FwUpdateKind::DropSelection, false);
  EndSelection();
  // The line being edited is left unchecked: the undo or redo changes it,
  // and a check that lists it anew would be a change of its own, taking the
  // place of the one to be undone and emptying the redo list.
  DropLineEdit();
  uint32_t line = caret_.Line(), col = caret_.Col();
  tobj->EndAction();
  if (redo)
    tobj->Redo(&line, &col);
  else
    tobj->Undo(&line, &col);
  layout_.ForgetRows();
  UpdateScrollRanges();
  PlaceCaret(line, col);
  Notify(FwUpdateKind::All, false);
  EnsureCaretVisible();
  SetGoalCol();
  MarkEditLine(caret_.Line());
  host_->Status(SK_PLAIN, redo ? "Redo completed." : "Undo completed.");
}

// Returns the selection's text converted to the display code page; on enhanced text the bytes
// 0x80–0x9F are dropped. With no selection the result is empty.
std::string EditorModel::CopyText() const {
  uint32_t fl, ll, fc, lc;
  if (!GetSelection(&fl, &ll, &fc, &lc)) return std::string();
  TextObj* tobj = Text();
  std::string raw = tobj->CopyAreaString(fl, ll, fc, lc, false);
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    unsigned char u = static_cast<unsigned char>(c);
    if (tobj->UseEnhancements() && u >= 0x80 && u <= 0x9F) continue;
    out.push_back(c);
  }
  return ToDisplayCodepage(out);
}

// Splits the text into characters the file's code page holds, each kept as one byte, and the rest.
// NUL, TXT_ESC and, on enhanced text, 0x80–0x9F are refused even when the code page holds them.
// The return value counts refused characters, and left_out gains each distinct one in first-seen
// order: "a\0b\0" returns 2 and adds one entry.
size_t EditorModel::KeepHeldChars(std::u32string_view text, std::string* kept, std::vector<char32_t>* left_out) const {
  const bool enhanced = TextAttr(Text()).Enhanced();
  kept->clear();
  kept->reserve(text.size());
  size_t count = 0;
  for (char32_t ch : text) {
    const bool switches = ch == 0 || ch == TXT_ESC || (enhanced && ch >= 0x80 && ch <= 0x9F);
    if (!switches && CodepageHolds(ch)) {
      kept->push_back(static_cast<char>(ch));
      continue;
    }
    ++count;
    if (std::find(left_out->begin(), left_out->end(), ch) == left_out->end()) left_out->push_back(ch);
  }
  return count;
}

// If any character is refused, out is emptied, the user is told which characters were refused, and
// false is returned; refused starts the message.
bool EditorModel::TakeUserText(std::u32string_view text, const char* refused, std::string* out) {
  std::vector<char32_t> left_out;
  if (KeepHeldChars(text, out, &left_out) == 0) return true;
  out->clear();
  host_->Beep();
  host_->Status(SK_WARNING, CannotHoldText(refused, left_out));
  return false;
}

// Pastes only the characters the file can hold; when every character was refused, nothing is
// pasted. Any selection is replaced, the paste goes in as one action, and the caret ends after the
// pasted text.
void EditorModel::Paste(std::u32string_view text) {
  TextObj* tobj = Text();
  if (!Writable()) return;
  // What the file cannot hold is left out, and the user is told.
  std::string clean;
  std::vector<char32_t> left_out;
  const size_t left_count = KeepHeldChars(text, &clean, &left_out);
  if (left_count > 0) {
    host_->Beep();
    host_->Status(SK_WARNING, PasteLeftOutText(left_out, left_count, !clean.empty()));
    if (clean.empty()) return;
  }
  clean = ToFileCodepage(clean);
  tobj->EndAction();
  tobj->BeginAction(caret_.Line(), caret_.Col());
  DeleteSelection();
  EndLineEdit();
  uint32_t last_line = caret_.Line(), last_col = caret_.Col();
  const uint32_t from = caret_.Line();
  tobj->PasteArea(clean.c_str(), caret_.Line(), &last_line, caret_.Col(), &last_col);
  layout_.ForgetRows();
  InvalidateRange(from, tobj->LineCount() - 1, 0, 0);
  PlaceCaret(last_line, last_col);
  SetGoalCol();
  EnsureCaretVisible();
  NotifyTextChanged();
  MarkEditLine(caret_.Line());
}

const char* EditorModel::CodepageName() const {
  return Config()->File.Codepage == CHARSET_ISO8859_1 ? "ISO 8859-1" : "QX Roman-8";
}

// A message longer than kCharRefusedMax − 1 characters is cut short by snprintf.
std::string EditorModel::CannotHoldText(const char* lead, const std::vector<char32_t>& left_out) const {
  char text[kCharRefusedMax];
  snprintf(text, sizeof text, "%s: this file (code page %s) cannot hold %s.", lead, CodepageName(),
           WinText_Names(left_out).c_str());
  return text;
}

std::string EditorModel::PasteLeftOutText(const std::vector<char32_t>& left_out, size_t count, bool pasted) const {
  // With nothing pasted the message leads with that fact; otherwise it gives the count, in the
  // singular for one.
  if (!pasted) return CannotHoldText("Nothing was pasted", left_out);
  char text[kCharRefusedMax];
  snprintf(text, sizeof text, "The paste left out %zu character%s this file (code page %s) cannot hold: %s.", count,
           count == 1 ? "" : "s", CodepageName(), WinText_Names(left_out).c_str());
  return text;
}

void EditorModel::Cut(std::string* copied) {
  if (!SelectionActive() || !Writable()) return;
  // copied may be null to delete without copying; the copy is taken before the text goes.
  if (copied) *copied = CopyText();
  DeleteSelection();
}

void EditorModel::SelectAll() {
  TextObj* tobj = Text();
  EndSelection();
  ExtendSelection(0, 0);
  const uint32_t last = tobj->LineCount() - 1;
  PlaceCaret(last, tobj->LastLine()->Columns());
  ExtendSelection(last, caret_.Col());
}

void EditorModel::DeleteCommand() {
  if (!Writable() || !SelectionActive()) return;
  DeleteSelection();
}

// Inserts one byte with char_mode 1, which AddRowRuns draws as line drawing and leaves out of the
// code page conversion. In overwrite mode the cell under the caret is deleted first so that the
// byte replaces it; at a line's end it is appended.
void EditorModel::InsertLineDrawChar(uint8_t code) {
  TextObj* tobj = Text();
  if (!Writable() || !tobj->UseEnhancements()) {
    host_->Beep();
    return;
  }
  tobj->BeginAction(caret_.Line(), caret_.Col());
  if (keys_.Overwrite())
    EndSelection();
  else
    DeleteSelection();
  BeginLineEdit(caret_.Line());
  TextLine* line = tobj->Line(caret_.Line());
  TextAttr attr = line->AttrAt(caret_.Col());
  attr.char_mode = 1;
  const char one[2] = {static_cast<char>(code), 0};
  const uint32_t col = caret_.Col();
  if (keys_.Overwrite() && col < line->Columns()) line->Delete(col, 1);
  line->Insert(col, one, attr);
  PlaceCaret(caret_.Line(), col + 1);
  SetGoalCol();
  KeepColVisible();
  InvalidateRange(caret_.Line(), caret_.Line(), col, line->Columns());
}

std::string EditorModel::GetWordAtCaret() const {
  TextLine* line = Text()->Line(caret_.Line());
  if (!line) return std::string();
  int32_t first = 0, last = 0;
  uint32_t col = caret_.Col();
  // When the caret stands just past a word, for example at a line's end, the word to its left is
  // taken instead.
  if (!line->WordAt(col, nullptr, nullptr, &first, &last)) {
    if (col == 0 || !line->WordAt(col - 1, nullptr, nullptr, &first, &last)) return std::string();
    --col;
  }
  std::string chars = TextAttr(Text()).DisplayChars(line->Data());
  const uint32_t from = static_cast<uint32_t>(static_cast<int32_t>(col) + first);
  const uint32_t to = static_cast<uint32_t>(static_cast<int32_t>(col) + last);
  return chars.substr(from, to - from);
}

// ------------------------------------------------------------ Code pages

bool EditorModel::CodepageHolds(uint32_t ch) const {
  // A file in any code page but ISO 8859-1 is written in QX Roman-8.
  const int codepage = Config()->File.Codepage == CHARSET_ISO8859_1 ? CHARSET_ISO8859_1 : CHARSET_ROMAN8;
  return WinText_Holds(codepage, ch);
}

std::string EditorModel::ToFileCodepage(const std::string& s) const {
  std::string out = s;
  if (!out.empty()) Config()->File.FromIso(out.data(), out.size());
  return out;
}

std::string EditorModel::ToDisplayCodepage(const std::string& s) const {
  std::string out = s;
  if (!out.empty()) Config()->File.ToIso(out.data(), out.size());
  return out;
}

// ------------------------------------------------------------ Navigation

void EditorModel::GoToLine(uint32_t line) {
  TextObj* tobj = Text();
  tobj->EndAction();
  EndSelection();
  EndLineEdit();
  PlaceCaret(line, 0);
  SetGoalCol();
  EnsureCaretVisible();
  MarkEditLine(caret_.Line());
  MarkJumpLine(caret_.Line());
  NotifyTextChanged();
}

// Finds the nth line carrying a given number, which is looked up as a 16-bit value, so larger
// numbers fail. A stop jump records the stop line and clears the jump mark instead of setting one.
bool EditorModel::GoToLineNumber(uint32_t number, uint32_t nth, bool is_stop) {
  TextObj* tobj = Text();
  if (number > 0xFFFF) return false;
  TextLine* line = tobj->LineByNumber(static_cast<uint16_t>(number), nth);
  if (!line) return false;
  const uint32_t idx = tobj->IndexOf(line);
  if (is_stop) {
    doc_->SetStopLine(number);
    flags_ &= ~EV_MARKED_LINE;
  }
  tobj->EndAction();
  EndSelection();
  EndLineEdit();
  PlaceCaret(idx, 0);
  SetGoalCol();
  EnsureCaretVisible();
  MarkEditLine(idx);
  if (!is_stop) {
    MarkJumpLine(idx);
  }
  NotifyTextChanged();
  return true;
}

bool EditorModel::GoToLineIdent(uint32_t ident) {
  TextObj* tobj = Text();
  TextLine* line = tobj->LineByIdent(ident);
  if (!line) return false;
  GoToLine(tobj->IndexOf(line));
  return true;
}

void EditorModel::GoToLineCol(uint32_t line, uint32_t col) {
  Text()->EndAction();
  EndSelection();
  PlaceCaret(line, col);
  SetGoalCol();
  EnsureCaretVisible();
}

// Gives the edit line. Failing that, it gives the line of a selection within one line, or of a
// selection of exactly one whole line that ends at column 0 of the next.
bool EditorModel::GetEditLineIdx(uint32_t* line) const {
  TextObj* tobj = Text();
  if (tobj->TestFlag(TextObj_EDIT_LINE)) {
    *line = tobj->EditLine();
    return true;
  }
  uint32_t fl, ll, fc, lc;
  if (GetSelection(&fl, &ll, &fc, &lc) && (fl == ll || (ll == fl + 1 && lc == 0))) {
    *line = fl;
    return true;
  }
  return false;
}

// Appends text split at '\n', dropping every '\r', with recording suspended; the text and the
// document are then marked unmodified. When the last line is empty, the new lines go in front of
// it, in order. "a\r\nb" adds the lines "a" and "b". Returns the first added line.
TextLine* EditorModel::AppendText(const std::string& text) {
  TextObj* tobj = Text();
  TextLine* last_line = tobj->LastLine();
  SYS_ASSERT(last_line);
  EndSelection();
  TextSuspend suspend(tobj);
  const TextAttr fresh(tobj);
  TextLine* first_added = nullptr;
  const bool keep_last = last_line->Size() == 0;
  const uint32_t first_idx = keep_last ? tobj->LineCount() - 1 : tobj->LineCount();
  size_t pos = 0;
  // Looping while pos <= size lets a text that ends in '\n' add its final empty line.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string piece = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    std::string clean;
    for (char c : piece)
      if (c != '\r') clean.push_back(c);
    // A final empty line stays last: the text goes in front of it.
    TextLine* line = keep_last ? new TextLine(last_line, TextLine_BEFORE) : new TextLine(tobj);
    if (!clean.empty()) line->Insert(0, clean.c_str(), fresh);
    if (!first_added) first_added = line;
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  tobj->SetModified(false);
  doc_->SetModified(false);
  layout_.ForgetRows();
  flags_ |= EV_LOCAL_REPAINT;
  InvalidateRange(first_idx, tobj->LineCount() - 1, 0, 0);
  PlaceCaret(tobj->LineCount() - 1, 0);
  if (tobj->TestFlag(TextObj_FOLLOW_END)) EnsureCaretVisible();
  return first_added;
}

// Leaves one empty, unmodified line, with the caret reset, the jump mark cleared and the view at
// the top.
void EditorModel::ClearText() {
  TextObj* tobj = Text();
  EndSelection();
  // Clearing ends a suspension of recording: keep it.
  const bool suspended = tobj->TestFlag(TextObj_SUSPENDED);
  tobj->Clear();
  if (suspended) tobj->SetFlag(TextObj_SUSPENDED);
  {
    TextSuspend suspend(tobj);
    // The text must keep at least one line, so an empty line is added while recording is
    // suspended.
    new TextLine(tobj);
  }
  tobj->SetModified(false);
  caret_.Reset();
  layout_.ForgetRows();
  flags_ &= ~EV_MARKED_LINE;
  UpdateScrollRanges();
  ScrollTo(0, 0);
  Notify(FwUpdateKind::All, false);
  host_->CaretChanged();
}

// ------------------------------------------------------------ Status panes

std::string EditorModel::LineField() const {
  uint32_t line, col;
  GetCursorLineCol(&line, &col);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(line) + 1);
  return buf;
}

std::string EditorModel::ColField() const {
  uint32_t line, col;
  GetCursorLineCol(&line, &col);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u", col + 1);
  return buf;
}

std::string EditorModel::LineNumberField() const {
  uint32_t line, col;
  GetCursorLineCol(&line, &col);
  TextLine* tline = Text()->Line(line);
  // A line with number 0 shows an empty field.
  if (!tline || !tline->Number()) return std::string();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(tline->Number()));
  return buf;
}

// ------------------------------------------------------------ Painting

namespace {

// How a row's cells take their colours.
struct RowColouring {
  const CfgColorEntry* colors;
  bool error_line;    // the syntax check marked the line
  bool syntax_color;  // the colours follow the syntax colouring's states
};

// The colours and attributes of one cell.
EditorRun LookOfCell(const TextAttr& a, const RowColouring& rc, bool selected) {
  int entry = CfgColor_Text;
  if (selected)
    entry = CfgColor_Selection;
  else if (rc.error_line)
    entry = CfgColor_Error;
  else if (a.Blink())
    entry = CfgColor_BlinkText;
  else if (rc.syntax_color)
    entry = a.color_state >= 0 && a.color_state < CfgTotalColors ? a.color_state : CfgColor_Text;
  EditorRun look;
  look.fg = rc.colors[entry].fg;
  look.bg = rc.colors[entry].bg;
  if (!selected) {
    if (a.Halfbright()) Cfg_HalfBright(&look.fg, &look.bg);
    if (a.Inverse()) std::swap(look.fg, look.bg);
  }
  look.underline = a.Underline();
  look.line_draw = a.char_mode == 1;
  look.selected = selected;
  return look;
}

// A cell joins the last run when it follows it with the same look, else
// starts a run of its own.
void AddCell(std::vector<EditorRun>* runs, uint32_t col, char ch, EditorRun&& look) {
  if (!runs->empty()) {
    EditorRun& r = runs->back();
    if (r.fg == look.fg && r.bg == look.bg && r.underline == look.underline && r.line_draw == look.line_draw &&
        r.selected == look.selected && r.col + r.text.size() == col) {
      r.text.push_back(ch);
      return;
    }
  }
  look.col = col;
  look.text.push_back(ch);
  runs->push_back(std::move(look));
}

}  // namespace

// Works out the markers for a row's margin. The stop marker needs a nonzero stop number equal to
// the line's number. Breakpoint and blue marks show only in binary file mode.
uint32_t EditorModel::RowMarkers(const TextLine& line) {
  const bool binary = Config()->File.IsBinaryFileMode();
  uint32_t markers = 0;
  uint32_t stop = 0;
  if (doc_->GetStopLine(&stop) && stop && line.Number() == stop) markers |= EV_MARK_STOP;
  if ((flags_ & EV_MARKED_LINE) && line.Index() == marked_line_) markers |= EV_MARK_LINE;
  if (binary && line.HasFlag(TextLine_BREAKPOINT)) markers |= EV_MARK_BREAKPOINT;
  if (binary && line.HasFlag(TextLine_MARK)) markers |= EV_MARK_BLUE;
  return markers;
}

// Walks the line's attribute runs, with NextRun moving a on to each run, and emits one cell per
// column from first_col up to but not including last_col. Control characters show as blanks.
// Afterwards every run except line-drawing runs is converted to the display code page.
void EditorModel::AddRowRuns(const TextLine& line, uint32_t first_col, uint32_t last_col, EditorRowPaint* out) const {
  const CfgSettings* cfg = Config();
  const bool syntax_check = cfg->File.IsBinaryFileMode() && (cfg->Program.options & CfgProgram::SyntaxCheck);
  const RowColouring rc{cfg->Colors.entries, syntax_check && line.HasFlag(TextLine_ERROR_MARK),
                        syntax_check && (cfg->Program.options & CfgProgram::SyntaxColor)};
  TextAttr a(Text());
  const char* p = line.Data();
  uint32_t n = 0;
  uint32_t col = 0;
  while ((p = a.NextRun(p, &n)) != nullptr && col < last_col) {
    for (uint32_t i = 0; i < n && col < last_col; ++i, ++col) {
      if (col < first_col) continue;
      char ch = p[i];
      if (static_cast<unsigned char>(ch) < 32) ch = ' ';
      AddCell(&out->runs, col, ch, LookOfCell(a, rc, IsSelected(out->line, col)));
    }
    p += n;
  }
  for (EditorRun& r : out->runs)
    if (!r.line_draw) r.text = ToDisplayCodepage(r.text);
}

// Describes one display row: its line and starting column, the margin markers on a line's first
// row, a wrap glyph when the line continues on the next row, and the cells in runs. The end of
// line shows as selected only for lines before the selection's last line, and only on their final
// row.
EditorRowPaint EditorModel::PaintRow(uint32_t row) {
  EditorRowPaint out;
  TextObj* tobj = Text();
  const uint32_t w = MaxCols();
  uint32_t start = 0;
  TextLine* line = w ? tobj->LineAtRow(row, &start, w) : (row < tobj->LineCount() ? tobj->Line(row) : nullptr);
  if (!line) return out;
  out.valid = true;
  out.line = line->Index();
  out.first_col = start;
  out.first_row = start == 0;
  const uint32_t row_end = w ? std::min(start + w, line->Columns()) : line->Columns();
  out.wrap_glyph = w && start + w < line->Columns();
  out.eol_col = row_end;
  if (out.first_row) out.markers = RowMarkers(*line);
  // Visible columns of the row: from the left column (without wrap) to the
  // last visible column.
  const uint32_t first_vis = w ? start : std::max(start, layout_.LeftCol());
  // Without wrap the row is cut at the visible columns plus one column beyond them.
  const uint32_t last_vis = w ? row_end : std::min(row_end, layout_.LeftCol() + VisibleCols() + 1);
  AddRowRuns(*line, first_vis, last_vis, &out);
  uint32_t fl, ll, fc, lc;
  if (GetSelection(&fl, &ll, &fc, &lc) && fl != ll && out.line >= fl && out.line < ll && row_end == line->Columns() &&
      !out.wrap_glyph)
    out.selected_eol = true;
  return out;
}

// ------------------------------------------------------------ Printing

bool EditorModel::PrintRange(uint32_t* first_line, uint32_t* last_line, uint32_t* first_col, uint32_t* last_col) const {
  uint32_t fl, ll, fc, lc;
  if (!GetSelection(&fl, &ll, &fc, &lc)) return false;
  if (lc == 0 && ll > fl) {
    --ll;
    lc = Text()->Line(ll)->Columns();
  } else if (lc == 0 && ll == fl) {
    return false;
  }
  *first_line = fl;
  *last_line = ll;
  *first_col = fc;
  *last_col = lc;
  return true;
}

// Lays a print job out in the units of the page setup's margins. A printable area under 1000 in
// either direction leaves margins_ok false and the rest at defaults. With line numbers, 6 columns
// are reserved, and a header or footer takes 2.5 lines each. For a printable height of 10000, a
// line height of 100 and a header only, a page holds (10000 − 250) / 100 = 97 rows, so 200 rows
// take 3 pages.
EditorPrintLayout EditorModel::PrintLayout(const CfgPageSetup& setup, int32_t paper_width, int32_t paper_height,
                                           int32_t char_width, int32_t line_height, bool selection) {
  EditorPrintLayout l;
  l.printable_width = paper_width - setup.LeftMargin - setup.RightMargin;
  l.printable_height = paper_height - setup.TopMargin - setup.BottomMargin;
  if (l.printable_width < 1000 || l.printable_height < 1000 || char_width <= 0 || line_height <= 0) return l;
  l.margins_ok = true;
  const bool numbers = IsBinaryProgram() && (setup.flags & CfgPageSetup::LineNumbers);
  int32_t cols = l.printable_width / char_width - (numbers ? 6 : 0);
  l.cols_per_row = static_cast<uint32_t>(std::max(1, cols));
  l.header_height = setup.PageHeader.empty() ? 0 : line_height * 5 / 2;
  l.footer_height = setup.PageFooter.empty() ? 0 : line_height * 5 / 2;
  int32_t rows = (l.printable_height - l.header_height - l.footer_height) / line_height;
  l.rows_per_page = static_cast<uint32_t>(std::max(1, rows));
  TextObj* tobj = Text();
  uint32_t fl, ll, fc, lc;
  if (selection && PrintRange(&fl, &ll, &fc, &lc)) {
    l.print_rows = 0;
    TextLine* line = tobj->Line(fl);
    for (uint32_t i = fl; i <= ll && line; ++i, line = line->Next()) {
      uint32_t c = line->Columns();
      // Each selected line takes at least one row: an empty line counts 1, and a 130-column line
      // at 60 columns per row counts 3.
      l.print_rows += c == 0 ? 1 : (c + l.cols_per_row - 1) / l.cols_per_row;
    }
  } else {
    l.print_rows = tobj->CountRows(l.cols_per_row);
  }
  l.pages = (l.print_rows + l.rows_per_page - 1) / l.rows_per_page;
  return l;
}
