// The lister: stored program lines back into source text.
//
// A line is read with a cursor over its words that never passes the line's
// end; any word that does not fit what the position allows ends the line
// with a listing error (shown in the text) instead of reading on. Texts grow
// only up to their fixed limits, checked before every append.
//
// Texts are built in place: an element's text is written straight into its
// stack entry, a statement's parts straight into the line, so that a line
// costs no allocation once the context's buffers have grown.
#include "language/lister.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "language/charset.h"
#include "language/codewords.h"
#include "language/internal_check.h"
#include "language/keywords.h"
#include "language/progseg.h"

using namespace ptok;

namespace {

struct ListFail {
  int code;
};

[[noreturn]] void fail(int code) { throw ListFail{code}; }

// ---- output ---------------------------------------------------------------

void check_kind(int kind) {
  if (kind < 0 || kind > LIST_CTRL_OTHER) {
    internal_check_failed("list", "do_str: iilegal ListCtrlOp", __LINE__);
  }
}

// The start and end texts of a kind, null where none is installed.
const char* markup_start(const ListOptions& o, int kind) {
  return o.set[1 + 2 * kind] ? o.table[1 + 2 * kind] : nullptr;
}

const char* markup_end(const ListOptions& o, int kind) {
  const char* end = o.set[2 + 2 * kind] ? o.table[2 + 2 * kind] : nullptr;
  if (!end && o.set[0] && markup_start(o, kind)) end = o.table[0];
  return end;
}

void append_markup(const char* text, std::string* out, size_t* markup) {
  if (!text) return;
  size_t n = std::strlen(text);
  out->append(text, n);
  if (markup) *markup += n;
}

// `text` is taken whole: a raw text may hold NUL bytes.
void wrap(const ListOptions& o, std::string_view text, int kind, std::string* out, size_t* markup) {
  check_kind(kind);
  if (text.empty()) return;
  append_markup(markup_start(o, kind), out, markup);
  out->append(text);
  append_markup(markup_end(o, kind), out, markup);
}

// Fails the line when the text has outgrown it.
void check_size(const std::string& text) {
  if (text.size() >= LIST_LINE_MAX) fail(LIST_ERR_UNDECODABLE);
}

// After text was appended straight to the line from `before` on: the line
// must not have outgrown its limit, and the last character counts as seen.
void appended(ListContext* lc, size_t before) {
  check_size(lc->buf);
  if (lc->buf.size() > before) lc->last_visible = lc->buf.back();
}

void put(ListContext* lc, std::string_view text, int kind) {
  size_t before = lc->buf.size();
  wrap(lc->options, text, kind, &lc->buf, &lc->markup_bytes);
  check_size(lc->buf);
  if (lc->buf.size() > before && !text.empty()) lc->last_visible = text.back();
}

void put_raw(ListContext* lc, std::string_view text) {
  size_t before = lc->buf.size();
  lc->buf.append(text);
  appended(lc, before);
}

// A text in its markup straight to the line; the markup's last character
// counts as the last seen.
void put_marked(ListContext* lc, std::string_view text, int kind) {
  size_t before = lc->buf.size();
  wrap(lc->options, text, kind, &lc->buf, &lc->markup_bytes);
  appended(lc, before);
}

size_t visible(const ListContext* lc) { return lc->buf.size() - lc->markup_bytes; }

void pad_to(ListContext* lc, int column) {
  int missing = column - 1 - static_cast<int>(visible(lc));
  if (missing <= 0) return;
  size_t before = lc->buf.size();
  lc->buf.append(static_cast<size_t>(missing), ' ');
  appended(lc, before);
}

// A text in the markup of its kind, appended to out.
void mark(ListContext* lc, std::string_view text, int kind, std::string* out) {
  wrap(lc->options, text, kind, out, &lc->markup_bytes);
}

// ---- the word cursor ------------------------------------------------------

bool at_end(const ListContext* lc) { return lc->codep >= lc->endp; }

uint16_t peek(const ListContext* lc) {
  if (at_end(lc)) fail(LIST_ERR_UNDECODABLE);
  return *lc->codep;
}

uint16_t next(ListContext* lc) {
  if (at_end(lc)) fail(LIST_ERR_UNDECODABLE);
  return *lc->codep++;
}

bool is_symbol(uint16_t w) { return cw_is_symbol_ref(w); }
bool is_string(uint16_t w) { return cw_is_string(w); }
bool is_op_ref(uint16_t w) {
  return w >= CW_OP_RESULT_BASE && w < CW_OP_RESULT_BASE + 4 * CW_MAX_OPERATIONS && (w - CW_OP_RESULT_BASE) % 4 == 0;
}

// The characters of a string word (the cursor stands on its length word),
// in the context's `chars`.
const std::string& read_chars(ListContext* lc) {
  uint16_t w = next(lc);
  if (!is_string(w)) fail(LIST_ERR_UNDECODABLE);
  size_t n = w & CW_LENGTH_MASK;
  size_t words = (n + 1) / 2;
  if (static_cast<size_t>(lc->endp - lc->codep) < words) fail(LIST_ERR_UNDECODABLE);
  std::string& s = lc->chars;
  s.resize(n);
  char* p = s.data();
  for (size_t i = 0; i + 1 < n; i += 2) {
    uint16_t cw = lc->codep[i / 2];
    p[i] = static_cast<char>(cw >> 8);
    p[i + 1] = static_cast<char>(static_cast<uint8_t>(cw));
  }
  if (n % 2) p[n - 1] = static_cast<char>(lc->codep[n / 2] >> 8);
  lc->codep += words;
  return s;
}

// A raw text: the characters, then the column it starts at. Every stored
// character is listed, a NUL byte too, so that the line stores back. The
// column counts over the line as it was stored; a line stored without its
// number, or listed with another indentation, can put the text before it
// past that column: one blank then keeps the two apart ("REM x", not
// "REMx"), which stores back to the same comment. An empty text needs no
// blank: "10 REM" stores back as it was, "10 REM " would not.
void list_raw_text(ListContext* lc) {
  const std::string& s = read_chars(lc);
  uint16_t column = next(lc);
  pad_to(lc, column);
  if (!s.empty() && visible(lc) > 0 && lc->last_visible != ' ') put_raw(lc, " ");
  put(lc, s, LIST_CTRL_COMMENT);
}

// A string constant in quotes, every byte as stored (the scanner takes a
// NUL between quotes like any other byte); with LIST_NUL_AS_CHR, NUL bytes
// become CHR$(0) joined by "&".
void string_constant(ListContext* lc, std::string* out) {
  const std::string& s = read_chars(lc);
  if (s.empty()) return mark(lc, "\"\"", LIST_CTRL_STRING, out);
  if (!(lc->flags & LIST_NUL_AS_CHR)) {
    append_markup(markup_start(lc->options, LIST_CTRL_STRING), out, &lc->markup_bytes);
    *out += '"';
    *out += s;
    *out += '"';
    append_markup(markup_end(lc->options, LIST_CTRL_STRING), out, &lc->markup_bytes);
    return;
  }
  size_t i = 0;
  bool first = true;
  while (i < s.size()) {
    if (!first) mark(lc, "&", LIST_CTRL_OPERATOR, out);
    first = false;
    if (s[i] == '\0') {
      mark(lc, "CHR$", LIST_CTRL_FUNCTION, out);
      *out += '(';
      mark(lc, "0", LIST_CTRL_NUMBER, out);
      *out += ')';
      ++i;
      continue;
    }
    size_t j = s.find('\0', i);
    if (j == std::string::npos) j = s.size();
    std::string part = "\"" + s.substr(i, j - i) + "\"";
    mark(lc, part, LIST_CTRL_STRING, out);
    i = j;
  }
}

// ---- symbols --------------------------------------------------------------

int symbol_kind(ProgSegment* seg, uint16_t ref) {
  size_t off = ref & CW_OFFSET_MASK;
  if (off + 2 > seg->symbols.size()) fail(LIST_ERR_UNDECODABLE);
  uint16_t type = seg->symbols[off + 1];
  int cls = sym_type_class(type);
  int sub = sym_type_subtype(type);
  if (cls == SYM_CLASS_CONST) return LIST_CTRL_NUMBER;
  if (cls == SYM_CLASS_LINE) {
    if (sub == SYM_SUB_LINE) return LIST_CTRL_LINE;
    if (sub == SYM_SUB_LABEL) return LIST_CTRL_LABEL;
    return LIST_CTRL_NAME;
  }
  if (cls >= 3 && cls <= 8) return LIST_CTRL_VARIABLE;
  fail(LIST_ERR_UNDECODABLE);
}

// The plain text of a symbol entry (its kind checked already): the text
// kept from an earlier use when the entry's words are still the same, else
// a fresh one, kept for the next use.
std::string_view symbol_text(ListContext* lc, uint16_t ref) {
  const std::vector<uint16_t>& sym = lc->seg->symbols;
  size_t off = ref & CW_OFFSET_MASK;
  size_t len = static_cast<size_t>(sym_type_length(sym[off + 1]));
  size_t key_words = std::min<size_t>(len > 0 ? len - 1 : 0, ListSymbolText::KEY_WORDS);
  bool fits = len >= 2 && off + len <= sym.size();
  uint32_t slot = fits && off < lc->symbol_slot.size() ? lc->symbol_slot[off] : 0;
  if (slot) {
    const ListSymbolText& t = lc->symbol_texts[slot - 1];
    if (t.key_words == key_words && std::equal(t.key, t.key + key_words, &sym[off + 1]))
      return std::string_view(t.text, t.size);
  }
  char name[64];
  if (prog_symbol_text(lc->seg, ref, name, sizeof name) < 0) fail(LIST_ERR_UNDECODABLE);
  size_t size = std::strlen(name);
  if (!fits || size >= ListSymbolText::TEXT_SIZE) {
    lc->chars.assign(name, size);  // not kept: served from the scratch text
    return lc->chars;
  }
  if (lc->symbol_slot.size() < sym.size()) lc->symbol_slot.resize(sym.size(), 0);
  if (!slot) {
    lc->symbol_texts.emplace_back();
    slot = static_cast<uint32_t>(lc->symbol_texts.size());
    lc->symbol_slot[off] = slot;
  }
  ListSymbolText& t = lc->symbol_texts[slot - 1];
  std::copy(&sym[off + 1], &sym[off + 1] + key_words, t.key);
  t.key_words = static_cast<uint8_t>(key_words);
  std::memcpy(t.text, name, size + 1);
  t.size = static_cast<uint8_t>(size);
  return std::string_view(t.text, t.size);
}

// The symbol-name step: the marked-up name of a reference appended to out;
// *array tells whether it names an array or a structure.
void symbol(ListContext* lc, uint16_t ref, std::string* out, bool* array = nullptr) {
  if (!is_symbol(ref)) fail(LIST_ERR_UNDECODABLE);
  int kind = symbol_kind(lc->seg, ref);
  std::string_view name = symbol_text(lc, ref);
  if (lc->symbol_hook) lc->symbol_hook(lc->symbol_user, lc->seg, ref, name.data(), lc->decl_mode);
  if (array) {
    size_t off = ref & CW_OFFSET_MASK;
    uint16_t type = lc->seg->symbols[off + 1];
    int cls = sym_type_class(type);
    *array = cls >= 3 && cls <= 7 && sym_type_subtype(type) != 0;
  }
  mark(lc, name, kind, out);
}

// A reference that must name a symbol of class 1 or a variable.
void reference(ListContext* lc, std::string* out) { symbol(lc, next(lc), out); }

// A reference appended straight to the line.
void put_reference(ListContext* lc) {
  size_t before = lc->buf.size();
  reference(lc, &lc->buf);
  appended(lc, before);
}

// ---- the expression stack -------------------------------------------------

// The text of the entry that the element in work builds: the slot above the
// stack's top, emptied.
std::string& entry_text(ListContext* lc) {
  if (lc->stack.size() <= lc->depth) lc->stack.resize(lc->depth + 1);
  std::string& text = lc->stack[lc->depth].text;
  text.clear();
  return text;
}

// Puts the slot above the top on the stack, with the text built in it.
ListEntry& push_entry(ListContext* lc, int prec, bool is_op) {
  if (lc->depth >= MAX_LSTACK) fail(LIST_ERR_UNDECODABLE);
  // Every text ends up in the line, so none may outgrow it. (A budget for
  // all texts together would refuse long but sound expressions, whose
  // inner texts are copied into the outer ones.)
  if (lc->stack.size() <= lc->depth) lc->stack.resize(lc->depth + 1);
  ListEntry& e = lc->stack[lc->depth];
  check_size(e.text);
  e.prec = prec;
  e.used = false;
  e.wraps_next = false;
  e.paren_arg = true;
  e.line_ref = false;
  ++lc->depth;
  if (is_op) {
    if (lc->ops.size() >= static_cast<size_t>(CW_MAX_OPERATIONS)) fail(LIST_ERR_UNDECODABLE);
    lc->ops.push_back(static_cast<int>(lc->depth - 1));
  }
  return e;
}

// How an operand's text goes in: as it is, or in parentheses where its
// operator binds less than the one it is an operand of.
struct Place {
  bool check = false;  // false: as it is
  int prec = 0;        // precedence of the operator it is an operand of
  bool right = false;  // right-hand operand
};

constexpr Place kAsIs{};
Place operand_of(int prec, bool right) { return Place{true, prec, right}; }

bool needs_parens(int p, Place at) {
  return at.check && p != 0 && (p < at.prec || (at.right && p <= at.prec) || p == 3);
}

struct Operand {
  int prec = 0;
  bool array = false;
};

// One operand word, appended to out: a symbol, a string constant or an
// earlier operation.
Operand operand(ListContext* lc, std::string* out, Place at = kAsIs) {
  uint16_t w = peek(lc);
  Operand o;
  if (is_string(w)) {
    string_constant(lc, out);
    return o;
  }
  next(lc);
  if (is_symbol(w)) {
    symbol(lc, w, out, &o.array);
    return o;
  }
  if (!is_op_ref(w)) fail(LIST_ERR_UNDECODABLE);
  size_t k = (w - CW_OP_RESULT_BASE) / 4;
  if (k >= lc->ops.size()) fail(LIST_ERR_UNDECODABLE);
  ListEntry& e = lc->stack[static_cast<size_t>(lc->ops[k])];
  e.used = true;
  o.prec = e.prec;
  if (needs_parens(e.prec, at)) {
    *out += '(';
    *out += e.text;
    *out += ')';
  } else {
    *out += e.text;
  }
  return o;
}

// An operand in parentheses.
void operand_in_parens(ListContext* lc, std::string* out) {
  *out += '(';
  operand(lc, out);
  *out += ')';
}

// Whether the word at the cursor is an operand word.
bool operand_follows(const ListContext* lc) {
  if (at_end(lc)) return false;
  uint16_t w = *lc->codep;
  return is_symbol(w) || (is_op_ref(w) && static_cast<size_t>((w - CW_OP_RESULT_BASE) / 4) < lc->ops.size());
}

void number_text(ListContext* lc, long value, std::string* out) {
  char b[32];
  const char* end = std::to_chars(b, b + sizeof b, value).ptr;
  mark(lc, std::string_view(b, static_cast<size_t>(end - b)), LIST_CTRL_NUMBER, out);
}

// A list of n operands joined by ",", arrays with "(*)" when asked.
void operand_list(ListContext* lc, unsigned n, bool star_arrays, std::string* out) {
  for (unsigned i = 0; i < n; ++i) {
    if (i) *out += ',';
    Operand o = operand(lc, out);
    if (star_arrays && o.array) *out += "(*)";
  }
}

// The same in parentheses.
void operand_list_in_parens(ListContext* lc, unsigned n, bool star_arrays, std::string* out) {
  *out += '(';
  operand_list(lc, n, star_arrays, out);
  *out += ')';
}

uint16_t code_at_cursor(ListContext* lc, const int* allowed, size_t nallowed) {
  uint16_t code = next(lc);
  if (code == CW_OP_PREFIX) {
    code = next(lc);
    if (!(code & CW_EXTENSION_BIT)) fail(LIST_ERR_UNDECODABLE);
    int module = kw_module(code);
    bool ok = false;
    for (size_t i = 0; i < nallowed; ++i) ok = ok || allowed[i] == module;
    if (!ok) fail(LIST_ERR_MISSING_MODULE);
  }
  return code;
}

const int kElementModules[] = {0, 1, 2, 3, 4, 5, 7, 9, 11, 12, 13, 17, 18, 21};
const int kStatementModules[] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 17, 18, 21, 27};

