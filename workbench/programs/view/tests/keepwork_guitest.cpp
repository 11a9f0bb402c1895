// The user's work in program windows outlives what used to end the process
// or lose it: a Line Draw glyph after a trailing blank, a save beyond the
// file-size limit, a failed consistency check (the changed programs are
// written as auto-save copies first), and every signal from outside whose
// default ends the process (the copies are written, the configuration
// saved, then the process ends by the signal).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "platform/profile.h"
#include "platform/registry.h"
#include "testsupport.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/editor/txtline.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/shell/frames/endsignals.h"
#include "workbench/shell/frames/tests/shellwindowtest.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"

namespace {

class KeepWork : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("keepwork-guitest"); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Programs_Install(*app);
      Editor_Install(*app);
    }));
    // Copies go to a folder of the test's own.
    app->Config().General.AutoSaveLocation = copies.path();
    app->Config().General.NewFileMode = CfgFileMode_BinaryPROGv6;
  }

  void TearDown() override { StopShell(); }

  static CEditorView* ViewOf(FwDocument* doc) {
    return doc->Views().empty() ? nullptr : dynamic_cast<CEditorView*>(doc->Views()[0]);
  }

  // A new program in its window, `typed` typed into its view as the user
  // types it; null when it did not open or took no focus.
  CProgDoc* NewProgram(const char* typed) {
    if (!Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_Auto)) return nullptr;
    auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
    CEditorView* view = doc != nullptr ? ViewOf(doc) : nullptr;
    if (view == nullptr) return nullptr;
    view->setFocus();
    if (!QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs)) return nullptr;
    QTest::keyClicks(view, typed);
    return doc;
  }

  static std::string first_line(CProgDoc* doc) { return doc->GetTextObj()->head->data.str(); }

  vtest::TempDir dir, copies;
  RecordingSink sink;
};

// "! x " (a blank at the end), Ctrl+L, a glyph clicked: the view lost the
// focus to the window, its line was listed without the blank, and the
// caret stood past the line's end, a failed check that ended the process.
// The glyph goes in after the text.
TEST_F(KeepWork, ALineDrawGlyphAfterATrailingBlankIsInserted) {
  CProgDoc* doc = NewProgram("! x ");
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
  CLineDrawDlg* dlg = app->Windows().Window<CLineDrawDlg>();
  ASSERT_NE(dlg, nullptr);
  CLineDrawTable* table = dlg->Table();
  // The dialog is the active window now, as it is on the desktop.
  QApplication::setActiveWindow(dlg);
  table->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }, vtest::kEventWaitMs));
  const QRect cell = linedraw::CellRect(165, table->CellWidth(), table->CellHeight());
  QTest::mouseClick(table, Qt::LeftButton, {}, cell.center());
  const std::string line = first_line(doc);
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find('\xA5'), std::string::npos);
  EXPECT_LE(view->Model().CaretCol(), doc->GetTextObj()->head->Columns());
  EXPECT_TRUE(sink.boxes.empty()) << sink.boxes[0].text;
  dlg->close();
}

// A save beyond the file-size limit (ulimit -f) killed the process with
// SIGXFSZ and left the temporary file: the write fails and says so, the
// temporary file goes, the document stays modified.
TEST_F(KeepWork, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheDocumentModified) {
  CProgDoc* doc = Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_Auto)
                      ? dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back())
                      : nullptr;
  ASSERT_NE(doc, nullptr);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "PRINT \"" + std::string(100, 'a') + "\"\n";
  doc->Model().SetText(text);
  doc->SetModified(true);
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string path = dir.file("big.PROG");
  const bool saved = doc->Save(path);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_FALSE(saved);
  ASSERT_EQ(sink.boxes.size(), 1u) << Shell_StatusBar()->Model().Message() << "|" << doc->GetTextObj()->num_lines;
  EXPECT_EQ(sink.boxes[0].caption, "Save File [2]");
  EXPECT_NE(sink.boxes[0].text.find("could not be saved:\nFile too large"), std::string::npos) << sink.boxes[0].text;
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(vtest::files_with_suffix(dir.path(), "").size() <= 2u);  // "." and "..": no temporary file
  EXPECT_FALSE(vtest::file_exists(path));
}

