// What an auto-save copy holds, kept in a note beside it: the document the
// copy is of (its path, kind, file mode and code page) and the process that
// wrote it. A copy whose process is gone (the environment was killed) is
// named at the next start and opens as the document it was of; the note and
// the copy go together when that document is saved or closed.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

enum class AutoSaveKind { program, text, dialog };

struct AutoSaveNote {
  std::string copy;      // the copy's path
  std::string document;  // the document's own path ("" for a new document)
  std::string title;     // the document's title
  AutoSaveKind kind = AutoSaveKind::text;
  int file_mode = 0;  // program and text documents: their file mode
  int codepage = 1;
  pid_t process = 0;               // the process that wrote the copy
  unsigned long long started = 0;  // when it started (clock ticks after boot)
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
