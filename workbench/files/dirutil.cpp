#include "workbench/files/dirutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/uniquefd.h"
#include "workbench/base/shellsink.h"
#include "workbench/server/srvqueue.h"
#include "workbench/server/srvrequests.h"
#include "workbench/base/diag.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"

namespace {

const char kServerList[] = "Server";

// A box with the stop icon, logged too.
void stop_box(const char* caption, const std::string& text) { Diag_ErrorBox(caption, "%s", text.c_str()); }

// "File "P" could not be <verb>:\n<reason>"
std::string file_failure(const char* path, const char* verb, const char* reason) {
  return std::string("File \"") + path + "\" could not be " + verb + ":\n" + reason;
}

// An exchange on the server of a server path, logged in with the values of
// its entry in the server list; null when the link failed (reported there).
std::unique_ptr<SrvQueue> connect_server(const char* path, uint32_t context) {
  const char* rest = DirUtil_SkipServerPrefix(path);
  SYS_ASSERT(rest);
  std::string host(path, static_cast<size_t>(rest - 3 - path));
  std::string entry = Cfg_ListFind(kServerList, host.c_str());
  std::string service, login, secure;
  if (!entry.empty()) {
    service = Cfg_GetString(entry.c_str(), "Service");
    login = Cfg_GetString(entry.c_str(), "Login");
    secure = Cfg_GetString(entry.c_str(), "SecurePswd");
  }
  std::string password = secure.empty() ? std::string() : DecryptString(secure.c_str(), host.c_str());
  // A process without the environment (a command-line tool reading a
  // dialog that names a server path) has no server link.
  FwApp* app = Fw_App();
  ServerLink* link = app != nullptr ? Shell_Neighbours(*app).server : nullptr;
  if (link == nullptr || !link->Plugged()) {
    Diag_GeneralFailure("Communication software has not been setup.\nhost=\"%s\"", host.c_str());
    return nullptr;
  }
  SrvQueue* q = link->Connect(host.c_str(), service.c_str(), login.c_str(), password.c_str());
  if (q) q->context = context;
  return std::unique_ptr<SrvQueue>(q);
}

// Mode bits of a local file from its status.
uint32_t local_mode(const struct stat& st) {
  uint32_t mode = static_cast<uint32_t>(st.st_mode) & 0777u;
  mode |= S_ISDIR(st.st_mode) ? DIRENTRY_FOLDER : DIRENTRY_FILE;
  return mode;
}

uint32_t clamp32(long long value) {
  if (value < 0) return 0;
  return value > static_cast<long long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(value);
}

// True for folders on file systems where probing each folder for subfolders
// costs a round trip or wakes a device: network and removable media.
bool probe_is_costly(const std::string& directory) {
  struct statfs fs {};
  if (statfs(directory.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // nfs
    case 0xFF534D42UL:  // cifs
    case 0xFE534D42UL:  // smb2
    case 0x517BUL:      // smb
    case 0x65735546UL:  // fuse (sshfs and the like)
    case 0x9660UL:      // iso9660
    case 0x15013346UL:  // udf
      return true;
    default: break;
  }
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) return false;
  char sys[128];
  for (const char* form : {"/sys/dev/block/%u:%u/removable", "/sys/dev/block/%u:%u/../removable"}) {
    std::snprintf(sys, sizeof sys, form, major(st.st_dev), minor(st.st_dev));
    std::ifstream in(sys);
    char flag = '0';
    if (in >> flag) return flag == '1';
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------ local listing

struct DirList_LocalNames {
  std::vector<std::string> names;
  size_t next = 0;
};

DirList_Local::DirList_Local(std::string directory, std::string pattern, int mode)
    : directory_(std::move(directory)), pattern_(std::move(pattern)), mode_(mode) {
  SYS_ASSERT(!DirUtil_IsServerPath(directory_.c_str()));
  skip_probe_ = probe_is_costly(directory_);
}

DirList_Local::~DirList_Local() = default;

bool DirList_Local::Open() {
  opened_ = true;
  names_ = std::make_unique<DirList_LocalNames>();
  DIR* d = opendir(directory_.empty() ? "." : directory_.c_str());
  if (d == nullptr) {
    if (errno != ENOENT) stop_box(directory_.c_str(), directory_ + " is not accessible:\n" + std::strerror(errno));
    return false;
  }
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (!pattern_.empty() && fnmatch(pattern_.c_str(), e->d_name, 0) != 0) continue;
    names_->names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(names_->names.begin(), names_->names.end());
  return true;
}

std::unique_ptr<DirEntry> DirList_Local::Next() {
  if (done_) return nullptr;
  if (!opened_ && !Open()) {
    done_ = true;
    return nullptr;
  }
  while (names_->next < names_->names.size()) {
    const std::string& name = names_->names[names_->next++];
    std::string full = directory_;
    DirUtil_AppendPath(full, name.c_str());
    struct stat st {};
    if (stat(full.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) continue;
    bool folder = S_ISDIR(st.st_mode);
    if (folder ? mode_ == DIRLIST_FILES : (mode_ == DIRLIST_FOLDERS || mode_ == DIRLIST_ONE_FOLDER)) continue;
    auto entry = std::make_unique<DirEntry>();
    entry->name = name;
    entry->size = folder ? 0 : clamp32(static_cast<long long>(st.st_size));
    entry->time = clamp32(static_cast<long long>(st.st_mtime));
    entry->mode = local_mode(st);
    if (folder) {
      bool has_sub = skip_probe_;
      if (!has_sub) {
        DirList_Local probe(full, pattern_, DIRLIST_ONE_FOLDER);
        probe.skip_probe_ = true;
        has_sub = probe.Next() != nullptr;
      }
      if (has_sub) entry->mode |= DIRENTRY_HAS_SUBFOLDERS;
    }
    if (mode_ == DIRLIST_ONE_FOLDER) done_ = true;
    return entry;
  }
  done_ = true;
  return nullptr;
}

// ------------------------------------------------------------ remote listing

DirList_Remote::DirList_Remote(std::unique_ptr<SrvQueue> reply) : queue_(std::move(reply)) {}

DirList_Remote::~DirList_Remote() = default;

std::unique_ptr<DirEntry> DirList_Remote::Next() {
  if (!queue_) return nullptr;
  try {
    for (;;) {
      uint32_t at = queue_->recv_buf.Offset();
      unsigned kind = queue_->GetByte();
      if (kind == 0) {
        complete_ = true;
        break;
      }
      std::unique_ptr<DirEntry> entry;
      if (kind == 1) {
        entry = std::make_unique<DirEntry>();
        entry->name = queue_->GetString();
      } else if (kind == 2) {
        auto link = std::make_unique<DirEntry_Link>();
        link->name = queue_->GetString();
        link->target = queue_->GetString();
        entry = std::move(link);
      } else {
        Diag_GeneralFailure("%s", Srv_ProtocolFailureText("Directory Entry", at).c_str());
        break;
      }
      entry->owner = queue_->GetString();
      entry->group = queue_->GetString();
      if (kind == 1) entry->size = queue_->GetLong();
      entry->time = queue_->GetLong();
      entry->mode = queue_->GetLong();
      const std::string& n = entry->name;
      if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos) continue;
      return entry;
    }
  } catch (const CUserException&) {
  }
  queue_.reset();
  return nullptr;
}

namespace {

// Sends a listing request on q and reads the reply's status: the server's
// top level when `dir` (the path on the server) is empty, else the folder.
// True with the entries to read; false with the server's refusal read, its
// message next. Throws CUserException when the link failed (reported).
bool ask_listing(SrvQueue* q, const char* dir, const char* pattern, int mode) {
  if (*dir == '\0') {
    q->PutShort(SRV_REQ_LIST_TOP);
  } else {
    q->PutShort(SRV_REQ_LIST_DIR);
    q->PutString(dir);
    q->PutString(pattern);
    q->PutShort(mode);
  }
  q->Go();
  return q->GetShort() == 0;
}

// The entry of the file a server path names, from a listing of its folder
// (asked quietly: a refusal shows nothing), and what the look found: no
// entry is `absent` only when the whole listing was read. A name a pattern
// would take as a wildcard is looked for in the whole folder, by exactly
// that name; else the server matches the name as its file system does.
DirFileSeen look_on_server(const char* path, uint32_t context, std::unique_ptr<DirEntry>* found) {
  std::string full = path;
  DirUtil_NormalizePath(full);
  const std::string on_server = DirUtil_SkipServerPrefix(full.c_str());
  const size_t slash = on_server.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : on_server.substr(0, slash);
  const std::string name = slash == std::string::npos ? on_server : on_server.substr(slash + 1);
  if (name.empty()) return DirFileSeen::untold;
  std::unique_ptr<SrvQueue> q = connect_server(full.c_str(), context);
  if (!q) return DirFileSeen::unreachable;
  const bool by_pattern = !dir.empty() && name.find_first_of("*?[]\\") == std::string::npos;
  try {
    if (!ask_listing(q.get(), dir.c_str(), by_pattern ? name.c_str() : "", DIRLIST_FILES)) return DirFileSeen::untold;
  } catch (const CUserException&) {
    return DirFileSeen::unreachable;
  }
  DirList_Remote list(std::move(q));
  while (std::unique_ptr<DirEntry> e = list.Next()) {
    if (e->mode & DIRENTRY_FOLDER) continue;  // the top level lists folders too
    if (e->name == name) {
      *found = std::move(e);
      return DirFileSeen::present;
    }
    // The server's file systems may match names without regard to case.
    if (by_pattern && !*found && strcasecmp(e->name.c_str(), name.c_str()) == 0) *found = std::move(e);
  }
  if (*found) return DirFileSeen::present;
  return list.Complete() ? DirFileSeen::absent : DirFileSeen::untold;
}

// What a failed status of a local path says of the file there.
DirFileSeen seen_after(int error) {
  return error == ENOENT || error == ENOTDIR ? DirFileSeen::absent : DirFileSeen::untold;
}

}  // namespace

std::unique_ptr<DirList> DirList_Open(const char* directory, const char* pattern, int mode, uint32_t context) {
  SYS_ASSERT(directory);
  if (!pattern) pattern = "";
  const char* rest = DirUtil_SkipServerPrefix(directory);
  if (!rest) return std::make_unique<DirList_Local>(directory, pattern, mode);
  std::unique_ptr<SrvQueue> q = connect_server(directory, context);
  if (!q) return nullptr;
  try {
    if (!ask_listing(q.get(), rest, pattern, mode)) {
      stop_box(directory, q->GetString());
      return nullptr;
    }
  } catch (const CUserException&) {
    return nullptr;
  }
  return std::make_unique<DirList_Remote>(std::move(q));
}

DirFileSeen DirUtil_FileSeen(const char* path, uint32_t context) {
  if (path == nullptr || *path == '\0') return DirFileSeen::absent;
  if (!DirUtil_IsServerPath(path)) {
    struct stat st {};
    if (stat(path, &st) != 0) return seen_after(errno);
    return S_ISREG(st.st_mode) ? DirFileSeen::present : DirFileSeen::absent;
  }
  ShellWaitCursor wait;
  std::unique_ptr<DirEntry> entry;
  return look_on_server(path, context, &entry);
}

bool DirUtil_FileExists(const char* path, uint32_t context) {
  return DirUtil_FileSeen(path, context) == DirFileSeen::present;
}

std::string DirUtil_DocumentPath(const std::string& named) {
  std::string path = named;
  if (path.empty() || DirUtil_IsServerPath(path.c_str())) {
    DirUtil_NormalizePath(path);
    return path;
  }
  std::string folder = "/";
  if (path[0] == '/') {
    path.erase(0, path.find_first_not_of('/'));
  } else {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      DirUtil_NormalizePath(path);  // no folder to stand in: the name as given
      return path;
    }
    folder = cwd;
  }
  return DirUtil_ResolveName(folder, path);
}

// ------------------------------------------------------------ reading

void FileBuffer::GetData(const char** data, uint32_t* size) const {
  SYS_ASSERT(data_);
  SYS_ASSERT(!curr_offs_);
  *data = data_;
  *size = size_;
}

const char* FileBuffer::GetLine(uint32_t* length) {
  SYS_ASSERT(data_);
  SYS_ASSERT(curr_offs_ <= size_);
  if (curr_offs_ >= size_) return nullptr;
  char* line = data_ + curr_offs_;
  uint32_t i = curr_offs_;
  int kind = DIRSEP_NONE;
  uint32_t skip = 0;
  for (; i < size_; ++i) {
    char c = data_[i];
    if (c == '\0') {
      kind = DIRSEP_NUL;
      skip = (i + 1 < size_ && data_[i + 1] == '\n') ? 2 : 1;
      break;
    }
    if (c == '\r') {
      bool lf = i + 1 < size_ && data_[i + 1] == '\n';
      kind = lf ? DIRSEP_CRLF : DIRSEP_CR;
      skip = lf ? 2 : 1;
      break;
    }
    if (c == '\n') {
      kind = DIRSEP_LF;
      skip = 1;
      break;
    }
  }
  if (length) *length = i - curr_offs_;
  data_[i] = '\0';  // the separator, or the spare byte after the data
  if (separator_ == DIRSEP_NONE) separator_ = kind;
  line_end_ = kind;
  curr_offs_ = std::min(size_, i + skip);
  return line;
}

namespace {

class FileBuffer_Local : public FileBuffer {
 public:
  FileBuffer_Local(std::unique_ptr<char[]> owned, uint32_t size)
      : FileBuffer(owned.get(), size), owned_(std::move(owned)) {}
  std::unique_ptr<char[]> TakeData() override { return std::move(owned_); }

 private:
  std::unique_ptr<char[]> owned_;
};

// The data stays in the exchange's receive buffer; the object's closing 0
// is the spare byte.
class FileBuffer_Server : public FileBuffer {
 public:
  FileBuffer_Server(char* data, uint32_t size, std::unique_ptr<SrvQueue> owned)
      : FileBuffer(data, size), owned_(std::move(owned)) {}

 private:
  std::unique_ptr<SrvQueue> owned_;
};

class FileBuffer_Debug : public FileBuffer {
 public:
  FileBuffer_Debug(char* data, uint32_t size) : FileBuffer(data, size) {}
};

// What a file reply holds beside the file: its status (int16) and the
// object's length (int32) and closing 0.
constexpr uint32_t kFileReplyExtra = 2 + 4 + 1;

// The longest reply that holds a file of `limit` bytes.
uint32_t reply_limit(uint32_t limit) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{limit} + kFileReplyExtra, UINT32_MAX));
}

