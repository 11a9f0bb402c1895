// catadmin: reads one command file (or standard input) and administers the
// users, groups, memberships and table privileges of a database server's
// catalog in one server transaction.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "database/client/client.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/tools/catadmin/catadmin.h"
#include "database/tools/catadmin/copies.h"
#include "database/tools/common/dbtool.h"
#include "language/toolframe.h"
#include "platform/readfile.h"
#include "platform/writesignals.h"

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

const char* const kProgram = "catadmin";

// Standard output is line-buffered through this buffer.
char stdout_buffer[512];

// The run whose session the exit handler closes and the memory panic ends:
// a handler of std::atexit or std::set_new_handler takes no argument, and
// every end of the run (a fatal message, the error limit) goes through exit.
CatRun* g_exit_run = nullptr;

void exit_handler() { cat_close_session(*g_exit_run); }

[[noreturn]] void illegal_arguments() {
  std::fprintf(stderr, "%s: %s\n", kProgram, "Illegal arguments");
  std::exit(EXIT_TOOL_USAGE);
}

}  // namespace

int main(int argc, char** argv) {
  IdbLibraryScope library;
  std::setvbuf(stdout, stdout_buffer, _IOLBF, sizeof stdout_buffer);
  dbtool_start(argc, argv, "CATADMIN", true, usage_table);

  CatRun run;
  CatSession session(run);
  run.session = &session;
  const char* flags = nullptr;
  bool parser_debug = false;
  bool option_error = false;
  int opt;
  opterr = 0;  // an unknown option gets the one line below
  while ((opt = getopt(argc, argv, "nvt:d:yie:")) != -1) {
    switch (opt) {
      case 'n': break;
      case 'v': ++run.opt.verbose; break;
      case 't': break;  // kept; nothing is stored there
      case 'd':
        flags = optarg;
        run.opt.trace = true;
        break;
      case 'y': parser_debug = true; break;
      case 'e': {
        char* end = nullptr;
        errno = 0;
        long limit = std::strtol(optarg, &end, 10);
        if (!*optarg || *end || errno != 0 || limit < 0) option_error = true;
        run.opt.error_limit = limit;
        break;
      }
      default: option_error = true; break;  // 'i' among them
    }
  }
  if (option_error || argc - optind > 1) illegal_arguments();
  if (argc - optind < 1) dbtool_usage(usage_table);
  const char* file_name = argv[optind];

  debug_init(flags ? flags : "*0", stderr);
  if (idb__init() != 0) {
    std::fprintf(stderr, "%s: %s\n", kProgram, "Unable to initialize database subsystem");
    char text[IDB_STATUS_TEXT_MAX];
    text[0] = '\0';
    idb__last_status_text(text, sizeof text, nullptr);
    std::fprintf(stderr, "%s\n", text);
    std::exit(EXIT_TOOL_FAILURE);
  }
  g_exit_run = &run;
  std::atexit(exit_handler);
  std::set_new_handler([] { cat_memory_panic(*g_exit_run); });
  // A failed allocation thrown past every caller (the scanner's) too.
  std::set_terminate([] {
    if (ended_by_failed_allocation()) cat_memory_panic(*g_exit_run);
    std::abort();
  });

  FILE* input = stdin;
  if (std::strcmp(file_name, "-") != 0) {
    input = open_for_reading(file_name, "r");
    if (!input) {
      std::printf("%s: %s\n", file_name, std::strerror(errno));
      cat_fatal("Unable to open input file");
    }
  }
  if (run.opt.verbose) std::printf("Processing specification ...\n\n");

  cat_input_open(run, input);
  cat_parse(run, parser_debug);

  if (cat_error_count(run) > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%d Errors detected", cat_error_count(run));
    cat_finish_rollback(run);
    cat_fatal(text);
  }
  if (!cat_finish_commit(run)) cat_fatal("Unable to commit server transaction.");
  if (input != stdin) std::fclose(input);
  if (run.opt.verbose) std::printf("\nProcessing completed.\n");
  cat_close_session(run);
  // A report that could not be written is no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return EXIT_TOOL_FAILURE;
  return EXIT_TOOL_OK;
}
