// zazovadi: a stand-in run-time for the debugger's tests and demo. It
// connects back to the environment, reports its first stop and runs a line
// script under the environment's requests.
//
//   zazovadi [-f] -rconnect HOST:PORT [--script F] [--log F] [--fault NAME] [PROGRAM...]
//   zazovadi -rfd FD ...        the same on a connection that is open already
//                               (the stand-in program server's remote start)
//
// Script (one directive a line, '#' starts a comment):
//   stop FILE SEG LINE DEPTH TEXT1|TEXT2|TEXT3   a statement where the program may stop
//   output TEXT                                  one output message ('|' separates lines)
//   print TEXT                                   a line on standard output only
//   var PATH KIND VALUE                          sets a variable (PATH a.b.c; KIND a
//                                                letter I D S L X T, or a number)
//   error TEXT                                   the next reply is this error
//   spin MS                                      runs MS ms, stopping early on BREAK
//   sleep MS                                     runs MS ms, deaf to everything
//   exit N                                       the exit code at the end (default 0)
// A CONT runs from the current statement to the next one where its mode
// stops (run: breakpoints only; into: the next; over: depth not deeper; out:
// shallower), sending the output met on the way as code-1 messages (and on
// standard output). At the end of the script the run-time exits.
//
// Faults: reply9 (the first CONT is answered with reply code 9), badkind (a
// variable of kind 'Z'), cutloc (a stop location cut short), nonul (a file
// name without its NUL), hugelen (a message length of 0x7FFFFFFF), noconnect
// (exits 0 without connecting), exit3 (exits 3 before connecting), stall (no
// reply to the first CONT until a BREAK), ignoreterm (ignores SIGTERM), setrefused (SET_ELEMENT
// answered with an error), lateexit (at the end the connection closes well
// before the process exits), latesock (the process exits well before the
// connection closes), hidden (stays alive without connecting), mute
// (connects and never sends its first stop); both end after a minute.
// halfframe (the reply to the first CONT stops half way and nothing more
// comes, whatever is asked, until a minute has passed); setreset
// (SET_ELEMENT is answered by resetting the connection, and the run-time
// ends).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// How long the faults hidden and mute stay silent before they end.
constexpr int kSilentSeconds = 60;

// ------------------------------------------------------------ codec

