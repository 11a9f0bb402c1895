/*
 * Builds outgoing protocol messages and decodes incoming ones, converting strings between the
 * local and remote charsets on the way. A send message is one block holding a 4-byte length header
 * and then the payload; every Put grows it through Buffer_Reserve and Buffer_Extend, and
 * Buffer_FinishSend seals it. A receive message is a block sized by Buffer_AllocRecv and consumed
 * front to back by the Get calls, which advance recv_offset. Either direction can use
 * caller-supplied storage instead of heap blocks. Failures are sticky flags: after one failure,
 * later Puts write nothing and the typed Gets return -1, until Buffer_ResetSend or the next
 * Buffer_AllocRecv clears the flag, so one check at the end covers a whole sequence.
 */
#include "database/client/buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/client/charmap.h"
#include "database/client/library.h"
#include "database/client/trace.h"

namespace {

// Largest payload a frame can carry.
constexpr size_t kMaxPayload = 0x7ffffff0u;
// Growth slack beyond what a request needs, in words.
constexpr size_t kSlackWords = 256;

// Handed out by the string readers on failure or for an empty string, so their output is never
// null.
const char kEmpty[] = "";

// The wire order works out to be the remote order. For example, local LE with remote BE gives
// swapped true and local_big false, so the wire is big-endian; both BE gives false != true, also
// big-endian; both LE gives little-endian.
bool big_endian_wire(const Buffer* b) {
  bool swapped = b->local_byte_order != b->remote_byte_order;
  bool local_big = b->local_byte_order == BYTE_ORDER_BE;
  return swapped != local_big;
}

// Writes the low Width bytes of v in wire order; when Extend fails nothing is written, and the
// send failure flag is already set.
template <size_t Width>
void put_uint(Buffer* b, uint64_t v) {
  unsigned char* p = Buffer_Extend(b, Width);
  if (!p) return;
  if (big_endian_wire(b)) {
    for (size_t i = Width; i-- > 0; v >>= 8) p[i] = static_cast<unsigned char>(v & 0xff);
  } else {
    for (size_t i = 0; i < Width; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v & 0xff);
  }
}

// Adds which operation was running, but only when one was set with Buffer_SetOpName.
void occurred(const Buffer* b, int level) {
  if (b->op_name) debug_printf('P', level, "Occurred during %s", b->op_name);
}

// Marks the receive side as failed and logs the offset where the expected item began.
void decode_fault(Buffer* b, const char* label, size_t offset) {
  b->recv_decode_failed = -1;
  debug_printf('P', 0, "Unable to decode message. Expected %s at offset %u", label, static_cast<unsigned>(offset));
  occurred(b, 0);
}

// Reads `Width` bytes as an unsigned value; -1 when they are not there.
template <size_t Width>
int get_uint(Buffer* b, const char* label, uint64_t* v) {
  *v = 0;
  // A decode failure is sticky, so once one read fails every later typed read fails without
  // touching the buffer.
  if (b->recv_decode_failed) return -1;
  // The offset is taken before the read so that the fault report names where the item started, not
  // where reading stopped.
  const size_t at = b->recv_offset;
  const unsigned char* p;
  if (Buffer_Get_bytes(b, Width, &p) != 0) {
    decode_fault(b, label, at);
    return -1;
  }
  uint64_t value = 0;
  // Bytes 01 02 give 0x0102 on a big-endian wire and 0x0201 on a little-endian one.
  if (big_endian_wire(b)) {
    for (size_t i = 0; i < Width; ++i) value = value << 8 | p[i];
  } else {
    for (size_t i = Width; i-- > 0;) value = value << 8 | p[i];
  }
  *v = value;
  return 0;
}

// Converts n bytes in place from one charset to another; returns 0 on success and -1 after
// logging, and each caller decides which failure flag to set.
int map_bytes(Buffer* b, int from, int to, unsigned char* bytes, size_t n, const char* op) {
  if (idb__charmap(from, to, bytes, n) == 0) return 0;
  debug_printf('P', 1, "%s - %s failed", op, "yq__charset_map()");
  occurred(b, 1);
  return -1;
}

// Preset storage belongs to the caller and is never freed here; only heap blocks are.
void free_send_block(Buffer* b) {
  if (b->send_msg && b->send_msg != b->send_preset) std::free(b->send_msg);
  b->send_msg = nullptr;
  b->send_cap_words = 0;
}

}  // namespace

