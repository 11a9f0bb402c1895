// Program documents in the environment's windows: opened through the
// shell's program neighbour, shown in the editor view with their title,
// compiled into the Build tab with locations, found again instead of being
// opened twice; the program commands by key, menu and context menu; the
// password dialogs; the cross-reference pane; Save As through the explorer.
#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

#include <QApplication>
#include <QEventLoop>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/editor/txtattr.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editprint.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/editor/view/outputframe.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/tests/saveasrun.h"
#include "workbench/explorer/view/exploreframe.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/browse/browseplug.h"
#include "workbench/browse/xrefwnd.h"
#include "workbench/shell/frames/browsebar.h"
#include "workbench/shell/frames/kindicons.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/tests/shellwindowtest.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/passwddlgs.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/tests/serverentry.h"
#include "tests/support/standin.h"

namespace {

class ProgDocWindows : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("progdocwin-guitest"); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Settings_Install(settings_pages);  // the password dialogs
      Programs_Install(*app);
      Editor_Install(*app);
    }));
  }

  void TearDown() override { StopShell(); }

  std::string store(const std::string& source, const std::vector<std::string>& options = {}) {
    vtest::write_file(dir.file("p.txt"), source);
    std::vector<std::string> args = options;
    for (const std::string& a : {std::string("-o"), dir.file("p"), dir.file("p.txt")}) args.push_back(a);
    vtest::RunResult r = vtest::run("store", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return dir.file("p.PROG");
  }

  static CEditorView* ViewOf(FwDocument* doc) {
    return doc->Views().empty() ? nullptr : dynamic_cast<CEditorView*>(doc->Views()[0]);
  }

  // Opens a file through the program neighbour and gives its view the
  // focus; null when it did not open or the view took no focus.
  CProgDoc* OpenFocused(const std::string& path) {
    if (!Shell_Neighbours().program->OpenFile(path.c_str(), CfgFileMode_Auto)) return nullptr;
    auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
    CEditorView* view = doc != nullptr ? ViewOf(doc) : nullptr;
    if (view == nullptr) return nullptr;
    view->setFocus();
    return QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs) ? doc : nullptr;
  }

  static QMenu* MenuTitled(QMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
  }

  // The texts of a menu's items as shown after its update ("-" for a
  // separator, "(off)" after a disabled item).
  static std::vector<std::string> Items(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
      if (!a->isVisible()) continue;
      out.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
    }
    return out;
  }

  static std::string tab_text(int tab) {
    std::string all;
    if (TextObj* t = COutputDoc::TabText(tab))
      for (TextLine* l = t->FirstLine(); l; l = l->Next()) all += l->Bytes() + "\n";
    return all;
  }

  vtest::TempDir dir;
  RecordingSink sink;
  // The documents' sheets and the password dialogs show the shell's pages.
  AppSheetPages settings_pages = [] {
    AppSheetPages pages;
    Settings_AddShellPages(pages);
    return pages;
  }();
};

TEST_F(ProgDocWindows, AProgramOpensOnceCompilesIntoTheBuildTabAndShowsItsTitle) {
  std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n");
  ProgramLink& link = *Shell_Neighbours().program;
  ASSERT_TRUE(link.Plugged());
  ASSERT_TRUE(link.OpenFile(prog.c_str(), CfgFileMode_Auto));
  ASSERT_EQ(Programs_Template()->Documents().size(), 1u);
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents()[0]);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Title(), "p.PROG");
  EXPECT_EQ(doc->GetTextObj()->LineCount(), 3u);
  EXPECT_TRUE(doc->IsProgramDocument());
  EXPECT_EQ(doc->GetContextMenu(), 110);
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), "");  // "Opening ..." went with the open
  // The registry of window kinds finds the document's frame.
  ASSERT_NE(app->Windows().Kind(IDR_EDITTYPE), nullptr);
  EXPECT_EQ(app->Windows().Find(IDR_EDITTYPE), doc->Frames().at(0));
  ASSERT_TRUE(link.OpenFile(prog.c_str(), CfgFileMode_Auto));  // found, not opened again
  EXPECT_EQ(Programs_Template()->Documents().size(), 1u);

  // an injected error: its line in the Build tab and the summary
  {
    TextLine* second = doc->GetTextObj()->Line(1);
    TextSuspend suspend(doc->GetTextObj());
    second->InsertNative(0, "(((");
  }
  ASSERT_TRUE(doc->Compile());
  std::string build = tab_text(OUTPUT_TAB_BUILD);
  EXPECT_NE(build.find("line 2: "), std::string::npos) << build;
  EXPECT_NE(build.find("3 lines, 1 error, 0 warnings."), std::string::npos) << build;
  EXPECT_EQ(COutputDoc::TabLocations(OUTPUT_TAB_BUILD) == nullptr, false);

  // a new document is "Prog" or "Text" and a number
  ASSERT_TRUE(link.OpenFile(nullptr, CfgFileMode_Auto));
  auto* fresh = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Title().substr(0, 4), fresh->IsProgramDocument() ? "Prog" : "Text");
  EXPECT_TRUE(sink.boxes.empty());
}

// Opening shows its progress on the status bar; a program file brings the
// browse bar's Files tab forward; program files and text files carry icons
// of their own.
TEST_F(ProgDocWindows, AnOpenShowsProgressAndEachModeItsTabAndIcon) {
  CBrowseBar* browse = main->BrowseBar();
  ASSERT_NE(browse, nullptr);
  browse->Tabs()->setCurrentIndex(1);
  const int repaints = Shell_StatusBar()->ProgressRepaints();
  const std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
  auto* program = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(program, nullptr);
  EXPECT_GT(Shell_StatusBar()->ProgressRepaints(), repaints);
  EXPECT_FALSE(Shell_StatusBar()->Model().ProgressShown());
  EXPECT_EQ(browse->Tabs()->currentIndex(), 0);
  EXPECT_EQ(program->IconId(), IDI_PROGRAM_FILE);
  ASSERT_EQ(program->Frames().size(), 1u);
  EXPECT_EQ(program->Frames()[0]->windowIcon().name(), Shell_KindIcon(IDI_PROGRAM_FILE).name());

  browse->Tabs()->setCurrentIndex(1);
  vtest::write_file(dir.file("notes.txt"), "one\ntwo\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(dir.file("notes.txt").c_str(), CfgFileMode_Auto));
  auto* text = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text, program);
  EXPECT_EQ(browse->Tabs()->currentIndex(), 1);  // a text file leaves the bar alone
  EXPECT_EQ(text->IconId(), IDI_TEXT_FILE);
  ASSERT_EQ(text->Frames().size(), 1u);
  EXPECT_EQ(text->Frames()[0]->windowIcon().name(), Shell_KindIcon(IDI_TEXT_FILE).name());
  EXPECT_TRUE(sink.boxes.empty());
}

// New windows open whole inside the MDI area; Cascade with two windows
// leaves both in sight, the active one on top a title bar further down.
TEST_F(ProgDocWindows, NewWindowsOpenInsideTheAreaAndCascadeShowsEachOne) {
  main->setGeometry(20, 20, 640, 480);
  QCoreApplication::processEvents();
  QMdiArea* area = main->MdiArea();
  const QRect inside(QPoint(0, 0), area->viewport()->size());
  vtest::write_file(dir.file("a.txt"), "alpha\n");
  vtest::write_file(dir.file("b.txt"), "beta\n");
  std::vector<FwChildFrame*> frames;
  for (const char* name : {"a.txt", "b.txt"}) {
    ASSERT_TRUE(Shell_Neighbours().program->OpenFile(dir.file(name).c_str(), CfgFileMode_Auto));
    FwDocument* doc = Programs_Template()->Documents().back();
    ASSERT_EQ(doc->Frames().size(), 1u);
    frames.push_back(doc->Frames()[0]);
    EXPECT_TRUE(inside.contains(frames.back()->geometry())) << name;
  }
  area->setActiveSubWindow(frames[0]);
  ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_CASCADE));
  QCoreApplication::processEvents();
  const QRect below = frames[1]->geometry(), top = frames[0]->geometry();
  EXPECT_EQ(area->activeSubWindow(), frames[0]);
  EXPECT_GT(top.top(), below.top());  // the title bar below stays in sight
  EXPECT_GT(top.left(), below.left());
  EXPECT_EQ(top.size(), below.size());
  EXPECT_TRUE(inside.contains(top));
  EXPECT_TRUE(inside.contains(below));
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), frames[0]);
}

