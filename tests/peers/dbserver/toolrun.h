// Test helper for the database tools: runs one against a stand-in and cuts
// the start-up banner (and the blank line after it) off standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace dbserver_test {

// Standard error after the banner "\nQ7702K NAME ...\n" and its blank line.
inline std::string after_banner(const std::string& err, const std::string& banner) {
  const std::string head = "\nQ7702K " + banner + " ";
  EXPECT_EQ(err.rfind(head, 0), 0u) << err;
  size_t end = err.find("\n\n", 1);
  return end == std::string::npos ? err : err.substr(end + 2);
}

// The text without the library's trace lines ("(PID) P0: ..."), which
// name the process.
inline std::string without_trace_lines(const std::string& err) {
  std::string out;
  for (size_t at = 0, end; at < err.size(); at = end + 1) {
    end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    if (err[at] != '(') out += err.substr(at, end - at) + "\n";
  }
  return out;
}

// The text without getopt's own complaints ("prog: invalid option -- 'x'").
inline std::string without_getopt_lines(std::string err, const std::string& prog) {
  while (err.rfind(prog + ": invalid option", 0) == 0 || err.rfind(prog + ": option requires", 0) == 0 ||
         err.rfind(prog + ": unrecognized option", 0) == 0)
    err = err.substr(err.find('\n') + 1);
  return err;
}

inline vtest::RunResult run_tool(const std::string& tool, const std::vector<std::string>& args) {
  vtest::RunOptions options;
  options.env["LOGNAME"] = "tester";
  return vtest::run(tool, args, options);
}

}  // namespace dbserver_test
