// The debugger in the environment started in-process, against the stand-in
// run-time: the main frame's debug commands, the call-stack window and the
// Debug tab of the output pane.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <signal.h>
#include <sys/stat.h>

#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/debugger/view/breakpointsdlg.h"
#include "workbench/debugger/view/callstackdoc.h"
#include "workbench/debugger/view/debuggerwindows.h"
#include "workbench/debugger/view/debuginstall.h"
#include "workbench/debugger/view/variablesdoc.h"
#include "workbench/debugger/variables/variablerows.h"
#include "workbench/debugger/view/variableview.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwdocument.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debuglocal.h"
#include "workbench/editor/outputloclist.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/tests/shellwindowtest.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/xrefmodel.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/shell/settings/tests/dialogscript.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/tests/serverentry.h"
#include "tests/support/standin.h"

namespace {

std::string TextOf(TextObj* t) {
  std::string all;
  for (uint32_t i = 0; i < t->LineCount(); ++i) all += t->Line(i)->Bytes() + "\n";
  return all;
}

class DebuggerWindows : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("debugger-guitest"); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      net.emplace(app->Neighbours());
      Programs_Install(*app);
      Editor_Install(*app);
      debugger = Debugger_Install(*app, core);
    }));
    Sys_RegSet("Directories", "bin", vtest::bin_dir().c_str());
    vtest::write_file(dir.file("s.txt"),
                      "stop main.PROG 1 10 0 LET A = 1||MAIN\n"
                      "output one|two\n"
                      "stop main.PROG 1 11 0 GOSUB SUB1||MAIN\n"
                      "stop main.PROG 2 1 1 X = 2|lib|SUB1\n"
                      "stop main.PROG 1 12 0 PRINT A||MAIN\n"
                      "exit 3\n");
    Cfg_ListClear("Debug");
    std::string entry = Cfg_ListAppend("Debug", "local");
    std::string command = "--script " + dir.file("s.txt") + " --log " + dir.file("log") + " main";
    Cfg_PutString(entry.c_str(), "Command", command.c_str());
    app->Config().Debug.CurrentSession = 0;
  }

  void TearDown() override {
    if (core.Queue()) core.EndSession();
    EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));

    // The plug and the link leave the application's neighbour table while
    // it is there.
    debugger.reset();
    net.reset();
    StopShell();
  }

  // Runs the events and idle time until `done`, at most vtest::kEventWaitMs.
  template <typename F>
  bool WaitFor(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > vtest::kEventWaitMs) return false;
      QTest::qWait(20);
      app->RunIdle();
    }
    return true;
  }

  // A program file of `source` (its lines numbered 1, 2, ...).
  std::string Store(const std::string& source) {
    vtest::write_file(dir.file("p.txt"), source);
    vtest::RunResult r = vtest::run("store", {"-o", dir.file("p"), dir.file("p.txt")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return dir.file("p.PROG");
  }

  // Opens the program file `prog` and puts the keys into its view: the
  // view, or null (a failure is added) when it did not get them.
  CEditorView* OpenFocused(const std::string& prog) {
    EXPECT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
    CProgDoc* doc = Programs_FindByPath(prog);
    if (doc == nullptr) {
      ADD_FAILURE() << prog << " did not open";
      return nullptr;
    }
    auto* view = dynamic_cast<CEditorView*>(doc->Views().front());
    if (view == nullptr) {
      ADD_FAILURE() << prog << " has no editor view";
      return nullptr;
    }
    view->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
    return view;
  }

  // A session on a three-line program whose run-time stops at line 1,
  // spins a while on its way to line 2 and stops at lines 2 and 3, stopped
  // at line 1 with the caret of its focused view on line 2: the view, or
  // null (a failure is added) when the session did not get there.
  CEditorView* StoppedAtTheStartOfASlowProgram() {
    const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\n");
    vtest::write_file(dir.file("s.txt"), "stop " + prog + " 0 1 0 S1||MAIN\nspin 20000\nstop " + prog +
                                             " 0 2 0 S2||MAIN\nstop " + prog + " 0 3 0 S3||MAIN\n");
    Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
    CProgDoc* doc = core.Queue() != nullptr ? Programs_FindByDebugName(prog) : nullptr;
    auto* view = doc != nullptr ? dynamic_cast<CEditorView*>(doc->Views().front()) : nullptr;
    if (view == nullptr) {
      ADD_FAILURE() << "no session stopped in the program's window\n" << Boxes();
      return nullptr;
    }
    view->setFocus();
    if (!QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs))
      ADD_FAILURE() << "the view took no focus";
    view->Model().GoToLine(2);
    return view;
  }

  // The View menu's Call Stack command.
  void ToggleCallStack() { ASSERT_TRUE(app->Commands().Trigger(ID_VIEW_CALLSTACK)); }

  std::string Boxes() const {
    std::string all;
    for (const auto& b : sink.boxes) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
  }

  vtest::TempDir dir;
  RecordingSink sink;
  // The test's server link, plugged into the application's neighbour table.
  std::optional<SrvNet> net;
  // The test's debugger core and what plugs it into the environment.
  DebugCore core;
  std::unique_ptr<DebuggerPlug> debugger;
};

