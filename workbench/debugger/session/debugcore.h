// The debugger core: at most one debug session, held as the exchange of the
// server link that `DebugCore::Queue` gives, started locally (the run-time
// connects back to us) or remotely (through a program server); the debug
// requests, the reply loop that every request ends in, stop locations,
// variable paths and the environment's macro expansion.
//
// States: no session (no exchange) -> starting -> stopped (no exchange
// pending, the current statement marked) <-> running (an exchange pending,
// the GUI thread in the server link's nested wait) -> no session. Halt sends
// BREAK one-way; Terminate or the run-time's end cancel the pending exchange,
// whose failure ends the session through CheckSession.
//
// Everything here runs on the GUI thread, except the two worker threads of a
// local session, which only post 0x71f (an output text) and 0x71a (the
// run-time ended) through DebugCore::PostOutput and PostEnded.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "workbench/debugger/session/debughost.h"
#include "workbench/shell/neighbours.h"

class DebugLocalRuns;
class SrvQueue;
class Variable;
struct VariableElement;
class VariableRows;

// Reply codes of the reply loop.
enum : int {
  DEBUG_REPLY_DONE = 0,    // the target waits; the request's own data follow
  DEBUG_REPLY_OUTPUT = 1,  // program output lines
  DEBUG_REPLY_ERROR = 2,   // a message for the user; the request failed
};

// The exchange flag recording that the Debug tab was brought forward in this
// session.
enum : uint16_t { DEBUG_QUEUE_TAB_SHOWN = 0x40 };

// How long a local start waits for the run-time to connect back, and then
// again for its first message (ms), unless the core is told otherwise
// (DebugCore::start_wait_ms). A run-time that does neither ends the start
// with the failed inter-process communication.
enum : int { DEBUG_START_WAIT_MS = 60000 };

// How long the debug link waits for the rest of a message once part of it
// has come (ms), unless the core is told otherwise
// (DebugCore::message_wait_ms): a program may run silent between two
// messages as long as it likes, but a target that stops in the middle of
// one has failed, and the session ends with the link's report.
enum : int { DEBUG_MESSAGE_WAIT_MS = 30000 };

// How long an ended local run-time may live on before SIGTERM, and again
// before SIGKILL (ms).
enum : int { DEBUG_REAP_GRACE_MS = 2000 };

// Bytes that program output may not bring into the Debug tab: ESC starts
// the text object's colour switches, and 0x80-0x9F are its attribute
// switches while the tab shows enhancement characters.
enum : unsigned char { DEBUG_BYTE_ESC = 0x1B, DEBUG_C1_FIRST = 0x80, DEBUG_C1_LAST = 0x9F };

// The run-time's output is read at most once a frame interval (ms), from
// its standard output and from the debug connection alike, taking all that
// came meanwhile: a program that prints a line at a time would otherwise
// wake the environment a line at a time.
enum : int { DEBUG_OUTPUT_FRAME_MS = 16 };

// The largest piece of a line without line feed that the output reader posts
// at once.
enum : size_t { DEBUG_OUTPUT_PIECE_MAX = 64 * 1024 };

// ---- the debugger core ---------------------------------------------------------

// The debug state of one program: the session's exchange, the stop display,
// the Debug tab's text flag, the busy flag, the environment's side and the
// local run-times with their threads. The program owns one (the
// environment, the debug probe, a test's fixture, a benchmark) for as long
// as sessions may run, and hands it to the windows and links that drive it.
class DebugCore {
 public:
  DebugCore();
  // Ends a session still running and waits until every local run-time is
  // stopped and its threads have ended.
  ~DebugCore();
  DebugCore(const DebugCore&) = delete;
  DebugCore& operator=(const DebugCore&) = delete;

  // ---- plugging ----
  // The environment's side; must be set before a session starts (null
  // unplugs). Once SetHost returns, no worker thread calls the host it
  // replaced.
  void SetHost(DebugHost* host);
  DebugHost* Host() const { return host_; }
  // From the worker threads: DebugHost::PostOutput and PostEnded of the
  // host in force, if any. Output of a run-time whose session a newer one
  // followed does not count as the Debug tab's text.
  void PostOutput(std::string text, uint64_t run);
  void PostEnded();
  // The local run whose output the Debug tab shows (0: none, a remote
  // session's or none since the tab was cleared); a new local run takes
  // the tab.
  void ShowRunInTab(uint64_t run) { tab_run_ = run; }
  bool RunInTab(uint64_t run) const { return run == tab_run_.load(); }

