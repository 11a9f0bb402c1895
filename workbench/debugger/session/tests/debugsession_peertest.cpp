// Debug sessions against the stand-in run-time: starting, the step modes,
// breakpoints, output, the call stack, variables, Halt, Terminate, the
// run-time's exit and every fault it can play.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debuglocal.h"
#include "workbench/debugger/session/debugtarget.h"
#include "workbench/debugger/variables/variablerows.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/server/srvconn.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvqueue.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/server/tests/serverentry.h"
#include "tests/support/standin.h"

namespace {

// The environment's windows as a recorder. Posted texts and the run-time's
// end reach the GUI thread as queued calls, as the main frame's messages do.
class RecordingHost : public DebugHost {
 public:
  explicit RecordingHost(DebugCore& debug_core) : core(debug_core) {}
  void PostOutput(std::string text, uint64_t) override {
    QMetaObject::invokeMethod(
        &receiver,
        [this, text] {
          posted.push_back(text);
          from_pipe = true;
          core.OnOutputText(text);
          from_pipe = false;
        },
        Qt::QueuedConnection);
  }
  void PostEnded() override {
    QMetaObject::invokeMethod(
        &receiver,
        [this] {
          ++ended;
          core.RunTimeEnded();
        },
        Qt::QueuedConnection);
  }
  // Lines of code-1 replies (the pipe's are in `posted`).
  void QueueOutputLine(const std::string& line) override {
    if (!from_pipe) lines.push_back(line);
  }
  void ClearDebugTab() override { lines.clear(); }
  // A file shown once has its document from then on.
  bool HasDebugDocument(const std::string& debug_name) override { return documents.count(debug_name) != 0; }
  DebugShown ShowStop(const DebugLocation& location, bool look_up, const std::string& open_name, bool, bool) override {
    stops.push_back(location.file + ":" + std::to_string(location.segment) + ":" + std::to_string(location.line));
    open_names.push_back(look_up ? open_name : "(not looked up)");
    if (show_result == DebugShown::SHOWN) documents.insert(location.file);
    if (on_stop) on_stop();
    return show_result;
  }
  bool DebugTabUsesEnhancements() const override { return enhancements; }
  bool CallStackOpen() const override { return stack_open; }
  void ClearCallStack() override { stack.clear(); }
  void AddCallStackEntry(const DebugLocation& entry) override { stack.push_back(Debug_StackLine(entry)); }
  void ShowCallStack() override { ++stack_shown; }
  CfgDebug& DebugSettings() override { return debug; }
  CfgBreakpoints& Breakpoints() override { return breakpoints; }
  void StatusWarning(const char* text) override { warnings.push_back(text); }

