#include "workbench/framework/fwfontpreload.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

FwFontPreload::FwFontPreload() : thread_([this] { Run(); }) {}

FwFontPreload::~FwFontPreload() {
  if (!thread_.joinable()) return;  // a Listing saw it end
  Go(Step::kEnding);
  thread_.join();
}

void FwFontPreload::Go(Step step) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = step;
  }
  changed_.notify_all();
}

void FwFontPreload::Run() {
  // fontconfig's configuration and caches: the greater part of the reading,
  // and safe before the application object, as fontconfig is thread-safe and
  // reads its configuration once whoever asks first.
  FcInit();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return step_ != Step::kWaiting; });
    if (step_ == Step::kEnding) return;
  }
  QFontDatabase::families();
  // The first text's engine: this thread's own, but loading it leaves the
  // fallback families and fontconfig's matches ready for the main thread's.
  QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("File"));
}

FwFontPreload::Listing::Listing(FwFontPreload& fonts) : fonts_(fonts) { fonts_.Go(Step::kListing); }

// The whole thread ends here, its own font engines with it, while the
// application object they were made under is still there.
FwFontPreload::Listing::~Listing() { fonts_.thread_.join(); }