// Zeroing leaves no storage, no lengths and no failure flags; after that both charsets are set to
// -1 and both byte orders to little-endian.
void Buffer_Init(Buffer* bufp) {
  std::memset(bufp, 0, sizeof *bufp);
  bufp->local_charset = -1;
  bufp->remote_charset = -1;
  bufp->local_byte_order = BYTE_ORDER_LE;
  bufp->remote_byte_order = BYTE_ORDER_LE;
}

Buffer* Buffer_Create() {
  Buffer* b = static_cast<Buffer*>(idb__malloc(sizeof(Buffer)));
  if (b) Buffer_Init(b);
  return b;
}

// Accepts null. Frees the receive block, then the send block, then the Buffer itself.
void Buffer_Destroy(Buffer* bufp) {
  if (!bufp) return;
  Buffer_ResetAll(bufp);
  free_send_block(bufp);
  std::free(bufp);
}

// Drops any message being built. Buffer_Reserve adopts the new storage only when the next message
// first needs room, and a null storage records size 0, so it is never chosen.
void Buffer_SetSendStorage(Buffer* bufp, unsigned char* storage, size_t size, int no_grow) {
  free_send_block(bufp);
  bufp->send_len = 0;
  bufp->send_preset = storage;
  bufp->send_preset_size = storage ? size : 0;
  bufp->send_no_grow = no_grow;
}

// The old receive block is released first because Buffer_ResetRecv tells a heap block from the
// preset by comparing against recv_preset, so changing the preset beforehand could free caller
// storage. With no_alloc set, Buffer_AllocRecv fails instead of allocating when the preset is too
// small.
void Buffer_SetRecvStorage(Buffer* bufp, unsigned char* storage, size_t size, int no_alloc) {
  Buffer_ResetRecv(bufp);
  bufp->recv_preset = storage;
  bufp->recv_preset_size = storage ? size : 0;
  bufp->recv_no_alloc = no_alloc;
}

// Also clears the send failure flag, so this is how to start over after a failed Put.
void Buffer_ResetSend(Buffer* bufp) {
  free_send_block(bufp);
  bufp->send_len = 0;
  bufp->send_alloc_failed = 0;
  bufp->secret_offset = 0;
  bufp->secret_length = 0;
}

// Leaves recv_decode_failed as it is; Buffer_AllocRecv clears it.
void Buffer_ResetRecv(Buffer* bufp) {
  if (bufp->recv_buf && bufp->recv_buf != bufp->recv_preset) std::free(bufp->recv_buf);
  bufp->recv_buf = nullptr;
  bufp->recv_len = 0;
  bufp->recv_offset = 0;
}

void Buffer_ResetAll(Buffer* bufp) {
  Buffer_ResetSend(bufp);
  Buffer_ResetRecv(bufp);
}

void Buffer_SetOpName(Buffer* bufp, const char* name) { bufp->op_name = name; }
void Buffer_SetLocalCharset(Buffer* bufp, int charset) { bufp->local_charset = charset; }
void Buffer_SetRemoteCharset(Buffer* bufp, int charset) { bufp->remote_charset = charset; }
void Buffer_SetLocalByteOrder(Buffer* bufp, int order) { bufp->local_byte_order = order; }
void Buffer_SetRemoteByteOrder(Buffer* bufp, int order) { bufp->remote_byte_order = order; }
int Buffer_SendFailed(const Buffer* bufp) { return bufp->send_alloc_failed; }
int Buffer_DecodeFailed(const Buffer* bufp) { return bufp->recv_decode_failed; }

