#include "workbench/dialogs/view/dlgeditframe.h"

#include <QCloseEvent>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/view/dlgwinparts.h"
#include "workbench/framework/fwdocument.h"

// The minimum height is the child frame's: its own minimum raised by a
// horizontal scroll bar and the two arrows of a vertical one, so that the
// canvas always has room for both bars.
CDlgEditFrame::CDlgEditFrame(FwDocument* doc) : CChildFrame(doc) {}

std::string CDlgEditFrame::Caption(const std::string& title, const char* root_name, int number, bool modified) {
  std::string caption = title + " [" + (root_name ? root_name : "Untitled") + "]";
  if (number > 0) caption += ":" + std::to_string(number);
  if (modified) caption += " *";
  return caption;
}

void CDlgEditFrame::UpdateTitle() {
  auto* doc = dynamic_cast<DlgDocWindow*>(Document());
  if (!doc || !doc->Model()) {
    CChildFrame::UpdateTitle();
    return;
  }
  const CDlgEditDoc* model = doc->Model();
  const char* root_name = nullptr;
  if (DlgAnchor* a = doc->AnchorOfView(ActiveView() ? ActiveView() : View(0)))
    if (DlgObject* r = a->RootObject()) root_name = r->Name();
  const QString caption =
      QString::fromStdString(Caption(model->GetTitle(), root_name, doc->FrameNumber(this), model->IsModified()));
  if (windowTitle() != caption) setWindowTitle(caption);
}

void CDlgEditFrame::closeEvent(QCloseEvent* event) {
  auto* doc = dynamic_cast<DlgDocWindow*>(Document());
  if (doc && !doc->CanCloseFrame(this)) {
    event->ignore();
    return;
  }
  // The document goes with its last frame; the others renumber.
  const bool survives = doc && Document()->Frames().size() > 1;
  CChildFrame::closeEvent(event);
  if (survives && event->isAccepted()) doc->UpdateFrameCounts();
}
