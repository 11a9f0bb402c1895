// Whole-file writes through a temporary file and a rename.
#include "platform/atomicfile.h"

#include "platform/filefaults.h"
#include "platform/writesignals.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed from one name before the save gives up, as the system does.
constexpr int kLinkHops = 40;

// Writes all bytes to fd; 0 or an errno.
int write_all(FileFaults* faults, int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ff_write(faults, fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int write_file(const char* path, const void* data, size_t size, mode_t mode, const gid_t* group, const uid_t* owner,
               int* failed_step, FileFaults* faults) {
  int step_scratch = ATOMIC_WRITE_OK;
  int& step = failed_step ? *failed_step : step_scratch;
  step = ATOMIC_WRITE_CREATE;
  if (data == nullptr && size > 0) {
    errno = EINVAL;
    return -1;
  }
  AtomicFileWriter file(faults);
  if (file.Open(path, mode, group, owner) != 0) return -1;
  step = ATOMIC_WRITE_WRITE;
  if (file.Write(data, size) != 0 || file.Commit() != 0) return -1;
  step = ATOMIC_WRITE_OK;
  return 0;
}

// The temporary name beside `path`: its own name cut so that the suffix
// still fits the longest name a folder may hold.
std::string temp_name_for(const std::string& path) {
  static const char kSuffix[] = ".tmpXXXXXX";
  constexpr size_t kSuffixSize = sizeof kSuffix - 1;
  const size_t slash = path.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = path;
  if (temp.size() - name_at > NAME_MAX - kSuffixSize) temp.resize(name_at + NAME_MAX - kSuffixSize);
  return temp + kSuffix;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// Keeps errno: a failed write's reason outlives the clean-up.
void AtomicFileWriter::Discard() {
  const int saved = errno;
  if (fd_ >= 0) ff_close(faults_, fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  temp_table_drop(slot_);
  slot_ = -1;
  errno = saved;
}

int AtomicFileWriter::Open(const char* path, mode_t mode, const gid_t* group, const uid_t* owner) {
  Discard();
  failure_ = 0;
  if (path == nullptr || *path == '\0') {
    errno = EINVAL;
    return -1;
  }
  path_ = path;
  std::string temp = temp_name_for(path_);
  {
    TempTableGuard hold;
    fd_ = ff_mkstemp(faults_, temp.data());
    if (fd_ < 0) return -1;
    slot_ = temp_table_add(temp.c_str());
  }
  temp_ = std::move(temp);
  // Owner and group first: changing them may clear set-id bits that fchmod
  // then sets. Only a privileged process may give the file away; any other
  // keeps it as its own, in the group where it is a member.
  const uid_t keep_owner = static_cast<uid_t>(-1);
  const gid_t keep_group = static_cast<gid_t>(-1);
  if ((owner || group) && ff_fchown(faults_, fd_, owner ? *owner : keep_owner, group ? *group : keep_group) != 0 &&
      group && ff_fchown(faults_, fd_, keep_owner, *group) != 0) {
    // Not a member of the group: the file stays in ours.
  }
  if (ff_fchmod(faults_, fd_, mode) != 0) failure_ = errno;
  return 0;
}

int AtomicFileWriter::Write(const void* data, size_t size) {
  if (failure_ == 0 && fd_ < 0) failure_ = EBADF;
  if (failure_ == 0) failure_ = write_all(faults_, fd_, data, size);
  if (failure_ == 0) return 0;
  errno = failure_;
  return -1;
}

int AtomicFileWriter::Commit() {
  if (failure_ == 0 && fd_ < 0) failure_ = EBADF;
  if (failure_ == 0 && ff_fsync(faults_, fd_) != 0) failure_ = errno;
  if (fd_ >= 0 && ff_close(faults_, fd_) != 0 && failure_ == 0) failure_ = errno;
  fd_ = -1;
  if (failure_ == 0) {
    TempTableGuard hold;
    if (ff_rename(faults_, temp_.c_str(), path_.c_str()) != 0) {
      failure_ = errno;
    } else {
      temp_.clear();
      temp_table_drop(slot_);
      slot_ = -1;
      return 0;
    }
  }
  Discard();
  errno = failure_;
  return -1;
}

int atomic_write_file(const char* path, const void* data, size_t size, mode_t mode, int* failed_step,
                      FileFaults* faults) {
  return write_file(path, data, size, mode, nullptr, nullptr, failed_step, faults);
}

bool atomic_link_followable(mode_t folder_mode, uid_t folder_owner, uid_t link_owner, uid_t user) {
  const bool shared = (folder_mode & S_ISVTX) != 0 && (folder_mode & S_IWOTH) != 0;
  return !shared || link_owner == user || link_owner == folder_owner;
}

namespace {

// The folder that holds `path`'s last name.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the link `path` (described by `link`) may be followed; sets
// *shared when it lies in a shared sticky folder. False with errno EACCES
// when it may not.
bool may_follow(const std::string& path, const struct stat& link, bool* shared) {
  struct stat folder {};
  if (stat(folder_of(path).c_str(), &folder) != 0) return true;  // the write itself will fail
  if ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0) *shared = true;
  if (atomic_link_followable(folder.st_mode, folder.st_uid, link.st_uid, geteuid())) return true;
  errno = EACCES;
  return false;
}

// Follows the links from `path` to the name they end at, hop by hop under
// the rule of shared sticky folders. 0, or -1 with errno set.
int follow_links(const char* path, FileFaults* faults, std::string* out) {
  std::string target = path;
  bool shared = false;
  struct stat st {};
  for (int hops = 0;; ++hops) {
    if (ff_lstat(faults, target.c_str(), &st) != 0) {
      // A link left in a shared folder never makes the file it names.
      if (!shared) break;
      errno = EACCES;
      return -1;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == kLinkHops) {
      errno = ELOOP;
      return -1;
    }
    if (!may_follow(target, st, &shared)) return -1;
    char link[PATH_MAX];
    ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
    if (n < 0) return -1;
    link[n] = '\0';
    if (link[0] == '/') {
      target = link;
    } else {
      size_t slash = target.rfind('/');
      target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
  }
  *out = target;
  return 0;
}

}  // namespace

int atomic_resolve_target(const char* path, mode_t new_mode, AtomicTarget* out, FileFaults* faults) {
  *out = AtomicTarget{};
  if (path == nullptr || *path == '\0') {
    errno = EINVAL;
    return -1;
  }
  out->path = path;
  struct stat st {};
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && follow_links(path, faults, &out->path) != 0) return -1;
  if (stat(out->path.c_str(), &st) == 0) {
    out->existing = true;
    out->mode = st.st_mode & 07777;
    out->group = st.st_gid;
    out->owner = st.st_uid;
    out->in_place = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
    out->folder = S_ISDIR(st.st_mode);
    out->regular = S_ISREG(st.st_mode);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    out->mode = new_mode & ~mask;
  }
  return 0;
}

int atomic_save_file(const char* path, const void* data, size_t size, mode_t new_mode, int* failed_step,
                     FileFaults* faults) {
  int step_scratch = ATOMIC_WRITE_OK;
  int& step = failed_step ? *failed_step : step_scratch;
  step = ATOMIC_WRITE_CREATE;
  if (data == nullptr && size > 0) {
    errno = EINVAL;
    return -1;
  }
  AtomicTarget target;
  if (atomic_resolve_target(path, new_mode, &target, faults) != 0) return -1;
  if (target.existing && !target.regular) {
    errno = target.folder ? EISDIR : ENODEV;
    return -1;
  }
  return write_file(target.path.c_str(), data, size, target.mode, target.existing ? &target.group : nullptr,
                    target.existing ? &target.owner : nullptr, failed_step, faults);
}

int atomic_write_private_copy(const char* path, const void* data, size_t size, bool replace, FileFaults* faults) {
  constexpr mode_t kPrivate = 0600;
  if (path == nullptr || *path == '\0' || (data == nullptr && size > 0)) {
    errno = EINVAL;
    return -1;
  }
  if (replace) return atomic_write_file(path, data, size, kPrivate, nullptr, faults);
  int fd = ff_open(faults, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivate);
  if (fd < 0) return -1;
  // The umask may have taken bits of 0600: none are to be missing.
  int failure = ff_fchmod(faults, fd, kPrivate) != 0 ? errno : 0;
  if (failure == 0) failure = write_all(faults, fd, data, size);
  if (failure == 0 && ff_fsync(faults, fd) != 0) failure = errno;
  if (ff_close(faults, fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return 0;
  unlink(path);
  errno = failure;
  return -1;
}
