/*
 * Implements the basic selection, the tracker state kept around one selected object. Each anchor
 * chains its selections newest first, and the head is the primary one: construction pushes a new
 * head and demotes the old one, and destruction promotes whichever selection becomes head.
 * TakeParent fixes the parent rectangle and grids, which AdjustRect (handle drags) and DragStep
 * (moves) use to clamp and snap. FinishResize records one undo action, then Replay hands the
 * rectangle to the object through the pending resize that TakeResize gives out once. A move starts
 * with SetDragSnapshot, then takes DragStep calls.
 */
#include "workbench/dialogs/model/dlg_selection.h"

#include <algorithm>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_droptargets.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/chain.h"
#include "workbench/base/sysassert.h"

namespace {

// False for an object with no root anchor, so such an object is treated as writable.
bool ReadOnly(const DlgObject* obj) {
  DlgRootAnchor* root = obj->RootAnchor();
  return root && (root->Flags() & F_READ_ONLY);
}

// Handles 0..7 map to bits 0..7, so kAllHandles (0xFF) shows all eight.
constexpr int HandleBit(int handle) { return 1 << handle; }
constexpr int kAllHandles = 0xFF;
// A root object (its parent rectangle empty) is sized from the right and
// the bottom only.
constexpr int kDrawingHandles =
    HandleBit(DLG_HANDLE_BOTTOM_RIGHT) | HandleBit(DLG_HANDLE_RIGHT) | HandleBit(DLG_HANDLE_BOTTOM);

// The nearest multiple of g to d, counted in whole g.
int32_t Nearest(int32_t d, int32_t g) { return (d + g / 2) / g; }

// Corner handles move two edges and side handles move one; the four tests below tell which edges a
// handle moves.
bool MovesLeft(int handle) {
  return handle == DLG_HANDLE_TOP_LEFT || handle == DLG_HANDLE_BOTTOM_LEFT || handle == DLG_HANDLE_LEFT;
}
bool MovesRight(int handle) {
  return handle == DLG_HANDLE_TOP_RIGHT || handle == DLG_HANDLE_BOTTOM_RIGHT || handle == DLG_HANDLE_RIGHT;
}
bool MovesTop(int handle) {
  return handle == DLG_HANDLE_TOP_LEFT || handle == DLG_HANDLE_TOP_RIGHT || handle == DLG_HANDLE_TOP;
}
bool MovesBottom(int handle) {
  return handle == DLG_HANDLE_BOTTOM_RIGHT || handle == DLG_HANDLE_BOTTOM_LEFT || handle == DLG_HANDLE_BOTTOM;
}

// One axis of a drag snap: the start `lo` of a span of `size` on the grid
// `g` counted from `base`, kept within base..limit.
int32_t SnapAxis(int32_t lo, int32_t size, int32_t g, int32_t base, int32_t limit) {
  // Rounds to the nearest grid step. If that lands below base it goes one step up, and if the span
  // would pass limit it goes one step down. Example with g=8, base 0, limit 30, size 10: lo=23
  // rounds to 24, 24+10 passes 30, so 16. With lo=-13, (-13+4)/8=-1 gives -8, which is below base,
  // so (-1+1)*8=0.
  const int32_t d = lo - base;
  int32_t pos = base + Nearest(d, g) * g;
  if (pos < base) {
    pos = base + (d / g + 1) * g;
  } else if (pos + size > limit) {
    pos = base + (d / g) * g;
  }
  return pos;
}

}  // namespace

DlgSelection::DlgSelection(DlgObject* obj) : obj_(obj) {
  SYS_ASSERT(obj);
  DlgAnchor* anchor = obj->Anchor();
  SYS_ASSERT(anchor);
  const bool read_only = ReadOnly(obj);
  style_ = read_only ? DLG_TRK_HATCHED_BORDER : DLG_TRK_PRIMARY;
  // Read before the insert, because inserting at the head replaces sel_head.
  DlgSelection* demoted = anchor->sel_head;
  // Inserting after null puts this at the head, which makes it the primary selection.
  chain_insert_after(anchor->sel_head, anchor->sel_tail, static_cast<DlgSelection*>(nullptr), this);
  obj->SetTracker(this);
  // Without a context the rectangle keeps its default value.
  if (obj->Anchor()->Context()) rect_ = obj->GetCanvasRect();
  TakeParent(obj->Parent());
  if (obj->HasFlag(DLG_F_SIZE_UNITS)) unit_ = {obj->GetUnitX(), obj->GetUnitY()};
  // Demoted only after this one is linked, so the chain always has its primary at the head.
  if (demoted) demoted->SetStyle(DLG_TRK_HATCHED_BORDER);
  Invalidate();
}