TEST_F(DebuggerWindows, StepsFromTheMainFrameFillTheCallStackAndTheDebugTab) {
  // The Call Stack command opens the window; without a session it shows the
  // last list (empty).
  ToggleCallStack();
  ASSERT_TRUE(CCallstackDoc::IsOpen());
  // F10 with no session starts one and stops at the first statement.
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_NE(core.Queue(), nullptr);
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "MAIN: LET A = 1\n\n");
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "SUB1 (lib): X = 2\nMAIN: GOSUB SUB1\n\n");
  OutputLoc* inner = CCallstackDoc::Locations()->head;
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->segment, 2);
  EXPECT_EQ(inner->line, 1);
  // F5 runs to the end: the session ends and the Debug tab gets the
  // program's output and its exit line.
  Fw_SendMessage(main, FW_MSG_DEBUG_RUN);
  EXPECT_EQ(core.Queue(), nullptr);
  ASSERT_TRUE(WaitFor([] {
    return TextOf(COutputDoc::TabText(OUTPUT_TAB_DEBUG)).find("exit code 3 (0x3).") != std::string::npos;
  })) << TextOf(COutputDoc::TabText(OUTPUT_TAB_DEBUG));

  std::string tab = TextOf(COutputDoc::TabText(OUTPUT_TAB_DEBUG));
  EXPECT_NE(tab.find("one\ntwo\n"), std::string::npos) << tab;
  EXPECT_NE(tab.find("Process terminated with exit code 3 (0x3)."), std::string::npos) << tab;
  // The ended program's stack is not shown as if it still stood there; the
  // window closes with the command.
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "\n");
  ToggleCallStack();
  EXPECT_FALSE(CCallstackDoc::IsOpen());
  EXPECT_TRUE(app->Config().WindowPositions.entries[CfgWnd_CallstackWindow].valid);  // its place is kept
}

// Whichever command brings the program to its next stop, the Variables
// window marks the values that changed on the way; once the session ends,
// it and the call stack show nothing of the ended program.
TEST_F(DebuggerWindows, EveryStopMarksChangedVariablesAndTheEndEmptiesTheWindows) {
  std::unique_ptr<::DebuggerWindows> windows = Debugger_InstallWindows(*app, core);
  debugger->SetVariables(&windows->variables);
  vtest::write_file(dir.file("s.txt"),
                    "var n I 1\nvar m I 7\n"
                    "stop main.PROG 1 10 0 A||MAIN\n"
                    "var n I 2\nstop main.PROG 1 11 1 B|lib|SUB\n"
                    "var n I 3\nstop main.PROG 1 12 1 C|lib|SUB\n"
                    "var n I 4\nstop main.PROG 1 13 0 D||MAIN\n"
                    "var n I 5\nstop main.PROG 1 14 0 E||MAIN\n"
                    "var n I 6\nspin 20000\nstop main.PROG 1 15 0 F||MAIN\n");
  new CfgBreakpoint(&app->Breakpoints(), "main.PROG", 1, 14);
  ASSERT_TRUE(app->Commands().Trigger(ID_VIEW_VARIABLES));
  ToggleCallStack();
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  VariableRowList& rows = windows->variables.View()->Rows();
  ASSERT_EQ(rows.GetItemCount(), 2);
  auto marked = [&] {
    std::string names;
    for (int i = 0; i < rows.GetItemCount(); ++i)
      if (rows.GetRowVariable(i)->TestFlag(Variable_CHANGED)) names += rows.GetRowVariable(i)->GetName();
    return names;
  };
  struct Step {
    const char* what;
    std::function<void()> command;
    const char* value;  // of n at the stop
  } steps[] = {
      {"step into", [&] { Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO); }, "2"},
      {"step over", [&] { Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER); }, "3"},
      {"step out", [&] { Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OUT); }, "4"},
      {"run to a breakpoint", [&] { Fw_SendMessage(main, FW_MSG_DEBUG_RUN); }, "5"},
      {"halt",
       [&] {
         QTimer::singleShot(300, main, [this] { Fw_PostMessage(main, FW_MSG_DEBUG_HALT); });
         Fw_SendMessage(main, FW_MSG_DEBUG_RUN);
       },
       "6"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.command();
    ASSERT_NE(core.Queue(), nullptr) << Boxes();
    // The marks outlast the events and idle time that follow the stop.
    QTest::qWait(100);
    app->RunIdle();
    ASSERT_EQ(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetRowVariable(0)->GetValueText(), step.value);
    EXPECT_EQ(marked(), "n");
  }
  EXPECT_NE(TextOf(CCallstackDoc::Text()), "\n");

  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  ASSERT_EQ(core.Queue(), nullptr);
  EXPECT_EQ(rows.GetItemCount(), 0);
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "\n");
  windows->variables.Show(false);
}

