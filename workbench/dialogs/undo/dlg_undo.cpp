/*
 * Records dialog edits so they can be undone and redone. DlgUndoHistory keeps two DlgUndoAnchor
 * lists, undo and redo. Each list is a doubly linked chain of DlgUndoItem records, and a record
 * links itself onto a list's tail when it is made, which is allowed only between BeginAction and
 * EndAction. EndAction closes the group with an ACTION record that counts the records before it;
 * replaying takes that ACTION off one list and replays its records from the tail, each record
 * moving itself to the other list inside a new group. The F_MODIFIED_BEFORE flags of records and
 * lists mark which state is the unmodified one, so replay can reset the document's modified flag.
 */
#include "workbench/dialogs/undo/dlg_undo.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"

namespace {

// Log methods check this first, so trace text is only built when 'U' tracing at level 2 is on.
bool Tracing() { return Diag_TraceEnabled('U', 2); }

// ORDER records may hold a null parent or sibling; those trace as an empty name.
const char* NameOf(const DlgObject* obj) { return obj ? obj->Name() : ""; }

// Trace text of a value: a null value or an empty or null text gives "<NULL>", a text is quoted,
// an integer is printed in decimal, and any other type gives "<NULL>".
std::string ValueText(const prop_val* v) {
  if (!v) return "<NULL>";
  if (v->type == VAL_TEXT) {
    if (!v->data.text || !*v->data.text) return "<NULL>";
    return std::string("\"") + v->data.text + "\"";
  }
  if (v->type == VAL_INT) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v->data.num);
    return buf;
  }
  return "<NULL>";
}

// Rectangles are kept relative to the anchor's canvas origin, so that a
// scroll between the edit and its undo does not shift the object.
DlgPoint OriginOf(const DlgObject* obj) {
  // With no anchor, or an anchor without a context, the origin is (0,0) and the rectangle is kept
  // unchanged.
  DlgAnchor* a = obj->Anchor();
  const DlgPoint* o = a ? a->Context() : nullptr;
  return o ? *o : DlgPoint{};
}

// The view that shows the object's anchor (made when there is none).
DlgView* ViewFor(DlgDocument* doc, DlgAnchor* anchor) {
  // Passes 1 so a view is always there; the quiet unlink path passes 0 instead and does not come
  // through this assertion.
  DlgView* view = doc->ActivateAnchorView(anchor, 1);
  SYS_ASSERT(view);
  return view;
}

// Geometry values are the native properties from PROP_NATIVE_XLEFT through PROP_NATIVE_HEIGHT,
// both ends included; RestoreOwnValue makes the same test inline.
bool IsGeometryValue(const DlgPropValue* v) {
  const prop_def& d = v->Def();
  return d.kind == PROP_KIND_NATIVE && d.native >= PROP_NATIVE_XLEFT && d.native <= PROP_NATIVE_HEIGHT;
}

}  // namespace

// DlgHeldGeometry

DlgHeldGeometry::Value::Value(const Value& other)
    : def(other.def), serial(other.serial), line(other.line), state(other.state), place(other.place) {
  // The value is deep-copied so each Value owns its own prop_val, which the destructor clears.
  PropVal_Copy(&val, &other.val);
}

DlgHeldGeometry::Value::~Value() { PropVal_Clear(&val); }

// Walks the object and all its descendants with an explicit stack, children in reverse list order.
// Every object gets a Held entry, even one with no geometry values, so Restore will remove any
// geometry values such an object has gained since. Values are kept in list order with their
// serial, line, state and place.
DlgHeldGeometry::DlgHeldGeometry(DlgObject* obj) {
  std::vector<DlgObject*> stack{obj};
  while (!stack.empty()) {
    DlgObject* o = stack.back();
    stack.pop_back();
    for (DlgObject* c = o->GetHead(); c; c = c->Next()) stack.push_back(c);
    Held held{o, {}};
    for (const DlgPropValue* v = o->Props().Head(); v; v = v->next) {
      if (!IsGeometryValue(v)) continue;
      Value& kept = held.values.emplace_back();
      kept.def.Set(&v->Def());
      PropVal_Copy(&kept.val, &v->Val());
      kept.serial = v->Serial();
      kept.line = v->Line();
      kept.state = v->State();
      kept.place = v->Place();
    }
    held_.push_back(std::move(held));
  }
}

