// Reader of the ASCII dialog language: lines, tokens and the statement loop.
#include "dialogs/language/dlgread.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// These are aggregate-initialised in the order of the DlgMessages fields, so each entry must stay
// at its field's position. An entry with "%" is formatted with the argument that the header names
// for that field.
const DlgMessages DlgRead_ToolMessages = {
    "Not inside object",
    "Extra '}'",
    "Object name expected: unexpected token 0x%02x",
    "Missing '}', level = %d",
    "Identifier expected: unexpected token 0x%02x",
    "Nesting to deep, MAX_DEPTH is %d",
    "'{' Expected",
    "Attribute expected",
    "Attribute index expected",
    "']' Expected",
    "'=' Expected",
    "Attribute value expected",
    "define: attribute value expected",
    "include: File name expected",
    "Include: File nesting too deep",
    "Missing quote",
    "%s: Number does not fit 32 bits",
    "Line longer than %zu characters",
    "Out of memory",
    "Unexpected character 0x00 in quoted text",
};

namespace {

// These character tests are ASCII-only, so they do not depend on the locale.
bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Only A–Z are folded to lower case. For example, "INCLUDE" equals "include", but bytes above 0x7F
// must match exactly.
bool equal_nocase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One open file with the line being read in it.
struct OpenFile {
  DlgSource source;
  size_t next = 0;       // offset of the next line in source.text
  int line_number = 0;   // number of the line being read
  std::string raw;       // that line as written
  std::string content;   // what of it is read as tokens
  size_t column = 0;     // next byte of content
  size_t token_end = 0;  // end of the last token read from content
  // True when the current line carried the designer-only prefix and its remainder is being read as
  // content.
  bool designer_only = false;
};

// Thrown to end the read at the first error.
struct ReadError {
  // Either a DlgReadCode or a non-zero code returned by the user; dlg_read returns it unchanged.
  int code;
};

// Performs one read. files_ is a stack of open files whose back entry is the one being scanned.
// objects_[0..depth_) hold the open objects. text_, written_ and number_ describe the last token.
// Errors are thrown through fail and caught in dlg_read, which leaves files_ and depth_ as they
// were so that the error's line and file can be reported.
class Reader {
 public:
  Reader(DlgReaderUser& user, const DlgReadOptions& options)
      : user_(user), options_(options), messages_(*options.messages) {}

  // Dispatches on the first token of each statement. Statements then pull their further tokens
  // through next_token, possibly from later lines.
  void run(const DlgSource& main) {
    files_.push_back(OpenFile{});
    files_.back().source = main;
    for (;;) {
      int token = next_token();
      // The designer-only mark comes from the line the statement starts on. Tokens continued on
      // later lines do not change it.
      bool ide = token_ide_;
      if (token == '.') {
        if (depth_ == 0) fail(DLG_ERR_SYNTAX, messages_.not_inside_object);
        attribute_statement(ide);
      } else if (token == '}') {
        if (depth_ == 0) fail(DLG_ERR_SYNTAX, messages_.extra_brace);
        // depth_ is decreased before object_end is called, so objects_[depth_] is the object being
        // closed. If object_end fails, that object already counts as closed.
        --depth_;
        std::string message;
        check(user_.object_end(objects_[depth_], message), message);
      } else if (token == DLG_TOK_IDENT) {
        // include is recognised only as an identifier at the start of a statement, in any case.
        if (equal_nocase(text_, "include")) {
          include_statement();
          continue;
        }
        std::string first = text_;
        // One token of lookahead decides the statement: "NAME =" is a define and "Class Name" is
        // an object. Anything else fails with the token's code; for example, "Dialog {" reports
        // 0x7b.
        int second = next_token();
        if (second == '=') {
          define_statement(first);
        } else if (second == DLG_TOK_IDENT) {
          object_statement(first, text_, ide);
        } else {
          fail(DLG_ERR_SYNTAX, dlg_format(messages_.object_name_expected, second));
        }
      } else if (token == DLG_TOK_END) {
        // Popping an include resumes the including file at the column just after the include's
        // name, so the rest of that line is read after the included file.
        if (files_.size() > 1) {
          files_.pop_back();
          continue;
        }
        // At the end of the main file, any objects still open are reported with their count, e.g.
        // level = 2.
        if (depth_ > 0) fail(DLG_ERR_SYNTAX, dlg_format(messages_.missing_brace, depth_));
        return;
      } else {
        fail(DLG_ERR_SYNTAX, dlg_format(messages_.identifier_expected, token));
      }
    }
  }

  // Both report the top of files_. Because fail never pops, after an error this is where the error
  // arose; after success it is the main file's last line.
  int line() const { return files_.empty() ? 0 : files_.back().line_number; }
  std::string file() const { return files_.empty() ? std::string() : files_.back().source.name; }
  const std::string& message() const { return message_; }

