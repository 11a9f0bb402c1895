// Open databases of a client: open, close, the information modes answered
// from the root cache (and mode 202 from the server), and the cleanup at exit.
#include "database/client/database.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/client/library.h"
#include "database/client/root.h"
#include "database/client/trace.h"

namespace {

// Statuses the calls find themselves (S_BADID and S_BAD as well): a mode the
// call does not take, and a caller's buffer too short for the answer.
constexpr int kIllegalMode = -31;
constexpr int kShortBuffer = 50;
// Bytes of one word of an answer.
constexpr int kWordBytes = 4;
// Bytes of the answer of mode 202.
constexpr int32_t kSetInfoBytes = 32;
// Status word 5 of a successful information call carries the open mode in
// the bits above the intrinsic number: the mode times this.
constexpr int32_t kOpenModeUnit = 4096;

// Ends a failure with `code` in word 0 (the last status for -1); returns word 0.
int failed(int code, int32_t* status) {
  idb__set_status(code, status);
  return status[0];
}

void unlink_context(DbContext* ctx) {
  IdbLibrary& library = idb__library();
  if (ctx->prev)
    ctx->prev->next = ctx->next;
  else if (library.databases == ctx)
    library.databases = ctx->next;
  if (ctx->next) ctx->next->prev = ctx->prev;
  ctx->next = ctx->prev = nullptr;
}

void free_root_of(DbContext* ctx) {
  if (!ctx->root) return;
  idb__free_root(ctx->root);
  std::free(ctx->root);
  ctx->root = nullptr;
}

// Word 0 of a success and the intrinsic number of the open mode.
void info_success(int32_t* status, const DbContext* ctx) {
  status[0] = status[2] = status[4] = status[6] = status[7] = status[9] = 0;
  status[5] = DBINFO + ctx->open_mode * kOpenModeUnit;
  idb__set_last_code(0);
}

void put_word(void* buffer, size_t index, int32_t value) {
  std::memcpy(static_cast<unsigned char*>(buffer) + index * kWordBytes, &value, kWordBytes);
}

// The type letter and three blanks.
int32_t letter_word(int32_t type) {
  char w[4] = {root_letter(type), ' ', ' ', ' '};
  int32_t v;
  std::memcpy(&v, w, 4);
  return v;
}

bool is_detail(const RootSet& s) { return root_letter(s.type) == 'D'; }

// A set as a caller sees it: -1 when unknown or not visible, else its index.
int visible_set(const DbContext* ctx, const void* qualifier) {
  int set = idb__find_set(ctx->root, qualifier);
  if (set < 0) return -1;
  if (ctx->open_mode != IDB_OPEN_MANAGE && idb__set_access(ctx->root, set) == 0) return -1;
  return set;
}

// The number of a set as callers see it: negated with write access outside
// mode 13.
int32_t shown_number(const DbContext* ctx, int set) {
  if (ctx->open_mode != IDB_OPEN_MANAGE && idb__set_access(ctx->root, set) < 0) return -(set + 1);
  return set + 1;
}

bool list_mode(int32_t mode) {
  switch (mode) {
    case IDB_INFO_ITEMS:
    case IDB_INFO_SET_ITEMS:
    case IDB_INFO_SETS:
    case IDB_INFO_ITEM_SETS:
    case IDB_INFO_SET_PATHS:
    case IDB_INFO_INDEXES:
    case IDB_INFO_SET_INDEXES: return true;
    default: return false;
  }
}

// The words of an information answer, as the caller receives them.
using Words = std::vector<int32_t>;

// A name of ROOT_NAME_LEN bytes as four words.
void put_name(Words& out, const char* name) {
  for (int i = 0; i < ROOT_NAME_LEN / kWordBytes; ++i) {
    int32_t w;
    std::memcpy(&w, name + kWordBytes * i, kWordBytes);
    out.push_back(w);
  }
}

// Modes 101 and 102: an item's number or its description.
int item_answer(const RootCache* root, const void* qualifier, int32_t mode, Words& out) {
  if (!qualifier) return S_BAD;
  int item = idb__find_item(root, qualifier);
  if (item < 0) return S_BAD;
  if (mode == IDB_INFO_ITEM_NUMBER) {
    out.push_back(item + 1);
    return 0;
  }
  const RootItem& it = root->items[item];
  put_name(out, it.name);
  out.insert(out.end(), {letter_word(it.type), it.size, it.count, it.attribute});
  return 0;
}

// Mode 103: every item's number.
int all_items(const RootCache* root, Words& out) {
  out.push_back(root->item_count);
  for (int32_t i = 0; i < root->item_count; ++i) out.push_back(i + 1);
  return 0;
}

// Mode 301: per path the related set and its search item.
void set_paths(const RootCache* root, const RootSet& s, Words& out) {
  out.push_back(s.path_count);
  for (int32_t p = 0; p < s.path_count; ++p) {
    const RootPath& path = s.paths[p];
    const RootSet& owner = is_detail(s) ? s : root->sets[path.set];
    out.push_back(path.set + 1);
    out.push_back(owner.items[path.position] + 1);
  }
}

// Mode 302: a detail set's search item and master of its first path (0, 0
// without paths); another set's first item and 0.
void set_key(const RootSet& s, Words& out) {
  if (is_detail(s) && s.path_count > 0)
    out.insert(out.end(), {s.items[s.paths[0].position] + 1, s.paths[0].set + 1});
  else if (is_detail(s))
    out.insert(out.end(), {0, 0});
  else
    out.insert(out.end(), {s.items[0] + 1, 0});
}

// The modes that describe one visible set: 104, 201, -202, 301, 302, 504.
int set_answer(const DbContext* ctx, const void* qualifier, int32_t mode, Words& out) {
  if (!qualifier) return S_BAD;
  int set = visible_set(ctx, qualifier);
  if (set < 0) return S_BAD;
  const RootCache* root = ctx->root;
  const RootSet& s = root->sets[set];
  switch (mode) {
    case IDB_INFO_SET_ITEMS:
      out.push_back(s.item_count);
      for (int32_t i = 0; i < s.item_count; ++i) out.push_back(s.items[i] + 1);
      break;
    case IDB_INFO_SET_NUMBER: out.push_back(shown_number(ctx, set)); break;
    case IDB_INFO_SET_FROM_ROOT:
      put_name(out, s.name);
      out.insert(out.end(), {letter_word(s.type), s.record_length, 0, 0});
      break;
    case IDB_INFO_SET_PATHS: set_paths(root, s, out); break;
    case IDB_INFO_SET_KEY: set_key(s, out); break;
    default:
      out.push_back(s.index_count);
      for (int32_t x = 0; x < s.index_count; ++x) out.push_back(s.indexes[x].iitem + 1);
      break;
  }
  return 0;
}

// Mode 203: the count, then every visible set's number.
int all_sets(const DbContext* ctx, Words& out) {
  const RootCache* root = ctx->root;
  out.push_back(0);
  for (int32_t i = 0; i < root->set_count; ++i)
    if (ctx->open_mode == IDB_OPEN_MANAGE || idb__set_access(root, i) != 0) out.push_back(shown_number(ctx, i));
  out[0] = static_cast<int32_t>(out.size() - 1);
  return 0;
}

// Mode 204: the count, then the visible sets holding an item, once per
// occurrence.
int item_sets(const DbContext* ctx, const void* qualifier, Words& out) {
  if (!qualifier) return S_BAD;
  const RootCache* root = ctx->root;
  int item = idb__find_item(root, qualifier);
  if (item < 0) return S_BAD;
  out.push_back(0);
  for (int32_t i = 0; i < root->set_count; ++i) {
    if (ctx->open_mode != IDB_OPEN_MANAGE && idb__set_access(root, i) == 0) continue;
    const RootSet& s = root->sets[i];
    for (int32_t k = 0; k < s.item_count; ++k)
      if (s.items[k] == item) out.push_back(shown_number(ctx, i));
  }
  out[0] = static_cast<int32_t>(out.size() - 1);
  return 0;
}

// Modes 501 and 502: an index item's number or its description.
int index_answer(const RootCache* root, const void* qualifier, int32_t mode, Words& out) {
  if (!qualifier) return S_BAD;
  int number = idb__find_iitem(root, qualifier);
  if (number < 0) return S_BAD;
  if (mode == IDB_INFO_INDEX_NUMBER) {
    out.push_back(number + 1);
    return 0;
  }
  const RootIItem& ii = root->iitems[number - root->item_count];
  put_name(out, ii.name);
  out.push_back(ii.part_count);
  for (int p = 0; p < ROOT_MAX_PARTS; ++p) {
    out.push_back(p < ii.part_count ? ii.parts[p].item + 1 : 0);
    out.push_back(p < ii.part_count ? ii.parts[p].length : 0);
  }
  return 0;
}

// Mode 503: every index item's number.
int all_indexes(const RootCache* root, Words& out) {
  out.push_back(root->iitem_count);
  for (int32_t k = 0; k < root->iitem_count; ++k) out.push_back(root->item_count + k + 1);
  return 0;
}

// The answer of one information mode from the cache, built in `out` as the
// words the caller receives: 0, or the status of a bad qualifier or mode.
int answer_words(const DbContext* ctx, const void* qualifier, int32_t mode, Words& out) {
  const RootCache* root = ctx->root;
  switch (mode) {
    case IDB_INFO_ITEM_NUMBER:
    case IDB_INFO_ITEM: return item_answer(root, qualifier, mode, out);
    case IDB_INFO_ITEMS: return all_items(root, out);
    case IDB_INFO_SET_ITEMS:
    case IDB_INFO_SET_NUMBER:
    case IDB_INFO_SET_FROM_ROOT:
    case IDB_INFO_SET_PATHS:
    case IDB_INFO_SET_KEY:
    case IDB_INFO_SET_INDEXES: return set_answer(ctx, qualifier, mode, out);
    case IDB_INFO_SETS: return all_sets(ctx, out);
    case IDB_INFO_ITEM_SETS: return item_sets(ctx, qualifier, out);
    case IDB_INFO_INDEX_NUMBER:
    case IDB_INFO_INDEX: return index_answer(root, qualifier, mode, out);
    case IDB_INFO_INDEXES: return all_indexes(root, out);
    default: return kIllegalMode;
  }
}

// The same with its size in bytes, or a negative status.
int32_t answer(const DbContext* ctx, const void* qualifier, int32_t mode, Words& out) {
  const int rc = answer_words(ctx, qualifier, mode, out);
  if (rc != 0) return rc;
  return static_cast<int32_t>(out.size() * kWordBytes);
}

int info(int dbid, const void* qualifier, int32_t mode, int32_t* status, void* buffer, int32_t length) {
  IDB_ASSERT(status != nullptr);
  status[5] = DBINFO;
  status[8] = mode;
  DbContext* ctx = idb__find_context(dbid);
  if (!ctx || !ctx->root) return failed(S_BADID, status);
  if (idb__trace_call('P', 2, "idb_info()")) {
    debug_printf('P', 2, " dbid = %d", dbid);
    debug_printf('P', 2, " mode = %d", mode);
  }
  if (mode == IDB_INFO_SET) {
    if (!qualifier) return failed(S_BAD, status);
    int set = visible_set(ctx, qualifier);
    if (set < 0) return failed(S_BAD, status);
    return idb__info202(dbid, set + 1, status, buffer, length);
  }
  Words out;
  int32_t bytes = answer(ctx, qualifier, mode, out);
  if (bytes < 0) return failed(bytes, status);
  status[1] = bytes;
  if (length != 0 && length < bytes) {
    if (list_mode(mode) && length >= kWordBytes) put_word(buffer, 0, out[0]);
    idb__set_status(kShortBuffer, status);
    status[1] = bytes;
    return status[0];
  }
  IDB_ASSERT(buffer != nullptr);
  std::memcpy(buffer, out.data(), static_cast<size_t>(bytes));
  info_success(status, ctx);
  return 0;
}

}  // namespace