// A message, built in place behind the four bytes of its length, which
// send_frame fills in.
struct Out {
  std::string b = std::string(4, '\0');
  void u8(unsigned v) { b += static_cast<char>(v); }
  void u16(unsigned v) {
    u8(v >> 8 & 0xFF);
    u8(v & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void str(const std::string& s) {
    u16(static_cast<unsigned>(s.size() + 1));
    b += s;
    b += '\0';
  }
};

struct In {
  std::string b;
  size_t at = 0;
  bool ok = true;
  unsigned u8() {
    if (at + 1 > b.size()) return ok = false, 0;
    return static_cast<unsigned char>(b[at++]);
  }
  unsigned u16() {
    unsigned hi = u8();
    return hi << 8 | u8();
  }
  uint32_t u32() {
    uint32_t hi = u16();
    return hi << 16 | u16();
  }
  int s16() { return static_cast<int16_t>(u16()); }
  std::string str() {
    unsigned n = u16();
    if (!ok || n == 0 || at + n > b.size() || b[at + n - 1] != '\0') return ok = false, std::string();
    std::string s = b.substr(at, n - 1);
    at += n;
    return s;
  }
};

FILE* g_log = nullptr;
int g_sock = -1;
std::set<std::string> g_faults;
// The faults that bend every message of a kind, looked at once.
bool g_hugelen = false, g_nonul = false, g_cutloc = false, g_badkind = false;

// What the connection has received and not handed out yet: one receive call
// takes everything that waits, so that a request's length and body come in
// one call.
struct Received {
  std::string b = std::string(64 * 1024, '\0');
  size_t begin = 0, end = 0;
  size_t held() const { return end - begin; }
  // A whole frame is held.
  bool frame_held() const {
    if (held() < 4) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(b.data() + begin);
    const uint32_t n =
        static_cast<uint32_t>(h[0]) << 24 | static_cast<uint32_t>(h[1]) << 16 | static_cast<uint32_t>(h[2]) << 8 | h[3];
    return held() - 4 >= n;
  }
};
Received g_in;

void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* format, ...) {
  if (!g_log) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(g_log, format, ap);
  va_end(ap);
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

bool send_frame(Out& o) {
  const uint32_t n = g_hugelen ? 0x7FFFFFFFu : static_cast<uint32_t>(o.b.size() - 4);
  for (int i = 0; i < 4; ++i) o.b[static_cast<size_t>(i)] = static_cast<char>(n >> (24 - 8 * i) & 0xFF);
  size_t sent = 0;
  while (sent < o.b.size()) {
    ssize_t got = send(g_sock, o.b.data() + sent, o.b.size() - sent, MSG_NOSIGNAL);
    if (got <= 0) return false;
    sent += static_cast<size_t>(got);
  }
  return true;
}

// Receives until `need` bytes are held; false when the connection ended.
bool recv_held(size_t need) {
  Received& r = g_in;
  if (r.b.size() - r.begin < need) {
    r.b.erase(0, r.begin);
    r.end -= r.begin;
    r.begin = 0;
    if (r.b.size() < need) r.b.resize(need);
  }
  while (r.held() < need) {
    ssize_t got = recv(g_sock, r.b.data() + r.end, r.b.size() - r.end, 0);
    if (got <= 0) return false;
    r.end += static_cast<size_t>(got);
  }
  return true;
}

bool recv_frame(In* in) {
  if (!recv_held(4)) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(g_in.b.data() + g_in.begin);
  uint32_t n =
      static_cast<uint32_t>(h[0]) << 24 | static_cast<uint32_t>(h[1]) << 16 | static_cast<uint32_t>(h[2]) << 8 | h[3];
  if (n > (1u << 24)) return false;
  if (!recv_held(4 + size_t{n})) return false;
  in->b.assign(g_in.b, g_in.begin + 4, n);
  in->at = 0;
  in->ok = true;
  g_in.begin += 4 + size_t{n};
  return true;
}

// ------------------------------------------------------------ script

// The directives of the script, told apart once as it is read.
enum class Directive { STOP, OUTPUT, PRINT, VAR, ERROR, SPIN, SLEEP, EXIT, OTHER };

Directive directive_of(const std::string& kind) {
  static const std::pair<const char*, Directive> kNames[] = {
      {"stop", Directive::STOP},   {"output", Directive::OUTPUT}, {"print", Directive::PRINT},
      {"var", Directive::VAR},     {"error", Directive::ERROR},   {"spin", Directive::SPIN},
      {"sleep", Directive::SLEEP}, {"exit", Directive::EXIT},
  };
  for (const auto& [name, d] : kNames)
    if (kind == name) return d;
  return Directive::OTHER;
}

// A variable directive, taken apart as it is read: the names of its path,
// its kind and its value.
struct VarSetting {
  std::vector<std::string> path;
  unsigned kind = 'I';
  std::string value;
};

struct Stmt {
  std::string kind, file, text1, text2, text3, arg;
  Directive directive = Directive::OTHER;
  unsigned segment = 0, line = 0;
  int depth = 0;
  VarSetting var;
};

struct Var {
  std::string name;
  unsigned kind = 'I';
  std::string value;
  std::vector<std::unique_ptr<Var>> children;
  // The children by name (each name once).
  std::map<std::string, Var*> by_name;
};

std::vector<Stmt> g_script;
std::vector<std::unique_ptr<Var>> g_vars;
std::map<std::string, Var*> g_vars_by_name;
int g_exit_code = 0;
std::vector<std::tuple<std::string, unsigned, unsigned>> g_breakpoints;
std::string g_script_dir = ".";

unsigned kind_code(const std::string& k) {
  if (k.size() == 1 && !std::isdigit(static_cast<unsigned char>(k[0]))) return static_cast<unsigned char>(k[0]);
  return static_cast<unsigned>(std::strtoul(k.c_str(), nullptr, 0));
}

Var* find_or_make(const std::vector<std::string>& path) {
  std::vector<std::unique_ptr<Var>>* level = &g_vars;
  std::map<std::string, Var*>* names = &g_vars_by_name;
  Var* v = nullptr;
  for (const std::string& part : path) {
    Var*& found = (*names)[part];
    if (!found) {
      level->push_back(std::make_unique<Var>());
      found = level->back().get();
      found->name = part;
    }
    v = found;
    level = &v->children;
    names = &v->by_name;
  }
  return v;
}

VarSetting parse_var(const std::string& arg) {
  std::istringstream words(arg);
  std::string path, kind;
  VarSetting var;
  words >> path >> kind;
  std::getline(words, var.value);
  if (!var.value.empty() && var.value[0] == ' ') var.value.erase(0, 1);
  var.kind = kind_code(kind);
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '.')) var.path.push_back(part);
  return var;
}

