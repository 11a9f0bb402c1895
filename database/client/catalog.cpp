// Catalog calls: every call is one request of class 4 whose reply starts with
// a catalog status (and a message when it is not 0), then the call's data.
#include "database/client/catalog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/client/catalog_codec.h"
#include "database/client/client.h"
#include "database/client/library.h"
#include "database/client/root.h"
#include "database/client/tcp.h"
#include "database/client/trace.h"

namespace {

// Operation numbers of the catalog class.
enum {
  // Each value is sent through begin_call as the operation of a class-catalog request and picks
  // the server action, so renumbering one changes what the server is asked to do.
  OP_ADD_USER = 8,
  OP_GET_USER_BY_NAME = 9,
  OP_GET_USER_BY_ID = 10,
  OP_ADD_DB = 11,
  OP_OPEN_DB_BY_NAME = 15,
  OP_CLOSE_DB = 17,
  OP_ADD_COLLATE = 18,
  OP_GET_COLLATE_BY_NAME = 19,
  OP_GET_COLLATE_BY_ID = 20,
  OP_ADD_GROUP = 21,
  OP_GET_GROUP_BY_ID = 23,
  OP_ADD_MEMBER = 24,
  OP_ADD_PRIVILEGE = 25,
  OP_ADD_COLUMN = 27,
  OP_ADD_INDEX = 30,
  OP_ADD_INDEXSEG = 33,
  OP_ADD_TABLE = 34,
  OP_ADD_TABLECOLUMN = 37,
  OP_ADD_TABLEPATH = 38,
  OP_ADD_TABLEINDEX = 39,
  OP_SELECT = 41,
  OP_FETCH = 42,
  OP_CLOSE_QUERY = 43,
  OP_UPD_USER = 44,
  OP_DEL_USER = 45,
  OP_UPD_GROUP = 46,
  OP_DEL_GROUP = 47,
  OP_DEL_MEMBER = 48,
  OP_DEL_PRIVILEGE = 49,
  OP_GET_CLIENT_COLLATE_BY_ID = 50,
};

// Smallest wire size of one column descriptor of a result set: a string of
// one byte (its NUL) with its length word, the type, a word and the size.
constexpr size_t kMinColumnBytes = 2 + 1 + 1 + 4 + 4;
// Smallest wire size of one value of a row: its null flag.
constexpr size_t kMinValueBytes = 1;

// Rounds n up to the next multiple of `to`, which must not be 0; e.g. round_up(13, 4) = (13 + 3) /
// 4 * 4 = 16, while round_up(16, 4) stays 16.
size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Bytes of the received message not yet consumed; it relies on recv_offset never passing recv_len,
// or the unsigned subtraction wraps to a huge value.
size_t remaining(const Buffer* b) { return b->recv_len - b->recv_offset; }

// Steps common to every call: the entry of the server id with the catalog
// capability; null with the last status set.
ServerEntry* catalog_entry(const char* name, int server_id) {
  // A missing client context is handled the same way as an unknown server id: REMOTE_SERVER_ID is
  // set and null returned.
  ClientContext* c = idb__get_client(0);
  ServerEntry* e = c ? idb__find_server(c, server_id) : nullptr;
  if (!e) {
    debug_printf('P', 0, "%s failed: unknown server_id %d", name, server_id);
    IDB_FAIL(S_REMOTE, REMOTE_SERVER_ID);
    return nullptr;
  }
  // A server attached without the catalog capability is refused before anything is written to its
  // buffer.
  if (!(e->capabilities & CAP_CATALOG)) {
    IDB_FAIL(S_REMOTE, REMOTE_CAPABILITY);
    return nullptr;
  }
  return e;
}

// Finds the server and begins the request; the buffer, or null.
Buffer* begin_call(const char* name, int server_id, int op, ServerEntry** entry) {
  // On a failed lookup nothing is written to any buffer, so callers can return at once without
  // cleanup.
  ServerEntry* e = catalog_entry(name, server_id);
  if (!e) return nullptr;
  Buffer* b = e->client->buffer;
  // The request header for class and op is started here; every Put a caller makes afterwards
  // appends the call's arguments behind it.
  idb__begin_request(e, IDB_CLASS_CATALOG, op);
  Buffer_SetOpName(b, name);
  *entry = e;
  return b;
}

// Sends the request and reads the catalog status; 0 when the call's data
// follows, else -1 with the last status set.
int exchange(ServerEntry* e) {
  Buffer* b = e->client->buffer;
  // Put calls are not checked one by one; a failure in any of them is seen here, after the whole
  // request is built and before anything is sent.
  if (Buffer_SendFailed(b)) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return -1;
  }
  // A failed round trip returns -1 without a status of its own from this function.
  if (idb__call_server(e) != 0) return -1;
  int32_t status = 0;
  // Every catalog reply begins with this int32 status, so it is read before any call data.
  if (Buffer_Get_int32(b, &status) != 0) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return -1;
  }
  // A nonzero status is reported as S_SYSCAT carrying the server's code; the message follows only
  // in this case and is printed only when it is not empty and refusals were not silenced by
  // SysCat_quiet_refusals.
  if (status != 0) {
    const char* message = nullptr;
    if (Buffer_Get_counted_str(b, &message) == 0 && message[0] != '\0' && !idb__library().quiet_refusals)
      debug_printf('P', 0, "System catalog failure: %s", message);
    IDB_FAIL(S_SYSCAT, status);
    return -1;
  }
  // The last code is cleared on success, so a failure left by an earlier call is not seen after
  // this one.
  idb__set_last_code(0);
  return 0;
}

// The end of a decode: -1 with S_REMOTE -8 when anything failed.
int decoded(Buffer* b) {
  // Buffer_Get_* failures accumulate in the buffer's decode state, so a run of reads can be made
  // unchecked and tested once here.
  if (Buffer_DecodeFailed(b)) {
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return -1;
  }
  return 0;
}

// Reads an assigned id after an add.
int read_id(Buffer* b, uint32_t* id) {
  // The id reaches *id only after the decode check passes, so on a short reply the caller's record
  // keeps its old id.
  uint32_t v = 0;
  Buffer_Get_uint32(b, &v);
  if (decoded(b) != 0) return -1;
  *id = v;
  return 0;
}

// A counted block inside an object: {u32 length in the server's order, bytes}.
// A secret block (a password digest) shows as "x" bytes in the send trace.
void put_block(Buffer* b, const SysCatBlock* block, bool secret = false) {
  // A null block is sent as an empty one: object size 4 and length 0. A 16-byte digest is sent as
  // 20, then 16, then its 16 bytes.
  uint32_t n = block ? block->length : 0;
  // Bounds n so that n + 4 cannot wrap: 0xfffffffb + 4 = 0xffffffff is the largest object size a
  // uint32 holds.
  IDB_ASSERT(n <= 0xfffffffbu);
  IDB_ASSERT(n == 0 || block->bytes != nullptr);
  // The outer word is the object size (length word plus bytes) and the inner one the block length,
  // the layout split_block expects after Buffer_Get_obj.
  Buffer_Put_uint32(b, n + 4);
  Buffer_Put_uint32(b, n);
  if (n == 0) return;
  // The offset is taken before Extend, so it marks the first byte of the block's bytes rather than
  // the length words.
  const size_t offset = Buffer_Size(b);
  unsigned char* p = Buffer_Extend(b, n);
  // On a failed Extend nothing more is written; exchange tests Buffer_SendFailed before the
  // request is sent.
  if (!p) return;
  std::memcpy(p, block->bytes, n);
  // Only one secret range is kept per buffer; a second secret block in the same request would
  // replace the first.
  if (secret) {
    b->secret_offset = offset;
    b->secret_length = n;
  }
}

