/*
 * Tests the settings records kept in the registry-style store: loading an older profile with its
 * migration, saving and reading back each record, and the helpers the records carry for indent
 * stops, auto-save names, command words, colours, help URLs and window placements. Each test reads
 * the store through helpers such as has_key, has_value and the Cfg_ accessors. CfgSettings::Load
 * takes the screen width and height, which decide whether saved layouts survive. Failed writes are
 * observed through a RecordingSink, which collects the debug text and the boxes. Diag_Reset is
 * called ahead of the loads and saves whose reports a test counts.
 */
#include "workbench/base/settings/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "platform/installdir.h"
#include "platform/registry.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/findutil.h"
#include "workbench/base/settings/tests/settingstest.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"

namespace {

// Adds nothing to SettingsTest; it only gives these tests their group name.
class Config : public SettingsTest {};

// Loads the version 9 fixture at 1280×1024, then checks three things: every migrated value reads
// back, the old value names are gone from the store, and a second Load does not migrate again.
TEST_F(Config, OldProfileMigratesToVersion11WithEverySettingReadBack) {
  use_fixture("profile-v9.reg");
  CfgSettings cfg;
  cfg.Load(1280, 1024);

  // Load records version 11 in the Configuration key, and the second Load at the end of the test
  // finds it there.
  EXPECT_EQ(Cfg_GetInt("Configuration", "Version"), 11);

  const CfgGeneral& g = cfg.General;
  EXPECT_EQ(g.flags & CfgGeneral::AutoSave, 0u);
  EXPECT_EQ(g.NewFileMode, CfgFileMode_Text_LF);
  EXPECT_EQ(g.Codepage, 1);
  EXPECT_EQ(g.AutoSaveLocation, "/var/tmp/autosave");
  EXPECT_EQ(g.AutoSaveTimeout, 12);

  // The shared editor settings went into both kinds of file.
  const CfgEditItem& prog = cfg.Edit.items[0];
  const CfgEditItem& text = cfg.Edit.items[1];
  // Only the program-file item carries UseEnhancements; the text-file item gets the other shared
  // flags alone.
  EXPECT_EQ(prog.flags,
            CfgEditItem::Overwrite | CfgEditItem::LineWrap | CfgEditItem::AutoIndent | CfgEditItem::UseEnhancements);
  EXPECT_EQ(text.flags, CfgEditItem::Overwrite | CfgEditItem::LineWrap | CfgEditItem::AutoIndent);
  for (const CfgEditItem* item : {&prog, &text}) {
    EXPECT_EQ(item->InsertCursorShape, CfgCursor_Underline);
    EXPECT_EQ(item->OverwriteCursorShape, CfgCursor_Caret);
    EXPECT_EQ(item->TabSize, 4u);
    EXPECT_EQ(item->IndentSize, 6u);
  }
  // The shared TabSize value must be gone from Settings\Edit once the two items hold it.
  EXPECT_FALSE(has_value("Settings\\Edit", "TabSize"));

  // SyntaxCheck and SyntaxColoring moved to the Program record.
  EXPECT_EQ(cfg.Program.options, CfgProgram::AutoIndent | CfgProgram::ReIndent);
  EXPECT_EQ(cfg.Program.StartLine, 100);
  EXPECT_EQ(cfg.Program.LineIncrement, 10);
  EXPECT_FALSE(has_value("Settings\\General", "SyntaxCheck"));
  EXPECT_FALSE(has_value("Settings\\General", "ReloadWorkspace"));
  EXPECT_FALSE(has_value("Settings\\Colors", "SyntaxColoring"));

  EXPECT_EQ(cfg.Debug.CurrentSession, 2);

  // A default-constructed CfgColors supplies the expected values for all but two entries: the
  // foreground of entry 4 and the background of entry 0, which the fixture changed.
  CfgColors defaults;
  for (int i = 0; i < CfgTotalColors; ++i) {
    CfgColor fg = i == 4 ? Cfg_RGB(0, 100, 0) : defaults.entries[i].fg;
    CfgColor bg = i == 0 ? Cfg_RGB(250, 250, 240) : defaults.entries[i].bg;
    EXPECT_EQ(cfg.Colors.entries[i].fg, fg) << i;
    EXPECT_EQ(cfg.Colors.entries[i].bg, bg) << i;
  }
  // These two old value names have to be removed, not kept beside the values written in their
  // place.
  EXPECT_FALSE(has_value("Settings\\Colors", "FgColor_INVERSE_TEXT"));
  EXPECT_FALSE(has_value("Settings\\Colors", "BgColor_HALFBRIGHT_TEXT"));

  // Help settings left the profile for the installation key.
  EXPECT_EQ(cfg.Help.ConfigLocation, "C:/Varnica/html/yqhelp.cfg");
  EXPECT_EQ(cfg.Help.ConfigURL, "http://manuals.example/varnica");
  EXPECT_FALSE(has_key("Settings\\Help"));
  std::string url;
  // The help URL now lives under the machine hive's installation key, where reg_get_string must
  // find it.
  EXPECT_EQ(reg_get_string(store(), REG_HIVE_MACHINE, INSTALL_KEY "\\Manuals", "URL", &url), REG_OK);

  const CfgPageSetup& p = cfg.PageSetup;
  EXPECT_EQ(p.flags, CfgPageSetup::BoldFont | CfgPageSetup::LineNumbers);
  EXPECT_EQ(p.PageHeader, "&F - &D");
  EXPECT_EQ(p.PageFooter, "Page &P");
  EXPECT_EQ(p.LeftMargin, 150);
  EXPECT_EQ(p.RightMargin, 160);
  EXPECT_EQ(p.TopMargin, 170);
  EXPECT_EQ(p.BottomMargin, 180);
  EXPECT_EQ(p.FontSize, 90);

  // Layouts of bars and windows are dropped; the bar loop stops at the
  // first bar without an id.
  for (int i = 0; i < CfgTotalWindows; ++i) EXPECT_FALSE(cfg.WindowPositions.entries[i].valid) << i;
  EXPECT_FALSE(has_key("WindowPositions"));
  EXPECT_FALSE(has_key("ToolBars-Summary"));
  EXPECT_FALSE(has_key("ToolBars-Bar0"));
  EXPECT_FALSE(has_key("ToolBars-Bar1"));
  EXPECT_TRUE(has_key("ToolBars-Bar2"));

  EXPECT_FALSE(has_key("Recent File List"));
  EXPECT_FALSE(has_key("Settings\\Debug"));
  // Under Server\prod both old password values give way to SecurePswd, while under
  // Passwords\Payroll the PswdMD5 value is kept and only Password goes.
  EXPECT_FALSE(has_value("Server\\prod", "Password"));
  EXPECT_FALSE(has_value("Server\\prod", "PswdMD5"));
  EXPECT_EQ(Cfg_GetString("Server\\prod", "SecurePswd"), "00ff");
  EXPECT_EQ(Cfg_GetString("Passwords\\Payroll", "PswdMD5"), "5f933566e6a228758725650790720349");
  EXPECT_FALSE(has_value("Passwords\\Payroll", "Password"));
  EXPECT_EQ(Cfg_GetString("Diagnostics", "LogFlags"), "Q5");
  EXPECT_TRUE(has_value("Diagnostics", "LogFile"));

  // A second start runs no migration of the layout.
  Cfg_ListAppend("Recent File List", "/new/b.prog");
  CfgSettings again;
  again.Load(1280, 1024);
  EXPECT_EQ(Cfg_ListTotal("Recent File List"), 1);
  EXPECT_FALSE(again.General.differs(cfg.General));
  EXPECT_FALSE(again.Edit.differs(cfg.Edit));
}

TEST_F(Config, MigrationKeepsTheUsersHelpFileOverAnInstalledHtmlDirectory) {
  // The installation has an html directory, so the help file lookup finds
  // a file there before anything is configured.
  vtest::TempDir install;
  // Lays out an installation with html/yqhelp.cfg and points BaseDirectory at it, so
  // Sys_GetHelpConfigFile returns the installed file before any migration.
  ASSERT_EQ(mkdir(install.file("html").c_str(), 0755), 0);
  vtest::write_file(install.file("html/yqhelp.cfg"), "");
  ASSERT_EQ(
      reg_set_string(store(), REG_HIVE_MACHINE, INSTALL_KEY "\\Directories", "BaseDirectory", install.path().c_str()),
      REG_OK);
  ASSERT_EQ(std::string(Sys_GetHelpConfigFile()), install.file("html/yqhelp.cfg"));

  use_fixture("profile-v9.reg");
  CfgSettings cfg;
  cfg.Load(1280, 1024);
  // After migration the lookup returns the location the profile held, not the installed file.
  EXPECT_EQ(cfg.Help.ConfigLocation, "C:/Varnica/html/yqhelp.cfg");
  EXPECT_EQ(std::string(Sys_GetHelpConfigFile()), "C:/Varnica/html/yqhelp.cfg");
  EXPECT_FALSE(has_key("Settings\\Help"));

  // A help file configured already stays as it is.
  Cfg_PutInt("Configuration", "Version", 9);
  Cfg_PutString("Settings\\Help", "ConfigLocation", "/old/yqhelp.cfg");
  CfgSettings again;
  again.Load(1280, 1024);
  EXPECT_EQ(again.Help.ConfigLocation, "C:/Varnica/html/yqhelp.cfg");
}

TEST_F(Config, DamagedProfileKeepsDefaultsAndIsNeverOverwritten) {
  const std::string damaged =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica Development Environment"
      "\\Settings\\General]\n\"AutoSaveTimeout\"=dword:zz\n";
  // The value dword:zz cannot be parsed, so Load keeps the defaults: 5 for AutoSaveTimeout and 3
  // for the program item's TabSize.
  vtest::write_file(dir.file("user.reg"), damaged);
  RecordingSink sink;
  Diag_Reset();
  CfgSettings cfg;
  cfg.Load(1024, 768);
  EXPECT_EQ(cfg.General.AutoSaveTimeout, 5);
  EXPECT_EQ(cfg.Edit.items[0].TabSize, 3u);
  // Marking General modified makes Save write, so the failing path runs even though no value
  // changed.
  cfg.General.modified = 1;
  cfg.General.Save();
  // The failed save must leave the file byte for byte as written.
  EXPECT_EQ(vtest::read_file(dir.file("user.reg")), damaged);
  EXPECT_NE(sink.debug.find("Settings could not be saved: "), std::string::npos);
  EXPECT_NE(sink.debug.find("user.reg: line 4"), std::string::npos) << sink.debug;
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text.rfind("Settings could not be saved:\n", 0), 0u) << sink.boxes[0].text;
}

