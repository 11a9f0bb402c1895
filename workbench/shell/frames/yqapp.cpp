#include "workbench/shell/frames/yqapp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/framework/fwsnapshot.h"
#include "workbench/framework/fwwindows.h"
#include "platform/dirpath.h"
#include "workbench/base/diag.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/shell/filenew.h"
#include "workbench/shell/frames/endsignals.h"
#include "workbench/shell/frames/kindicons.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/shellrows.h"
#include "workbench/shell/frames/splashwnd.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/startoptions.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysutil.h"

namespace {

enum { MAX_EXPLORERS = 8 };

// How long the splash shows (ms).
constexpr int kSplashMs = 2500;
// How often the settings that changed are written (ms).
constexpr int kSettingsWriteMs = 2000;
// The Output window's Build tab, where the copies left behind are named.
constexpr int kOutputTabBuild = 0;
// The screen assumed when there is none.
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

// Keeps the window the user works in (the active document window and the
// focus) while another is brought forward, as the Output window is for a
// compile's messages or the copies a start names: that one comes up beside
// it, raised unless the active one is maximized.
class KeepActiveWindow {
 public:
  explicit KeepActiveWindow(QMdiArea* area)
      : area_(area),
        focus_(QApplication::focusWidget()),
        active_(area != nullptr ? area->activeSubWindow() : nullptr) {}
  ~KeepActiveWindow() {
    QMdiSubWindow* shown = area_ != nullptr ? area_->activeSubWindow() : nullptr;
    if (active_ && shown != nullptr && shown != active_.data()) {
      area_->setActiveSubWindow(active_);
      if (!active_->isMaximized()) shown->raise();
    }
    if (focus_ && QApplication::focusWidget() != focus_.data()) focus_->setFocus();
  }
  KeepActiveWindow(const KeepActiveWindow&) = delete;
  KeepActiveWindow& operator=(const KeepActiveWindow&) = delete;

 private:
  QPointer<QMdiArea> area_;
  QPointer<QWidget> focus_;
  QPointer<QMdiSubWindow> active_;
};

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CYqApp* YqApp() { return dynamic_cast<CYqApp*>(Fw_App()); }

CYqApp::CYqApp() {
  // The section records count as changed until the start-up load settles
  // them.
  config_.SetModified(true);
  // The icons of the command rows come from the desktop's theme, else from
  // the free one.
  Shell_SetIconFallback();
  InitCommands();
  // Registered windows keep their places in the configuration's record.
  Windows().SetPositions(&config_.WindowPositions);
}

CYqApp::~CYqApp() {
  end_signals_.reset();
  if (rescuer_set_) Sys_SetRescuer(previous_rescuer_);
  if (qApp != nullptr) qApp->removeEventFilter(this);
  EndContextHelp();
  delete splash_;  // clears splash_ on its way out
  delete main_.data();
}

CMainFrame* CYqApp::MainWnd() const {
  // Documents that the frame's children own ask for it from their
  // destructors while the frame is being destroyed, when its own members are
  // already gone: the frame's type tells, and they get null.
  return dynamic_cast<CMainFrame*>(main_.data());
}

void CYqApp::InitCommands() { Commands().AddRows(0, Shell_CommandRows(), Shell_PlaceRows()); }

void CYqApp::SetupDiagnostics() {
  std::string flags = Cfg_GetString("Diagnostics", "LogFlags");
  std::string log = Cfg_GetString("Diagnostics", "LogFile");
  FILE* stream = Diag_OpenLogFile(log.c_str());
  Diag_Setup(flags.c_str(), stream);
  end_signals_ = std::make_unique<EndSignals>([this](int signal) { EndBySignal(signal); });
  previous_rescuer_ = Sys_SetRescuer(this);
  rescuer_set_ = true;
}

void CYqApp::LoadSettings() {
  Sys_InitCodepages();
  QSize screen(kDefaultScreenWidth, kDefaultScreenHeight);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
  config_.Load(screen.width(), screen.height());
  mru_files_.Load();
  find_texts_.Load();
  replace_texts_.Load();
  breakpoints_.Load();
  explore_.Load();
}

void CYqApp::WatchSessionEnd() {
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
    CMainFrame* main = MainWnd();
    if (main == nullptr || !session.allowsInteraction()) return;
    const bool close = main->SaveModifiedDocuments();
    session.release();
    if (!close) session.cancel();
  });
}

