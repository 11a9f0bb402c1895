// The code generator: code words, elements, operations, fix-ups, counters
// and symbols of the line in work.
#include "language/codegen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/context.h"
#include "language/decimal.h"
#include "language/internal_check.h"
#include "language/progseg.h"

namespace {

#define CG_ASSERT(cond) INTERNAL_CHECK("codegen", cond)

// Errors that the generator finds on its own are reported at the scanner's
// current token.
[[noreturn]] void fail(CompileContext* cc, const char* message) { cg_error(cc, cc->token_column, message); }

CgState& st(CompileContext* cc) { return cc->cg; }

// op_pos is the operation word itself, never the CW_OP_PREFIX in front of it, because dump takes
// the position after emitting op. The fix-ups read and rewrite that word to change an operation
// (CW_NUM_SUBSCRIPT to CW_NUM_SUBSCRIPT_USE, for example) without touching its operands.
uint16_t op_word(CompileContext* cc, const CgElement& e) {
  CG_ASSERT(e.op_pos >= 0 && static_cast<size_t>(e.op_pos) < st(cc).code.size());
  return static_cast<uint16_t>(st(cc).code[static_cast<size_t>(e.op_pos)]);
}

void set_op_word(CompileContext* cc, const CgElement& e, uint16_t word) {
  CG_ASSERT(e.op_pos >= 0 && static_cast<size_t>(e.op_pos) < st(cc).code.size());
  st(cc).code[static_cast<size_t>(e.op_pos)] = word;
}

// A new element on the stack, to be filled in place: the caller sets the
// kind and the fields that kind reads, and no other.
CgElement& new_element(CompileContext* cc) {
  // At most CG_MAX_ELEMENTS elements; one more ends the line with CGE-STACK OVERFLOW. add_unset
  // leaves the fields as they were.
  if (st(cc).elements.size() >= CG_MAX_ELEMENTS) fail(cc, "CGE-STACK OVERFLOW");
  return st(cc).elements.add_unset();
}

uint32_t add_tmpsym(CompileContext* cc, int cls, int subtype, const uint8_t* packed, int lineno, const char* name,
                    size_t len);
inline __attribute__((always_inline)) uint32_t add_named_tmpsym(CompileContext* cc, int cls, int subtype,
                                                                const char* name, size_t len);
uint32_t add_const_tmpsym(CompileContext* cc, const uint8_t* packed);

// The code of an element that is not an operation's result.
void emit_operand(CompileContext* cc, const CgElement& e) {
  // A number becomes a constant tmpsym and a string becomes inline words (cg_string). A variable
  // or structure becomes a named tmpsym of its class, with the element's subtype. A tmpsym word
  // (CG_TMPSYM_BIT | index) is turned into a symbol reference only in cg_finish_line.
  switch (e.kind) {
    case CGE_NUMBER: cg_emit(cc, add_const_tmpsym(cc, e.packed)); break;
    case CGE_STRING: cg_string(cc, e.text, e.length); break;
    case CGE_NUMVAR: cg_emit(cc, add_named_tmpsym(cc, SYM_CLASS_NUMERIC, e.subtype, e.name, e.length)); break;
    case CGE_STRVAR: cg_emit(cc, add_named_tmpsym(cc, SYM_CLASS_STRING, e.subtype, e.name, e.length)); break;
    case CGE_STRUCT: cg_emit(cc, add_named_tmpsym(cc, SYM_CLASS_STRUCT, e.subtype, e.name, e.length)); break;
    default: internal_check_failed("codegen", "illegal element kind", __LINE__);
  }
}

// An operation's result is one word, the commonest operand.
inline __attribute__((always_inline)) void emit_element(CompileContext* cc, const CgElement& e) {
  // The result word counts in steps of 4: the operation numbered 2 in the line is
  // CW_OP_RESULT_BASE + 8.
  if (e.kind == CGE_OPERATION)
    cg_emit(cc, CW_OP_RESULT_BASE + 4u * static_cast<uint32_t>(e.op_number));
  else
    emit_operand(cc, e);
}

// The body of cg_dump and cg_dump2: the operation word, then the top n
// elements (cg_dump2 only), the extra words, then the m elements beneath
// (or the n top ones for cg_dump), bottom first; the operands become one
// operation result.
inline __attribute__((always_inline)) void dump(CompileContext* cc, int n, int m, bool split, uint16_t op,
                                                const uint32_t* extra, int nextra) {
  // With elements [a b c d], cg_dump2 with n = 1 and m = 2 gives top 3 and below 1. It emits op,
  // d, the extras, then b and c, and leaves [a R]. cg_dump with n = 2 emits op, the extras, then c
  // and d, and leaves [a b R].
  CgState& s = st(cc);
  // The limit is checked before any word is written, so a refused operation leaves no op word
  // behind.
  if (s.op_count >= CW_MAX_OPERATIONS) fail(cc, "EXPRESSION TOO COMPLEX");
  CG_ASSERT(n >= 0 && m >= 0 && nextra >= 0);
  if (op & CW_EXTENSION_BIT) cg_emit(cc, CW_OP_PREFIX);
  cg_emit(cc, op);
  int op_pos = static_cast<int>(s.code.size()) - 1;
  const size_t count = s.elements.size();
  // Too few elements ends the line. Its words are never finished, so the op word already emitted
  // is harmless.
  if (count < static_cast<size_t>(n + m)) fail(cc, "CGE-STACK UNDERFLOW");
  const size_t top = count - static_cast<size_t>(n);
  const size_t below = top - static_cast<size_t>(m);
  // The operands stay in place while they are emitted: an element is only
  // read here, and the stack changes after the last one.
  const CgElement* elements = s.elements.begin();
  if (split)
    for (size_t i = top; i < count; ++i) emit_element(cc, elements[i]);
  for (int i = 0; i < nextra; ++i) cg_emit(cc, extra[i]);
  if (split) {
    for (size_t i = below; i < top; ++i) emit_element(cc, elements[i]);
  } else {
    for (size_t i = top; i < count; ++i) emit_element(cc, elements[i]);
  }
  // The operands are popped and their result pushed in one place. op_number is op_count before the
  // increment, so the line's operations are numbered from 0.
  s.elements.shrink(below);
  CgElement& r = s.elements.add_unset();  // the operands were popped: room is there
  r.kind = CGE_OPERATION;
  r.op_number = s.op_count;
  r.op_pos = op_pos;
  ++s.op_count;
}

// The top element becomes the only operand of op, with no extra words: [x] becomes [op(x)].
void wrap(CompileContext* cc, uint16_t op) { dump(cc, 1, 0, false, op, nullptr, 0); }

CgElement& top_element(CompileContext* cc) {
  CG_ASSERT(!st(cc).elements.empty());
  return st(cc).elements.back();
}

// A view of a tmpsym for the prog_ functions. name points into t itself, so the view is used at
// once, before tmpsyms can grow.
ProgSymbolRef tmpsym_ref(const CgTmpSym& t) {
  ProgSymbolRef r;
  r.cls = t.cls;
  r.subtype = t.subtype;
  r.packed = t.packed;
  r.lineno = t.lineno;
  r.name = t.name;
  r.name_len = t.name_len;
  return r;
}

// Class and subtype pairs a tmpsym may carry. A constant takes any subtype, and the line class
// takes its five kinds. String and numeric symbols take 0 to CG_MAX_DIMS (the cg_tmpsym_class4/5
// callers pass a dimension count), and structures take 0 to 7.
inline __attribute__((always_inline)) bool tmpsym_class_ok(int cls, int sub) {
  switch (cls) {
    case SYM_CLASS_CONST: return true;
    case SYM_CLASS_LINE:
      return sub == SYM_SUB_LINE || sub == SYM_SUB_LABEL || sub == SYM_SUB_FN || sub == SYM_SUB_FN_STR ||
             sub == SYM_SUB_SUB;
    case SYM_CLASS_STRING:
    case SYM_CLASS_NUMERIC: return sub >= 0 && sub <= CG_MAX_DIMS;
    case SYM_CLASS_STRUCT: return sub >= 0 && sub <= 7;
    default: return false;
  }
}

}  // namespace