// The run-time killed while the program stands at a stop: the session ends
// as when it dies during a run, and the commands follow at once.
TEST_F(DebuggerWindows, ARunTimeKilledAtAStopEndsTheSessionAndItsCommands) {
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\n");
  vtest::write_file(dir.file("s.txt"), "stop " + prog + " 0 1 0 S1||MAIN\nstop " + prog + " 0 2 0 S2||MAIN\n");
  ToggleCallStack();
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  CProgDoc* doc = Programs_FindByDebugName(prog);
  ASSERT_NE(doc, nullptr) << Boxes();
  uint32_t stop = 0;
  ASSERT_TRUE(doc->GetStopLine(&stop));
  app->RunIdle();
  EXPECT_TRUE(app->RouteUpdate(ID_DEBUG_STOP).enabled);
  const std::string log = vtest::read_file(dir.file("log")), started = "started: pid ";
  const size_t at = log.rfind(started);
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_EQ(kill(std::atoi(log.c_str() + at + started.size()), SIGKILL), 0);

  ASSERT_TRUE(WaitFor([this] { return core.Queue() == nullptr; })) << vtest::read_file(dir.file("log"));
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), "The current debug session has been terminated.");
  EXPECT_FALSE(doc->GetStopLine(&stop));
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "\n");
  app->RunIdle();
  EXPECT_FALSE(app->RouteUpdate(ID_DEBUG_STOP).enabled);
  EXPECT_FALSE(app->RouteUpdate(ID_DEBUG_HALT).enabled);
  // The next step starts a new session instead of failing on the dead one.
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  EXPECT_NE(core.Queue(), nullptr) << Boxes();
  EXPECT_EQ(Boxes().find("Unable to connect"), std::string::npos) << Boxes();
}

// A first stop in a program file whose name has no ".PROG" opens that file
// as a program: the start goes on at the stop.
TEST_F(DebuggerWindows, AFirstStopInAProgramFileWithoutItsExtensionOpensItAsAProgram) {
  const std::string prog = dir.file("plain");
  vtest::write_file(prog, vtest::read_file(Store("PRINT 1\nLET A=2\nPRINT A\n")));
  vtest::write_file(dir.file("s.txt"), "stop " + prog + " 0 2 0 S2||MAIN\nstop " + prog + " 0 3 0 S3||MAIN\n");
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  CProgDoc* doc = Programs_FindByDebugName(prog);
  ASSERT_NE(doc, nullptr) << Boxes();
  EXPECT_TRUE(doc->Model().IsProgramFile());
  uint32_t stop = 0;
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 2u);
  EXPECT_TRUE(sink.boxes.empty()) << Boxes();
}

// A session started right after the last one ended: the end message of the
// last run-time, arriving during the new start, leaves the new session
// alone; and the status bar's word on the last end goes, so a running
// session is not shown as terminated.
TEST_F(DebuggerWindows, ANewSessionRightAfterTheLastOnesEndStartsAndTakesItsWordAway) {
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  Fw_SendMessage(main, FW_MSG_DEBUG_RUN);  // to the program's end
  ASSERT_EQ(core.Queue(), nullptr);
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), "The current debug session has been terminated.");
  sink.boxes.clear();
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "MAIN: LET A = 1\n\n");
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), "");
  for (const auto& b : sink.boxes) EXPECT_EQ(b.caption.find("Local Debug Session"), std::string::npos) << Boxes();
}

// Terminate, then at once a second run that ends by itself: the Debug tab
// and the status bar tell how the second run ended, not that a session was
// terminated (the first run's line came after the second had cleared the
// tab, and stayed).
TEST_F(DebuggerWindows, ASecondRunRightAfterTerminateShowsOnlyItsOwnEnd) {
  vtest::write_file(dir.file("s.txt"), "stop m.PROG 1 1 0 A||M\noutput first run\nspin 20000\nexit 0\n");
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  QTimer::singleShot(200, main, [this] { Fw_PostMessage(main, FW_MSG_DEBUG_STOP); });
  Fw_SendMessage(main, FW_MSG_DEBUG_RUN);
  ASSERT_EQ(core.Queue(), nullptr);
  // The second run prints a line and ends with exit code 3.
  vtest::write_file(dir.file("s.txt"), "stop m.PROG 1 1 0 A||M\noutput second run\nexit 3\n");
  Fw_SendMessage(main, FW_MSG_DEBUG_RUN);
  EXPECT_TRUE(core.LocalRuns().WaitAll(10000));
  ASSERT_TRUE(WaitFor([&] {
    TextObj* tab = COutputDoc::TabText(OUTPUT_TAB_DEBUG);
    return core.Queue() == nullptr && tab != nullptr && TextOf(tab).find("exit code 3") != std::string::npos;
  })) << TextOf(COutputDoc::TabText(OUTPUT_TAB_DEBUG));
  QTest::qWait(300);
  app->RunIdle();
  const std::string tab = TextOf(COutputDoc::TabText(OUTPUT_TAB_DEBUG));
  EXPECT_EQ(tab.find("has been terminated"), std::string::npos) << tab;
  EXPECT_EQ(tab.find("first run"), std::string::npos) << tab;
  EXPECT_NE(tab.find("second run"), std::string::npos) << tab;
}

// The Call Stack command that opens the window during a stop fetches its
// list at once.
TEST_F(DebuggerWindows, OpeningTheCallStackDuringAStopFillsIt) {
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);  // no program window: the stop shows the call stack
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  ASSERT_TRUE(CCallstackDoc::IsOpen());
  ToggleCallStack();
  ASSERT_FALSE(CCallstackDoc::IsOpen());
  CCallstackDoc::Clear();
  ToggleCallStack();
  ASSERT_TRUE(CCallstackDoc::IsOpen());
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "MAIN: LET A = 1\n\n");
  // Brought forward while open, it fetches nothing.
  CCallstackDoc::Clear();
  CCallstackDoc::Show(true);
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "\n");
}

