#include "workbench/programs/progdocmodel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "language/charset.h"
#include "workbench/base/diag.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/editor/txtobj.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/progcontext.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/server/cuserexception.h"

namespace {

constexpr char kEsc = 27;
const char kPasswordList[] = "Passwords";
const char kPasswordValue[] = "PswdMD5";
// Password tries before the load gives up.
constexpr int kPasswordTries = 3;
// The status-bar progress of an open and of a save runs to these.
constexpr int64_t kOpenProgress = 10000;
constexpr int64_t kSaveProgress = 1000;

// Ends a progress display that no message ended (a failure without one).
class ProgressScope {
 public:
  explicit ProgressScope(ProgDocHost* host) : host_(host) {}
  ~ProgressScope() { host_->ShowProgress(std::string(), 0); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  ProgDocHost* host_;
};

// The position of `done` of `total` on a bar that runs to `upper`.
int64_t progress_of(uint64_t done, uint64_t total, int64_t upper) {
  return total == 0 ? upper : static_cast<int64_t>(done * static_cast<uint64_t>(upper) / total);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

int question(const char* text) {
  return Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), text, SHELL_MB_YESNO | SHELL_MB_ICONQUESTION);
}

void exclamation(const char* caption, const char* text) {
  Shell_Sink().message_box(Shell_OwnerWindow(), caption, text, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
}

constexpr unsigned char kFirstSwitch = 0x80;
constexpr unsigned char kFirstCharModeSwitch = 0x90;
constexpr unsigned char kLineDrawSwitch = 0x93;
constexpr unsigned char kLastSwitch = 0x9F;

// Converts the characters of a line between code sets in place. The byte
// after an ESC is a colour code; with enhancements the attribute switches
// and the line-draw characters behind a line-draw switch are codes of
// their own, not letters of either set.
void convert_text(std::string& line, int from, int to, bool enhancements) {
  bool line_draw = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == static_cast<unsigned char>(kEsc)) {
      ++i;
      continue;
    }
    if (enhancements && c >= kFirstSwitch && c <= kLastSwitch) {
      if (c >= kFirstCharModeSwitch) line_draw = c == kLineDrawSwitch;
      continue;
    }
    if (!line_draw) yq__charset_map(from, to, &line[i], 1);
  }
}

// A program protected by a password keeps it only in this format.
const char kPasswordFormat[] = "Varnica A.06.00 Program File";

// The segments of a program in list order (0 the main segment): their names
// and the number of each.
struct SegmentNumbers {
  std::vector<std::string> names;
  std::unordered_map<const ProgSegment*, uint16_t> numbers;
  uint16_t of(const ProgSegment* seg) const {
    auto at = numbers.find(seg);
    return at == numbers.end() ? 0 : at->second;
  }
};

SegmentNumbers segments_of(const YqApiProgram& program) {
  SegmentNumbers out;
  YqApiIter it;
  for (bool more = it.First(program); more; more = it.NextSegment()) {
    out.numbers[it.seg] = static_cast<uint16_t>(out.names.size());
    out.names.push_back(it.SegmentName(program));
  }
  return out;
}

// The lines of a text file as they are read, appended to a text. Lines
// taken as read in a row go in as one run (TextObj::AppendAsRead); blank
// lines (nothing but blanks once the tabs are expanded) wait as runs of one
// width until a line with text follows them, so that those at the end of
// the file are dropped without ever being made.
// A line a save would write otherwise than the document holds it: what the
// file held, and its line end.
struct KeptLine {
  std::string_view raw;
  int line_end;
};

class LoadedLines {
 public:
  LoadedLines(TextObj& text, TextAsRead& as_read) : text_(text), as_read_(as_read) {}

  // A line with text taken as read: n bytes at line, a NUL behind them.
  void AsRead(const char* line, uint32_t n) {
    AppendBlanks();
    AddToRun(line, line, 1, n);
  }
  // A line with text changed on reading (tabs expanded, ESCs left out), or
  // one the file holds otherwise (kept).
  void Changed(std::string_view text, const KeptLine* kept) {
    AppendBlanks();
    AppendRun();
    TextLine* line = text_.AppendLoaded(text.data(), static_cast<uint32_t>(text.size()), false);
    if (kept) as_read_.Add(line->Ident(), kept->raw, kept->line_end);
  }
  // A blank line of width columns; at: the line taken as read, or null;
  // kept: what the file held, when it holds it otherwise.
  void Blank(uint32_t width, const char* at, const KeptLine* kept) {
    if (kept) {
      blanks_.push_back({width, 1, nullptr, nullptr, std::string(kept->raw), kept->line_end, true});
    } else if (blanks_.empty() || blanks_.back().kept || blanks_.back().width != width ||
               !blanks_.back().first != !at) {
      blanks_.push_back({width, 1, at, at, std::string(), DIRSEP_NONE, false});
    } else {
      ++blanks_.back().count;
      blanks_.back().last = at;
    }
  }
  // Appends the empty line that ends the text; true when the text refers
  // to the buffer the lines were read in.
  bool Finish() {
    AppendRun();
    text_.AppendLoaded("", 0, false);
    return kept_;
  }

 private:
  struct Blanks {
    uint32_t width;
    uint32_t count;
    const char* first;  // null when the lines were not taken as read
    const char* last;
    std::string raw;  // what the file held of a kept line (count 1)
    int line_end;
    bool kept;
  };

