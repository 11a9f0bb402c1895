// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, which is then renamed into place.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "platform/uniquefd.h"

class FileFaults;

// The step at which a write failed.
enum AtomicWriteStep : int {
  ATOMIC_WRITE_OK = 0,
  ATOMIC_WRITE_CREATE = 1,  // the temporary file could not be made
  ATOMIC_WRITE_WRITE = 2,   // writing, flushing, closing or renaming it failed
};

// Writes `size` bytes as the whole new content of `path`, with the
// permission bits `mode`, through AtomicFileWriter::Open(path, ...) and its
// rule. Returns 0, or -1 with errno set (the target is then unchanged);
// *failed_step, when given, tells which step failed. `faults`, when given,
// is a test's plan of which system call fails (platform/filefaults.h).
int atomic_write_file(const char* path, const void* data, size_t size, mode_t mode, int* failed_step = nullptr,
                      FileFaults* faults = nullptr);

// A whole-file write in pieces: the bytes go to a temporary file beside the
// target as they come and replace it at Commit(). A writer that ends without
// a Commit() that succeeded removes its temporary file and leaves the target
// as it was. The temporary file is made in the target's folder, opened, so
// that a target whose path is as long as the system allows can be written.
class AtomicFileWriter {
 public:
  // `faults`: a test's plan of which system call fails, or null.
  explicit AtomicFileWriter(FileFaults* faults = nullptr) : faults_(faults) {}
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Makes the temporary file with the permission bits `mode` (and the group
  // `*group`, and the owner `*owner`, where the process may give them). The
  // folders on the way to `path` are reached under the rule of
  // atomic_resolve_target; the last name is replaced as it is (a link there
  // is replaced, not followed), but never another user's file in a shared
  // sticky folder (EACCES). 0, or -1 with errno set.
  int Open(const char* path, mode_t mode, const gid_t* group = nullptr, const uid_t* owner = nullptr);
  // The same for a target resolved by atomic_resolve_target: its folder and
  // name, with its mode, group and owner (those of the file replaced).
  int Open(const struct AtomicTarget& target);
  // 0, or -1 with errno set; once a write failed, later ones and Commit()
  // fail with the same errno.
  int Write(const void* data, size_t size);
  // Flushes the file to the disk and closes it, keeping it under its
  // temporary name for Commit(). 0, or -1 with errno set (it is then gone).
  int Close();
  // Close() when it was not called, then renames the file into place. 0, or
  // -1 with errno set (the target is then unchanged).
  int Commit();

 private:
  int OpenIn(int folder, const std::string& name, mode_t mode, const gid_t* group, const uid_t* owner);
  void Discard();
  FileFaults* faults_;
  int fd_ = -1;
  int folder_ = -1;  // the target's folder, open
  bool closed_ = false;
  int failure_ = 0;
  std::string temp_;  // the temporary file's name in the folder
  std::string name_;  // the target's
  int slot_ = -1;     // the temporary file's place in the table of platform/writesignals.h
};

// Where and how a save to `path` writes, the one rule of every writer:
// - every symbolic link on the way, a folder's as well as the last name's,
//   that lies in a shared sticky folder (writable by all and sticky, as
//   /tmp) is followed only when its owner is the user (the effective uid)
//   or the folder's owner; the last name's links never lead to a name that
//   does not exist from such a folder (the system's own rule for such
//   links): otherwise EACCES and nothing is written;
// - in a shared sticky folder an existing file is written only when it is a
//   regular file of the user or of the folder's owner: another user's file
//   there, a FIFO or a device is refused with EACCES;
// - elsewhere an existing FIFO or character device is marked `in_place` (a
//   tool's output may be written to it directly; atomic_save_file refuses
//   it);
// - a link at the last name stays a link: its final target is the file
//   replaced;
// - an existing file keeps its permission bits, group and owner (`existing`);
// - a new file gets `new_mode` less the process's umask.
// The folder that holds the file is opened on the way, so the write that
// follows goes to the folder that was checked.
struct AtomicTarget {
  std::string path;  // the file to replace or write, as text (for messages)
  UniqueFd dir;      // the folder that holds it, open
  std::string name;  // its name there
  mode_t mode = 0;
  gid_t group = 0;
  uid_t owner = 0;
  bool existing = false;
  bool in_place = false;
  bool folder = false;   // an existing folder
  bool regular = false;  // an existing regular file
};
// 0, or -1 with errno set when the rule refuses the path or a folder on the
// way cannot be reached. `faults` as for atomic_write_file (its link owner
// stands in for another user's link).
int atomic_resolve_target(const char* path, mode_t new_mode, AtomicTarget* out, FileFaults* faults = nullptr);

// The rule for a link (or a file) in a folder with `folder_mode`, owned by
// `folder_owner`: true when `user` may follow a link owned by `link_owner`
// there (or write such a file).
bool atomic_link_followable(mode_t folder_mode, uid_t folder_owner, uid_t link_owner, uid_t user);

// Opens a resolved target for writing in place with `flags` (O_TRUNC or
// O_APPEND, O_RDWR in place of O_WRONLY), never through a link: a FIFO or
// device marked `in_place`, or a log that grows as it is written. A new
// file is made with the target's mode. A descriptor, or -1 with errno set.
int atomic_open_in_place(const AtomicTarget& target, int flags);

// A tool's output file under that rule: a regular file or a new name is
// written through a temporary file (AtomicFileWriter) and replaced at
// Commit(); a FIFO or device marked `in_place` is written directly.
class AtomicOutput {
 public:
  explicit AtomicOutput(FileFaults* faults = nullptr) : file_(faults) {}
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // 0, or -1 with errno set: the rule's refusal, EISDIR for a folder,
  // ENODEV for another kind of file that is neither.
  int Open(const char* path, mode_t new_mode);
  // As AtomicFileWriter's.
  int Write(const void* data, size_t size);
  int Close();
  int Commit();

 private:
  AtomicFileWriter file_;
  int fd_ = -1;  // the in-place file
  bool in_place_ = false;
  int failure_ = 0;
};

// A file written where it is, under that rule: a log that grows as it is
// written (O_APPEND), one begun afresh (O_TRUNC), a lock file (O_RDWR). A
// new file is made with `new_mode` less the umask; a folder fails with
// EISDIR. A descriptor, or -1 with errno set.
int atomic_open_log(const char* path, int flags, mode_t new_mode, FileFaults* faults = nullptr);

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
