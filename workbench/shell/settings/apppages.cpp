/*
 * Builds the shell's settings pages; most of them edit a working copy of one configuration record
 * or a list. The base page keeps load callbacks that copy values into widgets with signals
 * blocked, and change handlers that write widget values back into the copy and set the modified
 * flag from CopyDiffers. OnSetActive reloads and then calls Activate. Pages reach one another
 * through the sheet: the File page adds or removes the Program page by mode, the Colors page
 * forwards syntax colouring to the Program page, and the Edit page takes its category from the
 * File page's mode. Settings_AddShellPages registers a factory for each page.
 */
#include "workbench/shell/settings/apppages.h"

#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/dirpath.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/passwddlgs.h"
#include "workbench/shell/settings/settingslists.h"
#include "workbench/shell/settings/sheetrules.h"

namespace {

// Spin box ranges; the largest line number, 32767, fits the uint16_t fields the Program page
// binds.
enum {
  kIntervalMin = 1,
  kIntervalMax = 60,
  kTabSizeMin = 1,
  kTabSizeMax = 30,
  kIndentMax = 30,
  kLineNumberMin = 1,
  kLineNumberMax = 32767,
};

// Items are added in array order, so a combo index is the position of its text in `texts`.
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

QLineEdit* edit_of(QWidget* parent, const char* name, bool read_only = false) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(read_only);
  return edit;
}

