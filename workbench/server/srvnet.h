// The program-server link of one process: its connections, the nested waits
// of its exchanges in progress, the status-bar text and how long a start-up
// exchange waits. The program owns one (the environment, the probes, a
// test's fixture) for as long as connections may exist, and plugs it into
// the application's neighbour table, where the shell and the file layer
// reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "workbench/shell/neighbours.h"

class FwNestedWait;
class QObject;
class SrvConn;
class SrvQueue;

class SrvNet : public ServerLink {
 public:
  // Plugs itself into `table`, which outlives it.
  explicit SrvNet(ShellNeighbours& table);
  // Closes every connection and unplugs itself.
  ~SrvNet() override;
  SrvNet(const SrvNet&) = delete;
  SrvNet& operator=(const SrvNet&) = delete;

  // An exchange on the first non-debug connection to host and service, or
  // on a new one (opened and logged in); null when it cannot be opened.
  SrvQueue* Connect(const char* host, const char* service, const char* login, const char* password) override;
  SrvQueue* DebugConnect(const char* host, const char* service, const char* login, const char* password) override;
  // A listening debug connection on port 0; the exchange waits to Accept.
  SrvQueue* DebugListen(bool use_host_address) override;

  bool Plugged() const override { return true; }
  bool AnyActive() const override;
  bool AnyPending() const override;
  void CloseAll() override;
  void CancelAll() override { CancelAll(0); }
  // Asks to retry or cancel the exchanges of a context (0: all); true when
  // any existed.
  bool CancelAll(uint32_t context);

  // The communication software is set up while a connection exists (and
  // closes every connection when the application is about to quit).
  bool Initialize();
  void Cleanup() { initialized_ = false; }
  bool Initialized() const { return initialized_; }

  // Status-bar message text (the windowed environment installs one).
  using StatusHook = std::function<void(const char* text)>;
  void SetStatusHook(StatusHook hook) { status_hook_ = std::move(hook); }
  void Status(const char* text) const;

  // The report of a failure of the link (a "General Failure" box). While
  // a socket event is handled the reports are held, and shown once its
  // handling has closed what failed: a box runs the event loop, and a
  // socket still watched would hand the same end to its window again, box
  // inside box.
  void Report(const std::string& text);
  class HeldReports {
   public:
    explicit HeldReports(SrvNet& net) : net_(net) { ++net_.held_depth_; }
    ~HeldReports();
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;

   private:
    SrvNet& net_;
  };

  // How long the synchronous greeting and login wait for a reply (ms).
  int StartupWaitMs() const { return startup_wait_ms_; }
  void SetStartupWaitMs(int ms) { startup_wait_ms_ = ms; }

  // The connections, oldest first, are the link's. Open makes one at the
  // tail (the communication software is set up with the first); Drop
  // deletes one (the communication software ends with the last).
  SrvConn* Open(uint16_t flags);
  void Drop(SrvConn* conn);
  // The oldest connection (null: none), and how many there are.
  SrvConn* Head() const { return conns_.empty() ? nullptr : conns_.front().get(); }
  size_t Count() const { return conns_.size(); }
  // Cancels the busy exchanges of a context (0: all), without asking.
  void CancelExchanges(uint32_t context);

  // The nested waits in progress, innermost last. WakeWaits ends every one
  // whose exchange is complete or cancelled; WakeWaitsOf ends those of one
  // exchange, which then looks again.
  void PushWait(SrvQueue* queue, FwNestedWait* wait) { waits_.push_back({queue, wait}); }
  void PopWait() { waits_.pop_back(); }
  void WakeWaits();
  void WakeWaitsOf(const SrvQueue* queue);
  // An exchange that goes is waited for no more.
  void ForgetWaits(const SrvQueue* queue);

 private:
  // A new connection of these flags to a server, logged in; null (the
  // user told) when it cannot be had.
  SrvConn* Dial(const char* host_name, const char* service_name, const char* login_name, const char* pw, uint16_t flags,
                uint32_t timeout);
  // The default wait of a start-up exchange (ms).
  static constexpr int kStartupWaitMs = 30000;
  struct Waiting {
    const SrvQueue* queue;
    FwNestedWait* wait;
  };
  ShellNeighbours& table_;
  std::vector<std::unique_ptr<SrvConn>> conns_;
  int startup_wait_ms_ = kStartupWaitMs;
  bool initialized_ = false;
  StatusHook status_hook_;
  std::vector<Waiting> waits_;
  // Reports held while socket events are handled (HeldReports).
  int held_depth_ = 0;
  std::deque<std::string> held_;
  // Closes every connection as the application is about to quit; its
  // connection ends with it.
  std::unique_ptr<QObject> quit_watch_;
};
