#include "workbench/framework/fwchildframe.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QSplitter>

#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwdocument.h"
#include "workbench/framework/fwlifetime.h"
#include "workbench/framework/fwsplitbox.h"
#include "workbench/framework/fwview.h"

namespace {

// The bar between the rows, raised as the split box is, so that it stands
// out from the scroll bars above and below it.
class SplitBar : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FwSplit_PaintRaised(p, rect(), palette(), false);
  }
};

class RowSplitter : public QSplitter {
 public:
  RowSplitter() : QSplitter(Qt::Vertical) { setHandleWidth(FW_SPLIT_BAR); }

 protected:
  QSplitterHandle* createHandle() override { return new SplitBar(orientation(), this); }
};

}  // namespace

FwChildFrame::FwChildFrame(FwDocument* doc) : doc_(doc) {
  splitter_ = new RowSplitter;
  // The bar between the rows moves when it is let go, a line showing where
  // meanwhile; a row dragged down to nothing goes.
  splitter_->setOpaqueResize(false);
  splitter_->setChildrenCollapsible(true);
  setWidget(splitter_);
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    // Not inside the move: the bar that was let go may be the one that goes.
    QMetaObject::invokeMethod(
        this, [this] { RemoveShrunkRow(); }, Qt::QueuedConnection);
  });
}

FwChildFrame::~FwChildFrame() = default;

void FwChildFrame::CreateClient(FwDocTemplate* tmpl) {
  tmpl_ = tmpl;
  if (RowCount() == 0) {
    FwView* v = tmpl_->CreateView(doc_, splitter_);
    if (v != nullptr) {
      v->setMinimumSize(FW_MIN_PANE, FW_MIN_PANE);
      splitter_->addWidget(v);
      active_ = v;
      v->OnInitialUpdate();
    }
  }
}

bool FwChildFrame::SplitRows(int first_height) {
  if (tmpl_ == nullptr || doc_ == nullptr || RowCount() >= 2) return false;
  const int room = splitter_->height() - splitter_->handleWidth();
  FwView* v = tmpl_->CreateView(doc_, splitter_);
  if (v == nullptr) return false;
  v->setMinimumSize(FW_MIN_PANE, FW_MIN_PANE);
  splitter_->addWidget(v);
  const int first =
      first_height < 0 ? room / 2 : std::clamp(first_height, FW_MIN_PANE, std::max(FW_MIN_PANE, room - FW_MIN_PANE));
  splitter_->setSizes({first, std::max(FW_MIN_PANE, room - first)});
  v->OnInitialUpdate();
  RowsChanged();
  return true;
}

bool FwChildFrame::RemoveRow(int row) {
  if (doc_ == nullptr || RowCount() != 2 || row < 0 || row > 1) return false;
  FwView* gone = View(row);
  FwView* kept = View(1 - row);
  if (gone == nullptr || kept == nullptr) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && (focus == gone || gone->isAncestorOf(focus))) kept->setFocus();
  if (active_ == gone || active_ == nullptr) active_ = kept;
  // Out of the splitter at once; freed once no route or wait above it runs.
  gone->LeaveDocument();
  gone->setParent(this);
  Fw_WhenSafe([view = QPointer<FwView>(gone)] {
    if (view) view->deleteLater();
  });
  RowsChanged();
  return true;
}

void FwChildFrame::ToggleSplit() {
  if (RowCount() < 2) {
    SplitRows();
    return;
  }
  RemoveRow(ActiveView() == View(0) ? 1 : 0);
}

void FwChildFrame::RowsChanged() {
  for (int r = 0; r < RowCount(); ++r)
    if (FwView* v = View(r)) v->OnRowsChanged();
}

void FwChildFrame::RemoveShrunkRow() {
  if (doc_ == nullptr || RowCount() != 2) return;
  const QList<int> sizes = splitter_->sizes();
  for (int r = 0; r < static_cast<int>(sizes.size()); ++r)
    if (sizes[r] < FW_MIN_PANE) {
      RemoveRow(r);
      return;
    }
}

bool FwChildFrame::OnCommand(int id) {
  if (id != ID_WINDOW_SPLIT || !offers_split_) return FwCmdTarget::OnCommand(id);
  ToggleSplit();
  return true;
}

bool FwChildFrame::OnUpdateCommand(FwCmdUI& ui) {
  if (ui.id != ID_WINDOW_SPLIT || !offers_split_) return FwCmdTarget::OnUpdateCommand(ui);
  ui.Enable(tmpl_ != nullptr && doc_ != nullptr);
  return true;
}

bool FwChildFrame::HasCommand(int id) const {
  return (id == ID_WINDOW_SPLIT && offers_split_) || FwCmdTarget::HasCommand(id);
}

int FwChildFrame::Kind() const { return tmpl_ != nullptr ? tmpl_->ResourceId() : 0; }

int FwChildFrame::RowCount() const { return splitter_->count(); }

FwView* FwChildFrame::View(int row) const { return dynamic_cast<FwView*>(splitter_->widget(row)); }

FwView* FwChildFrame::ActiveView() const { return active_ != nullptr ? active_ : View(0); }

std::string FwChildFrame::FrameTitle(const std::string& title, int number, int windows, bool modified) {
  std::string t = title;
  if (windows > 1) t += ":" + std::to_string(number);
  if (modified) t += " *";
  return t;
}

void FwChildFrame::UpdateTitle() {
  if (doc_ == nullptr) return;
  auto frames = doc_->Frames();
  int number = 1;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i] == this) number = static_cast<int>(i) + 1;
  setWindowTitle(
      QString::fromStdString(FrameTitle(doc_->Title(), number, static_cast<int>(frames.size()), doc_->IsModified())));
}

void FwChildFrame::closeEvent(QCloseEvent* event) {
  if (doc_ != nullptr && doc_->Frames().size() <= 1 && !doc_->CloseAnswered() && !doc_->SaveModified()) {
    event->ignore();
    return;
  }
  FwDocument* doc = doc_;
  QMdiSubWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // The views leave the document now (the last one closes it) and go with
  // the frame once no route or nested wait above them is running: a view
  // that closed its own frame from a command is still there when the
  // command returns.
  active_ = nullptr;
  doc_ = nullptr;
  if (doc != nullptr) {
    bool survives = doc->Frames().size() > 1;
    for (int r = RowCount() - 1; r >= 0; --r)
      if (FwView* v = View(r)) v->LeaveDocument();
    // The other windows renumber once this one is gone.
    if (survives) doc->UpdateFrameTitles();
  }
  hide();
  Fw_WhenSafe([frame = QPointer<FwChildFrame>(this)] {
    if (frame) frame->deleteLater();
  });
}

FwChildFrame* Fw_ChildFrameOf(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (auto* frame = dynamic_cast<FwChildFrame*>(w)) return frame;
  return nullptr;
}