int Buffer_MapLocalCharset(Buffer* bufp, unsigned char* bytes, size_t n) {
  return map_bytes(bufp, bufp->local_charset, bufp->remote_charset, bytes, n, "Buffer_MapLocalCharset()");
}

int Buffer_MapRemoteCharset(Buffer* bufp, unsigned char* bytes, size_t n) {
  return map_bytes(bufp, bufp->remote_charset, bufp->local_charset, bytes, n, "Buffer_MapRemoteCharset()");
}

// Returns where the next n payload bytes go without counting them in send_len; Buffer_Extend
// commits them.
unsigned char* Buffer_Reserve(Buffer* bufp, size_t n) {
  if (bufp->send_alloc_failed) return nullptr;
  // The limit test is written as send_len > kMaxPayload - n so that the test itself cannot
  // overflow.
  if (n > kMaxPayload || bufp->send_len > kMaxPayload - n) {
    debug_printf('P', 0, "Buffer allocation failed at size %u", static_cast<unsigned>(bufp->send_len));
    occurred(bufp, 0);
    bufp->send_alloc_failed = -1;
    return nullptr;
  }
  // Words for the payload plus one header word: with send_len 10 and n 5, (15 + 3) / 4 + 1 = 5
  // words, 20 bytes, enough for the 4 header bytes and 15 payload bytes.
  size_t words = (bufp->send_len + n + 3) / 4 + 1;
  if (bufp->send_msg && bufp->send_cap_words >= words) return bufp->send_msg + 4 + bufp->send_len;
  // The preset is taken only when no block is held yet. Once a message outgrows it, the message
  // moves to the heap until the next reset.
  if (!bufp->send_msg && bufp->send_preset && bufp->send_preset_size >= words * 4) {
    bufp->send_msg = bufp->send_preset;
    bufp->send_cap_words = bufp->send_preset_size / 4;
    return bufp->send_msg + 4 + bufp->send_len;
  }
  unsigned char* block = nullptr;
  if (!bufp->send_no_grow) {
    // The spare words let the Puts that follow a growth fit without reallocating each time.
    size_t cap = words + kSlackWords;
    // Data in the preset, or no data at all, goes into a fresh block; caller storage is never
    // passed to realloc.
    if (!bufp->send_msg || bufp->send_msg == bufp->send_preset) {
      block = static_cast<unsigned char*>(idb__malloc(cap * 4));
      if (block && bufp->send_msg) std::memcpy(block, bufp->send_msg, 4 + bufp->send_len);
    } else {
      block = static_cast<unsigned char*>(idb__realloc(bufp->send_msg, cap * 4));
      // When realloc fails, the old block is freed, so the partial message is lost and the failure
      // flag is set below.
      if (!block) {
        std::free(bufp->send_msg);
        bufp->send_msg = nullptr;
      }
    }
    if (block) {
      bufp->send_msg = block;
      bufp->send_cap_words = cap;
      return block + 4 + bufp->send_len;
    }
  }
  // Reached when growth is refused by send_no_grow or when allocation failed.
  debug_printf('P', 0, "Buffer allocation failed at size %u", static_cast<unsigned>(bufp->send_len));
  occurred(bufp, 0);
  bufp->send_alloc_failed = -1;
  return nullptr;
}

// Only a successful reservation advances send_len, so a failure leaves the length unchanged.
unsigned char* Buffer_Extend(Buffer* bufp, size_t n) {
  unsigned char* p = Buffer_Reserve(bufp, n);
  if (p) bufp->send_len += n;
  return p;
}

// Signed values go out as their two's-complement bits through the unsigned writer.
void Buffer_Put_int8(Buffer* bufp, int8_t v) { put_uint<1>(bufp, static_cast<uint8_t>(v)); }
void Buffer_Put_uint8(Buffer* bufp, uint8_t v) { put_uint<1>(bufp, v); }
void Buffer_Put_int16(Buffer* bufp, int16_t v) { put_uint<2>(bufp, static_cast<uint16_t>(v)); }
void Buffer_Put_uint16(Buffer* bufp, uint16_t v) { put_uint<2>(bufp, v); }
void Buffer_Put_int32(Buffer* bufp, int32_t v) { put_uint<4>(bufp, static_cast<uint32_t>(v)); }
void Buffer_Put_uint32(Buffer* bufp, uint32_t v) { put_uint<4>(bufp, v); }
void Buffer_Put_int64(Buffer* bufp, int64_t v) { put_uint<8>(bufp, static_cast<uint64_t>(v)); }

