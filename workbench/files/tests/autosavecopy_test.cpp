// The auto-save copy part of every document: copies named per document,
// written only over their own file, noted for a later start (with the
// version of the file they came from), and gone with their notes when the
// next copy moves or the document is saved or closed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport.h"
#include "workbench/base/settings/config.h"
#include "workbench/files/dirutil.h"
#include "workbench/base/shellsink.h"
#include "workbench/server/cuserexception.h"
#include "workbench/shell/autosavenote.h"

namespace {

// Records the boxes a failed write shows.
class BoxSink : public ShellSink {
 public:
  int message_box(void*, const char*, const char* text, unsigned) override {
    boxes += std::string(text ? text : "") + "\n";
    return SHELL_IDOK;
  }
  void debug_output(const char*) override {}
  bool open_text_file(const char*) override { return false; }
  void end_process(int) override {}
  std::string boxes;
};

class AutoSaveCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shell_SetSink(&sink);
    general.AutoSaveLocation = tmp.file("auto");
    std::filesystem::create_directories(general.AutoSaveLocation);
  }
  void TearDown() override { Shell_SetSink(nullptr); }

  // Writes `text` as the copy to `name`; false when it could not be written.
  bool WriteCopy(const AutoSaveCopy& part, const std::string& name, const char* text) {
    std::unique_ptr<DirSaveFile> file = DirUtil_BeginCopy(name.c_str(), part.IsOwn(name));
    if (!file) return false;
    file->PutString(text);
    try {
      file->Commit();
    } catch (const CUserException&) {
      return false;
    }
    return true;
  }
  // The note of a dialog's copy at `name` of `document`.
  static AutoSaveNote Note(const std::string& name, const std::string& document, const std::string& title,
                           const std::string& stamp = std::string()) {
    AutoSaveNote note;
    note.copy = name;
    note.document = document;
    note.title = title;
    note.kind = AutoSaveKind::dialog;
    note.stamp = stamp;
    return note;
  }
  static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  vtest::TempDir tmp;
  BoxSink sink;
  CfgGeneral general;
};

TEST_F(AutoSaveCopyTest, CopiesAreNamedPerDocumentInTheAutoSaveFolder) {
  AutoSaveCopy a(0x1234, "Test"), b(0x5678, "Test");
  const std::string name = a.NextName(general, "/x/dlg.tsd");
  EXPECT_EQ(name.rfind(general.AutoSaveLocation + "/dlg.tsd.", 0), 0u) << name;
  EXPECT_NE(b.NextName(general, "/y/dlg.tsd"), name);  // two documents of one name
  EXPECT_EQ(a.NextName(general, "").rfind(general.AutoSaveLocation + "/NewFile.", 0), 0u);
  EXPECT_EQ(a.NextName(CfgGeneral{}, "/x/dlg.tsd").empty(), CfgGeneral{}.AutoSaveLocation.empty());
  EXPECT_EQ(a.Name(), "");
}

TEST_F(AutoSaveCopyTest, ACopyReplacesOnlyItsOwnFile) {
  AutoSaveCopy part(1, "Test");
  const std::string name = part.NextName(general, "/x/dlg.tsd");
  std::ofstream(name) << "someone else's\n";
  EXPECT_FALSE(WriteCopy(part, name, "copy\n"));
  EXPECT_EQ(Slurp(name), "someone else's\n");
  EXPECT_NE(sink.boxes.find("could not be saved"), std::string::npos) << sink.boxes;
  unlink(name.c_str());
  ASSERT_TRUE(WriteCopy(part, name, "first\n"));
  part.Written(Note(name, "/x/dlg.tsd", "dlg.tsd"));
  ASSERT_TRUE(WriteCopy(part, name, "second\n"));
  EXPECT_EQ(Slurp(name), "second\n");
}

