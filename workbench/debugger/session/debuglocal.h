// The run-time process of a local session and its two worker threads: the
// output reader (1,024-byte reads, lines posted as 0x71f) and the exit
// watcher (the exit line, then 0x71a). The threads only post through
// DebugCore::PostOutput and PostEnded.
//
// A run-time that is still alive when its session has ended gets SIGTERM
// after DEBUG_REAP_GRACE_MS, SIGKILL after as long again, and is reaped; a
// killed one reports exit code 128 + its signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DebugCore;
struct DebugLocalRun;

// The run-times that one debugger core started (GUI thread only); a
// finished one is joined and dropped at the next start.
class DebugLocalRuns {
 public:
  // The threads note the Debug tab's text in `core` and post through its
  // host.
  explicit DebugLocalRuns(DebugCore& core);
  // Stops every run-time still alive as a session's end does, and waits for
  // them and their threads.
  ~DebugLocalRuns();
  DebugLocalRuns(const DebugLocalRuns&) = delete;
  DebugLocalRuns& operator=(const DebugLocalRuns&) = delete;

  // Starts `executable` with `args` (args[0] included), the environment
  // block (NAME=value words, each ended by a NUL, then a NUL) and the
  // working directory (empty: ours). Its standard input is at end of file;
  // output and error share one pipe, whose lines lose 0x80-0x9F as well with
  // `drop_c1`. False after a box ([14] or [15]). Runs that have finished are
  // dropped first.
  bool Start(const std::string& executable, const std::vector<std::string>& args, const std::string& environment,
             const std::string& start_dir, bool drop_c1 = false);

  // Drops the runs whose process and threads have finished; the number of
  // runs left.
  size_t DropFinished();

  // The session ended: the run-time, when still alive, is stopped as above.
  void SessionEnded();

  // The user's Terminate is ending the session in progress: its run-time,
  // when still alive, reports its end as a stop, not by its exit code.
  void StoppedByUser();

  // Whether the run-time of the session in progress has ended: the end
  // message (0x71a) of an earlier session's run-time, arriving late, must
  // not cancel the exchange of the session that followed.
  bool CurrentRunEnded() const;

  // Waits up to `ms` for every run-time started so far to be reaped and its
  // threads to end; true when they have. For the end of the process and
  // tests.
  bool WaitAll(int ms);

 private:
  DebugCore& core_;
  std::vector<std::unique_ptr<DebugLocalRun>> runs_;
  // The run-time of the session in progress (its number among the runs
  // started), 0 when the session has none.
  uint64_t runs_started_ = 0;
  uint64_t current_run_ = 0;
};
