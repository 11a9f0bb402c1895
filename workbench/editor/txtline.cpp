// Lines of the text object and their editing operations.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"
#include "workbench/editor/txtarearecord.h"
#include "workbench/editor/txtchangerecord.h"
#include "workbench/editor/txtline.h"

namespace {

// Only space and tab count as blank here; NextNonBlankColumn skips over exactly these two bytes.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Applies the codes in front of the next character (or the end) of str from
// offset off onto a.
void ApplyLeadingCodes(TextAttr& a, const TextBytes& str, uint32_t off) {
  // Step returns the byte count of a code it has applied to a; the loop stops at the first return
  // that is not positive, leaving a with every code in front of the next character applied.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(str.c_str()) + off;
  int r;
  while ((r = a.Step(p)) > 0) p += r;
}

// True when a character follows offset off (codes in front of it skipped).
bool CharFollows(const TextAttr& attr, const TextBytes& str, uint32_t off) {
  // Works on a copy, so attr is left as it was; a return of 0 from Step, rather than any other
  // non-positive one, is what says a character is there.
  TextAttr a = attr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(str.c_str()) + off;
  int r;
  while ((r = a.Step(p)) > 0) p += r;
  return r == 0;
}

}  // namespace

// Fails the build if a field added to TextLine pushes its record past 64 bytes.
static_assert(sizeof(TextLine) <= 64, "a line's record is most of what a loaded line costs");

void* TextLine::operator new(size_t size, TextStore& store) {
  // The store hands out rooms of one record size, so only a TextLine itself, never a larger type,
  // may be placed there.
  SYS_ASSERT(size == sizeof(TextLine));
  return store.TakeRecord();
}

// The language calls this only when a constructor run on store room throws, so the room goes back
// to the store it came from.
void TextLine::operator delete(void* room, TextStore& store) { store.GiveBack(room); }

void TextLine::operator delete(TextLine* line, std::destroying_delete_t) {
  // The store is read through tobj_link before the destructor runs, because the destructor unlinks
  // the line and the object is gone afterwards; GiveBack returning false means the room came from
  // the global new instead.
  TextStore& store = line->tobj_link->Store();
  line->~TextLine();
  if (!store.GiveBack(line)) ::operator delete(line);
}

TextLine::TextLine(TextLineHost* tobj) : tobj_link(tobj) {
  SYS_ASSERT(tobj);
  // A null at links the line behind the last one; Link also gives the ident and records the CREATE
  // when recording.
  tobj->Link(this, nullptr, TextLine_AFTER);
}

TextLine::TextLine(TextLineHost* tobj, const char* text, uint32_t n, uint32_t new_ident)
    : tobj_link(tobj), ident(new_ident) {
  // Not linked and nothing recorded: bytes longer than TextBytes::kInline go to Lend, shorter ones
  // are copied with assign.
  if (n > TextBytes::kInline)
    data.Lend(text, n);
  else
    data.assign(text, n);
  RecountColumns();
}

TextLine::TextLine(TextLine* tline, int mode) {
  SYS_ASSERT(tline);
  tobj_link = tline->tobj_link;
  // mode must be TextLine_BEFORE or TextLine_AFTER; Link fails on any other value.
  tobj_link->Link(this, tline, mode);
}

// Unlinking records the DESTROY when recording and may first make records for lines without one,
// so a line without a record never ends up behind a deleted one.
TextLine::~TextLine() { tobj_link->Unlink(this); }

TextLine* TextLine::Next() {
  // kGapAfter means the following lines have no record yet, so the first of them is made; the idx
  // set below is right only if this line's idx is current.
  TextLine* line = line_flags_ & kGapAfter ? tobj_link->MakeGapLine(this, true) : next;
  if (line) line->idx = idx + 1;
  return line;
}

TextLine* TextLine::Prev() {
  // A gap behind prev lies directly in front of this line, so its last line is made and returned.
  TextLine* line = prev && (prev->line_flags_ & kGapAfter) ? tobj_link->MakeGapLine(prev, false) : prev;
  if (line) line->idx = idx - 1;
  return line;
}

// Swaps ident, number, segment and the MARK, BREAKPOINT and RUN_TO bits; EDITING, ERROR_MARK and
// kGapAfter stay with their lines, as do the bytes.
void TextLine::SwapIdentity(TextLine* other) {
  SYS_ASSERT(other);
  std::swap(ident, other->ident);
  std::swap(line_number, other->line_number);
  std::swap(line_aux, other->line_aux);
  uint32_t mine = line_flags_ & TextLine_IDENTITY;
  uint32_t theirs = other->line_flags_ & TextLine_IDENTITY;
  line_flags_ = (line_flags_ & ~TextLine_IDENTITY) | theirs;
  other->line_flags_ = (other->line_flags_ & ~TextLine_IDENTITY) | mine;
}

