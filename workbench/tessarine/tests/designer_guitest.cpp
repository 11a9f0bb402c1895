// The environment with the dialog designer joined, started in-process on a
// temporary registry with the test plug-in: the shell lists the plug-in in
// File New and the explorer's combos, opens its files in designer frames,
// saves them with Save All and keeps its coordinate fields on the selection.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "platform/registry.h"
#include "workbench/base/sysutil.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgeditframe.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editview.h"
#include "workbench/explorer/view/driveview.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/tests/saveasrun.h"
#include "workbench/explorer/view/exploreframe.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/tests/dialogscript.h"
#include "workbench/shell/settings/tests/everypage.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/view/pluginui/plugininfodlg.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgpalette.h"
#include "workbench/dialogs/view/dlgpropview.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/dialogs/view/dlgshellplug.h"
#include "workbench/dialogs/view/dlgwininstall.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/controls/filecombos.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/tests/shellwindowtest.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/appneighbours.h"
#include "tests/support/testsupport.h"

namespace {

std::string TempDir() {
  std::string templ = vtest::temp_root() + "/tessarine-designer-XXXXXX";
  return std::string(mkdtemp(templ.data()));
}

class Designer : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("tessarine-designer"); }

  void SetUp() override {
    // As the program puts it together: program documents, the settings
    // sheet, the designer and the explorer.
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Programs_Install(*app);
      Editor_Install(*app);
      Settings_Install(settings_pages);
      designer = Designer_Install(*app, dialogs, PluginDir());
      Programs_SetPluginOpener(*app, [this](const std::string& path) { return designer->OpenClaimedFile(path); });
      app->Explore().SaveDirectory = dir;
      explorer = Explorer_Install(app->Explore(), app->Config(), &app->MruFiles());
    }));
  }

  void TearDown() override {
    if (explorer)
      for (CExploreDoc* d : explorer->Documents())
        if (CExploreFrame* f = d->Frame()) f->close();
    QCoreApplication::processEvents();
    sink.answer = SHELL_IDNO;  // changes left are given up
    if (main != nullptr && main->isVisible()) main->close();
    if (app) app->ExitInstance();
    explorer.reset();
    if (app) Programs_SetPluginOpener(*app, nullptr);
    designer.reset();
    app.reset();
    dialogs.Plugins().Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The folder the designer loads its plug-ins from.
  virtual std::string PluginDir() { return TESTPLUG_DIR; }

  // The designer frame of the only dialog document, made active.
  FwChildFrame* ActiveDialogFrame() {
    if (dialogs.Documents().size() != 1) return nullptr;
    CDlgDocWin* doc = CDlgDocWin::Of(dialogs.Documents().front());
    if (doc == nullptr || doc->Frames().empty()) return nullptr;
    FwChildFrame* frame = doc->Frames().front();
    frame->mdiArea()->setActiveSubWindow(frame);
    if (FwView* view = frame->ActiveView()) view->setFocus();
    return frame;
  }

  // Routes `command` and runs `inside` in the Save As window it opens;
  // false when none opened.
  bool RunSaveAs(int command, const std::function<void(CExploreDoc*)>& inside) {
    return Explorer_RunSaveAs(
        *explorer, [&] { app->Commands().Trigger(command); }, inside);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  // The designer view of the active frame, or null.
  CDlgEditView* ActiveDesigner() const {
    FwChildFrame* child = main->ActiveChild();
    return child != nullptr ? dynamic_cast<CDlgEditView*>(child->ActiveView()) : nullptr;
  }

  // Opens a dialog holding one button, "dlg.ok" at x 8; its designer view,
  // or null.
  CDlgEditView* OpenButtonDialog() {
    const std::string path = Write("coords.tsd",
                                   "begin dlg Dialog\n  prop width = 300\n  prop height = 200\n"
                                   "  begin ok Button\n    prop x = 8\n    prop width = 40\n    prop height = 12\n"
                                   "  end\nend\n");
    return designer->OpenClaimedFile(path) ? ActiveDesigner() : nullptr;
  }

  RecordingSink sink;
  std::string dir = TempDir();
  AppSheetPages settings_pages = [] {
    AppSheetPages pages;
    AddEverySettingsPage(pages);
    return pages;
  }();
  // The designer's plug-ins and documents outlive the environment (reset
  // in TearDown).
  DlgDesigner dialogs;
  std::unique_ptr<DlgShellPlug> designer;
  std::unique_ptr<ExplorerWindows> explorer;
};

TEST_F(Designer, TheStartedManagerListsThePlugInForTheShell) {
  DesignerLink* link = Shell_Neighbours().designer;
  ASSERT_TRUE(link->Plugged());
  const std::vector<DesignerPlugin> plugins = link->Plugins();
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugins[0].type_name, "Test Script Dialog");
  EXPECT_EQ(plugins[0].filter, "Test Script Files");
  ASSERT_FALSE(plugins[0].file_types.empty());
  EXPECT_EQ(plugins[0].file_types[0].extension, ".tsd");
  EXPECT_TRUE(plugins[0].file_types[0].writable);

  QMenu menu;
  main->FillFileNewMenu(&menu);
  std::vector<std::string> texts;
  for (QAction* a : menu.actions()) texts.push_back(a->text().toStdString());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Test Script Dialog"), texts.end());

  DesignerFileType type;
  EXPECT_EQ(CFileOpenAsCB::FindPluginFileType("/x/Form.TSD", &type), 0);
  EXPECT_EQ(type.extension, ".tsd");
  EXPECT_EQ(CFileOpenAsCB::FindPluginFileType("/x/form.txt", &type), -1);
  CfgExplore explore;
  CFileTypeCB filter(&explore, false);
  filter.setCurrentIndex(2);  // after the program and text entries
  EXPECT_TRUE(filter.Matches("/x/form.tsd"));
  EXPECT_FALSE(filter.Matches("/x/form.q"));
}

