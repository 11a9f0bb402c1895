/*
 * Provides the control builders, message boxes and list helpers, and the binding core of every
 * settings page. Each Bind call queues a load closure that fills the control with its signals
 * blocked, and connects the control's change signal to its setter followed by Changed. Reload runs
 * all load closures in binding order, then the after-reload hooks. `OnSetActive` records the page,
 * reloads, then calls `Activate`. A list page lays out its list above New, Edit and Remove,
 * enables Edit and Remove only while a row is selected, and maps keys to the same actions.
 */
#include "workbench/shell/settings/pagebases.h"

#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/pagecontrols.h"
#include "workbench/shell/settings/sheetrules.h"

// `count` must not exceed the length of `texts`. Items are added in order, so item `i` is
// `texts[i]`.
QComboBox* combo_of(QWidget* parent, const char* name, const char* const* texts, size_t count) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (size_t i = 0; i < count; ++i) box->addItem(texts[i]);
  return box;
}

QSpinBox* spin_of(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  return spin;
}

QCheckBox* check_of(QWidget* parent, const char* text, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

QLineEdit* edit_of(QWidget* parent, const char* name, bool read_only) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(read_only);
  return edit;
}

void show_box(const SettingsBox& box) {
  Shell_Sink().message_box(Shell_OwnerWindow(), box.caption.c_str(), box.text.c_str(),
                           SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
}

// The default button is the second one (No), so pressing Enter does not remove. The result is true
// only for Yes.
bool ask_remove(const SettingsBox& box) {
  return Shell_Sink().message_box(Shell_OwnerWindow(), box.caption.c_str(), box.text.c_str(),
                                  SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
}

// A list above a row of buttons.
QHBoxLayout* list_with_buttons(QWidget* page, QTreeWidget* list) {
  // Creating the layout with the page as parent makes it the page's layout. The returned row is
  // where the caller puts its buttons.
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(list);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  return row;
}

QPushButton* button_of(QWidget* page, QHBoxLayout* row, const char* text, std::function<void()> action) {
  auto* button = new QPushButton(text, page);
  row->addWidget(button);
  // The page is the context object of the connection, so the action is dropped with the page.
  QObject::connect(button, &QPushButton::clicked, page, [action = std::move(action)] { action(); });
  return button;
}

// Buttons that act on the selected row are enabled only while there is
// one, so that none of them is a button that does nothing.
void enable_with_selection(QTreeWidget* list, std::initializer_list<QPushButton*> buttons) {
  QObject* owner = list;
  // The buttons are copied into a vector because the initializer list does not outlive this call.
  // The owner is held as a QObject so that the cast can find out whether it is still a tree
  // widget.
  auto refresh = [owner, held = std::vector<QPushButton*>(buttons)] {
    // The list resets its own model while it is torn down, when it is no
    // longer a tree widget: there is nothing to refresh then.
    auto* tree = qobject_cast<QTreeWidget*>(owner);
    if (tree == nullptr) return;
    const bool any = !tree->selectedItems().isEmpty();
    for (QPushButton* b : held) b->setEnabled(any);
  };
  // The buttons start in the state of the current selection.
  refresh();
  // The selection model's own signal: a page that selects its row quietly
  // (signals of the list blocked) still turns the buttons on.
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, refresh);
  // Removed rows and model resets can clear the selection, so both also refresh the buttons.
  QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, list, refresh);
  QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, refresh);
}

