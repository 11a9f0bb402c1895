// Attribute state and the byte-string walks of the line encoding.
#include <cstring>

#include "workbench/base/sysassert.h"
#include "workbench/editor/txtattr.h"

namespace {

using uchar = unsigned char;

bool IsBlank(uchar c) { return c == ' ' || c == '\t'; }

// True for a byte that starts a code under the given enhancement setting.
bool IsCode(uchar c, bool enhanced) { return c == TXT_ESC || (enhanced && c >= 0x80 && c <= 0x9f); }

}  // namespace

// The walks read codes->UseEnhancements() on every enhancement byte, so a text attribute needs its
// codes object for its whole life.
TextAttr::TextAttr(const TextCodes* t) : codes(t) { SYS_ASSERT(codes); }

void TextAttr::Reset() {
  color_state = 0;
  char_mode = 0;
  // 0x80 is the enhancement byte with no bits set. Every value this file gives enhancement keeps
  // the high nibble at 0x80, which the getters below assert.
  enhancement = 0x80;
}

bool TextAttr::Enhanced() const { return codes && codes->UseEnhancements(); }

bool TextAttr::Inverse() const {
  SYS_ASSERT((enhancement & 0xf0) == 0x80);
  return Enhanced() && (enhancement & TextAttr_INVERSE);
}
bool TextAttr::Blink() const {
  SYS_ASSERT((enhancement & 0xf0) == 0x80);
  return Enhanced() && (enhancement & TextAttr_BLINK);
}
bool TextAttr::Underline() const {
  SYS_ASSERT((enhancement & 0xf0) == 0x80);
  return Enhanced() && (enhancement & TextAttr_UNDERLINE);
}
bool TextAttr::Halfbright() const {
  SYS_ASSERT((enhancement & 0xf0) == 0x80);
  return Enhanced() && (enhancement & TextAttr_HALFBRIGHT);
}

// Only the low nibble may change. For example, from 0x81 with set 4 and reset 1 the result is
// 0x84.
void TextAttr::ChangeEnhancement(uint8_t set_attr, uint8_t reset_attr) {
  SYS_ASSERT(!(set_attr & 0xf0));
  SYS_ASSERT(!(reset_attr & 0xf0));
  enhancement = static_cast<uint8_t>((enhancement & ~reset_attr) | set_attr);
}

// An ESC followed by 1 sets colour 0, and ESC n sets colour n-1 for n up to CfgTotalColors. A
// larger n still takes 2 bytes but leaves the colour as it was. While enhancements are on,
// 0x80..0x8F become the enhancement byte itself (0x85 is inverse plus underline). 0x92 sets
// char_mode 2, 0x93 sets 1, and the rest of 0x90..0x9F set 0.
int TextAttr::Step(const unsigned char* p) {
  uchar c = *p;
  if (c == 0) return -1;
  if (c == TXT_ESC) {
    uchar n = p[1];
    if (n == 0) return -1;  // malformed: the walk ends here
    if (n == 1)
      color_state = 0;
    else if (n <= CfgTotalColors)
      color_state = n - 1;
    return 2;
  }
  if (c >= 0x80 && c <= 0x9f && Enhanced()) {
    if (c <= 0x8f)
      enhancement = c;
    else if (c == 0x92)
      char_mode = 2;
    else if (c == 0x93)
      char_mode = 1;
    else
      char_mode = 0;
    return 1;
  }
  return 0;
}

template <class At>
const unsigned char* TextAttr::Scan(const unsigned char* p, const unsigned char* end, At at) {
  // An ESC pair that starts just before `end` is still taken whole, so p may pass `end` by one
  // byte.
  while (!end || p < end) {
    int r = Step(p);
    if (r < 0) break;
    if (r > 0) {
      p += r;
      continue;
    }
    const AtChar next = at(p);
    if (next == AtChar::StopBefore) break;
    ++p;
    if (next == AtChar::StopAfter) break;
  }
  return p;
}

uint32_t TextAttr::Walk(const char* str, const char* end) {
  SYS_ASSERT(str);
  uint32_t cols = 0;
  Scan(reinterpret_cast<const uchar*>(str), reinterpret_cast<const uchar*>(end), [&cols](const uchar*) {
    ++cols;
    return AtChar::Next;
  });
  return cols;
}

