// Run-time output in the Debug tab: a program under the debugger (the
// stand-in run-time, zazovadi) sends N one-line output messages, against
// the same N lines in one message, each in a debug session of the
// environment offscreen with the output pane open (dbgprobe: set up, run to
// the end, the Debug tab's lines read back). A session whose program sends
// nothing is measured too and taken off both, so that the ratio compares
// the output alone. Prints the median of the rounds of each and the ratio
// (many messages / one message).
//
// Paced: P messages, each followed by a pause of 1 ms in the program, so
// that they arrive one at a time and each pass of the event loop has one
// to show (the tab repaints once a pass); against the same pauses followed
// by one message of the P lines.
//
// Usage: bench_output [lines] [rounds] [paced lines]   (default 8000, 3, 2000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/benchpeer.h"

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

// Seconds for one session of dbgprobe on the script; negative on failure.
// The Debug tab's lines it prints go to `out`, which must then hold
// `lines` lines of output.
double Session(const std::string& dir, const std::string& script, int lines) {
  const std::string script_file = dir + "/script.txt", out = dir + "/out.txt";
  std::ofstream(script_file) << script;
  const auto t0 = Clock::now();
  const int status = bench_run({bench_bin_dir() + "/dbgprobe", "setup", "--script " + script_file + " p", "run"}, out);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::ifstream in(out);
  int got = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("| line ", 0) == 0) ++got;
  // Each line arrives as a message and on the run-time's standard output.
  if (status != 0 || got < lines) {
    std::fprintf(stderr, "bench_output: a session failed (status %d, %d of %d lines)\n", status, got, lines);
    return -1;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 8000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const int paced = argc > 3 ? std::atoi(argv[3]) : 2000;
  if (lines <= 0 || rounds <= 0 || paced < 0) {
    std::fprintf(stderr, "usage: bench_output [lines] [rounds] [paced lines]\n");
    return 2;
  }
  char dir[] = "/tmp/bench-output-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("VARNICA_REGISTRY", dir, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string prog = std::string(dir) + "/p.PROG";
  std::vector<double> none, many, one, paced_many, paced_one;
  for (int r = 0; r < rounds; ++r) {
    const double n = Session(dir, Script(prog, 0, false), 0);
    const double m = Session(dir, Script(prog, lines, false), lines);
    const double o = Session(dir, Script(prog, lines, true), lines);
    const double pm = paced ? Session(dir, Script(prog, paced, false, true), paced) : 0;
    const double po = paced ? Session(dir, Script(prog, paced, true, true), paced) : 0;
    if (n < 0 || m < 0 || o < 0 || pm < 0 || po < 0) return 1;
    none.push_back(n);
    many.push_back(m);
    one.push_back(o);
    paced_many.push_back(pm);
    paced_one.push_back(po);
  }
  const double base = Median(none), m = Median(many) - base, o = Median(one) - base;
  std::printf("bench_output: %d lines, medians of %d sessions\n", lines, rounds);
  std::printf("  session without output:   %8.3f s\n", base);
  std::printf("  %d one-line messages:  %8.3f s beyond it\n", lines, m);
  std::printf("  one message of %d lines: %8.3f s beyond it\n", lines, o);
  std::printf("  ratio:                    %8.2f\n", o > 0 ? m / o : 0.0);
  if (paced) {
    const double pm = Median(paced_many) - base, po = Median(paced_one) - base;
    std::printf(
        "  paced (1 ms after each line): %d messages %.3f s, one message %.3f s beyond the session; ratio %.2f\n",
        paced, pm, po, po > 0 ? pm / po : 0.0);
  }
  const std::string rm = std::string("rm -rf ") + dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
