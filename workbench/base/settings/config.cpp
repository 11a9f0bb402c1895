// The settings object: records, defaults, load, save and migration.
#include "workbench/base/settings/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/dirpath.h"
#include "platform/profile.h"
#include "workbench/base/settings/cfgfields.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"

extern char** environ;

// The row order matters: Cfg_GetEnum turns a stored name not in the table into the table's first
// value, so an unknown mode reads back as CfgFileMode_Auto. The "Plug-In" spelling is the stored
// text and differs from the constant's name.
const CfgEnumEntry CfgFileModeTable[] = {
    {CfgFileMode_Auto, "Auto"},
    {CfgFileMode_BinaryPROG, "BinaryPROG"},
    {CfgFileMode_BinaryPROGv5, "BinaryPROGv5"},
    {CfgFileMode_BinaryPROGv6, "BinaryPROGv6"},
    {CfgFileMode_Text_CRLF, "Text_CRLF"},
    {CfgFileMode_Text_LF, "Text_LF"},
    {CfgFileMode_Text_CR, "Text_CR"},
    {CfgFileMode_PlugIn, "Plug-In"},
    {-1, nullptr},
};

// The numbers are what CfgGeneral::Codepage and CfgFile::Codepage hold; CfgFile::ToIso and FromIso
// treat only 1 as ISO 8859-1, and every other value as Roman-8.
const CfgEnumEntry CfgCodepageTable[] = {
    {0, "QX Roman-8"},
    {1, "ISO 8859-1"},
    {-1, nullptr},
};

const CfgEnumEntry CfgCursorShapeTable[] = {
    {CfgCursor_Caret, "Caret"},
    {CfgCursor_Block, "Block"},
    {CfgCursor_Underline, "Underline"},
    {-1, nullptr},
};

// Value names in the WindowPositions section. The index is the window number, so
// CfgWindowPositions::entries[i] is loaded from and saved under CfgWindowKeys[i].
const char* const CfgWindowKeys[CfgTotalWindows] = {
    "MainFrame",      "FindDialog",      "ReplaceDialog", "LinedrawDialog",       "OutputWindow",        "WatchWindow",
    "VariableWindow", "CallstackWindow", "ExploreWindow", "DialogPropertyWindow", "DialogPaletteWindow",
};

namespace {

// Profile section paths; each doubled backslash is one backslash in the text, which separates
// sub-sections, as in Settings\General.
const char* const kGeneral = "Settings\\General";
const char* const kProgram = "Settings\\Program";
// Kept apart from "Settings\\Debug", which migrate_old_layout deletes as an old section.
const char* const kDebug = "Debug";
const char* const kColors = "Settings\\Colors";
const char* const kPageSetup = "Settings\\PageSetup";
// Migrate deletes this whole section when the profile version changes or the screen has shrunk.
const char* const kWindowPositions = "WindowPositions";
// Holds "Version" and "ScreenResolution", which Migrate reads to decide what to drop or move.
const char* const kConfiguration = "Configuration";

}  // namespace

// ------------------------------------------------------------ General