// A new program given a password in File Properties is saved protected in
// its A.06.00 mode, and is clean afterwards: it stayed modified, and every
// close asked again.
TEST_F(KeepWork, ANewProtectedProgramIsCleanAfterItsSave) {
  CProgDoc* doc = NewProgram("PRINT \"secret\"");
  ASSERT_NE(doc, nullptr);
  QTest::keyClick(ViewOf(doc), Qt::Key_Return);
  // What File Properties leaves: the digest, and the mark that the file
  // must be written anew.
  doc->Model().Config().File.PasswordDigest = YqApi_PasswordDigest("sesame");
  doc->Model().Config().File.flags |= CfgFile::Changed;
  doc->ApplySettings();
  const std::string path = dir.file("secret.PROG");
  ASSERT_TRUE(doc->Save(path));
  // The commands' states are brought up to date at idle time.
  app->RunIdle();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->Frames().at(0)->windowTitle().toStdString().find('*'), std::string::npos);
  const std::string bytes = vtest::read_file(path);
  YqApiProgram back;
  ASSERT_EQ(back.ReadHeader(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(back.GetFormat(), 2);
  EXPECT_TRUE(back.IsSecured());
  EXPECT_TRUE(sink.boxes.empty());
}

// A failed consistency check ends the process, but the changed programs
// are written as auto-save copies first, from their text as it stands, and
// the box names them.
TEST_F(KeepWork, AFailedCheckWritesTheAutoSaveCopiesFirstAndNamesThem) {
  CProgDoc* doc = NewProgram("PRINT \"kept\"");
  ASSERT_NE(doc, nullptr);
  EXPECT_THROW(Sys_AssertFailed("col <= data_columns", "txtline.cpp", 116), ProcessEnded);
  const std::string copy = doc->Model().AutoSaveName();
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(vtest::read_file(copy), "PRINT \"kept\"\r\n");
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].text.find("The program will be aborted immediately."), std::string::npos);
  EXPECT_NE(sink.boxes[0].text.find("\n   " + copy), std::string::npos) << sink.boxes[0].text;
  doc->SetModified(false);
}

// Takes what the environment writes into the Output window.
class RecordingOutput : public OutputLink {
 public:
  bool Plugged() const override { return true; }
  void AppendText(int tab, const std::string& text) override { lines += std::to_string(tab) + ":" + text; }
  std::string lines;
};