// The call stack's context menu is its own: its read-only lines can be
// copied and selected, not cut or pasted as in an editor.
TEST_F(DebuggerWindows, TheCallStacksContextMenuCopiesAndSelects) {
  ToggleCallStack();
  QPointer<CCallstackFrame> frame = app->Windows().Window<CCallstackFrame>();
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CEditorView*>(frame->View(0));
  ASSERT_NE(view, nullptr);
  std::vector<QString> texts;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    seen = menu != nullptr;
    if (menu == nullptr) return;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) texts.push_back(a->text());
    menu->close();
  });
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  ASSERT_TRUE(seen);
  const std::vector<QString> expected = {app->Commands().Action(ID_EDIT_COPY)->text(),
                                         app->Commands().Action(ID_EDIT_SELECT_ALL)->text()};
  EXPECT_EQ(texts, expected);
}

// One call-stack document at a time: its template makes no second one while
// the window is open, and a new one as soon as the window closed.
TEST_F(DebuggerWindows, TheCallStackHasOneDocumentAtATime) {
  ToggleCallStack();
  CCallstackDoc* first = CCallstackDoc::Find();
  ASSERT_NE(first, nullptr);
  FwDocTemplate* tmpl = first->Template();
  ASSERT_NE(tmpl, nullptr);
  SysAssertHandler previous = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
  EXPECT_THROW(tmpl->OpenDocument(nullptr), SysAssertError);
  Sys_SetAssertHandler(previous);
  EXPECT_EQ(tmpl->Documents(), std::vector<FwDocument*>{first});
  ToggleCallStack();
  EXPECT_FALSE(CCallstackDoc::IsOpen());
  EXPECT_EQ(CCallstackDoc::Find(), nullptr);
  ToggleCallStack();
  EXPECT_TRUE(CCallstackDoc::IsOpen());
  ASSERT_NE(CCallstackDoc::Find(), nullptr);
  EXPECT_EQ(tmpl->Documents().size(), 1u);
}

TEST_F(DebuggerWindows, TerminateWhileRunningEndsTheSession) {
  vtest::write_file(dir.file("s.txt"), "stop m.PROG 1 1 0 A||M\nspin 20000\nstop m.PROG 1 2 0 B||M\n");
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr);
  QTimer::singleShot(200, main, [this] { Fw_PostMessage(main, FW_MSG_DEBUG_STOP); });
  Fw_SendMessage(main, FW_MSG_DEBUG_RUN);
  EXPECT_EQ(core.Queue(), nullptr);
  // A call-stack line without a session does nothing on a double click.
  DebugLocation e;
  e.file = "m.PROG";
  e.text3 = "M";
  CCallstackDoc::Clear();
  CCallstackDoc::AddEntry(e);
  CCallstackDoc doc;
  int flag = 0;
  EXPECT_TRUE(doc.GoToLocation(nullptr, 0, &flag));
  EXPECT_EQ(flag, 1);
}

// The yellow stop arrow in the margin of a view's row.
bool ArrowAt(CEditorView* view, int row_top, int row_height) {
  const QImage image = view->grab().toImage();
  for (int y = row_top; y < row_top + row_height && y < image.height(); ++y)
    for (int x = 0; x < 16 && x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(255, 255, 0)) return true;
  return false;
}

// The cross-reference pane's tree, without its window.
struct PaneTree : XrefLink {
  XrefTree tree;
  XrefTree* Tree() override { return &tree; }
};

