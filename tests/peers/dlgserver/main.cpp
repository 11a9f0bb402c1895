// The stand-in dialog server: holds an object tree per session, answers the
// dialog-server protocol, logs every request it decoded, and writes the
// tree with the rule "YqSaveDialog". See README.md.
#include <arpa/inet.h>
#include <getopt.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec.h"
#include "tests/support/peerlisten.h"

namespace {

using dlgserver::Body;
using dlgserver::Reply;

// Request codes are read from word 2 of a body. STATUS is used only as a reply code, and code_name
// gives it "?".
enum Code {
  STOP = 2,
  DEBUG = 3,
  NEW = 4,
  DEL = 5,
  SET = 6,
  GET = 7,
  LOAD = 8,
  DRAW = 9,
  DO = 10,
  STATUS = 12,
  POPUP = 13,
  RULE = 14,
  FUNC = 15,
  ASYNC = 16,
  HELP = 17,
};

// Statuses of this server.
enum {
  ST_UNKNOWN_PARENT = 1,
  ST_DUPLICATE = 2,
  ST_UNKNOWN_OBJECT = 3,
  ST_UNKNOWN_ATTRIBUTE = 4,
  ST_UNKNOWN_CLASS = 5,
  ST_NO_VALUE = 6,
  ST_LATE_ERROR = 7,
  ST_UNKNOWN_RULE = 8,
  ST_WRITE_FAILED = 9,
  ST_BAD_REQUEST = 10,
};

// Names requests in the log and matches fault arguments such as "bad-code=GET". STATUS and unknown
// codes map to "?".
const char* code_name(uint32_t code) {
  switch (code) {
    case STOP: return "STOP";
    case DEBUG: return "DEBUG";
    case NEW: return "NEW";
    case DEL: return "DEL";
    case SET: return "SET";
    case GET: return "GET";
    case LOAD: return "LOAD";
    case DRAW: return "DRAW";
    case DO: return "DO";
    case POPUP: return "POPUP";
    case RULE: return "RULE";
    case FUNC: return "FUNC";
    case ASYNC: return "ASYNC";
    case HELP: return "HELP";
    default: return "?";
  }
}

// number is meaningful only for type 1, and text only for type 2.
struct Value {
  uint32_t type = 0;  // 0 void, 1 int, 2 string
  int32_t number = 0;
  std::string text;
};

// path is the full dotted path. parent indexes nodes_, or is -1 for a top-level object. DEL only
// clears alive, so node numbers stay valid.
struct Node {
  std::string path, cls;
  int parent = -1;
  bool alive = true;
  std::vector<std::pair<std::string, Value>> attributes;  // in order of first setting
};

// Filled from the command line before any session starts. faults shrinks as take_fault spends
// entries.
struct Config {
  FILE* log = nullptr;
  std::map<std::string, std::set<std::string>> classes;  // empty: every class and attribute
  bool sync_only = false;
  std::map<std::string, std::string> faults;  // name -> argument ("" for none)
  std::vector<std::string> args;
};

Config g_config;

void log_line(const std::string& line) {
  if (!g_config.log) return;
  std::fprintf(g_config.log, "%s\n", line.c_str());
  std::fflush(g_config.log);
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// Log form of a value, such as INT 5 or STRING "a".
std::string show(const Value& v) {
  switch (v.type) {
    case 0: return "VOID";
    case 1: return "INT " + std::to_string(v.number);
    case 2: return "STRING " + quote(v.text);
    default: return "TYPE " + std::to_string(v.type);
  }
}

// The text form of a value in the written file, as a VUZ source reads it
// back: a quote as \", a backslash and every byte below 0x20 or from 0x80
// on as \ooo (octal).
std::string written(const Value& v) {
  // Example: the text a"b followed by a newline is written as "a\"b\012". A byte 0xE9 becomes
  // \351.
  if (v.type == 1) return std::to_string(v.number);
  if (v.type == 0) return "void";
  std::string out = "\"";
  for (const char ch : v.text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\' || c < 0x20 || c >= 0x80) {
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", c);
      out += oct;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The classes of this dialog server, by the names requests give them, and
// the names its VUZ files give them (the class words of that language).
// The dialog itself is the server's window.
struct ServerClass {
  const char* name;
  const char* vuz;
};
const ServerClass kServerClasses[] = {
    {"Dialog", "window"},         {"Window", "window"},     {"GroupBox", "groupbox"}, {"PushButton", "pushbutton"},
    {"StaticText", "statictext"}, {"EditText", "edittext"}, {"CheckBox", "checkbox"}, {"ListBox", "listbox"},
};

// The character cell of the written dialogs, in pixels.
constexpr int kCellWidth = 8;
// Written as the .xraster and .yraster of the dialog block in each saved file.
constexpr int kCellHeight = 16;

// The attributes the server names otherwise in its files.
struct ServerAttribute {
  const char* name;
  const char* vuz;
};
// An index suffix is kept: "x[2]" is written as "xleft[2]".
const ServerAttribute kServerAttributes[] = {{"x", "xleft"}, {"y", "ytop"}, {"w", "width"}, {"h", "height"}};

// A class in the written file: the server's word for one of its classes;
// another class (taken without --classes) in lower case, as a VUZ class word
// is written, which a reader that does not know it passes over as text.
std::string vuz_class(const std::string& cls) {
  // "PushButton" becomes "pushbutton", and an unlisted "MyThing" becomes "mything".
  for (const ServerClass& c : kServerClasses)
    if (cls == c.name) return c.vuz;
  std::string out = cls;
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string vuz_attribute(const std::string& attribute) {
  const size_t bracket = attribute.find('[');
  const std::string plain = attribute.substr(0, bracket);
  for (const ServerAttribute& a : kServerAttributes)
    if (plain == a.name) return a.vuz + (bracket == std::string::npos ? std::string() : attribute.substr(bracket));
  return attribute;
}

// A fault that bends the answer to one request, then is spent.
bool take_fault(const std::string& name, uint32_t code) {
  auto it = g_config.faults.find(name);
  if (it == g_config.faults.end()) return false;
  if (!it->second.empty() && it->second != code_name(code)) return false;
  g_config.faults.erase(it);
  return true;
}

class Session {
 public:
  explicit Session(int fd) : fd_(fd) {}

  // close-after N ends the session after N requests. A close-after fault with no argument parses
  // as 0 and closes before reading anything.
  void run() {
    int served = 0;
    long close_after = -1;
    auto fault = g_config.faults.find("close-after");
    if (fault != g_config.faults.end()) close_after = std::strtol(fault->second.c_str(), nullptr, 10);
    for (;;) {
      if (close_after >= 0 && served >= close_after) {
        log_line("# closed (close-after)");
        return;
      }
      Body body;
      int rc = dlgserver::read_frame(fd_, body);
      if (rc == 0) {
        log_line("# closed");
        return;
      }
      if (rc < 0) {
        log_line("# closed (bad frame)");
        return;
      }
      ++served;
      if (!handle(body)) {
        log_line("# closed");
        return;
      }
    }
  }

 private:
  // Sends a reply, bent by a fault aimed at this request. False when the
  // connection is gone.
  bool send(uint32_t request, Reply reply) {
    // A length word of 4 counts only itself, so the body is empty.
    if (take_fault("empty-response", request)) {
      uint8_t head[4];
      dlgserver::put32(head, 4);
      return dlgserver::write_all(fd_, head, 4);
    }
    if (take_fault("bad-code", request)) reply.word(2, 99);
    if (take_fault("bad-offset", request)) {
      reply.word(4, 2);
      reply.word(5, 0x10000);
    }
    std::vector<uint8_t> frame = reply.frame();
    return dlgserver::write_all(fd_, frame.data(), frame.size());
  }

  // A status answer: in asynchronous mode only a non-zero one is sent,
  // unless a fault is aimed at the request.
  bool status(uint32_t request, int32_t value) {
    // Peeks at the faults without spending them. In asynchronous mode a zero status is still sent
    // when a fault waits for it, and send then spends the fault.
    bool aimed = false;
    for (const char* f : {"empty-response", "bad-code", "bad-offset"}) {
      auto it = g_config.faults.find(f);
      if (it != g_config.faults.end() && (it->second.empty() || it->second == code_name(request))) aimed = true;
    }
    if (async_ && value == 0 && !aimed) return true;
    Reply r(STATUS);
    r.word(3, static_cast<uint32_t>(value));
    return send(request, r);
  }

  // The type is in word index and the value in word index+1. Example: words 1 and 7 give INT 7. A
  // type above 2 is an error.
  bool value_at(const Body& b, int index, Value& v, std::string& error) {
    v.type = b.word(index);
    if (v.type == 1) v.number = static_cast<int32_t>(b.word(index + 1));
    if (v.type == 2 && !b.text(index + 1, v.text)) error = "bad string";
    if (v.type > 2) error = "bad value type";
    return error.empty();
  }

  // Gives -1 for paths never created and for deleted objects.
  int find(const std::string& path) const {
    auto it = index_.find(path);
    return it == index_.end() || !at(it->second).alive ? -1 : it->second;
  }

  // A node by its number (never -1).
  Node& at(int node) { return nodes_[static_cast<size_t>(node)]; }
  const Node& at(int node) const { return nodes_[static_cast<size_t>(node)]; }

  // The checks run in order: duplicate, class, then parent. The parent is the path before the last
  // dot and must be live, so "a.b" needs "a". A path without a dot is top-level.
  int do_new(const std::string& path, const std::string& cls) {
    if (find(path) >= 0) return ST_DUPLICATE;
    if (!g_config.classes.empty() && !g_config.classes.count(cls)) return ST_UNKNOWN_CLASS;
    int parent = -1;
    size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
      parent = find(path.substr(0, dot));
      if (parent < 0) return ST_UNKNOWN_PARENT;
    }
    Node n;
    n.path = path;
    n.cls = cls;
    n.parent = parent;
    // A recreated path gets a new node, and its old dead node stays in nodes_.
    index_[path] = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    return 0;
  }

  // The object of an attribute path: the longest prefix before a "." that
  // names a live object.
  int split_attribute(const std::string& path, std::string& attribute) const {
    for (size_t dot = path.rfind('.'); dot != std::string::npos && dot > 0; dot = path.rfind('.', dot - 1)) {
      int node = find(path.substr(0, dot));
      if (node >= 0) {
        attribute = path.substr(dot + 1);
        return node;
      }
    }
    return -1;
  }

  int do_set(const std::string& path, const Value& v) {
    std::string attribute;
    int node = split_attribute(path, attribute);
    if (node < 0) return ST_UNKNOWN_OBJECT;
    if (!g_config.classes.empty()) {
      // The index is stripped before the class check, so "items[3]" is checked as "items".
      std::string plain = attribute.substr(0, attribute.find('['));
      if (!g_config.classes[at(node).cls].count(plain)) return ST_UNKNOWN_ATTRIBUTE;
    }
    // Setting an attribute again replaces its value in place, keeping its first position.
    for (auto& a : at(node).attributes)
      if (a.first == attribute) {
        a.second = v;
        return 0;
      }
    at(node).attributes.emplace_back(attribute, v);
    return 0;
  }

  int do_del(const std::string& path) {
    int node = find(path);
    if (node < 0) return ST_UNKNOWN_OBJECT;
    // Also deletes every descendant, meaning paths that start with the deleted path plus ".".
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i].path == path || nodes_[i].path.compare(0, path.size() + 1, path + ".") == 0) {
        if (nodes_[i].alive) index_.erase(nodes_[i].path);
        nodes_[i].alive = false;
      }
    return 0;
  }

  void write_node(std::ostringstream& out, int node, int depth) const {
    const Node& n = at(node);
    std::string indent(static_cast<size_t>(2 * depth), ' ');
    // The name is the part after the parent's path and its dot, capitalized. "dlg.okButton" is
    // written as "OkButton".
    std::string name = n.parent < 0 ? n.path : n.path.substr(at(n.parent).path.size() + 1);
    // An object name of a VUZ source begins with a capital.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    out << indent << (n.parent < 0 ? "" : "child ") << vuz_class(n.cls) << " " << name << "\n" << indent << "{\n";
    for (const auto& a : n.attributes)
      out << indent << "  ." << vuz_attribute(a.first) << " " << written(a.second) << ";\n";
    // Children are written in creation order, each indented two more spaces.
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i].alive && nodes_[i].parent == node) write_node(out, static_cast<int>(i), depth + 1);
    out << indent << "}\n";
  }

