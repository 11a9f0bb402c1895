#include "bench/dialogs/designerdrag.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/dialogs/view/dlgctrlwnd.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgwininstall.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwmainframe.h"
#include "bench/support/benchtemp.h"

// The leak checker of the sanitizer build reads these: the font
// configuration library keeps caches that it frees only with the
// application, which the benchmark does not end before its exit.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 100;
constexpr int kColumns = 50;
constexpr int kCellW = 24;
constexpr int kCellH = 14;

std::string Generate(int objects) {
  const int rows = (objects + kColumns - 1) / kColumns;
  std::string s = "window W\n{\n  .xleft 0;\n  .ytop 0;\n  .width " + std::to_string(kColumns * kCellW + 8) +
                  ";\n  .height " + std::to_string(rows * kCellH + 8) + ";\n  .title \"Bench\";\n";
  for (int i = 0; i < objects; ++i)
    s += "  child pushbutton B" + std::to_string(i) + " { .text \"B\"; .xleft " +
         std::to_string((i % kColumns) * kCellW + 2) + "; .ytop " + std::to_string((i / kColumns) * kCellH + 2) +
         "; .width " + std::to_string(kCellW - 4) + "; .height " + std::to_string(kCellH - 4) + "; }\n";
  return s + "}\n";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The whole window's reference: a widget that paints N rectangles with
// plain QPainter.
class Plain : public QWidget {
 public:
  explicit Plain(std::vector<QRect> rects) : rects_(std::move(rects)) {}
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.setBrush(QColor(240, 240, 240));
    for (const QRect& r : rects_) p.drawRect(r.translated(shift_, 0));
  }
  int shift_ = 0;

 private:
  std::vector<QRect> rects_;
};

// The step's reference: the same N rectangles, the first `dragged` of them
// at an offset; a paint draws, with plain QPainter, the rectangles that
// stay under what it repaints and the dragged ones over them.
class PlainDrag : public QWidget {
 public:
  PlainDrag(std::vector<QRect> rects, size_t dragged) : rects_(std::move(rects)), dragged_(dragged) {}
  void paintEvent(QPaintEvent* event) override {
    const QRect area = event->rect();
    QPainter p(this);
    p.fillRect(area, Qt::white);
    p.setPen(Qt::black);
    p.setBrush(QColor(240, 240, 240));
    for (size_t i = dragged_; i < rects_.size(); ++i)
      if (rects_[i].intersects(area)) p.drawRect(rects_[i]);
    for (size_t i = 0; i < dragged_ && i < rects_.size(); ++i) {
      const QRect r = rects_[i].translated(offset_);
      if (r.intersects(area)) p.drawRect(r);
    }
  }
  // Where the dragged rectangles show together.
  QRect Band() const {
    QRect band;
    for (size_t i = 0; i < dragged_ && i < rects_.size(); ++i) band |= rects_[i];
    return band.translated(offset_) & rect();
  }
  QPoint offset_;

 private:
  std::vector<QRect> rects_;
  size_t dragged_;
};

// Counts the paints of the canvas during the steps.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

// What the drag measured: its steps, and where the dragged objects showed
// after each (their offset from their place).
struct DragSteps {
  std::vector<double> steps;
  std::vector<QPoint> offsets;
  int paints = 0;
};

DragSteps MeasureDrag(CDlgEditView* view, QPoint start) {
  DragSteps out;
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
  QApplication::processEvents();
  PaintCounter counter;
  view->installEventFilter(&counter);
  for (int i = 1; i <= kSteps; ++i) {
    const auto t0 = Clock::now();
    // The move, then the repaint it asked for, as the event loop runs it.
    QTest::mouseMove(view, start + QPoint(i % 2 ? 7 : 3, 9 + i % 5));
    QApplication::processEvents();
    out.steps.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    const DlgSelection* s = view->Anchor()->sel_head;
    out.offsets.push_back(s ? QPoint(s->SnappedRect().left - s->Rect().left, s->SnappedRect().top - s->Rect().top)
                            : QPoint());
  }
  view->removeEventFilter(&counter);
  out.paints = counter.paints;
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start);
  return out;
}

