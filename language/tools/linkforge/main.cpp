// linkforge: reads declarations of external library functions and writes the
// C call glue through which the run-time calls them.
#include "language/tools/linkforge/linkforge.h"

#include "language/errutil.h"
#include "language/toolframe.h"
#include "platform/atomicfile.h"
#include "platform/writesignals.h"
#include "platform/readfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const char* const usage_table[] = {
    "usage: linkforge [options] {-|files ...}",
    "options:",
    " -help   = show usage (this list)",
    " -l      = output source listing",
    " -o file = output file name, default is stdout",
    "Specifying input file '-' will force reading from stdin",
    "<$END>",
};

namespace {

const char kTool[] = "linkforge";
const char kStdoutName[] = "(stdout)";

void listing_line(LfContext* lf, const char* text) { err_print(&lf->errors, text); }

// Ends the run when the listing itself could not be written.
void finish_listing_or_die(LfContext* lf) {
  if (std::fflush(stdout) != 0 && !lf->pager.write_failed) lf->pager.write_failed = errno ? errno : EIO;
  if (lf->pager.write_failed) {
    std::fprintf(stderr, "%s: standard output: %s\n", kTool, std::strerror(lf->pager.write_failed));
    std::exit(EXIT_TOOL_FAILURE);
  }
}

[[noreturn]] void fail_output(LfContext* lf, const char* name, int error, const char* what) {
  char line[64];
  std::snprintf(line, sizeof line, "*** %s\n", what);
  std::string text = std::string("*** ") + name + ": " + std::strerror(error) + "\n";
  listing_line(lf, text.c_str());
  listing_line(lf, line);
  finish_listing_or_die(lf);
  std::exit(EXIT_TOOL_FAILURE);
}

// Writes the glue to the named file under the rule of every writer
// (platform/atomicfile.h): a regular file (or a new one) is written beside
// its final place and renamed over it, keeping the old file's mode and
// group, so that a failed run leaves the old file as it was; devices and
// pipes are written directly.
void write_output_file(LfContext* lf, const char* name, const std::string& text) {
  AtomicOutput file;
  if (file.Open(name, 0666) != 0) fail_output(lf, name, errno, "(FATAL) Unable to create output file");
  if (file.Write(text.data(), text.size()) != 0 || file.Commit() != 0)
    fail_output(lf, name, errno, "(FATAL) Unable to write output file");
}

void write_output_stdout(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    int error = errno ? errno : EIO;
    std::fprintf(stderr, "*** %s: %s\n*** %s\n", kStdoutName, std::strerror(error),
                 "(FATAL) Unable to write output file");
    std::exit(EXIT_TOOL_FAILURE);
  }
}

void parse_file(LfContext* lf, FILE* file, const char* name) {
  lf_input_open(lf, file, name);
  lf_parse_input(lf);
  if (lf->input.read_failed) {
    std::fprintf(stderr, "%s: %s\n", name, std::strerror(lf->input.read_failed));
    std::exit(EXIT_TOOL_FAILURE);
  }
}

// The options of a run.
struct LfOptions {
  const char* output_name = nullptr;  // -o; null writes the glue to standard output
  int listing = 0;                    // -l
};

// Reads the options (after -help and -version, which end the run); gives
// the index of the first input name.
int read_options(int argc, char** argv, LfOptions* options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-help") == 0 || std::strcmp(argv[i], "--help") == 0) print_usage();
    if (std::strcmp(argv[i], "-version") == 0 || std::strcmp(argv[i], "--version") == 0) {
      banner_tool("LINKFORGE");
      std::exit(EXIT_TOOL_OK);
    }
  }
  int option;
  while ((option = getopt(argc, argv, "+ldo:")) != -1) {
    switch (option) {
      case 'l': options->listing = 1; break;
      case 'd': break;
      case 'o': options->output_name = optarg; break;
      default: print_usage();
    }
  }
  return optind;
}

// Parses every input named from `first` on ("-" alone: standard input).
void parse_inputs(LfContext* lf, int first, int argc, char** argv) {
  if (std::strcmp(argv[first], "-") == 0) {
    parse_file(lf, stdin, "stdin");
  } else {
    for (int i = first; i < argc; ++i) {
      FILE* file = open_for_reading(argv[i], "r");
      if (!file) {
        std::perror(argv[i]);
        std::exit(EXIT_TOOL_FAILURE);
      }
      parse_file(lf, file, argv[i]);
      std::fclose(file);
    }
  }
  lf_scan_finish(lf);
  std::free(lf->input.line);
  lf->input = LfInput{};
  err_begin_source(&lf->errors);  // later reports belong to no source line
}

// The closing lines of the listing; false when errors were reported (the
// run then fails).
bool close_listing(LfContext* lf) {
  ErrContext* err = &lf->errors;
  if (lf->module.count == 0) err_report(err, "No DLL functions found");
  if (lf->listing || err->error_count > 0) {
    listing_line(lf, "\n");
    if (lf->listing) {
      char line[64];
      std::snprintf(line, sizeof line, "%s %ld\n", "Number of error messages:", err->error_count);
      listing_line(lf, line);
      listing_line(lf, "\n");
    }
  }
  if (err->error_count == 0) return true;
  listing_line(lf, "*** Preceding errors -- compilation failed\n");
  finish_listing_or_die(lf);
  lf_free_module(lf);
  return false;
}

// Generates the glue and writes it to the named file or standard output.
int write_glue(LfContext* lf, const char* output_name) {
  const char* shown_name = output_name ? output_name : kStdoutName;
  std::string glue;
  if (!lf_generate(&lf->module, shown_name, &glue)) {
    listing_line(lf, "*** (FATAL) Internal type inconsistency\n");
    finish_listing_or_die(lf);
    return EXIT_TOOL_FAILURE;
  }
  lf_free_module(lf);

  if (output_name) {
    write_output_file(lf, output_name, glue);
  } else {
    finish_listing_or_die(lf);  // the listing so far comes before the glue
    write_output_stdout(glue);
  }
  if (lf->listing) listing_line(lf, "*** Compilation succeeded\n");
  finish_listing_or_die(lf);
  return EXIT_TOOL_OK;
}

}  // namespace

int main(int argc, char** argv) {
  // A failed allocation that nothing caught is the memory panic of errutil.h.
  write_signals_install(err_memory_panic);
  LfOptions options;
  const int first = read_options(argc, argv, &options);
  banner_tool("LINKFORGE");
  if (first >= argc) {
    std::fprintf(stderr, "%s: %s\n", kTool, "no source file specified");
    return EXIT_TOOL_USAGE;
  }

  LfContext lf{};  // the run's state
  lf.listing = options.listing;
  lf_pager_init(&lf.pager, stdout, options.listing);
  lf.errors.listing = options.listing;
  lf.errors.print = lf_pager_print;
  lf.errors.print_user = &lf.pager;
  err_use_context(&lf.errors);  // the memory panic reports through the listing

  parse_inputs(&lf, first, argc, argv);
  if (!close_listing(&lf)) return EXIT_TOOL_FAILURE;
  return write_glue(&lf, options.output_name);
}
