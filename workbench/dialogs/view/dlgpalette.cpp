/*
 * Lists the template and class-default objects of one dialog document as a tree in a dock window,
 * and turns presses on its entries into picks, drags and inserts for the designer canvas. Each
 * entry keeps only its object's id, and ObjectOf looks the object up again in the root's document
 * on every use. Refill rebuilds the whole tree from the root's anchors, and ObjectsChanged folds
 * many changes into one deferred refill that puts back the current entry and the scroll position.
 * A left press on an entry is held until the mouse either moves more than 2 pixels, which starts a
 * copy drag, or comes up, which picks the object for the next canvas press. Undo, redo and file
 * properties go to the root and to the designer's notifier.
 */
#include "workbench/dialogs/view/dlgpalette.h"

#include <cstdlib>

#include <QDockWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgdragdata.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgwinparts.h"
#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/framework/fwwindowkind.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwmainframe.h"

namespace {

// The object an entry stands for, by its id (the object may go first).
constexpr int kObjectRole = Qt::UserRole + 1;
// A move of more than this many pixels from the press starts a drag.
constexpr int kDragSlop = 2;
constexpr int kImageSize = 16;
// Must match the cases of MakeImage and the indices ImageOf returns (0 to 3).
constexpr int kImageCount = 4;

// The four images: a dialog, a container, another template, a template
// object.
QIcon MakeImage(int index) {
  // The transparent fill lets the tree's background show wherever nothing is painted.
  QPixmap pm(kImageSize, kImageSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  switch (index) {
    case 0:
      p.fillRect(1, 2, 14, 12, QColor(240, 240, 240));
      p.fillRect(1, 2, 14, 3, QColor(0, 0, 128));
      p.setPen(Qt::black);
      p.drawRect(1, 2, 13, 11);
      break;
    case 1:
      p.setPen(Qt::black);
      p.drawRect(2, 4, 11, 9);
      p.fillRect(4, 2, 6, 4, QColor(240, 240, 240));
      p.drawText(QRect(4, 1, 8, 6), Qt::AlignCenter, QString());
      break;
    case 2:
      p.fillRect(2, 5, 12, 6, QColor(212, 208, 200));
      p.setPen(Qt::black);
      p.drawRect(2, 5, 11, 5);
      break;
    default:
      p.fillRect(2, 5, 12, 6, QColor(255, 255, 192));
      p.setPen(QColor(0, 0, 192));
      p.drawRect(2, 5, 11, 5);
      break;
  }
  return QIcon(pm);
}

const QIcon& Image(int index) {
  // The function-local static builds the four icons once, on the first call; the index is not
  // checked, so callers pass 0 to kImageCount-1.
  static const QIcon images[kImageCount] = {MakeImage(0), MakeImage(1), MakeImage(2), MakeImage(3)};
  return images[index];
}

}  // namespace

std::span<const FwCmdEntry<CDlgPaletteView>> CDlgPaletteView::Handlers() {
  using V = CDlgPaletteView;
  // The first and last id of each row are equal, so each row covers one command with its handler
  // and its update handler.
  static const FwCmdEntry<V> table[] = {
      {ID_EDIT_UNDO, ID_EDIT_UNDO, &V::OnUndo, &V::OnUpdateUndo},
      {ID_EDIT_REDO, ID_EDIT_REDO, &V::OnRedo, &V::OnUpdateRedo},
      {ID_FILE_PROPERTIES, ID_FILE_PROPERTIES, &V::OnFileProperties, &V::OnUpdateFileProperties},
  };
  return table;
}

CDlgPaletteView::CDlgPaletteView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIconSize(QSize(kImageSize, kImageSize));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setObjectName(QStringLiteral("DlgPalette"));
  // Drags of dialog objects may pass over the palette (answered "copy").
  setAcceptDrops(true);
  // An item view receives drops on its viewport, so the viewport has to accept them as well.
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  // Expanding or collapsing writes the state back to the object, so that later refills (once
  // F_PALETTE_LISTED is set) restore it from DLG_F_EXPANDED.
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
    if (DlgObject* o = ObjectOf(item)) o->SetExpanded(true);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
    if (DlgObject* o = ObjectOf(item)) o->SetExpanded(false);
  });
}

CDlgPaletteView::~CDlgPaletteView() {
  root_ = nullptr;
  anchor_ = nullptr;
}

