// The program library facade.
#include "workbench/programs/yqapi.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "language/codewords.h"
#include "language/keywords.h"
#include "language/lister.h"
#include "workbench/programs/idecompile.h"
#include "workbench/programs/progcontext.h"
#include "workbench/shell/progpswd.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"

namespace {

const char kIndentError[] = "INTERNAL ERROR #1004 DURING INDENT";
const char kTooManyLines[] = "MAXIMUM NUMBER OF PROGRAM LINES EXCEEDED";
// CompileLine refuses a line once the next number passes this, and ErrorText then reports
// kTooManyLines; 32767 fits in the fifteen bits below the top bit of a line's first word.
constexpr unsigned kMaxLine = 32767;
// Indent clamps a computed column to 0..80 before storing it.
constexpr int kMaxColumn = 80;
constexpr uint16_t kDefFn = 0x02ED;  // DEF FN

// The program file reader's messages that the boxes put in other words.
const char kReadLonger[] = "Program filesize exceeds logical size";
const char kReadForeignBlock[] = "Program contains QX260 binary";
const char kReadRevision[] = "Incompatible file revision";
const char kReadIncompatible[] = "Incompatible program file";

// The statement word of a stored line: after the label reference and the
// statement prefix. Null when the line holds none.
const uint16_t* statement_word(const uint16_t* line) {
  // The low bits of the second word give the line's length in words, counting the two header
  // words, so the scan starts at index 2. With a count of 3 and word 2 a symbol-table id, i
  // becomes 3 and the result is null.
  size_t count = line[1] & CW_LINE_WORDS_MASK;
  size_t i = 2;
  if (i < count && is_symtab_id(line[i])) ++i;
  if (i < count && line[i] == CW_STMT_PREFIX) ++i;
  return i < count ? line + i : nullptr;
}

const pkeywd_row* statement_row(const uint16_t* line) {
  const uint16_t* w = statement_word(line);
  return w != nullptr ? pkeywd_lookup(*w) : nullptr;
}

}  // namespace

// Returns -1 rather than 0 for a line without a known statement, so callers can tell it from a row
// with no flags.
int YqApi_LineKeywordFlags(const uint16_t* line) {
  const pkeywd_row* row = statement_row(line);
  return row != nullptr ? row->flags : -1;
}

std::string YqApi_PasswordDigest(const char* password) {
  // A null password is digested as zero bytes.
  return yq__prog_digest_text(password, password != nullptr ? std::strlen(password) : 0);
}

// Puts a program's segment list into the library for the length of a call
// and takes it back afterwards.
class YqApiProgram::Swap {
 public:
  // Moves the segments into the shared compile context and empties the caller's list, so the
  // library works on them in place; the destructor moves them back.
  explicit Swap(ProgList* segments) : segments_(segments), ctx_(Prog_Context()) {
    ctx_.cc.prog = *segments_;
    *segments_ = ProgList{};
  }
  // Runs when the scope in CompileLine or ParseLine ends, early returns included, so segments_
  // holds the program again before seg and pos are used.
  ~Swap() {
    *segments_ = ctx_.cc.prog;
    ctx_.cc.prog = ProgList{};
  }
  // A copy would move the segments back twice.
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;
  CompileContext& cc() { return ctx_.cc; }

 private:
  ProgList* segments_;
  ProgContext& ctx_;
};

// Calls Prog_Context only for its effect; the returned context is not kept.
YqApiProgram::YqApiProgram() { Prog_Context(); }

YqApiProgram::~YqApiProgram() { progseg_free_all(&segments_); }

void YqApiProgram::ShowError(const prog_error* err, int result) const {
  char line[32];
  std::snprintf(line, sizeof line, "%u", static_cast<unsigned>(err->line));
  std::string text = err->message != nullptr ? err->message : "";
  text += "\nFile ";
  text += err->module != nullptr ? err->module : "";
  text += ", Line ";
  text += line;
  unsigned icon = result < 0 ? SHELL_MB_ICONSTOP : SHELL_MB_ICONEXCLAMATION;
  Shell_Sink().message_box(Sys_GetMainWindow(), Sys_GetDefaultAppName(), text.c_str(), SHELL_MB_OK | icon);
}

