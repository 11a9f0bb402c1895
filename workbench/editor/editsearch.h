// The search of an editor view: Find Next in either direction, Replace and
// Replace All, with the options (direction, match case, whole word) that
// the last search used and F3 searches with again. The text to find comes
// from the window (EditorHost::FindText). Part of EditorModel, whose
// operations it runs.
#pragma once

#include <cstdint>
#include <string>

#include "workbench/editor/edithost.h"

class EditorModel;

class EditorSearch {
 public:
  explicit EditorSearch(EditorModel& model) : model_(model) {}
  EditorSearch(const EditorSearch&) = delete;
  EditorSearch& operator=(const EditorSearch&) = delete;

  // The view flags kept here: the SEARCH_ ones.
  uint32_t Flags() const { return flags_; }

  bool FindNext();
  bool FindNext(bool down);
  bool FindNextEx(bool down, bool match_case, bool whole_word);
  bool Replace(const std::string& replacement, bool down, bool match_case, bool whole_word);
  uint32_t ReplaceAll(const std::string& replacement, bool match_case, bool whole_word);

 private:
  void SetOptions(bool down, bool match_case, bool whole_word);
  void SetMatch(bool match_case, bool whole_word);
  bool SearchOnce(const std::string& find, bool continues_replace);
  // The window's search text as its bytes; false (with a beep, and a
  // warning when the file cannot hold it) when there is none to search.
  bool TakeFindText(std::string* find);

  EditorModel& model_;
  uint32_t flags_ = EV_SEARCH_DOWN | EV_SEARCH_CASE;
};
