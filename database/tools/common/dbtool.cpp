/*
 * Gives every database tool the same start, error lines and end. dbtool_start records the program
 * name that prefixes each error line, installs the end for a failed allocation, prints the banner
 * and answers -help and -version. dbtool_options then reads the logon options, and dbtool_session
 * initialises the client library and logs on. Error lines go through error_line, which first turns
 * a library memory failure into the memory panic. Failed library calls end through tool_exit,
 * which releases the client context and library before exit_flushed, so a success whose close or
 * standard output failed still exits with failure.
 */
#include "database/tools/common/dbtool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/client/buffer.h"
#include "database/client/client.h"
#include "database/client/database.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/tools/common/export.h"
#include "language/toolframe.h"
#include "platform/writesignals.h"

// Empty until dbtool_start sets it, so an error line printed earlier starts with ": ".
const char* dbtool_program = "";

namespace {

// Sentinel that ends a usage table; dbtool_usage also stops at a null entry.
const char kEnd[] = "<$END>";

// Ends the process once the output is out. What a tool printed is its
// result: output that could not be written is a failure, never a success.
[[noreturn]] void exit_flushed(int code) {
  // Cleared so that a failed flush that sets no errno is reported as EIO, not as a stale error
  // from an earlier call.
  errno = 0;
  // Only a success is turned into a failure; a run already failing keeps its own exit code.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && code == EXIT_TOOL_OK) {
    dbtool_error("Write error on standard output: %s", std::strerror(errno ? errno : EIO));
    code = EXIT_TOOL_FAILURE;
  }
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace

std::string dbtool_version_line() {
  // snprintf cuts a longer line at 127 characters instead of overflowing the buffer.
  char line[128];
  std::snprintf(line, sizeof line, "@(#)QX-%s %s       QX VARNICA / WIN32 (build Jul  7 2001)\n", product_number(),
                product_version());
  return line;
}

void dbtool_start(int argc, char** argv, const char* banner_name, bool banner_alone, const char* const* usage,
                  OutOfMemoryEnd out_of_memory) {
  // With argc 0 or a null argv[0] the name is empty.
  dbtool_program = argc > 0 && argv[0] ? argv[0] : "";
  // A failed allocation that nothing caught is the tools' memory panic.
  if (out_of_memory)
    write_signals_install(out_of_memory);
  else
    write_signals_install(dbtool_program, "Memory panic");
  if (banner_alone)
    banner_print(banner_name);
  else
    banner_show(banner_name);
  // Only the exact first argument is checked, so "-help" later on the line is left to getopt;
  // dbtool_usage never returns.
  if (argc > 1 && std::strcmp(argv[1], "-help") == 0) dbtool_usage(usage);
  if (argc > 1 && std::strcmp(argv[1], "-version") == 0) {
    std::fputs(dbtool_version_line().c_str(), stdout);
    // Goes through exit_flushed so that a version line that could not be written ends with
    // failure.
    exit_flushed(EXIT_TOOL_OK);
  }
}

const char* dbtool_default_user() {
  // LOGNAME wins over USER when both are set.
  const char* user = std::getenv("LOGNAME");
  if (!user) user = std::getenv("USER");
  return user ? user : "";
}

namespace {

// The field of `logon` that the logon option `option` fills, or nullptr when
// it is none of `logon_options`.
std::string* logon_field(DbtoolLogon& logon, unsigned logon_options, int option) {
  struct Field {
    char letter;
    unsigned bit;
    std::string DbtoolLogon::*field;
  };
  static constexpr Field kFields[] = {
      {'u', DBTOOL_LOGON_USER, &DbtoolLogon::user},   {'p', DBTOOL_LOGON_PASSWORD, &DbtoolLogon::password},
      {'h', DBTOOL_LOGON_HOST, &DbtoolLogon::host},   {'s', DBTOOL_LOGON_SERVICE, &DbtoolLogon::service},
      {'d', DBTOOL_LOGON_FLAGS, &DbtoolLogon::flags},
  };
  // One table maps each letter and its enabling bit to a member pointer. A letter whose bit is
  // missing from logon_options gets nullptr and reaches the tool's own handler, e.g. 'h' under
  // DBTOOL_LOGON_DATABASE.
  for (const Field& f : kFields)
    if (option == f.letter && (logon_options & f.bit)) return &(logon.*f.field);
  return nullptr;
}

}  // namespace

DbtoolLogon dbtool_options(int argc, char** argv, const char* optstring, unsigned logon_options,
                           const std::function<void(int option)>& other) {
  // The initialisers follow the member order of DbtoolLogon: user, password, host, service, flags.
  DbtoolLogon logon{dbtool_default_user(), "", IDB_DEFAULT_HOST, IDB_DEFAULT_SERVICE, "*0"};
  int opt;
  // getopt returns -1 at the first operand or after "--", leaving optind there for dbtool_operand.
  while ((opt = getopt(argc, argv, optstring)) != -1) {
    std::string* field = logon_field(logon, logon_options, opt);
    // optarg is copied into the string, so later getopt calls cannot change the stored value.
    if (field)
      *field = optarg;
    else
      other(opt);
  }
  return logon;
}

void dbtool_usage(const char* const* usage) {
  for (const char* const* line = usage; *line && std::strcmp(*line, kEnd) != 0; ++line) {
    // Only the first "%s" is replaced: the text before it is printed by length and the remainder
    // as an argument, so "usage: %s [-u user]" becomes "usage: prog [-u user]" and any later "%s"
    // appears as written.
    const char* mark = std::strstr(*line, "%s");
    if (mark)
      std::fprintf(stderr, "%.*s%s%s\n", static_cast<int>(mark - *line), *line, dbtool_program, mark + 2);
    else
      std::fprintf(stderr, "%s\n", *line);
  }
  std::fputs("\n", stderr);
  std::fflush(stderr);
  // Ends directly with the usage code, without tool_exit, so nothing of the client library is
  // closed here.
  std::exit(EXIT_TOOL_USAGE);
}

void dbtool_memory_panic() {
  // What the tool already printed goes out before the memory end.
  std::fflush(stdout);
  out_of_memory_end(dbtool_program, "Memory panic");
}

void dbtool_check_memory() {
  if (idb_out_of_memory()) dbtool_memory_panic();
}

namespace {

void error_line(const char* subject, const char* format, va_list args) {
  // A failure after the library ran out of memory is the want of memory.
  dbtool_check_memory();
  va_list again;
  // The copy is needed because the sizing call consumes `args`; the second call formats from
  // `again`.
  va_copy(again, args);
  // A null buffer with size 0 only measures; a negative result gives an empty text.
  const int size = std::vsnprintf(nullptr, 0, format, args);
  // The whole line goes out in one write, as a single fprintf would.
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // The size plus one leaves room for the terminator vsnprintf writes.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  std::fprintf(stderr, "%s: %s\n", subject, text.c_str());
}

}  // namespace

void dbtool_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  error_line(dbtool_program, format, args);
  va_end(args);
}