// Settings that cannot be written (a read-only profile) are told to the
// user in a box, not only on standard error: once, however many values the
// save writes, and again after a save worked in between.
TEST_F(Config, AProfileThatCannotBeWrittenIsToldOncePerFailure) {
  RecordingSink sink;
  Diag_Reset();
  CfgSettings cfg;
  cfg.Load(1024, 768);
  // Makes the user hive read-only, so General.Save and the two puts after it all fail, yet only
  // the first of the three failures opens a box.
  reg_set_writable(reg_default_store(), REG_HIVE_USER, false);
  cfg.General.modified = 1;
  cfg.General.Save();
  Cfg_PutString("Settings\\General", "Other", "x");
  Cfg_PutInt("Settings\\General", "Third", 3);
  ASSERT_EQ(sink.boxes.size(), 1u) << sink.boxes[1].caption << ": " << sink.boxes[1].text;
  EXPECT_EQ(sink.boxes[0].caption, "Settings Not Saved");
  EXPECT_EQ(sink.boxes[0].text.rfind("Settings could not be saved:\n", 0), 0u) << sink.boxes[0].text;
  EXPECT_NE(sink.boxes[0].style & SHELL_MB_ICONSTOP, 0u);
  // A save that works in between resets the report, so the failing put that follows gives a second
  // box.
  reg_set_writable(reg_default_store(), REG_HIVE_USER, true);
  cfg.General.modified = 1;
  cfg.General.Save();
  EXPECT_EQ(sink.boxes.size(), 1u);
  reg_set_writable(reg_default_store(), REG_HIVE_USER, false);
  Cfg_PutInt("Settings\\General", "Third", 4);
  EXPECT_EQ(sink.boxes.size(), 2u);
  // Ends with the hive writable again and one more save that works.
  reg_set_writable(reg_default_store(), REG_HIVE_USER, true);
  cfg.General.modified = 1;
  cfg.General.Save();
}