  void AddToRun(const char* first, const char* last, uint32_t count, uint32_t longest) {
    if (!run_count_) run_first_ = first;
    run_last_ = last;
    run_count_ += count;
    run_longest_ = std::max(run_longest_, longest);
  }
  void AppendRun() {
    if (!run_count_) return;
    text_.AppendAsRead(run_first_, run_last_, run_count_, run_longest_);
    kept_ = true;
    run_count_ = 0;
    run_longest_ = 0;
  }
  void AppendBlanks() {
    for (const Blanks& b : blanks_) {
      if (b.first) {
        AddToRun(b.first, b.last, b.count, b.width);
        continue;
      }
      AppendRun();
      const std::string blank(b.width, ' ');
      for (uint32_t i = 0; i < b.count; ++i) {
        TextLine* line = text_.AppendLoaded(blank.c_str(), b.width, false);
        if (b.kept) as_read_.Add(line->Ident(), b.raw, b.line_end);
      }
    }
    blanks_.clear();
  }

  TextObj& text_;
  TextAsRead& as_read_;
  std::vector<Blanks> blanks_;
  const char* run_first_ = nullptr;
  const char* run_last_ = nullptr;
  uint32_t run_count_ = 0;
  uint32_t run_longest_ = 0;
  bool kept_ = false;
};

}  // namespace

// ------------------------------------------------------------ the document

ProgDocModel::ProgDocModel(ProgDocHost* host, const CfgSettings& config)
    : host_(host), config_(config), copy_(CfgGeneral::NewDocumentIdentity(), "CProgDoc"), open_limit_(DIR_OPEN_LIMIT) {
  SYS_ASSERT(host_);
  config_.SetModified(false);
  config_.File = CfgFile();
  if (config_.General.flags & CfgGeneral::AutoSave) config_.File.flags |= CfgFile::AutoSave;
  config_.File.FileMode = config_.General.NewFileMode;
  config_.File.Codepage = config_.General.Codepage;
}

ProgDocModel::~ProgDocModel() { DeleteAutosaveFile(); }

void ProgDocModel::SetFileMode(int mode) {
  if (mode < CfgFileMode_BinaryPROG || mode > CfgFileMode_Text_CR)
    Sys_AssertFailed("!\"CProgDoc::SetFileMode() invalid CfgFileMode\"", __FILE__, __LINE__);
  config_.File.FileMode = mode;
  const CfgEditItem* edit = config_.Edit.GetItemFor(config_.File);
  text_.SetUseEnhancements(edit && (edit->flags & CfgEditItem::UseEnhancements));
}

std::string ProgDocModel::FrameTitle() const { return IsModified() ? title_ + " *" : title_; }

void ProgDocModel::NewDocument(int mode, const char* path) {
  NumbersAreTheFiles();
  if (path && *path) {
    path_ = path;  // a document's path (DirUtil_DocumentPath)
    if (mode == CfgFileMode_Auto)
      mode = DirUtil_IsProgFile(path_.c_str()) ? CfgFileMode_BinaryPROG : CfgFileMode_Text_CRLF;
  } else if (mode == CfgFileMode_Auto) {
    mode = config_.General.NewFileMode;
  }
  SetFileMode(mode);
  SetTextLines({""});
  program_.reset();
  segments_.clear();
  if (path_.empty())
    title_ = format("%s%d", IsProgramFile() ? "Prog" : "Text", host_->NextUntitled());
  else
    title_ = DirUtil_GetName(path_).empty() ? path_ : DirUtil_GetName(path_);
}

void ProgDocModel::SetTextLines(const std::vector<std::string>& lines) {
  text_.Clear();
  as_read_.Clear();
  {
    TextSuspend suspend(&text_);
    for (const std::string& l : lines) {
      auto* line = new TextLine(&text_);
      if (!l.empty()) line->InsertNative(0, l.c_str());
    }
  }
  text_.ClearUndo();
  text_.SetModified(false);
}

void ProgDocModel::SetText(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    size_t nl = text.find('\n', pos);
    std::string piece = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    lines.push_back(std::move(piece));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  SetTextLines(lines);
}

bool ProgDocModel::Open(const char* path, int mode) {
  SYS_ASSERT(path);
  host_->ShowProgress(std::string("Opening ") + path, kOpenProgress);
  ProgressScope progress(host_);
  return Read(DirUtil_OpenFile(path, 0, open_limit_), path, mode);
}

bool ProgDocModel::OpenDebugFile(SrvQueue* debug, const char* debug_name) {
  SYS_ASSERT(debug_name);
  host_->ShowProgress(std::string("Opening ") + debug_name, kOpenProgress);
  ProgressScope progress(host_);
  if (!Read(DirUtil_OpenDebugFile(debug, debug_name, open_limit_), debug_name, CfgFileMode_BinaryPROG)) return false;
  debug_name_ = debug_name;
  return true;
}

bool ProgDocModel::Read(std::unique_ptr<FileBuffer> file, const std::string& path, int mode) {
  if (!file) {
    host_->StatusText("");  // the reason was shown by the file access layer
    return false;
  }
  if (mode == CfgFileMode_Auto)
    mode = DirUtil_IsProgFile(path.c_str()) ? CfgFileMode_BinaryPROG : CfgFileMode_Text_CRLF;
  config_.File.Codepage = config_.General.Codepage;
  SetFileMode(mode);
  text_.Clear();
  as_read_.Clear();
  bool loaded = IsProgramFile() ? LoadProgram(*file, path) : LoadText(*file);
  if (!loaded) {
    SetTextLines({""});
    program_.reset();
    host_->StatusError(format("\"%s\" could not be opened.", path.c_str()));
    return false;
  }
  path_ = path;
  stamp_ = file->stamp;
  NumbersAreTheFiles();
  title_ = DirUtil_GetName(path_).empty() ? path_ : DirUtil_GetName(path_);
  text_.ClearUndo();
  text_.SetModified(false);
  RebuildSegments();
  host_->StatusText("");  // the "Opening" message ends with the open
  return true;
}