 private:
  // Stores the message and throws. The caller's state is left intact for line() and file().
  [[noreturn]] void fail(int code, const std::string& message) {
    message_ = message;
    throw ReadError{code};
  }

  void check(int code, const std::string& message) {
    if (code != 0) fail(code, message);
  }

  // Moves to the next line with content in the current file; false at its end.
  bool next_line() {
    OpenFile& f = files_.back();
    const std::string& text = f.source.text;
    while (f.next < text.size()) {
      size_t end = text.find('\n', f.next);
      size_t stop = end == std::string::npos ? text.size() : end;
      ++f.line_number;
      // The length is checked before the bytes are copied, and line_number has already been
      // advanced, so the error names this line. For example, with max_line 200 a 302-byte comment
      // line fails at its own number. raw and content are emptied so no part of the long line is
      // left behind.
      if (stop - f.next > options_.max_line) {
        f.raw.clear();
        f.content.clear();
        fail(DLG_ERR_SYNTAX, dlg_format(messages_.line_too_long, options_.max_line));
      }
      f.raw.assign(text, f.next, stop - f.next);
      // A last line without "\n" moves next to the end of the text, which ends the loop.
      f.next = end == std::string::npos ? text.size() : end + 1;
      // One "\r" before the line end is dropped, so CRLF files read like LF files.
      if (!f.raw.empty() && f.raw.back() == '\r') f.raw.pop_back();
      int level = static_cast<int>(files_.size()) - 1;
      // line_read sees every line, blank and comment lines included, before the line is
      // classified.
      user_.line_read(f.line_number, f.raw, level);

      size_t start = 0;
      while (start < f.raw.size() && is_blank(static_cast<unsigned char>(f.raw[start]))) ++start;
      f.designer_only = false;
      if (start == f.raw.size()) {
        keep(DLG_TEXT_BLANK, f.raw, level);
        continue;
      }
      if (f.raw[start] == '#') {
        const size_t prefix = sizeof DLG_IDE_PREFIX - 1;
        // A designer-only line needs the prefix at its first non-blank byte, DLG_IDE_AS_CONTENT,
        // and at least one byte after the prefix. Any other "#" line is kept as a comment.
        if (options_.ide_lines == DLG_IDE_AS_CONTENT && f.raw.size() - start > prefix &&
            f.raw.compare(start, prefix, DLG_IDE_PREFIX) == 0) {
          start += prefix;
          while (start < f.raw.size() && is_blank(static_cast<unsigned char>(f.raw[start]))) ++start;
          f.designer_only = true;
        } else {
          keep(DLG_TEXT_COMMENT, f.raw, level);
          continue;
        }
      }
      // Content starts at the first non-blank byte, or after the prefix and blanks for a
      // designer-only line. column and token_end restart at 0 for the new line.
      f.content.assign(f.raw, start, std::string::npos);
      f.column = 0;
      f.token_end = 0;
      return true;
    }
    // At the end of a file, content is emptied so that scan_token keeps returning DLG_TOK_END for
    // it.
    f.content.clear();
    f.column = 0;
    return false;
  }

  // Every kept line passes through the user's text_line; a non-zero return ends the read with that
  // code.
  void keep(DlgTextKind kind, const std::string& line, int level) {
    std::string message;
    check(user_.text_line(kind, line, level, message), message);
  }

  // With keep_source, hands over the rest of the current line when it is a
  // comment, and skips it.
  void trailing_comment() {
    // The kept text starts at token_end, not at "#", so the blanks before the comment are
    // included. For example, "W = 0x10    # hex" keeps "    # hex". column moves to the end of the
    // line either way, so the comment is skipped even when keep_source is off.
    OpenFile& f = files_.back();
    size_t at = f.column;
    while (at < f.content.size() && is_blank(static_cast<unsigned char>(f.content[at]))) ++at;
    if (at >= f.content.size() || f.content[at] != '#') return;
    f.column = f.content.size();
    if (options_.keep_source)
      keep(DLG_TEXT_TRAILING, f.content.substr(f.token_end), static_cast<int>(files_.size()) - 1);
  }

  // Records where each non-end token ended, for trailing_comment. DLG_TOK_END leaves the previous
  // value in place.
  int next_token() {
    int token = scan_token();
    OpenFile& f = files_.back();
    if (token != DLG_TOK_END) f.token_end = f.column;
    return token;
  }

  // Uses the user's letter predicate when one is given, and ASCII letters otherwise.
  bool letter(unsigned char c) const { return options_.is_letter ? options_.is_letter(c) : ascii_letter(c); }

