// Fonts are read the first time anything is measured or drawn with one:
// fontconfig reads its configuration files and font caches, Qt lists every
// font it offers, and the first text loads a font engine. That takes several
// milliseconds, which the first window with text would wait for.
//
// An FwFontPreload made first thing, before the application object, starts
// a thread that has fontconfig read its files while the application object
// is made (fontconfig needs nothing of Qt's), on another processor than the
// one the application object is being made on, where there is one. A
// Listing made once the application object exists has the thread go on: Qt
// lists the fonts and loads the application font's engine while the rooms
// install and the main window is made. Qt's font database is safe to use from any thread and
// reads only once: a window that measures text before the reading is done
// waits for it under Qt's own lock, and what the thread found (the font
// list, the fallback families, fontconfig's own caches) serves every
// thread after it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class FwFontPreload {
 public:
  FwFontPreload();   // starts the thread; fontconfig reads at once
  ~FwFontPreload();  // ends the thread, if no Listing has
  FwFontPreload(const FwFontPreload&) = delete;
  FwFontPreload& operator=(const FwFontPreload&) = delete;

  // Made once the application object exists and gone before it: the thread
  // lists Qt's fonts meanwhile, and the end waits until it has ended.
  class Listing {
   public:
    explicit Listing(FwFontPreload& fonts);
    ~Listing();
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

   private:
    FwFontPreload& fonts_;
  };

 private:
  enum class Step { kWaiting, kListing, kEnding };

  void Run();
  void Go(Step step);  // wakes the thread waiting for its next step

  std::mutex mutex_;
  std::condition_variable changed_;
  Step step_ = Step::kWaiting;
  const int main_cpu_;  // the processor of the thread that made this one, or -1
  std::thread thread_;  // last: it starts once the rest is made
};