// "File "P" could not be opened:\nFile is larger than N bytes."
std::string too_large(const char* path, uint32_t limit) {
  return file_failure(path, "opened", ("File is larger than " + std::to_string(limit) + " bytes.").c_str());
}

// Reads the status and the object of a file reply: true with the data in
// place, false after the server's message was shown. A reply longer than
// a file of `limit` bytes needs was read past without being kept; it is
// refused as too large.
bool file_reply(SrvQueue* q, const char* caption, const std::string& prefix, const char* path, uint32_t limit,
                char** data, uint32_t* size) {
  if (q->ReplySkipped()) {
    stop_box(caption, too_large(path, limit));
    return false;
  }
  if (q->GetShort() != 0) {
    stop_box(caption, prefix + q->GetString());
    return false;
  }
  const uint8_t* at = nullptr;
  q->GetObject(&at, size);
  *data = reinterpret_cast<char*>(q->recv_buf.Data().data()) + (at - q->recv_buf.Data().data());
  return true;
}

DirFileStamp stamp_of(const struct stat& st) {
  DirFileStamp s;
  s.held = true;
  s.known = true;
  s.seen = DirFileSeen::present;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<int64_t>(st.st_size);
  s.mtime_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
  s.mtime_nsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return s;
}

std::unique_ptr<FileBuffer> open_local(const char* path, uint32_t limit, DirUtil_ReadHook before_read) {
  struct stat st {};
  if (stat(path, &st) != 0) {
    stop_box("Open File [1]", file_failure(path, "opened", std::strerror(errno)));
    return nullptr;
  }
  // Anything but a regular file (a FIFO, a device) could block or never end.
  const char* not_regular = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file.";
  if (!S_ISREG(st.st_mode)) {
    stop_box("Open File [2]", file_failure(path, "opened", not_regular));
    return nullptr;
  }
  unsigned long long wanted = static_cast<unsigned long long>(st.st_size);
  if (wanted > limit) {
    stop_box("Open File [6]", too_large(path, limit));
    return nullptr;
  }
  std::unique_ptr<char[]> buffer;
  if (wanted < UINT32_MAX) buffer.reset(new (std::nothrow) char[wanted + 1]);
  if (!buffer) {
    char text[128];
    std::snprintf(text, sizeof text, "Unable to setup file transfer buffer:\nOut of memory (size=%llu).", wanted);
    stop_box("Open File [1]", text);
    return nullptr;
  }
  uint32_t size = static_cast<uint32_t>(wanted);
  if (before_read) before_read(path);
  UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat now {};
  if (!fd.valid() || fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode)) {
    stop_box("Open File [2]", file_failure(path, "opened", fd.valid() ? not_regular : std::strerror(errno)));
    return nullptr;
  }
  uint32_t got = 0;
  while (got < size) {
    ssize_t n = read(fd.get(), buffer.get() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  char extra;
  if (got != size || read(fd.get(), &extra, 1) != 0) {
    char text[PATH_MAX + 64];
    std::snprintf(text, sizeof text, "File \"%s\" could not be opened:\nFile seems to be corrupt.", path);
    stop_box("Open File [3]", text);
    return nullptr;
  }
  buffer[size] = '\0';
  auto file = std::make_unique<FileBuffer_Local>(std::move(buffer), size);
  file->stamp = stamp_of(now);
  return file;
}

}  // namespace