// Matches each held value to a current geometry node by index and by the list's name comparison,
// reusing the node so its identity survives, and makes a new node only when none matches.
void DlgHeldGeometry::Restore() const {
  for (const Held& h : held_) {
    DlgPropList& list = h.obj->Props();
    // The values it holds now, by their definition's name and index, go
    // unless they were held (then they are set back in place).
    std::vector<DlgPropValue*> now;
    for (DlgPropValue* v = list.Head(); v; v = v->next)
      if (IsGeometryValue(v)) now.push_back(v);
    std::vector<DlgPropValue*> nodes;
    for (const Value& kept : h.values) {
      const prop_def* d = kept.def.Get();
      DlgPropValue* node = nullptr;
      for (DlgPropValue*& v : now)
        if (v && v->Def().index == d->index && list.NamesEqual(v->Def().name, d->name)) {
          // Nulling the slot keeps one node from being matched twice and spares it from the
          // deletion below.
          node = std::exchange(v, nullptr);
          break;
        }
      if (!node) node = new DlgPropValue(&list, d);
      node->Assign(&kept.val, kept.serial);
      node->SetLine(kept.line);
      node->SetState(kept.state);
      nodes.push_back(node);
    }
    // Geometry nodes that were not held (for example one added after the snapshot) are deleted.
    for (DlgPropValue* v : now) delete v;
    // Each back at its place, the first first: the others have not moved.
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->MoveToPlace(h.values[i].place);
    // Only an object that still reaches a root with a document is reported; an object held outside
    // the dialog is not.
    if (DlgRootAnchor* root = h.obj->RootAnchor(); root && root->Document()) root->Document()->PropertiesChanged(h.obj);
  }
}

// DlgUndoAnchor

DlgUndoAnchor::~DlgUndoAnchor() { Clear(); }

// May be called once per list; both lists share one history, through which a record reaches the
// other list when it is replayed.
void DlgUndoAnchor::SetRoot(DlgUndoHistory* owner, DlgRootAnchor* root_anchor) {
  SYS_ASSERT(!root);
  history = owner;
  root = root_anchor;
}

// A nested BeginAction returns 0 and leaves the open group and its count as they are.
int DlgUndoAnchor::BeginAction() {
  if (Test(F_IN_ACTION)) return 0;
  Diag_Trace('U', 2, "BeginAction: ACTION");
  count = 0;
  flags |= F_IN_ACTION;
  return 1;
}

// An empty group leaves no ACTION record and returns 0.
int DlgUndoAnchor::EndAction() {
  if (!Test(F_IN_ACTION)) return 0;
  if (count == 0) {
    flags &= ~F_IN_ACTION;
    return 0;
  }
  // The ACTION record's own constructor links it and raises count, and it asserts F_IN_ACTION, so
  // the flag may only be cleared after this line.
  auto* item = new DlgUndoItem_ACTION(this);
  // Drops the ACTION itself from the count: three records make count 3, the ACTION raises it to 4,
  // and the ACTION stores 3.
  count = count - 1;
  item->count = count;
  item->Log("EndAction");
  flags &= ~F_IN_ACTION;
  return 1;
}

// Each record's destructor unlinks itself and moves head on, so this loop ends when the list is
// empty; F_IN_ACTION is cleared along with the other flags.
void DlgUndoAnchor::Clear() {
  while (head) delete head;
  flags = F_MODIFIED_BEFORE;
  count = 0;
}

// Unlinks the record from whichever list holds it (this one included) and appends it here; inside
// an open group it is counted, which is how a replay builds the other list's group.
void DlgUndoAnchor::Adopt(DlgUndoItem* item) {
  SYS_ASSERT(item);
  DlgUndoAnchor* from = item->anchor;
  if (!item->prev) {
    SYS_ASSERT(item->anchor->head == item);
    from->head = item->next;
  } else {
    item->prev->next = item->next;
  }
  if (!item->next) {
    SYS_ASSERT(item->anchor->tail == item);
    from->tail = item->prev;
  } else {
    item->next->prev = item->prev;
  }
  item->next = nullptr;
  item->prev = tail;
  if (tail) {
    tail->next = item;
  } else {
    SYS_ASSERT(!head);
    head = item;
  }
  tail = item;
  item->anchor = this;
  if (Test(F_IN_ACTION)) ++count;
}

// Clearing the record's anchor stops its destructor from unlinking it again; the caller owns the
// record, and an empty list gives null.
std::unique_ptr<DlgUndoItem> DlgUndoAnchor::TakeTail() {
  DlgUndoItem* item = tail;
  if (!item) return nullptr;
  tail = item->prev;
  if (tail) {
    tail->next = nullptr;
  } else {
    head = nullptr;
  }
  item->prev = item->next = nullptr;
  item->anchor = nullptr;
  return std::unique_ptr<DlgUndoItem>(item);
}

