// The reader of ASCII dialog files (".dlg"): the shared dialog language
// reader drives the host through the class model. Template files are read
// first, as included files; comments, blank lines, includes and defines of
// the file itself go to the host as text lines so that a save gives them back.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/language/dlgread.h"
#include "dialogs/plugins/classmodel/classmodel.h"
#include "dialogs/plugins/plugtext/plugtext.h"

namespace {

// The reader's own message texts, handed to dlg_read through the options in run. attribute reuses
// index_expected for its own index errors, so a bad index reads exactly like a syntax error found
// by the reader.
const DlgMessages kMessages = {
    "Not inside object",
    "Extra '}'",
    "Object name expected:\nUnexpected token 0x%02x",
    "Missing '}', level = %d",
    "Identifier expected:\nUnexpected token 0x%02x",
    "Nesting to deep, MAX_DEPTH is %d",
    "'{' expected",
    "Attribute expected",
    "Attribute index expected",
    "']' expected",
    "'=' expected",
    "Constant or symbolic value expected",
    "define: Constant or symbolic value expected",
    "include: File name expected",
    "include: File nesting too deep",
    "Missing quote",
    "Numeric constant is too large:\n%s",
    "Line is too long (more than %zu characters)",
    "Out of memory",
    "Unexpected character 0x00 in quoted text",
};

// Longest line read.
const size_t kMaxLine = 65536;

// A read ended by a message that the host has already been given.
const int kReported = 99;

// Cuts the name to PLOAD_FILENAME_MAX - 1 bytes and always ends it with a NUL, so a longer name is
// kept only in part. With a room of 8, a name of 10 characters keeps its first 7.
void set_file_name(pload* ctx, const std::string& name) {
  size_t n = name.size() < PLOAD_FILENAME_MAX - 1 ? name.size() : PLOAD_FILENAME_MAX - 1;
  std::memcpy(ctx->FileName, name.data(), n);
  ctx->FileName[n] = '\0';
}

// One file read with the statement loop, and everything it includes.
class TextRead : public DlgReaderUser {
 public:
  // depth_ is 0 for the loaded file and 1 for a template (text_load). ref_font_ is the id that
  // text_reference_font gave; it is passed to text_object_made for every object made here.
  TextRead(pload* ctx, int depth, int32_t ref_font) : ctx_(ctx), depth_(depth), ref_font_(ref_font) {}

  // names_ starts with the file's own name at level 0. After the read, IncludeDepth goes back to
  // the file's own depth, since line_read and include_open move it. A result other than DLG_OK and
  // kReported is a message the host has not been given yet. It is reported once, with the file and
  // line the reader names, and the result is -1.
  int run(const DlgSource& source) {
    names_.assign(1, source.name);
    DlgReadOptions options;
    options.messages = &kMessages;
    options.ide_lines = DLG_IDE_AS_CONTENT;
    options.max_line = kMaxLine;
    options.keep_source = true;
    DlgReadResult result;
    int rc = dlg_read(*this, options, source, &result);
    ctx_->IncludeDepth = depth_;
    if (rc == DLG_OK) return 0;
    if (rc != kReported) {
      set_file_name(ctx_, result.file);
      ctx_->Line = result.line;
      ctx_->Error(ctx_, "%s", result.message.c_str());
    }
    return -1;
  }

  // The host's Line and IncludeDepth follow every line read, so that a message names its place.
  // When the level is one already known (an include has ended), that level's name becomes FileName
  // again and the deeper names are dropped. With names_ {main, inc}, a line at level 0 sets
  // FileName to main and leaves {main}.
  void line_read(int number, const std::string& /*line*/, int level) override {
    ctx_->Line = number;
    ctx_->IncludeDepth = depth_ + level;
    size_t l = static_cast<size_t>(level);
    if (l < names_.size()) {
      set_file_name(ctx_, names_[l]);
      names_.resize(l + 1);
    }
    level_ = level;
  }

