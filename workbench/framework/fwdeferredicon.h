// An icon engine whose icon is made when it is first drawn or asked about:
// a start-up that builds many icons but shows few of them pays only for
// those it shows. A subclass says how its icon is made (Icon); everything
// an icon is asked goes to that icon.
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPainter>

class FwDeferredIcon : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }

 protected:
  // The icon, made on the first call.
  virtual const QIcon& Icon() = 0;
};
