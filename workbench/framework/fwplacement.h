// A window's place as the configuration keeps it: the normal rectangle, its
// right and bottom edges one past the last pixel, and whether the window is
// maximized. One conversion for every window that keeps its place.
#pragma once

#include <QRect>
#include <vector>

#include "workbench/base/settings/cfgprofile.h"

// Fills `placement` from a window's normal rectangle; false, and nothing
// filled, for an empty rectangle.
bool Fw_PlacementOf(const QRect& normal, bool maximized, CfgPlacement* placement);
// The normal rectangle a placement keeps; an empty rectangle for one that
// keeps none.
QRect Fw_RectOf(const CfgPlacement& placement);
// A window's rectangle brought whole inside the screen it overlaps most (the
// first screen when it overlaps none): no larger than that screen, and
// moved no further than needed. A rectangle inside a screen stays.
QRect Fw_InsideScreens(const QRect& window, const std::vector<QRect>& screens);
// The same for the available areas of the screens the system has.
QRect Fw_InsideScreens(const QRect& window);
// The places of `count` cascaded windows in an area of `area` (bottom
// first): each one `step` right of and below the one before, all of one
// size that leaves every title bar in sight and no window outside the area;
// when the steps would leave no room, the row starts again at the corner.
std::vector<QRect> Fw_CascadeRects(int count, const QSize& area, int step);
