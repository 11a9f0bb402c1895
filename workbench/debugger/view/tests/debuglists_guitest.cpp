// The list bases, the debug-session list and dialog, and the Breakpoints
// dialog, on a private profile with the recording sink.
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "workbench/debugger/view/breakpointsdlg.h"
#include "workbench/debugger/view/debuglist.h"
#include "workbench/debugger/view/debugsessiondlg.h"
#include "workbench/shell/controls/itemlistview.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/neighbours.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/tests/shelltest.h"

namespace {

class DebugLists : public ::testing::Test {
 protected:
  void SetUp() override {
    Fw_TestQApp();
    // The directory must be set before reg_reset_default_store, so that the reset store writes
    // under dir; ProfileText reads user.reg from that same directory.
    setenv(REG_ENV_DIRECTORY, dir.path().c_str(), 1);
    reg_reset_default_store();
    Cfg_SetProfile(nullptr);
    // Keep the old handler so TearDown can restore it; TearDown undoes SetUp in reverse order.
    previous_ = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
  }
  void TearDown() override {
    Sys_SetAssertHandler(previous_);
    reg_reset_default_store();
    unsetenv(REG_ENV_DIRECTORY);
  }

  // Writes one session straight into the "Debug" list through the config API, under the entry key
  // that Cfg_ListAppendUnique returns; the load test later checks ServerIndex 1 and the false flag
  // through CDebugList.
  static void AddSession(const char* name, const char* command) {
    const std::string e = Cfg_ListAppendUnique("Debug", name);
    Cfg_PutString(e.c_str(), "Command", command);
    Cfg_PutInt(e.c_str(), "ServerIndex", 1);
    Cfg_PutBool(e.c_str(), "HideLocalZazoVADI", false);
  }
  // The user profile's file as the store wrote it.
  std::string ProfileText() const { return vtest::read_file(dir.file("user.reg")); }

  vtest::TempDir dir;
  // Collects the beeps the dialogs raise; GoToNeedsExactlyOneRow reads them.
  RecordingSink sink;
  SysAssertHandler previous_ = nullptr;
};

// A list that has rows before it is set up.
class EarlyRows : public CInfoListCtrl {
 public:
  std::string ItemText(const void*, int) const override { return "row"; }
  // Appends rows that point into records while columns_set_up is still false; rows may be at most
  // 4, the size of records.
  void Fill(int rows) {
    for (int i = 0; i < rows; ++i) AppendRow(&records[i]);
  }
  // Sets the base's columns_set_up flag directly, which is the flag the getters test.
  void SetUp() { columns_set_up = true; }
  int records[4] = {};
};

// Before set-up, GetSelectedIdx gives -1 and GetItemInfo gives null, even with row 1 selected;
// afterwards both see the rows. Index 3 equals the row count of three, so it is out of range like
// -1.
TEST_F(DebugLists, InfoListIsEmptyToCallersUntilSetUp) {
  EarlyRows list;
  list.Fill(3);
  list.topLevelItem(1)->setSelected(true);
  EXPECT_EQ(list.GetSelectedIdx(), -1);
  EXPECT_EQ(list.GetItemInfo(0), nullptr);
  list.SetUp();
  EXPECT_EQ(list.GetSelectedIdx(), 1);
  EXPECT_EQ(list.GetItemInfo(0), &list.records[0]);
  EXPECT_EQ(list.GetItemInfo(3), nullptr);  // the count
  EXPECT_EQ(list.GetItemInfo(-1), nullptr);
}

class CountingView : public CItemListView {
 public:
  CountingView() : CItemListView(nullptr) {}
  int layouts = 0;

