// The designer's windows driven as a user drives them, offscreen: a dialog
// loaded through the VUZ plug-in in a designer frame of the window layer,
// selected, dragged, resized and changed with the mouse and the keys, its
// palette and property grid, and the pictures checked against the model.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "workbench/dialogs/document/tests/dlgdoc_fixture.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/view/bitmapsaver.h"
#include "workbench/dialogs/view/dlgctrlwnd.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgdragdata.h"
#include "workbench/dialogs/view/dlgeditframe.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgpalette.h"
#include "workbench/dialogs/view/dlgpropview.h"
#include "workbench/dialogs/view/dlgqtmeasurer.h"
#include "workbench/dialogs/view/dlgtracker.h"
#include "workbench/dialogs/view/dlgwininstall.h"
#include "workbench/dialogs/view/dlgxref.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwcommandrows.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/xrefmodel.h"
#include "tests/support/testsupport.h"

namespace {

// A dialog in pixels with two buttons, a group with a label and an entry
// field; the tests put it on an 8 x 16 grid.
const char* const kDialog =
    "window Main\n"
    "{\n"
    "  .xleft 2;\n"
    "  .ytop 1;\n"
    "  .width 400;\n"
    "  .height 260;\n"
    "  .title \"Orders\";\n"
    "  child pushbutton Ok { .text \"OK\"; .xleft 16; .ytop 16; .width 64; .height 16; }\n"
    "  child pushbutton Cancel { .text \"Cancel\"; .xleft 96; .ytop 16; .width 64; .height 16; }\n"
    "  child groupbox Box\n"
    "  {\n"
    "    .xleft 16; .ytop 64; .width 200; .height 120;\n"
    "    child statictext Label { .text \"Hi\"; .xleft 8; .ytop 24; .width 64; .height 16; }\n"
    "  }\n"
    "  child edittext Entry { .xleft 240; .ytop 64; .width 120; .height 16; .maxchars 12; }\n"
    "  child checkbox Check { .text \"Paid\"; .xleft 240; .ytop 112; .width 100; .height 16; }\n"
    "}\n"
    "window Other { .xleft 2; .ytop 1; .width 200; .height 100; .title \"Other\"; }\n"
    "default pushbutton { .width 64; }\n";

// The grid of the dialog's children.
constexpr int kGridX = 8;
constexpr int kGridY = 16;

// Records statuses and beeps as the status bar and the speaker would.
class RecordingWinNotify : public DlgWinNotify {
 public:
  using DlgWinNotify::DlgWinNotify;
  std::vector<std::string> statuses;
  bool Has(const std::string& s) const {
    for (const std::string& x : statuses)
      if (x == s) return true;
    return false;
  }

 protected:
  void ShowStatus(const char* text, bool error) override {
    statuses.push_back(std::string(error ? "error: " : "status: ") + (text ? text : ""));
  }
};

class BeepingSink : public RecordingSink {
 public:
  void beep(unsigned) override { ++beeps; }
  int beeps = 0;
};

class DlgWinTest : public DlgDocTest {
 protected:
  void SetUp() override {
    DlgDocTest::SetUp();
    designer.SetNotify(&win_notify);
    Fw_TestQApp();
    Shell_SetSink(&beeping);
    app = std::make_unique<FwApp>();
    main = new FwMainFrame;
    app->SetMainFrame(main);
    main->resize(1100, 800);
    main->show();
    windows = std::make_unique<DlgWindows>(app.get(), designer, &win_notify);
    plugin = LoadPlugin(PLUGPANE_MODULE, PLUGPANE_CFG, "plugpane");
    ASSERT_NE(plugin, nullptr);
    path = Write("dlg/orders.idm", kDialog);
    ASSERT_TRUE(windows->OpenFile(path.c_str())) << beeping.all();
    view = ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Anchor(), nullptr);
    ASSERT_NE(view->Anchor()->RootObject(), nullptr);
    model = view->Model();
    view->Frame()->resize(700, 500);
    // Positions on the dialog's 8 x 16 grid.
    DlgObject* dialog = view->Anchor()->RootObject();
    ASSERT_EQ(dialog->SetUnit(kGridX, kGridY), 1);
    for (DlgObject* c = dialog->GetHead(); c; c = c->Next()) c->SetFlags(c->Flags() | DLG_F_POS_UNITS);
    QApplication::processEvents();
  }
  void TearDown() override {
    delete main;
    QApplication::processEvents();
    app.reset();
    windows.reset();
    Shell_SetSink(&sink);
    DlgDocTest::TearDown();
  }

  CDlgEditView* ActiveView() {
    auto* f = dynamic_cast<FwChildFrame*>(main->MdiArea()->activeSubWindow());
    if (!f) {
      const auto list = main->MdiArea()->subWindowList();
      if (list.isEmpty()) return nullptr;
      f = dynamic_cast<FwChildFrame*>(list.last());
    }
    return f ? dynamic_cast<CDlgEditView*>(f->View(0)) : nullptr;
  }
  CDlgEditDoc* Model() { return model; }
  DlgObject* Find(const char* p) { return Model()->FindObject(p); }
  // The property grid of `obj`, opened as Edit > Properties opens it after
  // a click on the object, with every group expanded; null when it fails.
  CDlgPropView* GridOf(DlgObject* obj) {
    Click(Inside(obj));
    if (!Route(ID_DLG_EDIT_PROPERTIES)) return nullptr;
    QApplication::processEvents();  // the grid's window takes its place
    CDlgPropView* grid = windows->Grid();
    if (grid)
      for (int r = 0; r < grid->Rows().Count(); ++r)
        if (grid->Rows().IsGroupRow(r) && !grid->Rows().IsExpanded(r)) grid->Rows().Expand(r, true);
    return grid;
  }
  // The text of the value that a grid row shows, as the object holds it now.
  static std::string RowText(CDlgPropView* grid, int row, DlgObject* obj) {
    int mark = 0;
    return CDlgEditDoc::GetPropText(obj, grid->Rows().Row(row)->PropDef(), &mark);
  }
  // An object's rectangle on the canvas of a view.
  QRect RectOf(DlgObject* obj, CDlgEditView* v = nullptr) {
    v = v ? v : view;
    DlgContextBracket bracket(v->Anchor(), v->Canvas());
    return DlgQt_Rect(obj->GetCanvasRect());
  }
  QPoint Inside(DlgObject* obj) { return RectOf(obj).topLeft() + QPoint(3, 3); }
  bool Selected(DlgObject* obj) { return obj->Tracker() != nullptr; }
  DlgObject* Primary() { return view->Canvas()->Primary(); }
  void Click(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(view, Qt::LeftButton, keys, at);
  }
  // A press, moves in steps to `to`, and the release.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(view, Qt::LeftButton, keys, from);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(view, from + (to - from) * i / steps);
    QTest::mouseRelease(view, Qt::LeftButton, keys, to);
  }
  QImage Grab() {
    QApplication::processEvents();
    return view->grab().toImage();
  }
  bool Route(int id) { return app->RouteCommand(id); }

  BeepingSink beeping;
  RecordingWinNotify win_notify{designer};
  std::unique_ptr<FwApp> app;
  FwMainFrame* main = nullptr;
  std::unique_ptr<DlgWindows> windows;
  PluginID* plugin = nullptr;
  std::string path;
  CDlgEditView* view = nullptr;
  CDlgEditDoc* model = nullptr;
};

// ----------------------------------------------------------------- selection

TEST_F(DlgWinTest, ClicksSelectWithShiftCtrlAndAlt) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* cancel = Find("Main.Cancel");
  DlgObject* box = Find("Main.Box");
  DlgObject* label = Find("Main.Box.Label");
  Click(Inside(ok));
  EXPECT_TRUE(Selected(ok));
  EXPECT_EQ(Primary(), ok);
  Click(Inside(cancel));
  EXPECT_FALSE(Selected(ok));
  EXPECT_EQ(Primary(), cancel);
  // Shift selects everything between the first selected and the clicked.
  Click(Inside(ok), Qt::ShiftModifier);
  EXPECT_TRUE(Selected(ok));
  EXPECT_TRUE(Selected(cancel));
  // Ctrl on a selected object deselects only it.
  Click(Inside(ok), Qt::ControlModifier);
  EXPECT_FALSE(Selected(ok));
  EXPECT_TRUE(Selected(cancel));
  // Alt takes the parent.
  Click(Inside(label), Qt::AltModifier);
  EXPECT_TRUE(Selected(box));
  EXPECT_FALSE(Selected(label));
  EXPECT_FALSE(Selected(cancel));
  // Esc clears the selection.
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(Primary(), nullptr);
}

TEST_F(DlgWinTest, ABandSelectsWhatLiesInsideAndAOnePixelBandIsAClick) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* cancel = Find("Main.Cancel");
  const QRect both = RectOf(ok).united(RectOf(cancel)).adjusted(-2, -2, 2, 2);
  Drag(both.topLeft(), both.bottomRight());
  EXPECT_TRUE(Selected(ok));
  EXPECT_TRUE(Selected(cancel));
  EXPECT_FALSE(Selected(Find("Main.Box")));
  // A band of one pixel on the label acts as a click on it.
  DlgObject* label = Find("Main.Box.Label");
  Drag(Inside(label), Inside(label) + QPoint(1, 1));
  EXPECT_TRUE(Selected(label));
  EXPECT_FALSE(Selected(ok));
}

// --------------------------------------------------------------------- drags

TEST_F(DlgWinTest, SmallMovesAreClicksADragSnapsAndUndoesInOneStep) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* main_obj = Find("Main");
  Click(Inside(ok));
  const QRect before = RectOf(ok);
  const bool could_undo = Model()->Root().CanUndo();
  // Two pixels: a click.
  Drag(Inside(ok), Inside(ok) + QPoint(2, 2));
  EXPECT_EQ(RectOf(ok), before);
  EXPECT_EQ(Model()->Root().CanUndo(), could_undo);
  EXPECT_FALSE(Model()->IsModified());
  // A real drag lands on the parent's grid.
  Drag(Inside(ok), Inside(ok) + QPoint(21, 35));
  const QRect after = RectOf(ok);
  EXPECT_NE(after, before);
  const QRect parent = RectOf(main_obj);
  EXPECT_EQ((after.left() - parent.left()) % kGridX, 0);
  EXPECT_EQ((after.top() - parent.top()) % kGridY, 0);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(Model()->IsModified());
  EXPECT_FALSE(view->DragLayersShown());
  // One undo puts it back.
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(RectOf(ok), before);
  EXPECT_TRUE(win_notify.Has("status: Undo completed."));
}

TEST_F(DlgWinTest, ADragStopsAtTheDialogsLimit) {
  DlgObject* ok = Find("Main.Ok");
  const QRect limit = RectOf(Find("Main"));
  Click(Inside(ok));
  Drag(Inside(ok), Inside(ok) - QPoint(400, 400));
  EXPECT_EQ(RectOf(ok).topLeft(), limit.topLeft());
}

TEST_F(DlgWinTest, ADragShowsLayersWhileTheMouseMoves) {
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Inside(ok));
  QTest::mouseMove(view, Inside(ok) + QPoint(20, 20));
  EXPECT_TRUE(view->DragLayersShown());
  QTest::mouseMove(view, Inside(ok) + QPoint(40, 20));
  EXPECT_TRUE(view->DragLayersShown());
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Inside(ok) + QPoint(40, 20));
  EXPECT_FALSE(view->DragLayersShown());
}

// Each step of a drag repaints what it moved: the window the screen shows
// (the steps' repaints over one another) is the canvas painted whole at
// that moment, with no trace of the places the selection left.
TEST_F(DlgWinTest, ADragLeavesNoTrailOnTheScreen) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main, vtest::kEventWaitMs));
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  const QPoint from = Inside(ok);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
  for (const QPoint by : {QPoint(20, 20), QPoint(40, 24), QPoint(36, 60), QPoint(-8, 44), QPoint(-30, 10)}) {
    SCOPED_TRACE(by.x());
    QTest::mouseMove(view, from + by);
    QApplication::processEvents();
    ASSERT_TRUE(view->DragLayersShown());
    const QRect canvas = view->CanvasRect();
    const QImage whole = view->grab(canvas).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = view->mapToGlobal(canvas.topLeft()) - main->screen()->geometry().topLeft();
    const QImage shown = main->screen()
                             ->grabWindow(0, at.x(), at.y(), canvas.width(), canvas.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), canvas.size());
    ASSERT_EQ(whole.size(), canvas.size());
    int differ = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) differ += shown.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels on the screen unlike the canvas painted whole";
  }
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, 10));
}