TEST_F(AutoSaveCopyTest, TheNoteNamesTheDialogAndGoesWithItsCopy) {
  AutoSaveCopy part(2, "Test");
  const std::string first = part.NextName(general, "");
  ASSERT_TRUE(WriteCopy(part, first, "copy\n"));
  part.Written(Note(first, "", "Dialog4"));
  EXPECT_EQ(part.Name(), first);
  std::optional<AutoSaveNote> note = AutoSave_ReadNote(first);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->kind, AutoSaveKind::dialog);
  EXPECT_EQ(note->document, "");
  EXPECT_EQ(note->title, "Dialog4");
  // Saved under a path, the next copy has another name: the first goes.
  const std::string second = part.NextName(general, "/x/dlg.tsd");
  ASSERT_NE(second, first);
  ASSERT_TRUE(WriteCopy(part, second, "copy\n"));
  part.Written(Note(second, "/x/dlg.tsd", "dlg.tsd"));
  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(AutoSave_NoteName(first)));
  ASSERT_TRUE(Exists(AutoSave_NoteName(second)));
  EXPECT_EQ(AutoSave_ReadNote(second)->document, "/x/dlg.tsd");
  part.Remove();
  EXPECT_FALSE(Exists(second));
  EXPECT_FALSE(Exists(AutoSave_NoteName(second)));
  EXPECT_EQ(part.Name(), "");
  part.Remove();  // nothing left to delete
}

TEST_F(AutoSaveCopyTest, ARecoveredCopyIsTheDocumentsUntilItGoes) {
  // A copy left behind by another run, with its note.
  AutoSaveCopy before(3, "Test");
  const std::string left = before.NextName(general, "/x/dlg.tsd");
  ASSERT_TRUE(WriteCopy(before, left, "copy\n"));
  before.Written(Note(left, "/x/dlg.tsd", "dlg.tsd"));

  AutoSaveCopy part(4, "Test");
  part.Adopt(*AutoSave_ReadNote(left));
  EXPECT_EQ(part.Name(), left);
  // Its next copy goes under its own name; the recovered one goes then.
  const std::string next = part.NextName(general, "/x/dlg.tsd");
  ASSERT_TRUE(WriteCopy(part, next, "newer\n"));
  part.Written(Note(next, "/x/dlg.tsd", "dlg.tsd"));
  EXPECT_FALSE(Exists(left));
  EXPECT_FALSE(Exists(AutoSave_NoteName(left)));
  part.Remove();
  EXPECT_FALSE(Exists(next));
}

// One rule tells copies apart: their names, exactly. A copy whose name
// differs from the last only in case is another file, and the last goes.
TEST_F(AutoSaveCopyTest, CopiesAreToldApartByTheirExactNames) {
  AutoSaveCopy part(5, "Test");
  const std::string lower = general.AutoSaveLocation + "/dlg.tsd.5.AutoSave";
  const std::string upper = general.AutoSaveLocation + "/DLG.tsd.5.AutoSave";
  ASSERT_TRUE(WriteCopy(part, lower, "one\n"));
  part.Written(Note(lower, "/x/dlg.tsd", "dlg.tsd"));
  EXPECT_TRUE(part.IsOwn(lower));
  EXPECT_FALSE(part.IsOwn(upper));
  ASSERT_TRUE(WriteCopy(part, upper, "two\n"));
  part.Written(Note(upper, "/x/DLG.tsd", "DLG.tsd"));
  EXPECT_FALSE(Exists(lower));
  EXPECT_FALSE(Exists(AutoSave_NoteName(lower)));
  EXPECT_TRUE(Exists(upper));
}

// The note keeps the version of the file the copy came from, and gives it
// back as the files layer stamped it; a copy without one takes the file as
// it is at recovery.
TEST_F(AutoSaveCopyTest, TheNoteKeepsTheVersionOfTheFileTheCopyCameFrom) {
  const std::string file = tmp.file("held.tsd");
  std::ofstream(file) << "as read\n";
  const DirFileStamp read = DirUtil_FileStamp(file.c_str());
  ASSERT_TRUE(read.known);
  AutoSaveCopy part(6, "Test");
  const std::string name = part.NextName(general, file);
  ASSERT_TRUE(WriteCopy(part, name, "copy\n"));
  ASSERT_TRUE(part.Written(Note(name, file, "held.tsd", DirUtil_StampText(read))));
  const std::optional<AutoSaveNote> note = AutoSave_ReadNote(name);
  ASSERT_TRUE(note);
  EXPECT_EQ(DirUtil_StampFromText(note->stamp, DirFileStamp{}), read);
  const DirFileStamp now = DirUtil_FileStamp(file.c_str());
  EXPECT_EQ(DirUtil_StampFromText("", now), now);
  EXPECT_EQ(DirUtil_StampFromText("1 2 x", now), now);
  // Another program writes the file meanwhile: the version check on what
  // the note kept finds the change.
  std::ofstream(file) << "written by another program, longer\n";
  EXPECT_EQ(DirUtil_CheckReplace(file.c_str(), DirUtil_StampFromText(note->stamp, now)), DocReplace::changed);
  part.Remove();
}

}  // namespace
