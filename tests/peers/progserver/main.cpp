// The stand-in program server: listens on loopback, prints the port it took
// first, and serves each connection in a session of its own: the greeting,
// the login (checked against a users file), listing, reading and saving
// files under its root folder. It reads and writes frames with its own code,
// apart from the client's. See README.md.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <getopt.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "refcrypto.h"
#include "tests/support/peerlisten.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint32_t kMaxRequest = 64u * 1024u * 1024u;
// The descriptor of the connection in a run-time started by request 51.
const int kRunTimeFd = 3;

struct Config {
  std::string root;  // real path, no trailing "/"
  bool users_required = false;
  std::map<std::string, std::string> users;  // name -> md5 hex
  FILE* log = nullptr;
  std::map<std::string, std::string> faults;  // name -> argument
};

Config g;
std::mutex g_mutex;

void log_line(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g.log) return;
  std::fprintf(g.log, "%s\n", line.c_str());
  std::fflush(g.log);
}

// Takes a fault once: its argument, or false when it is not set (or spent).
bool take_fault(const std::string& name, std::string* arg = nullptr) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g.faults.find(name);
  if (it == g.faults.end()) return false;
  if (arg) *arg = it->second;
  g.faults.erase(it);
  return true;
}

std::string hex(const uint8_t* p, size_t n) { return refcrypto::hex(p, n); }

bool write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// ------------------------------------------------------------ our codec

// The payload of a received frame, where the connection's input holds it
// (valid until the next frame is read).
struct Payload {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct Reader {
  Payload b;
  size_t at = 0;
  bool ok = true;

  bool need(size_t n) {
    if (!ok || b.size - at < n) ok = false;
    return ok;
  }
  unsigned byte() {
    if (!need(1)) return 0;
    return b.data[at++];
  }
  int16_t i16() {
    if (!need(2)) return 0;
    int16_t v = static_cast<int16_t>(b.data[at] << 8 | b.data[at + 1]);
    at += 2;
    return v;
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    uint32_t v = static_cast<uint32_t>(b.data[at]) << 24 | static_cast<uint32_t>(b.data[at + 1]) << 16 |
                 static_cast<uint32_t>(b.data[at + 2]) << 8 | b.data[at + 3];
    at += 4;
    return v;
  }
  std::string str() {
    size_t n = static_cast<uint16_t>(i16());
    if (!ok || n == 0 || !need(n) || b.data[at + n - 1] != 0) {
      ok = false;
      return "";
    }
    std::string s(reinterpret_cast<const char*>(b.data + at), n - 1);
    at += n;
    return s;
  }
  // n bytes in place; null when fewer remain.
  const uint8_t* raw(size_t n) {
    if (!need(n)) return nullptr;
    const uint8_t* p = b.data + at;
    at += n;
    return p;
  }
};

// The room a reply starts with.
constexpr size_t kFirstRoom = 256;

// A reply, built in place behind the four bytes of its frame's length:
// frame() fills them in, and the frame goes out as it was built.
struct Writer {
  Bytes b;
  Writer() {
    b.reserve(kFirstRoom);
    b.resize(4);
  }
  void byte(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
  void i16(int v) {
    byte(static_cast<unsigned>(v) >> 8 & 0xFF);
    byte(static_cast<unsigned>(v) & 0xFF);
  }
  void u32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) byte(v >> s & 0xFF);
  }
  void str(const std::string& s) {
    i16(static_cast<int>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    byte(0);
  }
  // An object of n bytes (int32 n + 1, the bytes, 0): the offset of the
  // bytes, which the caller writes there.
  size_t object_room(size_t n) {
    u32(static_cast<uint32_t>(n + 1));
    const size_t at = b.size();
    b.resize(at + n + 1);
    return at;
  }
  // Cuts the object at `at` (made by object_room, the last item) to n bytes.
  void object_cut(size_t at, size_t n) {
    b.resize(at + n + 1);
    b[at + n] = 0;
    const uint32_t count = static_cast<uint32_t>(n + 1);
    for (int i = 0; i < 4; ++i) b[at - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (24 - 8 * i));
  }
  const Bytes& frame() {
    const uint32_t n = static_cast<uint32_t>(b.size() - 4);
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (24 - 8 * i));
    return b;
  }
};

