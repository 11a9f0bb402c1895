// The fatal handler of failed consistency checks.
#include "workbench/base/sysassert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "workbench/base/diag.h"
#include "workbench/base/shellsink.h"

namespace {

SysAssertHandler g_handler = nullptr;
SysRescuer* g_rescuer = nullptr;
// Set while the rescuer writes: a check failing then ends without it.
bool g_rescuing = false;

// The copies the rescuer wrote, each named in the log; none while a rescue
// is under way already. Boxes of failed writes are only logged, so that
// nothing waits for the user before the fatal box.
std::vector<std::string> rescue_copies() {
  if (g_rescuer == nullptr || g_rescuing) return {};
  struct Guard {
    int quiet = Diag_GetQuiet();
    Guard() {
      g_rescuing = true;
      Diag_SetQuiet(1);
    }
    ~Guard() {
      Diag_SetQuiet(quiet);
      g_rescuing = false;
    }
  } guard;
  std::vector<std::string> copies = g_rescuer->WriteRescueCopies();
  for (const std::string& copy : copies) Diag_WriteLog(("*** Auto-save copy written: " + copy).c_str());
  return copies;
}

void fatal_handler(const char* expr, const char* file, int line) {
  const std::vector<std::string> copies = rescue_copies();
  char number[32];
  snprintf(number, sizeof number, "%d", line);
  std::string text = "Assertion Failed:\n\n";
  text += expr;
  text += "\nFile \"";
  text += file;
  text += "\", line ";
  text += number;
  text += "\n\nThe program will be aborted immediately.";
  if (!copies.empty()) {
    text += "\n\nYour changes were saved as auto-save copies:";
    for (const std::string& copy : copies) text += "\n   " + copy;
  }
  ShellSink& sink = Shell_Sink();
  sink.message_box(Shell_OwnerWindow(), Shell_AppName(), text.c_str(), SHELL_MB_OK | SHELL_MB_ICONSTOP);
  sink.end_process(1);
}

}  // namespace

SysAssertError::SysAssertError(const std::string& expr_, const std::string& file_, int line_)
    : std::logic_error("Assertion failed: " + expr_ + ", file " + file_ + ", line " + std::to_string(line_)),
      expr(expr_),
      file(file_),
      line(line_) {}

const char* Sys_SourceFileName(const char* source) {
  if (source == nullptr) return "";
  const char* name = source;
  for (const char* p = source; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

void Sys_AssertFailed(const char* expr, const char* source, int line) {
  if (expr == nullptr) expr = "";
  const char* file = Sys_SourceFileName(source);
  Diag_Trace('S', 0, "Assertion failed: %s, file %s, line %d", expr, file, line);
  (g_handler ? g_handler : fatal_handler)(expr, file, line);
  std::exit(1);
}

SysRescuer* Sys_SetRescuer(SysRescuer* rescuer) {
  SysRescuer* previous = g_rescuer;
  g_rescuer = rescuer;
  return previous;
}

SysAssertHandler Sys_SetAssertHandler(SysAssertHandler handler) {
  SysAssertHandler previous = g_handler;
  g_handler = handler;
  return previous;
}

void Sys_ThrowAssertHandler(const char* expr, const char* file, int line) { throw SysAssertError(expr, file, line); }
