/*
 * Plugs the debugger core into the shell through two adapters. ShellDebugLink turns the main
 * frame's debug commands into core calls. ShellDebugHost carries the core's requests back to the
 * shell's windows, status bar, output tabs and program documents. ShellDebuggerPlug owns both: on
 * construction it puts its link in the shell neighbours, makes the core the call-stack window's
 * core and sets the host on the core, keeping the previous link and core. Its destructor undoes
 * each step only while its own piece is still the one installed. Output from the session's threads
 * reaches the main frame as posted messages.
 */
#include "workbench/debugger/view/debuginstall.h"

#include "workbench/debugger/view/callstackdoc.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debuglocal.h"
#include "workbench/debugger/variables/variablelink.h"
#include "workbench/editor/view/outputdoc.h"
#include "platform/dirpath.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/xrefmodel.h"
#include "workbench/shell/statusmodel.h"

namespace {

// The shell's debugger link: the main frame's debug commands.
class ShellDebugLink : public DebugLink {
 public:
  explicit ShellDebugLink(DebugCore& core) : core_(core) {}
  bool Plugged() const override { return true; }
  bool SessionExists() const override { return core_.Queue() != nullptr; }
  bool SessionWaiting() const override { return core_.SessionWaiting(); }
  bool StartSession(DebugMode run_mode) override {
    // Busy is held across the start, so the call-stack window's fill stays away from the session
    // meanwhile. The bool passed is true for any mode except DEBUG_MODE_RUN.
    core_.SetBusy(true);
    bool ok = core_.StartSession(run_mode != DEBUG_MODE_RUN) != nullptr;
    core_.SetBusy(false);
    return ok;
  }
  bool Continue(DebugMode kind, bool trace) override {
    core_.SetBusy(true);
    bool ok = core_.Cmd_CONT(kind, trace);
    core_.SetBusy(false);
    return ok;
  }
  bool Break() override { return core_.Cmd_BREAK(); }
  void CheckSession() override { core_.CheckSession(); }
  // The main frame's Terminate and its close: the user stops the program.
  void EndSession() override {
    // The local run is marked as stopped by the user before the session ends.
    core_.LocalRuns().StoppedByUser();
    core_.EndSession();
  }
  void CancelPending() override {
    // Only a waiting session has its local run marked as stopped by the user; the pending request
    // is cancelled either way.
    if (core_.SessionWaiting()) core_.LocalRuns().StoppedByUser();
    core_.CancelPending();
  }
  void ProcessEnded() override { core_.RunTimeEnded(); }
  // Run ids travel as intptr_t in the posted messages and are turned back into the core's uint64_t
  // here.
  bool OutputIsCurrent(intptr_t run) const override { return core_.RunInTab(static_cast<uint64_t>(run)); }
  bool TranslatePath(const std::string& path, std::string* target) override {
    return core_.TranslatePath(path, target);
  }

 private:
  DebugCore& core_;
};

// The environment's windows as the core sees them.
class ShellDebugHost : public DebugHost {
  static FwMainFrame* MainFrame() { return Fw_App() != nullptr ? Fw_App()->MainFrame() : nullptr; }

