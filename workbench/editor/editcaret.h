// The caret and the selection of an editor view: where the caret is, the
// column it keeps on vertical moves, the selection's anchor and moving end,
// whether the view has the focus and whether the caret shows. Part of
// EditorModel, which moves them and tells the window.
#pragma once

#include <cstdint>

#include "workbench/editor/edithost.h"

class TextObj;

class EditorCaret {
 public:
  // The view flags kept here: FOCUS, CARET_SHOWN and the SEL_ ones.
  uint32_t Flags() const { return flags_; }

  uint32_t Line() const { return line_; }
  uint32_t Col() const { return col_; }
  uint32_t GoalCol() const { return goal_col_; }
  void MoveTo(uint32_t line, uint32_t col) {
    line_ = line;
    col_ = col;
  }
  void SetGoalCol(uint32_t col) { goal_col_ = col; }
  // A cleared text: the caret at its start.
  void Reset() { line_ = col_ = goal_col_ = 0; }

  // The anchor and the moving end of the selection.
  uint32_t AnchorLine() const { return anchor_line_; }
  uint32_t AnchorCol() const { return anchor_col_; }
  uint32_t SelLine() const { return sel_line_; }
  uint32_t SelCol() const { return sel_col_; }
  bool SelectionActive() const { return (flags_ & EV_SEL_ACTIVE) != 0; }
  bool HasAnchor() const { return (flags_ & (EV_SEL_ANCHOR | EV_SEL_ACTIVE | EV_SEL_SHRUNK)) != 0; }
  // A selection starts: anchor and moving end at the point.
  void Anchor(uint32_t line, uint32_t col);
  // The moving end goes to the point; the caret hides while something is
  // selected.
  void ExtendTo(uint32_t line, uint32_t col);
  // The selection ends; true when one was active.
  bool EndSelection();
  bool GetSelection(uint32_t* first_line, uint32_t* last_line, uint32_t* first_col, uint32_t* last_col) const;
  bool IsSelected(uint32_t line, uint32_t col) const;
  // The selection's moving end while one is active, else the caret.
  void GetCursorLineCol(uint32_t* line, uint32_t* col) const;
  // The ends of the selection come back within the text, and within a
  // line that the document made shorter.
  void KeepEndsWithin(TextObj* text);
  void KeepEndsWithinLine(uint32_t line, uint32_t columns);

  bool HasFocus() const { return (flags_ & EV_FOCUS) != 0; }
  bool CaretShown() const { return (flags_ & EV_CARET_SHOWN) != 0; }
  // The focus comes or goes: the caret shows with it unless something is
  // selected.
  void TakeFocus(bool on);

 private:
  uint32_t flags_ = 0;
  uint32_t line_ = 0;
  uint32_t col_ = 0;
  uint32_t goal_col_ = 0;
  uint32_t anchor_line_ = 0;
  uint32_t anchor_col_ = 0;
  uint32_t sel_line_ = 0;
  uint32_t sel_col_ = 0;
};