DlgSelection::~DlgSelection() {
  DlgAnchor* anchor = obj_->Anchor();
  // Checked before unlinking; afterwards this is no longer in the chain.
  const bool was_head = anchor->sel_head == this;
  Invalidate();
  chain_unlink(anchor->sel_head, anchor->sel_tail, this);
  if (obj_->Tracker() == this) obj_->SetTracker(nullptr);
  // The new head becomes primary unless the dialog is read-only, where selections stay hatched.
  if (was_head && anchor->sel_head && !ReadOnly(obj_)) anchor->sel_head->SetStyle(DLG_TRK_PRIMARY);
}

void DlgSelection::SetStyle(uint32_t style) {
  // Both invalidations are needed: the first repaints the border in the old style and the second
  // in the new.
  if (style == style_) return;
  Invalidate();
  style_ = style;
  Invalidate();
}

void DlgSelection::TakeParent(DlgObject* parent) {
  parent_ = parent;
  // Reset to 1, which turns snapping off unless DLG_F_POS_UNITS asks for the parent's or the
  // root's units.
  grid_ = {1, 1};
  if (parent) {
    parent_rect_ = obj_->Anchor()->Context() ? parent->GetCanvasRect() : parent->Rect();
    if (obj_->HasFlag(DLG_F_POS_UNITS)) grid_ = {parent->GetUnitX(), parent->GetUnitY()};
  } else {
    parent_rect_ = {};
    DlgRootAnchor* root = obj_->RootAnchor();
    if (obj_->HasFlag(DLG_F_POS_UNITS) && root) grid_ = {root->UnitX(), root->UnitY()};
  }
}

void DlgSelection::SyncFromObject() {
  DlgRect r = obj_->GetCanvasRect();
  if (r == rect_) return;
  Invalidate();
  rect_ = r;
  Invalidate();
}

void DlgSelection::ApplyToObject() {
  DlgRect r = rect_;
  DlgRect old = obj_->GetCanvasRect();
  // MoveRect may change r; the tracker takes back whatever the object accepted.
  obj_->MoveRect(&r, &old);
  if (r != rect_) {
    Invalidate();
    rect_ = r;
    Invalidate();
  }
}

void DlgSelection::Replay(const DlgRect& from, const DlgRect& to) {
  // Set to `from` first so the first Invalidate repaints the old area before the new one.
  rect_ = from;
  Invalidate();
  rect_ = to;
  Invalidate();
  SetResize(to);
  obj_->ApplyTrackerResize();
  SyncFromObject();
}

int DlgSelection::FinishResize(const DlgRect& old_rect, const DlgRect& new_rect) {
  DlgRootAnchor* root = obj_->RootAnchor();
  // Records only when a document exists and both ClearRedo and BeginUndo answer 1. Replay still
  // runs otherwise, so the object changes even when nothing is recorded.
  if (root && root->Document() && root->ClearRedo() && root->BeginUndo()) {
    root->UndoSink()->ObjectResized(obj_, old_rect, new_rect);
    root->Document()->SetModifiedFlag(true);
    root->EndUndo();
  }
  Replay(old_rect, new_rect);
  return 1;
}

int DlgSelection::GetHandleMask() const {
  if (parent_rect_.IsEmpty()) return kDrawingHandles;
  // Example for an object with DLG_F_HATTACH_RIGHT: 0xFF & ~0x80 = 0x7F, which hides the left
  // handle.
  if (!(tracker_flags_ & DLG_TRK_DRAWING) || !(style_ & DLG_TRK_RESIZE_OUTSIDE)) return kAllHandles;
  // The attachments take away the handles of the edges they hold.
  int mask = kAllHandles;
  switch (obj_->Flags() & DLG_F_HATTACH_MASK) {
    case DLG_F_HATTACH_RIGHT: mask &= ~HandleBit(DLG_HANDLE_LEFT); break;
    case DLG_F_HATTACH_BOTH: mask &= ~(HandleBit(DLG_HANDLE_LEFT) | HandleBit(DLG_HANDLE_RIGHT)); break;
    case DLG_F_HATTACH_LEFT: mask &= ~HandleBit(DLG_HANDLE_RIGHT); break;
    default: break;
  }
  switch (obj_->Flags() & DLG_F_VATTACH_MASK) {
    case DLG_F_VATTACH_BOTTOM: mask &= ~HandleBit(DLG_HANDLE_TOP); break;
    case DLG_F_VATTACH_BOTH: mask &= ~(HandleBit(DLG_HANDLE_TOP) | HandleBit(DLG_HANDLE_BOTTOM)); break;
    case DLG_F_VATTACH_TOP: mask &= ~HandleBit(DLG_HANDLE_BOTTOM); break;
    default: break;
  }
  return mask;
}

