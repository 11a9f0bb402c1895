// The split box: a small handle that a view shows above its vertical scroll
// bar while its frame offers splitting and has one row. Dragging it down
// splits the frame where it is let go, a line showing where meanwhile;
// let go within FW_MIN_PANE of the frame's top or bottom, or Escape, and the
// frame stays as it was.
#pragma once

#include <QPointer>
#include <QRubberBand>
#include <QWidget>

class FwView;
class QPainter;

// Paints `r` as a raised block that a user takes hold of: the split box, and
// the bar between a frame's rows; with `grip`, two lines across its middle.
void FwSplit_PaintRaised(QPainter& p, const QRect& r, const QPalette& palette, bool grip);

// The height of the bar between a frame's rows, in pixels.
inline constexpr int FW_SPLIT_BAR = 7;

class FwSplitBox : public QWidget {
 public:
  explicit FwSplitBox(FwView* view);
  ~FwSplitBox() override;

  // The box's height (its width is the scroll bar's).
  static int Height();
  // Whether the box belongs on its view now.
  bool Wanted() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The pointer's height in the frame's rows, kept inside them.
  int RowsY(QPoint pos) const;
  // The line that shows where the rows would part.
  void MoveLine(int rows_y);
  void EndTracking();

  FwView* view_;
  // The frame's child, made at the first drag.
  QPointer<QRubberBand> line_;
  bool tracking_ = false;
};
