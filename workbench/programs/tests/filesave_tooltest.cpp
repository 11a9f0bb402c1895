// The environment's file layer saving through fileprobe, against what the
// machine does around a save: a file-size limit, and a signal that ends the
// program half-way. The old file stays whole and no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "limitrun.h"
#include "testsupport.h"

namespace {

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

class FileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    vtest::write_file(out_.file("old.txt"), "old\n");
    vtest::write_file(in_.file("big.txt"), std::string(kBig, 'x'));
  }
  // Bytes of the file saved: large enough that the save takes a moment.
  static constexpr size_t kBig = 16u << 20;
  vtest::TempDir profile_, in_, out_;
};

TEST_F(FileSave, AWritePastTheFileSizeLimitIsAFailureThatSaysSo) {
  vtest::RunOptions options;
  options.env["VARNICA_REGISTRY"] = profile_.path();
  options.env["QT_QPA_PLATFORM"] = "offscreen";
  vtest::RunResult r =
      vtest::run_limited("fileprobe", {"save", out_.file("old.txt"), in_.file("big.txt")}, 4096, options);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(vtest::read_file(out_.file("old.txt")), "old\n");
  EXPECT_EQ(names_in(out_.path()), std::vector<std::string>{"old.txt"});
}

// The signal arrives while the temporary file is there (a save that ended
// before it arrived is tried again): the probe ends by that signal, the old
// file whole and nothing beside it.
TEST_F(FileSave, AnEndingSignalLeavesNoTemporaryFile) {
  const std::string tool = vtest::tool_path("fileprobe");
  const std::string target = out_.file("old.txt"), source = in_.file("big.txt");
  const std::vector<std::string> kept = {"old.txt"};
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    bool ended_by_signal = false;
    for (int attempt = 0; attempt < 10 && !ended_by_signal; ++attempt) {
      std::fflush(nullptr);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("VARNICA_REGISTRY", profile_.path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(tool.c_str(), tool.c_str(), "save", target.c_str(), source.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      int status = 0;
      pid_t ended = 0;
      while (names_in(out_.path()) == kept && (ended = waitpid(pid, &status, WNOHANG)) == 0 &&
             std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (ended == 0) {
        kill(pid, signal_number);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
      }
      ended_by_signal = WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
      EXPECT_EQ(names_in(out_.path()), kept);
      if (ended_by_signal) {
        // A signal that comes while the finished file is renamed into place
        // ends the probe just after: the new file is then whole.
        const std::string now = vtest::read_file(target);
        EXPECT_TRUE(now == "old\n" || now.size() >= kBig) << "the file was left half-written";
      } else {
        vtest::write_file(target, "old\n");
      }
    }
    EXPECT_TRUE(ended_by_signal) << "every save ended before the signal";
  }
}

}  // namespace
