// The scripted peer: serves a script of reads, sends, drips, floods and
// silences to its clients, byte for byte. See README.md.
#include <arpa/inet.h>
#include <fcntl.h>
#include <getopt.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/peerlisten.h"

namespace {

using Bytes = std::vector<unsigned char>;

// How long a flood keeps sending into a client that stopped reading: long
// enough that a client slowed by a busy machine is never taken for one.
constexpr int kFloodStallMs = 60000;
// The most a `frame` command takes.
constexpr uint32_t kMaxFrame = 64u * 1024u * 1024u;

// Null unless --log names a file that opens; log_line then writes nothing. Each line is flushed at
// once, so a test can read the log while the peer still runs.
FILE* g_log = nullptr;
bool g_watch_stdin = false;

void log_line(const std::string& line) {
  if (!g_log) return;
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

// Two lowercase digits per byte, high half first: byte 0x3a (58) gives 58 >> 4 = 3 and 58 & 15 =
// 10, so "3a".
std::string hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Spaces and tabs may split the digits anywhere; an odd digit count fails. Bytes are appended to
// `out`, and empty text succeeds with nothing added.
bool parse_hex(const std::string& text, Bytes& out) {
  std::string digits;
  for (char ch : text)
    if (ch != ' ' && ch != '\t') digits += ch;
  if (digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    std::string pair = digits.substr(i, 2);
    long v = std::strtol(pair.c_str(), &end, 16);
    // A pair such as "zg" leaves `end` short of the terminator and fails the whole parse.
    if (*end != '\0') return false;
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

// Ends the process when standard input closes (the test is gone).
void stdin_watch() {
  char ch;
  while (read(0, &ch, 1) > 0) {
  }
  // _exit ends every thread at once, including main while it blocks in accept or recv.
  _exit(0);
}

// Loops over short reads; a closed connection (0) or any error but EINTR gives false, possibly
// after part of the buffer was filled.
bool recv_all(int fd, unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// MSG_NOSIGNAL turns a write to a closed client into an error return instead of SIGPIPE.
bool send_all(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Sends until the client closes, or its window stays full for a while.
void flood(int fd, const Bytes& bytes) {
  // `bytes` must not be empty or this loop never ends; run rejects an empty flood. A 3-byte
  // pattern gives 1366 copies, 4098 bytes.
  Bytes block;
  while (block.size() < 4096) block.insert(block.end(), bytes.begin(), bytes.end());
  for (;;) {
    pollfd p = {fd, POLLOUT, 0};
    int rc = poll(&p, 1, kFloodStallMs);
    if (rc <= 0 || (p.revents & (POLLERR | POLLHUP))) return;
    ssize_t w = send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // EAGAIN can still follow a poll that reported room; it goes back to poll.
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return;
  }
}

void wait_for_close(int fd) {
  unsigned char scratch[4096];
  while (recv(fd, scratch, sizeof scratch, 0) > 0) {
  }
}

// Retries only on EINTR, and logs only a connection actually taken.
int accept_one(int listener) {
  int fd;
  do fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) log_line("# session open");
  return fd;
}

// Runs the script on connections from `listener`; false on a bad line.
bool run(int listener, const std::vector<std::string>& script) {
  // The first client is accepted before any line runs; the script then runs once, top to bottom.
  int fd = accept_one(listener);
  if (fd < 0) return false;
  for (const std::string& line : script) {
    // The command is the first word; `rest` keeps its leading space, which strtoul skips and
    // parse_hex strips.
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    std::getline(in, rest);
    // Logged before it runs, so a log that stops here shows the step that hung.
    log_line("# " + line);
    Bytes bytes;
    if (command == "read" || command == "frame" || command == "frame-self") {
      uint32_t n = 0;
      if (command == "read") {
        n = static_cast<uint32_t>(std::strtoul(rest.c_str(), nullptr, 10));
      } else {
        unsigned char word[4];
        if (!recv_all(fd, word, 4)) {
          log_line("# eof");
          // End of input ends the script early but is no failure: run still waits for the close
          // and returns true.
          break;
        }
        // Big-endian: 00 00 01 02 gives 258; frame-self, whose length counts the word itself, then
        // reads 254, and a length under 4 reads nothing.
        n = static_cast<uint32_t>(word[0]) << 24 | static_cast<uint32_t>(word[1]) << 16 |
            static_cast<uint32_t>(word[2]) << 8 | word[3];
        if (command == "frame-self") n = n >= 4 ? n - 4 : 0;
        // Checked before the resize below, so a wild header cannot ask for up to 4 GiB.
        if (n > kMaxFrame) {
          log_line("# frame too long");
          break;
        }
      }
      bytes.resize(n);
      if (!recv_all(fd, bytes.data(), n)) {
        log_line("# eof");
        break;
      }
      log_line("recv " + hex(bytes));
    } else if (command == "send") {
      // Bad hex fails the run; a failed send is only logged and the script goes on.
      if (!parse_hex(rest, bytes)) return false;
      if (!send_all(fd, bytes.data(), bytes.size())) log_line("# send failed");
    } else if (command == "drip") {
      std::istringstream args(rest);
      // "drip 10 0102" sends 01, waits 10 ms, sends 02, waits 10 ms: there is a wait after the
      // last byte too.
      int ms = 0;
      args >> ms;
      std::string data;
      std::getline(args, data);
      if (!parse_hex(data, bytes)) return false;
      for (unsigned char b : bytes) {
        if (!send_all(fd, &b, 1)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
    } else if (command == "flood") {
      if (!parse_hex(rest, bytes) || bytes.empty()) return false;
      flood(fd, bytes);
    } else if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
    } else if (command == "silence") {
      wait_for_close(fd);
    } else if (command == "close") {
      // Later reads and sends get -1 and fail, logging eof (which ends the script) or send failed,
      // until an accept.
      close(fd);
      fd = -1;
    } else if (command == "reset") {
      // Closed without a word of farewell: the client's next receive fails
      // with "Connection reset by peer".
      linger abrupt{1, 0};
      // Lingering on with a zero time makes close drop unsent data and send a reset instead of a
      // normal close.
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
      close(fd);
      fd = -1;
    } else if (command == "accept") {
      // The current client gets a normal close before the next one is awaited.
      if (fd >= 0) close(fd);
      fd = accept_one(listener);
      if (fd < 0) return false;
    } else {
      std::fprintf(stderr, "scriptpeer: unknown command: %s\n", line.c_str());
      return false;
    }
  }
  // Waits for the client to close first, so it reads everything sent before the peer goes.
  if (fd >= 0) {
    wait_for_close(fd);
    close(fd);
  }
  log_line("# closed");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Sends SIGTERM to this process when its parent goes away.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  signal(SIGPIPE, SIG_IGN);
  std::string script_path, log_path;
  int port = 0;
  // Values start at 1, since getopt_long returns 0 for flag options.
  enum { O_SCRIPT = 1, O_PORT, O_LOG, O_STDIN };
  static const option kOptions[] = {{"script", required_argument, nullptr, O_SCRIPT},
                                    {"port", required_argument, nullptr, O_PORT},
                                    {"log", required_argument, nullptr, O_LOG},
                                    {"stdin", no_argument, nullptr, O_STDIN},
                                    {nullptr, 0, nullptr, 0}};
  int opt;
  while ((opt = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
    switch (opt) {
      case O_SCRIPT: script_path = optarg; break;
      case O_PORT: port = std::atoi(optarg); break;
      case O_LOG: log_path = optarg; break;
      case O_STDIN: g_watch_stdin = true; break;
      default: std::fprintf(stderr, "usage: scriptpeer --script FILE [--port N] [--log FILE] [--stdin]\n"); return 2;
    }
  }
  // A missing --script leaves the path empty, the open fails and the exit code is 2.
  std::ifstream file(script_path);
  if (!file) {
    std::fprintf(stderr, "scriptpeer: cannot read the script %s\n", script_path.c_str());
    return 2;
  }
  std::vector<std::string> script;
  for (std::string line; std::getline(file, line);) {
    // Drops comments, trailing spaces and carriage returns (CRLF scripts), leading spaces and
    // blank lines.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) script.push_back(line.substr(start));
  }
  // Appends, so several runs can share one log; an open failure leaves logging off.
  if (!log_path.empty()) g_log = std::fopen(log_path.c_str(), "a");

  int listener = vtest::Peer_Listen("scriptpeer", static_cast<uint16_t>(port), 8);
  if (listener < 0) return 1;
  // Started only once the listener exists; it ends the process when the test closes its stdin.
  if (g_watch_stdin) std::thread(stdin_watch).detach();
  // 0 for a finished script, 1 for a bad line or failed accept; usage and script errors gave 2
  // above.
  return run(listener, script) ? 0 : 1;
}