CDlgPaletteFrame::CDlgPaletteFrame(QWidget* parent)
    : QDockWidget(QStringLiteral("Object Palette"), parent), view_(new CDlgPaletteView(this)) {
  setObjectName(QStringLiteral("DlgPaletteDock"));
  setWidget(view_);
  // Only the width is set here; the height stays as it is.
  resize(CDlgPaletteView::kWidth, height());
  // A window of the designer: the window keys visit it.
  view_->setProperty(FW_WINDOW_KEYS_PROPERTY, true);
}

CDlgPaletteView* CDlgPaletteView::Open() {
  FwApp* app = Fw_App();
  // The dynamic_cast gives null if the window opened for that kind is not a palette frame.
  auto* frame = app ? dynamic_cast<CDlgPaletteFrame*>(app->Windows().Open(IDR_DLGPALETTYPE)) : nullptr;
  if (!frame) return nullptr;
  FwMainFrame* main = app->MainFrame();
  // The main frame sizes the dock to kWidth only on the frame's first placement, so a width set
  // later is kept.
  if (main && !frame->Placed()) main->resizeDocks({frame}, {kWidth}, Qt::Horizontal);
  frame->SetPlaced();
  return frame->View();
}

CDlgPaletteView* CDlgPaletteView::Find() {
  FwApp* app = Fw_App();
  if (!app) return nullptr;
  QPointer<CDlgPaletteFrame> frame = app->Windows().Window<CDlgPaletteFrame>();
  // A hidden palette counts as none, so callers get null.
  return frame && !frame->isHidden() ? frame->View() : nullptr;
}

QDockWidget* CDlgPaletteView::Dock() const { return qobject_cast<QDockWidget*>(parentWidget()); }

DlgObject* CDlgPaletteView::ObjectOf(const QTreeWidgetItem* item) {
  if (!item) return nullptr;
  auto* view = static_cast<CDlgPaletteView*>(item->treeWidget());
  if (!view || !view->root_) return nullptr;
  auto* doc = dynamic_cast<CDlgEditDoc*>(view->root_->Document());
  // An id no longer in the document is left to DlgDoc_FindObjectById to answer.
  return DlgDoc_FindObjectById(doc, item->data(0, kObjectRole).toUInt());
}

QString CDlgPaletteView::ItemText(const DlgObject* obj) {
  const char* name = obj->Name();
  // A class default shows without its leading '~': "~Button" lists as "Button".
  if (obj->HasFlag(DLG_F_CLASS_DEFAULT) && name[0] == '~') ++name;
  return QString::fromLatin1(name);
}

int CDlgPaletteView::ImageOf(const DlgObject* obj) {
  // The order of the tests decides the image: an object that can be a root gets the dialog image
  // even if it is also a container.
  if (obj->HasFlag(DLG_F_CAN_BE_ROOT)) return 0;
  if (obj->IsContainer()) return 1;
  if (obj->HasFlag(DLG_F_TEMPLATE)) return 3;
  return 2;
}

CDlgEditDoc* CDlgPaletteView::Doc() const { return root_ ? dynamic_cast<CDlgEditDoc*>(root_->Document()) : nullptr; }

void CDlgPaletteView::SetDialog(DlgRootAnchor* pDlgRoot, DlgAnchor* pDlgAnchor) {
  if (!pDlgRoot || !pDlgAnchor) return;
  // Showing the same root again with the same anchor, or with no earlier anchor, skips the refill.
  if (pDlgRoot == root_ && (!anchor_ || anchor_ == pDlgAnchor)) return;
  root_ = pDlgRoot;
  anchor_ = pDlgAnchor;
  Refill();
}

void CDlgPaletteView::ForgetDialog(CDlgEditDoc* doc) {
  // Only the document whose root is shown can clear the palette, and clearing it also closes the
  // dock.
  if (!root_ || !doc || doc->RootIfAny() != root_) return;
  root_ = nullptr;
  anchor_ = nullptr;
  clear();
  if (QDockWidget* d = Dock()) d->close();
}

