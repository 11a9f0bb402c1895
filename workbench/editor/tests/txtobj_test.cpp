// Lines, lookup, rows, search and the area operations of the text object.
#include <cstring>
#include <memory>

#include "workbench/editor/tests/txttest.h"

using namespace txttest;

namespace {

// Columns of a rendering: the characters outside the {...} state notes.
uint32_t ShownColumns(const std::string& shown) {
  // Counts a character only while no note is open; both braces are skipped, because note is set
  // before the count and cleared after it. For example, "aX{c2}Y{c2}bc" gives 5 for a, X, Y, b and
  // c.
  uint32_t n = 0;
  bool note = false;
  for (char ch : shown) {
    if (ch == '{') note = true;
    if (!note) ++n;
    if (ch == '}') note = false;
  }
  return n;
}

class TextObjTest : public ThrowingChecks {
 protected:
  TextObj t;
  void Open() { ASSERT_TRUE(t.BeginAction(0, 0)); }
  void Close() { t.EndAction(); }
};

TEST_F(TextObjTest, LinesGetUniqueIdentsThatAreNeverReused) {
  Load(t, {"a", "b", "c"});
  EXPECT_EQ(Idents(t), (std::vector<uint32_t>{1, 2, 3}));
  Open();
  delete t.Line(1);
  TextLine* n = new TextLine(t.Line(0), TextLine_AFTER);
  Close();
  EXPECT_EQ(n->Ident(), 4u);
  EXPECT_EQ(Idents(t), (std::vector<uint32_t>{1, 4, 3}));
  EXPECT_EQ(t.LineByIdent(4), n);
  EXPECT_EQ(t.LineByIdent(2), nullptr);
  EXPECT_EQ(t.LineByIdent(0), nullptr);
}

// Indexes 24 and 25 sit in the middle of 50 lines, and the rest sit near either end, so lookups
// from the first line and from the last line are both tried.
TEST_F(TextObjTest, LineLookupFromEitherEnd) {
  EXPECT_EQ(t.LastLine(), nullptr);
  EXPECT_EQ(t.FirstLine(), nullptr);
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i) lines.push_back(std::to_string(i));
  Load(t, lines);
  for (uint32_t i : {0u, 1u, 24u, 25u, 48u, 49u, 3u, 47u}) {
    TextLine* l = t.Line(i);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Bytes(), std::to_string(i));
    EXPECT_EQ(l->Index(), i);
    EXPECT_EQ(t.IndexOf(l), i);
  }
  EXPECT_EQ(t.Line(50), nullptr);
  EXPECT_EQ(t.LastLine()->Index(), 49u);
  // Index lookups stay right after lines come and go.
  Open();
  // Deleting index 10 moves "11" to "40" up one place. The empty line then goes in front of "40",
  // now at index 39, so "41" is back at 41.
  delete t.Line(10);
  new TextLine(t.Line(40), TextLine_BEFORE);
  Close();
  EXPECT_EQ(t.Line(10)->Bytes(), "11");
  EXPECT_EQ(t.Line(39)->Bytes(), "40");
  EXPECT_EQ(t.Line(40)->Bytes(), "");
  EXPECT_EQ(t.Line(41)->Bytes(), "41");
  // Ident 30 holds "29", because idents start at 1. After the deletion at index 10 it sits at
  // index 28, still ahead of the inserted line.
  EXPECT_EQ(t.IndexOf(t.LineByIdent(30)), 28u);
}

// The second argument counts numbered lines on from the first line that bears the number, and
// unnumbered lines are skipped. With 10, 0, 20, 20, 30, LineByNumber(20, 2) starts at c and counts
// d, then e. A count of 3 runs out of lines, and number 0 matches nothing.
TEST_F(TextObjTest, LineByNumberCountsNumberedLinesFromTheFirstMatch) {
  Load(t, {"a", "b", "c", "d", "e"});
  const uint16_t numbers[] = {10, 0, 20, 20, 30};
  for (uint32_t i = 0; i < 5; ++i) t.Line(i)->SetNumber(numbers[i]);
  EXPECT_EQ(t.LineByNumber(10, 0)->Bytes(), "a");
  EXPECT_EQ(t.LineByNumber(10, 1)->Bytes(), "c");  // b bears no number
  EXPECT_EQ(t.LineByNumber(20, 1)->Bytes(), "d");
  EXPECT_EQ(t.LineByNumber(20, 2)->Bytes(), "e");
  EXPECT_EQ(t.LineByNumber(20, 3), nullptr);
  EXPECT_EQ(t.LineByNumber(99, 0), nullptr);
  EXPECT_EQ(t.LineByNumber(0, 0), nullptr);
}

