// The text object: its chain of lines, line lookup, rows, search and the
// area operations.
#include "workbench/editor/txtobj.h"

#include <algorithm>
#include <cstring>

#include "workbench/base/chain.h"
#include "workbench/base/sysassert.h"
#include "workbench/editor/txtundo.h"

namespace {

// An empty line still takes one row; otherwise columns are divided by w and rounded up: 25 columns
// at width 10 take 3 rows, 20 take 2.
uint32_t RowsOf(uint32_t columns, uint32_t w) {
  if (columns == 0) return 1;
  return columns / w + (columns % w ? 1 : 0);
}

// ASCII letters only, so byte positions in s stay where they were.
void Lower(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// A match is a whole word when neither the byte in front of it nor the byte behind it is a word
// character; the ends of s count as non-word.
bool WholeWordAt(const std::string& s, size_t pos, size_t n) {
  if (pos > 0 && IsWordChar(static_cast<unsigned char>(s[pos - 1]))) return false;
  if (pos + n < s.size() && IsWordChar(static_cast<unsigned char>(s[pos + n]))) return false;
  return true;
}

// Splits pasted text at CR LF, lone CR and lone LF; ESC pairs are passed over.
std::vector<std::string> SplitBreaks(const char* text) {
  // There is always at least one piece, and a trailing break leaves an empty last one: "a\r\nb\n"
  // gives "a", "b" and "". An ESC's code byte is copied even when it is CR or LF.
  std::vector<std::string> pieces(1);
  const char* p = text;
  while (*p) {
    if (static_cast<unsigned char>(*p) == TXT_ESC && p[1]) {
      pieces.back().append(p, 2);
      p += 2;
    } else if (*p == '\r' || *p == '\n') {
      if (*p == '\r' && p[1] == '\n') ++p;
      ++p;
      pieces.emplace_back();
    } else {
      pieces.back().push_back(*p++);
    }
  }
  return pieces;
}

}  // namespace

void TextObj::Clear() {
  // Gap bits are cleared first, so Unlink makes no record for a line that is about to be
  // destroyed.
  SetFlag(TextObj_SUSPENDED);
  // Lines without records go first, so that none is made to be destroyed.
  for (TextLine* l = head_; l; l = l->next) l->line_flags_ &= ~TextLine::kGapAfter;
  uint32_t without = 0;
  for (const auto& [line, gap] : gaps_) without += gap.count;
  // Lines without records leave the count here, so deleting every record brings it to exactly
  // zero; Forget releases the rooms promised for them.
  num_lines_ -= without;
  gaps_.clear();
  store_.Forget(without);
  held_ = nullptr;
  held_size_ = 0;
  while (head_) delete head_;
  SYS_ASSERT(!head_);
  SYS_ASSERT(!tail_);
  SYS_ASSERT(!num_lines_);
  max_line_size_ = 0;
  ClearFlag(TextObj_MODIFIED | TextObj_VALID | TextObj_SUSPENDED);
  cursor_line_ = nullptr;
  ClearUndo();
}

void TextObj::SetUseEnhancements(bool on) {
  // Columns are recounted only on a real change.
  if (on == use_enhancements_) return;
  use_enhancements_ = on;
  RecountColumns();
}

void TextObj::RecountColumns() {
  // Only records are recounted; lines without one get their columns counted when their record is
  // made.
  for (TextLine* l = head_; l; l = l->next) l->RecountColumns();
}

TextLine* TextObj::AppendLoaded(const char* text, uint32_t n, bool lend) {
  // Loading is never recorded. The line is linked at the end first, then filled; only bytes longer
  // than kInline are lent, and only when lend is set.
  SYS_ASSERT(!Recording());
  auto* line = new (store_) TextLine(this);
  if (lend && n > TextBytes::kInline)
    line->data.Lend(text, n);
  else
    line->data.assign(text, n);
  line->Changed();
  return line;
}

void TextObj::LoadingFrom(const char* buffer, uint32_t size) {
  // The held buffer may change only before any gap refers into it.
  SYS_ASSERT(gaps_.empty());
  held_ = buffer;
  held_size_ = buffer ? size : 0;
}

void TextObj::AppendAsRead(const char* first, const char* last, uint32_t count, uint32_t longest) {
  SYS_ASSERT(!Recording());
  SYS_ASSERT(held_);
  SYS_ASSERT(count);
  SYS_ASSERT(first >= held_ && first <= last && last < held_ + held_size_);
  // largest line size only grows, and it keeps kSpareRoom beyond the longest line read.
  max_line_size_ = std::max(max_line_size_, longest + kSpareRoom);
  // An empty text first gets a record for the first line, because gaps always hang behind a
  // record; e.g. 3 lines give one record and a gap of 2.
  if (!tail_) {
    // Each line must end in a NUL inside the held buffer.
    const char* end = static_cast<const char*>(std::memchr(first, 0, held_size_ - Offset(first)));
    SYS_ASSERT(end);
    AppendLoaded(first, static_cast<uint32_t>(end - first), true);
    if (--count == 0) return;
    first = LineBehind(first);
  }
  // A gap already behind tail_ is extended, and the new lines must start right behind its last
  // line.
  auto [at, made] = gaps_.try_emplace(tail_, Gap{Offset(first), Offset(last), count});
  if (!made) {
    SYS_ASSERT(LineBehind(held_ + at->second.last) == first);
    at->second.last = Offset(last);
    at->second.count += count;
  }
  tail_->line_flags_ |= TextLine::kGapAfter;
  num_lines_ += count;
  // The store keeps the buffer while any line is left to be made from it.
  store_.Promise(count);
  SetFlag(TextObj_MODIFIED);
  ClearFlag(TextObj_VALID);
}

const char* TextObj::LineBehind(const char* p) const {
  // Lines in the buffer end in a NUL, which an LF may follow; with no NUL left, the buffer's end
  // is returned. E.g. "ab\0\ncd\0" from offset 0 gives offset 4.
  const char* end = held_ + held_size_;
  const auto* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
  if (!nul) return end;
  p = nul + 1;
  if (p < end && *p == '\n') ++p;
  return p;
}

const char* TextObj::LineBefore(const char* p, const char* limit) const {
  // p - 1 ends the line in front: its NUL, or the LF behind that NUL.
  const char* end = p - 1;
  // With the same buffer and p at offset 4: end steps from the LF at 3 to the NUL at 2, no NUL
  // lies in 0..1, so limit is returned.
  if (end > limit && *end == '\n') --end;
  SYS_ASSERT(end >= limit && *end == '\0');
  const auto* nul = static_cast<const char*>(memrchr(limit, 0, static_cast<size_t>(end - limit)));
  if (!nul) return limit;
  const char* start = nul + 1;
  if (start < end && *start == '\n') ++start;
  return start;
}

uint32_t TextObj::GapCount(const TextLine* line) const {
  // Lines without the gap bit have no gaps_ entry, so 0 is returned without a lookup.
  if (!(line->line_flags_ & TextLine::kGapAfter)) return 0;
  auto at = gaps_.find(line);
  SYS_ASSERT(at != gaps_.end());
  return at->second.count;
}

TextLine* TextObj::MakeGapLine(TextLine* line, bool first) {
  const uint32_t count = GapCount(line);
  SYS_ASSERT(count);
  // first makes the gap's first line (k 0), otherwise its last (k count-1).
  return SplitGap(line, first ? 0 : count - 1);
}

TextLine* TextObj::SplitGap(TextLine* line, uint32_t k) {
  auto at = gaps_.find(line);
  SYS_ASSERT(at != gaps_.end());
  const Gap gap = at->second;
  SYS_ASSERT(k < gap.count);
  const char* first = held_ + gap.first;
  // From whichever end of the gap is nearer.
  const char* start;
  // The walk starts from the nearer end: count 5, k 3 compares 3 with 1, so it steps back once
  // from the last line.
  if (k <= gap.count - 1 - k) {
    start = first;
    for (uint32_t i = 0; i < k; ++i) start = LineBehind(start);
  } else {
    start = held_ + gap.last;
    for (uint32_t i = gap.count - 1; i > k; --i) start = LineBefore(start, first);
  }
  const auto* end = static_cast<const char*>(std::memchr(start, 0, held_size_ - Offset(start)));
  SYS_ASSERT(end);
  // The room was promised when the gap was made, and the record gets a fresh ident.
  auto* made = ::new (store_.TakePromised()) TextLine(this, start, static_cast<uint32_t>(end - start), NewIdent());
  chain_insert_after(head_, tail_, line, made);
  // The lines in front of the one made stay behind line, those after it
  // follow the one made (in the same entry when none stay: a walk down
  // the lines allocates nothing).
  const Gap after{k + 1 < gap.count ? Offset(LineBehind(start)) : 0, gap.last, gap.count - 1 - k};
  // With k 0 the map node is reused under the new key, so walking down the lines allocates
  // nothing; otherwise the front part keeps k lines (count 5, k 2 leaves 2 behind line and 2
  // behind made).
  if (k == 0) {
    line->line_flags_ &= ~TextLine::kGapAfter;
    auto node = gaps_.extract(at);
    if (after.count) {
      node.key() = made;
      node.mapped() = after;
      gaps_.insert(std::move(node));
    }
  } else {
    at->second.last = Offset(LineBefore(start, first));
    at->second.count = k;
    if (after.count) gaps_.emplace(made, after);
  }
  if (after.count) made->line_flags_ |= TextLine::kGapAfter;
  return made;
}

void TextObj::MoveGap(TextLine* from, TextLine* to) {
  if (!(from->line_flags_ & TextLine::kGapAfter)) return;
  // The gaps_ node is moved to the new key, so its lines keep their place right behind the line
  // that now carries the bit.
  auto node = gaps_.extract(from);
  SYS_ASSERT(!node.empty());
  node.key() = to;
  gaps_.insert(std::move(node));
  from->line_flags_ &= ~TextLine::kGapAfter;
  to->line_flags_ |= TextLine::kGapAfter;
}

uint32_t TextObj::Records() const {
  // Counts records only; lines without a record yet are not included.
  uint32_t records = 0;
  for (const TextLine* l = head_; l; l = l->next) ++records;
  return records;
}

std::string TextObj::CheckChain() const {
  // Returns an empty string when the chain, the gaps and the line count agree, else the first
  // mismatch found.
  uint64_t records = 0, gap_lines = 0;
  size_t marked = 0;
  const TextLine* before = nullptr;
  for (const TextLine* l = head_; l; before = l, l = l->next) {
    ++records;
    if (l->prev != before) return "a line's link back is not the line in front of it";
    if (l->tobj_link != this) return "a line of another text";
    if (!(l->line_flags_ & TextLine::kGapAfter)) continue;
    ++marked;
    auto at = gaps_.find(l);
    if (at == gaps_.end()) return "a line marked with a gap behind it has none";
    const Gap& gap = at->second;
    if (!gap.count) return "an empty gap";
    if (!l->next) return "a gap behind the tail_";
    if (!held_ || gap.first > gap.last || gap.last >= held_size_) return "a gap outside the held buffer";
    const char* p = held_ + gap.first;
    // Stepping count-1 lines from a gap's first line must land exactly on its last line.
    for (uint32_t i = 1; i < gap.count && p <= held_ + gap.last; ++i) p = LineBehind(p);
    if (p != held_ + gap.last) return "a gap's count does not end at its last line";
    gap_lines += gap.count;
  }
  if (before != tail_) return "the tail_ is not the last line";
  if (marked != gaps_.size()) return "a gap behind a line not marked with one";
  if (records + gap_lines != num_lines_) return "the line count is not the records and the gaps";
  return {};
}

void TextObj::Link(TextLine* line, TextLine* at, int mode) {
  const bool was_modified = IsModified();
  const bool recording = Recording();
  // Where the line is, when known: a line linked in front of or behind
  // another is counted from that one only when its making is recorded.
  uint32_t index = num_lines_;
  bool known = true;
  if (!at) {
    if (tail_)
      SYS_ASSERT(num_lines_);
    else
      SYS_ASSERT(!num_lines_);
    chain_insert_after(head_, tail_, tail_, line);
  } else {
    known = recording;
    index = recording ? IndexOf(at) : 0;
    if (mode == TextLine_BEFORE) {
      if (!at->prev) SYS_ASSERT(head_ == at);
      chain_insert_after(head_, tail_, at->prev, line);
    } else if (mode == TextLine_AFTER) {
      chain_insert_after(head_, tail_, at, line);
      // The lines without records behind at now follow the new line.
      MoveGap(at, line);
      ++index;
    } else {
      SYS_FAIL("TextLine::TextLine() invalid TextLineInsertMode");
    }
  }
  line->ident = NewIdent();
  num_lines_++;
  SetFlag(TextObj_MODIFIED);
  ClearFlag(TextObj_VALID);
  if (known) {
    line->idx = index;
    cursor_line_ = line;
    cursor_idx_ = index;
  } else {
    cursor_line_ = nullptr;
  }
  // A CREATE record holds no bytes; the line is still empty when linked.
  if (recording) SaveRecord(new TextLineLifeRecord(false, index, line->ident, std::string()), was_modified);
}

void TextObj::Unlink(TextLine* line) {
  const bool was_modified = IsModified();
  if (Recording()) {
    // Recorded first, while the index still counts the gaps as they are.
    uint32_t index = IndexOf(line);
    SaveRecord(new TextLineLifeRecord(true, index, line->ident, line->data.str()), was_modified);
  }
  // The first line without a record behind this one gets one and takes the
  // rest of them over.
  if (line->line_flags_ & TextLine::kGapAfter) MakeGapLine(line, true);
  // The tail is always a record: the last line without one becomes the tail.
  if (!line->next && line->prev && (line->prev->line_flags_ & TextLine::kGapAfter)) MakeGapLine(line->prev, false);
  chain_unlink(head_, tail_, line);
  SYS_ASSERT(num_lines_);
  num_lines_--;
  SetFlag(TextObj_MODIFIED);
  ClearFlag(TextObj_VALID);
  cursor_line_ = nullptr;
}

void TextObj::LineChanged(const TextLine* line) {
  SetFlag(TextObj_MODIFIED);
  ClearFlag(TextObj_VALID);
  // Only grows, keeping kSpareRoom beyond the longest line changed.
  max_line_size_ = std::max(max_line_size_, line->Size() + kSpareRoom);
}

bool TextObj::MarkLine(TextLine* line, uint32_t marks, bool on) {
  SYS_ASSERT(line && line->tobj_link == this);
  // kGapAfter is masked out, so marks can never set or clear the gap bit; returns whether any bit
  // changed.
  marks &= ~TextLine::kGapAfter;
  const uint32_t before = line->line_flags_;
  if (on)
    line->line_flags_ |= marks;
  else
    line->line_flags_ &= ~marks;
  return line->line_flags_ != before;
}

bool TextObj::ClearMarks(uint32_t marks) {
  marks &= ~TextLine::kGapAfter;
  bool any = false;
  // Only lines with records carry marks.
  for (TextLine* l = head_; l; l = l->next)
    if (l->line_flags_ & marks) {
      l->line_flags_ &= ~marks;
      any = true;
    }
  return any;
}

bool TextObj::AnyMarked(uint32_t marks) const {
  marks &= ~TextLine::kGapAfter;
  for (const TextLine* l = head_; l; l = l->next)
    if (l->line_flags_ & marks) return true;
  return false;
}

// Neighbours of the cursor line are counted across the gap between them: cursor at 10 with 3 lines
// behind it makes the next record 14.
uint32_t TextObj::IndexOf(TextLine* line) {
  SYS_ASSERT(line);
  uint32_t idx;
  if (line == cursor_line_) {
    idx = cursor_idx_;
  } else if (cursor_line_ && line == cursor_line_->next) {
    idx = cursor_idx_ + 1 + GapCount(cursor_line_);
  } else if (cursor_line_ && line == cursor_line_->prev) {
    idx = cursor_idx_ - 1 - GapCount(line);
  } else if (line == head_) {
    idx = 0;
  } else if (line == tail_) {
    idx = num_lines_ - 1;
  } else {
    // Walks back to the cursor line or the head, adding one plus the gap behind each line passed;
    // a cursor line behind line is never met, so the walk goes to the head.
    uint32_t back = 0;
    TextLine* p = line;
    while (p->prev && p != cursor_line_) {
      p = p->prev;
      back += 1 + GapCount(p);
    }
    idx = (p == cursor_line_ ? cursor_idx_ : 0) + back;
  }
  // The result becomes the new cursor, so the next lookup nearby is short.
  line->idx = idx;
  cursor_line_ = line;
  cursor_idx_ = idx;
  return idx;
}

TextLine* TextObj::Line(uint32_t idx, uint32_t wrap_width) {
  if (idx >= num_lines_) return nullptr;
  TextLine* line;
  // With a wrap width every line up to idx is walked with Next, which makes records for all of
  // them, and each gets its idx and first_row.
  if (wrap_width) {
    uint32_t row = 0, i = 0;
    for (line = head_; line; line = line->Next(), ++i) {
      line->idx = i;
      line->first_row = row;
      if (i == idx) break;
      row += RowsOf(line->data_columns, wrap_width);
    }
  } else {
    // Start from the nearest known point: head, tail or the last line reached.
    uint32_t from_tail = num_lines_ - 1 - idx;
    uint32_t best = idx;
    uint32_t i = 0;
    line = head_;
    if (from_tail < best) {
      best = from_tail;
      line = tail_;
      i = num_lines_ - 1;
    }
    if (cursor_line_) {
      uint32_t d = cursor_idx_ > idx ? cursor_idx_ - idx : idx - cursor_idx_;
      if (d < best) {
        line = cursor_line_;
        i = cursor_idx_;
      }
    }
    // Over the records, and over whole gaps when the line is not in them.
    while (line && i < idx) {
      const uint32_t gap = GapCount(line);
      if (idx - i <= gap) {
        line = SplitGap(line, idx - i - 1);
        i = idx;
      } else {
        line = line->next;
        i += 1 + gap;
      }
    }
    while (line && i > idx) {
      TextLine* before = line->prev;
      const uint32_t gap = before ? GapCount(before) : 0;
      // Backward, the gap behind before holds the lines just in front of line: i 20, gap 4, idx 18
      // gives SplitGap(before, 2), index 18.
      if (i - idx <= gap) {
        line = SplitGap(before, gap - (i - idx));
        i = idx;
      } else {
        line = before;
        // Stepping back from the head leaves line null, which fails below.
        i -= before ? 1 + gap : 0;
      }
    }
  }
  if (!line) SYS_FAIL("TextObj::Line() line_idx out of range");
  line->idx = idx;
  cursor_line_ = line;
  cursor_idx_ = idx;
  return line;
}

TextLine* TextObj::FirstLine() {
  if (head_) head_->idx = 0;
  return head_;
}

TextLine* TextObj::LastLine() {
  if (!tail_) return nullptr;
  SYS_ASSERT(num_lines_);
  tail_->idx = num_lines_ - 1;
  return tail_;
}

TextLine* TextObj::LineAtRow(uint32_t row, uint32_t* col_idx, uint32_t wrap_width) {
  SYS_ASSERT(col_idx);
  *col_idx = 0;
  // Without wrapping a row is a line index and the column is 0.
  if (!wrap_width) return Line(row);
  uint32_t r = 0, i = 0;
  for (TextLine* line = head_; line; line = line->Next(), ++i) {
    line->idx = i;
    line->first_row = r;
    uint32_t rows = RowsOf(line->data_columns, wrap_width);
    if (row < r + rows) {
      *col_idx = (row - r) * wrap_width;
      return line;
    }
    r += rows;
  }
  return nullptr;
}

uint32_t TextObj::CountRows(uint32_t wrap_width) {
  // Without wrapping every line is one row; otherwise every line gets a record as the walk passes.
  if (!wrap_width) return num_lines_;
  uint32_t rows = 0;
  for (TextLine* line = head_; line; line = line->Next()) {
    line->first_row = rows;
    rows += RowsOf(line->data_columns, wrap_width);
  }
  return rows;
}

TextLine* TextObj::LineByIdent(uint32_t ident) const {
  // Ident 0 is never searched for; only lines with records are looked at.
  if (!ident) return nullptr;
  for (TextLine* line = head_; line; line = line->next)
    if (line->ident == ident) return line;
  return nullptr;
}

TextLine* TextObj::LineByNumber(uint16_t number, uint32_t nth) const {
  if (!number) return nullptr;
  // The walk starts at the first line with number, then returns the nth line counted from there
  // that has any nonzero number.
  TextLine* line = head_;
  while (line && line->line_number != number) line = line->next;
  for (; line; line = line->next) {
    if (!line->line_number) continue;
    if (nth == 0) return line;
    --nth;
  }
  return nullptr;
}

TextLine* TextObj::LineBySegment(uint16_t segment, uint16_t number) const {
  // Only lines with records are searched; the first with both values is returned.
  for (TextLine* line = head_; line; line = line->next)
    if (line->line_number == number && line->line_aux == segment) return line;
  return nullptr;
}

int TextObj::Find(const char* text, uint32_t* line_idx, uint32_t* col_idx, bool forward, bool ignore_case,
                  bool whole_word, bool* wrapped) {
  SYS_ASSERT(text);
  SYS_ASSERT(line_idx);
  SYS_ASSERT(col_idx);
  bool scratch;
  if (!wrapped) wrapped = &scratch;
  *wrapped = false;
  std::string pat = text;
  // An empty pattern finds nothing and returns 0; a match returns 1.
  if (pat.empty()) return 0;
  if (ignore_case) Lower(pat);

  const uint32_t start = *line_idx;
  TextLine* line = Line(start);
  SYS_ASSERT(line);
  uint32_t idx = start;
  bool wrap = false;
  const TextAttr fresh(this);
  for (;;) {
    // Columns of a match are display columns: the search runs over the
    // characters as they are shown, without colour or attribute codes.
    std::string s = fresh.DisplayChars(line->Data());
    if (ignore_case) Lower(s);
    // Only the start line's first visit is cut at *col_idx; after wrapping it is searched whole
    // once more before giving up.
    const bool limited = !wrap && idx == start;
    size_t found = std::string::npos;
    if (forward) {
      // A match starting at *col_idx itself is found.
      size_t from = limited ? *col_idx : 0;
      for (size_t p = s.find(pat, from); p != std::string::npos; p = s.find(pat, p + 1)) {
        if (!whole_word || WholeWordAt(s, p, pat.size())) {
          found = p;
          break;
        }
      }
    } else {
      size_t limit = limited ? std::min<size_t>(*col_idx, s.size()) : s.size();
      if (limit > 0) {
        // Backward, only matches starting before *col_idx count; the check at p 0 keeps p - 1 from
        // wrapping around.
        for (size_t p = s.rfind(pat, limit - 1); p != std::string::npos; p = s.rfind(pat, p - 1)) {
          if (!whole_word || WholeWordAt(s, p, pat.size())) {
            found = p;
            break;
          }
          if (p == 0) break;
        }
      }
    }
    if (found != std::string::npos) {
      *line_idx = idx;
      *col_idx = static_cast<uint32_t>(found);
      *wrapped = wrap;
      cursor_line_ = line;
      cursor_idx_ = idx;
      return 1;
    }
    if (wrap && idx == start) {
      *wrapped = true;
      return 0;
    }
    if (forward) {
      if (TextLine* behind = line->Next()) {
        line = behind;
        ++idx;
      } else {
        line = head_;
        idx = 0;
        wrap = true;
      }
    } else {
      if (TextLine* before = line->Prev()) {
        line = before;
        --idx;
      } else {
        line = tail_;
        idx = num_lines_ - 1;
        wrap = true;
      }
    }
  }
}

uint32_t TextObj::CopyAreaImpl(char* to, uint32_t to_size, uint32_t first_line, uint32_t last_line, uint32_t first_col,
                               uint32_t last_col, bool with_attributes) {
  TextLine* line = Line(first_line);
  SYS_ASSERT(line);
  SYS_ASSERT(first_line <= last_line);
  std::string out;
  // With attributes a piece begins with the codes of the full state at c0; without, only
  // enhancement codes are written and the bytes are stripped of escapes.
  auto piece = [&](TextLine* l, uint32_t c0, bool to_end, uint32_t c1) {
    TextAttr st(this);
    const char* d = l->Data();
    const char* p = st.SeekBefore(d, c0);
    SYS_ASSERT(p);
    uint32_t start = static_cast<uint32_t>(p - d);
    uint32_t end = to_end ? l->Size() : TextAttr(this).ColumnToOffset(d, c1);
    // end is never let fall before start, which keeps the length below from going negative.
    if (end < start) end = start;
    if (with_attributes) {
      out += st.StateCodes(nullptr);
      out.append(d + start, end - start);
    } else {
      char codes[TEXTATTR_STATE_MAX];
      uint32_t n = st.WriteEnhancements(codes, nullptr);
      out.append(codes, n);
      std::string plain(end - start, '\0');
      std::string chunk(d + start, end - start);
      uint32_t m = TextAttr::StripEscapes(plain.data(), chunk.c_str());
      out.append(plain.data(), m);
    }
  };
  if (first_line == last_line) {
    SYS_ASSERT(first_col <= last_col);
    SYS_ASSERT(last_col <= line->Columns());
    piece(line, first_col, false, last_col);
  } else {
    SYS_ASSERT(first_col <= line->Columns());
    piece(line, first_col, true, 0);
    for (uint32_t i = first_line + 1; i <= last_line; ++i) {
      line = line->Next();
      SYS_ASSERT(line);
      // Lines are joined with CR LF; a last line with last_col 0 adds nothing behind its CR LF.
      out += "\r\n";
      if (i < last_line)
        piece(line, 0, true, 0);
      else {
        SYS_ASSERT(last_col <= line->Columns());
        if (last_col) piece(line, 0, false, last_col);
      }
    }
  }
  // Two-pass use: with to null only the size including the NUL is returned, and a later call must
  // pass exactly that size.
  uint32_t result_size = static_cast<uint32_t>(out.size() + 1);
  if (to) {
    SYS_ASSERT(result_size == to_size);
    std::memcpy(to, out.c_str(), result_size);
  }
  return result_size;
}

uint32_t TextObj::CopyArea(char* to, uint32_t to_size, uint32_t first_line, uint32_t last_line, uint32_t first_col,
                           uint32_t last_col) {
  return CopyAreaImpl(to, to_size, first_line, last_line, first_col, last_col, true);
}

uint32_t TextObj::CopyAreaPlain(char* to, uint32_t to_size, uint32_t first_line, uint32_t last_line, uint32_t first_col,
                                uint32_t last_col) {
  return CopyAreaImpl(to, to_size, first_line, last_line, first_col, last_col, false);
}

std::string TextObj::CopyAreaString(uint32_t first_line, uint32_t last_line, uint32_t first_col, uint32_t last_col,
                                    bool with_attributes) {
  // Measures, fills, then drops the terminating NUL.
  uint32_t size = CopyAreaImpl(nullptr, 0, first_line, last_line, first_col, last_col, with_attributes);
  std::string s(size, '\0');
  CopyAreaImpl(s.data(), size, first_line, last_line, first_col, last_col, with_attributes);
  s.resize(size - 1);
  return s;
}

void TextObj::PasteArea(const char* text, uint32_t first_line, uint32_t* last_line, uint32_t first_col,
                        uint32_t* last_col) {
  SYS_ASSERT(text);
  SYS_ASSERT(last_line);
  SYS_ASSERT(last_col);
  const bool recording = Recording();
  const bool was_modified = IsModified();
  TextLine* line = Line(first_line);
  SYS_ASSERT(line);
  SYS_ASSERT(first_col <= line->Columns());
  std::vector<TextLineSnap> before;
  if (recording) before.push_back(line->Snap());

  std::vector<std::string> pieces = SplitBreaks(text);
  {
    TextSuspend suspend(this);
    const TextAttr fresh(this);
    if (pieces.size() == 1) {
      *last_line = first_line;
      *last_col = first_col + line->Insert(first_col, pieces[0].c_str(), fresh);
    } else {
      // The rest of the line behind the insertion column moves to a new line
      // and keeps the state it was shown in.
      TextAttr st(this);
      uint32_t off = st.ColumnToOffset(line->Data(), first_col);
      st.SeekAfter(line->Data(), first_col);
      TextLine* rest = new TextLine(line, TextLine_AFTER);
      // The moved rest is prefixed with the state it was shown in, so it looks the same on its new
      // line.
      rest->data = st.StateCodes(nullptr) + line->data.substr(off);
      rest->Changed();
      line->data.resize(off);
      line->Changed();
      // At column 0 the whole old text moved to rest, so rest takes the identity and its marks go
      // with the text.
      if (first_col == 0) line->SwapIdentity(rest);
      line->Insert(first_col, pieces[0].c_str(), fresh);
      TextLine* cur = line;
      for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        cur = new TextLine(cur, TextLine_AFTER);
        cur->Insert(0, pieces[i].c_str(), fresh);
      }
      *last_line = first_line + static_cast<uint32_t>(pieces.size() - 1);
      *last_col = rest->Insert(0, pieces.back().c_str(), fresh);
    }
  }
  if (recording) {
    bool opened = BeginAction(first_line, first_col);
    auto* rec = new TextAreaRecord(true, first_line, *last_line, first_col, *last_col);
    rec->text = text;
    rec->before = std::move(before);
    TextLine* l = line;
    // One snapshot per piece, from the first line down, for redo.
    for (size_t i = 0; i < pieces.size(); ++i, l = l->Next()) {
      SYS_ASSERT(l);
      rec->after.push_back(l->Snap());
    }
    SaveRecord(rec, was_modified);
    if (opened) EndAction();
  }
  cursor_line_ = nullptr;
}

