// The database operand's form is checked alike by every tool that opens a
// database, before a session exists: one mistake, one message, status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace {

TEST(DatabaseOperand, EveryToolRefusesAMalformedOperandWithTheSameMessage) {
  const char* const tools[] = {"probebase", "blankset", "forgeset", "scrapbase",
                               "drainbase", "fillbase", "relmap",   "layoutdump"};
  struct Case {
    std::string operand;
    std::string message;
  };
  const Case cases[] = {
      {"a/", "illegal database name: no name after \"/\""},
      {"127.0.0.1:1/", "illegal database name: no name after \"/\""},
      {std::string(80, 'h') + "/DB", "illegal database name: server part longer than 79 characters"},
  };
  for (const char* tool : tools) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tool) + " " + c.operand.substr(0, 20));
      vtest::RunResult r = vtest::run(tool, {c.operand}, {});
      EXPECT_EQ(r.exit_code, 1) << r.err;
      const std::string line = vtest::tool_path(tool) + ": " + c.message + "\n";
      ASSERT_GE(r.err.size(), line.size()) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line) << r.err;
      EXPECT_EQ(r.err.find("Fatal error"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
