/*
 * Builds one QAction per command row and keeps the rows in a map keyed by first id, so a range row
 * answers every id from its first to its last. AddRows registers command rows and place rows;
 * FillMenu, FillContextMenu and FillToolBar lay the placed actions out, and menus are refilled and
 * updated in aboutToShow. Every action made here, row or range item, triggers through Trigger,
 * which asks the router for the update before routing the command. An application-wide event
 * filter brings the actions bound to a pressed key up to date before Qt decides whether the
 * shortcut fires.
 */
#include "workbench/framework/fwcommandtable.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include "workbench/base/sysassert.h"
#include "workbench/framework/fwcmdtarget.h"
#include "workbench/framework/fwcommandrouter.h"
#include "workbench/framework/fwdeferredicon.h"

namespace {

// Properties that mark what the table put into a menu.
const char kPlaceProperty[] = "fwPlace";
// The kind a menu was last filled for, so aboutToShow refills only when the active kind differs.
const char kKindProperty[] = "fwKind";
// Marks the separators the table added; RefillMenu deletes these and keeps any other separator.
const char kRowSeparatorProperty[] = "fwRowSeparator";

// A theme icon; where the theme lacks the name, Qt's own icon of the same
// meaning, else none.
QIcon ThemeOrStandardIcon(const QString& n) {
  // The theme wins; the fallback table is only consulted when the theme has no icon of that name.
  QIcon icon = QIcon::fromTheme(n);
  if (!icon.isNull()) return icon;
  static const struct {
    const char* name;
    QStyle::StandardPixmap pixmap;
  } kStandard[] = {
      {"document-new", QStyle::SP_FileIcon},
      {"document-open", QStyle::SP_DialogOpenButton},
      {"document-save", QStyle::SP_DialogSaveButton},
      {"media-playback-start", QStyle::SP_MediaPlay},
      {"media-playback-pause", QStyle::SP_MediaPause},
      {"media-playback-stop", QStyle::SP_MediaStop},
      {"go-down", QStyle::SP_ArrowDown},
      {"go-up", QStyle::SP_ArrowUp},
      {"go-jump", QStyle::SP_ArrowForward},
      {"help-browser", QStyle::SP_DialogHelpButton},
      {"system-file-manager", QStyle::SP_DirIcon},
      {"folder-new", QStyle::SP_FileDialogNewFolder},
      {"window-close", QStyle::SP_TitleBarCloseButton},
  };
  // The name must match exactly and an application style must exist; otherwise the null theme icon
  // is returned.
  for (const auto& s : kStandard)
    if (n == QLatin1String(s.name) && QApplication::style() != nullptr)
      return QApplication::style()->standardIcon(s.pixmap);
  return icon;
}

// A row's icon, looked up in the theme only when it is first shown or
// asked about: a theme's look-up costs a start-up that builds every row but
// shows few of them.
class RowIconEngine : public FwDeferredIcon {
 public:
  explicit RowIconEngine(QString name) : name_(std::move(name)) {}

  QString iconName() override { return Icon().name(); }
  QString key() const override { return QStringLiteral("FwRowIcon"); }
  QIconEngine* clone() const override { return new RowIconEngine(*this); }

 private:
  // Looked up again when the theme has changed since.
  const QIcon& Icon() override {
    // A theme switched at run time makes the next call resolve the name again.
    if (!resolved_ || theme_ != QIcon::themeName()) {
      theme_ = QIcon::themeName();
      icon_ = ThemeOrStandardIcon(name_);
      resolved_ = true;
    }
    return icon_;
  }

  QString name_;
  QString theme_;
  QIcon icon_;
  bool resolved_ = false;
};

// The QIcon takes ownership of the engine.
QIcon RowIcon(const char* name) { return QIcon(new RowIconEngine(QString::fromUtf8(name))); }

// Brings the actions that a key press would trigger up to date before Qt's
// shortcut map looks at them: the map passes over a disabled action, so a
// key greyed at the last update would stay dead after its command became
// possible.
class ShortcutUpdater : public QObject {
 public:
  ShortcutUpdater(const FwCommandTable* table, QObject* parent) : QObject(parent), table_(table) {}
  // Never consumes the event: returning false lets the same key press reach the shortcut map with
  // the refreshed enabled state.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) table_->UpdateShortcut(*static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  const FwCommandTable* table_;
};

}  // namespace

FwCommandTable::FwCommandTable(QObject* owner, FwCommandRouter* router) : owner_(owner), router_(router) {}

