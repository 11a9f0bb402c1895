// Loading N breakpoints from the profile, in the order the environment saves
// them and in the reverse order (a profile written by hand or by another
// tool), and saving them back. The time per breakpoint must stay flat as N
// grows: each one finds its sorted place at once, and the list's entries are
// read by their names, not searched for.
//
// The benchmark times the three at N/8, N/2 and N breakpoints and prints the
// time per breakpoint of each size and the ratio of the largest to the
// smallest (near 1 when linear; 8 would mean quadratic).
//
// Usage: bench_profilelists [breakpoints]    (default 80000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include "platform/registry.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// N breakpoints, one a line of ten files, written as the list holds them.
void write_list(int n, bool reversed) {
  CfgProfileBatch batch;
  Cfg_ListClear("Breakpoints");
  for (int i = 0; i < n; ++i) {
    const int k = reversed ? n - 1 - i : i;
    char entry[96];
    std::snprintf(entry, sizeof entry, "/work/src/file%d.PROG;0x%x,0x%x", k / (n / 10 + 1), k % 7, k);
    Cfg_ListAppend("Breakpoints", entry);
  }
}

struct Times {
  double load_sorted, load_reversed, save;
};

Times measure(int n) {
  Times t{};
  write_list(n, false);
  CfgBreakpoints list;
  auto start = Clock::now();
  list.Load();
  t.load_sorted = seconds_since(start) / n;
  write_list(n, true);
  start = Clock::now();
  list.Load();
  t.load_reversed = seconds_since(start) / n;
  list.changed = 1;
  start = Clock::now();
  list.Save();
  t.save = seconds_since(start) / n;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 80000;
  if (n < 80) {
    std::fprintf(stderr, "usage: bench_profilelists [breakpoints >= 80]\n");
    return 2;
  }
  char dir[] = "/tmp/bench_profilelists.XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv(REG_ENV_DIRECTORY, dir, 1);
  reg_reset_default_store();
  const int sizes[] = {n / 8, n / 2, n};
  Times times[3];
  for (int i = 0; i < 3; ++i) {
    times[i] = measure(sizes[i]);
    std::printf("%7d breakpoints: load %.2f us, reversed %.2f us, save %.2f us per breakpoint\n", sizes[i],
                times[i].load_sorted * 1e6, times[i].load_reversed * 1e6, times[i].save * 1e6);
  }
  std::printf("ratio largest/smallest: load %.2f, reversed %.2f, save %.2f\n",
              times[2].load_sorted / times[0].load_sorted, times[2].load_reversed / times[0].load_reversed,
              times[2].save / times[0].save);
  std::string cleanup = std::string("rm -rf ") + dir;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