void CYqApp::ShowMainWindow(CMainFrame* frame, const std::string& file) {
  Fw_WatchForSnapshot(frame);
  if (frame->ShowMaximizedAtStart())
    frame->showMaximized();
  else
    frame->show();
  // The splash stays above the main window for the rest of its time.
  if (splash_ != nullptr) splash_->raise();
  if (!file.empty()) Neighbours().program->OpenFile(file.c_str(), CfgFileMode_Auto);
}

bool CYqApp::InitInstance(const std::vector<std::string>& args) {
  // 1-2. The long title; the framework's name stays for box captions.
  default_app_name_ = Sys_GetDefaultAppName();
  QCoreApplication::setApplicationName("QX Varnica Development Environment");
  // 3-4. The command line: a file to open or print, the splash and
  // automation options.
  const StartOptions start = StartOptions_Parse(args);
  end_code_ = 1;
  if (!start.error.empty()) {
    std::fprintf(stderr, "tessarine: %s\n", start.error.c_str());
    end_code_ = 2;
    return false;
  }
  // No automation server is built here: a start for one would be a process
  // without a window that nothing drives and nothing ends.
  if (!start.automation.empty()) {
    std::fprintf(stderr,
                 "tessarine: %s is refused: this build has no automation server, so nothing could drive or end a "
                 "start without a window\n",
                 start.automation.c_str());
    end_code_ = 2;
    return false;
  }
  QApplication::setWindowIcon(Shell_AppIcon());
  // 5. The splash only for a plain start.
  if (start.file.empty() && start.splash && std::getenv("VARNICA_SNAPSHOT") == nullptr) {
    splash_ = new CSplashWnd(kSplashMs, [this] { splash_ = nullptr; });
    splash_->show();
    splash_->repaint();
  }
  // 7. The diagnostics log.
  SetupDiagnostics();
  // 8-9. Tables, configuration and lists.
  LoadSettings();
  // 10. Program documents come with the program-document neighbour.
  // 11. The main frame.
  auto* frame = new CMainFrame;
  main_ = frame;
  SetMainFrame(frame);
  if (!frame->Create()) return false;
  // 12. Plug-ins.
  Neighbours().designer->Start();
  // 13. Keys pass through the application first.
  qApp->installEventFilter(this);
  WatchSessionEnd();
  // 14. Print the named file and end; or show the window, open the named
  // file, started. The window comes first so that a box about the file
  // stands above it.
  if (start.print) {
    PrintNamedFile(start.file, start.printer);
    return false;
  }
  ShowMainWindow(frame, start.file);
  started_ = 1;
  NameAutoSaveCopies();
  settings_timer_ = new QTimer(this);
  connect(settings_timer_, &QTimer::timeout, this, [this] { SaveChangedSettings(); });
  settings_timer_->start(kSettingsWriteMs);
  return true;
}

void CYqApp::PrintNamedFile(const std::string& file, const std::string& printer) {
  end_code_ = Neighbours().program->PrintFile(file.c_str(), printer) ? 0 : 1;
}

void CYqApp::SaveChangedSettings() {
  // A write that waits (a box about a failure, a debug target asked for a
  // file's name) lets the timer fire again: that write is left to the next.
  if (writing_settings_) return;
  writing_settings_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{writing_settings_};
  if (CMainFrame* main = MainWnd(); main != nullptr && main->isVisible()) main->NotePlacement();
  // Each writer writes only what changed.
  config_.WindowPositions.Save();
  mru_files_.Save();
  find_texts_.Save();
  replace_texts_.Save();
  if (breakpoints_.changed) {
    // The marks of the open documents are the breakpoints to keep.
    Neighbours().program->UpdateBreakpointList();
    breakpoints_.Save();
  }
  explore_.Save();
}