void dbtool_error_about(const char* subject, const char* format, ...) {
  va_list args;
  va_start(args, format);
  error_line(subject, format, args);
  va_end(args);
}

const char* dbtool_operand(int argc, char** argv, const char* const* usage) {
  if (optind >= argc) {
    dbtool_error("No database specified");
    dbtool_usage(usage);
  }
  // Reached only with an operand present, since dbtool_usage does not return.
  return argv[optind];
}

void dbtool_illegal_arguments() {
  dbtool_error("illegal arguments");
  std::fflush(stderr);
  std::exit(EXIT_TOOL_USAGE);
}

const char* dbtool_required_operand(int argc, char** argv) {
  if (optind >= argc) {
    dbtool_error("no database specified");
    std::fflush(stderr);
    std::exit(EXIT_TOOL_USAGE);
  }
  return argv[optind];
}

const char* dbtool_database(int argc, char** argv, const char* const* usage) {
  const char* database = dbtool_operand(argc, argv, usage);
  // Gives nullptr, not an exit, so the caller decides how to end.
  return dbtool_database_name_ok(database) ? database : nullptr;
}

bool dbtool_database_name_ok(const char* database) {
  // The rest of the form is the client library's to judge: idb_open answers
  // a server part too long or no name after "/" with -11, which the tool's
  // fatal-error report prints.
  if (!*database) {
    dbtool_error("illegal database name");
    return false;
  }
  return true;
}

DbtoolServerName dbtool_operand_server(const char* database) {
  DbtoolServerName name{IDB_DEFAULT_HOST, IDB_DEFAULT_SERVICE};
  // The first slash splits the operand. "db" keeps both defaults; "h:s/db" gives host "h" and
  // service "s"; ":s/db" keeps the default host; "h:/db" keeps the default service; "h/db" takes
  // the whole part as host, since substr with npos runs to the end.
  const char* slash = std::strchr(database, '/');
  if (!slash) return name;
  const std::string part(database, static_cast<size_t>(slash - database));
  const size_t colon = part.find(':');
  const std::string host = part.substr(0, colon);
  if (!host.empty()) name.host = host;
  if (colon != std::string::npos && colon + 1 < part.size()) name.service = part.substr(colon + 1);
  return name;
}

void dbtool_connect_failure(int server, const char* host, const char* service) {
  if (server < 0)
    dbtool_error("Unable to connect server %s:%s", host, service);
  else
    dbtool_error("Sorry - server %s:%s has insufficient capabilities", host, service);
  char text[IDB_STATUS_TEXT_MAX];
  // Zeroed first so the line is empty if the library writes no text.
  text[0] = '\0';
  idb__last_status_text(text, sizeof text, nullptr);
  dbtool_error("%s", text);
  tool_exit(EXIT_TOOL_FAILURE);
}

