// Undo and redo of dialog edits. Every edit leaves a small record; the
// records of one gesture form an action, closed by an ACTION record that
// counts them. The history of a dialog file (DlgUndoHistory) keeps two lists
// of records, the undo list and the redo list (DlgUndoAnchor); the document
// owns it and hands it to its root anchor as the model's undo sink
// (model/dlg_undosink.h), through which the model's operations report their
// changes. Undo takes the last action of
// the undo list, reverses its records from the last to the first and moves
// them, as one action again, to the redo list; redo does the opposite.
//
// The records also keep the document's modified flag exact: each record
// knows whether the document was modified in the state before its change
// (F_MODIFIED_BEFORE), and undoing back to the state last saved makes the
// document not modified again.
//
// Records are made only inside an open group of their list. Undo and redo
// replay through the ordinary editing operations while the root anchor is
// busy, so that those record nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/dlg_defcopy.h"
#include "workbench/dialogs/model/dlg_types.h"
#include "workbench/dialogs/model/dlg_undosink.h"

class DlgUndoHistory;
class DlgUndoItem;

// The geometry values (xleft to height) that an object and every object
// inside it hold of their own, as they are written: a named constant with
// its serial, the source line, the place in the object's list. A move, a
// resize or a typed coordinate writes the numbers its rectangles give;
// their undo and redo put back exactly the values held before.
class DlgHeldGeometry {
 public:
  DlgHeldGeometry() = default;
  // Takes the values of `obj` and the objects inside it.
  explicit DlgHeldGeometry(DlgObject* obj);
  // Gives each object taken exactly the geometry values it held.
  void Restore() const;

 private:
  struct Value {
    DlgDefCopy def;
    prop_val val{};
    int32_t serial = -1;
    int32_t line = 0;
    uint32_t state = 0;
    int place = 0;  // nodes before it in the object's list
    Value() = default;
    Value(const Value& other);
    Value& operator=(const Value&) = delete;
    ~Value();
  };
  struct Held {
    DlgObject* obj;
    std::vector<Value> values;
  };
  std::vector<Held> held_;
};

// The geometry values around one change of an object's rectangles: those
// before it, taken when the record is made, and those after it, taken when
// it is first undone (the history puts the dialog back exactly as it was).
class DlgGeometryChange {
 public:
  explicit DlgGeometryChange(DlgObject* obj) : before_(obj) {}
  // The values before the change, taken earlier by the caller.
  explicit DlgGeometryChange(DlgHeldGeometry before) : before_(std::move(before)) {}
  // Runs a record's step on `obj` in either direction, then gives the
  // objects exactly the values of the side the step went to.
  template <class StepFn>
  void Replay(DlgObject* obj, bool undo, StepFn step) {
    DlgHeldGeometry now(obj);
    step();
    (undo ? before_ : after_).Restore();
    (undo ? after_ : before_) = std::move(now);
  }

 private:
  DlgHeldGeometry before_;
  DlgHeldGeometry after_;
};

// One list of records.
class DlgUndoAnchor {
 public:
  enum : uint32_t { F_MODIFIED_BEFORE = 0x1, F_IN_ACTION = 0x2 };

  DlgUndoAnchor() = default;
  // Deletes every record.
  ~DlgUndoAnchor();
  DlgUndoAnchor(const DlgUndoAnchor&) = delete;
  DlgUndoAnchor& operator=(const DlgUndoAnchor&) = delete;

  // Sets the history that owns the list and its root anchor, once.
  void SetRoot(DlgUndoHistory* owner, DlgRootAnchor* root_anchor);

  // Opens a group: 1, or 0 when one is open already (groups do not nest).
  int BeginAction();
  // Closes the group: 1 when it appended an ACTION record, 0 when no group
  // was open or nothing was recorded in it.
  int EndAction();
  // Deletes every record; the list is "modified before" afterwards.
  void Clear();
  // Moves a record from its list to the tail of this one.
  void Adopt(DlgUndoItem* item);
  // Takes the last record off the list (null when empty): the caller owns it.
  std::unique_ptr<DlgUndoItem> TakeTail();
  // The marking steps that keep the saved state known (see dlg_undo.cpp).
  void MarkAllModified();
  void MarkCleanAtTailGroup();
  void MarkCleanAfterTailGroup();
  bool Test(uint32_t flag) const { return (flags & flag) != 0; }

  DlgUndoHistory* history = nullptr;
  DlgRootAnchor* root = nullptr;
  DlgUndoItem* head = nullptr;
  DlgUndoItem* tail = nullptr;
  int32_t count = 0;  // records appended since BeginAction
  uint32_t flags = F_MODIFIED_BEFORE;
};

