/*
 * Tests how failed checks are handled. The default handler shows a box naming the expression and
 * the file's base name, writes a debugger trace line and ends the process with code 1 through the
 * recording sink. A rescuer set with Sys_SetRescuer writes auto-save copies before the box, and a
 * check that fails during that rescue ends the process without rescuing again. With
 * Sys_ThrowAssertHandler installed, SYS_ASSERT and SYS_FAIL throw SysAssertError instead, which
 * lets the main-window check be caught. Each test puts back the handler, rescuer and diagnostics
 * state it changed.
 */
#include "workbench/base/sysassert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/base/diag.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"

namespace {

TEST(SysAssert, FatalHandlerShowsFileNameOnlyAndEndsWithCode1) {
  RecordingSink sink;
  Diag_Reset();
  // Even with S at level 0 the failure writes its trace line, prefixed "S0:".
  Diag_Setup("S0", nullptr);
  try {
    // Only the part after the last backslash, "mainfrm.cpp", appears in the box and the trace.
    Sys_AssertFailed("!m_pMainFrame", "C:\\src\\shell\\mainfrm.cpp", 42);
    // Reached only if the handler returns.
    FAIL() << "returned";
  } catch (const ProcessEnded& end) {
    EXPECT_EQ(end.code, 1);
  }
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text,
            "Assertion Failed:\n\n!m_pMainFrame\nFile \"mainfrm.cpp\", line 42\n\n"
            "The program will be aborted immediately.");
  EXPECT_TRUE(sink.boxes[0].style & SHELL_MB_ICONSTOP);
  EXPECT_EQ(sink.boxes[0].caption, "tessarine");
  EXPECT_EQ(sink.debug, "S0: Assertion failed: !m_pMainFrame, file mainfrm.cpp, line 42\n");
  Diag_Reset();
}

// Before the box, the changed documents are written as auto-save copies,
// named in the box and the log; a check that fails while they are written
// ends the process without a second rescue.
TEST(SysAssert, FatalHandlerWritesTheAutoSaveCopiesFirstAndOnlyOnce) {
  struct Rescuer : SysRescuer {
    std::vector<std::string> WriteRescueCopies() override {
      ++calls;
      // The inner failure calls Sys_AssertFailed again during the rescue; it must end the process
      // without calling WriteRescueCopies a second time.
      if (fail_inside) Sys_AssertFailed("col <= data_columns", "txtline.cpp", 116);
      return {"/home/u/.local/state/varnica/AutoSave/Prog1.9F3A.AutoSave", "/tmp/notes.txt.77.AutoSave"};
    }
    int calls = 0;
    bool fail_inside = false;
  } rescuer;
  RecordingSink sink;
  Diag_Reset();
  SysRescuer* previous = Sys_SetRescuer(&rescuer);
  EXPECT_THROW(Sys_AssertFailed("m_Program", "progdoc.cpp", 9), ProcessEnded);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text,
            "Assertion Failed:\n\nm_Program\nFile \"progdoc.cpp\", line 9\n\n"
            "The program will be aborted immediately.\n\nYour changes were saved as auto-save copies:\n"
            "   /home/u/.local/state/varnica/AutoSave/Prog1.9F3A.AutoSave\n   /tmp/notes.txt.77.AutoSave");
  // Each copy written also gets its own debugger line.
  EXPECT_NE(sink.debug.find("*** Auto-save copy written: /tmp/notes.txt.77.AutoSave"), std::string::npos) << sink.debug;

  sink.boxes.clear();
  rescuer.fail_inside = true;
  EXPECT_THROW(Sys_AssertFailed("m_Program", "progdoc.cpp", 9), ProcessEnded);
  // The outer failure called the rescuer once (calls goes from 1 to 2); the inner failure did not.
  EXPECT_EQ(rescuer.calls, 2);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text.rfind("Assertion Failed:\n\ncol <= data_columns", 0), 0u) << sink.boxes[0].text;
  EXPECT_EQ(sink.boxes[0].text.find("auto-save"), std::string::npos);
  // The guard is down again for the next failure.
  rescuer.fail_inside = false;
  EXPECT_THROW(Sys_AssertFailed("m_Program", "progdoc.cpp", 9), ProcessEnded);
  EXPECT_EQ(rescuer.calls, 3);
  Sys_SetRescuer(previous);
  Diag_Reset();
}

TEST(SysAssert, ThrowingHandlerAndMacro) {
  // This handler turns a failed check into a SysAssertError exception.
  SysAssertHandler previous = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
  int value = 3;
  EXPECT_NO_THROW(SYS_ASSERT(value == 3));
  try {
    SYS_FAIL("index out of range");
    FAIL() << "no throw";
  } catch (const SysAssertError& e) {
    // SYS_FAIL checks !"message", so that text is the reported expression, and the file is
    // reported by base name only.
    EXPECT_EQ(e.expr, "!\"index out of range\"");
    EXPECT_EQ(e.file, "sysassert_test.cpp");
  }
  Sys_SetAssertHandler(previous);
}

TEST(SysAssert, SecondMainWindowIsACheckFailure) {
  SysAssertHandler previous = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
  int a = 0, b = 0;
  // Clearing first stops a window left by another test from failing the first set.
  Sys_ClearMainWindow();
  Sys_SetMainWindow(&a);
  EXPECT_EQ(Sys_GetMainWindow(), &a);
  try {
    Sys_SetMainWindow(&b);
    FAIL() << "no throw";
  } catch (const SysAssertError& e) {
    // The expression is named after the local in Sys_SetMainWindow.
    EXPECT_EQ(e.expr, "!hwndMain");
  }
  Sys_ClearMainWindow();
  Sys_SetAssertHandler(previous);
}

}  // namespace
