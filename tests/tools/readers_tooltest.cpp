// Every tool that reads a named file, given a folder in its place: it says
// "Is a directory" and ends with 1, having read nothing, as it does for any
// file it cannot read; none takes the folder for an empty file and goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/peers/dbserver/compiled.h"
#include "testsupport.h"

namespace {

class ToolReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry folder is made fresh inside dir_, so mkdir must succeed; every run finds it
    // through VARNICA_REGISTRY, set in Run.
    ASSERT_EQ(mkdir(registry_.c_str(), 0700), 0);
    // Each name is made a folder, covering the bare name and the suffixed names the runs below
    // give, so whichever of them a tool opens is a directory.
    for (const char* name : {"folder", "folder.PROG", "folder.SFA", "folder.idm", "folder.dlg", "data"})
      ASSERT_EQ(mkdir(dir_.file(name).c_str(), 0700), 0);
    // A folder where fillbase's -i data expects the CUSTOMERS data file, so that run meets a
    // directory, not a missing file.
    ASSERT_EQ(mkdir(dir_.file("data/SHOP.001.exp").c_str(), 0700), 0);
    ASSERT_EQ(dbserver_test::compile_schema(server_, dbserver_test::client_fixture("shop.schema")).exit_code, 0);
    db_ = dbserver_test::db_operand(server_, "SHOP");
    // The database sets must exist, or the fillbase runs could fail on the database before they
    // reach their input.
    ASSERT_EQ(Run("forgeset", {db_}).exit_code, 0);
  }

  vtest::RunResult Run(const std::string& tool, const std::vector<std::string>& args) {
    vtest::RunOptions options = vtest::in_folder(dir_.path());
    options.timeout_seconds = 30;
    options.env["LOGNAME"] = "tester";
    options.env["VARNICA_REGISTRY"] = registry_;
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    return vtest::run(tool, args, options);
  }

  vtest::TempDir dir_;
  // Built from dir_, which is declared above it and so is initialized first; swapping these
  // members would use an unmade TempDir.
  std::string registry_ = dir_.file("registry");
  dbserver_test::StandIn server_;
  std::string db_;
};

TEST_F(ToolReaders, AFolderIsNoFileToRead) {
  const std::string plugins = vtest::bin_dir() + "/../lib";
  const struct {
    const char* tool;
    std::vector<std::string> args;
  } runs[] = {
      {"store", {"-n", "folder"}},
      {"list", {"folder"}},
      {"flowprime", {"folder"}},
      {"flowtally", {"folder"}},
      {"linkforge", {"folder"}},
      {"schema", {"-n", "folder"}},
      {"catadmin", {"-v", "folder"}},
      {"fillbase", {"-s", "folder", db_}},
      {"fillbase", {"-r", "folder", "-i", "data", db_}},
      {"fillbase", {"-i", "data", db_, "CUSTOMERS"}},
      {"fileprobe", {"read", "folder"}},
      {"dlghost", {"-p", plugins, "dump", "folder.idm"}},
      {"dlghost", {"-p", plugins, "dump", "folder.dlg"}},
  };
  for (const auto& run : runs) {
    const vtest::RunResult r = Run(run.tool, run.args);
    std::string shown = run.tool;
    for (const std::string& a : run.args) shown += " " + a;
    // EXPECT, not ASSERT, so every run in the table is tried even after one fails; `shown` names
    // the failing command line.
    EXPECT_EQ(r.exit_code, 1) << shown << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Is a directory"), std::string::npos) << shown << "\n" << r.out << r.err;
  }
}

}  // namespace
