/*
 * Shows the cross-reference tree in a Qt tree view. XrefItemModel wraps an XrefTree, uses each
 * XrefNode pointer as its index's internal pointer, and listens to the tree so that inserts,
 * removals and changes reach the view as Qt model signals. CXrefWnd owns the tree, model and view
 * and keeps expansion and selection in step both ways: view signals update the tree, and tree
 * notifications update the view through callbacks on the model. It filters the view's keys and its
 * viewport's mouse events to handle Enter, Space, keyboard menus, F1 and dragging one node onto
 * another.
 */
#include "workbench/browse/xrefwnd.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "workbench/framework/fwcommandids.h"
#include "workbench/shell/controls/guiutil.h"

namespace {

// Images by item kind: documents, then the segment kinds.
QIcon kind_icon(int image) {
  QStyle* style = QApplication::style();
  // Some image numbers share an icon: DialogImage with the number after it, ObjectImage with
  // ObjectImage + 2, and ObjectImage + 1 with ObjectImage + 3.
  switch (image) {
    case XrefDoc::Text: return style->standardIcon(QStyle::SP_FileIcon);
    case XrefDoc::Program: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case XrefDoc::Main: return style->standardIcon(QStyle::SP_ArrowRight);
    case XrefDoc::Dialog: return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case XrefDoc::DialogImage:
    case XrefDoc::DialogImage + 1: return style->standardIcon(QStyle::SP_TitleBarNormalButton);
    case XrefDoc::ObjectImage:
    case XrefDoc::ObjectImage + 2: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case XrefDoc::ObjectImage + 1:
    case XrefDoc::ObjectImage + 3: return style->standardIcon(QStyle::SP_DirIcon);
    default: return style->standardIcon(QStyle::SP_FileDialogListView);
  }
}

}  // namespace

// ------------------------------------------------------------ item model

XrefItemModel::XrefItemModel(XrefTree* tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
  // From here on the tree reports its changes to this model; the window's destructor detaches it.
  tree_->SetListener(this);
}

QModelIndex XrefItemModel::IndexOf(XrefNode* node) const {
  if (node == nullptr) return QModelIndex();
  // Row() is the node's position among its parent's children and must match what index() gives for
  // the same node.
  return createIndex(node->Row(), 0, node);
}

XrefNode* XrefItemModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<XrefNode*>(index.internalPointer()) : nullptr;
}

QModelIndex XrefItemModel::index(int row, int column, const QModelIndex& parent) const {
  XrefNode* p = NodeOf(parent);
  // An invalid parent is the invisible root, whose children are the tree's top-level documents.
  const auto& list = p ? p->Children() : tree_->Roots();
  if (column != 0 || row < 0 || row >= static_cast<int>(list.size())) return QModelIndex();
  return createIndex(row, 0, list[static_cast<size_t>(row)].get());
}

QModelIndex XrefItemModel::parent(const QModelIndex& child) const {
  XrefNode* node = NodeOf(child);
  // Top-level nodes have a null Parent, which IndexOf turns into the invalid root index.
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int XrefItemModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  XrefNode* p = NodeOf(parent);
  return static_cast<int>(p ? p->Children().size() : tree_->Roots().size());
}

int XrefItemModel::columnCount(const QModelIndex&) const { return 1; }

QVariant XrefItemModel::data(const QModelIndex& index, int role) const {
  XrefNode* node = NodeOf(index);
  if (node == nullptr) return QVariant();
  if (role == Qt::DisplayRole) return QString::fromStdString(node->Item()->GetLabel());
  if (role == Qt::DecorationRole)
    return kind_icon(node == tree_->Selected() ? node->Item()->GetSelectedImage() : node->Item()->GetImage());
  // UserRole gives the raw image number rather than the icon, so a segment of kind 5 reads back as
  // 5.
  if (role == Qt::UserRole) return node->Item()->GetImage();
  if (role == Qt::BackgroundRole && index == drop_target_) return QApplication::palette().highlight();
  if (role == Qt::ForegroundRole && index == drop_target_) return QApplication::palette().highlightedText();
  return QVariant();
}

