/*
 * Implements the callbacks that the restructuring parser and scanner call while reading an import
 * spec, plus the entry point rs_parse that runs them. rs_parse builds one RsState, starts the
 * scanner, runs rsparse and takes the scanner down. It returns the error count. rs_input feeds the
 * scanner upper-cased lines, rs_error reports against the current line, and rs_keep holds token
 * texts for the whole parse. rs_begin_set opens an entry. rs_set_source and rs_add_item then fill
 * whatever `current_set` points to. A bad set header points it at `scratch_set`, so the rest of
 * that entry is still checked but never reaches `out`.
 */
#include "database/tools/fillbase/restruct.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "database/tools/fillbase/restruct_internal.h"
#include "rs_parse.hpp"
#include "platform/readfile.h"

// The generated parser's trace switch; rs_parse sets it from options.trace before each parse.
extern int rsdebug;

namespace {

// Only upper-case letters pass, which works because rs_input upper-cases every line before the
// scanner sees it; bytes 161 and above pass too.
bool name_char_ok(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 161 || std::strchr("+-*/?#%&@", c) != nullptr;
}

// Checks a name and gives it blank-padded (cut to 16) in `padded`.
void take_name(RsState& s, const char* name, char padded[RS_NAME_LEN + 1], const char* too_long, const char* illegal) {
  size_t n = std::strlen(name);
  // A 20-character name reports `too_long` once and keeps its first RS_NAME_LEN characters.
  if (n > RS_NAME_LEN) {
    rs_error(s, too_long);
    n = RS_NAME_LEN;
  }
  // Starts at the second character and stops at the first bad one, so a name gets at most one
  // `illegal` report.
  for (size_t i = 1; i < n; ++i)
    if (!name_char_ok(static_cast<unsigned char>(name[i]))) {
      rs_error(s, illegal);
      break;
    }
  std::memcpy(padded, name, n);
  // Pads to exactly RS_NAME_LEN characters plus a terminator; this fixed-width form is what the
  // lookup's set_number and item_number are given.
  std::memset(padded + n, ' ', RS_NAME_LEN - n);
  padded[RS_NAME_LEN] = '\0';
}

// Checks a range; true when it can be used.
bool range_ok(RsState& s, const RsRange& r) {
  // `given` is 0 for no range, 1 for a single index and 2 for first-last. For example, [0] fails
  // here and [3-2] fails below.
  if (r.given == 1 && r.first < 1) {
    rs_error(s, "Improper index");
    return false;
  }
  if (r.given == 2 && (r.first < 1 || r.first > r.last)) {
    rs_error(s, "Improper index range");
    return false;
  }
  return true;
}

}  // namespace

