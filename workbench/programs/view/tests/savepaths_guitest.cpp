// The rules of a save on every path that saves a program or text window:
// Ctrl+S, Save As, Save All, Yes to the question of Ctrl+F4 and of Exit.
// The bytes the user did not change are written as read; a file changed
// since it was read is replaced only after a question; a protected program
// is written without its protection only after a question. Exit's questions
// answered No then Cancel leave every document as it was; Save All that
// could not save a document says so last; Save As starts at the document's
// file; a recovered copy's file changed meanwhile is asked about.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editview.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/exploreframe.h"
#include "workbench/explorer/view/tests/saveasrun.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/programs/yqapi.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/shell/controls/filecombos.h"
#include "workbench/shell/frames/tests/shellwindowtest.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/settings/appsheet.h"

namespace {

enum class SavePath { save, save_as, save_all, close, exit };
enum class SaveRule { untouched_bytes, changed_on_disk, password };

const char* name_of(SavePath path) {
  switch (path) {
    case SavePath::save: return "Save";
    case SavePath::save_as: return "SaveAs";
    case SavePath::save_all: return "SaveAll";
    case SavePath::close: return "Close";
    default: return "Exit";
  }
}

const char* name_of(SaveRule rule) {
  switch (rule) {
    case SaveRule::untouched_bytes: return "UntouchedBytes";
    case SaveRule::changed_on_disk: return "ChangedOnDisk";
    default: return "Password";
  }
}

const char kQuestion[] = "Save changes to ";
const char kChangedSince[] = "has been changed since it was read";
const char kProtected[] = "is protected by a password";
const char kPassword[] = "abc123";

class SaveWindows : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("savepaths-guitest"); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Settings_Install(settings_pages);
      Programs_Install(*app);
      Editor_Install(*app);
    }));
    app->Explore().SaveDirectory = dir.path();
    app->Config().General.AutoSaveLocation = copies.path();
    windows = Explorer_Install(app->Explore(), app->Config(), &app->MruFiles());
  }

  void TearDown() override {
    sink.chooser = [](const RecordedBox&) { return SHELL_IDNO; };
    if (windows)
      for (CExploreDoc* d : windows->Documents())
        if (CExploreFrame* f = d->Frame()) f->close();
    QCoreApplication::processEvents();
    windows.reset();
    StopShell();
  }

  static CEditorView* ViewOf(FwDocument* doc) {
    return doc->Views().empty() ? nullptr : dynamic_cast<CEditorView*>(doc->Views()[0]);
  }

  // Opens a file in its window with the focus in its view; null when it
  // did not open.
  CProgDoc* Open(const std::string& path) {
    if (!Shell_Neighbours().program->OpenFile(path.c_str(), CfgFileMode_Auto)) return nullptr;
    CProgDoc* doc = CProgDoc::FindByPath(path);
    if (doc == nullptr) doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
    Focus(doc);
    return doc;
  }

  static void Focus(CProgDoc* doc) {
    if (doc == nullptr) return;
    doc->ActivateView();
    CEditorView* view = ViewOf(doc);
    view->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
  }

  // Types at the caret of the document's view.
  static void Type(CProgDoc* doc, const char* text) {
    Focus(doc);
    QTest::keyClicks(ViewOf(doc), text);
  }

  // The boxes whose text holds `part`.
  int Asked(const char* part) const {
    int n = 0;
    for (const RecordedBox& box : sink.boxes) n += box.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  std::string Boxes() const {
    std::string all;
    for (const RecordedBox& box : sink.boxes) all += "[" + box.text + "]\n";
    return all;
  }

  // Saves the document by `path`: Save As under `save_as_name` in its
  // window (in `format` when not 0). "Save changes", the question about
  // replacing a file chosen in Save As and the one about a text under a
  // ".PROG" name are answered Yes, every other question `other`.
  void SaveBy(SavePath path, CProgDoc* doc, int other, const std::string& save_as_name = {}, int format = 0) {
    sink.chooser = [other](const RecordedBox& box) -> int {
      if (box.text.rfind(kQuestion, 0) == 0 || box.text.find("This file already exists") != std::string::npos ||
          box.text.find(".PROG extension") != std::string::npos)
        return SHELL_IDYES;
      return other;
    };
    Focus(doc);
    switch (path) {
      case SavePath::save: app->RouteCommand(ID_FILE_SAVE); break;
      case SavePath::save_all: app->RouteCommand(ID_FILE_SAVE_ALL); break;
      case SavePath::close: app->RouteCommand(ID_FILE_CLOSE); break;
      case SavePath::exit: app->RouteCommand(ID_APP_EXIT); break;
      case SavePath::save_as: {
        const bool opened = Explorer_RunSaveAs(
            *windows, [&] { app->RouteCommand(ID_FILE_SAVE_AS); },
            [&](CExploreDoc* d) {
              if (format != 0) d->Frame()->TopBar()->SaveAs()->SetMode(format);
              QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
              field->clear();
              QTest::keyClicks(field, QString::fromStdString(save_as_name));
              QTest::keyClick(field, Qt::Key_Return);
            });
        EXPECT_TRUE(opened);
        break;
      }
    }
    QCoreApplication::processEvents();
  }

  bool IsOpen(CProgDoc* doc) const {
    const std::vector<FwDocument*> docs = Programs_Template()->Documents();
    return std::find(docs.begin(), docs.end(), doc) != docs.end();
  }

  vtest::TempDir dir, copies;
  RecordingSink sink;
  AppSheetPages settings_pages = [] {
    AppSheetPages pages;
    Settings_AddShellPages(pages);
    return pages;
  }();
  std::unique_ptr<ExplorerWindows> windows;
};

