// The driver text's splitting into words and the lines of "zell.ini".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/formmorph/drvargs.h"
#include "dialogs/formmorph/fmtrace.h"
#include "dialogs/formmorph/zellini.h"
#include "testsupport.h"

namespace {

// One row of the splitting table: the text given to drv_split_arguments and the words it must
// return.
struct SplitCase {
  const char* name;  // the case's name in the test lists
  const char* text;
  std::vector<std::string> words;
};

// The name, not the text: a text with a tab, a quote or a last backslash
// would not survive into the test runner's list of cases.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class DriverSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DriverSplit, GivesTheWords) { EXPECT_EQ(drv_split_arguments(GetParam().text), GetParam().words); }

// The rows fix the rules: spaces and tabs separate words, double quotes group text and vanish even
// inside a word ("a\"b c\"d" gives "ab cd"), a backslash keeps the next character, a final
// backslash stays, single quotes keep double quotes, and "" gives an empty word.
INSTANTIATE_TEST_SUITE_P(
    Table, DriverSplit,
    ::testing::Values(SplitCase{"Plain", "@pc ConfigSection", {"@pc", "ConfigSection"}},
                      SplitCase{"Blanks", "  dlg://host:8011\t a  b ", {"dlg://host:8011", "a", "b"}},
                      SplitCase{"Empty", "", {}}, SplitCase{"OnlyBlanks", "   ", {}},
                      SplitCase{"Quoted", "x \"two words\" y", {"x", "two words", "y"}},
                      SplitCase{"QuotesInAWord", "x a\"b c\"d", {"x", "ab cd"}},
                      SplitCase{"Escapes", "x one\\ word \\\"q", {"x", "one word", "\"q"}},
                      SplitCase{"LastBackslash", "x trailing\\", {"x", "trailing\\"}},
                      SplitCase{"SingleQuotes", "x 'keep \"these\" quotes'", {"x", "keep \"these\" quotes"}},
                      SplitCase{"EmptyQuotes", "x \"\" y", {"x", "", "y"}}),
    [](const ::testing::TestParamInfo<SplitCase>& c) { return std::string(c.param.name); });

class ZellIni : public ::testing::Test {
 protected:
  void SetUp() override {
    // Traces of the lookups go to a scratch file, keeping them out of the test output; TearDown
    // restores the default stream.
    fm_set_trace_stream(std::tmpfile());
    path = dir.file("zell.ini");
    vtest::write_file(path,
                      "# the dialog servers\n"
                      "; another comment\n"
                      "[ pc ]\n"
                      "  runsrv =  buildhost:7001   ; the build machine\n"
                      "DLG = \"zelldlg://server:8011\"  # quoted\n"
                      "[zelldlg]\n"
                      "Service=9000\n"
                      "empty =\n"
                      "[Other]\n"
                      "runsrv = other\n");
  }
  void TearDown() override { fm_set_trace_stream(nullptr); }
  vtest::TempDir dir;
  std::string path;
};

TEST_F(ZellIni, LinesGiveTheirValues) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Sections and keys match regardless of case ("PC"/"dlg" find "[ pc ]" and "DLG"). Blanks around
  // names and values are trimmed, a trailing ";" or "#" comment is dropped, and surrounding double
  // quotes are removed. An empty value gives "" and not the fallback; a missing key or section
  // gives the fallback.
  const Case cases[] = {
      {"pc", "runsrv", "buildhost:7001"}, {"PC", "dlg", "zelldlg://server:8011"}, {"ZELLDLG", "service", "9000"},
      {"zelldlg", "empty", ""},           {"other", "runsrv", "other"},           {"pc", "missing", "fallback"},
      {"nowhere", "runsrv", "fallback"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zell_ini_get(path, c.section, c.key, "fallback"), c.value) << c.section << "/" << c.key;
  // A file that does not exist and an empty path both give the fallback.
  EXPECT_EQ(zell_ini_get(dir.file("none.ini"), "pc", "runsrv", "pc"), "pc");
  EXPECT_EQ(zell_ini_get("", "pc", "runsrv", "pc"), "pc");
}

}  // namespace
