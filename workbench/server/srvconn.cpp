/*
 * Holds one socket connection to a program server, together with the exchanges (SrvQueue) queued
 * on it; the owning SrvNet shows its status texts and reports. Reconnect checks the settings,
 * resolves the port and then the host, and connects within a time limit. StartSession then opens
 * the window that watches the socket and runs the greeting and login as a startup transaction.
 * SetupListen and Accept instead open a one-call listening socket for a call-back and swap it for
 * the accepted socket. Replies of cancelled exchanges are eaten with a discarding frame reader.
 * Close and Shutdown end in EndSocket, which clears the active, async and eating state;
 * ClosedByPeer ends through Shutdown.
 */
#include "workbench/server/srvconn.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/netsock.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvqueue.h"
#include "workbench/server/srvrequests.h"
#include "workbench/server/srvwnd.h"
#include "workbench/base/diag.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/base/sysassert.h"

namespace {

// This status text is put back after each failure.
const char kIdleText[] = "Ready";
// The room of a status text; a longer one is cut.
constexpr size_t kStatusTextSize = 1024;
// The highest TCP port number.
constexpr long kPortMax = 65535;
constexpr uint32_t kMsPerSecond = 1000;
// Room for a host name, and for a dotted address or a port number.
constexpr size_t kHostNameSize = 256;
constexpr size_t kAddressTextSize = 64;

// Text longer than DIAG_MESSAGE_MAX - 1 characters is cut by vsnprintf.
std::string vformat(const char* format, va_list args) {
  char text[DIAG_MESSAGE_MAX];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

}  // namespace

void SrvConn::Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  net_.Report(text);
}

// The status goes back to idle before the report. Fail returns false so that callers can end with
// return Fail(...).
bool SrvConn::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  net_.Status(kIdleText);
  net_.Report(text);
  return false;
}

// ------------------------------------------------------------ who it is

SrvConn::SrvConn(SrvNet& owner, uint16_t flags) : net_(owner), flags_(flags) {}

SrvConn::~SrvConn() {
  // Shutdown cancels the busy exchanges first and then closes the socket.
  if (flags_ & SrvConn_ACTIVE) Shutdown();
  if (wnd_) {
    wnd_->Detach();
    wnd_->deleteLater();
    wnd_ = nullptr;
  }
  // Each deleted exchange has to take itself off queue_ (as Dequeue does), or this loop never
  // ends; front() is read afresh each round.
  while (!queue_.empty()) {
    SrvQueue* q = queue_.front();
    flags_ = static_cast<uint16_t>(flags_ & ~SrvConn_DEBUG);  // its exchanges go with it, not the other way
    delete q;
  }
}

void SrvConn::SetServer(const char* host, const char* service, const char* login, const char* password) {
  host_ = host;
  service_ = service;
  login_ = login;
  password_ = password;
}

bool SrvConn::Serves(const char* host, const char* service) const {
  // A debug connection never matches, so it is never picked by host and service alone.
  return !(flags_ & SrvConn_DEBUG) && host_ == host && service_ == service;
}

void SrvConn::SwitchUser(const char* login, const char* password) {
  // The socket is closed only when the credentials changed, nothing is queued and the connection
  // is active; the next Reconnect then logs in with the new ones. With exchanges queued the socket
  // stays open, and the new credentials wait for the next connect.
  if ((login_ != login || password_ != password) && queue_.empty() && (flags_ & SrvConn_ACTIVE)) Close();
  login_ = login;
  password_ = password;
}

SrvQueue* SrvConn::PlainExchange() const {
  return net_.Connect(host_.c_str(), service_.c_str(), login_.c_str(), password_.c_str());
}

// ------------------------------------------------------------ the exchanges

uint32_t SrvConn::Enqueue(SrvQueue* queue) {
  queue_.push_back(queue);
  // The number given is the counter after incrementing, so numbers follow the order of enqueueing.
  return ++counter_;
}