 protected:
  // Counts firings in place of doing the layout, so the test sees how many layout steps ran.
  void OnUpdateTimer() override { ++layouts; }
};

// Two ScheduleUpdate calls before the event loop runs fold into one OnUpdateTimer, and nothing
// runs synchronously. The extra processEvents shows no second firing was queued, and a request
// after the step fires again.
TEST_F(DebugLists, SeveralUpdateRequestsGiveOneLayoutStep) {
  CountingView view;
  view.ScheduleUpdate();
  view.ScheduleUpdate();
  EXPECT_EQ(view.layouts, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.layouts == 1; }, vtest::kEventWaitMs)) << view.layouts;
  QCoreApplication::processEvents();
  EXPECT_EQ(view.layouts, 1);
  EXPECT_FALSE(view.UpdatePending());
  view.ScheduleUpdate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.layouts == 2; }, vtest::kEventWaitMs)) << view.layouts;
}

TEST_F(DebugLists, SessionListLoadsSelectsAndSavesTheProfileText) {
  AddSession("Old one", "old");
  AddSession("Second", "second");
  CDebugList list;
  // Before Setup, SaveConfig fails and AddItem refuses with -1.
  EXPECT_FALSE(list.SaveConfig());  // before set-up
  DebugINFO spare;
  EXPECT_EQ(list.AddItem(&spare), -1);
  ASSERT_TRUE(list.Setup());
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(1)->text(0), "Second");
  const auto* second = static_cast<const DebugINFO*>(list.GetItemInfo(1));
  EXPECT_EQ(second->ServerIndex, 1);
  EXPECT_FALSE(second->HideLocalZazoVADI);

  EXPECT_EQ(list.SelectItem(0), 2);
  // Selecting row 1 leaves row 0 unselected, so selection holds one row at a time.
  EXPECT_EQ(list.SelectItem(1), 2);
  EXPECT_EQ(list.GetSelectedIdx(), 1);
  EXPECT_FALSE(list.topLevelItem(0)->isSelected());

  ASSERT_TRUE(list.RemoveItem(0));
  // Fields in order: Description, Command, Environment, StartDirectory, TtyDevice, ServerIndex,
  // AppendCurrentFile, HideLocalZazoVADI, as the saved text below bears out ("Lab run", "prog -x",
  // …, 2, True, False).
  auto* fresh = new DebugINFO{"Lab run", "prog -x", "A=1 B=2", "/srv/lab", "/dev/pts/3", 2, true, false};
  // "Old one" was removed first, so the new entry lands at index 1, after "Second".
  ASSERT_EQ(list.AddItem(fresh), 1);
  ASSERT_TRUE(list.SaveConfig());
  const std::string text = ProfileText();
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica Development Environment\\Debug";
  const size_t from = text.find(key + "]");
  ASSERT_NE(from, std::string::npos) << text;
  // The whole text from the list key on is compared. That covers "Total" as a dword, names
  // numbered from 1, then one key per session with all seven fields, ints as dword and bools as
  // the strings "True"/"False".
  EXPECT_EQ(text.substr(from), key + R"(]
"Total"=dword:00000002
"1"="Second"
"2"="Lab run"

)" + key + R"(\Second]
"Command"="second"
"Environment"=""
"StartDirectory"=""
"TtyDevice"=""
"ServerIndex"=dword:00000001
"AppendCurrentFile"="False"
"HideLocalZazoVADI"="False"

)" + key + R"(\Lab run]
"Command"="prog -x"
"Environment"="A=1 B=2"
"StartDirectory"="/srv/lab"
"TtyDevice"="/dev/pts/3"
"ServerIndex"=dword:00000002
"AppendCurrentFile"="True"
"HideLocalZazoVADI"="False"

)");
}

// SaveConfig fails for a description that matches another ignoring case ("KEPT" against "Kept")
// and for an empty description. In both cases the stored list keeps only "Kept" and its command.
TEST_F(DebugLists, SessionListThatCannotSaveKeepsTheStoredList) {
  AddSession("Kept", "kept");
  CDebugList list;
  ASSERT_TRUE(list.Setup());
  ASSERT_EQ(list.AddItem(new DebugINFO{"KEPT", "", "", "", "", 0, false, true}), 1);  // keys ignore case
  EXPECT_FALSE(list.SaveConfig());
  ASSERT_TRUE(list.RemoveItem(1));
  ASSERT_EQ(list.AddItem(new DebugINFO{}), 1);  // no description
  EXPECT_FALSE(list.SaveConfig());
  EXPECT_EQ(Cfg_ListNames("Debug"), (std::vector<std::string>{"Kept"}));
  EXPECT_EQ(Cfg_GetString(Cfg_ListFind("Debug", "Kept").c_str(), "Command"), "kept");
}

