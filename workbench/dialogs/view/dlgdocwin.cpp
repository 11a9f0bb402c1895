/*
 * Connects one dialog document model to the environment's frames. It owns the model and its
 * cross-reference node, makes the designer views, and numbers, activates and closes the frames
 * that each show one anchor. A new view learns its anchor through initial_anchor_, which is set
 * just before a frame is created and taken by MakeView. CanCloseFrame may open a frame on another
 * dialog, record a dialog's removal as one undo step, and ask about unsaved changes;
 * question_asked_ carries that outcome to the SaveModified call that follows.
 */
#include "workbench/dialogs/view/dlgdocwin.h"

#include <map>

#include <QMdiArea>

#include "workbench/base/sysassert.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/undo/dlg_undo.h"
#include "workbench/dialogs/view/dlgctrlwnd.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgxref.h"
#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdoctemplate.h"

namespace {

// The first designer view among the frame's rows; null for a null frame or one without such a
// view.
CDlgEditView* ViewOf(FwChildFrame* frame) {
  if (!frame) return nullptr;
  for (int r = 0; r < frame->RowCount(); ++r)
    if (auto* v = dynamic_cast<CDlgEditView*>(frame->View(r))) return v;
  return nullptr;
}

void ActivateFrame(FwChildFrame* frame, CDlgEditView* view) {
  if (frame->isMinimized()) frame->showNormal();
  if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
  frame->raise();
  view->setFocus();
}

}  // namespace

CDlgDocWin::CDlgDocWin(DlgWinNotify* notify, const FwOpenRequest& request) : notify_(notify), request_(request) {}

CDlgDocWin::~CDlgDocWin() {
  // The cross-reference node goes while the model still exists; model_ is cleared before the
  // delete, so nothing reached during the model's deletion finds the model through this document.
  xref_.reset();
  CDlgEditDoc* model = model_;
  model_ = nullptr;
  delete model;
}

CDlgDocWin* CDlgDocWin::Of(const CDlgEditDoc* model) { return dynamic_cast<CDlgDocWin*>(DlgDocWindow::Of(model)); }

FwView* CDlgDocWin::MakeView(FwDocument* doc, QWidget* parent) {
  auto* d = dynamic_cast<CDlgDocWin*>(doc);
  DlgEditViewStart start;
  // Only a document with a model gives the view a start; taking the initial anchor clears it, so
  // an anchor set before CreateFrame goes to one view.
  if (d && d->model_) start = {d->model_, d->TakeInitialAnchor(), d->Notify(), d};
  return new CDlgEditView(doc, parent, start);
}

void CDlgDocWin::OpenNewWindow(DlgAnchor* anchor) {
  if (!Template() || !anchor) return;
  SetInitialAnchor(anchor);
  Template()->CreateFrame(this);
  UpdateFrameCounts();
}

DlgEditCanvas* CDlgDocWin::OpenAnchorView(DlgAnchor* anchor) {
  CDlgEditView* v = ActivateAnchorView(anchor, true);
  return v ? v->Canvas() : nullptr;
}

DlgXrefEntries* CDlgDocWin::XrefEntries() const { return xref_.get(); }

DlgAnchor* CDlgDocWin::AnchorOfView(FwView* view) const {
  auto* v = dynamic_cast<CDlgEditView*>(view);
  return v ? v->Anchor() : nullptr;
}

DlgWinNotify* CDlgDocWin::NotifyOf(const CDlgEditDoc* model) {
  CDlgDocWin* d = Of(model);
  return d ? d->Notify() : nullptr;
}

void CDlgDocWin::TakeModel(CDlgEditDoc* model) {
  model_ = model;
  // The first frame shows the first dialog of the file.
  DlgObject* first = model_->FirstRootObject();
  // Without a first root object, the first anchor whose root object is selectable is shown; with
  // neither, the view gets a null anchor and shows a new one.
  if (!first)
    for (DlgAnchor* a = model_->Root().head; a && !first; a = a->next)
      if (a->RootObject() && a->RootObject()->HasFlag(DLG_F_SELECTABLE)) first = a->RootObject();
  SetInitialAnchor(first ? first->Anchor() : nullptr);
  SyncFromModel();
  xref_ = std::make_unique<DlgXrefDoc>(this, this);
  xref_->Show();
}

bool CDlgDocWin::OnOpenDocument(const std::string& path) {
  CDlgEditDoc* model = request_.plugin ? CDlgEditDoc::OpenFile(path.c_str(), request_) : nullptr;
  if (!model) return false;
  TakeModel(model);
  return true;
}

bool CDlgDocWin::OnNewDocument() {
  CDlgEditDoc* model = request_.plugin ? CDlgEditDoc::NewFile(request_) : nullptr;
  if (!model) return false;
  TakeModel(model);
  return true;
}

