/*
 * Builds the Debug settings page on the shared list-page template, with kDebugRows supplying the
 * list's setup and save, the row key, the removal question and how the session dialog takes a row
 * in and out. The page edits a copy of the configuration's debug record, follows the current
 * session from the list's selection, and on Apply writes the current session first and then, if
 * rows changed, the list.
 */
#include "workbench/debugger/view/debugpage.h"

#include <QSignalBlocker>

#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/sheetrules.h"

namespace {

const ListPageRows<CDebugList, CDebugSessionDlg, DebugINFO> kDebugRows = {
    "DebugList",
    "&New Session...",
    [](CDebugList* list) { list->Setup(); },
    [](CDebugList* list) { return list->SaveConfig(); },
    &DebugINFO::Description,
    Debug_RemoveQuestion,
    nullptr,
    [](CDebugSessionDlg* dlg, const DebugINFO& row) { dlg->SetInfo(row); },
    [](const CDebugSessionDlg& dlg, DebugINFO* row) { *row = dlg.GetInfo(); },
    [](const CDebugSessionDlg& dlg, const std::vector<std::string>& keys, int except) {
      return Debug_CheckEntry(dlg.m_Description, keys, except);
    },
};

}  // namespace

template class CListPage<CDebugList, CDebugSessionDlg, DebugINFO>;

CAppPropertyPage3::CAppPropertyPage3(CfgSettings* config)
    : CListPage(SettingsPage_Debug, kDebugRows), record_(&CheckedConfig(config)->Debug), copy_(*record_) {
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    copy_.CurrentSession = list_->GetSelectedIdx();
    Changed();
  });
}

void CAppPropertyPage3::Activate() {
  if (list_->ColumnsSetUp()) return;
  CListPage::Activate();
  // Blocks the list's signals so the first selection is not taken as an edit.
  QSignalBlocker block(list_);
  // A stored index outside the rows leaves no row selected.
  if (copy_.CurrentSession >= 0 && copy_.CurrentSession < list_->GetItemCount())
    list_->SelectItem(copy_.CurrentSession);
}

void CAppPropertyPage3::RowsChanged(RowChange change, int row) {
  list_changed_ = true;
  if (change == RowChange::Added) list_->SelectItem(row);
  // After a removal the current session is whatever row is selected now.
  if (change == RowChange::Removed) copy_.CurrentSession = list_->GetSelectedIdx();
  Changed();
}

bool CAppPropertyPage3::OnApply() {
  if (copy_.differs(*record_)) {
    record_->CurrentSession = copy_.CurrentSession;
    record_->modified = 1;
    record_->Save();
  }
  // A failed list save returns false with list_changed_ still set, so the next Apply tries again;
  // the current session has already been written.
  if (list_changed_ && !CListPage::OnApply()) return false;
  list_changed_ = false;
  return true;
}

void Debugger_AddSettingsPages(AppSheetPages& pages) {
  pages.Add(SettingsPage_Debug, [](CfgSettings* config) { return new CAppPropertyPage3(config); });
}
