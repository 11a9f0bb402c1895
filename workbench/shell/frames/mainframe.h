// The main window of the environment: menus, six tool bars, the status bar
// and the browse bar; its placement; the list of open documents with the
// auto-save tick (timer 1, 10 s); the close refusals; the debugger's
// commands posted as private messages; the debugger's output lines; the
// File/New menu of new-file kinds and the recent files of the File menu.
#pragma once

#include <functional>
#include <vector>

#include "workbench/framework/fwcommandrows.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/shell/docid.h"
#include "workbench/shell/neighbours.h"
#include "workbench/base/settings/config.h"

class CYqStatusBar;
class CEditBar;
class CBrowseBar;
class QMenu;
class QToolBar;
class QAction;
class QMdiSubWindow;

class CMainFrame : public FwHandlers<CMainFrame, FwMainFrame>, public CfgWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Window creation: false when a part could not be made.
  bool Create();

  CYqStatusBar* StatusBar() const { return status_; }
  CEditBar* EditBar() const { return edit_bar_; }
  CBrowseBar* BrowseBar() const { return browse_; }
  QMenu* FileMenu() const { return file_menu_; }

  DocID* GetDocID(AutoSaveDoc* document) { return docs_.GetDocID(document); }
  DocIdList& Docs() { return docs_; }
  // Keeps the placement, the bars' layout and the browse bar's state in the
  // configuration, as closing the window does.
  void SaveWindowState();
  // Records the window's placement in the configuration's window places
  // (marked changed when it moved or took another size).
  void NotePlacement();

  // The File/New pop-up (command 57600).
  void OnFileNew();
  // Fills a menu with the new-file kinds and plug-ins.
  void FillFileNewMenu(QMenu* menu);
  // The File menu's recent files (before it opens).
  void RefreshRecentFiles();
  QMenu* WindowMenu() const { return window_menu_; }
  // The child windows of the MDI area that are open, in creation order.
  std::vector<QMdiSubWindow*> OpenChildren() const;
  // The Window menu's list of open windows, the active one checked.
  void RefreshWindowList();

  bool ShowMaximizedAtStart() const { return show_maximized_; }
  bool Trace() const { return trace_; }
  // A debug command may run: none is in progress and the program, if any,
  // is stopped.
  bool MayRunDebugCommand() const;
  // Runs a debug command that a view started (Run to Cursor) with the
  // frame's run state for its time, as Run has; nothing while another debug
  // command is in progress or the program runs.
  void RunViewDebugCommand(const std::function<void()>& command);

  // CfgWindow.
  bool GetPlacement(CfgPlacement* placement) override;
  bool IsMaximized() override;
  bool SetPlacement(const CfgPlacement& placement) override;

  static std::span<const FwCmdEntry<CMainFrame>> Handlers();

 protected:
  void OnMessage(FwMessage& message) override;
  void OnTimer(int id) override;
  bool OnClose() override;
  QMenu* createPopupMenu() override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void DebugRun(DebugMode kind);
  void OnDebugCommand(int id);
  void OnUpdateDebugCommand(FwCmdUI& ui);
  void OnUpdateStop(FwCmdUI& ui);
  void OnUpdateHalt(FwCmdUI& ui);
  static const FwCmdEntry<CMainFrame> kMap[];
  void OnSaveAll(int id);
  void OnFind(int id);
  void OnRemoveBreakpoints(int id);
  void OnUpdateRemoveBreakpoints(FwCmdUI& ui);
  void OnTrace(int id);
  void OnUpdateTrace(FwCmdUI& ui);
  void OnNewKind(int id);
  void OnUpdateViewPaneGroup(FwCmdUI& ui);
  void OnUpdateNetwork(FwCmdUI& ui);
  void OnUpdateRun(FwCmdUI& ui);
  void OnUpdateKeyIndicator(FwCmdUI& ui);
  void OnWindowArrange(int id);
  // Window > Cascade: every window in sight, the active one on top.
  void Cascade();
  void OnUpdateAnyChild(FwCmdUI& ui);
  void OnWindowNext(int id);
  void OnUpdateWindowNext(FwCmdUI& ui);
  // The windows Next Window and Previous Window visit: the children of the
  // MDI area, then the docking bars shown that ask for it
  // (FW_WINDOW_KEYS_PROPERTY).
  std::vector<QWidget*> KeyedWindows() const;
  void OnWindowClose(int id);
  void OnActivateChild(int id);
  void OnMoreWindows(int id);
  void RegisterBrowseKind();
  void OnDockingView(int id);
  void OnUpdateDockingView(FwCmdUI& ui);
  void BuildMenus();
  bool BuildToolBars();
  QToolBar* MakeBar(int id, const char* title, FwPlace place);
  void SavePlacement();

  CYqStatusBar* status_ = nullptr;
  CEditBar* edit_bar_ = nullptr;
  CBrowseBar* browse_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QMenu* new_menu_ = nullptr;
  std::vector<QAction*> mru_actions_;
  QMenu* window_menu_ = nullptr;
  std::vector<QAction*> window_actions_;
  DocIdList docs_;
  int auto_save_timer_ = 0;
  bool trace_ = false;
  bool busy_ = false;
  bool halt_requested_ = false;
  // A debug command runs, in the run mode of step_kind_.
  bool debug_command_runs_ = false;
  DebugMode step_kind_ = DEBUG_MODE_RUN;
  bool show_maximized_ = false;
  bool closed_ = false;
};

// The application's main frame: null when there is no application object,
// before its frame is made and once the frame is gone.
CMainFrame* Shell_MainFrame();
// Its status bar and edit bar, or null (no main frame).
CYqStatusBar* Shell_StatusBar();
CEditBar* Shell_EditBar();