// Keeps the received bytes out of the hex-dump trace while it lives: the
// reply holds password digests.
class ConcealedReply {
 public:
  // tcp_conceal_received returns the setting it replaces, which the destructor puts back, so an
  // early return or a nested use leaves the trace state as it was found.
  explicit ConcealedReply(bool on = true) : before_(tcp_conceal_received(on)) {}
  ~ConcealedReply() { tcp_conceal_received(before_); }
  // Copying is deleted so the saved setting is restored exactly once.
  ConcealedReply(const ConcealedReply&) = delete;
  ConcealedReply& operator=(const ConcealedReply&) = delete;

 private:
  // The concealment setting in force before this object was built.
  bool before_;
};

// Decodes a 32-bit word in the server's byte order on any host; e.g. bytes 00 00 01 02 give 0x102
// from a big-endian server and 0x02010000 otherwise.
uint32_t word_from_server(const Buffer* b, const unsigned char* p) {
  if (b->remote_byte_order == BYTE_ORDER_BE)
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
  // Any byte order other than BYTE_ORDER_BE is read as little-endian.
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 |
         p[0];
}

// The 16-bit counterpart of word_from_server; bytes 01 02 give 0x102 from a big-endian server and
// 0x201 otherwise.
uint16_t half_from_server(const Buffer* b, const unsigned char* p) {
  if (b->remote_byte_order == BYTE_ORDER_BE) return static_cast<uint16_t>(p[0] << 8 | p[1]);
  return static_cast<uint16_t>(p[1] << 8 | p[0]);
}

// A block decoded from its object: the bytes stay in the message.
struct BlockView {
  // False for an absent block, an empty one, or an object too small to hold a length word.
  bool present = false;
  uint32_t length = 0;
  // Points into the received message, so it is valid only until the buffer is reused; build_record
  // copies the bytes out.
  const unsigned char* bytes = nullptr;
};

// Splits an object into its block; a length word beyond the object is a
// decode failure. Objects of 1 to 3 bytes are left to the caller.
int split_block(Buffer* b, const unsigned char* obj, uint32_t size, BlockView* view) {
  *view = BlockView();
  // Objects of 0 to 3 bytes give an absent block with no failure; both unpackers reject sizes 1 to
  // 3 themselves before calling.
  if (size < 4) return 0;
  uint32_t n = word_from_server(b, obj);
  // Written as n > size - 4 rather than n + 4 > size so a length near 0xffffffff cannot wrap; an
  // object of 20 bytes allows a block of at most 16.
  if (n > size - 4) {
    debug_printf('P', 0, "%s: block length %u exceeds its object of %u bytes", b->op_name ? b->op_name : "catalog", n,
                 size);
    // Marks the buffer's decode state instead of setting a status, so the caller's next decoded()
    // check reports it as a codec failure.
    b->recv_decode_failed = -1;
    return -1;
  }
  // A zero length is treated as no block, matching what put_block sends for a null one.
  if (n == 0) return 0;
  view->present = true;
  view->length = n;
  view->bytes = obj + 4;
  return 0;
}

// One heap block: the record first, then a block header, the name and the
// block's bytes. Fills the pointers; null when the allocation failed.
template <typename Record>
Record* build_record(const char* unpack, const Record& fields, const char* name, size_t name_len,
                     const BlockView& block, const char** name_out, const SysCatBlock** block_out) {
  // Layout of the single allocation: record, block header at the next SysCatBlock boundary, name,
  // then block bytes. With a 20-byte record, 8-byte alignment, a 16-byte header, name "abc" and a
  // 16-byte block: at_block 24, at_name 40, at_bytes 44, total 60.
  size_t at_block = round_up(sizeof(Record), alignof(SysCatBlock));
  size_t at_name = at_block + (block.present ? sizeof(SysCatBlock) : 0);
  size_t at_bytes = at_name + name_len + 1;
  size_t total = at_bytes + block.length;
  // The record, its name and its block bytes share this one allocation, so they are released
  // together through the record pointer.
  unsigned char* p = static_cast<unsigned char*>(idb__malloc(total));
  if (!p) {
    debug_printf('P', 0, "%s failed: heap overflow (%u bytes)", unpack, static_cast<unsigned>(total));
    IDB_FAIL(S_SYSTEM, ENOMEM);
    return nullptr;
  }
  Record* r = reinterpret_cast<Record*>(p);
  *r = fields;
  char* name_copy = reinterpret_cast<char*>(p + at_name);
  std::memcpy(name_copy, name, name_len);
  // get_name's length excludes the NUL, so the terminator is added here in the byte reserved by
  // name_len + 1.
  name_copy[name_len] = '\0';
  *name_out = name_copy;
  *block_out = nullptr;
  if (block.present) {
    SysCatBlock* header = reinterpret_cast<SysCatBlock*>(p + at_block);
    std::memcpy(p + at_bytes, block.bytes, block.length);
    // The header points at bytes inside the same allocation, so the block stays valid as long as
    // the record does.
    header->length = block.length;
    header->bytes = p + at_bytes;
    *block_out = header;
  }
  return r;
}

// A string of the reply: its text and length without the NUL.
int get_name(Buffer* b, const char** text, size_t* len) {
  size_t n = 0;
  // On failure the length is reported as 0 and -1 returned; the decode state keeps the fault for
  // the caller's decoded() check.
  if (Buffer_Get_counted_str_len(b, text, &n) != 0) {
    *len = 0;
    return -1;
  }
  *len = n ? n - 1 : 0;
  return 0;
}

// ---- records on the wire ----

void pack_user(Buffer* b, const SysCatUser* u) {
  // Field order must match SysCat__unpack_user: uid, name, alignment to 4, password block, flags.
  Buffer_Put_uint32(b, u->uid);
  Buffer_Put_str(b, u->name ? u->name : "");
  // Aligns the stream to 4 so the block's length words start on a word boundary, as the reader's
  // Buffer_Get_align(b, 4) expects.
  Buffer_Put_align(b, 4);
  // The password is marked secret so its bytes are hidden in the send trace.
  put_block(b, u->password, true);
  Buffer_Put_int32(b, u->flags);
}

}  // namespace

SysCatUser* SysCat__unpack_user(Buffer* b) {
  // Reads unpacked values into a local first; the heap record is built only after all reads
  // succeed, so nothing is allocated for a failed decode.
  SysCatUser fields = {};
  const char* name = nullptr;
  size_t name_len = 0;
  const unsigned char* obj = nullptr;
  uint32_t size = 0;
  BlockView block;
  // Reads here are not checked one by one; failures accumulate in the decode state and are tested
  // once by decoded().
  Buffer_Get_uint32(b, &fields.uid);
  get_name(b, &name, &name_len);
  Buffer_Get_align(b, 4);
  // A failed Get_obj leaves the block absent; the failure itself is caught by the decoded() check
  // below.
  if (Buffer_Get_obj(b, &obj, &size) == 0) {
    // Size 0 means no password; sizes 1 to 3 cannot hold the length word and are a decode failure.
    if (size != 0 && size < 4) {
      debug_printf('P', 0, "SysCat__unpack_user(uid=%u) failed: inconsistent size (%u)", fields.uid, size);
      b->recv_decode_failed = -1;
    } else {
      split_block(b, obj, size, &block);
    }
  }
  Buffer_Get_int32(b, &fields.flags);
  // Checked before allocating, so a failed decode returns null without a heap block to release.
  if (decoded(b) != 0) return nullptr;
  // name and block still point into the received message; build_record copies them and writes the
  // new pointers into fields.name and fields.password.
  SysCatUser* r = build_record("SysCat__unpack_user()", fields, name, name_len, block, &fields.name, &fields.password);
  if (r) {
    // The record was copied before build_record set these, so the pointers into the record's own
    // allocation are stored here.
    r->name = fields.name;
    r->password = fields.password;
  }
  return r;
}