void XrefItemModel::SetDropTarget(XrefNode* node) {
  QModelIndex old = drop_target_;
  QModelIndex now = IndexOf(node);
  // Repaints only on a change, and then both the row losing the highlight and the row gaining it.
  if (old == now) return;
  drop_target_ = now;
  if (old.isValid()) emit dataChanged(old, old);
  if (now.isValid()) emit dataChanged(now, now);
}

void XrefItemModel::BeginInsert(XrefNode* parent, int first, int last) {
  // The tree must call BeginInsert before it changes its lists and EndInsert after, because Qt
  // reads the old rows during the Begin call. The same holds for removals.
  beginInsertRows(IndexOf(parent), first, last);
}
void XrefItemModel::EndInsert() { endInsertRows(); }
void XrefItemModel::BeginRemove(XrefNode* parent, int first, int last) {
  beginRemoveRows(IndexOf(parent), first, last);
}
void XrefItemModel::EndRemove() { endRemoveRows(); }
void XrefItemModel::Changed(XrefNode* node) {
  QModelIndex i = IndexOf(node);
  emit dataChanged(i, i);
}
void XrefItemModel::ExpansionChanged(XrefNode* node) {
  if (on_expansion) on_expansion(node);
}
void XrefItemModel::SelectionChanged(XrefNode* node) {
  if (on_selection) on_selection(node);
}

// ------------------------------------------------------------ window

CXrefWnd::CXrefWnd(ShowHelp show_help, QWidget* parent)
    : QWidget(parent),
      model_(new XrefItemModel(&tree_, this)),
      view_(new QTreeView(this)),
      show_help_(std::move(show_help)) {
  view_->setObjectName(QString::number(ID_BROWSE_FILES));
  view_->setHeaderHidden(true);
  view_->setRootIsDecorated(true);
  view_->setModel(model_);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A double click runs the node's default action instead of toggling its expansion.
  view_->setExpandsOnDoubleClick(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);

  model_->on_expansion = [this](XrefNode* node) { view_->setExpanded(model_->IndexOf(node), node->Expanded()); };
  model_->on_selection = [this](XrefNode* node) {
    QModelIndex i = model_->IndexOf(node);
    // The current row is set only when it differs, so a re-reported selection leaves the view's
    // current row alone.
    if (view_->currentIndex() != i) view_->setCurrentIndex(i);
  };
  connect(view_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { tree_.SetExpanded(model_->NodeOf(i), true); });
  connect(view_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { tree_.SetExpanded(model_->NodeOf(i), false); });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { tree_.Select(model_->NodeOf(current)); });
  // A right click gives the clicked node's menu at the click point. A click on empty space gives
  // none, because PopupMenu ignores a null node.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QTreeView::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu(model_->NodeOf(view_->indexAt(at)), at); });
  connect(view_, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& i) { tree_.DefaultAction(model_->NodeOf(i)); });
}

void CXrefWnd::PopupMenu(XrefNode* node, QPoint at) {
  if (node == nullptr) return;
  tree_.Select(node);
  QMenu* menu = BuildContextMenu(node, this);
  // The popup frees itself when closed; other callers of BuildContextMenu must delete the menu
  // they get.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(view_->viewport()->mapToGlobal(at));
}

QMenu* CXrefWnd::BuildContextMenu(XrefNode* node, QWidget* parent) {
  if (node == nullptr) return nullptr;
  auto* menu = new QMenu(parent);
  for (const XrefMenuEntry& entry :
       node->Item()->BuildMenu(!node->Children().empty(), node->Expanded(), node->Parent() == nullptr)) {
    // A negative offset marks a separator.
    if (entry.offset < 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromStdString(entry.text));
    // Each action carries the first cross-reference id plus the entry's offset, so offset 1 gives
    // ID_XREF_ITEM_FIRST + 1.
    action->setData(ID_XREF_ITEM_FIRST + entry.offset);
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    int offset = entry.offset;
    // The command runs once the menu is done with the click: a question it
    // asks (closing a modified document) must not free the menu under it.
    connect(
        action, &QAction::triggered, this,
        [this, node, offset] {
          // The node was captured when the menu was built and may have left the tree before the
          // queued call runs, hence the Holds check.
          if (tree_.Holds(node)) tree_.ContextCommand(node, offset);
        },
        Qt::QueuedConnection);
  }
  return menu;
}

