#include "workbench/shell/startoptions.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dirpath.h"

namespace {

// An option begins with "-" (a "/" begins a path here); its name is taken
// without case and with one or two dashes.
bool IsFlag(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::string FlagName(const std::string& arg) {
  std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
  for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

}  // namespace

StartOptions StartOptions_Parse(const std::vector<std::string>& args) {
  StartOptions start;
  // The print flag whose plain arguments are still to come, and how many
  // it has taken.
  std::string printing;
  size_t wanted = 0, taken = 0;
  for (const std::string& a : args) {
    if (IsFlag(a)) {
      const std::string name = FlagName(a);
      if (name == "nologo") start.splash = false;
      if (name == "embedding" || name == "automation") start.automation = a;
      // "-p file" prints on the default printer, "-pt file printer" on the
      // printer named.
      if (name == "p" || name == "pt") {
        printing = a;
        wanted = name == "p" ? 1 : 2;
        taken = 0;
        start.print = true;
        start.printer.clear();
      }
      continue;
    }
    if (taken < wanted) {
      if (taken == 0)
        start.file = a;
      else
        start.printer = a;
      ++taken;
      continue;
    }
    if (start.file.empty()) start.file = a;
  }
  if (taken < wanted) {
    start.error = printing + " needs " + (wanted == 1 ? "a file name" : "a file name and a printer name");
    return start;
  }
  // A name given from the folder the program started in is kept whole, so
  // that the recent files, Save As and a debug stop named by its whole path
  // find this document whatever folder is current later.
  if (!start.file.empty() && !DirUtil_IsServerPath(start.file.c_str()) && !DirUtil_IsAbsolute(start.file.c_str())) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(start.file, error);
    if (!error) start.file = whole.lexically_normal().string();
  }
  return start;
}
