// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, which is then renamed into place.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

class FileFaults;

// The step at which a write failed.
enum AtomicWriteStep : int {
  ATOMIC_WRITE_OK = 0,
  ATOMIC_WRITE_CREATE = 1,  // the temporary file could not be made
  ATOMIC_WRITE_WRITE = 2,   // writing, flushing, closing or renaming it failed
};

// Writes `size` bytes as the whole new content of `path`, with the permission
// bits `mode`. Returns 0, or -1 with errno set (the target is then unchanged);
// *failed_step, when given, tells which step failed. `faults`, when given, is
// a test's plan of which system call fails (platform/filefaults.h).
int atomic_write_file(const char* path, const void* data, size_t size, mode_t mode, int* failed_step = nullptr,
                      FileFaults* faults = nullptr);

// A whole-file write in pieces: the bytes go to a temporary file beside the
// target as they come and replace it at Commit(). A writer that ends without
// a Commit() that succeeded removes its temporary file and leaves the target
// as it was.
class AtomicFileWriter {
 public:
  // `faults`: a test's plan of which system call fails, or null.
  explicit AtomicFileWriter(FileFaults* faults = nullptr) : faults_(faults) {}
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Makes the temporary file with the permission bits `mode` (and the group
  // `*group`, and the owner `*owner`, where the process may give them). Its
  // name fits the system's limit on a name however long the target's is.
  // 0, or -1 with errno set.
  int Open(const char* path, mode_t mode, const gid_t* group = nullptr, const uid_t* owner = nullptr);
  // 0, or -1 with errno set; once a write failed, later ones and Commit()
  // fail with the same errno.
  int Write(const void* data, size_t size);
  // Flushes the file to the disk, closes it and renames it into place. 0, or
  // -1 with errno set (the target is then unchanged).
  int Commit();

 private:
  void Discard();
  FileFaults* faults_;
  int fd_ = -1;
  int failure_ = 0;
  std::string temp_;
  std::string path_;
  int slot_ = -1;  // the temporary file's place in the table of platform/writesignals.h
};

// Where and how a save to `path` writes, the one rule of every save:
// - an existing FIFO or character device is marked `in_place` (a tool's
//   output may be written to it in place; atomic_save_file refuses it);
// - a symbolic link's final target is the file replaced, so the link stays a
//   link; but a link in a shared sticky folder (mode 1777, as /tmp) is
//   followed only when its owner is the user (the effective uid) or the
//   folder's owner, and never to a name that does not exist, at every hop
//   (the system's own rule for such links): otherwise EACCES and nothing is
//   written;
// - an existing file keeps its permission bits, group and owner (`existing`);
// - a new file gets `new_mode` less the process's umask.
struct AtomicTarget {
  std::string path;  // the file to replace or write
  mode_t mode = 0;
  gid_t group = 0;
  uid_t owner = 0;
  bool existing = false;
  bool in_place = false;
  bool folder = false;   // an existing folder
  bool regular = false;  // an existing regular file
};
// 0, or -1 with errno set when a link cannot be followed. `faults` as for
// atomic_write_file (its link owner stands in for another user's link).
int atomic_resolve_target(const char* path, mode_t new_mode, AtomicTarget* out, FileFaults* faults = nullptr);

// The rule for a link in a folder with `folder_mode`, owned by `folder_owner`:
// true when `user` may follow a link owned by `link_owner` there.
bool atomic_link_followable(mode_t folder_mode, uid_t folder_owner, uid_t link_owner, uid_t user);

// atomic_write_file under that rule: the bytes replace the target of `path`
// whole, with its mode, group and owner. Only a regular file or a new name
// is written, and the target itself is never opened (a FIFO would block):
// a folder fails with EISDIR, any other kind of file with ENODEV, both at
// the step ATOMIC_WRITE_CREATE.
int atomic_save_file(const char* path, const void* data, size_t size, mode_t new_mode, int* failed_step = nullptr,
                     FileFaults* faults = nullptr);

// A private copy of a user's text (an auto-save copy in a folder others may
// write to): mode 0600 whatever the umask, and never through a link. The
// first copy of a name is created new (O_CREAT | O_EXCL | O_NOFOLLOW), so a
// file or link already there makes it fail with EEXIST; with `replace` the
// copy made before under that name is replaced whole through a temporary
// file and a rename (which replaces a link, never follows it). 0, or -1
// with errno set; a failed first copy leaves nothing behind. `faults` as
// for atomic_write_file.
int atomic_write_private_copy(const char* path, const void* data, size_t size, bool replace,
                              FileFaults* faults = nullptr);
