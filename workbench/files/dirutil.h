// The environment's file access: listing directories, reading whole files
// and saving whole files, alike for local paths and for paths on a program
// server ("host://path", the host naming an entry of the profile list
// "Server"). The path helpers and file kinds are platform/dirpath.h.
//
// Failures are shown to the user (through the shell's boxes) where they
// happen, with a caption numbering the failing step ("Open File [1]" to
// "Open File [5]", "Save File [1]" to "Save File [3]"); the call then gives
// null, or Commit throws CUserException. A failure of the server link itself
// is reported by the link.
//
// Every call here may wait for a server's reply in a nested event loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dirpath.h"
#include "workbench/shell/docrules.h"

class FileFaults;
class SrvQueue;

// ------------------------------------------------------------ entries

// Mode bits of an entry (the permission bits are those of the file).
enum : uint32_t {
  DIRENTRY_FOLDER = 0x4000,
  DIRENTRY_FILE = 0x8000,
  DIRENTRY_READABLE = 0x124,
  DIRENTRY_WRITABLE = 0x092,
  DIRENTRY_EXECUTABLE = 0x049,
  DIRENTRY_HAS_SUBFOLDERS = 0x1000000,
};

// Listing modes (int16 on the wire).
enum : int {
  DIRLIST_ALL = 0,
  DIRLIST_FILES = 1,       // files only
  DIRLIST_FOLDERS = 2,     // folders only
  DIRLIST_ONE_FOLDER = 3,  // at most one folder: does a folder have subfolders?
};

class DirEntry {
 public:
  DirEntry() = default;
  virtual ~DirEntry() = default;
  DirEntry(const DirEntry&) = delete;
  DirEntry& operator=(const DirEntry&) = delete;

  // The second name of a server's link entry, else null.
  virtual const char* GetTarget() const { return nullptr; }
  // True for an entry made from a name alone.
  virtual bool IsPseudo() const { return false; }

  std::string name, owner, group;  // owner and group empty locally
  uint32_t size = 0;               // bytes
  uint32_t time = 0;               // modification, seconds since 1970; 0 unknown
  uint32_t mode = 0;
};

// An entry the explorer makes for an item it lists itself.
class DirEntry_Named : public DirEntry {
 public:
  explicit DirEntry_Named(std::string entry_name) { name = std::move(entry_name); }
  bool IsPseudo() const override { return true; }
};

// A server's link entry: a name and the name it stands for.
class DirEntry_Link : public DirEntry {
 public:
  const char* GetTarget() const override { return target.c_str(); }
  std::string target;
};

// ------------------------------------------------------------ listings

class DirList {
 public:
  DirList() = default;
  virtual ~DirList() = default;
  DirList(const DirList&) = delete;
  DirList& operator=(const DirList&) = delete;
  // The next entry, or null at the end.
  virtual std::unique_ptr<DirEntry> Next() = 0;
};

// A local folder, in name order: folders and regular files only (links
// followed), names beginning "." left out, names matched by the shell
// pattern (empty: every name). The has-subfolders bit is probed, except on
// network and removable file systems, where every folder gets it.
class DirList_Local : public DirList {
 public:
  DirList_Local(std::string directory, std::string pattern, int mode);
  ~DirList_Local() override;
  std::unique_ptr<DirEntry> Next() override;

 private:
  bool Open();

  std::string directory_, pattern_;
  int mode_;
  bool skip_probe_ = false;
  bool opened_ = false;
  bool done_ = false;
  std::unique_ptr<struct DirList_LocalNames> names_;
};

// The entries of a server's listing reply. A kind other than 0 to 2 is a
// protocol failure that ends the listing; names holding "/" and the names
// "." and ".." are left out.
class DirList_Remote : public DirList {
 public:
  explicit DirList_Remote(std::unique_ptr<SrvQueue> reply);
  ~DirList_Remote() override;
  std::unique_ptr<DirEntry> Next() override;
  // True once Next has read the listing's end (kind 0), false when the
  // listing ended by a failure.
  bool Complete() const { return complete_; }

 private:
  std::unique_ptr<SrvQueue> queue_;
  bool complete_ = false;
};

// A listing of `directory` (local, or through the server: its top level
// when the path on the server is empty); null after the failure was shown.
// `context` groups the exchange for cancelling.
std::unique_ptr<DirList> DirList_Open(const char* directory, const char* pattern, int mode, uint32_t context);

