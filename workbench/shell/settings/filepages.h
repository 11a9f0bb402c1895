// The sheet's File pages: a program document's and any other document's.
#pragma once

#include "workbench/shell/settings/pagebases.h"

// A page over a document's CfgFile record.
class CFilePage : public CRecordPage<CfgFile> {
 protected:
  CFilePage(SettingsPage mask, CfgSettings* config);
  // "Enable Auto-Save" and "Read-Only", which a locked file cannot change.
  void AddFileChecks(QFormLayout* form);
};

// "File" of a program document: its CfgFile record.
class CAppPropertyPage6 : public CFilePage {
 public:
  explicit CAppPropertyPage6(CfgSettings* config);
  bool OnApply() override;
  QPushButton* PasswordButton() const { return password_; }
  void OnPassword();

 private:
  void ModeChanged();
  bool password_changed_ = false;
  QPushButton* password_;
};

// "File" of any other document: its CfgFile record without mode, code page
// and password.
class CAppPropertyPage12 : public CFilePage {
 public:
  explicit CAppPropertyPage12(CfgSettings* config);
  bool OnApply() override;
};