std::unique_ptr<FileBuffer> DirUtil_OpenLocalFile(const char* path, uint32_t limit, DirUtil_ReadHook before_read) {
  SYS_ASSERT(path);
  return open_local(path, limit, before_read);
}

DirFileStamp DirUtil_FileStamp(const char* path, uint32_t context) {
  DirFileStamp stamp;
  stamp.held = path != nullptr && *path != '\0';
  if (!stamp.held) return stamp;
  if (!DirUtil_IsServerPath(path)) {
    struct stat st {};
    if (stat(path, &st) == 0) return stamp_of(st);
    stamp.seen = seen_after(errno);
    return stamp;
  }
  std::unique_ptr<DirEntry> entry;
  stamp.seen = look_on_server(path, context, &entry);
  // A link's entry tells the link's time, not its file's; a time of 0 is
  // none at all.
  if (!entry || entry->GetTarget() != nullptr || entry->time == 0) return stamp;
  stamp.known = true;
  stamp.size = entry->size;
  stamp.mtime_sec = entry->time;
  return stamp;
}

namespace {

bool same_version(const DirFileStamp& a, const DirFileStamp& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec;
}

// How a note names a version held without being known: none was there, or
// it could not be told.
constexpr const char* kStampAbsent = "absent";
constexpr const char* kStampUntold = "unknown";

}  // namespace