// The base of every record. Constructing one appends it to its list.
class DlgUndoItem {
 public:
  enum : uint32_t { F_MODIFIED_BEFORE = 0x1, F_OBJECT_UNLINKED = 0x2, F_AFTER_SIBLING = 0x4 };

  explicit DlgUndoItem(DlgUndoAnchor* anch);
  // Unlinks the record from its list, if it is still on one.
  virtual ~DlgUndoItem();
  DlgUndoItem(const DlgUndoItem&) = delete;
  DlgUndoItem& operator=(const DlgUndoItem&) = delete;

  virtual void UndoAction();
  virtual void RedoAction();
  // Writes the record's trace line ('U', level 2) with the prefix.
  virtual void Log(const char* prefix) = 0;
  virtual int IsAction() const { return 0; }
  // The object the record holds out of the dialog, or null.
  virtual const DlgObject* HeldObject() const { return nullptr; }

  bool Test(uint32_t flag) const { return (flags & flag) != 0; }

  DlgUndoItem* prev = nullptr;
  DlgUndoItem* next = nullptr;
  uint32_t flags = 0;
  DlgUndoAnchor* anchor = nullptr;

 protected:
  // The kind's own step in either direction.
  virtual void Step(bool undo) = 0;
  // The record has been undone (redone): fixes the modified flag and moves
  // the record to the other list.
  void FinishUndo();
  void FinishRedo();
  DlgDocument* Doc() const;
};

class DlgUndoItem_ACTION : public DlgUndoItem {
 public:
  explicit DlgUndoItem_ACTION(DlgUndoAnchor* anch) : DlgUndoItem(anch), history_(anch->history) {}
  // Replays the group this record closes; the record must have been taken
  // off its list first (DlgUndoAnchor::TakeTail).
  void UndoAction() override;
  void RedoAction() override;
  void Log(const char* prefix) override;
  int IsAction() const override { return 1; }
  int32_t count = 0;

 protected:
  void Step(bool) override {}

 private:
  DlgUndoHistory* history_;
};

// A whole dialog added or removed. The step toggles: it removes the anchor
// (closing its views) or makes a new empty one with the same id.
class DlgUndoItem_ANCHOR : public DlgUndoItem {
 public:
  DlgUndoItem_ANCHOR(DlgUndoAnchor* anch, DlgAnchor* dlg_anchor, int linked);
  void Log(const char* prefix) override;
  uint32_t id;
  uint32_t prev_id;

 protected:
  void Step(bool undo) override;
};

// An object inserted or deleted. The step toggles between the object in the
// tree and the object held (and owned) by the record.
class DlgUndoItem_OBJECT : public DlgUndoItem {
 public:
  // With `linked` 0 the object is taken out of the tree at once; its
  // dialog is brought up unless `quiet` (a change that follows another).
  DlgUndoItem_OBJECT(DlgUndoAnchor* anch, DlgObject* object, int linked, bool quiet = false);
  // Deletes an object that the record holds.
  ~DlgUndoItem_OBJECT() override;
  void Log(const char* prefix) override;
  const DlgObject* HeldObject() const override { return Test(F_OBJECT_UNLINKED) ? obj : nullptr; }
  DlgObject* obj;
  DlgObject* place = nullptr;  // preceding sibling (F_AFTER_SIBLING) or parent
  uint32_t anchor_id = 0;

 protected:
  void Step(bool undo) override;

 private:
  void UnlinkObject(bool quiet = false);
  void LinkObject();
};

class DlgUndoItem_PROP : public DlgUndoItem {
 public:
  DlgUndoItem_PROP(DlgUndoAnchor* anch, DlgObject* object, const prop_def* def, const prop_val* old_value,
                   int32_t old_handle, const prop_val* new_value, int32_t new_handle);
  ~DlgUndoItem_PROP() override;
  void Log(const char* prefix) override;
  DlgObject* obj;
  DlgDefCopy def;
  prop_val* old_val = nullptr;  // null: none
  prop_val* new_val = nullptr;
  int32_t old_chdl;
  int32_t new_chdl;
  // Where the object's own value stood in its list before the change and
  // its source line; -1: the object held none (it showed an inherited or a
  // default value, and undo leaves it without one again).
  int old_place = -1;
  int32_t old_line = 0;
  DlgDefCopy old_def;  // the own value's definition (its name in the file)
  // For a place, a size or an attachment: every geometry value of the
  // object and what is inside it around the change (a setting may write or
  // drop the others), which undo and redo put back exactly.
  std::optional<DlgGeometryChange> geometry;
  // What the GUI modifiers had made of the object before the change (its
  // font, say), which undo gives back; redo sets the value again.
  std::optional<DlgGuiState> gui_before;

