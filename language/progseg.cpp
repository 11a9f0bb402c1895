// Segments of a program in memory: the list, the lines of a segment's code
// with their index, the symbol table with its index, and the accessors that
// turn stored symbols back into text.
#include "language/progseg.h"

#include "language/decimal.h"
#include "language/internal_check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Every check in this module goes through INTERNAL_CHECK under the one tag "progseg".
#define PROGSEG_ASSERT(cond) INTERNAL_CHECK("progseg", cond)

// Runs at the start of each accessor that takes a segment: a null pointer fails the assertion, and
// so does a marker other than SEGMENT_MAGIC. progseg_free and progseg_free_all zero the marker
// before they delete a segment.
void check_magic(const ProgSegment* seg) {
  PROGSEG_ASSERT(seg != nullptr);
  if (seg->magic != SEGMENT_MAGIC) internal_check_failed("progseg", "seg->magic == SEGMENT_MAGIC", __LINE__);
}

// ---- line index ---------------------------------------------------------

// Rebuilds the line index when the code changed size behind our back. Lines
// are walked by their word counts; a malformed count (below 2, or running
// past the end) ends the index there.
// Rebuilds the line index of a segment whose code changed.
__attribute__((noinline)) void rebuild_line_index(ProgSegment* seg) {
  seg->line_index.clear();
  size_t pos = 0;
  const size_t size = seg->code.size();
  // The test `pos + 2 <= size` makes sure word 1 of the next line exists before its count is read.
  while (pos + 2 <= size) {
    size_t len = seg->code[pos + 1] & CW_LINE_WORDS_MASK;
    // Example: 10 code words holding lines of 4 and 6 words index offsets 0 and 4. Then pos
    // reaches 10 and the loop stops.
    if (len < 2 || pos + len > size) break;
    seg->line_index.push_back(static_cast<uint32_t>(pos));
    pos += len;
  }
  // Records the code size that the index describes. An index that a malformed count ended early
  // still counts as current until the code changes size.
  seg->line_index_size = size;
}

// Mostly the index is up to date: told at once.
inline void ensure_line_index(ProgSegment* seg) {
  // A line_index_size of SIZE_MAX never equals a code size, so it forces a rebuild;
  // progseg_insert_line and progseg_reindex use that.
  if (seg->line_index_size != seg->code.size()) rebuild_line_index(seg);
}

// There is no bounds check: offset must be a line start taken from the index.
int line_number_at(const ProgSegment* seg, uint32_t offset) {
  return static_cast<int>(seg->code[offset] & CW_LINE_NUMBER_MASK);
}

// ---- symbol index -------------------------------------------------------

// The lookup key of a symbol: a group letter for the classes that match each
// other, the sub-type or the scalar/array distinction, then the data bytes.
bool key_append_word(ProgSymbolKey* key, uint16_t w) {
  // The high byte goes first, so the word 0x4142 appends 'A' then 'B', the same order in which
  // ref_key copies a name's characters. When the first push fails, `&&` skips the second.
  return key->push_back(static_cast<char>(w >> 8)) && key->push_back(static_cast<char>(w & 0xFF));
}

// Entry keys and lookup keys both take their group letter from prog_class_group, so the two agree
// on which classes match.
char class_group(int cls) { return prog_class_group(cls); }

// Key of the table entry at offset off; false for an entry that never
// matches a lookup (unknown class, too short for its data).
bool entry_key(const uint16_t* words, size_t size, size_t off, ProgSymbolKey* key) {
  uint16_t type = words[off + 1];
  int cls = sym_type_class(type);
  int sub = sym_type_subtype(type);
  size_t len = static_cast<size_t>(sym_type_length(type));
  // The length comes from bits 0..3, so it is at most 15. An entry shorter than its two header
  // words, or one that runs past the table, gives no key.
  if (len < 2 || off + len > size) return false;
  char group = class_group(cls);
  if (group == 0) return false;
  key->clear();
  key->push_back(group);
  // A constant's key is its group letter and the 8 data bytes of words 2..5, so the entry needs at
  // least 6 words.
  if (cls == SYM_CLASS_CONST) {
    if (len < 6) return false;
    for (size_t i = 0; i < 4; ++i) key_append_word(key, words[off + 2 + i]);
    return true;
  }
  // The sub-type goes in as a digit. A line reference (sub-type 0) then adds its line number's two
  // bytes, making 4 key bytes, as ref_key writes them.
  if (cls == SYM_CLASS_LINE) {
    key->push_back(static_cast<char>('0' + sub));
    if (sub == SYM_SUB_LINE) {
      if (len < 3) return false;
      return key_append_word(key, words[off + 2]);
    }
  } else {
    // Any non-zero sub-type gives 'a', so all array sub-types of one group match each other.
    key->push_back(sub == 0 ? 's' : 'a');
  }
  // A name longer than any lookup's leaves the key's room: it never matches.
  if (!key->push_back(static_cast<char>('0' + (len - 2)))) return false;
  // An odd-length name's padding NUL sits in the low byte of its last word, which matches the NUL
  // that ref_key adds.
  for (size_t i = 2; i < len; ++i)
    if (!key_append_word(key, words[off + i])) return false;
  return true;
}

