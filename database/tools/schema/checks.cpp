// The check-and-record routines that the grammar calls, one per construct,
// and the final pass over the whole schema. Every check reports and goes on;
// a construct that failed is either left out of the tables (duplicates,
// undefined references) or kept with its error counted.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/tools/schema/schema.h"
#include "language/errutil.h"

namespace {

// Mask for class 0 in a set's read or write list. Every bit is set, so that entry grants every
// password class at once.
const uint32_t kAllClasses = 0xFFFFFFFFu;

// Resolves the current set from its handle. SCH_SCRATCH gives the scratch copy, a non-negative
// value indexes the stored sets, and any other value means no set is open, giving null. Callers
// treat null as "ignore this clause".
SchSet* cur_set(SchContext& cx) {
  if (cx.cur.set == SCH_SCRATCH) return &cx.cur.scratch_set;
  if (cx.cur.set >= 0) return &cx.sch.sets[static_cast<size_t>(cx.cur.set)];
  return nullptr;
}

// Resolves the current index item from its handle in the same way as cur_set. Null means no index
// item is open, and segments are then dropped.
SchIItem* cur_iitem(SchContext& cx) {
  if (cx.cur.iitem == SCH_SCRATCH) return &cx.cur.scratch_iitem;
  if (cx.cur.iitem >= 0) return &cx.sch.iitems[static_cast<size_t>(cx.cur.iitem)];
  return nullptr;
}

// Letters must already be upper case. Bytes from 0xA1 up are accepted as they stand. Compatibility
// mode also admits a few punctuation marks. The explicit '\0' test is needed because strchr would
// match the string's own terminator.
bool name_char_ok(SchContext& cx, unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c >= 0xA1) return true;
  return cx.opt.compat && c != '\0' && std::strchr("+-*/?#%&@", c) != nullptr;
}

// The name rules of items, index items and sets; returns the name as kept.
std::string check_name(SchContext& cx, const char* name, bool set) {
  // Too-long names are cut to SCH_NAME_KEEP characters, not to the limit that was checked. The
  // character scan starts at index 1, so the first character is never tested here.
  std::string kept = name;
  const size_t max = cx.opt.compat ? SCH_NAME_MAX_COMPAT : SCH_NAME_MAX;
  if (kept.size() > max) {
    sch_error(cx, set ? "Set name too long" : "Item name too long");
    kept.resize(SCH_NAME_KEEP);
  }
  for (size_t i = 1; i < kept.size(); ++i) {
    if (!name_char_ok(cx, static_cast<unsigned char>(kept[i]))) {
      sch_error(cx, set ? "Illegal set name" : "Illegal item name");
      break;
    }
  }
  return kept;
}

// Names are compared as kept, so a name cut to 16 characters finds its
// cut twin.
std::string kept_name(const char* name) {
  // Used when looking up references. The name is cut the same way check_name cuts a too-long
  // definition, so both spellings reach the same map key.
  std::string kept = name;
  if (kept.size() > SCH_NAME_KEEP) kept.resize(SCH_NAME_KEEP);
  return kept;
}

// Returns the stored index for a kept name, or -1 when the name is absent.
int find_in(const std::unordered_map<std::string, int>& at, const std::string& name) {
  auto it = at.find(name);
  return it == at.end() ? -1 : it->second;
}

int find_item(SchContext& cx, const std::string& name) { return find_in(cx.sch.item_at, name); }
int find_iitem(SchContext& cx, const std::string& name) { return find_in(cx.sch.iitem_at, name); }
int find_set(SchContext& cx, const std::string& name) { return find_in(cx.sch.set_at, name); }

// Automatic and manual sets are both masters. Only detail sets carry paths that point to masters.
bool is_master(const SchSet& set) { return set.type == SCH_SET_AUTOMATIC || set.type == SCH_SET_MANUAL; }

// Position of an item number in the set's entry list, or -1. The search is linear, so it is used
// both as a membership test and as an index.
int entry_position(const SchSet& set, int item) {
  for (size_t i = 0; i < set.entry.size(); ++i)
    if (set.entry[i] == item) return static_cast<int>(i);
  return -1;
}

