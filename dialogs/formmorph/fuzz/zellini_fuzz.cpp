// Fuzzing target of the "zell.ini" reader: the bytes are the file, asked
// for the keys the dialog tools ask for and for the first section and key
// the text itself names. A value found never keeps a comment.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/formmorph/zellini.h"

namespace {

// The first "[name]" of the text and the key of the line after it.
void first_names(const std::string& text, std::string* section, std::string* key) {
  size_t open = text.find('[');
  size_t close = open == std::string::npos ? open : text.find(']', open);
  if (close == std::string::npos) return;
  *section = text.substr(open + 1, close - open - 1);
  size_t line = text.find('\n', close);
  size_t eq = line == std::string::npos ? line : text.find('=', line);
  if (eq != std::string::npos) *key = text.substr(line + 1, eq - line - 1);
}

void check(const std::string& path, const char* section, const char* key) {
  const std::string value = zell_ini_get(path, section, key, "\x01");
  if (value == "\x01") return;
  if (value.find_first_of(";#\n") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("zell.ini", 0);
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string section, key;
  first_names(text, &section, &key);
  check(path, section.c_str(), key.c_str());
  check(path, "pc", "dlg");
  check(path, "zelldlg", "Service");
  check(path, "RUNSRV", "Service");
  check(path, "buildhost", "runsrv");
  return 0;
}
