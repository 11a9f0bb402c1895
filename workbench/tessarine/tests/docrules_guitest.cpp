// The document rules across every kind of document and every place, in the
// environment as the program puts it together: a text, a program, an ASCII
// dialog and a VUZ dialog, each on the local disk and on the stand-in
// program server, through Save, Save As, Save All, Ctrl+F4, Exit answered
// Yes, No and Cancel in every order, a save that fails in the middle of
// Exit, the recovery of an auto-save copy and a second window on the file.
// Another program writes the files meanwhile. The rules: a file changed
// since it was read is not replaced before the user said so; No and Cancel
// keep the edits or close the document; nothing is replaced unasked.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "platform/registry.h"
#include "standin.h"
#include "tests/support/testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgshellplug.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/exploreframe.h"
#include "workbench/files/dirutil.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwview.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/tests/serverentry.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/frames/yqapp.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { text, program, ascii, vuz };
enum class Place { local, server };

struct KindRow {
  Kind kind;
  const char* name;
  const char* file;
};
const KindRow kKinds[] = {{Kind::text, "text", "notes.txt"},
                          {Kind::program, "program", "greet.PROG"},
                          {Kind::ascii, "ASCII dialog", "sample.dlg"},
                          {Kind::vuz, "VUZ dialog", "sample.idm"}};
const Place kPlaces[] = {Place::local, Place::server};
// How often a wait for a window looks again.
constexpr int kPollMs = 20;

const char* PlaceName(Place place) { return place == Place::local ? "local" : "program server"; }

bool IsDialog(Kind kind) { return kind == Kind::ascii || kind == Kind::vuz; }

// What a box asks about.
bool AsksSaveChanges(const RecordedBox& box) { return box.text.rfind("Save changes to ", 0) == 0; }
bool AsksChanged(const RecordedBox& box) { return box.text.find("changed since it was read") != std::string::npos; }
bool AsksReplace(const RecordedBox& box) {
  return box.text.find("Do you want to replace the existing file?") != std::string::npos;
}

// One open document of any kind, found again by its path each time: a
// document that closed is no longer there.
class Doc {
 public:
  Doc(DlgDesigner& dialogs, Kind kind, std::string path) : dialogs_(&dialogs), kind_(kind), path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  Kind kind() const { return kind_; }
  CProgDoc* Prog() const { return IsDialog(kind_) ? nullptr : CProgDoc::FindByPath(path_); }
  CDlgEditDoc* Dialog() const {
    if (!IsDialog(kind_)) return nullptr;
    for (CDlgEditDoc* d : dialogs_->Documents())
      if (DirUtil_SamePath(d->GetPathName().c_str(), path_.c_str())) return d;
    return nullptr;
  }
  bool IsOpen() const { return Prog() != nullptr || Dialog() != nullptr; }
  bool Modified() const {
    if (CProgDoc* p = Prog()) return p->IsModified();
    if (CDlgEditDoc* d = Dialog()) return d->IsModified();
    return false;
  }
  // An edit of the user's: the document holds what its file does not.
  void Edit() {
    if (CProgDoc* p = Prog()) p->SetModified(true);
    if (CDlgEditDoc* d = Dialog()) d->SetModifiedFlag(true);
  }
  std::vector<FwChildFrame*> Frames() const {
    if (CProgDoc* p = Prog()) return p->Frames();
    if (CDlgEditDoc* d = Dialog()) return CDlgDocWin::Of(d)->Frames();
    return {};
  }
  // Its first window comes forward with the focus: the commands are its.
  void Activate() const {
    const std::vector<FwChildFrame*> frames = Frames();
    if (frames.empty()) return;
    FwChildFrame* frame = frames.front();
    frame->mdiArea()->setActiveSubWindow(frame);
    if (FwView* view = frame->ActiveView()) view->setFocus();
    QCoreApplication::processEvents();
  }
  // Writes its auto-save copy now; its name ("" for none).
  std::string WriteCopy() {
    if (CProgDoc* p = Prog()) return p->Model().WriteCopyNow();
    if (CDlgEditDoc* d = Dialog()) return d->WriteCopyNow(false);
    return std::string();
  }