  // Loads new lines as needed, so tokens run on across lines and files.
  int scan_token() {
    for (;;) {
      OpenFile& f = files_.back();
      if (f.column >= f.content.size()) {
        if (!next_line()) {
          token_ide_ = false;
          return DLG_TOK_END;
        }
        continue;
      }
      const std::string& s = f.content;
      while (f.column < s.size() && is_blank(static_cast<unsigned char>(s[f.column]))) ++f.column;
      if (f.column >= s.size()) continue;
      // The designer-only mark is taken from the line where the token is actually found.
      token_ide_ = f.designer_only;
      unsigned char c = static_cast<unsigned char>(s[f.column]);
      // A "#" here is always outside a string, because strings are consumed whole, so it starts a
      // comment that runs to the end of the line.
      if (c == '#') {
        trailing_comment();
        continue;
      }
      if (c == '"') {
        // content holds a single line, so the closing quote must be on the same line.
        size_t close = s.find('"', f.column + 1);
        if (close == std::string::npos) fail(DLG_ERR_SYNTAX, messages_.missing_quote);
        // Texts and kept lines are held as C strings: a NUL would cut them.
        if (s.find('\0', f.column + 1) < close) fail(DLG_ERR_SYNTAX, messages_.nul_in_text);
        // text_ holds the string without its quotes; written_ holds it with them, for defines and
        // include lines that are kept.
        text_.assign(s, f.column + 1, close - f.column - 1);
        written_.assign(s, f.column, close + 1 - f.column);
        f.column = close + 1;
        return DLG_TOK_STRING;
      }
      // strtoll with base 0 reads "0x10" as 16, "010" as 8 and "-5" as -5. A "-" not followed by
      // digits is returned as the byte token '-'.
      if (is_digit(c) || c == '-') {
        const char* begin = s.c_str() + f.column;
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(begin, &end, 0);
        if (end == begin) {  // a "-" without digits is a token of its own
          ++f.column;
          return c;
        }
        std::string written(begin, static_cast<size_t>(end - begin));
        f.column += written.size();
        // column has already been advanced past the number. The bounds are those of int32:
        // "2147483648" fails, while "-2147483648" and "0x7fffffff" pass. Values beyond long long
        // set ERANGE.
        if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
          fail(DLG_ERR_SYNTAX, dlg_format(messages_.number_range, written.c_str()));
        number_ = static_cast<int32_t>(v);
        text_ = written;
        written_ = written;
        return DLG_TOK_NUMBER;
      }
      // "." is allowed inside an identifier, so "main.ok" and "font.size" are single tokens. A
      // leading "." is a byte token, because "." is not a letter.
      if (letter(c)) {
        size_t end = f.column + 1;
        while (end < s.size()) {
          unsigned char d = static_cast<unsigned char>(s[end]);
          if (!letter(d) && !is_digit(d) && d != '_' && d != '.') break;
          ++end;
        }
        text_.assign(s, f.column, end - f.column);
        written_ = text_;
        f.column = end;
        return DLG_TOK_IDENT;
      }
      // Any other byte, including NUL outside a string, is a token of its own, and its code is the
      // byte itself.
      ++f.column;
      return c;
    }
  }

  // The current token as a value: a constant or an identifier's value.
  // False when the token is neither.
  bool token_value(int token, DlgValue& value) {
    // value is reset first, so handle stays -1 unless the user's lookup sets it. For an
    // identifier, symbol is set after lookup, so it always holds the name as written.
    if (token == DLG_TOK_NUMBER) {
      value = DlgValue{};
      value.kind = DLG_VALUE_INTEGER;
      value.number = number_;
      return true;
    }
    if (token == DLG_TOK_STRING) {
      value = DlgValue{};
      value.kind = DLG_VALUE_TEXT;
      value.text = text_;
      return true;
    }
    if (token == DLG_TOK_IDENT) {
      std::string name = text_, message;
      value = DlgValue{};
      check(user_.lookup(name, value, message), message);
      value.symbol = name;
      return true;
    }
    return false;
  }

  void attribute_statement(bool ide) {
    DlgAttribute a;
    // run has already checked that depth_ >= 1. The pointer refers to a slot in objects_, which a
    // later object reuses.
    a.object = &objects_[depth_ - 1];
    a.designer_only = ide;
    if (next_token() != DLG_TOK_IDENT) fail(DLG_ERR_SYNTAX, messages_.attribute_expected);
    a.name = text_;
    int token = next_token();
    if (token == '[') {
      // The index must be a number token, so "-1" is accepted as an index.
      if (next_token() != DLG_TOK_NUMBER) fail(DLG_ERR_SYNTAX, messages_.index_expected);
      a.has_index = true;
      a.index = number_;
      if (next_token() != ']') fail(DLG_ERR_SYNTAX, messages_.close_bracket_expected);
      token = next_token();
    }
    if (token != '=') fail(DLG_ERR_SYNTAX, messages_.equals_expected);
    if (!token_value(next_token(), a.value)) fail(DLG_ERR_SYNTAX, messages_.value_expected);
    std::string message;
    check(user_.attribute(a, message), message);
  }

