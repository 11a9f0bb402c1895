// What the language tools do with the files they write: an existing output
// file keeps its mode, a link another user left in a shared sticky folder is
// not followed, and a write past the file-size limit ends the run with the
// reason ("File too large"), the old file whole and no temporary file left.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "limitrun.h"
#include "testsupport.h"

namespace {

using vtest::run;
using vtest::RunOptions;
using vtest::RunResult;

constexpr long kLimit = 4096;  // the file-size limit of the runs, well below every output

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A folder with a program of many lines stored in it (prog.PROG, larger than
// the limit) and linkforge declarations whose glue is larger too.
class ToolWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string source, decls;
    for (int i = 0; i < 800; ++i) source += "PRINT \"line " + std::to_string(i) + " of a long program\"\n";
    for (int i = 0; i < 200; ++i) decls += "YqDLL function" + std::to_string(i) + "(YqInt a, YqReal *b);\n";
    vtest::write_file(dir_.file("prog.txt"), source);
    vtest::write_file(dir_.file("decl.h"), decls);
    RunResult r = run("store", {"-o", "prog", "prog.txt"}, vtest::in_folder(dir_.path()));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_GT(vtest::read_file(dir_.file("prog.PROG")).size(), static_cast<size_t>(kLimit));
  }
  RunResult tool(const std::string& name, const std::vector<std::string>& args, long limit = -1,
                 const std::string& out_file = "") {
    return vtest::run_limited(name, args, limit, vtest::in_folder(dir_.path()), out_file);
  }
  vtest::TempDir dir_;
};

// linkforge -o and flowprime keep the mode of the file they replace, as the
// other writers do.
TEST_F(ToolWrites, AnOutputFileKeepsItsMode) {
  for (mode_t mode : {mode_t{0600}, mode_t{0640}}) {
    SCOPED_TRACE(mode);
    for (const char* name : {"glue.c", "prog.SFA"}) {
      vtest::write_file(dir_.file(name), "old");
      ASSERT_EQ(chmod(dir_.file(name).c_str(), mode), 0);
    }
    RunResult r = tool("linkforge", {"-o", "glue.c", "decl.h"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    r = tool("flowprime", {"prog"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* name : {"glue.c", "prog.SFA"}) {
      EXPECT_EQ(mode_of(dir_.file(name)), mode) << name;
      EXPECT_NE(vtest::read_file(dir_.file(name)), "old") << name;
    }
  }
}

// Another user's link in a shared sticky folder, and a dangling link there:
// linkforge -o refuses both and writes nothing anywhere.
TEST_F(ToolWrites, LinkforgeFollowsNoLinkPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs a privileged test (the rule: atomicfile_test)";
  const std::string shared = dir_.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  vtest::write_file(dir_.file("secret"), "secret");
  ASSERT_EQ(symlink(dir_.file("secret").c_str(), (shared + "/glue.c").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/glue.c").c_str(), 4321, 4321), 0);
  ASSERT_EQ(symlink(dir_.file("made.c").c_str(), (shared + "/new.c").c_str()), 0);
  for (const char* name : {"shared/glue.c", "shared/new.c"}) {
    RunResult r = tool("linkforge", {"-o", name, "decl.h"});
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE((r.err + r.out).find("Permission denied"), std::string::npos) << r.err << r.out;
  }
  EXPECT_EQ(vtest::read_file(dir_.file("secret")), "secret");
  EXPECT_FALSE(vtest::file_exists(dir_.file("made.c")));
  EXPECT_EQ(names_in(shared), (std::vector<std::string>{"glue.c", "new.c"}));
}

// Each tool that writes a file, and list writing its listing to one: past
// the limit the run ends with 1 and the reason, not killed by SIGXFSZ.
TEST_F(ToolWrites, AWritePastTheFileSizeLimitIsAFailureThatSaysSo) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    const char* file;  // the file written, "old" before the run
    bool to_stdout;    // written as the tool's standard output
  } cases[] = {
      {"store", {"-o", "out", "prog.txt"}, "out.PROG", false},
      {"linkforge", {"-o", "glue.c", "decl.h"}, "glue.c", false},
      {"flowprime", {"prog"}, "prog.SFA", false},
      {"list", {"prog"}, "listing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string file = dir_.file(c.file);
    vtest::write_file(file, "old");
    const std::vector<std::string> before = names_in(dir_.path());
    RunResult r = tool(c.tool, c.args, kLimit, c.to_stdout ? file : "");
    EXPECT_EQ(r.exit_code, 1) << r.err << r.out;
    EXPECT_NE((r.err + r.out).find("File too large"), std::string::npos) << r.err << r.out;
    if (!c.to_stdout) {
      EXPECT_EQ(vtest::read_file(file), "old");
    }
    EXPECT_EQ(names_in(dir_.path()), before);
  }
}

}  // namespace