// The frames a connection receives. One receive call takes whatever waits,
// so that a request's length and body come in one call, and a frame is
// handed out where it lies.
class FrameInput {
 public:
  explicit FrameInput(int fd) : fd_(fd) {}

  // The next frame, its length word included; false when the connection
  // ended or failed, or when the frame's payload length (in *length) is
  // above `max_payload`.
  bool next(Payload* frame, size_t max_payload, uint32_t* length) {
    *length = 0;
    if (!fill(4)) return false;
    const uint8_t* h = buf_.data() + begin_;
    const uint32_t n =
        static_cast<uint32_t>(h[0]) << 24 | static_cast<uint32_t>(h[1]) << 16 | static_cast<uint32_t>(h[2]) << 8 | h[3];
    *length = n;
    if (n > max_payload) return false;
    if (!fill(4 + size_t{n})) return false;
    *frame = Payload{buf_.data() + begin_, 4 + size_t{n}};
    begin_ += 4 + size_t{n};
    return true;
  }
  // Bytes received and not handed out yet.
  size_t held() const { return end_ - begin_; }

 private:
  // Until `need` bytes are held; false when the connection ended first.
  bool fill(size_t need) {
    if (held() >= need) return true;
    if (buf_.size() - begin_ < need) {
      std::memmove(buf_.data(), buf_.data() + begin_, held());
      end_ -= begin_;
      begin_ = 0;
      if (buf_.size() < need) buf_.resize(need);
    }
    while (held() < need) {
      ssize_t r = recv(fd_, buf_.data() + end_, buf_.size() - end_, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      end_ += static_cast<size_t>(r);
    }
    return true;
  }

  static constexpr size_t kFirstRoom = 64 * 1024;
  int fd_;
  Bytes buf_ = Bytes(kFirstRoom);
  size_t begin_ = 0;
  size_t end_ = 0;
};

bool logging() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g.log != nullptr;
}

// ------------------------------------------------------------ the tree

// Where a path of a request leads: into the root (to `real`), out of it (a
// ".." component, or a link that leaves it), or to nothing there (a missing
// file or folder below the root).
enum class Place { inside, outside, missing };
struct Resolved {
  Place place = Place::outside;
  std::string real;
};

// Whether the real path lies in the root.
bool in_root(const std::string& real) {
  return real == g.root || real.compare(0, g.root.size() + 1, g.root + "/") == 0;
}

// A path that does not resolve is missing when the nearest folder above it
// that exists lies in the root, and outside when that folder (a link on the
// way) leaves it.
Place place_of_missing(std::string full) {
  char buf[PATH_MAX];
  for (size_t slash = full.rfind('/'); slash != std::string::npos && slash > 0; slash = full.rfind('/')) {
    full.erase(slash);
    if (realpath(full.c_str(), buf)) return in_root(buf) ? Place::missing : Place::outside;
  }
  return Place::outside;
}

