/*
 * Keeps the link's connections in one list and runs the nested waits on their exchanges. Connect
 * reuses a plain connection to the same host and service or dials a new one, while DebugConnect
 * and DebugListen always open their own. The first Open runs Initialize, which makes the
 * application's quit close everything, and the last Drop runs Cleanup. Reports go out at once, or
 * queue while a HeldReports lives.
 */
#include "workbench/server/srvnet.h"

#include <algorithm>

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

// Registers the link in the neighbour table, where the file layer finds it.
SrvNet::SrvNet(ShellNeighbours& table) : table_(table) { table_.server = this; }

SrvNet::~SrvNet() {
  // Connections are shut down first, while the link is still in the table.
  CloseAll();
  quit_watch_.reset();
  table_.UnplugServer(this);
}

void SrvNet::Status(const char* text) const {
  if (status_hook_) status_hook_(text);
}

void SrvNet::Report(const std::string& text) {
  // Inside a HeldReports scope the text waits, and the scope's destructor tells it.
  if (held_depth_ > 0) {
    held_.push_back(text);
    return;
  }
  Diag_GeneralFailure("%s", text.c_str());
}

SrvNet::HeldReports::~HeldReports() {
  // Scopes nest: only the outermost one, which brings the depth back to 0, empties the queue.
  if (--net_.held_depth_ > 0) return;
  // A box may bring a report of its own (the link is used inside it).
  while (!net_.held_.empty()) {
    std::string text = std::move(net_.held_.front());
    net_.held_.pop_front();
    Diag_GeneralFailure("%s", text.c_str());
  }
}

// ------------------------------------------------------------ the list

SrvConn* SrvNet::Open(uint16_t flags) {
  // The list is empty only for the first connection, or for the first one after all were dropped.
  if (conns_.empty()) Initialize();
  conns_.push_back(std::make_unique<SrvConn>(*this, flags));
  return conns_.back().get();
}

void SrvNet::Drop(SrvConn* conn) {
  auto at = std::find_if(conns_.begin(), conns_.end(), [conn](const auto& c) { return c.get() == conn; });
  if (at == conns_.end()) return;  // gone already, while a report waited
  // Out of the list before it goes: a report of its shut-down sees no
  // connection half gone.
  std::unique_ptr<SrvConn> going = std::move(*at);
  conns_.erase(at);
  going.reset();
  // Cleanup runs when the last connection goes, and the next Open runs Initialize again.
  if (conns_.empty()) Cleanup();
}

bool SrvNet::Initialize() {
  if (initialized_) return true;
  initialized_ = true;
  Diag_Trace('N', 1, "SrvConn::Initialize(): POSIX sockets");
  // The watch object is the slot's context: resetting it in the destructor disconnects the
  // close-all, so a quit after the link is gone calls nothing.
  if (!quit_watch_ && QCoreApplication::instance()) {
    quit_watch_ = std::make_unique<QObject>();
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, quit_watch_.get(),
                     [this] { CloseAll(); });
  }
  return true;
}

bool SrvNet::AnyActive() const {
  for (const auto& c : conns_)
    if (c->Active()) return true;
  return false;
}

bool SrvNet::AnyPending() const {
  for (const auto& c : conns_)
    if (c->HasExchanges()) return true;
  return false;
}

bool SrvNet::CancelAll(uint32_t context) {
  bool any = false;
  for (const auto& c : conns_)
    if (c->HasExchangesOf(context)) any = true;
  if (!any) return false;
  int answer = Shell_Sink().message_box(Shell_OwnerWindow(), "Transactions Still Running",
                                        "Some client/server transactions have not completed.\n"
                                        "Press \"Retry\" to give them a chance to finish,\n"
                                        "press \"Cancel\" to abort the transactions.",
                                        SHELL_MB_RETRYCANCEL | SHELL_MB_ICONEXCLAMATION);
  // Retry leaves every exchange running; true still tells the caller that some were found.
  if (answer == SHELL_IDRETRY) return true;
  CancelExchanges(context);
  // Waits whose exchanges are now cancelled return from their nested loops.
  WakeWaits();
  return true;
}

