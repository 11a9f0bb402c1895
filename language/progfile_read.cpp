// Program file reader: the header and segments of either layout, from an
// open file or from a block of memory, into a segment list.
//
// Input is untrusted. Every read is checked against the bytes that remain
// before it happens; payloads from a file are read in pieces, so memory grows
// only with bytes that really arrived; code lines and symbol entries are
// checked to tile their areas before a segment joins the list.
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "language/progfile.h"

namespace {

// Passed as the module name, together with the source line, to every error this file records in
// the reader.
const char kModule[] = "progfile_read";

// Messages shared by several checks, so that each kind of inconsistency reports the same text
// wherever it is found.
const char kBadFormat[] = "Inconsistent file format";
const char kBadSize[] = "Inconsistent program size";
const char kBadSeek[] = "Unexpected seek failure";
const char kBadProgram[] = "Inconsistent program file";
const char kBadSymbols[] = "Inconsistent symbol table";
const char kBadRevision[] = "Incompatible file revision";

// Records code, message, module and line in rd->error; callers return the macro's result as their
// failure value.
#define READ_FAIL(rd, code, message) prog_set_error(&(rd)->error, (code), (message), kModule, __LINE__)
#define FORMAT_FAIL(rd, message) READ_FAIL((rd), PROG_ERR_FORMAT, (message))

// ---- input ----------------------------------------------------------------

// Reads n bytes into dst. Past the logical end, or short from a file:
// "Inconsistent file format".
int read_bytes(prog_reader* rd, void* dst, uint64_t n) {
  // A zero limit means the size is not known yet, which is a file before its header is read; then
  // only fread's short count detects the end.
  if (rd->limit != 0 && n > rd->remaining) return FORMAT_FAIL(rd, kBadFormat);
  if (n == 0) return 0;
  if (rd->file != nullptr) {
    if (std::fread(dst, 1, static_cast<size_t>(n), rd->file) != n) return FORMAT_FAIL(rd, kBadFormat);
  } else {
    // Memory input always starts with a nonzero limit, so a zero limit without a file is refused
    // rather than copied from a null block.
    if (rd->limit == 0) return FORMAT_FAIL(rd, kBadFormat);
    std::memcpy(dst, rd->mem + rd->offset, static_cast<size_t>(n));
  }
  // The offset is absolute, so seek_to and the segment bounds can compare positions against it;
  // remaining only counts down once a limit exists.
  rd->offset += n;
  if (rd->limit != 0) rd->remaining -= n;
  return 0;
}

// Reads a payload of n bytes into out. From a file it comes in pieces, so
// that a length a corrupt file claims cannot allocate more than the file
// holds.
int read_payload(prog_reader* rd, uint64_t n, std::vector<uint8_t>* out) {
  out->clear();
  if (rd->limit != 0 && n > rd->remaining) return FORMAT_FAIL(rd, kBadFormat);
  // Example: a claimed 1,000,000 bytes from a file grows in fifteen 65,536-byte pieces and one of
  // 16,960, stopping at the first short read. From memory, the check above already bounds n, so it
  // comes in one step.
  const uint64_t kPiece = 1u << 16;
  try {
    while (out->size() < n) {
      uint64_t take = n - out->size();
      if (take > kPiece && rd->file != nullptr) take = kPiece;
      size_t at = out->size();
      // resize can throw bad_alloc, which is caught below and reported as out of memory.
      out->resize(at + static_cast<size_t>(take));
      if (read_bytes(rd, out->data() + at, take) != 0) return -1;
    }
  } catch (const std::bad_alloc&) {
    return READ_FAIL(rd, PROG_ERR_NOMEM, "Unable to allocate segment");
  }
  return 0;
}

// Positions must be even because the layouts count in words. A position past a known limit is
// refused, and fseek takes a long, so larger positions fail too. For memory input only the offset
// moves.
int seek_to(prog_reader* rd, uint64_t pos) {
  if ((pos & 1) != 0) return FORMAT_FAIL(rd, kBadSeek);
  if (rd->limit != 0 && pos > rd->limit) return FORMAT_FAIL(rd, kBadSeek);
  if (rd->file != nullptr) {
    if (pos > static_cast<uint64_t>(LONG_MAX) || std::fseek(rd->file, static_cast<long>(pos), SEEK_SET) != 0)
      return FORMAT_FAIL(rd, kBadSeek);
  } else if (rd->limit == 0) {
    return FORMAT_FAIL(rd, kBadSeek);
  }
  rd->offset = pos;
  if (rd->limit != 0) rd->remaining = rd->limit - pos;
  return 0;
}

// Header fields are always big-endian, whatever the host order.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

int read_u16(prog_reader* rd, uint16_t* v) {
  uint8_t b[2];
  if (read_bytes(rd, b, 2) != 0) return -1;
  *v = be16(b);
  return 0;
}

int read_u32(prog_reader* rd, uint32_t* v) {
  uint8_t b[4];
  if (read_bytes(rd, b, 4) != 0) return -1;
  *v = be32(b);
  return 0;
}

// One header record: a type byte, a flag byte and a big-endian length starting at byte 2.
struct Tag {
  int tag;
  int flag;
  uint32_t length;
};

int read_tag(prog_reader* rd, Tag* t) {
  uint8_t b[PROG_TAG_HEADER_SIZE];
  if (read_bytes(rd, b, sizeof b) != 0) return -1;
  t->tag = b[0];
  t->flag = b[1];
  t->length = be32(b + 2);
  // Lengths with the top bit set are refused, which keeps every length below 2^31.
  if (t->length & 0x80000000u) return FORMAT_FAIL(rd, kBadFormat);
  return 0;
}

int skip_bytes(prog_reader* rd, uint64_t n) {
  // The whole length is checked before anything is consumed, so an overlong skip fails without
  // moving the offset.
  if (rd->limit != 0 && n > rd->remaining) return FORMAT_FAIL(rd, kBadFormat);
  // Passes over the bytes by reading them, so that an odd length or a
  // stream that cannot seek is no different from any other payload.
  uint8_t buf[512];
  while (n > 0) {
    // Example: n = 1300 is read as 512, 512 and then 276 bytes.
    uint64_t take = n < sizeof buf ? n : sizeof buf;
    if (read_bytes(rd, buf, take) != 0) return -1;
    n -= take;
  }
  return 0;
}

// ---- header -------------------------------------------------------------

// The logical end is known now: checks it against the bytes there are, or
// takes it as the limit when the input's size is unknown.
int settle_size(prog_reader* rd, int result) {
  // The logical size in bytes. Example: a classic header word of 100 gives hdr_words 1 and
  // total_words 100, so 202 bytes.
  uint64_t logical = 2 * (rd->hdr_words + rd->total_words);
  uint64_t header = 2 * rd->hdr_words;
  // The size was unknown, which means a file: the logical size becomes the limit, and remaining is
  // counted from the current offset.
  if (rd->limit == 0) {
    rd->limit = logical;
    rd->remaining = logical - rd->offset;
    return result;
  }
  // Example: a limit of 210 with a logical size of 202 and a header of 2 gives after = 208, which
  // is more than 200. The error is recorded, 1 is returned, and the limit is trimmed to 202, so
  // the trailing bytes are never parsed as segments.
  uint64_t after = rd->limit - header;
  if (after < 2 * rd->total_words) {
    FORMAT_FAIL(rd, kBadSize);
    return -1;
  }
  if (after > 2 * rd->total_words) {
    FORMAT_FAIL(rd, "Program filesize exceeds logical size");
    rd->limit = logical;
    rd->remaining = logical - rd->offset;
    // 1 is a warning: the header is usable, but rd->error still holds the message.
    return 1;
  }
  return result;
}

int read_header_classic(prog_reader* rd) {
  if (seek_to(rd, 0) != 0) return -1;
  uint16_t w0;
  if (read_u16(rd, &w0) != 0) return -1;
  int result = 0;
  // A first word from 1 to 0x7FFF is the program's word count, and the header is that one word.
  if (w0 != 0 && w0 < 0x8000) {
    rd->info.revision = PROG_REV_COMPATIBLE;
    rd->total_words = w0;
    rd->hdr_words = 1;
  } else if (w0 == 0) {
    uint32_t total;
    if (read_u32(rd, &total) != 0) return -1;
    rd->info.revision = PROG_REV_A0501;
    rd->total_words = total;
    rd->hdr_words = 3;
  } else {
    // A block of another format stands in front of the program.
    int n = 0x10000 - w0;
    uint16_t w1;
    if (read_u16(rd, &w1) != 0) return -1;
    rd->info.revision = PROG_REV_COMPATIBLE;
    rd->total_words = w1;
    rd->hdr_words = static_cast<uint64_t>((125 + n) / 128) * 128;
    if (seek_to(rd, 2 * rd->hdr_words) != 0) return -1;
    // The message is recorded, but reading continues and the header result is the warning value 1.
    FORMAT_FAIL(rd, "Program contains QX260 binary");
    result = 1;
  }
  // Classic layouts carry no byte order, charset or password of their own.
  rd->info.byte_order = PROG_BYTE_ORDER_BIG;
  rd->info.charset = 0;
  rd->info.password = 0;
  return settle_size(rd, result);
}

// The signature has already been consumed; the file-info record must come first and hold exactly 8
// bytes.
int read_header_tagged(prog_reader* rd) {
  Tag t;
  if (read_tag(rd, &t) != 0) return -1;
  if (t.tag != PROG_TAG_FILE_INFO || t.length != 8) return FORMAT_FAIL(rd, kBadFormat);
  uint8_t info[8];
  if (read_bytes(rd, info, sizeof info) != 0) return -1;
  int order = be16(info);
  int charset = be16(info + 2);
  // This is the size of the whole file in bytes, header included.
  uint32_t file_size = be32(info + 4);
  if (file_size & 0x80000000u) return FORMAT_FAIL(rd, kBadFormat);
  if (order != PROG_BYTE_ORDER_BIG && order != PROG_BYTE_ORDER_LITTLE) return FORMAT_FAIL(rd, kBadFormat);
  if (charset != 0 && charset != 1) return FORMAT_FAIL(rd, kBadFormat);
  rd->info.byte_order = order;
  rd->info.charset = charset;
  // Header records are read until END_HEADER. Known ones are parsed, and unknown ones are passed
  // over only when their flag allows it.
  for (;;) {
    if (read_tag(rd, &t) != 0) return -1;
    if (t.tag == PROG_TAG_END_HEADER) {
      if (t.length != 0) return FORMAT_FAIL(rd, kBadFormat);
      break;
    }
    if (t.tag == PROG_TAG_PASSWORD) {
      // The two scramble bytes and the digest are kept: both are used to unscramble segment
      // payloads, and the digest is compared by yq__prog_check_password.
      if (t.length != 2 + PROG_DIGEST_SIZE) return FORMAT_FAIL(rd, kBadFormat);
      uint8_t b[2 + PROG_DIGEST_SIZE];
      if (read_bytes(rd, b, sizeof b) != 0) return -1;
      rd->info.password = 1;
      std::memcpy(rd->scramble, b, 2);
      std::memcpy(rd->info.digest, b + 2, PROG_DIGEST_SIZE);
    } else if (t.tag == PROG_TAG_RELEASE) {
      // The field is zero-filled first, so a shorter value ends in zeros, and so does the byte
      // after the longest.
      if (t.length > PROG_RELEASE_SIZE) return FORMAT_FAIL(rd, kBadFormat);
      std::memset(rd->info.release, 0, sizeof rd->info.release);
      if (read_bytes(rd, rd->info.release, t.length) != 0) return -1;
    } else if (t.flag & PROG_TAG_FLAG_SKIP) {
      if (skip_bytes(rd, t.length) != 0) return -1;
    } else {
      // A record that is neither known nor marked skippable comes from a revision this reader
      // cannot handle.
      return FORMAT_FAIL(rd, kBadRevision);
    }
  }
  // Words follow the header; an odd header or file size leaves none whole.
  if ((rd->offset & 1) != 0 || (file_size & 1) != 0) return FORMAT_FAIL(rd, kBadFormat);
  rd->info.revision = PROG_REV_TAGGED;
  rd->hdr_words = rd->offset / 2;
  // Example: a header ending at byte 40 (20 words) with file_size 1000 leaves total_words = 480.
  if (file_size / 2 < rd->hdr_words) return FORMAT_FAIL(rd, kBadSize);
  rd->total_words = file_size / 2 - rd->hdr_words;
  return settle_size(rd, 0);
}

// On a mismatch, the classic reader seeks back to 0, so the signature bytes are read again as its
// first words.
int yq__prog_read_header(prog_reader* rd) {
  uint8_t sig[PROG_SIGNATURE_SIZE];
  if (read_bytes(rd, sig, sizeof sig) != 0) return -1;
  if (std::memcmp(sig, prog_signature, sizeof sig) == 0) return read_header_tagged(rd);
  return read_header_classic(rd);
}

// A warning (1) from the header is passed up unchanged; every failure becomes -1.
int start(prog_reader* rd, ProgList* prog) {
  rd->prog = prog;
  rd->info.byte_order = PROG_BYTE_ORDER_BIG;
  int rc = yq__prog_read_header(rd);
  if (rc < 0) return -1;
  return rc;
}

// ---- segments -------------------------------------------------------------

// Code lines must tile the code: each at least two words, its word count in
// the low byte of word 1, ending inside the code.
bool code_consistent(const std::vector<uint16_t>& code) {
  size_t off = 0;
  while (off < code.size()) {
    if (code.size() - off < 2) return false;
    size_t count = code[off + 1] & 0xFF;
    if (count < 2 || count > code.size() - off) return false;
    off += count;
  }
  return true;
}

// Steps the entries of a symbol table, checks each against its class and
// turns the constants back into the packed form.
int unpack_constants(prog_reader* rd, std::vector<uint16_t>* sym) {
  size_t off = 0;
  while (off < sym->size()) {
    if (sym->size() - off < 2) return FORMAT_FAIL(rd, kBadSymbols);
    uint16_t type = (*sym)[off + 1];
    size_t len = static_cast<size_t>(sym_type_length(type));
    if (len < 2 || len > sym->size() - off) return FORMAT_FAIL(rd, kBadSymbols);
    int cls = sym_type_class(type);
    if (cls == SYM_CLASS_CONST) {
      // A constant needs its 2 entry words plus 4 value words, and those 4 words are rewritten in
      // place.
      if (len < 6) return FORMAT_FAIL(rd, kBadSymbols);
      uint16_t packed[4];
      if (!prog_constant_from_file(&(*sym)[off + 2], packed)) return FORMAT_FAIL(rd, kBadSymbols);
      std::memcpy(&(*sym)[off + 2], packed, sizeof packed);
    } else if (cls == SYM_CLASS_LINE && sym_type_subtype(type) == SYM_SUB_LINE) {
      if (len < 3) return FORMAT_FAIL(rd, kBadSymbols);
    } else if (cls == SYM_CLASS_LINE || (cls >= SYM_CLASS_NUM_D && cls <= SYM_CLASS_STRUCT)) {
      // A name of at most MAX_SYMBOL_NAME characters.
      if (len - 2 > static_cast<size_t>(sym_name_words(MAX_SYMBOL_NAME))) return FORMAT_FAIL(rd, kBadSymbols);
    }
    off += len;
  }
  return 0;
}

// An odd trailing byte is dropped, because the size is halved. When the file order matches the
// host, the words are a plain copy.
void to_words(const std::vector<uint8_t>& bytes, bool little, std::vector<uint16_t>* words) {
  words->resize(bytes.size() / 2);
  const uint8_t* in = bytes.data();
  uint16_t* out = words->data();
  const size_t n = words->size();
  if (little == (std::endian::native == std::endian::little)) {
    if (n) std::memcpy(out, in, 2 * n);
    return;
  }
  // The bytes of every word swapped, four words at a time.
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t x;
    std::memcpy(&x, in + 2 * i, sizeof x);
    // Each 16-bit lane has its two bytes exchanged. Example: bytes 12 34 from a big-endian file
    // load as 0x3412 on a little-endian host and become 0x1234.
    x = ((x >> 8) & kLowBytes) | ((x & kLowBytes) << 8);
    std::memcpy(out + i, &x, sizeof x);
  }
  // The last n % 4 words are assembled from the file order directly, independent of the host.
  for (; i < n; ++i) {
    uint8_t a = in[2 * i];
    uint8_t b = in[2 * i + 1];
    out[i] = little ? static_cast<uint16_t>(b << 8 | a) : static_cast<uint16_t>(a << 8 | b);
  }
}