  // Only lines of the loaded file itself (depth_ + level == 0) reach the host. Those of templates
  // and included files are dropped with 0, so the read goes on. A blank line goes as an empty text
  // with flag 1. A host failure is reported here, and kReported stops the read without a second
  // message.
  int text_line(DlgTextKind kind, const std::string& line, int level, std::string& /*message*/) override {
    if (depth_ + level != 0) return 0;
    int rc = kind == DLG_TEXT_BLANK ? ctx_->TextLine(ctx_, "", 1) : ctx_->TextLine(ctx_, line.c_str(), 0);
    if (rc == 0) return 0;
    ctx_->Error(ctx_, "Unable to create text line");
    return kReported;
  }

  // text_from_file converts in place, so the path and class are copied first. A result of 1 from
  // var_create_object gets the "Unable to locate object" message. Any other nonzero result ends
  // the read as already reported. Without GetClassRec, a null class record is passed on.
  int object(const DlgObject& o, std::string& /*message*/) override {
    std::string path = o.path, cls = o.cls;
    if (!text_from_file(ctx_, path) || !text_from_file(ctx_, cls)) return kReported;
    obj_hndl made{};
    int rc = var_create_object(ctx_, path.c_str(), cls.c_str(), VAR_CREATE_TEXT, &made);
    if (rc == 1) var_path_error(ctx_, "Unable to locate object", path.c_str());
    if (rc != 0) return kReported;
    classrec* r = ctx_->GetClassRec != nullptr ? ctx_->GetClassRec(ctx_, made) : nullptr;
    return text_object_made(ctx_, made, r, path.c_str(), ref_font_) == 0 ? 0 : kReported;
  }

  // The host closes the object by its converted path. Only then are the default attributes set on
  // that path. A failed EndObject is reported here with the path.
  int object_end(const DlgObject& o, std::string& /*message*/) override {
    std::string path = o.path;
    if (!text_from_file(ctx_, path)) return kReported;
    if (ctx_->EndObject(ctx_, path.c_str()) != 0) {
      ctx_->Error(ctx_, "Unable to locate object:\n%s", path.c_str());
      return kReported;
    }
    return var_set_default_attrs(ctx_, path.c_str()) == 0 ? 0 : kReported;
  }

  // The name is converted before "[]" is added for an indexed attribute. Only a literal text is
  // converted; a symbolic one keeps its text and passes its handle, else -1. v.data.text points
  // into the local text, which lives until var_assign_attr returns. A negative index, or
  // VAR_ASSIGN_BAD_INDEX, returns DLG_ERR_SYNTAX with the reader's own index message, so the
  // reader reports it at its line.
  int attribute(const DlgAttribute& a, std::string& message) override {
    std::string path = a.object->path + "." + a.name;
    if (!text_from_file(ctx_, path)) return kReported;
    if (a.has_index) path += "[]";
    std::string text = a.value.text;
    bool symbolic = !a.value.symbol.empty();
    if (a.value.kind == DLG_VALUE_TEXT && !symbolic && !text_from_file(ctx_, text)) return kReported;
    prop_val v{};
    if (a.value.kind == DLG_VALUE_TEXT) {
      v.type = VAL_TEXT;
      v.data.text = text.data();
    } else {
      v.type = VAL_INT;
      v.data.num = a.value.number;
    }
    if (a.has_index && a.index < 0) {
      message = kMessages.index_expected;
      return DLG_ERR_SYNTAX;
    }
    int rc = var_assign_attr(ctx_, path.c_str(), &v, false, a.has_index ? a.index : -1,
                             VAR_ASSIGN_CONFIG_ONLY | VAR_ASSIGN_INDEX_IN_ARRAY, symbolic ? a.value.handle : -1);
    if (rc == VAR_ASSIGN_BAD_INDEX) {
      message = kMessages.index_expected;
      return DLG_ERR_SYNTAX;
    }
    return rc == 0 ? 0 : kReported;
  }