namespace {

// Makes a folder and the folders above it that are missing, each private
// to the user; true when it exists afterwards.
bool make_private_folder(const std::string& folder) {
  // Walks each prefix that ends before a '/', starting after the leading root slash, then the
  // whole path (at == npos). For example, "/h/u/AutoSave" makes "/h", "/h/u" and "/h/u/AutoSave"
  // in turn.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    std::string part = folder.substr(0, at);
    // A folder that already exists is accepted as it is; its permissions are neither checked nor
    // changed here.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  // EEXIST would also pass for a plain file of that name, so the final stat insists on a
  // directory.
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's own folder for auto-save copies: in the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state), never a folder that others share,
// where a copy of a protected program would be theirs to read. Empty when
// it cannot be made.
std::string own_autosave_folder() {
  std::string base;
  // Only an absolute XDG_STATE_HOME is used; an empty or relative value falls through to the home
  // folder.
  if (const char* state = getenv("XDG_STATE_HOME"); state && *state == '/') {
    base = state;
  } else {
    const char* home = getenv("HOME");
    // When HOME is missing or relative, the password database entry of the real user id supplies
    // the home folder.
    if (home == nullptr || *home != '/') {
      const passwd* user = getpwuid(getuid());
      home = user != nullptr ? user->pw_dir : nullptr;
    }
    // An empty result leaves AutoSaveLocation empty, and CfgGeneral::GetAutoSaveFile then returns
    // an empty name.
    if (home == nullptr || *home != '/') return std::string();
    base = std::string(home) + "/.local/state";
  }
  std::string folder = base + "/varnica/AutoSave";
  return make_private_folder(folder) ? folder : std::string();
}

}  // namespace

// The temporary directory: TMP, else TEMP; with neither, a folder of the
// user's own (so that auto-save has a folder on a fresh profile).
CfgGeneral::CfgGeneral() {
  const char* tmp = nullptr;
  // Stops at the first variable that is set and non-empty. An empty TMP moves on to TEMP, so after
  // the loop tmp may still point at an empty string.
  for (const char* name : {"TMP", "TEMP"}) {
    tmp = getenv(name);
    if (tmp && *tmp) break;
  }
  AutoSaveLocation = tmp && *tmp ? tmp : own_autosave_folder();
  DirUtil_NormalizePath(AutoSaveLocation);
}

// Compares only the stored settings, not the modified flag.
bool CfgGeneral::differs(const CfgGeneral& o) const {
  return flags != o.flags || NewFileMode != o.NewFileMode || Codepage != o.Codepage ||
         AutoSaveLocation != o.AutoSaveLocation || AutoSaveTimeout != o.AutoSaveTimeout;
}

namespace {

// Each row ties a value name in Settings\General to a member. AutoSave is one bit of flags, stored
// as "On"/"Off".
const CfgField<CfgGeneral> kGeneralFields[] = {
    cfg_on_off("AutoSave", &CfgGeneral::flags, CfgGeneral::AutoSave),
    cfg_enum("NewFileMode", &CfgGeneral::NewFileMode, CfgFileModeTable),
    cfg_enum("Codepage", &CfgGeneral::Codepage, CfgCodepageTable),
    cfg_string("AutoSaveLocation", &CfgGeneral::AutoSaveLocation),
    cfg_int("AutoSaveTimeout", &CfgGeneral::AutoSaveTimeout),
};

}  // namespace

// Clearing modified after the read means a record that was only loaded is not written back by
// Save.
void CfgGeneral::Load() {
  cfg_load_fields(kGeneral, this, kGeneralFields);
  modified = 0;
}

// Does nothing unless modified is set; the batch makes all five values go out in one write.
void CfgGeneral::Save() {
  if (!modified) return;
  CfgProfileBatch batch;
  cfg_save_fields(kGeneral, *this, kGeneralFields);
  modified = 0;
}

// Builds the location, then the base name after the last '/' or '\\', then ".", the identity in
// hex and ".AutoSave". For example, "/tmp" with "C:\\w\\prog.bas" and identity 0x1A2B gives
// "/tmp/prog.bas.1A2B.AutoSave". A null or empty path, or one ending in a separator, uses
// "NewFile".
std::string CfgGeneral::GetAutoSaveFile(const char* document_path, unsigned long identity) const {
  if (AutoSaveLocation.empty()) return std::string();
  std::string name = "NewFile";
  if (document_path && *document_path) {
    const char* last = document_path;
    for (const char* p = document_path; *p; ++p)
      if (*p == '/' || *p == '\\') last = p + 1;
    if (*last) name = last;
  }
  std::string file = AutoSaveLocation;
  // AutoSaveLocation is known to be non-empty here, so back() is valid.
  if (file.back() != '/') file += '/';
  file += name;
  if (file.back() != '.') file += '.';
  // Sixteen hex digits, ".AutoSave" and the terminator need 26 bytes, well within 48.
  char tail[48];
  snprintf(tail, sizeof tail, "%lX.AutoSave", identity);
  return file + tail;
}

unsigned long CfgGeneral::NewDocumentIdentity() {
  // Random, so that no one can foresee the name of a copy and put a file or
  // a link there first; never 0.
  std::random_device random;  // the system's source of randomness
  // The first draw is shifted into the upper 32 bits and XORed with a second draw; the loop
  // repeats only while the result is 0.
  unsigned long identity = 0;
  while (identity == 0) identity = (static_cast<unsigned long>(random()) << 32) ^ random();
  return identity;
}

// ------------------------------------------------------------ File

bool CfgFile::differs(const CfgFile& o) const {
  // PasswordDigest counts as a setting, so a changed digest alone makes two file records differ.
  return flags != o.flags || FileMode != o.FileMode || Codepage != o.Codepage || PasswordDigest != o.PasswordDigest;
}

// Returns false and leaves the buffer untouched when the file is already ISO 8859-1 (codepage 1);
// otherwise converts in place and returns true. FromIso mirrors this in the other direction.
bool CfgFile::ToIso(void* buffer, size_t length) const {
  if (Codepage == 1) return false;
  Cfg_Roman8ToIso(buffer, length);
  return true;
}

bool CfgFile::FromIso(void* buffer, size_t length) const {
  if (Codepage == 1) return false;
  Cfg_IsoToRoman8(buffer, length);
  return true;
}

// ------------------------------------------------------------ Edit items

int CfgEditItem::ref_count = 0;

namespace {

// One buffer of blanks shared by all edit items. g_blanks_size counts the bytes allocated,
// including the terminator; CfgEditItem::ref_count counts live items so that the last destructor
// can free this buffer.
char* g_blanks = nullptr;
size_t g_blanks_size = 0;

}  // namespace

// Every constructor, the copy included, adds one to ref_count. Assignment does not, because it
// creates no new object.
CfgEditItem::CfgEditItem(const char* name, uint32_t flags_, uint32_t tab_size, uint32_t indent_size)
    : flags(flags_), regname(name), TabSize(tab_size), IndentSize(indent_size) {
  ++ref_count;
}

CfgEditItem::CfgEditItem(const CfgEditItem& o)
    : flags(o.flags),
      reserved(o.reserved),
      regname(o.regname),
      InsertCursorShape(o.InsertCursorShape),
      OverwriteCursorShape(o.OverwriteCursorShape),
      TabSize(o.TabSize),
      IndentSize(o.IndentSize) {
  ++ref_count;
}

CfgEditItem& CfgEditItem::operator=(const CfgEditItem& o) {
  flags = o.flags;
  reserved = o.reserved;
  regname = o.regname;
  InsertCursorShape = o.InsertCursorShape;
  OverwriteCursorShape = o.OverwriteCursorShape;
  TabSize = o.TabSize;
  IndentSize = o.IndentSize;
  return *this;
}

// The count is reported if it is already below 1, then decremented. When the last item goes, the
// shared blanks buffer is freed, so a pointer from Blanks or GetIndentBlanks must not outlive
// every item.
CfgEditItem::~CfgEditItem() {
  if (ref_count < 1) {
    // A broken count is a programming error; report it without throwing
    // out of a destructor.
    Sys_AssertFailed("CfgEditItem::ref_count > 0", __FILE__, __LINE__);
  }
  if (--ref_count == 0) {
    free(g_blanks);
    g_blanks = nullptr;
    g_blanks_size = 0;
  }
}

// regname and reserved are not compared; only the values kEditItemFields stores, plus the flags
// word, decide.
bool CfgEditItem::differs(const CfgEditItem& o) const {
  return flags != o.flags || InsertCursorShape != o.InsertCursorShape ||
         OverwriteCursorShape != o.OverwriteCursorShape || TabSize != o.TabSize || IndentSize != o.IndentSize;
}

// For example, regname "ProgramFiles" gives Settings\Edit\ProgramFiles, one of the two sections
// migrate_old_layout fills.
std::string CfgEditItem::Section() const {
  SYS_ASSERT(regname);
  return std::string("Settings\\Edit\\") + regname;
}

namespace {

// UseEnhancements is stored as "True"/"False" while the other flags use "On"/"Off". Keep each
// form, or existing profiles will not be recognised.
const CfgField<CfgEditItem> kEditItemFields[] = {
    cfg_on_off("Overwrite", &CfgEditItem::flags, CfgEditItem::Overwrite),
    cfg_on_off("LineWrap", &CfgEditItem::flags, CfgEditItem::LineWrap),
    cfg_on_off("AutoIndent", &CfgEditItem::flags, CfgEditItem::AutoIndent),
    cfg_bool("UseEnhancements", &CfgEditItem::flags, CfgEditItem::UseEnhancements),
    cfg_enum("InsertCursorShape", &CfgEditItem::InsertCursorShape, CfgCursorShapeTable),
    cfg_enum("OverwriteCursorShape", &CfgEditItem::OverwriteCursorShape, CfgCursorShapeTable),
    cfg_int("TabSize", &CfgEditItem::TabSize),
    cfg_int("IndentSize", &CfgEditItem::IndentSize),
};

}  // namespace

// Sets no modified flag: CfgEdit::Load and CfgEdit::Save keep that flag and hold the batch for
// both items.
void CfgEditItem::Load() { cfg_load_fields(Section().c_str(), this, kEditItemFields); }

void CfgEditItem::Save() const { cfg_save_fields(Section().c_str(), *this, kEditItemFields); }

namespace {

// Columns count from 0, so IndentSize 4 puts the first stop at column 3. IndentSize 0 puts it at
// column 0.
uint32_t first_stop(uint32_t indent_size) { return indent_size ? indent_size - 1 : 0; }

}  // namespace

// Stops lie at first + k * TabSize. With IndentSize 4 and TabSize 4: column 0 gives 3, column 3
// gives 7, and column 5 gives 5 - 2 + 4 = 7.
uint32_t CfgEditItem::NextStop(uint32_t col) const {
  uint32_t first = first_stop(IndentSize);
  if (col < first) return first;
  // With no tab size, any column at or beyond the first stop counts as a stop itself.
  if (TabSize == 0) return col;
  return col - (col - first) % TabSize + TabSize;
}

// Same stops searching left; any column up to the first stop gives 0. With first 3 and TabSize 4:
// column 7 gives 3, column 5 gives 3, and column 9 (remainder 2) gives 7.
uint32_t CfgEditItem::PrevStop(uint32_t col) const {
  uint32_t first = first_stop(IndentSize);
  if (col <= first) return 0;
  if (TabSize == 0) return first;
  uint32_t r = (col - first) % TabSize;
  return r == 0 ? col - TabSize : col - r;
}

// Counts the blanks needed to reach NextStop(col). With first 3 and TabSize 4: column 0 needs 3,
// column 3 needs 4, and column 5 needs 2. A TabSize of 0 past the first stop needs 0.
const char* CfgEditItem::GetIndentBlanks(uint32_t col, uint32_t* length) const {
  uint32_t first = first_stop(IndentSize);
  uint32_t n;
  if (col < first)
    n = first - col;
  else
    n = TabSize ? TabSize - (col - first) % TabSize : 0;
  // The result lives in the shared buffer and is overwritten by the next Blanks call from any
  // item.
  const char* blanks = Blanks(n);
  if (length) *length = *blanks ? n : 0;  // no storage for them: none
  return blanks;
}

// Grows the buffer only when a longer run is asked for and never shrinks it; n + 1 leaves room for
// the terminator.
const char* CfgEditItem::Blanks(uint32_t n) {
  size_t size = static_cast<size_t>(n) + 1;
  if (size > g_blanks_size || g_blanks == nullptr) {
    char* grown = static_cast<char*>(realloc(g_blanks, size));
    // If realloc fails, the old buffer is kept and an empty string is returned, which
    // GetIndentBlanks reports as length 0.
    if (grown == nullptr) return "";
    g_blanks = grown;
    g_blanks_size = size;
  }
  memset(g_blanks, ' ', n);
  g_blanks[n] = '\0';
  return g_blanks;
}

// ------------------------------------------------------------ Edit

bool CfgEdit::differs(const CfgEdit& o) const { return items[0].differs(o.items[0]) || items[1].differs(o.items[1]); }

// Any index other than 0 or 1 gives null.
CfgEditItem* CfgEdit::GetItem(int i) { return (i == 0 || i == 1) ? &items[i] : nullptr; }

const CfgEditItem* CfgEdit::GetItem(int i) const { return (i == 0 || i == 1) ? &items[i] : nullptr; }

// Binary program modes use items[0] and every other mode items[1].
CfgEditItem* CfgEdit::GetItemFor(const CfgFile& file) { return file.IsBinaryFileMode() ? &items[0] : &items[1]; }

void CfgEdit::Load() {
  items[0].Load();
  items[1].Load();
  modified = 0;
}

void CfgEdit::Save() {
  if (!modified) return;
  // One batch covers both item sections, since CfgEditItem::Save holds none of its own.
  CfgProfileBatch batch;
  items[0].Save();
  items[1].Save();
  modified = 0;
}

// ------------------------------------------------------------ Program

bool CfgProgram::differs(const CfgProgram& o) const {
  return options != o.options || StartLine != o.StartLine || LineIncrement != o.LineIncrement;
}

namespace {

// As in the edit table, ShowLineNumber is the one value stored as "True"/"False".
const CfgField<CfgProgram> kProgramFields[] = {
    cfg_on_off("SyntaxCheck", &CfgProgram::options, CfgProgram::SyntaxCheck),
    cfg_on_off("SyntaxColor", &CfgProgram::options, CfgProgram::SyntaxColor),
    cfg_on_off("SpaceDepend", &CfgProgram::options, CfgProgram::SpaceDepend),
    cfg_on_off("AutoIndent", &CfgProgram::options, CfgProgram::AutoIndent),
    cfg_on_off("ReIndent", &CfgProgram::options, CfgProgram::ReIndent),
    cfg_bool("ShowLineNumber", &CfgProgram::options, CfgProgram::ShowLineNumber),
    cfg_int("StartLine", &CfgProgram::StartLine),
    cfg_int("LineIncrement", &CfgProgram::LineIncrement),
};

}  // namespace

void CfgProgram::Load() {
  cfg_load_fields(kProgram, this, kProgramFields);
  modified = 0;
}

void CfgProgram::Save() {
  if (!modified) return;
  CfgProfileBatch batch;
  cfg_save_fields(kProgram, *this, kProgramFields);
  modified = 0;
}

// ------------------------------------------------------------ Debug

CfgDebug::CfgDebug(const CfgDebug& o) : reserved(o.reserved), modified(o.modified), CurrentSession(o.CurrentSession) {}

// Copies only the stored fields and the modified flag; words and environment are not carried over.
CfgDebug& CfgDebug::operator=(const CfgDebug& o) {
  reserved = o.reserved;
  modified = o.modified;
  CurrentSession = o.CurrentSession;
  return *this;
}

bool CfgDebug::differs(const CfgDebug& o) const { return reserved != o.reserved || CurrentSession != o.CurrentSession; }

namespace {

const CfgField<CfgDebug> kDebugFields[] = {
    cfg_int("CurrentSession", &CfgDebug::CurrentSession),
};

}  // namespace

void CfgDebug::Load() {
  cfg_load_fields(kDebug, this, kDebugFields);
  modified = 0;
}

// No batch is held here, unlike the other records; one value is written.
void CfgDebug::Save() {
  if (!modified) return;
  cfg_save_fields(kDebug, *this, kDebugFields);
  modified = 0;
}

namespace {

// Carriage return is not a separator, so it stays inside a word.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Splits a command line into words; a word keeps at most `limit` characters
// (the rest of an over-long word is dropped).
std::vector<std::string> split_words(const char* text, size_t limit) {
  // A null text splits like an empty one and gives no words.
  std::vector<std::string> words;
  const char* p = text ? text : "";
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == '\0') return words;
    std::string word;
    char quote = 0;
    // Inside quotes, separators belong to the word. An unclosed quote runs to the end of the text.
    while (*p && (quote || !is_separator(*p))) {
      char c = *p++;
      if (c == '\\' && *p) {
        c = *p++;
      } else if (quote && c == quote) {
        // The quote characters themselves are dropped, so x"y z" gives the single word xy z, and
        // "" gives an empty word.
        quote = 0;
        continue;
      } else if (!quote && (c == '"' || c == '\'')) {
        // Only a quote of the same kind closes the span; the other kind is an ordinary character
        // inside it.
        quote = c;
        continue;
      }
      // Characters past the limit are dropped, but scanning continues to the word's end so that
      // the next word starts correctly.
      if (word.size() < limit) word += c;
    }
    words.push_back(std::move(word));
  }
}

}  // namespace