// At width 10, the 20 x's take 2 rows, the 21 y's take 3, and the empty line and "z" take 1 each,
// so there are 7 rows. Width 0 wraps nothing, which gives one row per line, 4 in all.
TEST_F(TextObjTest, RowsUnderLineWrap) {
  Load(t, {std::string(20, 'x'), std::string(21, 'y'), "", "z"});
  EXPECT_EQ(t.CountRows(0), 4u);
  EXPECT_EQ(t.CountRows(10), 2u + 3u + 1u + 1u);
  EXPECT_EQ(t.Line(1)->FirstRow(), 2u);
  const struct {
    uint32_t row;
    const char first;
    uint32_t col;
  } cases[] = {{0, 'x', 0}, {1, 'x', 10}, {2, 'y', 0}, {4, 'y', 20}, {5, 0, 0}, {6, 'z', 0}};
  for (const auto& c : cases) {
    // The column is preset to a value no case expects, so a call that never writes it fails.
    uint32_t col = 99;
    TextLine* l = t.LineAtRow(c.row, &col, 10);
    ASSERT_NE(l, nullptr) << c.row;
    EXPECT_EQ(l->Bytes().empty() ? 0 : l->Bytes()[0], c.first) << c.row;
    EXPECT_EQ(col, c.col) << c.row;
  }
  uint32_t col = 7;
  // Row 7 lies past the last row, so the call returns no line and resets the column to 0.
  EXPECT_EQ(t.LineAtRow(7, &col, 10), nullptr);
  EXPECT_EQ(col, 0u);
  EXPECT_EQ(t.LineAtRow(3, &col, 0)->Bytes(), "z");
  // With a width given, FirstRow counts wrapped rows: 2 + 3 + 1 = 6 rows lie in front of "z".
  EXPECT_EQ(t.Line(3, 10)->FirstRow(), 6u);
}

// Once enhancements are on, the 0x81 byte takes no column. It changes the state of the characters
// behind it instead, which Render shows as e1 on b.
TEST_F(TextObjTest, EnhancementSettingRecountsColumns) {
  Load(t, {S({'a', 0x81, 'b'})});
  EXPECT_EQ(t.Line(0)->Columns(), 3u);
  t.SetUseEnhancements(true);
  EXPECT_EQ(t.Line(0)->Columns(), 2u);
  EXPECT_EQ(Render(t.Line(0)), "ab{c0,e1}");
}

// Insert keeps the attributes of the text behind the insertion point; the
// inserted text is shown in the state it was given.
TEST_F(TextObjTest, InsertAndDeleteKeepTheAttributesAround) {
  t.SetUseEnhancements(true);
  // fresh has neutral state, red has colour state 2, and inv has the enhancement byte 0x81.
  TextAttr fresh(&t), red(&t), inv(&t);
  red.color_state = 2;
  inv.enhancement = 0x81;
  const struct {
    std::string line;
    bool insert;
    uint32_t col, n;
    std::string text;
    const TextAttr* attr;
    std::string shown;
  } cases[] = {
      {"abc", true, 1, 0, "XY", &red, "aX{c2}Y{c2}bc"},
      {S({ESC, 3, 'a', 'b'}), true, 1, 0, "X", &fresh, "a{c2}Xb{c2}"},
      {S({ESC, 3, 'a', 'b'}), true, 0, 0, "X", &fresh, "Xa{c2}b{c2}"},
      {S({'a', ESC, 3, 'b'}), true, 1, 0, "X", &inv, "aX{c0,e1}b{c2}"},
      {"ab", true, 2, 0, "X", &inv, "abX{c0,e1}"},
      {"ab", true, 1, 2, "XYZ", &fresh, "aXYb"},
      {S({'a', ESC, 3, 'b', ESC, 4, 'c', 'd'}), false, 1, 1, "", nullptr, "ac{c3}d{c3}"},
      {S({'a', 0x81, 'b', 'c', 0x80, 'd'}), false, 0, 2, "", nullptr, "c{c0,e1}d"},
      {S({'a', ESC, 3, 'b', 'c'}), false, 1, 0, "", nullptr, "a"},
      {S({ESC, 3, 'a', 'b'}), false, 0, 1, "", nullptr, "b{c2}"},
  };
  // The same t is cleared and loaded again for each case.
  for (const auto& c : cases) {
    t.Clear();
    Load(t, {c.line});
    Open();
    TextLine* l = t.Line(0);
    if (c.insert)
      l->Insert(c.col, c.text.c_str(), *c.attr, c.n);
    else
      l->Delete(c.col, c.n);
    Close();
    // The two checks also show that Columns agrees with the number of shown characters after each
    // insert or delete.
    EXPECT_EQ(Render(l), c.shown) << (c.insert ? "insert " : "delete ") << c.col;
    EXPECT_EQ(l->Columns(), ShownColumns(c.shown));
  }
}