// Detaching first stops the tree from calling the model while the window is taken apart.
CXrefWnd::~CXrefWnd() { tree_.SetListener(nullptr); }

bool CXrefWnd::eventFilter(QObject* watched, QEvent* event) {
  // The viewport gets the mouse events; DragEvent returns true for those it consumes.
  if (watched == view_->viewport()) return DragEvent(event) || QWidget::eventFilter(watched, event);
  if (watched != view_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride && GUI_IsPlainKey(static_cast<QKeyEvent*>(event), Qt::Key_F1)) {
    event->accept();  // the pane's help, before the window's Help
    return true;
  }
  // Losing focus or truly releasing a key resets keys_, and auto-repeat releases are ignored, so a
  // held Enter acts once until it is really let go.
  if (event->type() == QEvent::FocusOut) keys_.FocusLost();
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) keys_.KeyUp(key->key());
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter is tracked as Return, so the two keys share one press state. Both keys are swallowed
      // even when keys_ refuses them.
      if (keys_.Accept(Qt::Key_Return)) tree_.DefaultAction(tree_.Selected());
      return true;
    case Qt::Key_Space:
      if (keys_.Accept(Qt::Key_Space)) {
        XrefNode* node = tree_.Selected();
        // Space toggles only nodes that have children.
        if (node != nullptr && !node->Children().empty()) tree_.SetExpanded(node, !node->Expanded());
      }
      return true;
    case Qt::Key_F10:
    case Qt::Key_Menu:
      // From the keyboard the menu is the selected item's, at its centre.
      if (key->key() == Qt::Key_Menu || key->modifiers() == Qt::ShiftModifier) {
        XrefNode* node = tree_.Selected();
        if (node != nullptr) PopupMenu(node, view_->visualRect(model_->IndexOf(node)).center());
        return true;
      }
      break;
    case Qt::Key_F1:
      if (plain) {
        if (show_help_) show_help_("HIDW_XREF_PANE");
        return true;
      }
      break;
    default: break;
  }
  // Any other key is reported to keys_ and then passed on to the view.
  keys_.OtherKey();
  return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ dragging

bool CXrefWnd::DragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A new press drops any leftover drag. Only a left press on a node the tree lets drag arms a
      // new one, and returning false lets the view still select and focus as usual.
      EndDrag();
      QModelIndex at = view_->indexAt(mouse->position().toPoint());
      if (mouse->button() == Qt::LeftButton && tree_.CanDrag(model_->NodeOf(at))) {
        drag_.item = at;
        drag_.start = mouse->position().toPoint();
      }
      return false;
    }
    case QEvent::MouseMove: {
      if (!drag_.item.isValid()) return false;
      QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (!drag_.active) {
        // Until the pointer has moved the platform's drag distance (Manhattan length), the move
        // goes to the view as normal.
        if ((at - drag_.start).manhattanLength() < QApplication::startDragDistance()) return false;
        drag_.active = true;
        tree_.Select(model_->NodeOf(drag_.item));
        view_->viewport()->setCursor(Qt::DragMoveCursor);
      }
      XrefNode* target = model_->NodeOf(view_->indexAt(at));
      // Only a node that AcceptsDrop approves for the dragged one is highlighted; anywhere else
      // the highlight goes. Returning true keeps the view from dragging out its own selection.
      model_->SetDropTarget(tree_.AcceptsDrop(target, model_->NodeOf(drag_.item)) ? target : nullptr);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // A press that never became a drag is an ordinary click and goes on to the view.
      if (!drag_.active) {
        EndDrag();
        return false;
      }
      QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      QModelIndex target = view_->indexAt(at);
      // The dragged node is read before EndDrag clears drag_.
      XrefNode* dragged = model_->NodeOf(drag_.item);
      EndDrag();
      if (dragged != nullptr && target.isValid())
        tree_.Drop(model_->NodeOf(target), dragged, at.y() > view_->visualRect(target).center().y());
      return true;
    }
    default: return false;
  }
}

void CXrefWnd::EndDrag() {
  // The cursor was set only once the drag became active.
  if (drag_.active) view_->viewport()->unsetCursor();
  drag_ = DragState();
  model_->SetDropTarget(nullptr);
}
