// The installed library context and the library's assertion. Kept apart
// from the rest of the library: the dialog conversion tool builds the TCP
// helpers, which ask for the context, with this file and a trace facility of
// its own.
#include "database/client/library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/client/buffer.h"

namespace {

// The context the library's calls work on (see database/client/README.md).
IdbLibrary* g_installed = nullptr;

}  // namespace

void idb__assert_fail(const char* expr, const char* file, int line) {
  const char* slash = std::strrchr(file, '/');
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, slash ? slash + 1 : file, line);
  std::abort();
}

IdbLibrary* idb_library() { return g_installed; }

void idb__no_memory() {
  if (g_installed) g_installed->out_of_memory = true;
}

bool idb_out_of_memory() { return g_installed && g_installed->out_of_memory; }

void* idb__malloc(size_t size) {
  void* block = std::malloc(size);
  if (!block) idb__no_memory();
  return block;
}

void* idb__calloc(size_t count, size_t size) {
  void* block = std::calloc(count, size);
  if (!block) idb__no_memory();
  return block;
}

void* idb__realloc(void* block, size_t size) {
  void* moved = std::realloc(block, size);
  if (!moved) idb__no_memory();
  return moved;
}

IdbLibrary* idb_library_install(IdbLibrary* library) {
  IdbLibrary* const replaced = g_installed;
  g_installed = library;
  return replaced;
}

IdbLibrary& idb__library() {
  if (!g_installed) idb__assert_fail("no library context installed", __FILE__, __LINE__);
  return *g_installed;
}