DocReplace DirUtil_CheckReplace(const char* path, const DirFileStamp& recorded) {
  SYS_ASSERT(path);
  const DirFileStamp now = DirUtil_FileStamp(path);
  // No file there: nothing of another program's to lose.
  if (now.seen == DirFileSeen::absent) return DocReplace::free;
  // The link said why it failed; the save could not reach the server either.
  if (now.seen == DirFileSeen::unreachable) return DocReplace::unreachable;
  if (recorded.held && same_version(now, recorded)) return DocReplace::free;
  // A file the document does not hold, or one that came where there was
  // none when the document took the path.
  const bool held_none = recorded.held && !recorded.known && recorded.seen == DirFileSeen::absent;
  if (now.seen == DirFileSeen::present && (!recorded.held || held_none)) return DocReplace::exists;
  // Who changed it is not known: another program, or this one through
  // another name of the file (a link).
  if (recorded.known && now.known) return DocReplace::changed;
  // The version held or the one there now cannot be told (a server that
  // does not say): the save never takes it for the same.
  return DocReplace::unknown;
}

bool DirUtil_ConfirmOverwrite(const char* path, const DirFileStamp& recorded) {
  return Doc_ConfirmReplace(path, DirUtil_CheckReplace(path, recorded));
}

std::string DirUtil_StampText(const DirFileStamp& stamp) {
  if (!stamp.held) return std::string();
  if (!stamp.known) return stamp.seen == DirFileSeen::absent ? kStampAbsent : kStampUntold;
  return std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " + std::to_string(stamp.size) + " " +
         std::to_string(stamp.mtime_sec) + " " + std::to_string(stamp.mtime_nsec);
}