 private:
  DlgDesigner* dialogs_;
  Kind kind_;
  std::string path_;
};

class DocRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static vtest::TempDir profile;
    setenv("VARNICA_REGISTRY", profile.path().c_str(), 1);
    reg_reset_default_store();
    Fw_TestQApp();
  }

  void SetUp() override {
    fs::create_directories(Plugins());
    for (const auto& [name, module] :
         {std::pair{"plugpane", PLUGPANE_MODULE}, std::pair{"plugtext", PLUGTEXT_MODULE}}) {
      const std::string ident = std::string("ide-") + name;
      fs::copy_file(module, Plugins() + "/" + ident + ".so");
      fs::copy_file(std::string(PLUGINS_SOURCE_DIR) + "/" + name + "/" + ident + ".cfg",
                    Plugins() + "/" + ident + ".cfg");
    }
    fs::create_directories(top_.file("copies"));
    // The program every program row starts from.
    vtest::write_file(top_.file("greet.src"), "PRINT \"hello\"\n");
    const vtest::RunResult stored = vtest::run("store", {"-o", top_.file("greet"), top_.file("greet.src")});
    ASSERT_EQ(stored.exit_code, 0) << stored.err;
    fs::create_directories(top_.file("server/work"));
    server_ = std::make_unique<vtest::StandIn>("progserver", std::vector<std::string>{"--root", top_.file("server")});
    Test_ListServer("localhost", server_->service());
    ASSERT_NO_FATAL_FAILURE(Start());
  }

  void TearDown() override { Stop(); }

  std::string Plugins() const { return top_.file("plugins"); }

  void Start() {
    app_ = std::make_unique<CYqApp>();
    net_ = std::make_unique<SrvNet>(Shell_Neighbours(*app_));
    app_->Config().General.AutoSaveLocation = top_.file("copies");
    Programs_Install(*app_);
    Editor_Install(*app_);
    designer_ = Designer_Install(*app_, dialogs_, Plugins());
    Programs_SetPluginOpener(*app_, [this](const std::string& path) { return designer_->OpenClaimedFile(path); });
    explorer_ = Explorer_Install(app_->Explore(), app_->Config(), &app_->MruFiles());
    ASSERT_TRUE(app_->InitInstance({"-nologo"}));
    app_->Config().General.AutoSaveLocation = top_.file("copies");
    main_ = app_->MainWnd();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_, vtest::kEventWaitMs));
  }

  // Ends the environment as a test ends: whatever is left is given up.
  void Stop() {
    if (!app_) return;
    sink_.chooser = nullptr;
    sink_.answer = SHELL_IDNO;
    if (explorer_)
      for (CExploreDoc* d : explorer_->Documents())
        if (CExploreFrame* f = d->Frame()) f->close();
    QCoreApplication::processEvents();
    if (main_ != nullptr && main_->isVisible()) main_->close();
    app_->ExitInstance();
    explorer_.reset();
    Programs_SetPluginOpener(*app_, nullptr);
    designer_.reset();
    net_.reset();
    app_.reset();
    main_ = nullptr;
    dialogs_.Plugins().Shutdown();
  }

  // The environment again, after an Exit that went through.
  void Restart() {
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start());
  }

  // The folder of a place on the disk, and the path the environment opens.
  std::string Folder(Place place) const { return place == Place::local ? top_.file("work") : top_.file("server/work"); }
  std::string PathOf(Place place, const std::string& name) const {
    return place == Place::local ? top_.file("work/" + name) : "localhost://work/" + name;
  }
  std::string DiskOf(Place place, const std::string& name) const { return Folder(place) + "/" + name; }

  // The file of a kind, fresh in its place; its path.
  std::string Fresh(const KindRow& kind, Place place, const std::string& name = std::string()) {
    const std::string file = name.empty() ? kind.file : name;
    fs::create_directories(Folder(place));
    const std::string disk = DiskOf(place, file);
    switch (kind.kind) {
      case Kind::text: vtest::write_file(disk, "first line\nsecond line\n"); break;
      case Kind::program: fs::copy_file(top_.file("greet.PROG"), disk, fs::copy_options::overwrite_existing); break;
      default:
        fs::copy_file(std::string(EXAMPLES_DIR) + "/" + kind.file, disk, fs::copy_options::overwrite_existing);
        // The file an example includes goes beside it.
        fs::copy_file(std::string(EXAMPLES_DIR) + "/sizes.dlg", fs::path(disk).parent_path() / "sizes.dlg",
                      fs::copy_options::overwrite_existing);
        break;
    }
    return PathOf(place, file);
  }

  // Opens a path as the user does (File Open, the recent files).
  Doc Open(const KindRow& kind, const std::string& path) {
    Shell_Neighbours().program->OpenFile(path.c_str(), CfgFileMode_Auto);
    QCoreApplication::processEvents();
    return Doc(dialogs_, kind.kind, path);
  }

  // A kind's file opened and edited.
  std::optional<Doc> OpenEdited(const KindRow& kind, Place place, const std::string& name = std::string()) {
    Doc doc = Open(kind, Fresh(kind, place, name));
    if (!doc.IsOpen()) return std::nullopt;
    doc.Edit();
    return doc;
  }

  // Another program writes the file: other bytes, of another length.
  std::string WriteOutside(Place place, const std::string& name) {
    const std::string bytes = "written by another program at " + name + " meanwhile\n";
    vtest::write_file(DiskOf(place, name), bytes);
    return bytes;
  }

  std::string Disk(Place place, const std::string& name) const { return vtest::read_file(DiskOf(place, name)); }

  // Answers the document questions with `save_changes` ("Save changes?")
  // and `replace` (a file changed since it was read, or one that exists);
  // any other box with OK or Yes.
  void Answer(int save_changes, int replace) {
    sink_.boxes.clear();
    sink_.chooser = [save_changes, replace](const RecordedBox& box) -> int {
      if (AsksSaveChanges(box)) return save_changes;
      if (AsksChanged(box) || AsksReplace(box)) return replace;
      return (box.style & SHELL_MB_BUTTONS) == SHELL_MB_OK ? SHELL_IDOK : SHELL_IDYES;
    };
  }
  int Count(bool (*asks)(const RecordedBox&)) const {
    return static_cast<int>(std::count_if(sink_.boxes.begin(), sink_.boxes.end(), asks));
  }

  // Save As of the active document, `inside` run in its window once the
  // window is there (a server folder is listed first); false when none
  // came.
  bool RunSaveAs(const std::function<void(CExploreDoc*)>& inside) {
    bool opened = false;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      CExploreDoc* d = explorer_->SaveAsDoc();
      if (d == nullptr && waited.elapsed() < vtest::kEventWaitMs) return;
      poll.stop();
      if (d != nullptr) {
        opened = true;
        inside(d);
      }
      QTimer::singleShot(0, [this] { explorer_->CloseSaveAs(); });
    });
    poll.start();
    app_->Commands().Trigger(ID_FILE_SAVE_AS);
    poll.stop();
    QCoreApplication::processEvents();
    return opened;
  }

  void Command(int id) {
    ASSERT_TRUE(app_->Commands().Trigger(id)) << id;
    QCoreApplication::processEvents();
  }

  // Closes every document, its edits given up.
  void CloseAll() {
    sink_.chooser = nullptr;
    sink_.answer = SHELL_IDNO;
    for (int guard = 0; guard < 16; ++guard) {
      FwChildFrame* child = main_->ActiveChild();
      if (child == nullptr) {
        for (QMdiSubWindow* sub : main_->MdiArea()->subWindowList()) sub->close();
        QCoreApplication::processEvents();
        if (main_->MdiArea()->subWindowList().isEmpty()) break;
        continue;
      }
      Command(ID_FILE_CLOSE);
    }
    QCoreApplication::processEvents();
  }

  vtest::TempDir top_;
  RecordingSink sink_;
  DlgDesigner dialogs_;
  std::unique_ptr<vtest::StandIn> server_;
  std::unique_ptr<CYqApp> app_;
  std::unique_ptr<SrvNet> net_;
  std::unique_ptr<DlgShellPlug> designer_;
  std::unique_ptr<ExplorerWindows> explorer_;
  CMainFrame* main_ = nullptr;
};