std::string CDlgDocWin::Title() const { return model_ ? model_->GetTitle() : FwDocument::Title(); }

std::string CDlgDocWin::PathName() const { return model_ ? model_->GetPathName() : FwDocument::PathName(); }

bool CDlgDocWin::IsModified() const { return model_ ? model_->IsModified() : FwDocument::IsModified(); }

void CDlgDocWin::SyncFromModel() { UpdateFrameTitles(); }

void CDlgDocWin::Activate() {
  for (FwChildFrame* f : Frames())
    if (CDlgEditView* v = ViewOf(f)) {
      ActivateFrame(f, v);
      return;
    }
}

SaveAsPlugin CDlgDocWin::SaveAsTypes() const {
  SaveAsPlugin out;
  if (!model_) return out;
  PluginID* plugin = model_->GetPlugin();
  for (PluginFileType* t = plugin->FirstFileType(); t; t = plugin->NextFileType()) {
    if (!t->BeginObj) continue;  // read only: imported, never written
    // selected counts only the writable types pushed so far, so it indexes out.types.
    if (t == model_->GetFileType()) out.selected = static_cast<int>(out.types.size());
    out.types.push_back({t->Name ? t->Name : "", t->Ext ? t->Ext : ""});
  }
  return out;
}

std::string CDlgDocWin::SaveAsTitle() const { return model_ ? model_->GetTitle() : Title(); }

void CDlgDocWin::SetSaveAsFormat(int format) {
  if (!model_ || format < 0) return;
  PluginID* plugin = model_->GetPlugin();
  for (PluginFileType* t = plugin->FirstFileType(); t; t = plugin->NextFileType()) {
    if (!t->BeginObj) continue;
    // Only writable types are counted, as in SaveAsTypes, so indexes match: with A (writable), B
    // (read only) and C (writable), format 1 skips B and selects C. A format past the end changes
    // nothing.
    if (format-- == 0) {
      model_->SetFileType(t);
      return;
    }
  }
}

std::string CDlgDocWin::SaveAsName(const std::string& path) const { return model_ ? model_->SaveName(path) : path; }

bool CDlgDocWin::SaveAsPath(const std::string& path) {
  const bool saved = model_ && model_->OnSaveDocument(path.c_str(), true) != 0;
  SyncFromModel();
  return saved;
}

bool CDlgDocWin::SaveModified() {
  // CanCloseFrame sets the flag once a close has passed the unsaved-changes step; this call
  // consumes it, so the same close does not ask twice.
  if (question_asked_) {
    question_asked_ = false;
    return true;
  }
  return !model_ || model_->SaveModified(true) != 0;
}

CDlgEditView* CDlgDocWin::ActivateAnchorView(DlgAnchor* pAnchor, bool create, bool other) {
  SYS_ASSERT(pAnchor);
  auto qualifies = [&](CDlgEditView* v) {
    return v && v->Anchor() && (other ? v->Anchor() != pAnchor : v->Anchor() == pAnchor);
  };
  std::vector<FwChildFrame*> frames = Frames();
  if (!frames.empty()) {
    // The active subwindow wins, without raising anything, when it belongs to this document and
    // qualifies.
    if (QMdiArea* area = frames.front()->mdiArea())
      if (auto* active = dynamic_cast<FwChildFrame*>(area->activeSubWindow()))
        if (active->Document() == this && qualifies(ViewOf(active))) return ViewOf(active);
  }
  CDlgEditView* result = nullptr;
  // Each visible qualifying frame is activated in turn, so the last one ends up in front and is
  // returned.
  for (FwChildFrame* f : frames) {
    CDlgEditView* v = ViewOf(f);
    if (!qualifies(v) || !f->isVisible()) continue;
    ActivateFrame(f, v);
    result = v;
  }
  if (result || !create || !Template()) return result;
  DlgAnchor* show = pAnchor;
  // With other, the first selectable anchor besides pAnchor is shown; if there is none, no view is
  // made.
  if (other) {
    show = nullptr;
    for (DlgAnchor* a = model_->Root().head; a && !show; a = a->next)
      if (a != pAnchor && a->RootObject() && a->RootObject()->HasFlag(DLG_F_SELECTABLE)) show = a;
    if (!show) return nullptr;
  }
  // MakeView takes the anchor while the frame is created; clearing it afterwards keeps it from
  // reaching a later view if none took it.
  SetInitialAnchor(show);
  FwChildFrame* frame = Template()->CreateFrame(this);
  SetInitialAnchor(nullptr);
  CDlgEditView* v = ViewOf(frame);
  if (v) {
    v->OnInitialUpdate();
    ActivateFrame(frame, v);
  }
  UpdateFrameCounts();
  return v;
}