// Every state in the list is then taken as modified; the Mark*Group calls afterwards clear the one
// that is clean.
void DlgUndoAnchor::MarkAllModified() {
  flags |= F_MODIFIED_BEFORE;
  for (DlgUndoItem* i = head; i; i = i->next) {
    if (!i->IsAction()) i->flags |= DlgUndoItem::F_MODIFIED_BEFORE;
  }
}

// Walking back from the tail past the ACTION, the first record that begins a group (no
// predecessor, or an ACTION before it) is the state before the just-redone group, the clean one;
// every other record is marked modified.
void DlgUndoAnchor::MarkCleanAtTailGroup() {
  bool cleared = false;
  for (DlgUndoItem* i = tail; i; i = i->prev) {
    if (i->IsAction()) continue;
    if (!cleared && (!i->prev || i->prev->IsAction())) {
      i->flags &= ~DlgUndoItem::F_MODIFIED_BEFORE;
      cleared = true;
    } else {
      i->flags |= DlgUndoItem::F_MODIFIED_BEFORE;
    }
  }
}

// The tail must be the ACTION just closed on this list. Its group's records are marked modified;
// redoing that group leads back to the clean state, so that state is recorded where FinishRedo
// reads it: in the list flag when no earlier group exists, otherwise in the last record of the
// previous group.
void DlgUndoAnchor::MarkCleanAfterTailGroup() {
  DlgUndoItem* item = tail;
  SYS_ASSERT(item);
  SYS_ASSERT(item->IsAction());
  DlgUndoItem* i = item->prev;
  for (; i && !i->IsAction(); i = i->prev) i->flags |= DlgUndoItem::F_MODIFIED_BEFORE;
  if (!i || !i->prev) {
    flags &= ~F_MODIFIED_BEFORE;
    return;
  }
  bool cleared = false;
  for (i = i->prev; i; i = i->prev) {
    if (i->IsAction()) continue;
    if (!cleared) {
      i->flags &= ~DlgUndoItem::F_MODIFIED_BEFORE;
      cleared = true;
    } else {
      i->flags |= DlgUndoItem::F_MODIFIED_BEFORE;
    }
  }
  flags |= F_MODIFIED_BEFORE;
}

// DlgUndoItem

DlgUndoItem::DlgUndoItem(DlgUndoAnchor* anch) {
  // A record can only be made inside an open group of a list that has a root with a document.
  SYS_ASSERT(anch);
  SYS_ASSERT(anch->root);
  DlgDocument* doc = anch->root->Document();
  SYS_ASSERT(doc);
  SYS_ASSERT(anch->Test(DlgUndoAnchor::F_IN_ACTION));
  prev = anch->tail;
  if (anch->tail) {
    anch->tail->next = this;
  } else {
    anch->head = this;
  }
  anch->tail = this;
  flags = 0;
  anchor = anch;
  ++anch->count;
  // When the document is unmodified now, only this record's state before is clean, so all earlier
  // records are marked modified.
  if (doc->IsModified()) {
    flags |= F_MODIFIED_BEFORE;
  } else {
    for (DlgUndoItem* i = prev; i; i = i->prev) i->flags |= F_MODIFIED_BEFORE;
  }
}

DlgUndoItem::~DlgUndoItem() {
  // A record on a list unlinks itself here, so deleting the head repeatedly empties the list.
  if (!anchor) return;  // taken off its list (DlgUndoAnchor::TakeTail)
  if (!prev) {
    SYS_ASSERT(anchor->head == this);
    anchor->head = next;
  } else {
    prev->next = next;
  }
  if (!next) {
    SYS_ASSERT(anchor->tail == this);
    anchor->tail = prev;
  } else {
    next->prev = prev;
  }
}

DlgDocument* DlgUndoItem::Doc() const {
  DlgDocument* doc = anchor->root->Document();
  SYS_ASSERT(doc);
  return doc;
}

// The record is replayed and then moves itself to the redo list, so a caller looping over the tail
// sees the next record each time.
void DlgUndoItem::UndoAction() {
  Log("UndoAction");
  Step(true);
  FinishUndo();
}

void DlgUndoItem::RedoAction() {
  Log("RedoAction");
  Step(false);
  FinishRedo();
}

void DlgUndoItem::FinishUndo() {
  // Only the record that begins its group sets the flag, and it is undone last, leaving the
  // document as before the group.
  if (!prev || prev->IsAction()) Doc()->SetModifiedFlag(Test(F_MODIFIED_BEFORE));
  anchor->history->RedoList().Adopt(this);
}

