// The scanner: line start, keyword recognition through the keyword tables,
// and the token recogniser of the parser.
#include "language/scanner.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/codegen.h"
#include "language/context.h"
#include "language/decimal.h"
#include "language/internal_check.h"

using namespace ptok;

namespace {

#define SCAN_ASSERT(cond)                                            \
  do {                                                               \
    if (!(cond)) internal_assert_failed("scanner", #cond, __LINE__); \
  } while (0)

// Words of the scanner's own tables, tried in this order.
struct ScanWord {
  const char* text;
  int token;
};

constexpr ScanWord operator_words[] = {
    {">=", GE},     {">", GT},    {"<>", NE},   {"<=", LE},   {"<", LT},    {"**", '^'},
    {"+", '+'},     {"-", '-'},   {"*", '*'},   {"/", '/'},   {"^", '^'},   {"OR", OR},
    {"EXOR", EXOR}, {"AND", AND}, {"NOT", NOT}, {"DIV", DIV}, {"MOD", MOD},
};

constexpr ScanWord type_words[] = {
    {"REAL", REAL},         {"INTEGER", INTEGER}, {"SHORT", SHORT},
    {"DINTEGER", DINTEGER}, {"NUMERIC", NUMERIC}, {"STRUCT", STRUCT},
};

constexpr ScanWord delimiter_words[] = {
    {"END", END},   {"TO", TO},       {"OF", OF},     {"ON", ON}, {"THEN", THEN}, {"STEP", STEP},
    {"GOTO", GOTO}, {"GOSUB", GOSUB}, {"CALL", CALL}, {"AS", AS}, {"IS A", IS_A},
};

// A scanner word list by first character, as the keyword tables are
// (keywords.h): the words of each first character in list order, each with
// its text without blanks.
template <size_t N>
constexpr keywd_lead_index<N> word_leads(const ScanWord (&words)[N]) {
  keywd_lead_index<N> index;
  int n = 0;
  for (unsigned lead = 0; lead < 256; ++lead) {
    index.first[lead] = static_cast<uint16_t>(n);
    for (size_t i = 0; i < N; ++i) {
      if (static_cast<unsigned char>(words[i].text[0]) != lead) continue;
      if (lead == ' ' || lead == 0) throw "a scanner word starts with a blank";
      keywd_lead_entry& e = index.entries[n++];
      e.row = static_cast<uint16_t>(i);
      int length = 0;
      for (const char* c = words[i].text; *c; ++c)
        if (*c != ' ') e.text[length++] = *c;
      e.length = static_cast<uint8_t>(length);
      index.note_entry(static_cast<unsigned char>(lead), e);
    }
  }
  index.first[256] = static_cast<uint16_t>(n);
  if (n != static_cast<int>(N)) throw "a scanner word is not listed";
  index.link_seconds();
  return index;
}

constexpr auto operator_leads = word_leads(operator_words);
constexpr auto type_leads = word_leads(type_words);
constexpr auto delimiter_leads = word_leads(delimiter_words);

void release_state(void* p) { delete static_cast<ScanState*>(p); }

// The context's scanner state; made by scan_state on first use.
inline ScanState* state_of(CompileContext* cc) { return cc->scan ? static_cast<ScanState*>(cc->scan) : scan_state(cc); }

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What a character at the start of a token in scan mode 0 is; LX_OTHER_WAY
// for every character where the token step takes the way of the other
// modes and of the space-dependent spelling. LX_STOP is a NUL byte: the
// line's end, or else an improper character. LX_SIGN is a sign that is a
// token of its own, and no word of a list starts with it.
enum LexClass : uint8_t {
  LX_IMPROPER,
  LX_LOWER,
  LX_UPPER,
  LX_DIGIT,
  LX_QUOTE,
  LX_DOT,
  LX_BANG,
  LX_OTHER,
  LX_OTHER_WAY,
  LX_STOP,
  LX_SIGN
};
struct LexClasses {
  uint8_t of[256] = {};
};
constexpr LexClasses lex_classes() {
  LexClasses t;
  t.of[0] = LX_STOP;
  for (int c = 32; c <= 127; ++c)
    t.of[c] = is_lower(static_cast<char>(c))   ? LX_LOWER
              : is_upper(static_cast<char>(c)) ? LX_UPPER
              : is_digit(static_cast<char>(c)) ? LX_DIGIT
              : c == '"'                       ? LX_QUOTE
              : c == '.'                       ? LX_DOT
              : c == '!'                       ? LX_BANG
                                               : LX_OTHER;
  return t;
}
constexpr LexClasses other_way_classes() {
  LexClasses t;
  for (auto& c : t.of) c = LX_OTHER_WAY;
  t.of[0] = LX_STOP;
  return t;
}
constexpr LexClasses kLexClass = lex_classes();
constexpr LexClasses kOtherWayClass = other_way_classes();

const char* line_end(const ScanState* s) { return s->end; }

void set_cursor(ScanState* s, const char* p) {
  SCAN_ASSERT(p <= s->end);
  s->cur = p;
}

void skip_blanks(ScanState* s) {
  const char* p = s->cur;
  while (*p == ' ') ++p;
  set_cursor(s, p);
}

bool at_end(const ScanState* s) { return s->cur >= s->end; }

int column_of(const ScanState* s, const char* p) { return static_cast<int>(p - s->line); }

// The current token starts at the cursor; errors that the code generator
// raises on its own are reported at its column too.
void start_token(CompileContext* cc, ScanState* s) { cc->token_column = column_of(s, s->cur); }

// Position after a run of blanks that is followed by a character for which
// `more` holds; null when the blanks are not followed by one.
template <typename Pred>
const char* blanks_then(const char* p, const char* end, Pred more) {
  const char* q = p;
  while (*q == ' ') ++q;
  return q < end && more(*q) ? q : nullptr;
}

// Reads the digits of an integer at p, passing over blanks between digits,
// and gives the position after them. The value stops growing at 99999, which
// is past every integer the language takes.
const char* scan_spaced_integer(const char* p, const char* end, long* value) {
  long v = 0;
  const char* q = p;
  while (q < end) {
    if (is_digit(*q)) {
      v = v * 10 + (*q - '0');
      if (v > 99999) v = 99999;
      ++q;
    } else if (*q == ' ') {
      const char* r = blanks_then(q, end, is_digit);
      if (!r) break;
      q = r;
    } else {
      break;
    }
  }
  *value = v;
  return q;
}

constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// A character after a name's first letter: in the space-dependent spelling a
// letter of either case, else a lower-case letter; or a digit or "_".
template <bool SpaceDependent>
constexpr bool name_char(char c) {
  return (SpaceDependent ? is_letter(c) : is_lower(c)) || is_digit(c) || c == '_';
}

// name_char as a table: each character after a name's first letter in the
// form the name keeps it (lower case), 0 for one that ends the name.
struct NameChars {
  char kept[256] = {};
};
template <bool SpaceDependent>
constexpr NameChars name_chars() {
  NameChars t;
  for (int c = 1; c < 256; ++c)
    if (name_char<SpaceDependent>(static_cast<char>(c))) t.kept[c] = to_lower(static_cast<char>(c));
  return t;
}
template <bool SpaceDependent>
constexpr NameChars kNameChars = name_chars<SpaceDependent>();

// scan_name_at for one spelling.
template <bool SpaceDependent>
bool scan_name_in(const char* p, const char* end, const char** stop, int* count, char* out) {
  if (p >= end || !(SpaceDependent ? is_letter(*p) : is_upper(*p))) return false;
  char scratch[SCAN_NAME_MAX + 1];
  char* name = out ? out : scratch;
  const char* q = p + 1;
  if (!SpaceDependent) {
    // A name of the space-independent spelling keeps its characters as
    // written; mostly they stand together, and are copied as one piece.
    while (kNameChars<false>.kept[static_cast<unsigned char>(*q)] != 0) ++q;
    const bool blank_inside = q < end && *q == ' ' && blanks_then(q, end, name_char<false>) != nullptr;
    if (!blank_inside) {
      const auto n = static_cast<int>(q - p);
      const int kept = n < SCAN_NAME_MAX ? n : SCAN_NAME_MAX;
      std::memcpy(name, p, SCAN_NAME_MAX + 1);  // the line's stops cover what is past its end
      name[kept] = '\0';
      *stop = q;
      *count = n;
      return true;
    }
    q = p + 1;
  }
  name[0] = to_upper(*p);
  int n = 1;
  for (;;) {
    // A character past the room goes to its last place, which the NUL
    // takes at the end.
    for (; q < end; ++q, ++n) {
      const char kept = kNameChars<SpaceDependent>.kept[static_cast<unsigned char>(*q)];
      if (kept == 0) break;
      name[n < SCAN_NAME_MAX ? n : SCAN_NAME_MAX] = kept;
    }
    // In space-independent mode blanks inside a name are passed over.
    if (SpaceDependent || q >= end || *q != ' ') break;
    const char* r = blanks_then(q, end, name_char<false>);
    if (!r) break;
    q = r;
  }
  name[n < SCAN_NAME_MAX ? n : SCAN_NAME_MAX] = '\0';
  *stop = q;
  *count = n;
  return true;
}

// Scans a name at p. Gives false when no name starts there. Otherwise *stop
// is the position after the name's last character and *count its number of
// characters; up to SCAN_NAME_MAX of them go to out (when given), the first
// letter in upper case and the others in lower case.
bool scan_name_at(bool sd, const char* p, const char* end, const char** stop, int* count, char* out) {
  return sd ? scan_name_in<true>(p, end, stop, count, out) : scan_name_in<false>(p, end, stop, count, out);
}

void debug(CompileContext* cc, const char* fmt, const char* a) {
  if (cc->debug) cc_debug(cc, fmt, a);
}

__attribute__((noinline)) void write_debug_keyword(CompileContext* cc, const char* what, uint32_t code,
                                                   const char* name, bool implied) {
  std::string text = what;
  char buf[64];
  if (code & CW_EXTENSION_BIT) {
    std::snprintf(buf, sizeof buf, "<DROM #%d> ", kw_module(code));
    text += buf;
  }
  if (implied) {
    text += "(IMPLIED LET)\n";
  } else {
    std::snprintf(buf, sizeof buf, "%04x ", static_cast<unsigned>(code));
    text += buf;
    text += name;
    text += "\n";
  }
  cc_debug(cc, "%s", text.c_str());
}

inline void debug_keyword(CompileContext* cc, const char* what, uint32_t code, const char* name, bool implied) {
  if (cc->debug) write_debug_keyword(cc, what, code, name, implied);
}

// The value of the token in work, every field cleared; the scanner fills it
// in place.
ScanValue& new_value(ScanState* s) {
  ScanValue& v = s->values.add();
  s->value = &v;
  return v;
}

// Inline in the line start, which every line takes.
__attribute__((always_inline)) inline void set_statement_value(ScanState* s, const pkeywd_row* row) {
  ScanValue& v = new_value(s);
  v.number = static_cast<long>(row->code);
  v.text = row->name;
  v.length = pkeywd_name_lengths.of[row - pkeywd_table];
  v.flags = row->flags;
  v.module = (row->code & CW_EXTENSION_BIT) ? kw_module(row->code) : 0;
  v.statement = row;
}

// `length` is the length of the row's name.
void set_secondary_value(ScanState* s, const skeywd_row* row, int length) {
  ScanValue& v = new_value(s);
  v.number = static_cast<long>(row->code);
  v.text = row->name;
  v.length = length;
  v.module = (row->code & CW_EXTENSION_BIT) ? kw_module(row->code) : 0;
  v.secondary = row;
}

// In space-dependent mode: where a name starting at the cursor would end, or
// null when "FN" stands at the cursor (FN and its name are one word there).
__attribute__((noinline)) const char* spaced_name_ahead(CompileContext* cc, const ScanState* s) {
  const char* p = s->cur;
  int rem = static_cast<int>(s->end - p);
  if (scan_match_keyword("FN", &p, &rem, true)) {
    debug(cc, "%s", "FN recognized\n");
    return nullptr;
  }
  const char* stop = nullptr;
  int count = 0;
  if (!scan_name_at(true, s->cur, line_end(s), &stop, &count, nullptr)) return nullptr;
  return stop;
}
inline const char* name_ahead(CompileContext* cc, const ScanState* s) {
  return cc->space_dependent ? spaced_name_ahead(cc, s) : nullptr;
}

// Matches a row of a first-character list at the cursor in the
// space-dependent spelling, where the cursor holds a word that starts with
// that character in upper case.
bool match_listed(const ScanState* s, const char* name, const char** stop) {
  const char* p = s->cur;
  int rem = static_cast<int>(s->end - p);
  if (!scan_match_keyword(name, &p, &rem, true)) return false;
  *stop = p;
  return true;
}

constexpr int kNoLead = 256;
constexpr int kAnySecond = -1;

// The first two characters of a word at the cursor, as the keyword lists
// compare them. The lead is the character that the word's first letter
// must be, as scan_match_keyword compares it (blanks skipped, or upper case
// in the space-dependent spelling); kNoLead when no word can stand there.
// The second is the input's character after the lead, blanks passed, as the
// space-independent spelling compares it with a listed row's second letter
// (kNoLead at the end); in the space-dependent spelling, and without a lead,
// kAnySecond: every row goes to match_listed.
// In the space-independent spelling the head holds the input's characters
// from the lead (at `at`), up to eight, a character a byte from the lowest
// (0 past the line end), `together` how many of them come before the first
// blank, and head_mask their bytes: an entry no longer than that matches
// when its head is equal in those bytes, and ends `length` characters after
// `at`.
struct WordStart {
  int lead = kNoLead;
  int second = kAnySecond;
  const char* at = nullptr;
  const char* end = nullptr;
  uint64_t head = 0;
  uint64_t head_mask = 0;
  int together = 0;
};

// The stops of an empty line.
constexpr char kNoLine[kLineStops] = {};

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr int kWordBytes = 8;
static_assert(kLineStops >= kWordBytes && kLineStops >= SCAN_NAME_MAX + 1,
              "a word or a name's room read at a character of the line stays in its copy");

// The eight characters from p in a word, the first at the lowest byte
// (bytes past the line end are 0).
inline uint64_t load_word(const char* p) {
  uint64_t x = 0;
  std::memcpy(&x, p, kWordBytes);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

// How many bytes of a word come before its first blank (8 for none).
inline int bytes_before_blank(uint64_t x) {
  const uint64_t y = x ^ (kEveryByte * ' ');
  const uint64_t zero = (y - kEveryByte) & ~y & (kEveryByte * 0x80);
  return zero == 0 ? kWordBytes : std::countr_zero(zero) / 8;
}

// Inline where it is used, so that the fields stay in registers.
__attribute__((always_inline)) inline WordStart word_start(const CompileContext* cc, const ScanState* s) {
  const char* p = s->cur;
  const char* end = s->end;
  WordStart w;
  if (cc->space_dependent) {
    if (p < end && *p != ' ') w.lead = static_cast<unsigned char>(to_upper(*p));
    return w;
  }
  while (*p == ' ') ++p;
  if (p >= end) return w;
  w.at = p;
  w.end = end;
  w.head = load_word(p);
  w.together = bytes_before_blank(w.head);
  w.head_mask = w.together == kWordBytes ? ~uint64_t{0} : (uint64_t{1} << (8 * w.together)) - 1;
  w.lead = static_cast<unsigned char>(*p++);
  if (w.together >= 2 && p < end) {
    w.second = static_cast<unsigned char>(*p);
    return w;
  }
  while (*p == ' ') ++p;
  w.second = p < end ? static_cast<unsigned char>(*p) : kNoLead;
  return w;
}

// False when no entry of the lead's list can match: without a lead, or when
// the input's second letter is none of the list's.
template <typename Index>
bool list_may_match(const Index& index, int lead, int second) {
  if (lead == kNoLead) return false;
  return second == kAnySecond || index.may_match(static_cast<unsigned char>(lead), static_cast<unsigned>(second));
}

// Whether the input matches an entry whose head is equal to the input's in
// the letters that stand together, and that is longer than they are (the
// space-independent spelling): its further letters are compared one at a
// time over the input's blanks. *stop is after them on a match.
inline bool rest_matches(const WordStart& w, const keywd_lead_entry& e, const char** stop) {
  const char* p = w.at + w.together;
  for (int i = w.together; i < e.length; ++i) {
    while (*p == ' ') ++p;
    if (p >= w.end || *p != e.text[i]) return false;
    ++p;
  }
  *stop = p;
  return true;
}

// The first entry of the lead's list, in list order, for which `takes`
// holds; entries whose second letter is not the input's are passed by
// untried.
template <typename Index, typename Takes>
const keywd_lead_entry* walk_listed(const Index& index, const WordStart& w, Takes takes) {
  const int lead = w.lead, second = w.second;
  if (!list_may_match(index, lead, second)) return nullptr;
  const auto l = static_cast<unsigned char>(lead);
  if (second != kAnySecond && index.chain_slot[l] != 0) {
    for (unsigned i = index.chain_start(l, second); i != Index::kNoEntry; i = index.chain_next[i])
      if (takes(i)) return &index.entries[i];
    return nullptr;
  }
  for (unsigned i = index.first[l]; i < index.first[l + 1]; ++i) {
    const int letter = index.second_letter[i];
    if (second != kAnySecond && letter != 0 && letter != second) continue;
    if (takes(i)) return &index.entries[i];
  }
  return nullptr;
}

// The first entry of the lead's list, in list order, that the input
// matches; entries whose second letter is not the input's are passed by
// untried. In the space-independent spelling an entry whose head differs
// from the input's in the letters that stand together is passed by too;
// one no longer than they are matches there. In the space-dependent
// spelling every entry left goes to `matches`. *stop is after the match.
// Null when none matches.
template <typename Index, typename Matches>
const keywd_lead_entry* first_listed(const Index& index, const WordStart& w, const char** stop, Matches matches) {
  if (w.at == nullptr) return walk_listed(index, w, [&](unsigned i) { return matches(index.entries[i]); });
  return walk_listed(index, w, [&](unsigned i) {
    const keywd_lead_entry& e = index.entries[i];
    if (((w.head ^ index.head[i]) & index.head_mask[i] & w.head_mask) != 0) return false;
    if (e.length > w.together) return rest_matches(w, e, stop);
    *stop = w.at + e.length;
    return true;
  });
}

// Statement keyword at the cursor; the cursor moves past it. The implied
// assignment, tried after every named row, matches without moving the
// cursor.
const pkeywd_row* recognise_statement(CompileContext* cc, ScanState* s) {
  const char* ahead = name_ahead(cc, s);
  const pkeywd_row* row = nullptr;
  const char* p = s->cur;
  const WordStart start = word_start(cc, s);
  if (const keywd_lead_entry* e = first_listed(pkeywd_lead, start, &p, [&](const keywd_lead_entry& entry) {
        return match_listed(s, pkeywd_table[entry.row].name, &p);
      }))
    row = &pkeywd_table[e->row];
  // A keyword that is only the beginning of a longer name is a name.
  if (!row || (ahead && p < ahead && p > s->cur)) {
    row = pkeywd_implied_let;
    p = s->cur;
  }
  SCAN_ASSERT(row != nullptr);
  set_cursor(s, p);
  debug_keyword(cc, "Primary token = ", row->code, row->name, row->code == CW_IMPLIED_LET);
  return row;
}

void check_unsupported(CompileContext* cc, const pkeywd_row* row) {
  if ((row->flags & PK_FLAG_UNSUPPORTED) == PK_FLAG_UNSUPPORTED) scan_unsupported(cc, row->name);
}

void trim_trailing(const char* text, int* length) {
  while (*length > 0 && text[*length - 1] == ' ') --*length;
}

// The end of raw text from the cursor: the next "!" (or NUL byte, and with
// `at_comma` the next ",") outside double quotes, or the end of the line; an
// open quote is "MISSING QUOTE".
const char* raw_text_end(CompileContext* cc, ScanState* s, bool at_comma) {
  const char* p = s->cur;
  const char* end = line_end(s);
  bool quoted = false;
  for (; p < end; ++p) {
    if (*p == '"')
      quoted = !quoted;
    else if (!quoted && (*p == '!' || *p == '\0' || (at_comma && *p == ',')))
      break;
  }
  if (quoted) scan_error(cc, nullptr, "MISSING QUOTE");
  return p;
}

// Takes the rest of the line, without trailing blanks, as the token's text
// (its column counted from 1) and moves the cursor to the line end.
void take_rest_of_line(ScanState* s) {
  ScanValue& v = new_value(s);
  v.text = s->cur;
  v.number = column_of(s, s->cur) + 1;
  v.length = static_cast<int>(s->end - s->cur);
  trim_trailing(v.text, &v.length);
  set_cursor(s, line_end(s));
}

int lex_comment(CompileContext* cc, ScanState* s) {
  take_rest_of_line(s);
  const ScanValue& v = *s->value;
  if (cc->debug) cc_debug(cc, "comment: '%.*s'\n", v.length, v.text);
  return '!';
}

// Numeric and integer constants at the cursor; false when no number starts
// here (a "." without a digit).
bool lex_number(CompileContext* cc, ScanState* s, int* token) {
  const char* end = line_end(s);
  const char* p = s->cur;

  if (is_digit(*p)) {
    long value = 0;
    const char* q = scan_spaced_integer(p, end, &value);
    char next = q < end ? *q : '\0';
    if (value <= 32767 && next != '.' && next != 'E' && next != 'e') {
      set_cursor(s, q);
      ScanValue& v = new_value(s);
      v.number = value;
      v.text = p;
      v.length = static_cast<int>(q - p);
      if (cc->debug) cc_debug(cc, "iconst: %ld\n", value);
      *token = T_ICONST;
      return true;
    }
  }

  // Digits, an optional "." and digits, at least one digit; blanks between
  // digits are passed as for integers.
  char buf[SCAN_NUMBER_MAX + 1];
  int n = 0;
  int digits = 0;
  auto put = [&](char c) {
    if (n >= SCAN_NUMBER_MAX) scan_error(cc, nullptr, "IMPROPER NUMBER");
    buf[n++] = c;
  };
  const char* q = p;
  auto take_digits = [&]() {
    while (q < end) {
      if (is_digit(*q)) {
        put(*q++);
        ++digits;
      } else if (*q == ' ' && digits > 0) {
        const char* r = blanks_then(q, end, is_digit);
        if (!r) break;
        q = r;
      } else {
        break;
      }
    }
  };
  take_digits();
  if (q < end && *q == '.') {
    put(*q++);
    take_digits();
  }
  if (digits == 0) return false;
  if (q < end && (*q == 'E' || *q == 'e')) {
    const char* r = q + 1;
    if (r < end && (*r == '+' || *r == '-')) ++r;
    if (r < end && is_digit(*r)) {
      put('E');
      if (q[1] == '-') put('-');
      q = r;
      while (q < end && is_digit(*q)) put(*q++);
    }
  }
  buf[n] = '\0';

  dec_number number;
  if (math_from_text(buf, static_cast<size_t>(n), &number) != 0 || dec_is_null(&number) ||
      math_round_sig(&number, 12) != 0)
    scan_error(cc, nullptr, "IMPROPER NUMBER");
  ScanValue& v = new_value(s);
  math_pack(&number, v.packed, sizeof v.packed);
  v.text = p;
  v.length = static_cast<int>(q - p);
  set_cursor(s, q);
  if (cc->debug) cc_debug(cc, "const: %s\n", buf);
  *token = T_CONST;
  return true;
}

// Raw DATA items: "," or one item up to the next "!" or "," outside quotes.
int lex_list_item(CompileContext* cc, ScanState* s) {
  if (*s->cur == ',') {
    set_cursor(s, s->cur + 1);
    return ',';
  }
  const char* stop = raw_text_end(cc, s, true);
  ScanValue& v = new_value(s);
  v.text = s->cur;
  v.length = static_cast<int>(stop - s->cur);
  trim_trailing(v.text, &v.length);
  set_cursor(s, stop);
  if (cc->debug) cc_debug(cc, "any: (%d) '%.*s'\n", v.length, v.length, v.text);
  return T_ANY;
}

// IMAGE format text.
int lex_format(CompileContext* cc, ScanState* s) {
  for (;;) {
    skip_blanks(s);
    start_token(cc, s);
    if (at_end(s)) return T_EOL;
    const char* end = line_end(s);
    unsigned char c = static_cast<unsigned char>(*s->cur);
    if (c == '!') return lex_comment(cc, s);
    if (c < 32 || c > 127) scan_error(cc, nullptr, "IMPROPER CHARACTER");
    if (c == '"') {
      const char* q = static_cast<const char*>(std::memchr(s->cur + 1, '"', static_cast<size_t>(end - s->cur - 1)));
      if (!q) scan_error(cc, nullptr, "MISSING QUOTE");
      set_cursor(s, q + 1);
      continue;
    }
    if (is_digit(static_cast<char>(c))) {
      const char* q = s->cur;
      long value = 0;
      while (q < end && is_digit(*q)) {
        value = value * 10 + (*q - '0');
        if (value > 99999) value = 99999;
        ++q;
      }
      char next = q < end ? *q : '\0';
      if (is_lower(next)) next = static_cast<char>(next - 'a' + 'A');
      if (next != '\0' && std::strchr("(*/ADXZ", next)) {
        // A repeat count: the character after it is the token.
        set_cursor(s, q);
        continue;
      }
      ScanValue& v = new_value(s);
      v.number = value;
      v.text = s->cur;
      v.length = static_cast<int>(q - s->cur);
      set_cursor(s, q);
      return T_ICONST;
    }
    set_cursor(s, s->cur + 1);
    if (is_lower(static_cast<char>(c))) c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c == 'X') continue;
    return c;
  }
}

// Tries one word at the cursor; on a match gives the position after it. A
// word whose first letter is not the lead fails at once.
bool try_word(CompileContext* cc, const ScanState* s, int lead, const char* text, const char** stop) {
  if (text[0] != ' ' && text[0] != '\0' && static_cast<unsigned char>(text[0]) != lead) return false;
  const char* p = s->cur;
  int rem = static_cast<int>(s->end - p);
  if (!scan_match_keyword(text, &p, &rem, cc->space_dependent)) return false;
  *stop = p;
  return true;
}

template <bool SpaceDependent>
int lex_name_in(CompileContext* cc, ScanState* s) {
  const char* stop = nullptr;
  int count = 0;
  ScanValue& v = new_value(s);
  scan_name_in<SpaceDependent>(s->cur, s->end, &stop, &count, v.name);
  if (count > SCAN_NAME_MAX) scan_error(cc, nullptr, "SYMBOL TOO LONG");
  v.name_length = count;
  v.text = s->cur;
  v.length = static_cast<int>(stop - s->cur);
  set_cursor(s, stop);
  if (cc->debug) cc_debug(cc, "symbol: '%s'\n", v.name);
  return T_SYM;
}

int lex_name(CompileContext* cc, ScanState* s) {
  return cc->space_dependent ? lex_name_in<true>(cc, s) : lex_name_in<false>(cc, s);
}

}  // namespace

// The first two characters of any word of the scanner's lists and of any
// function, as keywd_lead_index keeps them for one list: a word at the
// cursor that this passes by is none of them, and the lists are not tried.
// With them the token step's class tables of the space-independent spelling
// in scan mode 0: `signs`, where a sign that no listed word starts with is a
// token at once, as the signs that are always a token of their own are in
// `listed`, which is for a line with a context table.
struct ScanWordFilter {
  bool single[256] = {};
  bool leads[256] = {};  // some word starts with the character
  LexClasses signs = lex_classes();
  LexClasses listed = lex_classes();
  // By lead, the characters after it (blanks passed) with which a word may
  // start: its words' second letters, or every character when one of its
  // words has a single letter; NUL stands for the line end.
  uint64_t starts[256][4] = {};
  template <typename Index>
  void add(const Index& index) {
    for (int c = 0; c < 256; ++c) {
      single[c] = single[c] || index.single[c];
      for (int part = 0; part < 4; ++part) starts[c][part] |= index.seconds[c][part];
      leads[c] = leads[c] || index.single[c] ||
                 (index.seconds[c][0] | index.seconds[c][1] | index.seconds[c][2] | index.seconds[c][3]) != 0;
    }
  }
  // Once every list is added: a lead with a single-letter word may be
  // followed by anything, and the signs are marked.
  void finish() {
    for (int c = 0; c < 256; ++c) {
      if (single[c])
        for (uint64_t& part : starts[c]) part = ~uint64_t{0};
      if (signs.of[c] != LX_OTHER) continue;
      const bool own = c == '+' || c == '-' || c == '/' || c == '^';
      if (own || !leads[c]) signs.of[c] = LX_SIGN;
      if (own) listed.of[c] = LX_SIGN;
    }
  }
  bool may_match(unsigned char lead, unsigned second) const {
    if (second >= 256) return single[lead];
    return (starts[lead][second >> 6] >> (second & 63) & 1) != 0;
  }
  // may_match for the character after the lead (NUL at the line end).
  bool may_start(unsigned char lead, unsigned char second) const {
    return (starts[lead][second >> 6] >> (second & 63) & 1) != 0;
  }
};

namespace {

// Made once per process from the constant lists; only read afterwards.
const ScanWordFilter& word_filter() {
  static const ScanWordFilter filter = [] {
    ScanWordFilter f;
    f.add(operator_leads);
    f.add(type_leads);
    f.add(skeywd_lead);
    f.add(delimiter_leads);
    f.finish();
    return f;
  }();
  return filter;
}

// The classes the token step dispatches on: the space-independent
// spelling's in scan mode 0, else the other way for every character.
void select_classes(const CompileContext* cc, ScanState* s) {
  if (s->mode != SCAN_NORMAL || cc->space_dependent)
    s->token_classes = kOtherWayClass.of;
  else if (s->context_table != nullptr)
    s->token_classes = s->filter->listed.of;
  else
    s->token_classes = s->filter->signs.of;
}

// Words, names and single characters in scan mode 0, the whole way (the
// space-independent spelling's common words take the shorter ways below).
int lex_word(CompileContext* cc, ScanState* s) {
  const char* ahead = name_ahead(cc, s);
  const char* stop = nullptr;
  // A word that ends inside the name scanned ahead is taken back: the
  // whole name is the token.
  auto inside_name = [&]() { return ahead && stop < ahead; };
  const WordStart start = word_start(cc, s);
  const int lead = start.lead, second = start.second;
  const bool listed = list_may_match(*s->filter, lead, second);
  // The word of a scanner list that stands at the cursor, or null.
  auto listed_word = [&](const auto& leads, const ScanWord* words) -> const ScanWord* {
    if (!listed) return nullptr;
    const keywd_lead_entry* e = first_listed(leads, start, &stop, [&](const keywd_lead_entry& entry) {
      return match_listed(s, words[entry.row].text, &stop);
    });
    return e ? &words[e->row] : nullptr;
  };

  if (const ScanWord* w = listed_word(operator_leads, operator_words); w || (w = listed_word(type_leads, type_words))) {
    if (inside_name()) return lex_name(cc, s);
    set_cursor(s, stop);
    return w->token;
  }
  // A context table none of whose words begins with the lead is not tried.
  if (s->context_table && (lead == kNoLead || s->context_leads->has(static_cast<unsigned char>(lead)))) {
    for (int pass = 0; pass < 2; ++pass)
      for (const skeywd_row* r = s->context_table; r->code; ++r) {
        if (((r->code & CW_EXTENSION_BIT) != 0) != (pass == 0)) continue;
        if (!try_word(cc, s, lead, r->name, &stop)) continue;
        if (inside_name()) return lex_name(cc, s);
        set_secondary_value(s, r, static_cast<int>(std::strlen(r->name)));
        set_cursor(s, stop);
        debug_keyword(cc, "Secondary token = ", r->code, r->name, false);
        return r->token;
      }
  }
  const keywd_lead_entry* function =
      listed ? first_listed(skeywd_lead, start, &stop,
                            [&](const keywd_lead_entry& entry) {
                              return match_listed(s, skeywd_functions[entry.row].name, &stop);
                            })
             : nullptr;
  if (function) {
    const skeywd_row* r = &skeywd_functions[function->row];
    if (inside_name()) return lex_name(cc, s);
    if (r->token == -1) scan_unsupported(cc, r->name);
    set_secondary_value(s, r, skeywd_function_name_lengths.of[function->row]);
    set_cursor(s, stop);
    debug_keyword(cc, "Secondary token = ", r->code, r->name, false);
    scan_pushback(cc, r->token);
    return T_SEC;
  }
  if (const ScanWord* w = listed_word(delimiter_leads, delimiter_words)) {
    if (inside_name()) return lex_name(cc, s);
    set_cursor(s, stop);
    return w->token;
  }
  char c = *s->cur;
  if (cc->space_dependent ? is_letter(c) : is_upper(c)) return lex_name(cc, s);
  set_cursor(s, s->cur + 1);
  if (cc->debug) cc_debug(cc, "char: '%c'\n", c);
  return static_cast<unsigned char>(c);
}

// The input character after `p`'s, blanks passed (NUL at the end).
inline unsigned char second_at(const char* p) {
  ++p;
  while (*p == ' ') ++p;
  return static_cast<unsigned char>(*p);
}

// No word of a list or of the selected context table starts with `lead`
// followed by `second` (the space-independent spelling; NUL at the end).
inline bool no_listed_word(const ScanState* s, unsigned char lead, unsigned char second) {
  return !s->filter->may_start(lead, second) && (s->context_table == nullptr || !s->context_leads->has(lead));
}

// The value of a name whose characters stand together from the cursor up
// to q (the space-independent spelling, SCAN_NAME_MAX at most).
inline int take_symbol(ScanState* s, const char* q, ScanValue& v) {
  const char* p = s->cur;
  const auto n = static_cast<int>(q - p);
  std::memcpy(v.name, p, SCAN_NAME_MAX + 1);  // the line's stops cover what is past its end
  v.name[n] = '\0';
  v.name_length = n;
  v.text = p;
  v.length = n;
  s->cur = q;
  return T_SYM;
}

__attribute__((noinline)) int symbol_with_room(CompileContext* cc, ScanState* s, const char* q) {
  const int token = take_symbol(s, q, new_value(s));
  if (cc->debug) cc_debug(cc, "symbol: '%s'\n", s->value->name);
  return token;
}

// A word that starts with an upper-case letter, in the space-independent
// spelling. Most are names, which their first two letters tell: the name's
// characters mostly stand together and are taken as one piece.
__attribute__((noinline)) int lex_upper_si(CompileContext* cc, ScanState* s) {
  const char* p = s->cur;
  const char* end = s->end;
  if (!no_listed_word(s, static_cast<unsigned char>(*p), second_at(p))) return lex_word(cc, s);
  const char* q = p + 1;
  while (kNameChars<false>.kept[static_cast<unsigned char>(*q)] != 0) ++q;
  // Blanks inside it, when a character of a name follows them.
  if (q < end && *q == ' ' && blanks_then(q, end, name_char<false>) != nullptr) return lex_name_in<false>(cc, s);
  if (q - p > SCAN_NAME_MAX) scan_error(cc, nullptr, "SYMBOL TOO LONG");
  // Mostly the value goes to one of the first ones and nothing is written
  // for debugging: then no call is made on the way.
  if (cc->debug || !s->values.room_in_first()) return symbol_with_room(cc, s, q);
  ScanValue& v = s->values.add_first();
  s->value = &v;
  return take_symbol(s, q, v);
}

// A character that is no letter, digit, quote or "!", in the
// space-independent spelling: the operators of one or two signs, as the
// operator list (tried first) has them, and characters that no list holds.
__attribute__((noinline)) int lex_sign_si(CompileContext* cc, ScanState* s) {
  const char* p = s->cur;
  const auto lead = static_cast<unsigned char>(*p);
  if (lead == '+' || lead == '-' || lead == '/' || lead == '^') {
    s->cur = p + 1;
    return lead;
  }
  // Mostly a sign that starts no word at all: the token is the character.
  if (!s->filter->leads[lead] && (s->context_table == nullptr || !s->context_leads->has(lead))) {
    switch (lead) {
      case '*':
      case '<':
      case '>': break;
      default:
        s->cur = p + 1;
        if (cc->debug) cc_debug(cc, "char: '%c'\n", lead);
        return lead;
    }
  }
  const char* q = p + 1;
  while (*q == ' ') ++q;
  const auto second = static_cast<unsigned char>(*q);  // NUL at the end
  int op = 0;
  bool two = false;
  switch (lead) {
    case '+':
    case '-':
    case '/':
    case '^': op = lead; break;
    case '*':
      two = second == '*';
      op = two ? '^' : '*';
      break;
    case '<':
      two = second == '>' || second == '=';
      op = second == '>' ? NE : second == '=' ? LE : LT;
      break;
    case '>':
      two = second == '=';
      op = two ? GE : GT;
      break;
    default:
      if (!no_listed_word(s, lead, second)) return lex_word(cc, s);
      s->cur = p + 1;
      if (cc->debug) cc_debug(cc, "char: '%c'\n", lead);
      return lead;
  }
  s->cur = two ? q + 1 : p + 1;
  return op;
}

// The value of an integer constant whose digits stand together from the
// cursor up to q.
inline int take_integer(ScanState* s, const char* q, long value, ScanValue& v) {
  v.number = value;
  v.text = s->cur;
  v.length = static_cast<int>(q - s->cur);
  s->cur = q;
  return T_ICONST;
}

__attribute__((noinline)) int integer_with_room(CompileContext* cc, ScanState* s, const char* q, long value) {
  const int token = take_integer(s, q, value, new_value(s));
  if (cc->debug) cc_debug(cc, "iconst: %ld\n", value);
  return token;
}

// lex_number where a digit starts the number.
__attribute__((noinline)) int lex_number_token(CompileContext* cc, ScanState* s) {
  int token = 0;
  lex_number(cc, s, &token);
  return token;
}

// An integer constant of digits that stand together, in the common case;
// else the whole way (lex_number).
__attribute__((noinline)) int lex_digits(CompileContext* cc, ScanState* s) {
  const char* p = s->cur;
  const char* end = s->end;
  const char* q = p;
  const char* const most = end - p > 6 ? p + 6 : end;
  long value = 0;
  for (unsigned d; q < most && (d = static_cast<unsigned>(*q - '0')) < 10; ++q) value = value * 10 + d;
  const char next = q < end ? *q : '\0';
  // Blanks that no digit follows end the integer as any other character.
  const bool spaced = next == ' ' && blanks_then(q, end, is_digit) != nullptr;
  if (value > 32767 || is_digit(next) || spaced || next == '.' || next == 'E' || next == 'e')
    return lex_number_token(cc, s);
  // Mostly the value goes to one of the first ones and nothing is written
  // for debugging: then no call is made on the way.
  if (cc->debug || !s->values.room_in_first()) return integer_with_room(cc, s, q, value);
  ScanValue& v = s->values.add_first();
  s->value = &v;
  return take_integer(s, q, value, v);
}

}  // namespace

// Before its first line the scanner stands at the end of an empty one.
ScanState::ScanState()
    : line(kNoLine),
      cur(kNoLine),
      end(kNoLine),
      token_classes(kLexClass.of),
      value(&values.add()),
      filter(&word_filter()) {}

ScanValue* ScanValues::more_slot(size_t index) {
  const size_t block = index / kBlock;
  while (more_.size() <= block) more_.emplace_back(new ScanValue[kBlock]);
  return &more_[block][index % kBlock];
}

ScanState* scan_state(CompileContext* cc) {
  if (!cc->scan) {
    cc->scan = new ScanState();
    cc->scan_release = release_state;
  }
  return static_cast<ScanState*>(cc->scan);
}

const ScanValue* scan_value(CompileContext* cc) { return state_of(cc)->value; }

bool scan_match_keyword(const char* keyword, const char** cursor, int* remaining, bool space_dependent) {
  const char* p = *cursor;
  const char* end = p + (*remaining > 0 ? *remaining : 0);
  for (const char* k = keyword; *k; ++k) {
    if (*k == ' ') {
      if (k[1] == '\0') break;  // the keyword ends before its last blank
      if (space_dependent)
        while (p < end && *p == ' ') ++p;
      continue;
    }
    if (space_dependent) {
      if (p >= end || *p == ' ') return false;
      char c = is_lower(*p) ? static_cast<char>(*p - 'a' + 'A') : *p;
      if (c != *k) return false;
    } else {
      while (p < end && *p == ' ') ++p;
      if (p >= end || *p != *k) return false;
    }
    ++p;
  }
  *remaining -= static_cast<int>(p - *cursor);
  *cursor = p;
  return true;
}

void scan_error(CompileContext* cc, const char* position, const char* message) {
  ScanState* s = state_of(cc);
  cg_error(cc, position ? column_of(s, position) : cc->token_column, message);
}

void scan_not_allowed(CompileContext* cc, const char* keyword) {
  std::string m = keyword;
  m += " NOT ALLOWED HERE";
  scan_error(cc, nullptr, m.c_str());
}

void scan_unsupported(CompileContext* cc, const char* keyword) {
  int n = static_cast<int>(std::strlen(keyword));
  trim_trailing(keyword, &n);
  std::string m(keyword, static_cast<size_t>(n));
  m += ": UNSUPPORTED KEYWORD";
  scan_error(cc, nullptr, m.c_str());
}

namespace {

// scan_pushback on the state in hand.
inline void push_token(CompileContext* cc, ScanState* s, int token) {
  if (s->pb_count >= SCAN_PUSHBACK_MAX) scan_error(cc, nullptr, "PB-Stack overflow");
  s->pb_token[s->pb_count] = token;
  s->pb_value[s->pb_count] = s->value;
  ++s->pb_count;
}

}  // namespace

void scan_pushback(CompileContext* cc, int token) { push_token(cc, state_of(cc), token); }

void scan_select_table(CompileContext* cc, int table_id) {
  ScanState* s = state_of(cc);
  s->context_table = table_id < 0 ? nullptr : skeywd_table(table_id);
  s->context_leads = s->context_table ? &skeywd_table_leads[table_id] : nullptr;
  select_classes(cc, s);
}

namespace {

// The highest line number a stored line carries, and the highest keyword
// column its header word holds (in its high byte).
constexpr long kMaxLineNumber = CW_LINE_NUMBER_MASK;
constexpr int kMaxKeywordColumn = 255;

// Starts the scanner on a new line: cursor, tokens, values and the message a
// parser stack overflow would report.
void start_line(CompileContext* cc, ScanState* s, const char* text, int length) {
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  if (s->text.size() < n + kLineStops) s->text.resize(2 * (n + kLineStops));
  char* copy = s->text.data();
  if (n > 0) std::memcpy(copy, text, n);
  std::memset(copy + n, 0, kLineStops);
  s->line = copy;
  s->cur = copy;
  s->end = copy + n;
  start_token(cc, s);
  s->pb_count = 0;
  s->mode = SCAN_NORMAL;
  s->context_table = nullptr;
  select_classes(cc, s);
  s->values.clear();
  s->value = &s->values.add();
  static constexpr char kPreset[] = "PARSER STACK OVERFLOW";
  cc->error_message.assign(kPreset, sizeof kPreset - 1);  // as cg_set_error, its length known
  cc->error_column = 0;
}

// The digits of a line number read at once, 99999 at most as the whole way.
constexpr int kLineNumberDigits = 5;

// How many digits stand together at p, up to eight, read from a word of the
// line's copy; *value is the number they make when they are eight or fewer.
inline int leading_digits(const char* p, uint64_t* value) {
  const uint64_t x = load_word(p) ^ (kEveryByte * '0');  // a digit's byte is its value
  // A byte of 10 or more gets its high bit; a carry out of such a byte only
  // reaches the bytes after it.
  const uint64_t other = ((x + kEveryByte * (0x80 - 10)) | x) & (kEveryByte * 0x80);
  const int n = other == 0 ? kWordBytes : std::countr_zero(other) / 8;
  if (n == 0) return 0;
  // The digits to the top of the word, zeros before them; then pairs,
  // fours and eights of digits are joined.
  uint64_t d = x << (8 * (kWordBytes - n));
  d = ((d & (kEveryByte * 0x0F)) * (10 * 0x100 + 1)) >> 8;
  d = ((d & 0x00FF00FF00FF00FFu) * (100 * 0x10000 + 1)) >> 16;
  d = ((d & 0x0000FFFF0000FFFFu) * (10000 * 0x100000000u + 1)) >> 32;
  *value = d;
  return n;
}

// The line number at the cursor of an immediate or program line, read into
// *lineno; false when the line has none.
bool read_line_number(CompileContext* cc, ScanState* s, int mode, const char* end, long* lineno) {
  if ((mode != SCAN_MODE_IMMEDIATE && mode != SCAN_MODE_PROGRAM) || !is_digit(*s->cur)) return false;
  start_token(cc, s);
  // Mostly the digits stand together and a blank or the end follows them,
  // then no further digit: read at once; else the whole way.
  uint64_t v = 0;
  const int digits = leading_digits(s->cur, &v);
  const char* q = s->cur + (digits < kLineNumberDigits ? digits : kLineNumberDigits);
  const char* r = q;
  while (*r == ' ') ++r;
  if (r < end && is_digit(*r))
    q = scan_spaced_integer(s->cur, end, lineno);
  else
    *lineno = static_cast<long>(v);
  set_cursor(s, q);
  skip_blanks(s);
  if (*lineno == 0 || *lineno > kMaxLineNumber || (!at_end(s) && *s->cur == '.'))
    scan_error(cc, nullptr, "IMPROPER LINE NUMBER");
  return true;
}

// A label ("name:") at the cursor, made a symbol in *label_word; false when
// the statement has none.
bool read_label(CompileContext* cc, ScanState* s, const char* end, uint32_t* label_word) {
  // Most statements have no colon at all: their first word is then read
  // once, as the statement's keyword, and not first as a name.
  if (std::memchr(s->cur, ':', static_cast<size_t>(end - s->cur)) == nullptr) return false;
  const char* stop = nullptr;
  int count = 0;
  char name[SCAN_NAME_MAX + 1];
  if (!scan_name_at(cc->space_dependent, s->cur, end, &stop, &count, name)) return false;
  const char* q = stop;
  while (*q == ' ') ++q;
  if (q >= end || *q != ':') return false;
  start_token(cc, s);
  if (count > SCAN_NAME_MAX) scan_error(cc, nullptr, "SYMBOL TOO LONG");
  *label_word = cg_tmpsym_label(cc, name);
  set_cursor(s, q + 1);
  skip_blanks(s);
  if (at_end(s)) scan_error(cc, nullptr, "IMPROPER STATEMENT");
  return true;
}

// The statement keyword at the cursor, refused where the mode does not
// allow it.
const pkeywd_row* read_statement_keyword(CompileContext* cc, ScanState* s, int mode, bool numbered) {
  start_token(cc, s);
  unsigned char c = static_cast<unsigned char>(*s->cur);
  if (c < 32 || c > 127 || (!cc->space_dependent && is_lower(static_cast<char>(c))))
    scan_error(cc, nullptr, "IMPROPER CHARACTER");

  const pkeywd_row* row = recognise_statement(cc, s);
  check_unsupported(cc, row);
  uint8_t refused = 0;
  switch (mode) {
    case SCAN_MODE_IMMEDIATE:
      refused = numbered ? PK_FLAG_COMMAND : (PK_FLAG_NEEDS_LINE | PK_FLAG_NOT_AFTER_THEN);
      break;
    case SCAN_MODE_PROGRAM: refused = PK_FLAG_COMMAND; break;
    default: refused = PK_FLAG_COMMAND | PK_FLAG_NOT_AFTER_THEN; break;
  }
  if (row->flags & refused) scan_not_allowed(cc, row->name);
  return row;
}

}  // namespace

int scan_line_start(CompileContext* cc, int mode, const char* text, int length) {
  ScanState* s = state_of(cc);
  start_line(cc, s, text, length);
  skip_blanks(s);
  if (at_end(s)) return SCAN_LINE_EMPTY;

  if (mode == SCAN_MODE_EXPRESSION || mode == SCAN_MODE_VARLIST) {
    scan_pushback(cc, mode == SCAN_MODE_EXPRESSION ? T_EXPR : T_XPVAR);
    return SCAN_LINE_UNNUMBERED;
  }

  const char* end = line_end(s);
  long lineno = 0;
  const bool numbered = read_line_number(cc, s, mode, end, &lineno);
  if (numbered && at_end(s)) {
    cg_emit(cc, static_cast<uint32_t>(lineno));
    return SCAN_LINE_NUMBER_ONLY;
  }
  uint32_t label_word = 0;
  const bool labelled = (numbered || mode == SCAN_MODE_PROGRAM) && read_label(cc, s, end, &label_word);

  const pkeywd_row* row = read_statement_keyword(cc, s, mode, numbered);
  set_statement_value(s, row);
  push_token(cc, s, row->token);
  push_token(cc, s, T_STMT);

  int column = cc->token_column + 1;
  if (column > kMaxKeywordColumn) column = kMaxKeywordColumn;
  cg_emit(cc, numbered ? static_cast<uint32_t>(lineno) : 0);
  cg_emit(cc, static_cast<uint32_t>(column) << 8);
  if (labelled) cg_emit(cc, label_word);
  cg_keyword(cc, false, static_cast<uint16_t>(row->code));
  return numbered ? SCAN_LINE_NUMBERED : SCAN_LINE_UNNUMBERED;
}

namespace {

// The next token of the line (scan_lex).
// A string constant at the cursor.
__attribute__((noinline)) int lex_string(CompileContext* cc, ScanState* s) {
  const char* end = line_end(s);
  const char* q = static_cast<const char*>(std::memchr(s->cur + 1, '"', static_cast<size_t>(end - s->cur - 1)));
  if (!q) scan_error(cc, nullptr, "MISSING QUOTE");
  ScanValue& v = new_value(s);
  v.text = s->cur + 1;
  v.length = static_cast<int>(q - s->cur - 1);
  set_cursor(s, q + 1);
  if (cc->debug) cc_debug(cc, "string: (%d) '%.*s'\n", v.length, v.length, v.text);
  return T_STRING;
}

// A "." or a character of the space-dependent spelling in scan mode 0.
int lex_other(CompileContext* cc, ScanState* s) {
  const char c = *s->cur;
  int token = 0;
  if ((is_digit(c) || c == '.') && lex_number(cc, s, &token)) return token;
  return lex_word(cc, s);
}

// The next token in scan modes 1 and 2, and in the space-dependent
// spelling, at the token's first character (blanks passed).
__attribute__((noinline)) int lex_token_other(CompileContext* cc, ScanState* s) {
  const auto k = static_cast<LexClass>(kLexClass.of[static_cast<unsigned char>(*s->cur)]);
  if (s->mode == SCAN_FORMAT) return lex_format(cc, s);
  if (k == LX_BANG) return lex_comment(cc, s);
  if (s->mode == SCAN_LIST_ITEMS) return lex_list_item(cc, s);
  if (k == LX_IMPROPER || k == LX_STOP || (k == LX_LOWER && !cc->space_dependent))
    scan_error(cc, nullptr, "IMPROPER CHARACTER");
  if (k == LX_QUOTE) return lex_string(cc, s);
  return lex_other(cc, s);
}

}  // namespace

// The next token that was not pushed back. It only passes the blanks and
// looks at the first character: every way on is a call of its own, which
// this one ends with, so that it keeps nothing of its own around them.
int scan_next_token(CompileContext* cc, ScanState* s) {
  const char* p = s->cur;
  while (*p == ' ') ++p;
  s->cur = p;
  cc->token_column = static_cast<int>(p - s->line);
  switch (s->token_classes[static_cast<unsigned char>(*p)]) {
    case LX_UPPER: return lex_upper_si(cc, s);
    case LX_OTHER: return lex_sign_si(cc, s);
    case LX_DIGIT: return lex_digits(cc, s);
    case LX_QUOTE: return lex_string(cc, s);
    case LX_SIGN:
      // Debug output, which the parser may turn on after the line start,
      // names the character.
      if (cc->debug) return lex_sign_si(cc, s);
      s->cur = p + 1;
      return static_cast<unsigned char>(*p);
    // At the end every mode gives the end of the line.
    case LX_STOP: return p == s->end ? T_EOL : lex_token_other(cc, s);
    default: return lex_token_other(cc, s);
  }
}

int scan_lex(CompileContext* cc) {
  const ScanFields* value = nullptr;
  return scan_lex(cc, &value);
}

int scan_rest(CompileContext* cc, int mode) {
  SCAN_ASSERT(mode == SCAN_LIST_ITEMS || mode == SCAN_FORMAT);
  ScanState* s = state_of(cc);
  skip_blanks(s);
  start_token(cc, s);
  if (at_end(s) || *s->cur == '!') return 0;
  const char* stop = raw_text_end(cc, s, false);
  ScanValue& v = new_value(s);
  v.text = s->cur;
  v.number = column_of(s, s->cur) + 1;
  v.length = static_cast<int>(stop - s->cur);
  trim_trailing(v.text, &v.length);
  s->mode = mode;
  select_classes(cc, s);
  return 1;
}

int scan_then_statement(CompileContext* cc) {
  ScanState* s = state_of(cc);
  skip_blanks(s);
  start_token(cc, s);
  if (at_end(s) || *s->cur == '!') return 0;
  const pkeywd_row* row = recognise_statement(cc, s);
  if (row->code == CW_IMPLIED_LET) return 0;
  check_unsupported(cc, row);
  if (row->flags & (PK_FLAG_COMMAND | PK_FLAG_NOT_AFTER_THEN)) scan_not_allowed(cc, row->name);
  set_statement_value(s, row);
  push_token(cc, s, row->token);
  push_token(cc, s, T_STMT);
  return 1;
}

void scan_comment(CompileContext* cc) {
  ScanState* s = state_of(cc);
  skip_blanks(s);
  start_token(cc, s);
  take_rest_of_line(s);
}
