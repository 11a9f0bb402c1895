// A generated folder for the benchmarks of file listings, and the bare
// listing they are measured against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Makes `dir` with `files` files of varied names and sizes (names out of
// order and of mixed case, so that sorting has work), the i-th ending in
// kinds[i % kinds.size()], and a tenth as many folders. False on a failure.
bool Bench_MakeFolder(const std::string& dir, int files, const std::vector<std::string>& kinds);

// The reference listing: readdir and stat of every entry of `dir` but the
// dot names. Seconds taken, -1 when the folder cannot be read; *count gets
// the entries stat found.
double Bench_BareListing(const std::string& dir, size_t* count);