void load_script(const std::string& path) {
  std::ifstream in(path);
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) g_script_dir = path.substr(0, slash);
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    Stmt s;
    words >> s.kind;
    if (s.kind == "stop") {
      words >> s.file >> s.segment >> s.line >> s.depth;
      std::string rest;
      std::getline(words, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      std::string* fields[] = {&s.text1, &s.text2, &s.text3};
      size_t i = 0, at = 0;
      for (; i < 3; ++i) {
        size_t bar = rest.find('|', at);
        *fields[i] = rest.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
    } else {
      std::getline(words, s.arg);
      if (!s.arg.empty() && s.arg[0] == ' ') s.arg.erase(0, 1);
    }
    s.directive = directive_of(s.kind);
    if (s.directive == Directive::VAR) s.var = parse_var(s.arg);
    g_script.push_back(s);
  }
}

void apply_var(const VarSetting& var) {
  Var* v = find_or_make(var.path);
  if (!v) return;
  v->kind = var.kind;
  v->value = var.value;
}

void put_location(Out& o, const Stmt& s) {
  if (g_nonul) {
    o.u16(static_cast<unsigned>(s.file.size() + 1));
    o.b += s.file;
    o.b += 'x';
  } else {
    o.str(s.file);
  }
  o.u16(s.segment);
  o.u16(s.line);
  if (g_cutloc) return;
  o.str(s.text1);
  o.str(s.text2);
  o.str(s.text3);
}

// ------------------------------------------------------------ running

size_t g_pc = 0;  // the current statement (a stop)
std::string g_pending_error;
bool g_break = false;
// How long the faults latesock and lateexit keep the connection's close and
// the process's end apart.
constexpr int kEndGapMs = 700;

bool is_breakpoint(const Stmt& s) {
  for (auto& b : g_breakpoints)
    if (std::get<0>(b) == s.file && std::get<1>(b) == s.segment && std::get<2>(b) == s.line) return true;
  return false;
}

// Looks for a BREAK for up to ms milliseconds.
void poll_break(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left < 0) left = 0;
    pollfd p{g_sock, POLLIN, 0};
    // A request received already is read before the socket is looked at.
    if (!g_in.frame_held() && poll(&p, 1, left) <= 0) return;
    In in;
    if (!recv_frame(&in)) std::exit(g_exit_code);
    int code = in.s16();
    logf("request %d (while running)", code);
    if (code == 7) {
      g_break = true;
      return;
    }
  }
}

// The end of the program. Normally the connection closes as the process
// exits; two faults pull the two apart, so that a test decides which the
// environment hears of first.
void finish_run() {
  logf("exit %d", g_exit_code);
  std::fflush(stdout);
  if (g_faults.count("latesock")) {
    // A child holds the connection (and only the connection) open a while
    // after the process ended.
    pid_t child = fork();
    if (child == 0) {
      close(STDOUT_FILENO);
      close(STDERR_FILENO);
      std::this_thread::sleep_for(std::chrono::milliseconds(kEndGapMs));
      _exit(0);
    }
  }
  close(g_sock);
  if (g_faults.count("lateexit")) std::this_thread::sleep_for(std::chrono::milliseconds(kEndGapMs));
  std::exit(g_exit_code);
}