// An ESC with no code byte behind it is dropped. Insert does this for "x\x1b" and PasteArea does
// it for "y\x1b", so "abc" becomes "axbyc" with 5 columns.
TEST_F(TextObjTest, InsertLeavesOutAnEscWithoutItsCode) {
  Load(t, {"abc"});
  Open();
  TextLine* l = t.Line(0);
  l->Insert(1, "x\x1b", TextAttr(&t));
  uint32_t ll, lc;
  t.PasteArea("y\x1b", 0, &ll, 3, &lc);
  Close();
  EXPECT_EQ(Lines(t), (std::vector<std::string>{"axbyc"}));
  EXPECT_EQ(l->Columns(), 5u);
}

// ReplaceChar swaps one column and gives it the given state. The c behind it keeps colour 2, so
// the state after the replaced character is restored.
TEST_F(TextObjTest, ReplaceCharAndNativeInsert) {
  t.SetUseEnhancements(true);
  Load(t, {S({'a', 'b', ESC, 3, 'c'})});
  TextAttr inv(&t);
  inv.enhancement = 0x81;
  Open();
  TextLine* l = t.Line(0);
  l->ReplaceChar(1, 'X', inv);
  EXPECT_EQ(Render(l), "aX{c0,e1}c{c2}");
  l->ReplaceChar(3, 'Z', TextAttr(&t));  // behind the last column: appends
  EXPECT_EQ(Render(l), "aX{c0,e1}c{c2}Z");
  // Native bytes go in as they are: their codes act on the text behind them.
  l->InsertNative(0, S({ESC, 5, 'q', ESC, 1}).c_str());
  EXPECT_EQ(Render(l), "q{c4}aX{c0,e1}c{c2}Z");
  // Column 1 lies between q and a, so ESC 6 colours a and the X that follows it.
  l->InsertNative(1, S({ESC, 6}).c_str());
  Close();
  EXPECT_EQ(Render(l), "q{c4}a{c5}X{c5,e1}c{c2}Z");
  // The codes added by InsertNative take no column, so only q, a, X, c and Z are counted.
  EXPECT_EQ(l->Columns(), 5u);
}

// Column 1 is b, and the 2 bytes taken from there are b and c. The ESC 3 in front of b stays, and
// no action is open, so nothing is recorded.
TEST_F(TextObjTest, RemoveBytesTakesRawBytesAtACharacter) {
  Load(t, {S({'a', ESC, 3, 'b', 'c'})});
  TextLine* l = t.Line(0);
  l->RemoveBytes(1, 2);  // from the character b on: b and c
  EXPECT_EQ(l->Bytes(), S({'a', ESC, 3}));
  EXPECT_EQ(l->Columns(), 1u);
  EXPECT_FALSE(t.CanUndo());  // not recorded
  // Only column 0 is left now, so a byte at column 1 fails the check, and so does removing zero
  // bytes.
  EXPECT_THROW(l->RemoveBytes(1, 1), SysAssertError);
  EXPECT_THROW(l->RemoveBytes(0, 0), SysAssertError);
}

// Asking for 3 columns of the two-character "xy" is expected to end the process with a message
// that contains "columns=3".
TEST_F(TextObjTest, InsertWithMoreColumnsThanTheTextIsFatal) {
  Load(t, {"ab"});
  Open();
  EXPECT_DEATH(t.Line(0)->Insert(0, "xy", TextAttr(&t), 3), "columns=3");
  Close();
}

