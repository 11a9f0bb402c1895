// The key table of an editor view: what Insert, Return, Backspace, Delete,
// Tab, the arrows, Page Up and Down, Home and End do to the caret, the
// selection and the text, and the typing mode (insert or overwrite) that
// Insert toggles. Part of EditorModel, whose operations it runs.
#pragma once

#include <cstdint>

#include "workbench/editor/edithost.h"

class EditorModel;

class EditorKeys {
 public:
  explicit EditorKeys(EditorModel& model) : model_(model) {}
  EditorKeys(const EditorKeys&) = delete;
  EditorKeys& operator=(const EditorKeys&) = delete;

  // The view flags kept here: OVERWRITE and INSERT_DOWN.
  uint32_t Flags() const { return flags_; }
  bool Overwrite() const { return (flags_ & EV_OVERWRITE) != 0; }
  void SetOverwrite(bool on) { flags_ = on ? flags_ | EV_OVERWRITE : flags_ & ~EV_OVERWRITE; }

  // False for a key the view handles in its default way.
  bool KeyDown(EditKey key, bool shift, bool ctrl);
  void KeyUp(EditKey key);

 private:
  // Before a caret movement, without Shift a selection ends (Up and Left
  // leave the caret at its start); with Shift one starts at the caret.
  void SettleSelectionForMove(EditKey key, bool shift);
  void ToggleOverwrite();
  void DeleteBeforeCaret();
  void DeleteAtCaret();
  void CaretLeft(bool shift);
  void CaretRight(bool shift);
  void CaretHome(bool shift, bool ctrl);
  void CaretEnd(bool shift, bool ctrl);
  void VerticalMove(int64_t delta_rows, bool page);

  EditorModel& model_;
  uint32_t flags_ = 0;
  bool shift_ = false;
};