void DlgUndoItem::FinishRedo() {
  // On the redo list, only the record redone last in its group has no predecessor or an ACTION
  // before it; the state after it is in the list flag or in the record that the previous group
  // redoes first.
  if (!prev) {
    Doc()->SetModifiedFlag(anchor->Test(DlgUndoAnchor::F_MODIFIED_BEFORE));
  } else if (prev->IsAction() && prev->prev) {
    Doc()->SetModifiedFlag(prev->prev->Test(F_MODIFIED_BEFORE));
  }
  anchor->history->UndoList().Adopt(this);
}

// ACTION

void DlgUndoItem_ACTION::UndoAction() {
  // The list has handed this record to the caller already, which frees it
  // once the group is replayed.
  SYS_ASSERT(!anchor);
  // The ACTION is off its list, so the lists are reached through the history it keeps.
  DlgUndoHistory* history = history_;
  SYS_ASSERT(history);
  Log("UndoAction");
  DlgUndoAnchor& undo = history->UndoList();
  DlgUndoAnchor& redo = history->RedoList();
  const int32_t n = count;
  // The undone records form one group on the redo list, closed by a new ACTION with the same
  // count.
  redo.BeginAction();
  for (int32_t k = 0; k < n; ++k) {
    DlgUndoItem* item = undo.tail;
    SYS_ASSERT(item);
    item->UndoAction();
  }
  redo.EndAction();
}

void DlgUndoItem_ACTION::RedoAction() {
  // The list has handed this record to the caller already, which frees it
  // once the group is replayed.
  SYS_ASSERT(!anchor);
  DlgUndoHistory* history = history_;
  SYS_ASSERT(history);
  Log("RedoAction");
  DlgUndoAnchor& undo = history->UndoList();
  DlgUndoAnchor& redo = history->RedoList();
  const int32_t n = count;
  // Mirrors UndoAction: the redone records go back onto the undo list as one group.
  undo.BeginAction();
  for (int32_t k = 0; k < n; ++k) {
    DlgUndoItem* item = redo.tail;
    SYS_ASSERT(item);
    item->RedoAction();
  }
  undo.EndAction();
}

void DlgUndoItem_ACTION::Log(const char* prefix) {
  if (Tracing()) Diag_Trace('U', 2, "%s: ACTION count=%d", prefix, count);
}

// ANCHOR

DlgUndoItem_ANCHOR::DlgUndoItem_ANCHOR(DlgUndoAnchor* anch, DlgAnchor* dlg_anchor, int linked) : DlgUndoItem(anch) {
  // The previous anchor's id (0 for the first) lets Step recreate the anchor at the same place.
  SYS_ASSERT(dlg_anchor);
  id = dlg_anchor->Id();
  prev_id = dlg_anchor->prev ? dlg_anchor->prev->Id() : 0;
  if (!linked) flags |= F_OBJECT_UNLINKED;
}

void DlgUndoItem_ANCHOR::Log(const char* prefix) {
  if (Tracing()) {
    // The word printed is the step the next replay takes: "LINK" while the anchor is unlinked.
    Diag_Trace('U', 2, "%s: %s ANCHOR id=%lu, prev=%lu", prefix, Test(F_OBJECT_UNLINKED) ? "LINK" : "UNLINK",
               static_cast<unsigned long>(id), static_cast<unsigned long>(prev_id));
  }
}

// The direction is not used: each replay toggles between deleting and recreating the anchor.
void DlgUndoItem_ANCHOR::Step(bool) {
  DlgRootAnchor* root = anchor->root;
  if (!Test(F_OBJECT_UNLINKED)) {
    SYS_ASSERT(!Test(F_OBJECT_UNLINKED));
    // The anchor's views are closed before the anchor is deleted.
    DlgAnchor* dlg_anch = root->FindAnchor(id);
    SYS_ASSERT(dlg_anch);
    Doc()->CloseAnchorViews(dlg_anch);
    delete dlg_anch;
    flags |= F_OBJECT_UNLINKED;
  } else {
    SYS_ASSERT(Test(F_OBJECT_UNLINKED));
    new DlgAnchor(root, id, prev_id);
    flags &= ~F_OBJECT_UNLINKED;
  }
}

// OBJECT

DlgUndoItem_OBJECT::DlgUndoItem_OBJECT(DlgUndoAnchor* anch, DlgObject* object, int linked, bool quiet)
    : DlgUndoItem(anch), obj(object) {
  SYS_ASSERT(obj);
  // Kept so that LinkObject can find the anchor again by id after it was deleted and recreated.
  anchor_id = obj->Anchor() ? obj->Anchor()->Id() : 0;
  // A record of a taken object removes it from the dialog right away; the record then owns it.
  if (!linked) UnlinkObject(quiet);
}

