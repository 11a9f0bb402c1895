/*
 * Tests the source-reading helpers. store_read_line splits a FILE into lines with a status each,
 * and store_position numbers them. store_control_parse recognises "#" and "$" control lines, and
 * store_expand_tabs expands tabs within STORE_LINE_MAX. store_cut_extension trims names, and
 * store_error_report formats messages. read_all gathers every line until the end or an error, once
 * through a memory stream and once through a real file, so both read paths meet the same
 * expectations.
 */
#include "language/store_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// Holds one line's status and a copy of its text, taken by length so NUL bytes inside a line
// survive.
struct ReadResult {
  StoreReadStatus status;
  std::string text;
};

// The two ways a source is read: a stream that is no regular file (a line
// at a time), and a regular file (a large piece at a time).
enum class Input { kStream, kFile };
// Each table-driven test loops over both inputs, so every case is checked on both read paths.
constexpr Input kInputs[] = {Input::kStream, Input::kFile};

// Reads every line of `bytes` through a memory stream, or from a file.
std::vector<ReadResult> read_all(const std::string& bytes, Input input = Input::kStream) {
  std::vector<ReadResult> result;
  // Declared outside the branch so the written file still exists while it is read back.
  vtest::TempDir dir;
  FILE* in = nullptr;
  if (input == Input::kFile) {
    const std::string name = dir.file("source.txt");
    // Binary mode keeps CR and NUL bytes exactly as given in the test data.
    FILE* out = std::fopen(name.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    // The EXPECT above already records the failure; an empty result then fails the caller's size
    // check.
    if (out == nullptr) return result;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    // Closing flushes the written bytes before the same name is reopened for reading.
    std::fclose(out);
    in = std::fopen(name.c_str(), "rb");
  } else {
    in = bytes.empty() ? std::fopen("/dev/null", "r") : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
  }
  EXPECT_NE(in, nullptr);
  if (in == nullptr) return result;
  StoreSourceLine line;
  for (;;) {
    // STORE_READ_END is never recorded; STORE_READ_TOO_LONG is recorded and reading goes on;
    // STORE_READ_ERROR is recorded and then ends the loop.
    StoreReadStatus s = store_read_line(in, &line);
    if (s == STORE_READ_END) break;
    // Built from line.length rather than a NUL end, so "a\0b" comes back as three characters.
    result.push_back({s, std::string(line.text, line.length)});
    if (s == STORE_READ_ERROR) break;
  }
  std::fclose(in);
  return result;
}

TEST(StoreReadLine, LineEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty input", "", {}},
      {"plain lines", "10 A=1\n20 END\n", {"10 A=1", "20 END"}},
      {"last line without line end", "10 A=1\n20 END", {"10 A=1", "20 END"}},
      {"CR before LF dropped", "10 A=1\r\n\r\n20 END\r\n", {"10 A=1", "", "20 END"}},
      {"CR elsewhere kept", "A\rB\n", {"A\rB"}},
      {"empty lines counted", "\n\nX\n", {"", "", "X"}},
  };
  for (Input input : kInputs)
    for (const Case& c : cases) {
      std::vector<ReadResult> got = read_all(c.bytes, input);
      // ASSERT stops this test before the index loop could run past the shorter vector.
      ASSERT_EQ(got.size(), c.lines.size()) << c.what;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].status, STORE_READ_LINE) << c.what;
        EXPECT_EQ(got[i].text, c.lines[i]) << c.what;
      }
    }
}