void FwCommandTable::AddRows(int kind, std::span<const FwCommandRow> commands, std::span<const FwPlaceRow> places) {
  for (const FwCommandRow& row : commands) {
    // Both ends of the new row, first and last, must lie outside every row already added.
    SYS_ASSERT(Row(row.id) == nullptr && Row(row.last) == nullptr);
    rows_[row.id] = row;
    auto* action = new QAction(QString::fromUtf8(row.text), owner_);
    action->setData(row.id);
    action->setStatusTip(QString::fromUtf8(row.prompt));
    // Empty strings leave the action without a shortcut or icon.
    if (row.shortcut[0] != '\0') action->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
    if (row.icon[0] != '\0') action->setIcon(RowIcon(row.icon));
    action->setCheckable(row.checkable);
    const int id = row.id;
    // The id is captured by value; the row lives in the caller's span, which need not outlive this
    // call.
    QObject::connect(action, &QAction::triggered, owner_, [this, id] { Trigger(id); });
    actions_[row.id] = action;
    // Rows added after SetShortcutWindow join the window here; rows added before it are joined by
    // SetShortcutWindow itself.
    if (shortcut_window_ != nullptr && !action->shortcut().isEmpty()) shortcut_window_->addAction(action);
  }
  for (const FwPlaceRow& row : places) places_.push_back({kind, row});
  // All places are re-sorted on each call; the stable sort keeps rows of equal order in the order
  // they were added.
  std::stable_sort(places_.begin(), places_.end(),
                   [](const Placed& a, const Placed& b) { return a.row.order < b.row.order; });
}

const FwCommandRow* FwCommandTable::Row(int id) const {
  // The first row starting above `id`; the one before it is the only row that can hold `id`. Rows
  // 57616..57631 and 57632: id 57620 gives 57632, steps back to 57616 and is found since 57620 <=
  // 57631.
  auto it = rows_.upper_bound(id);
  if (it == rows_.begin()) return nullptr;
  --it;
  return id <= it->second.last ? &it->second : nullptr;
}

int FwCommandTable::IdOfText(const std::string& text) const {
  // Scans in id order and the first match wins; every '&' is dropped, and a range row answers with
  // its first id.
  for (const auto& [id, row] : rows_) {
    std::string plain;
    for (const char* c = row.text; *c != '\0'; ++c)
      if (*c != '&') plain.push_back(*c);
    if (plain == text) return id;
  }
  return 0;
}

QAction* FwCommandTable::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

int FwCommandTable::IdOf(const QAction* action) const {
  // Also 0 for an action whose data is not an int, such as a separator made by addSeparator.
  if (action == nullptr) return 0;
  bool ok = false;
  int id = action->data().toInt(&ok);
  return ok ? id : 0;
}

std::vector<int> FwCommandTable::PlacedIds(FwPlace place, int kind) const {
  std::vector<int> ids;
  for (const Placed& p : places_) {
    // Kind 0 places appear for every kind.
    if (p.row.place != place || (p.kind != 0 && p.kind != kind)) continue;
    // A separator at the start or after another one is skipped, so runs collapse: [NONE, A, NONE,
    // NONE, B, NONE] gives [A, NONE, B].
    if (p.row.id == ID_NONE && (ids.empty() || ids.back() == ID_NONE)) continue;
    // Ids without their own action, such as ids inside a range, are left out.
    if (p.row.id != ID_NONE && Action(p.row.id) == nullptr) continue;
    ids.push_back(p.row.id);
  }
  // The trailing separator that the loop can leave.
  if (!ids.empty() && ids.back() == ID_NONE) ids.pop_back();
  return ids;
}

void FwCommandTable::RefillMenu(QMenu* menu, int kind) {
  // Only the table's own actions and separators are taken out; anything else, such as range items
  // or submenus, stays and the placed actions are appended after it.
  for (QAction* a : menu->actions()) {
    if (a->property(kRowSeparatorProperty).toBool()) {
      // Separators belong to the menu and are deleted; the shared actions are only removed, since
      // other menus and bars still show them.
      delete a;
      continue;
    }
    int id = IdOf(a);
    if (id != 0 && Action(id) == a) menu->removeAction(a);
  }
  // The place was stored on the menu by FillMenu or FillContextMenu, which must run first.
  for (int id : PlacedIds(static_cast<FwPlace>(menu->property(kPlaceProperty).toInt()), kind)) {
    if (id == ID_NONE)
      menu->addSeparator()->setProperty(kRowSeparatorProperty, true);
    else
      menu->addAction(Action(id));
  }
  menu->setProperty(kKindProperty, kind);
}

