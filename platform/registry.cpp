// The registry store: hive files in the registry export format.
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unordered_map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/atomicfile.h"
#include "platform/filefaults.h"
#include "platform/uniquefd.h"
#include "platform/hexdigit.h"

// One value of a key: its name as first written, a type code, and raw bytes. A dword is kept as
// four little-endian bytes, and a text without its trailing zero.
struct RegValueNode {
  std::string name;
  uint32_t type = REG_TYPE_NONE;
  std::string data;
  bool erased = false;  // left in place by erase_value until the list is compacted
};

// A key keeps its sub-keys and values in stored order, and an index by the
// folded name beside each list, so that finding one among many siblings
// does not walk them all (a hive of many thousand keys parses in linear
// time). Erasing leaves a hole (an erased value, a null key) that the walks
// skip; a list is compacted once half of it is holes, so that clearing a
// list of N entries one by one costs linear time, not N shifts of the rest.
struct RegKeyNode {
  std::string name;
  std::vector<RegValueNode> values;
  std::vector<std::unique_ptr<RegKeyNode>> keys;
  // Keyed by the name after fold, which lowers ASCII letters only, so "Foo" and "FOO" are one key.
  // An erased entry leaves its index at once; only the list keeps the hole.
  std::unordered_map<std::string, size_t> key_index;    // position in keys
  std::unordered_map<std::string, size_t> value_index;  // position in values
  size_t erased_values = 0;
  size_t erased_keys = 0;

  // A key whose values were all erased counts as empty; put_key relies on this to leave out the
  // root's header.
  bool has_values() const { return values.size() > erased_values; }

  // Both lists, both indexes and both hole counts are reset together, so has_values and the later
  // compactions stay right.
  void clear() {
    values.clear();
    keys.clear();
    key_index.clear();
    value_index.clear();
    erased_values = 0;
    erased_keys = 0;
  }
};

namespace {

// How long a writer waits for the lock of a hive.
constexpr long REG_LOCK_WAIT_SECONDS = 10;

// Internal result of a change that found nothing to change.
constexpr int REG_UNCHANGED = 1;

// What tells one state of a hive file from another: a file with the same
// device, inode, size and modification time holds what was read from it
// before (every write renames a new file into place).
struct RegFileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long mtime_sec = 0;
  long mtime_nsec = 0;
  // An id not taken from a file stays invalid, and same() refuses it, so an empty cache never
  // matches a file.
  bool valid = false;

  static RegFileId of(const struct stat& st) {
    RegFileId id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime_sec = static_cast<long>(st.st_mtim.tv_sec);
    id.mtime_nsec = st.st_mtim.tv_nsec;
    id.valid = true;
    return id;
  }
  bool same(const RegFileId& o) const {
    return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size && mtime_sec == o.mtime_sec &&
           mtime_nsec == o.mtime_nsec;
  }
};

// Per-hive state of a store. depth counts nested batches. Between batches the keys live in cache;
// during a batch they live in root. lock_fd is the held lock's descriptor, or -1. dirty is set
// when a change in the batch altered root. load_status is what the batch's load returned, and
// every access in the batch gives it back.
struct RegHiveState {
  std::string path;
  // The keys of the last read of the file and the file they came from, so
  // that an unchanged hive is not parsed again on the next access. A batch
  // takes them over (root) and gives them back at its end.
  RegKeyNode cache;
  RegFileId cache_id;
  RegFileId root_id;
  // When false, with_write refuses changes and reg_begin takes no lock.
  bool writable = true;
  int lock_fd = -1;
  int depth = 0;
  bool dirty = false;
  int load_status = REG_OK;
  RegKeyNode root;
};

// parse_hive accepts either header; render_hive always writes the first.
const char* const g_header4 = "REGEDIT4";
const char* const g_header5 = "Windows Registry Editor Version 5.00";

}  // namespace

// One state per hive, indexed by RegHive. error holds the text of the last failure; a later
// success never clears it, only another failure overwrites it.
struct RegStore {
  RegHiveState hives[REG_HIVE_COUNT];
  std::string error;
  FileFaults* faults = nullptr;  // a test's plan of failing calls
};

