/*
 * Registers kinds of windows by id and tracks the windows each has made, so that single-instance
 * kinds can be opened, closed and toggled through their commands. Each entry pairs a kind with its
 * windows, held so that a freed one reads as null; Track prunes those. Single-instance windows are
 * watched by the event filter: the first show after Track applies a kept placement and every hide
 * saves one, either into positions_ for keys in the application's CfgWindowKeys table or into the
 * settings under WindowPositions. Docking bars keep no placement here.
 */
#include "workbench/framework/fwwindows.h"

#include <algorithm>
#include <cstring>

#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "workbench/framework/fwplacement.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/sysassert.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwmainframe.h"

namespace {

const char kWindowPositions[] = "WindowPositions";

// The application's entry for a key, or -1.
int PositionIndex(const char* key) {
  // A key missing from the application's table is stored through Cfg_PutPlacement instead.
  for (int i = 0; i < CfgTotalWindows; ++i)
    if (std::strcmp(CfgWindowKeys[i], key) == 0) return i;
  return -1;
}

// A stored rectangle that a window can take: not empty, not absurd.
bool Plausible(const CfgRect& r) {
  // A rectangle with a side of zero, below zero or over 20000 is refused: left 100 and right 900
  // give a width of 800, which passes.
  const int kLargest = 20000;
  int w = r.right - r.left, h = r.bottom - r.top;
  return w > 0 && h > 0 && w <= kLargest && h <= kLargest;
}

}  // namespace

FwWindows::FwWindows(FwApp& app) : app_(app) {}

FwWindows::~FwWindows() = default;

void FwWindows::Register(FwWindowKind kind, std::span<const FwCommandRow> rows, std::span<const FwPlaceRow> places) {
  // Where the assert lets a duplicate id through, the first kind stays registered.
  SYS_ASSERT(EntryOf(kind.id) == nullptr);
  if (EntryOf(kind.id) != nullptr) return;
  // A single-instance kind's rows are added under 0 rather than under its own id.
  int rows_kind = kind.scope == FwKindScope::Single ? 0 : kind.id;
  if (!rows.empty() || !places.empty()) app_.Commands().AddRows(rows_kind, rows, places);
  entries_.push_back({std::move(kind), {}});
}

const FwWindowKind* FwWindows::Kind(int id) const {
  const Entry* e = EntryOf(id);
  return e != nullptr ? &e->kind : nullptr;
}

FwWindows::Entry* FwWindows::EntryOf(int kind) {
  for (Entry& e : entries_)
    if (e.kind.id == kind) return &e;
  return nullptr;
}

const FwWindows::Entry* FwWindows::EntryOf(int kind) const { return const_cast<FwWindows*>(this)->EntryOf(kind); }

const FwWindows::Entry* FwWindows::EntryOfToggle(int command) const {
  // ID_NONE matches nothing, so kinds with no toggle never claim it.
  if (command == ID_NONE) return nullptr;
  for (const Entry& e : entries_)
    if (e.kind.toggle == command && e.kind.scope == FwKindScope::Single) return &e;
  return nullptr;
}

const FwWindows::Entry* FwWindows::EntryOfWindow(const QObject* window) const {
  for (const Entry& e : entries_)
    for (const auto& w : e.windows)
      if (w == window) return &e;
  return nullptr;
}

// A closed child frame or dialog is gone for the registry even while its
// deletion waits; a hidden docking bar is still there.
bool FwWindows::IsLive(const Entry& e, const QWidget* w) const {
  return w != nullptr && (e.kind.host == FwKindHost::Dock || !w->isHidden());
}

QWidget* FwWindows::Open(int kind) {
  Entry* e = EntryOf(kind);
  if (e == nullptr || e->kind.scope != FwKindScope::Single) return nullptr;
  if (e->kind.host == FwKindHost::Modal) {
    // A modal kind returns null: its dialog is already gone when RunModal returns.
    RunModal(FwWindowKind(e->kind));  // a copy: kinds may register meanwhile
    return nullptr;
  }
  // A single kind keeps at most one window, at the front; null once that window was freed.
  QWidget* w = e->windows.empty() ? nullptr : e->windows.front().data();
  // A closed child frame cannot come back: its views left their document.
  if (w != nullptr && e->kind.host == FwKindHost::MdiChild && w->isHidden()) w = nullptr;
  const bool made = w == nullptr;
  if (made) {
    if (!e->kind.make) return nullptr;
    w = e->kind.make();
    if (w == nullptr) return nullptr;
    // Tracked before Place shows it, so the window is still hidden, goes on unplaced_ and gets its
    // kept placement from the filter at that first show.
    Track(kind, w);
  }
  // A copy: the hook may register kinds.
  const std::function<void(QWidget*)> opened = made ? e->kind.opened : nullptr;
  Place(*e, w);
  // Runs only for a window made just now, after it is placed and shown.
  if (opened) opened(w);
  return w;
}

