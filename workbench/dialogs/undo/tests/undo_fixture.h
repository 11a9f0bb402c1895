// A dialog for the undo tests: a document that keeps the modified flag and
// makes a view for an anchor on request, views that select and set
// coordinates the way the canvas does, and fatal checks that throw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "workbench/dialogs/model/tests/dlgmodel_fixture.h"
#include "workbench/dialogs/undo/dlg_undo.h"

// The coordinate entry acts on the anchor's first selection, the way the canvas does. Close only
// counts its calls.
class UndoView : public RecordingView {
 public:
  const DlgPoint* Origin() override { return &origin; }
  void Close() override { ++closed; }
  void SetCoord(int32_t value, int idx) override {
    if (DlgSelection* s = anchor ? anchor->sel_head : nullptr) SetObjectCoord(s->Object(), value, idx);
  }
  // This reads the four geometry values (xleft, top, width, height), replaces the one at idx and
  // writes all four back. idx must be 0 to 3; for example, idx 2 with value 40 makes the object 40
  // wide.
  void SetObjectCoord(DlgObject* obj, int32_t value, int idx) override {
    int32_t v[4];
    obj->GetGeometry(&v[0], &v[1], &v[2], &v[3]);
    v[idx] = value;
    obj->SetGeometry(v[0], v[1], v[2], v[3]);
  }
  DlgPoint origin{100, 50};
  int closed = 0;
};

class UndoDocument : public RecordingDocument {
 public:
  bool IsModified() const override { return is_modified != 0; }
  void SetModifiedFlag(bool m) override { is_modified = m ? 1 : 0; }
  // This returns the anchor's existing view. Only when none exists and create is nonzero does it
  // make one through AddView and count it in views_made.
  DlgView* ActivateAnchorView(DlgAnchor* a, int create) override {
    for (auto& v : owned) {
      if (v->anchor == a) return v.get();
    }
    if (!create) return nullptr;
    ++views_made;
    return AddView(a);
  }
  // Every matching view is closed, detached and logged, so an anchor with two views logs its id
  // twice. A detached view never matches again.
  void CloseAnchorViews(DlgAnchor* a) override {
    for (auto& v : owned) {
      if (v->anchor == a) {
        v->Close();
        v->anchor = nullptr;
        closed_anchors.push_back(a->Id());
      }
    }
  }
  // owned keeps the view alive, the base document's views lists it, and the anchor is told about
  // it.
  UndoView* AddView(DlgAnchor* a) {
    owned.push_back(std::make_unique<UndoView>());
    UndoView* v = owned.back().get();
    v->anchor = a;
    v->doc = this;
    views.push_back(v);
    a->SetView(v);
    return v;
  }
  int is_modified = 0;
  int views_made = 0;
  std::vector<uint32_t> closed_anchors;
  std::vector<std::unique_ptr<UndoView>> owned;
};

class UndoTest : public ::testing::Test {
 protected:
  // The root gets its document before the history is built on it and set as its sink. The anchor
  // gets its view before dlg, a 200 by 100 container, is made inside it.
  void SetUp() override {
    root = std::make_unique<DlgRootAnchor>();
    root->SetDocument(&doc);
    history = std::make_unique<DlgUndoHistory>(root.get());
    root->SetUndoSink(history.get());
    anchor = new DlgAnchor(root.get());
    view = doc.AddView(anchor);
    anchor->SetContext(&view->origin);
    dlg = new DlgContainer(anchor, nullptr, DLG_LINK_LAST_CHILD, "dlg");
    dlg->SetGeometry(0, 0, 200, 100);
    dlg->SetFlags(dlg->Flags() | DLG_F_SELECTABLE);
  }
  // Resetting root first lets it clear the history while the history still exists.
  void TearDown() override { root.reset(); }

  template <class T = DlgObject>
  T* Child(DlgObject* parent, const char* name, DlgRect r) {
    auto* c = new T(anchor, parent, DLG_LINK_LAST_CHILD, name);
    c->SetFlags(c->Flags() | DLG_F_SHOWN | DLG_F_SELECTABLE);
    // SetGeometry takes width and height, so {10,10,30,20} becomes an object 20 wide and 10 high.
    c->SetGeometry(r.left, r.top, r.Width(), r.Height());
    return c;
  }

  // One recorded edit: moves the object by dx in one action.
  void Move(DlgObject* obj, int32_t dx) {
    // A failed ASSERT here returns from Move only. The test that called it keeps running.
    ASSERT_EQ(root->ClearRedo(), 1);
    ASSERT_EQ(root->BeginUndo(), 1);
    obj->MoveTo(obj->GetCanvasRect().Offset(dx, 0));
    root->EndUndo();
  }

  int UndoCount() const {
    int n = 0;
    // IsAction is 1 only for ACTION records, so this counts actions, not records.
    for (DlgUndoItem* i = history->UndoList().head; i; i = i->next) n += i->IsAction();
    return n;
  }

  // Declared first, so it is constructed before the document and root and destroyed after them.
  ThrowingChecks checks;
  UndoDocument doc;
  std::unique_ptr<DlgRootAnchor> root;
  // Cleared by the root as it goes, which TearDown does first.
  std::unique_ptr<DlgUndoHistory> history;
  DlgAnchor* anchor = nullptr;
  UndoView* view = nullptr;
  DlgContainer* dlg = nullptr;
};
