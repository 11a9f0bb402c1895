// A dialog object's link to its selection, the tracker: at most one, made
// through the document's selection maker (or a basic DlgSelection), which
// links itself in here as it is made and out as it goes. The object deletes
// it when it is deselected or goes itself. Part of DlgObject.
#pragma once

class DlgObject;
class DlgSelection;

class DlgObjSelLink {
 public:
  DlgSelection* Tracker() const { return tracker_; }
  // Takes `tracker` (null: none), which must be a selection of `owner`
  // (else a fatal check).
  void Set(const DlgObject* owner, DlgSelection* tracker);
  // Deletes the selection; it unlinks itself.
  void Drop();

 private:
  DlgSelection* tracker_ = nullptr;
};
