// Undo and redo: the modified flag after any order of undo, redo and save,
// the redo list emptied by a new edit, the limit of 100 actions, empty
// groups, inserted objects and whole dialogs taken out and put back,
// read-only dialogs, re-ordering and the trace line of every record kind.
#include "workbench/dialogs/undo/dlg_undo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "workbench/dialogs/undo/tests/undo_fixture.h"
#include "workbench/base/diag.h"
#include "workbench/base/tests/shelltest.h"

namespace {

// Both objects start at left 10 and each Move adds 8. Undoing B returns to the state that was
// saved, so the flag clears. Undoing A goes to a state before the save, so the flag is set again.
// The redos walk the same states forward: A brings back the saved state, B the modified one.
TEST_F(UndoTest, ModifiedFlagFollowsTheSavedStateInBothOrders) {
  DlgObject* a = Child(dlg, "a", {10, 10, 30, 20});
  DlgObject* b = Child(dlg, "b", {10, 40, 30, 50});
  Move(a, 8);  // edit A
  EXPECT_EQ(doc.is_modified, 1);
  doc.is_modified = 0;  // save
  Move(b, 8);           // edit B
  EXPECT_EQ(doc.is_modified, 1);

  root->Undo();  // B
  EXPECT_EQ(doc.is_modified, 0);
  EXPECT_EQ(b->Rect().left, 10);
  root->Undo();  // A
  EXPECT_EQ(doc.is_modified, 1);
  EXPECT_EQ(a->Rect().left, 10);
  root->Redo();  // A
  EXPECT_EQ(doc.is_modified, 0);
  EXPECT_EQ(a->Rect().left, 18);
  root->Redo();  // B
  EXPECT_EQ(doc.is_modified, 1);
  EXPECT_EQ(b->Rect().left, 18);

  // And back again, then undo, redo, undo around the saved state.
  root->Undo();
  EXPECT_EQ(doc.is_modified, 0);
  root->Redo();
  EXPECT_EQ(doc.is_modified, 1);
  // Two undos take both actions back; the flag is set because A came before the save. One redo of
  // A is the saved state again, and B stays on the redo list, so CanRedo is 1.
  root->Undo();
  root->Undo();
  EXPECT_EQ(doc.is_modified, 1);
  root->Redo();
  EXPECT_EQ(doc.is_modified, 0);
  EXPECT_EQ(root->CanRedo(), 1);
}

// The save comes after both moves, at left 26. So every undo leaves the saved state: the first
// goes back to 18 and sets the flag. Only a redo that reaches 26 again clears it.
TEST_F(UndoTest, SaveThenUndoIsModifiedAndRedoIsClean) {
  DlgObject* a = Child(dlg, "a", {10, 10, 30, 20});
  Move(a, 8);
  Move(a, 8);
  doc.is_modified = 0;
  root->Undo();
  EXPECT_EQ(doc.is_modified, 1);
  EXPECT_EQ(a->Rect().left, 18);
  root->Redo();
  EXPECT_EQ(doc.is_modified, 0);
  EXPECT_EQ(a->Rect().left, 26);
  root->Undo();
  root->Undo();
  EXPECT_EQ(doc.is_modified, 1);
  EXPECT_EQ(root->CanUndo(), 0);
  root->Redo();
  root->Redo();
  EXPECT_EQ(doc.is_modified, 0);
}

TEST_F(UndoTest, ANewEditEmptiesTheRedoList) {
  DlgObject* a = Child(dlg, "a", {10, 10, 30, 20});
  Move(a, 8);
  Move(a, 8);
  root->Undo();
  EXPECT_EQ(root->CanRedo(), 1);
  // Move clears the redo list before its group, so the undone second move (18 to 26) is gone. The
  // new move goes from 18 to 22, redo finds nothing, and undo returns to 18.
  Move(a, 4);
  EXPECT_EQ(root->CanRedo(), 0);
  EXPECT_EQ(history->RedoList().head, nullptr);
  root->Redo();  // nothing
  EXPECT_EQ(a->Rect().left, 22);
  root->Undo();
  EXPECT_EQ(a->Rect().left, 18);
}

// The first action holds two MOVE records and its ACTION. The 99 single moves then bring a to left
// 100 and the count to 100 actions. The 101st move pushes out that whole first action, both
// records with their ACTION, and sets F_UNDO_TRUNCATED.
TEST_F(UndoTest, TheOldestWholeActionGoesBeyondOneHundred) {
  DlgObject* a = Child(dlg, "a", {0, 10, 10, 20});
  DlgObject* b = Child(dlg, "b", {0, 40, 10, 50});
  // The first action has two records.
  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  a->MoveTo(a->GetCanvasRect().Offset(1, 0));
  b->MoveTo(b->GetCanvasRect().Offset(1, 0));
  root->EndUndo();
  for (int i = 0; i < 99; ++i) Move(a, 1);
  EXPECT_EQ(root->ActionCount(), 100);
  EXPECT_FALSE(root->Flags() & F_UNDO_TRUNCATED);
  Move(a, 1);  // the 101st
  EXPECT_EQ(root->ActionCount(), 100);
  EXPECT_EQ(UndoCount(), 100);
  EXPECT_TRUE(root->Flags() & F_UNDO_TRUNCATED);
  // The head is a record of the second action, not a stray one of the first.
  ASSERT_NE(history->UndoList().head, nullptr);
  // Every later action is one MOVE followed by its ACTION. So an ACTION right after the head fits
  // a head that is the second action's MOVE.
  EXPECT_EQ(history->UndoList().head->next->IsAction(), 1);
  int steps = 0;
  while (root->CanUndo()) {
    root->Undo();
    ++steps;
  }
  EXPECT_EQ(steps, 100);
  // The 100 undos take a from 101 back to 1 and no further. The first action's +1 on a and on b
  // was dropped, so it can no longer be undone.
  EXPECT_EQ(a->Rect().left, 1);  // the first action was dropped
  EXPECT_EQ(b->Rect().left, 1);
}

TEST_F(UndoTest, AnEmptyGroupLeavesNoRecord) {
  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  EXPECT_EQ(root->IsRecording(), 1);
  // The second BeginUndo returns 0 while the first group stays open. EndUndo then returns 0
  // because nothing was recorded, so no ACTION record is appended.
  EXPECT_EQ(root->BeginUndo(), 0);  // groups do not nest
  EXPECT_EQ(root->EndUndo(), 0);
  EXPECT_EQ(root->IsRecording(), 0);
  EXPECT_EQ(history->UndoList().head, nullptr);
  EXPECT_EQ(root->ActionCount(), 0);
  EXPECT_EQ(root->CanUndo(), 0);
}

TEST_F(UndoTest, UndoOfAnInsertTakesTheObjectWithItsChildrenAndRedoPutsItBack) {
  DlgObject* first = Child(dlg, "first", {0, 0, 10, 10});
  Child(dlg, "last", {0, 50, 10, 60});
  // Insert a group with one child after "first".
  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  // DLG_LINK_AFTER places grp directly after first, between first and last. The record below is
  // made with linked 1, which leaves grp in the tree; only its undo takes the group out.
  auto* grp = new DlgContainer(anchor, first, DLG_LINK_AFTER, "grp");
  grp->SetFlags(grp->Flags() | DLG_F_SHOWN | DLG_F_SELECTABLE);
  grp->SetGeometry(20, 20, 50, 30);
  DlgObject* inner = Child(grp, "inner", {1, 1, 5, 5});
  new DlgUndoItem_OBJECT(&history->UndoList(), grp, 1);
  doc.SetModifiedFlag(true);
  root->EndUndo();
  // Selecting grp and emptying xref let the undo show three things: it drops the selection, it
  // drops the tracker, and it reports exactly one removal.
  grp->Select();
  doc.xref.clear();

  root->Undo();
  EXPECT_EQ(first->Next()->Name(), std::string("last"));
  EXPECT_EQ(dlg->FindById(inner->Id()), nullptr);
  EXPECT_EQ(grp->Tracker(), nullptr);
  EXPECT_EQ(anchor->sel_head, nullptr);
  // The removal is reported once, for the group alone and not for inner inside it. The redo below
  // reports two lines, one for the group and one for its child.
  ASSERT_EQ(doc.xref.size(), 1u);
  EXPECT_EQ(doc.xref[0], "remove dlg.grp");
  // Nothing set the modified flag before this group, so undoing its only action clears it again.
  EXPECT_EQ(doc.is_modified, 0);

  doc.xref.clear();
  root->Redo();
  EXPECT_EQ(first->Next(), grp);
  EXPECT_EQ(grp->Next()->Name(), std::string("last"));
  EXPECT_EQ(dlg->FindById(inner->Id()), inner);
  EXPECT_EQ(doc.is_modified, 1);
  EXPECT_EQ(doc.xref.size(), 2u);  // the group and its child

  root->Undo();  // the record owns the group again; the tear-down deletes it
}

TEST_F(UndoTest, UndoOfAnAddedDialogClosesItsViewsAndRedoMakesItAgain) {
  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  auto* second = new DlgAnchor(root.get());
  second->SetContext(&doc.AddView(second)->origin);
  auto* r2 = new DlgContainer(second, nullptr, DLG_LINK_LAST_CHILD, "second");
  r2->SetFlags(r2->Flags() | DLG_F_SELECTABLE);
  auto* ok = new DlgObject(second, r2, DLG_LINK_LAST_CHILD, "ok");
  ok->SetFlags(ok->Flags() | DLG_F_SHOWN | DLG_F_SELECTABLE);
  // The ANCHOR record comes before the OBJECT record of the dialog's root object. Undo runs from
  // the last record back, so r2 is taken out first and the anchor is removed after it.
  new DlgUndoItem_ANCHOR(&history->UndoList(), second, 1);
  new DlgUndoItem_OBJECT(&history->UndoList(), r2, 1);
  doc.SetModifiedFlag(true);
  root->EndUndo();
  // The id is kept because redo makes a new anchor with the same id; FindAnchor finds that new one
  // below.
  const uint32_t id = second->Id();

  root->Undo();
  EXPECT_EQ(root->FindAnchor(id), nullptr);
  ASSERT_EQ(doc.closed_anchors.size(), 1u);
  // CloseAnchorViews logs the anchor id once per view it closes. The single view added for second
  // gives exactly one entry.
  EXPECT_EQ(doc.closed_anchors[0], id);
  EXPECT_EQ(root->FindRootObject("second"), nullptr);

  root->Redo();
  DlgAnchor* again = root->FindAnchor(id);
  ASSERT_NE(again, nullptr);
  // The remade anchor is linked after the fixture's anchor. r2 and its child ok now point to it,
  // not to the anchor that was removed.
  EXPECT_EQ(again->prev, anchor);
  EXPECT_EQ(again->RootObject(), r2);
  EXPECT_EQ(r2->Anchor(), again);
  ASSERT_NE(r2->FindByPath("second.ok"), nullptr);
  EXPECT_EQ(r2->FindByPath("second.ok")->Anchor(), again);
  // The view of the removed anchor was closed, so ActivateAnchorView had to make a new one, which
  // views_made counts.
  EXPECT_GE(doc.views_made, 1);  // a view opened for the dialog again

  root->Undo();  // leaves the object to the record with its anchor gone
}

TEST_F(UndoTest, ReadOnlyDialogsIgnoreUndo) {
  DlgObject* a = Child(dlg, "a", {10, 10, 30, 20});
  Move(a, 8);
  root->SetFlags(root->Flags() | F_READ_ONLY);
  // With F_READ_ONLY set, CanUndo, ClearRedo and BeginUndo return 0, and Undo and Redo leave a
  // where it is (18, later 10). The history itself survives, as the undo after clearing the flag
  // shows.
  EXPECT_EQ(root->CanUndo(), 0);
  EXPECT_EQ(root->ClearRedo(), 0);
  EXPECT_EQ(root->BeginUndo(), 0);
  root->Undo();
  EXPECT_EQ(a->Rect().left, 18);
  root->SetFlags(root->Flags() & ~F_READ_ONLY);
  root->Undo();
  EXPECT_EQ(a->Rect().left, 10);
  root->SetFlags(root->Flags() | F_READ_ONLY);
  root->Redo();
  EXPECT_EQ(a->Rect().left, 10);
}

TEST_F(UndoTest, ReorderRecordsAndUndoesAndRefusesCycles) {
  auto* grp = Child<DlgContainer>(dlg, "grp", {0, 0, 100, 50});
  auto* sub = Child<DlgContainer>(grp, "sub", {0, 0, 50, 20});
  DlgObject* x = Child(dlg, "x", {0, 60, 10, 70});
  // A group cannot move into itself or below its own child.
  EXPECT_EQ(grp->Reorder(grp, nullptr), 0);
  EXPECT_EQ(grp->Reorder(sub, nullptr), 0);
  EXPECT_EQ(grp->Reorder(nullptr, sub), 0);
  EXPECT_EQ(sub->Parent(), grp);
  EXPECT_EQ(grp->Parent(), dlg);

  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  ASSERT_EQ(x->Reorder(sub, nullptr), 1);
  root->EndUndo();
  EXPECT_EQ(x->Parent(), sub);
  root->Undo();
  EXPECT_EQ(x->Parent(), dlg);
  // x was made after grp as a child of dlg, so undo puts it back behind grp.
  EXPECT_EQ(x->Prev(), grp);
  EXPECT_EQ(x->Tracker() != nullptr, true);  // selected after the step
  root->Redo();
  EXPECT_EQ(x->Parent(), sub);
}

TEST_F(UndoTest, DeleteSelectedRecordsAndUndoRestoresThePlace) {
  DlgObject* a = Child(dlg, "a", {0, 0, 10, 10});
  DlgObject* b = Child(dlg, "b", {0, 20, 10, 30});
  DlgObject* c = Child(dlg, "c", {0, 40, 10, 50});
  b->Select();
  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  // Only b is selected, so only b is deleted. Undo links it back between a and c, and clears the
  // flag, because nothing was modified before the group.
  anchor->DeleteSelected();
  root->EndUndo();
  EXPECT_EQ(a->Next(), c);
  EXPECT_EQ(doc.is_modified, 1);
  root->Undo();
  EXPECT_EQ(a->Next(), b);
  EXPECT_EQ(b->Next(), c);
  EXPECT_EQ(doc.is_modified, 0);
}

class UndoTraceTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    // This turns on the 'U' trace at level 2, the level the records write at, so their lines reach
    // sink. TearDown resets it only after the fixture's own tear-down has run.
    Diag_Setup("U2", nullptr);
  }
  void TearDown() override {
    UndoTest::TearDown();
    Diag_Reset();
  }
  RecordingSink sink;
};