// Example: "ABC" with len 3 gives 0x4142, 0x4300. out must hold (len + 1) / 2 words.
void name_words(const char* name, int len, uint16_t* out) {
  for (int i = 0; i < len; i += 2) {
    uint16_t hi = static_cast<uint8_t>(name[i]);
    uint16_t lo = i + 1 < len ? static_cast<uint8_t>(name[i + 1]) : 0;
    out[i / 2] = static_cast<uint16_t>(hi << 8 | lo);
  }
}

// Key of a lookup; false for a symbol that no entry can match. The key is
// written in place: every form fits its room.
bool ref_key(const ProgSymbolRef& sym, ProgSymbolKey* key) {
  // The key is built in the same byte layout as entry_key, so a lookup key and an entry key
  // compare equal exactly when the symbol matches the entry.
  const char group = class_group(sym.cls);
  if (group == 0) return false;
  key->clear();
  char* out = key->bytes;
  *out++ = group;
  // A constant's key is 9 bytes: the group letter, then the 8 packed bytes as they are.
  // prog_symbol_entry stores those bytes high byte first, which is the order entry_key reads them
  // back.
  if (sym.cls == SYM_CLASS_CONST) {
    if (sym.packed == nullptr) return false;
    static_assert(1 + PROG_PACKED_SIZE <= ProgSymbolKey::kCapacity, "a constant's key fits its room");
    std::memcpy(out, sym.packed, PROG_PACKED_SIZE);
    key->size = 1 + PROG_PACKED_SIZE;
    return true;
  }
  if (sym.cls == SYM_CLASS_LINE) {
    *out++ = static_cast<char>('0' + (sym.subtype & 7));
    if (sym.subtype == SYM_SUB_LINE) {
      // The line number is cut to 16 bits, and the key is 'L', '0', high byte, low byte: 4 bytes
      // in all.
      const uint16_t word = static_cast<uint16_t>(sym.lineno);
      *out++ = static_cast<char>(word >> 8);
      *out++ = static_cast<char>(word & 0xFF);
      key->size = 4;
      return true;
    }
  } else {
    *out++ = sym.subtype == 0 ? 's' : 'a';
  }
  // The length is checked before the copy; a negative or overlong name can match no entry.
  if (sym.name_len < 0 || sym.name_len > MAX_SYMBOL_NAME) return false;
  // The name's words high byte first: its characters, then a NUL when their
  // count is odd.
  const int n = sym_name_words(sym.name_len);
  *out++ = static_cast<char>('0' + n);
  static_assert(3 + 2 * ((MAX_SYMBOL_NAME + 1) / 2) <= ProgSymbolKey::kCapacity, "a name's key fits its room");
  // Example: numeric scalar "AB1" gives n = 2 and the key 'N','s','2','A','B','1',NUL, 7 bytes. An
  // entry of type length 4 with that name gives the same key.
  std::memcpy(out, sym.name, static_cast<size_t>(sym.name_len));
  out += sym.name_len;
  if (sym.name_len % 2 != 0) *out++ = '\0';
  // The bytes past size stay zero from clear(), which operator== needs because it compares all 24
  // bytes.
  key->size = static_cast<uint8_t>(out - key->bytes);
  return true;
}

void ensure_symbol_index(ProgSegment* seg) {
  const size_t size = seg->symbols.size();
  // The table is now smaller than the part already indexed, so some indexed offsets may no longer
  // exist. The index is dropped and rebuilt from offset 0.
  if (seg->symbol_index_size > size) {
    seg->symbol_index.clear();
    seg->symbol_index_size = 0;
  }
  // Indexing resumes at the first entry not yet indexed, so entries appended with
  // progseg_add_symbols cost only their own keys.
  size_t off = seg->symbol_index_size;
  ProgSymbolKey key;
  while (off + 2 <= size) {
    size_t len = static_cast<size_t>(sym_type_length(seg->symbols[off + 1]));
    // A malformed entry stops indexing. symbol_index_size then stays below the table size, so
    // later lookups take the indexing path and retry from this offset.
    if (len < 2 || off + len > size) break;
    // add keeps the first offset for a repeated key, so the index gives the earliest matching
    // entry, just as the linear scan of prog_find_symbol_words does.
    if (entry_key(seg->symbols.data(), size, off, &key)) seg->symbol_index.add(key, static_cast<uint32_t>(off));
    off += len;
  }
  seg->symbol_index_size = off;
}