  int save(const std::string& file) const {
    std::ostringstream out;
    out << "!! written by dlgserver\n";
    // The character cell the dialog's positions and sizes count in, as a
    // dialog server states it for a dialog made of character-screen units.
    out << "dialog\n{\n  .xraster " << kCellWidth << ";\n  .yraster " << kCellHeight << ";\n}\n";
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i].alive && nodes_[i].parent < 0) write_node(out, static_cast<int>(i), 0);
    std::string temp = file + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return ST_WRITE_FAILED;
    std::string text = out.str();
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose is checked even after a short write, so errors in flushing buffered data count too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
      std::remove(temp.c_str());
      return ST_WRITE_FAILED;
    }
    return 0;
  }

  // False when the session ends.
  bool handle(const Body& b) {
    uint32_t code = b.word(2);
    std::string s3, s4, error;
    std::string line = code_name(code);
    switch (code) {
      // STOP always ends the session. Only in synchronous mode is a status 0 sent first.
      case STOP: log_line(line); return async_ ? false : (status(code, 0), false);
      case DEBUG: log_line(line + " " + std::to_string(static_cast<int32_t>(b.word(3)))); return status(code, 0);
      case ASYNC: {
        int32_t mode = static_cast<int32_t>(b.word(3));
        log_line(line + " " + std::to_string(mode));
        // With --sync the reply and the session both stay synchronous.
        if (g_config.sync_only) mode = 0;
        async_ = mode != 0;
        Reply r(ASYNC);
        r.word(3, static_cast<uint32_t>(mode));
        return send(code, r);
      }
      case NEW:
        if (!b.text(3, s3) || !b.text(4, s4)) break;
        log_line(line + " " + quote(s3) + " " + quote(s4));
        return status(code, do_new(s3, s4));
      case DEL:
        if (!b.text(3, s3)) break;
        log_line(line + " " + quote(s3));
        return status(code, do_del(s3));
      case DRAW:
      case HELP:
        if (!b.text(3, s3)) break;
        log_line(line + " " + quote(s3));
        return status(code, 0);
      case SET: {
        Value v;
        if (!b.text(3, s3) || !value_at(b, 4, v, error)) break;
        log_line(line + " " + quote(s3) + " " + show(v));
        return status(code, do_set(s3, v));
      }
      case GET: {
        if (!b.text(3, s3)) break;
        log_line(line + " " + quote(s3));
        Reply r(GET);
        std::string attribute;
        int node = split_attribute(s3, attribute);
        const Value* found = nullptr;
        if (node >= 0)
          for (const auto& a : at(node).attributes)
            if (a.first == attribute) found = &a.second;
        // Word 3 is the status and word 4 the type; word 5 is the number or the string.
        // ST_NO_VALUE also covers an unknown object.
        r.word(3, found ? 0 : ST_NO_VALUE);
        if (found) {
          r.word(4, found->type);
          if (found->type == 1) r.word(5, static_cast<uint32_t>(found->number));
          if (found->type == 2) r.text(5, found->text);
        }
        return send(code, r);
      }
      case LOAD: {
        if (!b.text(3, s3)) break;
        log_line(line + " " + quote(s3));
        Reply r(LOAD);
        return send(code, r);
      }
      case DO: {
        if (!b.text(3, s3)) break;
        log_line(line + " " + quote(s3));
        Reply r(DO);
        r.text(5, "");
        return send(code, r);
      }
      case POPUP: {
        std::string title, text;
        if (!b.text(5, s3) || !b.text(8, title) || !b.text(9, text)) break;
        log_line(line + " " + quote(s3) + " " + quote(title) + " " + quote(text));
        Reply r(POPUP);
        // The POPUP reply echoes word 16 of the request in word 3.
        r.word(3, b.word(16));
        return send(code, r);
      }
      case RULE:
      case FUNC: {
        bool rule = code == RULE;
        // RULE reads an extra string from word 4, so its argument count is in word 5 and its
        // arguments start at word 6. FUNC has the count in word 4 and arguments from word 5. Each
        // argument takes two words.
        int at = 4;
        if (!b.text(3, s3) || (rule && !b.text(at++, s4))) break;
        int32_t argc = static_cast<int32_t>(b.word(at++));
        if (argc < 0 || argc > 8) break;
        std::vector<Value> args;
        line += " " + quote(s3);
        if (rule) line += " " + quote(s4);
        line += " " + std::to_string(argc);
        for (int i = 0; i < argc; ++i, at += 2) {
          Value v;
          if (!value_at(b, at, v, error)) break;
          args.push_back(v);
          line += " " + show(v);
        }
        if (!error.empty()) break;
        log_line(line);
        // An extra STATUS frame with ST_LATE_ERROR goes out before the real reply.
        if (rule && take_fault("late-error", code)) {
          Reply late(STATUS);
          late.word(3, ST_LATE_ERROR);
          if (!send(STATUS, late)) return false;
        }
        Reply r(code);
        int32_t st = ST_UNKNOWN_RULE;
        // Only YqSaveDialog does anything. Its first argument must be a string path. Every other
        // rule and every FUNC answers ST_UNKNOWN_RULE.
        if (rule && s3 == "YqSaveDialog") {
          st = !args.empty() && args[0].type == 2 ? save(args[0].text) : ST_BAD_REQUEST;
        }
        r.word(3, static_cast<uint32_t>(st));
        return send(code, r);
      }
      default: log_line("? " + std::to_string(code)); return status(code, ST_BAD_REQUEST);
    }
    log_line(line + " (malformed)");
    return status(code, ST_BAD_REQUEST);
  }

  int fd_;
  bool async_ = false;
  std::vector<Node> nodes_;
  std::map<std::string, int> index_;
};

