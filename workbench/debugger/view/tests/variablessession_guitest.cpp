// The Variables window in a local debug session with the stand-in
// run-time: filled when opened at a stop, a value edited in place reaches
// the run-time and comes back at the next stop, a refused one stays old.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debughost.h"
#include "workbench/debugger/session/debuglocal.h"
#include "workbench/debugger/session/debugtarget.h"
#include "workbench/debugger/view/variablesdoc.h"
#include "workbench/debugger/view/variableview.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/server/srvnet.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/statusmodel.h"
#include "language/charset.h"

namespace {

// The environment around the debugger: only the Variables window and the
// status bar matter here.
class Host : public DebugHost {
 public:
  explicit Host(VariablesWindow* window) : window_(window) {}
  void PostOutput(std::string, uint64_t) override {}
  void PostEnded() override {}
  VariablesPane* Variables() override { return window_; }
  CfgDebug& DebugSettings() override { return debug; }
  CfgBreakpoints& Breakpoints() override { return breakpoints; }
  void Status(int kind, const std::string& text) override { statuses.push_back({kind, text}); }

  CfgDebug debug;
  CfgBreakpoints breakpoints;
  std::vector<std::pair<int, std::string>> statuses;

 private:
  VariablesWindow* window_;
};

const char* const kScript =
    "var count I 1\n"
    "var rate L 2.5\n"
    "var rec T REC\n"
    "var rec.name X alpha\n"
    "stop main.PROG 1 10 0 LET A = 1||MAIN\n"
    "stop main.PROG 1 11 0 LET B = 2||MAIN\n"
    "stop main.PROG 1 12 0 PRINT A||MAIN\n";

class VariablesSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Fw_TestQApp();
    Fw_RegisterMessages();
    setenv(REG_ENV_DIRECTORY, profile.path().c_str(), 1);
    reg_reset_default_store();
    Cfg_SetProfile(nullptr);
    previous_ = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
    net.Initialize();
    Sys_RegSet("Directories", "bin", vtest::bin_dir().c_str());
    core.SetHost(&host);
  }
  void TearDown() override {
    window.Show(false);
    if (core.Queue()) core.EndSession();
    EXPECT_TRUE(core.LocalRuns().WaitAll(vtest::kEventWaitMs));
    core.SetHost(nullptr);
    net.CloseAll();
    Sys_SetAssertHandler(previous_);
    reg_reset_default_store();
    unsetenv(REG_ENV_DIRECTORY);
  }

  void Start(const std::vector<std::string>& faults = {}, const std::string& script = kScript) {
    vtest::write_file(dir.file("s.txt"), script);
    std::string command = "--script " + dir.file("s.txt") + " --log " + dir.file("log");
    for (const auto& f : faults) command += " --fault " + f;
    command += " main";
    const std::string entry = Cfg_ListAppend("Debug", "local");
    Cfg_PutString(entry.c_str(), "Command", command.c_str());
    Cfg_PutInt(entry.c_str(), "ServerIndex", 0);
    host.debug.CurrentSession = 0;
    ASSERT_NE(core.StartSession(true), nullptr) << Boxes();
  }
  std::string Log() const { return vtest::read_file(dir.file("log")); }
  std::string Boxes() const {
    std::string all;
    for (const auto& b : sink.boxes) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
  }
  bool StepOver() {
    core.SetBusy(true);
    const bool ok = core.Cmd_CONT(DEBUG_MODE_STEP_OVER, false);
    if (!ok) core.CheckSession();
    core.SetBusy(false);
    return ok;
  }
  // Types a value into the rate row's in-place edit and presses Enter.
  void EditRate(const char* text) {
    CVariableView* view = window.View();
    view->BeginEdit(1);
    ASSERT_NE(CInPlaceEdit::Current(), nullptr);
    CInPlaceEdit::Current()->setText(text);
    QTest::keyClick(CInPlaceEdit::Current(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return CInPlaceEdit::Current() == nullptr; }, vtest::kEventWaitMs));
  }
  std::string RateText() { return window.View()->Rows().GetRowVariable(1)->GetValueText(); }

  vtest::TempDir profile, dir;
  RecordingSink sink;
  // The test's server link, plugged into the neighbour table of the
  // application, where the session finds it.
  QApplication* qt = Fw_TestQApp();
  FwApp app;
  SrvNet net{Shell_Neighbours(app)};
  DebugCore core;
  DebugVariableTarget target{core};
  CfgWindowPositions positions;
  VariablesWindow window{target, &positions};
  Host host{&window};
  SysAssertHandler previous_ = nullptr;
};