// The texts one after the other in buf, cut to its size as snprintf cuts.
void put_text(char* buf, size_t size, std::initializer_list<const char*> texts) {
  // The test `n + 1 < size` keeps one byte for the NUL, so size must be at least 1. Example: with
  // size 4, the texts "AB" and "$X" give "AB$".
  size_t n = 0;
  for (const char* t : texts)
    for (; *t != '\0' && n + 1 < size; ++t) buf[n++] = *t;
  buf[n] = '\0';
}

// prog_unpack_number writes here when its caller passes no number. Each such call overwrites it,
// so the pointer it returns holds its value only until the next such call.
dec_number g_unpacked;

}  // namespace

// ---- symbol index -------------------------------------------------------

size_t ProgSymbolIndex::slot_of(const ProgSymbolKey& key, uint64_t hash) const {
  // Linear probing starts from the hash's low bits. The loop ends because add keeps the table at
  // most half full, which leaves an empty slot. slots_ must not be empty.
  const size_t mask = slots_.size() - 1;
  const auto tag = static_cast<uint32_t>(hash >> 32);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    // The 32-bit tag is compared first, so most probes end without reading a key.
    if (slot.place == 0 || (slot.tag == tag && keys_[slot.place - 1].key == key)) return i;
  }
}

void ProgSymbolIndex::add(const ProgSymbolKey& key, uint64_t hash, uint32_t offset) {
  // Grows when one more key would fill more than half the slots: an empty table gets 32 slots, a
  // larger one doubles. Example: adding a 17th key to 32 slots gives 2 * 17 = 34 > 32, so the
  // table grows to 64.
  if (2 * (keys_.size() + 1) > slots_.size()) {
    slots_.assign(slots_.size() < 16 ? 32 : 2 * slots_.size(), Slot{});
    // Only the upper half of each hash is stored, so every kept key is hashed again to find its
    // new slot.
    for (size_t k = 0; k < keys_.size(); ++k) {
      const uint64_t h = ProgSymbolKeyHash{}(keys_[k].key);
      slots_[slot_of(keys_[k].key, h)] = Slot{static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(k + 1)};
    }
  }
  Slot& slot = slots_[slot_of(key, hash)];
  // The key is already present, and its first offset stays.
  if (slot.place != 0) return;
  keys_.push_back(Key{key, offset});
  // place is keys_.size() after the push, which is the key's index plus one, so 0 always means an
  // empty slot.
  slot = Slot{static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(keys_.size())};
}

// ---- the list -----------------------------------------------------------

ProgSegment* progseg_new(ProgList* prog) {
  PROGSEG_ASSERT(prog != nullptr);
  // The nothrow form gives null on exhausted memory instead of throwing, which the caller sees as
  // a null result.
  ProgSegment* seg = new (std::nothrow) ProgSegment();
  if (seg == nullptr) return nullptr;
  seg->magic = SEGMENT_MAGIC;
  if (prog->root == nullptr) {
    prog->root = seg;
  } else {
    ProgSegment* last = prog->last;
    // When root is set but last is not, the tail is found by walking from root.
    if (last == nullptr) {
      last = prog->root;
      while (last->next != nullptr) last = last->next;
    }
    last->next = seg;
  }
  prog->last = seg;
  return seg;
}

int progseg_free(ProgList* prog, ProgSegment* seg) {
  PROGSEG_ASSERT(prog != nullptr);
  PROGSEG_ASSERT(seg != nullptr);
  ProgSegment* prev = nullptr;
  ProgSegment* cur = prog->root;
  while (cur != nullptr && cur != seg) {
    prev = cur;
    cur = cur->next;
  }
  // The segment is not in the list; nothing was unlinked or freed.
  if (cur == nullptr) return PROGSEG_NOT_FOUND;
  if (prev == nullptr)
    prog->root = seg->next;
  else
    prev->next = seg->next;
  // When the tail is removed, its predecessor becomes the tail; removing the only segment leaves
  // last null along with root.
  if (prog->last == seg) prog->last = prev;
  // The marker is zeroed before the delete, so check_magic fails for a segment that has been
  // freed.
  seg->magic = 0;
  delete seg;
  return PROGSEG_OK;
}

