// The designer's windows as the notifier and the other windows reach them:
// the window document of a dialog file with its frames and cross-reference
// entries, the palette and the property grid, each through what it answers,
// and what a canvas view reports to the window document that made it.
// The windows implement these (CDlgDocWin, DlgXrefDoc, CDlgPaletteView,
// CDlgPropView), and DlgWindows hands the notifier the single docking
// windows (DlgPanels), so that no window needs another's class to tell it
// something.
//
// What the notifier tells a window, and what a canvas view reports to its
// window document, has a default that does nothing, as the operations of
// DlgDocNotify have: a window answers what it shows, and a caller names the
// contract here, not a window. So the calls run one way: the notifier tells
// the windows and knows none of them, a canvas view tells its notifier and
// its sink and knows no window document, and the window document makes,
// finds and closes its views. What a frame asks of its window document,
// the window document answers.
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
  virtual void Add(DlgObject* /*obj*/) {}
  // Selects the object's item (null: the document's node).
  virtual void Select(DlgObject* /*obj*/) {}
  // Removes the object's item and those below it.
  virtual void Remove(DlgObject* /*obj*/) {}
  // The object is being destroyed.
  virtual void Gone(DlgObject* /*obj*/) {}
  // Repaints the object's item (null: the document's node).
  virtual void Redraw(DlgObject* /*obj*/) {}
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
  virtual void SyncFromModel() {}
  virtual void UpdateViews() {}
  // Brings the document's first window to the front.
  virtual void Activate() {}
  // The canvas of the view that shows the anchor, brought to the front (a
  // new frame when there is none); null when none.
  virtual DlgEditCanvas* OpenAnchorView(DlgAnchor* /*anchor*/) { return nullptr; }
  // The designer's notifier, through which the document's cross-reference
  // entries reach the palette and the property grid; null when there is
  // none (any more).
  virtual DlgWinNotify* Notify() const { return nullptr; }
  // The document's cross-reference entries (null until opened or made).
  virtual DlgXrefEntries* XrefEntries() const { return nullptr; }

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
  virtual void SetDialog(DlgRootAnchor* /*pDlgRoot*/, DlgAnchor* /*pDlgAnchor*/) {}
  // The document goes.
  virtual void ForgetDialog(CDlgEditDoc* /*doc*/) {}
  // Objects of the document came or went.
  virtual void ObjectsChanged(CDlgEditDoc* /*doc*/) {}
  // The document's title changed.
  virtual void TitleChanged(CDlgEditDoc* /*doc*/) {}
};

// The property grid.
class DlgGridWindow {
 public:
  virtual ~DlgGridWindow() = default;
  // The object shown, or null.
  virtual DlgObject* Object() const { return nullptr; }
  // Shows the object (nothing when it is shown already).
  virtual void SetObject(CDlgEditDoc* /*doc*/, DlgObject* /*obj*/) {}
  // Shows no object: the window stays, empty.
  virtual void ShowNothing() {}
  // Repaints the values.
  virtual void Refresh() {}
  // The object's property is made visible and, with `select`, selected.
  virtual void ShowProperty(DlgObject* /*obj*/, const prop_def* /*def*/, bool /*select*/) {}
  // The object goes: the window closes when it shows it.
  virtual void ObjectRemoved(DlgObject* /*obj*/) {}
  virtual void ForgetDocument(CDlgEditDoc* /*doc*/) {}
  // The user asked for the properties: the grid's window comes to the
  // front and takes the keys, on its first row when none is chosen.
  virtual void TakeKeys() {}
};

// The single docking windows while they are open; with `open`, opened when
// they are not.
class DlgPanels {
 public:
  virtual ~DlgPanels() = default;
  virtual DlgPaletteWindow* PaletteWindow(bool /*open*/) { return nullptr; }
  virtual DlgGridWindow* GridWindow(bool /*open*/) { return nullptr; }
};

// What a canvas view reports to the window document that made it and hands
// itself down to the view (CDlgDocWin::MakeView); the view knows no window
// document.
class DlgEditViewSink {
 public:
  virtual ~DlgEditViewSink() = default;
  // The view took the focus: the frames are numbered again.
  virtual void ViewFocused() {}
  // Window New in the view: another frame on the view's dialog.
  virtual void OpenNewWindow(DlgAnchor* /*anchor*/) {}
  // The view saved the model (File Save, Save As): the captions follow.
  virtual void ViewSaved() {}
};
