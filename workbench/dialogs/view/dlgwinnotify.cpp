#include "workbench/dialogs/view/dlgwinnotify.h"

#include <QApplication>
#include <QCursor>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/editing/dlg_editcanvas.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgpalette.h"
#include "workbench/dialogs/view/dlgpropview.h"
#include "workbench/dialogs/view/dlgxref.h"
#include "workbench/framework/fwdoctemplate.h"

namespace {

DlgXrefDoc* XrefOf(CDlgEditDoc* doc) {
  CDlgDocWin* d = CDlgDocWin::Of(doc);
  return d ? d->Xref() : nullptr;
}

}  // namespace

DlgWinNotify::DlgWinNotify(DlgDesigner& designer) : designer_(designer), previous_(designer.SetNotify(this)) {}

DlgWinNotify::~DlgWinNotify() { designer_.SetNotify(previous_ == this ? nullptr : previous_); }

CDlgPaletteView* DlgWinNotify::Palette() const { return CDlgPaletteView::Find(); }
CDlgPropView* DlgWinNotify::Grid() const { return CDlgPropView::Find(); }

void DlgWinNotify::ShowStatus(const char*, bool) {}

void DlgWinNotify::StatusText(const char* text) {
  last_status_ = text ? text : "";
  ShowStatus(text, false);
}

void DlgWinNotify::StatusError(const char* text) {
  last_status_ = text ? text : "";
  ShowStatus(text, true);
}

void DlgWinNotify::WaitCursor(bool on) {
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
  if (CDlgDocWin* d = CDlgDocWin::Of(doc)) d->UpdateAllViews(nullptr);
}

void DlgWinNotify::TitleChanged(CDlgEditDoc* doc) {
  if (CDlgDocWin* d = CDlgDocWin::Of(doc)) d->SyncFromModel();
  if (CDlgPaletteView* p = Palette()) p->TitleChanged(doc);
}

void DlgWinNotify::XrefModified(CDlgEditDoc* doc) {
  TitleChanged(doc);
  if (DlgXrefDoc* x = XrefOf(doc)) x->Redraw(nullptr);
}

void DlgWinNotify::XrefAdd(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefDoc* x = XrefOf(doc)) x->Add(obj);
  if (CDlgPaletteView* p = Palette()) p->ObjectsChanged(doc);
}

void DlgWinNotify::XrefSelect(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefDoc* x = XrefOf(doc)) x->Select(obj);
}

void DlgWinNotify::XrefRemove(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefDoc* x = XrefOf(doc)) x->Remove(obj);
  if (CDlgPaletteView* p = Palette()) p->ObjectsChanged(doc);
}

void DlgWinNotify::ObjectDestroyed(CDlgEditDoc* doc, DlgObject* obj) {
  if (DlgXrefDoc* x = XrefOf(doc)) x->Gone(obj);
  if (CDlgPaletteView* p = Palette()) p->ObjectsChanged(doc);
}

void DlgWinNotify::DocumentRemoved(CDlgEditDoc* doc) {
  if (CDlgPaletteView* p = Palette()) p->ForgetDialog(doc);
  if (CDlgPropView* g = Grid()) g->ForgetDocument(doc);
}

void DlgWinNotify::ActivateDocument(CDlgEditDoc* doc) {
  if (CDlgDocWin* d = CDlgDocWin::Of(doc)) d->Activate();
}

DlgView* DlgWinNotify::OpenAnchorView(CDlgEditDoc* doc, DlgAnchor* anchor) {
  CDlgDocWin* d = CDlgDocWin::Of(doc);
  CDlgEditView* v = d ? d->ActivateAnchorView(anchor, true) : nullptr;
  return v ? v->Canvas() : nullptr;
}

CDlgEditDoc* DlgWinNotify::OpenDocument(const char* path, const FwOpenRequest& request) {
  if (!template_) return DlgDocNotify::OpenDocument(path, request);
  auto* d = dynamic_cast<CDlgDocWin*>(template_->OpenDocument(path, request));
  return d ? d->Model() : nullptr;
}

void DlgWinNotify::ShowProperties(CDlgEditDoc* doc, DlgObject* obj, const prop_def* def) {
  CDlgPropView* g = Grid();
  if (!g) return;
  if (!obj) {
    g->Refresh();
    return;
  }
  g->SetObject(doc, obj);
  if (def) g->ShowProperty(obj, def, true);
}

void DlgWinNotify::ObjectRemoved(CDlgEditDoc*, DlgObject* obj) {
  if (CDlgPropView* g = Grid()) g->ObjectRemoved(obj);
}

void DlgWinNotify::PropertiesChanged(CDlgEditDoc*, DlgObject* obj, int) {
  CDlgPropView* g = Grid();
  if (g && (!obj || obj == g->Object())) g->Refresh();
}

void DlgWinNotify::ViewFocused(CDlgEditView* view) {
  CDlgPaletteView* p = Palette();
  if (p && view->Model() && view->Anchor()) p->SetDialog(&view->Model()->Root(), view->Anchor());
  // The grid follows the view that has the focus: an object of another
  // dialog (or another file) gives way to this view's selected object, or
  // to nothing, so that what is typed there changes what the user sees.
  CDlgPropView* g = Grid();
  DlgObject* shown = g ? g->Object() : nullptr;
  if (!shown || !view->Anchor() || shown->Anchor() == view->Anchor()) return;
  if (DlgObject* primary = view->Canvas() ? view->Canvas()->Primary() : nullptr)
    g->SetObject(view->Model(), primary);
  else
    g->ShowNothing();
}

void DlgWinNotify::PrimaryChanged(CDlgEditView* view, DlgObject* obj) {
  CDlgPropView* g = Grid();
  if (g && obj) g->SetObject(view->Model(), obj);
}

void DlgWinNotify::EditProperties(CDlgEditDoc* doc, DlgObject* obj) {
  CDlgPropView* g = Grid();
  if (!g) g = CDlgPropView::Open();
  if (!g) return;
  g->SetObject(doc, obj);
  // The user asked for the object's properties: the keys go to the grid,
  // on its first row when none is chosen.
  if (QDockWidget* dock = g->Dock()) {
    dock->show();
    dock->raise();
  }
  if (g->SelectedRow() < 0) g->SelectRow(0);
  g->setFocus(Qt::OtherFocusReason);
}

void DlgWinNotify::OpenPalette(CDlgEditDoc* doc, DlgAnchor* anchor) {
  CDlgPaletteView* p = Palette();
  if (!p) p = CDlgPaletteView::Open();
  if (p) p->SetDialog(&doc->Root(), anchor);
}

void DlgWinNotify::FileProperties(CDlgEditDoc* doc) {
  if (!doc) return;
  doc->FileProperties();
}