// F7 compiles, F9 sets and clears a breakpoint on the caret line; the
// Program menu holds the program commands while a program document is
// active, and the view's context menu (Shift+F10) holds them after the
// clipboard commands. Run to Cursor stays grey without a debug session.
TEST_F(ProgDocWindows, ProgramCommandsAreReachedByTheirKeysTheProgramMenuAndTheContextMenu) {
  std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n");
  CProgDoc* doc = OpenFocused(prog);
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);

  QMenu* program = MenuTitled(main->menuBar(), "&Program");
  ASSERT_NE(program, nullptr);
  emit program->aboutToShow();
  std::vector<std::string> items = Items(program);
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0], "Co&mpile");
  EXPECT_EQ(items[1], "-");
  EXPECT_NE(std::find(items.begin(), items.end(), "Ru&n to Cursor (off)"), items.end());
  EXPECT_NE(std::find_if(items.begin(), items.end(),
                         [](const std::string& i) { return i.rfind("Insert/Remove &Breakpoint", 0) == 0; }),
            items.end());

  QTest::keyClick(view, Qt::Key_F7);
  EXPECT_NE(tab_text(OUTPUT_TAB_BUILD).find("3 lines, 0 errors, 0 warnings."), std::string::npos)
      << tab_text(OUTPUT_TAB_BUILD);
  const uint32_t line = view->Model().CaretLine();
  TextLine* caret_line = doc->GetTextObj()->Line(line);
  QTest::keyClick(view, Qt::Key_F9);
  EXPECT_TRUE(caret_line->HasFlag(TextLine_BREAKPOINT));
  QTest::keyClick(view, Qt::Key_F9);
  EXPECT_FALSE(caret_line->HasFlag(TextLine_BREAKPOINT));

  std::vector<std::string> context;
  QTimer::singleShot(0, [&context] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      context = Items(menu);
      menu->close();
    }
  });
  QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
  // Without a selection the clipboard commands are grey.
  EXPECT_EQ(context,
            (std::vector<std::string>{"Cu&t (off)", "&Copy (off)", "&Paste (off)", "-", "Select A&ll", "-", "Co&mpile",
                                      "Insert/Remove &Breakpoint", "Ru&n to Cursor (off)", "-", "File P&roperties"}));

  // A text document: Compile is grey and F7 leaves the Build tab alone.
  COutputDoc::ClearTab(OUTPUT_TAB_BUILD);
  vtest::write_file(dir.file("notes.txt"), "PRINT 1\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(dir.file("notes.txt").c_str(), CfgFileMode_Auto));
  auto* text_doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  main->activateWindow();  // the closed popup leaves no active window offscreen
  text_doc->ActivateView();
  CEditorView* text_view = ViewOf(text_doc);
  ASSERT_TRUE(QTest::qWaitFor([&] { return text_view->hasFocus(); }, vtest::kEventWaitMs));
  emit program->aboutToShow();
  EXPECT_EQ(Items(program).at(0), "Co&mpile (off)");
  QTest::keyClick(text_view, Qt::Key_F7);
  EXPECT_EQ(tab_text(OUTPUT_TAB_BUILD).find("lines,"), std::string::npos);
}

// Alt and a letter in an open menu runs its item at once only when no other
// item of that menu underlines the same letter; with a program open every
// menu, its sub-menus too, gives each item a letter of its own.
TEST_F(ProgDocWindows, EveryMenuUnderlinesEachLetterOnce) {
  ASSERT_NE(OpenFocused(store("PRINT 1\n")), nullptr);
  const std::vector<std::string> clashes = MenuLetterClashes();
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

// Breakpoints set with F9 are kept when their window closes and when the
// environment ends: the stored list takes them, Remove all Breakpoints
// stays reachable for them, and the reopened program shows them again.
TEST_F(ProgDocWindows, BreakpointsSetWithF9OutliveTheirWindowAndTheEnvironment) {
  const std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n");
  QMenu* program = MenuTitled(main->menuBar(), "&Program");
  ASSERT_NE(program, nullptr);
  auto remove_all_item = [&] {
    emit program->aboutToShow();
    for (const std::string& item : Items(program))
      if (item.rfind("Remove &all Breakpoints", 0) == 0) return item;
    return std::string("(missing)");
  };
  auto close_all = [&] {
    for (FwDocument* d : Programs_Template()->Documents())
      for (FwChildFrame* f : d->Frames()) f->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return Programs_Documents().empty(); }, vtest::kEventWaitMs));
  };

  CProgDoc* doc = OpenFocused(prog);
  ASSERT_NE(doc, nullptr);
  QTest::keyClick(ViewOf(doc), Qt::Key_F9);  // the caret's line, the first
  ASSERT_TRUE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_BREAKPOINT));
  ASSERT_NO_FATAL_FAILURE(close_all());
  ASSERT_EQ(app->Breakpoints().num_items, 1);
  EXPECT_TRUE(DirUtil_SamePath(app->Breakpoints().head->FileName.c_str(), prog.c_str()));
  EXPECT_EQ(remove_all_item(), "Remove &all Breakpoints");

  // Reopened, the line is marked again; a second mark is set and the
  // environment ends with the window open.
  doc = OpenFocused(prog);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_BREAKPOINT));
  QTest::keyClick(ViewOf(doc), Qt::Key_Down);
  QTest::keyClick(ViewOf(doc), Qt::Key_Down);
  QTest::keyClick(ViewOf(doc), Qt::Key_F9);
  ASSERT_TRUE(doc->GetTextObj()->Line(2)->HasFlag(TextLine_BREAKPOINT));
  StopShell();
  ASSERT_NO_FATAL_FAILURE(StartShell([this] {
    Settings_Install(settings_pages);
    Programs_Install(*app);
    Editor_Install(*app);
  }));
  ASSERT_EQ(app->Breakpoints().num_items, 2);
  program = MenuTitled(main->menuBar(), "&Program");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(remove_all_item(), "Remove &all Breakpoints");
  doc = OpenFocused(prog);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_BREAKPOINT));
  EXPECT_TRUE(doc->GetTextObj()->Line(2)->HasFlag(TextLine_BREAKPOINT));

  // Removing them all with no window open leaves nothing to remove, also
  // after the next start; a debug session gets the empty list before the
  // program goes on.
  ASSERT_NO_FATAL_FAILURE(close_all());
  app->Breakpoints().pending = 0;
  ASSERT_TRUE(app->Commands().Trigger(ID_REMOVE_BREAKPOINTS));
  EXPECT_EQ(app->Breakpoints().num_items, 0);
  EXPECT_TRUE(app->Breakpoints().pending);
  EXPECT_EQ(remove_all_item(), "Remove &all Breakpoints (off)");
  StopShell();
  ASSERT_NO_FATAL_FAILURE(StartShell([this] {
    Settings_Install(settings_pages);
    Programs_Install(*app);
    Editor_Install(*app);
  }));
  EXPECT_EQ(app->Breakpoints().num_items, 0);
}

// A breakpoint stands on its statement after a save gives the lines other
// numbers: a comment line typed above it, or the first save of a program
// that `store` numbered its own way (from 100 by 10). The profile takes the
// numbers of the file written at the next write of the settings (a run
// killed after it keeps them) and when the environment ends, and the
// program reopened after a restart shows the mark on the same statement.
TEST_F(ProgDocWindows, BreakpointsFollowTheirStatementThroughASave) {
  struct Case {
    const char* label;
    std::vector<std::string> store_options;
    bool comment;  // a comment line typed after the first two lines
  };
  const Case cases[] = {{"a comment typed above it", {}, true},
                        {"a program numbered by store", {"-f", "100", "-i", "10"}, false}};
  // A line's statement without its colour switches and indentation.
  auto statement = [](const TextLine* line) {
    std::string text;
    const std::string data = line->Bytes().str();
    for (size_t i = 0; i < data.size(); ++i)
      if (data[i] == '\x1B')
        ++i;
      else
        text += data[i];
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Cfg_ListClear("Breakpoints");
    app->Breakpoints().Clear();
    const std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n", c.store_options);
    CProgDoc* doc = OpenFocused(prog);
    ASSERT_NE(doc, nullptr);
    CEditorView* view = ViewOf(doc);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_F9);
    ASSERT_TRUE(doc->GetTextObj()->Line(2)->HasFlag(TextLine_BREAKPOINT));
    app->SaveChangedSettings();  // the settings' timer
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_End);
    if (c.comment) {
      QTest::keyClick(view, Qt::Key_Return);
      QTest::keyClicks(view, "! note");
    } else {
      QTest::keyClick(view, Qt::Key_Space);  // a change the listing takes back
    }
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(doc->IsModified());
    const uint32_t at = c.comment ? 3 : 2;
    ASSERT_EQ(statement(doc->GetTextObj()->Line(at)), "PRINT A");
    ASSERT_TRUE(doc->GetTextObj()->Line(at)->HasFlag(TextLine_BREAKPOINT));
    const uint16_t number = doc->GetTextObj()->Line(at)->Number();
    auto in_profile = [] {
      CfgBreakpoints written;
      written.Load();
      return written.num_items == 1 ? written.head->Line : uint16_t{0};
    };
    app->SaveChangedSettings();
    EXPECT_EQ(in_profile(), number);
    StopShell();
    EXPECT_EQ(in_profile(), number);
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Settings_Install(settings_pages);
      Programs_Install(*app);
      Editor_Install(*app);
    }));
    doc = OpenFocused(prog);
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> marked;
    for (TextLine* l = doc->GetTextObj()->FirstLine(); l; l = l->Next())
      if (l->HasFlag(TextLine_BREAKPOINT)) marked.push_back(statement(l));
    EXPECT_EQ(marked, std::vector<std::string>{"PRINT A"});
    for (FwDocument* d : Programs_Template()->Documents())
      for (FwChildFrame* f : d->Frames()) f->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return Programs_Documents().empty(); }, vtest::kEventWaitMs));
  }
}