bool ProgDocModel::UnlockProgram(const std::string& path) {
  for (const std::string& name : Cfg_ListNames(kPasswordList)) {
    std::string digest = Cfg_GetString(Cfg_ListFind(kPasswordList, name.c_str()).c_str(), kPasswordValue);
    if (!digest.empty() && program_->CheckPassword(digest.c_str()) == 1) {
      config_.File.PasswordDigest = digest;
      return true;
    }
  }
  for (int attempt = 1;; ++attempt) {
    std::string digest;
    bool remember = false;
    if (!host_->AskPassword(path, &digest, &remember)) return false;
    if (program_->CheckPassword(digest.c_str()) == 1) {
      if (remember) host_->RememberPassword(digest);
      config_.File.PasswordDigest = digest;
      return true;
    }
    if (attempt == kPasswordTries) {
      exclamation("Password Validation Failed", "The password could not be verified.");
      return false;
    }
    exclamation("Invalid Password", "The password you entered is invalid.\nPlease try again.");
  }
}

bool ProgDocModel::LoadProgram(FileBuffer& file, const std::string& path) {
  const char* data = nullptr;
  uint32_t size = 0;
  file.GetData(&data, &size);
  program_ = std::make_unique<YqApiProgram>();
  program_->SetFileName(path);
  config_.File.PasswordDigest.clear();
  if (program_->ReadHeader(data, size) != 0) return false;
  if (program_->IsSecured() && !UnlockProgram(path)) return false;
  if (program_->ReadSegments() != 0) return false;
  SetUpIndentation();
  program_->Reindent();
  int format_revision = program_->GetFormat();
  SetFileMode(format_revision == 1   ? CfgFileMode_BinaryPROGv5
              : format_revision == 2 ? CfgFileMode_BinaryPROGv6
                                     : CfgFileMode_BinaryPROG);
  config_.File.Codepage = program_->GetCharset() == 1 ? 1 : 0;
  {
    TextSuspend suspend(&text_);
    const auto segments = segments_of(*program_);
    uint64_t total = 0, listed_lines = 0;
    YqApiIter count;
    if (count.First(*program_))
      while (count.NextLine()) ++total;
    YqApiIter it;
    if (it.First(*program_)) {
      while (it.NextLine()) {
        host_->StepProgress(progress_of(++listed_lines, total, kOpenProgress));
        std::string listed = program_->ListLine(it, PROG_LIST_FLAGS);
        TextLine* line = text_.AppendLoaded(listed.c_str(), static_cast<uint32_t>(listed.size()), false);
        line->SetNumber(static_cast<uint16_t>(it.LineNumber()));
        line->SetSegment(segments.of(it.seg));
      }
    }
    if (text_.LineCount() == 0) new TextLine(&text_);
  }
  return true;
}

bool ProgDocModel::LoadText(FileBuffer& file) {
  const CfgEditItem* edit = config_.Edit.GetItemFor(config_.File);
  SYS_ASSERT(edit);
  as_read_.Begin(*edit);
  ReadTextLines(file);
  int sep = file.Separator();
  SetFileMode(sep == DIRSEP_CR ? CfgFileMode_Text_CR : sep == DIRSEP_LF ? CfgFileMode_Text_LF : CfgFileMode_Text_CRLF);
  as_read_.SetMode(FileMode());  // the line ends the file had
  return true;
}

void ProgDocModel::ReadTextLines(FileBuffer& file) {
  const CfgEditItem* edit = config_.Edit.GetItemFor(config_.File);
  SYS_ASSERT(edit);
  TextSuspend suspend(&text_);
  // A line without tabs and ESCs is taken as it was read: such lines get no
  // records of their own until they are reached (the first line's record
  // lends its bytes), and the text keeps the file's buffer. A buffer that
  // is not ours (a file read from a server, in its reply) is copied first,
  // and the copy gets the NULs GetLine writes over the separators.
  const char* data = nullptr;
  uint32_t size = 0;
  file.GetData(&data, &size);
  std::unique_ptr<char[]> buffer = file.TakeData();
  const bool copied = !buffer;
  if (copied) {
    buffer = std::make_unique_for_overwrite<char[]>(uint64_t{size} + 1);
    std::memcpy(buffer.get(), data, size);
    buffer[size] = '\0';
  }
  // GetLine ends each line with a NUL, the last one in the spare byte.
  text_.LoadingFrom(buffer.get(), size + 1);
  bool kept = false;
  try {
    kept = ReadLinesFrom(file, data, copied ? buffer.get() : nullptr, *edit);
  } catch (...) {
    text_.Hold(std::move(buffer));  // the lines appended so far may refer to it
    throw;
  }
  if (kept)
    text_.Hold(std::move(buffer));
  else
    text_.LoadingFrom(nullptr, 0);
}