DirFileStamp DirUtil_StampFromText(const std::string& text, const DirFileStamp& otherwise) {
  DirFileStamp stamp;
  stamp.held = true;
  if (text == kStampAbsent || text == kStampUntold) {
    stamp.seen = text == kStampAbsent ? DirFileSeen::absent : DirFileSeen::untold;
    return stamp;
  }
  unsigned long long device = 0, inode = 0;
  long long size = 0, sec = 0, nsec = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%llu %llu %lld %lld %lld %c", &device, &inode, &size, &sec, &nsec, &extra) != 5)
    return otherwise;
  stamp.known = true;
  stamp.seen = DirFileSeen::present;
  stamp.device = device;
  stamp.inode = inode;
  stamp.size = size;
  stamp.mtime_sec = sec;
  stamp.mtime_nsec = nsec;
  return stamp;
}

std::unique_ptr<FileBuffer> DirUtil_OpenFile(const char* path, uint32_t context, uint32_t limit) {
  SYS_ASSERT(path);
  const char* rest = DirUtil_SkipServerPrefix(path);
  if (!rest) return open_local(path, limit, nullptr);
  // The version is taken before the read: a change made in between makes
  // the save ask, never the other way round.
  const DirFileStamp stamp = DirUtil_FileStamp(path, context);
  if (stamp.seen == DirFileSeen::unreachable) return nullptr;  // the link said why
  std::unique_ptr<SrvQueue> q = connect_server(path, context);
  if (!q) return nullptr;
  try {
    q->PutShort(SRV_REQ_READ_FILE);
    q->PutString(rest);
    q->LimitReply(reply_limit(limit));
    q->Go();
    char* data = nullptr;
    uint32_t size = 0;
    if (!file_reply(q.get(), "Open File [4]", file_failure(path, "opened", ""), path, limit, &data, &size))
      return nullptr;
    auto file = std::make_unique<FileBuffer_Server>(data, size, std::move(q));
    file->stamp = stamp;
    return file;
  } catch (const CUserException&) {
    return nullptr;
  }
}