void show_box(const SettingsBox& box) {
  Shell_Sink().message_box(Shell_OwnerWindow(), box.caption.c_str(), box.text.c_str(),
                           SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
}

// The default button is No, so pressing Enter keeps the row; true only for an explicit Yes.
bool ask_remove(const SettingsBox& box) {
  return Shell_Sink().message_box(Shell_OwnerWindow(), box.caption.c_str(), box.text.c_str(),
                                  SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
}

// Insert adds, Delete removes, Enter and a double click edit.
class ListKeys : public QObject {
 public:
  // Parented to the list, so the filter lives exactly as long as the list; a double click edits
  // just like Enter.
  ListKeys(QTreeWidget* list, std::function<void()> add, std::function<void()> edit, std::function<void()> remove)
      : QObject(list), add_(std::move(add)), edit_(std::move(edit)), remove_(std::move(remove)) {
    list->installEventFilter(this);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { edit_(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Insert: add_(); return true;
      // Delete is consumed even when no remove action was given, so the key never reaches the
      // list.
      case Qt::Key_Delete:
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

// A list above a row of buttons.
QHBoxLayout* list_with_buttons(QWidget* page, QTreeWidget* list) {
  // The vertical layout is installed on the page; the returned row sits below the list and
  // receives the buttons.
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(list);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  return row;
}

QPushButton* button_of(QWidget* page, QHBoxLayout* row, const char* text, std::function<void()> action) {
  auto* button = new QPushButton(text, page);
  row->addWidget(button);
  // The page is the connection's context, so the connection ends when the page is destroyed.
  QObject::connect(button, &QPushButton::clicked, page, [action = std::move(action)] { action(); });
  return button;
}

// Buttons that act on the selected row are enabled only while there is
// one, so that none of them is a button that does nothing.
void enable_with_selection(QTreeWidget* list, std::initializer_list<QPushButton*> buttons) {
  // The lambda keeps its own vector because the initializer_list does not outlive this call.
  auto refresh = [list, held = std::vector<QPushButton*>(buttons)] {
    const bool any = !list->selectedItems().isEmpty();
    for (QPushButton* b : held) b->setEnabled(any);
  };
  // Run once now, so the buttons start disabled on a list with nothing selected.
  refresh();
  // The selection model's own signal: a page that selects its row quietly
  // (signals of the list blocked) still turns the buttons on.
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, refresh);
  // Removing rows or resetting the model also re-evaluates the buttons, so a cleared list turns
  // them off.
  QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, list, refresh);
  QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, refresh);
}

QColor to_qcolor(CfgColor c) { return QColor(Cfg_Red(c), Cfg_Green(c), Cfg_Blue(c)); }

// The Colors page's "Example:": the selected entry's sample text, centred
// in the editor font and the entry's colours; white and empty without one.
class ColorSample : public QWidget {
 public:
  // The entry function is called at every paint, so the sample follows the current selection
  // without storing it.
  ColorSample(QWidget* parent, std::function<const CfgColorEntry*()> entry) : QWidget(parent), entry_(entry) {
    setObjectName("Sample");
    setMinimumHeight(40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const CfgColorEntry* e = entry_();
    if (e == nullptr) {
      painter.fillRect(rect(), Qt::white);
      return;
    }
    painter.fillRect(rect(), to_qcolor(e->bg));
    QFont font = GUI_SetEditFont(this);
    painter.setFont(font);
    painter.setPen(to_qcolor(e->fg));
    // An entry with a null sample draws an empty text over its background colour.
    painter.drawText(rect(), Qt::AlignCenter, e->sample ? e->sample : "");
  }

 private:
  std::function<const CfgColorEntry*()> entry_;
};

// The read-only name, size and status of a document's file.
void add_file_facts(QWidget* page, QFormLayout* form, const CfgFile& file) {
  // Each label also becomes the object name of its read-only edit; the values are read once, at
  // construction.
  const std::pair<const char*, const std::string*> facts[] = {
      {"File name:", &file.FileName}, {"Size:", &file.FileSize}, {"Status:", &file.FileStatus}};
  for (const auto& [label, text] : facts) {
    QLineEdit* edit = edit_of(page, label, true);
    edit->setText(QString::fromStdString(*text));
    form->addRow(label, edit);
  }
}

}  // namespace

// ------------------------------------------------------------ common

CAppPropertyPage::CAppPropertyPage(SettingsPage mask) : FwPropertyPage(AppSheet_PageTitle(mask)), mask_(mask) {
  // Object names are "Page" followed by the sheet's page number for this mask.
  setObjectName(QString("Page%1").arg(AppSheet_PageNumber(mask)));
}

bool CAppPropertyPage::OnSetActive() {
  // With no sheet the page is not reloaded, but activation is still allowed.
  if (Sheet() == nullptr) return true;
  AppSheet_Memory().last_active = mask_;
  // Reload runs before Activate, and some Activate overrides reload again after changing what the
  // page shows.
  Reload();
  Activate();
  return true;
}

void CAppPropertyPage::Reload() {
  // The after-reload callbacks run once every widget holds its loaded value, so enabling rules
  // read the new copy.
  for (auto& load : loads_) load();
  for (auto& after : after_reload_) after();
}

// The flag follows whether the copy differs from the record, so undoing an edit clears it again.
void CAppPropertyPage::Changed() { SetModified(CopyDiffers()); }

void CAppPropertyPage::BindCheck(QCheckBox* box, std::function<bool()> get, std::function<void(bool)> set) {
  loads_.push_back([box, get] {
    // Signals are blocked so that loading does not call `set` and Changed.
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
    // An index outside the combo's items clears its selection; the handler below ignores that -1,
    // so nothing is written back.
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
    // setValue clamps to the box's range; with signals blocked, the clamped value reaches the copy
    // only when the user changes it.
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
  // textChanged fires on every edit, so the copy follows the text keystroke by keystroke.
  connect(edit, &QLineEdit::textChanged, this, [this, set](const QString& text) {
    set(text.toStdString());
    Changed();
  });
}

void CAppPropertyPage::AddFlagChecks(QFormLayout* form, std::function<uint32_t&()> flags,
                                     std::initializer_list<FlagCheck> checks) {
  for (const FlagCheck& check : checks) {
    // Without a name the text minus its '&' is used, so "&Line wrap" becomes "Line wrap".
    QCheckBox* box =
        check_of(this, check.text, check.name ? check.name : QString(check.text).remove('&').toUtf8().constData());
    form->addRow(box);
    // `flags` is called on each get and set, so the checks follow whatever record it returns at
    // that moment; e.g. with bit 4 and flags 5, unchecking leaves 1.
    BindCheck(
        box, [flags, bit = check.bit] { return (flags() & bit) != 0; },
        [flags, bit = check.bit](bool on) { flags() = on ? flags() | bit : flags() & ~bit; });
  }
}

// Looks the box up by object name; null when no child has that name.
QCheckBox* CAppPropertyPage::FlagBox(const char* name) const { return findChild<QCheckBox*>(name); }

CfgSettings* CAppPropertyPage::CheckedConfig(CfgSettings* config) {
  // A null config is reported to Sys_AssertFailed and still returned.
  if (config == nullptr) Sys_AssertFailed("config", __FILE__, __LINE__);
  return config;
}

// ------------------------------------------------------------ list pages

void CListPageBase::SetUpList(QTreeWidget* list, const char* list_name, const char* new_text) {
  list->setObjectName(list_name);
  QHBoxLayout* row = list_with_buttons(this, list);
  // New is always enabled; Edit and Remove are enabled only while a row is selected.
  button_of(this, row, new_text, [this] { OnNew(); });
  enable_with_selection(list, {button_of(this, row, "&Edit...", [this] { OnEdit(); }),
                               button_of(this, row, "&Remove", [this] { OnRemove(); })});
  // ListKeys is parented to the list, which owns it.
  new ListKeys(
      list, [this] { OnNew(); }, [this] { OnEdit(); }, [this] { OnRemove(); });
}

void CListPageBase::ShowRefusal(const SettingsBox& box) { show_box(box); }

bool CListPageBase::AskRemove(const SettingsBox& box) { return ask_remove(box); }

// Explicit instantiations for the two list pages defined below.
template class CListPage<PasswdList, CPasswdSetupDlg, PasswdINFO>;
template class CListPage<EnvList, CEnvVarDlg, EnvINFO>;

// ------------------------------------------------------------ General

CAppPropertyPage1::CAppPropertyPage1(CfgSettings* config)
    : CRecordPage(SettingsPage_General, &CheckedConfig(config)->General) {
  auto* form = new QFormLayout(this);
  QComboBox* mode = combo_of(this, "NewFileMode", AppSheet_ModeTexts, std::size(AppSheet_ModeTexts));
  QComboBox* codepage = combo_of(this, "Codepage", AppSheet_CodepageTexts, std::size(AppSheet_CodepageTexts));
  QSpinBox* interval = spin_of(this, "Interval", kIntervalMin, kIntervalMax);
  QLineEdit* directory = edit_of(this, "AutoSaveLocation");
  form->addRow("New-File Default:", mode);
  form->addRow("Code page:", codepage);
  // The explicit name "AutoSave" lets FlagBox find this check box below.
  AddFlagChecks(form, [this]() -> uint32_t& { return copy_.flags; },
                {{"Enable &Auto-Save", CfgGeneral::AutoSave, "AutoSave"}});
  form->addRow("&Interval (minutes):", interval);
  form->addRow("Auto-Save &Directory:", directory);

  // The stored mode is the combo index plus CfgFileMode_BinaryPROG, so index 0 stores
  // CfgFileMode_BinaryPROG itself.
  BindCombo(
      mode, [this] { return AppSheet_ModeIndex(copy_.NewFileMode); },
      [this](int i) { copy_.NewFileMode = i + CfgFileMode_BinaryPROG; });
  BindComboTo(codepage, [this]() -> int32_t& { return copy_.Codepage; });
  BindSpinTo(interval, [this]() -> int32_t& { return copy_.AutoSaveTimeout; });
  BindTextTo(directory, [this]() -> std::string& { return copy_.AutoSaveLocation; });
  // The interval and directory are editable only while the copy's AutoSave flag is set.
  auto enable = [this, interval, directory] {
    bool on = (copy_.flags & CfgGeneral::AutoSave) != 0;
    interval->setEnabled(on);
    directory->setEnabled(on);
  };
  OnReload(enable);
  // Connected after AddFlagChecks, so Qt runs the binding's slot first and `enable` reads the flag
  // it just wrote.
  connect(FlagBox("AutoSave"), &QCheckBox::toggled, this, enable);
  Reload();
}

bool CAppPropertyPage1::OnKillActive() {
  // A refusal keeps the user on this page and shows why.
  if (std::optional<SettingsBox> refused = General_CheckAutoSave(copy_, *record_)) {
    show_box(*refused);
    return false;
  }
  return true;
}

bool CAppPropertyPage1::OnApply() {
  // The directory is normalized before saving, and the Reload afterwards shows the normalized path
  // in the edit.
  DirUtil_NormalizePath(copy_.AutoSaveLocation);
  SaveCopy();
  Reload();
  return true;
}

// ------------------------------------------------------------ Edit

CAppPropertyPage4::CAppPropertyPage4(CfgSettings* config)
    : CRecordPage(SettingsPage_Edit, &CheckedConfig(config)->Edit) {
  auto* form = new QFormLayout(this);
  category_combo_ = combo_of(this, "Category", AppSheet_EditCategoryTexts, std::size(AppSheet_EditCategoryTexts));
  QSpinBox* tab = spin_of(this, "TabSize", kTabSizeMin, kTabSizeMax);
  QSpinBox* indent = spin_of(this, "IndentSize", 0, kIndentMax);
  QComboBox* insert = combo_of(this, "InsertCursor", AppSheet_CursorTexts, std::size(AppSheet_CursorTexts));
  QComboBox* overwrite = combo_of(this, "OverwriteCursor", AppSheet_CursorTexts, std::size(AppSheet_CursorTexts));
  form->addRow("&Category:", category_combo_);
  form->addRow("Tab &Size:", tab);
  form->addRow("&Indent:", indent);
  form->addRow("Insert cursor:", insert);
  form->addRow("Overwrite cursor:", overwrite);
  // Every binding on this page goes through Shown() on each call, so switching the category makes
  // the widgets show and edit that category's values.
  AddFlagChecks(form, [this]() -> uint32_t& { return Shown().flags; },
                {
                    {"&Overwrite", CfgEditItem::Overwrite},
                    {"&Line wrap", CfgEditItem::LineWrap},
                    {"&Automatic line indenting", CfgEditItem::AutoIndent},
                    {"Use &enhancement characters", CfgEditItem::UseEnhancements},
                });
  BindSpinTo(tab, [this]() -> uint32_t& { return Shown().TabSize; });
  BindSpinTo(indent, [this]() -> uint32_t& { return Shown().IndentSize; });
  BindComboTo(insert, [this]() -> int32_t& { return Shown().InsertCursorShape; });
  BindComboTo(overwrite, [this]() -> int32_t& { return Shown().OverwriteCursorShape; });
  // The category combo is set quietly, so reloading never triggers the category handler below.
  OnReload([this] {
    QSignalBlocker block(category_combo_);
    category_combo_->setCurrentIndex(category_);
  });
  // Changing the category records it in the sheet memory and reloads all bindings for the newly
  // shown category.
  connect(category_combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    category_ = index;
    AppSheet_Memory().SetEditCategory(index);
    Reload();
  });
  // The starting category is asked for as if no File page were present.
  category_ = AppSheet_Memory().EditCategory(false, 0);
  Reload();
}

void CAppPropertyPage4::Activate() {
  // When the sheet has a File page, the category comes from that page's copied file mode and the
  // combo is locked.
  auto* file = dynamic_cast<CAppPropertyPage6*>(CAppPropertySheet::GetSheetPage(this, SettingsPage_File));
  category_ = AppSheet_Memory().EditCategory(file != nullptr, file ? file->Copy().FileMode : 0);
  category_combo_->setEnabled(file == nullptr);
  Reload();
}

bool CAppPropertyPage4::OnApply() {
  SaveCopy();
  return true;
}

// ------------------------------------------------------------ Colors

CAppPropertyPage5::CAppPropertyPage5(CfgSettings* config)
    : CRecordPage(SettingsPage_Colors, &CheckedConfig(config)->Colors), list_(new ColorList(this)) {
  list_->setObjectName("ColorList");
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  layout->addLayout(side, 1);
  auto* text = new QPushButton("&Text", this);
  text->setObjectName("TextColor");
  auto* background = new QPushButton("&Background", this);
  background->setObjectName("BackgroundColor");
  side->addWidget(text);
  side->addWidget(background);
  side->addWidget(new QLabel("Example:", this));
  // The sample reads the list's current selection each time it paints.
  sample_ = new ColorSample(this, [this] { return list_->GetItem(list_->GetSelected()); });
  side->addWidget(sample_, 1);
  syntax_ = check_of(this, "&Syntax-coloring", "SyntaxColor");
  side->addWidget(syntax_);
  connect(text, &QPushButton::clicked, this, [this] { PickColor(false); });
  connect(background, &QPushButton::clicked, this, [this] { PickColor(true); });
  connect(list_, &QTreeWidget::itemSelectionChanged, sample_, qOverload<>(&QWidget::update));
  // The toggle only changes the Program page's copy and modified flag; this page's own flag is
  // untouched.
  connect(syntax_, &QCheckBox::toggled, this, [this](bool on) {
    if (auto* program = dynamic_cast<CAppPropertyPage8*>(CAppPropertySheet::GetSheetPage(this, SettingsPage_Program)))
      program->SetSyntaxColor(on);
  });
}

void CAppPropertyPage5::Activate() {
  // The list is set up over this page's copy on every activation.
  list_->Setup(&copy_);
  auto* program = dynamic_cast<CAppPropertyPage8*>(CAppPropertySheet::GetSheetPage(this, SettingsPage_Program));
  QSignalBlocker block(syntax_);
  // The syntax check box is shown only when the sheet has a Program page, and it is set from that
  // page's copy with signals blocked, so no toggle goes back to it.
  syntax_->setVisible(program != nullptr);
  syntax_->setEnabled(program != nullptr);
  syntax_->setChecked(program && (program->Copy().options & CfgProgram::SyntaxColor));
  sample_->update();
}

void CAppPropertyPage5::PickColor(bool background) {
  const CfgColorEntry* entry = list_->GetItem(list_->GetSelected());
  // With no selection no dialog opens; a cancelled dialog gives an invalid colour and nothing
  // changes.
  if (entry == nullptr) return;
  QColor chosen = QColorDialog::getColor(to_qcolor(background ? entry->bg : entry->fg), this);
  if (chosen.isValid())
    SetSelectedColor(background, Cfg_RGB(static_cast<unsigned>(chosen.red()), static_cast<unsigned>(chosen.green()),
                                         static_cast<unsigned>(chosen.blue())));
}

void CAppPropertyPage5::SetSelectedColor(bool background, CfgColor color) {
  CfgColorEntry* entry = list_->GetItem(list_->GetSelected());
  if (entry == nullptr) return;
  (background ? entry->bg : entry->fg) = color;
  // The entry is changed first, so Changed compares the updated copy with the record.
  Changed();
  sample_->update();
}

bool CAppPropertyPage5::OnApply() {
  SaveCopy();
  return true;
}

// ------------------------------------------------------------ File

CFilePage::CFilePage(SettingsPage mask, CfgSettings* config) : CRecordPage(mask, &CheckedConfig(config)->File) {}

void CFilePage::AddFileChecks(QFormLayout* form) {
  AddFlagChecks(form, [this]() -> uint32_t& { return copy_.flags; },
                {{"Enable &Auto-Save", CfgFile::AutoSave, "AutoSave"}, {"&Read-Only", CfgFile::ReadOnly, "ReadOnly"}});
  // Read-Only is disabled whenever the copy carries the Locked flag.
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
  // A mode change goes through ModeChanged, which also adds or removes the Program page.
  BindCombo(
      mode, [this] { return AppSheet_ModeIndex(copy_.FileMode); },
      [this](int i) {
        copy_.FileMode = i + CfgFileMode_BinaryPROG;
        ModeChanged();
      });
  BindCombo(
      codepage, [this] { return copy_.Codepage; },
      [this](int i) {
        copy_.Codepage = i;
        // Called after every codepage, mode or password change, with the record and whether the
        // password was changed.
        AppSheet_UpdateFileChanged(&copy_, *record_, password_changed_);
      });
  OnReload([this] {
    // Button text and enabling are recomputed from the copy on every reload.
    password_->setText(QString::fromStdString(AppSheet_PasswordButtonText(copy_)));
    password_->setEnabled(AppSheet_PasswordAllowed(copy_));
  });
  connect(password_, &QPushButton::clicked, this, [this] { OnPassword(); });
  Reload();
}

void CAppPropertyPage6::ModeChanged() {
  AppSheet_UpdateFileChanged(&copy_, *record_, password_changed_);
  // Binary modes add the Program page and other modes remove it; the Reload after that refreshes
  // this page.
  if (Cfg_IsBinaryFileMode(copy_.FileMode))
    CAppPropertySheet::AddPage(this, SettingsPage_Program);
  else
    CAppPropertySheet::RemovePage(this, SettingsPage_Program);
  Reload();
}

void CAppPropertyPage6::OnPassword() {
  // The dialog edits a local copy, so cancelling leaves the page untouched.
  std::string digest = copy_.PasswordDigest;
  if (!CChangePasswdDlg::Run(&digest, this)) return;
  // password_changed_ is set only when the digest really differs, and stays set after that.
  if (digest != copy_.PasswordDigest) {
    copy_.PasswordDigest = digest;
    password_changed_ = true;
  }
  AppSheet_UpdateFileChanged(&copy_, *record_, password_changed_);
  Reload();
  Changed();
}

bool CAppPropertyPage6::OnApply() {
  *record_ = copy_;
  return true;
}

// ------------------------------------------------------------ Program

CAppPropertyPage8::CAppPropertyPage8(CfgSettings* config)
    : CRecordPage(SettingsPage_Program, &CheckedConfig(config)->Program) {
  auto* form = new QFormLayout(this);
  AddFlagChecks(form, [this]() -> uint32_t& { return copy_.options; },
                {
                    {"&On-line syntax-checking", CfgProgram::SyntaxCheck},
                    {"&Syntax-coloring", CfgProgram::SyntaxColor},
                    {"Space &dependent typing", CfgProgram::SpaceDepend},
                    {"L&anguage-sensitive line indenting", CfgProgram::AutoIndent},
                    {"&Re-indent lines", CfgProgram::ReIndent},
                    {"S&how line number", CfgProgram::ShowLineNumber},
                });
  // Both numbers run from 1 to 32767.
  QSpinBox* start = spin_of(this, "StartLine", kLineNumberMin, kLineNumberMax);
  QSpinBox* step = spin_of(this, "LineIncrement", kLineNumberMin, kLineNumberMax);
  form->addRow("Start with &line number", start);
  form->addRow("Increment line &number by", step);
  BindSpinTo(start, [this]() -> uint16_t& { return copy_.StartLine; });
  BindSpinTo(step, [this]() -> uint16_t& { return copy_.LineIncrement; });
  Reload();
}

void CAppPropertyPage8::SetSyntaxColor(bool on) {
  // The Reload shows the new bit in this page's own check box without firing its handler; Changed
  // then updates the flag.
  copy_.options = on ? copy_.options | CfgProgram::SyntaxColor : copy_.options & ~CfgProgram::SyntaxColor;
  Reload();
  Changed();
}

bool CAppPropertyPage8::OnApply() {
  SaveCopy();
  return true;
}

// ------------------------------------------------------------ Passwords

namespace {

const ListPageRows<PasswdList, CPasswdSetupDlg, PasswdINFO> kPasswdRows = {
    "PasswdList",
    "&New Password...",
    [](PasswdList* list) { list->Setup(); },
    [](PasswdList* list) { return list->Save(); },
    &PasswdINFO::Description,
    Passwd_RemoveQuestion,
    nullptr,
    [](CPasswdSetupDlg* dlg, const PasswdINFO& row) {
      dlg->m_Description = row.Description;
      // The stored digest fills both the password and the confirmation, so an unchanged entry
      // passes the confirmation check.
      dlg->m_Password = row.Digest;
      dlg->m_Confirm = row.Digest;
    },
    [](const CPasswdSetupDlg& dlg, PasswdINFO* row) {
      row->Description = dlg.m_Description;
      // The new digest is computed from the row's old digest and the dialog's password text.
      row->Digest = Passwd_EntryDigest(row->Digest, dlg.m_Password);
    },
    [](const CPasswdSetupDlg& dlg, const std::vector<std::string>& keys, int except) {
      // Entry checks receive the list's keys and the `except` index as given.
      return Passwd_CheckEntry({dlg.m_Description, dlg.m_Password, dlg.m_Confirm}, keys, except);
    },
};

}  // namespace

CAppPropertyPage9::CAppPropertyPage9() : CListPage(SettingsPage_Passwords, kPasswdRows) {}

// ------------------------------------------------------------ Environment

namespace {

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

// ------------------------------------------------------------ Plug-In

CAppPropertyPage11::CAppPropertyPage11() : CAppPropertyPage(SettingsPage_PlugIn), list_(new QTreeWidget(this)) {
  list_->setObjectName("PluginList");
  // A flat, single-selection list whose row order is the order of Plugins().
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  InsertFittedColumn(list_, 0, "Installed Plug-In Modules");
  QHBoxLayout* row = list_with_buttons(this, list_);
  // Info and Setup need a selected plug-in; a double click shows its info.
  enable_with_selection(list_, {button_of(this, row, "&Info...", [this] { OnInfo(); }),
                                button_of(this, row, "&Setup...", [this] { OnSetup(); })});
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnInfo(); });
}

namespace {

// The index of the selected plug-in, or -1.
int selected_plugin(const QTreeWidget* list) {
  // The current item may be unselected, so only a selected current item counts.
  QTreeWidgetItem* item = list->currentItem();
  if (item == nullptr || !item->isSelected()) return -1;
  return list->indexOfTopLevelItem(item);
}

}  // namespace

void CAppPropertyPage11::Activate() {
  // Filled only on the first activation; plug-ins are not listed again later.
  if (filled_) return;
  filled_ = true;
  for (const DesignerPlugin& plugin : Shell_Neighbours().designer->Plugins()) {
    auto* item = new QTreeWidgetItem(list_);
    // The first of the plug-in's texts names it; a plug-in without texts gets an empty row.
    item->setText(0, QString::fromStdString(plugin.texts.empty() ? std::string() : plugin.texts.front()));
  }
}

void CAppPropertyPage11::OnInfo() {
  const int plugin = selected_plugin(list_);
  if (plugin >= 0) Shell_Neighbours().designer->ShowInfo(plugin);
}

void CAppPropertyPage11::OnSetup() {
  const int plugin = selected_plugin(list_);
  if (plugin >= 0) Shell_Neighbours().designer->Setup(plugin);
}

// ------------------------------------------------------------ other File

CAppPropertyPage12::CAppPropertyPage12(CfgSettings* config) : CFilePage(SettingsPage_OtherFile, config) {
  auto* form = new QFormLayout(this);
  // Builds only the file facts and file checks; mode, code page and password stay on the File
  // page.
  add_file_facts(this, form, copy_);
  AddFileChecks(form);
  Reload();
}

bool CAppPropertyPage12::OnApply() {
  *record_ = copy_;
  return true;
}

// ------------------------------------------------------------ the shell's pages

void Settings_AddShellPages(AppSheetPages& pages) {
  // Pages that do not edit a configuration record ignore the config their factory receives.
  pages.Add(SettingsPage_General, [](CfgSettings* config) { return new CAppPropertyPage1(config); });
  pages.Add(SettingsPage_Edit, [](CfgSettings* config) { return new CAppPropertyPage4(config); });
  pages.Add(SettingsPage_Colors, [](CfgSettings* config) { return new CAppPropertyPage5(config); });
  pages.Add(SettingsPage_File, [](CfgSettings* config) { return new CAppPropertyPage6(config); });
  pages.Add(SettingsPage_Program, [](CfgSettings* config) { return new CAppPropertyPage8(config); });
  pages.Add(SettingsPage_Passwords, [](CfgSettings*) { return new CAppPropertyPage9(); });
  pages.Add(SettingsPage_Environment, [](CfgSettings*) { return new CAppPropertyPage10(); });
  pages.Add(SettingsPage_PlugIn, [](CfgSettings*) { return new CAppPropertyPage11(); });
  pages.Add(SettingsPage_OtherFile, [](CfgSettings* config) { return new CAppPropertyPage12(config); });
}