namespace {

// Group layout is gid, name, flags with no alignment and no block; SysCat__unpack_group reads the
// same order.
void pack_group(Buffer* b, const SysCatGroup* g) {
  Buffer_Put_uint32(b, g->gid);
  Buffer_Put_str(b, g->name ? g->name : "");
  Buffer_Put_int32(b, g->flags);
}

}  // namespace

// Same pattern as SysCat__unpack_user without a block: decode into a local, check once, then copy
// into one heap block.
SysCatGroup* SysCat__unpack_group(Buffer* b) {
  SysCatGroup fields = {};
  const char* name = nullptr;
  size_t name_len = 0;
  Buffer_Get_uint32(b, &fields.gid);
  get_name(b, &name, &name_len);
  Buffer_Get_int32(b, &fields.flags);
  if (decoded(b) != 0) return nullptr;
  // A group has no block; `none` only receives the null that build_record writes for an absent
  // block.
  const SysCatBlock* none = nullptr;
  SysCatGroup* r = build_record("SysCat__unpack_group()", fields, name, name_len, BlockView(), &fields.name, &none);
  if (r) r->name = fields.name;
  return r;
}

namespace {

int pack_collate(Buffer* b, const SysCatCollate* c) {
  // The type is checked before any field is put, so a bad type leaves only the request header in
  // the buffer and add_call returns without sending.
  if (c->type != SysCollate_BYTEMAP) {
    debug_printf('P', 0, "SysCat__pack_collate(id=%d) failed: unknown type %d", static_cast<int>(c->id),
                 static_cast<int>(c->type));
    IDB_FAIL(S_BAD, 0);
    return -1;
  }
  Buffer_Put_uint32(b, c->id);
  Buffer_Put_str(b, c->name ? c->name : "");
  Buffer_Put_uint32(b, c->type);
  Buffer_Put_int32(b, c->reserved1);
  Buffer_Put_uint32(b, c->reserved2);
  // Aligns to 4 before the map block, matching the Buffer_Get_align in SysCat__unpack_collate.
  Buffer_Put_align(b, 4);
  put_block(b, c->map);
  return 0;
}

}  // namespace

SysCatCollate* SysCat__unpack_collate(Buffer* b) {
  SysCatCollate fields = {};
  const char* name = nullptr;
  size_t name_len = 0;
  BlockView block;
  Buffer_Get_uint32(b, &fields.id);
  get_name(b, &name, &name_len);
  Buffer_Get_uint32(b, &fields.type);
  Buffer_Get_int32(b, &fields.reserved1);
  Buffer_Get_uint32(b, &fields.reserved2);
  // The fixed fields are checked first so the type tested below was actually read.
  if (decoded(b) != 0) return nullptr;
  // An unknown type is refused with S_BAD before the map is read, since only a byte map layout is
  // handled.
  if (fields.type != SysCollate_BYTEMAP) {
    debug_printf('P', 0, "SysCat__unpack_collate(id=%d) failed: unknown type %d", static_cast<int>(fields.id),
                 static_cast<int>(fields.type));
    IDB_FAIL(S_BAD, 0);
    return nullptr;
  }
  const unsigned char* obj = nullptr;
  uint32_t size = 0;
  // Alignment and object are read only after the type is accepted, mirroring the order
  // pack_collate writes them.
  Buffer_Get_align(b, 4);
  Buffer_Get_obj(b, &obj, &size);
  if (decoded(b) != 0) return nullptr;
  // Sizes 1 to 3 cannot hold a length word; here they are reported as S_BAD, whereas
  // SysCat__unpack_user reports them as a codec failure.
  if (size != 0 && size < 4) {
    debug_printf('P', 0, "SysCat__unpack_collate(id=%d) failed: inconsistent size (%u)", static_cast<int>(fields.id),
                 size);
    IDB_FAIL(S_BAD, 0);
    return nullptr;
  }
  split_block(b, obj, size, &block);
  // split_block flags a length word larger than its object in the decode state, which this check
  // turns into a failure.
  if (decoded(b) != 0) return nullptr;
  // The map bytes are copied into the record's allocation, so the returned record does not depend
  // on the buffer.
  SysCatCollate* r = build_record("SysCat__unpack_collate()", fields, name, name_len, block, &fields.name, &fields.map);
  if (r) {
    r->name = fields.name;
    r->map = fields.map;
  }
  return r;
}

namespace {

void trace_name(const char* label, const char* value) {
  // A null value is printed as an empty string.
  debug_printf('P', 2, " %s = \"%s\"", label, value ? value : "");
}

void trace_server(int server_id) { debug_printf('P', 2, " server_id = %d", server_id); }

void trace_db(int db_hndl) { debug_printf('P', 2, " db_hndl = %d", db_hndl); }

// The common shape of the record calls that send one record and read an
// assigned id, or nothing.
template <typename Pack>
int add_call(const char* name, int server_id, int op, Pack pack, uint32_t* id_out, const char* id_label) {
  // Common path: find server and start request, put the arguments, exchange, then optionally read
  // the assigned id.
  ServerEntry* e = nullptr;
  Buffer* b = begin_call(name, server_id, op, &e);
  if (!b) return -1;
  // A nonzero return from pack abandons the request unsent; among the callers only pack_collate
  // can fail.
  if (pack(b) != 0) return -1;
  if (exchange(e) != 0) return -1;
  // With id_out null nothing after the status is read; upd, del and the other calls that pass null
  // expect no data.
  if (id_out) {
    if (read_id(b, id_out) != 0) return -1;
    // The id is cast to int for the trace only; the stored value stays unsigned.
    debug_printf('P', 2, " %s = %d", id_label, static_cast<int>(*id_out));
  }
  return 0;
}

}  // namespace

// ---- connection calls ----

int SysCat_open(const char* host, const char* service) {
  // The trace lines are written only when idb__trace_call enables tracing for this level.
  if (idb__trace_call('P', 2, "SysCat_open()")) {
    trace_name("host", host);
    trace_name("service", service);
  }
  IDB_ASSERT(host != nullptr);
  IDB_ASSERT(service != nullptr);
  StatusArray status = {};
  // Attach failures return -1; the status array is passed to idb__attach_server and not read again
  // here.
  ServerEntry* e = idb__attach_server(host, service, status);
  if (!e) return -1;
  // A server without the catalog capability is released and 0 returned, not -1; the last status
  // tells this case apart from success.
  if (!(e->capabilities & CAP_CATALOG)) {
    debug_printf('P', 1, "SysCat_Open() note: server does not have catalog capabilities, server_id=%d", e->server_id);
    idb__release_server(e);
    IDB_FAIL(S_REMOTE, REMOTE_CAPABILITY);
    return 0;
  }
  trace_server(e->server_id);
  return e->server_id;
}