// Undo while the button is held on a new object takes the object away: the
// release neither selects nor moves it, and the next edit (a number in the
// status bar's X field) works on what is there. Also for a drag under way
// and a handle held.
TEST_F(DlgWinTest, AnUndoWhileTheButtonIsHeldEndsWhatThePressBegan) {
  DlgObject* tmpl = Model()->FindObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  enum class Held { Click, Drag, Handle };
  for (Held held : {Held::Click, Held::Drag, Held::Handle}) {
    SCOPED_TRACE(static_cast<int>(held));
    DlgPick_Set(tmpl);
    Click(RectOf(Find("Main")).topLeft() + QPoint(300, 150));
    DlgObject* fresh = Find("Main.Untitled1");
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(Primary(), fresh);
    const QPoint at = held == Held::Handle
                          ? dynamic_cast<DlgTracker*>(fresh->Tracker())->HandleBox(DLG_HANDLE_RIGHT).center()
                          : Inside(fresh);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    if (held != Held::Click) QTest::mouseMove(view, at + QPoint(24, 16));
    ASSERT_TRUE(Route(ID_EDIT_UNDO));
    EXPECT_EQ(Find("Main.Untitled1"), nullptr);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, held == Held::Click ? at : at + QPoint(24, 16));
    EXPECT_EQ(view->MouseMode(), DlgMouseMode::None);
    EXPECT_FALSE(view->DragLayersShown());
    EXPECT_EQ(Primary(), nullptr);
    // The X field's number goes to the object selected now.
    DlgObject* ok = Find("Main.Ok");
    Click(Inside(ok));
    view->Canvas()->SetCoord(5, 0);
    EXPECT_EQ(ok->GetX(), 5);
    ASSERT_TRUE(Route(ID_EDIT_UNDO));
  }
}

// -------------------------------------------------------------------- resize

// A number typed into the status bar while a handle is held is an edit of
// its own: the resize ends, its release changes nothing, and one undo and
// one redo give the dialog before and after the number (the release once
// recorded a resize from the rectangle the press saw, which the undo then
// put back over the number).
TEST_F(DlgWinTest, ANumberTypedWhileAHandleIsHeldEndsTheResize) {
  DlgObject* entry = Find("Main.Entry");
  Click(Inside(entry));
  auto* t = dynamic_cast<DlgTracker*>(entry->Tracker());
  ASSERT_NE(t, nullptr);
  const QRect before = RectOf(entry);
  const int32_t y = entry->GetY();
  const QPoint handle = t->HandleBox(DLG_HANDLE_RIGHT).center();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, handle);
  QTest::mouseMove(view, handle + QPoint(40, 0));
  ASSERT_EQ(view->MouseMode(), DlgMouseMode::Resize);
  view->Canvas()->SetCoord(y + 2, 1);
  EXPECT_EQ(view->MouseMode(), DlgMouseMode::None);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, handle + QPoint(40, 0));
  const QRect typed = RectOf(entry);
  EXPECT_EQ(entry->GetY(), y + 2);
  EXPECT_EQ(typed.width(), before.width());
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(RectOf(entry), before);
  ASSERT_TRUE(Route(ID_EDIT_REDO));
  EXPECT_EQ(RectOf(entry), typed);
}

TEST_F(DlgWinTest, AHandleResizeSnapsAndEscRecordsNothing) {
  DlgObject* entry = Find("Main.Entry");
  Click(Inside(entry));
  auto* t = dynamic_cast<DlgTracker*>(entry->Tracker());
  ASSERT_NE(t, nullptr);
  const QRect before = RectOf(entry);
  const QPoint handle = t->HandleBox(DLG_HANDLE_LEFT).center();
  // Escape during the drag of a handle cancels it.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, handle);
  QTest::mouseMove(view, handle - QPoint(30, 0));
  EXPECT_EQ(view->MouseMode(), DlgMouseMode::Resize);
  QTest::keyClick(view, Qt::Key_Escape);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, handle - QPoint(30, 0));
  EXPECT_EQ(RectOf(entry), before);
  EXPECT_FALSE(Model()->IsModified());
  // A resize by the left handle puts the left edge on the parent's grid and
  // keeps the right edge.
  Drag(handle, handle - QPoint(29, 0));
  const QRect after = RectOf(entry);
  EXPECT_EQ(after.right(), before.right());
  EXPECT_GT(after.width(), before.width());
  EXPECT_EQ((after.left() - RectOf(Find("Main")).left()) % kGridX, 0);
  EXPECT_TRUE(Model()->IsModified());
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(RectOf(entry), before);
}

// A press and release on a handle without a move is no resize: a group
// whose label was typed to stick out of it keeps its size (the label once
// pushed its edge out, far past the dialog).
TEST_F(DlgWinTest, AHandleClickedWithoutAMoveResizesNothing) {
  DlgObject* label = Find("Main.Box.Label");
  DlgObject* box = Find("Main.Box");
  Click(Inside(label));
  ASSERT_TRUE(Selected(label));
  view->Canvas()->SetCoord(400, 0);
  ASSERT_GT(label->Rect().right, box->Rect().Width());
  Click(RectOf(box).topLeft() + QPoint(150, 100));
  ASSERT_TRUE(Selected(box));
  auto* t = dynamic_cast<DlgTracker*>(box->Tracker());
  ASSERT_NE(t, nullptr);
  const QRect before = RectOf(box);
  const QPoint handle = t->HandleBox(DLG_HANDLE_TOP_RIGHT).center();
  QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, handle);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, handle);
  EXPECT_EQ(RectOf(box), before);
}

// The dialog clicked on an empty part, and a group holding a label, dragged
// by their right and bottom handles: both grow and keep their children.
TEST_F(DlgWinTest, HandlesOfADialogOrAGroupWithChildrenResizeIt) {
  struct Case {
    const char* object;
    QPoint empty_spot;  // where a click selects it, from its top left
    int handle;
    QPoint by;
  };
  const Case cases[] = {
      {"Main", {380, 240}, DLG_HANDLE_RIGHT, {24, 0}},
      {"Main", {380, 240}, DLG_HANDLE_BOTTOM, {0, 32}},
      {"Main.Box", {150, 100}, DLG_HANDLE_BOTTOM_RIGHT, {40, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " handle " + std::to_string(c.handle));
    DlgObject* obj = Find(c.object);
    DlgObject* label = Find("Main.Box.Label");
    Click(RectOf(obj).topLeft() + c.empty_spot);
    ASSERT_TRUE(Selected(obj));
    auto* t = dynamic_cast<DlgTracker*>(obj->Tracker());
    ASSERT_NE(t, nullptr);
    const QRect before = RectOf(obj);
    const QPoint label_at = RectOf(label).topLeft() - RectOf(Find("Main.Box")).topLeft();
    const QPoint handle = t->HandleBox(c.handle).center();
    Drag(handle, handle + c.by);
    const QRect after = RectOf(obj);
    EXPECT_EQ(after.topLeft(), before.topLeft());
    // The dialog's size snaps to its own 8 x 16 unit.
    EXPECT_GE(after.width(), before.width() - kGridX);
    EXPECT_GE(after.height(), before.height() - kGridY);
    EXPECT_NE(after, before);
    EXPECT_EQ(RectOf(label).topLeft() - RectOf(Find("Main.Box")).topLeft(), label_at);
  }
}

// The designer ends before the documents it opened (as the environment ends
// them): the fonts of a dialog's font table go back to the measurer that
// made them while it still lives, and the documents close later unharmed.
TEST_F(DlgWinTest, DocumentsOutlivingTheDesignerGiveBackTheirFontsFirst) {
  const size_t before = DlgQtFontMeasurer::LiveFonts();
  const std::string fonts = Write("dlg/fonts.idm",
                                  "font Fixed\n{\n  1: \"Courier\", 10;\n  2: \"Courier\", 12, bold;\n}\n"
                                  "window Main { .xleft 2; .ytop 1; .width 200; .height 100; .font Fixed;\n"
                                  "  child statictext Label { .text \"Hi\"; .xleft 8; .ytop 8; }\n}\n");
  ASSERT_TRUE(windows->OpenFile(fonts.c_str())) << beeping.all();
  CDlgEditView* fonts_view = ActiveView();
  ASSERT_NE(fonts_view, nullptr);
  ASSERT_GT(DlgQtFontMeasurer::LiveFonts(), before);
  DlgFontTable& table = fonts_view->Model()->Root().Fonts();
  ASSERT_NE(table.head, nullptr);
  const int32_t width = table.CharWidth(table.head->Id());
  windows.reset();
  EXPECT_EQ(DlgQtFontMeasurer::LiveFonts(), 0u);
  // The table measures on without the measurer; what it measured stays.
  EXPECT_EQ(table.CharWidth(table.head->Id()), width);
  font_info more{};
  more.text = "14.Courier";
  EXPECT_NE(table.AddFont(&more, false), nullptr);
  EXPECT_EQ(DlgQtFontMeasurer::LiveFonts(), 0u);
}

// ------------------------------------------------------------------ pictures

TEST_F(DlgWinTest, ThePictureFollowsTheModel) {
  DlgObject* main_obj = Find("Main");
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  const QImage img = Grab();
  const QRect r = RectOf(main_obj);
  // The caption bar above the dialog is grey.
  const QPoint caption(r.center().x() + r.width() / 4, r.top() - CDlgEditView::CaptionHeight() / 2);
  EXPECT_EQ(img.pixelColor(caption), QColor(128, 128, 128));
  // White around the dialog's frame.
  EXPECT_EQ(img.pixelColor(r.right() + 20, r.center().y()), QColor(Qt::white));
  // Handles only on the primary selection: the box right of it is black.
  auto* t = dynamic_cast<DlgTracker*>(ok->Tracker());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(img.pixelColor(t->HandleBox(DLG_HANDLE_RIGHT).center()), QColor(Qt::black));
  // Shift-select Cancel: Ok keeps only its border.
  Click(Inside(Find("Main.Cancel")), Qt::ShiftModifier);
  const QImage img2 = Grab();
  EXPECT_NE(img2.pixelColor(t->HandleBox(DLG_HANDLE_RIGHT).center()), QColor(Qt::black));
  // No control window is ever visible.
  for (QWidget* w : DlgCtrl_Parent()->findChildren<QWidget*>()) EXPECT_FALSE(w->isVisible());
  EXPECT_GT(DlgCtrl_Count(), 0);
}

// A control larger than the window is drawn by its visible part (the whole
// of it once went through an image of its size: with a size typed in the
// thousands, each paint took seconds and gigabytes): what shows is the
// control's own picture at that place.
TEST_F(DlgWinTest, ALargeControlIsDrawnByItsVisiblePart) {
  DlgObject* ok = Find("Main.Ok");
  Click(RectOf(Find("Main")).topLeft() + QPoint(380, 240));
  view->Canvas()->SetCoord(1000, 2);
  view->Canvas()->SetCoord(1000, 3);
  Click(Inside(ok));
  view->Canvas()->SetCoord(200, 2);
  view->Canvas()->SetCoord(100, 3);
  Click(RectOf(Find("Main.Box")).topLeft() + QPoint(150, 100));  // no handles on the button
  const QRect r = RectOf(ok);
  ASSERT_GT(r.width(), view->width());
  ASSERT_GT(r.height(), view->height());
  const QImage img = Grab();
  QImage whole(r.size(), QImage::Format_ARGB32_Premultiplied);
  whole.fill(QColor::fromRgb(kDlgFaceColour));
  DlgCtrl_Window(ok)->render(&whole, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  // Its top edge left of Cancel (drawn over it) and its left edge above Box.
  const int right = RectOf(Find("Main.Cancel")).left() - r.left();
  const int bottom = RectOf(Find("Main.Box")).top() - r.top();
  for (const QPoint at :
       {QPoint(0, 0), QPoint(right / 2, 2), QPoint(right - 1, 1), QPoint(1, bottom / 2), QPoint(2, bottom - 1)})
    EXPECT_EQ(QColor(img.pixel(r.topLeft() + at)), QColor(whole.pixel(at))) << at.x() << "," << at.y();
}

// The controls show on the screen as in a grab: the text of a button is
// there in the window the screen shows, not only in a picture taken apart.
TEST_F(DlgWinTest, ControlsShowOnTheScreen) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main, vtest::kEventWaitMs));
  view->repaint();
  QApplication::processEvents();
  const QImage screen = main->screen()->grabWindow(0).toImage();
  ASSERT_FALSE(screen.isNull());
  for (const char* object : {"Main.Ok", "Main.Box.Label"}) {
    SCOPED_TRACE(object);
    const QRect r = RectOf(Find(object)).translated(view->mapToGlobal(QPoint(0, 0)));
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(screen.pixel(x - main->screen()->geometry().left(), y - main->screen()->geometry().top())) < 100)
          ++dark;
    EXPECT_GT(dark, 5) << "the control's text is drawn";
  }
}

TEST_F(DlgWinTest, APlaceholderIsALightGreyBoxAndAttachmentsShowTriangles) {
  DlgObject* label = Find("Main.Box.Label");
  label->SetText("");
  label->SetFlags(label->Flags() | DLG_F_PLACEHOLDER | 0x2u);  // attached at both sides
  Click(Inside(label));
  const QImage img = Grab();
  const QRect r = RectOf(label);
  EXPECT_EQ(img.pixelColor(r.center()), QColor(192, 192, 192));
  auto* t = dynamic_cast<DlgTracker*>(label->Tracker());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(img.pixelColor(t->HandleBox(DLG_HANDLE_LEFT).center()), QColor(0, 0, 192));
  EXPECT_EQ(img.pixelColor(t->HandleBox(DLG_HANDLE_RIGHT).center()), QColor(0, 0, 192));
}

// ----------------------------------------------------- keys and context menu

TEST_F(DlgWinTest, DeleteRemovesTheSelectionOrBeeps) {
  Click(Inside(Find("Main.Cancel")));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Find("Main.Cancel"), nullptr);
  const int beeps = beeping.beeps;
  QTest::keyClick(view, Qt::Key_Delete);  // nothing selected
  EXPECT_EQ(beeping.beeps, beeps + 1);
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_NE(Find("Main.Cancel"), nullptr);
}

