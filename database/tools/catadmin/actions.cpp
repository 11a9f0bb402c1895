// The statement actions of the command language, carried out at once
// against the working copies, and the end of the run's transaction.
#include <cstdio>
#include <cstring>
#include <string>

#include "database/client/catalog.h"
#include "database/client/client.h"
#include "database/client/status.h"
#include "database/client/transaction.h"
#include "database/tools/catadmin/catadmin.h"
#include "database/tools/catadmin/copies.h"

namespace {

// Host and service used when a connect statement leaves one out or no connect statement came
// before the logon.
const char* const kDefaultHost = "localhost";
const char* const kDefaultService = "vevivu";

// Trace text for a password: it shows only whether one was given.
const char* shown(const char* password) { return password ? "****" : "NULL"; }

// Writes the label with the name count, then the `all` word if the list is PUBLIC or ALL, then
// each name.
void trace_list(const CatRun& run, const char* label, const CatList& list, const char* all, bool quoted) {
  cat_trace(run, "%s[%d] =", label, static_cast<int>(list.names.size()));
  if (list.all) cat_trace(run, " %s", all);
  for (const std::string& name : list.names) cat_trace(run, quoted ? " \"%s\"" : " %s", name.c_str());
  cat_trace(run, "\n");
}

// Users and groups need a connection; groups and tables also a database.
void need_connection(CatRun& run) {
  const CatSession& s = *run.session;
  if (s.connected) return;
  cat_error(run, "Not connected a to server or logon failed");
  cat_fatal("Fatal problem - can't continue.");
}

void need_database(CatRun& run) {
  const CatSession& s = *run.session;
  need_connection(run);
  if (s.have_database) return;
  cat_error(run, "No database context");
  cat_fatal("Fatal problem - can't continue.");
}

// ALL PRIVILEGES gives read, write and erase only. Unknown words add nothing, so {"read", "erase"}
// gives CAT_READ | CAT_ERASE.
uint32_t privilege_bits(const CatList& privs) {
  if (privs.all) return CAT_READ | CAT_WRITE | CAT_ERASE;
  struct Word {
    const char* name;
    uint32_t bits;
  };
  // User, group and table privileges never share a statement.
  static const Word kWords[] = {{"dba", CAT_DBA},       {"connect", CAT_CONNECT}, {"uadmin", CAT_UADMIN},
                                {"dadmin", CAT_DADMIN}, {"dbpriv", CAT_DBPRIV},   {"read", CAT_READ},
                                {"write", CAT_WRITE},   {"erase", CAT_ERASE}};
  uint32_t bits = 0;
  for (const std::string& p : privs.names)
    for (const Word& w : kWords)
      if (p == w.name) bits |= w.bits;
  return bits;
}

// Indexes of the named users (warning for each unknown one), or of every
// user for PUBLIC.
std::vector<size_t> resolve_users(CatRun& run, const CatList& users) {
  const CatSession& s = *run.session;
  std::vector<size_t> found;
  if (users.all) {
    for (size_t i = 0; i < s.copies.users.size(); ++i) found.push_back(i);
    return found;
  }
  for (const std::string& name : users.names) {
    int at = s.copies.find_user(name);
    if (at < 0)
      cat_warning(run, "User \"%s\" does not exist - request ignored.", name.c_str());
    else
      found.push_back(static_cast<size_t>(at));
  }
  return found;
}

// Ids of the named groups; a warning for each unknown one.
std::vector<uint32_t> resolve_groups(CatRun& run, const CatList& groups) {
  const CatSession& s = *run.session;
  std::vector<uint32_t> found;
  for (const std::string& name : groups.names) {
    int at = s.copies.find_group(name);
    if (at < 0)
      cat_warning(run, "Group \"%s\" does not exist - request ignored.", name.c_str());
    else
      found.push_back(s.copies.groups[static_cast<size_t>(at)].gid);
  }
  return found;
}

void trace_grant(const CatRun& run, bool grant, const char* what) {
  cat_trace(run, "act_%s_%s()\n", grant ? "grant" : "revoke", what);
}

}  // namespace

