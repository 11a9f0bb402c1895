// Working copies of the catalog tables: loading with the column checks,
// the dumps, and the change operations.
#include "database/tools/catadmin/copies.h"

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "database/client/catalog.h"
#include "database/client/status.h"
#include "database/tools/catadmin/catadmin.h"
#include "platform/md5.h"

namespace {

// A column a catalog table must have, by name, with this type; a size of 0 accepts any size, any
// other size must match exactly.
struct ColumnCheck {
  const char* name;
  uint8_t type;
  uint32_t size;  // 0: any
};

// The loaders read pos[0], pos[1]… in the order of these lists, so an entry's place here decides
// which field of the copy it fills.
const ColumnCheck kUserColumns[] = {{"uid", SysCol_INTEGER, 0},
                                    {"name", SysCol_VARCHAR, 255},
                                    {"password", SysCol_COUNTED, 255},
                                    {"priv", SysCol_BINARY, 4}};
const ColumnCheck kGroupColumns[] = {
    {"gid", SysCol_INTEGER, 0}, {"name", SysCol_VARCHAR, 255}, {"priv", SysCol_BINARY, 4}};
const ColumnCheck kMemberColumns[] = {{"uid", SysCol_INTEGER, 0}, {"gid", SysCol_INTEGER, 0}};
const ColumnCheck kTableColumns[] = {
    {"tableid", SysCol_INTEGER, 0}, {"name", SysCol_VARCHAR, 255}, {"type", SysCol_INTEGER, 0}};

// Size of the position array in load_table; no check list may have more entries than this.
const int kMaxColumns = 4;

// The value of a row's column.
struct Cell {
  // Refers to a value inside a fetched row, so a Cell must not be used after that row is freed.
  const SysCatValue& v;
  // Takes the first 4 bytes in host byte order; a null value or one shorter than 4 bytes reads as
  // 0.
  uint32_t integer() const {
    uint32_t n = 0;
    if (v.value && v.length >= 4) std::memcpy(&n, v.value, 4);
    return n;
  }
  // Stops at the first NUL or at the length, whichever comes first: a value "ab\0cd" of length 5
  // gives "ab"; a null value gives "".
  std::string text() const {
    if (!v.value) return "";
    const char* s = reinterpret_cast<const char*>(v.value);
    return std::string(s, strnlen(s, v.length));
  }
  // Keeps every byte, NULs included, as password digests need.
  std::string bytes() const { return v.value ? std::string(reinterpret_cast<const char*>(v.value), v.length) : ""; }
  uint32_t map() const { return cat_map_value(v.value, v.length); }
};

// Formats the message with one name, then appends the client library's last status code and
// secondary code; text longer than 511 characters is cut off.
void status_error(CatRun& run, const char* format, const char* name) {
  const LastStatus& s = idb__last_status();
  char text[512];
  std::snprintf(text, sizeof text, format, name);
  cat_error(run, "%s Status = %d/%d", text, s.code, s.secondary);
}

// Same as status_error for two ids, which are printed as signed ints.
void status_error_ids(CatRun& run, const char* format, uint32_t a, uint32_t b) {
  const LastStatus& s = idb__last_status();
  char text[512];
  std::snprintf(text, sizeof text, format, static_cast<int>(a), static_cast<int>(b));
  cat_error(run, "%s Status = %d/%d", text, s.code, s.secondary);
}

// Selects a whole catalog table, checks its columns and hands each row to
// `take` with the positions of the checked columns.
bool load_table(CatRun& run, int server_id, int db_hndl, uint32_t table, const char* label, const ColumnCheck* checks,
                size_t count, const std::function<void(const SysCatRow&, const int*)>& take) {
  // A call before a server connection exists is a programming error.
  assert(server_id != -1 && "server_id != -1");
  SysCatResultSet* rs = SysCat_select(server_id, db_hndl, table, SysSelect_ALL);
  if (!rs) {
    cat_error(run, "SysCat_select(%s) failed.", label);
    cat_status_error(run);
    return false;
  }
  bool ok = true;
  int pos[kMaxColumns] = {};
  // An empty table is accepted without any column check, and `take` is then never called.
  if (rs->row_count > 0) {
    // The checks stop at the first failing column, so at most one column error is reported per
    // load.
    for (size_t c = 0; c < count && ok; ++c) {
      int found = -1;
      for (uint32_t i = 0; i < rs->col_count && found < 0; ++i)
        if (rs->cols[i].col_name && std::strcmp(rs->cols[i].col_name, checks[c].name) == 0) found = static_cast<int>(i);
      if (found < 0) {
        cat_error(run, "Column \"%s\" not found", checks[c].name);
        ok = false;
      } else if (rs->cols[found].col_type != checks[c].type) {
        cat_error(run, "Column \"%s\" has unexpected type", checks[c].name);
        ok = false;
      } else if (checks[c].size != 0 && rs->cols[found].col_size != checks[c].size) {
        cat_error(run, "Column \"%s\" has unexpected size", checks[c].name);
        ok = false;
      }
      pos[c] = found;
    }
  }
  // Rows are fetched exactly row_count times; a fetch or shape failure ends the loop and fails the
  // whole load.
  for (uint32_t r = 0; ok && r < rs->row_count; ++r) {
    SysCatRow* row = SysCat_fetch(rs);
    if (!row) {
      cat_error(run, "SysCat_fetch(%s) failed.", label);
      cat_status_error(run);
      ok = false;
      break;
    }
    // A row that does not match its result set fails the load.
    if (row->col_count != rs->col_count) {
      cat_error(run, "Row %u of %s has %u columns instead of %u.", r + 1, label, row->col_count, rs->col_count);
      ok = false;
    } else {
      // `take` must copy out what it needs, since the row is freed right after.
      take(*row, pos);
    }
    std::free(row);
  }
  // Reached on every path after a successful select, so the result set is always closed.
  SysCat_close_query(rs);
  return ok;
}

}  // namespace