TEST_F(DlgWinTest, TheContextMenuHoldsTheDesignersEntries) {
  Click(Inside(Find("Main.Ok")));
  QStringList texts;
  QTimer::singleShot(0, [&] {
    if (QMenu* m = view->OpenMenu()) {
      for (QAction* a : m->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
      m->close();
    }
  });
  QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
  const QStringList expected = {"&Undo\tCtrl+Z",
                                "&Redo\tCtrl+Y",
                                "-",
                                "Cu&t\tCtrl+X",
                                "&Copy\tCtrl+C",
                                "&Paste\tCtrl+V",
                                "&Delete\tDel",
                                "Select A&ll\tCtrl+A",
                                "De&select All\tEsc",
                                "-",
                                "&Visible\tAlt+V",
                                "-",
                                "&Object Properties...\tEnter",
                                "Dialog Prop&erties...\tAlt+Enter",
                                "-",
                                "Object P&alette...\tAlt+P"};
  EXPECT_EQ(texts, expected);
}

// The keys the context menu names work on the canvas: Enter opens the grid
// on the selection, Alt+V toggles its visibility (not the View menu), Alt+P
// opens the palette; without a selection Enter does nothing.
TEST_F(DlgWinTest, TheKeysTheContextMenuNamesRunTheirCommands) {
  QTest::keyClick(view, Qt::Key_Escape);
  QTest::keyClick(view, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(windows->Grid(), nullptr);

  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  QTest::keyClick(view, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(windows->Grid(), nullptr);
  const bool shown = ok->HasFlag(DLG_F_SHOWN);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_V, Qt::AltModifier);
  EXPECT_NE(ok->HasFlag(DLG_F_SHOWN), shown);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // no menu opened
  QTest::keyClick(view, Qt::Key_P, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_NE(windows->Palette(), nullptr);
}

// ------------------------------------------------------ frames and captions

TEST_F(DlgWinTest, CaptionsNumberWindowsPerDialogAndMarkChanges) {
  FwChildFrame* first = view->Frame();
  EXPECT_EQ(app->Windows().Window<CDlgEditFrame>().data(), first);
  EXPECT_EQ(first->windowTitle().toStdString(), "orders.idm [Main]");
  ASSERT_TRUE(Route(ID_WINDOW_NEW));
  QApplication::processEvents();
  CDlgEditView* second = ActiveView();
  ASSERT_NE(second, view);
  EXPECT_EQ(second->Anchor(), view->Anchor());
  EXPECT_EQ(second->Frame()->windowTitle().toStdString(), "orders.idm [Main]:2");
  EXPECT_EQ(first->windowTitle().toStdString(), "orders.idm [Main]:1");
  view->setFocus();
  Click(Inside(Find("Main.Cancel")));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(first->windowTitle().toStdString(), "orders.idm [Main]:1 *");
  EXPECT_EQ(second->Frame()->windowTitle().toStdString(), "orders.idm [Main]:2 *");
  EXPECT_EQ(CDlgEditFrame::Caption("Dialog1", nullptr, 0, false), "Dialog1 [Untitled]");
}

// The areas a window repaints.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
  QRegion painted;
};

// A move in the second window of a dialog repaints the first window's
// selection with its handles, which lie outside the object.
TEST_F(DlgWinTest, AMoveInAnotherWindowRepaintsTheSelectionWithItsHandles) {
  main->resize(1500, 700);
  ASSERT_TRUE(Route(ID_WINDOW_NEW));
  QApplication::processEvents();
  CDlgEditView* second = ActiveView();
  ASSERT_NE(second, view);
  view->Frame()->move(0, 0);
  second->Frame()->move(720, 0);
  second->Frame()->resize(700, 500);
  QApplication::processEvents();
  DlgObject* ok = Find("Main.Ok");
  const QPoint from = RectOf(ok, second).topLeft() + QPoint(3, 3);
  QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, from);
  QApplication::processEvents();
  ASSERT_TRUE(Selected(ok));
  PaintRecorder recorder;
  view->installEventFilter(&recorder);
  const QPoint to = from + QPoint(4 * kGridX, 2 * kGridY);
  QTest::mousePress(second, Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(second, from + (to - from) * i / 4);
  QTest::mouseRelease(second, Qt::LeftButton, Qt::NoModifier, to);
  QApplication::processEvents();
  view->removeEventFilter(&recorder);
  ASSERT_NE(RectOf(ok).topLeft() + QPoint(3, 3), from);  // it moved
  const int h = DlgTracker::kHandleSize;
  const QRect with_handles = RectOf(ok).adjusted(-h, -h, h, h) & view->CanvasRect();
  EXPECT_EQ(recorder.painted.intersected(with_handles), QRegion(with_handles));
}

TEST_F(DlgWinTest, ClosingAModifiedDialogAsksYesNoCancel) {
  Click(Inside(Find("Main.Cancel")));
  QTest::keyClick(view, Qt::Key_Delete);
  FwChildFrame* frame = view->Frame();
  beeping.answer = SHELL_IDCANCEL;
  frame->close();
  QApplication::processEvents();
  EXPECT_TRUE(frame->isVisible());
  ASSERT_FALSE(beeping.boxes.empty());
  EXPECT_NE(beeping.boxes.back().find("Save changes to"), std::string::npos);
  // Yes saves, and the window goes; so does the palette that showed the
  // document.
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  ASSERT_NE(windows->Palette(), nullptr);
  beeping.answer = SHELL_IDYES;
  frame->close();
  QApplication::processEvents();
  EXPECT_EQ(ActiveView(), nullptr);
  EXPECT_EQ(windows->Palette(), nullptr);
  EXPECT_EQ(Slurp(path).find("Cancel"), std::string::npos);
}

TEST_F(DlgWinTest, DeletingTheRootAsksClosesItsViewsAndUndoBringsThemBack) {
  CDlgDocWin* doc = dynamic_cast<CDlgDocWin*>(view->Document());
  CDlgEditView* other = doc->ActivateAnchorView(Find("Other")->Anchor(), true);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, view);
  view->setFocus();
  ASSERT_TRUE(Route(ID_WINDOW_NEW));  // two frames show Main
  QApplication::processEvents();
  view->setFocus();
  DlgObject* dialog = Find("Main");
  const QRect r = RectOf(dialog);
  Click(QPoint(r.right() - 4, r.bottom() - 4));
  ASSERT_EQ(Primary(), dialog);
  // No keeps the dialog.
  beeping.answer = SHELL_IDNO;
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_NE(beeping.all().find("You are about to delete the dialog Main\nand all its children."), std::string::npos);
  EXPECT_EQ(Find("Main"), dialog);
  beeping.answer = SHELL_IDYES;
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->MdiArea()->subWindowList().size() == 1; }, vtest::kEventWaitMs));
  EXPECT_EQ(Find("Main"), nullptr);
  EXPECT_TRUE(Model()->IsModified());
  // One undo brings the dialog back in a window of its own.
  other->setFocus();
  view = other;
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  QApplication::processEvents();
  ASSERT_NE(Find("Main"), nullptr);
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
}

// A dialog deleted from a file that holds another one, when it had the
// file's only window: the file stays open in a window on the other dialog,
// nothing is asked but the deletion itself, every other edit stays, and
// undo brings the dialog back. The file's only dialog is not deleted.
TEST_F(DlgWinTest, DeletingOneOfTwoDialogsKeepsTheFileOpenAndUndoable) {
  ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1);
  Click(Inside(Find("Main.Cancel")));
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(Find("Main.Cancel"), nullptr);
  DlgObject* other = Find("Other");
  ASSERT_NE(other, nullptr);
  // An edit of the other dialog, kept below.
  Model()->ToggleVisible(other);
  auto visible = [&] {
    const DlgPropValue* v = Find("Other")->Props().FindByName("visible", -1);
    return v && v->Val().type == VAL_INT ? v->Val().data.num : -1;
  };
  const int32_t other_visible = visible();
  ASSERT_NE(other_visible, -1);
  DlgObject* dialog = Find("Main");
  const QRect r = RectOf(dialog);
  Click(QPoint(r.right() - 4, r.bottom() - 4));
  ASSERT_EQ(Primary(), dialog);
  beeping.answer = SHELL_IDYES;
  beeping.boxes.clear();
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Find("Main") == nullptr; }, vtest::kEventWaitMs));
  QApplication::processEvents();
  ASSERT_EQ(beeping.boxes.size(), 1u) << beeping.all();
  EXPECT_NE(beeping.boxes[0].find("You are about to delete the dialog Main"), std::string::npos);
  ASSERT_EQ(designer.Documents().size(), 1u);
  ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1);
  view = ActiveView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Anchor(), nullptr);
  EXPECT_EQ(view->Anchor()->RootObject(), Find("Other"));
  EXPECT_EQ(visible(), other_visible);
  EXPECT_TRUE(Model()->IsModified());
  // The only dialog left is not deleted: no question, a message.
  const QRect ro = RectOf(Find("Other"));
  Click(QPoint(ro.right() - 4, ro.bottom() - 4));
  ASSERT_EQ(Primary(), Find("Other"));
  const int beeps = beeping.beeps;
  QTest::keyClick(view, Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(beeping.boxes.size(), 1u) << beeping.all();
  EXPECT_TRUE(win_notify.Has("error: Unable to delete the dialog Other: it is the only dialog of the file."));
  EXPECT_EQ(beeping.beeps, beeps + 1);
  EXPECT_NE(Find("Other"), nullptr);
  // One undo brings Main back in a window of its own, the earlier edit
  // still made; the next undo takes that edit back.
  view->setFocus();
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  QApplication::processEvents();
  ASSERT_NE(Find("Main"), nullptr);
  EXPECT_EQ(Find("Main.Cancel"), nullptr);
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
  view = ActiveView();
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_NE(visible(), other_visible);
}

// Keys typed into the grid's drop-down editor stay there: Ctrl+A neither
// ends the edit nor selects every object of the dialog.
TEST_F(DlgWinTest, KeysOfAnOpenDropDownEditorStayInIt) {
  // Ctrl+A is the main window's Select All, as the environment's menu has it.
  static const FwCommandRow kSelectAll[] = {fw_command(ID_EDIT_SELECT_ALL, "Select A&ll", "Select All", "Ctrl+A")};
  app->Commands().AddRows(0, kSelectAll, {});
  main->activateWindow();
  QApplication::setActiveWindow(main);
  DlgObject* check = Find("Main.Check");
  CDlgPropView* grid = GridOf(check);
  ASSERT_NE(grid, nullptr);
  const int row = grid->Rows().FindRow("active");
  ASSERT_GE(row, 0);
  grid->BeginEdit(row);
  QComboBox* combo = grid->ComboBox();
  ASSERT_NE(combo, nullptr);
  combo->setFocus();
  QApplication::processEvents();
  QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(grid->ComboBox(), combo);
  EXPECT_TRUE(Selected(check));
  EXPECT_FALSE(Selected(Find("Main.Ok")));
  // Without an editor the key is the designer's again.
  QTest::keyClick(combo, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(grid->ComboBox(), nullptr);
  view->setFocus();
  QApplication::processEvents();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Selected(Find("Main.Ok")));
}

TEST_F(DlgWinTest, HostileFilesShowTheirMessageAndLeaveNoDocument) {
  const int frames = static_cast<int>(main->MdiArea()->subWindowList().size());
  const size_t docs = designer.Documents().size();
  const std::string cases[] = {
      std::string("window W\n{\n  .width 99999999999999999999;\n"),
      std::string("window W { child pushbutton B { .xleft \"\x01\x02"),
      std::string("\xff\xfe\x00\x00window", 10),
  };
  int n = 0;
  for (const std::string& text : cases) {
    const std::string bad = Write("dlg/bad" + std::to_string(n++) + ".idm", text);
    const size_t boxes = beeping.boxes.size();
    EXPECT_FALSE(windows->OpenFile(bad.c_str())) << text;
    EXPECT_GT(beeping.boxes.size(), boxes) << text;
    EXPECT_EQ(static_cast<int>(main->MdiArea()->subWindowList().size()), frames);
    EXPECT_EQ(designer.Documents().size(), docs);
  }
}

TEST_F(DlgWinTest, HostileGeometryIsClampedAndLayersStayWithinTheCanvas) {
  DlgObject* dialog = Find("Main");
  {
    DlgContextBracket bracket(view->Anchor(), view->Canvas());
    dialog->SetGeometry(0, 0, DLG_COORD_MAX, DLG_COORD_MAX);
  }
  view->RecalcLayout();
  const QSize area = view->DialogArea();
  EXPECT_GT(area.width(), 0);
  EXPECT_GT(area.height(), 0);
  EXPECT_FALSE(Grab().isNull());
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Inside(ok));
  QTest::mouseMove(view, Inside(ok) + QPoint(40, 40));
  ASSERT_TRUE(view->DragLayersShown());
  EXPECT_LE(view->DragLayersSize().width(), view->width());
  EXPECT_LE(view->DragLayersSize().height(), view->height());
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Inside(ok) + QPoint(40, 40));
}