// One place and one kind of document a test: each combination runs as a
// test of its own, side by side with the others on a busy machine, and each
// stays well inside its time even under the sanitizers.
class DocRulesFor : public DocRules, public ::testing::WithParamInterface<std::tuple<Place, int>> {
 protected:
  static Place ThePlace() { return std::get<0>(GetParam()); }
  static const KindRow& TheKind() { return kKinds[std::get<1>(GetParam())]; }
};

std::string RowName(const ::testing::TestParamInfo<std::tuple<Place, int>>& info) {
  std::string name = std::string(std::get<0>(info.param) == Place::local ? "Local" : "Server") + "_" +
                     kKinds[std::get<1>(info.param)].name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceAndKind, DocRulesFor,
                         ::testing::Combine(::testing::ValuesIn(kPlaces), ::testing::Range(0, 4)), RowName);

// Save and Save All of a document whose file another program changed: asked
// first, No replaces nothing and keeps the edits, Yes writes. Save All saves
// every other kind the while.
TEST_P(DocRulesFor, AFileChangedSinceItWasReadIsReplacedOnlyWhenTheUserSaysSo) {
  const Place place = ThePlace();
  const KindRow& kind = TheKind();

  for (const bool save_all : {false, true}) {
    SCOPED_TRACE(std::string(kind.name) + ", " + PlaceName(place) + (save_all ? ", Save All" : ", Save"));
    std::optional<Doc> doc = OpenEdited(kind, place);
    ASSERT_TRUE(doc) << "did not open";
    // Save All saves the documents of the other kinds on the way.
    const KindRow& other = kKinds[(static_cast<int>(kind.kind) + 1) % 4];
    std::optional<Doc> beside;
    if (save_all) {
      beside = OpenEdited(other, place, std::string("beside") + fs::path(other.file).extension().string());
      ASSERT_TRUE(beside);
    }
    const std::string outside = WriteOutside(place, kind.file);
    doc->Activate();
    Answer(SHELL_IDYES, SHELL_IDNO);
    Command(save_all ? ID_FILE_SAVE_ALL : ID_FILE_SAVE);
    EXPECT_EQ(Count(AsksChanged), 1);
    EXPECT_EQ(Disk(place, kind.file), outside) << "replaced though the user said No";
    EXPECT_TRUE(doc->IsOpen());
    EXPECT_TRUE(doc->Modified()) << "the edits were marked saved";
    if (save_all) {
      EXPECT_FALSE(beside->Modified()) << "Save All stopped at the document that was not saved";
      EXPECT_EQ(main_->StatusBar()->Model().Kind(), SK_ERROR);
    }
    Answer(SHELL_IDYES, SHELL_IDYES);
    doc->Activate();
    Command(ID_FILE_SAVE);
    EXPECT_EQ(Count(AsksChanged), 1);
    EXPECT_NE(Disk(place, kind.file), outside);
    EXPECT_FALSE(doc->Modified());
    CloseAll();
  }
}