// Tests go in order: out of memory, the two passed-over faults by exact text, any positive result
// as a passed-over fault, the two unreadable-format texts, and otherwise a generic failure.
void YqApiProgram::ShowReadError(const prog_error* err, int result) const {
  const std::string message = err->message != nullptr ? err->message : "";
  const std::string file = file_name_.empty() ? std::string("The file") : "\"" + file_name_ + "\"";
  std::string text;
  if (err->code == PROG_ERR_NOMEM)
    text = "There is not enough memory to read " + (file_name_.empty() ? std::string("the file") : file) + ".";
  else if (message == kReadLonger)
    text = file + " is longer than the program it holds.\nWhat follows the program is not read.";
  else if (message == kReadForeignBlock)
    text = file + " begins with a block of an older program format.\nThe block is passed over.";
  else if (result > 0)
    text = file + " has a fault that is passed over: " + message + ".";
  else if (message == kReadRevision || message == kReadIncompatible)
    text = file + " is a program file in a format that this environment cannot read.";
  else
    text = file +
           " cannot be opened as a Varnica Program File: it is not one, or it is damaged.\n"
           "To see what it holds, open it with \"Open as\" set to \"Text File\".";
  unsigned icon = result < 0 ? SHELL_MB_ICONSTOP : SHELL_MB_ICONEXCLAMATION;
  Shell_Sink().message_box(Sys_GetMainWindow(), Sys_GetDefaultAppName(), text.c_str(), SHELL_MB_OK | icon);
}

// Frees the reader, the store state and the private block copy; shrink_to_fit gives the copy's
// memory back. Segments and info_ are kept.
void YqApiProgram::DropState() {
  reader_.reset();
  store_.reset();
  block_.clear();
  block_.shrink_to_fit();
}

// ---- reading ----------------------------------------------------------------

int YqApiProgram::ReadHeader(const void* block, size_t size) {
  // An earlier reader, header info and segments are all discarded before the new read.
  DropState();
  info_.reset();
  progseg_free_all(&segments_);
  // The reader keeps reading from the block until the segments are in: keep
  // a copy of our own, so the caller's buffer may go.
  try {
    const auto* bytes = static_cast<const uint8_t*>(block);
    block_.assign(bytes, bytes + size);
    reader_ = std::make_unique<prog_reader>();
  } catch (const std::bad_alloc&) {
    // Goes through ShowError, not ShowReadError, because there is no reader whose error could be
    // translated.
    prog_error err{PROG_ERR_NOMEM, "Out of memory", "yqapi", __LINE__};
    DropState();
    ShowError(&err, -1);
    return -1;
  }
  // A positive rc is a fault that reading passes over: it is shown and the read goes on. Only a
  // negative rc stops it.
  int rc = yq__prog_read_init_mem(block_.data(), block_.size(), reader_.get(), &segments_);
  if (rc != 0) ShowReadError(yq__prog_read_error(reader_.get()), rc);
  if (rc < 0) {
    DropState();
    return -1;
  }
  // The header info is copied because ReadSegments drops the reader, while IsSecured, GetFormat
  // and PrepareStore still use it.
  info_ = std::make_unique<prog_options>(*yq__prog_read_info(reader_.get()));
  return 0;
}

bool YqApiProgram::IsSecured() const {
  const prog_options* info = info_.get();
  // Needs a successful ReadHeader or MakeInfo first.
  SYS_ASSERT(info);
  return info->password != 0;
}

int YqApiProgram::CheckPassword(const char* digest_text) {
  prog_reader* curr_prog_hdr = reader_.get();
  // Valid only between ReadHeader and ReadSegments: the reader exists only then.
  SYS_ASSERT(curr_prog_hdr);
  return yq__prog_check_password_text(curr_prog_hdr, digest_text);
}