void CfgDebug::SplitWords(const char* text) {
  FreeWords();
  words = split_words(text, CFG_WORD_MAX);
}

// Starts from a list of NAME=VALUE entries and applies the assignments in text. The result is
// stored as the single element of words: a block of NUL-terminated entries followed by one more
// NUL.
void CfgDebug::BuildEnvironment(const char* text) {
  std::vector<std::string> entries;
  // A two-byte environment, the state this method leaves behind, means the process environment is
  // copied. Any other string is read as its own NUL-separated list, ending at an empty entry, and
  // an empty string gives an empty start.
  if (environment.size() == 2) {
    for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
  } else {
    for (size_t i = 0; i < environment.size() && environment[i] != '\0';) {
      size_t end = environment.find('\0', i);
      if (end == std::string::npos) end = environment.size();
      entries.push_back(environment.substr(i, end - i));
      i = end + 1;
    }
  }
  for (const std::string& word : split_words(text, CFG_ENV_WORD_MAX)) {
    size_t eq = word.find('=');
    // Words without '=' or with an empty name are skipped.
    if (eq == std::string::npos || eq == 0) continue;
    for (auto it = entries.begin(); it != entries.end();) {
      size_t e = it->find('=');
      // Names match without regard to case and only at equal length, so "PATH=/x" replaces
      // "Path=..." but not "PATHS=...". The new entry is then appended at the end.
      if (e == eq && strncasecmp(it->c_str(), word.c_str(), eq) == 0)
        it = entries.erase(it);
      else
        ++it;
    }
    entries.push_back(word);
  }
  std::string block;
  for (const std::string& entry : entries) {
    block += entry;
    block += '\0';
  }
  block += '\0';
  // With no entries the block would be a single NUL; a second one keeps the usual double-NUL
  // ending.
  if (block.size() < 2) block += '\0';
  // Clearing first makes the block words[0], which GetWord(0) returns.
  FreeWords();
  words.push_back(std::move(block));
  // Resets the start so that the next call begins again from the process environment.
  environment.assign(2, '\0');
}

