/*
 * Passes the dialog documents' notifications on to the windows. Each call finds its target either
 * through the model's window document (DlgDocWindow::Of) or through the palette and grid the
 * panels provide, and it does nothing when the target is absent. The object installs itself as the
 * designer's notifier on construction and hands back the earlier one on destruction. Status texts
 * are kept and passed to ShowStatus, which does nothing unless overridden. The wait cursor is kept
 * as a count of Qt override cursors.
 */
#include "workbench/dialogs/view/dlgwinnotify.h"

#include <QApplication>
#include <QCursor>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/editing/dlg_editcanvas.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/view/dlgwinparts.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwdocument.h"

namespace {

// Null when the model has no window document or the window document has no entries yet.
DlgXrefEntries* XrefOf(CDlgEditDoc* doc) {
  DlgDocWindow* d = DlgDocWindow::Of(doc);
  return d ? d->XrefEntries() : nullptr;
}

}  // namespace

// previous_ keeps what SetNotify returns, and the destructor hands it back.
DlgWinNotify::DlgWinNotify(DlgDesigner& designer) : designer_(designer), previous_(designer.SetNotify(this)) {}

// If the previous notifier was this object itself, null is installed, so the designer is never
// left pointing at a destroyed notifier.
DlgWinNotify::~DlgWinNotify() { designer_.SetNotify(previous_ == this ? nullptr : previous_); }

// Without panels there is no palette or grid, even when open is true.
DlgPaletteWindow* DlgWinNotify::Palette(bool open) const { return panels_ ? panels_->PaletteWindow(open) : nullptr; }
DlgGridWindow* DlgWinNotify::Grid(bool open) const { return panels_ ? panels_->GridWindow(open) : nullptr; }

void DlgWinNotify::ShowStatus(const char*, bool) {}

void DlgWinNotify::StatusText(const char* text) {
  // A null text is stored as empty, but ShowStatus still receives the original, possibly null,
  // pointer.
  last_status_ = text ? text : "";
  ShowStatus(text, false);
}

void DlgWinNotify::StatusError(const char* text) {
  last_status_ = text ? text : "";
  ShowStatus(text, true);
}

void DlgWinNotify::WaitCursor(bool on) {
  // Without a QApplication the call is ignored and the depth does not change.
  if (!qApp) return;
  if (on) {
    ++wait_depth_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (wait_depth_ > 0) {
    --wait_depth_;
    QApplication::restoreOverrideCursor();
  }
}

void DlgWinNotify::UpdateViews(CDlgEditDoc* doc) {
  if (DlgDocWindow* d = DlgDocWindow::Of(doc)) d->UpdateViews();
}

void DlgWinNotify::TitleChanged(CDlgEditDoc* doc) {
  if (DlgDocWindow* d = DlgDocWindow::Of(doc)) d->SyncFromModel();
  if (DlgPaletteWindow* p = Palette()) p->TitleChanged(doc);
}

// The captions and the palette's title follow first; then the tree repaints the document's own
// node (null object).
void DlgWinNotify::XrefModified(CDlgEditDoc* doc) {
  TitleChanged(doc);
  if (DlgXrefEntries* x = XrefOf(doc)) x->Redraw(nullptr);
}

// The palette relists the document's objects after each add, remove or destroy.
void DlgWinNotify::XrefAdd(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefEntries* x = XrefOf(doc)) x->Add(obj);
  if (DlgPaletteWindow* p = Palette()) p->ObjectsChanged(doc);
}

void DlgWinNotify::XrefSelect(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefEntries* x = XrefOf(doc)) x->Select(obj);
}

void DlgWinNotify::XrefRemove(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefEntries* x = XrefOf(doc)) x->Remove(obj);
  if (DlgPaletteWindow* p = Palette()) p->ObjectsChanged(doc);
}

void DlgWinNotify::ObjectDestroyed(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefEntries* x = XrefOf(doc)) x->Gone(obj);
  if (DlgPaletteWindow* p = Palette()) p->ObjectsChanged(doc);
}