namespace {

// ---------------------------------------------------------------- names

int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Compares with ASCII letters folded; bytes from 0x80 up must match exactly.
bool same_name(const std::string& a, const char* b, size_t blen) {
  if (a.size() != blen) return false;
  for (size_t i = 0; i < blen; ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Bytes below 0x20 and DEL count as control characters; bytes from 0x80 up do not.
bool has_control(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) < 0x20 || s[i] == 0x7F) return true;
  return false;
}

// Splits a key path into its components; false for an empty component, a
// component over the limit or a control character. A null or empty path is
// the hive's root.
bool split_key(const char* key, std::vector<std::string>* parts) {
  parts->clear();
  if (key == nullptr || *key == '\0') return true;
  size_t total = strlen(key);
  // The whole path is checked against REG_MAX_PATH before it is split.
  if (total > REG_MAX_PATH) return false;
  const char* p = key;
  for (;;) {
    const char* sep = strchr(p, '\\');
    size_t n = sep ? static_cast<size_t>(sep - p) : strlen(p);
    // "A\B" splits into "A" and "B". A doubled, leading or trailing backslash gives an empty
    // component and fails.
    if (n == 0 || n > REG_MAX_NAME || has_control(p, n)) return false;
    parts->emplace_back(p, n);
    if (!sep) return true;
    p = sep + 1;
  }
}

// An empty name is valid: it is the key's default value, written as @.
bool valid_value_name(const char* name) {
  size_t n = strlen(name);
  return n <= REG_MAX_VALUE_NAME && !has_control(name, n);
}

std::string folded(const char* s, size_t n) {
  std::string out(s, n);
  for (char& c : out) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  return out;
}

RegKeyNode* find_child(RegKeyNode* key, const std::string& name) {
  auto it = key->key_index.find(folded(name.data(), name.size()));
  return it == key->key_index.end() ? nullptr : key->keys[it->second].get();
}

// The index is given the position the child is about to take. The child keeps the spelling it was
// created with; a later lookup in other letter case finds the same child.
RegKeyNode* add_child(RegKeyNode* key, const std::string& name) {
  key->key_index[folded(name.data(), name.size())] = key->keys.size();
  key->keys.push_back(std::make_unique<RegKeyNode>());
  RegKeyNode* child = key->keys.back().get();
  child->name = name;
  return child;
}

// Drops the holes of `key`'s sub-key list once they are half of it.
void compact_keys(RegKeyNode* key) {
  // Compacts only once holes are at least half of the list: with 10 keys, 5 holes compact and 4
  // wait. The index is rebuilt because erase_if shifts every later position.
  if (key->erased_keys * 2 < key->keys.size()) return;
  std::erase_if(key->keys, [](const std::unique_ptr<RegKeyNode>& k) { return !k; });
  key->erased_keys = 0;
  key->key_index.clear();
  for (size_t i = 0; i < key->keys.size(); ++i)
    key->key_index[folded(key->keys[i]->name.data(), key->keys[i]->name.size())] = i;
}

// Removes the sub-key `name`; false when there is none.
bool erase_child(RegKeyNode* key, const std::string& name) {
  auto it = key->key_index.find(folded(name.data(), name.size()));
  if (it == key->key_index.end()) return false;
  // The slot is nulled, not removed, so the positions that key_index holds for later siblings stay
  // right. The reset frees the whole subtree under the key.
  key->keys[it->second].reset();
  key->key_index.erase(it);
  ++key->erased_keys;
  compact_keys(key);
  return true;
}

RegKeyNode* find_key(RegKeyNode* root, const std::vector<std::string>& parts) {
  RegKeyNode* key = root;
  for (const std::string& part : parts) {
    key = find_child(key, part);
    if (!key) return nullptr;
  }
  return key;
}

// `created` is only ever set to true, never cleared, so the caller starts it at false. It turns
// true as soon as any component had to be added.
RegKeyNode* make_key(RegKeyNode* root, const std::vector<std::string>& parts, bool* created) {
  RegKeyNode* key = root;
  for (const std::string& part : parts) {
    RegKeyNode* child = find_child(key, part);
    if (!child) {
      child = add_child(key, part);
      if (created) *created = true;
    }
    key = child;
  }
  return key;
}

// The pointer goes into `values`, so it lasts only until add_value or compact_values moves that
// list.
RegValueNode* find_value(RegKeyNode* key, const char* name) {
  auto it = key->value_index.find(folded(name, strlen(name)));
  return it == key->value_index.end() ? nullptr : &key->values[it->second];
}

// parse_value_line and reg_set_value look the name up before adding, so each folded name has one
// index entry.
void add_value(RegKeyNode* key, RegValueNode value) {
  key->value_index[folded(value.name.data(), value.name.size())] = key->values.size();
  key->values.push_back(std::move(value));
}

// Drops the erased values of `key` once they are half of its list.
void compact_values(RegKeyNode* key) {
  if (key->erased_values * 2 < key->values.size()) return;
  std::erase_if(key->values, [](const RegValueNode& v) { return v.erased; });
  key->erased_values = 0;
  key->value_index.clear();
  for (size_t i = 0; i < key->values.size(); ++i)
    key->value_index[folded(key->values[i].name.data(), key->values[i].name.size())] = i;
}

// Removes the value `name`; false when there is none.
bool erase_value(RegKeyNode* key, const char* name) {
  auto it = key->value_index.find(folded(name, strlen(name)));
  if (it == key->value_index.end()) return false;
  RegValueNode& value = key->values[it->second];
  // The data is dropped at once to free its bytes, while the node stays behind as a hole until
  // compaction.
  value.erased = true;
  value.data.clear();
  key->value_index.erase(it);
  ++key->erased_values;
  compact_values(key);
  return true;
}

// ---------------------------------------------------------------- parsing

struct Parser {
  // p advances by whole lines through [p, end). line is only for messages; parse_hive's loop and
  // read_hex_bytes's continuations advance it.
  const char* p;
  const char* end;
  int line = 1;
  std::string error;

  bool at_end() const { return p >= end; }

  // The current line without its line end; advances past it.
  bool next_line(const char** start, size_t* length) {
    if (at_end()) return false;
    const char* s = p;
    // Lines end at "\n". The last line may lack one.
    const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* e = nl ? nl : end;
    p = nl ? nl + 1 : end;
    // A "\r" before the line end is dropped, so files with CRLF line ends read the same.
    if (e > s && e[-1] == '\r') --e;
    *start = s;
    *length = static_cast<size_t>(e - s);
    return true;
  }