void progseg_free_all(ProgList* prog) {
  PROGSEG_ASSERT(prog != nullptr);
  ProgSegment* seg = prog->root;
  ProgSegment* root = seg;
  // The segments after the root are freed first and the root last.
  if (seg != nullptr) seg = seg->next;
  while (seg != nullptr) {
    ProgSegment* next = seg->next;
    seg->magic = 0;
    delete seg;
    seg = next;
  }
  if (root != nullptr) {
    root->magic = 0;
    delete root;
  }
  prog->root = nullptr;
  prog->last = nullptr;
}

bool progseg_reset(ProgList* prog) {
  // On false the list is left empty.
  progseg_free_all(prog);
  return progseg_new(prog) != nullptr;
}

int progseg_walk(ProgList* prog, int (*cb)(void* user, ProgSegment* seg), void* user) {
  PROGSEG_ASSERT(prog != nullptr && cb != nullptr);
  for (ProgSegment* seg = prog->root; seg != nullptr; seg = seg->next) {
    // Each segment's marker is set before the callback runs, so the segments visited here pass
    // check_magic afterwards.
    seg->magic = SEGMENT_MAGIC;
    int rc = cb(user, seg);
    if (rc != 0) return rc;
  }
  return 0;
}

int progseg_walk_lines(ProgSegment* seg, int (*cb)(void* user, ProgSegment* seg, const uint16_t* line), void* user) {
  check_magic(seg);
  // The index is brought up to date first; the callback gets pointers into seg->code at the
  // indexed line starts.
  ensure_line_index(seg);
  for (size_t i = 0; i < seg->line_index.size(); ++i) {
    int rc = cb(user, seg, seg->code.data() + seg->line_index[i]);
    if (rc != 0) return rc;
  }
  return 0;
}

size_t progseg_count(const ProgList* prog) {
  size_t n = 0;
  // prog is not checked for null; the whole list is walked on each call.
  for (const ProgSegment* seg = prog->root; seg != nullptr; seg = seg->next) ++n;
  return n;
}

// ---- lines --------------------------------------------------------------

size_t progseg_line_count(ProgSegment* seg) {
  check_magic(seg);
  ensure_line_index(seg);
  return seg->line_index.size();
}

uint32_t progseg_line_offset(ProgSegment* seg, size_t i) {
  check_magic(seg);
  ensure_line_index(seg);
  PROGSEG_ASSERT(i < seg->line_index.size());
  return seg->line_index[i];
}

bool progseg_is_line_start(ProgSegment* seg, uint32_t offset) {
  check_magic(seg);
  ensure_line_index(seg);
  // The binary search relies on line_index holding line starts in ascending offset order.
  return std::binary_search(seg->line_index.begin(), seg->line_index.end(), offset);
}

int progseg_first_line(ProgSegment* seg) {
  check_magic(seg);
  ensure_line_index(seg);
  // -1 also comes from code whose first line has a malformed count, since the index is then empty.
  return seg->line_index.empty() ? -1 : line_number_at(seg, seg->line_index.front());
}

int progseg_last_line(ProgSegment* seg) {
  check_magic(seg);
  ensure_line_index(seg);
  return seg->line_index.empty() ? -1 : line_number_at(seg, seg->line_index.back());
}

uint32_t progseg_lower_bound(ProgSegment* seg, int lineno, bool* exact) {
  check_magic(seg);
  ensure_line_index(seg);
  const auto& idx = seg->line_index;
  auto it = std::lower_bound(idx.begin(), idx.end(), lineno,
                             [seg](uint32_t off, int n) { return line_number_at(seg, off) < n; });
  if (it == idx.end()) {
    if (exact != nullptr) *exact = false;
    return static_cast<uint32_t>(seg->code.size());
  }
  if (exact != nullptr) *exact = line_number_at(seg, *it) == lineno;
  return *it;
}