bool ProgDocModel::ReadLinesFrom(FileBuffer& file, const char* data, char* copy, const CfgEditItem& edit) {
  LoadedLines lines(text_, as_read_);
  uint32_t n = 0;
  uint64_t read = 0;
  std::string clean;
  const char kExpanded[] = {'\t', kEsc, '\0'};
  while (const char* line = file.GetLine(&n)) {
    read += n + 1;
    host_->StepProgress(progress_of(std::min<uint64_t>(read, file.Size()), file.Size(), kOpenProgress));
    const char* as_read = line;
    if (copy) {
      copy[line - data + n] = '\0';
      as_read = copy + (line - data);
    }
    const std::string_view raw(line, n);
    std::string_view text = raw;
    const bool plain = raw.find_first_of(kExpanded) == std::string_view::npos;
    if (!plain) {
      clean.clear();
      TextAsRead::Expand(raw, edit, &clean);
      text = clean;
    }
    // A line a save would write otherwise (its tabs, ESCs or blanks at the
    // end, a line end other than the file's: a NUL, none at the end)
    // keeps what the file held beside it.
    int end = file.LineEnd();
    const size_t behind = static_cast<size_t>(line - data) + n + 1;
    if (end == DIRSEP_NUL && behind < file.Size() && data[behind] == '\n') end = TEXTEND_NUL_LF;
    const int sep = file.Separator();
    const bool own_end = end != (sep == DIRSEP_CR || sep == DIRSEP_LF ? sep : DIRSEP_CRLF);
    const KeptLine kept_line{raw, end};
    const KeptLine* kept = !plain || own_end || (n && raw.back() == ' ') ? &kept_line : nullptr;
    if (text.find_first_not_of(' ') == std::string_view::npos) {
      lines.Blank(static_cast<uint32_t>(text.size()), plain && !kept ? as_read : nullptr, kept);
      as_read_.AddBlank(raw, end);
    } else {
      if (plain && !kept)
        lines.AsRead(as_read, n);
      else
        lines.Changed(text, kept);
      as_read_.AddText();
    }
  }
  return lines.Finish();
}

std::string ProgDocModel::CompileText(const TextLine* line) const {
  std::string text = TextAsRead::Plain(line->Bytes());
  if (config_.File.Codepage == CHARSET_ISO8859_1)
    convert_text(text, CHARSET_ISO8859_1, CHARSET_ROMAN8, text_.UseEnhancements());
  return text;
}

void ProgDocModel::ListedText(std::string& listed) const {
  if (config_.File.Codepage == CHARSET_ISO8859_1)
    convert_text(listed, CHARSET_ROMAN8, CHARSET_ISO8859_1, text_.UseEnhancements());
}

void ProgDocModel::PutListed(TextLine* line, const std::string& listed) {
  // Deleting from column 0 to the end takes the switches in front of the
  // first character too.
  if (line->Size()) line->Delete(0, 0);
  if (!listed.empty()) line->InsertNative(0, listed.c_str());
}

// With "Re-indent lines" on, the statements stand on the program files'
// indent stops, as Tab and Return put them: level 0 on the first stop
// (column IndentSize - 1), each level one TabSize further. The compiler
// counts columns from 1.
void ProgDocModel::SetUpIndentation() {
  const CfgEditItem* edit = config_.Edit.GetItem(0);
  SYS_ASSERT(edit);
  indent_.enabled = (config_.Program.options & CfgProgram::ReIndent) ? 1 : 0;
  indent_.level = 0;
  indent_.base = static_cast<int>(std::max<uint32_t>(edit->IndentSize, 1));
  indent_.per_level = static_cast<int>(edit->TabSize);
  program_->SetIndentation(&indent_);
}

int ProgDocModel::Compile() {
  if (!IsProgramFile()) Sys_AssertFailed("!\"invalid file mode\"", __FILE__, __LINE__);
  host_->StatusText("Compiling " + title_);
  host_->BuildClear(path_.empty() ? title_ : path_);
  if (!program_) program_ = std::make_unique<YqApiProgram>();
  first_error_ = CompileError();
  KeepFileNumbers();
  // The program's lines: those stored and those refused (blank lines are
  // neither).
  unsigned long errors = 0, stored = 0, lines = 0;
  if (!program_->NewProgram()) {
    host_->BuildAppend("Error: Memory allocation failed.", 0);
    NoteError(0, "Memory allocation failed.");
    ++errors;
  } else {
    program_->SetFormat(FileMode() - CfgFileMode_BinaryPROG);
    program_->SetCharset(config_.File.Codepage);
    program_->SetNumbering(config_.Program.StartLine ? config_.Program.StartLine : 1,
                           config_.Program.LineIncrement ? config_.Program.LineIncrement : 1);
    SetUpIndentation();
    // The relisted lines are one undoable change of their own, after the
    // edits made before the compile, which can still be taken back (their
    // history was dropped).
    bool changed = false, own_action = false;
    uint32_t position = 0;
    for (TextLine* line = text_.FirstLine(); line; line = line->Next()) {
      ++position;
      unsigned number = program_->CurrentLine();
      std::string listed;
      int rc = program_->CompileLine(CompileText(line).c_str(), &listed, nullptr);
      if (rc < 0) {
        host_->BuildAppend(format("line %lu: %s", static_cast<unsigned long>(position), program_->ErrorText().c_str()),
                           line->Ident());
        NoteError(position, program_->ErrorText());
        text_.MarkLine(line, TextLine_ERROR_MARK, true);
        line->SetNumber(0);
        ++errors;
        ++lines;
        continue;
      }
      text_.MarkLine(line, TextLine_ERROR_MARK, false);
      line->SetNumber(rc == 1 ? static_cast<uint16_t>(number) : 0);
      if (rc == 1) {
        ++stored;
        ++lines;
        ListedText(listed);
        if (listed != line->Bytes()) {
          if (!changed) {
            text_.EndAction();  // the typing before it
            own_action = text_.BeginAction(position - 1, 0);
          }
          PutListed(line, listed);
          changed = true;
        }
      }
    }
    if (own_action)
      text_.EndAction();
    else if (changed)
      text_.ClearUndo();  // changed while the text records nothing
    if (changed) text_.SetModified(true);
    if (stored == 0) {
      host_->BuildAppend("Error: Program is empty.", 0);
      NoteError(0, "Program is empty.");
      ++errors;
    }
  }
  first_error_.count = errors;
  std::string summary = format("%lu %s, %lu %s, %lu %s.", lines, lines == 1 ? "line" : "lines", errors,
                               errors == 1 ? "error" : "errors", 0UL, "warnings");
  host_->BuildAppend(summary, 0);
  host_->StatusText(format("Compiled \"%s\": %s", title_.c_str(), summary.c_str()));
  RebuildSegments();
  if (errors) host_->BuildShow();
  return static_cast<int>(errors);
}

