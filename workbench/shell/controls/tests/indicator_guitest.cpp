// The indicator and in-place controls: numeric fields that check what is
// typed and what is entered, the find-history combo, the in-place editors'
// messages to their parent, and the GUI helpers' list-column fitting.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QTest>
#include <QHeaderView>
#include <QTreeWidget>

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdocument.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/framework/fwview.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/controls/filecombos.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/findutil.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/shell/neighbours.h"

namespace {

// An editor view as the fields see it: the view of a window of the main
// frame.
class FakeEditor : public FwView, public IndicatorEditorView {
 public:
  using FwView::FwView;
  // Each call is recorded as text, so a test compares the whole sequence of calls at once.
  void GoToLine(unsigned line) override { calls.push_back("line " + std::to_string(line)); }
  void GoToColumn(unsigned column) override { calls.push_back("column " + std::to_string(column)); }
  void GoToLineNumber(int n) override { calls.push_back("number " + std::to_string(n)); }
  // Takes what is of the window code page.
  bool TakeSearchText(const QString& text, std::string* bytes) override { return GUI_Latin1Text(text, bytes); }
  void FindForward(const std::string& text) override { calls.push_back("find " + text); }
  void TakeFocus() override { ++focus; }
  std::vector<std::string> calls;
  int focus = 0;
};

// A parent that records the private messages it gets.
class Parent : public QWidget {
 public:
  std::vector<int> messages;

 protected:
  // Stores the event type of every custom event that reaches the parent, in the order they arrive.
  void customEvent(QEvent* e) override { messages.push_back(static_cast<int>(e->type())); }
};

// Each test gets a shown parent widget and an app whose main frame has one open, active FakeEditor
// document; sink collects the beeps.
class Indicators : public ::testing::Test {
 protected:
  void SetUp() override {
    Fw_TestQApp();
    Fw_RegisterMessages();
    holder = std::make_unique<Parent>();
    parent = holder.get();
    parent->resize(400, 200);
    parent->show();
    // The fields act on the view of the main frame's active window.
    app = std::make_unique<FwApp>();
    main = new FwMainFrame;
    app->SetMainFrame(main);
    // One template makes FakeEditor views; the other makes plain views, which ActivateOther uses
    // to leave no editor active.
    FwDocTemplate* editors = app->AddDocTemplate(std::make_unique<FwDocTemplate>(
        1, [] { return std::make_unique<FwDocument>(); }, nullptr,
        [](FwDocument* d, QWidget* p) -> FwView* { return new FakeEditor(d, p); }));
    others = app->AddDocTemplate(std::make_unique<FwDocTemplate>(
        2, [] { return std::make_unique<FwDocument>(); }, nullptr,
        [](FwDocument* d, QWidget* p) { return new FwView(d, p); }));
    main->show();
    FwDocument* doc = editors->OpenDocument(nullptr);
    ASSERT_NE(doc, nullptr);
    editor = dynamic_cast<FakeEditor*>(doc->Views().front());
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    // Any in-place editor still current is destroyed before its parent widget goes; the main frame
    // is deleted before the app it was given to.
    CInPlaceEdit::DestroyCurrent();
    CInPlaceEditCB::DestroyCurrent();
    holder.reset();
    delete main;
    app.reset();
  }
  // A window whose view is no editor comes forward.
  void ActivateOther() {
    // Opening a second document brings its window forward, so the fields find no editor view.
    ASSERT_NE(others->OpenDocument(nullptr), nullptr);
    ASSERT_EQ(dynamic_cast<FakeEditor*>(main->ActiveChild()->ActiveView()), nullptr);
  }
  RecordingSink sink;
  std::unique_ptr<FwApp> app;
  FwMainFrame* main = nullptr;
  FwDocTemplate* others = nullptr;
  FakeEditor* editor = nullptr;
  std::unique_ptr<Parent> holder;
  Parent* parent = nullptr;
};

TEST_F(Indicators, LineFieldTakesDigitsAndGoesToTheLine) {
  auto* line = new CLineIndicator;
  line->Create(QRect(0, 0, 10, 20), parent, 59147);
  // The field is sized for six zeros plus 8 pixels, whatever rectangle it was given.
  EXPECT_EQ(line->width(), GUI_GetTextExtent(parent, "000000").width() + 8);
  line->setFocus();
  // The letter is refused with one beep; the digits are kept.
  QTest::keyClicks(line, "1a2");
  EXPECT_EQ(line->text(), "12");
  EXPECT_EQ(sink.beeps.size(), 1u);
  QTest::keyClick(line, Qt::Key_Return);
  // The typed 12 reaches the editor as 11, and the editor then takes the focus.
  EXPECT_EQ(editor->calls, std::vector<std::string>{"line 11"});
  EXPECT_EQ(editor->focus, 1);

  struct Case {
    const char* text;
    bool beeps;
  } cases[] = {{"0", true}, {"4294967296", true}, {"99999999999999999999", true}, {"7", false}};
  for (const auto& c : cases) {
    size_t before = sink.beeps.size();
    line->OnEnter(c.text);
    EXPECT_EQ(sink.beeps.size() - before, c.beeps ? 1u : 0u) << c.text;
  }
  ActivateOther();
  line->OnEnter("5");
  line->OnEscape();
  // Six beeps: one for the typed letter, three from the refused cases, and two from Enter and
  // Escape while no editor is active.
  EXPECT_EQ(sink.beeps.size(), 6u);
}

TEST_F(Indicators, MinusOnlyFirstInTheCoordinateFields) {
  auto* x = new CCoordXIndicator;
  x->Create(QRect(0, 0, 10, 20), parent, 59163);
  auto* w = new CCoordWidthIndicator;
  w->Create(QRect(0, 30, 10, 20), parent, 59167);
  x->setFocus();
  // A minus is accepted only as the first character; the second one is refused with a beep.
  QTest::keyClicks(x, "-5-");
  EXPECT_EQ(x->text(), "-5");
  // A size takes a minus too: the designer refuses a negative size with
  // its reason.
  w->setFocus();
  QTest::keyClicks(w, "-3-");
  EXPECT_EQ(w->text(), "-3");
  // One refused minus in each field gives two beeps.
  EXPECT_EQ(sink.beeps.size(), 2u);
  // No designer view: Enter beeps, even on 0.
  x->OnEnter("0");
  // The third beep comes from Enter with no designer view.
  EXPECT_EQ(sink.beeps.size(), 3u);
}

TEST_F(Indicators, HistoryComboAddsToTheFrontAndFinds) {
  FindHistory history("FindHistoryTest");
  CFindCombo combo(&history, parent);
  combo.OnEnter("alpha");
  combo.OnEnter("beta");
  // The newer entry goes to the front, and each entry is also searched for in the editor.
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(0), "beta");
  EXPECT_EQ(editor->calls, (std::vector<std::string>{"find alpha", "find beta"}));
  combo.OnEnter("");
  // An empty entry beeps.
  EXPECT_EQ(sink.beeps.size(), 1u);
}

