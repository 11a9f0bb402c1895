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

const char kIdleText[] = "Ready";
// The room of a status text; a longer one is cut.
constexpr size_t kStatusTextSize = 1024;
// The highest TCP port number.
constexpr long kPortMax = 65535;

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
  Diag_GeneralFailure("%s", text.c_str());
}

bool SrvConn::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  Diag_GeneralFailure("%s", text.c_str());
  net.Status(kIdleText);
  return false;
}

// ------------------------------------------------------------ the list

SrvConn::SrvConn(SrvNet& owner) : net(owner) { net.Link(this); }

SrvConn::~SrvConn() {
  if (flags & SrvConn_ACTIVE) Shutdown();
  if (wnd) {
    wnd->Detach();
    wnd->deleteLater();
    wnd = nullptr;
  }
  while (queue_head) {
    SrvQueue* q = queue_head;
    flags = static_cast<uint16_t>(flags & ~SrvConn_DEBUG);  // its exchanges go with it, not the other way
    delete q;
  }
  net.Unlink(this);
}

std::string SrvConn::Describe() const {
  std::string out;
  if (!host.empty()) out = "host=\"" + host + "\"";
  if (!service.empty()) out += (out.empty() ? "" : ", ") + std::string("service=\"") + service + "\"";
  return out;
}

// ------------------------------------------------------------ opening

bool SrvConn::CreateWindow() {
  if (!wnd) wnd = new SrvWnd(this);
  return wnd != nullptr;
}

bool SrvConn::CanConnect() {
  if (!net.Initialized()) {
    Report("Communication software has not been setup.\n%s\nContext: %s", Describe().c_str(), "SrvConn::Reconnect()");
    return false;
  }
  // Host and service come from paths in files and from the server list, so
  // a missing one is the user's to mend, not a broken invariant.
  if (host.empty()) {
    Report("Unable to connect to server:\nThe path names no server.\n%s", Describe().c_str());
    return false;
  }
  if (service.empty()) {
    Report("Unable to connect to server:\nNo service is set for server \"%s\" in the server list.\n%s", host.c_str(),
           Describe().c_str());
    return false;
  }
  return true;
}

void SrvConn::ResetForConnect() {
  flags &= SrvConn_DEBUG;
  eat_count = 0;
  eat_reader.Reset(SRV_MESSAGE_MAX, true);
  inbox.Clear();
}

bool SrvConn::ResolvePort(sockaddr_in* addr) {
  if (std::isdigit(static_cast<unsigned char>(service[0]))) {
    long port = std::strtol(service.c_str(), nullptr, 10);
    if (port <= 0 || port > kPortMax)
      return Fail("Unable to connect to server (1):\nInvalid port number.\n%s", Describe().c_str());
    addr->sin_port = htons(static_cast<uint16_t>(port));
    return true;
  }
  struct servent* se = getservbyname(service.c_str(), "tcp");
  if (!se)
    return Fail("Unable to connect to server (2):\nService \"%s/tcp\" not found in your \"services\" file.\n%s",
                service.c_str(), Describe().c_str());
  addr->sin_port = static_cast<in_port_t>(se->s_port);
  return true;
}