DlgUndoItem_OBJECT::~DlgUndoItem_OBJECT() {
  // A linked object belongs to the dialog and is left alone; only a held one is released here.
  if (Test(F_OBJECT_UNLINKED) && obj) {
    // The anchor it came from may be gone: the object leaves with none.
    obj->SetAnchor(nullptr);
    // Objects made from it may stay: the dialog decides when it goes.
    if (anchor && anchor->root)
      anchor->root->ReleaseHeld(obj);
    else
      delete obj;
  }
}

void DlgUndoItem_OBJECT::Log(const char* prefix) {
  if (Tracing()) {
    Diag_Trace('U', 2, "%s: %s OBJECT id=%lu, name=\"%s\"", prefix, Test(F_OBJECT_UNLINKED) ? "LINK" : "UNLINK",
               static_cast<unsigned long>(obj->Id()), obj->Name());
  }
}

// Toggles whatever the direction: undo of an addition unlinks, undo of a removal links.
void DlgUndoItem_OBJECT::Step(bool) {
  if (Test(F_OBJECT_UNLINKED)) {
    LinkObject();
  } else {
    UnlinkObject();
  }
}

void DlgUndoItem_OBJECT::UnlinkObject(bool quiet) {
  DlgRootAnchor* root = anchor->root;
  SYS_ASSERT(root);
  DlgDocument* doc = root->Document();
  SYS_ASSERT(doc);
  DlgAnchor* dlg_anch = obj->Anchor();
  SYS_ASSERT(dlg_anch);
  // A quiet unlink passes 0, a plain one goes through ViewFor; either way the bracket sets the
  // anchor's context for the steps below.
  DlgView* view = quiet ? doc->ActivateAnchorView(dlg_anch, 0) : ViewFor(doc, dlg_anch);
  DlgContextBracket bracket(dlg_anch, view);
  doc->XrefRemove(obj);
  doc->PropertiesDrop(obj);
  // The place is the previous sibling, or the parent when the object is the first child;
  // LinkObject links after the one or as first child of the other, so that object must still exist
  // at relinking.
  if (obj->Prev()) {
    place = obj->Prev();
    flags |= F_AFTER_SIBLING;
  } else {
    place = obj->Parent();
    flags &= ~F_AFTER_SIBLING;
  }
  anchor_id = dlg_anch->Id();
  obj->Invalidate();
  obj->DestroyCtrlWnd();
  // The control window and the selection go while the object is still linked.
  obj->Deselect();
  const bool dialog = obj->Parent() == nullptr;
  obj->Unlink();
  // A dialog held here belongs to none: its anchor is deleted next (the
  // dialog's removal), and an object that names it as its template must not
  // reach the deleted anchor through it. Linking finds the anchor again by
  // its id.
  if (dialog) obj->SetAnchor(nullptr);
  flags |= F_OBJECT_UNLINKED;
}

void DlgUndoItem_OBJECT::LinkObject() {
  DlgRootAnchor* root = anchor->root;
  // Within a group an ANCHOR record recreating this anchor is replayed earlier, so the id must be
  // found.
  DlgAnchor* dlg_anch = root->FindAnchor(anchor_id);
  SYS_ASSERT(dlg_anch);
  obj->SetAnchor(dlg_anch);
  if (Test(F_AFTER_SIBLING)) {
    obj->Link(place, DLG_LINK_AFTER);
  } else {
    obj->Link(place, DLG_LINK_FIRST_CHILD);
  }
  DlgDocument* doc = Doc();
  DlgView* view = ViewFor(doc, dlg_anch);
  DlgContextBracket bracket(dlg_anch, view);
  obj->Invalidate();
  // The object is listed in the cross-reference again, as UnlinkObject removed it.
  obj->ListInXref();
  flags &= ~F_OBJECT_UNLINKED;
}

// PROP

DlgUndoItem_PROP::DlgUndoItem_PROP(DlgUndoAnchor* anch, DlgObject* object, const prop_def* prop_def_in,
                                   const prop_val* old_value, int32_t old_handle, const prop_val* new_value,
                                   int32_t new_handle)
    : DlgUndoItem(anch), obj(object), old_chdl(old_handle), new_chdl(new_handle) {
  // The definition must have a name and a category; null old or new values are allowed and kept as
  // null.
  SYS_ASSERT(prop_def_in);
  SYS_ASSERT(prop_def_in->name);
  SYS_ASSERT(prop_def_in->category);
  def.Set(prop_def_in);
  if (old_value) old_val = PropVal_NewCopy(old_value);
  if (new_value) new_val = PropVal_NewCopy(new_value);
}

