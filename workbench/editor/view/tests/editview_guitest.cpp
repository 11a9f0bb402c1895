// The editor's windows in the environment started in-process: pictures of
// the view against what the model says, two panes of one document, the
// Find and Line Draw dialogs and the output pane.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include "language/charset.h"
#include "platform/registry.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editprint.h"
#include "workbench/editor/view/pagesetupdlg.h"
#include "workbench/editor/view/printpreview.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/editor/view/outputframe.h"
#include "workbench/framework/fwcmdtarget.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwsplitbox.h"
#include "workbench/framework/fwstatuspane.h"
#include "workbench/framework/tests/fwdrag.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/shell/apphelp.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/frames/editbar.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/tests/shellwindowtest.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

// A text document whose program stops at line number 5.
class StopDoc : public CProgDoc {
 public:
  bool GetStopLine(uint32_t* n) const override {
    *n = 5;
    return true;
  }
};

// Opens files through the program documents' template and records the calls.
class TestOpener : public ProgramLink {
 public:
  bool Plugged() const override { return true; }
  bool OpenFile(const char* path, CfgFileMode) override {
    opened.push_back(path ? path : "");
    return Programs_Template()->OpenDocument(path) != nullptr;
  }
  std::vector<std::string> opened;
};

std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

class EditorWindows : public ShellWindowTest {
 protected:
  static void SetUpTestSuite() { UseTemporaryProfile("editview-guitest"); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Programs_Install(*app);
      Editor_Install(*app);
    }));
    // New documents are text files with LF line ends in ISO 8859-1.
    app->Config().General.NewFileMode = CfgFileMode_Text_LF;
    app->Config().General.Codepage = 1;
  }

  void TearDown() override { StopShell(); }

  // A text document in a window of the main frame.
  CProgDoc* OpenText(const std::string& text, bool enhancements = false) {
    auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->OpenDocument(nullptr));
    EXPECT_NE(doc, nullptr);
    doc->GetTextObj()->SetUseEnhancements(enhancements);
    doc->Model().SetText(text);
    for (FwView* v : doc->Views()) {
      auto* ev = dynamic_cast<CEditorView*>(v);
      ev->Model().UpdateScrollRanges();
      ev->update();
    }
    return doc;
  }

  static CEditorView* ViewOf(FwDocument* doc, size_t i = 0) {
    return doc->Views().size() > i ? dynamic_cast<CEditorView*>(doc->Views()[i]) : nullptr;
  }

  // Chooses an item of the Window menu as the user does, after the menu's
  // update; false when it is not there or disabled.
  bool TriggerWindowMenu(int id) {
    QMenu* window = main->WindowMenu();
    emit window->aboutToShow();
    for (QAction* a : window->actions())
      if (a->data().toInt() == id && a->isVisible() && a->isEnabled()) {
        a->trigger();
        QCoreApplication::processEvents();
        return true;
      }
    return false;
  }

  RecordingSink sink;
};

// Every id that a window of the environment handles or updates has its row
// (text, prompt, shortcut), so that a user can reach it.
TEST_F(EditorWindows, EveryHandledIdHasARow) {
  std::vector<std::string> owners;
  for (const FwHandlerTable& t : Fw_HandlerTables()) owners.push_back(t.owner);
  for (const char* owner : {"CYqApp", "CMainFrame", "CEditorView"})
    EXPECT_NE(std::find(owners.begin(), owners.end(), owner), owners.end()) << owner;
  EXPECT_EQ(app->Commands().MissingRows(), std::vector<std::string>{});
}

// The Line/Col group appears through the idle update of its panes while an
// editor is active (the frame's update hides it otherwise), and its fields
// show the caret's place.
TEST_F(EditorWindows, TheLineAndColumnGroupFollowsTheActiveEditor) {
  CYqStatusBar* bar = Shell_StatusBar();
  app->RunIdle();
  EXPECT_FALSE(bar->IsActive(SP_LINE));
  EXPECT_FALSE(bar->IsActive(SP_LINE_LABEL));
  CProgDoc* doc = OpenText("one\ntwo\nthree");
  ViewOf(doc)->Model().GoToLine(2);
  app->RunIdle();
  for (int pane : {SP_LINE_LABEL, SP_LINE, SP_COLUMN_LABEL, SP_COLUMN}) EXPECT_TRUE(bar->IsActive(pane)) << pane;
  EXPECT_TRUE(bar->PaneAt(SP_LINE_LABEL)->isEnabled());
  EXPECT_EQ(bar->Field(SP_LINE)->text(), "3");
  EXPECT_EQ(bar->Field(SP_COLUMN)->text(), "1");
  EXPECT_FALSE(bar->IsActive(SP_LINENUMBER));  // a text file has no program line numbers
  // Each field's pane is as wide as the field's digits, so the message pane
  // keeps the room that is left.
  const QFontMetrics digits(bar->Field(SP_LINE)->font());
  EXPECT_LT(bar->PaneAt(SP_LINE)->sizeHint().width(), digits.horizontalAdvance("000000") + 40);
  EXPECT_LT(bar->PaneAt(SP_COLUMN)->sizeHint().width(), digits.horizontalAdvance("0000") + 40);

  for (FwChildFrame* f : doc->Frames()) f->close();
  app->RunIdle();
  EXPECT_FALSE(bar->IsActive(SP_LINE));
}

QColor CellPixel(const QImage& img, const QRect& cell, int dx, int dy) {
  return img.pixelColor(cell.left() + dx, cell.top() + dy);
}

TEST_F(EditorWindows, PictureMatchesTheModel) {
  StopDoc doc;
  doc.GetTextObj()->SetUseEnhancements(true);
  doc.Model().SetText(S({'a', 'b', 0x81, ' ', ' ', ' ', 0x80, 'x'}) + "\n" + S({0x89, ' ', ' ', ' '}) + "\n" +
                      S({0x84, ' ', ' ', ' ', ' '}) + "\n" + S({0x93, 0xAC, 0xAC}) + "\nstop here");
  doc.GetTextObj()->Line(4)->SetNumber(5);
  CEditorView view(&doc);
  view.resize(400, 300);
  view.show();
  view.OnInitialUpdate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, vtest::kEventWaitMs));
  QImage img = view.grab().toImage();
  EditorModel& m = view.Model();
  const int cw = view.CharWidth(), lh = view.LineHeight();

  // Row 0: columns 2 to 4 are inverse: the cell takes the text colour.
  EditorRowPaint r0 = m.PaintRow(0);
  ASSERT_EQ(r0.runs.size(), 3u);
  const QColor text_fg(0, 0, 0), white(255, 255, 255);
  EXPECT_EQ(CellPixel(img, view.CellRect(0, 3), cw / 2, lh / 2), text_fg);
  EXPECT_EQ(CellPixel(img, view.CellRect(0, 6), cw / 2, 1), white);

  // Row 1: half-bright and inverse: the background is the dimmed text colour.
  CfgColor fg = r0.runs[0].fg, bg = r0.runs[0].bg;
  Cfg_HalfBright(&fg, &bg);
  EXPECT_EQ(m.PaintRow(1).runs[0].bg, fg);
  EXPECT_EQ(CellPixel(img, view.CellRect(1, 1), cw / 2, lh / 2),
            QColor(static_cast<int>(Cfg_Red(fg)), static_cast<int>(Cfg_Green(fg)), static_cast<int>(Cfg_Blue(fg))));

  // Row 2: underline at the model's offset, nothing above it.
  EXPECT_TRUE(m.PaintRow(2).runs[0].underline);
  EXPECT_EQ(CellPixel(img, view.CellRect(2, 1), cw / 2, m.UnderlineY()), text_fg);
  EXPECT_EQ(CellPixel(img, view.CellRect(2, 1), cw / 2, 1), white);

  // Row 3: code 172 is a line through the cell's centre.
  EditorRowPaint r3 = m.PaintRow(3);
  ASSERT_EQ(r3.runs.size(), 1u);
  EXPECT_TRUE(r3.runs[0].line_draw);
  EXPECT_EQ(CellPixel(img, view.CellRect(3, 0), cw / 2, lh / 2), text_fg);
  EXPECT_EQ(CellPixel(img, view.CellRect(3, 0), cw / 2, 1), white);

  // Row 4: the yellow arrow of the stop line, in the margin.
  EXPECT_EQ(m.PaintRow(4).markers, static_cast<uint32_t>(EV_MARK_STOP));
  EXPECT_EQ(img.pixelColor(12, 4 * lh + (lh + 1) / 2), QColor(255, 255, 0));
  EXPECT_EQ(img.pixelColor(12, 3 * lh + (lh + 1) / 2), white);
}

// A font whose advance is not a whole number of pixels.
QFont FractionalFont() {
  QFont font("DejaVu Sans Mono");
  font.setStyleHint(QFont::TypeWriter);
  font.setHintingPreference(QFont::PreferNoHinting);
  for (int px = 11; px < 40; ++px) {
    font.setPixelSize(px);
    const double a = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    const double frac = a - std::floor(a);
    if (frac > 0.2 && frac < 0.8) return font;
  }
  return font;
}

bool AnyPixel(const QImage& img, const QRect& r, const QColor& c) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

bool AllPixels(const QImage& img, const QRect& r, const QColor& c) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y) != c) return false;
  return true;
}

