// The settings part of a dialog document: what a new document takes from the
// environment, when it auto-saves, and the record the file properties show.
#include "workbench/dialogs/document/dlgdocsettings.h"

#include <gtest/gtest.h>

namespace {

TEST(DlgDocSettingsTest, ANewDocumentTakesTheEnvironmentsSettings) {
  CfgGeneral designer_general;
  designer_general.AutoSaveTimeout = 7;
  CfgFile designer_file;
  designer_file.flags = CfgFile::ReadOnly;
  // Without the environment: the designer's copies.
  DlgDocSettings alone(nullptr, designer_general, designer_file);
  EXPECT_EQ(alone.General().AutoSaveTimeout, 7);
  EXPECT_TRUE(alone.ReadOnly());
  // With it: its general settings, and a file auto-saved when it auto-saves.
  for (const uint32_t env_flags : {0u, static_cast<uint32_t>(CfgGeneral::AutoSave)}) {
    CfgSettings environment;
    environment.General.flags = env_flags;
    environment.General.AutoSaveTimeout = 3;
    DlgDocSettings s(&environment, designer_general, designer_file);
    EXPECT_EQ(s.General().AutoSaveTimeout, 3);
    EXPECT_FALSE(s.ReadOnly());
    EXPECT_EQ(s.File().flags, env_flags ? static_cast<uint32_t>(CfgFile::AutoSave) : 0u);
    EXPECT_EQ(s.AutoSaveMinutes(), env_flags ? 3 : 0);
  }
}

TEST(DlgDocSettingsTest, AutoSavesOnlyWhenTheEnvironmentAndTheFileDo) {
  struct Case {
    bool environment, file;
    int minutes;
  } cases[] = {{true, true, 4}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    CfgGeneral general;
    general.flags = c.environment ? CfgGeneral::AutoSave : 0u;
    general.AutoSaveTimeout = 4;
    CfgFile file;
    file.flags = (c.file ? CfgFile::AutoSave : 0u) | CfgFile::ReadOnly;
    DlgDocSettings s(nullptr, general, CfgFile());
    s.SetFile(file);
    EXPECT_EQ(s.AutoSaveMinutes(), c.minutes) << c.environment << c.file;
  }
}

TEST(DlgDocSettingsTest, TheRecordShowsTheDocumentAndKeepsTheFilesOptions) {
  CfgFile file;
  file.flags = CfgFile::AutoSave | CfgFile::ReadOnly;
  DlgDocSettings s(nullptr, CfgGeneral(), file);
  CfgFile r = s.Record("", 0, "Initial", false);
  EXPECT_EQ(r.FileName, "(New File)");
  EXPECT_EQ(r.FileSize, "0 Objects");
  EXPECT_EQ(r.FileStatus, "Initial");
  EXPECT_EQ(r.flags, static_cast<uint32_t>(CfgFile::AutoSave));  // the dialog's flag, not the copy's
  r = s.Record("/a/d.tsd", 12, "Modified", true);
  EXPECT_EQ(r.FileName, "/a/d.tsd");
  EXPECT_EQ(r.FileSize, "12 Objects");
  EXPECT_EQ(r.flags, static_cast<uint32_t>(CfgFile::AutoSave | CfgFile::ReadOnly));

  // The sheet edits the environment's other settings as they are, with the
  // document's general ones.
  CfgSettings environment;
  environment.General.AutoSaveTimeout = 9;
  environment.Help.ConfigURL = "https://manuals.example/";
  const CfgSettings sheet = s.ForSheet(&environment, r);
  EXPECT_EQ(sheet.Help.ConfigURL, "https://manuals.example/");
  EXPECT_EQ(sheet.General.AutoSaveTimeout, CfgGeneral().AutoSaveTimeout);
  EXPECT_EQ(sheet.File.FileName, "/a/d.tsd");
  EXPECT_EQ(s.ForSheet(nullptr, r).File.FileSize, "12 Objects");
}

}  // namespace
