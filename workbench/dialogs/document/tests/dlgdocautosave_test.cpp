// The auto-save copy part of a dialog document: copies named per document,
// written only over their own file, noted for a later start, and gone with
// their notes when the next copy moves or the document is saved or closed.
#include "workbench/dialogs/document/dlgdocautosave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport.h"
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

class DlgDocAutoSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shell_SetSink(&sink);
    general.AutoSaveLocation = tmp.file("auto");
    std::filesystem::create_directories(general.AutoSaveLocation);
  }
  void TearDown() override { Shell_SetSink(nullptr); }

  // Writes `text` as the copy to `name`; false when it could not be written.
  bool WriteCopy(const DlgDocAutoSave& part, const std::string& name, const char* text) {
    std::unique_ptr<DirSaveFile> file = part.Begin(name);
    if (!file) return false;
    file->PutString(text);
    try {
      file->Commit();
    } catch (const CUserException&) {
      return false;
    }
    return true;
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

TEST_F(DlgDocAutoSaveTest, CopiesAreNamedPerDocumentInTheAutoSaveFolder) {
  DlgDocAutoSave a(0x1234), b(0x5678);
  const std::string name = a.NextName(general, "/x/dlg.tsd");
  EXPECT_EQ(name.rfind(general.AutoSaveLocation + "/dlg.tsd.", 0), 0u) << name;
  EXPECT_NE(b.NextName(general, "/y/dlg.tsd"), name);  // two documents of one name
  EXPECT_EQ(a.NextName(general, "").rfind(general.AutoSaveLocation + "/NewFile.", 0), 0u);
  EXPECT_EQ(a.NextName(CfgGeneral{}, "/x/dlg.tsd").empty(), CfgGeneral{}.AutoSaveLocation.empty());
  EXPECT_EQ(a.Name(), "");
}

TEST_F(DlgDocAutoSaveTest, ACopyReplacesOnlyItsOwnFile) {
  DlgDocAutoSave part(1);
  const std::string name = part.NextName(general, "/x/dlg.tsd");
  std::ofstream(name) << "someone else's\n";
  EXPECT_FALSE(WriteCopy(part, name, "copy\n"));
  EXPECT_EQ(Slurp(name), "someone else's\n");
  EXPECT_NE(sink.boxes.find("could not be saved"), std::string::npos) << sink.boxes;
  unlink(name.c_str());
  ASSERT_TRUE(WriteCopy(part, name, "first\n"));
  part.Written(name, "/x/dlg.tsd", "dlg.tsd");
  ASSERT_TRUE(WriteCopy(part, name, "second\n"));
  EXPECT_EQ(Slurp(name), "second\n");
}

TEST_F(DlgDocAutoSaveTest, TheNoteNamesTheDialogAndGoesWithItsCopy) {
  DlgDocAutoSave part(2);
  const std::string first = part.NextName(general, "");
  ASSERT_TRUE(WriteCopy(part, first, "copy\n"));
  part.Written(first, "", "Dialog4");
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
  part.Written(second, "/x/dlg.tsd", "dlg.tsd");
  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(AutoSave_NoteName(first)));
  ASSERT_TRUE(Exists(AutoSave_NoteName(second)));
  EXPECT_EQ(AutoSave_ReadNote(second)->document, "/x/dlg.tsd");
  part.Delete();
  EXPECT_FALSE(Exists(second));
  EXPECT_FALSE(Exists(AutoSave_NoteName(second)));
  EXPECT_EQ(part.Name(), "");
  part.Delete();  // nothing left to delete
}

TEST_F(DlgDocAutoSaveTest, ARecoveredCopyIsTheDocumentsUntilItGoes) {
  // A copy left behind by another run, with its note.
  DlgDocAutoSave before(3);
  const std::string left = before.NextName(general, "/x/dlg.tsd");
  ASSERT_TRUE(WriteCopy(before, left, "copy\n"));
  before.Written(left, "/x/dlg.tsd", "dlg.tsd");

  DlgDocAutoSave part(4);
  part.Adopt(left);
  EXPECT_EQ(part.Name(), left);
  // Its next copy goes under its own name; the recovered one goes then.
  const std::string next = part.NextName(general, "/x/dlg.tsd");
  ASSERT_TRUE(WriteCopy(part, next, "newer\n"));
  part.Written(next, "/x/dlg.tsd", "dlg.tsd");
  EXPECT_FALSE(Exists(left));
  EXPECT_FALSE(Exists(AutoSave_NoteName(left)));
  part.Delete();
  EXPECT_FALSE(Exists(next));
}

}  // namespace
