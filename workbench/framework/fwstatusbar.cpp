/*
 * Keeps the panes in table order alongside a parallel list of which are active, and puts the
 * active ones into QStatusBar as permanent widgets. AddPane only parents and hides a pane, so
 * nothing shows until SetActivePanes runs. UpdatePanes asks the application's routing about each
 * pane with a nonzero id and hands the record to the overridable ApplyPaneUpdate.
 */
#include "workbench/framework/fwstatusbar.h"

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwstatuspane.h"

FwStatusBar::FwStatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(false); }

int FwStatusBar::AddPane(FwStatusPane* pane) {
  pane->setParent(this);
  pane->hide();
  panes_.push_back(pane);
  active_.push_back(false);
  return PaneCount() - 1;
}

FwStatusPane* FwStatusBar::Pane(int index) const {
  return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)] : nullptr;
}

bool FwStatusBar::IsActive(int index) const {
  return index >= 0 && index < PaneCount() && active_[static_cast<size_t>(index)];
}

void FwStatusBar::SetActivePanes(const std::vector<bool>& active) {
  // Every active pane is removed first and added back below in table order, because
  // addPermanentWidget appends and the order would otherwise follow the order of activation.
  for (size_t i = 0; i < panes_.size(); ++i)
    if (active_[i]) removeWidget(panes_[i]);
  for (size_t i = 0; i < panes_.size(); ++i) {
    // A list shorter than the table leaves the remaining panes inactive.
    active_[i] = i < active.size() && active[i];
    if (active_[i]) {
      // A FW_PANE_STRETCH pane gets stretch 1 and takes the spare width.
      addPermanentWidget(panes_[i], (panes_[i]->Style() & FW_PANE_STRETCH) ? 1 : 0);
      panes_[i]->show();
    } else {
      panes_[i]->hide();
    }
  }
}

void FwStatusBar::ShowPrompt(const QString& prompt) {
  // Nothing happens when the bar has no panes.
  if (!panes_.empty()) panes_.front()->SetPrompt(prompt.section(QLatin1Char('\n'), 0, 0));
}

void FwStatusBar::UpdatePanes() {
  FwApp* app = Fw_App();
  if (app == nullptr) return;
  for (size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i]->Id() != 0) ApplyPaneUpdate(static_cast<int>(i), app->RouteUpdate(panes_[i]->Id()));
}

void FwStatusBar::ApplyPaneUpdate(int index, const FwCmdUI& ui) {
  FwStatusPane* pane = Pane(index);
  if (pane->isEnabled() != ui.enabled) pane->setEnabled(ui.enabled);
  // A record with no text leaves the pane's text as it was.
  if (ui.text) pane->SetText(QString::fromStdString(*ui.text));
}
