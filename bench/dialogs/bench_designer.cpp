// Dragging a selection on the designer canvas, offscreen: a dialog of N
// objects loaded through the VUZ plug-in, a tenth of them selected, 100
// drag steps, each a mouse move and the repaint of the canvas it asks for
// (run by the event loop, as in the window: what the step exposed). The reference,
// measured in the same run, is plain QPainter painting the same N rectangles
// into a widget of the same size. Printed: the median frame time of both and
// their ratio, for N / 4 and for N; the ratio should stay about the same (a
// drag step costs no more than a repaint of what is on the screen). Beside
// them: the first step of each drag (the drag's start, which paints the
// dialog under the selection and the selection once; about 4 at N over
// N / 4 is linear), and the step at N with as many objects dragged as at
// N / 4 (the dialog's size alone; about 1 when the step does not depend
// on it).
//
// Usage: bench_designer [objects]   (default 2000)
#include <cstdio>
#include <cstdlib>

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
  std::printf("objects %6d: drag step + repaint %.3f ms (%.2f paints), plain painting %.3f ms, ratio %.2f\n",
              objects / 4, small.designer * 1e3, small.paints, small.reference * 1e3, r_small);
  std::printf("objects %6d: drag step + repaint %.3f ms (%.2f paints), plain painting %.3f ms, ratio %.2f\n", objects,
              large.designer * 1e3, large.paints, large.reference * 1e3, r_large);
  std::printf("ratio at %d over ratio at %d: %.2f\n", objects, objects / 4, r_large / r_small);
  std::printf("drag start: %.1f ms at %d, %.1f ms at %d (%.2f)\n", small.start * 1e3, objects / 4, large.start * 1e3,
              objects, large.start / small.start);
  std::printf("objects %6d, %d of them dragged: drag step + repaint %.3f ms, over the step at %d: %.2f\n", objects,
              objects / 40, same_drag.designer * 1e3, objects / 4, same_drag.designer / small.designer);
  Shell_SetSink(nullptr);
  return 0;
}