void FwWindows::RunModal(const FwWindowKind& kind) {
  if (!kind.make) return;
  QWidget* made = kind.make();
  // A dialog that frees itself during exec reads as null afterwards; anything made that is not a
  // QDialog is freed unused.
  QPointer<QDialog> dialog = qobject_cast<QDialog*>(made);
  if (dialog == nullptr) {
    delete made;
    return;
  }
  const int result = dialog->exec();
  // done runs before the delete, while the dialog can still be read.
  if (dialog != nullptr && kind.done) kind.done(dialog, result);
  delete dialog.data();
}

void FwWindows::Place(const Entry& e, QWidget* w) {
  FwMainFrame* main = app_.MainFrame();
  switch (e.kind.host) {
    case FwKindHost::MdiChild: {
      auto* sub = qobject_cast<QMdiSubWindow*>(w);
      // A child frame is added to the MDI area only if a template has not already put it there.
      if (sub != nullptr && sub->mdiArea() == nullptr && main != nullptr) main->MdiArea()->addSubWindow(sub);
      w->show();
      // The window becomes the active subwindow, which Find and Live put first.
      if (sub != nullptr && sub->mdiArea() != nullptr) sub->mdiArea()->setActiveSubWindow(sub);
      break;
    }
    case FwKindHost::Dock: {
      auto* dock = qobject_cast<QDockWidget*>(w);
      // A bar that is not yet docked goes to the left area; one already docked stays put.
      if (dock != nullptr && main != nullptr && main->dockWidgetArea(dock) == Qt::NoDockWidgetArea)
        main->addDockWidget(Qt::LeftDockWidgetArea, dock);
      w->show();
      w->raise();
      break;
    }
    case FwKindHost::Dialog:
      w->show();
      w->raise();
      w->activateWindow();
      break;
    case FwKindHost::Modal: break;
  }
}

void FwWindows::Close(int kind) {
  Entry* e = EntryOf(kind);
  if (e == nullptr || e->kind.scope != FwKindScope::Single || e->windows.empty()) return;
  QWidget* w = e->windows.front().data();
  if (w == nullptr) return;
  // A docking bar is hidden and kept; other windows are closed, which ends a child frame for good.
  if (e->kind.host == FwKindHost::Dock)
    w->hide();
  else
    w->close();
}

void FwWindows::Toggle(int kind) {
  if (IsShown(kind))
    Close(kind);
  else
    Open(kind);
}

bool FwWindows::IsShown(int kind) const {
  const Entry* e = EntryOf(kind);
  if (e == nullptr) return false;
  for (const auto& w : e->windows)
    if (w != nullptr && (e->kind.shown ? e->kind.shown(w) : !w->isHidden())) return true;
  return false;
}

void FwWindows::Track(int kind, QWidget* window) {
  Entry* e = EntryOf(kind);
  if (e == nullptr || window == nullptr) return;
  auto& ws = e->windows;
  // Freed windows are pruned first, so the duplicate check and the clear below see only live ones.
  ws.erase(std::remove(ws.begin(), ws.end(), nullptr), ws.end());
  if (std::find(ws.begin(), ws.end(), window) != ws.end()) return;
  // A new window of a single kind replaces any earlier one.
  if (e->kind.scope == FwKindScope::Single) ws.clear();
  ws.push_back(window);
  window->installEventFilter(this);
  // A single window takes its kept place when it first shows.
  if (e->kind.scope != FwKindScope::Single) return;
  if (window->isVisible())
    RestorePlacement(*e, window);
  else
    unplaced_.push_back(window);
}

QWidget* FwWindows::Find(int kind) const {
  const Entry* e = EntryOf(kind);
  if (e == nullptr) return nullptr;
  FwMainFrame* main = app_.MainFrame();
  // The active MDI child wins when it is a live window of the kind; otherwise the first live one
  // in tracking order, or null.
  QWidget* active = main != nullptr ? main->MdiArea()->activeSubWindow() : nullptr;
  QWidget* first = nullptr;
  for (const auto& w : e->windows) {
    if (!IsLive(*e, w)) continue;
    if (w == active) return w;
    if (first == nullptr) first = w;
  }
  return first;
}

std::vector<QWidget*> FwWindows::All(int kind) const {
  std::vector<QWidget*> out;
  if (const Entry* e = EntryOf(kind))
    for (const auto& w : e->windows)
      if (IsLive(*e, w)) out.push_back(w);
  return out;
}

