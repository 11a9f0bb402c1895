/*
 * Anchors form a chain owned by a DlgRootAnchor. Each anchor holds a root object, a current view,
 * a selection list, an origin, a drawing context and a pending update hint. Constructors link the
 * anchor into the root's chain and tell the root; the destructor clears the selection, deletes the
 * root object and unlinks. Hit tests, path lookups and drop targets go to the root object using
 * its canvas rect. Selection work walks the sel_head list. ChangeContext sends the collected hint
 * to the document's views. DlgDocument::StoreTyped is also defined here.
 */
#include "workbench/dialogs/model/dlg_anchor.h"

#include <algorithm>
#include <memory>

#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/chain.h"
#include "workbench/base/sysassert.h"

namespace {

enum AxisRelation { AXIS_DISJOINT, AXIS_PARTIAL, AXIS_INSIDE };

// Works on half-open spans, so spans that only touch do not meet. For example, (0,10) against
// (10,20) is disjoint, against (2,8) is inside, and against (5,15) is partial.
AxisRelation Relate(int32_t l1, int32_t r1, int32_t l2, int32_t r2) {
  if (r1 <= l2 || r2 <= l1) return AXIS_DISJOINT;
  if ((l1 >= l2 && r1 <= r2) || (l2 >= l1 && r2 <= r1)) return AXIS_INSIDE;
  return AXIS_PARTIAL;
}

}  // namespace

// Reuses the node with the same name and index, or makes one. If SetValue refuses the value, a
// node made here is deleted again so nothing is left behind. A node that already existed is left
// in place.
int DlgDocument::StoreTyped(DlgObject* obj, const prop_def* def, const prop_val* val, int32_t serial) {
  SYS_ASSERT(obj);
  SYS_ASSERT(def);
  DlgPropValue* node = obj->Props().FindByName(def->name, def->index);
  bool made = false;
  if (!node) {
    node = new DlgPropValue(&obj->Props(), def);
    made = true;
  }
  if (node->SetValue(val, serial)) return 1;
  if (made) delete node;
  return 0;
}

// The id is taken in the initializer, before the assert runs, so a null root gives id 0 there. The
// new anchor goes at the tail of the root's chain.
DlgAnchor::DlgAnchor(DlgRootAnchor* root) : id_(root ? root->NewAnchorId() : 0), root_(root) {
  SYS_ASSERT(root);
  chain_insert_after(root->head, root->tail, root->tail, this);
  root->AnchorLinked(this);
}

// Only options_ is copied from other. The copy gets a fresh id from the same root and is appended
// at the tail.
DlgAnchor::DlgAnchor(const DlgAnchor& other) : id_(other.root_->NewAnchorId()), root_(other.root_) {
  options_ = other.options_;
  chain_insert_after(root_->head, root_->tail, root_->tail, this);
  root_->AnchorLinked(this);
}

// Recreates an anchor with a given id. The id must be nonzero and not yet in use. The anchor is
// placed after the anchor with after_id, which must exist; after_id 0 passes no predecessor.
DlgAnchor::DlgAnchor(DlgRootAnchor* root, uint32_t new_id, uint32_t after_id) : id_(new_id), root_(root) {
  SYS_ASSERT(root);
  DlgRootAnchor& root_anch = *root;
  SYS_ASSERT(new_id);
  SYS_ASSERT(!root_anch.FindAnchor(new_id));
  DlgAnchor* prev_anchor = nullptr;
  if (after_id) {
    prev_anchor = root_anch.FindAnchor(after_id);
    SYS_ASSERT(prev_anchor);
  }
  chain_insert_after(root->head, root->tail, prev_anchor, this);
  root->AnchorLinked(this);
}

DlgAnchor::~DlgAnchor() {
  // Selections refer to objects, so they go before the root object they point into is deleted. The
  // root is told about the anchor before it is unlinked.
  ClearSelection();
  delete root_obj_;
  root_obj_ = nullptr;
  root_->AnchorUnlinked(this);
  chain_unlink(root_->head, root_->tail, this);
}

void DlgAnchor::SetRootObject(DlgObject* obj) {
  root_obj_ = obj;
  root_->RootObjectSet(this);
}

// Returns 0 if the view is already current. Otherwise the old view redraws its trackers before the
// switch.
int DlgAnchor::SetView(DlgView* view) {
  SYS_ASSERT(view);
  if (view == view_) return 0;
  if (view_) view_->RefreshTrackers();
  view_ = view;
  return 1;
}