// ---- line state ---------------------------------------------------------

void cg_line_reset(CompileContext* cc) {
  // Everything of a line is cleared, the symbol bookkeeping and segment included. cg_reset, below,
  // keeps the code and tmpsyms and clears only counters, elements and operation numbers.
  CgState& s = st(cc);
  s.code.clear();
  s.tmpsyms.clear();
  s.newsyms.clear();
  s.newkeys.clear();
  s.newentries = 0;
  s.elements.clear();
  s.op_count = 0;
  s.counts.clear();
  // -1 means no mark, so cg_mark_inc, cg_mark_len and cg_mark_set fail their check until cg_mark
  // is called.
  s.mark = -1;
  s.seg = nullptr;
  s.new_segment = false;
}

void cg_reset(CompileContext* cc) {
  CgState& s = st(cc);
  s.counts.clear();
  s.elements.clear();
  s.op_count = 0;
}

// ---- emission -----------------------------------------------------------

void cg_emit_refused(CompileContext* cc, uint32_t word) {
  // Ends the line with CG-CODE OVERFLOW. A word with bits outside CG_TMPSYM_BIT and CW_WORD_MASK
  // fails the internal check first, so a malformed word is never reported as an overflow.
  CG_ASSERT((word & ~(CG_TMPSYM_BIT | CW_WORD_MASK)) == 0);
  fail(cc, "CG-CODE OVERFLOW");
}

// A code with the extension bit gets the prefix of its own sort first: the operation prefix or the
// statement prefix.
void cg_keyword(CompileContext* cc, bool operation, uint16_t code) {
  if (code & CW_EXTENSION_BIT) cg_emit(cc, operation ? CW_OP_PREFIX : CW_STMT_PREFIX);
  cg_emit(cc, code);
}

// One mark at a time: a new cg_mark replaces the old one. The mark is the position of the word
// just emitted.
void cg_mark(CompileContext* cc, uint32_t word) {
  cg_emit(cc, word);
  st(cc).mark = static_cast<int>(st(cc).code.size()) - 1;
}