// Each byte is XORed with the digest, cycled by the byte's position in the payload, and with one
// of the two scramble bytes by parity. Positions restart at 0 for every payload, as they do in the
// writer's put_words.
void yq__prog_unscramble(const prog_reader* rd, std::vector<uint8_t>* bytes) {
  for (size_t i = 0; i < bytes->size(); ++i)
    (*bytes)[i] = static_cast<uint8_t>((*bytes)[i] ^ rd->info.digest[i % PROG_DIGEST_SIZE] ^ rd->scramble[i % 2]);
}

// Checks a segment's words and appends it to the list.
int finish_segment(prog_reader* rd, std::vector<uint16_t>* code, std::vector<uint16_t>* sym, int charset,
                   uint32_t protection) {
  // Both checks run before the segment is allocated, so a rejected segment never joins the list.
  // The swaps move the words into it and leave the caller's vectors empty.
  if (!code_consistent(*code)) return FORMAT_FAIL(rd, kBadFormat);
  if (unpack_constants(rd, sym) != 0) return -1;
  ProgSegment* seg = progseg_new(rd->prog);
  if (seg == nullptr) return READ_FAIL(rd, PROG_ERR_NOMEM, "Unable to allocate segment");
  seg->code.swap(*code);
  seg->symbols.swap(*sym);
  seg->charset = charset;
  seg->protection = protection;
  return 0;
}

