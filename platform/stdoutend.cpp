// The checked end of standard output.
#include "platform/stdoutend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int stdout_end_status(const char* program, int status) {
  errno = 0;
  int error = 0;
  if (std::fflush(stdout) != 0) error = errno ? errno : EIO;
  if (error == 0 && std::ferror(stdout)) error = EIO;  // a write failed before and its reason is gone
  if (std::fclose(stdout) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) {
    std::fprintf(stderr, "%s: Write error on standard output: %s\n", program, std::strerror(error));
    if (status == 0) status = 1;
  }
  if (std::fflush(stderr) != 0 && status == 0) status = 1;
  return status;
}