// A run killed outright (kill -9) left its auto-save copies, and the
// settings it had written survive it. The next start names the copies in
// the Output window with their folder; each opens as the document it was
// of (a program's as a program, a text's as the same text with its line
// ends), and goes when that document is saved.
TEST_F(KeepWork, CopiesOfAKilledRunAreNamedAndOpenAsTheirDocuments) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string profile_dir = dir.file("profile");
  setenv("KEEPWORK_COPIES", copies.path().c_str(), 0);
  setenv("KEEPWORK_PROFILE", profile_dir.c_str(), 0);
  setenv("KEEPWORK_TEXT", dir.file("notes.txt").c_str(), 0);
  const std::string text_path = getenv("KEEPWORK_TEXT");
  vtest::write_file(text_path, "a\nb\n");
  const char* const kApp = "QX Varnica Development Environment";
  const std::string recent = "/srv/progs/killed.PROG";
  EXPECT_EXIT(
      {
        std::error_code ignored;
        std::filesystem::remove_all(getenv("VARNICA_REGISTRY"), ignored);
        static AppProfile profile;
        profile_init(&profile, reg_open_store(getenv("KEEPWORK_PROFILE")), "Orvantis", kApp);
        Cfg_SetProfile(&profile);
        app->Config().General.AutoSaveLocation = getenv("KEEPWORK_COPIES");
        CProgDoc* program = NewProgram("PRINT 1");
        if (program == nullptr) std::_Exit(3);
        if (!Shell_Neighbours().program->OpenRequest(getenv("KEEPWORK_TEXT"), CfgFileMode_Text_LF, false, false))
          std::_Exit(3);
        auto* text = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
        CEditorView* view = text != nullptr ? ViewOf(text) : nullptr;
        if (view == nullptr) std::_Exit(3);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_X);
        program->OnAutoSave();
        text->OnAutoSave();
        app->MruFiles().AddFile(recent.c_str());
        // The settings are written while the environment runs, not only
        // at its end: the kill comes once the settings timer has written
        // them, however late a busy machine lets it run.
        const std::string written = std::string(getenv("KEEPWORK_PROFILE")) + "/user.reg";
        if (!QTest::qWaitFor(
                [&] {
                  return vtest::file_exists(written) && vtest::read_file(written).find(recent) != std::string::npos;
                },
                vtest::kEventWaitMs))
          std::_Exit(5);  // never written
        std::raise(SIGKILL);
        std::_Exit(4);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  unsetenv("KEEPWORK_COPIES");
  unsetenv("KEEPWORK_PROFILE");
  unsetenv("KEEPWORK_TEXT");
  const std::vector<std::string> kept = vtest::files_with_suffix(copies.path(), ".AutoSave");
  ASSERT_EQ(kept.size(), 2u);
  const std::string text_copy = copies.file(kept[0].starts_with("notes.txt.") ? kept[0] : kept[1]);
  const std::string program_copy = copies.file(kept[0].starts_with("notes.txt.") ? kept[1] : kept[0]);
  // The text's copy keeps its line ends; the copies and their notes are
  // the user's alone.
  EXPECT_EQ(vtest::read_file(text_copy).substr(0, 5), "xa\nb\n");
  EXPECT_EQ(vtest::read_file(program_copy), "PRINT 1\r\n");
  for (const std::string& file : {text_copy, AutoSave_NoteName(text_copy), AutoSave_NoteName(program_copy)}) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }

  // The recent file written before the kill survived it.
  RegStore* store = reg_open_store(profile_dir.c_str());
  AppProfile saved;
  profile_init(&saved, store, "Orvantis", kApp);
  Cfg_SetProfile(&saved);
  CfgMruFiles mru;
  mru.Load();
  Cfg_SetProfile(nullptr);
  reg_close_store(store);
  ASSERT_GE(mru.files.Count(), 1);
  EXPECT_EQ(mru.GetFile(0), recent);

  // The next start names them, with their folder.
  RecordingOutput output;
  OutputLink* before = app->Neighbours().output;
  app->Neighbours().output = &output;
  app->Config().General.AutoSaveLocation = copies.path();
  app->NameAutoSaveCopies();
  app->Neighbours().output = before;
  EXPECT_NE(output.lines.find(copies.path()), std::string::npos) << output.lines;
  for (const std::string& name : kept) EXPECT_NE(output.lines.find(name), std::string::npos) << output.lines;
  EXPECT_NE(output.lines.find("(" + text_path + ")"), std::string::npos) << output.lines;

  // Each copy opens as its document, modified, and its save removes it.
  ASSERT_TRUE(Shell_Neighbours().program->OpenRequest(program_copy.c_str(), CfgFileMode_Auto, false, false));
  auto* program = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(program->Model().IsProgramFile());
  EXPECT_EQ(program->Model().FileMode(), CfgFileMode_BinaryPROGv6);
  EXPECT_TRUE(program->Model().IsModified());
  EXPECT_EQ(first_line(program), "PRINT 1");
  ASSERT_TRUE(program->Model().Save(dir.file("kept.PROG")));
  EXPECT_FALSE(vtest::file_exists(program_copy));
  EXPECT_FALSE(vtest::file_exists(AutoSave_NoteName(program_copy)));

  ASSERT_TRUE(Shell_Neighbours().program->OpenRequest(text_copy.c_str(), CfgFileMode_Auto, false, false));
  auto* text = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Model().FileMode(), CfgFileMode_Text_LF);
  EXPECT_EQ(text->Model().PathName(), text_path);
  EXPECT_TRUE(text->Model().IsModified());
  EXPECT_EQ(first_line(text), "xa");
  ASSERT_TRUE(text->Model().Save(text_path));
  EXPECT_EQ(vtest::read_file(text_path), "xa\nb\n");
  EXPECT_FALSE(vtest::file_exists(text_copy));
  EXPECT_TRUE(vtest::files_with_suffix(copies.path(), ".note").empty());
  EXPECT_TRUE(sink.boxes.empty());
}