DbContext* idb__open_context(const char* host, const char* service, int32_t* status) {
  DbContext* ctx = static_cast<DbContext*>(idb__calloc(1, sizeof(DbContext)));
  if (!ctx) {
    IDB_FAIL(S_REMOTE, REMOTE_INIT);
    return nullptr;
  }
  ctx->client = idb__get_client(1);
  if (!ctx->client) {
    std::free(ctx);
    return nullptr;
  }
  ctx->server = idb__attach_server(host, service, status);
  if (!ctx->server) {
    std::free(ctx);
    return nullptr;
  }
  IdbLibrary& library = idb__library();
  ctx->dbid = ++library.dbid_counter;
  ctx->remote_dbid = -1;
  ctx->next = library.databases;
  if (library.databases) library.databases->prev = ctx;
  library.databases = ctx;
  return ctx;
}

DbContext* idb__find_context(int dbid) {
  ClientContext* client = idb__get_client(0);
  if (!client) return nullptr;
  for (DbContext* ctx = idb__library().databases; ctx; ctx = ctx->next)
    if (ctx->dbid == dbid && ctx->client == client) return ctx;
  return nullptr;
}

void idb__free_context(DbContext* context) {
  IDB_ASSERT(context);
  if (context->server) idb__release_server(context->server);
  context->server = nullptr;
  free_root_of(context);
  unlink_context(context);
  std::free(context);
}

