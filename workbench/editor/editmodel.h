// The editor view without windows: everything a text window knows and does
// besides painting. It keeps the caret, the selection, the scroll position
// and the view flags, converts between text lines and display rows (with
// line wrap), runs the key table, typing, the mouse, undo grouping, split and
// join, Tab, indent and outdent, attributes, clipboard text, search and
// replace, the go-to operations, appended output and the print layout, and
// says what each display row shows (runs of characters with their colours,
// the margin markers). The Qt view (CEditorView) paints what PaintRow says
// and turns events into the calls here; tests drive the same calls.
//
// The model keeps its state to itself and in the parts it owns: the caret
// and the selection (EditorCaret), the row layout and scroll position
// (EditorLayout), the key table with the typing mode (EditorKeys) and the
// search with its options (EditorSearch). Windows read it through the
// queries below and change it only through the named operations.
//
// Everything the model needs of its window goes through EditorHost
// (edithost.h): beeps, status-bar texts, repaint requests, the search text
// and the caret shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/editor/editcaret.h"
#include "workbench/editor/editdocslots.h"
#include "workbench/editor/edithost.h"
#include "workbench/editor/editkeys.h"
#include "workbench/editor/editlayout.h"
#include "workbench/editor/editsearch.h"
#include "workbench/editor/txtobj.h"
#include "workbench/base/settings/config.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwupdate.h"

// One run of equal attributes on a display row, as the screen shows it.
struct EditorRun {
  uint32_t col = 0;  // first visible column of the run (text column)
  std::string text;  // characters in the display code page
  CfgColor fg = 0;
  CfgColor bg = 0;
  bool underline = false;
  bool line_draw = false;
  bool selected = false;
};

// Margin markers of a row.
enum : uint32_t {
  EV_MARK_STOP = 1,        // yellow arrow: the execution point
  EV_MARK_LINE = 2,        // navy arrow: the marked line
  EV_MARK_BREAKPOINT = 4,  // red diamond
  EV_MARK_BLUE = 8,        // small blue diamond
};

struct EditorRowPaint {
  bool valid = false;
  uint32_t line = 0;
  uint32_t first_col = 0;  // text column of the row's first cell
  bool first_row = true;
  uint32_t markers = 0;
  std::vector<EditorRun> runs;
  bool wrap_glyph = false;  // the row continues on the next one
  bool selected_eol = false;
  uint32_t eol_col = 0;  // text column behind the row's last character
};

// The print layout of one job.
struct EditorPrintLayout {
  bool margins_ok = false;
  int32_t printable_width = 0;
  int32_t printable_height = 0;
  uint32_t cols_per_row = 0;
  uint32_t rows_per_page = 0;
  int32_t header_height = 0;
  int32_t footer_height = 0;
  uint32_t print_rows = 0;
  uint32_t pages = 0;
};

// The last repaint range (lines and columns).
struct EditorRange {
  uint32_t first_line = 0;
  uint32_t last_line = 0;
  uint32_t first_col = 0;
  uint32_t last_col = 0;
};

// The leads of the warnings that refuse a search or replacement text the
// file cannot hold (EditorModel::TakeUserText).
inline constexpr char kEditNotSearched[] = "Not searched";
inline constexpr char kEditNotReplaced[] = "Nothing was replaced";

class EditorModel {
 public:
  EditorModel(EditDocSlots* doc, EditorHost* host);
  EditorModel(const EditorModel&) = delete;
  EditorModel& operator=(const EditorModel&) = delete;

  EditDocSlots* Doc() const { return doc_; }
  TextObj* Text() const;
  CfgSettings* Config() const;
  CfgEditItem* EditItem() const;
  bool IsBinaryProgram() const;
  bool Writable() const;

  // The view flags (EV_...), whichever part keeps them.
  bool Flag(uint32_t f) const { return (Flags() & f) != 0; }