 protected:
  void Step(bool undo) override;

 private:
  // After the undo's setting: the object's own value exactly as it was.
  void RestoreOwnValue();
};

class DlgUndoItem_ORDER : public DlgUndoItem {
 public:
  DlgUndoItem_ORDER(DlgUndoAnchor* anch, DlgObject* object, DlgObject* old_parent, DlgObject* old_sibling,
                    DlgObject* new_parent, DlgObject* new_sibling);
  void Log(const char* prefix) override;
  DlgObject* obj;
  DlgObject* undo_parent;
  DlgObject* undo_after;
  DlgObject* redo_parent;
  DlgObject* redo_after;

 protected:
  void Step(bool undo) override;
};

class DlgUndoItem_COORD : public DlgUndoItem {
 public:
  DlgUndoItem_COORD(DlgUndoAnchor* anch, DlgObject* object, int idx, int32_t old_value, int32_t new_value);
  void Log(const char* prefix) override;
  DlgObject* obj;
  int coord_idx;
  int32_t old_val;
  int32_t new_val;
  DlgGeometryChange geometry;

 protected:
  void Step(bool undo) override;
};

class DlgUndoItem_MOVE : public DlgUndoItem {
 public:
  DlgUndoItem_MOVE(DlgUndoAnchor* anch, DlgObject* object, DlgObject* old_parent, DlgObject* old_sibling,
                   DlgObject* new_parent, DlgObject* new_sibling, const DlgRect& old_rect, const DlgRect& new_rect);
  void Log(const char* prefix) override;
  DlgObject* obj;
  DlgObject* undo_parent;
  DlgObject* undo_after;
  DlgObject* redo_parent;
  DlgObject* redo_after;
  DlgRect old_rc;
  DlgRect new_rc;
  DlgGeometryChange geometry;

 protected:
  void Step(bool undo) override;
};

class DlgUndoItem_RESIZE : public DlgUndoItem {
 public:
  DlgUndoItem_RESIZE(DlgUndoAnchor* anch, DlgObject* object, const DlgRect& old_rect, const DlgRect& new_rect);
  void Log(const char* prefix) override;
  DlgObject* obj;
  DlgRect old_rc;
  DlgRect new_rc;
  DlgGeometryChange geometry;

 protected:
  void Step(bool undo) override;
};

// The undo and redo lists of one dialog file: the undo sink of its root
// anchor, which runs the bracket around them (DlgRootAnchor::BeginUndo,
// EndUndo, ClearRedo, Undo, Redo). Each change the model reports becomes a
// record in the open action; the editing operations above the model make
// their own records (a property, a typed coordinate, a dialog added or
// removed) in UndoList() the same way.
class DlgUndoHistory : public DlgUndoSink {
 public:
  explicit DlgUndoHistory(DlgRootAnchor* root);
  DlgUndoHistory(const DlgUndoHistory&) = delete;
  DlgUndoHistory& operator=(const DlgUndoHistory&) = delete;

  DlgUndoAnchor& UndoList() { return undo_; }
  DlgUndoAnchor& RedoList() { return redo_; }

  int BeginAction() override { return undo_.BeginAction(); }
  bool InAction() const override { return undo_.Test(DlgUndoAnchor::F_IN_ACTION); }
  int32_t Recorded() const override { return undo_.count; }
  int EndAction() override { return undo_.EndAction(); }
  void ClearRedo() override { redo_.Clear(); }
  void Clear() override;
  bool CanUndo() const override { return undo_.head != nullptr; }
  bool CanRedo() const override { return redo_.head != nullptr; }
  void ReplayUndo(bool was_modified) override;
  void ReplayRedo(bool was_modified) override;
  bool DropOldest(bool* closed_action) override;
  void ForEachHeld(const std::function<void(const DlgObject*)>& fn) const override;

  void ObjectMoved(DlgObject* obj, DlgObject* old_parent, DlgObject* old_sibling, DlgObject* new_parent,
                   DlgObject* new_sibling, const DlgRect& old_rect, const DlgRect& new_rect) override;
  void ObjectReordered(DlgObject* obj, DlgObject* old_parent, DlgObject* old_sibling, DlgObject* new_parent,
                       DlgObject* new_sibling) override;
  void ObjectResized(DlgObject* obj, const DlgRect& old_rect, const DlgRect& new_rect) override;
  void ObjectAdded(DlgObject* obj) override;
  void TakeObject(DlgObject* obj, bool quiet) override;

 private:
  DlgUndoAnchor undo_;
  DlgUndoAnchor redo_;
};