RootCache* idb__get_root(int dbid) {
  DbContext* ctx = idb__find_context(dbid);
  return ctx ? ctx->root : nullptr;
}

int idb__cleanup_context(ClientContext* client, int32_t* failed) {
  int rc = 0;
  DbContext* ctx = idb__library().databases;
  while (ctx) {
    DbContext* next = ctx->next;
    if (ctx->client == client) {
      if (ctx->remote_dbid != -1) {
        StatusArray status = {};
        int dbid = ctx->dbid;
        int32_t none = 0;
        if (idb_close(dbid, &none, IDB_CLOSE_DATABASE, status) != 0) {
          debug_printf('I', 2, "idb__cleanup_context() failed: unable to close database #%d", dbid);
          if (failed && rc == 0) std::memcpy(failed, status, sizeof status);
          rc = -1;
          // The close may have freed it after all only on success.
          if (idb__find_context(dbid) == ctx) idb__free_context(ctx);
        }
      } else {
        idb__free_context(ctx);
      }
    }
    ctx = next;
  }
  return rc;
}

namespace {

// The modes a database can be opened in.
constexpr int32_t kOpenModes[] = {IDB_OPEN_SHARED, 3, 8, 9, IDB_OPEN_MANAGE};

bool open_mode_known(int32_t mode) {
  for (int32_t known : kOpenModes)
    if (mode == known) return true;
  return false;
}

// Where a database name "[host[:service]/]database" points.
struct DatabaseName {
  char host[IDB_MAX_HOST_PART + 1] = IDB_DEFAULT_HOST;
  char service[IDB_MAX_HOST_PART + 1] = IDB_DEFAULT_SERVICE;
  const char* database = nullptr;
};

// False when the host part is too long or no name follows its slash.
bool split_name(const char* name, DatabaseName* out) {
  out->database = name;
  const char* slash = std::strchr(name, '/');
  if (!slash) return true;
  size_t n = static_cast<size_t>(slash - name);
  out->database = slash + 1;
  if (n > IDB_MAX_HOST_PART || !*out->database) return false;
  char part[IDB_MAX_HOST_PART + 1];
  std::memcpy(part, name, n);
  part[n] = '\0';
  char* colon = std::strchr(part, ':');
  if (colon) {
    *colon = '\0';
    if (colon[1]) std::strcpy(out->service, colon + 1);
  }
  if (part[0]) std::strcpy(out->host, part);
  return true;
}

// Asks the server of a new context to open the database and reads its root:
// the database id, or -1 with the context freed and the status set.
int open_on_server(DbContext* ctx, const char* db_name, const char* password, int32_t mode, int32_t* status) {
  Buffer* b = ctx->client->buffer;
  idb__begin_request(ctx->server, IDB_CLASS_DATABASE, IDB_OP_OPEN);
  Buffer_SetOpName(b, "idb_open()");
  Buffer_Put_str(b, db_name);
  Buffer_Put_str(b, password ? password : "");
  Buffer_Put_uint8(b, static_cast<uint8_t>(mode));
  if (idb__call_server(ctx->server) != 0) {
    idb__free_context(ctx);
    idb__set_status(-1, status);
    return -1;
  }
  if (idb__get_status(b, status) != 0) {
    idb__free_context(ctx);
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    idb__set_status(-1, status);
    return -1;
  }
  if (status[0] != 0) {
    idb__set_last_code(status[0]);
    idb__free_context(ctx);
    return -1;
  }
  ctx->root = static_cast<RootCache*>(idb__calloc(1, sizeof(RootCache)));
  if (!ctx->root || idb__load_root(b, ctx->root, db_name) != 0) {
    if (!ctx->root) IDB_FAIL(S_REMOTE, REMOTE_INIT);  // no memory for it
    idb__free_context(ctx);
    idb__set_status(-1, status);
    return -1;
  }
  ctx->remote_dbid = status[9];
  ctx->open_mode = mode;
  debug_printf('P', 2, " remote_dbid = %d", ctx->remote_dbid);
  idb__set_last_code(0);
  return ctx->dbid;
}

}  // namespace

