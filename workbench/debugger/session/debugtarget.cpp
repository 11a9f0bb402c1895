/*
 * Forwards the Variables window's target calls to the DebugCore: reading and writing elements give
 * false without a session queue, and the target counts as stopped only while a queue exists with
 * no pending exchange and no busy command.
 */
#include "workbench/debugger/session/debugtarget.h"

#include "workbench/base/shellsink.h"
#include "workbench/debugger/session/debugcore.h"

bool DebugVariableTarget::IsStopped() const { return core_.Queue() && !core_.SessionWaiting() && !core_.Busy(); }

bool DebugVariableTarget::GetElements(VariableRows& rows, Variable* parent, int idx) {
  if (!core_.Queue()) return false;
  return core_.Cmd_GET_ELEMENTS(rows, parent, idx);
}

bool DebugVariableTarget::SetElement(const Variable& var) {
  if (!core_.Queue()) return false;
  return core_.Cmd_SET_ELEMENT(&var);
}

void DebugVariableTarget::CheckSession() { core_.CheckSession(); }

void DebugVariableTarget::SetBusy(bool busy) { core_.SetBusy(busy); }

void DebugVariableTarget::Beep(unsigned kind) { Shell_Sink().beep(kind); }

// Status text is dropped when no host is plugged in; Beep goes to the shell directly.
void DebugVariableTarget::Status(int kind, const std::string& text) {
  if (DebugHost* h = core_.Host()) h->Status(kind, text);
}
