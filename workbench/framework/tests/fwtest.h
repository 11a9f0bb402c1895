// The one QApplication of a gui test program (offscreen), made on first use.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

// The leak checker of the sanitizer build reads these: the font
// configuration library keeps caches that it frees only with the
// application, and a program that does not end it before its exit (a session
// driver, with a main of its own) leaves them behind.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

inline QApplication*& Fw_TestQAppSlot() {
  static QApplication* app = nullptr;
  return app;
}

inline std::string& Fw_TestStateDir() {
  static std::string dir;
  return dir;
}

inline QApplication* Fw_TestQApp() {
  static int argc = 1;
  static char name[] = "guitest";
  static char* argv[] = {name, nullptr};
  QApplication*& app = Fw_TestQAppSlot();
  if (app == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A state folder of the test program's own: auto-save copies that the
    // user's runs (or a killed run) left in theirs are named at a start,
    // and would open the Output window in the middle of a test.
    Fw_TestStateDir() = (std::filesystem::temp_directory_path() / "guitest-state-XXXXXX").string();
    if (mkdtemp(Fw_TestStateDir().data()) != nullptr)
      setenv("XDG_STATE_HOME", Fw_TestStateDir().c_str(), 1);
    else
      Fw_TestStateDir().clear();
    app = new QApplication(argc, argv);
    // The raster engine hands every large fill to the global thread pool
    // in segments and waits for them; tests paint small windows after
    // every step, where that hand-over costs far more than the fill.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
  }
  return app;
}

// The application ends with the test run, before the program's exit: the
// font configuration's caches go with it, so the leak checker of the
// sanitizer build has nothing of theirs to suppress. (Matching a report
// against the suppressions reads the debug information of every library on
// its stacks, a quarter of a second for each test.)
class FwTestAppEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    QApplication*& app = Fw_TestQAppSlot();
    delete app;
    app = nullptr;
    std::error_code ignored;
    if (!Fw_TestStateDir().empty()) std::filesystem::remove_all(Fw_TestStateDir(), ignored);
  }
};
inline ::testing::Environment* const kFwTestAppEnd = ::testing::AddGlobalTestEnvironment(new FwTestAppEnd);