void ProgDocModel::NoteError(uint32_t position, const std::string& text) {
  if (!first_error_.text.empty()) return;
  first_error_.line = position;
  first_error_.text = text;
}

std::string ProgDocModel::CompileError::Describe() const {
  const char* errors = count == 1 ? "error" : "errors";
  if (line == 0) return format("%lu %s: %s", count, errors, text.c_str());
  return format("%lu %s, the first in line %lu: %s", count, errors, static_cast<unsigned long>(line), text.c_str());
}

void ProgDocModel::RebuildSegments() {
  segments_.clear();
  if (!IsProgramFile() || !program_ || program_->IsEmpty()) {
    host_->SegmentsChanged();
    return;
  }
  // Every stored line's number tells its segment; the text lines carry the
  // numbers of their stored lines.
  const auto segments = segments_of(*program_);
  for (size_t i = 0; i < segments.names.size(); ++i)
    segments_.push_back({static_cast<uint16_t>(i), segments.names[i], 0});
  std::vector<std::pair<uint16_t, uint16_t>> seg_of;  // line number -> segment
  YqApiIter it;
  if (it.First(*program_))
    while (it.NextLine()) seg_of.emplace_back(static_cast<uint16_t>(it.LineNumber()), segments.of(it.seg));
  std::sort(seg_of.begin(), seg_of.end());
  std::vector<bool> started(segments_.size(), false);
  uint32_t idx = 0;
  for (TextLine* line = text_.FirstLine(); line; line = line->Next(), ++idx) {
    if (line->Number() == 0) continue;
    auto at = std::lower_bound(seg_of.begin(), seg_of.end(), std::make_pair(line->Number(), uint16_t{0}));
    if (at == seg_of.end() || at->first != line->Number()) continue;
    line->SetSegment(at->second);
    if (!started[at->second]) {
      started[at->second] = true;
      segments_[at->second].start_line = idx;
    }
  }
  host_->SegmentsChanged();
}

bool ProgDocModel::Save(const std::string& requested) {
  // A save the user stopped (a question answered No, Save As cancelled)
  // has no reason to give.
  failure_.clear();
  std::string path = requested;
  if (path.empty()) {
    CfgExplore explore;
    path = host_->SaveAs(explore.GetSaveDirectory(), title_);
    if (path.empty()) return false;
  }
  path = DirUtil_DocumentPath(path);
  if (!IsProgramFile() && DirUtil_IsProgFile(path.c_str()) &&
      question("Are you sure you want to save a text file\nwith a file name having a .PROG extension?") != SHELL_IDYES)
    return false;
  if (!ConfirmPasswordDropped(path)) return false;
  if (IsProgramFile() && Compile() != 0) {
    // Why it was not saved goes with the refusal, where the user looks.
    const std::string why = first_error_.Describe();
    host_->BuildAppend("\nUnable to save file. " + why, 0);
    failure_ = format("\"%s\" was not saved: %s", title_.c_str(), why.c_str());
    host_->StatusError(failure_);
    return false;
  }
  if (!ConfirmOverwrite(path)) return false;
  // From here on what stops the save is a failure (or the answer No to the
  // size question below), the file as it was.
  failure_ = format("\"%s\": Failed to save file.", path.c_str());
  std::unique_ptr<DirSaveFile> file = DirUtil_BeginSave(path.c_str());
  if (!file) return false;
  file->faults = faults_;
  host_->ShowProgress("Saving " + path, kSaveProgress);
  ProgressScope progress(host_);
  TextAsRead written;
  if (IsProgramFile()) {
    if (!WriteProgram(*file)) return false;
    host_->StepProgress(kSaveProgress);
  } else {
    written = WriteTextLines(*file);
    host_->StepProgress(kSaveProgress);  // the empty lines at the end are not written
  }
  if (!DirUtil_ConfirmSaveSize(*file, open_limit_)) {
    // The user said No: nothing failed.
    failure_.clear();
    return false;
  }
  try {
    file->Commit();
  } catch (const CUserException&) {
    host_->StatusError(failure_);
    return false;
  }
  stamp_ = file->stamp;
  // Saved in another format than a protected program file, the source is
  // in the clear now (the user was asked): nothing is left to protect.
  if (FileMode() != CfgFileMode_BinaryPROGv6) config_.File.PasswordDigest.clear();
  if (!IsProgramFile()) as_read_ = std::move(written);
  text_.SetModified(false);
  // The mode, code page or password File Properties changed are in the
  // file now: nothing is left to save.
  config_.File.flags &= ~CfgFile::Changed;
  path_ = path;
  title_ = DirUtil_GetName(path_).empty() ? path_ : DirUtil_GetName(path_);
  save_time_ = time(nullptr);
  // The file's lines have the numbers of this compile now: the breakpoints
  // are stored under them.
  NumbersAreTheFiles();
  StoreBreakpoints(breakpoints_);
  DeleteAutosaveFile();
  failure_.clear();
  host_->StatusText(format("\"%s\" saved.", path.c_str()));
  return true;
}