// The collating sequence `name` (upper case from the source): its 1-based
// position in the list, appended when new.
int collate_number(SchContext& cx, const char* name) {
  // Names are lower-cased before comparing, so "GERMAN" and a later "german" share one entry.
  // Example: with an empty list, "GERMAN" is stored as "german" and returns 1, and a second call
  // returns 1 again.
  std::string lower = name;
  if (lower.size() > SCH_COLLATE_NAME_MAX) {
    sch_error(cx, "Collating sequence name too long");
    lower.resize(SCH_COLLATE_NAME_MAX);
  }
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (size_t i = 0; i < cx.sch.collates.size(); ++i)
    if (cx.sch.collates[i].name == lower) return static_cast<int>(i) + 1;
  cx.sch.collates.push_back(SchCollate{lower, {}});
  return static_cast<int>(cx.sch.collates.size());
}

// The size part of a type word: none, or an optional sign and digits.
// False when it is anything else.
bool parse_size(const char* text, bool* has, long* size) {
  *has = false;
  *size = 0;
  // An empty size part is valid and leaves has false. The type letter alone is then enough.
  if (*text == '\0') return true;
  const char* p = text;
  // A lone "-" fails. "-12" gives has true and size -12, so the type rules can reject negative
  // sizes.
  if (*p == '-') ++p;
  if (*p == '\0') return false;
  long long value = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Digits stop accumulating once the value passes 1e11, so very long numbers cannot overflow
    // long long. The result is then clamped to INT_MAX, so "99999999999999" yields 2147483647.
    if (value < 100000000000LL) value = value * 10 + (*p - '0');
  }
  if (value > 2147483647LL) value = 2147483647LL;
  *has = true;
  *size = text[0] == '-' ? -static_cast<long>(value) : static_cast<long>(value);
  return true;
}

// The type rules of the native language. Returns false after the error.
bool native_type(SchContext& cx, char letter, bool has, long size, char* type, long* bytes) {
  // Maps the type letter and size to a stored type code and byte width. Example: "X10" gives a
  // 10-byte string, "I" or "I2" a 2-byte integer, "I4" SCH_TYPE_DOUBLE with 4 bytes, and "R8" an
  // 8-byte long real.
  switch (letter) {
    case 'B':
      if (!has || size <= 0 || size % 2 != 0) return sch_error(cx, "Illegal binary size"), false;
      *type = SCH_TYPE_BINARY, *bytes = size;
      return true;
    case 'D':
      if (has) return sch_error(cx, "Illegal item size"), false;
      *type = SCH_TYPE_DOUBLE, *bytes = 4;
      return true;
    case 'I':
      if (!has || size == 2) {
        *type = SCH_TYPE_INTEGER, *bytes = 2;
      } else if (size == 4) {
        *type = SCH_TYPE_DOUBLE, *bytes = 4;
      } else {
        return sch_error(cx, "Illegal 'I' size"), false;
      }
      return true;
    case 'S':
      if (has) return sch_error(cx, "Illegal item size"), false;
      *type = SCH_TYPE_SHORT_REAL, *bytes = 4;
      return true;
    case 'L':
      if (has) return sch_error(cx, "Illegal item size"), false;
      *type = SCH_TYPE_LONG_REAL, *bytes = 8;
      return true;
    case 'R':
      if (has && size == 4) {
        *type = SCH_TYPE_SHORT_REAL, *bytes = 4;
      } else if (has && size == 8) {
        *type = SCH_TYPE_LONG_REAL, *bytes = 8;
      } else {
        return sch_error(cx, "Illegal 'R' size"), false;
      }
      return true;
    case 'X':
      if (!has || size <= 0 || size % 2 != 0) return sch_error(cx, "Illegal string size"), false;
      *type = SCH_TYPE_STRING, *bytes = size;
      return true;
    default: return sch_error(cx, "Illegal item type"), false;
  }
}