namespace {

// Insert adds, Delete removes, Enter and a double click edit.
class ListKeys : public QObject {
 public:
  ListKeys(QTreeWidget* list, std::function<void()> add, std::function<void()> edit, std::function<void()> remove)
      : QObject(list), add_(std::move(add)), edit_(std::move(edit)), remove_(std::move(remove)) {
    // The filter and the double-click connection both belong to this object, which the list owns
    // as parent.
    list->installEventFilter(this);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { edit_(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Insert: add_(); return true;
      case Qt::Key_Delete:
        // A Delete press is consumed even when no remove action was given. Insert and Enter call
        // their actions without such a check.
        if (remove_) remove_();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: edit_(); return true;
      default: return QObject::eventFilter(watched, event);
    }
  }

 private:
  std::function<void()> add_, edit_, remove_;
};

}  // namespace

// ------------------------------------------------------------ common

CAppPropertyPage::CAppPropertyPage(SettingsPage mask) : FwPropertyPage(AppSheet_PageTitle(mask)), mask_(mask) {
  // Example: a page whose number is 4 gets the object name "Page4".
  setObjectName(QString("Page%1").arg(AppSheet_PageNumber(mask)));
}

bool CAppPropertyPage::OnSetActive() {
  // A page outside a sheet is neither recorded nor reloaded.
  if (Sheet() == nullptr) return true;
  AppSheet_Memory().last_active = mask_;
  Reload();
  // Activate runs after the controls are filled, so a page may change what it shows and reload
  // again, as the Edit page does.
  Activate();
  return true;
}

void CAppPropertyPage::Reload() {
  // The hooks run after every control has been filled, so enabling and texts can read the final
  // state.
  for (auto& load : loads_) load();
  for (auto& after : after_reload_) after();
}

// Modified is recomputed rather than set, so undoing a change clears it again.
void CAppPropertyPage::Changed() { SetModified(CopyDiffers()); }

void CAppPropertyPage::BindCheck(QCheckBox* box, std::function<bool()> get, std::function<void(bool)> set) {
  // Signals are blocked so that filling the box does not run the setter or Changed.
  loads_.push_back([box, get] {
    QSignalBlocker block(box);
    box->setChecked(get());
  });
  connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
    set(on);
    Changed();
  });
}

void CAppPropertyPage::BindCombo(QComboBox* box, std::function<int()> get, std::function<void(int)> set) {
  loads_.push_back([box, get] {
    QSignalBlocker block(box);
    int index = get();
    // An index out of the combo's range shows no selection (-1). The change handler below ignores
    // -1.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
  });
  connect(box, &QComboBox::currentIndexChanged, this, [this, set](int index) {
    if (index < 0) return;
    set(index);
    Changed();
  });
}

void CAppPropertyPage::BindSpin(QSpinBox* box, std::function<int()> get, std::function<void(int)> set) {
  loads_.push_back([box, get] {
    QSignalBlocker block(box);
    box->setValue(get());
  });
  connect(box, &QSpinBox::valueChanged, this, [this, set](int value) {
    set(value);
    Changed();
  });
}

void CAppPropertyPage::BindText(QLineEdit* edit, std::function<std::string()> get,
                                std::function<void(const std::string&)> set) {
  loads_.push_back([edit, get] {
    QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(get()));
  });
  connect(edit, &QLineEdit::textChanged, this, [this, set](const QString& text) {
    set(text.toStdString());
    Changed();
  });
}

void CAppPropertyPage::AddFlagChecks(QFormLayout* form, std::function<uint32_t&()> flags,
                                     std::initializer_list<FlagCheck> checks) {
  for (const FlagCheck& check : checks) {
    QCheckBox* box =
        check_of(this, check.text, check.name ? check.name : QString(check.text).remove('&').toUtf8().constData());
    form->addRow(box);
    BindCheck(
        box, [flags, bit = check.bit] { return (flags() & bit) != 0; },
        [flags, bit = check.bit](bool on) { flags() = on ? flags() | bit : flags() & ~bit; });
  }
}

// Returns null when no child check box has that object name.
QCheckBox* CAppPropertyPage::FlagBox(const char* name) const { return findChild<QCheckBox*>(name); }

CfgSettings* CAppPropertyPage::CheckedConfig(CfgSettings* config) {
  // A null config is reported through `Sys_AssertFailed`. A non-null config passes through
  // unchanged.
  if (config == nullptr) Sys_AssertFailed("config", __FILE__, __LINE__);
  return config;
}

// ------------------------------------------------------------ list pages

void CListPageBase::SetUpList(QTreeWidget* list, const char* list_name, const char* new_text) {
  list->setObjectName(list_name);
  QHBoxLayout* row = list_with_buttons(this, list);
  // New stays enabled at all times. Edit and Remove follow the selection.
  button_of(this, row, new_text, [this] { OnNew(); });
  enable_with_selection(list, {button_of(this, row, "&Edit...", [this] { OnEdit(); }),
                               button_of(this, row, "&Remove", [this] { OnRemove(); })});
  // The key filter is parented to the list, so it lives and dies with the list.
  new ListKeys(
      list, [this] { OnNew(); }, [this] { OnEdit(); }, [this] { OnRemove(); });
}

void CListPageBase::ShowRefusal(const SettingsBox& box) { show_box(box); }

bool CListPageBase::AskRemove(const SettingsBox& box) { return ask_remove(box); }