// The combo lists "Local System" first, then each server as "name (title)", even when the title is
// empty. Its index equals ServerIndex, so ServerIndex 2 selects "srv ()".
TEST_F(DebugLists, SessionDialogListsTheServersAndMovesTheMembers) {
  for (auto [name, title] : {std::pair{"prod", "Production"}, std::pair{"srv", ""}}) {
    const std::string e = Cfg_ListAppendUnique("Server", name);
    Cfg_PutString(e.c_str(), "Title", title);
  }
  CDebugSessionDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Debug Session Setup");
  dlg.SetInfo({"Nightly", "prog", "X=1", "/tmp", "/dev/tty", 2, true, false});
  dlg.OnInitDialog();
  QComboBox* combo = dlg.ServerCombo();
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "Local System");
  EXPECT_EQ(combo->itemText(1), "prod (Production)");
  EXPECT_EQ(combo->itemText(2), "srv ()");
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(dlg.Edit(IDC_DEBUG_COMMAND)->text(), "prog");
  EXPECT_TRUE(dlg.Check(IDC_DEBUG_APPEND_FILE)->isChecked());
  EXPECT_FALSE(dlg.Check(IDC_DEBUG_HIDE_CONSOLE)->isChecked());

  dlg.Edit(IDC_DEBUG_DESCRIPTION)->setText("Nightly 2");
  combo->setCurrentIndex(0);
  dlg.Check(IDC_DEBUG_HIDE_CONSOLE)->setChecked(true);
  // Copies the controls back into the info; StartDirectory was not edited and keeps its SetInfo
  // value.
  dlg.UpdateData(true);
  const DebugINFO info = dlg.GetInfo();
  EXPECT_EQ(info.Description, "Nightly 2");
  EXPECT_EQ(info.ServerIndex, 0);
  EXPECT_TRUE(info.HideLocalZazoVADI);
  EXPECT_EQ(info.StartDirectory, "/tmp");

  // Defaults: the local system, the console hidden.
  CDebugSessionDlg blank;
  blank.OnInitDialog();
  EXPECT_EQ(blank.ServerCombo()->currentIndex(), 0);
  EXPECT_TRUE(blank.Check(IDC_DEBUG_HIDE_CONSOLE)->isChecked());
}

// Program documents as the Breakpoints dialog sees them.
class MarkRecorder : public ProgramLink {
 public:
  // The three overrides only count or record calls, so the tests can check what the dialog asked
  // of the program.
  void UpdateBreakpointList() override { ++updates; }
  void DropBreakpointMark(const CfgBreakpoint& bp) override { dropped.push_back(bp.Line); }
  void RefreshBreakpointMarks() override { ++refreshes; }
  int updates = 0;
  int refreshes = 0;
  std::vector<int> dropped;
};

// Three breakpoints built as (list, file, segment, line): a.PROG 3/10, b.PROG 1/20 with text
// "MAIN", and c.PROG 2/30. They reach the dialog only through breakpoints.
class BreakpointsDialog : public DebugLists {
 protected:
  void SetUp() override {
    DebugLists::SetUp();
    new CfgBreakpoint(&breakpoints, "/work/a.PROG", 3, 10);
    (new CfgBreakpoint(&breakpoints, "/work/b.PROG", 1, 20))->SetText("MAIN");
    new CfgBreakpoint(&breakpoints, "/work/c.PROG", 2, 30);
  }
  void Select(CBreakpointsDlg& dlg, std::vector<int> rows) {
    // Clearing first makes rows replace the selection rather than add to it.
    dlg.List()->clearSelection();
    for (int row : rows) dlg.List()->topLevelItem(row)->setSelected(true);
  }