// A list entry that no key can be named after (a file named "x<LF>y" among
// the recent files, a history text or a breakpoint's file with a line
// feed) is written and written again without a word: the sub-key of an old
// entry that a rewrite deletes cannot exist. A write that does fail names
// its reason.
TEST_F(Config, ANameNoKeyCanHoldIsWrittenWithoutAWordAndAFailureNamesItsReason) {
  RecordingSink sink;
  Diag_Reset();
  const std::string odd = "/tmp/x\ny";
  CfgMruFiles mru;
  FindHistory history("FindHistory");
  CfgBreakpoints breakpoints;
  // Each round adds a new entry to all three lists and saves them. The second and third rounds
  // therefore rewrite lists that already hold entries with a line feed.
  for (int round = 0; round < 3; ++round) {
    mru.AddFile((odd + std::to_string(round)).c_str());
    mru.Save();
    history.AddText((odd + std::to_string(round)).c_str());
    history.Save();
    new CfgBreakpoint(&breakpoints, odd.c_str(), 0, static_cast<uint16_t>(10 + round));
    breakpoints.SetModified(true);
    breakpoints.Save();
  }
  EXPECT_TRUE(sink.boxes.empty()) << sink.boxes[0].text;
  CfgMruFiles back;
  back.Load();
  // Reading the recent files back must give the same items, line feeds included.
  EXPECT_EQ(back.files.Items(), mru.files.Items());
  EXPECT_EQ(Cfg_ListTotal("Breakpoints"), 3);

  // A value name with a line feed is refused by the store. The box names the key and the value,
  // with the feed shown as \x0a.
  Cfg_PutString("Settings\\General", "bad\nname", "x");
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text,
            "Settings could not be saved:\ninvalid key or value name: Software\\Orvantis\\QX Varnica Development "
            "Environment\\Settings\\General \"bad\\x0aname\"");
}