TEST_F(EditorWindows, CaretSelectionClicksAndGlyphsAgreeAtColumn100WithAFractionalAdvance) {
  CProgDoc* doc = OpenText(std::string(100, 'M') + "\nnext");
  CEditorView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  const QFont font = FractionalFont();
  const double advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
  ASSERT_NE(advance, std::floor(advance)) << "no font with a fractional advance";
  view->SetEditFont(font);
  doc->Frames().at(0)->showMaximized();
  const int cw = view->CharWidth();
  view->parentWidget()->parentWidget()->resize(EV_MARGIN + 110 * cw + 60, 200);
  QCoreApplication::processEvents();
  ASSERT_GE(view->Model().VisibleCols(), 102u);
  EditorModel& m = view->Model();
  const QColor white(255, 255, 255), black(0, 0, 0);

  // The caret behind the 100th character stands at that cell's edge.
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  m.PlaceCaret(0, 100);
  int cx = 0, cy = 0;
  ASSERT_TRUE(m.CaretPixel(&cx, &cy));
  EXPECT_EQ(cx, view->CellRect(0, 100).left());
  QImage img = view->grab().toImage();
  const QRect last = view->CellRect(0, 99), behind = view->CellRect(0, 100);
  EXPECT_TRUE(AnyPixel(img, last, black)) << "the 100th glyph is not in its cell";
  EXPECT_EQ(img.pixelColor(cx, behind.top() + behind.height() / 2), black);  // the caret
  EXPECT_TRUE(AllPixels(img, behind.adjusted(2, 0, 0, 0), white)) << "ink behind the 100th cell";

  // A click on the right half of the 100th cell puts the caret behind it,
  // on its left half before it.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(last.left() + cw * 3 / 4, last.center().y()));
  EXPECT_EQ(m.CaretCol(), 100u);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(last.left() + cw / 4, last.center().y()));
  EXPECT_EQ(m.CaretCol(), 99u);

  // A selection over the whole line: the 100th glyph in the selection's
  // colours inside its cell, the end-of-line cell behind it.
  m.PlaceCaret(0, 0);
  m.ExtendSelection(0, 0);
  m.ExtendSelection(1, 0);
  img = view->grab().toImage();
  const CfgColorEntry& sel = doc->Model().Config().Colors.entries[2];
  const QColor sel_fg(static_cast<int>(Cfg_Red(sel.fg)), static_cast<int>(Cfg_Green(sel.fg)),
                      static_cast<int>(Cfg_Blue(sel.fg)));
  const QColor sel_bg(static_cast<int>(Cfg_Red(sel.bg)), static_cast<int>(Cfg_Green(sel.bg)),
                      static_cast<int>(Cfg_Blue(sel.bg)));
  EXPECT_TRUE(AnyPixel(img, last, sel_fg)) << "the end-of-line cell covers the last selected character";
  EXPECT_TRUE(AllPixels(img, behind, sel_bg));
  EXPECT_TRUE(AllPixels(img, view->CellRect(0, 101), white));
}

TEST_F(EditorWindows, LineDrawGlyphsJoinAtTheCellEdges) {
  CProgDoc* doc = OpenText(S({0x93, 0xAC, 0xAC, 0xAC, 0xAE}) + "\n" + S({0x93, ' ', ' ', ' ', 0xAE}), true);
  CEditorView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->Model().PlaceCaret(1, 1);  // the caret away from the lines looked at
  QCoreApplication::processEvents();
  QImage img = view->grab().toImage();
  const QColor black(0, 0, 0);
  // Code 172 is a line through the centre from edge to edge: three cells
  // give one unbroken line.
  const QRect first = view->CellRect(0, 0), third = view->CellRect(0, 2);
  const int y = first.top() + first.height() / 2;
  for (int x = first.left(); x <= third.right(); ++x) EXPECT_EQ(img.pixelColor(x, y), black) << "gap at x " << x;
  // Code 174 is a line down the centre: two rows give one unbroken line.
  const QRect up = view->CellRect(0, 3), down = view->CellRect(1, 3);
  const int x = up.left() + up.width() / 2;
  for (int yy = up.top(); yy <= down.bottom(); ++yy) EXPECT_EQ(img.pixelColor(x, yy), black) << "gap at y " << yy;
}

TEST_F(EditorWindows, SelectedCellsUseTheSelectionColours) {
  CProgDoc* doc = OpenText("abcdef");
  CEditorView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->Model().PlaceCaret(0, 1);
  view->Model().KeyDown(EditKey::Right, true, false);
  view->Model().KeyDown(EditKey::Right, true, false);
  QImage img = view->grab().toImage();
  const CfgColorEntry& sel = doc->Model().Config().Colors.entries[2];
  QColor bg(static_cast<int>(Cfg_Red(sel.bg)), static_cast<int>(Cfg_Green(sel.bg)), static_cast<int>(Cfg_Blue(sel.bg)));
  EXPECT_EQ(CellPixel(img, view->CellRect(0, 1), 0, 1), bg);
  EXPECT_EQ(CellPixel(img, view->CellRect(0, 3), 0, 1), QColor(255, 255, 255));
}

// The user splits a window with Window > Split: two panes of the one
// document, each with its own caret, the other repainted as one is typed
// in, horizontal scrolling and line wrap shared. Split again keeps the pane
// the user works in.
TEST_F(EditorWindows, TwoPanesStayCurrentWhileTyping) {
  CProgDoc* doc = OpenText(std::string(200, 'y') + "\nsecond");
  FwChildFrame* frame = doc->Frames().at(0);
  CEditorView* a = ViewOf(doc, 0);
  a->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return a->hasFocus(); }));
  EXPECT_TRUE(a->SplitBox()->isVisible());
  ASSERT_TRUE(TriggerWindowMenu(ID_WINDOW_SPLIT));
  ASSERT_EQ(frame->RowCount(), 2);
  CEditorView* b = ViewOf(doc, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Sibling(), b);
  EXPECT_FALSE(a->SplitBox()->isVisible());
  EXPECT_FALSE(b->SplitBox()->isVisible());
  EXPECT_TRUE(a->hasFocus());
  QTest::keyClicks(a, "xyz");
  QCoreApplication::processEvents();
  EXPECT_EQ(doc->GetTextObj()->Line(0)->Bytes().substr(0, 3), "xyz");
  EXPECT_EQ(b->Model().PaintRow(0).runs.at(0).text.substr(0, 3), "xyz");
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(b->Model().TotalRows(), 3u);
  // Each pane has its own caret.
  EXPECT_EQ(a->Model().CaretLine(), 1u);
  EXPECT_EQ(b->Model().CaretLine(), 0u);
  // Horizontal scrolling is mirrored.
  a->HorizontalBar()->setValue(20);
  EXPECT_EQ(b->Model().LeftCol(), 20u);
  EXPECT_EQ(b->HorizontalBar()->value(), 20);
  // Line wrap in one pane turns it on in both and hides the bars.
  ASSERT_TRUE(app->RouteCommand(32921) || (a->OnCommand(32921), true));
  EXPECT_TRUE(a->Model().IsLineWrap());
  EXPECT_TRUE(b->Model().IsLineWrap());
  EXPECT_FALSE(b->HorizontalBar()->isVisible());
  EXPECT_EQ(b->Model().LeftCol(), 0u);
  // The user works in the lower pane; Split again keeps it alone.
  b->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return b->hasFocus(); }));
  QPointer<CEditorView> gone(a);
  ASSERT_TRUE(TriggerWindowMenu(ID_WINDOW_SPLIT));
  EXPECT_EQ(frame->RowCount(), 1);
  EXPECT_EQ(frame->View(0), b);
  EXPECT_EQ(doc->Views(), std::vector<FwView*>{b});
  EXPECT_TRUE(b->hasFocus());
  EXPECT_TRUE(b->SplitBox()->isVisible());
  QTRY_VERIFY(gone.isNull());
}

// The split box above the vertical scroll bar: dragged down, it splits the
// window where it is let go; let go near an edge, or Escape, and nothing
// changes. Dragging the bar between the panes to an edge removes the pane
// it shrinks to nothing; the other keeps its caret. Windows that do not
// split (the output pane) show no box.
TEST_F(EditorWindows, TheSplitBoxSplitsAndTheBarDraggedToAnEdgeUnsplits) {
  CProgDoc* doc = OpenText("one\ntwo\nthree\nfour");
  FwChildFrame* frame = doc->Frames().at(0);
  frame->resize(500, 400);
  QCoreApplication::processEvents();
  CEditorView* a = ViewOf(doc, 0);
  FwSplitBox* box = a->SplitBox();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->geometry().right(), a->VerticalBar()->geometry().right());
  EXPECT_EQ(box->geometry().bottom() + 1, a->VerticalBar()->geometry().top());
  QSplitter* rows = frame->Splitter();
  auto drag_box = [&](int to_rows_y, bool escape) {
    Fw_TestDragTo(box, rows, to_rows_y, escape);
    QCoreApplication::processEvents();
  };
  // Let go near the bottom edge, or after Escape: still one pane.
  drag_box(rows->height() - 3, false);
  EXPECT_EQ(frame->RowCount(), 1);
  drag_box(rows->height() / 3, true);
  EXPECT_EQ(frame->RowCount(), 1);
  // Let go a third of the way down: two panes, the upper that high.
  a->Model().GoToLine(2);
  drag_box(rows->height() / 3, false);
  ASSERT_EQ(frame->RowCount(), 2);
  EXPECT_NEAR(rows->sizes().at(0), rows->height() / 3, 2);
  CEditorView* b = ViewOf(doc, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Model().CaretLine(), 2u);  // the new pane starts where the first is
  EXPECT_FALSE(box->isVisible());
  b->Model().GoToLine(3);
  // The bar between the panes dragged up to the top: the upper pane goes.
  QSplitterHandle* bar = rows->handle(1);
  ASSERT_TRUE(bar->isVisible());
  QPointer<CEditorView> gone(a);
  Fw_TestDragTo(bar, rows, 0);
  QTRY_COMPARE(frame->RowCount(), 1);
  EXPECT_EQ(frame->View(0), b);
  EXPECT_EQ(b->Model().CaretLine(), 3u);
  EXPECT_TRUE(b->SplitBox()->isVisible());
  EXPECT_EQ(doc->Views(), std::vector<FwView*>{b});
  QTRY_VERIFY(gone.isNull());

  COutputDoc::Show(true);
  ASSERT_TRUE(COutputDoc::IsShown());
  COutputFrame* output = COutputDoc::Find()->Frame();
  ASSERT_NE(output, nullptr);
  CEditorView* pane = output->TabView(OUTPUT_TAB_BUILD);
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(pane->SplitBox()->isVisible());
}