  // Layout: the font's cell and the client size in pixels. A view inside a
  // splitter takes its wrap state from the splitter (SetLineWrap).
  void SetMetrics(int char_width, int line_height);
  void SetClientSize(int width, int height);
  int CharWidth() const { return layout_.CharWidth(); }
  int LineHeight() const { return layout_.LineHeight(); }
  int UnderlineY() const { return layout_.UnderlineY(); }
  void SetUnderlineY(int y) { layout_.SetUnderlineY(y); }
  uint32_t VisibleRows() const { return layout_.VisibleRows(); }
  uint32_t VisibleCols() const { return layout_.VisibleCols(); }
  // The wrap width: 0 without wrap, else the visible columns - 1 (2 at the
  // least).
  uint32_t MaxCols() const { return layout_.MaxCols(); }
  bool IsLineWrap() const { return layout_.IsLineWrap(); }
  void SetLineWrap(bool on);
  uint32_t TotalRows() { return layout_.TotalRows(); }

  // The initial update: overwrite and line wrap from the edit item, then the
  // document's RestoreViewState hook.
  void InitialUpdate();
  // A second pane of a splitter starts where its sibling is: its wrap, its
  // scroll position and its caret.
  void StartBeside(const EditorModel& sibling);
  // Marks the view painted: true at its first paint, when the document
  // restores the view's state again.
  bool MarkPainted();

  void RowToLineCol(uint32_t* row, uint32_t* col) { layout_.RowToLineCol(row, col); }
  void LineToRowCol(uint32_t* line, uint32_t* col) { layout_.LineToRowCol(line, col); }

  // Caret and scrolling.
  uint32_t CaretLine() const { return caret_.Line(); }
  uint32_t CaretCol() const { return caret_.Col(); }
  // The column the caret keeps on vertical moves.
  uint32_t GoalCol() const { return caret_.GoalCol(); }
  uint32_t TopRow() const { return layout_.TopRow(); }
  uint32_t LeftCol() const { return layout_.LeftCol(); }
  // The line a jump marked with the navy arrow (while EV_MARKED_LINE).
  uint32_t MarkedLine() const { return marked_line_; }
  void GetCursorLineCol(uint32_t* line, uint32_t* col) const { caret_.GetCursorLineCol(line, col); }
  void PlaceCaret(uint32_t line, uint32_t col);
  // After the text changed under the view (another window's edit, a
  // compile's listing, a save): the caret and the selection ends come back
  // within the text.
  void KeepWithinText();
  // Where the screen caret goes: false when it is parked off screen.
  bool CaretPixel(int* x, int* y) const;
  // The caret's shape in pixels: width, height and offset in the line.
  void CaretShape(int* width, int* height, int* y) const;
  void SetGoalCol();
  void EnsureCaretVisible();
  void KeepColVisible();
  void ScrollTo(uint32_t row, uint32_t col) { layout_.ScrollTo(row, col); }
  // A scroll that follows the other pane of a splitter or the scroll bar:
  // the view does not pass it on to its sibling.
  void FollowScroll(uint32_t row, uint32_t col) { layout_.FollowScroll(row, col); }
  void UpdateScrollRanges() { layout_.UpdateScrollRanges(); }
  uint32_t RowExtent() const { return layout_.RowExtent(); }
  uint32_t ColExtent() const { return layout_.ColExtent(); }

  // Focus.
  void SetFocus(bool on);

  // Selection: the anchor and the moving end.
  uint32_t AnchorLine() const { return caret_.AnchorLine(); }
  uint32_t AnchorCol() const { return caret_.AnchorCol(); }
  uint32_t SelLine() const { return caret_.SelLine(); }
  uint32_t SelCol() const { return caret_.SelCol(); }
  bool SelectionActive() const { return caret_.SelectionActive(); }
  bool HasAnchor() const { return caret_.HasAnchor(); }
  void ExtendSelection(uint32_t line, uint32_t col);
  bool GetSelection(uint32_t* first_line, uint32_t* last_line, uint32_t* first_col, uint32_t* last_col) const {
    return caret_.GetSelection(first_line, last_line, first_col, last_col);
  }
  void EndSelection();
  bool DeleteSelection();
  bool IsSelected(uint32_t line, uint32_t col) const { return caret_.IsSelected(line, col); }