void dbtool_collate_failure(uint32_t id) {
  dbtool_check_memory();
  // S_SYSCAT is printed as a plain line without the program prefix and leaves ending to the
  // caller; every other failure also prints the status text.
  if (idb__last_status().code == S_SYSCAT) {
    std::fprintf(stderr, "Collating sequence id %d not found\n", static_cast<int>(id));
    return;
  }
  dbtool_error("Unable to read collating sequence id %d", static_cast<int>(id));
  char text[IDB_STATUS_TEXT_MAX];
  text[0] = '\0';
  idb__last_status_text(text, sizeof text, nullptr);
  dbtool_error("%s", text);
}

int dbtool_open_description(const char* database, const char* user, const char* password, long step) {
  StatusArray status = {};
  int dbid = idb_open(database, password, IDB_OPEN_SHARED, status);
  // Only -92 and -94 lead to a second try, which logs on again and opens for management.
  if (dbid < 0 && (status[0] == -92 || status[0] == -94)) {
    idb_logon(user, password);
    dbid = idb_open(database, password, IDB_OPEN_MANAGE, status);
  }
  // Returns only when status word 0 is 0, so the returned id is from a successful open.
  fatal_error(status, step, "opening database");
  return dbid;
}

bool dbtool_session(const char* flags, const char* user, const char* password, int charset, FILE* verbose) {
  debug_init(flags, stderr);
  if (idb__init() != 0) {
    dbtool_error("Unable to initiate session");
    return false;
  }
  // The code set is applied between initialisation and logon; a negative charset leaves the
  // library's own.
  if (charset >= 0) dbtool_apply_charset(charset, verbose);
  if (idb_logon(user, password) != 0) {
    dbtool_error("idb_logon failed");
    // The library is already initialised here, so the end goes through tool_exit rather than exit.
    tool_exit(EXIT_TOOL_FAILURE);
  }
  return true;
}

bool dbtool_session(const DbtoolLogon& logon, int charset, FILE* verbose) {
  return dbtool_session(logon.flags.c_str(), logon.user.c_str(), logon.password.c_str(), charset, verbose);
}

int dbtool_charset(const char* name) {
  int id = yq__charset_id(name);
  if (id < 0) {
    dbtool_error("Invalid code set \"%s\"", name);
    // Exits with the usage code before any session exists.
    std::exit(EXIT_TOOL_USAGE);
  }
  return id;
}

char dbtool_separator(const char* text) {
  // An empty text gives ','; a separator that could belong to a number, e.g. "e" or "-", is
  // refused.
  char sep = *text ? *text : ',';
  if (!exp_separator_ok(sep)) {
    dbtool_error("Bad field separator \"%s\"", text);
    std::exit(EXIT_TOOL_USAGE);
  }
  return sep;
}

void dbtool_apply_charset(int id, FILE* verbose) {
  if (verbose) {
    const char* name = yq__charset_name(id);
    std::fprintf(verbose, "%s : %s\n", "Code set           ", name ? name : "Unknown");
  }
  if (idb_ctl(ISRVKNOB_SCSETID, id) != 0) {
    dbtool_error("idb_ctl(SRVKNOB_SCSETID) failed");
    tool_exit(EXIT_TOOL_FAILURE);
  }
}

namespace {

// The report of a failed call: "Fatal error #N while <what>", the secondary
// status below -500, the status text.
void report_failed_call(const int32_t* status, const char* what) {
  dbtool_check_memory();
  char text[80];
  // A description longer than 79 characters is cut to fit.
  std::snprintf(text, sizeof text, "%s", what ? what : "");
  std::fprintf(stderr, "Fatal error #%ld while %s", static_cast<long>(status[0]), text);
  std::fputs("\n", stderr);
  // Word 9 is printed only for codes below -500, e.g. -600.
  if (status[0] < -500) std::fprintf(stderr, "%s %ld\n", "Secondary status =", static_cast<long>(status[9]));
  char line[IDB_STATUS_TEXT_MAX];
  // The status text is printed only when the conversion succeeds and gives a non-empty line.
  if (idb_status_text(status, line, nullptr) == 0 && line[0]) std::fprintf(stderr, "%s\n", line);
}

}  // namespace

void tool_exit(int code) {
  // A database whose close failed (its reply lost with the connection)
  // did not end as asked: said as any failed call is, and no success. A run
  // that failed already has said why; its connection may be gone with it.
  ClientContext* client = idb_library() ? idb__get_client(0) : nullptr;
  StatusArray status = {};
  const bool closed = !client || idb__cleanup_context(client, status) == 0;
  if (!closed && code == EXIT_TOOL_OK) {
    report_failed_call(status, "closing database");
    code = EXIT_TOOL_FAILURE;
  }
  // In a failing run a want of memory behind the failure becomes the memory panic.
  if (code != EXIT_TOOL_OK) dbtool_check_memory();
  // A failed library exit turns only a success into failure, without a line of its own.
  if (idb__exit() != 0 && code == EXIT_TOOL_OK) code = EXIT_TOOL_FAILURE;
  exit_flushed(code);
}

void fatal_error(const int32_t* status, long step, const char* what) {
  (void)step;
  // Word 0 of 0 means success; `step` plays no part in the report.
  if (status[0] == 0) return;
  report_failed_call(status, what);
  tool_exit(EXIT_TOOL_FAILURE);
}