TEST_F(EditorWindows, SecondFindOnlyFocusesTheFirst) {
  CProgDoc* doc = OpenText("find me\nand find me");
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(view->OnCommand(57636));
  CFindDlg* first = app->Windows().Window<CFindDlg>();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(view->OnCommand(57636));
  EXPECT_EQ(app->Windows().Window<CFindDlg>(), first);
  EXPECT_EQ(main->findChildren<CFindDlg*>().size(), 1);
  first->FindCombo()->setCurrentText("find");
  first->SetOptions(true, false, true);
  EXPECT_TRUE(first->OnFindNext());
  EXPECT_EQ(view->Model().AnchorCol(), 0u);
  EXPECT_EQ(app->FindTexts().Texts().at(0), "find");
  first->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(app->Windows().Window<CFindDlg>(), nullptr);
}

// Types a text into a widget key by key, letters beyond ASCII too.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
  }
}

TEST_F(EditorWindows, FindTakesTheKeyboardAndTheEditBarBoxSearchesRecordsAndReturns) {
  const std::string cafe = "caf\xe9";  // one ISO 8859-1 text everywhere
  CProgDoc* doc = OpenText("one " + cafe + "\ntwo " + cafe + "\nthree " + cafe);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  const QString typed = QString::fromLatin1(cafe.c_str());
  app->FindTexts().entries.Clear();
  Shell_EditBar()->FindBox()->Refill();

  // Ctrl+F, then typing: the text lands in the Find box.
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
  CFindDlg* find = app->Windows().Window<CFindDlg>();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return find->FindCombo()->hasFocus(); }, vtest::kEventWaitMs));
  Type(QApplication::focusWidget(), typed);
  EXPECT_EQ(find->FindCombo()->currentText(), typed);
  find->close();
  QCoreApplication::processEvents();

  // The Edit bar's box: Enter finds and records, Escape goes back to the view.
  main->activateWindow();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  CFindCombo* box = Shell_EditBar()->FindBox();
  ASSERT_TRUE(app->RouteCommand(102));  // Ctrl+D
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, vtest::kEventWaitMs));
  box->lineEdit()->clear();
  Type(QApplication::focusWidget(), typed);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(app->FindTexts().Texts(), std::vector<std::string>{cafe});
  EXPECT_TRUE(view->Model().SelectionActive());
  EXPECT_EQ(view->Model().AnchorLine(), 0u);
  EXPECT_EQ(view->Model().AnchorCol(), 4u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  ASSERT_TRUE(app->RouteCommand(102));
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, vtest::kEventWaitMs));
  // The last search comes back selected: what is typed replaces it.
  EXPECT_FALSE(box->currentText().isEmpty());
  EXPECT_EQ(box->lineEdit()->selectedText(), box->currentText());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));

  // The same text typed in the dialog is the same history entry and is found.
  ASSERT_TRUE(view->OnCommand(57636));
  find = app->Windows().Window<CFindDlg>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return find->FindCombo()->hasFocus(); }, vtest::kEventWaitMs));
  find->FindCombo()->lineEdit()->clear();
  Type(QApplication::focusWidget(), typed);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(app->FindTexts().Texts(), std::vector<std::string>{cafe});
  EXPECT_EQ(view->Model().AnchorLine(), 1u);
  EXPECT_EQ(box->count(), 1);
  EXPECT_EQ(box->currentText(), typed);
  find->close();
}

TEST_F(EditorWindows, ReplaceTakesBothTextsAndF3FindsNext) {
  CProgDoc* doc = OpenText("find me\nand find me");
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(view->OnCommand(57641));
  CReplaceDlg* dlg = app->Windows().Window<CReplaceDlg>();
  ASSERT_NE(dlg, nullptr);
  // An empty find-what text searches nothing and keeps the histories.
  const size_t finds = app->FindTexts().Texts().size();
  const size_t replaces = app->ReplaceTexts().Texts().size();
  dlg->FindCombo()->setCurrentText("");
  EXPECT_FALSE(dlg->OnFindNext());
  EXPECT_EQ(app->FindTexts().Texts().size(), finds);
  dlg->FindCombo()->setCurrentText("me");
  dlg->ReplaceCombo()->setCurrentText("found");
  dlg->SetOptions(true, true, true);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg, vtest::kEventWaitMs));
  QTest::keyClick(dlg, Qt::Key_F3);
  EXPECT_EQ(view->Model().AnchorCol(), 5u);
  EXPECT_EQ(app->FindTexts().Texts().at(0), "me");
  EXPECT_EQ(app->ReplaceTexts().Texts().size(), replaces);
  dlg->FindCombo()->setCurrentText("find");
  EXPECT_TRUE(dlg->OnReplaceAll());
  EXPECT_EQ(doc->GetTextObj()->Line(0)->Bytes().substr(0, 8), "found me");
  EXPECT_EQ(doc->GetTextObj()->Line(1)->Bytes().substr(0, 12), "and found me");
  EXPECT_EQ(app->ReplaceTexts().Texts().at(0), "found");
  dlg->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(app->Windows().Window<CReplaceDlg>(), nullptr);
}

// Every search box takes its text through the document's code page, as a
// paste does: "é" is found and written in either code page; "€", which
// neither holds, is refused aloud in the box it was typed in, kept out of
// the histories, and never searched for or written as "?" (which the text
// holds).
TEST_F(EditorWindows, SearchBoxesTakeTheirTextsThroughTheDocumentsCodePage) {
  enum Box { kFindDialog, kEditBar, kReplaceWhat, kReplaceWith };
  const std::pair<int, const char*> pages[] = {{0, "QX Roman-8"}, {1, "ISO 8859-1"}};
  for (const auto& [codepage, page] : pages) {
    app->Config().General.Codepage = codepage;
    const std::string e_acute = codepage == 1 ? "\xE9" : "\xC5";  // the file's byte
    const std::string start = "price ?5\ncaf" + e_acute;
    CProgDoc* doc = OpenText(start);
    ASSERT_EQ(doc->GetDocConfig()->File.Codepage, codepage);
    CEditorView* view = ViewOf(doc);
    for (Box box : {kFindDialog, kEditBar, kReplaceWhat, kReplaceWith}) {
      for (const QString& typed : {QString(QChar(0x20AC)), QString(QChar(0xE9))}) {
        SCOPED_TRACE(std::string(page) + ", box " + std::to_string(box) + ", " + typed.toStdString());
        const bool refused = typed != QString(QChar(0xE9));
        doc->Model().SetText(start);
        view->Model().EndSelection();
        view->Model().PlaceCaret(0, 0);
        app->FindTexts().entries.Clear();
        app->ReplaceTexts().entries.Clear();
        Shell_EditBar()->FindBox()->Refill();
        Shell_StatusBar()->SetMessage(SK_PLAIN, "");
        main->activateWindow();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
        if (box == kEditBar) {
          CFindCombo* bar_box = Shell_EditBar()->FindBox();
          ASSERT_TRUE(app->RouteCommand(102));  // Ctrl+D
          ASSERT_TRUE(QTest::qWaitFor([&] { return bar_box->hasFocus(); }, vtest::kEventWaitMs));
          bar_box->lineEdit()->setText(typed);
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (box == kFindDialog) {
          ASSERT_TRUE(view->OnCommand(57636));
          CFindDlg* dlg = app->Windows().Window<CFindDlg>();
          ASSERT_NE(dlg, nullptr);
          dlg->FindCombo()->setCurrentText(typed);
          EXPECT_EQ(dlg->OnFindNext(), !refused);
          dlg->close();
        } else {
          ASSERT_TRUE(view->OnCommand(57641));
          CReplaceDlg* dlg = app->Windows().Window<CReplaceDlg>();
          ASSERT_NE(dlg, nullptr);
          dlg->FindCombo()->setCurrentText(box == kReplaceWhat ? typed : QString("?"));
          dlg->ReplaceCombo()->setCurrentText(box == kReplaceWhat ? QString("e") : typed);
          EXPECT_EQ(dlg->OnReplaceAll(), !refused);
          dlg->close();
        }
        QCoreApplication::processEvents();
        const std::string line0 = doc->GetTextObj()->Line(0)->Bytes().str();
        const std::string line1 = doc->GetTextObj()->Line(1)->Bytes().str();
        if (refused) {
          const std::string lead = box == kReplaceWith ? "Nothing was replaced" : "Not searched";
          EXPECT_EQ(Shell_StatusBar()->Model().Message(),
                    lead + ": this file (code page " + page + ") cannot hold U+20AC.");
          EXPECT_EQ(Shell_StatusBar()->Model().Kind(), SK_WARNING);
          EXPECT_EQ(line0 + "\n" + line1, start);
          EXPECT_FALSE(view->Model().SelectionActive());
          EXPECT_TRUE(app->ReplaceTexts().Texts().empty());
          if (box != kReplaceWith) {
            EXPECT_TRUE(app->FindTexts().Texts().empty());
          }
        } else if (box == kReplaceWhat) {
          EXPECT_EQ(line1, "cafe");
          // The status bar quotes the text as typed.
          EXPECT_EQ(Shell_StatusBar()->Model().Message(), "Replaced \"\u00E9\" 1 times with \"e\".");
        } else if (box == kReplaceWith) {
          EXPECT_EQ(line0, "price " + e_acute + "5");
          EXPECT_EQ(app->ReplaceTexts().Texts(), std::vector<std::string>{"\xE9"});
        } else {
          EXPECT_EQ(app->FindTexts().Texts(), std::vector<std::string>{"\xE9"});
          EXPECT_EQ(view->Model().AnchorLine(), 1u);
          EXPECT_EQ(view->Model().AnchorCol(), 3u);
        }
      }
    }
  }
}

// Copy, Cut and Paste carry a document's characters through the clipboard
// in either code page: the file's bytes reach the clipboard as the
// characters the window shows, and come back as the file's bytes.
TEST_F(EditorWindows, TheClipboardCarriesTheDocumentsCharactersInEitherCodePage) {
  const QString shown = QString::fromUtf8("Größe é");
  for (const int codepage : {CHARSET_ROMAN8, CHARSET_ISO8859_1}) {
    SCOPED_TRACE(codepage);
    app->Config().General.Codepage = codepage;
    std::string file = "Gr\366\337e \351";
    ASSERT_EQ(Sys_ConvertCodepage(CHARSET_ISO8859_1, codepage, file.data(), file.size()), 0);
    CProgDoc* doc = OpenText(file);
    CEditorView* view = ViewOf(doc);
    view->Model().SelectAll();
    ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), shown);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_CUT));
    EXPECT_EQ(QApplication::clipboard()->text(), shown);
    EXPECT_EQ(doc->GetTextObj()->Line(0)->Bytes().str(), "");
    ASSERT_TRUE(view->OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(doc->GetTextObj()->Line(0)->Bytes().str(), file);
  }
}

