// Reads an input text a line at a time: each line is echoed to the listing
// and becomes the line that error reports name.
#include "language/tools/linkforge/linkforge.h"

#include "language/errutil.h"
#include "platform/readfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void lf_input_open(LfContext* lf, FILE* file, const char* name) {
  LfInput* in = &lf->input;
  in->file = file;
  in->name = name;
  in->line_number = 0;
  in->line_length = 0;
  in->line_pos = 0;
  in->read_failed = 0;
  lf->pager.input_name = name;
  err_begin_source(&lf->errors);
}

// Hands the scanner at most max_size bytes of the current line and reads a new line only once the
// last one is used up. A return of 0 means end of input or a failed read.
size_t lf_input_read(LfContext* lf, char* buffer, size_t max_size) {
  LfInput* in = &lf->input;
  if (in->line_pos >= in->line_length) {
    // With no file set, as after the caller resets input to an empty LfInput, the scanner sees end
    // of input.
    if (!in->file) return 0;
    char* line = in->line;
    size_t capacity = in->line_capacity;
    int failed = 0;
    ssize_t length = read_line(&line, &capacity, '\n', in->file, &failed);
    in->line = line;
    in->line_capacity = capacity;
    // read_failed keeps the error, 0 for a plain end of file, for parse_file to report after
    // parsing.
    if (length <= 0) {
      in->read_failed = failed;
      return 0;
    }
    in->line_length = static_cast<size_t>(length);
    in->line_pos = 0;
    ++in->line_number;
    // The error context points at the new line before any of its tokens are scanned, so reports
    // name it.
    err_set_line(&lf->errors, in->line, in->line_number);
    if (lf->listing) {
      err_print(&lf->errors, in->line);
      // A last line without a newline gets one in the listing, so the next output starts on a line
      // of its own.
      if (in->line[in->line_length - 1] != '\n') err_print(&lf->errors, "\n");
    }
  }
  // For example, a 100-byte line with max_size 64 gives 64 bytes now and the remaining 36 on the
  // next call, before another line is read.
  size_t count = in->line_length - in->line_pos;
  if (count > max_size) count = max_size;
  std::memcpy(buffer, in->line + in->line_pos, count);
  in->line_pos += count;
  return count;
}
