// The bases of the Application Properties sheet's pages. A record page
// shows a working copy of one settings record, taken when the page is built;
// each control writes its one field of the copy as the user changes it, and
// the page is modified while the copy differs from the caller's record.
// Apply copies the working copy into the record and saves it. The list pages
// (Passwords and Environment in the shell, Server and Debug in their rooms)
// fill their list from the profile when they first become active and
// rewrite it on Apply; each of them is a table of its entries (ListPageRows)
// over the one list page CListPage. The shell's own pages (generalpage.h,
// editpages.h, filepages.h, passwordspage.h, environmentpage.h,
// pluginpage.h) and those of the rooms above it stand on these bases and join
// the sheet through its table of pages (appsheet.h).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <QDialog>

#include "workbench/base/settings/config.h"
#include "workbench/framework/fwpropertypage.h"
#include "workbench/shell/neighbours.h"
#include "workbench/shell/settings/settingslists.h"
#include "workbench/shell/settings/settingsrules.h"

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
  // The sheet's configuration; a null one is a failed check.
  static CfgSettings* CheckedConfig(CfgSettings* config);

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

// What every list page has, whatever its rows: the list above the buttons
// New, Edit and Remove (Insert, Enter and Delete do the same).
class CListPageBase : public CAppPropertyPage {
 public:
  virtual void OnNew() = 0;
  virtual void OnEdit() = 0;
  virtual void OnRemove() = 0;

 protected:
  using CAppPropertyPage::CAppPropertyPage;
  // Names the list and lays it out above its buttons; Edit and Remove are
  // enabled only while a row is selected.
  void SetUpList(QTreeWidget* list, const char* list_name, const char* new_text);
  // The refusal of an entry dialog's fields; the question before an entry
  // goes (true: Yes).
  static void ShowRefusal(const SettingsBox& box);
  static bool AskRemove(const SettingsBox& box);
};

// A page over a list of entries, each edited in an entry dialog. A room's
// page over its own list instantiates it in the room.
template <class L, class D, class Row>
class CListPage : public CListPageBase {
 public:
  L* List() const { return list_; }
  void OnNew() override;
  void OnEdit() override;
  void OnRemove() override;
  bool OnApply() override { return rows_.save(list_); }

 protected:
  enum class RowChange { Added, Edited, Removed };
  CListPage(SettingsPage mask, const ListPageRows<L, D, Row>& rows);
  void Activate() override { rows_.load(list_); }
  // After a row was added, edited or removed: the page is modified.
  virtual void RowsChanged(RowChange change, int row) {
    (void)change;
    (void)row;
    SetModified(true);
  }

  L* list_;

 private:
  // Runs the dialog until its fields pass the check or it is cancelled.
  bool RunDialog(D* dlg, int except);
  const ListPageRows<L, D, Row>& rows_;
};

template <class L, class D, class Row>
CListPage<L, D, Row>::CListPage(SettingsPage mask, const ListPageRows<L, D, Row>& rows)
    : CListPageBase(mask), list_(new L(this)), rows_(rows) {
  SetUpList(list_, rows_.list_name, rows_.new_text);
}

template <class L, class D, class Row>
bool CListPage<L, D, Row>::RunDialog(D* dlg, int except) {
  std::vector<std::string> keys;
  for (const Row* row : list_->Records()) keys.push_back(row ? row->*rows_.key : std::string());
  for (;;) {
    if (dlg->DoModal() != QDialog::Accepted) return false;
    std::optional<SettingsBox> refused = rows_.check(*dlg, keys, except);
    if (!refused) return true;
    ShowRefusal(*refused);
  }
}

template <class L, class D, class Row>
void CListPage<L, D, Row>::OnNew() {
  if (!list_->ColumnsSetUp()) return;
  D dlg(this);
  if (rows_.prepare) rows_.prepare(&dlg);
  if (!RunDialog(&dlg, -1)) return;
  auto* added = new Row;
  rows_.take(dlg, added);
  const int index = list_->AddItem(added);
  if (index < 0) {
    delete added;
    return;
  }
  RowsChanged(RowChange::Added, index);
}

template <class L, class D, class Row>
void CListPage<L, D, Row>::OnEdit() {
  const int index = list_->GetSelectedIdx();
  Row* row = list_->GetItemInfo(index);
  if (row == nullptr) return;
  D dlg(this);
  rows_.fill(&dlg, *row);
  if (!RunDialog(&dlg, index)) return;
  rows_.take(dlg, row);
  list_->UpdateItem(index, row);
  RowsChanged(RowChange::Edited, index);
}

template <class L, class D, class Row>
void CListPage<L, D, Row>::OnRemove() {
  const int index = list_->GetSelectedIdx();
  const Row* row = list_->GetItemInfo(index);
  if (row == nullptr || !AskRemove(rows_.remove_question(row->*rows_.key))) return;
  list_->RemoveItem(index);
  RowsChanged(RowChange::Removed, index);
}
