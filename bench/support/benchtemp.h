// Where a benchmark keeps its files: the temporary folder of the run
// ($TMPDIR, which CTest gives each test of its own; else /tmp).
#pragma once

#include <cstdlib>
#include <string>

// A template for mkdtemp: "<temporary folder>/<name>.XXXXXX".
inline std::string Bench_TempTemplate(const char* name) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name + ".XXXXXX";
}
