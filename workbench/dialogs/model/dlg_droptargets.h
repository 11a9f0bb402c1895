// The containers a drag can drop into, taken from the dialog once when a
// drag starts: a step asks them for the target under a dragged object
// instead of walking every object of the dialog, so a step costs the
// containers it passes, not the dialog's objects. The answers are
// DlgAnchor::FindDropTarget's; they hold while the dialog does not change
// (every change of the dialog ends a drag first), so a list lives for one
// drag only.
#pragma once

#include <vector>

#include "workbench/dialogs/model/dlg_obj.h"

class DlgAnchor;

class DlgDropTargets {
 public:
  // Takes the containers of the anchor's dialog (none without a root).
  explicit DlgDropTargets(DlgAnchor* anchor);

  // The innermost shown container whose canvas rectangle contains `rect`,
  // the later of two siblings first, never `moved` or one inside it; null
  // when `rect` leaves the dialog.
  DlgObject* Find(const DlgObject* moved, const DlgRect& rect) const;

 private:
  struct Target {
    DlgObject* obj;
    DlgRect canvas;
    bool searchable;               // shown, or the dialog itself
    std::vector<size_t> children;  // containers among its children, last child first
  };

  size_t Add(DlgObject* obj, const DlgRect& canvas);
  DlgObject* FindIn(size_t at, const DlgObject* moved, const DlgRect& rect) const;

  std::vector<Target> targets_;  // the dialog's root first
};