std::unique_ptr<FileBuffer> DirUtil_OpenDebugFile(SrvQueue* debug, const char* path, uint32_t limit) {
  SYS_ASSERT(debug);
  SYS_ASSERT(path);
  try {
    debug->Reset();
    debug->PutShort(SRV_REQ_DEBUG_SOURCE);
    debug->PutString(path);
    debug->LimitReply(reply_limit(limit));
    debug->Go();
    char* data = nullptr;
    uint32_t size = 0;
    if (!file_reply(debug, "Open File [5]", "Debug file could not be opened:\n", path, limit, &data, &size))
      return nullptr;
    return std::make_unique<FileBuffer_Debug>(data, size);
  } catch (const CUserException&) {
    return nullptr;
  }
}

// ------------------------------------------------------------ saving

DirSaveFile::DirSaveFile(std::string path) : path_(std::move(path)) {}

DirSaveFile::~DirSaveFile() = default;

void DirSaveFile::WriteLine(const char* text, uint32_t n) {
  const char* end = separator == DIRSEP_CRLF ? "\r\n" : separator == DIRSEP_CR ? "\r" : "\n";
  const uint32_t end_size = static_cast<uint32_t>(std::strlen(end));
  uint8_t* at = n <= UINT32_MAX - end_size ? Take(n + end_size) : nullptr;
  if (at == nullptr) {
    no_room_ = true;
    return;
  }
  if (n) std::memcpy(at, text, n);
  std::memcpy(at + n, end, end_size);
}

void DirSaveFile::PutString(const char* text) {
  size_t n = std::strlen(text);
  if (n == 0) return;
  if (uint8_t* at = n < UINT32_MAX ? Take(static_cast<uint32_t>(n)) : nullptr)
    std::memcpy(at, text, n);
  else
    no_room_ = true;
}

namespace {

// The contents are kept in memory of their own (a local file is not bound
// by the size of a server request), then written beside the target and
// renamed: a failed or short write leaves the old file. An existing file
// keeps its permission bits, group and owner, a new one gets 0666 less the
// umask; a link is followed to the file it names; only a regular file or a
// new name is written.
class DirSaveFile_Local : public DirSaveFile {
 public:
  // How the file is written: a save, or an auto-save copy made new or
  // replacing the one before.
  enum Kind { SAVE, NEW_COPY, NEXT_COPY };
  DirSaveFile_Local(std::string path, Kind kind) : DirSaveFile(std::move(path)), kind_(kind) {}