TEST_F(Designer, AnOpenedDialogFileIsSavedBySaveAll) {
  const std::string path = Write("form.tsd", "begin dlg Dialog\nend\n");
  ASSERT_TRUE(Shell_Neighbours().designer->OpenFile(path.c_str(), -1, -1));
  ASSERT_EQ(dialogs.Documents().size(), 1u);
  CDlgEditDoc* doc = dialogs.Documents().front();
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_TRUE(app->Windows().Kind(IDR_DLGEDITTYPE) != nullptr);

  std::remove(path.c_str());
  doc->SetModifiedFlag(true);
  ASSERT_TRUE(app->RouteCommand(ID_FILE_SAVE_ALL));
  EXPECT_TRUE(std::ifstream(path).good());
  EXPECT_FALSE(doc->IsModified());
}

// The test plug-in beside the ASCII dialog plug-in, whose ".dlg" is
// another plug-in's extension for the test plug-in's dialogs.
class TwoPlugins : public Designer {
 protected:
  std::string PluginDir() override {
    const std::string plugins = dir + "/plugins";
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(TESTPLUG_MODULE, plugins + "/ide-testplug.so");
    std::filesystem::copy_file(PLUGTEXT_MODULE, plugins + "/ide-plugtext.so");
    std::filesystem::copy_file(PLUGTEXT_CFG, plugins + "/ide-plugtext.cfg");
    return plugins;
  }
};

// The palette lists, for the dialog shown, the dialogs of the file before
// it (an ASCII dialog's objects are all templates): its tree follows a
// delete in one of those and the delete's undo.
TEST_F(TwoPlugins, ThePaletteFollowsADeleteAndItsUndo) {
  const std::string path = Write("order.dlg",
                                 "Dialog order {\n  .width = 60\n  .height = 12\n"
                                 "  EditText customer {\n    .x = 14\n    .y = 1\n    .w = 10\n  }\n"
                                 "  PushButton ok {\n    .x = 2\n    .y = 10\n    .text = \"OK\"\n  }\n}\n"
                                 "Dialog other {\n  .width = 40\n  .height = 8\n}\n");
  ASSERT_TRUE(designer->OpenClaimedFile(path));
  CDlgEditView* first = ActiveDesigner();
  ASSERT_NE(first, nullptr);
  CDlgEditDoc* doc = first->Model();
  ASSERT_NE(doc->FindObject("other"), nullptr);
  CDlgEditView* second =
      dynamic_cast<CDlgDocWin*>(first->Document())->ActivateAnchorView(doc->FindObject("other")->Anchor(), true);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(app->RouteCommand(ID_DLG_PALETTE));
  QApplication::processEvents();
  QPointer<CDlgPaletteFrame> palette = app->Windows().Window<CDlgPaletteFrame>();
  ASSERT_TRUE(palette);
  palette->View()->SetDialog(&doc->Root(), second->Anchor());
  const auto listed = [&] {
    QStringList names;
    for (QTreeWidgetItemIterator it(palette->View()); *it; ++it) names << (*it)->text(0);
    return names.join(",").toStdString();
  };
  ASSERT_NE(listed().find("order,customer,ok"), std::string::npos) << listed();
  DlgObject* ok = doc->FindObject("order.ok");
  ASSERT_NE(ok, nullptr);
  first->Canvas()->SelectObject(ok);
  first->Canvas()->DeleteSelection();
  QApplication::processEvents();
  ASSERT_EQ(doc->FindObject("order.ok"), nullptr);
  EXPECT_NE(listed().find("order,customer"), std::string::npos) << listed();
  EXPECT_EQ(listed().find("ok"), std::string::npos) << listed();
  ASSERT_TRUE(app->RouteCommand(ID_EDIT_UNDO));
  QApplication::processEvents();
  ASSERT_NE(doc->FindObject("order.ok"), nullptr);
  EXPECT_NE(listed().find("order,customer,ok"), std::string::npos) << listed();
}

// Save As of a test-plug-in dialog under "new2.dlg", as the user types it:
// the window asks before replacing the file the save will write, which has
// the dialog's own extension, and the saved file opens again by its name.
TEST_F(TwoPlugins, SaveAsUnderAnotherPlugInsExtensionWritesTheDialogsOwn) {
  const std::string text = "begin dlg Dialog\nend\n";
  ASSERT_TRUE(Shell_Neighbours().designer->OpenFile(Write("form.tsd", text).c_str(), -1, -1));
  ASSERT_NE(ActiveDialogFrame(), nullptr);
  CDlgEditDoc* doc = dialogs.Documents().front();
  Write("new2.tsd", "old\n");
  sink.answer = SHELL_IDYES;
  sink.boxes.clear();
  const bool opened = RunSaveAs(ID_FILE_SAVE_AS, [&](CExploreDoc* d) {
    QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
    field->setText("new2.dlg");
    QTest::keyClick(field, Qt::Key_Return);
  });
  ASSERT_TRUE(opened);
  const std::string written = dir + "/new2.tsd";
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, written + EXPLORE_ASK_REPLACE);
  EXPECT_EQ(Read(written), text);
  EXPECT_FALSE(std::filesystem::exists(dir + "/new2.dlg"));
  EXPECT_EQ(doc->GetPathName(), written);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(app->MruFiles().GetFile(0), written);
  // Opened again by its name: the test plug-in's type claims it.
  CDlgDocWin::Of(doc)->Frames().front()->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialogs.Documents().empty());
  ASSERT_TRUE(designer->OpenClaimedFile(written));
  ASSERT_EQ(dialogs.Documents().size(), 1u);
  EXPECT_EQ(dialogs.Documents().front()->GetPlugin()->Desc()->Ident, std::string("ide-testplug"));
}

