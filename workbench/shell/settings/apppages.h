// The pages of the Application Properties sheet. A record page shows a
// working copy of one settings record, taken when the page is built; each
// control writes its one field of the copy as the user changes it, and the
// page is modified while the copy differs from the caller's record. Apply
// copies the working copy into the record and saves it. The list pages
// (Server, Debug, Passwords, Environment) fill their list from the profile
// when they first become active and rewrite it on Apply; each of them is a
// table of its entries (ListPageRows) over the one list page CListPage.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "workbench/base/settings/config.h"
#include "workbench/framework/fwpropertypage.h"
#include "workbench/shell/neighbours.h"
#include "workbench/shell/settings/settingslists.h"

class CDebugList;
class CDebugSessionDlg;
class CPasswdSetupDlg;
class CServerDlg;
class CServerList;
struct DebugINFO;
struct ServerINFO;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

class CAppPropertyPage : public FwPropertyPage {
 public:
  explicit CAppPropertyPage(SettingsPage mask);

  // Records the page as the last active one and shows the working copy.
  bool OnSetActive() override;
  // The controls show the working copy again.
  void Reload();

 protected:
  // Called on activation after the controls are reloaded.
  virtual void Activate() {}
  // True while the working copy differs from the caller's record.
  virtual bool CopyDiffers() const { return false; }
  // The page is modified exactly while the copy differs.
  void Changed();

  // Ties a control to one value of the working copy: `get` fills the
  // control on Reload, `set` takes the user's change.
  void BindCheck(QCheckBox* box, std::function<bool()> get, std::function<void(bool)> set);
  void BindCombo(QComboBox* box, std::function<int()> get, std::function<void(int)> set);
  void BindSpin(QSpinBox* box, std::function<int()> get, std::function<void(int)> set);
  void BindText(QLineEdit* edit, std::function<std::string()> get, std::function<void(const std::string&)> set);
  // The same for a control that shows one field as it is: `field` gives a
  // reference to the field (asked each time: the Edit page's field moves
  // with the category shown).
  template <class Field>
  void BindSpinTo(QSpinBox* box, Field field) {
    using T = std::remove_reference_t<decltype(field())>;
    BindSpin(
        box, [field] { return static_cast<int>(field()); }, [field](int v) { field() = static_cast<T>(v); });
  }
  template <class Field>
  void BindComboTo(QComboBox* box, Field field) {
    BindCombo(
        box, [field] { return static_cast<int>(field()); }, [field](int i) { field() = i; });
  }
  template <class Field>
  void BindTextTo(QLineEdit* edit, Field field) {
    BindText(
        edit, [field] { return field(); }, [field](const std::string& text) { field() = text; });
  }
  // One check box per row of `checks`, each tied to its bit of the flag
  // word `flags` gives, added to `form` in order.
  struct FlagCheck {
    const char* text;
    uint32_t bit;
    const char* name = nullptr;  // the object name; the text without '&' when null
  };
  void AddFlagChecks(QFormLayout* form, std::function<uint32_t&()> flags, std::initializer_list<FlagCheck> checks);
  // The check box AddFlagChecks made under `name`.
  QCheckBox* FlagBox(const char* name) const;
  // Runs after every Reload (enabling, texts that follow the copy).
  void OnReload(std::function<void()> after) { after_reload_.push_back(std::move(after)); }

 private:
  SettingsPage mask_;
  std::vector<std::function<void()>> loads_;
  std::vector<std::function<void()>> after_reload_;
};

// A page over one settings record: the caller's record and the working
// copy the controls write.
template <class R>
class CRecordPage : public CAppPropertyPage {
 public:
  const R& Copy() const { return copy_; }

 protected:
  CRecordPage(SettingsPage mask, R* record) : CAppPropertyPage(mask), record_(record), copy_(*record) {}
  bool CopyDiffers() const override { return copy_.differs(*record_); }
  // Apply of a stored record: a copy that differs becomes the record, which
  // is saved.
  void SaveCopy() {
    if (!copy_.differs(*record_)) return;
    *record_ = copy_;
    record_->modified = 1;
    record_->Save();
  }

  R* record_;
  R copy_;
};

// The entries of one list page described once: the list control L, whose
// rows own records of type Row, and the entry dialog D that edits one.
template <class L, class D, class Row>
struct ListPageRows {
  const char* list_name;  // the list's object name
  const char* new_text;   // the New button's text
  // Fills the list (on every activation; once is enough) and writes its
  // rows back on Apply.
  void (*load)(L* list);
  bool (*save)(L* list);
  // The text no two entries may share; the question before one goes.
  const std::string Row::*key;
  SettingsBox (*remove_question)(const std::string& key);
  // The dialog of a new entry before it shows (null: as it comes); an
  // entry into the dialog and back; the refusal of the dialog's fields.
  void (*prepare)(D* dlg);
  void (*fill)(D* dlg, const Row& row);
  void (*take)(const D& dlg, Row* row);
  std::optional<SettingsBox> (*check)(const D& dlg, const std::vector<std::string>& keys, int except);
};

