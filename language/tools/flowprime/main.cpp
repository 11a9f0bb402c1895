// flowprime: prepares a statement-flow file for each program file named.
//
//   flowprime [-v] progfile [ ... ]
//
// The flow file lists every line of every segment of the program with count
// and time 0; the run-time process fills it while the program runs and
// flowtally reports on it. "prog.PROG" gives "prog.SFA" beside it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/progfile.h"
#include "language/progseg.h"
#include "language/sfa.h"
#include "language/toolframe.h"
#include "platform/atomicfile.h"
#include "platform/writesignals.h"
#include "platform/readfile.h"

const char* const usage_table[] = {
    "Usage: flowprime [-v] progfile [ ... ]",
    "<$END>",
};

namespace {

const char kTool[] = "flowprime";
const char kProgSuffix[] = ".PROG";
const char kFlowSuffix[] = ".SFA";

// The state of a run, made in main.
struct FlowRun {
  bool verbose = false;        // -v: each program's name on standard output
  bool stdout_failed = false;  // a name could not be written there
};

[[noreturn]] void finish(const FlowRun& run, int status) {
  if (run.stdout_failed || std::fflush(stdout) != 0 || std::fclose(stdout) != 0) {
    std::fprintf(stderr, "%s: %s\n", kTool, "Write error on standard output");
    if (status == EXIT_TOOL_OK) status = EXIT_TOOL_FAILURE;
  }
  std::fflush(stderr);
  std::_Exit(status);
}

// The end of a run that has printed nothing yet (-version).
[[noreturn]] void finish_early(int status) { finish(FlowRun{}, status); }

[[noreturn]] void fatal(const FlowRun& run, const char* who, const char* text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", who, text);
  finish(run, EXIT_TOOL_FAILURE);
}

// The program file a name stands for: an extension other than ".PROG" (the
// text from the last "." of the last path component on) is replaced by
// ".PROG", and a name without one gets ".PROG" added.
std::string program_name(const std::string& name) {
  size_t start = name.find_last_of("/\\");
  start = start == std::string::npos ? 0 : start + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) return name + kProgSuffix;
  if (name.compare(dot, std::string::npos, kProgSuffix) == 0) return name;
  return name.substr(0, dot) + kProgSuffix;
}

// The flow file beside a program file: its final ".PROG" becomes ".SFA".
std::string flow_name(const std::string& prog_name) {
  return prog_name.substr(0, prog_name.size() - (sizeof kProgSuffix - 1)) + kFlowSuffix;
}

// Prepares the flow file of one program. False (after a message) when the
// program could not be read; failures to write end the run.
bool prime(FlowRun* run, const char* arg) {
  std::string name = program_name(arg);
  FILE* in = open_for_reading(name.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  if (run->verbose && std::printf("%s\n", name.c_str()) < 0) run->stdout_failed = true;

  // Only the line structure is used, so no password is needed.
  ProgList prog;
  prog_reader rd;
  bool ok = yq__prog_read_init(in, &rd, &prog) >= 0 && yq__prog_read(&rd) == 0;
  std::fclose(in);
  if (!ok) {
    const prog_error* e = yq__prog_read_error(&rd);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s [%d]\n", name.c_str(), e->message ? e->message : "read failed", e->code);
    progseg_free_all(&prog);
    return false;
  }

  sfa_file flow;
  int status = sfa_from_program(&prog, &flow);
  progseg_free_all(&prog);
  if (status != SFA_OK) fatal(*run, kTool, "segment ext allocation failed");

  std::string out_name = flow_name(name);
  if (flow.segments.empty()) fatal(*run, name.c_str(), "empty file");

  std::vector<uint8_t> image;
  status = sfa_encode(&flow, &image);
  if (status == SFA_ERR_NO_MEMORY) fatal(*run, kTool, "line allocation failed");
  if (status != SFA_OK) fatal(*run, name.c_str(), sfa_message(status));

  // An existing flow file keeps its mode and group; a new one gets 0666 less the umask.
  if (atomic_save_file(out_name.c_str(), image.data(), image.size(), 0666) != 0) {
    std::string text = std::string("write failed: ") + std::strerror(errno);
    fatal(*run, out_name.c_str(), text.c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  write_signals_install(kTool, "Out of memory");
  banner_show("FLOWPRIME");
  tool_early_options(argc, argv, TOOL_EARLY_ALONE, finish_early);

  // Only the first argument may be an option, and only -v.
  FlowRun run;
  int first = 1;
  if (std::strcmp(argv[1], "-v") == 0) {
    run.verbose = true;
    first = 2;
  } else if (argv[1][0] == '-') {
    print_usage();
  }
  if (first >= argc) print_usage();

  int status = EXIT_TOOL_OK;
  for (int i = first; i < argc; ++i)
    if (!prime(&run, argv[i])) status = EXIT_TOOL_FAILURE;
  finish(run, status);
}
