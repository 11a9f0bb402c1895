// schema: compiles one schema source. It checks the source, prints the
// listing and the set table when asked, loads the collating sequence files
// the schema names, and writes the database into the server's catalog.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "database/client/trace.h"
#include "database/tools/common/dbtool.h"
#include "database/tools/schema/schema.h"
#include "language/errutil.h"
#include "language/toolframe.h"
#include "platform/writesignals.h"
#include "platform/readfile.h"

const char* const usage_table[] = {
    "usage: schema [options] file",
    "options:",
    " -help      - show usage (this list)",
    " -u user    - set user name",
    " -p pswd    - set password",
    " -h host    - host to contact",
    " -s service - service name or or port number",
    " -d flgs    - debug flags",
    " -l         - output source listing",
    " -n         - no root file, only check syntax",
    " -t         - output set table",
    " -T         - QX3000 Pellucor compatibility mode",
    " -W width   - Limit line length to width",
    "<$END>",
};

namespace {

[[noreturn]] void usage() {
  std::fputs("\n", stderr);
  print_usage_lines(stderr, usage_table);
  std::fflush(stderr);
  std::exit(EXIT_TOOL_USAGE);
}

// A width: decimal digits only, 0 or more.
bool parse_width(const char* text, int* width) {
  if (!*text) return false;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > 1000000) value = 1000000;
  }
  *width = static_cast<int>(value);
  return true;
}

// A failed allocation ends the run with its message.
void memory_panic() {
  print_error("(FATAL) Memory panic");
  std::fflush(stdout);
  std::_Exit(1);
}

// The parser trace level of the environment variable YYDEBUG: a digit.
int env_trace_level() {
  const char* value = std::getenv("YYDEBUG");
  if (value && *value >= '0' && *value <= '9') return *value - '0';
  return 0;
}

// The command line: the settings into `cx.opt`, the logon options as the
// answer; optind is left at the source operand, which must be the only one.
DbtoolLogon read_options(int argc, char** argv, SchContext& cx) {
  bool width_given = false;
  opterr = 0;
  const DbtoolLogon logon = dbtool_options(argc, argv, ":u:p:h:s:d:o:lntxyTW:", DBTOOL_LOGON_SERVER, [&](int opt) {
    switch (opt) {
      case 'l': cx.opt.listing = 1; break;
      case 'n': cx.opt.no_catalog = 1; break;
      case 't': cx.opt.set_table = 1; break;
      case 'x': break;
      case 'y': cx.opt.trace = 1; break;
      case 'T':
        cx.opt.compat = 1;
        if (!width_given) cx.opt.width = 72;
        break;
      case 'W':
        if (!parse_width(optarg, &cx.opt.width)) {
          std::fprintf(stderr, "schema: Bad line width \"%s\"\n", optarg);
          usage();
        }
        width_given = true;
        break;
      case 'o': std::fprintf(stderr, "Option -o is only available on QX-UX\n"); usage();
      case ':': std::fprintf(stderr, "Option -%c requires an argument\n", optopt); usage();
      default: std::fprintf(stderr, "Unrecognized option: - %c\n", optopt); usage();
    }
  });
  if (optind >= argc) {
    std::fprintf(stderr, "schema: no source file specified\n");
    usage();
  }
  if (argc - optind > 1) {
    std::fprintf(stderr, "schema: Unexpected arguments\n");
    usage();
  }
  if (!cx.opt.trace) cx.opt.trace = env_trace_level();
  return logon;
}

// Reads, checks and records the source, with the listing when asked.
void compile_source(SchContext& cx, FILE* file) {
  sch_reset(cx);
  ErrContext* err = err_context();
  err->print = sch_print_hook;
  err->print_user = &cx;
  err->listing = cx.opt.listing;
  sch_input_open(cx, file);
  sch_parse(cx);
  sch_scan_finish(cx);
  if (file != stdin) std::fclose(file);
  err_set_line(nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  IdbLibraryScope library;
  ErrContext errors{};  // the error context of the run
  err_use_context(&errors);
  // A failed allocation thrown past every caller (the scanner's) too.
  write_signals_install(memory_panic);
  std::set_new_handler(memory_panic);
  banner_print("SCHEMA");
  if (argc > 1 && std::strcmp(argv[1], "-help") == 0) usage();
  if (argc > 1 && std::strcmp(argv[1], "-version") == 0) {
    tool_out_printf("%s", dbtool_version_line().c_str());
    tool_finish("schema", EXIT_TOOL_OK);
  }

  SchContext cx;
  const DbtoolLogon logon = read_options(argc, argv, cx);
  cx.opt.user = logon.user.c_str();
  cx.opt.password = logon.password.c_str();
  cx.opt.host = logon.host.c_str();
  cx.opt.service = logon.service.c_str();

  debug_init(logon.flags.c_str(), stderr);
  const char* source = argv[optind];
  FILE* file = std::strcmp(source, "-") == 0 ? stdin : open_for_reading(source, "r");
  if (!file) {
    dbtool_error_about(source, "%s", std::strerror(errno));
    tool_finish("schema", EXIT_TOOL_FAILURE);
  }
  compile_source(cx, file);

  if (cx.opt.listing || sch_error_count() != 0 || sch_warning_count() != 0) sch_print(cx, "\n");
  sch_final_pass(cx);
  sch_load_collates(cx);
  if (cx.opt.set_table) sch_print_set_table(cx);
  if (cx.opt.listing || cx.opt.set_table) sch_print_summary(cx);
  sch_check_limits(cx);

  if (!cx.opt.no_catalog) {
    if (sch_error_count() == 0) {
      sch_write_catalog(cx);
      if (cx.opt.listing || cx.opt.set_table) sch_printf(cx, "*** %s\n", "Database catalog created");
    } else {
      sch_printf(cx, "*** %s\n", "Preceding errors -- no ROOT file created");
    }
  }
  tool_finish("schema", sch_error_count() != 0 ? EXIT_TOOL_FAILURE : EXIT_TOOL_OK);
}
