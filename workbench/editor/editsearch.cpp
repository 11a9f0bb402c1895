/*
 * Runs Find Next, Replace and Replace All for the editor model held in model_, keeping the search
 * options in flags_: direction, match case, whole word and whether the last step was a Replace.
 * FindNext reads and clears the replace bit, takes the find text from the host and records it in
 * the history. SearchOnce then searches from the selection or the caret and selects the match.
 * Replace collapses the selection so FindNext finds the selected match again, swaps it for the
 * replacement and searches on with the replace bit set. ReplaceAll hands the whole text to
 * TxtReplaceAll and reports the count.
 */
#include "workbench/editor/editsearch.h"

#include <cstdio>

#include "workbench/editor/editmodel.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtreplace.h"

namespace {

// Room for a status text that quotes the search and replace texts.
constexpr size_t kStatusMax = 512;
constexpr size_t kReplacedStatusMax = 1024;

// Any result longer than kStatusMax is cut short by snprintf, still terminated.
std::string Printf(const char* format, const std::string& a) {
  char buf[kStatusMax];
  std::snprintf(buf, sizeof buf, format, a.c_str());
  return buf;
}

// Only ASCII capitals change; bytes outside A to Z pass through.
std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

void EditorSearch::SetMatch(bool match_case, bool whole_word) {
  flags_ = match_case ? flags_ | EV_SEARCH_CASE : flags_ & ~EV_SEARCH_CASE;
  flags_ = whole_word ? flags_ | EV_SEARCH_WORD : flags_ & ~EV_SEARCH_WORD;
}

void EditorSearch::SetOptions(bool down, bool match_case, bool whole_word) {
  flags_ = down ? flags_ | EV_SEARCH_DOWN : flags_ & ~EV_SEARCH_DOWN;
  SetMatch(match_case, whole_word);
}

// The direction is stored in flags_, so a later FindNext() keeps it.
bool EditorSearch::FindNext(bool down) {
  if (down)
    flags_ |= EV_SEARCH_DOWN;
  else
    flags_ &= ~EV_SEARCH_DOWN;
  return FindNext();
}

bool EditorSearch::FindNextEx(bool down, bool match_case, bool whole_word) {
  SetOptions(down, match_case, whole_word);
  return FindNext();
}

// Clearing the replace bit here limits "Finished searching" to the one search that follows a
// Replace.
bool EditorSearch::FindNext() {
  const bool continues_replace = (flags_ & EV_SEARCH_REPLACE) != 0;
  flags_ &= ~EV_SEARCH_REPLACE;
  model_.Text()->EndAction();
  std::string find;
  if (!TakeFindText(&find)) return false;
  model_.host_->AddFindHistory(find);
  return SearchOnce(find, continues_replace);
}

// Beeps on an empty text. Otherwise a false result from TakeUserText means the text was refused.
bool EditorSearch::TakeFindText(std::string* find) {
  const std::u32string given = model_.host_->FindText();
  if (given.empty()) {
    model_.host_->Beep();
    return false;
  }
  return model_.TakeUserText(given, kEditNotSearched, find);
}

bool EditorSearch::SearchOnce(const std::string& find, bool continues_replace) {
  TextObj* tobj = model_.Text();
  std::string pattern = (flags_ & EV_SEARCH_CASE) != 0 ? find : Lowered(find);
  const bool down = (flags_ & EV_SEARCH_DOWN) != 0;
  uint32_t line = model_.CaretLine(), col = model_.CaretCol();
  uint32_t fl, ll, fc, lc;
  // Searching down from the selection's end skips the match already selected; searching up starts
  // from its start.
  if (model_.GetSelection(&fl, &ll, &fc, &lc)) {
    line = down ? ll : fl;
    col = down ? lc : fc;
  }
  model_.EndSelection();
  model_.EndLineEdit();
  pattern = model_.ToFileCodepage(pattern);
  bool wrapped = false;
  if (!tobj->Find(pattern.c_str(), &line, &col, down, (flags_ & EV_SEARCH_CASE) == 0, (flags_ & EV_SEARCH_WORD) != 0,
                  &wrapped)) {
    if (continues_replace)
      model_.host_->Status(SK_NOTICE, Printf("Finished searching for \"%s\".", find));
    else
      model_.host_->Status(SK_WARNING, Printf("Cannot find the string \"%s\".", find));
    return false;
  }
  if (wrapped)
    model_.host_->Status(SK_NOTICE, "Passed the end of the file.");
  else
    model_.host_->Status(SK_PLAIN, continues_replace ? "Replace (Ctrl+H)" : "Find next (F3)");
  model_.PlaceCaret(line, col);
  model_.MarkEditLine(line);
  model_.SetGoalCol();
  model_.EnsureCaretVisible();
  model_.ExtendSelection(line, col);
  // pattern.size() is the byte length in the file's code page, used as the match's column count.
  const uint32_t end = col + static_cast<uint32_t>(pattern.size());
  model_.PlaceCaret(line, end);
  model_.ExtendSelection(line, end);
  return true;
}

// The caret goes to the start of the selection (down) or its end (up), so FindNext selects the
// same match again before it is replaced.
bool EditorSearch::Replace(const std::string& replacement, bool down, bool match_case, bool whole_word) {
  TextObj* tobj = model_.Text();
  SetOptions(down, match_case, whole_word);
  uint32_t fl, ll, fc, lc;
  if (model_.GetSelection(&fl, &ll, &fc, &lc)) {
    model_.EndSelection();
    if (down)
      model_.PlaceCaret(fl, fc);
    else
      model_.PlaceCaret(ll, lc);
  }
  if (!FindNext()) return false;
  if (!model_.Writable()) {
    model_.host_->Beep();
    return false;
  }
  model_.GetSelection(&fl, &ll, &fc, &lc);
  tobj->EndAction();
  tobj->BeginAction(fl, fc);
  model_.EndSelection();
  TextLine* line = tobj->Line(fl);
  TextAttr attr = line->AttrAt(fc);
  // An empty match deletes nothing; the inserted text takes the attribute of the match's first
  // column.
  if (lc > fc) line->Delete(fc, lc - fc);
  std::string repl = model_.ToFileCodepage(replacement);
  uint32_t n = repl.empty() ? 0 : line->Insert(fc, repl.c_str(), attr);
  tobj->EndAction();
  model_.PlaceCaret(fl, fc + n);
  model_.InvalidateRange(fl, fl, fc, line->Columns());
  // Lets the next FindNext report running out of matches as "Finished searching" rather than as a
  // warning.
  flags_ |= EV_SEARCH_REPLACE;
  FindNext();
  return true;
}

// Only the match options change; the direction is not used. The count is 0 for a refused text, a
// read-only file or no match.
uint32_t EditorSearch::ReplaceAll(const std::string& replacement, bool match_case, bool whole_word) {
  TextObj* tobj = model_.Text();
  SetMatch(match_case, whole_word);
  std::string find;
  if (!TakeFindText(&find)) return 0;
  model_.host_->AddFindHistory(find);
  if (!model_.Writable()) {
    model_.host_->Beep();
    return 0;
  }
  model_.host_->Status(SK_PLAIN, "Replacing...");
  model_.Notify(FwUpdateKind::DropSelection, false);
  model_.EndSelection();
  model_.EndLineEdit();
  // The find text is lowered when case is ignored, as in SearchOnce; the replacement never is.
  std::string f = model_.ToFileCodepage(match_case ? find : Lowered(find));
  std::string r = model_.ToFileCodepage(replacement);
  uint32_t count =
      TxtReplaceAll(tobj, f.c_str(), r.c_str(), match_case, whole_word, model_.CaretLine(), model_.CaretCol());
  model_.UpdateScrollRanges();
  model_.PlaceCaret(model_.CaretLine(), model_.CaretCol());
  model_.Notify(FwUpdateKind::All, false);
  model_.EnsureCaretVisible();
  model_.MarkEditLine(model_.CaretLine());
  if (count == 0) {
    model_.host_->Status(SK_WARNING, Printf("Cannot find the string \"%s\".", find));
  } else {
    char buf[kReplacedStatusMax];
    std::snprintf(buf, sizeof buf, "Replaced \"%s\" %lu times with \"%s\".", find.c_str(),
                  static_cast<unsigned long>(count), replacement.c_str());
    model_.host_->Status(SK_PLAIN, buf);
  }
  return count;
}
