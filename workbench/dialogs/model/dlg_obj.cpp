/*
 * Implements the base dialog object. Link and Unlink keep parent, prev and next consistent in an
 * intrusive child list and notify a container parent. The object's state is split among members:
 * names and texts in texts_, class and template in class_, bits in flags_, the rectangle in
 * geometry_ and the tracker in sel_. Moves and reorders are checked against the name,
 * template-order and file-depth rules before an undo record is made and the object is relinked.
 * Most changes invalidate the old and new canvas areas and then tell the document.
 */
#include "workbench/dialogs/model/dlg_obj.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_container.h"
#include "workbench/dialogs/model/dlg_fileorder.h"
#include "workbench/dialogs/model/dlg_font.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"

namespace {

// Object ids are process-wide and never reused.
uint32_t object_id_counter = 0;

// Listed in the order of PROP_NATIVE_XLEFT + i, the index the geometry loops use to name a
// property in a diagnostic.
const char* const kGeometryNames[DLG_GEOMETRY_PROPS] = {"xleft", "ytop", "xright", "ybottom", "width", "height"};

}  // namespace

// Only a non-null handle is accepted; its data is the object itself, as DlgObject_Handle makes it.
DlgObject* DlgObject_FromHandle(obj_hndl h) {
  obj_hndl hndl = h;
  SYS_ASSERT(hndl.data);
  return static_cast<DlgObject*>(hndl.data);
}

obj_hndl DlgObject_Handle(DlgObject* obj) { return obj_hndl{obj}; }

// Both constructors call this before Link, so the id, anchor and name are set before the object
// joins a tree; name matching follows the root's F_CASE_NAMES flag.
void DlgObject::Init(DlgAnchor* anchor, const char* name) {
  const char* obj_name = name;
  SYS_ASSERT(obj_name);
  id_ = ++object_id_counter;
  anchor_ = anchor;
  texts_.SetName(obj_name);
  if (DlgRootAnchor* root = RootAnchor())
    Props().SetOptions((root->Flags() & F_CASE_NAMES) ? DLG_PROP_EXACT_NAMES : 0u);
}

DlgObject::DlgObject(DlgAnchor* anchor, DlgObject* ref, int mode, const char* name) : class_(this) {
  Init(anchor, name);
  Link(ref, mode);
}

DlgObject::DlgObject(const DlgObject& src, DlgAnchor* anchor, DlgObject* ref, int mode, const char* name)
    : class_(this) {
  // A null name keeps the source's name.
  Init(anchor, name ? name : src.Name());
  class_.CopyClass(src.class_);
  flags_.SetWord(src.flags_.ForCopy());
  // The texts are copied before the object joins its parent: a failed
  // allocation must not leave a half-made object among the children.
  texts_.CopyLooks(src.texts_);
  Link(ref, mode);
  // The geometry is read from the source in units and set after Link, because the units depend on
  // the new parent; the pixel rectangle then fits where the copy stands.
  int32_t x = 0, y = 0, w = 0, h = 0;
  src.GetGeometry(&x, &y, &w, &h);
  SetGeometry(x, y, w, h);
}

DlgObject::~DlgObject() {
  // The document hears of the object first, while it is still linked; then its control window and
  // selection go, and Unlink takes it out of its parent or anchor.
  if (DlgRootAnchor* root = RootAnchor(); root && root->Document()) root->Document()->ObjectGoing(this);
  DlgObject::DestroyCtrlWnd();
  sel_.Drop();
  Unlink();
}

bool DlgObject::IsWithin(const DlgObject* outer) const {
  // An object counts as within itself.
  for (const DlgObject* o = this; o; o = o->parent_)
    if (o == outer) return true;
  return false;
}

DlgRootAnchor* DlgObject::RootAnchor() const { return anchor_ ? anchor_->Root() : nullptr; }

void DlgObject::SetAnchor(DlgAnchor* anchor) { anchor_ = anchor; }

DlgObject* DlgObject::Clone(DlgAnchor* anchor, DlgObject* ref, int mode, const char* name) const {
  return new DlgObject(*this, anchor, ref, mode, name);
}

void DlgObject::InstantiateChildren(DlgAnchor*, DlgObject*) {}

DlgObject* DlgObject::CloneAsTemplateChild(DlgAnchor* anchor, DlgObject* ref, int mode) {
  // The clone keeps the original's name, points back at it as its template and is marked as a
  // template child.
  DlgObject* clone = Clone(anchor, ref, mode, Name());
  clone->SetTemplate(this);
  clone->flags_.BecomeTemplateChild();
  return clone;
}

void DlgObject::SetHead(DlgObject*) { SYS_FAIL("DlgObject::SetHead() base-class method not implemented"); }

void DlgObject::SetTail(DlgObject*) { SYS_FAIL("DlgObject::SetTail() base-class method not implemented"); }

bool DlgObject::SetUnit(int32_t, int32_t) {
  SYS_FAIL("DlgObject::SetUnit() base-class method not implemented");
  return false;
}

