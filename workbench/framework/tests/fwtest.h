// The one QApplication of a gui test program (offscreen), made on first use.
#pragma once

#include <cstdlib>

#include <QApplication>
#include <QThreadPool>

// The leak checker of the sanitizer build reads these: the font
// configuration library keeps caches that it never frees.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

inline QApplication* Fw_TestQApp() {
  static int argc = 1;
  static char name[] = "guitest";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* made = new QApplication(argc, argv);
    // The raster engine hands every large fill to the global thread pool
    // in segments and waits for them; tests paint small windows after
    // every step, where that hand-over costs far more than the fill.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return made;
  }();
  return app;
}