// An old profile whose file the store refuses to write: the migration of a
// long server list fails on every value, and the log says so once.
TEST_F(Config, MigrationIntoARefusingProfileIsReportedOnce) {
  // Builds a version 9 hive with 40 servers, each with a plain Password, so that migration writes
  // once per server. Total is 0x28, matching the 40 entries written after it. The bad dword at the
  // end makes the store refuse the whole file.
  const std::string root = "[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica Development Environment";
  std::string hive = "REGEDIT4\n\n" + root + "\\Configuration]\n\"Version\"=dword:00000009\n\n" + root +
                     "\\Server]\n\"Total\"=dword:00000028\n";
  for (int i = 1; i <= 40; ++i) hive += "\"" + std::to_string(i) + "\"=\"host" + std::to_string(i) + "\"\n";
  for (int i = 1; i <= 40; ++i)
    hive += "\n" + root + "\\Server\\host" + std::to_string(i) + "]\n\"Password\"=\"secret\"\n";
  hive += "\n" + root + "\\Settings\\General]\n\"AutoSaveTimeout\"=dword:zz\n";
  vtest::write_file(dir.file("user.reg"), hive);
  RecordingSink sink;
  Diag_Reset();
  CfgSettings cfg;
  cfg.Load(1024, 768);
  // The file stays unchanged and one box is shown. The loop counts the report line in the debug
  // text, which may appear at most once.
  EXPECT_EQ(vtest::read_file(dir.file("user.reg")), hive);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Settings Not Saved");
  const std::string line = "Settings could not be saved:";
  size_t reports = 0;
  for (size_t at = sink.debug.find(line); at != std::string::npos; at = sink.debug.find(line, at + 1)) ++reports;
  EXPECT_LE(reports, 1u) << sink.debug;
}

TEST_F(Config, SmallerScreenDropsLayoutsLargerOnlyRecordsIt) {
  Cfg_PutInt("Configuration", "Version", 11);
  // The recorded resolution, 1600×1200, is what the first Load compares against.
  Cfg_PutPair("Configuration", "ScreenResolution", 1600, 1200);
  CfgPlacement placement;
  placement.length = sizeof placement;
  placement.showCmd = 1;
  placement.rcNormalPosition = {10, 20, 800, 600};
  Cfg_PutPlacement("WindowPositions", "OutputWindow", placement);
  Cfg_PutInt("ToolBars-Summary", "Bars", 1);

  CfgSettings larger;
  // Neither side of 1920×1200 is smaller, so the placement and the bar layout stay and the new
  // resolution is recorded.
  larger.Load(1920, 1200);
  EXPECT_TRUE(larger.WindowPositions.entries[CfgWnd_OutputWindow].valid);
  EXPECT_EQ(larger.WindowPositions.entries[CfgWnd_OutputWindow].placement.rcNormalPosition.right, 800);
  EXPECT_TRUE(has_key("ToolBars-Summary"));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(Cfg_GetPair("Configuration", "ScreenResolution", &w, &h));
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1200);

  CfgSettings smaller;
  // Against the 1920×1200 just recorded, a height of 1080 is lower, so Load drops the window
  // positions and the toolbar keys.
  smaller.Load(1920, 1080);
  EXPECT_FALSE(smaller.WindowPositions.entries[CfgWnd_OutputWindow].valid);
  EXPECT_FALSE(has_key("ToolBars-Summary"));
  EXPECT_FALSE(has_key("WindowPositions"));
}