// Only records the server; no connection is made until logon. "db1:" gives db1 with the default
// service, ":7000" gives the default host with service 7000, and text without a colon is all host.
void act_connect(CatRun& run, const char* server) {
  CatSession& s = *run.session;
  cat_trace(run, "act_connect(server=\"%s\")\n", server);
  if (s.connected) {
    cat_error(run, "Server connection already established.");
    return;
  }
  std::string text = server;
  size_t colon = text.find(':');
  s.host = colon == std::string::npos ? text : text.substr(0, colon);
  s.service = colon == std::string::npos ? kDefaultService : text.substr(colon + 1);
  if (s.host.empty()) s.host = kDefaultHost;
  if (s.service.empty()) s.service = kDefaultService;
  s.have_server = true;
  cat_trace(run, " host = %s, service = %s\n", s.host.c_str(), s.service.c_str());
}

void act_logon(CatRun& run, const char* user, const char* password) {
  CatSession& s = *run.session;
  cat_trace(run, "act_logon(user=\"%s\", pswd=\"%s\")\n", user ? user : "NULL", shown(password));
  if (s.connected) {
    cat_warning(run, "Server connection already established.");
    return;
  }
  // The library logon is made only when a user is named; an absent password is passed as an empty
  // string.
  if (user && idb_logon(user, password ? password : "") != 0) {
    char text[IDB_STATUS_TEXT_MAX];
    text[0] = '\0';
    idb__last_status_text(text, sizeof text, nullptr);
    cat_error(run, "idb_logon() failed. %s", text);
    return;
  }
  // With no connect statement before, the defaults are used.
  if (!s.have_server) {
    s.host = kDefaultHost;
    s.service = kDefaultService;
  }
  int server_id = SysCat_open(s.host.c_str(), s.service.c_str());
  if (server_id < 0) {
    cat_error(run, "Unable to connect server %s:%s", s.host.c_str(), s.service.c_str());
    cat_status_error(run);
    return;
  }
  // A server id of 0 means the server was reached but offers no catalog, which is reported
  // differently from a negative id.
  if (server_id == 0) {
    cat_error(run, "Unable to connect server %s:%s", s.host.c_str(), s.service.c_str());
    cat_error(run, "Server does not provide catalog capabilities.");
    cat_status_error(run);
    return;
  }
  s.copies.server_id = server_id;
  s.copies.dump = run.opt.trace;
  int32_t status[10] = {};
  // The catalog work runs inside one transaction begun here. It is ended by cat_finish_commit or
  // cat_finish_rollback.
  if (idb_begin("CATADMIN", 1, status) != 0) {
    cat_error(run, "Unable to begin server transaction.");
    SysCat_close(server_id);
    return;
  }
  s.in_transaction = true;
  if (!s.copies.load_users()) {
    // Without the user list nothing can be checked: the logon failed.
    cat_error(run, "Unable to obtain user list from server.");
    cat_finish_rollback(run);
    SysCat_close(server_id);
    return;
  }
  // Set only after the users load, so need_connection refuses later statements whenever any step
  // above failed.
  s.connected = true;
}

void act_add_user(CatRun& run, const char* user, const char* password) {
  CatSession& s = *run.session;
  cat_trace(run, "act_add_user(user=\"%s\", pswd=\"%s\")\n", user, shown(password));
  need_connection(run);
  if (s.copies.find_user(user) >= 0) {
    cat_warning(run, "User \"%s\" already exists - request ignored.", user);
    return;
  }
  // The uid is traced only when add_user reports success; it is the uid of the last user in the
  // copies.
  if (s.copies.add_user(user, password ? password : ""))
    cat_trace(run, " uid = %d\n", static_cast<int>(s.copies.users.back().uid));
}

void act_del_user(CatRun& run, const CatList& users) {
  CatSession& s = *run.session;
  cat_trace(run, "act_del_user()\n");
  trace_list(run, "ulist", users, "PUBLIC", true);
  need_connection(run);
  // Only listed names are deleted; PUBLIC sets `all`, which this loop does not read, so it deletes
  // nobody.
  for (const std::string& name : users.names) {
    int at = s.copies.find_user(name);
    if (at < 0)
      cat_warning(run, "User \"%s\" does not exist - request ignored.", name.c_str());
    else
      s.copies.del_user(static_cast<size_t>(at));
  }
}