// File Properties prompts in the status bar with the designer's words
// while a designer window is active, and with the row's own again in a
// program window.
TEST_F(Designer, FilePropertiesPromptsWithTheWordsOfTheActiveWindow) {
  QAction* action = app->Commands().Action(ID_FILE_PROPERTIES);
  ASSERT_NE(action, nullptr);
  const std::string row_prompt = action->statusTip().toStdString();
  ASSERT_TRUE(Shell_Neighbours().designer->OpenFile(Write("form.tsd", "begin dlg Dialog\nend\n").c_str(), -1, -1));
  ASSERT_NE(ActiveDialogFrame(), nullptr);
  app->UpdateAction(action);
  EXPECT_EQ(action->statusTip().toStdString(), DLG_FILE_PROPERTIES_PROMPT);
  EXPECT_NE(row_prompt, DLG_FILE_PROPERTIES_PROMPT);

  ASSERT_TRUE(Shell_Neighbours().program->OpenRequest(Write("notes.txt", "PRINT 1\n").c_str(), CfgFileMode_Text_CRLF,
                                                      false, false));
  FwChildFrame* child = main->ActiveChild();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(dynamic_cast<CEditorView*>(child->ActiveView()), nullptr);
  app->UpdateAction(action);
  EXPECT_EQ(action->statusTip().toStdString(), row_prompt);
}

TEST_F(Designer, AClaimedFileOpensInTheDesignerAndOthersAreLeft) {
  const std::string dialog = Write("claimed.TSD", "begin dlg Dialog\nend\n");
  EXPECT_TRUE(designer->OpenClaimedFile(dialog));
  ASSERT_EQ(dialogs.Documents().size(), 1u);
  EXPECT_EQ(dialogs.Documents().front()->GetPathName(), dialog);
  // A claimed file that does not load is still the designer's.
  const std::string broken = Write("broken.tsd", "begin nothing\n");
  EXPECT_TRUE(designer->OpenClaimedFile(broken));
  EXPECT_EQ(dialogs.Documents().size(), 1u);
  EXPECT_FALSE(designer->OpenClaimedFile(Write("program.txt", "PRINT 1\n")));
  EXPECT_EQ(dialogs.Documents().size(), 1u);
}

TEST_F(Designer, ThePlugInPagesInfoShowsTheLoadedModule) {
  std::string title, ident, types;
  QTimer::singleShot(0, [&] {
    auto* info = dynamic_cast<CPluginInfoDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(info, nullptr);
    title = info->windowTitle().toStdString();
    ident = info->Field(IDC_PLUGIN_IDENT)->text().toStdString();
    types = info->Field(IDC_PLUGIN_FILETYPES)->text().toStdString();
    info->accept();
  });
  Shell_Neighbours().designer->ShowInfo(0);
  EXPECT_EQ(title, "Plug-In Info");
  EXPECT_EQ(ident, "ide-testplug");
  EXPECT_NE(types.find("*.tsd"), std::string::npos);
  // A place without a plug-in shows nothing.
  Shell_Neighbours().designer->ShowInfo(5);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// File Close in a designer window closes every window of the dialog
// document after one question: Cancel keeps them, No gives the changes up,
// Yes saves first.
TEST_F(Designer, FileCloseClosesTheDialogDocumentAfterOneQuestion) {
  const std::string text = "begin dlg Dialog\nend\n";
  struct Case {
    const char* name;
    int answer;
    bool stays_open;
    bool saved;
  };
  const Case cases[] = {
      {"Cancel", SHELL_IDCANCEL, true, false},
      {"No", SHELL_IDNO, false, false},
      {"Yes", SHELL_IDYES, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("close.tsd", text);
    ASSERT_TRUE(Shell_Neighbours().designer->OpenFile(path.c_str(), -1, -1));
    QPointer<FwChildFrame> frame = ActiveDialogFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_NEW));
    CDlgEditDoc* doc = dialogs.Documents().front();
    ASSERT_EQ(CDlgDocWin::Of(doc)->Frames().size(), 2u);
    QPointer<FwChildFrame> second = CDlgDocWin::Of(doc)->Frames().back();
    EXPECT_TRUE(app->RouteUpdate(ID_FILE_CLOSE).enabled);
    doc->SetModifiedFlag(true);
    Write("close.tsd", "# changed outside\n" + text);
    sink.boxes.clear();
    sink.answer = c.answer;
    EXPECT_TRUE(app->Commands().Trigger(ID_FILE_CLOSE));
    QCoreApplication::processEvents();
    // Yes saves over a file changed outside: that is asked too.
    ASSERT_EQ(sink.boxes.size(), c.saved ? 2u : 1u);
    EXPECT_EQ(sink.boxes[0].text, "Save changes to " + path + "?");
    EXPECT_EQ(sink.boxes[0].style, SHELL_MB_YESNOCANCEL | SHELL_MB_ICONQUESTION);
    if (c.saved) {
      EXPECT_NE(sink.boxes[1].text.find("has been changed since it was read"), std::string::npos);
    }
    EXPECT_EQ(!frame.isNull() && frame->isVisible(), c.stays_open);
    EXPECT_EQ(!second.isNull() && second->isVisible(), c.stays_open);
    EXPECT_EQ(dialogs.Documents().size(), c.stays_open ? 1u : 0u);
    EXPECT_EQ(Read(path), c.saved ? text : "# changed outside\n" + text);
    if (c.stays_open) {
      sink.answer = SHELL_IDNO;
      ASSERT_TRUE(app->Commands().Trigger(ID_FILE_CLOSE));
      QCoreApplication::processEvents();
      EXPECT_TRUE(dialogs.Documents().empty());
    }
  }
}

