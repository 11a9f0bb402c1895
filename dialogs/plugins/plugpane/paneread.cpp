// The reader of VUZ dialog sources: a lexer over the context's text and a
// statement loop that builds objects through the class model and hands every
// other piece of source to the host as text lines.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/plugins/classmodel/classmodel.h"
#include "dialogs/plugins/plugpane/plugpane.h"

namespace {

// Token kinds the lexer yields. T_ERROR means a message has already gone to the context's Error,
// so callers only pass -1 up.
enum Tok {
  T_EOF,
  T_ERROR,
  T_WORD,
  T_SEMI,
  T_LBRACE,
  T_RBRACE,
  T_COLON,
  T_ASSIGN,
  T_PUNCT,
  T_IDENT,
  T_DOTIDENT,
  T_CLASS,
  T_KEYWORD,
  T_DATATYPE,
  T_ATTR,
  T_CONST
};

// Codes of the keywords, matching the code column of kWords. D_INTEGER and D_STRING are the two
// data-type codes the reader turns into attributes. K_CONSTANT has no word of its own: word()
// gives it to a name found in the configuration's Constants section.
enum Keyword {
  K_ACCELERATOR = 0,
  K_APPLICATION = 1,
  K_BOLD = 2,
  K_CALLBACK = 3,
  K_CHILD = 4,
  K_COLOR = 5,
  K_CONSTANT = 6,
  K_CURSOR = 7,
  K_FORMAT = 8,
  K_FORMATFUNC = 9,
  K_DEFAULT = 10,
  K_DIALOG = 11,
  K_EXPORT = 12,
  K_FONT = 13,
  K_FUNCTION = 14,
  K_IMPORT = 15,
  K_INTERFACE = 16,
  K_ITALIC = 17,
  K_MODEL = 18,
  K_MODULE = 19,
  K_OF = 20,
  K_TILE = 21,
  D_INTEGER = 1009,
  D_STRING = 1013
};

struct Word {
  const char* text;
  Tok tok;
  int code;
};

// Searched in order by word() before class names and constants, so a class or constant spelled
// like one of these words always reads as the keyword or data type.
const Word kWords[] = {
    {"accelerator", T_KEYWORD, 0},  {"application", T_KEYWORD, 1},   {"bold", T_KEYWORD, 2},
    {"callback", T_KEYWORD, 3},     {"child", T_KEYWORD, 4},         {"color", T_KEYWORD, 5},
    {"cursor", T_KEYWORD, 7},       {"format", T_KEYWORD, 8},        {"formatfunc", T_KEYWORD, 9},
    {"default", T_KEYWORD, 10},     {"dialog", T_KEYWORD, 11},       {"export", T_KEYWORD, 12},
    {"font", T_KEYWORD, 13},        {"function", T_KEYWORD, 14},     {"import", T_KEYWORD, 15},
    {"interface", T_KEYWORD, 16},   {"italic", T_KEYWORD, 17},       {"model", T_KEYWORD, 18},
    {"module", T_KEYWORD, 19},      {"of", T_KEYWORD, 20},           {"tile", T_KEYWORD, 21},
    {"anyvalue", T_DATATYPE, 1001}, {"attribute", T_DATATYPE, 1002}, {"boolean", T_DATATYPE, 1003},
    {"datatype", T_DATATYPE, 1004}, {"class", T_DATATYPE, 1005},     {"enum", T_DATATYPE, 1006},
    {"event", T_DATATYPE, 1007},    {"index", T_DATATYPE, 1008},     {"integer", T_DATATYPE, 1009},
    {"method", T_DATATYPE, 1010},   {"object", T_DATATYPE, 1011},    {"pointer", T_DATATYPE, 1012},
    {"string", T_DATATYPE, 1013},   {"void", T_DATATYPE, 1014},
};

// Limits: open import levels above the top-level file, bytes of a string constant after escapes,
// and characters of an undotted identifier.
const size_t kMaxImports = 8;
const size_t kMaxString = 1023;
const size_t kMaxIdent = 32;

// One lexed token. start and end are byte offsets into its level's text (end one past the last
// byte), which the text-line handling uses to hand source to the host; line is the line the token
// starts on.
struct Token {
  Tok t = T_EOF;
  std::string text;
  int code = 0;
  int32_t num = 0;
  int vtype = VAL_NONE;
  bool has_index = false;
  int32_t index = 0;
  int line = 1;
  size_t start = 0;
  size_t end = 0;
};

bool delimiter(const char* p, size_t left) {
  char c = *p;
  if (isspace(static_cast<unsigned char>(c)) || strchr("\";,:=(){}[]", c) != nullptr) return true;
  if (left >= 2 && ((c == '!' && p[1] == '!') || (c == '/' && (p[1] == '/' || p[1] == '*')))) return true;
  return false;
}

// Lexes one input level's text, which need not end in a NUL: every read is bounded by size. Errors
// go to ctx with the lexer's current line.
struct Lexer {
  pload* ctx = nullptr;
  const char* text = nullptr;
  size_t size = 0;
  size_t pos = 0;
  int line = 1;
  std::vector<size_t> comments;  // start of every comment passed over (top-level file only)
  bool keep_comments = false;

  // Both overloads set the context's Line before reporting, so the message carries the lexer's
  // line, and return T_ERROR for the caller to pass up.
  Tok fail(const char* fmt, int arg) {
    ctx->Line = line;
    ctx->Error(ctx, fmt, arg);
    return T_ERROR;
  }
  Tok fail(const char* msg) {
    ctx->Line = line;
    ctx->Error(ctx, "%s", msg);
    return T_ERROR;
  }
  bool more() const { return pos < size; }
  // Past the end this gives '\0', so look-ahead such as at(pos + 1) needs no bound check of its
  // own.
  char at(size_t i) const { return i < size ? text[i] : '\0'; }

  // A comment is kept as source lines, which the host holds as C strings:
  // a NUL in one would cut it. False after the message.
  bool CommentByte() {
    if (text[pos] != '\0') return true;
    fail("Unexpected token 0x%02x", 0);
    return false;
  }

  // Skips white space and comments; false after a reported error.
  bool skip() {
    while (pos < size) {
      char c = text[pos];
      if (c == '\n') {
        ++line;
        ++pos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos;
      } else if ((c == '!' && at(pos + 1) == '!') || (c == '/' && at(pos + 1) == '/')) {
        if (keep_comments) comments.push_back(pos);
        while (pos < size && text[pos] != '\n') {
          if (!CommentByte()) return false;
          ++pos;
        }
      } else if (c == '/' && at(pos + 1) == '*') {
        // An unterminated block comment is reported at the line where it opened, which `first`
        // restores.
        int first = line;
        if (keep_comments) comments.push_back(pos);
        pos += 2;
        for (;;) {
          if (pos + 1 >= size) {
            line = first;
            fail("Comment is not terminated");
            return false;
          }
          if (text[pos] == '*' && text[pos + 1] == '/') {
            pos += 2;
            break;
          }
          if (!CommentByte()) return false;
          if (text[pos] == '\n') ++line;
          ++pos;
        }
      } else {
        return true;
      }
    }
    return true;
  }