int SysCat_close(int server_id) {
  if (idb__trace_call('P', 2, "SysCat_close()")) trace_server(server_id);
  // Repeats catalog_entry's checks with this call's own name in the message; no request is sent,
  // the server is only released.
  ClientContext* c = idb__get_client(0);
  ServerEntry* e = c ? idb__find_server(c, server_id) : nullptr;
  if (!e) {
    debug_printf('P', 0, "SysCat_close() failed: unknown server_id %d", server_id);
    IDB_FAIL(S_REMOTE, REMOTE_SERVER_ID);
    return -1;
  }
  // A server without the catalog capability is not released by this call.
  if (!(e->capabilities & CAP_CATALOG)) {
    IDB_FAIL(S_REMOTE, REMOTE_CAPABILITY);
    return -1;
  }
  idb__release_server(e);
  return 0;
}

int SysCat_attach(int dbid) {
  if (idb__trace_call('P', 2, "SysCat_attach()")) debug_printf('P', 2, " dbid = %d", dbid);
  // Finds the server through an existing database context rather than attaching a new one; nothing
  // is released on any path.
  DbContext* ctx = idb__find_context(dbid);
  if (!ctx) {
    IDB_FAIL(S_BADID, 0);
    return -1;
  }
  // A context without a server returns -1 without setting a status here.
  if (!ctx->server) return -1;
  // As in SysCat_open, a server lacking the capability yields 0 with REMOTE_CAPABILITY set.
  if (!(ctx->server->capabilities & CAP_CATALOG)) {
    debug_printf('P', 1, "SysCat_attach() note: server does not have catalog capabilities, server_id=%d",
                 ctx->server->server_id);
    IDB_FAIL(S_REMOTE, REMOTE_CAPABILITY);
    return 0;
  }
  trace_server(ctx->server->server_id);
  return ctx->server->server_id;
}

// ---- node level ----

int SysCat_add_user(int server_id, SysCatUser* user) {
  IDB_ASSERT(user != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_user()")) {
    trace_server(server_id);
    trace_name("usr->name", user->name);
  }
  // The uid the server assigns is written back into user->uid on success.
  return add_call(
      "SysCat_add_user()", server_id, OP_ADD_USER,
      [&](Buffer* b) {
        // pack_user marks the password block secret, so it stays out of the send trace.
        pack_user(b, user);
        return 0;
      },
      &user->uid, "usr->uid");
}

namespace {

SysCatUser* get_user(const char* name, int server_id, int op, const char* by_name, int32_t by_id) {
  ServerEntry* e = nullptr;
  Buffer* b = begin_call(name, server_id, op, &e);
  if (!b) return nullptr;
  // A non-null by_name selects lookup by name; otherwise by_id is sent.
  if (by_name)
    Buffer_Put_str(b, by_name);
  else
    Buffer_Put_int32(b, by_id);
  // Built after the request and before exchange, so the reply holding the digest is hidden from
  // the receive trace; its destructor runs at return, after decoding.
  ConcealedReply concealed;
  if (exchange(e) != 0) return nullptr;
  // The returned record owns copies of the name and digest, so it outlives the buffer.
  SysCatUser* u = SysCat__unpack_user(b);
  if (u) debug_printf('P', 2, " usr->uid = %d", static_cast<int>(u->uid));
  return u;
}

}  // namespace

SysCatUser* SysCat_get_user_by_name(int server_id, const char* name) {
  IDB_ASSERT(name != nullptr);
  if (idb__trace_call('P', 2, "SysCat_get_user_by_name()")) {
    trace_server(server_id);
    trace_name("name", name);
  }
  // by_id is ignored when a name is given, so 0 is passed.
  return get_user("SysCat_get_user_by_name()", server_id, OP_GET_USER_BY_NAME, name, 0);
}

SysCatUser* SysCat_get_user_by_id(int server_id, int32_t id) {
  if (idb__trace_call('P', 2, "SysCat_get_user_by_id()")) {
    trace_server(server_id);
    debug_printf('P', 2, " id = %u", static_cast<unsigned>(id));
  }
  // A null name makes get_user send the id instead.
  return get_user("SysCat_get_user_by_id()", server_id, OP_GET_USER_BY_ID, nullptr, id);
}

int SysCat_upd_user(int server_id, const SysCatUser* user) {
  IDB_ASSERT(user != nullptr);
  if (idb__trace_call('P', 2, "SysCat_upd_user()")) {
    trace_server(server_id);
    trace_name("usr->name", user->name);
  }
  // The whole record, password block included, is sent; the reply carries no data after the
  // status.
  return add_call(
      "SysCat_upd_user()", server_id, OP_UPD_USER,
      [&](Buffer* b) {
        pack_user(b, user);
        return 0;
      },
      nullptr, nullptr);
}

int SysCat_del_user(int server_id, const SysCatUser* user) {
  IDB_ASSERT(user != nullptr);
  if (idb__trace_call('P', 2, "SysCat_del_user()")) {
    trace_server(server_id);
    trace_name("usr->name", user->name);
  }
  // Sends the full user record as for an update, not just the uid.
  return add_call(
      "SysCat_del_user()", server_id, OP_DEL_USER,
      [&](Buffer* b) {
        pack_user(b, user);
        return 0;
      },
      nullptr, nullptr);
}

int SysCat_add_db(int server_id, SysCatDb* db) {
  IDB_ASSERT(db != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_db()")) {
    trace_server(server_id);
    trace_name("db->name", db->name);
  }
  // The dbid sent is replaced by the id the server assigns.
  return add_call(
      "SysCat_add_db()", server_id, OP_ADD_DB,
      [&](Buffer* b) {
        Buffer_Put_uint32(b, db->dbid);
        Buffer_Put_str(b, db->name ? db->name : "");
        Buffer_Put_int32(b, db->flags);
        Buffer_Put_int32(b, db->reserved1);
        Buffer_Put_int32(b, db->reserved2);
        return 0;
      },
      &db->dbid, "db->dbid");
}

int SysCat_open_db_by_name(int server_id, const char* name, int32_t mask, int32_t flags) {
  IDB_ASSERT(name != nullptr);
  if (idb__trace_call('P', 2, "SysCat_open_db_by_name()")) {
    trace_server(server_id);
    trace_name("name", name);
    debug_printf('P', 2, " mask = %x", static_cast<unsigned>(mask));
    debug_printf('P', 2, " flags = %x", static_cast<unsigned>(flags));
  }
  ServerEntry* e = nullptr;
  // Unlike add_call, the reply data is a 16-bit handle, which is checked before being returned.
  Buffer* b = begin_call("SysCat_open_db_by_name()", server_id, OP_OPEN_DB_BY_NAME, &e);
  if (!b) return -1;
  Buffer_Put_str(b, name);
  Buffer_Put_int32(b, mask);
  Buffer_Put_int32(b, flags);
  if (exchange(e) != 0) return -1;
  uint16_t handle = 0;
  // The handle is 16 bits on the wire, so a returned handle lies in 1 to 65535.
  Buffer_Get_uint16(b, &handle);
  if (decoded(b) != 0) return -1;
  if (handle == 0) {
    // 0 addresses the node level: no database handle can have it.
    debug_printf('P', 0, "SysCat_open_db_by_name() failed: server returned database handle 0");
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return -1;
  }
  trace_db(handle);
  return handle;
}