  DebugCore& core;
  QObject receiver;
  std::set<std::string> documents;
  std::vector<std::string> posted, lines, stops, open_names, stack, warnings;
  int ended = 0, stack_shown = 0;
  bool stack_open = true;
  bool from_pipe = false;
  bool enhancements = false;
  DebugShown show_result = DebugShown::SHOWN;
  // Runs while a stop is shown (as a document opening runs the events).
  std::function<void()> on_stop;
  CfgDebug debug;
  CfgBreakpoints breakpoints;
};

class NoMeasure : public VariableListHost {
 public:
  int MeasureText(const std::string& text) override { return static_cast<int>(text.size()) * 8; }
};

const char* const kScript =
    "var count I 1\n"
    "var rec T REC\n"
    "var rec.name X alpha\n"
    "stop main.PROG 1 10 0 LET A = 1||MAIN\n"
    "output one|two\n"
    "output three\n"
    "stop main.PROG 1 11 0 GOSUB SUB1||MAIN\n"
    "var count I 2\n"
    "stop main.PROG 2 1 1 X = 2|lib|SUB1\n"
    "stop main.PROG 2 2 1 RETURN|lib|SUB1\n"
    "stop main.PROG 1 12 0 PRINT A||MAIN\n"
    "output done\n"
    "exit 3\n";

class DebugSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Fw_TestQApp();
    setenv(REG_ENV_DIRECTORY, profile.path().c_str(), 1);
    reg_reset_default_store();
    Cfg_SetProfile(nullptr);
    previous_ = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
    net.Initialize();
    Sys_RegSet("Directories", "bin", vtest::bin_dir().c_str());
    core.SetHost(&host);
  }
  void TearDown() override {
    if (core.Queue()) core.EndSession();
    EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
    core.SetHost(nullptr);
    net.CloseAll();
    Sys_SetAssertHandler(previous_);
    reg_reset_default_store();
    unsetenv(REG_ENV_DIRECTORY);
  }

  // A session entry running the stand-in with a script and faults.
  void configure(const std::string& script, const std::vector<std::string>& faults = {}) {
    vtest::write_file(dir.file("s.txt"), script);
    std::string command = "--script " + dir.file("s.txt") + " --log " + dir.file("log");
    for (const auto& f : faults) command += " --fault " + f;
    command += " main";
    std::string entry = Cfg_ListAppend("Debug", "local");
    Cfg_PutString(entry.c_str(), "Command", command.c_str());
    Cfg_PutInt(entry.c_str(), "ServerIndex", 0);
    host.debug.CurrentSession = 0;
  }

  std::string log() const { return vtest::read_file(dir.file("log")); }
  std::string boxes() const {
    std::string all;
    for (const auto& b : sink.boxes) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
  }
  static std::string joined(const std::vector<std::string>& v) {
    std::string all;
    for (const auto& s : v) all += s + "\n";
    return all;
  }
  // Runs the GUI thread's events until `done` or the time runs out.
  template <typename F>
  bool wait_for(F done, int ms = vtest::kEventWaitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  // A command as the main frame runs it: on failure the session is checked.
  bool cont(int mode) {
    core.SetBusy(true);
    bool ok = core.Cmd_CONT(mode, false);
    if (!ok) core.CheckSession();
    core.SetBusy(false);
    return ok;
  }

  vtest::TempDir profile, dir;
  RecordingSink sink;
  // The test's server link, plugged into the neighbour table of the
  // application, where the session finds it.
  QApplication* qt = Fw_TestQApp();
  FwApp app;
  SrvNet net{Shell_Neighbours(app)};
  DebugCore core;
  RecordingHost host{core};
  SysAssertHandler previous_ = nullptr;
};

TEST_F(DebugSession, StepModesLandAsScriptedWithOutputAndStack) {
  configure(kScript);
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  EXPECT_EQ(joined(host.stops), "main.PROG:1:10\n");
  EXPECT_EQ(host.open_names.back(), "main.PROG");
  EXPECT_EQ(joined(host.stack), "MAIN: LET A = 1\n");

  ASSERT_TRUE(cont(DEBUG_MODE_STEP_OVER)) << boxes();
  // Two output messages give three lines, queued before the stop.
  EXPECT_EQ(joined(host.lines), "one\ntwo\nthree\n");
  EXPECT_EQ(host.stops.back(), "main.PROG:1:11");
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_INTO));
  EXPECT_EQ(host.stops.back(), "main.PROG:2:1");
  EXPECT_EQ(joined(host.stack), "SUB1 (lib): X = 2\nMAIN: GOSUB SUB1\n");
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_OUT));
  EXPECT_EQ(host.stops.back(), "main.PROG:1:12");
  EXPECT_EQ(core.LastSegment(), 1);

  // Run to the end: the run-time exits with 3 and the session ends.
  EXPECT_FALSE(cont(DEBUG_MODE_RUN));
  EXPECT_EQ(core.Queue(), nullptr);
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  ASSERT_TRUE(
      wait_for([&] { return !host.posted.empty() && host.posted.back().find("exit code") != std::string::npos; }));
  EXPECT_EQ(host.posted.back(), "\nProcess terminated with exit code 3 (0x3).");
  // The stand-in's standard output came through the pipe as well.
  EXPECT_NE(joined(host.posted).find("one\ntwo\nthree\ndone\n"), std::string::npos) << joined(host.posted);
  EXPECT_NE(log().find("CONT mode=2 trace=0"), std::string::npos);
}

