/*
 * Builds a test folder of many small files and subfolders, and times a plain readdir-and-stat pass
 * over it as the reference that the listing benchmarks are compared with.
 */
#include "bench/support/benchfolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

bool Bench_MakeFolder(const std::string& dir, int files, const std::vector<std::string>& kinds) {
  if (kinds.empty() || mkdir(dir.c_str(), 0700) != 0) return false;
  for (int i = 0; i < files; ++i) {
    // Multiplying by a fixed odd constant, wrapping at 32 bits, scatters the keys, so names sort
    // out of index order and sizes (key % 97, from 0 to 96 bytes) vary from file to file.
    const unsigned key = static_cast<unsigned>(i) * 2654435761u;
    std::ofstream out(dir + "/" + (i % 2 ? "File" : "file") + std::to_string(key) +
                      kinds[static_cast<size_t>(i) % kinds.size()]);
    out << std::string(key % 97, 'x');
    if (!out) return false;
  }
  for (int i = 0; i < files / 10; ++i)
    if (mkdir((dir + "/Folder" + std::to_string(i)).c_str(), 0700) != 0) return false;
  return true;
}

double Bench_BareListing(const std::string& dir, size_t* count) {
  const auto t0 = std::chrono::steady_clock::now();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return -1;
  size_t n = 0;
  while (dirent* e = readdir(d)) {
    // Skips ".", ".." and any other name starting with a dot; only entries that stat succeeds on
    // are counted.
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (stat((dir + "/" + e->d_name).c_str(), &st) == 0) ++n;
  }
  closedir(d);
  *count = n;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