bool progseg_find_line(ProgList* prog, int lineno, bool exact_only, ProgSegment** out_seg, uint32_t* out_pos) {
  PROGSEG_ASSERT(prog != nullptr && prog->root != nullptr);
  PROGSEG_ASSERT(lineno >= 0);
  // Appending is the common case: a number above the last segment's last
  // line is above every line, and goes to the end without a walk.
  if (prog->last != nullptr) {
    // An empty last segment has last_line -1, so it never takes this shortcut.
    check_magic(prog->last);
    int last_line = progseg_last_line(prog->last);
    if (last_line >= 0 && last_line < lineno) {
      *out_seg = prog->last;
      *out_pos = static_cast<uint32_t>(prog->last->code.size());
      return false;
    }
  }
  ProgSegment* prev = nullptr;
  for (ProgSegment* seg = prog->root; seg != nullptr; prev = seg, seg = seg->next) {
    check_magic(seg);
    int last = progseg_last_line(seg);
    // A segment without code also has last -1 and is skipped.
    if (last < lineno) continue;  // no line here at or above the number
    bool exact = false;
    uint32_t pos = progseg_lower_bound(seg, lineno, &exact);
    if (!exact_only && !exact && prev != nullptr && pos == 0) {
      // A new line between two segments joins the earlier one.
      *out_seg = prev;
      *out_pos = static_cast<uint32_t>(prev->code.size());
      return false;
    }
    *out_seg = seg;
    *out_pos = pos;
    return exact;
  }
  // No segment holds a line at or above lineno. prev is then the last segment walked, because the
  // root assertion guarantees at least one.
  ProgSegment* last = prog->last != nullptr ? prog->last : prev;
  *out_seg = last;
  *out_pos = static_cast<uint32_t>(last->code.size());
  return false;
}

int progseg_insert_line(ProgSegment* seg, uint32_t offset, const uint16_t* words, size_t count) {
  check_magic(seg);
  if (offset > seg->code.size()) return PROGSEG_BAD_ARGUMENT;
  // The count must equal the line's own word count, so the inserted words parse as exactly one
  // line.
  if (count < 2 || words == nullptr || (words[1] & CW_LINE_WORDS_MASK) != count) return PROGSEG_BAD_ARGUMENT;
  if (seg->code.size() + count > PROGSEG_MAX_WORDS) return PROGSEG_CODE_FULL;
  // Making the index current here lets line_index_size describe the code as it was before the
  // insert, which the boundary test below compares against.
  ensure_line_index(seg);
  try {
    // When the insert throws bad_alloc, the code and the index are left as they were.
    seg->code.insert(seg->code.begin() + offset, words, words + count);
  } catch (const std::bad_alloc&) {
    return PROGSEG_NO_MEMORY;
  }
  // Keep the index in step: a line at a line boundary shifts the lines
  // after it (a line at the end, the usual case, is added without a
  // search); anywhere else the index is rebuilt on next use.
  auto& idx = seg->line_index;
  auto it = offset == seg->line_index_size ? idx.end() : std::lower_bound(idx.begin(), idx.end(), offset);
  // The insert is on a line boundary when the offset is an existing line start, or when it appends
  // at the old end. Example: starts 0, 4, 9 in 12 words, and 5 words inserted at 4, give starts 0,
  // 4, 9, 14.
  bool boundary =
      (it != idx.end() && *it == offset) ||
      (it == idx.end() && seg->line_index_size + count == seg->code.size() && offset == seg->line_index_size);
  if (!boundary) {
    // The words went inside a line, so the index is marked stale and rebuilt on next use.
    seg->line_index_size = SIZE_MAX;
    return PROGSEG_OK;
  }
  try {
    it = idx.insert(it, offset);
  } catch (const std::bad_alloc&) {
    // The line itself is in place; only the index failed to grow, so it is marked stale.
    seg->line_index_size = SIZE_MAX;
    return PROGSEG_OK;
  }
  for (++it; it != idx.end(); ++it) *it += static_cast<uint32_t>(count);
  seg->line_index_size = seg->code.size();
  return PROGSEG_OK;
}

int progseg_add_symbols(ProgSegment* seg, const uint16_t* words, size_t count) {
  check_magic(seg);
  if (count == 0) return PROGSEG_OK;
  if (seg->symbols.size() + count > PROGSEG_MAX_WORDS) return PROGSEG_SYMBOLS_FULL;
  try {
    // The symbol index is not touched here; ensure_symbol_index notices the larger table by its
    // size and indexes only the new entries.
    seg->symbols.insert(seg->symbols.end(), words, words + count);
  } catch (const std::bad_alloc&) {
    return PROGSEG_NO_MEMORY;
  }
  return PROGSEG_OK;
}

void progseg_truncate_symbols(ProgSegment* seg, size_t size) {
  check_magic(seg);
  // A size at or above the current one changes nothing.
  if (size >= seg->symbols.size()) return;
  seg->symbols.resize(size);
  // The index may hold offsets past the cut, so it is cleared and rebuilt from 0 on next use.
  seg->symbol_index.clear();
  seg->symbol_index_size = 0;
}