// The palette and the grid keep their place in the main frame's bar
// layout: the first time they take their own widths (the grid on the
// right), and widths the user gave them come back in the next session.
TEST_F(DlgWinTest, ThePaletteAndTheGridTakeTheirKeptPlace) {
  Click(Inside(Find("Main.Ok")));
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  ASSERT_TRUE(Route(ID_DLG_EDIT_PROPERTIES));
  QApplication::processEvents();
  QPointer<CDlgPaletteFrame> palette = app->Windows().Window<CDlgPaletteFrame>();
  QPointer<CDlgPropFrame> grid = app->Windows().Window<CDlgPropFrame>();
  ASSERT_TRUE(palette && grid);
  EXPECT_EQ(main->dockWidgetArea(palette), Qt::LeftDockWidgetArea);
  EXPECT_EQ(main->dockWidgetArea(grid), Qt::RightDockWidgetArea);
  EXPECT_NEAR(palette->width(), CDlgPaletteView::kWidth, 4);

  main->resizeDocks({palette, grid}, {250, 300}, Qt::Horizontal);
  QApplication::processEvents();
  const int palette_width = palette->width(), grid_width = grid->width();
  EXPECT_NEAR(palette_width, 250, 4);
  const QByteArray layout = main->SaveLayout();
  delete palette.data();
  delete grid.data();
  QApplication::processEvents();
  ASSERT_TRUE(main->RestoreLayout(layout));

  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  ASSERT_TRUE(Route(ID_DLG_EDIT_PROPERTIES));
  QApplication::processEvents();
  palette = app->Windows().Window<CDlgPaletteFrame>();
  grid = app->Windows().Window<CDlgPropFrame>();
  ASSERT_TRUE(palette && grid);
  EXPECT_EQ(main->dockWidgetArea(grid), Qt::RightDockWidgetArea);
  EXPECT_EQ(palette->width(), palette_width);
  EXPECT_EQ(grid->width(), grid_width);
}

// A new designer window takes the size that shows its whole dialog, no
// more: no scroll bars and no margin beyond the dialog area.
TEST_F(DlgWinTest, ANewDesignerWindowFitsItsDialog) {
  const std::string small = Write("dlg/small.idm", "window Small { .xleft 2; .ytop 1; .width 240; .height 120; }\n");
  ASSERT_TRUE(windows->OpenFile(small.c_str()));
  QApplication::processEvents();
  CDlgEditView* v = ActiveView();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v, view);
  EXPECT_FALSE(v->HorizontalBar()->isVisible());
  EXPECT_FALSE(v->VerticalBar()->isVisible());
  EXPECT_EQ(v->CanvasRect().size(), v->DialogArea());
}

// The grid draws its groups' boxes where the Variables view puts them (the
// list views' one tree painting), and a click on the box expands the
// group.
TEST_F(DlgWinTest, AGroupsBoxIsDrawnWhereAClickExpandsIt) {
  Click(Inside(Find("Main.Ok")));
  ASSERT_TRUE(Route(ID_DLG_EDIT_PROPERTIES));
  QApplication::processEvents();
  CDlgPropView* grid = windows->Grid();
  ASSERT_NE(grid, nullptr);
  int row = -1;
  for (int r = 0; r < grid->Rows().Count() && row < 0; ++r)
    if (grid->Rows().IsGroupRow(r) && !grid->Rows().IsExpanded(r)) row = r;
  ASSERT_GE(row, 0);
  const QRect cell = grid->RowRect(row).adjusted(2, 2, -2, -2);
  const int mid = cell.top() + cell.height() / 2;
  const int centre = cell.left() + ITEMLIST_BOX_SIZE / 2;
  const QImage img = grid->grab().toImage();
  EXPECT_EQ(img.pixelColor(centre - ITEMLIST_BOX_SIZE / 2, mid), QColor(Qt::black)) << "the box's left side";
  EXPECT_EQ(img.pixelColor(centre, mid), QColor(Qt::black)) << "the box's minus stroke";
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(centre, mid));
  EXPECT_TRUE(grid->Rows().IsExpanded(row));
}

TEST_F(DlgWinTest, ANamedConstantIsChosenInAComboAndUndone) {
  DlgObject* check = Find("Main.Check");
  CDlgPropView* grid = GridOf(check);
  ASSERT_NE(grid, nullptr);
  const int row = grid->Rows().FindRow("active");
  ASSERT_GE(row, 0);
  const std::string before = RowText(grid, row, check);
  grid->BeginEdit(row);
  QComboBox* combo = grid->ComboBox();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo, CInPlaceEditCB::Current()) << "the environment's in-place combo box";
  const std::string after = before == "true" ? "false" : "true";
  const int other = combo->findText(QString::fromStdString(after));
  ASSERT_GE(other, 0);
  combo->setCurrentIndex(other);
  QTest::keyClick(combo, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(grid->ComboBox(), nullptr);
  EXPECT_EQ(RowText(grid, row, check), after);
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(RowText(grid, row, check), before);
  // Deleting the object the grid shows closes the grid.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(windows->Grid(), nullptr);
}

// An entry picked from the in-place combo's list with the mouse is taken
// as Enter takes it; a click elsewhere afterwards keeps it.
TEST_F(DlgWinTest, AnEntryPickedFromTheGridsListIsTaken) {
  DlgObject* check = Find("Main.Check");
  CDlgPropView* grid = GridOf(check);
  ASSERT_NE(grid, nullptr);
  const int row = grid->Rows().FindRow("active");
  ASSERT_GE(row, 0);
  const std::string before = RowText(grid, row, check);
  const std::string after = before == "true" ? "false" : "true";
  grid->BeginEdit(row);
  QComboBox* combo = grid->ComboBox();
  ASSERT_NE(combo, nullptr);
  const int other = combo->findText(QString::fromStdString(after));
  ASSERT_GE(other, 0);
  combo->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = combo->view();
  const QRect item = list->visualRect(list->model()->index(other, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  QApplication::processEvents();
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, grid->height() - 5));
  QApplication::processEvents();
  EXPECT_EQ(grid->ComboBox(), nullptr);
  EXPECT_EQ(RowText(grid, row, check), after);
  EXPECT_TRUE(Model()->IsModified());
}

// A click into the canvas while a value is being edited in the grid leaves
// the keyboard with the canvas: Delete then deletes the object clicked, and
// restores no property in the grid.
TEST_F(DlgWinTest, AClickIntoTheCanvasDuringAGridEditKeepsTheKeysThere) {
  main->activateWindow();
  QApplication::setActiveWindow(main);
  DlgObject* ok = Find("Main.Ok");
  CDlgPropView* grid = GridOf(ok);
  ASSERT_NE(grid, nullptr);
  const int row = grid->Rows().FindRow("text");
  ASSERT_GE(row, 0);
  auto text_of = [](DlgObject* obj) {
    DlgPropValue* v = obj->Props().FindByName("text", -1);
    return v && v->Val().type == VAL_TEXT ? std::string(v->Val().data.text) : std::string();
  };
  const std::string text = text_of(ok);
  ASSERT_FALSE(text.empty());
  grid->BeginEdit(row);
  ASSERT_NE(grid->EditBox(), nullptr);
  grid->EditBox()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), grid->EditBox());
  DlgObject* cancel = Find("Main.Cancel");
  Click(Inside(cancel));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), view);
  ASSERT_TRUE(Selected(cancel));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(Find("Main.Cancel"), nullptr);
  EXPECT_EQ(text_of(ok), text);
}

TEST_F(DlgWinTest, AScrolledCanvasMovesTheOriginAndClicksFollowIt) {
  view->Frame()->resize(260, 200);
  QApplication::processEvents();
  QScrollBar* h = view->HorizontalBar();
  QScrollBar* v = view->VerticalBar();
  ASSERT_TRUE(h->isVisible());
  ASSERT_TRUE(v->isVisible());
  // The ranges run to the dialog area less the page.
  EXPECT_EQ(h->maximum(), view->DialogArea().width() - view->CanvasRect().width());
  EXPECT_EQ(v->maximum(), view->DialogArea().height() - view->CanvasRect().height());
  DlgObject* entry = Find("Main.Entry");
  const QRect before = RectOf(entry);
  h->setValue(h->maximum());
  v->setValue(std::min(40, v->maximum()));
  ASSERT_GT(h->value(), 0);
  EXPECT_EQ(RectOf(entry), before.translated(-h->value(), -v->value()));
  Click(Inside(entry));
  EXPECT_EQ(Primary(), entry);
  // Scrolling to the end stops at the range.
  h->setValue(h->maximum() + 1000);
  EXPECT_EQ(h->value(), h->maximum());
}

// A check box whose file gives it no width is as wide as its box and its
// whole text in its own font need: nothing of "Hello" is cut off.
TEST_F(DlgWinTest, ACheckBoxWithoutAWidthShowsItsWholeText) {
  const std::string p = Write("dlg/tick.idm",
                              "window Ticks\n{\n  .width 300;\n  .height 100;\n"
                              "  child checkbox Tick { .text \"Hello\"; .xleft 8; .ytop 8; .height 20; }\n}\n");
  ASSERT_TRUE(windows->OpenFile(p.c_str())) << beeping.all();
  CDlgEditView* v = ActiveView();
  ASSERT_NE(v, nullptr);
  DlgObject* tick = v->Model()->FindObject("Ticks.Tick");
  ASSERT_NE(tick, nullptr);
  QCheckBox probe(QString::fromLatin1(tick->Text()));
  probe.setFont(DlgQt_ObjectFont(tick));
  EXPECT_GE(tick->Rect().Width(), probe.sizeHint().width());
}

// ------------------------------------------------------------------- palette

TEST_F(DlgWinTest, TwoDropsMakeUntitled1AndUntitled2AndAForeignDropIsRefused) {
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  CDlgPaletteView* palette = windows->Palette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->ShownRoot(), &Model()->Root());
  DlgObject* tmpl = Model()->FindObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  // A pick from the palette, then a press into the dialog, twice.
  for (int i = 0; i < 2; ++i) {
    DlgPick_Set(tmpl);
    Click(RectOf(Find("Main")).topLeft() + QPoint(300, 150 + 30 * i));
  }
  EXPECT_NE(Find("Main.Untitled1"), nullptr);
  EXPECT_NE(Find("Main.Untitled2"), nullptr);
  // Data of another process (another token) is refused.
  QMimeData foreign;
  foreign.setData(kDlgDragMime, QByteArray(8, '\1'));
  EXPECT_EQ(DlgDragData_Decode(&foreign, Model()), nullptr);
  std::unique_ptr<QMimeData> ours(DlgDragData_Encode(tmpl));
  EXPECT_EQ(DlgDragData_Decode(ours.get(), Model()), tmpl);
  // Another document's template is not found in this one.
  const std::string other_path = Write("dlg/other.idm", kDialog);
  ASSERT_TRUE(windows->OpenFile(other_path.c_str()));
  CDlgEditView* other = ActiveView();
  ASSERT_NE(other->Model(), model);
  EXPECT_EQ(DlgDragData_Decode(ours.get(), other->Model()), nullptr);
  // Palette entries show class defaults without their "~".
  bool listed = false;
  for (QTreeWidgetItemIterator it(palette); *it; ++it) listed = listed || (*it)->text(0) == "pushbutton";
  EXPECT_TRUE(listed);
}