  // Values are converted as in attribute. A text constant is defined in group 1 and an integer in
  // group 2. A value given by another symbol passes that symbol's handle, else -1.
  int define(const std::string& name_in, const DlgValue& value, std::string& /*message*/) override {
    std::string name = name_in, text = value.text;
    bool symbolic = !value.symbol.empty();
    if (!text_from_file(ctx_, name)) return kReported;
    if (value.kind == DLG_VALUE_TEXT && !symbolic && !text_from_file(ctx_, text)) return kReported;
    prop_val v{};
    int32_t group = 2;
    if (value.kind == DLG_VALUE_TEXT) {
      v.type = VAL_TEXT;
      v.data.text = text.data();
      group = 1;
    } else {
      v.type = VAL_INT;
      v.data.num = value.number;
    }
    if (ctx_->DefConst(ctx_, group, name.c_str(), &v, symbolic ? value.handle : -1, 0) != 0) {
      ctx_->Error(ctx_, "Unable to define symbolic value:\n%s", name.c_str());
      return kReported;
    }
    return 0;
  }

  // A negative handle, or a type that is neither text nor integer, counts as not found and ends
  // the read. The value found is copied into the reader's DlgValue together with its handle, and
  // its text is not converted again.
  int lookup(const std::string& name_in, DlgValue& value, std::string& /*message*/) override {
    std::string name = name_in;
    if (!text_from_file(ctx_, name)) return kReported;
    prop_val v{};
    int handle = ctx_->NamedValue(ctx_, 0, name.c_str(), &v);
    if (handle < 0 || (v.type != VAL_TEXT && v.type != VAL_INT)) {
      ctx_->Error(ctx_, "Symbolic value not found:\n%s", name.c_str());
      return kReported;
    }
    value.kind = v.type == VAL_TEXT ? DLG_VALUE_TEXT : DLG_VALUE_INTEGER;
    value.number = v.type == VAL_INT ? v.data.num : 0;
    value.text = v.type == VAL_TEXT && v.data.text != nullptr ? v.data.text : "";
    value.handle = handle;
    return 0;
  }

  // The host's FileName, Line and IncludeDepth are saved here and restored after text_open, so the
  // including file's place is unchanged for its later messages.
  int include_open(const std::string& name_in, bool optional, const DlgSource& from, DlgSource& source,
                   std::string& /*message*/) override {
    std::string name = name_in;
    if (!text_from_file(ctx_, name)) return kReported;
    std::string file_name = ctx_->FileName;
    int32_t line = ctx_->Line, depth = ctx_->IncludeDepth;
    ctx_->IncludeDepth = depth_ + level_ + 1;
    // A relative name leads from the folder of the file that holds the
    // statement (an included file's own for its includes), as formmorph
    // reads it.
    if (!from.name.empty()) set_file_name(ctx_, from.name);
    // A file that may be missing is opened without the host's boxes.
    const uint8_t options = ctx_->Options;
    // QUIET_OPEN is set only for this one open. The caller's Options come back on the next line,
    // whatever the result.
    if (optional) ctx_->Options = static_cast<uint8_t>(options | PLOAD_OPTION_QUIET_OPEN);
    int rc = text_open(ctx_, name.c_str(), source.text);
    ctx_->Options = options;
    // The included file's name is the FileName that the host left after opening it.
    if (rc == 0) source.name = ctx_->FileName;
    set_file_name(ctx_, file_name);
    ctx_->Line = line;
    ctx_->IncludeDepth = depth;
    // The new name goes in at level_ + 1, after the names deeper than the current level are cut.
    // That is the level line_read will report for the included file's lines.
    if (rc == 0) {
      names_.resize(static_cast<size_t>(level_) + 1);
      names_.push_back(source.name);
      return 0;
    }
    // A missing optional include returns 1 without a message, so the reader can go on without it.
    if (optional) return 1;
    ctx_->Error(ctx_, "Unable to open include file:\n%s", name.c_str());
    return kReported;
  }

 private:
  pload* ctx_;
  int depth_;         // IncludeDepth of the file itself: 0 for the file loaded, 1 for a template
  int32_t ref_font_;  // the id of the load's reference font
  // Include level of the last line read, set by line_read. include_open places a new file one
  // level below it.
  int level_ = 0;
  std::vector<std::string> names_;  // file names by include level
};

}  // namespace

// Converts in place from the file's bytes (direction false). The failure message is given here, so
// callers only return kReported.
bool text_from_file(pload* ctx, std::string& text) {
  if (text_convert(text, false)) return true;
  ctx->Error(ctx, "Character set conversion failed");
  return false;
}

