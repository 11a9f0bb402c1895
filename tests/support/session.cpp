/*
 * Runs randomized sessions over a range of seeds, each seed in a forked child where a GoogleTest
 * test hands a Session to the driver. The child writes its numbered actions and notes to a pipe;
 * the parent collects them under a timeout and, for a failed seed, prints the log with a replay
 * command. With --seed one seed runs in this process with the log echoed to standard error.
 * Session draws its numbers from xoshiro256** seeded through splitmix64, so a seed always replays
 * the same choices.
 */
#include "session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vtest {

namespace {

// Seconds each child may run; --seed-timeout overrides it.
constexpr int kDefaultSeedTimeoutSeconds = 300;
constexpr int kMillisecondsPerMinute = 60 * 1000;
constexpr int kPercent = 100;
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;

// Advances *x and returns a mixed value; used only to spread one seed over the four state words.
uint64_t splitmix64(uint64_t* x) {
  uint64_t z = (*x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// k must lie in 1..63; here it is 7 or 45.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Monotonic, so deadlines do not move with the wall clock.
long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Keeps writing after short writes and EINTR; any other error or a zero write ends it silently.
void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool parse_count(const char* text, uint64_t* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  // The whole text must be decimal: "12x" fails on *end, overflow fails on errno, and a leading
  // '-' is refused because strtoull would wrap it to a huge value.
  if (errno || *end || text[0] == '-') return false;
  *out = v;
  return true;
}

struct SessionArgs {
  uint64_t first = 0;
  uint64_t last = 0;
  bool replay = false;
  int actions = 0;
  long long minutes = 0;  // 0: no time limit
  int seed_timeout = kDefaultSeedTimeoutSeconds;
};

// Fills `args` from the command line that GoogleTest left; false (with a
// message) on an argument it does not know.
bool parse_args(int argc, char** argv, const SessionSpec& spec, SessionArgs* args) {
  args->first = spec.first_seed;
  // A spec with first_seed 1 and 100 seeds covers 1..100.
  args->last = spec.first_seed + static_cast<uint64_t>(spec.seeds) - 1;
  args->actions = spec.actions;
  // Every argument comes with its value: each step takes the two.
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    // A trailing name without its value leaves value null, so ok starts false and the argument is
    // refused.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    uint64_t n = 0;
    bool ok = value != nullptr;
    if (a == "--seeds") {
      ok = ok && parse_seed_range(value, &args->first, &args->last);
    } else if (a == "--seed") {
      ok = ok && parse_count(value, &n);
      args->first = args->last = n;
      args->replay = true;
    } else if (a == "--actions") {
      // The INT_MAX bound keeps the cast to int exact.
      ok = ok && parse_count(value, &n) && n > 0 && n <= INT_MAX;
      args->actions = static_cast<int>(n);
    } else if (a == "--minutes") {
      ok = ok && parse_count(value, &n) && n > 0 && n <= INT_MAX;
      args->minutes = static_cast<long long>(n);
    } else if (a == "--seed-timeout") {
      ok = ok && parse_count(value, &n) && n > 0 && n <= INT_MAX;
      args->seed_timeout = static_cast<int>(n);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: bad argument \"%s\"%s%s\n", argv[0], a.c_str(), value ? " " : "", value ? value : "");
      return false;
    }
  }
  // last is UINT64_MAX only after an open range such as "5-"; without a time limit that loop would
  // not end.
  if (args->last == UINT64_MAX && args->minutes == 0 && !args->replay) {
    std::fprintf(stderr, "%s: an open seed range needs --minutes\n", argv[0]);
    return false;
  }
  return true;
}

// Runs one seed in this process as a GoogleTest test; 0 when it passed.
int run_seed(const SessionSpec& spec, const SessionDriver& drive, uint64_t seed, int actions, int log_fd, bool echo) {
  std::string test_name = "seed_" + std::to_string(seed);
  testing::RegisterTest(("Session_" + spec.name).c_str(), test_name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                        [&drive, seed, actions, log_fd, echo]() -> testing::Test* {
                          struct SeedTest : testing::Test {
                            const SessionDriver& drive;
                            Session session;
                            SeedTest(const SessionDriver& d, uint64_t s, int n, int fd, bool e)
                                : drive(d), session(s, n, fd, e) {}
                            void TestBody() override { drive(session); }
                          };
                          return new SeedTest(drive, seed, actions, log_fd, echo);
                        });
  return RUN_ALL_TESTS();
}

struct SeedOutcome {
  bool passed = false;
  bool timed_out = false;
  int status = 0;
  std::vector<std::string> actions;  // the log's lines, notes too
  // Notes begin with spaces, so only numbered action lines count here.
  uint64_t played = 0;               // actions among them
};

// Reads the child's action lines until it closes the pipe or runs out of
// time, then reaps it.
SeedOutcome collect_child(pid_t pid, int fd, int timeout_seconds) {
  SeedOutcome out;
  std::string pending;
  // The deadline is fixed once; each poll waits only for the time left.
  long long deadline = now_ms() + timeout_seconds * 1000LL;
  char buf[4096];
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0) {
      out.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    // r of 0 is a poll timeout; the next turn sees the deadline passed.
    if (r <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes only once every write end is closed, which is why run_child closes the
    // parent's copy.
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      out.actions.push_back(pending.substr(0, nl));
      // rfind with position 0 tests for a prefix of two spaces.
      if (out.actions.back().rfind("  ", 0) != 0) ++out.played;
      pending.erase(0, nl + 1);
    }
  }
  // A last line without its newline is kept and marked.
  if (!pending.empty()) out.actions.push_back(pending + " (cut short)");
  ::close(fd);
  while (waitpid(pid, &out.status, 0) < 0 && errno == EINTR) {
  }
  out.passed = !out.timed_out && WIFEXITED(out.status) && WEXITSTATUS(out.status) == 0;
  return out;
}

