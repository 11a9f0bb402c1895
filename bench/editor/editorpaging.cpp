/*
 * Times opening a text and paging to its end in the editor view and in a QPlainTextEdit of the
 * same 800 x 600 size, filling one EditorBenchResult for each. Each run counts paint events with a
 * filter, times from building the widget to its first forced repaint, then sends PageDown key
 * events, each followed by an update and a pass of the event loop. EditorBench_Run keeps an FwApp
 * alive over both runs.
 */
#include "bench/editor/editorpaging.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "workbench/editor/view/editview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/programs/view/progdocwin.h"

namespace {

// Counts the paint events a widget receives, so that the benchmark can
// tell that every page was really painted.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning false only observes: the paint still reaches the widget.
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

EditorBenchResult RunEditor(const std::string& text) {
  EditorBenchResult r;
  auto t0 = Clock::now();
  CProgDoc doc;
  doc.Model().SetText(text);
  CEditorView view(&doc);
  PaintCounter counter;
  view.installEventFilter(&counter);
  view.resize(800, 600);
  view.show();
  QApplication::processEvents();
  view.OnInitialUpdate();
  view.repaint();
  r.open = Since(t0);
  t0 = Clock::now();
  // The loop ends once the caret sits on the last line's index.
  const uint32_t last = doc.GetTextObj()->LineCount() - 1;
  while (view.Model().CaretLine() < last) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&view, &key);
    view.update();
    QApplication::processEvents();
    ++r.pages;
  }
  // With no pages the time per page stays 0 instead of dividing by zero.
  r.per_page = r.pages ? Since(t0) / r.pages : 0;
  r.paints = counter.paints;
  return r;
}

EditorBenchResult RunReference(const QString& text) {
  EditorBenchResult r;
  auto t0 = Clock::now();
  QPlainTextEdit edit;
  edit.setFont(QFont("monospace"));
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.resize(800, 600);
  PaintCounter counter;
  edit.viewport()->installEventFilter(&counter);
  edit.setPlainText(text);
  edit.show();
  QApplication::processEvents();
  edit.viewport()->repaint();
  r.open = Since(t0);
  t0 = Clock::now();
  QScrollBar* bar = edit.verticalScrollBar();
  // At the scroll bar's maximum the last page shows; the cap of 100,000 pages bounds the loop
  // should that never happen.
  while (bar->value() < bar->maximum()) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&edit, &key);
    edit.viewport()->update();
    QApplication::processEvents();
    ++r.pages;
    if (r.pages > 100000) break;
  }
  r.per_page = r.pages ? Since(t0) / r.pages : 0;
  r.paints = counter.paints;
  return r;
}

}  // namespace

void EditorBench_Run(const std::string& text, EditorBenchResult* editor, EditorBenchResult* reference) {
  std::unique_ptr<QApplication> app;
  if (QApplication::instance() == nullptr) {
    // The last argument 0 keeps any platform the caller already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv, so they are static to outlive it.
    static int argc = 1;
    static char name[] = "bench_editor";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
  }
  // The program window reaches the other rooms through the application.
  FwApp fw_app;
  *editor = RunEditor(text);
  *reference = RunReference(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}
