#include "workbench/server/srvwnd.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include <QTimerEvent>

#include "platform/netsock.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/server/srvconn.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvqueue.h"
#include "workbench/base/diag.h"

namespace {

// The period of the idle count-down: one second.
constexpr int kTickMs = 1000;
// The socket message carries the event in the low half of its parameter
// and the error in the high half.
constexpr int kErrorShift = 16;
constexpr intptr_t kEventMask = 0xFFFF;

}  // namespace

SrvWnd::SrvWnd(SrvConn* conn) : conn_(conn), net_(&conn->Net()) {
  Fw_RegisterMessages();
  timers_.SetTimer(ID_SERVER_IDLE_TIMER, kTickMs);
}

SrvWnd::~SrvWnd() { timers_.KillAll(); }

void SrvWnd::Detach() {
  Watch(false);
  delete notifier_;
  notifier_ = nullptr;
  timers_.KillAll();
  conn_ = nullptr;
  net_ = nullptr;
}

void SrvWnd::Watch(bool enable, bool listening) {
  if (enable && conn_ && conn_->Socket() >= 0) {
    if (!notifier_ || watched_fd_ != conn_->Socket()) {
      delete notifier_;
      notifier_ = new QSocketNotifier(static_cast<qintptr>(conn_->Socket()), QSocketNotifier::Read, this);
      watched_fd_ = conn_->Socket();
      QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { Activated(); });
    }
    listening_ = listening;
    notifier_->setEnabled(true);
  } else if (notifier_) {
    notifier_->setEnabled(false);
    if (!conn_ || watched_fd_ != conn_->Socket()) {
      notifier_->deleteLater();
      notifier_ = nullptr;
      watched_fd_ = -1;
    }
  }
}

void SrvWnd::ReadNow(bool data_waits) {
  if (data_waits && conn_ && conn_->Socket() >= 0 && !listening_)
    Fw_SendMessage(this, FW_MSG_SOCKET, conn_->Socket(), SRV_FD_READ);
  else
    Activated();
}

