// The explore window's file list as a user meets it: a folder of N/2 and of
// N files (default N = 20,000, a tenth as many folders beside them) shown in
// an explore window's list (details style, 800 x 600 offscreen, filled and
// painted), locally and from the stand-in program server, median of 3
// rounds. Prints for each the seconds to the painted list, the heap the
// list holds per listed entry (the rows and everything the view keeps for
// them), the time over a bare readdir and stat of the same folder measured
// in the same run, and the time at N over N/2 (about 2 when the fill is
// linear).
//
// Usage: bench_explorelist [files]   (default 20000)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/benchpeer.h"
#include "bench/support/benchfolder.h"
#include "platform/registry.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "bench/explorer/explorelistshow.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvhost.h"
#include "bench/support/benchtemp.h"

namespace {

constexpr int kRounds = 3;
constexpr int kDefaultFiles = 20000;
constexpr int kMinFiles = 100;
constexpr int kMaxFiles = 200000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Name endings of the generated files: a text file, a program, two others.
const std::vector<std::string> kKinds = {".txt", ".PROG", ".dat", ".exe"};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Result {
  double bare = 0;
  ExploreBenchShown local, remote;
};

ExploreBenchShown show_folder(const std::string& path) { return ExploreBench_ShowFolder(path, kWidth, kHeight); }

bool measure(const std::string& dir, const std::string& remote_path, Result* out) {
  size_t bare_count = 0;
  Bench_BareListing(dir, &bare_count);  // warms the caches
  show_folder(dir);
  show_folder(remote_path);
  std::vector<double> bare, local, remote;
  for (int i = 0; i < kRounds; ++i) {
    bare.push_back(Bench_BareListing(dir, &bare_count));
    out->local = show_folder(dir);
    out->remote = show_folder(remote_path);
    local.push_back(out->local.seconds);
    remote.push_back(out->remote.seconds);
  }
  out->bare = median(bare);
  out->local.seconds = median(local);
  out->remote.seconds = median(remote);
  return out->bare >= 0 && *std::min_element(local.begin(), local.end()) >= 0 &&
         *std::min_element(remote.begin(), remote.end()) >= 0 && out->local.entries == bare_count &&
         out->remote.entries == bare_count;
}

void print(const char* where, int files, const ExploreBenchShown& s, double bare) {
  std::printf("%-8s %8d %9zu %10.3f %12.2f %10.1f\n", where, files, s.entries, s.seconds, s.heap_per_entry / 1024,
              s.seconds / bare);
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : kDefaultFiles;
  if (files < kMinFiles || files > kMaxFiles) {
    std::fprintf(stderr, "bench_explorelist: files must be %d..%d\n", kMinFiles, kMaxFiles);
    return 2;
  }
  std::string dir_template = Bench_TempTemplate("bench_explorelist");
  if (!mkdtemp(dir_template.data())) return 1;
  const std::string dir = dir_template;
  setenv(REG_ENV_DIRECTORY, dir.c_str(), 1);
  SrvHost app(argc, argv);
  int status = 1;
  {
    BenchStandIn server(bench_bin_dir() + "/progserver", {"--root", dir});
    const int sizes[] = {files / 2, files};
    std::vector<Result> results;
    bool ok = server.port != 0;
    if (ok) {
      std::string entry = Cfg_ListAppendUnique("Server", "localhost");
      Cfg_PutString(entry.c_str(), "Service", std::to_string(server.port).c_str());
      Cfg_PutString(entry.c_str(), "Login", "bench");
    }
    for (const int size : sizes) {
      const std::string name = std::to_string(size);
      Result r;
      ok = ok && Bench_MakeFolder(dir + "/" + name, size, kKinds) &&
           measure(dir + "/" + name, "localhost://" + name, &r);
      results.push_back(r);
    }
    if (ok) {
      std::printf("median of %d rounds; bare readdir and stat: %.3f s at N/2, %.3f s at N\n", kRounds, results[0].bare,
                  results[1].bare);
      std::printf("%-8s %8s %9s %10s %12s %10s\n", "from", "files", "entries", "seconds", "KB/entry", "vs bare");
      for (size_t i = 0; i < results.size(); ++i) {
        print("local", sizes[i], results[i].local, results[i].bare);
        print("server", sizes[i], results[i].remote, results[i].bare);
      }
      std::printf("time at N over N/2: local %.2f, server %.2f\n", results[1].local.seconds / results[0].local.seconds,
                  results[1].remote.seconds / results[0].remote.seconds);
      status = 0;
    } else {
      std::fprintf(stderr, "bench_explorelist: could not make, serve or list the folders\n");
    }
    app.Net().CloseAll();
  }
  bench_run({"/bin/rm", "-rf", dir});
  return status;
}