void DlgSelection::AdjustRect(int handle, DlgRect* r) const {
  const DlgRect& p = parent_rect_;
  if (!p.IsEmpty()) {
    r->left = std::clamp(r->left, p.left, p.right);
    r->right = std::clamp(r->right, p.left, p.right);
    r->top = std::clamp(r->top, p.top, p.bottom);
    r->bottom = std::clamp(r->bottom, p.top, p.bottom);
  }
  // Grid snapping is counted from the parent's origin and applies only to the edge the handle
  // moves.
  if (grid_.x != 1 && MovesLeft(handle)) r->left = p.left + Nearest(r->left - p.left, grid_.x) * grid_.x;
  if (grid_.y != 1 && MovesTop(handle)) r->top = p.top + Nearest(r->top - p.top, grid_.y) * grid_.y;
  // Rounds the width to whole units and keeps the opposite edge fixed. With unit 4 and width 10:
  // (10+2)/4=3, so a right handle sets right = left+12.
  if (unit_.x != 1) {
    const int32_t w = Nearest(r->Width(), unit_.x) * unit_.x;
    if (MovesLeft(handle)) r->left = r->right - w;
    if (MovesRight(handle)) r->right = r->left + w;
  }
  if (unit_.y != 1) {
    const int32_t h = Nearest(r->Height(), unit_.y) * unit_.y;
    if (MovesTop(handle)) r->top = r->bottom - h;
    if (MovesBottom(handle)) r->bottom = r->top + h;
  }
  obj_->AdjustTrackerRect(r, handle);
}

void DlgSelection::SetDragSnapshot() {
  // Must run before the first DragStep, because steps add up on drag_rect_.
  drag_rect_ = rect_;
  snapped_rect_ = rect_;
  drag_flags_ = 0;
}

DlgPoint DlgSelection::DragStep(int32_t dx, int32_t dy, const DlgDropTargets* targets) {
  // The raw offsets add up unsnapped, so snapping never drifts from the pointer's path.
  drag_rect_ = drag_rect_.Offset(dx, dy);
  DlgAnchor* anchor = obj_->Anchor();
  // Only non-root objects change parent; with no target found they fall back to the anchor's root
  // object.
  if (obj_->Parent()) {
    DlgObject* target = targets ? targets->Find(obj_, drag_rect_) : anchor->FindDropTarget(obj_, drag_rect_);
    if (!target) target = anchor->RootObject();
    if (target && target != parent_) TakeParent(target);
  }
  DlgRect s = drag_rect_;
  if (!parent_rect_.IsEmpty()) {
    if (grid_.x != 1) {
      const int32_t left = SnapAxis(s.left, s.Width(), grid_.x, parent_rect_.left, parent_rect_.right);
      s = s.Offset(left - s.left, 0);
    }
    if (grid_.y != 1) {
      const int32_t top = SnapAxis(s.top, s.Height(), grid_.y, parent_rect_.top, parent_rect_.bottom);
      s = s.Offset(0, top - s.top);
    }
  }
  snapped_rect_ = s;
  if (s == rect_) {
    drag_flags_ &= ~DLG_DRAG_MOVED;
    return {0, 0};
  }
  drag_flags_ |= DLG_DRAG_MOVED;
  // rect_ itself is not moved here; the caller applies the returned offset.
  return {s.left - rect_.left, s.top - rect_.top};
}

bool DlgSelection::TakeResize(DlgRect* canvas) {
  // A pending resize is given out once and then cleared.
  if (!resize_pending_) return false;
  *canvas = resize_;
  resize_pending_ = false;
  return true;
}
