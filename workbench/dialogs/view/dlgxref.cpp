/*
 * Connects a dialog document to the cross-reference tree. DlgXrefDoc is the document's subject in
 * the tree. It keeps one DlgXrefObject adapter per dialog object in objects_, creating each on
 * demand and erasing it only when its object is destroyed. Show adds the document and walks each
 * dialog's object tree. Add, Remove, Select, Gone and Redraw carry out the notifier's
 * cross-reference calls. Only objects flagged DLG_F_SELECTABLE are listed. Actions taken in the
 * tree go to the canvas of the object's dialog, which CanvasOf opens or brings forward. Property
 * and palette requests go to the window document's notifier.
 */
#include "workbench/dialogs/view/dlgxref.h"

#include <QMdiArea>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/editing/dlg_editcanvas.h"
#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdocument.h"
#include "workbench/shell/appneighbours.h"

namespace {

// A null object is never listed.
bool Listed(const DlgObject* obj) { return obj != nullptr && obj->HasFlag(DLG_F_SELECTABLE); }

}  // namespace

// One dialog object as the tree sees it.
class DlgXrefObject final : public XrefDlgObject {
 public:
  DlgXrefObject(DlgXrefDoc& doc, DlgObject* obj) : doc_(doc), obj_(obj) {}
  DlgObject* Object() const { return obj_; }

  // Null when the object has no parent or the parent has no adapter; AddTree makes the parent's
  // adapter before adding a child.
  XrefDlgObject* XrefParent() const override { return obj_->Parent() ? doc_.ItemOf(obj_->Parent()) : nullptr; }
  XrefDlgObject* XrefPrevSibling() const override {
    // Unlisted siblings are skipped: with siblings A (listed), B (not listed) and C, C's previous
    // item is A.
    for (DlgObject* p = obj_->Prev(); p; p = p->Prev())
      if (Listed(p)) return doc_.ItemOf(p);
    return nullptr;
  }
  XrefSubject* XrefDocument() const override { return &doc_; }
  std::string XrefDisplayName() const override { return obj_->GetDisplayName(); }
  bool XrefHasChildren() const override {
    for (DlgObject* c = obj_->GetHead(); c; c = c->Next())
      if (Listed(c)) return true;
    return false;
  }
  bool XrefClassFlag() const override { return obj_->IsContainer(); }
  bool XrefVisible() const override { return obj_->HasFlag(DLG_F_SHOWN); }
  // Editable only when listed and in a root that is not read-only; an object with no root is not
  // editable.
  bool XrefEditable() const override {
    const DlgRootAnchor* root = obj_->RootAnchor();
    return Listed(obj_) && root && !(root->Flags() & F_READ_ONLY);
  }
  bool XrefDeletable() const override { return !obj_->HasFlag(DLG_F_TEMPLATE_CHILD); }
  bool XrefLocked() const override { return false; }
  bool XrefKeepsOrder() const override { return false; }
  bool XrefInsertAtEnd() const override { return true; }
  bool XrefKeepsPlace() const override { return false; }

  // Goes through CanvasOf, so selecting from the tree may open a new frame on the object's dialog.
  void XrefSelect() override {
    if (DlgEditCanvas* c = doc_.CanvasOf(obj_)) c->SelectObject(obj_);
  }
  void XrefDelete() override {
    if (DlgEditCanvas* c = doc_.CanvasOf(obj_)) c->DeleteObject(obj_);
  }
  void XrefToggleVisible() override {
    DlgEditCanvas* c = doc_.CanvasOf(obj_);
    CDlgEditDoc* model = doc_.Doc()->Model();
    if (!c || !model || !XrefEditable()) return;
    // The flag is sampled before the toggle to tell whether the model's ToggleVisible changed it.
    const bool shown = obj_->HasFlag(DLG_F_SHOWN);
    model->ToggleVisible(obj_);
    // A plug-in whose "visible" does not show on the object leaves the flip
    // to the designer.
    if (obj_->HasFlag(DLG_F_SHOWN) == shown) c->ToggleHidden(obj_);
    // The item is repainted whichever side flipped it.
    doc_.Redraw(obj_);
  }
  void XrefShowProperties() override {
    XrefSelect();
    CDlgEditDoc* model = doc_.Doc()->Model();
    if (DlgWinNotify* notify = doc_.Doc()->Notify(); notify && model) notify->EditProperties(model, obj_);
  }
  void XrefShowPalette() override {
    CDlgEditDoc* model = doc_.Doc()->Model();
    if (DlgWinNotify* notify = doc_.Doc()->Notify(); notify && model) notify->OpenPalette(model, obj_->Anchor());
  }
  void XrefReorder(XrefDlgObject* sibling, bool after) override {
    auto* target = dynamic_cast<DlgXrefObject*>(sibling);
    // Ignored for a non-dialog item, the object itself, or an object without a parent.
    if (!target || target == this || !obj_->Parent()) return;
    DlgObject* t = target->Object();
    // Both cases become "insert after": moving C before B among A, B, C gives insert_after = A;
    // the new parent is the target's parent.
    DlgObject* insert_after = after ? t : t->Prev();
    // For example, moving A to just before B gives insert_after = A, the object itself, so nothing
    // moves.
    if (insert_after == obj_) return;  // already there
    if (DlgEditCanvas* c = doc_.CanvasOf(obj_)) c->ReorderObject(obj_, t->Parent(), insert_after);
  }