// A dialog file opened in the designer joins the recent files, and the
// File menu's entry opens it in the designer again.
TEST_F(Designer, RecentFilesListDialogFilesAndReopenThemInTheDesigner) {
  const std::string path = Write("recent.tsd", "begin dlg Dialog\nend\n");
  const std::string program = Write("other.txt", "PRINT 1\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(program.c_str(), CfgFileMode_Auto));
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(path.c_str(), CfgFileMode_Auto) || !dialogs.Documents().empty());
  ASSERT_EQ(dialogs.Documents().size(), 1u);
  ASSERT_GE(app->MruFiles().files.Count(), 2);
  EXPECT_EQ(app->MruFiles().GetFile(0), path);
  main->RefreshRecentFiles();
  QAction* first = app->Commands().Action(ID_FILE_MRU_FILE1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_NE(first->text().toStdString().find("recent.tsd"), std::string::npos) << first->text().toStdString();

  ASSERT_NE(ActiveDialogFrame(), nullptr);
  ASSERT_TRUE(app->Commands().Trigger(ID_FILE_CLOSE));
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialogs.Documents().empty());
  // The text file went on top meanwhile; the dialog file is the second.
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(program.c_str(), CfgFileMode_Auto));
  EXPECT_EQ(app->MruFiles().GetFile(1), path);
  main->RefreshRecentFiles();
  ASSERT_TRUE(app->Commands().Trigger(ID_FILE_MRU_FILE1 + 1));
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs.Documents().size(), 1u);
  EXPECT_EQ(dialogs.Documents().front()->GetPathName(), path);
  EXPECT_NE(dynamic_cast<CDlgEditFrame*>(main->ActiveChild()), nullptr);
  EXPECT_EQ(app->MruFiles().GetFile(0), path);
}

// Save As of an untitled dialog proposes the save directory with the title
// and the plug-in's extension, and saves there in the plug-in's format.
TEST_F(Designer, SaveAsOfAnUntitledDialogProposesTheSaveDirectory) {
  const std::string etc = dir + "/etc";
  ASSERT_EQ(mkdir(etc.c_str(), 0700), 0);
  Write("etc/ide-testplug.tsd", "begin Dialog1 Dialog\nend\n");
  ASSERT_GE(Sys_RegSet("Directories", "etc", etc.c_str()), 0);
  const std::string saves = dir + "/saves";
  ASSERT_EQ(mkdir(saves.c_str(), 0700), 0);
  app->Explore().SaveDirectory = saves;
  dialogs.ResetUntitledCounter();
  ASSERT_TRUE(Shell_Neighbours().designer->NewDocument(0));
  FwChildFrame* frame = ActiveDialogFrame();
  ASSERT_NE(frame, nullptr);
  CDlgEditDoc* doc = dialogs.Documents().front();
  ASSERT_EQ(doc->GetTitle(), "Dialog1");
  EXPECT_TRUE(app->RouteUpdate(ID_FILE_SAVE_AS).enabled);
  const bool opened = RunSaveAs(ID_FILE_SAVE_AS, [&](CExploreDoc* d) {
    EXPECT_EQ(d->Frame()->windowTitle().toStdString(), "Save Dialog1 [" + saves + "]");
    EXPECT_EQ(d->Frame()->TopBar()->SaveAs()->currentText().toStdString(), "Test Script Dialog");
    QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
    EXPECT_EQ(field->text().toStdString(), "Dialog1.tsd");
    EXPECT_FALSE(frame->isEnabled());  // modal for its document
    QTest::keyClick(field, Qt::Key_Return);
  });
  ASSERT_TRUE(opened);
  const std::string saved = saves + "/Dialog1.tsd";
  EXPECT_EQ(Read(saved), "begin Dialog1 Dialog\nend\n");
  EXPECT_EQ(doc->GetPathName(), saved);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_EQ(frame->windowTitle().toStdString(), "Dialog1.tsd [Dialog1]");
  EXPECT_EQ(app->MruFiles().GetFile(0), saved);
}

