/*
 * The main window of the environment. Create builds the menus, tool bars, status bar and browse
 * bar, restores the placement and bar layout from the profile, and starts the auto-save timer that
 * OnClose stops. Commands reach the handlers through kMap. Debug commands are posted as messages
 * and carried out in OnMessage. busy_, halt_requested_, debug_command_runs_ and step_kind_ are
 * shared between the debug handlers and the update handlers that enable and check the debug
 * buttons. OnClose gates the closing on the explorer's Save As, the debug session and pending
 * server work, and the Window menu lists, arranges and cycles the MDI children and key-reachable
 * dock bars.
 */
#include "workbench/shell/frames/mainframe.h"

#include <algorithm>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDockWidget>
#include <QDropEvent>
#include <QInputDialog>
#include <QMdiArea>
#include <QStyle>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwview.h"
#include "workbench/framework/fwplacement.h"
#include "workbench/framework/fwwindowkind.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwmessage.h"
#include "platform/profile.h"
#include "workbench/shell/filenew.h"
#include "workbench/shell/frames/browsebar.h"
#include "workbench/shell/frames/editbar.h"
#include "workbench/shell/frames/keylamps.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"

namespace {

enum {
  // Ten seconds between the ticks of the document list.
  AUTOSAVE_PERIOD_MS = 10000,  // the period of ID_AUTOSAVE_TIMER
};

const char kWindowPositions[] = "WindowPositions";

// The run mode of each debug command.
DebugMode StepKindOf(int id) {
  // Any id that is not a step, ID_DEBUG_RUN included, maps to DEBUG_MODE_RUN; OnUpdateDebugCommand
  // compares this with step_kind_ to check the running command's button.
  switch (id) {
    case ID_DEBUG_STEP_INTO: return DEBUG_MODE_STEP_INTO;
    case ID_DEBUG_STEP_OVER: return DEBUG_MODE_STEP_OVER;
    case ID_DEBUG_STEP_OUT: return DEBUG_MODE_STEP_OUT;
    default: return DEBUG_MODE_RUN;
  }
}

}  // namespace

CMainFrame::CMainFrame() { setAcceptDrops(true); }

CMainFrame::~CMainFrame() {
  // Every timer stops before the rest of the frame is torn down.
  Timers().KillAll();
  // The application no longer routes through this frame, and boxes lose
  // their owner.
  if (FwApp* app = Fw_App(); app != nullptr && app->MainFrame() == this) {
    app->SetMainFrame(nullptr);
    Sys_ClearMainWindow();
  }
}

CMainFrame* Shell_MainFrame() {
  FwApp* app = Fw_App();
  return app != nullptr ? dynamic_cast<CMainFrame*>(app->MainFrame()) : nullptr;
}

CYqStatusBar* Shell_StatusBar() {
  CMainFrame* main = Shell_MainFrame();
  return main != nullptr ? main->StatusBar() : nullptr;
}

CEditBar* Shell_EditBar() {
  CMainFrame* main = Shell_MainFrame();
  return main != nullptr ? main->EditBar() : nullptr;
}