uint32_t TextAttr::Columns(const char* str, uint32_t max_bytes) const {
  SYS_ASSERT(str);
  // The walk runs on a copy, so this state is left as it was.
  TextAttr a = *this;
  return a.Walk(str, max_bytes ? str + max_bytes : nullptr);
}

// Gives the byte offset just behind the col-th character, before any codes that follow it. For
// "a", ESC, 3, "b" and col 1, the result is 1. If the string has fewer characters than col, the
// assert fires.
uint32_t TextAttr::ColumnToOffset(const char* str, uint32_t col) const {
  SYS_ASSERT(str);
  if (col == 0) return 0;
  TextAttr a = *this;
  const uchar* s = reinterpret_cast<const uchar*>(str);
  const uchar* p = a.Scan(s, nullptr, [&col](const uchar*) { return --col == 0 ? AtChar::StopAfter : AtChar::Next; });
  SYS_ASSERT(!col);
  return static_cast<uint32_t>(p - s);
}

// Unlike ColumnToOffset, this applies the codes that come before character col and stops on that
// character. For "a", ESC, 3, "b" and col 1, the result is 3.
uint32_t TextAttr::CharOffset(const char* str, uint32_t col) const {
  SYS_ASSERT(str);
  TextAttr a = *this;
  const uchar* s = reinterpret_cast<const uchar*>(str);
  const uchar* p = a.Scan(s, nullptr, [&col](const uchar*) {
    if (col == 0) return AtChar::StopBefore;
    --col;
    return AtChar::Next;
  });
  SYS_ASSERT(!col);
  return static_cast<uint32_t>(p - s);
}

// Counts the columns up to the last non-blank character. "ab  " gives 2, and a line of only blanks
// gives 0.
uint32_t TextAttr::TrailingBlankColumn(const char* str) const {
  SYS_ASSERT(str);
  TextAttr a = *this;
  uint32_t cols = 0, trail = 0;
  a.Scan(reinterpret_cast<const uchar*>(str), nullptr, [&](const uchar* p) {
    ++cols;
    if (!IsBlank(*p)) trail = cols;
    return AtChar::Next;
  });
  return trail;
}

const char* TextAttr::SeekAfter(const char* str, uint32_t n) {
  SYS_ASSERT(str);
  if (n == 0) return str;
  const uchar* p = Scan(reinterpret_cast<const uchar*>(str), nullptr,
                        [&n](const uchar*) { return --n == 0 ? AtChar::StopAfter : AtChar::Next; });
  // Returns null when the string ends before n characters.
  return n == 0 ? reinterpret_cast<const char*>(p) : nullptr;
}

const char* TextAttr::SeekBefore(const char* str, uint32_t n) {
  const char* q = SeekAfter(str, n);
  if (!q) return nullptr;
  const uchar* p = reinterpret_cast<const uchar*>(q);
  int r;
  while ((r = Step(p)) > 0) p += r;
  return reinterpret_cast<const char*>(p);
}

// Applies the leading codes, then measures the following bytes that are not codes. Every such byte
// is one column. Returns null once only codes or nothing remain.
const char* TextAttr::NextRun(const char* str, uint32_t* num_cols) {
  SYS_ASSERT(str);
  SYS_ASSERT(num_cols);
  *num_cols = 0;
  const uchar* p = reinterpret_cast<const uchar*>(str);
  int r;
  while ((r = Step(p)) > 0) p += r;
  if (r < 0) return nullptr;
  const bool enh = Enhanced();
  const uchar* q = p;
  while (*q && !IsCode(*q, enh)) ++q;
  *num_cols = static_cast<uint32_t>(q - p);
  return reinterpret_cast<const char*>(p);
}

