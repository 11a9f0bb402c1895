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
// Then the whole path a start and an end take: the list read from the
// profile, ten program files of N/10 lines opened as program documents
// that mark the lines of their breakpoints, each document's breakpoints
// gathered back into the list (as closing it does) and the list saved. It
// is timed at N/2 and N breakpoints; the time at N over N/2 is about 2 when
// the path is linear.
//
// Usage: bench_profilelists [breakpoints]    (default 80000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include <memory>
#include <vector>

#include "platform/registry.h"
#include "program_text.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/editor/txtline.h"
#include "workbench/programs/progdocmodel.h"
#include "bench/support/benchtemp.h"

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

// The files of the whole path, each a program of `lines` lines.
constexpr int kFiles = 10;

std::string program_path(const std::string& dir, int lines, int file) {
  return dir + "/n" + std::to_string(lines) + "_" + std::to_string(file) + ".PROG";
}

// The ten programs (the benchmarks' generated program, over many
// segments), and one breakpoint entry for each of their lines, by segment
// and line number as the saved documents number them.
bool make_programs(const std::string& dir, int lines, std::vector<std::string>* entries) {
  std::string text;
  for (const std::string& l : bench_program::generate(lines, true)) text += l + "\n";
  for (int f = 0; f < kFiles; ++f) {
    ProgDocHost host;
    CfgSettings config;
    ProgDocModel doc(&host, config);
    doc.NewDocument(CfgFileMode_BinaryPROG);
    doc.SetText(text);
    if (!doc.Save(program_path(dir, lines, f))) return false;
    for (TextLine* l = doc.Text().FirstLine(); l; l = l->Next()) {
      if (l->Number() == 0) continue;
      char numbers[32];
      std::snprintf(numbers, sizeof numbers, ";0x%x,0x%x", l->Segment(), l->Number());
      entries->push_back(program_path(dir, lines, f) + numbers);
    }
  }
  return true;
}

// A breakpoint on every line of the ten files, in the profile. The seconds
// from reading the list to saving it after the documents gave their
// breakpoints back; -1 when a document did not open or missed a mark.
double whole_path(const std::vector<std::string>& entries) {
  {
    CfgProfileBatch batch;
    Cfg_ListClear("Breakpoints");
    for (const std::string& e : entries) Cfg_ListAppend("Breakpoints", e.c_str());
  }
  ProgDocHost host;
  CfgSettings config;
  std::vector<std::unique_ptr<ProgDocModel>> docs;
  auto start = Clock::now();
  CfgBreakpoints list;
  list.Load();
  std::vector<std::string> files;
  for (const std::string& e : entries) {
    const std::string file = e.substr(0, e.rfind(';'));
    if (files.empty() || files.back() != file) files.push_back(file);
  }
  for (const std::string& file : files) {
    auto doc = std::make_unique<ProgDocModel>(&host, config);
    if (!doc->Open(file.c_str(), CfgFileMode_Auto)) return -1;
    doc->MarkBreakpoints(&list);
    docs.push_back(std::move(doc));
  }
  for (auto& doc : docs) doc->StoreBreakpoints(&list);
  list.changed = 1;
  list.Save();
  const double t = seconds_since(start);
  int marked = 0;
  for (auto& doc : docs)
    for (TextLine* l = doc->Text().FirstLine(); l; l = l->Next()) marked += (l->HasFlag(TextLine_BREAKPOINT)) ? 1 : 0;
  return marked == static_cast<int>(entries.size()) && list.num_items == marked ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 80000;
  if (n < 80) {
    std::fprintf(stderr, "usage: bench_profilelists [breakpoints >= 80]\n");
    return 2;
  }
  std::string dir_template = Bench_TempTemplate("bench_profilelists");
  char* dir = dir_template.data();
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
  // The whole path at N/2 and N breakpoints (program lines are at most
  // 32,767 a file).
  const int lines = std::min(n / kFiles, bench_program::kMaxLines);
  std::vector<std::string> half_entries, full_entries;
  if (!make_programs(dir, lines / 2, &half_entries) || !make_programs(dir, lines, &full_entries)) {
    std::fprintf(stderr, "bench_profilelists: the programs could not be made\n");
    return 1;
  }
  const double half = whole_path(half_entries), full = whole_path(full_entries);
  if (half < 0 || full < 0) {
    std::fprintf(stderr, "bench_profilelists: a document did not mark its breakpoints\n");
    return 1;
  }
  std::printf(
      "whole path (list, %d documents marking, gathering, save): %7zu breakpoints %.3f s, %7zu %.3f s; "
      "2N/N %.2f\n",
      kFiles, half_entries.size(), half, full_entries.size(), full, full / half);
  std::string cleanup = std::string("rm -rf ") + dir;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