void CYqApp::NameAutoSaveCopies() {
  const std::string& folder = config_.General.AutoSaveLocation;
  if (folder.empty() || DirUtil_IsServerPath(folder.c_str())) return;
  const std::vector<AutoSaveNote> left = AutoSave_LeftBehind(folder);
  if (left.empty()) return;
  OutputLink* output = Neighbours().output;
  // The document named on the command line stays the active one.
  CMainFrame* main = MainWnd();
  KeepActiveWindow keep(main != nullptr ? main->MdiArea() : nullptr);
  output->Show(true);
  output->AppendText(kOutputTabBuild, AutoSave_Report(folder, left));
  output->ShowTab(kOutputTabBuild);
  // A compile clears the tab: the copies named here that are neither opened
  // (an open copy is this environment's) nor discarded are named again
  // above its messages.
  std::vector<std::string> named;
  for (const AutoSaveNote& note : left) named.push_back(note.copy);
  output->SetTabHeading(kOutputTabBuild, [folder, named] {
    std::vector<AutoSaveNote> still;
    for (AutoSaveNote& note : AutoSave_LeftBehind(folder))
      if (std::find(named.begin(), named.end(), note.copy) != named.end()) still.push_back(std::move(note));
    return still.empty() ? std::string() : AutoSave_Report(folder, still);
  });
}

int CYqApp::ExitInstance() {
  config_.WindowPositions.Save();
  mru_files_.Save();
  find_texts_.Save();
  replace_texts_.Save();
  // The marks of the documents still open are breakpoints to keep.
  Neighbours().program->UpdateBreakpointList();
  breakpoints_.Save();
  explore_.Save();
  return 0;
}

std::vector<std::string> CYqApp::KeepWork(bool text_only) {
  CMainFrame* main = MainWnd();
  if (main == nullptr) return {};
  // Nobody is there to answer a box: failures are only logged.
  const int quiet = Diag_GetQuiet();
  Diag_SetQuiet(1);
  std::vector<std::string> copies = main->Docs().WriteCopiesNow(text_only);
  Diag_SetQuiet(quiet);
  return copies;
}

void CYqApp::EndBySignal(int signal) {
  // Nobody is there to answer a box (a profile that cannot be written
  // would hold the end for ever): failures are only logged.
  Diag_SetQuiet(1);
  std::vector<std::string> copies = KeepWork(false);
  if (CMainFrame* main = MainWnd()) main->SaveWindowState();
  ExitInstance();
  for (const std::string& copy : copies)
    std::fprintf(stderr, "tessarine: ended by signal %d; unsaved changes kept in %s\n", signal, copy.c_str());
  std::fflush(stderr);
  EndSignals::EndBy(signal);
}

bool CYqApp::OnIdle(int count) {
  OutputLink* output = Neighbours().output;
  if (!pending_output_.empty()) {
    bool wait = pending_count_ >= 100;
    if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
    output->AppendText(OUTPUT_TAB_DEBUG, pending_output_);
    pending_output_.clear();
    if (wait) QApplication::restoreOverrideCursor();
    pending_count_ = 0;
  }
  if (show_tab_ >= 0) {
    int tab = show_tab_;
    show_tab_ = -1;
    // The pane comes forward on that tab; the window the user works in
    // (the editor after a compile) keeps the activation and the focus.
    CMainFrame* main = MainWnd();
    KeepActiveWindow keep(main != nullptr ? main->MdiArea() : nullptr);
    output->ShowTab(tab);
  }
  help_.OnIdle();
  return FwApp::OnIdle(count);
}

void CYqApp::QueueText(const std::string& text) {
  // Each piece is a line of its own, or several with line feeds between.
  if (pending_count_ > 0) pending_output_ += '\n';
  pending_output_ += text;
  pending_count_ += 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

// ------------------------------------------------------------ keys

void CYqApp::NoteUserAction(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // A menu closing takes its prompt along.
  if (t == QEvent::Hide && qobject_cast<QMenu*>(watched) != nullptr) {
    if (CYqStatusBar* bar = Shell_StatusBar()) bar->ShowPrompt(QString());
    return;
  }
  // A key (its shortcut check comes first, once for each key) or a click
  // outside the menus starts the next action.
  if (t != QEvent::ShortcutOverride && t != QEvent::MouseButtonPress) return;
  if (qobject_cast<QMenu*>(watched) != nullptr || qobject_cast<QMenuBar*>(watched) != nullptr) return;
  if (t == QEvent::ShortcutOverride) switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Shift:
      case Qt::Key_Control:
      case Qt::Key_Alt:
      case Qt::Key_Meta:
      case Qt::Key_CapsLock:
      case Qt::Key_NumLock: return;
      default: break;
    }
  if (CYqStatusBar* bar = Shell_StatusBar()) bar->GiveWay();
}

