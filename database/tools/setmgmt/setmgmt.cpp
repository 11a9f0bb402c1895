// blankset, forgeset and scrapbase: open a database in mode 13, resolve the
// sets named on the command line, and send one request with their numbers
// (erase, create or purge). One source, built once per tool.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/client/client.h"
#include "database/client/database.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/tools/common/dbtool.h"
#include "language/toolframe.h"

namespace {

#if defined(SETMGMT_BLANKSET)
// Exactly one of these three branches is compiled, and it sets the banner, the getopt option
// string and the step text that fatal_error reports after the request. With no SETMGMT_ macro
// defined, the build stops at #error.
const char kBanner[] = "BLANKSET";
const char kOptions[] = "u:d:p:v";
const char kStep[] = "erasing sets";
#define SETMGMT_USAGE_LINE "usage: blankset [options] database [set ...]"
#elif defined(SETMGMT_FORGESET)
const char kBanner[] = "FORGESET";
const char kOptions[] = "u:p:vd:";
const char kStep[] = "creating sets";
#define SETMGMT_USAGE_LINE "usage: forgeset [options] database [set ...]"
#elif defined(SETMGMT_SCRAPBASE)
const char kBanner[] = "SCRAPBASE";
const char kOptions[] = "u:d:p:vf";
const char kStep[] = "purging sets";
#define SETMGMT_USAGE_LINE "usage: scrapbase [options] database [set ...]"
#else
#error "build setmgmt.cpp with one of SETMGMT_BLANKSET, SETMGMT_FORGESET, SETMGMT_SCRAPBASE"
#endif

}  // namespace

// The table ends at its "<$END>" entry. The -f line is present only in the scrapbase build,
// matching the 'f' in that build's kOptions.
const char* const usage_table[] = {
    SETMGMT_USAGE_LINE,
    "options:",
    " -help   - show usage (this list)",
    " -u user - set user name",
    " -p pswd - set password",
    " -v      - output additional information",
#if defined(SETMGMT_SCRAPBASE)
    " -f      - force root file deletion",
#endif
    " -d flgs - debug flags",
    "<$END>",
};

namespace {

// An empty list is sent as count 0 with a null pointer, not as a pointer into an empty vector.
// force matters only to idb_purge, where it picks mode 2 instead of 1. main ignores the return
// value and reads the outcome from status.
int send_request(int dbid, bool force, int32_t* status, std::vector<int32_t>& list) {
  const int32_t count = static_cast<int32_t>(list.size());
  const int32_t* numbers = list.empty() ? nullptr : list.data();
#if defined(SETMGMT_BLANKSET)
  (void)force;
  return idb_erase(dbid, 1, status, count, numbers);
#elif defined(SETMGMT_FORGESET)
  (void)force;
  return idb_create(dbid, 1, status, count, numbers);
#else
  return idb_purge(dbid, force ? 2 : 1, status, count, numbers);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  IdbLibraryScope library;
  dbtool_start(argc, argv, kBanner, false, usage_table);

  bool verbose = false, force = false, option_error = false;
  // Only -v and -f are handled in this callback; any other option it receives marks a usage error.
  // In blankset and forgeset 'f' is not in kOptions, so it never arrives as 'f'.
  const DbtoolLogon logon = dbtool_options(argc, argv, kOptions, DBTOOL_LOGON_DATABASE, [&](int opt) {
    switch (opt) {
      case 'v': verbose = true; break;
      case 'f': force = true; break;
      default: option_error = true; break;
    }
  });
  if (option_error) dbtool_usage(usage_table);
  const char* database = dbtool_database(argc, argv, usage_table);
  if (database == nullptr) return EXIT_TOOL_FAILURE;

  if (!dbtool_session(logon)) return EXIT_TOOL_FAILURE;
  if (verbose) std::printf("%s : %s\n\n", "Processing database", database);

  StatusArray status = {};
  // Success is judged by status[0] being zero, not by the returned id.
  int dbid = idb_open(database, logon.password.c_str(), IDB_OPEN_MANAGE, status);
  if (status[0] != 0) {
    dbtool_error("%s: unable to access database", database);
    fatal_error(status, 2010, "opening data base");
  }

  int errors = 0;
  std::vector<int32_t> list;
  // Operands after the database name are set numbers when they start with a digit, otherwise set
  // names. For example, "12abc" becomes number 12 through atol, while "abc12" is looked up as a
  // name.
  for (int i = optind + 1; i < argc; ++i) {
    const char* operand = argv[i];
    const bool numeric = std::isdigit(static_cast<unsigned char>(operand[0])) != 0;
    // A name goes in a buffer long enough for the library's 4-byte read.
    char name[64] = {};
    int32_t number = 0;
    if (numeric)
      number = static_cast<int32_t>(std::atol(operand));
    else
      std::snprintf(name, sizeof name, "%s", operand);
    int32_t found = 0;
    // The same call takes either the 4-byte number or the name buffer. It writes a 4-byte result
    // into found. A status of -21 marks that operand as illegal; other failures end the tool in
    // the fatal_error that follows.
    idb_info(dbid, numeric ? static_cast<const void*>(&number) : name, 201, status, &found, 4);
    if (status[0] == -21) {
      if (numeric)
        std::fprintf(stderr, "%d : %s\n", number, "Illegal set number");
      else
        dbtool_error_about(operand, "Illegal set name");
      ++errors;
      // Bad operands are counted rather than fatal, so every illegal name or number is reported
      // before the tool ends.
      continue;
    }
    fatal_error(status, 2020, "info 201");
    // A negative result is stored as its magnitude; for example, -7 becomes 7.
    list.push_back(found < 0 ? -found : found);
  }
  // One illegal operand is enough to end the tool before any request is sent, so no set is
  // touched.
  if (errors) {
    dbtool_error("illegal arguments");
    tool_exit(EXIT_TOOL_FAILURE);
  }
  // With no set operands the request still goes out, with count 0.
  send_request(dbid, force, status, list);
  fatal_error(status, 2030, kStep);
  tool_exit(EXIT_TOOL_OK);
}
