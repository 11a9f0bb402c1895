// The catalog writer: creates the database in the server's catalog (the
// database entry, its groups, collating sequences, one column per item, one
// index per index item, one table per data set with its privileges, key
// index, columns and indexes, then the paths), all inside one server
// transaction, so that a failure half way leaves nothing behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/client/catalog.h"
#include "database/client/client.h"
#include "database/client/status.h"
#include "database/client/transaction.h"
#include "database/tools/schema/schema.h"

namespace {

// Drives a fixed sequence of catalog adds from sch_write_catalog. Each step stores the ids the
// server returns in the shared WriterIds, so later steps can turn schema positions into catalog
// ids. The order matters: index segments need column ids; tables need group, collating, column and
// index ids; paths run only after every table exists. A step returning false makes the driver
// print that step's failure line, roll back, close the catalog and exit with status 1. kAllClasses
// is the mask value meaning every password class.
const uint32_t kAllClasses = 0xFFFFFFFFu;

// What the add calls returned, by position in the schema's tables.
struct WriterIds {
  // Each vector is appended in schema order, so element i belongs to the i-th item, index item,
  // set or sequence, and other steps index them directly with schema positions and numbers.
  std::vector<uint32_t> columns;   // per item
  std::vector<uint32_t> indexes;   // per index item
  std::vector<uint32_t> tables;    // per set
  std::vector<uint32_t> collates;  // per collating sequence
  uint32_t public_group;
  uint32_t groups[SCH_CLASS_COUNT];  // per password class; 0 without a group
  // Set only for classes 1 and up; class 0 always uses public_group instead.
  bool has_group[SCH_CLASS_COUNT];
};

// Value-initialised in sch_write_catalog, so has_group starts all false and the vectors start
// empty, which create_groups relies on for classes it skips.
struct Writer {
  int server_id;
  int db;
  WriterIds ids;
  const Schema* schema;  // what is written
};

// A look-up whose "not found" is an answer: the catalog's refusal is not
// reported (a failure on the way to the catalog still is).
template <class Call>
auto look_up(Call call) {
  // Quiet mode is on only for the call and is set back to 0 afterwards, whatever it was before;
  // the caller owns the returned record and frees it with std::free.
  SysCat_quiet_refusals(1);
  auto* found = call();
  SysCat_quiet_refusals(0);
  return found;
}

void fatal_line(SchContext& cx, const char* text) {
  sch_printf(cx, "*** %s\n", text);
  std::fflush(stdout);
}

// Every fatal path after idb_init ends here, closing the session before flushing and exiting.
[[noreturn]] void end_session(int code) {
  idb__exit();
  std::fflush(stdout);
  std::exit(code);
}

// The last status as text, at most 80 characters.
std::string last_status_text() {
  char text[IDB_STATUS_TEXT_MAX];
  text[0] = '\0';
  // On a non-zero return the buffer is ignored and an empty string comes back.
  if (idb__last_status_text(text, sizeof text, nullptr) != 0) return "";
  std::string result = text;
  if (result.size() > 80) result.resize(80);
  return result;
}

// Any type not listed, including SCH_TYPE_BINARY, falls to the default code.
uint8_t column_type(char type) {
  switch (type) {
    case SCH_TYPE_STRING: return 1;
    case SCH_TYPE_INTEGER: return 6;
    case SCH_TYPE_DOUBLE: return 7;
    case SCH_TYPE_SHORT_REAL: return 10;
    case SCH_TYPE_LONG_REAL: return 11;
    default: return 17;  // binary
  }
}

// A class needs a group when it has a password, or when a set limits writing and the class is in
// that set's write mask or in a limited read mask. Sets writable by every class never count.
// Example: class 2 with no password and a set with write_mask 0x4 gets a group, since 1u << 2 is
// 0x4.
bool class_gets_group(const Schema& sch, int cls) {
  if (!sch.passwords[cls].empty()) return true;
  const uint32_t bit = 1u << cls;
  for (const SchSet& set : sch.sets) {
    if (set.write_mask == kAllClasses) continue;
    if ((set.write_mask & bit) || (set.read_mask != kAllClasses && (set.read_mask & bit))) return true;
  }
  return false;
}

// The group name of a class: its password up to the first blank or ";"
// (at most 8 characters), else "Group<n>".
std::string group_name(const Schema& sch, int cls) {
  const std::string& password = sch.passwords[cls];
  std::string name;
  for (char c : password) {
    // A NUL also stops the name. A password that starts with a blank gives an empty name and so
    // falls back to Group<n>. Example: "abc;def" gives "abc".
    if (c == ' ' || c == ';' || c == '\0' || name.size() >= SCH_PASSWORD_MAX) break;
    name += c;
  }
  if (!name.empty()) return name;
  char text[16];
  std::snprintf(text, sizeof text, "Group%d", cls);
  return text;
}

bool create_groups(Writer* w) {
  // The public group is always added first, and its gid serves class 0 in create_table.
  SysCatGroup everyone{0, "public", 0};
  if (SysCat_add_group(w->server_id, w->db, &everyone) != 0) return false;
  w->ids.public_group = everyone.gid;
  for (int cls = 1; cls < SCH_CLASS_COUNT; ++cls) {
    if (!class_gets_group(*w->schema, cls)) continue;
    const std::string name = group_name(*w->schema, cls);
    SysCatGroup group{0, name.c_str(), 0};
    if (SysCat_add_group(w->server_id, w->db, &group) != 0) return false;
    w->ids.groups[cls] = group.gid;
    w->ids.has_group[cls] = true;
  }
  // A missing "public" user is not an error: the groups stay, no memberships are added, and the
  // step succeeds.
  SysCatUser* user = look_up([w] { return SysCat_get_user_by_name(w->server_id, "public"); });
  if (!user) return true;  // no such user: no memberships
  const uint32_t uid = user->uid;
  std::free(user);
  // One member record is reused, with the uid fixed and only gid changing, so the public user
  // joins the public group and every class group that was created.
  SysCatMember member{uid, w->ids.public_group};
  if (SysCat_add_member(w->server_id, w->db, &member) != 0) return false;
  for (int cls = 1; cls < SCH_CLASS_COUNT; ++cls) {
    if (!w->ids.has_group[cls]) continue;
    member.gid = w->ids.groups[cls];
    if (SysCat_add_member(w->server_id, w->db, &member) != 0) return false;
  }
  return true;
}

bool create_collate(Writer* w) {
  const Schema& sch = *w->schema;
  for (const SchCollate& collate : sch.collates) {
    // Every map is looked up or created, but only the first map's id is recorded for the sequence;
    // a sequence with no maps records 0.
    bool first = true;
    uint32_t first_id = 0;
    for (const SchCollateMap& map : collate.maps) {
      uint32_t id = 0;
      SysCatCollate* found = look_up([w, &map] { return SysCat_get_collate_by_name(w->server_id, map.name.c_str()); });
      // An existing entry is reused only if it is a byte map; otherwise a new byte map is added
      // under that name. std::free on a null result does nothing.
      if (found && found->type == SysCollate_BYTEMAP) {
        id = found->id;
        std::free(found);
      } else {
        std::free(found);
        SysCatBlock block{static_cast<uint32_t>(map.data.size()), map.data.data()};
        SysCatCollate record{0, map.name.c_str(), SysCollate_BYTEMAP, 0, 0, &block};
        // Unlike the other steps, this one prints its own message naming the sequence, flushing
        // stdout first so the two streams stay in order.
        if (SysCat_add_collate(w->server_id, &record) != 0) {
          std::fflush(stdout);
          std::fprintf(stderr, "Failed to create collating sequence \"%s\"\n", map.name.c_str());
          return false;
        }
        id = record.id;
      }
      if (first) first_id = id;
      first = false;
    }
    // create_table reads this with a 1-based collate number, so collate 1 maps to element 0.
    w->ids.collates.push_back(first_id);
  }
  return true;
}

bool create_columns(Writer* w) {
  const Schema& sch = *w->schema;
  for (const SchItem& item : sch.items) {
    // Only string and binary columns send a size; other types send 0, while the count is sent for
    // all.
    const bool sized = item.type == SCH_TYPE_STRING || item.type == SCH_TYPE_BINARY;
    SysCatColumn column{0,
                        0,
                        item.name.c_str(),
                        column_type(item.type),
                        sized ? static_cast<uint32_t>(item.size) : 0u,
                        static_cast<uint32_t>(item.count),
                        0,
                        item.format};
    if (SysCat_add_column(w->server_id, w->db, &column) != 0) return false;
    w->ids.columns.push_back(column.colid);
  }
  return true;
}

bool create_indices(Writer* w) {
  const Schema& sch = *w->schema;
  for (const SchIItem& iitem : sch.iitems) {
    // The index is added before its segments because each segment carries the idxid this call
    // returns.
    SysCatIndex index{0, 0, iitem.name.c_str(), 0, 2, static_cast<uint8_t>(iitem.segments.size()), 0};
    if (SysCat_add_index(w->server_id, w->db, &index) != 0) return false;
    w->ids.indexes.push_back(index.idxid);
    uint8_t number = 0;
    for (const SchSegment& seg : iitem.segments) {
      // Segments are numbered from 1 in schema order; seg.item is an item position, so
      // create_columns must have run.
      SysCatIndexSeg record{index.idxid, ++number, w->ids.columns[static_cast<size_t>(seg.item)],
                            static_cast<uint32_t>(seg.length), 0};
      if (SysCat_add_indexseg(w->server_id, w->db, &record) != 0) return false;
    }
  }
  return true;
}

bool is_master(const SchSet& set) { return set.type == SCH_SET_AUTOMATIC || set.type == SCH_SET_MANUAL; }

// Write access gives 3 and read access ORs in 1, so the result is 0, 1 or 3. Example: with
// write_mask 0x2 and read_mask kAllClasses, class 1 gets 3 and class 2 gets 1.
int32_t privilege(const SchSet& set, int cls) {
  const uint32_t bit = 1u << cls;
  int32_t priv = 0;
  if (set.write_mask == kAllClasses || (set.write_mask & bit)) priv = 3;
  if (set.read_mask == kAllClasses || (set.read_mask & bit)) priv |= 1;
  return priv;
}

bool create_table(Writer* w, const SchSet& set) {
  // Flag 1 marks master sets (automatic or manual); flag 2 marks automatic ones.
  int32_t flags = 0;
  if (is_master(set)) flags |= 1;
  if (set.type == SCH_SET_AUTOMATIC) flags |= 2;
  SysCatTable table{0,
                    0,
                    set.name.c_str(),
                    1,
                    flags,
                    static_cast<int16_t>(set.entry.size()),
                    static_cast<int16_t>(set.paths.size()),
                    static_cast<int16_t>(set.indexes.size()),
                    0};
  if (SysCat_add_table(w->server_id, w->db, &table) != 0) return false;
  // Pushed in set order; create_paths later indexes this by set.number.
  w->ids.tables.push_back(table.tableid);

  for (int cls = 0; cls < SCH_CLASS_COUNT; ++cls) {
    // Skips classes above 0 that create_groups gave no group; a zero privilege adds nothing.
    if (cls > 0 && !w->ids.has_group[cls]) continue;
    const int32_t priv = privilege(set, cls);
    if (priv == 0) continue;
    SysCatPrivilege record{cls == 0 ? w->ids.public_group : w->ids.groups[cls], table.tableid, priv};
    if (SysCat_add_privilege(w->server_id, w->db, &record) != 0) return false;
  }

  // Master sets get a one-segment key index named after the set, built on the first entry item and
  // sized by that item's size.
  if (is_master(set) && !set.entry.empty()) {
    const SchItem& key = w->schema->items[static_cast<size_t>(set.entry[0])];
    SysCatIndex index{0, table.tableid, set.name.c_str(), 0, 6, 1, 0};
    if (SysCat_add_index(w->server_id, w->db, &index) != 0) return false;
    SysCatIndexSeg seg{index.idxid, 1, w->ids.columns[static_cast<size_t>(key.number)], static_cast<uint32_t>(key.size),
                       0};
    if (SysCat_add_indexseg(w->server_id, w->db, &seg) != 0) return false;
  }

  for (size_t pos = 0; pos < set.entry.size(); ++pos) {
    int32_t key = 0;
    if (is_master(set)) {
      // In a master set only the first column is a key; elsewhere a column is a key when some path
      // uses its entry position. Example: a detail set with paths at positions 0 and 2 marks
      // columns 1 and 3.
      key = pos == 0;
    } else {
      for (const SchPath& path : set.paths)
        if (path.entry_pos == static_cast<int>(pos)) key = 1;
    }
    SysCatTableColumn column{table.tableid, w->ids.columns[static_cast<size_t>(set.entry[pos])],
                             static_cast<uint32_t>(pos + 1), key};
    if (SysCat_add_tablecolumn(w->server_id, w->db, &column) != 0) return false;
  }

  for (const SchIndex& index : set.indexes) {
    // Collate 0 sends 0; any n above 0 picks the (n-1)-th recorded sequence id.
    const uint32_t coll = index.collate > 0 ? w->ids.collates[static_cast<size_t>(index.collate - 1)] : 0u;
    SysCatTableIndex record{table.tableid, w->ids.indexes[static_cast<size_t>(index.iitem)], coll, 0};
    if (SysCat_add_tableindex(w->server_id, w->db, &record) != 0) return false;
  }
  return true;
}

uint32_t entry_column(const WriterIds& ids, const SchSet& set, int pos) {
  return ids.columns[static_cast<size_t>(set.entry[static_cast<size_t>(pos)])];
}

bool create_paths(Writer* w) {
  const Schema& sch = *w->schema;
  for (const SchSet& set : sch.sets) {
    uint32_t number = 0;
    for (const SchPath& path : set.paths) {
      // Both tables are looked up by set number, so every set's table must already exist; this is
      // why create_tables runs paths last.
      const SchSet& other = sch.sets[static_cast<size_t>(path.set)];
      SysCatTablePath record{};
      record.tableid = w->ids.tables[static_cast<size_t>(set.number)];
      // Paths are numbered from 1 within each set, and set_path is made 1-based the same way.
      record.idx = ++number;
      record.reltableid = w->ids.tables[static_cast<size_t>(other.number)];
      record.relidx = static_cast<uint32_t>(path.set_path + 1);
      // A detail set links its column at entry_pos to the other set's first entry and may add a
      // sort column (a negative sort_item sends 0). Any other set links its first entry to the
      // other set's column at entry_pos.
      if (set.type == SCH_SET_DETAIL) {
        record.colid = entry_column(w->ids, set, path.entry_pos);
        record.relcolid = entry_column(w->ids, other, 0);
        record.sortcolid = path.sort_item >= 0 ? w->ids.columns[static_cast<size_t>(path.sort_item)] : 0u;
      } else {
        record.colid = entry_column(w->ids, set, 0);
        record.relcolid = entry_column(w->ids, other, path.entry_pos);
      }
      if (SysCat_add_tablepath(w->server_id, w->db, &record) != 0) return false;
    }
  }
  return true;
}

bool create_tables(Writer* w) {
  const Schema& sch = *w->schema;
  for (const SchSet& set : sch.sets)
    if (!create_table(w, set)) return false;
  return create_paths(w);
}

void connect_failure(SchContext& cx, const char* what) {
  // Both lines share one buffer of SCH_LINE_MAX + 1 characters, and snprintf cuts anything longer.
  char text[SCH_LINE_MAX + 1];
  std::snprintf(text, sizeof text, "*** %s %s:%s\n", what, cx.opt.host, cx.opt.service);
  sch_print(cx, text);
  const std::string status = last_status_text();
  std::snprintf(text, sizeof text, "*** %s %s\n", "(FATAL)", status.c_str());
  sch_print(cx, text);
}

}  // namespace

