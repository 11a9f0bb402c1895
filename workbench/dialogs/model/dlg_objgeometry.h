// The geometry of a dialog object: its rectangle in pixels relative to the
// parent's top-left corner, and the arithmetic between pixels and the units
// a file counts in. Positions count in the parent's units when the object
// has DLG_F_POS_UNITS, sizes when it has DLG_F_SIZE_UNITS (a root takes its
// position unit from the root anchor's default units and its size unit from
// itself); DlgObject finds the units and hands them in (DlgObjUnits). Pixel
// values are kept within +-DLG_COORD_MAX, whatever a dialog file says, so
// that sums of a few of them never overflow. Part of DlgObject.
#pragma once

#include <cstdint>

#include "workbench/dialogs/model/dlg_types.h"

// Pixels per unit of an object's position and size on each axis; 0 where
// the value counts in pixels (the object lacks DLG_F_POS_UNITS or
// DLG_F_SIZE_UNITS).
struct DlgObjUnits {
  int32_t pos_x = 0;
  int32_t pos_y = 0;
  int32_t size_x = 0;
  int32_t size_y = 0;
};

// The geometry properties (bit i: PROP_NATIVE_XLEFT + i) an object's
// attachments use, and those they leave out of the file.
struct DlgGeometryUse {
  unsigned use = 0;
  unsigned drop = 0;
};
enum : unsigned {
  DLG_G_XLEFT = 1,
  DLG_G_YTOP = 2,
  DLG_G_XRIGHT = 4,
  DLG_G_YBOTTOM = 8,
  DLG_G_WIDTH = 16,
  DLG_G_HEIGHT = 32
};
// The number of geometry properties, PROP_NATIVE_XLEFT to PROP_NATIVE_HEIGHT.
constexpr int DLG_GEOMETRY_PROPS = 6;

// What the default width of an object's text is made of.
struct DlgTextMeasure {
  int64_t chars = 0;        // the characters shown (without a class's '&' marks)
  int32_t char_width = 8;   // the font's average character width
  int32_t edge = 2;         // the width of an edge
  int64_t drawn = -1;       // the text's width in its font; -1: not measured
  int64_t char_offset = 0;  // the class's extra characters
  int64_t edge_offset = 0;  // the class's edges
  int32_t size_unit = 1;    // pixels per size unit
};

class DlgObjGeometry {
 public:
  static int32_t Clamp(int64_t v);
  // A pixel value in units of `unit` pixels and back (`unit` 0: pixels,
  // left as they are); converted pixels are clamped.
  static int32_t ToUnits(int32_t px, int32_t unit) { return unit ? px / unit : px; }
  static int32_t ToPixels(int32_t u, int32_t unit) { return unit ? Clamp(int64_t{u} * unit) : u; }

  const DlgRect& Rect() const { return rect_; }
  void SetRect(const DlgRect& r) { rect_ = r; }
  // Place and size in units.
  void Get(const DlgObjUnits& u, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
  // The rectangle a place and size in units stand for, clamped.
  static DlgRect Placed(const DlgObjUnits& u, int32_t x, int32_t y, int32_t w, int32_t h);
  // Whether a geometry value in units (`native`: PROP_NATIVE_XLEFT to
  // PROP_NATIVE_HEIGHT) has its pixels within half the coordinate limit.
  static bool Fits(const DlgObjUnits& u, int32_t native, int64_t value);
  // Snaps `r` (relative to its frame's top-left, the frame `frame_w` x
  // `frame_h`) to the units: each edge to the nearest multiple, or the
  // lower one where the nearer would pass the frame; a size kept at one
  // unit at the least. True when it changed.
  static bool Snap(const DlgObjUnits& u, int32_t frame_w, int32_t frame_h, DlgRect* r);
  // `r` moved to lie inside `box` as far as it fits; where it does not, its
  // left or top side lies on the box's.
  static DlgRect KeptInside(const DlgRect& r, const DlgRect& box);
  // Which geometry properties the attachments in `flags` use and drop;
  // without `attachments` every object uses its left, top, width and height.
  static DlgGeometryUse PropsInUse(uint32_t flags, bool attachments);
  // The size in units from one edge to the other, both included.
  static int32_t Span(int32_t from, int32_t to) { return Clamp(int64_t{to} - from + 1); }
  // The pixel width a text takes: its characters at the average width (or
  // as drawn, when wider) with the class's extras, rounded up to whole size
  // units.
  static int32_t TextWidth(const DlgTextMeasure& m);

 private:
  DlgRect rect_;
};