// The pointer stays valid only until words next changes, through SplitWords, BuildEnvironment or
// FreeWords.
const std::string* CfgDebug::GetWord(int i) const {
  if (i < 0 || i >= static_cast<int>(words.size())) return nullptr;
  return &words[static_cast<size_t>(i)];
}

void CfgDebug::FreeWords() { words.clear(); }

// ------------------------------------------------------------ Colors

namespace {

// regname is joined to "Fg" and "Bg" to form the value names, as in "FgColor_TEXT". The two
// colours are the foreground and the background, in Cfg_RGB form.
const CfgColorEntry kDefaultColors[CfgTotalColors] = {
    {"Color_TEXT", Cfg_RGB(0, 0, 0), Cfg_RGB(255, 255, 255), "Text", "Text"},
    {"Color_BLINK_TEXT", Cfg_RGB(255, 255, 255), Cfg_RGB(0, 128, 128), "Blinking Text", "Blinking Text"},
    {"Color_SELECTION", Cfg_RGB(255, 255, 255), Cfg_RGB(0, 0, 128), "Selection", "Selected Text"},
    {"Color_ERROR", Cfg_RGB(255, 0, 0), Cfg_RGB(255, 255, 255), "Error", "Error"},
    {"Color_COMMENT", Cfg_RGB(0, 128, 0), Cfg_RGB(255, 255, 255), "Comment", "! Comment"},
    {"Color_SUB_FN", Cfg_RGB(128, 0, 128), Cfg_RGB(255, 255, 255), "SUB or FN", "Calculate"},
    {"Color_LABEL", Cfg_RGB(128, 0, 128), Cfg_RGB(255, 255, 255), "Label", "Label:"},
    {"Color_LINE_NUMBER", Cfg_RGB(255, 0, 0), Cfg_RGB(255, 255, 255), "Line Number", "1000"},
    {"Color_PRIMARY_KEY", Cfg_RGB(0, 0, 255), Cfg_RGB(255, 255, 255), "Primary Keyword", "PRINT"},
    {"Color_SECOND_KEY", Cfg_RGB(0, 0, 255), Cfg_RGB(255, 255, 255), "Secondary Keyword", "DATE$"},
    {"Color_OPERATOR", Cfg_RGB(0, 0, 0), Cfg_RGB(255, 255, 255), "Operator", "+ - * / AND OR"},
    {"Color_CONST", Cfg_RGB(0, 0, 0), Cfg_RGB(255, 255, 255), "Constant", "3.141592654"},
    {"Color_STRING", Cfg_RGB(128, 128, 128), Cfg_RGB(255, 255, 255), "String", "\"String\""},
    {"Color_VARIABLE", Cfg_RGB(0, 0, 0), Cfg_RGB(255, 255, 255), "Variable", "Variable$"},
};

}  // namespace