TEST_F(VariablesSession, EditedValueReachesTheRunTimeAndComesBackAtTheNextStop) {
  Start();
  window.Show(true);  // opened while stopped: filled
  ASSERT_NE(window.View(), nullptr);
  ASSERT_EQ(window.View()->Rows().GetItemCount(), 3) << Boxes();
  EXPECT_EQ(RateText(), "2.5");

  EditRate("1,5");
  EXPECT_NE(Log().find("SET_ELEMENT rate = 1.5"), std::string::npos) << Log();
  ASSERT_FALSE(host.statuses.empty());
  EXPECT_EQ(host.statuses.back(),
            (std::pair<int, std::string>{SK_PLAIN, "REAL variable rate set with new value [1,5]"}));

  ASSERT_TRUE(StepOver()) << Boxes();  // the stop refreshes the open window
  EXPECT_EQ(RateText(), "1.5");
  EXPECT_FALSE(window.View()->Rows().GetRowVariable(1)->TestFlag(Variable_CHANGED));
  EXPECT_TRUE(sink.beeps.empty());
}

TEST_F(VariablesSession, RefusedValueKeepsTheOldTextWithAnErrorAndABeep) {
  Start({"setrefused"});
  window.Show(true);
  ASSERT_EQ(window.View()->Rows().GetItemCount(), 3) << Boxes();
  EditRate("7");
  EXPECT_NE(Log().find("SET_ELEMENT rate = 7"), std::string::npos) << Log();
  EXPECT_EQ(RateText(), "2.5");
  EXPECT_NE(Boxes().find("[Run/Continue] Variable rate is read-only"), std::string::npos) << Boxes();
  ASSERT_FALSE(host.statuses.empty());
  EXPECT_EQ(host.statuses.back(),
            (std::pair<int, std::string>{SK_ERROR, "REAL variable rate does not accept new value [7]"}));
  EXPECT_EQ(sink.beeps, (std::vector<unsigned>{SHELL_MB_ICONEXCLAMATION}));
  EXPECT_NE(core.Queue(), nullptr);  // the session goes on
}

// The run-time's texts cross as characters, whatever the bytes: the link
// carries them in QX Roman-8, the window shows them, and what is typed goes
// back as the same characters; a character the run-time cannot hold (the
// euro sign, the copyright sign that QX Roman-8 lacks) is refused and
// named, nothing sent, never a "?" or a blank in its place. A run-time's
// error quotes its text in the box as written.
TEST_F(VariablesSession, ValuesCrossAsTheCharactersTheRunTimeHolds) {
  // ISO 8859-1 bytes as the run-time's QX Roman-8.
  auto roman8 = [](std::string iso) {
    EXPECT_EQ(Sys_ConvertCodepage(CHARSET_ISO8859_1, CHARSET_ROMAN8, iso.data(), iso.size()), 0);
    return iso;
  };
  const std::string size_iso = "Gr\366\337e";  // "Größe"
  Start({}, "var name X " + roman8(size_iso) + "\nstop main.PROG 1 10 0 LET A = 1||MAIN\nerror " +
                roman8("Fehler: " + size_iso) + "\nstop main.PROG 1 11 0 LET B = 2||MAIN\n");
  window.Show(true);
  CVariableView* view = window.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Rows().GetItemCount(), 1) << Boxes();
  EXPECT_EQ(view->Rows().GetRowVariable(0)->GetValueText(), size_iso);

  const std::string taken = size_iso + " \351";  // "Größe é"
  struct Case {
    const char* shown;  // in the edit box
    const char* typed;
    bool refused;
    const char* status;
  };
  const Case cases[] = {
      {"Größe", "Größe é", false, "STRING variable name set with new value [Größe é]"},
      {"Größe é", "Größe €", true,
       "STRING variable name does not accept new value [Größe €]: the run-time cannot hold U+20AC."},
      {"Größe é", "© 1", true,
       "STRING variable name does not accept new value [© 1]: the run-time cannot hold U+00A9."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t beeps = sink.beeps.size();
    const std::string log_before = Log();
    view->BeginEdit(0);
    ASSERT_NE(CInPlaceEdit::Current(), nullptr);
    EXPECT_EQ(CInPlaceEdit::Current()->text(), QString::fromUtf8(c.shown));
    CInPlaceEdit::Current()->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(CInPlaceEdit::Current(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return CInPlaceEdit::Current() == nullptr; }, vtest::kEventWaitMs));
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back(), (std::pair<int, std::string>{c.refused ? SK_ERROR : SK_PLAIN, c.status}));
    EXPECT_EQ(sink.beeps.size(), beeps + (c.refused ? 1 : 0));
    if (c.refused) {
      EXPECT_EQ(Log(), log_before);
    } else {
      EXPECT_NE(Log().find("SET_ELEMENT name = " + roman8(taken) + "\n"), std::string::npos) << Log();
    }
    EXPECT_EQ(view->Rows().GetRowVariable(0)->GetValueText(), taken);
  }

  EXPECT_FALSE(StepOver());
  EXPECT_NE(Boxes().find("[Run/Continue] Fehler: Größe"), std::string::npos) << Boxes();
}

}  // namespace
