// The search of an editor view: Find Next in either direction, Replace and
// Replace All. The model's own steps; the options the last search used are
// its EditorSearch (editsearch.h).
#include <cstdio>

#include "workbench/editor/editmodel.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtreplace.h"

namespace {

// Room for a status text that quotes the search and replace texts.
constexpr size_t kStatusMax = 512;
// Larger than kStatusMax because the "Replaced" text quotes both the find and the replacement
// texts.
constexpr size_t kReplacedStatusMax = 1024;

// Formats one string into a kStatusMax buffer; snprintf cuts longer results short and keeps them
// terminated.
std::string Printf(const char* format, const std::string& a) {
  char buf[kStatusMax];
  std::snprintf(buf, sizeof buf, format, a.c_str());
  return buf;
}

// Lowers only ASCII A to Z; every other byte is kept as it is.
std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Sets or clears each bit on its own, leaving the direction and replace bits alone.
void EditorModel::SetSearchMatch(bool match_case, bool whole_word) {
  search_.flags_ = match_case ? search_.flags_ | EV_SEARCH_CASE : search_.flags_ & ~EV_SEARCH_CASE;
  search_.flags_ = whole_word ? search_.flags_ | EV_SEARCH_WORD : search_.flags_ & ~EV_SEARCH_WORD;
}

void EditorModel::SetSearchOptions(bool down, bool match_case, bool whole_word) {
  search_.flags_ = down ? search_.flags_ | EV_SEARCH_DOWN : search_.flags_ & ~EV_SEARCH_DOWN;
  SetSearchMatch(match_case, whole_word);
}

bool EditorModel::FindNext(bool down) {
  if (down)
    search_.flags_ |= EV_SEARCH_DOWN;
  else
    search_.flags_ &= ~EV_SEARCH_DOWN;
  return FindNext();
}

bool EditorModel::FindNextEx(bool down, bool match_case, bool whole_word) {
  SetSearchOptions(down, match_case, whole_word);
  return FindNext();
}

// The replace bit is read and cleared first, so only the search right after a Replace reports
// "Finished searching". A text that is refused never reaches the history.
bool EditorModel::FindNext() {
  const bool continues_replace = (search_.flags_ & EV_SEARCH_REPLACE) != 0;
  search_.flags_ &= ~EV_SEARCH_REPLACE;
  Text()->EndAction();
  std::string find;
  if (!TakeFindText(&find)) return false;
  host_->AddFindHistory(find);
  return SearchOnce(find, continues_replace);
}

// An empty find text beeps. Any other text goes to TakeUserText, whose refusal stops the search.
bool EditorModel::TakeFindText(std::string* find) {
  const std::u32string given = host_->FindText();
  if (given.empty()) {
    host_->Beep();
    return false;
  }
  return TakeUserText(given, kEditNotSearched, find);
}

// Starts from the selection's end when searching down and its start when searching up, so the
// match already selected is not found again. Find moves line and col in place to the match start.
bool EditorModel::SearchOnce(const std::string& find, bool continues_replace) {
  TextObj* tobj = Text();
  std::string pattern = (search_.flags_ & EV_SEARCH_CASE) != 0 ? find : Lowered(find);
  const bool down = (search_.flags_ & EV_SEARCH_DOWN) != 0;
  uint32_t line = CaretLine(), col = CaretCol();
  uint32_t fl, ll, fc, lc;
  if (GetSelection(&fl, &ll, &fc, &lc)) {
    line = down ? ll : fl;
    col = down ? lc : fc;
  }
  EndSelection();
  EndLineEdit();
  pattern = ToFileCodepage(pattern);
  bool wrapped = false;
  if (!tobj->Find(pattern.c_str(), &line, &col, down, (search_.flags_ & EV_SEARCH_CASE) == 0,
                  (search_.flags_ & EV_SEARCH_WORD) != 0, &wrapped)) {
    if (continues_replace)
      host_->Status(SK_NOTICE, Printf("Finished searching for \"%s\".", find));
    else
      host_->Status(SK_WARNING, Printf("Cannot find the string \"%s\".", find));
    return false;
  }
  if (wrapped)
    host_->Status(SK_NOTICE, "Passed the end of the file.");
  else
    host_->Status(SK_PLAIN, continues_replace ? "Replace (Ctrl+H)" : "Find next (F3)");
  // The first ExtendSelection at the match start and the second at its end select the match. For
  // example, "two" found at column 4 is selected from 4 to 7.
  PlaceCaret(line, col);
  MarkEditLine(line);
  SetGoalCol();
  EnsureCaretVisible();
  ExtendSelection(line, col);
  const uint32_t end = col + static_cast<uint32_t>(pattern.size());
  PlaceCaret(line, end);
  ExtendSelection(line, end);
  return true;
}

// Collapses the selection to its start when searching down, or its end when searching up, so
// FindNext finds the selected match again. It then swaps that match for the replacement as one
// text action and searches on. Returns true even when no further match exists.
bool EditorModel::Replace(const std::string& replacement, bool down, bool match_case, bool whole_word) {
  TextObj* tobj = Text();
  SetSearchOptions(down, match_case, whole_word);
  uint32_t fl, ll, fc, lc;
  if (GetSelection(&fl, &ll, &fc, &lc)) {
    EndSelection();
    if (down)
      PlaceCaret(fl, fc);
    else
      PlaceCaret(ll, lc);
  }
  if (!FindNext()) return false;
  if (!Writable()) {
    host_->Beep();
    return false;
  }
  GetSelection(&fl, &ll, &fc, &lc);
  tobj->EndAction();
  tobj->BeginAction(fl, fc);
  EndSelection();
  TextLine* line = tobj->Line(fl);
  TextAttr attr = line->AttrAt(fc);
  if (lc > fc) line->Delete(fc, lc - fc);
  std::string repl = ToFileCodepage(replacement);
  // Insert gives the columns it added; these place the caret after the new text.
  uint32_t n = repl.empty() ? 0 : line->Insert(fc, repl.c_str(), attr);
  tobj->EndAction();
  PlaceCaret(fl, fc + n);
  InvalidateRange(fl, fl, fc, line->Columns());
  search_.flags_ |= EV_SEARCH_REPLACE;
  FindNext();
  return true;
}

// Uses no direction; TxtReplaceAll starts from the caret. Returns 0 for a refused text, a
// read-only file or no match.
uint32_t EditorModel::ReplaceAll(const std::string& replacement, bool match_case, bool whole_word) {
  TextObj* tobj = Text();
  SetSearchMatch(match_case, whole_word);
  std::string find;
  if (!TakeFindText(&find)) return 0;
  host_->AddFindHistory(find);
  if (!Writable()) {
    host_->Beep();
    return 0;
  }
  host_->Status(SK_PLAIN, "Replacing...");
  Notify(FwUpdateKind::DropSelection, false);
  EndSelection();
  EndLineEdit();
  // Only the find text is lowered when case is ignored; the replacement is kept as given.
  std::string f = ToFileCodepage(match_case ? find : Lowered(find));
  std::string r = ToFileCodepage(replacement);
  uint32_t count = TxtReplaceAll(tobj, f.c_str(), r.c_str(), match_case, whole_word, CaretLine(), CaretCol());
  UpdateScrollRanges();
  PlaceCaret(CaretLine(), CaretCol());
  Notify(FwUpdateKind::All, false);
  EnsureCaretVisible();
  MarkEditLine(CaretLine());
  if (count == 0) {
    host_->Status(SK_WARNING, Printf("Cannot find the string \"%s\".", find));
  } else {
    char buf[kReplacedStatusMax];
    std::snprintf(buf, sizeof buf, "Replaced \"%s\" %lu times with \"%s\".", find.c_str(),
                  static_cast<unsigned long>(count), replacement.c_str());
    host_->Status(SK_PLAIN, buf);
  }
  return count;
}
