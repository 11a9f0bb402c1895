// The geometry part of a dialog object: pixels and units both ways with the
// coordinate limit, the places and sizes a file may hold, snapping to the
// units, which geometry properties the attachments use, and a text's width.
#include "workbench/dialogs/model/dlg_objgeometry.h"

#include <gtest/gtest.h>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/tests/dlgmodel_fixture.h"

namespace {

TEST(DlgObjGeometryTest, UnitsAndPixelsBothWaysKeepTheLimit) {
  struct Case {
    int32_t value;
    int32_t unit;  // 0: pixels
    int32_t to_units;
    int32_t to_pixels;
  } cases[] = {
      {13, 0, 13, 13},                                               // pixels: as they are
      {DLG_COORD_MAX + 5, 0, DLG_COORD_MAX + 5, DLG_COORD_MAX + 5},  // not clamped when not converted
      {13, 4, 3, 52},                                                // units round toward zero
      {-13, 4, -3, -52},
      {DLG_COORD_MAX, 8, DLG_COORD_MAX / 8, DLG_COORD_MAX},  // converted pixels are clamped
      {-DLG_COORD_MAX, 8, -DLG_COORD_MAX / 8, -DLG_COORD_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DlgObjGeometry::ToUnits(c.value, c.unit), c.to_units) << c.value << " / " << c.unit;
    EXPECT_EQ(DlgObjGeometry::ToPixels(c.value, c.unit), c.to_pixels) << c.value << " * " << c.unit;
  }
  EXPECT_EQ(DlgObjGeometry::Clamp(int64_t{DLG_COORD_MAX} * 4), DLG_COORD_MAX);
  EXPECT_EQ(DlgObjGeometry::Clamp(-int64_t{DLG_COORD_MAX} * 4), -DLG_COORD_MAX);
}

TEST(DlgObjGeometryTest, PlacedAndReadBackInUnits) {
  const DlgObjUnits units{4, 8, 2, 3};
  DlgObjGeometry g;
  g.SetRect(DlgObjGeometry::Placed(units, 5, 2, 10, 4));
  EXPECT_EQ(g.Rect(), (DlgRect{20, 16, 40, 28}));
  int32_t x = 0, y = 0, w = 0, h = 0;
  g.Get(units, &x, &y, &w, &h);
  EXPECT_EQ((DlgRect{x, y, w, h}), (DlgRect{5, 2, 10, 4}));
  g.Get(DlgObjUnits{}, &x, &y, &w, &h);  // in pixels
  EXPECT_EQ((DlgRect{x, y, w, h}), (DlgRect{20, 16, 20, 12}));
  // A place at the limit with a size beyond it stays within the limit.
  EXPECT_EQ(DlgObjGeometry::Placed(DlgObjUnits{}, DLG_COORD_MAX, -DLG_COORD_MAX * 2, DLG_COORD_MAX, 5),
            (DlgRect{DLG_COORD_MAX, -DLG_COORD_MAX, DLG_COORD_MAX, -DLG_COORD_MAX + 5}));
}

TEST(DlgObjGeometryTest, FitsHalfTheLimitInItsOwnUnit) {
  const DlgObjUnits units{2, 4, 8, 16};
  constexpr int64_t kHalf = DLG_COORD_MAX / 2;
  struct Case {
    int32_t native;
    int64_t value;
    bool fits;
  } cases[] = {
      {PROP_NATIVE_XLEFT, kHalf / 2, true},   {PROP_NATIVE_XLEFT, kHalf / 2 + 1, false},
      {PROP_NATIVE_XRIGHT, -kHalf / 2, true}, {PROP_NATIVE_XRIGHT, -kHalf / 2 - 1, false},
      {PROP_NATIVE_YTOP, kHalf / 4, true},    {PROP_NATIVE_YBOTTOM, kHalf / 4 + 1, false},
      {PROP_NATIVE_WIDTH, kHalf / 8, true},   {PROP_NATIVE_WIDTH, kHalf / 8 + 1, false},
      {PROP_NATIVE_HEIGHT, kHalf / 16, true}, {PROP_NATIVE_HEIGHT, kHalf / 16 + 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DlgObjGeometry::Fits(units, c.native, c.value), c.fits) << c.native << " " << c.value;
  // In pixels the whole half of the limit fits, and no more.
  EXPECT_TRUE(DlgObjGeometry::Fits(DlgObjUnits{}, PROP_NATIVE_WIDTH, kHalf));
  EXPECT_FALSE(DlgObjGeometry::Fits(DlgObjUnits{}, PROP_NATIVE_WIDTH, kHalf + 1));
}

TEST(DlgObjGeometryTest, SnapEachAxisByItsOwnUnit) {
  struct Case {
    DlgObjUnits units;
    DlgRect in;
    DlgRect out;
    bool changed;
  } cases[] = {
      {{8, 0, 0, 0}, {13, 9, 33, 19}, {16, 9, 36, 19}, true},     // x only
      {{0, 16, 0, 0}, {13, 9, 33, 19}, {13, 16, 33, 26}, true},   // y only
      {{0, 0, 8, 0}, {13, 9, 27, 19}, {13, 9, 29, 19}, true},     // width 14 -> 16
      {{0, 0, 0, 4}, {13, 9, 27, 10}, {13, 9, 27, 13}, true},     // height 1 keeps one unit
      {{8, 16, 0, 0}, {93, 75, 99, 79}, {88, 64, 94, 68}, true},  // the nearer would pass the frame: down
      {{0, 0, 0, 0}, {13, 9, 33, 19}, {13, 9, 33, 19}, false},    // pixels
  };
  for (const Case& c : cases) {
    DlgRect r = c.in;
    EXPECT_EQ(DlgObjGeometry::Snap(c.units, 100, 80, &r), c.changed) << c.in;
    EXPECT_EQ(r, c.out) << c.in;
  }
}

TEST(DlgObjGeometryTest, KeptInsideMovesNoFurtherThanNeeded) {
  const DlgRect box{0, 0, 100, 50};
  EXPECT_EQ(DlgObjGeometry::KeptInside({90, 40, 110, 60}, box), (DlgRect{80, 30, 100, 50}));
  EXPECT_EQ(DlgObjGeometry::KeptInside({-5, -5, 10, 10}, box), (DlgRect{0, 0, 15, 15}));
  EXPECT_EQ(DlgObjGeometry::KeptInside({10, 10, 20, 20}, box), (DlgRect{10, 10, 20, 20}));
  // Wider than the box: the left side lies on the box's.
  EXPECT_EQ(DlgObjGeometry::KeptInside({30, 0, 160, 10}, box), (DlgRect{0, 0, 130, 10}));
}

TEST(DlgObjGeometryTest, AttachmentsChooseTheGeometryProperties) {
  struct Case {
    uint32_t flags;
    bool attachments;
    unsigned use;
    unsigned drop;
  } cases[] = {
      {0, true, DLG_G_XLEFT | DLG_G_WIDTH | DLG_G_YTOP | DLG_G_HEIGHT, DLG_G_XRIGHT | DLG_G_YBOTTOM},
      {DLG_F_HATTACH_LEFT | DLG_F_VATTACH_TOP, true, DLG_G_XLEFT | DLG_G_WIDTH | DLG_G_YTOP | DLG_G_HEIGHT,
       DLG_G_XRIGHT | DLG_G_YBOTTOM},
      {DLG_F_HATTACH_RIGHT, true, DLG_G_XRIGHT | DLG_G_WIDTH | DLG_G_YTOP | DLG_G_HEIGHT, DLG_G_XLEFT | DLG_G_YBOTTOM},
      {DLG_F_HATTACH_BOTH | DLG_F_VATTACH_BOTTOM, true, DLG_G_XLEFT | DLG_G_XRIGHT | DLG_G_YBOTTOM | DLG_G_HEIGHT,
       DLG_G_WIDTH | DLG_G_YTOP},
      {DLG_F_VATTACH_BOTH, true, DLG_G_XLEFT | DLG_G_WIDTH | DLG_G_YTOP | DLG_G_YBOTTOM, DLG_G_XRIGHT | DLG_G_HEIGHT},
      // Without attachments in the file, every object keeps place and size.
      {DLG_F_HATTACH_BOTH | DLG_F_VATTACH_BOTH, false, DLG_G_XLEFT | DLG_G_WIDTH | DLG_G_YTOP | DLG_G_HEIGHT,
       DLG_G_XRIGHT | DLG_G_YBOTTOM},
  };
  for (const Case& c : cases) {
    const DlgGeometryUse g = DlgObjGeometry::PropsInUse(c.flags, c.attachments);
    EXPECT_EQ(g.use, c.use) << c.flags << " " << c.attachments;
    EXPECT_EQ(g.drop, c.drop) << c.flags << " " << c.attachments;
  }
}

TEST(DlgObjGeometryTest, TextWidthTakesTheWiderAndWholeUnits) {
  struct Case {
    const char* what;
    DlgTextMeasure m;
    int32_t width;
  } cases[] = {
      {"average characters", {5, 6, 2, -1, 0, 0, 1}, 30},
      {"class extras", {5, 6, 2, -1, 2, 3, 1}, 48},
      {"drawn wider", {5, 6, 2, 40, 2, 3, 1}, 58},
      {"drawn narrower", {5, 6, 2, 10, 0, 0, 1}, 30},
      {"rounded up to units", {5, 6, 2, -1, 0, 0, 8}, 32},
      {"a whole unit already", {4, 8, 2, -1, 0, 0, 8}, 32},
      {"clamped", {int64_t{DLG_COORD_MAX}, 8, 2, -1, 0, 0, 1}, DLG_COORD_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(DlgObjGeometry::TextWidth(c.m), c.width) << c.what;
}

TEST(DlgObjGeometryTest, SpanCountsBothEdges) {
  EXPECT_EQ(DlgObjGeometry::Span(3, 7), 5);
  EXPECT_EQ(DlgObjGeometry::Span(7, 3), -3);
  EXPECT_EQ(DlgObjGeometry::Span(-DLG_COORD_MAX * 2, DLG_COORD_MAX * 2), DLG_COORD_MAX);
}

}  // namespace