// The type rules of compatibility mode: sizes of I, J, K, R and E count
// 16-bit words. Returns false after the error.
bool compat_type(SchContext& cx, char letter, bool has, long size, char* type, long* bytes) {
  // Unsupported letters are warned about and then mapped onto a nearby type. Example: "I3" becomes
  // a 6-byte binary with a warning, "R2" a 4-byte short real, and "P8" a 4-byte binary.
  switch (letter) {
    case 'K': sch_warning(cx, "Item type 'K' not supported - mapped to type 'I'"); [[fallthrough]];
    case 'I':
    case 'J':
      // A size of 1 word, or no size at all, is the plain 2-byte integer. The upper bound keeps
      // size * 2 inside a 32-bit long.
      if (!has || size == 1) {
        *type = SCH_TYPE_INTEGER, *bytes = 2;
      } else if (size == 2) {
        *type = SCH_TYPE_DOUBLE, *bytes = 4;
      } else if (size > 0 && size <= 1073741823L) {
        sch_warning(cx, "Item mapped to type 'B'");
        *type = SCH_TYPE_BINARY, *bytes = size * 2;
      } else {
        return sch_error(cx, "Bad/Unsupported item size"), false;
      }
      return true;
    case 'E':
    case 'R':
      if (has && size == 2) {
        *type = SCH_TYPE_SHORT_REAL, *bytes = 4;
      } else if (has && size == 4) {
        *type = SCH_TYPE_LONG_REAL, *bytes = 8;
      } else if (has && size >= 5 && size <= 255) {
        sch_warning(cx, "Item mapped to type 'B'");
        *type = SCH_TYPE_BINARY, *bytes = size * 2;
      } else {
        return sch_error(cx, "Bad/Unsupported item size"), false;
      }
      return true;
    case 'P':
      sch_warning(cx, "Item type 'P' not supported - mapped to type 'B'");
      if (!has || size <= 0 || size % 2 != 0) return sch_error(cx, "Bad 'P' item size"), false;
      *type = SCH_TYPE_BINARY, *bytes = size / 2;
      return true;
    case 'U': sch_warning(cx, "Item type 'U' not supported - mapped to type 'X'"); [[fallthrough]];
    case 'X':
      if (has && size < 0) return sch_error(cx, "Bad string size"), false;
      *type = SCH_TYPE_STRING, *bytes = has ? size : 1;
      return true;
    case 'B':
      if (has && size < 0) return sch_error(cx, "Bad binary size"), false;
      *type = SCH_TYPE_BINARY, *bytes = has ? size : 1;
      return true;
    case 'Z':
      sch_warning(cx, "Item type 'Z' not supported - mapped to type 'B'");
      if (has && size < 0) return sch_error(cx, "Bad/Unsupported item size"), false;
      *type = SCH_TYPE_BINARY, *bytes = has ? size : 1;
      return true;
    default: return sch_error(cx, "Illegal item type"), false;
  }
}

// Bumps the shared error counter directly, without printing a message. The final pass uses it
// after printing its own listing lines.
void count_error() { ++err_context()->error_count; }
void count_warning() { ++err_context()->warning_count; }

// Prints a block's heading only before its first entry, so empty blocks print nothing.
void block_title(SchContext& cx, bool* started, const char* title) {
  if (!*started) sch_printf(cx, "*** %s\n", title);
  *started = true;
}

void block_end(SchContext& cx, bool started) {
  if (started) sch_print(cx, "\n");
}

}  // namespace

// Replaces the whole schema and closes any open set or index item. Error counters live in
// err_context and are not reset here.
void sch_reset(SchContext& cx) {
  cx.sch = Schema{};
  cx.cur.set = SCH_NONE;
  cx.cur.iitem = SCH_NONE;
}

long sch_error_count() { return err_context()->error_count; }
long sch_warning_count() { return err_context()->warning_count; }

// Besides printing, this marks the set being defined (including the scratch set) as having failed.
// That is why callers set cur.set before or after reporting, depending on which set should carry
// the mark.
void sch_error(SchContext& cx, const char* message) {
  if (SchSet* set = cur_set(cx)) set->error = 1;
  print_error(message);
}

void sch_warning(SchContext&, const char* message) { print_warning(message); }

// stdout is flushed before the hook runs and before exit, so listing output written through stdio
// is not lost.
void sch_exit(SchContext& cx, int code) {
  std::fflush(stdout);
  if (cx.exit_hook) cx.exit_hook(code);
  std::exit(code);
}

void sch_fatal(SchContext& cx, const char* message) {
  print_error(message);
  sch_exit(cx, 1);
}

void sch_db_name(SchContext& cx, const char* name) {
  // The `*name` guard keeps an empty name from being read past its terminator. As with items, the
  // first character is not checked.
  for (const char* p = name + 1; *name && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c >= 0xA1)) {
      sch_error(cx, "Illegal data base name");
      break;
    }
  }
  cx.sch.db_name = name;
}

void sch_db_volume(SchContext& cx, const char*) { sch_warning(cx, "Data base volume not supported (ignored)"); }

// Registers the language's collating sequence. When it is the first one registered it gets number
// 1, which sch_set_index uses as the default.
void sch_default_language(SchContext& cx, const char* name) {
  collate_number(cx, name);
  cx.sch.default_language = true;
}

