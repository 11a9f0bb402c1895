// The program document without windows: the text of a program file or a
// plain text file in a text object, read and written through the file
// access layer (local or program-server paths alike), with the program it
// compiles into, its segment table, breakpoint marks, auto-save copy and
// titles. The windowed document wraps it; everything it needs of the
// windows around it (status bar, Build tab, password dialogs, Save As,
// the debugger's path names) goes through ProgDocHost.
//
// File modes: 1 to 3 program files (revision 0, 1, 2 of the program file),
// 4 to 6 text with CR LF, LF or CR line ends; 0 asks for the mode by name
// (".PROG" is a program file, anything else text with CR LF).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbench/base/settings/config.h"
#include "workbench/editor/txtobj.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/textasread.h"
#include "workbench/programs/yqapi.h"
#include "workbench/shell/autosavenote.h"

class CfgBreakpoint;
class CfgBreakpoints;
class FileBuffer;
class FileFaults;

class ProgDocHost {
 public:
  virtual ~ProgDocHost() = default;
  virtual void StatusText(const std::string& text) { (void)text; }
  // The status bar's progress: shown with a text and an upper bound (an
  // empty text ends it; a message ends it too), moved to a position.
  virtual void ShowProgress(const std::string& text, int64_t upper) {
    (void)text;
    (void)upper;
  }
  virtual void StepProgress(int64_t position) { (void)position; }
  virtual void StatusError(const std::string& text) { (void)text; }
  // The Build tab of the output pane: cleared for a file name, a line with
  // the ident of the text line it is about (0 for none), brought forward.
  virtual void BuildClear(const std::string& file_name) { (void)file_name; }
  virtual void BuildAppend(const std::string& text, uint32_t line_ident) {
    (void)text;
    (void)line_ident;
  }
  virtual void BuildShow() {}
  // Asks for the password of the program in `file_name`: false when
  // cancelled, else its digest text and whether to keep it in the password
  // list.
  virtual bool AskPassword(const std::string& file_name, std::string* digest, bool* remember) {
    (void)file_name;
    (void)digest;
    (void)remember;
    return false;
  }
  virtual void RememberPassword(const std::string& digest) { (void)digest; }
  // The explorer's Save As window: the chosen path, or "" when cancelled.
  virtual std::string SaveAs(const std::string& directory, const std::string& title) {
    (void)directory;
    (void)title;
    return std::string();
  }
  // A file's name as the debug target knows it; false when the target
  // cannot reach the file (no session, or a server file in a local one).
  virtual bool TranslatePath(const std::string& path, std::string* target) {
    (void)path;
    (void)target;
    return false;
  }
  // The segment table was rebuilt (the cross reference shows it).
  virtual void SegmentsChanged() {}
  // The number of the next new document's title ("Prog%d", "Text%d"): one
  // count for the documents of both kinds; by default the host's own.
  virtual int NextUntitled() { return ++untitled_; }

 private:
  int untitled_ = 0;
};

// One segment of the compiled or loaded program.
struct ProgDocSegment {
  uint16_t number = 0;      // 0 the main segment
  std::string name;         // "main", "SUB name", ...
  uint32_t start_line = 0;  // index of its first text line
};

class ProgDocModel {
 public:
  // `config` is the global configuration the document copies.
  ProgDocModel(ProgDocHost* host, const CfgSettings& config);
  ~ProgDocModel();  // deletes the auto-save copy
  ProgDocModel(const ProgDocModel&) = delete;
  ProgDocModel& operator=(const ProgDocModel&) = delete;

  // ---- life ----
  // An empty document (one empty line) of the mode asked for (0: the
  // configured new-file mode, or by name when `path` is given), titled
  // "Prog%d" or "Text%d" from one count shared by both kinds. `path` and
  // Open's are a document's path (DirUtil_DocumentPath), taken as given.
  void NewDocument(int mode, const char* path = nullptr);
  // Reads a file in the mode asked for (0: by name); false after the reason
  // was shown (the document then holds nothing of it).
  bool Open(const char* path, int mode);
  // Reads the debugged program's file through the debug session's exchange
  // as a program file; `debug_name` is how the target names it.
  bool OpenDebugFile(class SrvQueue* debug, const char* debug_name);
  // Puts the lines of a text (LF separated, a CR before the LF dropped) in
  // place of the document's, clean and without undo: the text a test or a
  // benchmark works on.
  void SetText(const std::string& text);
  // Saves under `path` (empty: asks through Save As), which becomes a
  // document's path (DirUtil_DocumentPath); false when it failed
  // or was cancelled, the document then stays modified.
  bool Save(const std::string& path);
  // Why the last save wrote nothing, as the status bar said it ("" after a
  // save that wrote the file, or one the user stopped).
  const std::string& SaveFailure() const { return failure_; }
  // Writes the auto-save copy when a location is set (a program's lines
  // with CR LF, a text's with its own line ends) and the note of what it
  // is of.
  void OnAutoSave();
  // Takes the document an auto-save copy left behind is of: the copy's
  // lines, modified, in the document's mode and under its name; the copy
  // stays until the document is saved or closed. False when it could not
  // be read.
  bool Recover(const AutoSaveNote& note);
  // Modified since the last save and changed since the last auto-save copy.
  bool NeedsAutoSave() const { return IsModified() && !text_.TestFlag(TextObj_VALID); }
  // A modified document's copy, written now when it changed since the last
  // one; its name, "" when there is none.
  std::string WriteCopyNow();
  void DeleteAutosaveFile();