void sch_write_catalog(SchContext& cx) {
  Writer w{};
  w.schema = &cx.sch;
  const Schema& sch = cx.sch;
  int32_t status[10] = {};

  // No session exists yet, so this failure exits directly rather than through end_session.
  if (idb_init(0, 0, 0, 0) != 0) {
    fatal_line(cx, "(FATAL) Unable to initiate database session");
    std::exit(1);
  }
  if (idb_logon(cx.opt.user, cx.opt.password) != 0) {
    fatal_line(cx, "(FATAL) Database logon failed.");
    end_session(1);
  }
  w.server_id = SysCat_open(cx.opt.host, cx.opt.service);
  // A negative id means no connection, and zero means the server lacks needed capabilities.
  if (w.server_id <= 0) {
    connect_failure(cx, w.server_id < 0 ? "(FATAL) Unable to connect to database server"
                                        : "(FATAL) Database server has insufficient capabilities");
    end_session(1);
  }
  // The transaction begins before SysCat_add_db, so the database entry is added inside it.
  if (idb_begin("SCHEMA", 1, status) != 0) {
    fatal_line(cx, "(FATAL) Unable to begin server transaction");
    end_session(1);
  }
  SysCatDb db{0, sch.db_name.c_str(), 4, 0, 0};
  if (SysCat_add_db(w.server_id, &db) != 0) {
    sch_printf(cx, "*** %s \"%s\"\n", "(FATAL) Unable to create database", sch.db_name.c_str());
    end_session(1);
  }
  // This handle becomes w.db for every later add; a value of 0 or below counts as failure.
  w.db = SysCat_open_db_by_name(w.server_id, sch.db_name.c_str(), 0, 0);
  if (w.db <= 0) {
    sch_printf(cx, "*** %s \"%s\"\n", "(FATAL) Unable to open database", sch.db_name.c_str());
    end_session(1);
  }

  struct Step {
    bool (*run)(Writer*);
    const char* failure;
  };
  // Each step reads ids recorded by the steps before it, so this order must be kept.
  const Step steps[] = {
      {create_groups, "(FATAL) create_groups failed"},   {create_collate, "(FATAL) create_collate failed"},
      {create_columns, "(FATAL) create_columns failed"}, {create_indices, "(FATAL) create_indices failed"},
      {create_tables, "(FATAL) create_tables failed"},
  };
  for (const Step& step : steps) {
    if (step.run(&w)) continue;
    fatal_line(cx, step.failure);
    // A rollback failure is only reported; the catalog is closed and the session ended either way.
    if (idb_rollback(0, IDB_ROLLBACK_ALL, status) != 0)
      fatal_line(cx, "        Unable to roll-back server transaction");
    SysCat_close_db(w.server_id, w.db);
    SysCat_close(w.server_id);
    end_session(1);
  }

  // Commit is reached only when every step succeeded; a failure closes the catalog and exits 1.
  if (idb_commit(IDB_COMMIT_ALL, status) != 0) {
    fatal_line(cx, "(FATAL) Unable to commit server transaction");
    SysCat_close_db(w.server_id, w.db);
    SysCat_close(w.server_id);
    end_session(1);
  }
  // On success the function returns after ending the session instead of exiting.
  SysCat_close_db(w.server_id, w.db);
  SysCat_close(w.server_id);
  idb__exit();
}