// The line has 10 columns, because ESC 3 takes none: a is at column 2, the underscore at 4, the
// '.' at 6 and c at 7, followed by two trailing blanks.
TEST_F(TextObjTest, ColumnHelpersOfALine) {
  Load(t, {S({' ', ' ', ESC, 3, 'a', 'b', '_', '$', '.', 'c', ' ', ' '})});
  TextLine* l = t.Line(0);
  EXPECT_EQ(l->NextNonBlankColumn(0), 2u);
  EXPECT_EQ(l->NextNonBlankColumn(3), 3u);
  EXPECT_EQ(l->TrimmedColumns(), 8u);
  int32_t fl, ll, fc, lc;
  // fc and lc come back relative to the asked column. From column 4, fc of -2 reaches a at column
  // 2, and lc of 2 reaches column 6, the '.' that WordAt(6) reports as no word.
  ASSERT_TRUE(l->WordAt(4, &fl, &ll, &fc, &lc));
  EXPECT_EQ(fc, -2);
  EXPECT_EQ(lc, 2);
  EXPECT_EQ(fl, 0);
  EXPECT_FALSE(l->WordAt(6, &fl, &ll, &fc, &lc));
  EXPECT_FALSE(l->WordAt(1, &fl, &ll, &fc, &lc));
  TextAttr a(&t);
  // Besides the pointer to the character at column 2, PointerAtColumn fills in the state in effect
  // there, which is colour 2 from ESC 3.
  const char* p = l->PointerAtColumn(2, &a);
  EXPECT_EQ(*p, 'a');
  EXPECT_EQ(a.color_state, 2);
}

// Number, segment, BREAKPOINT and MARK go with the ident to the other line. EDITING and ERROR_MARK
// stay with the line they were set on.
TEST_F(TextObjTest, SwapIdentityExchangesIdentOnlyWithItsMarks) {
  Load(t, {"a", "b"});
  TextLine* a = t.Line(0);
  TextLine* b = t.Line(1);
  a->SetNumber(10);
  a->SetSegment(3);
  t.MarkLine(a, TextLine_BREAKPOINT | TextLine_EDITING, true);
  t.MarkLine(b, TextLine_MARK | TextLine_ERROR_MARK, true);
  a->SwapIdentity(b);
  EXPECT_EQ(a->Ident(), 2u);
  EXPECT_EQ(b->Ident(), 1u);
  EXPECT_EQ(b->Number(), 10);
  EXPECT_EQ(b->Segment(), 3);
  EXPECT_EQ(a->Flags(), TextLine_MARK | TextLine_EDITING);
  EXPECT_EQ(b->Flags(), TextLine_BREAKPOINT | TextLine_ERROR_MARK);
}

// ------------------------------------------------------------------ Find

struct FindCase {
  const char* name;
  std::vector<std::string> text;
  std::string pattern;
  uint32_t line, col;
  // enhancements is set on the text before loading, so that it decides how the 0x80 to 0x8F bytes
  // are read.
  bool forward, ignore_case, whole_word, enhancements;
  // found is the expected return of Find: 1 for a match and 0 for none.
  int found;
  uint32_t at_line, at_col;
  bool wrapped;
};

TEST_F(TextObjTest, FindTable) {
  const std::vector<std::string> three = {"one ab two", "ab xab ab_c ab", "end ab"};
  const FindCase cases[] = {
      {"forward from start", three, "ab", 0, 0, true, false, false, false, 1, 0, 4, false},
      {"forward at col", three, "ab", 0, 4, true, false, false, false, 1, 0, 4, false},
      {"forward past col", three, "ab", 0, 5, true, false, false, false, 1, 1, 0, false},
      {"forward next line wraps", three, "one", 1, 0, true, false, false, false, 1, 0, 0, true},
      {"backward left of col", three, "ab", 1, 12, false, false, false, false, 1, 1, 7, false},
      {"backward previous line", three, "ab", 1, 0, false, false, false, false, 1, 0, 4, false},
      {"backward wraps to last", three, "ab", 0, 4, false, false, false, false, 1, 2, 4, true},
      {"whole word skips xab and ab_c", three, "ab", 1, 1, true, false, true, false, 1, 1, 12, false},
      {"whole word backward", three, "ab", 1, 12, false, false, true, false, 1, 1, 0, false},
      {"ignore case", {"x AB y"}, "aB", 0, 0, true, true, false, false, 1, 0, 2, false},
      {"case sensitive", {"x AB y"}, "ab", 0, 0, true, false, false, false, 0, 0, 0, true},
      {"start line other part after wrap", {"ab x", "y"}, "ab", 0, 1, true, false, false, false, 1, 0, 0, true},
      {"start line backward other part", {"x ab", "y"}, "ab", 0, 1, false, false, false, false, 1, 0, 2, true},
      {"not found anywhere", three, "zz", 1, 3, true, false, false, false, 0, 1, 3, true},
      {"empty text finds nothing", three, "", 0, 0, true, false, false, false, 0, 0, 0, false},
      {"dollar is a word char", {"a$b ab"}, "b", 0, 0, true, false, true, false, 0, 0, 0, true},
      // Colour codes take no column: the match is reported in display columns.
      {"colour codes", {S({ESC, 3, 'x', ESC, 1, 'a', 'b'})}, "ab", 0, 0, true, false, false, false, 1, 0, 1, false},
      {"attribute bytes", {S({'x', 0x81, 'a', 0x80, 'b', 'c'})}, "abc", 0, 0, true, false, false, true, 1, 0, 1, false},
      {"attribute bytes as characters",
       {S({'x', 0x81, 'a', 'b'})},
       "ab",
       0,
       0,
       true,
       false,
       false,
       false,
       1,
       0,
       2,
       false},
  };
  for (const FindCase& c : cases) {
    TextObj text;
    text.SetUseEnhancements(c.enhancements);
    Load(text, c.text);
    uint32_t line = c.line, col = c.col;
    // wrapped is preset to the opposite of the expected value, so a Find that leaves it untouched
    // fails the check.
    bool wrapped = !c.wrapped;
    int found = text.Find(c.pattern.c_str(), &line, &col, c.forward, c.ignore_case, c.whole_word, &wrapped);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(wrapped, c.wrapped) << c.name;
    // The reported position is checked only when a match was found.
    if (found) {
      EXPECT_EQ(line, c.at_line) << c.name;
      EXPECT_EQ(col, c.at_col) << c.name;
    }
  }
}

