/*
 * Draws and hit-tests the selection of one dialog object on the designer canvas: a hatched border
 * around the rectangle, up to eight handle boxes outside it, and blue triangles showing attached
 * sides. Handle ids 0 to 7 are bits of the model's handle mask. TrackHandle enforces a minimum
 * size before the model's AdjustRect snaps the result. The tracker repaints the strips around its
 * rectangle when it is made and when it goes. DlgTrackerScope makes the designer create trackers
 * as selections and restores the previous maker at its end.
 */
#include "workbench/dialogs/view/dlgtracker.h"

#include <QBrush>
#include <QPainter>
#include <QPolygon>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/dialogs/view/dlgctrlwnd.h"

namespace {

// Which edges a handle moves.
bool MovesLeft(int h) { return h == DLG_HANDLE_TOP_LEFT || h == DLG_HANDLE_BOTTOM_LEFT || h == DLG_HANDLE_LEFT; }
bool MovesRight(int h) { return h == DLG_HANDLE_TOP_RIGHT || h == DLG_HANDLE_BOTTOM_RIGHT || h == DLG_HANDLE_RIGHT; }
bool MovesTop(int h) { return h == DLG_HANDLE_TOP_LEFT || h == DLG_HANDLE_TOP_RIGHT || h == DLG_HANDLE_TOP; }
bool MovesBottom(int h) {
  return h == DLG_HANDLE_BOTTOM_LEFT || h == DLG_HANDLE_BOTTOM_RIGHT || h == DLG_HANDLE_BOTTOM;
}

// Handle ids run 0..7; handle h exists when bit h of GetHandleMask() is set.
constexpr int kHandleCount = 8;

// A filled triangle in a box pointing to one side.
enum class Points { Left, Right, Up, Down };

// The apex sits at the middle of the side the triangle points to, and the base lies along the
// opposite side. Points::Left gives (l,cy), (r,tp), (r,b). The pen and brush share one colour, so
// the outline matches the fill.
void Triangle(QPainter& p, const QRect& box, Points dir) {
  const QColor colour = QColor::fromRgb(DlgTracker::kTriangleColour);
  QPolygon t;
  const int l = box.left(), r = box.right(), tp = box.top(), b = box.bottom();
  const int cx = l + box.width() / 2, cy = tp + box.height() / 2;
  switch (dir) {
    case Points::Left: t << QPoint(l, cy) << QPoint(r, tp) << QPoint(r, b); break;
    case Points::Right: t << QPoint(r, cy) << QPoint(l, tp) << QPoint(l, b); break;
    case Points::Up: t << QPoint(cx, tp) << QPoint(l, b) << QPoint(r, b); break;
    case Points::Down: t << QPoint(cx, b) << QPoint(l, tp) << QPoint(r, tp); break;
  }
  p.setPen(colour);
  p.setBrush(colour);
  p.drawPolygon(t);
}

}  // namespace

// Invalidates the strips around the rectangle so the border is painted when the tracker appears
// and erased when it goes.
DlgTracker::DlgTracker(DlgObject* obj) : DlgSelection(obj) { Invalidate(); }

DlgTracker::~DlgTracker() { Invalidate(); }

DlgTrackerScope::DlgTrackerScope(DlgDesigner& designer)
    : designer_(designer), previous_(designer.SetSelectionMaker(this)) {}

DlgTrackerScope::~DlgTrackerScope() { designer_.SetSelectionMaker(previous_); }

DlgRect DlgTracker::HandleRect() const {
  // The margin is the handle size (7) with handles and the border width (4) without: a left edge
  // at 10 reaches 3 or 6.
  const int m = HasHandles() ? kHandleSize : kBorderWidth;
  return {rect_.left - m, rect_.top - m, rect_.right + m, rect_.bottom + m};
}

void DlgTracker::Invalidate() {
  DlgAnchor* anchor = obj_ ? obj_->Anchor() : nullptr;
  DlgView* view = anchor ? anchor->View() : nullptr;
  if (!view) return;
  // One pixel beyond the handles' reach. Only four strips around the rectangle are invalidated,
  // never its interior, so the object itself is not repainted.
  const int m = kHandleSize + 1;
  const DlgRect r = rect_;
  view->InvalidateRect({r.left - m, r.top - m, r.left, r.bottom + m});
  view->InvalidateRect({r.left - m, r.top - m, r.right + m, r.top});
  view->InvalidateRect({r.right, r.top - m, r.right + m, r.bottom + m});
  view->InvalidateRect({r.left - m, r.bottom, r.right + m, r.bottom + m});
}

