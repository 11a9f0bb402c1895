/*
 * The Page Setup dialog copies the record into `working_` when it is built and fills every control
 * from that copy, so the record itself is left alone until `Apply`. `TakeValues` reads the
 * controls back into the copy in the record's units: margins in hundredths of a centimetre and the
 * font size in tenths of a point. `Apply` writes the copy over the record and saves it only when
 * the two differ, and OK runs `Apply` before closing. The two code buttons open a menu whose
 * entries call `InsertCode` for the header or the footer field.
 */
#include "workbench/editor/view/pagesetupdlg.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include "workbench/base/sysassert.h"
#include "workbench/editor/view/editprint.h"
#include "workbench/framework/fwapp.h"

namespace {

// One entry of a code menu: the text shown, with its mnemonic, and the code that `InsertCode` puts
// into the field.
struct Code {
  const char* text;
  const char* code;
};
const Code kCodes[] = {
    {"&File Name", "&F"},    {"&Page Number", "&P"}, {"T&otal Pages", "&A"}, {"Current &Date", "&D"},
    {"Current &Time", "&T"}, {"&Left Align", "&L"},  {"&Center", "&C"},      {"&Right Align", "&R"},
};

}  // namespace

CPageSetupDlg::CPageSetupDlg(CfgPageSetup* config, QWidget* parent) : QDialog(parent), config_(config) {
  SYS_ASSERT(config);
  // Every control edits this copy; `config_` changes only in `Apply`.
  working_ = *config;
  setWindowTitle("Page Setup");
  auto* grid = new QGridLayout(this);
  // `TakeValues` compares each field with this same rendering to tell whether the user left it
  // untouched.
  header_ = new QLineEdit(Editor_PageText(working_.PageHeader), this);
  footer_ = new QLineEdit(Editor_PageText(working_.PageFooter), this);
  // Wide enough for the usual header and footer texts, whole.
  for (QLineEdit* edit : {header_, footer_})
    edit->setMinimumWidth(
        std::max(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40,
                 edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * edit->fontMetrics().averageCharWidth()));
  auto* lh = new QLabel("Hea&der:", this);
  lh->setBuddy(header_);
  auto* lf = new QLabel("&Footer:", this);
  lf->setBuddy(footer_);
  grid->addWidget(lh, 0, 0);
  grid->addWidget(header_, 0, 1, 1, 3);
  grid->addWidget(CodeButton(0), 0, 4);
  grid->addWidget(lf, 1, 0);
  grid->addWidget(footer_, 1, 1, 1, 3);
  grid->addWidget(CodeButton(1), 1, 4);

  auto* box = new QGroupBox("Margins (cm)", this);
  auto* mg = new QGridLayout(box);
  const char* names[4] = {"&Left:", "&Right:", "&Top:", "&Bottom:"};
  const int32_t values[4] = {working_.LeftMargin, working_.RightMargin, working_.TopMargin, working_.BottomMargin};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = new QDoubleSpinBox(box);
    margins_[i]->setRange(0.0, 15.0);
    margins_[i]->setDecimals(2);
    margins_[i]->setSingleStep(0.1);
    // The record holds hundredths of a centimetre, so 1250 shows as 12.50; a record above 1500 is
    // clamped to the spin box's 15.00.
    margins_[i]->setValue(values[i] / 100.0);
    auto* l = new QLabel(names[i], box);
    l->setBuddy(margins_[i]);
    // Two margins per row, each label paired with its box: Left and Right in row 0, Top and Bottom
    // in row 1, at columns 0-1 and 2-3.
    mg->addWidget(l, i / 2, (i % 2) * 2);
    mg->addWidget(margins_[i], i / 2, (i % 2) * 2 + 1);
  }
  grid->addWidget(box, 2, 0, 1, 5);

  size_ = new QComboBox(this);
  size_->setEditable(true);
  // Room for "24.0" and the like.
  size_->setMinimumContentsLength(6);
  size_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (const char* s : {"6", "8", "10", "12", "14", "16", "18", "20", "22", "24"}) size_->addItem(s);
  char buf[32];
  // `FontSize` is in tenths of a point, so 240 shows as "24.0"; the combo is editable, so a value
  // missing from the list still shows.
  std::snprintf(buf, sizeof buf, "%.1f", working_.FontSize / 10.0);
  size_->setCurrentText(buf);
  auto* ls = new QLabel("&Size (pt):", this);
  ls->setBuddy(size_);
  bold_ = new QCheckBox("B&old", this);
  bold_->setChecked(working_.flags & CfgPageSetup::BoldFont);
  numbers_ = new QCheckBox("Print program files with line &numbers", this);
  numbers_->setChecked(working_.flags & CfgPageSetup::LineNumbers);
  grid->addWidget(ls, 3, 0);
  grid->addWidget(size_, 3, 1);
  grid->addWidget(bold_, 3, 2);
  grid->addWidget(numbers_, 4, 0, 1, 5);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* printer = buttons->addButton("&Printer...", QDialogButtonBox::ActionRole);
  connect(printer, &QPushButton::clicked, this, [this] {
    // The printer's set-up is the application's, shared by the dialogs.
    FwApp* app = Fw_App();
    if (app == nullptr) return;
    // This edits the application's shared printer, not `working_`, so Cancel here does not undo
    // it.
    QPageSetupDialog dlg(&app->Part<QPrinter>(), this);
    dlg.exec();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 5, 0, 1, 5);
}