// An empty password gives an empty digest, which the callers treat as having no password;
// otherwise the result is the 16 raw MD5 bytes, not hex.
std::string cat_password_digest(const std::string& text) {
  if (text.empty()) return "";
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(text.data(), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

uint32_t cat_map_value(const unsigned char* bytes, uint32_t length) {
  if (!bytes || length == 0) return 0;
  // Uses a single byte: the first when it is not zero, else the last. For example {0,0,0,5} gives
  // 5 and {3,0,0,0} gives 3.
  return bytes[0] != 0 ? bytes[0] : bytes[length - 1];
}

bool CatCopies::load_users() {
  std::vector<CatUser> copy;
  // Users are selected with handle 0, whereas groups, members and tables use db_hndl.
  bool ok = load_table(run_, server_id, 0, SysUser_NODEID, "SysUser_NODEID", kUserColumns, 4,
                       [&](const SysCatRow& row, const int* pos) {
                         CatUser u;
                         u.uid = Cell{row.values[pos[0]]}.integer();
                         u.name = Cell{row.values[pos[1]]}.text();
                         const SysCatValue& pw = row.values[pos[2]];
                         // A null password and a zero-length one both count as no password.
                         u.has_password = pw.value != nullptr && pw.length > 0;
                         u.password = Cell{pw}.bytes();
                         u.priv = Cell{row.values[pos[3]]}.map();
                         copy.push_back(u);
                       });
  // On failure the previous copy is kept unchanged.
  if (!ok) return false;
  users.assign(std::move(copy));
  // Forces the name index to be rebuilt on the next lookup.
  user_at_.valid = false;
  if (dump) {
    std::fprintf(stderr, "-- user --\n");
    for (size_t i = 0; i < users.size(); ++i) {
      const CatUser& u = users[i];
      // Each dump line is the ordinal, uid, name and privilege bits in hex, then the password as
      // length:hex or NULL.
      std::fprintf(stderr, "[%d] %d %s %08x", static_cast<int>(i), static_cast<int>(u.uid), u.name.c_str(), u.priv);
      if (u.has_password) {
        std::fprintf(stderr, " %d:", static_cast<int>(u.password.size()));
        for (char ch : u.password) std::fprintf(stderr, "%02x", static_cast<unsigned char>(ch));
      } else {
        std::fprintf(stderr, " NULL");
      }
      std::fprintf(stderr, "\n");
    }
  }
  return true;
}

bool CatCopies::load_groups() {
  std::vector<CatGroup> copy;
  bool ok = load_table(run_, server_id, db_hndl, SysGroup_ID, "SysGroup_ID", kGroupColumns, 3,
                       [&](const SysCatRow& row, const int* pos) {
                         CatGroup g;
                         g.gid = Cell{row.values[pos[0]]}.integer();
                         g.name = Cell{row.values[pos[1]]}.text();
                         g.priv = Cell{row.values[pos[2]]}.map();
                         copy.push_back(g);
                       });
  if (!ok) return false;
  groups.assign(std::move(copy));
  group_at_.valid = false;
  if (dump) {
    std::fprintf(stderr, "-- group --\n");
    for (size_t i = 0; i < groups.size(); ++i)
      std::fprintf(stderr, "[%d] %d %s %08x\n", static_cast<int>(i), static_cast<int>(groups[i].gid),
                   groups[i].name.c_str(), groups[i].priv);
  }
  return true;
}

bool CatCopies::load_members() {
  std::vector<CatMember> copy;
  bool ok = load_table(run_, server_id, db_hndl, SysMember_ID, "SysMember_ID", kMemberColumns, 2,
                       [&](const SysCatRow& row, const int* pos) {
                         copy.push_back({Cell{row.values[pos[0]]}.integer(), Cell{row.values[pos[1]]}.integer()});
                       });
  if (!ok) return false;
  members.assign(std::move(copy));
  member_at_.valid = false;
  if (dump) {
    std::fprintf(stderr, "-- member --\n");
    for (size_t i = 0; i < members.size(); ++i)
      std::fprintf(stderr, "[%d] %d %d\n", static_cast<int>(i), static_cast<int>(members[i].uid),
                   static_cast<int>(members[i].gid));
  }
  return true;
}

bool CatCopies::load_tables() {
  std::vector<CatTable> copy;
  bool ok = load_table(run_, server_id, db_hndl, SysTable_ID, "SysTable_ID", kTableColumns, 3,
                       [&](const SysCatRow& row, const int* pos) {
                         CatTable t;
                         t.tableid = Cell{row.values[pos[0]]}.integer();
                         t.name = Cell{row.values[pos[1]]}.text();
                         t.type = static_cast<int32_t>(Cell{row.values[pos[2]]}.integer());
                         copy.push_back(t);
                       });
  if (!ok) return false;
  tables.assign(std::move(copy));
  table_at_.valid = false;
  if (dump) {
    std::fprintf(stderr, "-- tables --\n");
    for (size_t i = 0; i < tables.size(); ++i)
      std::fprintf(stderr, "[%d] %d %s %d\n", static_cast<int>(i), static_cast<int>(tables[i].tableid),
                   tables[i].name.c_str(), tables[i].type);
  }
  return true;
}

// Drops the per-database copies only; the user copy is kept.
void CatCopies::clear_database() {
  groups.clear();
  members.clear();
  tables.clear();
  group_at_.valid = member_at_.valid = table_at_.valid = false;
}

namespace {

// Names compare without regard to case, as strcasecmp does.
std::string folded(const std::string& name) {
  std::string key = name;
  // Lowercases byte by byte; the cast keeps bytes above 127 from reaching tolower as negative
  // values.
  for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

std::string name_key(const CatUser& u) { return folded(u.name); }
std::string group_key(const CatGroup& g) { return folded(g.name); }
std::string table_key(const CatTable& t) { return folded(t.name); }
// The uid fills the high 32 bits and the gid the low 32, so uid 1, gid 2 gives 0x0000000100000002
// and each pair has its own key.
uint64_t member_key(uint32_t uid, uint32_t gid) { return static_cast<uint64_t>(uid) << 32 | gid; }
uint64_t row_member_key(const CatMember& m) { return member_key(m.uid, m.gid); }

}  // namespace

// The rows keep their slots (ordinals) after an erase; a 1-based Fenwick tree counts live rows, so
// node i sums ordinals from i minus its lowest set bit up to i-1. `i & (~i + 1)` is that lowest
// set bit: ordinal 0 updates nodes 1, 2, 4, 8….
template <typename Row>
void CatRows<Row>::add(size_t ordinal, int delta) {
  for (size_t i = ordinal + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

template <typename Row>
void CatRows<Row>::rebuild_tree() {
  // The room is a power of two of at least 64 covering every slot, because ordinal_at's descent
  // starts at the room and halves it each step.
  size_t room = 64;
  while (room < rows_.size()) room *= 2;
  tree_.assign(room + 1, 0);
  // Each node takes its own row, then passes its sum to its parent.
  for (size_t i = 1; i <= room; ++i) {
    if (i <= rows_.size() && !removed_[i - 1]) tree_[i] += 1;
    size_t parent = i + (i & (~i + 1));
    if (parent <= room) tree_[parent] += tree_[i];
  }
}

template <typename Row>
void CatRows<Row>::assign(std::vector<Row>&& rows) {
  // All rows start live; bumping layout_ tells the indexes that every ordinal has changed.
  rows_ = std::move(rows);
  removed_.assign(rows_.size(), 0);
  live_ = rows_.size();
  ++layout_;
  rebuild_tree();
}

template <typename Row>
void CatRows<Row>::push_back(Row row) {
  rows_.push_back(std::move(row));
  removed_.push_back(0);
  ++live_;
  // The new row's node is its ordinal + 1, so a row that does not fit forces a rebuild with double
  // the room: with room 64 (65 nodes), the 65th row needs node 65, 66 > 65, and the room becomes
  // 128. push_back leaves layout_ alone, so an index can stay current.
  if (rows_.size() + 1 > tree_.size())
    rebuild_tree();
  else
    add(rows_.size() - 1, 1);
}

template <typename Row>
void CatRows<Row>::erase(size_t position) {
  // A position counts only live rows, so it is turned into a slot before marking.
  const size_t ordinal = ordinal_at(position);
  removed_[ordinal] = 1;
  --live_;
  add(ordinal, -1);
  // Compacts when removed slots outnumber live ones and there are more than 64 slots: for example
  // 100 slots with 49 live (51 removed). assign renumbers the rows and bumps layout_.
  if (rows_.size() - live_ > live_ && rows_.size() > 64) {
    std::vector<Row> kept;
    kept.reserve(live_);
    for (size_t i = 0; i < rows_.size(); ++i)
      if (!removed_[i]) kept.push_back(std::move(rows_[i]));
    assign(std::move(kept));
  }
}

template <typename Row>
size_t CatRows<Row>::position_of(size_t ordinal) const {
  int n = 0;
  for (size_t i = ordinal; i > 0; i -= i & (~i + 1)) n += tree_[i];
  return static_cast<size_t>(n);
}

template <typename Row>
size_t CatRows<Row>::ordinal_at(size_t position) const {
  assert(position < live_);
  // Descends the tree: the largest ordinal with `position` rows there
  // before it and its own row there.
  size_t at = 0;
  size_t left = position;
  // With ordinals 0..3 and ordinal 1 removed, position 1 takes node 2 (count 1 ≤ 1, leaving 0),
  // skips node 3 (count 1 > 0) and returns 2, the third slot.
  for (size_t step = (tree_.size() - 1); step > 0; step /= 2) {
    const size_t next = at + step;
    if (next < tree_.size() && static_cast<size_t>(tree_[next]) <= left) {
      at = next;
      left -= static_cast<size_t>(tree_[next]);
    }
  }
  return at;  // the row at 1-based at + 1
}

// The members are defined in this file, so each row type used elsewhere must be instantiated here.
template class CatRows<CatUser>;
template class CatRows<CatGroup>;
template class CatRows<CatMember>;
template class CatRows<CatTable>;

template <typename Key, typename Row, typename KeyOf>
int CatCopies::find_in(Index<Key>& index, const CatRows<Row>& rows, const Key& key, KeyOf key_of) {
  // Rebuilt whenever the rows changed in a way that note_append or erase_row did not record: a new
  // layout, or a different live count or slot count.
  if (!index.valid || index.layout != rows.layout() || index.count != rows.size() ||
      index.ordinals != rows.ordinals()) {
    index.at.clear();
    index.duplicates = false;
    for (size_t i = 0; i < rows.ordinals(); ++i)
      if (rows.is_live(i) && !index.at.emplace(key_of(rows.at_ordinal(i)), i).second) index.duplicates = true;
    index.valid = true;
    index.layout = rows.layout();
    index.count = rows.size();
    index.ordinals = rows.ordinals();
  }
  auto it = index.at.find(key);
  // The index holds slots, which position_of turns into the caller's position; -1 when the key is
  // absent.
  return it == index.at.end() ? -1 : static_cast<int>(rows.position_of(it->second));
}

template <typename Key, typename Row, typename KeyOf>
void CatCopies::note_append(Index<Key>& index, const CatRows<Row>& rows, KeyOf key_of) {
  // Records the appended row only when the index was current just before the push; otherwise it is
  // marked for a rebuild.
  if (!index.valid || index.layout != rows.layout() || index.count + 1 != rows.size() ||
      index.ordinals + 1 != rows.ordinals()) {
    index.valid = false;
    return;
  }
  // The new row's slot equals the old slot count.
  if (!index.at.emplace(key_of(rows.at_ordinal(index.ordinals)), index.ordinals).second) index.duplicates = true;
  ++index.ordinals;
  ++index.count;
}

template <typename Key, typename Row>
void CatCopies::erase_row(Index<Key>& index, CatRows<Row>& rows, const Key& key, size_t position) {
  // The slot and the index's currency are taken before the erase, since a compaction renumbers the
  // slots.
  const size_t ordinal = rows.ordinal_at(position);
  const bool current =
      index.valid && index.layout == rows.layout() && index.count == rows.size() && index.ordinals == rows.ordinals();
  rows.erase(position);
  // With keys on several rows a later one may take the place: index again.
  auto it = index.at.find(key);
  // The key is dropped only when it mapped to this very slot and nothing was renumbered; in any
  // other case a full rebuild is left for the next lookup.
  if (!current || index.duplicates || rows.layout() != index.layout || it == index.at.end() || it->second != ordinal) {
    index.valid = false;
    return;
  }
  index.at.erase(it);
  // The slot count stays, because the removed slot keeps its place in the rows.
  --index.count;
}

// Folding the name makes the lookup ignore case; -1 when no user has the name.
int CatCopies::find_user(const std::string& name) const { return find_in(user_at_, users, folded(name), name_key); }

int CatCopies::find_group(const std::string& name) const { return find_in(group_at_, groups, folded(name), group_key); }

int CatCopies::find_table(const std::string& name) const { return find_in(table_at_, tables, folded(name), table_key); }

int CatCopies::find_member(uint32_t uid, uint32_t gid) const {
  return find_in(member_at_, members, member_key(uid, gid), row_member_key);
}

namespace {

// A catalog user record over a copy's record; `block` holds the password.
struct UserRecord {
  // Points into the copy's strings, so the copy must stay unchanged while `rec` is in use; with no
  // password `rec.password` is null.
  SysCatBlock block{};
  SysCatUser rec{};
  explicit UserRecord(const CatUser& u) {
    block.length = static_cast<uint32_t>(u.password.size());
    block.bytes = reinterpret_cast<const unsigned char*>(u.password.data());
    rec.uid = u.uid;
    rec.name = u.name.c_str();
    rec.password = u.has_password ? &block : nullptr;
    rec.flags = static_cast<int32_t>(u.priv);
  }
};

// Fetches the server's record of a user, applies `change` to it and writes
// it back; the copy takes the change only when the server accepted it.
bool update_user(CatRun& run, int server_id, CatUser& u, const std::function<bool(CatUser&)>& change) {
  // The flags and password come from the server, not from the copy, so the change is applied to
  // the server's current values.
  SysCatUser* got = SysCat_get_user_by_id(server_id, static_cast<int32_t>(u.uid));
  if (!got) {
    status_error(run, "Unable to locate user \"%s\".", u.name.c_str());
    return false;
  }
  CatUser next = u;
  next.priv = static_cast<uint32_t>(got->flags);
  next.has_password = got->password != nullptr && got->password->length > 0;
  next.password =
      next.has_password ? std::string(reinterpret_cast<const char*>(got->password->bytes), got->password->length) : "";
  std::free(got);
  // When `change` finds nothing to change, nothing is written and the copy is left as it was.
  if (!change(next)) return true;
  UserRecord r(next);
  if (SysCat_upd_user(server_id, &r.rec) != 0) {
    status_error(run, "Unable to update user \"%s\".", u.name.c_str());
    return false;
  }
  // The copy takes the server's values together with the change only after a successful write.
  u = next;
  return true;
}

}  // namespace

bool CatCopies::add_user(const std::string& name, const std::string& password) {
  // The caller must have checked that the name is new.
  assert(find_user(name) < 0);
  CatUser u;
  u.name = name;
  u.password = cat_password_digest(password);
  u.has_password = !u.password.empty();
  // A new user starts with connect privilege only.
  u.priv = CAT_CONNECT;
  UserRecord r(u);
  // A uid of 0 lets the server choose; the chosen uid comes back in the record.
  r.rec.uid = 0;
  if (SysCat_add_user(server_id, &r.rec) != 0) {
    status_error(run_, "Unable to create user \"%s\".", name.c_str());
    return false;
  }
  u.uid = r.rec.uid;
  users.push_back(u);
  note_append(user_at_, users, name_key);
  return true;
}

bool CatCopies::del_user(size_t index) {
  UserRecord r(users[index]);
  // The server deletes first; the copy changes only on success, and memberships of the user are
  // left alone.
  if (SysCat_del_user(server_id, &r.rec) != 0) {
    status_error(run_, "Unable to delete user \"%s\".", users[index].name.c_str());
    return false;
  }
  erase_row(user_at_, users, name_key(users[index]), index);
  return true;
}

bool CatCopies::set_password(size_t index, const std::string& password) {
  const std::string digest = cat_password_digest(password);
  return update_user(run_, server_id, users[index], [&](CatUser& u) {
    u.password = digest;
    // An empty password clears the user's password.
    u.has_password = !digest.empty();
    return true;
  });
}

bool CatCopies::user_priv(size_t index, uint32_t bits, bool grant) {
  return update_user(run_, server_id, users[index], [&](CatUser& u) {
    // A grant writes only when a bit is missing and a revoke only when a bit is set: with
    // privileges 0x3, granting 0x2 writes nothing.
    if (grant && (u.priv & bits) != bits) {
      u.priv |= bits;
      return true;
    }
    if (!grant && (u.priv & bits) != 0) {
      u.priv &= ~bits;
      return true;
    }
    return false;
  });
}

bool CatCopies::add_group(const std::string& name) {
  // The server fills in the gid; a new group has no privilege bits.
  SysCatGroup g{0, name.c_str(), 0};
  if (SysCat_add_group(server_id, db_hndl, &g) != 0) {
    status_error(run_, "Unable to create group \"%s\".", name.c_str());
    return false;
  }
  groups.push_back({g.gid, name, 0});
  note_append(group_at_, groups, group_key);
  return true;
}

bool CatCopies::del_group(size_t index) {
  const CatGroup& c = groups[index];
  SysCatGroup g{c.gid, c.name.c_str(), static_cast<int32_t>(c.priv)};
  if (SysCat_del_group(server_id, db_hndl, &g) != 0) {
    status_error(run_, "Unable to delete group \"%s\".", c.name.c_str());
    return false;
  }
  erase_row(group_at_, groups, group_key(groups[index]), index);
  return true;
}

bool CatCopies::group_priv(size_t index, uint32_t bits, bool grant) {
  CatGroup& c = groups[index];
  SysCatGroup* got = SysCat_get_group_by_id(server_id, db_hndl, static_cast<int32_t>(c.gid));
  if (!got) {
    status_error(run_, "Unable to locate group \"%s\".", c.name.c_str());
    return false;
  }
  uint32_t priv = static_cast<uint32_t>(got->flags);
  std::free(got);
  uint32_t next = priv;
  if (grant && (priv & bits) != bits) next = priv | bits;
  if (!grant && (priv & bits) != 0) next = priv & ~bits;
  if (next != priv) {
    SysCatGroup g{c.gid, c.name.c_str(), static_cast<int32_t>(next)};
    if (SysCat_upd_group(server_id, db_hndl, &g) != 0) {
      status_error(run_, "Unable to update group \"%s\".", c.name.c_str());
      return false;
    }
  }
  // The copy takes the server's bits even when nothing was written, so it catches up with the
  // server.
  c.priv = next;
  return true;
}

// No duplicate check is made here; the callers decide.
bool CatCopies::add_member(uint32_t uid, uint32_t gid) {
  SysCatMember m{uid, gid};
  if (SysCat_add_member(server_id, db_hndl, &m) != 0) {
    status_error_ids(run_, "Unable to make user %d member of group %d.", uid, gid);
    return false;
  }
  members.push_back({uid, gid});
  note_append(member_at_, members, row_member_key);
  return true;
}

bool CatCopies::del_member(size_t index) {
  SysCatMember m{members[index].uid, members[index].gid};
  if (SysCat_del_member(server_id, db_hndl, &m) != 0) {
    status_error_ids(run_, "Unable to delete user %d member from group %d.", m.uid, m.gid);
    return false;
  }
  erase_row(member_at_, members, row_member_key(members[index]), index);
  return true;
}

// No copy of table privileges is kept: a grant adds a privilege record for the group and table
// with these bits, and a revoke deletes one.
bool CatCopies::table_priv(uint32_t gid, uint32_t tableid, uint32_t bits, bool grant) {
  SysCatPrivilege p{gid, tableid, static_cast<int32_t>(bits)};
  if (grant ? SysCat_add_privilege(server_id, db_hndl, &p) != 0 : SysCat_del_privilege(server_id, db_hndl, &p) != 0) {
    status_error_ids(run_,
                     grant ? "Unable to set privilege for group %d on table %d."
                           : "Unable to remove privilege for group %d on table %d.",
                     gid, tableid);
    return false;
  }
  return true;
}
