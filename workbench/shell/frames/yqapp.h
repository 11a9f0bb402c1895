// The application object of the environment: starts it in a fixed order,
// owns the configuration and the lists loaded at start and saved at exit,
// runs the application's commands (new, open, recent files, page setup,
// explore windows, about), swallows keys until started and maps the
// clipboard keys of plain edit fields, is the one road to on-line help, and
// flushes queued output text at idle time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "workbench/framework/fwapp.h"
#include "workbench/shell/apphelp.h"
#include "workbench/shell/neighbours.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/settings/findutil.h"
#include "workbench/base/sysassert.h"

class CMainFrame;
class CSplashWnd;
class EndSignals;
class QTimer;
class FwDocTemplate;

class CYqApp : public FwHandlers<CYqApp, FwApp>, public SysRescuer {
 public:
  CYqApp();
  ~CYqApp() override;

  // The start; false when the process ends without its event loop (the
  // start failed or was refused, or it printed a file: EndCode() is its exit
  // status). `args` are the command line's arguments without the program
  // name.
  bool InitInstance(const std::vector<std::string>& args);
  // The exit status of a start that ended in InitInstance: 0 after a file
  // named for printing was printed, 2 for a start refused for its command
  // line, else 1.
  int EndCode() const { return end_code_; }
  // Saves what changed; the exit code.
  int ExitInstance();
  // The end by a signal from outside (EndSignals::Ending), as a desktop
  // session's end but without a question: every changed document's
  // auto-save copy is written now, the configuration is saved, standard
  // error names the copies, and the process ends by the signal.
  [[noreturn]] void EndBySignal(int signal);
  // The work kept by an end that cannot ask: the copies written, the
  // configuration saved; the copies' names. `text_only` as for
  // AutoSaveDoc::WriteCopyNow.
  std::vector<std::string> KeepWork(bool text_only);
  // A failed check writes the program documents' copies.
  std::vector<std::string> WriteRescueCopies() override { return KeepWork(true); }
  bool OnIdle(int count) override;
  // Writes the settings that changed since they were last written (the
  // recent files, the window places, the histories, the breakpoints, the
  // explorer's): a run that is killed keeps what it had written. A timer
  // calls it while the environment runs. What a window shows stays: a
  // breakpoint that a mark still stands for is kept as it is, one that goes
  // leaves the Breakpoints dialog's rows (CfgBreakpointWatch).
  void SaveChangedSettings();
  // Names in the Output window the auto-save copies that an earlier run
  // left behind (it was killed before their documents were saved).
  void NameAutoSaveCopies();

  static std::span<const FwCmdEntry<CYqApp>> Handlers();

  // Help (see AppHelp). The base address is the one the help project file
  // names (its "M" line, built by the configuration's Help record), else
  // the address of the manuals on a Web server.
  const std::string& HelpBase() const;
  bool CallHelp(const std::string& topic);
  bool ShowHelp(const std::string& topic);
  bool ShowKeywordHelp(const char* text);
  bool WinHelp(unsigned long data, unsigned command);
  AppHelp& Help() { return help_; }

  // The output queue that the output pane fills from other code paths.
  void QueueText(const std::string& text);
  // Forgets the output queued and not shown yet (the Debug tab is cleared).
  void DropPendingOutput() {
    pending_output_.clear();
    pending_count_ = 0;
  }
  void ShowTabOnIdle(int tab) { show_tab_ = tab; }
  const std::string& PendingOutput() const { return pending_output_; }

  bool Started() const { return started_ != 0; }
  bool SplashShown() const { return splash_ != nullptr; }
  bool InContextHelp() const { return context_help_; }
  // The main frame; null before it is made and once it is gone.
  CMainFrame* MainWnd() const;
  // The table the rooms reach each other through (one of the parts).
  ShellNeighbours& Neighbours() { return Part<ShellNeighbours>(); }

  // The lists and settings the application loads as it starts and saves as
  // it ends: the environment's configuration, the recent files, the texts
  // of the Find and Replace boxes, the breakpoints and the explorer's
  // settings. A room is handed them as it installs (room.h).
  CfgSettings& Config() { return config_; }
  CfgMruFiles& MruFiles() { return mru_files_; }
  FindHistory& FindTexts() { return find_texts_; }
  FindHistory& ReplaceTexts() { return replace_texts_; }
  CfgBreakpoints& Breakpoints() { return breakpoints_; }
  CfgExplore& Explore() { return explore_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The status bar gives way to the user's next action.
  void NoteUserAction(QObject* watched, QEvent* event);

 private:
  // An explicit help request while no help is set up says so on the status
  // bar.
  void TellHelpNotSetUp();
  static const FwCmdEntry<CYqApp> kMap[];
  void InitCommands();
  // The steps of InitInstance. The diagnostics log from the settings, and
  // the guards that keep the user's work at an end from outside or a failed
  // check.
  void SetupDiagnostics();
  // The code pages, the configuration (sized to the screen) and the lists.
  void LoadSettings();
  // At the end of the desktop session unsaved documents are asked about as
  // at Exit; Cancel keeps the session.
  void WatchSessionEnd();
  // Shows the main window, then opens the named file ("": none).
  void ShowMainWindow(CMainFrame* frame, const std::string& file);
  // A start named a file to print (and maybe its printer): the main window
  // stays hidden, the file is printed and closed, and the start ends.
  void PrintNamedFile(const std::string& file, const std::string& printer);
  void OnAppAbout(int id);
  void OnFileOpen(int id);
  void OnFileNew(int id);
  void OnMruFile(int id);
  void OnUpdateMruFile(FwCmdUI& ui);
  void OnNewExplorer(int id);
  void OnUpdateNewExplorer(FwCmdUI& ui);
  void OnActivateExplorer(int id);
  void OnUpdateFileOpen(FwCmdUI& ui);
  void OnAppExit(int id);
  void OnHelpCommand(int id);
  // What's This: the mode that waits for the click on a window.
  bool ContextHelpEvent(QObject* watched, QEvent* event);
  void EndContextHelp();

  CfgSettings config_;
  CfgMruFiles mru_files_;
  FindHistory find_texts_{"FindHistory"};
  FindHistory replace_texts_{"ReplaceHistory"};
  CfgBreakpoints breakpoints_;
  CfgExplore explore_;
  std::string pending_output_;
  int32_t pending_count_ = 0;
  int32_t show_tab_ = -1;
  CSplashWnd* splash_ = nullptr;
  int32_t started_ = 0;
  int end_code_ = 1;
  std::string default_app_name_;
  AppHelp help_;
  bool context_help_ = false;
  std::unique_ptr<EndSignals> end_signals_;
  SysRescuer* previous_rescuer_ = nullptr;
  bool rescuer_set_ = false;
  // Kept untyped: while the frame is being destroyed it is a frame no more,
  // and MainWnd() gives null then (see there).
  QPointer<QWidget> main_;
  QTimer* settings_timer_ = nullptr;
  // A write of the changed settings is running.
  bool writing_settings_ = false;
};

// The application object (Fw_App()) as the environment's own; null when
// there is none or it is another kind of application.
CYqApp* YqApp();