// A missing name typed into the Open window, with "Auto" while new files
// are programs or with the plug-in's entry in "Open as", becomes a new
// dialog of that name in the designer (never "name.tsd.PROG", and never a
// program document of a plug-in's file mode).
TEST_F(Designer, OpeningAMissingDialogNameMakesANewDialogOfThatName) {
  const std::string etc = dir + "/etc";
  ASSERT_EQ(mkdir(etc.c_str(), 0700), 0);
  Write("etc/ide-testplug.tsd", "begin Dialog1 Dialog\nend\n");
  ASSERT_GE(Sys_RegSet("Directories", "etc", etc.c_str()), 0);
  app->Config().General.NewFileMode = CfgFileMode_BinaryPROG;
  struct Case {
    const char* typed;
    int open_as;  // the entry of "Open as"
    const char* made;
  };
  const Case cases[] = {
      {"fresh.tsd", 0, "fresh.tsd"},  // "Auto"
      {"other", 3, "other.tsd"},      // the plug-in's entry completes the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    explorer->NewExplorer();
    CExploreDoc* open = explorer->Documents().back();
    ASSERT_TRUE(open->GetDriveView()->SelectPath(dir, true));
    open->Frame()->TopBar()->OpenAs()->setCurrentIndex(c.open_as);
    sink.boxes.clear();
    sink.answer = SHELL_IDYES;
    QLineEdit* field = open->Frame()->BottomBar()->GetWndFileName();
    field->clear();
    QTest::keyClicks(field, QString::fromLatin1(c.typed));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    const std::string path = dir + "/" + c.made;
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_EQ(sink.boxes[0].text, path + "\nThis file does not exist.\nDo you want to create a new file?");
    ASSERT_EQ(dialogs.Documents().size(), 1u);
    CDlgEditDoc* doc = dialogs.Documents().front();
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_NE(ActiveDialogFrame(), nullptr);
    EXPECT_TRUE(Programs_Documents().empty());
    // Saved, the template's dialog goes to the name the user gave.
    ASSERT_EQ(doc->OnSaveDocument(path.c_str()), 1);
    EXPECT_EQ(Read(path), "begin Dialog1 Dialog\nend\n");
    sink.answer = SHELL_IDNO;
    ASSERT_TRUE(app->Commands().Trigger(ID_FILE_CLOSE));
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialogs.Documents().empty());
    if (CExploreFrame* f = open->Frame()) f->close();
    QCoreApplication::processEvents();
  }
}

// A dialog file whose load reports an error on a line opens, when the user
// asks to edit the source, as a text document with the caret on that line.
TEST_F(Designer, AFailedLoadOpensTheSourceAsTextAtItsLine) {
  const std::string path = Write("broken.tsd", "begin dlg Dialog\n\n\n\n\n\nerror Bad thing here\nend\n");
  sink.answer = SHELL_IDYES;
  EXPECT_TRUE(designer->OpenClaimedFile(path));
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.Documents().empty());
  ASSERT_FALSE(sink.boxes.empty());
  EXPECT_NE(sink.boxes[0].text.find("line 7:\nBad thing here\n\nDo you want to edit the source code?"),
            std::string::npos)
      << sink.boxes[0].text;
  CProgDoc* text = Programs_FindByPath(path);
  ASSERT_NE(text, nullptr);
  auto* view = dynamic_cast<CEditorView*>(text->Views().front());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Model().CaretLine(), 6u);  // the seventh line
  EXPECT_EQ(main->ActiveChild(), text->Frames().front());

  // No: nothing opens.
  const std::string other = Write("other.tsd", "error At once\n");
  sink.answer = SHELL_IDNO;
  EXPECT_TRUE(designer->OpenClaimedFile(other));
  EXPECT_EQ(Programs_FindByPath(other), nullptr);
}

// File Properties (Alt+Enter) of a dialog document: the file page alone
// with the document's file, size and status; read-only set there stops
// editing, and auto-save follows the document's own option.
TEST_F(Designer, FilePropertiesShowTheDocumentsStateAndApplyItsOptions) {
  const std::string etc = dir + "/etc";
  ASSERT_EQ(mkdir(etc.c_str(), 0700), 0);
  Write("etc/ide-testplug.tsd", "begin Dialog1 Dialog\nend\n");
  ASSERT_GE(Sys_RegSet("Directories", "etc", etc.c_str()), 0);
  app->Config().General.flags |= CfgGeneral::AutoSave;
  app->Config().General.AutoSaveTimeout = 7;
  app->Config().General.AutoSaveLocation = dir;
  dialogs.ResetUntitledCounter();
  ASSERT_TRUE(Shell_Neighbours().designer->NewDocument(0));
  ASSERT_NE(ActiveDialogFrame(), nullptr);
  CDlgEditDoc* doc = dialogs.Documents().front();
  ASSERT_NE(main->Docs().Find(doc), nullptr);
  EXPECT_EQ(main->Docs().Find(doc)->interval, 7 * 6);  // ten-second ticks
  EXPECT_TRUE(app->RouteUpdate(ID_FILE_PROPERTIES).enabled);

  // Opens the sheet, reads the three facts and runs `then`
  // on the sheet (OK when it does nothing else).
  DialogScript script;
  auto facts = [&](const std::function<void(QDialog*)>& then = nullptr) {
    std::vector<std::string> out;
    script.Then([&](QDialog* sheet) {
      EXPECT_EQ(sheet->windowTitle().toStdString(), doc->GetTitle() + " Properties");
      auto* settings = dynamic_cast<CAppPropertySheet*>(sheet);
      EXPECT_NE(settings, nullptr);
      if (settings != nullptr) {
        EXPECT_EQ(settings->PageMask(), static_cast<unsigned>(SettingsPage_OtherFile));
      }
      for (const char* name : {"File name:", "Size:", "Status:"}) {
        QLineEdit* edit = edit_named(sheet, name);
        out.push_back(edit != nullptr ? edit->text().toStdString() : "(none)");
      }
      if (then)
        then(sheet);
      else
        sheet->accept();
    });
    // The File menu's item, as the user picks it.
    EXPECT_TRUE(app->Commands().Trigger(ID_FILE_PROPERTIES));
    EXPECT_TRUE(script.Done());
    return out;
  };
  auto starts = [](const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; };

  EXPECT_EQ(facts(), (std::vector<std::string>{"(New File)", "1 Objects", "Initial"}));
  doc->SetModifiedFlag(true);
  EXPECT_EQ(facts()[2], "Modified");
  doc->OnAutoSave();
  EXPECT_TRUE(starts(facts()[2], "Modified, Auto-Saved: 20"));
  const std::string path = dir + "/props.tsd";
  ASSERT_EQ(doc->OnSaveDocument(path.c_str()), 1);
  const std::vector<std::string> saved = facts();
  EXPECT_EQ(saved[0], path);
  EXPECT_TRUE(starts(saved[2], "Saved: 20")) << saved[2];

  // Read-only and no auto-save, set in the sheet.
  facts([&](QDialog* sheet) {
    click_check(sheet->findChild<QCheckBox*>("ReadOnly"));
    click_check(sheet->findChild<QCheckBox*>("AutoSave"));
    sheet->accept();
  });
  EXPECT_TRUE(doc->Root().Flags() & F_READ_ONLY);
  EXPECT_EQ(main->Docs().Find(doc)->interval, 0);
  ASSERT_TRUE(app->Commands().Trigger(ID_EDIT_SELECT_ALL));
  EXPECT_FALSE(app->RouteUpdate(ID_EDIT_CLEAR).enabled);
  // Cancel changes nothing.
  facts([](QDialog* sheet) {
    click_check(sheet->findChild<QCheckBox*>("ReadOnly"));
    sheet->reject();
  });
  EXPECT_TRUE(doc->Root().Flags() & F_READ_ONLY);
  facts([](QDialog* sheet) {
    click_check(sheet->findChild<QCheckBox*>("ReadOnly"));
    sheet->accept();
  });
  EXPECT_FALSE(doc->Root().Flags() & F_READ_ONLY);
  EXPECT_EQ(script.unexpected, 0);
}

}  // namespace

