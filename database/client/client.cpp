/*
 * Keeps one client context per installed library: the remembered user and password, a send and
 * receive buffer over one preset storage block, the transaction levels, and a doubly linked list
 * of server entries with reference counts. idb__attach_server reuses or creates an entry. It
 * connects it, and establish_protocol sends the greeting and reads the server's revision, byte
 * order, platform, code set, capabilities, buffer sizes and challenge. It logs on when a logon is
 * pending and replays open transaction levels onto a new server. The greeting and the logon are
 * bounded by an answer deadline, and other replies by the socket receive timeout. idb__exit and
 * idb__release_library tear everything down.
 */
#include "database/client/client.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "database/client/des.h"
#include "database/client/library.h"
#include "database/client/root.h"
#include "database/client/tcp.h"
#include "database/client/trace.h"

namespace {

// One accepted spelling of a code-set name. Several rows share an id and a display name.
struct CharsetEntry {
  const char* name;
  const char* short_name;
  int id;
  const char* display;
};

// yq__charset_id matches `name` without regard to case, so "iso-8859-1" finds the ISO-8859-1 row
// and gives 1. yq__charset_name returns the display of the first row with the id: 1 gives
// "iso-8859-1" and 0 gives "qx-roman8".
const CharsetEntry kCharsets[] = {
    {"QXROMAN8", "roman8", 0, "qx-roman8"},      {"QX-ROMAN8", "roman8", 0, "qx-roman8"},
    {"ROMAN8", "roman8", 0, "qx-roman8"},        {"ISO8859/1", "iso88591", 1, "iso-8859-1"},
    {"ISO88591", "iso88591", 1, "iso-8859-1"},   {"ISO8859-1", "iso88591", 1, "iso-8859-1"},
    {"ISO-8859-1", "iso88591", 1, "iso-8859-1"},
};

// The first eight bytes of the greeting, sent without a terminator because the length is passed
// explicitly.
const char kGreetingMagic[8] = {'Y', 'Q', '.', 'D', 'B', 'S', 'R', 'V'};
// The protocol revision the greeting offers; a server's revision with a bit
// of the high byte set is one this client does not speak.
constexpr uint16_t kProtocolRevision = 1;
// For example, revision 0x0001 passes, while 0x0100 or 0x1201 is refused.
constexpr uint16_t kIncompatibleRevisionBits = 0xff00;
// Room of the process owner's name in the greeting, its NUL included.
constexpr size_t kUserNameSize = 80;
// Bytes of a DES key: the length byte of a key record.
constexpr unsigned char kDesKeyBytes = DES_KEY_RECORD_SIZE - 1;

// Heap copy of `text`, which must not be null; null when the allocation fails. Callers release it
// with std::free or free_secret.
char* copy_text(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(idb__malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Overwrites a secret before its storage goes back.
void free_secret(char* text) {
  if (!text) return;
  // Volatile keeps the zeroing writes from being dropped as dead stores before the free. Only
  // bytes up to the first NUL are cleared.
  volatile char* p = text;
  while (*p) *p++ = '\0';
  std::free(text);
}

// Copes with a partly built context, as left by a failed idb__get_client: null members are
// skipped. The buffer is destroyed before the storage it points into is freed.
void free_client(ClientContext* c) {
  if (!c) return;
  if (c->buffer) Buffer_Destroy(c->buffer);
  std::free(c->storage);
  std::free(c->user);
  free_secret(c->password);
  std::free(c);
}

// Resets everything learned from a greeting so that a reconnect starts fresh. Pointers are nulled
// so a second call, for example on connect and then in free_entry, frees nothing twice.
void clear_greeting(ServerEntry* e) {
  e->protocol_revision = 0;
  e->byte_order = 0;
  e->capabilities = 0;
  e->suggested_bufsz = 0;
  e->max_bufsz = 0;
  std::free(e->platform);
  std::free(e->charset);
  std::free(e->challenge);
  e->platform = e->charset = e->challenge = nullptr;
  e->remote_charset = -1;
}

// An entry with no prev is taken for the head only when library.servers points at it, so an entry
// that was never linked leaves the list untouched.
void unlink_entry(ServerEntry* e) {
  IdbLibrary& library = idb__library();
  if (e->prev)
    e->prev->next = e->next;
  else if (library.servers == e)
    library.servers = e->next;
  if (e->next) e->next->prev = e->prev;
  e->next = e->prev = nullptr;
}

void free_entry(ServerEntry* e) {
  // The client must not keep pointing at an entry about to be freed.
  if (e->client && e->client->last_reply_from == e) e->client->last_reply_from = nullptr;
  clear_greeting(e);
  std::free(e->host);
  std::free(e->service);
  std::free(e);
}

// Disconnects, unlinks and frees an entry.
void drop_entry(ServerEntry* e) {
  // A failed close records S_REMOTE, but the entry is still unlinked and freed.
  if (tcp_close(e->socket) != 0) IDB_FAIL(S_REMOTE, 0);
  e->socket = -1;
  unlink_entry(e);
  free_entry(e);
}

// A server just attached that did not join (its logon or the replay of the
// open transaction levels failed) goes at once, inside a transaction too:
// kept, it would be asked to commit levels it never began. The last status
// stays the failure's.
void discard_new_entry(ServerEntry* e) {
  // drop_entry may overwrite the last status when the close fails, so the attach's failure is
  // saved and restored.
  const LastStatus last = idb__last_status();
  drop_entry(e);
  idb__set_last(last.code, last.secondary, last.module, last.line);
}

// The login name of the process owner, empty when unknown.
void owner_name(char* out, size_t size) {
  out[0] = '\0';
  struct passwd entry, *found = nullptr;
  // Scratch space for getpwuid_r's strings; if the lookup fails for any reason, the name stays
  // empty. Longer names are cut to size-1 characters.
  char work[1024];
  if (getpwuid_r(geteuid(), &entry, work, sizeof work, &found) == 0 && found && found->pw_name) {
    std::strncpy(out, found->pw_name, size - 1);
    out[size - 1] = '\0';
  }
}

// Names for the trace only.
const char* ctl_cmd_name(int cmd) {
  switch (cmd) {
    case ISRVKNOB_DCSETID: return "ISRVKNOB_DCSETID";
    case ISRVKNOB_SCSETID: return "ISRVKNOB_SCSETID";
    case ISRVKNOB_GCSETID: return "ISRVKNOB_GCSETID";
    default: return "** unknown **";
  }
}

const char* ctl_arg_name(int arg) {
  switch (arg) {
    case CP_ROMAN8: return "CP_ROMAN8";
    case CP_ISO88591: return "CP_ISO88591";
    default: return "** unknown **";
  }
}

// The password text of the logon: the password under a key made from the
// challenge, as hex. Null with the last status set on failure.
char* make_logon_password(const ServerEntry* e, const char* password) {
  // A missing challenge is treated as empty.
  const char* challenge = e->challenge ? e->challenge : "";
  // Checked before strcpy into `work`, which holds IDB_MAX_CHALLENGE characters plus the NUL.
  if (std::strlen(challenge) > IDB_MAX_CHALLENGE) {
    debug_printf('P', 0, "server challenge longer than %d characters", IDB_MAX_CHALLENGE);
    IDB_FAIL(S_REMOTE, REMOTE_INIT);
    return nullptr;
  }
  char work[IDB_MAX_CHALLENGE + 1];
  std::strcpy(work, challenge);
  unsigned char record[DES_KEY_RECORD_SIZE];
  // The key record is a length byte followed by the key bytes des_make_key derives from the
  // challenge.
  record[0] = kDesKeyBytes;
  des_make_key(work, record + 1);
  char* hex = nullptr;
  int rc = des_encrypt_hex(record, reinterpret_cast<const unsigned char*>(password), std::strlen(password), &hex);
  // The key is wiped as soon as encryption has run, before its result is checked.
  std::memset(record, 0, sizeof record);
  if (rc < 0) {
    // Any negative result is reported as out of memory. On success, the caller owns `hex` and
    // wipes it with free_secret.
    IDB_FAIL(S_SYSTEM, ENOMEM);
    return nullptr;
  }
  return hex;
}

}  // namespace

// Null or unknown names give -1.
int yq__charset_id(const char* name) {
  if (!name) return -1;
  for (const CharsetEntry& row : kCharsets)
    if (strcasecmp(row.name, name) == 0) return row.id;
  return -1;
}

const char* yq__charset_name(int id) {
  for (const CharsetEntry& row : kCharsets)
    if (row.id == id) return row.display;
  return nullptr;
}

// Creates the one client on first use, or only looks when `create` is 0. A failure at any step
// frees the partial context and sets S_REMOTE REMOTE_INIT.
ClientContext* idb__get_client(int create) {
  IdbLibrary& library = idb__library();
  if (library.client || !create) return library.client;
  ClientContext* c = static_cast<ClientContext*>(idb__calloc(1, sizeof(ClientContext)));
  bool ok = c != nullptr;
  if (ok) {
    // Empty user and password are allocated so that later code can measure and free them without
    // null checks.
    c->user = copy_text("");
    c->password = copy_text("");
    c->buffer = Buffer_Create();
    c->storage = static_cast<unsigned char*>(idb__malloc(IDB_STORAGE_SIZE));
    ok = c->user && c->password && c->buffer && c->storage;
  }
  if (ok) {
    // One storage block serves both sending and receiving.
    Buffer_SetSendStorage(c->buffer, c->storage, IDB_STORAGE_SIZE, 0);
    Buffer_SetRecvStorage(c->buffer, c->storage, IDB_STORAGE_SIZE, 0);
    // A pending logon means the first attach logs on even if idb_logon was never called.
    c->logon_pending = 1;
    c->charset = -1;
    c->tx_counter = 9;
    // Socket start-up comes last; if it fails, everything built above is undone.
    ok = idb__winsock_startup() == 0;
  }
  if (!ok) {
    free_client(c);
    IDB_FAIL(S_REMOTE, REMOTE_INIT);
    return nullptr;
  }
  library.client = c;
  return c;
}

int idb__init() {
  debug_printf('P', 2, "idb__init()");
  return idb__get_client(1) ? 0 : -1;
}

// The four arguments are ignored.
int idb_init(int32_t, int32_t, int32_t, int32_t) { return idb__init(); }

int idb__exit() {
  debug_printf('P', 2, "idb__exit()");
  IdbLibrary& library = idb__library();
  ClientContext* c = library.client;
  // A library that was never initialized has nothing to end, and the call returns 0.
  if (!c) return 0;
  // Databases are closed while their servers are still attached. The result is kept and returned
  // after the rest of the teardown.
  const int rc = idb__cleanup_context(c);
  idb__drop_all_servers();
  library.client = nullptr;
  free_client(c);
  tcp_cleanup(0);
  return rc;
}

// Creates the client if needed. DCSETID sets ISO 8859-1 regardless of `arg`, and SCSETID accepts
// only the two known ids. GCSETID returns the current id, which is -1 before any set or greeting.
int idb_ctl(int cmd, int arg) {
  if (idb__trace_call('P', 2, "idb_ctl()")) {
    debug_printf('P', 2, " cmd = %s (%d)", ctl_cmd_name(cmd), cmd);
    debug_printf('P', 2, " arg = %s (%d)", ctl_arg_name(arg), arg);
  }
  ClientContext* c = idb__get_client(1);
  if (!c) return -1;
  switch (cmd) {
    case ISRVKNOB_DCSETID: c->charset = CP_ISO88591; return 0;
    case ISRVKNOB_SCSETID:
      if (arg != CP_ROMAN8 && arg != CP_ISO88591) return -1;
      c->charset = arg;
      return 0;
    case ISRVKNOB_GCSETID: return c->charset;
    default: return -1;
  }
}

// Null arguments count as empty. Nothing is sent here: the pair is remembered and used by the next
// attach. Copies are made before the old values are replaced, so an allocation failure keeps the
// previous credentials.
int idb_logon(const char* user, const char* password) {
  if (!user) user = "";
  if (!password) password = "";
  if (idb__trace_call('P', 2, "idb_logon()")) debug_printf('P', 2, " user = \"%s\"", user);
  ClientContext* c = idb__get_client(1);
  if (!c) return -1;
  char* u = copy_text(user);
  char* p = copy_text(password);
  if (!u || !p) {
    std::free(u);
    free_secret(p);
    return -1;
  }
  std::free(c->user);
  free_secret(c->password);
  c->user = u;
  c->password = p;
  c->logon_pending = 1;
  return 0;
}

// A null client matches every entry. Otherwise, entries of other clients are skipped, and
// idb__next_server and idb__prev_server filter the same way.
ServerEntry* idb__first_server(ClientContext* client) {
  ServerEntry* e = idb__library().servers;
  while (e && client && e->client != client) e = e->next;
  return e;
}

ServerEntry* idb__next_server(ServerEntry* entry, ClientContext* client) {
  ServerEntry* e = entry ? entry->next : nullptr;
  while (e && client && e->client != client) e = e->next;
  return e;
}

ServerEntry* idb__prev_server(ServerEntry* entry, ClientContext* client) {
  ServerEntry* e = entry ? entry->prev : nullptr;
  while (e && client && e->client != client) e = e->prev;
  return e;
}

ServerEntry* idb__find_server(ClientContext* client, int server_id) {
  for (ServerEntry* e = idb__first_server(client); e; e = idb__next_server(e, client))
    if (e->server_id == server_id) return e;
  return nullptr;
}

// Runs only outside a transaction. `next` is fetched before drop_entry frees `e`.
void idb__drop_idle_servers(ClientContext* client) {
  if (!client || client->tx_level != 0) return;
  ServerEntry* e = idb__first_server(client);
  while (e) {
    ServerEntry* next = idb__next_server(e, client);
    if (e->refcount == 0) drop_entry(e);
    e = next;
  }
}

// Drops entries regardless of reference count or open transaction. With no client,
// idb__first_server walks every entry.
void idb__drop_all_servers() {
  ClientContext* client = idb__library().client;
  ServerEntry* e = idb__first_server(client);
  while (e) {
    ServerEntry* next = idb__next_server(e, client);
    drop_entry(e);
    e = next;
  }
}

namespace {

// Whole seconds from the environment variable `name`, or `fallback` when it
// is not set or not a number from 1 to `most`.
int seconds_from_environment(const char* name, int most, int fallback) {
  const char* text = std::getenv(name);
  if (text && *text) {
    char* end = nullptr;
    long seconds = std::strtol(text, &end, 10);
    // "45" gives 45, while "45s", "0" or an overflowed value beyond `most` give the fallback.
    if (*end == '\0' && seconds >= 1 && seconds <= most) return static_cast<int>(seconds);
  }
  return fallback;
}

}  // namespace

int idb__answer_timeout_seconds() {
  return seconds_from_environment(IDB_ENV_ANSWER_TIMEOUT, IDB_ANSWER_TIMEOUT_MAX, IDB_ANSWER_TIMEOUT_SECONDS);
}

int idb__reply_timeout_seconds() {
  return seconds_from_environment(IDB_ENV_REPLY_TIMEOUT, IDB_REPLY_TIMEOUT_MAX, IDB_REPLY_TIMEOUT_SECONDS);
}

namespace {

// Bounds the whole exchange a live server answers at once, from its start:
// a reply dripped byte by byte does not move the limit.
void answer_within_timeout(ServerEntry* entry) {
  // Clears any earlier timeout flag. With the default 30 seconds, the deadline is now plus 30000
  // ms.
  entry->timed_out = 0;
  entry->deadline_ms = tcp_now_ms() + int64_t{1000} * idb__answer_timeout_seconds();
}

// A deadline of 0 means none.
void answer_whenever(ServerEntry* entry) { entry->deadline_ms = 0; }

// A silent server is a server that cannot be reached.
void report_silence(ServerEntry* entry) {
  debug_printf('P', 0, "no reply from server %s:%s within %d seconds", entry->host, entry->service,
               idb__answer_timeout_seconds());
  IDB_FAIL(S_REMOTE, REMOTE_CONNECT);
}

}  // namespace

int idb__connect_server(ServerEntry* entry) {
  int sock = tcp_connect(entry->host, entry->service);
  if (sock == -1) {
    IDB_FAIL(S_REMOTE, REMOTE_CONNECT);
    return -1;
  }
  entry->socket = sock;
  // Each receive of a reply waits at most the reply limit for its bytes; the
  // greeting and the logon wait less (their deadline).
  tcp_set_recv_timeout(sock, idb__reply_timeout_seconds());
  // Per-connection state starts over: the request counter, the broken flag, the inbox and the old
  // greeting values.
  entry->request_counter = 0;
  entry->broken = 0;
  entry->inbox_start = entry->inbox_end = 0;
  clear_greeting(entry);
  answer_within_timeout(entry);
  // On failure, the socket is closed here but the entry is not freed; that is left to the caller.
  if (establish_protocol(entry) != 0) {
    if (entry->timed_out)
      report_silence(entry);
    else
      IDB_FAIL(S_REMOTE, REMOTE_INIT);
    tcp_close(entry->socket);
    entry->socket = -1;
    return -1;
  }
  // After the greeting, later calls are bounded only by the receive timeout.
  answer_whenever(entry);
  return 0;
}

// The greeting is written under preset byte orders, local little-endian and remote big-endian,
// with both code sets unset. It carries the magic, the revision, the local byte order, the
// platform "WIN32", the code set "ISO8859/1" and the process owner's name, and the reply may be at
// most IDB_GREETING_LIMIT bytes.
int establish_protocol(ServerEntry* entry) {
  ClientContext* c = entry->client;
  Buffer* b = c->buffer;
  Buffer_SetLocalCharset(b, -1);
  Buffer_SetRemoteCharset(b, -1);
  Buffer_SetLocalByteOrder(b, BYTE_ORDER_LE);
  Buffer_SetRemoteByteOrder(b, BYTE_ORDER_BE);
  Buffer_ResetSend(b);
  Buffer_SetOpName(b, "establish_protocol()");

  char user[kUserNameSize];
  owner_name(user, sizeof user);
  Buffer_Put_nzstr(b, kGreetingMagic, sizeof kGreetingMagic);
  Buffer_Put_uint16(b, kProtocolRevision);
  Buffer_Put_uint16(b, BYTE_ORDER_LE);
  Buffer_Put_str(b, "WIN32");
  Buffer_Put_str(b, "ISO8859/1");
  Buffer_Put_str(b, user);
  if (Buffer_SendFailed(b) || idb__send_message(entry) != 0) return -1;

  entry->greeting_pending = 1;
  int rc = idb__recv_reply(entry, IDB_GREETING_LIMIT);
  entry->greeting_pending = 0;
  if (rc != 0) return -1;

  uint16_t revision = 0, order = 0;
  uint32_t caps = 0, suggested = 0, max = 0;
  const char *platform = nullptr, *charset = nullptr, *challenge = nullptr;
  // The reply is read in a fixed order: revision, byte order, platform, code set, capabilities,
  // suggested size, maximum size and challenge. Any decode failure returns -1.
  if (Buffer_Get_uint16(b, &revision) != 0) return -1;
  debug_printf('P', 2, "server protocol_revision = %x", revision);
  if (revision & kIncompatibleRevisionBits) {
    debug_printf('P', 0, "incompatible server protocol_revision = %x", revision);
    return -1;
  }
  if (Buffer_Get_uint16(b, &order) != 0) return -1;
  debug_printf('P', 2, "server byte_order = %d", order);
  if (order != BYTE_ORDER_BE && order != BYTE_ORDER_LE) {
    debug_printf('P', 0, "incompatible server byte_order = %d", order);
    return -1;
  }
  if (Buffer_Get_counted_str(b, &platform) != 0) return -1;
  debug_printf('P', 2, "server platform = %s", platform);
  if (Buffer_Get_counted_str(b, &charset) != 0) return -1;
  debug_printf('P', 2, "server charset = %s", charset);
  if (Buffer_Get_uint32(b, &caps) != 0) return -1;
  debug_printf('P', 2, "server capabilities = %x", caps);
  if (Buffer_Get_uint32(b, &suggested) != 0) return -1;
  debug_printf('P', 2, "server suggested_bufsz = %d", static_cast<int>(suggested));
  if (Buffer_Get_uint32(b, &max) != 0) return -1;
  debug_printf('P', 2, "server max_bufsz = %d", static_cast<int>(max));
  if (Buffer_Get_counted_str(b, &challenge) != 0) return -1;
  debug_printf('P', 2, "server challenge = %s", challenge);
  int remote = yq__charset_id(charset);
  if (remote < 0) {
    debug_printf('P', 0, "Server uses unrecognized charset %s", charset);
    return -1;
  }
  // For example, 0 becomes 1048576, and 33554432 is capped at 16777216.
  if (max == 0) max = IDB_DEFAULT_MAX_BUFSZ;
  if (max > IDB_MAX_BUFSZ_CAP) {
    debug_printf('P', 2, "server max_bufsz capped at %u", static_cast<unsigned>(IDB_MAX_BUFSZ_CAP));
    max = IDB_MAX_BUFSZ_CAP;
  }

  // The entry is filled only after every check has passed. The strings are copied into storage the
  // entry owns, which clear_greeting frees.
  entry->protocol_revision = revision;
  entry->byte_order = order;
  entry->capabilities = caps;
  entry->suggested_bufsz = suggested;
  entry->max_bufsz = max;
  entry->remote_charset = remote;
  entry->platform = copy_text(platform);
  entry->charset = copy_text(charset);
  entry->challenge = copy_text(challenge);
  // Copies that did succeed stay on the entry until clear_greeting runs.
  if (!entry->platform || !entry->charset || !entry->challenge) {
    debug_printf('P', 0, "establish_protocol: memory allocation failed");
    return -1;
  }
  // The first greeting gives the local code set the ISO 8859-1 id unless idb_ctl has set one.
  if (c->charset == -1) c->charset = yq__charset_id("ISO8859/1");
  return 0;
}

// A server without CAP_LOGON gets nothing: the status is zeroed and the call succeeds. Otherwise,
// the user and the enciphered password are sent under the answer deadline, and the result is
// status[0] of the decoded reply.
int idb__logon(ServerEntry* entry, int32_t* status) {
  ClientContext* c = entry->client;
  if (!(entry->capabilities & CAP_LOGON)) {
    debug_printf('P', 1, "idb__logon() note: server does not have logon capabilities, server_id=%d", entry->server_id);
    std::memset(status, 0, sizeof(StatusArray));
    idb__set_last_code(0);
    return 0;
  }
  if (idb__trace_call('P', 2, "idb__logon()")) debug_printf('P', 2, " user = \"%s\"", c->user);
  status[5] = DBLOGON;
  status[8] = 0;

  char* hex = make_logon_password(entry, c->password);
  if (!hex) return idb__set_status(-1, status);

  idb__begin_request(entry, IDB_CLASS_DATABASE, IDB_OP_LOGON);
  Buffer_SetOpName(c->buffer, "idb_logon()");
  Buffer_Put_str(c->buffer, c->user);
  // The trace shows the enciphered password masked: with the challenge it
  // would give the password back.
  size_t secret_length = std::strlen(hex);
  // The hex text starts two bytes past the buffer's size before the put. The trace masks
  // secret_length bytes from there.
  size_t secret_offset = Buffer_Size(c->buffer) + 2;
  Buffer_Put_str(c->buffer, hex);
  // The hex is wiped as soon as the buffer holds it.
  free_secret(hex);
  if (Buffer_SendFailed(c->buffer)) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return idb__set_status(-1, status);
  }
  c->buffer->secret_offset = secret_offset;
  c->buffer->secret_length = secret_length;
  answer_within_timeout(entry);
  int rc = idb__call_server(entry);
  answer_whenever(entry);
  if (rc != 0) {
    if (entry->timed_out) report_silence(entry);
    return idb__set_status(-1, status);
  }
  // A reply whose status does not decode counts as a codec failure.
  if (idb__get_status(c->buffer, status) != 0) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return idb__set_status(-1, status);
  }
  idb__set_last_code(status[0]);
  return status[0];
}