  // The message carries the current line number, and the result is REG_CORRUPT, so callers can
  // return it directly.
  int fail(const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return REG_CORRUPT;
  }
};

// A quoted text with the escapes \\ and \". `s` points at the opening quote;
// on success it points after the closing one.
bool read_quoted(const char*& s, const char* e, std::string* out, size_t limit) {
  if (s >= e || *s != '"') return false;
  ++s;
  out->clear();
  while (s < e) {
    char c = *s++;
    if (c == '"') return true;
    if (c == '\\') {
      if (s >= e || (*s != '\\' && *s != '"')) return false;
      c = *s++;
    }
    if (out->size() >= limit) return false;
    out->push_back(c);
  }
  return false;
}

void skip_blanks(const char*& s, const char* e) {
  while (s < e && (*s == ' ' || *s == '\t')) ++s;
}

// The match ignores letter case, so "DWORD:" and "Hex" are accepted.
bool starts_with_nocase(const char* s, const char* e, const char* word) {
  size_t n = strlen(word);
  if (static_cast<size_t>(e - s) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (fold(static_cast<unsigned char>(s[i])) != fold(static_cast<unsigned char>(word[i]))) return false;
  return true;
}

// Reads "hex:" data (the bytes after the colon), following "\" line
// continuations.
int read_hex_bytes(Parser& ps, const char* s, const char* e, std::string* out) {
  // A backslash ending a line continues the bytes on the next line, so "01,02,\" followed by "
  // 03" gives three bytes.
  out->clear();
  for (;;) {
    skip_blanks(s, e);
    if (s >= e) return REG_OK;
    if (*s == '\\') {
      ++s;
      skip_blanks(s, e);
      if (s != e) return ps.fail("text after a line continuation");
      const char* ls;
      size_t ln;
      if (!ps.next_line(&ls, &ln)) return ps.fail("line continuation at the end of the file");
      ++ps.line;
      s = ls;
      e = ls + ln;
      continue;
    }
    // A single digit left at the end of a line fails.
    if (e - s < 2) return ps.fail("incomplete hexadecimal byte");
    int hi = hex_digit_value(s[0]);
    int lo = hex_digit_value(s[1]);
    if (hi < 0 || lo < 0) return ps.fail("bad hexadecimal byte");
    // REG_TOO_BIG leaves ps.error unset; parse_hive gives it its own message.
    if (out->size() >= REG_MAX_VALUE) return REG_TOO_BIG;
    out->push_back(static_cast<char>(hi * 16 + lo));
    s += 2;
    skip_blanks(s, e);
    // After a byte may come a comma, the end of the line or a continuation. "01 02" fails, while a
    // trailing comma is allowed.
    if (s < e && *s == ',')
      ++s;
    else if (s < e && *s != '\\')
      return ps.fail("expected a comma between hexadecimal bytes");
  }
}

int parse_value_line(Parser& ps, RegKeyNode* key, const char* s, const char* e) {
  RegValueNode value;
  // "@" names the default value, whose name stays empty.
  if (*s == '@') {
    ++s;
  } else if (!read_quoted(s, e, &value.name, REG_MAX_VALUE_NAME)) {
    return ps.fail("bad value name");
  }
  skip_blanks(s, e);
  if (s >= e || *s != '=') return ps.fail("expected \"=\" after the value name");
  ++s;
  skip_blanks(s, e);
  if (s < e && *s == '"') {
    value.type = REG_TYPE_SZ;
    if (!read_quoted(s, e, &value.data, REG_MAX_VALUE)) return ps.fail("bad string value");
    skip_blanks(s, e);
    if (s != e) return ps.fail("text after a string value");
  } else if (starts_with_nocase(s, e, "dword:")) {
    // Takes one to eight hex digits. "dword:ff" gives 255, kept as the bytes ff 00 00 00.
    s += 6;
    uint32_t number = 0;
    int digits = 0;
    while (s < e && hex_digit_value(*s) >= 0) {
      if (++digits > 8) return ps.fail("dword value too long");
      number = number * 16 + static_cast<uint32_t>(hex_digit_value(*s));
      ++s;
    }
    skip_blanks(s, e);
    if (digits == 0 || s != e) return ps.fail("bad dword value");
    value.type = REG_TYPE_DWORD;
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
  } else if (starts_with_nocase(s, e, "hex")) {
    // A bare "hex:" is binary; "hex(7):" gives type 7, read as hexadecimal.
    s += 3;
    uint32_t type = REG_TYPE_BINARY;
    if (s < e && *s == '(') {
      ++s;
      type = 0;
      int digits = 0;
      while (s < e && hex_digit_value(*s) >= 0) {
        if (++digits > 8) return ps.fail("bad value type");
        type = type * 16 + static_cast<uint32_t>(hex_digit_value(*s));
        ++s;
      }
      if (digits == 0 || s >= e || *s != ')') return ps.fail("bad value type");
      ++s;
    }
    if (s >= e || *s != ':') return ps.fail("expected \":\" after hex");
    ++s;
    std::string bytes;
    int status = read_hex_bytes(ps, s, e, &bytes);
    if (status != REG_OK) return status;
    // This is the form put_value gives a text with control characters.
    if (type == REG_TYPE_SZ) {
      // A string kept as little-endian 16-bit units, ended by a zero unit.
      if (bytes.size() % 2 != 0) return ps.fail("odd length of a string value");
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned lo = static_cast<unsigned char>(bytes[i]);
        unsigned hi = static_cast<unsigned char>(bytes[i + 1]);
        // Only units below 256 survive; a unit with a high byte becomes "?". The units 41 00 give
        // "A", and 3A 04 give "?".
        value.data.push_back(hi ? '?' : static_cast<char>(lo));
      }
      // Only one trailing zero unit is dropped, the one put_value adds.
      if (!value.data.empty() && value.data.back() == '\0') value.data.pop_back();
    } else {
      value.data = std::move(bytes);
    }
    value.type = type;
  } else {
    return ps.fail("unknown value kind");
  }
  // A later line with the same name, in any letter case, replaces the earlier value in its place
  // in the list.
  if (RegValueNode* old = find_value(key, value.name.c_str()))
    *old = std::move(value);
  else
    add_value(key, std::move(value));
  return REG_OK;
}

int parse_hive(RegHive hive, const char* text, size_t length, RegKeyNode* root, std::string* error) {
  Parser ps{text, text + length, 1, std::string()};
  const char* s;
  size_t n;
  bool header = false;
  RegKeyNode* key = nullptr;
  const char* root_name = reg_hive_root_name(hive);
  size_t root_len = strlen(root_name);
  for (; ps.next_line(&s, &n); ++ps.line) {
    const char* e = s + n;
    // A byte-order mark is skipped only before the header.
    if (!header && n >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
        static_cast<unsigned char>(s[2]) == 0xBF)
      s += 3;  // a byte-order mark before the header
    skip_blanks(s, e);
    while (e > s && (e[-1] == ' ' || e[-1] == '\t')) --e;
    // After leading blanks are skipped and trailing ones trimmed, an empty line or one starting
    // with ";" is passed over.
    if (s == e || *s == ';') continue;
    if (!header) {
      std::string first(s, e);
      // The header must match exactly, letter case included.
      if (first != g_header4 && first != g_header5) {
        *error = "line " + std::to_string(ps.line) + ": not a registry file";
        return REG_CORRUPT;
      }
      header = true;
      continue;
    }
    if (*s == '[') {
      // "[HKEY_CURRENT_USER\A\B]" names the key A\B; "[HKEY_CURRENT_USER]" names the root.
      if (e[-1] != ']' || e - s < 2) {
        *error = "line " + std::to_string(ps.line) + ": bad key line";
        return REG_CORRUPT;
      }
      std::string path(s + 1, e - 1);
      // The hive's name is matched without regard to letter case. A name that only starts with it,
      // such as "HKEY_CURRENT_USERX", fails on the missing backslash.
      if (!same_name(path.substr(0, root_len), root_name, root_len) ||
          (path.size() > root_len && path[root_len] != '\\')) {
        *error = "line " + std::to_string(ps.line) + ": key outside " + root_name;
        return REG_CORRUPT;
      }
      std::vector<std::string> parts;
      const char* rest = path.size() > root_len ? path.c_str() + root_len + 1 : "";
      // "[HKEY_CURRENT_USER\]" has an empty path after the separator and is refused.
      if (path.size() > root_len && *rest == '\0') {
        *error = "line " + std::to_string(ps.line) + ": bad key name";
        return REG_CORRUPT;
      }
      if (!split_key(rest, &parts)) {
        *error = "line " + std::to_string(ps.line) + ": bad key name";
        return REG_CORRUPT;
      }
      // A key line creates its path even when no values follow, so empty keys survive a read. A
      // key named twice gathers the values of both sections.
      key = make_key(root, parts, nullptr);
      continue;
    }
    if (*s == '"' || *s == '@') {
      // A value line before the first key line has no key to go in.
      if (!key) {
        *error = "line " + std::to_string(ps.line) + ": value outside a key";
        return REG_CORRUPT;
      }
      int status = parse_value_line(ps, key, s, e);
      if (status != REG_OK) {
        *error = status == REG_TOO_BIG ? "value too large" : ps.error;
        return status;
      }
      continue;
    }
    *error = "line " + std::to_string(ps.line) + ": unexpected text";
    return REG_CORRUPT;
  }
  // A file of blank lines and comments only is an empty hive.
  return REG_OK;
}

// ---------------------------------------------------------------- rendering

void put_quoted(std::string& out, const std::string& text) {
  // Escapes exactly the two characters read_quoted accepts, so the text reads back unchanged.
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void put_hex_bytes(std::string& out, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    hex_append_byte(&out, static_cast<unsigned char>(bytes[i]));
  }
}

// How many bytes the reader takes in for a value as put_value writes it.
size_t written_value_size(uint32_t type, const std::string& data) {
  // A text with a control character is written as 16-bit units plus a zero unit, so "a\nb" (3
  // bytes) takes 8 bytes in the file.
  if (type == REG_TYPE_SZ && has_control(data.data(), data.size())) return 2 * data.size() + 2;
  return data.size();
}

void put_value(std::string& out, const RegValueNode& value) {
  if (value.name.empty())
    out += '@';
  else
    put_quoted(out, value.name);
  out += '=';
  char buf[32];
  // A text with a control character cannot be quoted, because a line feed would split its line and
  // read_quoted has no escape for it.
  if (value.type == REG_TYPE_SZ && !has_control(value.data.data(), value.data.size())) {
    put_quoted(out, value.data);
  } else if (value.type == REG_TYPE_SZ) {
    // Each byte becomes a unit with a zero high byte, so parse_value_line turns it back into the
    // same byte.
    std::string units;
    for (char c : value.data) {
      units += c;
      units += '\0';
    }
    units.append(2, '\0');
    out += "hex(1):";
    put_hex_bytes(out, units);
  } else if (uint32_t number; reg_dword_of(value.type, value.data, &number)) {
    snprintf(buf, sizeof buf, "dword:%08x", number);
    out += buf;
  } else if (value.type == REG_TYPE_BINARY) {
    out += "hex:";
    put_hex_bytes(out, value.data);
  } else {
    snprintf(buf, sizeof buf, "hex(%x):", value.type);
    out += buf;
    put_hex_bytes(out, value.data);
  }
  out += '\n';
}

// The root gets a header only when it has values; every other key always gets one, even when
// empty. Children follow depth first in stored order, with paths built by adding "\" and the
// child's name.
void put_key(std::string& out, const RegKeyNode& key, const std::string& path, bool is_root) {
  if (!is_root || key.has_values()) {
    out += '[';
    out += path;
    out += "]\n";
    for (const RegValueNode& value : key.values)
      if (!value.erased) put_value(out, value);
    out += '\n';
  }
  for (const auto& child : key.keys)
    if (child) put_key(out, *child, path + "\\" + child->name, false);
}

std::string render_hive(RegHive hive, const RegKeyNode& root) {
  std::string out = g_header4;
  out += "\n\n";
  put_key(out, root, reg_hive_root_name(hive), true);
  return out;
}

// ---------------------------------------------------------------- files

std::string default_directory_user() {
  // XDG_CONFIG_HOME counts only when it is absolute. Without it the folder is under HOME, or else
  // under the passwd entry's home folder.
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/varnica";
  const char* home = getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    struct passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir) h = pw->pw_dir;
  }
  return h + "/.config/varnica";
}