// Only closing the current view matters. The anchor then takes another open view of the document
// that shows it, or keeps none.
void DlgAnchor::ViewClosed(DlgView* view) {
  if (view != view_) return;
  view_ = nullptr;
  DlgDocument* doc = root_->Document();
  if (!doc) return;
  for (DlgView* v : doc->Views()) {
    if (v != view && v->Anchor() == this) {
      view_ = v;
      return;
    }
  }
}

// Returns the previous context so a caller can put it back.
const DlgPoint* DlgAnchor::SetContext(const DlgPoint* origin) {
  const DlgPoint* previous = context_;
  context_ = origin;
  return previous;
}

// A context must already be set. The pending hint goes to every view only when there is a current
// view, hints are enabled and something was collected. The hint is reset in every case.
void DlgAnchor::ChangeContext(const DlgPoint* origin) {
  const DlgPoint* context = context_;
  SYS_ASSERT(context);
  context_ = origin;
  DlgDocument* doc = root_->Document();
  if (doc && view_ && hint_enabled_ && hint_.any) {
    hint_.anchor = this;
    for (DlgView* v : doc->Views()) v->OnUpdate(hint_);
  }
  hint_.Reset();
}

void DlgAnchor::AddUpdateRect(const DlgRect& r) {
  // While DLG_ANCHOR_PAINTING is set, rects are not collected into the hint.
  if (!(options_ & DLG_ANCHOR_PAINTING)) hint_.Add(r);
}

// Selections move by the change before the origin is updated; for example, going from (10,10) to
// (15,8) moves each selection by (5,-2).
void DlgAnchor::SetOrigin(DlgPoint origin) {
  int32_t dx = origin.x - origin_.x;
  int32_t dy = origin.y - origin_.y;
  if (dx || dy) {
    for (DlgSelection* s = sel_head; s; s = s->next) s->MoveBy(dx, dy);
  }
  origin_ = origin;
}

DlgObject* DlgAnchor::HitTest(DlgPoint point) {
  return root_obj_ ? root_obj_->HitTest(root_obj_->GetCanvasRect(), point) : nullptr;
}

DlgObject* DlgAnchor::FindByPath(const char* path) { return root_obj_ ? root_obj_->FindByPath(path) : nullptr; }

DlgObject* DlgAnchor::FindDropTarget(const DlgObject* moved, const DlgRect& rect) {
  return root_obj_ ? root_obj_->FindDropTarget(root_obj_->GetCanvasRect(), moved, rect) : nullptr;
}

void DlgAnchor::SelectInRect(const DlgRect* rect) {
  if (root_obj_) root_obj_->SelectInRect(rect);
}

// Returns 1 only when the root object itself was temporary and was deleted; otherwise only
// temporary children go.
int DlgAnchor::DeleteTemporary() {
  if (!root_obj_) return 0;
  if (root_obj_->HasFlag(DLG_F_TEMPORARY)) {
    delete root_obj_;  // leaving, it clears root_obj_
    return 1;
  }
  root_obj_->DeleteTemporaryChildren();
  return 0;
}

int DlgAnchor::DeleteSelected() {
  if (!root_obj_) return 0;
  std::unique_ptr<DlgObject> doomed;
  // If the root itself is selected, it is handed to doomed and deleted when the method returns.
  if (root_obj_->TakeIfSelected(&doomed)) return 1;
  root_obj_->DeleteSelectedChildren();
  return 0;
}

// Relies on deleting a selection unlinking it, so sel_head moves forward until the list is empty.
void DlgAnchor::ClearSelection() {
  while (sel_head) delete sel_head;
}

void DlgAnchor::ClearSelectionExcept(DlgSelection* keep) {
  SYS_ASSERT(keep);
  for (DlgSelection* s = sel_head; s;) {
    // The next link is saved first because deleting s unlinks it.
    DlgSelection* n = s->next;
    if (s != keep) delete s;
    s = n;
  }
}

