// The debug requests, the reply loop, stop locations and their display,
// variable paths and elements.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "workbench/base/diag.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/wintext.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/variables/variable.h"
#include "workbench/debugger/variables/variablelink.h"
#include "workbench/server/srvconn.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/srvqueue.h"
#include "workbench/server/srvrequests.h"

namespace {

// The session's exchange, checked at each round of the reply loop.
SrvQueue& queue_or_throw(SrvQueue* queue) {
  if (!queue) throw CUserException();
  return *queue;
}

bool is_remote_session(const SrvQueue* session) {
  return session && session->Connection() && !session->Connection()->Login().empty();
}

// A short-lived second exchange on the remote session's server, for the
// requests that must not disturb the stopped target; null for a local
// session or when none can be opened.
SrvQueue* open_second_exchange(const SrvQueue* session) {
  if (!is_remote_session(session)) return nullptr;
  return session->Connection()->PlainExchange();
}

// Request 63 or 64 on a second exchange: the answer, or false.
bool ask_server(const SrvQueue* session, int request, const std::string& text, bool raw_answer, std::string* answer) {
  SrvQueue* q = open_second_exchange(session);
  if (!q) return false;
  bool ok = false;
  try {
    q->PutShort(request);
    if (request == SRV_REQ_LOCATION)
      q->PutStringRaw(text.c_str());
    else
      q->PutString(text.c_str());
    q->Go();
    if (q->GetShort() == 0) {
      *answer = raw_answer ? q->GetStringRaw() : q->GetString();
      ok = true;
    }
  } catch (const CUserException&) {
  }
  delete q;
  return ok;
}

}  // namespace

// A request's start: the trace line, the session check, a clean exchange.
SrvQueue& DebugCore::BeginRequest(const char* trace_line) {
  Diag_Trace('Q', 2, "%s", trace_line);
  SYS_ASSERT(queue_);
  queue_->Reset();
  return *queue_;
}

// ------------------------------------------------------------ reply loop

int DebugCore::Response() {
  for (;;) {
    SrvQueue& q = queue_or_throw(queue_);
    int32_t code = q.GetShort();
    switch (code) {
      case DEBUG_REPLY_DONE: return 0;
      case DEBUG_REPLY_OUTPUT: {
        for (;;) {
          std::string line = q.GetString();
          unsigned more = q.GetByte();
          QueueOutputLine(line);
          if (more == 0) break;
        }
        if (!(q.flags & DEBUG_QUEUE_TAB_SHOWN)) {
          q.flags |= DEBUG_QUEUE_TAB_SHOWN;
          if (DebugHost* h = Host()) h->ShowDebugTabOnIdle();
        }
        // More output or the stop is read with what else came in the frame.
        q.Continue(DEBUG_OUTPUT_FRAME_MS);
        break;
      }
      case DEBUG_REPLY_ERROR: {
        // The run-time's text, in the window code page; the box takes UTF-8.
        const std::string text = WinText_Utf8(q.GetString());
        Shell_Sink().message_box(Shell_OwnerWindow(), "Run/Continue", text.c_str(), SHELL_MB_OK | SHELL_MB_ICONSTOP);
        throw CUserException();
      }
      default:
        // A peer that sends what no target sends fails the request; it never
        // ends the environment.
        Diag_GeneralFailure("Debug_Response() invalid reply code %d.\n%s", static_cast<int>(code),
                            q.Describe().c_str());
        throw CUserException();
    }
  }
}

bool DebugCore::GetLocation(DebugLocation* location) { return queue_ && Debug_GetLocation(*queue_, location); }

bool Debug_GetLocation(SrvQueue& q, DebugLocation* location) {
  try {
    location->file = q.GetStringRaw();
    location->segment = static_cast<uint16_t>(q.GetUShort());
    location->line = static_cast<uint16_t>(q.GetUShort());
    location->text1 = q.GetString();
    location->text2 = q.GetString();
    location->text3 = q.GetString();
  } catch (const CUserException&) {
    return false;
  }
  Diag_Trace('Q', 2, "Debug_GetLocation() file=\"%s\", segment=%u, line=%u", location->file.c_str(),
             static_cast<unsigned>(location->segment), static_cast<unsigned>(location->line));
  return true;
}

void DebugCore::WaitStop() {
  Response();
  DebugLocation location;
  if (!GetLocation(&location)) throw CUserException();
  if (!ShowLocation(location, true, false)) throw CUserException();
  if (!Cmd_CALLSTACK()) throw CUserException();
  DebugHost* h = Host();
  VariablesPane* pane = h ? h->Variables() : nullptr;
  if (pane && pane->IsOpen() && !Cmd_GET_ELEMENTS(nullptr, -1)) throw CUserException();
}

// ------------------------------------------------------------ stop display

