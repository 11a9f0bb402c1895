// The table of live temporary files and the handler that removes them.
#include "platform/writesignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {

// Temporary files open at the same time: a tool writes a few, drainbase
// one per data set of a database (at most 199) until it renames them all.
constexpr int kTempSlots = 256;

enum SlotState : int { SLOT_FREE = 0, SLOT_FILLING, SLOT_LIVE };

// A temporary file: its name in an open folder, which its writer keeps
// open while the slot is live.
struct TempSlot {
  std::atomic<int> state{SLOT_FREE};
  pid_t owner = 0;  // the process that made it: a forked child leaves it alone
  int dir = 0;
  char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

// The slots and how many of them were ever taken. The table is zero at
// load and only its used front is read, so a run that writes no temporary
// file touches none of its pages, at start or at exit.
struct TempTable {
  std::atomic<int> used{0};
  TempSlot slots[kTempSlots];
};

// Process-wide on purpose: the signal handler below reaches it with no
// owner at hand. Nothing else is kept here.
constinit TempTable g_temps;

// How a failed allocation that nothing caught ends the run: the tool's
// message, or its own end. Process-wide on purpose: a terminate handler
// takes no argument.
struct OutOfMemoryMessage {
  const char* who = nullptr;
  const char* text = "Out of memory";
  OutOfMemoryEnd end = nullptr;
};
constinit OutOfMemoryMessage g_out_of_memory;

[[noreturn]] void on_terminate() {
  if (!ended_by_failed_allocation()) std::abort();
  if (g_out_of_memory.end) g_out_of_memory.end();
  out_of_memory_end(g_out_of_memory.who, g_out_of_memory.text);
}

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void end_signals(sigset_t* set) {
  sigemptyset(set);
  for (int s : kEndSignals) sigaddset(set, s);
}

// Only async-signal-safe calls: getpid, unlinkat.
void remove_live_temps() {
  const int used = g_temps.used.load();
  for (int i = 0; i < used; ++i) {
    const TempSlot& slot = g_temps.slots[i];
    if (slot.state.load() == SLOT_LIVE && slot.owner == getpid()) unlinkat(slot.dir, slot.name, 0);
  }
}

// Only async-signal-safe calls: getpid, unlinkat, sigaction, sigprocmask, raise, _exit.
void on_end_signal(int signal_number) {
  remove_live_temps();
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

namespace {

void install(const char* who, const char* text, OutOfMemoryEnd end) {
  g_out_of_memory = OutOfMemoryMessage{who, text, end};
  // A run that ends by exit() on a fatal error leaves no temporary file.
  std::atexit(remove_live_temps);
  std::set_terminate(on_terminate);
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

}  // namespace

void write_signals_install(const char* who, const char* text) { install(who, text, nullptr); }

void write_signals_install(OutOfMemoryEnd end) { install(nullptr, "Out of memory", end); }

int temp_table_add(int dir, const char* name) {
  const size_t size = std::strlen(name) + 1;
  if (size > sizeof g_temps.slots[0].name) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    TempSlot& slot = g_temps.slots[i];
    int expected = SLOT_FREE;
    if (!slot.state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
    slot.owner = getpid();
    slot.dir = dir;
    std::memcpy(slot.name, name, size);
    // The count covers the slot before the handler can see it live.
    int used = g_temps.used.load();
    while (used <= i && !g_temps.used.compare_exchange_weak(used, i + 1)) {
    }
    slot.state.store(SLOT_LIVE);
    return i;
  }
  return -1;
}

void temp_table_drop(int slot) {
  if (slot >= 0 && slot < kTempSlots) g_temps.slots[slot].state.store(SLOT_FREE);
}

TempTableGuard::TempTableGuard() {
  sigset_t set;
  end_signals(&set);
  pthread_sigmask(SIG_BLOCK, &set, &old_);
}

TempTableGuard::~TempTableGuard() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

bool ended_by_failed_allocation() {
  std::exception_ptr ended = std::current_exception();
  if (!ended) return false;
  try {
    std::rethrow_exception(ended);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

void out_of_memory_end(const char* who, const char* text) {
  // Standard error has no buffer to allocate: the message needs no memory.
  if (who != nullptr) {
    std::fputs(who, stderr);
    std::fputs(": ", stderr);
  }
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
  std::exit(1);
}
