// tessarine's command line: a flag is a flag wherever it stands, and the
// print flags take the plain arguments that follow them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workbench/shell/startoptions.h"

namespace {

// Every order of the arguments, the print flag's operands kept in their
// order behind it (they are the plain arguments that follow it).
std::vector<std::vector<std::string>> Orders(const std::vector<std::string>& others,
                                             const std::vector<std::string>& print) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> all = others;
  all.insert(all.end(), print.begin(), print.end());
  std::sort(all.begin(), all.end());
  do {
    // The print operands come after their flag and in their order.
    std::vector<size_t> at;
    for (const std::string& p : print) {
      at.push_back(static_cast<size_t>(std::find(all.begin(), all.end(), p) - all.begin()));
    }
    if (std::is_sorted(at.begin(), at.end())) out.push_back(all);
  } while (std::next_permutation(all.begin(), all.end()));
  return out;
}

TEST(StartOptions, FlagsAreFlagsInEveryOrderAndPrintFlagsTakeThePlainArgumentsAfterThem) {
  struct Case {
    std::vector<std::string> others;
    std::vector<std::string> print;  // the print flag and its operands
    const char* file;
    const char* printer;
  };
  const Case cases[] = {
      {{"-nologo"}, {"-p", "/w/hello.PROG"}, "/w/hello.PROG", ""},
      {{"-nologo"}, {"-pt", "/w/hello.PROG", "office"}, "/w/hello.PROG", "office"},
      {{"-NoLogo", "--nologo"}, {"-PT", "/w/a.txt", "laser"}, "/w/a.txt", "laser"},
      {{"-nologo", "/w/plain.txt"}, {}, "/w/plain.txt", ""},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args : Orders(c.others, c.print)) {
      std::string line;
      for (const std::string& a : args) line += a + " ";
      SCOPED_TRACE(line);
      const StartOptions start = StartOptions_Parse(args);
      EXPECT_EQ(start.error, "");
      EXPECT_FALSE(start.splash);
      EXPECT_EQ(start.print, !c.print.empty());
      EXPECT_EQ(start.file, c.file);
      EXPECT_EQ(start.printer, c.printer);
    }
  }
}

TEST(StartOptions, APrintFlagWithoutItsPlainArgumentsIsAnError) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"-p"}, "-p needs a file name"},
      {{"-p", "-nologo"}, "-p needs a file name"},
      {{"/w/a.txt", "-p"}, "-p needs a file name"},
      {{"-pt", "/w/a.txt", "-nologo"}, "-pt needs a file name and a printer name"},
      {{"-nologo", "-Pt"}, "-Pt needs a file name and a printer name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(StartOptions_Parse(c.args).error, c.error);
  }
  // A plain start, and one with a file only.
  EXPECT_TRUE(StartOptions_Parse({}).splash);
  EXPECT_EQ(StartOptions_Parse({}).file, "");
  const StartOptions open = StartOptions_Parse({"/w/b.txt"});
  EXPECT_FALSE(open.print);
  EXPECT_EQ(open.file, "/w/b.txt");
  EXPECT_EQ(StartOptions_Parse({"-embedding"}).automation, "-embedding");
}

}  // namespace