int SysCat_close_db(int server_id, int db_hndl) {
  if (idb__trace_call('P', 2, "SysCat_close_db()")) {
    trace_server(server_id);
    trace_db(db_hndl);
  }
  return add_call(
      "SysCat_close_db()", server_id, OP_CLOSE_DB,
      [&](Buffer* b) {
        // The handle is truncated to 16 bits; e.g. 65537 would be sent as 1.
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        return 0;
      },
      nullptr, nullptr);
}

int SysCat_add_collate(int server_id, SysCatCollate* coll) {
  IDB_ASSERT(coll != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_collate()")) {
    trace_server(server_id);
    trace_name("coll->name", coll->name);
  }
  // pack_collate refuses anything but a byte map before sending; on success coll->id receives the
  // assigned id.
  return add_call(
      "SysCat_add_collate()", server_id, OP_ADD_COLLATE, [&](Buffer* b) { return pack_collate(b, coll); }, &coll->id,
      "coll->id");
}

namespace {

SysCatCollate* get_collate(const char* name, int server_id, int op, const char* by_name, uint32_t by_id) {
  ServerEntry* e = nullptr;
  Buffer* b = begin_call(name, server_id, op, &e);
  if (!b) return nullptr;
  // A non-null by_name selects lookup by name; otherwise by_id is sent.
  if (by_name)
    Buffer_Put_str(b, by_name);
  else
    Buffer_Put_uint32(b, by_id);
  // Unlike get_user, the reply is not concealed from the receive trace.
  if (exchange(e) != 0) return nullptr;
  SysCatCollate* c = SysCat__unpack_collate(b);
  if (c) debug_printf('P', 2, " coll->id = %d", static_cast<int>(c->id));
  return c;
}

}  // namespace

SysCatCollate* SysCat_get_collate_by_name(int server_id, const char* name) {
  IDB_ASSERT(name != nullptr);
  if (idb__trace_call('P', 2, "SysCat_get_coll_by_name()")) {
    trace_server(server_id);
    trace_name("name", name);
  }
  return get_collate("SysCat_get_coll_by_name()", server_id, OP_GET_COLLATE_BY_NAME, name, 0);
}

SysCatCollate* SysCat_get_collate_by_id(int server_id, uint32_t id) {
  if (idb__trace_call('P', 2, "SysCat_get_collate_by_id()")) {
    trace_server(server_id);
    debug_printf('P', 2, " id = %u", id);
  }
  return get_collate("SysCat_get_collate_by_id()", server_id, OP_GET_COLLATE_BY_ID, nullptr, id);
}

SysCatCollate* SysCat_get_client_collate_by_id(int server_id, uint32_t id) {
  if (idb__trace_call('P', 2, "SysCat_get_client_collate_by_id()")) {
    trace_server(server_id);
    debug_printf('P', 2, " id = %u", id);
  }
  // Uses its own op but the same reply decoding as the other collate lookups.
  return get_collate("SysCat_get_client_collate_by_id()", server_id, OP_GET_CLIENT_COLLATE_BY_ID, nullptr, id);
}

// ---- a database's catalog ----

int SysCat_add_group(int server_id, int db_hndl, SysCatGroup* grp) {
  IDB_ASSERT(grp != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_group()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    trace_name("grp->name", grp->name);
  }
  // Every database-level request starts with the 16-bit database handle before its record.
  return add_call(
      "SysCat_add_group()", server_id, OP_ADD_GROUP,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        pack_group(b, grp);
        return 0;
      },
      &grp->gid, "grp->gid");
}

SysCatGroup* SysCat_get_group_by_id(int server_id, int db_hndl, int32_t id) {
  if (idb__trace_call('P', 2, "SysCat_get_group_by_id()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " id = %u", static_cast<unsigned>(id));
  }
  ServerEntry* e = nullptr;
  Buffer* b = begin_call("SysCat_get_group_by_id()", server_id, OP_GET_GROUP_BY_ID, &e);
  if (!b) return nullptr;
  // Handle first, then the id; the reply is decoded by SysCat__unpack_group into one heap block.
  Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
  Buffer_Put_int32(b, id);
  if (exchange(e) != 0) return nullptr;
  SysCatGroup* g = SysCat__unpack_group(b);
  if (g) debug_printf('P', 2, " grp->gid = %d", static_cast<int>(g->gid));
  return g;
}

namespace {

// Shared by update and delete; `name` labels both the trace and the request.
int group_call(const char* name, int op, int server_id, int db_hndl, const SysCatGroup* grp) {
  IDB_ASSERT(grp != nullptr);
  if (idb__trace_call('P', 2, name)) {
    trace_server(server_id);
    trace_db(db_hndl);
    trace_name("grp->name", grp->name);
  }
  // No id is read back; the call succeeds on a zero catalog status alone.
  return add_call(
      name, server_id, op,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        pack_group(b, grp);
        return 0;
      },
      nullptr, nullptr);
}

// Shared by add and delete of a membership; both send handle, uid, gid.
int member_call(const char* name, int op, int server_id, int db_hndl, const SysCatMember* memb) {
  IDB_ASSERT(memb != nullptr);
  if (idb__trace_call('P', 2, name)) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " memb->uid = %d", static_cast<int>(memb->uid));
    debug_printf('P', 2, " memb->gid = %d", static_cast<int>(memb->gid));
  }
  return add_call(
      name, server_id, op,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, memb->uid);
        Buffer_Put_uint32(b, memb->gid);
        return 0;
      },
      nullptr, nullptr);
}

// Shared by add and delete of a privilege; both send handle, gid, tableid and the privilege word.
int privilege_call(const char* name, int op, int server_id, int db_hndl, const SysCatPrivilege* priv) {
  IDB_ASSERT(priv != nullptr);
  if (idb__trace_call('P', 2, name)) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " priv->gid = %d", static_cast<int>(priv->gid));
    debug_printf('P', 2, " priv->tableid = %d", static_cast<int>(priv->tableid));
  }
  return add_call(
      name, server_id, op,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, priv->gid);
        Buffer_Put_uint32(b, priv->tableid);
        Buffer_Put_int32(b, priv->priv);
        return 0;
      },
      nullptr, nullptr);
}

}  // namespace

// These wrappers differ only in name and op; all checks and tracing happen in the shared helpers.
int SysCat_upd_group(int server_id, int db_hndl, const SysCatGroup* grp) {
  return group_call("SysCat_upd_group()", OP_UPD_GROUP, server_id, db_hndl, grp);
}

int SysCat_del_group(int server_id, int db_hndl, const SysCatGroup* grp) {
  return group_call("SysCat_del_group()", OP_DEL_GROUP, server_id, db_hndl, grp);
}

int SysCat_add_member(int server_id, int db_hndl, const SysCatMember* memb) {
  return member_call("SysCat_add_member()", OP_ADD_MEMBER, server_id, db_hndl, memb);
}

int SysCat_del_member(int server_id, int db_hndl, const SysCatMember* memb) {
  return member_call("SysCat_del_member()", OP_DEL_MEMBER, server_id, db_hndl, memb);
}

int SysCat_add_privilege(int server_id, int db_hndl, const SysCatPrivilege* priv) {
  return privilege_call("SysCat_add_privilege()", OP_ADD_PRIVILEGE, server_id, db_hndl, priv);
}

int SysCat_del_privilege(int server_id, int db_hndl, const SysCatPrivilege* priv) {
  return privilege_call("SysCat_del_privilege()", OP_DEL_PRIVILEGE, server_id, db_hndl, priv);
}

