// The print preview of a text of N lines (about 50 bytes each; 100,000
// lines are 5 MB): opening it (the lay-out of every page, then the first
// page painted as the preview window paints it; the median of five) and
// leafing through every page, at N/2 and N lines, offscreen on A4. Prints
// the time of each, the pages, and the time at N over N/2 (about 2 when the
// cost is linear in the pages). The reference, in the same run, is what a
// preview that renders every page before it shows one does (Qt's own print
// preview records each page into a picture): recording all pages of the
// N/8 text, against the preview's open of the same text.
//
// Usage: bench_printpreview [lines]   (default 100000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>

#include "workbench/editor/view/editprint.h"
#include "workbench/editor/view/editview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/programs/view/progdocwin.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The size of the preview's page on the screen.
constexpr int kShownWidth = 620;
constexpr int kShownHeight = 780;
constexpr int kOpenRounds = 5;

std::string make_text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += "      PRINT \"line " + std::to_string(i) + " of the report\";TAB(40);A(" + std::to_string(i % 97) + ")\n";
  return text;
}

void paint_shown(EditorPrintJob& job, uint32_t page, QImage* image) {
  image->fill(Qt::white);
  QPainter p(image);
  p.setWindow(0, 0, job.PaperWidth(), job.PaperHeight());
  job.PaintPage(&p, page);
}

struct Times {
  double open = -1;  // lay-out and the first page shown
  double leaf = -1;  // every page shown in turn
  uint32_t pages = 0;
};

Times measure(const std::string& text, QPrinter* printer) {
  Times t;
  CProgDoc doc;
  doc.Model().SetText(text);
  CEditorView view(&doc);
  view.OnInitialUpdate();
  QImage image(kShownWidth, kShownHeight, QImage::Format_RGB32);
  // The open: the median of a few rounds (a single one is a few ms).
  std::vector<double> opens;
  for (int round = 0; round < kOpenRounds; ++round) {
    auto t0 = Clock::now();
    EditorPrintJob job(view.Model(), "bench.txt");
    if (job.Prepare(printer, false, EditorPrintProgress()) != EditorPrintJob::Setup::Ready) return t;
    paint_shown(job, 0, &image);
    opens.push_back(since(t0));
  }
  std::sort(opens.begin(), opens.end());
  t.open = opens[opens.size() / 2];
  EditorPrintJob job(view.Model(), "bench.txt");
  if (job.Prepare(printer, false, EditorPrintProgress()) != EditorPrintJob::Setup::Ready) return t;
  t.pages = job.Pages();
  auto t0 = Clock::now();
  for (uint32_t page = 0; page < job.Pages(); ++page) paint_shown(job, page, &image);
  t.leaf = since(t0);
  return t;
}

// Every page recorded into a picture before the first is shown.
double eager(const std::string& text, QPrinter* printer) {
  CProgDoc doc;
  doc.Model().SetText(text);
  CEditorView view(&doc);
  view.OnInitialUpdate();
  auto t0 = Clock::now();
  EditorPrintJob job(view.Model(), "bench.txt");
  if (job.Prepare(printer, false, EditorPrintProgress()) != EditorPrintJob::Setup::Ready) return -1;
  std::vector<std::unique_ptr<QPicture>> pictures;
  for (uint32_t page = 0; page < job.Pages(); ++page) {
    pictures.push_back(std::make_unique<QPicture>());
    QPainter p(pictures.back().get());
    p.setWindow(0, 0, job.PaperWidth(), job.PaperHeight());
    job.PaintPage(&p, page);
  }
  QImage image(kShownWidth, kShownHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter shown(&image);
  shown.drawPicture(0, 0, *pictures.front());
  return since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (lines < 16) {
    std::fprintf(stderr, "usage: bench_printpreview [lines >= 16]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  FwApp fw_app;  // the program window reaches the other rooms through it
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));

  // The reference first: its run also warms the fonts and the glyph caches.
  const std::string small_text = make_text(lines / 8);
  const double eager_open = eager(small_text, &printer);
  const Times small = measure(small_text, &printer);
  const std::string half_text = make_text(lines / 2), full_text = make_text(lines);
  const Times half = measure(half_text, &printer), full = measure(full_text, &printer);
  if (half.open < 0 || full.open < 0) {
    std::fprintf(stderr, "bench_printpreview: the text could not be laid out\n");
    return 1;
  }
  std::printf("bench_printpreview: %d lines (%.1f MB), A4 offscreen\n", lines,
              static_cast<double>(full_text.size()) / 1e6);
  std::printf("  open:  %6u pages %8.2f ms   %6u pages %8.2f ms   2N/N %.2f\n", half.pages, half.open * 1e3, full.pages,
              full.open * 1e3, full.open / half.open);
  std::printf("  every page shown:  %8.1f ms   %8.1f ms   2N/N %.2f   (%.3f ms a page)\n", half.leaf * 1e3,
              full.leaf * 1e3, full.leaf / half.leaf, full.pages ? full.leaf * 1e3 / full.pages : 0.0);
  std::printf(
      "  reference, %d lines (%u pages): every page recorded first %8.1f ms, the preview %8.1f ms, ratio %.3f\n",
      lines / 8, small.pages, eager_open * 1e3, small.open * 1e3, eager_open > 0 ? small.open / eager_open : 0);
  return 0;
}
