// The window-free models behind the environment's main window: the status
// bar's panes, message and progress, help topics and requests, the auto-save
// countdown of the document list, and the File menu's texts.
#include <cstdarg>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workbench/framework/fwcommandids.h"
#include "workbench/shell/apphelp.h"
#include "workbench/shell/docid.h"
#include "workbench/shell/filenew.h"
#include "workbench/shell/statusmodel.h"
#include "workbench/base/sysassert.h"

namespace {

// Status_Format takes a va_list, so this wrapper gathers the variadic arguments for it and ends
// the list afterwards.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = Status_Format(format, args);
  va_end(args);
  return s;
}

// Installs the throwing assert handler for each test so failed checks surface as SysAssertError,
// and restores the previous handler in TearDown.
class ThrowingChecks : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = Sys_SetAssertHandler(Sys_ThrowAssertHandler); }
  void TearDown() override { Sys_SetAssertHandler(previous_); }
  SysAssertHandler previous_ = nullptr;
};

// Positions below the range give 0 and positions at or past upper give 100; per this table, 99 of
// 0..100 already shows as 100. In 32 bits, 30000000 * 100 = 3000000000 would overflow.
TEST(StatusModel, PercentagesAreWholeAndComputedIn64Bits) {
  struct Case {
    int64_t pos, lower, upper;
    int percent;
  } cases[] = {
      {0, 0, 100, 0},
      {1, 0, 100, 1},
      {98, 0, 100, 98},
      {99, 0, 100, 100},
      {150, 0, 100, 100},
      {-5, 0, 100, 0},
      {15, 10, 20, 50},
      {10, 10, 20, 0},
      // 30 MB of 40 MB: the product passes 2^31.
      {30000000, 0, 40000000, 75},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusModel::Percent(c.pos, c.lower, c.upper), c.percent) << c.pos;
}

// Over 0..1000 a step returns true only when the whole percentage moves: 9 stays at 0, 10 reaches
// 1, 19 stays at 1 and 999 reaches 100.
TEST(StatusModel, ProgressRepaintsOnlyWhenThePercentageChanges) {
  StatusModel m;
  m.SetMessage(SK_WARNING, "kept");
  // Showing progress blanks the message text and asks for the progress pane.
  m.ShowProgress("Saving", 0, 1000);
  EXPECT_TRUE(m.ProgressShown());
  EXPECT_EQ(m.Message(), "");
  EXPECT_TRUE(m.Requested(SP_PROGRESS_BAR));
  EXPECT_FALSE(m.StepProgress(0));
  EXPECT_FALSE(m.StepProgress(9));  // still 0 %
  EXPECT_TRUE(m.StepProgress(10));
  EXPECT_FALSE(m.StepProgress(19));
  EXPECT_TRUE(m.StepProgress(999));
  EXPECT_EQ(m.LastPercent(), 100);
  // A message ends the progress display; hiding gives the kept text back.
  m.SetMessage(SK_ERROR, "failed");
  EXPECT_FALSE(m.ProgressShown());
  EXPECT_FALSE(m.Requested(SP_PROGRESS_BAR));
  EXPECT_EQ(m.Message(), "failed");
  m.ShowProgress("Loading", 0, 10);
  // An empty text with a 0..0 range hides the progress and shows the earlier message again with
  // its kind.
  m.ShowProgress("", 0, 0);
  EXPECT_EQ(m.Message(), "failed");
  EXPECT_EQ(m.Kind(), SK_ERROR);
  // Clearing the message also resets its kind to plain.
  m.SetMessage(SK_ERROR, "");
  EXPECT_EQ(m.Kind(), SK_PLAIN);
}

TEST_F(ThrowingChecks, PanesAreRebuiltOnceForSeveralChanges) {
  StatusModel m;
  // Six activations mark the panes for a single rebuild; none counts as active until Rebuild runs.
  for (int p : {SP_MESSAGE, SP_OVR, SP_CAP, SP_NUM, SP_NETWORK, SP_RUN}) m.Activate(p, true);
  EXPECT_TRUE(m.RebuildNeeded());
  EXPECT_FALSE(m.IsActive(SP_MESSAGE));
  EXPECT_TRUE(m.Rebuild());
  EXPECT_FALSE(m.Rebuild());
  // SP_NETWORK is the fifth active pane in this order, so its index is 4; an inactive pane such as
  // SP_LINE fails the check.
  EXPECT_EQ(m.PaneIdx(SP_NETWORK), 4);
  EXPECT_THROW(m.PaneIdx(SP_LINE), SysAssertError);
  m.Activate(SP_OVR, true);  // no change, no rebuild
  EXPECT_FALSE(m.RebuildNeeded());
  // A range whose lower end exceeds the upper fails the check.
  EXPECT_THROW(m.ShowProgress("x", 5, 4), SysAssertError);
}