// A page over a list of entries, each edited in an entry dialog, with the
// buttons New, Edit and Remove under the list (Insert, Enter and Delete do
// the same).
template <class L, class D, class Row>
class CListPage : public CAppPropertyPage {
 public:
  L* List() const { return list_; }
  void OnNew();
  void OnEdit();
  void OnRemove();
  bool OnApply() override;

 protected:
  enum class RowChange { Added, Edited, Removed };
  CListPage(SettingsPage mask, const ListPageRows<L, D, Row>& rows);
  void Activate() override;
  // After a row was added, edited or removed: the page is modified.
  virtual void RowsChanged(RowChange change, int row);

  L* list_;

 private:
  // Runs the dialog until its fields pass the check or it is cancelled.
  bool RunDialog(D* dlg, int except);
  const ListPageRows<L, D, Row>& rows_;
};

extern template class CListPage<CServerList, CServerDlg, ServerINFO>;
extern template class CListPage<CDebugList, CDebugSessionDlg, DebugINFO>;
extern template class CListPage<PasswdList, CPasswdSetupDlg, PasswdINFO>;
extern template class CListPage<EnvList, CEnvVarDlg, EnvINFO>;

// "General": the CfgGeneral record.
class CAppPropertyPage1 : public CRecordPage<CfgGeneral> {
 public:
  explicit CAppPropertyPage1(CfgSettings* config);
  // A changed auto-save directory that is not there keeps the page.
  bool OnKillActive() override;
  bool OnApply() override;
};

// "Server": the configured program servers.
class CAppPropertyPage2 : public CListPage<CServerList, CServerDlg, ServerINFO> {
 public:
  CAppPropertyPage2();
};

// "Debug": the debug sessions and the current one.
class CAppPropertyPage3 : public CListPage<CDebugList, CDebugSessionDlg, DebugINFO> {
 public:
  explicit CAppPropertyPage3(CfgSettings* config);
  bool OnApply() override;

 protected:
  void Activate() override;
  // An added, edited or removed session is a change as much as another
  // current session.
  bool CopyDiffers() const override { return list_changed_ || copy_.differs(*record_); }
  void RowsChanged(RowChange change, int row) override;

 private:
  CfgDebug* record_;
  CfgDebug copy_;
  bool list_changed_ = false;
};

// "Edit": the two edit items, one shown at a time.
class CAppPropertyPage4 : public CRecordPage<CfgEdit> {
 public:
  explicit CAppPropertyPage4(CfgSettings* config);
  bool OnApply() override;
  int Category() const { return category_; }
  QComboBox* CategoryCombo() const { return category_combo_; }

 protected:
  void Activate() override;

 private:
  CfgEditItem& Shown() { return copy_.items[category_]; }
  int category_ = 0;
  QComboBox* category_combo_;
};

// "Colors": the colour entries, their sample and the syntax colouring.
class CAppPropertyPage5 : public CRecordPage<CfgColors> {
 public:
  explicit CAppPropertyPage5(CfgSettings* config);
  bool OnApply() override;
  // Stores a picked colour into the selected entry.
  void SetSelectedColor(bool background, CfgColor color);
  ColorList* List() const { return list_; }
  QWidget* Sample() const { return sample_; }
  QCheckBox* SyntaxCheck() const { return syntax_; }

 protected:
  void Activate() override;

 private:
  void PickColor(bool background);
  ColorList* list_;
  QWidget* sample_;
  QCheckBox* syntax_;
};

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

// "Help": where the help project file and the manuals are.
class CAppPropertyPage7 : public CRecordPage<CfgHelp> {
 public:
  explicit CAppPropertyPage7(CfgSettings* config);
  bool OnApply() override;
};

// "Program": the CfgProgram record.
class CAppPropertyPage8 : public CRecordPage<CfgProgram> {
 public:
  explicit CAppPropertyPage8(CfgSettings* config);
  bool OnApply() override;
  // The Colors page's "Syntax-coloring" writes here.
  void SetSyntaxColor(bool on);
};

// "Passwords": the known program passwords.
class CAppPropertyPage9 : public CListPage<PasswdList, CPasswdSetupDlg, PasswdINFO> {
 public:
  CAppPropertyPage9();
};

// "Environment": the variables given to debugged programs.
class CAppPropertyPage10 : public CListPage<EnvList, CEnvVarDlg, EnvINFO> {
 public:
  CAppPropertyPage10();
};

// "Plug-In": the loaded dialog plug-ins, their information and set-up.
class CAppPropertyPage11 : public CAppPropertyPage {
 public:
  CAppPropertyPage11();
  QTreeWidget* List() const { return list_; }
  void OnInfo();
  void OnSetup();

 protected:
  void Activate() override;

 private:
  QTreeWidget* list_;
  bool filled_ = false;
};

// "File" of any other document: its CfgFile record without mode, code page
// and password.
class CAppPropertyPage12 : public CFilePage {
 public:
  explicit CAppPropertyPage12(CfgSettings* config);
  bool OnApply() override;
};