void cg_mark_inc(CompileContext* cc) {
  CgState& s = st(cc);
  CG_ASSERT(s.mark >= 0 && static_cast<size_t>(s.mark) < s.code.size());
  const auto at = static_cast<size_t>(s.mark);
  // Adds 1 to the marked word, kept within CW_WORD_MASK.
  s.code[at] = (s.code[at] + 1) & CW_WORD_MASK;
}

void cg_mark_len(CompileContext* cc) {
  CgState& s = st(cc);
  CG_ASSERT(s.mark >= 0 && static_cast<size_t>(s.mark) < s.code.size());
  const auto at = static_cast<size_t>(s.mark);
  // Adds the words from the mark to the end, the mark itself included. A mark at 5 with 9 words of
  // code adds 4.
  s.code[at] = (s.code[at] + static_cast<uint32_t>(s.code.size() - at)) & CW_WORD_MASK;
}

void cg_mark_set(CompileContext* cc, uint32_t word) {
  CgState& s = st(cc);
  CG_ASSERT(s.mark >= 0 && static_cast<size_t>(s.mark) < s.code.size());
  // The word may carry CG_TMPSYM_BIT, so a marked place can become a symbol that cg_finish_line
  // resolves.
  CG_ASSERT((word & ~(CG_TMPSYM_BIT | CW_WORD_MASK)) == 0);
  s.code[static_cast<size_t>(s.mark)] = word;
}

// "HELLO" (length 5) takes 4 words: CW_STRING | 5, then 'H''E' and 'L''L' with the first character
// in the high byte, then 'O' << 8. The room check comes before the first push, so a refused string
// leaves no partial words.
void cg_string(CompileContext* cc, const char* text, size_t length) {
  if (length > CG_MAX_STRING) fail(cc, "STRING CONSTANT TOO LONG");
  // The length word and a word for every two characters, the last one
  // padded with a NUL; a string that does not fit ends the line as a word
  // past the room would.
  CgState& s = st(cc);
  if (s.code.size() + 1 + (length + 1) / 2 > CG_MAX_CODE) fail(cc, "CG-CODE OVERFLOW");
  s.code.push_back(CW_STRING | static_cast<uint32_t>(length));
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t i = 0;
  for (; i + 1 < length; i += 2) s.code.push_back(static_cast<uint32_t>(bytes[i]) << 8 | bytes[i + 1]);
  if (i < length) s.code.push_back(static_cast<uint32_t>(bytes[i]) << 8);
}

// Both the column and the length must fit below 256. The text goes first and the column word
// follows it.
void cg_comment(CompileContext* cc, int column, const char* text, size_t length) {
  if (column < 0 || column >= 256) fail(cc, "BAD COMMENT POSITION");
  if (length >= 256) fail(cc, "COMMENT TOO LONG");
  cg_string(cc, text, length);
  cg_emit(cc, static_cast<uint32_t>(column));
}

// Words 0 and 1 of a line hold its number and word count (as label_line_in reads them), so the
// statement code starts at word 2. A label reference there moves it to 3, and a prefix moves it
// one word further. No word is added or removed, so the new code must have the extension bit
// exactly when the prefix is already there.
void cg_set_stmt(CompileContext* cc, uint16_t code) {
  CgState& s = st(cc);
  size_t i = 2;
  CG_ASSERT(s.code.size() > i);
  if (s.code[i] & (CG_TMPSYM_BIT | CW_SYMBOL_REF)) ++i;  // label reference
  CG_ASSERT(s.code.size() > i);
  bool prefixed = s.code[i] == CW_STMT_PREFIX;
  if (prefixed) ++i;
  CG_ASSERT(s.code.size() > i);
  CG_ASSERT(prefixed == ((code & CW_EXTENSION_BIT) != 0));
  s.code[i] = code;
}

// ---- elements -----------------------------------------------------------