std::string how_it_ended(const SeedOutcome& o, int timeout_seconds) {
  if (o.timed_out) return "ran longer than " + std::to_string(timeout_seconds) + " s and was killed";
  // Resulting text is, e.g., "ended by signal Segmentation fault".
  if (WIFSIGNALED(o.status)) return std::string("ended by signal ") + strsignal(WTERMSIG(o.status));
  return "exited with status " + std::to_string(WEXITSTATUS(o.status));
}

void report_failure(const char* program, const SessionSpec& spec, const SessionArgs& args, uint64_t seed,
                    const SeedOutcome& o) {
  std::string text = "\n=== " + spec.name + " session, seed " + std::to_string(seed) + ", " +
                     how_it_ended(o, args.seed_timeout) + " after " + std::to_string(o.played) + " action(s):\n";
  for (const std::string& line : o.actions) text += "  " + line + "\n";
  text += "=== replay: " + std::string(program) + " --seed " + std::to_string(seed);
  // --actions is added only when it differs from the spec, so the replay plays the same number of
  // actions.
  if (args.actions != spec.actions) text += " --actions " + std::to_string(args.actions);
  text += "\n\n";
  // Flushes standard output so earlier printed lines come before the report.
  std::fflush(stdout);
  write_all(STDERR_FILENO, text);
}

// Runs one seed in a child process; false when it could not start one.
bool run_child(const SessionSpec& spec, const SessionDriver& drive, const SessionArgs& args, uint64_t seed,
               SeedOutcome* outcome) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Flushed before fork so buffered text is not written twice, once by each process at exit.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // The child logs to the pipe's write end and does not echo.
    int rc = run_seed(spec, drive, seed, args.actions, fds[1], false);
    ::close(fds[1]);
    std::exit(rc);  // through exit, so that the leak checker runs
  }
  ::close(fds[1]);
  *outcome = collect_child(pid, fds[0], args.seed_timeout);
  return true;
}

}  // namespace

Session::Session(uint64_t seed, int actions, int log_fd, bool echo)
    : seed_(seed), actions_(actions), log_fd_(log_fd), echo_(echo) {
  uint64_t x = seed;
  // Each of the four state words comes from successive splitmix64 steps.
  for (uint64_t& s : state_) s = splitmix64(&x);
}

// A driver looping on more() stops at the action count or at the first failure.
bool Session::more() const { return played_ < actions_ && !testing::Test::HasFailure(); }

// Escapes control bytes, bytes above '~', '"' and '\\' as \xHH: a"b becomes "a\x22b".
std::string Session::quoted(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < kFirstPrintable || c > kLastPrintable || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void Session::log(const std::string& action) {
  // Counted before writing, so actions are numbered from 1 and played_ matches the log.
  ++played_;
  write_line(std::to_string(played_) + ". ", action);
}

// The space prefix keeps notes out of the parent's count of played actions.
void Session::note(const std::string& text) { write_line("     ", "> " + text); }

void Session::write_line(const std::string& prefix, const std::string& text) {
  std::string line;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Escaping control bytes keeps a newline in the text from splitting one log entry into two
    // lines.
    if (c < kFirstPrintable || c > kLastPrintable) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      line += hex;
    } else {
      line += static_cast<char>(c);
    }
  }
  line += '\n';
  // log_fd_ is -1 in a replay, where only the echo prints.
  if (log_fd_ >= 0) write_all(log_fd_, prefix + line);
  if (echo_) write_all(STDERR_FILENO, prefix + line);
}