int YqApiProgram::ReadSegments() {
  prog_reader* curr_prog_hdr = reader_.get();
  SYS_ASSERT(curr_prog_hdr);
  int rc = yq__prog_read(curr_prog_hdr);
  // On failure the partly read segments are freed as well. On success the reader and the block
  // copy go, and numbering restarts at first_.
  if (rc < 0) {
    ShowReadError(yq__prog_read_error(reader_.get()), rc);
    progseg_free_all(&segments_);
    DropState();
    return -1;
  }
  DropState();
  line_ = first_;
  return 0;
}

// ---- format -------------------------------------------------------------------

int YqApiProgram::GetFormat() const { return info_ ? info_->revision : PROG_REV_COMPATIBLE; }

void YqApiProgram::SetFormat(int revision) {
  // Without info_ the revision is not kept anywhere; MakeInfo must come first for a new program.
  if (info_) info_->revision = revision;
}

int YqApiProgram::GetCharset() const { return info_ ? info_->charset : 0; }

void YqApiProgram::SetCharset(int charset) {
  if (info_) info_->charset = charset;
}

void YqApiProgram::MakeInfo() {
  // Existing info is kept, so a read program's revision, charset and password survive.
  if (info_) return;
  info_ = std::make_unique<prog_options>();
  yq__prog_init_options(info_.get());
}

bool YqApiProgram::SetPassword(const char* digest_text) {
  // Reports success when there is no info to protect; otherwise true only when the library returns
  // 0.
  if (!info_) return true;
  return yq__prog_set_password_text(info_.get(), digest_text) == 0;
}

// ---- storing ------------------------------------------------------------------

int YqApiProgram::PrepareStore(size_t* size) {
  DropState();
  store_ = std::make_unique<prog_hdr>();
  int rc = yq__prog_init_store(store_.get(), &segments_, info_.get());
  if (rc != 0) {
    ShowError(yq__prog_error(store_.get()), -1);
    DropState();
    return -1;
  }
  *size = yq__prog_image_size(store_.get());
  return 0;
}

int YqApiProgram::Store(void* buffer) {
  prog_hdr* curr_prog_hdr = store_.get();
  SYS_ASSERT(curr_prog_hdr);
  int rc = yq__prog_store_mem(curr_prog_hdr, static_cast<uint8_t*>(buffer));
  if (rc != 0) ShowError(yq__prog_error(curr_prog_hdr), -1);
  // The store state is dropped whether or not the write succeeded, so a retry begins with
  // PrepareStore.
  DropState();
  return rc != 0 ? -1 : 0;
}

// ---- compiling and listing ------------------------------------------------------

bool YqApiProgram::NewProgram() {
  DropState();
  // Unlike Reset, which frees the segments and keeps the reader state, this resets them in place
  // and reports whether that worked.
  bool ok = progseg_reset(&segments_);
  line_ = first_;
  compiled_ = false;
  return ok;
}

void YqApiProgram::Reset() {
  progseg_free_all(&segments_);
  line_ = first_;
  compiled_ = false;
}

void YqApiProgram::SetNumbering(unsigned first, unsigned step) {
  first_ = first;
  step_ = step;
  line_ = first;
}

