/*
 * Sets up the settings list controls and the variable dialog. Each list's Setup adds its columns
 * and then one row per record. Save hands the rows' records to the profile rules, and Names gives
 * the texts the entry checks compare against. Save does nothing useful and AddItem refuses until
 * Setup has run. The dialog copies its members into the edits before it runs and copies them back
 * only on OK.
 */
#include "workbench/shell/settings/settingslists.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

#include "workbench/base/sysassert.h"
#include "workbench/shell/controls/guiutil.h"

// ------------------------------------------------------------ colours

ColorList::ColorList(QWidget* parent) : CInfoListCtrl(parent) {}

bool ColorList::Setup(CfgColors* color) {
  // A second Setup returns true at once, without adding the rows again.
  if (columns_set_up) return true;
  if (color == nullptr) Sys_AssertFailed("color", __FILE__, __LINE__);
  SelectRowsVisibly();
  header()->setStretchLastSection(true);
  InsertFittedColumn(this, 0, "Category");
  GUI_FitListColumn(this, 0, nullptr);
  // This is set before the rows go in, because AddItem refuses with -1 until the columns exist.
  // The first refused row ends Setup with false.
  columns_set_up = true;
  for (CfgColorEntry& entry : color->entries)
    if (AddItem(&entry) < 0) return false;
  return true;
}

int ColorList::AddItem(CfgColorEntry* entry) {
  SYS_ASSERT(entry);
  return columns_set_up ? AppendRow(entry) : -1;
}

std::string ColorList::ItemText(const void* record, int column) const {
  const auto* entry = static_cast<const CfgColorEntry*>(record);
  // Only column 0 has text; a null entry or a null label shows as empty.
  return entry && column == 0 && entry->label ? entry->label : "";
}

// ------------------------------------------------------------ environment

EnvList::EnvList(QWidget* parent) : CRecordList(parent) {}

bool EnvList::Setup() {
  if (columns_set_up) return true;
  SelectRowsVisibly();
  header()->setStretchLastSection(true);
  InsertFittedColumn(this, 0, "Variable");
  InsertFittedColumn(this, 1, "Value");
  // The variable column keeps the fixed width VariableColumnWidth, while the value column is
  // fitted.
  header()->resizeSection(0, VariableColumnWidth);
  GUI_FitListColumn(this, 1, nullptr);
  columns_set_up = true;
  for (EnvINFO& env : Env_LoadList())
    if (AddItem(new EnvINFO(env)) < 0) return false;
  return true;
}

bool EnvList::Save() { return columns_set_up && Env_SaveList(Records()); }

std::vector<std::string> EnvList::Names() const {
  std::vector<std::string> names;
  // A missing record yields an empty name instead of being skipped, so the i-th name stays the
  // i-th row and an edit's except index lines up.
  for (const EnvINFO* env : Records()) names.push_back(env ? env->Name : "");
  return names;
}

std::string EnvList::RowText(const EnvINFO& env, int column) const {
  return column == 0 ? env.Name : column == 1 ? env.Value : "";
}

// ------------------------------------------------------------ passwords

PasswdList::PasswdList(QWidget* parent) : CRecordList(parent) {}

bool PasswdList::Setup() {
  if (columns_set_up) return true;
  SelectRowsVisibly();
  header()->setStretchLastSection(true);
  InsertFittedColumn(this, 0, "Description");
  GUI_FitListColumn(this, 0, nullptr);
  columns_set_up = true;
  for (PasswdINFO& pwi : Passwd_LoadList())
    if (AddItem(new PasswdINFO(pwi)) < 0) return false;
  return true;
}

bool PasswdList::Save() { return columns_set_up && Passwd_SaveList(Records()); }

std::vector<std::string> PasswdList::Names() const {
  std::vector<std::string> names;
  for (const PasswdINFO* pwi : Records()) names.push_back(pwi ? pwi->Description : "");
  return names;
}

std::string PasswdList::RowText(const PasswdINFO& pwi, int column) const { return column == 0 ? pwi.Description : ""; }

// ------------------------------------------------------------ variable dialog

CEnvVarDlg::CEnvVarDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Setup Environment Variable");
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  name_ = new QLineEdit(this);
  name_->setObjectName("Variable");
  value_ = new QLineEdit(this);
  value_->setObjectName("Value");
  form->addRow("&Variable:", name_);
  form->addRow("V&alue:", value_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  outer->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  GUI_FitCaption(this);
}

int CEnvVarDlg::DoModal() {
  name_->setText(QString::fromStdString(m_Name));
  value_->setText(QString::fromStdString(m_Value));
  // Cancel leaves the members as they were before the dialog.
  int result = exec();
  if (result == QDialog::Accepted) {
    m_Name = name_->text().toStdString();
    m_Value = value_->text().toStdString();
  }
  return result;
}
