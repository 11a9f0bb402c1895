// Signals turned into calls in the event loop through a pipe.
#include "workbench/shell/frames/endsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include <QSocketNotifier>

#include "workbench/base/sysassert.h"

namespace {

// The signals handled, in the order of EndSignals::old_: the three that end
// the process, then the one ignored.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGXFSZ};
constexpr int kIgnored = SIGXFSZ;

// The pipe's writing end: a signal handler has no owner to ask.
volatile sig_atomic_t g_write_end = -1;

void on_signal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (g_write_end >= 0) {
    ssize_t ignored = write(g_write_end, &byte, 1);  // a full pipe holds one already
    (void)ignored;
  }
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> on_end) : on_end_(std::move(on_end)) {
  SYS_ASSERT(g_write_end < 0);
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  g_write_end = pipe_[1];
  if (pipe_[0] >= 0) {
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Arrived(); });
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    const bool ignored = kSignals[i] == kIgnored;
    if (!ignored && pipe_[1] < 0) {
      sigaction(kSignals[i], nullptr, &old_[i]);  // without a pipe: as before
      continue;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = ignored ? SIG_IGN : on_signal;
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, &old_[i]);
  }
}

EndSignals::~EndSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  g_write_end = -1;
  delete notifier_;
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

void EndSignals::Arrived() {
  unsigned char byte = 0;
  if (read(pipe_[0], &byte, 1) != 1) return;
  // Once: further signals wait no longer for the work being kept (a second
  // SIGTERM of a shutdown would otherwise cut it short).
  for (size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] != kIgnored) signal(kSignals[i], SIG_IGN);
  on_end_(byte);
}

void EndSignals::EndBy(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  std::_Exit(128 + signal_number);
}
