// The connections of the program-server link: one TCP connection per host
// and service (or per debug session), opened and logged in on demand,
// closed after an idle time-out and reopened by the next request. The
// connections of a link (SrvNet) form one list; everything runs on the GUI
// thread, with the connection's window (SrvWnd) receiving socket events,
// wake-ups and the one-second timer.
#pragma once

#include <cstdint>
#include <string>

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

  // Linked at the tail of the link's connections.
  explicit SrvConn(SrvNet& owner);
  ~SrvConn();
  SrvConn(const SrvConn&) = delete;
  SrvConn& operator=(const SrvConn&) = delete;

  bool Reconnect();
  bool SetupListen(bool use_host_address);
  bool Accept();
  bool AsyncSelect(bool enable);
  void SetTimeout(uint32_t seconds);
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
  bool EndsWithProgram() const { return (flags & SrvConn_DEBUG) && !(flags & SrvConn_STARTUP); }
  // "host=\"%s\", service=\"%s\"" (or only the part that is set).
  std::string Describe() const;
  bool CreateWindow();

  // The link the connection belongs to.
  SrvNet& net;
  SrvConn* prev = nullptr;
  SrvConn* next = nullptr;
  SrvQueue* queue_head = nullptr;
  SrvQueue* queue_tail = nullptr;
  uint32_t counter = 0;
  uint32_t eat_count = 0;
  SrvFrameReader eat_reader{SRV_MESSAGE_MAX, true};
  // Every read of the socket goes through it.
  SrvInbox inbox;
  std::string host, service, login, password;
  int sock = -1;
  SrvWnd* wnd = nullptr;
  uint32_t timeout = DefaultTimeout;
  uint16_t flags = 0;

 private:
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));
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
};