// Floats and doubles go out as their bit patterns, in wire byte order like the integers.
void Buffer_Put_float(Buffer* bufp, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put_uint<4>(bufp, bits);
}

void Buffer_Put_double(Buffer* bufp, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  put_uint<8>(bufp, bits);
}

// A string goes out as a 2-byte length that counts the terminator, then the bytes and the
// terminator converted to the remote charset in place: "abc" becomes 4, then 'a' 'b' 'c' NUL.
void Buffer_Put_str(Buffer* bufp, const char* val) {
  IDB_ASSERT(val != NULL);
  if (bufp->send_alloc_failed) return;
  size_t len = std::strlen(val);
  if (len > BUFFER_MAX_STR) {
    // The 16-bit length cannot hold it; refuse rather than wrap.
    debug_printf('P', 0, "String of %u bytes too long for a message", static_cast<unsigned>(len));
    occurred(bufp, 0);
    bufp->send_alloc_failed = -1;
    return;
  }
  put_uint<2>(bufp, len + 1);
  unsigned char* p = Buffer_Extend(bufp, len + 1);
  if (!p) return;
  std::memcpy(p, val, len + 1);
  // A charset failure marks the send as failed, the same as an allocation failure.
  if (map_bytes(bufp, bufp->local_charset, bufp->remote_charset, p, len + 1, "Buffer_Put_str()") != 0)
    bufp->send_alloc_failed = -1;
}

// Raw bytes with no length and no terminator; when n is 0 nothing is added and no mapping is done.
void Buffer_Put_nzstr(Buffer* bufp, const char* bytes, size_t n) {
  IDB_ASSERT(bytes != NULL || n == 0);
  unsigned char* p = Buffer_Extend(bufp, n);
  if (!p || n == 0) return;
  std::memcpy(p, bytes, n);
  if (map_bytes(bufp, bufp->local_charset, bufp->remote_charset, p, n, "Buffer_Put_nzstr()") != 0)
    bufp->send_alloc_failed = -1;
}

// Writes a 4-byte size and returns room for that many bytes for the caller to fill, or null after
// a failure.
unsigned char* Buffer_Put_obj(Buffer* bufp, uint32_t size) {
  put_uint<4>(bufp, size);
  return Buffer_Extend(bufp, size);
}

// Adds n - send_len % n zero bytes, measured on the payload length without the header: send_len 6
// and n 4 give 2.
void Buffer_Put_align(Buffer* bufp, size_t n) {
  IDB_ASSERT(n > 0);
  size_t pad = n - bufp->send_len % n;
  unsigned char* p = Buffer_Extend(bufp, pad);
  if (p) std::memset(p, 0, pad);
}

// Hands back a pointer into the receive block, not a copy; it stays valid until the receive block
// is released.
int Buffer_Get_bytes(Buffer* bufp, size_t n, const unsigned char** val) {
  IDB_ASSERT(val != NULL);
  IDB_ASSERT(n != 0);
  IDB_ASSERT(bufp->recv_buf != NULL);
  IDB_ASSERT(!bufp->recv_decode_failed);
  // Compared as a remaining count, which cannot overflow while recv_offset stays at or below
  // recv_len.
  if (n > bufp->recv_len - bufp->recv_offset) {
    bufp->recv_decode_failed = -1;
    *val = nullptr;
    return -1;
  }
  *val = bufp->recv_buf + bufp->recv_offset;
  bufp->recv_offset += n;
  return 0;
}

int Buffer_Get_int8(Buffer* bufp, int8_t* val) {
  uint64_t v;
  int rc = get_uint<1>(bufp, "8bit Integer", &v);
  *val = static_cast<int8_t>(v);
  return rc;
}