TEST_F(DebuggerWindows, AStopIsMarkedWithTheArrowInItsProgramWindow) {
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\n");
  vtest::write_file(dir.file("s.txt"),
                    "stop " + prog + " 0 1 0 PRINT 1||MAIN\nstop " + prog + " 0 3 0 PRINT A||MAIN\n");
  PaneTree xref;
  XrefLink* const previous_xref = std::exchange(Shell_Neighbours().xref, &xref);
  ToggleCallStack();
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  // The stop's file was opened by its path and took the target's name.
  CProgDoc* doc = Programs_FindByDebugName(prog);
  ASSERT_NE(doc, nullptr) << Boxes();
  // Its segment is selected in the pane, the path to it expanded.
  XrefNode* selected = xref.tree.Selected();
  ASSERT_NE(selected, nullptr);
  auto* segment = dynamic_cast<XrefSegment*>(selected->Item());
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->Segment(), 0);
  ASSERT_NE(selected->Parent(), nullptr);
  EXPECT_TRUE(selected->Parent()->Expanded());
  xref.tree.RemoveDocument(doc);
  Shell_Neighbours().xref = previous_xref;
  EXPECT_EQ(doc, Programs_FindByPath(prog));
  uint32_t stop = 0;
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 1u);
  auto* view = dynamic_cast<CEditorView*>(doc->Views().front());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Model().CaretLine(), 0u);
  const int row_height = view->LineHeight();
  app->RunIdle();
  EXPECT_TRUE(ArrowAt(view, 0, row_height));

  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 3u);
  EXPECT_EQ(view->Model().CaretLine(), 2u);
  EXPECT_FALSE(ArrowAt(view, 0, row_height));
  // A double click on the call stack's line shows its source line again.
  view->Model().GoToLine(0);
  CCallstackDoc stack;
  int flag = 1;
  EXPECT_TRUE(stack.GoToLocation(nullptr, 0, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(view->Model().CaretLine(), 2u);

  // The session's end takes the mark away.
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  EXPECT_EQ(core.Queue(), nullptr);
  EXPECT_FALSE(doc->GetStopLine(&stop));
  EXPECT_TRUE(sink.boxes.empty()) << Boxes();

  // The Breakpoints dialog's Go To: the caret on the breakpoint's line of
  // its document; a line that is not there does nothing.
  ProgramLink& link = *Shell_Neighbours().program;
  EXPECT_TRUE(link.GoToLine(prog.c_str(), 0, 2));
  EXPECT_EQ(view->Model().CaretLine(), 1u);
  EXPECT_FALSE(link.GoToLine(prog.c_str(), 0, 7));
  EXPECT_FALSE(link.GoToLine(dir.file("none.PROG").c_str(), 0, 1));
  EXPECT_EQ(view->Model().CaretLine(), 1u);
}

// A stop whose segment the cross-reference pane does not list is not shown:
// the step fails, the session goes on, and the next stop in a listed
// segment shows again.
TEST_F(DebuggerWindows, AStopInASegmentThePaneDoesNotListFailsTheStep) {
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\n");
  vtest::write_file(dir.file("s.txt"), "stop " + prog + " 0 1 0 PRINT 1||MAIN\nstop " + prog +
                                           " 0 2 0 LET A=2||MAIN\nstop " + prog + " 0 3 0 PRINT A||MAIN\n");
  PaneTree xref;
  XrefLink* const previous_xref = std::exchange(Shell_Neighbours().xref, &xref);
  ToggleCallStack();
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  CProgDoc* doc = Programs_FindByDebugName(prog);
  ASSERT_NE(doc, nullptr) << Boxes();
  uint32_t stop = 0;
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 1u);

  // The document's own table knows segment 0; the pane no longer does.
  xref.tree.RemoveChildren(doc);
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  EXPECT_NE(core.Queue(), nullptr);
  EXPECT_FALSE(doc->GetStopLine(&stop));
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "MAIN: PRINT 1\n\n");  // not asked for

  xref.tree.AddSegment(doc, "MAIN", 0, 0);
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 3u);
  EXPECT_EQ(TextOf(CCallstackDoc::Text()), "MAIN: PRINT A\n\n");
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  xref.tree.RemoveDocument(doc);
  Shell_Neighbours().xref = previous_xref;
  EXPECT_TRUE(sink.boxes.empty()) << Boxes();
}

// Ctrl+F10 runs to the caret's line through a breakpoint that lasts one
// run; a line typed since the program was stored runs to the next stored
// line.
TEST_F(DebuggerWindows, RunToCursorStopsAtTheCaretsLineAlsoOnALineTypedSince) {
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\nPRINT 4\nPRINT 5\n");
  std::string script;
  for (int n = 1; n <= 5; ++n)
    script += "stop " + prog + " 0 " + std::to_string(n) + " 0 S" + std::to_string(n) + "||MAIN\n";
  vtest::write_file(dir.file("s.txt"), script);
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  CProgDoc* doc = Programs_FindByDebugName(prog);
  ASSERT_NE(doc, nullptr) << Boxes();
  auto* view = dynamic_cast<CEditorView*>(doc->Views().front());
  ASSERT_NE(view, nullptr);
  view->setFocus();
  uint32_t stop = 0;
  auto stopped_at = [&](uint32_t line) { return doc->GetStopLine(&stop) && stop == line; };
  TextObj* text = doc->GetTextObj();
  auto marks = [&] {
    std::string all;
    for (uint32_t i = 0; i < text->LineCount(); ++i)
      if (text->Line(i)->HasFlag(TextLine_RUN_TO | TextLine_BREAKPOINT)) all += std::to_string(i) + " ";
    return all;
  };

  // A stored line: the run passes line 2 and stops at 3.
  view->Model().GoToLine(2);
  QTest::keyClick(view, Qt::Key_F10, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return stopped_at(3); })) << stop << Boxes();
  EXPECT_NE(vtest::read_file(dir.file("log")).find("SET_BREAKPT 1 " + prog + ":0:3"), std::string::npos)
      << vtest::read_file(dir.file("log"));
  // The breakpoint lasted one run: no mark, nothing stored.
  EXPECT_EQ(marks(), "");
  EXPECT_EQ(app->Breakpoints().head, nullptr);

  // A blank line typed before "PRINT 4" is not stored: the run stops at
  // the next stored line.
  view->Model().GoToLine(3);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(text->LineCount(), 6u);
  ASSERT_EQ(text->Line(3)->Number(), 0);
  view->Model().GoToLine(3);
  QTest::keyClick(view, Qt::Key_F10, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return stopped_at(4); })) << stop << Boxes();
  EXPECT_NE(vtest::read_file(dir.file("log")).find("SET_BREAKPT 1 " + prog + ":0:4"), std::string::npos)
      << vtest::read_file(dir.file("log"));
  EXPECT_EQ(marks(), "");
  // The next run sends the list without it.
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  EXPECT_TRUE(stopped_at(5));
  EXPECT_NE(vtest::read_file(dir.file("log")).find("SET_BREAKPT 0"), std::string::npos);
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  EXPECT_TRUE(sink.boxes.empty()) << Boxes();
}