// Classic payloads are always big-endian and unscrambled. On allocation failure, the message is
// replaced so that it names code or symbol table.
int read_words(prog_reader* rd, uint64_t count, std::vector<uint16_t>* out, const char* nomem) {
  std::vector<uint8_t> bytes;
  if (read_payload(rd, 2 * count, &bytes) != 0) {
    if (rd->error.code == PROG_ERR_NOMEM) rd->error.message = nomem;
    return -1;
  }
  try {
    to_words(bytes, false, out);
  } catch (const std::bad_alloc&) {
    return READ_FAIL(rd, PROG_ERR_NOMEM, nomem);
  }
  return 0;
}

int read_segment_classic(prog_reader* rd, int skip) {
  uint16_t h[3];
  for (auto& w : h)
    if (read_u16(rd, &w) != 0) return -1;
  uint32_t codesz = h[1];
  uint32_t symsz = h[2];
  // Example: 40 code words and 10 symbol words need a first word of 53.
  if (h[0] != codesz + symsz + 3) return FORMAT_FAIL(rd, "Inconsistent segment header");
  uint64_t bytes = 2 * (static_cast<uint64_t>(codesz) + symsz);
  // Skipping seeks past the payload without allocating anything.
  if (skip) return seek_to(rd, rd->offset + bytes);
  // The remaining bytes are checked before any buffer is grown for the payload.
  if (bytes > rd->remaining) return FORMAT_FAIL(rd, kBadFormat);
  std::vector<uint16_t> code;
  std::vector<uint16_t> sym;
  if (read_words(rd, codesz, &code, "Unable to allocate segment code") != 0) return -1;
  if (read_words(rd, symsz, &sym, "Unable to allocate segment symtab") != 0) return -1;
  return finish_segment(rd, &code, &sym, rd->info.charset, 0);
}

