/*
 * Draws one status bar pane: a border unless turned off, then a prompt if one is set, else its
 * text, unless the pane holds a child, its text is empty or it is disabled. Its size hint is the
 * fixed width, or with width 0 the text's advance plus 8, by the font height plus 6. Changing the
 * style resets the size policy; a child is kept filling the inside on every resize.
 */
#include "workbench/framework/fwstatuspane.h"

#include <algorithm>

#include <QPainter>
#include <QStyleOption>

namespace {

// The narrowest a stretching pane without a width of its own may become.
constexpr int kStretchMinimum = 40;

}  // namespace

FwStatusPane::FwStatusPane(int id, unsigned style, int width, QWidget* parent)
    : QWidget(parent), id_(id), style_(style), width_(width) {
  // Stretching panes expand horizontally; the others stay at their hint's width.
  setSizePolicy((style & FW_PANE_STRETCH) ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void FwStatusPane::SetStyle(unsigned style) {
  if (style_ == style) return;
  style_ = style;
  setSizePolicy((style & FW_PANE_STRETCH) ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Preferred);
  updateGeometry();
  update();
}

void FwStatusPane::SetPaneWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  updateGeometry();
}

void FwStatusPane::SetText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  // Only a pane sized by its text changes size with it; a fixed-width one just repaints.
  if (width_ == 0) updateGeometry();
  update();
}

void FwStatusPane::SetChild(QWidget* child) {
  // The pane becomes the child's parent and sizes it to the inside now; resizeEvent keeps it
  // there.
  child_ = child;
  child_->setParent(this);
  child_->setGeometry(Inner());
  child_->show();
}

QSize FwStatusPane::minimumSizeHint() const {
  QSize s = sizeHint();
  // A stretching pane may shrink to its own width, or to kStretchMinimum without one, when that is
  // below the hint: a text hint of 308 with width 0 gives a minimum of 40.
  if (style_ & FW_PANE_STRETCH) s.setWidth(std::min(s.width(), width_ > 0 ? width_ : kStretchMinimum));
  return s;
}

QSize FwStatusPane::sizeHint() const {
  QFontMetrics fm(font());
  int w = width_ > 0 ? width_ : fm.horizontalAdvance(text_) + 8;
  return QSize(w, fm.height() + 6);
}

void FwStatusPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!(style_ & FW_PANE_NOBORDERS)) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  // A prompt is drawn even over a child or on a disabled pane, and hides the text until it is
  // cleared.
  if (!prompt_.isEmpty()) {
    p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    // The text starts 3 pixels inside the border's left edge and stops 2 before its right.
    p.drawText(Inner().adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, prompt_);
    return;
  }
  if (child_ != nullptr || text_.isEmpty()) return;
  if ((style_ & FW_PANE_DISABLED) || !isEnabled()) return;  // a disabled indicator shows no text
  p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
  p.drawText(Inner().adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

void FwStatusPane::SetPrompt(const QString& prompt) {
  if (prompt == prompt_) return;
  prompt_ = prompt;
  update();
}

void FwStatusPane::resizeEvent(QResizeEvent* event) {
  // Keeps the child filling the inside as the pane resizes.
  if (child_ != nullptr) child_->setGeometry(Inner());
  QWidget::resizeEvent(event);
}