TEST(StatusModel, MessagesAreCutAt8192BytesAndUserTextsStayTexts) {
  std::string big(20000, 'a');
  // 8191 characters plus the terminator fill 8192 bytes.
  EXPECT_EQ(Format("%s", big.c_str()).size(), 8191u);
  // Text passed as an argument is copied as it is; its '%' signs are not read as format
  // directives.
  EXPECT_EQ(Format("%s", "50% of %s"), "50% of %s");
  // A cut never leaves half of a UTF-8 character.
  std::string wide = std::string(8190, 'b') + "\xc3\xa4";
  // 8190 bytes plus the two-byte character make 8192, one past the limit, so the whole character
  // is dropped.
  EXPECT_EQ(Format("%s", wide.c_str()), std::string(8190, 'b'));
}

TEST(AppHelp, TopicsOfIdsAndKeywords) {
  // Ids map to topic names; an unknown id gives TOPIC_NOT_FOUND.
  EXPECT_STREQ(Help_TopicForId(131276), "HIDR_DLGPROPTYPE");
  EXPECT_STREQ(Help_TopicForId(131326), "HIDD_PROP_FILE");
  EXPECT_STREQ(Help_TopicForId(1), "TOPIC_NOT_FOUND");
  // Keyword topics start with Key__ followed by the upper-cased keyword; a null keyword gives
  // Key__NULL.
  EXPECT_EQ(Help_KeywordTopic("line input #"), "Key__LINE_INPUT_");
  EXPECT_EQ(Help_KeywordTopic(nullptr), "Key__NULL");
}

// The help ids are computed from the window kinds and dialogs of the id
// catalogue: each must land on the number the help files were made for.
TEST(AppHelp, EveryHelpIdOfTheCatalogueFindsItsTopic) {
  // Some topics are reached by two ids, such as HIDR_DLGPROPTYPE and HIDD_PROP_FILE.
  const struct {
    unsigned long id;
    const char* topic;
  } cases[] = {
      {131240, "HIDR_MAINFRAME"},     {131241, "HIDR_EDITTYPE"},
      {131284, "HIDR_DLGEDITTYPE"},   {131245, "HIDR_EXPLORETYPE"},
      {131273, "HIDR_OUTPUTTYPE"},    {131275, "HIDR_VARIABLETYPE"},
      {131277, "HIDR_CALLSTACKTYPE"}, {131276, "HIDR_DLGPROPTYPE"},
      {131325, "HIDR_DLGPROPTYPE"},   {131286, "HIDR_DLGPALETTYPE"},
      {131172, "HIDD_ABOUTBOX"},      {131315, "HIDD_PRINT_PAGE_SETUP"},
      {131270, "HIDD_FIND"},          {131260, "HIDD_REPLACE"},
      {131178, "HIDD_PROP_GENERAL"},  {131180, "HIDD_PROP_SERVER"},
      {131269, "HIDD_PROP_DEBUG"},    {131272, "HIDD_PROP_EDIT"},
      {131278, "HIDD_PROP_FILE"},     {131326, "HIDD_PROP_FILE"},
      {131283, "HIDD_PROP_HELP"},     {131308, "HIDD_PROP_PROGRAM"},
      {131316, "HIDD_PROP_PASSWD"},   {131321, "HIDD_PROP_ENV"},
      {131323, "HIDD_PROP_PLUGIN"},   {131247, "HIDD_SERVER_SETUP"},
      {131287, "HIDD_DEBUG_SETUP"},   {131317, "HIDD_PASSWD_SETUP"},
      {131322, "HIDD_ENV_SETUP"},     {131324, "HIDD_PLUGIN_INFO"},
      {131306, "HIDD_BREAKPOINTS"},   {131307, "HIDD_LINEDRAW"},
      {131318, "HIDD_PASSWD_ENTER"},  {131319, "HIDD_PASSWD_ADDTOLIST"},
      {131320, "HIDD_PASSWD_CHANGE"},
  };
  for (const auto& c : cases) EXPECT_STREQ(Help_TopicForId(c.id), c.topic) << c.id;
  // A window's help id is its kind's; kind 0 is the main frame.
  EXPECT_EQ(Help_IdForWindow(IDR_EDITTYPE), 131241u);
  EXPECT_EQ(Help_IdForWindow(0), 131240u);
}

class RecordingHelp : public HelpSink {
 public:
  // Takes over as the help sink for its lifetime and puts back the previous sink when destroyed,
  // recording each request as base|topic.
  explicit RecordingHelp(AppHelp& help) : help_(help) { previous_ = help_.SetSink(this); }
  ~RecordingHelp() override { help_.SetSink(previous_); }
  void show(const std::string& base, const std::string& topic) override { shown.push_back(base + "|" + topic); }
  std::vector<std::string> shown;

 private:
  AppHelp& help_;
  HelpSink* previous_;
};

