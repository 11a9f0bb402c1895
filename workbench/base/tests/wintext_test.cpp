// The window code page's step: which characters each code page holds, a
// typed text taken whole or refused with what it cannot hold named, and
// the bytes quoted as UTF-8.
#include "workbench/base/wintext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/charset.h"

namespace {

TEST(WinText, EachCodePageHoldsWhatSurvivesItsConversion) {
  struct Case {
    char32_t ch;
    bool iso, roman8;
  };
  const Case cases[] = {
      {U'a', true, true},     {0xE9, true, true},     // é
      {0xDF, true, true},     {0xA9, true, false},    // ß; QX Roman-8 has no ©
      {0xD7, true, false},    {0x85, true, false},    // × and a C1 control become blanks in QX Roman-8
      {0x20AC, false, false}, {0x100, false, false},  // € and the first beyond ISO 8859-1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.ch));
    EXPECT_EQ(WinText_Holds(CHARSET_ISO8859_1, c.ch), c.iso);
    EXPECT_EQ(WinText_Holds(CHARSET_ROMAN8, c.ch), c.roman8);
  }
}

TEST(WinText, ATextIsTakenWholeOrRefusedWithEachCharacterOnce) {
  std::string bytes = "old";
  std::vector<char32_t> refused;
  EXPECT_TRUE(WinText_Take(U"Größe é", CHARSET_ROMAN8, &bytes, &refused));
  EXPECT_EQ(bytes, "Gr\366\337e \351");
  EXPECT_TRUE(refused.empty());

  EXPECT_FALSE(WinText_Take(U"€1 © €2 \u0153", CHARSET_ROMAN8, &bytes, &refused));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(refused, (std::vector<char32_t>{0x20AC, 0xA9, 0x153}));
  EXPECT_EQ(WinText_Names(refused), "U+20AC U+00A9 U+0153");
  EXPECT_TRUE(WinText_Take(U"©", CHARSET_ISO8859_1, &bytes, &refused));
  EXPECT_EQ(bytes, "\xA9");

  const std::vector<char32_t> many = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108};
  EXPECT_EQ(WinText_Names(many), "U+0100 U+0101 U+0102 U+0103 U+0104 U+0105 U+0106 U+0107 ...");
}

TEST(WinText, BytesAndCharactersQuoteAsUtf8) {
  EXPECT_EQ(WinText_Utf8(std::string_view("Gr\366\337e \xA4")), "Größe ¤");
  EXPECT_EQ(WinText_Utf8(std::u32string_view(U"é € 𝄞")), "é € 𝄞");
  EXPECT_EQ(WinText_Utf8(std::string_view("")), "");
}

}  // namespace
