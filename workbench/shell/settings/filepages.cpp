/*
 * Builds the File page of a program document and the File page of any other document, both over a
 * working copy of the document's CfgFile record. Both show read-only file facts and the Auto-Save
 * and Read-Only boxes, and Read-Only is disabled while the file is locked. The program page adds
 * mode, code page and a password button. A change of mode adds or removes the sheet's Program
 * page. Apply assigns the whole copy to the record, without the differs check, modified mark or
 * Save that `SaveCopy` does.
 */
#include "workbench/shell/settings/filepages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/pagecontrols.h"
#include "workbench/shell/settings/passwddlgs.h"
#include "workbench/shell/settings/sheetrules.h"

namespace {

// The read-only name, size and status of a document's file.
void add_file_facts(QWidget* page, QFormLayout* form, const CfgFile& file) {
  // The facts are read from the working copy once, when the page is built. They are not bound, so
  // a Reload does not refresh them.
  const std::pair<const char*, const std::string*> facts[] = {
      {"File name:", &file.FileName}, {"Size:", &file.FileSize}, {"Status:", &file.FileStatus}};
  for (const auto& [label, text] : facts) {
    // Each edit is read-only, and its object name is the label text, colon included.
    QLineEdit* edit = edit_of(page, label, true);
    edit->setText(QString::fromStdString(*text));
    form->addRow(label, edit);
  }
}

}  // namespace

// ------------------------------------------------------------ File

CFilePage::CFilePage(SettingsPage mask, CfgSettings* config) : CRecordPage(mask, &CheckedConfig(config)->File) {}

void CFilePage::AddFileChecks(QFormLayout* form) {
  AddFlagChecks(form, [this]() -> uint32_t& { return copy_.flags; },
                {{"Enable &Auto-Save", CfgFile::AutoSave, "AutoSave"}, {"&Read-Only", CfgFile::ReadOnly, "ReadOnly"}});
  // This runs after every Reload, so the Read-Only box follows the Locked bit of the copy.
  OnReload([this] { FlagBox("ReadOnly")->setEnabled(!(copy_.flags & CfgFile::Locked)); });
}

CAppPropertyPage6::CAppPropertyPage6(CfgSettings* config) : CFilePage(SettingsPage_File, config) {
  auto* form = new QFormLayout(this);
  add_file_facts(this, form, copy_);
  QComboBox* mode = combo_of(this, "FileMode", AppSheet_ModeTexts, std::size(AppSheet_ModeTexts));
  QComboBox* codepage = combo_of(this, "Codepage", AppSheet_CodepageTexts, std::size(AppSheet_CodepageTexts));
  form->addRow("&Mode:", mode);
  form->addRow("&Code page:", codepage);
  AddFileChecks(form);
  password_ = new QPushButton(this);
  password_->setObjectName("Password");
  form->addRow(password_);
  BindCombo(
      mode, [this] { return AppSheet_ModeIndex(copy_.FileMode); },
      [this](int i) {
        // Combo index `i` stands for file mode `i + CfgFileMode_BinaryPROG`, and
        // `AppSheet_ModeIndex` maps back when loading. For example, index 0 is
        // `CfgFileMode_BinaryPROG`.
        copy_.FileMode = i + CfgFileMode_BinaryPROG;
        ModeChanged();
      });
  BindCombo(
      codepage, [this] { return copy_.Codepage; },
      [this](int i) {
        copy_.Codepage = i;
        AppSheet_UpdateFileChanged(&copy_, *record_, password_changed_);
      });
  OnReload([this] {
    password_->setText(QString::fromStdString(AppSheet_PasswordButtonText(copy_)));
    password_->setEnabled(AppSheet_PasswordAllowed(copy_));
  });
  connect(password_, &QPushButton::clicked, this, [this] { OnPassword(); });
  Reload();
}

void CAppPropertyPage6::ModeChanged() {
  AppSheet_UpdateFileChanged(&copy_, *record_, password_changed_);
  // A binary file mode puts the Program page into the sheet, and any other mode takes it out.
  if (Cfg_IsBinaryFileMode(copy_.FileMode))
    CAppPropertySheet::AddPage(this, SettingsPage_Program);
  else
    CAppPropertySheet::RemovePage(this, SettingsPage_Program);
  Reload();
}

void CAppPropertyPage6::OnPassword() {
  // The dialog works on a local copy of the digest, so cancelling leaves the record's copy
  // untouched. `password_changed_` is set only when the digest really changed, and it stays set
  // afterwards.
  std::string digest = copy_.PasswordDigest;
  if (!CChangePasswdDlg::Run(&digest, this)) return;
  if (digest != copy_.PasswordDigest) {
    copy_.PasswordDigest = digest;
    password_changed_ = true;
  }
  AppSheet_UpdateFileChanged(&copy_, *record_, password_changed_);
  // Reload refreshes the password button's text and enabled state from the updated copy.
  Reload();
  Changed();
}

bool CAppPropertyPage6::OnApply() {
  *record_ = copy_;
  return true;
}

// ------------------------------------------------------------ other File

CAppPropertyPage12::CAppPropertyPage12(CfgSettings* config) : CFilePage(SettingsPage_OtherFile, config) {
  auto* form = new QFormLayout(this);
  add_file_facts(this, form, copy_);
  AddFileChecks(form);
  Reload();
}

bool CAppPropertyPage12::OnApply() {
  *record_ = copy_;
  return true;
}
