// Storing a maximal program: 32,767 numbered lines over many segments (a main
// program, then subprograms and multi-line functions of a few hundred lines
// each), with a realistic mix of statements and names. The program is
// compiled line by line the way the store tool does it, through the segment
// storage of store_segments.
//
// The time per line must stay flat as the program grows: finding a line's
// place, inserting its code and looking up its symbols may not walk the
// whole program or table for every line. The benchmark stores 1/8, 1/4, 1/2
// and all of the program and prints the lines per second of each, so that
// growth shows at once.
//
// Usage: bench_store [lines] [rounds]   (default 32767, 7)
//        bench_store --write file [lines]  writes the generated source text,
//                                          for running the store tool on it
//        bench_store --write-lua file [lines]  writes the same program in Lua
//        bench_store --compare LUAC [rounds] [lines]  the tools beside a Lua compiler
//
// --compare runs `store -n`, `store -o`, `list`, `list -x` (the tools found
// beside this program) and `LUAC -p` on the generated program and its Lua
// counterpart at 1/8, 1/4, 1/2 and all of [lines] (default 32,767),
// interleaved (each round runs every tool on every size once; the best round
// counts), and prints the lines per second (of processor time, steadier on a
// busy machine, and of wall-clock time), the ratios, the time at 2N over the
// time at N and the peak memory; then, where valgrind is installed, the
// instructions each of `store -n`, `store -o` and `LUAC -p` executes at each
// size (callgrind: the same on a busy machine as on a quiet one), their
// ratios and 2N/N. bench/store/compare.sh installs the Lua compiler and runs
// it. Without --compare, the in-process figures above are followed by the
// same comparison with luac5.4 ([rounds] rounds) when it is installed;
// rounds 0 leaves it out (the test run's smoke run does the same work on
// every machine).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/benchpeer.h"
#include "language/actions.h"
#include "language/compile.h"
#include "language/keywords.h"
#include "language/store_segments.h"
#include "program_text.h"
#include "bench/support/benchtemp.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

using bench_program::generate;
using bench_program::kMaxLines;

struct Result {
  double seconds = 0;
  long errors = 0;
  size_t segments = 0;
  std::string first_error;
};