void CDlgPaletteView::ObjectsChanged(CDlgEditDoc* doc) {
  // refill_pending_ means that any number of changes in one pass of the event loop lead to a
  // single refill.
  if (!doc || !root_ || doc->RootIfAny() != root_ || refill_pending_) return;
  refill_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    refill_pending_ = false;
    // The document may have gone meanwhile (ForgetDialog cleared it).
    if (!root_) return;
    // Refill deletes every item, so the current entry is remembered by its object id; afterwards
    // the first item with that id becomes current again.
    const QVariant current = currentItem() ? currentItem()->data(0, kObjectRole) : QVariant();
    const int scrolled = verticalScrollBar()->value();
    Refill();
    if (current.isValid())
      for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, kObjectRole) == current) {
          setCurrentItem(*it);
          break;
        }
    verticalScrollBar()->setValue(scrolled);
  });
}

void CDlgPaletteView::TitleChanged(CDlgEditDoc* doc) {
  if (!doc || doc != Doc()) return;
  if (QDockWidget* d = Dock()) d->setWindowTitle(QString::fromStdString(doc->GetTitle() + " Objects"));
}

void CDlgPaletteView::Refill() {
  TitleChanged(Doc());
  // Updates stay off while the tree is cleared and filled, so it repaints only once.
  setUpdatesEnabled(false);
  clear();
  // press_item_ pointed into the cleared items, so it is reset before a later move or release can
  // use it.
  press_item_ = nullptr;
  // With F_LIST_EVERY_ANCHOR the loop runs over every anchor. Otherwise it stops before the shown
  // anchor and lists only the anchors ahead of it.
  if (root_->Flags() & F_LIST_EVERY_ANCHOR) anchor_ = nullptr;
  for (DlgAnchor* a = root_->head; a && a != anchor_; a = a->next)
    if (DlgObject* top = a->RootObject()) AddObject(top, nullptr);
  setUpdatesEnabled(true);
  // Setting the flag after the first fill makes every later fill take each entry's expansion from
  // its object.
  root_->SetFlags(root_->Flags() | F_PALETTE_LISTED);
}

void CDlgPaletteView::AddObject(DlgObject* obj, QTreeWidgetItem* parent) {
  // Only templates and class defaults get an entry, and children are reached only through a listed
  // parent.
  if (!obj->HasFlag(DLG_F_TEMPLATE | DLG_F_CLASS_DEFAULT)) return;
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, ItemText(obj));
  item->setIcon(0, Image(ImageOf(obj)));
  item->setData(0, kObjectRole, obj->Id());
  // An object without children returns here, so expansion is only set on entries that have
  // children.
  if (!obj->GetHead()) return;
  for (DlgObject* c = obj->GetHead(); c; c = c->Next()) AddObject(c, item);
  if (root_->Flags() & F_PALETTE_LISTED) {
    item->setExpanded(obj->HasFlag(DLG_F_EXPANDED));
  } else if (!obj->Parent() && !obj->HasFlag(DLG_F_SELECTABLE)) {
    item->setExpanded(true);
    obj->SetExpanded(true);
  }
}

// ------------------------------------------------------------ picking, drags

bool CDlgPaletteView::DragObject(const DlgObject* obj) {
  if (!obj) return false;
  // The drag's parent is the palette if it is shown. exec runs until the drop ends, and the result
  // is true if some target took the copy.
  auto* drag = new QDrag(Find());
  drag->setMimeData(DlgDragData_Encode(obj));
  return drag->exec(Qt::CopyAction) != Qt::IgnoreAction;
}

void CDlgPaletteView::mousePressEvent(QMouseEvent* event) {
  DlgPick_Clear();
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  // A press left of the item's rectangle lands on the expand or collapse button, so it goes to the
  // tree.
  const bool on_button = item && event->position().x() < visualItemRect(item).left();
  if (event->button() != Qt::LeftButton || !item || on_button) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  setCurrentItem(item);
  press_ = event->position().toPoint();
  press_item_ = item;
  // The base class never sees this press; captured_ holds it until the move or release decides
  // whether it is a drag or a click.
  captured_ = true;
}