std::vector<QWidget*> FwWindows::Live() const {
  std::vector<QWidget*> out;
  FwMainFrame* main = app_.MainFrame();
  QWidget* active = main != nullptr ? main->MdiArea()->activeSubWindow() : nullptr;
  // The active subwindow comes first when it is a live tracked window; the rest follow in
  // registration order, then tracking order.
  if (const Entry* e = EntryOfWindow(active); e != nullptr && IsLive(*e, active)) out.push_back(active);
  for (const Entry& e : entries_)
    for (const auto& w : e.windows)
      if (IsLive(e, w) && w != active) out.push_back(w);
  return out;
}

// ------------------------------------------------------------ placement

void FwWindows::SavePlacements() {
  // Saves each visible single-kind window, so those still open keep their place; hidden ones saved
  // theirs on hide.
  for (const Entry& e : entries_)
    if (e.kind.scope == FwKindScope::Single)
      for (const auto& w : e.windows)
        if (w != nullptr && w->isVisible()) SavePlacement(e, w);
}

// A docking bar's place is part of the main frame's bar layout.
void FwWindows::SavePlacement(const Entry& e, QWidget* w) {
  const char* key = e.kind.placement_key;
  if (key == nullptr || e.kind.host == FwKindHost::Dock) return;
  CfgPlacement p;
  if (!Fw_PlacementOf(w->geometry(), w->isMaximized(), &p)) return;
  // With no positions_ table, every key is kept in the settings.
  int index = positions_ != nullptr ? PositionIndex(key) : -1;
  if (index < 0) {
    Cfg_PutPlacement(kWindowPositions, key, p);
    return;
  }
  CfgWindowPos& pos = positions_->entries[index];
  // An identical valid placement leaves modified untouched, so an unchanged table is not marked.
  if (pos.valid && std::memcmp(&pos.placement, &p, sizeof p) == 0) return;
  pos.placement = p;
  pos.valid = 1;
  positions_->modified = 1;
}

bool FwWindows::KeptPlacement(const Entry& e, CfgPlacement* p) const {
  const char* key = e.kind.placement_key;
  if (key == nullptr || e.kind.host == FwKindHost::Dock) return false;
  int index = positions_ != nullptr ? PositionIndex(key) : -1;
  if (index < 0) {
    if (!Cfg_GetPlacement(kWindowPositions, key, p)) return false;
  } else {
    if (!positions_->entries[index].valid) return false;
    *p = positions_->entries[index].placement;
  }
  // From either source, the rectangle must still pass Plausible.
  return Plausible(p->rcNormalPosition);
}

bool FwWindows::HasPlacement(int kind) const {
  const Entry* e = EntryOf(kind);
  CfgPlacement p;
  return e != nullptr && KeptPlacement(*e, &p);
}

void FwWindows::RestorePlacement(const Entry& e, QWidget* w) {
  CfgPlacement p;
  if (!KeptPlacement(e, &p)) return;
  const CfgRect& r = p.rcNormalPosition;
  w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // The normal rectangle is set before maximizing, so it is where the window returns when
  // restored.
  if (p.showCmd == CFG_SW_SHOWMAXIMIZED) w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

bool FwWindows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
  // The filter never consumes an event.
  if (event->spontaneous()) return false;  // minimized, not closed
  auto* w = qobject_cast<QWidget*>(watched);
  const Entry* e = EntryOfWindow(watched);
  if (w == nullptr || e == nullptr || e->kind.scope != FwKindScope::Single) return false;
  if (event->type() == QEvent::Show) {
    auto it = std::find(unplaced_.begin(), unplaced_.end(), w);
    // Only the first show after Track restores; later shows leave the window where it was.
    if (it != unplaced_.end()) {
      unplaced_.erase(it);
      RestorePlacement(*e, w);
    }
  } else {
    // Each non-spontaneous hide, including a close, saves the placement.
    SavePlacement(*e, w);
  }
  // Drops windows freed before they ever showed.
  unplaced_.erase(std::remove(unplaced_.begin(), unplaced_.end(), nullptr), unplaced_.end());
  return false;
}

// ------------------------------------------------------------ toggles

bool FwWindows::OnCommand(int id) {
  const Entry* e = EntryOfToggle(id);
  if (e == nullptr) return false;
  // True tells the router the command was handled, even when Open made nothing.
  Toggle(e->kind.id);
  return true;
}

bool FwWindows::OnUpdateCommand(FwCmdUI& ui) const {
  const Entry* e = EntryOfToggle(ui.id);
  if (e == nullptr) return false;
  // A toggle is always enabled; its check mark follows IsShown.
  ui.Enable(true);
  // A modal dialog is a plain command: no check mark.
  if (e->kind.host != FwKindHost::Modal) ui.SetCheck(IsShown(e->kind.id));
  return true;
}

bool FwWindows::HasCommand(int id) const { return EntryOfToggle(id) != nullptr; }