// With a dialog in the designer and an explore window open, every menu
// still gives each item a letter of its own.
TEST_F(Designer, EveryMenuUnderlinesEachLetterOnceWithADialogAndAnExploreWindow) {
  const std::string path = Write("menus.tsd", "begin dlg Dialog\nend\n");
  ASSERT_TRUE(designer->OpenClaimedFile(path));
  ASSERT_NE(ActiveDesigner(), nullptr);
  std::vector<std::string> clashes = MenuLetterClashes();
  EXPECT_TRUE(clashes.empty()) << "designer: " << ::testing::PrintToString(clashes);
  ASSERT_TRUE(app->RouteCommand(ID_NEW_EXPLORER));
  QCoreApplication::processEvents();
  clashes = MenuLetterClashes();
  EXPECT_TRUE(clashes.empty()) << "explore window: " << ::testing::PrintToString(clashes);
}

// The status bar's coordinate fields follow the designer's selection: a
// number typed into one moves or sizes the primary object (one undo step,
// a status text); a negative size is refused with an error and a beep;
// Escape goes back to the canvas unchanged and the field shows the
// object's value again; without a selection the fields go.
TEST_F(Designer, CoordinateFieldsSetTheSelectionAndEscapeReturnsToTheCanvas) {
  Shell_SetSink(&sink);
  const std::string path = Write("coords.tsd",
                                 "begin dlg Dialog\n  prop width = 300\n  prop height = 200\n"
                                 "  begin ok Button\n    prop width = 40\n    prop height = 12\n  end\nend\n");
  ASSERT_TRUE(designer->OpenClaimedFile(path));
  CDlgEditView* view = ActiveDesigner();
  ASSERT_NE(view, nullptr);
  CDlgEditDoc* doc = view->Model();
  DlgObject* ok = doc->FindObject("dlg.ok");
  ASSERT_NE(ok, nullptr);
  CYqStatusBar* bar = Shell_StatusBar();
  ASSERT_NE(bar, nullptr);
  main->OnIdleUpdate();
  EXPECT_FALSE(bar->Model().IsActive(SP_X)) << "nothing selected";

  view->Canvas()->SelectObject(ok);
  main->OnIdleUpdate();
  ASSERT_TRUE(bar->Model().IsActive(SP_X));
  ASSERT_TRUE(bar->Model().IsActive(SP_HEIGHT));
  QLineEdit* x = bar->Field(SP_X);
  QLineEdit* width = bar->Field(SP_WIDTH);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(width, nullptr);
  EXPECT_TRUE(x->isEnabled());
  EXPECT_EQ(width->text(), "40");

  x->setFocus();
  x->setText("24");
  QTest::keyClick(x, Qt::Key_Return);
  EXPECT_EQ(ok->GetX(), 24);
  EXPECT_EQ(bar->Model().Message(), "dlg.ok: X set to 24.");
  EXPECT_TRUE(doc->IsModified());

  const int beeps = static_cast<int>(sink.beeps.size());
  width->setFocus();
  width->setText("-5");
  QTest::keyClick(width, Qt::Key_Return);
  EXPECT_EQ(ok->GetWidth(), 40);
  EXPECT_EQ(bar->Model().Message(), "Unable to set negative object dimension.");
  EXPECT_EQ(bar->Model().Kind(), SK_ERROR);
  EXPECT_GT(static_cast<int>(sink.beeps.size()), beeps);

  x->setFocus();
  x->setText("99");
  QTest::keyClick(x, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, vtest::kEventWaitMs));
  main->OnIdleUpdate();
  EXPECT_EQ(ok->GetX(), 24);
  EXPECT_EQ(x->text(), "24");

  view->Canvas()->DeselectAll();
  main->OnIdleUpdate();
  EXPECT_FALSE(bar->Model().IsActive(SP_X));
  Shell_SetSink(nullptr);
}