// Every record starts with the built-in colours before any Load.
CfgColors::CfgColors() {
  for (int i = 0; i < CfgTotalColors; ++i) entries[i] = kDefaultColors[i];
}

// Only the colours are compared; names and texts are fixed.
bool CfgColors::differs(const CfgColors& o) const {
  for (int i = 0; i < CfgTotalColors; ++i)
    if (entries[i].fg != o.entries[i].fg || entries[i].bg != o.entries[i].bg) return true;
  return false;
}

void CfgColors::Load() {
  for (CfgColorEntry& e : entries) {
    Cfg_GetColor(kColors, (std::string("Fg") + e.regname).c_str(), &e.fg);
    Cfg_GetColor(kColors, (std::string("Bg") + e.regname).c_str(), &e.bg);
  }
  modified = 0;
}

void CfgColors::Save() {
  if (!modified) return;
  CfgProfileBatch batch;
  for (const CfgColorEntry& e : entries) {
    Cfg_PutColor(kColors, (std::string("Fg") + e.regname).c_str(), e.fg);
    Cfg_PutColor(kColors, (std::string("Bg") + e.regname).c_str(), e.bg);
  }
  modified = 0;
}

// Moves each channel of *first halfway towards 255, so 0 gives 128, 128 gives 192 and 255 stays.
// *second is halved only if every original channel was at least 130, where half of 255 - x stays
// below 63. Black thus gives grey and leaves *second alone, while white stays white and halves
// *second.
void Cfg_HalfBright(CfgColor* first, CfgColor* second) {
  SYS_ASSERT(first);
  SYS_ASSERT(second);
  unsigned channels[3] = {Cfg_Red(*first), Cfg_Green(*first), Cfg_Blue(*first)};
  bool light = true;
  for (unsigned& x : channels) {
    unsigned half = (255 - x) / 2;
    if (half >= 63) light = false;
    x = 255 - half;
  }
  *first = Cfg_RGB(channels[0], channels[1], channels[2]);
  if (light) *second = Cfg_RGB(Cfg_Red(*second) / 2, Cfg_Green(*second) / 2, Cfg_Blue(*second) / 2);
}

