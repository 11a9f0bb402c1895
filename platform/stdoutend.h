// The end of a program's standard output: what it printed is its result,
// so output lost on the way (a full disk, "> /dev/full") is a failure that
// says why, never a silent success.
#pragma once

// Flushes and closes standard output, and flushes standard error. When
// anything written to standard output was lost, prints "<program>: Write
// error on standard output: <reason>" on standard error and turns a status
// of 0 into 1. Returns the status to end with (for main() to return).
int stdout_end_status(const char* program, int status);