// A program that runs to its end closes the connection and exits; the
// environment hears of the two in either order and ends the session without
// a box either way.
TEST_F(DebugSession, AProgramEndIsQuietWhicheverNewsComesFirst) {
  for (const char* fault : {"lateexit", "latesock"}) {
    SCOPED_TRACE(fault);
    sink.boxes.clear();
    host.posted.clear();
    host.warnings.clear();
    host.ended = 0;
    Cfg_ListClear("Debug");
    configure("stop m.PROG 1 1 0 A||M\noutput bye\nexit 2\n", {fault});
    ASSERT_NE(core.StartSession(true), nullptr) << boxes();
    EXPECT_FALSE(cont(DEBUG_MODE_RUN));
    EXPECT_EQ(core.Queue(), nullptr);
    EXPECT_EQ(joined(host.warnings), "The current debug session has been terminated.\n");
    ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
    ASSERT_TRUE(wait_for([&] { return joined(host.posted).find("exit code") != std::string::npos; }));
    EXPECT_NE(joined(host.posted).find("\nProcess terminated with exit code 2 (0x2)."), std::string::npos)
        << joined(host.posted);
    // Late news of the ended session finds nothing to do.
    ASSERT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(sink.boxes.empty()) << boxes();
  }
}

// Output that streams in, a message at a time with pauses, is read a frame
// at a time: every line reaches the tab once and in order, the stop behind
// it is shown, and output sent just before the program ends is not lost to
// the news of its end, whichever comes first.
TEST_F(DebugSession, StreamedOutputArrivesWholeAndInOrderUpToTheEnd) {
  const int kLines = 120;
  std::string stream, expected;
  for (int i = 0; i < kLines; ++i) {
    stream += "output l" + std::to_string(i) + (i % 3 == 0 ? "\nsleep 1\n" : "\n");
    expected += "l" + std::to_string(i) + "\n";
  }
  configure("stop m.PROG 1 1 0 A||M\n" + stream + "stop m.PROG 1 2 0 B||M\n" + stream + "exit 0\n");
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_OVER)) << boxes();
  EXPECT_EQ(host.stops.back(), "m.PROG:1:2");
  EXPECT_EQ(joined(host.lines), expected);
  EXPECT_FALSE(cont(DEBUG_MODE_RUN));
  EXPECT_EQ(joined(host.lines), expected + expected);
  // The same lines came through the run-time's standard output, whole and
  // in order, the lines of one read in one text.
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_EQ(joined(host.posted).find(expected + expected), 0u) << joined(host.posted);
  EXPECT_LT(host.posted.size(), static_cast<size_t>(kLines));
  for (const char* fault : {"lateexit", "latesock"}) {
    SCOPED_TRACE(fault);
    host.lines.clear();
    Cfg_ListClear("Debug");
    configure("stop m.PROG 1 1 0 A||M\n" + stream + "exit 0\n", {fault});
    ASSERT_NE(core.StartSession(true), nullptr) << boxes();
    EXPECT_FALSE(cont(DEBUG_MODE_RUN));
    EXPECT_EQ(core.Queue(), nullptr);
    EXPECT_EQ(joined(host.lines), expected);
    ASSERT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  }
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

TEST_F(DebugSession, BreakpointsAreUploadedOncePerFileAndStopARun) {
  configure(kScript);
  new CfgBreakpoint(&host.breakpoints, "main.PROG", 2, 2);
  new CfgBreakpoint(&host.breakpoints, "main.PROG", 1, 12);
  new CfgBreakpoint(&host.breakpoints, "srv://other.PROG", 1, 1);
  ASSERT_NE(core.StartSession(false), nullptr) << boxes();
  // A server file cannot be translated in a local session: left out.
  EXPECT_NE(log().find("SET_BREAKPT 2 main.PROG:1:12 main.PROG:2:2"), std::string::npos) << log();
  ASSERT_TRUE(cont(DEBUG_MODE_RUN)) << boxes();
  EXPECT_EQ(joined(host.stops), "main.PROG:2:2\n");
  // A breakpoint set while stopped goes up with the next CONT.
  new CfgBreakpoint(&host.breakpoints, "main.PROG", 1, 11);
  host.breakpoints.pending = 1;
  ASSERT_TRUE(cont(DEBUG_MODE_RUN)) << boxes();
  EXPECT_NE(log().find("SET_BREAKPT 3 main.PROG:1:11 main.PROG:1:12 main.PROG:2:2"), std::string::npos) << log();
  EXPECT_EQ(host.stops.back(), "main.PROG:1:12");
  EXPECT_FALSE(cont(DEBUG_MODE_RUN));
}