DlgUndoItem_PROP::~DlgUndoItem_PROP() {
  if (old_val) PropVal_Delete(old_val);
  if (new_val) PropVal_Delete(new_val);
}

void DlgUndoItem_PROP::Log(const char* prefix) {
  if (Tracing()) {
    Diag_Trace('U', 2, "%s: PROP name=\"%s\", old_val=%s, old_chdl=%d, new_val=%s, new_chdl=%d", prefix,
               def.Get()->name, ValueText(old_val).c_str(), old_chdl, ValueText(new_val).c_str(), new_chdl);
  }
}

// The object is selected first; on undo the value is set back and then RestoreOwnValue rebuilds
// the property node as it was, all wrapped in the held geometry replay when one is kept.
void DlgUndoItem_PROP::Step(bool undo) {
  DlgDocument* doc = Doc();
  DlgView* view = ViewFor(doc, obj->Anchor());
  view->SelectObject(obj);
  auto set = [&] {
    doc->SetPropValue(obj, def.Get(), undo ? old_val : new_val, undo ? old_chdl : new_chdl);
    if (undo) RestoreOwnValue();
  };
  if (geometry)
    geometry->Replay(obj, undo, set);
  else
    set();
  // The saved GUI state is restored only when undoing.
  if (undo && gui_before) obj->SetGui(*gui_before);
  // What the value shows (a text, a font, a colour) is drawn again.
  obj->Invalidate();
  doc->ShowProperty(obj, def.Get());
}

void DlgUndoItem_PROP::RestoreOwnValue() {
  const prop_def* d = def.Get();
  // Held under the name it had (a dialog's "width" set as "w").
  const prop_def* held = old_def.Get() ? old_def.Get() : d;
  DlgPropList& list = obj->Props();
  const bool side = d->kind == PROP_KIND_NATIVE && d->native >= PROP_NATIVE_XLEFT && d->native <= PROP_NATIVE_HEIGHT;
  // Every node that holds the property goes but the one it was held in.
  DlgPropValue* own = nullptr;
  // The next node is read first because the current one may be deleted. A node matches by index
  // and either the current or the held name, or for a geometry property by the same native kind;
  // all matches go except the first with the held name.
  for (DlgPropValue* v = list.Head(); v;) {
    DlgPropValue* following = v->next;
    const prop_def& vd = v->Def();
    const bool named =
        vd.index == d->index && (list.NamesEqual(vd.name, d->name) || list.NamesEqual(vd.name, held->name));
    if (named || (side && vd.kind == PROP_KIND_NATIVE && vd.native == d->native)) {
      if (!own && old_place >= 0 && list.NamesEqual(vd.name, held->name))
        own = v;
      else
        delete v;
    }
    v = following;
  }
  // A negative old place means the property had no node before the edit, so it stays removed.
  if (old_place < 0) return;
  // Made under the held definition so the property keeps the name it was written with.
  if (!own) own = new DlgPropValue(&list, held);
  if (old_val) own->Assign(old_val, old_chdl);
  own->SetLine(old_line);
  own->MoveToPlace(old_place);
}

// ORDER

DlgUndoItem_ORDER::DlgUndoItem_ORDER(DlgUndoAnchor* anch, DlgObject* object, DlgObject* old_parent,
                                     DlgObject* old_sibling, DlgObject* new_parent, DlgObject* new_sibling)
    : DlgUndoItem(anch),
      obj(object),
      undo_parent(old_parent),
      undo_after(old_sibling),
      redo_parent(new_parent),
      redo_after(new_sibling) {}

void DlgUndoItem_ORDER::Log(const char* prefix) {
  if (Tracing()) {
    Diag_Trace('U', 2,
               "%s: ORDER name=\"%s\", undo_obj=\"%s\", undo_insert_after=\"%s\", redo_obj=\"%s\", "
               "redo_insert_after=\"%s\"",
               prefix, obj->Name(), NameOf(undo_parent), NameOf(undo_after), NameOf(redo_parent), NameOf(redo_after));
  }
}

// The selection is cleared, the object is put back under the stored parent after the stored
// sibling, and it is selected again.
void DlgUndoItem_ORDER::Step(bool undo) {
  DlgAnchor* dlg_anch = obj->Anchor();
  DlgView* view = ViewFor(Doc(), dlg_anch);
  DlgContextBracket bracket(dlg_anch, view);
  dlg_anch->ClearSelection();
  if (undo) {
    obj->PutBack(undo_parent, undo_after);
  } else {
    obj->PutBack(redo_parent, redo_after);
  }
  obj->Select();
}