bool ProgDocModel::WriteProgram(DirSaveFile& file) {
  if (!program_) Sys_AssertFailed("m_Program", __FILE__, __LINE__);
  int revision = FileMode() - CfgFileMode_BinaryPROG;
  // A program never read from a file is written in the document's mode
  // and with its password too.
  program_->MakeInfo();
  program_->SetFormat(revision);
  program_->SetCharset(0);
  program_->SetPassword(revision == 2 && !config_.File.PasswordDigest.empty() ? config_.File.PasswordDigest.c_str()
                                                                              : nullptr);
  size_t size = 0;
  if (program_->PrepareStore(&size) != 0 || size > UINT32_MAX) return false;
  uint8_t* image = file.WriteBlock(static_cast<uint32_t>(size));
  return image == nullptr || program_->Store(image) == 0;
}

TextAsRead ProgDocModel::WriteTextLines(DirSaveFile& file) {
  const uint64_t total = text_.LineCount();
  return as_read_.Write(text_, FileMode(), file, [this, total](uint64_t written) {
    host_->StepProgress(progress_of(written, total, kSaveProgress));
  });
}

bool ProgDocModel::ConfirmPasswordDropped(const std::string& path) {
  // Any other format writes the program without its protection: another
  // program format, or its source as text.
  if (config_.File.PasswordDigest.empty() || FileMode() == CfgFileMode_BinaryPROGv6) return true;
  // The question names the protected program, not the name it is saved as.
  const std::string& program = path_.empty() ? path : path_;
  const std::string text = format(
      "\"%s\" is protected by a password, which only a %s keeps.\nSaved in the mode chosen, the program is no "
      "longer protected.\n\nDo you want to save it without its password?",
      program.c_str(), kPasswordFormat);
  return Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), text.c_str(),
                                  SHELL_MB_YESNO | SHELL_MB_ICONEXCLAMATION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
}

bool ProgDocModel::ConfirmOverwrite(const std::string& path) {
  if (path_.empty() || !DirUtil_SamePath(path.c_str(), path_.c_str())) return true;
  return DirUtil_ConfirmOverwrite(path.c_str(), stamp_);
}

void ProgDocModel::OnAutoSave() {
  std::string name = copy_.NextName(config_.General, path_);
  if (name.empty()) return;
  Diag_Trace('D', 2, "CProgDoc::OnAutoSave() genuine file name: %s, auto-save file name: %s", path_.c_str(),
             name.c_str());
  // The copy is private to the user and made new; later copies replace it.
  std::unique_ptr<DirSaveFile> file = DirUtil_BeginCopy(name.c_str(), copy_.IsOwn(name));
  if (!file) return;
  file->faults = faults_;
  // A program's copy is its source; a text's holds what a save would
  // write, the bytes of the file the user did not change among them.
  if (IsProgramFile()) {
    file->separator = DIRSEP_CRLF;
    text_.ReadLines([&](std::string_view line) {
      std::string plain = TextAsRead::Plain(line);
      file->WriteLine(plain.c_str(), static_cast<uint32_t>(plain.size()));
      return true;
    });
  } else {
    as_read_.Write(text_, FileMode(), *file);
  }
  try {
    file->Commit();
  } catch (const CUserException&) {
    return;
  }
  // The note tells a later start what the copy is of.
  AutoSaveNote note;
  note.copy = name;
  note.document = path_;
  note.title = title_;
  note.kind = IsProgramFile() ? AutoSaveKind::program : AutoSaveKind::text;
  note.file_mode = FileMode();
  note.codepage = config_.File.Codepage;
  note.stamp = DirUtil_StampText(stamp_);
  note.password = config_.File.PasswordDigest;
  copy_.Written(note);
  // Written once per change: the next change of a line takes the mark.
  text_.SetFlag(TextObj_VALID);
}

bool ProgDocModel::Recover(const AutoSaveNote& note) {
  const bool program = note.kind == AutoSaveKind::program && Cfg_IsBinaryFileMode(note.file_mode);
  int mode = note.file_mode >= CfgFileMode_BinaryPROG && note.file_mode <= CfgFileMode_Text_CR ? note.file_mode
                                                                                               : CfgFileMode_Text_CRLF;
  // A program's copy is CR LF source, to be compiled again.
  if (!Open(note.copy.c_str(), program ? CfgFileMode_Text_CRLF : mode)) return false;
  if (program) SetFileMode(mode);
  config_.File.Codepage = note.codepage;
  // A protected program keeps its protection, in a text mode too (set in
  // File Properties or Save As and not saved yet): its save asks before it
  // writes the source in the clear.
  config_.File.PasswordDigest = note.password;
  path_ = note.document;
  // The file is the version the document held when the copy was written:
  // a change another program made since (while the environment was down,
  // too) is asked about at the save, as for any document. A note that
  // names none takes the file as it is now.
  stamp_ = DirUtil_StampFromText(note.stamp, DirUtil_FileStamp(path_.c_str()));
  if (!path_.empty())
    title_ = DirUtil_GetName(path_).empty() ? path_ : DirUtil_GetName(path_);
  else
    title_ = format("%s%d", IsProgramFile() ? "Prog" : "Text", host_->NextUntitled());
  // The changes are the document's own, not saved yet; the copy is kept
  // until they are saved or the document is closed.
  text_.SetModified(true);
  text_.SetFlag(TextObj_VALID);
  copy_.Adopt(note);
  return true;
}

std::string ProgDocModel::WriteCopyNow() {
  if (!IsModified()) return std::string();
  if (NeedsAutoSave()) OnAutoSave();
  return NeedsAutoSave() ? std::string() : copy_.Name();
}

