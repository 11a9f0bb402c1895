/*
 * Flattens the dialog's containers into targets_ once. Add appends each container with its canvas
 * rectangle, then recurses into its container children from last to first and records their
 * indices. Find starts at index 0 and FindIn descends depth first.
 */
#include "workbench/dialogs/model/dlg_droptargets.h"

#include "workbench/dialogs/model/dlg_anchor.h"

DlgDropTargets::DlgDropTargets(DlgAnchor* anchor) {
  if (DlgObject* root = anchor ? anchor->RootObject() : nullptr) Add(root, root->GetCanvasRect());
}

size_t DlgDropTargets::Add(DlgObject* obj, const DlgRect& canvas) {
  const size_t at = targets_.size();
  targets_.push_back({obj, canvas, !obj->Parent() || obj->HasFlag(DLG_F_SHOWN), {}});
  for (DlgObject* c = obj->GetTail(); c; c = c->Prev()) {
    if (!c->IsContainer()) continue;  // an object that holds none is no target
    // A child's rectangle is relative to its parent, so its canvas rectangle is offset by the
    // parent's canvas corner.
    const size_t child = Add(c, c->Rect().Offset(canvas.left, canvas.top));
    targets_[at].children.push_back(child);
  }
  return at;
}

DlgObject* DlgDropTargets::Find(const DlgObject* moved, const DlgRect& rect) const {
  return targets_.empty() ? nullptr : FindIn(0, moved, rect);
}

DlgObject* DlgDropTargets::FindIn(size_t at, const DlgObject* moved, const DlgRect& rect) const {
  const Target& t = targets_[at];
  // Stopping at `moved` also skips every container inside it, because their indices are reached
  // only through it.
  if (t.obj == moved || !t.searchable || !t.canvas.Contains(rect)) return nullptr;
  for (const size_t child : t.children)
    if (DlgObject* found = FindIn(child, moved, rect)) return found;
  return t.obj;
}
