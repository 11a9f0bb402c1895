/*
 * Lays out and paints print jobs for an editor model, with every size in tenths of a millimetre.
 * Prepare takes the paper and margins from the printer (PaperOf), builds the font and its
 * character cell, asks the model for the print layout and then cuts the text into rows in one
 * pass. PaintPage later builds a JobPainter for one page, which paints the header, the footer and
 * that page's slice of the rows. Editor_Print runs both steps on a QPainter whose window is the
 * paper in 0.1 mm. The rows keep pointers to the model's lines, and PaintPage reads those lines as
 * they are at paint time.
 */
#include "workbench/editor/view/editprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>

#include "workbench/editor/editmodel.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/base/shellsink.h"

namespace {

class QtHeaderPainter : public CfgHeaderPainter {
 public:
  explicit QtHeaderPainter(QPainter* p) : p_(p) {}
  void DrawLine(const CfgRect& r, const std::string& text, int alignment) override {
    // The settings' alignment codes: 1 is left, 2 is right, anything else is centred; the text is
    // always centred vertically in the rectangle and kept on one line.
    const int h = alignment == 1 ? Qt::AlignLeft : alignment == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    p_->drawText(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), h | Qt::AlignVCenter | Qt::TextSingleLine,
                 Editor_PageText(text));
  }

 private:
  QPainter* p_;
};

using PrintRow = EditorPrintJob::Row;

// Lines laid out between two reports of the lay-out's progress.
constexpr uint32_t kProgressLines = 4096;

// Columns a line number takes before the text ("%5u ").
constexpr int32_t kNumberColumns = 6;

// The paper in units of 0.1 mm, and the page setup with its margins inside
// the printer's printable area.
struct Paper {
  CfgPageSetup setup;
  int32_t width;
  int32_t height;
};

Paper PaperOf(QPrinter* printer, const CfgPageSetup& page_setup) {
  // Full-page mode puts the painter's origin at the paper's corner, so the margins below are
  // measured from the paper's edge and not from the printable area.
  printer->setFullPage(true);
  const QRectF paper_mm = printer->pageLayout().fullRect(QPageLayout::Millimeter);
  // The printable area: the paper less the printer's least margins.
  QPageLayout least = printer->pageLayout();
  // A copy of the layout with the printer's smallest margins gives the area the printer can reach;
  // the printer's own layout is left as it was.
  least.setMode(QPageLayout::StandardMode);
  least.setMargins(least.minimumMargins());
  return {Editor_MarginsInsidePrintable(page_setup, paper_mm.size(), least.paintRect(QPageLayout::Millimeter)),
          static_cast<int32_t>(std::lround(paper_mm.width() * 10)),
          static_cast<int32_t>(std::lround(paper_mm.height() * 10))};
}

// The printer font of `points`, in units of 0.1 mm: Courier New, else
// Courier.
QFont PrinterFont(const CfgPageSetup& setup, double points) {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // Pixel size in 0.1 mm units: 254 tenths of a millimetre per inch over 72 points per inch, so 10
  // points gives 10 * 254 / 72 = 35.3, rounded to 35 (3.5 mm), and never less than 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 254.0 / 72.0))));
  font.setWeight((setup.flags & CfgPageSetup::BoldFont) ? QFont::Bold : QFont::Normal);
  // If the matched font is not fixed-pitch, Courier is asked for instead, since every cell has one
  // fixed width.
  if (!QFontInfo(font).fixedPitch()) font.setFamily("Courier");
  return font;
}

// The character cell of the printer font in units of 0.1 mm.
struct CharCell {
  int32_t width;
  int32_t height;
};

CharCell CellOf(const QFontMetricsF& fm) {
  // Cell width is the advance of 'x' and height includes any positive leading, both rounded to
  // whole units; Prepare refuses a cell that comes out as 0.
  return {static_cast<int32_t>(std::lround(fm.horizontalAdvance(QLatin1Char('x')))),
          static_cast<int32_t>(std::lround(fm.height() + std::max(0.0, fm.leading())))};
}

// The pen of underlines: wider for larger and for bold type.
QPen UnderlinePen(const CfgPageSetup& setup, double points) {
  QPen pen(Qt::black);
  // Width grows one unit for each 6 points above 6: 10 points gives (10 - 6) / 6 + 1 = 1, 14
  // points gives 2, and bold doubles either.
  pen.setWidth((static_cast<int>(points) - 6) / 6 + 1);
  if (setup.flags & CfgPageSetup::BoldFont) pen.setWidth(pen.width() * 2);
  return pen;
}