// The real path of a path under the root. `must_exist` false allows a
// missing last component (a file to create): its folder must exist.
Resolved resolve(const std::string& path, bool must_exist) {
  std::string rel = path;
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  for (size_t start = 0; start <= rel.size();) {
    size_t slash = rel.find('/', start);
    std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return {};
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string full = rel.empty() ? g.root : g.root + "/" + rel;
  char buf[PATH_MAX];
  std::string base = full, tail;
  if (!must_exist) {
    size_t slash = full.rfind('/');
    base = full.substr(0, slash);
    tail = full.substr(slash);
  }
  if (!realpath(base.c_str(), buf)) return {place_of_missing(base), std::string()};
  if (!in_root(buf)) return {};
  return {Place::inside, buf + tail};
}

// The owner and group names of one listing, each looked up once: the look-up
// reads the user and group databases.
struct OwnerNames {
  std::map<uid_t, std::string> users;
  std::map<gid_t, std::string> groups;

  const std::string& user(uid_t uid) {
    auto it = users.find(uid);
    if (it != users.end()) return it->second;
    struct passwd* pw = getpwuid(uid);
    return users.emplace(uid, pw ? pw->pw_name : std::to_string(uid)).first->second;
  }
  const std::string& group(gid_t gid) {
    auto it = groups.find(gid);
    if (it != groups.end()) return it->second;
    struct group* gr = getgrgid(gid);
    return groups.emplace(gid, gr ? gr->gr_name : std::to_string(gid)).first->second;
  }
};

bool has_subfolder(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (struct dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    struct stat st;
    if (stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// Writes the entries of a folder: kind 1 for files and folders, kind 2 for
// symbolic links (with their target), then kind 0.
void list_dir(const std::string& dir, const std::string& pattern, int mode, Writer& w) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  OwnerNames owners;
  int folders = 0;
  for (const std::string& name : names) {
    if (name == "." || name == ".." || name[0] == '.') continue;
    const int match_flags = g.faults.count("casefold") != 0 ? FNM_CASEFOLD : 0;
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), match_flags) != 0) continue;
    std::string full = dir + "/" + name;
    struct stat lst, st;
    if (lstat(full.c_str(), &lst) != 0) continue;
    bool link = S_ISLNK(lst.st_mode);
    if (stat(full.c_str(), &st) != 0) st = lst;
    bool folder = S_ISDIR(st.st_mode);
    if (mode == 1 && folder) continue;
    if ((mode == 2 || mode == 3) && !folder) continue;
    if (mode == 3 && folders == 1) break;
    if (folder) ++folders;
    uint32_t bits = static_cast<uint32_t>(st.st_mode & 0777) | (folder ? 0x4000u : 0x8000u);
    if (folder && has_subfolder(full)) bits |= 0x1000000u;
    if (link) {
      char target[PATH_MAX];
      ssize_t n = readlink(full.c_str(), target, sizeof target - 1);
      w.byte(2);
      w.str(name);
      w.str(std::string(target, n > 0 ? static_cast<size_t>(n) : 0));
      w.str(owners.user(lst.st_uid));
      w.str(owners.group(lst.st_gid));
      w.u32(static_cast<uint32_t>(lst.st_mtime));
      w.u32(bits);
    } else {
      w.byte(1);
      w.str(name);
      w.str(owners.user(st.st_uid));
      w.str(owners.group(st.st_gid));
      w.u32(folder ? 0 : static_cast<uint32_t>(st.st_size));
      w.u32(static_cast<uint32_t>(st.st_mtime));
      w.u32(bits);
    }
  }
  w.byte(0);
}

// ------------------------------------------------------------ a session

class Session {
 public:
  explicit Session(int fd) : fd_(fd), input_(fd) {}

  void run() {
    log_line("# session open");
    if (!greeting() || !login()) {
      log_line("# closed");
      return;
    }
    for (;;) {
      if (take_fault("deaf")) {
        log_line("# fault deaf");
        wait_for_close(false);
        break;
      }
      Payload body;
      if (!read_frame(&body)) break;
      if (!request(body)) break;
    }
    log_line("# closed");
  }

