// The state of an editor view's search: the options (direction, match
// case, whole word) that the last search used and F3 searches with again,
// and whether the last step was a Replace. Part of EditorModel, whose
// search (EditorModel::FindNext, editmodelsearch.cpp) keeps it; the text to
// find comes from the window (EditorHost::FindText).
#pragma once

#include <cstdint>

#include "workbench/editor/edithost.h"

class EditorModel;

class EditorSearch {
 public:
  // The view flags kept here: the SEARCH_ ones.
  uint32_t Flags() const { return flags_; }

 private:
  // The model's search (editmodelsearch.cpp) keeps them.
  friend class EditorModel;
  uint32_t flags_ = EV_SEARCH_DOWN | EV_SEARCH_CASE;
};