QRect DlgTracker::HandleBox(int handle) const {
  const QRect r = DlgQt_Rect(rect_);
  const int s = kHandleSize;
  // Centres a handle on a side: x 10 and width 40 give cx = 10 + 20 - 3 = 27, a box from 27 to 33
  // around 30.
  const int cx = r.left() + r.width() / 2 - s / 2;
  const int cy = r.top() + r.height() / 2 - s / 2;
  // Every handle lies wholly outside the rectangle: the left handles end at its left edge and the
  // right handles begin just past its right edge.
  const int left = r.left() - s, right = r.left() + r.width();
  const int top = r.top() - s, bottom = r.top() + r.height();
  switch (handle) {
    case DLG_HANDLE_TOP_LEFT: return QRect(left, top, s, s);
    case DLG_HANDLE_TOP_RIGHT: return QRect(right, top, s, s);
    case DLG_HANDLE_BOTTOM_RIGHT: return QRect(right, bottom, s, s);
    case DLG_HANDLE_BOTTOM_LEFT: return QRect(left, bottom, s, s);
    case DLG_HANDLE_TOP: return QRect(cx, top, s, s);
    case DLG_HANDLE_RIGHT: return QRect(right, cy, s, s);
    case DLG_HANDLE_BOTTOM: return QRect(cx, bottom, s, s);
    // DLG_HANDLE_LEFT, and any unlisted value, gives the left-middle box.
    default: return QRect(left, cy, s, s);
  }
}

int DlgTracker::HitHandle(QPoint point) const {
  if (!HasHandles()) return -1;
  const int mask = GetHandleMask();
  for (int h = 0; h < kHandleCount; ++h)
    if ((mask & (1 << h)) && HandleBox(h).contains(point)) return h;
  return -1;
}

DlgRect DlgTracker::TrackHandle(int handle, const DlgRect& start, int dx, int dy) const {
  DlgRect r = start;
  // An edge cannot come closer than one unit_ to its opposite edge. With left 10, right 50,
  // unit_.x 8 and dx 45, left becomes min(55, 42) = 42.
  if (MovesLeft(handle)) r.left = std::min(r.left + dx, r.right - unit_.x);
  if (MovesRight(handle)) r.right = std::max(r.right + dx, r.left + unit_.x);
  if (MovesTop(handle)) r.top = std::min(r.top + dy, r.bottom - unit_.y);
  if (MovesBottom(handle)) r.bottom = std::max(r.bottom + dy, r.top + unit_.y);
  // The model then snaps the proposal to the parent, the grids and the object.
  AdjustRect(handle, &r);
  return r;
}

void DlgTracker::Draw(DlgDC* dc) {
  if (!dc || !dc->painter) return;
  QPainter& p = *dc->painter;
  // DLG_TRK_DRAWING is set only while painting and is cleared at the end. The painter's state is
  // saved and restored around the drawing.
  SetTrackerFlags(TrackerFlags() | DLG_TRK_DRAWING);
  p.save();
  const QRect r = DlgQt_Rect(rect_);
  // The hatched border, outside the rectangle.
  const int b = kBorderWidth;
  const QBrush hatch(Qt::black, Qt::BDiagPattern);
  p.setPen(Qt::NoPen);
  p.setBrush(hatch);
  // The top and bottom bars extend by b on each side, so they also cover the corners; the side
  // bars span only the rectangle's height.
  p.drawRect(QRect(r.left() - b, r.top() - b, r.width() + 2 * b, b));
  p.drawRect(QRect(r.left() - b, r.top() + r.height(), r.width() + 2 * b, b));
  p.drawRect(QRect(r.left() - b, r.top(), b, r.height()));
  p.drawRect(QRect(r.left() + r.width(), r.top(), b, r.height()));
  if (HasHandles()) {
    const int mask = GetHandleMask();
    for (int h = 0; h < kHandleCount; ++h)
      if (mask & (1 << h)) p.fillRect(HandleBox(h), Qt::black);
    // The attachment marks in place of the missing handles.
    if (obj_->Parent()) {
      auto mark = [&](int handle, Points dir) {
        const QRect box = HandleBox(handle);
        // The box is cleared to white one pixel larger than the handle, then the triangle is drawn
        // over it.
        p.fillRect(box.adjusted(-1, -1, 1, 1), Qt::white);
        Triangle(p, box, dir);
      };
      // Attached to the right, the left handle shows a left triangle; attached to the left, the
      // right handle shows a right triangle. Attached to both sides, both handles show triangles
      // pointing toward each other. An object attached on neither side gets no mark.
      switch (obj_->Flags() & DLG_F_HATTACH_MASK) {
        case DLG_F_HATTACH_RIGHT: mark(DLG_HANDLE_LEFT, Points::Left); break;
        case DLG_F_HATTACH_BOTH:
          mark(DLG_HANDLE_LEFT, Points::Right);
          mark(DLG_HANDLE_RIGHT, Points::Left);
          break;
        case DLG_F_HATTACH_LEFT: mark(DLG_HANDLE_RIGHT, Points::Right); break;
        default: break;
      }
      switch (obj_->Flags() & DLG_F_VATTACH_MASK) {
        case DLG_F_VATTACH_BOTTOM: mark(DLG_HANDLE_TOP, Points::Up); break;
        case DLG_F_VATTACH_BOTH:
          mark(DLG_HANDLE_TOP, Points::Down);
          mark(DLG_HANDLE_BOTTOM, Points::Up);
          break;
        case DLG_F_VATTACH_TOP: mark(DLG_HANDLE_BOTTOM, Points::Down); break;
        default: break;
      }
    }
  }
  p.restore();
  SetTrackerFlags(TrackerFlags() & ~DLG_TRK_DRAWING);
}
