// Opening the maximal program of bench/store (32,767 lines, references by
// label, stored by `store`) as a program document, from a local file and
// from the stand-in program server in the same run, interleaved, median of
// 15 rounds each, then compiling it back. Prints the time and lines per
// second of each, the server's time over the local one, and the local open
// of half the program against the whole (time at 2N over N: about 2 when
// opening is linear); beside each ratio of medians, the median of each
// round's own ratio, which holds better on a machine busy with other work,
// and the benchmark's own processor time with its ratio (the environment's
// side alone: the stand-in server is a process of its own; on a busy
// machine an open longer than a time slice waits its turn on the clock,
// and its processor time does not).
//
// Usage: bench_progopen [lines]   (default 32767)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/benchpeer.h"
#include "platform/registry.h"
#include "program_text.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/programs/progdocmodel.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvhost.h"
#include "bench/support/benchclock.h"
#include "bench/support/benchtemp.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median of the rounds' own ratios a[i] / b[i].
double median_ratio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> q;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) q.push_back(a[i] / b[i]);
  return median(q);
}

// Stores `lines` generated lines as DIR/NAME.PROG; false when store failed.
bool store_program(const std::string& dir, const std::string& name, int lines) {
  std::string source = dir + "/" + name + ".txt";
  {
    std::ofstream out(source);
    for (const std::string& l : bench_program::generate(lines, true)) out << l << '\n';
  }
  return bench_run({bench_bin_dir() + "/store", "-o", dir + "/" + name, source}) == 0;
}

// Seconds to open `path` as a program document, on the clock and in this
// process's processor time; -1 when it failed.
BenchTimes open_once(const char* path, int expect_lines) {
  ProgDocHost host;
  CfgSettings config;
  ProgDocModel doc(&host, config);
  const auto t0 = Clock::now();
  const double p0 = Bench_ProcessorSeconds();
  const bool ok = doc.Open(path, CfgFileMode_Auto);
  const double p = Bench_ProcessorSeconds() - p0;
  const double t = since(t0);
  if (!ok || doc.Text().LineCount() != static_cast<uint32_t>(expect_lines)) return {};
  return {t, p};
}

// One step's rounds.
struct Rounds {
  std::vector<double> clock, processor;
  void add(const BenchTimes& t) {
    clock.push_back(t.clock);
    processor.push_back(t.processor);
  }
  bool failed() const { return *std::min_element(clock.begin(), clock.end()) < 0; }
};

}  // namespace

int main(int argc, char** argv) {
  int lines = bench_program::kMaxLines;
  if (argc > 1) lines = std::atoi(argv[1]);
  if (lines < 16 || lines > bench_program::kMaxLines) {
    std::fprintf(stderr, "bench_progopen: lines must be 16..%d\n", bench_program::kMaxLines);
    return 2;
  }
  std::string dir_template = Bench_TempTemplate("bench_progopen");
  if (!mkdtemp(dir_template.data())) return 1;
  const std::string dir = dir_template;
  setenv(REG_ENV_DIRECTORY, dir.c_str(), 1);
  SrvHost app(argc, argv);
  int status = 1;
  {
    BenchStandIn server(bench_bin_dir() + "/progserver", {"--root", dir});
    const int half = lines / 2;
    if (server.port == 0 || !store_program(dir, "whole", lines) || !store_program(dir, "half", half)) {
      std::fprintf(stderr, "bench_progopen: could not store the program or start the stand-in\n");
    } else {
      std::string entry = Cfg_ListAppendUnique("Server", "localhost");
      Cfg_PutString(entry.c_str(), "Service", std::to_string(server.port).c_str());
      Cfg_PutString(entry.c_str(), "Login", "bench");
      const std::string local = dir + "/whole.PROG", remote = "localhost://whole.PROG", local_half = dir + "/half.PROG";
      open_once(local.c_str(), lines);  // warms the caches and the connection
      open_once(remote.c_str(), lines);
      Rounds t_local, t_remote, t_half;
      for (int i = 0; i < kRounds; ++i) {
        t_local.add(open_once(local.c_str(), lines));
        t_remote.add(open_once(remote.c_str(), lines));
        t_half.add(open_once(local_half.c_str(), half));
      }
      ProgDocHost host;
      CfgSettings config;
      ProgDocModel doc(&host, config);
      doc.Open(local.c_str(), CfgFileMode_Auto);
      auto t0 = Clock::now();
      int errors = doc.Compile();
      double t_compile = since(t0);

      bool failed = errors != 0 || t_local.failed() || t_remote.failed() || t_half.failed();
      double l = median(t_local.clock), r = median(t_remote.clock), h = median(t_half.clock), n = lines;
      double pl = median(t_local.processor), pr = median(t_remote.processor), ph = median(t_half.processor);
      std::printf("%d lines, median of %d interleaved rounds\n", lines, kRounds);
      std::printf("%-34s %10s %12s %8s %8s %10s %8s\n", "step", "seconds", "lines/s", "ratio", "rounds'", "processor",
                  "ratio");
      std::printf("%-34s %10.4f %12.0f %8s %8s %10.4f %8s\n", "open a local file", l, n / l, "1.00", "", pl, "1.00");
      std::printf("%-34s %10.4f %12.0f %8.2f %8.2f %10.4f %8.2f\n", "open from the program server", r, n / r, r / l,
                  median_ratio(t_remote.clock, t_local.clock), pr, pr / pl);
      std::printf("%-34s %10.4f %12.0f %8.2f %8.2f %10.4f %8.2f\n", "open half the program (2N/N)", h, half / h, l / h,
                  median_ratio(t_local.clock, t_half.clock), ph, pl / ph);
      std::printf("%-34s %10.4f %12.0f %8s\n", "compile it back", t_compile, n / t_compile, "");
      if (failed) std::printf("failures: %d compile errors, or an open failed\n", errors);
      status = failed ? 1 : 0;
    }
    app.Net().CloseAll();
  }
  bench_run({"/bin/rm", "-rf", dir});
  return status;
}
