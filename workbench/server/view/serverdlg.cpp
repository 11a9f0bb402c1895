/*
 * Builds the "Server Setup" form as six labelled line edits and moves the six string members to
 * and from them. Each edit's object name is its control id written in decimal, so Edit can find it
 * again by id. DoModal copies the members into the edits before the dialog opens. The members
 * change only on OK, because accept saves the edits before closing; Cancel goes through reject and
 * leaves them as they were.
 */
#include "workbench/server/view/serverdlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "workbench/framework/fwcommandids.h"

CServerDlg::CServerDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Server Setup");
  auto* form = new QFormLayout;
  struct Field {
    int id;
    const char* label;
    bool password;
  };
  const Field fields[] = {
      {IDC_SERVER_NAME, "&Server Name:", false}, {IDC_SERVER_TITLE, "&Description:", false},
      {IDC_SERVER_SERVICE, "S&ervice:", false},  {IDC_SERVER_LOGIN, "&Login ID:", false},
      {IDC_SERVER_PASSWORD, "&Password:", true}, {IDC_SERVER_PASSWORD2, "&Confirm Password:", true},
  };
  for (const Field& f : fields) {
    auto* edit = new QLineEdit(this);
    // Edit looks controls up by this name, so the id and its decimal text must stay in step.
    edit->setObjectName(QString::number(f.id));
    if (f.password) edit->setEchoMode(QLineEdit::Password);
    auto* label = new QLabel(f.label, this);
    // The buddy makes the label's & mnemonic move focus to this edit.
    label->setBuddy(edit);
    form->addRow(label, edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CServerDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CServerDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

QLineEdit* CServerDlg::Edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }

void CServerDlg::UpdateData(bool save) {
  // This table must list the same ids as the constructor's fields, or Edit returns null for the
  // missing one.
  std::pair<int, std::string*> map[] = {
      {IDC_SERVER_NAME, &m_Server}, {IDC_SERVER_TITLE, &m_Title},       {IDC_SERVER_SERVICE, &m_Service},
      {IDC_SERVER_LOGIN, &m_Login}, {IDC_SERVER_PASSWORD, &m_Password}, {IDC_SERVER_PASSWORD2, &m_Password2},
  };
  for (auto& [id, member] : map) {
    QLineEdit* edit = Edit(id);
    if (save)
      *member = edit->text().toStdString();
    else
      edit->setText(QString::fromStdString(*member));
  }
}

int CServerDlg::DoModal() {
  UpdateData(false);
  return exec();
}

// Only OK saves the edits into the members.
void CServerDlg::accept() {
  UpdateData(true);
  QDialog::accept();
}
