/*
 * Converts window rectangles to and from the configuration's placement record, whose right and
 * bottom edges are exclusive. It also fits a window into a screen and lays out cascades.
 * Fw_InsideScreens picks the screen the window overlaps most, shrinks the window to fit it and
 * clamps its position; the one-argument form feeds it the screens' available areas.
 */
#include "workbench/framework/fwplacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

bool Fw_PlacementOf(const QRect& normal, bool maximized, CfgPlacement* placement) {
  if (normal.width() <= 0 || normal.height() <= 0) return false;
  placement->length = sizeof(CfgPlacement);
  placement->flags = 0;
  placement->showCmd = maximized ? CFG_SW_SHOWMAXIMIZED : CFG_SW_SHOW;
  // QRect's right() is the last pixel, so adding 1 gives the exclusive edge: a rectangle 100 wide
  // at left 10 is stored with right 110.
  placement->rcNormalPosition = {normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};
  return true;
}

QRect Fw_RectOf(const CfgPlacement& placement) {
  const CfgRect& r = placement.rcNormalPosition;
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return {};
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

QRect Fw_InsideScreens(const QRect& window, const std::vector<QRect>& screens) {
  if (screens.empty() || window.isEmpty()) return window;
  const QRect* best = &screens.front();
  // Starting at -1 lets a window that overlaps no screen still choose the first one, since its
  // area of 0 beats -1.
  long long best_area = -1;
  for (const QRect& s : screens) {
    if (s.contains(window)) return window;
    const QRect common = s.intersected(window);
    const long long area = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
    if (area > best_area) {
      best_area = area;
      best = &s;
    }
  }
  QRect inside = window;
  inside.setWidth(std::min(window.width(), best->width()));
  inside.setHeight(std::min(window.height(), best->height()));
  // The width is capped first, so the clamp range is never empty: on a screen spanning 0 to 1919,
  // a window 800 wide at left 1500 moves to 1120.
  inside.moveLeft(std::clamp(inside.left(), best->left(), best->right() + 1 - inside.width()));
  inside.moveTop(std::clamp(inside.top(), best->top(), best->bottom() + 1 - inside.height()));
  return inside;
}

QRect Fw_InsideScreens(const QRect& window) {
  std::vector<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
  return Fw_InsideScreens(window, screens);
}

std::vector<QRect> Fw_CascadeRects(int count, const QSize& area, int step) {
  std::vector<QRect> rects;
  if (count <= 0 || area.isEmpty()) return rects;
  step = std::max(step, 1);
  // Windows no smaller than half the area: the row of steps wraps first.
  const int min_w = std::max(1, area.width() / 2), min_h = std::max(1, area.height() / 2);
  // room counts the steps that fit before a window would shrink below half the area. With an area
  // of 800x600 and a step of 30, room is 10; with 5 windows, each is 680x480 at offsets 0, 30, up
  // to 120.
  const int room = std::min((area.width() - min_w) / step, (area.height() - min_h) / step);
  const int per_row = std::max(1, std::min(count, room + 1));
  const QSize size(area.width() - (per_row - 1) * step, area.height() - (per_row - 1) * step);
  for (int i = 0; i < count; ++i) {
    const int at = (i % per_row) * step;
    rects.emplace_back(QPoint(at, at), size);
  }
  return rects;
}