 private:
  // Holds the connection open without a word until the client closes it;
  // `drain` reads and drops what comes meanwhile, else nothing is read.
  void wait_for_close(bool drain) {
    pollfd p{fd_, static_cast<short>(POLLRDHUP | (drain ? POLLIN : 0)), 0};
    for (;;) {
      p.revents = 0;
      if (poll(&p, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (p.revents & POLLIN) {
        uint8_t sink[4096];
        if (recv(fd_, sink, sizeof sink, 0) <= 0) return;
        continue;
      }
      if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return;
    }
  }

  // The next request's payload, valid until the next read.
  bool read_frame(Payload* body) {
    Payload whole;
    uint32_t n = 0;
    if (!input_.next(&whole, kMaxRequest, &n)) {
      if (n > kMaxRequest) log_line("# frame too large: " + std::to_string(n));
      return false;
    }
    if (logging()) log_line("recv " + hex(whole.data, whole.size));
    *body = Payload{whole.data + 4, whole.size - 4};
    return true;
  }

  bool reply(Writer& w) {
    const Bytes& f = w.frame();
    return write_all(fd_, f.data(), f.size());
  }

  bool status(int code, const std::string& message) {
    Writer w;
    w.i16(code);
    w.str(message);
    return reply(w);
  }

  bool greeting() {
    Payload body;
    if (!read_frame(&body)) return false;
    Reader r{body};
    const uint8_t* magic = r.raw(8);
    int revision = r.i16();
    int bom = r.i16();
    std::string platform = r.str();
    std::string codeset = r.str();
    if (!r.ok || std::memcmp(magic, "YQ.ZELLD", 8) != 0 || revision != 5) {
      log_line("# greeting refused: not a client of revision 5");
      status(1, "Unknown client or protocol revision");
      return false;
    }
    log_line("# greeting revision=" + std::to_string(revision) + " order=" + std::to_string(bom) + " platform=\"" +
             platform + "\" codeset=\"" + codeset + "\"");
    std::string arg;
    if (take_fault("refuse-greeting")) {
      log_line("# fault refuse-greeting");
      status(3, "Server is not accepting connections");
      return false;
    }
    std::random_device rd;
    char key[17];
    std::snprintf(key, sizeof key, "%08x%08x", rd(), rd());
    key_ = key;
    if (take_fault("greeting-size", &arg)) {
      // A reply of exactly N payload bytes: the status and a longer key.
      long n = std::strtol(arg.c_str(), nullptr, 10);
      if (n < 5) n = 5;
      key_.assign(static_cast<size_t>(n - 5), 'k');
      log_line("# fault greeting-size=" + std::to_string(n));
    }
    log_line("# key " + key_);
    Writer w;
    w.i16(0);
    w.str(key_);
    return reply(w);
  }

  bool login() {
    Payload body;
    if (!read_frame(&body)) return false;
    Reader r{body};
    int code = r.i16();
    std::string name = r.str();
    std::string cipher = r.str();
    if (!r.ok || code != 10) {
      log_line("# login malformed");
      status(1, "Login expected");
      return false;
    }
    std::string plain;
    bool deciphered = refcrypto::decrypt_hex(refcrypto::make_key(key_), cipher, &plain);
    log_line("# login " + name + (deciphered ? " deciphered \"" + plain + "\"" : " undecipherable"));
    if (take_fault("wrong-login")) {
      log_line("# fault wrong-login");
      status(77, "Login refused by fault switch");
      return false;
    }
    bool ok = deciphered;
    if (ok && g.users_required) {
      auto it = g.users.find(name);
      ok = it != g.users.end() && it->second == refcrypto::md5_hex(plain);
    }
    if (!ok) {
      status(2, "Login incorrect for user \"" + name + "\"");
      return false;
    }
    Writer w;
    w.i16(0);
    return reply(w);
  }

  // Sends a reply, bent by the faults that aim at the next request. False
  // ends the session.
  bool answer(Writer w) {
    std::string arg;
    if (take_fault("delay", &arg)) {
      long ms = arg.empty() ? 1000 : std::strtol(arg.c_str(), nullptr, 10);
      log_line("# fault delay=" + std::to_string(ms));
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (take_fault("silent")) {
      log_line("# fault silent");
      wait_for_close(true);
      return false;
    }
    const Bytes& f = w.frame();
    if (take_fault("drip", &arg)) {
      long ms = arg.empty() ? 100 : std::strtol(arg.c_str(), nullptr, 10);
      log_line("# fault drip=" + std::to_string(ms));
      for (uint8_t byte : f) {
        if (!write_all(fd_, &byte, 1)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
      return true;
    }
    if (take_fault("cut")) {
      log_line("# fault cut");
      write_all(fd_, f.data(), std::min<size_t>(f.size(), 4 + (f.size() - 4) / 2));
      return false;
    }
    if (take_fault("stall", &arg)) {
      long ms = arg.empty() ? 3000 : std::strtol(arg.c_str(), nullptr, 10);
      log_line("# fault stall=" + std::to_string(ms));
      if (!write_all(fd_, f.data(), 4)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return write_all(fd_, f.data() + 4, f.size() - 4);
    }
    if (take_fault("huge-length")) {
      log_line("# fault huge-length");
      const uint8_t head[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
      write_all(fd_, head, sizeof head);
      return true;
    }
    if (take_fault("no-nul")) {
      log_line("# fault no-nul");
      Writer bad;
      bad.i16(1);
      bad.i16(4);
      for (char c : std::string("oops")) bad.byte(static_cast<unsigned char>(c));
      const Bytes& g2 = bad.frame();
      return write_all(fd_, g2.data(), g2.size());
    }
    return write_all(fd_, f.data(), f.size());
  }

  bool request(const Payload& body) {
    Reader r{body};
    int code = r.i16();
    Writer w;
    switch (code) {
      case 60:
      case 61: {
        std::string dir, pattern;
        int mode = 0;
        if (code == 61) {
          dir = r.str();
          pattern = r.str();
          mode = r.i16();
        }
        if (!r.ok) return answer(error(9, "Malformed request"));
        log_line("# list \"" + dir + "\" \"" + pattern + "\" " + std::to_string(mode));
        const Resolved where = resolve(dir, true);
        const std::string& real = where.real;
        struct stat st;
        if (where.place == Place::outside) return answer(error(2, "Path \"" + dir + "\" is outside the server's tree"));
        if (where.place == Place::missing || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
          return answer(error(1, "Folder \"" + dir + "\" not found"));
        w.i16(0);
        if (take_fault("bad-kind")) {
          log_line("# fault bad-kind");
          w.byte(3);
          w.str("bad");
        }
        if (take_fault("odd-names")) {
          log_line("# fault odd-names");
          for (const char* odd : {".", "..", "a/b"}) {
            w.byte(1);
            w.str(odd);
            w.str("root");
            w.str("root");
            w.u32(0);
            w.u32(0);
            w.u32(0x8000u | 0644u);
          }
        }
        list_dir(real, pattern, mode, w);
        return answer(std::move(w));
      }
      case 6:
      case 70: {
        std::string path = r.str();
        if (!r.ok) return answer(error(9, "Malformed request"));
        log_line((code == 6 ? "# debug-read \"" : "# read \"") + path + "\"");
        const Resolved where = resolve(path, true);
        const std::string& real = where.real;
        if (where.place == Place::outside)
          return answer(error(2, "Path \"" + path + "\" is outside the server's tree"));
        struct stat st;
        const int fd = where.place == Place::inside && stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                           ? open(real.c_str(), O_RDONLY | O_CLOEXEC)
                           : -1;
        if (fd < 0) return answer(error(1, "File \"" + path + "\" not found"));
        // The whole file in one read, as a server reads it, straight into
        // the reply.
        const size_t size = static_cast<size_t>(st.st_size);
        w.b.reserve(w.b.size() + 2 + 4 + size + 1);
        w.i16(0);
        const size_t at = w.object_room(size);
        size_t got = 0;
        while (got < size) {
          ssize_t n = read(fd, w.b.data() + at + got, size - got);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          got += static_cast<size_t>(n);
        }
        close(fd);
        if (got < size) w.object_cut(at, got);
        return answer(std::move(w));
      }
      case 71: {
        std::string path = r.str();
        unsigned flag = r.byte();
        uint32_t n = r.u32();
        const uint8_t* data = r.raw(n);
        if (!r.ok || n == 0 || data[n - 1] != 0 || r.at != body.size) return answer(error(9, "Malformed request"));
        log_line("# save \"" + path + "\" flag=" + std::to_string(flag) + " bytes=" + std::to_string(n - 1));
        const Resolved where = resolve(path, false);
        const std::string& real = where.real;
        if (where.place == Place::outside)
          return answer(error(2, "Path \"" + path + "\" is outside the server's tree"));
        if (where.place == Place::missing) return answer(error(1, "Folder of \"" + path + "\" not found"));
        std::string tmp = real + ".tmp-progserver";
        FILE* f = std::fopen(tmp.c_str(), "wb");
        bool ok = f && std::fwrite(data, 1, n - 1, f) == n - 1;
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok || std::rename(tmp.c_str(), real.c_str()) != 0) {
          std::string why = std::strerror(errno);
          std::remove(tmp.c_str());
          return answer(error(1, "File \"" + path + "\" could not be written: " + why));
        }
        w.i16(0);
        return answer(std::move(w));
      }
      case 51: return remote_debug(r);
      case 63:
      case 64: {
        // Locate a stop's file, or translate a path on this server into the
        // name the run-time knows: both are the path under the root.
        std::string path = r.str();
        if (!r.ok) return answer(error(9, "Malformed request"));
        log_line((code == 63 ? "# locate \"" : "# translate \"") + path + "\"");
        const Resolved where = resolve(path, true);
        const std::string& real = where.real;
        struct stat st;
        if (where.place != Place::inside || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
          return answer(error(1, "File \"" + path + "\" not found"));
        w.i16(0);
        w.str(real.size() > g.root.size() ? real.substr(g.root.size() + 1) : std::string());
        return answer(std::move(w));
      }
      default: return answer(error(9, "Unknown request " + std::to_string(code)));
    }
  }

  // Request 51: the stand-in run-time (zazovadi beside this program) takes
  // the connection over, in the start directory under the root, with the
  // command's words as its arguments and the environment's words added to
  // its environment. Its first stop is the reply. False: this session ends.
  bool remote_debug(Reader& r) {
    std::string dir = r.str();
    std::string tty = r.str();
    std::vector<std::string> words, env;
    for (int i = 0, n = r.i16(); r.ok && i < n; ++i) words.push_back(r.str());
    for (int i = 0, n = r.i16(); r.ok && i < n; ++i) env.push_back(r.str());
    // The run-time takes the socket over: bytes read ahead of it would be
    // lost to it (a client waits for this reply before it sends again).
    if (!r.ok || input_.held() != 0) return answer(error(9, "Malformed request"));
    std::string line = "# remote-debug dir=\"" + dir + "\" tty=\"" + tty + "\" command=";
    for (const auto& word : words) line += "[" + word + "]";
    line += " environment=";
    for (const auto& word : env) line += "[" + word + "]";
    log_line(line);
    const Resolved start = resolve(dir, true);
    const std::string& cwd = start.real;
    if (start.place != Place::inside) return answer(error(2, "Start directory \"" + dir + "\" not found"));
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    exe = exe.substr(0, exe.rfind('/') + 1) + "zazovadi";
    // Everything the child needs is built before the fork.
    const std::string fd_text = std::to_string(kRunTimeFd);
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("-rfd"),
                            const_cast<char*>(fd_text.c_str())};
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& word : env) envp.push_back(word.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      if (dup2(fd_, kRunTimeFd) < 0 || chdir(cwd.c_str()) != 0) _exit(127);
      execve(exe.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    if (pid < 0) return answer(error(2, std::string("The run-time cannot be started: ") + std::strerror(errno)));
    log_line("# run-time started");
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      log_line("# run-time ended " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128));
    }).detach();
    return false;
  }

  static Writer error(int code, const std::string& message) {
    Writer w;
    w.i16(code);
    w.str(message);
    return w;
  }

  int fd_;
  FrameInput input_;
  std::string key_;
};

const char kUsage[] =
    "usage: progserver --root DIR [options]\n"
    "  --root DIR     the tree it serves\n"
    "  --port N       listen on N (0, the default: any free port)\n"
    "  --users FILE   accepted logins, lines name:md5hex (without: any login)\n"
    "  --log FILE     appends every received frame in hex and events\n"
    "  --fault NAME   refuse-greeting, greeting-size=N, wrong-login, delay=MS,\n"
    "                 cut, stall=MS, drip=MS, silent, deaf, huge-length,\n"
    "                 no-nul, bad-kind, odd-names\n"
    "                 (each once)\n"
    "  --stdin        end when standard input ends\n"
    "Request 51 hands the connection to the stand-in run-time zazovadi of this\n"
    "program's folder.\n";

bool load_users(const char* path) {
  std::ifstream in(path);
  if (!in) return false;
  g.users_required = true;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 != 32) return false;
    std::string digest = line.substr(colon + 1);
    for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    g.users[line.substr(0, colon)] = digest;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  signal(SIGPIPE, SIG_IGN);
  long port = 0;
  bool watch_stdin = false;
  std::string root;
  enum { O_ROOT = 1, O_PORT, O_USERS, O_LOG, O_FAULT, O_STDIN };
  static const struct option options[] = {
      {"root", required_argument, nullptr, O_ROOT},
      {"port", required_argument, nullptr, O_PORT},
      {"users", required_argument, nullptr, O_USERS},
      {"log", required_argument, nullptr, O_LOG},
      {"fault", required_argument, nullptr, O_FAULT},
      {"stdin", no_argument, nullptr, O_STDIN},
      {nullptr, 0, nullptr, 0},
  };
  int opt;
  while ((opt = getopt_long(argc, argv, "", options, nullptr)) != -1) {
    switch (opt) {
      case O_ROOT: root = optarg; break;
      case O_PORT: port = std::strtol(optarg, nullptr, 10); break;
      case O_USERS:
        if (!load_users(optarg)) {
          std::fprintf(stderr, "progserver: cannot read users file %s (lines name:md5hex)\n", optarg);
          return 1;
        }
        break;
      case O_LOG:
        g.log = std::fopen(optarg, "a");
        if (!g.log) {
          std::fprintf(stderr, "progserver: cannot write log %s\n", optarg);
          return 1;
        }
        break;
      case O_FAULT: {
        std::string f = optarg;
        size_t eq = f.find('=');
        g.faults[f.substr(0, eq)] = eq == std::string::npos ? "" : f.substr(eq + 1);
        break;
      }
      case O_STDIN: watch_stdin = true; break;
      default: std::fputs(kUsage, stderr); return 2;
    }
  }
  char real[PATH_MAX];
  if (root.empty() || !realpath(root.c_str(), real)) {
    std::fputs(root.empty() ? kUsage : "progserver: the root folder does not exist\n", stderr);
    return 2;
  }
  g.root = real;

  int listener = vtest::Peer_Listen("progserver", static_cast<uint16_t>(port), 8);
  if (listener < 0) return 1;
  const int status = vtest::Peer_AcceptLoop(listener, watch_stdin, [](int fd) {
    std::thread([fd] {
      Session(fd).run();
      close(fd);
      OPENSSL_thread_stop();  // the thread's own cipher state
    }).detach();
  });
  // Sessions may still be running on their threads: end without waiting for
  // them (the log is flushed after every line).
  _exit(status);
}