// COORD

DlgUndoItem_COORD::DlgUndoItem_COORD(DlgUndoAnchor* anch, DlgObject* object, int idx, int32_t old_value,
                                     int32_t new_value)
    : DlgUndoItem(anch), obj(object), coord_idx(idx), old_val(old_value), new_val(new_value), geometry(object) {}

void DlgUndoItem_COORD::Log(const char* prefix) {
  if (!Tracing()) return;
  // Index 0 to 3 names x, y, width and height; any other index fails.
  static const char* const kNames[4] = {"x", "y", "width", "height"};
  if (coord_idx < 0 || coord_idx > 3) SYS_FAIL("DlgUndoItem_COORD::Log() idx out of range");
  const char* name = kNames[coord_idx];
  Diag_Trace('U', 2, "%s: COORD name=\"%s\", old_%s=%d, new_%s=%d", prefix, obj->Name(), name, old_val, name, new_val);
}

// The coordinate is set through the view, inside the held geometry replay.
void DlgUndoItem_COORD::Step(bool undo) {
  DlgView* view = ViewFor(Doc(), obj->Anchor());
  geometry.Replay(obj, undo, [&] {
    view->SelectObject(obj);
    view->SetObjectCoord(obj, undo ? old_val : new_val, coord_idx);
  });
}

// MOVE

DlgUndoItem_MOVE::DlgUndoItem_MOVE(DlgUndoAnchor* anch, DlgObject* object, DlgObject* old_parent,
                                   DlgObject* old_sibling, DlgObject* new_parent, DlgObject* new_sibling,
                                   const DlgRect& old_rect, const DlgRect& new_rect)
    : DlgUndoItem(anch),
      obj(object),
      undo_parent(old_parent),
      undo_after(old_sibling),
      redo_parent(new_parent),
      redo_after(new_sibling),
      geometry(object) {
  // The origin is removed so the stored rectangles survive a scroll before replay.
  DlgPoint o = OriginOf(obj);
  old_rc = old_rect.Offset(-o.x, -o.y);
  new_rc = new_rect.Offset(-o.x, -o.y);
}

void DlgUndoItem_MOVE::Log(const char* prefix) {
  if (Tracing()) {
    Diag_Trace('U', 2, "%s: MOVE name=\"%s\", old_pos=(%d,%d), new_pos=(%d,%d)", prefix, obj->Name(), old_rc.left,
               old_rc.top, new_rc.left, new_rc.top);
  }
}

void DlgUndoItem_MOVE::Step(bool undo) {
  DlgDocument* doc = Doc();
  DlgAnchor* dlg_anch = obj->Anchor();
  DlgView* view = ViewFor(doc, dlg_anch);
  // The moving flag is set for the whole replay and cleared afterwards.
  doc->SetMoving(1);
  geometry.Replay(obj, undo, [&] {
    DlgContextBracket bracket(dlg_anch, view);
    dlg_anch->ClearSelection();
    // The object is reparented only when both parents were recorded; otherwise only its rectangle
    // changes.
    if (undo_parent && redo_parent) {
      if (undo) {
        obj->PutBack(undo_parent, undo_after);
      } else {
        obj->PutBack(redo_parent, redo_after);
      }
    }
    // The stored rectangle is re-offset by the origin at replay time and moved from the object's
    // current canvas rectangle.
    DlgPoint o = OriginOf(obj);
    DlgRect r = (undo ? old_rc : new_rc).Offset(o.x, o.y);
    DlgRect current = obj->GetCanvasRect();
    obj->MoveRect(&r, &current);
  });
  doc->SetMoving(0);
}

// RESIZE

DlgUndoItem_RESIZE::DlgUndoItem_RESIZE(DlgUndoAnchor* anch, DlgObject* object, const DlgRect& old_rect,
                                       const DlgRect& new_rect)
    : DlgUndoItem(anch), obj(object), geometry(object) {
  DlgPoint o = OriginOf(obj);
  old_rc = old_rect.Offset(-o.x, -o.y);
  new_rc = new_rect.Offset(-o.x, -o.y);
}

void DlgUndoItem_RESIZE::Log(const char* prefix) {
  if (Tracing()) {
    Diag_Trace('U', 2, "%s: RESIZE name=\"%s\", old_size=(%d,%d), new_size=(%d,%d)", prefix, obj->Name(),
               old_rc.Width(), old_rc.Height(), new_rc.Width(), new_rc.Height());
  }
}

