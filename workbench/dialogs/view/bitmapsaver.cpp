/*
 * Keeps a fixed-size offscreen copy of part of a source pixmap and paints it back later, while
 * counting live savers in a context that the application holds. The constructor counts a saver
 * only when an application exists and remembers this in shared_, so the destructor uncounts only
 * savers that were counted.
 */
#include "workbench/dialogs/view/bitmapsaver.h"

#include <QPainter>

#include "workbench/framework/fwapp.h"

namespace {

// The shared context of all savers: one of the application's parts.
struct SharedContext {
  unsigned users = 0;
  unsigned made = 0;
  bool alive = false;
};

// Null without an application: then the savers share nothing.
SharedContext* Shared() {
  FwApp* app = Fw_App();
  return app != nullptr ? &app->Part<SharedContext>() : nullptr;
}

}  // namespace

CBitmapSaver::CBitmapSaver(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), shared_(Shared() != nullptr) {
  if (SharedContext* s = Shared()) {
    if (!s->alive) {
      s->alive = true;
      // made grows each time the count of users rises from zero.
      ++s->made;
    }
    ++s->users;
  }
  if (width_ > 0 && height_ > 0) bitmap_ = QPixmap(width_, height_);
}

CBitmapSaver::~CBitmapSaver() {
  SharedContext* s = shared_ ? Shared() : nullptr;
  // The users > 0 test keeps the unsigned count from wrapping; alive drops with the last counted
  // saver.
  if (s != nullptr && s->users > 0 && --s->users == 0) s->alive = false;
}

void CBitmapSaver::Save(const QPixmap& source, QPoint from) {
  if (bitmap_.isNull()) return;
  // White first, so any part of the rectangle that lies outside the source stays white.
  bitmap_.fill(Qt::white);
  QPainter p(&bitmap_);
  p.drawPixmap(QPoint(0, 0), source, QRect(from, QSize(width_, height_)));
}

void CBitmapSaver::Restore(QPainter& target, QPoint to) const {
  if (bitmap_.isNull()) return;
  target.drawPixmap(to, bitmap_);
}

unsigned CBitmapSaver::SharedUsers() {
  const SharedContext* s = Shared();
  return s != nullptr ? s->users : 0;
}

unsigned CBitmapSaver::SharedMade() {
  const SharedContext* s = Shared();
  return s != nullptr ? s->made : 0;
}