TEST_F(EditorWindows, LineDrawInsertsTheClickedCode) {
  CProgDoc* doc = OpenText("", true);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(view->OnCommand(33016));
  CLineDrawDlg* dlg = app->Windows().Window<CLineDrawDlg>();
  ASSERT_NE(dlg, nullptr);
  CLineDrawTable* table = dlg->Table();
  const QRect cell = linedraw::CellRect(165, table->CellWidth(), table->CellHeight());
  EXPECT_EQ(table->Click(cell.center()), 165);
  // The gap left of the first column inserts nothing.
  EXPECT_EQ(table->Click(QPoint(0, cell.center().y())), -1);
  EditorRowPaint r = view->Model().PaintRow(0);
  ASSERT_EQ(r.runs.size(), 1u);
  EXPECT_TRUE(r.runs[0].line_draw);
  EXPECT_EQ(r.runs[0].text, "\xA5");
  EXPECT_EQ(view->Model().CaretCol(), 1u);
  // The window is wide enough for its caption beside the title bar's icon
  // and three buttons in bold (openbox cut it to "Line Dra... haracters" at
  // the table's width): ten lines of room, as the other dialogs have.
  QFont bold = dlg->font();
  bold.setBold(true);
  const QFontMetrics caption(bold);
  EXPECT_GE(dlg->width(), caption.horizontalAdvance(dlg->windowTitle()) + 10 * caption.height());
  dlg->close();
}

TEST_F(EditorWindows, LineDrawFollowsTheTextFilesUseOfEnhancements) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    CfgFile text_file;
    text_file.FileMode = CfgFileMode_Text_LF;
    CfgEditItem* item = app->Config().Edit.GetItemFor(text_file);
    item->flags = on ? item->flags | CfgEditItem::UseEnhancements : item->flags & ~CfgEditItem::UseEnhancements;
    auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->OpenDocument(nullptr));
    ASSERT_NE(doc, nullptr);
    ViewOf(doc)->setFocus();
    EXPECT_EQ(app->RouteUpdate(33016).enabled, on);
    EXPECT_EQ(doc->GetTextObj()->UseEnhancements() != 0, on);
  }
}

TEST(LineDraw, HitTestAnswersNothingOutsideTheTable) {
  const int cx = 8, cy = 16;
  const QSize size = linedraw::TableSize(cx, cy);
  struct Case {
    int x, y, code;
  } cases[] = {
      {linedraw::CellRect(160, cx, cy).center().x(), linedraw::CellRect(160, cx, cy).center().y(), 160},
      {linedraw::CellRect(223, cx, cy).center().x(), linedraw::CellRect(223, cx, cy).center().y(), 223},
      {0, 10, -1},
      {size.width() - 1, 10, -1},
      {10, size.height() - 1, -1},
      {10, size.height() + 40, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(linedraw::HitTest(c.x, c.y, cx, cy), c.code) << c.x << "," << c.y;
}

TEST_F(EditorWindows, OutputAppendedWhileClosedIsThereWithTheCaretAtTheEnd) {
  COutputDoc::AppendText(OUTPUT_TAB_BUILD, "one\r\ntwo\rtail\n");
  EXPECT_FALSE(COutputDoc::IsShown());
  COutputDoc::Show(true);
  ASSERT_TRUE(COutputDoc::IsShown());
  COutputFrame* frame = COutputDoc::Find()->Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Tabs()->tabText(0), "Build");
  EXPECT_EQ(frame->Tabs()->tabText(1), "Debug");
  EXPECT_EQ(frame->Tabs()->tabText(2), "Find in Files");
  TextObj* t = COutputDoc::TabText(OUTPUT_TAB_BUILD);
  std::vector<std::string> lines;
  for (TextLine* l = t->FirstLine(); l; l = l->Next()) lines.push_back(l->Bytes().str());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "twotail", "", ""}));
  CEditorView* view = frame->TabView(OUTPUT_TAB_BUILD);
  EXPECT_EQ(view->Model().CaretLine(), t->LineCount() - 1);
  // Appending while open goes on at the end.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, vtest::kEventWaitMs));
  QCoreApplication::processEvents();
  COutputDoc::AppendText(OUTPUT_TAB_DEBUG, "debug line");
  EXPECT_EQ(frame->ActiveTab(), OUTPUT_TAB_DEBUG);
  EXPECT_EQ(COutputDoc::TabText(OUTPUT_TAB_DEBUG)->Line(0)->Bytes(), "debug line");
  EXPECT_FALSE(COutputDoc::IsTabClean(OUTPUT_TAB_DEBUG));
  COutputDoc::ClearTab(OUTPUT_TAB_DEBUG);
  EXPECT_TRUE(COutputDoc::IsTabClean(OUTPUT_TAB_DEBUG));
  EXPECT_EQ(COutputDoc::TabText(OUTPUT_TAB_DEBUG)->LineCount(), 1u);
}

// View/Output opens the pane on the tab that was active when it closed and
// closes it, checked while the pane is open; what was written stays while
// the pane is closed. The tabs go with the application: the next one starts
// with empty tabs on the Build tab.
TEST_F(EditorWindows, TheOutputToggleKeepsTheTabsUntilTheApplicationEnds) {
  COutputDoc::AppendText(OUTPUT_TAB_BUILD, "kept\n");
  EXPECT_FALSE(*app->RouteUpdate(ID_VIEW_OUTPUT).checked);
  ASSERT_TRUE(app->Commands().Trigger(ID_VIEW_OUTPUT));
  ASSERT_TRUE(COutputDoc::IsShown());
  EXPECT_TRUE(*app->RouteUpdate(ID_VIEW_OUTPUT).checked);
  ASSERT_NE(COutputDoc::ActivateTab(OUTPUT_TAB_FIND), nullptr);
  ASSERT_TRUE(app->Commands().Trigger(ID_VIEW_OUTPUT));
  EXPECT_FALSE(*app->RouteUpdate(ID_VIEW_OUTPUT).checked);
  ASSERT_TRUE(QTest::qWaitFor([] { return !COutputDoc::IsShown(); }, vtest::kEventWaitMs));
  ASSERT_TRUE(app->Commands().Trigger(ID_VIEW_OUTPUT));
  ASSERT_TRUE(COutputDoc::IsShown());
  EXPECT_EQ(COutputDoc::Find()->ActiveTab(), OUTPUT_TAB_FIND);
  EXPECT_EQ(COutputDoc::TabText(OUTPUT_TAB_BUILD)->Line(0)->Bytes(), "kept");

  StopShell();
  ASSERT_NO_FATAL_FAILURE(StartShell([this] {
    Programs_Install(*app);
    Editor_Install(*app);
  }));
  EXPECT_TRUE(COutputDoc::IsTabClean(OUTPUT_TAB_BUILD));
  EXPECT_EQ(COutputDoc::TabText(OUTPUT_TAB_BUILD)->LineCount(), 1u);
  COutputDoc::Show(true);
  ASSERT_TRUE(COutputDoc::IsShown());
  EXPECT_EQ(COutputDoc::Find()->ActiveTab(), OUTPUT_TAB_BUILD);
}

// The Output window takes the place it had when it closed, also after a
// restart, and the place it has when the environment ends; with no place
// kept it opens wide and low at the bottom of the main window.
TEST_F(EditorWindows, TheOutputWindowKeepsItsPlaceAcrossARestart) {
  const auto restart = [this] {
    StopShell();
    ASSERT_NO_FATAL_FAILURE(StartShell([this] {
      Programs_Install(*app);
      Editor_Install(*app);
    }));
  };
  const auto frame = [] {
    COutputDoc::Show(true);
    COutputDoc* doc = COutputDoc::Find();
    return doc != nullptr ? doc->Frame() : nullptr;
  };
  app->Config().WindowPositions.entries[CfgWnd_OutputWindow].valid = 0;
  COutputFrame* output = frame();
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(output, vtest::kEventWaitMs));
  const int bottom = output->mdiArea()->viewport()->height();
  EXPECT_EQ(output->geometry().bottom() + 1, bottom);
  EXPECT_EQ(output->geometry().left(), 0);

  // Closed at a place of its own: there after a restart.
  const QRect closed(20, 30, 400, 180);
  output->setGeometry(closed);
  COutputDoc::Show(false);
  ASSERT_TRUE(QTest::qWaitFor([] { return !COutputDoc::IsShown(); }, vtest::kEventWaitMs));
  ASSERT_NO_FATAL_FAILURE(restart());
  CfgPlacement kept;
  ASSERT_TRUE(Cfg_GetPlacement("WindowPositions", "OutputWindow", &kept));
  EXPECT_EQ(kept.rcNormalPosition.left, closed.left());
  output = frame();
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(output, vtest::kEventWaitMs));
  EXPECT_EQ(output->geometry(), closed);

  // Open when the environment ends: its place then.
  const QRect open(40, 10, 360, 150);
  output->setGeometry(open);
  ASSERT_NO_FATAL_FAILURE(restart());
  output = frame();
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(output, vtest::kEventWaitMs));
  EXPECT_EQ(output->geometry(), open);
}