int SysCat_add_column(int server_id, int db_hndl, SysCatColumn* col) {
  IDB_ASSERT(col != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_column()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    trace_name("col->name", col->name);
  }
  // Field order here is the wire layout; col->colid is replaced by the assigned id on success.
  return add_call(
      "SysCat_add_column()", server_id, OP_ADD_COLUMN,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, col->colid);
        Buffer_Put_uint32(b, col->reserved1);
        Buffer_Put_str(b, col->name ? col->name : "");
        // The type travels as a single byte, so only its low 8 bits are sent.
        Buffer_Put_uint8(b, col->type);
        Buffer_Put_uint32(b, col->size);
        Buffer_Put_uint32(b, col->count);
        Buffer_Put_int32(b, col->reserved2);
        Buffer_Put_uint32(b, col->format);
        return 0;
      },
      &col->colid, "col->colid");
}

int SysCat_add_index(int server_id, int db_hndl, SysCatIndex* ind) {
  IDB_ASSERT(ind != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_index()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    trace_name("ind->name", ind->name);
  }
  // ind->idxid is sent and then replaced by the assigned id on success.
  return add_call(
      "SysCat_add_index()", server_id, OP_ADD_INDEX,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, ind->idxid);
        Buffer_Put_uint32(b, ind->tableid);
        Buffer_Put_str(b, ind->name ? ind->name : "");
        Buffer_Put_uint32(b, ind->reserved1);
        Buffer_Put_int32(b, ind->kind);
        // The segment count is sent as one byte.
        Buffer_Put_uint8(b, ind->segments);
        Buffer_Put_uint32(b, ind->reserved2);
        return 0;
      },
      &ind->idxid, "ind->idxid");
}

int SysCat_add_indexseg(int server_id, int db_hndl, const SysCatIndexSeg* seg) {
  IDB_ASSERT(seg != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_indexseg()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " seg->idxid = %d", static_cast<int>(seg->idxid));
    debug_printf('P', 2, " seg->idx = %d", seg->idx);
  }
  // Segments get no assigned id; the index id and position identify them.
  return add_call(
      "SysCat_add_indexseg()", server_id, OP_ADD_INDEXSEG,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, seg->idxid);
        Buffer_Put_uint8(b, seg->idx);
        Buffer_Put_uint32(b, seg->colid);
        Buffer_Put_uint32(b, seg->length);
        Buffer_Put_int32(b, seg->reserved);
        return 0;
      },
      nullptr, nullptr);
}

int SysCat_add_table(int server_id, int db_hndl, SysCatTable* tbl) {
  IDB_ASSERT(tbl != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_table()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    trace_name("tbl->name", tbl->name);
  }
  // tbl->tableid is replaced by the assigned id on success.
  return add_call(
      "SysCat_add_table()", server_id, OP_ADD_TABLE,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, tbl->tableid);
        Buffer_Put_uint32(b, tbl->reserved1);
        Buffer_Put_str(b, tbl->name ? tbl->name : "");
        Buffer_Put_uint32(b, tbl->reserved2);
        Buffer_Put_int32(b, tbl->flags);
        // The column, path and index counts are sent as 16-bit values.
        Buffer_Put_int16(b, tbl->columns);
        Buffer_Put_int16(b, tbl->paths);
        Buffer_Put_int16(b, tbl->indexes);
        Buffer_Put_int32(b, tbl->reserved3);
        return 0;
      },
      &tbl->tableid, "tbl->tableid");
}

int SysCat_add_tablecolumn(int server_id, int db_hndl, const SysCatTableColumn* tblcol) {
  IDB_ASSERT(tblcol != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_tablecolumn()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " tblcol->tableid = %d", static_cast<int>(tblcol->tableid));
    debug_printf('P', 2, " tblcol->colid = %d", static_cast<int>(tblcol->colid));
    debug_printf('P', 2, " tblcol->idx = %d", static_cast<int>(tblcol->idx));
  }
  // Adds one column to a table at position idx; no id comes back.
  return add_call(
      "SysCat_add_tablecolumn()", server_id, OP_ADD_TABLECOLUMN,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, tblcol->tableid);
        Buffer_Put_uint32(b, tblcol->colid);
        Buffer_Put_uint32(b, tblcol->idx);
        Buffer_Put_int32(b, tblcol->key);
        return 0;
      },
      nullptr, nullptr);
}

int SysCat_add_tablepath(int server_id, int db_hndl, const SysCatTablePath* tblpath) {
  IDB_ASSERT(tblpath != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_tablepath()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " tblpath->tableid = %d", static_cast<int>(tblpath->tableid));
    debug_printf('P', 2, " tblpath->idx = %d", static_cast<int>(tblpath->idx));
    debug_printf('P', 2, " tblpath->colid = %d", static_cast<int>(tblpath->colid));
    // sortcolid is traced only when nonzero but is always sent.
    if (tblpath->sortcolid != 0) debug_printf('P', 2, " tblpath->sortcolid = %d", static_cast<int>(tblpath->sortcolid));
  }
  return add_call(
      "SysCat_add_tablepath()", server_id, OP_ADD_TABLEPATH,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, tblpath->tableid);
        Buffer_Put_uint32(b, tblpath->idx);
        Buffer_Put_uint32(b, tblpath->colid);
        Buffer_Put_uint32(b, tblpath->reltableid);
        Buffer_Put_uint32(b, tblpath->relidx);
        Buffer_Put_uint32(b, tblpath->relcolid);
        Buffer_Put_uint32(b, tblpath->sortcolid);
        return 0;
      },
      nullptr, nullptr);
}

int SysCat_add_tableindex(int server_id, int db_hndl, const SysCatTableIndex* tblidx) {
  IDB_ASSERT(tblidx != nullptr);
  if (idb__trace_call('P', 2, "SysCat_add_tableindex()")) {
    trace_server(server_id);
    trace_db(db_hndl);
    debug_printf('P', 2, " tblidx->tableid = %d", static_cast<int>(tblidx->tableid));
    debug_printf('P', 2, " tblidx->idxid = %d", static_cast<int>(tblidx->idxid));
  }
  // No id is read back for a table index.
  return add_call(
      "SysCat_add_tableindex()", server_id, OP_ADD_TABLEINDEX,
      [&](Buffer* b) {
        Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
        Buffer_Put_uint32(b, tblidx->tableid);
        Buffer_Put_uint32(b, tblidx->idxid);
        Buffer_Put_uint32(b, tblidx->collid);
        Buffer_Put_uint32(b, tblidx->reserved);
        return 0;
      },
      nullptr, nullptr);
}

// ---- generic queries ----

namespace {

// Fields point into the received message until SysCat__unpack_resultset copies the names into its
// own block.
struct ColumnView {
  const char* name;
  size_t name_len;
  uint8_t type;
  int32_t word;
  uint32_t size;
};

}  // namespace

