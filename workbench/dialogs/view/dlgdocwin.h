// The dialog document in the environment's windows: the window layer's
// document around one dialog document model (CDlgEditDoc). Each designer
// frame shows one dialog (one anchor) of it; this class finds, opens and
// closes those frames, numbers them per dialog, and decides whether a frame
// may close (recording the removal of a deleted dialog when its last frame
// goes). It makes its designer views (MakeView) and hears what they report
// (DlgEditViewSink). The explorer's Save As window saves it through
// SaveAsDocument.
#pragma once

#include <memory>
#include <unordered_map>
#include <string>
#include <utility>

#include <QPointer>

#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/dialogs/view/dlgwinparts.h"
#include "workbench/framework/fwdocument.h"
#include "workbench/framework/fwopenrequest.h"
#include "workbench/shell/saveas.h"

class CDlgEditDoc;
class CDlgEditView;
class DlgAnchor;
class FwView;
class QWidget;
class DlgXrefDoc;
class FwChildFrame;
class PluginID;
struct PluginFileType;

class CDlgDocWin : public FwDocument, public SaveAsDocument, public DlgDocWindow, public DlgEditViewSink {
 public:
  // `notify`: the notifier of the designer whose template made the
  // document (may be null: its windows tell nobody); `request`: the
  // plug-in and file type the model is read or made through, and a new
  // document's path and read-only flag.
  explicit CDlgDocWin(DlgWinNotify* notify = nullptr, const FwOpenRequest& request = {});
  ~CDlgDocWin() override;

  // The designer's notifier, through which the document's views reach the
  // palette and the property grid; null when there is none (any more).
  DlgWinNotify* Notify() const override { return notify_.data(); }
  // The notifier of a model's window document, or null.
  static DlgWinNotify* NotifyOf(const CDlgEditDoc* model);

  // The model (null until opened or made).
  CDlgEditDoc* Model() const override { return model_; }
  // The document's node in the cross-reference window (null until opened
  // or made).
  DlgXrefDoc* Xref() const { return xref_.get(); }
  // The window document of a model, or null.
  static CDlgDocWin* Of(const CDlgEditDoc* model);
  // The designer view of a frame of the document (its template's view
  // factory): it shows the anchor set for the next view, or a new one.
  static FwView* MakeView(FwDocument* doc, QWidget* parent);

  // FwDocument: the model is read through the request's plug-in, or made
  // from its template file; the first designer frame shows the first
  // dialog of the file.
  bool OnOpenDocument(const std::string& path) override;
  bool OnNewDocument() override;
  // The title, path and modified flag are the model's, once there is one.
  std::string Title() const override;
  std::string PathName() const override;
  bool IsModified() const override;
  bool SaveModified() override;

  // The designer view that shows the anchor, brought to the front (with
  // `other`: a view of another anchor); with `create` a new frame when
  // there is none. Null when none.
  CDlgEditView* ActivateAnchorView(DlgAnchor* pAnchor, bool create, bool other = false);
  // Asks the frame of every view that shows the anchor to close; with
  // `detach` the views forget the anchor first.
  void CloseAnchorViews(DlgAnchor* anchor, bool detach = false);
  // Whether a frame may close (recording the removal of a deleted dialog,
  // asking about unsaved changes when it is the document's last frame).
  bool CanCloseFrame(FwChildFrame* frame) override;
  // Numbers the frames per dialog and updates their captions.
  void UpdateFrameCounts() override;
  int FrameNumber(const FwChildFrame* frame) const override;
  // The model's title or modified flag changed: the captions follow.
  void SyncFromModel() override;
  // Brings the document's first window to the front.
  void Activate() override;
  // DlgDocWindow: the rest of what the notifier and the frames ask.
  void UpdateViews() override { UpdateAllViews(nullptr); }
  DlgEditCanvas* OpenAnchorView(DlgAnchor* anchor) override;
  DlgXrefEntries* XrefEntries() const override;
  DlgAnchor* AnchorOfView(FwView* view) const override;

  // The file types the Save As window offers: the plug-in's writable ones,
  // the document's own selected.
  SaveAsPlugin SaveAsTypes() const;
  // SaveAsDocument: the format is an index into SaveAsTypes().
  std::string SaveAsTitle() const override;
  FwDocument* SaveAsFrames() override { return this; }
  int SaveAsFileMode() const override { return 0; }
  void SetSaveAsFormat(int format) override;
  std::string SaveAsName(const std::string& path) const override;
  bool SaveAsPath(const std::string& path) override;

  // DlgEditViewSink: a view took the focus, asked for another window on its
  // dialog, or saved the model.
  void ViewFocused() override { UpdateFrameCounts(); }
  void OpenNewWindow(DlgAnchor* anchor) override;
  void ViewSaved() override { SyncFromModel(); }

 private:
  void TakeModel(CDlgEditDoc* model);
  // The anchor the next designer view of this document shows (taken by the
  // view as it is made; null: a new one).
  DlgAnchor* TakeInitialAnchor() { return std::exchange(initial_anchor_, nullptr); }
  void SetInitialAnchor(DlgAnchor* anchor) { initial_anchor_ = anchor; }

  CDlgEditDoc* model_ = nullptr;
  QPointer<DlgWinNotify> notify_;
  const FwOpenRequest request_;
  DlgAnchor* initial_anchor_ = nullptr;
  std::unique_ptr<DlgXrefDoc> xref_;
  // The frames' numbers as UpdateFrameCounts counted them.
  std::unordered_map<const FwChildFrame*, int> frame_numbers_;
  bool question_asked_ = false;
};
