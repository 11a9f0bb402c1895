// Editing a dialog loaded through the VUZ plug-in, without windows: undo and
// redo with the modified flag around saves, the undo limit, inserts and
// whole dialogs taken out and put back, read-only dialogs, property setting
// through the plug-in, coordinates from the status bar, selections and
// drags.
#include "workbench/dialogs/editing/dlg_editcanvas.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "workbench/dialogs/document/tests/dlgdoc_fixture.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_fileorder.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/dialogs/editing/dlg_proprows.h"
#include "workbench/base/sysutil.h"

namespace {

const char* const kDialog =
    "window Main\n"
    "{\n"
    "  .xleft 2;\n"
    "  .ytop 1;\n"
    "  .width 200;\n"
    "  .height 120;\n"
    "  .title \"Orders\";\n"
    "  child pushbutton Ok { .text \"OK\"; .xleft 10; .ytop 10; .height 14; }\n"
    "  child pushbutton Cancel { .text \"Cancel\"; .xleft 100; .ytop 10; .height 14; }\n"
    "  child groupbox Box\n"
    "  {\n"
    "    .xleft 10; .ytop 40; .width 150; .height 60;\n"
    "    child statictext Label { .text \"Hi\"; .xleft 5; .ytop 5; .height 10; }\n"
    "  }\n"
    "}\n"
    "default pushbutton { .width 14; }\n"
    "Main Copy { .title \"Copy\"; }\n";

// The grid's rows for `obj`, every group expanded.
void FillExpanded(DlgPropRows* rows, CDlgEditDoc* doc, DlgObject* obj) {
  rows->Fill(doc, obj);
  for (int r = 0; r < rows->Count(); ++r)
    if (rows->IsGroupRow(r) && !rows->IsExpanded(r)) rows->Expand(r, true);
}

// Opens new designer views for the document as the windows would.
class CanvasNotify : public RecordingNotify {
 public:
  DlgView* OpenAnchorView(CDlgEditDoc* doc, DlgAnchor* anchor) override {
    canvases.push_back(std::make_unique<DlgEditCanvas>(doc, anchor));
    canvases.back()->SetOrigin({10, 30});
    return canvases.back().get();
  }
  std::vector<std::unique_ptr<DlgEditCanvas>> canvases;
};

class EditTest : public DlgDocTest {
 protected:
  void SetUp() override {
    DlgDocTest::SetUp();
    designer.SetNotify(&canvases);
    plugin = LoadPlugin(PLUGPANE_MODULE, PLUGPANE_CFG, "plugpane");
    ASSERT_NE(plugin, nullptr);
    path = Write("dlg/orders.idm", kDialog);
    doc = Open(plugin, path);
    ASSERT_NE(doc, nullptr) << sink.all();
    main = doc->Root().FindRootObject("Main");
    ASSERT_NE(main, nullptr);
    canvas = canvases.OpenAnchorView(doc, main->Anchor());
    view = static_cast<DlgEditCanvas*>(canvas);
    ASSERT_EQ(doc->IsModified(), false);
  }
  void TearDown() override {
    canvases.canvases.clear();
    DlgDocTest::TearDown();
  }

  DlgObject* Find(const char* p) { return doc->FindObject(p); }
  DlgRootAnchor& Root() { return doc->Root(); }
  // Sets one coordinate of an object as the status bar does.
  void Coord(DlgObject* obj, int idx, int32_t value) {
    view->SelectObject(obj);
    view->SetCoord(value, idx);
  }
  int32_t X(const char* p) { return Find(p)->GetX(); }
  prop_def NativeDef(DlgObject* obj, int32_t native) {
    prop_def d{};
    EXPECT_EQ(doc->FindNativeDef(obj, native, &d), 1);
    d.index = -1;
    return d;
  }
  prop_def AttrDef(DlgObject* obj, const char* name) {
    const PluginCallbacks* cb = doc->Plugin();
    prop_def d{};
    for (void* cur = cb->FirstAttrDef(obj->ClassName(), &d); cur; cur = cb->NextAttrDef(obj->ClassName(), cur, &d)) {
      if (std::string(d.name) == name) {
        d.index = -1;
        return d;
      }
    }
    ADD_FAILURE() << "no attribute " << name;
    return d;
  }
  std::string Text(DlgObject* obj, const prop_def& d, int mark = 0) { return CDlgEditDoc::GetPropText(obj, &d, &mark); }

