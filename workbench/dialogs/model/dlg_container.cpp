/*
 * Implements the container side of the dialog object tree: most overrides do the object's own part
 * through DlgObject and then pass the call to each child, in chain order or, for hit and drop
 * tests, from the tail. Resizing moves the container with MoveRect and re-lays each child by
 * DlgRelayoutChild from the four edge shifts, recursing into child containers. A by-name index of
 * the children, kept in step by ChildAppended and ChildLeaving and dropped by ChildrenChanged,
 * serves FindByPath and FirstChildNamed and is rebuilt when next needed.
 */
#include "workbench/dialogs/model/dlg_container.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/sysassert.h"

// The child is first shifted by dl, dt so it keeps its canvas place, which is the result with no
// attachment; each side then subtracts the shift of the edge it is attached to. E.g. edges moving
// from 100..300 to 90..320 give dl 10, dr -20: a child at 20..60 becomes 30..70 unattached (canvas
// 120..160 kept), 20..60 for LEFT, 20..90 for BOTH (right gap stays 140), 50..90 for RIGHT.
DlgRect DlgRelayoutChild(const DlgRect& child, uint32_t flags, int32_t dl, int32_t dt, int32_t dr, int32_t db) {
  DlgRect r = child.Offset(dl, dt);
  switch (flags & DLG_F_HATTACH_MASK) {
    case DLG_F_HATTACH_RIGHT:
      r.left -= dr;
      r.right -= dr;
      break;
    case DLG_F_HATTACH_BOTH:
      r.left -= dl;
      r.right -= dr;
      break;
    case DLG_F_HATTACH_LEFT:
      r.left -= dl;
      r.right -= dl;
      break;
    default: break;
  }
  switch (flags & DLG_F_VATTACH_MASK) {
    case DLG_F_VATTACH_BOTTOM:
      r.top -= db;
      r.bottom -= db;
      break;
    case DLG_F_VATTACH_BOTH:
      r.top -= dt;
      r.bottom -= db;
      break;
    case DLG_F_VATTACH_TOP:
      r.top -= dt;
      r.bottom -= dt;
      break;
    default: break;
  }
  return r;
}

DlgContainer::DlgContainer(DlgAnchor* anchor, DlgObject* ref, int mode, const char* name)
    : DlgObject(anchor, ref, mode, name) {}

DlgContainer::DlgContainer(const DlgObject& src, DlgAnchor* anchor, DlgObject* ref, int mode, const char* name)
    : DlgObject(src, anchor, ref, mode, name) {
  if (src.IsContainer()) {
    unit_x_ = src.GetUnitX();
    unit_y_ = src.GetUnitY();
    // A root's size counts in its own units: apply them.
    int32_t x = 0, y = 0, w = 0, h = 0;
    src.GetGeometry(&x, &y, &w, &h);
    SetGeometry(x, y, w, h);
  }
}

// The loop ends only because each deleted child unlinks itself and moves head_ on.
DlgContainer::~DlgContainer() {
  while (head_) delete head_;
}

void DlgContainer::SetAnchor(DlgAnchor* anchor) {
  DlgObject::SetAnchor(anchor);
  for (DlgObject* c = head_; c; c = c->Next()) c->SetAnchor(anchor);
}

DlgObject* DlgContainer::Clone(DlgAnchor* anchor, DlgObject* ref, int mode, const char* name) const {
  return new DlgContainer(*this, anchor, ref, mode, name);
}

void DlgContainer::InstantiateChildren(DlgAnchor* anchor, DlgObject* new_parent) {
  for (DlgObject* c = head_; c; c = c->Next()) c->CloneAsTemplateChild(anchor, new_parent, DLG_LINK_LAST_CHILD);
}

bool DlgContainer::SetUnit(int32_t x, int32_t y) {
  if (x < 1 || y < 1) return false;
  unit_x_ = x;
  unit_y_ = y;
  return true;
}

void DlgContainer::ApplyGeometryProps(bool recurse) {
  DlgObject::ApplyGeometryProps(recurse);
  if (!recurse) return;
  for (DlgObject* c = head_; c; c = c->Next()) c->ApplyGeometryProps(true);
}

void DlgContainer::DestroyCtrlWnd() {
  DlgObject::DestroyCtrlWnd();
  for (DlgObject* c = head_; c; c = c->Next()) c->DestroyCtrlWnd();
}

void DlgContainer::Draw(DlgPainter& painter, const DlgRect& canvas, const DlgRect& clip, bool paint) {
  DlgObject::Draw(painter, canvas, clip, paint);
  // A hidden container that has a parent draws none of its children; the root draws them even when
  // not shown, head to tail, so a later child paints over an earlier one.
  if (Parent() && !HasFlag(DLG_F_SHOWN)) return;
  bool selected_only = Anchor() && (Anchor()->Options() & DLG_ANCHOR_SELECTED_ONLY);
  for (DlgObject* c = head_; c; c = c->Next()) {
    if (!c->HasFlag(DLG_F_SHOWN)) continue;
    DlgRect cr = c->Rect().Offset(canvas.left, canvas.top);
    if (!cr.Intersects(clip)) continue;
    bool child_paint = true;
    // Under SELECTED_ONLY a child paints only when it or an ancestor has a tracker; it is still
    // drawn with paint false, so its own children decide for themselves.
    if (selected_only && !c->Tracker()) {
      child_paint = false;
      for (const DlgObject* a = c->Parent(); a; a = a->Parent()) {
        if (a->Tracker()) {
          child_paint = true;
          break;
        }
      }
    }
    c->Draw(painter, cr, cr.Intersection(clip), child_paint);
  }
}

