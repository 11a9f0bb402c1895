// A malformed database operand (no name after "/", a server part of 80
// characters) goes to idb_open as every operand does: each tool that opens a
// database ends with the fatal-error report of status -11, status 1. The
// tools that name files after their database pass an empty operand on too;
// the others refuse it themselves ("illegal database name").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace {

TEST(DatabaseOperand, EveryToolReportsAMalformedOperandAsTheOpenRefusedIt) {
  struct Tool {
    const char* name;
    const char* step;   // the fatal-error report's step text
    bool passes_empty;  // an empty operand goes to the open as well
  };
  const Tool tools[] = {{"probebase", "opening data base", false}, {"blankset", "opening data base", false},
                        {"forgeset", "opening data base", false},  {"scrapbase", "opening data base", false},
                        {"drainbase", "opening database", true},   {"fillbase", "opening database", true},
                        {"relmap", "opening database", false},     {"layoutdump", "opening database", false}};
  for (const Tool& tool : tools) {
    std::vector<std::string> operands = {"a/", "127.0.0.1:1/", std::string(80, 'h') + "/DB"};
    if (tool.passes_empty) operands.push_back("");
    for (const std::string& operand : operands) {
      SCOPED_TRACE(std::string(tool.name) + " " + operand.substr(0, 20));
      vtest::RunResult r = vtest::run(tool.name, {operand}, {});
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_NE(r.err.find(std::string("Fatal error #-11 while ") + tool.step + "\n"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Bad database id [-11]\n"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("illegal database name"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
