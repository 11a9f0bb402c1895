// Loading the collating sequence files of a schema: both code sets of every
// collating sequence, in list order (the file layout: collate_file.cpp).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/tools/schema/schema.h"
#include "language/errutil.h"
#include "platform/installdir.h"
#include "platform/readfile.h"

namespace {

const char* const kCodeSets[] = {"roman8", "iso88591"};

// Reads at most `limit` bytes of a file.
bool read_bytes(FILE* file, size_t limit, std::string* out) {
  // Reads in chunks of at most 4096 bytes: with the limit of 8088 used below, a longer file gives
  // 4096 and then 3992 bytes, and the rest stays unread. A short read ends the loop and returns
  // true unless the stream reports an error.
  out->clear();
  char chunk[4096];
  while (out->size() < limit) {
    size_t want = limit - out->size();
    if (want > sizeof chunk) want = sizeof chunk;
    const size_t got = std::fread(chunk, 1, want, file);
    out->append(chunk, got);
    if (got < want) return !std::ferror(file);
  }
  return true;
}

// Prints the heading only before the first unavailable sequence, then one line per sequence with
// the system's error text, and counts each as an error.
void not_available(SchContext& cx, bool* started, const std::string& name, int error) {
  if (!*started) sch_printf(cx, "*** %s\n", "The following collating sequences are not available:");
  *started = true;
  sch_printf(cx, " %s: %s\n", name.c_str(), std::strerror(error));
  ++err_context()->error_count;
}

}  // namespace

void sch_load_collates(SchContext& cx) {
  if (cx.sch.collates.empty()) return;
  const char* lib = get_install_lib_dir();
  bool started = false;
  for (SchCollate& collate : cx.sch.collates) {
    // Each sequence gets its maps in kCodeSets order, roman8 first. A failure to open or read
    // reports the sequence and skips its remaining code sets.
    for (const char* codeset : kCodeSets) {
      const std::string path = sch_collate_path(lib, collate.name, codeset);
      FILE* file = open_for_reading(path.c_str(), "rb");
      if (!file) {
        not_available(cx, &started, collate.name, errno);
        break;
      }
      std::string bytes;
      const bool read_ok = read_bytes(file, SCH_COLLATE_HEADER + SCH_COLLATE_DATA_MAX, &bytes);
      // errno is taken before fclose, which may change it. A stream error that left errno at zero
      // is reported as EIO.
      const int read_error = errno;
      std::fclose(file);
      if (!read_ok) {
        not_available(cx, &started, collate.name, read_error ? read_error : EIO);
        break;
      }
      SchCollateMap map;
      bool corrupt = false;
      const char* failure =
          sch_collate_decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &map, &corrupt);
      if (corrupt) {
        // stdout is flushed first so the listing printed so far appears before this message.
        std::fflush(stdout);
        std::fprintf(stderr, "Collating sequence %s is inconsistent or corrupted\n", map.name.c_str());
        std::exit(1);
      }
      if (failure) {
        char text[SCH_LINE_MAX + 1];
        std::snprintf(text, sizeof text, failure, collate.name.c_str());
        sch_error(cx, text);
        continue;
      }
      collate.maps.push_back(map);
    }
  }
  if (started) sch_print(cx, "\n");
}
