/*
 * Keeps the call-stack text, and the location of each of its lines, in a record held by the
 * application's window registry under IDR_CALLSTACKTYPE, so the static operations work whether or
 * not the window is open. Each of them fetches the record through Record, which registers the
 * window kind on first use. Clear and AddEntry edit through the open view's model when there is
 * one, and on the text directly otherwise. Either way, locations are keyed by the text line's
 * ident, and GoToLocation maps a clicked line back through them to the core's ShowLocation. A
 * window that opens is filled from a session that is idle at that moment.
 */
#include "workbench/debugger/view/callstackdoc.h"

#include <memory>

#include <QApplication>

#include "workbench/base/sysassert.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/editor/outputloclist.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwwindows.h"

namespace {

// Leaves exactly one empty line. The line is made inside a TextSuspend scope, and the read-only,
// suspended and unmodified state is set after that scope ends.
void ResetText(TextObj& text) {
  text.Clear();
  {
    TextSuspend suspend(&text);
    new TextLine(&text);
  }
  text.SetFlag(TextObj_READ_ONLY | TextObj_SUSPENDED);
  text.SetModified(false);
}

// What the window's kind keeps while the window comes and goes.
struct CallstackRecord {
  CallstackRecord() { ResetText(text); }
  TextObj text;
  OutputLocList locations;
  DebugCore* core = nullptr;
};

// The record of the application in force, whose kind registers now when it
// is not yet; null without an application.
CallstackRecord* Record() {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  CCallstackDoc::RegisterKind(*app);
  return app->Windows().Record<CallstackRecord>(IDR_CALLSTACKTYPE);
}

// The view of the open window, null while it is closed.
CEditorView* FirstView(CCallstackDoc* doc) {
  if (!doc || !CCallstackDoc::IsOpen()) return nullptr;
  for (FwView* v : doc->Views())
    if (auto* ev = dynamic_cast<CEditorView*>(v)) return ev;
  return nullptr;
}

// A window that was not open: filled at once from a session that is not
// busy or waiting (the kind's toggle and Show alike).
void FillFromSession() {
  DebugCore* core = CCallstackDoc::Core();
  // Requires an open document, a core with a queue, and a session that is neither waiting nor
  // busy. Busy is held around the command, and a failed stack command has the core check the
  // session.
  if (CCallstackDoc::Find() == nullptr || !core || !core->Queue() || core->SessionWaiting() || core->Busy()) return;
  core->SetBusy(true);
  if (!core->Cmd_CALLSTACK()) core->CheckSession();
  core->SetBusy(false);
}

}  // namespace

CCallstackDoc* CCallstackDoc::Find() { return dynamic_cast<CCallstackDoc*>(Pane_Document(IDR_CALLSTACKTYPE)); }

void CCallstackDoc::RegisterKind(FwApp& app) {
  // A second call finds the kind and returns at once, which lets every accessor call this freely.
  if (app.Windows().Kind(IDR_CALLSTACKTYPE) != nullptr) return;
  EditorShared& shared = Editor_Shared(app);
  FwDocTemplate::ViewFactory make_view = Editor_ViewFactory(shared);
  Pane_Register(app, {IDR_CALLSTACKTYPE, ID_VIEW_CALLSTACK, CfgWindowKeys[CfgWnd_CallstackWindow],
                      [&shared] { return std::make_unique<CCallstackDoc>(shared.config); },
                      [](FwDocument* doc) -> FwChildFrame* { return new CCallstackFrame(doc); }, std::move(make_view),
                      std::make_shared<CallstackRecord>(), [](QWidget*) { FillFromSession(); }});
}

void CCallstackDoc::SetCore(FwApp& app, DebugCore* core) {
  RegisterKind(app);
  if (auto* record = app.Windows().Record<CallstackRecord>(IDR_CALLSTACKTYPE)) record->core = core;
}

DebugCore* CCallstackDoc::Core() {
  CallstackRecord* record = Record();
  return record != nullptr ? record->core : nullptr;
}

TextObj* CCallstackDoc::Text() {
  CallstackRecord* record = Record();
  return record != nullptr ? &record->text : nullptr;
}

OutputLocList* CCallstackDoc::Locations() {
  CallstackRecord* record = Record();
  return record != nullptr ? &record->locations : nullptr;
}

CCallstackDoc::CCallstackDoc(const CfgSettings* app_config) : CPaneDoc(IDR_CALLSTACKTYPE, "Call Stack", app_config) {}

CCallstackDoc::~CCallstackDoc() = default;

bool CCallstackDoc::IsOpen() {
  FwApp* app = Fw_App();
  return app != nullptr && app->Windows().IsShown(IDR_CALLSTACKTYPE);
}

void CCallstackDoc::Show(bool show) {
  FwApp* app = Fw_App();
  if (app == nullptr) return;
  RegisterKind(*app);
  if (show)
    app->Windows().Open(IDR_CALLSTACKTYPE);
  else
    app->Windows().Close(IDR_CALLSTACKTYPE);
}

void CCallstackDoc::Clear() {
  CallstackRecord* record = Record();
  if (record == nullptr) return;
  // Editing the text can move the focus, so it is given back afterwards if it changed.
  QWidget* focus = QApplication::focusWidget();
  TextObj& text = record->text;
  if (CEditorView* view = FirstView(Find())) {
    view->Model().ClearText();
    // The read-only and suspended flags are set again once the model has cleared the text.
    text.SetFlag(TextObj_READ_ONLY | TextObj_SUSPENDED);
    view->update();
  } else {
    ResetText(text);
  }
  record->locations.Clear();
  if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

void CCallstackDoc::AddEntry(const DebugLocation& entry) {
  CallstackRecord* record = Record();
  if (record == nullptr) return;
  QWidget* focus = QApplication::focusWidget();
  TextObj& text = record->text;
  std::string line = Debug_StackLine(entry);
  TextLine* added = nullptr;
  if (CEditorView* view = FirstView(Find())) {
    added = view->Model().AppendText(line);
    view->update();
  } else {
    // New lines go in before the last one, so the empty line that ResetText leaves stays at the
    // end.
    TextLine* last = text.LastLine();
    SYS_ASSERT(last);
    added = new TextLine(last, TextLine_BEFORE);
    if (!line.empty()) added->Insert(0, line.c_str(), TextAttr(&text));
    text.SetModified(false);
  }
  // The location is keyed by the new line's ident, which GoToLocation later looks up from a line
  // index.
  if (added) record->locations.Add(added->Ident(), 0, entry.segment, entry.line, entry.file.c_str());
  if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

bool CCallstackDoc::GoToLocation(EditorModel* view, uint32_t line_idx, int* flag) {
  (void)view;
  *flag = 1;
  CallstackRecord* record = Record();
  if (record == nullptr || record->core == nullptr || !record->core->Queue()) return true;
  TextObj& text = record->text;
  TextLine* line = line_idx < text.LineCount() ? text.Line(line_idx) : nullptr;
  OutputLoc* loc = line ? record->locations.Find(line->Ident()) : nullptr;
  if (!loc) return true;
  // A location without its own file falls back to the list's default file, and an empty or missing
  // file ends the lookup.
  const char* file = loc->File() ? loc->File() : record->locations.default_file;
  if (!file || !*file) return true;
  DebugLocation where;
  where.file = file;
  where.segment = loc->segment;
  where.line = loc->line;
  if (record->core->ShowLocation(where, false, true)) *flag = 0;
  return true;
}