// Returns the union of all selection rects. When there is no selection, it returns 0 and leaves
// out untouched.
int DlgAnchor::GetSelectionBounds(DlgRect* out) const {
  if (!sel_head) return 0;
  DlgRect r = sel_head->Rect();
  for (DlgSelection* s = sel_head->next; s; s = s->next) {
    r = {std::min(r.left, s->Rect().left), std::min(r.top, s->Rect().top), std::max(r.right, s->Rect().right),
         std::max(r.bottom, s->Rect().bottom)};
  }
  *out = r;
  return 1;
}

DlgSelection* DlgAnchor::TrackerAt(DlgView* view, DlgPoint point) const {
  if (view != view_) return nullptr;
  for (DlgSelection* s = sel_head; s; s = s->next) {
    // For the head selection, only its handle rect counts as a hit; for the others, the whole rect
    // does.
    DlgRect r = s == sel_head ? s->HandleRect() : s->Rect();
    if (r.Contains(point)) return s;
  }
  return nullptr;
}

void DlgAnchor::RefreshTrackers() {
  // Every window on the dialog draws its selection, not only the current
  // one: a second window would keep showing the old one.
  DlgDocument* doc = root_->Document();
  bool current_done = false;
  if (doc) {
    for (DlgView* v : doc->Views()) {
      if (v->Anchor() != this) continue;
      v->RefreshTrackers();
      current_done = current_done || v == view_;
    }
  }
  // The current view is refreshed even if the document does not list it, or there is no document.
  if (view_ && !current_done) view_->RefreshTrackers();
}

// Showing acts only on selections marked hidden. Hiding acts only on objects flagged as shown, and
// invalidates them both before and after the flag is cleared.
void DlgAnchor::ShowSelected(bool show) {
  for (DlgSelection* s = sel_head; s; s = s->next) {
    DlgObject* obj = s->Object();
    if (show) {
      if (!(s->Marks() & DLG_SEL_HID)) continue;
      s->SetMarks(s->Marks() & ~DLG_SEL_HID);
      obj->SetFlags(obj->Flags() | DLG_F_SHOWN);
    } else {
      if (!obj->HasFlag(DLG_F_SHOWN)) continue;
      s->SetMarks(s->Marks() | DLG_SEL_HID);
      obj->Invalidate();
      obj->SetFlags(obj->Flags() & ~DLG_F_SHOWN);
    }
    obj->Invalidate();
  }
}

void DlgAnchor::MarkOverlaps() {
  for (DlgSelection* s = sel_head; s; s = s->next) {
    // The previous overlap bit moves to DLG_SEL_OVERLAP_BEFORE and DLG_SEL_OVERLAP is cleared, so
    // the pass below starts fresh.
    uint32_t m = s->Marks() & ~(DLG_SEL_OVERLAP | DLG_SEL_OVERLAP_BEFORE);
    if (s->Marks() & DLG_SEL_OVERLAP) m |= DLG_SEL_OVERLAP_BEFORE;
    s->SetMarks(m);
  }
  for (DlgSelection* a = sel_head; a; a = a->next) {
    for (DlgSelection* b = a->next; b; b = b->next) {
      // A pair is checked only if at least one of the two has DLG_SEL_TEST.
      if (!((a->Marks() | b->Marks()) & DLG_SEL_TEST)) continue;
      const DlgRect& ra = a->Rect();
      const DlgRect& rb = b->Rect();
      AxisRelation x = Relate(ra.left, ra.right, rb.left, rb.right);
      AxisRelation y = Relate(ra.top, ra.bottom, rb.top, rb.bottom);
      // Overlap means a partial meet on one axis that is not disjoint on the other. For example,
      // (0,0,10,10) and (5,5,15,15) overlap, while a rect fully inside another on both axes does
      // not.
      if ((x == AXIS_PARTIAL && y != AXIS_DISJOINT) || (y == AXIS_PARTIAL && x != AXIS_DISJOINT)) {
        a->SetMarks(a->Marks() | DLG_SEL_OVERLAP);
        b->SetMarks(b->Marks() | DLG_SEL_OVERLAP);
      }
    }
  }
}

void DlgAnchor::ResyncSelections() {
  // Inside a group, so that nothing the objects do on the way records an
  // action of its own.
  const int opened = root_->BeginUndo();
  if (root_obj_) root_obj_->SyncSelection();
  // The group is closed only if this call opened one.
  if (opened) root_->EndUndo();
  // Selections copy from their objects only after the objects have synced.
  for (DlgSelection* s = sel_head; s; s = s->next) s->SyncFromObject();
  RefreshTrackers();
}
