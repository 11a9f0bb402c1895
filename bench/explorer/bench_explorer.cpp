// Filling and sorting the explorer's file list: folders of N/10, N/2 and N
// files (default N = 20,000: folders of 2,000, 10,000 and 20,000 files, a
// tenth as many folders beside them) are listed through the file access
// layer into rows sorted by name, then sorted by size, median of 5 rounds.
// Prints the time per entry at each size for the model and for a bare
// readdir and stat of the same folder in the same run, their ratio, and the
// time at N over N/2 (about 2 when the fill is linear).
//
// Usage: bench_explorer [files]   (default 20000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/benchfolder.h"
#include "workbench/explorer/exploremodel.h"
#include "workbench/files/dirutil.h"
#include "bench/support/benchtemp.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kDefaultFiles = 20000;
constexpr int kMinFiles = 100;
constexpr int kMaxFiles = 1000000;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The model's fill of the list (sorted by name) and a sort by size.
double model_listing(const std::string& dir, size_t* count) {
  auto t0 = Clock::now();
  std::unique_ptr<DirList> list = DirList_Open(dir.c_str(), "", DIRLIST_ALL, 0);
  if (!list) return -1;
  std::vector<ExploreRow> rows = Explore_FillRows(*list, nullptr, EXPLORE_COLUMN_NAME);
  Explore_SortRows(rows, EXPLORE_COLUMN_SIZE);
  *count = rows.size();
  return since(t0);
}

struct Result {
  double bare, model;
  size_t entries;
};

bool measure(const std::string& dir, Result* r) {
  size_t bare_count = 0, model_count = 0;
  Bench_BareListing(dir, &bare_count);  // warms the caches
  std::vector<double> bare, model;
  for (int i = 0; i < kRounds; ++i) {
    bare.push_back(Bench_BareListing(dir, &bare_count));
    model.push_back(model_listing(dir, &model_count));
  }
  r->bare = median(bare);
  r->model = median(model);
  r->entries = model_count;
  return bare_count == model_count && r->bare >= 0 && r->model >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : kDefaultFiles;
  if (files < kMinFiles || files > kMaxFiles) {
    std::fprintf(stderr, "bench_explorer: files must be %d..%d\n", kMinFiles, kMaxFiles);
    return 2;
  }
  std::string dir_template = Bench_TempTemplate("bench_explorer");
  if (!mkdtemp(dir_template.data())) return 1;
  const std::string dir = dir_template;
  const int sizes[] = {files / 10, files / 2, files};
  std::vector<Result> results;
  bool ok = true;
  for (const int size : sizes) {
    const std::string folder = dir + "/" + std::to_string(size);
    Result r{};
    ok = ok && Bench_MakeFolder(folder, size, {".PROG", ".txt", ".txt"}) && measure(folder, &r);
    results.push_back(r);
  }
  if (ok) {
    std::printf("median of %d rounds\n", kRounds);
    std::printf("%-24s %9s %12s %12s %8s\n", "files", "entries", "bare us/ent", "model us/ent", "ratio");
    for (size_t i = 0; i < results.size(); ++i) {
      const Result& r = results[i];
      std::printf("%-24d %9zu %12.3f %12.3f %8.2f\n", sizes[i], r.entries, 1e6 * r.bare / double(r.entries),
                  1e6 * r.model / double(r.entries), r.model / r.bare);
    }
    std::printf("%-24s %9s %12.2f %12.2f\n", "time at 2N over N", "", results[2].bare / results[1].bare,
                results[2].model / results[1].model);
  } else {
    std::fprintf(stderr, "bench_explorer: could not make or list the folders\n");
  }
  std::string rm = "rm -rf '" + dir + "'";
  if (std::system(rm.c_str()) != 0) return 1;
  return ok ? 0 : 1;
}
