// The stand-in runsrv service: answers one request frame per connection
// and, for the type "DLG", starts a stand-in dialog server that connects
// back to the address in the request. See README.md.
#include <arpa/inet.h>
#include <getopt.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/peerlisten.h"

namespace {

// Answers one length-prefixed request on each accepted connection. serve reads a four-byte
// big-endian length that counts the whole frame, then a body holding a type of up to four bytes
// and a NUL-terminated data string. It replies with a frame of the same shape carrying a status
// number and a text. g_config is filled by main from the options before the accept loop starts,
// and it decides whether a "DLG" request is refused, answered without starting anything, or bent
// by a fault. It also names the program that start_server forks with "--connect" and the requested
// address.
struct Config {
  FILE* log = nullptr;
  std::string dlgserver;                 // program to start
  std::vector<std::string> server_args;  // options given to every started server
  int status = 0;
  bool start = true;
  std::string fault;
};
Config g_config;

void log_line(const std::string& line) {
  if (!g_config.log) return;
  std::fprintf(g_config.log, "%s\n", line.c_str());
  std::fflush(g_config.log);
}

// Writes v big-endian: 0x00000109 becomes the bytes 00 00 01 09.
void put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Loops over short reads and retries on EINTR; returns false on end of file or an error before n
// bytes arrive.
bool read_all(int fd, void* bytes, size_t n) {
  unsigned char* p = static_cast<unsigned char*>(bytes);
  while (n > 0) {
    ssize_t rc = read(fd, p, n);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    p += rc;
    n -= static_cast<size_t>(rc);
  }
  return true;
}

// Stops silently on a write error; main ignores SIGPIPE, so a closed peer gives an error here
// instead of ending the process.
void write_all(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t rc = write(fd, bytes.data() + at, bytes.size() - at);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return;
    at += static_cast<size_t>(rc);
  }
}

// The length counts its own four bytes and the trailing NUL: the text "0 ok" gives 4 + 4 + 1 = 9.
void reply(int fd, const std::string& text) {
  std::string frame(4, '\0');
  frame += text;
  frame += '\0';
  put32(reinterpret_cast<unsigned char*>(frame.data()), static_cast<uint32_t>(frame.size()));
  write_all(fd, frame);
}

// Starts the dialog server for "address:port arg...".
bool start_server(const std::string& data) {
  std::istringstream words(data);
  std::string address, word;
  words >> address;
  std::vector<std::string> args = {g_config.dlgserver, "--connect", address};
  args.insert(args.end(), g_config.server_args.begin(), g_config.server_args.end());
  args.push_back("--");
  while (words >> word) args.push_back(word);
  // True means only that fork worked; a child whose execv fails exits with 127 and is not waited
  // for.
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return true;
}

void serve(int fd) {
  unsigned char head[4];
  if (!read_all(fd, head, 4)) return;
  uint32_t length = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                    static_cast<uint32_t>(head[2]) << 8 | head[3];
  // The smallest frame is 9 bytes: four length bytes, four type bytes and the data's NUL. Anything
  // over 1024 is refused before the body is read.
  if (length < 9 || length > 1024) {
    log_line("# bad request length " + std::to_string(length));
    reply(fd, "1 bad request");
    return;
  }
  std::string body(length - 4, '\0');
  if (!read_all(fd, body.data(), body.size())) return;
  // strnlen keeps the type to at most four bytes and stops early at a NUL, so "DLG\0" gives "DLG".
  // The data runs to the first NUL in the rest of the body.
  std::string type(body.c_str(), strnlen(body.c_str(), 4));
  std::string data(body.c_str() + 4, strnlen(body.c_str() + 4, body.size() - 4));
  log_line("request " + type + " \"" + data + "\"");
  // Faults are tested before the type, so they bend every request, known type or not.
  if (g_config.fault == "no-number") return reply(fd, "started");
  if (g_config.fault == "long-reply") return reply(fd, "0 " + std::string(2000, 'x'));
  if (type != "DLG") return reply(fd, "2 unknown type " + type);
  // A nonzero --status refuses the request even when starting is on.
  if (g_config.status != 0) return reply(fd, std::to_string(g_config.status) + " refused by configuration");
  if (g_config.start && !start_server(data)) return reply(fd, "3 cannot start dlgserver");
  reply(fd, g_config.start ? "0 dlgserver started" : "0 nothing started");
}

const char kUsage[] =
    "usage: runsrv [options]\n"
    "  --log FILE           one line per request\n"
    "  --dlgserver PATH     the dialog server to start (default: dlgserver beside runsrv)\n"
    "  --server-option OPT  an option for every started dialog server; may repeat\n"
    "  --status N           answer every request with status N\n"
    "  --no-connect         answer 0 and start nothing\n"
    "  --fault NAME         no-number, long-reply\n"
    "  --stdin              end when standard input ends\n";

}  // namespace

int main(int argc, char** argv) {
  // The kernel sends SIGTERM to this process when its parent ends, so the peer does not outlive
  // its test.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGCHLD, SIG_IGN);  // started servers are reaped by the system
  bool watch_stdin = false;
  {
    char self[PATH_MAX];
    // readlink writes no NUL, so n bounds the copy; when the link can't be read, argv[0] supplies
    // the directory instead.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    g_config.dlgserver = dir.substr(0, dir.rfind('/') + 1) + "dlgserver";
  }
  enum { O_LOG = 1, O_DLG, O_OPT, O_STATUS, O_NOCONN, O_FAULT, O_STDIN };
  static const struct option options[] = {
      {"log", required_argument, nullptr, O_LOG},
      {"dlgserver", required_argument, nullptr, O_DLG},
      {"server-option", required_argument, nullptr, O_OPT},
      {"status", required_argument, nullptr, O_STATUS},
      {"no-connect", no_argument, nullptr, O_NOCONN},
      {"fault", required_argument, nullptr, O_FAULT},
      {"stdin", no_argument, nullptr, O_STDIN},
      {nullptr, 0, nullptr, 0},
  };
  int opt;
  while ((opt = getopt_long(argc, argv, "", options, nullptr)) != -1) {
    switch (opt) {
      // If the log fails to open, log stays null and log_line writes nothing.
      case O_LOG: g_config.log = std::fopen(optarg, "a"); break;
      case O_DLG: g_config.dlgserver = optarg; break;
      case O_OPT: g_config.server_args.push_back(optarg); break;
      // atoi gives 0 for text that is not a number, which means no refusal.
      case O_STATUS: g_config.status = std::atoi(optarg); break;
      case O_NOCONN: g_config.start = false; break;
      case O_FAULT: g_config.fault = optarg; break;
      case O_STDIN: watch_stdin = true; break;
      default: std::fputs(kUsage, stderr); return 2;
    }
  }
  int listener = vtest::Peer_Listen("runsrv", 0, 5);
  // A negative descriptor ends the service with status 1.
  if (listener < 0) return 1;
  // Each accepted connection is served once and then closed, so every request needs its own
  // connection.
  return vtest::Peer_AcceptLoop(listener, watch_stdin, [](int fd) {
    serve(fd);
    close(fd);
  });
}