// A place or size typed into the status bar that the dialog cannot hold
// (which a load would refuse) is refused there as the grid refuses it: an
// error and a beep, the object, the history and the modified flag as they
// were (a save of it would no longer open).
TEST_F(Designer, CoordinateFieldsRefuseWhatTheDialogCannotHold) {
  Shell_SetSink(&sink);
  CDlgEditView* view = OpenButtonDialog();
  ASSERT_NE(view, nullptr);
  CDlgEditDoc* doc = view->Model();
  DlgObject* ok = doc->FindObject("dlg.ok");
  ASSERT_NE(ok, nullptr);
  CYqStatusBar* bar = Shell_StatusBar();
  ASSERT_NE(bar, nullptr);
  const struct {
    int pane;
    const char* text;
  } cases[] = {{SP_X, "600000"}, {SP_Y, "-600000"}, {SP_WIDTH, "2147483647"}, {SP_HEIGHT, "524289"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    view->Canvas()->SelectObject(ok);
    main->OnIdleUpdate();
    QLineEdit* field = bar->Field(c.pane);
    ASSERT_NE(field, nullptr);
    const DlgRect before = ok->Rect();
    const size_t beeps = sink.beeps.size();
    field->setFocus();
    field->setText(c.text);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(ok->Rect(), before);
    EXPECT_EQ(bar->Model().Message(), "Object coordinate out of range.");
    EXPECT_EQ(bar->Model().Kind(), SK_ERROR);
    EXPECT_GT(sink.beeps.size(), beeps);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->Root().CanUndo());
  }
  // The largest place that fits is taken.
  QLineEdit* x = bar->Field(SP_X);
  x->setFocus();
  x->setText("524288");
  QTest::keyClick(x, Qt::Key_Return);
  EXPECT_EQ(ok->GetX(), 524288);
  EXPECT_EQ(bar->Model().Message(), "dlg.ok: X set to 524288.");
  Shell_SetSink(nullptr);
}

// Text in a coordinate field that is no number in range is refused whole
// with an error, a beep and the object as it was, and the field shows the
// object's value again: a number too long for a coordinate, a number in
// another notation pasted in, one typed with a character the field
// refused on the way (which would otherwise leave the digits around it),
// and a negative size, typed or pasted.
TEST_F(Designer, CoordinateFieldsRefuseWhatIsNoNumberInRange) {
  Shell_SetSink(&sink);
  CDlgEditView* view = OpenButtonDialog();
  ASSERT_NE(view, nullptr);
  CDlgEditDoc* doc = view->Model();
  DlgObject* ok = doc->FindObject("dlg.ok");
  ASSERT_NE(ok, nullptr);
  CYqStatusBar* bar = Shell_StatusBar();
  ASSERT_NE(bar, nullptr);
  const struct {
    int pane;
    const char* text;
    bool typed;
    const char* error;
  } cases[] = {
      {SP_X, "99999999999", false, "Object coordinate out of range."},
      {SP_X, "1e3", false, "Object coordinate must be a whole number."},
      {SP_X, "1e3", true, "Object coordinate must be a whole number."},
      {SP_Y, "-", false, "Object coordinate must be a whole number."},
      {SP_WIDTH, "99999999999", true, "Object coordinate out of range."},
      {SP_HEIGHT, "3-4", true, "Object coordinate must be a whole number."},
      {SP_WIDTH, "-", true, "Object coordinate must be a whole number."},
      // A size typed negative is refused as one.
      {SP_WIDTH, "-5", true, "Unable to set negative object dimension."},
      {SP_HEIGHT, "-12", true, "Unable to set negative object dimension."},
      {SP_HEIGHT, "-1", false, "Unable to set negative object dimension."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.typed ? " typed" : " pasted"));
    view->Canvas()->SelectObject(ok);
    main->OnIdleUpdate();
    QLineEdit* field = bar->Field(c.pane);
    ASSERT_NE(field, nullptr);
    const QString shown = field->text();
    const DlgRect before = ok->Rect();
    const size_t beeps = sink.beeps.size();
    field->setFocus();
    if (c.typed) {
      // Typed over the value, as a click into the field selects it.
      field->selectAll();
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, c.text);
    } else {
      field->setText(c.text);
    }
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(ok->Rect(), before);
    EXPECT_EQ(bar->Model().Message(), c.error);
    EXPECT_EQ(bar->Model().Kind(), SK_ERROR);
    EXPECT_GT(sink.beeps.size(), beeps);
    EXPECT_FALSE(doc->IsModified());
    main->OnIdleUpdate();
    EXPECT_EQ(field->text(), shown);
  }
  // After a refusal the field takes a number again.
  QLineEdit* x = bar->Field(SP_X);
  x->setFocus();
  QTest::keyClick(x, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(x, "12");
  QTest::keyClick(x, Qt::Key_Return);
  EXPECT_EQ(ok->GetX(), 12);
  Shell_SetSink(nullptr);
}