TEST_F(Config, EveryRecordSavesAndLoadsBack) {
  CfgSettings cfg;
  cfg.Load(800, 600);
  cfg.General.flags = 0;
  cfg.General.NewFileMode = CfgFileMode_PlugIn;
  cfg.General.Codepage = 1;
  cfg.General.AutoSaveLocation = "/srv/auto";
  cfg.General.AutoSaveTimeout = 30;
  cfg.Edit.items[0].flags = CfgEditItem::LineWrap;
  cfg.Edit.items[0].InsertCursorShape = CfgCursor_Block;
  cfg.Edit.items[1].TabSize = 2;
  cfg.Edit.items[1].IndentSize = 5;
  cfg.Program.options = CfgProgram::SpaceDepend | CfgProgram::ShowLineNumber;
  cfg.Program.StartLine = 10;
  cfg.Program.LineIncrement = 5;
  cfg.Debug.CurrentSession = 3;
  cfg.Colors.entries[12].fg = Cfg_RGB(1, 2, 3);
  cfg.Colors.entries[13].bg = Cfg_RGB(200, 100, 50);
  cfg.PageSetup.flags = CfgPageSetup::LineNumbers;
  cfg.PageSetup.PageHeader = "&F";
  cfg.PageSetup.LeftMargin = 250;
  cfg.PageSetup.FontSize = 120;
  cfg.WindowPositions.entries[CfgWnd_MainFrame].valid = 1;
  // The placement must carry its own size; Cfg_PutPlacement fails a check on any other length, as
  // WindowPlacementsSaveAndRestore shows.
  cfg.WindowPositions.entries[CfgWnd_MainFrame].placement.length = sizeof(CfgPlacement);
  // Negative coordinates must survive the round trip unchanged.
  cfg.WindowPositions.entries[CfgWnd_MainFrame].placement.ptMinPosition = {-32000, -32000};
  cfg.WindowPositions.entries[CfgWnd_MainFrame].placement.rcNormalPosition = {-5, 0, 1024, 768};

  // Nothing is written for records that were not changed.
  cfg.General.Save();
  EXPECT_FALSE(has_key("Settings\\General"));

  // SetModified(true) marks every record, so each Save below writes.
  cfg.SetModified(true);
  cfg.General.Save();
  cfg.Edit.Save();
  cfg.Program.Save();
  cfg.Debug.Save();
  cfg.Colors.Save();
  cfg.PageSetup.Save();
  cfg.WindowPositions.Save();
  // Flags are stored as words that differ by value: True for ShowLineNumber, On for SpaceDepend.
  // Enums are stored by name and colours as "r,g,b".
  EXPECT_EQ(Cfg_GetString("Settings\\Program", "ShowLineNumber"), "True");
  EXPECT_EQ(Cfg_GetString("Settings\\Program", "SpaceDepend"), "On");
  EXPECT_EQ(Cfg_GetString("Settings\\Edit\\ProgramFiles", "UseEnhancements"), "False");
  EXPECT_EQ(Cfg_GetString("Settings\\General", "NewFileMode"), "Plug-In");
  EXPECT_EQ(Cfg_GetString("Settings\\Colors", "FgColor_STRING"), "1,2,3");

  CfgSettings back;
  back.Load(800, 600);
  EXPECT_FALSE(back.General.differs(cfg.General));
  EXPECT_FALSE(back.Edit.differs(cfg.Edit));
  EXPECT_FALSE(back.Program.differs(cfg.Program));
  EXPECT_FALSE(back.Debug.differs(cfg.Debug));
  EXPECT_FALSE(back.Colors.differs(cfg.Colors));
  EXPECT_FALSE(back.PageSetup.differs(cfg.PageSetup));
  const CfgWindowPos& main = back.WindowPositions.entries[CfgWnd_MainFrame];
  ASSERT_TRUE(main.valid);
  EXPECT_EQ(main.placement.length, sizeof(CfgPlacement));
  EXPECT_EQ(main.placement.ptMinPosition.x, -32000);
  EXPECT_EQ(main.placement.rcNormalPosition.left, -5);
  EXPECT_EQ(main.placement.rcNormalPosition.bottom, 768);
  // FindDialog was never set, so it stays invalid after the load.
  EXPECT_FALSE(back.WindowPositions.entries[CfgWnd_FindDialog].valid);
}

TEST_F(Config, EnumerationNamesIgnoreCaseAndUnknownNamesGiveTheFirst) {
  struct Case {
    const char* stored;
    int expected;
  };
  // Names match regardless of case, and "plug-in" maps to 100. The empty case deletes the value
  // instead, and Load then leaves 3.
  const Case cases[] = {{"text_lf", 5}, {"TEXT_CRLF", 4}, {"Binary", 0}, {"plug-in", 100}, {"", 3}};
  for (const Case& c : cases) {
    if (*c.stored)
      Cfg_PutString("Settings\\General", "NewFileMode", c.stored);
    else
      Cfg_DeleteValue("Settings\\General", "NewFileMode");
    CfgGeneral g;
    g.Load();
    EXPECT_EQ(g.NewFileMode, c.expected) << c.stored;
  }
  // A number the table lacks, 7, fails a check; EXPECT_THROW relies on a throwing assert handler
  // being installed.
  EXPECT_THROW(Cfg_PutEnum("S", "k", CfgFileModeTable, 7), SysAssertError);
}

