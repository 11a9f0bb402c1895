// tessarine answers -help and -version as the other tools do, without a
// display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace {

TEST(TessarineCommandLine, HelpAndVersionNeedNoDisplay) {
  vtest::RunOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  const vtest::RunResult version = vtest::run("tessarine", {"-version"}, options);
  EXPECT_EQ(version.exit_code, 0) << version.err;
  EXPECT_NE(version.err.find(" TESSARINE "), std::string::npos) << version.err;
  const vtest::RunResult help = vtest::run("tessarine", {"-help"}, options);
  EXPECT_EQ(help.exit_code, 2) << help.err;
  EXPECT_NE(help.err.find("Usage: tessarine [file] [-nologo] [-p file] [-pt file printer]"), std::string::npos)
      << help.err;
}

// With no automation server built in, a start for one is refused at once
// with a message and a usage error's status, in place of a process without
// a window that nothing drives and nothing ends; so is a print form without
// its operands.
TEST(TessarineCommandLine, AutomatedStartsAndPrintFormsWithoutOperandsAreRefused) {
  vtest::TempDir home;
  vtest::RunOptions options;
  options.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"VARNICA_REGISTRY", home.file("profile")}};
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-embedding"}, "-embedding is refused: this build has no automation server"},
      {{"-Automation", "x.txt"}, "-Automation is refused: this build has no automation server"},
      {{"-nologo", "-p"}, "-p needs a file name"},
      {{"-pt", "x.txt"}, "-pt needs a file name and a printer name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const vtest::RunResult r = vtest::run("tessarine", c.args, options);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