// Save As onto another file that exists asks before it replaces it, for
// every kind in every place; No leaves that file and the document as they
// were.
TEST_P(DocRulesFor, SaveAsAsksBeforeItReplacesAnExistingFile) {
  const Place place = ThePlace();
  const KindRow& kind = TheKind();
  {
    SCOPED_TRACE(std::string(kind.name) + ", " + PlaceName(place));
    std::optional<Doc> doc = OpenEdited(kind, place);
    ASSERT_TRUE(doc);
    const std::string target = std::string("taken") + fs::path(kind.file).extension().string();
    const std::string there = WriteOutside(place, target);
    for (const int answer : {SHELL_IDNO, SHELL_IDYES}) {
      doc->Activate();
      Answer(SHELL_IDYES, answer);
      const bool opened = RunSaveAs([&](CExploreDoc* d) {
        QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
        field->setText(QString::fromStdString(target));
        QTest::keyClick(field, Qt::Key_Return);
      });
      ASSERT_TRUE(opened);
      QCoreApplication::processEvents();
      EXPECT_EQ(Count(AsksReplace), 1) << Shell_ButtonName(answer);
      EXPECT_EQ(Count(AsksChanged), 0);
      if (answer == SHELL_IDNO) {
        EXPECT_EQ(Disk(place, target), there);
        EXPECT_TRUE(doc->Modified());
      } else {
        EXPECT_NE(Disk(place, target), there);
      }
    }
    CloseAll();
  }
}