// Find takes a match that starts at the given column itself, so the column is moved on by one
// after each hit. The fourth call wraps past the end back to (0,0) and sets wrapped.
TEST_F(TextObjTest, FindWalksEveryMatchOnceAroundTheText) {
  Load(t, {"ab ab", "", "ab"});
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  uint32_t line = 0, col = 0;
  bool wrapped = false;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(t.Find("ab", &line, &col, true, false, false, &wrapped), 1);
    seen.emplace_back(line, col);
    ++col;
  }
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 3}, {2, 0}, {0, 0}}));
  EXPECT_TRUE(wrapped);
}

// ------------------------------------------------------------------ areas

TEST_F(TextObjTest, PasteAtColumnZeroKeepsTheIdentityWithTheText) {
  // Pasting at column 0 leaves ident 1, number 40 and the breakpoint on "bxyz", which carries the
  // old text, while the new first line gets number 0. last_line and last_col give the position
  // just behind the pasted text.
  Load(t, {"xyz"});
  TextLine* l = t.Line(0);
  l->SetNumber(40);
  t.MarkLine(l, TextLine_BREAKPOINT, true);
  uint32_t last_line, last_col;
  t.PasteArea("a\r\nb", 0, &last_line, 0, &last_col);
  EXPECT_EQ(Lines(t), (std::vector<std::string>{"a", "bxyz"}));
  EXPECT_EQ(t.Line(1)->Ident(), 1u);
  EXPECT_EQ(t.Line(1)->Number(), 40);
  EXPECT_EQ(t.Line(1)->Flags(), TextLine_BREAKPOINT);
  EXPECT_EQ(t.Line(0)->Number(), 0);
  EXPECT_EQ(last_line, 1u);
  EXPECT_EQ(last_col, 1u);
}

// CR LF, a lone CR and a lone LF each start a new line, and "\n\n" gives an empty line. The pasted
// text lands between < and >, so its last piece joins with ">".
TEST_F(TextObjTest, PasteSplitsAtEveryKindOfLineBreak) {
  Load(t, {"<>"});
  uint32_t last_line, last_col;
  const std::string text = "1\r\n2\r3\n" + S({ESC, '\n'}) + "4\n\n5";
  t.PasteArea(text.c_str(), 0, &last_line, 1, &last_col);
  // ESC followed by a line feed is a colour switch, not a break.
  EXPECT_EQ(RenderAll(t), (std::vector<std::string>{"<1", "2", "3", "4{c9}", "", "5>"}));
  EXPECT_EQ(last_line, 5u);
  EXPECT_EQ(last_col, 1u);
  EXPECT_EQ(t.Line(0)->Ident(), 1u);  // not pasted at column 0: the first line keeps its ident
}

// The pasted X takes no colour, but b and c keep colour 2 behind the inserted break.
TEST_F(TextObjTest, PasteInsideColouredTextKeepsTheRestColoured) {
  Load(t, {S({ESC, 3, 'a', 'b', 'c'})});
  uint32_t ll, lc;
  t.PasteArea("X\r\nY", 0, &ll, 1, &lc);
  EXPECT_EQ(RenderAll(t), (std::vector<std::string>{"a{c2}X", "Yb{c2}c{c2}"}));
}

