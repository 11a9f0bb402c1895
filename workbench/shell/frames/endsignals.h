// The signals that end the environment from outside. Each signal whose
// default action ends the process and that comes from outside it (a user at
// the terminal, a session manager, kill, a resource limit) is not obeyed at
// once (every unsaved edit would go with the process): it arrives in the
// event loop as a call of the owner's ending, which keeps the user's work
// and then ends the process by the same signal. A signal the process was
// started with ignored (nohup) stays ignored, and one that another part of
// the process handles (a profiler's timer) stays with it. SIGXFSZ and
// SIGPIPE are ignored, so that a write beyond the file-size limit fails
// with EFBIG, and one into a pipe nobody reads with EPIPE, and is reported
// instead of killing the process. The signals of a fault in the process
// itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP) are
// left alone: nothing can be done safely after them.
#pragma once

#include <csignal>
#include <functional>
#include <utility>
#include <vector>

class QSocketNotifier;

class EndSignals {
 public:
  // One at a time: the handlers write to this object's pipe.
  explicit EndSignals(std::function<void(int)> on_end);
  ~EndSignals();  // the earlier handling of each signal comes back
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // The signals whose default action ends the process and that come from
  // outside it, in the order the guide names them: SIGTERM, SIGHUP, SIGINT,
  // SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
  // SIGPOLL, SIGPWR, SIGSTKFLT and the real-time signals.
  static std::vector<int> Ending();
  // The ending signals this object keeps the work at (the others of
  // Ending() were ignored or another part's when it was made).
  const std::vector<int>& Caught() const { return caught_; }

  // Ends the process by `signal` as it would have ended without a handler.
  [[noreturn]] static void EndBy(int signal);

 private:
  void Arrived();

  std::function<void(int)> on_end_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  std::vector<int> caught_;
  // Each signal whose handling this object changed, with what it was.
  std::vector<std::pair<int, struct sigaction>> old_;
};