// A start that names auto-save copies left behind keeps the document named
// on its command line the active one (its File Properties enabled); the
// Output window that names the copies opens beside it. A copy whose
// document's folder is gone is named with how to let it go.
class StartWithCopies : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("keepwork-guitest"); }
  void TearDown() override {
    StopShell();
    Cfg_DeleteValue("Settings\\General", "AutoSaveLocation");
  }

  // A copy left by a run that is gone (its note names no process).
  void LeaveCopy(const std::string& name, const std::string& document) {
    vtest::write_file(copies.file(name), "PRINT 2\r\n");
    vtest::write_file(AutoSave_NoteName(copies.file(name)),
                      "Document=" + document + "\nTitle=t\nKind=program\nFileMode=" +
                          std::to_string(CfgFileMode_BinaryPROGv6) + "\nCodepage=1\nProcess=0\nStarted=0\n");
  }

  // Starts with a stored program named on the command line, the copies'
  // folder set; `doc` is its document.
  void StartWithProgram(CProgDoc** doc) {
    vtest::write_file(dir.file("p.txt"), "PRINT 1\n");
    vtest::RunResult r = vtest::run("store", {"-o", dir.file("p"), dir.file("p.txt")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Cfg_PutString("Settings\\General", "AutoSaveLocation", copies.path().c_str());
    ASSERT_NO_FATAL_FAILURE(StartShell(
        [this] {
          Programs_Install(*app);
          Editor_Install(*app);
        },
        {"-nologo", dir.file("p.PROG")}));
    app->RunIdle();
    *doc = Programs_FindByPath(dir.file("p.PROG"));
    ASSERT_NE(*doc, nullptr);
  }

  vtest::TempDir dir, copies;
  RecordingSink sink;
};

TEST_F(StartWithCopies, TheDocumentOfTheCommandLineStaysActive) {
  LeaveCopy("kept.PROG.AutoSave", dir.file("kept.PROG"));
  LeaveCopy("lost.PROG.AutoSave", "/no/such/folder/lost.PROG");
  CProgDoc* doc = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithProgram(&doc));
  ASSERT_FALSE(doc->Frames().empty());
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), doc->Frames().front());
  EXPECT_TRUE(app->RouteUpdate(ID_FILE_PROPERTIES).enabled);
  EXPECT_TRUE(Shell_Neighbours().output->IsShown());
  const std::string report = AutoSave_Report(copies.path(), AutoSave_LeftBehind(copies.path()));
  EXPECT_NE(report.find("To discard a copy, open it and close it without saving."), std::string::npos) << report;
  const size_t lost = report.find("lost.PROG.AutoSave");
  ASSERT_NE(lost, std::string::npos) << report;
  EXPECT_NE(report.find("its folder no longer exists", lost), std::string::npos) << report;
  EXPECT_EQ(report.find("its folder no longer exists"), report.find("its folder no longer exists", lost)) << report;
}