TEST_F(Config, IndentStops) {
  // With the constructor's 3 and 10, stops fall at column 9 and then 12, counted from 0. PrevStop
  // below the first stop gives 0.
  CfgEditItem item("ProgramFiles", 0, 3, 10);
  EXPECT_EQ(item.NextStop(0), 9u);
  EXPECT_EQ(item.NextStop(9), 12u);
  EXPECT_EQ(item.NextStop(10), 12u);
  EXPECT_EQ(item.PrevStop(12), 9u);
  EXPECT_EQ(item.PrevStop(13), 12u);
  EXPECT_EQ(item.PrevStop(9), 0u);
  uint32_t n = 0;
  // GetIndentBlanks returns the blanks up to the next stop and their count: from 10 to 12 gives 2,
  // from 4 to 9 gives 5.
  EXPECT_STREQ(item.GetIndentBlanks(10, &n), "  ");
  EXPECT_EQ(n, 2u);
  EXPECT_STREQ(item.GetIndentBlanks(4, &n), "     ");
  EXPECT_EQ(n, 5u);

  // With zeros, NextStop stays where it is and no blanks are returned.
  CfgEditItem flat("TextFiles", 0, 0, 0);
  EXPECT_EQ(flat.NextStop(7), 7u);
  EXPECT_EQ(flat.PrevStop(7), 0u);
  EXPECT_STREQ(flat.GetIndentBlanks(7, &n), "");
  EXPECT_EQ(n, 0u);

  // A null name fails a check when Load runs.
  CfgEditItem nameless(nullptr, 0, 8, 0);
  EXPECT_THROW(nameless.Load(), SysAssertError);
}

TEST_F(Config, AutoSaveFileNames) {
  CfgGeneral g;
  g.AutoSaveLocation = "C:/TMP";
  // Without a source name the file is called NewFile, and the identity is written in upper-case
  // hex, so 0x1a2b gives 1A2B.
  EXPECT_EQ(g.GetAutoSaveFile(nullptr, 0x1a2b), "C:/TMP/NewFile.1A2B.AutoSave");
  EXPECT_EQ(g.GetAutoSaveFile("D:/src/main.prog", 7), "C:/TMP/main.prog.7.AutoSave");
  // A trailing dot on the name is dropped, and a location ending in / gets no second slash.
  EXPECT_EQ(g.GetAutoSaveFile("/src/dot.", 7), "C:/TMP/dot.7.AutoSave");
  g.AutoSaveLocation = "/tmp/";
  EXPECT_EQ(g.GetAutoSaveFile("", 1), "/tmp/NewFile.1.AutoSave");
  // With no location, no name is made.
  g.AutoSaveLocation.clear();
  EXPECT_EQ(g.GetAutoSaveFile("x", 1), "");

  // Identities are random, not counted: no one can foresee the next name.
  unsigned long a = CfgGeneral::NewDocumentIdentity();
  unsigned long b = CfgGeneral::NewDocumentIdentity();
  EXPECT_NE(a, b);
  EXPECT_NE(b, a + 1);
  EXPECT_GT(a | b, 0xFFFFFFFFul);  // both below 2^32 by chance: one time in 2^64
}

// Auto-save copies go to TMP, else TEMP; with neither, not to the folder
// every user shares (TMPDIR, /tmp) but to a folder of the user's own, made
// private to the user.
TEST_F(Config, TemporaryDirectoryDefault) {
  // Saves TMPDIR and XDG_STATE_HOME so that the end of the test can put them back or unset them.
  struct Kept {
    const char* name;
    std::string value;
    bool set;
  } kept[] = {{"TMPDIR", "", false}, {"XDG_STATE_HOME", "", false}};
  for (Kept& k : kept)
    if (const char* v = getenv(k.name)) k.value = v, k.set = true;
  vtest::TempDir state;
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  // TMPDIR is set throughout to show it is not used, not even as the last fallback.
  setenv("TMPDIR", "/scratch", 1);
  setenv("TMP", "/tmp//auto/", 1);  // in the normal form of the file access layer
  EXPECT_EQ(CfgGeneral().AutoSaveLocation, "/tmp/auto");
  unsetenv("TMP");
  setenv("TEMP", "/var/tmp", 1);
  EXPECT_EQ(CfgGeneral().AutoSaveLocation, "/var/tmp");
  unsetenv("TEMP");
  // With neither TMP nor TEMP set, the default is a folder under XDG_STATE_HOME.
  const std::string own = state.path() + "/varnica/AutoSave";
  EXPECT_EQ(CfgGeneral().AutoSaveLocation, own);
  // Load creates that folder with mode 0700 and turns auto-save on.
  CfgSettings fresh;
  fresh.Load(1280, 1024);
  EXPECT_EQ(fresh.General.AutoSaveLocation, own);
  EXPECT_NE(fresh.General.flags & CfgGeneral::AutoSave, 0u);
  struct stat st {};
  ASSERT_EQ(stat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const Kept& k : kept)
    if (k.set)
      setenv(k.name, k.value.c_str(), 1);
    else
      unsetenv(k.name);
}