// An entry matches on host without regard to case and on the exact service. A new entry gets an id
// and is connected before it is linked at the head, so a failed connect never enters the list.
ServerEntry* idb__attach_server(const char* host, const char* service, int32_t* status) {
  IDB_ASSERT(host != NULL);
  IDB_ASSERT(service != NULL);
  ClientContext* c = idb__get_client(1);
  if (!c) return nullptr;
  IdbLibrary& library = idb__library();
  ServerEntry* e = idb__first_server(c);
  while (e && !(strcasecmp(e->host, host) == 0 && std::strcmp(e->service, service) == 0)) e = idb__next_server(e, c);
  bool created = false;
  if (!e) {
    e = static_cast<ServerEntry*>(idb__calloc(1, sizeof(ServerEntry)));
    if (e) {
      e->socket = -1;
      e->remote_charset = -1;
      e->client = c;
      e->host = copy_text(host);
      e->service = copy_text(service);
    }
    if (!e || !e->host || !e->service) {
      if (e) free_entry(e);
      IDB_FAIL(S_REMOTE, REMOTE_INIT);
      return nullptr;
    }
    // The counter advances even when the connect then fails, so ids can skip.
    e->server_id = ++library.server_counter;
    if (idb__connect_server(e) != 0) {
      free_entry(e);
      return nullptr;
    }
    e->next = library.servers;
    if (library.servers) library.servers->prev = e;
    library.servers = e;
    created = true;
  }
  // The count is taken before the logon so that idb__release_server can undo it.
  e->refcount += 1;
  // On a failed logon, a new entry goes at once, while an existing one is only released.
  if (c->logon_pending && idb__logon(e, status) != 0) {
    created ? discard_new_entry(e) : idb__release_server(e);
    return nullptr;
  }
  // Cleared after the first successful logon, so later attaches skip it until idb_logon is called
  // again.
  c->logon_pending = 0;
  // Only a new server needs the open transaction levels; an existing one already holds them.
  if (created && idb__sync_transactions(e, status) != 0) {
    discard_new_entry(e);
    return nullptr;
  }
  return e;
}

void idb__release_server(ServerEntry* entry) {
  IDB_ASSERT(entry != NULL);
  // The count never goes below zero. An entry released inside a transaction stays until
  // idb__drop_idle_servers runs.
  if (entry->refcount > 0) entry->refcount -= 1;
  if (entry->refcount == 0 && entry->client->tx_level == 0) drop_entry(entry);
}

// Installs `library` as current so the idb__ helpers act on it, frees its databases, servers and
// client, and then reinstalls the library it replaced.
void idb__release_library(IdbLibrary* library) {
  IdbLibrary* const replaced = idb_library_install(library);
  while (library->databases) idb__free_context(library->databases);
  idb__drop_all_servers();
  if (library->client) {
    free_client(library->client);
    library->client = nullptr;
    tcp_cleanup(0);
  }
  debug_set_stream(nullptr);
  idb_library_install(replaced);
}

// The member library becomes current, and the previous one is remembered for the destructor.
IdbLibraryScope::IdbLibraryScope() : replaced_(idb_library_install(&library_)) {}

IdbLibraryScope::~IdbLibraryScope() {
  idb__release_library(&library_);
  idb_library_install(replaced_);
}