// The view's bars keep the picture they painted while their looks stay: at
// every step the bar shows what a plain bar in its state paints, as output
// goes on at the end, and when the view moves to the top and back.
TEST_F(EditorWindows, OutputBarsShowWhatAPlainBarPaints) {
  COutputDoc::Show(true);
  COutputFrame* frame = COutputDoc::Find()->Frame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, vtest::kEventWaitMs));
  CEditorView* view = frame->TabView(OUTPUT_TAB_DEBUG);
  ASSERT_NE(view, nullptr);
  QScrollBar* bar = view->VerticalBar();
  QScrollBar plain(bar->orientation(), bar->parentWidget());
  plain.hide();
  auto same_as_plain = [&](const char* when) {
    QCoreApplication::processEvents();
    plain.resize(bar->size());
    plain.setRange(bar->minimum(), bar->maximum());
    plain.setPageStep(bar->pageStep());
    plain.setValue(bar->value());
    EXPECT_EQ(bar->grab().toImage(), plain.grab().toImage())
        << when << ": value " << bar->value() << " of " << bar->maximum();
  };
  for (int round = 0; round < 6; ++round) {
    std::string text;
    for (int i = 0; i < 1 << (round * 2); ++i) text += "line " + std::to_string(i) + "\n";
    COutputDoc::AppendText(OUTPUT_TAB_DEBUG, text);
    same_as_plain("after more output");
  }
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->minimum());
  same_as_plain("at the top");
  COutputDoc::AppendText(OUTPUT_TAB_DEBUG, "last\n");
  same_as_plain("back at the end");
  COutputDoc::ClearTab(OUTPUT_TAB_DEBUG);
}

TEST_F(EditorWindows, BuildMessageJumpsToItsLineAfterLinesAboveWereInserted) {
  TestOpener opener;
  // The environment's end still asks the program neighbour: the opener
  // leaves it before it goes.
  struct Restore {
    ProgramLink* link;
    ~Restore() { Shell_Neighbours().program = link; }
  } restore{std::exchange(Shell_Neighbours().program, &opener)};
  // The pane opens a file that is not open through the opener the program
  // room hands the editor.
  Editor_Shared(*app).open_file = [&opener](const std::string& p) {
    return opener.OpenFile(p.c_str(), CfgFileMode_Auto);
  };
  std::string path_templ = vtest::temp_root() + "/editview-guitest-src-XXXXXX";
  int fd = mkstemp(path_templ.data());
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string path = path_templ;
  {
    std::ofstream out(path);
    out << "first\nsecond\ntarget\nlast\n";
  }
  ASSERT_TRUE(opener.OpenFile(path.c_str(), CfgFileMode_Auto));
  FwDocument* doc = Programs_Template()->Documents().back();
  CEditorView* src = ViewOf(doc);
  const uint32_t ident = dynamic_cast<CProgDoc*>(doc)->GetTextObj()->Line(2)->Ident();
  COutputDoc::SetTabFileName(OUTPUT_TAB_BUILD, path.c_str());
  COutputDoc::AppendText(OUTPUT_TAB_BUILD, "error in target\n", ident);
  // Two lines above the target.
  src->Model().PlaceCaret(0, 0);
  src->Model().KeyDown(EditKey::Return, false, false);
  src->Model().KeyDown(EditKey::Return, false, false);

  CEditorView* out = COutputDoc::ActivateTab(OUTPUT_TAB_BUILD);
  ASSERT_NE(out, nullptr);
  out->Model().DoubleClick(0, 0, false);
  EXPECT_EQ(src->Model().CaretLine(), 4u);
  EXPECT_TRUE(src->Model().Flag(EV_MARKED_LINE));
  EXPECT_EQ(out->Model().MarkedLine(), 0u);
  EXPECT_EQ(opener.opened.size(), 1u);  // it was open: no second opening

  // Closed, the file is opened again by the message.
  dynamic_cast<CProgDoc*>(doc)->Model().Text().SetModified(false);  // closes without a question
  for (FwChildFrame* f : doc->Frames()) f->close();
  ASSERT_TRUE(QTest::qWaitFor([] { return Programs_Template()->Documents().empty(); }, vtest::kEventWaitMs));
  out = COutputDoc::ActivateTab(OUTPUT_TAB_BUILD);
  ASSERT_NE(out, nullptr);
  out->Model().DoubleClick(0, 0, false);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{path, path}));
  EXPECT_EQ(Programs_Template()->Documents().size(), 1u);

  // Debug tab: not a document of locations.
  COutputDoc::AppendText(OUTPUT_TAB_DEBUG, "x\n");
  CEditorView* dbg = COutputDoc::ActivateTab(OUTPUT_TAB_DEBUG);
  int flag = 5;
  EXPECT_FALSE(dbg->Slots()->GoToLocation(&dbg->Model(), 0, &flag));
  EXPECT_EQ(flag, 0);
  std::remove(path.c_str());
}

// A file of its own in a folder of its own, removed at the end.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    std::string templ = vtest::temp_root() + "/editview-guitest-doc-XXXXXX";
    dir = mkdtemp(templ.data());
    path = dir + "/file.txt";
    std::ofstream(path, std::ios::binary) << content;
  }
  ~TempFile() {
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir, path;
};

TEST_F(EditorWindows, ClosingAModifiedDocumentAsksYesSavesNoDiscardsCancelKeeps) {
  enum How { WINDOW, EXIT, FILE_CLOSE };  // the window's own close, Exit, File Close
  struct Case {
    const char* name;
    How how;
    int answer;
    bool saved;
    bool stays_open;
  } cases[] = {
      {"window Yes", WINDOW, SHELL_IDYES, true, false},
      {"window No", WINDOW, SHELL_IDNO, false, false},
      {"window Cancel", WINDOW, SHELL_IDCANCEL, false, true},
      {"Exit Cancel", EXIT, SHELL_IDCANCEL, false, true},
      {"Exit No", EXIT, SHELL_IDNO, false, false},
      {"Exit Yes", EXIT, SHELL_IDYES, true, false},
      // File Close of a document in two windows: one question for both.
      {"File Close Cancel", FILE_CLOSE, SHELL_IDCANCEL, false, true},
      {"File Close No", FILE_CLOSE, SHELL_IDNO, false, false},
      {"File Close Yes", FILE_CLOSE, SHELL_IDYES, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!main->isVisible()) {
      TearDown();
      SetUp();
    }
    TempFile file("line\n");
    ASSERT_TRUE(Shell_Neighbours().program->OpenFile(file.path.c_str(), CfgFileMode_Auto));
    auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
    ASSERT_NE(doc, nullptr);
    QPointer<FwChildFrame> frame = doc->Frames().at(0);
    CEditorView* view = ViewOf(doc);
    view->setFocus();
    QTest::keyClicks(view, "x");
    app->RouteUpdate(57603);  // the idle update marks the document
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->windowTitle().endsWith(" *"); }, vtest::kEventWaitMs));
    QPointer<FwChildFrame> second;
    if (c.how == FILE_CLOSE) {
      ASSERT_TRUE(app->RouteCommand(ID_WINDOW_NEW));
      ASSERT_EQ(doc->Frames().size(), 2u);
      second = doc->Frames().at(1);
    }
    sink.boxes.clear();
    sink.answer = c.answer;
    if (c.how == EXIT)
      app->RouteCommand(57665);
    else if (c.how == FILE_CLOSE)
      EXPECT_TRUE(app->Commands().Trigger(ID_FILE_CLOSE));
    else
      frame->close();
    QCoreApplication::processEvents();
    if (c.how == FILE_CLOSE) {
      EXPECT_EQ(!second.isNull() && second->isVisible(), c.stays_open);
    }
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, Shell_AppName());
    EXPECT_EQ(sink.boxes[0].text, "Save changes to " + file.path + "?");
    EXPECT_EQ(sink.boxes[0].style, SHELL_MB_YESNOCANCEL | SHELL_MB_ICONQUESTION);
    EXPECT_EQ(file.Read(), c.saved ? "xline\n" : "line\n");
    EXPECT_EQ(!frame.isNull() && frame->isVisible(), c.stays_open);
    EXPECT_EQ(main->isVisible(), c.how != EXIT || c.stays_open);
    if (c.stays_open) {
      EXPECT_TRUE(frame->windowTitle().endsWith(" *"));
      sink.answer = SHELL_IDNO;
      if (second) second->close();
      frame->close();
    }
  }
}