bool DebugCore::ShowLocation(const DebugLocation& location, bool activate, bool force) {
  DebugHost* h = Host();
  StopState& s = stop_;
  std::string open_name;
  // A document that shows this file already is taken as it is: the server
  // is not asked for the file again at every stop.
  const bool known = h && h->HasDebugDocument(location.file);
  const bool look_up = !known && location.file != s.unshown_file;
  if (look_up) {
    s.unshown_file.clear();
    if (is_remote_session(queue_)) {
      std::string path;
      if (ask_server(queue_, SRV_REQ_LOCATION, location.file, false, &path))
        open_name = queue_->Connection()->Host() + "://" + path;
    } else {
      open_name = location.file;
    }
  }
  bool file_changed = location.file != s.last_file;
  bool segment_changed = location.segment != s.last_segment;
  if (activate && h) h->ClearStatementMarks();
  if ((file_changed || segment_changed) && h)
    if (VariablesPane* pane = h->Variables()) pane->ResetContents();
  DebugShown shown =
      h ? h->ShowStop(location, look_up, open_name, activate, file_changed || force) : DebugShown::NO_DOCUMENT;
  if (shown == DebugShown::NO_SEGMENT) return false;
  if (shown == DebugShown::SHOWN) {
    s.unshown_file.clear();
  } else {
    s.unshown_file = location.file;
    if (activate && h) h->ShowCallStack();
  }
  s.last_file = location.file;
  s.last_segment = location.segment;
  return true;
}

bool DebugCore::TranslatePath(const std::string& path, std::string* out) {
  if (!queue_) return false;
  size_t sep = path.find("://");
  if (is_remote_session(queue_)) {
    if (sep == std::string::npos) return false;
    return ask_server(queue_, SRV_REQ_TRANSLATE_PATH, path.substr(sep + 3), true, out);
  }
  if (sep != std::string::npos) return false;
  *out = path;
  return true;
}

// ------------------------------------------------------------ requests

bool DebugCore::Cmd_CONT(int mode, bool trace) {
  SrvQueue& q = BeginRequest("Debug_Cmd_CONT()");
  if (!FlushBreakpoints()) return false;
  // Just after the breakpoints' reply the program is not let run; while the
  // stop was shown (a document opened) the run has ended at its stop.
  if (TakeCancelBetweenRequests()) return false;
  try {
    q.Reset();
    q.PutShort(SRV_REQ_CONTINUE);
    q.PutShort(mode);
    q.PutShort(trace ? 1 : 0);
    q.Go();
    WaitStop();
  } catch (const CUserException&) {
    return false;
  }
  return !TakeCancelBetweenRequests();
}

bool DebugCore::TakeCancelBetweenRequests() {
  if (!start_cancelled_ || !queue_) return false;
  start_cancelled_ = false;
  queue_->flags = static_cast<uint16_t>(queue_->flags | SrvQueue::SrvQueue_CANCELLED);
  return true;
}

bool DebugCore::Cmd_BREAK() {
  // The program runs: the pending exchange stays as it is.
  Diag_Trace('Q', 2, "Debug_Cmd_BREAK()");
  SYS_ASSERT(queue_);
  SrvQueue& q = *queue_;
  q.send_buf.Clear();
  q.PutShort(SRV_REQ_BREAK);
  return q.SendOneWay();
}

bool DebugCore::Cmd_CALLSTACK() {
  SrvQueue& q = BeginRequest("Debug_Cmd_CALLSTACK()");
  DebugHost* h = Host();
  if (!h) return true;
  h->ClearCallStack();
  if (!h->CallStackOpen()) return true;
  try {
    q.PutShort(SRV_REQ_CALL_STACK);
    q.Go();
    Response();
    uint32_t n = q.GetUShort();
    for (uint32_t i = 0; i < n; ++i) {
      DebugLocation entry;
      if (!GetLocation(&entry)) return false;
      h->AddCallStackEntry(entry);
    }
  } catch (const CUserException&) {
    return false;
  }
  return true;
}

void Debug_PutVariablePath(SrvQueue& queue, const Variable* var) {
  VariablePath path = Variable_GetPath(var);
  queue.PutLong(static_cast<uint32_t>(path.handle));
  queue.PutShort(static_cast<int>(path.indices.size()));
  for (uint16_t index : path.indices) queue.PutShort(index);
}

bool Debug_DecodeElement(SrvQueue& queue, int32_t handle, VariableElement* element) {
  element->handle = handle;
  element->index = static_cast<uint16_t>(queue.GetUShort());
  element->name = queue.GetString();
  element->kind = static_cast<uint8_t>(queue.GetByte());
  element->value_text = queue.GetString();
  if (!Variable_KindName(element->kind)) {
    Diag_GeneralFailure("Debug_GetElement() invalid kind code %u of \"%s\".\n%s", static_cast<unsigned>(element->kind),
                        element->name.c_str(), queue.Describe().c_str());
    throw CUserException();
  }
  return Variable_CheckElement(element);
}

