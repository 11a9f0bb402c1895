#include "workbench/dialogs/model/dlg_objflags.h"

namespace {

// The object flags that designer flags of the GUI modifiers stand for.
uint32_t DesignerFlags(int bits) {
  uint32_t f = 0;
  if (bits & GUI_F_PLACEHOLDER) f |= DLG_F_PLACEHOLDER;
  if (bits & GUI_F_VCENTER) f |= DLG_F_VCENTER;
  if (bits & GUI_F_CHECK) f |= DLG_F_CHECK;
  if (bits & GUI_F_CHECK_INDETERMINATE) f |= DLG_F_CHECK_INDETERMINATE;
  return f;
}

}  // namespace

void DlgObjFlags::ApplyGuiModifiers(const gui_info& info) {
  word_ |= DLG_F_GUI_APPLIED;
  if (info.clrflags) word_ &= ~DesignerFlags(*info.clrflags);
  if (info.setflags) word_ |= DesignerFlags(*info.setflags);
}