// Ctrl+F4 on a modified document of every kind and place: Cancel keeps it
// open and modified, No closes it and replaces nothing, Yes on a file
// another program changed asks again, and No there keeps the window open
// with its edits. A second window on the file closes without a question;
// opening the file again gives the open document.
TEST_P(DocRulesFor, CloseAsksOnceAndNoOrCancelLoseNothing) {
  struct Case {
    const char* name;
    int save_changes;
    int replace;
    bool stays_open;
    bool replaced;
  };
  const Case cases[] = {
      {"Cancel", SHELL_IDCANCEL, SHELL_IDYES, true, false},
      {"No", SHELL_IDNO, SHELL_IDYES, false, false},
      {"Yes, then No to replacing the changed file", SHELL_IDYES, SHELL_IDNO, true, false},
      {"Yes, then Yes to replacing it", SHELL_IDYES, SHELL_IDYES, false, true},
  };
  const Place place = ThePlace();
  const KindRow& kind = TheKind();

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kind.name) + ", " + PlaceName(place) + ", " + c.name);
    std::optional<Doc> doc = OpenEdited(kind, place);
    ASSERT_TRUE(doc);
    doc->Activate();
    Command(ID_WINDOW_NEW);
    ASSERT_EQ(doc->Frames().size(), 2u);
    // The second window goes without a word; the document stays.
    sink_.boxes.clear();
    QPointer<FwChildFrame> second = doc->Frames().back();
    second->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink_.boxes.empty());
    ASSERT_TRUE(doc->IsOpen());
    EXPECT_TRUE(doc->Modified());
    // Opened again: the open document comes forward, nothing new.
    Open(kind, doc->Path());
    EXPECT_EQ(doc->Frames().size(), 1u);
    const std::string outside = WriteOutside(place, kind.file);
    doc->Activate();
    Answer(c.save_changes, c.replace);
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(Count(AsksSaveChanges), 1);
    EXPECT_EQ(Count(AsksChanged), c.save_changes == SHELL_IDYES ? 1 : 0);
    EXPECT_EQ(doc->IsOpen(), c.stays_open);
    if (c.stays_open) {
      EXPECT_TRUE(doc->Modified()) << "the edits were marked saved";
    }
    EXPECT_EQ(Disk(place, kind.file) != outside, c.replaced);
    CloseAll();
  }
}

