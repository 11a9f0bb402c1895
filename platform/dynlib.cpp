#include "platform/dynlib.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Plain bytes, not a std::string: a thread_local with a destructor makes the
// C library allocate at its first use, and it aborts the process when that
// allocation fails.
constexpr size_t kErrorRoom = 1024;
thread_local char last_error[kErrorRoom];

void set_error(const char* text) { std::snprintf(last_error, sizeof last_error, "%s", text != nullptr ? text : ""); }

void take_error() { set_error(dlerror()); }

}  // namespace

DynLib dynlib_open(const char* path) {
  if (path == nullptr || *path == '\0') {
    set_error("empty module path");
    return nullptr;
  }
  dlerror();
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr)
    take_error();
  else
    set_error("");
  return lib;
}

void* dynlib_symbol(DynLib lib, const char* name) {
  if (lib == nullptr || name == nullptr) {
    set_error("no module or no symbol name");
    return nullptr;
  }
  dlerror();
  void* sym = dlsym(lib, name);
  take_error();
  if (sym == nullptr && last_error[0] == '\0') std::snprintf(last_error, sizeof last_error, "symbol %s is null", name);
  return sym;
}

int dynlib_close(DynLib lib) {
  if (lib == nullptr) return 0;
  dlerror();
  if (dlclose(lib) != 0) {
    take_error();
    return -1;
  }
  set_error("");
  return 0;
}

std::string dynlib_error() { return last_error; }

std::string dynlib_module_path(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  if (info.dli_fname[0] == '/') return info.dli_fname;
  // Only the program itself is named as it was started (argv[0]).
  char path[PATH_MAX];
  if (info.dli_fname[0] != '\0' && realpath(info.dli_fname, path) != nullptr) return path;
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    return path;
  }
  return info.dli_fname;
}