void sch_password(SchContext& cx, long cls, const char* password) {
  bool ok = true;
  // Class 0 is rejected here even though set read/write lists accept it as "all classes".
  if (cls < 1 || cls >= SCH_CLASS_COUNT) {
    sch_error(cx, "Illegal password class");
    ok = false;
  }
  // An overlong password is reported but still stored, truncated, when its class is valid.
  if (std::strlen(password) > SCH_PASSWORD_MAX) sch_error(cx, "Password too long");
  // The duplicate test runs only for a valid class, so the flag array is never indexed out of
  // range.
  if (ok && cx.sch.password_defined[cls]) {
    sch_error(cx, "Duplicate password class");
    ok = false;
  }
  if (!ok) return;
  cx.sch.password_defined[cls] = 1;
  cx.sch.passwords[cls] = std::string(password).substr(0, SCH_PASSWORD_MAX);
}

void sch_item(SchContext& cx, const char* name, long count, const char* type_word, long format) {
  // A duplicate name is still checked in full so that all its errors are reported. It is only left
  // out of the tables at the end.
  std::string kept = check_name(cx, name, false);
  const bool duplicate = find_item(cx, kept) >= 0;
  if (duplicate) sch_error(cx, "Duplicate item name");

  // A value of -1 stands for "not given": the count defaults to 1 and the format to 0.
  if (count == -1) count = 1;
  if (count < 1) {
    sch_error(cx, "Illegal subitem count");
    count = 1;
  }
  if (format == -1) format = 0;
  if (format < 0 || format > 65535) {
    sch_error(cx, "Illegal item format number");
    format = 0;
  }

  // The first character is the type letter and the rest is the size. A null or empty word gives
  // letter '\0', which both type tables reject.
  const char letter = type_word && *type_word ? type_word[0] : '\0';
  bool has = false;
  long size = 0;
  char type = 0;
  long bytes = 0;
  bool ok = parse_size(type_word && *type_word ? type_word + 1 : "", &has, &size);
  if (!ok)
    sch_error(cx, "Illegal item type");
  else if (cx.opt.compat)
    ok = compat_type(cx, letter, has, size, &type, &bytes);
  else
    ok = native_type(cx, letter, has, size, &type, &bytes);

  uint32_t format_word = static_cast<uint32_t>(format);
  // In compatibility mode the whole item must fill an even number of bytes. Example: count 3 with
  // 3-byte elements gives 9 and is an error, while count 2 with 3-byte elements gives 6, so only
  // the odd element draws warnings.
  if (ok && cx.opt.compat) {
    const long long total = static_cast<long long>(count) * bytes;
    if (total % 2 != 0) {
      sch_error(cx, "Item length is not in an even number of bytes.");
    } else if (bytes % 2 != 0) {
      sch_warning(cx, "Item (element) length not even number of bytes");
      sch_warning(cx, "This violates a QX Varnica assumption and may cause problems.");
    }
    // The source type letter is kept in bits 24 to 31 of the format word, above the 16-bit format
    // number.
    format_word |= static_cast<uint32_t>(static_cast<unsigned char>(letter)) << 24;
  }
  if (duplicate) return;
  SchItem item{};
  item.name = kept;
  item.number = static_cast<int>(cx.sch.items.size());
  // An item whose type failed is still recorded, with type '\0' and size 0, so later references
  // resolve without a second "undefined" error.
  item.type = ok ? type : '\0';
  item.count = static_cast<int>(count);
  item.size = ok ? static_cast<int>(bytes) : 0;
  item.format = format_word;
  cx.sch.item_at.emplace(item.name, static_cast<int>(cx.sch.items.size()));
  cx.sch.items.push_back(item);
}

void sch_iitem_begin(SchContext& cx, const char* name) {
  // Index item numbers continue after the plain items. With 10 items and 2 index items already
  // defined, the next index item gets number 12.
  std::string kept = check_name(cx, name, false);
  cx.cur.iitem_size_reported = false;
  cx.cur.scratch_iitem = SchIItem{};
  cx.cur.scratch_iitem.name = kept;
  if (find_item(cx, kept) >= 0) {
    sch_error(cx, "Index item name conflicts with item name");
    // On a name clash, the segments that follow are checked against a scratch copy that is never
    // stored.
    cx.cur.iitem = SCH_SCRATCH;
  } else if (find_iitem(cx, kept) >= 0) {
    sch_error(cx, "Duplicate index item name");
    cx.cur.iitem = SCH_SCRATCH;
  } else {
    cx.cur.scratch_iitem.number = static_cast<int>(cx.sch.items.size() + cx.sch.iitems.size());
    cx.sch.iitem_at.emplace(kept, static_cast<int>(cx.sch.iitems.size()));
    // The stored copy is pushed first. The handle then indexes the vector, so later segments go
    // into the stored entry and not into the scratch.
    cx.sch.iitems.push_back(cx.cur.scratch_iitem);
    cx.cur.iitem = static_cast<int>(cx.sch.iitems.size()) - 1;
  }
}

