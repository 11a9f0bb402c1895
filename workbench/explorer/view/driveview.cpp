/*
 * Shows the explorer's folder tree in a QTreeWidget and keeps it in step with an ExploreTree
 * model. Each widget item carries a pointer to its ExploreNode, and items_ maps nodes back to
 * items. Nodes not yet listed get an empty placeholder child, so the widget shows an expand button
 * for them. Expanding lists a node through the model and adds items for its children; collapsing
 * drops both the items and the model's children; selecting sends the node's path to the
 * CExploreDoc. The filling_ flag makes the signal handlers ignore the changes the view makes
 * itself.
 */
#include "workbench/explorer/view/driveview.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QStyle>
#include <QVBoxLayout>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/shellsink.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/fileview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandtable.h"

namespace {

// The kernel's mount table for this process, which is parsed into the volumes the tree shows as
// places.
constexpr const char* kMountInfo = "/proc/self/mountinfo";
constexpr const char* kServerList = "Server";

std::vector<ExploreVolume> MountedVolumes() {
  std::ifstream in(kMountInfo);
  std::stringstream text;
  text << in.rdbuf();
  // An unreadable file leaves the text empty, and empty text parses to no volumes.
  return Explore_ParseMountInfo(text.str(), Explore_IsRemovableDevice);
}

// Each entry of the configured server list gives a name and a Title setting; empty entries and
// entries that yield no name are skipped.
std::vector<ExploreServer> ConfiguredServers() {
  std::vector<ExploreServer> servers;
  const int total = Cfg_ListTotal(kServerList);
  for (int i = 0; i < total; ++i) {
    const std::string entry = Cfg_ListGet(kServerList, i);
    if (entry.empty()) continue;
    ExploreServer server;
    server.name = Cfg_EntryName(entry.c_str());
    server.title = Cfg_GetString(entry.c_str(), "Title");
    if (!server.name.empty()) servers.push_back(std::move(server));
  }
  return servers;
}

ExploreNode* NodeOf(const QTreeWidgetItem* item) {
  // Placeholder items hold no data, so their value is 0 and they map to nullptr; Populate relies
  // on this to find them.
  return item == nullptr ? nullptr : reinterpret_cast<ExploreNode*>(item->data(0, Qt::UserRole).value<quintptr>());
}

void Box(const std::string& caption, const std::string& text, unsigned style) {
  Shell_Sink().message_box(Shell_OwnerWindow(), caption.c_str(), text.c_str(), style);
}

// Shows the wait cursor for its scope and restores it on every exit, early returns included.
struct BusyCursor {
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// Maps the model's image codes to the style's standard icons; any other code gets the plain file
// icon.
QIcon Explore_Icon(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case EXPLORE_IMAGE_FIXED: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case EXPLORE_IMAGE_REMOVABLE: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case EXPLORE_IMAGE_OPTICAL: return style->standardIcon(QStyle::SP_DriveCDIcon);
    case EXPLORE_IMAGE_FOLDER: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case EXPLORE_IMAGE_FOLDER_OPEN: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case EXPLORE_IMAGE_REMOTE: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case EXPLORE_IMAGE_COMPUTER: return style->standardIcon(QStyle::SP_ComputerIcon);
    case EXPLORE_IMAGE_EXECUTABLE: return style->standardIcon(QStyle::SP_MediaPlay);
    case EXPLORE_IMAGE_TEXT: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case EXPLORE_IMAGE_PROGRAM: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

const QIcon& ExploreIcons::Get(int image) {
  auto it = icons_.find(image);
  // Each image's icon is made once and reused afterwards.
  if (it == icons_.end()) it = icons_.emplace(image, Explore_Icon(image)).first;
  return it->second;
}

CDriveView::CDriveView(FwDocument* doc, QWidget* parent)
    : FwView(doc, parent),
      tree_([](const std::string& path, int mode) { return DirList_Open(path.c_str(), "", mode, 0); }),
      widget_(new QTreeWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget_);
  setFocusProxy(widget_);
  widget_->setHeaderHidden(true);
  widget_->setIconSize(QSize(16, 16));
  // Deep folders keep their whole names: the column is as wide as the
  // widest shown name (FitColumn) and the tree scrolls sideways.
  widget_->header()->setStretchLastSection(false);
  // eventFilter needs both: key presses arrive at the widget and paints at its viewport.
  widget_->installEventFilter(this);
  widget_->viewport()->installEventFilter(this);
  // A folder the file list shows takes its subfolders from the list's rows.
  tree_.SetShownRows([this](const std::string& path) -> const std::vector<ExploreRow>* {
    // Returns nullptr, so that the tree lists for itself, when there is no explore document, no
    // file view, or the view does not show that path.
    CExploreDoc* explore = Doc();
    CFileView* list = explore != nullptr ? explore->GetFileView() : nullptr;
    return list != nullptr ? list->RowsOf(path) : nullptr;
  });
  {
    BusyCursor busy;
    // With HOME unset, the tree is built with an empty home path.
    const char* home = std::getenv("HOME");
    tree_.Build(home != nullptr ? home : "", MountedVolumes(), ConfiguredServers());
  }
  QTreeWidgetItem* root = MakeItem(&tree_.Root());
  widget_->addTopLevelItem(root);
  // Lists the root and adds its places before the signals are connected, so the expand below runs
  // no handler.
  Populate(root);
  root->setExpanded(true);
  connect(widget_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanded(item); });
  connect(widget_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnCollapsed(item); });
  connect(widget_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

// nullptr when the view's document is not a CExploreDoc.
CExploreDoc* CDriveView::Doc() const { return dynamic_cast<CExploreDoc*>(Document()); }

QTreeWidgetItem* CDriveView::MakeItem(ExploreNode* node) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, Explore_DisplayName(node->DisplayText()));
  item->setIcon(0, icons_.Get(node->image));
  // The node's address is stored as an integer, so the node must outlive the item. OnCollapsed
  // keeps this rule by deleting the items before the model removes their nodes.
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
  // A placeholder gives the node its expand button.
  if (node->has_dummy_folder) item->addChild(new QTreeWidgetItem);
  // Registering the item lets Populate skip nodes that already have one, and lets ItemOf find it.
  items_[node] = item;
  return item;
}