uint32_t TextAttr::WriteParts(char* to, const TextAttr* prev, bool colour) const {
  SYS_ASSERT(to);  // fmt
  TextAttr fresh(codes);
  const TextAttr& base = prev ? *prev : fresh;
  char* p = to;
  // Writes only what differs from prev, or from a fresh state: at most two colour bytes, one mode
  // byte and one enhancement byte, plus the NUL. That fits TEXTATTR_STATE_MAX. The colour byte is
  // the inverse of Step's mapping.
  if (colour && color_state != base.color_state) {
    *p++ = static_cast<char>(TXT_ESC);
    *p++ = static_cast<char>(color_state == 0 ? 1 : color_state + 1);
  }
  // Enhancement bytes are characters while enhancements are off; never write
  // them then.
  if (Enhanced()) {
    if (char_mode != base.char_mode) *p++ = static_cast<char>(char_mode == 2 ? 0x92 : char_mode == 1 ? 0x93 : 0x94);
    if (enhancement != base.enhancement) *p++ = static_cast<char>(enhancement);
  }
  *p = 0;
  return static_cast<uint32_t>(p - to);
}

uint32_t TextAttr::WriteState(char* to, const TextAttr* prev) const { return WriteParts(to, prev, true); }

uint32_t TextAttr::WriteEnhancements(char* to, const TextAttr* prev) const { return WriteParts(to, prev, false); }

std::string TextAttr::StateCodes(const TextAttr* prev) const {
  char buf[TEXTATTR_STATE_MAX];
  uint32_t n = WriteState(buf, prev);
  return std::string(buf, n);
}

// Drops ESC pairs but keeps 0x80..0x9F bytes. With a null `to` it only counts, so a caller can
// size a buffer of the result plus one.
uint32_t TextAttr::StripEscapes(char* to, const char* from, uint32_t max_bytes) {
  SYS_ASSERT(from);
  const uchar* p = reinterpret_cast<const uchar*>(from);
  const uchar* end = max_bytes ? p + max_bytes : nullptr;
  uint32_t n = 0;
  while ((!end || p < end) && *p) {
    if (*p == TXT_ESC) {
      if (!p[1]) break;
      p += 2;
      continue;
    }
    if (to) to[n] = static_cast<char>(*p);
    ++n;
    ++p;
  }
  if (to) to[n] = 0;
  return n;
}

uint32_t TextAttr::CopyForDisplay(char* to, const char* from, uint32_t max_bytes) {
  SYS_ASSERT(from);
  SYS_ASSERT(to);
  const uchar* p = reinterpret_cast<const uchar*>(from);
  uint32_t n = 0;
  // The lambda reads char_mode while Scan updates it, so a 0x92 inside the string affects the
  // characters after it.
  Scan(p, max_bytes ? p + max_bytes : nullptr, [&](const uchar* at) {
    uchar c = *at;
    // Control bytes show as spaces. In char_mode 2, high bytes show as '~'.
    if (c < 32)
      c = ' ';
    else if (char_mode == 2 && c >= 0x80)
      c = '~';
    to[n++] = static_cast<char>(c);
    return AtChar::Next;
  });
  to[n] = 0;
  return n;
}

// Rebuilds the string so that each run is preceded only by the colour switch that actually changes
// the colour. Codes after the last run are dropped. For example, ESC 2, ESC 3, "ab" becomes ESC 3,
// "ab".
char* TextAttr::NormalizeEscapes(char* to, const char* from) {
  SYS_ASSERT(to);
  SYS_ASSERT(from);
  const TextCodes plain;  // enhancements off: only colour switches are codes
  TextAttr cur(&plain), prev(&plain);
  std::string out;
  const char* p = from;
  uint32_t n;
  while ((p = cur.NextRun(p, &n)) != nullptr) {
    out += cur.StateCodes(&prev);
    out.append(p, n);
    prev = cur;
    p += n;
  }
  // Each written switch stands for at least one ESC pair that was read, so the output is never
  // longer than `from`.
  std::memcpy(to, out.c_str(), out.size() + 1);
  return to;
}

std::string TextAttr::DisplayChars(const char* str) const {
  SYS_ASSERT(str);
  TextAttr a = *this;
  std::string out;
  a.Scan(reinterpret_cast<const uchar*>(str), nullptr, [&out](const uchar* p) {
    out.push_back(static_cast<char>(*p));
    return AtChar::Next;
  });
  return out;
}

// Only ASCII punctuation other than '_' and '$', plus space, tab..CR and NUL, separate words.
// Every other byte counts as a word character, including the remaining control bytes and bytes 127
// and up.
bool IsWordChar(int ch) {
  uchar c = static_cast<uchar>(ch);
  if (c == 0) return false;
  if (c == '_' || c == '$') return true;
  if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
  if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) return false;
  return true;
}
