// Opening a named file to read it, never a folder.
#include "platform/readfile.h"

#include <cerrno>
#include <sys/stat.h>

FILE* open_for_reading(const char* path, const char* mode) {
  FILE* file = std::fopen(path, mode);
  if (file == nullptr) return nullptr;
  struct stat st {};
  // A folder can be opened for reading, so the opened stream is checked. fstat on its own
  // descriptor looks at the object actually opened, not at whatever the path names by now.
  if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

ssize_t read_line(char** buffer, size_t* room, int delimiter, FILE* in, int* failed) {
  errno = 0;
  const ssize_t length = getdelim(buffer, room, delimiter, in);
  *failed = 0;
  // errno is cleared before getdelim, so a -1 that sets neither end nor error can be told from the
  // end; with errno still 0 the reason given is EIO.
  if (length < 0 && (std::ferror(in) || !std::feof(in))) *failed = errno != 0 ? errno : EIO;
  return length;
}