void CDlgPaletteView::mouseMoveEvent(QMouseEvent* event) {
  if (!captured_) {
    QTreeWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint d = event->position().toPoint() - press_;
  // A move of 2 pixels on each axis is still a click; 3 pixels on either axis starts the drag.
  if (std::abs(d.x()) <= kDragSlop && std::abs(d.y()) <= kDragSlop) return;
  // Cleared before the drag runs, so the release that ends the drag is not taken as a click as
  // well.
  captured_ = false;
  if (DlgObject* obj = ObjectOf(press_item_)) DragObject(obj);
}

void CDlgPaletteView::mouseReleaseEvent(QMouseEvent* event) {
  if (!captured_) {
    QTreeWidget::mouseReleaseEvent(event);
    return;
  }
  captured_ = false;
  // A click picks the entry: the next press on a canvas drops it.
  DlgObject* obj = ObjectOf(press_item_);
  // Always-root objects are never picked; a double click inserts them instead.
  if (obj && !obj->HasFlag(DLG_F_ALWAYS_ROOT)) DlgPick_Set(obj);
}

void CDlgPaletteView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  const bool on_button = item && event->position().x() < visualItemRect(item).left();
  if (!item || on_button) {
    QTreeWidget::mouseDoubleClickEvent(event);
    return;
  }
  setCurrentItem(item);
  DlgObject* obj = ObjectOf(item);
  if (obj && obj->HasFlag(DLG_F_ALWAYS_ROOT)) {
    CDlgDocWin* doc = CDlgDocWin::Of(Doc());
    // The view of the palette's anchor is tried first, then the first anchor's view; the object
    // goes in at position 0,0 with a null third argument.
    CDlgEditView* view = doc && anchor_ ? doc->ActivateAnchorView(anchor_, false) : nullptr;
    if (!view && doc && doc->Model()->Root().head)
      view = doc->ActivateAnchorView(doc->Model()->Root().head, false, true);
    if (view && view->Canvas()) view->Canvas()->InsertFromTemplate(obj, {0, 0}, nullptr);
    return;
  }
  // For any other entry, a double click acts as a fresh press and arms the capture again.
  mousePressEvent(event);
}

void CDlgPaletteView::keyPressEvent(QKeyEvent* event) {
  // Esc cancels a pending pick before the tree gets the key.
  if (event->key() == Qt::Key_Escape && DlgPick_Pending()) {
    DlgPick_Clear();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CDlgPaletteView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CDlgPaletteView::dragMoveEvent(QDragMoveEvent* event) {
  // Drags that carry dialog objects are answered with copy so they may pass over the palette, but
  // dropEvent ignores them and nothing is done.
  if (event->mimeData() && event->mimeData()->hasFormat(QString::fromLatin1(kDlgDragMime))) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void CDlgPaletteView::dropEvent(QDropEvent* event) { event->ignore(); }

// ------------------------------------------------------------------ commands

void CDlgPaletteView::OnUndo(int) {
  CDlgEditDoc* doc = Doc();
  // Doc() is non-null only when root_ is set, so root_ can be used after this test.
  if (!doc || !root_->CanUndo()) return;
  doc->StatusText("Undoing...");
  DlgWinNotify* n = CDlgDocWin::NotifyOf(doc);
  // The wait cursor is shown only when the designer's notifier is there.
  if (n) n->WaitCursor(true);
  root_->Undo();
  if (n) n->WaitCursor(false);
  doc->StatusText("Undo completed.");
}

void CDlgPaletteView::OnRedo(int) {
  CDlgEditDoc* doc = Doc();
  if (!doc || !root_->CanRedo()) return;
  doc->StatusText("Redoing...");
  DlgWinNotify* n = CDlgDocWin::NotifyOf(doc);
  if (n) n->WaitCursor(true);
  root_->Redo();
  if (n) n->WaitCursor(false);
  doc->StatusText("Redo completed.");
}

void CDlgPaletteView::OnUpdateUndo(FwCmdUI& ui) { ui.Enable(root_ && root_->CanUndo()); }

void CDlgPaletteView::OnUpdateRedo(FwCmdUI& ui) { ui.Enable(root_ && root_->CanRedo()); }

void CDlgPaletteView::OnFileProperties(int) {
  CDlgEditDoc* doc = Doc();
  if (DlgWinNotify* n = CDlgDocWin::NotifyOf(doc)) n->FileProperties(doc);
}

void CDlgPaletteView::OnUpdateFileProperties(FwCmdUI& ui) {
  ui.Enable(Doc() != nullptr);
  // The prompt is set whether or not the command is enabled.
  ui.SetPrompt(DLG_FILE_PROPERTIES_PROMPT);
}
