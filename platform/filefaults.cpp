// The system calls of the file writers under a fault plan.
#include "platform/filefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* file_call_name(FileCall call) {
  static const char* const names[FILE_CALL_COUNT] = {"open", "write", "fsync", "close", "rename", "chmod", "chown"};
  return call >= 0 && call < FILE_CALL_COUNT ? names[call] : "?";
}

bool FileFaults::Fails(FileCall call) {
  const bool fail = Calls() == fail_index_;
  calls_.push_back(call);
  if (fail) errno = error_;
  return fail;
}

namespace {

bool fails(FileFaults* faults, FileCall call) { return faults != nullptr && faults->Fails(call); }

}  // namespace

int ff_open(FileFaults* faults, const char* path, int flags, mode_t mode) {
  return fails(faults, FILE_CALL_OPEN) ? -1 : open(path, flags, mode);
}

int ff_mkstemp(FileFaults* faults, char* name_template) {
  return fails(faults, FILE_CALL_OPEN) ? -1 : mkostemp(name_template, O_CLOEXEC);
}

ssize_t ff_write(FileFaults* faults, int fd, const void* data, size_t size) {
  return fails(faults, FILE_CALL_WRITE) ? -1 : write(fd, data, size);
}

int ff_fsync(FileFaults* faults, int fd) { return fails(faults, FILE_CALL_FSYNC) ? -1 : fsync(fd); }

int ff_close(FileFaults* faults, int fd) {
  // A close that fails has still released the descriptor, as on Linux.
  if (!fails(faults, FILE_CALL_CLOSE)) return close(fd);
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

int ff_rename(FileFaults* faults, const char* from, const char* to) {
  return fails(faults, FILE_CALL_RENAME) ? -1 : rename(from, to);
}

int ff_fchmod(FileFaults* faults, int fd, mode_t mode) {
  return fails(faults, FILE_CALL_CHMOD) ? -1 : fchmod(fd, mode);
}

int ff_fchown(FileFaults* faults, int fd, uid_t owner, gid_t group) {
  return fails(faults, FILE_CALL_CHOWN) ? -1 : fchown(fd, owner, group);
}

void FileFaults::ApplyLinkOwner(struct stat* st) const {
  if (link_owner_set_ && S_ISLNK(st->st_mode)) st->st_uid = link_owner_;
}

int ff_lstat(FileFaults* faults, const char* path, struct stat* st) {
  const int result = lstat(path, st);
  if (result == 0 && faults) faults->ApplyLinkOwner(st);
  return result;
}