// Reads exactly 12 bytes. The first word must be 8 and the magic must match; the last two bytes
// are not checked. The reply is the length word, the magic and bytes 1 and 0, padded with zeros to
// 4 + size bytes, so greeting-300 sends 304.
bool greet(int fd) {
  uint8_t in[12];
  size_t got = 0;
  while (got < sizeof in) {
    ssize_t rc = read(fd, in + got, sizeof in - got);
    if (rc <= 0) return false;
    got += static_cast<size_t>(rc);
  }
  if (dlgserver::get32(in) != 8 || std::memcmp(in + 4, "YQ.DLG", 6) != 0) {
    log_line("# greeting refused");
    return false;
  }
  std::vector<uint8_t> out(12, 0);
  uint32_t size = 8;
  if (g_config.faults.count("greeting-300")) size = 300;
  dlgserver::put32(out.data(), size);
  std::memcpy(out.data() + 4, g_config.faults.count("bad-magic") ? "YQ.DLX" : "YQ.DLG", 6);
  out[10] = 1;
  out[11] = 0;
  out.resize(4 + size, 0);
  return dlgserver::write_all(fd, out.data(), out.size());
}

// Each line holds a class, then its attribute names with any leading '.' dropped. Blank lines and
// '#' lines are skipped. A class listed without attributes can be created, but every SET on it is
// refused.
bool load_classes(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::istringstream words(line);
    std::string cls, attribute;
    if (!(words >> cls) || cls[0] == '#') continue;
    auto& set = g_config.classes[cls];
    while (words >> attribute) set.insert(attribute[0] == '.' ? attribute.substr(1) : attribute);
  }
  std::fclose(f);
  return true;
}