TEST_F(Indicators, ASecondInPlaceEditClosesTheFirst) {
  CInPlaceEdit* first = CInPlaceEdit::Create("one", QRect(0, 0, 100, 20), parent);
  EXPECT_EQ(first->objectName(), "59156");
  EXPECT_EQ(first->selectedText(), "one");
  CInPlaceEdit* second = CInPlaceEdit::Create("two", QRect(0, 0, 100, 20), parent);
  // Creating the second edit gives the parent one message, as the first edit is closed.
  EXPECT_EQ(parent->messages, std::vector<int>{0x721});
  EXPECT_EQ(CInPlaceEdit::Current(), second);
  QTest::keyClick(second, Qt::Key_Return);
  // Return sends a second, different message, and the text can still be read through
  // GetCurrentText afterwards.
  EXPECT_EQ(parent->messages, (std::vector<int>{0x721, 0x720}));
  QString text;
  EXPECT_TRUE(CInPlaceEdit::GetCurrentText(&text));
  EXPECT_EQ(text, "two");

  // A combo closes the edit too; it edits in the editor font as the edit
  // does.
  const QFont edit_font = second->font();
  CInPlaceEditCB* combo = CInPlaceEditCB::Create("zeta", QRect(0, 0, 100, 20), parent, true, 5);
  EXPECT_EQ(combo->font(), edit_font);
  EXPECT_NE(combo->font(), parent->font());
  // Creating the combo closes the edit, so no edit is current and GetCurrentText reports false.
  EXPECT_EQ(CInPlaceEdit::Current(), nullptr);
  EXPECT_FALSE(CInPlaceEdit::GetCurrentText(&text));
  combo->addItems({"alpha", "beta"});
  combo->setEditText("zeta");
  int index = 0;
  EXPECT_TRUE(CInPlaceEditCB::GetCurrentText(&text, &index));
  EXPECT_EQ(text, "zeta");
  // Text that matches no item gives index -1; "beta" matches item 1.
  EXPECT_EQ(index, -1);
  combo->setEditText("beta");
  CInPlaceEditCB::GetCurrentText(&text, &index);
  EXPECT_EQ(index, 1);
  CInPlaceEditCB::DestroyCurrent();
  // Destroying the combo sends the parent the same message that closing an edit did.
  EXPECT_EQ(parent->messages.back(), 0x721);
}