void act_user_pswd(CatRun& run, const char* user, const char* password) {
  CatSession& s = *run.session;
  cat_trace(run, "act_user_pswd(user=\"%s\", pswd=\"%s\")\n", user, shown(password));
  need_connection(run);
  int at = s.copies.find_user(user);
  if (at < 0) {
    cat_warning(run, "User \"%s\" does not exist - request ignored.", user);
    return;
  }
  s.copies.set_password(static_cast<size_t>(at), password ? password : "");
}

void act_database(CatRun& run, const char* db) {
  CatSession& s = *run.session;
  cat_trace(run, "act_database(db=\"%s\")\n", db);
  need_connection(run);
  // Closes the previous database catalog and clears its copies first, so groups, members and
  // tables of two databases are never mixed.
  if (s.have_database) {
    SysCat_close_db(s.copies.server_id, s.copies.db_hndl);
    s.have_database = false;
    s.copies.db_hndl = 0;
    s.copies.clear_database();
  }
  int h = SysCat_open_db_by_name(s.copies.server_id, db, 0, 0);
  if (h <= 0) {
    cat_error(run, "Unable to open database catalog \"%s\"", db);
    cat_status_error(run);
    cat_fatal("Fatal problem - can't continue.");
  }
  s.copies.db_hndl = h;
  s.have_database = true;
  // Groups, members and tables are loaded in that order. Any failure is fatal because later
  // statements depend on all three.
  if (!s.copies.load_groups()) {
    cat_error(run, "Unable to obtain group list from server.");
    cat_fatal("Fatal problem - can't continue.");
  }
  if (!s.copies.load_members()) {
    cat_error(run, "Unable to obtain group member list from server.");
    cat_fatal("Fatal problem - can't continue.");
  }
  if (!s.copies.load_tables()) {
    cat_error(run, "Unable to obtain table list from server.");
    cat_fatal("Fatal problem - can't continue.");
  }
}

void act_add_group(CatRun& run, const char* group) {
  CatSession& s = *run.session;
  cat_trace(run, "act_add_group(grp_name=\"%s\")\n", group);
  need_database(run);
  if (s.copies.find_group(group) >= 0) {
    cat_warning(run, "Group \"%s\" already exists - request ignored.", group);
    return;
  }
  if (s.copies.add_group(group)) cat_trace(run, " gid = %d\n", static_cast<int>(s.copies.groups.back().gid));
}

void act_del_group(CatRun& run, const CatList& groups) {
  CatSession& s = *run.session;
  cat_trace(run, "act_del_group()\n");
  trace_list(run, "glist", groups, "", true);
  need_database(run);
  for (const std::string& name : groups.names) {
    int at = s.copies.find_group(name);
    if (at < 0)
      cat_warning(run, "Group \"%s\" does not exist - request ignored.", name.c_str());
    else
      s.copies.del_group(static_cast<size_t>(at));
  }
}

void act_user_priv(CatRun& run, bool grant, const CatList& privs, const CatList& users) {
  CatSession& s = *run.session;
  trace_grant(run, grant, "user");
  trace_list(run, "privs", privs, "ALL PRIVILEGES", false);
  trace_list(run, "ulist", users, "PUBLIC", true);
  // User privileges need only the connection; unknown users are warned about and skipped.
  need_connection(run);
  const uint32_t bits = privilege_bits(privs);
  for (size_t at : resolve_users(run, users)) s.copies.user_priv(at, bits, grant);
}

void act_group_priv(CatRun& run, bool grant, const CatList& privs, const CatList& groups) {
  CatSession& s = *run.session;
  trace_grant(run, grant, "group");
  trace_list(run, "privs", privs, "ALL PRIVILEGES", false);
  trace_list(run, "glist", groups, "", true);
  need_database(run);
  const uint32_t bits = privilege_bits(privs);
  for (const std::string& name : groups.names) {
    int at = s.copies.find_group(name);
    if (at < 0)
      cat_warning(run, "Group \"%s\" does not exist - request ignored.", name.c_str());
    else
      s.copies.group_priv(static_cast<size_t>(at), bits, grant);
  }
}