int Buffer_Get_uint8(Buffer* bufp, uint8_t* val) {
  uint64_t v;
  int rc = get_uint<1>(bufp, "8bit Integer", &v);
  *val = static_cast<uint8_t>(v);
  return rc;
}

int Buffer_Get_int16(Buffer* bufp, int16_t* val) {
  uint64_t v;
  int rc = get_uint<2>(bufp, "16bit Integer", &v);
  *val = static_cast<int16_t>(v);
  return rc;
}

int Buffer_Get_uint16(Buffer* bufp, uint16_t* val) {
  uint64_t v;
  int rc = get_uint<2>(bufp, "16bit Integer", &v);
  *val = static_cast<uint16_t>(v);
  return rc;
}

// Narrowed to 32 bits first and then read as signed, so the bits FF FF FF FF give -1.
int Buffer_Get_int32(Buffer* bufp, int32_t* val) {
  uint64_t v;
  int rc = get_uint<4>(bufp, "32bit Integer", &v);
  *val = static_cast<int32_t>(static_cast<uint32_t>(v));
  return rc;
}

int Buffer_Get_uint32(Buffer* bufp, uint32_t* val) {
  uint64_t v;
  int rc = get_uint<4>(bufp, "32bit Integer", &v);
  *val = static_cast<uint32_t>(v);
  return rc;
}

int Buffer_Get_float(Buffer* bufp, float* val) {
  uint64_t v;
  int rc = get_uint<4>(bufp, "Float", &v);
  uint32_t bits = static_cast<uint32_t>(v);
  std::memcpy(val, &bits, 4);
  return rc;
}

int Buffer_Get_double(Buffer* bufp, double* val) {
  uint64_t v;
  int rc = get_uint<8>(bufp, "Double", &v);
  std::memcpy(val, &v, 8);
  return rc;
}

int Buffer_Get_strlen(Buffer* bufp, uint16_t* len) {
  uint64_t v;
  int rc = get_uint<2>(bufp, "String length", &v);
  *len = static_cast<uint16_t>(v);
  return rc;
}

// n comes from the wire and includes the terminator, so it must be at least 1 and its last byte
// must be NUL. The body is converted to the local charset in place inside the receive block and
// returned from there.
int Buffer_Get_str(Buffer* bufp, size_t n, const char** val) {
  *val = kEmpty;
  if (bufp->recv_decode_failed) return -1;
  size_t at = bufp->recv_offset;
  const unsigned char* p = nullptr;
  // A string body holds at least its NUL, and ends with it.
  if (n == 0 || Buffer_Get_bytes(bufp, n, &p) != 0 || p[n - 1] != '\0') {
    decode_fault(bufp, "String value", at);
    return -1;
  }
  unsigned char* body = const_cast<unsigned char*>(p);
  if (map_bytes(bufp, bufp->remote_charset, bufp->local_charset, body, n, "Buffer_Get_str()") != 0) {
    bufp->recv_decode_failed = -1;
    return -1;
  }
  *val = reinterpret_cast<const char*>(body);
  return 0;
}

// Reads a 2-byte length and then that string. When requested, *len gets the count including the
// terminator, or 0 on failure.
int Buffer_Get_counted_str_len(Buffer* bufp, const char** val, size_t* len) {
  uint16_t n = 0;
  *val = kEmpty;
  if (len) *len = 0;
  if (Buffer_Get_strlen(bufp, &n) != 0) return -1;
  if (Buffer_Get_str(bufp, n, val) != 0) return -1;
  if (len) *len = n;
  return 0;
}

int Buffer_Get_counted_str(Buffer* bufp, const char** val) { return Buffer_Get_counted_str_len(bufp, val, nullptr); }

