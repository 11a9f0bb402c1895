// The name and looks of a dialog object: none and empty are different
// texts, the GUI modifiers take the font from the GUI data and clear styles
// before they set them, a state comes back whole, a copy takes the looks
// only, and the control window is owned.
#include "workbench/dialogs/model/dlg_objtexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

TEST(DlgObjTextsTest, NoneAndEmptyDiffer) {
  DlgObjTexts t;
  EXPECT_EQ(t.WndClass(), nullptr);
  EXPECT_EQ(t.Text(), nullptr);
  t.SetText("");
  t.SetWndClass("BUTTON");
  ASSERT_NE(t.Text(), nullptr);
  EXPECT_STREQ(t.Text(), "");
  EXPECT_STREQ(t.WndClass(), "BUTTON");
  t.SetWndClass(nullptr);
  EXPECT_EQ(t.WndClass(), nullptr);
}

TEST(DlgObjTextsTest, GuiModifiersAndStateRoundTrip) {
  DlgObjTexts t;
  t.SetWndClass("STATIC");
  t.SetStyle(0xF0);
  int setws = 0x3;
  int clrws = 0x31;
  void* font = reinterpret_cast<void*>(uintptr_t{7});
  gui_info info{"BUTTON", &setws, &clrws, nullptr, nullptr, font, nullptr, nullptr};
  t.ApplyGuiModifiers(info);
  EXPECT_STREQ(t.WndClass(), "BUTTON");
  EXPECT_EQ(t.Style(), 0xC3u);  // 0xF0 without 0x31, then with 0x3
  EXPECT_EQ(t.FontId(), 7u);
  EXPECT_EQ(t.GuiData(), font);

  const DlgGuiState state = t.Gui(DLG_F_CHECK);
  EXPECT_EQ(state.flags, static_cast<uint32_t>(DLG_F_CHECK));
  // Modifiers without a class or data keep them.
  t.ApplyGuiModifiers(gui_info{});
  EXPECT_EQ(t.Gui(DLG_F_CHECK), state);
  DlgObjTexts other;
  other.TakeGui(state);
  EXPECT_EQ(other.Gui(DLG_F_CHECK), state);
  other.TakeGui(DlgGuiState{});
  EXPECT_EQ(other.WndClass(), nullptr);  // a state without a class takes it away
  EXPECT_EQ(other.FontId(), 0u);
}

TEST(DlgObjTextsTest, CopyTakesTheLooksOnly) {
  DlgObjTexts src;
  src.SetName("ok");
  src.SetWndClass("BUTTON");
  src.SetText("&OK");
  src.SetStyle(5);
  int data = 0;
  src.ApplyGuiModifiers(gui_info{nullptr, nullptr, nullptr, nullptr, nullptr, &data, nullptr, nullptr});
  DlgObjTexts copy;
  copy.SetName("copy");
  copy.CopyLooks(src);
  EXPECT_EQ(copy.Name(), "copy");
  EXPECT_STREQ(copy.WndClass(), "BUTTON");
  EXPECT_STREQ(copy.Text(), "&OK");
  EXPECT_EQ(copy.Style(), 5u);
  EXPECT_EQ(copy.FontId(), src.FontId());
  EXPECT_EQ(copy.GuiData(), nullptr);  // the plug-in's data is given to each object
}

TEST(DlgObjTextsTest, TheControlWindowIsOwned) {
  struct CountedWnd : DlgCtrlWnd {
    explicit CountedWnd(int* gone) : gone_(gone) {}
    ~CountedWnd() override { ++*gone_; }
    int* gone_;
  };
  int gone = 0;
  {
    DlgObjTexts t;
    auto first = std::make_unique<CountedWnd>(&gone);
    DlgCtrlWnd* raw = first.get();
    t.SetCtrlWnd(std::move(first));
    EXPECT_EQ(t.CtrlWnd(), raw);
    t.SetCtrlWnd(std::make_unique<CountedWnd>(&gone));
    EXPECT_EQ(gone, 1);
    t.DropCtrlWnd();
    EXPECT_EQ(t.CtrlWnd(), nullptr);
    EXPECT_EQ(gone, 2);
    t.SetCtrlWnd(std::make_unique<CountedWnd>(&gone));
  }
  EXPECT_EQ(gone, 3);
}

}  // namespace