  // The exchange of the running session; null when there is none.
  SrvQueue* Queue() const { return queue_; }

  // The run-times that local sessions started.
  DebugLocalRuns& LocalRuns() { return *local_; }

  // How long a local start waits for the run-time's connection, and again
  // for its first message (ms, above 0).
  int start_wait_ms = DEBUG_START_WAIT_MS;
  // How long the session's link waits for the rest of a message once part
  // of it has come (ms, above 0); taken when a session starts.
  int message_wait_ms = DEBUG_MESSAGE_WAIT_MS;

  // ---- session control ----
  // Starts the current session entry and uploads the breakpoints; wait_stop:
  // the start ends at the first stop (a step), else the program runs on.
  SrvQueue* StartSession(bool wait_stop);
  SrvQueue* StartLocal(const std::string& entry, bool wait_stop);
  SrvQueue* StartRemote(const std::string& entry, int server_index, bool wait_stop);
  void EndSession();
  // After a failed command: ends the session unless its exchange was not
  // cancelled and its connection is still active.
  void CheckSession();
  void DropQueue();
  bool ClearStopDisplay();
  bool ResetState();
  bool FlushBreakpoints();
  // Takes a Terminate that came while no request was out (see
  // `start_cancelled_`): marks the exchange cancelled, so that the failed
  // command's check ends the session; false when none came.
  bool TakeCancelBetweenRequests();
  // 0x71a: the local run-time of the session ended. A session waiting for it
  // has its exchange cancelled (the failed request ends it); a stopped one
  // ends at once with the status-bar warning, as its next command would.
  void RunTimeEnded();
  // True while the session's exchange waits for the target.
  bool SessionWaiting() const;
  // Cancels the exchange the session waits for (Terminate while running, the
  // run-time's end); between the waits of a local start, the start's next
  // wait.
  void CancelPending();
  // A debug command is in progress (the main frame's busy flag).
  bool Busy() const { return busy_; }
  void SetBusy(bool busy);
  // 0x71f: the text of one output block for the Debug tab.
  void OnOutputText(const std::string& text);
  // Queues a line of program output for the Debug tab and notes that the tab
  // holds text.
  void QueueOutputLine(const std::string& line);
  // True when the Debug tab received text since it was last cleared; the
  // worker threads note it too.
  bool TabHasText() const { return tab_has_text_.load(); }

  // ---- requests ----
  int Response();
  void WaitStop();
  bool GetLocation(DebugLocation* location);
  bool ShowLocation(const DebugLocation& location, bool activate, bool force);
  bool TranslatePath(const std::string& path, std::string* out);
  bool Cmd_CONT(int mode, bool trace);
  bool Cmd_BREAK();
  bool Cmd_CALLSTACK();
  // parent null: the top level of the current scope (rows from the Variables
  // pane); idx: the parent's row, -1 for none.
  bool Cmd_GET_ELEMENTS(Variable* parent, int idx);
  bool Cmd_GET_ELEMENTS(VariableRows& rows, Variable* parent, int idx);
  bool Cmd_SET_ELEMENT(const Variable* var);
  bool Cmd_SET_BREAKPT();

  // ---- the stop-display state of the session ----
  const std::string& UnshownFile() const { return stop_.unshown_file; }
  const std::string& LastFile() const { return stop_.last_file; }
  uint16_t LastSegment() const { return stop_.last_segment; }

 private:
  struct StopState {
    std::string unshown_file;  // file of the last stop no document could show
    std::string last_file;     // file of the last stop shown
    uint16_t last_segment = 0;
  };
  // The host, which a session needs.
  DebugHost& host() const;
  void FinishStart(bool wait_stop);
  bool AppendForegroundProgram(std::string* command);
  bool LaunchLocalTarget(const std::string& executable, const std::string& command, const std::string& environment,
                         const std::string& start_dir, bool hide);
  bool AcceptLocalTarget(bool wait_stop);
  SrvQueue& BeginRequest(const char* trace_line);