void CDlgDocWin::CloseAnchorViews(DlgAnchor* anchor, bool detach) {
  for (FwChildFrame* f : Frames()) {
    CDlgEditView* v = ViewOf(f);
    if (!v || v->Anchor() != anchor) continue;
    if (detach) v->Detach();
    // Queued, so the frames close only after this loop and its caller have finished.
    QMetaObject::invokeMethod(f, "close", Qt::QueuedConnection);
  }
}

bool CDlgDocWin::CanCloseFrame(FwChildFrame* frame) {
  CDlgEditView* view = ViewOf(frame);
  SYS_ASSERT(view);
  // Cleared first; it is set again only at the end of the path that handles unsaved changes.
  question_asked_ = false;
  std::vector<FwChildFrame*> frames = Frames();
  bool others = frames.size() > 1;
  DlgAnchor* anchor = view->Anchor();
  int showing = 0;
  for (FwChildFrame* f : frames)
    if (CDlgEditView* v = ViewOf(f); v && anchor && v->Anchor() == anchor) ++showing;
  bool removed = false;
  // A dialog is removed only when its anchor is marked for removal and this is its only frame.
  const bool removing = anchor && (anchor->Options() & DLG_ANCHOR_REMOVE) && showing == 1;
  // The document stays open while it holds another dialog: when the last
  // window of a dialog that goes (deleted, or its addition undone) was the
  // document's last, a window on another dialog takes its place.
  if (!others && (removing || !anchor) && model_)
    for (DlgAnchor* a = model_->Root().head; a && !others; a = a->next)
      if (a != anchor && a->RootObject() && a->RootObject()->HasFlag(DLG_F_SELECTABLE) && ActivateAnchorView(a, true))
        others = Frames().size() > 1;
  if (removing && model_) {
    // The dialog was deleted: its removal is one undo step.
    DlgRootAnchor& root = model_->Root();
    // Both undo items go into one BeginUndo/EndUndo pair after the redo list is cleared; if either
    // call fails, nothing is recorded but the anchor is still deleted.
    if (root.ClearRedo() && root.BeginUndo()) {
      if (DlgObject* r = anchor->RootObject()) {
        new DlgUndoItem_OBJECT(&model_->History().UndoList(), r, 0);
        model_->SetModifiedFlag(true);
      }
      new DlgUndoItem_ANCHOR(&model_->History().UndoList(), anchor, 0);
      model_->SetModifiedFlag(true);
      root.EndUndo();
    }
    // The view lets go of the anchor, and its objects' control windows are destroyed before the
    // anchor is deleted.
    view->Detach();
    DlgAnchor_DestroyCtrlWnds(anchor);
    delete anchor;
    model_->SetModifiedFlag(true);
    removed = true;
    anchor = nullptr;
  }
  if (others) {
    // Control windows go only with a dialog's last frame; a dialog still shown elsewhere keeps
    // them.
    if (anchor && showing == 1) DlgAnchor_DestroyCtrlWnds(anchor);
    return true;
  }
  // File Close has asked already, for every window of the document.
  if (model_ && !CloseAnswered() && !model_->SaveModified(!removed && anchor != nullptr)) return false;
  question_asked_ = true;
  if (anchor && showing == 1) DlgAnchor_DestroyCtrlWnds(anchor);
  return true;
}

int CDlgDocWin::FrameNumber(const FwChildFrame* frame) const {
  const auto found = frame_numbers_.find(frame);
  // 0 for a frame without a number: a dialog's only visible frame, or one not counted.
  return found != frame_numbers_.end() ? found->second : 0;
}

void CDlgDocWin::UpdateFrameCounts() {
  if (!model_) return;
  // Counts are rebuilt from zero on each call. For example, two visible frames on dialog A get 1
  // and 2, and a lone frame on dialog B gets 1, which the loop below erases so that B's caption
  // carries no number.
  for (DlgAnchor* a = model_->Root().head; a; a = a->next) a->SetFrameCount(0);
  frame_numbers_.clear();
  std::vector<std::pair<FwChildFrame*, DlgAnchor*>> numbered;
  for (FwChildFrame* f : Frames()) {
    CDlgEditView* v = ViewOf(f);
    if (!v || !v->Anchor() || !f->isVisible()) continue;
    DlgAnchor* a = v->Anchor();
    a->SetFrameCount(a->FrameCount() + 1);
    frame_numbers_[f] = static_cast<int>(a->FrameCount());
    numbered.emplace_back(f, a);
  }
  for (auto& [frame, a] : numbered)
    if (a->FrameCount() == 1) frame_numbers_.erase(frame);
  for (FwChildFrame* f : Frames()) f->UpdateTitle();
}
