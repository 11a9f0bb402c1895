// probebase: one line per data set of a database (name, number, type, record
// length, capacity, entries) and, with -v, a summary of its root.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/client/client.h"
#include "database/client/database.h"
#include "database/client/root.h"
#include "database/client/trace.h"
#include "database/tools/common/dbtool.h"
#include "database/tools/common/setinfo.h"
#include "language/toolframe.h"

// The usage lines end at the "<$END>" entry; -m is accepted by the option string below but is not
// listed here.
const char* const usage_table[] = {
    "usage: probebase [options] database [set ...]",
    "options:",
    " -help   - show usage (this list)",
    " -u user - set user name",
    " -p pswd - set password",
    " -v      - output additional information",
    " -n      - suppress header",
    " -d flgs - debug flags",
    "<$END>",
};

namespace {

// Reads word i of an info answer, giving 0 past its end instead of reading out of range.
int32_t word_at(const std::vector<int32_t>& words, size_t i) { return i < words.size() ? words[i] : 0; }

}  // namespace

int main(int argc, char** argv) {
  IdbLibraryScope library;
  dbtool_start(argc, argv, "PROBEBASE", false, usage_table);

  bool verbose = false, no_header = false, manage = false, option_error = false;
  // -m opens the database in manage mode instead of shared; the tests show that a database whose
  // sets are not yet created opens only this way.
  const DbtoolLogon logon = dbtool_options(argc, argv, "u:p:vnd:m", DBTOOL_LOGON_DATABASE, [&](int opt) {
    switch (opt) {
      case 'v': verbose = true; break;
      case 'n': no_header = true; break;
      case 'm': manage = true; break;
      default: option_error = true; break;
    }
  });
  if (option_error) dbtool_usage(usage_table);
  const char* database = dbtool_database(argc, argv, usage_table);
  if (database == nullptr) return EXIT_TOOL_FAILURE;

  if (!dbtool_session(logon)) return EXIT_TOOL_FAILURE;

  // The header is printed before the open, so a failed open still leaves this line on stdout ahead
  // of the fatal error.
  if (!no_header) std::printf("%s : %s\n\n", "Processing database", database);
  StatusArray status = {};
  int dbid = idb_open(database, logon.password.c_str(), manage ? IDB_OPEN_MANAGE : IDB_OPEN_SHARED, status);
  fatal_error(status, 1010, "opening data base");

  const RootCache* root = idb__get_root(dbid);
  IDB_ASSERT(root != nullptr);
  if (verbose) {
    std::printf("ROOT FILE\n");
    std::printf("---------\n");
    std::printf("%-15s: %x\n", "Version", static_cast<unsigned>(root->version));
    std::printf("%-15s: %d\n", "# of items", root->item_count);
    std::printf("%-15s: %d\n", "# of sets", root->set_count);
    std::printf("\n");
  }
  if (!no_header) {
    std::printf("SET NAME               RECLEN CAPACITY ENTRIES\n");
    std::printf("---------------- --- - ------ -------- --------\n");
  }

  int errors = 0;
  // Set operands start after the database operand; a name that matches no set is counted in
  // errors, so the run ends with a failure status while the other sets are still listed.
  std::vector<int32_t> sets = setinfo_operand_sets(dbid, argc, argv, optind + 1, &errors);

  for (int32_t number : sets) {
    // A negative set number is listed as its absolute value.
    int32_t set = number < 0 ? -number : number;
    std::vector<int32_t> answer(8);
    // Mode 202 fills the 32 bytes of answer: the name in bytes 0 to 15, the type letter in byte
    // 16, then record length, capacity and entries in words 5, 6 and 7.
    idb_info(dbid, &set, 202, status, answer.data(), 32);
    // A number that names no set fails here and ends the run after the lines already printed.
    fatal_error(status, 1040, "info 202");
    char name[17];
    std::memcpy(name, answer.data(), 16);
    // The name has no terminator in the answer, so it is cut at 16 bytes and ended here.
    name[16] = '\0';
    char letter;
    std::memcpy(&letter, reinterpret_cast<const char*>(answer.data()) + 16, 1);
    // The set number is zero-padded to three digits, e.g. set 1 prints as 001.
    std::printf("%16.16s %03d %c %6d %8ld %8ld", name, set, letter, word_at(answer, 5),
                static_cast<long>(word_at(answer, 6)), static_cast<long>(word_at(answer, 7)));
    std::printf("\n");
  }
  tool_exit(errors ? EXIT_TOOL_FAILURE : EXIT_TOOL_OK);
}