namespace {

// Copies a name of at most MAX_SYMBOL_NAME characters into room that holds
// zeros: two pieces of a fixed size that may overlap, rather than a copy of
// any length.
inline void copy_short_name(char* to, const char* from, size_t length) {
  // For length 11, bytes 0 to 7 and then 3 to 10 are copied; the overlap writes the same bytes
  // twice. For length 5, bytes 0 to 3 and 1 to 4 are copied. Below 4, bytes are copied one at a
  // time. Each part stays inside the name's own length.
  if (length >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + length - 8, from + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + length - 4, from + length - 4, 4);
  } else {
    for (size_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

}  // namespace

// Counting stops at MAX_SYMBOL_NAME + 1 characters. A longer name arrives at the other overload
// with that length and fails there with SYMBOL TOO LONG, and the rest of the name is never read.
void cg_push_symbol(CompileContext* cc, int kind, int subtype, const char* name) {
  CG_ASSERT(name != nullptr);
  // A name is short: its characters are counted one by one.
  size_t len = 0;
  while (len <= static_cast<size_t>(MAX_SYMBOL_NAME) && name[len] != '\0') ++len;
  cg_push_symbol(cc, kind, subtype, name, len);
}

void cg_push_symbol(CompileContext* cc, int kind, int subtype, const char* name, size_t length) {
  CG_ASSERT(kind == CGE_NUMVAR || kind == CGE_STRVAR || kind == CGE_STRUCT);
  CG_ASSERT(name != nullptr);
  if (length > static_cast<size_t>(MAX_SYMBOL_NAME)) fail(cc, "SYMBOL TOO LONG");
  // The name must end exactly at length: the caller's count and the text agree.
  CG_ASSERT(name[length] == '\0');
  static_assert(MAX_SYMBOL_NAME < CG_NAME_ROOM, "a name fits an element");
  CgElement& e = new_element(cc);
  e.kind = kind;
  e.subtype = subtype;
  e.length = length;
  // The whole room is zeroed first. add_named_tmpsym later copies all of it as a padded name, so
  // the bytes past the name must be NUL.
  std::memset(e.name, 0, sizeof e.name);
  copy_short_name(e.name, name, length);
}

// Only the pointer and length are kept. The text must stay in place until cg_string emits it from
// the element.
void cg_push_string(CompileContext* cc, const char* text, size_t length) {
  if (length > CG_MAX_STRING) fail(cc, "STRING CONSTANT TOO LONG");
  CgElement& e = new_element(cc);
  e.kind = CGE_STRING;
  e.text = text;
  e.length = length;
}

// Values 0 to 1023 are packed once per thread and reused; 7 is packed on its first use only.
// Negative or larger values, such as -1 and 5000, are packed into the local buffer every time.
// cg_push_const copies the bytes, so the local buffer may end with this call.
void cg_push_int(CompileContext* cc, long value) {
  CG_ASSERT(value >= INT32_MIN && value <= INT32_MAX);
  // Small integers (subscripts, counts, line numbers) come again and again:
  // each one's packed form is made once per thread.
  constexpr long kKeptInts = 1024;
  thread_local uint8_t kept[kKeptInts][PROG_PACKED_SIZE];
  thread_local bool made[kKeptInts];
  uint8_t packed[PROG_PACKED_SIZE];
  // made[value] is read only when form is a kept slot, which is when value lies in 0 to 1023.
  uint8_t* form = value >= 0 && value < kKeptInts ? kept[value] : packed;
  if (form == packed || !made[value]) {
    dec_number num;
    math_from_int(static_cast<int32_t>(value), &num);
    prog_pack_number(&num, form);
    if (form != packed) made[value] = true;
  }
  cg_push_const(cc, form);
}

void cg_push_const(CompileContext* cc, const uint8_t* packed) {
  CgElement& e = new_element(cc);
  e.kind = CGE_NUMBER;
  std::memcpy(e.packed, packed, PROG_PACKED_SIZE);
}

void cg_word_count_failed() { internal_check_failed("codegen", "w == words given", __LINE__); }

void cg_dump_words(CompileContext* cc, int n, uint16_t op, const uint32_t* extra, int nextra) {
  dump(cc, n, 0, false, op, extra, nextra);
}

void cg_dump2_words(CompileContext* cc, int n, int m, uint16_t op, const uint32_t* extra, int nextra) {
  dump(cc, n, m, true, op, extra, nextra);
}

// Removes the top element without emitting anything for it.
void cg_drop(CompileContext* cc) {
  CG_ASSERT(!st(cc).elements.empty());
  st(cc).elements.pop_back();
}

// ---- fix-ups ------------------------------------------------------------

void cg_fix_expr(CompileContext* cc) {
  // A numeric expression must end as exactly one element. A constant or variable is wrapped in
  // CW_NUM_VALUE, and an operation is left as it is.
  CG_ASSERT(st(cc).elements.size() == 1);
  switch (top_element(cc).kind) {
    case CGE_NUMBER:
    case CGE_NUMVAR: wrap(cc, CW_NUM_VALUE); break;
    case CGE_OPERATION: break;
    default: internal_check_failed("codegen", "illegal element kind in expression", __LINE__);
  }
}

// A subscript operation is rewritten in place to its _USE form. A plain variable is wrapped as
// CW_NUM_TARGET rather than as a value.
void cg_fix_pexpr(CompileContext* cc) {
  CG_ASSERT(st(cc).elements.size() == 1);
  CgElement& e = top_element(cc);
  switch (e.kind) {
    case CGE_OPERATION:
      if (op_word(cc, e) == CW_NUM_SUBSCRIPT) set_op_word(cc, e, CW_NUM_SUBSCRIPT_USE);
      break;
    case CGE_NUMBER: wrap(cc, CW_NUM_VALUE); break;
    case CGE_NUMVAR: wrap(cc, CW_NUM_TARGET); break;
    default: internal_check_failed("codegen", "illegal element kind in expression", __LINE__);
  }
}

// Only a string variable is wrapped (CW_STR_VAR). A literal string and an operation are left as
// they are.
void cg_fix_sexpr(CompileContext* cc) {
  CG_ASSERT(st(cc).elements.size() == 1);
  switch (top_element(cc).kind) {
    case CGE_STRVAR: wrap(cc, CW_STR_VAR); break;
    case CGE_OPERATION:
    case CGE_STRING: break;
    default: internal_check_failed("codegen", "illegal element kind in string expression", __LINE__);
  }
}

// Only the top element is looked at, whatever lies beneath. By reference, a variable and a member
// are wrapped in CW_NUM_VAR_ARG, and a subscript becomes CW_NUM_SUBSCRIPT_ARG. By value, a
// variable stays bare and a subscript becomes CW_NUM_SUBSCRIPT_USE.
void cg_fix_call_expr(CompileContext* cc, bool by_reference) {
  CgElement& e = top_element(cc);
  switch (e.kind) {
    case CGE_NUMBER: break;
    case CGE_NUMVAR:
      if (by_reference) wrap(cc, CW_NUM_VAR_ARG);
      break;
    case CGE_OPERATION: {
      uint16_t w = op_word(cc, e);
      if (w == CW_NUM_SUBSCRIPT)
        set_op_word(cc, e, by_reference ? CW_NUM_SUBSCRIPT_ARG : CW_NUM_SUBSCRIPT_USE);
      else if (w == CW_MEMBER && by_reference)
        wrap(cc, CW_NUM_VAR_ARG);
      break;
    }
    default: internal_check_failed("codegen", "illegal element kind in argument", __LINE__);
  }
}

// A substring operation is always wrapped in CW_STR_VAR_ARG. A subscript or member is wrapped only
// when passed by reference, and a string variable likewise.
void cg_fix_call_sexpr(CompileContext* cc, bool by_reference) {
  CgElement& e = top_element(cc);
  switch (e.kind) {
    case CGE_STRING: break;
    case CGE_STRVAR:
      if (by_reference) wrap(cc, CW_STR_VAR_ARG);
      break;
    case CGE_OPERATION: {
      uint16_t w = op_word(cc, e);
      if (w == CW_SUBSTRING || w == CW_SUBSCRIPT_SUBSTRING ||
          (by_reference && (w == CW_STR_SUBSCRIPT || w == CW_MEMBER)))
        wrap(cc, CW_STR_VAR_ARG);
      break;
    }
    default: internal_check_failed("codegen", "illegal element kind in string argument", __LINE__);
  }
}

// The target is second from the top, beneath the value. Only a subscript target is rewritten, to
// its _USE form.
void cg_fix_let_expr(CompileContext* cc) {
  CgState& s = st(cc);
  CG_ASSERT(s.elements.size() >= 2);
  CgElement& target = s.elements[s.elements.size() - 2];
  switch (target.kind) {
    case CGE_NUMVAR: break;
    case CGE_OPERATION:
      if (op_word(cc, target) == CW_NUM_SUBSCRIPT) set_op_word(cc, target, CW_NUM_SUBSCRIPT_USE);
      break;
    default: internal_check_failed("codegen", "illegal assignment target", __LINE__);
  }
}

// ---- counters -----------------------------------------------------------

void cg_count_push(CompileContext* cc) {
  // A stack of counters, at most CG_MAX_COUNTS deep. Push, inc, inc, pop returns 2. inc and pop on
  // an empty stack end the line.
  if (st(cc).counts.size() >= CG_MAX_COUNTS) fail(cc, "CG-COUNT OVERFLOW");
  st(cc).counts.push_back(0);
}

int cg_count_inc(CompileContext* cc) {
  if (st(cc).counts.empty()) fail(cc, "CG-COUNT INVALID");
  return ++st(cc).counts.back();
}

int cg_count_pop(CompileContext* cc) {
  if (st(cc).counts.empty()) fail(cc, "CG-COUNT UNDERFLOW");
  int n = st(cc).counts.back();
  st(cc).counts.pop_back();
  return n;
}

// ---- symbols ------------------------------------------------------------

namespace {

// cg_add_tmpsym with the name (of a named class) in PROG_PADDED_NAME
// bytes, NUL past its `len` characters.
uint32_t add_tmpsym(CompileContext* cc, int cls, int subtype, const uint8_t* packed, int lineno, const char* name,
                    size_t len) {
  // A symbol is named unless it is a constant or a plain line number. A constant is keyed by its
  // packed number, a line number by the line, and a named symbol by its padded name. The result is
  // CG_TMPSYM_BIT | index: the fourth symbol of the line gives CG_TMPSYM_BIT | 3. hash is set only
  // when a key was made.
  CG_ASSERT(tmpsym_class_ok(cls, subtype));
  CgState& s = st(cc);
  if (s.tmpsyms.size() >= CG_MAX_TMPSYMS) fail(cc, "TOO MUCH SYMBOLS");
  const bool named = cls != SYM_CLASS_CONST && !(cls == SYM_CLASS_LINE && subtype == SYM_SUB_LINE);
  if (named && len > static_cast<size_t>(MAX_SYMBOL_NAME)) fail(cc, "SYMBOL TOO LONG");
  static_assert(sizeof(CgTmpSym::name) == PROG_PADDED_NAME, "a symbol's name is padded");
  CgTmpSym& t = s.tmpsyms.add();
  t.cls = cls;
  t.subtype = subtype;
  if (cls == SYM_CLASS_CONST) {
    CG_ASSERT(packed != nullptr);
    std::memcpy(t.packed, packed, PROG_PACKED_SIZE);
    t.keyed = prog_symbol_key(tmpsym_ref(t), &t.key);
  } else if (!named) {
    CG_ASSERT(lineno >= 0 && lineno <= PROG_MAX_LINE);
    t.lineno = lineno;
    t.keyed = prog_symbol_key(tmpsym_ref(t), &t.key);
  } else {
    // PROG_PADDED_NAME bytes are copied whatever len is, so the caller's buffer must be that long
    // (cg_add_tmpsym's padded is).
    std::memcpy(t.name, name, PROG_PADDED_NAME);
    t.name_len = static_cast<int>(len);
    t.keyed = prog_padded_name_key(cls, subtype, t.name, t.name_len, &t.key);
  }
  if (t.keyed) t.hash = ProgSymbolKeyHash{}(t.key);
  return CG_TMPSYM_BIT | static_cast<uint32_t>(s.tmpsyms.size() - 1);
}

// add_tmpsym of a variable or structure of an element: the name in
// CG_NAME_ROOM bytes, NUL past its `len` characters. Every field of the new
// symbol is set here.
inline __attribute__((always_inline)) uint32_t add_named_tmpsym(CompileContext* cc, int cls, int subtype,
                                                                const char* name, size_t len) {
  CG_ASSERT(tmpsym_class_ok(cls, subtype));
  CgState& s = st(cc);
  if (s.tmpsyms.size() >= CG_MAX_TMPSYMS) fail(cc, "TOO MUCH SYMBOLS");
  if (len > static_cast<size_t>(MAX_SYMBOL_NAME)) fail(cc, "SYMBOL TOO LONG");
  static_assert(CG_NAME_ROOM == PROG_PADDED_NAME, "an element's name is padded as a symbol's");
  // add_unset leaves the fields as they were, so every field is written below. packed is zeroed,
  // and hash is 0 when no key could be made.
  CgTmpSym& t = s.tmpsyms.add_unset();
  t.cls = cls;
  t.subtype = subtype;
  std::memset(t.packed, 0, sizeof t.packed);
  t.lineno = 0;
  std::memcpy(t.name, name, PROG_PADDED_NAME);
  t.name_len = static_cast<int>(len);
  t.keyed = prog_padded_name_key(cls, subtype, t.name, t.name_len, &t.key);
  t.hash = t.keyed ? ProgSymbolKeyHash{}(t.key) : 0;
  return CG_TMPSYM_BIT | static_cast<uint32_t>(s.tmpsyms.size() - 1);
}

// add_tmpsym of a numeric constant: its key is the class letter and the
// packed number, as prog_symbol_key makes it.
uint32_t add_const_tmpsym(CompileContext* cc, const uint8_t* packed) {
  CgState& s = st(cc);
  if (s.tmpsyms.size() >= CG_MAX_TMPSYMS) fail(cc, "TOO MUCH SYMBOLS");
  // This path is always keyed: the key is built right here, with no call to make it.
  CgTmpSym& t = s.tmpsyms.add_unset();
  t.cls = SYM_CLASS_CONST;
  t.subtype = 0;
  std::memcpy(t.packed, packed, PROG_PACKED_SIZE);
  t.lineno = 0;
  std::memset(t.name, 0, sizeof t.name);
  t.name_len = 0;
  t.key = ProgSymbolKey();
  t.key.bytes[0] = prog_class_group(SYM_CLASS_CONST);
  static_assert(1 + PROG_PACKED_SIZE <= ProgSymbolKey::kCapacity, "a constant's key fits its room");
  std::memcpy(t.key.bytes + 1, packed, PROG_PACKED_SIZE);
  t.key.size = 1 + PROG_PACKED_SIZE;
  t.keyed = true;
  t.hash = ProgSymbolKeyHash{}(t.key);
  return CG_TMPSYM_BIT | static_cast<uint32_t>(s.tmpsyms.size() - 1);
}

}  // namespace

// An unnamed class gets length 0 and an all-NUL name. A named one is counted up to MAX_SYMBOL_NAME
// + 1, so a name that is too long reaches add_tmpsym with that length and fails there.
uint32_t cg_add_tmpsym(CompileContext* cc, int cls, int subtype, const uint8_t* packed, int lineno, const char* name) {
  const bool named = cls != SYM_CLASS_CONST && !(cls == SYM_CLASS_LINE && subtype == SYM_SUB_LINE);
  char padded[PROG_PADDED_NAME] = {};
  size_t len = 0;
  if (named) {
    CG_ASSERT(name != nullptr);
    // A name is short: copied as it is counted. A longer one fails in
    // add_tmpsym, after the count of symbols; its length past the longest
    // name is not needed.
    while (len <= static_cast<size_t>(MAX_SYMBOL_NAME) && name[len] != '\0') {
      if (len < sizeof padded) padded[len] = name[len];
      ++len;
    }
  }
  return add_tmpsym(cc, cls, subtype, packed, lineno, padded, len);
}

// Each helper fixes the class and subtype. Only the line number is unnamed. cg_tmpsym_class4 and
// cg_tmpsym_class5 pass their dims as the subtype.
uint32_t cg_tmpsym_line(CompileContext* cc, int lineno) {
  return cg_add_tmpsym(cc, SYM_CLASS_LINE, SYM_SUB_LINE, nullptr, lineno, nullptr);
}
uint32_t cg_tmpsym_label(CompileContext* cc, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_LINE, SYM_SUB_LABEL, nullptr, 0, name);
}
uint32_t cg_tmpsym_fn(CompileContext* cc, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_LINE, SYM_SUB_FN, nullptr, 0, name);
}
uint32_t cg_tmpsym_fn_str(CompileContext* cc, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_LINE, SYM_SUB_FN_STR, nullptr, 0, name);
}
uint32_t cg_tmpsym_sub(CompileContext* cc, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_LINE, SYM_SUB_SUB, nullptr, 0, name);
}
uint32_t cg_tmpsym_class4(CompileContext* cc, int dims, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_STRING, dims, nullptr, 0, name);
}
uint32_t cg_tmpsym_class5(CompileContext* cc, int dims, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_NUMERIC, dims, nullptr, 0, name);
}
uint32_t cg_tmpsym_struct(CompileContext* cc, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_STRUCT, 0, nullptr, 0, name);
}
uint32_t cg_tmpsym_struct_sub(CompileContext* cc, int subtype, const char* name) {
  return cg_add_tmpsym(cc, SYM_CLASS_STRUCT, subtype, nullptr, 0, name);
}
uint32_t cg_tmpsym_const(CompileContext* cc, const uint8_t* packed) {
  CG_ASSERT(packed != nullptr);
  return add_const_tmpsym(cc, packed);
}

