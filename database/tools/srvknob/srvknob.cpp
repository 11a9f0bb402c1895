// srvknob: passes one management command to a database server and prints the
// server's answer as it stands.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/client/client.h"
#include "database/client/mgmt.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/tools/common/dbtool.h"
#include "language/toolframe.h"

const char* const usage_table[] = {
    "usage: %s [options] command [arg ...]",
    "options:",
    " -u name      - user name",
    " -p pswd      - password",
    " -h host      - host name or address",
    " -s service   - service name or port number",
    " -d flags     - debug flags",
    "commands:",
    " help         - show list of available commands",
    " help command - show usage of specific command",
    "<$END>",
};

int main(int argc, char** argv) {
  IdbLibraryScope library;
  dbtool_start(argc, argv, "SRVKNOB", false, usage_table);

  bool option_error = false;
  // With opterr at 0, getopt prints nothing itself. The leading ':' in the option string makes a
  // missing argument come back as ':' rather than '?', so the callback can tell the two errors
  // apart and name the option through optopt.
  opterr = 0;
  const DbtoolLogon logon = dbtool_options(argc, argv, ":u:p:h:s:vd:", DBTOOL_LOGON_SERVER, [&](int opt) {
    switch (opt) {
      // -v is accepted but changes nothing.
      case 'v': break;
      case ':':
        std::fprintf(stderr, "Option -%c requires an argument\n", optopt);
        option_error = true;
        break;
      default:
        std::fprintf(stderr, "Unrecognized option: - %c\n", optopt);
        option_error = true;
        break;
    }
  });
  if (option_error) dbtool_usage(usage_table);
  // At least one word must remain after the options; it becomes the command sent to the server.
  if (optind >= argc) {
    dbtool_error("Missing command");
    dbtool_usage(usage_table);
  }

  if (!dbtool_session(logon)) return EXIT_TOOL_FAILURE;

  char text[IDB_STATUS_TEXT_MAX];
  int server = Mgmt_open(logon.host.c_str(), logon.service.c_str());
  // A handle of zero or less counts as a failed connection.
  if (server <= 0) dbtool_connect_failure(server, logon.host.c_str(), logon.service.c_str());

  // Every word from optind onward goes to the server unchanged, including words that look like
  // options after "--". The reply is heap memory that is freed here once printed.
  char* reply = Mgmt_command(server, argc - optind, argv + optind);
  int code = EXIT_TOOL_OK;
  if (reply) {
    std::fputs(reply, stdout);
    std::free(reply);
  } else {
    // The server refused the command or the exchange failed: say so and
    // end with 1 rather than report success.
    idb__last_status_text(text, sizeof text, nullptr);
    dbtool_error("%s", text);
    code = EXIT_TOOL_FAILURE;
  }
  Mgmt_close(server);
  tool_exit(code);
}
