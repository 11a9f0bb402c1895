// The console sink in force until the environment installs its own.
#include "workbench/base/shellsink.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

// environ hands the current environment to the spawned viewer.
extern char** environ;

namespace {

// Prints each box to standard error as "caption: text" and answers at once: SHELL_IDYES when the
// button set is yes/no, SHELL_IDOK for any other set, so no call waits for input.
class ConsoleSink : public ShellSink {
 public:
  int message_box(void*, const char* caption, const char* text, unsigned style) override {
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return (style & 0x0F) == SHELL_MB_YESNO ? SHELL_IDYES : SHELL_IDOK;
  }
  void debug_output(const char* text) override { fputs(text ? text : "", stderr); }
  bool open_text_file(const char* path) override {
    if (path == nullptr) return false;
    pid_t pid;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path), nullptr};
    // posix_spawnp looks xdg-open up on the PATH and the child is not waited for, so true only
    // means the viewer was started.
    return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0;
  }
  void end_process(int code) override { std::exit(code); }
};

ConsoleSink g_console;
ShellSink* g_sink = &g_console;
void* g_owner = nullptr;
constexpr const char kAppName[] = "tessarine";

}  // namespace

bool Shell_SetOwnerWindow(void* window) {
  // A non-null window is refused while one is recorded; null always clears it.
  if (window != nullptr && g_owner != nullptr) return false;
  g_owner = window;
  return true;
}

void* Shell_OwnerWindow() { return g_owner; }

const char* Shell_AppName() { return kAppName; }

ShellSink& Shell_Sink() { return *g_sink; }

ShellSink* Shell_SetSink(ShellSink* sink) {
  ShellSink* previous = g_sink;
  g_sink = sink ? sink : &g_console;
  // Returns null when the console sink was in force, so passing the result back to Shell_SetSink
  // restores the console.
  return previous == &g_console ? nullptr : previous;
}