TEST_F(Config, SplitWordsAndEnvironmentBlock) {
  CfgDebug d;
  // The rules under test: double quotes group words, adjacent single-quoted parts join ('it''s'
  // gives its), a backslash keeps the next character, and "" yields an empty word. That makes six
  // words in all.
  d.SplitWords("  -x \"two words\" 'it''s' a\\ b\tc\\\"d \"\"");
  ASSERT_EQ(d.WordCount(), 6);
  EXPECT_EQ(*d.GetWord(0), "-x");
  EXPECT_EQ(*d.GetWord(1), "two words");
  EXPECT_EQ(*d.GetWord(2), "its");
  EXPECT_EQ(*d.GetWord(3), "a b");
  EXPECT_EQ(*d.GetWord(4), "c\"d");
  EXPECT_EQ(*d.GetWord(5), "");
  // Indexes out of range, negative ones included, give null.
  EXPECT_EQ(d.GetWord(6), nullptr);
  EXPECT_EQ(d.GetWord(-1), nullptr);

  // A word longer than CFG_WORD_MAX is cut to that length.
  d.SplitWords(std::string(2000, 'w').c_str());
  ASSERT_EQ(d.WordCount(), 1);
  EXPECT_EQ(d.GetWord(0)->size(), static_cast<size_t>(CFG_WORD_MAX));

  // The mixed-case Path shows that the PATH assignment replaces it despite the case difference.
  // KEEP_ME shows that the rest of the environment is copied.
  setenv("Path", "/old", 1);
  setenv("KEEP_ME", "1", 1);
  // Entries without '=' or with an empty name are dropped, leaving 2 assignments for
  // EnvironmentSize. The result is a single word holding the whole block.
  d.BuildEnvironment("PATH=x 'A=b c' noequals =bad");
  ASSERT_EQ(d.WordCount(), 1);
  EXPECT_EQ(d.EnvironmentSize(), 2u);
  const std::string& block = *d.GetWord(0);
  ASSERT_GE(block.size(), 2u);
  // The block ends in two NULs: one ends the last entry, the other ends the block.
  EXPECT_EQ(block.substr(block.size() - 2), std::string(2, '\0'));
  std::vector<std::string> entries;
  // Splits the block at each NUL and stops at the empty entry that closes it.
  for (size_t i = 0; i < block.size() && block[i];) {
    size_t end = block.find('\0', i);
    entries.push_back(block.substr(i, end - i));
    i = end + 1;
  }
  int paths = 0;
  bool keep = false;
  for (const std::string& e : entries) {
    if (strncasecmp(e.c_str(), "PATH=", 5) == 0) {
      ++paths;
      EXPECT_EQ(e, "PATH=x");
    }
    keep = keep || e == "KEEP_ME=1";
    EXPECT_NE(e, "noequals");
    EXPECT_NE(e, "=bad");
  }
  EXPECT_EQ(paths, 1);
  EXPECT_TRUE(keep);
  // New assignments come after the inherited entries.
  EXPECT_EQ(entries.back(), "A=b c");
  unsetenv("Path");
  unsetenv("KEEP_ME");

  // A copy starts with no words.
  CfgDebug copy(d);
  EXPECT_EQ(copy.WordCount(), 0);
}

TEST_F(Config, HalfBrightAndHelpUrls) {
  CfgColor first = Cfg_RGB(0, 0, 0), second = Cfg_RGB(255, 255, 255);
  // The expected values fit this rule: the first colour moves halfway toward 255, rounding up (200
  // gives 228, 180 gives 218), and the second is halved, rounding down (7 gives 3). With black and
  // white, the white second is left as it is.
  Cfg_HalfBright(&first, &second);
  EXPECT_EQ(first, Cfg_RGB(128, 128, 128));
  EXPECT_EQ(second, Cfg_RGB(255, 255, 255));
  first = Cfg_RGB(200, 255, 180);
  second = Cfg_RGB(100, 50, 7);
  Cfg_HalfBright(&first, &second);
  EXPECT_EQ(first, Cfg_RGB(228, 255, 218));
  EXPECT_EQ(second, Cfg_RGB(50, 25, 3));

  CfgHelp help;
  help.ConfigLocation = "C:/Varnica/html/yqhelp.cfg";
  EXPECT_EQ(help.BuildUrl("intro.htm"), "file://C|/Varnica/html/intro.htm");
  EXPECT_EQ(help.BuildUrl("http://x/y"), "http://x/y");
  help.ConfigURL = "http://docs";
  // With ConfigURL set, the key is joined to it with '/', and the result is kept in Url as well.
  EXPECT_EQ(help.BuildUrl("KEY__PRINT"), "http://docs/KEY__PRINT");
  EXPECT_EQ(help.Url, "http://docs/KEY__PRINT");
}

