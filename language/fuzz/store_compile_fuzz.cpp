// Fuzzing target of the store tool's input: the bytes are a program's source
// text, read line by line as the tool reads it (control lines, tabs, long
// lines) and compiled; the lines stored are listed, a source without errors
// is stored, and the image must read back. The first byte picks the
// scanner's spelling (space dependent or not) and the tab width.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/actions.h"
#include "language/compile.h"
#include "language/keywords.h"
#include "language/lister.h"
#include "language/progfile.h"
#include "language/scanner.h"
#include "language/store_segments.h"
#include "language/store_source.h"

namespace {

struct Run {
  CompileContext cc;
  StoreSegments segs;
  Run() { cc_init(&cc, CgFrontEnd{scan_line_start, parse_line}); }
  ~Run() { cc_free(&cc); }
};

struct List {
  ProgList prog;
  ~List() { progseg_free_all(&prog); }
};

void no_debug(void*, const char*) {}

// A stored line's source text, as the tool's listing (-l) shows it.
void listed_line(void* lister, ProgSegment* seg, const uint16_t* line, std::string* text) {
  ListContext* lc = static_cast<ListContext*>(lister);
  list_line_ctx(lc, seg, line, LIST_SHOW_PROTECTED);
  *text = lc->result;
}

// Compiles every line of `in`; the count of lines in error, or -1 when the
// storage failed fatally.
long compile_source(Run* run, FILE* in, long tab_width) {
  StoreSourceLine line;
  std::string expanded;
  long errors = 0;
  for (;;) {
    StoreReadStatus status = store_read_line(in, &line);
    if (status == STORE_READ_END || status == STORE_READ_ERROR) break;
    if (status == STORE_READ_TOO_LONG) {
      ++errors;
      continue;
    }
    if (line.length == 0) continue;
    StoreControl ctl = store_control_parse(line.text, line.length);
    switch (ctl.kind) {
      case STORE_CTL_POSITION: break;
      case STORE_CTL_LINE:
        cg_set_numbering(&run->cc, static_cast<int>(ctl.number), static_cast<int>(ctl.increment));
        break;
      case STORE_CTL_TAB: tab_width = ctl.number; break;
      case STORE_CTL_ERROR: ++errors; break;
      case STORE_CTL_NONE: {
        // A line with tabs is compiled expanded, as the tool does.
        const char* text = line.text;
        size_t length = line.length;
        if (std::memchr(line.text, '\t', line.length) != nullptr) {
          if (!store_expand_tabs(line.text, line.length, tab_width, &expanded)) {
            ++errors;
            break;
          }
          text = expanded.data();
          length = expanded.size();
        }
        if (cg_compile_line(&run->cc, text, length) == CG_LINE_ERROR) ++errors;
        if (run->segs.fatal) return -1;
        break;
      }
    }
  }
  return errors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 256 * 1024) return 0;
  pkeywd_init();
  skeywd_init();
  Run run;
  run.cc.space_dependent = (data[0] & 1) != 0;
  run.cc.debug_sink = no_debug;
  if (!store_segments_init(&run.segs, &run.cc)) return 0;
  const long tab_width = (data[0] >> 1) & 0x0F;
  std::vector<uint8_t> text(data + 1, data + size);
  FILE* in = fmemopen(text.data(), text.size(), "r");
  if (!in) return 0;
  long errors = compile_source(&run, in, tab_width);
  std::fclose(in);
  if (run.cc.prog.root == nullptr) return 0;
  std::string listing;
  ListContext lister;
  store_listing(&run.cc.prog, listed_line, &lister, &listing);
  if (errors != 0) return 0;

  prog_options opt;
  yq__prog_init_options(&opt);
  prog_hdr hdr;
  if (yq__prog_init_store(&hdr, &run.cc.prog, &opt) != 0) return 0;
  std::vector<uint8_t> image(yq__prog_image_size(&hdr));
  if (yq__prog_store_mem(&hdr, image.data()) != 0) std::abort();
  // What the compiler stored, the reader must take back.
  List back;
  prog_reader rd;
  if (yq__prog_read_init_mem(image.data(), image.size(), &rd, &back.prog) < 0) std::abort();
  if (yq__prog_read(&rd) != 0) std::abort();
  return 0;
}
