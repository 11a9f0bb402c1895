// Line input of the schema source: one line at a time, at most 255
// characters, echoed to the listing as read, then cut at the width limit and
// turned to upper case for the scanner.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "database/tools/schema/schema.h"
#include "language/errutil.h"

namespace {

// Reads one line into the input's line. Returns false at the end of the source.
// Sets `overlong` when the line held more than SCH_LINE_MAX characters; the
// rest of such a line is read and dropped, never taken as a further line.
bool read_line(SchInput& in, bool* overlong) {
  size_t length = 0;
  bool any = false;
  *overlong = false;
  for (;;) {
    int c = std::getc(in.file);
    if (c == EOF) break;
    any = true;
    if (c == '\n') break;
    if (length < SCH_LINE_MAX)
      in.line[length++] = static_cast<char>(c);
    else
      *overlong = true;
  }
  if (length > 0 && in.line[length - 1] == '\r') --length;
  in.line[length] = '\0';
  return any;
}

}  // namespace

void sch_input_open(SchContext& cx, FILE* file) {
  cx.input = SchInput{};
  cx.input.file = file;
  err_begin_source();
}

size_t sch_input_read(SchContext& cx, char* buffer, size_t max_size) {
  if (cx.input.scan_pos >= cx.input.scan_length) {
    if (cx.input.at_end || !cx.input.file) return 0;
    bool overlong = false;
    if (!read_line(cx.input, &overlong)) {
      cx.input.at_end = true;
      err_set_line(nullptr, 0);
      return 0;
    }
    ++cx.input.line_number;
    err_set_line(cx.input.line, cx.input.line_number);
    // The messages show the line themselves unless the listing did.
    err_context()->listing = cx.opt.listing;
    if (cx.opt.listing) {
      sch_print(cx, cx.input.line);
      sch_print(cx, "\n");
    }
    // An error, not a warning: the rest of the line is not read, so the
    // schema compiled would not be the one written.
    if (overlong) sch_error(cx, "Line longer than 255 characters");

    size_t length = std::strlen(cx.input.line);
    if (cx.opt.width > 0 && length > static_cast<size_t>(cx.opt.width)) length = static_cast<size_t>(cx.opt.width);
    for (size_t i = 0; i < length; ++i) {
      char c = cx.input.line[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      cx.input.scan[i] = c;
    }
    cx.input.scan[length++] = '\n';
    cx.input.scan_length = length;
    cx.input.scan_pos = 0;
  }
  size_t count = cx.input.scan_length - cx.input.scan_pos;
  if (count > max_size) count = max_size;
  std::memcpy(buffer, cx.input.scan + cx.input.scan_pos, count);
  cx.input.scan_pos += count;
  return count;
}