// The segment size counts from the start of the SEGMENT record through its END_SEGMENT record.
int read_segment_tagged(prog_reader* rd, int skip) {
  uint64_t seg_start = rd->offset;
  Tag t;
  if (read_tag(rd, &t) != 0) return -1;
  if (t.tag != PROG_TAG_SEGMENT || t.length != 4) return FORMAT_FAIL(rd, kBadProgram);
  uint32_t size;
  if (read_u32(rd, &size) != 0) return -1;
  // At least the segment and end records, and whole words: a smaller size
  // would lead a skipping reader back onto the same record.
  if ((size & 0x80000000u) || size < 2 * PROG_TAG_HEADER_SIZE + 4 || (size & 1) != 0)
    return FORMAT_FAIL(rd, "Invalid segment size");
  uint64_t seg_end = seg_start + size;
  // A segment that would run past the logical end is refused before any of its records are read.
  if (seg_end > rd->limit) return FORMAT_FAIL(rd, kBadProgram);
  if (skip) return seek_to(rd, seg_end);

  int charset = rd->info.charset;
  bool have_code = false;
  bool have_symbols = false;
  bool little = rd->info.byte_order == PROG_BYTE_ORDER_LITTLE;
  std::vector<uint16_t> code;
  std::vector<uint16_t> sym;
  std::vector<uint8_t> bytes;
  for (;;) {
    if (read_tag(rd, &t) != 0) return -1;
    // Every record, including its payload, must end inside the segment.
    if (rd->offset + t.length > seg_end) return FORMAT_FAIL(rd, kBadProgram);
    if (t.tag == PROG_TAG_END_SEGMENT) {
      if (t.length != 0) return FORMAT_FAIL(rd, kBadFormat);
      break;
    }
    if (t.tag == PROG_TAG_CHARSET) {
      uint16_t v;
      if (t.length != 2) return FORMAT_FAIL(rd, kBadFormat);
      if (read_u16(rd, &v) != 0) return -1;
      if (v > 1) return FORMAT_FAIL(rd, kBadFormat);
      charset = v;
    } else if (t.tag == PROG_TAG_CODE || t.tag == PROG_TAG_SYMBOLS) {
      bool is_code = t.tag == PROG_TAG_CODE;
      bool& seen = is_code ? have_code : have_symbols;
      // A second code or symbols record in the same segment is refused.
      if (seen) return FORMAT_FAIL(rd, "Incompatible program file");
      seen = true;
      if ((t.length & 1) != 0) return FORMAT_FAIL(rd, kBadFormat);
      const char* nomem = is_code ? "Unable to allocate segment code" : "Unable to allocate segment symtab";
      if (read_payload(rd, t.length, &bytes) != 0) {
        if (rd->error.code == PROG_ERR_NOMEM) rd->error.message = nomem;
        return -1;
      }
      // Scrambling covers the file's bytes, so it is undone before the bytes become words.
      if (rd->info.password) yq__prog_unscramble(rd, &bytes);
      try {
        to_words(bytes, little, is_code ? &code : &sym);
      } catch (const std::bad_alloc&) {
        return READ_FAIL(rd, PROG_ERR_NOMEM, nomem);
      }
    } else if (t.flag & PROG_TAG_FLAG_SKIP) {
      if (skip_bytes(rd, t.length) != 0) return -1;
    } else {
      return FORMAT_FAIL(rd, kBadRevision);
    }
  }
  // Bytes left between END_SEGMENT and the declared segment end are refused.
  if (rd->offset != seg_end) return FORMAT_FAIL(rd, kBadProgram);
  uint32_t protection = 0;
  if (rd->info.password) protection |= PROGSEG_PROTECTED;
  // verified is set only by yq__prog_check_password, so that call must come before the segments
  // are read.
  if (rd->verified) protection |= PROGSEG_AUTHORIZED;
  return finish_segment(rd, &code, &sym, charset, protection);
}

}  // namespace