TEST_F(DebugSession, VariablesAreFetchedExpandedAndSet) {
  configure(kScript);
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  DebugVariableTarget target{core};
  NoMeasure measure;
  VariableRowList rows(target, measure);
  EXPECT_TRUE(target.IsStopped());
  ASSERT_TRUE(core.Cmd_GET_ELEMENTS(rows, nullptr, -1)) << boxes();
  ASSERT_EQ(rows.GetItemCount(), 2);
  Variable* count = rows.GetRowVariable(0);
  Variable* rec = rows.GetRowVariable(1);
  EXPECT_EQ(count->GetName(), "count");
  EXPECT_EQ(count->GetValueText(), "1");
  ASSERT_TRUE(rec->IsContainer());
  ASSERT_TRUE(core.Cmd_GET_ELEMENTS(rows, rec, -1));
  Variable* name = static_cast<VariableContainer*>(rec)->GetFirstChild();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetValueText(), "alpha");
  ASSERT_TRUE(name->SetValue("beta"));
  ASSERT_TRUE(target.SetElement(*name));
  EXPECT_NE(log().find("SET_ELEMENT name = beta"), std::string::npos) << log();
  // The next stop reports the changed tree.
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_OVER));
  ASSERT_TRUE(core.Cmd_GET_ELEMENTS(rows, nullptr, -1));
  EXPECT_EQ(rows.GetRowVariable(0)->GetValueText(), "1");
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_INTO));
  ASSERT_TRUE(core.Cmd_GET_ELEMENTS(rows, nullptr, -1));
  EXPECT_EQ(rows.GetRowVariable(0)->GetValueText(), "2");
  EXPECT_TRUE(rows.GetRowVariable(0)->TestFlag(Variable_CHANGED));
}

TEST_F(DebugSession, HaltStopsARunAndTerminateEndsSessionAndProcess) {
  configure(
      "stop m.PROG 1 1 0 A||M\n"
      "spin 60000\n"  // far beyond the wait below: the halt ends it
      "stop m.PROG 1 2 0 B||M\n"
      "sleep 30000\n"
      "stop m.PROG 1 3 0 C||M\n");
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  QTimer::singleShot(300, [this] { core.Cmd_BREAK(); });
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(cont(DEBUG_MODE_RUN)) << boxes();
  EXPECT_EQ(host.stops.back(), "m.PROG:1:2");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(vtest::kEventWaitMs));
  // Terminate while the program runs cancels the pending exchange; the
  // session ends and the deaf run-time is stopped by a signal.
  QTimer::singleShot(300, [this] {
    EXPECT_TRUE(core.SessionWaiting());
    core.CancelPending();
  });
  EXPECT_FALSE(cont(DEBUG_MODE_RUN));
  EXPECT_EQ(core.Queue(), nullptr);
  EXPECT_EQ(joined(host.warnings), "The current debug session has been terminated.\n");
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_NE(joined(host.posted).find("Process terminated with exit code 143 (0x8f)."), std::string::npos)
      << joined(host.posted);
}

// Terminate at a stop ends the session; the run-time, told by the closed
// connection, ends with exit code 0, and the Debug tab says that the
// session was terminated, not that the program ended with code 0. A program
// that ends by itself still reports its exit code.
TEST_F(DebugSession, TerminateIsReportedAsAStopNotAsExitCodeZero) {
  configure("stop m.PROG 1 1 0 A||M\noutput hello\nstop m.PROG 1 2 0 B||M\n");
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_INTO)) << boxes();  // the Debug tab holds text now
  core.LocalRuns().StoppedByUser();
  core.EndSession();
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  ASSERT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(joined(host.posted).find("exit code"), std::string::npos) << joined(host.posted);
  ASSERT_FALSE(host.posted.empty());
  EXPECT_EQ(host.posted.back(), "\nThe current debug session has been terminated.");
  EXPECT_EQ(Debug_StopLine(false), "The current debug session has been terminated.");
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