// The context menu's Insert/Remove Breakpoint acts on the line that was
// right-clicked, not on the line the caret was on before; a right click in
// a selection keeps it for the clipboard commands.
TEST_F(ProgDocWindows, TheContextMenusBreakpointGoesToTheLineRightClicked) {
  CProgDoc* doc = OpenFocused(store("PRINT 1\nLET A=2\nPRINT A\n"));
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  ASSERT_EQ(view->Model().CaretLine(), 0u);
  const int lh = view->Model().LineHeight(), cw = view->Model().CharWidth();
  auto right_click = [&](uint32_t row, const char* choose) {
    const QPoint at(EV_MARGIN + 2 * cw, static_cast<int>(row) * lh + lh / 2);
    std::vector<std::string> items;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      items = Items(menu);
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions())
        if (choose != nullptr && a->text() == choose) chosen = a;
      menu->close();
      if (chosen != nullptr) chosen->trigger();
    });
    QTest::mousePress(view, Qt::RightButton, {}, at);
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &menu_event);
    QTest::mouseRelease(view, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    return items;
  };
  right_click(2, "Insert/Remove &Breakpoint");
  EXPECT_FALSE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_BREAKPOINT));
  EXPECT_TRUE(doc->GetTextObj()->Line(2)->HasFlag(TextLine_BREAKPOINT));
  EXPECT_EQ(view->Model().CaretLine(), 2u);

  // Lines 0 and 1 selected: a right click on line 0 keeps them.
  view->Model().Click(0, 0, false, false);
  view->Model().Click(1, 200, false, true);
  const std::vector<std::string> items = right_click(0, nullptr);
  EXPECT_NE(std::find(items.begin(), items.end(), "&Copy"), items.end());
  EXPECT_TRUE(view->Model().SelectionActive());
  EXPECT_EQ(view->Model().CaretLine(), 1u);
}

// A file named on the command line that cannot be opened is told in a box
// that stands above the main window: the window is up before the box.
TEST_F(ProgDocWindows, AFileOnTheCommandLineThatCannotBeOpenedIsToldOverTheMainWindow) {
  main->close();
  app->ExitInstance();
  app.reset();

  class WindowWatch : public RecordingSink {
   public:
    int message_box(void* owner, const char* caption, const char* text, unsigned style) override {
      main_shown.push_back(YqApp() != nullptr && YqApp()->MainWnd() != nullptr && YqApp()->MainWnd()->isVisible());
      return RecordingSink::message_box(owner, caption, text, style);
    }
    std::vector<bool> main_shown;
  } watch;
  const std::string missing = dir.file("missing.txt");
  app = std::make_unique<CYqApp>();
  Settings_Install(settings_pages);
  Programs_Install(*app);
  Editor_Install(*app);
  ASSERT_TRUE(app->InitInstance({"-nologo", missing}));
  main = app->MainWnd();
  ASSERT_EQ(watch.boxes.size(), 1u);
  EXPECT_EQ(watch.boxes[0].caption, "Open File [1]");
  EXPECT_NE(watch.boxes[0].text.find(missing), std::string::npos) << watch.boxes[0].text;
  EXPECT_EQ(watch.main_shown, std::vector<bool>{true});
  EXPECT_TRUE(Programs_Template()->Documents().empty());
}

// The pages that printing `text` whole lays out on `printer`.
uint32_t PagesOf(const std::string& path, QPrinter* printer) {
  CProgDoc* doc = CProgDoc::OpenFile(path.c_str(), false);
  if (doc == nullptr || doc->Views().empty()) return 0;
  auto* view = dynamic_cast<CEditorView*>(doc->Views().front());
  EditorPrintJob job(view->Model(), doc->Title());
  const uint32_t pages =
      job.Prepare(printer, false, EditorPrintProgress()) == EditorPrintJob::Setup::Ready ? job.Pages() : 0;
  for (FwChildFrame* f : doc->Frames()) f->close();
  return pages;
}

// How many pages a PDF file holds.
size_t PdfPages(const std::string& path) {
  const std::string pdf = vtest::read_file(path);
  size_t n = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

// A file named for printing (the start's "-p") prints whole, without a
// dialog, and closes; one that does not open, or cannot be printed, gets the
// message of File > Open or File > Print, and nothing stays open.
TEST_F(ProgDocWindows, AFileNamedForPrintingPrintsWholeOnAFilePrinterAndCloses) {
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = dir.file("long.txt");
  vtest::write_file(path, text);
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
  const uint32_t pages = PagesOf(path, &pdf);
  ASSERT_GT(pages, 1u);
  ASSERT_TRUE(Programs_PrintFile(path, &pdf));
  EXPECT_EQ(PdfPages(dir.file("out.pdf")), pages);
  EXPECT_TRUE(Programs_Template()->Documents().empty());
  EXPECT_TRUE(sink.boxes.empty());

  struct Case {
    const char* what;
    std::string path;
    std::string output;
    int32_t side_margin;  // 0.1 mm
    const char* caption;
  };
  const Case cases[] = {
      {"a file that is not there", dir.file("missing.txt"), dir.file("none.pdf"), 0, "Open File [1]"},
      {"margins that leave no room", path, dir.file("none.pdf"), 600, "Cannot print file [1]"},
      {"a printer that takes no job", path, dir.file("no/such/folder/out.pdf"), 0, "Cannot print file [5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.boxes.clear();
    app->Config().PageSetup.LeftMargin = app->Config().PageSetup.RightMargin = c.side_margin;
    pdf.setOutputFileName(QString::fromStdString(c.output));
    EXPECT_FALSE(Programs_PrintFile(c.path, &pdf));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, c.caption);
    EXPECT_TRUE(Programs_Template()->Documents().empty());
  }
  app->Config().PageSetup.LeftMargin = app->Config().PageSetup.RightMargin = 0;
}

// Ctrl+N and Enter at once open a window of the default kind (the pop-up's
// highlighted first item), and the first line typed behind them, queued
// before the window exists, goes into it.
TEST_F(ProgDocWindows, CtrlNThenEnterOpensTheDefaultKindAndTheKeysTypedNextReachIt) {
  app->Config().General.NewFileMode = CfgFileMode_Text_LF;
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main, vtest::kEventWaitMs));
  const size_t before = Programs_Template()->Documents().size();
  QWindow* window = main->windowHandle();
  ASSERT_NE(window, nullptr);
  // What the window system delivers after Ctrl+N: Enter, then a line.
  const auto queue = [window](int key, const QString& text) {
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
  };
  queue(Qt::Key_Return, "\r");
  // Qt's key codes of capitals, digits and the blank are their characters.
  for (const char c : std::string("PRINT 1")) queue(c, QString(QChar(c)));
  // A pop-up that stays open fails the test rather than stopping it.
  QTimer::singleShot(vtest::kEventWaitMs, main, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  EXPECT_TRUE(app->RouteCommand(ID_FILE_NEW));
  QCoreApplication::processEvents();
  ASSERT_EQ(Programs_Template()->Documents().size(), before + 1);
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Model().FileMode(), CfgFileMode_Text_LF);
  EXPECT_EQ(doc->GetTextObj()->FirstLine()->Bytes().str(), "PRINT 1");
}

