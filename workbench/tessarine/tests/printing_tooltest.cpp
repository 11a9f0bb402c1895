// tessarine prints a file named on its command line on a printer of the
// printing system and ends with 0. The printing system is its stand-in
// (tests/peers/printsys), preloaded in front of the real client library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace {

// How many pages a PDF file holds.
size_t PdfPages(const std::string& pdf) {
  size_t n = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

// "-p" prints on the default printer, "-pt" on the printer named; either
// way the job holds every page of the file, no window stays and the start
// ends with 0 (a printer that is not there: progdocwin_guitest).
TEST(TessarinePrinting, AFileNamedForPrintingGoesToItsPrinterAndTheStartEndsWithZero) {
  ASSERT_EQ(access(VARNICA_PRINTSYS_LIBRARY, R_OK), 0) << VARNICA_PRINTSYS_LIBRARY;
  vtest::TempDir home, printed;
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = home.file("long.txt");
  vtest::write_file(path, text);
  vtest::RunOptions options;
  options.env = {{"QT_QPA_PLATFORM", "offscreen"},
                 {"VARNICA_REGISTRY", home.file("profile")},
                 {"LD_PRELOAD", VARNICA_PRINTSYS_LIBRARY},
                 {"VARNICA_PRINTERS", "office-laser,back-room"},
                 {"VARNICA_PRINTED", printed.path()},
                 // The stand-in comes before a sanitizer's runtime.
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  options.unset_env = {"PRINTER", "LPDEST", "CUPS_SERVER"};
  const struct {
    std::vector<std::string> args;
    const char* printer;
  } cases[] = {
      {{"-nologo", "-p", path}, "office-laser"},
      {{"-pt", path, "back-room"}, "back-room"},
  };
  int job = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    const vtest::RunResult r = vtest::run("tessarine", c.args, options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string job_name = std::to_string(++job) + "-" + c.printer + ".pdf";
    ASSERT_TRUE(vtest::file_exists(printed.file(job_name))) << vtest::read_file(printed.file("jobs"));
    EXPECT_GT(PdfPages(vtest::read_file(printed.file(job_name))), 1u);
    EXPECT_NE(vtest::read_file(printed.file("jobs")).find(std::to_string(job) + " " + c.printer + " "),
              std::string::npos)
        << vtest::read_file(printed.file("jobs"));
  }
}

}  // namespace