// Creates the missing folders from the top down with `mode`. A component that exists but is not a
// folder fails. EEXIST is accepted because another process may create the folder at the same
// moment. A path with no slash, or only a leading one, needs nothing.
int make_parents(const std::string& path, mode_t mode) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return 0;
  std::string dir = path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : -1;
  if (make_parents(dir, mode) != 0) return -1;
  if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return -1;
  return 0;
}

// Makes the hive's cache hold what its file holds now, reading and parsing
// the file only when it changed since the last read.
int load_hive(RegStore* store, RegHive hive) {
  RegHiveState& h = store->hives[hive];
  const std::string& path = h.path;
  // Without blocking: a FIFO in the hive's place would hold the open for
  // ever; it is refused below as not a regular file.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    h.cache.clear();
    h.cache_id = RegFileId();
    // A missing file leaves an empty cache and counts as success.
    if (errno == ENOENT) return REG_OK;  // a hive that was never written is empty
    store->error = path + ": " + strerror(errno);
    // The cache is already cleared, so keys of an earlier read are never served for a file that
    // can no longer be opened.
    return errno == EACCES ? REG_ACCESS : REG_IO;
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    h.cache.clear();
    h.cache_id = RegFileId();
    store->error = path + ": not a regular file";
    return REG_IO;
  }
  RegFileId id = RegFileId::of(st);
  // For an unchanged file the cached keys are kept and nothing is read.
  if (id.same(h.cache_id)) return REG_OK;
  h.cache.clear();
  h.cache_id = RegFileId();
  // The size is checked before any memory is set aside for the text.
  if (static_cast<unsigned long long>(st.st_size) > REG_MAX_FILE) {
    store->error = path + ": file too large";
    return REG_TOO_BIG;
  }
  std::string text;
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < text.size()) {
    ssize_t n = read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Half a hive must not pass for the whole: a batch would write
      // the rest away.
      store->error = path + ": " + strerror(errno);
      return REG_IO;
    }
    // A file that shrank while being read stops at its end; the text is cut to what was read.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  fd.reset();
  text.resize(got);
  std::string error;
  int status = parse_hive(hive, text.data(), text.size(), &h.cache, &error);
  if (status != REG_OK) {
    store->error = path + ": " + error;
    h.cache.clear();
    return status;
  }
  // The id is recorded only after a full read. A file whose size changed during the read is
  // parsed, but read again on the next access.
  if (got == static_cast<size_t>(st.st_size)) h.cache_id = id;
  return REG_OK;
}