// Applies the indentation rule to a line just stored at `pos` of `seg`.
int YqApiProgram::Indent(ProgSegment* seg, uint32_t pos, uint16_t* line) {
  const pkeywd_row* row = statement_row(line);
  // A line without a known statement fails and leaves kIndentError for ErrorText.
  if (row == nullptr) {
    error_ = kIndentError;
    return -1;
  }
  YqApiIndent& in = *indent_;
  // The first line of any segment but the root restarts at level 0.
  bool first_of_sub = pos == 0 && seg != segments_.root;
  // A closing statement moves one level out before its column is computed, so it lines up with the
  // line that opened its block.
  if ((row->flags & PK_FLAG_CLOSES_BLOCK) && in.level > 0) --in.level;
  if (first_of_sub) in.level = 0;
  // Base 2, level 3 and 4 per level give column 14; level 25 would give 102, which is clamped to
  // 80.
  long column = static_cast<long>(in.base) + static_cast<long>(in.level) * in.per_level;
  if (column > kMaxColumn) column = kMaxColumn;
  if (column < 0) column = 0;
  // The column goes in the high byte of the second word and the low bits keep the word count;
  // CW_BANG lines keep their stored column.
  if (row->code != CW_BANG)
    line[1] = static_cast<uint16_t>((static_cast<unsigned>(column) << 8) | (line[1] & CW_LINE_WORDS_MASK));
  // DEF FN opens a level only as the first line of a sub-segment; elsewhere it leaves the level
  // unchanged.
  if ((row->flags & PK_FLAG_OPENS_BLOCK) && (row->code != kDefFn || first_of_sub)) ++in.level;
  return 1;
}

int YqApiProgram::CompileLine(const char* text, std::string* listed, int* kwflags) {
  // Returns -1 without setting error_; ErrorText derives the message from line_.
  if (line_ > kMaxLine) return -1;
  ProgSegment* seg = nullptr;
  uint32_t pos = 0;
  int rc;
  {
    Swap swap(&segments_);
    CompileContext& cc = swap.cc();
    cc.last_line = static_cast<int>(line_) - 1;
    cc.increment = 1;
    rc = ide_compile_line(&cc, text, std::strlen(text), false, &seg, &pos);
    // rc 0 stores nothing; on a negative rc the compiler's message is copied before the Swap gives
    // the segments back.
    if (rc < 1) {
      if (rc < 0) error_ = cc.error_message;
      return rc;
    }
  }
  compiled_ = true;
  uint16_t* line = seg->code.data() + pos;
  // Keeps the top bit of the first word and puts line_ below it; the check against kMaxLine keeps
  // it within the lower fifteen bits.
  line[0] = static_cast<uint16_t>((line[0] & 0x8000u) | line_);
  if (indent_ != nullptr && indent_->enabled && Indent(seg, pos, line) < 0) return -1;
  // Here a line without a known statement gets flags 0 and no error, unlike in ParseLine.
  if (kwflags != nullptr) *kwflags = YqApi_LineKeywordFlags(line) < 0 ? 0 : YqApi_LineKeywordFlags(line);
  if (listed != nullptr) {
    YqApiIter it;
    it.Set(seg, line);
    *listed = ListLine(it, PROG_LIST_FLAGS);
  }
  // The number advances only for a stored line, so a failed or empty line leaves it for the next.
  line_ += step_;
  return rc;
}

void YqApiProgram::Reindent() {
  if (indent_ == nullptr || !indent_->enabled) return;
  indent_->level = 0;
  // error_ is saved and restored because Indent sets it for lines without a statement.
  const std::string error = error_;
  YqApiIter it;
  if (it.First(*this))
    while (it.NextLine())
      Indent(it.seg, static_cast<uint32_t>(it.lp - it.seg->code.data()), const_cast<uint16_t*>(it.lp));
  error_ = error;
}

int YqApiProgram::ParseLine(const char* text, int mode, int retry_mode, std::string* listed, int* kwflags) {
  ProgContext& ctx = Prog_Context();
  ProgSegment& one_line = one_line_;
  int rc;
  {
    Swap swap(&segments_);
    CompileContext& cc = swap.cc();
    cc.last_line = static_cast<int>(line_) - 1;
    cc.increment = 1;
    size_t length = std::strlen(text);
    // Parses into the scratch segment one_line_ rather than the program, so nothing is stored and
    // line_ stays; a failure is retried once unless retry_mode is -1.
    rc = ide_parse_line(&cc, text, length, mode != 0, &one_line);
    if (rc < 0 && retry_mode != -1) rc = ide_parse_line(&cc, text, length, retry_mode != 0, &one_line);
    if (rc < 1) {
      if (rc < 0) error_ = cc.error_message;
      return rc;
    }
  }
  int flags = YqApi_LineKeywordFlags(one_line.code.data());
  if (flags < 0) {
    error_ = kIndentError;
    return -1;
  }
  if (kwflags != nullptr) *kwflags = flags;
  if (listed != nullptr) *listed = list_line_ctx(&ctx.lc, &one_line, one_line.code.data(), PROG_LIST_FLAGS);
  return rc;
}