QToolButton* CPageSetupDlg::CodeButton(int field) {
  auto* button = new QToolButton(this);
  button->setText(">");
  // The menu is built afresh on each click; `field` chooses the header (0) or the footer (1).
  connect(button, &QToolButton::clicked, this, [this, button, field] {
    QMenu menu(button);
    for (const Code& c : kCodes) {
      const char* code = c.code;
      // `code` points into the static `kCodes`, so it stays valid for as long as the action can
      // fire.
      menu.addAction(c.text, this, [this, field, code] { InsertCode(field, code); });
    }
    menu.exec(button->mapToGlobal(button->rect().bottomLeft()));
  });
  return button;
}

void CPageSetupDlg::InsertCode(int field, const char* code) {
  QLineEdit* edit = field == 0 ? header_ : footer_;
  edit->setFocus();
  // `insert` replaces the field's selection, or inserts at the cursor when nothing is selected.
  edit->insert(QString::fromLatin1(code));
}

void CPageSetupDlg::TakeValues() {
  // A field the user left as it was keeps its bytes (a header kept in
  // ISO 8859-1 stays so until it is edited).
  for (auto [field, kept] : {std::pair{header_, &working_.PageHeader}, std::pair{footer_, &working_.PageFooter}})
    if (field->text() != Editor_PageText(*kept)) *kept = Editor_PageKept(field->text());
  int32_t* fields[4] = {&working_.LeftMargin, &working_.RightMargin, &working_.TopMargin, &working_.BottomMargin};
  // The 1e-6 keeps a value such as 1.5, stored as 149.99999…, from flooring to 149; it gives 150.
  for (int i = 0; i < 4; ++i) *fields[i] = static_cast<int32_t>(std::floor(margins_[i]->value() * 100.0 + 1e-6));
  bool ok = false;
  double pt = size_->currentText().toDouble(&ok);
  // Text that is not a number leaves `FontSize` as it was. "30" gives 300, which the clamp brings
  // down to 240 in the settings test.
  if (ok) working_.FontSize = CfgPageSetup::ClampFontSize(static_cast<int32_t>(std::floor(pt * 10.0 + 1e-6)));
  // `flags` is rebuilt from the two boxes alone, so any other bit it held is cleared.
  working_.flags =
      (bold_->isChecked() ? CfgPageSetup::BoldFont : 0u) | (numbers_->isChecked() ? CfgPageSetup::LineNumbers : 0u);
}

bool CPageSetupDlg::Apply() {
  TakeValues();
  // When nothing changed, neither the record nor the saved settings are touched, so a second
  // `Apply` returns false.
  if (!working_.differs(*config_)) return false;
  // Set on the copy before it replaces the record, so the record carries the mark.
  working_.modified = 1;
  *config_ = working_;
  config_->Save();
  return true;
}

void CPageSetupDlg::accept() {
  // The result does not matter here: OK always closes, while Cancel goes through `reject` and
  // leaves the record as it was.
  Apply();
  QDialog::accept();
}