int save_hive(RegStore* store, RegHive hive, const RegKeyNode& root) {
  const std::string& path = store->hives[hive].path;
  std::string text = render_hive(hive, root);
  // A hive the reader would refuse is not written: every setting in it
  // would be lost to the next read.
  if (text.size() > REG_MAX_FILE) {
    store->error = path + ": the hive would grow to " + std::to_string(text.size()) + " bytes, beyond the limit of " +
                   std::to_string(static_cast<size_t>(REG_MAX_FILE)) + "; the file is left as it was";
    return REG_TOO_BIG;
  }
  // The user's hive is kept private to its owner; the machine hive may be read by all.
  mode_t mode = hive == REG_HIVE_USER ? 0600 : 0644;
  // The error text comes from errno after the save, with ENODEV shown as "not a regular file".
  if (atomic_save_file(path.c_str(), text.data(), text.size(), mode, nullptr, store->faults) != 0) {
    store->error = path + ": " + (errno == ENODEV ? "not a regular file" : strerror(errno));
    return (errno == EACCES || errno == EROFS || errno == EPERM) ? REG_ACCESS : REG_IO;
  }
  return REG_OK;
}

// The lock is held on a separate ".lock" file. The hive itself is replaced by a rename on every
// write, so a lock held on it would stay on the old file.
int lock_hive(RegStore* store, RegHive hive) {
  RegHiveState& h = store->hives[hive];
  mode_t dir_mode = hive == REG_HIVE_USER ? 0700 : 0755;
  if (make_parents(h.path, dir_mode) != 0) {
    store->error = h.path + ": cannot create its folder";
    return REG_ACCESS;
  }
  std::string lock_path = h.path + ".lock";
  UniqueFd fd(atomic_open_log(lock_path.c_str(), O_RDWR, 0600, store->faults));
  if (!fd.valid()) {
    store->error = lock_path + ": " + strerror(errno);
    return REG_ACCESS;
  }
  // Wait for another writer, but not for ever: a holder that never lets go
  // (or a second store on the same files in this process) is an error.
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Tries the lock without blocking every millisecond. Elapsed time is counted in whole seconds,
  // so the wait ends after 10 to 11 seconds.
  while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      store->error = lock_path + ": " + strerror(errno);
      return REG_IO;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= REG_LOCK_WAIT_SECONDS) {
      store->error = lock_path + ": the hive stays locked by another writer";
      return REG_IO;
    }
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  // The hive state now owns the descriptor; unlock_hive closes it.
  h.lock_fd = fd.release();
  return REG_OK;
}