std::unique_ptr<Variable> Debug_GetElement(SrvQueue& queue, int32_t handle) {
  VariableElement element;
  if (!Debug_DecodeElement(queue, handle, &element)) return nullptr;
  return Variable_Create(element);
}

bool DebugCore::Cmd_GET_ELEMENTS(Variable* parent, int idx) {
  DebugHost* h = Host();
  VariablesPane* pane = h ? h->Variables() : nullptr;
  VariableRows* rows = pane ? pane->Rows() : nullptr;
  if (!rows) {
    Diag_Trace('Q', 2, "Debug_Cmd_GET_ELEMENTS()");
    return true;
  }
  return Cmd_GET_ELEMENTS(*rows, parent, idx);
}

bool DebugCore::Cmd_GET_ELEMENTS(VariableRows& rows, Variable* parent, int idx) {
  if (!parent)
    Diag_Trace('Q', 2, "Debug_Cmd_GET_ELEMENTS()");
  else if (idx < 0)
    Diag_Trace('Q', 2, "Debug_Cmd_GET_ELEMENTS(parent=%s)", parent->GetName().c_str());
  else
    Diag_Trace('Q', 2, "Debug_Cmd_GET_ELEMENTS(parent=%s, idx=%d)", parent->GetName().c_str(), idx);
  SYS_ASSERT(queue_);
  VariableHandOver hand_over(rows, parent, idx);
  try {
    SrvQueue& q = *queue_;
    q.Reset();
    q.PutShort(SRV_REQ_GET_ELEMENTS);
    Debug_PutVariablePath(q, parent);
    q.Go();
    Response();
    int32_t handle = static_cast<int32_t>(q.GetLong());
    uint32_t n = q.GetUShort();
    // Every element is decoded before any reaches the rows: a reply that
    // does not decode changes no row, and the rows' own requests reuse the
    // exchange's buffer. An element whose value does not fit its kind is
    // left out. No variable is made here: the rows make one only for an
    // element that has no row yet.
    std::vector<VariableElement> elements(n);
    std::vector<bool> usable(n);
    for (uint32_t i = 0; i < n; ++i) usable[i] = Debug_DecodeElement(q, handle, &elements[i]);
    for (uint32_t i = 0; i < n; ++i)
      if (usable[i]) hand_over.Take(elements[i]);
  } catch (const CUserException&) {
    return false;
  }
  return hand_over.Finish();
}

bool DebugCore::Cmd_SET_ELEMENT(const Variable* var) {
  SrvQueue& q = BeginRequest("Debug_Cmd_SET_ELEMENT()");
  SYS_ASSERT(var);
  try {
    q.PutShort(SRV_REQ_SET_ELEMENT);
    Debug_PutVariablePath(q, var);
    q.PutString(var->GetValueText().c_str());
    q.Go();
    Response();
  } catch (const CUserException&) {
    return false;
  }
  return true;
}

bool DebugCore::Cmd_SET_BREAKPT() {
  SrvQueue& q = BeginRequest("Debug_Cmd_SET_BREAKPT()");
  DebugHost* h = Host();
  SYS_ASSERT(h);
  q.PutShort(SRV_REQ_SET_BREAKPOINTS);
  h->UpdateBreakpointList();
  CfgBreakpoints& list = h->Breakpoints();
  // One translation per file. A translation asks the server and waits, and
  // what runs meanwhile may change the list: the names are gathered first,
  // translated, and only then handed to the breakpoints, in walks that do
  // not wait.
  std::vector<std::string> files;
  list.ForEach([&files](const CfgBreakpoint& b) {
    if (!b.HasTargetName() && (files.empty() || files.back() != b.FileName)) files.push_back(b.FileName);
  });
  std::map<std::string, std::string> targets;
  for (const std::string& file : files) {
    std::string target;
    if (TranslatePath(file, &target)) targets.emplace(file, std::move(target));
  }
  int count = 0;
  list.ForEach([&targets, &count](CfgBreakpoint& b) {
    if (!b.HasTargetName()) {
      auto found = targets.find(b.FileName);
      if (found == targets.end()) return;
      b.SetTargetName(found->second.c_str());
    }
    ++count;
  });
  q.PutShort(count);
  list.ForEach([&q](const CfgBreakpoint& b) {
    if (!b.HasTargetName()) return;
    q.PutStringRaw(b.TargetName.c_str());
    q.PutShort(b.Segment);
    q.PutShort(b.Line);
  });
  h->RefreshBreakpointMarks();
  try {
    q.Go();
    Response();
  } catch (const CUserException&) {
    h->RefreshBreakpointMarks();
    return false;
  }
  return true;
}

std::string Debug_StackLine(const DebugLocation& entry) {
  std::string line = entry.text3;
  if (!entry.text2.empty()) line += " (" + entry.text2 + ")";
  return line + ": " + entry.text1;
}