// ---- elements -------------------------------------------------------------

bool is_function_row(const skeywd_row* row) {
  return row >= skeywd_functions && row < skeywd_functions + SKEYWD_FUNCTION_ROWS;
}

// A built-in function: its arguments by its signature.
void list_function(ListContext* lc, const skeywd_row* row) {
  std::string& s = entry_text(lc);
  mark(lc, row->name, LIST_CTRL_FUNCTION, &s);
  switch (row->token) {
    case Rn__:
    case Rs__: break;
    case Rsx_:
      if (operand_follows(lc)) operand_in_parens(lc, &s);
      break;
    case Rnn_:
    case Rns_:
    case Rss_:
    case Rsn_:
    case RsA_: operand_in_parens(lc, &s); break;
    case Rnss:
    case Rssn: operand_list_in_parens(lc, 2, false, &s); break;
    case Rnnn: {
      uint16_t n = next(lc);
      if (n > 20) fail(LIST_ERR_UNDECODABLE);
      operand_list_in_parens(lc, n, false, &s);
      break;
    }
    case Rfn: {
      uint16_t w = next(lc);
      uint16_t n = next(lc);
      if (n > 20) fail(LIST_ERR_UNDECODABLE);
      lc->decl_mode = lc->decl_mode == LIST_DECL_NAME ? LIST_DECL_NONE : lc->decl_mode;
      symbol(lc, w, &s);
      if (n) operand_list_in_parens(lc, n, true, &s);
      break;
    }
    case Rna_:
    case Rsi_:
      s += '(';
      reference(lc, &s);
      s += ')';
      break;
    case Rnaa:
      s += '(';
      reference(lc, &s);
      s += ',';
      reference(lc, &s);
      s += ')';
      break;
    default:
      put(lc, row->name, LIST_CTRL_OTHER);
      put_raw(lc, " <74ff>");
      fail(LIST_ERR_UNSUPPORTED);
  }
  push_entry(lc, 0, true);
}

