/*
 * Keeps per-letter trace levels and an output stream in the installed library context and writes
 * diagnostic lines to that stream. debug_parse_flags clears every level, then applies each letter
 * or '*' with its digits, and writes a timestamped header unless the flags are empty or the stream
 * is stderr. The stream must therefore be set before the flags, which is the order debug_init
 * follows. debug_printf formats into the context's shared line buffer, and write_line adds the
 * pid, letter and level prefix and flushes. With no library context installed, every function that
 * writes returns without output.
 */
#include "database/client/trace.h"

#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "database/client/library.h"

// Without an installed library context nothing is traced: no stream is set
// and every level is 0.

namespace {

// Null when no library is installed; each entry point checks this before touching the stream or
// the levels.
IdbTrace* installed_trace() {
  IdbLibrary* library = idb_library();
  return library ? &library->trace : nullptr;
}

void write_line(FILE* stream, int letter, int level, const char* text) {
  if (!stream) return;
  // A text starting with '\n' gets an empty line first, and the newline is dropped from the text.
  // "\n-----" thus prints a blank line and then "(pid) P0: -----".
  if (*text == '\n') {
    std::fputc('\n', stream);
    ++text;
  }
  std::fprintf(stream, "(%5d) %c%d: %s\n", static_cast<int>(getpid()), letter, level, text);
  std::fflush(stream);
}

}  // namespace

void debug_set_stream(FILE* stream) {
  IdbTrace* trace = installed_trace();
  // Setting the current stream again does nothing, so the stream being installed is never closed.
  // stdout and stderr are never closed.
  if (!trace || stream == trace->stream) return;
  if (trace->stream && trace->stream != stdout && trace->stream != stderr) std::fclose(trace->stream);
  trace->stream = stream;
}

FILE* debug_stream() {
  const IdbTrace* trace = installed_trace();
  return trace ? trace->stream : nullptr;
}

void debug_init(const char* flags, FILE* stream) {
  debug_set_stream(stream);
  debug_parse_flags(flags);
}

void debug_parse_flags(const char* flags) {
  IdbTrace* trace = installed_trace();
  if (!trace) return;
  // Clears every level first, so letters from earlier flags do not carry over.
  std::memset(trace->levels, 0, sizeof trace->levels);
  if (!flags) return;
  for (const char* p = flags; *p;) {
    char ch = *p++;
    long level = 1;
    if (*p >= '0' && *p <= '9') {
      level = 0;
      while (*p >= '0' && *p <= '9') {
        // Digits beyond level 1000 are skipped, not accumulated, so long digit runs cannot
        // overflow. The result is capped at 127 to fit a signed char: "P99999" gives P level 127.
        if (level < 1000) level = level * 10 + (*p - '0');
        ++p;
      }
      if (level > 127) level = 127;
    }
    // Any other character, such as a lower-case letter or a blank, is skipped along with its
    // digits.
    if (ch >= 'A' && ch <= 'Z') {
      trace->levels[ch - 'A'] = static_cast<signed char>(level);
    } else if (ch == '*') {
      for (signed char& l : trace->levels) l = static_cast<signed char>(level);
    }
  }
  FILE* const stream = trace->stream;
  if (*flags && stream && stream != stderr) {
    char when[40] = "";
    time_t now = std::time(nullptr);
    struct tm local;
    // If the local time cannot be had, the header shows an empty time.
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%c", &local);
    std::fprintf(stream, "\n** %s", when);
    std::fprintf(stream, "   Flags = [%s]\n\n", flags);
    std::fflush(stream);
  }
}

int debug_enabled(int letter, int level) {
  if (letter < 'A' || letter > 'Z') return 0;
  const IdbTrace* trace = installed_trace();
  // Without a context the configured level is 0. A level-0 query still returns 1 here, but
  // debug_printf refuses earlier when there is no context.
  const int configured = trace ? trace->levels[letter - 'A'] : 0;
  return configured >= level ? 1 : 0;
}

void debug_printf(int letter, int level, const char* format, ...) {
  IdbTrace* trace = installed_trace();
  if (!trace || !debug_enabled(letter, level)) return;
  va_list args;
  va_start(args, format);
  // vsnprintf truncates at the buffer size, so an overlong line is cut rather than overrunning.
  std::vsnprintf(trace->line, sizeof trace->line, format, args);
  va_end(args);
  write_line(trace->stream, letter, level, trace->line);
}

void debug_hex_dump(const char* title, const void* bytes, size_t n) {
  FILE* out = debug_stream();
  if (!out) return;
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  std::fprintf(out, "(%5d) %s\n", static_cast<int>(getpid()), title);
  std::fprintf(out, "buffer contains %d bytes of data\n", static_cast<int>(n));
  auto dump = [&](size_t from, size_t to) {
    for (size_t off = from; off < to; off += 16) {
      std::fprintf(out, "%03x:", static_cast<unsigned>(off));
      // The last line may be short; its hex and character columns are padded with blanks to the
      // width of 16 bytes.
      size_t count = to - off < 16 ? to - off : 16;
      for (size_t i = 0; i < count; ++i) std::fprintf(out, " %02x", b[off + i]);
      for (size_t i = count; i < 16; ++i) std::fputs("   ", out);
      std::fputs(" |", out);
      for (size_t i = 0; i < count; ++i) {
        unsigned char c = b[off + i];
        std::fputc(c < 0x20 || c >= 0x7f ? '.' : c, out);
      }
      for (size_t i = count; i < 16; ++i) std::fputc(' ', out);
      std::fputs("|\n", out);
    }
  };
  // At 1024 bytes or more, only the first 256 and the last 256 bytes are shown, and the tail start
  // is rounded down to 16. For n = 1030 the tail starts at 768 and shows 262 bytes.
  if (n >= 1024) {
    dump(0, 256);
    std::fputs("... skipped ...\n", out);
    dump((n - 256) & ~static_cast<size_t>(15), n);
  } else {
    dump(0, n);
  }
  std::fflush(out);
}

int idb__trace_call(int letter, int level, const char* name) {
  if (!debug_enabled(letter, level)) return 0;
  debug_printf(letter, level, "\n-----");
  debug_printf(letter, level, "%s", name);
  return 1;
}
