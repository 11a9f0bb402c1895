/*
 * Tests the diagnostics module through a RecordingSink that captures boxes, debugger output and
 * files asked to be opened, and that throws ProcessEnded instead of ending the process. Each test
 * starts and ends with Diag_Reset, so trace flags, the log stream and the quiet setting never
 * carry over from one test to the next. The tests cover how trace flags set levels per letter,
 * where traces and log lines go, which log file names open, how error boxes are written, the hex
 * dump layout, and fatal errors with their crash log. DiagFatal also saves and restores the
 * working directory, because its tests change into temporary directories that may be removed.
 */
#include "workbench/base/diag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/testsupport.h"
#include "workbench/base/tests/shelltest.h"

namespace {

class Diag : public ::testing::Test {
 protected:
  // Resetting on both sides keeps one test's flags or open log from changing the next test's
  // result.
  void SetUp() override { Diag_Reset(); }
  void TearDown() override { Diag_Reset(); }

  // Reads what was written to a log stream so far.
  static std::string contents(FILE* f) {
    // Flushing first makes buffered writes visible to ftell and fread.
    fflush(f);
    long end = ftell(f);
    std::string text(static_cast<size_t>(end), '\0');
    rewind(f);
    size_t n = fread(text.data(), 1, text.size(), f);
    text.resize(n);
    // Moving back to the end lets later writes append after the text already read, so each call
    // sees everything written so far.
    fseek(f, 0, SEEK_END);
    return text;
  }

  // Built with the fixture, it installs itself as the shell sink and puts the previous sink back
  // when destroyed.
  RecordingSink sink;
};

TEST_F(Diag, FlagsSetLevelsPerLetter) {
  struct Case {
    const char* flags;
    int letter;
    int level;
    bool enabled;
  };
  // Order matters: "*1Q5" sets every letter to 1 and then Q to 5, while in "Q5*1" the later "*1"
  // lowers Q again, so Q at level 2 is off; lowercase "q5" leaves Q off, and '@' and 'a' stay off
  // even under "*9".
  const Case cases[] = {
      {"Q", 'Q', 1, true},     {"Q", 'Q', 2, false},   {"Q", 'A', 1, false},   {"Q0", 'Q', 1, false},
      {"q5", 'Q', 1, false},   {"*1Q5", 'Q', 5, true}, {"*1Q5", 'A', 1, true}, {"*1Q5", 'A', 2, false},
      {"Q5*1", 'Q', 2, false}, {"*", 'Z', 1, true},    {"x9S3", 'S', 3, true}, {"A300", 'A', 44, true},
      {"A200", 'A', 1, false}, {"", 'S', 0, true},     {"*9", '@', 0, false},  {"*9", 'a', 0, false},
  };
  for (const Case& c : cases) {
    // With no log stream, traces go to the debugger output.
    Diag_Setup(c.flags, nullptr);
    EXPECT_EQ(Diag_TraceEnabled(c.letter, c.level), c.enabled)
        << "flags " << c.flags << " letter " << char(c.letter) << " level " << c.level;
  }
}

TEST_F(Diag, TracesGoToTheLogOrTheDebuggerOutput) {
  Diag_Setup("Q2", nullptr);
  // The leading line feed is written before the "Q2: " prefix and a line feed is added at the end;
  // the level 3 trace is above Q2 and writes nothing.
  Diag_Trace('Q', 2, "\nstep %d", 7);
  Diag_Trace('Q', 3, "not shown");
  EXPECT_EQ(sink.debug, "\nQ2: step 7\n");

  FILE* log = tmpfile();
  ASSERT_NE(log, nullptr);
  // Setting up with a stream writes a header at once, starting "\n** " and naming the flags.
  Diag_Setup("Q2", log);
  std::string header = contents(log);
  EXPECT_EQ(header.rfind("\n** ", 0), 0u);
  EXPECT_NE(header.find("   Flags = [Q2]\n\n"), std::string::npos);
  Diag_Trace('Q', 1, "\nrun %s", "x");
  Diag_WriteLog("plain");
  // Once a log is set, traces and plain lines go only to it, so the debugger output stays as it
  // was.
  EXPECT_EQ(contents(log).substr(header.size()), "\nQ1: run x\nplain\n");
  EXPECT_EQ(sink.debug, "\nQ2: step 7\n");
}

// The log file named in the profile: appended to when it is a regular
// file, made when it is a new name; a FIFO (which blocked the start for
// ever) or a folder gives no log.
TEST_F(Diag, TheLogFileIsARegularFileOpenedWithoutBlocking) {
  vtest::TempDir dir;
  vtest::write_file(dir.file("old.log"), "before\n");
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  struct Case {
    const char* name;
    bool opens;
    const char* after;  // the file's text after one line was logged
  } cases[] = {
      {"old.log", true, "before\nline\n"},
      {"new.log", true, "line\n"},
      {"pipe", false, nullptr},
      {"folder", false, nullptr},
  };
  for (const Case& c : cases) {
    FILE* log = Diag_OpenLogFile(dir.file(c.name).c_str());
    EXPECT_EQ(log != nullptr, c.opens) << c.name;
    if (log == nullptr) continue;
    Diag_Setup("", log);
    Diag_WriteLog("line");
    Diag_Setup("", nullptr);  // closes it
    EXPECT_EQ(vtest::read_file(dir.file(c.name)), c.after) << c.name;
  }
  // An empty name opens nothing.
  EXPECT_EQ(Diag_OpenLogFile(""), nullptr);
}

TEST_F(Diag, ErrorBoxesShowLinesAndLogOneLine) {
  Diag_Setup("", nullptr);
  // The box keeps the line feeds, while the debugger line joins the lines with spaces.
  Diag_GeneralFailure("first\nsecond\nthird %d", 3);
  Diag_ErrorBox("Open File [3]", "Cannot open %s", "a.prog");
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].caption, "General Failure");
  EXPECT_EQ(sink.boxes[0].text, "first\nsecond\nthird 3");
  EXPECT_TRUE(sink.boxes[0].style & SHELL_MB_ICONSTOP);
  EXPECT_EQ(sink.boxes[1].caption, "Open File [3]");
  EXPECT_EQ(sink.debug, "*** General Failure: first second third 3\n*** Open File [3]: Cannot open a.prog\n");

  // Quiet mode suppresses the box but still writes its debugger line.
  Diag_SetQuiet(1);
  Diag_ErrorBox("Explorer [1]", "quiet");
  EXPECT_EQ(sink.boxes.size(), 2u);
  EXPECT_NE(sink.debug.find("*** Explorer [1]: quiet\n"), std::string::npos);
}