// ------------------------------------------------------------ Help

bool CfgHelp::differs(const CfgHelp& o) const {
  return reserved != o.reserved || Url != o.Url || ConfigLocation != o.ConfigLocation || ConfigURL != o.ConfigURL;
}

// The help settings come from the installation through the Sys_ help calls, not from the profile.
// An empty value there leaves the current member unchanged.
void CfgHelp::Load() {
  const char* location = Sys_GetHelpConfigFile();
  if (location && *location) ConfigLocation = location;
  const char* url = Sys_GetHelpUrl();
  if (url && *url) ConfigURL = url;
  modified = 0;
}

void CfgHelp::Save() {
  if (!modified) return;
  Sys_SetHelpConfigFile(ConfigLocation.c_str());
  Sys_SetHelpUrl(ConfigURL.c_str());
  modified = 0;
}

// The result is kept in Url, so the returned reference changes with the next call.
const std::string& CfgHelp::BuildUrl(const char* topic) {
  std::string t = topic ? topic : "";
  // A configured URL wins: ConfigURL + "/" + topic.
  if (!ConfigURL.empty()) {
    Url = ConfigURL + "/" + t;
  } else if (t.find(':') != std::string::npos) {
    // A topic that contains ':' is taken as a complete address.
    Url = t;
  } else {
    std::string dir = ConfigLocation;
    if (dir.size() > 1 && dir[1] == ':') dir[1] = '|';
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos) dir.erase(slash);
    Url = "file://" + dir + "/" + t;
  }
  return Url;
}

// ------------------------------------------------------------ Page setup

bool CfgPageSetup::differs(const CfgPageSetup& o) const {
  return flags != o.flags || PageHeader != o.PageHeader || PageFooter != o.PageFooter || LeftMargin != o.LeftMargin ||
         RightMargin != o.RightMargin || TopMargin != o.TopMargin || BottomMargin != o.BottomMargin ||
         FontSize != o.FontSize;
}

namespace {

const CfgField<CfgPageSetup> kPageSetupFields[] = {
    cfg_on_off("BoldFont", &CfgPageSetup::flags, CfgPageSetup::BoldFont),
    cfg_on_off("LineNumbers", &CfgPageSetup::flags, CfgPageSetup::LineNumbers),
    cfg_string("PageHeader", &CfgPageSetup::PageHeader),
    cfg_string("PageFooter", &CfgPageSetup::PageFooter),
    cfg_int("LeftMargin", &CfgPageSetup::LeftMargin),
    cfg_int("RightMargin", &CfgPageSetup::RightMargin),
    cfg_int("TopMargin", &CfgPageSetup::TopMargin),
    cfg_int("BottomMargin", &CfgPageSetup::BottomMargin),
    cfg_int("FontSize", &CfgPageSetup::FontSize),
};

}  // namespace

void CfgPageSetup::Load() {
  cfg_load_fields(kPageSetup, this, kPageSetupFields);
  modified = 0;
}

