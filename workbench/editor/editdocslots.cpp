/*
 * The two slots every document must override fail a check here and return null.
 */
#include "workbench/editor/editdocslots.h"

#include "workbench/base/sysassert.h"

CfgSettings* EditDocSlots::GetDocConfig() {
  SYS_FAIL("CEditorDoc::GetDocConfig() base-class method not implemented");
  return nullptr;
}

TextObj* EditDocSlots::GetTextObj() {
  SYS_FAIL("CEditorDoc::GetTextObj() base-class method not implemented");
  return nullptr;
}