struct PathRule {
  SavePath path;
  SaveRule rule;
};

class SavePaths : public SaveWindows, public ::testing::WithParamInterface<PathRule> {};

// A text whose bytes the window holds otherwise (a tab, a CR LF line among
// LF lines, a NUL, blank lines at the end without a line end).
std::string bytes_read_otherwise() { return std::string("first\n\tsecond\r\nthird\0x\n\n   ", 27); }

TEST_P(SavePaths, HoldTheRule) {
  const PathRule c = GetParam();
  if (c.rule == SaveRule::untouched_bytes) {
    const std::string path = dir.file("bytes.txt");
    const std::string bytes = bytes_read_otherwise();
    vtest::write_file(path, bytes);
    CProgDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Type(doc, "X");
    SaveBy(c.path, doc, SHELL_IDNO, "bytes.copy");
    const std::string written = c.path == SavePath::save_as ? dir.file("bytes.copy") : path;
    EXPECT_EQ(vtest::read_file(written), "X" + bytes);
    EXPECT_EQ(Asked(kChangedSince) + Asked(kProtected), 0) << Boxes();
  } else if (c.rule == SaveRule::changed_on_disk) {
    const std::string path = dir.file("changed.txt");
    vtest::write_file(path, "first\n");
    CProgDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Type(doc, "X");
    vtest::write_file(path, "first\nfrom another program\n");
    SaveBy(c.path, doc, SHELL_IDNO);
    EXPECT_EQ(Asked(kChangedSince), 1) << Boxes();
    EXPECT_EQ(vtest::read_file(path), "first\nfrom another program\n");
    ASSERT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(main->isVisible());
  } else {
    // A protected program the password list opens, written as text.
    vtest::write_file(dir.file("locked.src"), "PRINT 1\n");
    const vtest::RunResult r =
        vtest::run("store", {"-r", "2", "-p", kPassword, "-o", dir.file("locked"), dir.file("locked.src")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string entry = Cfg_ListAppendUnique("Passwords", "savepaths");
    Cfg_PutString(entry.c_str(), "PswdMD5", YqApi_PasswordDigest(kPassword).c_str());
    const std::string path = dir.file("locked.PROG");
    const std::string before = vtest::read_file(path);
    CProgDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Model().FileMode(), CfgFileMode_BinaryPROGv6);
    if (c.path != SavePath::save_as) {
      // The Mode of File Properties.
      doc->Model().Config().File.FileMode = CfgFileMode_Text_LF;
      doc->ApplySettings();
      doc->SetModified(true);
    }
    SaveBy(c.path, doc, SHELL_IDNO, "clear.txt", CfgFileMode_Text_LF);
    EXPECT_EQ(Asked(kProtected), 1) << Boxes();
    EXPECT_EQ(vtest::read_file(path), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("clear.txt")));
    ASSERT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->IsModified());
    // Yes writes the source in the clear.
    sink.boxes.clear();
    SaveBy(SavePath::save, doc, SHELL_IDYES);
    EXPECT_EQ(Asked(kProtected), 1) << Boxes();
    EXPECT_NE(vtest::read_file(path).find("PRINT 1"), std::string::npos);
  }
}

