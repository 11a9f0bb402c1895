// tessarine: the development environment. Starts the application object on
// the desktop (message boxes and beeps through the desktop sink), runs the
// event loop and saves what changed at exit. "-help" and "-version" as the
// first argument answer without a display, as the other tools do.
#include <cstdio>
#include <cstdlib>

#include "language/toolframe.h"
#include "workbench/tessarine/tessarinerun.h"

// The usage that "-help" prints.
const char* const usage_table[] = {
    "Usage: tessarine [file] [-nologo] [-p file] [-pt file printer]",
    " file    = a source or text file to open in an editor window",
    " -nologo = no splash window at the start",
    " -p      = print the file on the default printer and end",
    " -pt     = print the file on the printer named and end",
    "<$END>",
};

int main(int argc, char** argv) {
  if (tool_early_request(argc, argv, TOOL_EARLY_LEADING) != TOOL_REQUEST_NONE) {
    banner_tool("TESSARINE");
    tool_early_options(argc, argv, TOOL_EARLY_LEADING, [](int status) { std::exit(status); });
  }
  return Tessarine_Run(argc, argv);
}
