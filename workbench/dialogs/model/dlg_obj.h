// One node of a dialog's object tree. The dialog itself is the root object;
// every control and group below it is a child. A plain object has no
// children; DlgContainer (dlg_container.h) holds a chain of them.
//
// The object keeps its place in the tree (id, anchor, parent and siblings)
// and owns the rest in parts, each with its own header: the geometry
// (DlgObjGeometry: the rectangle and the unit arithmetic), the flags word
// (DlgObjFlags), the name and looks (DlgObjTexts: window class, text, style,
// font, GUI data, control window), the link to its selection (DlgObjSelLink)
// and what its class and file give it (DlgObjClass: class record, template,
// property values, source lines). The calls below are the object's face;
// they repaint and tell the document around what the parts change.
//
// Geometry: `Rect()` is in pixels relative to the parent's top-left corner.
// Positions count in the parent's units when the object has DLG_F_POS_UNITS,
// sizes when it has DLG_F_SIZE_UNITS; a root takes its position unit from
// the root anchor's default units and its size unit from itself.
//
// Broken invariants are fatal checks (SYS_ASSERT).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/dlg_objclass.h"
#include "workbench/dialogs/model/dlg_objflags.h"
#include "workbench/dialogs/model/dlg_objgeometry.h"
#include "workbench/dialogs/model/dlg_objsellink.h"
#include "workbench/dialogs/model/dlg_objtexts.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/dialogs/model/dlg_types.h"

// Link modes of Link.
enum : int { DLG_LINK_FIRST_CHILD = 0, DLG_LINK_LAST_CHILD = 1, DLG_LINK_BEFORE = 2, DLG_LINK_AFTER = 3 };

// What Draw hands to the painting layer.
class DlgPainter {
 public:
  virtual ~DlgPainter() = default;
  // Paints one object at its canvas rectangle; `paint` is the draw switch.
  virtual void DrawObject(DlgObject* obj, const DlgRect& canvas, const DlgRect& clip, bool paint) = 0;
};

class DlgObject {
 public:
  // A new object linked to `ref` by `mode`; a null name is fatal.
  DlgObject(DlgAnchor* anchor, DlgObject* ref, int mode, const char* name);
  // A new object made from `src` (its template object, class record, styles,
  // font, window class, text, flags and geometry in units), linked to `ref`
  // by `mode`, named `name` or the source's name.
  DlgObject(const DlgObject& src, DlgAnchor* anchor, DlgObject* ref, int mode, const char* name);
  DlgObject(const DlgObject&) = delete;
  DlgObject& operator=(const DlgObject&) = delete;

  // The operations a kind of object overrides.
  virtual void SetAnchor(DlgAnchor* anchor);
  virtual ~DlgObject();
  virtual DlgObject* Clone(DlgAnchor* anchor, DlgObject* ref, int mode, const char* name) const;
  virtual void InstantiateChildren(DlgAnchor* anchor, DlgObject* new_parent);
  // This child of a template copied into an object made from the template,
  // linked at `ref` by `mode`: it takes this child as its template and is
  // selectable and not deletable.
  DlgObject* CloneAsTemplateChild(DlgAnchor* anchor, DlgObject* ref, int mode);
  virtual DlgObject* GetHead() const { return nullptr; }
  virtual DlgObject* GetTail() const { return nullptr; }
  virtual void SetHead(DlgObject* obj);
  virtual void SetTail(DlgObject* obj);
  virtual bool IsContainer() const { return false; }
  virtual void MoveTo(const DlgRect& canvas);
  virtual int32_t GetUnitX() const { return 1; }
  virtual int32_t GetUnitY() const { return 1; }
  // Stores the units for the children; false for a unit below 1.
  virtual bool SetUnit(int32_t x, int32_t y);
  // Takes the geometry from the geometry properties (once, until
  // ResetGeometryTaken); with `recurse` the children's too.
  virtual void ApplyGeometryProps(bool recurse);
  virtual void DestroyCtrlWnd();
  virtual void Draw(DlgPainter& painter, const DlgRect& canvas, const DlgRect& clip, bool paint);
  virtual void DrawTracker(DlgDC* dc);
  // The object a dotted path names, starting at this object's name.
  virtual DlgObject* FindByPath(const char* path);
  virtual DlgObject* HitTest(const DlgRect& canvas, DlgPoint point);
  virtual DlgObject* FindById(uint32_t id);
  virtual DlgObject* FindDropTarget(const DlgRect& canvas, const DlgObject* moved, const DlgRect& rect);
  virtual void SelectInRect(const DlgRect* rect);
  virtual void Deselect();
  // Deletes the selected objects below this one (see TakeIfSelected).
  virtual void DeleteSelectedChildren();
  virtual bool SyncSelection();
  virtual void SyncTracker();
  virtual bool ApplyTrackerResize();
  // Deletes the temporary objects below this one (DLG_F_TEMPORARY): each
  // owner deletes its own children.
  virtual void DeleteTemporaryChildren();
  virtual void ListInXref();