// A label takes its place at the rectangle's left edge, centred in its
// height; the rectangle ends where the label ends, for the next control.
TEST_F(Indicators, ALabelEndsTheRectangleWhereItsTextEnds) {
  auto* label = new CIndicatorLabel;
  QRect rect(10, 4, 300, 40);
  ASSERT_TRUE(label->Create("Filter:", &rect, parent, 1));
  const QSize text = GUI_GetTextExtent(label, "Filter:");
  int cell = 0;
  GUI_GetCellSize(label, &cell, nullptr);
  // The label is centred vertically: a 16-pixel-high text in the 40-pixel rectangle starts at 4 +
  // 12 = 16.
  EXPECT_EQ(label->geometry(), QRect(10, 4 + (40 - text.height()) / 2, text.width(), text.height()));
  EXPECT_EQ(rect.left(), 10);
  // The rectangle's right edge moves to just past the label plus half a character cell; its top
  // and height stay as they were.
  EXPECT_EQ(rect.right(), 10 + text.width() + cell / 2);
  EXPECT_EQ(rect.top(), 4);
  EXPECT_EQ(rect.height(), 40);
}

// The fitted column takes the rectangle's width less the widths of the other columns.
TEST_F(Indicators, FittingAListColumn) {
  QTreeWidget list(parent);
  list.setColumnCount(2);
  list.resize(300, 100);
  list.show();
  list.header()->setStretchLastSection(false);
  list.header()->resizeSection(0, 120);
  QRect rect(0, 0, 200, 50);
  GUI_FitListColumn(&list, 1, &rect);
  // 200 - 120 leaves 80 pixels for column 1.
  EXPECT_EQ(list.header()->sectionSize(1), 80);
  QRect narrow(0, 0, 100, 50);
  GUI_FitListColumn(&list, 1, &narrow);
  // 100 - 120 is negative, and the column is clamped to 0.
  EXPECT_EQ(list.header()->sectionSize(1), 0);
}

}  // namespace

namespace {

TEST_F(Indicators, RememberedFileFilterAndModeOutsideTheListSelectAnEnd) {
  struct Case {
    int remembered;
    int filter_index;
    int mode_index;
  } cases[] = {{-5, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 2, 0}, {1000, 2, 0}};
  for (const auto& c : cases) {
    CfgExplore explore;
    explore.FileFilter = c.remembered;
    explore.FileMode = c.remembered;
    CFileTypeCB types(&explore, true, parent);
    CFileOpenAsCB open_as(&explore, parent);
    EXPECT_EQ(types.currentIndex(), c.filter_index) << c.remembered;
    EXPECT_EQ(open_as.currentIndex(), c.mode_index) << c.remembered;
  }
  CfgExplore explore;
  CFileOpenAsCB open_as(&explore, parent);
  std::vector<int> modes;
  for (int i = 0; i < open_as.count(); ++i) {
    open_as.setCurrentIndex(i);
    modes.push_back(open_as.GetMode());
  }
  // The combo's positions 0, 1 and 2 give the modes 0, 1 and 4, so a position is not a mode value.
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 4}));
  CFileTypeCB types(&explore, false, parent);
  types.SetType(1);
  EXPECT_EQ(types.currentText(), "Text Files");
  // SetType takes a type value rather than a position: 1 shows "Text Files" and 7 shows "All
  // Files".
  types.SetType(7);
  EXPECT_EQ(types.currentText(), "All Files");
}

}  // namespace