  CfgBreakpoints breakpoints;
  MarkRecorder program;
  std::vector<std::string> topics;
  // Records each help topic the dialog requests.
  std::function<void(const std::string&)> help = [this](const std::string& t) { topics.push_back(t); };
};

// OnInitDialog asks the program to update its list once. The Segment column shows "#" plus the
// segment, unless the breakpoint has text, as "MAIN" does.
TEST_F(BreakpointsDialog, ListsTheStoredBreakpoints) {
  CBreakpointsDlg dlg(breakpoints, program, help);
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(program.updates, 1);
  CBreakpointList* list = dlg.List();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->headerItem()->text(1), "Segment");
  EXPECT_EQ(list->columnWidth(1), 96);
  EXPECT_EQ(list->columnWidth(2), 48);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "#3");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "MAIN");
  EXPECT_EQ(list->topLevelItem(2)->text(2), "30");
  EXPECT_EQ(list->topLevelItem(0)->text(0), "/work/a.PROG");
}

// With two rows selected, Go To beeps with the exclamation icon and the dialog stays open. With
// one row it closes with result IDC_BREAKPOINT_GOTO and exposes that row's file, segment and line.
TEST_F(BreakpointsDialog, GoToNeedsExactlyOneRow) {
  CBreakpointsDlg dlg(breakpoints, program, help);
  dlg.show();
  ASSERT_TRUE(dlg.OnInitDialog());
  Select(dlg, {0, 2});
  QTest::mouseClick(dlg.Button(IDC_BREAKPOINT_GOTO), Qt::LeftButton);
  EXPECT_EQ(sink.beeps, (std::vector<unsigned>{SHELL_MB_ICONEXCLAMATION}));
  EXPECT_TRUE(dlg.isVisible());
  Select(dlg, {2});
  QTest::mouseClick(dlg.Button(IDC_BREAKPOINT_GOTO), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), IDC_BREAKPOINT_GOTO);
  EXPECT_EQ(dlg.m_FileName, "/work/c.PROG");
  EXPECT_EQ(dlg.m_Segment, 2);
  EXPECT_EQ(dlg.m_Line, 30);
}

TEST_F(BreakpointsDialog, RemovingEmptiesTheStoredListAndTheMarks) {
  {
    CBreakpointsDlg dlg(breakpoints, program, help);
    dlg.show();
    ASSERT_TRUE(dlg.OnInitDialog());
    Select(dlg, {0, 2});
    QTest::keyClick(dlg.List(), Qt::Key_Delete);
    EXPECT_EQ(program.dropped, (std::vector<int>{10, 30}));
    ASSERT_EQ(dlg.List()->GetItemCount(), 1);
    EXPECT_EQ(breakpoints.head->Line, 20);
    // Remove All drops the last mark, empties the list, zeroes the count and sets changed.
    QTest::mouseClick(dlg.Button(IDC_BREAKPOINT_REMOVE_ALL), Qt::LeftButton);
    EXPECT_EQ(dlg.List()->GetItemCount(), 0);
    EXPECT_EQ(breakpoints.head, nullptr);
    EXPECT_EQ(breakpoints.num_items, 0);
    EXPECT_TRUE(breakpoints.changed);
    EXPECT_EQ(program.dropped.size(), 3u);
    // F1 and the Help button both request the same topic.
    QTest::keyClick(&dlg, Qt::Key_F1);
    QTest::mouseClick(dlg.Button(IDC_DIALOG_HELP), Qt::LeftButton);
    EXPECT_EQ(topics, (std::vector<std::string>{"HIDD_BREAKPOINTS", "HIDD_BREAKPOINTS"}));
    EXPECT_EQ(program.refreshes, 0);
  }
  // The refresh comes only when the dialog is destroyed at the end of the block, never while it is
  // open.
  EXPECT_EQ(program.refreshes, 1);  // the documents mark again when the list goes
}

}  // namespace