int binary_prec(list_handler h) {
  switch (h) {
    case LE_BINARY_7: return 7;
    case LE_BINARY_5: return 5;
    case LE_BINARY_4: return 4;
    case LE_BINARY_3: return 3;
    case LE_BINARY_2: return 2;
    case LE_BINARY_1: return 1;
    default: return 0;
  }
}

// The pending delimiter ends the expression.
bool set_delim(ListContext* lc, const char* text, int kind) {
  lc->delim.clear();
  mark(lc, text, kind, &lc->delim);
  lc->delim_kind = kind;
  return true;
}

// Whether a text ends with a string constant: its closing quote, then the
// end markup of string constants.
bool ends_with_string_constant(const ListOptions& o, const std::string& text) {
  std::string quote;
  wrap(o, "\"", LIST_CTRL_STRING, &quote, nullptr);
  const char* start = markup_start(o, LIST_CTRL_STRING);
  std::string tail = quote.substr(start ? std::strlen(start) : 0);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name of a DLG CALL function or method stands right before the "(" of
// its arguments. Unless it ends with a string constant, that "(" would read
// as its subscript (A$(X)) or not at all (DATE$(X)), so the name goes in
// parentheses of its own.
void enclose_call_name(ListContext* lc) {
  for (size_t i = lc->depth; i-- > 0;) {
    ListEntry& e = lc->stack[i];
    if (e.used) continue;
    if (!e.text.empty() && !ends_with_string_constant(lc->options, e.text)) {
      if (e.text.size() + 2 >= LIST_LINE_MAX) fail(LIST_ERR_UNDECODABLE);
      e.text.insert(e.text.begin(), '(');
      e.text += ')';
    }
    return;
  }
}

// A name and its type ("X AS T", "X:T"); the type is no declaration.
void typed_name(ListContext* lc, const char* text, std::string* out) {
  reference(lc, out);
  mark(lc, text, LIST_CTRL_KEYWORD, out);
  int mode = lc->decl_mode;
  lc->decl_mode = LIST_DECL_NONE;
  reference(lc, out);
  lc->decl_mode = mode;
}

// An element by its row's handler: the operators, delimiters and words.
bool list_operator_element(ListContext* lc, const skeywd_row* row, uint16_t code) {
  const char* text = row->name;
  switch (row->handler) {
    case LE_END_OF_LINE: lc->statement_ended = true; return true;
    case LE_DELIMITER: return set_delim(lc, text, LIST_CTRL_KEYWORD);
    case LE_BINARY_7:
    case LE_BINARY_5:
    case LE_BINARY_4:
    case LE_BINARY_3:
    case LE_BINARY_2:
    case LE_BINARY_1:
    case LE_BINARY_0: {
      int a = binary_prec(row->handler);
      std::string& s = entry_text(lc);
      operand(lc, &s, operand_of(a, false));
      mark(lc, text, LIST_CTRL_OPERATOR, &s);
      operand(lc, &s, operand_of(a, true));
      push_entry(lc, a, true);
      return false;
    }
    case LE_UNARY_6:
    case LE_UNARY_0: {
      int a = row->handler == LE_UNARY_6 ? 6 : 0;
      std::string& s = entry_text(lc);
      mark(lc, text, LIST_CTRL_OPERATOR, &s);
      if (code == CW_CASE_LT || code == CW_CASE_GT) {
        push_entry(lc, 0, false);
        return false;
      }
      operand(lc, &s, operand_of(a, true));
      push_entry(lc, a, true);
      return false;
    }
    case LE_PRINT_FUNCTION: {
      mark(lc, text, LIST_CTRL_FUNCTION, &entry_text(lc));
      ListEntry& e = push_entry(lc, 0, false);
      e.wraps_next = true;
      e.paren_arg = !(code == CW_CURSOR_IF_FILE || code == CW_CURSOR_OF_FILE || code == CW_CURSOR_CF_FILE);
      return false;
    }
    case LE_CONSTANT_WORD:
    case LE_TYPE_WORD:
    case LE_SUBSCRIPT:
      if (code == CW_CALL_ARGS) enclose_call_name(lc);
      mark(lc, text, LIST_CTRL_KEYWORD, &entry_text(lc));
      push_entry(lc, 0, false);
      // Operations after a MAT redimension or DLG CALL argument "(" are numbered afresh.
      if (code == CW_REDIM_OPEN || code == CW_CALL_ARGS) lc->ops.clear();
      return false;
    default: fail(LIST_ERR_UNDECODABLE);
  }
}

// Subscripted variables: the variable, the count, the subscripts; an
// argument in parentheses of its own.
void list_subscripted(ListContext* lc, uint16_t code) {
  std::string& s = entry_text(lc);
  if (code == CW_NUM_SUBSCRIPT_ARG) s += '(';
  operand(lc, &s);
  uint16_t n = next(lc);
  if (n < 1 || n > 6) fail(LIST_ERR_UNDECODABLE);
  operand_list_in_parens(lc, n, false, &s);
  if (code == CW_NUM_SUBSCRIPT_ARG) s += ')';
  push_entry(lc, 0, true);
}

// Operands each after a text (null: none), then a closing text.
void list_operands(ListContext* lc, std::initializer_list<const char*> before, const char* after) {
  std::string& s = entry_text(lc);
  for (const char* t : before) {
    if (t) s += t;
    operand(lc, &s);
  }
  s += after;
  push_entry(lc, 0, true);
}

// Operands joined by operator words: `first` before the first, `between`
// between the two (null: one operand), `around` in parentheses.
void list_struct_operands(ListContext* lc, const char* first, const char* between, bool around) {
  std::string& s = entry_text(lc);
  if (around) s += '(';
  if (first) mark(lc, first, LIST_CTRL_OPERATOR, &s);
  operand(lc, &s);
  if (between) {
    mark(lc, between, LIST_CTRL_OPERATOR, &s);
    operand(lc, &s);
  }
  if (around) s += ')';
  push_entry(lc, 0, true);
}

void list_mat_entry(ListContext* lc) {
  std::string& s = entry_text(lc);
  operand(lc, &s);
  if (lc->statement_kind != LH_MAT_IO) s += "(*)";
  push_entry(lc, 0, true);
}

// A called name and its counted arguments.
void list_call(ListContext* lc) {
  uint16_t w = next(lc);
  uint16_t n = next(lc);
  if (n > 60) fail(LIST_ERR_UNDECODABLE);
  std::string& s = entry_text(lc);
  symbol(lc, w, &s);
  if (n) operand_list_in_parens(lc, n, true, &s);
  push_entry(lc, 0, true);
}

// An operator word and its operand, which binds tighter.
void list_prefixed_operand(ListContext* lc, const char* text) {
  std::string& s = entry_text(lc);
  mark(lc, text, LIST_CTRL_OPERATOR, &s);
  operand(lc, &s, operand_of(0, true));
  push_entry(lc, 0, true);
}

// A plain number word, between texts of keyword kind (null: none).
void list_number_word(ListContext* lc, const char* before, const char* after, bool is_signed) {
  std::string& s = entry_text(lc);
  if (before) mark(lc, before, LIST_CTRL_KEYWORD, &s);
  uint16_t w = next(lc);
  number_text(lc, is_signed ? static_cast<int16_t>(w) : static_cast<long>(w), &s);
  if (after) mark(lc, after, LIST_CTRL_KEYWORD, &s);
  push_entry(lc, 0, false);
}

void list_start_label(ListContext* lc) {
  uint16_t w = next(lc);
  std::string& s = entry_text(lc);
  if (is_symbol(w))
    symbol(lc, w, &s);
  else
    number_text(lc, w, &s);
  push_entry(lc, 0, false);
}

// DEFINE TYPE / EXPORT TYPE of IN DATA SET: the type, maybe EXTENDS another.
void list_dset_type(ListContext* lc, const char* text) {
  std::string& s = entry_text(lc);
  mark(lc, text, LIST_CTRL_KEYWORD, &s);
  reference(lc, &s);
  if (!at_end(lc) && peek(lc) == CW_DSET_EXTENDS) {
    next(lc);
    mark(lc, " EXTENDS ", LIST_CTRL_KEYWORD, &s);
    reference(lc, &s);
  }
  push_entry(lc, 0, false);
}

// A keyword, then `count` references joined by ",".
void list_keyword_references(ListContext* lc, const char* text, unsigned count) {
  std::string& s = entry_text(lc);
  mark(lc, text, LIST_CTRL_KEYWORD, &s);
  for (unsigned i = 0; i < count; ++i) {
    if (i) s += ',';
    reference(lc, &s);
  }
  push_entry(lc, 0, false);
}

// One element of the secondary tables. True when it ends the expression.
bool list_element(ListContext* lc, uint16_t code) {
  const skeywd_row* row = skeywd_lookup(code);
  if (!row) fail(LIST_ERR_UNDECODABLE);
  if (is_function_row(row)) {
    list_function(lc, row);
    return false;
  }
  const char* text = row->name;
  switch (code) {
    // Operand forms without a text of their own.
    case CW_STR_LITERAL:
    case CW_NUM_VALUE:
    case CW_NUM_TARGET:
    case CW_STR_VAR: push_entry(lc, operand(lc, &entry_text(lc)).prec, true); return false;
    case CW_NUM_VAR_ARG:
    case CW_STR_VAR_ARG: list_operands(lc, {"("}, ")"); return false;
    case CW_NUM_SUBSCRIPT:
    case CW_NUM_SUBSCRIPT_USE:
    case CW_STR_SUBSCRIPT:
    case CW_NUM_SUBSCRIPT_ARG: list_subscripted(lc, code); return false;
    case CW_SUBSTRING:
    case CW_SUBSCRIPT_SUBSTRING: list_operands(lc, {nullptr, nullptr}, ""); return false;
    case CW_SUBSTR_ONE: list_operands(lc, {"["}, "]"); return false;
    case CW_SUBSTR_FROM_TO: list_operands(lc, {"[", ","}, "]"); return false;
    case CW_SUBSTR_FROM_LEN: list_operands(lc, {"[", ";"}, "]"); return false;
    case CW_MAT_NUM_ENTRY:
    case CW_MAT_STR_ENTRY: list_mat_entry(lc); return false;
    case CW_MEMBER: list_struct_operands(lc, nullptr, ".", false); return false;
    case CW_STRUCT_LET: list_struct_operands(lc, "STRUCT ", "=", false); return false;
    case CW_STRUCT: list_struct_operands(lc, "STRUCT ", nullptr, false); return false;
    case CW_STRUCT_ARG: list_struct_operands(lc, "STRUCT ", nullptr, true); return false;
    case CW_CALL: list_call(lc); return false;
    case CW_FILE_NUMBER:
    case CW_FN_VALUE: list_prefixed_operand(lc, text); return false;
    // Words followed by a plain number.
    case CW_START_LABEL: list_start_label(lc); return false;
    case CW_CASE_NEGATIVE: list_number_word(lc, nullptr, nullptr, true); return false;
    case CW_HASH:
    case CW_FILE_PARAM:
    case CW_DSET_SKIP: list_number_word(lc, text, nullptr, false); return false;
    case CW_DECL_LENGTH: list_number_word(lc, "[", "]", false); return false;
    // "nX" of PACKFMT: the count is stored after the word.
    case CW_PACK_SKIP: list_number_word(lc, nullptr, text, false); return false;
    case CW_AS:
    case CW_TYPE_COLON:
      typed_name(lc, text, &entry_text(lc));
      push_entry(lc, 0, false);
      return false;
    case CW_DSET_DEFINE_TYPE:
    case CW_DSET_EXPORT_TYPE: list_dset_type(lc, text); return false;
    case CW_COM_STRING: return false;
    // LINK between the items of a thread list, and IN COM and USE after the
    // data set of IN DATA SET, continue the expression: the operations after
    // them are numbered on from those before them.
    case CW_LINK:
    case CW_DSET_IN_COM:
    case CW_DSET_USE: list_keyword_references(lc, text, 0); return false;
    // Jumps of ON ... GOTO/GOSUB (counted) and of interrupt branches (one).
    case CW_BRANCH_GOTO:
    case CW_BRANCH_GOSUB: list_keyword_references(lc, text, next(lc)); return false;
    case CW_ON_GOTO:
    case CW_ON_GOSUB:
    case CW_ON_CALL: list_keyword_references(lc, text, 1); return false;
    default: break;
  }
  return list_operator_element(lc, row, code);
}

// ---- expressions ----------------------------------------------------------

void start_expression(ListContext* lc) {
  lc->delim.clear();
  lc->delim_kind = LIST_CTRL_OTHER;
  lc->depth = 0;
  lc->ops.clear();
}

// Appends every entry that no later element consumed, in order; a print
// function takes the entry after it as its argument.
void finish_expression(ListContext* lc) {
  size_t before = lc->buf.size();
  std::string& out = lc->buf;
  bool after_ref = false;
  for (size_t i = 0; i < lc->depth; ++i) {
    ListEntry& e = lc->stack[i];
    if (e.used) continue;
    // References of a line list follow each other without separators.
    if (after_ref && e.line_ref) out += ',';
    after_ref = e.line_ref;
    out += e.text;
    if (e.wraps_next) {
      size_t j = i + 1;
      while (j < lc->depth && lc->stack[j].used) ++j;
      if (j < lc->depth) {
        if (e.paren_arg) out += '(';
        out += lc->stack[j].text;
        if (e.paren_arg) out += ')';
        lc->stack[j].used = true;
      }
    }
  }
  appended(lc, before);
  put_raw(lc, lc->delim);
  lc->delim.clear();
}

// Raw words that some statements place among their elements.
bool list_raw_word(ListContext* lc, uint16_t w) {
  if (is_symbol(w)) {
    int kind = symbol_kind(lc->seg, w);
    symbol(lc, w, &entry_text(lc));
    push_entry(lc, 0, false).line_ref = kind == LIST_CTRL_LINE || kind == LIST_CTRL_LABEL;
    return false;
  }
  if (w == 0 && (lc->statement_kind == LH_DECLARATION || lc->statement_kind == LH_NEW)) {
    number_text(lc, static_cast<int16_t>(next(lc)), &entry_text(lc));
    push_entry(lc, 0, false);
    return false;
  }
  if (w == CW_CHAR_HASH && lc->statement_kind == LH_ON_KEY) {
    mark(lc, "#", LIST_CTRL_KEYWORD, &entry_text(lc));
    push_entry(lc, 0, false);
    return false;
  }
  if (w == CW_CHAR_COMMA && lc->statement_kind == LH_REDIM) return set_delim(lc, ",", LIST_CTRL_KEYWORD);
  fail(LIST_ERR_UNDECODABLE);
}

// One expression: elements until one ends it or the statement's words end.
// `earlier_ops` operations of the statement came before it without a
// delimiter between (the structure parameters of a function definition), so
// the expression's own operations are numbered after them.
void list_expression(ListContext* lc, int earlier_ops = 0) {
  start_expression(lc);
  for (int i = 0; i < earlier_ops; ++i) {
    entry_text(lc);
    push_entry(lc, 0, true).used = true;
  }
  while (!at_end(lc) && !lc->statement_ended) {
    uint16_t w = peek(lc);
    if (is_string(w)) break;
    if (is_symbol(w) || w < CW_PLAIN_LIMIT) {
      next(lc);
      if (list_raw_word(lc, w)) break;
      continue;
    }
    uint16_t code = code_at_cursor(lc, kElementModules, sizeof kElementModules / sizeof kElementModules[0]);
    if (list_element(lc, code)) break;
  }
  finish_expression(lc);
}

// Expressions until the statement ends or a string (the trailing text) follows.
void list_expression_list(ListContext* lc) {
  while (!at_end(lc) && !lc->statement_ended && !is_string(peek(lc))) list_expression(lc);
}

// A count word, then that many references separated by ",".
void counted_references(ListContext* lc, unsigned lo, unsigned hi) {
  uint16_t n = next(lc);
  if (n < lo || n > hi) fail(LIST_ERR_UNDECODABLE);
  for (unsigned i = 0; i < n; ++i) {
    if (i) put_raw(lc, ",");
    put_reference(lc);
  }
}

void end_of_statement(ListContext* lc) {
  if (next(lc) != CW_END_STMT) fail(LIST_ERR_UNDECODABLE);
  lc->statement_ended = true;
}

bool eol_follows(const ListContext* lc) { return !at_end(lc) && *lc->codep == CW_END_STMT; }

// ---- statements -----------------------------------------------------------

void list_statement(ListContext* lc);

// A symbol straight to the line, with "(*)" when it names an array.
void put_symbol_starred(ListContext* lc, uint16_t w) {
  size_t before = lc->buf.size();
  bool array = false;
  symbol(lc, w, &lc->buf, &array);
  appended(lc, before);
  if (array) put_raw(lc, "(*)");
}

// Parameters of SUB and DEF FN; gives the number of operations they hold.
int list_parameters(ListContext* lc, unsigned count) {
  int ops = 0;
  put_raw(lc, "(");
  for (unsigned i = 0; i < count; ++i) {
    if (i) put_raw(lc, ",");
    // A type word with bit 15 set (DINTEGER, NUMERIC) comes after the
    // operation prefix; the others stand alone.
    const bool prefixed = peek(lc) == CW_OP_PREFIX;
    uint16_t w =
        prefixed ? code_at_cursor(lc, kElementModules, sizeof kElementModules / sizeof kElementModules[0]) : next(lc);
    size_t before = lc->buf.size();
    if (w == CW_AS || w == CW_TYPE_COLON) {
      typed_name(lc, skeywd_lookup(w)->name, &lc->buf);
      appended(lc, before);
      continue;
    }
    if (w == CW_STRUCT) {
      mark(lc, "STRUCT ", LIST_CTRL_FUNCTION, &lc->buf);
      reference(lc, &lc->buf);
      appended(lc, before);
      ++ops;
      continue;
    }
    if (w == CW_FILE_PARAM) {
      mark(lc, "#", LIST_CTRL_KEYWORD, &lc->buf);
      number_text(lc, next(lc), &lc->buf);
      appended(lc, before);
      continue;
    }
    if (prefixed || !is_symbol(w)) {
      const skeywd_row* row = skeywd_lookup(w);
      if (!row || row->handler != LE_TYPE_WORD || !row->name[0]) fail(LIST_ERR_UNDECODABLE);
      put(lc, row->name, LIST_CTRL_KEYWORD);
      w = next(lc);
    }
    put_symbol_starred(lc, w);
  }
  put_raw(lc, ")");
  return ops;
}

void list_sub(ListContext* lc) {
  lc->decl_mode = LIST_DECL_NAME;
  put_reference(lc);
  uint16_t count = next(lc);
  if (count > 60) fail(LIST_ERR_UNDECODABLE);
  int ops = 0;
  if (count) ops = list_parameters(lc, count);
  lc->decl_mode = LIST_DECL_NONE;
  // The value of a one-line function counts its operations from the
  // parameters on.
  while (!at_end(lc) && !lc->statement_ended && !is_string(peek(lc))) {
    list_expression(lc, ops);
    ops = 0;
  }
}

// The text of a secondary word in the markup of a kind.
void row_text(ListContext* lc, uint16_t w, int kind, std::string* out) {
  const skeywd_row* row = skeywd_lookup(w);
  if (!row || !row->name[0]) fail(LIST_ERR_UNDECODABLE);
  mark(lc, row->name, kind, out);
}

// The same straight to the line.
void put_row_text(ListContext* lc, uint16_t w, int kind) {
  size_t before = lc->buf.size();
  row_text(lc, w, kind, &lc->buf);
  appended(lc, before);
}

// A function's text, then a reference in parentheses, straight to the line.
void put_function_of_reference(ListContext* lc, uint16_t w) {
  size_t before = lc->buf.size();
  row_text(lc, w, LIST_CTRL_FUNCTION, &lc->buf);
  lc->buf += '(';
  reference(lc, &lc->buf);
  lc->buf += ')';
  appended(lc, before);
}

// The MAT assignment: target, "=", then the form that the form word names.
void list_mat(ListContext* lc) {
  uint16_t form = next(lc);
  put_reference(lc);
  put_marked(lc, "=", LIST_CTRL_OPERATOR);
  switch (form) {
    case 0: put_reference(lc); break;
    case 1:  // (expr) op B
      put_raw(lc, "(");
      list_expression(lc);  // ends with ")"
      put_row_text(lc, next(lc), LIST_CTRL_OPERATOR);
      put_reference(lc);
      break;
    case 2: {  // B op (expr)
      put_reference(lc);
      put_row_text(lc, next(lc), LIST_CTRL_OPERATOR);
      put_raw(lc, "(");
      list_expression(lc);
      break;
    }
    case 3:
    case 4: {  // B op C
      put_reference(lc);
      put_row_text(lc, next(lc), LIST_CTRL_OPERATOR);
      put_reference(lc);
      break;
    }
    case 5:  // CON, ZER, IDN with optional new bounds
      put_row_text(lc, next(lc), LIST_CTRL_FUNCTION);
      if (!at_end(lc) && peek(lc) == CW_REDIM_OPEN) {
        next(lc);
        put_raw(lc, "(");
        list_expression_list(lc);
      }
      break;
    case 6:  // TRN(B) and the like
      put_function_of_reference(lc, next(lc));
      break;
    case 7:  // (expr)
      put_raw(lc, "(");
      list_expression(lc);
      break;
    case 8: {  // ABS(B) and the other one-argument functions
      uint16_t code = code_at_cursor(lc, kElementModules, sizeof kElementModules / sizeof kElementModules[0]);
      const skeywd_row* row = skeywd_lookup(code);
      if (!row || !is_function_row(row)) fail(LIST_ERR_UNDECODABLE);
      put_function_of_reference(lc, code);
      break;
    }
    default: fail(LIST_ERR_UNDECODABLE);
  }
}

// Variables a TRACE statement names at most.
constexpr uint16_t kMaxTraceVariables = 5;

void list_trace_variables(ListContext* lc) {
  uint16_t n = next(lc);
  if (n < 1 || n > kMaxTraceVariables) fail(LIST_ERR_UNDECODABLE);
  for (unsigned i = 0; i < n; ++i) {
    if (i) put_raw(lc, ",");
    put_symbol_starred(lc, next(lc));
  }
}

void list_new(ListContext* lc) {
  lc->decl_mode = LIST_DECL_NAME;
  list_expression_list(lc);
}

// The "*" that a CHAR* word stands for, when one is at the cursor.
void list_char_star(ListContext* lc) {
  if (!at_end(lc) && peek(lc) == CW_CHAR_STAR) {
    next(lc);
    put_marked(lc, "*", LIST_CTRL_KEYWORD);
  }
}

void list_assign(ListContext* lc) {
  list_char_star(lc);
  list_expression(lc);
  put_marked(lc, "#", LIST_CTRL_KEYWORD);
  list_expression_list(lc);
}

void list_assign_file(ListContext* lc) {
  list_expression(lc);
  list_char_star(lc);
  list_expression_list(lc);
}

void list_restore(ListContext* lc) {
  if (eol_follows(lc))
    end_of_statement(lc);
  else
    put_reference(lc);
}

void list_raw_statement(ListContext* lc) {
  if (!at_end(lc) && is_string(peek(lc))) list_raw_text(lc);
}

void list_ref_then_list(ListContext* lc) {
  put_reference(lc);
  list_expression_list(lc);
}

void list_skip_word_then_list(ListContext* lc) {
  next(lc);
  list_expression_list(lc);
}

void list_jump(ListContext* lc) { put_reference(lc); }

// IF: the condition, then a line reference or the statement after THEN.
void list_if(ListContext* lc) {
  list_expression(lc);
  if (at_end(lc) || is_string(peek(lc))) return;
  if (is_symbol(peek(lc)))
    put_reference(lc);
  else
    list_statement(lc);
}

void list_option_base(ListContext* lc) {
  size_t before = lc->buf.size();
  number_text(lc, next(lc), &lc->buf);
  appended(lc, before);
}

void list_type(ListContext* lc) {
  put_reference(lc);
  if (!eol_follows(lc)) {
    uint16_t w = next(lc);
    if (w != CW_TYPE_EXTENDS) fail(LIST_ERR_UNDECODABLE);
    put(lc, " EXTENDS ", LIST_CTRL_KEYWORD);
    lc->decl_mode = LIST_DECL_NONE;
    put_reference(lc);
  }
  end_of_statement(lc);
}

void list_database(ListContext* lc) {
  put_raw(lc, "(");
  list_expression_list(lc);
}

void list_trace_pause(ListContext* lc) {
  if (!at_end(lc) && is_symbol(peek(lc))) {
    put_reference(lc);
    if (!eol_follows(lc)) put_raw(lc, ",");
  }
  list_expression_list(lc);
}

void list_mat_statement(ListContext* lc) {
  list_mat(lc);
  list_expression_list(lc);
}

void list_load_dll(ListContext* lc) {
  put_reference(lc);
  put_raw(lc, ",");
  list_expression_list(lc);
}

// What follows the keyword, by the statement's handler.
void list_statement_body(ListContext* lc, int handler) {
  switch (handler) {
    case LH_NOTHING: break;
    case LH_EXPRESSION_LIST:
    case LH_DECLARATION:
    case LH_REDIM:
    case LH_ON_KEY:
    case LH_USING: list_expression_list(lc); break;
    case LH_TRACE_VARIABLES: list_trace_variables(lc); break;
    case LH_NEW: list_new(lc); break;
    case LH_ASSIGN: list_assign(lc); break;
    case LH_ASSIGN_FILE: list_assign_file(lc); break;
    case LH_RESTORE: list_restore(lc); break;
    case LH_SECURE: counted_references(lc, 0, 2); break;
    case LH_DEL: counted_references(lc, 1, 2); break;
    case LH_TRACE: counted_references(lc, 0, 2); break;
    case LH_SUB: list_sub(lc); break;
    case LH_RAW_TEXT: list_raw_statement(lc); break;
    case LH_REF_THEN_LIST: list_ref_then_list(lc); break;
    case LH_FOR:
    case LH_TOTALS: list_skip_word_then_list(lc); break;
    case LH_JUMP: list_jump(lc); break;
    case LH_IF: list_if(lc); break;
    case LH_OPTION_BASE: list_option_base(lc); break;
    case LH_TYPE: list_type(lc); break;
    case LH_DATABASE: list_database(lc); break;
    case LH_TRACE_PAUSE: list_trace_pause(lc); break;
    case LH_MAT: list_mat_statement(lc); break;
    case LH_MAT_IO: list_expression_list(lc); break;
    case LH_LOAD_DLL: list_load_dll(lc); break;
    default: fail(LIST_ERR_UNDECODABLE);
  }
}

// The statement word (after its extension prefix, if any) and its keyword;
// gives the statement's row.
const pkeywd_row* list_statement_keyword(ListContext* lc) {
  uint16_t code = next(lc);
  if (code == CW_STMT_PREFIX) {
    code = next(lc);
    if (!(code & CW_EXTENSION_BIT)) fail(LIST_ERR_UNDECODABLE);
    int module = kw_module(code);
    bool ok = false;
    for (int m : kStatementModules) ok = ok || m == module;
    if (!ok) fail(LIST_ERR_MISSING_MODULE);
  }
  const pkeywd_row* row = pkeywd_lookup(code);
  if (!row || row->code == CW_STMT_PREFIX) fail(LIST_ERR_UNDECODABLE);
  bool comment = code == CW_REM || code == CW_BANG;
  // The blank at the end of a keyword ("! ", "IMAGE ") stands before its
  // text; before an empty text the line ends at the keyword, as written.
  std::string_view keyword = row->name;
  if (!at_end(lc) && is_string(peek(lc)) && (peek(lc) & CW_LENGTH_MASK) == 0)
    while (!keyword.empty() && keyword.back() == ' ') keyword.remove_suffix(1);
  put(lc, keyword, comment ? LIST_CTRL_COMMENT : LIST_CTRL_KEYWORD);
  return row;
}

void list_statement(ListContext* lc) {
  const pkeywd_row* row = list_statement_keyword(lc);
  if (row->flags & PK_FLAG_DECLARATION)
    lc->decl_mode = row->code == CW_COM ? LIST_DECL_COM : LIST_DECL_STATEMENT;
  else
    lc->decl_mode = LIST_DECL_NONE;
  lc->statement_kind = row->handler;
  lc->statement_ended = false;
  list_statement_body(lc, row->handler);
  if (!lc->statement_ended && eol_follows(lc)) {
    next(lc);
    lc->statement_ended = true;
  }
}

void convert(ListContext* lc, int from, int flags) {
  if (flags & LIST_NO_CONVERSION) return;
  int to = lc->options.charset;
  if (to < 0 || from < 0 || from == to) return;
  yq__charset_map(from, to, lc->buf.data(), lc->buf.size());
}

void line_number_text(ListContext* lc, const uint16_t* line, int flags, bool blank) {
  if (flags & LIST_NO_LINE_NUMBER) return;
  char b[8];
  const char* end = std::to_chars(b, b + sizeof b, line[0] & CW_LINE_NUMBER_MASK).ptr;
  lc->buf.append(b, static_cast<size_t>(end - b));
  lc->last_visible = end[-1];
  if (blank) {
    lc->buf += ' ';
    lc->last_visible = ' ';
  }
}

// The context the tool installed for the calls without one (see README.md):
// list_line, list_options and do_str are the tools' face and name no
// context; this points at the one that `main` owns and owns nothing itself.
ListContext* g_installed = nullptr;

// The line made becomes the context's result; the buffer of the result
// before it takes the next line.
const char* keep_result(ListContext* lc) {
  lc->result.swap(lc->buf);
  return lc->result.c_str();
}

ListContext* installed() {
  INTERNAL_CHECK("list", g_installed != nullptr);
  return g_installed;
}

}  // namespace