bool SrvConn::ResolveHost(sockaddr_in* addr) {
  if (std::isdigit(static_cast<unsigned char>(host[0]))) {
    if (inet_aton(host.c_str(), &addr->sin_addr) == 0)
      return Fail("Unable to connect to server (3):\nInvalid host address.\n%s", Describe().c_str());
    return true;
  }
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return Fail(
        "Unable to connect to server (4):\nHost \"%s\" not found in your \"hosts\" file\nor DNS lookup "
        "failed.\n%s",
        host.c_str(), Describe().c_str());
  addr->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool SrvConn::ConnectSocket(const sockaddr_in& addr) {
  sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0)
    return Fail("Unable to connect to server (5):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
  flags |= SrvConn_ACTIVE;
  int rc;
  do {
    rc = connect(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    Close();
    return Fail("Unable to connect to server (6):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to connect to server (7):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  return true;
}

bool SrvConn::StartSession() {
  if (int err = Net_SetNoDelay(sock)) Diag_Trace('N', 1, "TCP_NODELAY failed: %s", Net_ErrorText(err).c_str());
  if (!CreateWindow()) {
    Close();
    net.Status(kIdleText);
    return false;
  }
  wnd->SetTimeout(timeout);
  if (!StartupTransaction()) {
    Close();
    net.Status(kIdleText);
    return false;
  }
  return true;
}

bool SrvConn::Reconnect() {
  if (!CanConnect()) return false;
  if (flags & SrvConn_ACTIVE) return true;
  if ((flags & SrvConn_DEBUG) && (flags & SrvConn_LOGGED_IN)) {
    Report("The network connection has been closed unexpectedly.\n%s", Describe().c_str());
    return false;
  }
  ResetForConnect();
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "Trying to connect to %s:%s...", host.c_str(), service.c_str());
  net.Status(text);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (!ResolvePort(&addr) || !ResolveHost(&addr) || !ConnectSocket(addr)) return false;
  std::snprintf(text, sizeof text, "Connected to %s:%s", host.c_str(), service.c_str());
  net.Status(text);
  return StartSession();
}

bool SrvConn::StartupTransaction() {
  flags |= SrvConn_STARTUP;
  SrvQueue* q = new SrvQueue(this);
  try {
    q->flags |= SrvQueue::SrvQueue_STARTUP;
    std::memcpy(q->PutRaw(8), SRV_GREETING_MAGIC, 8);
    q->PutShort(SRV_PROTOCOL_REVISION);
    q->PutShort(SRV_BYTE_ORDER_MARK);
    q->PutString(SRV_CLIENT_PLATFORM);
    q->PutString(SRV_CLIENT_CODESET);
    q->Go();
    if (q->GetShort() != 0) {
      const char* message = q->GetString();
      Report("Unable to establish connection [1]:\n%s\n%s", message, Describe().c_str());
      delete q;
      flags &= static_cast<uint16_t>(~SrvConn_STARTUP);
      return false;
    }
    std::string cipher = EncryptString(password.c_str(), q->GetString());
    delete q;
    q = new SrvQueue(this);
    q->flags |= SrvQueue::SrvQueue_STARTUP;
    q->PutShort(SRV_REQ_LOGIN);
    q->PutString(login.c_str());
    q->PutString(cipher.c_str());
    q->Go();
    if (q->GetShort() == 0) {
      delete q;
      flags &= static_cast<uint16_t>(~SrvConn_STARTUP);
      flags |= SrvConn_LOGGED_IN;
      return true;
    }
    const char* message = q->GetString();
    Report("Unable to establish connection [2]:\n%s\n%s", message, Describe().c_str());
  } catch (const CUserException&) {
  }
  delete q;
  flags &= static_cast<uint16_t>(~SrvConn_STARTUP);
  return false;
}

// ------------------------------------------------------------ listening

bool SrvConn::SetupListen(bool use_host_address) {
  SYS_ASSERT(!(flags & SrvConn_ACTIVE));
  SYS_ASSERT(host.empty() && service.empty());
  in_addr address{};
  address.s_addr = htonl(INADDR_LOOPBACK);
  if (use_host_address) {
    char name[256];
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
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  host = text;
  sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0)
    return Fail("Unable to setup listen socket (3):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
  flags |= SrvConn_ACTIVE;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The loopback case listens on 127.0.0.1 only: no other machine can
  // take the call-back meant for our own run-time.
  addr.sin_addr.s_addr = address.s_addr;
  if (bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to setup listen socket (4):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  socklen_t len = sizeof addr;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to setup listen socket (5):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(ntohs(addr.sin_port)));
  service = text;
  if (listen(sock, 1) != 0) {
    int err = errno;
    Close();
    return Fail("Unable to setup listen socket (6):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  }
  if (!CreateWindow()) {
    Close();
    return Fail("Unable to setup listen socket (7):\n%s\n%s", "window", Describe().c_str());
  }
  wnd->SetTimeout(timeout);
  wnd->Watch(true, true);
  flags |= SrvConn_ASYNC;
  return true;
}

bool SrvConn::Accept() {
  if (!(flags & SrvConn_ACTIVE)) {
    Report("SrvConn::Accept() failed:\nConnection is inactive.\n%s", Describe().c_str());
    return false;
  }
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  int fd = accept4(sock, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
  if (fd < 0) {
    Report("Unable to accept new connection (1):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
    return false;
  }
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&peer.sin_addr.s_addr);
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  host = text;
  if (wnd) wnd->Watch(false);
  if (int err = Net_SetLinger(sock, false, 0))
    Report("Unable to accept new connection (2):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
  if (close(sock) != 0)
    Report("Unable to accept new connection (3):\n%s\n%s", Net_ErrorText(errno).c_str(), Describe().c_str());
  sock = fd;
  inbox.Clear();
  flags &= static_cast<uint16_t>(~SrvConn_ASYNC);
  if (int err = Net_SetNoDelay(sock)) Diag_Trace('N', 1, "TCP_NODELAY failed: %s", Net_ErrorText(err).c_str());
  return true;
}

// ------------------------------------------------------------ switching, eating, closing

bool SrvConn::AsyncSelect(bool enable) {
  if (flags & SrvConn_STARTUP) return true;
  if (!(flags & SrvConn_ACTIVE)) {
    Report("SrvConn::AsyncSelect() failed:\nConnection is inactive.\n%s", Describe().c_str());
    return false;
  }
  if (!wnd) {
    Report(enable ? "Unable to enable async mode:\n%s\n%s" : "Unable to disable async mode (1):\n%s\n%s", "no window",
           Describe().c_str());
    Shutdown();
    return false;
  }
  wnd->Watch(enable);
  if (enable)
    flags |= SrvConn_ASYNC;
  else
    flags &= static_cast<uint16_t>(~SrvConn_ASYNC);
  return true;
}

int SrvConn::AnswerLimitMs() const {
  const uint32_t kMaxSeconds = static_cast<uint32_t>(INT_MAX / 1000);
  const uint32_t seconds = timeout == 0 ? DefaultTimeout : std::min(timeout, kMaxSeconds);
  return static_cast<int>(seconds) * 1000;
}

void SrvConn::SetTimeout(uint32_t seconds) {
  timeout = seconds;
  if (wnd) wnd->SetTimeout(seconds);
}

int SrvConn::Eat() {
  if (!(flags & SrvConn_ACTIVE)) {
    Report("Unable to eat server message (1):\nConnection is inactive.\n%s", Describe().c_str());
    return SrvQueue::RECV_FAILED;
  }
  for (;;) {
    size_t room = 0;
    uint8_t* at = eat_reader.Room(&room);
    long got = room == 0 ? 0 : inbox.Take(sock, at, room);
    if (room != 0 && got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SrvQueue::RECV_MORE;
    if (room != 0 && got <= 0) {
      int err = got < 0 ? errno : 0;
      if (err == ECONNRESET)
        Diag_Trace('N', 1, "Connection reset while eating (%s)", Describe().c_str());
      else if (!eat_reader.HaveLength() && err)
        Report("Unable to eat server message (2):\n%s\n%s", Net_ErrorText(err).c_str(), Describe().c_str());
      else if (!eat_reader.HaveLength())
        Report("Unable to eat server message (3):\nConnection closed by remote host.\n%s", Describe().c_str());
      else if (err)
        Report("Unable to eat server message (4):\n%s\n%s, size=%u, received=%u", Net_ErrorText(err).c_str(),
               Describe().c_str(), eat_reader.Length(), eat_reader.Received());
      else
        Report("Unable to eat server message (5):\nConnection closed by remote host.\n%s, size=%u, received=%u",
               Describe().c_str(), eat_reader.Length(), eat_reader.Received());
      return SrvQueue::RECV_FAILED;
    }
    SrvFrameReader::Status st = eat_reader.Took(static_cast<size_t>(got));
    if (st == SrvFrameReader::TOO_LARGE) {
      Report("Unable to eat server message (6):\nMessage size %u exceeds the limit of %u bytes.\n%s",
             eat_reader.Length(), eat_reader.Limit(), Describe().c_str());
      return SrvQueue::RECV_FAILED;
    }
    if (st == SrvFrameReader::DONE) {
      eat_reader.Reset(SRV_MESSAGE_MAX, true);
      if (eat_count > 0) --eat_count;
      Diag_Trace('N', 2, "Reply of a cancelled exchange eaten (%s)", Describe().c_str());
      return SrvQueue::RECV_DONE;
    }
  }
}

void SrvConn::EndSocket(bool linger, const char* verb) {
  if (wnd) wnd->Watch(false);
  if (int err = Net_SetLinger(sock, linger, 0))
    Diag_Trace('N', 1, "SO_LINGER %s failed: %s", linger ? "on" : "off", Net_ErrorText(err).c_str());
  if (close(sock) != 0)
    Report("Unable to %s communication socket:\n%s\n%s", verb, Net_ErrorText(errno).c_str(), Describe().c_str());
  sock = -1;
  flags &= static_cast<uint16_t>(~(SrvConn_ACTIVE | SrvConn_ASYNC));
  eat_count = 0;
  eat_reader.Reset(SRV_MESSAGE_MAX, true);
  inbox.Clear();
}

void SrvConn::Close() {
  if (!net.Initialized() || !(flags & SrvConn_ACTIVE)) return;
  EndSocket(false, "close");
}

void SrvConn::Shutdown() {
  if (!net.Initialized() || !(flags & SrvConn_ACTIVE)) return;
  for (SrvQueue* q = queue_head; q; q = q->next)
    if (q->flags & SrvQueue::SrvQueue_BUSY) q->Cancel();
  EndSocket(true, "shutdown");
}

void SrvConn::ClosedByPeer() {
  for (SrvQueue* q = queue_head; q; q = q->next) {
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
  Shutdown();
}