std::vector<PathRule> all_cases() {
  std::vector<PathRule> cases;
  for (SaveRule rule : {SaveRule::untouched_bytes, SaveRule::changed_on_disk, SaveRule::password})
    for (SavePath path : {SavePath::save, SavePath::save_as, SavePath::save_all, SavePath::close, SavePath::exit})
      // Save As names the file to replace itself, with its own question.
      if (rule != SaveRule::changed_on_disk || path != SavePath::save_as) cases.push_back({path, rule});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, SavePaths, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<PathRule>& param) {
                           return std::string(name_of(param.param.rule)) + "By" + name_of(param.param.path);
                         });

// Two documents with changes, Exit: No for the first, Cancel for the
// second. The environment stays, both keep their changes and their " *",
// and a later Ctrl+F4 on the first asks again.
TEST_F(SaveWindows, ExitCancelledLeavesEveryDocumentAsItWas) {
  vtest::write_file(dir.file("one.txt"), "one\n");
  vtest::write_file(dir.file("two.txt"), "two\n");
  CProgDoc* one = Open(dir.file("one.txt"));
  CProgDoc* two = Open(dir.file("two.txt"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  Type(one, "1");
  Type(two, "2");
  std::vector<std::string> asked;
  sink.chooser = [&](const RecordedBox& box) {
    asked.push_back(box.text);
    return asked.size() == 1 ? SHELL_IDNO : SHELL_IDCANCEL;
  };
  app->RouteCommand(ID_APP_EXIT);
  QCoreApplication::processEvents();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(main->isVisible());
  for (CProgDoc* doc : {one, two}) {
    ASSERT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->IsModified()) << doc->Title();
    app->RunIdle();
    EXPECT_EQ(doc->Frames().front()->windowTitle().toStdString(), doc->Title() + " *");
  }
  EXPECT_EQ(vtest::read_file(dir.file("one.txt")), "one\n");
  // Ctrl+F4 asks again; No closes the window, the file as it was.
  sink.boxes.clear();
  sink.chooser = [](const RecordedBox&) { return SHELL_IDNO; };
  Focus(one);
  app->RouteCommand(ID_FILE_CLOSE);
  QCoreApplication::processEvents();
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "Save changes to " + dir.file("one.txt") + "?");
  EXPECT_FALSE(IsOpen(one));
  EXPECT_EQ(vtest::read_file(dir.file("one.txt")), "one\n");
  EXPECT_TRUE(two->IsModified());
}