void CannotPrint(const char* title, const char* text) {
  Shell_Sink().message_box(Shell_OwnerWindow(), title, text, SHELL_MB_ICONSTOP);
}

// The rows of the job: each line of the range cut into rows of
// `cols_per_row` columns (an empty line is one row). False when `progress`
// said stop.
bool RowsOfJob(TextObj* tobj, uint32_t first_line, uint32_t last_line, uint32_t cols_per_row,
               const EditorPrintProgress& progress, std::vector<PrintRow>* rows) {
  // Counted in 64 bits so that the range's size never overflows, even for a range ending at the
  // largest line index.
  const uint64_t total = static_cast<uint64_t>(last_line) - first_line + 1;
  TextLine* line = tobj->Line(first_line);
  // The walk also stops at a null next line, so a range longer than the text ends at its last
  // line.
  for (uint32_t i = first_line; i <= last_line && line; ++i, line = line->Next()) {
    if (progress && (i - first_line) % kProgressLines == 0 && !progress(i - first_line, total)) return false;
    const uint32_t cols = line->Columns();
    uint32_t c = 0;
    // The do-while gives an empty line one row; for a 170-column line and 80 columns per row it
    // makes rows 0-80, 80-160 and 160-170, only the first flagged as the line's start.
    do {
      rows->push_back({line, c, std::min(cols, c + cols_per_row), c == 0});
      c += cols_per_row;
    } while (c < cols);
  }
  // The last report says every line is done; a job without progress is always complete here.
  return !progress || progress(total, total);
}

// Paints the pages of a job in units of 0.1 mm.
class JobPainter {
 public:
  // Built anew for each page; it keeps references to the caller's metrics, paper and layout, so it
  // must not outlive PaintPage's locals.
  JobPainter(QPainter* p, const QFontMetricsF& fm, const CharCell& cell, const QPen& pen, const Paper& paper,
             const EditorPrintLayout& layout, EditorModel& model)
      : p_(p),
        fm_(fm),
        paper_(paper),
        setup_(paper.setup),
        layout_(layout),
        cfg_(model.Config()),
        tobj_(model.Text()),
        cw_(cell.width),
        lh_(cell.height),
        underline_y_(static_cast<int32_t>(std::lround(fm.ascent() + fm.descent() / 2))),
        numbers_(model.IsBinaryProgram() && (setup_.flags & CfgPageSetup::LineNumbers)),
        body_top_(setup_.TopMargin + layout.header_height),
        pen_(pen),
        header_painter_(p) {}

  // The header and the footer of a page (1-based) with their fields.
  void PaintHeaderAndFooter(const std::string& file_name, uint32_t page) {
    CfgPageState state;
    state.file_name = file_name;
    state.page = page;
    state.pages = layout_.pages;
    p_->setPen(Qt::black);
    const int32_t left = setup_.LeftMargin;
    const int32_t right = paper_.width - setup_.RightMargin;
    if (!setup_.PageHeader.empty()) {
      // The alignment is reset before each of header and footer so that one's fields do not carry
      // the other's alignment state.
      state.alignment = 0;
      CfgPageSetup::RenderHeader(&header_painter_, CfgRect{left, setup_.TopMargin, right, body_top_}, setup_.PageHeader,
                                 &state);
    }
    if (!setup_.PageFooter.empty()) {
      state.alignment = 0;
      const int32_t bottom = paper_.height - setup_.BottomMargin;
      // The footer's rectangle is its height up from the bottom margin.
      CfgPageSetup::RenderHeader(&header_painter_, CfgRect{left, bottom - layout_.footer_height, right, bottom},
                                 setup_.PageFooter, &state);
    }
  }

  // Row `r` of the page body: its line number, then its columns.
  void PaintRow(const PrintRow& row, uint32_t r) {
    // Row r of the page lies r cells below the body's top: with a 20 mm top margin (200), a 5 mm
    // header (50) and 42-unit cells, row 3 starts at 250 + 3 * 42 = 376.
    const int32_t top = body_top_ + static_cast<int32_t>(r) * lh_;
    int32_t x = setup_.LeftMargin;
    if (numbers_) {
      if (row.first && row.line->Number()) PaintLineNumber(row.line->Number(), x, top);
      // The number's columns are reserved on every row, continuation rows included, so the text of
      // all rows starts at the same x.
      x += kNumberColumns * cw_;
    }
    TextAttr a(tobj_);
    const char* d = row.line->Data();
    uint32_t n = 0, col = 0;
    // Walks the line's attribute runs in order, counting columns from the line's start until the
    // row's last column is reached.
    while ((d = a.NextRun(d, &n)) != nullptr && col < row.last_col) {
      for (uint32_t k = 0; k < n && col < row.last_col; ++k, ++col) {
        // Columns before the row's first column belong to earlier rows of the same line and are
        // only counted.
        if (col < row.first_col) continue;
        PaintCell(a, static_cast<unsigned char>(d[k]), x + static_cast<int32_t>(col - row.first_col) * cw_, top);
      }
      d += n;
    }
  }

