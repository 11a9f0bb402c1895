// The state of an editor view's key table: the typing mode (insert or
// overwrite) that Insert toggles, whether Insert is held down, and whether
// Shift was with the last key (a vertical move extends the selection). Part of
// EditorModel, whose key table (EditorModel::KeyDown, editmodelkeys.cpp)
// keeps it.
#pragma once

#include <cstdint>

#include "workbench/editor/edithost.h"

class EditorModel;

class EditorKeys {
 public:
  // The view flags kept here: OVERWRITE and INSERT_DOWN.
  uint32_t Flags() const { return flags_; }
  bool Overwrite() const { return (flags_ & EV_OVERWRITE) != 0; }
  void SetOverwrite(bool on) { flags_ = on ? flags_ | EV_OVERWRITE : flags_ & ~EV_OVERWRITE; }

 private:
  // The model's key table (editmodelkeys.cpp) keeps them.
  friend class EditorModel;
  uint32_t flags_ = 0;
  bool shift_ = false;
};
