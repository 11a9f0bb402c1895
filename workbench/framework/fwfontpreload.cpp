#include "workbench/framework/fwfontpreload.h"

#include <fontconfig/fontconfig.h>
#include <sched.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

namespace {

// Keeps the calling thread off one processor while it lasts, when the
// process may use others.
class OffProcessor {
 public:
  explicit OffProcessor(int cpu) {
    CPU_ZERO(&allowed_);
    if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
    if (!CPU_ISSET(cpu, &allowed_) || CPU_COUNT(&allowed_) < 2) return;
    cpu_set_t others = allowed_;
    CPU_CLR(cpu, &others);
    set_ = sched_setaffinity(0, sizeof others, &others) == 0;
  }
  ~OffProcessor() {
    if (set_) sched_setaffinity(0, sizeof allowed_, &allowed_);
  }
  OffProcessor(const OffProcessor&) = delete;
  OffProcessor& operator=(const OffProcessor&) = delete;

 private:
  cpu_set_t allowed_;
  bool set_ = false;
};

}  // namespace

FwFontPreload::FwFontPreload() : main_cpu_(sched_getcpu()), thread_([this] { Run(); }) {}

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
  {
    // A new thread starts on the processor of the thread that made it and
    // can stay there for milliseconds, taking turns with the main thread,
    // which is making the application object meanwhile.
    OffProcessor off(main_cpu_);
    // fontconfig's configuration and caches: the greater part of the
    // reading, and safe before the application object, as fontconfig is
    // thread-safe and reads its configuration once whoever asks first.
    FcInit();
  }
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
FwFontPreload::Listing::~Listing() {
  if (fonts_.thread_.joinable()) fonts_.thread_.join();
}