void ProgDocModel::DeleteAutosaveFile() { copy_.Remove(); }

bool ProgDocModel::CheckLine(uint32_t line_idx) {
  if (!IsProgramFile() || !(config_.Program.options & CfgProgram::SyntaxCheck)) return true;
  TextLine* line = text_.Line(line_idx);
  if (!line) return true;
  if (!program_) program_ = std::make_unique<YqApiProgram>();
  std::string listed;
  int mode = (config_.Program.options & CfgProgram::SpaceDepend) ? 1 : 0;
  int rc = program_->ParseLine(CompileText(line).c_str(), mode, -1, &listed, nullptr);
  if (rc < 0) {
    host_->StatusError(format("line %lu: %s", static_cast<unsigned long>(line_idx + 1), program_->ErrorText().c_str()));
    text_.MarkLine(line, TextLine_ERROR_MARK, true);
    return false;
  }
  if (text_.MarkLine(line, TextLine_ERROR_MARK, false)) host_->StatusError("");
  if (rc == 1) ListedText(listed);
  if (rc == 1 && listed != line->Bytes()) {
    // A line left by a key (Return, a caret move) is relisted inside that
    // key's action, so one undo takes back both; on its own it is an
    // action of its own.
    const bool own_action = text_.BeginAction(line_idx, 0);
    PutListed(line, listed);
    if (own_action) text_.EndAction();
    text_.SetModified(true);
  }
  return true;
}

void ProgDocModel::FillFileRecord() {
  CfgFile& file = config_.File;
  file.FileName = path_.empty() ? "(New File)" : path_;
  unsigned long bytes = 0;
  text_.ReadLines([&bytes](std::string_view line) {
    bytes += line.size();
    return true;
  });
  // The lines of the text: the empty line behind a final line end is where
  // the next one would begin, and an empty text has none.
  unsigned long lines = text_.LineCount();
  if (lines > 0 && text_.LastLine()->Size() == 0) --lines;
  file.FileSize = format("%lu Bytes (%lu Lines)", bytes, lines);
  auto when = [](time_t t) {
    char text[32];
    struct tm local {};
    localtime_r(&t, &local);
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text);
  };
  bool read_only = text_.TestFlag(TextObj_READ_ONLY);
  if (IsModified())
    file.FileStatus = copy_.Time() ? "Modified, Auto-Saved: " + when(copy_.Time()) : "Modified";
  else if (save_time_)
    file.FileStatus = "Saved: " + when(save_time_);
  else
    file.FileStatus = read_only ? "Read-only" : "Initial";
  if (read_only)
    file.flags |= CfgFile::ReadOnly;
  else
    file.flags &= ~CfgFile::ReadOnly;
}

int ProgDocModel::ApplySettings() {
  SetFileMode(config_.File.FileMode);
  if (config_.File.flags & CfgFile::ReadOnly)
    text_.SetFlag(TextObj_READ_ONLY);
  else
    text_.ClearFlag(TextObj_READ_ONLY);
  const bool auto_save = (config_.General.flags & CfgGeneral::AutoSave) && (config_.File.flags & CfgFile::AutoSave);
  return auto_save ? config_.General.AutoSaveTimeout : 0;
}

void ProgDocModel::TakeProgramSettings(const CfgProgram& program) {
  config_.Program.options = program.options;
  config_.Program.StartLine = program.StartLine;
  config_.Program.LineIncrement = program.LineIncrement;
}

void ProgDocModel::TakeAutoSaveSettings(const CfgGeneral& general) {
  CfgGeneral& own = config_.General;
  own.flags = (own.flags & ~CfgGeneral::AutoSave) | (general.flags & CfgGeneral::AutoSave);
  own.AutoSaveLocation = general.AutoSaveLocation;
  own.AutoSaveTimeout = general.AutoSaveTimeout;
}

// ------------------------------------------------------------ breakpoints

bool ProgDocModel::CanToggleBreakpoint(uint32_t line_idx) const {
  if (!IsProgramFile() || line_idx >= text_.LineCount()) return false;
  const TextLine* line = const_cast<TextObj&>(text_).Line(line_idx);
  return line && line->Number() != 0;
}

bool ProgDocModel::ToggleBreakpoint(uint32_t line_idx, CfgBreakpoints* stored) {
  if (!CanToggleBreakpoint(line_idx)) return false;
  TextLine* line = text_.Line(line_idx);
  text_.MarkLine(line, TextLine_BREAKPOINT, !line->HasFlag(TextLine_BREAKPOINT));
  if (stored) stored->SetModified(true);
  return true;
}

TextLine* ProgDocModel::RunToLine(uint32_t line_idx) {
  if (!IsProgramFile() || line_idx >= text_.LineCount()) return nullptr;
  TextLine* line = text_.Line(line_idx);
  if (line == nullptr || line->Number() != 0) return line;
  TextLine* before = line->Prev();
  while (before != nullptr && before->Number() == 0) before = before->Prev();
  TextLine* after = line->Next();
  while (after != nullptr && after->Number() == 0) after = after->Next();
  if (after == nullptr || (before != nullptr && before->Segment() != after->Segment())) return nullptr;
  return after;
}

TextLine* ProgDocModel::FindLine(uint16_t segment, uint16_t line_number) {
  return text_.LineBySegment(segment, line_number);
}

bool ProgDocModel::MarkRunTo(TextLine* line) { return text_.MarkLine(line, TextLine_RUN_TO, true); }

void ProgDocModel::KeepFileNumbers() {
  if (renumbered_) return;
  text_.ForEachRecord([this](TextLine* line) {
    if (line->Number() != 0) file_keys_[line->Ident()] = static_cast<uint32_t>(line->Segment()) << 16 | line->Number();
  });
  renumbered_ = true;
}