void progseg_release_spare(ProgSegment* seg) {
  check_magic(seg);
  // shrink_to_fit is only a request to the library; the contents stay.
  seg->code.shrink_to_fit();
  seg->symbols.shrink_to_fit();
  seg->line_index.shrink_to_fit();
  seg->symbol_index.clear();
  seg->symbol_index_size = 0;
}

void progseg_reindex(ProgSegment* seg) {
  check_magic(seg);
  // SIZE_MAX matches no code size, and a symbol index size of 0 forces a full rebuild unless the
  // table is empty. An empty table then finds nothing in the cleared index, which is still the
  // correct answer.
  seg->line_index_size = SIZE_MAX;
  seg->symbol_index.clear();
  seg->symbol_index_size = 0;
}

// ---- symbols ------------------------------------------------------------

bool prog_symbol_entry(const ProgSymbolRef& sym, std::vector<uint16_t>* out) {
  switch (sym.cls) {
    case SYM_CLASS_CONST: {
      if (sym.packed == nullptr) return false;
      // Address word 0, then the 8 packed bytes as 4 words, high byte first, the order that
      // entry_key reads.
      out->push_back(0);
      out->push_back(CW_SYM_CONSTANT);
      for (int i = 0; i < PROG_PACKED_SIZE; i += 2)
        out->push_back(static_cast<uint16_t>(sym.packed[i] << 8 | sym.packed[i + 1]));
      return true;
    }
    case SYM_CLASS_LINE:
      if (sym.subtype == SYM_SUB_LINE) {
        // The number must fit the line-number bits of a stored line.
        if (sym.lineno < 0 || sym.lineno > static_cast<int>(CW_LINE_NUMBER_MASK)) return false;
        out->push_back(CW_SYM_UNPLACED);
        out->push_back(CW_SYM_LINE_REF);
        out->push_back(static_cast<uint16_t>(sym.lineno));
        return true;
      }
      // Of class 1, only labels, FN, FN$ and SUB names carry a name entry.
      if (sym.subtype != SYM_SUB_LABEL && sym.subtype != SYM_SUB_FN && sym.subtype != SYM_SUB_FN_STR &&
          sym.subtype != SYM_SUB_SUB)
        return false;
      break;
    case SYM_CLASS_STRING:
    case SYM_CLASS_NUMERIC:
      if (sym.subtype < 0 || sym.subtype > 6) return false;
      break;
    case SYM_CLASS_STRUCT:
      if (sym.subtype < 0 || sym.subtype > 7) return false;
      break;
    default: return false;
  }
  // Every false return comes before the first push, so out is unchanged when this function fails.
  if (sym.name == nullptr || sym.name_len < 0 || sym.name_len > MAX_SYMBOL_NAME) return false;
  int n = sym_name_words(sym.name_len);
  out->push_back(sym.cls == SYM_CLASS_LINE ? CW_SYM_UNPLACED : 0);
  // Example: numeric scalar "AB1" gives class 5, sub-type 0 and n = 2, so the type word is 0x5004,
  // followed by 0x4142 and 0x3100.
  out->push_back(static_cast<uint16_t>(sym.cls << 12 | sym.subtype << 9 | (n + 2)));
  // 8 words hold the longest name, 15 characters plus the padding NUL.
  uint16_t words[8];
  name_words(sym.name, sym.name_len, words);
  out->insert(out->end(), words, words + n);
  return true;
}

long progseg_find_symbol(ProgSegment* seg, const ProgSymbolRef& sym) {
  check_magic(seg);
  ProgSymbolKey key;
  // A symbol that no entry can match gives -1 without touching the index.
  if (!ref_key(sym, &key)) return -1;
  return progseg_find_key(seg, key);
}

bool prog_symbol_key(const ProgSymbolRef& sym, ProgSymbolKey* key) { return ref_key(sym, key); }

long progseg_find_key(ProgSegment* seg, const ProgSymbolKey& key) {
  // The hash is made once, and the inline overload then takes the one-probe path when the index
  // covers the whole table.
  return progseg_find_key(seg, key, ProgSymbolKeyHash{}(key));
}

long progseg_find_key_indexing(ProgSegment* seg, const ProgSymbolKey& key, uint64_t hash) {
  check_magic(seg);
  // The check then the incremental update: only entries added since the last lookup are keyed.
  ensure_symbol_index(seg);
  return seg->symbol_index.find(key, hash);
}

long prog_find_symbol_words(const uint16_t* words, size_t size, const ProgSymbolRef& sym) {
  ProgSymbolKey want;
  if (!ref_key(sym, &want)) return -1;
  ProgSymbolKey key;
  size_t off = 0;
  // This is the same walk as ensure_symbol_index, without an index: the first match wins, and a
  // malformed entry ends the search.
  while (off + 2 <= size) {
    size_t len = static_cast<size_t>(sym_type_length(words[off + 1]));
    if (len < 2 || off + len > size) break;
    if (entry_key(words, size, off, &key) && key == want) return static_cast<long>(off);
    off += len;
  }
  return -1;
}