// Reads the header and column descriptors, bounds them against the remaining reply, then builds
// one heap block holding the set, its descriptors and all names.
SysCatResultSet* SysCat__unpack_resultset(Buffer* b, int server_id) {
  uint16_t handle = 0;
  const char* table = nullptr;
  size_t table_len = 0;
  int32_t word = 0;
  uint32_t columns = 0, rows = 0, names_total = 0;
  // Header order: query handle, table name, a word, column count, row count, total bytes of column
  // names.
  Buffer_Get_uint16(b, &handle);
  get_name(b, &table, &table_len);
  Buffer_Get_int32(b, &word);
  Buffer_Get_uint32(b, &columns);
  Buffer_Get_uint32(b, &rows);
  Buffer_Get_uint32(b, &names_total);
  if (decoded(b) != 0) return nullptr;
  // The announced counts must fit in what the reply still holds.
  if (columns > remaining(b) / kMinColumnBytes || names_total > remaining(b)) {
    debug_printf('P', 0, "SysCat__unpack_resultset() failed: %u columns with %u bytes of names in %u bytes", columns,
                 names_total, static_cast<unsigned>(remaining(b)));
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return nullptr;
  }
  // The earlier bound keeps this vector small: each column needs at least kMinColumnBytes, so 120
  // remaining bytes allow at most 10 columns.
  std::vector<ColumnView> cols(columns);
  size_t names = 0;
  // Reads are unchecked inside the loop; the decode state is tested once after it.
  for (ColumnView& c : cols) {
    get_name(b, &c.name, &c.name_len);
    Buffer_Get_uint8(b, &c.type);
    Buffer_Get_int32(b, &c.word);
    Buffer_Get_uint32(b, &c.size);
    // Counts each name with its NUL, the space it takes in the block.
    names += c.name_len + 1;
  }
  if (decoded(b) != 0) return nullptr;
  // names_total is an upper bound: fewer name bytes than announced are accepted, more are a codec
  // failure.
  if (names > names_total) {
    debug_printf('P', 0, "SysCat__unpack_resultset() failed: names of %u bytes, %u announced",
                 static_cast<unsigned>(names), names_total);
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return nullptr;
  }
  // Layout: set, descriptors at the next SysCatColDesc boundary, table name, then column names.
  // Table "t" with columns "a", "bb" and "" needs 2 + 2 + 3 + 1 = 8 bytes of text.
  size_t at_cols = round_up(sizeof(SysCatResultSet), alignof(SysCatColDesc));
  size_t at_names = at_cols + columns * sizeof(SysCatColDesc);
  size_t total = at_names + table_len + 1 + names;
  unsigned char* p = static_cast<unsigned char*>(idb__malloc(total));
  if (!p) {
    debug_printf('P', 0, "SysCat__unpack_resultset() failed: heap overflow (%u bytes)", static_cast<unsigned>(total));
    IDB_FAIL(S_SYSTEM, ENOMEM);
    return nullptr;
  }
  // SysCat_close_query releases this whole block with one std::free.
  SysCatResultSet* rs = reinterpret_cast<SysCatResultSet*>(p);
  rs->cols = reinterpret_cast<SysCatColDesc*>(p + at_cols);
  char* text = reinterpret_cast<char*>(p + at_names);
  std::memcpy(text, table, table_len);
  text[table_len] = '\0';
  rs->table_name = text;
  // Moves past the table name and its NUL to where the first column name goes.
  text += table_len + 1;
  for (uint32_t i = 0; i < columns; ++i) {
    std::memcpy(text, cols[i].name, cols[i].name_len);
    text[cols[i].name_len] = '\0';
    rs->cols[i].col_name = text;
    rs->cols[i].col_type = cols[i].type;
    rs->cols[i].col_word = cols[i].word;
    rs->cols[i].col_size = cols[i].size;
    text += cols[i].name_len + 1;
  }
  rs->word = word;
  rs->col_count = columns;
  rs->row_count = rows;
  // Kept so SysCat_fetch and SysCat_close_query can find the server from the set alone.
  rs->server_id = server_id;
  // The handle the server gave the query; each fetch and the close send it back.
  rs->qry_hndl = handle;
  return rs;
}

namespace {

// Alignment of a value of a column type inside the row block.
size_t value_alignment(uint8_t type) {
  // Types not listed, texts and INT8 among them, align to 1.
  switch (type) {
    case SysCol_INT16: return 2;
    case SysCol_INTEGER:
    case SysCol_BINARY:
    case SysCol_COUNTED:
    case SysCol_COUNTED2: return 4;
    default: return 1;
  }
}

// The object size a column type requires, or 0 for any size.
uint32_t required_size(uint8_t type) {
  // Other types, BINARY and texts among them, accept any size.
  switch (type) {
    case SysCol_INT8: return 1;
    case SysCol_INT16: return 2;
    case SysCol_INTEGER: return 4;
    default: return 0;
  }
}

// Text values get a NUL after their bytes in the row and are mapped to the local code set.
bool is_text(uint8_t type) { return type == SysCol_CHAR || type == SysCol_VARCHAR || type == SysCol_STRING; }

// Before a row is built, each value is either null or points into the received message.
struct ValueView {
  bool null;
  const unsigned char* bytes;
  uint32_t size;
};

// Reads the null flag and the bytes of each column's value. `data` receives
// the bytes the values take in the row (alignment and text terminators
// counted), `announced` the bytes they carry. A fault is left in the buffer's
// decode state.
void read_values(Buffer* b, const SysCatResultSet* rs, std::vector<ValueView>& values, size_t* data,
                 size_t* announced) {
  // For a 3-byte text, an INT16 and an INTEGER, data grows 0 → 4 (3 + NUL) → 6 → round_up(6, 4) +
  // 4 = 12.
  for (uint32_t i = 0; i < values.size(); ++i) {
    uint8_t null_flag = 0;
    ValueView& v = values[i];
    // Each entry starts as null, so entries left after an early return are null rather than unset.
    v = ValueView{true, nullptr, 0};
    // A read failure ends the loop; the decode state carries it to the caller's decoded() check.
    if (Buffer_Get_uint8(b, &null_flag) != 0) return;
    if (null_flag != 0) continue;
    // A zero flag means a value follows as a counted object.
    if (Buffer_Get_obj(b, &v.bytes, &v.size) != 0) return;
    v.null = false;
    uint8_t type = rs->cols[i].col_type;
    uint32_t need = required_size(type);
    // Fixed sizes are enforced because fill_row reads exactly 2 or 4 bytes to convert INT16 and
    // INTEGER; an INTEGER of 2 bytes is refused.
    if (need != 0 && v.size != need) {
      debug_printf('P', 0, "SysCat__unpack_result() failed: value of %u bytes for column \"%s\" of type %d", v.size,
                   rs->cols[i].col_name, type);
      b->recv_decode_failed = -1;
      return;
    }
    *announced += v.size;
    // Alignment before the value, and a NUL after a text.
    *data = round_up(*data, value_alignment(type)) + v.size + (is_text(type) ? 1 : 0);
  }
}

// Copies the values into the row's data area from `at` on, texts mapped to
// the local code set and numbers to the local byte order; 0, or -1 when a
// text could not be mapped.
int fill_row(Buffer* b, const SysCatResultSet* rs, const std::vector<ValueView>& values, SysCatRow* row,
             unsigned char* p, size_t at) {
  // Walks the values with the same alignment and NUL rules as read_values, so every write stays
  // inside the `data` bytes sized there.
  for (uint32_t i = 0; i < values.size(); ++i) {
    const ValueView& v = values[i];
    SysCatValue& out = row->values[i];
    if (v.null) {
      out.value = nullptr;
      out.length = 0;
      continue;
    }
    uint8_t type = rs->cols[i].col_type;
    // Same rounding as read_values, so offsets match what was counted.
    at = round_up(at, value_alignment(type));
    unsigned char* dst = p + at;
    // A zero-size value copies nothing.
    if (v.size) std::memcpy(dst, v.bytes, v.size);
    if (is_text(type)) {
      // Writes into the byte read_values reserved for the terminator.
      dst[v.size] = '\0';
      // The mapping covers v.size bytes, leaving the NUL in place.
      if (Buffer_MapRemoteCharset(b, dst, v.size) != 0) return -1;
    } else if (type == SysCol_INT16) {
      // Converted in place; memcpy stores the host-order value without an aligned or type-punned
      // store.
      int16_t n = static_cast<int16_t>(half_from_server(b, dst));
      std::memcpy(dst, &n, 2);
    } else if (type == SysCol_INTEGER) {
      int32_t n = static_cast<int32_t>(word_from_server(b, dst));
      std::memcpy(dst, &n, 4);
    }
    out.value = dst;
    // The length excludes a text's NUL.
    out.length = v.size;
    at += v.size + (is_text(type) ? 1 : 0);
  }
  return 0;
}

}  // namespace