std::optional<uint32_t> ProgDocModel::FileLineKey(const TextLine& line) const {
  if (renumbered_) {
    auto at = file_keys_.find(line.Ident());
    if (at == file_keys_.end()) return std::nullopt;
    return at->second;
  }
  if (line.Number() == 0) return std::nullopt;
  return static_cast<uint32_t>(line.Segment()) << 16 | line.Number();
}

void ProgDocModel::MarkBreakpoints(CfgBreakpoints* stored) {
  if (!stored || !IsProgramFile() || path_.empty()) return;
  // The lines by segment and line number, sorted once: each breakpoint
  // finds its line at once, and the first line of a number in the text as
  // FindLine would.
  std::vector<std::pair<uint32_t, TextLine*>> by_number;
  text_.ForEachRecord([this, &by_number](TextLine* line) {
    if (const std::optional<uint32_t> key = FileLineKey(*line)) by_number.emplace_back(*key, line);
  });
  std::stable_sort(by_number.begin(), by_number.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto find_line = [&by_number](uint16_t segment, uint16_t number) -> TextLine* {
    const uint32_t key = static_cast<uint32_t>(segment) << 16 | number;
    auto at = std::lower_bound(by_number.begin(), by_number.end(), key,
                               [](const auto& entry, uint32_t k) { return entry.first < k; });
    return at != by_number.end() && at->first == key ? at->second : nullptr;
  };
  // A breakpoint whose line is gone leaves the list.
  const int gone = stored->RemoveIf([&](const CfgBreakpoint& bp) {
    if (bp.temporary || !DirUtil_SamePath(bp.FileName.c_str(), path_.c_str())) return false;
    TextLine* line = find_line(bp.Segment, bp.Line);
    if (line == nullptr) return true;
    text_.MarkLine(line, TextLine_BREAKPOINT, true);
    return false;
  });
  if (gone > 0) stored->SetModified(true);
}

bool ProgDocModel::DropBreakpointMark(const CfgBreakpoint& breakpoint) {
  if (!DirUtil_SamePath(breakpoint.FileName.c_str(), path_.c_str())) return false;
  const uint32_t key = static_cast<uint32_t>(breakpoint.Segment) << 16 | breakpoint.Line;
  TextLine* line = text_.FindRecord([this, key](TextLine* l) { return FileLineKey(*l) == key; });
  return line != nullptr && text_.MarkLine(line, TextLine_BREAKPOINT, false);
}

bool ProgDocModel::ClearBreakpointMarks() { return text_.ClearMarks(TextLine_BREAKPOINT); }

bool ProgDocModel::HasBreakpointMark() const { return text_.AnyMarked(TextLine_BREAKPOINT); }

bool ProgDocModel::ClearRunToMarks() { return text_.ClearMarks(TextLine_RUN_TO); }

void ProgDocModel::StoreBreakpoints(CfgBreakpoints* list) {
  if (!list || !IsProgramFile() || path_.empty()) return;
  // A file the target cannot reach keeps no target name: the upload tries
  // it again and leaves it out while it still does not translate.
  std::string target;
  const bool translated = host_->TranslatePath(path_, &target);
  // The marked lines by segment and line number (in the text's order among
  // equals). A breakpoint of this file that a mark still stands for stays
  // the same object, so that what shows it (the Breakpoints dialog) keeps
  // it; the others go, and a mark without one gets one.
  struct Mark {
    uint32_t key;
    TextLine* line;
    bool taken;
  };
  std::vector<Mark> marks;
  text_.ForEachRecord([this, &marks](TextLine* line) {
    if (line->HasFlag(TextLine_BREAKPOINT | TextLine_RUN_TO))
      if (const std::optional<uint32_t> key = FileLineKey(*line)) marks.push_back({*key, line, false});
  });
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.key < b.key; });
  auto describe = [&](CfgBreakpoint& bp, const TextLine& line) {
    bp.temporary = !line.HasFlag(TextLine_BREAKPOINT);
    bp.SetTargetName(translated ? target.c_str() : nullptr);
    if (bp.Segment < segments_.size()) bp.SetText(segments_[bp.Segment].name.c_str());
  };
  // What the profile keeps of a breakpoint changed: the list is to be
  // written again.
  bool changed = false;
  const int gone = list->RemoveIf([&](CfgBreakpoint& bp) {
    if (!DirUtil_SamePath(bp.FileName.c_str(), path_.c_str())) return false;
    const uint32_t key = static_cast<uint32_t>(bp.Segment) << 16 | bp.Line;
    auto at = std::lower_bound(marks.begin(), marks.end(), key, [](const Mark& m, uint32_t k) { return m.key < k; });
    while (at != marks.end() && at->key == key && at->taken) ++at;
    if (at == marks.end() || at->key != key) return true;
    at->taken = true;
    const std::string entry = bp.EntryText();
    describe(bp, *at->line);
    changed = changed || bp.EntryText() != entry;
    return false;
  });
  // The new ones come in their order: each looks for its place from the
  // one before, not from the end of the list.
  CfgBreakpoint* previous = nullptr;
  for (const Mark& m : marks) {
    if (m.taken) continue;
    auto* bp = new CfgBreakpoint(list, path_.c_str(), static_cast<uint16_t>(m.key >> 16),
                                 static_cast<uint16_t>(m.key & 0xFFFFu), previous);
    previous = bp;
    describe(*bp, *m.line);
    changed = true;
  }
  if (changed || gone > 0) list->changed = 1;
}