const char* TextLine::PointerAtColumn(uint32_t col, TextAttr* attr) const {
  SYS_ASSERT(col <= data_columns);
  SYS_ASSERT(attr);
  // attr is reset first, so the state it returns is counted from the line's start, not from what
  // the caller left in it.
  attr->Reset();
  return attr->SeekBefore(Data(), col);
}

TextAttr TextLine::AttrAt(uint32_t col) const {
  TextAttr a(tobj_link);
  PointerAtColumn(col, &a);
  return a;
}

uint32_t TextLine::NextNonBlankColumn(uint32_t col) const {
  // The display characters are indexed by column; a col at or past their end is returned
  // unchanged.
  std::string s = TextAttr(tobj_link).DisplayChars(Data());
  while (col < s.size() && IsBlank(s[col])) ++col;
  return col;
}

uint32_t TextLine::TrimmedColumns() const { return TextAttr(tobj_link).TrailingBlankColumn(Data()); }

// Columns depend on the host's code settings, which is why TextObj::SetUseEnhancements recounts
// every record.
void TextLine::RecountColumns() { data_columns = TextAttr(tobj_link).Columns(Data()); }

void TextLine::Changed() {
  // Every byte change ends here: columns first, then the error mark, then the host, which marks
  // the text modified and grows its largest line size.
  RecountColumns();
  // The error mark judged the text as it was: changed by a replace, an undo
  // or a key, the line waits for the next check or compile.
  line_flags_ &= ~TextLine_ERROR_MARK;
  tobj_link->LineChanged(this);
}

TextLineSnap TextLine::Snap() const {
  // Only bytes and identity are kept: idx, first_row, EDITING and ERROR_MARK are left to whatever
  // line the snapshot is restored into.
  TextLineSnap s;
  s.data = data;
  s.ident = ident;
  s.line_number = line_number;
  s.line_aux = line_aux;
  s.identity_flags = line_flags_ & TextLine_IDENTITY;
  return s;
}

void TextLine::Restore(const TextLineSnap& s) {
  data = s.data;
  ident = s.ident;
  line_number = s.line_number;
  line_aux = s.line_aux;
  // The line's non-identity bits, kGapAfter among them, survive the restore; Changed then clears
  // ERROR_MARK.
  line_flags_ = (line_flags_ & ~TextLine_IDENTITY) | s.identity_flags;
  Changed();
}

void TextLine::Recreate(uint32_t old_ident, const std::string& bytes) {
  ident = old_ident;
  // With empty bytes only the ident is set: columns and the modified flag are left as they were.
  if (bytes.empty()) return;
  data = bytes;
  Changed();
}

void TextLine::Splice(uint32_t offset, std::string_view from, std::string_view to) {
  // Replay requires the bytes at offset to be exactly from; e.g. "abcd", offset 1, from "bc", to
  // "X" gives "aXd".
  SYS_ASSERT(std::string_view(data).substr(offset, from.size()) == from);
  data.replace(offset, from.size(), to);
  Changed();
}