// A start that prints, its flags in any order: with no printer on the
// machine, or none of the name given, it says so, shows no main window and
// ends with status 1.
TEST_F(ProgDocWindows, AStartThatPrintsWithoutAPrinterSaysSoAndEnds) {
  StopShell();
  // No printing system answers here.
  setenv("CUPS_SERVER", dir.file("no-printing-system").c_str(), 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  const std::string path = dir.file("short.txt");
  vtest::write_file(path, "one line\n");
  struct Case {
    std::vector<std::string> args;
    const char* caption;
    const char* says;
  };
  const Case cases[] = {
      {{"-nologo", "-p", path}, "Cannot print file [3]", "There is no printer on this machine."},
      {{"-p", "-nologo", path}, "Cannot print file [3]", "There is no printer on this machine."},
      {{"-pt", path, "office-laser"}, "Cannot print file [4]", "There is no printer \"office-laser\" on this machine."},
      {{"-pt", "-nologo", path, "office-laser"},
       "Cannot print file [4]",
       "There is no printer \"office-laser\" on this machine."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.at(0) + " " + c.args.at(1));
    sink.boxes.clear();
    app = std::make_unique<CYqApp>();
    Settings_Install(settings_pages);
    Programs_Install(*app);
    Editor_Install(*app);
    EXPECT_FALSE(app->InitInstance(c.args));
    EXPECT_EQ(app->EndCode(), 1);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, c.caption);
    EXPECT_EQ(sink.boxes[0].text, c.says);
    ASSERT_NE(app->MainWnd(), nullptr);
    EXPECT_FALSE(app->MainWnd()->isVisible());
    EXPECT_TRUE(Programs_Template()->Documents().empty());
    app.reset();
  }
  main = nullptr;
  unsetenv("CUPS_SERVER");
}

// A compile with errors brings the Build tab forward at the next idle time;
// the editor the user works in stays the active window with the focus.
TEST_F(ProgDocWindows, ACompileWithErrorsShowsTheBuildTabAndTheEditorKeepsTheFocus) {
  std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  FwChildFrame* frame = doc->Frames().at(0);
  CEditorView* view = ViewOf(doc);
  for (bool output_open : {false, true}) {
    SCOPED_TRACE(output_open ? "output open" : "output closed");
    if (output_open) {
      // opened before, behind the editor on another tab (the editor
      // clicked: active and on top)
      COutputDoc::ActivateTab(OUTPUT_TAB_DEBUG);
      main->MdiArea()->setActiveSubWindow(frame);
      frame->raise();
    }
    main->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
    view->Model().GoToLineCol(1, 0);
    QTest::keyClicks(view, "(((");
    QTest::keyClick(view, Qt::Key_F7);
    app->RunIdle();
    QCoreApplication::processEvents();
    EXPECT_NE(tab_text(OUTPUT_TAB_BUILD).find("1 error"), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
    ASSERT_NE(COutputDoc::Find(), nullptr);
    EXPECT_EQ(COutputDoc::Find()->ActiveTab(), OUTPUT_TAB_BUILD);
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), frame);
    EXPECT_TRUE(view->hasFocus());
    // The pane stands above the editor, also when it was open behind it.
    const QList<QMdiSubWindow*> stack = main->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(stack.indexOf(COutputDoc::Find()->Frame()), stack.indexOf(frame));
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Backspace);
  }
}

// Typing a line and pressing Return: the line is checked and relisted as
// the caret leaves it, the new line opens below, and one Ctrl+Z takes back
// the Return with the relisting.
TEST_F(ProgDocWindows, ReturnAfterATypedLineRelistsItAndOneUndoTakesBothBack) {
  CProgDoc* doc = OpenFocused(store("PRINT 1\n"));
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  auto lines = [doc] {  // as shown: no colour switches, no indentation
    std::vector<std::string> out;
    for (TextLine* l = doc->GetTextObj()->FirstLine(); l; l = l->Next()) {
      std::string shown;
      for (size_t i = 0; i < l->Bytes().size(); ++i)
        if (l->Bytes()[i] == '\x1b')
          ++i;
        else if (l->Bytes()[i] != ' ' || !shown.empty())
          shown += l->Bytes()[i];
      out.push_back(shown);
    }
    return out;
  };
  QTest::keyClick(view, Qt::Key_End);
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClicks(view, "PRINT   \"hi\"");
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(lines(), (std::vector<std::string>{"PRINT 1", "PRINT \"hi\"", ""}));
  EXPECT_EQ(view->Model().CaretLine(), 2u);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(lines(), (std::vector<std::string>{"PRINT 1", "PRINT   \"hi\""}));
  // The next undo is not taken by a new listing of the line: the first
  // Return goes with the typing after it; the redos bring both back.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(lines(), (std::vector<std::string>{"PRINT 1"}));
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(lines(), (std::vector<std::string>{"PRINT 1", "PRINT   \"hi\""}));
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(lines(), (std::vector<std::string>{"PRINT 1", "PRINT \"hi\"", ""}));
}

// A compile that relists lines is one undoable change of its own: Ctrl+Z
// takes the listing back and then, step by step, the edits before it, and
// Ctrl+Y brings them again (the compile dropped the whole history, so
// nothing typed before it could be taken back).
TEST_F(ProgDocWindows, ACompilesRelistingIsOneUndoAndTheEditsBeforeItStayUndoable) {
  CProgDoc* doc = OpenFocused(store("PRINT 1\n"));
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  auto text = [doc] {  // without the colour switches, "|" after each line
    std::string all;
    for (TextLine* l = doc->GetTextObj()->FirstLine(); l; l = l->Next()) {
      for (size_t i = 0; i < l->Bytes().size(); ++i)
        if (l->Bytes()[i] == '\x1b')
          ++i;
        else
          all += l->Bytes()[i];
      all += "|";
    }
    return all;
  };
  const std::string stored = text();
  ASSERT_EQ(stored, "         PRINT 1|");
  // Typed in front of the first line and split off with Return: the line
  // is checked as the caret leaves it; the compile puts it on its stop.
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(view, "LET   B=3");
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClick(view, Qt::Key_F7);
  const std::string compiled = "         LET B=3|         PRINT 1|";
  ASSERT_EQ(text(), compiled);
  ASSERT_TRUE(app->RouteUpdate(ID_EDIT_UNDO).enabled);
  const std::vector<std::string> steps = {"LET B=3|         PRINT 1|", "LET   B=3         PRINT 1|", stored};
  for (const std::string& step : steps) {
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), step);
  }
  for (size_t i = 0; i < steps.size(); ++i) QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(text(), compiled);
  EXPECT_TRUE(doc->Model().IsModified());
}

// The line-draw characters of a program's first line (the codes shown as
// boxes, in the line-draw character set).
std::string LineDrawOf(TextObj* text) {
  std::string out;
  TextLine* line = text->Line(0);
  for (uint32_t col = 0; line != nullptr && col < line->Columns(); ++col) {
    TextAttr attr(text);
    const char* at = line->PointerAtColumn(col, &attr);
    if (attr.char_mode == 1) out += *at;
  }
  return out;
}

// Line-draw characters typed into a string (PRINT ", Ctrl+L and four
// glyphs of its table, ", Enter) are still boxes once the line is checked,
// after F7, and after a save and a reopen.
TEST_F(ProgDocWindows, LineDrawCharactersTypedIntoAStringStayBoxes) {
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_BinaryPROG));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClicks(view, "PRINT \"");
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
  CLineDrawDlg* dlg = app->Windows().Window<CLineDrawDlg>();
  ASSERT_NE(dlg, nullptr);
  CLineDrawTable* table = dlg->Table();
  const std::string glyphs = "\xA1\xAA\xC0\xDD";
  for (const char code : glyphs)
    QTest::mouseClick(
        table, Qt::LeftButton, Qt::NoModifier,
        linedraw::CellRect(static_cast<unsigned char>(code), table->CellWidth(), table->CellHeight()).center());
  dlg->close();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  ASSERT_EQ(LineDrawOf(doc->GetTextObj()), glyphs) << "as typed";
  // The quote typed behind them goes on in their character set (shown as
  // a quote all the same).
  QTest::keyClicks(view, "\"");
  const std::string typed = LineDrawOf(doc->GetTextObj());
  ASSERT_EQ(typed.substr(0, glyphs.size()), glyphs);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(LineDrawOf(doc->GetTextObj()), typed) << "checked";
  EXPECT_FALSE(doc->GetTextObj()->Line(0)->HasFlag(TextLine_ERROR_MARK));
  QTest::keyClick(view, Qt::Key_F7);
  EXPECT_NE(tab_text(OUTPUT_TAB_BUILD).find("0 errors"), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
  EXPECT_EQ(LineDrawOf(doc->GetTextObj()), typed) << "compiled";
  const std::string path = dir.file("boxes.PROG");
  ASSERT_TRUE(doc->Save(path));
  doc->Frames().at(0)->close();
  ASSERT_TRUE(QTest::qWaitFor([] { return Programs_Template()->Documents().empty(); }, vtest::kEventWaitMs));
  CProgDoc* again = OpenFocused(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(LineDrawOf(again->GetTextObj()), typed) << "reopened";
}

// A new program that was never saved, compiled with an error: a double
// click on the message goes to the line in its window; nothing is opened.
TEST_F(ProgDocWindows, ABuildMessageOfAnUnsavedProgramGoesToItsLine) {
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_BinaryPROG));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->PathName().empty());
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  for (const char* line : {"PRINT 1", "X=1+", "PRINT 2"}) {
    QTest::keyClicks(view, line);
    QTest::keyClick(view, Qt::Key_Return);
  }
  QTest::keyClick(view, Qt::Key_F7);
  ASSERT_NE(tab_text(OUTPUT_TAB_BUILD).find("1 error"), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
  view->Model().GoToLineCol(4, 0);
  const size_t documents = Programs_Template()->Documents().size();
  sink.boxes.clear();

  CEditorView* out = COutputDoc::ActivateTab(OUTPUT_TAB_BUILD);
  ASSERT_NE(out, nullptr);
  out->Model().DoubleClick(0, 0, false);
  EXPECT_TRUE(sink.boxes.empty()) << sink.boxes.front().text;
  EXPECT_EQ(Programs_Template()->Documents().size(), documents);
  EXPECT_EQ(view->Model().CaretLine(), 1u);
}