 private:
  void PaintLineNumber(uint32_t number, int32_t x, int32_t top) {
    char num[16];
    std::snprintf(num, sizeof num, "%5u ", static_cast<unsigned>(number));
    p_->setPen(Qt::black);
    p_->drawText(QPointF(x, top + fm_.ascent()), QString::fromLatin1(num));
  }

  // One character in the attributes of its run: inverse, line drawing,
  // underline.
  void PaintCell(const TextAttr& a, unsigned char ch, int32_t cx, int32_t top) {
    const QRect cell(cx, top, cw_, lh_);
    // Control bytes below 32 print as spaces.
    std::string one(1, static_cast<char>(ch < 32 ? ' ' : ch));
    // Text in every mode but line drawing is converted by the file settings' ToIso before it is
    // drawn; a line-draw byte keeps its code for the glyph table.
    if (a.char_mode != 1) cfg_->File.ToIso(one.data(), 1);
    const bool inverse = a.Inverse();
    if (inverse) p_->fillRect(cell, Qt::black);
    const QColor fg = inverse ? Qt::white : Qt::black;
    if (a.char_mode == 1) {
      const unsigned char code = static_cast<unsigned char>(one[0]);
      linedraw::PaintString(&code, 1, p_, cell, fg, QColor());
    } else {
      p_->setPen(fg);
      p_->drawText(QPointF(cx, top + fm_.ascent()), QString::fromLatin1(one.data(), 1));
    }
    if (a.Underline()) {
      QPen upen = pen_;
      upen.setColor(fg);
      p_->setPen(upen);
      p_->drawLine(cx, top + underline_y_, cx + cw_, top + underline_y_);
    }
  }

  QPainter* p_;
  const QFontMetricsF& fm_;
  const Paper& paper_;
  const CfgPageSetup& setup_;
  const EditorPrintLayout& layout_;
  CfgSettings* cfg_;
  TextObj* tobj_;
  const int32_t cw_;
  const int32_t lh_;
  const int32_t underline_y_;
  const bool numbers_;
  const int32_t body_top_;
  const QPen pen_;
  QtHeaderPainter header_painter_;
};

}  // namespace

QString Editor_PageText(const std::string& kept) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(kept.data(), static_cast<qsizetype>(kept.size())));
  // Text that is not valid UTF-8 is read byte for byte as ISO 8859-1, so a header kept before
  // UTF-8 still prints.
  return utf8.hasError() ? QString::fromLatin1(kept.data(), static_cast<qsizetype>(kept.size())) : text;
}

std::string Editor_PageKept(const QString& text) { return text.toStdString(); }

CfgPageSetup Editor_MarginsInsidePrintable(const CfgPageSetup& setup, const QSizeF& paper_size,
                                           const QRectF& printable) {
  CfgPageSetup inside = setup;
  // Rounds millimetres up to whole tenths, less a tiny tolerance: 4.23 mm gives 43, while 4.2 mm,
  // whose product may come out a hair above 42, still gives 42; negative amounts count as 0.
  auto tenths = [](double mm) { return static_cast<int32_t>(std::ceil(std::max(0.0, mm) * 10 - 1e-6)); };
  inside.LeftMargin = std::max(setup.LeftMargin, tenths(printable.left()));
  inside.TopMargin = std::max(setup.TopMargin, tenths(printable.top()));
  // Right and bottom edges are the paper's size less the printable rectangle's far edge; each
  // margin only ever grows.
  inside.RightMargin = std::max(setup.RightMargin, tenths(paper_size.width() - printable.right()));
  inside.BottomMargin = std::max(setup.BottomMargin, tenths(paper_size.height() - printable.bottom()));
  return inside;
}

EditorPrintJob::EditorPrintJob(EditorModel& model, std::string file_name)
    : model_(model), file_name_(std::move(file_name)) {}

