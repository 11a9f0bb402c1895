// The row layout of an editor view: the font's cell, the client size, line
// wrap, the display rows of the text (counted when asked and kept until the
// text or the wrap width changes), the conversions between text lines and
// display rows, and the scroll position with the ranges of the scroll bars.
// Part of EditorModel, which hands it the document and the window side.
#pragma once

#include <cstdint>

#include "workbench/editor/edithost.h"

class EditDocSlots;
class TextObj;

class EditorLayout {
 public:
  EditorLayout(EditDocSlots* doc, EditorHost* host) : doc_(doc), host_(host) {}
  EditorLayout(const EditorLayout&) = delete;
  EditorLayout& operator=(const EditorLayout&) = delete;

  // The view flags kept here: LINEWRAP, ROWS_VALID and the SCROLL_ ones.
  uint32_t Flags() const { return flags_; }

  void SetMetrics(int char_width, int line_height);
  // Keeps the client size; the model lays the rows out again.
  void SetClientSize(int width, int height);
  int CharWidth() const { return char_width_; }
  int LineHeight() const { return line_height_; }
  int UnderlineY() const { return underline_y_; }
  void SetUnderlineY(int y) { underline_y_ = y; }
  uint32_t VisibleRows() const;
  uint32_t VisibleCols() const;
  uint32_t MaxCols() const;
  bool IsLineWrap() const { return (flags_ & EV_LINEWRAP) != 0; }
  // Line wrap as the edit item says, before the first layout.
  void TakeLineWrap(bool on);
  // Line wrap switched by the user: a wrapped view scrolls back to its
  // first column.
  void SetLineWrap(bool on);
  uint32_t TotalRows();

  void RowToLineCol(uint32_t* row, uint32_t* col);
  void LineToRowCol(uint32_t* line, uint32_t* col);

  // The text changed: its rows are counted again when next asked for.
  void ForgetRows() { flags_ &= ~EV_ROWS_VALID; }
  // The cell, the size or the wrap changed: the rows and the scroll ranges
  // are set up again.
  void ForgetScrollSetup() { flags_ &= ~(EV_SCROLL_SETUP | EV_ROWS_VALID); }

  uint32_t TopRow() const { return top_row_; }
  uint32_t LeftCol() const { return left_col_; }
  void ScrollTo(uint32_t row, uint32_t col);
  // A scroll that follows the other pane of a splitter or a scroll bar's
  // move: while it runs the view tells no other pane of it.
  void FollowScroll(uint32_t row, uint32_t col);
  // A second pane about to take its sibling's scroll position repaints
  // whole.
  void AskScrollRepaint() { flags_ |= EV_SCROLL_REPAINT; }
  void UpdateScrollRanges();
  uint32_t RowExtent() const { return row_extent_; }
  uint32_t ColExtent() const { return col_extent_; }

 private:
  TextObj* Text() const;

  EditDocSlots* doc_;
  EditorHost* host_;
  uint32_t flags_ = 0;
  int char_width_ = 8;
  int line_height_ = 16;
  int underline_y_ = 14;
  int client_width_ = 0;
  int client_height_ = 0;
  uint32_t total_rows_ = 0;
  uint32_t row_extent_ = 0;
  uint32_t col_extent_ = 0;
  uint32_t top_row_ = 0;
  uint32_t left_col_ = 0;
};