// Exit over two modified documents of different kinds, its two questions
// answered Yes, No and Cancel in every order. Cancel leaves the environment
// and every document as it was (a document answered No still modified, so a
// later close asks again); without Cancel the environment ends, having
// written the files answered Yes and nothing else.
TEST_P(DocRulesFor, ExitAnsweredInEveryOrderKeepsOrGivesUpOnlyWhatTheUserSaid) {
  const int answers[] = {SHELL_IDYES, SHELL_IDNO, SHELL_IDCANCEL};
  const Place place = ThePlace();
  const KindRow& kind = TheKind();

  for (const int first : answers)
    for (const int second : answers) {
      const KindRow& other = kKinds[(static_cast<int>(kind.kind) + 2) % 4];
      SCOPED_TRACE(std::string(kind.name) + " and " + other.name + ", " + PlaceName(place) + ": " +
                   Shell_ButtonName(first) + ", " + Shell_ButtonName(second));
      std::optional<Doc> a = OpenEdited(kind, place);
      std::optional<Doc> b = OpenEdited(other, place);
      ASSERT_TRUE(a && b);
      const std::string a_was = Disk(place, kind.file), b_was = Disk(place, other.file);
      std::vector<std::string> asked;
      std::vector<int> given = {first, second};
      sink_.boxes.clear();
      sink_.chooser = [&](const RecordedBox& box) -> int {
        if (!AsksSaveChanges(box)) return (box.style & SHELL_MB_BUTTONS) == SHELL_MB_OK ? SHELL_IDOK : SHELL_IDYES;
        asked.push_back(box.text);
        return asked.size() <= given.size() ? given[asked.size() - 1] : SHELL_IDCANCEL;
      };
      ASSERT_TRUE(app_->RouteCommand(ID_APP_EXIT));
      QCoreApplication::processEvents();
      sink_.chooser = nullptr;
      const bool cancelled = first == SHELL_IDCANCEL || second == SHELL_IDCANCEL;
      ASSERT_EQ(asked.size(), first == SHELL_IDCANCEL ? 1u : 2u);
      // Which document each answer was about.
      auto answer_for = [&](const Doc& d) {
        for (size_t i = 0; i < asked.size(); ++i)
          if (asked[i] == "Save changes to " + d.Path() + "?") return given[i];
        return 0;  // not asked
      };
      for (const Doc* d : {&*a, &*b}) {
        const int answer = answer_for(*d);
        const std::string& was = d == &*a ? a_was : b_was;
        const std::string file = d == &*a ? kind.file : other.file;
        SCOPED_TRACE(d->Path() + " answered " + (answer ? Shell_ButtonName(answer) : "nothing"));
        if (answer == SHELL_IDYES) {
          if (cancelled) {
            EXPECT_FALSE(d->Modified());
          }
        } else {
          EXPECT_EQ(Disk(place, file), was) << "written unasked";
          if (cancelled) {
            EXPECT_TRUE(d->IsOpen());
            EXPECT_TRUE(d->Modified()) << "Exit's " << (answer ? Shell_ButtonName(answer) : "question")
                                       << " marked the document saved";
          }
        }
      }
      if (cancelled) {
        EXPECT_TRUE(main_->isVisible()) << "Exit went on after Cancel";
        // A later close asks again about what was not saved.
        for (const Doc* d : {&*a, &*b}) {
          if (!d->IsOpen() || !d->Modified()) continue;
          d->Activate();
          Answer(SHELL_IDCANCEL, SHELL_IDNO);
          Command(ID_FILE_CLOSE);
          EXPECT_EQ(Count(AsksSaveChanges), 1) << d->Path() << " closed without the question";
          EXPECT_TRUE(d->IsOpen());
        }
        CloseAll();
      } else {
        EXPECT_FALSE(main_->isVisible()) << "Exit stopped without a Cancel";
        ASSERT_NO_FATAL_FAILURE(Restart());
      }
    }
}

// A save that fails in the middle of Exit (the file's folder is gone) stops
// it: the environment stays, nothing later is asked, and every document
// keeps its edits.
TEST_F(DocRules, ASaveThatFailsInTheMiddleOfExitStopsItWithEveryEditKept) {
  for (const KindRow& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const KindRow& other = kKinds[(static_cast<int>(kind.kind) + 1) % 4];
    const std::string folder = Folder(Place::local) + "/gone";
    fs::create_directories(folder);
    std::optional<Doc> a = OpenEdited(kind, Place::local, std::string("gone/") + kind.file);
    std::optional<Doc> b = OpenEdited(other, Place::local);
    ASSERT_TRUE(a && b);
    fs::remove_all(folder);
    std::vector<std::string> asked;
    sink_.boxes.clear();
    sink_.chooser = [&](const RecordedBox& box) -> int {
      if (AsksSaveChanges(box)) asked.push_back(box.text);
      return AsksSaveChanges(box)                            ? SHELL_IDYES
             : (box.style & SHELL_MB_BUTTONS) == SHELL_MB_OK ? SHELL_IDOK
                                                             : SHELL_IDNO;
    };
    // The failing one is asked first: its window is the older.
    ASSERT_TRUE(app_->RouteCommand(ID_APP_EXIT));
    QCoreApplication::processEvents();
    sink_.chooser = nullptr;
    EXPECT_TRUE(main_->isVisible()) << "Exit went on after a failed save";
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "Save changes to " + a->Path() + "?");
    EXPECT_TRUE(a->IsOpen() && a->Modified());
    EXPECT_TRUE(b->IsOpen() && b->Modified());
    // The failure is told once, with its cause.
    std::string reports;
    for (const RecordedBox& box : sink_.boxes)
      if ((box.style & SHELL_MB_BUTTONS) == SHELL_MB_OK) reports += "[" + box.text + "]";
    EXPECT_NE(reports.find("No such file or directory"), std::string::npos) << reports;
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '['), 1) << reports;
    CloseAll();
  }
}

