// The editing operations of a designer view, without windows: what the
// canvas window turns its mouse, keyboard, drop and command events into.
// One canvas shows one anchor (one dialog) of a dialog document and is one
// of the document's views; the window around it draws, scrolls and tracks
// the mouse, and hands the results here.
//
// Every operation that touches the anchor runs with the canvas's drawing
// context (its origin). Status texts and errors go through the document
// (and so through its notifier), questions through the shell's sink.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "workbench/dialogs/model/dlg_droptargets.h"
#include "workbench/dialogs/model/dlg_types.h"
#include "workbench/dialogs/model/dlg_view.h"

class CDlgEditDoc;

// Modifier keys of a mouse event.
enum : unsigned { DLG_KEY_SHIFT = 0x1, DLG_KEY_CTRL = 0x2, DLG_KEY_ALT = 0x4 };

class DlgEditCanvas : public DlgView {
 public:
  // Shows `anchor` of `doc` (null anchor is fatal) and registers with both.
  DlgEditCanvas(CDlgEditDoc* doc, DlgAnchor* anchor);
  ~DlgEditCanvas() override;
  DlgEditCanvas(const DlgEditCanvas&) = delete;
  DlgEditCanvas& operator=(const DlgEditCanvas&) = delete;

  // DlgView.
  DlgDocument* Document() override;
  DlgAnchor* Anchor() override { return m_pAnchor; }
  const DlgPoint* Origin() override { return &origin_; }
  void SelectObject(DlgObject* obj) override;
  void SetCoord(int32_t value, int coord_idx) override;
  void SetObjectCoord(DlgObject* obj, int32_t value, int coord_idx) override;
  void EndMouseAction() override { EndCapture(); }
  void Close() override;

  // Where the root object's 0,0 lies on the canvas.
  void SetOrigin(DlgPoint origin);
  bool Closed() const { return m_pAnchor == nullptr; }
  // The primary (newest) selected object, or null.
  DlgObject* Primary() const;

  // Commands.
  int CanDeleteSelection() const;
  void DeleteSelection();
  void SelectAll();
  void DeselectAll();
  void ToggleVisibility();
  void Undo();
  void Redo();
  // Asks whether the whole dialog may go; 1 for Yes.
  int ConfirmDeleteDialog();

  // The cross-reference window's entry points.
  void DeleteObject(DlgObject* pObj);
  void ToggleHidden(DlgObject* obj);
  void ReorderObject(DlgObject* pObj, DlgObject* parent, DlgObject* insert_after);

  // Mouse: a click selection of an object, a rubber band (a band of 1 pixel
  // or less in either direction is a click at its start), and the press,
  // moves and release of a drag of the selection.
  void ClickSelect(DlgObject* obj, unsigned keys, bool dbl);
  void BandSelect(const DlgRect& band, unsigned keys);
  // 1 when the press armed a drag of the selection; else the caller tracks
  // a band.
  int Press(DlgPoint point, unsigned keys, bool dbl);
  void MouseMove(DlgPoint point);
  // A release without a drag is a click selection with the keys held then.
  void Release(DlgPoint point, unsigned keys = 0);
  // The object under a point (with Alt its parent).
  DlgObject* ObjectAt(DlgPoint point, unsigned keys);

  // Whether a drag of a palette template may come into this canvas at all:
  // a dialog that is not read-only, and a template of this document. Where
  // it may drop is DropTarget's answer as the drag moves.
  bool TakesTemplate(const DlgObject* pTmplObj) const;
  // Drops of a palette template: the container that takes it at the point
  // (null: refused), and the insert itself; 1 when an object was made.
  DlgObject* DropTarget(DlgObject* pTmplObj, DlgPoint point, unsigned keys);
  int Drop(DlgObject* pTmplObj, DlgPoint point, unsigned keys);
  // Makes an object from the template at the point in the container (null:
  // a new dialog); the new object, or null.
  DlgObject* InsertFromTemplate(DlgObject* pTmplObj, DlgPoint point, DlgObject* container);

  // The last double click without Ctrl asked for the property window.
  bool PropertiesRequested() const { return properties_requested_; }

 private:
  void CommitDrag();
  void CancelDrag();
  // Moves a selection by the steps of the drag it has not taken yet, as
  // one step (where a step ends does not depend on the steps before it).
  void CatchUp(DlgSelection* s);
  // A press held across an undo or a redo is neither a click nor a drag
  // any more: the object it pressed may have left the tree.
  void EndCapture();
  // Refuses (status error and beep) to delete objects that other objects
  // in the dialogs are made from: true when refused.
  bool RefuseTemplateInUse(const std::vector<const DlgObject*>& going);
  // Whether the document holds a dialog besides this view's.
  bool HasOtherDialog() const;

  CDlgEditDoc* doc_;
  DlgAnchor* m_pAnchor;
  DlgPoint origin_{0, 0};
  // Drag state.
  DlgObject* drag_obj_ = nullptr;
  DlgPoint last_{0, 0};
  DlgPoint start_{0, 0};
  DlgRect drag_bounds_;
  // How far the drag has moved the selection, and the containers it can
  // drop into, taken when it starts: every change of the dialog ends a
  // drag first (EndCapture). A step moves only the primary selection,
  // whose place the window shows; the others catch up at the release.
  DlgPoint drag_offset_{0, 0};
  std::optional<DlgDropTargets> drag_targets_;
  bool drag_dbl_ = false;
  bool drag_started_ = false;
  bool captured_ = false;
  bool properties_requested_ = false;
};
