/*
 * Default bodies of the view and document operations that are not inline. A view selects an object
 * in its anchor only when the object's ancestors are shown. DlgContextBracket makes a view's
 * origin its anchor's context for as long as the bracket lives. The document's defaults search
 * Views() for an anchor's views and read an object's own property list as text.
 */
#include "workbench/dialogs/model/dlg_view.h"

#include <cstdio>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_selection.h"

void DlgView::SelectObject(DlgObject* obj) {
  // With no object, the view's own anchor is used, so SelectObject(nullptr) still clears that
  // anchor's selection.
  DlgAnchor* anchor = obj ? obj->Anchor() : Anchor();
  if (!anchor) return;
  anchor->ClearSelection();
  if (!obj) return;
  // The walk stops at the parentless root, so the root's DLG_F_SHOWN bit is never tested, and
  // neither is the bit of a root object itself; a hidden object or ancestor below the root leaves
  // the selection empty.
  for (const DlgObject* o = obj; o->Parent(); o = o->Parent()) {
    if (!o->HasFlag(DLG_F_SHOWN)) return;
  }
  obj->Select();
  anchor->RefreshTrackers();
}

DlgContextBracket::DlgContextBracket(DlgAnchor* anchor, DlgView* view) : anchor_(anchor) {
  const DlgPoint* origin = view ? view->Origin() : nullptr;
  // No anchor, no view or no origin leaves open_ false, so the destructor restores nothing.
  if (!anchor_ || !origin) return;
  previous_ = anchor_->SetContext(origin);
  open_ = true;
}

DlgContextBracket::~DlgContextBracket() {
  if (open_) anchor_->ChangeContext(previous_);
}

DlgSelection* DlgDocument::MakeSelection(DlgObject* obj) { return new DlgSelection(obj); }

// `create` is ignored: the first view on the anchor is returned, or null, and no view is made.
DlgView* DlgDocument::ActivateAnchorView(DlgAnchor* anchor, int) {
  for (DlgView* v : Views()) {
    if (v->Anchor() == anchor) return v;
  }
  return nullptr;
}

void DlgDocument::CloseAnchorViews(DlgAnchor* anchor) {
  for (DlgView* v : Views()) {
    if (v->Anchor() == anchor) v->Close();
  }
}

// `*mark` is always 0 here, because only the object's own list is read. Property types other than
// text and integer give an empty string.
std::string DlgDocument::PropText(DlgObject* obj, const prop_def* def, int* mark) {
  if (mark) *mark = 0;
  if (!obj || !def) return "";
  if (def->kind == PROP_KIND_NATIVE && def->native == PROP_NATIVE_NAME) return obj->Name();
  DlgPropValue* v = obj->Props().FindByName(def->name, def->index);
  if (!v) return "";
  if (v->Val().type == VAL_TEXT) return v->Val().data.text ? v->Val().data.text : "";
  if (v->Val().type == VAL_INT) {
    char buf[16];
    // 16 bytes hold any int32 in "%d", at most 11 characters and the terminator.
    std::snprintf(buf, sizeof buf, "%d", v->Val().data.num);
    return buf;
  }
  return "";
}