// A file starts with no limit; the header sets it.
int yq__prog_read_init(FILE* in, prog_reader* rd, ProgList* prog) {
  std::memset(rd, 0, sizeof *rd);
  rd->file = in;
  if (in == nullptr) return FORMAT_FAIL(rd, kBadFormat);
  return start(rd, prog);
}

// A null block gives a zero limit, which is refused just like a zero size.
int yq__prog_read_init_mem(const void* block, size_t size, prog_reader* rd, ProgList* prog) {
  std::memset(rd, 0, sizeof *rd);
  rd->mem = static_cast<const uint8_t*>(block);
  rd->limit = block != nullptr ? size : 0;
  rd->remaining = rd->limit;
  if (rd->limit == 0) return FORMAT_FAIL(rd, kBadFormat);
  return start(rd, prog);
}

// Returns 1 when the file has no password or the digest matches, and 0 when the digest is missing
// or differs.
int yq__prog_check_password(prog_reader* rd, const uint8_t* digest) {
  if (!rd->info.password) return 1;
  if (digest == nullptr) return 0;
  if (std::memcmp(digest, rd->info.digest, PROG_DIGEST_SIZE) != 0) return 0;
  rd->verified = 1;
  return 1;
}

int yq__prog_read_segment(prog_reader* rd, int skip) {
  // prog stays null when init failed before the header was read.
  if (rd->prog == nullptr) return FORMAT_FAIL(rd, "yq__prog_read_segment: Internal inconsistency");
  switch (rd->info.revision) {
    case PROG_REV_COMPATIBLE:
    case PROG_REV_A0501: return read_segment_classic(rd, skip);
    case PROG_REV_TAGGED: return read_segment_tagged(rd, skip);
    default: return FORMAT_FAIL(rd, "yq__prog_read_segment: Internal inconsistency");
  }
}

// The list is cleared first. Segments are read until the settled limit is used up, and any failure
// frees the whole list, so no partial program remains.
int yq__prog_read(prog_reader* rd) {
  if (rd->prog == nullptr) return FORMAT_FAIL(rd, "yq__prog_read_segment: Internal inconsistency");
  progseg_free_all(rd->prog);
  while (rd->remaining > 0) {
    if (yq__prog_read_segment(rd, 0) != 0) {
      progseg_free_all(rd->prog);
      return -1;
    }
  }
  return 0;
}

// Both accessors point into the reader, so their results last only as long as the reader does.
const prog_options* yq__prog_read_info(const prog_reader* rd) { return &rd->info; }
const prog_error* yq__prog_read_error(const prog_reader* rd) { return &rd->error; }