 public:
  ShellDebugHost(CYqApp& app, DebugCore& core) : app_(app), core_(core) {}
  // From the session's reader and watcher threads: the messages go to the
  // main frame's event queue.
  void PostOutput(std::string text, uint64_t run) override {
    // Nothing is posted until there is an application with a main frame; the text is moved into
    // the posted block.
    if (FwMainFrame* main = MainFrame())
      Fw_PostBlock(main, FW_MSG_OUTPUT_LINE, std::move(text), static_cast<intptr_t>(run));
  }
  void PostEnded() override {
    if (FwMainFrame* main = MainFrame()) Fw_PostMessage(main, FW_MSG_DEBUG_ENDED);
  }
  void QueueOutputLine(const std::string& line) override { app_.QueueText(line); }
  void ShowDebugTabOnIdle() override {
    // The Debug tab is asked for only while the output pane is hidden.
    if (!COutputDoc::IsShown()) app_.ShowTabOnIdle(OUTPUT_TAB_DEBUG);
  }
  // What was queued for the tab goes with it.
  void ClearDebugTab() override {
    app_.DropPendingOutput();
    COutputDoc::ClearTab(OUTPUT_TAB_DEBUG);
  }
  void BringMainFrameForward() override {
    if (FwMainFrame* main = MainFrame()) {
      main->raise();
      main->activateWindow();
    }
  }
  void ClearStatementMarks() override {
    for (CProgDoc* doc : Programs_Documents()) doc->ClearStopLine();
  }
  bool HasDebugDocument(const std::string& debug_name) override {
    return Programs_FindByDebugName(debug_name) != nullptr;
  }
  DebugShown ShowStop(const DebugLocation& location, bool look_up, const std::string& open_name, bool activate,
                      bool file_changed) override {
    (void)file_changed;  // the view scrolls to the line either way
    // A document already open under the stop's debug name is used first; only look_up lets a
    // missing one be opened.
    CProgDoc* doc = Programs_FindByDebugName(location.file);
    if (doc == nullptr && look_up) {
      if (!open_name.empty() && DirUtil_IsAbsolute(open_name.c_str())) {
        // The target runs it: a program file whatever its name.
        doc = CProgDoc::OpenFile(open_name.c_str(), false, CfgFileMode_BinaryPROG);
      } else if (FwDocTemplate* tmpl = Programs_Template()) {
        // Read through the debug connection; a file that cannot be read
        // takes its new window with it.
        doc = dynamic_cast<CProgDoc*>(tmpl->OpenDocument(nullptr));
        if (doc != nullptr && !doc->OpenDebugFile(core_.Queue(), location.file)) {
          for (FwChildFrame* frame : doc->Frames()) frame->close();
          doc = nullptr;
        }
      }
      // The opened document takes the stop's file as its debug name, so later stops in that file
      // find it by name.
      if (doc != nullptr) doc->Model().SetDebugName(location.file);
    }
    if (doc == nullptr) return DebugShown::NO_DOCUMENT;
    // The stop's segment is selected in the cross-reference pane, its path
    // expanded; a segment the pane does not list fails the stop.
    if (XrefTree* tree = Shell_Neighbours().xref->Tree())
      if (tree->SelectSegment(doc, location.segment) == nullptr) return DebugShown::NO_SEGMENT;
    // A false result from the document counts as a segment that was not found.
    return doc->ShowLocation(location.segment, location.line, true, activate) ? DebugShown::SHOWN
                                                                              : DebugShown::NO_SEGMENT;
  }
  DebugForeground ForegroundProgram(std::string* path) override {
    FwMainFrame* main = MainFrame();
    FwChildFrame* child = main != nullptr ? main->ActiveChild() : nullptr;
    auto* doc = child ? dynamic_cast<CProgDoc*>(child->Document()) : nullptr;
    if (doc == nullptr || !doc->Model().IsProgramFile()) return DebugForeground::NONE;
    // A modified document is saved first, and a failed save stops here. It is then checked again,
    // and one that is no longer a program file gives NOT_PROGRAM.
    if (doc->Model().IsModified() && !doc->Save(doc->Model().PathName())) return DebugForeground::SAVE_FAILED;
    if (!doc->Model().IsProgramFile()) return DebugForeground::NOT_PROGRAM;
    *path = doc->Model().PathName();
    return DebugForeground::READY;
  }
  bool DebugTabUsesEnhancements() const override {
    // The output document's own settings, when it has them, win over the application's; edit item
    // 0 decides.
    const CfgSettings* config = &app_.Config();
    if (COutputDoc* output = COutputDoc::Find(); output != nullptr && output->GetDocConfig() != nullptr)
      config = output->GetDocConfig();
    // The Debug tab shows program files' text: its edit item is theirs.
    const CfgEditItem* item = config->Edit.GetItem(0);
    return item != nullptr && (item->flags & CfgEditItem::UseEnhancements);
  }
  void UpdateBreakpointList() override { Shell_Neighbours().program->UpdateBreakpointList(); }
  void RefreshBreakpointMarks() override { Shell_Neighbours().program->RefreshBreakpointMarks(); }
  bool CallStackOpen() const override { return CCallstackDoc::IsOpen(); }
  void ClearCallStack() override { CCallstackDoc::Clear(); }
  void AddCallStackEntry(const DebugLocation& entry) override { CCallstackDoc::AddEntry(entry); }
  void ShowCallStack() override { CCallstackDoc::Show(true); }
  // The application's Variables window, when it has one.
  VariablesPane* Variables() override { return variables; }
  void DropVariables(const VariablesPane* pane) override {
    // Only the pane currently held is cleared, so dropping an older pane leaves a newer one in
    // place.
    if (variables == pane) variables = nullptr;
  }
  CfgDebug& DebugSettings() override { return app_.Config().Debug; }
  CfgBreakpoints& Breakpoints() override { return app_.Breakpoints(); }
  void StatusWarning(const char* text) override { Status(SK_WARNING, text); }
  void Status(int kind, const std::string& text) override {
    if (CYqStatusBar* bar = Shell_StatusBar()) bar->SetMessage(kind, text.c_str());
  }

  VariablesPane* variables = nullptr;

 private:
  CYqApp& app_;
  DebugCore& core_;
};

class ShellDebuggerPlug : public DebuggerPlug {
 public:
  ShellDebuggerPlug(CYqApp& app, DebugCore& core, VariablesPane* variables)
      : app_(app), neighbours_(Shell_Neighbours(app)), core_(core), link_(core), host_(app, core) {
    host_.variables = variables;
    // The previous link and call-stack core are kept so the destructor can put them back.
    previous_link_ = neighbours_.debug;
    neighbours_.debug = &link_;
    CCallstackDoc::RegisterKind(app_);
    previous_stack_core_ = CCallstackDoc::Core();
    CCallstackDoc::SetCore(app_, &core_);
    core_.SetHost(&host_);
  }
  ~ShellDebuggerPlug() override {
    // Each step is undone only if this plug's piece is still the one in place.
    if (core_.Host() == &host_) core_.SetHost(nullptr);
    if (CCallstackDoc::Core() == &core_) CCallstackDoc::SetCore(app_, previous_stack_core_);
    if (neighbours_.debug == &link_) neighbours_.debug = previous_link_;
  }
  void SetVariables(VariablesPane* variables) override { host_.variables = variables; }

 private:
  FwApp& app_;
  ShellNeighbours& neighbours_;
  DebugCore& core_;
  ShellDebugLink link_;
  ShellDebugHost host_;
  DebugLink* previous_link_ = nullptr;
  DebugCore* previous_stack_core_ = nullptr;
};

}  // namespace

std::unique_ptr<DebuggerPlug> Debugger_Install(CYqApp& app, DebugCore& core, VariablesPane* variables) {
  return std::make_unique<ShellDebuggerPlug>(app, core, variables);
}
