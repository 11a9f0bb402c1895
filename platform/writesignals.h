// The end of a program that writes files, by a signal or by the file-size
// limit.
//
// Every program of the set calls write_signals_install() first thing in
// main(), once. Afterwards:
// - SIGXFSZ is ignored: a write beyond the file-size limit (ulimit -f) fails
//   with EFBIG, and the writer reports "File too large" and removes its
//   temporary file, instead of the process being killed half-way;
// - SIGTERM, SIGINT and SIGHUP (each unless it was ignored already) first
//   remove the temporary files still listed in the table below, then end
//   the process by the same signal, as it would have ended without us;
// - a run that ends by exit() (a tool's fatal error on the way) removes
//   them too;
// - a failed allocation that nothing caught (a std::bad_alloc thrown
//   through main, a destructor or a noexcept function) ends the run with
//   the tool's message for it, "<who>: <text>" on standard error, and exit
//   status 1, its temporary files removed, instead of an abort; a tool
//   whose end of it does more (names the input line, closes its session)
//   gives that end instead. Any other exception that nothing caught aborts
//   as std::terminate does.
//
// The writers list each temporary file in the table from the moment it is
// made until it is renamed into place or removed. The table is the one piece
// of process-wide state of this layer: the handler of a signal has no owner
// to ask for it (platform/README.md).
#pragma once

#include <csignal>

// The message of a failed allocation: "<who>: <text>" (only the text when
// `who` is null).
void write_signals_install(const char* who, const char* text);
// A tool's own end of a failed allocation; it must not return.
using OutOfMemoryEnd = void (*)();
void write_signals_install(OutOfMemoryEnd end);

// Whether the exception that is ending the run is a failed allocation (a
// std::bad_alloc).
bool ended_by_failed_allocation();
// Prints "<who>: <text>" (only the text when `who` is null) on standard
// error and ends the run by exit() with status 1.
[[noreturn]] void out_of_memory_end(const char* who, const char* text);

// Lists a temporary file just made, by its name in the open folder `dir`
// (which stays open while it is listed); the slot to pass to
// temp_table_drop, or -1 when the table is full or the name too long (the
// file is then only left behind by a signal or an exit).
int temp_table_add(int dir, const char* name);
// Takes a slot off the table (-1 does nothing).
void temp_table_drop(int slot);

// Holds off SIGTERM, SIGINT and SIGHUP of this thread for its scope: a
// signal cannot then fall between the making of a temporary file and its
// listing, nor between its rename and its leaving the table (the handler
// would remove the file just put in place).
class TempTableGuard {
 public:
  TempTableGuard();
  ~TempTableGuard();
  TempTableGuard(const TempTableGuard&) = delete;
  TempTableGuard& operator=(const TempTableGuard&) = delete;

 private:
  sigset_t old_;
};
