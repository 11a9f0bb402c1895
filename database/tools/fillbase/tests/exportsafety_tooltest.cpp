// drainbase's export files against what the machine does around them: a
// link another user left in a shared sticky folder, a file-size limit, and
// a signal that ends the run half-way. The old files stay whole and no
// temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/dbserver/compiled.h"
#include "tests/peers/dbserver/toolrun.h"
#include "limitrun.h"
#include "testsupport.h"

namespace {

using dbserver_test::run_tool;

// The shop database with `customers` customers.
class ExportSafety : public dbserver_test::ShopDatabase {
 protected:
  void Fill(int customers) {
    ASSERT_EQ(run_tool("forgeset", {db_}).exit_code, 0);
    std::string text;
    for (int i = 1; i <= customers; ++i) text += "\"C" + std::to_string(100000 + i) + "\",\"NAME\",\"CITY\"\n";
    vtest::write_file(in_.file("SHOP.001.exp"), text);
    vtest::RunResult r = run_tool("fillbase", {"-i", in_.path(), db_, "CUSTOMERS"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  vtest::TempDir in_, out_;
};

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

TEST_F(ExportSafety, NoLinkPlantedInASharedFolderIsFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs a privileged test (the rule: atomicfile_test)";
  Fill(2);
  const std::string shared = out_.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string secret = out_.file("secret");
  vtest::write_file(secret, "secret");
  // Another user's link to the victim's file, and a dangling link.
  ASSERT_EQ(symlink(secret.c_str(), (shared + "/all.exp").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/all.exp").c_str(), 4321, 4321), 0);
  ASSERT_EQ(symlink(out_.file("made").c_str(), (shared + "/new.exp").c_str()), 0);
  for (const char* name : {"all.exp", "new.exp"}) {
    vtest::RunResult r = run_tool("drainbase", {"-s", shared + "/" + name, db_, "CUSTOMERS"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  }
  // A set's file in a shared folder given by -o.
  ASSERT_EQ(symlink(secret.c_str(), (shared + "/SHOP.001.exp").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/SHOP.001.exp").c_str(), 4321, 4321), 0);
  vtest::RunResult r = run_tool("drainbase", {"-o", shared, db_, "CUSTOMERS"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(vtest::read_file(secret), "secret");
  EXPECT_FALSE(vtest::file_exists(out_.file("made")));
  EXPECT_EQ(names_in(shared), (std::vector<std::string>{"SHOP.001.exp", "all.exp", "new.exp"}));
}

TEST_F(ExportSafety, AWritePastTheFileSizeLimitIsAFailureThatSaysSo) {
  Fill(300);
  vtest::write_file(out_.file("SHOP.001.exp"), "old\n");
  vtest::write_file(out_.file("all.exp"), "old\n");
  for (const std::vector<std::string>& where :
       {std::vector<std::string>{"-s", out_.file("all.exp")}, std::vector<std::string>{"-o", out_.path()}}) {
    SCOPED_TRACE(where[0]);
    std::vector<std::string> args = where;
    args.insert(args.end(), {db_, "CUSTOMERS"});
    vtest::RunOptions options;
    options.env["LOGNAME"] = "tester";
    vtest::RunResult r = vtest::run_limited("drainbase", args, 4096, options);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(vtest::read_file(out_.file("SHOP.001.exp")), "old\n");
    EXPECT_EQ(vtest::read_file(out_.file("all.exp")), "old\n");
    EXPECT_EQ(names_in(out_.path()), (std::vector<std::string>{"SHOP.001.exp", "all.exp"}));
  }
}

// Starts drainbase with `args`, its output thrown away.
pid_t start_drainbase(const std::vector<std::string>& args) {
  const std::string tool = vtest::tool_path("drainbase");
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("LOGNAME", "tester", 1);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Whether `folder` holds a name other than `kept`.
bool holds_other_than(const std::string& folder, const std::vector<std::string>& kept) {
  return names_in(folder) != kept;
}

// The signal arrives while the export's temporary file is there (a run that
// ended before it arrived is tried again): the run ends by that signal, the
// old file whole and nothing beside it.
TEST_F(ExportSafety, AnEndingSignalLeavesNoTemporaryFile) {
  Fill(4000);
  const std::vector<std::string> kept = {"SHOP.001.exp", "all.exp"};
  vtest::write_file(out_.file("SHOP.001.exp"), "old\n");
  vtest::write_file(out_.file("all.exp"), "old\n");
  for (const char* where : {"-s", "-o"}) {
    const std::string written = where[1] == 's' ? out_.file("all.exp") : out_.file("SHOP.001.exp");
    // What a run that is not ended writes: a signal that comes while the
    // finished file is renamed into place ends the run just after, with the
    // new file whole.
    std::string whole;
    {
      int status = 0;
      pid_t pid = start_drainbase({where, where[1] == 's' ? out_.file("all.exp") : out_.path(), db_, "CUSTOMERS"});
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      whole = vtest::read_file(written);
      vtest::write_file(out_.file("SHOP.001.exp"), "old\n");
      vtest::write_file(out_.file("all.exp"), "old\n");
    }
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(where) + " " + std::to_string(signal_number));
      bool ended_by_signal = false;
      for (int attempt = 0; attempt < 10 && !ended_by_signal; ++attempt) {
        const std::string target = where[1] == 's' ? out_.file("all.exp") : out_.path();
        pid_t pid = start_drainbase({where, target, db_, "CUSTOMERS"});
        ASSERT_GT(pid, 0);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        pid_t ended = 0;
        while (!holds_other_than(out_.path(), kept) && (ended = waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < give_up)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (ended == 0) {
          kill(pid, signal_number);
          ASSERT_EQ(waitpid(pid, &status, 0), pid);
        }
        ended_by_signal = WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
        EXPECT_EQ(names_in(out_.path()), kept);
        const std::string now = vtest::read_file(written);
        if (ended_by_signal) {
          EXPECT_TRUE(now == "old\n" || now == whole) << "the file was left half-written";
        } else {
          vtest::write_file(out_.file("SHOP.001.exp"), "old\n");
          vtest::write_file(out_.file("all.exp"), "old\n");
        }
      }
      EXPECT_TRUE(ended_by_signal) << "every run ended before the signal";
    }
  }
}

}  // namespace
