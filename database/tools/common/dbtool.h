// The frame every database tool stands on: banner, "-help" and "-version",
// the default user, the usage text, the common error lines, the fatal-error
// report after a failed database call, and the two ways of ending.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "database/client/library.h"
#include "platform/writesignals.h"

// The program name as given on the command line, the prefix of error lines.
extern const char* dbtool_program;

// Every tool's `main` begins by making the client library's context for its
// run (`IdbLibraryScope library;`): the library's calls work on it.

// Sets up the end signals (platform/writesignals.h), with the memory panic
// (dbtool_memory_panic) or the tool's own `out_of_memory` end for a failed
// allocation that nothing caught, remembers the program name, shows the
// banner (with a blank line after it unless `banner_alone`), then answers
// "-help" (usage, exit 2) and "-version" (version line, exit 0) when either
// is the exact first argument.
void dbtool_start(int argc, char** argv, const char* banner_name, bool banner_alone, const char* const* usage,
                  OutOfMemoryEnd out_of_memory = nullptr);

// "<program>: Memory panic" on standard error and the end with 1: the end of
// a run whose allocation failed, in the tool or in the client library.
[[noreturn]] void dbtool_memory_panic();
// The memory panic when the client library has run out of memory: for a
// tool about to print a failure of a library call in a line of its own.
void dbtool_check_memory();

// The version line of "-version".
std::string dbtool_version_line();

// LOGNAME, else USER, else "".
const char* dbtool_default_user();

// Prints the usage table up to its "<$END>" line on standard error, the
// program name filled into the lines that ask for it, then an empty line, and
// ends with 2.
[[noreturn]] void dbtool_usage(const char* const* usage);

// "<program>: <text>" on standard error, the one way a tool prints an error
// line of its own; the text is formatted as printf formats it. Once the
// client library has run out of memory (idb_out_of_memory), the failure the
// line would tell of is the want of memory: the run ends with the memory
// panic instead.
void dbtool_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same line about `subject` (a file, a set operand) in place of the
// program: "<subject>: <text>".
void dbtool_error_about(const char* subject, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The logon options a tool may take, each with its default: -u user (LOGNAME,
// else USER, else ""), -p password (""), -h host ("localhost"), -s service
// ("vevivu"), -d debug flags ("*0"). The tools that find their server in the
// database operand take -u, -p and -d only; their -s (or -h) means something
// of their own.
enum DbtoolLogonOption : unsigned {
  DBTOOL_LOGON_USER = 1u << 0,
  DBTOOL_LOGON_PASSWORD = 1u << 1,
  DBTOOL_LOGON_HOST = 1u << 2,
  DBTOOL_LOGON_SERVICE = 1u << 3,
  DBTOOL_LOGON_FLAGS = 1u << 4,
};
constexpr unsigned DBTOOL_LOGON_DATABASE = DBTOOL_LOGON_USER | DBTOOL_LOGON_PASSWORD | DBTOOL_LOGON_FLAGS;
constexpr unsigned DBTOOL_LOGON_SERVER = DBTOOL_LOGON_DATABASE | DBTOOL_LOGON_HOST | DBTOOL_LOGON_SERVICE;

struct DbtoolLogon {
  std::string user;
  std::string password;
  std::string host;
  std::string service;
  std::string flags;
};

// Reads the command line's options with getopt and `optstring` (the tool's
// own, with its leading ':' if it has one): each logon option of
// `logon_options` fills its field of the answer, every other option letter
// (and getopt's '?' or ':') goes to `other`, with optarg and optopt as getopt
// left them. A tool's own messages and ends stay in `other` and after the
// call; optind is left at the first operand.
DbtoolLogon dbtool_options(int argc, char** argv, const char* optstring, unsigned logon_options,
                           const std::function<void(int option)>& other);

// The operand at argv[optind]; a missing one is "No database specified"
// with the usage (exit 2).
const char* dbtool_operand(int argc, char** argv, const char* const* usage);

// The frame of the tools that name files after their database (fillbase,
// drainbase): an option getopt rejected is "illegal arguments", a missing
// operand "no database specified"; both end with 2 without the usage.
[[noreturn]] void dbtool_illegal_arguments();
const char* dbtool_required_operand(int argc, char** argv);

// The database operand as dbtool_operand takes it, or nullptr when
// dbtool_database_name_ok refuses it.
const char* dbtool_database(int argc, char** argv, const char* const* usage);

// An empty database operand prints "illegal database name" and gives false,
// before a session exists. The rest of its form (a server part too long, no
// name after "/") is idb_open's to refuse, with status -11.
bool dbtool_database_name_ok(const char* database);

// Starts the client session: the debug flags, the library's initialisation
// ("Unable to initiate session" and false), the code set when `charset` is 0
// or more (see dbtool_apply_charset), then the logon, whose refusal is
// "idb_logon failed" and ends through tool_exit with 1.
bool dbtool_session(const char* flags, const char* user, const char* password, int charset = -1,
                    FILE* verbose = nullptr);
// The same with the flags, user and password of the command line.
bool dbtool_session(const DbtoolLogon& logon, int charset = -1, FILE* verbose = nullptr);

// The host and service of a database operand ("[host[:service]/]name"), as
// the client library reads them: "localhost" and "vevivu" where the operand
// leaves them out.
struct DbtoolServerName {
  std::string host;
  std::string service;
};
DbtoolServerName dbtool_operand_server(const char* database);

// A server that could not be reached: "Unable to connect server
// HOST:SERVICE" when `server` is negative, "Sorry - server HOST:SERVICE has
// insufficient capabilities" when it is 0, then the last status text; ends
// through tool_exit with 1.
[[noreturn]] void dbtool_connect_failure(int server, const char* host, const char* service);

// A collating sequence the catalog did not give (SysCat_get_collate_by_id
// and its client form answered null), named for what failed: out of
// memory ends the tool (dbtool_check_memory); a refusal of the catalog
// prints "Collating sequence id ID not found"; any other failure (the
// link to the server, a bad server id) prints "Unable to read collating
// sequence id ID" and the last status text. The caller ends the run.
void dbtool_collate_failure(uint32_t id);

// Opens `database` to read its description: shared, or for management (mode
// 13) when the shared open finds sets without storage (-92, -94), after
// logging on again (the failed open dropped its connection). A failure ends
// through fatal_error with `step` and "opening database". The database id.
int dbtool_open_description(const char* database, const char* user, const char* password, long step);

// Looks a code-set name up; an unknown one prints "Invalid code set" and ends
// with 2.
int dbtool_charset(const char* name);
// The field separator of -f ("," when empty); one that can be part of a
// number prints "Bad field separator" and ends with 2.
char dbtool_separator(const char* text);
// Makes `id` the client's code set after initialisation, first printing its
// name on `verbose` unless that is null (drainbase passes standard error: its
// standard output may carry an export); a refusal ends through tool_exit
// with 1.
void dbtool_apply_charset(int id, FILE* verbose);

// Closes the databases still open and the client library and ends the
// process. In a run that succeeded, a database whose close failed (its
// reply lost with the connection, say) is reported as fatal_error reports
// a failed call, with "closing database", and the run ends with 1; so does
// a success whose standard output could not be written ("Write error on
// standard output").
[[noreturn]] void tool_exit(int code);

// Returns when status word 0 is 0; otherwise reports the failed step with its
// status and ends through tool_exit with 1 (a want of memory behind it: the
// memory panic). The step number only tells call sites apart.
void fatal_error(const int32_t* status, long step, const char* what);
