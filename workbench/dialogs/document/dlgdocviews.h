// The designer views registered with a dialog document (not owned: the
// windows register theirs and take them out as they go), each showing one
// anchor of the model. Part of CDlgEditDoc, which opens a view through its
// notifier when none shows an anchor.
#pragma once

#include <vector>

class DlgAnchor;
class DlgView;

class DlgDocViews {
 public:
  const std::vector<DlgView*>& All() const { return views_; }
  // Registers `view` once (a view registered already stays where it is).
  void Add(DlgView* view);
  void Remove(DlgView* view);
  // The view that shows `anchor` (the last registered when several do), or
  // null.
  DlgView* Showing(const DlgAnchor* anchor) const;
  // Closes every view that shows `anchor` (a view may take itself out as
  // it closes).
  void CloseShowing(const DlgAnchor* anchor) const;

 private:
  std::vector<DlgView*> views_;
};