void unlock_hive(RegHiveState& h) {
  if (h.lock_fd >= 0) {
    flock(h.lock_fd, LOCK_UN);
    close(h.lock_fd);
    h.lock_fd = -1;
  }
}

bool valid_hive(const RegStore* store, int hive) { return store != nullptr && hive >= 0 && hive < REG_HIVE_COUNT; }

// Runs `read` on the hive's keys: the batch's copy, or a fresh read.
template <class F>
int with_read(RegStore* store, RegHive hive, F read) {
  // Inside a batch, reads use root and never touch the file. If the batch's load failed, every
  // read in it repeats that status.
  if (!valid_hive(store, hive)) return REG_INVALID;
  RegHiveState& h = store->hives[hive];
  if (h.depth > 0) {
    if (h.load_status != REG_OK) return h.load_status;
    return read(&h.root);
  }
  int status = load_hive(store, hive);
  if (status != REG_OK) return status;
  return read(&h.cache);
}

// Runs `change` on the hive's keys inside a batch (its own when none runs).
// `change` returns REG_OK when it changed something, REG_UNCHANGED when
// there was nothing to do, or an error.
template <class F>
int with_write(RegStore* store, RegHive hive, F change) {
  if (!valid_hive(store, hive)) return REG_INVALID;
  RegHiveState& h = store->hives[hive];
  if (!h.writable) {
    store->error = h.path + ": the hive is read-only";
    return REG_ACCESS;
  }
  bool own = h.depth == 0;
  if (own) {
    int status = reg_begin(store, hive);
    if (status != REG_OK) {
      // reg_begin has raised depth even when it failed, so reg_end is called to lower it again.
      reg_end(store, hive);
      return status;
    }
  }
  int status;
  // Without the lock nothing is changed. lock_hive has already put the reason in the store's
  // error.
  if (h.lock_fd < 0)
    status = REG_ACCESS;
  else if (h.load_status != REG_OK)
    status = h.load_status;
  else
    status = change(&h.root);
  // Only a real change marks the batch dirty, so REG_UNCHANGED leads to no write.
  if (status == REG_OK) h.dirty = true;
  if (status == REG_UNCHANGED) status = REG_OK;
  if (own) {
    int end = reg_end(store, hive);
    // A batch opened here is written by its end, and a failure to write replaces the change's
    // success.
    if (status == REG_OK) status = end;
  }
  return status;
}

RegStore* g_default_store = nullptr;

}  // namespace

// ---------------------------------------------------------------- interface