// ---- accessors ----------------------------------------------------------

dec_number* prog_unpack_number(const uint8_t* packed, dec_number* num) {
  PROGSEG_ASSERT(packed != nullptr);
  if (num == nullptr) num = &g_unpacked;
  // A NULL or malformed constant (only a damaged file holds one) reads as
  // zero rather than stopping the process.
  (void)math_unpack(packed, PROG_PACKED_SIZE, num);
  return num;
}

void prog_pack_number(const dec_number* num, uint8_t* packed) {
  PROGSEG_ASSERT(num != nullptr && packed != nullptr);
  math_pack(num, packed, PROG_PACKED_SIZE);
}

void prog_number_text(const uint16_t* entry, char* buf, size_t size) {
  PROGSEG_ASSERT(entry != nullptr && buf != nullptr && size > 0);
  uint8_t packed[PROG_PACKED_SIZE];
  // The 8 packed bytes are rebuilt from words 2..5, high byte first.
  for (int i = 0; i < 4; ++i) {
    packed[2 * i] = static_cast<uint8_t>(entry[2 + i] >> 8);
    packed[2 * i + 1] = static_cast<uint8_t>(entry[2 + i] & 0xFF);
  }
  dec_number num;
  prog_unpack_number(packed, &num);
  if (dec_is_null(&num) || dec_is_zero(&num)) {
    put_text(buf, size, {"0"});
    return;
  }
  int decpt = 0, sign = 0;
  dec_digits dig;
  // d holds 12 significant digits; decpt is where the decimal point falls relative to them.
  const char* d = math_ecvt(&num, 12, &decpt, &sign, &dig);
  int e = decpt - 1;  // the power of ten of the first digit
  int z = 11;         // the last non-zero digit
  while (z > 0 && d[z] == '0') --z;
  char out[48];
  int n = 0;
  if (sign) out[n++] = '-';
  // Fixed notation is chosen when it needs at most 5 zeros after the last significant digit, or at
  // most 4 zeros after the point. Examples: 1500000 (e 6, z 1) stays "1500000", 15000000 becomes
  // "1.5E7", 0.00025 stays "0.00025", and 0.0000025 becomes "2.5E-6".
  bool fixed = e >= -12 && e <= 11 && ((e >= 0 && e - z <= 5) || (e < 0 && -e <= 5 && -e + z <= 12));
  if (fixed && e >= 0) {
    for (int i = 0; i <= e; ++i) out[n++] = i <= z ? d[i] : '0';
    if (z > e) {
      out[n++] = '.';
      for (int i = e + 1; i <= z; ++i) out[n++] = d[i];
    }
  } else if (fixed) {
    out[n++] = '0';
    out[n++] = '.';
    // The point is followed by -e-1 zeros and then the digits; for e = -4 and digits "25" that
    // gives "0.00025".
    for (int i = 0; i < -e - 1; ++i) out[n++] = '0';
    for (int i = 0; i <= z; ++i) out[n++] = d[i];
  } else {
    out[n++] = d[0];
    if (z > 0) {
      out[n++] = '.';
      for (int i = 1; i <= z; ++i) out[n++] = d[i];
    }
    out[n++] = 'E';
    // to_chars writes the exponent with its sign when negative; the 48-byte buffer leaves room for
    // it and the NUL.
    n = static_cast<int>(std::to_chars(out + n, out + sizeof out - 1, e).ptr - out);
  }
  out[n] = '\0';
  put_text(buf, size, {out});
}

void prog_symbol_name(char* buf, const uint16_t* words, int nwords) {
  int bytes = 2 * nwords;
  PROGSEG_ASSERT(bytes >= 0 && bytes <= MAX_SYMBOL_NAME + 1);
  int n = 0;
  for (int i = 0; i < nwords; ++i) {
    // Both bytes of each word are copied, including an odd name's padding NUL. That NUL ends the
    // text early: "ABC" is stored as 'A','B','C',NUL,NUL.
    buf[n++] = static_cast<char>(words[i] >> 8);
    buf[n++] = static_cast<char>(words[i] & 0xFF);
  }
  buf[n] = '\0';
}