// Text and Size are cleared first, so an Open that sets neither yields an empty text. The host's
// buffer is copied before Close, and Line goes back to 0. A failed Open returns -1 with no message
// of its own.
int text_open(pload* ctx, const char* filename, std::string& bytes) {
  ctx->Text = nullptr;
  ctx->Size = 0;
  if (ctx->Open(ctx, filename) != 0) return -1;
  bytes.assign(ctx->Text != nullptr ? ctx->Text : "",
               ctx->Text != nullptr && ctx->Size > 0 ? static_cast<size_t>(ctx->Size) : 0);
  ctx->Close(ctx);
  ctx->Line = 0;
  return 0;
}

// The host's stock fixed font is defined (size -1, stock handle), and its id becomes the load's
// reference font. A missing DefFont, or a failed definition, is reported here. A failed RefFont
// only returns -1.
int text_reference_font(pload* ctx, int32_t& font_id) {
  font_info f{};
  f.text = "ANSI_FIXED_FONT";
  f.size = -1;
  f.hndl = reinterpret_cast<void*>(static_cast<uintptr_t>(FONT_STOCK_ANSI_FIXED));
  if (ctx->DefFont == nullptr || ctx->DefFont(ctx, &f, 0) != 0) {
    ctx->Error(ctx, "Unable to setup dialog reference font");
    return -1;
  }
  font_id = f.id;
  return ctx->RefFont(ctx, f.id, nullptr, nullptr) == 0 ? 0 : -1;
}

// An object handle without data fails with -1. Only a container class gets the reference font in
// its raster; any other class gets an empty set.
int text_object_made(pload* ctx, obj_hndl obj, const classrec* cls, const char* path, int32_t ref_font) {
  if (obj.data == nullptr) return -1;
  prop_set raster{};
  if (var_container_class(cls)) raster.font = ref_font;
  return var_object_read(ctx, obj, path, raster);
}

// Options and Levels are set before the file opens. The order is the file, then the reference
// font, then the prologue. The prologue's callback captures ref_font by value, so objects the host
// makes itself are read like those made in TextRead::object.
int text_begin_load(pload* ctx, const char* filename, std::string& bytes, int32_t& ref_font) {
  ctx->Options = 22;
  ctx->Levels = 1;
  if (text_open(ctx, filename, bytes) != 0) return -1;
  if (text_reference_font(ctx, ref_font) != 0) return -1;
  return var_load_prologue(ctx, VAR_CREATE_TEXT, [ref_font](pload* c, obj_hndl obj, classrec* cls, const char* path) {
    return text_object_made(c, obj, cls, path, ref_font);
  });
}

// The main file is opened first and its name kept. Every template is then read whole, in order,
// before the main file is read. The main file's defines and objects can therefore use what any
// template defines.
int text_load(pload* ctx, const char* filename) {
  DlgSource main;
  int32_t ref_font = 0;
  if (text_begin_load(ctx, filename, main.text, ref_font) != 0) return -1;
  main.name = ctx->FileName;

  int templates = text_template_count();
  for (int i = 0; i < templates; ++i) {
    std::string name = text_template_name(i);
    // Each template works on a copy of the host context at IncludeDepth 1. Its FileName, Line and
    // Options changes stay off ctx, and text_line drops its text lines.
    pload copy = *ctx;
    copy.IncludeDepth = 1;
    // A template file that cannot be opened ends the load, said once
    // (without the host's own box): the dialog holds what its templates
    // define, and one read without them would be saved without them.
    copy.Options = static_cast<uint8_t>(ctx->Options | PLOAD_OPTION_QUIET_OPEN);
    DlgSource source;
    if (text_open(&copy, name.c_str(), source.text) != 0) {
      ctx->Error(ctx, "Unable to open dialog template file\n%s", name.c_str());
      return -1;
    }
    // Options go back after the open, so the template's own includes use the host's usual open
    // unless they are optional.
    copy.Options = ctx->Options;
    source.name = copy.FileName;
    TextRead read(&copy, 1, ref_font);
    if (read.run(source) != 0) return -1;
  }

  // FileName and Line are set again for the main file before its read, at depth 0.
  set_file_name(ctx, main.name);
  ctx->Line = 0;
  TextRead read(ctx, 0, ref_font);
  return read.run(main);
}