void DlgObject::Link(DlgObject* ref, int mode) {
  // A child mode with no reference makes the object its anchor's root, and an anchor holds only
  // one root.
  if ((mode == DLG_LINK_FIRST_CHILD || mode == DLG_LINK_LAST_CHILD) && !ref) {
    SYS_ASSERT(anchor_);
    if (anchor_->RootObject()) SYS_FAIL("DlgObject::Link() root object already present");
    parent_ = prev_ = next_ = nullptr;
    anchor_->SetRootObject(this);
    flags_.Set(DLG_F_LINKED, true);
    return;
  }
  SYS_ASSERT(ref);
  // Each mode first sets the object's own links, then fixes the neighbour's link or, at an end of
  // the list, the parent's head or tail.
  switch (mode) {
    case DLG_LINK_FIRST_CHILD:
      parent_ = ref;
      prev_ = nullptr;
      next_ = ref->GetHead();
      if (next_) {
        next_->prev_ = this;
      } else {
        ref->SetTail(this);
      }
      ref->SetHead(this);
      break;
    case DLG_LINK_LAST_CHILD:
      parent_ = ref;
      next_ = nullptr;
      prev_ = ref->GetTail();
      if (prev_) {
        prev_->next_ = this;
      } else {
        ref->SetHead(this);
      }
      ref->SetTail(this);
      break;
    case DLG_LINK_BEFORE: {
      DlgObject* parent = ref->parent_;
      SYS_ASSERT(parent);
      parent_ = parent;
      next_ = ref;
      prev_ = ref->prev_;
      if (prev_) {
        prev_->next_ = this;
      } else {
        parent->SetHead(this);
      }
      ref->prev_ = this;
      break;
    }
    case DLG_LINK_AFTER: {
      DlgObject* parent = ref->parent_;
      SYS_ASSERT(parent);
      parent_ = parent;
      prev_ = ref;
      next_ = ref->next_;
      if (next_) {
        next_->prev_ = this;
      } else {
        parent->SetTail(this);
      }
      ref->next_ = this;
      break;
    }
    default: SYS_FAIL("link mode");
  }
  // A container parent is told of the change: appending gets ChildAppended, and any other position
  // gets ChildrenChanged.
  if (auto* c = dynamic_cast<DlgContainer*>(parent_)) {
    if (mode == DLG_LINK_LAST_CHILD)
      c->ChildAppended(this);
    else
      c->ChildrenChanged();
  }
  flags_.Set(DLG_F_LINKED, true);
}

void DlgObject::Unlink() {
  // An unlinked object is left alone, so calling Unlink twice does nothing.
  if (!flags_.Has(DLG_F_LINKED)) return;
  if (parent_) {
    // The container hears before the links change, while the child is still among its children.
    if (auto* c = dynamic_cast<DlgContainer*>(parent_)) c->ChildLeaving(this);
    if (prev_) {
      prev_->next_ = next_;
    } else {
      parent_->SetHead(next_);
    }
    if (next_) {
      next_->prev_ = prev_;
    } else {
      parent_->SetTail(prev_);
    }
  } else if (anchor_ && anchor_->RootObject() == this) {
    anchor_->SetRootObject(nullptr);
  }
  parent_ = prev_ = next_ = nullptr;
  flags_.Set(DLG_F_LINKED, false);
}

void DlgObject::Reanchor(DlgAnchor* anchor) {
  DlgObject* parent = parent_;
  SYS_ASSERT(!parent);
  SYS_ASSERT(anchor);
  // Selections live in their anchor's list: none may cross to another.
  Deselect();
  // Only a linked object moves the root slot; an unlinked one just changes anchor_.
  if (flags_.Has(DLG_F_LINKED) && anchor_ != anchor) {
    if (anchor->RootObject()) SYS_FAIL("DlgObject::Link() root object already present");
    if (anchor_ && anchor_->RootObject() == this) anchor_->SetRootObject(nullptr);
    anchor->SetRootObject(this);
  }
  SetAnchor(anchor);
}