int prog_symbol_text(ProgSegment* seg, uint32_t id, char* buf, size_t size) {
  check_magic(seg);
  PROGSEG_ASSERT(is_symtab_id(id));
  PROGSEG_ASSERT(buf != nullptr && size > 0);
  // The buffer is emptied first, so each -1 result leaves an empty text.
  buf[0] = '\0';
  size_t off = id & CW_OFFSET_MASK;
  const auto& sym = seg->symbols;
  if (off + 2 > sym.size()) return -1;
  uint16_t type = sym[off + 1];
  int cls = sym_type_class(type);
  int sub = sym_type_subtype(type);
  int len = sym_type_length(type);
  if (len < 2 || off + static_cast<size_t>(len) > sym.size()) return -1;
  char name[2 * 8 + 2];
  // Name words are capped at 8, which keeps the copy within the 18-byte name buffer.
  int nwords = std::min(len - 2, 8);
  if (cls == SYM_CLASS_CONST) {
    if (len < 6) return -1;
    prog_number_text(&sym[off], buf, size);
    return 0;
  }
  if (cls == SYM_CLASS_LINE && sub == SYM_SUB_LINE) {
    if (len < 3) return -1;
    char digits[8];
    // A 16-bit word needs at most 5 digits, so the 8-byte buffer holds it and the NUL.
    const auto end = std::to_chars(digits, digits + sizeof digits - 1, sym[off + 2]).ptr;
    *end = '\0';
    put_text(buf, size, {digits});
    return 0;
  }
  prog_symbol_name(name, &sym[off + 2], nwords);
  switch (cls) {
    case SYM_CLASS_LINE: put_text(buf, size, {name, sub == SYM_SUB_FN_STR ? "$" : ""}); return 0;
    // String names always get '$'; the result is 1 for any non-zero sub-type.
    case SYM_CLASS_STRING: put_text(buf, size, {name, "$"}); return sub != 0 ? 1 : 0;
    case SYM_CLASS_NUM_D:
    case SYM_CLASS_NUMERIC:
    case SYM_CLASS_NUM_S:
    case SYM_CLASS_NUM_I: put_text(buf, size, {name}); return sub != 0 ? 1 : 0;
    // A structure always gives 1; any class not listed gives -1.
    case SYM_CLASS_STRUCT: put_text(buf, size, {name}); return 1;
    default: return -1;
  }
}

void segname_text(const ProgList* prog, ProgSegment* seg, char* buf, size_t size) {
  check_magic(seg);
  // The root is named "main" whatever its code holds.
  if (seg == prog->root) {
    std::snprintf(buf, size, "main");
    return;
  }
  // "?" is written first and stays for every inconsistency that returns below.
  std::snprintf(buf, size, "?");
  const auto& code = seg->code;
  if (code.size() < 4) return;
  size_t stmt = 2;
  // A label reference in word 2 moves the statement word to word 3.
  if (is_symtab_id(code[2])) stmt = 3;
  if (stmt < code.size() && code[stmt] == CW_STMT_PREFIX) ++stmt;
  // The symbol id is the first word after the statement word (and after its prefix word, when
  // there is one). It must lie within the first line.
  size_t idpos = stmt + 1;
  size_t linelen = code[1] & CW_LINE_WORDS_MASK;
  if (idpos >= code.size() || idpos >= linelen) return;
  uint16_t id = code[idpos];
  if (!is_symtab_id(id)) return;
  size_t off = id & CW_OFFSET_MASK;
  const auto& sym = seg->symbols;
  if (off + 2 > sym.size()) return;
  uint16_t type = sym[off + 1];
  int len = sym_type_length(type);
  // The id must name an in-bounds class 1 entry; only its FN, FN$ and SUB sub-types get a name.
  if (sym_type_class(type) != SYM_CLASS_LINE || len < 2 || off + static_cast<size_t>(len) > sym.size()) return;
  const char* prefix;
  switch (sym_type_subtype(type)) {
    case SYM_SUB_FN: prefix = "FN  "; break;
    case SYM_SUB_FN_STR: prefix = "FN$ "; break;
    case SYM_SUB_SUB: prefix = "SUB "; break;
    default: return;
  }
  char name[2 * 8 + 2];
  prog_symbol_name(name, &sym[off + 2], std::min(len - 2, 8));
  // Each prefix is 4 characters; snprintf cuts the text to size.
  std::snprintf(buf, size, "%s%s", prefix, name);
  return;
}

std::string segname(const ProgList* prog, ProgSegment* seg) {
  char name[PROG_SEGNAME_SIZE];
  // A 4-character prefix and at most 16 name bytes fit PROG_SEGNAME_SIZE.
  segname_text(prog, seg, name, sizeof name);
  return name;
}