// A file is read a piece at a time: lines that cross the end of a piece, a
// line longer than several pieces, NUL bytes and a last line without its
// line end come back as a stream gives them.
TEST(StoreReadLine, FileInPiecesReadsAsAStream) {
  // 20000 lines whose lengths vary with i % 13, so line ends fall at many different offsets.
  std::string many;
  for (int i = 0; i < 20000; ++i)
    many += std::to_string(i) + " PRINT " + std::string(static_cast<size_t>(i % 13), 'x') + "\n";
  // Lengths just below, at and above 16384 and 65536 put line ends and CR LF pairs on both sides
  // of those sizes. The last case passes 23 explicitly because the literal holds NUL bytes, and 23
  // covers it up to "END".
  const std::string cases[] = {
      many,
      many + "last",
      std::string(200000, 'a') + "\nnext\n" + std::string(70000, 'b'),
      std::string(16383, 'e') + "\n" + std::string(16384, 'f') + "\r\n" + std::string(16382, 'g') + "\r\n",
      std::string(65535, 'c') + "\n" + std::string(65536, 'd') + "\r\n\n",
      std::string("10 PRINT \"a\0b\"\n\0\n20 END", 23),
  };
  for (const std::string& bytes : cases) {
    std::vector<ReadResult> stream = read_all(bytes, Input::kStream);
    std::vector<ReadResult> file = read_all(bytes, Input::kFile);
    // The stream result is the reference the file path must match line for line.
    ASSERT_EQ(file.size(), stream.size()) << bytes.size();
    for (std::size_t i = 0; i < file.size(); ++i) {
      EXPECT_EQ(file[i].status, stream[i].status) << bytes.size() << " line " << i;
      EXPECT_EQ(file[i].text, stream[i].text) << bytes.size() << " line " << i;
    }
  }
}

// longest is exactly STORE_LINE_MAX characters, the largest line reported as STORE_READ_LINE.
TEST(StoreReadLine, LengthLimitReportsOnceAndDropsTheRest) {
  const std::string longest(STORE_LINE_MAX, 'a');
  // The longest line fits, also with CR LF after it.
  for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string()}) {
    // With no line end, no "next" line is appended, so only one result is expected.
    std::vector<ReadResult> got = read_all(longest + end + (end.empty() ? "" : "next\n"));
    ASSERT_EQ(got.size(), end.empty() ? 1u : 2u);
    EXPECT_EQ(got[0].status, STORE_READ_LINE);
    EXPECT_EQ(got[0].text.size(), std::size_t(STORE_LINE_MAX));
  }
  // One more character, or a line many times too long: one report, and the
  // rest of that line never comes back as a line of its own.
  for (std::size_t extra : {std::size_t(1), std::size_t(3000)}) {
    // For extra 1 or 3000, the excess before "\n" must vanish with the report, leaving "next" as
    // the second result.
    std::string bytes = longest + std::string(extra, 'b') + "\nnext\n";
    std::vector<ReadResult> got = read_all(bytes);
    ASSERT_EQ(got.size(), 2u) << extra;
    EXPECT_EQ(got[0].status, STORE_READ_TOO_LONG);
    // The report carries the first STORE_LINE_MAX characters of the overlong line.
    EXPECT_EQ(got[0].text, longest);
    EXPECT_EQ(got[1].status, STORE_READ_LINE);
    EXPECT_EQ(got[1].text, "next");
  }
  // Too long and ending without a line end.
  std::vector<ReadResult> got = read_all(longest + "bb");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, STORE_READ_TOO_LONG);
}

TEST(StoreReadLine, ReadFailureIsReported) {
  // On POSIX, opening a directory for reading succeeds, but reading from it fails with EISDIR.
  FILE* in = std::fopen("/", "r");  // a folder: reading it fails
  ASSERT_NE(in, nullptr);
  StoreSourceLine line;
  EXPECT_EQ(store_read_line(in, &line), STORE_READ_ERROR);
  std::fclose(in);
}

// Numbering starts at 1; store_position_set makes the next call return the given number, and
// counting continues from there.
TEST(StorePosition, DirectiveMovesTheNextLine) {
  StorePosition pos;
  EXPECT_EQ(store_position_next(&pos), 1);
  EXPECT_EQ(store_position_next(&pos), 2);
  store_position_set(&pos, 40);
  EXPECT_EQ(store_position_next(&pos), 40);
  EXPECT_EQ(store_position_next(&pos), 41);
}