// A run-time killed while the program stands at a stop ends the session as
// its death during a run does: nothing is left to step, and the call stack
// of the dead program goes.
TEST_F(DebugSession, ARunTimeKilledWhileStoppedEndsTheSession) {
  configure(kScript);
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  EXPECT_EQ(joined(host.stack), "MAIN: LET A = 1\n");
  const std::string started = "started: pid ";
  const size_t at = log().rfind(started);
  ASSERT_NE(at, std::string::npos) << log();
  ASSERT_EQ(kill(std::atoi(log().c_str() + at + started.size()), SIGKILL), 0);
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_EQ(core.Queue(), nullptr);
  EXPECT_EQ(joined(host.warnings), "The current debug session has been terminated.\n");
  EXPECT_TRUE(host.stack.empty()) << joined(host.stack);
  ASSERT_TRUE(wait_for([&] { return joined(host.posted).find("exit code 137 (0x89).") != std::string::npos; }))
      << joined(host.posted);
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

TEST_F(DebugSession, ARunTimeThatIgnoresSigtermIsKilled) {
  configure("stop m.PROG 1 1 0 A||M\nsleep 30000\nstop m.PROG 1 2 0 B||M\n", {"ignoreterm"});
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  QTimer::singleShot(200, [this] { core.CancelPending(); });
  EXPECT_FALSE(cont(DEBUG_MODE_RUN));
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_NE(joined(host.posted).find("exit code 137 (0x89)."), std::string::npos) << joined(host.posted);
}

// A core that goes with its session stopped ends that session: its
// run-time has ended and is reaped, and its threads have ended, before the
// core is gone. Another core knows nothing of that session.
TEST_F(DebugSession, ACoreThatGoesStopsItsRunTimeAndEndsItsThreads) {
  configure("stop m.PROG 1 1 0 A||M\nstop m.PROG 1 2 0 B||M\n");
  long pid = 0;
  {
    DebugCore other;
    RecordingHost other_host(other);
    other_host.debug.CurrentSession = host.debug.CurrentSession;
    other.SetHost(&other_host);
    ASSERT_NE(other.StartSession(true), nullptr) << boxes();
    EXPECT_EQ(other_host.stops, (std::vector<std::string>{"m.PROG:1:1"}));
    EXPECT_EQ(core.Queue(), nullptr);
    const std::string started = "started: pid ";
    const size_t at = log().rfind(started);
    ASSERT_NE(at, std::string::npos) << log();
    pid = std::atol(log().c_str() + at + started.size());
    // Its host goes first; unplugged, no thread calls it any more.
    other.SetHost(nullptr);
  }
  ASSERT_GT(pid, 0);
  errno = 0;
  EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

TEST_F(DebugSession, FaultsEndInTheirTextWithoutHanging) {
  struct Case {
    const char* fault;
    bool starts;           // the session survives the start
    const char* box_text;  // part of the boxes shown
  } cases[] = {
      {"exit3", false, "[Local Debug Session [16]]"},
      {"noconnect", false, "[Local Debug Session [16]]"},
      {"cutloc", false, "Protocol"},
      {"nonul", false, "[Local Debug Session [16]]"},
      {"hugelen", false, "exceeds the limit"},
      {"reply9", true, "invalid reply code 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sink.boxes.clear();
    host.posted.clear();
    host.ended = 0;
    Cfg_ListClear("Debug");
    configure(kScript, {c.fault});
    SrvQueue* q = core.StartSession(true);
    EXPECT_EQ(q != nullptr, c.starts) << boxes();
    if (q) {
      EXPECT_FALSE(cont(DEBUG_MODE_STEP_OVER));
    }
    EXPECT_NE(boxes().find(c.box_text), std::string::npos) << boxes();
    if (core.Queue()) core.EndSession();
    ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
    if (std::string(c.fault) == "exit3") {
      EXPECT_EQ(joined(host.posted), "Process terminated with exit code 3 (0x3).\n");
    }
    EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  }
  // A run-time that does not answer: Halt brings the stop it owes and no
  // reply of the one-way BREAK is taken for the CONT's answer ...
  Cfg_ListClear("Debug");
  sink.boxes.clear();
  host.ended = 0;
  configure(kScript, {"stall"});
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  QTimer::singleShot(300, [this] { core.Cmd_BREAK(); });
  EXPECT_TRUE(cont(DEBUG_MODE_STEP_OVER)) << boxes();
  EXPECT_EQ(host.stops.back(), "main.PROG:1:10");
  EXPECT_EQ(boxes(), "");
  EXPECT_NE(log().find("BREAK"), std::string::npos) << log();
  core.EndSession();
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  // ... and Terminate ends the wait and the session.
  Cfg_ListClear("Debug");
  configure(kScript, {"stall"});
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  QTimer::singleShot(300, [this] { core.CancelPending(); });
  EXPECT_FALSE(cont(DEBUG_MODE_STEP_OVER));
  EXPECT_EQ(core.Queue(), nullptr);
  // ... also when it comes while the command has no request out (between
  // the breakpoints' reply and the run): the program is not let run.
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  Cfg_ListClear("Debug");
  configure(kScript, {});
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  auto continues = [this] {
    size_t n = 0;
    for (size_t at = log().find("CONT mode="); at != std::string::npos; at = log().find("CONT mode=", at + 1)) ++n;
    return n;
  };
  const size_t continues_before = continues();
  core.CancelPending();
  EXPECT_FALSE(cont(DEBUG_MODE_RUN));
  EXPECT_EQ(core.Queue(), nullptr);
  EXPECT_EQ(continues(), continues_before) << log();
  // ... and when it comes while the stop is shown: the session ends there.
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  Cfg_ListClear("Debug");
  configure(kScript, {});
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  host.on_stop = [this] { core.CancelPending(); };
  EXPECT_FALSE(cont(DEBUG_MODE_STEP_OVER));
  host.on_stop = nullptr;
  EXPECT_EQ(core.Queue(), nullptr);
}

// A local run-time that never connects back, or connects and never sends
// its first stop, ends the start at the session's limit with the failed
// communication; Terminate ends either wait at once.
TEST_F(DebugSession, ASilentRunTimeEndsTheStartAtItsLimitOrAtTerminate) {
  struct Case {
    const char* fault;
    bool terminate;  // else the limit ends the wait
  } cases[] = {{"hidden", false}, {"mute", false}, {"hidden", true}, {"mute", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + (c.terminate ? " terminated" : " at the limit"));
    Cfg_ListClear("Debug");
    sink.boxes.clear();
    host.ended = 0;
    configure(kScript, {c.fault});
    // A limit far beyond the test's patience where Terminate ends the wait;
    // a mute run-time connects well within its limit, on a busy machine too.
    const bool mute = std::string(c.fault) == "mute";
    const int limit_ms = c.terminate ? 600000 : mute ? 5000 : 1000;
    core.start_wait_ms = limit_ms;
    QObject scope;
    if (c.terminate) QTimer::singleShot(700, &scope, [this] { core.CancelPending(); });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(core.StartSession(true), nullptr);
    const auto took = std::chrono::steady_clock::now() - begin;
    if (!c.terminate) {
      EXPECT_GE(took, std::chrono::milliseconds(limit_ms));
    }
    EXPECT_LT(took, std::chrono::milliseconds(vtest::kEventWaitMs));
    EXPECT_EQ(boxes(),
              "[Local Debug Session [16]] The current local debug session cannot be started:\nFailed to establish "
              "inter-process communication.\n\n");
    EXPECT_EQ(core.Queue(), nullptr);
    if (mute && !c.terminate) {
      EXPECT_NE(log().find("connected"), std::string::npos) << log();
    }
    // The run-time the session gave up on is ended with it.
    ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
    EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  }
}

// A run-time that stops in the middle of a message and stays silent: the
// wait for the rest ends at the session's limit with the link's report,
// and the session ends; Terminate ends the wait at once, however far off
// the limit.
TEST_F(DebugSession, AMessageThatStopsPartWayEndsTheSessionAtItsLimitOrAtTerminate) {
  for (bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "terminated" : "at the limit");
    Cfg_ListClear("Debug");
    sink.boxes.clear();
    host.warnings.clear();
    host.ended = 0;
    vtest::write_file(dir.file("log"), "");
    configure(kScript, {"halfframe"});
    const int limit_ms = terminate ? 600000 : 1000;
    core.message_wait_ms = limit_ms;
    ASSERT_NE(core.StartSession(true), nullptr) << boxes();
    QObject scope;
    if (terminate) QTimer::singleShot(300, &scope, [this] { core.CancelPending(); });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(cont(DEBUG_MODE_STEP_INTO));
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::milliseconds(vtest::kEventWaitMs));
    if (terminate) {
      EXPECT_EQ(boxes(), "");
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(limit_ms));
      EXPECT_NE(boxes().find("Unable to receive server message (10):\nThe message stopped part way"), std::string::npos)
          << boxes();
    }
    EXPECT_NE(log().find("half a frame"), std::string::npos) << log();
    EXPECT_EQ(core.Queue(), nullptr);
    EXPECT_EQ(joined(host.warnings), "The current debug session has been terminated.\n");
    ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
    EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
  }
}

