/*
 * Keeps the browse bar's tab widget in one of two hosts: the dock itself, or a BrowseWindow
 * sub-window of the MDI area. Tabs() creates the tabs on first need, and every path that shows or
 * moves them calls it first. window_ tells which host holds them. SetInWindow(false) and
 * WindowClosed both take the tabs out of the window before it goes, so the window, deleted on
 * close, does not take them with it. Keys and the right button reach the same context menu from
 * either host.
 */
#include "workbench/shell/frames/browsebar.h"

#include <functional>
#include <utility>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"

namespace {

// The bar as a window of the MDI area; closing it gives the tabs back.
class BrowseWindow : public QMdiSubWindow {
 public:
  BrowseWindow(CBrowseBar* bar, std::function<void()> on_close) : bar_(bar), on_close_(std::move(on_close)) {
    // The window frees itself when closed; the bar keeps only a pointer, which it clears before or
    // during that close.
    setAttribute(Qt::WA_DeleteOnClose);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Shift+F10 and the menu key open the bar's menu at the corner of the window's client; other
    // keys go to the sub-window as usual.
    if (!bar_->MenuKey(event, widget() != nullptr ? widget() : this)) QMdiSubWindow::keyPressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    bar_->ShowContextMenu(event->globalPos());
    event->accept();
  }
  void closeEvent(QCloseEvent* event) override {
    QMdiSubWindow::closeEvent(event);
    // Runs only for an accepted close. The callback is cleared before it is called, so the bar
    // hears of the close once at most.
    if (event->isAccepted() && on_close_) std::exchange(on_close_, nullptr)();
  }

 private:
  CBrowseBar* bar_;
  std::function<void()> on_close_;
};

// The menu opens this far inside the bar when the keyboard asks for it.
constexpr int kKeyMenuOffset = 5;

}  // namespace

CBrowseBar::CBrowseBar(QWidget* parent) : QDockWidget("Browse", parent) {
  setObjectName(QString::number(ID_VIEW_BROWSE));
  // A click anywhere on the bar gives it the keyboard (Shift+F10).
  setFocusPolicy(Qt::ClickFocus);
}

// Tabs are made once; later calls return the same widget, whichever host holds it.
QTabWidget* CBrowseBar::Tabs() {
  if (tabs_ != nullptr) return tabs_;
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QString::number(ID_BROWSE_TABS));
  tabs_->setTabPosition(QTabWidget::South);
  tabs_->setDocumentMode(true);
  // The cross-reference window and the help pane plug in here; until then
  // each tab says what it will hold.
  auto* files = new QLabel("No program open.");
  files->setObjectName(QString::number(ID_BROWSE_FILES));
  files->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* help = new QLabel("No help contents.");
  help->setObjectName(QString::number(ID_BROWSE_HELP));
  help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  tabs_->addTab(files, "Files");
  tabs_->addTab(help, "Help");
  setWidget(tabs_);
  // The waiting callback runs after setWidget, so it finds the tabs already in the bar, and it is
  // cleared so it runs only once.
  if (tabs_made_) std::exchange(tabs_made_, nullptr)();
  return tabs_;
}

// Only one callback waits: a second call before the tabs exist replaces the first.
void CBrowseBar::WhenTabsMade(std::function<void()> made) {
  if (tabs_ != nullptr)
    made();
  else
    tabs_made_ = std::move(made);
}

CBrowseBar::~CBrowseBar() = default;

void CBrowseBar::SetPane(int index, QWidget* pane) {
  QTabWidget* tabs = Tabs();
  // An index out of range returns at once; the pane is then neither placed nor taken.
  if (index < 0 || index >= tabs->count()) return;
  QString text = tabs->tabText(index);
  QWidget* old = tabs->widget(index);
  // Removing the current tab moves the selection, so it is put back when this tab had it.
  bool current = tabs->currentIndex() == index;
  tabs->removeTab(index);
  tabs->insertTab(index, pane, text);
  if (current) tabs->setCurrentIndex(index);
  // The old pane is deleted only after the new one is in place; removeTab leaves it undeleted.
  delete old;
}

// While the window holds the tabs the dock itself is hidden, so the window alone counts as shown.
bool CBrowseBar::Shown() const { return window_ != nullptr || isVisible(); }

void CBrowseBar::setVisible(bool visible) {
  // Showing the bar is the first of the paths that make the tabs.
  if (visible) Tabs();
  if (window_ != nullptr) {
    // Closing the window leads to WindowClosed, whose hide() comes back here with window_ already
    // cleared and so hides the dock through the base class.
    if (!visible) window_->close();
    return;
  }
  QDockWidget::setVisible(visible);
}

void CBrowseBar::SetInWindow(bool in_window, QMdiArea* area) {
  if (in_window == InWindow()) return;
  if (in_window) {
    // Without an area there is nowhere to put the window, and the bar stays docked.
    if (area == nullptr) return;
    setWidget(nullptr);
    QDockWidget::setVisible(false);
    auto* window = new BrowseWindow(this, [this] { WindowClosed(); });
    window->setWindowTitle(windowTitle());
    window->setWindowIcon(windowIcon());
    window->setWidget(Tabs());
    tabs_->show();
    window_ = window;
    area->addSubWindow(window);
    window->show();
    area->setActiveSubWindow(window);
    return;
  }
  // Docked again: the window lets the tabs go and leaves.
  QMdiSubWindow* window = std::exchange(window_, nullptr);
  window->setWidget(nullptr);
  setWidget(tabs_);
  tabs_->show();
  show();
  window->close();
}

// A user's close of the window: the tabs return to the dock, which stays hidden until shown again.
void CBrowseBar::WindowClosed() {
  if (window_ == nullptr) return;
  QMdiSubWindow* window = std::exchange(window_, nullptr);
  window->setWidget(nullptr);
  setWidget(tabs_);
  hide();
}

void CBrowseBar::ShowContextMenu(const QPoint& global) {
  FwApp* app = Fw_App();
  if (app == nullptr) return;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  app->Commands().FillMenu(menu, FwPlace::ContextBrowse);
  menu->popup(global);
}

bool CBrowseBar::MenuKey(QKeyEvent* event, QWidget* client) {
  // Only Shift, Ctrl and Alt are compared. Shift+F10 matches, but Ctrl+Shift+F10 does not. The
  // menu key counts with any modifiers.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!(event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) && event->key() != Qt::Key_Menu) return false;
  // The menu opens kKeyMenuOffset pixels in from the client's top-left corner, in screen
  // coordinates.
  ShowContextMenu(client->mapToGlobal(QPoint(kKeyMenuOffset, kKeyMenuOffset)));
  event->accept();
  return true;
}

void CBrowseBar::keyPressEvent(QKeyEvent* event) {
  // Keys other than the two menu keys go on to the dock widget's own handling.
  if (!MenuKey(event, widget() != nullptr ? widget() : this)) QDockWidget::keyPressEvent(event);
}
