// The system calls of our file writers, each with a fault plan beside it: a
// test hands a writer a plan that fails one chosen call, and checks that
// the writer leaves the old file, removes its temporary file and says so.
// Without a plan (null) every call goes straight to the system.
//
//   FileFaults count;                  // a dry run: nothing fails
//   save(&count);
//   for (int i = 0; i < count.Calls(); ++i) {
//     FileFaults plan(i, ENOSPC);      // the i-th call fails
//     save(&plan);                     // ... and the test checks the result
//   }
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The calls a plan can fail.
enum FileCall : int {
  FILE_CALL_OPEN = 0,  // open, or the making of a temporary file
  FILE_CALL_WRITE,     // one write
  FILE_CALL_FSYNC,     // flushing the file to the disk
  FILE_CALL_CLOSE,     // closing it (the descriptor is closed all the same)
  FILE_CALL_RENAME,    // the rename into place
  FILE_CALL_CHMOD,     // fchmod of the new file
  FILE_CALL_CHOWN,     // fchown of the new file
  FILE_CALL_COUNT,
};

// A short name of a call ("open", "write", ...), for a test's messages.
const char* file_call_name(FileCall call);

// Which call fails. The calls a writer makes are numbered from 0 in the
// order it makes them; the plan fails the one numbered `fail_index` with
// `error` (-1: none fails, the calls are only counted).
class FileFaults {
 public:
  explicit FileFaults(int fail_index = -1, int error = EIO) : fail_index_(fail_index), error_(error) {}

  // Counts a call; true, with errno set to the plan's error, when it is the
  // one to fail.
  bool Fails(FileCall call);

  // The calls counted so far, and the kind of each.
  int Calls() const { return static_cast<int>(calls_.size()); }
  FileCall CallAt(int index) const { return calls_[static_cast<size_t>(index)]; }
  // Whether the call to fail was reached.
  bool Fired() const { return fail_index_ >= 0 && Calls() > fail_index_; }

  // Every symbolic link ff_lstat describes seems owned by `owner`: a test's
  // stand-in for a link another user made. Not counted as a call.
  void SetLinkOwner(uid_t owner) {
    link_owner_ = owner;
    link_owner_set_ = true;
  }
  void ApplyLinkOwner(struct stat* st) const;

 private:
  int fail_index_;
  int error_;
  std::vector<FileCall> calls_;
  uid_t link_owner_ = 0;
  bool link_owner_set_ = false;
};

// The system calls under a plan (which may be null). They return what the
// system call returns; a call the plan fails returns -1 with errno set and
// has no effect, but for close, which closes the descriptor and then fails.
int ff_open(FileFaults* faults, const char* path, int flags, mode_t mode = 0);
int ff_openat(FileFaults* faults, int dir, const char* name, int flags, mode_t mode = 0);
// Makes a new file in the open folder `dir` under `*name`, whose last six
// characters ("XXXXXX") become a unique choice (mkstemp's rule, relative to
// a folder): opened for writing with mode 0600, never through a link.
int ff_mkstempat(FileFaults* faults, int dir, std::string* name);
ssize_t ff_write(FileFaults* faults, int fd, const void* data, size_t size);
int ff_fsync(FileFaults* faults, int fd);
int ff_close(FileFaults* faults, int fd);
int ff_rename(FileFaults* faults, const char* from, const char* to);
int ff_renameat(FileFaults* faults, int from_dir, const char* from, int to_dir, const char* to);
int ff_fchmod(FileFaults* faults, int fd, mode_t mode);
int ff_fchown(FileFaults* faults, int fd, uid_t owner, gid_t group);
// lstat, and fstatat without following a link, with the plan's link owner
// (never fail by the plan).
int ff_lstat(FileFaults* faults, const char* path, struct stat* st);
int ff_lstatat(FileFaults* faults, int dir, const char* name, struct stat* st);
