// The command file's input routine and the message lines of the run.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/client/library.h"
#include "database/client/status.h"
#include "database/tools/catadmin/catadmin.h"

namespace {

// Longest part of an input line kept for the message lines.
const size_t kKeptLine = 1024;

void message(CatRun& run, const char* prefix, const char* format, va_list args) {
  if (idb_out_of_memory()) cat_memory_panic(run);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  size_t n = std::strlen(text);
  if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
  if (run.line_number > 0 && run.reported_line != run.line_number) {
    if (run.opt.verbose < 2) {
      std::fputs(run.line_text.c_str(), stdout);
      if (run.line_text.empty() || run.line_text.back() != '\n') std::fputc('\n', stdout);
    }
    run.reported_line = run.line_number;
    std::printf("%s%s in line %d\n", prefix, text, run.line_number);
  } else {
    std::printf("%s%s\n", prefix, text);
  }
  cat_note_output(run);
}

}  // namespace

void cat_input_open(CatRun& run, FILE* file) {
  // Each parse starts a scanner of its own: nothing read before is kept.
  run.input = file;
  run.line_number = 0;
  run.line_open = false;
  run.line_text.clear();
}

size_t cat_input_read(CatRun& run, char* buffer, size_t size) {
  size_t n = 0;
  // Hands the scanner at most one input line per call, stopping after its newline, so line_number
  // and line_text describe the line whose bytes were last returned. A line longer than size goes
  // on in the next call with line_open still set, so its number is not counted again.
  while (n < size) {
    int ch = std::fgetc(run.input);
    if (ch == EOF) break;
    if (!run.line_open) {
      ++run.line_number;
      run.line_text.clear();
      run.line_open = true;
    }
    buffer[n++] = static_cast<char>(ch);
    // Only the first 1024 characters are kept for the echo; the scanner still gets every byte.
    if (run.line_text.size() < kKeptLine) run.line_text += static_cast<char>(ch);
    if (ch == '\n') {
      run.line_open = false;
      break;
    }
  }
  return n;
}

int cat_input_line(const CatRun& run) { return run.line_number; }
const std::string& cat_input_text(const CatRun& run) { return run.line_text; }

void cat_warning(CatRun& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  message(run, "*** (WARNING) ", format, args);
  va_end(args);
}

void cat_error(CatRun& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  message(run, "*** ", format, args);
  va_end(args);
  // The error is counted after its line is printed, so the line that passes the limit is still
  // shown. With a limit of 2, the third error prints and then ends the run. A limit of 0 never
  // ends it.
  ++run.errors;
  if (run.opt.error_limit > 0 && run.errors > run.opt.error_limit) cat_fatal("Number of errors exceeds maximum");
}

void cat_status_error(CatRun& run) {
  char text[IDB_STATUS_TEXT_MAX];
  text[0] = '\0';
  idb__last_status_text(text, sizeof text, nullptr);
  cat_error(run, "%s", text);
}

int cat_error_count(const CatRun& run) { return run.errors; }

void cat_note_output(CatRun& run) {
  // Standard output is line-buffered: a line's write fails as it is printed.
  if (run.output_error == 0 && std::ferror(stdout)) run.output_error = errno != 0 ? errno : EIO;
}

void cat_fatal(const char* text) {
  std::printf("%s: %s\n", "FATAL", text ? text : "Fatal error encountered - can't continue");
  // exit runs the atexit handlers, so main's exit handler still closes the session and reports a
  // failed write.
  std::exit(1);
}

void cat_memory_panic(CatRun& run) {
  // The exit handler runs first; the lines follow on standard error.
  cat_close_session(run);
  // _Exit neither runs atexit handlers nor flushes stdio, so the session is closed and standard
  // output flushed here before the lines go out.
  std::fflush(stdout);
  std::fputs("\nFATAL: Unrecoverable problem detected.\n", stderr);
  std::fputs("Memory panic\n", stderr);
  std::_Exit(1);
}

void cat_trace(const CatRun& run, const char* format, ...) {
  if (!run.opt.trace) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
