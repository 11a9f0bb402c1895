/*
 * Keeps the document's registered views free of duplicates, and finds or closes the views showing
 * an anchor by comparing each view's anchor pointer.
 */
#include "workbench/dialogs/document/dlgdocviews.h"

#include <algorithm>

#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/sysassert.h"

void DlgDocViews::Add(DlgView* view) {
  SYS_ASSERT(view);
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void DlgDocViews::Remove(DlgView* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

DlgView* DlgDocViews::Showing(const DlgAnchor* anchor) const {
  DlgView* found = nullptr;
  for (DlgView* v : views_) {
    if (v->Anchor() == anchor) found = v;
  }
  return found;
}

void DlgDocViews::CloseShowing(const DlgAnchor* anchor) const {
  // Loops over a copy because Close may remove the view from views_, which would invalidate this
  // loop's iterators.
  const std::vector<DlgView*> views = views_;
  for (DlgView* v : views) {
    if (v->Anchor() == anchor) v->Close();
  }
}