TEST(AppHelp, RequestsAreSuppressedRepeatedOrWithoutABase) {
  AppHelp help;
  RecordingHelp sink(help);
  // An empty base shows nothing.
  EXPECT_FALSE(help.CallHelp("", "CONTENTS", 0));
  EXPECT_TRUE(help.ShowHelp("http://h/", "HIDD_FIND", 5000));
  // An explicit request suppresses the framework's until the next idle time.
  EXPECT_FALSE(help.WinHelp("http://h/", 131276, 1, 9000));
  // OnIdle lifts the suppression that the explicit ShowHelp set.
  help.OnIdle();
  EXPECT_TRUE(help.WinHelp("http://h/", 131276, 1, 9000));
  EXPECT_FALSE(help.WinHelp("http://h/", 131276, 8, 9500));  // same topic within a second
  // At 10000, a full 1000 after the last shown request at 9000, the same topic shows again.
  EXPECT_TRUE(help.WinHelp("http://h/", 131276, 8, 10000));
  // Command 3 asks for CONTENTS, per the expected list, so a different topic is shown only 100
  // after the last.
  EXPECT_TRUE(help.WinHelp("http://h/", 131276, 3, 10100));
  EXPECT_TRUE(help.ShowKeywordHelp("http://h/", "print", 10200));
  EXPECT_EQ(sink.shown,
            (std::vector<std::string>{"http://h/|HIDD_FIND", "http://h/|HIDR_DLGPROPTYPE", "http://h/|HIDR_DLGPROPTYPE",
                                      "http://h/|CONTENTS", "http://h/|Key__PRINT"}));
}

// Counts its saves; during a save it reads its own countdown and ticks the list again to show that
// a nested tick leaves it alone.
class FakeDoc : public AutoSaveDoc {
 public:
  bool NeedsAutoSave() override { return dirty; }
  void OnAutoSave() override {
    ++saves;
    if (list != nullptr) {
      interval_seen = list->Find(this)->interval;
      list->Tick();  // a tick during the save skips this document
    }
  }
  bool dirty = true;
  int saves = 0;
  DocIdList* list = nullptr;
  int interval_seen = -1;
};

TEST(DocIdList, AutoSaveComesAfterIntervalTimesSixTicks) {
  DocIdList list;
  FakeDoc a, b;
  // Interval 1 means six ticks: six ticks save nothing and the seventh saves.
  list.GetDocID(&a)->SetAutoSaveInterval(1);  // 6 ticks
  list.GetDocID(&b);                          // interval 0: never
  // GetDocID gives the same record for a known document; the first registered heads the list and b
  // is appended at the tail.
  EXPECT_EQ(list.GetDocID(&a), list.doc_head);
  EXPECT_EQ(list.doc_tail->doc_link, &b);
  a.list = &list;
  for (int i = 0; i < 6; ++i) list.Tick();
  EXPECT_EQ(a.saves, 0);
  list.Tick();
  EXPECT_EQ(a.saves, 1);
  // The countdown reads 0 while OnAutoSave runs.
  EXPECT_EQ(a.interval_seen, 0);
  EXPECT_EQ(b.saves, 0);
  // A document without changes starts a full interval again.
  for (int i = 0; i < 5; ++i) list.Tick();
  // A tick that finds no changes restarts the count, so six more ticks save nothing and the next
  // one saves.
  a.dirty = false;
  list.Tick();
  a.dirty = true;
  for (int i = 0; i < 6; ++i) list.Tick();
  EXPECT_EQ(a.saves, 1);
  list.Tick();
  EXPECT_EQ(a.saves, 2);
  // Removing the head makes b's record the head with no predecessor.
  list.Remove(&a);
  EXPECT_EQ(list.doc_head->doc_link, &b);
  EXPECT_EQ(list.doc_head->prev, nullptr);
}

TEST_F(ThrowingChecks, FileNewListsTheDefaultKindFirst) {
  // The default mode comes first, then the other modes in ascending order.
  auto items = FileNew_MenuItems(4, {});
  std::vector<int> modes;
  for (const auto& i : items) modes.push_back(i.mode);
  EXPECT_EQ(modes, (std::vector<int>{4, 0, 1, 2, 3, 5, 6}));
  EXPECT_EQ(items[0].id, 57696);
  EXPECT_EQ(items[0].text, "Text File (CR-LF line separators)");
  EXPECT_EQ(items[2].id, 57697);
  // A plug-in kind comes last, after a separator whose id is 0.
  auto with_plugin = FileNew_MenuItems(1, {"Dialog File"});
  EXPECT_EQ(with_plugin.back().text, "Dialog File");
  EXPECT_EQ(with_plugin.back().id, 57702);
  EXPECT_EQ(with_plugin[with_plugin.size() - 2].id, 0);
  // Mode 9 is outside the known kinds and fails the check.
  EXPECT_THROW(FileNew_MenuItems(9, {}), SysAssertError);
}

TEST(FileMenu, AmpersandsOfRecentFilesAreDoubled) {
  // A single '&' marks a menu mnemonic, so ampersands in the path are doubled while the number
  // keeps its own.
  EXPECT_EQ(FileMru_MenuText(1, "/home/a&b/x.q"), "&1 /home/a&&b/x.q");
  EXPECT_EQ(FileMru_MenuText(16, "plain"), "&16 plain");
}

}  // namespace