void SrvNet::CancelExchanges(uint32_t context) {
  for (const auto& c : conns_) c->CancelExchanges(context);
}

void SrvNet::CloseAll() {
  // The front is taken each time because Drop erases the entry.
  while (!conns_.empty()) {
    SrvConn* c = conns_.front().get();
    c->Shutdown();
    WakeWaits();
    Drop(c);
  }
}
// ------------------------------------------------------------ the waits

void SrvNet::WakeWaits() {
  // Only waits whose exchange has succeeded or been cancelled end; the others keep waiting.
  for (Waiting& w : waits_)
    if (w.queue && w.queue->flags & (SrvQueue::SrvQueue_SUCCESS | SrvQueue::SrvQueue_CANCELLED)) w.wait->Exit(0);
}

void SrvNet::WakeWaitsOf(const SrvQueue* queue) {
  for (Waiting& w : waits_)
    if (w.queue == queue) w.wait->Exit(0);
}

void SrvNet::ForgetWaits(const SrvQueue* queue) {
  // A forgotten wait no longer names its exchange, so WakeWaits skips it.
  for (Waiting& w : waits_)
    if (w.queue == queue) w.queue = nullptr;
}

// ------------------------------------------------------------ opening

SrvQueue* SrvNet::Connect(const char* host_name, const char* service_name, const char* login_name, const char* pw) {
  SYS_ASSERT(host_name);
  SYS_ASSERT(service_name);
  SYS_ASSERT(login_name);
  SYS_ASSERT(pw);
  // An open plain connection to the same host and service is reused, switching user where needed.
  for (const auto& open : conns_) {
    if (!open->Serves(host_name, service_name)) continue;
    // Closing it may report, and the list may change meanwhile.
    SrvConn* c = open.get();
    c->SwitchUser(login_name, pw);
    return new SrvQueue(c);
  }
  // The entry's time-out bounds the start-up of the connection too.
  uint32_t seconds = SrvConn::DefaultTimeout;
  std::string entry = Cfg_ListFind("Server", host_name);
  // With no Server entry for the host, the default of 300 seconds stays.
  if (!entry.empty()) Cfg_GetInt(entry.c_str(), "Timeout", &seconds);
  SrvConn* c = Dial(host_name, service_name, login_name, pw, 0, seconds);
  if (!c) return nullptr;
  return new SrvQueue(c);
}

SrvQueue* SrvNet::DebugConnect(const char* host_name, const char* service_name, const char* login_name,
                               const char* pw) {
  SYS_ASSERT(host_name);
  SYS_ASSERT(service_name);
  SYS_ASSERT(login_name);
  SYS_ASSERT(pw);
  // A debug session always dials its own connection, with the default time-out.
  SrvConn* c = Dial(host_name, service_name, login_name, pw, SrvConn::SrvConn_DEBUG, SrvConn::DefaultTimeout);
  return c ? new SrvQueue(c) : nullptr;
}

SrvConn* SrvNet::Dial(const char* host_name, const char* service_name, const char* login_name, const char* pw,
                      uint16_t flags, uint32_t timeout) {
  SrvConn* c = Open(flags);
  c->SetServer(host_name, service_name, login_name, pw);
  c->SetTimeout(timeout);
  // A connection that fails to come up leaves the list again, and null tells the caller.
  if (!c->Reconnect()) {
    Drop(c);
    return nullptr;
  }
  return c;
}

SrvQueue* SrvNet::DebugListen(bool use_host_address) {
  SrvConn* c = Open(SrvConn::SrvConn_DEBUG);
  if (!c->SetupListen(use_host_address)) {
    Drop(c);
    return nullptr;
  }
  SrvQueue* q = new SrvQueue(c);
  // The listening exchange starts out busy, waiting for the target to call back.
  q->flags |= SrvQueue::SrvQueue_BUSY | SrvQueue::SrvQueue_ACCEPT_WAIT;
  return q;
}