// A number entered in the X field gives the designer view the keys back;
// clicked into again, then Edit > Undo and Edit > Redo: the field keeps the
// focus and shows the value the object has after each, and Enter on the
// shown value changes nothing (the redo stays).
TEST_F(Designer, CoordinateFieldsFollowUndoAndRedo) {
  Shell_SetSink(&sink);
  CDlgEditView* view = OpenButtonDialog();
  ASSERT_NE(view, nullptr);
  CDlgEditDoc* doc = view->Model();
  DlgObject* ok = doc->FindObject("dlg.ok");
  ASSERT_NE(ok, nullptr);
  CYqStatusBar* bar = Shell_StatusBar();
  ASSERT_NE(bar, nullptr);
  view->Canvas()->SelectObject(ok);
  main->OnIdleUpdate();
  QLineEdit* x = bar->Field(SP_X);
  ASSERT_NE(x, nullptr);
  const int32_t start = ok->GetX();
  const QString start_text = QString::number(start);
  EXPECT_EQ(x->text(), start_text);

  x->setFocus();
  QTest::keyClick(x, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(x, "24");
  QTest::keyClick(x, Qt::Key_Return);
  ASSERT_EQ(ok->GetX(), 24);
  EXPECT_FALSE(x->hasFocus());
  EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()) || view->hasFocus());

  x->setFocus();

  app->Commands().Trigger(ID_EDIT_UNDO);
  main->OnIdleUpdate();
  EXPECT_EQ(ok->GetX(), start);
  EXPECT_EQ(x->text(), start_text);
  QTest::keyClick(x, Qt::Key_Return);
  EXPECT_EQ(ok->GetX(), start);
  EXPECT_TRUE(doc->Root().CanRedo());

  x->setFocus();
  app->Commands().Trigger(ID_EDIT_REDO);
  main->OnIdleUpdate();
  EXPECT_EQ(ok->GetX(), 24);
  EXPECT_EQ(x->text(), "24");
  // What is being typed is left alone by the updates.
  QTest::keyClicks(x, "7");
  main->OnIdleUpdate();
  EXPECT_EQ(x->text(), "7");
  Shell_SetSink(nullptr);
}

namespace {

// Where the focus is: "designer", "grid", "palette" or "other".
std::string FocusPlace() {
  QWidget* f = QApplication::focusWidget();
  for (QWidget* w = f; w != nullptr; w = w->parentWidget()) {
    if (dynamic_cast<CDlgEditView*>(w) != nullptr) return "designer";
    if (dynamic_cast<CDlgPropView*>(w) != nullptr) return "grid";
    if (dynamic_cast<CDlgPaletteView*>(w) != nullptr) return "palette";
  }
  return "other";
}

}  // namespace

// Object Properties (Enter on an object) opens the grid with the keys in
// it, on a row; the window keys (Ctrl+Tab, Ctrl+F6 and their Shift forms)
// go from the designer window to the grid and the palette and back, as
// from window to window.
TEST_F(Designer, TheGridAndThePaletteAreReachedByTheKeyboard) {
  Shell_SetSink(&sink);
  main->activateWindow();
  QApplication::setActiveWindow(main);
  CDlgEditView* view = OpenButtonDialog();
  ASSERT_NE(view, nullptr);
  DlgObject* ok = view->Model()->FindObject("dlg.ok");
  ASSERT_NE(ok, nullptr);
  view->Canvas()->SelectObject(ok);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(FocusPlace(), "grid");
  CDlgPropView* grid = designer->Windows().Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Object(), ok);
  EXPECT_GE(grid->SelectedRow(), 0);
  // The palette is open too.
  view->setFocus();
  ASSERT_TRUE(app->Commands().Trigger(ID_DLG_PALETTE));
  QApplication::processEvents();
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)},
        std::pair{Qt::Key_F6, Qt::KeyboardModifiers(Qt::ControlModifier)},
        std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}}) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(modifiers, key)).toString().toStdString());
    view->setFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
      QApplication::processEvents();
      visited.push_back(FocusPlace());
    }
    std::vector<std::string> sorted = visited;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"designer", "grid", "palette"}));
    EXPECT_EQ(visited.back(), "designer");
  }
  // Keys typed in the grid edit its row.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(FocusPlace(), "grid");
  Shell_SetSink(nullptr);
}

// An auto-save copy of a dialog that a killed run left behind, opened from
// the command line or with File Open, opens as its dialog: under the
// dialog's name, modified; Save writes the dialog's file and the copy and
// its note go; a copy closed without saving goes as well.
TEST_F(Designer, ADialogsAutoSaveCopyOpensAsItsDialog) {
  Shell_SetSink(&sink);
  for (const bool command_line : {true, false}) {
    SCOPED_TRACE(command_line ? "command line" : "File Open");
    const std::string dialog = Write("left.tsd", "begin dlg Dialog\n  prop width = 300\nend\n");
    const std::string copy = dir + "/left.tsd.1234.AutoSave";
    Write("left.tsd.1234.AutoSave", "begin dlg Dialog\n  prop width = 310\nend\n");
    AutoSaveNote note;
    note.copy = copy;
    note.document = dialog;
    note.title = "left.tsd";
    note.kind = AutoSaveKind::dialog;
    ASSERT_TRUE(AutoSave_WriteNote(note));
    if (command_line)
      Shell_Neighbours().program->OpenFile(copy.c_str(), CfgFileMode_Auto);
    else
      Shell_Neighbours().program->OpenRequest(copy.c_str(), CfgFileMode_Auto, false, false);
    QApplication::processEvents();
    ASSERT_EQ(dialogs.Documents().size(), 1u) << "opened as text?";
    CDlgEditDoc* doc = dialogs.Documents().front();
    EXPECT_EQ(doc->GetPathName(), dialog);
    EXPECT_EQ(doc->GetTitle(), "left.tsd");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Read(dialog), "begin dlg Dialog\n  prop width = 300\nend\n");
    if (command_line) {
      ASSERT_EQ(doc->Save(false), 1);
      EXPECT_EQ(Read(dialog), "begin dlg Dialog\n  prop width = 310\nend\n");
    } else {
      doc->SetModifiedFlag(false);
      for (FwChildFrame* f : CDlgDocWin::Of(doc)->Frames()) f->close();
      QApplication::processEvents();
    }
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(AutoSave_NoteName(copy)));
    while (!dialogs.Documents().empty()) {
      dialogs.Documents().front()->SetModifiedFlag(false);
      for (FwChildFrame* f : CDlgDocWin::Of(dialogs.Documents().front())->Frames()) f->close();
      QApplication::processEvents();
    }
  }
  Shell_SetSink(nullptr);
}
