// The installed library context. Kept apart from the rest of the library:
// the dialog conversion tool links the TCP helpers, which ask for it, with a
// trace facility of its own.
#include "database/client/library.h"

#include "database/client/buffer.h"

namespace {

// The context the library's calls work on (see database/client/README.md).
IdbLibrary* g_installed = nullptr;

}  // namespace

IdbLibrary* idb_library() { return g_installed; }

IdbLibrary* idb_library_install(IdbLibrary* library) {
  IdbLibrary* const replaced = g_installed;
  g_installed = library;
  return replaced;
}

IdbLibrary& idb__library() {
  if (!g_installed) idb__assert_fail("no library context installed", __FILE__, __LINE__);
  return *g_installed;
}
