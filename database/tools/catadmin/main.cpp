// catadmin: reads one command file (or standard input) and administers the
// users, groups, memberships and table privileges of a database server's
// catalog in one server transaction.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "database/client/client.h"
#include "database/client/library.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/tools/catadmin/catadmin.h"
#include "database/tools/catadmin/copies.h"
#include "database/tools/common/dbtool.h"
#include "language/toolframe.h"
#include "platform/readfile.h"

const char* const usage_table[] = {
    "usage: catadmin [options] file",
    "options:",
    " -help   = show usage (this list)",
    " -v      = verbose          (batch mode only)",
    " -e cnt  = abort processing after encountering cnt errors",
    " -t tmp  = where temporary files are stored",
    " -d flg  = debug flags",
    "<$END>",
};

namespace {

// The name catadmin gives itself in its lines, whatever the command line
// called it.
const char* const kProgram = "catadmin";

// Standard output is line-buffered through this buffer.
char stdout_buffer[512];

// The run whose session the exit handler closes and the memory panic ends:
// a handler of std::atexit, std::set_new_handler or of a failed allocation
// that nothing caught takes no argument, and every end of the run (a fatal
// message, the error limit) goes through exit.
CatRun* g_exit_run = nullptr;

// The end of a run: closes the session and says when the run's messages
// could not all be written (the changes of a committed run stay made).
void end_run(CatRun& run) {
  cat_note_output(run);
  cat_close_session(run);
  if (run.output_error != 0) dbtool_error("Write error on standard output: %s", std::strerror(run.output_error));
}

// The exit handler: the end of a run that exit() ended (a fatal message).
void exit_handler() {
  if (g_exit_run) end_run(*g_exit_run);
}

// A failed allocation: the memory panic, once the run exists.
void out_of_memory() {
  if (g_exit_run) cat_memory_panic(*g_exit_run);
  CatRun none;
  cat_memory_panic(none);
}

// What the command line asks for beyond the run's options.
struct CommandLine {
  const char* file_name = nullptr;  // the command file, "-" for standard input
  const char* flags = nullptr;      // "-d"
  bool parser_debug = false;        // "-y"
};

// "-e": a decimal count, 0 for no limit; false for anything else.
bool read_error_limit(const char* text, long* limit) {
  char* end = nullptr;
  errno = 0;
  *limit = std::strtol(text, &end, 10);
  return *text && !*end && errno == 0 && *limit >= 0;
}

CommandLine read_command_line(int argc, char** argv, CatOptions& opt) {
  CommandLine line;
  bool option_error = false;
  int option;
  opterr = 0;  // an unknown option gets the one line below
  while ((option = getopt(argc, argv, "nvt:d:yie:")) != -1) {
    switch (option) {
      case 'n': break;
      case 'v': ++opt.verbose; break;
      case 't': break;  // kept; nothing is stored there
      case 'd':
        line.flags = optarg;
        opt.trace = true;
        break;
      case 'y': line.parser_debug = true; break;
      case 'e': option_error |= !read_error_limit(optarg, &opt.error_limit); break;
      default: option_error = true; break;  // 'i' among them
    }
  }
  if (option_error || argc - optind > 1) {
    dbtool_error("Illegal arguments");
    std::exit(EXIT_TOOL_USAGE);
  }
  if (argc - optind < 1) dbtool_usage(usage_table);
  line.file_name = argv[optind];
  return line;
}

// The client library, and from then on the exit handler and the memory
// panic of the run.
void start_library(CatRun& run, const char* flags) {
  debug_init(flags ? flags : "*0", stderr);
  if (idb__init() != 0) {
    if (idb_out_of_memory()) cat_memory_panic(run);
    dbtool_error("Unable to initialize database subsystem");
    char text[IDB_STATUS_TEXT_MAX];
    text[0] = '\0';
    idb__last_status_text(text, sizeof text, nullptr);
    std::fprintf(stderr, "%s\n", text);
    std::exit(EXIT_TOOL_FAILURE);
  }
  g_exit_run = &run;
  std::atexit(exit_handler);
  std::set_new_handler([] { cat_memory_panic(*g_exit_run); });
}

FILE* open_input(CatRun& run, const char* file_name) {
  if (std::strcmp(file_name, "-") == 0) return stdin;
  FILE* input = open_for_reading(file_name, "r");
  if (!input) {
    std::printf("%s: %s\n", file_name, std::strerror(errno));
    cat_note_output(run);
    cat_fatal("Unable to open input file");
  }
  return input;
}

// Commits the run's changes, or rolls them back and ends with the count of
// its errors.
void finish(CatRun& run) {
  if (cat_error_count(run) > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%d Errors detected", cat_error_count(run));
    cat_finish_rollback(run);
    cat_fatal(text);
  }
  if (!cat_finish_commit(run)) {
    if (idb_out_of_memory()) cat_memory_panic(run);
    cat_fatal("Unable to commit server transaction.");
  }
}

}  // namespace

int main(int argc, char** argv) {
  IdbLibraryScope library;
  std::setvbuf(stdout, stdout_buffer, _IOLBF, sizeof stdout_buffer);
  dbtool_start(argc, argv, "CATADMIN", true, usage_table, out_of_memory);
  dbtool_program = kProgram;

  CatRun run;
  CatSession session(run);
  run.session = &session;
  const CommandLine line = read_command_line(argc, argv, run.opt);
  start_library(run, line.flags);
  FILE* input = open_input(run, line.file_name);
  if (run.opt.verbose) std::printf("Processing specification ...\n\n");
  cat_note_output(run);

  cat_input_open(run, input);
  cat_parse(run, line.parser_debug);
  finish(run);
  if (input != stdin) std::fclose(input);
  if (run.opt.verbose) std::printf("\nProcessing completed.\n");
  // A report that could not be written is no success.
  std::fflush(stdout);
  end_run(run);
  g_exit_run = nullptr;  // the run is over: nothing left for the exit handler
  return run.output_error != 0 ? EXIT_TOOL_FAILURE : EXIT_TOOL_OK;
}
