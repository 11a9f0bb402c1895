/*
 * Shows the help contents as a tree whose rows each hold a pointer to their ContentItem in
 * contents_. Reload clears the tree, reads the project file through HelpContent_ReadLines and
 * builds the rows recursively, and the constructor runs it once. Double clicks and F1 leave
 * through the ShowHelp callback, and expanding or collapsing a row swaps its icon.
 */
#include "workbench/browse/contentwnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "workbench/base/diag.h"
#include "workbench/base/settings/config.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/files/dirutil.h"
#include "workbench/shell/controls/guiutil.h"

namespace {

// The entry of a row travels in the row's data.
constexpr int kItemRole = Qt::UserRole;

QIcon image_icon(int image) {
  // Closed books, open books and pages.
  QStyle* style = QApplication::style();
  // Images 1 and 3 give an open folder, 4 a file, and any other number a closed folder.
  switch (image) {
    case 1:
    case 3: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 4: return style->standardIcon(QStyle::SP_FileIcon);
    default: return style->standardIcon(QStyle::SP_DirClosedIcon);
  }
}

}  // namespace

ContentWnd::ContentWnd(CfgHelp* help, ShowHelp show_help, QWidget* parent)
    : QWidget(parent), help_(help), show_help_(std::move(show_help)), tree_(new QTreeWidget(this)) {
  tree_->setObjectName(QString::number(ID_BROWSE_HELP));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(16, 16));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->installEventFilter(this);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int) {
    const ContentItem* item = ItemOf(row);
    // Entries without an address do nothing on a double click.
    if (item != nullptr && item->HasUrl() && show_help_) show_help_(item->Url());
  });
  auto image = [this](QTreeWidgetItem* row, bool open) {
    // An expanded row shows the entry's ExpandedImage and a collapsed one its Image, which is also
    // the icon AddRows starts it with.
    if (const ContentItem* item = ItemOf(row))
      row->setIcon(0, image_icon(open ? item->ExpandedImage() : item->Image()));
  };
  connect(tree_, &QTreeWidget::itemExpanded, this, [image](QTreeWidgetItem* row) { image(row, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [image](QTreeWidgetItem* row) { image(row, false); });
  Reload();
}

const ContentItem* ContentWnd::ItemOf(const QTreeWidgetItem* row) const {
  if (row == nullptr) return nullptr;
  return static_cast<const ContentItem*>(row->data(0, kItemRole).value<const void*>());
}

void ContentWnd::AddRows(QTreeWidgetItem* parent, const ContentItem& item) {
  auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  row->setText(0, QString::fromStdString(item.Name()));
  row->setData(0, kItemRole, QVariant::fromValue(static_cast<const void*>(&item)));
  row->setIcon(0, image_icon(item.Image()));
  // One call per nesting level, so the recursion goes as deep as the deepest level the reader
  // accepts.
  for (const auto& child : item.Children()) AddRows(row, *child);
}

void ContentWnd::Reload() {
  // The rows hold pointers into contents_, so they are cleared before the entries they point at.
  tree_->clear();
  contents_.Clear();
  // The base address is the one this file names, if any.
  help_->Url.clear();
  std::string path = help_->ConfigLocation;
  DirUtil_NormalizePath(path);
  // A missing file or an empty location leaves the tree empty, Url cleared and no message shown.
  if (path.empty() || !DirUtil_FileExists(path.c_str())) return;
  std::unique_ptr<FileBuffer> file = DirUtil_OpenFile(path.c_str());
  if (!file) return;
  auto next_line = [&file](std::string_view* line) {
    uint32_t length = 0;
    const char* text = file->GetLine(&length);
    if (text == nullptr) return false;
    *line = std::string_view(text, length);
    return true;
  };
  HelpReadResult result = HelpContent_ReadLines(next_line, help_, &contents_);
  // Rows are built even when reading stopped at a bad line, so the entries read before it stay on
  // view.
  for (const auto& item : contents_.Top()) AddRows(nullptr, *item);
  if (result.error_line != 0) {
    std::string message = HelpContent_SyntaxMessage(path.c_str(), result.error_line);
    Diag_GeneralFailure("%s", message.c_str());
  }
}

bool ContentWnd::eventFilter(QObject* watched, QEvent* event) {
  // Accepting ShortcutOverride makes F1 reach the tree as a KeyPress instead of firing a window
  // shortcut, and that KeyPress then shows the pane's topic. Returning true for both keeps the
  // tree itself from handling F1.
  if (watched == tree_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
      GUI_IsPlainKey(static_cast<QKeyEvent*>(event), Qt::Key_F1)) {
    // The pane's help, before the window's Help.
    if (event->type() == QEvent::ShortcutOverride)
      event->accept();
    else if (show_help_)
      show_help_("HIDW_CONTENT_PANE");
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