// Marks and texts follow the text: after a jump from a Build message the
// status bar speaks of that message's line, not of the line the caret
// left; a compile takes the jump's arrow away with the old messages.
TEST_F(ProgDocWindows, TheStatusBarAndTheArrowFollowTheBuildMessages) {
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_BinaryPROG));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  for (const char* line : {"PRINT 1", "X=1+", "PRINT 2", "Y=2*"}) {
    QTest::keyClicks(view, line);
    QTest::keyClick(view, Qt::Key_Return);
  }
  QTest::keyClick(view, Qt::Key_F7);
  const std::string build = tab_text(OUTPUT_TAB_BUILD);
  ASSERT_NE(build.find("2 errors"), std::string::npos) << build;
  const std::string first = build.substr(0, build.find('\n'));
  ASSERT_EQ(first.rfind("line 2: ", 0), 0u) << build;
  // The caret edits the other wrong line when the first message is chosen.
  view->Model().GoToLineCol(3, 4);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClicks(view, "+");

  CEditorView* out = COutputDoc::ActivateTab(OUTPUT_TAB_BUILD);
  ASSERT_NE(out, nullptr);
  out->Model().DoubleClick(0, 0, false);
  EXPECT_EQ(view->Model().CaretLine(), 1u);
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), first);
  EXPECT_TRUE(view->Model().Flag(EV_MARKED_LINE));

  // Both lines mended, a clean compile: no arrow is left.
  for (uint32_t i : {1u, 3u}) {
    TextSuspend suspend(doc->GetTextObj());
    TextLine* line = doc->GetTextObj()->Line(i);
    line->Delete(0, line->Columns());
    line->InsertNative(0, "PRINT 3");
  }
  ASSERT_TRUE(doc->Compile());
  EXPECT_NE(tab_text(OUTPUT_TAB_BUILD).find("0 errors"), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
  EXPECT_FALSE(view->Model().Flag(EV_MARKED_LINE));
  EXPECT_TRUE(sink.boxes.empty());
}

// A save or a compile lists the program: blanks typed at the end of a line
// go, and the caret comes back to the line's end, where the next key
// types. The caret stayed past the end, and that key ended the process on
// a failed check (col <= data_columns).
TEST_F(ProgDocWindows, ASaveOrCompileThatListsAwayTrailingBlanksKeepsTheCaretInTheLine) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } cases[] = {{"Ctrl+S", Qt::Key_S, Qt::ControlModifier}, {"F7", Qt::Key_F7, Qt::NoModifier}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string prog = store("PRINT 1\n");
    CProgDoc* doc = OpenFocused(prog);
    ASSERT_NE(doc, nullptr);
    CEditorView* view = ViewOf(doc);
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, "  ");
    QTest::keyClick(view, c.key, c.mods);
    TextLine* line = doc->GetTextObj()->Line(0);
    EXPECT_LE(view->Model().CaretCol(), line->Columns());
    QTest::keyClicks(view, "2");
    std::string plain(line->Bytes().size() + 1, '\0');
    plain.resize(TextAttr::StripEscapes(plain.data(), line->Data()));
    EXPECT_EQ(plain.substr(std::min(plain.size(), plain.find_first_not_of(' '))), "PRINT 12");
    sink.answer = SHELL_IDNO;
    doc->Frames().at(0)->close();
    QCoreApplication::processEvents();
  }
}

// The compile lists a typed line in the program's columns: the caret at
// the end of the typed text stays at its end.
TEST_F(ProgDocWindows, ACompileKeepsTheCaretOnItsCharacter) {
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_BinaryPROG));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClicks(view, "X=1+2");
  ASSERT_EQ(view->Model().CaretCol(), 5u);
  QTest::keyClick(view, Qt::Key_F7);
  ASSERT_NE(tab_text(OUTPUT_TAB_BUILD).find("1 line, 0 errors"), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
  TextLine* line = doc->GetTextObj()->Line(0);
  const uint32_t indent = line->NextNonBlankColumn(0);
  ASSERT_GT(indent, 0u);  // listed in the program's columns
  EXPECT_EQ(view->Model().CaretLine(), 0u);
  EXPECT_EQ(view->Model().CaretCol(), indent + 5);
}

// Answers the password dialogs that open, one entry each: a password, or
// an empty text to cancel.
class PasswordAnswers {
 public:
  explicit PasswordAnswers(std::deque<std::string> answers) : answers_(std::move(answers)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* ask = dynamic_cast<CPasswdDlg*>(dlg);
      if (ask == nullptr) return;
      ++asked;
      file_name = ask->file_name_->text().toStdString();
      if (answers_.empty() || answers_.front().empty()) {
        if (!answers_.empty()) answers_.pop_front();
        ask->reject();
        return;
      }
      ask->password_->setText(QString::fromStdString(answers_.front()));
      answers_.pop_front();
      QTest::keyClick(ask->password_, Qt::Key_Return);
    });
    timer_.start();
  }
  int asked = 0;
  std::string file_name;

 private:
  std::deque<std::string> answers_;
  QTimer timer_;
};

TEST_F(ProgDocWindows, AProtectedProgramAsksThroughThePasswordDialogUntilRightOrCancelled) {
  std::string prog = store("PRINT 1\n", {"-r", "2", "-p", "opensesame"});
  {
    PasswordAnswers answers({"wrong", "opensesame"});
    ASSERT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(answers.file_name, prog);
  }
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Invalid Password");
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(doc->GetTextObj()->Line(0)->Bytes().find("PRINT"), std::string::npos);
  doc->XrefClose();
  QCoreApplication::processEvents();

  // Cancel: no document, no box.
  sink.boxes.clear();
  const size_t before = Programs_Template()->Documents().size();
  {
    PasswordAnswers answers({""});
    EXPECT_FALSE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
    EXPECT_EQ(answers.asked, 1);
  }
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(Programs_Template()->Documents().size(), before);
}

// The designer's calls: OpenFile gives the document (the open one again for
// the same path), GotoLine puts the caret on a line, and a plug-in takes a
// file over only while plug-ins are allowed. A missing file is reported.
TEST_F(ProgDocWindows, OpenFileGivesTheDocumentGotoLineMovesTheCaretAndPluginsTakeFilesOnlyWhenAllowed) {
  vtest::write_file(dir.file("form.txt"), "one\ntwo\nthree\nfour\n");
  const std::string path = dir.file("form.txt");
  std::vector<std::string> offered;
  Programs_SetPluginOpener(*app, [&offered](const std::string& p) {
    offered.push_back(p);
    return true;
  });
  EXPECT_EQ(CProgDoc::OpenFile(path.c_str()), nullptr);  // the plug-in took it
  EXPECT_EQ(offered, std::vector<std::string>{path});
  EXPECT_TRUE(Programs_Template()->Documents().empty());

  CProgDoc* doc = CProgDoc::OpenFile(path.c_str(), false);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(doc->Model().FileMode(), CfgFileMode_Text_LF);
  EXPECT_EQ(CProgDoc::OpenFile(path.c_str(), false), doc);
  EXPECT_EQ(CProgDoc::OpenFile((dir.path() + "//form.txt").c_str()), doc);  // open: the plug-in is not asked
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(CProgDoc::FindByPath(path), doc);
  EXPECT_EQ(Programs_Template()->Documents().size(), 1u);
  doc->GotoLine(2, true);
  EXPECT_EQ(ViewOf(doc)->Model().CaretLine(), 2u);
  Programs_SetPluginOpener(*app, nullptr);

  sink.boxes.clear();
  EXPECT_EQ(CProgDoc::OpenFile(dir.file("gone.txt").c_str(), false), nullptr);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Open File [1]");
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), "");  // no "Opening ..." left behind
  EXPECT_EQ(Programs_Template()->Documents().size(), 1u);

  // File/New of a kind: the mode asked for.
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_Text_CR));
  auto* fresh = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  EXPECT_EQ(fresh->Model().FileMode(), CfgFileMode_Text_CR);
  EXPECT_EQ(fresh->Title().substr(0, 4), "Text");
}