TEST_F(UndoTraceTest, EveryRecordKindWritesItsLine) {
  DlgObject* a = Child(dlg, "a", {10, 10, 30, 20});
  auto* grp = Child<DlgContainer>(dlg, "grp", {40, 0, 100, 50});
  prop_def def{};
  def.name = "title";
  def.category = "Look";
  def.type = PROP_TYPE_STRING;
  def.index = -1;
  prop_val old_text = PropVal_Text("old");
  prop_val new_num = PropVal_Int(7);
  prop_val empty = PropVal_Text("");

  ASSERT_EQ(root->ClearRedo(), 1);
  ASSERT_EQ(root->BeginUndo(), 1);
  // Eight records go into one group. Two PROPs, a COORD and a RESIZE are made directly. MoveTo and
  // Reorder report a MOVE and an ORDER through the sink. OBJECT and ANCHOR are made with linked 1,
  // which leaves a and the anchor in place. Hence count=8.
  new DlgUndoItem_PROP(&history->UndoList(), a, &def, &old_text, 3, &new_num, -1);
  new DlgUndoItem_PROP(&history->UndoList(), a, &def, nullptr, -1, &empty, -1);
  // Index 2 is the third geometry value, the width, so the trace reads old_width=20, new_width=40.
  new DlgUndoItem_COORD(&history->UndoList(), a, 2, 20, 40);
  // RESIZE logs sizes. a's rectangle runs 10 to 30 across and 10 to 20 down, which gives (20,10)
  // both before and after.
  new DlgUndoItem_RESIZE(&history->UndoList(), a, a->GetCanvasRect(), a->GetCanvasRect().Offset(0, 0));
  // Moving by 5 in both directions makes the MOVE record log (10,10) to (15,15).
  a->MoveTo(a->GetCanvasRect().Offset(5, 5));
  ASSERT_EQ(a->Reorder(grp, nullptr), 1);
  new DlgUndoItem_OBJECT(&history->UndoList(), a, 1);
  new DlgUndoItem_ANCHOR(&history->UndoList(), anchor, 1);
  root->EndUndo();

  const std::string& log = sink.debug;
  EXPECT_NE(log.find("U2: BeginAction: ACTION\n"), std::string::npos) << log;
  EXPECT_NE(log.find("U2: EndAction: ACTION count=8\n"), std::string::npos) << log;

  // The record lines, each logged as its undo step would log it.
  sink.debug.clear();
  // The walk starts at the head, so lines come in record order and the ACTION record's line comes
  // last.
  for (DlgUndoItem* i = history->UndoList().head; i; i = i->next) i->Log("UndoAction");
  const char* expected =
      "U2: UndoAction: PROP name=\"title\", old_val=\"old\", old_chdl=3, new_val=7, new_chdl=-1\n"
      "U2: UndoAction: PROP name=\"title\", old_val=<NULL>, old_chdl=-1, new_val=<NULL>, new_chdl=-1\n"
      "U2: UndoAction: COORD name=\"a\", old_width=20, new_width=40\n"
      "U2: UndoAction: RESIZE name=\"a\", old_size=(20,10), new_size=(20,10)\n"
      "U2: UndoAction: MOVE name=\"a\", old_pos=(10,10), new_pos=(15,15)\n"
      "U2: UndoAction: ORDER name=\"a\", undo_obj=\"dlg\", undo_insert_after=\"\", redo_obj=\"grp\", "
      "redo_insert_after=\"\"\n";
  // The first six lines have fixed text, so they are compared as a prefix. The OBJECT and ANCHOR
  // lines carry ids known only at run time, so the rest is built with snprintf and compared whole.
  EXPECT_EQ(sink.debug.substr(0, std::strlen(expected)), expected);
  char tail[200];
  std::snprintf(tail, sizeof tail,
                "U2: UndoAction: UNLINK OBJECT id=%lu, name=\"a\"\n"
                "U2: UndoAction: UNLINK ANCHOR id=%lu, prev=0\n"
                "U2: UndoAction: ACTION count=8\n",
                static_cast<unsigned long>(a->Id()), static_cast<unsigned long>(anchor->Id()));
  EXPECT_EQ(sink.debug.substr(std::strlen(expected)), tail);
}

}  // namespace

