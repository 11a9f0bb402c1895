// The processor time of the benchmark's own process: the environment's side
// of a session whose peer (a stand-in server or run-time) is a process of
// its own. On a machine busy with other work a step longer than a time
// slice waits its turn on the clock; its processor time does not.
#pragma once

#include <time.h>

// Seconds of processor time this process has used.
inline double Bench_ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A step's time on the clock and in processor time, in seconds; -1 when it
// failed.
struct BenchTimes {
  double clock = -1;
  double processor = -1;
};