// True when a file of that name exists (a regular file locally; on a server
// a file entry of its folder with exactly that name).
bool DirUtil_FileExists(const char* path, uint32_t context = 0);
// The path of the file a user named, as a document keeps it: a local name
// made absolute against the current folder, its "." and ".." folded and
// repeated "/" made one, with its exact name (names differ by case here, so
// the name stays as typed); a server path in its normal form. Links are not
// followed. Every open takes this once, where the name enters, and compares
// and reads by the result.
std::string DirUtil_DocumentPath(const std::string& named);

// ------------------------------------------------------------ file identity

// What a look at a path found there.
enum class DirFileSeen : uint8_t {
  untold,       // it cannot be told (a server that refuses the listing)
  unreachable,  // the link to the path's server failed; the link said so
  absent,       // no file is there
  present,      // a file is there
};

// Which version of a file a document holds, as it was when the document
// read or last wrote it. A local file's version is its device and inode,
// its size and its modification time to the nanosecond; a server file's is
// what the server's listing of its folder tells of its entry: its size and
// its modification time in seconds (no device, inode or nanoseconds). The
// version is not known when the link cannot tell it: the listing was
// refused or failed, the entry is a link (its time is the link's, not the
// file's), or the server gives no time. A save never takes an unknown
// version for an unchanged file: it asks. A file the document does not
// hold at all (a new document given a path, an import under the name it
// is saved as) is asked about before a save replaces it.
struct DirFileStamp {
  // The document holds the file at the path: it read or wrote it there,
  // took it as it was (DirUtil_FileStamp), or its user chose to replace it.
  bool held = false;
  // The fields below are the file's version.
  bool known = false;
  // What the look at the path found (a known version: present).
  DirFileSeen seen = DirFileSeen::untold;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtime_sec = 0;
  int64_t mtime_nsec = 0;
  bool operator==(const DirFileStamp&) const = default;
};

// The stamp of the file at path now, held: locally the file's status (a
// link followed); on a server its entry in the listing of its folder
// (request 61, or 60 for the top level), asked quietly: a refused listing
// shows nothing, a failed link is reported by the link. The version is
// unknown when there is no such file or it cannot be told. A null or empty
// path gives a stamp not held.
DirFileStamp DirUtil_FileStamp(const char* path, uint32_t context = 0);
// Whether the file at path is there (locally a regular file; on a server a
// file entry of its folder by that name, its case as the server's listing
// matches it), and whether that can be told.
DirFileSeen DirUtil_FileSeen(const char* path, uint32_t context = 0);
// The question before a save replaces a file its document does not hold.
inline constexpr const char* DIRUTIL_ASK_REPLACE = DOC_ASK_REPLACE;
// The one version check, made before a save writes path with the stamp the
// document recorded of the file there (a stamp not held when the document
// does not hold that file). It looks at the file there now: no file there,
// free; the link to its server failed (and said so), unreachable. A file
// the document does not hold (or one that came where there was none when
// the document took the path), exists; the file it holds, changed when the
// file there now is another version than the one recorded (another program
// changed or replaced it since), unknown when either version cannot be
// told, else free.
DocReplace DirUtil_CheckReplace(const char* path, const DirFileStamp& recorded);
// The one step before a save writes path: the version check, and the
// shell's question about what it found (Doc_ConfirmReplace). False when the
// save is to stop; the document then keeps its changes.
bool DirUtil_ConfirmOverwrite(const char* path, const DirFileStamp& recorded);
// The version a stamp names, as an auto-save note keeps it ("" for a stamp
// not held; a held one that is not known says whether no file was there or
// its version could not be told), and back: a text that names none gives
// `otherwise`.
std::string DirUtil_StampText(const DirFileStamp& stamp);
DirFileStamp DirUtil_StampFromText(const std::string& text, const DirFileStamp& otherwise);

// ------------------------------------------------------------ reading

// Separator kinds of a file's lines.
enum : int {
  DIRSEP_NONE = 0,  // none seen yet
  DIRSEP_NUL = 1,
  DIRSEP_CR = 2,
  DIRSEP_LF = 3,
  DIRSEP_CRLF = 4,
};

// A whole file in memory with one spare byte after the data.
class FileBuffer {
 public:
  virtual ~FileBuffer() = default;
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  // The whole contents; only before the first GetLine.
  void GetData(const char** data, uint32_t* size) const;
  // The next line, cut in place (its separator overwritten by 0), or null
  // at the end. NUL, CR, LF and CR LF end a line (a NUL's following LF is
  // part of its separator); the first separator seen sets Separator().
  const char* GetLine(uint32_t* length = nullptr);
  int Separator() const { return separator_; }
  uint32_t Size() const { return size_; }
  // The line end of the line GetLine gave last (DIRSEP_NONE: the file
  // ended without one).
  int LineEnd() const { return line_end_; }
  // The buffer itself, for a reader that keeps pointing into the lines it
  // was given: GetLine goes on working while the reader holds it. Only a
  // buffer of its own (a local file's) is given, once; null otherwise.
  virtual std::unique_ptr<char[]> TakeData() { return nullptr; }

