// What an auto-save copy holds, kept in a note beside it: the document the
// copy is of (its path, kind, file mode and code page) and the process that
// wrote it. A copy whose process is gone (the environment was killed) is
// named at the next start and opens as the document it was of; the note and
// the copy go together when that document is saved or closed.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class CfgGeneral;

enum class AutoSaveKind { program, text, dialog };

struct AutoSaveNote {
  std::string copy;      // the copy's path
  std::string document;  // the document's own path ("" for a new document)
  std::string title;     // the document's title
  AutoSaveKind kind = AutoSaveKind::text;
  int file_mode = 0;  // program and text documents: their file mode
  int codepage = 1;
  // The version of the document's file the copy's document held (the files
  // layer's text of it, "" when none was known), and a protected program's
  // password digest.
  std::string stamp;
  std::string password;
  pid_t process = 0;               // the process that wrote the copy
  unsigned long long started = 0;  // when it started (clock ticks after boot)
};

// The auto-save copy of one document of any kind: the copy written last
// (or adopted at open), the name of the next one, its note, and its removal
// with the note when the document is saved or closed. What goes into the
// copy is the document's own; one rule tells copies apart: their names,
// compared exactly.
class AutoSaveCopy {
 public:
  // `identity` makes the names of the copies of documents without a file
  // unique (CfgGeneral::NewDocumentIdentity); the traces name the copy's
  // document class `owner`.
  AutoSaveCopy(unsigned long identity, const char* owner) : identity_(identity), owner_(owner) {}
  ~AutoSaveCopy() { Remove(); }
  AutoSaveCopy(const AutoSaveCopy&) = delete;
  AutoSaveCopy& operator=(const AutoSaveCopy&) = delete;

  // The copy written last or adopted; "" for none.
  const std::string& Name() const { return name_; }
  // When it was written or adopted (0: none).
  time_t Time() const { return time_; }
  // Where the next copy of the document at `document` ("" for a new one)
  // goes under `general`'s auto-save folder; "" when it has none.
  std::string NextName(const CfgGeneral& general, const std::string& document) const;
  // Whether `name` is this document's own copy (a copy written there may
  // replace it).
  bool IsOwn(const std::string& name) const { return !name.empty() && name == name_; }
  // The copy `note.copy` has been written: its note tells a later start what
  // it is of (the version of the document's file among it), a copy under
  // another name goes with its note, and `note.copy` is the copy now. False
  // when the note could not be written.
  bool Written(const AutoSaveNote& note);
  // A copy left behind, opened as its document: the document's copy until
  // it is saved or closed, its note claimed for this process.
  void Adopt(const AutoSaveNote& note);
  // Deletes the copy and its note; nothing without one.
  void Remove();

 private:
  unsigned long identity_;
  const char* owner_;
  std::string name_;
  time_t time_ = 0;
};

// The name of the note beside a copy.
std::string AutoSave_NoteName(const std::string& copy);
// Writes the note of `note.copy` for this process (private to the user,
// replaced whole); false when it could not be written.
bool AutoSave_WriteNote(AutoSaveNote note);
// The note beside a copy; none when there is no readable one.
std::optional<AutoSaveNote> AutoSave_ReadNote(const std::string& copy);
// Removes a copy and its note.
void AutoSave_RemoveCopy(const std::string& copy);
// The start time of a running process (0 when it runs no more).
unsigned long long AutoSave_ProcessStart(pid_t pid);

// The copies in `folder` that no running process keeps: those whose note
// names a writer that is gone. By name.
std::vector<AutoSaveNote> AutoSave_LeftBehind(const std::string& folder);

// True when the folder of a local document no longer exists (its copy
// cannot be saved where it was).
bool AutoSave_FolderGone(const std::string& document);
// The lines that name the copies left behind in `folder` at a start, with
// how to keep or discard each.
std::string AutoSave_Report(const std::string& folder, const std::vector<AutoSaveNote>& copies);