std::string YqApiProgram::ListLine(const YqApiIter& iter, int flags) const {
  SYS_ASSERT(iter.seg && iter.lp);
  // Line numbers are always left out.
  return list_line_ctx(&Prog_Context().lc, iter.seg, iter.lp, flags | LIST_NO_LINE_NUMBER);
}

// The line limit takes precedence over any stored message.
std::string YqApiProgram::ErrorText() const { return line_ > kMaxLine ? kTooManyLines : error_; }

// ---- iterating ---------------------------------------------------------------------

bool YqApiIter::First(const YqApiProgram& prog) {
  seg = prog.Segments().root;
  // lp stays null, so the first NextLine returns the root's first line.
  lp = nullptr;
  return seg != nullptr;
}

void YqApiIter::Begin(ProgSegment* segment) {
  SYS_ASSERT(segment);
  seg = segment;
  // Unlike First, points at the first line directly when the code holds at least the two header
  // words.
  lp = seg->code.size() >= 2 ? seg->code.data() : nullptr;
}

void YqApiIter::Set(ProgSegment* segment, const uint16_t* line) {
  seg = segment;
  lp = line;
}

bool YqApiIter::NextSegment() {
  SYS_ASSERT(seg);
  seg = seg->next;
  lp = nullptr;
  return seg != nullptr;
}

bool YqApiIter::NextLine() {
  SYS_ASSERT(seg);
  for (;;) {
    // Positions are counted in words from the start of the code: a segment
    // without code has no words and no address to count from.
    const uint16_t* code = seg->code.data();
    const size_t size = seg->code.size();
    size_t next = 0;
    if (lp != nullptr) {
      const size_t words = lp[1] & CW_LINE_WORDS_MASK;
      // A line whose count is below 2 or that runs past the code ends the
      // segment, as every walk over stored lines does.
      next = words < 2 ? size : static_cast<size_t>(lp - code) + words;
    }
    if (next + 2 <= size) {
      const size_t words = code[next + 1] & CW_LINE_WORDS_MASK;
      if (words >= 2 && next + words <= size) {
        lp = code + next;
        return true;
      }
    }
    // Past the last segment both pointers become null, so First or Begin must run before NextLine
    // is called again.
    if (seg->next == nullptr) {
      lp = nullptr;
      seg = nullptr;
      return false;
    }
    seg = seg->next;
    lp = nullptr;
  }
}

unsigned YqApiIter::LineNumber() const {
  if (seg == nullptr || lp == nullptr) return 0;
  // 0 means there is no current line; the mask drops the top bit that CompileLine keeps.
  return lp[0] & CW_LINE_NUMBER_MASK;
}

int YqApiIter::KeywordFlags() const {
  SYS_ASSERT(seg && lp);
  int flags = YqApi_LineKeywordFlags(lp);
  // A line without a known statement counts as having no flags, so OpensBlock and ClosesBlock are
  // false for it.
  return flags < 0 ? 0 : flags;
}

std::string YqApiIter::SegmentName(const YqApiProgram& prog) const {
  SYS_ASSERT(seg);
  return list_segment_name(&Prog_Context().lc, &prog.Segments(), seg);
}

bool YqApiIter::OpensBlock() const { return (KeywordFlags() & PK_FLAG_OPENS_BLOCK) != 0; }

bool YqApiIter::ClosesBlock() const { return (KeywordFlags() & PK_FLAG_CLOSES_BLOCK) != 0; }
