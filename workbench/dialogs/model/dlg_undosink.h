// What the model tells of its changes to whoever keeps their history. The
// document hands its root anchor one (DlgRootAnchor::SetUndoSink; the undo
// history of undo/dlg_undo.h implements it); a root anchor without one
// records nothing.
//
// The root anchor runs the undo bracket (BeginUndo, EndUndo, ClearRedo, Undo,
// Redo) and asks the sink for the lists' part of each step. The model's own
// operations report their changes here while an action is open
// (DlgRootAnchor::IsRecording), each before the change is made, so that the
// sink can take what the object holds then.
#pragma once

#include <cstdint>
#include <functional>

#include "workbench/dialogs/model/dlg_types.h"

class DlgUndoSink {
 public:
  virtual ~DlgUndoSink() = default;

  // The action bracket: opens an action (1, or 0 when one is open), whether
  // one is open, how many changes it holds, and closes it (1 when it made an
  // action of them, 0 when none was open or nothing was recorded).
  virtual int BeginAction() = 0;
  virtual bool InAction() const = 0;
  virtual int32_t Recorded() const = 0;
  virtual int EndAction() = 0;
  // Forgets what redo would have replayed.
  virtual void ClearRedo() = 0;
  // Forgets everything: the root anchor is going.
  virtual void Clear() = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  // Replays the last action of the undo (redo) list backwards (forwards)
  // and keeps it on the other list; `was_modified` is the document's flag
  // before, which keeps the state last saved known.
  virtual void ReplayUndo(bool was_modified) = 0;
  virtual void ReplayRedo(bool was_modified) = 0;
  // Forgets the oldest change of the undo list: false when it is empty;
  // `*closed_action` says whether it closed an action.
  virtual bool DropOldest(bool* closed_action) = 0;
  // Calls `fn` with each object the history holds out of the dialogs.
  virtual void ForEachHeld(const std::function<void(const DlgObject*)>& fn) const = 0;

  // The model's changes. An object moved, into another parent (after
  // `new_sibling` there, null parents when it keeps its own) or not.
  virtual void ObjectMoved(DlgObject* obj, DlgObject* old_parent, DlgObject* old_sibling, DlgObject* new_parent,
                           DlgObject* new_sibling, const DlgRect& old_rect, const DlgRect& new_rect) = 0;
  // An object put elsewhere in the tree (Reorder's arguments).
  virtual void ObjectReordered(DlgObject* obj, DlgObject* old_parent, DlgObject* old_sibling, DlgObject* new_parent,
                               DlgObject* new_sibling) = 0;
  virtual void ObjectResized(DlgObject* obj, const DlgRect& old_rect, const DlgRect& new_rect) = 0;
  // An object linked into a dialog.
  virtual void ObjectAdded(DlgObject* obj) = 0;
  // Takes an object out of its dialog and keeps it for undo; `quiet`: its
  // dialog is not brought up (a change that follows another).
  virtual void TakeObject(DlgObject* obj, bool quiet) = 0;
};