TEST_F(EditorWindows, AFailedSaveIsReportedAndKeepsTheChangesMarked) {
  TempFile file("one\ttwo\n");
  ASSERT_EQ(chmod(file.path.c_str(), 0640), 0);
  ASSERT_TRUE(Shell_Neighbours().program->OpenFile(file.path.c_str(), CfgFileMode_Auto));
  auto* doc = dynamic_cast<CProgDoc*>(Programs_Template()->Documents().back());
  ASSERT_NE(doc, nullptr);
  // A tab reaches the next tab position of the edit settings.
  const CfgEditItem* item = doc->Model().Config().Edit.GetItemFor(doc->Model().Config().File);
  EXPECT_EQ(doc->GetTextObj()->Line(0)->Bytes(), "one" + std::string(item->NextStop(3) - 3, ' ') + "two");
  FwChildFrame* frame = doc->Frames().at(0);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  QTest::keyClicks(view, "x");
  EXPECT_TRUE(app->RouteUpdate(57603).enabled);

  // The folder is gone: the save says so and the document stays changed.
  std::remove(file.path.c_str());
  ASSERT_EQ(rmdir(file.dir.c_str()), 0);
  sink.boxes.clear();
  ASSERT_TRUE(app->RouteCommand(57603));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Save File [1]");
  EXPECT_NE(sink.boxes[0].text.find(file.path), std::string::npos);
  EXPECT_EQ(Shell_StatusBar()->Model().Message(), "\"" + file.path + "\": Failed to save file.");
  EXPECT_EQ(Shell_StatusBar()->Model().Kind(), SK_ERROR);
  EXPECT_TRUE(frame->windowTitle().endsWith(" *"));
  EXPECT_TRUE(doc->Model().IsModified());

  // Back again (a file another program made there, which the save asks
  // about): the save goes through, the mark goes, the permissions stay.
  ASSERT_EQ(mkdir(file.dir.c_str(), 0700), 0);
  std::ofstream(file.path) << "old";
  ASSERT_EQ(chmod(file.path.c_str(), 0640), 0);
  sink.boxes.clear();
  sink.answer = SHELL_IDYES;
  ASSERT_TRUE(app->RouteCommand(57603));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].text.find("has been changed since it was read"), std::string::npos);
  EXPECT_FALSE(frame->windowTitle().endsWith(" *"));
  EXPECT_EQ(file.Read().substr(0, 4), "xone");
  struct stat st {};
  ASSERT_EQ(stat(file.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Save of a document without a file name asks for one: with no explorer
// to ask, nothing is saved and the document stays modified.
TEST_F(EditorWindows, SaveOfAnUntitledDocumentAsksForAName) {
  CProgDoc* doc = OpenText("text");
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  QTest::keyClicks(view, "x");
  EXPECT_TRUE(app->RouteUpdate(57603).enabled);
  ASSERT_TRUE(app->RouteCommand(57603));
  EXPECT_TRUE(doc->Model().IsModified());
  EXPECT_TRUE(doc->PathName().empty());
}

TEST_F(EditorWindows, AFileThatCannotBeOpenedIsReportedAndAGoneRecentFileLeavesTheList) {
  TempFile file("text\n");
  ASSERT_EQ(chmod(file.path.c_str(), 0), 0);
  const bool readable = access(file.path.c_str(), R_OK) == 0;  // root reads it anyway
  const std::string gone = file.dir + "/gone.txt";
  app->MruFiles().files.Clear();
  app->MruFiles().files.Add(file.path);
  app->MruFiles().files.Add(gone);
  sink.boxes.clear();
  ASSERT_TRUE(app->RouteCommand(57616));  // the most recent: gone
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Open File [1]");
  EXPECT_NE(sink.boxes[0].text.find(gone), std::string::npos);
  EXPECT_EQ(app->MruFiles().files.Items(), std::vector<std::string>{file.path});
  if (!readable) {
    ASSERT_TRUE(app->RouteCommand(57616));  // there, but not readable: it stays
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(app->MruFiles().files.Items(), std::vector<std::string>{file.path});
  }
  chmod(file.path.c_str(), 0600);
}

TEST_F(EditorWindows, SecondOutputDocumentIsRefused) {
  COutputDoc::Show(true);
  ASSERT_NE(COutputDoc::Find(), nullptr);
  SysAssertHandler previous = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
  COutputDoc second;
  EXPECT_THROW(second.OnNewDocument(), SysAssertError);
  Sys_SetAssertHandler(previous);
}

}  // namespace

namespace {

int PdfPages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  for (size_t p = data.find("/Type /Page"); p != std::string::npos; p = data.find("/Type /Page", p + 1))
    if (data.compare(p, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

TEST_F(EditorWindows, PrintingToPdfGivesThePagesTheLayoutPredicts) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  CProgDoc* doc = OpenText(text);
  CEditorView* view = ViewOf(doc);
  CfgPageSetup& setup = doc->Model().Config().PageSetup;
  setup.LeftMargin = setup.RightMargin = setup.TopMargin = setup.BottomMargin = 200;
  std::string templ = vtest::temp_root() + "/editview-guitest-pdf-XXXXXX";
  int fd = mkstemp(templ.data());
  close(fd);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(templ));
  printer.setPageSize(QPageSize(QPageSize::A4));
  const int pages = Editor_Print(view->Model(), "doc.txt", &printer, false);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(PdfPages(templ), pages);
  // The layout for the same font: rows of 201 lines (the text ends in an
  // empty line) over the rows per page.
  EXPECT_EQ(view->Model().TotalRows(), 201u);

  // Margins that leave 90 mm refuse; 110 mm print.
  setup.LeftMargin = setup.RightMargin = 600;
  EXPECT_EQ(Editor_Print(view->Model(), "doc.txt", &printer, false), -1);
  ASSERT_FALSE(sink.boxes.empty());
  EXPECT_EQ(sink.boxes.back().caption, "Cannot print file [1]");
  setup.LeftMargin = setup.RightMargin = 500;
  EXPECT_GT(Editor_Print(view->Model(), "doc.txt", &printer, false), 0);
  std::remove(templ.c_str());
}

// The print preview of a long text opens on its first page at once and
// paints only the page it shows; Page Down leafs on, Esc closes it, and
// nothing of it stays behind.
TEST_F(EditorWindows, PrintPreviewPaintsOnlyThePageItShows) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of a long report\n";
  CProgDoc* doc = OpenText(text);
  CEditorView* view = ViewOf(doc);
  bool seen = false;
  uint32_t pages = 0, page_after = 0;
  uint64_t painted = 0;
  QString where;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dlg = dynamic_cast<CPrintPreviewDlg*>(modal);
    if (dlg == nullptr) {
      if (modal != nullptr && qobject_cast<QProgressDialog*>(modal) == nullptr) modal->close();  // a foreign window
      return;
    }
    poll.stop();
    seen = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->PagesPainted() > 0; }, vtest::kEventWaitMs));
    QTest::keyClick(dlg, Qt::Key_PageDown);
    page_after = dlg->Page();
    dlg->repaint();
    painted = dlg->PagesPainted();
    for (QLabel* label : dlg->findChildren<QLabel*>())
      if (label->text().startsWith("Page ")) where = label->text();
    pages = static_cast<uint32_t>(where.section(' ', 3, 3).toUInt());
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  poll.start();
  ASSERT_TRUE(view->OnCommand(ID_FILE_PRINT_PREVIEW));
  poll.stop();
  ASSERT_TRUE(seen);
  EXPECT_EQ(page_after, 1u);
  EXPECT_TRUE(where.startsWith("Page 2 of ")) << where.toStdString();
  EXPECT_GT(pages, 100u);
  EXPECT_GE(painted, 1u);
  EXPECT_LE(painted, 10u);  // the pages shown, not every page
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(sink.boxes.empty());
}

// A lay-out is told of its progress from the start to the end and stops
// when the progress says so; a stopped one has nothing to show.
TEST_F(EditorWindows, PrintLayoutReportsProgressAndCanBeCancelled) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  CProgDoc* doc = OpenText(text);
  CEditorView* view = ViewOf(doc);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  std::vector<uint64_t> reports;
  EditorPrintJob whole(view->Model(), "doc.txt");
  ASSERT_EQ(whole.Prepare(&printer, false,
                          [&](uint64_t done, uint64_t total) {
                            reports.push_back(done);
                            return total == view->Model().Text()->LineCount();
                          }),
            EditorPrintJob::Setup::Ready);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), 0u);
  EXPECT_EQ(reports.back(), view->Model().Text()->LineCount());
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_GT(whole.Pages(), 100u);

  int calls = 0;
  EditorPrintJob stopped(view->Model(), "doc.txt");
  EXPECT_EQ(stopped.Prepare(&printer, false, [&](uint64_t, uint64_t) { return ++calls < 2; }),
            EditorPrintJob::Setup::Cancelled);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(EditorPrint, MarginsStayInsideThePrintableArea) {
  const QSizeF a4(210, 297);
  const QRectF printable(4.2, 5, 210 - 4.2 - 6, 297 - 5 - 12.5);  // the printer's least margins
  struct Case {
    int32_t margin;  // all four, 0.1 mm
    int32_t left, top, right, bottom;
  } cases[] = {
      {0, 42, 50, 60, 125},       // at the paper's edge: moved in to the printable area
      {55, 55, 55, 60, 125},      // inside on two sides
      {200, 200, 200, 200, 200},  // inside everywhere: kept
  };
  for (const Case& c : cases) {
    CfgPageSetup setup;
    setup.LeftMargin = setup.TopMargin = setup.RightMargin = setup.BottomMargin = c.margin;
    const CfgPageSetup inside = Editor_MarginsInsidePrintable(setup, a4, printable);
    EXPECT_EQ(inside.LeftMargin, c.left) << c.margin;
    EXPECT_EQ(inside.TopMargin, c.top) << c.margin;
    EXPECT_EQ(inside.RightMargin, c.right) << c.margin;
    EXPECT_EQ(inside.BottomMargin, c.bottom) << c.margin;
  }
}

TEST_F(EditorWindows, PageSetupFieldsShowTheirWholeValues) {
  CfgPageSetup record;
  record.PageHeader = "&F";
  record.PageFooter = "&L&D &T&RPage &P of &A";
  record.LeftMargin = record.RightMargin = record.TopMargin = record.BottomMargin = 1250;
  record.FontSize = 240;
  CPageSetupDlg dlg(&record);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, vtest::kEventWaitMs));
  std::vector<QLineEdit*> fields = {dlg.HeaderEdit(), dlg.FooterEdit(), dlg.SizeCombo()->lineEdit()};
  for (int i = 0; i < 4; ++i) fields.push_back(dlg.Margin(i)->findChild<QLineEdit*>());
  for (QLineEdit* field : fields) {
    ASSERT_NE(field, nullptr);
    const int room = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right();
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), room) << field->text().toStdString();
  }
  EXPECT_EQ(dlg.SizeCombo()->currentText(), "24.0");
}

TEST_F(EditorWindows, PageSetupWritesTheRecordOnlyWhenChanged) {
  CfgPageSetup& record = app->Config().PageSetup;
  {
    CPageSetupDlg dlg(&record);
    EXPECT_FALSE(dlg.Apply());
  }
  CPageSetupDlg dlg(&record);
  dlg.Margin(0)->setValue(1.5);
  dlg.SizeCombo()->setCurrentText("30");
  dlg.InsertCode(0, "&P");
  EXPECT_TRUE(dlg.Apply());
  EXPECT_EQ(record.LeftMargin, 150);
  EXPECT_EQ(record.FontSize, 240);
  EXPECT_EQ(record.PageHeader, "&F&P");
  EXPECT_EQ(Cfg_GetInt("Settings\\PageSetup", "LeftMargin"), 150);
  EXPECT_FALSE(dlg.Apply());
}

