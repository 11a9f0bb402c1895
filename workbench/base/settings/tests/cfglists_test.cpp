/*
 * Tests the profile's numbered lists (a section with a "Total" value and entries "1" to "n", each
 * entry possibly with its own key "Section\\Name"), and the records built on them: recent files,
 * sorted breakpoints, explorer settings and find histories. Each test runs on the SettingsTest
 * profile and reads it back through Cfg_Get*, has_key and has_value. Records are filled, saved and
 * loaded into fresh objects to check round trips. Damaged values are written straight into the
 * profile with Cfg_Put* to check what the loaders fall back to.
 */
#include "workbench/base/settings/cfglists.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "workbench/base/settings/findutil.h"
#include "workbench/base/settings/tests/settingstest.h"

namespace {

class CfgLists : public SettingsTest {};

// The recent files in list order, which the tests show is most recent first.
std::vector<std::string> names(CfgMruFiles& mru) { return mru.files.Items(); }

// Each breakpoint as file/segment/line, plus /text when it has one, walked from head to tail, so
// one comparison checks both contents and order.
std::vector<std::string> entries(CfgBreakpoints& bps) {
  std::vector<std::string> out;
  for (CfgBreakpoint* bp = bps.head; bp; bp = bp->next)
    out.push_back(bp->FileName + "/" + std::to_string(bp->Segment) + "/" + std::to_string(bp->Line) +
                  (bp->HasText() ? "/" + bp->Text : ""));
  return out;
}

TEST_F(CfgLists, ProfileListOperations) {
  EXPECT_EQ(Cfg_ListTotal("Environment"), 0);
  // An appended entry's key is the section, a backslash and the name, and that key holds the
  // entry's own values.
  EXPECT_EQ(Cfg_ListAppend("Environment", "PATH"), "Environment\\PATH");
  Cfg_PutString("Environment\\PATH", "Value", "/bin");
  EXPECT_EQ(Cfg_ListAppendUnique("Environment", "HOME"), "Environment\\HOME");
  Cfg_PutString("Environment\\HOME", "Value", "/home/me");
  // A name that differs only in case would share PATH's values.
  EXPECT_EQ(Cfg_ListAppendUnique("Environment", "Path"), "");
  // Two, not three: the rejected "Path" added nothing.
  EXPECT_EQ(Cfg_ListTotal("Environment"), 2);
  EXPECT_EQ(Cfg_GetString("Environment\\PATH", "Value"), "/bin");

  EXPECT_EQ(Cfg_ListGet("Environment", 1), "Environment\\HOME");
  // Indexes count from 0, so with two entries index 2 is past the end; it and a negative index
  // give "".
  EXPECT_EQ(Cfg_ListGet("Environment", 2), "");
  EXPECT_EQ(Cfg_ListGet("Environment", -1), "");
  // Finding ignores case, as appending unique entries does.
  EXPECT_EQ(Cfg_ListFind("Environment", "path"), "Environment\\PATH");
  EXPECT_EQ(Cfg_ListFind("Environment", "USER"), "");
  EXPECT_EQ(Cfg_EntryName("Environment\\HOME"), "HOME");
  // The name is everything after the first backslash, so later backslashes stay in it; with no
  // backslash the name is "".
  EXPECT_EQ(Cfg_EntryName("Breakpoints\\C:\\a.prog;0x1,0x2"), "C:\\a.prog;0x1,0x2");
  EXPECT_EQ(Cfg_EntryName("NoSlash"), "");
  EXPECT_EQ(Cfg_ListNames("Environment"), (std::vector<std::string>{"PATH", "HOME"}));

  // Clearing leaves "Total" in place at 0 and removes the numbered values and every entry's key.
  Cfg_ListClear("Environment");
  EXPECT_EQ(Cfg_ListTotal("Environment"), 0);
  EXPECT_TRUE(has_value("Environment", "Total"));
  EXPECT_FALSE(has_value("Environment", "1"));
  EXPECT_FALSE(has_key("Environment\\PATH"));
  EXPECT_FALSE(has_key("Environment\\HOME"));
}

// A damaged "Total" does not keep the start busy: a list holds the entries
// its section holds, and grows behind the last of them.
TEST_F(CfgLists, ADamagedTotalReadsOnlyTheEntriesTheSectionHolds) {
  // Each of three sections gets a huge "Total" (and a "FileCount" of 4) but only a few numbered
  // entries.
  for (const char* section : {"Recent File List", "Breakpoints", "Debug"}) {
    SCOPED_TRACE(section);
    Cfg_PutInt(section, "Total", 0x7fffffff);
    Cfg_PutInt(section, "FileCount", 4);
  }
  Cfg_PutString("Recent File List", "1", "/p/a");
  Cfg_PutString("Recent File List", "2", "/p/b");
  Cfg_PutString("Breakpoints", "1", "/p/a.prog;0x0,0x3");
  Cfg_PutString("Debug", "1", "local");
  Cfg_PutString("Debug", "3", "remote");  // a gap is kept

  // The total is the highest number actually present: Debug holds 1 and 3, so 3, not the stored
  // 0x7fffffff and not the count of 2.
  EXPECT_EQ(Cfg_ListTotal("Recent File List"), 2);
  EXPECT_EQ(Cfg_ListTotal("Debug"), 3);
  CfgMruFiles mru;
  mru.Load();
  EXPECT_EQ(names(mru), (std::vector<std::string>{"/p/a", "/p/b"}));
  CfgBreakpoints bps;
  bps.Load();
  EXPECT_EQ(entries(bps), (std::vector<std::string>{"/p/a.prog/0/3"}));
  // Listing names skips the gap at 2.
  EXPECT_EQ(Cfg_ListNames("Debug"), (std::vector<std::string>{"local", "remote"}));
  // Appending goes behind the last present entry, to number 4.
  EXPECT_EQ(Cfg_ListAppend("Debug", "more"), "Debug\\more");
  EXPECT_EQ(Cfg_GetString("Debug", "4"), "more");
  EXPECT_EQ(Cfg_ListTotal("Debug"), 4);
  // Negative or absent: empty.
  Cfg_PutInt("Environment", "Total", -5);
  EXPECT_EQ(Cfg_ListTotal("Environment"), 0);
  EXPECT_EQ(Cfg_ListTotal("Nothing"), 0);
}

// Breakpoints load in their sorted order whatever order the profile holds
// them in, and a repeated one is kept once.
TEST_F(CfgLists, BreakpointsLoadSortedFromAnyOrderWithoutRepeats) {
  // Entries are "file;0xSEGMENT,0xLINE"; the second "/b.prog;0x1,0x2" repeats the first.
  const char* const stored[] = {"/b.prog;0x1,0x2", "/a.prog;0x2,0x1", "/a.prog;0x0,0x9", "/b.prog;0x1,0x2",
                                "/a.prog;0x0,0x3"};
  for (const char* entry : stored) Cfg_ListAppend("Breakpoints", entry);
  CfgBreakpoints bps;
  bps.Load();
  // Sorted by file name, then segment, then line, with the repeat dropped.
  EXPECT_EQ(entries(bps), (std::vector<std::string>{"/a.prog/0/3", "/a.prog/0/9", "/a.prog/2/1", "/b.prog/1/2"}));
  EXPECT_EQ(bps.num_items, 4);
}

TEST_F(CfgLists, RecentFilesOrderAndLimit) {
  CfgMruFiles mru;
  // AddFile is true when the list changes; each new file goes to the front.
  for (const char* f : {"/p/a", "/p/b", "/p/c"}) EXPECT_TRUE(mru.AddFile(f));
  EXPECT_EQ(names(mru), (std::vector<std::string>{"/p/c", "/p/b", "/p/a"}));

  mru.files.changed = 0;
  // Adding the file already at the front changes nothing and leaves changed at 0; moving an older
  // one to the front counts as a change.
  EXPECT_FALSE(mru.AddFile("/p/c"));
  EXPECT_EQ(mru.files.changed, 0u);
  EXPECT_TRUE(mru.AddFile("/p/a"));
  EXPECT_EQ(names(mru), (std::vector<std::string>{"/p/a", "/p/c", "/p/b"}));

  // Five distinct files but a count of 4: the oldest, /p/b, falls off the end.
  EXPECT_TRUE(mru.AddFile("/p/d"));
  EXPECT_TRUE(mru.AddFile("/p/e"));
  EXPECT_EQ(names(mru), (std::vector<std::string>{"/p/e", "/p/d", "/p/a", "/p/c"}));
  EXPECT_EQ(mru.files.Count(), 4);
  EXPECT_EQ(mru.GetFile(3), "/p/c");
  // An index outside 0..Count()-1 and a null name raise SysAssertError.
  EXPECT_THROW(mru.GetFile(4), SysAssertError);
  EXPECT_THROW(mru.GetFile(-1), SysAssertError);
  EXPECT_THROW(mru.AddFile(nullptr), SysAssertError);

  // A long path is shortened for display but keeps its last component.
  std::string long_name = "/home/someone/projects/accounting/source/programs/ledger.prog";
  mru.AddFile(long_name.c_str());
  const std::string shown = mru.GetDisplayName(0);
  EXPECT_LT(shown.size(), long_name.size());
  EXPECT_NE(shown.find("ledger.prog"), std::string::npos);

  // Clearing empties the list without marking it changed.
  mru.Clear();
  EXPECT_EQ(mru.files.Count(), 0);
  EXPECT_EQ(mru.files.changed, 0u);
}

TEST_F(CfgLists, RecentFilesSaveLoadAndMaximum) {
  {
    CfgMruFiles mru;
    for (const char* f : {"/p/a", "/p/b", "/p/c"}) mru.AddFile(f);
    mru.Save();
  }
  // Entry 1 holds the most recent file, and "FileCount" is saved as 4 even though three files are
  // listed.
  EXPECT_EQ(Cfg_GetString("Recent File List", "1"), "/p/c");
  EXPECT_EQ(Cfg_GetInt("Recent File List", "FileCount"), 4);
  CfgMruFiles loaded;
  loaded.Load();
  EXPECT_EQ(names(loaded), (std::vector<std::string>{"/p/c", "/p/b", "/p/a"}));
  EXPECT_EQ(loaded.files.changed, 0u);

  // A stored "FileCount" of 12 is capped at 8.
  Cfg_PutInt("Recent File List", "FileCount", 12);
  loaded.Load();
  EXPECT_EQ(loaded.files.maximum, 8);

  // A stored list longer than the maximum keeps its most recent files.
  Cfg_PutInt("Recent File List", "FileCount", 2);
  loaded.Load();
  EXPECT_EQ(names(loaded), (std::vector<std::string>{"/p/c", "/p/b"}));

  // A maximum of 0 keeps nothing and takes nothing.
  Cfg_PutInt("Recent File List", "FileCount", 0);
  loaded.Load();
  EXPECT_EQ(loaded.files.maximum, 0);
  EXPECT_EQ(loaded.files.Count(), 0);
  EXPECT_FALSE(loaded.AddFile("/p/x"));
  EXPECT_EQ(loaded.files.Count(), 0);
}

// A breakpoint built on a list links itself in at its sorted place, and tail follows the last
// entry.
TEST_F(CfgLists, BreakpointsStaySorted) {
  CfgBreakpoints bps;
  new CfgBreakpoint(&bps, "/a.prog", 1, 5);
  new CfgBreakpoint(&bps, "/a.prog", 0, 20);
  new CfgBreakpoint(&bps, "/a.prog", 0, 10);
  new CfgBreakpoint(&bps, "/0.prog", 9, 9);
  EXPECT_EQ(entries(bps), (std::vector<std::string>{"/0.prog/9/9", "/a.prog/0/10", "/a.prog/0/20", "/a.prog/1/5"}));
  EXPECT_EQ(bps.num_items, 4);
  EXPECT_EQ(bps.tail->Line, 5);

  // Deleting a breakpoint unlinks it and updates the count and tail; here the second entry and the
  // last go.
  delete bps.head->next;
  delete bps.tail;
  EXPECT_EQ(entries(bps), (std::vector<std::string>{"/0.prog/9/9", "/a.prog/0/20"}));
  EXPECT_EQ(bps.tail->Line, 20);
  EXPECT_EQ(bps.num_items, 2);

  // SetModified(true) raises pending; SetModified(false) clears changed but leaves pending at 1.
  bps.SetModified(true);
  EXPECT_EQ(bps.pending, 1u);
  bps.SetModified(false);
  EXPECT_EQ(bps.changed, 0u);
  EXPECT_EQ(bps.pending, 1u);
  bps.Clear();
  EXPECT_EQ(bps.num_items, 0);
  EXPECT_THROW(CfgBreakpoint(nullptr, "x", 0, 0), SysAssertError);
  EXPECT_THROW(CfgBreakpoint(&bps, nullptr, 0, 0), SysAssertError);
}

// A breakpoint looked for from a neighbour (the one added before it, as a
// document gathers its lines in order) finds the same sorted place as one
// looked for from the end, wherever the neighbour stands.
TEST_F(CfgLists, BreakpointsFindTheirPlaceFromANeighbour) {
  // Each case adds one breakpoint looked for from the named entry, on a list of 16 where every
  // file holds 0/1, 0/10, 2/2 and 9/9.
  struct Case {
    const char* near;  // the entry looked from ("": the tail)
    const char* file;
    uint16_t segment, line;
  } cases[] = {
      {"/a.prog/0/10", "/a.prog", 0, 15}, {"/a.prog/0/10", "/0.prog", 1, 1}, {"/c.prog/2/2", "/a.prog", 0, 5},
      {"/0.prog/9/9", "/c.prog", 9, 9},   {"/b.prog/0/1", "/b.prog", 0, 1},  {"", "/b.prog", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.near) + " <- " + c.file);
    CfgBreakpoints bps;
    for (const char* f : {"/0.prog", "/a.prog", "/b.prog", "/c.prog"}) {
      new CfgBreakpoint(&bps, f, 0, 1);
      new CfgBreakpoint(&bps, f, 0, 10);
      new CfgBreakpoint(&bps, f, 2, 2);
      new CfgBreakpoint(&bps, f, 9, 9);
    }
    // The neighbour is found by matching the same file/segment/line form that entries() builds.
    CfgBreakpoint* near = nullptr;
    for (CfgBreakpoint* bp = bps.head; bp; bp = bp->next)
      if (bp->FileName + "/" + std::to_string(bp->Segment) + "/" + std::to_string(bp->Line) == c.near) near = bp;
    ASSERT_EQ(near == nullptr, *c.near == '\0');
    // A copy built with no neighbour gives the reference order for the comparison.
    CfgBreakpoints plain;
    for (CfgBreakpoint* bp = bps.head; bp; bp = bp->next)
      new CfgBreakpoint(&plain, bp->FileName.c_str(), bp->Segment, bp->Line);
    // The fifth argument is the neighbour to start from; with nullptr the search starts from the
    // tail.
    new CfgBreakpoint(&bps, c.file, c.segment, c.line, near);
    new CfgBreakpoint(&plain, c.file, c.segment, c.line);
    EXPECT_EQ(entries(bps), entries(plain));
    // 16 entries plus the new one, even when the new one equals an entry already there, as
    // {"/b.prog/0/1", "/b.prog", 0, 1} does.
    EXPECT_EQ(bps.num_items, 17);
  }
}