  // An index "[digits]" directly after a word.
  Tok index(Token& t) {
    // No '[' is no error. T_EOF here only means "no failure"; has_index tells whether an index was
    // read.
    if (at(pos) != '[') return T_EOF;
    ++pos;
    int64_t v = 0;
    size_t digits = 0;
    while (pos < size && isdigit(static_cast<unsigned char>(text[pos]))) {
      v = v * 10 + (text[pos] - '0');
      // Fails as soon as the value passes INT32_MAX, so the 64-bit v never overflows:
      // "[2147483648]" fails at its last digit.
      if (v > INT32_MAX)
        return fail("Unexpected character 0x%02x in array index", static_cast<unsigned char>(text[pos]));
      ++pos;
      ++digits;
    }
    // Empty brackets "[]" or a missing ']' fail; at the end of the text at(pos) puts 0x00 in the
    // message.
    if (digits == 0 || at(pos) != ']' || pos >= size)
      return fail("Unexpected character 0x%02x in array index", static_cast<unsigned char>(at(pos)));
    ++pos;
    t.has_index = true;
    t.index = static_cast<int32_t>(v);
    return T_EOF;
  }

  Tok next(Token& t) {
    // Resetting t keeps no field of an earlier token. At the end of the text start and end are
    // both size.
    t = Token();
    if (!skip()) return t.t = T_ERROR;
    t.line = line;
    t.start = pos;
    if (pos >= size) {
      t.end = pos;
      return t.t = T_EOF;
    }
    unsigned char c = static_cast<unsigned char>(text[pos]);
    Tok r = scan(t, c);
    t.t = r;
    t.end = pos;
    return r;
  }

  Tok scan(Token& t, unsigned char c) {
    switch (c) {
      case ';': ++pos; return T_SEMI;
      case '{': ++pos; return T_LBRACE;
      case '}': ++pos; return T_RBRACE;
      case ':':
        ++pos;
        // ":" followed by "=" is the assignment ":="; a lone ':' is T_COLON.
        if (at(pos) == '=' && pos < size) {
          ++pos;
          return T_ASSIGN;
        }
        return T_COLON;
      default: break;
    }
    if (c == '"') return string(t);
    // A '-' starts a number only when a digit follows at once; otherwise it falls to punctuation
    // below.
    if (isdigit(c) || (c == '-' && pos + 1 < size && isdigit(static_cast<unsigned char>(text[pos + 1]))))
      return number(t);
    // "(", ")", "=", "[" and "]" only occur in statements kept as text (the
    // parameter lists of functions, for one); they read as punctuation.
    if (strchr(",+-*/%()=[]", c) != nullptr && c != '\0') {
      ++pos;
      t.text = std::string(1, static_cast<char>(c));
      return T_PUNCT;
    }
    // '.' starts an attribute name, an uppercase letter or '_' an identifier, and a lowercase
    // letter a keyword, data type, class, constant or plain word.
    if (c == '.') return attribute(t);
    if (isupper(c) || c == '_') return identifier(t);
    if (islower(c)) return word(t);
    return fail("Unexpected token 0x%02x", c);
  }

  Tok string(Token& t) {
    // An unterminated string is reported at its opening line, which `first` restores.
    int first = line;
    ++pos;
    std::string s;
    for (;;) {
      if (pos >= size) {
        line = first;
        return fail("String constant is not terminated");
      }
      char c = text[pos];
      if (c == '"') {
        ++pos;
        break;
      }
      // The host keeps lines and values as C strings: a NUL would cut them.
      if (c == '\0') return fail("Unexpected token 0x%02x", 0);
      // A backslash and three digits give one byte, weighted 64, 8 and 1 and taken modulo 256:
      // "\101" gives 65 ('A'), "\777" gives 511 % 256 = 255.
      if (c == '\\' && pos + 3 < size + 0 && isdigit(static_cast<unsigned char>(at(pos + 1))) &&
          isdigit(static_cast<unsigned char>(at(pos + 2))) && isdigit(static_cast<unsigned char>(at(pos + 3)))) {
        int v = (at(pos + 1) - '0') * 64 + (at(pos + 2) - '0') * 8 + (at(pos + 3) - '0');
        s += static_cast<char>(v % 256);
        pos += 4;
      } else if (c == '\\' && at(pos + 1) == '"' && pos + 1 < size) {
        s += '"';
        pos += 2;
      } else {
        if (c == '\n') ++line;
        s += c;
        ++pos;
      }
      // Checked after every appended byte, so the 1024th byte fails.
      if (s.size() > kMaxString) return fail("String is too long");
    }
    t.text = s;
    t.vtype = VAL_TEXT;
    return T_CONST;
  }

  Tok number(Token& t) {
    size_t b = pos;
    if (text[pos] == '-') ++pos;
    int64_t v = 0;
    while (pos < size && isdigit(static_cast<unsigned char>(text[pos]))) {
      v = v * 10 + (text[pos] - '0');
      // The bound 2147483648 lets "-2147483648" through to become INT32_MIN; "2147483648" without
      // a sign passes here but fails after negation below.
      if (v > 2147483648LL) return fail("Numeric constant is too large");
      ++pos;
    }
    // A number must end at a delimiter or an operator byte: "12ab" fails, while "12+3" or "12;"
    // lexes as 12.
    if (pos < size && !delimiter(text + pos, size - pos) && strchr("+-*/%", text[pos]) == nullptr)
      return fail("Unexpected token 0x%02x", static_cast<unsigned char>(text[pos]));
    if (text[b] == '-') v = -v;
    if (v > INT32_MAX) return fail("Numeric constant is too large");
    // The text keeps the source spelling, sign included.
    t.text.assign(text + b, pos - b);
    t.num = static_cast<int32_t>(v);
    t.vtype = VAL_INT;
    return T_CONST;
  }

  Tok attribute(Token& t) {
    size_t b = pos++;
    while (pos < size && !delimiter(text + pos, size - pos)) {
      char c = text[pos];
      if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
        return fail("Attribute identifier contains invalid character '%c'", c);
      ++pos;
    }
    t.text.assign(text + b, pos - b);
    // ".options" is the one dotted name read as a plain word, which the statement loop then treats
    // like any other unknown word.
    if (t.text == ".options") return T_WORD;
    // A lone "." fails; the character named is the one after it.
    if (t.text.size() < 2) return fail("Attribute identifier contains invalid character '%c'", at(pos));
    if (index(t) == T_ERROR) return T_ERROR;
    return T_ATTR;
  }

  Tok identifier(Token& t) {
    size_t b = pos;
    bool dotted = false;
    while (pos < size && !delimiter(text + pos, size - pos)) {
      char c = text[pos];
      if (c == '.')
        dotted = true;
      else if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
        return fail("Identifier contains invalid character '%c'", c);
      ++pos;
    }
    t.text.assign(text + b, pos - b);
    // Dotted names (T_DOTIDENT) skip the limit; an undotted name over 32 characters fails.
    if (!dotted && t.text.size() > kMaxIdent) return fail("Identifier is too long");
    if (index(t) == T_ERROR) return T_ERROR;
    return dotted ? T_DOTIDENT : T_IDENT;
  }