// A compile clears the Build tab, where the start named the copies left
// behind: they are named again above its messages until each is opened or
// discarded.
TEST_F(StartWithCopies, ACompileKeepsTheCopiesNamedUntilEachIsOpenedOrDiscarded) {
  LeaveCopy("kept.PROG.AutoSave", dir.file("kept.PROG"));
  LeaveCopy("lost.PROG.AutoSave", dir.file("lost.PROG"));
  CProgDoc* doc = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithProgram(&doc));
  const auto compiled = [&] {
    main->MdiArea()->setActiveSubWindow(doc->Frames().front());
    EXPECT_TRUE(app->RouteCommand(ID_COMPILE));
    app->RunIdle();
    std::string all;
    if (TextObj* t = COutputDoc::TabText(OUTPUT_TAB_BUILD))
      for (TextLine* l = t->head; l; l = l->Next()) all += l->data.str() + "\n";
    return all;
  };
  std::string build = compiled();
  EXPECT_NE(build.find("kept.PROG.AutoSave"), std::string::npos) << build;
  EXPECT_NE(build.find("lost.PROG.AutoSave"), std::string::npos) << build;
  EXPECT_NE(build.find("0 errors"), std::string::npos) << build;

  // Opened: named no more (the copy is this environment's now).
  ASSERT_TRUE(Shell_Neighbours().program->OpenRequest(copies.file("kept.PROG.AutoSave").c_str(), CfgFileMode_Auto,
                                                      false, false));
  build = compiled();
  EXPECT_EQ(build.find("kept.PROG.AutoSave"), std::string::npos) << build;
  EXPECT_NE(build.find("lost.PROG.AutoSave"), std::string::npos) << build;

  // Discarded: nothing more to name.
  AutoSave_RemoveCopy(copies.file("lost.PROG.AutoSave"));
  build = compiled();
  EXPECT_EQ(build.find("AutoSave"), std::string::npos) << build;
  EXPECT_NE(build.find("0 errors"), std::string::npos) << build;
}

// SIGTERM, SIGHUP or SIGINT with a changed program ended the process at
// once, and the edit, the recent files and the placement were gone: the
// copy is written now (whatever the interval), the configuration saved,
// standard error names the copy, and the process ends by the signal.
class KeepWorkAtASignal : public KeepWork {
 protected:
  // A test started in the background of a shell without job control has
  // SIGINT and SIGQUIT ignored, and an ignored signal stays so: each one
  // tried has its default first.
  void SetUp() override {
    for (int s : EndSignals::Ending()) signal(s, SIG_DFL);
    KeepWork::SetUp();
  }

  // One signal per test: the dying process runs the test anew up to its
  // one death test.
  void EndsBySignal(int signal);
};

void KeepWorkAtASignal::EndsBySignal(int signal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process that dies is started anew and runs the test again up to
  // here: it finds the folder for its copies and its profile through the
  // environment, as this process set them.
  const std::string profile_dir = dir.file("profile");
  setenv("KEEPWORK_COPIES", copies.path().c_str(), 0);
  setenv("KEEPWORK_PROFILE", profile_dir.c_str(), 0);
  const char* const kApp = "QX Varnica Development Environment";
  {
    const std::string mark = "PRINT " + std::to_string(signal);
    const std::string recent = "/srv/progs/recent" + std::to_string(signal) + ".PROG";
    EXPECT_EXIT(
        {
          // The profile of the dying process goes with it; its settings
          // go to the test's.
          std::error_code ignored;
          std::filesystem::remove_all(getenv("VARNICA_REGISTRY"), ignored);
          static AppProfile profile;
          profile_init(&profile, reg_open_store(getenv("KEEPWORK_PROFILE")), "Orvantis", kApp);
          Cfg_SetProfile(&profile);
          app->Config().General.AutoSaveLocation = getenv("KEEPWORK_COPIES");
          CProgDoc* doc = NewProgram(mark.c_str());
          if (doc == nullptr) std::_Exit(3);
          app->MruFiles().AddFile(recent.c_str());
          // SIGQUIT and SIGXCPU end with a core dump: none is written.
          const struct rlimit no_core {};
          setrlimit(RLIMIT_CORE, &no_core);
          std::raise(signal);
          QTest::qWait(vtest::kEventWaitMs);  // it ends in here once the work is kept
          std::_Exit(4);                      // the signal did not end it
        },
        ::testing::KilledBySignal(signal), "unsaved changes kept in .*/NewFile\\.[0-9A-F]+\\.AutoSave");
    std::vector<std::string> kept = vtest::files_with_suffix(copies.path(), ".AutoSave");
    ASSERT_EQ(kept.size(), 1u) << signal;
    EXPECT_EQ(vtest::read_file(copies.file(kept[0])), mark + "\r\n");
    unlink(copies.file(kept[0]).c_str());
    // The recent files reached the profile.
    RegStore* store = reg_open_store(profile_dir.c_str());
    AppProfile saved;
    profile_init(&saved, store, "Orvantis", kApp);
    Cfg_SetProfile(&saved);
    CfgMruFiles mru;
    mru.Load();
    Cfg_SetProfile(nullptr);
    reg_close_store(store);
    ASSERT_GE(mru.files.Count(), 1) << signal;
    EXPECT_EQ(mru.GetFile(0), recent);
  }
  unsetenv("KEEPWORK_COPIES");
  unsetenv("KEEPWORK_PROFILE");
}