  CanvasNotify canvases;
  PluginID* plugin = nullptr;
  std::string path;
  CDlgEditDoc* doc = nullptr;
  DlgObject* main = nullptr;
  DlgView* canvas = nullptr;
  DlgEditCanvas* view = nullptr;
};

// The dialog block's raster is the unit of every position and size: a
// window, a group in it and a label in the group land on character cells,
// and the geometry reads back in units.
TEST_F(EditTest, TheDialogRasterPlacesObjectsOnCharacterCells) {
  const std::string p = Write("dlg/raster.idm",
                              "dialog D { .xraster 8; .yraster 16; }\n"
                              "window W\n"
                              "{\n"
                              "  .xleft 4; .ytop 2; .width 40; .height 12;\n"
                              "  child groupbox G\n"
                              "  {\n"
                              "    .xleft 2; .ytop 3; .width 20; .height 5;\n"
                              "    child statictext L { .text \"Hi\"; .xleft 1; .ytop 1; .width 6; .height 1; }\n"
                              "  }\n"
                              "}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* window = d->Root().FindRootObject("W");
  ASSERT_NE(window, nullptr);
  canvases.OpenAnchorView(d, window->Anchor());  // a view takes the geometry from the properties
  struct Case {
    const char* path;
    DlgRect rect;  // pixels, relative to the parent
    int32_t x, y, w, h;
  } cases[] = {
      {"W", {32, 32, 352, 224}, 4, 2, 40, 12},
      {"W.G", {16, 48, 176, 128}, 2, 3, 20, 5},
      {"W.G.L", {8, 16, 56, 32}, 1, 1, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DlgObject* obj = d->FindObject(c.path);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Rect().left, c.rect.left);
    EXPECT_EQ(obj->Rect().top, c.rect.top);
    EXPECT_EQ(obj->Rect().right, c.rect.right);
    EXPECT_EQ(obj->Rect().bottom, c.rect.bottom);
    int32_t x, y, w, h;
    obj->GetGeometry(&x, &y, &w, &h);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// A handle dragged until the object is narrower than half a character
// cell leaves it one cell wide: the canvas, the geometry and the value the
// grid shows and the file keeps agree, before and after the file is opened
// again (a width of 0 would be written and read back as the text's width).
TEST_F(EditTest, ASizeDraggedBelowHalfAUnitKeepsOneUnitEverywhere) {
  const std::string p = Write("dlg/narrow.idm",
                              "dialog D { .xraster 8; .yraster 16; }\n"
                              "window W\n"
                              "{\n"
                              "  .xleft 4; .ytop 2; .width 40; .height 12;\n"
                              "  child statictext L { .text \"Hi\"; .xleft 1; .ytop 1; .width 6; .height 2; }\n"
                              "}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* window = d->Root().FindRootObject("W");
  ASSERT_NE(window, nullptr);
  DlgView* v = canvases.OpenAnchorView(d, window->Anchor());
  DlgObject* label = d->FindObject("W.L");
  ASSERT_NE(label, nullptr);
  v->SelectObject(label);
  ASSERT_NE(label->Tracker(), nullptr);
  {
    DlgContextBracket bracket(label->Anchor(), v);
    const DlgRect from = label->Tracker()->Rect();
    // Right edge to 2 pixels from the left, bottom edge to 3 from the top.
    label->Tracker()->FinishResize(from, DlgRect{from.left, from.top, from.left + 2, from.top + 3});
  }
  const prop_def width = NativeDef(label, PROP_NATIVE_WIDTH);
  EXPECT_EQ(label->GetWidth(), 1);
  EXPECT_EQ(label->GetHeight(), 1);
  EXPECT_EQ(label->Rect().Width(), 8);
  EXPECT_EQ(Text(label, width), "1");
  const std::string out = tmp.file("dlg/narrow2.idm");
  ASSERT_EQ(d->OnSaveDocument(out.c_str()), 1) << sink.all();
  // Opened again under another name (the saved one is the open document's).
  const std::string reread = tmp.file("dlg/narrow3.idm");
  std::filesystem::copy_file(out, reread);
  CDlgEditDoc* again = Open(plugin, reread);
  ASSERT_NE(again, nullptr) << sink.all();
  DlgObject* w2 = again->Root().FindRootObject("W");
  ASSERT_NE(w2, nullptr);
  canvases.OpenAnchorView(again, w2->Anchor());
  DlgObject* l2 = again->FindObject("W.L");
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->GetWidth(), 1);
  EXPECT_EQ(Text(l2, width), "1");
  EXPECT_EQ(l2->GetHeight(), 1);
}

// A check box without a width of its own is as wide as its box and its
// whole text: the box takes the room of three characters before "Hello".
TEST_F(EditTest, ACheckBoxWithoutAWidthHasRoomForItsBoxAndText) {
  const std::string p = Write("dlg/tick.idm",
                              "window T\n{\n  .width 300;\n  .height 100;\n"
                              "  child checkbox Tick { .text \"Hello\"; .xleft 8; .ytop 8; .height 20; }\n}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* window = d->Root().FindRootObject("T");
  ASSERT_NE(window, nullptr);
  canvases.OpenAnchorView(d, window->Anchor());
  DlgObject* tick = d->FindObject("T.Tick");
  ASSERT_NE(tick, nullptr);
  const int32_t char_width = d->Root().Fonts().CharWidth(tick->FontId());
  EXPECT_EQ(tick->Rect().Width(), (3 + 5) * char_width);
}

TEST_F(EditTest, UndoAndRedoAroundASaveKeepTheModifiedFlagExact) {
  Coord(Find("Main.Ok"), 0, 3);  // edit A
  EXPECT_TRUE(doc->IsModified());
  ASSERT_EQ(doc->OnSaveDocument(path.c_str()), 1) << sink.all();
  EXPECT_FALSE(doc->IsModified());
  Coord(Find("Main.Cancel"), 0, 20);  // edit B
  EXPECT_TRUE(doc->IsModified());

  view->Undo();  // B
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(X("Main.Cancel"), 100);
  view->Undo();  // A
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(X("Main.Ok"), 10);
  view->Redo();  // A
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(X("Main.Ok"), 3);
  view->Redo();  // B
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(X("Main.Cancel"), 20);
  EXPECT_TRUE(canvases.has("status: Redo completed."));

  // Save, then undo: modified; redo: clean again.
  ASSERT_EQ(doc->OnSaveDocument(path.c_str()), 1);
  view->Undo();
  EXPECT_TRUE(doc->IsModified());
  view->Redo();
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditTest, ANewEditEmptiesRedoAndTheLimitKeepsOneHundredActions) {
  DlgObject* ok = Find("Main.Ok");
  Coord(ok, 0, 2);
  Coord(ok, 0, 3);
  view->Undo();
  EXPECT_EQ(Root().CanRedo(), 1);
  Coord(ok, 1, 2);
  EXPECT_EQ(Root().CanRedo(), 0);

  for (int i = 0; i < 101; ++i) Coord(ok, 1, 2 + (i % 2));
  EXPECT_EQ(Root().ActionCount(), 100);
  EXPECT_TRUE(Root().Flags() & F_UNDO_TRUNCATED);
  int steps = 0;
  while (Root().CanUndo()) {
    view->Undo();
    ++steps;
  }
  EXPECT_EQ(steps, 100);
  EXPECT_EQ(ok->GetX(), 2);  // the oldest edits were dropped
}

TEST_F(EditTest, ANegativeWidthChangesNothingAndLaterEditsStillUndo) {
  DlgObject* ok = Find("Main.Ok");
  const int32_t width = ok->GetWidth();
  Coord(ok, 2, -4);
  EXPECT_EQ(ok->GetWidth(), width);
  EXPECT_TRUE(canvases.has("error: Unable to set negative object dimension."));
  EXPECT_EQ(Root().CanUndo(), 0);  // the empty group left nothing
  EXPECT_FALSE(doc->IsModified());
  Coord(ok, 2, width + 5);
  EXPECT_TRUE(canvases.has("status: Main.Ok: Width set to " + std::to_string(width + 5) + "."));
  view->Undo();
  EXPECT_EQ(ok->GetWidth(), width);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditTest, InsertsAreNamedInTurnAndUndoTakesThemWithTheirChildren) {
  DlgObject* tmpl = doc->Root().FindRootObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  DlgObject* a = view->InsertFromTemplate(tmpl, {40, 50}, main);
  DlgObject* b = view->InsertFromTemplate(tmpl, {40, 70}, main);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(a->Name(), "Untitled1");
  EXPECT_STREQ(b->Name(), "Untitled2");
  EXPECT_EQ(a->GetWidth(), 14);  // the class default's width
  EXPECT_EQ(b->Tracker() != nullptr, true);

  // A copy of the group with its child, placed after the group.
  DlgObject* box = Find("Main.Box");
  DlgObject* copy = view->InsertFromTemplate(box, {60, 90}, main);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetHead(), nullptr);
  DlgObject* before = copy->Prev();
  view->Undo();
  EXPECT_EQ(doc->FindObject("Main.Untitled3"), nullptr);
  EXPECT_EQ(before->Next(), nullptr);
  view->Redo();
  EXPECT_EQ(before->Next(), copy);
  EXPECT_NE(doc->FindObject("Main.Untitled3.Label"), nullptr);
}

// An object taken from the palette, dropped and then dragged and sized, is
// saved where the canvas shows it and opens there again.
TEST_F(EditTest, ADroppedObjectKeepsItsPlaceAndSizeThroughASave) {
  DlgObject* tmpl = doc->Root().FindRootObject("~edittext");
  ASSERT_NE(tmpl, nullptr);
  DlgRect canvas_rect;
  {
    DlgContextBracket b(main->Anchor(), view);
    canvas_rect = main->GetCanvasRect();
  }
  DlgObject* placed = view->InsertFromTemplate(tmpl, {canvas_rect.left + 40, canvas_rect.top + 50}, main);
  DlgObject* moved = view->InsertFromTemplate(tmpl, {canvas_rect.left + 40, canvas_rect.top + 80}, main);
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(moved, nullptr);
  // The second one is sized and then dragged 30 pixels right.
  Coord(moved, 2, 33);
  Coord(moved, 3, 14);
  view->ClickSelect(moved, 0, false);
  DlgRect r;
  {
    DlgContextBracket b(main->Anchor(), view);
    r = moved->GetCanvasRect();
  }
  const DlgPoint p{r.left + 2, r.top + 2};
  ASSERT_EQ(view->Press(p, 0, false), 1);
  view->MouseMove({p.x + 15, p.y});
  view->MouseMove({p.x + 30, p.y});
  view->Release({p.x + 30, p.y});

  struct Place {
    std::string path;
    int32_t x, y, w, h;
  };
  std::vector<Place> before;
  for (DlgObject* o : {placed, moved})
    before.push_back({o->GetPath(), o->GetX(), o->GetY(), o->GetWidth(), o->GetHeight()});
  EXPECT_GT(before[1].x, before[0].x);
  EXPECT_EQ(before[1].w, 33);
  EXPECT_EQ(before[1].h, 14);

  const std::string out = tmp.file("dlg/dropped.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  // The saved file opened again (as a copy: the saved one is open already).
  CDlgEditDoc* again = Open(plugin, Write("dlg/reopened.idm", Slurp(out)));
  ASSERT_NE(again, nullptr) << sink.all();
  DlgObject* again_main = again->Root().FindRootObject("Main");
  ASSERT_NE(again_main, nullptr);
  canvases.OpenAnchorView(again, again_main->Anchor());  // shown, as the window would
  for (const Place& b : before) {
    DlgObject* o = again->FindObject(b.path.c_str());
    ASSERT_NE(o, nullptr) << b.path << "\n" << Slurp(out);
    EXPECT_EQ(o->GetX(), b.x) << b.path << "\n" << Slurp(out);
    EXPECT_EQ(o->GetY(), b.y) << b.path;
    EXPECT_EQ(o->GetWidth(), b.w) << b.path;
    EXPECT_EQ(o->GetHeight(), b.h) << b.path;
  }
}

// A load gives an object made from a template every child the template has
// then, so an insert into either is named clear of the other's children:
// else the saved file holds two objects of one name in one parent and does
// not open again.
TEST_F(EditTest, InsertsIntoATemplateAndAnObjectMadeFromItSaveAndOpenAgain) {
  DlgObject* tmpl = doc->Root().FindRootObject("~pushbutton");
  DlgObject* copy = doc->Root().FindRootObject("Copy");
  ASSERT_NE(tmpl, nullptr);
  ASSERT_NE(copy, nullptr);
  // Copy's Box is Main's Box, written as attributes of Copy: what goes
  // into it goes into Copy.
  DlgObject* copy_box = doc->FindObject("Copy.Box");
  ASSERT_NE(copy_box, nullptr);
  const struct {
    DlgObject* container;
    DlgObject* parent;
    const char* name;
  } inserts[] = {
      {copy, copy, "Untitled1"}, {main, main, "Untitled2"}, {copy, copy, "Untitled3"}, {copy_box, copy, "Untitled4"}};
  for (const auto& i : inserts) {
    DlgObject* made = view->InsertFromTemplate(tmpl, {40, 50}, i.container);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->Name(), i.name) << i.container->Name();
    EXPECT_EQ(made->Parent(), i.parent) << i.name;
  }
  const std::string out = tmp.file("dlg/inserted.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  CDlgEditDoc* again = Open(plugin, Write("dlg/reopened.idm", Slurp(out)));
  ASSERT_NE(again, nullptr) << sink.all() << "\n" << Slurp(out);
  for (const char* p : {"Main.Untitled2", "Copy.Untitled1", "Copy.Untitled2", "Copy.Untitled3", "Copy.Untitled4"})
    EXPECT_NE(again->FindObject(p), nullptr) << p << "\n" << Slurp(out);
}

// An object does not move into a container that holds its name already.
TEST_F(EditTest, AMoveIntoAContainerHoldingTheSameNameIsRefused) {
  DlgObject* cancel = Find("Main.Cancel");
  DlgObject* box = Find("Main.Box");
  ASSERT_EQ(cancel->SetName("Label"), 1);  // Box holds a Label
  view->ReorderObject(cancel, box, nullptr);
  EXPECT_EQ(cancel->Parent(), main);
  {
    DlgContextBracket b(main->Anchor(), view);
    const DlgRect inside = box->GetCanvasRect();
    cancel->MoveTo({inside.left + 2, inside.top + 2, inside.left + 6, inside.top + 4});
  }
  EXPECT_EQ(cancel->Parent(), main);
  // Dragged half out of its group box over the dialog, which holds its
  // name: it stays in the box, and inside it.
  DlgObject* label = Find("Main.Box.Label");
  ASSERT_EQ(label->SetName("Ok"), 1);
  {
    DlgContextBracket b(main->Anchor(), view);
    const DlgRect inside = box->GetCanvasRect();
    label->MoveTo({inside.right - 10, inside.bottom - 4, inside.right + 30, inside.bottom + 6});
  }
  EXPECT_EQ(label->Parent(), box);
  EXPECT_LE(label->Rect().right, box->Rect().Width());
  EXPECT_LE(label->Rect().bottom, box->Rect().Height());
  EXPECT_EQ(label->Rect().Width(), 40);
  const std::string out = tmp.file("dlg/moved.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  EXPECT_NE(Open(plugin, Write("dlg/reopened.idm", Slurp(out))), nullptr) << sink.all() << "\n" << Slurp(out);
}

TEST_F(EditTest, UndoOfAnAddedDialogClosesItsViews) {
  DlgObject* tmpl = doc->Root().FindRootObject("~window");
  ASSERT_NE(tmpl, nullptr);
  tmpl->SetFlags(tmpl->Flags() | (1u << 16));
  const size_t views = canvases.canvases.size();
  DlgObject* dlg = view->InsertFromTemplate(tmpl, {0, 0}, nullptr);
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(canvases.canvases.size(), views + 1);
  DlgEditCanvas* its_view = canvases.canvases.back().get();
  const uint32_t id = dlg->Anchor()->Id();
  EXPECT_EQ(its_view->Anchor(), dlg->Anchor());
  view->Undo();
  EXPECT_TRUE(its_view->Closed());
  EXPECT_EQ(Root().FindAnchor(id), nullptr);
  view->Redo();
  ASSERT_NE(Root().FindAnchor(id), nullptr);
  EXPECT_EQ(Root().FindAnchor(id)->RootObject(), dlg);
}

// A press held on an object ends when the object leaves the dialog, in this
// window or another on the same dialog: its release selects nothing (it
// selected the deleted object, and the status bar then moved it; deleting
// its dialog and undoing reached the dialog's old anchor through it).
TEST_F(EditTest, AnObjectThatLeavesDuringAPressIsNotSelectedByItsRelease) {
  DlgObject* tmpl = doc->Root().FindRootObject("~edittext");
  ASSERT_NE(tmpl, nullptr);
  DlgView* other_view = canvases.OpenAnchorView(doc, main->Anchor());
  auto* other = static_cast<DlgEditCanvas*>(other_view);
  main->Anchor()->SetView(view);  // the window pressed in is the current one
  struct Case {
    const char* what;
    std::function<void()> take_out;
  } const cases[] = {
      {"deleted in this window", [&] { view->DeleteSelection(); }},
      {"deleted in the other window", [&] { other->DeleteSelection(); }},
      {"its insert undone in the other window", [&] { other->Undo(); }},
  };
  for (const Case& c : cases) {
    DlgRect frame;
    {
      DlgContextBracket b(main->Anchor(), view);
      frame = main->GetCanvasRect();
    }
    // Clear of the group, the only object at the press.
    DlgObject* obj = view->InsertFromTemplate(tmpl, {frame.left + 170, frame.top + 10}, main);
    ASSERT_NE(obj, nullptr) << c.what;
    view->ClickSelect(obj, 0, false);
    DlgRect r;
    {
      DlgContextBracket b(main->Anchor(), view);
      r = obj->GetCanvasRect();
    }
    const DlgPoint p{r.left + 2, r.top};
    ASSERT_EQ(view->Press(p, 0, false), 1) << c.what;
    c.take_out();
    ASSERT_EQ(obj->Parent(), nullptr) << c.what;
    view->Release(p, 0);
    EXPECT_EQ(view->Primary(), nullptr) << c.what;
    EXPECT_EQ(main->Anchor()->sel_head, nullptr) << c.what;
  }
}

// ---------------------------------------------- objects made from a template

// The children of an object in order, each with its template's path.
std::string ChildrenOf(const DlgObject* obj) {
  std::string out;
  for (const DlgObject* c = obj->GetHead(); c; c = c->Next())
    out += std::string(c->Name()) + (c->TemplateObject() ? "<" + c->TemplateObject()->GetPath() : "") + " ";
  return out;
}

// An object made from a template with children goes into the first
// container, walking up, that holds it whole and is neither the template nor
// inside it, in a dialog not written ahead of the template's; with none, it
// makes a dialog of its own when the template may.
TEST_F(EditTest, ATemplateWithChildrenGoesWhereItFitsWhole) {
  DlgObject* box = Find("Main.Box");
  DlgObject* group_tmpl = Root().FindRootObject("~groupbox");
  ASSERT_NE(group_tmpl, nullptr);
  DlgObject* small = view->InsertFromTemplate(group_tmpl, {40, 50}, main);  // smaller than Box
  ASSERT_NE(small, nullptr);
  ASSERT_LT(small->Rect().Width(), box->Rect().Width());
  const struct {
    const char* what;
    DlgObject* tmpl;
    DlgObject* container;
    const char* parent;  // null: a dialog of its own
  } cases[] = {
      {"into a container too small for it", box, small, "Main"},
      {"into the template itself", box, box, "Main"},
      {"into an object inside the template", main, box, nullptr},
      {"into a dialog written ahead of the template's", Root().FindRootObject("Copy"), main, nullptr},
      {"a template without children keeps the small container", Root().FindRootObject("~pushbutton"), small,
       "Main.Untitled1"},
  };
  for (const auto& c : cases) {
    DlgObject* made = view->InsertFromTemplate(c.tmpl, {40, 50}, c.container);
    ASSERT_NE(made, nullptr) << c.what;
    EXPECT_EQ(made->Parent() ? made->Parent()->GetPath() : std::string(), c.parent ? c.parent : "") << c.what;
    if (!made->GetHead()) continue;
    // Its children lie inside it, and it inside its container.
    for (const DlgObject* k = made->GetHead(); k; k = k->Next())
      EXPECT_LE(k->Rect().right, made->Rect().Width()) << c.what << ": " << k->GetPath();
    if (made->Parent()) {
      EXPECT_LE(made->Rect().right, made->Parent()->Rect().Width()) << c.what;
    }
  }
  // A template that may not be a root, with no container that holds it.
  Coord(main, 2, 100);
  const size_t before = canvases.canvases.size();
  box->SetFlags(box->Flags() & ~((1u << 16) | (1u << 17)));
  EXPECT_EQ(view->InsertFromTemplate(box, {40, 50}, small), nullptr);
  EXPECT_TRUE(canvases.has("error: This object cannot be used as a root object"));
  EXPECT_EQ(canvases.canvases.size(), before);
}

// An object made from a template in a dialog not shown yet (whose objects
// have no places on the canvas) gives the copies of the template's children
// their places from their properties, as a load would: they are not left
// with no size at the dialog's corner.
TEST_F(EditTest, CopiesOfChildrenOfATemplateNotShownYetTakeTheirPlaces) {
  DlgObject* tmpl = Root().FindRootObject("Copy");  // no view shows it
  ASSERT_NE(tmpl, nullptr);
  DlgObject* later = view->InsertFromTemplate(Root().FindRootObject("~window"), {0, 0}, nullptr);
  ASSERT_NE(later, nullptr);
  DlgEditCanvas* shown = canvases.canvases.back().get();
  ASSERT_EQ(shown->Anchor(), later->Anchor());
  shown->SelectObject(later);
  shown->SetCoord(1000, 2);
  shown->SetCoord(800, 3);
  DlgObject* made = shown->InsertFromTemplate(tmpl, {0, 0}, later);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->Parent(), later);
  ASSERT_NE(made->GetHead(), nullptr);
  const DlgRect want = Find("Main.Ok")->Rect();
  const DlgRect got = made->GetHead()->Rect();
  EXPECT_EQ(std::vector<int32_t>({got.left, got.top, got.right, got.bottom}),
            std::vector<int32_t>({want.left, want.top, want.right, want.bottom}));
}

// An object made from a copy of a template's child is an object of its
// own after a load as after a drop: the next save writes its block, not
// lines of its parent (which no load could place).
TEST_F(EditTest, AnObjectMadeFromACopyIsNoCopyAfterALoad) {
  ASSERT_TRUE(Find("Copy.Ok")->HasFlag(DLG_F_TEMPLATE_CHILD));
  const std::string p = Write("dlg/from-copy.idm", std::string(kDialog) +
                                                       "window W\n{\n  .width 100;\n  .height 50;\n"
                                                       "  child Copy.Ok Made { .xleft 1; }\n}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  for (int round = 0; round < 2; ++round) {
    DlgObject* made = d->FindObject("W.Made");
    ASSERT_NE(made, nullptr) << round;
    EXPECT_FALSE(made->HasFlag(DLG_F_TEMPLATE_CHILD)) << round;
    ASSERT_NE(made->TemplateObject(), nullptr) << round;
    EXPECT_EQ(made->TemplateObject()->GetPath(), "Copy.Ok") << round;
    const std::string out = tmp.file("dlg/from-copy-saved.idm");
    ASSERT_EQ(d->OnSaveDocument(out.c_str(), true), 1) << sink.all();
    d = Open(plugin, Write("dlg/from-copy-" + std::to_string(round) + ".idm", Slurp(out)));
    ASSERT_NE(d, nullptr) << sink.all() << Slurp(out);
  }
}

// An object made from a hidden template, with no visibility of its own,
// loads hidden, as the value it takes says; a toggle and its undo give that
// state back.
TEST_F(EditTest, AnObjectMadeFromAHiddenTemplateLoadsHidden) {
  const std::string p = Write("dlg/hidden.idm",
                              "window T\n{\n  .width 100;\n  .height 50;\n"
                              "  child pushbutton Hid { .text \"H\"; .visible false; }\n}\n"
                              "window W\n{\n  .width 100;\n  .height 50;\n  child T.Hid Made { .xleft 1; }\n}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* made = d->FindObject("W.Made");
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->HasFlag(DLG_F_SHOWN));
  EXPECT_FALSE(d->FindObject("T.Hid")->HasFlag(DLG_F_SHOWN));
  EXPECT_TRUE(d->FindObject("W")->HasFlag(DLG_F_SHOWN));
}

// An object made from a template that was hidden after it was made still
// shows: hiding it too takes no value of its own (it is the template's),
// and the undo shows it again, as it was.
TEST_F(EditTest, UndoingAHideOfAnObjectMadeFromAHiddenTemplateShowsIt) {
  const std::string p = Write("dlg/hide-later.idm",
                              "window T\n{\n  .width 100;\n  .height 50;\n"
                              "  child pushbutton Hid { .text \"H\"; }\n}\n"
                              "window W\n{\n  .width 100;\n  .height 50;\n  child T.Hid Made { .xleft 1; }\n}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* made = d->FindObject("W.Made");
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->HasFlag(DLG_F_SHOWN));
  d->ToggleVisible(d->FindObject("T.Hid"));
  ASSERT_TRUE(made->HasFlag(DLG_F_SHOWN));
  const prop_def visible = AttrDef(made, "visible");
  const prop_val hidden = PropVal_Int(0);
  ASSERT_EQ(d->SetPropValue(made, &visible, &hidden, -1), 1);
  EXPECT_FALSE(made->HasFlag(DLG_F_SHOWN));
  d->Root().Undo();
  EXPECT_TRUE(made->HasFlag(DLG_F_SHOWN));
  EXPECT_EQ(made->Props().FindByName("visible", -1), nullptr);
}

// An object made from a checked check box loads checked, as it was made,
// also through a second template; one that sets its own state keeps it.
// Setting the state it inherits and undoing that leaves it as loaded.
TEST_F(EditTest, AnObjectMadeFromACheckedTemplateLoadsChecked) {
  const std::string p = Write("dlg/checked.idm",
                              "window T\n{\n  .width 100;\n  .height 50;\n"
                              "  child checkbox Tick { .text \"T\"; .active true; }\n"
                              "  child T.Tick Again { .ytop 2; }\n}\n"
                              "window W\n{\n  .width 100;\n  .height 50;\n"
                              "  child T.Tick Made { .xleft 1; }\n"
                              "  child T.Again Twice { .ytop 2; }\n"
                              "  child T.Tick Own { .ytop 4; .active false; }\n}\n");
  CDlgEditDoc* d = Open(plugin, p);
  ASSERT_NE(d, nullptr) << sink.all();
  struct Case {
    const char* path;
    bool checked;
  } const cases[] = {{"T.Tick", true}, {"T.Again", true}, {"W.Made", true}, {"W.Twice", true}, {"W.Own", false}};
  for (const Case& c : cases) {
    DlgObject* obj = d->FindObject(c.path);
    ASSERT_NE(obj, nullptr) << c.path;
    EXPECT_EQ(obj->HasFlag(DLG_F_CHECK), c.checked) << c.path;
  }
  DlgObject* made = d->FindObject("W.Made");
  const prop_def active = AttrDef(made, "active");
  const prop_val one = PropVal_Int(1);
  ASSERT_EQ(d->SetPropValue(made, &active, &one, -1), 1);
  d->Root().Undo();
  EXPECT_TRUE(made->HasFlag(DLG_F_CHECK));
}

// A file nests at most eight objects (every reader refuses the ninth): an
// object put into a container that deep lands one level up, and a group
// with a child does not move where its child would be the ninth. The saved
// dialog loads again.
TEST_F(EditTest, NothingIsNestedDeeperThanALoadReads) {
  DlgObject* group = doc->Root().FindRootObject("~groupbox");
  DlgObject* edit = doc->Root().FindRootObject("~edittext");
  ASSERT_TRUE(group && edit);
  std::vector<DlgObject*> level{nullptr, main};  // level[n]: the group n deep
  while (level.size() <= kDlgMaxFileDepth) {
    DlgObject* g = view->InsertFromTemplate(group, {0, 0}, level.back());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Parent(), level.back()) << "level " << level.size();
    level.push_back(g);
  }
  DlgObject* deepest = view->InsertFromTemplate(edit, {0, 0}, level[kDlgMaxFileDepth]);
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->Parent(), level[kDlgMaxFileDepth - 1]);
  DlgObject* box = Find("Main.Box");  // holds a label: two levels
  EXPECT_EQ(box->Reorder(level[kDlgMaxFileDepth - 1], nullptr), 0);
  EXPECT_EQ(box->Parent(), main);
  EXPECT_EQ(box->Reorder(level[kDlgMaxFileDepth - 2], nullptr), 1);
  const std::string out = tmp.file("dlg/deep.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  EXPECT_NE(Open(plugin, Write("dlg/deep-again.idm", Slurp(out))), nullptr) << sink.all() << "\n" << Slurp(out);
}

// A copy of a template's child stays in the object made from the template:
// the file writes it as lines of that object, so neither a reorder nor a
// drag takes it into a group of its own.
TEST_F(EditTest, ACopyOfATemplatesChildStaysInTheObjectMadeFromIt) {
  DlgObject* copy = Root().FindRootObject("Copy");
  auto* copy_view = static_cast<DlgEditCanvas*>(canvases.OpenAnchorView(doc, copy->Anchor()));
  DlgObject* group = copy_view->InsertFromTemplate(Root().FindRootObject("~groupbox"), {40, 50}, copy);
  ASSERT_NE(group, nullptr);
  DlgObject* ok = Find("Copy.Ok");
  ASSERT_TRUE(ok->HasFlag(DLG_F_TEMPLATE_CHILD));
  EXPECT_EQ(ok->Reorder(group, nullptr), 0);
  DlgContextBracket bracket(copy->Anchor(), copy_view);
  const DlgRect g = group->GetCanvasRect();
  ok->MoveTo({g.left + 1, g.top + 1, g.left + 1 + ok->Rect().Width(), g.top + 1 + ok->Rect().Height()});
  EXPECT_EQ(ok->Parent(), copy);
  EXPECT_EQ(ok->Reorder(nullptr, group), 1);  // among its siblings it may move
}

// The file names an object's template by its path and a load reads it from
// the top: an object made from a template is never put, moved or reordered
// ahead of it (the load would not find the template, and the object would
// stay text).
TEST_F(EditTest, AnObjectMadeFromATemplateIsNeverWrittenAheadOfIt) {
  DlgObject* group = view->InsertFromTemplate(Root().FindRootObject("~groupbox"), {40, 50}, main);
  DlgObject* tmpl = view->InsertFromTemplate(Root().FindRootObject("~pushbutton"), {20, 20}, main);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(tmpl, nullptr);
  ASSERT_EQ(ChildrenOf(main), "Ok Cancel Box Untitled1 Untitled2 ");
  // Made into the group (written ahead of the template), it goes up to the dialog.
  DlgObject* made = view->InsertFromTemplate(tmpl, {45, 55}, group);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent(), main);
  EXPECT_EQ(ChildrenOf(main), "Ok Cancel Box Untitled1 Untitled2 Untitled3<Main.Untitled2 ");
  // Dragged into the group it stays in the dialog.
  DlgContextBracket bracket(main->Anchor(), view);
  const DlgRect g = group->GetCanvasRect();
  made->MoveTo({g.left + 1, g.top + 1, g.left + 1 + made->Rect().Width(), g.top + 1 + made->Rect().Height()});
  EXPECT_EQ(made->Parent(), main);
  // Reordered ahead of the template, or the template after it: refused.
  const struct {
    const char* what;
    DlgObject* obj;
    DlgObject* parent;
    DlgObject* after;
    int done;
  } cases[] = {
      {"the object first", made, main, nullptr, 0},
      {"the object after Box", made, nullptr, Find("Main.Box"), 0},
      {"the object into the group", made, group, nullptr, 0},
      {"the template after the object", tmpl, nullptr, made, 0},
      {"the template first", tmpl, main, nullptr, 1},
      {"the object into the group, now after the template", made, group, nullptr, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.obj->Reorder(c.parent, c.after), c.done) << c.what;
  EXPECT_EQ(ChildrenOf(main), "Untitled2 Ok Cancel Box Untitled1 ");
  const std::string out = tmp.file("dlg/ahead.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  CDlgEditDoc* again = Open(plugin, Write("dlg/ahead-again.idm", Slurp(out)));
  ASSERT_NE(again, nullptr) << sink.all();
  DlgObject* loaded = again->FindObject("Main.Untitled1.Untitled3");
  ASSERT_NE(loaded, nullptr) << Slurp(out);
  ASSERT_NE(loaded->TemplateObject(), nullptr);
  EXPECT_EQ(loaded->TemplateObject()->GetPath(), "Main.Untitled2");
}

// What goes into or out of a template, or moves in it, goes into, out of or
// moves in every object made from it, as a load of the saved file gives it
// them; undo and redo take and give back both.
TEST_F(EditTest, ObjectsMadeFromATemplateFollowItsChildren) {
  DlgObject* copy = Root().FindRootObject("Copy");
  DlgObject* button = Root().FindRootObject("~pushbutton");
  DlgObject* own = view->InsertFromTemplate(button, {40, 50}, copy);  // Copy's own child
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(ChildrenOf(copy), "Ok<Main.Ok Cancel<Main.Cancel Box<Main.Box Untitled1 ");
  auto saved_and_loaded = [&](const char* step) {
    const std::string out = tmp.file("dlg/follow.idm");
    ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
    CDlgEditDoc* again = Open(plugin, Write(std::string("dlg/follow-") + step + ".idm", Slurp(out)));
    ASSERT_NE(again, nullptr) << step << "\n" << sink.all() << Slurp(out);
    EXPECT_EQ(ChildrenOf(again->Root().FindRootObject("Copy")), ChildrenOf(copy)) << step << "\n" << Slurp(out);
  };

  DlgObject* added = view->InsertFromTemplate(button, {40, 50}, main);
  ASSERT_NE(added, nullptr);
  const std::string with_added = "Ok<Main.Ok Cancel<Main.Cancel Box<Main.Box Untitled2<Main.Untitled2 Untitled1 ";
  EXPECT_EQ(ChildrenOf(copy), with_added);
  saved_and_loaded("added");
  DlgObject* follower = copy->GetHead()->Next()->Next()->Next();
  view->Undo();
  EXPECT_EQ(ChildrenOf(copy), "Ok<Main.Ok Cancel<Main.Cancel Box<Main.Box Untitled1 ");
  view->Redo();
  EXPECT_EQ(ChildrenOf(copy), with_added);
  EXPECT_EQ(copy->GetHead()->Next()->Next()->Next(), follower);  // the same object back

  view->ReorderObject(added, main, nullptr);
  EXPECT_EQ(ChildrenOf(copy), "Untitled2<Main.Untitled2 Ok<Main.Ok Cancel<Main.Cancel Box<Main.Box Untitled1 ");
  saved_and_loaded("reordered");
  view->Undo();
  EXPECT_EQ(ChildrenOf(copy), with_added);

  // Copy, not shown, is not brought up by the delete in Main.
  const size_t views = canvases.canvases.size();
  view->DeleteObject(added);
  EXPECT_EQ(ChildrenOf(copy), "Ok<Main.Ok Cancel<Main.Cancel Box<Main.Box Untitled1 ");
  EXPECT_EQ(canvases.canvases.size(), views);
  saved_and_loaded("deleted");
  view->Undo();
  EXPECT_EQ(ChildrenOf(copy), with_added);
  EXPECT_EQ(copy->GetHead()->Next()->Next()->Next(), follower);
  view->Redo();
  EXPECT_EQ(ChildrenOf(copy), "Ok<Main.Ok Cancel<Main.Cancel Box<Main.Box Untitled1 ");
}

// A child of a template moved into the template's group takes its copies
// out of the objects made from it, down a second template. The undo brings
// the copies back first and then the child: it once stayed in the group,
// refused by the name of its copy's copy, and the copies named a template
// child they did not lie under.
TEST_F(EditTest, UndoingAMoveOfATemplatesChildIntoItsGroupPutsItBack) {
  CDlgEditDoc* d = Open(plugin, Write("dlg/copies.idm", std::string(kDialog) + "Copy Again { .title \"Again\"; }\n"));
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* top = d->FindObject("Main");
  auto* top_view = static_cast<DlgEditCanvas*>(canvases.OpenAnchorView(d, top->Anchor()));
  DlgObject* ok = d->FindObject("Main.Ok");
  DlgObject* box = d->FindObject("Main.Box");
  DlgObject* again = d->Root().FindRootObject("Again");
  const std::string top_before = ChildrenOf(top), again_before = ChildrenOf(again);
  top_view->ReorderObject(ok, box, nullptr);
  ASSERT_EQ(ok->Parent(), box);
  ASSERT_NE(ChildrenOf(again), again_before);
  top_view->Undo();
  EXPECT_EQ(ok->Parent(), top);
  EXPECT_EQ(ChildrenOf(top), top_before);
  EXPECT_EQ(ChildrenOf(again), again_before);
  top_view->Redo();
  EXPECT_EQ(ok->Parent(), box);
}

// An object that others are made from is not deleted while they stay: the
// saved dialog would name a template it does not hold.
TEST_F(EditTest, ATemplateOthersAreMadeFromIsNotDeleted) {
  DlgObject* box = Find("Main.Box");
  DlgObject* made = view->InsertFromTemplate(box, {40, 50}, main);
  ASSERT_NE(made, nullptr);
  const int32_t actions = Root().ActionCount();
  view->ClickSelect(main, 0, false);
  view->DeleteSelection();  // Copy is made from Main
  view->ClickSelect(box, 0, false);
  view->DeleteSelection();
  view->DeleteObject(box);
  EXPECT_EQ(Find("Main.Box"), box);
  EXPECT_FALSE(view->Closed());
  EXPECT_EQ(Root().ActionCount(), actions);
  EXPECT_TRUE(canvases.has("error: Unable to delete an object that other objects are made from."));
  // Once the object made from it is gone, the template goes, and with it
  // its copy in Copy.
  view->DeleteObject(made);
  view->DeleteObject(box);
  EXPECT_EQ(Find("Main.Box"), nullptr);
  EXPECT_EQ(Find("Copy.Box"), nullptr);
  view->Undo();
  view->Undo();
  EXPECT_EQ(made->TemplateObject(), box);
  EXPECT_EQ(Find("Copy.Box")->TemplateObject(), box);
}

// An undo step that held an object others are made from lets it go without
// freeing it: the history cut at its depth, or the redo list cleared.
TEST_F(EditTest, AnObjectOthersAreMadeFromOutlivesTheStepThatHeldIt) {
  const struct {
    const char* how;
    const char* tmpl_path;
    bool from_redo;
  } cases[] = {{"history cut", "Main.Box", false}, {"redo list cleared", "Main.Cancel", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    DlgObject* tmpl = Find(c.tmpl_path);
    ASSERT_NE(tmpl, nullptr);
    const std::string name = tmpl->Name();
    DlgObject* made = view->InsertFromTemplate(tmpl, {40, 50}, main);
    ASSERT_NE(made, nullptr);
    // Held by a record past the delete's refusal, as a delete holds it or
    // an undone insert.
    ASSERT_TRUE(Root().ClearRedo() && Root().BeginUndo());
    new DlgUndoItem_OBJECT(&doc->History().UndoList(), tmpl, c.from_redo ? 1 : 0);
    Root().EndUndo();
    if (c.from_redo) {
      view->Undo();
      ASSERT_EQ(Find(c.tmpl_path), nullptr);
      Root().ClearRedo();
    } else {
      for (int i = 0; i < DLG_UNDO_LIMIT; ++i) Coord(Find("Main.Ok"), 0, 20 + i % 2);
      ASSERT_TRUE(Root().Flags() & F_UNDO_TRUNCATED);
    }
    ASSERT_EQ(made->TemplateObject(), tmpl);
    EXPECT_EQ(tmpl->Name(), name);
    EXPECT_NE(made->GetDisplayName().find(name + " : "), std::string::npos) << made->GetDisplayName();
    EXPECT_NE(made->Props().FindNative(PROP_NATIVE_XLEFT, true), nullptr);
  }
}

// A dialog first shown takes its place and size from its properties and
// changes none of them: a copy's own value equal to its template's stays,
// as no undo step could bring it back.
TEST_F(EditTest, ShowingADialogKeepsTheValuesOfItsObjects) {
  DlgObject* copy_ok = Find("Copy.Ok");
  ASSERT_NE(copy_ok, nullptr);
  const prop_def xleft = NativeDef(copy_ok, PROP_NATIVE_XLEFT);
  prop_val eleven = PropVal_Int(11);
  ASSERT_EQ(doc->SetPropValue(copy_ok, &xleft, &eleven, -1), 1);
  ASSERT_EQ(doc->SetPropValue(Find("Main.Ok"), &xleft, &eleven, -1), 1);
  ASSERT_NE(copy_ok->Props().FindNative(PROP_NATIVE_XLEFT, false), nullptr);
  canvases.OpenAnchorView(doc, Root().FindRootObject("Copy")->Anchor());
  EXPECT_NE(copy_ok->Props().FindNative(PROP_NATIVE_XLEFT, false), nullptr);
  EXPECT_EQ(copy_ok->GetX(), 11);
}

TEST_F(EditTest, ReadOnlyDialogsIgnoreUndo) {
  Coord(Find("Main.Ok"), 0, 4);
  Root().SetFlags(Root().Flags() | F_READ_ONLY);
  view->Undo();
  EXPECT_EQ(X("Main.Ok"), 4);
  Coord(Find("Main.Ok"), 0, 6);  // nothing on a read-only dialog
  EXPECT_EQ(X("Main.Ok"), 4);
}

TEST_F(EditTest, PropertyTextsAndSettingThroughThePlugin) {
  DlgObject* copy = doc->Root().FindRootObject("Copy");
  ASSERT_NE(copy, nullptr);
  prop_def title = AttrDef(main, "title");
  EXPECT_EQ(Text(main, title), "Orders");  // own value
  EXPECT_EQ(Text(copy, title), "Copy");    // own value
  EXPECT_EQ(Text(Find("Main.Ok"), NativeDef(Find("Main.Ok"), PROP_NATIVE_WIDTH)), "14 (default)");

  // Setting the template's value drops the own one, and the template shows.
  prop_val orders = PropVal_Text("Orders");
  ASSERT_EQ(doc->SetPropValue(copy, &title, &orders, -1), 1);
  EXPECT_EQ(copy->Props().FindByName("title", -1), nullptr);
  EXPECT_EQ(Text(copy, title), "Orders (Main)");
  EXPECT_TRUE(doc->IsModified());
  view->Undo();
  EXPECT_EQ(Text(copy, title), "Copy");

  // Clearing a string stores the empty text; no value at all (the default
  // restored) takes the attribute away, and undo brings it back.
  prop_val empty = PropVal_Text("");
  ASSERT_EQ(doc->SetPropValue(main, &title, &empty, -1), 1);
  ASSERT_NE(main->Props().FindByName("title", -1), nullptr);
  EXPECT_STREQ(main->Props().FindByName("title", -1)->Val().data.text, "");
  ASSERT_EQ(doc->SetPropValue(main, &title, nullptr, -1), 1);
  EXPECT_EQ(main->Props().FindByName("title", -1), nullptr);
  view->Undo();
  ASSERT_NE(main->Props().FindByName("title", -1), nullptr);
  EXPECT_STREQ(main->Props().FindByName("title", -1)->Val().data.text, "");
  view->Redo();
  EXPECT_EQ(main->Props().FindByName("title", -1), nullptr);

  // Clearing the horizontal attachment removes the value and the bits.
  prop_def hattach{};
  hattach.name = "hattach";
  hattach.category = "Geometry";
  hattach.kind = PROP_KIND_NATIVE;
  hattach.native = 12;
  hattach.type = PROP_TYPE_INT;
  hattach.index = -1;
  DlgObject* ok = Find("Main.Ok");
  prop_val two = PropVal_Int(2);
  ASSERT_NE(doc->StoreValue(ok, &hattach, &two, -1, nullptr), nullptr);
  ok->SetFlags(ok->Flags() | 2);
  ASSERT_EQ(doc->SetPropValue(ok, &hattach, nullptr, -1), 1);
  EXPECT_EQ(ok->Props().FindByName("hattach", -1), nullptr);
  EXPECT_EQ(ok->Flags() & DLG_F_HATTACH_MASK, 0u);

  // A name that a sibling has is refused in the plug-in's box.
  prop_def name{};
  name.name = "name";
  name.category = "General";
  name.kind = PROP_KIND_NATIVE;
  name.native = PROP_NATIVE_NAME;
  name.type = PROP_TYPE_IDENT;
  name.index = -1;
  prop_val taken = PropVal_Text("Ok");
  EXPECT_EQ(doc->SetPropValue(Find("Main.Cancel"), &name, &taken, -1), 0);
  EXPECT_NE(sink.all().find("Dialog Plug-In: \"Ok\" is not unique."), std::string::npos) << sink.all();
  EXPECT_NE(Find("Main.Cancel"), nullptr);
}

// A label whose width the file never gave takes the width of its text: a
// longer text widens it and no width is written; a width the file gives
// stays as it is.
TEST_F(EditTest, AnAutomaticWidthFollowsTheTextAndIsNotWritten) {
  DlgObject* label = Find("Main.Box.Label");
  DlgObject* box = Find("Main.Box");
  ASSERT_NE(label, nullptr);
  view->SelectObject(label);
  const prop_def text = AttrDef(label, "text");
  prop_val longer = PropVal_Text("Customer name");
  ASSERT_EQ(doc->SetPropValue(label, &text, &longer, -1), 1);
  EXPECT_EQ(label->GetWidth(), std::max(1, label->SizeToUnitX(label->DefaultWidth())));
  EXPECT_GT(label->GetWidth(), 10);
  const int32_t box_width = box->GetWidth();
  view->SelectObject(box);
  const prop_def title = AttrDef(box, "text");
  prop_val box_text = PropVal_Text("A much longer title of the group");
  ASSERT_EQ(doc->SetPropValue(box, &title, &box_text, -1), 1);
  EXPECT_EQ(box->GetWidth(), box_width);
  const std::string out = tmp.file("dlg/auto.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  const std::string saved = Slurp(out);
  const size_t at = saved.find("statictext Label");
  ASSERT_NE(at, std::string::npos) << saved;
  const size_t end = saved.find('}', at);
  EXPECT_EQ(saved.substr(at, end - at).find(".width"), std::string::npos) << saved;
}

TEST_F(EditTest, CheckPathUpperCasesThePathItStores) {
  prop_def target{};
  target.name = "target";
  target.category = "General";
  target.kind = PROP_KIND_ATTR;
  target.type = PROP_TYPE_PATH;
  target.flags = PROP_F_DECLARED;
  target.index = -1;
  prop_val v = PropVal_Text("dlg.ok");
  DlgObject* ok = Find("Main.Ok");
  ASSERT_EQ(doc->SetPropValue(ok, &target, &v, -1), 1) << sink.all();
  DlgPropValue* stored = ok->Props().FindByName("target", -1);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored->Val().data.text, "Dlg.ok");
  prop_val bad = PropVal_Text("my button");
  EXPECT_EQ(doc->SetPropValue(ok, &target, &bad, -1), 0);
  EXPECT_NE(sink.all().find("\"My button\" is not a valid path."), std::string::npos) << sink.all();
}

TEST_F(EditTest, SelectionsByClickShiftCtrlBandAndSelectAll) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* cancel = Find("Main.Cancel");
  view->ClickSelect(ok, 0, false);
  EXPECT_EQ(view->Primary(), ok);
  view->ClickSelect(cancel, DLG_KEY_CTRL, false);
  EXPECT_NE(ok->Tracker(), nullptr);
  EXPECT_EQ(view->Primary(), cancel);
  EXPECT_EQ(cancel->Tracker()->Style(), static_cast<uint32_t>(DLG_TRK_PRIMARY));
  EXPECT_EQ(ok->Tracker()->Style(), static_cast<uint32_t>(DLG_TRK_HATCHED_BORDER));
  view->ClickSelect(cancel, DLG_KEY_CTRL, false);  // deselects only it
  EXPECT_EQ(cancel->Tracker(), nullptr);
  EXPECT_NE(ok->Tracker(), nullptr);
  EXPECT_EQ(ok->Tracker()->Style(), static_cast<uint32_t>(DLG_TRK_PRIMARY));

  view->SelectAll();
  EXPECT_EQ(main->Tracker(), nullptr);
  EXPECT_NE(ok->Tracker(), nullptr);
  EXPECT_NE(Find("Main.Box.Label")->Tracker(), nullptr);

  // A band of 1 pixel is a click at its start.
  DlgRect okr;
  {
    DlgContextBracket b(main->Anchor(), view);
    okr = ok->GetCanvasRect();
  }
  view->BandSelect({okr.left + 1, okr.top + 1, okr.left + 2, okr.top + 60}, 0);
  EXPECT_EQ(view->Primary(), ok);
  EXPECT_EQ(cancel->Tracker(), nullptr);
  view->BandSelect({okr.left - 1, okr.top - 1, okr.right + 1, okr.bottom + 1}, 0);
  EXPECT_EQ(view->Primary(), ok);
  EXPECT_EQ(main->Anchor()->sel_head->next, nullptr);
}

TEST_F(EditTest, ADragIsOneActionAndASmallMoveIsAClick) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* cancel = Find("Main.Cancel");
  view->ClickSelect(ok, 0, false);
  view->ClickSelect(cancel, DLG_KEY_SHIFT | DLG_KEY_CTRL, false);
  DlgRect r;
  {
    DlgContextBracket b(main->Anchor(), view);
    r = cancel->GetCanvasRect();
  }
  const int32_t ok_x = ok->GetX(), cancel_x = cancel->GetX();
  DlgPoint p{r.left + 2, r.top + 2};
  ASSERT_EQ(view->Press(p, 0, false), 1);
  view->MouseMove({p.x + 2, p.y + 1});  // within 2 pixels: no drag yet
  view->Release({p.x + 2, p.y + 1});
  EXPECT_EQ(cancel->GetX(), cancel_x);
  EXPECT_EQ(Root().CanUndo(), 0);

  view->ClickSelect(ok, DLG_KEY_CTRL, false);
  ASSERT_EQ(view->Press(p, 0, false), 1);
  view->MouseMove({p.x + 5, p.y});
  view->MouseMove({p.x + 9, p.y});
  view->Release({p.x + 9, p.y});
  EXPECT_EQ(cancel->GetX(), cancel_x + 9);
  EXPECT_EQ(ok->GetX(), ok_x + 9);
  EXPECT_TRUE(doc->IsModified());
  view->Undo();  // one action for both
  EXPECT_EQ(cancel->GetX(), cancel_x);
  EXPECT_EQ(ok->GetX(), ok_x);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(Root().CanUndo(), 0);
}

// Two objects dragged together in steps across the group: each lands in
// the container under the place it ends at, whichever path the steps took
// (the button passes the group's edge and ends inside it, the group's
// label passes through the group and ends below it, in the dialog).
TEST_F(EditTest, EveryDraggedObjectLandsInTheContainerWhereItEnds) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* box = Find("Main.Box");
  DlgObject* label = Find("Main.Box.Label");
  view->ClickSelect(label, 0, false);
  view->ClickSelect(ok, DLG_KEY_CTRL, false);  // the primary selection
  ASSERT_EQ(main->Anchor()->sel_head->Object(), ok);
  DlgRect r;
  {
    DlgContextBracket b(main->Anchor(), view);
    r = ok->GetCanvasRect();
  }
  const int32_t down = ok->SizeToPixelY(50);
  const DlgPoint p{r.left + 2, r.top + 2};
  ASSERT_EQ(view->Press(p, 0, false), 1);
  for (const int32_t y : {down / 5, down / 2, down + 7, down}) view->MouseMove({p.x, p.y + y});
  view->Release({p.x, p.y + down});
  EXPECT_EQ(ok->Parent(), box);
  EXPECT_EQ(label->Parent(), main);
  EXPECT_EQ(label->GetY(), 40 + 5 + 50);
  view->Undo();  // one action for both
  EXPECT_EQ(ok->Parent(), main);
  EXPECT_EQ(label->Parent(), box);
  EXPECT_EQ(label->GetY(), 5);
}

TEST_F(EditTest, DeletingTheSelectionUndoesAndTheRootAsksFirst) {
  DlgObject* cancel = Find("Main.Cancel");
  view->ClickSelect(cancel, 0, false);
  ASSERT_EQ(view->CanDeleteSelection(), 1);
  view->DeleteSelection();
  EXPECT_EQ(Find("Main.Cancel"), nullptr);
  view->Undo();
  EXPECT_EQ(Find("Main.Cancel"), cancel);
  EXPECT_EQ(Find("Main.Ok")->Next(), cancel);

  DlgObject* copy = Root().FindRootObject("Copy");
  auto* copy_view = static_cast<DlgEditCanvas*>(canvases.OpenAnchorView(doc, copy->Anchor()));
  copy_view->ClickSelect(copy, 0, false);
  sink.answer = SHELL_IDNO;
  copy_view->DeleteSelection();
  EXPECT_NE(sink.all().find("You are about to delete the dialog Copy\nand all its children."), std::string::npos);
  EXPECT_FALSE(copy_view->Closed());
  sink.answer = SHELL_IDYES;
  copy_view->DeleteSelection();
  EXPECT_TRUE(copy_view->Closed());
  EXPECT_TRUE(copy->Anchor()->Options() & DLG_ANCHOR_REMOVE);
}

TEST_F(EditTest, ReorderAndToggleVisibility) {
  DlgObject* ok = Find("Main.Ok");
  DlgObject* box = Find("Main.Box");
  view->ReorderObject(ok, box, nullptr);
  EXPECT_EQ(ok->Parent(), box);
  EXPECT_TRUE(doc->IsModified());
  view->Undo();
  EXPECT_EQ(ok->Parent(), main);
  EXPECT_FALSE(doc->IsModified());

  view->ClickSelect(ok, 0, false);
  ASSERT_TRUE(ok->HasFlag(DLG_F_SHOWN));
  view->ToggleVisibility();
  EXPECT_FALSE(ok->HasFlag(DLG_F_SHOWN));
  prop_def visible = NativeDef(ok, 17);
  ASSERT_NE(ok->Props().FindByName(visible.name, -1), nullptr);
  EXPECT_EQ(ok->Props().FindByName(visible.name, -1)->Val().data.num, 0);
  EXPECT_TRUE(doc->IsModified());
  view->Undo();
  EXPECT_FALSE(doc->IsModified());
}

// A size typed for an object the user has just hidden, undone and redone:
// each step sets the object's own rectangle (a hidden object cannot be
// selected, and the size once stayed, to come back at the next edit).
TEST_F(EditTest, UndoingASizeOfAHiddenObjectPutsItsRectangleBack) {
  DlgObject* ok = Find("Main.Ok");
  view->ClickSelect(ok, 0, false);
  view->ToggleVisibility();
  ASSERT_FALSE(ok->HasFlag(DLG_F_SHOWN));
  const int32_t height = ok->GetHeight();
  view->SetCoord(86, 3);
  ASSERT_EQ(ok->GetHeight(), 86);
  view->Undo();
  EXPECT_EQ(ok->GetHeight(), height);
  view->Redo();
  EXPECT_EQ(ok->GetHeight(), 86);
  view->Undo();
  prop_def text = NativeDef(ok, 15);
  prop_val v = PropVal_Text("Go");
  ASSERT_EQ(doc->SetPropValue(ok, &text, &v, -1), 1) << sink.all();
  EXPECT_EQ(ok->GetHeight(), height);
  EXPECT_EQ(ok->Props().FindNative(PROP_NATIVE_HEIGHT, false)->Val().data.num, height);
}

// An object dragged where no container lies (above the dialog) goes into
// the dialog itself and lands inside it, as one kept in its parent does;
// it once kept the place above the dialog's top.
TEST_F(EditTest, AnObjectDraggedOutsideEveryContainerLandsInsideTheDialog) {
  DlgObject* label = Find("Main.Box.Label");
  DlgContextBracket bracket(main->Anchor(), view);
  const DlgRect m = main->GetCanvasRect();
  const int32_t w = label->Rect().Width(), h = label->Rect().Height();
  label->MoveTo({m.left + 30, m.top - 60, m.left + 30 + w, m.top - 60 + h});
  EXPECT_EQ(label->Parent(), main);
  EXPECT_GE(label->Rect().top, 0);
  EXPECT_GE(label->Rect().left, 0);
  EXPECT_EQ(label->Rect().Height(), h);
}

// A drop on an unmodified dialog, undone, leaves it unmodified (no
// question on closing), and redone marks it again.
TEST_F(EditTest, AnUndoneDropLeavesTheDialogUnmodified) {
  ASSERT_FALSE(doc->IsModified());
  DlgObject* tmpl = doc->Root().FindRootObject("~pushbutton");
  ASSERT_NE(tmpl, nullptr);
  DlgObject* made = view->InsertFromTemplate(tmpl, {40, 50}, main);
  ASSERT_NE(made, nullptr);
  const std::string made_path = made->GetPath();
  EXPECT_TRUE(doc->IsModified());
  view->Undo();
  EXPECT_EQ(doc->FindObject(made_path.c_str()), nullptr);
  EXPECT_FALSE(doc->IsModified());
  view->Redo();
  EXPECT_NE(doc->FindObject(made_path.c_str()), nullptr);
  EXPECT_TRUE(doc->IsModified());
}

// A drop at a point beside the container (a press on one of its handles,
// which lie outside it) moves the new object in from that side: it never
// starts at a negative place or past the far edge.
TEST_F(EditTest, ADropBesideTheContainerLandsInsideIt) {
  DlgObject* tmpl = doc->Root().FindRootObject("~pushbutton");
  DlgObject* box = Find("Main.Box");
  ASSERT_NE(tmpl, nullptr);
  ASSERT_NE(box, nullptr);
  DlgRect b;
  {
    DlgContextBracket bracket(main->Anchor(), view);
    b = box->GetCanvasRect();
  }
  const struct {
    const char* side;
    DlgPoint at;
  } cases[] = {{"left", {b.left - 3, b.top + 5}},
               {"above", {b.left + 5, b.top - 3}},
               {"above left", {b.left - 4, b.top - 4}},
               {"right", {b.right + 3, b.top + 5}},
               {"below", {b.left + 5, b.bottom + 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    DlgObject* made = view->InsertFromTemplate(tmpl, c.at, box);
    ASSERT_NE(made, nullptr);
    const DlgRect& r = made->Rect();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, box->Rect().Width());
    EXPECT_LE(r.bottom, box->Rect().Height());
  }
}

// An object made from a template is read after the whole template, so it
// cannot go inside the template: a drop there goes to the first container
// outside it, a drag of such an object into it leaves it where it was, and
// the saved dialog opens again.
TEST_F(EditTest, AnObjectMadeFromATemplateStaysOutsideTheTemplate) {
  DlgObject* box = Find("Main.Box");
  DlgObject* label = Find("Main.Box.Label");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(label, nullptr);
  DlgRect lr, br;
  {
    DlgContextBracket bracket(main->Anchor(), view);
    lr = label->GetCanvasRect();
    br = box->GetCanvasRect();
  }
  // Over the group box inside it, the dialog made from Main has no
  // container; the box made from Box goes to Main, beside the box.
  EXPECT_EQ(view->DropTarget(main, {lr.left + 1, lr.top + 1}, 0), nullptr);
  EXPECT_EQ(view->DropTarget(box, {lr.left + 1, lr.top + 1}, 0), main);
  ASSERT_EQ(view->Drop(box, {lr.left + 1, lr.top + 1}, 0), 1);
  EXPECT_EQ(Find("Main.Box.Untitled1"), nullptr);
  DlgObject* made = Find("Main.Untitled1");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->TemplateObject(), box);
  // Made small, it is dragged into the box.
  Coord(made, 2, 20);
  Coord(made, 3, 10);
  {
    DlgContextBracket bracket(main->Anchor(), view);
    made->MoveTo({br.left + 2, br.top + 2, br.left + 22, br.top + 12});
  }
  EXPECT_EQ(made->Parent(), main);
  const std::string out = tmp.file("dlg/made.idm");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  CDlgEditDoc* again = Open(plugin, Write("dlg/reopened.idm", Slurp(out)));
  ASSERT_NE(again, nullptr) << sink.all() << "\n" << Slurp(out);
  EXPECT_NE(again->FindObject("Main.Untitled1.Label"), nullptr) << Slurp(out);
}

TEST_F(EditTest, DropsTakeOnlyTemplatesOfTheSameDocument) {
  DlgObject* tmpl = doc->Root().FindRootObject("~pushbutton");
  DlgRect lr;
  {
    DlgContextBracket b(main->Anchor(), view);
    lr = Find("Main.Box.Label")->GetCanvasRect();
  }
  // Over the label, the group box is the first container walking up.
  EXPECT_EQ(view->DropTarget(tmpl, {lr.left + 1, lr.top + 1}, 0), Find("Main.Box"));
  EXPECT_EQ(view->Drop(tmpl, {lr.left + 1, lr.top + 1}, 0), 1);
  EXPECT_NE(Find("Main.Box.Untitled1"), nullptr);

  std::string other_path = Write("dlg/other.idm", kDialog);
  CDlgEditDoc* other = Open(plugin, other_path);
  ASSERT_NE(other, nullptr);
  DlgObject* foreign = other->Root().FindRootObject("~pushbutton");
  EXPECT_EQ(view->DropTarget(foreign, {lr.left + 1, lr.top + 1}, 0), nullptr);
  EXPECT_EQ(view->Drop(foreign, {lr.left + 1, lr.top + 1}, 0), 0);
}

// ------------------------------------------------------------ property rows

TEST_F(EditTest, PropertyRowsListTheClassRowPlainPropertiesThenCategories) {
  DlgPropRows rows;
  rows.Fill(doc, main);
  ASSERT_GT(rows.Count(), 1);
  EXPECT_EQ(rows.Row(0)->GetName(), "class");
  EXPECT_EQ(rows.Row(0)->GetStrValue(doc, main, nullptr), "window");
  // Every top-level row after the class row is a collapsed category group
  // (the window's properties all have categories).
  std::vector<std::string> groups;
  for (int r = 1; r < rows.Count(); ++r) {
    EXPECT_EQ(rows.Row(r)->Depth(), 0);
    groups.push_back(rows.Row(r)->GetName());
  }
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Geometry"), groups.end());
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Layout"), groups.end());
  // A bounded array of four starts at the dialog's lowest index.
  const int layout = rows.FindRow("Layout");
  ASSERT_TRUE(rows.Expand(layout, false));
  const int tabs = rows.FindRow("tabs[4]");
  ASSERT_GE(tabs, 0);
  ASSERT_TRUE(rows.Expand(tabs, false));
  const int32_t low = rows.Lowest();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows.Row(tabs + 1 + i)->GetName(), "[" + std::to_string(low + i) + "]");
  // New members below the lowest index or on an existing one are refused.
  auto* group = static_cast<DlgPropContainer*>(rows.Row(tabs));
  EXPECT_EQ(rows.ProposedIndex(group), low + 4);
  EXPECT_EQ(rows.AddArrayMember(group, low - 1), -2);
  EXPECT_TRUE(canvases.has("error: Array index " + std::to_string(low - 1) + " out of range, must be at least " +
                           std::to_string(low)));
  EXPECT_EQ(rows.AddArrayMember(group, low), -2);
  EXPECT_TRUE(canvases.has("error: Array index " + std::to_string(low) + " does already exist"));
  EXPECT_EQ(rows.AddArrayMember(group, low + 4), tabs + 5);
  // Collapsing takes the rows away, not the items.
  const int before = rows.Count();
  ASSERT_TRUE(rows.Collapse(tabs, false));
  EXPECT_EQ(rows.Count(), before - 5);
  ASSERT_TRUE(rows.Expand(tabs, false));
  EXPECT_EQ(rows.Count(), before);
}

TEST_F(EditTest, PropertyRowsKeepTheGroupsTheUserExpanded) {
  designer.ExpandedGroups().clear();
  DlgPropRows rows;
  rows.Fill(doc, Find("Main.Ok"));
  ASSERT_TRUE(rows.Expand(rows.FindRow("Geometry"), true));
  rows.Fill(doc, Find("Main.Cancel"));
  EXPECT_TRUE(rows.IsExpanded(rows.FindRow("Geometry")));
  EXPECT_FALSE(rows.IsExpanded(rows.FindRow("State")));
  ASSERT_TRUE(rows.Collapse(rows.FindRow("Geometry"), true));
  EXPECT_TRUE(designer.ExpandedGroups().empty());
}

TEST_F(EditTest, PropertyRowsCommitThroughTheItemsAndRefuseBadText) {
  DlgObject* ok = Find("Main.Ok");
  view->SelectObject(ok);  // its tracker follows every change below
  DlgPropRows rows;
  rows.Fill(doc, ok);
  rows.Expand(rows.FindRow("Geometry"), true);
  const int xleft = rows.FindRow("xleft");
  ASSERT_GE(xleft, 0);
  struct Case {
    const char* text;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"12a", 0, "error: Failed to convert 12a to integer."},
      {"", 0, "error: A value is required"},
      {"20", 1, "status: Property xleft set with new value [20]"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(rows.BeginEdit(xleft).kind, DlgEditKind::Edit) << c.text;
    EXPECT_EQ(rows.Commit(xleft, c.text, -1), c.result) << c.text;
    EXPECT_TRUE(canvases.has(c.message)) << c.text;
    EXPECT_EQ(rows.EditingRow(), -1);
  }
  auto tracker_on_object = [&] {
    DlgContextBracket b(main->Anchor(), view);
    return ok->Tracker() != nullptr && ok->Tracker()->Rect() == ok->GetCanvasRect();
  };
  EXPECT_EQ(ok->GetX(), 20);
  EXPECT_TRUE(tracker_on_object());
  Root().Undo();
  EXPECT_EQ(ok->GetX(), 10);
  EXPECT_TRUE(tracker_on_object());
  // A read-only dialog only beeps.
  Root().SetFlags(Root().Flags() | F_READ_ONLY);
  EXPECT_EQ(rows.BeginEdit(xleft).kind, DlgEditKind::Refused);
  Root().SetFlags(Root().Flags() & ~F_READ_ONLY);
}

// A font or colour the object does not hold itself shows an empty value:
// its list offers the dialog's entries with none chosen, an empty text is
// refused as no value (nothing stored, the document unchanged), and an
// entry chosen by name is stored as that entry. A row holding an entry
// starts on it.
TEST_F(EditTest, AnEmptyFontOrColourRowChoosesNoEntryAndRefusesNoValue) {
  CDlgEditDoc* d = Open(plugin, Write("dlg/inherited.idm",
                                      "color Ink \"#202020\";\ncolor Paper \"#f0f0f0\";\n"
                                      "font Fixed\n{\n  1: \"Courier\", 10;\n}\n"
                                      "font Wide\n{\n  1: \"Courier\", 14;\n}\n"
                                      "window Main { .xleft 2; .ytop 1; .width 200; .height 100; .font Wide;\n"
                                      "  child pushbutton Ok { .text \"OK\"; .xleft 8; .ytop 8; }\n}\n"));
  ASSERT_NE(d, nullptr) << sink.all();
  DlgObject* ok = d->FindObject("Main.Ok");
  DlgObject* window = d->FindObject("Main");
  ASSERT_NE(ok, nullptr);
  struct Case {
    DlgObject* obj;
    const char* row;
    std::vector<std::string> choices;
    int selected;  // the entry the list starts on
  };
  const Case cases[] = {
      {ok, "font", {"Fixed", "Wide"}, -1},
      {ok, "fgc", {"Ink", "Paper"}, -1},
      {ok, "bgc", {"Ink", "Paper"}, -1},
      {window, "font", {"Fixed", "Wide"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obj->GetPath() + " " + c.row);
    DlgPropRows rows;
    FillExpanded(&rows, d, c.obj);
    const int row = rows.FindRow(c.row);
    ASSERT_GE(row, 0);
    const prop_def def = AttrDef(c.obj, c.row);
    const std::string before = Text(c.obj, def);
    const bool modified = d->IsModified();
    const int32_t actions = d->Root().ActionCount();
    const DlgEditStart start = rows.BeginEdit(row);
    ASSERT_EQ(start.kind, DlgEditKind::Combo);
    EXPECT_FALSE(start.editable);
    EXPECT_EQ(start.choices, c.choices);
    EXPECT_EQ(start.selected, c.selected);
    EXPECT_EQ(start.text, c.selected < 0 ? "" : c.choices[static_cast<size_t>(c.selected)]);
    canvases.events.clear();
    EXPECT_EQ(rows.Commit(row, start.text, start.selected), c.selected < 0 ? 0 : 1);
    if (c.selected < 0) {
      EXPECT_EQ(canvases.events, std::vector<std::string>{"error: A value is required"});
      EXPECT_EQ(c.obj->Props().FindByName(c.row, -1), nullptr);
      EXPECT_EQ(d->IsModified(), modified);
      EXPECT_EQ(d->Root().ActionCount(), actions);
    }
    EXPECT_EQ(Text(c.obj, def), before);
    // The second entry, chosen by its name.
    ASSERT_EQ(rows.BeginEdit(row).kind, DlgEditKind::Combo);
    EXPECT_EQ(rows.Commit(row, c.choices[1], 1), 1);
    EXPECT_EQ(Text(c.obj, def), c.choices[1]);
  }
}

// A new dialog defines no colours, fonts or formats: their rows take a value
// typed as the file writes it, which the plug-in checks, and the saved
// dialog opens again with those values.
TEST_F(EditTest, ANewDialogTakesColoursFontsAndFormatsTypedInTheGrid) {
  const std::string etc = tmp.file("etc");
  std::filesystem::create_directories(etc);
  std::filesystem::copy_file(std::filesystem::path(PLUGPANE_CFG).replace_extension(".idm"), etc + "/ide-plugpane.idm");
  ASSERT_GE(Sys_RegSet("Directories", "etc", etc.c_str()), 0);
  CDlgEditDoc* made = CDlgEditDoc::NewFile({.plugin = plugin});
  ASSERT_NE(made, nullptr) << sink.all();
  DlgObject* window = made->FirstRootObject();
  ASSERT_NE(window, nullptr);
  auto* shown = static_cast<DlgEditCanvas*>(canvases.OpenAnchorView(made, window->Anchor()));
  DlgRect r;
  {
    DlgContextBracket b(window->Anchor(), shown);
    r = window->GetCanvasRect();
  }
  DlgObject* field =
      shown->InsertFromTemplate(made->Root().FindRootObject("~edittext"), {r.left + 20, r.top + 20}, window);
  ASSERT_NE(field, nullptr);
  struct Case {
    DlgObject* obj;
    const char* row;
    const char* typed;
    const char* shown;  // the row's text afterwards
  };
  const Case cases[] = {
      {window, "fgc", "\"#ff0000\"", "#ff0000"},
      {window, "bgc", "7", "7"},
      {window, "font", "2", "2"},
      {field, "format", "\"DATE\"", "DATE"},
  };
  for (const Case& c : cases) {
    DlgPropRows rows;
    FillExpanded(&rows, made, c.obj);
    const int row = rows.FindRow(c.row);
    ASSERT_GE(row, 0) << c.row;
    ASSERT_EQ(rows.BeginEdit(row).kind, DlgEditKind::Edit) << c.row;
    EXPECT_EQ(rows.Commit(row, c.typed, -1), 1) << c.row << "\n" << sink.all();
    EXPECT_EQ(Text(c.obj, AttrDef(c.obj, c.row), 1), c.shown) << c.row;
  }
  const std::string out = tmp.file("dlg/made.idm");
  ASSERT_EQ(made->OnSaveDocument(out.c_str()), 1) << sink.all();
  CDlgEditDoc* again = Open(plugin, Write("dlg/made-again.idm", Slurp(out)));
  ASSERT_NE(again, nullptr) << sink.all() << Slurp(out);
  for (const Case& c : cases) {
    DlgObject* obj = again->FindObject(c.obj->GetPath().c_str());
    ASSERT_NE(obj, nullptr) << c.obj->GetPath();
    EXPECT_EQ(Text(obj, AttrDef(obj, c.row), 1), c.shown) << c.row << "\n" << Slurp(out);
  }
}

// A dialog source of the ASCII plug-in whose places are named constants,
// one of them from an included file.
class NamedPlaces : public DlgDocTest {
 protected:
  void SetUp() override {
    DlgDocTest::SetUp();
    designer.SetNotify(&canvases);
    plugin = LoadPlugin(PLUGTEXT_MODULE, PLUGTEXT_CFG, "plugtext");
    ASSERT_NE(plugin, nullptr);
    Write("dlg/sizes.dlg", "MARGIN = 2\n");
    path = Write("dlg/orders.dlg",
                 "include \"sizes.dlg\"\n"
                 "TOP = 1\n"
                 "Dialog orders {\n"
                 "  .width = 40\n"
                 "  .height = 12\n"
                 "  StaticText label {\n"
                 "    .x = MARGIN\n"
                 "    .y = TOP\n"
                 "    .text = \"Customer #:\"\n"
                 "  }\n"
                 "  PushButton ok {\n"
                 "    .x = MARGIN\n"
                 "    .y = 10\n"
                 "    .text = \"OK\"\n"
                 "  }\n"
                 "}\n");
    doc = Open(plugin, path);
    ASSERT_NE(doc, nullptr) << sink.all();
    DlgObject* dialog = doc->Root().FindRootObject("orders");
    ASSERT_NE(dialog, nullptr);
    view = static_cast<DlgEditCanvas*>(canvases.OpenAnchorView(doc, dialog->Anchor()));
  }
  void TearDown() override {
    canvases.canvases.clear();
    DlgDocTest::TearDown();
  }
  std::string Saved() {
    const std::string out = tmp.file("dlg/out.dlg");
    EXPECT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
    return Slurp(out);
  }

  CanvasNotify canvases;
  PluginID* plugin = nullptr;
  std::string path;
  CDlgEditDoc* doc = nullptr;
  DlgEditCanvas* view = nullptr;
};

// A dialog opened in a window and saved unchanged is written as it was
// read: no place is added to the dialog, which had none.
TEST_F(NamedPlaces, AnUnchangedDialogSavesWithoutPlacesItDidNotHave) {
  const std::string saved = Saved();
  EXPECT_EQ(saved.find(".x = 0"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(".y = 0"), std::string::npos) << saved;
  EXPECT_FALSE(doc->IsModified());
}

// Showing the dialog and dragging the label down two rows: the label's new
// row is written as a number, every place the drag left alone keeps its
// constant's name.
TEST_F(NamedPlaces, ADragKeepsTheNamesOfThePlacesItDidNotChange) {
  EXPECT_FALSE(doc->IsModified());
  DlgObject* label = doc->FindObject("orders.label");
  ASSERT_NE(label, nullptr);
  const int32_t row = label->SizeToPixelY(1);
  DlgRect r;
  {
    DlgContextBracket b(label->Anchor(), view);
    r = label->GetCanvasRect();
  }
  const DlgPoint p{r.left + 2, r.top + 2};
  view->ClickSelect(label, 0, false);
  ASSERT_EQ(view->Press(p, 0, false), 1);
  view->MouseMove({p.x, p.y + row});
  view->MouseMove({p.x, p.y + 2 * row});
  view->Release({p.x, p.y + 2 * row});
  ASSERT_EQ(label->GetY(), 3);
  const std::string saved = Saved();
  EXPECT_NE(saved.find("StaticText label {\n  .x = MARGIN\n  .y = 3\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("PushButton ok {\n  .x = MARGIN\n  .y = 10\n"), std::string::npos) << saved;
}

// Drags and typed places and sizes, then undo to the start: the file is
// written exactly as it was opened (each place by its constant's name, no
// value the objects did not hold); redo to the end writes it as edited.
TEST_F(NamedPlaces, UndoToTheStartGivesBackEveryValueAsItWasWritten) {
  DlgObject* label = doc->FindObject("orders.label");
  DlgObject* ok = doc->FindObject("orders.ok");
  DlgObject* dialog = doc->Root().FindRootObject("orders");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(ok, nullptr);
  const std::string opened = Saved();
  const int32_t row = label->SizeToPixelY(1);
  auto drag = [&](DlgObject* obj, int32_t dx, int32_t dy) {
    DlgRect r;
    {
      DlgContextBracket b(obj->Anchor(), view);
      r = obj->GetCanvasRect();
    }
    const DlgPoint p{r.left + 2, r.top + 2};
    view->ClickSelect(obj, 0, false);
    ASSERT_EQ(view->Press(p, 0, false), 1);
    view->MouseMove({p.x + dx / 2, p.y + dy / 2});
    view->MouseMove({p.x + dx, p.y + dy});
    view->Release({p.x + dx, p.y + dy});
  };
  drag(label, label->SizeToPixelX(3), 2 * row);
  view->SelectObject(ok);
  view->SetCoord(5, 0);  // x, given as MARGIN
  view->SetCoord(7, 2);  // a width the button did not hold
  drag(ok, 0, -row);
  view->SelectObject(dialog);
  view->SetCoord(50, 2);
  view->SetCoord(14, 3);
  const std::string edited = Saved();
  ASSERT_NE(edited, opened);
  int steps = 0;
  for (; doc->Root().CanUndo() && steps < 100; ++steps) view->Undo();
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(Saved(), opened);
  for (int i = 0; i < steps; ++i) view->Redo();
  EXPECT_EQ(Saved(), edited);
}

// Values typed into the grid, each undone: the file is written as it was
// opened, whether the object held the value (by a constant's name, or a
// number, or under another name of its class: the dialog's "width" set as
// "w") or only showed its default, which it must not hold afterwards.
TEST_F(NamedPlaces, UndoingAGridEditGivesBackTheValueTheObjectHeld) {
  DlgObject* ok = doc->FindObject("orders.ok");
  DlgObject* dialog = doc->Root().FindRootObject("orders");
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(dialog, nullptr);
  const std::string opened = Saved();
  const struct {
    DlgObject* obj;
    const char* row;
    const char* typed;
  } cases[] = {{ok, "h", "5"}, {ok, "x", "7"},        {ok, "y", "3"},    {ok, "text", "Go"},
               {ok, "w", "1"}, {dialog, "w", "0x1F"}, {dialog, "h", "9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.obj->Name()) + "." + c.row);
    view->SelectObject(c.obj);
    DlgPropRows rows;
    FillExpanded(&rows, doc, c.obj);
    const int row = rows.FindRow(c.row);
    ASSERT_GE(row, 0);
    ASSERT_EQ(rows.BeginEdit(row).kind, DlgEditKind::Edit);
    ASSERT_EQ(rows.Commit(row, c.typed, -1), 1) << sink.all();
    ASSERT_NE(Saved(), opened);
    view->Undo();
    EXPECT_EQ(Saved(), opened);
  }
}

// The dialog's size typed in the grid under the class's other names ("w",
// "h"), after a place set in the status bar: the values the dialog holds
// (".width", ".height") change, no second value is written beside them, and
// undo and redo walk back to the file as opened and forth as edited.
TEST_F(NamedPlaces, TheDialogsSizeTypedUnderItsOtherNamesKeepsOneValuePerSide) {
  DlgObject* dialog = doc->Root().FindRootObject("orders");
  ASSERT_NE(dialog, nullptr);
  view->SelectObject(dialog);
  auto grid = [&](const char* row, const char* typed) {
    DlgPropRows rows;
    FillExpanded(&rows, doc, dialog);
    const int at = rows.FindRow(row);
    ASSERT_GE(at, 0);
    ASSERT_EQ(rows.BeginEdit(at).kind, DlgEditKind::Edit);
    ASSERT_EQ(rows.Commit(at, typed, -1), 1) << sink.all();
  };
  const std::string opened = Saved();
  view->SetCoord(5, 1);
  grid("h", "20");
  grid("w", "50");
  view->SetCoord(7, 1);
  const std::string edited = Saved();
  EXPECT_NE(edited.find("Dialog orders {\n .width = 50\n .height = 20\n .y = 7\n"), std::string::npos) << edited;
  EXPECT_EQ(edited.find(".h ="), std::string::npos) << edited;
  EXPECT_EQ(edited.find(".w ="), std::string::npos) << edited;
  int steps = 0;
  for (; doc->Root().CanUndo() && steps < 100; ++steps) view->Undo();
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(Saved(), opened);
  for (int i = 0; i < steps; ++i) view->Redo();
  EXPECT_EQ(Saved(), edited);
}

// A dialog holds its size as ".width" and ".height", which the class also
// knows as "w" and "h": a height set in the status bar changes the value the
// file has, and no second one is written beside it.
TEST_F(NamedPlaces, ASizeSetOnTheDialogKeepsOneValuePerDimension) {
  DlgObject* dialog = doc->Root().FindRootObject("orders");
  ASSERT_NE(dialog, nullptr);
  view->SelectObject(dialog);
  view->SetCoord(16, 3);
  view->SetCoord(44, 2);
  const std::string saved = Saved();
  EXPECT_NE(saved.find("Dialog orders {\n .width = 44\n .height = 16\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(".h ="), std::string::npos) << saved;
  EXPECT_EQ(saved.find(".w ="), std::string::npos) << saved;
}

// A place, a size or an attachment set through the grid may write or drop
// the object's other geometry values: undo gives back exactly the values
// held before, redo exactly those after (a width written beside a typed x
// once stayed after the undo).
TEST_F(NamedPlaces, UndoOfAGeometryPropertyGivesBackEveryGeometryValue) {
  // A new label, without text: its width, which follows the text, is none.
  DlgObject* label =
      view->InsertFromTemplate(doc->Root().FindRootObject("~StaticText"), {20, 20}, doc->FindObject("orders"));
  ASSERT_NE(label, nullptr);
  const struct {
    const char* row;
    const char* typed;
  } cases[] = {{"x", "31"}, {"h", "3"}, {"w", "20"}, {"y", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string before = Saved();
    DlgPropRows rows;
    FillExpanded(&rows, doc, label);
    const int at = rows.FindRow(c.row);
    ASSERT_GE(at, 0);
    ASSERT_EQ(rows.BeginEdit(at).kind, DlgEditKind::Edit);
    ASSERT_EQ(rows.Commit(at, c.typed, -1), 1) << sink.all();
    const std::string after = Saved();
    ASSERT_NE(after, before);
    view->Undo();
    EXPECT_EQ(Saved(), before);
    view->Redo();
    EXPECT_EQ(Saved(), after);
  }
}

// A text typed into a label whose size follows its text writes or drops its
// size values: the undo gives back those the file had (a zero height once
// went for good), the redo those the text gave.
TEST_F(NamedPlaces, UndoOfATypedTextGivesBackTheSizeValuesItDropped) {
  std::string source = Slurp(path);
  source.insert(source.find(".text = \"Customer #:\""), ".h = 0\n    .w = 0\n    ");
  doc = Open(plugin, Write("dlg/sized.dlg", source));
  ASSERT_NE(doc, nullptr) << sink.all();
  view = static_cast<DlgEditCanvas*>(canvases.OpenAnchorView(doc, doc->Root().FindRootObject("orders")->Anchor()));
  DlgObject* label = doc->FindObject("orders.label");
  ASSERT_NE(label, nullptr);
  const std::string before = Saved();
  ASSERT_NE(before.find(".h = 0"), std::string::npos) << before;
  DlgPropRows rows;
  FillExpanded(&rows, doc, label);
  const int at = rows.FindRow("text");
  ASSERT_GE(at, 0);
  ASSERT_EQ(rows.BeginEdit(at).kind, DlgEditKind::Edit);
  ASSERT_EQ(rows.Commit(at, "Customer number:", -1), 1) << sink.all();
  const std::string after = Saved();
  view->Undo();
  EXPECT_EQ(Saved(), before);
  view->Redo();
  EXPECT_EQ(Saved(), after);
}

// A number typed in the grid the way the file writes it, in hexadecimal,
// is taken; a decimal with a leading zero stays decimal.
TEST_F(NamedPlaces, TheGridTakesAHexadecimalNumber) {
  DlgObject* label = doc->FindObject("orders.label");
  ASSERT_NE(label, nullptr);
  view->SelectObject(label);
  DlgPropRows rows;
  FillExpanded(&rows, doc, label);
  const int x = rows.FindRow("x");
  ASSERT_GE(x, 0);
  for (const auto& [typed, want] : {std::pair<const char*, int32_t>{"0x20", 32}, {"010", 10}, {"0X1f", 31}}) {
    ASSERT_EQ(rows.BeginEdit(x).kind, DlgEditKind::Edit) << typed;
    EXPECT_EQ(rows.Commit(x, typed, -1), 1) << typed << sink.all();
    EXPECT_EQ(label->GetX(), want) << typed;
  }
  ASSERT_EQ(rows.BeginEdit(x).kind, DlgEditKind::Edit);
  EXPECT_EQ(rows.Commit(x, "0x", -1), 0);
}

// A symbol of the file typed into the grid as the file writes it is that
// constant, kept by its name through a save and a load; a text row takes
// the same word as a text, and a name the dialog does not define is
// refused and changes nothing.
TEST_F(NamedPlaces, TheGridTakesTheFilesOwnSymbols) {
  DlgObject* ok = doc->FindObject("orders.ok");
  ASSERT_NE(ok, nullptr);
  view->SelectObject(ok);
  DlgPropRows rows;
  FillExpanded(&rows, doc, ok);
  auto commit = [&](const char* row, const char* typed) {
    const int r = rows.FindRow(row);
    EXPECT_GE(r, 0) << row;
    EXPECT_EQ(rows.BeginEdit(r).kind, DlgEditKind::Edit) << row;
    return rows.Commit(r, typed, -1);
  };
  EXPECT_EQ(commit("y", "TOP"), 1) << sink.all();
  EXPECT_EQ(commit("x", "TOP"), 1) << sink.all();
  EXPECT_EQ(commit("text", "TOP"), 1) << sink.all();
  EXPECT_EQ(ok->GetX(), 1);
  EXPECT_EQ(ok->GetY(), 1);
  EXPECT_EQ(commit("x", "NOWHERE"), 0);
  EXPECT_EQ(ok->GetX(), 1);
  const std::string saved = Saved();
  EXPECT_NE(saved.find("PushButton ok {\n  .x = TOP\n  .y = TOP\n  .text = \"TOP\"\n"), std::string::npos) << saved;
  CDlgEditDoc* again = Open(plugin, Write("dlg/again.dlg", saved));
  ASSERT_NE(again, nullptr) << sink.all();
  DlgObject* ok_again = again->FindObject("orders.ok");
  ASSERT_NE(ok_again, nullptr);
  canvases.OpenAnchorView(again, ok_again->Anchor());  // shown, as the window would
  EXPECT_EQ(ok_again->GetX(), 1);
  EXPECT_EQ(ok_again->GetY(), 1);
}

// Every element of an array that the grid offers is one the file reads
// back: the last of "tabs[4]", numbered from the dialog's lowest index,
// is saved and loads again.
TEST_F(NamedPlaces, EveryArrayElementTheGridOffersLoadsBack) {
  DlgObject* dialog = doc->Root().FindRootObject("orders");
  ASSERT_NE(dialog, nullptr);
  DlgPropRows rows;
  FillExpanded(&rows, doc, dialog);
  // The array has a declared size: the grid offers no member past it
  // (the file's reader takes no index above the size).
  const int group = rows.FindRow("tabs[4]");
  ASSERT_GE(group, 0);
  EXPECT_NE(rows.BeginEdit(group).kind, DlgEditKind::ArrayMember);
  for (const char* element : {"[1]", "[4]"}) {
    const int r = rows.FindRow(element);
    ASSERT_GE(r, 0) << element;
    ASSERT_EQ(rows.BeginEdit(r).kind, DlgEditKind::Edit) << element;
    EXPECT_EQ(rows.Commit(r, "9", -1), 1) << element << sink.all();
  }
  const std::string saved = Saved();
  EXPECT_NE(saved.find(".tabs[4] = 9"), std::string::npos) << saved;
  CDlgEditDoc* again = Open(plugin, Write("dlg/tabs.dlg", saved));
  ASSERT_NE(again, nullptr) << sink.all() << saved;
  DlgObject* dialog_again = again->Root().FindRootObject("orders");
  ASSERT_NE(dialog_again, nullptr);
  for (int32_t index : {1, 4}) {
    const DlgPropValue* v = dialog_again->Props().FindByName("tabs", index);
    ASSERT_NE(v, nullptr) << index;
    EXPECT_EQ(v->Val().data.num, 9) << index;
  }
}

// A text that a ".dlg" file cannot carry (a double quote, a line end) is
// refused as the user types it into the grid, with the reason, and the old
// text stays: it never reaches a save that would fail on it.
TEST_F(NamedPlaces, ATextTheFileCannotCarryIsRefusedInTheGrid) {
  DlgObject* label = doc->FindObject("orders.label");
  ASSERT_NE(label, nullptr);
  view->SelectObject(label);
  DlgPropRows rows;
  rows.Fill(doc, label);
  rows.Expand(rows.FindRow("Text"), true);
  const int text = rows.FindRow("text");
  ASSERT_GE(text, 0);
  for (const char* typed : {"Say \"hi\"", "two\nlines"}) {
    sink.boxes.clear();
    ASSERT_EQ(rows.BeginEdit(text).kind, DlgEditKind::Edit) << typed;
    EXPECT_EQ(rows.Commit(text, typed, -1), 0) << typed;
    ASSERT_EQ(sink.boxes.size(), 1u) << typed;
    EXPECT_NE(sink.boxes[0].find("The text of attribute \"text\" cannot be written:\nit holds a double quote or a "
                                 "line end, which the dialog file cannot carry."),
              std::string::npos)
        << sink.boxes[0];
  }
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(rows.BeginEdit(text).kind, DlgEditKind::Edit);
  EXPECT_EQ(rows.Commit(text, "Say 'hi' \\ now", -1), 1);
  EXPECT_NE(Saved().find(".text = \"Say 'hi' \\ now\""), std::string::npos);
}

// A file saved into another folder keeps reaching what it includes: the
// name is written relative to the new place, and a save back home writes
// the name as it was. The file opens again from both places.
TEST_F(NamedPlaces, ASaveElsewhereKeepsItsIncludesReachable) {
  const std::string away = tmp.file("away/deeper/orders.dlg");
  std::filesystem::create_directories(std::filesystem::path(away).parent_path());
  ASSERT_EQ(doc->OnSaveDocument(away.c_str()), 1) << sink.all();
  const std::string saved = Slurp(away);
  EXPECT_NE(saved.find("include \"../../dlg/sizes.dlg\""), std::string::npos) << saved;
  // (A copy beside it: the saved file itself is the open document's now.)
  const std::string copy = tmp.file("away/deeper/copy.dlg");
  std::filesystem::copy_file(away, copy);
  CDlgEditDoc* again = Open(plugin, copy);
  ASSERT_NE(again, nullptr) << sink.all() << saved;
  EXPECT_EQ(sink.all().find("Unable to open include file"), std::string::npos) << sink.all();
  EXPECT_NE(again->FindObject("orders.ok"), nullptr);
  // Back beside the included file, the plain name again.
  const std::string home = tmp.file("dlg/home.dlg");
  ASSERT_EQ(doc->OnSaveDocument(home.c_str()), 1) << sink.all();
  EXPECT_NE(Slurp(home).find("include \"sizes.dlg\"\n"), std::string::npos) << Slurp(home);
  // A save that fails leaves the names as they were.
  ASSERT_EQ(doc->OnSaveDocument(tmp.file("missing/dir/x.dlg").c_str()), 0);
  ASSERT_EQ(doc->OnSaveDocument(home.c_str()), 1) << sink.all();
  EXPECT_NE(Slurp(home).find("include \"sizes.dlg\"\n"), std::string::npos) << Slurp(home);
}

// An array element stored under an index outside the array's run (the
// ASCII files number from 1, and keep a count in element 0) is shown and
// edited under that index, and written back there.
TEST_F(NamedPlaces, EveryStoredArrayElementIsShownUnderItsOwnIndex) {
  CDlgEditDoc* tabs = Open(plugin, Write("dlg/tabs0.dlg",
                                         "Dialog orders {\n"
                                         "  .width = 40\n"
                                         "  .height = 12\n"
                                         "  .tabs[0] = 4\n"
                                         "  .tabs[1] = 16\n"
                                         "}\n"));
  ASSERT_NE(tabs, nullptr) << sink.all();
  DlgObject* dialog = tabs->Root().FindRootObject("orders");
  ASSERT_NE(dialog, nullptr);
  DlgPropRows rows;
  FillExpanded(&rows, tabs, dialog);
  const int zero = rows.FindRow("[0]");
  ASSERT_GE(zero, 0);
  EXPECT_EQ(rows.Row(zero)->GetStrValue(tabs, dialog, nullptr), "4");
  EXPECT_EQ(rows.Row(rows.FindRow("[1]"))->GetStrValue(tabs, dialog, nullptr), "16");
  ASSERT_EQ(rows.BeginEdit(zero).kind, DlgEditKind::Edit);
  EXPECT_EQ(rows.Commit(zero, "7", -1), 1) << sink.all();
  const std::string out = tmp.file("dlg/tabs0-out.dlg");
  ASSERT_EQ(tabs->OnSaveDocument(out.c_str()), 1) << sink.all();
  const std::string saved = Slurp(out);
  EXPECT_NE(saved.find(".tabs[0] = 7"), std::string::npos) << saved;
  EXPECT_NE(saved.find(".tabs[1] = 16"), std::string::npos) << saved;
}

}  // namespace
