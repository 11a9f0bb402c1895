// What tessarine's command line asks for: a file to open or to print (on
// the default printer or a named one), the splash, a start under
// automation. A flag is a flag wherever it stands; "-p" takes the next
// plain argument as the file to print, "-pt" the next two as the file and
// the printer.
#pragma once

#include <string>
#include <vector>

struct StartOptions {
  std::string file;  // whole (from the current folder) unless on a server
  bool print = false;
  std::string printer;
  bool splash = true;
  // "-embedding" or "-automation" as given; empty for none.
  std::string automation;
  // What is wrong with the command line; empty when nothing is.
  std::string error;
};

// The arguments after the program's name.
StartOptions StartOptions_Parse(const std::vector<std::string>& args);
