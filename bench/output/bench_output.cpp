// Run-time output in the Debug tab: a program under the debugger (the
// stand-in run-time, zazovadi) sends N one-line output messages, against
// the same N lines in one message, each in a debug session of the
// environment offscreen with the output pane open (dbgprobe: set up, run to
// the end, the Debug tab's lines read back). A session whose program sends
// nothing is measured too and taken off both, so that the ratio compares
// the output alone. Each session is measured in processor time, the
// environment's own (the goal's figure: what the environment does with the
// output) and with the run-time's (which pays a write for each message
// it sends), steady on a loaded machine, and on the clock. Prints the
// median of the rounds of each and the ratios (many messages / one
// message) beyond the session without output, with the ratios of the whole
// sessions beside them: when the one message costs less than the sessions
// vary, its cost beyond comes out at or below 0, and that ratio is "n/a"
// with the reason.
//
// Paced: P messages, each followed by a pause of 1 ms in the program, so
// that they arrive one at a time and each pass of the event loop has one
// to show (the tab takes its lines and repaints at most once a frame
// interval); against the same pauses followed by one message of the P
// lines.
//
// Usage: bench_output [lines] [rounds] [paced lines]   (default 8000, 5, 2000)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/benchpeer.h"
#include "bench/support/benchratio.h"
#include "bench/support/benchtemp.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A script that stops once at the start, then sends `lines` lines of output
// in one message or a message a line (none for 0), and ends. With `paced`
// each line has a pause of 1 ms: after its message, or before the one
// message.
std::string Script(const std::string& prog, int lines, bool one_message, bool paced = false) {
  std::string s = "stop " + prog + " 0 1 0 PRINT 1||MAIN\n";
  if (lines == 0) return s;
  if (one_message) {
    if (paced)
      for (int i = 0; i < lines; ++i) s += "sleep 1\n";
    s += "output ";
    for (int i = 0; i < lines; ++i) s += (i ? "|" : "") + std::string("line ") + std::to_string(i + 1);
    return s + "\n";
  }
  for (int i = 0; i < lines; ++i) s += "output line " + std::to_string(i + 1) + (paced ? "\nsleep 1\n" : "\n");
  return s;
}

double ChildrenCpu() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

struct Took {
  double seconds = -1;  // on the clock; negative on failure
  double cpu = 0;       // processor seconds of the session's processes
  double own = 0;       // processor seconds of the environment alone
};

// One session of dbgprobe on the script. The Debug tab's lines it prints
// go to `out`, which must then hold `lines` lines of output.
Took Session(const std::string& dir, const std::string& script, int lines) {
  const std::string script_file = dir + "/script.txt", out = dir + "/out.txt";
  std::ofstream(script_file) << script;
  const double cpu0 = ChildrenCpu();
  const auto t0 = Clock::now();
  const int status =
      bench_run({bench_bin_dir() + "/dbgprobe", "setup", "--script " + script_file + " p", "run", "usage"}, out);
  Took took;
  took.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  took.cpu = ChildrenCpu() - cpu0;
  std::ifstream in(out);
  int got = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| line ", 0) == 0) ++got;
    if (line.rfind("usage ", 0) == 0) took.own = std::atof(line.c_str() + 6);
  }
  // Each line arrives as a message and on the run-time's standard output.
  if (status != 0 || got < lines) {
    std::fprintf(stderr, "bench_output: a session failed (status %d, %d of %d lines)\n", status, got, lines);
    took.seconds = -1;
  }
  return took;
}

// The medians of the rounds of one kind of session.
struct Medians {
  std::vector<Took> rounds;
  double Seconds() const {
    std::vector<double> v;
    for (const Took& t : rounds) v.push_back(t.seconds);
    return Median(v);
  }
  double Cpu() const {
    std::vector<double> v;
    for (const Took& t : rounds) v.push_back(t.cpu);
    return Median(v);
  }
  double Own() const {
    std::vector<double> v;
    for (const Took& t : rounds) v.push_back(t.own);
    return Median(v);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 8000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const int paced = argc > 3 ? std::atoi(argv[3]) : 2000;
  if (lines <= 0 || rounds <= 0 || paced < 0) {
    std::fprintf(stderr, "usage: bench_output [lines] [rounds] [paced lines]\n");
    return 2;
  }
  std::string dir_template = Bench_TempTemplate("bench-output");
  char* dir = dir_template.data();
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("VARNICA_REGISTRY", dir, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string prog = std::string(dir) + "/p.PROG";
  Medians none, many, one, paced_many, paced_one;
  for (int r = 0; r < rounds; ++r) {
    none.rounds.push_back(Session(dir, Script(prog, 0, false), 0));
    many.rounds.push_back(Session(dir, Script(prog, lines, false), lines));
    one.rounds.push_back(Session(dir, Script(prog, lines, true), lines));
    if (paced) {
      paced_many.rounds.push_back(Session(dir, Script(prog, paced, false, true), paced));
      paced_one.rounds.push_back(Session(dir, Script(prog, paced, true, true), paced));
    }
    for (const Medians* m : {&none, &many, &one, &paced_many, &paced_one})
      if (!m->rounds.empty() && m->rounds.back().seconds < 0) return 1;
  }
  std::printf(
      "bench_output: %d lines, medians of %d sessions: processor time of the environment, with the\n"
      "run-time's, on the clock\n",
      lines, rounds);
  std::printf("  %-28s %7.3f s %7.3f s %7.3f s\n", "session without output:", none.Own(), none.Cpu(), none.Seconds());
  auto beyond = [&none](const Medians& m, const std::string& what) {
    const BenchCosts b{{m.Own() - none.Own(), m.Cpu() - none.Cpu(), m.Seconds() - none.Seconds()}};
    std::printf("  %-28s %7.3f s %7.3f s %7.3f s beyond it\n", what.c_str(), b.figures[0], b.figures[1], b.figures[2]);
    return b;
  };
  auto whole = [](const Medians& m) { return BenchCosts{{m.Own(), m.Cpu(), m.Seconds()}}; };
  const BenchCosts m = beyond(many, std::to_string(lines) + " one-line messages:");
  const BenchCosts o = beyond(one, "one message of " + std::to_string(lines) + ":");
  std::printf("%s\n", Bench_RatioLine("ratio:", m, o, whole(many), whole(one)).c_str());
  if (paced) {
    const BenchCosts pm = beyond(paced_many, std::to_string(paced) + " paced messages:");
    const BenchCosts po = beyond(paced_one, "one message after pauses:");
    std::printf("%s\n", Bench_RatioLine("paced ratio:", pm, po, whole(paced_many), whole(paced_one)).c_str());
  }
  const std::string rm = std::string("rm -rf ") + dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