// The search has three steps in order: the segment's table by key; the line's new entries by hash
// and key; and otherwise a new entry appended with prog_symbol_entry. New entries follow the
// segment's table. With 40 symbol words in the segment and the entry at 3 among the line's own,
// the result is CW_SYMBOL_REF | 43.
uint16_t cg_addsymbol(CompileContext* cc, int index) {
  CgState& s = st(cc);
  if (!(index >= 0 && static_cast<size_t>(index) < s.tmpsyms.size()))
    internal_check_failed("codegen", "idx < tmp_symcnt", __LINE__);
  const CgTmpSym& t = s.tmpsyms[static_cast<size_t>(index)];
  size_t base = 0;
  if (s.seg != nullptr) {
    long off = t.keyed ? progseg_find_key(s.seg, t.key, t.hash) : -1;
    if (off >= 0) return static_cast<uint16_t>(CW_SYMBOL_REF | static_cast<uint32_t>(off));
    base = s.seg->symbols.size();
  }
  // The line's own new entries, each made from a symbol of the line whose
  // key it has; a symbol without a key matches none of them.
  long off = -1;
  if (t.keyed)
    for (const CgNewSym& n : s.newkeys)
      if (n.hash == t.hash && n.key == t.key) {
        off = static_cast<long>(n.offset);
        break;
      }
  if (off < 0) {
    off = static_cast<long>(s.newsyms.size());
    if (!prog_symbol_entry(tmpsym_ref(t), &s.newsyms))
      internal_check_failed("codegen", "illegal symbol class", __LINE__);
    ++s.newentries;
    if (t.keyed) s.newkeys.push_back(CgNewSym{t.key, t.hash, static_cast<uint32_t>(off)});
  }
  size_t total = base + static_cast<size_t>(off);
  // A reference has 15 bits for the offset; a table that full is refused
  // rather than wrapped.
  if (total > CW_OFFSET_MASK) cg_error(cc, 0, "Symbol table size exceeds maximum");
  return static_cast<uint16_t>(CW_SYMBOL_REF | total);
}