// Runs from the statement after g_pc; false at the end of the script.
void run(int mode) {
  int depth0 = g_script[g_pc].depth;
  for (size_t i = g_pc + 1; i < g_script.size(); ++i) {
    const Stmt& s = g_script[i];
    if (s.directive == Directive::OUTPUT) {
      // One message; '|' separates its lines.
      Out o;
      o.u16(1);
      size_t at = 0;
      for (;;) {
        size_t bar = s.arg.find('|', at);
        std::string line = s.arg.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        std::printf("%s\n", line.c_str());
        o.str(line);
        o.u8(bar == std::string::npos ? 0 : 1);
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
      std::fflush(stdout);
      send_frame(o);
    } else if (s.directive == Directive::PRINT) {
      std::printf("%s\n", s.arg.c_str());
      std::fflush(stdout);
    } else if (s.directive == Directive::SLEEP) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(s.arg.c_str())));
    } else if (s.directive == Directive::VAR) {
      apply_var(s.var);
    } else if (s.directive == Directive::ERROR) {
      g_pending_error = s.arg;
    } else if (s.directive == Directive::SPIN) {
      poll_break(std::atoi(s.arg.c_str()));
    } else if (s.directive == Directive::EXIT) {
      g_exit_code = std::atoi(s.arg.c_str());
    } else if (s.directive == Directive::STOP) {
      bool stop = g_break || is_breakpoint(s) || mode == 1 || (mode == 2 && s.depth <= depth0) ||
                  (mode == 3 && s.depth < depth0);
      if (stop) {
        g_break = false;
        g_pc = i;
        return;
      }
    }
  }
  finish_run();
}

void reply_stop() {
  Out o;
  if (!g_pending_error.empty()) {
    o.u16(2);
    o.str(g_pending_error);
    g_pending_error.clear();
    send_frame(o);
    return;
  }
  o.u16(0);
  put_location(o, g_script[g_pc]);
  send_frame(o);
}

Var* resolve(In& in, std::vector<std::unique_ptr<Var>>** level) {
  in.u32();
  int n = in.s16();
  *level = &g_vars;
  Var* v = nullptr;
  for (int i = 0; i < n; ++i) {
    unsigned idx = in.u16();
    if (idx >= (*level)->size()) return nullptr;
    v = (**level)[idx].get();
    *level = &v->children;
  }
  return v;
}

// CALLSTACK: the statement where the program stands and the stops that
// called it, innermost first.
void reply_callstack() {
  logf("CALLSTACK");
  std::vector<const Stmt*> stack{&g_script[g_pc]};
  int depth = g_script[g_pc].depth;
  for (size_t i = g_pc; i-- > 0 && depth > 0;)
    if (g_script[i].directive == Directive::STOP && g_script[i].depth < depth) {
      stack.push_back(&g_script[i]);
      depth = g_script[i].depth;
    }
  Out o;
  o.u16(0);
  o.u16(static_cast<unsigned>(stack.size()));
  for (const Stmt* s : stack) put_location(o, *s);
  send_frame(o);
}

// DEBUG_SOURCE: the whole file in one read, straight into the reply.
void reply_source(In& in) {
  std::string path = in.str();
  logf("DEBUG_SOURCE %s", path.c_str());
  Out o;
  std::ifstream f(g_script_dir + "/" + path, std::ios::binary);
  if (!f) {
    o.u16(1);
    o.str("No such source file: " + path);
    send_frame(o);
    return;
  }
  f.seekg(0, std::ios::end);
  const auto size = static_cast<size_t>(std::max<std::streamoff>(f.tellg(), 0));
  f.seekg(0, std::ios::beg);
  o.u16(0);
  o.u32(static_cast<uint32_t>(size + 1));
  const size_t at = o.b.size();
  o.b.resize(at + size);
  f.read(o.b.data() + at, static_cast<std::streamsize>(size));
  o.b.resize(at + static_cast<size_t>(f.gcount()));
  if (o.b.size() - at < size) {
    // The file shrank meanwhile: its length as read.
    const uint32_t n = static_cast<uint32_t>(o.b.size() - at + 1);
    for (int i = 0; i < 4; ++i) o.b[at - 4 + static_cast<size_t>(i)] = static_cast<char>(n >> (24 - 8 * i) & 0xFF);
  }
  o.b += '\0';
  send_frame(o);
}