void act_member(CatRun& run, bool grant, const CatList& groups, const CatList& users) {
  CatSession& s = *run.session;
  trace_grant(run, grant, "member");
  trace_list(run, "glist", groups, "", true);
  trace_list(run, "ulist", users, "PUBLIC", true);
  need_database(run);
  // Groups are resolved before users, so warnings about unknown groups come first.
  const std::vector<uint32_t> gids = resolve_groups(run, groups);
  const std::vector<size_t> targets = resolve_users(run, users);
  for (size_t u : targets) {
    const uint32_t uid = s.copies.users[u].uid;
    const std::string name = s.copies.users[u].name;
    for (uint32_t gid : gids) {
      int at = s.copies.find_member(uid, gid);
      std::string group;
      // The group name is looked up by gid only for warning texts.
      for (const CatGroup& g : s.copies.groups)
        if (g.gid == gid) group = g.name;
      if (grant) {
        if (at < 0)
          s.copies.add_member(uid, gid);
        else if (!users.all)
          cat_warning(run, "User \"%s\" is already member of group \"%s\" - ignored", name.c_str(), group.c_str());
      } else {
        if (at >= 0)
          s.copies.del_member(static_cast<size_t>(at));
        else if (!users.all)
          cat_warning(run, "USer \"%s\" is no member of group \"%s\" - ignored", name.c_str(), group.c_str());
      }
    }
  }
}

void act_table_priv(CatRun& run, bool grant, const CatList& privs, const CatList& tables, const CatList& groups) {
  CatSession& s = *run.session;
  trace_grant(run, grant, "table");
  trace_list(run, "privs", privs, "ALL PRIVILEGES", false);
  trace_list(run, "tlist", tables, "ALL", true);
  trace_list(run, "glist", groups, "", true);
  need_database(run);
  const uint32_t bits = privilege_bits(privs);
  const std::vector<uint32_t> gids = resolve_groups(run, groups);
  std::vector<uint32_t> ids;
  // ALL takes every table of nonzero type. Named tables are added after it, and a named table of
  // type 0 is refused with a warning.
  if (tables.all) {
    for (const CatTable& t : s.copies.tables)
      if (t.type != 0) ids.push_back(t.tableid);
  }
  for (const std::string& name : tables.names) {
    int at = s.copies.find_table(name);
    if (at < 0)
      cat_warning(run, "Table \"%s\" does not exist - request ignored.", name.c_str());
    else if (s.copies.tables[static_cast<size_t>(at)].type == 0)
      cat_warning(run, "Table \"%s\" is wrong type - request ignored.", name.c_str());
    else
      ids.push_back(s.copies.tables[static_cast<size_t>(at)].tableid);
  }
  // Applies the bits for every pair of group and table.
  for (uint32_t gid : gids)
    for (uint32_t tableid : ids) s.copies.table_priv(gid, tableid, bits, grant);
}

bool cat_finish_commit(CatRun& run) {
  CatSession& s = *run.session;
  if (!s.in_transaction) return true;
  int32_t status[10] = {};
  // The flag is cleared before the commit, so a later cat_finish_rollback does nothing even if the
  // commit failed. With no transaction, the result is true.
  s.in_transaction = false;
  return idb_commit(IDB_COMMIT_ALL, status) == 0;
}

void cat_finish_rollback(CatRun& run) {
  CatSession& s = *run.session;
  if (!s.in_transaction) return;
  int32_t status[10] = {};
  // Cleared before the call, so the rollback is issued at most once.
  s.in_transaction = false;
  idb_rollback(0, IDB_ROLLBACK_ALL, status);
}

void cat_close_session(CatRun& run) {
  if (!run.session) return;
  CatSession& s = *run.session;
  // The closed flag makes repeated calls do nothing. The database catalog is closed before the
  // server, and idb__exit runs once.
  if (s.closed) return;
  s.closed = true;
  if (s.have_database) SysCat_close_db(s.copies.server_id, s.copies.db_hndl);
  s.have_database = false;
  if (s.connected) SysCat_close(s.copies.server_id);
  s.connected = false;
  idb__exit();
}