TEST_F(TextObjTest, CopyAreaWithAndWithoutAttributes) {
  t.SetUseEnhancements(true);
  Load(t, {S({'a', ESC, 3, 'b', 'c'}), S({0x81, 'd', 'e'}), S({'f', 'g'})});
  const struct {
    uint32_t fl, ll, fc, lc;
    bool attrs;
    std::string text;
  } cases[] = {
      {0, 0, 1, 3, true, S({ESC, 3, 'b', 'c'})},
      {0, 0, 1, 1, true, S({ESC, 3})},
      {0, 2, 2, 1, true, S({ESC, 3, 'c', '\r', '\n', 0x81, 'd', 'e', '\r', '\n', 'f'})},
      {0, 1, 0, 0, true, S({'a', ESC, 3, 'b', 'c', '\r', '\n'})},
      {1, 1, 1, 2, true, S({0x81, 'e'})},
      {0, 1, 1, 2, false, S({'b', 'c', '\r', '\n', 0x81, 'd', 'e'})},
      {1, 1, 1, 2, false, S({0x81, 'e'})},
  };
  for (const auto& c : cases) {
    uint32_t size =
        c.attrs ? t.CopyArea(nullptr, 0, c.fl, c.ll, c.fc, c.lc) : t.CopyAreaPlain(nullptr, 0, c.fl, c.ll, c.fc, c.lc);
    // Called with no buffer, either copy returns the size it needs, with one byte for the
    // terminating NUL.
    EXPECT_EQ(size, c.text.size() + 1);
    // The buffer is filled with 'X', so every byte the copy writes, the NUL included, is checked.
    std::string buf(size, 'X');
    if (c.attrs)
      t.CopyArea(buf.data(), size, c.fl, c.ll, c.fc, c.lc);
    else
      t.CopyAreaPlain(buf.data(), size, c.fl, c.ll, c.fc, c.lc);
    EXPECT_EQ(buf, c.text + std::string(1, '\0'));
  }
  // Column 2 to column 1 on one line is a reversed area.
  EXPECT_THROW(t.CopyArea(nullptr, 0, 0, 0, 2, 1), SysAssertError);
  std::string small(3, 'X');
  EXPECT_THROW(t.CopyArea(small.data(), 3, 0, 0, 0, 3), SysAssertError);
}

// When the area starts at column 0, the line kept is the one holding the rest of the text, with
// its own ident. Deleting from (0,0) to (1,0) keeps idents 2 and 3, and deleting from (1,0) to
// (2,1) keeps 3 on "i".
TEST_F(TextObjTest, DeleteAreaJoinsLinesAndMovesIdentityAtColumnZero) {
  const struct {
    uint32_t fl, ll, fc, lc;
    std::vector<std::string> lines;
    std::vector<uint32_t> idents;
  } cases[] = {
      {0, 0, 1, 3, {"ad", "efg", "hi"}, {1, 2, 3}},
      {0, 0, 2, 2, {"abcd", "efg", "hi"}, {1, 2, 3}},  // an empty area deletes nothing
      {0, 1, 2, 1, {"abfg", "hi"}, {1, 3}},
      {0, 2, 1, 2, {"a"}, {1}},
      {0, 1, 0, 0, {"efg", "hi"}, {2, 3}},
      {1, 2, 0, 1, {"abcd", "i"}, {1, 3}},
      {0, 2, 4, 0, {"abcdhi"}, {1}},
  };
  for (const auto& c : cases) {
    TextObj text;
    Load(text, {"abcd", "efg", "hi"});
    // Each case gets a fresh text, and its action opens at the start of the area.
    ASSERT_TRUE(text.BeginAction(c.fl, c.fc));
    text.DeleteArea(c.fl, c.ll, c.fc, c.lc);
    text.EndAction();
    EXPECT_EQ(Lines(text), c.lines) << c.fl << "," << c.fc << "-" << c.ll << "," << c.lc;
    EXPECT_EQ(Idents(text), c.idents) << c.fl << "," << c.fc << "-" << c.ll << "," << c.lc;
  }
}

// Deleting from (0,1) to (1,1) removes b and c, but the ESC 4 and 0x82 codes that stood in front
// of c stay, so d and e keep colour 3 and e2.
TEST_F(TextObjTest, DeleteAreaKeepsTheStateOfTheJoinedRest) {
  t.SetUseEnhancements(true);
  Load(t, {S({'a', 'b'}), S({ESC, 4, 'c', 0x82, 'd', 'e'})});
  t.DeleteArea(0, 1, 1, 1);
  EXPECT_EQ(RenderAll(t), (std::vector<std::string>{"ad{c3,e2}e{c3,e2}"}));
}

