// The table of live temporary files and the handler that removes them.
#include "platform/writesignals.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace {

// Temporary files open at the same time: a tool writes a few at most.
constexpr int kTempSlots = 32;

enum SlotState : int { SLOT_FREE = 0, SLOT_FILLING, SLOT_LIVE };

struct TempSlot {
  std::atomic<int> state;
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

// Process-wide on purpose: the signal handler below reaches it with no
// owner at hand. Nothing else is kept here.
TempSlot g_temp_slots[kTempSlots];

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void end_signals(sigset_t* set) {
  sigemptyset(set);
  for (int s : kEndSignals) sigaddset(set, s);
}

// Only async-signal-safe calls: unlink, sigaction, sigprocmask, raise, _exit.
void on_end_signal(int signal_number) {
  for (TempSlot& slot : g_temp_slots)
    if (slot.state.load() == SLOT_LIVE) unlink(slot.path);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

}  // namespace

void write_signals_install() {
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (int s : kEndSignals) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // e.g. under nohup
    struct sigaction action {};
    end_signals(&action.sa_mask);
    action.sa_handler = on_end_signal;
    sigaction(s, &action, nullptr);
  }
}

int temp_table_add(const char* path) {
  const size_t size = std::strlen(path) + 1;
  if (size > PATH_MAX) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int expected = SLOT_FREE;
    if (!g_temp_slots[i].state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
    std::memcpy(g_temp_slots[i].path, path, size);
    g_temp_slots[i].state.store(SLOT_LIVE);
    return i;
  }
  return -1;
}

void temp_table_drop(int slot) {
  if (slot >= 0 && slot < kTempSlots) g_temp_slots[slot].state.store(SLOT_FREE);
}

TempTableGuard::TempTableGuard() {
  sigset_t set;
  end_signals(&set);
  pthread_sigmask(SIG_BLOCK, &set, &old_);
}

TempTableGuard::~TempTableGuard() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
