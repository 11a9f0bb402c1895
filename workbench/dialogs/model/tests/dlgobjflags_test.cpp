// The flags part of a dialog object: each named change touches its own bits
// and no others, and the GUI modifiers clear before they set.
#include "workbench/dialogs/model/dlg_objflags.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(DlgObjFlagsTest, EachChangeTouchesOnlyItsBits) {
  // Every change starts from a word with all other bits set and from an
  // empty one, so that a change that clears or sets too much shows.
  struct Case {
    const char* what;
    std::function<void(DlgObjFlags&)> change;
    uint32_t mask;  // the bits the change may touch
    uint32_t from_empty;
    uint32_t from_full;  // within `mask`
  } cases[] = {
      {"shown", [](DlgObjFlags& f) { f.Set(DLG_F_SHOWN, true); }, DLG_F_SHOWN, DLG_F_SHOWN, DLG_F_SHOWN},
      {"pos units off", [](DlgObjFlags& f) { f.Set(DLG_F_POS_UNITS, false); }, DLG_F_POS_UNITS, 0, 0},
      {"h attach right", [](DlgObjFlags& f) { f.SetHAttach(DLG_F_HATTACH_RIGHT); }, DLG_F_HATTACH_MASK,
       DLG_F_HATTACH_RIGHT, DLG_F_HATTACH_RIGHT},
      {"h attach outside the field", [](DlgObjFlags& f) { f.SetHAttach(DLG_F_VATTACH_BOTH | DLG_F_HATTACH_BOTH); },
       DLG_F_HATTACH_MASK, DLG_F_HATTACH_BOTH, DLG_F_HATTACH_BOTH},
      {"v attach none", [](DlgObjFlags& f) { f.SetVAttach(0); }, DLG_F_VATTACH_MASK, 0, 0},
      {"geometry property 5", [](DlgObjFlags& f) { f.SetGeometryInUse(5, true); }, DLG_F_USE_XLEFT << 5,
       DLG_F_USE_XLEFT << 5, DLG_F_USE_XLEFT << 5},
      {"create", [](DlgObjFlags& f) { f.TakeCreate(DLG_F_TEMPLATE, DLG_F_SELECTABLE); },
       DLG_F_TEMPLATE | DLG_F_SELECTABLE, DLG_F_TEMPLATE, DLG_F_TEMPLATE},
      {"placed", [](DlgObjFlags& f) { f.BecomePlaced(); },
       DLG_F_TEMPLATE | DLG_F_CLASS_DEFAULT | DLG_F_ALWAYS_ROOT | DLG_F_TEMPLATE_CHILD | DLG_F_SELECTABLE | DLG_F_SHOWN,
       DLG_F_SELECTABLE | DLG_F_SHOWN, DLG_F_SELECTABLE | DLG_F_SHOWN},
      {"template child", [](DlgObjFlags& f) { f.BecomeTemplateChild(); }, DLG_F_SELECTABLE | DLG_F_TEMPLATE_CHILD,
       DLG_F_SELECTABLE | DLG_F_TEMPLATE_CHILD, DLG_F_SELECTABLE | DLG_F_TEMPLATE_CHILD},
      {"GUI state", [](DlgObjFlags& f) { f.SetGuiBits(DLG_F_CHECK | DLG_F_SHOWN); }, DLG_F_GUI_MASK, DLG_F_CHECK,
       DLG_F_CHECK},
  };
  for (const Case& c : cases) {
    DlgObjFlags empty;
    c.change(empty);
    EXPECT_EQ(empty.Word(), c.from_empty) << c.what;
    DlgObjFlags full;
    full.SetWord(~0u);
    c.change(full);
    EXPECT_EQ(full.Word(), (~0u & ~c.mask) | c.from_full) << c.what;
  }
}

TEST(DlgObjFlagsTest, CopyAndSelectionMarks) {
  DlgObjFlags f;
  f.SetWord(DLG_F_LINKED | DLG_F_SEL_TOOK_RECT | DLG_F_SHOWN | DLG_F_POS_UNITS);
  EXPECT_EQ(f.ForCopy(), DLG_F_SHOWN | DLG_F_POS_UNITS);
  EXPECT_TRUE(f.TakeSelTookRect());
  EXPECT_FALSE(f.TakeSelTookRect());
  EXPECT_EQ(f.Word(), DLG_F_LINKED | DLG_F_SHOWN | DLG_F_POS_UNITS);
}

TEST(DlgObjFlagsTest, GuiModifiersClearBeforeTheySet) {
  DlgObjFlags f;
  f.SetWord(DLG_F_VCENTER | DLG_F_SHOWN);
  int setflags = GUI_F_PLACEHOLDER | GUI_F_CHECK;
  int clrflags = GUI_F_VCENTER | GUI_F_CHECK;
  gui_info info{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &setflags, &clrflags};
  f.ApplyGuiModifiers(info);
  EXPECT_EQ(f.Word(), DLG_F_GUI_APPLIED | DLG_F_PLACEHOLDER | DLG_F_CHECK | DLG_F_SHOWN);
  EXPECT_EQ(f.GuiBits(), DLG_F_GUI_APPLIED | DLG_F_PLACEHOLDER | DLG_F_CHECK);
  // Without modifier words only the mark that they were applied changes.
  DlgObjFlags g;
  g.SetWord(DLG_F_CHECK_INDETERMINATE);
  f.ApplyGuiModifiers(gui_info{});
  g.ApplyGuiModifiers(gui_info{});
  EXPECT_EQ(g.Word(), DLG_F_CHECK_INDETERMINATE | DLG_F_GUI_APPLIED);
}

}  // namespace