const char* reg_hive_root_name(RegHive hive) {
  // Any hive other than the machine hive gets the user's root name.
  return hive == REG_HIVE_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// An explicit directory comes first, then the environment variable, then the defaults. Trailing
// slashes are trimmed, but a lone "/" is kept: "/tmp/reg//" gives "/tmp/reg/user.reg".
RegStore* reg_open_store(const char* directory) {
  RegStore* store = new RegStore;
  std::string user, machine;
  const char* env = getenv(REG_ENV_DIRECTORY);
  if (directory == nullptr && env && *env) directory = env;
  if (directory) {
    std::string dir = directory;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    user = dir + "/user.reg";
    machine = dir + "/machine.reg";
  } else {
    user = default_directory_user() + "/user.reg";
    machine = "/etc/varnica/machine.reg";
  }
  store->hives[REG_HIVE_USER].path = user;
  store->hives[REG_HIVE_MACHINE].path = machine;
  return store;
}

// Releases any lock still held, even in the middle of a batch; changes not yet written are dropped
// with the store.
void reg_close_store(RegStore* store) {
  if (!store) return;
  for (RegHiveState& h : store->hives) unlock_hive(h);
  delete store;
}

RegStore* reg_default_store() {
  if (!g_default_store) g_default_store = reg_open_store(nullptr);
  return g_default_store;
}

void reg_reset_default_store() {
  reg_close_store(g_default_store);
  g_default_store = nullptr;
}

const char* reg_hive_path(const RegStore* store, RegHive hive) {
  if (!valid_hive(store, hive)) return "";
  return store->hives[hive].path.c_str();
}

void reg_set_writable(RegStore* store, RegHive hive, bool writable) {
  if (valid_hive(store, hive)) store->hives[hive].writable = writable;
}

void reg_set_faults(RegStore* store, FileFaults* faults) {
  if (store) store->faults = faults;
}

// A null store gives an empty text.
const char* reg_last_error(const RegStore* store) { return store ? store->error.c_str() : ""; }

int reg_begin(RegStore* store, RegHive hive) {
  if (!valid_hive(store, hive)) return REG_INVALID;
  RegHiveState& h = store->hives[hive];
  // A nested begin only raises the depth and returns the outer batch's load status.
  if (h.depth++ > 0) return h.load_status;
  h.dirty = false;
  // A hive that cannot be locked is read in the batch but not written.
  if (h.writable) lock_hive(store, hive);
  h.load_status = load_hive(store, hive);
  // The batch takes the cached keys over, and the cache is emptied so only one copy exists.
  h.root = std::move(h.cache);
  h.root_id = h.cache_id;
  h.cache.clear();
  h.cache_id = RegFileId();
  return h.load_status;
}

int reg_end(RegStore* store, RegHive hive) {
  if (!valid_hive(store, hive)) return REG_INVALID;
  RegHiveState& h = store->hives[hive];
  // An end with no begin is refused.
  if (h.depth == 0) return REG_INVALID;
  if (--h.depth > 0) return REG_OK;
  int status = REG_OK;
  bool keep = h.load_status == REG_OK;
  if (h.dirty && h.lock_fd >= 0 && h.load_status == REG_OK) {
    status = save_hive(store, hive, h.root);
    // The keys are what the file now holds: the file as written (still
    // under the lock, so no other writer came between).
    struct stat st;
    // The new file's id is taken before the lock is released. The next load then finds the file
    // unchanged and does not parse what was just written.
    keep = status == REG_OK && stat(h.path.c_str(), &st) == 0;
    if (keep) h.root_id = RegFileId::of(st);
  } else if (h.dirty) {
    keep = false;
  }
  // The lock is released only after the stat above.
  unlock_hive(h);
  if (keep) {
    h.cache = std::move(h.root);
    h.cache_id = h.root_id;
  }
  h.dirty = false;
  h.root.clear();
  h.root_id = RegFileId();
  h.load_status = REG_OK;
  return status;
}

int reg_key_exists(RegStore* store, RegHive hive, const char* key) {
  std::vector<std::string> parts;
  if (!split_key(key, &parts)) return REG_INVALID;
  return with_read(store, hive,
                   [&](RegKeyNode* root) -> int { return find_key(root, parts) ? REG_OK : REG_NOT_FOUND; });
}

// A null name asks for the default value.
int reg_query_value(RegStore* store, RegHive hive, const char* key, const char* name, RegValueInfo* out) {
  std::vector<std::string> parts;
  if (!split_key(key, &parts) || out == nullptr) return REG_INVALID;
  if (name == nullptr) name = "";
  return with_read(store, hive, [&](RegKeyNode* root) -> int {
    RegKeyNode* k = find_key(root, parts);
    RegValueNode* v = k ? find_value(k, name) : nullptr;
    if (!v) return REG_NOT_FOUND;
    out->name = v->name;
    out->type = v->type;
    out->data = v->data;
    return REG_OK;
  });
}

int reg_get_string(RegStore* store, RegHive hive, const char* key, const char* name, std::string* out) {
  RegValueInfo value;
  int status = reg_query_value(store, hive, key, name, &value);
  if (status != REG_OK) return status;
  // An expandable text is returned as a text too.
  if (value.type != REG_TYPE_SZ && value.type != REG_TYPE_EXPAND_SZ) return REG_WRONG_TYPE;
  if (out) *out = std::move(value.data);
  return REG_OK;
}

// Bytes are taken little-endian: 01 02 03 04 give 0x04030201. *number is 0 whenever the result is
// false.
bool reg_dword_of(uint32_t type, const std::string& data, uint32_t* number) {
  *number = 0;
  if (type != REG_TYPE_DWORD || data.size() != 4) return false;
  for (int i = 3; i >= 0; --i) *number = (*number << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
  return true;
}

int reg_get_dword(RegStore* store, RegHive hive, const char* key, const char* name, uint32_t* out) {
  RegValueInfo value;
  int status = reg_query_value(store, hive, key, name, &value);
  if (status != REG_OK) return status;
  uint32_t number;
  if (!reg_dword_of(value.type, value.data, &number)) return REG_WRONG_TYPE;
  if (out) *out = number;
  return REG_OK;
}

int reg_get_binary(RegStore* store, RegHive hive, const char* key, const char* name, std::string* out) {
  RegValueInfo value;
  int status = reg_query_value(store, hive, key, name, &value);
  if (status != REG_OK) return status;
  if (value.type != REG_TYPE_BINARY) return REG_WRONG_TYPE;
  if (out) *out = std::move(value.data);
  return REG_OK;
}

// Names come in stored order, holes skipped. *out is cleared only when the key exists.
int reg_enum_keys(RegStore* store, RegHive hive, const char* key, std::vector<std::string>* out) {
  std::vector<std::string> parts;
  if (!split_key(key, &parts) || out == nullptr) return REG_INVALID;
  return with_read(store, hive, [&](RegKeyNode* root) -> int {
    RegKeyNode* k = find_key(root, parts);
    if (!k) return REG_NOT_FOUND;
    out->clear();
    for (const auto& child : k->keys)
      if (child) out->push_back(child->name);
    return REG_OK;
  });
}

int reg_enum_values(RegStore* store, RegHive hive, const char* key, std::vector<RegValueInfo>* out) {
  std::vector<std::string> parts;
  if (!split_key(key, &parts) || out == nullptr) return REG_INVALID;
  return with_read(store, hive, [&](RegKeyNode* root) -> int {
    RegKeyNode* k = find_key(root, parts);
    if (!k) return REG_NOT_FOUND;
    out->clear();
    for (const RegValueNode& v : k->values)
      if (!v.erased) out->push_back(RegValueInfo{v.name, v.type, v.data});
    return REG_OK;
  });
}

// A key that already exists is REG_UNCHANGED, so the file is not written.
int reg_create_key(RegStore* store, RegHive hive, const char* key) {
  std::vector<std::string> parts;
  if (!split_key(key, &parts)) return REG_INVALID;
  return with_write(store, hive, [&](RegKeyNode* root) -> int {
    bool created = false;
    make_key(root, parts, &created);
    return created ? REG_OK : REG_UNCHANGED;
  });
}

int reg_set_value(RegStore* store, RegHive hive, const char* key, const char* name, uint32_t type, const void* data,
                  size_t size) {
  std::vector<std::string> parts;
  if (name == nullptr) name = "";
  // Null data is allowed only with a size of 0.
  if (!split_key(key, &parts) || !valid_value_name(name) || (data == nullptr && size > 0)) return REG_INVALID;
  if (type == REG_TYPE_DWORD && size != 4) return REG_INVALID;
  if (size > REG_MAX_VALUE) return REG_TOO_BIG;
  std::string bytes(static_cast<const char*>(data ? data : ""), size);
  // One trailing zero is dropped from a text, so "ab\0" and "ab" store the same value.
  if ((type == REG_TYPE_SZ || type == REG_TYPE_EXPAND_SZ) && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  // The reader's limit holds for the value as the file keeps it: a string
  // with a control character goes out as 16-bit units.
  size_t written = written_value_size(type, bytes);
  // The reason is recorded only when the hive is valid, since otherwise there is no path to name.
  if (written > REG_MAX_VALUE) {
    if (valid_hive(store, hive))
      store->error = std::string(reg_hive_path(store, hive)) + ": the value \"" + name + "\" would take " +
                     std::to_string(written) + " bytes in the file, beyond the limit of " +
                     std::to_string(static_cast<size_t>(REG_MAX_VALUE));
    return REG_TOO_BIG;
  }
  return with_write(store, hive, [&](RegKeyNode* root) -> int {
    RegKeyNode* k = make_key(root, parts, nullptr);
    RegValueNode* v = find_value(k, name);
    if (v) {
      // The same type and bytes need no write. An existing value keeps its first spelling of the
      // name, whatever case is given now.
      if (v->type == type && v->data == bytes) return REG_UNCHANGED;
      v->type = type;
      v->data = bytes;
      return REG_OK;
    }
    add_value(k, RegValueNode{name, type, bytes});
    return REG_OK;
  });
}

int reg_set_string(RegStore* store, RegHive hive, const char* key, const char* name, const char* text) {
  if (text == nullptr) return REG_INVALID;
  return reg_set_value(store, hive, key, name, REG_TYPE_SZ, text, strlen(text));
}

int reg_set_dword(RegStore* store, RegHive hive, const char* key, const char* name, uint32_t value) {
  unsigned char bytes[4];
  // Stored little-endian, as reg_dword_of reads it back.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
  return reg_set_value(store, hive, key, name, REG_TYPE_DWORD, bytes, 4);
}

int reg_set_binary(RegStore* store, RegHive hive, const char* key, const char* name, const void* data, size_t size) {
  return reg_set_value(store, hive, key, name, REG_TYPE_BINARY, data, size);
}

int reg_delete_value(RegStore* store, RegHive hive, const char* key, const char* name) {
  std::vector<std::string> parts;
  if (name == nullptr) name = "";
  if (!split_key(key, &parts)) return REG_INVALID;
  // Nothing to delete needs no lock and no write.
  RegValueInfo probe;
  // Outside a batch, a missing key or value returns here without a lock or a write. Inside a batch
  // the write step still runs and reports REG_NOT_FOUND itself.
  int status = reg_query_value(store, hive, key, name, &probe);
  if (status != REG_OK && store->hives[hive].depth == 0) return status;
  bool found = false;
  status = with_write(store, hive, [&](RegKeyNode* root) -> int {
    RegKeyNode* k = find_key(root, parts);
    if (!k) return REG_UNCHANGED;
    if (!erase_value(k, name)) return REG_UNCHANGED;
    found = true;
    return REG_OK;
  });
  // with_write has turned REG_UNCHANGED into REG_OK, so `found` tells a deletion from nothing
  // there.
  if (status == REG_OK && !found) return REG_NOT_FOUND;
  return status;
}

int reg_delete_key(RegStore* store, RegHive hive, const char* key) {
  std::vector<std::string> parts;
  // An empty path is refused, because the hive's root cannot be deleted.
  if (!split_key(key, &parts) || parts.empty()) return REG_INVALID;
  int status = reg_key_exists(store, hive, key);
  if (status != REG_OK && store->hives[hive].depth == 0) return status;
  bool found = false;
  status = with_write(store, hive, [&](RegKeyNode* root) -> int {
    // The key is erased from its parent with its whole subtree.
    std::vector<std::string> parent(parts.begin(), parts.end() - 1);
    RegKeyNode* p = find_key(root, parent);
    if (!p) return REG_UNCHANGED;
    if (!erase_child(p, parts.back())) return REG_UNCHANGED;
    found = true;
    return REG_OK;
  });
  if (status == REG_OK && !found) return REG_NOT_FOUND;
  return status;
}

const char* reg_status_text(int status) {
  switch (status) {
    case REG_OK: return "success";
    case REG_NOT_FOUND: return "not found";
    case REG_ACCESS: return "the registry hive cannot be written";
    case REG_CORRUPT: return "the registry file is damaged";
    case REG_INVALID: return "invalid key or value name";
    case REG_IO: return "registry file input or output failed";
    case REG_WRONG_TYPE: return "the value has another type";
    case REG_TOO_BIG: return "beyond the registry store's limits";
    default: return "unknown registry status";
  }
}

// Parses and renders a hive's text without a store, which gives it the form a save writes. *error
// is set even on success, to an empty text. *out is left alone on failure.
int reg_reformat_hive_text(RegHive hive, const char* text, size_t length, std::string* out, std::string* error) {
  RegKeyNode root;
  std::string reason;
  int status = parse_hive(hive, text, length, &root, &reason);
  if (error != nullptr) *error = reason;
  if (status == REG_OK && out != nullptr) *out = render_hive(hive, root);
  return status;
}