TEST_F(Diag, HexDumpFillsTheLastLine) {
  unsigned char data[17];
  for (int i = 0; i < 16; ++i) data[i] = static_cast<unsigned char>('A' + i);
  data[3] = 0x0A;
  data[4] = 0x7F;
  data[5] = 0xE9;
  data[16] = 'z';
  Diag_HexDump("reply", data, 17);
  // Byte 0x10 starts the second line at offset "010"; its single byte is followed by 15 × 3 = 45
  // blanks, so the text column lines up with the full line above, and 0x0A, 0x7F and 0xE9 show as
  // dots.
  EXPECT_EQ(sink.debug,
            "(17 bytes) reply\n"
            "000: 41 42 43 0a 7f e9 47 48 49 4a 4b 4c 4d 4e 4f 50 |ABC...GHIJKLMNOP|\n"
            "010: 7a" +
                std::string(45, ' ') + " |z|\n");
  sink.debug.clear();
  Diag_HexDump("none", data, 0);
  // Zero bytes give only the heading line.
  EXPECT_EQ(sink.debug, "(0 bytes) none\n");
}

class DiagFatal : public Diag {
 protected:
  // The working directory is saved here and restored in TearDown, since the tests change into a
  // temporary directory.
  void SetUp() override {
    Diag::SetUp();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved = cwd;
  }
  void TearDown() override {
    EXPECT_EQ(chdir(saved.c_str()), 0);
    Diag::TearDown();
  }
  // The sink's end_process throws ProcessEnded, which carries the exit code back; -1 means
  // Diag_Fatal returned.
  int fatal() {
    try {
      Diag_Fatal("Bad state %d\nin %s", 5, "editor");
    } catch (const ProcessEnded& end) {
      return end.code;
    }
    return -1;
  }
  std::string saved;
  vtest::TempDir dir;
};

TEST_F(DiagFatal, WritesTheCrashLogAndOpensIt) {
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Diag_Setup("", nullptr);
  ASSERT_EQ(chdir("/"), 0);  // the path stays where it was first taken
  Diag_Setup("", nullptr);
  // A fatal error ends the process with code 1.
  EXPECT_EQ(fatal(), 1);

  std::string path = Diag_CrashLogPath();
  // 13 is the length of "/CrashLog.txt".
  EXPECT_EQ(path.substr(path.size() - 13), "/CrashLog.txt");
  std::string log = vtest::read_file(dir.file("CrashLog.txt"));
  EXPECT_EQ(log.rfind("QX Varnica IDE Crash Log from ", 0), 0u);
  EXPECT_NE(log.find("\n\nBad state 5\nin editor\n\nTo be able to reproduce this failure, it would be\n"
                     "very helpful if you briefly describe the situation\n"
                     "before the error occurred. Thank you very much.\n"),
            std::string::npos);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Fatal Error");
  EXPECT_NE(sink.boxes[0].text.find("logged to the file\n   " + path + "\n\nWhen you press"), std::string::npos);
  // The sink is asked to open the crash log once.
  EXPECT_EQ(sink.opened, std::vector<std::string>{path});

  sink.open_result = false;
  // When the log cannot be opened, a second box gives its name, so this call adds two boxes.
  EXPECT_EQ(fatal(), 1);
  ASSERT_EQ(sink.boxes.size(), 3u);
  EXPECT_NE(sink.boxes[2].text.find("could not be opened automatically"), std::string::npos);
  EXPECT_NE(sink.boxes[2].text.find("The name of the file is:\n   " + path), std::string::npos);
}

TEST_F(DiagFatal, WithoutACrashLogTheConditionIsShown) {
  std::string gone = dir.file("gone");
  // The crash log's directory is taken while inside "gone" and then removed, so the log cannot be
  // written.
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  Diag_Setup("", nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  EXPECT_EQ(fatal(), 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  const std::string& text = sink.boxes[0].text;
  EXPECT_EQ(text.rfind("A fatal error occurred which will cause the program to abort immediately.\n\n", 0), 0u);
  // 40 is the length of "\n\nError Condition:\nBad state 5\nin editor"; without a log the
  // condition itself ends the box.
  EXPECT_EQ(text.substr(text.size() - 40), "\n\nError Condition:\nBad state 5\nin editor");
  EXPECT_TRUE(sink.opened.empty());

  Diag_Reset();  // no set-up at all: no path
  sink.boxes.clear();
  EXPECT_EQ(fatal(), 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].text.find("Error Condition:\nBad state 5"), std::string::npos);
}

}  // namespace