Result store(const std::vector<std::string>& source, int lines) {
  Result r;
  CompileContext cc;
  cc_init(&cc, parse_front_end());
  StoreSegments segs;
  if (!store_segments_init(&segs, &cc)) {
    std::fprintf(stderr, "bench_store: Unable to allocate root segment\n");
    std::exit(1);
  }
  cg_set_numbering(&cc, 1, 1);
  auto t0 = Clock::now();
  for (int i = 0; i < lines; ++i) {
    const std::string& s = source[static_cast<size_t>(i)];
    if (cg_compile_line(&cc, s.data(), s.size()) == CG_LINE_ERROR) {
      if (r.errors++ == 0) r.first_error = s + ": " + cc.error_message;
    }
    if (segs.fatal) {
      std::fprintf(stderr, "bench_store: %s\n", segs.fatal);
      std::exit(1);
    }
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.segments = progseg_count(&cc.prog);
  cc_free(&cc);
  return r;
}

bool write_lines(const std::vector<std::string>& lines, const std::string& path) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  bool ok = f != nullptr;
  for (const std::string& s : lines)
    if (ok && (std::fputs(s.c_str(), f) < 0 || std::fputc('\n', f) == EOF)) ok = false;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// ---- side by side with a Lua compiler ---------------------------------------

struct Run {
  double seconds = -1;  // wall-clock time
  double cpu = -1;      // user and system time of the process
  long peak_kb = 0;     // largest resident set of the process (--peak runs)
};

// Runs a program to its end, its output to /dev/null; the run's times, or
// -1 when it failed.
Run run(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Run r;
  pid_t pid;
  auto t0 = Clock::now();
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

// --peak: runs the program and prints its peak resident set in KiB. A
// process's peak counts the memory of the one it was started from, so the
// programs measured are started from this small fresh process rather than
// from the benchmark, which holds the generated programs.
int peak_of(char** argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

// The peak resident set of a run in KiB, 0 when it failed.
long peak(const std::string& self, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> all = {self, "--peak"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  long kb = 0;
  bool started = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (started) {
    char text[32] = {};
    ssize_t n = read(out[0], text, sizeof text - 1);
    if (n > 0) kb = std::atol(text);
    waitpid(pid, nullptr, 0);
  }
  close(out[0]);
  return kb;
}

// The instructions a run of `args` executes, counted by valgrind's
// callgrind; -1 when valgrind is not there or the run failed.
long long instructions(const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> all = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const bool started = posix_spawnp(&pid, "valgrind", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; started && (n = read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  // "==PID== Collected : N"
  const size_t at = text.find("Collected : ");
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + 12);
}

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t from = 0; from <= dirs.size();) {
    size_t colon = dirs.find(':', from);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string file = dirs.substr(from, colon - from) + "/" + program;
    if (access(file.c_str(), X_OK) == 0) return true;
    from = colon + 1;
  }
  return false;
}

// The tools of the comparison, in the order of a size's samples.
constexpr int kSizes = 4;
constexpr int kTools = 5;
const char* const kToolNames[kTools] = {"store -n", "store -o", "list", "list -x", "luac -p"};

// One tool on one size: its command and its best run.
struct Sample {
  std::vector<std::string> args;
  Run best;
};

// The program of each size in both languages under `folder`, stored once
// for the listers, and the samples of every tool on it (size-major); false
// after a message. The bytes per line of the largest size go to *bytes.
bool prepare_samples(const std::string& folder, const std::string& luac, const int* sizes, std::vector<Sample>* samples,
                     long* basic_bytes, long* lua_bytes) {
  const std::string bin = bench_bin_dir();
  const std::string store_tool = bin + "/store", list_tool = bin + "/list";
  for (int s = 0; s < kSizes; ++s) {
    const int size = sizes[s];
    const std::string stem = folder + "/p" + std::to_string(size);
    std::vector<std::string> basic = generate(size), lua = bench_program::lua_generate(size);
    if (s == kSizes - 1)
      for (int i = 0; i < size; ++i) {
        *basic_bytes += static_cast<long>(basic[static_cast<size_t>(i)].size() + 1);
        *lua_bytes += static_cast<long>(lua[static_cast<size_t>(i)].size() + 1);
      }
    if (!write_lines(basic, stem + ".bas") || !write_lines(lua, stem + ".lua")) return false;
    if (run({store_tool, "-o", stem + ".prog", stem + ".bas"}).seconds < 0) {
      std::fprintf(stderr, "bench_store: %s could not store %s.bas\n", store_tool.c_str(), stem.c_str());
      return false;
    }
    samples->push_back({{store_tool, "-n", stem + ".bas"}, {}});
    samples->push_back({{store_tool, "-o", stem + ".out", stem + ".bas"}, {}});
    samples->push_back({{list_tool, stem + ".prog"}, {}});
    samples->push_back({{list_tool, "-x", stem + ".prog"}, {}});
    samples->push_back({{luac, "-p", stem + ".lua"}, {}});
  }
  return true;
}

// Rates, ratios and 2N/N of the best runs by one measure of time.
void print_time_table(const char* title, const std::vector<Sample>& samples, const int* sizes, double Run::*time) {
  auto at = [&](int size_index, int tool) -> const Run& {
    return samples[static_cast<size_t>(size_index * kTools + tool)].best;
  };
  std::printf("%s\n%8s", title, "lines");
  for (const char* n : kToolNames) std::printf(" %10s", n);
  std::printf("   %12s %12s %12s %12s\n", "store-n/luac", "store-o/luac", "list/store-o", "list-x/st-o");
  for (int i = 0; i < kSizes; ++i) {
    std::printf("%8d", sizes[i]);
    for (int t = 0; t < kTools; ++t) std::printf(" %10.0f", sizes[i] / (at(i, t).*time));
    std::printf("   %12.2f %12.2f %12.2f %12.2f\n", at(i, 4).*time / (at(i, 0).*time),
                at(i, 4).*time / (at(i, 1).*time), at(i, 1).*time / (at(i, 2).*time),
                at(i, 1).*time / (at(i, 3).*time));
  }
  std::printf("time at 2N over time at N (linear: about 2)\n");
  for (int i = 1; i < kSizes; ++i) {
    std::printf("%8d", sizes[i]);
    for (int t = 0; t < kTools; ++t) std::printf(" %10.2f", at(i, t).*time / (at(i - 1, t).*time));
    std::printf("\n");
  }
}

// The instructions of store -n, store -o and the Lua compiler at each size,
// where valgrind is installed.
void print_instruction_table(const std::vector<Sample>& samples, const int* sizes) {
  if (!on_path("valgrind")) {
    std::printf("\ninstructions: valgrind is not installed\n");
    return;
  }
  // Their sample rows of a size: 0, 1 and 4.
  const int counted[] = {0, 1, 4};
  long long ir[kSizes][3] = {};
  for (int i = 0; i < kSizes; ++i)
    for (int t = 0; t < 3; ++t) {
      ir[i][t] = instructions(samples[static_cast<size_t>(i * kTools + counted[t])].args);
      if (ir[i][t] <= 0) {
        std::printf("\ninstructions: a run under valgrind failed\n");
        return;
      }
    }
  std::printf("\ninstructions executed (callgrind), and luac's over each tool's (the rate ratio)\n");
  std::printf("%8s %14s %14s %14s   %12s %12s   %s\n", "lines", "store -n", "store -o", "luac -p", "store-n/luac",
              "store-o/luac", "2N/N store -n, -o, luac");
  for (int i = 0; i < kSizes; ++i) {
    std::printf("%8d %14lld %14lld %14lld   %12.2f %12.2f", sizes[i], ir[i][0], ir[i][1], ir[i][2],
                static_cast<double>(ir[i][2]) / static_cast<double>(ir[i][0]),
                static_cast<double>(ir[i][2]) / static_cast<double>(ir[i][1]));
    if (i > 0)
      for (int t = 0; t < 3; ++t)
        std::printf(" %5.2f", static_cast<double>(ir[i][t]) / static_cast<double>(ir[i - 1][t]));
    std::printf("\n");
  }
}

int compare(const std::string& luac, int rounds, int max_lines) {
  std::string folder_template = Bench_TempTemplate("bench_store");
  const char* folder = mkdtemp(folder_template.data());
  if (!folder) {
    std::perror("mkdtemp");
    return 1;
  }
  const int sizes[kSizes] = {max_lines / 8, max_lines / 4, max_lines / 2, max_lines};
  std::vector<Sample> samples;
  long basic_bytes = 0, lua_bytes = 0;
  if (!prepare_samples(folder, luac, sizes, &samples, &basic_bytes, &lua_bytes)) return 1;
  for (int round = 0; round < rounds; ++round)
    for (Sample& sample : samples) {
      Run r = run(sample.args);
      if (r.seconds < 0) {
        std::fprintf(stderr, "bench_store: %s %s failed\n", sample.args[0].c_str(), sample.args.back().c_str());
        return 1;
      }
      if (sample.best.seconds < 0 || r.seconds < sample.best.seconds) sample.best.seconds = r.seconds;
      if (sample.best.cpu < 0 || r.cpu < sample.best.cpu) sample.best.cpu = r.cpu;
    }
  const std::string self = bench_bin_dir() + "/bench_store";
  for (Sample& sample : samples) sample.best.peak_kb = peak(self, sample.args);

  std::printf("program: %d lines, BASIC %.1f bytes/line, Lua %.1f bytes/line; best of %d interleaved rounds\n\n",
              max_lines, static_cast<double>(basic_bytes) / max_lines, static_cast<double>(lua_bytes) / max_lines,
              rounds);
  print_time_table("lines per second of processor time (user and system: start, read, work, write)", samples, sizes,
                   &Run::cpu);
  std::printf("\n");
  print_time_table("lines per second of wall-clock time", samples, sizes, &Run::seconds);
  const Run& luac_peak = samples[static_cast<size_t>((kSizes - 1) * kTools + 4)].best;
  std::printf("\npeak memory at %d lines (KiB, and over luac's)\n", max_lines);
  for (int t = 0; t < kTools; ++t) {
    const Run& r = samples[static_cast<size_t>((kSizes - 1) * kTools + t)].best;
    std::printf("%10s %8ld %6.2f\n", kToolNames[t], r.peak_kb,
                static_cast<double>(r.peak_kb) / static_cast<double>(luac_peak.peak_kb));
  }
  print_instruction_table(samples, sizes);
  run({"/bin/rm", "-rf", folder});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--peak") == 0) return peak_of(argv + 2);
  int lines = kMaxLines;
  const char* write_to = nullptr;
  bool lua = false;
  int a = 1;
  if (a < argc && std::strcmp(argv[a], "--compare") == 0) {
    if (a + 1 >= argc) {
      std::fprintf(stderr, "usage: bench_store --compare LUAC [rounds]\n");
      return 2;
    }
    int rounds = a + 2 < argc ? std::atoi(argv[a + 2]) : 7;
    int max_lines = a + 3 < argc ? std::atoi(argv[a + 3]) : kMaxLines;
    if (max_lines < 64 || max_lines > kMaxLines) {
      std::fprintf(stderr, "bench_store: lines must be 64..%d\n", kMaxLines);
      return 2;
    }
    return compare(argv[a + 1], rounds < 1 ? 1 : rounds, max_lines);
  }
  if (a < argc && (std::strcmp(argv[a], "--write") == 0 || std::strcmp(argv[a], "--write-lua") == 0)) {
    if (a + 1 >= argc) {
      std::fprintf(stderr, "usage: bench_store [--write file | --write-lua file] [lines]\n");
      return 2;
    }
    lua = std::strcmp(argv[a], "--write-lua") == 0;
    write_to = argv[a + 1];
    a += 2;
  }
  if (a < argc) lines = std::atoi(argv[a]);
  const int compare_rounds = write_to == nullptr && a + 1 < argc ? std::atoi(argv[a + 1]) : 7;
  if (lines < 8 || lines > kMaxLines) {
    std::fprintf(stderr, "bench_store: lines must be 8..%d\n", kMaxLines);
    return 2;
  }
  std::vector<std::string> source = lua ? bench_program::lua_generate(lines) : generate(lines);

  if (write_to != nullptr) {
    if (!write_lines(source, write_to)) return 1;
    std::printf("wrote %d lines to %s\n", lines, write_to);
    return 0;
  }

  pkeywd_init();
  skeywd_init();
  store(source, lines / 8);  // warms the caches and the allocator
  // "2N/N": the time of this size over the time of half of it (at most 2.1
  // when storing is linear in the program's size).
  std::printf("%8s %9s %10s %12s %12s %8s\n", "lines", "segments", "seconds", "lines/s", "us/line", "2N/N");
  bool failed = false;
  double half_seconds = 0;
  for (int part : {8, 4, 2, 1}) {
    int n = lines / part;
    Result r = store(source, n);
    std::printf("%8d %9zu %10.3f %12.0f %12.2f", n, r.segments, r.seconds, r.seconds > 0 ? n / r.seconds : 0.0,
                1e6 * r.seconds / n);
    if (half_seconds > 0)
      std::printf(" %8.2f\n", r.seconds / half_seconds);
    else
      std::printf(" %8s\n", "-");
    half_seconds = r.seconds;
    if (r.errors > 0) {
      std::printf("  %ld lines failed, the first: %s\n", r.errors, r.first_error.c_str());
      failed = true;
    }
  }
  if (failed) return 1;
  // The goal's reference, in the same run: the Lua compiler on the same
  // program, where it is installed (bench/store/compare.sh installs it).
  std::printf("\n");
  if (compare_rounds == 0) return 0;
  if (!on_path("luac5.4")) {
    std::printf("luac5.4 is not installed: no comparison (bench/store/compare.sh installs it)\n");
    return 0;
  }
  std::fflush(stdout);
  return compare("luac5.4", compare_rounds < 0 ? 1 : compare_rounds, lines < 64 ? 64 : lines);
}