  // ---- program ----
  // Compiles the text into the program; the number of errors.
  int Compile();
  // Checks a line the caret left after it was changed (program files with
  // the syntax check on): a refused line shows "line N: text" as a status
  // error and gets the error mark; an accepted one loses the mark and takes
  // its listed form as one undoable change. False for a refused line.
  bool CheckLine(uint32_t line_idx);
  // The program line number of the debug stop shown (0: none).
  void SetStopLine(uint32_t line_number) { stop_line_ = line_number; }
  uint32_t StopLine() const { return stop_line_; }
  // Fills the file record that the document information shows: the name
  // ("(New File)" without one), "%u Bytes (%u Lines)", the status
  // ("Initial", "Read-only", "Saved: time", "Modified" with ", Auto-Saved:
  // time") and the read-only flag of the text.
  void FillFileRecord();
  // Takes the document's settings again (after the document information or
  // the Application Properties): the edit settings of the mode, and the
  // file record's read-only flag on the text. Gives the auto-save interval
  // in minutes: the configured time-out when auto-save is on in both the
  // General and the file record, else 0.
  int ApplySettings();
  // Follows the application's auto-save settings (on or off, folder and
  // time-out) after the Application Properties changed them.
  void TakeAutoSaveSettings(const CfgGeneral& general);
  // Follows the application's Program settings (checking, colouring,
  // indenting and the numbering of the next compile and save) after the
  // Application Properties changed them: one rule for every open program.
  void TakeProgramSettings(const CfgProgram& program);
  // The segment table of the last load or compile.
  const std::vector<ProgDocSegment>& Segments() const { return segments_; }

  // ---- breakpoints ----
  // True when a breakpoint may sit on the line: a program file's line that
  // holds a stored program line.
  bool CanToggleBreakpoint(uint32_t line_idx) const;
  // Flips the line's mark and marks the stored list changed.
  bool ToggleBreakpoint(uint32_t line_idx, CfgBreakpoints* stored);
  // Where Run to Cursor stops for a line: the line itself when it holds a
  // stored program line; for a line typed since (not stored yet) the next
  // stored line, when the stored lines around it are of one segment (or
  // none comes before it). Null when there is no such place.
  TextLine* RunToLine(uint32_t line_idx);
  // Marks the lines of the stored breakpoints of this file; breakpoints
  // whose line no longer exists leave the list.
  void MarkBreakpoints(CfgBreakpoints* stored);
  // Takes the mark of a breakpoint of this file off its line; false when
  // no line of this file carried it.
  bool DropBreakpointMark(const CfgBreakpoint& breakpoint);
  // Takes every breakpoint mark off; false when no line carried one.
  bool ClearBreakpointMarks();
  // Whether a line carries a breakpoint mark.
  bool HasBreakpointMark() const;
  // Puts Run to Cursor's mark (a temporary breakpoint for one run) on a
  // line of this document's text, one RunToLine gave; false when it was
  // there already.
  bool MarkRunTo(TextLine* line);
  // Takes Run to Cursor's mark off; false when no line carried it.
  bool ClearRunToMarks();
  // Brings the list up to date with this file's marks (program files with
  // a name only; the list of another kind of document stays as it is): one
  // breakpoint per marked line, with the debug target's name and the
  // segment's name; a line marked for Run to Cursor alone gives a temporary
  // one. A breakpoint a mark still stands for stays as it is (what shows it
  // keeps it); those of the file without a mark go.
  // The list marks itself changed (to be written to the profile) when this
  // changed it.
  void StoreBreakpoints(CfgBreakpoints* list);
  // The stored list a save brings up to date: a save (a compile first)
  // may give the lines other numbers, and what is stored is where the
  // marks stand in the file written. Null: none.
  void KeepBreakpointsIn(CfgBreakpoints* stored) { breakpoints_ = stored; }
  // The text line of a segment's program line, or null.
  TextLine* FindLine(uint16_t segment, uint16_t line_number);
  // Where a line stands in the file at the document's path: its segment
  // (high 16 bits) and program line number; nothing for a line the file
  // does not hold. A compile gives the lines new numbers, which are the
  // file's only once it is saved: until then each line keeps the number
  // it has in the file, and breakpoints are stored and marked by it.
  std::optional<uint32_t> FileLineKey(const TextLine& line) const;

