// A drag with the left button as a user makes it, for gui tests.
#pragma once

#include <QTest>
#include <QWidget>

// Takes `grip` (a split box, the bar between a frame's rows) by its middle
// and drags it straight up or down to the height `area_y` in `area`, over a
// point halfway; with `escape`, Escape is pressed before the button is let
// go.
inline void Fw_TestDragTo(QWidget* grip, QWidget* area, int area_y, bool escape = false) {
  const QPoint start = grip->rect().center();
  const QPoint to = grip->mapFrom(area, QPoint(grip->mapTo(area, start).x(), area_y));
  QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(grip, (start + to) / 2);
  QTest::mouseMove(grip, to);
  if (escape) QTest::keyClick(grip, Qt::Key_Escape);
  QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, to);
}