// GET_ELEMENTS: the children of the variable the request names.
void reply_elements(In& in) {
  std::vector<std::unique_ptr<Var>>* level = nullptr;
  Var* v = resolve(in, &level);
  logf("GET_ELEMENTS %s", v ? v->name.c_str() : "(top)");
  Out o;
  o.u16(0);
  o.u32(7);
  o.u16(static_cast<unsigned>(level->size()));
  for (size_t i = 0; i < level->size(); ++i) {
    const Var& c = *(*level)[i];
    o.u16(static_cast<unsigned>(i));
    o.str(c.name);
    o.u8(g_badkind ? 'Z' : c.kind);
    o.str(c.value);
  }
  send_frame(o);
}

// SET_ELEMENT: a new value for the variable the request names.
void reply_set_element(In& in) {
  std::vector<std::unique_ptr<Var>>* level = nullptr;
  Var* v = resolve(in, &level);
  std::string value = in.str();
  logf("SET_ELEMENT %s = %s", v ? v->name.c_str() : "?", value.c_str());
  Out o;
  if (g_faults.count("setrefused")) {
    o.u16(2);
    o.str("Variable " + (v ? v->name : std::string("?")) + " is read-only");
    send_frame(o);
    return;
  }
  if (v) v->value = value;
  o.u16(0);
  send_frame(o);
}

// SET_BREAKPT: the whole list of breakpoints, replacing the last.
void reply_breakpoints(In& in) {
  int n = in.s16();
  g_breakpoints.clear();
  std::string body;
  for (int i = 0; i < n && in.ok; ++i) {
    std::string file = in.str();
    unsigned seg = in.u16(), line = in.u16();
    g_breakpoints.emplace_back(file, seg, line);
    body += " " + file + ":" + std::to_string(seg) + ":" + std::to_string(line);
  }
  logf("SET_BREAKPT %d%s", n, body.c_str());
  Out o;
  o.u16(0);
  send_frame(o);
}

// The first half of the stop's frame, then silence: deaf until it ends.
[[noreturn]] void send_half_frame() {
  Out o;
  o.u16(0);
  put_location(o, g_script[g_pc]);
  const uint32_t n = static_cast<uint32_t>(o.b.size() - 4);
  for (int i = 0; i < 4; ++i) o.b[static_cast<size_t>(i)] = static_cast<char>(n >> (24 - 8 * i) & 0xFF);
  const size_t half = 4 + n / 2;
  logf("half a frame: %zu of %zu bytes", half, o.b.size());
  send(g_sock, o.b.data(), half, MSG_NOSIGNAL);
  std::this_thread::sleep_for(std::chrono::seconds(kSilentSeconds));
  std::exit(g_exit_code);
}