void DlgContainer::DrawTracker(DlgDC* dc) {
  DlgObject::DrawTracker(dc);
  for (DlgObject* c = head_; c; c = c->Next()) c->DrawTracker(dc);
}

std::string DlgContainer::NameKey(const char* name, size_t len, bool exact) {
  std::string key(name, len);
  // The folding strcasecmp compares by.
  if (!exact)
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

bool DlgContainer::NamesExact() const {
  DlgRootAnchor* root = RootAnchor();
  return root && (root->Flags() & F_CASE_NAMES);
}

void DlgContainer::ChildAppended(DlgObject* child) {
  if (!names_.valid) return;
  // The index is a cache of the children, which are linked already: without
  // room to add to it, it goes and is made again when next asked.
  try {
    // The key uses the case mode the index was built with; ChildrenNamed rebuilds the index when
    // the root's mode changes.
    names_.by_name[NameKey(child->Name(), std::strlen(child->Name()), names_.exact)].push_back(child);
  } catch (const std::bad_alloc&) {
    ChildrenChanged();
  }
}

void DlgContainer::ChildLeaving(DlgObject* child) {
  if (!names_.valid) return;
  auto it = names_.by_name.find(NameKey(child->Name(), std::strlen(child->Name()), names_.exact));
  if (it == names_.by_name.end()) return;
  std::vector<DlgObject*>& same = it->second;
  same.erase(std::remove(same.begin(), same.end(), child), same.end());
  if (same.empty()) names_.by_name.erase(it);
}

void DlgContainer::ChildrenChanged() {
  names_.valid = false;
  names_.by_name.clear();
}

DlgObject* DlgContainer::FindByPath(const char* path) {
  if (!path) return nullptr;
  const char* dot = std::strchr(path, '.');
  size_t len = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
  // The first segment must equal this object's own name, length first. E.g. for "dlg.grp.ok" this
  // must be named dlg; then each child named grp, in chain order, is handed "grp.ok", checks its
  // own name again, and the first that resolves the rest wins.
  if (len != std::strlen(Name()) || !NamesEqual(std::string(path, len).c_str(), Name())) return nullptr;
  if (!dot) return this;
  // Only children of the path's next name can match it, in chain order.
  const char* next_name = dot + 1;
  const char* next_dot = std::strchr(next_name, '.');
  const size_t next_len = next_dot ? static_cast<size_t>(next_dot - next_name) : std::strlen(next_name);
  if (const std::vector<DlgObject*>* same = ChildrenNamed(next_name, next_len)) {
    for (DlgObject* c : *same) {
      if (DlgObject* found = c->FindByPath(next_name)) return found;
    }
  }
  return nullptr;
}

const std::vector<DlgObject*>* DlgContainer::ChildrenNamed(const char* name, size_t len) {
  const bool exact = NamesExact();
  // The index is rebuilt when it was dropped or when the root's case mode no longer matches the
  // one it was built with; the returned pointer stays usable until this index changes.
  if (!names_.valid || names_.exact != exact) {
    ChildrenChanged();
    names_.exact = exact;
    // An index made in part would answer "no such child": a failed
    // allocation leaves none and goes to the caller.
    try {
      for (DlgObject* c = head_; c; c = c->Next())
        names_.by_name[NameKey(c->Name(), std::strlen(c->Name()), exact)].push_back(c);
    } catch (const std::bad_alloc&) {
      ChildrenChanged();
      throw;
    }
    names_.valid = true;
  }
  auto it = names_.by_name.find(NameKey(name, len, exact));
  return it == names_.by_name.end() ? nullptr : &it->second;
}

DlgObject* DlgContainer::FirstChildNamed(const char* name) {
  const std::vector<DlgObject*>* same = name ? ChildrenNamed(name, std::strlen(name)) : nullptr;
  return same && !same->empty() ? same->front() : nullptr;
}

DlgObject* DlgContainer::HitTest(const DlgRect& canvas, DlgPoint point) {
  if (!DlgObject::HitTest(canvas, point)) return nullptr;
  // Children are tried tail to head, the reverse of drawing, so the topmost wins; a point outside
  // this container reaches none of them.
  for (DlgObject* c = tail_; c; c = c->Prev()) {
    if (DlgObject* hit = c->HitTest(c->Rect().Offset(canvas.left, canvas.top), point)) return hit;
  }
  return this;
}

DlgObject* DlgContainer::FindById(uint32_t id) {
  if (id == Id()) return this;
  for (DlgObject* c = head_; c; c = c->Next()) {
    if (DlgObject* found = c->FindById(id)) return found;
  }
  return nullptr;
}

DlgObject* DlgContainer::FindDropTarget(const DlgRect& canvas, const DlgObject* moved, const DlgRect& rect) {
  if (this == moved) return nullptr;
  // An object made from a template is read after the whole template: it
  // cannot go into the template or anything inside it.
  for (const DlgObject* t = moved ? moved->TemplateObject() : nullptr; t; t = t->TemplateObject())
    if (t == this) return nullptr;
  // A hidden non-root container, or one whose canvas does not hold the whole rectangle, takes
  // nothing; otherwise the topmost child that takes it wins, else this container.
  if (Parent() && !HasFlag(DLG_F_SHOWN)) return nullptr;
  if (!canvas.Contains(rect)) return nullptr;
  for (DlgObject* c = tail_; c; c = c->Prev()) {
    if (DlgObject* found = c->FindDropTarget(c->Rect().Offset(canvas.left, canvas.top), moved, rect)) return found;
  }
  return this;
}

void DlgContainer::SelectInRect(const DlgRect* rect) {
  DlgObject::SelectInRect(rect);
  if (Parent() && !HasFlag(DLG_F_SHOWN)) return;
  for (DlgObject* c = head_; c; c = c->Next()) c->SelectInRect(rect);
}

void DlgContainer::Deselect() {
  DlgObject::Deselect();
  for (DlgObject* c = head_; c; c = c->Next()) c->Deselect();
}

void DlgContainer::DeleteSelectedChildren() {
  for (DlgObject* c = head_; c;) {
    DlgObject* n = c->Next();
    std::unique_ptr<DlgObject> doomed;
    // A child taken into `doomed` is destroyed with its subtree at the end of the loop body, which
    // is why its next link is read first; a child not taken has its own children searched.
    if (!c->TakeIfSelected(&doomed)) c->DeleteSelectedChildren();
    c = n;
  }
}

bool DlgContainer::SyncSelection() {
  // When this object's own sync reports true its children are skipped; the children's results
  // never change the false returned.
  if (DlgObject::SyncSelection()) return true;
  for (DlgObject* c = head_; c; c = c->Next()) c->SyncSelection();
  return false;
}

void DlgContainer::SyncTracker() {
  DlgObject::SyncTracker();
  for (DlgObject* c = head_; c; c = c->Next()) c->SyncTracker();
}

void DlgContainer::ResizeTo(const DlgRect& canvas) { RelayoutFrom(GetCanvasRect(), canvas); }

void DlgContainer::RelayoutFrom(const DlgRect& old, const DlgRect& canvas) {
  DlgRect r = canvas;
  MoveRect(&r, &old);
  // The shifts come from the canvas rectangle read back after the move, not from the one asked
  // for.
  const DlgRect now = GetCanvasRect();
  int32_t dl = old.left - now.left;
  int32_t dt = old.top - now.top;
  int32_t dr = old.right - now.right;
  int32_t db = old.bottom - now.bottom;
  for (DlgObject* c = head_; c; c = c->Next()) {
    DlgRect laid = DlgRelayoutChild(c->Rect(), c->Flags(), dl, dt, dr, db);
    // A child is skipped only when the container's top-left stayed and its relative rectangle is
    // unchanged; if the top-left moved, an unchanged relative rectangle still means a new canvas
    // position.
    if (dl == 0 && dt == 0 && laid == c->Rect()) continue;
    DlgRect child_old = c->Rect().Offset(old.left, old.top);
    DlgRect target = laid.Offset(now.left, now.top);
    // A child container re-lays its own children from its old canvas rectangle; other children are
    // only moved.
    if (c->IsContainer()) {
      static_cast<DlgContainer*>(c)->RelayoutFrom(child_old, target);
    } else {
      c->MoveRect(&target, &child_old);
    }
  }
  SyncTracker();
}

bool DlgContainer::ApplyTrackerResize() {
  DlgRect r;
  // A pending resize on this object's tracker is applied and ends the walk here; otherwise each
  // child gets the chance, and their results do not change the false returned.
  if (Tracker() && Tracker()->TakeResize(&r)) {
    ResizeTo(r);
    return true;
  }
  for (DlgObject* c = head_; c; c = c->Next()) c->ApplyTrackerResize();
  return false;
}

void DlgContainer::DeleteTemporaryChildren() {
  for (DlgObject* c = head_; c;) {
    DlgObject* n = c->Next();
    // A temporary child goes with its whole subtree; any other is searched for temporary children.
    if (c->HasFlag(DLG_F_TEMPORARY))
      delete c;
    else
      c->DeleteTemporaryChildren();
    c = n;
  }
}

void DlgContainer::ListInXref() {
  DlgObject::ListInXref();
  DlgRootAnchor* root = RootAnchor();
  // Children are listed only under a selectable container whose root anchor has a document.
  if (!HasFlag(DLG_F_SELECTABLE) || !root || !root->Document()) return;
  for (DlgObject* c = head_; c; c = c->Next()) c->ListInXref();
}