int idb_open(const char* name, const char* password, int32_t mode, int32_t* status) {
  IDB_ASSERT(status != nullptr);
  status[5] = DBOPEN;
  status[8] = mode;
  if (!name || !*name) {
    idb__set_status(S_BADID, status);
    return -1;
  }
  if (!open_mode_known(mode)) {
    idb__set_status(kIllegalMode, status);
    return -1;
  }
  DatabaseName where;
  if (!split_name(name, &where)) {
    idb__set_status(S_BADID, status);
    return -1;
  }
  if (idb__trace_call('P', 2, "idb_open()")) {
    debug_printf('P', 2, " host = \"%s\"", where.host);
    debug_printf('P', 2, " service = \"%s\"", where.service);
    debug_printf('P', 2, " db_name = \"%s\"", where.database);
    debug_printf('P', 2, " mode = %d", mode);
  }
  if (idb__init() != 0) {
    IDB_FAIL(S_REMOTE, REMOTE_INIT);
    idb__set_status(-1, status);
    return -1;
  }
  DbContext* ctx = idb__open_context(where.host, where.service, status);
  if (!ctx) {
    // A refused logon leaves its own status (word 5: 420); anything else is
    // the connection's failure in the last status.
    if (status[5] == DBOPEN) idb__set_status(-1, status);
    return -1;
  }
  status[5] = DBOPEN;
  status[8] = mode;
  return open_on_server(ctx, where.database, password, mode, status);
}