void CfgPageSetup::Save() {
  if (!modified) return;
  CfgProfileBatch batch;
  cfg_save_fields(kPageSetup, *this, kPageSetupFields);
  modified = 0;
}

// ------------------------------------------------------------ Windows

void CfgWindowPos::Save(CfgWindow* pWnd) {
  SYS_ASSERT(pWnd);
  CfgPlacement taken;
  // The placement carries its own size, which is filled in before the window is asked.
  taken.length = sizeof(CfgPlacement);
  valid = pWnd->GetPlacement(&taken) ? 1 : 0;
  // If the query fails, valid becomes 0 and the earlier placement is kept but no longer used.
  if (!valid) return;
  // The maximized state is recorded separately so that a restore reopens the window maximized.
  if (pWnd->IsMaximized()) taken.flags |= CFG_WPF_RESTORETOMAXIMIZED;
  placement = taken;
}

void CfgWindowPos::Restore(CfgWindow* pWnd, bool show) const {
  SYS_ASSERT(pWnd);
  if (!valid) return;
  CfgPlacement p = placement;
  // Hiding overrides the stored show state. A stored hidden state is shown when showing is asked
  // for, so a restore never leaves the window invisible by itself.
  if (!show)
    p.showCmd = CFG_SW_HIDE;
  else if (p.showCmd == CFG_SW_HIDE)
    p.showCmd = CFG_SW_SHOW;
  pWnd->SetPlacement(p);
}

void CfgWindowPositions::Load() {
  for (int i = 0; i < CfgTotalWindows; ++i) {
    CfgPlacement p;
    // Only windows with a stored placement become valid; the others keep their state.
    if (Cfg_GetPlacement(kWindowPositions, CfgWindowKeys[i], &p)) {
      entries[i].placement = p;
      entries[i].valid = 1;
    }
  }
  modified = 0;
}

void CfgWindowPositions::Save() {
  if (!modified) return;
  CfgProfileBatch batch;
  // Windows without a valid placement are skipped, so their stored values stay as they were.
  for (int i = 0; i < CfgTotalWindows; ++i)
    if (entries[i].valid) Cfg_PutPlacement(kWindowPositions, CfgWindowKeys[i], entries[i].placement);
  modified = 0;
}

// ------------------------------------------------------------ Settings

void CfgSettings::Load(int screen_width, int screen_height) {
  // Migrate runs first, inside the same batch, so values are moved to their current sections
  // before any record reads them.
  CfgProfileBatch batch;
  Migrate(screen_width, screen_height);
  General.Load();
  Edit.Load();
  Program.Load();
  Debug.Load();
  Colors.Load();
  Help.Load();
  PageSetup.Load();
  WindowPositions.Load();
}

// File is not included; it has no Load or Save of its own.
void CfgSettings::SetModified(bool flag) {
  uint32_t m = flag ? 1 : 0;
  General.modified = m;
  Edit.modified = m;
  Program.modified = m;
  Debug.modified = m;
  Colors.modified = m;
  Help.modified = m;
  PageSetup.modified = m;
  WindowPositions.modified = m;
}

// A new document takes only the AutoSave bit, the mode and the codepage, so General must be loaded
// before this is called.
void CfgSettings::InitFileDefaults() {
  File.flags = General.flags & CfgGeneral::AutoSave;
  File.FileMode = General.NewFileMode;
  File.Codepage = General.Codepage;
}

