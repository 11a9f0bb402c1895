#include "workbench/server/srvnet.h"

#include <QCoreApplication>
#include <QObject>

#include "workbench/base/diag.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/framework/fwnestedwait.h"
#include "workbench/server/srvconn.h"
#include "workbench/server/srvqueue.h"

SrvNet::SrvNet(ShellNeighbours& table) : table_(table) { table_.server = this; }

SrvNet::~SrvNet() {
  CloseAll();
  quit_watch_.reset();
  table_.UnplugServer(this);
}

void SrvNet::Status(const char* text) const {
  if (status_hook_) status_hook_(text);
}

// ------------------------------------------------------------ the list

void SrvNet::Link(SrvConn* conn) {
  if (!head_) Initialize();
  conn->prev = tail_;
  if (tail_)
    tail_->next = conn;
  else
    head_ = conn;
  tail_ = conn;
}

void SrvNet::Unlink(SrvConn* conn) {
  if (conn->prev) {
    conn->prev->next = conn->next;
  } else {
    SYS_ASSERT(head_ == conn);
    head_ = conn->next;
  }
  if (conn->next) {
    conn->next->prev = conn->prev;
  } else {
    SYS_ASSERT(tail_ == conn);
    tail_ = conn->prev;
  }
  if (!head_) {
    SYS_ASSERT(!tail_);
    Cleanup();
  }
}

bool SrvNet::Initialize() {
  if (initialized_) return true;
  initialized_ = true;
  Diag_Trace('N', 1, "SrvConn::Initialize(): POSIX sockets");
  if (!quit_watch_ && QCoreApplication::instance()) {
    quit_watch_ = std::make_unique<QObject>();
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, quit_watch_.get(),
                     [this] { CloseAll(); });
  }
  return true;
}

bool SrvNet::AnyActive() const {
  for (SrvConn* c = head_; c; c = c->next)
    if (c->flags & SrvConn::SrvConn_ACTIVE) return true;
  return false;
}

bool SrvNet::AnyPending() const {
  for (SrvConn* c = head_; c; c = c->next)
    if (c->queue_head) return true;
  return false;
}

bool SrvNet::CancelAll(uint32_t context) {
  bool any = false;
  for (SrvConn* c = head_; c; c = c->next)
    for (SrvQueue* q = c->queue_head; q; q = q->next)
      if (context == 0 || q->context == context) any = true;
  if (!any) return false;
  int answer = Shell_Sink().message_box(Shell_OwnerWindow(), "Transactions Still Running",
                                        "Some client/server transactions have not completed.\n"
                                        "Press \"Retry\" to give them a chance to finish,\n"
                                        "press \"Cancel\" to abort the transactions.",
                                        SHELL_MB_RETRYCANCEL | SHELL_MB_ICONEXCLAMATION);
  if (answer == SHELL_IDRETRY) return true;
  for (SrvConn* c = head_; c; c = c->next)
    for (SrvQueue* q = c->queue_head; q; q = q->next)
      if ((context == 0 || q->context == context) && (q->flags & SrvQueue::SrvQueue_BUSY)) q->Cancel();
  WakeWaits();
  return true;
}

void SrvNet::CloseAll() {
  while (head_) {
    SrvConn* c = head_;
    c->Shutdown();
    WakeWaits();
    delete c;
  }
}

// ------------------------------------------------------------ the waits

void SrvNet::WakeWaits() {
  for (Waiting& w : waits_)
    if (w.queue && w.queue->flags & (SrvQueue::SrvQueue_SUCCESS | SrvQueue::SrvQueue_CANCELLED)) w.wait->Exit(0);
}

void SrvNet::WakeWaitsOf(const SrvQueue* queue) {
  for (Waiting& w : waits_)
    if (w.queue == queue) w.wait->Exit(0);
}

void SrvNet::ForgetWaits(const SrvQueue* queue) {
  for (Waiting& w : waits_)
    if (w.queue == queue) w.queue = nullptr;
}

// ------------------------------------------------------------ opening

SrvQueue* SrvNet::Connect(const char* host_name, const char* service_name, const char* login_name, const char* pw) {
  SYS_ASSERT(host_name);
  SYS_ASSERT(service_name);
  SYS_ASSERT(login_name);
  SYS_ASSERT(pw);
  for (SrvConn* c = head_; c; c = c->next) {
    if ((c->flags & SrvConn::SrvConn_DEBUG) || c->host != host_name || c->service != service_name) continue;
    // Another user on an idle connection: close it, so that the next
    // request logs in as that user.
    if ((c->login != login_name || c->password != pw) && !c->queue_head && (c->flags & SrvConn::SrvConn_ACTIVE))
      c->Close();
    c->login = login_name;
    c->password = pw;
    return new SrvQueue(c);
  }
  SrvConn* c = Dial(host_name, service_name, login_name, pw, 0);
  if (!c) return nullptr;
  uint32_t seconds = SrvConn::DefaultTimeout;
  std::string entry = Cfg_ListFind("Server", host_name);
  if (!entry.empty()) Cfg_GetInt(entry.c_str(), "Timeout", &seconds);
  c->SetTimeout(seconds);
  return new SrvQueue(c);
}

SrvQueue* SrvNet::DebugConnect(const char* host_name, const char* service_name, const char* login_name,
                               const char* pw) {
  SYS_ASSERT(host_name);
  SYS_ASSERT(service_name);
  SYS_ASSERT(login_name);
  SYS_ASSERT(pw);
  SrvConn* c = Dial(host_name, service_name, login_name, pw, SrvConn::SrvConn_DEBUG);
  return c ? new SrvQueue(c) : nullptr;
}

SrvConn* SrvNet::Dial(const char* host_name, const char* service_name, const char* login_name, const char* pw,
                      uint16_t flags) {
  SrvConn* c = new SrvConn(*this);
  c->flags = flags;
  c->host = host_name;
  c->service = service_name;
  c->login = login_name;
  c->password = pw;
  if (!c->Reconnect()) {
    delete c;
    return nullptr;
  }
  return c;
}

SrvQueue* SrvNet::DebugListen(bool use_host_address) {
  SrvConn* c = new SrvConn(*this);
  c->flags = SrvConn::SrvConn_DEBUG;
  if (!c->SetupListen(use_host_address)) {
    delete c;
    return nullptr;
  }
  SrvQueue* q = new SrvQueue(c);
  q->flags |= SrvQueue::SrvQueue_BUSY | SrvQueue::SrvQueue_ACCEPT_WAIT;
  return q;
}