int idb_close(int dbid, const void* set, int32_t mode, int32_t* status) {
  IDB_ASSERT(status != nullptr);
  status[5] = DBCLOSE;
  status[8] = mode;
  DbContext* ctx = idb__find_context(dbid);
  if (!ctx || !ctx->root) return failed(S_BADID, status);
  bool allowed = ctx->open_mode == IDB_OPEN_MANAGE
                     ? mode == IDB_CLOSE_DATABASE
                     : (mode == IDB_CLOSE_DATABASE || mode == IDB_CLOSE_SET || mode == IDB_CLOSE_SETS);
  if (!allowed) return failed(kIllegalMode, status);
  int32_t setno = 0;
  if (mode == IDB_CLOSE_SET) {
    int found = set ? idb__find_set(ctx->root, set) : -1;
    if (found < 0) return failed(S_BAD, status);
    setno = found + 1;
  }
  if (idb__trace_call('P', 2, "idb_close()")) {
    debug_printf('P', 2, " dbid = %d", dbid);
    debug_printf('P', 2, " setno = %d", setno);
    debug_printf('P', 2, " mode = %d", mode);
  }
  Buffer* b = ctx->client->buffer;
  idb__begin_request(ctx->server, IDB_CLASS_DATABASE, IDB_OP_CLOSE);
  Buffer_SetOpName(b, "idb_close()");
  Buffer_Put_uint16(b, static_cast<uint16_t>(ctx->remote_dbid));
  Buffer_Put_uint8(b, static_cast<uint8_t>(mode));
  Buffer_Put_uint16(b, static_cast<uint16_t>(setno));
  if (Buffer_SendFailed(b)) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return idb__set_status(-1, status);
  }
  if (idb__call_server(ctx->server) != 0) return idb__set_status(-1, status);
  if (idb__get_status(b, status) != 0) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return idb__set_status(-1, status);
  }
  idb__set_last_code(status[0]);
  if (mode == IDB_CLOSE_DATABASE && status[0] == 0) idb__free_context(ctx);
  return status[0];
}