  void define_statement(const std::string& name) {
    DlgValue value;
    // The value is resolved at once, so a define can use only names defined before it. The kept
    // text uses the value as written, e.g. "W = 0x10" rather than 16, and it is kept before
    // user_.define is called, so a failing keep means the define is never made.
    if (!token_value(next_token(), value)) fail(DLG_ERR_SYNTAX, messages_.define_value_expected);
    if (options_.keep_source) keep(DLG_TEXT_DEFINE, name + " = " + written_, static_cast<int>(files_.size()) - 1);
    std::string message;
    check(user_.define(name, value, message), message);
  }

  void object_statement(const std::string& cls, const std::string& name, bool ide) {
    // The limit is checked before the slot is written; at the limit no ninth object is opened.
    if (depth_ == DLG_MAX_DEPTH) fail(DLG_ERR_DEPTH, dlg_format(messages_.nesting_too_deep, DLG_MAX_DEPTH));
    DlgObject& o = objects_[depth_];
    // The path joins the parent's path and this object's name with ".". For example, "main" inside
    // which "Button main.ok" is opened gives "main.main.ok".
    o.path = depth_ == 0 ? name : objects_[depth_ - 1].path + "." + name;
    o.cls = cls;
    o.name = name;
    o.depth = depth_ + 1;
    o.designer_only = ide;
    if (next_token() != '{') fail(DLG_ERR_SYNTAX, messages_.open_brace_expected);
    std::string message;
    // object is called only after "{" has been read, and depth_ grows only when the user accepts.
    // An object the user refuses is therefore never passed to object_end.
    check(user_.object(o, message), message);
    ++depth_;
  }

  void include_statement() {
    if (next_token() != DLG_TOK_STRING) fail(DLG_ERR_SYNTAX, messages_.include_name_expected);
    std::string name = text_, written = written_;
    bool optional = !name.empty() && name[0] == '?';
    if (optional) name.erase(0, 1);
    int level = static_cast<int>(files_.size()) - 1;
    // level counts the includes already open. With DLG_MAX_INCLUDE at 2, the main file (0) and its
    // include (1) may include further files, but an include at level 2 fails.
    if (level >= DLG_MAX_INCLUDE) fail(DLG_ERR_DEPTH, messages_.include_too_deep);
    // The include line is kept before the file is opened, at the including file's level. Without
    // keep_source it is the whole raw line.
    keep(DLG_TEXT_INCLUDE, options_.keep_source ? "include " + written : files_.back().raw, level);
    DlgSource source;
    std::string message;
    int rc = user_.include_open(name, optional, files_.back().source, source, message);
    // Any code other than 0 (opened) or 1 (skip) ends the read with the user's code, e.g.
    // DLG_ERR_OPEN.
    if (rc != 0 && rc != 1) fail(rc, message);
    // With keep_source, the rest of the line is consumed here, so the include's comment reaches
    // the user before the included file's lines. Without it, the rest of the line is read after
    // the included file.
    if (options_.keep_source) trailing_comment();
    if (rc == 1) return;
    files_.push_back(OpenFile{});
    files_.back().source = std::move(source);
  }

  DlgReaderUser& user_;
  const DlgReadOptions& options_;
  const DlgMessages& messages_;
  std::vector<OpenFile> files_;
  DlgObject objects_[DLG_MAX_DEPTH];
  int depth_ = 0;
  std::string text_;
  std::string written_;  // the last token as written
  int32_t number_ = 0;
  bool token_ide_ = false;
  std::string message_;
};

}  // namespace

// A null format gives an empty string. vsnprintf returns the full length it wanted, so output of
// 512 bytes or more is cut to the first 511.
std::string dlg_format(const char* format, ...) {
  if (!format) return std::string();
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

int dlg_read(DlgReaderUser& user, const DlgReadOptions& options, const DlgSource& main, DlgReadResult* result) {
  DlgReadResult local;
  // Without a caller's result, a local one is filled and only its code is returned.
  DlgReadResult& r = result ? *result : local;
  r = DlgReadResult{};
  if (options.messages == nullptr) {
    r.code = DLG_ERR_SYNTAX;
    return r.code;
  }
  Reader reader(user, options);
  try {
    reader.run(main);
  } catch (const ReadError& e) {
    r.code = e.code;
    r.message = reader.message();
  } catch (const std::bad_alloc&) {
    r.code = DLG_ERR_MEMORY;
    r.message = options.messages->out_of_memory;
  }
  // Line and file are taken on success and on failure alike; Reader leaves files_ untouched on
  // error so these name the failing line.
  r.line = reader.line();
  r.file = reader.file();
  return r.code;
}