SysCatRow* SysCat__unpack_result(Buffer* b, const SysCatResultSet* rs) {
  // Row header: value count and total value bytes announced by the server.
  uint32_t columns = 0, values_total = 0;
  Buffer_Get_uint32(b, &columns);
  Buffer_Get_uint32(b, &values_total);
  if (decoded(b) != 0) return nullptr;
  // The count must equal the set's column count because rs->cols is indexed by value position;
  // each value takes at least its null flag, so the count is also bounded by the remaining bytes.
  if (columns != rs->col_count || columns > remaining(b) / kMinValueBytes || values_total > remaining(b)) {
    debug_printf('P', 0, "SysCat__unpack_result() failed: %u columns (%u expected) with %u bytes of values in %u bytes",
                 columns, rs->col_count, values_total, static_cast<unsigned>(remaining(b)));
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return nullptr;
  }
  std::vector<ValueView> values(columns);
  size_t data = 0;
  size_t announced = 0;
  read_values(b, rs, values, &data, &announced);
  if (decoded(b) != 0) return nullptr;
  // values_total is an upper bound: fewer bytes than announced are accepted.
  if (announced > values_total) {
    debug_printf('P', 0, "SysCat__unpack_result() failed: values of %u bytes, %u announced",
                 static_cast<unsigned>(announced), values_total);
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return nullptr;
  }
  // Layout: row, value slots at the next SysCatValue boundary, then the data area.
  size_t at_values = round_up(sizeof(SysCatRow), alignof(SysCatValue));
  // The data area starts on a 4-byte boundary, the largest value alignment, so offsets rounded
  // relative to it stay aligned if the block is.
  size_t at_data = round_up(at_values + columns * sizeof(SysCatValue), 4);
  size_t total = at_data + data;
  unsigned char* p = static_cast<unsigned char*>(idb__malloc(total ? total : 1));
  if (!p) {
    debug_printf('P', 0, "SysCat__unpack_result() failed: heap overflow (%u bytes)", static_cast<unsigned>(total));
    IDB_FAIL(S_SYSTEM, ENOMEM);
    return nullptr;
  }
  SysCatRow* row = reinterpret_cast<SysCatRow*>(p);
  row->col_count = columns;
  row->values = reinterpret_cast<SysCatValue*>(p + at_values);
  // fill_row only fails when a text cannot be mapped; the block is released and a codec failure
  // reported.
  if (fill_row(b, rs, values, row, p, at_data) != 0) {
    std::free(p);
    IDB_FAIL(S_REMOTE, REMOTE_CODEC);
    return nullptr;
  }
  return row;
}

namespace {

// Prints the two fields that identify a query to the server.
void trace_resultset(const SysCatResultSet* rs) {
  debug_printf('P', 2, " resultset->server_id = %d", rs->server_id);
  debug_printf('P', 2, " resultset->qry_hndl = %d", rs->qry_hndl);
}

}  // namespace

// Starts a query and decodes only the result set's header and columns; rows are read one per
// SysCat_fetch.
SysCatResultSet* SysCat_select(int server_id, int db_hndl, uint32_t sys_id, uint16_t filter_id) {
  if (idb__trace_call('P', 2, "SysCat_select()")) {
    trace_server(server_id);
    // A handle of 0 addresses the node level and is traced as NULL.
    if (db_hndl == 0)
      debug_printf('P', 2, " db_hndl = NULL");
    else
      trace_db(db_hndl);
    debug_printf('P', 2, " sys_id = %d", static_cast<int>(sys_id));
    // Only SysSelect_ALL has a name in the trace; any other filter still goes to the server
    // unchanged.
    debug_printf('P', 2, " filter_id = %s", filter_id == SysSelect_ALL ? "SysSelect_ALL" : "** unknown **");
  }
  ServerEntry* e = nullptr;
  Buffer* b = begin_call("SysCat_select()", server_id, OP_SELECT, &e);
  if (!b) return nullptr;
  Buffer_Put_uint16(b, static_cast<uint16_t>(db_hndl));
  Buffer_Put_uint32(b, sys_id);
  Buffer_Put_uint16(b, filter_id);
  if (exchange(e) != 0) return nullptr;
  // server_id is stored in the set so later fetches and the close reach the same server.
  SysCatResultSet* rs = SysCat__unpack_resultset(b, server_id);
  if (rs) trace_resultset(rs);
  return rs;
}

namespace {

// Rows with a password column (the node's user table) hold digests.
bool holds_passwords(const SysCatResultSet* rs) {
  // Matches the exact column name "password"; columns with a null name are skipped.
  for (uint32_t i = 0; i < rs->col_count; ++i)
    if (rs->cols[i].col_name && std::strcmp(rs->cols[i].col_name, "password") == 0) return true;
  return false;
}

}  // namespace

SysCatRow* SysCat_fetch(SysCatResultSet* resultset) {
  IDB_ASSERT(resultset != nullptr);
  if (idb__trace_call('P', 2, "SysCat_fetch()")) trace_resultset(resultset);
  ServerEntry* e = nullptr;
  Buffer* b = begin_call("SysCat_fetch()", resultset->server_id, OP_FETCH, &e);
  if (!b) return nullptr;
  // Each call sends the query handle and decodes one row from the reply.
  Buffer_Put_uint16(b, resultset->qry_hndl);
  // Concealment is turned on only for result sets with a password column and lasts until after the
  // row is decoded.
  ConcealedReply concealed(holds_passwords(resultset));
  if (exchange(e) != 0) return nullptr;
  // The row is one heap block that the caller owns; it does not point into the result set.
  return SysCat__unpack_result(b, resultset);
}

int SysCat_close_query(SysCatResultSet* resultset) {
  IDB_ASSERT(resultset != nullptr);
  if (idb__trace_call('P', 2, "SysCat_close_query()")) trace_resultset(resultset);
  // The result set is the caller's no longer, whatever the server answers.
  ServerEntry* e = nullptr;
  // When the server cannot be found, no request is sent and rc stays -1.
  Buffer* b = begin_call("SysCat_close_query()", resultset->server_id, OP_CLOSE_QUERY, &e);
  int rc = -1;
  if (b) {
    Buffer_Put_uint16(b, resultset->qry_hndl);
    // The server's refusal only changes the return code; the set is released either way.
    rc = exchange(e) != 0 ? -1 : 0;
  }
  // Rows already fetched stay valid, since their values live in their own blocks.
  std::free(resultset);
  return rc;
}

// Process-wide through idb__library; it only hides the printed message in exchange, while the
// S_SYSCAT status is still set.
void SysCat_quiet_refusals(int on) { idb__library().quiet_refusals = on != 0; }