namespace {

TEST_F(UndoTest, AResizeIsOneActionThatUndoAndRedoReplay) {
  DlgObject* a = Child(dlg, "a", {10, 10, 30, 20});
  a->Select();
  const DlgRect from = a->GetCanvasRect();
  // Widening by 15 and deepening by 5 turns {10,10,30,20} into {10,10,45,25} in a single action.
  // Undo and redo switch between the two rectangles, and the modified flag switches with them.
  a->Tracker()->FinishResize(from, DlgRect{from.left, from.top, from.right + 15, from.bottom + 5});
  EXPECT_EQ(a->Rect(), (DlgRect{10, 10, 45, 25}));
  EXPECT_EQ(doc.is_modified, 1);
  root->Undo();
  EXPECT_EQ(a->Rect(), (DlgRect{10, 10, 30, 20}));
  EXPECT_EQ(doc.is_modified, 0);
  root->Redo();
  EXPECT_EQ(a->Rect(), (DlgRect{10, 10, 45, 25}));
  EXPECT_EQ(doc.is_modified, 1);
  // Re-syncing the selections records nothing.
  anchor->ResyncSelections();
  // ResyncSelections must record nothing, so the count stays at the one resize action.
  EXPECT_EQ(root->ActionCount(), 1);
}

}  // namespace
