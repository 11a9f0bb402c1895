// The end of a program that writes files, by a signal or by the file-size
// limit.
//
// Every program of the set calls write_signals_install() first thing in
// main(). Afterwards:
// - SIGXFSZ is ignored: a write beyond the file-size limit (ulimit -f) fails
//   with EFBIG, and the writer reports "File too large" and removes its
//   temporary file, instead of the process being killed half-way;
// - SIGTERM, SIGINT and SIGHUP (each unless it was ignored already) first
//   remove the temporary files still listed in the table below, then end
//   the process by the same signal, as it would have ended without us.
//
// The writers list each temporary file in the table from the moment it is
// made until it is renamed into place or removed. The table is the one piece
// of process-wide state of this layer: the handler of a signal has no owner
// to ask for it (platform/README.md).
#pragma once

#include <csignal>

void write_signals_install();

// Lists a temporary file just made; the slot to pass to temp_table_drop, or
// -1 when the table is full or the name too long (the file is then only
// left behind by a signal).
int temp_table_add(const char* path);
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
