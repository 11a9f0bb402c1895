/*
 * Computes file places as vectors of doubles and compares them lexicographically to decide write
 * order. DlgPlaceOf walks from an object up to its dialog, and DlgPlaceUnder extends a parent's
 * place with a half-step slot. DlgTemplatesStayAhead and DlgFitsFileDepth use those places to test
 * a planned move before any link changes.
 */
#include "workbench/dialogs/model/dlg_fileorder.h"

#include <algorithm>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"

namespace {

// Before every dialog of the list: what the load makes ahead of the file's
// own dialogs (the class default objects, a template file's objects).
constexpr double kAheadOfTheDialogs = -1;

// std::lexicographical_compare puts a prefix before its extensions, so a container sorts ahead of
// what it holds: [1, 0] comes before [1, 0, 2].
bool Before(const DlgFilePlace& a, const DlgFilePlace& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

template <class Fn>
void EachInside(const DlgObject* obj, Fn fn) {
  // Uses an explicit stack, so deep nesting does not recurse; the callers only collect a flag, so
  // the visiting order does not matter.
  std::vector<const DlgObject*> stack{obj};
  while (!stack.empty()) {
    const DlgObject* o = stack.back();
    stack.pop_back();
    fn(o);
    for (const DlgObject* c = o->GetHead(); c; c = c->Next()) stack.push_back(c);
  }
}

}  // namespace

DlgFilePlace DlgPlaceOf(const DlgObject* obj) {
  DlgFilePlace place;
  const DlgObject* top = obj;
  // Indices are gathered innermost first and reversed at the end: child 2 of child 0 of the second
  // dialog gives [2, 0, 1], then [1, 0, 2].
  for (const DlgObject* o = obj; o->Parent(); o = o->Parent()) {
    int at = 0;
    for (const DlgObject* s = o->Parent()->GetHead(); s && s != o; s = s->Next()) ++at;
    place.push_back(at);
    top = o->Parent();
  }
  // A top object whose anchor is not in the root's list keeps -1 and sorts before every dialog.
  double dialog = kAheadOfTheDialogs;
  const DlgRootAnchor* root = top->RootAnchor();
  int at = 0;
  for (const DlgAnchor* a = root ? root->head : nullptr; a; a = a->next, ++at)
    if (a == top->Anchor()) dialog = at;
  place.push_back(dialog);
  std::reverse(place.begin(), place.end());
  return place;
}

DlgFilePlace DlgPlaceUnder(const DlgObject* parent, const DlgObject* sibling, bool last) {
  DlgFilePlace place = DlgPlaceOf(parent);
  // Halves put the new child between existing ones: after child 1 it is 1.5; with no sibling it is
  // -0.5, before child 0; `last` with three children gives 3.
  double at = -0.5;
  int n = 0;
  for (const DlgObject* c = parent->GetHead(); c; c = c->Next(), ++n)
    if (c == sibling) at = n + 0.5;
  place.push_back(last ? n : at);
  return place;
}

bool DlgWrittenAfter(const DlgFilePlace& place, const DlgObject* tmpl) { return Before(DlgPlaceOf(tmpl), place); }

bool DlgTemplatesStayAhead(const DlgObject* obj, const DlgFilePlace& place) {
  bool ahead = true;
  // The templates outside it, of what it holds.
  EachInside(obj, [&](const DlgObject* o) {
    const DlgObject* t = o->TemplateObject();
    if (t && !t->IsWithin(obj) && !DlgWrittenAfter(place, t)) ahead = false;
  });
  if (!ahead) return false;
  // What is made outside it from a template inside it.
  const DlgRootAnchor* root = obj->RootAnchor();
  const size_t depth = DlgPlaceOf(obj).size();
  for (const DlgAnchor* a = root ? root->head : nullptr; a && ahead; a = a->next) {
    if (!a->RootObject()) continue;
    EachInside(a->RootObject(), [&](const DlgObject* o) {
      const DlgObject* t = o->TemplateObject();
      if (!t || o->IsWithin(obj) || !t->IsWithin(obj)) return;
      DlgFilePlace moved = place;
      const DlgFilePlace inside = DlgPlaceOf(t);
      // The template's place is rebased: its first `depth` entries, the moved object's own place,
      // are replaced by `place`, which gives where the template would stand after the move.
      moved.insert(moved.end(), inside.begin() + static_cast<long>(depth), inside.end());
      if (!Before(moved, DlgPlaceOf(o))) ahead = false;
    });
  }
  return ahead;
}

size_t DlgBlockHeight(const DlgObject* obj) {
  size_t below = 0;
  for (const DlgObject* c = obj->GetHead(); c; c = c->Next())
    if (!c->HasFlag(DLG_F_TEMPLATE_CHILD)) below = std::max(below, DlgBlockHeight(c));
  return below + 1;
}

bool DlgFitsFileDepth(const DlgObject* obj, const DlgFilePlace& place) {
  // place.size() - 1 counts the object levels above the new one, since the dialog entry is not a
  // level: a child of a dialog placed at [0, 3] with a block height of 2 needs 1 + 2 levels.
  return place.size() - 1 + DlgBlockHeight(obj) <= kDlgMaxFileDepth;
}