void sch_iitem_segment(SchContext& cx, const char* item_name, long length) {
  SchIItem* iitem = cur_iitem(cx);
  // Segments outside any index item, or after one whose begin failed to resolve, are dropped
  // silently.
  if (!iitem) return;
  const int number = find_item(cx, kept_name(item_name));
  if (number < 0) {
    sch_error(cx, "Undefined item referenced");
    return;
  }
  SchItem& item = cx.sch.items[static_cast<size_t>(number)];
  // The reference is counted before the other checks, so a bad segment still keeps its item off
  // the final pass's "unreferenced" list.
  ++item.refs;
  if (length < -1) sch_error(cx, "Illegal index item segment length");
  if (item.count > 1) sch_error(cx, "Only simple items allowed as index item segments");
  // A length given for a non-string item must equal the item's size. A string item may be cut to
  // any length up to its own.
  if (length > 0 && item.type != SCH_TYPE_STRING) {
    if (length != item.size) sch_error(cx, "Can't overwrite item length: not string item");
  } else if (length > item.size) {
    sch_error(cx, "Index item segment length exceeds item length");
  }
  for (const SchSegment& seg : iitem->segments) {
    if (seg.item == number) {
      sch_error(cx, "Duplicate index item segment");
      return;
    }
  }
  if (iitem->segments.size() >= SCH_SEGMENT_MAX) {
    sch_error(cx, "Segment count exceeds maximum");
    return;
  }
  // A length of 0 or -1 means the whole item.
  const int bytes = length > 0 ? static_cast<int>(length) : item.size;
  iitem->segments.push_back(SchSegment{number, bytes});
  long total = 0;
  for (const SchSegment& seg : iitem->segments) total += seg.length;
  // The running total is recomputed after each segment. The flag is cleared in sch_iitem_begin, so
  // the limit is reported at most once per index item.
  if (total >= SCH_INDEX_SIZE_LIMIT && !cx.cur.iitem_size_reported) {
    sch_error(cx, "Index size exceeds maximum");
    cx.cur.iitem_size_reported = true;
  }
}

void sch_iitem_end(SchContext& cx) { cx.cur.iitem = SCH_NONE; }

void sch_set_begin(SchContext& cx, const char* name, const char* type) {
  cx.cur.entry_length_reported = false;
  cx.cur.last_entry_pos = -1;
  cx.cur.scratch_set = SchSet{};
  // Number -1 marks the scratch set as not stored.
  cx.cur.scratch_set.number = -1;
  // A null name means the grammar could not read one. The clauses that follow go to a scratch set
  // already marked as failed.
  if (!name) {
    cx.cur.scratch_set.error = 1;
    cx.cur.set = SCH_SCRATCH;
    return;
  }
  // No set is current while the name is checked, so name errors mark no set. The type error
  // further on does mark the set just opened.
  cx.cur.set = SCH_NONE;
  std::string kept = check_name(cx, name, true);
  char set_type = 0;
  if (!std::strcmp(type, "A") || !std::strcmp(type, "AUTOMATIC"))
    set_type = SCH_SET_AUTOMATIC;
  else if (!std::strcmp(type, "M") || !std::strcmp(type, "MANUAL") || !std::strcmp(type, "MASTER"))
    set_type = SCH_SET_MANUAL;
  else if (!std::strcmp(type, "D") || !std::strcmp(type, "DETAIL"))
    set_type = SCH_SET_DETAIL;
  const bool duplicate = find_set(cx, kept) >= 0;
  cx.cur.scratch_set.name = kept;
  cx.cur.scratch_set.type = set_type;
  if (duplicate) {
    // The handle is switched to the scratch before reporting, so the duplicate's error flag lands
    // on the scratch and not on the stored set of that name.
    cx.cur.set = SCH_SCRATCH;
    sch_error(cx, "Duplicate set name");
  } else {
    cx.cur.scratch_set.number = static_cast<int>(cx.sch.sets.size());
    cx.sch.set_at.emplace(kept, static_cast<int>(cx.sch.sets.size()));
    cx.sch.sets.push_back(cx.cur.scratch_set);
    cx.cur.set = static_cast<int>(cx.sch.sets.size()) - 1;
  }
  if (set_type == 0) sch_error(cx, "Invalid set type");
}