// A header or footer holds any character the user types, on the page and
// in the settings alike; one kept in ISO 8859-1 by an earlier build reads as
// it was written and keeps its bytes until it is edited.
TEST_F(EditorWindows, PageHeadersKeepEveryCharacterTyped) {
  struct Case {
    const char* kept;   // the settings' bytes before
    const char* typed;  // appended in the field, "" for none
    const char* shown;  // the field, UTF-8
    const char* after;  // the settings' bytes after
  };
  const Case cases[] = {
      {"&F", " Preis \u20AC5 \u201Cq\u201D", "&F Preis \u20AC5 \u201Cq\u201D",
       "&F Preis \xE2\x82\xAC"
       "5 \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"caf\xC3\xA9 &P", "", "caf\u00E9 &P", "caf\xC3\xA9 &P"},
      {"caf\xE9 &P", "", "caf\u00E9 &P", "caf\xE9 &P"},
      {"caf\xE9", "!", "caf\u00E9!", "caf\xC3\xA9!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CfgPageSetup record;
    record.PageHeader = c.kept;
    CPageSetupDlg dlg(&record);
    dlg.HeaderEdit()->end(false);
    dlg.HeaderEdit()->insert(QString::fromUtf8(c.typed));
    EXPECT_EQ(dlg.HeaderEdit()->text().toStdString(), c.shown);
    EXPECT_EQ(dlg.Apply(), *c.typed != 0);
    EXPECT_EQ(record.PageHeader, c.after);
    EXPECT_EQ(Editor_PageText(record.PageHeader).toStdString(), c.shown);
  }
}

}  // namespace

namespace {

// A document that counts its saves, which fail while `fails` is set.
class CountingDoc : public ShellDocument {
 public:
  bool DocModified() const override { return modified; }
  std::string DocName() const override { return "doc"; }
  bool DocSave(std::string* reason) override {
    ++saves;
    if (fails) {
      *reason = "\"doc\" was not saved.";
      return false;
    }
    modified = false;
    return true;
  }
  bool fails = false;
  bool modified = true;
  int saves = 0;
};

class FailingPrograms : public ProgramLink {
 public:
  bool Plugged() const override { return true; }
  std::vector<ShellDocument*> Documents() override { return {&doc}; }
  CountingDoc doc;
};

class CountingDesigner : public DesignerLink {
 public:
  bool Plugged() const override { return true; }
  std::vector<ShellDocument*> Documents() override { return {&doc}; }
  CountingDoc doc;
};

TEST(EditorDoc, PathTitlesAndSaveAll) {
  CEditorDoc doc;  // a document without a model keeps its own path and title
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {{"one/two/three.src", "three.src"},
               {"plain", "plain"},
               {"dir/", "dir"},
               {"c:\\x", "c:\\x"},  // a backslash is a name character
               {"a//b", "b"}};
  for (const Case& c : cases) {
    doc.SetPathName(c.path, false);
    EXPECT_EQ(doc.GetDocTitle(), c.title) << c.path;
  }
  EXPECT_EQ(doc.PathName(), "a/b");

  FailingPrograms programs;
  // The neighbour table is the application's.
  Fw_TestQApp();
  FwApp app;
  Shell_Neighbours(app).program = &programs;
  CountingDesigner dialogs;
  Shell_Neighbours(app).designer = &dialogs;
  // A program that does not save does not keep the dialogs from theirs.
  programs.doc.fails = true;
  EXPECT_FALSE(Shell_SaveAll(Shell_Neighbours()).empty());  // the shell's Save All over every kind
  EXPECT_EQ(dialogs.doc.saves, 1);
  EXPECT_FALSE(dialogs.doc.modified);
  programs.doc.fails = false;
  EXPECT_TRUE(Shell_SaveAll(Shell_Neighbours()).empty());
  EXPECT_EQ(programs.doc.saves, 2);
  EXPECT_EQ(dialogs.doc.saves, 1);
}

}  // namespace

namespace {

// The state of a menu as the user sees it when it opens: id and enabled of
// each item that is not hidden.
std::map<int, bool> OpenMenu(QMenu* menu) {
  emit menu->aboutToShow();
  std::map<int, bool> items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible() && a->data().isValid()) items[a->data().toInt()] = a->isEnabled();
  return items;
}

QMenu* TopMenu(CMainFrame* main, const QString& title) {
  for (QAction* a : main->menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

class RecordingHelp : public HelpSink {
 public:
  explicit RecordingHelp(AppHelp& help) : help_(help) { previous_ = help_.SetSink(this); }
  ~RecordingHelp() override { help_.SetSink(previous_); }
  void show(const std::string&, const std::string& topic) override { topics.push_back(topic); }
  std::vector<std::string> topics;

 private:
  AppHelp& help_;
  HelpSink* previous_;
};

// Runs `check` on the pop-up menu that `open` opens (and blocks in), then
// closes it.
void WithPopup(const std::function<void()>& open, const std::function<void(QMenu*)>& check) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    seen = menu != nullptr;
    if (menu != nullptr) {
      check(menu);
      if (menu->isVisible()) menu->close();
    }
  });
  open();
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen);
}

std::vector<QString> Texts(QMenu* menu) {
  std::vector<QString> texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible()) texts.push_back(a->text());
  return texts;
}

}  // namespace

// Every menu item is enabled or greyed by its update, with and without an
// editor; the editor's commands sit in the menus, and their keys follow the
// same rule: greyed, the key does nothing; enabled, it runs.
TEST_F(EditorWindows, EditorCommandsAreInTheMenusAndTheirKeysFollowTheirUpdates) {
  QMenu* edit = TopMenu(main, "&Edit");
  ASSERT_NE(edit, nullptr);
  auto every_item_follows_its_update = [&] {
    for (QAction* top : main->menuBar()->actions()) {
      if (top->menu() == nullptr) continue;
      for (const auto& [id, enabled] : OpenMenu(top->menu()))
        EXPECT_EQ(enabled, app->RouteUpdate(id).enabled) << top->text().toStdString() << " " << id;
    }
  };
  std::map<int, bool> items = OpenMenu(edit);
  for (int id : {ID_FIND_NEXT, ID_GOTO_LINE, ID_LINE_DRAW, ID_EDIT_INDENT, ID_EDIT_OUTDENT, ID_ATTR_INVERSE,
                 ID_ATTR_HALFBRIGHT}) {
    ASSERT_TRUE(items.count(id)) << id;
    EXPECT_FALSE(items[id]) << id;
  }
  every_item_follows_its_update();
  CYqStatusBar* bar = Shell_StatusBar();
  main->activateWindow();
  QTest::keyClick(main, Qt::Key_G, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar->Field(SP_LINE) != nullptr && bar->Field(SP_LINE)->hasFocus());

  std::string text;
  for (int i = 1; i <= 50; ++i) text += "line " + std::to_string(i) + "\n";
  CProgDoc* doc = OpenText(text, true);
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  app->RunIdle();
  every_item_follows_its_update();
  items = OpenMenu(edit);
  EXPECT_TRUE(items[ID_FIND_NEXT]);
  EXPECT_TRUE(items[ID_GOTO_LINE]);
  EXPECT_TRUE(items[ID_LINE_DRAW]);
  EXPECT_FALSE(items[ID_EDIT_INDENT]);  // no selection yet

  // Ctrl+G, 40, Enter: line 40, and nothing typed into the text.
  QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->Field(SP_LINE)->hasSelectedText(); }, vtest::kEventWaitMs));
  ASSERT_TRUE(bar->Field(SP_LINE)->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), "40");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Model().CaretLine(), 39u);
  EXPECT_EQ(doc->GetTextObj()->LineCount(), 51u);
  EXPECT_EQ(doc->GetTextObj()->Line(39)->Bytes(), "line 40");
  EXPECT_FALSE(doc->GetTextObj()->IsModified());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));

  // F3 searches on from the caret for the Edit bar's text.
  Shell_EditBar()->FindBox()->setCurrentText("line 45");
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_TRUE(view->Model().SelectionActive());
  EXPECT_EQ(view->Model().AnchorLine(), 44u);

  // Ctrl+1 on the selection: inverse (its action was greyed when the Edit
  // menu last opened, without a selection); the menu item is checked after.
  ASSERT_FALSE(app->Commands().Action(ID_ATTR_INVERSE)->isEnabled());
  QTest::keyClick(view, Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(view->Model().AttributeChecked(1));
  emit edit->aboutToShow();
  EXPECT_TRUE(app->Commands().Action(ID_ATTR_INVERSE)->isChecked());
  every_item_follows_its_update();

  // A text without enhancements greys the attributes; their keys do nothing.
  CProgDoc* plain = OpenText("plain\n", false);
  CEditorView* plain_view = ViewOf(plain);
  plain_view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plain_view->hasFocus(); }, vtest::kEventWaitMs));
  plain_view->Model().SelectAll();
  EXPECT_FALSE(OpenMenu(edit)[ID_ATTR_INVERSE]);
  QTest::keyClick(plain_view, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(plain->GetTextObj()->Line(0)->Bytes(), "plain");
}