// Searches a given word table rather than the segment. An offset that is missing or too large for
// a reference gives 0, not a reference.
uint16_t cg_find_symbol(CompileContext* cc, const uint16_t* words, size_t size, int index) {
  CgState& s = st(cc);
  if (!(index >= 0 && static_cast<size_t>(index) < s.tmpsyms.size()))
    internal_check_failed("codegen", "idx < tmp_symcnt", __LINE__);
  long off = prog_find_symbol_words(words, size, tmpsym_ref(s.tmpsyms[static_cast<size_t>(index)]));
  if (off < 0 || off > static_cast<int>(CW_OFFSET_MASK)) return 0;
  return static_cast<uint16_t>(CW_SYMBOL_REF | static_cast<uint32_t>(off));
}

// ---- checks and segment state -------------------------------------------

void cg_check_dims(CompileContext* cc, int count) {
  // A count of 0 or less is an internal fault. A count above CG_MAX_DIMS is the program's own
  // error.
  if (!(count > 0)) internal_check_failed("codegen", "cnt > 0", __LINE__);
  if (count > CG_MAX_DIMS) fail(cc, "TOO MANY DIMENSIONS");
}

bool cg_in_root(CompileContext* cc) { return st(cc).seg != nullptr && st(cc).seg == cc->prog.root; }

