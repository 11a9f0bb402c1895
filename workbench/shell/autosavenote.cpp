/*
 * Writes and reads the key=value note kept beside each auto-save copy, tracks one document's
 * current copy in AutoSaveCopy, and finds copies whose writer is gone. A note records the writer's
 * pid and its start time from /proc. A copy counts as left behind only when that pid no longer
 * runs with that start time, so a reused pid cannot hide it. AutoSaveCopy::Written follows each
 * new copy and deletes the previous one if its name differs. Adopt claims a left-behind copy by
 * rewriting its note for this process, and Remove deletes the copy and the note together.
 * AutoSave_LeftBehind feeds the list that AutoSave_Report turns into the start-up text.
 */
#include "workbench/shell/autosavenote.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/atomicfile.h"
#include "platform/dirpath.h"
#include "workbench/base/diag.h"
#include "workbench/base/settings/config.h"

namespace {

// A note's path is the copy's path plus this ending, so notes end in ".AutoSave.note" and never
// match the copy ending when a folder is scanned.
constexpr const char* kNoteTail = ".note";
constexpr const char* kCopyTail = ".AutoSave";
// The field of /proc/PID/stat after the command's ")" that holds the start
// time (the 22nd of the line, the 20th after the command).
constexpr int kStartField = 20;

// Every kind other than program and dialog is written as "text", which is also the reader's
// fallback.
const char* KindName(AutoSaveKind kind) {
  switch (kind) {
    case AutoSaveKind::program: return "program";
    case AutoSaveKind::dialog: return "dialog";
    default: return "text";
  }
}

// A value on one line: backslashes and line feeds escaped.
std::string Escaped(const std::string& text) {
  // A backslash is doubled and a line feed becomes a backslash followed by n, so each value stays
  // on its own line and Unescaped can reverse both.
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// A backslash takes the next character literally, except n, which becomes a line feed. A backslash
// that ends the text is kept as it is.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// The text must be strictly longer than the tail, so a file named only ".AutoSave" is not a copy.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

std::string AutoSave_NoteName(const std::string& copy) { return copy + kNoteTail; }

// The command name sits in parentheses and may contain blanks or ")", so parsing starts after the
// last ")". A process that is gone, an unreadable file, or too few fields all give 0.
unsigned long long AutoSave_ProcessStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const size_t end = line.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 1));
  std::string field;
  // The loop body is empty on purpose: each test reads one field, so afterwards field holds the
  // kStartField-th one. The stream has failed if the line had fewer fields.
  for (int i = 0; i < kStartField && fields >> field; ++i) {
  }
  return fields ? std::strtoull(field.c_str(), nullptr, 10) : 0;
}

// The note is taken by value because its process and start time are overwritten with this
// process's. Whatever the caller put there is ignored. The Stamp and Password lines are written
// only when they are non-empty.
bool AutoSave_WriteNote(AutoSaveNote note) {
  note.process = getpid();
  note.started = AutoSave_ProcessStart(note.process);
  std::string text;
  text += "Document=" + Escaped(note.document) + "\n";
  text += "Title=" + Escaped(note.title) + "\n";
  text += std::string("Kind=") + KindName(note.kind) + "\n";
  text += "FileMode=" + std::to_string(note.file_mode) + "\n";
  text += "Codepage=" + std::to_string(note.codepage) + "\n";
  if (!note.stamp.empty()) text += "Stamp=" + Escaped(note.stamp) + "\n";
  if (!note.password.empty()) text += "Password=" + Escaped(note.password) + "\n";
  text += "Process=" + std::to_string(note.process) + "\n";
  text += "Started=" + std::to_string(note.started) + "\n";
  const std::string name = AutoSave_NoteName(note.copy);
  // The last argument tells atomic_write_private_copy whether a note already exists at that name.
  // Only a return of 0 counts as written.
  return atomic_write_private_copy(name.c_str(), text.data(), text.size(), access(name.c_str(), F_OK) == 0) == 0;
}

// A value is split at the first "=", so it may contain "=". Lines without "=" are skipped and
// unknown keys are ignored. Keys that are absent keep the struct defaults, such as codepage 1. A
// file with no key=value line at all counts as no note.
std::optional<AutoSaveNote> AutoSave_ReadNote(const std::string& copy) {
  std::ifstream in(AutoSave_NoteName(copy), std::ios::binary);
  if (!in) return std::nullopt;
  AutoSaveNote note;
  note.copy = copy;
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    any = true;
    if (key == "Document")
      note.document = Unescaped(value);
    else if (key == "Title")
      note.title = Unescaped(value);
    else if (key == "Kind")
      note.kind = value == "program"  ? AutoSaveKind::program
                  : value == "dialog" ? AutoSaveKind::dialog
                                      : AutoSaveKind::text;
    else if (key == "FileMode")
      note.file_mode = std::atoi(value.c_str());
    else if (key == "Codepage")
      note.codepage = std::atoi(value.c_str());
    else if (key == "Stamp")
      note.stamp = Unescaped(value);
    else if (key == "Password")
      note.password = Unescaped(value);
    else if (key == "Process")
      note.process = static_cast<pid_t>(std::atol(value.c_str()));
    else if (key == "Started")
      note.started = std::strtoull(value.c_str(), nullptr, 10);
  }
  if (!any) return std::nullopt;
  return note;
}

