// The connections of the program-server link: one TCP connection per host
// and service (or per debug session), opened and logged in on demand,
// closed after an idle time-out and reopened by the next request. The
// connections of a link (SrvNet) form one list that the link keeps, the
// exchanges of a connection (SrvQueue) one list that the connection keeps;
// both change only through their keeper's operations. Everything runs on
// the GUI thread, with the connection's window (SrvWnd) receiving socket
// events, wake-ups and the one-second timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workbench/server/srvcodec.h"
#include "workbench/server/srvinbox.h"

class SrvNet;
class SrvQueue;
class SrvWnd;
struct sockaddr_in;

class SrvConn {
 public:
  enum : uint16_t {
    SrvConn_DEBUG = 1,
    SrvConn_ACTIVE = 4,
    SrvConn_STARTUP = 8,
    SrvConn_ASYNC = 16,
    SrvConn_LOGGED_IN = 32,
  };
  // The default idle time-out (seconds) when the server entry has none.
  enum : uint32_t { DefaultTimeout = 300 };

  // How long one request waits for its whole reply, from its start (ms):
  // the connection's time-out, or the default one where that is 0.
  int AnswerLimitMs() const;
  // How long the greeting and the login wait for their replies (ms): the
  // link's start-up wait, or the answer limit where that is shorter.
  int StartupWaitMs() const;

  // Made by its link (SrvNet::Open), which keeps it in its list and deletes
  // it (SrvNet::Drop).
  SrvConn(SrvNet& owner, uint16_t flags);
  ~SrvConn();
  SrvConn(const SrvConn&) = delete;
  SrvConn& operator=(const SrvConn&) = delete;

  // ---------------------------------------------------------- who it is
  // The link the connection belongs to.
  SrvNet& Net() const { return net_; }
  const std::string& Host() const { return host_; }
  const std::string& Service() const { return service_; }
  const std::string& Login() const { return login_; }
  uint16_t Flags() const { return flags_; }
  bool Active() const { return (flags_ & SrvConn_ACTIVE) != 0; }
  bool InStartup() const { return (flags_ & SrvConn_STARTUP) != 0; }
  // A debug session's connection, or one that is still starting up: its
  // requests have no answer limit of their own.
  bool WithoutAnswerLimit() const { return (flags_ & (SrvConn_DEBUG | SrvConn_STARTUP)) != 0; }
  // The server to dial and the user to log in as (before Reconnect).
  void SetServer(const char* host, const char* service, const char* login, const char* password);
  // A plain (not a debug session's) connection to that host and service.
  bool Serves(const char* host, const char* service) const;
  // The user of the next exchange. Another user on an idle connection
  // closes it, so that the next request logs in as that user.
  void SwitchUser(const char* login, const char* password);
  // An exchange on a plain connection of the link to the same server,
  // logged in as this connection's user; null when none can be opened.
  SrvQueue* PlainExchange() const;

  bool Reconnect();
  bool SetupListen(bool use_host_address);
  bool Accept();
  bool AsyncSelect(bool enable);
  void SetTimeout(uint32_t seconds);
  uint32_t Timeout() const { return timeout_; }
  // Reads on in the reply being eaten: RECV_DONE when one was thrown away.
  int Eat();
  void Close();
  void Shutdown();
  bool StartupTransaction();
  // A peer that closed: waiting exchanges fail with a report, the
  // connection is closed. A debug session's target that closes between two
  // messages has ended its program: that is traced, not reported.
  void ClosedByPeer();
  // True for a debug session's connection past its start-up (greeting and
  // login): its target closes it when the program ends.
  bool EndsWithProgram() const { return (flags_ & SrvConn_DEBUG) && !(flags_ & SrvConn_STARTUP); }
  // "host=\"%s\", service=\"%s\"" (or only the part that is set).
  std::string Describe() const;
  // A failure of the connection or of one of its exchanges, told through
  // the link (SrvNet::Report: held while a socket event is handled).
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool CreateWindow();
  // The connection's window; null before CreateWindow.
  SrvWnd* Window() const { return wnd_; }

  // ---------------------------------------------------------- its exchanges
  // An exchange made on the connection joins the tail of its exchanges and
  // takes the connection's next count as its id; one that goes leaves them
  // and is waited for no more.
  uint32_t Enqueue(SrvQueue* queue);
  void Dequeue(SrvQueue* queue);
  // The exchanges, oldest first.
  const std::vector<SrvQueue*>& Exchanges() const { return queue_; }
  bool HasExchanges() const { return !queue_.empty(); }
  // Whether an exchange of `context` (0: any) exists; cancels the busy ones.
  bool HasExchangesOf(uint32_t context) const;
  void CancelExchanges(uint32_t context);
  // The exchange whose reply has started to come in (the newest such), the
  // oldest one waiting for a reply, the oldest one waiting for a call-back;
  // null when there is none.
  SrvQueue* ReadingExchange() const;
  SrvQueue* ReceivingExchange() const;
  SrvQueue* AcceptingExchange() const;

  // ---------------------------------------------------------- cancelled replies
  // The reply of a cancelled exchange is eaten when it comes; `started` is
  // the reader that had read its start (null when nothing had come).
  void EatReplyOf(const SrvFrameReader* started);
  // Replies of cancelled exchanges still to be eaten, and the one being eaten.
  uint32_t EatCount() const { return eat_count_; }
  const SrvFrameReader& EatReader() const { return eat_reader_; }
  bool EatPending() const { return eat_count_ > 0 || eat_reader_.Started(); }

  // ---------------------------------------------------------- the socket
  // -1 while the connection is closed.
  int Socket() const { return sock_; }
  // Up to `n` bytes of the socket, through the inbox (as SrvInbox::Take).
  long Read(void* data, size_t n) { return inbox_.Take(sock_, data, n); }
  // Bytes read ahead and not taken yet; when a read last emptied the socket.
  size_t HeldBytes() const { return inbox_.Held(); }
  std::optional<SrvInbox::Clock::time_point> DrainedAt() const { return inbox_.DrainedAt(); }

 private:
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Closes the socket with SO_LINGER on (the peer sees a reset) or off and
  // leaves the connection inactive; `verb` names the act in the report.
  void EndSocket(bool linger, const char* verb);
  // The steps of Reconnect. Whether the communication software is set up
  // and the connection names a host and a service (else reported).
  bool CanConnect();
  // Forgets what a closed connection left: flags, the reply being eaten,
  // the inbox.
  void ResetForConnect();
  // The service's port and the host's address; false when reported.
  bool ResolvePort(sockaddr_in* addr);
  bool ResolveHost(sockaddr_in* addr);
  // The socket connected to `addr`; false when reported.
  bool ConnectSocket(const sockaddr_in& addr);
  // On a connected socket: the window that takes its events and the
  // start-up exchange; false when the connection was closed again.
  bool StartSession();

  SrvNet& net_;
  std::vector<SrvQueue*> queue_;
  uint32_t counter_ = 0;
  uint32_t eat_count_ = 0;
  SrvFrameReader eat_reader_{SRV_MESSAGE_MAX, true};
  // Every read of the socket goes through it.
  SrvInbox inbox_;
  std::string host_, service_, login_, password_;
  int sock_ = -1;
  SrvWnd* wnd_ = nullptr;
  uint32_t timeout_ = DefaultTimeout;
  uint16_t flags_ = 0;
};