 private:
  DlgXrefDoc& doc_;
  DlgObject* obj_;
};

DlgXrefDoc::DlgXrefDoc(FwDocument* frames, DlgDocWindow* doc) : frames_(frames), doc_(doc) {}

DlgXrefDoc::~DlgXrefDoc() {
  // Removes the document from the tree so the tree keeps no pointer to this object.
  if (XrefTree* tree = Tree()) tree->RemoveDocument(this);
}

// Callers check the result, since the tree may be null.
XrefTree* DlgXrefDoc::Tree() { return Shell_Neighbours().xref->Tree(); }

XrefDlgObject* DlgXrefDoc::ItemOf(DlgObject* obj) const {
  auto it = objects_.find(obj);
  return it != objects_.end() ? it->second.get() : nullptr;
}

DlgXrefObject* DlgXrefDoc::Adapter(DlgObject* obj) {
  // operator[] inserts an empty entry that is then filled, so each object has at most one adapter.
  auto& a = objects_[obj];
  if (!a) a = std::make_unique<DlgXrefObject>(*this, obj);
  return a.get();
}

void DlgXrefDoc::Show() {
  XrefTree* tree = Tree();
  CDlgEditDoc* model = doc_->Model();
  if (!tree || !model) return;
  tree->AddDocument(this);
  // Each dialog of the model contributes its root object's tree.
  for (DlgAnchor* a = model->Root().head; a; a = a->next) AddTree(a->RootObject());
  Select(model->FirstRootObject());
}

void DlgXrefDoc::AddTree(DlgObject* obj) {
  XrefTree* tree = Tree();
  if (!tree || !Listed(obj)) return;
  // The parent's adapter first: the item goes under the parent's.
  if (obj->Parent()) Adapter(obj->Parent());
  tree->AddDlgObject(this, Adapter(obj));
  for (DlgObject* c = obj->GetHead(); c; c = c->Next()) AddTree(c);
}

void DlgXrefDoc::Add(DlgObject* obj) {
  XrefTree* tree = Tree();
  // Only after Show has put the document in the tree; an existing item is removed first so the
  // object is not listed twice.
  if (!tree || !Listed(obj) || !tree->FindDocument(this)) return;
  if (XrefDlgObject* item = ItemOf(obj)) tree->RemoveDlgObject(this, item);
  AddTree(obj);
}

void DlgXrefDoc::Select(DlgObject* obj) {
  XrefTree* tree = Tree();
  if (!tree) return;
  if (!obj) {
    tree->SelectDocument(this);
    return;
  }
  if (XrefDlgObject* item = ItemOf(obj)) tree->SelectDlgObject(item);
}

void DlgXrefDoc::Remove(DlgObject* obj) {
  XrefTree* tree = Tree();
  XrefDlgObject* item = ItemOf(obj);
  if (tree && item) tree->RemoveDlgObject(this, item);
  // The items below went with it; their objects keep their adapters until
  // they go themselves (an undo may link them again).
}

void DlgXrefDoc::Gone(DlgObject* obj) {
  Remove(obj);
  // Erased after Remove, because Remove needs the adapter to find the item.
  objects_.erase(obj);
}

void DlgXrefDoc::Redraw(DlgObject* obj) {
  XrefTree* tree = Tree();
  if (!tree) return;
  if (!obj)
    tree->RedrawDocument(this);
  else if (XrefDlgObject* item = ItemOf(obj))
    tree->RedrawDlgObject(this, item);
}

DlgEditCanvas* DlgXrefDoc::CanvasOf(DlgObject* obj) const {
  // OpenAnchorView may create a frame, so this is not a plain lookup.
  return obj && obj->Anchor() ? doc_->OpenAnchorView(obj->Anchor()) : nullptr;
}

std::string DlgXrefDoc::XrefTitle() const { return doc_->Model() ? doc_->Model()->GetTitle() : std::string(); }

bool DlgXrefDoc::XrefModified() const { return doc_->Model() && doc_->Model()->IsModified(); }

void DlgXrefDoc::XrefActivate() {
  // Every frame is restored, activated and raised in turn, so the last one ends up active.
  for (FwChildFrame* f : frames_->Frames()) {
    if (f->isMinimized()) f->showNormal();
    if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    f->raise();
  }
}

void DlgXrefDoc::XrefClose() {
  for (FwChildFrame* f : frames_->Frames()) f->close();
}