void list_use_context(ListContext* lc) { g_installed = lc; }

ListContext* list_context() { return g_installed; }

int list_options(int command, void* value) { return list_options_ctx(installed(), command, value); }

int list_options_ctx(ListContext* lc, int command, void* value) {
  ListOptions& o = lc->options;
  switch (command) {
    case LIST_OPT_CHARSET:
      if (!value) break;
      *static_cast<int*>(value) = o.charset;
      return 0;
    case LIST_OPT_MARKUP: {
      if (!value) break;
      auto** out = static_cast<const char**>(value);
      for (int i = 0; i < LIST_CTRL_WORDS; ++i) out[i] = o.set[i] ? o.table[i] : nullptr;
      return 0;
    }
    case LIST_OPT_RESET:
      o.charset = -1;
      for (int i = 0; i < LIST_CTRL_WORDS; ++i) {
        o.set[i] = false;
        o.table[i] = nullptr;
        o.texts[i].clear();
      }
      return 0;
    case LIST_OPT_SET_CHARSET: {
      if (!value) break;
      int cs = *static_cast<int*>(value);
      if (cs != 0 && cs != 1) break;
      o.charset = cs;
      return 0;
    }
    case LIST_OPT_SET_MARKUP: {
      if (!value) break;
      auto* const* in = static_cast<const char* const*>(value);
      for (int i = 0; i < LIST_CTRL_WORDS; ++i) {
        o.set[i] = in[i] != nullptr;
        o.texts[i] = in[i] ? in[i] : "";
      }
      for (int i = 0; i < LIST_CTRL_WORDS; ++i) o.table[i] = o.set[i] ? o.texts[i].c_str() : nullptr;
      return 0;
    }
    default: break;
  }
  errno = EINVAL;
  return -1;
}