void sch_set_class(SchContext& cx, int write_list, long cls) {
  SchSet* set = cur_set(cx);
  if (!set) return;
  if (cls < 0 || cls >= SCH_CLASS_COUNT) {
    sch_error(cx, write_list ? "Illegal password class (read/write list)" : "Illegal password class (read_list)");
    return;
  }
  // Class n sets bit n, so class 3 adds 0x8. Class 0 sets every bit.
  const uint32_t bits = cls == 0 ? kAllClasses : (1u << cls);
  if (write_list)
    set->write_mask |= bits;
  else
    set->read_mask |= bits;
}

void sch_set_volume(SchContext& cx, const char*) { sch_warning(cx, "Data set volume not supported (ignored)"); }

void sch_entry_item(SchContext& cx, const char* item_name) {
  // Cleared first, so a failed entry item leaves no position for a following path clause to link
  // to.
  cx.cur.last_entry_pos = -1;
  SchSet* set = cur_set(cx);
  if (!set) return;
  const int number = find_item(cx, kept_name(item_name));
  if (number < 0) {
    sch_error(cx, "Undefined item referenced");
    return;
  }
  SchItem& item = cx.sch.items[static_cast<size_t>(number)];
  // Counted before the duplicate check, like index item segments.
  ++item.refs;
  if (entry_position(*set, number) >= 0) {
    sch_error(cx, "Duplicate item in entry");
    return;
  }
  if (set->type == SCH_SET_AUTOMATIC && !set->entry.empty()) sch_error(cx, "Automatic sets permit only one entry");
  const long bytes = static_cast<long>(item.count) * item.size;
  // The first entry of a master set is its search item, so only it is held to the simple-item and
  // key-size rules.
  if (is_master(*set) && set->entry.empty()) {
    if (item.count > 1) sch_error(cx, "Only simple items allowed as search items");
    if (bytes > SCH_KEY_MAX) sch_error(cx, "Key size exceeds maximum");
  }
  set->entry.push_back(number);
  cx.cur.last_entry_pos = static_cast<int>(set->entry.size()) - 1;
  set->entry_length += bytes;
  // The flag is reset in sch_set_begin, so the limit is reported once per set even as later
  // entries add more bytes.
  if (set->entry_length > SCH_ENTRY_MAX && !cx.cur.entry_length_reported) {
    sch_error(cx, "Entry length exceeds maximum");
    cx.cur.entry_length_reported = true;
  }
}

void sch_entry_path_count(SchContext& cx, long count) {
  SchSet* set = cur_set(cx);
  if (!set) return;
  if (set->type == SCH_SET_DETAIL)
    sch_error(cx, "Path count can only be set on master sets");
  else if (count == 0 && set->type == SCH_SET_AUTOMATIC)
    sch_error(cx, "Path count may not be zero for automatic sets");
  else if (count > SCH_PATH_MAX)
    sch_error(cx, "Path count exceeds maximum");
  else
    set->path_count = static_cast<int>(count) + 1;
}

namespace {

// Swaps path `k` of the current set with its first path and brings the
// path indexes that the masters keep up to date.
void set_primary_path(SchContext& cx, int k) {
  // The caller passes the index of the path it has just appended. Index 0 is already primary.
  if (k == 0) return;
  SchSet* set = cur_set(cx);
  if (!set || set->type != SCH_SET_DETAIL || cx.cur.set < 0)
    sch_fatal(cx, "(FATAL) Internal error (set_primary_path: bad cur_set type)");
  const SchPath first = set->paths[0];
  const SchPath chosen = set->paths[static_cast<size_t>(k)];
  SchPath* back[2] = {nullptr, nullptr};  // the masters' records of path 0 and of path k
  const int wanted[2] = {0, k};
  const SchPath* mine[2] = {&first, &chosen};
  // Each master keeps a record of the detail path that points back to it. The record with set_path
  // 0 and the one with set_path k are found in that master's list. These are two distinct records
  // even when both paths go to the same master.
  for (int i = 0; i < 2; ++i) {
    if (mine[i]->set < 0 || mine[i]->set >= static_cast<int>(cx.sch.sets.size()))
      sch_fatal(cx, "(FATAL) Internal error (set_primary_path: mset not found)");
    SchSet& master = cx.sch.sets[static_cast<size_t>(mine[i]->set)];
    if (!is_master(master)) sch_fatal(cx, "(FATAL) Internal error (set_primary_path: bad related set type)");
    for (SchPath& path : master.paths)
      if (path.set == set->number && path.set_path == wanted[i]) back[i] = &path;
    if (!back[i]) sch_fatal(cx, "(FATAL) Internal error (set_primary_path: mset not found)");
  }
  // Example with k = 2: the master's record that pointed to detail path 0 now points to 2, the one
  // that pointed to 2 now points to 0, and then the two detail paths trade places.
  back[0]->set_path = k;
  back[1]->set_path = 0;
  set->paths[0] = chosen;
  set->paths[static_cast<size_t>(k)] = first;
}

}  // namespace

