// catspill: prints the rows of the server's catalog tables as text tables:
// the node-level tables, or the tables of one database's catalog, or one
// chosen table.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "database/client/catalog.h"
#include "database/client/client.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/tools/common/dbtool.h"
#include "language/toolframe.h"

// The lines printed for -help; the test shows the first as "usage: <program> [options] database",
// the program path taking the place of %s.
const char* const usage_table[] = {
    "usage: %s [options] database",
    "options:",
    " -u name    - user name",
    " -p pswd    - password",
    " -h host    - host name or address",
    " -s service - service name or port number",
    " -d flags   - debug flags",
    " -t catid   - dump only specified catalog table",
    "<$END>",
};

namespace {

// Catalog table ids dumped in this order when no database is named; the next list is used when one
// is. A failed table stops the ones after it.
const uint32_t kNodeTables[] = {20, 21, 22, 30, 31, 32, 33, 34, 35, 36};
const uint32_t kDatabaseTables[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Cap on every column width, so a long name or value is cut, e.g. "A-TABLE-NAME-OF-MORE-THAN-20"
// prints as its first 20 characters.
const int kMaxWidth = 20;

// "<program>: <last status text>", the text cut to 80 characters.
void last_status_line() {
  char text[81];
  idb__last_status_text(text, sizeof text, nullptr);
  dbtool_error("%s", text);
}

// After a catalog call failed: a server's refusal reached the user as its
// own message (a trace line of level 0); any other failure (a reply lost
// with the connection, memory) is said with the last status, so that the
// run does not end with 1 unexplained.
void catalog_failure() {
  if (idb__last_status().code == S_SYSCAT) return;
  // Flushed first so the table text already written comes out before the error line.
  std::fflush(stdout);
  last_status_line();
}

// Width in characters of one column: hex digits for fixed bytes, a length prefix plus hex for
// counted values, never narrower than the name, never above kMaxWidth. E.g. an INTEGER named
// "tableid" gets max(4, 7) = 7; a COUNTED of size 16 gets max(35, 16) = 35, cut to 20.
int column_width(const SysCatColDesc& c) {
  long size = static_cast<long>(c.col_size);
  long width;
  switch (c.col_type) {
    case SysCol_CHAR:
    case SysCol_BINARY: width = 2 * size; break;
    case SysCol_INT8:
    case SysCol_INT16:
    case SysCol_INTEGER: width = 4; break;
    case SysCol_COUNTED:
    case SysCol_COUNTED2: width = std::max(2 * size + 3, 16L); break;
    default: width = size; break;
  }
  width = std::max(width, static_cast<long>(std::strlen(c.col_name)));
  return static_cast<int>(std::min(width, static_cast<long>(kMaxWidth)));
}

void dashes(int width) {
  for (int i = 0; i < width; ++i) std::fputc('-', stdout);
  std::fputc('\n', stdout);
}

// Writes the leading '|' and one value padded to width; the caller writes the closing '|' after
// the last column. A null value shows as "NULL", cut to width.
void print_value(const SysCatColDesc& c, const SysCatValue& v, int width) {
  std::fputc('|', stdout);
  if (!v.value) {
    std::printf("%-*.*s", width, width, "NULL");
    return;
  }
  switch (c.col_type) {
    case SysCol_CHAR:
    case SysCol_BINARY: {
      // Never more bytes than the value holds.
      uint32_t n = std::min(static_cast<uint32_t>(width / 2), v.length);
      for (uint32_t i = 0; i < n; ++i) std::printf("%02x", v.value[i]);
      std::printf("%*s", width - static_cast<int>(2 * n), "");
      break;
    }
    case SysCol_VARCHAR:
    case SysCol_STRING: {
      // The precision keeps printf from reading past n bytes of the value.
      int n = static_cast<int>(std::min(static_cast<uint32_t>(width), v.length));
      std::printf("%-*.*s", width, n, reinterpret_cast<const char*>(v.value));
      break;
    }
    case SysCol_INT8: {
      int8_t n = 0;
      // A value shorter than the type prints as 0; memcpy reads the bytes in host order without an
      // aligned load.
      if (v.length >= 1) std::memcpy(&n, v.value, 1);
      std::printf("%-*d", width, n);
      break;
    }
    case SysCol_INT16: {
      int16_t n = 0;
      if (v.length >= 2) std::memcpy(&n, v.value, 2);
      std::printf("%-*d", width, n);
      break;
    }
    case SysCol_INTEGER: {
      int32_t n = 0;
      if (v.length >= 4) std::memcpy(&n, v.value, 4);
      std::printf("%-*d", width, n);
      break;
    }
    case SysCol_COUNTED:
    case SysCol_COUNTED2: {
      // Length and colon first, then byte pairs while two columns remain. E.g. 16 bytes at width
      // 20: "16:" uses 3, eight pairs reach 19, the ninth no longer fits, and one space pads to
      // 20.
      int used = std::printf("%d:", static_cast<int>(v.length));
      for (uint32_t i = 0; i < v.length && width - used >= 2; ++i) used += std::printf("%02x", v.value[i]);
      if (used < width) std::printf("%*s", width - used, "");
      break;
    }
    default: std::printf("%-*s", width, "..."); break;
  }
}

// Dumps one table; false when its select or a fetch failed (a failed fetch
// prints the status line: the table is short).
bool dump_table(int server, int db_hndl, uint32_t table) {
  SysCatResultSet* rs = SysCat_select(server, db_hndl, table, SysSelect_ALL);
  if (!rs) {
    catalog_failure();
    return false;
  }
  // One for the closing '|', plus each width and its leading '|'; widths 4, 20, 20, 8 give 1 + 5 +
  // 21 + 21 + 9 = 57 dashes.
  int line = 1;
  std::vector<int> widths(rs->col_count);
  for (uint32_t i = 0; i < rs->col_count; ++i) {
    widths[i] = column_width(rs->cols[i]);
    line += widths[i] + 1;
  }
  dashes(line);
  std::printf("#%d %s (%d entries)\n", static_cast<int>(table), rs->table_name, static_cast<int>(rs->row_count));
  dashes(line);
  for (uint32_t i = 0; i < rs->col_count; ++i) std::printf("|%-*s", widths[i], rs->cols[i].col_name);
  std::printf("|\n");
  dashes(line);
  if (rs->row_count == 0) {
    std::printf("no records ...\n");
  } else {
    for (uint32_t r = 0; r < rs->row_count; ++r) {
      SysCatRow* row = SysCat_fetch(rs);
      // The rows already printed stay, but no closing dash line is written, so the output shows
      // where the table stopped.
      if (!row) {
        std::fflush(stdout);
        last_status_line();
        SysCat_close_query(rs);
        return false;
      }
      for (uint32_t i = 0; i < rs->col_count; ++i) print_value(rs->cols[i], row->values[i], widths[i]);
      std::printf("|\n");
      // Each fetched row is released here, once its values have been printed.
      std::free(row);
    }
  }
  dashes(line);
  // The query's close is a reply like any other.
  if (SysCat_close_query(rs) == 0) return true;
  catalog_failure();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  IdbLibraryScope library;
  dbtool_start(argc, argv, "CATSPILL", true, usage_table);

  // -1 means no -t was given; then a whole list of tables is dumped.
  long only = -1;
  bool option_error = false;
  const DbtoolLogon logon = dbtool_options(argc, argv, "u:p:h:s:vd:t:", DBTOOL_LOGON_SERVER, [&](int opt) {
    switch (opt) {
      case 'v': break;
      case 't': {
        char* end = nullptr;
        only = std::strtol(optarg, &end, 10);
        // The whole argument must be decimal and in 0..0x7fffffff: "thirty" leaves *end nonzero,
        // an empty one fails on *optarg.
        if (!*optarg || *end || only < 0 || only > 0x7fffffffL) option_error = true;
        break;
      }
      default: option_error = true; break;
    }
  });
  // Option errors are only gathered in the callback and reported after parsing, ending with the
  // usage code.
  if (option_error) {
    dbtool_error("illegal arguments");
    std::exit(EXIT_TOOL_USAGE);
  }
  if (argc - optind > 1) {
    dbtool_error("Unexpected arguments");
    std::exit(EXIT_TOOL_USAGE);
  }
  const char* database = optind < argc ? argv[optind] : nullptr;

  if (!dbtool_session(logon)) return EXIT_TOOL_FAILURE;

  int server = SysCat_open(logon.host.c_str(), logon.service.c_str());
  // A negative result means the connection failed and zero means the server lacks capabilities;
  // either way the last status line explains it.
  if (server <= 0) {
    if (server < 0)
      dbtool_error("Unable to connect server %s:%s", logon.host.c_str(), logon.service.c_str());
    else
      dbtool_error("Sorry - server %s:%s has insufficient capabilities", logon.host.c_str(), logon.service.c_str());
    last_status_line();
    tool_exit(EXIT_TOOL_FAILURE);
  }

  int db_hndl = 0;
  if (database) {
    db_hndl = SysCat_open_db_by_name(server, database, 0, 0);
    if (db_hndl < 0) {
      dbtool_error("Unable to open database \"%s\"", database);
      SysCat_close(server);
      tool_exit(EXIT_TOOL_FAILURE);
    }
  }

  bool ok = true;
  // -t takes precedence over the table lists; without a database the handle stays 0.
  if (only >= 0) {
    ok = dump_table(server, db_hndl, static_cast<uint32_t>(only));
  } else if (database) {
    for (uint32_t t : kDatabaseTables)
      if (ok) ok = dump_table(server, db_hndl, t);
  } else {
    for (uint32_t t : kNodeTables)
      if (ok) ok = dump_table(server, db_hndl, t);
  }
  // The database is closed even after a failed dump, and a failed close also turns the exit into
  // failure.
  if (database && SysCat_close_db(server, db_hndl) != 0) {
    catalog_failure();
    ok = false;
  }
  // A failed final close only changes the exit code and prints no line.
  if (SysCat_close(server) != 0) ok = false;
  tool_exit(ok ? EXIT_TOOL_OK : EXIT_TOOL_FAILURE);
}
