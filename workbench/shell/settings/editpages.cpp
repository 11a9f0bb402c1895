/*
 * Builds three settings pages, Edit, Colors and Program, each over a working copy of one record
 * that its controls write through the page bindings. The Edit page shows one element of
 * `copy_.items`, chosen by `category_`, and its bound controls re-read that element on every
 * Reload. The category comes from the sheet memory, or from the File page's file mode when that
 * page is in the sheet. The Colors page edits colour entries through its list and repaints the
 * sample, and its Syntax-coloring box writes into the Program page's copy through
 * `SetSyntaxColor`. Each page's Apply goes through `SaveCopy`.
 */
#include "workbench/shell/settings/editpages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/filepages.h"
#include "workbench/shell/settings/pagecontrols.h"
#include "workbench/shell/settings/settingslists.h"
#include "workbench/shell/settings/sheetrules.h"

namespace {

// Spin box ranges. The indent starts at 0 rather than 1, and the line number limit keeps spin
// values inside the `uint16_t` fields they are bound to.
enum {
  kTabSizeMin = 1,
  kTabSizeMax = 30,
  kIndentMax = 30,
  kLineNumberMin = 1,
  kLineNumberMax = 32767,
};

// Only the three colour channels are carried over, so the resulting QColor always has the default
// opaque alpha.
QColor to_qcolor(CfgColor c) {
  return QColor(static_cast<int>(Cfg_Red(c)), static_cast<int>(Cfg_Green(c)), static_cast<int>(Cfg_Blue(c)));
}

// The Colors page's "Example:": the selected entry's sample text, centred
// in the editor font and the entry's colours; white and empty without one.
class ColorSample : public QWidget {
 public:
  // The entry is not stored. `entry` is called on every paint, so the sample follows the list
  // selection without being told of it.
  ColorSample(QWidget* parent, std::function<const CfgColorEntry*()> entry) : QWidget(parent), entry_(entry) {
    setObjectName("Sample");
    setMinimumHeight(40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const CfgColorEntry* e = entry_();
    // With no entry selected, the sample is a white field with no text.
    if (e == nullptr) {
      painter.fillRect(rect(), Qt::white);
      return;
    }
    painter.fillRect(rect(), to_qcolor(e->bg));
    QFont font = GUI_SetEditFont(this);
    painter.setFont(font);
    painter.setPen(to_qcolor(e->fg));
    // An entry with a null sample text still paints its background but draws no text.
    painter.drawText(rect(), Qt::AlignCenter, e->sample ? e->sample : "");
  }

 private:
  std::function<const CfgColorEntry*()> entry_;
};

}  // namespace

// ------------------------------------------------------------ Edit

CAppPropertyPage4::CAppPropertyPage4(CfgSettings* config)
    : CRecordPage(SettingsPage_Edit, &CheckedConfig(config)->Edit) {
  // Every control is bound before the first Reload at the end of the constructor, so that one
  // Reload fills them all.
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
  // The flag word is fetched through `Shown()` on every access, so after a category change the
  // same check boxes read and write the other item's flags.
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
  // Signals are blocked here so that reloading the combo does not run its change handler, which
  // would write the sheet memory and reload again.
  OnReload([this] {
    QSignalBlocker block(category_combo_);
    category_combo_->setCurrentIndex(category_);
  });
  // An index of -1 only means the combo was cleared. A real choice is remembered in the sheet
  // memory, and Reload then points every bound control at the newly chosen item.
  connect(category_combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    category_ = index;
    AppSheet_Memory().SetEditCategory(index);
    Reload();
  });
  // `category_` must be set before Reload, because `Shown()` indexes `copy_.items` with it. Here
  // no file mode is given, so the memory supplies the user's choice.
  category_ = AppSheet_Memory().EditCategory(false, 0);
  Reload();
}

void CAppPropertyPage4::Activate() {
  // When a File page is in the sheet, the category is taken from that page's working-copy file
  // mode and the combo is disabled. Without a File page, the category is left to the user.
  auto* file = dynamic_cast<CAppPropertyPage6*>(CAppPropertySheet::GetSheetPage(this, SettingsPage_File));
  category_ = AppSheet_Memory().EditCategory(file != nullptr, file ? file->Copy().FileMode : 0);
  category_combo_->setEnabled(file == nullptr);
  // `OnSetActive` has already reloaded before calling `Activate`. This second Reload shows the
  // category that was just chosen.
  Reload();
}

