// The system calls of the file writers under a fault plan.
#include "platform/filefaults.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// The table follows the enum's order. A value outside 0 to FILE_CALL_COUNT-1 gives "?" instead of
// reading past the table.
const char* file_call_name(FileCall call) {
  static const char* const names[FILE_CALL_COUNT] = {"open", "write", "fsync", "close", "rename", "chmod", "chown"};
  return call >= 0 && call < FILE_CALL_COUNT ? names[call] : "?";
}

// The count before this call is its number. With fail_index_ 2, calls 0 and 1 pass and the third
// call fails. Every call is recorded whether it fails or not, so after a dry run Calls() tells a
// test how many plans to try. A fail_index_ of -1 never equals a count.
bool FileFaults::Fails(FileCall call) {
  const bool fail = Calls() == fail_index_;
  calls_.push_back(call);
  if (fail) errno = error_;
  return fail;
}

namespace {

// A null plan counts nothing and never fails, so each ff_ function is then only its system call.
bool fails(FileFaults* faults, FileCall call) { return faults != nullptr && faults->Fails(call); }

}  // namespace

int ff_open(FileFaults* faults, const char* path, int flags, mode_t mode) {
  return fails(faults, FILE_CALL_OPEN) ? -1 : open(path, flags, mode);
}

int ff_openat(FileFaults* faults, int dir, const char* name, int flags, mode_t mode) {
  return fails(faults, FILE_CALL_OPEN) ? -1 : openat(dir, name, flags, mode);
}

// The plan sees the making of the file as one open, however many names are tried below.
int ff_mkstempat(FileFaults* faults, int dir, std::string* name) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t kUnique = 6;
  constexpr int kTries = 100;
  if (fails(faults, FILE_CALL_OPEN)) return -1;
  // The name must end in the six placeholder characters that get replaced. A shorter name, or one
  // with another ending, fails with EINVAL, as mkstemp does.
  if (name->size() < kUnique || name->compare(name->size() - kUnique, kUnique, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  for (int attempt = 0; attempt < kTries; ++attempt) {
    uint64_t bits = 0;
    // When the kernel has no random bits ready, bits are mixed from the clock, the process id and
    // the attempt number, so each retry still tries another name.
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
      struct timespec now {};
      clock_gettime(CLOCK_REALTIME, &now);
      bits = static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^ static_cast<uint64_t>(getpid()) << 20 ^
             static_cast<uint64_t>(attempt);
    }
    // Each placeholder takes the next base-62 digit of bits, so the six characters use a little
    // under 36 of the 64 bits.
    for (size_t i = name->size() - kUnique; i < name->size(); ++i) {
      (*name)[i] = kLetters[bits % (sizeof kLetters - 1)];
      bits /= sizeof kLetters - 1;
    }
    // O_EXCL makes the open fail with EEXIST when the name is taken, and O_NOFOLLOW refuses a link
    // put under the name. Only EEXIST leads to another try; any other error is returned at once.
    const int fd = openat(dir, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // After 100 taken names in a row, the caller sees EEXIST, as from the last attempt.
  errno = EEXIST;
  return -1;
}

ssize_t ff_write(FileFaults* faults, int fd, const void* data, size_t size) {
  return fails(faults, FILE_CALL_WRITE) ? -1 : write(fd, data, size);
}

int ff_fsync(FileFaults* faults, int fd) { return fails(faults, FILE_CALL_FSYNC) ? -1 : fsync(fd); }

int ff_close(FileFaults* faults, int fd) {
  // A close that fails has still released the descriptor, as on Linux.
  if (!fails(faults, FILE_CALL_CLOSE)) return close(fd);
  // The plan's errno is saved across the real close, which may set errno itself, so the caller
  // sees the planned error.
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

int ff_rename(FileFaults* faults, const char* from, const char* to) {
  return fails(faults, FILE_CALL_RENAME) ? -1 : rename(from, to);
}

int ff_renameat(FileFaults* faults, int from_dir, const char* from, int to_dir, const char* to) {
  return fails(faults, FILE_CALL_RENAME) ? -1 : renameat(from_dir, from, to_dir, to);
}

int ff_fchmod(FileFaults* faults, int fd, mode_t mode) {
  return fails(faults, FILE_CALL_CHMOD) ? -1 : fchmod(fd, mode);
}

int ff_fchown(FileFaults* faults, int fd, uid_t owner, gid_t group) {
  return fails(faults, FILE_CALL_CHOWN) ? -1 : fchown(fd, owner, group);
}

// Only a link's owner is replaced, and only once SetLinkOwner was called; every other kind of file
// keeps the owner the system reported.
void FileFaults::ApplyLinkOwner(struct stat* st) const {
  if (link_owner_set_ && S_ISLNK(st->st_mode)) st->st_uid = link_owner_;
}

// The real lstat always runs, uncounted and never failed by the plan; only a result that succeeded
// is rewritten.
int ff_lstat(FileFaults* faults, const char* path, struct stat* st) {
  const int result = lstat(path, st);
  if (result == 0 && faults) faults->ApplyLinkOwner(st);
  return result;
}

int ff_lstatat(FileFaults* faults, int dir, const char* name, struct stat* st) {
  const int result = fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW);
  if (result == 0 && faults) faults->ApplyLinkOwner(st);
  return result;
}