// A drag from the palette comes into the canvas over the margin around the
// dialog: the entry is taken (else the window layer sends no more moves and
// the drop never comes), a drop on the margin says that the object cannot
// be a dialog of its own, and a drop in the dialog makes the object.
TEST_F(DlgWinTest, APaletteDragEnteringOverTheMarginDropsInTheDialog) {
  DlgObject* tmpl = Model()->FindObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  std::unique_ptr<QMimeData> data(DlgDragData_Encode(tmpl));
  const QPoint margin = RectOf(Find("Main")).topLeft() - QPoint(CDlgEditView::Edge(), 0);
  const QPoint inside = RectOf(Find("Main")).topLeft() + QPoint(300, 150);
  ASSERT_EQ(view->ObjectAt(margin, 0), nullptr);
  QDragEnterEvent enter(margin, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  EXPECT_TRUE(enter.isAccepted());
  // Over the margin it is answered "copy" too: a drop there says why it
  // makes nothing.
  QDragMoveEvent over_margin(margin + QPoint(0, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &over_margin);
  EXPECT_TRUE(over_margin.isAccepted());
  QDropEvent drop_margin(margin + QPoint(0, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop_margin);
  EXPECT_FALSE(drop_margin.isAccepted());
  EXPECT_TRUE(win_notify.Has("error: This object cannot be used as a root object"));
  EXPECT_EQ(Find("Main.Untitled1"), nullptr);
  // A second drag comes in again.
  QDragEnterEvent again(margin, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &again);
  QDragMoveEvent move(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_NE(Find("Main.Untitled1"), nullptr);
  // Another document's template is not taken, not even on entering.
  DlgObject* foreign = nullptr;
  {
    const std::string other_path = Write("dlg/other.idm", kDialog);
    ASSERT_TRUE(windows->OpenFile(other_path.c_str()));
    foreign = ActiveView()->Model()->FindObject("~pushbutton");
  }
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(view->Canvas()->TakesTemplate(foreign));
  EXPECT_TRUE(view->Canvas()->TakesTemplate(tmpl));
}

// A new dialog made from the palette beside the one shown in a maximised
// window, with the palette open, comes in a window of its own that is in
// front and shows the whole new dialog (maximised as the other was, or
// sized to it).
TEST_F(DlgWinTest, ANewDialogFromThePaletteGetsAWindowThatShowsIt) {
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  ASSERT_NE(windows->Palette(), nullptr);
  FwChildFrame* first = view->Frame();
  first->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(first->isMaximized());
  DlgObject* tmpl = Model()->FindObject("~window");
  ASSERT_NE(tmpl, nullptr);
  std::unique_ptr<QMimeData> data(DlgDragData_Encode(tmpl));
  const QPoint beside = RectOf(Find("Main")).topRight() + QPoint(40, 20);
  ASSERT_EQ(view->ObjectAt(beside, 0), nullptr);
  QDragEnterEvent enter(beside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  QDropEvent drop(beside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop);
  ASSERT_TRUE(drop.isAccepted());
  QApplication::processEvents();
  DlgObject* made = Model()->Root().FindRootObject("Untitled1");
  ASSERT_NE(made, nullptr);
  CDlgEditView* shown = ActiveView();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown, view);
  EXPECT_EQ(shown->Anchor(), made->Anchor());
  FwChildFrame* frame = shown->Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), frame);
  const QSize area = shown->DialogArea();
  EXPECT_TRUE(frame->isMaximized() ||
              (shown->CanvasRect().width() >= area.width() && shown->CanvasRect().height() >= area.height()))
      << "window " << shown->width() << "x" << shown->height() << ", dialog " << area.width() << "x" << area.height();
  EXPECT_GE(shown->width(), std::min(area.width(), main->MdiArea()->width() / 2));
  EXPECT_GE(shown->height(), std::min(area.height(), main->MdiArea()->height() / 2));
}

// A designer document holds the notifier of the designer that made it: its
// views reach the palette and the grid through it, and nothing once that
// notifier is gone.
TEST_F(DlgWinTest, ADocumentReachesItsDesignersNotifierWhileItLives) {
  EXPECT_EQ(CDlgDocWin::NotifyOf(model), &win_notify);
  EXPECT_EQ(view->Notifier(), &win_notify);
  auto other_notify = std::make_unique<DlgWinNotify>(designer);
  CDlgDocWin other(other_notify.get());
  EXPECT_EQ(other.Notify(), other_notify.get());
  other_notify.reset();
  EXPECT_EQ(other.Notify(), nullptr);
  EXPECT_EQ(view->Notifier(), &win_notify);
}

TEST_F(DlgWinTest, ThePaletteListsEveryDialogOfAFileThatAsksForIt) {
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  CDlgPaletteView* palette = windows->Palette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->ShownRoot(), &Model()->Root());
  // The VUZ plug-in's files list every dialog: no anchor is remembered, and
  // the dialogs and the class defaults (without their "~") are all there.
  ASSERT_TRUE(Model()->Root().Flags() & 0x10u);
  EXPECT_EQ(palette->ShownAnchor(), nullptr);
  QStringList names;
  for (QTreeWidgetItemIterator it(palette); *it; ++it) names << (*it)->text(0);
  EXPECT_TRUE(names.contains("window"));
  EXPECT_TRUE(names.contains("pushbutton"));
  EXPECT_FALSE(names.contains("~pushbutton"));
  // Another view of the same file leaves the tree as it is.
  QTreeWidgetItem* first = palette->topLevelItem(0);
  CDlgEditView* other = dynamic_cast<CDlgDocWin*>(view->Document())->ActivateAnchorView(Find("Other")->Anchor(), true);
  ASSERT_NE(other, nullptr);
  palette->SetDialog(&Model()->Root(), other->Anchor());
  EXPECT_EQ(palette->topLevelItem(0), first);
}

// The palette's caption names the file it lists, also after Save As gave
// the document another name.
TEST_F(DlgWinTest, ThePalettesCaptionFollowsASaveUnderAnotherName) {
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  QApplication::processEvents();
  QPointer<CDlgPaletteFrame> palette = app->Windows().Window<CDlgPaletteFrame>();
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->windowTitle().toStdString(), "orders.idm Objects");
  const std::string copy = path.substr(0, path.rfind('/')) + "/copy.idm";
  ASSERT_EQ(Model()->OnSaveDocument(copy.c_str()), 1) << beeping.all();
  EXPECT_EQ(Model()->GetPathName(), copy);
  EXPECT_EQ(palette->windowTitle().toStdString(), "copy.idm Objects");
}

TEST_F(DlgWinTest, ADoubleClickOnADialogTemplateMakesANewDialogInItsOwnWindow) {
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  CDlgPaletteView* palette = windows->Palette();
  ASSERT_NE(palette, nullptr);
  QTreeWidgetItem* window_item = nullptr;
  for (QTreeWidgetItemIterator it(palette); *it && !window_item; ++it)
    if ((*it)->text(0) == "window") window_item = *it;
  ASSERT_NE(window_item, nullptr);
  DlgObject* tmpl = CDlgPaletteView::ObjectOf(window_item);
  ASSERT_NE(tmpl, nullptr);
  // As a plug-in marks a class that makes only dialogs.
  tmpl->SetFlags(tmpl->Flags() | DLG_F_ALWAYS_ROOT);
  const int frames = static_cast<int>(main->MdiArea()->subWindowList().size());
  const QPoint at = palette->visualItemRect(window_item).center();
  QTest::mouseDClick(palette->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  EXPECT_EQ(static_cast<int>(main->MdiArea()->subWindowList().size()), frames + 1);
  EXPECT_NE(Find("Untitled1"), nullptr);
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  QApplication::processEvents();
  EXPECT_EQ(Find("Untitled1"), nullptr);
}

TEST_F(DlgWinTest, ADoubleClickShowsTheObjectInTheGrid) {
  DlgObject* cancel = Find("Main.Cancel");
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, Inside(cancel));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Inside(cancel));
  QApplication::processEvents();
  CDlgPropView* grid = windows->Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Object(), cancel);
  EXPECT_EQ(grid->Title().toStdString(), "Main.Cancel Properties");
}

// A dialog another object is made from is not deleted while that object
// stays. Once the object is gone it is, and undo and redo take both out and
// bring them back, the dialog's root held for undo without its anchor: the
// object comes back made from the dialog, in the dialog's anchor, and the
// grid shows it through its template.
TEST_F(DlgWinTest, ADialogAnotherObjectIsMadeFromGoesOnlyAfterItAndBothComeBack) {
  DlgObject* cancel = Find("Main.Cancel");
  DlgObject* other = Find("Other");
  ASSERT_NE(other, nullptr);
  cancel->SetTemplate(other);  // as a drop of the dialog from the palette makes it
  CDlgEditView* main_view = view;
  CDlgEditView* other_view = dynamic_cast<CDlgDocWin*>(view->Document())->ActivateAnchorView(other->Anchor(), true);
  ASSERT_NE(other_view, nullptr);
  auto delete_other = [&] {
    view = other_view;
    view->setFocus();
    const QRect r = RectOf(other);
    Click(QPoint(r.right() - 4, r.bottom() - 4));
    ASSERT_EQ(Primary(), other);
    beeping.answer = SHELL_IDYES;
    QTest::keyClick(view, Qt::Key_Delete);
    QApplication::processEvents();
    view = main_view;
  };
  delete_other();
  EXPECT_EQ(Find("Other"), other);
  EXPECT_TRUE(win_notify.Has("error: Unable to delete an object that other objects are made from."));

  view->setFocus();
  Click(Inside(cancel));
  QTest::keyClick(view, Qt::Key_Delete);
  QApplication::processEvents();
  ASSERT_EQ(Find("Main.Cancel"), nullptr);
  delete_other();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Find("Other") == nullptr; }, vtest::kEventWaitMs));
  for (int id : {ID_EDIT_UNDO, ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_REDO, ID_EDIT_UNDO, ID_EDIT_UNDO}) {
    view->setFocus();
    ASSERT_TRUE(Route(id));
    QApplication::processEvents();
  }
  ASSERT_EQ(Find("Other"), other);
  ASSERT_EQ(Find("Main.Cancel"), cancel);
  EXPECT_EQ(other->Anchor()->RootObject(), other);
  ASSERT_EQ(cancel->TemplateObject(), other);
  view->setFocus();
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, Inside(cancel));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Inside(cancel));
  QApplication::processEvents();
  CDlgPropView* grid = windows->Grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->Object(), cancel);
  grid->repaint();
}

// ---------------------------------------------------------------------- grid

// A shown grid with nothing to do paints no more: its painting asks for no
// further update.
TEST_F(DlgWinTest, AnIdleGridStopsPainting) {
  CDlgPropView* grid = GridOf(Find("Main.Entry"));
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->isVisible());
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  grid->installEventFilter(&counter);
  grid->update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints >= 1; }, vtest::kEventWaitMs));
  counter.paints = 0;
  // No condition ends this wait: nothing may paint during it.
  for (int i = 0; i < 10; ++i) QTest::qWait(10);
  EXPECT_EQ(counter.paints, 0);
  EXPECT_FALSE(grid->UpdatePending());
  grid->removeEventFilter(&counter);
}

// Delete on a colour row restores the default: the attribute goes from the
// saved file, and the file loads again.
TEST_F(DlgWinTest, RestoringAColoursDefaultRemovesItFromTheFile) {
  const std::string colours =
      Write("dlg/colours.idm",
            "color Ink \"#202020\";\n"
            "window Main { .xleft 2; .ytop 1; .width 200; .height 100; .fgc Ink;\n"
            "  child statictext Label { .text \"Hi\"; .xleft 8; .ytop 8; .width 64; .height 16; .fgc Ink; }\n}\n");
  ASSERT_TRUE(windows->OpenFile(colours.c_str())) << beeping.all();
  view = ActiveView();
  model = view->Model();
  DlgObject* label = Find("Main.Label");
  ASSERT_NE(label, nullptr);
  CDlgPropView* grid = GridOf(label);
  ASSERT_NE(grid, nullptr);
  const int row = grid->Rows().FindRow("fgc");
  ASSERT_GE(row, 0);
  grid->SelectRow(row);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete);
  QApplication::processEvents();
  const std::string copy = tmp.file("dlg/colours-saved.idm");
  ASSERT_EQ(Model()->OnSaveDocument(copy.c_str()), 1) << beeping.all();
  const std::string text = Slurp(copy);
  const size_t label_at = text.find("statictext Label");
  ASSERT_NE(label_at, std::string::npos) << text;
  EXPECT_EQ(text.find(".fgc", label_at), std::string::npos) << text;
  EXPECT_NE(text.find(".fgc Ink;"), std::string::npos) << text;
  ASSERT_TRUE(windows->OpenFile(copy.c_str())) << beeping.all();
}

// A font or colour the object inherits (an empty row) is edited as the
// user does it, by keys: Enter opens the list with no entry chosen, Enter
// again is refused as no value (nothing is stored, the file unchanged),
// Escape leaves it, and the first letters of an entry's name typed into the
// list choose that entry, which Enter stores.
TEST_F(DlgWinTest, AnEmptyFontOrColourRowStoresOnlyWhatTheUserChose) {
  const std::string inherited =
      Write("dlg/inherited.idm",
            "color Ink \"#202020\";\ncolor Paper \"#f0f0f0\";\n"
            "font Fixed\n{\n  1: \"Courier\", 10;\n}\nfont Wide\n{\n  1: \"Courier\", 14;\n}\n"
            "window Main { .xleft 2; .ytop 1; .width 200; .height 100;\n"
            "  child pushbutton Ok { .text \"OK\"; .xleft 8; .ytop 8; .width 64; .height 16; }\n}\n");
  ASSERT_TRUE(windows->OpenFile(inherited.c_str())) << beeping.all();
  view = ActiveView();
  model = view->Model();
  DlgObject* ok = Find("Main.Ok");
  ASSERT_NE(ok, nullptr);
  CDlgPropView* grid = GridOf(ok);
  ASSERT_NE(grid, nullptr);
  struct Case {
    const char* row;
    const char* typed;  // null: Enter, Enter; "": Enter, Escape
    const char* stored;
  };
  const Case cases[] = {
      {"font", nullptr, ""}, {"font", "", ""}, {"font", "Wi", "Wide"},
      {"fgc", nullptr, ""},  {"bgc", "", ""},  {"bgc", "pa", "Paper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + (c.typed ? c.typed : "<Enter>"));
    const int row = grid->Rows().FindRow(c.row);
    ASSERT_GE(row, 0);
    const bool was_modified = model->IsModified();
    const bool empty_before = RowText(grid, row, ok).empty();
    const size_t statuses = win_notify.statuses.size();
    const int beeps = beeping.beeps;
    grid->SelectRow(row);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QComboBox* combo = grid->ComboBox();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), combo);
    if (empty_before) {
      EXPECT_EQ(combo->currentIndex(), -1) << "an entry chosen for an empty value";
      EXPECT_EQ(combo->currentText().toStdString(), "");
    }
    if (c.typed && *c.typed) QTest::keyClicks(combo, QString::fromLatin1(c.typed));
    EXPECT_EQ(grid->ComboBox(), combo) << "typing into the list ended the edit";
    QTest::keyClick(combo, c.typed && !*c.typed ? Qt::Key_Escape : Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->ComboBox(), nullptr);
    EXPECT_EQ(RowText(grid, row, ok), c.stored);
    const std::vector<std::string> said(win_notify.statuses.begin() + static_cast<long>(statuses),
                                        win_notify.statuses.end());
    if (!*c.stored) {
      EXPECT_EQ(model->IsModified(), was_modified);
      if (!c.typed) {
        EXPECT_EQ(said, std::vector<std::string>{"error: A value is required"});
        EXPECT_EQ(beeping.beeps, beeps + 1);
      } else {
        EXPECT_TRUE(said.empty());
      }
    } else {
      EXPECT_TRUE(model->IsModified());
      EXPECT_EQ(said, std::vector<std::string>{std::string("status: Property ") + c.row + " set with new value [" +
                                               c.stored + "]"});
    }
  }
  const std::string copy = tmp.file("dlg/inherited-saved.idm");
  ASSERT_EQ(Model()->OnSaveDocument(copy.c_str()), 1) << beeping.all();
  const std::string text = Slurp(copy);
  EXPECT_NE(text.find(".font Wide;"), std::string::npos) << text;
  EXPECT_NE(text.find(".bgc Paper;"), std::string::npos) << text;
  EXPECT_EQ(text.find(".font Fixed;"), std::string::npos) << text;
  EXPECT_EQ(text.find(".fgc"), std::string::npos) << text;
}