bool CYqApp::eventFilter(QObject* watched, QEvent* event) {
  QEvent::Type t = event->type();
  NoteUserAction(watched, event);
  if (context_help_ && ContextHelpEvent(watched, event)) return true;
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock: return false;
    default: break;
  }
  if (QWidget::mouseGrabber() != nullptr) return true;
  // Keys are swallowed until the start is over, except by a question asked
  // on the way (the password of a program named on the command line).
  if (!started_) return QApplication::activeModalWidget() == nullptr;
  if (t != QEvent::KeyPress) return false;
  Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // F10 steps over instead of opening the menu.
  if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier && main_ != nullptr) {
    Fw_PostMessage(main_, FW_MSG_DEBUG_STEP_OVER);
    return true;
  }
  enum { NONE, COPY, PASTE, CUT, UNDO } action = NONE;
  if (mods == Qt::ControlModifier) {
    switch (key->key()) {
      case Qt::Key_Insert:
      case Qt::Key_C: action = COPY; break;
      case Qt::Key_V: action = PASTE; break;
      case Qt::Key_X: action = CUT; break;
      case Qt::Key_Z: action = UNDO; break;
      default: break;
    }
  } else if (mods == Qt::ShiftModifier) {
    if (key->key() == Qt::Key_Insert) action = PASTE;
    if (key->key() == Qt::Key_Delete) action = CUT;
  } else if (mods == Qt::AltModifier && key->key() == Qt::Key_Backspace) {
    action = UNDO;
  }
  // The line edit of the field that holds the focus: the field itself, or
  // the one inside an editable combo box or a spin box, which pass their
  // keys on to it directly.
  QLineEdit* edit = dynamic_cast<QLineEdit*>(watched);
  if (auto* combo = dynamic_cast<QComboBox*>(watched)) edit = combo->lineEdit();
  if (auto* spin = dynamic_cast<QAbstractSpinBox*>(watched))
    edit = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  if (action == NONE || edit == nullptr) return false;
  switch (action) {
    case COPY: edit->copy(); break;
    case PASTE: edit->paste(); break;
    case CUT: edit->cut(); break;
    case UNDO: edit->undo(); break;
    default: break;
  }
  return true;
}

// ------------------------------------------------------------ help

const std::string& CYqApp::HelpBase() const {
  return config_.Help.Url.empty() ? config_.Help.ConfigURL : config_.Help.Url;
}
bool CYqApp::CallHelp(const std::string& topic) { return help_.CallHelp(HelpBase(), topic, NowMs()); }
bool CYqApp::ShowHelp(const std::string& topic) {
  TellHelpNotSetUp();
  return help_.ShowHelp(HelpBase(), topic, NowMs());
}
bool CYqApp::ShowKeywordHelp(const char* text) {
  TellHelpNotSetUp();
  return help_.ShowKeywordHelp(HelpBase(), text, NowMs());
}
bool CYqApp::WinHelp(unsigned long data, unsigned command) {
  TellHelpNotSetUp();
  return help_.WinHelp(HelpBase(), data, command, NowMs());
}

void CYqApp::TellHelpNotSetUp() {
  if (const char* text = AppHelp::NotShownText(HelpBase()))
    if (CYqStatusBar* bar = Shell_StatusBar()) bar->Info("%s", text);
}

// ------------------------------------------------------------ commands