bool DlgObject::NamesEqual(const char* a, const char* b) const {
  // A null name equals nothing, not even another null.
  if (!a || !b) return false;
  DlgRootAnchor* root = RootAnchor();
  bool exact = root && (root->Flags() & F_CASE_NAMES);
  return exact ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

bool DlgObject::ChildNamed(const DlgObject* parent, const char* name) const {
  for (DlgObject* s = parent->GetHead(); s; s = s->next_) {
    if (s != this && NamesEqual(s->Name(), name)) return true;
  }
  return false;
}

bool DlgObject::NameTakenInInstances(const DlgObject* parent, const DlgObject* tree, const char* name) const {
  for (const DlgObject* o = tree; o; o = o->next_) {
    bool instance = false;
    // o is an instance of `parent` when its template chain reaches `parent`, directly or through
    // templates of templates.
    for (const DlgObject* t = o->TemplateObject(); t && !instance; t = t->TemplateObject()) instance = t == parent;
    // The copy of this object a load makes there is no other object.
    for (const DlgObject* c = instance ? o->GetHead() : nullptr; c; c = c->next_) {
      if (c != this && c->TemplateObject() != this && NamesEqual(c->Name(), name)) return true;
    }
    // Only an instance's direct children are compared above; this recursion covers every subtree
    // of the tree list.
    if (NameTakenInInstances(parent, o->GetHead(), name)) return true;
  }
  return false;
}

bool DlgObject::CheckName(const char* name) const { return CheckNameUnder(parent_, name); }

bool DlgObject::CheckNameUnder(const DlgObject* parent, const char* name) const {
  // A null name is never accepted.
  if (!name) return false;
  if (parent) {
    if (ChildNamed(parent, name)) return false;
    // A load makes the children of the parent's templates in the parent, and
    // the parent's children in every object made from it: the name must be
    // free there too, or the saved file would not load. A template's child
    // keeps its template's name.
    if (flags_.Has(DLG_F_TEMPLATE_CHILD)) return true;
    // Each template in the parent's chain lends its children to the parent on load, so their names
    // count as taken too.
    for (const DlgObject* t = parent->TemplateObject(); t; t = t->TemplateObject()) {
      if (ChildNamed(t, name)) return false;
    }
    DlgRootAnchor* root = RootAnchor();
    for (DlgAnchor* a = root ? root->head : nullptr; a; a = a->next) {
      if (NameTakenInInstances(parent, a->RootObject(), name)) return false;
    }
    return true;
  }
  // A root's name only has to differ from the names of other dialogs' roots, as the root anchor
  // judges.
  DlgRootAnchor* root = RootAnchor();
  return !root || !root->RootNameTaken(name, this);
}

bool DlgObject::SetName(const char* name) {
  if (!CheckName(name)) return false;
  // The container is told before the name changes, and a root's change is reported to the root
  // anchor afterwards.
  if (auto* c = dynamic_cast<DlgContainer*>(parent_)) c->ChildrenChanged();
  texts_.SetName(name);
  if (DlgRootAnchor* root = parent_ ? nullptr : RootAnchor()) root->RootNamesChanged();
  return true;
}

std::string DlgObject::GetPath() const {
  // Joined with dots from the root down, e.g. "dlg.group.ok".
  if (!parent_) return texts_.Name();
  return parent_->GetPath() + "." + texts_.Name();
}

std::string DlgObject::GetDisplayName() const {
  std::string s = texts_.Name();
  s += " [";
  // Gives e.g. "ok [dlg.tmpl : " and then the class name and "]" for an object made from dlg.tmpl,
  // and no path part without a template.
  if (DlgObject* tmpl = TemplateObject()) s += tmpl->GetPath() + " : ";
  s += ClassName();
  s += "]";
  return s;
}

void DlgObject::SetClassRec(const classrec* cls) { class_.SetClassRec(cls); }

void DlgObject::SetTemplate(DlgObject* tmpl) { class_.SetTemplate(tmpl); }

void DlgObject::SetTracker(DlgSelection* tracker) { sel_.Set(this, tracker); }

void DlgObject::SetWndClass(const char* wc) { texts_.SetWndClass(wc); }

void DlgObject::SetText(const char* text) { texts_.SetText(text); }

void DlgObject::SetGuiInfo(const gui_info* info) {
  if (!info) SYS_FAIL("gui_info");
  // The control window is dropped before the modifiers change the flags and texts.
  DestroyCtrlWnd();
  flags_.ApplyGuiModifiers(*info);
  texts_.ApplyGuiModifiers(*info);
}

void DlgObject::SetGui(const DlgGuiState& state) {
  // An equal state changes nothing, not even the control window.
  if (state == Gui()) return;
  DestroyCtrlWnd();
  texts_.TakeGui(state);
  flags_.SetGuiBits(state.flags);
  Invalidate();
}

bool DlgObject::IsShown() const {
  // The root's own shown flag is never tested, because the loop stops at the object without a
  // parent.
  for (const DlgObject* o = this; o->parent_; o = o->parent_) {
    if (!o->flags_.Has(DLG_F_SHOWN)) return false;
  }
  return true;
}

bool DlgObject::Select() {
  // An object already selected, or not selectable, is left as it is and gives false.
  if (Tracker() || !flags_.Has(DLG_F_SELECTABLE)) return false;
  // The selection links itself in as the object's tracker.
  DlgRootAnchor* root = RootAnchor();
  // With a document the selection is made through it; without one a bare DlgSelection is made.
  if (DlgDocument* doc = root ? root->Document() : nullptr)
    doc->MakeSelection(this);
  else
    new DlgSelection(this);
  SyncTracker();
  return true;
}

// Units and conversions.

int32_t DlgObject::PosUnitX() const {
  // A child's position is counted in its parent's unit; a root uses the root anchor's unit, or 1
  // when there is none.
  if (parent_) return parent_->GetUnitX();
  DlgRootAnchor* root = RootAnchor();
  return root ? root->UnitX() : 1;
}

int32_t DlgObject::PosUnitY() const {
  if (parent_) return parent_->GetUnitY();
  DlgRootAnchor* root = RootAnchor();
  return root ? root->UnitY() : 1;
}

// A root's size uses its own unit, unlike its position.
int32_t DlgObject::SizeUnitX() const { return parent_ ? parent_->GetUnitX() : GetUnitX(); }
int32_t DlgObject::SizeUnitY() const { return parent_ ? parent_->GetUnitY() : GetUnitY(); }

DlgObjUnits DlgObject::Units() const {
  DlgObjUnits u;
  // A unit applies only when its flag is set; otherwise that field of DlgObjUnits keeps its
  // default.
  if (flags_.Has(DLG_F_POS_UNITS)) {
    u.pos_x = PosUnitX();
    u.pos_y = PosUnitY();
  }
  if (flags_.Has(DLG_F_SIZE_UNITS)) {
    u.size_x = SizeUnitX();
    u.size_y = SizeUnitY();
  }
  return u;
}

bool DlgObject::GeometryFits(int32_t native, int64_t value) const {
  return DlgObjGeometry::Fits(Units(), native, value);
}

int32_t DlgObject::ToUnitX(int32_t px) const { return DlgObjGeometry::ToUnits(px, Units().pos_x); }
int32_t DlgObject::ToPixelX(int32_t u) const { return DlgObjGeometry::ToPixels(u, Units().pos_x); }
int32_t DlgObject::ToUnitY(int32_t px) const { return DlgObjGeometry::ToUnits(px, Units().pos_y); }
int32_t DlgObject::ToPixelY(int32_t u) const { return DlgObjGeometry::ToPixels(u, Units().pos_y); }
int32_t DlgObject::SizeToUnitX(int32_t px) const { return DlgObjGeometry::ToUnits(px, Units().size_x); }
int32_t DlgObject::SizeToPixelX(int32_t u) const { return DlgObjGeometry::ToPixels(u, Units().size_x); }
int32_t DlgObject::SizeToUnitY(int32_t px) const { return DlgObjGeometry::ToUnits(px, Units().size_y); }
int32_t DlgObject::SizeToPixelY(int32_t u) const { return DlgObjGeometry::ToPixels(u, Units().size_y); }

void DlgObject::GetGeometry(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
  geometry_.Get(Units(), x, y, w, h);
}

void DlgObject::SetGeometry(int32_t x, int32_t y, int32_t w, int32_t h) {
  const DlgRect r = DlgObjGeometry::Placed(Units(), x, y, w, h);
  // An unchanged rectangle is no change: nothing is repainted and no notice is sent.
  if (r == Rect()) return;
  // The area is invalidated before and after the change, so both the old area and the new one are
  // repainted.
  Invalidate();
  geometry_.SetRect(r);
  Invalidate();
  // A selected object's tracker takes the new place, where the object is
  // on a canvas (a property set in the grid, an undo).
  if (Tracker() && anchor_ && anchor_->View()) {
    DlgContextBracket bracket(anchor_, anchor_->View());
    Tracker()->SyncFromObject();
  }
  NotifyChanged();
}

DlgRect DlgObject::GetCanvasRect() const {
  if (parent_) {
    DlgRect p = parent_->GetCanvasRect();
    return Rect().Offset(p.left, p.top);
  }
  SYS_ASSERT(anchor_);
  const DlgPoint* origin = anchor_->Context();
  if (!origin) SYS_FAIL("anchor->Context()");
  // A root's canvas rectangle is its size with its top-left corner at the anchor's context point:
  // rect (5, 5, 105, 55) with origin (10, 20) gives (10, 20, 110, 70).
  return Rect().Offset(origin->x - Rect().left, origin->y - Rect().top);
}

void DlgObject::Invalidate() const {
  if (!anchor_ || !anchor_->View() || !anchor_->Context()) return;
  // A hidden child is not repainted; a root always is.
  if (parent_ && !flags_.Has(DLG_F_SHOWN)) return;
  DlgRect canvas = GetCanvasRect();
  anchor_->View()->InvalidateRect(canvas);
  const DlgPoint* origin = anchor_->Context();
  // The update hint is kept relative to the anchor's context point.
  anchor_->AddUpdateRect(canvas.Offset(-origin->x, -origin->y));
}

void DlgObject::NotifyChanged() {
  if (!anchor_ || !anchor_->View()) return;
  if (DlgRootAnchor* root = RootAnchor(); root && root->Document()) root->Document()->ObjectChanged(this);
}

bool DlgObject::MoveRect(DlgRect* canvas, const DlgRect* old) {
  // A child's frame is its parent's canvas rectangle and a root is its own frame; `r` is the
  // proposal in that frame.
  const DlgRect frame = parent_ ? parent_->GetCanvasRect() : GetCanvasRect();
  DlgRect r = canvas->Offset(-frame.left, -frame.top);
  // changed is Snap's answer and the return value: whether the proposal had to be adjusted.
  const bool changed = DlgObjGeometry::Snap(Units(), frame.Width(), frame.Height(), &r);
  const DlgRect& rect = Rect();
  // A root is compared at its own origin, since in its frame its rectangle starts at 0, 0.
  const DlgRect current = parent_ ? rect : rect.Offset(-rect.left, -rect.top);
  auto hint_area = [this]() {
    if (anchor_ && anchor_->Context()) {
      const DlgPoint* origin = anchor_->Context();
      anchor_->AddUpdateRect(GetCanvasRect().Offset(-origin->x, -origin->y));
    }
  };
  // A rectangle a selection took was painted there already: only the
  // update hint learns of it.
  if (!old && r == current) {
    if (flags_.TakeSelTookRect()) hint_area();
  } else {
    if (flags_.TakeSelTookRect()) {
      hint_area();
    } else {
      Invalidate();
    }
    if (parent_) {
      geometry_.SetRect({DlgObjGeometry::Clamp(r.left), DlgObjGeometry::Clamp(r.top), DlgObjGeometry::Clamp(r.right),
                         DlgObjGeometry::Clamp(r.bottom)});
    } else {
      // A root keeps its stored left and top and takes only the new width and height.
      geometry_.SetRect({rect.left, rect.top, DlgObjGeometry::Clamp(int64_t{rect.left} + r.Width()),
                         DlgObjGeometry::Clamp(int64_t{rect.top} + r.Height())});
    }
    Invalidate();
    NotifyChanged();
  }
  *canvas = r.Offset(frame.left, frame.top);
  return changed;
}

void DlgObject::MoveTo(const DlgRect& canvas) {
  SYS_ASSERT(anchor_);
  DlgObject* target = anchor_->FindDropTarget(this, canvas);
  // With no drop target found, the root is the target.
  if (!target) target = anchor_->RootObject();
  DlgRect old = GetCanvasRect();
  DlgRect r = canvas;
  // An object only moves into a container where its name is free, that
  // can hold children in a file (not a template's child in an object made
  // from the template), where every template stays written ahead of what
  // is made from it and that is not so deep that the file would nest it
  // beyond what a load reads; a copy of a template's child stays in the
  // object made from the template (the file writes it as lines of that
  // object). Else the move keeps its parent.
  const bool reparent = parent_ && target && target != parent_ && target != this && !HasFlag(DLG_F_TEMPLATE_CHILD) &&
                        !target->HasFlag(DLG_F_TEMPLATE_CHILD) && CheckNameUnder(target, Name()) &&
                        DlgTemplatesStayAhead(this, DlgPlaceUnder(target, nullptr, true)) &&
                        DlgFitsFileDepth(this, DlgPlaceUnder(target, nullptr, true));
  // Kept in its parent, it is moved back inside it (as far as it fits,
  // the top-left corner wins).
  // Taken into another (the dialog itself, when no container lies under
  // it), it lands inside that one the same way.
  if (parent_) r = DlgObjGeometry::KeptInside(canvas, (reparent ? target : parent_)->GetCanvasRect());
  DlgRootAnchor* root = RootAnchor();
  const bool recording = root && root->IsRecording();
  if (recording) {
    if (reparent) {
      // A reparenting move records the old parent and previous sibling, and the new parent with
      // its current last child, after which the object lands; a plain move records only the two
      // rectangles.
      new DlgUndoItem_MOVE(&root->UndoList(), this, parent_, prev_, target, target->GetTail(), old, r);
    } else {
      new DlgUndoItem_MOVE(&root->UndoList(), this, nullptr, nullptr, nullptr, nullptr, old, r);
    }
  }
  if (reparent) {
    Invalidate();
    Unlink();
    // Appended as the last child, the place DlgPlaceUnder(target, nullptr, true) was checked for.
    Link(target, DLG_LINK_LAST_CHILD);
    if (root && root->Document()) {
      root->Document()->XrefAdd(this);
      root->Document()->XrefSelect(this);
    }
  }
  if (recording && root->Document()) root->Document()->SetModifiedFlag(true);
  // MoveRect gets `old`, so it always repaints and stores the rectangle, even when it equals the
  // current one.
  MoveRect(&r, &old);
}

bool DlgObject::Reorder(DlgObject* new_parent, DlgObject* sibling) {
  DlgObject* target = nullptr;
  if (sibling) {
    // sibling->next_ == this means the object already stands right after the sibling; objects of
    // another anchor are refused.
    if (sibling == this || sibling->anchor_ != anchor_ || sibling->next_ == this) return false;
    target = sibling->parent_;
  } else {
    // Without a sibling the object becomes new_parent's first child; the call is refused when it
    // already is.
    if (!new_parent || new_parent->anchor_ != anchor_ || new_parent->GetHead() == this) return false;
    target = new_parent;
  }
  // The root cannot move, and no object can move into its own subtree or
  // under an object that holds no children.
  if (!parent_ || !target || !target->IsContainer()) return false;
  // The name and template-child checks apply only when the parent changes.
  if (target != parent_ &&
      (HasFlag(DLG_F_TEMPLATE_CHILD) || target->HasFlag(DLG_F_TEMPLATE_CHILD) || !CheckNameUnder(target, Name())))
    return false;
  // Walking up from the target catches a move into the object's own subtree.
  for (const DlgObject* p = target; p; p = p->parent_) {
    if (p == this) return false;
  }
  // Every template stays written ahead of what is made from it, and the
  // file nests no deeper than a load reads.
  const DlgFilePlace place = DlgPlaceUnder(target, sibling, false);
  if (!DlgTemplatesStayAhead(this, place) || !DlgFitsFileDepth(this, place)) return false;
  DlgRootAnchor* root = RootAnchor();
  // The undo record takes the old parent and previous sibling before the relink changes them.
  if (root && root->IsRecording()) new DlgUndoItem_ORDER(&root->UndoList(), this, parent_, prev_, new_parent, sibling);
  Relink(new_parent, sibling);
  return true;
}

bool DlgObject::PutBack(DlgObject* new_parent, DlgObject* sibling) {
  DlgObject* target = sibling ? sibling->parent_ : new_parent;
  // Unlike Reorder, this skips the name, template, file-order and depth checks and makes no undo
  // record; only the anchor and subtree checks remain.
  if (!parent_ || !target || sibling == this || target->anchor_ != anchor_) return false;
  // Already in place: true without relinking.
  if (sibling ? sibling->next_ == this : new_parent->GetHead() == this) return true;
  for (const DlgObject* p = target; p; p = p->parent_) {
    if (p == this) return false;
  }
  Relink(new_parent, sibling);
  return true;
}

void DlgObject::Relink(DlgObject* new_parent, DlgObject* sibling) {
  DlgRootAnchor* root = RootAnchor();
  int32_t x = 0, y = 0, w = 0, h = 0;
  // The geometry is read in units and set again after Link, so under a parent with another unit
  // the pixel rectangle is recomputed.
  GetGeometry(&x, &y, &w, &h);
  Invalidate();
  Unlink();
  Link(sibling ? sibling : new_parent, sibling ? DLG_LINK_AFTER : DLG_LINK_FIRST_CHILD);
  SetGeometry(x, y, w, h);
  Invalidate();
  NotifyChanged();
  if (root && root->Document()) {
    root->Document()->SetModifiedFlag(true);
    root->Document()->XrefAdd(this);
    root->Document()->XrefSelect(this);
  }
}

void DlgObject::ApplyGeometryProps(bool) {
  // Runs once per object: DLG_F_GEOMETRY_TAKEN is set at the end.
  if (flags_.Has(DLG_F_GEOMETRY_TAKEN)) return;
  int32_t v[DLG_GEOMETRY_PROPS] = {0, 0, 0, 0, 0, 0};
  bool present[DLG_GEOMETRY_PROPS] = {false, false, false, false, false, false};
  for (int i = 0; i < DLG_GEOMETRY_PROPS; ++i) {
    // Index i pairs with PROP_NATIVE_XLEFT + i (xleft, ytop, xright, ybottom, width, height); a
    // property without a value counts as absent.
    DlgPropValue* prop = Props().FindNative(PROP_NATIVE_XLEFT + i, true);
    if (!prop || prop->Val().type == VAL_NONE) continue;
    SYS_ASSERT(prop->Val().type == VAL_INT);
    v[i] = prop->Val().data.num;
    present[i] = true;
  }
  // An absent left or top keeps the current rectangle's value; an absent right, bottom, width or
  // height is 0.
  int32_t left = present[0] ? ToPixelX(v[0]) : Rect().left;
  int32_t top = present[1] ? ToPixelY(v[1]) : Rect().top;
  int32_t xright = present[2] ? ToPixelX(v[2]) : 0;
  int32_t ybottom = present[3] ? ToPixelY(v[3]) : 0;
  int32_t width = present[4] ? SizeToPixelX(v[4]) : 0;
  int32_t height = present[5] ? SizeToPixelY(v[5]) : 0;
  // A zero width or height, whether given or absent, comes from SizeForNone.
  if (width == 0) width = SizeToPixelX(SizeForNone(true));
  if (height == 0) height = SizeToPixelY(SizeForNone(false));
  DlgRootAnchor* root = RootAnchor();
  bool attachments = root && (root->Flags() & F_ATTACHMENTS);
  if (attachments) {
    DlgRect pr = parent_ ? parent_->Rect() : DlgRect{};
    switch (flags_.Word() & DLG_F_HATTACH_MASK) {
      // Attached right, left is counted back from the parent's right edge: parent width 200,
      // xright 10 and width 50 give left 140. Attached both, the width fills what left and xright
      // leave.
      case DLG_F_HATTACH_RIGHT: left = DlgObjGeometry::Clamp(int64_t{pr.right} - xright - width - pr.left); break;
      case DLG_F_HATTACH_BOTH: width = DlgObjGeometry::Clamp(int64_t{pr.right} - left - xright - pr.left); break;
      default: break;
    }
    switch (flags_.Word() & DLG_F_VATTACH_MASK) {
      case DLG_F_VATTACH_BOTTOM: top = DlgObjGeometry::Clamp(int64_t{pr.bottom} - ybottom - height - pr.top); break;
      case DLG_F_VATTACH_BOTH: height = DlgObjGeometry::Clamp(int64_t{pr.bottom} - top - ybottom - pr.top); break;
      default: break;
    }
  }
  // PropsInUse gives two masks: properties to keep and mark in use, and properties to delete and
  // unmark; a property in neither mask is left alone.
  const DlgGeometryUse g = DlgObjGeometry::PropsInUse(flags_.Word(), attachments);
  for (int i = 0; i < DLG_GEOMETRY_PROPS; ++i) {
    if (g.use & (1u << i)) {
      flags_.SetGeometryInUse(i, true);
    } else if (g.drop & (1u << i)) {
      delete Props().FindNative(PROP_NATIVE_XLEFT + i, false);
      flags_.SetGeometryInUse(i, false);
    }
  }
  // The pixel values go back to units for SetGeometry, which converts them again.
  SetGeometry(ToUnitX(left), ToUnitY(top), SizeToUnitX(width), SizeToUnitY(height));
  flags_.Set(DLG_F_GEOMETRY_TAKEN, true);
  NotifyChanged();
}

void DlgObject::StoreGeometryProps() {
  DlgRootAnchor* root = RootAnchor();
  // Geometry properties are stored back only under F_ATTACHMENTS, and a root anchor with that flag
  // has to have a document.
  if (!root || !(root->Flags() & F_ATTACHMENTS)) return;
  DlgDocument* doc = root->Document();
  SYS_ASSERT(doc);
  const DlgGeometryUse g = DlgObjGeometry::PropsInUse(flags_.Word(), true);
  int32_t pw = parent_ ? parent_->Rect().Width() : 0;
  int32_t ph = parent_ ? parent_->Rect().Height() : 0;
  // xright and ybottom are the distances from the object's right and bottom edges to the parent's,
  // in units; a root stores 0 for both.
  int32_t values[DLG_GEOMETRY_PROPS] = {GetX(),
                                        GetY(),
                                        parent_ ? ToUnitX(DlgObjGeometry::Clamp(int64_t{pw} - Rect().right)) : 0,
                                        parent_ ? ToUnitY(DlgObjGeometry::Clamp(int64_t{ph} - Rect().bottom)) : 0,
                                        GetWidth(),
                                        GetHeight()};
  const PluginCallbacks* plugin = doc->Plugin();
  for (int i = 0; i < DLG_GEOMETRY_PROPS; ++i) {
    if (g.use & (1u << i)) {
      prop_def def{};
      bool found = false;
      // The plug-in's attribute definitions for the class are searched for the native one of this
      // index, since storing a typed value needs its definition.
      if (plugin && plugin->FirstAttrDef && plugin->NextAttrDef) {
        for (void* cur = plugin->FirstAttrDef(ClassName(), &def); cur;
             cur = plugin->NextAttrDef(ClassName(), cur, &def)) {
          if (def.kind == PROP_KIND_NATIVE && def.native == PROP_NATIVE_XLEFT + i) {
            found = true;
            break;
          }
        }
      }
      if (!found) {
        // Any failure stops the loop: later properties keep their old values, and the tracker and
        // change notice are skipped.
        Diag_GeneralFailure("Unable to locate property definition for \"%s\".", kGeometryNames[i]);
        return;
      }
      if (def.type != PROP_TYPE_INT) {
        Diag_GeneralFailure("Invalid datatype for property definition of \"%s\".", kGeometryNames[i]);
        return;
      }
      def.index = -1;
      prop_val val = PropVal_Int(values[i]);
      if (!doc->StoreTyped(this, &def, &val, -1)) {
        Diag_GeneralFailure("Unable to set value [%d] for property \"%s\".", values[i], kGeometryNames[i]);
        return;
      }
      flags_.SetGeometryInUse(i, true);
      doc->PropertiesChanged(this);
    } else if (g.drop & (1u << i)) {
      delete Props().FindNative(PROP_NATIVE_XLEFT + i, false);
      flags_.SetGeometryInUse(i, false);
    }
  }
  SyncTracker();
  NotifyChanged();
}

int32_t DlgObject::SizeForNone(bool width) const {
  // With both end properties present as integers, their span is the size; otherwise a width comes
  // from the text and a height is 1 unit.
  const DlgPropValue* from = Props().FindNative(width ? PROP_NATIVE_XLEFT : PROP_NATIVE_YTOP, true);
  const DlgPropValue* to = Props().FindNative(width ? PROP_NATIVE_XRIGHT : PROP_NATIVE_YBOTTOM, true);
  if (from && to && from->Val().type == VAL_INT && to->Val().type == VAL_INT)
    return DlgObjGeometry::Span(from->Val().data.num, to->Val().data.num);
  return width ? SizeToUnitX(DefaultWidth()) : 1;
}

int32_t DlgObject::DefaultWidth() const {
  const char* text = Text();
  if (!text || !*text) return 0;
  std::string shown(text);
  // Ampersands are dropped before measuring when the class hides them.
  if (class_.HidesAmpersands()) std::erase(shown, '&');
  DlgTextMeasure m;
  m.chars = static_cast<int64_t>(shown.size());
  m.char_offset = class_.CharOffset();
  m.edge_offset = class_.EdgeOffset();
  m.size_unit = SizeToPixelX(1);
  // Without a root anchor, the font measures stay at DlgTextMeasure's defaults.
  if (DlgRootAnchor* root = RootAnchor()) {
    m.char_width = root->Fonts().CharWidth(FontId());
    m.edge = root->Fonts().Measurer().EdgeWidth();
    m.drawn = root->Fonts().TextWidth(FontId(), shown.c_str());
  }
  return DlgObjGeometry::TextWidth(m);
}

void DlgObject::SetCtrlWnd(std::unique_ptr<DlgCtrlWnd> wnd) {
  // Installing the window already held does nothing, so it is not destroyed and put back.
  if (texts_.HoldsCtrlWnd(wnd)) return;
  DestroyCtrlWnd();
  texts_.SetCtrlWnd(std::move(wnd));
}

void DlgObject::DestroyCtrlWnd() { texts_.DropCtrlWnd(); }

void DlgObject::Draw(DlgPainter& painter, const DlgRect& canvas, const DlgRect& clip, bool paint) {
  painter.DrawObject(this, canvas, clip, paint);
}

void DlgObject::DrawTracker(DlgDC* dc) {
  if (DlgSelection* tracker = Tracker()) tracker->Draw(dc);
}

DlgObject* DlgObject::FindByPath(const char* path) {
  if (!path) return nullptr;
  const char* dot = std::strchr(path, '.');
  size_t len = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
  // An object without children matches only a path with no dot, of its own name's length and equal
  // under NamesEqual.
  if (dot || len != texts_.Name().size()) return nullptr;
  return NamesEqual(std::string(path, len).c_str(), Name()) ? this : nullptr;
}

DlgObject* DlgObject::HitTest(const DlgRect& canvas, DlgPoint point) {
  // A hidden child cannot be hit; a root can always be hit when the point is inside it.
  if (parent_ && !flags_.Has(DLG_F_SHOWN)) return nullptr;
  return canvas.Contains(point) ? this : nullptr;
}

DlgObject* DlgObject::FindById(uint32_t id) { return id == id_ ? this : nullptr; }

// The base object holds no children, so it is never a drop target.
DlgObject* DlgObject::FindDropTarget(const DlgRect&, const DlgObject*, const DlgRect&) { return nullptr; }

void DlgObject::SelectInRect(const DlgRect* rect) {
  if (Tracker() || !flags_.Has(DLG_F_SELECTABLE)) return;
  if (parent_ && !flags_.Has(DLG_F_SHOWN)) return;
  // With a rectangle, only an object wholly inside it is selected; a null rectangle selects
  // wherever the object is.
  if (rect && !rect->Contains(GetCanvasRect())) return;
  Select();
}

void DlgObject::Deselect() { sel_.Drop(); }

bool DlgObject::TakeIfSelected(std::unique_ptr<DlgObject>* doomed) {
  SYS_ASSERT(doomed);
  // A template child is never deleted on its own.
  if (!Tracker() || flags_.Has(DLG_F_TEMPLATE_CHILD)) return false;
  DlgRootAnchor* root = RootAnchor();
  DlgDocument* doc = root ? root->Document() : nullptr;
  // While recording, the undo record takes the object. Otherwise `doomed` takes ownership after
  // the document's cross-reference forgets the object, and deleting it runs the destructor's
  // unlink.
  if (doc && root->IsRecording()) {
    // The record takes the object out of the tree and keeps it for undo.
    new DlgUndoItem_OBJECT(&root->UndoList(), this, 0);
    doc->SetModifiedFlag(true);
    return true;
  }
  Invalidate();
  if (doc) {
    doc->XrefRemove(this);
    doc->SetModified();
  }
  doomed->reset(this);
  return true;
}

void DlgObject::DeleteSelectedChildren() {}

bool DlgObject::SyncSelection() {
  if (!Tracker()) return false;
  // The flag tells the next MoveRect that the tracker's rectangle was painted already, so it only
  // adds an update hint.
  flags_.Set(DLG_F_SEL_TOOK_RECT, true);
  Tracker()->SyncFromObject();
  return true;
}

void DlgObject::SyncTracker() {
  if (DlgSelection* tracker = Tracker()) tracker->SetRect(GetCanvasRect());
}

bool DlgObject::ApplyTrackerResize() {
  DlgRect r;
  // TakeResize hands over a pending resize rectangle and gives false when there is none.
  if (!Tracker() || !Tracker()->TakeResize(&r)) return false;
  DlgRect old = GetCanvasRect();
  MoveRect(&r, &old);
  return true;
}

void DlgObject::DeleteTemporaryChildren() {}

void DlgObject::ListInXref() {
  if (!flags_.Has(DLG_F_SELECTABLE)) return;
  if (DlgRootAnchor* root = RootAnchor(); root && root->Document()) root->Document()->XrefAdd(this);
}

// Returns true when the proposal needs no change, and false after writing a widened rectangle into
// `proposed`; a childless object accepts any proposal.
bool DlgObject::AdjustTrackerRect(DlgRect* proposed, int handle) {
  DlgRect* check_pos = proposed;
  SYS_ASSERT(check_pos);
  if (!Tracker()) return false;
  if (!GetHead()) return true;
  const DlgRect old = GetCanvasRect();
  const DlgRect wanted = *proposed;
  // Besides the edges the handle drags, an edge the parent's rectangle
  // moved in (the object stuck out of its parent) is pushed back out as
  // far as its children need.
  const bool moves_left = handle == 0 || handle == 3 || handle == 7 || wanted.left != old.left;
  const bool moves_right = handle == 1 || handle == 2 || handle == 5 || wanted.right != old.right;
  const bool moves_top = handle == 0 || handle == 1 || handle == 4 || wanted.top != old.top;
  const bool moves_bottom = handle == 2 || handle == 3 || handle == 6 || wanted.bottom != old.bottom;
  bool pushed = false;
  DlgRect result = wanted;

  // Checks the children of `obj` for its edge shifts and new frame size and
  // pushes the dragged edges of the proposal by any shortfall.
  struct Checker {
    bool ml, mr, mt, mb;
    const DlgRect& wanted;
    bool& pushed;
    DlgRect& result;
    // dl, dt, dr and db are how far each edge of obj moved (old minus wanted); fw and fh are the
    // new frame size its children must fit in.
    void Check(const DlgObject* obj, int32_t dl, int32_t dt, int32_t dr, int32_t db, int32_t fw, int32_t fh) {
      for (const DlgObject* c = obj->GetHead(); c; c = c->next_) {
        const DlgObject* parent = c->parent_;
        SYS_ASSERT(parent);
        // Each child is laid out where its attachments would put it after the edge shifts.
        DlgRect r = DlgRelayoutChild(c->Rect(), c->Flags(), dl, dt, dr, db);
        int32_t su_x = c->SizeUnitX();
        int32_t su_y = c->SizeUnitY();
        // Shortfalls are how far the child sticks out on each side, and how far it falls below one
        // size unit in width and height; a negative value means room to spare.
        int64_t need_left = -int64_t{r.left};
        int64_t need_right = int64_t{r.right} - fw;
        int64_t need_top = -int64_t{r.top};
        int64_t need_bottom = int64_t{r.bottom} - fh;
        int64_t short_w = int64_t{su_x} - r.Width();
        int64_t short_h = int64_t{su_y} - r.Height();
        // A child that moves with the dragged edge is freed by that edge
        // whichever side it leaves on.
        const uint32_t h = c->Flags() & DLG_F_HATTACH_MASK;
        const uint32_t v = c->Flags() & DLG_F_VATTACH_MASK;
        DlgRect p = wanted;
        if (ml)
          p.left = DlgObjGeometry::Clamp(
              p.left - std::max<int64_t>({0, need_left, mr ? 0 : short_w, h == DLG_F_HATTACH_LEFT ? need_right : 0}));
        if (mr)
          p.right = DlgObjGeometry::Clamp(
              p.right + std::max<int64_t>({0, need_right, short_w, h == DLG_F_HATTACH_RIGHT ? need_left : 0}));
        if (mt)
          p.top = DlgObjGeometry::Clamp(
              p.top - std::max<int64_t>({0, need_top, mb ? 0 : short_h, v == DLG_F_VATTACH_TOP ? need_bottom : 0}));
        if (mb)
          p.bottom = DlgObjGeometry::Clamp(
              p.bottom + std::max<int64_t>({0, need_bottom, short_h, v == DLG_F_VATTACH_BOTTOM ? need_top : 0}));
        if (!(p == wanted)) {
          // Pushes from several children combine as the union of their rectangles.
          result = pushed ? result.Union(p) : p;
          pushed = true;
        }
        if (c->GetHead()) {
          // Grandchildren are checked against how far the child itself moved and resized.
          DlgRect before = c->Rect().Offset(dl, dt);
          Check(c, before.left - r.left, before.top - r.top, before.right - r.right, before.bottom - r.bottom,
                r.Width(), r.Height());
        }
      }
    }
  } checker{moves_left, moves_right, moves_top, moves_bottom, wanted, pushed, result};
  // The top level starts from the object's own edge shifts and the proposed frame size.
  checker.Check(this, old.left - wanted.left, old.top - wanted.top, old.right - wanted.right,
                old.bottom - wanted.bottom, wanted.Width(), wanted.Height());
  if (!pushed) return true;
  *proposed = result;
  return false;
}