// F1 on a word is the keyword's help; elsewhere, and through What's This,
// the help of the window's kind.
TEST_F(EditorWindows, HelpKeysAskForTheWordOrTheWindowKind) {
  RecordingHelp help(app->Help());
  app->Config().Help.ConfigURL = "http://manuals/";
  CProgDoc* doc = OpenText("print x\n\n");
  CEditorView* view = ViewOf(doc);
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClick(view, Qt::Key_F1);
  app->RunIdle();

  COutputDoc::Show(true);
  CEditorView* out = COutputDoc::Find()->Frame()->TabView(COutputDoc::Find()->ActiveTab());
  out->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return out->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClick(out, Qt::Key_F1);  // an empty tab: no word
  app->RunIdle();

  // What's This, then a click on the text window.
  QTest::keyClick(out, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(app->InContextHelp());
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_FALSE(app->InContextHelp());
  app->RunIdle();
  // Escape leaves the mode without help.
  QTest::keyClick(out, Qt::Key_F1, Qt::ShiftModifier);
  QTest::keyClick(out, Qt::Key_Escape);
  EXPECT_FALSE(app->InContextHelp());

  // The last one: the program window's kind.
  EXPECT_EQ(help.topics, (std::vector<std::string>{"Key__PRINT", "HIDR_OUTPUTTYPE", "HIDR_EDITTYPE"}));
}

// The output pane's menus: its commands join the View menu while it is the
// active window, and its context menu (Shift+F10) has them too.
TEST_F(EditorWindows, OutputPaneMenusCarryItsCommands) {
  CProgDoc* doc = OpenText("text\n");
  QMenu* view_menu = TopMenu(main, "&View");
  ASSERT_NE(view_menu, nullptr);
  EXPECT_FALSE(OpenMenu(view_menu).count(ID_CLEAR_OUTPUT));
  EXPECT_TRUE(OpenMenu(view_menu).count(ID_LINE_WRAP));

  COutputDoc::AppendText(OUTPUT_TAB_BUILD, "one\ntwo");
  COutputDoc::Show(true);
  COutputFrame* frame = COutputDoc::Find()->Frame();
  frame->Tabs()->setCurrentIndex(OUTPUT_TAB_BUILD);
  CEditorView* out = frame->TabView(OUTPUT_TAB_BUILD);
  main->MdiArea()->setActiveSubWindow(frame);
  out->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return out->hasFocus(); }, vtest::kEventWaitMs));
  std::map<int, bool> items = OpenMenu(view_menu);
  EXPECT_TRUE(items[ID_CLEAR_OUTPUT]);
  EXPECT_TRUE(items[ID_AUTO_SCROLL]);
  EXPECT_EQ(frame->windowIcon().name(), "utilities-terminal");

  WithPopup([&] { QTest::keyClick(out, Qt::Key_F10, Qt::ShiftModifier); },
            [&](QMenu* menu) {
              EXPECT_EQ(Texts(menu), (std::vector<QString>{"&Copy", "Select A&ll", "&Auto-Scroll", "Line &Wrap",
                                                           "C&lear Output Window"}));
              for (QAction* a : menu->actions())
                if (a->text() == "C&lear Output Window") {
                  menu->close();
                  a->trigger();
                }
            });
  EXPECT_EQ(COutputDoc::TabText(OUTPUT_TAB_BUILD)->LineCount(), 1u);
  EXPECT_EQ(COutputDoc::TabText(OUTPUT_TAB_BUILD)->Line(0)->Bytes(), "");

  main->MdiArea()->setActiveSubWindow(doc->Frames().at(0));
  EXPECT_FALSE(OpenMenu(view_menu).count(ID_CLEAR_OUTPUT));
}

// The Window menu and its keys with two documents.
TEST_F(EditorWindows, WindowMenuArrangesListsAndMovesBetweenWindows) {
  CProgDoc* first = OpenText("first\n");
  CProgDoc* second = OpenText("second\n");
  FwChildFrame* a = first->Frames().at(0);
  FwChildFrame* b = second->Frames().at(0);
  // Each window shows its mode's icon, not the toolkit's.
  EXPECT_EQ(a->windowIcon().name(), "text-x-generic");
  main->resize(1000, 700);
  QCoreApplication::processEvents();

  ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_TILE));
  QCoreApplication::processEvents();
  const QRect ra = a->geometry(), rb = b->geometry();
  EXPECT_FALSE(ra.intersects(rb)) << "tiled windows overlap";
  EXPECT_EQ(ra.top(), rb.top());  // side by side
  EXPECT_GT(ra.width(), 200);

  ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_CASCADE));
  QCoreApplication::processEvents();
  const QRect ca = a->geometry(), cb = b->geometry();
  EXPECT_TRUE(ca.intersects(cb));
  EXPECT_NE(ca.topLeft(), cb.topLeft());

  // The list: both titles, the active one checked; choosing the first
  // activates it.
  main->MdiArea()->setActiveSubWindow(b);
  QMenu* window = main->WindowMenu();
  emit window->aboutToShow();
  std::vector<std::pair<QString, bool>> listed;
  QAction* first_item = nullptr;
  for (QAction* act : window->actions()) {
    const int id = act->data().toInt();
    if (id < ID_WINDOW_CHILD_FIRST || id > ID_WINDOW_CHILD_LAST) continue;
    listed.push_back({act->text(), act->isChecked()});
    if (id == ID_WINDOW_CHILD_FIRST) first_item = act;
  }
  EXPECT_EQ(listed, (std::vector<std::pair<QString, bool>>{{"&1 " + a->windowTitle(), false},
                                                           {"&2 " + b->windowTitle(), true}}));
  ASSERT_NE(first_item, nullptr);
  first_item->trigger();
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), a);

  // Ctrl+F6 and Ctrl+Shift+F6 go round; Ctrl+F4 closes the active one.
  main->activateWindow();
  QTest::keyClick(main, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), b);
  QTest::keyClick(main, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), a);
  CEditorView* in_a = ViewOf(first);
  in_a->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return in_a->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClick(in_a, Qt::Key_F4, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(main->OpenChildren(), std::vector<QMdiSubWindow*>{b});
  EXPECT_FALSE(app->RouteUpdate(ID_WINDOW_NEXT).enabled);  // one window left
}

// Ctrl+F4 belongs to the main frame: with the focus in the Edit bar's find
// box it closes the active window, asking first when its document is
// modified (Cancel keeps the window, No lets it go unsaved).
TEST_F(EditorWindows, CtrlF4ClosesTheActiveWindowWhereverTheFocusIs) {
  CProgDoc* kept = OpenText("kept\n");
  CProgDoc* edited = OpenText("edited\n");
  FwChildFrame* a = kept->Frames().at(0);
  FwChildFrame* b = edited->Frames().at(0);
  const std::string title = edited->Title();
  CEditorView* view = ViewOf(edited);
  main->activateWindow();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, vtest::kEventWaitMs));
  QTest::keyClicks(view, "x");
  ASSERT_TRUE(edited->Model().IsModified());
  CFindCombo* box = Shell_EditBar()->FindBox();
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, vtest::kEventWaitMs));
  auto ctrl_f4 = [] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::processEvents();
  };
  sink.answer = SHELL_IDCANCEL;
  ctrl_f4();
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].text.find("Save changes to " + title), std::string::npos) << sink.boxes[0].text;
  EXPECT_EQ(main->OpenChildren(), (std::vector<QMdiSubWindow*>{a, b}));
  sink.answer = SHELL_IDNO;
  ctrl_f4();
  EXPECT_EQ(main->OpenChildren(), std::vector<QMdiSubWindow*>{a});
  EXPECT_EQ(sink.boxes.size(), 2u);
  // An unmodified document goes without a question.
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, vtest::kEventWaitMs));
  ctrl_f4();
  EXPECT_TRUE(main->OpenChildren().empty());
  EXPECT_EQ(sink.boxes.size(), 2u);
}

// Arrange Icons lines the minimized windows up along the bottom and leaves
// the others where they are; with more windows than the Window menu lists,
// More Windows lists them all and activates the one chosen.
TEST_F(EditorWindows, ArrangeIconsAndMoreWindows) {
  main->resize(1000, 700);
  std::vector<FwChildFrame*> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(OpenText("doc\n")->Frames().at(0));
  // The last two: files of one name in two folders, so of one title.
  std::string folder = vtest::temp_root() + "/editview-guitest-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  for (const char* sub : {"/a", "/b"}) {
    const std::string dir = std::string(folder) + sub;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::ofstream(dir + "/same.txt") << "same\n";
    FwDocument* doc = Programs_Template()->OpenDocument((dir + "/same.txt").c_str());
    ASSERT_NE(doc, nullptr);
    frames.push_back(doc->Frames().at(0));
  }
  QCoreApplication::processEvents();
  frames[2]->showMinimized();
  frames[5]->showMinimized();
  QCoreApplication::processEvents();
  frames[2]->move(300, 40);
  frames[5]->move(20, 200);
  frames[9]->showNormal();
  const QRect normal = frames[9]->geometry();
  ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_ARRANGE));
  QCoreApplication::processEvents();
  const int bottom = main->MdiArea()->viewport()->height();
  const QRect first = frames[2]->geometry(), second = frames[5]->geometry();
  EXPECT_EQ(first.left(), 0);
  EXPECT_EQ(second.left(), first.right() + 1);
  EXPECT_EQ(first.bottom() + 1, bottom);
  EXPECT_EQ(second.bottom() + 1, bottom);
  EXPECT_EQ(frames[9]->geometry(), normal);

  // The menu lists nine windows and offers the rest through More Windows.
  QMenu* window = main->WindowMenu();
  emit window->aboutToShow();
  int listed = 0;
  bool more = false;
  for (QAction* act : window->actions()) {
    const int id = act->data().toInt();
    if (id >= ID_WINDOW_CHILD_FIRST && id <= ID_WINDOW_CHILD_LAST) ++listed;
    if (act == app->Commands().Action(ID_WINDOW_MORE)) more = true;
  }
  EXPECT_EQ(listed, 9);
  EXPECT_TRUE(more);
  // The two windows of one title stay apart.
  QStringList offered, titles;
  QString preset;
  main->MdiArea()->setActiveSubWindow(frames[0]);
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (dlg == nullptr) return;
    offered = dlg->comboBoxItems();
    for (size_t i = 0; i < frames.size(); ++i) titles << QString("%1 %2").arg(i + 1).arg(frames[i]->windowTitle());
    preset = dlg->textValue();
    dlg->setTextValue(offered.value(9));
    dlg->accept();
  });
  ASSERT_TRUE(app->Commands().Trigger(ID_WINDOW_MORE));
  ASSERT_EQ(titles.size(), 10);
  EXPECT_EQ(titles[9].mid(3), titles[8].mid(2));  // "same.txt" twice
  EXPECT_EQ(offered, titles);
  EXPECT_EQ(preset, titles[0]);  // the active window
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), frames[9]);
}
