/*
 * Drives the debugger environment headless from the command line and prints what it shows to
 * standard output. DebugProbe_Main builds the application, the server link, the debug core and the
 * plug-ins, then starts the main window offscreen. A Probe then walks the arguments in order. Each
 * command sends or timer-posts one of the main frame's debug messages, or reads the Call Stack and
 * Variables windows. PrintSink turns the shell's message boxes and beeps into printed lines and
 * counts each as a failure. Finish ends any session left, waits for the local run-times and prints
 * the Debug tab.
 */
#include "workbench/debugger/probe/debugprobe.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysutil.h"
#include "workbench/debugger/view/callstackdoc.h"
#include "workbench/debugger/view/debuggerwindows.h"
#include "workbench/debugger/view/debuginstall.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debuglocal.h"
#include "workbench/debugger/variables/variable.h"
#include "workbench/debugger/view/variableview.h"
#include "workbench/editor/outputloclist.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/framework/fwsnapshot.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/server/srvnet.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"

namespace {

// How long a command may take before the probe gives up on it (ms): many
// times what one takes on a machine busy with other work.
constexpr int kCommandLimitMs = 60000;
// The main window's size for pictures.
constexpr int kShotWidth = 1280;
// Pictures are taken at this fixed size, so shots of one state match from run to run.
constexpr int kShotHeight = 860;

// Answers every box with OK, so no dialog can block a run, and marks the run failed for each box
// or beep.
class PrintSink : public ShellSink {
 public:
  int message_box(void*, const char* caption, const char* text, unsigned) override {
    std::printf("%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stdout);
    failed = true;
    return SHELL_IDOK;
  }
  void debug_output(const char*) override {}
  bool open_text_file(const char*) override { return false; }
  // Exits the probe at once with the code the shell asks for.
  void end_process(int code) override { std::exit(code); }
  void beep(unsigned) override {
    std::printf("beep\n");
    failed = true;
  }
  bool failed = false;
};

// Returns 2, so callers can return it as the exit status for a wrong command line.
int usage() {
  std::fputs(
      "usage: dbgprobe CMD... (setup COMMAND, run, into, over, out, halt MS, stack, vars PATH, set PATH VALUE, open FILE, "
      "terminate [MS], message-wait MS, shot FILE)\n",
      stderr);
  return 2;
}

// Only decimal digits count, and the empty string does not, so "terminate 500" is timed while
// "terminate into" terminates now and then runs "into".
bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Splits a dotted variable path into names, for example "rec.name" into {"rec", "name"}. Both ""
// and "." give no names, meaning the top level.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> names;
  if (path.empty() || path == ".") return names;
  size_t at = 0;
  for (;;) {
    size_t dot = path.find('.', at);
    names.push_back(path.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return names;
}

class Probe {
 public:
  Probe(CYqApp& app, DebugCore& core, DebuggerWindows& windows)
      : app_(app), core_(core), windows_(windows), main_(app.MainWnd()) {}

  // Stops at the first wrong or incomplete command, leaving the rest unrun. A command that merely
  // fails sets failed_, and the commands after it still run.
  bool Run(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& cmd = args[i];
      // Consumes the next argument by advancing the loop's own index, so that argument is never
      // read as a command.
      auto arg = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
      bool ok = true;
      // Taken before each command, so SessionLost can tell a session that ended during this
      // command from one that was never there.
      session_at_start_ = core_.Queue() != nullptr;
      if (cmd == "setup") {
        const std::string* command = arg();
        if (!command) return Usage();
        Setup(*command);
      } else if (cmd == "run" || cmd == "into" || cmd == "over" || cmd == "out") {
        ok = Step(cmd);
      } else if (cmd == "halt") {
        const std::string* ms = arg();
        if (!ms) return Usage();
        // The timer only fires while events are processed, so the Halt lands during a later
        // command's pumping or waiting. A non-numeric MS gives 0.
        QTimer::singleShot(std::atoi(ms->c_str()), main_, [this] { Fw_PostMessage(main_, FW_MSG_DEBUG_HALT); });
      } else if (cmd == "stack") {
        PrintStack();
      } else if (cmd == "vars") {
        const std::string* path = arg();
        if (!path) return Usage();
        ok = Vars(*path);
      } else if (cmd == "set") {
        const std::string* path = arg();
        const std::string* value = arg();
        if (!path || !value) return Usage();
        ok = Set(*path, *value);
      } else if (cmd == "open") {
        const std::string* file = arg();
        if (!file) return Usage();
        ok = Programs_Open(*file) != nullptr;
        if (!ok) std::printf("cannot open %s\n", file->c_str());
      } else if (cmd == "terminate" && i + 1 < args.size() && IsNumber(args[i + 1])) {
        const int ms = std::atoi(args[++i].c_str());
        QTimer::singleShot(ms, main_, [this] { Fw_PostMessage(main_, FW_MSG_DEBUG_STOP); });
      } else if (cmd == "terminate") {
        // Sent synchronously, so the core's state afterwards shows whether the session actually
        // ended.
        Fw_SendMessage(main_, FW_MSG_DEBUG_STOP);
        std::printf("%s\n", core_.Queue() ? "still running" : "ended");
        ok = core_.Queue() == nullptr;
      } else if (cmd == "message-wait") {
        const std::string* ms = arg();
        // Only the core's field is set; it is taken by the sessions started after this.
        if (!ms || !IsNumber(*ms) || std::atoi(ms->c_str()) <= 0) return Usage();
        core_.message_wait_ms = std::atoi(ms->c_str());
      } else if (cmd == "usage") {
        print_usage_ = true;
      } else if (cmd == "shot") {
        const std::string* file = arg();
        if (!file) return Usage();
        ok = Shot(*file);
      } else {
        return Usage();
      }
      // Writes each command's lines before the next command runs.
      std::fflush(stdout);
      if (!ok) failed_ = true;
    }
    return true;
  }

  // The end: the run-time's output and exit line reach the Debug tab.
  void Finish() {
    // A session still running is ended, so its run-time can exit and its last output reach the
    // tab.
    if (core_.Queue()) core_.EndSession();
    // Bounds the polling of the run-times' end to kCommandLimitMs, pumping events in between so
    // their output and exit lines are delivered.
    QElapsedTimer timer;
    timer.start();
    while (!core_.LocalRuns().WaitAll(0) && timer.elapsed() < kCommandLimitMs) Pump();
    // One more pump after the run-times end delivers the text their exit watcher posted last.
    Pump();
    TextObj* tab = COutputDoc::TabText(OUTPUT_TAB_DEBUG);
    for (uint32_t i = 0; tab && i < tab->LineCount(); ++i) {
      const TextBytes& line = tab->Line(i)->Bytes();
      // The tab's text ends with an empty line after its last line feed; only that final empty
      // line is skipped, while empty lines inside are printed as "| ".
      if (i + 1 == tab->LineCount() && line.empty()) break;
      std::printf("| %s\n", line.c_str());
    }
    if (print_usage_) {
      rusage self{};
      // RUSAGE_SELF counts this process alone, not its child run-times; user and system time are
      // added.
      getrusage(RUSAGE_SELF, &self);
      const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
      };
      std::printf("usage %.6f\n", seconds(self.ru_utime) + seconds(self.ru_stime));
    }
  }