  Tok word(Token& t) {
    size_t b = pos;
    while (pos < size && !delimiter(text + pos, size - pos)) {
      char c = text[pos];
      if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
        return fail("Keyword contains invalid character '%c'", c);
      ++pos;
    }
    t.text.assign(text + b, pos - b);
    // Keywords and data types come first, then classes known to the class model, then entries of
    // the configuration's Constants section (reported as K_CONSTANT, which value() takes as
    // symbolic). Anything else is T_WORD.
    for (const Word& w : kWords)
      if (t.text == w.text) {
        t.code = w.code;
        return w.tok;
      }
    if (var_find_class(t.text.c_str()) != nullptr) return T_CLASS;
    // The Constants section is looked up twice, once to test it and once for its entries; without
    // the section the entry lookup gets a null list.
    if (var_cfg_find_entry(var_config().find("Constants") ? &var_config().find("Constants")->entries : nullptr,
                           t.text.c_str()) != nullptr) {
      t.code = K_CONSTANT;
      return T_KEYWORD;
    }
    return T_WORD;
  }
};

struct Level {
  pload ctx;
  Lexer lx;
};

enum FrameKind { F_OBJECT, F_DEFAULT };

// One open brace of an object or a class default. path_len is the length of path_ before the
// block, restored on close; model and priv pass down to objects inside.
struct Frame {
  size_t path_len;
  FrameKind kind;
  bool model;
  bool priv;
  bool capture;  // the block's source goes to the host as text when it closes
};

class Reader {
 public:
  // cur_ starts as the top-level context; font_variant picks the variant of font blocks.
  Reader(pload* top, int font_variant) : top_(top), cur_(top), font_variant_(font_variant) {}

  int run(const char* filename) {
    // The format options, and the escapes of this format's strings.
    top_->Options = 59 | PLOAD_OPTION_ESCAPED_TEXT;
    // The top-level context counts as one level and lexes through toplx_.
    top_->Levels = 1;
    top_->Lexer = &toplx_;
    // Open fills Text and Size; when it fails nothing is read and Close is not called.
    if (top_->Open(top_, filename) != 0) return -1;
    toplx_.ctx = top_;
    toplx_.keep_comments = true;
    toplx_.text = top_->Text;
    // A negative Size is read as empty text.
    toplx_.size = top_->Size > 0 ? static_cast<size_t>(top_->Size) : 0;
    lx_ = &toplx_;
    // The prologue's objects pass through object_made, so they take units and the raster like the
    // file's own.
    int rc = var_load_prologue(top_, 0, [this](pload* ctx, obj_hndl obj, classrec* cls, const char* path) {
      return object_made(ctx, obj, cls, path);
    });
    if (rc == 0) rc = loop();
    while (!levels_.empty()) pop();
    if (rc == 0 && made_ == 0 && !unknown_class_.empty()) {
      // Nothing of the file became an object: its objects are of a class
      // the configuration does not know, which the message names.
      top_->Line = unknown_line_;
      top_->Error(top_, "No object could be created:\nClass \"%s\" is unknown.", unknown_class_.c_str());
      rc = -1;
    }
    top_->Close(top_);
    top_->Lexer = nullptr;
    return rc;
  }

 private:
  // cur_ and lx_ are the innermost level's context and lexer: top_ and toplx_ while no import is
  // open.
  pload* top_;
  pload* cur_;
  int font_variant_;  // the variant font blocks choose
  Lexer toplx_;
  Lexer* lx_ = nullptr;
  std::vector<std::unique_ptr<Level>> levels_;
  // One token of look-ahead, read from lx_ at the time; pop and push drop it.
  Token look_;
  bool has_look_ = false;
  // Dotted path of the open object or default, empty outside objects.
  std::string path_;
  std::vector<Frame> frames_;
  // Offset in the top-level text up to which source has been handed to the host or consumed;
  // emitted_line_ is the line number at that offset.
  size_t emitted_ = 0;
  int emitted_line_ = 1;
  // Count of open blocks whose source goes to the host whole when they close; while it is above 0,
  // flush, consumed and passed hand nothing.
  int capture_ = 0;
  // Counter behind the generated names "_Unnamed_N".
  int unnamed_ = 0;
  // Objects made from the file and its imports, and the first object
  // statement of an unknown class in the file (passed over as text).
  int made_ = 0;
  std::string unknown_class_;
  int unknown_line_ = 0;
  // Only the first such class is kept, and only from the top-level file.
  void unknown_class(const Token& cls) {
    if (unknown_class_.empty() && top_level_file()) {
      unknown_class_ = cls.text;
      unknown_line_ = cls.line;
    }
  }
  // A statement that begins with a word no class has is an object of an
  // unknown class when a name or "{" follows.
  int unknown_word(const Token& word) {
    // The token after the word is put back, so pass_through reads it as part of the statement.
    Token n;
    if (next(n) == T_ERROR) return -1;
    if (n.t == T_IDENT || n.t == T_LBRACE) unknown_class(word);
    unget(n);
    return pass_through(word);
  }
  // Positions and sizes count in the dialog's raster (its character cell):
  // every object takes them in units, and every container made so far
  // takes the raster that the dialog block sets.
  struct Container {
    obj_hndl obj;
    std::string path;
  };
  std::vector<Container> containers_;
  int raster_x_ = 0;  // 0: not set by the file
  int raster_y_ = 0;

  // Units for a new object; a container also takes the raster when the
  // file has set one.
  int object_made(pload* ctx, obj_hndl obj, const classrec* cls, const char* path) {
    // A null handle is no object: nothing to read, and success.
    if (obj.data == nullptr) return 0;
    prop_set raster{};
    // Containers are kept with their paths so raster_changed can reach them later. The raster
    // pointers stay null while the file has set no raster (0).
    if (var_container_class(cls)) {
      containers_.push_back({obj, path});
      if (raster_x_ > 0) raster.rasterX = &raster_x_;
      if (raster_y_ > 0) raster.rasterY = &raster_y_;
    }
    return var_object_read(ctx, obj, path, raster);
  }

  // The dialog block set the raster: every container made so far takes it.
  int raster_changed(pload* ctx, const int* x, const int* y) {
    // A null axis keeps its stored value; only axes given in this call are passed on to the
    // containers, and only when positive.
    if (x != nullptr) raster_x_ = *x;
    if (y != nullptr) raster_y_ = *y;
    for (const Container& c : containers_) {
      // Per-container copies, since SetProp gets pointers.
      int rx = raster_x_, ry = raster_y_;
      prop_set ps{};
      ps.obj = c.obj;
      ps.path = c.path.c_str();
      if (x != nullptr && rx > 0) ps.rasterX = &rx;
      if (y != nullptr && ry > 0) ps.rasterY = &ry;
      if ((ps.rasterX != nullptr || ps.rasterY != nullptr) && ctx->SetProp(ctx, &ps) != 0) return -1;
    }
    return 0;
  }

  // ---- tokens ----
  Tok next(Token& t) {
    // The look-ahead slot is served before the lexer.
    if (has_look_) {
      has_look_ = false;
      t = look_;
      return t.t;
    }
    return lx_->next(t);
  }
  Tok peek() {
    // An error of the look-ahead stays in look_.t, so callers check peek()'s result.
    if (!has_look_) {
      lx_->next(look_);
      has_look_ = true;
    }
    return look_.t;
  }
  // One slot only: a second unget replaces the first.
  void unget(const Token& t) {
    look_ = t;
    has_look_ = true;
  }
  // Reports on the innermost context at the token's line and returns -1. fmt is a format only when
  // arg is given; otherwise it goes through "%s", so a message such as "'%' expected" prints as
  // written.
  int error(const Token& t, const char* fmt, const char* arg = nullptr) {
    cur_->Line = t.line;
    if (arg != nullptr)
      cur_->Error(cur_, fmt, arg);
    else
      cur_->Error(cur_, "%s", fmt);
    return -1;
  }
  int errorn(const Token& t, const char* fmt, int n) {
    cur_->Line = t.line;
    cur_->Error(cur_, fmt, n);
    return -1;
  }
  bool top_level_file() const { return levels_.empty(); }

