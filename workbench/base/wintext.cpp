/*
 * Moves text between Unicode characters and bytes of the window code page, ISO 8859-1.
 * WinText_Holds decides whether a character can be kept in a code page by converting it there and
 * back with the tables from Sys_CodepageTable. WinText_Take uses that check to accept a whole text
 * or to list what it refuses, and WinText_Names turns that list into a message. The two
 * WinText_Utf8 overloads encode bytes or characters through PutUtf8.
 */
#include "workbench/base/wintext.h"

#include <algorithm>
#include <cstdio>

#include "language/charset.h"
#include "workbench/base/sysutil.h"

namespace {

// The last character of the window code page.
constexpr char32_t kLastWindowChar = 0xFF;
// The characters a message names before " ...", and the room for one name.
constexpr size_t kNamedChars = 8;
// The longest name, " U+FFFFFFFF" plus its terminator, is 12 bytes.
constexpr size_t kCharNameMax = 16;

// The last code point of one, two and three UTF-8 bytes, and the last of all.
constexpr char32_t kUtf8One = 0x7F;
constexpr char32_t kUtf8Two = 0x7FF;
constexpr char32_t kUtf8Three = 0xFFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
// What stands for a value that is no character.
constexpr char32_t kReplacement = 0xFFFD;

void PutUtf8(char32_t ch, std::string* out) {
  // Values past U+10FFFF are written as U+FFFD, the three bytes EF BF BD.
  if (ch > kLastCodePoint) ch = kReplacement;
  auto put = [out](unsigned value) { out->push_back(static_cast<char>(value)); };
  if (ch <= kUtf8One) {
    put(ch);
  } else if (ch <= kUtf8Two) {
    // For example, é (0xE9) gives 0xC0|0x03 = C3 and then 0x80|0x29 = A9.
    put(0xC0 | (ch >> 6));
    put(0x80 | (ch & 0x3F));
  } else if (ch <= kUtf8Three) {
    put(0xE0 | (ch >> 12));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  } else {
    // For example, U+1D11E gives F0 9D 84 9E.
    put(0xF0 | (ch >> 18));
    put(0x80 | ((ch >> 12) & 0x3F));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  }
}

}  // namespace

bool WinText_Holds(int codepage, char32_t ch) {
  if (ch > kLastWindowChar) return false;
  // The window code page is ISO 8859-1 itself, so anything up to U+00FF is kept.
  if (codepage == CHARSET_ISO8859_1) return true;
  const unsigned char* to_file = Sys_CodepageTable(CHARSET_ISO8859_1, codepage);
  const unsigned char* back = Sys_CodepageTable(codepage, CHARSET_ISO8859_1);
  // Only characters that come back unchanged are held. × (0xD7) becomes a blank in Roman-8 and
  // reads back as 0x20, so it fails; a code page with no table also fails.
  return to_file != nullptr && back != nullptr && back[to_file[ch]] == ch;
}

bool WinText_Take(std::u32string_view text, int codepage, std::string* bytes, std::vector<char32_t>* refused) {
  bytes->clear();
  refused->clear();
  for (char32_t ch : text) {
    if (WinText_Holds(codepage, ch)) {
      // Holds has already limited ch to 0xFF or below, so it fits in one byte.
      bytes->push_back(static_cast<char>(ch));
    } else if (std::find(refused->begin(), refused->end(), ch) == refused->end()) {
      refused->push_back(ch);
    }
  }
  if (refused->empty()) return true;
  // Bytes already collected are dropped, so a refused text never returns partial output.
  bytes->clear();
  return false;
}

std::string WinText_Names(const std::vector<char32_t>& chars) {
  std::string names;
  for (size_t i = 0; i < chars.size() && i < kNamedChars; ++i) {
    char name[kCharNameMax];
    std::snprintf(name, sizeof name, "%sU+%04X", i == 0 ? "" : " ", static_cast<unsigned>(chars[i]));
    names += name;
  }
  // With nine characters, eight are named and then " ..." follows.
  if (chars.size() > kNamedChars) names += " ...";
  return names;
}

std::string WinText_Utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Each byte is read as the code point of the same value (ISO 8859-1), so 0xF6 becomes C3 B6.
  for (char c : bytes) PutUtf8(static_cast<unsigned char>(c), &out);
  return out;
}

std::string WinText_Utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t ch : chars) PutUtf8(ch, &out);
  return out;
}
