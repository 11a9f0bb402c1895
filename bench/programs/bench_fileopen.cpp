// Opening files as documents: the peak memory an open adds against the
// file's size, for files of several shapes, each opened in a process of
// its own (its high-water mark before and after the open). The goal is a
// peak of at most 3 times the file's size beyond a fixed part (the process
// before the open). A file beyond the open limit must be refused before it
// is read (nothing added). The time of the text file at N and 2N bytes
// (2N/N about 2 when opening is linear), and of a walk over every line
// after the open (which makes the records the open left out) for the short
// lines at N and 2N bytes.
//
// Usage: bench_fileopen [megabytes]   (default 20)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "program_text.h"
#include "workbench/base/settings/config.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/progdocmodel.h"
#include "bench/support/benchtemp.h"

extern char** environ;

namespace {

// The process's own high-water mark of resident memory, in KiB. Not
// getrusage's ru_maxrss: that carries over the parent's mark when the
// child is spawned sharing its memory, which hides everything below it.
long MaxRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The child: opens `path`, then walks its lines, and prints "BEFORE_KB
// AFTER_KB LINES SECONDS OK WALK_SECONDS" (the memory up to the end of the
// open).
int Child(const char* path) {
  ProgDocHost host;
  CfgSettings config;
  ProgDocModel doc(&host, config);
  doc.NewDocument(CfgFileMode_Text_LF);
  const long before = MaxRssKb();
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = doc.Open(path, CfgFileMode_Text_LF);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long after = MaxRssKb();
  const auto w0 = std::chrono::steady_clock::now();
  uint32_t walked = 0;
  for (TextLine* l = doc.Text().FirstLine(); l; l = l->Next()) ++walked;
  const double walk = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  if (walked != doc.Text().LineCount()) return 1;
  std::printf("%ld %ld %u %.6f %d %.6f\n", before, after, doc.Text().LineCount(), seconds, ok ? 1 : 0, walk);
  return 0;
}

struct Opened {
  long added_kb = -1;
  unsigned lines = 0;
  double seconds = 0;
  double walk = 0;
  bool ok = false;
};

Opened OpenInChild(const char* self, const std::string& path) {
  Opened r;
  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid;
  char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(path.c_str()), nullptr};
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  if (spawned != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  long before = 0, after = 0;
  int ok = 0;
  if (std::sscanf(said.c_str(), "%ld %ld %u %lf %d %lf", &before, &after, &r.lines, &r.seconds, &ok, &r.walk) == 6 &&
      before >= 0 && after >= before) {
    r.added_kb = after - before;
    r.ok = ok != 0;
  }
  return r;
}

void Write(const std::string& path, const std::string& unit, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string block;
  while (block.size() < (1u << 20)) block += unit;
  for (size_t done = 0; done < bytes; done += block.size())
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
}

// The lines of the generated program, repeated to `bytes` bytes.
void WriteText(const std::string& path, size_t bytes) {
  std::string text;
  for (const std::string& l : bench_program::generate(bench_program::kMaxLines)) text += l + "\n";
  std::ofstream out(path, std::ios::binary);
  for (size_t done = 0; done < bytes; done += text.size())
    out.write(text.data(), static_cast<std::streamsize>(std::min(text.size(), bytes - done)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2]);
  const long mb = argc > 1 ? std::atol(argv[1]) : 20;
  if (mb <= 0 || static_cast<unsigned long>(mb) << 20 > DIR_OPEN_LIMIT) {
    std::fprintf(stderr, "usage: bench_fileopen [megabytes]   (1 to %u)\n", DIR_OPEN_LIMIT >> 20);
    return 2;
  }
  const size_t size = static_cast<size_t>(mb) << 20;
  std::string dir_template = Bench_TempTemplate("bench-fileopen");
  char* dir = dir_template.data();
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string d = dir;
  struct Case {
    const char* name;
    std::string path;
    size_t bytes;
  };
  std::vector<Case> cases = {
      {"line ends (LF)", d + "/lf.txt", size},
      {"line ends (CR LF)", d + "/crlf.txt", size},
      {"program text", d + "/text.txt", size},
      {"program text, half", d + "/half.txt", size / 2},
      {"short lines (\"x\" LF)", d + "/short.txt", size},
      {"beyond the limit (sparse)", d + "/big.txt", size_t{DIR_OPEN_LIMIT} + 1},
      {"short lines, half", d + "/shorthalf.txt", size / 2},
  };
  Write(cases[0].path, "\n", size);
  Write(cases[1].path, "\r\n", size);
  WriteText(cases[2].path, size);
  WriteText(cases[3].path, size / 2);
  Write(cases[4].path, "x\n", size);
  Write(cases[6].path, "x\n", size / 2);
  { std::ofstream create(cases[5].path); }
  if (truncate(cases[5].path.c_str(), static_cast<off_t>(cases[5].bytes)) != 0) return 1;
  std::printf("bench_fileopen: peak memory an open adds, against the file's size\n");
  double text_s = 0, half_s = 0, walk_s = 0, walk_half_s = 0;
  for (const Case& c : cases) {
    const Opened o = OpenInChild(argv[0], c.path);
    if (o.added_kb < 0) {
      std::fprintf(stderr, "bench_fileopen: %s failed\n", c.name);
      return 1;
    }
    const double added = static_cast<double>(o.added_kb) * 1024.0;
    std::printf("  %-27s %9.1f MB  %s  %9u lines  peak added %8.1f MB = %5.2f x size  %.3f s  walk %.3f s\n", c.name,
                static_cast<double>(c.bytes) / (1 << 20), o.ok ? "opened " : "refused", o.lines, added / (1 << 20),
                added / static_cast<double>(c.bytes), o.seconds, o.walk);
    if (&c == &cases[2]) text_s = o.seconds;
    if (&c == &cases[3]) half_s = o.seconds;
    if (&c == &cases[4]) walk_s = o.walk;
    if (&c == &cases[6]) walk_half_s = o.walk;
  }
  std::printf("  program text 2N/N: %.2f\n", half_s > 0 ? text_s / half_s : 0.0);
  std::printf("  short lines walk 2N/N: %.2f\n", walk_half_s > 0 ? walk_s / walk_half_s : 0.0);
  const std::string rm = "rm -rf " + d;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