// Both windows drop what they hold of the document; neither is opened to do so.
void DlgWinNotify::DocumentRemoved(CDlgEditDoc* doc) {
  if (DlgPaletteWindow* p = Palette()) p->ForgetDialog(doc);
  if (DlgGridWindow* g = Grid()) g->ForgetDocument(doc);
}

void DlgWinNotify::ActivateDocument(CDlgEditDoc* doc) {
  if (DlgDocWindow* d = DlgDocWindow::Of(doc)) d->Activate();
}

DlgView* DlgWinNotify::OpenAnchorView(CDlgEditDoc* doc, DlgAnchor* anchor) {
  DlgDocWindow* d = DlgDocWindow::Of(doc);
  return d ? d->OpenAnchorView(anchor) : nullptr;
}

CDlgEditDoc* DlgWinNotify::OpenDocument(const char* path, const FwOpenRequest& request) {
  // Without a template (windows without an application) the base notifier handles it.
  if (!template_) return DlgDocNotify::OpenDocument(path, request);
  // The template returns an FwDocument; a result that is not a DlgDocWindow counts as failure.
  auto* d = dynamic_cast<DlgDocWindow*>(template_->OpenDocument(path, request));
  return d ? d->Model() : nullptr;
}

// Only an already open grid is updated. A null object just refreshes it, and a def also selects
// that property.
void DlgWinNotify::ShowProperties(CDlgEditDoc* doc, DlgObject* obj, const prop_def* def) {
  DlgGridWindow* g = Grid();
  if (!g) return;
  if (!obj) {
    g->Refresh();
    return;
  }
  g->SetObject(doc, obj);
  if (def) g->ShowProperty(obj, def, true);
}

void DlgWinNotify::ObjectRemoved(CDlgEditDoc*, DlgObject* obj) {
  if (DlgGridWindow* g = Grid()) g->ObjectRemoved(obj);
}

void DlgWinNotify::PropertiesChanged(CDlgEditDoc*, DlgObject* obj, int) {
  DlgGridWindow* g = Grid();
  // Refreshes only for a change to the shown object, or for a null object, which stands for any.
  if (g && (!obj || obj == g->Object())) g->Refresh();
}

void DlgWinNotify::ViewFocused(CDlgEditDoc* doc, DlgAnchor* anchor, DlgObject* primary) {
  DlgPaletteWindow* p = Palette();
  if (p && doc && anchor) p->SetDialog(&doc->Root(), anchor);
  // The grid follows the view that has the focus: an object of another
  // dialog (or another file) gives way to this view's selected object, or
  // to nothing, so that what is typed there changes what the user sees.
  DlgGridWindow* g = Grid();
  DlgObject* shown = g ? g->Object() : nullptr;
  // Nothing changes when the grid shows nothing, when the focus has no dialog, or when the shown
  // object already belongs to this dialog.
  if (!shown || !anchor || shown->Anchor() == anchor) return;
  if (primary)
    g->SetObject(doc, primary);
  else
    g->ShowNothing();
}

void DlgWinNotify::PrimaryChanged(CDlgEditDoc* doc, DlgObject* obj) {
  DlgGridWindow* g = Grid();
  // Unlike EditProperties, a closed grid stays closed.
  if (g && obj) g->SetObject(doc, obj);
}

void DlgWinNotify::EditProperties(CDlgEditDoc* doc, DlgObject* obj) {
  // Grid(true) opens the grid when it is not open.
  DlgGridWindow* g = Grid(true);
  if (!g) return;
  g->SetObject(doc, obj);
  // The user asked for the object's properties: the keys go to the grid.
  g->TakeKeys();
}

void DlgWinNotify::OpenPalette(CDlgEditDoc* doc, DlgAnchor* anchor) {
  // doc->Root() is called without a check, so doc must not be null here.
  if (DlgPaletteWindow* p = Palette(true)) p->SetDialog(&doc->Root(), anchor);
}

void DlgWinNotify::FileProperties(CDlgEditDoc* doc) {
  if (!doc) return;
  doc->FileProperties();
}
