/*
 * Setters that check their argument: the class record must be non-null and set once; the template
 * only non-null.
 */
#include "workbench/dialogs/model/dlg_objclass.h"

#include "workbench/base/sysassert.h"

void DlgObjClass::SetClassRec(const classrec* cls) {
  const classrec* obj_classrec = cls;
  SYS_ASSERT(obj_classrec);
  if (classrec_) SYS_FAIL("classrec");
  classrec_ = cls;
}

void DlgObjClass::SetTemplate(DlgObject* tmpl) {
  DlgObject* tmpl_obj = tmpl;
  SYS_ASSERT(tmpl_obj);
  tmpl_ = tmpl;
}