// The area runs from (0,1) to (1,2), and column 2 is the end of "de", so deleting it leaves "a"
// and "f". Pasting the copy back at (0,1) must restore the same display and report (1,2) as its
// end.
TEST_F(TextObjTest, CopyThenPasteGivesTheSameDisplay) {
  t.SetUseEnhancements(true);
  Load(t, {S({'a', ESC, 3, 'b', 0x84, 'c'}), S({'d', ESC, 1, 'e'}), "f"});
  std::string copy = t.CopyAreaString(0, 1, 1, 2);
  std::vector<std::string> shown = RenderAll(t);
  t.DeleteArea(0, 1, 1, 2);
  EXPECT_EQ(RenderAll(t), (std::vector<std::string>{"a", "f"}));
  uint32_t ll, lc;
  t.PasteArea(copy.c_str(), 0, &ll, 1, &lc);
  EXPECT_EQ(RenderAll(t), shown);
  EXPECT_EQ(ll, 1u);
  EXPECT_EQ(lc, 2u);
}

// A loaded text: lines lending their bytes from the loader's buffer, lines
// kept in place and lines made with new, edited, undone, redone and
// removed; the buffer is written by nothing but the loader.
TEST_F(TextObjTest, LoadedLinesLendTheirBytesUntilTheyChange) {
  // Lines longer than TextBytes::kInline are expected to point into the loader's buffer, and
  // shorter ones to hold their own bytes.
  const std::vector<std::string> loaded = {"10 PRINT \"a line longer than fourteen\"", "20 END", "",
                                           "30 REM another loaded line lent from the file"};
  for (int round = 0; round < 2; ++round) {
    std::string file;
    // Each line is followed by a NUL in the buffer, which is why at moves on by the size plus 1.
    for (const std::string& l : loaded) file += l + '\0';
    auto buffer = std::make_unique<char[]>(file.size());
    std::memcpy(buffer.get(), file.data(), file.size());
    const std::string before(buffer.get(), file.size());
    // SUSPENDED keeps the appends out of the undo history.
    t.SetFlag(TextObj_SUSPENDED);
    const char* at = buffer.get();
    for (const std::string& l : loaded) {
      TextLine* line = t.AppendLoaded(at, static_cast<uint32_t>(l.size()), true);
      EXPECT_EQ(line->Bytes().Lent(), l.size() > TextBytes::kInline) << l;
      EXPECT_EQ(line->Columns(), l.size());
      at += l.size() + 1;
    }
    // Hold gives the text ownership of the buffer, so the lent bytes live as long as the text.
    t.Hold(std::move(buffer));
    new TextLine(t.LastLine(), TextLine_AFTER);  // a line of its own among them
    t.ClearFlag(TextObj_SUSPENDED);
    t.ClearUndo();
    // held is the first line's byte pointer, taken before the edits. It is compared with the copy
    // made in before, to show that the edits wrote elsewhere.
    const char* held = t.FirstLine()->Bytes().c_str();
    std::vector<std::string> all = loaded;
    all.emplace_back();
    ASSERT_EQ(Lines(t), all);

    Open();
    t.Line(0)->Insert(3, "X", TextAttr(&t));
    t.Line(3)->Delete(0, 3);
    uint32_t ll, lc;
    t.PasteArea("new\r\nlines ", 1, &ll, 2, &lc);
    t.DeleteArea(4, 5, 4, 0);
    Close();
    EXPECT_EQ(std::string_view(held, file.size()), before) << "the held bytes were written";
    const std::vector<std::string> edited = Lines(t);
    uint32_t line, col;
    t.Undo(&line, &col);
    EXPECT_EQ(Lines(t), all);
    t.Redo(&line, &col);
    EXPECT_EQ(Lines(t), edited);
    Open();
    while (t.FirstLine() != t.LastLine()) delete t.FirstLine()->Next();
    Close();
    t.Undo(&line, &col);  // the removed lines come back as lines of their own
    EXPECT_EQ(Lines(t), edited);
    // Clearing lets the second round load a new buffer into the same t.
    t.Clear();
  }
}

