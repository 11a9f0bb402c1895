#include "workbench/dialogs/model/dlg_objgeometry.h"

#include <algorithm>

#include "workbench/dialogs/dlgplugin.h"

int32_t DlgObjGeometry::Clamp(int64_t v) {
  if (v > DLG_COORD_MAX) return DLG_COORD_MAX;
  if (v < -DLG_COORD_MAX) return -DLG_COORD_MAX;
  return static_cast<int32_t>(v);
}

void DlgObjGeometry::Get(const DlgObjUnits& u, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
  *x = ToUnits(rect_.left, u.pos_x);
  *y = ToUnits(rect_.top, u.pos_y);
  *w = ToUnits(rect_.right - rect_.left, u.size_x);
  *h = ToUnits(rect_.bottom - rect_.top, u.size_y);
}

DlgRect DlgObjGeometry::Placed(const DlgObjUnits& u, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t px = Clamp(ToPixels(x, u.pos_x));
  const int32_t py = Clamp(ToPixels(y, u.pos_y));
  return {px, py, Clamp(int64_t{px} + ToPixels(w, u.size_x)), Clamp(int64_t{py} + ToPixels(h, u.size_y))};
}

bool DlgObjGeometry::Fits(const DlgObjUnits& u, int32_t native, int64_t value) {
  constexpr int64_t kLimit = DLG_COORD_MAX / 2;
  const bool horizontal = native == PROP_NATIVE_XLEFT || native == PROP_NATIVE_XRIGHT || native == PROP_NATIVE_WIDTH;
  const bool size = native == PROP_NATIVE_WIDTH || native == PROP_NATIVE_HEIGHT;
  int64_t unit = size ? (horizontal ? u.size_x : u.size_y) : (horizontal ? u.pos_x : u.pos_y);
  unit = std::max<int64_t>(1, unit);
  return value <= kLimit / unit && value >= -kLimit / unit;
}

namespace {

// The shift that puts the near edge `lo` on the nearest multiple of `u`, or
// on the lower one where the nearer would take the far edge `hi` past
// `frame`.
int32_t SnapShift(int32_t u, int32_t lo, int32_t hi, int32_t frame) {
  int32_t d = ((u / 2 + lo) / u) * u - lo;
  if (d != 0 && hi + d > frame) d = (lo / u) * u - lo;
  return d;
}

// The far edge that makes the size from `lo` the nearest multiple of `u`,
// or the lower one where the nearer would pass `frame`. A size dragged
// below half a unit keeps one unit: a width or height of 0 would be
// written as 0, which a load reads as "no size given".
int32_t SnapFar(int32_t u, int32_t lo, int32_t hi, int32_t frame) {
  int32_t far = ((u / 2 + hi - lo) / u) * u + lo;
  if (far != hi && far > frame) far = ((hi - lo) / u) * u + lo;
  if (far <= lo && hi > lo) far = DlgObjGeometry::Clamp(int64_t{lo} + u);
  return far;
}

}  // namespace

bool DlgObjGeometry::Snap(const DlgObjUnits& units, int32_t frame_w, int32_t frame_h, DlgRect* rect) {
  const DlgRect before = *rect;
  DlgRect& r = *rect;
  if (units.pos_x) r = r.Offset(SnapShift(units.pos_x, r.left, r.right, frame_w), 0);
  if (units.pos_y) r = r.Offset(0, SnapShift(units.pos_y, r.top, r.bottom, frame_h));
  if (units.size_x) r.right = SnapFar(units.size_x, r.left, r.right, frame_w);
  if (units.size_y) r.bottom = SnapFar(units.size_y, r.top, r.bottom, frame_h);
  return !(r == before);
}

DlgRect DlgObjGeometry::KeptInside(const DlgRect& r, const DlgRect& box) {
  int32_t dx = 0, dy = 0;
  if (r.right > box.right) dx = box.right - r.right;
  if (r.left + dx < box.left) dx = box.left - r.left;
  if (r.bottom > box.bottom) dy = box.bottom - r.bottom;
  if (r.top + dy < box.top) dy = box.top - r.top;
  return r.Offset(dx, dy);
}

DlgGeometryUse DlgObjGeometry::PropsInUse(uint32_t flags, bool attachments) {
  DlgGeometryUse g;
  bool h_done = false;
  bool v_done = false;
  if (attachments) {
    switch (flags & DLG_F_HATTACH_MASK) {
      case DLG_F_HATTACH_RIGHT:
        g.use |= DLG_G_XRIGHT | DLG_G_WIDTH;
        g.drop |= DLG_G_XLEFT;
        h_done = true;
        break;
      case DLG_F_HATTACH_BOTH:
        g.use |= DLG_G_XLEFT | DLG_G_XRIGHT;
        g.drop |= DLG_G_WIDTH;
        h_done = true;
        break;
      default: break;
    }
    switch (flags & DLG_F_VATTACH_MASK) {
      case DLG_F_VATTACH_BOTTOM:
        g.use |= DLG_G_YBOTTOM | DLG_G_HEIGHT;
        g.drop |= DLG_G_YTOP;
        v_done = true;
        break;
      case DLG_F_VATTACH_BOTH:
        g.use |= DLG_G_YTOP | DLG_G_YBOTTOM;
        g.drop |= DLG_G_HEIGHT;
        v_done = true;
        break;
      default: break;
    }
  }
  if (!h_done) {
    g.use |= DLG_G_XLEFT | DLG_G_WIDTH;
    g.drop |= DLG_G_XRIGHT;
  }
  if (!v_done) {
    g.use |= DLG_G_YTOP | DLG_G_HEIGHT;
    g.drop |= DLG_G_YBOTTOM;
  }
  return g;
}

int32_t DlgObjGeometry::TextWidth(const DlgTextMeasure& m) {
  int64_t w = (m.char_offset + m.chars) * m.char_width + m.edge_offset * m.edge;
  // A text wider in the object's font than its count of average characters
  // (capitals, a proportional face) takes the width it is drawn with, so
  // that the whole of it shows.
  if (m.drawn >= 0) w = std::max(w, m.char_offset * m.char_width + m.drawn + m.edge_offset * m.edge);
  const int64_t u = m.size_unit;
  if (u > 1 && w > 0 && w % u != 0) w += u - w % u;
  return Clamp(w);
}
