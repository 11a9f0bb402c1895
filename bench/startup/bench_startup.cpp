// Start-up of the environment to its first painted main window, against a
// bare Qt main window measured in the same run. Each start is a fresh
// process (offscreen, on a scratch registry) that starts as tessarine does
// and tells of its first paint on its standard output; the time runs from
// the start of the process to that line. The medians of 30 starts of each
// are printed with their ratio, and beside them the processor time each
// start had used by its first paint (the start's own work: on a loaded
// machine the clock also counts the waits for a processor). A second
// reference, a Qt main window with a menu bar, a tool bar of theme icons and
// a status bar, shows what of the difference any window with text and icons
// pays (Qt's font database, first text and icon theme). The starts run in
// rounds of one of each; beside the ratio of the medians the median of the
// rounds' own ratios is printed, which a machine whose speed drifts during
// the run moves less.
//
// Usage: bench_startup [runs]   (default 30: with fewer rounds the ratio
// moves by a few hundredths from run to run on a machine whose pace drifts)
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "workbench/tessarine/startprobe.h"
#include "bench/support/benchtemp.h"

extern char** environ;

namespace {

struct Start {
  double ms = -1;   // from starting the probe to its report of the first paint
  double cpu = -1;  // the processor time the probe reported
};

// One start; ms stays -1 when it failed.
Start RunOnce(const char* self, const char* mode) {
  Start start;
  int out[2];
  if (pipe(out) != 0) return start;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(mode), nullptr};
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return start;
  }
  std::string said;
  char buffer[64];
  double ms = -1;
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
    const size_t at = said.find("painted ");
    if (ms < 0 && at != std::string::npos && said.find('\n', at) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      start.cpu = std::atof(said.c_str() + at + 8);
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) start.ms = ms;
  return start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int kDefaultRuns = 30;

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const StartProbe what = std::strcmp(argv[2], "bare") == 0   ? StartProbe::kBareWindow
                            : std::strcmp(argv[2], "bars") == 0 ? StartProbe::kWindowWithBars
                                                                : StartProbe::kEnvironment;
    return Tessarine_RunToFirstPaint(argc, argv, what);
  }
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string dir_template = Bench_TempTemplate("bench-startup");
  char* dir = dir_template.data();
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("VARNICA_REGISTRY", dir, 1);
  std::vector<double> bare, bars, env, bare_cpu, bars_cpu, env_cpu, round_bare, round_bars;
  for (int i = 0; i < runs; ++i) {
    const Start b = RunOnce(argv[0], "bare");
    const Start w = RunOnce(argv[0], "bars");
    const Start e = RunOnce(argv[0], "tessarine");
    if (b.ms < 0 || w.ms < 0 || e.ms < 0) {
      std::fprintf(stderr, "bench_startup: a start failed\n");
      return 1;
    }
    bare.push_back(b.ms);
    bars.push_back(w.ms);
    env.push_back(e.ms);
    round_bare.push_back(e.ms / b.ms);
    round_bars.push_back(e.ms / w.ms);
    bare_cpu.push_back(b.cpu);
    bars_cpu.push_back(w.cpu);
    env_cpu.push_back(e.cpu);
  }
  const double mb = Median(bare), mw = Median(bars), me = Median(env);
  const double cb = Median(bare_cpu), cw = Median(bars_cpu), ce = Median(env_cpu);
  std::printf("bare Qt main window: %.1f ms, processor %.1f ms (medians of %d)\n", mb, cb, runs);
  std::printf("with menus and bars: %.1f ms, processor %.1f ms\n", mw, cw);
  std::printf("tessarine:           %.1f ms, processor %.1f ms\n", me, ce);
  std::printf("ratio:               %.2f, processor %.2f\n", mb > 0 ? me / mb : 0.0, cb > 0 ? ce / cb : 0.0);
  std::printf("ratio to menus/bars: %.2f, processor %.2f\n", mw > 0 ? me / mw : 0.0, cw > 0 ? ce / cw : 0.0);
  std::printf("rounds' ratios:      %.2f to the bare window, %.2f to menus/bars (medians)\n", Median(round_bare),
              Median(round_bars));
  std::string rm = std::string("rm -rf ") + dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