// One file is one document however its name is spelled: each spelling of an
// open file finds the first window (through the program link, the open
// window's request and the designer's call), and a save writes that file.
TEST_F(ProgDocWindows, EverySpellingOfAnOpenFileFindsItsWindowAndSavesToTheFile) {
  SrvNet net(app->Neighbours());
  vtest::TempDir tree;
  std::filesystem::create_directories(tree.file("lib"));
  vtest::write_file(tree.file("lib/remote.txt"), "far\n");
  auto server = std::make_unique<vtest::StandIn>("progserver", std::vector<std::string>{"--root", tree.path()});
  Cfg_ListClear("Server");
  Test_ListServer("127.0.0.1", server->service());

  std::filesystem::create_directories(dir.file("sub"));
  vtest::write_file(dir.file("notes.txt"), "near\n");
  // Relative names are taken from the current folder, the test's for its run.
  struct InFolder {
    std::filesystem::path before = std::filesystem::current_path();
    explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(before); }
  } in_sub(dir.file("sub"));
  const std::string here = std::filesystem::current_path().parent_path().string();  // the folder, links followed
  struct Group {
    std::string file;                    // what the save must change
    std::vector<std::string> spellings;  // the first opens the document
  } groups[] = {
      {dir.file("notes.txt"),
       {here + "/notes.txt", "../notes.txt", "./../notes.txt", "../sub/../notes.txt", here + "//notes.txt",
        here + "/./sub/../notes.txt", "../sub/../../" + DirUtil_GetName(here) + "/notes.txt"}},
      {tree.file("lib/remote.txt"), {"127.0.0.1://lib/remote.txt", "127.0.0.1://lib\\remote.txt"}},
  };
  ProgramLink& link = *Shell_Neighbours().program;
  for (const Group& g : groups) {
    CProgDoc* doc = OpenFocused(g.spellings[0]);
    ASSERT_NE(doc, nullptr) << g.spellings[0] << (sink.boxes.empty() ? "" : ": " + sink.boxes[0].text);
    const size_t count = Programs_Template()->Documents().size();
    for (const std::string& spelling : g.spellings) {
      EXPECT_TRUE(link.OpenFile(spelling.c_str(), CfgFileMode_Auto)) << spelling;
      EXPECT_TRUE(link.OpenRequest(spelling.c_str(), CfgFileMode_Auto, false, false)) << spelling;
      EXPECT_EQ(CProgDoc::OpenFile(spelling.c_str(), false), doc) << spelling;
      EXPECT_EQ(Programs_FindByPath(spelling), doc) << spelling;
      EXPECT_TRUE(link.IsOpen(spelling.c_str())) << spelling;
    }
    EXPECT_EQ(Programs_Template()->Documents().size(), count);
    QTest::keyClicks(ViewOf(doc), "saved ");
    QTest::keyClick(ViewOf(doc), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified()) << Shell_StatusBar()->Model().Message();
    std::ifstream in(g.file, std::ios::binary);
    std::ostringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str().rfind("saved ", 0), 0u) << g.file << ": " << written.str();
  }
  // No second file beside either: nothing was written under another name.
  auto names = [](const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"notes.txt", "sub"}));
  EXPECT_EQ(names(tree.file("lib")), std::vector<std::string>{"remote.txt"});
  Cfg_ListClear("Server");
}

// The Files tab of the browse bar: a program document with its segments,
// the segment's default action goes to its first line, and the document's
// label follows its modified state.
TEST_F(ProgDocWindows, TheCrossReferencePaneShowsTheDocumentAndItsSegments) {
  BrowsePanes panes = Browse_Install(*app, main->BrowseBar());
  ASSERT_NE(panes.xref, nullptr);
  XrefTree& tree = panes.xref->Tree();
  std::string prog = store("PRINT 1\nCALL Tidy\nEND\nSUB Tidy\nPRINT 2\nSUBEND\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(tree.Roots().size(), 1u);
  XrefNode* node = tree.Roots()[0].get();
  EXPECT_EQ(node->Item()->GetLabel(), "p.PROG");
  ASSERT_EQ(node->Children().size(), 2u);
  auto* sub = dynamic_cast<XrefSegment*>(node->Children()[1]->Item());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetKind(), XrefDoc::Sub);
  EXPECT_EQ(sub->StartLine(), 3);
  tree.DefaultAction(node->Children()[1].get());
  EXPECT_EQ(ViewOf(doc)->Model().CaretLine(), 3u);

  // With a second window on the program in front (Window > New Window),
  // Go To moves that window's caret and leaves it in front.
  ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_NEW));
  ASSERT_EQ(doc->Frames().size(), 2u);
  FwChildFrame* second = doc->Frames()[1];
  main->MdiArea()->setActiveSubWindow(second);
  auto* second_view = dynamic_cast<CEditorView*>(second->View(0));
  ASSERT_NE(second_view, nullptr);
  tree.DefaultAction(node->Children()[0].get());
  EXPECT_EQ(main->MdiArea()->currentSubWindow(), second);
  EXPECT_EQ(second_view->Model().CaretLine(), 0u);
  EXPECT_EQ(ViewOf(doc)->Model().CaretLine(), 3u);
  tree.DefaultAction(node->Children()[1].get());
  EXPECT_EQ(second_view->Model().CaretLine(), 3u);
  second->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(doc->Frames().size(), 1u);

  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  // The pane is told to show the label anew once typing has marked the
  // document, and again once undoing the typing clears the mark.
  QSignalSpy repaints(panes.xref->Model(), &QAbstractItemModel::dataChanged);
  QTest::keyClicks(view, "x");
  app->RouteUpdate(ID_FILE_SAVE);  // the idle update marks the document
  EXPECT_EQ(tree.Roots()[0]->Item()->GetLabel(), "p.PROG *");
  ASSERT_EQ(repaints.size(), 1);
  EXPECT_EQ(repaints[0][0].value<QModelIndex>(), panes.xref->Model()->IndexOf(tree.Roots()[0].get()));
  app->RouteUpdate(ID_FILE_SAVE);
  EXPECT_EQ(repaints.size(), 1);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  app->RouteUpdate(ID_FILE_SAVE);
  EXPECT_EQ(tree.Roots()[0]->Item()->GetLabel(), "p.PROG");
  EXPECT_EQ(repaints.size(), 2);

  // Closed from the pane's menu while the pane has the focus, its changes
  // discarded: the document leaves the tree, and commands and their updates
  // no longer reach its window, which waits hidden to be freed.
  QTest::keyClicks(view, "y");
  app->RouteUpdate(ID_FILE_SAVE);
  QTreeView* pane = panes.xref->View();
  main->BrowseBar()->SetShown(true);
  pane->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane->hasFocus(); }, vtest::kEventWaitMs));
  // The question takes the activation, and the desktop gives it back to
  // the main window only later: the frame's window is closed and waits,
  // hidden, to be freed while another window is active.
  struct AskingSink : RecordingSink {
    int message_box(void* owner, const char* caption, const char* text, unsigned style) override {
      box.show();
      box.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&box, vtest::kEventWaitMs));
      QTimer::singleShot(0, after);
      return RecordingSink::message_box(owner, caption, text, style);
    }
    QWidget box;
    std::function<void()> after;
  } asking;
  asking.answer = SHELL_IDNO;
  FwChildFrame* left = nullptr;
  bool save_enabled = true, checked = false;
  asking.after = [&] {
    checked = true;
    left = main->ActiveChild();
    save_enabled = app->RouteUpdate(ID_FILE_SAVE).enabled;
  };
  QTimer::singleShot(0, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      for (QAction* a : menu->actions())
        if (a->text() == "Close") menu->setActiveAction(a);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
  });
  emit pane->customContextMenuRequested(pane->visualRect(panes.xref->Model()->IndexOf(tree.Roots()[0].get())).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree.Roots().empty() && checked; }, vtest::kEventWaitMs));
  EXPECT_EQ(asking.boxes.size(), 1u);
  EXPECT_EQ(left, nullptr);
  EXPECT_FALSE(save_enabled);
  app->RunIdle();
}