// The configuration picks the path, and identity_ is what keeps the names of new documents' copies
// apart.
std::string AutoSaveCopy::NextName(const CfgGeneral& general, const std::string& document) const {
  return general.GetAutoSaveFile(document.c_str(), identity_);
}

// The note is written first. A previous copy under a different name is then deleted with its note,
// while one under the same name was just overwritten and is kept. name_ and time_ move to the new
// copy even when the note failed, and the result reports only the note.
bool AutoSaveCopy::Written(const AutoSaveNote& note) {
  const bool noted = AutoSave_WriteNote(note);
  if (!noted) Diag_Trace('D', 1, "%s::OnAutoSave() failed to write the note of: %s", owner_, note.copy.c_str());
  if (!name_.empty() && !IsOwn(note.copy)) {
    if (unlink(name_.c_str()) != 0)
      Diag_Trace('D', 1, "%s::OnAutoSave() failed to delete previous auto-save file: %s, file: %s", owner_,
                 std::strerror(errno), name_.c_str());
    // A failure to remove the old note is not traced.
    unlink(AutoSave_NoteName(name_).c_str());
  }
  name_ = note.copy;
  time_ = time(nullptr);
  return noted;
}

// Rewriting the note stamps this pid and start time into it, so AutoSave_LeftBehind skips the copy
// in any environment while this process runs.
void AutoSaveCopy::Adopt(const AutoSaveNote& note) {
  name_ = note.copy;
  time_ = time(nullptr);
  // The copy is this environment's now: neither a later start nor one
  // running beside names it as left behind while it is open here.
  if (!AutoSave_WriteNote(note)) Diag_Trace('D', 1, "%s::Recover() failed to claim: %s", owner_, note.copy.c_str());
}

// Clearing name_ makes repeated calls, including the one from the destructor, do nothing.
void AutoSaveCopy::Remove() {
  if (name_.empty()) return;
  Diag_Trace('D', 2, "%s::DeleteAutosaveFile() deleting file: %s", owner_, name_.c_str());
  if (unlink(name_.c_str()) != 0)
    Diag_Trace('D', 1, "%s::DeleteAutosaveFile() failed: %s, file: %s", owner_, std::strerror(errno), name_.c_str());
  unlink(AutoSave_NoteName(name_).c_str());
  name_.clear();
  time_ = 0;
}

// An empty path does nothing, and failures of either unlink are ignored.
void AutoSave_RemoveCopy(const std::string& copy) {
  if (copy.empty()) return;
  unlink(copy.c_str());
  unlink(AutoSave_NoteName(copy).c_str());
}

// A folder that cannot be opened gives an empty list. A copy without a note is skipped.
std::vector<AutoSaveNote> AutoSave_LeftBehind(const std::string& folder) {
  std::vector<AutoSaveNote> left;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return left;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!EndsWith(name, kCopyTail)) continue;
    const std::string copy = folder + (folder.ends_with('/') ? "" : "/") + name;
    // A copy without a note may be a running environment's of an older
    // build: it is not named.
    std::optional<AutoSaveNote> note = AutoSave_ReadNote(copy);
    if (!note) continue;
    // A note whose pid or start time is 0 is always treated as left behind, because no comparison
    // can show its writer still runs.
    if (note->process != 0 && note->started != 0 && AutoSave_ProcessStart(note->process) == note->started)
      continue;  // a running environment's own copy
    left.push_back(std::move(*note));
  }
  closedir(dir);
  // Sorting by full path keeps the report order independent of the order readdir returns.
  std::sort(left.begin(), left.end(), [](const AutoSaveNote& a, const AutoSaveNote& b) { return a.copy < b.copy; });
  return left;
}

bool AutoSave_FolderGone(const std::string& document) {
  // A server's folders are the server's to tell; a new document has none.
  if (document.empty() || DirUtil_IsServerPath(document.c_str())) return false;
  // A document path with no folder part is looked up in the current directory. Failing stat or a
  // non-directory counts as gone.
  std::string folder = DirUtil_GetDir(document);
  if (folder.empty()) folder = ".";
  struct stat st {};
  return stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// Each copy is listed by the part after its last "/", followed by its document's path when it has
// one, and a warning when that document's folder is gone.
std::string AutoSave_Report(const std::string& folder, const std::vector<AutoSaveNote>& copies) {
  std::string text = "Changes that were never saved were kept in the folder " + folder +
                     " when the environment ended. Open a copy to go on with it as the document it was of; saving "
                     "that document removes the copy. To discard a copy, open it and close it without saving.\n";
  for (const AutoSaveNote& note : copies) {
    const size_t slash = note.copy.rfind('/');
    text += "  " + (slash == std::string::npos ? note.copy : note.copy.substr(slash + 1));
    if (!note.document.empty()) text += "  (" + note.document + ")";
    if (AutoSave_FolderGone(note.document))
      text += "  - its folder no longer exists: save it elsewhere with Save As, or close it without saving";
    text += "\n";
  }
  return text;
}