// The leading space in " # 40" makes it an ordinary line, so "#" counts only in the first column.
// The name after "#" ends at the first space, quotes included. "$LINE" accepts 1 to 32767 and is
// case-sensitive. A space before the comma, or a non-number after it, leaves the default increment
// of 10. "$TAB" takes 0 and up.
TEST(StoreControlParse, Lines) {
  struct Case {
    const char* text;
    StoreControlKind kind;
    long number;
    long increment;
    const char* name;     // null: no name
    const char* message;  // for errors
  } cases[] = {
      {"10 PRINT 1", STORE_CTL_NONE, 0, 0, nullptr, nullptr},
      {" # 40", STORE_CTL_NONE, 0, 0, nullptr, nullptr},
      {"# 40", STORE_CTL_POSITION, 40, 0, nullptr, nullptr},
      {"#40 lib/part.txt", STORE_CTL_POSITION, 40, 0, "lib/part.txt", nullptr},
      {"# 7 \"a b\" 3", STORE_CTL_POSITION, 7, 0, "\"a", nullptr},
      {"#", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
      {"# x 40", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
      {"# 99999999999", STORE_CTL_ERROR, 0, 0, nullptr, "Bad line number"},
      {"$LINE100", STORE_CTL_LINE, 100, 10, nullptr, nullptr},
      {"$LINE100,5", STORE_CTL_LINE, 100, 5, nullptr, nullptr},
      {"$LINE 100, 5", STORE_CTL_LINE, 100, 5, nullptr, nullptr},
      {"$LINE100 ,5", STORE_CTL_LINE, 100, 10, nullptr, nullptr},
      {"$LINE100,x", STORE_CTL_LINE, 100, 10, nullptr, nullptr},
      {"$LINE32767,1", STORE_CTL_LINE, 32767, 1, nullptr, nullptr},
      {"$LINE0", STORE_CTL_ERROR, 0, 0, nullptr, "Bad line number"},
      {"$LINE-5,1", STORE_CTL_ERROR, 0, 0, nullptr, "Bad line number"},
      {"$LINE32768", STORE_CTL_ERROR, 0, 0, nullptr, "Bad line number"},
      {"$LINE10,0", STORE_CTL_ERROR, 0, 0, nullptr, "Bad line increment"},
      {"$LINE10,-2", STORE_CTL_ERROR, 0, 0, nullptr, "Bad line increment"},
      {"$LINE", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
      {"$line100", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
      {"$TAB4", STORE_CTL_TAB, 4, 0, nullptr, nullptr},
      {"$TAB 0", STORE_CTL_TAB, 0, 0, nullptr, nullptr},
      {"$TAB99", STORE_CTL_TAB, 99, 0, nullptr, nullptr},
      {"$TAB", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
      {"$", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
      {"$PAGE", STORE_CTL_ERROR, 0, 0, nullptr, "Unknown control directive"},
  };
  for (const Case& c : cases) {
    StoreControl ctl = store_control_parse(c.text, std::strlen(c.text));
    EXPECT_EQ(ctl.kind, c.kind) << c.text;
    // When the kind is wrong, the field checks would only add noise, so they are skipped.
    if (ctl.kind != c.kind) continue;
    switch (c.kind) {
      case STORE_CTL_POSITION:
        EXPECT_EQ(ctl.number, c.number) << c.text;
        EXPECT_EQ(ctl.has_name, c.name != nullptr) << c.text;
        if (c.name) {
          EXPECT_EQ(ctl.name, c.name) << c.text;
        }
        break;
      case STORE_CTL_LINE:
        EXPECT_EQ(ctl.number, c.number) << c.text;
        EXPECT_EQ(ctl.increment, c.increment) << c.text;
        break;
      case STORE_CTL_TAB: EXPECT_EQ(ctl.number, c.number) << c.text; break;
      case STORE_CTL_ERROR: EXPECT_STREQ(ctl.message, c.message) << c.text; break;
      case STORE_CTL_NONE: break;
    }
  }
}

TEST(StoreControlParse, LengthBoundsTheScan) {
  // The number stops where the given length ends, not at a later NUL.
  const char text[] = "$LINE12345";
  // Length 7 covers "$LINE12", so the digits "345" beyond it are ignored.
  StoreControl ctl = store_control_parse(text, 7);
  ASSERT_EQ(ctl.kind, STORE_CTL_LINE);
  EXPECT_EQ(ctl.number, 12);
}

// Tabs move to the next multiple of width: "1234567\t" at column 7 gets one space to reach 8,
// while "12345678\t" at column 8 gets a full 8. A width of 0 or less leaves tabs untouched.
TEST(StoreExpandTabs, Columns) {
  struct Case {
    std::string in;
    long width;
    std::string out;
  } cases[] = {
      {"1234567\tX", 8, "1234567 X"},
      {"12345678\tX", 8, "12345678        X"},
      {"\tX", 8, "        X"},
      {"A\t\tB", 4, "A       B"},
      {"A\tB", 1, "A B"},
      {"A\tB", 0, "A\tB"},
      {"A\tB", -3, "A\tB"},
      {"no tabs", 8, "no tabs"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(store_expand_tabs(c.in.data(), c.in.size(), c.width, &out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in << " width " << c.width;
  }
}

TEST(StoreExpandTabs, LimitAfterExpansion) {
  std::string out;
  // 505 characters and a tab run to column 512: too long.
  std::string in = std::string(505, 'x') + "\t";
  // 505 characters plus a tab at width 8 reach column 512, past the 510-character limit.
  EXPECT_FALSE(store_expand_tabs(in.data(), in.size(), 8, &out));
  // 502 characters and a tab land at 504.. exactly 510 with six more characters.
  in = std::string(502, 'x') + "\t" + "123456";
  // 502 characters plus a tab reach column 504, and six more characters make exactly 510, which
  // equals STORE_LINE_MAX.
  ASSERT_TRUE(store_expand_tabs(in.data(), in.size(), 8, &out));
  EXPECT_EQ(out.size(), std::size_t(STORE_LINE_MAX));
  in += "7";
  EXPECT_FALSE(store_expand_tabs(in.data(), in.size(), 8, &out));
  // A huge width never allocates its spaces.
  in = "A\tB";
  // The result is refused by the limit check instead of building two billion spaces.
  EXPECT_FALSE(store_expand_tabs(in.data(), in.size(), 2000000000L, &out));
}

// Only a dot after the last '/' starts an extension: "dir.d/prog" and "./prog" are unchanged, and
// ".hidden" is cut to an empty name.
TEST(StoreCutExtension, Names) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"prog.txt", "prog"},
      {"prog", "prog"},
      {"a.b.c", "a.b"},
      {"dir.d/prog", "dir.d/prog"},
      {"dir.d/prog.src", "dir.d/prog"},
      {"./prog", "./prog"},
      {".hidden", ""},
  };
  for (const Case& c : cases) {
    std::string name = c.in;
    store_cut_extension(&name);
    EXPECT_EQ(name, c.out) << c.in;
  }
}

// Multi-line form: the source line, a caret after `column` spaces, the message, and then "tool:
// name, line n". Here column 11 gives eleven spaces, column 0 puts the caret first, and -1 drops
// the caret line. The one-line form keeps only the location and the message.
TEST(StoreErrorReport, BothForms) {
  const std::string line = "10 PRINT (1";
  EXPECT_EQ(
      store_error_report(STORE_ERRORS_MULTI_LINE, "store", line.data(), line.size(), "SYNTAX ERROR", 11, "prog", 10),
      "10 PRINT (1\n           ^\nSYNTAX ERROR\nstore: prog, line 10\n");
  EXPECT_EQ(
      store_error_report(STORE_ERRORS_MULTI_LINE, "store", line.data(), line.size(), "SYNTAX ERROR", 0, "prog", 3),
      "10 PRINT (1\n^\nSYNTAX ERROR\nstore: prog, line 3\n");
  EXPECT_EQ(store_error_report(STORE_ERRORS_MULTI_LINE, "store", "$X", 2, "Unknown control directive", -1, "stdin", 7),
            "$X\nUnknown control directive\nstore: stdin, line 7\n");
  EXPECT_EQ(
      store_error_report(STORE_ERRORS_ONE_LINE, "store", line.data(), line.size(), "SYNTAX ERROR", 11, "prog", 10),
      "store: prog, line 10: SYNTAX ERROR\n");
}

}  // namespace
