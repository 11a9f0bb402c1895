// Printing an editor view's text: the page setup's font, margins, header
// and footer, the rows of the whole text (or of the selection) laid out as
// the editor model's print layout says, black on white, with line-draw
// glyphs, underline and inverse cells, and program line numbers on request.
//
// A job is laid out once (its rows, in one pass over the lines) and paints
// any of its pages on demand: the print preview paints only the page it
// shows, a print every page in turn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QFont>
#include <QRectF>
#include <QString>

#include "workbench/base/settings/config.h"
#include "workbench/editor/editmodel.h"

class QPainter;
class QPrinter;
class TextLine;

// The page setup with each margin (0.1 mm) widened, where needed, to the
// edge of the area the printer can print on (`printable`, in millimetres
// from the paper's top left corner of `paper_size`), so that no text falls
// off the paper.
CfgPageSetup Editor_MarginsInsidePrintable(const CfgPageSetup& setup, const QSizeF& paper_size,
                                           const QRectF& printable);

// A page header or footer as the settings keep it, and back: UTF-8 as the
// other texts of the settings (the file name it shows is one); a header that
// is no UTF-8 was kept in ISO 8859-1 and reads as such.
QString Editor_PageText(const std::string& kept);
std::string Editor_PageKept(const QString& text);

// Told of the lay-out's progress: lines done of the lines to lay out; false
// stops the lay-out.
using EditorPrintProgress = std::function<bool(uint64_t done, uint64_t total)>;

class EditorPrintJob {
 public:
  enum class Setup { Ready, Failed, Cancelled };

  EditorPrintJob(EditorModel& model, std::string file_name);
  EditorPrintJob(const EditorPrintJob&) = delete;
  EditorPrintJob& operator=(const EditorPrintJob&) = delete;

  // Lays the text (or the selection) out on `printer`'s paper. Failed after
  // the user was told why (the messages of Editor_Print); Cancelled when
  // `progress` (may be empty) said stop.
  Setup Prepare(QPrinter* printer, bool selection_only, const EditorPrintProgress& progress);

  uint32_t Pages() const { return layout_.pages; }
  // The paper in units of 0.1 mm.
  int32_t PaperWidth() const { return paper_width_; }
  int32_t PaperHeight() const { return paper_height_; }
  const QFont& Font() const { return font_; }

  // Paints page `page` (0-based) with its header and footer on a painter
  // whose window is the paper in units of 0.1 mm.
  void PaintPage(QPainter* painter, uint32_t page);

  struct Row {
    TextLine* line;
    uint32_t first_col;
    uint32_t last_col;
    bool first;
  };

 private:
  EditorModel& model_;
  std::string file_name_;
  CfgPageSetup setup_;
  int32_t paper_width_ = 0;
  int32_t paper_height_ = 0;
  double points_ = 0;
  QFont font_;
  int32_t cell_width_ = 0;
  int32_t cell_height_ = 0;
  EditorPrintLayout layout_;
  std::vector<Row> rows_;
};

// Prints on printer (its full page; margins are the page setup's, inside
// the printer's printable area). The
// number of pages printed, or -1 when the job stopped; the user was told
// why ("Cannot print file [1]" for margins that leave less than 10 x 10 cm,
// "Cannot print file [2]" when no printer font could be set up, "Cannot
// print file [5]" when the printer did not take the job).
int Editor_Print(EditorModel& model, const std::string& file_name, QPrinter* printer, bool selection_only);

// Sets `printer` up for the printer of a print without a dialog: the
// default printer (`name` empty) or the one named. False, after telling
// the user ("Cannot print file [3]": no printer, or none is the default;
// "[4]": no printer of that name), when there is none.
bool Editor_ChoosePrinter(const std::string& name, QPrinter* printer);