  // Edit line.
  void BeginLineEdit(uint32_t line);
  void EndLineEdit();
  // Leaves the line being edited without the document's check of it.
  void DropLineEdit();
  void MarkEditLine(uint32_t line);

  // Keys, characters, mouse. KeyDown answers false for the default handling.
  bool KeyDown(EditKey key, bool shift, bool ctrl);
  void KeyUp(EditKey key);
  // Typing overwrites (the edit item's setting, the Insert key, File
  // Properties) or inserts.
  void SetOverwrite(bool on) { keys_.SetOverwrite(on); }
  // A typed character (a Unicode code point); one the file's code page
  // cannot hold is refused with a beep and a warning on the status bar.
  bool Char(uint32_t ch);
  bool CodepageHolds(uint32_t ch) const;
  void Click(uint32_t row, uint32_t col, bool in_margin, bool shift);
  // The right button before the context menu: outside the selection it
  // places the caret as a click does, so that the menu's line commands
  // (breakpoint, run to cursor) act on the line pointed at; inside the
  // selection everything stays for its clipboard commands.
  void RightClick(uint32_t row, uint32_t col, bool in_margin);
  void Drag(uint32_t row, uint32_t col);
  void DoubleClick(uint32_t row, uint32_t col, bool in_margin);

  // Editing commands.
  void SplitLine();
  void Tab(bool shift);
  void IndentOutdent(bool indent);
  bool CanToggleAttribute() const;
  bool AttributeChecked(uint8_t bit) const;
  void ToggleAttribute(uint8_t bit);
  void Undo();
  void Redo();
  // The selected text for the clipboard (empty without a selection).
  std::string CopyText() const;
  // Clipboard text (Unicode code points) at the caret, one action for undo.
  // What the file cannot hold (characters outside its code page, bytes that
  // would act as colour or attribute switches) is left out with a beep and
  // a warning on the status bar that names it; a paste of nothing else
  // changes nothing.
  void Paste(std::u32string_view text);
  // A text the user gave whole (a search text, its replacement) as the
  // window's bytes, through the same rule as a paste: false, with a beep and
  // a warning that begins with `refused` ("Not searched") and names what the
  // file cannot hold, when any character of it cannot be held; never a "?"
  // in its place.
  bool TakeUserText(std::u32string_view text, const char* refused, std::string* out);
  void Cut(std::string* copied);
  void SelectAll();
  void DeleteCommand();
  void InsertLineDrawChar(uint8_t code);
  // Words for F1: the word at the caret.
  std::string GetWordAtCaret() const;

  // Search and navigation.
  bool FindNext();
  bool FindNext(bool down);
  bool FindNextEx(bool down, bool match_case, bool whole_word);
  bool Replace(const std::string& replacement, bool down, bool match_case, bool whole_word);
  uint32_t ReplaceAll(const std::string& replacement, bool match_case, bool whole_word);
  void GoToLine(uint32_t line);
  bool GoToLineNumber(uint32_t number, uint32_t nth, bool is_stop);
  bool GoToLineIdent(uint32_t ident);
  void GoToLineCol(uint32_t line, uint32_t col);
  void ClearMarkedLine();
  // The line for the line commands (breakpoints); false when none.
  bool GetEditLineIdx(uint32_t* line) const;
  TextLine* AppendText(const std::string& text);
  void ClearText();

  // Status panes: "%lu" caret line + 1, "%u" caret column + 1, the program
  // line number or nothing.
  std::string LineField() const;
  std::string ColField() const;
  std::string LineNumberField() const;

  // Painting: what a display row shows.
  EditorRowPaint PaintRow(uint32_t row);

  // The last repaint range, which a TextRange repaint covers.
  const EditorRange& LastRange() const { return range_; }
  void InvalidateRange(uint32_t first_line, uint32_t last_line, uint32_t first_col, uint32_t last_col);
  void NotifyTextChanged();

