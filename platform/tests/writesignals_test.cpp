// A program ended by SIGTERM, SIGINT or SIGHUP in the middle of a save
// removes its temporary file and ends by the same signal, the old file
// whole; a signal the program ignored stays ignored; a write past the
// file-size limit fails with EFBIG instead of killing the program; a failed
// allocation that nothing caught ends the run with the tool's message for it
// (or the tool's own end), any other exception with an abort.
#include "platform/writesignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/atomicfile.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

TEST(WriteSignals, AnEndingSignalRemovesTheTemporaryFiles) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    vtest::TempDir dir;
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    vtest::write_file(a, "old");
    const int status = vtest::in_child([&] {
      write_signals_install("writesignals_test", "Out of memory");
      AtomicFileWriter first, second;
      if (first.Open(a.c_str(), 0644) != 0 || first.Write("new", 3) != 0) return 3;
      if (second.Open(b.c_str(), 0644) != 0 || second.Write("new", 3) != 0) return 3;
      raise(signal_number);
      return 4;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(vtest::read_file(a), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.txt"});
  }
}

// The table forgets a file once it is in place: a signal after the commit
// leaves it there.
TEST(WriteSignals, ACommittedFileStays) {
  vtest::TempDir dir;
  const std::string a = dir.file("a.txt");
  const int status = vtest::in_child([&] {
    write_signals_install("writesignals_test", "Out of memory");
    if (atomic_write_file(a.c_str(), "new", 3, 0644) != 0) return 3;
    raise(SIGTERM);
    return 4;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(vtest::read_file(a), "new");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(WriteSignals, AnIgnoredSignalStaysIgnored) {
  const int status = vtest::in_child([] {
    signal(SIGHUP, SIG_IGN);
    write_signals_install("writesignals_test", "Out of memory");
    raise(SIGHUP);
    return 7;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

TEST(WriteSignals, AWritePastTheFileSizeLimitFailsWithEFBIG) {
  vtest::TempDir dir;
  const std::string a = dir.file("old.txt");
  vtest::write_file(a, "old");
  const int status = vtest::in_child([&] {
    write_signals_install("writesignals_test", "Out of memory");
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const std::string big(10000, 'x');
    errno = 0;
    if (atomic_write_file(a.c_str(), big.data(), big.size(), 0644) == 0) return 4;
    return errno == EFBIG ? 0 : 5;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(vtest::read_file(a), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.txt"});
}

// An exception that nothing handles: std::terminate while it is current.
[[noreturn]] void throw_uncaught(bool allocation) {
  try {
    if (allocation) throw std::bad_alloc();
    throw std::runtime_error("other");
  } catch (...) {
    std::terminate();
  }
}

TEST(WriteSignals, AFailedAllocationNothingCaughtEndsWithTheToolsMessage) {
  vtest::TempDir dir;
  const std::string said = dir.file("stderr.txt");
  struct Case {
    const char* name;
    bool own_end;     // the tool's own end, not its text
    bool allocation;  // a std::bad_alloc, else another exception
    int exit_code;    // -1: ended by SIGABRT
    const char* text;
  };
  const Case cases[] = {
      {"text", false, true, 1, "probe: Memory panic\n"},
      {"own end", true, true, 1, "own end\n"},
      {"other exception", false, false, -1, ""},
      {"other exception, own end", true, false, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = vtest::in_child([&] {
      if (!std::freopen(said.c_str(), "w", stderr)) return 3;
      if (c.own_end)
        write_signals_install([] {
          std::fputs("own end\n", stderr);
          std::exit(1);
        });
      else
        write_signals_install("probe", "Memory panic");
      throw_uncaught(c.allocation);
    });
    if (c.exit_code < 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
      EXPECT_EQ(vtest::read_file(said), c.text);
    }
  }
}

}  // namespace
