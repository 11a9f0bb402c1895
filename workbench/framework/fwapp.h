// The application object of the window layer: the command table, the
// document templates, the main frame, the routing of command ids (the
// command target that holds the focus, when it is none of the following ->
// active view -> its document -> active child frame -> main frame ->
// application) and idle time (counts 0, 1, 2, ... while the handler asks for more, run
// when the event loop is about to block, nested loops included, at most once
// a frame interval: passes that come closer together, as when a debugged
// program's output arrives a message a pass, share one run at the end of
// the interval).
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "workbench/framework/fwcmdtarget.h"
#include "workbench/framework/fwcommandrouter.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwwindows.h"

class FwDocTemplate;
class FwMainFrame;
class QAction;

class FwApp : public QObject, public FwCmdTarget, public FwCommandRouter {
 public:
  FwApp();
  ~FwApp() override;
  FwApp(const FwApp&) = delete;
  FwApp& operator=(const FwApp&) = delete;

  FwCommandTable& Commands() { return commands_; }
  // The registry of window kinds (fwwindows.h).
  FwWindows& Windows() { return windows_; }
  const FwWindows& Windows() const { return windows_; }

  // The main frame also takes the shortcuts of the command table.
  void SetMainFrame(FwMainFrame* frame);
  FwMainFrame* MainFrame() const { return main_frame_; }

  // Templates are owned by the application.
  FwDocTemplate* AddDocTemplate(std::unique_ptr<FwDocTemplate> tmpl);
  const std::vector<std::unique_ptr<FwDocTemplate>>& DocTemplates() const { return templates_; }

  // The targets a command passes through, in order.
  std::vector<FwCmdTarget*> RouteChain() const;
  // Runs a command; false when no target handled it.
  bool RouteCommand(int id) override;
  // Asks the chain for the state of an id. An id that no target updates is
  // enabled exactly when some target handles it.
  FwCmdUI RouteUpdate(int id) const override;
  // The kind of the active child frame (its template's), or 0.
  int ActiveKind() const override;
  // Applies the routed state to an action of the command table.
  void UpdateAction(QAction* action, FwCmdTarget* owner = nullptr) const { commands_.UpdateAction(action, owner); }

  // The shortest time between two idle runs of the event loop's own.
  static constexpr int kIdleFrameMs = 16;

  // Idle time: calls OnIdle with 0, 1, 2, ... while it returns true.
  // Returns the number of calls. Not re-entered. Runs at once when called;
  // the event loop calls it through IdlePass.
  int RunIdle();
  // The idle handler: count 0 updates the bars and panes of the main frame.
  virtual bool OnIdle(int count);

  // What a room above keeps for as long as the application lives: one
  // object of each type T, made when first asked for and destroyed with the
  // application, after its windows. The rooms keep here what they share
  // between windows (the neighbour table, counters, last choices), never in
  // a static.
  template <class T>
  T& Part() {
    std::shared_ptr<void>& held = parts_[std::type_index(typeid(T))];
    if (!held) held = std::make_shared<T>();
    return *static_cast<T*>(held.get());
  }

  // The application's own commands: the toggles of the window kinds.
  bool OnCommand(int id) override { return windows_.OnCommand(id); }
  bool OnUpdateCommand(FwCmdUI& ui) override { return windows_.OnUpdateCommand(ui); }
  bool HasCommand(int id) const override { return windows_.HasCommand(id); }

 private:
  // First, so that they outlive everything else of the application.
  std::map<std::type_index, std::shared_ptr<void>> parts_;
  FwCommandTable commands_;
  FwWindows windows_;
  FwMainFrame* main_frame_ = nullptr;
  std::vector<std::unique_ptr<FwDocTemplate>> templates_;
  bool in_idle_ = false;
  // The event loop is about to block: runs the idle time when a frame
  // interval has passed since the last run (or the deferred run is due),
  // else wakes the loop once the interval is over.
  void IdlePass();
  QElapsedTimer since_idle_;
  QTimer idle_timer_;
  bool idle_due_ = false;
};

// The one application object (null when none exists).
FwApp* Fw_App();
