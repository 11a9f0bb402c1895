// Whole-file writes through a temporary file and a rename.
#include "platform/atomicfile.h"

#include "platform/dirpath.h"
#include "platform/filefaults.h"
#include "platform/writesignals.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Writes the file through `open`, which opens the writer.
template <typename Opener>
int write_through(const void* data, size_t size, int* failed_step, FileFaults* faults, Opener open) {
  int step_scratch = ATOMIC_WRITE_OK;
  int& step = failed_step ? *failed_step : step_scratch;
  step = ATOMIC_WRITE_CREATE;
  if (data == nullptr && size > 0) {
    errno = EINVAL;
    return -1;
  }
  AtomicFileWriter file(faults);
  if (open(file) != 0) return -1;
  step = ATOMIC_WRITE_WRITE;
  if (file.Write(data, size) != 0 || file.Commit() != 0) return -1;
  step = ATOMIC_WRITE_OK;
  return 0;
}

// The temporary name beside `name` in its folder: the name cut so that the
// suffix still fits the longest name a folder may hold.
std::string temp_name_for(const std::string& name) {
  static const char kSuffix[] = ".tmpXXXXXX";
  constexpr size_t kSuffixSize = sizeof kSuffix - 1;
  std::string temp = name;
  if (temp.size() > NAME_MAX - kSuffixSize) temp.resize(NAME_MAX - kSuffixSize);
  return temp + kSuffix;
}

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool shared_sticky(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// Where a walk through the folders stands: the folder reached, open, and
// its path as text (for messages; "" for the working folder).
struct Place {
  UniqueFd dir;
  std::string text;
};

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int open_place(const char* where, const char* text, Place* out) {
  const int fd = open(where, kFolderFlags);
  if (fd < 0) return -1;
  out->dir.reset(fd);
  out->text = text;
  return 0;
}

// The links a walk has followed, and whether one of its last name's lay in
// a shared sticky folder.
struct Walk {
  FileFaults* faults;
  int hops = 0;
  bool shared = false;
};

// Whether the link `link` in the open folder `dir` may be followed under
// the rule of shared sticky folders; false with errno set when not.
bool may_follow(int dir, const struct stat& link, Walk* walk, bool last_name) {
  if (++walk->hops > kLinkHops) {
    errno = ELOOP;
    return false;
  }
  struct stat folder {};
  if (fstat(dir, &folder) != 0) return false;
  if (last_name && shared_sticky(folder)) walk->shared = true;
  if (atomic_link_followable(folder.st_mode, folder.st_uid, link.st_uid, geteuid())) return true;
  errno = EACCES;
  return false;
}

// The text of the link `name` in the open folder `dir`.
bool read_link(int dir, const std::string& name, std::string* text) {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = readlinkat(dir, name.c_str(), buffer.data(), buffer.size());
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  buffer.resize(static_cast<size_t>(n));
  *text = std::move(buffer);
  return true;
}

// Puts the names of `text` in front of `names`: empty names and "." are
// left out, but a text that ends in "/" ends in "." (a folder is meant).
void push_names(const std::string& text, std::deque<std::string>* names) {
  std::vector<std::string> parts = DirUtil_Components(text);
  if (!text.empty() && text.back() == '/') parts.push_back(".");
  if (parts.empty() && !text.empty()) parts.push_back(".");
  names->insert(names->begin(), parts.begin(), parts.end());
}

// Walks `text` from the folder `at` (where a relative text begins) to the
// folder that holds its last name, following every link on the way under
// the rule of shared sticky folders. Leaves that folder in `at` and the
// last name in `last` ("." or ".." when the text names a folder). 0, or -1
// with errno set.
int walk_to_folder(const std::string& text, Walk* walk, Place* at, std::string* last) {
  if (text.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (text[0] == '/' && open_place("/", "/", at) != 0) return -1;
  std::deque<std::string> names;
  push_names(text, &names);
  while (names.size() > 1) {
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") continue;
    struct stat st {};
    if (name != ".." && ff_lstatat(walk->faults, at->dir.get(), name.c_str(), &st) != 0) return -1;
    if (name != ".." && S_ISLNK(st.st_mode)) {
      std::string link;
      if (!may_follow(at->dir.get(), st, walk, false) || !read_link(at->dir.get(), name, &link)) return -1;
      if (link.empty()) {
        errno = ENOENT;
        return -1;
      }
      if (link[0] == '/' && open_place("/", "/", at) != 0) return -1;
      push_names(link, &names);
      continue;
    }
    if (name != ".." && !S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return -1;
    }
    // Not through a link that took the folder's place since it was looked at.
    const int fd = openat(at->dir.get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0) return -1;
    at->dir.reset(fd);
    at->text = joined(at->text, name);
  }
  *last = names.empty() ? std::string(".") : std::move(names.front());
  return 0;
}

// walk_to_folder from the working folder.
int walk_path(const char* path, Walk* walk, Place* at, std::string* last) {
  if (path == nullptr || *path == '\0') {
    errno = EINVAL;
    return -1;
  }
  if (open_place(".", "", at) != 0) return -1;
  return walk_to_folder(path, walk, at, last);
}

bool names_folder(const std::string& name) { return name == "." || name == ".."; }

// The last name's rule in a shared sticky folder: only a file of the user
// or of the folder's owner is written there, and with `kind_too` (a file to
// be followed to and written, not replaced by a rename) only a regular file.
// EACCES otherwise.
int check_in_shared_folder(int dir, const struct stat& file, bool kind_too) {
  struct stat folder {};
  if (fstat(dir, &folder) != 0) return -1;
  if (!shared_sticky(folder)) return 0;
  const bool owner_ok = atomic_link_followable(folder.st_mode, folder.st_uid, file.st_uid, geteuid());
  const bool kind_ok = !kind_too || S_ISREG(file.st_mode) || S_ISDIR(file.st_mode);
  if (owner_ok && kind_ok) return 0;
  errno = EACCES;
  return -1;
}

void describe_existing(const struct stat& st, AtomicTarget* out) {
  out->existing = true;
  out->mode = st.st_mode & 07777;
  out->group = st.st_gid;
  out->owner = st.st_uid;
  out->in_place = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
  out->folder = S_ISDIR(st.st_mode);
  out->regular = S_ISREG(st.st_mode);
}

// Follows the links at the last name `*name` in the folder `at` to the
// name they end at, and describes what is there. 0, or -1 with errno set.
int follow_last_name(Walk* walk, Place* at, std::string* name, mode_t new_mode, AtomicTarget* out) {
  for (;;) {
    struct stat st {};
    if (names_folder(*name)) {
      if (fstatat(at->dir.get(), name->c_str(), &st, 0) != 0) return -1;
      describe_existing(st, out);
      return 0;
    }
    if (ff_lstatat(walk->faults, at->dir.get(), name->c_str(), &st) != 0) {
      if (errno != ENOENT) return -1;
      // A link left in a shared folder never makes the file it names.
      if (walk->shared) {
        errno = EACCES;
        return -1;
      }
      mode_t mask = umask(0);
      umask(mask);
      out->mode = new_mode & ~mask;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (check_in_shared_folder(at->dir.get(), st, true) != 0) return -1;
      describe_existing(st, out);
      return 0;
    }
    std::string link;
    if (!may_follow(at->dir.get(), st, walk, true) || !read_link(at->dir.get(), *name, &link)) return -1;
    if (walk_to_folder(link, walk, at, name) != 0) return -1;
  }
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// Keeps errno: a failed write's reason outlives the clean-up.
void AtomicFileWriter::Discard() {
  const int saved = errno;
  if (fd_ >= 0) ff_close(faults_, fd_);
  fd_ = -1;
  if (!temp_.empty()) unlinkat(folder_, temp_.c_str(), 0);
  temp_.clear();
  temp_table_drop(slot_);
  slot_ = -1;
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
  closed_ = false;
  errno = saved;
}

int AtomicFileWriter::OpenIn(int folder, const std::string& name, mode_t mode, const gid_t* group, const uid_t* owner) {
  folder_ = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (folder_ < 0) return -1;
  name_ = name;
  std::string temp = temp_name_for(name);
  {
    TempTableGuard hold;
    fd_ = ff_mkstempat(faults_, folder_, &temp);
    if (fd_ < 0) return -1;
    slot_ = temp_table_add(folder_, temp.c_str());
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

int AtomicFileWriter::Open(const char* path, mode_t mode, const gid_t* group, const uid_t* owner) {
  Discard();
  failure_ = 0;
  Walk walk{faults_};
  Place at;
  std::string name;
  if (walk_path(path, &walk, &at, &name) != 0) return -1;
  if (names_folder(name)) {
    errno = EISDIR;
    return -1;
  }
  // What the rename replaces: never another user's file in a shared folder.
  struct stat st {};
  if (ff_lstatat(faults_, at.dir.get(), name.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) &&
      check_in_shared_folder(at.dir.get(), st, false) != 0)
    return -1;
  return OpenIn(at.dir.get(), name, mode, group, owner);
}

int AtomicFileWriter::Open(const AtomicTarget& target) {
  Discard();
  failure_ = 0;
  if (!target.dir.valid() || target.name.empty()) {
    errno = EINVAL;
    return -1;
  }
  if (target.folder || names_folder(target.name)) {
    errno = EISDIR;
    return -1;
  }
  return OpenIn(target.dir.get(), target.name, target.mode, target.existing ? &target.group : nullptr,
                target.existing ? &target.owner : nullptr);
}

int AtomicFileWriter::Write(const void* data, size_t size) {
  if (failure_ == 0 && (fd_ < 0 || closed_)) failure_ = EBADF;
  if (failure_ == 0) failure_ = write_all(faults_, fd_, data, size);
  if (failure_ == 0) return 0;
  errno = failure_;
  return -1;
}

int AtomicFileWriter::Close() {
  if (failure_ == 0 && (fd_ < 0 || closed_)) failure_ = EBADF;
  if (failure_ == 0 && ff_fsync(faults_, fd_) != 0) failure_ = errno;
  if (fd_ >= 0 && ff_close(faults_, fd_) != 0 && failure_ == 0) failure_ = errno;
  fd_ = -1;
  if (failure_ == 0) {
    closed_ = true;
    return 0;
  }
  Discard();
  errno = failure_;
  return -1;
}

int AtomicFileWriter::Commit() {
  if (!closed_ && Close() != 0) return -1;
  if (failure_ == 0) {
    TempTableGuard hold;
    if (ff_renameat(faults_, folder_, temp_.c_str(), folder_, name_.c_str()) != 0) {
      failure_ = errno;
    } else {
      temp_.clear();
      temp_table_drop(slot_);
      slot_ = -1;
      closed_ = false;
      return 0;
    }
  }
  Discard();
  errno = failure_;
  return -1;
}

int atomic_write_file(const char* path, const void* data, size_t size, mode_t mode, int* failed_step,
                      FileFaults* faults) {
  return write_through(data, size, failed_step, faults, [&](AtomicFileWriter& file) { return file.Open(path, mode); });
}

bool atomic_link_followable(mode_t folder_mode, uid_t folder_owner, uid_t link_owner, uid_t user) {
  const bool shared = (folder_mode & S_ISVTX) != 0 && (folder_mode & S_IWOTH) != 0;
  return !shared || link_owner == user || link_owner == folder_owner;
}

int atomic_resolve_target(const char* path, mode_t new_mode, AtomicTarget* out, FileFaults* faults) {
  *out = AtomicTarget{};
  Walk walk{faults};
  Place at;
  std::string name;
  if (walk_path(path, &walk, &at, &name) != 0) return -1;
  if (follow_last_name(&walk, &at, &name, new_mode, out) != 0) return -1;
  out->path = joined(at.text, name);
  out->dir = std::move(at.dir);
  out->name = std::move(name);
  return 0;
}

int atomic_open_in_place(const AtomicTarget& target, int flags) {
  if (!target.dir.valid() || target.name.empty()) {
    errno = EINVAL;
    return -1;
  }
  if ((flags & O_ACCMODE) == O_RDONLY) flags |= O_WRONLY;
  return openat(target.dir.get(), target.name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, target.mode);
}

int atomic_open_log(const char* path, int flags, mode_t new_mode, FileFaults* faults) {
  AtomicTarget target;
  if (atomic_resolve_target(path, new_mode, &target, faults) != 0) return -1;
  if (target.folder) {
    errno = EISDIR;
    return -1;
  }
  if ((flags & O_ACCMODE) == O_RDONLY) flags |= O_WRONLY;
  return ff_openat(faults, target.dir.get(), target.name.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                   target.mode);
}

AtomicOutput::~AtomicOutput() {
  if (fd_ >= 0) close(fd_);
}

int AtomicOutput::Open(const char* path, mode_t new_mode) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  failure_ = 0;
  AtomicTarget target;
  if (atomic_resolve_target(path, new_mode, &target) != 0) return -1;
  in_place_ = target.in_place;
  if (in_place_) {
    fd_ = atomic_open_in_place(target, O_WRONLY | O_TRUNC);
    return fd_ < 0 ? -1 : 0;
  }
  if (target.existing && !target.regular) {
    errno = target.folder ? EISDIR : ENODEV;
    return -1;
  }
  return file_.Open(target);
}

int AtomicOutput::Write(const void* data, size_t size) {
  if (!in_place_) return file_.Write(data, size);
  if (failure_ == 0 && fd_ < 0) failure_ = EBADF;
  if (failure_ == 0) failure_ = write_all(nullptr, fd_, data, size);
  if (failure_ == 0) return 0;
  errno = failure_;
  return -1;
}

int AtomicOutput::Close() {
  if (!in_place_) return file_.Close();
  if (fd_ >= 0 && close(fd_) != 0 && failure_ == 0) failure_ = errno;
  fd_ = -1;
  if (failure_ == 0) return 0;
  errno = failure_;
  return -1;
}

int AtomicOutput::Commit() { return in_place_ ? Close() : file_.Commit(); }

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
  return write_through(data, size, failed_step, faults, [&](AtomicFileWriter& file) { return file.Open(target); });
}

int atomic_write_private_copy(const char* path, const void* data, size_t size, bool replace, FileFaults* faults) {
  constexpr mode_t kPrivate = 0600;
  if (path == nullptr || *path == '\0' || (data == nullptr && size > 0)) {
    errno = EINVAL;
    return -1;
  }
  if (replace) return atomic_write_file(path, data, size, kPrivate, nullptr, faults);
  Walk walk{faults};
  Place at;
  std::string name;
  if (walk_path(path, &walk, &at, &name) != 0) return -1;
  if (names_folder(name)) {
    errno = EEXIST;
    return -1;
  }
  int fd =
      ff_openat(faults, at.dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivate);
  if (fd < 0) return -1;
  // The umask may have taken bits of 0600: none are to be missing.
  int failure = ff_fchmod(faults, fd, kPrivate) != 0 ? errno : 0;
  if (failure == 0) failure = write_all(faults, fd, data, size);
  if (failure == 0 && ff_fsync(faults, fd) != 0) failure = errno;
  if (ff_close(faults, fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return 0;
  unlinkat(at.dir.get(), name.c_str(), 0);
  errno = failure;
  return -1;
}
