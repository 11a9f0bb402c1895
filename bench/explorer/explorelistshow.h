// The measuring side of the explore list benchmark (bench/explorer/
// bench_explorelist): a folder shown in a new explore window's file list,
// offscreen in the details style, filled and painted; the time to the
// painted list and the heap the shown list holds.
#pragma once

#include <cstddef>
#include <string>

struct ExploreBenchShown {
  double seconds = -1;        // to the painted list; -1 when the view does not show every row
  double heap_per_entry = 0;  // bytes of heap the shown list holds per entry
  size_t entries = 0;
};

// Shows `path` (a local folder or "name://folder" of a configured server)
// in a list of `width` x `height` pixels. Needs the application object.
ExploreBenchShown ExploreBench_ShowFolder(const std::string& path, int width, int height);
