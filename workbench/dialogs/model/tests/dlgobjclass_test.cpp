// What a dialog object's class and file give it, and its link to its
// selection: the class record is set once, the class's width extras, the
// template, and a selection that links itself in and out.
#include "workbench/dialogs/model/dlg_objclass.h"

#include <gtest/gtest.h>

#include "workbench/dialogs/model/dlg_objsellink.h"
#include "workbench/dialogs/model/tests/dlgmodel_fixture.h"

namespace {

using DlgObjClassTest = DlgModelTest;

TEST_F(DlgObjClassTest, ClassRecordOnceAndItsExtras) {
  DlgObjClass none(nullptr);
  EXPECT_STREQ(none.ClassName(), "");
  EXPECT_FALSE(none.HidesAmpersands());
  EXPECT_EQ(none.CharOffset(), 0);
  EXPECT_EQ(none.EdgeOffset(), 0);

  classrec cls{"PushButton", CLASS_F_AMPERSAND, 2, 3, nullptr, nullptr};
  classrec nameless{nullptr, 0, 0, 0, nullptr, nullptr};
  DlgObjClass c(nullptr);
  EXPECT_EQ(FailedCheck([&] { c.SetClassRec(nullptr); }), "obj_classrec");
  c.SetClassRec(&cls);
  EXPECT_STREQ(c.ClassName(), "PushButton");
  EXPECT_TRUE(c.HidesAmpersands());
  EXPECT_EQ(c.CharOffset(), 2);
  EXPECT_EQ(c.EdgeOffset(), 3);
  EXPECT_EQ(FailedCheck([&] { c.SetClassRec(&nameless); }), "!\"classrec\"");
  EXPECT_EQ(c.ClassRec(), &cls);

  DlgObjClass n(nullptr);
  n.SetClassRec(&nameless);
  EXPECT_STREQ(n.ClassName(), "");
}

TEST_F(DlgObjClassTest, TemplateLinesAndCopy) {
  DlgContainer* r = MakeRoot(100, 100);
  DlgObjClass c(r);
  EXPECT_EQ(FailedCheck([&] { c.SetTemplate(nullptr); }), "tmpl_obj");
  classrec cls{"X", 0, 0, 0, nullptr, nullptr};
  c.SetClassRec(&cls);
  c.SetTemplate(r);
  c.SetLines(4, 9);
  EXPECT_EQ(c.FirstLine(), 4);
  EXPECT_EQ(c.LastLine(), 9);
  DlgObjClass copy(r);
  copy.CopyClass(c);
  EXPECT_EQ(copy.Template(), r);
  EXPECT_EQ(copy.ClassRec(), &cls);
  EXPECT_EQ(copy.FirstLine(), 0);  // lines are the file's, not the copy's
}

TEST_F(DlgObjClassTest, SelectionLinksItselfInAndOut) {
  DlgContainer* r = MakeRoot(100, 100);
  DlgObject* a = MakeChild(r, "a", {0, 0, 10, 10});
  DlgObject* b = MakeChild(r, "b", {20, 0, 30, 10});
  auto* sel = new DlgSelection(a);
  EXPECT_EQ(a->Tracker(), sel);
  DlgObjSelLink link;
  EXPECT_EQ(FailedCheck([&] { link.Set(b, sel); }), "item->Object() == owner");
  EXPECT_EQ(link.Tracker(), nullptr);
  link.Drop();  // none: nothing happens
  a->Deselect();
  EXPECT_EQ(a->Tracker(), nullptr);
  EXPECT_TRUE(a->Select());
  EXPECT_FALSE(a->Select());  // selected already
  delete a;                   // its selection goes with it
  EXPECT_EQ(anchor->sel_head, nullptr);
}

}  // namespace