TEST_F(CfgLists, BreakpointsSaveAndLoad) {
  {
    CfgBreakpoints bps;
    new CfgBreakpoint(&bps, "/src/main.prog", 1, 1000);
    CfgBreakpoint* labelled = new CfgBreakpoint(&bps, "/src/main.prog", 2, 7);
    // The ";" in this text comes back as "," after loading.
    labelled->SetText("Start; of loop");
    new CfgBreakpoint(&bps, "/odd;name.prog", 0, 3);
    CfgBreakpoint* both = new CfgBreakpoint(&bps, "/x;y.prog", 0, 4);
    both->SetText("t");
    // Without SetModified(true) the save writes nothing to the profile.
    bps.Save();
    EXPECT_FALSE(has_key("Breakpoints"));  // nothing changed yet
    bps.SetModified(true);
    bps.Save();
  }
  // Entry 2 is the second in sorted order, after "/odd;name.prog", and segment and line are
  // written in hex: 0x3e8 is 1000.
  EXPECT_EQ(Cfg_GetString("Breakpoints", "2"), "/src/main.prog;0x1,0x3e8");
  // Hand-written entries: without the numbers' comma, without any ";".
  int total = Cfg_ListTotal("Breakpoints");
  // Three malformed entries: no comma, no ";" at all, and a segment of 0x10000 that does not fit
  // 16 bits; loading drops all three.
  Cfg_PutString("Breakpoints", std::to_string(total + 1).c_str(), "/bad.prog;0x1");
  Cfg_PutString("Breakpoints", std::to_string(total + 2).c_str(), "/bad.prog");
  Cfg_PutString("Breakpoints", std::to_string(total + 3).c_str(), "/big.prog;0x10000,0x1");
  Cfg_PutInt("Breakpoints", "Total", total + 3);

  CfgBreakpoints loaded;
  loaded.Load();
  // File names holding ";" survive the round trip.
  EXPECT_EQ(entries(loaded), (std::vector<std::string>{"/odd;name.prog/0/3", "/src/main.prog/1/1000",
                                                       "/src/main.prog/2/7/Start, of loop", "/x;y.prog/0/4/t"}));
  EXPECT_EQ(loaded.changed, 0u);
}