  void Commit() override {
    int step = ATOMIC_WRITE_CREATE;
    bool written = false;
    if (out_of_memory_ || no_room_)
      errno = ENOMEM;
    else if (kind_ == SAVE)
      written = atomic_save_file(path_.c_str(), bytes_.data(), bytes_.size(), 0666, &step, faults) == 0;
    else
      written = atomic_write_private_copy(path_.c_str(), bytes_.data(), bytes_.size(), kind_ == NEXT_COPY, faults) == 0;
    if (written) {
      if (kind_ == SAVE) stamp = DirUtil_FileStamp(path_.c_str());
      return;
    }
    if (step != ATOMIC_WRITE_CREATE && (errno == ENOSPC || errno == EDQUOT)) {
      char text[PATH_MAX + 96];
      std::snprintf(text, sizeof text, "File \"%s\" could not be saved:\nThere is probably not enough disc space left.",
                    path_.c_str());
      stop_box("Save File [2]", text);
    } else if (step != ATOMIC_WRITE_CREATE) {
      // Another reason (a file-size limit, a failing disk) is named as it is.
      stop_box("Save File [2]", file_failure(path_.c_str(), "saved", std::strerror(errno)));
    } else if (errno == EISDIR) {
      stop_box("Save File [1]", file_failure(path_.c_str(), "saved", "It is a folder."));
    } else if (errno == ENODEV) {
      stop_box("Save File [1]", file_failure(path_.c_str(), "saved", "Not a regular file."));
    } else {
      stop_box("Save File [1]", file_failure(path_.c_str(), "saved", std::strerror(errno)));
    }
    throw CUserException();
  }

 private:
  uint8_t* Reserve(uint32_t n) override {
    if (out_of_memory_) return nullptr;
    const size_t at = bytes_.size();
    try {
      bytes_.resize(at + n);
    } catch (const std::bad_alloc&) {
      out_of_memory_ = true;
      bytes_ = std::vector<uint8_t>();
      return nullptr;
    }
    return bytes_.data() + at;
  }

  Kind kind_;
  std::vector<uint8_t> bytes_;
  bool out_of_memory_ = false;
};

class DirSaveFile_Server : public DirSaveFile {
 public:
  DirSaveFile_Server(std::string path, std::unique_ptr<SrvQueue> queue)
      : DirSaveFile(std::move(path)), queue_(std::move(queue)) {}

  void Commit() override {
    queue_->EndContainer();
    queue_->Go();
    if (queue_->GetShort() != 0) {
      stop_box("Save File [3]", file_failure(path_.c_str(), "saved", queue_->GetString()));
      throw CUserException();
    }
    stamp = DirUtil_FileStamp(path_.c_str());
  }

 private:
  uint8_t* Reserve(uint32_t n) override { return queue_->PutRaw(n); }

  std::unique_ptr<SrvQueue> queue_;
};

}  // namespace

std::unique_ptr<DirSaveFile> DirUtil_BeginSave(const char* path, uint32_t context) {
  SYS_ASSERT(path);
  const char* rest = DirUtil_SkipServerPrefix(path);
  if (!rest) return std::make_unique<DirSaveFile_Local>(path, DirSaveFile_Local::SAVE);
  std::unique_ptr<SrvQueue> q = connect_server(path, context);
  if (!q) return nullptr;
  q->PutShort(SRV_REQ_SAVE_FILE);
  q->PutString(rest);
  q->PutByte(0);
  q->BeginContainer();
  return std::make_unique<DirSaveFile_Server>(path, std::move(q));
}

std::unique_ptr<DirSaveFile> DirUtil_BeginCopy(const char* path, bool replace) {
  SYS_ASSERT(path);
  if (DirUtil_SkipServerPrefix(path)) return DirUtil_BeginSave(path);
  return std::make_unique<DirSaveFile_Local>(path,
                                             replace ? DirSaveFile_Local::NEXT_COPY : DirSaveFile_Local::NEW_COPY);
}

bool DirUtil_ConfirmSaveSize(const DirSaveFile& file, uint32_t limit) {
  if (file.Size() <= limit) return true;
  char text[PATH_MAX + 256];
  std::snprintf(text, sizeof text,
                "The file \"%s\" will be %llu bytes long: a file larger than %u bytes cannot be opened again.\n\n"
                "Do you want to save it all the same?",
                file.Path().c_str(), static_cast<unsigned long long>(file.Size()), limit);
  return Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), text,
                                  SHELL_MB_YESNO | SHELL_MB_ICONEXCLAMATION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
}
