/*
 * Replaces text in a text object's lines. TxtReplaceAt swaps a span of one line for new text,
 * which takes the attribute found at the span's start. TxtReplaceAll searches match by match and
 * calls TxtReplaceAt on each one, all inside one undo action. It stops when the search comes back
 * round to the first match it replaced.
 */
#include "workbench/editor/txtreplace.h"

#include <cstring>

#include "workbench/base/sysassert.h"

uint32_t TxtReplaceAt(TextObj* tobj, uint32_t line, uint32_t col, uint32_t columns, const char* repl) {
  SYS_ASSERT(tobj);
  SYS_ASSERT(repl);
  TextLine* tline = tobj->Line(line);
  SYS_ASSERT(tline);
  // The attribute is read before the delete, so the inserted text takes the attribute of the first
  // column it replaces.
  TextAttr attr = tline->AttrAt(col);
  if (columns) tline->Delete(col, columns);
  return tline->Insert(col, repl, attr);
}

uint32_t TxtReplaceAll(TextObj* tobj, const char* find, const char* repl, bool case_sensitive, bool whole_word,
                       uint32_t caret_line, uint32_t caret_col) {
  SYS_ASSERT(tobj);
  SYS_ASSERT(find);
  SYS_ASSERT(repl);
  if (!*find || !tobj->LineCount()) return 0;
  const uint32_t find_cols = static_cast<uint32_t>(std::strlen(find));
  // Any open action is closed first, so the replacements form a group of their own. Only an action
  // that BeginAction opens here is closed at the end.
  tobj->EndAction();
  const bool opened = tobj->BeginAction(caret_line, caret_col);
  uint32_t count = 0;
  uint32_t line = 0, col = 0;
  uint32_t first_line = 0, first_col = 0;
  bool passed_end = false;
  for (;;) {
    bool wrapped = false;
    if (!tobj->Find(find, &line, &col, true, !case_sensitive, whole_word, &wrapped)) break;
    if (wrapped) passed_end = true;
    // The first match is remembered. Once a search has wrapped past the end, a match at or after
    // it means every match has been visited.
    if (count == 0) {
      first_line = line;
      first_col = col;
    } else if (passed_end && (line > first_line || (line == first_line && col >= first_col))) {
      break;
    }
    // The search resumes after the inserted text, so text containing the find string is not
    // matched again. For example, replacing "a" with "aa" moves col two places.
    col += TxtReplaceAt(tobj, line, col, find_cols, repl);
    ++count;
  }
  if (opened) tobj->EndAction();
  return count;
}