  DebugHost* host_ = nullptr;
  // Terminate (or a close of the main window answered Yes) came while a
  // local start or a run command had no request out: the start ends before
  // its next wait, a run before it lets the program go or after its stop.
  bool start_cancelled_ = false;
  // Held by a worker thread while it calls the host, and to replace it.
  std::mutex host_mutex_;
  SrvQueue* queue_ = nullptr;
  StopState stop_;
  std::atomic<bool> tab_has_text_{false};
  std::atomic<uint64_t> tab_run_{0};
  bool busy_ = false;
  // Declared last: it goes first, while what its threads use is still there.
  std::unique_ptr<DebugLocalRuns> local_;
};

// ---- pieces without a session -------------------------------------------------

void Debug_ReportNoSetup();
// Reads one stop location from the exchange; false when it does not decode.
bool Debug_GetLocation(SrvQueue& queue, DebugLocation* location);
// Writes the path of a variable (null: the top level) to the exchange.
void Debug_PutVariablePath(SrvQueue& queue, const Variable* var);
// Reads one element of a GET_ELEMENTS reply; throws CUserException (after a
// report) on a kind code that names no kind.
std::unique_ptr<Variable> Debug_GetElement(SrvQueue& queue, int32_t handle);
// The same into an element that no variable is made of yet: false (and the
// element unusable) when its value text does not fit its kind.
bool Debug_DecodeElement(SrvQueue& queue, int32_t handle, VariableElement* element);

// Expands "$(NAME)", "$H", "$I" and "$L" (see the .cpp); host and login may
// be null.
std::string Debug_ExpandMacros(const char* text, const char* host, const char* login);

// The call-stack window's line of an entry.
std::string Debug_StackLine(const DebugLocation& entry);

// The argument vector of a local run-time: the executable, "-f" when the
// run-time shows its window, "-rconnect", "host:port", then the command's
// words.
std::vector<std::string> Debug_LocalArguments(const std::string& executable, bool show_window, const std::string& host,
                                              const std::string& port, const std::vector<std::string>& words);
// The command with the foreground program appended (one quoted word, its
// extension cut when the dot follows the last slash or backslash).
std::string Debug_AppendProgram(const std::string& command, const std::string& path);

// Drops the bytes the Debug tab must not get from a line of program
// output: NUL and ESC, and 0x80-0x9F when `drop_c1` is set.
std::string Debug_CleanOutputLine(const std::string& line, bool drop_c1);

// Splits the run-time's output into lines as the output reader does:
// carriage returns are dropped, each line feed ends a line (empty lines
// too), NUL and ESC bytes are dropped, and 0x80-0x9F as well when
// `drop_c1` is set. A line that grows to `piece_max` bytes without a line
// feed is given out as a piece.
class DebugLineSplitter {
 public:
  explicit DebugLineSplitter(bool drop_c1 = false, size_t piece_max = DEBUG_OUTPUT_PIECE_MAX)
      : drop_c1_(drop_c1), piece_max_(piece_max) {}
  // The lines completed by these bytes.
  std::vector<std::string> Feed(const char* data, size_t n);
  // The last line when it did not end with a line feed (empty: none).
  std::string Finish();

 private:
  bool drop_c1_;
  size_t piece_max_;
  std::string line_;
};

// The lines as one text for the Debug tab, a line feed between each two.
std::string Debug_JoinLines(const std::vector<std::string>& lines);

// The text the exit watcher posts for a run-time's exit code (empty: none):
// with a non-zero code, or when the Debug tab holds text, "Process
// terminated with exit code %ld (0x%lx).", after a line feed when the tab
// holds text.
std::string Debug_ExitLine(long code, bool tab_has_text);

// The text the exit watcher posts for a run-time whose session the user
// terminated: "The current debug session has been terminated.", after a
// line feed when the Debug tab holds text.
std::string Debug_StopLine(bool tab_has_text);