uint32_t TextLine::DoInsert(uint32_t col, const char* text, const TextAttr& attr, uint32_t max_columns) {
  SYS_ASSERT(col <= data_columns);
  const char* new_ptr = text;
  SYS_ASSERT(new_ptr);
  TextAttr start(tobj_link);
  // Only colour state, character mode and enhancement are taken from attr.
  start.color_state = attr.color_state;
  start.char_mode = attr.char_mode;
  start.enhancement = attr.enhancement;

  uint32_t text_len;
  // With max_columns the text must hold at least that many columns, or the run stops fatally;
  // text_len becomes the byte offset of that column, else the whole string.
  if (max_columns) {
    uint32_t have = start.Columns(new_ptr);
    if (have < max_columns) {
      Diag_Fatal("new_ptr=[%s]\ncolumns=%u\ndata_attr.Columns(new_ptr)=%u", new_ptr, max_columns, have);
    }
    text_len = start.ColumnToOffset(new_ptr, max_columns);
  } else {
    text_len = static_cast<uint32_t>(std::strlen(new_ptr));
  }
  // An ESC without its code byte at the end of the text would take the next
  // byte of the line as its code: leave it out.
  {
    // Steps two bytes over each ESC; landing past text_len means the last ESC's code lies outside.
    // E.g. 'a','b',ESC with text_len 3: 0, 1, 2, then 4 > 3, so text_len becomes 2.
    uint32_t i = 0;
    while (i < text_len) i += static_cast<unsigned char>(new_ptr[i]) == TXT_ESC ? 2 : 1;
    if (i > text_len) --text_len;
  }

  // State at the end of the inserted text.
  TextAttr end_state = start;
  // Walk advances end_state to the state at the text's end and returns the text's columns.
  uint32_t cols = end_state.Walk(new_ptr, new_ptr + text_len);

  TextAttr at(tobj_link);
  uint32_t off = at.ColumnToOffset(Data(), col);
  at.SeekAfter(Data(), col);  // state just behind the col-th character
  // X.StateCodes(&Y) gives the codes that take state Y to X; here they switch the line's state at
  // col to the inserted text's starting state.
  std::string ins = start.StateCodes(&at);
  ins.append(new_ptr, text_len);
  // When a character follows, codes taking the inserted text's end state back to that character's
  // state are appended, so the insertion's state does not spill onto the rest of the line.
  if (CharFollows(at, data, off)) {
    TextAttr behind = at;  // state of the first character behind the insertion
    ApplyLeadingCodes(behind, data, off);
    ins += behind.StateCodes(&end_state);
  }
  data.insert(off, ins);
  Changed();
  // The inserted text's columns, not the line's.
  return cols;
}

uint32_t TextLine::Insert(uint32_t col, const char* text, const TextAttr& attr, uint32_t max_columns) {
  TextLineHost* tobj = tobj_link;
  if (!tobj->Recording()) return DoInsert(col, text, attr, max_columns);
  // Taken before DoInsert, whose Changed marks the text modified; the record keeps the flag from
  // before.
  const bool was_modified = tobj->IsModified();
  std::string before = data.str();
  TextAttr at_col = AttrAt(col);
  uint32_t cols = DoInsert(col, text, attr, max_columns);
  auto* rec = new TextChangeRecord(TextChangeKind::Insert, tobj);
  rec->line = tobj->IndexOf(this);
  rec->col = col;
  rec->columns = cols;
  // The recorded bytes are clipped with a fresh state, not with the state DoInsert starts from.
  rec->bytes = max_columns ? std::string(text, TextAttr(tobj).ColumnToOffset(text, max_columns)) : std::string(text);
  rec->attr_before = at_col;
  rec->attr_after = attr;
  rec->SetSplice(before, data);
  tobj->SaveRecord(rec, was_modified);
  return cols;
}

void TextLine::InsertNative(uint32_t col, const char* new_data, uint32_t max_bytes) {
  SYS_ASSERT(new_data);
  SYS_ASSERT(col <= data_columns);
  TextLineHost* tobj = tobj_link;
  const bool recording = tobj->Recording();
  const bool was_modified = tobj->IsModified();
  // max_bytes of 0 means the whole string; otherwise at most max_bytes bytes, fewer if a NUL comes
  // first.
  size_t len = max_bytes ? strnlen(new_data, max_bytes) : std::strlen(new_data);
  std::string before;
  if (recording) before = data;
  uint32_t off = TextAttr(tobj).CharOffset(Data(), col);
  // The bytes go in raw, with no state codes around them, in front of the character at col.
  data.insert(off, new_data, len);
  Changed();
  if (recording) {
    auto* rec = new TextChangeRecord(TextChangeKind::InsertNative, tobj);
    rec->line = tobj->IndexOf(this);
    rec->col = col;
    rec->bytes.assign(new_data, len);
    rec->SetSplice(before, data);
    tobj->SaveRecord(rec, was_modified);
  }
}