// A place typed in the grid that the dialog cannot hold is refused; the
// object keeps its place and its width.
TEST_F(DlgWinTest, AGridPlaceBeyondTheLimitIsRefusedAndTheObjectKept) {
  DlgObject* entry = Find("Main.Entry");
  CDlgPropView* grid = GridOf(entry);
  ASSERT_NE(grid, nullptr);
  const QRect before = RectOf(entry);
  const int row = grid->Rows().FindRow("xleft");
  ASSERT_GE(row, 0);
  grid->SelectRow(row);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Return);
  QLineEdit* e = grid->EditBox();
  ASSERT_NE(e, nullptr);
  e->setText("2147483647");
  QTest::keyClick(e, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(RectOf(entry), before);
  EXPECT_NE(beeping.all().find("Object coordinate out of range."), std::string::npos) << beeping.all();
}

TEST_F(DlgWinTest, GridEditsUndoAndRefusalsBeepAndKeepTheOldValue) {
  DlgObject* entry = Find("Main.Entry");
  CDlgPropView* grid = GridOf(entry);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Object(), entry);
  EXPECT_EQ(grid->Title().toStdString(), "Main.Entry Properties");
  const int row = grid->Rows().FindRow("maxchars");
  ASSERT_GE(row, 0);
  auto edit_to = [&](const char* text) {
    grid->SelectRow(grid->Rows().FindRow("maxchars"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QLineEdit* e = grid->EditBox();
    if (!e) return false;
    EXPECT_EQ(e, CInPlaceEdit::Current()) << "the environment's in-place edit field";
    e->setText(QString::fromLatin1(text));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    return true;
  };
  const int beeps = beeping.beeps;
  ASSERT_TRUE(edit_to("12a"));
  EXPECT_TRUE(win_notify.Has("error: Failed to convert 12a to integer."));
  EXPECT_EQ(beeping.beeps, beeps + 1);
  ASSERT_TRUE(edit_to(""));
  EXPECT_TRUE(win_notify.Has("error: A value is required"));
  ASSERT_TRUE(edit_to("7"));
  int mark = 0;
  const prop_def* def = grid->Rows().Row(grid->Rows().FindRow("maxchars"))->PropDef();
  EXPECT_EQ(std::string(CDlgEditDoc::GetPropText(entry, def, &mark)), "7");
  EXPECT_TRUE(win_notify.Has("status: Property maxchars set with new value [7]"));
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(std::string(CDlgEditDoc::GetPropText(entry, def, &mark)), "12");
  // A string of 256 characters is too long.
  const int text_row = grid->Rows().FindRow("content");
  ASSERT_GE(text_row, 0);
  grid->SelectRow(text_row);
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_NE(grid->EditBox(), nullptr);
  grid->EditBox()->setText(QString(256, 'x'));
  QTest::keyClick(grid->EditBox(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(win_notify.Has("error: Property string is too long."));
}

// The grid and the control windows cross a dialog's texts as its
// characters: the model keeps ISO 8859-1 (what the plug-ins give and
// take), the grid's editor shows and takes the characters, the control
// shows them, and a character the model cannot hold is refused and named,
// the old text kept.
TEST_F(DlgWinTest, GridTextsCrossAsTheDialogsCharacters) {
  DlgObject* ok = Find("Main.Ok");
  CDlgPropView* grid = GridOf(ok);
  ASSERT_NE(grid, nullptr);
  auto text_of = [](DlgObject* obj) {
    DlgPropValue* v = obj->Props().FindByName("text", -1);
    return v && v->Val().type == VAL_TEXT ? std::string(v->Val().data.text) : std::string();
  };
  const std::string kept = "Gr\366\337e \351";  // "Größe é" in ISO 8859-1
  struct Case {
    const char* shown;  // in the edit box
    const char* typed;
    bool refused;
    const char* status;
  };
  const Case cases[] = {
      {"OK", "Größe é", false, "status: Property text set with new value [Größe é]"},
      {"Größe é", "Größe €", true,
       "error: Property text does not accept new value [Größe €]: a dialog's texts cannot hold U+20AC."},
      {"Größe é", "\xC5\x93uvre", true,
       "error: Property text does not accept new value [\xC5\x93uvre]: a dialog's texts cannot hold U+0153."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int beeps = beeping.beeps;
    grid->SelectRow(grid->Rows().FindRow("text"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QLineEdit* e = grid->EditBox();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), QString::fromUtf8(c.shown));
    e->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(text_of(ok), kept);
    ASSERT_FALSE(win_notify.statuses.empty());
    EXPECT_EQ(win_notify.statuses.back(), c.status);
    EXPECT_EQ(beeping.beeps, beeps + (c.refused ? 1 : 0));
  }
  auto* button = dynamic_cast<QAbstractButton*>(DlgCtrl_Window(ok));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QString::fromUtf8("Größe é"));
}

// --------------------------------------------------------- fonts and checks

// A control takes the font its file gives it: the control window draws in
// it and its automatic width is measured in it; a centred control is as
// high as its font's line; radio buttons show their own check state.
TEST_F(DlgWinTest, ControlsDrawInTheirOwnFontCentredWithTheirCheckState) {
  const std::string fonts =
      Write("dlg/fonts.idm",
            "font Big\n{\n  1: \"Courier\", 24, bold;\n}\n"
            "window F\n{\n  .xleft 2; .ytop 1; .width 400; .height 200;\n"
            "  child pushbutton Large { .text \"Order\"; .xleft 8; .ytop 8; .height 40; .font Big; }\n"
            "  child pushbutton Small { .text \"Order\"; .xleft 8; .ytop 80; .height 40; }\n"
            "}\n");
  ASSERT_TRUE(windows->OpenFile(fonts.c_str())) << beeping.all();
  CDlgEditView* v = ActiveView();
  CDlgEditDoc* doc = v->Model();
  DlgObject* large = doc->FindObject("F.Large");
  DlgObject* small = doc->FindObject("F.Small");
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large->FontId(), 0u);
  EXPECT_NE(doc->Root().Fonts().FindFont(large->FontId()), nullptr);
  EXPECT_EQ(small->FontId(), 0u);
  // Measured in its own font, the larger text is wider.
  EXPECT_GT(large->Rect().Width(), small->Rect().Width());
  QWidget* large_wnd = DlgCtrl_Window(large);
  QWidget* small_wnd = DlgCtrl_Window(small);
  ASSERT_NE(large_wnd, nullptr);
  ASSERT_NE(small_wnd, nullptr);
  EXPECT_EQ(large_wnd->font().pointSize(), 24);
  EXPECT_TRUE(large_wnd->font().bold());
  EXPECT_NE(small_wnd->font(), large_wnd->font());

  // Centred on the line of its font: the default font for an id of 0.
  small->SetFlags(small->Flags() | DLG_F_VCENTER);
  v->update();
  QApplication::processEvents();
  (void)v->grab();
  const int line = doc->Root().Fonts().LineHeight(0);
  ASSERT_LT(line, 40);
  EXPECT_EQ(DlgCtrl_Window(small)->height(), line);

  // Radio buttons: each keeps its own state (they share one parent window).
  struct Case {
    const char* name;
    uint32_t flags;
    bool checked;
  } cases[] = {{"Large", DLG_F_CHECK, true},
               {"Small", DLG_F_CHECK, true},
               {"Plain", 0, false},
               {"Grey", DLG_F_CHECK | DLG_F_CHECK_INDETERMINATE, false}};
  std::vector<DlgObject*> radios;
  for (const Case& c : cases) {
    DlgObject* o = doc->FindObject((std::string("F.") + c.name).c_str());
    if (!o) o = new DlgObject(large->Anchor(), large->Parent(), DLG_LINK_LAST_CHILD, c.name);
    o->SetWndClass("Button");
    o->SetStyle(4);  // a radio button
    o->SetFlags((o->Flags() & ~(DLG_F_CHECK | DLG_F_CHECK_INDETERMINATE)) | c.flags);
    radios.push_back(o);
  }
  for (size_t i = 0; i < radios.size(); ++i) (void)DlgCtrl_Window(radios[i]);
  for (size_t i = 0; i < radios.size(); ++i) {
    auto* b = dynamic_cast<QAbstractButton*>(DlgCtrl_Window(radios[i]));
    ASSERT_NE(b, nullptr) << cases[i].name;
    EXPECT_EQ(b->isChecked(), cases[i].checked) << cases[i].name;
  }
}

// ----------------------------------------------------------- canvas details

// A page of a scroll bar is half the canvas; a line is the dialog's unit.
TEST_F(DlgWinTest, APageScrollsHalfTheCanvas) {
  view->Frame()->resize(260, 200);
  QApplication::processEvents();
  QScrollBar* bar = view->VerticalBar();
  ASSERT_TRUE(bar->isVisible());
  bar->setValue(0);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), view->CanvasRect().height() / 2));
  const int at = bar->value();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), at + kGridY));
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(bar->value(), std::max(0, at + kGridY - view->CanvasRect().height() / 2));
}

// While the canvas holds the mouse (here a rubber band) the handles of the
// selection are not drawn; they come back with the release.
TEST_F(DlgWinTest, NoHandlesAreDrawnWhileTheCanvasHoldsTheMouse) {
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  ASSERT_TRUE(Selected(ok));
  const QPoint handle = RectOf(ok).bottomRight() + QPoint(DlgTracker::kHandleSize / 2, DlgTracker::kHandleSize / 2);
  const QRgb before = Grab().pixel(handle);
  ASSERT_NE(before, qRgb(255, 255, 255));
  const QPoint empty = RectOf(Find("Main")).topLeft() + QPoint(300, 200);
  ASSERT_EQ(view->ObjectAt(empty, 0), Find("Main"));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, empty);
  QTest::mouseMove(view, empty + QPoint(10, 10));
  ASSERT_EQ(view->MouseMode(), DlgMouseMode::Band);
  EXPECT_NE(Grab().pixel(handle), before);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, empty + QPoint(10, 10));
  Click(Inside(ok));
  EXPECT_EQ(Grab().pixel(handle), before);
}

// Changes in one dialog of a file do not repaint the window of another.
TEST_F(DlgWinTest, AChangeInOneDialogLeavesTheOtherDialogsWindowAlone) {
  DlgAnchor* other_anchor = Find("Other")->Anchor();
  CDlgEditView* other = CDlgDocWin::Of(model)->ActivateAnchorView(other_anchor, true);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, view);
  QApplication::processEvents();
  view->Frame()->raise();
  view->setFocus();
  QApplication::processEvents();
  PaintRecorder recorder;
  other->installEventFilter(&recorder);
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  view->Canvas()->SetCoord(20, 0);
  QApplication::processEvents();
  other->removeEventFilter(&recorder);
  EXPECT_EQ(ok->GetX(), 20);
  EXPECT_TRUE(recorder.painted.isEmpty()) << recorder.painted.boundingRect().x();
}

// A second window on the dialog draws the selection the first one makes.
TEST_F(DlgWinTest, ASecondWindowDropsTheOldSelection) {
  ASSERT_TRUE(Route(ID_WINDOW_NEW));
  QApplication::processEvents();
  CDlgEditView* second = ActiveView();
  ASSERT_NE(second, view);
  view->Frame()->setFocus();
  view->setFocus();
  QApplication::processEvents();
  DlgObject* ok = Find("Main.Ok");
  Click(Inside(ok));
  QApplication::processEvents();
  PaintRecorder recorder;
  second->installEventFilter(&recorder);
  Click(Inside(Find("Main.Cancel")));
  QApplication::processEvents();
  second->removeEventFilter(&recorder);
  ASSERT_FALSE(Selected(ok));
  const int h = DlgTracker::kHandleSize;
  const QRect old_handles = RectOf(ok, second).adjusted(-h, -h, h, h) & second->CanvasRect();
  ASSERT_FALSE(old_handles.isEmpty());
  EXPECT_EQ(recorder.painted.intersected(old_handles), QRegion(old_handles));
}

// A size typed for the dialog itself moves its caption and edge and brings
// the scroll bars at once, not at the next resize of the window.
TEST_F(DlgWinTest, ADialogSizeTypedInTheStatusBarRelaysTheWindowAtOnce) {
  DlgObject* dialog = Find("Main");
  view->Canvas()->SelectObject(dialog);
  ASSERT_FALSE(view->HorizontalBar()->isVisible());
  const int wide = (view->width() + 200) / dialog->GetUnitX();
  view->Canvas()->SetCoord(wide, 2);
  EXPECT_EQ(dialog->GetWidth(), wide);
  EXPECT_TRUE(view->HorizontalBar()->isVisible());
  EXPECT_EQ(view->HorizontalBar()->maximum(), view->DialogArea().width() - view->CanvasRect().width());
}