// The connection goes with a reset (not a close): the environment's next
// read fails.
[[noreturn]] void reset_connection() {
  logf("connection reset");
  linger hard{1, 0};
  setsockopt(g_sock, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(g_sock);
  std::exit(g_exit_code);
}

void serve(const std::string& program) {
  bool first_cont = true;
  bool stalled = false;  // a CONT left unanswered by the fault stall
  In in;
  for (;;) {
    if (!recv_frame(&in)) break;
    int code = in.s16();
    switch (code) {
      case 2: {
        int mode = in.s16();
        int trace = in.s16();
        logf("CONT mode=%d trace=%d", mode, trace);
        if (first_cont && g_faults.count("stall")) {
          first_cont = false;
          stalled = true;
          break;
        }
        if (first_cont && g_faults.count("reply9")) {
          first_cont = false;
          Out o;
          o.u16(9);
          send_frame(o);
          break;
        }
        first_cont = false;
        run(mode);
        if (g_faults.count("halfframe")) send_half_frame();
        reply_stop();
        break;
      }
      case 5: reply_callstack(); break;
      case 6: reply_source(in); break;
      case 7:
        // BREAK is one-way: a stalled CONT is answered with a stop where the
        // program stands; otherwise nothing runs and nothing is answered.
        logf("BREAK");
        if (stalled) {
          stalled = false;
          reply_stop();
        }
        break;
      case 8: reply_elements(in); break;
      case 9:
        if (g_faults.count("setreset")) {
          logf("SET_ELEMENT (answered by a reset)");
          reset_connection();
        }
        reply_set_element(in);
        break;
      case 11: reply_breakpoints(in); break;
      default: {
        logf("request %d", code);
        Out o;
        o.u16(2);
        o.str("Unknown request " + std::to_string(code));
        send_frame(o);
        break;
      }
    }
  }
  (void)program;
  logf("connection closed");
  finish_run();
}

// Connects to HOST:PORT; false after a message.
bool connect_back(const std::string& target) {
  size_t colon = target.rfind(':');
  if (colon == std::string::npos) {
    std::fprintf(stderr, "zazovadi: -rconnect HOST:PORT expected\n");
    return false;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(std::atoi(target.c_str() + colon + 1)));
  if (inet_pton(AF_INET, target.substr(0, colon).c_str(), &a.sin_addr) != 1) return false;
  g_sock = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(g_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::fprintf(stderr, "zazovadi: cannot connect to %s\n", target.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string target, script, log_path, program;
  int open_fd = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-f") continue;
    if (a == "-rconnect" && i + 1 < argc)
      target = argv[++i];
    else if (a == "-rfd" && i + 1 < argc)
      open_fd = std::atoi(argv[++i]);
    else if (a == "--script" && i + 1 < argc)
      script = argv[++i];
    else if (a == "--log" && i + 1 < argc)
      log_path = argv[++i];
    else if (a == "--fault" && i + 1 < argc)
      g_faults.insert(argv[++i]);
    else
      program = a;
  }
  g_hugelen = g_faults.count("hugelen") != 0;
  g_nonul = g_faults.count("nonul") != 0;
  g_cutloc = g_faults.count("cutloc") != 0;
  g_badkind = g_faults.count("badkind") != 0;
  if (!log_path.empty()) g_log = std::fopen(log_path.c_str(), "a");
  logf("started: pid %d", static_cast<int>(getpid()));
  logf("started: connect %s, script %s, program %s", open_fd >= 0 ? "(open)" : target.c_str(), script.c_str(),
       program.c_str());
  if (g_faults.count("ignoreterm")) signal(SIGTERM, SIG_IGN);
  if (g_faults.count("exit3")) return 3;
  if (g_faults.count("noconnect")) return 0;
  // Alive and silent: never connects (hidden), or connects and never
  // reports its first stop (mute), until it is ended or a minute passes.
  if (g_faults.count("hidden")) {
    std::this_thread::sleep_for(std::chrono::seconds(kSilentSeconds));
    return 0;
  }
  if (!script.empty()) {
    load_script(script);
  } else {
    // Started by hand from a session without a script: it would stop nowhere
    // and end at once, so the Debug tab says why.
    std::printf(
        "zazovadi: this stand-in run-time runs no program; it plays a script of stops given with --script FILE\n");
    std::fflush(stdout);
  }
  if (open_fd >= 0) {
    g_sock = open_fd;
  } else if (!connect_back(target)) {
    return 2;
  }
  logf("connected");
  if (g_faults.count("mute")) {
    std::this_thread::sleep_for(std::chrono::seconds(kSilentSeconds));
    return 0;
  }
  // The first stop: the first statement of the script.
  size_t first = 0;
  while (first < g_script.size() && g_script[first].directive != Directive::STOP) {
    if (g_script[first].directive == Directive::VAR) apply_var(g_script[first].var);
    ++first;
  }
  if (first == g_script.size()) {
    Stmt s;
    s.kind = "stop";
    s.directive = Directive::STOP;
    s.file = program;
    s.text3 = "main";
    g_script.push_back(s);
  }
  g_pc = first;
  Out o;
  o.u16(0);
  put_location(o, g_script[g_pc]);
  send_frame(o);
  serve(program);
  return g_exit_code;
}