void cg_new_segment(CompileContext* cc) { st(cc).new_segment = true; }

namespace {

// The line that defines a label in one segment, or -1: the label's entry
// holds the position of its line in the address word, and that line carries
// a label word referring back to the entry.
int label_line_in(ProgSegment* seg, const ProgSymbolRef& ref) {
  // The label's entry holds the position of its line. That position counts only if the line starts
  // there, has at least 3 words, and its word 2 refers back to this same entry. The line number
  // then comes from word 0.
  long off = progseg_find_symbol(seg, ref);
  if (off < 0) return -1;
  uint16_t addr = seg->symbols[static_cast<size_t>(off)];
  if (addr == CW_SYM_UNPLACED) return -1;
  const auto& code = seg->code;
  if (static_cast<size_t>(addr) + 3 > code.size() || !progseg_is_line_start(seg, addr)) return -1;
  if ((code[addr + 1] & CW_LINE_WORDS_MASK) < 3 || code[addr + 2] != (CW_SYMBOL_REF | off)) return -1;
  return code[addr] & CW_LINE_NUMBER_MASK;
}

}  // namespace

// A name longer than any symbol cannot be a label, so it fails as not found. The current segment
// is searched first when it is not the root, then each segment from the root along next.
int cg_label_line(CompileContext* cc, const char* name) {
  CG_ASSERT(name != nullptr);
  size_t len = std::strlen(name);
  if (len > static_cast<size_t>(MAX_SYMBOL_NAME)) fail(cc, "LABEL NOT FOUND");
  ProgSymbolRef ref;
  ref.cls = SYM_CLASS_LINE;
  ref.subtype = SYM_SUB_LABEL;
  ref.name = name;
  ref.name_len = static_cast<int>(len);
  ProgSegment* cur = st(cc).seg;
  if (cur != nullptr && cur != cc->prog.root) {
    int n = label_line_in(cur, ref);
    if (n >= 0) return n;
  }
  for (ProgSegment* seg = cc->prog.root; seg != nullptr; seg = seg->next) {
    int n = label_line_in(seg, ref);
    if (n >= 0) return n;
  }
  fail(cc, "LABEL NOT FOUND");
}

