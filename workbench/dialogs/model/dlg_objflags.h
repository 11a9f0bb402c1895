// The flags word of a dialog object (the DLG_F_* names in dlg_types.h): the
// attachments of its edges, which geometry properties are in use, its roles
// (template, template's child, class default, root-only, temporary), its
// state (linked, selectable, shown, expanded, GUI applied, geometry taken)
// and how its geometry counts (DLG_F_POS_UNITS, DLG_F_SIZE_UNITS). Part of
// DlgObject, which changes the word only through the operations here, each
// named for its reason.
#pragma once

#include <cstdint>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/dlg_types.h"

// The flags the plug-in's GUI modifiers set or clear (DlgGuiState::flags).
constexpr uint32_t DLG_F_GUI_MASK =
    DLG_F_GUI_APPLIED | DLG_F_PLACEHOLDER | DLG_F_VCENTER | DLG_F_CHECK | DLG_F_CHECK_INDETERMINATE;

class DlgObjFlags {
 public:
  uint32_t Word() const { return word_; }
  bool Has(uint32_t mask) const { return (word_ & mask) != 0; }
  // The whole word, as a test's fixture builds a state.
  void SetWord(uint32_t word) { word_ = word; }
  // Sets the bits of `mask` when `on`, else clears them.
  void Set(uint32_t mask, bool on) { word_ = on ? (word_ | mask) : (word_ & ~mask); }

  // The attachment of the horizontal or vertical edges (one of the
  // DLG_F_HATTACH_* or DLG_F_VATTACH_* values; 0: none); bits outside the
  // field are ignored.
  void SetHAttach(uint32_t attach) { word_ = (word_ & ~DLG_F_HATTACH_MASK) | (attach & DLG_F_HATTACH_MASK); }
  void SetVAttach(uint32_t attach) { word_ = (word_ & ~DLG_F_VATTACH_MASK) | (attach & DLG_F_VATTACH_MASK); }
  // Whether geometry property `i` (PROP_NATIVE_XLEFT + i: xleft, ytop,
  // xright, ybottom, width, height) is in use: DLG_F_USE_XLEFT << i.
  void SetGeometryInUse(int i, bool on) { Set(DLG_F_USE_XLEFT << i, on); }

  // What a copy of the object starts with: this word, neither linked nor
  // holding a rectangle a selection took.
  uint32_t ForCopy() const { return word_ & ~(DLG_F_LINKED | DLG_F_SEL_TOOK_RECT); }
  // What a load's creation gives the object: the roles in `set`, without
  // those in `clear`.
  void TakeCreate(uint32_t set, uint32_t clear) { word_ = (word_ | set) & ~clear; }
  // An object the user placed from a template or class default: none of
  // their roles, selectable and shown.
  void BecomePlaced() {
    word_ = (word_ & ~(DLG_F_TEMPLATE | DLG_F_CLASS_DEFAULT | DLG_F_ALWAYS_ROOT | DLG_F_TEMPLATE_CHILD)) |
            DLG_F_SELECTABLE | DLG_F_SHOWN;
  }
  // The copy of a template's child in an object made from the template:
  // selectable, and written as lines of that object.
  void BecomeTemplateChild() { word_ |= DLG_F_SELECTABLE | DLG_F_TEMPLATE_CHILD; }
  // Whether a selection took the object's rectangle (DLG_F_SEL_TOOK_RECT);
  // the mark goes.
  bool TakeSelTookRect() {
    const bool took = Has(DLG_F_SEL_TOOK_RECT);
    word_ &= ~DLG_F_SEL_TOOK_RECT;
    return took;
  }

  // The GUI modifiers' share: DLG_F_GUI_APPLIED, then the designer flags of
  // `info.clrflags` cleared and those of `info.setflags` set.
  void ApplyGuiModifiers(const gui_info& info);
  // The flags of the GUI state (DLG_F_GUI_MASK), and taking them back.
  uint32_t GuiBits() const { return word_ & DLG_F_GUI_MASK; }
  void SetGuiBits(uint32_t bits) { word_ = (word_ & ~DLG_F_GUI_MASK) | (bits & DLG_F_GUI_MASK); }

 private:
  uint32_t word_ = 0;
};