void TextLine::ReplaceChar(uint32_t col, char ch, const TextAttr& attr) {
  SYS_ASSERT(col <= data_columns);
  TextLineHost* tobj = tobj_link;
  const bool recording = tobj->Recording();
  const bool was_modified = tobj->IsModified();
  std::string before;
  TextAttr old_attr = AttrAt(col);
  char old_char = 0;
  // At the column behind the last character there is nothing to replace: the character is appended
  // and old_char stays 0.
  if (col < data_columns) {
    const char* data_ptr = Data() + TextAttr(tobj).CharOffset(Data(), col);
    SYS_ASSERT(data_ptr);
    old_char = *data_ptr;
  }
  if (recording) before = data;
  // DoDelete and DoInsert record nothing, so the whole replace is one ReplaceChar record.
  if (col < data_columns) DoDelete(col, 1);
  const char one[2] = {ch, 0};
  DoInsert(col, one, attr, 0);
  if (recording) {
    auto* rec = new TextChangeRecord(TextChangeKind::ReplaceChar, tobj);
    rec->line = tobj->IndexOf(this);
    rec->col = col;
    rec->columns = 1;
    rec->old_char = old_char;
    rec->new_char = ch;
    rec->attr_before = old_attr;
    rec->attr_after = attr;
    rec->SetSplice(before, data);
    tobj->SaveRecord(rec, was_modified);
  }
}

void TextLine::DoDelete(uint32_t col, uint32_t columns) {
  // Summed in 64 bits so a huge col plus columns cannot wrap around and pass the check.
  SYS_ASSERT(uint64_t{col} + columns <= data_columns);
  TextAttr at(tobj_link);
  uint32_t start = at.ColumnToOffset(Data(), col);
  at.SeekAfter(Data(), col);
  uint32_t end;
  std::string fix;
  // 0 columns takes everything from col to the line's end, with no state fix.
  if (columns == 0) {
    end = Size();
  } else {
    TextAttr after(tobj_link);
    end = after.ColumnToOffset(Data(), col + columns);
    after.SeekAfter(Data(), col + columns);
    // Keep the state in force behind the removed piece.
    if (CharFollows(after, data, end)) fix = after.StateCodes(&at);
  }
  // The removed bytes are replaced by fix, the codes taking the state at col to the state behind
  // the removed piece.
  data.replace(start, end - start, fix);
  Changed();
}

void TextLine::Delete(uint32_t col, uint32_t columns) {
  TextLineHost* tobj = tobj_link;
  if (!tobj->Recording()) {
    DoDelete(col, columns);
    return;
  }
  SYS_ASSERT(uint64_t{col} + columns <= data_columns);
  const bool was_modified = tobj->IsModified();
  std::string before = data.str();
  TextAttr at_col = AttrAt(col);
  // 0 columns means to the end: e.g. 10 columns, col 4, 0 given, gives 6 removed.
  uint32_t removed = columns ? columns : data_columns - col;
  TextAttr walker(tobj);
  uint32_t start = walker.ColumnToOffset(Data(), col);
  uint32_t end = columns ? walker.ColumnToOffset(Data(), col + columns) : Size();
  auto* rec = new TextChangeRecord(TextChangeKind::Delete, tobj);
  // The raw bytes of the columns are kept before DoDelete changes data; any state fix codes
  // DoDelete writes are not part of them.
  rec->bytes = data.substr(start, end - start);
  DoDelete(col, columns);
  rec->line = tobj->IndexOf(this);
  rec->col = col;
  rec->columns = removed;
  rec->attr_before = at_col;
  rec->SetSplice(before, data);
  tobj->SaveRecord(rec, was_modified);
}

// Removes size bytes, not columns, from the character at col on, with no state fix and no undo
// record.
void TextLine::RemoveBytes(uint32_t col, uint32_t size) {
  SYS_ASSERT(size);
  SYS_ASSERT(col <= data_columns);
  uint32_t col_idx = TextAttr(tobj_link).CharOffset(Data(), col);
  SYS_ASSERT(uint64_t{col_idx} + size <= Size());
  data.erase(col_idx, size);
  Changed();
}

bool TextLine::WordAt(uint32_t col, int32_t* first_line_offs, int32_t* last_line_offs, int32_t* first_col_offs,
                      int32_t* last_col_offs) const {
  std::string s = TextAttr(tobj_link).DisplayChars(Data());
  // Offsets are relative to col and line offsets are always 0. E.g. "foo bar", col 5 gives first 4
  // and last 7 (one past the word), so first_col_offs is -1 and last_col_offs is 2.
  if (col >= s.size() || !IsWordChar(s[col])) return false;
  uint32_t first = col, last = col;
  while (first > 0 && IsWordChar(s[first - 1])) --first;
  while (last < s.size() && IsWordChar(s[last])) ++last;
  if (first_line_offs) *first_line_offs = 0;
  if (last_line_offs) *last_line_offs = 0;
  if (first_col_offs) *first_col_offs = -static_cast<int32_t>(col - first);
  if (last_col_offs) *last_col_offs = static_cast<int32_t>(last - col);
  return true;
}