// A save the user stops at its question (a file grown too large to open
// again, answered No) stops the close as Cancel would: the window and its
// edits stay, and nothing is reported as failed.
TEST_F(DocRules, ANoToASaveQuestionOfACloseIsNoFailure) {
  constexpr uint32_t kTinyLimit = 8;
  for (const KindRow& kind : {kKinds[0], kKinds[1]}) {
    SCOPED_TRACE(kind.name);
    std::optional<Doc> doc = OpenEdited(kind, Place::local);
    ASSERT_TRUE(doc);
    doc->Prog()->Model().SetOpenLimit(kTinyLimit);
    const std::string before = Disk(Place::local, kind.file);
    doc->Activate();
    sink_.boxes.clear();
    sink_.chooser = [](const RecordedBox& box) { return AsksSaveChanges(box) ? SHELL_IDYES : SHELL_IDNO; };
    Command(ID_FILE_CLOSE);
    sink_.chooser = nullptr;
    EXPECT_TRUE(doc->IsOpen() && doc->Modified());
    EXPECT_EQ(Disk(Place::local, kind.file), before);
    std::string boxes;
    for (const RecordedBox& box : sink_.boxes) boxes += "[" + box.text + "]";
    ASSERT_EQ(sink_.boxes.size(), 2u) << boxes;
    EXPECT_TRUE(AsksSaveChanges(sink_.boxes[0])) << boxes;
    EXPECT_NE(sink_.boxes[1].text.find("cannot be opened again"), std::string::npos) << boxes;
    CloseAll();
  }
}

// An auto-save copy left behind opens as its document; when another program
// changed the file since the copy was made, the save asks before replacing
// it, and No keeps the file and the recovered edits.
TEST_P(DocRulesFor, ARecoveredCopyAsksBeforeReplacingAFileChangedSinceTheCopy) {
  const Place place = ThePlace();
  const KindRow& kind = TheKind();
  {
    SCOPED_TRACE(std::string(kind.name) + ", " + PlaceName(place));
    std::optional<Doc> doc = OpenEdited(kind, place);
    ASSERT_TRUE(doc);
    const std::string copy = doc->WriteCopy();
    ASSERT_FALSE(copy.empty()) << "no copy written";
    // What a run that was killed leaves behind.
    const std::string left = top_.file("copies/left-" + std::string(kind.file) + ".AutoSave");
    fs::copy_file(copy, left, fs::copy_options::overwrite_existing);
    fs::copy_file(AutoSave_NoteName(copy), AutoSave_NoteName(left), fs::copy_options::overwrite_existing);
    CloseAll();
    ASSERT_FALSE(doc->IsOpen());
    const std::string outside = WriteOutside(place, kind.file);
    Shell_Neighbours().program->OpenFile(left.c_str(), CfgFileMode_Auto);
    QCoreApplication::processEvents();
    ASSERT_TRUE(doc->IsOpen()) << "the copy did not open as its document";
    EXPECT_TRUE(doc->Modified());
    doc->Activate();
    Answer(SHELL_IDYES, SHELL_IDNO);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(Count(AsksChanged), 1);
    EXPECT_EQ(Disk(place, kind.file), outside) << "the recovered copy replaced a file changed since, unasked";
    EXPECT_TRUE(doc->Modified());
    EXPECT_TRUE(fs::exists(left)) << "the copy went though nothing was saved";
    Answer(SHELL_IDYES, SHELL_IDYES);
    doc->Activate();
    Command(ID_FILE_SAVE);
    EXPECT_NE(Disk(place, kind.file), outside);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(AutoSave_NoteName(left)));
    CloseAll();
  }
}

}  // namespace
