// Runs a built program under a file-size limit (RLIMIT_FSIZE), with SIGXFSZ
// as the system leaves it, for the tests of what a writer does at the limit.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace vtest {

// Runs `program` with `args` and `options` under a limit of `limit` bytes
// per file written (-1: ours); its standard output goes into the file
// `out_file` when one is given (so the limit holds there too), else into the
// result.
inline RunResult run_limited(const std::string& program, std::vector<std::string> args, long limit,
                             RunOptions options = {}, const std::string& out_file = "") {
  std::string to_run = program;
  if (!out_file.empty()) {
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" > \"$VTEST_OUT_FILE\"",
                               program.find('/') == std::string::npos ? tool_path(program) : program});
    options.env["VTEST_OUT_FILE"] = out_file;
    to_run = "/bin/sh";
  }
  // The child takes the limit with it; this process writes no file meanwhile.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  if (limit >= 0) small.rlim_cur = static_cast<rlim_t>(limit);
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult result = run(to_run, args, options);
  setrlimit(RLIMIT_FSIZE, &old);
  return result;
}

}  // namespace vtest
