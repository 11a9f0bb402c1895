// The stand-in database server: listens on loopback, prints the port it took
// on its first line, and serves every connection as one session until it is
// killed, its parent ends, or (with --stdin) its standard input ends.
#include <arpa/inet.h>
#include <getopt.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server.h"
#include "tests/support/peerlisten.h"

namespace {

// The usage text, printed to standard error for any bad option value, unknown option or stray
// operand; the run then exits with status 2.
const char kUsage[] =
    "usage: dbserver [options]\n"
    "  --port N             listen on N (0, the default: any free port)\n"
    "  --byte-order 1234|4321\n"
    "  --charset NAME       code-set name announced (ISO8859/1, ROMAN8, ...)\n"
    "  --capabilities HEX   capability bits (default 2e)\n"
    "  --revision HEX       protocol revision announced (default 1)\n"
    "  --suggested-bufsz N  --max-bufsz N\n"
    "  --challenge TEXT     logon challenge (default: one per session)\n"
    "  --greeting-size N    pad the greeting reply to N bytes\n"
    "  --users FILE         lines name:md5-of-password; without it any logon passes\n"
    "  --log FILE           what the server received, one line per event\n"
    "  --fault NAME         bend the protocol (see README.md); may repeat\n"
    "  --refuse CLASS/OP[@N][=STATUS]\n"
    "                       refuse the N-th request (default the first) with STATUS (default -1;\n"
    "                       silent: no answer at all; reset: the connection reset)\n"
    "  --root-file FILE     every open answers with the bytes of FILE as its root object\n"
    "  --stdin              end when standard input ends\n";

// Resets errno first so that only this conversion's range error counts. It rejects empty text,
// trailing characters and values above max: with max 65535, "65536" and "80x" both fail, while
// "8080" sets out. out is left untouched on failure.
bool parse_number(const char* text, int base, unsigned long max, unsigned long& out) {
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, base);
  if (errno || !*text || *end || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using dbserver::State;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // A reply written to a client that has already closed then fails with EPIPE in the session,
  // instead of killing the whole server.
  signal(SIGPIPE, SIG_IGN);

  State state;
  unsigned long port = 0;
  bool watch_stdin = false;
  std::string users_path, log_path;
  // The option values start at 1 and none equals '?', which getopt_long returns for an unknown
  // option, so such an option lands in the default case.
  enum {
    O_PORT = 1,
    O_ORDER,
    O_CHARSET,
    O_CAPS,
    O_REV,
    O_SUGG,
    O_MAX,
    O_CHAL,
    O_USERS,
    O_LOG,
    O_FAULT,
    O_STDIN,
    O_GSIZE,
    O_REFUSE,
    O_ROOT_FILE
  };
  static const struct option options[] = {
      {"port", required_argument, nullptr, O_PORT},           {"byte-order", required_argument, nullptr, O_ORDER},
      {"charset", required_argument, nullptr, O_CHARSET},     {"capabilities", required_argument, nullptr, O_CAPS},
      {"revision", required_argument, nullptr, O_REV},        {"suggested-bufsz", required_argument, nullptr, O_SUGG},
      {"max-bufsz", required_argument, nullptr, O_MAX},       {"challenge", required_argument, nullptr, O_CHAL},
      {"users", required_argument, nullptr, O_USERS},         {"log", required_argument, nullptr, O_LOG},
      {"fault", required_argument, nullptr, O_FAULT},         {"stdin", no_argument, nullptr, O_STDIN},
      {"greeting-size", required_argument, nullptr, O_GSIZE}, {"refuse", required_argument, nullptr, O_REFUSE},
      {"root-file", required_argument, nullptr, O_ROOT_FILE}, {nullptr, 0, nullptr, 0},
  };
  int opt;
  unsigned long v;
  // The empty short-option string means only the long options above are accepted.
  while ((opt = getopt_long(argc, argv, "", options, nullptr)) != -1) {
    bool ok = true;
    switch (opt) {
      case O_PORT: ok = parse_number(optarg, 10, 65535, port); break;
      case O_ORDER:
        // Decimal, and only 1234 or 4321. The value is stored before the check, but a failed check
        // ends the run.
        ok = parse_number(optarg, 10, 65535, v) && (v == 1234 || v == 4321);
        state.config.byte_order = static_cast<int>(v);
        break;
      case O_CHARSET: state.config.charset = optarg; break;
      case O_CAPS:
        // Hexadecimal up to 32 bits, for example "2e".
        ok = parse_number(optarg, 16, 0xffffffffUL, v);
        state.config.capabilities = static_cast<uint32_t>(v);
        break;
      case O_REV:
        ok = parse_number(optarg, 16, 0xffff, v);
        state.config.revision = static_cast<uint16_t>(v);
        break;
      case O_SUGG:
        ok = parse_number(optarg, 10, 0xffffffffUL, v);
        state.config.suggested_bufsz = static_cast<uint32_t>(v);
        break;
      case O_MAX:
        ok = parse_number(optarg, 10, 0xffffffffUL, v);
        state.config.max_bufsz = static_cast<uint32_t>(v);
        break;
      case O_CHAL: state.config.challenge = optarg; break;
      case O_USERS: users_path = optarg; break;
      case O_ROOT_FILE: state.root_file = optarg; break;
      case O_LOG: log_path = optarg; break;
      case O_FAULT: state.config.faults.insert(optarg); break;
      case O_STDIN: watch_stdin = true; break;
      case O_GSIZE:
        // The greeting padding is capped at 4096 bytes.
        ok = parse_number(optarg, 10, 4096, v);
        state.config.greeting_size = static_cast<unsigned>(v);
        break;
      case O_REFUSE: {
        dbserver::Refusal r;
        // The refusal is appended even when parsing fails, but a failed parse ends the run before
        // any use.
        ok = dbserver::parse_refusal(optarg, r);
        state.refusals.push_back(r);
        break;
      }
      default: ok = false; break;
    }
    if (!ok) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // The server takes no operands, only options.
  if (optind != argc) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The catalog is told whether the announced byte order is big-endian (4321).
  state.catalog = std::make_unique<dbserver::Catalog>(state.config.byte_order == 4321);
  {
    // The node's own description.
    dbserver::Table& node = state.catalog->node().at(22);
    // insert collects the undo of each row here, and the undo is dropped: these seeded rows belong
    // to no session's transaction.
    dbserver::Undo ignored;
    // Three key/value text rows; the byte order is written as decimal text, for example "1234".
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"platform", state.config.platform},
                                     {"charset", state.config.charset},
                                     {"byteorder", std::to_string(state.config.byte_order)}})
      state.catalog->insert(node, {dbserver::Value::text(key), dbserver::Value::text(value)}, nullptr, &ignored);
  }
  // Users are loaded before any connection is accepted. A bad file ends the run with status 1 and
  // the loader's message.
  if (!users_path.empty()) {
    std::string error;
    if (!dbserver::load_users(users_path, state, error)) {
      std::fprintf(stderr, "dbserver: %s\n", error.c_str());
      return 1;
    }
  }
  if (!log_path.empty()) {
    // Opened for appending, so successive runs add to one log.
    state.log = std::fopen(log_path.c_str(), "a");
    if (!state.log) {
      std::fprintf(stderr, "dbserver: cannot write log %s\n", log_path.c_str());
      return 1;
    }
  }

  // Port 0 lets the system pick a free port. A negative result means failure, and the run exits
  // with status 1.
  int listener = vtest::Peer_Listen("dbserver", static_cast<uint16_t>(port), 16);
  if (listener < 0) return 1;

  // One thread per session, blocked in its own receive; the state is shared
  // under one lock. This loop only accepts connections and watches stdin.
  struct Live {
    // The session is owned here. The thread runs its serve(), and done is set once serve()
    // returns, so reap can join that thread without blocking.
    std::unique_ptr<dbserver::Session> session;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::mutex lock;
  std::vector<std::unique_ptr<Live>> sessions;
  // Each thread is joined before its session is reset, because the thread uses the session until
  // it ends. The reset runs under the shared lock, which guards the state the sessions share.
  // Entries with no session left are then erased.
  auto reap = [&](bool all) {
    for (auto& live : sessions)
      if (all || live->done) {
        live->thread.join();
        std::lock_guard<std::mutex> hold(lock);
        live->session.reset();
      }
    std::erase_if(sessions, [](const auto& live) { return !live->session; });
  };
  // Session numbers start at 1 and grow by one per accepted connection.
  int next_number = 1;
  const int status = vtest::Peer_AcceptLoop(listener, watch_stdin, [&](int fd) {
    // Finished sessions are cleared on each accept, so the list holds only live ones and those
    // still ending.
    reap(false);
    auto live = std::make_unique<Live>();
    {
      std::lock_guard<std::mutex> hold(lock);
      // The session is built under the lock because it is given the shared state.
      live->session = std::make_unique<dbserver::Session>(state, fd, next_number++);
    }
    // The Live sits on the heap, so its address stays valid when the vector grows. The thread
    // captures this pointer, not the unique_ptr, which is moved into the vector.
    Live* raw = live.get();
    live->thread = std::thread([raw, &lock] {
      raw->session->serve(lock);
      raw->done = true;
    });
    sessions.push_back(std::move(live));
  });
  // A nonzero status from the accept loop becomes the exit status.
  if (status != 0) return status;
  {
    std::lock_guard<std::mutex> hold(lock);
    // wake() must be called with the lock held. It ends each serve() blocked in its receive, so
    // that reap(true) can join every thread.
    for (auto& live : sessions) live->session->wake();
  }
  reap(true);
  // The log is closed only after every session thread has been joined.
  if (state.log) std::fclose(state.log);
  return 0;
}
