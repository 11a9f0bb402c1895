/*
 * Keeps the object's selection tracker after checking it selects the owner; Drop deletes whatever
 * tracker is held.
 */
#include "workbench/dialogs/model/dlg_objsellink.h"

#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/base/sysassert.h"

void DlgObjSelLink::Set(const DlgObject* owner, DlgSelection* tracker) {
  if (DlgSelection* item = tracker) SYS_ASSERT(item->Object() == owner);
  tracker_ = tracker;
}

void DlgObjSelLink::Drop() { delete tracker_; }