  // ---- text lines ----
  // Hands the source from the last handed position up to `off` to the host,
  // line by line; a piece that starts inside a line and is blank is skipped,
  // one that is not blank continues the host's line of that number.
  int emit_to(size_t off) {
    // Only the top-level file's text goes to the host as lines; imports hand over nothing.
    if (!top_level_file() || off <= emitted_) return 0;
    const char* text = toplx_.text;
    size_t p = emitted_;
    // Whether p starts a line decides whether a blank piece is a blank line or only the rest of a
    // line already partly handed over.
    bool line_start = p == 0 || text[p - 1] == '\n';
    while (p < off) {
      size_t e = p;
      while (e < off && text[e] != '\n') ++e;
      size_t t = e;
      while (t > p && isspace(static_cast<unsigned char>(text[t - 1]))) --t;
      bool blank = t == p;
      // A blank last line reaching the end of the text (such as trailing spaces after the final
      // newline) is dropped.
      bool at_end = e == toplx_.size && e == off;
      if (!(blank && (!line_start || at_end))) {
        std::string piece(text + p, t - p);
        top_->Line = emitted_line_;
        // The last argument marks a blank line.
        if (top_->TextLine(top_, piece.c_str(), blank ? 1 : 0) != 0) {
          top_->Error(top_, "%s", "Unable to create text line");
          return -1;
        }
      }
      // Past a newline the next piece starts a new host line; otherwise the piece ended at off
      // inside a line, and the next call continues it.
      if (e < off) {
        ++emitted_line_;
        line_start = true;
        p = e + 1;
      } else {
        p = e;
      }
    }
    emitted_ = off;
    return 0;
  }
  size_t line_begin(size_t off) const {
    while (off > 0 && toplx_.text[off - 1] != '\n') --off;
    return off;
  }
  // Offset just after the next newline, or the text's end when no newline follows.
  size_t line_after(size_t off) const {
    while (off < toplx_.size && toplx_.text[off] != '\n') ++off;
    return off < toplx_.size ? off + 1 : off;
  }
  // Before a statement: comments and blank lines above it.
  int flush(const Token& t) {
    // While a block is captured, its text is handed whole later.
    if (capture_ > 0 || !top_level_file()) return 0;
    // Hands only up to the start of the statement's line, so text before the statement on that
    // line is left to consumed or passed.
    size_t b = line_begin(t.start);
    return b > emitted_ ? emit_to(b) : 0;
  }
  // After a statement that became objects or attributes.
  // A comment at the end of one of the statement's lines is handed over with
  // that line's number (the host keeps it as the line's same-line text).
  void consumed(size_t end) {
    // Walks the consumed bytes only to count newlines into emitted_line_; the statement itself is
    // not handed over. Comments before emitted_ were already handed and are skipped.
    if (capture_ > 0 || !top_level_file()) return;
    const char* text = toplx_.text;
    std::vector<size_t>& cs = toplx_.comments;
    size_t ci = 0;
    while (ci < cs.size() && cs[ci] < emitted_) ++ci;
    for (size_t p = emitted_; p < end; ++p) {
      if (ci < cs.size() && cs[ci] == p) {
        size_t b = p;
        while (b > emitted_ && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
        size_t e = line_after(p);
        size_t t = e;
        while (t > p && isspace(static_cast<unsigned char>(text[t - 1]))) --t;
        // Only a comment whose line ends within `end` and that has code before it on its line is
        // handed. b backs over the blanks before it, so they go with it: in ".x // c\n := 1;" the
        // piece " // c" goes out with the line of ".x".
        if (e <= end && b > line_begin(p)) {
          std::string piece(text + b, t - b);
          top_->Line = emitted_line_;
          top_->TextLine(top_, piece.c_str(), 0);
        }
        ++ci;
      }
      if (text[p] == '\n') ++emitted_line_;
    }
    if (end > emitted_) emitted_ = end;
    // Every comment up to `end`, handed or not, leaves the list.
    cs.erase(cs.begin(), cs.begin() + static_cast<long>(ci));
  }
  // For statements kept only as text: hands their source through `end` as lines, unless a capture
  // is open.
  int passed(size_t end) { return capture_ > 0 ? 0 : emit_to(end); }

  // Skips to the end of a statement that is kept only as text: its ";" (outside
  // nested braces), the "}" closing a brace it opened, or before a "}" that
  // closes the level around it. Returns the end offset or -1.
  long skip_statement(const Token& first) {
    size_t end = first.end;
    // depth counts braces the statement opened; end follows the last token read, so a statement
    // cut short by end of text or an outer "}" ends before it. "a { b; } c" from 'a' ends after
    // '}'; "a b }" ends after 'b', leaving '}' for the caller.
    int depth = first.t == T_LBRACE ? 1 : 0;
    if (first.t == T_SEMI) return static_cast<long>(end);
    for (;;) {
      Token t;
      if (next(t) == T_ERROR) return -1;
      if (t.t == T_EOF) {
        unget(t);
        return static_cast<long>(end);
      }
      if (t.t == T_LBRACE) {
        ++depth;
      } else if (t.t == T_RBRACE) {
        if (depth == 0) {
          unget(t);
          return static_cast<long>(end);
        }
        if (--depth == 0) return static_cast<long>(t.end);
      } else if (t.t == T_SEMI && depth == 0) {
        return static_cast<long>(t.end);
      }
      end = t.end;
    }
  }
  int pass_through(const Token& first) {
    long end = skip_statement(first);
    if (end < 0) return -1;
    return passed(static_cast<size_t>(end));
  }

  // ---- input levels ----
  // Opens `file` on a new input level. A relative name leads from the folder
  // of the file read last: the importing file's, or `from` (the interface
  // file that named a module). The level starts at the statement's line, so
  // that the host knows the statement it keeps as the import.
  int push(const Token& at, const std::string& file, const char* open_msg, const char* from = nullptr) {
    // Counts open imports, so at most eight levels sit above the top-level file.
    if (levels_.size() >= kMaxImports) return error(at, "import: File nesting too deep");
    auto lv = std::make_unique<Level>();
    // The new context starts as a copy of the current one, callbacks and FileName included; `from`
    // replaces FileName with the interface file's name before Open.
    lv->ctx = *cur_;
    lv->ctx.IncludeDepth = cur_->IncludeDepth + 1;
    lv->ctx.Text = nullptr;
    lv->ctx.Size = 0;
    if (from) std::snprintf(lv->ctx.FileName, sizeof lv->ctx.FileName, "%s", from);
    // On failure the new level is dropped unopened, and the message names the file.
    if (lv->ctx.Open(&lv->ctx, file.c_str()) != 0) return error(at, open_msg, file.c_str());
    lv->lx.ctx = &lv->ctx;
    lv->lx.text = lv->ctx.Text;
    lv->lx.size = lv->ctx.Size > 0 ? static_cast<size_t>(lv->ctx.Size) : 0;
    lv->ctx.Lexer = &lv->lx;
    if (has_look_) has_look_ = false;  // the statement before was read whole
    levels_.push_back(std::move(lv));
    // From here on tokens and messages come from the imported file.
    cur_ = &levels_.back()->ctx;
    lx_ = &levels_.back()->lx;
    return 0;
  }
  void pop() {
    // Levels close innermost first.
    std::unique_ptr<Level> lv = std::move(levels_.back());
    levels_.pop_back();
    lv->ctx.Close(&lv->ctx);
    cur_ = levels_.empty() ? top_ : &levels_.back()->ctx;
    lx_ = levels_.empty() ? &toplx_ : &levels_.back()->lx;
    // The outer context takes the inner one's Nesting.
    cur_->Nesting = lv->ctx.Nesting;
    // A look-ahead belongs to the closed lexer, so it is dropped.
    has_look_ = false;
  }

  // ---- statement loop ----
  int loop() {
    // 'export' and 'model' mark only the statement right after them; the flags live for one pass
    // of the loop.
    bool export_next = false;
    bool model_next = false;
    for (;;) {
      Token t;
      if (next(t) == T_ERROR) return -1;
      if (t.t != T_EOF && flush(t) != 0) return -1;
      bool exported = export_next;
      bool model = model_next;
      export_next = model_next = false;
      // After 'export' or 'model' only an object statement or the end of the text may follow.
      if ((exported || model) && t.t != T_IDENT && t.t != T_CLASS && t.t != T_DOTIDENT && t.t != T_EOF) {
        if (t.t == T_KEYWORD) return error(t, "Keyword '%s' not expected in this context", t.text.c_str());
        return error(t, "Class name, identifier or keyword expected");
      }
      int rc = 0;
      switch (t.t) {
        case T_EOF:
          // End of an import returns to the level that imported it. End of the top-level file
          // needs every brace closed, then hands over the rest of the text.
          if (!levels_.empty()) {
            pop();
            continue;
          }
          if (!frames_.empty()) return errorn(t, "'}' expected, level = %d", static_cast<int>(frames_.size()));
          return emit_to(toplx_.size);
        case T_WORD: rc = unknown_word(t); break;
        case T_IDENT:
        case T_DOTIDENT:
        case T_CLASS: rc = object(t, t, exported, model); break;
        case T_RBRACE: rc = close(t); break;
        case T_KEYWORD: rc = keyword(t, export_next, model_next); break;
        case T_DATATYPE:
          if (frames_.empty()) return error(t, "Data type not expected outside object");
          rc = variable(t);
          break;
        case T_ATTR:
          if (frames_.empty()) return error(t, "Attribute not expected outside object");
          rc = attribute(t);
          break;
        default:
          return error(t, frames_.empty() ? "Class name, identifier or keyword expected"
                                          : "Keyword, attribute, data type or '}' expected");
      }
      if (rc != 0) return -1;
    }
  }

  int keyword(const Token& t, bool& export_next, bool& model_next) {
    switch (t.code) {
      case K_EXPORT:
        // Only in an imported file, where it keeps the next object from being private.
        if (top_level_file()) return error(t, "Keyword 'export' outside module not expected");
        export_next = true;
        return 0;
      case K_MODEL:
        if (!frames_.empty()) return error(t, "Keyword 'model' not expected inside object");
        model_next = true;
        return 0;
      case K_MODULE: return pass_through(t);
      // 'child' is followed by the class. The object is made in the open frame, without export or
      // model; a class unknown to the configuration is passed through as text.
      case K_CHILD: {
        if (frames_.empty()) return error(t, "Keyword 'child' not expected outside object");
        Token c;
        if (next(c) == T_ERROR) return -1;
        if (c.t == T_WORD) return unknown_word(c);  // a class unknown to the configuration
        if (c.t != T_CLASS && c.t != T_IDENT && c.t != T_DOTIDENT) return error(c, "Class name or identifier expected");
        return object(t, c, false, false);
      }
      case K_DEFAULT: return class_default(t);
      case K_DIALOG: return dialog(t);
      case K_APPLICATION: return application(t);
      case K_ACCELERATOR:
      case K_COLOR:
      case K_CURSOR:
      case K_TILE:
      case K_FORMAT:
      case K_FUNCTION: return symbolic(t);
      case K_FONT: return font(t);
      case K_IMPORT: return import(t);
      default: return error(t, "Unexpected keyword '%s'", t.text.c_str());
    }
  }

  // ---- objects ----
  int object(const Token& first, const Token& cls, bool exported, bool model) {
    // Lexer state right after the class token, saved so an object of an unknown class can be
    // rewound and read again as text.
    const size_t saved_pos = lx_->pos, saved_comments = lx_->comments.size();
    const int saved_line = lx_->line;
    Token name;
    if (next(name) == T_ERROR) return -1;
    std::string oname;
    // An undotted identifier without index names the object. '{' right after the class gives a
    // generated "_Unnamed_N", and so does a top-level model statement ended by ';'. Anything else
    // leaves the name empty.
    if (name.t == T_IDENT && !name.has_index) {
      oname = name.text;
    } else if (name.t == T_LBRACE) {
      unget(name);
      oname = "_Unnamed_" + std::to_string(++unnamed_);
    } else if (model && frames_.empty() && name.t == T_SEMI) {
      unget(name);
      oname = "_Unnamed_" + std::to_string(++unnamed_);
    } else {
      unget(name);
      oname.clear();
    }
    if (static_cast<int>(frames_.size()) >= DLG_MAX_DEPTH)
      return errorn(cls, "Nesting to deep, MAX_DEPTH is %d", DLG_MAX_DEPTH);
    // 'model' passes to every object inside a model block. Privacy comes from the enclosing frame,
    // or, at the top of an imported file, from a missing 'export'.
    bool in_model = model || (!frames_.empty() && frames_.back().model);
    bool priv = !frames_.empty() ? frames_.back().priv : (!top_level_file() && !exported);
    // With path_ "Dlg" and the name "Ok" this gives "Dlg.Ok".
    std::string opath = path_.empty() ? oname : path_ + "." + oname;
    int mode = (in_model ? VAR_CREATE_MODEL : 0) | (priv ? VAR_CREATE_PRIVATE : 0);
    int rc = 1;
    if (!oname.empty()) {
      cur_->Line = cls.line;
      obj_hndl made{};
      // rc < 0 after a message, 0 when made, and 1 for a class unknown to the class model, whose
      // statement stays text below.
      rc = var_create_object(cur_, opath.c_str(), cls.text.c_str(), mode, &made);
      if (rc < 0) return -1;
      if (rc == 0 && made.data != nullptr && object_made(cur_, made, cur_->GetClassRec(cur_, made), opath.c_str()) != 0)
        return -1;
      // Only made objects count toward made_, which run checks to tell whether the file produced
      // any object.
      if (rc == 0 && made.data != nullptr) ++made_;
    } else if (var_find_class(cls.text.c_str()) != nullptr) {
      return error(name, "'{' expected");
    }
    if (rc == 1) {
      // unknown class: the statement stays text
      unknown_class(cls);
      // Back to just after the class token: comments lexed since are forgotten and the look-ahead
      // is dropped, so skip_statement reads the statement again from its name.
      lx_->pos = saved_pos;
      lx_->line = saved_line;
      lx_->comments.resize(saved_comments);
      has_look_ = false;
      // The generated name is given back, so the next unnamed object gets the same number.
      if (!oname.empty() && oname.compare(0, 9, "_Unnamed_") == 0) --unnamed_;
      return pass_through(cls.t == first.t && cls.start == first.start ? cls : cls);
    }
    Token brace;
    if (next(brace) == T_ERROR) return -1;
    bool model_top = model && frames_.empty();
    // Only a top-level model object may end with ';', which ends the object at once with no block.
    if (brace.t == T_SEMI && model_top) {
      if (end_object(brace, opath) != 0) return -1;
      return passed(brace.end);
    }
    if (brace.t != T_LBRACE) return error(brace, "'{' expected");
    // Only a top-level model block with no capture around it is captured; its source goes to the
    // host as text when it closes.
    frames_.push_back({path_.size(), F_OBJECT, in_model, priv, model_top && capture_ == 0});
    if (frames_.back().capture) ++capture_;
    path_ = opath;
    consumed(brace.end);
    (void)first;
    return 0;
  }

  int end_object(const Token& at, const std::string& opath) {
    // Closes the object at the host, then gives it its default attributes.
    cur_->Line = at.line;
    if (cur_->EndObject(cur_, opath.c_str()) != 0) return error(at, "Unable to locate object:\n%s", opath.c_str());
    return var_set_default_attrs(cur_, opath.c_str());
  }

  int close(const Token& t) {
    if (frames_.empty()) return error(t, "'}' not expected");
    Frame f = frames_.back();
    if (end_object(t, path_) != 0) return -1;
    frames_.pop_back();
    // The path is cut back to the length saved in the frame: "Dlg.Ok" back to "Dlg".
    path_.resize(f.path_len);
    // A captured block hands its whole source as text; otherwise only the "}" is consumed.
    if (f.capture) {
      --capture_;
      return passed(t.end);
    }
    consumed(t.end);
    return 0;
  }

  int class_default(const Token& t) {
    if (!frames_.empty()) return error(t, "Keyword 'default' not expected inside object");
    Token c;
    if (next(c) == T_ERROR) return -1;
    classrec* r = (c.t == T_CLASS || c.t == T_IDENT) ? var_find_class(c.text.c_str()) : nullptr;
    if (r == nullptr) return error(c, "Class name expected");
    // 'default Class { ... }' opens the class's default object "~" plus the class name, which must
    // already exist at the host. Its block is captured as text when no capture is open around it.
    std::string dpath = std::string("~") + r->name;
    if (cur_->FindChild(cur_, dpath.c_str(), nullptr).data == nullptr)
      return error(c, "Unable to locate object:\n%s", dpath.c_str());
    Token b;
    if (next(b) == T_ERROR) return -1;
    if (b.t != T_LBRACE) return error(b, "'{' expected");
    frames_.push_back({path_.size(), F_DEFAULT, false, false, capture_ == 0});
    if (frames_.back().capture) ++capture_;
    path_ = dpath;
    return 0;
  }

  // ---- values ----
  // Reads a value: 1 symbolic (text), 0 constant, -1 after a message.
  int value(Token& v) {
    if (next(v) == T_ERROR) return -1;
    if (v.t == T_IDENT || v.t == T_DOTIDENT) return 1;
    if (v.t == T_KEYWORD && v.code == K_CONSTANT) return 1;
    if (v.t == T_KEYWORD) return error(v, "Unexpected keyword '%s'", v.text.c_str());
    if (v.t == T_CONST) return 0;
    return error(v, "Constant or symbolic value expected");
  }
  // The text pointer borrows v's string, so v must outlive any use of the returned value.
  static prop_val as_value(Token& v, int symbolic) {
    prop_val pv{};
    if (symbolic != 0 || v.vtype == VAL_TEXT) {
      pv.type = VAL_TEXT;
      pv.data.text = v.text.data();
    } else {
      pv.type = VAL_INT;
      pv.data.num = v.num;
    }
    return pv;
  }
  int expect_semi() {
    Token s;
    if (next(s) == T_ERROR) return -1;
    if (s.t != T_SEMI) return error(s, "';' expected");
    // A statement that became an attribute is consumed, not handed as text.
    consumed(s.end);
    return 0;
  }

  int attribute(const Token& a) {
    Token v;
    if (peek() == T_ERROR) return -1;
    // ":=" before the value is optional.
    if (look_.t == T_ASSIGN) next(v);
    int sym = value(v);
    if (sym < 0) return -1;
    size_t b = a.text.find('[');
    // The attribute name without its leading '.' and any index: ".text[2]" gives "text". An
    // indexed attribute's full path ends in "[]", and the index goes separately.
    std::string name = a.text.substr(1, b == std::string::npos ? std::string::npos : b - 1);
    std::string full = path_ + "." + name + (a.has_index ? "[]" : "");
    prop_val pv = as_value(v, sym);
    cur_->Line = a.line;
    if (var_assign_attr(cur_, full.c_str(), &pv, sym == 1, a.has_index ? a.index : -1) != 0) return -1;
    return expect_semi();
  }

  int variable(const Token& d) {
    // Only integer and string declarations become attributes; statements of any other data type
    // are kept as text.
    if (d.code != D_INTEGER && d.code != D_STRING) return pass_through(d);
    Token n;
    if (next(n) == T_ERROR) return -1;
    if (n.t != T_IDENT) return error(n, "Identifier expected: variable name");
    prop_def def{};
    std::string name = n.text;
    def.name = name.c_str();
    def.category = "Variables";
    def.type = d.code == D_INTEGER ? PROP_TYPE_INT : PROP_TYPE_STRING;
    def.flags = PROP_F_PLUS | PROP_F_DECLARED | PROP_F_ASSIGN;
    def.index = -1;
    // An array declaration takes its count from the index and may not have an initial value.
    if (n.has_index) {
      def.flags |= PROP_F_ARRAY;
      def.count = n.index;
    }
    prop_val pv{};
    Token v;
    int serial = -1;
    if (peek() == T_ERROR) return -1;
    if (look_.t == T_ASSIGN) {
      next(v);
      if (n.has_index) return error(v, "Array subscript not expected in this context");
      int sym = value(v);
      if (sym < 0) return -1;
      pv = as_value(v, sym);
      // A symbolic initial value is resolved through the host now, and the serial it returns goes
      // with the attribute.
      if (sym == 1) {
        prop_val resolved{};
        serial = cur_->NamedValue(cur_, def.group, v.text.c_str(), &resolved);
        if (serial < 0) return error(v, "Symbolic value not found:\n%s", v.text.c_str());
        pv = resolved;
      }
    }
    std::string full = path_ + "." + name;
    // The variable belongs to the open object, which must exist at the host.
    obj_hndl obj = cur_->FindChild(cur_, path_.c_str(), nullptr);
    if (obj.data == nullptr) return error(n, "Unable to locate object:\n%s", path_.c_str());
    cur_->Line = d.line;
    if (var_SetAttrValue(cur_, obj, full.c_str(), &def, &pv, serial) != 0) return -1;
    return expect_semi();
  }

  // ---- blocks kept as text ----
  int dialog(const Token& t) {
    if (!frames_.empty()) return error(t, "Keyword 'dialog' not expected inside object");
    Token n;
    if (next(n) == T_ERROR) return -1;
    // The dialog's name is optional.
    bool named = n.t == T_IDENT;
    if (named && next(n) == T_ERROR) return -1;
    if (n.t != T_LBRACE) return error(n, named ? "'{' expected" : "Identifier expected: dialog name");
    for (;;) {
      Token a;
      if (next(a) == T_ERROR) return -1;
      // At '}' the whole block, consumed nowhere, goes to the host as text.
      if (a.t == T_RBRACE) return passed(a.end);
      if (a.t != T_ATTR) return error(a, "Attribute or '}' expected");
      Token v;
      if (peek() == T_ERROR) return -1;
      if (look_.t == T_ASSIGN) next(v);
      int sym = value(v);
      if (sym < 0) return -1;
      Token s;
      if (next(s) == T_ERROR) return -1;
      if (s.t != T_SEMI) return error(s, "';' expected");
      std::string key =
          a.text.substr(1, a.text.find('[') == std::string::npos ? std::string::npos : a.text.find('[') - 1);
      const VarEntry* e = var_cfg_find("RootAttributes", key.c_str());
      // Attributes without a RootAttributes entry are only checked for syntax.
      if (e == nullptr) continue;
      prop_def def{};
      if (var_parse_attr_def(&def, e->key.c_str(), e->value.c_str()) != 0) {
        cur_->Line = a.line;
        cur_->Error(cur_,
                    "Unable to obtain attribute definition:\nThe configuration file seems to be inconsistent\n(entry "
                    "\"%s=\" in section [%s] has illegal format).\n",
                    e->key.c_str(), "RootAttributes");
        return -1;
      }
      // Only entries of native 4 or 5 matter here: 4 sets the raster's x and 5 its y.
      if (def.kind != PROP_KIND_NATIVE || (def.native != 4 && def.native != 5)) continue;
      int32_t num = v.num;
      // A symbolic value must resolve to an integer; a constant must be an integer itself.
      if (sym == 1) {
        prop_val r{};
        if (cur_->NamedValue(cur_, def.group, v.text.c_str(), &r) < 0)
          return error(v, "Symbolic value not found:\n%s", v.text.c_str());
        if (r.type != VAL_INT) return error(v, "Data type mismatch");
        num = r.data.num;
      } else if (v.vtype != VAL_INT) {
        return error(v, "Data type mismatch");
      }
      int n32 = num;
      cur_->Line = a.line;
      const int* rx = def.native == 4 ? &n32 : nullptr;
      const int* ry = def.native == 5 ? &n32 : nullptr;
      // The host's reference raster is set first; then every container made so far follows.
      if (cur_->RefFont(cur_, 0, const_cast<int*>(rx), const_cast<int*>(ry)) != 0)
        return error(a, "Unable to set reference raster");
      if (raster_changed(cur_, rx, ry) != 0) return -1;
    }
  }

  int application(const Token& t) {
    if (!frames_.empty()) return error(t, "Keyword 'application' not expected inside object");
    Token n;
    if (next(n) == T_ERROR) return -1;
    if (n.t == T_IDENT && next(n) == T_ERROR) return -1;
    if (n.t != T_LBRACE) return error(n, "Identifier expected: application name");
    // capture_ is raised for the whole body, so none of its statements is handed early.
    ++capture_;
    int rc = application_body();
    --capture_;
    return rc;
  }
  int application_body() {
    for (;;) {
      Token a;
      if (next(a) == T_ERROR) return -1;
      int rc = 0;
      switch (a.t) {
        case T_RBRACE:
          // capture_ is lowered for this call alone, so the whole block is handed through its '}'
          // unless an outer capture is open.
          --capture_;
          rc = passed(a.end);
          ++capture_;
          return rc;
        case T_KEYWORD:
          switch (a.code) {
            case K_ACCELERATOR:
            case K_COLOR:
            case K_CURSOR:
            case K_TILE:
            case K_FORMAT:
            case K_FUNCTION: rc = symbolic(a); break;
            case K_FONT: rc = font(a); break;
            case K_EXPORT:
            case K_APPLICATION:
            case K_DEFAULT:
            case K_MODEL:
            case K_DIALOG:
            case K_IMPORT: return error(a, "Keyword '%s' not expected in this context", a.text.c_str());
            // Any other keyword statement is skipped and kept as text.
            default: rc = skip_statement(a) < 0 ? -1 : 0; break;
          }
          break;
        case T_ATTR:
        case T_WORD:
        case T_CLASS:
        case T_IDENT:
        case T_DOTIDENT:
        case T_DATATYPE: rc = skip_statement(a) < 0 ? -1 : 0; break;
        default: return error(a, "Attribute, keyword or '}' expected");
      }
      if (rc != 0) return -1;
    }
  }

  int define(const Token& at, int group, const std::string& name, const std::string& text) {
    // Defines `name` in `group` with a text value, which points into copy for the length of the
    // call.
    prop_val v{};
    std::string copy = text;
    v.type = VAL_TEXT;
    v.data.text = copy.data();
    cur_->Line = at.line;
    if (cur_->DefConst(cur_, group, name.c_str(), &v, -1, 0) != 0)
      return error(at, "Unable to define symbolic value:\n%s", name.c_str());
    return 0;
  }

  // Source between two offsets of the current level, trimmed of white space at both ends and of
  // ';' at the end: "  = 12 ;" gives "= 12".
  std::string source(size_t b, size_t e) const {
    std::string s(lx_->text + b, e > b ? e - b : 0);
    size_t i = s.find_first_not_of(" \t\r\n"), j = s.find_last_not_of(" \t\r\n;");
    return i == std::string::npos ? std::string() : s.substr(i, j - i + 1);
  }

  // Each symbolic definition's value is its source after the name up to the statement's end; group
  // is the host's group number for the keyword.
  int symbolic(const Token& t) {
    if (!frames_.empty()) return error(t, "Keyword '%s' not expected inside object", t.text.c_str());
    Token n;
    if (next(n) == T_ERROR) return -1;
    int group = 0;
    switch (t.code) {
      case K_ACCELERATOR: group = 1; break;
      case K_COLOR: group = 3; break;
      case K_CURSOR: group = 4; break;
      case K_TILE: group = 10; break;
      case K_FORMAT: group = 6; break;
      default: break;
    }
    if (t.code == K_FUNCTION) {
      // A 'function' statement not followed by 'callback' or 'formatfunc' is kept only as text.
      if (n.t != T_KEYWORD || (n.code != K_CALLBACK && n.code != K_FORMATFUNC)) return pass_through(n);
      group = n.code == K_CALLBACK ? 7 : 8;
      if (next(n) == T_ERROR) return -1;
      if (n.t != T_IDENT) return error(n, "Identifier expected: function name");
    } else if (t.code == K_FORMAT) {
      // A format may be named by a string constant, whose content then serves as the name.
      if (n.t != T_IDENT && !(n.t == T_CONST && n.vtype == VAL_TEXT))
        return error(n, "Identifier or string constant expected: format name or format string");
    } else if (n.t != T_IDENT) {
      cur_->Line = n.line;
      cur_->Error(cur_, "Identifier expected: %s name", t.text.c_str());
      return -1;
    }
    long end = skip_statement(n);
    if (end < 0) return -1;
    if (define(n, group, n.text, source(n.end, static_cast<size_t>(end))) != 0) return -1;
    return passed(static_cast<size_t>(end));
  }

  // ---- fonts ----
  struct FontSpec {
    // size -1 when none is given; wexpr and hexpr are the width and height expressions, empty when
    // not given.
    std::string face;
    int32_t size = -1;
    int32_t style = 0;
    std::string wexpr, hexpr;
  };

  int style_word(const Token& w, int32_t& style) {
    if (w.t == T_KEYWORD && w.code == K_BOLD)
      style |= FONT_BOLD;
    else if (w.t == T_KEYWORD && w.code == K_ITALIC)
      style |= FONT_ITALIC;
    else
      return error(w, "Keyword expected: 'bold' or 'italic'");
    return 0;
  }

  // Reads ":= * f % + o" and builds "(w*f)/100+o" for x or "(h*f)/100+o" for y: "x := * 120 % + 2"
  // gives "(w*120)/100+2".
  int size_part(FontSpec& f, const Token& axis) {
    Token t;
    if (next(t) == T_ERROR) return -1;
    if (t.t != T_ASSIGN) return error(t, "':=' expected");
    if (next(t) == T_ERROR) return -1;
    if (t.t != T_PUNCT || t.text != "*") return error(t, "'*' expected");
    Token fac;
    if (next(fac) == T_ERROR) return -1;
    if (fac.t != T_CONST || fac.vtype != VAL_INT) return error(fac, "Numeric constant expected: font size factor");
    if (next(t) == T_ERROR) return -1;
    if (t.t != T_PUNCT || t.text != "%") return error(t, "'%' expected");
    if (next(t) == T_ERROR) return -1;
    if (t.t != T_PUNCT || t.text != "+") return error(t, "'+' expected");
    Token off;
    if (next(off) == T_ERROR) return -1;
    if (off.t != T_CONST || off.vtype != VAL_INT) return error(off, "Numeric constant expected: font size offset");
    std::string var = axis.text == "x" ? "w" : "h";
    std::string e = "(" + var + "*" + std::to_string(fac.num) + ")/100+" + std::to_string(off.num);
    (axis.text == "x" ? f.wexpr : f.hexpr) = e;
    return 0;
  }

  // face [, size [, style [+ style]] [, x := * f % + o] [, y := * f % + o]] ;
  int spec(FontSpec& f) {
    Token t;
    if (next(t) == T_ERROR) return -1;
    if (t.t != T_CONST || t.vtype != VAL_TEXT) return error(t, "String constant expected");
    // The face alone may end the spec with ';'.
    f.face = t.text;
    if (next(t) == T_ERROR) return -1;
    if (t.t == T_SEMI) return 0;
    if (t.t != T_PUNCT || t.text != ",") return error(t, "',' or ';' expected");
    if (next(t) == T_ERROR) return -1;
    if (t.t != T_CONST || t.vtype != VAL_INT) return error(t, "Numeric constant expected: font size");
    f.size = t.num;
    int stage = 0;  // 0 after size, 1 after style, 2 after x, 3 after y
    for (;;) {
      if (next(t) == T_ERROR) return -1;
      if (t.t == T_SEMI) return 0;
      // Style words join with '+', and only right after a style.
      if (stage == 1 && t.t == T_PUNCT && t.text == "+") {
        Token w;
        if (next(w) == T_ERROR || style_word(w, f.style) != 0) return -1;
        if (next(t) == T_ERROR) return -1;
        if (t.t == T_SEMI) return 0;
      }
      if (t.t != T_PUNCT || t.text != ",") return error(t, stage == 1 ? "'+' or ';' expected" : "',' or ';' expected");
      Token w;
      if (next(w) == T_ERROR) return -1;
      // x only before y, each at most once, and a style only right after the size; after y only
      // ';' may follow.
      if (w.t == T_WORD && (w.text == "x" || w.text == "y") && !(stage >= 2 && w.text == "x") && stage < 3) {
        if (size_part(f, w) != 0) return -1;
        stage = w.text == "x" ? 2 : 3;
      } else if (stage == 0 && w.t == T_KEYWORD) {
        if (style_word(w, f.style) != 0) return -1;
        stage = 1;
      } else if (stage == 0) {
        return error(w, "Keyword expected: 'bold' or 'italic'");
      } else {
        return error(w, "'x' or 'y' expected");
      }
    }
  }

  int font(const Token& t) {
    if (!frames_.empty()) return error(t, "Keyword 'font' not expected inside object");
    Token n;
    if (next(n) == T_ERROR) return -1;
    if (n.t != T_IDENT) return error(n, "Identifier expected: font name");
    FontSpec chosen;
    bool matched = false;
    Token b;
    if (peek() == T_ERROR) return -1;
    size_t end = 0;
    // A block lists variants "n: spec;" and the first whose number equals font_variant_ is used. A
    // font without a block is variant 0 only.
    if (look_.t == T_LBRACE) {
      next(b);
      for (;;) {
        Token num;
        if (next(num) == T_ERROR) return -1;
        if (num.t == T_RBRACE) {
          end = num.end;
          break;
        }
        if (num.t != T_CONST || num.vtype != VAL_INT) return error(num, "Numeric constant expected");
        Token c;
        if (next(c) == T_ERROR) return -1;
        if (c.t != T_COLON) return error(c, "':' expected");
        FontSpec f;
        if (spec(f) != 0) return -1;
        if (!matched && num.num == font_variant_) {
          chosen = f;
          matched = true;
        }
      }
    } else {
      FontSpec f;
      if (spec(f) != 0) return -1;
      // The spec ends at its ';': the lexer's position, or the look-ahead's start when one is
      // pending.
      end = lx_->pos;
      if (has_look_) end = look_.start;
      if (font_variant_ == 0) {
        chosen = f;
        matched = true;
      }
    }
    font_info fi{};
    fi.size = -1;
    // With no matching variant the font is still defined, with an empty face and size -1.
    if (matched) {
      fi.text = chosen.face.c_str();
      fi.size = chosen.size;
      fi.style = chosen.style;
      fi.wexpr = chosen.wexpr.empty() ? nullptr : chosen.wexpr.c_str();
      fi.hexpr = chosen.hexpr.empty() ? nullptr : chosen.hexpr.c_str();
    } else {
      fi.text = "";
    }
    cur_->Line = n.line;
    if (cur_->DefFont(cur_, &fi, 0) != 0) {
      if (matched) return error(n, "Unable to create font:\n%s", n.text.c_str());
      return error(n, "Unable to create font:\nIdentifier=\"%s\"", n.text.c_str());
    }
    prop_val v{};
    v.type = VAL_INT;
    // The id in fi after DefFont becomes the value of a constant named like the font, in group 5.
    v.data.num = fi.id;
    if (cur_->DefConst(cur_, 5, n.text.c_str(), &v, -1, 0) != 0)
      return error(n, "Unable to define symbolic value:\n%s", n.text.c_str());
    return passed(end);
  }

  // ---- import ----
  int import(const Token& t) {
    // 'import Name "file";' opens the interface file, checks that its first five tokens read
    // 'interface of module Ident "modulefile"', closes it, and opens the module file as the new
    // level relative to the interface file.
    if (!frames_.empty()) return error(t, "Keyword 'import' not expected inside object");
    Token m, f, s;
    if (next(m) == T_ERROR) return -1;
    if (m.t != T_IDENT) return error(m, "Identifier expected: module name");
    if (next(f) == T_ERROR) return -1;
    if (f.t != T_CONST || f.vtype != VAL_TEXT) return error(f, "String constant expected:\nmodule interface file name");
    if (next(s) == T_ERROR) return -1;
    if (s.t != T_SEMI) return error(s, "';' expected");
    // The import statement is handed as text before the level opens.
    if (passed(s.end) != 0) return -1;
    if (push(t, f.text, "Unable to open interface file:\n%s") != 0) return -1;
    Token w[5];
    bool ok = true;
    for (Token& x : w)
      if (next(x) == T_ERROR) return -1;
    ok = w[0].t == T_KEYWORD && w[0].code == K_INTERFACE && w[1].t == T_KEYWORD && w[1].code == K_OF &&
         w[2].t == T_KEYWORD && w[2].code == K_MODULE && w[3].t == T_IDENT && w[4].t == T_CONST &&
         w[4].vtype == VAL_TEXT;
    std::string module = w[4].text;
    // The interface file's name is taken before pop closes its level.
    const std::string iface = cur_->FileName;
    pop();
    if (!ok) {
      cur_->Line = t.line;
      cur_->Error(cur_, "Unable to open module file:\n%s\nSyntax error in interface file.", f.text.c_str());
      return -1;
    }
    return push(t, module, "Unable to open module file:\n%s", iface.c_str());
  }
};

}  // namespace

int pane_read(pload* ctx, const char* filename, int font_variant) {
  // Runs one Reader over the top-level file.
  Reader r(ctx, font_variant);
  return r.run(filename);
}