// Unlike Buffer_Get_str, n == 0 is valid and gives an empty string, and no terminator is checked,
// so the caller must rely on n for the length.
int Buffer_Get_nzstr(Buffer* bufp, size_t n, const char** val) {
  *val = kEmpty;
  if (bufp->recv_decode_failed) return -1;
  if (n == 0) return 0;
  size_t at = bufp->recv_offset;
  const unsigned char* p = nullptr;
  if (Buffer_Get_bytes(bufp, n, &p) != 0) {
    decode_fault(bufp, "String value", at);
    return -1;
  }
  unsigned char* body = const_cast<unsigned char*>(p);
  if (map_bytes(bufp, bufp->remote_charset, bufp->local_charset, body, n, "Buffer_Get_nzstr()") != 0) {
    bufp->recv_decode_failed = -1;
    return -1;
  }
  *val = reinterpret_cast<const char*>(body);
  return 0;
}

// Reads a 4-byte size and then that many bytes by pointer. A size of 0 succeeds without reading
// and points at the current offset.
int Buffer_Get_obj(Buffer* bufp, const unsigned char** val, uint32_t* size) {
  *val = nullptr;
  *size = 0;
  uint64_t v;
  if (get_uint<4>(bufp, "Object size", &v) != 0) return -1;
  uint32_t n = static_cast<uint32_t>(v);
  if (n == 0) {
    *val = bufp->recv_buf + bufp->recv_offset;
    return 0;
  }
  size_t at = bufp->recv_offset;
  if (Buffer_Get_bytes(bufp, n, val) != 0) {
    decode_fault(bufp, "Object value", at);
    return -1;
  }
  *size = n;
  return 0;
}

// Applies the same padding rule as Buffer_Put_align to the read offset; running past the end sets
// the decode flag.
int Buffer_Get_align(Buffer* bufp, size_t n) {
  IDB_ASSERT(n > 0);
  if (bufp->recv_decode_failed) return -1;
  size_t pad = n - bufp->recv_offset % n;
  if (pad > bufp->recv_len - bufp->recv_offset) {
    bufp->recv_decode_failed = -1;
    return -1;
  }
  bufp->recv_offset += pad;
  return 0;
}

// Seals the message by writing the payload length into the header, always most significant byte
// first whatever the payload's wire order. Reserve(0) makes sure a block exists even for an empty
// payload.
void Buffer_FinishSend(Buffer* bufp) {
  IDB_ASSERT(bufp->send_alloc_failed == 0);
  if (!Buffer_Reserve(bufp, 0)) return;
  uint32_t n = static_cast<uint32_t>(bufp->send_len);
  bufp->send_msg[0] = static_cast<unsigned char>(n >> 24);
  bufp->send_msg[1] = static_cast<unsigned char>(n >> 16);
  bufp->send_msg[2] = static_cast<unsigned char>(n >> 8);
  bufp->send_msg[3] = static_cast<unsigned char>(n);
}

const unsigned char* Buffer_Data(const Buffer* bufp) {
  IDB_ASSERT(bufp->send_alloc_failed == 0);
  return bufp->send_msg;
}

// Header plus payload: the byte count of the block that Buffer_Data returns.
size_t Buffer_Size(const Buffer* bufp) { return bufp->send_len + 4; }

// Requires that no receive block is held. Rounds up to whole words, so n 5 gives 8, and n 0
// allocates 4 bytes. Uses the preset when it fits; otherwise recv_no_alloc makes the call fail.
// Clears the decode flag for the new message.
int Buffer_AllocRecv(Buffer* bufp, size_t n) {
  IDB_ASSERT(bufp->recv_buf == NULL);
  if (n > kMaxPayload) return -1;
  size_t rounded = (n + 3) & ~static_cast<size_t>(3);
  if (bufp->recv_preset && bufp->recv_preset_size >= rounded) {
    bufp->recv_buf = bufp->recv_preset;
  } else {
    if (bufp->recv_no_alloc) return -1;
    bufp->recv_buf = static_cast<unsigned char*>(idb__malloc(rounded ? rounded : 4));
    if (!bufp->recv_buf) return -1;
  }
  bufp->recv_len = n;
  bufp->recv_offset = 0;
  bufp->recv_decode_failed = 0;
  return 0;
}