TEST_F(CfgLists, ExplorerSettings) {
  CfgExplore ex;
  ex.Load();
  // The defaults with nothing stored: tree width 192, list style 1.
  EXPECT_EQ(ex.TreeWidth, 192);
  EXPECT_EQ(ex.ListStyle, 1u);

  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // With nothing stored the save directory is the working directory, and setting it to that same
  // folder keeps the stored value empty and the record unmodified.
  EXPECT_EQ(ex.GetSaveDirectory(), cwd);
  ex.SetSaveDirectory(cwd, false);
  EXPECT_EQ(ex.modified, 0u);
  EXPECT_TRUE(ex.SaveDirectory.empty());

  // Given a file path, the open directory keeps only its folder.
  ex.SetOpenDirectory("/data/progs/a.prog", true);
  EXPECT_EQ(ex.OpenDirectory, "/data/progs");
  EXPECT_EQ(ex.modified, 1u);
  ex.SetSaveDirectory("/out", false);
  ex.SetTreeWidth(250);
  ex.SetListStyle(0x4d);
  ex.SetFileFilter(2);
  ex.SetFileMode(1);
  ex.Save();
  // The list style is stored as hex text.
  EXPECT_EQ(Cfg_GetString("Explore", "ListStyle"), "0x4d");

  CfgExplore back;
  back.Load();
  EXPECT_EQ(back.OpenDirectory, "/data/progs");
  EXPECT_EQ(back.SaveDirectory, "/out");
  EXPECT_EQ(back.TreeWidth, 250);
  EXPECT_EQ(back.ListStyle, 0x4Du);
  EXPECT_EQ(back.FileFilter, 2);
  EXPECT_EQ(back.FileMode, 1);

  // An empty open directory removes the value on save.
  back.SetOpenDirectory("", false);
  back.Save();
  EXPECT_FALSE(has_value("Explore", "OpenDirectory"));
  // Text that is not a number and a negative width fall back to the defaults.
  Cfg_PutString("Explore", "ListStyle", "wide");
  Cfg_PutInt("Explore", "TreeWidth", -4);
  CfgExplore kept;
  kept.Load();
  EXPECT_EQ(kept.ListStyle, 1u);
  EXPECT_EQ(kept.TreeWidth, 192);
}