// With the explorer installed, Save As of a program document (and Save of
// one without a file name) opens the explorer's Save As window in the save
// folder with the title as the proposed name.
// A program from a program server that is stopped in the middle of a save
// and then killed: one box names the failure (it stays up a while, as a
// user reads it), the window keeps its edit and its " *", and once a server
// is back on the port the next save writes the program.
TEST_F(ProgDocWindows, AServerStoppedAndKilledMidSaveLeavesTheEditToTheNextSave) {
  SrvNet net(app->Neighbours());
  vtest::TempDir tree;
  vtest::write_file(dir.file("greet.txt"), "PRINT \"hello\"\n");
  vtest::RunResult r = vtest::run("store", {"-o", tree.file("greet"), dir.file("greet.txt")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto server = std::make_unique<vtest::StandIn>("progserver", std::vector<std::string>{"--root", tree.path()});
  const std::string port = server->service();
  Cfg_ListClear("Server");
  Test_ListServer("127.0.0.1", port);
  int depth = 0;
  sink.chooser = [&depth](const RecordedBox&) {
    if (++depth == 1) {
      QEventLoop loop;
      QTimer::singleShot(200, &loop, &QEventLoop::quit);
      loop.exec();
    }
    --depth;
    return SHELL_IDOK;
  };
  CProgDoc* doc = OpenFocused("127.0.0.1://greet.PROG");
  ASSERT_NE(doc, nullptr) << (sink.boxes.empty() ? "" : sink.boxes[0].text);
  CEditorView* view = ViewOf(doc);
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClicks(view, "PRINT 2");
  ASSERT_TRUE(doc->IsModified());
  server->signal(SIGSTOP);
  QTimer::singleShot(300, [&server] { server->signal(SIGKILL); });
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(sink.boxes.size(), 1u) << Shell_StatusBar()->Model().Message();
  EXPECT_EQ(sink.boxes[0].caption, "General Failure");
  EXPECT_EQ(sink.boxes[0].text.rfind("Unable to receive server message (3):", 0), 0u) << sink.boxes[0].text;
  EXPECT_TRUE(doc->IsModified());
  const std::string title = doc->Frames().at(0)->windowTitle().toStdString();
  EXPECT_EQ(title.substr(title.size() - 2), " *") << title;

  server.reset();
  server =
      std::make_unique<vtest::StandIn>("progserver", std::vector<std::string>{"--root", tree.path(), "--port", port});
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(sink.boxes.size(), 1u) << sink.boxes.back().text;
  EXPECT_FALSE(doc->IsModified());
  vtest::RunResult listed = vtest::run("list", {tree.file("greet.PROG")});
  EXPECT_NE(listed.out.find("PRINT 2"), std::string::npos) << listed.out;
  Cfg_ListClear("Server");
}

class ProgDocSaveAs : public ProgDocWindows {
 protected:
  void SetUp() override {
    ProgDocWindows::SetUp();
    if (HasFatalFailure()) return;
    app->Explore().SaveDirectory = dir.path();
    windows = Explorer_Install(app->Explore(), app->Config(), &app->MruFiles());
  }

  void TearDown() override {
    if (windows)
      for (CExploreDoc* d : windows->Documents())
        if (CExploreFrame* f = d->Frame()) f->close();
    QCoreApplication::processEvents();
    windows.reset();
    ProgDocWindows::TearDown();
  }

  // File New in a text mode, then `text` typed into its view.
  CProgDoc* NewTyped(const QString& text) {
    EXPECT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_Text_LF));
    auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
    if (doc == nullptr) return nullptr;
    CEditorView* view = ViewOf(doc);
    view->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
    QTest::keyClicks(view, text);
    return doc;
  }

  // Routes `command` and runs `inside` in the Save As window it opens;
  // false when no window opened.
  bool RunSaveAs(int command, const std::function<void(CExploreDoc*)>& inside) {
    return Explorer_RunSaveAs(
        *windows, [&] { app->RouteCommand(command); }, inside);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::unique_ptr<ExplorerWindows> windows;
};

TEST_F(ProgDocSaveAs, SaveAsWritesTheFileUnderTheTypedNameAndTheDocumentTakesIt) {
  CProgDoc* doc = NewTyped("hello world");
  ASSERT_NE(doc, nullptr);
  const std::string title = doc->Title();
  FwChildFrame* frame = doc->Frames().front();
  const bool opened = RunSaveAs(ID_FILE_SAVE_AS, [&](CExploreDoc* d) {
    EXPECT_EQ(d->Frame()->windowTitle().toStdString(), "Save " + title + " [" + dir.path() + "]");
    QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
    EXPECT_EQ(field->text().toStdString(), title);
    EXPECT_FALSE(frame->isEnabled());  // modal for its document
    field->clear();
    QTest::keyClicks(field, "kept.txt");
    QTest::keyClick(field, Qt::Key_Return);
  });
  ASSERT_TRUE(opened);
  const std::string path = dir.file("kept.txt");
  EXPECT_EQ(Read(path), "hello world\n");
  EXPECT_EQ(doc->PathName(), path);
  EXPECT_EQ(doc->Title(), "kept.txt");
  EXPECT_FALSE(doc->Model().IsModified());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(frame->windowTitle().toStdString(), "kept.txt");
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_EQ(app->MruFiles().GetFile(0), path);
  EXPECT_TRUE(QTest::qWaitFor([&] { return windows->Count() == 0; }, vtest::kEventWaitMs));

  // Saved once, Save writes the file again without asking for a name.
  ViewOf(doc)->setFocus();
  QTest::keyClicks(ViewOf(doc), "!");
  EXPECT_FALSE(RunSaveAs(ID_FILE_SAVE, [](CExploreDoc*) {}));
  EXPECT_EQ(Read(path), "hello world!\n");
  EXPECT_FALSE(doc->Model().IsModified());
}

// A compiled program document saved under a new name: the file is a
// program that `list` reads back as the document's text, the document takes
// the name, and the file it came from stays as it was. A program with an
// error is not saved.
TEST_F(ProgDocSaveAs, SaveAsOfACompiledProgramWritesAProgramFileUnderTheNewName) {
  const std::string prog = store("PRINT 1\nLET A=2\nPRINT A\n");
  const std::string original = Read(prog);
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClick(view, Qt::Key_F7);
  ASSERT_NE(tab_text(OUTPUT_TAB_BUILD).find("3 lines, 0 errors"), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
  auto save_as = [&](const char* name) {
    return RunSaveAs(ID_FILE_SAVE_AS, [&](CExploreDoc* d) {
      QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
      field->clear();
      QTest::keyClicks(field, name);
      QTest::keyClick(field, Qt::Key_Return);
    });
  };
  ASSERT_TRUE(save_as("copy"));  // a program's name is completed with ".PROG"
  const std::string copy = dir.file("copy.PROG");
  EXPECT_EQ(doc->PathName(), copy);
  EXPECT_EQ(doc->Title(), "copy.PROG");
  EXPECT_TRUE(doc->IsProgramDocument());
  EXPECT_FALSE(doc->Model().IsModified());
  EXPECT_EQ(doc->Frames().front()->windowTitle().toStdString(), "copy.PROG");
  EXPECT_EQ(Read(prog), original);
  vtest::RunResult listed = vtest::run("list", {copy});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::string text;  // the listing without its line numbers and blanks
  for (size_t at = listed.out.find_first_of("0123456789"), nl; at < listed.out.size(); at = nl + 1) {
    nl = listed.out.find('\n', at);
    std::string line = listed.out.substr(at, nl - at);
    text += line.substr(line.find(' ') + 1) + "\n";
  }
  std::erase(text, ' ');
  EXPECT_EQ(text, "PRINT1\nLETA=2\nPRINTA\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return windows->Count() == 0; }, vtest::kEventWaitMs));

  // With an error the compile before the save refuses it: nothing written.
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClicks(view, "(((");
  ASSERT_TRUE(save_as("broken.PROG"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("broken.PROG")));
  EXPECT_NE(tab_text(OUTPUT_TAB_BUILD).find("Unable to save file."), std::string::npos) << tab_text(OUTPUT_TAB_BUILD);
  EXPECT_EQ(doc->PathName(), copy);
  EXPECT_TRUE(doc->Model().IsModified());
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(ProgDocSaveAs, SaveOfAnUntitledDocumentAsksForANameAndCancelKeepsItModified) {
  CProgDoc* doc = NewTyped("draft");
  ASSERT_NE(doc, nullptr);
  const std::string title = doc->Title();
  EXPECT_TRUE(app->RouteUpdate(ID_FILE_SAVE).enabled);
  const bool opened = RunSaveAs(ID_FILE_SAVE, [](CExploreDoc* d) { d->Frame()->BottomBar()->CancelButton()->click(); });
  ASSERT_TRUE(opened);
  EXPECT_TRUE(doc->Model().IsModified());
  EXPECT_TRUE(doc->PathName().empty());
  EXPECT_EQ(doc->Title(), title);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(doc->Frames().front()->isEnabled());
  EXPECT_TRUE(sink.boxes.empty());
}

// A Save As that saves nothing (the question about a text file under a
// ".PROG" name answered No, then Cancel) leaves an unchanged document
// unchanged (it was marked modified as if a save of a change had failed).
TEST_F(ProgDocSaveAs, ASaveAsThatSavesNothingLeavesAnUnchangedDocumentUnchanged) {
  const std::string path = dir.file("plain.txt");
  vtest::write_file(path, "hello\n");
  CProgDoc* doc = OpenFocused(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_FALSE(doc->Model().IsModified());
  sink.answer = SHELL_IDNO;
  const bool opened = RunSaveAs(ID_FILE_SAVE_AS, [&](CExploreDoc* d) {
    QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
    field->clear();
    QTest::keyClicks(field, "plain.PROG");
    QTest::keyClick(field, Qt::Key_Return);
    d->Frame()->BottomBar()->CancelButton()->click();
  });
  ASSERT_TRUE(opened);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].text.find(".PROG extension"), std::string::npos) << sink.boxes[0].text;
  EXPECT_FALSE(doc->Model().IsModified());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->PathName(), path);
  EXPECT_FALSE(std::filesystem::exists(dir.file("plain.PROG")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return windows->Count() == 0; }, vtest::kEventWaitMs));
  app->RunIdle();
  EXPECT_EQ(doc->Frames().front()->windowTitle().toStdString(), "plain.txt");
}

// Save All saves a modified document without a name through the Save As
// window, as its own Save does (it was passed over without a word), and the
// named ones under their names; an untitled document without changes is
// not asked for a name.
TEST_F(ProgDocSaveAs, SaveAllAsksANameForAnUntitledDocumentAndSavesTheNamedOnes) {
  const std::string named = dir.file("named.txt");
  vtest::write_file(named, "old\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(named.c_str(), CfgFileMode_Auto));
  auto* first = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(first, nullptr);
  ViewOf(first)->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ViewOf(first)->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClicks(ViewOf(first), "new ");
  CProgDoc* draft = NewTyped("draft");
  ASSERT_NE(draft, nullptr);
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(nullptr, CfgFileMode_Text_LF));  // untitled, unchanged

  int asked = 0;
  const bool opened = RunSaveAs(ID_FILE_SAVE_ALL, [&](CExploreDoc* d) {
    ++asked;
    QLineEdit* field = d->Frame()->BottomBar()->GetWndFileName();
    field->clear();
    QTest::keyClicks(field, "draft.txt");
    QTest::keyClick(field, Qt::Key_Return);
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Read(named), "new old\n");
  EXPECT_EQ(Read(dir.file("draft.txt")), "draft\n");
  EXPECT_EQ(draft->PathName(), dir.file("draft.txt"));
  EXPECT_FALSE(first->Model().IsModified());
  EXPECT_FALSE(draft->Model().IsModified());
  EXPECT_TRUE(QTest::qWaitFor([&] { return windows->Count() == 0; }, vtest::kEventWaitMs));
  EXPECT_TRUE(sink.boxes.empty());
}

}  // namespace

// The document's sheet, as the File Properties command runs it: the file
// record it was given, and a change made on its File page.
class RecordingDocumentSheet : public SettingsLink {
 public:
  bool Plugged() const override { return true; }
  bool RunDocumentSheet(const std::string& title, CfgSettings* config) override {
    titles.push_back(title);
    shown = config->File;
    config->File.flags |= CfgFile::ReadOnly;
    return true;
  }
  std::vector<std::string> titles;
  CfgFile shown;
};

// A file's window offers Save As and File Properties; Alt+Enter shows the
// document information in its sheet, and what the sheet changed (here
// read-only) takes effect on the text at once.
TEST_F(ProgDocWindows, FilePropertiesShowsTheDocumentInformationAndAppliesTheSheet) {
  vtest::write_file(dir.file("notes.txt"), "first\nsecond\n");
  CProgDoc* doc = OpenFocused(dir.file("notes.txt"));
  ASSERT_NE(doc, nullptr);
  CEditorView* view = ViewOf(doc);

  QMenu* file = MenuTitled(main->menuBar(), "&File");
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  std::vector<std::string> items = Items(file);
  EXPECT_NE(std::find(items.begin(), items.end(), "Save &As..."), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "File P&roperties"), items.end());
  // Only program files have program line numbers for the status bar.
  EXPECT_FALSE(app->RouteUpdate(ID_PANE_LINENUMBER).enabled);

  RecordingDocumentSheet sheet;
  SettingsLink* previous = std::exchange(Shell_Neighbours().settings, &sheet);
  QTest::keyClick(view, Qt::Key_Return, Qt::AltModifier);
  Shell_Neighbours().settings = previous;
  ASSERT_EQ(sheet.titles, std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(sheet.shown.FileName, dir.file("notes.txt"));
  EXPECT_EQ(sheet.shown.FileSize, "11 Bytes (2 Lines)");  // not the empty line behind the last line end
  EXPECT_EQ(sheet.shown.FileStatus, "Initial");
  EXPECT_TRUE(doc->GetTextObj()->TestFlag(TextObj_READ_ONLY));
  QTest::keyClicks(view, "x");
  EXPECT_FALSE(doc->Model().IsModified());
}

// A changed document is copied to the auto-save folder when its interval
// has passed; the Application Properties' auto-save settings reach the
// documents already open.
TEST_F(ProgDocWindows, AChangedDocumentIsAutoSavedWithTheApplicationsSettings) {
  vtest::write_file(dir.file("draft.txt"), "one\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(dir.file("draft.txt").c_str(), CfgFileMode_Auto));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  const std::string folder = dir.file("autosave");
  std::filesystem::create_directories(folder);
  app->Config().General.flags |= CfgGeneral::AutoSave;
  app->Config().General.AutoSaveLocation = folder;
  app->Config().General.AutoSaveTimeout = 1;  // six ticks of the main frame's timer
  Shell_Neighbours().program->ApplySettings();

  for (int tick = 0; tick < 10; ++tick) main->Docs().Tick();
  EXPECT_TRUE(std::filesystem::is_empty(folder));  // nothing changed yet

  CEditorView* view = ViewOf(doc);
  view->setFocus();
  QTest::keyClicks(view, "!");
  ASSERT_TRUE(doc->Model().IsModified());
  for (int tick = 0; tick < 7; ++tick) main->Docs().Tick();
  ASSERT_FALSE(doc->Model().AutoSaveName().empty());
  // What a save would write: the text's own line ends, the empty line
  // that ends the text not written.
  EXPECT_EQ(vtest::read_file(doc->Model().AutoSaveName()), "!one\n");
  EXPECT_TRUE(doc->Model().IsModified());  // the copy does not save the document

  ASSERT_TRUE(doc->Save(doc->Model().PathName()));
  EXPECT_TRUE(std::filesystem::is_empty(folder));  // the copy goes with the save
}

// The numbering set on Application Properties > Program holds for every
// program at its next save, the one open already as well as a new one.
TEST_F(ProgDocWindows, LineNumberingOfTheApplicationHoldsForProgramsOpenAlready) {
  const std::string prog = store("PRINT 1\nPRINT 2\nPRINT 3\n");
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(prog.c_str(), CfgFileMode_Auto));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  app->Config().Program.StartLine = 10;
  app->Config().Program.LineIncrement = 10;
  Shell_Neighbours().program->ApplySettings();  // as the sheet's OK does

  ASSERT_TRUE(doc->Save(doc->Model().PathName())) << tab_text(OUTPUT_TAB_BUILD);
  std::vector<unsigned> numbers;
  for (TextLine* l = doc->Model().Text().FirstLine(); l; l = l->Next())
    if (l->Number()) numbers.push_back(l->Number());
  EXPECT_EQ(numbers, (std::vector<unsigned>{10, 20, 30}));
  vtest::RunResult listed = vtest::run("list", {prog});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("30"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("    3 "), std::string::npos) << listed.out;
  EXPECT_TRUE(sink.boxes.empty());
}

// A name typed into an explore window's Open field: with "Auto" a file that
// a plug-in file type claims goes to the plug-in, any other file opens as a
// document.
TEST_F(ProgDocSaveAs, TheOpenWindowHandsAClaimedFileToItsPlugIn) {
  std::vector<std::string> claimed;
  Programs_SetPluginOpener(*app, [&](const std::string& path) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".idm") != 0) return false;
    claimed.push_back(path);
    return true;
  });
  vtest::write_file(dir.file("form.idm"), "dialog D\n{\n}\n");
  vtest::write_file(dir.file("plain.txt"), "text\n");
  app->RouteCommand(ID_FILE_OPEN);
  ASSERT_EQ(windows->Count(), 1u);
  CExploreDoc* open = windows->Documents().front();
  QLineEdit* field = open->Frame()->BottomBar()->GetWndFileName();
  for (const std::string& name : {dir.file("form.idm"), dir.file("plain.txt")}) {
    field->setFocus();
    field->setText(QString::fromStdString(name));
    QTest::keyClick(field, Qt::Key_Return);
  }
  Programs_SetPluginOpener(*app, nullptr);
  EXPECT_EQ(claimed, std::vector<std::string>{dir.file("form.idm")});
  ASSERT_EQ(Programs_Documents().size(), 1u);
  EXPECT_EQ(Programs_Documents().front()->PathName(), dir.file("plain.txt"));
}