  // Links.
  void Link(DlgObject* ref, int mode);
  void Unlink();
  // Gives a root object and its tree another anchor.
  void Reanchor(DlgAnchor* anchor);
  // Moves the object after `sibling`, or first under `new_parent`; false
  // when refused.
  bool Reorder(DlgObject* new_parent, DlgObject* sibling);
  // Puts the object back after `sibling`, or first under `new_parent`, as
  // an undo or redo does: the place held when the step was made, so only a
  // place inside the object itself is refused (false). A user's checks may
  // not hold halfway through a step's replay (the copies of a template's
  // child come back before the child does).
  bool PutBack(DlgObject* new_parent, DlgObject* sibling);

  // Names.
  // False (and the name kept) when CheckName refuses `name`.
  bool SetName(const char* name);
  // Whether `name` may name this object: unique among its siblings, among
  // the children of its parent's templates, and among the children of every
  // object made from its parent.
  bool CheckName(const char* name) const;
  // The same for this object as a child of `parent` (null: as a root).
  bool CheckNameUnder(const DlgObject* parent, const char* name) const;
  bool NamesEqual(const char* a, const char* b) const;
  std::string GetPath() const;
  // Whether this object is `outer` or lies inside it.
  bool IsWithin(const DlgObject* outer) const;
  std::string GetDisplayName() const;

  // Other fields.
  void SetClassRec(const classrec* cls);
  void SetTemplate(DlgObject* tmpl);
  void SetTracker(DlgSelection* tracker);
  void SetWndClass(const char* wc);
  void SetText(const char* text);
  void SetStyle(uint32_t style) { texts_.SetStyle(style); }
  // The whole flags word, as a test's fixture builds a state; the designer
  // changes flags through the operations below, which say why.
  void SetFlags(uint32_t flags) { flags_.SetWord(flags); }
  // Applies GUI modifiers: resets the control window, sets
  // DLG_F_GUI_APPLIED, takes the window class and the GUI data (the font),
  // then clears the styles and designer flags the modifiers clear and sets
  // those they set.
  void SetGuiInfo(const gui_info* info);
  bool IsShown() const;
  // Makes the object's selection (the document's kind of selection; the
  // basic one without a document); false when it is selected already or
  // cannot be.
  bool Select();
  // The selection takes the object out of the tree: false when it is not
  // selected or is a template's child; true when it went, either into the
  // undo record that keeps it, or into `doomed`, for the caller (the
  // object's owner: its parent container or its anchor) to delete.
  bool TakeIfSelected(std::unique_ptr<DlgObject>* doomed);

  // Flag changes, each for its reason.
  // Shown or hidden (the user's toggle, a "visible" value).
  void SetShown(bool shown) { flags_.Set(DLG_F_SHOWN, shown); }
  // The palette's item of the object is expanded or collapsed.
  void SetExpanded(bool expanded) { flags_.Set(DLG_F_EXPANDED, expanded); }
  // Position or size counted in the parent's units.
  void SetPosUnits(bool on) { flags_.Set(DLG_F_POS_UNITS, on); }
  void SetSizeUnits(bool on) { flags_.Set(DLG_F_SIZE_UNITS, on); }
  // The attachment of the horizontal or vertical edges (one of the
  // DLG_F_HATTACH_* or DLG_F_VATTACH_* values; 0: none).
  void SetHAttach(uint32_t attach) { flags_.SetHAttach(attach); }
  void SetVAttach(uint32_t attach) { flags_.SetVAttach(attach); }
  // The next ApplyGeometryProps takes the geometry properties again.
  void ResetGeometryTaken() { flags_.Set(DLG_F_GEOMETRY_TAKEN, false); }
  // The object's GUI information is to be applied again (a value it
  // depends on changed, or it was applied before the load set the rest).
  void ResetGuiApplied() { flags_.Set(DLG_F_GUI_APPLIED, false); }
  // Made from a copy of a template's child, the object is no copy itself:
  // a save writes it as an object of its own.
  void ClearTemplateChild() { flags_.Set(DLG_F_TEMPLATE_CHILD, false); }
  // What a load's creation gives the object: the roles in `set`, without
  // those in `clear`.
  void TakeCreateFlags(uint32_t set, uint32_t clear) { flags_.TakeCreate(set, clear); }
  // An object the user placed from a template or class default: none of
  // their roles, selectable and shown.
  void BecomePlaced() { flags_.BecomePlaced(); }