// Save All with a program that does not compile and a text that saves: the
// status bar ends on the program's failure, not on the text's "saved".
TEST_F(SaveWindows, SaveAllThatCouldNotSaveEverythingSaysSoLast) {
  vtest::write_file(dir.file("p.src"), "PRINT 1\n");
  const vtest::RunResult r = vtest::run("store", {"-o", dir.file("p"), dir.file("p.src")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  vtest::write_file(dir.file("t.txt"), "t\n");
  CProgDoc* program = Open(dir.file("p.PROG"));
  CProgDoc* text = Open(dir.file("t.txt"));
  ASSERT_NE(program, nullptr);
  ASSERT_NE(text, nullptr);
  Type(program, "(((");
  Type(text, "x");
  app->RouteCommand(ID_FILE_SAVE_ALL);
  QCoreApplication::processEvents();
  EXPECT_EQ(vtest::read_file(dir.file("t.txt")), "xt\n");
  EXPECT_TRUE(program->IsModified());
  CYqStatusBar* bar = Shell_StatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Model().Kind(), SK_ERROR);
  EXPECT_EQ(bar->Model().Message().rfind("\"p.PROG\" was not saved: ", 0), 0u) << bar->Model().Message();
}

// Save As of a document with a file starts in the file's folder with its
// name (the folder of new documents is another one).
TEST_F(SaveWindows, SaveAsStartsAtTheDocumentsFile) {
  const std::string folder = dir.file("elsewhere");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/named.txt";
  vtest::write_file(path, "named\n");
  CProgDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  std::string shown_folder, shown_name;
  const bool opened = Explorer_RunSaveAs(
      *windows, [&] { app->RouteCommand(ID_FILE_SAVE_AS); },
      [&](CExploreDoc* d) {
        shown_folder = d->CurrentPath();
        shown_name = d->Frame()->BottomBar()->GetWndFileName()->text().toStdString();
        d->Frame()->BottomBar()->CancelButton()->click();
      });
  ASSERT_TRUE(opened);
  EXPECT_EQ(shown_folder, folder);
  EXPECT_EQ(shown_name, "named.txt");
}

// After a crash, the auto-save copy of a text whose file another program
// changed meanwhile is opened and saved: the save asks; No writes nothing.
// The copy keeps the file's tab and line ends for the save that follows.
TEST_F(SaveWindows, ARecoveredCopyAsksAboutAFileChangedMeanwhile) {
  const std::string path = dir.file("notes.txt");
  vtest::write_file(path, "a\tb\r\nc\n");
  CProgDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  Type(doc, "X");
  doc->OnAutoSave();
  const std::string copy = doc->Model().AutoSaveName();
  ASSERT_FALSE(copy.empty());
  // What the crash leaves behind: the copy and its note.
  const std::string left = copies.file("left.AutoSave");
  vtest::write_file(left, vtest::read_file(copy));
  vtest::write_file(AutoSave_NoteName(left), vtest::read_file(AutoSave_NoteName(copy)));
  sink.chooser = [](const RecordedBox&) { return SHELL_IDNO; };
  Focus(doc);
  app->RouteCommand(ID_FILE_CLOSE);
  QCoreApplication::processEvents();
  ASSERT_FALSE(IsOpen(doc));
  vtest::write_file(path, "a\tb\r\nc\nfrom another program\n");

  sink.boxes.clear();
  CProgDoc* recovered = Open(left);
  ASSERT_NE(recovered, nullptr);
  EXPECT_EQ(recovered->PathName(), path);
  EXPECT_TRUE(recovered->IsModified());
  SaveBy(SavePath::save, recovered, SHELL_IDNO);
  EXPECT_EQ(Asked(kChangedSince), 1) << Boxes();
  EXPECT_EQ(vtest::read_file(path), "a\tb\r\nc\nfrom another program\n");
  EXPECT_TRUE(recovered->IsModified());
  SaveBy(SavePath::save, recovered, SHELL_IDYES);
  // the tab moved by the X still reaches its stop
  EXPECT_EQ(vtest::read_file(path), "Xa\t b\r\nc\n");
  EXPECT_FALSE(recovered->IsModified());
}

}  // namespace
