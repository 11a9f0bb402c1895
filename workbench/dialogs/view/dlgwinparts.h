// The designer's windows as the notifier and the other windows reach them:
// the window document of a dialog file with its frames and cross-reference
// entries, the palette and the property grid, each through what it answers.
// The windows implement these (CDlgDocWin, DlgXrefDoc, CDlgPaletteView,
// CDlgPropView), and DlgWindows hands the notifier the single docking
// windows (DlgPanels), so that no window needs another's class to tell it
// something.
#pragma once

// The status prompt of File Properties while a designer window answers
// for it: the command's row belongs to the text editor, whose prompt speaks
// of its own file pages.
inline constexpr const char* DLG_FILE_PROPERTIES_PROMPT =
    "Edit the current file's Properties\nFile Properties (Alt+Enter)";

class CDlgEditDoc;
class DlgAnchor;
class DlgEditCanvas;
class DlgObject;
class DlgRootAnchor;
class DlgWinNotify;
class FwChildFrame;
class FwView;
struct prop_def;

// A document's node and object items in the cross-reference window.
class DlgXrefEntries {
 public:
  virtual ~DlgXrefEntries() = default;
  // An object's item under its parent's.
  virtual void Add(DlgObject* obj) = 0;
  // Selects the object's item (null: the document's node).
  virtual void Select(DlgObject* obj) = 0;
  // Removes the object's item and those below it.
  virtual void Remove(DlgObject* obj) = 0;
  // The object is being destroyed.
  virtual void Gone(DlgObject* obj) = 0;
  // Repaints the object's item (null: the document's node).
  virtual void Redraw(DlgObject* obj) = 0;
};

// The window document around one dialog document model.
class DlgDocWindow {
 public:
  virtual ~DlgDocWindow() = default;
  // The window document of a model among the application's, or null.
  static DlgDocWindow* Of(const CDlgEditDoc* model);

  // The model (null until opened or made).
  virtual CDlgEditDoc* Model() const = 0;
  // The model's title or modified flag changed: the captions follow.
  virtual void SyncFromModel() = 0;
  virtual void UpdateViews() = 0;
  // Brings the document's first window to the front.
  virtual void Activate() = 0;
  // The canvas of the view that shows the anchor, brought to the front (a
  // new frame when there is none); null when none.
  virtual DlgEditCanvas* OpenAnchorView(DlgAnchor* anchor) = 0;
  // The designer's notifier, through which the document's views reach the
  // palette and the property grid; null when there is none (any more).
  virtual DlgWinNotify* Notify() const = 0;
  // The anchor the next designer view of this document shows (taken by the
  // view; null: a new one).
  virtual DlgAnchor* TakeInitialAnchor() = 0;
  virtual void SetInitialAnchor(DlgAnchor* anchor) = 0;
  // The document's cross-reference entries (null until opened or made).
  virtual DlgXrefEntries* XrefEntries() const = 0;

  // What its frames ask. Whether a frame may close (recording the removal
  // of a deleted dialog, asking about unsaved changes when it is the
  // document's last frame).
  virtual bool CanCloseFrame(FwChildFrame* frame) = 0;
  // Numbers the frames per dialog and updates their captions.
  virtual void UpdateFrameCounts() = 0;
  // A frame's number among the windows of its dialog (0: the only one).
  virtual int FrameNumber(const FwChildFrame* frame) const = 0;
  // The dialog a view of the document shows, or null.
  virtual DlgAnchor* AnchorOfView(FwView* view) const = 0;
};

// The object palette.
class DlgPaletteWindow {
 public:
  virtual ~DlgPaletteWindow() = default;
  // Lists the dialog of the anchor.
  virtual void SetDialog(DlgRootAnchor* pDlgRoot, DlgAnchor* pDlgAnchor) = 0;
  // The document goes.
  virtual void ForgetDialog(CDlgEditDoc* doc) = 0;
  // Objects of the document came or went.
  virtual void ObjectsChanged(CDlgEditDoc* doc) = 0;
  // The document's title changed.
  virtual void TitleChanged(CDlgEditDoc* doc) = 0;
};

// The property grid.
class DlgGridWindow {
 public:
  virtual ~DlgGridWindow() = default;
  // The object shown, or null.
  virtual DlgObject* Object() const = 0;
  // Shows the object (nothing when it is shown already).
  virtual void SetObject(CDlgEditDoc* doc, DlgObject* obj) = 0;
  // Shows no object: the window stays, empty.
  virtual void ShowNothing() = 0;
  // Repaints the values.
  virtual void Refresh() = 0;
  // The object's property is made visible and, with `select`, selected.
  virtual void ShowProperty(DlgObject* obj, const prop_def* def, bool select) = 0;
  // The object goes: the window closes when it shows it.
  virtual void ObjectRemoved(DlgObject* obj) = 0;
  virtual void ForgetDocument(CDlgEditDoc* doc) = 0;
  // The user asked for the properties: the grid's window comes to the
  // front and takes the keys, on its first row when none is chosen.
  virtual void TakeKeys() = 0;
};

// The single docking windows while they are open; with `open`, opened when
// they are not.
class DlgPanels {
 public:
  virtual ~DlgPanels() = default;
  virtual DlgPaletteWindow* PaletteWindow(bool open) = 0;
  virtual DlgGridWindow* GridWindow(bool open) = 0;
};