// Lists the node the first time, swaps the placeholder for real children, and adds an item for
// each child node that has none yet; a second call adds nothing.
void CDriveView::Populate(QTreeWidgetItem* item) {
  ExploreNode* node = NodeOf(item);
  if (node == nullptr) return;
  if (node->has_dummy_folder) {
    BusyCursor busy;
    tree_.AddChildren(*node);
  }
  // The flag is saved and restored rather than cleared, so a call made while the view is already
  // filling leaves it set for the outer call.
  const bool was = filling_;
  filling_ = true;
  // Walks backward so that removing a child does not shift the children still to be checked.
  for (int i = item->childCount() - 1; i >= 0; --i)
    if (NodeOf(item->child(i)) == nullptr) delete item->takeChild(i);
  for (auto& child : node->children)
    if (items_.find(child.get()) == items_.end()) item->addChild(MakeItem(child.get()));
  filling_ = was;
}

// Finds the item of any node and creates missing items on the way: it gets the parent's item
// first, then populates that parent so the node's own item exists. For a node deep below a place
// never expanded, the recursion thus populates every ancestor top-down.
QTreeWidgetItem* CDriveView::ItemOf(ExploreNode* node) {
  if (node == nullptr) return nullptr;
  if (auto it = items_.find(node); it != items_.end()) return it->second;
  QTreeWidgetItem* parent = ItemOf(node->parent);
  if (parent == nullptr) return nullptr;
  Populate(parent);
  auto it = items_.find(node);
  return it == items_.end() ? nullptr : it->second;
}

void CDriveView::OnExpanded(QTreeWidgetItem* item) {
  // Expansions the view causes itself while filling are ignored.
  if (filling_) return;
  Populate(item);
  FitColumn();
}