// The handles of the dialog itself stay inside the window when it is
// scrolled to its far corner.
TEST_F(DlgWinTest, TheDialogsHandlesAreNotCutAtTheWindowsEdge) {
  view->Frame()->resize(260, 200);
  QApplication::processEvents();
  view->HorizontalBar()->setValue(view->HorizontalBar()->maximum());
  view->VerticalBar()->setValue(view->VerticalBar()->maximum());
  view->Canvas()->SelectObject(Find("Main"));
  QApplication::processEvents();
  DlgSelection* s = view->Anchor()->sel_head;
  ASSERT_NE(s, nullptr);
  const QRect handles = DlgQt_Rect(s->HandleRect());
  // The dialog's handles are on its right and bottom sides.
  EXPECT_LE(handles.right(), view->CanvasRect().right());
  EXPECT_LE(handles.bottom(), view->CanvasRect().bottom());
}

// Objects dropped near the bottom or the right edge of the dialog stay
// inside it.
TEST_F(DlgWinTest, AnObjectDroppedNearTheEdgeStaysInsideTheDialog) {
  DlgObject* tmpl = Model()->FindObject("~statictext");
  ASSERT_NE(tmpl, nullptr);
  const QRect dialog = RectOf(Find("Main"));
  const QPoint near[] = {dialog.bottomLeft() + QPoint(20, -2), dialog.bottomRight() - QPoint(2, 2)};
  for (int i = 0; i < 2; ++i) {
    DlgPick_Set(tmpl);
    Click(near[i]);
    const std::string name = "Main.Untitled" + std::to_string(i + 1);
    DlgObject* made = Find(name.c_str());
    ASSERT_NE(made, nullptr) << name;
    ASSERT_LT(made->Rect().Width(), dialog.width()) << name;
    EXPECT_TRUE(RectOf(Find("Main")).contains(RectOf(made))) << name;
  }
}

// A drop made with Ctrl ends with the release of the button: the
// template's selection then starts its drag from where it is.
TEST_F(DlgWinTest, ACtrlDropTakesTheTemplatesSnapshotAtTheRelease) {
  DlgObject* tmpl = Model()->FindObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  tmpl->SetFlags(tmpl->Flags() | DLG_F_SELECTABLE);
  {
    DlgContextBracket bracket(tmpl->Anchor(), view->Canvas());
    ASSERT_EQ(tmpl->Select(), 1);
  }
  DlgSelection* s = tmpl->Tracker();
  (void)s->DragStep(40, 40);
  ASSERT_NE(s->DragRect(), s->Rect());
  DlgPick_Set(tmpl);
  const QPoint at = RectOf(Find("Main")).topLeft() + QPoint(300, 150);
  QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, at);
  EXPECT_NE(Find("Main.Untitled1"), nullptr);
  EXPECT_NE(s->DragRect(), s->Rect());
  QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, at);
  EXPECT_EQ(s->DragRect(), s->Rect());
  DlgContextBracket bracket(tmpl->Anchor(), view->Canvas());
  tmpl->Deselect();
}

// A palette entry clicked and then a click in the dialog, both made on the
// top-level window as the mouse makes them, put a new object there.
TEST_F(DlgWinTest, AnEntryClickedInThePaletteIsPutDownByTheNextClick) {
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  QApplication::processEvents();
  CDlgPaletteView* palette = windows->Palette();
  ASSERT_NE(palette, nullptr);
  const QList<QTreeWidgetItem*> items = palette->findItems("pushbutton", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(items.size(), 1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main, vtest::kEventWaitMs));
  QWindow* screen = main->windowHandle();
  ASSERT_NE(screen, nullptr);
  auto click = [&](QWidget* w, QPoint at) { QTest::mouseClick(screen, Qt::LeftButton, {}, w->mapTo(main, at)); };
  click(palette->viewport(), palette->visualItemRect(items.front()).center());
  ASSERT_TRUE(DlgPick_Pending());
  click(view, RectOf(Find("Main")).topLeft() + QPoint(300, 150));
  EXPECT_FALSE(DlgPick_Pending());
  EXPECT_NE(Find("Main.Untitled1"), nullptr);
}

