// The signals that end the environment from outside. SIGTERM, SIGHUP and
// SIGINT are not obeyed at once (every unsaved edit would go with the
// process): each arrives in the event loop as a call of the owner's ending,
// which keeps the user's work and then ends the process by the same signal.
// SIGXFSZ is ignored, so that a write beyond the file-size limit fails with
// EFBIG and is reported instead of killing the process.
#pragma once

#include <csignal>
#include <functional>

class QSocketNotifier;

class EndSignals {
 public:
  // One at a time: the handlers write to this object's pipe.
  explicit EndSignals(std::function<void(int)> on_end);
  ~EndSignals();  // the earlier handling of each signal comes back
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Ends the process by `signal` as it would have ended without a handler.
  [[noreturn]] static void EndBy(int signal);

 private:
  void Arrived();

  std::function<void(int)> on_end_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction old_[4];
};