TEST_F(KeepWorkAtASignal, Sigterm) { EndsBySignal(SIGTERM); }
TEST_F(KeepWorkAtASignal, Sighup) { EndsBySignal(SIGHUP); }
TEST_F(KeepWorkAtASignal, Sigint) { EndsBySignal(SIGINT); }
// Ctrl+\ in the starting terminal ended the process with nothing kept.
TEST_F(KeepWorkAtASignal, Sigquit) { EndsBySignal(SIGQUIT); }
TEST_F(KeepWorkAtASignal, Sigusr1) { EndsBySignal(SIGUSR1); }
TEST_F(KeepWorkAtASignal, Sigxcpu) { EndsBySignal(SIGXCPU); }
TEST_F(KeepWorkAtASignal, Sigrtmax) { EndsBySignal(SIGRTMAX); }

// Which signals keep the work: every one of EndSignals::Ending() whose
// handling is the default, and the three of a shutdown, a hang-up and
// Ctrl+C over a handler of the process's own; not one it was started with
// ignored (nohup) nor one another part handles. SIGPIPE and SIGXFSZ are
// ignored. What each signal's handling was comes back when they go.
void OwnHandler(int) {}

TEST(EndSignalsTest, EveryEndingSignalLeftToItsDefaultIsTaken) {
  Fw_TestQApp();
  struct sigaction ignore {
  }, own{}, was_usr2{}, was_alrm{}, was_hup{}, was_pipe{};
  ignore.sa_handler = SIG_IGN;
  own.sa_handler = OwnHandler;
  ASSERT_EQ(sigaction(SIGUSR2, &ignore, &was_usr2), 0);
  ASSERT_EQ(sigaction(SIGALRM, &own, &was_alrm), 0);
  ASSERT_EQ(sigaction(SIGHUP, &own, &was_hup), 0);
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &was_pipe), 0);
  struct sigaction was_quit {};
  ASSERT_EQ(sigaction(SIGQUIT, nullptr, &was_quit), 0);
  signal(SIGQUIT, SIG_DFL);
  std::vector<int> expected;
  for (int s : EndSignals::Ending()) {
    struct sigaction now {};
    sigaction(s, nullptr, &now);
    if (s == SIGHUP || now.sa_handler == SIG_DFL) expected.push_back(s);
  }
  EXPECT_EQ(std::count(expected.begin(), expected.end(), SIGQUIT), 1);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), SIGUSR2), 0);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), SIGALRM), 0);
  std::vector<int> ended;
  {
    EndSignals caught_here([&ended](int s) { ended.push_back(s); });
    EXPECT_EQ(caught_here.Caught(), expected);
    struct sigaction pipe {};
    sigaction(SIGPIPE, nullptr, &pipe);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);
    std::raise(SIGQUIT);
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return !ended.empty(); }, vtest::kEventWaitMs));
    EXPECT_EQ(ended, std::vector<int>{SIGQUIT});
  }
  struct sigaction after {};
  sigaction(SIGUSR2, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGALRM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, OwnHandler);
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, OwnHandler);
  sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, was_pipe.sa_handler);
  sigaction(SIGUSR2, &was_usr2, nullptr);
  sigaction(SIGALRM, &was_alrm, nullptr);
  sigaction(SIGHUP, &was_hup, nullptr);
  sigaction(SIGQUIT, &was_quit, nullptr);
}

}  // namespace
