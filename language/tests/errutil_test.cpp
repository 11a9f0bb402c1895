/*
 * Tests the error reporter and the allocation helpers. Messages go out through a print callback
 * and user pointer held in an ErrContext, and the calls without a context use whichever one
 * err_use_context installed. The line set by err_set_line is echoed once, before the first message
 * about it, and only that message gets the "in line N" suffix; err_begin_source forgets which line
 * was reported. Errors and warnings are counted apart, and passing max_errors or failing an
 * allocation prints a FATAL line and exits with code 1.
 */
#include "language/errutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Appends each printed piece to the std::string behind the user pointer, so a test can compare the
// whole output at once.
void record(void* user, const char* text) { *static_cast<std::string*>(user) += text; }
// Death tests run the call in a child process and match its stderr, so the output has to go there
// rather than into a string.
void to_stderr(void*, const char* text) { std::fputs(text, stderr); }

class ErrorReport : public testing::Test {
 protected:
  void SetUp() override {
    // The context is installed first, so the two lines below set up this fixture's own context
    // through err_context().
    err_use_context(&errors);
    err_context()->print = record;
    err_context()->print_user = &printed;
  }
  // Uninstalling keeps later tests from reaching this fixture's context after it is destroyed.
  void TearDown() override { err_use_context(nullptr); }
  ErrContext errors{};
  std::string printed;
};

TEST_F(ErrorReport, NamesTheSourceLineOncePerLine) {
  err_set_line("YqDLL f(YqInt a, YqInt a)\n", 4);
  print_error("Argument name already defined");
  print_error("syntax error");
  // The echoed line still ends in a newline in the output below.
  err_set_line("YqDLL g(x", 9);  // last line of a file, no newline
  print_error("syntax error");
  // A warning on a line already reported is neither echoed nor given a suffix.
  print_warning("Unreferenced items");
  err_set_line("ITEMS: A, X2;\n", 10);
  print_warning("Item name reused");
  EXPECT_EQ(printed,
            "YqDLL f(YqInt a, YqInt a)\n"
            "*** Argument name already defined in line 4\n"
            "*** syntax error\n"
            "YqDLL g(x\n"
            "*** syntax error in line 9\n"
            "*** (WARNING) Unreferenced items\n"
            "ITEMS: A, X2;\n"
            "*** (WARNING) Item name reused in line 10\n");
  EXPECT_EQ(err_context()->error_count, 3);
  EXPECT_EQ(err_context()->warning_count, 2);
}

TEST_F(ErrorReport, ListingHasShownTheLineAlready) {
  // With listing set, the line is not echoed, but the first message still names it.
  err_context()->listing = 1;
  err_set_line("YqDLL f(YqInt a, YqInt a)\n", 4);
  print_error("Argument name already defined");
  print_error("syntax error");
  EXPECT_EQ(printed, "*** Argument name already defined in line 4\n*** syntax error\n");
}

TEST_F(ErrorReport, WithoutALineOnlyTheMessage) {
  print_error("No DLL functions found");
  err_set_line("x\n", 2);
  print_error("first");
  err_begin_source();  // a new file: its line 2 is a different line
  err_set_line("y\n", 2);
  print_error("second");
  EXPECT_EQ(printed, "*** No DLL functions found\nx\n*** first in line 2\ny\n*** second in line 2\n");
}

TEST_F(ErrorReport, StopsWhenTheMaximumIsExceeded) {
  err_context()->max_errors = 2;
  err_context()->print = to_stderr;
  print_error("one");
  print_error("two");
  EXPECT_EQ(err_context()->error_count, 2);
  // The message that passes the maximum is still printed before the FATAL line.
  EXPECT_EXIT(print_error("three"), testing::ExitedWithCode(1),
              "\\*\\*\\* three\n\\*\\*\\* \\(FATAL\\) Number of errors exceeds maximum\n");
}

// Two sources compiled side by side: each context has its own current line,
// its own "reported already" line and its own counts; the calls without a
// context reach only the installed one.
TEST(ErrorContexts, SideBySideShareNothing) {
  std::string a_out;
  std::string b_out;
  ErrContext a{};
  ErrContext b{};
  a.print = record;
  a.print_user = &a_out;
  b.print = record;
  b.print_user = &b_out;

  err_set_line(&a, "A = 1\n", 3);
  err_set_line(&b, "B = 2\n", 3);
  err_report(&a, "first");
  err_report(&b, "second");
  err_warning(&b, "careful");
  err_use_context(&a);
  print_error("again");
  err_use_context(nullptr);
  // Clears b's current line, so "last" gets neither an echo nor a suffix.
  err_begin_source(&b);
  err_report(&b, "last");

  EXPECT_EQ(a_out, "A = 1\n*** first in line 3\n*** again\n");
  EXPECT_EQ(b_out, "B = 2\n*** second in line 3\n*** (WARNING) careful\n*** last\n");
  EXPECT_EQ(a.error_count, 2);
  EXPECT_EQ(a.warning_count, 0);
  EXPECT_EQ(b.error_count, 2);
  EXPECT_EQ(b.warning_count, 1);
}

TEST(SafeAllocation, ZeroedCopiesAndNeverNull) {
  auto* words = static_cast<unsigned*>(safe_calloc(64, sizeof(unsigned)));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(words[i], 0u);
  std::free(words);
  void* nothing = safe_calloc(0, 8);  // a usable, freeable block all the same
  EXPECT_NE(nothing, nullptr);
  std::free(nothing);

  char* copy = safe_strdup("gm_area");
  EXPECT_STREQ(copy, "gm_area");
  std::free(copy);
  char* empty = safe_strdup(nullptr);
  EXPECT_STREQ(empty, "");
  std::free(empty);
}

TEST(SafeAllocation, SizeOverflowIsAMemoryPanic) {
  ErrContext errors{};
  err_use_context(&errors);
  err_context()->print = to_stderr;
  // SIZE_MAX / 2 times 4 does not fit in size_t, so the call ends in the memory panic instead of
  // returning.
  EXPECT_EXIT(safe_calloc(SIZE_MAX / 2, 4), testing::ExitedWithCode(1), "\\*\\*\\* \\(FATAL\\) Memory panic\n");
  err_use_context(nullptr);
}

}  // namespace