TEST_F(CfgLists, FindHistories) {
  FindHistory find("FindHistory");
  // Sixteen texts, but a history keeps only the 15 newest, so "text1" is gone and "text16" leads.
  for (int i = 1; i <= 16; ++i) EXPECT_TRUE(find.AddText(("text" + std::to_string(i)).c_str()));
  EXPECT_EQ(find.entries.Count(), 15);
  EXPECT_EQ(find.entries.At(0), "text16");
  EXPECT_EQ(find.entries.At(14), "text2");

  find.entries.changed = 0;
  // Adding the text already at the front is no change; an older text moves to the front without
  // growing the list.
  EXPECT_FALSE(find.AddText("text16"));
  EXPECT_EQ(find.entries.changed, 0u);
  EXPECT_TRUE(find.AddText("text5"));
  EXPECT_EQ(find.entries.At(0), "text5");
  EXPECT_EQ(find.entries.Count(), 15);
  find.Save();

  FindHistory replace("ReplaceHistory");
  // A backslash and a blank survive the round trip, and the newest text is loaded first.
  replace.AddText("a\\b");
  replace.AddText("x y");
  replace.Save();

  FindHistory loaded("FindHistory");
  loaded.Load();
  EXPECT_EQ(loaded.Texts(), find.Texts());
  EXPECT_EQ(loaded.entries.changed, 0u);
  FindHistory loaded_replace("ReplaceHistory");
  loaded_replace.Load();
  EXPECT_EQ(loaded_replace.Texts(), (std::vector<std::string>{"x y", "a\\b"}));
  EXPECT_THROW(find.AddText(nullptr), SysAssertError);
}

}  // namespace