// ---- finishing ----------------------------------------------------------

void cg_finish_line(CompileContext* cc, uint16_t* words) {
  // Each tmpsym word becomes a symbol reference: first by a key search in the segment, else
  // through cg_addsymbol. The line's word count is then added into the low bits of words[1],
  // keeping its other bits. A count field of 0 in a 12-word line becomes 12. With debug on, the
  // line is shown before resolving (tmpsyms as S#nn) and after it.
  CgState& s = st(cc);
  // At least the two words of the line's head, and no more than CG_MAX_CODE.
  CG_ASSERT(s.code.size() >= 2 && s.code.size() <= CG_MAX_CODE);
  if (cc->debug) {
    std::string text;
    char buf[16];
    for (uint32_t w : s.code) {
      if (w & CG_TMPSYM_BIT)
        std::snprintf(buf, sizeof buf, "S#%02u ", static_cast<unsigned>(w & CW_WORD_MASK));
      else
        std::snprintf(buf, sizeof buf, "%04x ", static_cast<unsigned>(w));
      text += buf;
    }
    text += "\n";
    cc_debug(cc, "%s", text.c_str());
  }
  const size_t size = s.code.size();
  for (size_t i = 0; i < size; ++i) {
    const uint32_t w = s.code[i];
    if (!(w & CG_TMPSYM_BIT)) {
      words[i] = static_cast<uint16_t>(w);
      continue;
    }
    // Mostly the symbol is an entry of the segment already: found at once.
    const size_t index = w & CW_WORD_MASK;
    // An index out of range, or a symbol without a key, falls through to cg_addsymbol, whose own
    // check reports the bad index.
    if (s.seg != nullptr && index < s.tmpsyms.size() && s.tmpsyms[index].keyed) {
      const long off = progseg_find_key(s.seg, s.tmpsyms[index].key, s.tmpsyms[index].hash);
      if (off >= 0) {
        words[i] = static_cast<uint16_t>(CW_SYMBOL_REF | static_cast<uint32_t>(off));
        continue;
      }
    }
    words[i] = cg_addsymbol(cc, static_cast<int>(index));
  }
  const auto count = static_cast<uint16_t>(size);
  words[1] = static_cast<uint16_t>((words[1] & ~CW_LINE_WORDS_MASK) | ((words[1] + count) & CW_LINE_WORDS_MASK));
  if (cc->debug) {
    std::string text;
    char buf[16];
    for (size_t i = 0; i < size; ++i) {
      const uint16_t w = words[i];
      std::snprintf(buf, sizeof buf, "%04x ", static_cast<unsigned>(w));
      text += buf;
    }
    text += "\n";
    cc_debug(cc, "%s", text.c_str());
  }
}
