/*
 * Writes and reads the text export format of database sets: a DATABASE line, a SET header and item
 * lines describing each field, then one line per record with values joined by a separator. On the
 * writing side exp_append_record turns each raw record into text by item type, and ExpOutput
 * gathers the text in a 64 KiB buffer before writing to standard output or an AtomicOutput file.
 * On the reading side ExpLineReader yields lines with one line of pushback, the header parsers
 * check the descriptions, and exp_scan_values splits a record line into integers, floats and
 * texts, keeping a message and the offending rest on failure. Writes must be followed by close and
 * commit, or by abandon.
 */
#include "database/tools/common/export.h"

#include "platform/atomicfile.h"
#include "platform/readfile.h"
#include "platform/writesignals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// Messages for callers; the header parsers only return false and print nothing.
const char EXP_BAD_DATABASE_LINE[] = "bad format: # DATABASE = <name> expected";
const char EXP_BAD_SET_HEADER[] = "bad format: # SET <no> = <name> expected";
const char EXP_BAD_ITEM_LINE[] = "bad format: # <item index> <item name> <item type> expected";
const char EXP_TOO_MANY_FIELDS[] = "Number of fields exceeds maximum";

namespace {

// Messages of the value scanner, handed back through ExpScanError.
const char kMissingQuote[] = "Missing quote";
const char kIllegalNumber[] = "Illegal numeric value";
const char kEndOfLine[] = "Unexpected end-of-line";
const char kTooManyValues[] = "Number of values exceeds maximum";

// Longest part of the line an "Illegal numeric value" shows.
constexpr size_t kRestShown = 40;

void append_int(std::string& out, long v) {
  // 24 bytes hold any 64-bit long with its sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// "%1.<base>g", or the fewest digits up to `most` whose text reads back as
// the same value (as a float when `single`). std::to_chars with a precision
// writes what "%1.*g" writes; a double cannot read back from fewer digits
// than its shortest text has, so those are not tried.
void append_real(std::string& out, double v, int base, int most, bool single) {
  char buf[40];
  int precision = base;
  // A float widened to double has a longer shortest text than the float itself, so single values
  // start the search at `base`.
  if (!single && std::isfinite(v) && v != 0) {
    auto shortest = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    int digits = 0;
    // Counts the mantissa digits of the shortest text: 0.1 gives "1e-01" and one digit, so
    // precision stays 12; 1.0/3 gives 17.
    for (const char* p = buf; p < shortest.ptr && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
    precision = std::min(std::max(base, digits), most);
  }
  std::to_chars_result r{};
  // Each round adds one digit until the text reads back equal or `most` is reached; 0.1f stops at
  // 6 with "0.1".
  for (;; ++precision) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    // NaN never compares equal, so it stops at the first precision instead of running to `most`.
    if (precision >= most || std::isnan(v)) break;
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    bool same = single ? static_cast<float>(back) == static_cast<float>(v) : back == v;
    if (same) break;
  }
  out.append(buf, r.ptr);
}

// The reader takes finite numbers only: an infinity stands as the largest
// value of its sign, not a number as 0.
template <class Real>
Real finite_or_nearest(Real v) {
  if (std::isnan(v)) return 0;
  // Negative infinity becomes lowest(), positive infinity max(), of the same type.
  if (std::isinf(v)) return v < 0 ? std::numeric_limits<Real>::lowest() : std::numeric_limits<Real>::max();
  return v;
}

void append_text(std::string& out, const unsigned char* p, size_t n) {
  out.push_back('"');
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    // Bytes below 32 become three-digit octal escapes, e.g. tab (9) becomes "\011"; bytes of 127
    // and above are written unchanged.
    if (c < 32) {
      char esc[5] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                     static_cast<char>('0' + (c & 7)), 0};
      out.append(esc, 4);
    } else {
      // Quote and backslash are escaped so the reader's quote scan does not end or misread them.
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool only_space(const char* p) {
  while (*p && is_space(*p)) ++p;
  return *p == '\0';
}

// Cuts at EXP_NAME_LEN and fills the rest with blanks, so "AB" becomes "AB" plus blanks up to the
// full width and a NUL after.
void pad_name(const char* from, char name[EXP_NAME_LEN + 1]) {
  size_t n = std::strlen(from);
  if (n > EXP_NAME_LEN) n = EXP_NAME_LEN;
  std::memcpy(name, from, n);
  std::memset(name + n, ' ', EXP_NAME_LEN - n);
  name[EXP_NAME_LEN] = '\0';
}

}  // namespace

// Keeps what follows the last slash, in upper case: "h:s/orders" gives "ORDERS".
std::string exp_base_name(const char* database) {
  const char* slash = std::strrchr(database, '/');
  std::string base = slash ? slash + 1 : database;
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

std::string exp_file_name(const std::string& dir, const std::string& base, int width, int set) {
  std::string name = dir;
  if (!name.empty() && name.back() != '/') name.push_back('/');
  char tail[48];
  // For width 4 and set 7 the tail is ".0007.exp"; an empty dir leaves the name without a
  // directory.
  std::snprintf(tail, sizeof tail, ".%0*d.exp", width, set);
  name += base;
  name += tail;
  return name;
}

void exp_database_line(std::string& out, const std::string& base) {
  out += "# DATABASE = ";
  out += base;
  out.push_back('\n');
}

void exp_set_header(std::string& out, int set, const char* name) {
  char buf[64];
  // The name is padded or cut to exactly 16 columns.
  int n = std::snprintf(buf, sizeof buf, "# SET %d = %-16.16s\n", set, name);
  out.append(buf, static_cast<size_t>(n));
}

void exp_item_line(std::string& out, int position, const char* name, int count, char type, int width) {
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "#  %4d %-16.16s ", position, name);
  out.append(buf, static_cast<size_t>(n));
  // The count appears only above 1 and the width only for X and B, so count 2 of type X with width
  // 20 ends in "2 X20".
  if (count > 1) {
    append_int(out, count);
    out.push_back(' ');
  }
  out.push_back(type);
  if (type == 'X' || type == 'B') append_int(out, width);
  out.push_back('\n');
}

bool exp_parse_database_line(const char* line, std::string& name) {
  // 13 is the length of "# DATABASE = "; text after the first word of the name is ignored.
  if (std::strncmp(line, "# DATABASE = ", 13) != 0) return false;
  const char* p = line + 13;
  while (*p && is_space(*p)) ++p;
  const char* end = p;
  while (*end && !is_space(*end)) ++end;
  if (end == p) return false;
  name.assign(p, end);
  return true;
}

bool exp_parse_set_header(const char* line, int* set, char name[EXP_NAME_LEN + 1]) {
  char word[EXP_NAME_LEN + 1];
  // Spaces in the format match any run of white space; only the first 16 characters of the name
  // are kept.
  if (std::sscanf(line, "# SET %d = %16s", set, word) != 2) return false;
  pad_name(word, name);
  return true;
}

bool exp_parse_item_line(const char* line, ExpField* field) {
  char word[EXP_NAME_LEN + 1];
  char type[11];
  int position = 0, count = 1, used = 0;
  // The first form has an element count; when that fails, e.g. on "# 3 PRICE L", the second form
  // is tried with count 1. %n marks where parsing stopped so trailing text can be refused.
  if (std::sscanf(line, "# %d %16s %d %10s%n", &position, word, &count, type, &used) != 4) {
    count = 1;
    used = 0;
    if (std::sscanf(line, "# %d %16s %10s%n", &position, word, type, &used) != 3) return false;
  }
  if (!only_space(line + used) || count < 1) return false;
  // The importer numbers the field's elements position, position + 1, ...
  // and takes the one after the last as a bound: it must still be a number.
  if (position > INT_MAX - count) return false;
  char letter = type[0];
  // Only the six letters X, B, I, D, S and L are types.
  if (!letter || !std::strchr("XBIDSL", letter)) return false;
  int width = 0;
  // X and B need a width of digits from 2 to 1000000 that is even: "X8" passes, "X7" and "X" are
  // refused.
  if (letter == 'X' || letter == 'B') {
    const char* digits = type + 1;
    if (!*digits) return false;
    long w = 0;
    for (const char* p = digits; *p; ++p) {
      if (*p < '0' || *p > '9') return false;
      w = w * 10 + (*p - '0');
      if (w > 1000000) return false;
    }
    if (w <= 0 || w % 2 != 0) return false;
    width = static_cast<int>(w);
  } else if (type[1]) {
    return false;
  }
  field->position = position;
  pad_name(word, field->name);
  field->count = count;
  field->type = letter;
  field->width = width;
  return true;
}

bool exp_append_element(std::string& out, char type, const unsigned char* element, size_t width) {
  switch (type) {
    case 'X': {
      size_t n = width;
      while (n > 0 && element[n - 1] == ' ') --n;
      append_text(out, element, n);
      return true;
    }
    case 'B': {
      size_t n = width;
      while (n > 0 && element[n - 1] == 0) --n;
      append_text(out, element, n);
      return true;
    }
    case 'I': {
      int16_t v;
      // memcpy reads the value whatever the alignment of the record buffer.
      std::memcpy(&v, element, sizeof v);
      append_int(out, v);
      return true;
    }
    case 'D': {
      int32_t v;
      std::memcpy(&v, element, sizeof v);
      append_int(out, v);
      return true;
    }
    case 'S': {
      float v;
      std::memcpy(&v, element, sizeof v);
      const bool finite = std::isfinite(v);
      append_real(out, finite_or_nearest(v), 6, 9, true);
      return finite;
    }
    case 'L': {
      double v;
      std::memcpy(&v, element, sizeof v);
      const bool finite = std::isfinite(v);
      append_real(out, finite_or_nearest(v), 12, 17, false);
      return finite;
    }
    default:
      // An unknown type ends the process with abort.
      std::fprintf(stderr, "%s:%d: exp_append_element: unknown item type %d\n", __FILE__, __LINE__, type);
      std::abort();
  }
}

size_t exp_append_record(std::string& out, const ExpItem* items, size_t n_items, const unsigned char* record, char sep,
                         int* replaced) {
  size_t offset = 0;
  bool first = true;
  for (size_t i = 0; i < n_items; ++i) {
    size_t width = static_cast<size_t>(items[i].width);
    // Each item has `count` elements of `width` bytes; the separator goes between elements, never
    // before the first.
    for (int e = 0; e < items[i].count; ++e) {
      if (!first) out.push_back(sep);
      first = false;
      if (!exp_append_element(out, items[i].type, record + offset, width) && replaced) ++*replaced;
      offset += width;
    }
  }
  out.push_back('\n');
  // The bytes consumed, so the caller can step to the next record.
  return offset;
}

// The line buffer is released with free.
ExpLineReader::~ExpLineReader() { std::free(data); }

bool exp_read_line(ExpLineReader* reader) {
  // A pushed-back line is returned again unchanged, without reading.
  if (reader->pushed_back) {
    reader->pushed_back = false;
    return true;
  }
  ssize_t n = read_line(&reader->data, &reader->capacity, '\n', reader->file, &reader->error);
  // A negative count ends reading; the buffer is left as an empty string and the line number is
  // not advanced.
  if (n < 0) {
    reader->length = 0;
    if (reader->data) reader->data[0] = '\0';
    return false;
  }
  size_t len = static_cast<size_t>(n);
  // The newline is dropped; a last line without one keeps all its bytes.
  if (len > 0 && reader->data[len - 1] == '\n') reader->data[--len] = '\0';
  reader->length = len;
  ++reader->number;
  return true;
}

// Holds one line only: a second call before the next read has no further effect.
void exp_unread_line(ExpLineReader* reader) { reader->pushed_back = true; }

std::string ExpScanError::text() const {
  // The message is framed by newlines, with the shown rest after ": " when there is one.
  std::string t = "\n";
  t += message ? message : "";
  if (has_rest) {
    t += ": ";
    t += rest;
  }
  t += "\n";
  return t;
}

namespace {

// Returns false so callers can return its result directly.
bool fail(ExpScanError* error, const char* message) {
  error->message = message;
  error->rest.clear();
  error->has_rest = false;
  return false;
}

bool fail_number(ExpScanError* error, const char* line, size_t length, size_t from) {
  error->message = kIllegalNumber;
  // At most 40 bytes from `from` are shown.
  size_t n = length - from;
  if (n > kRestShown) n = kRestShown;
  // "%.40s" ends at a NUL byte as well.
  size_t shown = 0;
  while (shown < n && line[from + shown] != '\0') ++shown;
  error->rest.assign(line + from, shown);
  error->has_rest = true;
  return false;
}

// Reads a number of `n` bytes at `p` (no separator inside): an integer that
// fits 32 bits, else a floating-point value.
bool scan_number(const char* p, size_t n, std::string& scratch, ExpValue* v) {
  // The copy gives strtol and strtod a terminated string of exactly the field.
  scratch.assign(p, n);
  const char* s = scratch.c_str();
  char* end = nullptr;
  errno = 0;
  long i = std::strtol(s, &end, 10);
  // The range check keeps integers to 32 bits where long is wider.
  bool fits = errno != ERANGE && i >= INT32_MIN && i <= INT32_MAX;
  if (fits && end != s && *end == '\0') {
    v->kind = EXP_INTEGER;
    v->integer = i;
    return true;
  }
  // A float is tried only when the integer overflowed or stopped at '.', 'e' or 'E': "1.5" and
  // "3000000000" become floats, ".5" gives 0.5, "12abc" is refused.
  if (!fits || *end == '.' || *end == 'E' || *end == 'e') {
    char* fend = nullptr;
    double d = std::strtod(s, &fend);
    if (fend != s && *fend == '\0') {
      v->kind = EXP_FLOAT;
      v->number = d;
      return true;
    }
  }
  return false;
}

}  // namespace

bool exp_scan_values(const char* line, size_t length, char sep, ExpValues* out, ExpScanError* error) {
  out->values.clear();
  out->text.clear();
  std::string scratch;  // a number's text, ended for strtol and strtod
  size_t pos = 0;
  // An empty line is valid and gives no values.
  if (length == 0) return true;
  for (;;) {
    // Checked before each value, so at most EXP_MAX_VALUES values are accepted.
    if (out->values.size() >= EXP_MAX_VALUES) return fail(error, kTooManyValues);
    ExpValue v{};
    size_t start = pos;
    if (line[pos] == '"') {
      ++pos;
      v.kind = EXP_TEXT;
      // Text values share one buffer; each value keeps its offset and length in it.
      v.offset = out->text.size();
      for (;;) {
        if (pos >= length) return fail(error, kMissingQuote);
        char c = line[pos];
        if (c == '"') {
          ++pos;
          break;
        }
        if (c == '\\') {
          if (++pos >= length) return fail(error, kMissingQuote);
          // Up to three octal digits give one byte, masked to 8 bits: "\011" gives 9 and "\777"
          // gives 255. Any other escaped character is taken as it stands, e.g. "\"" gives a quote.
          if (line[pos] >= '0' && line[pos] <= '7') {
            unsigned value = 0;
            for (int k = 0; k < 3 && pos < length && line[pos] >= '0' && line[pos] <= '7'; ++k, ++pos)
              value = value * 8 + static_cast<unsigned>(line[pos] - '0');
            out->text.push_back(static_cast<char>(value & 0xff));
            continue;
          }
        }
        out->text.push_back(line[pos++]);
      }
      v.length = out->text.size() - v.offset;
    } else if (line[pos] == sep) {
      v.kind = EXP_INTEGER;
      v.integer = 0;
    } else {
      size_t end = pos;
      while (end < length && line[end] != sep) ++end;
      if (!scan_number(line + pos, end - pos, scratch, &v)) return fail_number(error, line, length, start);
      pos = end;
    }
    out->values.push_back(v);
    if (pos >= length) return true;
    // Text after a closing quote that is not the separator is an illegal number shown from that
    // point, e.g. "ab"x.
    if (line[pos] != sep) return fail_number(error, line, length, pos);
    // A separator at the very end, as in "1,2,", is refused.
    if (++pos >= length) return fail(error, kEndOfLine);
  }
}

bool exp_text_integer(const char* text, size_t length, long* value) {
  const std::string scratch(text, length);
  char* end = nullptr;
  errno = 0;
  // The value is stored even when the check fails.
  long v = std::strtol(scratch.c_str(), &end, 10);
  *value = v;
  return errno != ERANGE && end != scratch.c_str() && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
}

bool exp_separator_ok(char sep) {
  // Unquoted values run to the next separator, so a separator that can appear in a number, such as
  // '.', would split "1.5".
  return !(std::isdigit(static_cast<unsigned char>(sep)) || std::strchr("-+.eE", sep) != nullptr) && sep != '\0';
}

namespace {

// Bytes an export file collects before each write.
constexpr size_t kOutputBuffer = 1 << 16;

// Writes what the file collected; the first failure is kept.
void flush_pending(ExpOutput* out) {
  if (out->pending.empty()) return;
  // After the first error, later writes are skipped and the collected bytes are dropped.
  if (!out->error && out->file &&
      std::fwrite(out->pending.data(), 1, out->pending.size(), out->file) != out->pending.size())
    out->error = errno ? errno : EIO;
  if (!out->error && out->output && out->output->Write(out->pending.data(), out->pending.size()) != 0)
    out->error = errno;
  out->pending.clear();
}

}  // namespace

int exp_output_open(ExpOutput* out, const std::string& name) {
  out->name = name;
  out->error = 0;
  out->pending.clear();
  out->output.reset();
  out->file = nullptr;
  // "-" means standard output, written through stdio without reserving the buffer.
  if (name == "-") {
    out->file = stdout;
    return 0;
  }
  auto output = std::make_shared<AtomicOutput>();
  // On failure -1 is returned and no output is kept.
  if (output->Open(name.c_str(), 0666) != 0) return -1;
  out->output = std::move(output);
  out->pending.reserve(kOutputBuffer);
  return 0;
}

void exp_output_write(ExpOutput* out, const std::string& bytes) {
  // Once an error is kept, writes are dropped silently; close reports it.
  if (out->error || bytes.empty()) return;
  // Flushes when the new bytes would not fit: 60000 pending plus 10000 new writes the 60000 first.
  if (out->pending.size() + bytes.size() > kOutputBuffer) flush_pending(out);
  // A chunk of at least the buffer size is written at once instead of staying pending.
  if (bytes.size() >= kOutputBuffer) {
    out->pending = bytes;
    flush_pending(out);
    return;
  }
  out->pending += bytes;
}

int exp_output_close(ExpOutput* out) {
  flush_pending(out);
  if (out->file && std::fflush(out->file) != 0 && !out->error) out->error = errno ? errno : EIO;
  if (out->file && std::ferror(out->file) && !out->error) out->error = EIO;
  out->file = nullptr;
  // Close is called once and only when nothing failed; on failure the output is released and errno
  // holds the kept error.
  if (out->output && !out->closed && !out->error && out->output->Close() != 0) out->error = errno;
  out->closed = true;
  if (out->error) {
    out->output.reset();
    errno = out->error;
    return -1;
  }
  return 0;
}

int exp_output_commit(ExpOutput* out) {
  if (!out->output) return 0;
  const int rc = out->output->Commit();
  // errno is set again after the reset so the caller sees the commit's error.
  if (rc != 0) out->error = errno;
  out->output.reset();
  if (rc != 0) errno = out->error;
  return rc;
}

int exp_output_finish(ExpOutput* out) {
  // Commit is not tried after a failed close.
  if (exp_output_close(out) != 0) return -1;
  return exp_output_commit(out);
}

void exp_output_abandon(ExpOutput* out) {
  // Bytes for standard output are flushed even when abandoned; a file's pending bytes are dropped
  // and its output released without commit.
  if (out->file == stdout) {
    flush_pending(out);
    std::fflush(out->file);
  }
  out->file = nullptr;
  out->pending.clear();
  out->output.reset();
}