// While the program runs to the cursor the main frame is busy with the
// run: closing the main window then cancels the run and keeps the window,
// as during F5, instead of ending the session under the waiting run.
TEST_F(DebuggerWindows, ClosingTheMainWindowDuringRunToCursorCancelsTheRun) {
  CEditorView* view = StoppedAtTheStartOfASlowProgram();
  ASSERT_NE(view, nullptr);
  sink.answer = SHELL_IDYES;
  bool asked = false, closed = true;
  QTimer::singleShot(300, main, [&] {
    asked = core.SessionWaiting();
    closed = main->close();
  });
  QTest::keyClick(view, Qt::Key_F10, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([this] { return core.Queue() == nullptr; })) << Boxes();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(sink.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(sink.boxes[0].caption, "Debug Session Still Active");
}

// Run to Cursor is grey while the program runs (it would do nothing then)
// and, stopped, carries the Trace toggle like the other run commands.
TEST_F(DebuggerWindows, RunToCursorIsGreyWhileTheProgramRunsAndCarriesTrace) {
  CEditorView* view = StoppedAtTheStartOfASlowProgram();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(app->RouteUpdate(ID_RUN_TO_CURSOR).enabled);
  bool while_running = true;
  QTimer::singleShot(300, main, [&] {
    if (core.SessionWaiting()) while_running = app->RouteUpdate(ID_RUN_TO_CURSOR).enabled;
    Fw_PostMessage(main, FW_MSG_DEBUG_HALT);
  });
  Fw_SendMessage(main, FW_MSG_DEBUG_RUN);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();  // halted in the spin
  EXPECT_FALSE(while_running);

  ASSERT_TRUE(app->Commands().Trigger(ID_DEBUG_TRACE));
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  view->Model().GoToLine(2);
  QTest::keyClick(view, Qt::Key_F10, Qt::ControlModifier);
  uint32_t stop = 0;
  auto* doc = dynamic_cast<CProgDoc*>(view->Document());
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->GetStopLine(&stop) && stop == 3; })) << stop << Boxes();
  const std::string log = vtest::read_file(dir.file("log"));
  EXPECT_NE(log.rfind("CONT mode=0 trace=1"), std::string::npos) << log;
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
}

TEST_F(DebuggerWindows, ARemoteStopOpensItsFileFromTheProgramServer) {
  vtest::TempDir tree;
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\n");
  vtest::write_file(tree.file("p.PROG"), vtest::read_file(prog));
  vtest::StandIn server("progserver", {"--root", tree.path()});
  Cfg_ListClear("Server");
  Test_ListServer("localhost", server.service());
  vtest::write_file(dir.file("s.txt"), "stop p.PROG 0 2 0 LET A=2||MAIN\nstop p.PROG 0 3 0 PRINT A||MAIN\n");
  Cfg_PutInt(Cfg_ListGet("Debug", 0).c_str(), "ServerIndex", 1);
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  ASSERT_NE(core.Queue(), nullptr) << Boxes() << server.log();
  // The target's name is located on the server (request 63) and the file
  // opens from there.
  CProgDoc* doc = Programs_FindByDebugName("p.PROG");
  ASSERT_NE(doc, nullptr) << Boxes() << server.log();
  EXPECT_EQ(doc->Model().PathName(), "localhost://p.PROG");
  uint32_t stop = 0;
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 2u);
  EXPECT_NE(server.log().find("# locate \"p.PROG\""), std::string::npos) << server.log();
  // The next stop in the same file is shown by the open document: the
  // server is not asked for the file again.
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_NE(core.Queue(), nullptr) << Boxes() << server.log();
  ASSERT_TRUE(doc->GetStopLine(&stop));
  EXPECT_EQ(stop, 3u);
  const std::string slog = server.log();
  EXPECT_EQ(slog.find("# locate", slog.find("# locate") + 1), std::string::npos) << slog;
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  EXPECT_EQ(core.Queue(), nullptr);
  EXPECT_TRUE(sink.boxes.empty()) << Boxes();
}

// The program documents as the Breakpoints command's Go To reaches them.
class GoToRecorder : public ProgramLink {
 public:
  bool GoToLine(const char* path, uint16_t segment, uint16_t line) override {
    lines.push_back(std::string(path) + " " + std::to_string(segment) + " " + std::to_string(line));
    return true;
  }
  std::vector<std::string> lines;
};