TEST_F(Config, FileRecordFollowsGeneralAndConvertsCodepages) {
  CfgSettings cfg;
  cfg.General.flags = 0;
  cfg.General.NewFileMode = CfgFileMode_Text_CR;
  cfg.General.Codepage = 0;
  // InitFileDefaults copies the flags and the new-file mode from General into File.
  cfg.InitFileDefaults();
  EXPECT_EQ(cfg.File.flags, 0u);
  EXPECT_EQ(cfg.File.FileMode, CfgFileMode_Text_CR);
  // A text mode selects items[1] and a binary program mode selects items[0]. Index 2 is out of
  // range and gives null.
  EXPECT_EQ(cfg.Edit.GetItemFor(cfg.File), &cfg.Edit.items[1]);
  cfg.File.FileMode = CfgFileMode_BinaryPROGv5;
  EXPECT_EQ(cfg.Edit.GetItemFor(cfg.File), &cfg.Edit.items[0]);
  EXPECT_EQ(cfg.Edit.GetItem(2), nullptr);

  unsigned char text[] = {0xA1, 'a'};
  // With Codepage 0, ToIso maps byte 0xA1 to 0xC0 and FromIso maps it back. With Codepage 1, ToIso
  // returns false and leaves the bytes alone.
  EXPECT_TRUE(cfg.File.ToIso(text, 2));
  EXPECT_EQ(text[0], 0xC0);
  EXPECT_TRUE(cfg.File.FromIso(text, 2));
  EXPECT_EQ(text[0], 0xA1);
  cfg.File.Codepage = 1;
  EXPECT_FALSE(cfg.File.ToIso(text, 2));
  EXPECT_EQ(text[0], 0xA1);
}

TEST_F(Config, WindowPlacementsSaveAndRestore) {
  // Hands back `current`, reports ok and maximized as set, and records each placement applied.
  struct FakeWindow : CfgWindow {
    bool GetPlacement(CfgPlacement* p) override {
      *p = current;
      return ok;
    }
    bool IsMaximized() override { return maximized; }
    bool SetPlacement(const CfgPlacement& p) override {
      applied = p;
      ++sets;
      return true;
    }
    CfgPlacement current, applied;
    bool ok = true, maximized = true;
    int sets = 0;
  } wnd;
  wnd.current.length = sizeof(CfgPlacement);
  wnd.current.showCmd = CFG_SW_HIDE;

  CfgWindowPos pos;
  // Restoring an entry that was never saved applies nothing.
  pos.Restore(&wnd, true);
  EXPECT_EQ(wnd.sets, 0);
  pos.Save(&wnd);
  EXPECT_TRUE(pos.valid);
  // Because the window reports maximized, Save adds the restore-to-maximized flag.
  EXPECT_EQ(pos.placement.flags, CFG_WPF_RESTORETOMAXIMIZED);
  pos.Restore(&wnd, true);
  // Restore with true shows the window even though the saved showCmd was hide; with false the
  // saved showCmd stays.
  EXPECT_EQ(wnd.applied.showCmd, CFG_SW_SHOW);
  pos.Restore(&wnd, false);
  EXPECT_EQ(wnd.applied.showCmd, CFG_SW_HIDE);
  // A failed GetPlacement clears valid.
  wnd.ok = false;
  pos.Save(&wnd);
  EXPECT_FALSE(pos.valid);
  EXPECT_THROW(pos.Save(nullptr), SysAssertError);

  CfgPlacement shorter;
  // Any length other than sizeof(CfgPlacement) fails a check.
  shorter.length = 8;
  EXPECT_THROW(Cfg_PutPlacement("WindowPositions", "MainFrame", shorter), SysAssertError);
}

TEST_F(Config, EnvironmentValuesAreLookedUpByExactName) {
  // Cfg_ListAppend returns the sub-key made for the new entry, and the entry's Value is stored
  // there.
  std::string sub = Cfg_ListAppend("Environment", "PATH");
  Cfg_PutString(sub.c_str(), "Value", "/opt/bin");
  EXPECT_EQ(Cfg_GetEnvironmentValue("PATH").value_or("<none>"), "/opt/bin");
  // Lookups match the exact case: Path does not find PATH, and an unknown name gives no value.
  EXPECT_FALSE(Cfg_GetEnvironmentValue("Path").has_value());
  EXPECT_FALSE(Cfg_GetEnvironmentValue("HOME").has_value());
}

}  // namespace
