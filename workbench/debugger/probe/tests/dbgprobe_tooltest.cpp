// dbgprobe against the stand-in run-time: a session set up from its command
// line, steps, the call stack, the Variables rows with a record expanded, an
// edited value, Terminate and the Debug tab; its failures and exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

class DbgProbe : public ::testing::Test {
 protected:
  // A program file of three lines (numbered 1 to 3, segment 0) and a script
  // that stops on them.
  void SetUp() override {
    vtest::write_file(dir.file("p.txt"), "PRINT 1\nLET A=2\nPRINT A\n");
    vtest::RunResult r = vtest::run("store", {"-o", dir.file("p"), dir.file("p.txt")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string prog = dir.file("p.PROG");
    vtest::write_file(dir.file("s.txt"),
                      "var count I 1\n"
                      "var rec T REC\n"
                      "var rec.name X alpha\n"
                      "stop " +
                          prog +
                          " 0 1 0 PRINT 1||MAIN\n"
                          "print one\n"
                          "stop " +
                          prog +
                          " 0 2 0 LET A=2||MAIN\n"
                          "stop " +
                          prog + " 0 3 0 PRINT A||MAIN\n");
  }

  vtest::RunResult probe(std::vector<std::string> args, const std::string& fault = "",
                         int timeout_seconds = vtest::kRunSeconds) {
    const std::string faults = fault.empty() ? "" : " --fault " + fault;
    args.insert(args.begin(), {"setup", "--script " + dir.file("s.txt") + " --log " + dir.file("log") + faults + " p"});
    vtest::RunOptions options;
    options.timeout_seconds = timeout_seconds;
    options.env["VARNICA_REGISTRY"] = dir.path();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    return vtest::run("dbgprobe", args, options);
  }

  vtest::TempDir dir;
};

TEST_F(DbgProbe, StepsShowsTheStackAndVariablesAndEditsAValue) {
  vtest::RunResult r = probe({"into", "over", "stack", "vars", "rec", "set", "count", "5", "terminate"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string p = dir.file("p.PROG");
  EXPECT_EQ(r.out, "stop " + p +
                       " 0 1\n"
                       "stop " +
                       p +
                       " 0 2\n"
                       "  MAIN: LET A=2\n"
                       "  count INTEGER 1\n"
                       "  rec TYPE REC\n"
                       "    name STRING alpha\n"
                       "count = 5\n"
                       "ended\n"
                       "| one\n"
                       "| \n"
                       // Terminate stopped the program: not an exit code 0
                       "| The current debug session has been terminated.\n");
  EXPECT_NE(vtest::read_file(dir.file("log")).find("SET_ELEMENT count = 5"), std::string::npos);
}

TEST_F(DbgProbe, FailuresAndWrongCommandLinesSetTheExitCode) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* out;  // part of what it prints
  } cases[] = {
      {{"into", "vars", "nothing"}, 1, "no variable nothing\n"},
      {{"into", "set", "count", "x"}, 1, "beep\n"},
      {{"jump"}, 2, ""},
      {{"vars"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    vtest::RunResult r = probe(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

// A session whose command names no script runs nothing; the Debug tab says
// what the stand-in wants, so a user who set it up by hand knows what to add.
TEST_F(DbgProbe, ASessionWithoutAScriptSaysWhatTheStandInWants) {
  vtest::RunOptions options;
  options.env["VARNICA_REGISTRY"] = dir.path();
  options.env["QT_QPA_PLATFORM"] = "offscreen";
  vtest::RunResult r = vtest::run("dbgprobe", {"setup", "p", "run"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("| zazovadi: this stand-in run-time runs no program; it plays a script of stops given with "
                       "--script FILE\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("| Process terminated with exit code 0 (0x0).\n"), std::string::npos) << r.out;
}

// A run-time whose link resets as it is sent a new value: the edit is
// refused with its beep, and the probe says that the session has ended in
// place of reading the rows that went with it.
TEST_F(DbgProbe, ALinkThatResetsDuringSetEndsTheSessionAndIsSaidSo) {
  vtest::RunResult r = probe({"into", "set", "count", "5", "stack"}, "setreset");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("beep\nset count: the debug session has ended\n"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("count = "), std::string::npos) << r.out;
  EXPECT_NE(vtest::read_file(dir.file("log")).find("connection reset"), std::string::npos);
}

// A run-time that stops in the middle of a message and stays silent: the
// wait for the rest ends at the link's limit with the link's report, and
// Terminate ends it at once, however far off the limit.
TEST_F(DbgProbe, AMessageThatStopsPartWayEndsAtTheLimitOrAtTerminate) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int limit_ms;
    int exit_code;
    const char* says;
  } cases[] = {
      {"at the limit",
       {"message-wait", "1000", "into", "into"},
       1000,
       1,
       "General Failure: Unable to receive server message (10):\nThe message stopped part way: nothing more of it "
       "came within 1 seconds.\n"},
      {"at Terminate", {"message-wait", "600000", "into", "terminate", "500", "into"}, 0, 0, "ended\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vtest::write_file(dir.file("log"), "");
    const auto begin = std::chrono::steady_clock::now();
    // The run-time stays silent for a minute: a probe that waits for it
    // is killed first.
    vtest::RunResult r = probe(c.args, "halfframe", vtest::kEventWaitMs / 1000);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_GE(took, std::chrono::milliseconds(c.limit_ms));
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(vtest::read_file(dir.file("log")).find("half a frame"), std::string::npos);
    // The second step ended the session: no stop of it is printed.
    EXPECT_EQ(r.out.find(" 0 2\n"), std::string::npos) << r.out;
  }
}

}  // namespace