  // The print layout for a page of paper_width x paper_height (device units)
  // with the character cell char_width x line_height of the printer font.
  // Counts the rows of the print range (with selection and a selection
  // active) or of the whole text.
  EditorPrintLayout PrintLayout(const CfgPageSetup& setup, int32_t paper_width, int32_t paper_height,
                                int32_t char_width, int32_t line_height, bool selection = true);
  // The print range from the selection: false when there is none.
  bool PrintRange(uint32_t* first_line, uint32_t* last_line, uint32_t* first_col, uint32_t* last_col) const;

 private:
  // The steps of the key table (editmodelkeys.cpp). Before a caret
  // movement, without Shift a selection ends (Up and Left leave the caret at
  // its start); with Shift one starts at the caret.
  void SettleSelectionForMove(EditKey key, bool shift);
  void ToggleOverwrite();
  void DeleteBeforeCaret();
  void DeleteAtCaret();
  void CaretLeft(bool shift);
  void CaretRight(bool shift);
  void CaretHome(bool shift, bool ctrl);
  void CaretEnd(bool shift, bool ctrl);
  void VerticalMove(int64_t delta_rows, bool page);
  // The steps of the search (editmodelsearch.cpp).
  void SetSearchOptions(bool down, bool match_case, bool whole_word);
  void SetSearchMatch(bool match_case, bool whole_word);
  bool SearchOnce(const std::string& find, bool continues_replace);
  // The window's search text as its bytes; false (with a beep, and a
  // warning when the file cannot hold it) when there is none to search.
  bool TakeFindText(std::string* find);

  uint32_t Flags() const { return flags_ | layout_.Flags() | caret_.Flags() | keys_.Flags() | search_.Flags(); }
  // Marks the line a jump went to with the navy arrow; the repaint that
  // follows stays in this view.
  void MarkJumpLine(uint32_t line);
  // Undo and Redo: one action back or forward, the caret where it happened.
  void UndoOrRedo(bool redo);
  void MoveCaretTo(uint32_t line, uint32_t col, bool shift);
  void JoinLines(uint32_t stay, bool delete_key);
  // The steps of PaintRow: the margin markers of a row that starts a line,
  // and the runs of the row's visible columns from `first_col` up to
  // `last_col`.
  uint32_t RowMarkers(const TextLine& line);
  void AddRowRuns(const TextLine& line, uint32_t first_col, uint32_t last_col, EditorRowPaint* out) const;
  void InsertAtCaret(const std::string& chars);
  std::string ToFileCodepage(const std::string& s) const;
  std::string ToDisplayCodepage(const std::string& s) const;
  // `text` as the window's bytes without what the file cannot hold
  // (characters outside its code page, bytes that would act as colour or
  // attribute switches); the distinct characters left out go to `left_out`.
  // Answers how many were left out.
  size_t KeepHeldChars(std::u32string_view text, std::string* kept, std::vector<char32_t>* left_out) const;
  // The status bar's word on a paste that left `count` characters out (the
  // distinct ones in `left_out`), `pasted` the rest or nothing.
  std::string PasteLeftOutText(const std::vector<char32_t>& left_out, size_t count, bool pasted) const;
  // "`lead`: this file (code page ...) cannot hold U+.... ...".
  std::string CannotHoldText(const char* lead, const std::vector<char32_t>& left_out) const;
  const char* CodepageName() const;
  void Notify(FwUpdateKind kind, bool local);
  // A key that changes the text starts an undo action of its own at the
  // caret; false (with a beep) when the text is read-only.
  bool BeginKeyAction();
  // After a change of the text: rows recounted, scroll ranges set, the
  // views told of the kind of change (locally when a local repaint was asked
  // for).
  void NotifyChange(FwUpdateKind kind);

  EditDocSlots* doc_;
  EditorHost* host_;
  EditorHost null_host_;
  // The view flags the model keeps itself: INITIALIZED, PAINTED,
  // LOCAL_REPAINT and MARKED_LINE.
  uint32_t flags_ = 0;
  uint32_t marked_line_ = 0;
  EditorRange range_;
  EditorCaret caret_;
  EditorLayout layout_;
  EditorKeys keys_;
  EditorSearch search_;
};

// The label prefix of a program line ("Name:"): the column after the ':',
// or 0 when the line does not begin with a label.
uint32_t Editor_LabelEnd(const std::string& chars);
