// dlghost with the scripted plug-in: a script file copies to itself, the
// dump shows the model, boxes go to standard error and exit codes tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "limitrun.h"
#include "testsupport.h"

namespace {

const char kScript[] =
    "# a script dialog\n"
    "const 1 BIG = 5\n"
    "begin dlg Dialog # the dialog\n"
    "  prop title = \"Hello\"\n"
    "  prop style = BIG\n"
    "  begin ok Button\n"
    "    prop caption = \"OK\"\n"
    "  end\n"
    "end\n";

std::string PluginDir() { return std::filesystem::path(MODULE_TESTPLUG).parent_path().string(); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Dlghost : public ::testing::Test {
 protected:
  vtest::RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-p", PluginDir()};
    all.insert(all.end(), args.begin(), args.end());
    return vtest::run("dlghost", all, vtest::in_folder(tmp.path()));
  }
  vtest::TempDir tmp;
};

TEST_F(Dlghost, CopyOfAScriptRoundTrips) {
  vtest::write_file(tmp.file("in.tsd"), kScript);
  vtest::RunResult r = Run({"copy", "in.tsd", "out.tsd"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Slurp(tmp.file("out.tsd")), kScript);
  r = Run({"copy", tmp.file("out.tsd"), tmp.file("again.tsd")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Slurp(tmp.file("again.tsd")), kScript);
}

TEST_F(Dlghost, DumpListsObjectsValuesConstantsAndKeptLines) {
  vtest::write_file(tmp.file("in.tsd"), kScript);
  vtest::RunResult r = Run({"dump", "in.tsd"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* want :
       {"object dlg class=Dialog", "  object dlg.ok class=Button", "value title = \"Hello\" serial=-1 line=4",
        "value style = 5 serial=", "BIG = 5", "kept line=1 blanks=0 flags=0 [# a script dialog]",
        "kept line=3 blanks=0 flags=1 [ # the dialog]"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}

TEST_F(Dlghost, ListShowsThePluginsAndTheirTypes) {
  vtest::RunResult r = Run({"list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("ide-testplug 300 \"Test Script Plug-In\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  .tsd \"Test Script Dialog\" source writable"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  .tsi \"Test Script Import\" import"), std::string::npos) << r.out;
}

TEST_F(Dlghost, FailuresAndUsage) {
  vtest::write_file(tmp.file("bad.tsd"), "begin dlg Dialog\n  prop width = -1\nend\n");
  vtest::RunResult r = Run({"copy", "bad.tsd", "out.tsd"});
  EXPECT_EQ(r.exit_code, 1);
  // The message names the document by its path, made once from the name typed.
  EXPECT_NE(r.err.find("Dialog Plug-In: " + (std::filesystem::canonical(tmp.path()) / "bad.tsd").string() +
                       ", line 2:\nUnable to set negative object dimension.\nPath=\"dlg\""),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(tmp.file("out.tsd")));
  r = Run({"dump", "nothing.xyz"});
  EXPECT_EQ(r.exit_code, 1);
  vtest::write_file(tmp.file("in.tsd"), kScript);
  r = Run({"copy", "in.tsd", tmp.file("no/such/dir/out.tsd")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Save File [1]"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"copy", "in.tsd"}).exit_code, 2);
  EXPECT_EQ(Run({"frobnicate"}).exit_code, 2);
  EXPECT_EQ(vtest::run("dlghost", {}).exit_code, 2);
}

// What a command prints is its result: output that could not be written
// ends the run with 1 and the reason, whichever command printed it.
// A plug-in that cannot start for want of memory ends every command with
// the message and 1 before it reads, prints or writes anything: without it
// another plug-in could take the file, or a name its type would give.
TEST_F(Dlghost, APluginShortOfMemoryEndsTheCommand) {
  vtest::TempDir plugins;
  for (const char* module : {MODULE_TESTPLUG, MODULE_TESTPLUG_N200})
    std::filesystem::copy_file(module, plugins.file(std::filesystem::path(module).filename().string()));
  vtest::write_file(tmp.file("in.tsd"), kScript);
  for (const char* when : {"TESTPLUG_GET_NOMEM", "TESTPLUG_INIT_NOMEM"}) {
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"list"}, {"dump", "in.tsd"}, {"copy", "in.tsd", "out.tsd"}}) {
      SCOPED_TRACE(std::string(when) + " " + command[0]);
      vtest::RunOptions o = vtest::in_folder(tmp.path());
      o.env[when] = "ide-n200";
      std::vector<std::string> args{"-p", plugins.path()};
      args.insert(args.end(), command.begin(), command.end());
      vtest::RunResult r = vtest::run("dlghost", args, o);
      EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("dlghost: Out of memory\n"), std::string::npos) << r.err;
      EXPECT_FALSE(vtest::file_exists(tmp.file("out.tsd")));
      // Without the shortage the same command does its work.
      o.env.erase(when);
      r = vtest::run("dlghost", args, o);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      std::remove(tmp.file("out.tsd").c_str());
    }
  }
}

TEST_F(Dlghost, LostOutputIsAFailureOfEveryCommand) {
  vtest::write_file(tmp.file("in.tsd"), kScript);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, std::vector<std::string>{"dump", "in.tsd"},
        std::vector<std::string>{"-version"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> all = args;
    if (args[0] != "-version") all.insert(all.begin(), {"-p", PluginDir()});
    vtest::RunResult r = vtest::run_limited("dlghost", all, -1, vtest::in_folder(tmp.path()), "/dev/full");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("dlghost: Write error on standard output: No space left on device\n"), std::string::npos)
        << r.err;
  }
}

// A dialog larger than the file-size limit: the copy, and the dump written
// to a file, end with 1 and "File too large"; the old file stays whole.
TEST_F(Dlghost, AWritePastTheFileSizeLimitIsAFailureThatSaysSo) {
  std::string big = "begin dlg Dialog\n";
  for (int i = 0; i < 200; ++i)
    big +=
        "  begin b" + std::to_string(i) + " Button\n    prop caption = \"button " + std::to_string(i) + "\"\n  end\n";
  big += "end\n";
  vtest::write_file(tmp.file("in.tsd"), big);
  vtest::write_file(tmp.file("out.tsd"), "old");
  const vtest::RunOptions options = vtest::in_folder(tmp.path());
  vtest::RunResult r = vtest::run_limited("dlghost", {"-p", PluginDir(), "copy", "in.tsd", "out.tsd"}, 4096, options);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(tmp.file("out.tsd")), "old");
  r = vtest::run_limited("dlghost", {"-p", PluginDir(), "dump", "in.tsd"}, 4096, options, tmp.file("dump.txt"));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("dlghost: Write error on standard output: "), std::string::npos) << r.err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dump.txt", "in.tsd", "out.tsd"}));
}

// The designer's saves follow no link another user left in a shared sticky
// folder, nor a dangling one there.
TEST_F(Dlghost, ASaveFollowsNoLinkPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs a privileged test (the rule: atomicfile_test)";
  vtest::write_file(tmp.file("in.tsd"), kScript);
  const std::string shared = tmp.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  vtest::write_file(tmp.file("secret"), "secret");
  ASSERT_EQ(symlink(tmp.file("secret").c_str(), (shared + "/out.tsd").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/out.tsd").c_str(), 4321, 4321), 0);
  ASSERT_EQ(symlink(tmp.file("made.tsd").c_str(), (shared + "/new.tsd").c_str()), 0);
  for (const char* name : {"shared/out.tsd", "shared/new.tsd"}) {
    vtest::RunResult r = Run({"copy", "in.tsd", name});
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.err.find("Save File [1]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Slurp(tmp.file("secret")), "secret");
  EXPECT_FALSE(std::filesystem::exists(tmp.file("made.tsd")));
}

}  // namespace