size_t rs_input(RsState& s, char* buffer, size_t max_size) {
  // A new line is read only before the first line or after the previous one has been fully handed
  // out; otherwise the rest of the held line is served.
  if (s.line_number == 0 || s.offset >= s.line.size()) {
    s.offset = 0;
    int failed = 0;
    ssize_t n = read_line(&s.raw, &s.raw_capacity, '\n', s.in, &failed);
    // Zero or a negative length is both end of input and a read failure; only a failure, shown by
    // a nonzero `failed`, is reported, and then with its system message.
    if (n <= 0) {
      s.line.clear();
      if (failed != 0) rs_error(s, std::strerror(failed));
      return 0;
    }
    s.line.assign(s.raw, static_cast<size_t>(n));
    for (char& c : s.line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A last line without a newline gets one, so the scanner always sees lines ending in newline
    // and rs_error can print `line` as it is.
    if (s.line.back() != '\n') s.line.push_back('\n');
    ++s.line_number;
    // The size minus one leaves out the newline; an over-long line is reported but still parsed.
    if (s.line.size() - 1 > RS_MAX_LINE) rs_error(s, "Line exceeds 255 characters");
  }
  // A line longer than `max_size` goes out over several calls, with `offset` marking where the
  // next call continues.
  size_t n = s.line.size() - s.offset;
  if (n > max_size) n = max_size;
  std::memcpy(buffer, s.line.data() + s.offset, n);
  s.offset += n;
  return n;
}

void rs_error(RsState& s, const char* message) {
  ++s.errors_count;
  if (s.reported_line != s.line_number) {
    s.reported_line = s.line_number;
    std::fputs(s.line.c_str(), s.errors);
    std::fprintf(s.errors, "*** %s in line %ld\n", message, s.line_number);
  } else {
    std::fprintf(s.errors, "*** %s\n", message);
  }
}

const char* rs_keep(RsState& s, const char* text, size_t length) {
  // A deque keeps earlier elements in place when it grows at the back, so every pointer handed out
  // stays valid until the state is destroyed.
  s.texts.emplace_back(text, length);
  return s.texts.back().c_str();
}

void rs_begin_set(RsState& s, const RsRef& target) {
  RsSet entry;
  bool ok = true;
  if (target.name) {
    take_name(s, target.name, entry.name, "Set name too long", "Illegal set name");
    entry.set = s.lookup->set_number(entry.name);
    // The lookup's result of zero or less means the name is unknown.
    if (entry.set <= 0) {
      rs_error(s, "Undefined set name");
      ok = false;
    }
  } else {
    entry.set = static_cast<int>(target.number);
    if (!s.lookup->set_exists(entry.set)) {
      rs_error(s, "Improper set number");
      ok = false;
    }
  }
  // Duplicates are checked only for a valid set, so one bad header does not also report a
  // duplicate.
  if (ok && rs_find_set(*s.out, entry.set)) {
    rs_error(s, "Duplicate set specification");
    ok = false;
  }
  if (ok) {
    s.out->push_back(entry);
    s.current_set = &s.out->back();
  } else {
    // A rejected entry goes to `scratch_set`, so its item rules are still checked and reported but
    // are dropped with it.
    s.scratch_set = entry;
    s.current_set = &s.scratch_set;
  }
}

void rs_set_source(RsState& s, const RsRef& source) {
  if (source.name) {
    // A source set given by name is accepted only when importing from a single file; a source
    // number must lie between 1 and 199.
    if (!s.options.single_file) {
      rs_error(s, "<from> set number must be specified unless importing from single file");
      return;
    }
    take_name(s, source.name, s.current_set->source_name, "Set name too long", "Illegal set name");
    return;
  }
  if (source.number < 1 || source.number > 199) {
    rs_error(s, "Illegal <from> specification");
    return;
  }
  s.current_set->source = static_cast<int>(source.number);
}

void rs_add_item(RsState& s, const RsRef& target, const RsRange& range, const RsSrc& source) {
  RsItem item;
  bool ok = true;
  if (target.name) {
    take_name(s, target.name, item.name, "Item name too long", "Illegal item name");
    item.item = s.lookup->item_number(item.name);
    if (item.item <= 0) {
      rs_error(s, "Undefined item name");
      ok = false;
    }
  } else {
    item.item = static_cast<int>(target.number);
    if (s.lookup->item_count(item.item) <= 0) {
      rs_error(s, "Improper item number");
      ok = false;
    }
  }
  // A bad target gives a count of 0, which turns off the subitem-count check below.
  int count = ok ? s.lookup->item_count(item.item) : 0;
  if (!range_ok(s, range)) {
    ok = false;
  } else if (range.given) {
    if (count > 0 && range.last > count) {
      rs_error(s, "Index exceeds subitem count");
      ok = false;
    }
    item.first = static_cast<int>(range.first);
    item.last = static_cast<int>(range.last);
  }
  item.kind = source.kind;
  switch (source.kind) {
    case RS_FIELD_NUMBER: {
      // The elements take fields number, number + 1, ...: the last of them
      // must still be a number.
      long elements = range.given ? range.last - range.first + 1 : std::max(count, 1);
      // For a number N with E elements, the last field is N + E - 1 and must not pass INT_MAX.
      // With range [1-2] and N = INT_MAX, it is refused; with one element it is accepted.
      if (source.number < 0 || source.number > INT_MAX - (elements - 1)) {
        rs_error(s, "Improper field number");
        ok = false;
      } else {
        item.field = static_cast<int>(source.number);
      }
      break;
    }
    case RS_FIELD_NAME:
      take_name(s, source.name, item.field_name, "Item name too long", "Illegal item name");
      if (!range_ok(s, source.range)) {
        ok = false;
      } else if (source.range.given) {
        item.src_first = static_cast<int>(source.range.first);
        item.src_last = static_cast<int>(source.range.last);
        // Without a target range, the target's length is its subitem count. So a source range
        // [1-3] for a two-element item reports a mismatch.
        long target_length = range.given ? range.last - range.first + 1 : count;
        // Checked only while nothing has failed yet, so an earlier error does not also report a
        // mismatch.
        if (ok && source.range.last - source.range.first + 1 != target_length) {
          rs_error(s, "Number of elements does not match");
          ok = false;
        }
      }
      break;
    case RS_CONST_NUMBER: item.number = source.number; break;
    case RS_CONST_TEXT: item.text = source.name; break;
    default: break;
  }
  // An item with any error is left out. The error count still rises, so the caller treats the spec
  // as failed.
  if (ok) s.current_set->items.push_back(item);
}

int rs_parse(FILE* in, RsLookup& lookup, const RsOptions& options, std::vector<RsSet>& out, FILE* errors) {
  RsState state;
  state.in = in;
  state.errors = errors;
  state.lookup = &lookup;
  state.options = options;
  state.out = &out;
  // Any earlier contents of `out` are discarded; room for 256 entries is reserved up front.
  out.clear();
  out.reserve(256);
  // Items that appear before any set header go to the scratch entry and are not kept.
  state.current_set = &state.scratch_set;
  rsdebug = options.trace ? 1 : 0;
  rs_scan_start(state);
  rsparse(state);
  rs_scan_finish(state);
  int count = state.errors_count;
  // After the individual errors, a summary line gives their count, for example "*** Preceding
  // errors (2)".
  if (count) std::fprintf(errors, "*** %s (%d)\n", "Preceding errors", count);
  // The buffer read_line grew during the parse is released here, once the scanner has finished.
  std::free(state.raw);
  return count;
}

// Linear search that returns the first entry with a matching set number, or null.
const RsSet* rs_find_set(const std::vector<RsSet>& spec, int set) {
  for (const RsSet& s : spec)
    if (s.set == set) return &s;
  return nullptr;
}