// The Breakpoints command from its menu item runs the dialog on the stored
// list; its Go To shows the chosen breakpoint's line once the dialog closed,
// and the dialog is freed.
TEST_F(DebuggerWindows, TheBreakpointsCommandGoesToTheChosenLine) {
  EXPECT_FALSE(app->RouteUpdate(ID_EDIT_BREAKPOINTS).enabled);  // no debugger windows yet
  std::unique_ptr<::DebuggerWindows> windows = Debugger_InstallWindows(*app, core);
  GoToRecorder program;
  ProgramLink* const previous = std::exchange(Shell_Neighbours().program, &program);
  new CfgBreakpoint(&app->Breakpoints(), "/work/a.PROG", 3, 10);
  new CfgBreakpoint(&app->Breakpoints(), "/work/c.PROG", 2, 30);
  DialogScript script;
  script.Then([](QDialog* d) {
    auto* dlg = dynamic_cast<CBreakpointsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 2);
    dlg->List()->clearSelection();
    dlg->List()->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(dlg->Button(IDC_BREAKPOINT_GOTO), Qt::LeftButton);
  });
  QAction* item = app->Commands().Action(ID_EDIT_BREAKPOINTS);
  ASSERT_NE(item, nullptr);
  app->UpdateAction(item);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(program.lines, std::vector<std::string>{"/work/c.PROG 2 30"});
  EXPECT_TRUE(main->findChildren<CBreakpointsDlg*>().empty());
  Shell_Neighbours().program = previous;
  app->Breakpoints().Clear();  // the next start finds none
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// A breakpoint set with F9 and removed in the Breakpoints dialog leaves its
// program window at once: the window is painted again without the mark
// while the dialog is still open (the mark stayed until something else
// repainted the window).
TEST_F(DebuggerWindows, ABreakpointRemovedInTheDialogLeavesItsWindowAtOnce) {
  std::unique_ptr<::DebuggerWindows> windows = Debugger_InstallWindows(*app, core);
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\n");
  CEditorView* view = OpenFocused(prog);
  ASSERT_NE(view, nullptr);
  CProgDoc* doc = Programs_FindByPath(prog);
  QTest::keyClick(view, Qt::Key_F9);
  ASSERT_TRUE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_BREAKPOINT));
  QTest::qWait(50);
  PaintCounter counter(view);

  int paints_after_remove = -1;
  DialogScript script;
  script.Then([&](QDialog* d) {
    auto* dlg = dynamic_cast<CBreakpointsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 1);
    QTest::qWait(50);
    counter.paints = 0;
    dlg->List()->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(dlg->Button(IDC_BREAKPOINT_REMOVE), Qt::LeftButton);
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, vtest::kEventWaitMs));
    paints_after_remove = counter.paints;
    dlg->reject();  // Close
  });
  QAction* item = app->Commands().Action(ID_EDIT_BREAKPOINTS);
  ASSERT_NE(item, nullptr);
  app->UpdateAction(item);
  item->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_BREAKPOINT));
  EXPECT_GT(paints_after_remove, 0);
  EXPECT_EQ(app->Breakpoints().num_items, 0);
}

// The settings are written every 2 s while the environment runs, and also
// while the Breakpoints dialog is open: its rows stay the breakpoints that
// remain, rows removed before and after each write leave the list, the
// rows and the marks in step, and a breakpoint that a write lets go (its
// line lost its mark meanwhile) takes its row with it.
TEST_F(DebuggerWindows, SettingsWrittenWhileTheBreakpointsDialogIsOpenLeaveItsRowsWhole) {
  std::unique_ptr<::DebuggerWindows> windows = Debugger_InstallWindows(*app, core);
  const std::string prog = Store("PRINT 1\nLET A=2\nPRINT A\nPRINT 4\n");
  CEditorView* view = OpenFocused(prog);
  ASSERT_NE(view, nullptr);
  CProgDoc* doc = Programs_FindByPath(prog);
  for (int line = 0; line < 4; ++line) {
    QTest::keyClick(view, Qt::Key_F9);
    QTest::keyClick(view, Qt::Key_Down);
  }
  TextObj* text = doc->GetTextObj();
  auto marked = [&] {
    std::string lines;
    for (uint32_t i = 0; i < text->LineCount(); ++i)
      if (text->Line(i)->HasFlag(TextLine_BREAKPOINT)) lines += std::to_string(i + 1);
    return lines;
  };
  ASSERT_EQ(marked(), "1234");
  // The rows as "line" digits, each checked to be a breakpoint of the list.
  auto rows = [&](CBreakpointsDlg* dlg) {
    std::string shown;
    for (int row = 0; row < dlg->List()->GetItemCount(); ++row) {
      const void* record = dlg->List()->GetItemInfo(row);
      bool listed = false;
      app->Breakpoints().ForEach([&](const CfgBreakpoint& bp) { listed = listed || &bp == record; });
      if (!listed) return std::string("a row shows a breakpoint that is gone");
      shown += std::to_string(static_cast<const CfgBreakpoint*>(record)->Line);
    }
    return shown;
  };
  auto remove_first = [](CBreakpointsDlg* dlg) {
    dlg->List()->clearSelection();
    dlg->List()->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(dlg->Button(IDC_BREAKPOINT_REMOVE), Qt::LeftButton);
  };
  DialogScript script;
  script.Then([&](QDialog* d) {
    auto* dlg = dynamic_cast<CBreakpointsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(rows(dlg), "1234");
    remove_first(dlg);
    app->SaveChangedSettings();
    EXPECT_EQ(rows(dlg), "234");
    remove_first(dlg);
    app->SaveChangedSettings();
    EXPECT_EQ(rows(dlg), "34");
    // Line 4 loses its mark another way; the next write lets its
    // breakpoint go, and its row goes with it.
    text->MarkLine(text->Line(3), TextLine_BREAKPOINT, false);
    app->Breakpoints().SetModified(true);
    app->SaveChangedSettings();
    EXPECT_EQ(rows(dlg), "3");
    dlg->reject();
  });
  QAction* item = app->Commands().Action(ID_EDIT_BREAKPOINTS);
  ASSERT_NE(item, nullptr);
  app->UpdateAction(item);
  item->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(marked(), "3");
  ASSERT_EQ(app->Breakpoints().num_items, 1);
  EXPECT_EQ(app->Breakpoints().head->Line, 3u);
  app->SaveChangedSettings();
  EXPECT_EQ(Cfg_ListTotal("Breakpoints"), 1);
  Shell_Neighbours().program->RemoveAllBreakpoints();  // the next start finds none
}