const char* do_str_ctx(ListContext* lc, const char* text, int kind) {
  lc->dostr.clear();
  wrap(lc->options, text ? text : "", kind, &lc->dostr, nullptr);
  return lc->dostr.c_str();
}

const char* do_str(const char* text, int kind) { return do_str_ctx(installed(), text, kind); }

const char* list_segment_name(ListContext* lc, const ProgList* prog, ProgSegment* seg) {
  char name[PROG_SEGNAME_SIZE];
  segname_text(prog, seg, name, sizeof name);
  lc->segment_name = name;
  return lc->segment_name.c_str();
}

const char* list_line_ctx(ListContext* lc, ProgSegment* seg, const uint16_t* line, int flags) {
  lc->seg = seg;
  lc->flags = flags;
  lc->buf.clear();
  lc->markup_bytes = 0;
  lc->last_visible = 0;
  lc->decl_mode = LIST_DECL_NONE;
  lc->statement_kind = 0;
  lc->statement_ended = false;
  lc->depth = 0;
  lc->ops.clear();

  // The line must lie inside the segment's code.
  const uint16_t* code_begin = seg ? seg->code.data() : nullptr;
  const uint16_t* code_end = seg ? code_begin + seg->code.size() : nullptr;
  size_t count = 0;
  if (seg && line && line >= code_begin && line + 2 <= code_end) count = line[1] & CW_LINE_WORDS_MASK;
  if (count < 2 || line + count > code_end) {
    lc->buf += "* ";
    mark(lc, "ERROR", LIST_CTRL_OTHER, &lc->buf);
    lc->buf += " 1004";
    return keep_result(lc);
  }
  lc->codep = line + 2;
  lc->endp = line + count;

  bool is_protected = (seg->protection & PROGSEG_PROTECTED) && !(seg->protection & PROGSEG_AUTHORIZED);
  if (is_protected && !(flags & LIST_SHOW_PROTECTED)) {
    line_number_text(lc, line, flags, false);
    lc->buf += "* ";
    put(lc, "PROTECTED", LIST_CTRL_OTHER);
    convert(lc, 1, flags);
    return keep_result(lc);
  }

  try {
    line_number_text(lc, line, flags, true);
    if (!at_end(lc) && is_symbol(*lc->codep)) {
      lc->decl_mode = LIST_DECL_NAME;  // the line defines its label
      put_reference(lc);
      put_raw(lc, ":");
      lc->decl_mode = LIST_DECL_NONE;
    }
    pad_to(lc, line[1] >> 8);
    list_statement(lc);
    if (!at_end(lc)) {
      if (!is_string(peek(lc))) fail(LIST_ERR_UNDECODABLE);
      list_raw_text(lc);
    }
    if (!at_end(lc)) fail(LIST_ERR_UNDECODABLE);
    convert(lc, seg->charset, flags);
  } catch (const ListFail& f) {
    lc->buf.clear();
    lc->markup_bytes = 0;
    line_number_text(lc, line, flags, false);
    char b[32];
    lc->buf += "* ";
    if (f.code == LIST_ERR_MISSING_MODULE) {
      mark(lc, "MISSING DROM", LIST_CTRL_OTHER, &lc->buf);
    } else {
      std::snprintf(b, sizeof b, " %d", f.code);
      mark(lc, "ERROR", LIST_CTRL_OTHER, &lc->buf);
      lc->buf += b;
    }
    convert(lc, 1, flags);
  }
  return keep_result(lc);
}

const char* list_line(ProgSegment* seg, const uint16_t* line, int flags) {
  return list_line_ctx(installed(), seg, line, flags);
}