void TextObj::DeleteArea(uint32_t first_line, uint32_t last_line, uint32_t first_col, uint32_t last_col) {
  const bool recording = Recording();
  const bool was_modified = IsModified();
  TextLine* first = Line(first_line);
  SYS_ASSERT(first);
  SYS_ASSERT(first_line <= last_line);
  TextLine* last = first;
  for (uint32_t i = first_line; i < last_line; ++i) {
    last = last->Next();
    SYS_ASSERT(last);
  }
  if (first == last) {
    SYS_ASSERT(first_col <= last_col);
    SYS_ASSERT(last_col <= first->Columns());
  } else {
    SYS_ASSERT(first_col <= first->Columns());
    SYS_ASSERT(last_col <= last->Columns());
  }
  bool opened = false;
  std::vector<TextLineSnap> before;
  if (recording) {
    opened = BeginAction(first_line, first_col);
    for (TextLine* l = first;; l = l->Next()) {
      before.push_back(l->Snap());
      if (l == last) break;
    }
  }
  {
    TextSuspend suspend(this);
    if (first == last) {
      // An empty area deletes nothing (a Delete of 0 columns would take the
      // rest of the line).
      if (last_col > first_col) first->Delete(first_col, last_col - first_col);
    } else {
      TextAttr st(this);
      uint32_t off = st.ColumnToOffset(last->Data(), last_col);
      st.SeekAfter(last->Data(), last_col);
      // The last line's text behind last_col is kept with the state st it was shown in and goes in
      // at first_col.
      std::string rest = last->data.substr(off);
      // 0 columns deletes from first_col to the end of the line.
      first->Delete(first_col, 0);
      while (first->Next() != last) delete first->Next();
      first->Insert(first_col, rest.c_str(), st);
      // At column 0 nothing of first's text stays, so first takes last's identity before last is
      // deleted.
      if (first_col == 0) first->SwapIdentity(last);
      delete last;
    }
  }
  if (recording) {
    auto* rec = new TextAreaRecord(false, first_line, last_line, first_col, last_col);
    rec->before = std::move(before);
    rec->after.push_back(first->Snap());
    SaveRecord(rec, was_modified);
    if (opened) EndAction();
  }
  cursor_line_ = nullptr;
}

void TextObj::ReplaceLines(uint32_t first, uint32_t count, const std::vector<TextLineSnap>& snaps) {
  SYS_ASSERT(count);
  TextSuspend suspend(this);
  TextLine* line = Line(first);
  SYS_ASSERT(line);
  TextLine* last_kept = nullptr;
  const size_t m = snaps.size();
  // Snapshots restore lines in place; extra snapshots make new lines, and extra old lines are
  // deleted: count 3 with 1 snapshot restores the first and deletes two.
  for (size_t j = 0; j < count || j < m; ++j) {
    if (j < count && j < m) {
      line->Restore(snaps[j]);
      last_kept = line;
      line = line->Next();
    } else if (j < m) {
      SYS_ASSERT(last_kept);
      TextLine* nl = new TextLine(last_kept, TextLine_AFTER);
      nl->Restore(snaps[j]);
      last_kept = nl;
    } else {
      SYS_ASSERT(line);
      TextLine* nx = line->Next();
      delete line;
      line = nx;
    }
  }
  cursor_line_ = nullptr;
}