void DlgUndoItem_RESIZE::Step(bool undo) {
  DlgAnchor* dlg_anch = obj->Anchor();
  DlgView* view = ViewFor(Doc(), dlg_anch);
  DlgContextBracket bracket(dlg_anch, view);
  dlg_anch->ClearSelection();
  // Selecting the object gives it a tracker, through which the resize is replayed.
  obj->Select();
  DlgSelection* item = obj->Tracker();
  SYS_ASSERT(item);
  DlgPoint o = OriginOf(obj);
  geometry.Replay(obj, undo, [&] {
    if (undo) {
      // Undo replays from the new rectangle to the old one; redo the other way.
      item->Replay(new_rc.Offset(o.x, o.y), old_rc.Offset(o.x, o.y));
    } else {
      item->Replay(old_rc.Offset(o.x, o.y), new_rc.Offset(o.x, o.y));
    }
  });
}

// DlgUndoHistory

DlgUndoHistory::DlgUndoHistory(DlgRootAnchor* root) {
  // Both lists share the root and this history as owner.
  undo_.SetRoot(this, root);
  redo_.SetRoot(this, root);
}

void DlgUndoHistory::Clear() {
  redo_.Clear();
  undo_.Clear();
}

// Expects the undo tail to be the ACTION that closes a group; an empty list is a no-op. When the
// document was unmodified before, the undone group is marked as the way back to that state.
void DlgUndoHistory::ReplayUndo(bool was_modified) {
  if (!undo_.tail) return;
  if (!was_modified) undo_.MarkAllModified();
  {
    // The ACTION record that closes the group leaves the list before its
    // records are replayed, and goes when they are.
    std::unique_ptr<DlgUndoItem> group = undo_.TakeTail();
    // The ACTION is freed when this block ends, after its records have moved to the redo list.
    group->UndoAction();
  }
  // The redo tail is the ACTION that redo.EndAction just added, as MarkCleanAfterTailGroup
  // asserts.
  if (!was_modified) redo_.MarkCleanAfterTailGroup();
}

void DlgUndoHistory::ReplayRedo(bool was_modified) {
  if (!redo_.tail) return;
  if (!was_modified) redo_.MarkAllModified();
  {
    std::unique_ptr<DlgUndoItem> group = redo_.TakeTail();
    group->RedoAction();
  }
  // The redone group is marked so that undoing it again leads back to the unmodified state.
  if (!was_modified) undo_.MarkCleanAtTailGroup();
}

// Deletes only the oldest record; false when the list is empty, and closed_action tells whether
// that record was an ACTION.
bool DlgUndoHistory::DropOldest(bool* closed_action) {
  DlgUndoItem* item = undo_.head;
  if (!item) return false;
  if (closed_action) *closed_action = item->IsAction() != 0;
  delete item;
  return true;
}

// Visits the objects that records on either list hold, undo list first.
void DlgUndoHistory::ForEachHeld(const std::function<void(const DlgObject*)>& fn) const {
  for (const DlgUndoAnchor* list : {&undo_, &redo_})
    for (const DlgUndoItem* i = list->head; i; i = i->next)
      if (const DlgObject* held = i->HeldObject()) fn(held);
}

void DlgUndoHistory::ObjectMoved(DlgObject* obj, DlgObject* old_parent, DlgObject* old_sibling, DlgObject* new_parent,
                                 DlgObject* new_sibling, const DlgRect& old_rect, const DlgRect& new_rect) {
  // Each record links itself into the undo list, which then owns it; an open group is required.
  new DlgUndoItem_MOVE(&undo_, obj, old_parent, old_sibling, new_parent, new_sibling, old_rect, new_rect);
}

void DlgUndoHistory::ObjectReordered(DlgObject* obj, DlgObject* old_parent, DlgObject* old_sibling,
                                     DlgObject* new_parent, DlgObject* new_sibling) {
  new DlgUndoItem_ORDER(&undo_, obj, old_parent, old_sibling, new_parent, new_sibling);
}

void DlgUndoHistory::ObjectResized(DlgObject* obj, const DlgRect& old_rect, const DlgRect& new_rect) {
  new DlgUndoItem_RESIZE(&undo_, obj, old_rect, new_rect);
}

// The object is already in the dialog, so undoing this record unlinks it.
void DlgUndoHistory::ObjectAdded(DlgObject* obj) { new DlgUndoItem_OBJECT(&undo_, obj, 1); }

// The object is unlinked now and held by the record until a redo, or until the record goes.
void DlgUndoHistory::TakeObject(DlgObject* obj, bool quiet) { new DlgUndoItem_OBJECT(&undo_, obj, 0, quiet); }
