#include "workbench/editor/view/printpreview.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The steps of the lay-out's progress bar.
constexpr int kProgressSteps = 1000;
// A lay-out that ends sooner shows no progress window.
constexpr int kProgressDelayMs = 400;
// The preview window's first size, and the grey margin around the page.
constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 800;
constexpr int kPageMargin = 8;

}  // namespace

// The page shown: fitted into the widget, painted from the job at each
// paint; nothing is kept between paints.
class CPrintPreviewPage : public QWidget {
 public:
  CPrintPreviewPage(EditorPrintJob& job, const uint32_t& page, QWidget* parent)
      : QWidget(parent), job_(job), page_(page) {
    setMinimumSize(kPreviewWidth / 4, kPreviewHeight / 4);
  }
  uint64_t painted = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    const QRect room = rect().adjusted(kPageMargin, kPageMargin, -kPageMargin, -kPageMargin);
    if (room.width() <= 0 || room.height() <= 0 || job_.PaperWidth() <= 0 || job_.PaperHeight() <= 0) return;
    // The paper's shape in the room, centred.
    const double scale = std::min(static_cast<double>(room.width()) / job_.PaperWidth(),
                                  static_cast<double>(room.height()) / job_.PaperHeight());
    const QSize size(static_cast<int>(job_.PaperWidth() * scale), static_cast<int>(job_.PaperHeight() * scale));
    const QRect sheet(room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2,
                      size.width(), size.height());
    p.fillRect(sheet, Qt::white);
    p.setClipRect(sheet);
    p.setViewport(sheet);
    p.setWindow(0, 0, job_.PaperWidth(), job_.PaperHeight());
    job_.PaintPage(&p, page_);
    ++painted;
  }

 private:
  EditorPrintJob& job_;
  const uint32_t& page_;
};

CPrintPreviewDlg::CPrintPreviewDlg(EditorPrintJob& job, QWidget* parent) : QDialog(parent), job_(job) {
  setWindowTitle("Print Preview");
  auto* print = new QPushButton("&Print...", this);
  first_ = new QPushButton("&First", this);
  previous_ = new QPushButton("Pre&vious", this);
  next_ = new QPushButton("&Next", this);
  last_ = new QPushButton("&Last", this);
  auto* close = new QPushButton("&Close", this);
  where_ = new QLabel(this);
  auto* bar = new QHBoxLayout;
  for (QPushButton* b : {print, first_, previous_, next_, last_}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  bar->addWidget(where_);
  bar->addStretch(1);
  close->setAutoDefault(false);
  bar->addWidget(close);
  view_ = new CPrintPreviewPage(job_, page_, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  resize(kPreviewWidth, kPreviewHeight);
  connect(print, &QPushButton::clicked, this, [this] { done(PrintRequested); });
  connect(close, &QPushButton::clicked, this, [this] { done(Closed); });
  connect(first_, &QPushButton::clicked, this, [this] { ShowPage(0); });
  connect(previous_, &QPushButton::clicked, this, [this] { ShowPage(page_ > 0 ? page_ - 1 : 0); });
  connect(next_, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });
  connect(last_, &QPushButton::clicked, this, [this] { ShowPage(job_.Pages() ? job_.Pages() - 1 : 0); });
  UpdateControls();
}

void CPrintPreviewDlg::ShowPage(uint32_t page) {
  if (job_.Pages() == 0) return;
  page_ = std::min(page, job_.Pages() - 1);
  UpdateControls();
  view_->update();
}

uint64_t CPrintPreviewDlg::PagesPainted() const { return view_->painted; }

void CPrintPreviewDlg::UpdateControls() {
  const uint32_t pages = job_.Pages();
  where_->setText(QString("Page %1 of %2").arg(pages ? page_ + 1 : 0).arg(pages));
  first_->setEnabled(page_ > 0);
  previous_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < pages);
  last_->setEnabled(page_ + 1 < pages);
}

void CPrintPreviewDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: ShowPage(page_ + 1); return;
    case Qt::Key_PageUp: ShowPage(page_ > 0 ? page_ - 1 : 0); return;
    case Qt::Key_Home: ShowPage(0); return;
    case Qt::Key_End: ShowPage(job_.Pages() ? job_.Pages() - 1 : 0); return;
    default: QDialog::keyPressEvent(event);  // Esc closes
  }
}

bool Editor_PrintPreview(EditorModel& model, const std::string& file_name, QPrinter* printer, bool selection,
                         QWidget* parent) {
  EditorPrintJob job(model, file_name);
  EditorPrintJob::Setup setup;
  {
    // The window comes (and with it the events, the text's own among them)
    // only once the lay-out has taken a while: until then nothing can
    // change the lines being laid out, and from then on the window keeps
    // the keys from the text.
    // The file name is UTF-8, as every file name is.
    QProgressDialog progress(QString::fromStdString("Preparing the preview of " + file_name + "..."), "Cancel", 0,
                             kProgressSteps, parent);
    progress.setWindowTitle("Print Preview");
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.hide();
    QElapsedTimer clock;
    clock.start();
    setup = job.Prepare(printer, selection, [&progress, &clock](uint64_t done, uint64_t total) {
      if (!progress.isVisible()) {
        if (clock.elapsed() < kProgressDelayMs) return true;
        progress.show();
      }
      progress.setValue(total ? static_cast<int>(done * kProgressSteps / total) : kProgressSteps);
      return !progress.wasCanceled();
    });
  }
  if (setup != EditorPrintJob::Setup::Ready) return false;
  CPrintPreviewDlg dlg(job, parent);
  return dlg.exec() == CPrintPreviewDlg::PrintRequested;
}