  // ---- names and state ----
  int FileMode() const { return config_.File.FileMode; }
  void SetFileMode(int mode);
  bool IsProgramFile() const { return Cfg_IsBinaryFileMode(config_.File.FileMode); }
  const std::string& PathName() const { return path_; }
  const std::string& DebugName() const { return debug_name_; }
  // How the debug target names this document's file (a stop in it).
  void SetDebugName(const std::string& name) { debug_name_ = name; }
  const std::string& Title() const { return title_; }
  // The title, and " *" while modified.
  std::string FrameTitle() const;
  bool IsModified() const { return text_.IsModified(); }
  TextObj& Text() { return text_; }
  CfgSettings& Config() { return config_; }
  YqApiProgram* Program() { return program_.get(); }
  const std::string& AutoSaveName() const { return copy_.Name(); }
  // Hands the saves and auto-save copies a test's plan of which system call
  // fails (platform/filefaults.h); null for none.
  void SetFileFaults(FileFaults* faults) { faults_ = faults; }
  // The largest file Open and OpenDebugFile read (DIR_OPEN_LIMIT unless a
  // test lowers it).
  void SetOpenLimit(uint32_t bytes) { open_limit_ = bytes; }

 private:
  bool LoadProgram(FileBuffer& file, const std::string& path);
  bool LoadText(FileBuffer& file);
  // The lines of a text file into the text, without the blank lines at its
  // end, and one empty line last.
  void ReadTextLines(FileBuffer& file);
  // The lines of file (its bytes at data, or their copy at copy when not
  // null) appended to the text; true when the text refers to the buffer.
  bool ReadLinesFrom(FileBuffer& file, const char* data, char* copy, const CfgEditItem& edit);
  // The questions a save asks before it writes: a program protected by a
  // password saved in a format that cannot keep it, a file another program
  // changed since it was read or saved here. False when the save stops.
  bool ConfirmPasswordDropped(const std::string& path);
  bool ConfirmOverwrite(const std::string& path);
  // The program's image into `file`; false when it could not be made.
  bool WriteProgram(DirSaveFile& file);
  // Writes the text's file (TextAsRead::Write); what the file holds then.
  TextAsRead WriteTextLines(DirSaveFile& file);
  bool Read(std::unique_ptr<FileBuffer> file, const std::string& path, int mode);
  bool UnlockProgram(const std::string& path);
  void SetTextLines(const std::vector<std::string>& lines);
  void RebuildSegments();
  // The text the compiler takes of a line (in QX Roman-8), and a listed
  // line in the document's code page.
  std::string CompileText(const TextLine* line) const;
  void ListedText(std::string& listed) const;
  // The whole line, colour switches included, gives way to its listed form.
  static void PutListed(TextLine* line, const std::string& listed);
  // Hands the program the indentation of the document's settings, at level 0.
  void SetUpIndentation();

  // What the last compile refused: the number of errors and the first of
  // them with its line (0: none, as for an empty program).
  struct CompileError {
    unsigned long count = 0;
    uint32_t line = 0;
    std::string text;
    // "2 errors, the first in line 3: text" ("1 error: text" without a line).
    std::string Describe() const;
  };
  // Keeps the first error of a compile.
  void NoteError(uint32_t position, const std::string& text);

  ProgDocHost* host_;
  CfgSettings config_;
  std::string path_, debug_name_, title_;
  TextObj text_;
  std::unique_ptr<YqApiProgram> program_;
  YqApiIndent indent_;
  std::vector<ProgDocSegment> segments_;
  time_t save_time_ = 0;
  AutoSaveCopy copy_;
  uint32_t stop_line_ = 0;
  CompileError first_error_;
  std::string failure_;
  FileFaults* faults_ = nullptr;
  uint32_t open_limit_;
  // The version of the file at path_ that the document read or last wrote.
  DirFileStamp stamp_;
  CfgBreakpoints* breakpoints_ = nullptr;
  // The keys (FileLineKey) of the lines by ident, taken at the first
  // compile after the file was read or written; empty with
  // `renumbered_` false while the lines' own numbers are the file's.
  std::unordered_map<uint32_t, uint32_t> file_keys_;
  bool renumbered_ = false;
  // Before a compile gives the lines new numbers: the numbers they have in
  // the file are kept, until it is written with the new ones.
  void KeepFileNumbers();
  // The lines' numbers are the file's from here on.
  void NumbersAreTheFiles() {
    file_keys_.clear();
    renumbered_ = false;
  }
  TextAsRead as_read_;
};