// Lines appended as read (runs of them in a row join) have no records until
// they are reached; the longest of them counts; Clear makes none of them.
TEST_F(TextObjTest, LinesAppendedAsReadAreMadeWhenReachedAndClearMakesNone) {
  // as the file reader leaves them: a NUL over each line end, a CR LF's LF
  // behind it
  const std::string file("first\0\nsecond\0third\0\0\na line longer than the rest\0", 50);
  // The buffer is a copy owned here until Hold takes it over.
  auto buffer = std::make_unique<char[]>(file.size());
  std::memcpy(buffer.get(), file.data(), file.size());
  const char* b = buffer.get();
  t.SetFlag(TextObj_SUSPENDED);
  // In the two calls below, the second pointer is where the run's last line starts: "third" at 14,
  // and the long line at 22. After it come the run's line count and its longest line, 6 for
  // "second" and 27.
  t.LoadingFrom(b, static_cast<uint32_t>(file.size()));
  t.AppendAsRead(b, b + 14, 3, 6);        // first, second, third
  t.AppendAsRead(b + 20, b + 22, 2, 27);  // "" and the long line, behind them
  t.AppendLoaded("", 0, false);
  t.Hold(std::move(buffer));
  t.ClearFlag(TextObj_SUSPENDED);
  t.ClearUndo();
  EXPECT_EQ(t.CheckChain(), "");
  EXPECT_EQ(t.LineCount(), 6u);
  EXPECT_EQ(t.Records(), 2u);
  // The size hint is the longest line plus 20, so 27 gives 47.
  EXPECT_EQ(t.MaxLineSize(), 27u + 20u);
  EXPECT_EQ(t.Line(3)->Bytes(), "");
  EXPECT_EQ(t.Records(), 3u);
  EXPECT_EQ(t.Line(4)->Prev()->Prev()->Bytes(), "third");
  EXPECT_EQ(t.Records(), 5u);
  // Clear keeps the ident counter, and it leaves nothing taken from the store.
  const uint32_t idents = t.LastIdent();
  t.Clear();
  EXPECT_EQ(t.LastIdent(), idents);
  EXPECT_EQ(t.Store().Taken(), 0u);
  EXPECT_EQ(t.CheckChain(), "");
}

// After Clear the new line gets ident 3, following the 1 and 2 used by "a" and "b".
TEST_F(TextObjTest, ClearEmptiesTextAndHistoryButNotTheIdentCounter) {
  Load(t, {"a", "b"});
  Open();
  t.Line(0)->Insert(0, "x", TextAttr(&t));
  Close();
  EXPECT_TRUE(t.CanUndo());
  t.Clear();
  EXPECT_EQ(t.LineCount(), 0u);
  EXPECT_EQ(t.FirstLine(), nullptr);
  EXPECT_FALSE(t.CanUndo());
  EXPECT_FALSE(t.IsModified());
  EXPECT_EQ(t.MaxLineSize(), 0u);
  Open();
  TextLine* l = new TextLine(&t);
  Close();
  EXPECT_EQ(l->Ident(), 3u);
}

// A recorded change sets modified and clears VALID. It also raises the size hint to the new
// longest line plus 20: "abcdefgh" has 8, so the hint is 28.
TEST_F(TextObjTest, ChangesMarkTheTextAndGrowTheLineSizeHint) {
  Load(t, {"abc"});
  t.SetFlag(TextObj_VALID);
  Open();
  t.Line(0)->Insert(3, "defgh", TextAttr(&t));
  Close();
  EXPECT_TRUE(t.IsModified());
  EXPECT_FALSE(t.TestFlag(TextObj_VALID));
  EXPECT_EQ(t.MaxLineSize(), 28u);
}

// Each call breaks one check, and the thrown error must carry exactly that check's expression. The
// Insert fails because no action is open.
TEST_F(TextObjTest, BrokenPreconditionsAreChecked) {
  Load(t, {"abc"});
  const struct {
    const char* expr;
    std::function<void()> call;
  } cases[] = {
      {"tstack->TestFlag(TextStack_IN_ACTION)", [&] { t.Line(0)->Insert(0, "x", TextAttr(&t)); }},
      {"uint64_t{col} + columns <= data_columns", [&] { t.Line(0)->Delete(2, 5); }},
      {"col <= data_columns", [&] { t.Line(0)->InsertNative(9, "x"); }},
      {"!\"TextLine::TextLine() invalid TextLineInsertMode\"", [&] { new TextLine(t.Line(0), 7); }},
      {"first_col <= last_col", [&] { t.DeleteArea(0, 0, 2, 1); }},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // This is reached only when the call did not throw.
      ADD_FAILURE() << c.expr;
    } catch (const SysAssertError& e) {
      EXPECT_EQ(e.expr, c.expr);
    }
  }
}

}  // namespace
