// Signals turned into calls in the event loop through a pipe.
#include "workbench/shell/frames/endsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include <QSocketNotifier>

#include "workbench/base/sysassert.h"

namespace {

// The ending signals taken even when some handler stands there already
// (the one that removes the temporary files of a write in progress, which
// the owner's ending does as well).
constexpr int kAlwaysTaken[] = {SIGTERM, SIGHUP, SIGINT};
// The signals ignored.
constexpr int kIgnored[] = {SIGXFSZ, SIGPIPE};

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

bool always_taken(int signal) {
  return std::find(std::begin(kAlwaysTaken), std::end(kAlwaysTaken), signal) != std::end(kAlwaysTaken);
}

}  // namespace

std::vector<int> EndSignals::Ending() {
  std::vector<int> ending = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL};
#ifdef SIGPWR
  ending.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  ending.push_back(SIGSTKFLT);
#endif
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) ending.push_back(s);
  return ending;
}

EndSignals::EndSignals(std::function<void(int)> on_end) : on_end_(std::move(on_end)) {
  SYS_ASSERT(g_write_end < 0);
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  g_write_end = pipe_[1];
  if (pipe_[0] >= 0) {
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Arrived(); });
  }
  for (int s : kIgnored) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    old_.emplace_back(s, action);
    sigaction(s, &action, &old_.back().second);
  }
  if (pipe_[1] < 0) return;  // without a pipe: as before
  for (int s : Ending()) {
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) != 0) continue;
    const bool by_default = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL;
    const bool ignored = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN;
    if (ignored || (!by_default && !always_taken(s))) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    if (sigaction(s, &action, nullptr) != 0) continue;
    old_.emplace_back(s, before);
    caught_.push_back(s);
  }
}

EndSignals::~EndSignals() {
  for (auto& [s, before] : old_) sigaction(s, &before, nullptr);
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
  for (int s : caught_) signal(s, SIG_IGN);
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