const char kUsage[] =
    "usage: dlgserver [options] [-- args...]\n"
    "  --port N            listen on 127.0.0.1:N (0, the default: any free port)\n"
    "  --connect HOST:PORT connect there instead and serve one session, no greeting\n"
    "  --log FILE          one line per decoded request, '# ' lines for events\n"
    "  --classes FILE      lines 'Class attr...': other classes and attributes are refused\n"
    "  --sync              answer ASYNC with mode 0\n"
    "  --fault NAME[=ARG]  bend the protocol (see README.md); may repeat\n"
    "  --stdin             end when standard input ends\n";

}  // namespace

// The death signal ends the server with its parent. With SIGPIPE ignored, writes to closed sockets
// fail with an error instead of killing the process.
int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  signal(SIGPIPE, SIG_IGN);
  long port = 0;
  std::string connect_to;
  bool watch_stdin = false;
  enum { O_PORT = 1, O_CONNECT, O_LOG, O_CLASSES, O_SYNC, O_FAULT, O_STDIN };
  static const struct option options[] = {
      {"port", required_argument, nullptr, O_PORT}, {"connect", required_argument, nullptr, O_CONNECT},
      {"log", required_argument, nullptr, O_LOG},   {"classes", required_argument, nullptr, O_CLASSES},
      {"sync", no_argument, nullptr, O_SYNC},       {"fault", required_argument, nullptr, O_FAULT},
      {"stdin", no_argument, nullptr, O_STDIN},     {nullptr, 0, nullptr, 0},
  };
  int opt;
  while ((opt = getopt_long(argc, argv, "", options, nullptr)) != -1) {
    switch (opt) {
      case O_PORT: port = std::strtol(optarg, nullptr, 10); break;
      case O_CONNECT: connect_to = optarg; break;
      case O_LOG:
        g_config.log = std::fopen(optarg, "a");
        if (!g_config.log) {
          std::fprintf(stderr, "dlgserver: cannot write log %s\n", optarg);
          return 1;
        }
        break;
      case O_CLASSES:
        if (!load_classes(optarg)) {
          std::fprintf(stderr, "dlgserver: cannot read classes %s\n", optarg);
          return 1;
        }
        break;
      case O_SYNC: g_config.sync_only = true; break;
      case O_FAULT: {
        std::string f = optarg;
        size_t eq = f.find('=');
        // Repeating a fault name replaces its argument.
        g_config.faults[f.substr(0, eq)] = eq == std::string::npos ? "" : f.substr(eq + 1);
        break;
      }
      case O_STDIN: watch_stdin = true; break;
      default: std::fputs(kUsage, stderr); return 2;
    }
  }
  // Words after the options are only logged.
  for (int i = optind; i < argc; ++i) g_config.args.push_back(argv[i]);
  if (!g_config.args.empty()) {
    std::string line = "# args";
    for (const auto& a : g_config.args) line += " " + a;
    log_line(line);
  }

  // The reverse mode serves exactly one session with no greeting, and HOST must be a numeric IPv4
  // address.
  if (!connect_to.empty()) {
    size_t colon = connect_to.rfind(':');
    if (colon == std::string::npos) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    struct sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(std::strtol(connect_to.c_str() + colon + 1, nullptr, 10)));
    if (inet_pton(AF_INET, connect_to.substr(0, colon).c_str(), &addr.sin_addr) != 1) {
      std::fprintf(stderr, "dlgserver: bad address %s\n", connect_to.c_str());
      return 1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0) {
      std::fprintf(stderr, "dlgserver: cannot connect %s\n", connect_to.c_str());
      log_line("# connect failed");
      return 1;
    }
    log_line("# session open (reverse)");
    Session(fd).run();
    close(fd);
    return 0;
  }

  int listener = vtest::Peer_Listen("dlgserver", static_cast<uint16_t>(port), 5);
  if (listener < 0) return 1;
  // Each accepted connection must pass the greeting before its session runs, and it is closed here
  // either way.
  return vtest::Peer_AcceptLoop(listener, watch_stdin, [](int fd) {
    log_line("# session open");
    if (greet(fd)) Session(fd).run();
    close(fd);
  });
}