void SrvConn::Dequeue(SrvQueue* queue) {
  // The owner's waits for the exchange are dropped before it leaves the list. A queue not on the
  // list fails the check, and the erase is guarded as well.
  net_.ForgetWaits(queue);
  auto at = std::find(queue_.begin(), queue_.end(), queue);
  SYS_ASSERT(at != queue_.end());
  if (at != queue_.end()) queue_.erase(at);
}

bool SrvConn::HasExchangesOf(uint32_t context) const {
  for (const SrvQueue* q : queue_)
    if (context == 0 || q->context == context) return true;
  return false;
}

void SrvConn::CancelExchanges(uint32_t context) {
  // Only busy exchanges are cancelled; the others stay queued.
  for (SrvQueue* q : queue_)
    if ((context == 0 || q->context == context) && (q->flags & SrvQueue::SrvQueue_BUSY)) q->Cancel();
}

SrvQueue* SrvConn::ReadingExchange() const {
  SrvQueue* found = nullptr;
  // The last match wins here. ReceivingExchange returns the first waiting exchange, whatever the
  // state of its reader.
  for (SrvQueue* q : queue_)
    if ((q->flags & SrvQueue::SrvQueue_RECV_WAIT) && q->reader.Started()) found = q;
  return found;
}

SrvQueue* SrvConn::ReceivingExchange() const {
  for (SrvQueue* q : queue_)
    if (q->flags & SrvQueue::SrvQueue_RECV_WAIT) return q;
  return nullptr;
}

SrvQueue* SrvConn::AcceptingExchange() const {
  for (SrvQueue* q : queue_)
    if (q->flags & SrvQueue::SrvQueue_ACCEPT_WAIT) return q;
  return nullptr;
}

void SrvConn::EatReplyOf(const SrvFrameReader* started) {
  // Each count stands for one reply still to come for a cancelled exchange.
  ++eat_count_;
  // A reply already half read is eaten from where reading stopped.
  if (started) {
    // The copy keeps the length and the bytes already received, so discarding goes on from there
    // rather than reading the rest as a new header.
    eat_reader_ = *started;
    eat_reader_.ToDiscard();
  }
}

std::string SrvConn::Describe() const {
  std::string out;
  // Example: host "a" and service "b" give host="a", service="b"; with both empty the text is
  // empty.
  if (!host_.empty()) out = "host=\"" + host_ + "\"";
  if (!service_.empty()) out += (out.empty() ? "" : ", ") + std::string("service=\"") + service_ + "\"";
  return out;
}

// ------------------------------------------------------------ opening

bool SrvConn::CreateWindow() {
  if (!wnd_) wnd_ = new SrvWnd(this);
  return wnd_ != nullptr;
}

bool SrvConn::CanConnect() {
  if (!net_.Initialized()) {
    Report("Communication software has not been setup.\n%s\nContext: %s", Describe().c_str(), "SrvConn::Reconnect()");
    return false;
  }
  // Host and service come from paths in files and from the server list, so
  // a missing one is the user's to mend, not a broken invariant.
  if (host_.empty()) {
    Report("Unable to connect to server:\nThe path names no server.\n%s", Describe().c_str());
    return false;
  }
  if (service_.empty()) {
    Report("Unable to connect to server:\nNo service is set for server \"%s\" in the server list.\n%s", host_.c_str(),
           Describe().c_str());
    return false;
  }
  return true;
}

void SrvConn::ResetForConnect() {
  // Every flag but SrvConn_DEBUG is cleared.
  flags_ &= SrvConn_DEBUG;
  eat_count_ = 0;
  // The eat reader is always in discard mode, with SRV_MESSAGE_MAX as its limit.
  eat_reader_.Reset(SRV_MESSAGE_MAX, true);
  inbox_.Clear();
}

