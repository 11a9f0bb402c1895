// The measuring side of the designer benchmark (bench/dialogs/
// bench_designer): a generated dialog of N objects opened offscreen in a
// designer frame, a tenth of them selected and dragged in 100 steps, each a
// mouse move and a repaint. The references, plain QPainter into a widget of
// the same size: the same steps painting the rectangles under the place the
// dragged band left and took and the dragged rectangles over them; and a
// repaint of the whole window's N rectangles. Median seconds per frame, for
// N / 4 and for N objects.
#pragma once

struct DlgBenchResult {
  double designer = 0;   // a drag step and the repaint of the canvas
  double reference = 0;  // the same step's repaint with plain rectangles
  double window = 0;     // a repaint of the whole window's plain rectangles
  double paints = 0;     // paints of the canvas a step
  double start = 0;      // the first step, which starts the drag
};

// Makes the application object when there is none (offscreen) and loads
// the plug-ins of `plugin_dir`; false when they did not load. `same_drag`
// is the step at N objects with as many of them dragged as at N / 4 (a
// tenth of N / 4): the size of the dialog alone.
bool DlgBench_Drag(const char* plugin_dir, int objects, DlgBenchResult* small, DlgBenchResult* large,
                   DlgBenchResult* same_drag);