const FwCmdEntry<CYqApp> CYqApp::kMap[] = {
    {ID_APP_ABOUT, ID_APP_ABOUT, &CYqApp::OnAppAbout, nullptr},
    {ID_FILE_OPEN, ID_FILE_OPEN, &CYqApp::OnFileOpen, &CYqApp::OnUpdateFileOpen},
    {ID_FILE_NEW, ID_FILE_NEW, &CYqApp::OnFileNew, nullptr},
    {ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CYqApp::OnMruFile, &CYqApp::OnUpdateMruFile},
    {ID_NEW_EXPLORER, ID_NEW_EXPLORER, &CYqApp::OnNewExplorer, &CYqApp::OnUpdateNewExplorer},
    {ID_EXPLORER_FIRST, ID_EXPLORER_LAST, &CYqApp::OnActivateExplorer, nullptr},
    {ID_APP_EXIT, ID_APP_EXIT, &CYqApp::OnAppExit, nullptr},
    {ID_HELP_FINDER, ID_HELP_FINDER, &CYqApp::OnHelpCommand, nullptr},
    {ID_CONTEXT_HELP, ID_DEFAULT_HELP, &CYqApp::OnHelpCommand, nullptr},
};

std::span<const FwCmdEntry<CYqApp>> CYqApp::Handlers() { return kMap; }

void CYqApp::OnAppAbout(int) {
  Shell_Sink().message_box(main_, default_app_name_.c_str(),
                           "QX Varnica Development Environment\n\ntessarine, the development environment of the "
                           "Varnica tool set.",
                           SHELL_MB_OK | SHELL_MB_ICONINFORMATION);
}
void CYqApp::OnFileOpen(int) { Neighbours().explorer->FileOpen(); }

void CYqApp::OnFileNew(int) {
  if (CMainFrame* main = MainWnd()) main->OnFileNew();
}

void CYqApp::OnUpdateFileOpen(FwCmdUI& ui) { ui.Enable(Neighbours().explorer->Plugged()); }

void CYqApp::OnMruFile(int id) {
  int n = id - ID_FILE_MRU_FILE1;
  if (n < 0 || n >= mru_files_.files.Count()) return;
  std::string path = mru_files_.GetFile(n);
  if (Neighbours().program->OpenFile(path.c_str(), CfgFileMode_Auto)) return;
  // The opener has said why. A file that is gone leaves the list; one that
  // is there but could not be read stays for the next try.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) mru_files_.files.Remove(n);
}

void CYqApp::OnUpdateMruFile(FwCmdUI& ui) { ui.Enable(mru_files_.files.Count() >= 1); }

void CYqApp::OnNewExplorer(int) { Neighbours().explorer->NewExplorer(); }

void CYqApp::OnUpdateNewExplorer(FwCmdUI& ui) {
  ExplorerLink* e = Neighbours().explorer;
  ui.Enable(e->Plugged() && e->Count() < MAX_EXPLORERS);
}

void CYqApp::OnActivateExplorer(int id) { Neighbours().explorer->Activate(id - ID_EXPLORER_FIRST); }

void CYqApp::OnAppExit(int) {
  if (main_ != nullptr) main_->close();
}

void CYqApp::OnHelpCommand(int id) {
  switch (id) {
    // Help on the active window's kind.
    case ID_HELP: WinHelp(Help_IdForWindow(ActiveKind()), HELP_CONTEXT); break;
    // The next click names the window to help on.
    case ID_CONTEXT_HELP:
      if (!context_help_) {
        context_help_ = true;
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
      }
      break;
    // Help Topics and Default Help: the contents.
    default: WinHelp(0, HELP_CONTENTS); break;
  }
}

void CYqApp::EndContextHelp() {
  if (!context_help_) return;
  context_help_ = false;
  QApplication::restoreOverrideCursor();
}

bool CYqApp::ContextHelpEvent(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      EndContextHelp();
      FwChildFrame* frame = Fw_ChildFrameOf(qobject_cast<QWidget*>(watched));
      const int kind = frame != nullptr ? frame->Kind() : 0;
      WinHelp(Help_IdForWindow(kind), HELP_CONTEXT);
      return true;
    }
    case QEvent::MouseButtonRelease: return true;
    case QEvent::KeyPress:
      // Escape ends the mode; any other key ends it and goes on.
      EndContextHelp();
      return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    default: return false;
  }
}