// A Terminate that comes as the run-time connects, once the connection is
// taken and before the start waits for the first stop, ends the start too:
// it waited for the silent run-time's end before.
TEST_F(DebugSession, ATerminateAsTheRunTimeConnectsEndsTheStart) {
  configure(kScript, {"mute"});
  core.start_wait_ms = 600000;  // far beyond the test's patience
  bool asked = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    SrvQueue* q = core.Queue();
    if (asked || q == nullptr || !(q->flags & SrvQueue::SrvQueue_SUCCESS) || core.SessionWaiting()) return;
    asked = true;
    core.CancelPending();
  });
  poll.start();
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(core.StartSession(true), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(vtest::kEventWaitMs));
  poll.stop();
  EXPECT_TRUE(asked);
  EXPECT_EQ(boxes(),
            "[Local Debug Session [16]] The current local debug session cannot be started:\nFailed to establish "
            "inter-process communication.\n\n");
  ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
  EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
}

TEST_F(DebugSession, StartFailuresShowTheirBoxes) {
  // No session chosen.
  host.debug.CurrentSession = -1;
  EXPECT_EQ(core.StartSession(true), nullptr);
  // A chosen entry that does not exist.
  host.debug.CurrentSession = 5;
  EXPECT_EQ(core.StartSession(true), nullptr);
  // A run-time that cannot be executed.
  Sys_RegSet("Directories", "bin", dir.path().c_str());
  configure(kScript);
  EXPECT_EQ(core.StartSession(true), nullptr);
  ASSERT_EQ(sink.boxes.size(), 3u) << boxes();
  EXPECT_EQ(sink.boxes[0].caption, "Debug Session [1]");
  EXPECT_EQ(sink.boxes[1].caption, "Debug Session [2]");
  EXPECT_EQ(sink.boxes[2].caption, "Local Debug Session [15]");
  EXPECT_NE(sink.boxes[2].text.find("Executable File: \"" + dir.path() + "/zazovadi\""), std::string::npos);
  EXPECT_EQ(core.Queue(), nullptr);
  EXPECT_EQ(net.Head(), nullptr);
}