// A pick from the palette ends at a press anywhere but on a canvas: in the
// empty area of the main window or in another window.
TEST_F(DlgWinTest, APickIsClearedByAPressElsewhere) {
  DlgObject* tmpl = Model()->FindObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  ASSERT_TRUE(Route(ID_DLG_PALETTE));
  CDlgPaletteView* palette = windows->Palette();
  ASSERT_NE(palette, nullptr);
  QWidget* elsewhere[] = {main->MdiArea()->viewport(), view->VerticalBar()};
  for (QWidget* w : elsewhere) {
    DlgPick_Set(tmpl);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(DlgPick_Pending()) << w->metaObject()->className();
  }
  Click(RectOf(Find("Main")).topLeft() + QPoint(300, 150));
  EXPECT_EQ(Find("Main.Untitled1"), nullptr);
  // A drag of a dialog object over the palette is answered "copy"; a drop
  // there makes nothing.
  std::unique_ptr<QMimeData> data(DlgDragData_Encode(tmpl));
  const QPoint p(5, 5);
  QDragEnterEvent enter(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(palette->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDragMoveEvent over(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(palette->viewport(), &over);
  EXPECT_TRUE(over.isAccepted());
  EXPECT_EQ(over.dropAction(), Qt::CopyAction);
  QDropEvent drop(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(palette->viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
}

// The designer window keeps room for a horizontal scroll bar and both
// arrows of a vertical one, however small the user drags it.
TEST_F(DlgWinTest, TheDesignerWindowKeepsRoomForItsScrollBars) {
  FwChildFrame* frame = view->Frame();
  const int bar = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // As small as the window layer lets a user drag it.
  frame->resize(QLayout::closestAcceptableSize(frame, QSize(frame->width(), 1)));
  QApplication::processEvents();
  EXPECT_GE(view->height(), bar + 2 * bar) << frame->height();
}

// ----------------------------------------------------------- grid texts

TEST_F(DlgWinTest, TheGridNamesTheAttributeAndTheArrayAndFollowsAMoveIntoAGroup) {
  auto edit_row = [&](CDlgPropView* grid, const char* name, const char* text) {
    const int row = grid->Rows().FindRow(name);
    if (row < 0) return false;
    grid->SelectRow(row);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QLineEdit* e = grid->EditBox();
    if (!e) return false;
    e->setText(QString::fromLatin1(text));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    return true;
  };
  // A text for an int attribute names the attribute in its message.
  CDlgPropView* grid = GridOf(Find("Main.Entry"));
  ASSERT_NE(grid, nullptr);
  beeping.boxes.clear();
  ASSERT_TRUE(edit_row(grid, "maxchars", "abc"));
  EXPECT_NE(beeping.all().find("Attribute data type mismatch:\nPath=\"Main.Entry.maxchars\""), std::string::npos)
      << beeping.all() << win_notify.statuses.back();
  DlgObject* ok = Find("Main.Ok");
  // An element of an array is named with its array.
  grid = GridOf(Find("Main"));
  ASSERT_NE(grid, nullptr);
  int element = -1;
  for (int r = 0; r < grid->Rows().Count() && element < 0; ++r)
    if (grid->Rows().Row(r)->GetName()[0] == '[') element = r;
  ASSERT_GE(element, 0);
  const std::string index = grid->Rows().Row(element)->GetName();
  ASSERT_TRUE(edit_row(grid, index.c_str(), "5"));
  EXPECT_TRUE(win_notify.Has("status: Property tabs" + index + " set with new value [5]"));
  // Dragged into the group, the shown object's title has its new path.
  grid = GridOf(ok);
  ASSERT_EQ(grid->Title().toStdString(), "Main.Ok Properties");
  const QRect box = RectOf(Find("Main.Box"));
  Drag(Inside(ok), box.topLeft() + QPoint(2 * kGridX, 3 * kGridY));
  ASSERT_EQ(ok->Parent(), Find("Main.Box"));
  EXPECT_EQ(grid->Title().toStdString(), "Main.Box.Ok Properties");
  EXPECT_EQ(grid->Dock()->windowTitle().toStdString(), "Main.Box.Ok Properties");
}

// The grid: column headers over the rows, a vertical bar when the rows do
// not fit (the selection stays in sight as it moves), the Value column
// fitted to the client or widened by a long value (then a horizontal
// bar), and the rows in the editor font.
TEST_F(DlgWinTest, TheGridScrollsHasHeadersAndFitsItsValueColumn) {
  CDlgPropView* grid = GridOf(Find("Main.Entry"));
  ASSERT_NE(grid, nullptr);
  // A window lower than the rows.
  grid->Dock()->setFloating(true);
  grid->Dock()->resize(420, 200);
  QApplication::processEvents();
  QHeaderView* header = grid->Header();
  ASSERT_TRUE(header->isVisible());
  EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Property");
  EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Value");
  EXPECT_EQ(header->sectionSize(0), CDlgPropView::kPropertyColumn);
  EXPECT_GE(grid->RowsArea().top(), header->geometry().bottom());
  EXPECT_EQ(grid->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Fitted: the rest of the client width.
  EXPECT_EQ(grid->ValueWidth(), grid->RowsArea().width() - CDlgPropView::kPropertyColumn);
  EXPECT_EQ(header->sectionSize(1), grid->ValueWidth());

  // More rows than fit: Down to the last row keeps it in sight, and a
  // click finds the row drawn there.
  const int count = grid->Rows().Count();
  ASSERT_GT(count * grid->RowHeight(), grid->RowsArea().height());
  ASSERT_TRUE(grid->VerticalBar()->isVisible());
  grid->setFocus();
  grid->SelectRow(0);
  for (int i = 1; i < count; ++i) QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->SelectedRow(), count - 1);
  EXPECT_TRUE(grid->RowsArea().contains(grid->RowRect(count - 1).topLeft()));
  EXPECT_TRUE(grid->RowsArea().contains(grid->RowRect(count - 1).bottomLeft()));
  EXPECT_GT(grid->VerticalBar()->value(), 0);
  const int last = grid->RowAt(grid->RowRect(count - 1).center().y());
  EXPECT_EQ(last, count - 1);
  EXPECT_EQ(grid->RowAt(header->geometry().center().y()), -1);

  // A long value widens the column past the client: a horizontal bar.
  const int row = grid->Rows().FindRow("content");
  ASSERT_GE(row, 0);
  grid->SelectRow(row);
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_NE(grid->EditBox(), nullptr);
  grid->EditBox()->setText(QString(200, 'W'));
  QTest::keyClick(grid->EditBox(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_GT(grid->ValueWidth(), grid->RowsArea().width() - CDlgPropView::kPropertyColumn);
  EXPECT_TRUE(grid->HorizontalBar()->isVisible());
  EXPECT_EQ(grid->HorizontalBar()->maximum(),
            CDlgPropView::kPropertyColumn + grid->ValueWidth() - grid->RowsArea().width());
}

// After a file opens, the grid shows no object that is not selected.
TEST_F(DlgWinTest, AfterAFileOpensTheGridShowsOnlyASelectedObject) {
  CDlgPropView* grid = GridOf(Find("Main.Ok"));
  ASSERT_NE(grid, nullptr);
  const std::string other = Write("dlg/second.idm", kDialog);
  ASSERT_TRUE(windows->OpenFile(other.c_str()));
  QApplication::processEvents();
  // A value kept in step on the new dialog's objects turned the grid to
  // the last of them.
  DlgObject* shown = grid->Object();
  if (shown) {
    EXPECT_TRUE(Selected(shown)) << shown->GetPath();
  }
}

// The grid follows the designer window that has the focus: with OK of one
// file shown, a second file opened and a text typed into the grid changes
// nothing of the first file; the grid shows the second file's selection.
TEST_F(DlgWinTest, TheGridFollowsTheActiveWindowAcrossFiles) {
  main->activateWindow();
  QApplication::setActiveWindow(main);
  DlgObject* ok = Find("Main.Ok");
  CDlgPropView* grid = GridOf(ok);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->Object(), ok);
  ASSERT_FALSE(Model()->IsModified());
  const std::string second = Write("dlg/second.idm", kDialog);
  ASSERT_TRUE(windows->OpenFile(second.c_str()));
  QApplication::processEvents();
  CDlgEditView* other = ActiveView();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->Model(), Model());
  other->setFocus();
  QApplication::processEvents();
  EXPECT_NE(grid->Object(), ok);
  if (grid->Object()) {
    EXPECT_EQ(grid->Object()->Anchor(), other->Anchor());
  }
  // A text typed into the grid goes to what it shows now.
  view = other;
  DlgObject* ok2 = other->Model()->FindObject("Main.Ok");
  Click(Inside(ok2));
  QApplication::processEvents();
  ASSERT_EQ(grid->Object(), ok2);
  const int row = grid->Rows().FindRow("text");
  ASSERT_GE(row, 0);
  grid->BeginEdit(row);
  ASSERT_NE(grid->EditBox(), nullptr);
  grid->EditBox()->setText("Go");
  QTest::keyClick(grid->EditBox(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(Model()->IsModified());
  EXPECT_TRUE(other->Model()->IsModified());
  EXPECT_EQ(std::string(ok->Props().FindByName("text", -1)->Val().data.text), "OK");
  // Back in the first file's window, the grid leaves the second file.
  view = ActiveView();
  FwChildFrame* first = nullptr;
  for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
    if (auto* f = dynamic_cast<FwChildFrame*>(w); f && f->View(0) && f->View(0)->Document() != other->Document())
      first = f;
  ASSERT_NE(first, nullptr);
  main->MdiArea()->setActiveSubWindow(first);
  first->View(0)->setFocus();
  QApplication::processEvents();
  EXPECT_NE(grid->Object(), ok2);
}

// An object picked in the palette and put down near the right and bottom
// edges of the dialog or of a group lies inside its container: it moves back
// in, and the button's class width (64 units of 8 pixels), wider than
// either, shrinks to the container's.
TEST_F(DlgWinTest, ANewObjectPutDownNearTheEdgeLiesInsideItsContainer) {
  DlgObject* tmpl = Model()->FindObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  const QRect dialog = RectOf(Find("Main"));
  DlgPick_Set(tmpl);
  Click(dialog.bottomRight() - QPoint(4, 4));
  DlgObject* made = Find("Main.Untitled1");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(dialog.contains(RectOf(made))) << "the new object sticks out of the dialog";
  // Into the group, near its corner.
  DlgObject* box = Find("Main.Box");
  DlgPick_Set(tmpl);
  Click(RectOf(box).bottomRight() - QPoint(4, 4));
  DlgObject* inner = Find("Main.Box.Untitled1");
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(RectOf(box).contains(RectOf(inner)));
  // One undo takes it away again.
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(Find("Main.Box.Untitled1"), nullptr);
}

// The grid shows an object inside a group; the group goes (Delete, or the
// undo of its insertion) and the grid goes with it: it kept the object and
// painted it from freed memory.
TEST_F(DlgWinTest, TheGridClosesWhenTheContainerOfItsObjectGoes) {
  DlgObject* label = Find("Main.Box.Label");
  CDlgPropView* grid = GridOf(label);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->Object(), label);
  view->setFocus();
  DlgObject* box = Find("Main.Box");
  {
    DlgContextBracket bracket(view->Anchor(), view->Canvas());
    view->Canvas()->SelectObject(box);
  }
  QTest::keyClick(view, Qt::Key_Delete);
  QApplication::processEvents();
  ASSERT_EQ(Find("Main.Box"), nullptr);
  EXPECT_EQ(windows->Grid(), nullptr) << "the grid still shows Main.Box.Label";
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_NE(Find("Main.Box.Label"), nullptr);
}

// ------------------------------------------------------------- small pieces

TEST(DlgWinPieces, BitmapSaversShareOneCountedContext) {
  Fw_TestQApp();
  FwApp app;
  const unsigned made = CBitmapSaver::SharedMade();
  {
    CBitmapSaver a(10, 10), b(4, 4);
    EXPECT_EQ(CBitmapSaver::SharedUsers(), 2u);
    EXPECT_EQ(CBitmapSaver::SharedMade(), made + 1);
    QPixmap src(20, 20);
    src.fill(Qt::red);
    a.Save(src, QPoint(5, 5));
    EXPECT_EQ(a.Pixmap().toImage().pixelColor(9, 9), QColor(Qt::red));
  }
  EXPECT_EQ(CBitmapSaver::SharedUsers(), 0u);
  CBitmapSaver c(0, 3);
  EXPECT_EQ(CBitmapSaver::SharedMade(), made + 2);
  EXPECT_TRUE(c.Pixmap().isNull());
}

TEST(DlgWinPieces, WindowClassesMapToControlKinds) {
  struct Case {
    const char* wc;
    uint32_t style;
    DlgCtrlKind kind;
  };
  const Case cases[] = {
      {"Button", 0, DlgCtrlKind::PushButton}, {"BUTTON", 1, DlgCtrlKind::PushButton},
      {"Button", 3, DlgCtrlKind::CheckBox},   {"Button", 9, DlgCtrlKind::RadioButton},
      {"Button", 7, DlgCtrlKind::GroupBox},   {"Edit", 0, DlgCtrlKind::LineEdit},
      {"Edit", 4, DlgCtrlKind::TextEdit},     {"Static", 1, DlgCtrlKind::Label},
      {"ListBox", 0, DlgCtrlKind::List},      {"ComboBox", 0, DlgCtrlKind::Combo},
      {"GroupBox", 0, DlgCtrlKind::GroupBox}, {"Window", 0, DlgCtrlKind::None},
      {"NoSuchClass", 0, DlgCtrlKind::None},  {nullptr, 0, DlgCtrlKind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(DlgCtrl_KindOf(c.wc, c.style), c.kind) << (c.wc ? c.wc : "null");
}

}  // namespace

namespace {

TEST(DlgWinPieces, TheDropSourceDecidesByButtonsAndStart) {
  using D = DlgDropDecision;
  constexpr unsigned L = DLG_BUTTON_LEFT, R = DLG_BUTTON_RIGHT, M = DLG_BUTTON_MIDDLE;
  struct Case {
    bool escape;
    unsigned buttons, cancel, drop;
    bool started;
    D expected;
  };
  const Case cases[] = {
      {true, L, 0, L, true, D::Cancel},       // Escape
      {false, L | R, R, L, true, D::Cancel},  // a cancel button
      {false, L, R, L, true, D::Continue},    // the drop button still held
      {false, 0, R, L, true, D::Drop},        // released after the start
      {false, 0, R, L, false, D::Cancel},     // released before the start
      {false, 0, 0, 0, true, D::Continue},    // no button held: waits
      {false, M, 0, 0, true, D::Continue},    // the middle button does not end it
      {false, R, 0, 0, true, D::Drop},        // the next press ends it
      {false, L, 0, 0, false, D::Cancel},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DlgDropSource_Query(c.escape, c.buttons, c.cancel, c.drop, c.started), c.expected)
        << c.buttons << " " << c.drop;
}

}  // namespace

namespace {

// The browse bar's Files tree as the designer sees it.
class TreeLink : public XrefLink {
 public:
  XrefTree* Tree() override { return &tree; }
  XrefTree tree;
};

// The labels of a node's children, in order.
std::vector<std::string> Labels(const XrefNode* node) {
  std::vector<std::string> out;
  for (const auto& c : node->Children()) out.push_back(c->Item()->GetLabel());
  return out;
}

}  // namespace

// A dialog document is listed in the cross-reference window with its
// dialogs and objects; an item's default action selects its object in the
// designer, Delete removes it (undo brings the item back), a drop reorders
// the objects, and the node goes with the document.
TEST_F(DlgWinTest, TheCrossReferenceWindowListsAndEditsTheDialogs) {
  TreeLink link;
  XrefLink* before = Shell_Neighbours().xref;
  Shell_Neighbours().xref = &link;
  const std::string other = Write("dlg/listed.idm", kDialog);
  ASSERT_TRUE(windows->OpenFile(other.c_str()));
  QApplication::processEvents();
  CDlgEditView* v = ActiveView();
  ASSERT_NE(v, nullptr);
  CDlgDocWin* doc = CDlgDocWin::Of(v->Model());
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->Xref(), nullptr);
  XrefTree& tree = link.tree;
  XrefNode* node = tree.FindDocument(doc->Xref());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Item()->GetLabel(), "listed.idm");
  EXPECT_EQ(Labels(node), (std::vector<std::string>{"Main [window]", "Other [window]"}));
  DlgObject* main_obj = v->Model()->FindObject("Main");
  XrefNode* main_node = tree.FindDlgObject(doc->Xref(), doc->Xref()->ItemOf(main_obj));
  ASSERT_NE(main_node, nullptr);
  EXPECT_EQ(Labels(main_node), (std::vector<std::string>{"Ok [pushbutton]", "Cancel [pushbutton]", "Box [groupbox]",
                                                         "Entry [edittext]", "Check [checkbox]"}));
  EXPECT_EQ(Labels(main_node->Children()[2].get()), std::vector<std::string>{"Label [statictext]"});
  EXPECT_EQ(tree.Selected(), main_node) << "the first dialog is selected after the load";

  DlgObject* cancel = v->Model()->FindObject("Main.Cancel");
  XrefNode* cancel_node = main_node->Children()[1].get();
  tree.DefaultAction(cancel_node);
  EXPECT_EQ(v->Canvas()->Primary(), cancel);

  tree.ContextCommand(cancel_node, XrefDoc::CmdDelete);
  EXPECT_EQ(v->Model()->FindObject("Main.Cancel"), nullptr);
  EXPECT_EQ(Labels(main_node).size(), 4u);
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(Labels(main_node)[1], "Cancel [pushbutton]");

  // Ok goes after Entry.
  XrefNode* ok_node = main_node->Children()[0].get();
  XrefNode* entry_node = main_node->Children()[3].get();
  ASSERT_TRUE(tree.Drop(entry_node, ok_node, true));
  EXPECT_EQ(Labels(main_node), (std::vector<std::string>{"Cancel [pushbutton]", "Box [groupbox]", "Entry [edittext]",
                                                         "Ok [pushbutton]", "Check [checkbox]"}));
  std::vector<std::string> order;
  for (DlgObject* c = main_obj->GetHead(); c; c = c->Next()) order.push_back(c->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"Cancel", "Box", "Entry", "Ok", "Check"}));

  v->Model()->SetModifiedFlag(false);
  for (FwChildFrame* f : doc->Frames()) f->close();
  QApplication::processEvents();
  EXPECT_TRUE(tree.Roots().empty()) << "the node went with the document";
  Shell_Neighbours().xref = before;
}

namespace {

// A dialog whose button may take a font of the file.
const char* const kFontDialog =
    "font Big\n"
    "{\n"
    "  1: \"Courier\", 24, bold;\n"
    "}\n"
    "window Fonts\n"
    "{\n"
    "  .width 300;\n"
    "  .height 120;\n"
    "  child pushbutton Ok { .text \"OK\"; .xleft 16; .ytop 16; .width 120; .height 40; }\n"
    "}\n";

}  // namespace

// A font chosen in the grid shows on the canvas; its undo gives back the
// object's font at once (the canvas draws as before the change), and its
// redo the chosen one again.
TEST_F(DlgWinTest, UndoAndRedoOfAFontRepaintTheObjectInItsFont) {
  ASSERT_TRUE(windows->OpenFile(Write("dlg/fonts.idm", kFontDialog).c_str())) << beeping.all();
  view = ActiveView();
  ASSERT_NE(view, nullptr);
  model = view->Model();
  DlgObject* ok = Find("Fonts.Ok");
  ASSERT_NE(ok, nullptr);
  const uint32_t font_before = ok->FontId();
  const QImage before = Grab();
  CDlgPropView* grid = GridOf(ok);
  ASSERT_NE(grid, nullptr);
  const int row = grid->Rows().FindRow("font");
  ASSERT_GE(row, 0);
  grid->BeginEdit(row);
  QComboBox* combo = grid->ComboBox();
  ASSERT_NE(combo, nullptr);
  const int big = combo->findText("Big");
  ASSERT_GE(big, 0);
  combo->setCurrentIndex(big);
  QTest::keyClick(combo, Qt::Key_Return);
  QApplication::processEvents();
  const uint32_t font_big = ok->FontId();
  ASSERT_NE(font_big, font_before);
  view->Canvas()->DeselectAll();
  const QImage in_big = Grab();
  EXPECT_NE(in_big, before);
  ASSERT_TRUE(Route(ID_EDIT_UNDO));
  EXPECT_EQ(ok->FontId(), font_before);
  view->Canvas()->DeselectAll();
  EXPECT_EQ(Grab(), before) << "the canvas keeps the undone font";
  ASSERT_TRUE(Route(ID_EDIT_REDO));
  EXPECT_EQ(ok->FontId(), font_big);
  view->Canvas()->DeselectAll();
  EXPECT_EQ(Grab(), in_big);
}

// A width (or height) of 0 typed into the status bar stands for none: the
// object takes at once the size a load gives it then, and the canvas, the
// grid and the file agree on it (a button made from a class default with
// another width keeps the width typed).
TEST_F(DlgWinTest, AZeroSizeTypedIsTheSizeAReloadGives) {
  DlgObject* ok = Find("Main.Ok");
  ASSERT_NE(ok, nullptr);
  view->Canvas()->SelectObject(ok);
  view->Canvas()->SetCoord(0, 2);
  view->Canvas()->SetCoord(0, 3);
  const int32_t width = ok->GetWidth(), height = ok->GetHeight();
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_EQ(ok->Rect().Width(), ok->SizeToPixelX(width));
  int mark = 0;
  prop_def def{};
  ASSERT_EQ(Model()->FindNativeDef(ok, PROP_NATIVE_WIDTH, &def), 1);
  EXPECT_EQ(CDlgEditDoc::GetPropText(ok, &def, &mark), std::to_string(width));
  // The file says the same: the width taken, the height (one unit) being
  // what a load gives a button without one.
  const std::string out = tmp.file("dlg/zero.idm");
  ASSERT_EQ(Model()->OnSaveDocument(out.c_str(), true), 1) << beeping.all();
  const std::string saved = Slurp(out);
  const size_t at = saved.find("child pushbutton Ok");
  ASSERT_NE(at, std::string::npos) << saved;
  const std::string block = saved.substr(at, saved.find('}', at) - at);
  EXPECT_NE(block.find(".width " + std::to_string(width) + ";"), std::string::npos) << block;
  EXPECT_EQ(height, 1);
  EXPECT_EQ(block.find(".height"), std::string::npos) << block;
}