  // The version of the file read (for a server file, the one its listing
  // gave just before the read: a change made in between is asked about).
  DirFileStamp stamp;

 protected:
  // `data` holds `size` bytes and one more that may be written.
  FileBuffer(char* data, uint32_t size) : data_(data), size_(size) {}

 private:
  char* data_;
  uint32_t size_;
  uint32_t curr_offs_ = 0;
  int separator_ = DIRSEP_NONE;
  int line_end_ = DIRSEP_NONE;
};

// The largest file the environment opens, in bytes. A larger one is
// refused with a message before it is read: a local file by its size; from
// a server or a debug target by the length of the reply, which is then
// read past in pieces and not kept. A file is read whole on the thread that
// runs every window, and its document may take several times its size: the
// bound keeps a stray log or dump from taking the memory and stopping every
// window, far above any program, text or dialog source.
constexpr uint32_t DIR_OPEN_LIMIT = 32u * 1024u * 1024u;

// Reads a whole file of at most `limit` bytes (request 70 for a server path).
std::unique_ptr<FileBuffer> DirUtil_OpenFile(const char* path, uint32_t context = 0, uint32_t limit = DIR_OPEN_LIMIT);
// Reads the debugged program's file (at most `limit` bytes) through the
// debug session's exchange (request 6); the buffer uses the exchange
// without owning it, so it must go before the exchange's next request.
std::unique_ptr<FileBuffer> DirUtil_OpenDebugFile(SrvQueue* debug, const char* path, uint32_t limit = DIR_OPEN_LIMIT);

// Reads a local file as DirUtil_OpenFile does, calling `before_read` (when
// not null) after the size is taken and before the bytes are read: tests
// change the file there.
using DirUtil_ReadHook = void (*)(const char* path);
std::unique_ptr<FileBuffer> DirUtil_OpenLocalFile(const char* path, uint32_t limit, DirUtil_ReadHook before_read);

// ------------------------------------------------------------ saving

// A save in progress: the contents are collected (for a local file in
// memory of its own, as large as the file; for a server file in the
// exchange's container), and Commit writes them locally or sends them to
// the server.
class DirSaveFile {
 public:
  virtual ~DirSaveFile();
  DirSaveFile(const DirSaveFile&) = delete;
  DirSaveFile& operator=(const DirSaveFile&) = delete;

  // Reserves n bytes of contents and gives where to write them; null when
  // there is no room for them (Commit then fails).
  uint8_t* WriteBlock(uint32_t n) { return Take(n); }
  // n bytes of text and the separator of the handle's kind: LF for kinds
  // 0, 1 and 3, CR for 2, CR LF for 4.
  void WriteLine(const char* text, uint32_t n);
  // The text's bytes (without a NUL).
  void PutString(const char* text);
  // Writes the file; throws CUserException after the failure was shown.
  virtual void Commit() = 0;
  // The bytes of contents collected so far.
  uint64_t Size() const { return collected_; }

  const std::string& Path() const { return path_; }
  int separator = DIRSEP_NONE;
  // A test's plan of which system call of a local save fails, or null.
  FileFaults* faults = nullptr;
  // After Commit: the version of the file written (for a server file, the
  // one its listing gives just after the save).
  DirFileStamp stamp;

 protected:
  explicit DirSaveFile(std::string path);
  // Room for n more bytes of contents, or null when there is none.
  virtual uint8_t* Reserve(uint32_t n) = 0;
  std::string path_;
  bool no_room_ = false;  // some contents found no room: Commit fails

 private:
  // Reserve, counting what found room.
  uint8_t* Take(uint32_t n) {
    uint8_t* at = Reserve(n);
    if (at != nullptr) collected_ += n;
    return at;
  }
  uint64_t collected_ = 0;
};

// Starts a save; null after the failure was shown.
std::unique_ptr<DirSaveFile> DirUtil_BeginSave(const char* path, uint32_t context = 0);
// Starts writing an auto-save copy: locally a file private to the user
// (mode 0600), created new, never written through a link; with `replace`
// the copy made before under that name is replaced. A server path saves as
// DirUtil_BeginSave does.
std::unique_ptr<DirSaveFile> DirUtil_BeginCopy(const char* path, bool replace);
// Before a save commits: when what it collected is larger than limit (the
// largest file the environment opens), asks whether to save a file that
// will not open again. False when the save is to stop.
bool DirUtil_ConfirmSaveSize(const DirSaveFile& file, uint32_t limit);