TEST_F(DebugSession, AStopNoDocumentShowsIsLookedUpOnce) {
  configure(kScript);
  host.show_result = DebugShown::NO_DOCUMENT;
  ASSERT_NE(core.StartSession(true), nullptr) << boxes();
  EXPECT_EQ(core.UnshownFile(), "main.PROG");
  EXPECT_EQ(host.stack_shown, 1);
  ASSERT_TRUE(cont(DEBUG_MODE_STEP_OVER));
  EXPECT_EQ(host.open_names, (std::vector<std::string>{"main.PROG", "(not looked up)"}));
}

TEST_F(DebugSession, OutputLosesControlBytesAndFinishedRunsAreDropped) {
  // ESC and NUL never reach the Debug tab; 0x80-0x9F only while the tab
  // shows enhancement characters.
  const std::string script =
      "stop m.PROG 1 1 0 A||M\noutput a\x1b[1mb\x85\x9f"
      "c\nstop m.PROG 1 2 0 B||M\n";
  for (bool enhancements : {false, true}) {
    SCOPED_TRACE(enhancements);
    host.enhancements = enhancements;
    host.lines.clear();
    host.posted.clear();
    host.ended = 0;
    Cfg_ListClear("Debug");
    configure(script);
    ASSERT_NE(core.StartSession(true), nullptr) << boxes();
    ASSERT_TRUE(cont(DEBUG_MODE_STEP_OVER)) << boxes();
    // Reply lines pass the code-set conversion first, which turns the C1
    // bytes into blanks; the pipe's bytes arrive as they are.
    EXPECT_EQ(joined(host.lines), "a[1mb  c\n");
    const std::string expected = enhancements ? "a[1mbc"
                                              : "a[1mb\x85\x9f"
                                                "c";
    core.EndSession();
    ASSERT_TRUE(wait_for([&] { return host.ended > 0; }));
    // The same line came through the run-time's standard output.
    EXPECT_NE(joined(host.posted).find(expected + "\n"), std::string::npos) << joined(host.posted);
    // A run whose process and threads are done is dropped without waiting
    // for every run.
    EXPECT_TRUE(wait_for([this] { return core.LocalRuns().DropFinished() == 0; }));
  }
}

