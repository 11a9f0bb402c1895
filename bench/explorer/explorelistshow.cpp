/*
 * Builds a throwaway explore window (settings, window set, document and file view), shows it at
 * the requested size, then times setting the folder through to a forced repaint and measures heap
 * growth per shown row. The window is created and shown before the heap and clock baselines, so
 * its own setup cost is not counted.
 */
#include "bench/explorer/explorelistshow.h"

#include <malloc.h>

#include <chrono>
#include <optional>

#include <QApplication>
#include <QTreeView>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/config.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/fileview.h"

namespace {

// The heap in use, in bytes.
double HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  // Sums glibc's bytes in use from the arenas and from separately mapped large blocks.
  return static_cast<double>(m.uordblks + m.hblkhd);
}

}  // namespace

ExploreBenchShown ExploreBench_ShowFolder(const std::string& path, int width, int height) {
  using Clock = std::chrono::steady_clock;
  ExploreBenchShown r;
  CfgExplore explore;
  CfgSettings config;
  ExplorerWindows windows(explore, config, nullptr);
  CExploreDoc doc(windows, ExploreMode::open, nullptr, std::nullopt);
  CFileView view(&doc, nullptr);
  view.resize(width, height);
  view.show();
  QApplication::processEvents();
  const double before = HeapBytes();
  const auto t0 = Clock::now();
  doc.SetCurrentPath(path);
  // repaint() paints at once rather than queueing, so the painting falls inside the timing.
  view.Details()->viewport()->repaint();
  QApplication::processEvents();
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.entries = view.Rows().size();
  // Skipped for an empty folder, avoiding a division by zero.
  if (r.entries) r.heap_per_entry = (HeapBytes() - before) / static_cast<double>(r.entries);
  if (static_cast<size_t>(view.Details()->model()->rowCount()) != r.entries) r.seconds = -1;
  return r;
}
