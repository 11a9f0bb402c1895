/*
 * Serves one client connection of the database server. serve reads length-prefixed frames into a
 * growing inbox and passes each whole one to handle_frame: the first frame goes to greeting, and
 * every later frame goes to request. request checks the header, applies any configured faults and
 * refusals, then dispatches on class and operation to the handlers, which answer through reply and
 * send_frame. While it handles a batch of frames, serve holds the mutex the caller passes in, so
 * the counters, log and catalog in State are changed by one session at a time. Every path that
 * ends a session goes through close_now, which rolls back open transaction levels and sets fd_ to
 * -1.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "refcrypto.h"
#include "server.h"

namespace dbserver {

namespace {

// Largest request frame a client may send.
constexpr uint32_t kMaxRequest = 16u << 20;

// Returned whole by the management command "help" when it has no argument.
const char kHelp[] =
    "Available commands:\n"
    "  help [command]    - show this list or the usage of one command\n"
    "  status [all]      - show the state of the server (all: with its sessions)\n"
    "  users             - list the user names of the users file\n"
    "  echo [word ...]   - return the words, one per line\n"
    "  fail code [text]  - answer with a management failure\n";

// One command's usage text. command searches kUsages in order by name for "help <command>".
struct Usage {
  const char* name;
  const char* text;
};

const Usage kUsages[] = {
    {"help", "usage: help [command]\n  show the list of commands, or the usage of one command\n"},
    {"status", "usage: status [all]\n  show the state of the server; all adds one line per session\n"},
    {"users", "usage: users\n  list the user names of the users file\n"},
    {"echo", "usage: echo [word ...]\n  return the words, one per line\n"},
    {"fail", "usage: fail code [text]\n  answer with the management status code and the text\n"},
};

}  // namespace

// Writes nothing when no log is open. Each line is flushed at once, so a reader of the log file
// sees it while the session is still running.
void State::note(int session, const char* format, ...) {
  if (!log) return;
  std::fprintf(log, "session %d: ", session);
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fputc('\n', log);
  std::fflush(log);
}

// The challenge is either the configured one, shared by every session, or "challenge-N" for
// session number N. Byte order 4321 makes big_ true. That choice fixes the order of every request
// and reply after the greeting; the greeting itself is always big-endian.
Session::Session(State& state, int fd, int number) : state_(state), fd_(fd), number_(number) {
  ++state_.sessions_total;
  ++state_.sessions_open;
  challenge_ = state_.config.challenge.empty() ? "challenge-" + std::to_string(number) : state_.config.challenge;
  big_ = state_.config.byte_order == 4321;
  record_body_ = Writer(big_);
  state_.note(number_, "open");
}

// A no-op when close_now or reset_now has already run.
Session::~Session() { close_now("end"); }

// Repeat calls return here, so the rollback, the close and the decrement of sessions_open happen
// once per session.
void Session::close_now(const char* why) {
  if (fd_ < 0) return;
  // A connection that ends inside a transaction takes back what it changed.
  if (!levels_.empty() || !pending_.empty()) {
    // Pre-committed levels are inner levels, so appending them after the open ones makes undo_to
    // undo them first.
    for (Level& l : pending_) levels_.push_back(std::move(l));
    pending_.clear();
    state_.note(number_, "rollback of %u open levels at close", static_cast<unsigned>(levels_.size()));
    undo_to(0);
  }
  release_locks();
  ::close(fd_);
  fd_ = -1;
  --state_.sessions_open;
  state_.note(number_, "closed (%s)", why);
}

// SO_LINGER on with a zero timeout makes the close that follows abort the connection with a reset
// instead of an orderly shutdown.
void Session::reset_now(const char* why) {
  if (fd_ < 0) return;
  linger abrupt{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
  close_now(why);
}

// The inbox starts at 64 KiB and doubles whenever received bytes fill it. inbox_end_ counts the
// valid bytes; a partial frame stays at the front between receives.
void Session::serve(std::mutex& lock) {
  constexpr size_t kInbox = 64 * 1024;
  inbox_.resize(kInbox);
  for (;;) {
    int fd = fd_;  // only this thread closes it
    if (fd < 0) return;
    if (inbox_end_ == inbox_.size()) inbox_.resize(inbox_.size() * 2);
    // recv runs without the lock, so other sessions keep working while this one waits, and wake
    // can interrupt it from another thread.
    ssize_t n = ::recv(fd, inbox_.data() + inbox_end_, inbox_.size() - inbox_end_, 0);
    if (n < 0 && errno == EINTR) continue;
    // The lock is held from here through every frame of this receive, so handlers never run at the
    // same time as another session's.
    std::lock_guard<std::mutex> hold(lock);
    if (n <= 0) {
      // ending_ is set only by wake, whose shutdown makes recv return 0. That lets a deliberate
      // end be logged apart from the client closing.
      close_now(ending_ ? "end" : n == 0 ? "client closed" : "receive failed");
      return;
    }
    inbox_end_ += static_cast<size_t>(n);
    size_t at = 0;
    // Stops when a handler closed the session mid-batch, and whenever fewer than 4 bytes remain
    // for the next length word.
    while (fd_ >= 0 && inbox_end_ - at >= 4) {
      const unsigned char* head = inbox_.data() + at;
      // The length word is big-endian whatever the session's byte order. For example, 00 00 01 00
      // means a 256-byte body, so the whole frame takes 260 bytes.
      uint32_t length = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                        static_cast<uint32_t>(head[2]) << 8 | head[3];
      if (length > kMaxRequest) {
        close_now("request frame too long");
        return;
      }
      // When the frame is incomplete, the inbox is grown to its full size at once rather than by
      // repeated doubling.
      if (inbox_end_ - at < 4 + static_cast<size_t>(length)) {
        // Room for the whole frame, so that the next receives complete it.
        if (4 + static_cast<size_t>(length) > inbox_.size()) inbox_.resize(4 + static_cast<size_t>(length));
        break;
      }
      // The hex text is built only when logging is on.
      if (state_.log) state_.note(number_, "recv %s", refcrypto::hex(head + 4, length).c_str());
      handle_frame(head + 4, length);
      at += 4 + static_cast<size_t>(length);
    }
    // Moves the unconsumed tail to the front. For example, with inbox_end_ 300 and two frames
    // using 260 bytes, 40 bytes move and inbox_end_ becomes 40.
    if (at > 0) {
      std::memmove(inbox_.data(), inbox_.data() + at, inbox_end_ - at);
      inbox_end_ -= at;
    }
  }
}

// Does not close the descriptor. Shutting down both directions makes the blocked recv in serve
// return 0, and serve then closes with "end".
void Session::wake() {
  ending_ = true;
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// greeted_ is set by greeting only after a well-formed greeting; a malformed one closes the
// session instead.
void Session::handle_frame(const unsigned char* body, size_t size) {
  if (!greeted_)
    greeting(body, size);
  else
    request(body, size);
}

// Loops over partial sends. MSG_NOSIGNAL turns a write to a closed peer into an error instead of
// SIGPIPE. After a failure fd_ is -1, so later sends return at once.
void Session::send_frame(const Bytes& frame) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < frame.size()) {
    ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close_now("send failed");
      return;
    }
    sent += static_cast<size_t>(n);
  }
}

// The greeting body is always big-endian: an 8-byte magic, revision, byte order, then platform,
// charset and user strings. Any bytes left over make it malformed.
void Session::greeting(const unsigned char* body, size_t size) {
  const Config& cfg = state_.config;
  Reader in(body, size, true);
  std::string magic = in.raw(8);
  uint16_t revision = in.u16();
  uint16_t order = in.u16();
  std::string platform = in.str();
  std::string charset = in.str();
  std::string user = in.str();
  if (!in.ok() || magic != "YQ.DBSRV" || in.remaining() != 0) {
    close_now("malformed greeting");
    return;
  }
  state_.note(number_, "greeting revision=%u order=%u platform=\"%s\" charset=\"%s\" user=\"%s\"", revision, order,
              platform.c_str(), charset.c_str(), user.c_str());
  // Set before the silent-greeting fault, so later frames go to request even though no greeting
  // reply was sent.
  greeted_ = true;
  if (cfg.has("silent-greeting")) {
    state_.note(number_, "fault silent-greeting");
    return;
  }

  Writer out(true);
  out.u16(0);
  out.u16(0);
  out.u16(cfg.has("bad-revision") ? 0x0100 : cfg.revision);
  out.u16(static_cast<uint16_t>(cfg.byte_order));
  // Padding goes into the platform name: past the greeting limit for the
  // fault, or up to an exact size.
  std::string reply_charset = cfg.has("unknown-charset") ? "EBCDIC" : cfg.charset;
  std::string reply_platform = cfg.platform;
  if (cfg.has("greeting-too-long")) reply_platform += std::string(300, '.');
  // The bytes of the reply other than the platform text. That is the 8 already written, 3 per
  // string for its u16 length and NUL (as the no-nul fault shows), and 12 for three u32. Example:
  // greeting_size 100, charset "UTF-8", challenge "challenge-1" gives fixed 8+3+8+12+14 = 45;
  // platform "linux" gets 50 dots, making a 100-byte body.
  size_t fixed = out.bytes().size() + 3 + (reply_charset.size() + 3) + 12 + (challenge_.size() + 3);
  if (cfg.greeting_size > fixed + reply_platform.size())
    reply_platform += std::string(cfg.greeting_size - fixed - reply_platform.size(), '.');
  out.str(reply_platform);
  out.str(reply_charset);
  out.u32(cfg.capabilities);
  out.u32(cfg.suggested_bufsz);
  out.u32(cfg.max_bufsz);
  out.str(challenge_);
  send_frame(out.frame());
}

// The header is id, class and operation in the session's byte order. The rest stays in `in` for
// the handler. Faults are checked first, then refusals, then dispatch.
void Session::request(const unsigned char* body, size_t size) {
  const Config& cfg = state_.config;
  Reader in(body, size, big_);
  uint16_t id = in.u16();
  uint16_t cls = in.u16();
  uint16_t op = in.u16();
  if (!in.ok()) {
    close_now("malformed request header");
    return;
  }
  if (cfg.has("close-on-request")) {
    close_now("fault close-on-request");
    return;
  }
  // The length word promises 64 bytes, but only the id and two zero bytes follow.
  if (cfg.has("close-mid-frame")) {
    // A length word promising more than follows, then the end.
    Bytes partial = {
        0, 0, 0, 64, static_cast<unsigned char>(big_ ? id >> 8 : id), static_cast<unsigned char>(big_ ? id : id >> 8),
        0, 0};
    send_frame(partial);
    close_now("fault close-mid-frame");
    return;
  }
  // Only logon (class 3, op 14) still gets an answer.
  if (cfg.has("silent-after-logon") && !(cls == 3 && op == 14)) {
    state_.note(number_, "left class %u op %u unanswered (fault silent-after-logon)", cls, op);
    return;
  }
  if (cls == 3 && op == 2 && cfg.has("reset-at-database-close")) {
    // A copy of the reader, so the handler still reads the body from its start when no reset
    // happens.
    Reader peek = in;
    const auto open = opened_.find(peek.u16());
    if (peek.u8() == 1 && open != opened_.end() && open->second.mode == 1) {
      reset_now("fault reset-at-database-close");
      return;
    }
  }
  int32_t refusal = 0;
  RefusalKind kind = RefusalKind::STATUS;
  // refused counts each matching request, so only the configured nth one is refused.
  if (state_.refused(cls, op, &refusal, &kind)) {
    if (kind == RefusalKind::SILENT)
      state_.note(number_, "left class %u op %u unanswered", cls, op);
    else if (kind == RefusalKind::RESET)
      reset_now("refused with a reset");
    else
      refuse(id, cls, refusal);
    return;
  }
  // Any request other than a rollback first folds pre-committed levels into the surrounding one. A
  // rollback must see them still pending, so that it can take them back.
  if (!(cls == 3 && op == 16)) settle();
  if (cls == 3 && op == 14)
    logon(id, in);
  else if (cls == 3 && (op == 1 || op == 2 || op == 3 || op == 11 || op == 12 || op == 13))
    database_request(id, op, in);
  else if (cls == 3 && op >= 4 && op <= 8)
    record_request(id, op, in);
  else if (cls == 3 && op >= 15 && op <= 18)
    transaction(id, op, in);
  else if (cls == 4)
    catalog_request(id, op, in);
  else if (cls == 6 && op == 1)
    management(id, in);
  else
    unsupported(id, cls);
}

// The wrong-reply-id fault answers with id - 1; id 0 wraps to 65535.
void Session::reply(uint16_t id, const Writer& body) {
  const Config& cfg = state_.config;
  uint16_t reply_id = cfg.has("wrong-reply-id") ? static_cast<uint16_t>(id - 1) : id;
  // An extra frame with flag 1 and a text goes out before the real reply.
  if (cfg.has("message")) {
    Writer note(big_);
    note.u16(reply_id);
    note.u16(1);
    note.str("stand-in notice for request " + std::to_string(id));
    send_frame(note.frame());
  }
  // The frame: length word, reply header, body, built where the last reply was.
  outbox_.assign(4, 0);
  auto put16 = [this](uint16_t v) {
    outbox_.push_back(static_cast<unsigned char>(big_ ? v >> 8 : v));
    outbox_.push_back(static_cast<unsigned char>(big_ ? v : v >> 8));
  };
  put16(reply_id);
  if (cfg.has("bad-message-flag")) {
    put16(2);
    Writer text(big_);
    text.str("a flag this protocol does not know");
    outbox_.insert(outbox_.end(), text.bytes().begin(), text.bytes().end());
  } else {
    put16(0);
  }
  outbox_.insert(outbox_.end(), body.bytes().begin(), body.bytes().end());
  const uint32_t length = static_cast<uint32_t>(outbox_.size() - 4);
  // Big-endian length that excludes the length word itself: the 4-byte reply header plus the body.
  for (int i = 0; i < 4; ++i) outbox_[static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (24 - 8 * i));
  if (cfg.has("oversize-reply")) {
    // Announce a length beyond any limit, then stop.
    outbox_.resize(4);
    // Only the length word is sent. Its top byte 0x7f makes the announced length at least
    // 0x7f000000.
    outbox_[0] = 0x7f;
  }
  send_frame(outbox_);
}

// The first failing check sets the status: -21 malformed, -5 refused by fault, -4 password that
// does not decrypt, -3 unknown user, -4 wrong password, -5 no connect privilege. Without
// users_required, any password that decrypts logs on.
void Session::logon(uint16_t id, Reader& in) {
  std::string user = in.str();
  std::string password_hex = in.str();
  int32_t status = 0;
  std::string plain;
  if (!in.ok()) {
    status = -21;
  } else if (state_.config.has("refuse-logon")) {
    status = -5;
  } else if (!decrypt_password(challenge_, password_hex, plain)) {
    status = -4;
  } else if (state_.users_required) {
    // Table 30 holds the users: values[1] is the name (as the users command lists), values[2] the
    // stored digest and values[3] the privilege bits.
    Table& users = state_.catalog->node().at(30);
    const Row* found = users.find_name(user);
    if (!found) {
      status = -3;
    } else {
      const Value& digest = found->values[2];
      // A null stored digest matches only an empty password. Otherwise the hex of the stored bytes
      // must equal the MD5 hex of the decrypted password.
      bool match = digest.null ? plain.empty()
                               : refcrypto::hex(reinterpret_cast<const unsigned char*>(digest.bytes.data()),
                                                digest.bytes.size()) == refcrypto::md5_hex(plain);
      if (!match)
        status = -4;
      else if (!(state_.catalog->bits_value(found->values[3].bytes) & PRIV_CONNECT))
        status = -5;
    }
  }
  // Only a successful logon records the user, which management's logon check and "status all" use.
  if (status == 0) {
    logged_on_ = true;
    user_ = user;
  }
  state_.note(number_, "logon user=\"%s\" status=%d", user.c_str(), status);
  // Six bytes of a frame promising 64. The session stays open, and later requests are still
  // served.
  if (state_.config.has("stall-mid-frame")) {
    // A length word promising more than follows, then nothing: the
    // connection stays open.
    Bytes partial = {
        0, 0, 0, 64, static_cast<unsigned char>(big_ ? id >> 8 : id), static_cast<unsigned char>(big_ ? id : id >> 8)};
    send_frame(partial);
    state_.note(number_, "fault stall-mid-frame");
    return;
  }
  Writer body(big_);
  body.u16(0x0001);  // status word 0 only
  for (int i = 0; i < 10; ++i) body.i32(i == 0 ? status : 0);
  reply(id, body);
}

// A u16 count of words, then that many strings. Reading stops at the first failure.
void Session::management(uint16_t id, Reader& in) {
  uint16_t count = in.u16();
  std::vector<std::string> words;
  for (uint16_t i = 0; i < count && in.ok(); ++i) words.push_back(in.str());
  int32_t status = 0;
  std::string text;
  if (!in.ok() || words.empty()) {
    status = -1;
    text = "malformed management request";
  } else if ((state_.config.capabilities & 0x08) && !logged_on_) {
    status = -5;
    text = "not logged on";
  } else {
    text = command(words, status);
  }
  if (state_.log) {
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    state_.note(number_, "mgmt \"%s\" status=%d", joined.c_str(), status);
  }
  Writer body(big_);
  body.i32(status);
  if (state_.config.has("no-nul")) {
    // A string whose counted bytes lack their NUL.
    body.u16(static_cast<uint16_t>(text.size()));
    body.raw(text);
  } else {
    body.str(text);
  }
  reply(id, body);
}

// words is never empty here, because management answers an empty list itself.
std::string Session::command(const std::vector<std::string>& words, int32_t& status) {
  const std::string& verb = words[0];
  if (verb == "help") {
    if (words.size() == 1) return kHelp;
    for (const Usage& u : kUsages)
      if (words[1] == u.name) return u.text;
    status = -2;
    return "Unknown command: " + words[1];
  }
  if (verb == "status") {
    const Config& cfg = state_.config;
    char caps[16];
    // For example, capabilities 10 prints as "0x0a".
    std::snprintf(caps, sizeof caps, "0x%02x", cfg.capabilities);
    std::string text = "server: varnica stand-in\n";
    text += "byte order: " + std::to_string(cfg.byte_order) + "\n";
    text += "charset: " + cfg.charset + "\n";
    text += std::string("capabilities: ") + caps + "\n";
    text += "sessions: " + std::to_string(state_.sessions_open) + " open, " + std::to_string(state_.sessions_total) +
            " since start\n";
    // Adds a line for the asking session only: its number and logged-on user.
    if (words.size() > 1 && words[1] == "all")
      text += "session " + std::to_string(number_) + ": user \"" + user_ + "\"\n";
    return text;
  }
  if (verb == "users") {
    std::string text;
    for (const Row& r : state_.catalog->node().at(30).rows) text += r.values[1].bytes + "\n";
    return text;
  }
  if (verb == "echo") {
    std::string text;
    for (size_t i = 1; i < words.size(); ++i) text += words[i] + "\n";
    return text;
  }
  if (verb == "fail") {
    // "fail 7" gives status 7 and "requested failure". A code of 0 or one that atoi cannot read,
    // as in "fail x", gives -1. Only the first word after the code becomes the text.
    status = words.size() > 1 ? std::atoi(words[1].c_str()) : -1;
    if (status == 0) status = -1;
    return words.size() > 2 ? words[2] : "requested failure";
  }
  status = -2;
  return "Unknown command: " + verb;
}

// Class 3 gets the ten-word status form with -31 in word 0; other classes get status -1 and a
// text.
void Session::unsupported(uint16_t id, uint16_t cls) {
  Writer body(big_);
  if (cls == 3) {
    body.u16(0x0001);
    for (int i = 0; i < 10; ++i) body.i32(i == 0 ? -31 : 0);
  } else {
    body.i32(-1);
    body.str("request not supported by this server");
  }
  reply(id, body);
}

}  // namespace dbserver
