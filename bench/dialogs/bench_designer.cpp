// Dragging a selection on the designer canvas, offscreen: a dialog of N
// objects loaded through the VUZ plug-in, a tenth of them selected, 100
// drag steps, each a mouse move and the repaint of the canvas it asks for
// (run by the event loop, as in the window: the rectangle over the place
// the dragged band left and the place it took).
//
// The reference, measured in the same run, is the same pixels done
// plainly: a widget of the same size that, step by step, repaints that
// same rectangle through the event loop with plain QPainter, the dialog's
// rectangles under it and the dragged rectangles over it. A step's work
// grows with the dragged band (a tenth of the objects: four times as tall
// at N as at N / 4), and so does this reference's, so their ratio should
// stay about the same from N / 4 to N (within 1.3 times). Beside it, for
// reading against earlier figures: the ratio against a repaint of the
// whole window's N rectangles, whose work the window bounds.
//
// Also printed: the first step of each drag (the drag's start, which
// paints the dialog under the selection and the selection once; about 4 at
// N over N / 4 is linear), and the step at N with as many objects dragged
// as at N / 4 over the step at N / 4 (the dialog's size alone; within 1.3
// when the step does not depend on it).
//
// Usage: bench_designer [objects]   (default 2000)
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "workbench/base/shellsink.h"
#include "bench/dialogs/designerdrag.h"

namespace {

class QuietSink : public ShellSink {
 public:
  int message_box(void*, const char* caption, const char* text, unsigned) override {
    std::fprintf(stderr, "bench_designer: %s: %s\n", caption ? caption : "", text ? text : "");
    return SHELL_IDNO;
  }
  void debug_output(const char*) override {}
  bool open_text_file(const char*) override { return false; }
  void end_process(int code) override { std::exit(code); }
};

}  // namespace

int main(int argc, char** argv) {
  int objects = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (objects < 40) objects = 40;
  QuietSink sink;
  Shell_SetSink(&sink);
  DlgBenchResult small, large, same_drag;
  if (!DlgBench_Drag(PLUGIN_DIR, objects, &small, &large, &same_drag)) return 1;
  const double r_small = small.designer / small.reference, r_large = large.designer / large.reference;
  for (const auto& [n, r] : {std::pair{objects / 4, &small}, std::pair{objects, &large}})
    std::printf(
        "objects %6d: drag step + repaint %.3f ms (%.2f paints), plain painting of the same place %.3f ms, ratio "
        "%.2f; whole window %.3f ms, ratio %.2f\n",
        n, r->designer * 1e3, r->paints, r->reference * 1e3, r->designer / r->reference, r->window * 1e3,
        r->designer / r->window);
  std::printf("ratio at %d over ratio at %d: %.2f (against the whole window: %.2f)\n", objects, objects / 4,
              r_large / r_small, (large.designer / large.window) / (small.designer / small.window));
  std::printf("drag start: %.1f ms at %d, %.1f ms at %d (%.2f)\n", small.start * 1e3, objects / 4, large.start * 1e3,
              objects, large.start / small.start);
  std::printf("objects %6d, %d of them dragged: drag step + repaint %.3f ms, over the step at %d: %.2f\n", objects,
              objects / 40, same_drag.designer * 1e3, objects / 4, same_drag.designer / small.designer);
  Shell_SetSink(nullptr);
  return 0;
}
