// Fuzzing target of linkforge's input: the bytes are a declaration file,
// scanned and parsed with the listing on; a file without errors must give
// its glue.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "language/errutil.h"
#include "language/tools/linkforge/linkforge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static FILE* const listing = std::fopen("/dev/null", "w");
  if (!listing) return 0;
  LfContext lf{};
  lf.listing = 1;
  lf_pager_init(&lf.pager, listing, 1);
  ErrContext* err = &lf.errors;
  err->listing = 1;
  err->print = lf_pager_print;
  err->print_user = &lf.pager;
  err_use_context(err);

  std::vector<uint8_t> text(data, data + size);
  FILE* in = fmemopen(text.data(), text.size(), "r");
  if (!in) {
    err_use_context(nullptr);
    return 0;
  }
  lf_input_open(&lf, in, "fuzz.dll");
  lf_parse_input(&lf);
  std::fclose(in);
  lf_scan_finish(&lf);
  std::free(lf.input.line);
  lf.input = LfInput{};
  err_begin_source(err);

  if (err->error_count == 0) {
    std::string glue;
    if (!lf_generate(&lf.module, "fuzz.c", &glue)) std::abort();
  }
  lf_free_module(&lf);
  err_use_context(nullptr);
  return 0;
}