bool CMainFrame::Create() {
  setWindowTitle("QX Varnica Development Environment");
  setObjectName(QString::number(IDR_MAINFRAME));
  Sys_SetMainWindow(this);
  // The fixed size stands for a first run; a kept placement restored next replaces it.
  resize(1000, 700);
  CYqApp* app = YqApp();
  app->Config().WindowPositions.entries[CfgWnd_MainFrame].Restore(this, true);
  BuildMenus();
  // A failing edit bar or status bar ends Create with false, leaving the frame partly built.
  if (!BuildToolBars()) return false;
  status_ = new CYqStatusBar;
  if (!status_->Create(this)) return false;
  SetFwStatusBar(status_);
  RegisterBar(ID_STATUS_BAR, status_);

  browse_ = new CBrowseBar(this);
  browse_->setAllowedAreas(Qt::AllDockWidgetAreas);
  addDockWidget(Qt::LeftDockWidgetArea, browse_);
  resizeDocks({browse_}, {192}, Qt::Horizontal);
  RegisterBrowseKind();
  // The bar starts hidden. When Cfg_GetBool fails, visible stays false.
  browse_->hide();
  bool visible = false;
  if (Cfg_GetBool(kWindowPositions, "BrowseBarVisible", &visible) && visible) browse_->show();

  std::string layout;
  if (profile_get_binary(Cfg_Profile(), kWindowPositions, "BarLayout", &layout))
    RestoreLayout(QByteArray(layout.data(), static_cast<qsizetype>(layout.size())));
  // Restoring the layout can show or hide the bar, so the profile's BrowseBarVisible has the last
  // word.
  if (browse_->isVisible() != visible) browse_->setVisible(visible);

  // ID_AUTOSAVE_TIMER leads to OnTimer, which ticks docs_.
  auto_save_timer_ = Timers().SetTimer(ID_AUTOSAVE_TIMER, AUTOSAVE_PERIOD_MS);
  // Ctrl+Tab and Ctrl+Shift+Tab go from window to window too (a keyboard
  // gives the second as Backtab).
  FwCommandTable& commands = Fw_App()->Commands();
  // The extra keys are added only while the action has exactly one shortcut, so a second pass
  // through Create adds nothing more.
  if (QAction* a = commands.Action(ID_WINDOW_NEXT); a != nullptr && a->shortcuts().size() == 1)
    a->setShortcuts({a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
  if (QAction* a = commands.Action(ID_WINDOW_PREV); a != nullptr && a->shortcuts().size() == 1)
    a->setShortcuts({a->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
  return true;
}

void CMainFrame::BuildMenus() {
  FwCommandTable& c = Fw_App()->Commands();
  QMenuBar* bar = menuBar();
  bar->setObjectName(QString::number(ID_MENU_BAR));

  file_menu_ = bar->addMenu("&File");
  new_menu_ = file_menu_->addMenu("&New");
  // The New submenu is rebuilt each time it opens, so the default kind and the plug-in list are
  // current.
  connect(new_menu_, &QMenu::aboutToShow, this, [this] {
    new_menu_->clear();
    FillFileNewMenu(new_menu_);
  });
  c.FillMenu(file_menu_, FwPlace::MenuFile);
  // The recent files are rebuilt each time the File menu opens.
  connect(file_menu_, &QMenu::aboutToShow, this, [this] { RefreshRecentFiles(); });

  c.FillMenu(bar->addMenu("&Edit"), FwPlace::MenuEdit);
  QMenu* view = bar->addMenu("&View");
  c.FillMenu(view->addMenu("&Toolbars"), FwPlace::MenuToolbars);
  c.FillMenu(view, FwPlace::MenuView);
  c.FillMenu(bar->addMenu("&Program"), FwPlace::MenuProgram);
  window_menu_ = bar->addMenu("&Window");
  c.FillMenu(window_menu_, FwPlace::MenuWindow);
  // After the rows: the list of open windows.
  connect(window_menu_, &QMenu::aboutToShow, this, [this] { RefreshWindowList(); });
  c.FillMenu(bar->addMenu("&Help"), FwPlace::MenuHelp);
}

// The bar's object name is its id; the bar is registered under that id for the Toolbars menu and
// layout.
QToolBar* CMainFrame::MakeBar(int id, const char* title, FwPlace place) {
  auto* bar = new QToolBar(title, this);
  bar->setObjectName(QString::number(id));
  Fw_App()->Commands().FillToolBar(bar, place);
  RegisterBar(id, bar);
  return bar;
}

bool CMainFrame::BuildToolBars() {
  QToolBar* file = MakeBar(ID_BAR_FILE, "File", FwPlace::BarFile);
  edit_bar_ = new CEditBar(this);
  // The edit bar shares the application's find history with its find box.
  if (!edit_bar_->Create(&YqApp()->FindTexts())) return false;
  RegisterBar(ID_BAR_EDIT, edit_bar_);
  QToolBar* attributes = MakeBar(ID_BAR_ATTRIBUTES, "Attributes", FwPlace::BarAttributes);
  QToolBar* view = MakeBar(ID_BAR_VIEW, "View", FwPlace::BarView);
  QToolBar* program = MakeBar(ID_BAR_PROGRAM, "Program", FwPlace::BarProgram);
  QToolBar* window = MakeBar(ID_BAR_WINDOW, "Window", FwPlace::BarWindow);
  // Menu row, then File, Edit and Attributes; View, Program and Window in a
  // new row.
  for (QToolBar* b : {file, static_cast<QToolBar*>(edit_bar_), attributes}) addToolBar(Qt::TopToolBarArea, b);
  addToolBarBreak(Qt::TopToolBarArea);
  for (QToolBar* b : {view, program, window}) addToolBar(Qt::TopToolBarArea, b);
  return true;
}

// ------------------------------------------------------------ placement

bool CMainFrame::GetPlacement(CfgPlacement* p) {
  // When maximized, the normal geometry is kept, so a restore returns to the size the window had
  // before maximizing.
  return Fw_PlacementOf(isMaximized() ? normalGeometry() : geometry(), isMaximized(), p);
}

bool CMainFrame::IsMaximized() { return isMaximized(); }

bool CMainFrame::SetPlacement(const CfgPlacement& p) {
  const CfgRect& r = p.rcNormalPosition;
  int w = r.right - r.left, h = r.bottom - r.top;
  // A rectangle narrower or shorter than 100 pixels, or wider or taller than 20000, is rejected
  // and nothing changes. For example, 0,0 to 50,600 gives w = 50 and returns false.
  if (w < 100 || h < 100 || w > 20000 || h > 20000) return false;
  // A place kept from another screen layout (or widened past the screen)
  // opens whole on a screen there is.
  setGeometry(Fw_InsideScreens(QRect(r.left, r.top, w, h)));
  // Only noted here; the maximized state is not applied by this call.
  show_maximized_ = p.showCmd == CFG_SW_SHOWMAXIMIZED || (p.flags & CFG_WPF_RESTORETOMAXIMIZED) != 0;
  return true;
}

void CMainFrame::NotePlacement() {
  CfgWindowPositions& positions = YqApp()->Config().WindowPositions;
  CfgWindowPos& pos = positions.entries[CfgWnd_MainFrame];
  CfgWindowPos before = pos;
  pos.Save(this);
  // Compared byte by byte, so the positions are marked modified only when the valid flag or the
  // placement actually changed.
  if (pos.valid != before.valid || std::memcmp(&pos.placement, &before.placement, sizeof pos.placement) != 0)
    positions.modified = 1;
}

void CMainFrame::SavePlacement() {
  NotePlacement();
  QByteArray layout = SaveLayout();
  std::string old;
  // When the read fails, old stays empty, so any non-empty layout is written.
  profile_get_binary(Cfg_Profile(), kWindowPositions, "BarLayout", &old);
  if (old != std::string(layout.constData(), static_cast<size_t>(layout.size())))
    profile_write_binary(Cfg_Profile(), kWindowPositions, "BarLayout", layout.constData(),
                         static_cast<size_t>(layout.size()));
}

void CMainFrame::SaveWindowState() {
  Cfg_PutBool(kWindowPositions, "BrowseBarVisible", browse_ != nullptr && browse_->Shown());
  SavePlacement();
}

// ------------------------------------------------------------ closing

bool CMainFrame::OnClose() {
  ShellNeighbours& n = Shell_Neighbours();
  if (n.explorer->SaveAsOpen()) {
    n.explorer->CloseSaveAs();
    return false;
  }
  if (n.debug->SessionExists()) {
    int answer = Shell_Sink().message_box(
        this, "Debug Session Still Active",
        "A Debug Session is still active.\nIf you close this window, the Debug Session will be stopped.\nDo you "
        "want to close this window?",
        SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2);
    if (answer != SHELL_IDYES) return false;
    if (busy_) {
      n.debug->CancelPending();
      return false;
    }
    n.debug->EndSession();
  }
  if (n.server->AnyPending()) {
    n.server->CancelAll();
    return false;
  }
  // The bar's visibility is stored even when the base class then refuses the close.
  Cfg_PutBool(kWindowPositions, "BrowseBarVisible", browse_ != nullptr && browse_->Shown());
  // A refusal here leaves the auto-save timer running and the placement unsaved.
  if (!FwMainFrame::OnClose()) return false;
  // The window goes: the timer stops and the placement is kept.
  Timers().KillTimer(ID_AUTOSAVE_TIMER);
  auto_save_timer_ = 0;
  SavePlacement();
  // Set only once every gate has passed.
  closed_ = true;
  return true;
}

// ------------------------------------------------------------ timer and messages

void CMainFrame::OnTimer(int) { docs_.Tick(); }

// False while a debug command runs here, or while an existing session reports it is waiting.
bool CMainFrame::MayRunDebugCommand() const {
  DebugLink* d = Shell_Neighbours().debug;
  return !busy_ && (!d->SessionExists() || !d->SessionWaiting());
}

// busy_ holds for the whole call, so the update handlers disable the run commands and check the
// running one. Without a session, Run starts one in run mode and any step starts one in step-into
// mode. Only Run, or a command on a session that already existed, goes on to Continue. For
// example, Step Over with no session starts a session and returns without continuing.
void CMainFrame::DebugRun(DebugMode kind) {
  DebugLink* d = Shell_Neighbours().debug;
  if (!MayRunDebugCommand()) return;
  busy_ = true;
  bool existed = d->SessionExists();
  if (!existed) d->StartSession(kind == DEBUG_MODE_RUN ? DEBUG_MODE_RUN : DEBUG_MODE_STEP_INTO);
  if (d->SessionExists() && (existed || kind == DEBUG_MODE_RUN)) {
    debug_command_runs_ = true;
    step_kind_ = kind;
    // A Continue that fails has the link check the session's state.
    if (!d->Continue(kind, trace_)) d->CheckSession();
  }
  busy_ = false;
  // A halt request counts only while a command is busy, so it is dropped here.
  halt_requested_ = false;
}

// A view's debug command under the same gate and flags as Run, so Run's button shows as checked
// while it runs.
void CMainFrame::RunViewDebugCommand(const std::function<void()>& command) {
  if (!MayRunDebugCommand()) return;
  busy_ = true;
  debug_command_runs_ = true;
  step_kind_ = DEBUG_MODE_RUN;
  command();
  busy_ = false;
  halt_requested_ = false;
}

// The messages posted by OnDebugCommand arrive here, after the command dispatch has returned.
void CMainFrame::OnMessage(FwMessage& m) {
  DebugLink* d = Shell_Neighbours().debug;
  switch (m.Id()) {
    case FW_MSG_DEBUG_RUN: DebugRun(DEBUG_MODE_RUN); break;
    case FW_MSG_DEBUG_STEP_INTO: DebugRun(DEBUG_MODE_STEP_INTO); break;
    case FW_MSG_DEBUG_STEP_OVER: DebugRun(DEBUG_MODE_STEP_OVER); break;
    case FW_MSG_DEBUG_STEP_OUT: DebugRun(DEBUG_MODE_STEP_OUT); break;
    case FW_MSG_DEBUG_HALT:
      if (!d->SessionExists()) break;
      // Set before Break, so the Halt button shows checked; if Break fails, the session is checked
      // and the request dropped.
      halt_requested_ = true;
      if (!d->Break()) {
        d->CheckSession();
        halt_requested_ = false;
      }
      break;
    case FW_MSG_DEBUG_STOP:
      // Stop ends the session when no command is running; otherwise it cancels the pending work,
      // and the running command ends on its own.
      if (MayRunDebugCommand())
        d->EndSession();
      else
        d->CancelPending();
      break;
    case FW_MSG_DEBUG_ENDED: d->ProcessEnded(); break;
    case FW_MSG_OUTPUT_LINE:
      // A line is used only when it carries a block and comes from the current output (wparam).
      // The debug tab is shown at idle when the output pane is hidden.
      if (!m.has_block || !d->OutputIsCurrent(m.wparam)) break;
      if (!Shell_Neighbours().output->IsShown()) YqApp()->ShowTabOnIdle(OUTPUT_TAB_DEBUG);
      YqApp()->QueueText(m.block);
      break;
    default: break;
  }
}

// ------------------------------------------------------------ commands

const FwCmdEntry<CMainFrame> CMainFrame::kMap[] = {
    {ID_FILE_SAVE_ALL, ID_FILE_SAVE_ALL, &CMainFrame::OnSaveAll, nullptr},
    {ID_FIND_BOX, ID_FIND_BOX, &CMainFrame::OnFind, nullptr},
    {ID_DEBUG_RUN, ID_DEBUG_RUN, &CMainFrame::OnDebugCommand, &CMainFrame::OnUpdateDebugCommand},
    {ID_DEBUG_HALT, ID_DEBUG_HALT, &CMainFrame::OnDebugCommand, &CMainFrame::OnUpdateHalt},
    {ID_DEBUG_STOP, ID_DEBUG_STOP, &CMainFrame::OnDebugCommand, &CMainFrame::OnUpdateStop},
    {ID_DEBUG_STEP_INTO, ID_DEBUG_STEP_OUT, &CMainFrame::OnDebugCommand, &CMainFrame::OnUpdateDebugCommand},
    {ID_REMOVE_BREAKPOINTS, ID_REMOVE_BREAKPOINTS, &CMainFrame::OnRemoveBreakpoints,
     &CMainFrame::OnUpdateRemoveBreakpoints},
    {ID_DEBUG_TRACE, ID_DEBUG_TRACE, &CMainFrame::OnTrace, &CMainFrame::OnUpdateTrace},
    {ID_FILE_NEW_FIRST, ID_FILE_NEW_LAST, &CMainFrame::OnNewKind, nullptr},
    {ID_PANE_LINE_LABEL, ID_PANE_COLUMN, nullptr, &CMainFrame::OnUpdateViewPaneGroup},
    {ID_PANE_LINENUMBER_LABEL, ID_PANE_LINENUMBER, nullptr, &CMainFrame::OnUpdateViewPaneGroup},
    {ID_PANE_X_LABEL, ID_PANE_HEIGHT, nullptr, &CMainFrame::OnUpdateViewPaneGroup},
    {ID_PANE_NETWORK, ID_PANE_NETWORK, nullptr, &CMainFrame::OnUpdateNetwork},
    {ID_PANE_RUN, ID_PANE_RUN, nullptr, &CMainFrame::OnUpdateRun},
    {ID_PANE_CAP, ID_PANE_NUM, nullptr, &CMainFrame::OnUpdateKeyIndicator},
    {ID_WINDOW_ARRANGE, ID_WINDOW_TILE, &CMainFrame::OnWindowArrange, &CMainFrame::OnUpdateAnyChild},
    {ID_WINDOW_NEXT, ID_WINDOW_PREV, &CMainFrame::OnWindowNext, &CMainFrame::OnUpdateWindowNext},
    {ID_WINDOW_CLOSE, ID_WINDOW_CLOSE, &CMainFrame::OnWindowClose, &CMainFrame::OnUpdateAnyChild},
    {ID_WINDOW_CHILD_FIRST, ID_WINDOW_CHILD_LAST, &CMainFrame::OnActivateChild, nullptr},
    {ID_WINDOW_MORE, ID_WINDOW_MORE, &CMainFrame::OnMoreWindows, nullptr},
    {ID_DOCKING_VIEW, ID_DOCKING_VIEW, &CMainFrame::OnDockingView, &CMainFrame::OnUpdateDockingView},
};

std::span<const FwCmdEntry<CMainFrame>> CMainFrame::Handlers() { return kMap; }

void CMainFrame::OnSaveAll(int) {
  // The status bar ends on what went wrong, not on the last save's "saved".
  const std::string failure = Shell_SaveAll(Shell_Neighbours());
  // Only a failure reaches the status bar, as an error.
  if (!failure.empty() && StatusBar() != nullptr) StatusBar()->Error("%s", failure.c_str());
}

void CMainFrame::OnFind(int) {
  // Ctrl+D focuses the find box; in button mode FocusFindBox does nothing.
  if (edit_bar_ != nullptr) edit_bar_->FocusFindBox();
}

void CMainFrame::OnDebugCommand(int id) {
  // Posted rather than run at once, so each debug command begins from the event loop in OnMessage.
  switch (id) {
    case ID_DEBUG_RUN: Fw_PostMessage(this, FW_MSG_DEBUG_RUN); break;
    case ID_DEBUG_HALT: Fw_PostMessage(this, FW_MSG_DEBUG_HALT); break;
    case ID_DEBUG_STOP: Fw_PostMessage(this, FW_MSG_DEBUG_STOP); break;
    case ID_DEBUG_STEP_INTO: Fw_PostMessage(this, FW_MSG_DEBUG_STEP_INTO); break;
    case ID_DEBUG_STEP_OVER: Fw_PostMessage(this, FW_MSG_DEBUG_STEP_OVER); break;
    case ID_DEBUG_STEP_OUT: Fw_PostMessage(this, FW_MSG_DEBUG_STEP_OUT); break;
    default: break;
  }
}

void CMainFrame::OnUpdateDebugCommand(FwCmdUI& ui) {
  ui.Enable(Shell_Neighbours().debug->Plugged() && MayRunDebugCommand());
  // Checked only while this frame's debug command is busy and the running mode matches the
  // button's id.
  ui.SetCheck(busy_ && debug_command_runs_ && step_kind_ == StepKindOf(ui.id));
}

void CMainFrame::OnUpdateStop(FwCmdUI& ui) { ui.Enable(Shell_Neighbours().debug->SessionExists()); }

void CMainFrame::OnUpdateHalt(FwCmdUI& ui) {
  ui.Enable(Shell_Neighbours().debug->SessionExists());
  // A request is dropped once no debug command is busy.
  ui.SetCheck(busy_ && halt_requested_);
}

void CMainFrame::OnRemoveBreakpoints(int) { Shell_Neighbours().program->RemoveAllBreakpoints(); }
// Remove Breakpoints is enabled only while the program side reports some breakpoint.
void CMainFrame::OnUpdateRemoveBreakpoints(FwCmdUI& ui) { ui.Enable(Shell_Neighbours().program->AnyBreakpoint()); }

// trace_ is passed to every Continue that DebugRun makes.
void CMainFrame::OnTrace(int) { trace_ = !trace_; }
void CMainFrame::OnUpdateTrace(FwCmdUI& ui) { ui.SetCheck(trace_); }

// The pane groups of a view (line and column, line number, the designer
// object) are hidden while no active view serves their ids.
void CMainFrame::OnUpdateViewPaneGroup(FwCmdUI& ui) {
  // Disabled and hidden here; an active view that handles these ids shows them instead.
  ui.Enable(false);
  ui.Show(false);
}

// The status bar reads the network state at its idle update.
// The circle stays enabled so that its clicks reach it (a disabled widget
// gets no mouse); its pane style keeps the text from being drawn.
void CMainFrame::OnUpdateNetwork(FwCmdUI& ui) { ui.Enable(true); }

// The run pane is enabled only while a debug session exists.
void CMainFrame::OnUpdateRun(FwCmdUI& ui) { ui.Enable(Shell_Neighbours().debug->SessionExists()); }

// The keyboard lamps as the display server keeps them (off where it does
// not tell).
void CMainFrame::OnUpdateKeyIndicator(FwCmdUI& ui) {
  const KeyLamps lamps = KeyLamps_Read();
  // CAP reads the caps lamp; every other id of the range reads the num lamp.
  ui.Enable(ui.id == ID_PANE_CAP ? lamps.caps : lamps.num);
}

// ------------------------------------------------------------ File menu

void CMainFrame::FillFileNewMenu(QMenu* menu) {
  std::vector<std::string> plugins;
  for (const DesignerPlugin& p : Shell_Neighbours().designer->Plugins()) plugins.push_back(p.type_name);
  for (const FileNewItem& item : FileNew_MenuItems(YqApp()->Config().General.NewFileMode, plugins)) {
    // An item with id 0 is a separator.
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    menu->addAction(Fw_App()->Commands().MakeRangeItem(item.id, QString::fromStdString(item.text), menu));
  }
}

void CMainFrame::OnFileNew() {
  QMenu menu(this);
  FillFileNewMenu(&menu);
  QPoint at = QCursor::pos();
  // The menu opens at the mouse when it is inside the frame, otherwise at the frame's centre.
  if (!frameGeometry().contains(at)) at = mapToGlobal(rect().center());
  // The default kind is highlighted as the menu opens: Enter chooses it
  // (keys typed at once included), and what is typed next goes to its
  // window.
  const QList<QAction*> items = menu.actions();
  // The first item is the default kind, so it is highlighted and opened under the mouse.
  QAction* first = items.isEmpty() ? nullptr : items.front();
  menu.setActiveAction(first);
  menu.exec(at, first);
}

void CMainFrame::OnNewKind(int id) {
  CYqApp* app = YqApp();
  std::vector<std::string> plugins;
  for (const DesignerPlugin& p : Shell_Neighbours().designer->Plugins()) plugins.push_back(p.type_name);
  // The item list is rebuilt from the same default and plug-ins as the menu, so the id finds the
  // item it had there.
  for (const FileNewItem& item : FileNew_MenuItems(app->Config().General.NewFileMode, plugins)) {
    if (item.id != id) continue;
    if (item.plugin >= 0) {
      Shell_Neighbours().designer->NewDocument(item.plugin);
      return;
    }
    // Another kind is the default for this one new document only.
    int32_t keep = app->Config().General.NewFileMode;
    app->Config().General.NewFileMode = item.mode;
    Shell_Neighbours().program->OpenFile(nullptr, item.mode);
    app->Config().General.NewFileMode = keep;
    return;
  }
}

void CMainFrame::RefreshRecentFiles() {
  // Items made by an earlier opening are deleted; the first recent-file action belongs to the
  // command table and is reused.
  for (QAction* a : mru_actions_) delete a;
  mru_actions_.clear();
  CYqApp* app = YqApp();
  QAction* first = app->Commands().Action(ID_FILE_MRU_FILE1);
  if (first == nullptr) return;
  const CfgMruFiles& mru = app->MruFiles();
  first->setText(mru.files.Count() == 0 ? "Recent File"
                                        : QString::fromStdString(FileMru_MenuText(1, mru.GetDisplayName(0))));
  QList<QAction*> actions = file_menu_->actions();
  int at = static_cast<int>(actions.indexOf(first));
  // The new items go before the action that followed the first one. With three files, that action
  // is preceded by "&1 …", "&2 …" and "&3 …".
  QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
  // At most 16 entries in all: the first, and items 2 to 16.
  for (int i = 1; i < 16 && i < mru.files.Count(); ++i) {
    int id = ID_FILE_MRU_FILE1 + i;
    QAction* a = app->Commands().MakeRangeItem(
        id, QString::fromStdString(FileMru_MenuText(i + 1, mru.GetDisplayName(i))), file_menu_);
    file_menu_->insertAction(before, a);
    mru_actions_.push_back(a);
  }
}

// ------------------------------------------------------------ Window menu

std::vector<QMdiSubWindow*> CMainFrame::OpenChildren() const {
  std::vector<QMdiSubWindow*> children;
  // A closing frame is hidden until it is freed.
  for (QMdiSubWindow* w : MdiArea()->subWindowList(QMdiArea::CreationOrder))
    if (!w->isHidden()) children.push_back(w);
  return children;
}

void CMainFrame::RefreshWindowList() {
  // The separator and the numbered items of the last opening are deleted before the list is made
  // again.
  for (QAction* a : window_actions_) delete a;
  window_actions_.clear();
  const std::vector<QMdiSubWindow*> children = OpenChildren();
  if (children.empty()) return;
  window_actions_.push_back(window_menu_->addSeparator());
  // The number of child ids there are; windows past that many are reached through More Windows.
  const int listed = ID_WINDOW_CHILD_LAST - ID_WINDOW_CHILD_FIRST + 1;
  QMdiSubWindow* active = MdiArea()->activeSubWindow();
  FwCommandTable& c = Fw_App()->Commands();
  for (int i = 0; i < listed && i < static_cast<int>(children.size()); ++i) {
    QAction* a = c.MakeRangeItem(ID_WINDOW_CHILD_FIRST + i,
                                 QString("&%1 %2").arg(i + 1).arg(children[static_cast<size_t>(i)]->windowTitle()),
                                 window_menu_);
    a->setCheckable(true);
    // The active window's item is checked.
    a->setChecked(children[static_cast<size_t>(i)] == active);
    window_menu_->addAction(a);
    window_actions_.push_back(a);
  }
  if (static_cast<int>(children.size()) > listed) {
    QAction* more = c.Action(ID_WINDOW_MORE);
    window_menu_->addAction(more);
  }
}

void CMainFrame::Cascade() {
  QMdiArea* area = MdiArea();
  // Bottom first, the active window last: it ends on top, every title bar
  // below it in sight.
  std::vector<QMdiSubWindow*> windows;
  QMdiSubWindow* active = area->activeSubWindow();
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
    if (w->isVisible() && !w->isMinimized() && w != active) windows.push_back(w);
  if (active != nullptr && active->isVisible() && !active->isMinimized()) windows.push_back(active);
  // The offset between cascaded windows is one title bar's height, so each title stays visible.
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  const std::vector<QRect> places = Fw_CascadeRects(static_cast<int>(windows.size()), area->viewport()->size(), step);
  for (size_t i = 0; i < windows.size(); ++i) {
    // A maximized window is restored first, or the new geometry would not show.
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    // Raising in order leaves the last one, the active window, on top.
    windows[i]->setGeometry(places[i]);
    windows[i]->raise();
  }
  if (!windows.empty()) area->setActiveSubWindow(windows.back());
}

void CMainFrame::OnWindowArrange(int id) {
  QMdiArea* area = MdiArea();
  switch (id) {
    case ID_WINDOW_CASCADE: Cascade(); break;
    case ID_WINDOW_TILE: area->tileSubWindows(); break;
    // Arrange: the minimized windows are placed left to right along the bottom of the viewport,
    // each after the previous one's width.
    default: {
      // The minimized windows in a row along the bottom.
      int x = 0;
      const int bottom = area->viewport()->height();
      for (QMdiSubWindow* w : OpenChildren())
        if (w->isMinimized()) {
          w->move(x, bottom - w->height());
          x += w->width();
        }
      break;
    }
  }
}

// The Window commands are enabled only while some child is open.
void CMainFrame::OnUpdateAnyChild(FwCmdUI& ui) { ui.Enable(!OpenChildren().empty()); }

std::vector<QWidget*> CMainFrame::KeyedWindows() const {
  std::vector<QWidget*> windows;
  // The MDI children come first, in the area's activation order, with hidden ones left out.
  for (QMdiSubWindow* w : MdiArea()->subWindowList(MdiArea()->activationOrder()))
    if (!w->isHidden()) windows.push_back(w);
  // The bars in the order they stand, left to right and top to bottom (the
  // order of the children changes as they are raised).
  std::vector<QDockWidget*> bars;
  // Only visible bars whose widget has the window-keys property take part.
  for (QDockWidget* d : findChildren<QDockWidget*>())
    if (d->isVisible() && d->widget() != nullptr && d->widget()->property(FW_WINDOW_KEYS_PROPERTY).toBool())
      bars.push_back(d);
  // Sorted by screen position, x first then y; a stable sort keeps bars of equal position in the
  // order found.
  std::stable_sort(bars.begin(), bars.end(), [](const QDockWidget* a, const QDockWidget* b) {
    const QPoint pa = a->mapToGlobal(QPoint(0, 0)), pb = b->mapToGlobal(QPoint(0, 0));
    return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
  });
  windows.insert(windows.end(), bars.begin(), bars.end());
  return windows;
}

void CMainFrame::OnWindowNext(int id) {
  const std::vector<QWidget*> windows = KeyedWindows();
  if (windows.empty()) return;
  // The window of the focus: a docking bar that holds it, else the active
  // child.
  const QWidget* focus = QApplication::focusWidget();
  // A dock bar holding the focus wins over the active child; when neither is found, at stays at n
  // and the first window is chosen.
  size_t at = windows.size();
  for (size_t i = 0; i < windows.size() && at == windows.size(); ++i)
    if (qobject_cast<QDockWidget*>(windows[i]) != nullptr && focus != nullptr && windows[i]->isAncestorOf(focus))
      at = i;
  for (size_t i = 0; i < windows.size() && at == windows.size(); ++i)
    if (windows[i] == MdiArea()->activeSubWindow()) at = i;
  const size_t n = windows.size();
  // Example with three windows: from 0, Previous gives (0 + 3 − 1) % 3 = 2; from 2, Next gives 3 %
  // 3 = 0.
  const size_t next = at == n ? 0 : (id == ID_WINDOW_NEXT ? at + 1 : at + n - 1) % n;
  if (auto* child = qobject_cast<QMdiSubWindow*>(windows[next])) {
    MdiArea()->setActiveSubWindow(child);
    // The keys go to the window's view, else to what had them in it.
    QWidget* target = nullptr;
    // The frame's active view gets the keys; otherwise the widget that last had the focus in the
    // window, or the window's widget itself.
    if (auto* frame = dynamic_cast<FwChildFrame*>(child); frame != nullptr) target = frame->ActiveView();
    if (target == nullptr && child->widget() != nullptr)
      target = child->widget()->focusWidget() != nullptr ? child->widget()->focusWidget() : child->widget();
    if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
    return;
  }
  // KeyedWindows holds only sub-windows and dock bars, so anything not a sub-window is a bar.
  auto* dock = static_cast<QDockWidget*>(windows[next]);
  dock->raise();
  dock->widget()->setFocus(Qt::OtherFocusReason);
}

// Cycling needs at least two windows.
void CMainFrame::OnUpdateWindowNext(FwCmdUI& ui) { ui.Enable(KeyedWindows().size() >= 2); }

void CMainFrame::OnWindowClose(int) {
  // The current window stays current while the focus is in a bar or pane.
  if (QMdiSubWindow* w = MdiArea()->currentSubWindow()) w->close();
}

void CMainFrame::OnActivateChild(int id) {
  const std::vector<QMdiSubWindow*> children = OpenChildren();
  // Children are in creation order, as RefreshWindowList numbers them, so menu item n picks the
  // nth window; an id past the end does nothing.
  const size_t n = static_cast<size_t>(id - ID_WINDOW_CHILD_FIRST);
  if (n < children.size()) MdiArea()->setActiveSubWindow(children[n]);
}

void CMainFrame::OnMoreWindows(int) {
  const std::vector<QMdiSubWindow*> children = OpenChildren();
  // Numbered as in the Window menu, so that two windows of one title stay
  // apart.
  QStringList titles;
  for (size_t i = 0; i < children.size(); ++i) titles << QString("%1 %2").arg(i + 1).arg(children[i]->windowTitle());
  QInputDialog dlg(this);
  dlg.setWindowTitle("Select Window");
  dlg.setLabelText("&Select Window:");
  dlg.setComboBoxItems(titles);
  dlg.setOption(QInputDialog::UseListViewForComboBoxItems);
  const auto active = std::find(children.begin(), children.end(), MdiArea()->activeSubWindow());
  // The active window's title is preselected.
  if (active != children.end()) dlg.setTextValue(titles[active - children.begin()]);
  if (dlg.exec() != QDialog::Accepted) return;
  // The chosen text is matched back to its window; the numbers keep the titles distinct.
  const qsizetype at = titles.indexOf(dlg.textValue());
  if (at >= 0) MdiArea()->setActiveSubWindow(children[static_cast<size_t>(at)]);
}

// ------------------------------------------------------------ bar menus

QMenu* CMainFrame::createPopupMenu() {
  // The menu of the bar area comes from the command table's toolbar entries; the caller takes the
  // menu.
  auto* menu = new QMenu(this);
  Fw_App()->Commands().FillMenu(menu, FwPlace::ContextToolbars);
  return menu;
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event) {
  // The browse bar has its own menu; the other bars show which bars are
  // shown.
  for (QWidget* w = childAt(event->pos()); w != nullptr && w != this; w = w->parentWidget())
    if (w == browse_) {
      browse_->ShowContextMenu(event->globalPos());
      event->accept();
      return;
    }
  FwMainFrame::contextMenuEvent(event);
}

// The bar is the window of its kind: the registry's toggle shows and hides
// it, docked or as a window.
void CMainFrame::RegisterBrowseKind() {
  FwWindows& windows = Fw_App()->Windows();
  // The kind is registered only once, but the bar is tracked anew on each call.
  if (windows.Kind(ID_VIEW_BROWSE) == nullptr)
    windows.Register({ID_VIEW_BROWSE,
                      ID_VIEW_BROWSE,
                      nullptr,
                      FwKindScope::Single,
                      FwKindHost::Dock,
                      {},
                      {},
                      {},
                      {},
                      [](const QWidget* w) {
                        auto* bar = dynamic_cast<const CBrowseBar*>(w);
                        // The bar counts as shown docked or as a window.
                        return bar != nullptr && bar->Shown();
                      }});
  windows.Track(ID_VIEW_BROWSE, browse_);
}

void CMainFrame::OnDockingView(int) {
  // Switches between docked and a window of this frame's MDI area.
  if (browse_ != nullptr) browse_->SetInWindow(!browse_->InWindow(), MdiArea());
}

void CMainFrame::OnUpdateDockingView(FwCmdUI& ui) {
  ui.Enable(browse_ != nullptr);
  // Checked while the bar is docked.
  ui.SetCheck(browse_ != nullptr && !browse_->InWindow());
}

// ------------------------------------------------------------ dropped files

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted; non-local ones are skipped at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  // Each local file is opened with its mode found automatically; other URLs are skipped, and the
  // drop is still accepted.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile())
      Shell_Neighbours().program->OpenFile(url.toLocalFile().toLocal8Bit().constData(), CfgFileMode_Auto);
  event->acceptProposedAction();
}
