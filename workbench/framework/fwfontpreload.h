// Fonts are read the first time anything is measured or drawn with one:
// fontconfig reads its configuration files and font caches, then Qt lists
// every font it offers. That takes several milliseconds, which the first
// window with text would wait for. An FwFontPreload made once the
// application object exists does that reading on a thread of its own while
// the application goes on with its start. Qt's font database is safe to use
// from any thread and reads only once: a window that measures text before
// the reading is done waits for it under Qt's own lock.
#pragma once

#include <thread>

class FwFontPreload {
 public:
  FwFontPreload();   // starts the reading; the application object must exist
  ~FwFontPreload();  // waits for it: goes before the application object
  FwFontPreload(const FwFontPreload&) = delete;
  FwFontPreload& operator=(const FwFontPreload&) = delete;

 private:
  std::thread thread_;
};
