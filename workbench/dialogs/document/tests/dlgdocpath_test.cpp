// The path part of a dialog document: the title a path gives, and which
// version of a file a save may replace without asking.
#include "workbench/dialogs/document/dlgdocpath.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport.h"

namespace {

TEST(DlgDocPathTest, TakeSetsWhatIsGivenAndTitlesByTheLastComponent) {
  struct Case {
    const char* path;
    const char* title;
    const char* want_path;
    const char* want_title;
  } cases[] = {
      {"/a/b/dlg.tsd", nullptr, "/a/b/dlg.tsd", "dlg.tsd"},
      {"dlg.tsd", nullptr, "dlg.tsd", "dlg.tsd"},
      {"/a/b/dlg.tsd", "Mine", "/a/b/dlg.tsd", "Mine"},
      {"", "Dialog3", "", "Dialog3"},
      {nullptr, "Dialog3", "/old/x.tsd", "Dialog3"},
      {nullptr, nullptr, "/old/x.tsd", "x.tsd"},
      {"/a/", nullptr, "/a/", ""},
  };
  for (const Case& c : cases) {
    DlgDocPath p;
    p.Take("/old/x.tsd", nullptr);
    p.Take(c.path, c.title);
    EXPECT_EQ(p.Path(), c.want_path) << (c.path ? c.path : "(null)");
    EXPECT_EQ(p.Title(), c.want_title) << (c.path ? c.path : "(null)");
  }
  DlgDocPath p;
  p.Take("", "Dialog1");
  EXPECT_EQ(p.DisplayName(), "Dialog1");
  EXPECT_EQ(p.FrameTitle(true), "Dialog1 *");
  p.Take("/a/d.tsd", nullptr);
  EXPECT_EQ(p.DisplayName(), "/a/d.tsd");
  EXPECT_EQ(p.FrameTitle(false), "d.tsd");
}

TEST(DlgDocPathTest, OnlyTheOwnFilesVersionIsHeld) {
  vtest::TempDir tmp;
  const std::string own = tmp.file("own.tsd"), other = tmp.file("other.tsd");
  std::ofstream(own) << "own\n";
  std::ofstream(other) << "other\n";
  const DirFileStamp own_stamp = DirUtil_FileStamp(own.c_str());
  const DirFileStamp other_stamp = DirUtil_FileStamp(other.c_str());
  ASSERT_TRUE(own_stamp.held && own_stamp.known);

  DlgDocPath p;
  // A new document holds no file, whatever it reads (its template).
  p.Read(own, own_stamp);
  EXPECT_FALSE(p.Stamp().held);
  p.Take(own.c_str(), nullptr);
  p.Read(other, other_stamp);  // an include
  EXPECT_FALSE(p.Stamp().held);
  p.Read(tmp.file("OWN.tsd"), own_stamp);  // names differ by case
  EXPECT_FALSE(p.Stamp().held);
  p.Read(own, own_stamp);
  EXPECT_EQ(p.Stamp(), own_stamp);

  EXPECT_EQ(p.ReplaceableAt(own, false), own_stamp);
  EXPECT_FALSE(p.ReplaceableAt(other, false).held);      // asked about before it is replaced
  EXPECT_EQ(p.ReplaceableAt(other, true), other_stamp);  // the user chose to replace it
  // Another program changed the own file: the version held stays the one
  // read, so the save asks.
  std::ofstream(own) << "changed by another program, longer\n";
  EXPECT_EQ(p.ReplaceableAt(own, false), own_stamp);
  EXPECT_NE(p.ReplaceableAt(own, true), own_stamp);
}

}  // namespace