bool SrvConn::ResolvePort(sockaddr_in* addr) {
  // A leading digit means a port number. strtol stops at the first other character, so "80x" reads
  // as 80; 0 and numbers above 65535 are refused.
  if (std::isdigit(static_cast<unsigned char>(service_[0]))) {
    long port = std::strtol(service_.c_str(), nullptr, 10);
    if (port <= 0 || port > kPortMax)
      return Fail("Unable to connect to server (1):\nInvalid port number.\n%s", Describe().c_str());
    addr->sin_port = htons(static_cast<uint16_t>(port));
    return true;
  }
  struct servent* se = getservbyname(service_.c_str(), "tcp");
  if (!se)
    return Fail("Unable to connect to server (2):\nService \"%s/tcp\" not found in your \"services\" file.\n%s",
                service_.c_str(), Describe().c_str());
  // s_port is already in network byte order, unlike the number above, which needs htons.
  addr->sin_port = static_cast<in_port_t>(se->s_port);
  return true;
}

bool SrvConn::ResolveHost(sockaddr_in* addr) {
  // A host starting with a digit is taken as a dotted address and is never looked up by name.
  if (std::isdigit(static_cast<unsigned char>(host_[0]))) {
    if (inet_aton(host_.c_str(), &addr->sin_addr) == 0)
      return Fail("Unable to connect to server (3):\nInvalid host address.\n%s", Describe().c_str());
    return true;
  }
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host_.c_str(), nullptr, &hints, &found) != 0 || !found)
    return Fail(
        "Unable to connect to server (4):\nHost \"%s\" not found in your \"hosts\" file\nor DNS lookup "
        "failed.\n%s",
        host_.c_str(), Describe().c_str());
  // The first IPv4 result is used.
  addr->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool SrvConn::ConnectSocket(const sockaddr_in& addr) {
  sock_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock_ < 0)
    return Fail("Unable to connect to server (5):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
  // This is set as soon as the socket exists, because Close does nothing on an inactive connection
  // and would leave the socket open.
  flags_ |= SrvConn_ACTIVE;
  // A server that takes no calls (a host that does not answer, a server
  // whose queue of calls is full) is given up at the connection's limit.
  if (int err = Net_Connect(sock_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr, AnswerLimitMs())) {
    Close();
    return Fail("Unable to connect to server (6):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  sockaddr_in local{};
  socklen_t len = sizeof local;
  // The local address is only checked as obtainable; it is not kept.
  if (getsockname(sock_, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to connect to server (7):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  return true;
}

bool SrvConn::StartSession() {
  // A failure to set no-delay is only traced, and the session goes on.
  if (int err = Net_SetNoDelay(sock_)) Diag_Trace('N', 1, "TCP_NODELAY failed: %s", Net_ErrorText(err).c_str());
  if (!CreateWindow()) {
    Close();
    net_.Status(kIdleText);
    return false;
  }
  wnd_->SetTimeout(timeout_);
  if (!StartupTransaction()) {
    Close();
    net_.Status(kIdleText);
    return false;
  }
  return true;
}

bool SrvConn::Reconnect() {
  if (!CanConnect()) return false;
  // An active connection is used as it is, with no new login.
  if (flags_ & SrvConn_ACTIVE) return true;
  // A debug connection that was once logged in is not reopened; its loss is reported instead.
  if ((flags_ & SrvConn_DEBUG) && (flags_ & SrvConn_LOGGED_IN)) {
    Report("The network connection has been closed unexpectedly.\n%s", Describe().c_str());
    return false;
  }
  ResetForConnect();
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "Trying to connect to %s:%s...", host_.c_str(), service_.c_str());
  net_.Status(text);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Each step reports its own failure and sets the status back to idle.
  if (!ResolvePort(&addr) || !ResolveHost(&addr) || !ConnectSocket(addr)) return false;
  std::snprintf(text, sizeof text, "Connected to %s:%s", host_.c_str(), service_.c_str());
  net_.Status(text);
  return StartSession();
}

bool SrvConn::StartupTransaction() {
  // While SrvConn_STARTUP is set, AsyncSelect leaves the async mode alone.
  flags_ |= SrvConn_STARTUP;
  SrvQueue* q = new SrvQueue(this);
  try {
    q->flags |= SrvQueue::SrvQueue_STARTUP;
    std::memcpy(q->PutRaw(8), SRV_GREETING_MAGIC, 8);
    q->PutShort(SRV_PROTOCOL_REVISION);
    q->PutShort(SRV_BYTE_ORDER_MARK);
    q->PutString(SRV_CLIENT_PLATFORM);
    q->PutString(SRV_CLIENT_CODESET);
    q->Go();
    // A nonzero short is followed by an error message. A zero is followed by the string that
    // EncryptString combines with the password.
    if (q->GetShort() != 0) {
      const char* message = q->GetString();
      Report("Unable to establish connection [1]:\n%s\n%s", message, Describe().c_str());
      delete q;
      flags_ &= static_cast<uint16_t>(~SrvConn_STARTUP);
      return false;
    }
    // Only this encrypted form of the password goes into the login request.
    std::string cipher = EncryptString(password_.c_str(), q->GetString());
    delete q;
    q = new SrvQueue(this);
    q->flags |= SrvQueue::SrvQueue_STARTUP;
    q->PutShort(SRV_REQ_LOGIN);
    q->PutString(login_.c_str());
    q->PutString(cipher.c_str());
    q->Go();
    if (q->GetShort() == 0) {
      delete q;
      flags_ &= static_cast<uint16_t>(~SrvConn_STARTUP);
      flags_ |= SrvConn_LOGGED_IN;
      return true;
    }
    const char* message = q->GetString();
    Report("Unable to establish connection [2]:\n%s\n%s", message, Describe().c_str());
  } catch (const CUserException&) {
  }
  // A CUserException from any step ends the startup as a failure; q, whichever request is current,
  // is deleted here.
  delete q;
  flags_ &= static_cast<uint16_t>(~SrvConn_STARTUP);
  return false;
}

// ------------------------------------------------------------ listening

bool SrvConn::SetupListen(bool use_host_address) {
  // host_ and service_ must be empty because they are filled here with the listening address and
  // port.
  SYS_ASSERT(!(flags_ & SrvConn_ACTIVE));
  SYS_ASSERT(host_.empty() && service_.empty());
  in_addr address{};
  // Loopback is used unless the host's own address is asked for, which is found through its host
  // name.
  address.s_addr = htonl(INADDR_LOOPBACK);
  if (use_host_address) {
    char name[kHostNameSize];
    if (gethostname(name, sizeof name) != 0)
      return Fail("Unable to setup listen socket (1):\n%s", Net_ErrorText(errno).c_str());
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
      return Fail(
          "Unable to setup listen socket (2):\nHost \"%s\" not found in your \"hosts\" file\nor DNS lookup "
          "failed.\n%s",
          name, Describe().c_str());
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  }
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&address.s_addr);
  char text[kAddressTextSize];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  host_ = text;
  sock_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock_ < 0)
    return Fail("Unable to setup listen socket (3):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
  flags_ |= SrvConn_ACTIVE;
  // addr keeps port 0, so bind takes any free port, and getsockname then reads back the one
  // chosen.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The loopback case listens on 127.0.0.1 only: no other machine can
  // take the call-back meant for our own run-time.
  addr.sin_addr.s_addr = address.s_addr;
  if (bind(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to setup listen socket (4):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  socklen_t len = sizeof addr;
  if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to setup listen socket (5):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(ntohs(addr.sin_port)));
  service_ = text;
  // A backlog of 1, since one call-back is expected.
  if (listen(sock_, 1) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to setup listen socket (6):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  if (!CreateWindow()) {
    Close();
    return Fail("Unable to setup listen socket (7):\n%s\n%s", "window", Describe().c_str());
  }
  wnd_->SetTimeout(timeout_);
  // The window watches the listening socket, and SrvConn_ASYNC is set while the call is awaited.
  wnd_->Watch(true, true);
  flags_ |= SrvConn_ASYNC;
  return true;
}

bool SrvConn::Accept() {
  if (!(flags_ & SrvConn_ACTIVE)) {
    Report("SrvConn::Accept() failed:\nConnection is inactive.\n%s", Describe().c_str());
    return false;
  }
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  int fd = accept4(sock_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
  if (fd < 0) {
    Report("Unable to accept new connection (1):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
    return false;
  }
  // host_ now names the caller, not the listening address.
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&peer.sin_addr.s_addr);
  char text[kAddressTextSize];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  host_ = text;
  if (wnd_) wnd_->Watch(false);
  // The listening socket is closed with linger off and replaced by the accepted one. Failures here
  // are reported but do not undo the accept.
  if (int err = Net_SetLinger(sock_, false, 0))
    Report("Unable to accept new connection (2):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  if (close(sock_) != 0)
    Report("Unable to accept new connection (3):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
  sock_ = fd;
  // Bytes buffered for the old socket are dropped, and the new socket starts without async mode.
  inbox_.Clear();
  flags_ &= static_cast<uint16_t>(~SrvConn_ASYNC);
  if (int err = Net_SetNoDelay(sock_)) Diag_Trace('N', 1, "TCP_NODELAY failed: %s", Net_ErrorText(err).c_str());
  return true;
}

// ------------------------------------------------------------ switching, eating, closing

bool SrvConn::AsyncSelect(bool enable) {
  // During startup the mode is left as it is, and the call reports success.
  if (flags_ & SrvConn_STARTUP) return true;
  if (!(flags_ & SrvConn_ACTIVE)) {
    Report("SrvConn::AsyncSelect() failed:\nConnection is inactive.\n%s", Describe().c_str());
    return false;
  }
  if (!wnd_) {
    // Without a window the mode cannot be switched, so the connection is shut down before the
    // report.
    Shutdown();
    Report(enable ? "Unable to enable async mode:\n%s\n%s" : "Unable to disable async mode (1):\n%s\n%s", "no window",
           Describe().c_str());
    return false;
  }
  wnd_->Watch(enable);
  if (enable)
    flags_ |= SrvConn_ASYNC;
  else
    flags_ &= static_cast<uint16_t>(~SrvConn_ASYNC);
  return true;
}

int SrvConn::AnswerLimitMs() const {
  const uint32_t kMaxSeconds = static_cast<uint32_t>(INT_MAX) / kMsPerSecond;
  // A timeout of 0 means DefaultTimeout. Other values are capped at INT_MAX / 1000 = 2147483
  // seconds so that the milliseconds fit in an int; for example, 30 gives 30000.
  const uint32_t seconds = timeout_ == 0 ? DefaultTimeout : std::min(timeout_, kMaxSeconds);
  return static_cast<int>(seconds * kMsPerSecond);
}

// The startup wait never exceeds the answer limit.
int SrvConn::StartupWaitMs() const { return std::min(net_.StartupWaitMs(), AnswerLimitMs()); }

void SrvConn::SetTimeout(uint32_t seconds) {
  timeout_ = seconds;
  if (wnd_) wnd_->SetTimeout(seconds);
}

int SrvConn::Eat() {
  if (!(flags_ & SrvConn_ACTIVE)) {
    Report("Unable to eat server message (1):\nConnection is inactive.\n%s", Describe().c_str());
    return SrvQueue::RECV_FAILED;
  }
  // The loop reads pieces until the discarded reply is complete, the socket has nothing more for
  // now, or reading fails.
  for (;;) {
    size_t room = 0;
    uint8_t* at = eat_reader_.Room(&room);
    // With no room no read is made, and Took(0) decides the outcome.
    long got = room == 0 ? 0 : inbox_.Take(sock_, at, room);
    // The socket has nothing ready, so the caller waits and calls again; the reader keeps its
    // place.
    if (room != 0 && got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SrvQueue::RECV_MORE;
    // A result of 0 bytes means the peer closed. A reset is only traced; other failures are
    // reported with the message size when the length was already read, without it otherwise.
    if (room != 0 && got <= 0) {
      int err = got < 0 ? errno : 0;
      if (err == ECONNRESET)
        Diag_Trace('N', 1, "Connection reset while eating (%s)", Describe().c_str());
      else if (!eat_reader_.HaveLength() && err)
        Report("Unable to eat server message (2):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
      else if (!eat_reader_.HaveLength())
        Report("Unable to eat server message (3):\nConnection closed by remote host.\n%s", Describe().c_str());
      else if (err)
        Report("Unable to eat server message (4):\n%s\n%s, size=%u, received=%u", Net_ErrorText(err).c_str(),
               Describe().c_str(), eat_reader_.Length(), eat_reader_.Received());
      else
        Report("Unable to eat server message (5):\nConnection closed by remote host.\n%s, size=%u, received=%u",
               Describe().c_str(), eat_reader_.Length(), eat_reader_.Received());
      return SrvQueue::RECV_FAILED;
    }
    SrvFrameReader::Status st = eat_reader_.Took(static_cast<size_t>(got));
    // The eat reader's limit is SRV_MESSAGE_MAX, so only a longer announced length ends here.
    if (st == SrvFrameReader::TOO_LARGE) {
      Report("Unable to eat server message (6):\nMessage size %u exceeds the limit of %u bytes.\n%s",
             eat_reader_.Length(), eat_reader_.Limit(), Describe().c_str());
      return SrvQueue::RECV_FAILED;
    }
    if (st == SrvFrameReader::DONE) {
      // The reader is made ready for the next reply, and the count is kept from going below 0.
      eat_reader_.Reset(SRV_MESSAGE_MAX, true);
      if (eat_count_ > 0) --eat_count_;
      Diag_Trace('N', 2, "Reply of a cancelled exchange eaten (%s)", Describe().c_str());
      return SrvQueue::RECV_DONE;
    }
  }
}

// Stops the window's watch, sets linger as asked and closes the socket. Then it clears all state
// tied to that socket: the active and async flags, the replies to eat, the eat reader and the
// inbox.
void SrvConn::EndSocket(bool linger, const char* verb) {
  if (wnd_) wnd_->Watch(false);
  if (int err = Net_SetLinger(sock_, linger, 0))
    Diag_Trace('N', 1, "SO_LINGER %s failed: %s", linger ? "on" : "off", Net_ErrorText(err).c_str());
  if (close(sock_) != 0)
    Report("Unable to %s communication socket:\n%s\n%s", verb, Net_ErrorText(errno).c_str(), Describe().c_str());
  sock_ = -1;
  flags_ &= static_cast<uint16_t>(~(SrvConn_ACTIVE | SrvConn_ASYNC));
  eat_count_ = 0;
  eat_reader_.Reset(SRV_MESSAGE_MAX, true);
  inbox_.Clear();
}

void SrvConn::Close() {
  // Nothing happens when the library is not set up or the connection is inactive, so a second call
  // does nothing.
  if (!net_.Initialized() || !(flags_ & SrvConn_ACTIVE)) return;
  EndSocket(false, "close");
}

void SrvConn::Shutdown() {
  if (!net_.Initialized() || !(flags_ & SrvConn_ACTIVE)) return;
  // Busy exchanges are cancelled before the socket is closed with linger on.
  for (SrvQueue* q : queue_)
    if (q->flags & SrvQueue::SrvQueue_BUSY) q->Cancel();
  EndSocket(true, "shutdown");
}

void SrvConn::ClosedByPeer() {
  // The socket is closed before the report is shown.
  SrvNet::HeldReports held(net_);
  // Only the first exchange waiting for a reply gets a message: a size report when its length was
  // read, only a trace when EndsWithProgram holds, and a plain "closed" report otherwise.
  for (SrvQueue* q : queue_) {
    if (!(q->flags & SrvQueue::SrvQueue_RECV_WAIT)) continue;
    if (q->reader.HaveLength())
      Report("Unable to receive server message (7):\nConnection closed by remote host.\n%s, size=%u, received=%u",
             q->Describe().c_str(), q->reader.Length(), q->reader.Received());
    else if (EndsWithProgram())
      Diag_Trace('N', 1, "Debug target ended the connection (%s)", q->Describe().c_str());
    else
      Report("Unable to receive server message (3):\nConnection closed by remote host.\n%s", q->Describe().c_str());
    break;
  }
  // Shutdown then cancels the busy exchanges and closes the socket.
  Shutdown();
}