// Readiness becomes the socket message: accept on a listening socket, read
// while bytes wait, close when the peer has gone, an error with its code.
void SrvWnd::Activated() {
  if (!conn_ || conn_->Socket() < 0) return;
  if (listening_) {
    Fw_SendMessage(this, FW_MSG_SOCKET, conn_->Socket(), SRV_FD_ACCEPT);
    return;
  }
  // Bytes read ahead are read on first, whatever the socket holds behind
  // them.
  if (conn_->HeldBytes() > 0) {
    Fw_SendMessage(this, FW_MSG_SOCKET, conn_->Socket(), SRV_FD_READ);
    return;
  }
  char probe;
  ssize_t n = recv(conn_->Socket(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0)
    Fw_SendMessage(this, FW_MSG_SOCKET, conn_->Socket(), SRV_FD_READ);
  else if (n == 0)
    Fw_SendMessage(this, FW_MSG_SOCKET, conn_->Socket(), SRV_FD_CLOSE);
  else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
    Fw_SendMessage(this, FW_MSG_SOCKET, conn_->Socket(), SRV_FD_READ | errno << kErrorShift);
}

void SrvWnd::WakeWaits() {
  if (net_) net_->WakeWaits();
}

void SrvWnd::customEvent(QEvent* event) {
  auto* m = dynamic_cast<FwMessage*>(event);
  if (!m) return;
  if (m->Id() == FW_MSG_SOCKET) {
    if (conn_ && m->wparam == conn_->Socket())
      OnSocket(static_cast<int>(m->lparam & kEventMask), static_cast<int>(m->lparam >> kErrorShift));
    WakeWaits();
  } else if (m->Id() == FW_MSG_WAKEUP) {
    WakeWaits();
  }
}

void SrvWnd::OnSocket(int event, int error) {
  SrvConn* c = conn_;
  // What fails here is told once the connection is closed (SrvNet::Report).
  SrvNet::HeldReports held(c->Net());
  if (error != 0) {
    if (error != ECONNABORTED && error != ECONNRESET)
      c->Report("Socket operation failed (evnt=%d):\n%s\n%s", event, Net_ErrorText(error).c_str(),
                c->Describe().c_str());
    c->ClosedByPeer();
    Restart();
    return;
  }
  if (event == SRV_FD_READ) {
    // A reply already being read goes on first; then the replies of
    // cancelled exchanges are eaten; then the oldest waiting exchange reads.
    SrvQueue* target = c->ReadingExchange();
    if (!target && c->EatPending()) {
      int rc = c->Eat();
      if (rc == SrvQueue::RECV_FAILED) c->Shutdown();
      Restart();
      // What the same read took behind the eaten reply is read on: the
      // socket will not tell of it again.
      if (rc == SrvQueue::RECV_DONE && c->HeldBytes() > 0) OnSocket(SRV_FD_READ, 0);
      return;
    }
    if (!target) target = c->ReceivingExchange();
    if (!target && c->HasExchanges()) {
      // A further reply of an exchange that has not asked for it yet
      // (Continue): it waits in the socket until then.
      Diag_Trace('N', 2, "Reply waits for its exchange (%s)", c->Describe().c_str());
      c->AsyncSelect(false);
      Restart();
      return;
    }
    if (!target) {
      c->Report("Internal error: FD_READ unexpected.\n%s", c->Describe().c_str());
      c->Close();
      Restart();
      return;
    }
    SrvQueue::RecvResult rc = target->Receive();
    if (rc == SrvQueue::RECV_FAILED) c->Shutdown();
    if (rc == SrvQueue::RECV_MORE) c->AsyncSelect(true);
  } else if (event == SRV_FD_ACCEPT) {
    SrvQueue* waiting = c->AcceptingExchange();
    if (!waiting) {
      c->Report("Internal error: FD_ACCEPT unexpected.\n%s", c->Describe().c_str());
      c->Close();
    } else {
      bool ok = c->Accept();
      waiting->flags &= static_cast<uint16_t>(~(SrvQueue::SrvQueue_BUSY | SrvQueue::SrvQueue_ACCEPT_WAIT));
      waiting->flags |= ok ? SrvQueue::SrvQueue_SUCCESS : SrvQueue::SrvQueue_CANCELLED;
      if (!ok) c->Close();
    }
  } else if (event == SRV_FD_CLOSE) {
    int readable = 0;
    if (int err = Net_Readable(c->Socket(), &readable)) {
      c->Report("SrvWnd::WindowProc() failed on ioctlsocket():\n%s\n%s", Net_ErrorText(err).c_str(),
                c->Describe().c_str());
      c->ClosedByPeer();
    } else if (readable > 0 || c->HeldBytes() > 0) {
      Diag_Trace('N', 2, "Connection closed by remote host: ignored (%s)", c->Describe().c_str());
    } else {
      Diag_Trace('N', 1, "Connection closed by remote host (%s)", c->Describe().c_str());
      c->ClosedByPeer();
    }
  } else {
    c->Report("Internal error: evnt=%d unexpected.\n%s", event, c->Describe().c_str());
    c->Close();
  }
  Restart();
}

void SrvWnd::timerEvent(QTimerEvent* event) {
  if (timers_.IdOf(event->timerId()) == ID_SERVER_IDLE_TIMER) {
    Tick();
    WakeWaits();
  }
}

void SrvWnd::Tick() {
  SrvConn* c = conn_;
  // A request whose limit passed while a wait nested inside its own ran.
  if (c) {
    const auto now = std::chrono::steady_clock::now();
    for (SrvQueue* q : c->Exchanges())
      if (q->CheckAnswerLimit(now)) return;  // shut down: nothing left to count
  }
  if (c && c->Active() && !c->HasExchanges() && timeout_ != 0) {
    if (countdown_ > 0) --countdown_;
    if (countdown_ == 0) {
      Diag_Trace('N', 1, "SrvWnd::WindowProc(WM_TIMER) connection timed out (%s)", c->Describe().c_str());
      c->Close();
      countdown_ = timeout_;
    }
  } else {
    countdown_ = timeout_;
  }
}