bool CAppPropertyPage4::OnApply() {
  // Both edit items belong to the same record, so they are saved together, and only when the copy
  // differs.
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
  // The sample asks the list for its selected entry each time it paints.
  sample_ = new ColorSample(this, [this] { return list_->GetItem(list_->GetSelected()); });
  side->addWidget(sample_, 1);
  syntax_ = check_of(this, "&Syntax-coloring", "SyntaxColor");
  side->addWidget(syntax_);
  connect(text, &QPushButton::clicked, this, [this] { PickColor(false); });
  connect(background, &QPushButton::clicked, this, [this] { PickColor(true); });
  // A change of selection only repaints the sample. The colour buttons read the selection at the
  // moment they are clicked.
  connect(list_, &QTreeWidget::itemSelectionChanged, sample_, qOverload<>(&QWidget::update));
  // The check box is not bound to this page's record. A toggle writes the SyntaxColor bit into the
  // Program page's copy, and does nothing when the sheet has no Program page.
  connect(syntax_, &QCheckBox::toggled, this, [this](bool on) {
    if (auto* program = dynamic_cast<CAppPropertyPage8*>(CAppPropertySheet::GetSheetPage(this, SettingsPage_Program)))
      program->SetSyntaxColor(on);
  });
}

void CAppPropertyPage5::Activate() {
  // The list is pointed at this page's working copy on every activation, so colour edits change
  // `copy_` and not the record.
  list_->Setup(&copy_);
  auto* program = dynamic_cast<CAppPropertyPage8*>(CAppPropertySheet::GetSheetPage(this, SettingsPage_Program));
  // Signals are blocked so that setting the box from the Program page's copy does not call
  // `SetSyntaxColor` back.
  QSignalBlocker block(syntax_);
  // With no Program page in the sheet, the box is hidden and disabled, and the expression below
  // leaves it unchecked.
  syntax_->setVisible(program != nullptr);
  syntax_->setEnabled(program != nullptr);
  syntax_->setChecked(program && (program->Copy().options & CfgProgram::SyntaxColor));
  sample_->update();
}

void CAppPropertyPage5::PickColor(bool background) {
  const CfgColorEntry* entry = list_->GetItem(list_->GetSelected());
  if (entry == nullptr) return;
  // The dialog opens on the entry's current colour. A cancelled dialog returns an invalid QColor,
  // which leaves the entry untouched.
  QColor chosen = QColorDialog::getColor(to_qcolor(background ? entry->bg : entry->fg), this);
  if (chosen.isValid())
    SetSelectedColor(background, Cfg_RGB(static_cast<unsigned>(chosen.red()), static_cast<unsigned>(chosen.green()),
                                         static_cast<unsigned>(chosen.blue())));
}

// Writes the foreground or background colour of the entry the list returns for its selection, then
// recomputes the modified state and repaints the sample. With nothing selected, it does nothing.
void CAppPropertyPage5::SetSelectedColor(bool background, CfgColor color) {
  CfgColorEntry* entry = list_->GetItem(list_->GetSelected());
  if (entry == nullptr) return;
  (background ? entry->bg : entry->fg) = color;
  Changed();
  sample_->update();
}

bool CAppPropertyPage5::OnApply() {
  SaveCopy();
  return true;
}

// ------------------------------------------------------------ Program

CAppPropertyPage8::CAppPropertyPage8(CfgSettings* config)
    : CRecordPage(SettingsPage_Program, &CheckedConfig(config)->Program) {
  auto* form = new QFormLayout(this);
  // These flags are bound to `copy_.options` directly, the same word that `SetSyntaxColor`
  // changes.
  AddFlagChecks(form, [this]() -> uint32_t& { return copy_.options; },
                {
                    {"&On-line syntax-checking", CfgProgram::SyntaxCheck},
                    {"&Syntax-coloring", CfgProgram::SyntaxColor},
                    {"Space &dependent typing", CfgProgram::SpaceDepend},
                    {"L&anguage-sensitive line indenting", CfgProgram::AutoIndent},
                    {"&Re-indent lines", CfgProgram::ReIndent},
                    {"S&how line number", CfgProgram::ShowLineNumber},
                });
  QSpinBox* start = spin_of(this, "StartLine", kLineNumberMin, kLineNumberMax);
  QSpinBox* step = spin_of(this, "LineIncrement", kLineNumberMin, kLineNumberMax);
  form->addRow("Start with &line number", start);
  form->addRow("Increment line &number by", step);
  // The spin range of 1 to 32767 keeps every value the spin box can send within the `uint16_t`
  // field it is cast into.
  BindSpinTo(start, [this]() -> uint16_t& { return copy_.StartLine; });
  BindSpinTo(step, [this]() -> uint16_t& { return copy_.LineIncrement; });
  Reload();
}

void CAppPropertyPage8::SetSyntaxColor(bool on) {
  // Sets or clears only the SyntaxColor bit and keeps the other options. Example: with options 0
  // and `on` true, only SyntaxColor ends up set.
  copy_.options = on ? copy_.options | CfgProgram::SyntaxColor : copy_.options & ~CfgProgram::SyntaxColor;
  // Reload brings this page's Syntax-coloring box in line with the new bit, with its signals
  // blocked. Changed then recomputes the page's modified state.
  Reload();
  Changed();
}

bool CAppPropertyPage8::OnApply() {
  SaveCopy();
  return true;
}