  uint32_t Id() const { return id_; }
  DlgAnchor* Anchor() const { return anchor_; }
  DlgRootAnchor* RootAnchor() const;
  DlgObject* Parent() const { return parent_; }
  DlgSelection* Tracker() const { return sel_.Tracker(); }
  DlgObject* TemplateObject() const { return class_.Template(); }
  const char* Name() const { return texts_.Name().c_str(); }
  const classrec* ClassRec() const { return class_.ClassRec(); }
  const char* ClassName() const { return class_.ClassName(); }
  DlgPropList& Props() { return class_.Props(); }
  const DlgPropList& Props() const { return class_.Props(); }
  const DlgRect& Rect() const { return geometry_.Rect(); }
  // The window class and text; null when the object has none.
  const char* WndClass() const { return texts_.WndClass(); }
  uint32_t Style() const { return texts_.Style(); }
  uint32_t FontId() const { return texts_.FontId(); }
  const char* Text() const { return texts_.Text(); }
  // The plug-in's GUI data the object was last given (not owned).
  void* GuiData() const { return texts_.GuiData(); }
  // What the plug-in's GUI modifiers made of the object (DlgGuiState).
  DlgGuiState Gui() const { return texts_.Gui(flags_.GuiBits()); }
  // Takes a state back; when it differs, the control window goes (the view
  // makes it anew) and the object is repainted.
  void SetGui(const DlgGuiState& state);
  // The live control window the windowed layer made for the object (null:
  // none); the object owns it.
  DlgCtrlWnd* CtrlWnd() const { return texts_.CtrlWnd(); }
  // Takes a new control window; the old one (and, for a container, its
  // children's) goes first.
  void SetCtrlWnd(std::unique_ptr<DlgCtrlWnd> wnd);
  uint32_t Flags() const { return flags_.Word(); }
  bool HasFlag(uint32_t mask) const { return flags_.Has(mask); }
  // Source lines of the opening and the closing (0: none).
  int32_t FirstLine() const { return class_.FirstLine(); }
  int32_t LastLine() const { return class_.LastLine(); }
  void SetLines(int32_t first, int32_t last) { class_.SetLines(first, last); }

  // Geometry in units.
  int32_t PosUnitX() const;
  int32_t PosUnitY() const;
  int32_t SizeUnitX() const;
  int32_t SizeUnitY() const;
  int32_t ToUnitX(int32_t px) const;
  int32_t ToPixelX(int32_t u) const;
  int32_t ToUnitY(int32_t px) const;
  int32_t ToPixelY(int32_t u) const;
  int32_t SizeToUnitX(int32_t px) const;
  int32_t SizeToPixelX(int32_t u) const;
  int32_t SizeToUnitY(int32_t px) const;
  int32_t SizeToPixelY(int32_t u) const;
  int32_t GetX() const { return ToUnitX(Rect().left); }
  int32_t GetY() const { return ToUnitY(Rect().top); }
  int32_t GetWidth() const { return SizeToUnitX(Rect().right - Rect().left); }
  int32_t GetHeight() const { return SizeToUnitY(Rect().bottom - Rect().top); }
  void GetGeometry(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
  void SetGeometry(int32_t x, int32_t y, int32_t w, int32_t h);
  // Whether a geometry value in units (`native`: PROP_NATIVE_XLEFT to
  // PROP_NATIVE_HEIGHT) is one the model holds: its pixels within half the
  // coordinate limit, so that a place and a size together stay within it.
  // A value that does not fit is refused, never cut to fit.
  bool GeometryFits(int32_t native, int64_t value) const;
  DlgRect GetCanvasRect() const;
  // Snaps and stores a canvas rectangle; true when snapping changed it (the
  // snapped one is written back).
  bool MoveRect(DlgRect* canvas, const DlgRect* old);
  void StoreGeometryProps();
  // Checks a tracker's proposed canvas rectangle against the children; true
  // when it stands, else false with the corrected one written back.
  bool AdjustTrackerRect(DlgRect* proposed, int handle);
  int32_t DefaultWidth() const;
  // The width (or height) in size units that a load gives the object for a
  // size of 0, which stands for none: from its two edges when it holds
  // both, else its default width (one unit high).
  int32_t SizeForNone(bool width) const;

  // The siblings before and after the object under its parent (null at
  // either end and for a root); Link and Unlink keep them.
  DlgObject* Prev() const { return prev_; }
  DlgObject* Next() const { return next_; }

  // Invalidates the object's canvas area in the anchor's view and adds it
  // to the update hint (only while the anchor has a view).
  void Invalidate() const;
  // Tells the document that the object changed (only while the anchor has
  // a view).
  void NotifyChanged();

 private:
  // The units the object's geometry counts in (0 where it counts in
  // pixels).
  DlgObjUnits Units() const;
  // Takes the object out and links it after `sibling` or first under
  // `new_parent`, keeping its geometry; marks the document modified.
  void Relink(DlgObject* new_parent, DlgObject* sibling);
  void Init(DlgAnchor* anchor, const char* name);
  // Whether a child of `parent` other than this one is called `name`.
  bool ChildNamed(const DlgObject* parent, const char* name) const;
  // Whether an object in the chain from `tree` (or below it) made from
  // `parent` has a child other than this one called `name`.
  bool NameTakenInInstances(const DlgObject* parent, const DlgObject* tree, const char* name) const;

  uint32_t id_;
  DlgAnchor* anchor_ = nullptr;
  DlgObject* parent_ = nullptr;
  DlgObject* prev_ = nullptr;
  DlgObject* next_ = nullptr;
  DlgObjGeometry geometry_;
  DlgObjFlags flags_;
  DlgObjTexts texts_;
  DlgObjSelLink sel_;
  DlgObjClass class_;
};

// Takes the object handle of the plug-in interface apart (a null `data` is
// fatal).
DlgObject* DlgObject_FromHandle(obj_hndl h);
obj_hndl DlgObject_Handle(DlgObject* obj);
