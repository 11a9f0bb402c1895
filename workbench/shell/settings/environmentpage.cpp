/*
 * The Environment page is a CListPage whose behaviour comes entirely from the row table
 * `kEnvRows`. That table binds the list's object name, button text, load and save, the key field,
 * the removal question, and the transfer of an entry into `CEnvVarDlg` and back. The template is
 * instantiated explicitly here, to match the `extern template` declaration in the header.
 */
#include "workbench/shell/settings/environmentpage.h"

#include <vector>

#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/passwddlgs.h"
#include "workbench/shell/settings/settingslists.h"
#include "workbench/shell/settings/sheetrules.h"

template class CListPage<EnvList, CEnvVarDlg, EnvINFO>;

namespace {

// There is no prepare step, so a new variable's dialog opens as it comes. The check passes the
// dialog's name and value with the existing keys, skipping the row being edited.
const ListPageRows<EnvList, CEnvVarDlg, EnvINFO> kEnvRows = {
    "EnvList",
    "&New Variable...",
    [](EnvList* list) { list->Setup(); },
    [](EnvList* list) { return list->Save(); },
    &EnvINFO::Name,
    Env_RemoveQuestion,
    nullptr,
    [](CEnvVarDlg* dlg, const EnvINFO& row) {
      dlg->m_Name = row.Name;
      dlg->m_Value = row.Value;
    },
    [](const CEnvVarDlg& dlg, EnvINFO* row) {
      row->Name = dlg.m_Name;
      row->Value = dlg.m_Value;
    },
    [](const CEnvVarDlg& dlg, const std::vector<std::string>& keys, int except) {
      return Env_CheckEntry({dlg.m_Name, dlg.m_Value}, keys, except);
    },
};

}  // namespace

CAppPropertyPage10::CAppPropertyPage10() : CListPage(SettingsPage_Environment, kEnvRows) {}