uint64_t Session::next() {
  // xoshiro256**: small, fast and the same everywhere.
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int Session::below(int n) {
  if (n <= 1) return 0;
  // Gives 0..n-1; n of 1 or less gives 0 without drawing.
  return static_cast<int>(next() % static_cast<uint64_t>(n));
}

// Inclusive: between(3, 5) is 3 + below(3), one of 3, 4, 5; hi <= lo gives lo.
int Session::between(int lo, int hi) { return hi <= lo ? lo : lo + below(hi - lo + 1); }

// below(100) is 0..99, so 0 percent never and 100 always passes.
bool Session::chance(int percent) { return below(kPercent) < percent; }

// Accepts "N", "A-B" and "A-", the last open up to UINT64_MAX; "-5" fails because the empty first
// part does not parse, and B below A fails.
bool parse_seed_range(const std::string& text, uint64_t* first, uint64_t* last) {
  size_t dash = text.find('-');
  if (dash == std::string::npos) {
    uint64_t n = 0;
    if (!parse_count(text.c_str(), &n)) return false;
    *first = *last = n;
    return true;
  }
  uint64_t a = 0, b = UINT64_MAX;
  if (!parse_count(text.substr(0, dash).c_str(), &a)) return false;
  std::string rest = text.substr(dash + 1);
  if (!rest.empty() && !parse_count(rest.c_str(), &b)) return false;
  if (b < a) return false;
  *first = a;
  *last = b;
  return true;
}

int session_main(int argc, char** argv, const SessionSpec& spec, const SessionDriver& drive) {
  // Seed after seed, GoogleTest says only what failed; a replay tells all.
  bool replay = false;
  // InitGoogleTest then takes its own flags out of argv, leaving the rest to parse_args.
  for (int i = 1; i < argc; ++i) replay = replay || std::string(argv[i]) == "--seed";
  GTEST_FLAG_SET(brief, !replay);
  testing::InitGoogleTest(&argc, argv);
  SessionArgs args;
  if (!parse_args(argc, argv, spec, &args)) return 2;
  if (args.replay) {
    std::fprintf(stderr, "%s session, seed %llu, %d actions:\n", spec.name.c_str(),
                 static_cast<unsigned long long>(args.first), args.actions);
    return run_seed(spec, drive, args.first, args.actions, -1, true);
  }
  // stop_at of 0 means no limit; it is checked before each seed, so a running seed always
  // finishes.
  long long stop_at = args.minutes ? now_ms() + args.minutes * kMillisecondsPerMinute : 0;
  uint64_t seeds = 0, actions = 0, failed = 0;
  for (uint64_t seed = args.first;; ++seed) {
    if (stop_at && now_ms() >= stop_at) break;
    SeedOutcome outcome;
    if (!run_child(spec, drive, args, seed, &outcome)) {
      std::fprintf(stderr, "%s: cannot start a child for seed %llu: %s\n", argv[0],
                   static_cast<unsigned long long>(seed), std::strerror(errno));
      return 2;
    }
    ++seeds;
    actions += outcome.played;
    if (!outcome.passed) {
      ++failed;
      report_failure(argv[0], spec, args, seed, outcome);
    }
    // Checking after the run lets last be UINT64_MAX without ++seed wrapping to 0.
    if (seed == args.last) break;
  }
  // Seeds run consecutively, so the last one run is first + seeds - 1.
  std::printf("%s: %llu seeds (%llu..%llu), %llu actions, %llu failed\n", spec.name.c_str(),
              static_cast<unsigned long long>(seeds), static_cast<unsigned long long>(args.first),
              static_cast<unsigned long long>(args.first + seeds - 1), static_cast<unsigned long long>(actions),
              static_cast<unsigned long long>(failed));
  // Exit status 0 when all passed, 1 after a failed seed; 2 came earlier for bad arguments or a
  // failed fork.
  return failed ? 1 : 0;
}

}  // namespace vtest
