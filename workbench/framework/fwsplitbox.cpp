/*
 * Gives a view a drag handle that splits its frame's splitter into two rows. A left press, when
 * the frame allows splitting, makes a rubber-band line owned by the frame, grabs the keyboard and
 * follows the pointer, whose height is mapped into the splitter and clamped to it. Release splits
 * at that height if FW_MIN_PANE is left on both sides; Escape ends tracking with no split. The
 * frame is looked up through the view on every event.
 */
#include "workbench/framework/fwsplitbox.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyle>

#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwview.h"

namespace {

// The least height of the box, in pixels.
constexpr int kLeastHeight = 10;

}  // namespace

// Starts hidden; Wanted tells whether it belongs. With no focus, a click on it never takes the
// focus from the view.
FwSplitBox::FwSplitBox(FwView* view) : QWidget(view), view_(view) {
  setCursor(Qt::SplitVCursor);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(QStringLiteral("Drag down to split the window"));
  hide();
}

// The line is a child of the frame, not of the box, so the box frees it itself; the guarded
// pointer reads as null if the frame already freed it, and the delete then does nothing.
FwSplitBox::~FwSplitBox() { delete line_.data(); }

int FwSplitBox::Height() {
  // The style's splitter handle width plus 2, but never below kLeastHeight: a handle of 5 gives
  // max(10, 7) = 10.
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_SplitterWidth);
  return std::max(kLeastHeight, bar + 2);
}

bool FwSplitBox::Wanted() const {
  FwChildFrame* frame = view_->Frame();
  // Only the view in the frame's first row qualifies, and only while the frame can split.
  return frame != nullptr && frame->CanSplit() && frame->View(0) == view_;
}

void FwSplit_PaintRaised(QPainter& p, const QRect& r, const QPalette& palette, bool grip) {
  // Darker than the scroll bars beside it, lit at the top and left, so that
  // it reads as something to take hold of.
  p.fillRect(r, palette.mid());
  p.setPen(palette.light().color());
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette.shadow().color());
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  if (!grip) return;
  // The two grip lines sit one pixel above and below the centre, inset 3 pixels from each side.
  const int mid = r.center().y();
  p.setPen(palette.dark().color());
  p.drawLine(r.left() + 3, mid - 1, r.right() - 3, mid - 1);
  p.drawLine(r.left() + 3, mid + 1, r.right() - 3, mid + 1);
}

void FwSplitBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FwSplit_PaintRaised(p, rect(), palette(), true);
}

// mapTo relies on the splitter being an ancestor of the box. A pointer dragged above or below the
// rows clamps to 0 or the splitter's height; with no frame or splitter the answer is 0.
int FwSplitBox::RowsY(QPoint pos) const {
  FwChildFrame* frame = view_->Frame();
  QSplitter* rows = frame != nullptr ? frame->Splitter() : nullptr;
  if (rows == nullptr) return 0;
  return std::clamp(mapTo(rows, pos).y(), 0, rows->height());
}

void FwSplitBox::mousePressEvent(QMouseEvent* event) {
  FwChildFrame* frame = view_->Frame();
  if (event->button() != Qt::LeftButton || frame == nullptr || !frame->CanSplit()) return;
  // The line is the frame's: a child of the splitter would become a row.
  if (line_ == nullptr) line_ = new QRubberBand(QRubberBand::Line, frame);
  tracking_ = true;
  // The grab lets Escape reach keyPressEvent even though the box never takes the focus.
  grabKeyboard();
  // The line appears at the press point at once, before any move.
  MoveLine(RowsY(event->position().toPoint()));
  line_->show();
  line_->raise();
}

void FwSplitBox::mouseMoveEvent(QMouseEvent* event) {
  if (tracking_) MoveLine(RowsY(event->position().toPoint()));
}

void FwSplitBox::MoveLine(int rows_y) {
  FwChildFrame* frame = view_->Frame();
  if (line_ == nullptr || frame == nullptr) return;
  QSplitter* rows = frame->Splitter();
  // rows_y is in splitter coordinates and is mapped into the frame, the line's parent. The line
  // takes the splitter's width and handle width, the shape of the bar a split would make.
  line_->setGeometry(QRect(rows->mapTo(frame, QPoint(0, rows_y)), QSize(rows->width(), rows->handleWidth())));
}

void FwSplitBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_ || event->button() != Qt::LeftButton) return;
  // The height is read before EndTracking hides the line.
  const int y = RowsY(event->position().toPoint());
  EndTracking();
  FwChildFrame* frame = view_->Frame();
  if (frame == nullptr) return;
  // room is the splitter height less one handle: a height of 400 with a handle of 7 gives 393, and
  // y must be at least FW_MIN_PANE from both 0 and 393.
  const int room = frame->Splitter()->height() - frame->Splitter()->handleWidth();
  if (y >= FW_MIN_PANE && y <= room - FW_MIN_PANE) frame->SplitRows(y);
}

void FwSplitBox::keyPressEvent(QKeyEvent* event) {
  if (tracking_ && event->key() == Qt::Key_Escape) {
    EndTracking();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FwSplitBox::EndTracking() {
  // Ends tracking on release and on Escape; releaseKeyboard undoes the grab taken at the press.
  tracking_ = false;
  releaseKeyboard();
  if (line_ != nullptr) line_->hide();
}