namespace {

// Drops a stored bar layout: the summary section, then "<prefix>0",
// "<prefix>1", ... up to and including the first whose "barID" is 0 or
// missing.
void drop_bar_layout(const char* summary, const char* prefix) {
  Cfg_DeleteSection(summary);
  // The loop bound caps the walk if no bar ever reports an id of 0.
  for (int i = 0; i < 100000; ++i) {
    std::string section = prefix + std::to_string(i);
    // The id is read before its section is deleted; a missing barID reads as 0 and ends the walk
    // after that section.
    int id = Cfg_GetInt(section.c_str(), "barID");
    Cfg_DeleteSection(section.c_str());
    if (id == 0) break;
  }
}

// A non-empty value is copied to its new place, but the old value is deleted in either case. from
// and to may be the same section.
void move_string(const char* from, const char* key, const char* to, const char* new_key) {
  std::string value = Cfg_GetString(from, key);
  if (!value.empty()) Cfg_PutString(to, new_key, value.c_str());
  Cfg_DeleteValue(from, key);
}

void migrate_old_layout() {
  Cfg_DeleteSection("Recent File List");
  Cfg_DeleteSection("Settings\\Debug");
  for (const char* key :
       {"FgColor_INVERSE_TEXT", "BgColor_INVERSE_TEXT", "FgColor_HALFBRIGHT_TEXT", "BgColor_HALFBRIGHT_TEXT"})
    Cfg_DeleteValue(kColors, key);

  // Help settings moved from the profile to the installation key. Only a
  // configured file counts: the lookup's html-directory fallback is not a
  // setting of the user. Were the fallback taken for one, an installation
  // with an html directory would drop the user's own file with the section
  // below.
  char probe[1024];
  // The old profile value is copied only when the installation key gives no positive result for
  // ConfigFile, so an existing setting there is kept.
  if (Sys_RegQuery("Manuals", "ConfigFile", probe, sizeof probe) <= 0) {
    std::string location = Cfg_GetString("Settings\\Help", "ConfigLocation");
    if (!location.empty()) Sys_SetHelpConfigFile(location.c_str());
  }
  const char* url = Sys_GetHelpUrl();
  if (url == nullptr || *url == '\0') {
    std::string old_url = Cfg_GetString("Settings\\Help", "ConfigURL");
    if (!old_url.empty()) Sys_SetHelpUrl(old_url.c_str());
  }
  // The old section is dropped only after both values have had their chance to move.
  Cfg_DeleteSection("Settings\\Help");

  move_string(kGeneral, "SyntaxCheck", kProgram, "SyntaxCheck");
  // The value is also renamed on the way, from SyntaxColoring to SyntaxColor.
  move_string(kColors, "SyntaxColoring", kProgram, "SyntaxColor");
  Cfg_DeleteValue(kGeneral, "ReloadWorkspace");
  Cfg_DeleteValue(kGeneral, "SaveModifications");

  const char* const edit = "Settings\\Edit";
  const char* const items[] = {"Settings\\Edit\\ProgramFiles", "Settings\\Edit\\TextFiles"};
  // The old shared edit values are copied as text into both item sections, so "On"/"Off" and
  // cursor names carry over unchanged.
  for (const char* key : {"InsertCursorShape", "OverwriteCursorShape", "Overwrite", "LineWrap"}) {
    std::string value = Cfg_GetString(edit, key);
    if (!value.empty())
      for (const char* item : items) Cfg_PutString(item, key, value.c_str());
    Cfg_DeleteValue(edit, key);
  }
  for (const char* key : {"TabSize", "IndentSize"}) {
    int value = Cfg_GetInt(edit, key);
    // Only positive sizes are copied, since a missing value reads as 0. The old value is deleted
    // either way.
    if (value > 0)
      for (const char* item : items) Cfg_PutInt(item, key, value);
    Cfg_DeleteValue(edit, key);
  }

  int servers = Cfg_ListTotal("Server");
  for (int i = 0; i < servers; ++i) {
    std::string entry = Cfg_ListGet("Server", i);
    if (entry.empty()) continue;
    // Each list entry names a section, from which both password values are removed.
    Cfg_DeleteValue(entry.c_str(), "Password");
    Cfg_DeleteValue(entry.c_str(), "PswdMD5");
  }
  int passwords = Cfg_ListTotal("Passwords");
  for (int i = 0; i < passwords; ++i) {
    std::string entry = Cfg_ListGet("Passwords", i);
    // Within each entry's own section, Password is renamed to PswdMD5.
    if (!entry.empty()) move_string(entry.c_str(), "Password", entry.c_str(), "PswdMD5");
  }

  // An empty value and a missing one read alike, so both end up as an empty value that is present.
  for (const char* key : {"LogFlags", "LogFile"})
    if (Cfg_GetString("Diagnostics", key).empty()) Cfg_PutString("Diagnostics", key, "");
  // Written last; from then on Migrate finds the current version and skips this step.
  Cfg_PutInt(kConfiguration, "Version", CFG_VERSION);
}

}  // namespace

void CfgSettings::Migrate(int screen_width, int screen_height) {
  CfgProfileBatch batch;
  // Any stored version other than CFG_VERSION counts as old, including a missing one.
  bool old = Cfg_GetInt(kConfiguration, "Version") != CFG_VERSION;
  int32_t stored_width = 0, stored_height = 0;
  // Without a stored pair, both sizes stay 0, so changed is true and smaller is false.
  Cfg_GetPair(kConfiguration, "ScreenResolution", &stored_width, &stored_height);
  bool changed = stored_width != screen_width || stored_height != screen_height;
  // A shrink in either dimension counts. For example, 1920x1080 stored and 1280x1024 now is
  // smaller; the reverse is only changed.
  bool smaller = screen_width < stored_width || screen_height < stored_height;
  // Bar layouts and window positions recorded under an old version or on a larger screen are
  // dropped before they are loaded.
  if (old || smaller) {
    drop_bar_layout("ToolBars-Summary", "ToolBars-Bar");
    drop_bar_layout("WindowPositions\\ControlBars-Summary", "WindowPositions\\ControlBars-Bar");
    Cfg_DeleteSection(kWindowPositions);
  }
  if (old) migrate_old_layout();
  // The new size is written only when it differs, so an unchanged screen causes no write.
  if (changed) Cfg_PutPair(kConfiguration, "ScreenResolution", screen_width, screen_height);
}

// Returns nullopt when no entry has that name, which keeps a missing variable apart from one whose
// Value is empty.
std::optional<std::string> Cfg_GetEnvironmentValue(const char* name) {
  if (name == nullptr) return std::nullopt;
  int total = Cfg_ListTotal("Environment");
  for (int i = 0; i < total; ++i) {
    std::string entry = Cfg_ListGet("Environment", i);
    // The first entry with that name wins.
    if (Cfg_EntryName(entry.c_str()) == name) return Cfg_GetString(entry.c_str(), "Value");
  }
  return std::nullopt;
}
