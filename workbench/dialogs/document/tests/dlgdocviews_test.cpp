// The views part of a dialog document: each view registered once, the view
// of an anchor found, and the views of an anchor closed while they take
// themselves out.
#include "workbench/dialogs/document/dlgdocviews.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "workbench/dialogs/model/dlg_view.h"

namespace {

class FakeView : public DlgView {
 public:
  FakeView(DlgAnchor* anchor, DlgDocViews* views) : anchor_(anchor), views_(views) {}
  DlgAnchor* Anchor() override { return anchor_; }
  // As a window does: its view goes out of the document's list.
  void Close() override {
    ++closed;
    views_->Remove(this);
  }
  int closed = 0;

 private:
  DlgAnchor* anchor_;
  DlgDocViews* views_;
};

DlgAnchor* AnchorAt(int i) { return reinterpret_cast<DlgAnchor*>(static_cast<uintptr_t>(0x1000 * (i + 1))); }

TEST(DlgDocViewsTest, RegisteredOnceAndFoundByAnchor) {
  DlgDocViews views;
  FakeView a(AnchorAt(0), &views), b(AnchorAt(1), &views), c(AnchorAt(0), &views);
  views.Add(&a);
  views.Add(&b);
  views.Add(&a);
  EXPECT_EQ(views.All(), (std::vector<DlgView*>{&a, &b}));
  EXPECT_EQ(views.Showing(AnchorAt(0)), &a);
  views.Add(&c);
  EXPECT_EQ(views.Showing(AnchorAt(0)), &c);  // the last registered
  EXPECT_EQ(views.Showing(AnchorAt(2)), nullptr);
  views.Remove(&c);
  views.Remove(&c);
  EXPECT_EQ(views.Showing(AnchorAt(0)), &a);
}

TEST(DlgDocViewsTest, ClosingAnAnchorsViewsClosesEachOnceAndNoOther) {
  DlgDocViews views;
  FakeView a(AnchorAt(0), &views), b(AnchorAt(1), &views), c(AnchorAt(0), &views), d(AnchorAt(0), &views);
  for (FakeView* v : {&a, &b, &c, &d}) views.Add(v);
  views.CloseShowing(AnchorAt(0));
  EXPECT_EQ(a.closed, 1);
  EXPECT_EQ(b.closed, 0);
  EXPECT_EQ(c.closed, 1);
  EXPECT_EQ(d.closed, 1);
  EXPECT_EQ(views.All(), (std::vector<DlgView*>{&b}));
}

}  // namespace