void sch_entry_path(SchContext& cx, const char* master_name, int primary, const char* sort_name) {
  SchSet* set = cur_set(cx);
  if (!set) return;
  if (set->type != SCH_SET_DETAIL) {
    sch_error(cx, "Paths can only be set on detail sets");
    // On a non-detail set, the sort item is still looked up, so an undefined name gets its own
    // message.
    if (sort_name)
      sch_error(cx, find_item(cx, kept_name(sort_name)) < 0 ? "Undefined item referenced"
                                                            : "Sort item can only be specified on detail sets");
    return;
  }
  const int master_number = find_set(cx, kept_name(master_name));
  if (master_number < 0) {
    sch_error(cx, "Undefined set referenced");
    return;
  }
  if (cx.sch.sets[static_cast<size_t>(master_number)].type == SCH_SET_DETAIL) {
    sch_error(cx, "Referenced set must not be detail set");
    return;
  }
  SchSet& master = cx.sch.sets[static_cast<size_t>(master_number)];
  // A path links the detail's most recently named entry item to the master's search item. Without
  // both there is nothing to compare, and the clause is dropped without a further message.
  if (cx.cur.set < 0 || cx.cur.last_entry_pos < 0 || set->entry.empty() || master.entry.empty()) return;

  const SchItem& key = cx.sch.items[static_cast<size_t>(master.entry[0])];
  const SchItem& item = cx.sch.items[static_cast<size_t>(set->entry[static_cast<size_t>(cx.cur.last_entry_pos)])];
  if (key.type != item.type || key.size != item.size || key.count != item.count)
    sch_error(cx, "Item types do not match");
  // Example: a master declared with 2 paths stores path_count 3, so adding a third path is an
  // error. The path is still recorded.
  if (master.path_count > 0 && static_cast<int>(master.paths.size()) >= master.path_count - 1)
    sch_error(cx, "No paths left for master set");

  // Each side stores the other's position: the master's record holds the index this path will have
  // in the detail's list, and the detail's record holds the index of the master's new record.
  const int detail_index = static_cast<int>(set->paths.size());
  master.paths.push_back(SchPath{set->number, detail_index, cx.cur.last_entry_pos, -1});
  if (master.paths.size() > SCH_PATH_MAX) sch_error(cx, "Master set path count exceeds maximum");
  set->paths.push_back(SchPath{master_number, static_cast<int>(master.paths.size()) - 1, cx.cur.last_entry_pos, -1});
  if (set->paths.size() > SCH_PATH_MAX) sch_error(cx, "Detail set path count exceeds maximum");

  if (sort_name) {
    const int sort = find_item(cx, kept_name(sort_name));
    if (sort < 0)
      sch_error(cx, "Undefined item referenced");
    else
      set->paths.back().sort_item = sort;
  }
  // Done last, after both records exist, because set_primary_path searches the master for them.
  if (primary) set_primary_path(cx, detail_index);
}

void sch_set_index(SchContext& cx, const char* iitem_name, const char* collate) {
  SchSet* set = cur_set(cx);
  if (!set) return;
  const int number = find_iitem(cx, kept_name(iitem_name));
  if (number < 0) {
    sch_error(cx, "Undefined index item referenced");
    return;
  }
  SchIItem& iitem = cx.sch.iitems[static_cast<size_t>(number)];
  ++iitem.refs;
  bool first_missing = true;
  for (const SchSegment& seg : iitem.segments) {
    // Each segment item missing from the entry gets a listing line. Only the first line carries
    // the index item's name and the error, so the count rises once per index clause.
    if (entry_position(*set, seg.item) >= 0) continue;
    const char* item_name = cx.sch.items[static_cast<size_t>(seg.item)].name.c_str();
    if (first_missing) {
      sch_error(cx, "Item(s) not in entry");
      sch_printf(cx, " %-16s : %s\n", iitem.name.c_str(), item_name);
    } else {
      sch_printf(cx, " %-16s : %s\n", "", item_name);
    }
    first_missing = false;
  }
  for (const SchIndex& index : set->indexes) {
    if (index.iitem == number) {
      sch_error(cx, "Duplicate index item in set index list");
      return;
    }
  }
  if (set->indexes.size() >= SCH_SET_INDEX_MAX) sch_error(cx, "Data set index count exceeds maximum");
  // With no sequence named, the index uses sequence 1 when a default language was declared, and 0
  // otherwise.
  int coll = cx.sch.default_language ? 1 : 0;
  if (collate) coll = collate_number(cx, collate);
  set->indexes.push_back(SchIndex{number, coll});
}