int idb_info(int dbid, const void* qualifier, int32_t mode, int32_t* status, void* buffer, int32_t length) {
  return info(dbid, qualifier, mode, status, buffer, length);
}

int idb_info_unbounded(int dbid, const void* qualifier, int32_t mode, int32_t* status, void* buffer) {
  return info(dbid, qualifier, mode, status, buffer, 0);
}

int idb__info202(int dbid, int set, int32_t* status, void* buffer, int32_t length) {
  IDB_ASSERT(status != nullptr);
  status[5] = DBINFO;
  status[8] = IDB_INFO_SET;
  if (length != 0 && length < kSetInfoBytes) {
    idb__set_status(kShortBuffer, status);
    status[1] = kSetInfoBytes;
    return status[0];
  }
  DbContext* ctx = idb__find_context(dbid);
  if (!ctx || !ctx->root) return failed(S_BADID, status);
  if (idb__trace_call('P', 2, " idb__info202()")) {
    debug_printf('P', 2, "  dbid = %d", dbid);
    debug_printf('P', 2, "  setno = %d", set);
  }
  Buffer* b = ctx->client->buffer;
  idb__begin_request(ctx->server, IDB_CLASS_DATABASE, IDB_OP_INFO);
  Buffer_SetOpName(b, "idb__info202()");
  Buffer_Put_uint16(b, static_cast<uint16_t>(ctx->remote_dbid));
  Buffer_Put_uint16(b, static_cast<uint16_t>(set));
  Buffer_Put_uint16(b, IDB_INFO_SET);
  if (Buffer_SendFailed(b)) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return failed(-1, status);
  }
  if (idb__call_server(ctx->server) != 0) return failed(-1, status);
  if (idb__get_status(b, status) != 0) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return failed(-1, status);
  }
  if (status[0] == 0) {
    const char* name = nullptr;
    uint8_t type = 0;
    uint16_t reclen = 0;
    uint32_t capacity = 0, entries = 0;
    Buffer_Get_nzstr(b, ROOT_NAME_LEN, &name);
    Buffer_Get_uint8(b, &type);
    Buffer_Get_uint16(b, &reclen);
    Buffer_Get_uint32(b, &capacity);
    Buffer_Get_uint32(b, &entries);
    if (Buffer_DecodeFailed(b)) {
      IDB_FAIL(S_REMOTE, REMOTE_CODEC);
      return failed(-1, status);
    }
    // Callers size record buffers from this length and pack records from the
    // root's item list: the two must agree.
    if (set >= 1 && set <= ctx->root->set_count && reclen != ctx->root->sets[set - 1].record_length) {
      debug_printf('P', 0, "set %d: record length %u reported, %d from its items", set, static_cast<unsigned>(reclen),
                   static_cast<int>(ctx->root->sets[set - 1].record_length));
      IDB_FAIL(S_REMOTE, REMOTE_ROOT);
      return failed(-1, status);
    }
    IDB_ASSERT(buffer != nullptr);
    std::memcpy(buffer, name, ROOT_NAME_LEN);
    put_word(buffer, 4, letter_word(type));
    put_word(buffer, 5, reclen);
    put_word(buffer, 6, static_cast<int32_t>(capacity));
    put_word(buffer, 7, static_cast<int32_t>(entries));
    info_success(status, ctx);
    status[1] = kSetInfoBytes;
  }
  idb__set_last_code(status[0]);
  return status[0];
}
