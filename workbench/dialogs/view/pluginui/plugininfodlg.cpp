/*
 * Shows one plug-in's descriptor in a modal dialog of read-only line edits laid out from the
 * kFields table. Fill copies the descriptor texts and the joined file types into string members,
 * and DoModal calls UpdateData to put them into the edits before exec. Each edit is named with its
 * control id in decimal, so Field, UpdateData and the tests find it again by that name and keep no
 * pointers. F1 goes to the help callback instead of the dialog.
 */
#include "workbench/dialogs/view/pluginui/plugininfodlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "workbench/dialogs/document/pluginid.h"
#include "workbench/framework/fwcommandids.h"

namespace {

constexpr const char* kPluginInfoTitle = "Plug-In Info";
constexpr const char* kPluginInfoHelp = "HIDD_PLUGIN_INFO";
constexpr const char* kFileTypeSeparator = "; ";

// Where a field sits: its label, its control, its grid row and its column
// pair (0 left, 1 right; -1 spans the full width).
struct FieldRow {
  const char* label;
  int id;
  int row;
  int half;
};

// Rows 3 and 4 hold two label and edit pairs each; the other rows hold one pair that spans the
// full width.
constexpr FieldRow kFields[] = {
    {"&Description:", IDC_PLUGIN_DESCRIPTION, 0, -1},
    {"&Module File:", IDC_PLUGIN_MODULE, 1, -1},
    {"File &Types:", IDC_PLUGIN_FILETYPES, 2, -1},
    {"&Identification:", IDC_PLUGIN_IDENT, 3, 0},
    {"&Category:", IDC_PLUGIN_CATEGORY, 3, 1},
    {"&Revision:", IDC_PLUGIN_REVISION, 4, 0},
    {"D&ate:", IDC_PLUGIN_DATE, 4, 1},
};
constexpr int kGridColumns = 4;

std::string text_of(const char* s) { return s ? s : ""; }

}  // namespace

CPluginInfoDlg::CPluginInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kPluginInfoTitle);
  setObjectName(QString::number(IDD_PLUGIN_INFO));
  auto* outer = new QHBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid, 1);
  for (const FieldRow& f : kFields) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(f.id));
    edit->setReadOnly(true);
    auto* label = new QLabel(f.label, this);
    // The buddy lets the label's & mnemonic move the focus to its edit.
    label->setBuddy(edit);
    // Half 1 (Category) gives a label in column 2 and an edit in column 3; half -1 (Description)
    // gives a label in column 0 and an edit from column 1 spanning kGridColumns - 1 = 3 columns.
    const int column = f.half < 0 ? 0 : f.half * 2;
    grid->addWidget(label, f.row, column);
    grid->addWidget(edit, f.row, column + 1, 1, f.half < 0 ? kGridColumns - 1 : 1);
  }
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  // As the default button, OK is the one that Enter presses.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch();
  outer->addLayout(buttons);
}

// Searches child widgets by name, so this returns null for an id that is not in kFields.
QLineEdit* CPluginInfoDlg::Field(int id) const { return findChild<QLineEdit*>(QString::number(id)); }

void CPluginInfoDlg::Fill(PluginID* plugin) {
  // A null plug-in or a missing descriptor leaves every member as it was.
  if (plugin == nullptr || plugin->Desc() == nullptr) return;
  const PluginDesc* desc = plugin->Desc();
  m_Category = text_of(desc->Category);
  m_Date = text_of(desc->Date);
  m_Description = text_of(desc->Description);
  m_Module = text_of(desc->Module);
  m_Ident = text_of(desc->Ident);
  m_Revision = text_of(desc->Revision);
  // Cleared first, so a second Fill does not add to the list of the first one.
  m_FileTypes.clear();
  for (PluginFileType* type = plugin->FirstFileType(); type != nullptr; type = plugin->NextFileType()) {
    // The separator goes before every type but the first: exts ".dlg" and ".form" give "*.dlg;
    // *.form".
    if (!m_FileTypes.empty()) m_FileTypes += kFileTypeSeparator;
    m_FileTypes += "*" + text_of(type->Ext);
  }
}

void CPluginInfoDlg::UpdateData() {
  // Pairs each control id with its member; a field without a member here stays empty.
  const std::pair<int, const std::string*> members[] = {
      {IDC_PLUGIN_CATEGORY, &m_Category},   {IDC_PLUGIN_DATE, &m_Date},   {IDC_PLUGIN_DESCRIPTION, &m_Description},
      {IDC_PLUGIN_MODULE, &m_Module},       {IDC_PLUGIN_IDENT, &m_Ident}, {IDC_PLUGIN_REVISION, &m_Revision},
      {IDC_PLUGIN_FILETYPES, &m_FileTypes},
  };
  for (const auto& [id, member] : members)
    if (QLineEdit* edit = Field(id)) edit->setText(QString::fromStdString(*member));
}

int CPluginInfoDlg::DoModal() {
  // UpdateData runs first, so values set by Fill or written straight into the members show when
  // the dialog opens.
  UpdateData();
  return exec();
}

void CPluginInfoDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    // F1 is consumed even when no help callback is set.
    if (help_) help_(kPluginInfoHelp);
    return;
  }
  QDialog::keyPressEvent(event);
}