  // A wrong command line counts as a failure too.
  bool Failed() const { return failed_ || usage_; }
  bool UsageError() const { return usage_; }

 private:
  // Returns false, so Run can stop with "return Usage()".
  bool Usage() {
    usage_ = true;
    return false;
  }

  void Pump() {
    // Runs queued events for up to 20 ms, then the application's idle handlers, which update
    // windows such as the Call Stack.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    app_.RunIdle();
  }

  // Finds or adds the "Debug" list entry "dbgprobe", stores COMMAND in it and makes it the current
  // session by its index. It then points the registry's bin directory at dbgprobe's own directory,
  // so the run-time is taken from beside it.
  void Setup(const std::string& command) {
    const char* name = "dbgprobe";
    std::string entry = Cfg_ListFind("Debug", name);
    if (entry.empty()) entry = Cfg_ListAppend("Debug", name);
    Cfg_PutString(entry.c_str(), "Command", command.c_str());
    for (int i = 0; i < Cfg_ListTotal("Debug"); ++i)
      if (Cfg_ListGet("Debug", i) == entry) app_.Config().Debug.CurrentSession = i;
    char self[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length. With the
    // fallback "./dbgprobe" the bin directory becomes ".".
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./dbgprobe");
    Sys_RegSet("Directories", "bin", exe.substr(0, exe.rfind('/')).c_str());
  }

  bool Step(const std::string& cmd) {
    // Any command other than the first three maps to Step out; Run passes only "run", "into",
    // "over" and "out".
    const int message = cmd == "run"    ? FW_MSG_DEBUG_RUN
                        : cmd == "into" ? FW_MSG_DEBUG_STEP_INTO
                        : cmd == "over" ? FW_MSG_DEBUG_STEP_OVER
                                        : FW_MSG_DEBUG_STEP_OUT;
    Fw_SendMessage(main_, message);
    Pump();
    if (!core_.Queue()) {
      std::printf("ended\n");
      return true;
    }
    OutputLoc* top = CCallstackDoc::Locations()->head;
    std::printf("stop %s %u %u\n", core_.LastFile().c_str(), static_cast<unsigned>(core_.LastSegment()),
                top ? static_cast<unsigned>(top->line) : 0u);
    return true;
  }

  void PrintStack() {
    // Prints only the non-empty lines, each indented by two spaces.
    TextObj* text = CCallstackDoc::Text();
    for (uint32_t i = 0; i < text->LineCount(); ++i)
      if (!text->Line(i)->Bytes().empty()) std::printf("  %s\n", text->Line(i)->Bytes().c_str());
  }

  // The row of a path's variable, -1 when there is none; expands the
  // containers along the way.
  int FindRow(VariableRowList& rows, const std::string& path, bool expand_last) {
    // Matches one name per level: a top-level name must have no parent, and each later name must
    // have the previous match as its parent. Expanding a container adds its children's rows, so
    // the next level's search can find them. For "rec.name", "rec" is found at the top and
    // expanded, then "name" is found under it.
    const std::vector<std::string> names = split_path(path);
    Variable* parent = nullptr;
    int row = -1;
    for (size_t n = 0; n < names.size(); ++n) {
      row = -1;
      for (int r = 0; r < rows.GetItemCount(); ++r) {
        Variable* v = rows.GetRowVariable(r);
        if (v->GetParent() == parent && v->GetName() == names[n]) {
          row = r;
          break;
        }
      }
      if (row < 0) return -1;
      Variable* var = rows.GetRowVariable(row);
      // Containers before the last name are always expanded, and the last one only when
      // expand_last is set. An expansion that fails ends the search with -1.
      if ((n + 1 < names.size() || expand_last) && var->IsContainer() && !var->TestFlag(Variable_EXPANDED) &&
          !rows.ExpandRow(row))
        return -1;
      parent = var;
    }
    return row;
  }

  bool Vars(const std::string& path) {
    // Opens the window if needed, and the pump lets it fill its rows before they are read.
    if (!windows_.variables.IsOpen()) windows_.variables.Show(true);
    Pump();
    VariableRows* pane_rows = windows_.variables.Rows();
    CVariableView* view = windows_.variables.View();
    if (!pane_rows || !view) return false;
    VariableRowList& rows = view->Rows();
    // An empty path or "." skips the search and prints the top-level rows as they stand.
    if (!split_path(path).empty() && FindRow(rows, path, true) < 0) {
      // When the session ended during the search, that is reported in place of a missing variable.
      if (!SessionLost("vars " + path)) std::printf("no variable %s\n", path.c_str());
      return false;
    }
    for (int r = 0; r < rows.GetItemCount(); ++r) {
      Variable* v = rows.GetRowVariable(r);
      // Prints name, type name and value text, marked " (changed)" when the variable has the
      // changed flag. Each row is indented by two spaces per CountChildren() of the row, beyond
      // the two spaces every row gets.
      std::printf("  %*s%s %s %s%s\n", 2 * v->CountChildren(), "", v->GetName().c_str(), v->GetTypeName(),
                  v->GetValueText().c_str(), v->TestFlag(Variable_CHANGED) ? " (changed)" : "");
    }
    return true;
  }

  bool Set(const std::string& path, const std::string& value) {
    if (!windows_.variables.IsOpen()) windows_.variables.Show(true);
    Pump();
    CVariableView* view = windows_.variables.View();
    if (!view) return false;
    VariableRowList& rows = view->Rows();
    // The last name is not expanded, since only its own value is edited.
    const int row = FindRow(rows, path, false);
    // A lost session is reported before "cannot edit", because the row was gone with it.
    if (row < 0 && SessionLost("set " + path)) return false;
    if (row < 0 || !rows.BeginEdit(row)) {
      std::printf("cannot edit %s\n", path.c_str());
      return false;
    }
    // A value the variable or the run-time refuses is left as it was, with
    // a beep.
    rows.EndEdit(value);
    // A target that failed the request may have taken the session, and its
    // rows, with it.
    if (SessionLost("set " + path)) return false;
    // Reads the value back from the row, so a refused value prints as it was.
    std::printf("%s = %s\n", path.c_str(), rows.GetRowVariable(row)->GetValueText().c_str());
    return true;
  }

  // After a call that may end the session: says so when the session the
  // command started with has ended (its rows and variables are gone with it).
  bool SessionLost(const std::string& command) {
    // A command that began with no session never counts as having lost one.
    if (!session_at_start_ || core_.Queue()) return false;
    std::printf("%s: the debug session has ended\n", command.c_str());
    return true;
  }

  bool Shot(const std::string& file) {
    // The shot is taken at a fixed size with the MDI windows tiled, and the five pumps let layout
    // and painting settle before the grab.
    main_->resize(kShotWidth, kShotHeight);
    if (QMdiArea* mdi = main_->MdiArea()) mdi->tileSubWindows();
    for (int i = 0; i < 5; ++i) Pump();
    const bool ok = Fw_SavePicture(main_->grab(), QString::fromStdString(file));
    std::printf("%s %s\n", ok ? "picture" : "cannot write", file.c_str());
    return ok;
  }

  CYqApp& app_;
  DebugCore& core_;
  DebuggerWindows& windows_;
  CMainFrame* main_;
  bool failed_ = false;
  bool usage_ = false;
  bool session_at_start_ = false;  // a session was there as the command started
  bool print_usage_ = false;
};

}  // namespace

int DebugProbe_Main(int argc, char** argv) {
  // Without a command there is nothing to run: usage, exit status 2.
  if (argc < 2) return usage();
  // The last argument 0 keeps a platform the caller already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  PrintSink sink;
  // The sink is set before the application starts, so boxes shown during start are printed too. It
  // is cleared only after the application and core are destroyed.
  Shell_SetSink(&sink);
  // Stays 1 when the application fails to start.
  int code = 1;
  {
    CYqApp app;
    // The server link: a local session listens for its run-time through it.
    SrvNet server_link(app.Neighbours());
    DebugCore debug_core;
    Programs_Install(app);
    Editor_Install(app);
    std::unique_ptr<DebuggerWindows> windows = Debugger_InstallWindows(app, debug_core);
    std::unique_ptr<DebuggerPlug> debugger = Debugger_Install(app, debug_core, &windows->variables);
    if (app.InitInstance({"-nologo"})) {
      app.MainWnd()->show();
      // The call stack is fetched at each stop while its window is open.
      CCallstackDoc::Show(true);
      Probe probe(app, debug_core, *windows);
      probe.Run(std::vector<std::string>(argv + 1, argv + argc));
      if (probe.UsageError()) {
        code = usage();
      } else {
        probe.Finish();
        // Failed either through a command or through a box or beep the sink printed.
        code = probe.Failed() || sink.failed ? 1 : 0;
      }
      app.MainWnd()->close();
      app.ExitInstance();
    }
  }
  Shell_SetSink(nullptr);
  return code;
}