EditorPrintJob::Setup EditorPrintJob::Prepare(QPrinter* printer, bool selection_only,
                                              const EditorPrintProgress& progress) {
  // The page setup is copied into the job with margins widened to the printable area, and the
  // paper size kept, so PaintPage needs no printer.
  const Paper paper = PaperOf(printer, model_.Config()->PageSetup);
  setup_ = paper.setup;
  paper_width_ = paper.width;
  paper_height_ = paper.height;
  // The font size setting counts tenths of a point after clamping: a clamped 100 gives 10.0
  // points.
  points_ = CfgPageSetup::ClampFontSize(setup_.FontSize) / 10.0;
  font_ = PrinterFont(setup_, points_);
  const CharCell cell = CellOf(QFontMetricsF(font_));
  cell_width_ = cell.width;
  cell_height_ = cell.height;
  if (cell.width <= 0 || cell.height <= 0) {
    CannotPrint("Cannot print file [2]",
                "An error occurred while setting up the printer font.\nPlease verify that you have a "
                "Courier New\nor Courier printer font installed.");
    return Setup::Failed;
  }
  uint32_t fl = 0, ll = 0, fc = 0, lc = 0;
  // A selection prints only when asked and when the model reports a print range; otherwise the
  // whole text is laid out.
  const bool range = selection_only && model_.PrintRange(&fl, &ll, &fc, &lc);
  layout_ = model_.PrintLayout(setup_, paper.width, paper.height, cell.width, cell.height, range);
  if (!layout_.margins_ok) {
    CannotPrint("Cannot print file [1]",
                "The margin settings are invalid.\nPlease note that the minimum size\nof the printable "
                "area is 10 x 10 cm.");
    return Setup::Failed;
  }
  rows_.clear();
  rows_.reserve(layout_.print_rows);
  if (!RowsOfJob(model_.Text(), range ? fl : 0, range ? ll : model_.Text()->LineCount() - 1, layout_.cols_per_row,
                 progress, &rows_)) {
    // A cancelled job frees its rows' storage entirely rather than just emptying the vector.
    std::vector<PrintRow>().swap(rows_);
    return Setup::Cancelled;
  }
  return Setup::Ready;
}

void EditorPrintJob::PaintPage(QPainter* painter, uint32_t page) {
  // Pages past the layout's count paint nothing.
  if (page >= layout_.pages) return;
  const Paper paper{setup_, paper_width_, paper_height_};
  const QFontMetricsF fm(font_);
  painter->setFont(font_);
  JobPainter job(painter, fm, CharCell{cell_width_, cell_height_}, UnderlinePen(setup_, points_), paper, layout_,
                 model_);
  job.PaintHeaderAndFooter(file_name_, page + 1);
  for (uint32_t r = 0; r < layout_.rows_per_page; ++r) {
    // Pages take consecutive slices of rows_: with 60 rows per page, page 2 starts at row 120; the
    // last page may stop early when rows run out.
    const size_t idx = static_cast<size_t>(page) * layout_.rows_per_page + r;
    if (idx >= rows_.size()) break;
    job.PaintRow(rows_[idx], r);
  }
}

int Editor_Print(EditorModel& model, const std::string& file_name, QPrinter* printer, bool selection_only) {
  EditorPrintJob job(model, file_name);
  if (job.Prepare(printer, selection_only, EditorPrintProgress()) != EditorPrintJob::Setup::Ready) return -1;
  QPainter p;
  if (!p.begin(printer)) {
    CannotPrint("Cannot print file [5]", "The printer did not take the job.");
    return -1;
  }
  // The window makes one logical unit 0.1 mm of paper, and the viewport maps it onto the whole
  // page in device pixels, so a 2100 x 2970 window fills an A4 page.
  p.setWindow(0, 0, job.PaperWidth(), job.PaperHeight());
  p.setViewport(printer->pageLayout().fullRectPixels(printer->resolution()));
  for (uint32_t page = 0; page < job.Pages(); ++page) {
    // A new page is started before every page except the first.
    if (page) printer->newPage();
    job.PaintPage(&p, page);
  }
  p.end();
  return static_cast<int>(job.Pages());
}

bool Editor_ChoosePrinter(const std::string& name, QPrinter* printer) {
  // An empty name means the default printer; otherwise the printer is looked up by name.
  const QPrinterInfo info =
      name.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QString::fromStdString(name));
  if (info.isNull()) {
    // The messages tell apart a name that matches no printer, a machine with no printers, and
    // printers with none marked as default.
    if (!name.empty())
      CannotPrint("Cannot print file [4]", ("There is no printer \"" + name + "\" on this machine.").c_str());
    else if (QPrinterInfo::availablePrinterNames().isEmpty())
      CannotPrint("Cannot print file [3]", "There is no printer on this machine.");
    else
      CannotPrint("Cannot print file [3]", "No printer of this machine is its default printer.");
    return false;
  }
  printer->setPrinterName(info.printerName());
  return true;
}