void CDriveView::FitColumn() {
  widget_->resizeColumnToContents(0);
  // The column is never narrower than the viewport, even when every name is short.
  const int least = widget_->viewport()->width();
  if (widget_->columnWidth(0) < least) widget_->setColumnWidth(0, least);
}

void CDriveView::OnCollapsed(QTreeWidgetItem* item) {
  ExploreNode* node = NodeOf(item);
  // The computer root keeps its items; collapsing any other node throws its listing away.
  if (filling_ || node == nullptr || node->kind == ExploreNodeKind::computer) return;
  // A selection below the node moves up to it first.
  for (ExploreNode* n = SelectedNode(); n != nullptr; n = n->parent)
    if (n->parent == node) {
      widget_->setCurrentItem(item);
      break;
    }
  filling_ = true;
  // The entry of every descendant leaves items_, because their items are deleted below and their
  // nodes removed. A stale entry would make Populate skip a node that needs a new item.
  std::vector<ExploreNode*> stack;
  for (auto& child : node->children) stack.push_back(child.get());
  while (!stack.empty()) {
    ExploreNode* n = stack.back();
    stack.pop_back();
    items_.erase(n);
    for (auto& child : n->children) stack.push_back(child.get());
  }
  while (item->childCount() > 0) delete item->takeChild(0);
  // RemoveChildren marks the node as unlisted again and the new placeholder brings back its expand
  // button, so the next expand lists afresh.
  ExploreTree::RemoveChildren(*node);
  item->addChild(new QTreeWidgetItem);
  filling_ = false;
}

ExploreNode* CDriveView::SelectedNode() const { return NodeOf(widget_->currentItem()); }