// The step's reference: each step of the drag again, the dragged
// rectangles moved as the drag moved them and the rectangle over their old
// and new places repainted through the event loop, as the canvas is.
double MeasurePlainDrag(const std::vector<QRect>& rects, int dragged, QSize size, const std::vector<QPoint>& offsets) {
  PlainDrag plain(rects, static_cast<size_t>(dragged));
  plain.resize(size);
  plain.show();
  QApplication::processEvents();
  std::vector<double> ref;
  for (const QPoint& offset : offsets) {
    const auto t0 = Clock::now();
    const QRect before = plain.Band();
    plain.offset_ = offset;
    plain.update(before.united(plain.Band()));
    QApplication::processEvents();
    ref.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return Median(ref);
}

// The whole window's reference: every rectangle repainted at each step.
double MeasurePlainWindow(const std::vector<QRect>& rects, QSize size) {
  Plain plain(rects);
  plain.resize(size);
  plain.show();
  QApplication::processEvents();
  std::vector<double> ref;
  for (int i = 1; i <= kSteps; ++i) {
    const auto t0 = Clock::now();
    plain.shift_ = i % 2;
    plain.repaint();
    ref.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return Median(ref);
}

DlgBenchResult Run(DlgWindows& windows, FwMainFrame* main, const std::string& dir, int objects, int dragged) {
  const std::string path = dir + "/bench" + std::to_string(objects) + ".idm";
  std::ofstream(path, std::ios::binary) << Generate(objects);
  if (!windows.OpenFile(path.c_str())) {
    std::fprintf(stderr, "bench_designer: loading %s failed\n", path.c_str());
    std::abort();
  }
  auto* frame = dynamic_cast<FwChildFrame*>(main->MdiArea()->activeSubWindow());
  auto* view = frame ? dynamic_cast<CDlgEditView*>(frame->View(0)) : nullptr;
  if (!view || !view->Anchor() || !view->Anchor()->RootObject()) std::abort();
  frame->showMaximized();
  QApplication::processEvents();
  DlgAnchor* anchor = view->Anchor();
  // `dragged` objects, in a band over the top rows.
  std::vector<QRect> rects;
  {
    DlgContextBracket bracket(anchor, view->Canvas());
    int n = 0;
    for (DlgObject* c = anchor->RootObject()->GetHead(); c; c = c->Next(), ++n) {
      rects.push_back(DlgQt_Rect(c->GetCanvasRect()));
      if (n < dragged) c->Select();
    }
  }
  view->repaint();
  const DragSteps drag = MeasureDrag(view, rects.front().center());
  DlgBenchResult result;
  result.designer = Median(drag.steps);
  result.paints = static_cast<double>(drag.paints) / kSteps;
  result.start = drag.steps.front();
  result.reference = MeasurePlainDrag(rects, dragged, view->size(), drag.offsets);
  result.window = MeasurePlainWindow(rects, view->size());
  frame->close();
  QApplication::processEvents();
  return result;
}

}  // namespace

bool DlgBench_Drag(const char* plugin_dir, int objects, DlgBenchResult* small, DlgBenchResult* large,
                   DlgBenchResult* same_drag) {
  static int argc = 1;
  static char name[] = "bench_designer";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!QApplication::instance()) new QApplication(argc, argv);
  DlgDesigner designer;
  designer.Plugins().InitializeFrom(plugin_dir);
  if (!designer.Plugins().Sync()) return false;
  std::string dir_template = Bench_TempTemplate("bench_designer");
  char* dir = dir_template.data();
  if (!mkdtemp(dir)) return false;
  {
    FwApp app;
    auto* main = new FwMainFrame;
    app.SetMainFrame(main);
    main->resize(1400, 1000);
    main->show();
    DlgWindows windows(&app, designer);
    *small = Run(windows, main, dir, objects / 4, objects / 40);
    *large = Run(windows, main, dir, objects, objects / 10);
    *same_drag = Run(windows, main, dir, objects, objects / 40);
    delete main;
  }
  designer.Plugins().Shutdown();
  std::filesystem::remove_all(dir);
  return true;
}