// The Variables window's Refresh button is its own: while a session is
// stopped it is enabled and refreshes also when another window (the call
// stack, the program) is the active one.
TEST_F(DebuggerWindows, TheVariablesRefreshButtonServesItsWindowWhileAnotherIsActive) {
  std::unique_ptr<::DebuggerWindows> windows = Debugger_InstallWindows(*app, core);
  debugger->SetVariables(&windows->variables);
  ASSERT_TRUE(app->Commands().Trigger(ID_VIEW_VARIABLES));
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_OVER);
  ASSERT_NE(core.Queue(), nullptr) << Boxes();
  ASSERT_TRUE(CCallstackDoc::IsOpen());  // no program window: the stop showed the call stack
  QPointer<CCallstackFrame> stack = app->Windows().Window<CCallstackFrame>();
  ASSERT_NE(stack, nullptr);
  stack->mdiArea()->setActiveSubWindow(stack);
  ASSERT_NE(main->ActiveChild(), windows->variables.Document()->Frames().front());
  app->RunIdle();
  QToolButton* refresh = windows->variables.View()->RefreshButton();
  EXPECT_TRUE(refresh->isEnabled());
  auto fetches = [&] {
    const std::string log = vtest::read_file(dir.file("log"));
    size_t n = 0;
    for (size_t at = log.find("GET_ELEMENTS (top)"); at != std::string::npos;
         at = log.find("GET_ELEMENTS (top)", at + 1))
      ++n;
    return n;
  };
  const size_t before = fetches();
  QTest::mouseClick(refresh, Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return fetches() == before + 1; })) << vtest::read_file(dir.file("log"));

  // Without a session the button is grey, whichever window is active.
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  ASSERT_EQ(core.Queue(), nullptr);
  app->RunIdle();
  EXPECT_FALSE(refresh->isEnabled());
  windows->variables.Show(false);
}

// A second core plugged in takes the main frame's debug commands and the
// call stack; when its plug goes, the first core has them back and the
// second is left without a host.
TEST_F(DebuggerWindows, APlugThatGoesGivesTheCommandsBackToThePlugBeforeIt) {
  DebugLink* const installed = Shell_Neighbours().debug;
  EXPECT_EQ(CCallstackDoc::Core(), &core);
  DebugCore other;
  std::unique_ptr<DebuggerPlug> plug = Debugger_Install(*app, other);
  EXPECT_NE(Shell_Neighbours().debug, installed);
  EXPECT_EQ(CCallstackDoc::Core(), &other);
  EXPECT_NE(other.Host(), nullptr);
  Fw_SendMessage(main, FW_MSG_DEBUG_STEP_INTO);
  EXPECT_NE(other.Queue(), nullptr) << Boxes();
  EXPECT_EQ(core.Queue(), nullptr);
  Fw_SendMessage(main, FW_MSG_DEBUG_STOP);
  EXPECT_EQ(other.Queue(), nullptr);
  plug.reset();
  EXPECT_EQ(Shell_Neighbours().debug, installed);
  EXPECT_EQ(CCallstackDoc::Core(), &core);
  EXPECT_EQ(other.Host(), nullptr);
  EXPECT_TRUE(other.LocalRuns().WaitAll(vtest::kEventWaitMs));
}

TEST_F(DebuggerWindows, TheWindowsAreKindsOfTheApplicationsRegistry) {
  std::unique_ptr<::DebuggerWindows> windows = Debugger_InstallWindows(*app, core);
  FwCommandTable& commands = app->Commands();
  // The View menu's commands open the windows; the registry finds them and
  // checks their commands.
  for (int id : {ID_VIEW_VARIABLES, ID_VIEW_CALLSTACK}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(commands.Trigger(id));
    EXPECT_TRUE(app->RouteUpdate(id).checked.value_or(false));
  }
  QPointer<CVariableFrame> variables = app->Windows().Window<CVariableFrame>();
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(variables->width(), 476);
  EXPECT_TRUE(windows->variables.IsOpen());
  ASSERT_NE(app->Windows().Window<CCallstackFrame>(), nullptr);
  EXPECT_TRUE(CCallstackDoc::IsOpen());
  variables->move(30, 40);
  for (int id : {ID_VIEW_VARIABLES, ID_VIEW_CALLSTACK}) EXPECT_TRUE(commands.Trigger(id));
  EXPECT_FALSE(windows->variables.IsOpen());
  EXPECT_FALSE(CCallstackDoc::IsOpen());
  EXPECT_EQ(app->Windows().Window<CVariableFrame>(), nullptr);
  // Their places are kept in the configuration's window positions.
  const CfgWindowPos& kept = app->Config().WindowPositions.entries[CfgWnd_VariableWindow];
  ASSERT_TRUE(kept.valid);
  EXPECT_EQ(kept.placement.rcNormalPosition.left, 30);
  EXPECT_TRUE(app->Config().WindowPositions.entries[CfgWnd_CallstackWindow].valid);
  // Opened again, the Variables window takes its place.
  EXPECT_TRUE(commands.Trigger(ID_VIEW_VARIABLES));
  variables = app->Windows().Window<CVariableFrame>();
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(variables->x(), 30);
  windows->variables.Show(false);
}

}  // namespace