TEST_F(DebugSession, ARemoteSessionRunsThroughTheProgramServer) {
  vtest::TempDir tree;
  vtest::write_file(tree.file("main.PROG"), "program");
  vtest::StandIn server("progserver", {"--root", tree.path()});
  Cfg_ListClear("Server");
  Test_ListServer("localhost", server.service());
  configure(kScript);
  std::string entry = Cfg_ListGet("Debug", 0);
  Cfg_PutInt(entry.c_str(), "ServerIndex", 1);
  Cfg_PutString(entry.c_str(), "Environment", "WHO=$L HOST=$H");
  Cfg_PutString(entry.c_str(), "TtyDevice", "/dev/null");
  // Two breakpoints in one server file cost one translation.
  new CfgBreakpoint(&host.breakpoints, "localhost://main.PROG", 2, 2);
  new CfgBreakpoint(&host.breakpoints, "localhost://main.PROG", 1, 12);
  ASSERT_NE(core.StartSession(true), nullptr) << boxes() << server.log();

  const std::string slog = server.log();
  EXPECT_NE(slog.find("# remote-debug dir=\"\" tty=\"/dev/null\" command=[--script][" + dir.file("s.txt") +
                      "][--log][" + dir.file("log") + "][main] environment=[WHO=alice][HOST=localhost]"),
            std::string::npos)
      << slog;
  size_t translations = 0;
  for (size_t at = slog.find("# translate \"main.PROG\""); at != std::string::npos;
       at = slog.find("# translate", at + 1))
    ++translations;
  EXPECT_EQ(translations, 1u) << slog;
  EXPECT_NE(log().find("SET_BREAKPT 2 main.PROG:1:12 main.PROG:2:2"), std::string::npos) << log();
  // The stop's file is located on the server and named by its server path.
  EXPECT_NE(slog.find("# locate \"main.PROG\""), std::string::npos) << slog;
  EXPECT_EQ(host.open_names.back(), "localhost://main.PROG");
  EXPECT_EQ(joined(host.stack), "MAIN: LET A = 1\n");

  ASSERT_TRUE(cont(DEBUG_MODE_RUN)) << boxes();
  EXPECT_EQ(host.stops.back(), "main.PROG:2:2");
  // Its document shows the file now: the server is not asked again.
  EXPECT_EQ(host.open_names.back(), "(not looked up)");
  size_t locates = 0;
  for (size_t at = server.log().find("# locate"); at != std::string::npos; at = server.log().find("# locate", at + 1))
    ++locates;
  EXPECT_EQ(locates, 1u) << server.log();
  // Output of a remote run arrives as reply lines only.
  EXPECT_EQ(joined(host.lines), "one\ntwo\nthree\n");
  core.EndSession();
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

}  // namespace
