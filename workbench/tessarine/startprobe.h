// A start of the environment (or of a bare Qt main window, for comparison)
// that ends at the main window's first paint; for the start-up benchmark.
// The environment starts as tessarine does, with every room installed.
#pragma once

// What starts: the environment, or one of two references made with Qt alone.
enum class StartProbe {
  kEnvironment,
  kBareWindow,     // a plain QMainWindow
  kWindowWithBars  // a QMainWindow with a menu bar, a tool bar of theme icons and a status bar
};

// At the first paint of the main window a line "painted MS" goes to the
// standard output, MS being the processor time used so far in milliseconds
// (the benchmark's clock stops at the line), and the run ends as it would on
// Exit. Returns the exit code (0 when the window was painted).
int Tessarine_RunToFirstPaint(int argc, char** argv, StartProbe what);