void sch_set_capacity(SchContext& cx, long capacity) {
  SchSet* set = cur_set(cx);
  if (!set) return;
  // The value is stored even when reported as illegal.
  if (capacity <= 0) sch_error(cx, "Illegal capacity");
  set->capacity = capacity;
}

void sch_set_end(SchContext& cx) {
  cx.cur.set = SCH_NONE;
  cx.cur.last_entry_pos = -1;
}

void sch_final_pass(SchContext& cx) {
  // Runs only on a schema with no errors so far, since the cross-checks below assume every
  // reference resolved.
  if (sch_error_count() != 0) return;
  bool started = false;
  for (const SchSet& set : cx.sch.sets) {
    for (const SchPath& path : set.paths) {
      // Sort items were only checked for existence when the path was declared. Here they must also
      // be one of the detail's entry items.
      if (path.sort_item < 0 || entry_position(set, path.sort_item) >= 0) continue;
      block_title(cx, &started, "Sort item not in item list:");
      sch_printf(cx, " %s: %s\n", set.name.c_str(), cx.sch.items[static_cast<size_t>(path.sort_item)].name.c_str());
      count_error();
    }
  }
  block_end(cx, started);

  started = false;
  for (const SchSet& set : cx.sch.sets) {
    // Masters with a declared path count must have that many detail paths. Automatic masters must
    // have at least one, even without a count.
    const bool lacking =
        is_master(set) && set.path_count > 0 && static_cast<int>(set.paths.size()) < set.path_count - 1;
    if (lacking || (set.type == SCH_SET_AUTOMATIC && set.paths.empty())) {
      block_title(cx, &started, "Master data set lacks expected details:");
      sch_printf(cx, " %s\n", set.name.c_str());
      count_warning();
    }
  }
  block_end(cx, started);

  started = false;
  for (const SchSet& set : cx.sch.sets) {
    if (sch_media_length(set) < 4) {
      block_title(cx, &started, "Record size below minimum:");
      sch_printf(cx, " %s\n", set.name.c_str());
      count_error();
    }
  }
  block_end(cx, started);

  started = false;
  // Counts come from entry, segment and index clauses. Items referenced only as sort items are not
  // counted.
  for (const SchItem& item : cx.sch.items) {
    if (item.refs != 0) continue;
    block_title(cx, &started, "Unreferenced items:");
    sch_printf(cx, " %s\n", item.name.c_str());
    count_warning();
  }
  block_end(cx, started);

  started = false;
  for (const SchIItem& iitem : cx.sch.iitems) {
    if (iitem.refs != 0) continue;
    block_title(cx, &started, "Unreferenced index items:");
    sch_printf(cx, " %s\n", iitem.name.c_str());
    count_warning();
  }
  block_end(cx, started);
}

void sch_check_limits(SchContext& cx) {
  struct Limit {
    size_t count;
    int max;
    const char* text;
  };
  // The combined items+iitems limit applies because index items are numbered after the plain
  // items.
  const Limit limits[] = {
      {cx.sch.items.size(), SCH_ITEM_MAX, "Number of items exceeds maximum"},
      {cx.sch.iitems.size(), SCH_ITEM_MAX, "Number of index items exceeds maximum"},
      {cx.sch.items.size() + cx.sch.iitems.size(), SCH_ITEM_MAX, "Number of items+iitems exceeds maximum"},
      {cx.sch.sets.size(), SCH_SET_MAX, "Number of sets exceeds database maximum"},
      {cx.sch.collates.size(), SCH_COLLATE_MAX, "Number of colating sequence exceeds maximum"},
  };
  for (const Limit& limit : limits) {
    if (limit.count <= static_cast<size_t>(limit.max)) continue;
    // Each exceeded limit is printed with its maximum and counted as an error. Nothing is removed
    // from the schema.
    sch_printf(cx, "*** %s (%d)\n", limit.text, limit.max);
    count_error();
  }
}
