#include "standin.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace vtest {

StandIn::StandIn(const std::string& program, const std::vector<std::string>& options) {
  log_path_ = dir_.file(program + ".log");
  std::vector<std::string> args = {tool_path(program), "--stdin", "--log", log_path_};
  args.insert(args.end(), options.begin(), options.end());
  int in[2], out[2];
  // O_CLOEXEC keeps these pipe ends out of the peer; dup2 onto 0 and 1 gives the peer its own
  // copies without that flag.
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("pipe");
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execv(argv[0], argv.data());
    // Reached only when execv fails: the parent then reads an empty line, gets port 0 and throws.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  stdin_fd_ = in[1];
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  try {
    // A line that is not a number counts as port 0, so the peer is stopped and the constructor
    // throws with the line.
    port_ = line.empty() ? 0 : std::stoi(line);
  } catch (const std::exception&) {
    port_ = 0;
  }
  if (port_ <= 0) {
    stop();
    throw std::runtime_error(program + " did not start: " + line);
  }
}

StandIn::~StandIn() { stop(); }

namespace {

// How often a stop sent to a peer is looked for.
constexpr int kStopPollMs = 1;

// Whether every thread of process `pid` is stopped. A stop sent to a
// process reaches one of its threads first, which then stops the others:
// until it has run, another thread may still answer a request.
bool all_threads_stopped(pid_t pid) {
  // A missing task folder (the process has gone) sets `ec`, and the function gives false. The
  // state letter is taken after the last ')' because the command name may itself hold spaces or
  // ')'.
  std::error_code ec;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command's closing parenthesis.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    if (state != 'T' && state != 't') return false;
  }
  return !ec;
}

}  // namespace

void StandIn::signal(int sig) const {
  if (pid_ <= 0) return;
  ::kill(pid_, sig);
  if (sig != SIGSTOP) return;
  // Polls every millisecond for up to kEventWaitMs and returns at the deadline even if some thread
  // still runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventWaitMs);
  while (!all_threads_stopped(pid_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
}

void StandIn::stop() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
  if (pid_ <= 0) return;
  int status;
  // 200 polls of 10 ms give the peer two seconds to end by itself before SIGKILL. pid_ = -1 makes
  // a later stop() a no-op.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Before the peer has created its log, this gives "".
std::string StandIn::log() const { return file_exists(log_path_) ? read_file(log_path_) : ""; }

bool StandIn::wait_for_log(const std::string& text, int timeout_ms) const {
  return wait_until([&] { return log().find(text) != std::string::npos; }, timeout_ms);
}

}  // namespace vtest