void CDriveView::OnSelectionChanged() {
  if (filling_) return;
  // Every folder item gets the closed-folder icon back before the current item, if it is a folder,
  // gets the open one, so at most one open icon shows.
  for (auto& [node, item] : items_)
    if (node->kind == ExploreNodeKind::folder) item->setIcon(0, icons_.Get(EXPLORE_IMAGE_FOLDER));
  ExploreNode* node = SelectedNode();
  if (node == nullptr) return;
  if (node->kind == ExploreNodeKind::folder) widget_->currentItem()->setIcon(0, icons_.Get(EXPLORE_IMAGE_FOLDER_OPEN));
  std::string error;
  const std::string path = ExploreTree::GetPathFromNode(*node, &error);
  // A node the model cannot turn into a path is reported, and the document's path stays as it was.
  if (!error.empty()) {
    Box("OnSelChanged()", error, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
    return;
  }
  if (CExploreDoc* doc = Doc()) doc->SetCurrentPath(path);
}

// Returns whether the path's node is now selected; report decides whether a failure shows a
// message box.
bool CDriveView::SelectPath(const std::string& path, bool report) {
  std::string error;
  ExploreNode* node;
  {
    BusyCursor busy;
    node = tree_.GetNodeFromPath(path, &error);
  }
  if (!error.empty()) {
    if (report) Box(EXPLORE_CAPTION_NODE_FROM_PATH, error, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
    return false;
  }
  // A missing folder under a known prefix comes back as a null node with no error; ItemOf turns
  // that into nullptr and the second message.
  QTreeWidgetItem* item = ItemOf(node);
  if (item == nullptr) {
    if (report)
      Box("Cannot Change Directory", "The directory \"" + path + "\"\ndoes not exist or cannot be accessed.",
          SHELL_MB_OK | SHELL_MB_ICONSTOP);
    return false;
  }
  // ItemOf makes the items, but their ancestors may still be collapsed, so each ancestor is
  // expanded to make the item visible.
  for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
  widget_->setCurrentItem(item);
  FitColumn();
  widget_->scrollToItem(item);
  // The tree scrolls sideways only to its column's edge: bring a deep
  // folder's name into view, with one step of its indentation.
  const QRect at = widget_->visualItemRect(item);
  // Example: with the item's left edge at -300, an indentation of 20 and the bar at 500, the bar
  // moves to 180 and the name starts 20 pixels in.
  if (at.left() < 0 || at.right() > widget_->viewport()->width()) {
    QScrollBar* bar = widget_->horizontalScrollBar();
    bar->setValue(bar->value() + at.left() - widget_->indentation());
  }
  return true;
}

// Tells whether the selected node has a folder child whose text is exactly name, listing the node
// first if needed; with navigate set it also selects that child.
bool CDriveView::IsFolder(const std::string& name, bool navigate) {
  ExploreNode* node = SelectedNode();
  if (node == nullptr) return false;
  QTreeWidgetItem* item = ItemOf(node);
  if (item == nullptr) return false;
  Populate(item);
  for (auto& child : node->children)
    if (child->kind == ExploreNodeKind::folder && child->text == name) {
      if (navigate) {
        item->setExpanded(true);
        if (QTreeWidgetItem* target = ItemOf(child.get())) {
          widget_->setCurrentItem(target);
          widget_->scrollToItem(target);
        }
      }
      return true;
    }
  return false;
}

// Only the computer root has no parent, so only the root cannot go up.
bool CDriveView::CanGoUp() const {
  const ExploreNode* node = SelectedNode();
  return node != nullptr && node->parent != nullptr;
}

bool CDriveView::Up() {
  ExploreNode* node = SelectedNode();
  if (node == nullptr || node->parent == nullptr) return false;
  QTreeWidgetItem* item = ItemOf(node->parent);
  if (item == nullptr) return false;
  widget_->setCurrentItem(item);
  FitColumn();
  widget_->scrollToItem(item);
  // The tree scrolls sideways only to its column's edge: bring a deep
  // folder's name into view, with one step of its indentation.
  const QRect at = widget_->visualItemRect(item);
  // The same sideways correction as in SelectPath, applied to the parent's item.
  if (at.left() < 0 || at.right() > widget_->viewport()->width()) {
    QScrollBar* bar = widget_->horizontalScrollBar();
    bar->setValue(bar->value() + at.left() - widget_->indentation());
  }
  return true;
}

bool CDriveView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_->viewport() && event->type() == QEvent::Paint) {
    QTreeWidgetItem* item = widget_->currentItem();
    // Records at each paint whether the current item lies within the viewport; resizeEvent uses it
    // to bring back only a selection the user could see.
    selection_seen_ = item != nullptr && widget_->viewport()->rect().intersects(widget_->visualItemRect(item));
    return FwView::eventFilter(watched, event);
  }
  if (watched == widget_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
    // Backspace runs the ID_EXPLORE_UP command through the command table when an application
    // object exists, and calls Up directly otherwise; the key is consumed either way.
    if (FwApp* app = Fw_App())
      app->Commands().Trigger(ID_EXPLORE_UP);
    else
      Up();
    return true;
  }
  return FwView::eventFilter(watched, event);
}

void CDriveView::resizeEvent(QResizeEvent* event) {
  FwView::resizeEvent(event);
  FitColumn();
  // Once the tree has its new size and scroll bars (a bar that comes with
  // the size covers the bottom row), the folder the user saw selected is
  // brought wholly into sight again; the sideways scroll stays.
  if (selection_seen_)
    QTimer::singleShot(0, this, [this] {
      QTreeWidgetItem* item = widget_->currentItem();
      if (item == nullptr) return;
      QScrollBar* sideways = widget_->horizontalScrollBar();
      // scrollToItem may also scroll sideways, so restoring this value keeps the horizontal
      // position the user had.
      const int kept = sideways->value();
      widget_->scrollToItem(item);
      sideways->setValue(kept);
    });
  // Only a visible tree with a positive width stores its width, so a hidden view or a zero-width
  // resize never overwrites the saved value.
  if (CExploreDoc* doc = Doc(); doc != nullptr && isVisible() && width() > 0)
    doc->Windows().Explore().SetTreeWidth(width());
}