void FwCommandTable::FillMenu(QMenu* menu, FwPlace place) {
  // Set before RefillMenu, which reads it back.
  menu->setProperty(kPlaceProperty, static_cast<int>(place));
  RefillMenu(menu, router_->ActiveKind());
  QObject::connect(menu, &QMenu::aboutToShow, owner_, [this, menu] {
    int kind = router_->ActiveKind();
    if (menu->property(kKindProperty).toInt() != kind) RefillMenu(menu, kind);
    // Separators and submenu entries carry no command id and are not updated.
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->menu() == nullptr) UpdateAction(a);
  });
}

// The kind is fixed at fill time, so this menu is never refilled.
void FwCommandTable::FillContextMenu(QMenu* menu, FwPlace place, int kind) {
  menu->setProperty(kPlaceProperty, static_cast<int>(place));
  RefillMenu(menu, kind);
  QObject::connect(menu, &QMenu::aboutToShow, owner_, [this, menu] {
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->menu() == nullptr) UpdateAction(a);
  });
}

void FwCommandTable::FillToolBar(QToolBar* bar, FwPlace place) {
  // Only kind 0 places, filled once; no update hook is connected here.
  for (int id : PlacedIds(place, 0)) {
    if (id == ID_NONE)
      bar->addSeparator();
    else
      bar->addAction(Action(id));
  }
}

// Not stored in actions_, so RefillMenu leaves the item in place; its trigger still passes through
// the update check in Trigger.
QAction* FwCommandTable::MakeRangeItem(int id, const QString& text, QObject* parent) {
  auto* action = new QAction(text, parent);
  action->setData(id);
  QObject::connect(action, &QAction::triggered, owner_, [this, id] { Trigger(id); });
  return action;
}

void FwCommandTable::SetShortcutWindow(QWidget* window) {
  shortcut_window_ = window;
  // The filter is installed once, on the first call, even when `window` is null, and only when an
  // application object exists.
  if (shortcut_updater_ == nullptr && QCoreApplication::instance() != nullptr) {
    shortcut_updater_ = new ShortcutUpdater(this, owner_);
    QCoreApplication::instance()->installEventFilter(shortcut_updater_);
  }
  if (window == nullptr) return;
  for (const auto& [id, action] : actions_)
    if (!action->shortcut().isEmpty()) window->addAction(action);
}

std::vector<std::string> FwCommandTable::MissingRows() const {
  std::vector<std::string> missing;
  for (const FwHandlerTable& table : Fw_HandlerTables())
    for (const FwHandlerRange& range : table.ranges)
      for (int id = range.first; id <= range.last; ++id)
        if (Row(id) == nullptr) missing.push_back(table.owner + ": " + std::to_string(id));
  return missing;
}

void FwCommandTable::UpdateAction(QAction* action, FwCmdTarget* owner) const {
  int id = IdOf(action);
  if (id == 0) return;
  FwCmdUI ui;
  ui.id = id;
  // When the owner does not answer, the router's record replaces the whole record.
  if (owner == nullptr || !owner->OnUpdateCommand(ui)) ui = router_->RouteUpdate(id);
  if (action->isEnabled() != ui.enabled) action->setEnabled(ui.enabled);
  // An unset mark leaves the checkable and checked state as they were.
  if (ui.checked) {
    // A plain command that its update marks shows the mark only while it is
    // marked; unmarked it looks like any other item, not like an empty box.
    const FwCommandRow* row = Row(id);
    // A plain row marked true becomes checkable and checked; marked false it stops being
    // checkable.
    const bool checkable = (row != nullptr && row->checkable) || *ui.checked;
    if (action->isCheckable() != checkable) action->setCheckable(checkable);
    if (checkable && action->isChecked() != *ui.checked) action->setChecked(*ui.checked);
  }
  if (ui.text) {
    QString t = QString::fromStdString(*ui.text);
    if (action->text() != t) action->setText(t);
  }
  const FwCommandRow* row = Row(id);
  // Reset to the row's prompt, or empty without a row, on each update.
  const QString prompt =
      ui.prompt ? QString::fromStdString(*ui.prompt) : QString::fromUtf8(row != nullptr ? row->prompt : "");
  if (action->statusTip() != prompt) action->setStatusTip(prompt);
  if (action->isVisible() != ui.shown) action->setVisible(ui.shown);
}

void FwCommandTable::UpdateShortcut(const QKeyEvent& key) const {
  // The keypad modifier is stripped so that a keypad key matches the shortcut of the same key
  // elsewhere.
  const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
  // A command may have a second key (a window's own), besides its row's.
  for (const auto& [id, action] : actions_)
    if (action->shortcuts().contains(pressed)) UpdateAction(action);
}

bool FwCommandTable::Trigger(int id) const {
  // Checked again at trigger time, since the action's enabled state reflects only its last update.
  if (!router_->RouteUpdate(id).enabled) return false;
  return router_->RouteCommand(id);
}
