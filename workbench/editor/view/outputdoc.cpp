/*
 * Keeps the output pane's tab texts, saved carets and anchors, and locations in a record held by
 * the application's window kind, so they last while the pane is closed. Record() reaches that
 * record and registers the kind on first use. While the frame is open and painted, AppendText and
 * ClearTab also drive the tab's editor view; otherwise they only rewrite the saved view state.
 * Each tab view talks to the document through an OutputTabSlots that answers its own tab's text
 * and forwards everything else. GoToLocation turns a Build line's ident into a location and opens
 * the named document at it.
 */
#include "workbench/editor/view/outputdoc.h"

#include <memory>

#include <QApplication>
#include <QMdiArea>

#include "workbench/editor/txtline.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/outputframe.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/base/sysassert.h"

namespace {

// What a tab's view asks of the output document: the tab's own text, the
// document's answers for the rest.
class OutputTabSlots : public EditDocSlots {
 public:
  // The document pointer is not owned. The frame deletes these slots together with their view.
  OutputTabSlots(COutputDoc* doc, int tab) : doc_(doc), tab_(tab) {}
  // Answers the fixed tab's text rather than the document's GetTextObj, so each view keeps its own
  // text whichever tab is active.
  TextObj* GetTextObj() override { return COutputDoc::TabText(tab_); }
  CfgSettings* GetDocConfig() override { return doc_->GetDocConfig(); }
  void RestoreViewState(EditorModel* view) override { doc_->RestoreViewState(view); }
  void RestoreViewStateAgain(EditorModel* view) override { doc_->RestoreViewStateAgain(view); }
  int GetContextMenu() override { return doc_->GetContextMenu(); }
  void UpdateAutoScroll(FwCmdUI& ui) override { doc_->UpdateAutoScroll(ui); }
  void UpdateClearOutput(FwCmdUI& ui) override { doc_->UpdateClearOutput(ui); }
  bool GoToLocation(EditorModel* view, uint32_t line_idx, int* flag) override {
    return doc_->GoToLocation(view, line_idx, flag);
  }

 private:
  COutputDoc* doc_;
  int tab_;
};

struct TabRecord {
  TabRecord();
  TextObj text;
  // Entries 0 and 1 are the caret line and column; 2 and 3 are the anchor line and column.
  // SaveTabState copies the caret into the anchor entries when there is no selection.
  uint32_t view_state[4] = {};
  OutputLocList locations;
  // False once AppendText writes, and true again after ResetTab or ClearTab, even when ClearTab
  // has written a heading.
  bool clean = true;
  // What the tab shows again at its top after each clear.
  std::function<std::string()> heading;
};

// What the pane's kind keeps while the pane comes and goes.
struct OutputRecord {
  TabRecord tabs[OUTPUT_TABS];
  int last_active = 0;
};

bool ValidTab(int tab) { return tab >= 0 && tab < OUTPUT_TABS; }

// Leaves exactly one empty line, which AppendLines needs because it asserts a last line and
// inserts in front of it. FOLLOW_END (auto-scroll) starts on.
void ResetTab(TabRecord& r) {
  r.text.Clear();
  {
    TextSuspend suspend(&r.text);
    new TextLine(&r.text);
  }
  r.text.SetFlag(TextObj_READ_ONLY | TextObj_SUSPENDED | TextObj_FOLLOW_END);
  r.text.SetModified(false);
  for (uint32_t& v : r.view_state) v = 0;
  r.locations.Clear();
  r.clean = true;
}

TabRecord::TabRecord() { ResetTab(*this); }

// The record of the application in force, whose kind registers now when it
// is not yet; null without an application.
OutputRecord* Record() {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  // Returns at once when the kind is already registered. The record itself is the OutputRecord
  // that RegisterKind hands to Pane_Register.
  COutputDoc::RegisterKind(*app);
  return app->Windows().Record<OutputRecord>(IDR_OUTPUTTYPE);
}

// A tab's record, or null.
TabRecord* Tab(int tab) {
  // The tab is checked first, so an invalid tab never registers the kind.
  OutputRecord* record = ValidTab(tab) ? Record() : nullptr;
  return record != nullptr ? &record->tabs[tab] : nullptr;
}

// Splits text at line feeds and puts each piece, without its carriage
// returns, as a new line in front of the final line; the rest behind the
// last line feed becomes one more line. Answers the first added line.
TextLine* AppendLines(TextObj* tobj, const std::string& text) {
  // The final line never moves, so each append lands above it. For "a\r\nb" the pieces are "a" and
  // "b", giving lines a, b and then the old final line. For "x\n" the pieces are "x" and "", so
  // one extra empty line is added. Empty text still adds one empty line.
  TextLine* last = tobj->LastLine();
  SYS_ASSERT(last);
  const TextAttr fresh(tobj);
  TextLine* first = nullptr;
  size_t pos = 0;
  for (;;) {
    size_t nl = text.find('\n', pos);
    std::string piece = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    std::string clean;
    clean.reserve(piece.size());
    for (char c : piece)
      if (c != '\r' && c != '\0') clean.push_back(c);
    auto* line = new TextLine(last, TextLine_BEFORE);
    if (!clean.empty()) line->Insert(0, clean.c_str(), fresh);
    if (!first) first = line;
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return first;
}

// What the pane's frame asks of its document.
OutputTabSource TabSource(FwDocument* doc, EditorShared* shared) {
  // Only the output kind's frame factory calls this, and only with its own document.
  auto* output = dynamic_cast<COutputDoc*>(doc);
  SYS_ASSERT(output);
  // make_slots allocates a new OutputTabSlots, which the frame frees in its destructor. Tab
  // activations write last_active.
  return {[output](int tab) -> EditDocSlots* { return new OutputTabSlots(output, tab); },
          [] { return COutputDoc::LastActiveTab(); }, [](int tab) { COutputDoc::SetLastActiveTab(tab); },
          [output](int tab) { output->RestoreTabState(tab); }, shared};
}

}  // namespace

COutputDoc* COutputDoc::Find() { return dynamic_cast<COutputDoc*>(Pane_Document(IDR_OUTPUTTYPE)); }

void COutputDoc::RegisterKind(FwApp& app) {
  // Returns early on repeat calls, so the output operations can call this every time.
  if (app.Windows().Kind(IDR_OUTPUTTYPE) != nullptr) return;
  EditorShared* shared = &Editor_Shared(app);
  // The view factory makes nothing: COutputFrame::CreateClient builds the three tab views itself.
  Pane_Register(app,
                {IDR_OUTPUTTYPE, ID_VIEW_OUTPUT, CfgWindowKeys[CfgWnd_OutputWindow],
                 [shared] { return std::make_unique<COutputDoc>(shared); },
                 [shared](FwDocument* doc) -> FwChildFrame* { return new COutputFrame(doc, TabSource(doc, shared)); },
                 [](FwDocument*, QWidget*) -> FwView* { return nullptr; }, std::make_shared<OutputRecord>()});
  app.Commands().AddRows(IDR_OUTPUTTYPE, {}, Editor_OutputKindPlaceRows());
}

COutputDoc::COutputDoc(EditorShared* shared)
    : CPaneDoc(IDR_OUTPUTTYPE, "Output", shared != nullptr ? shared->config : nullptr), shared_(shared) {}

COutputDoc::~COutputDoc() = default;

// Never refuses to close. It saves the active tab's caret and selection and remembers that tab for
// the next opening. With no frame, SaveTabState returns without saving.
bool COutputDoc::SaveModified() {
  SaveTabState(ActiveTab());
  if (COutputFrame* f = Frame()) SetLastActiveTab(f->ActiveTab());
  return true;
}

int COutputDoc::LastActiveTab() {
  OutputRecord* record = Record();
  return record != nullptr ? record->last_active : 0;
}

void COutputDoc::SetLastActiveTab(int tab) {
  // Tabs outside 0 to 2 are ignored.
  if (OutputRecord* record = Record(); record != nullptr && ValidTab(tab)) record->last_active = tab;
}

COutputFrame* COutputDoc::Frame() const {
  for (FwChildFrame* f : Frames())
    if (auto* of = dynamic_cast<COutputFrame*>(f)) return of;
  return nullptr;
}

int COutputDoc::ActiveTab() const {
  COutputFrame* f = Frame();
  return f ? f->ActiveTab() : -1;
}

TextObj* COutputDoc::TabText(int tab) {
  TabRecord* r = Tab(tab);
  return r != nullptr ? &r->text : nullptr;
}

OutputLocList* COutputDoc::TabLocations(int tab) {
  TabRecord* r = Tab(tab);
  return r != nullptr ? &r->locations : nullptr;
}

TextObj* COutputDoc::GetTextObj() {
  // tab_in_use is set only while AppendText updates a view. Otherwise the frame's active tab is
  // used, and with neither valid the call fails hard.
  int tab = ValidTab(tab_in_use) ? tab_in_use : ActiveTab();
  if (!ValidTab(tab)) SYS_FAIL("COutputDoc::GetTextObj() text object unavailable");
  return TabText(tab);
}

void COutputDoc::SaveTabState(int tab) {
  COutputFrame* f = Frame();
  TabRecord* r = f != nullptr ? Tab(tab) : nullptr;
  CEditorView* v = r != nullptr ? f->TabView(tab) : nullptr;
  if (!v) return;
  EditorModel& m = v->Model();
  uint32_t* s = r->view_state;
  s[0] = m.CaretLine();
  s[1] = m.CaretCol();
  s[2] = m.HasAnchor() ? m.AnchorLine() : m.CaretLine();
  s[3] = m.HasAnchor() ? m.AnchorCol() : m.CaretCol();
}

void COutputDoc::RestoreTabState(int tab) {
  COutputFrame* f = Frame();
  TabRecord* r = f != nullptr ? Tab(tab) : nullptr;
  CEditorView* v = r != nullptr ? f->TabView(tab) : nullptr;
  if (!v) return;
  EditorModel& m = v->Model();
  const uint32_t* s = r->view_state;
  // Text appended while the tab had no view changed only view_state, so the scroll ranges are
  // brought up to date before the caret is placed.
  m.UpdateScrollRanges();
  m.EndSelection();
  // The anchor is placed first and the selection opened there; then the caret moves and extends
  // it. Saved {5, 0, 2, 3} gives a selection from 2,3 to 5,0. When the anchor equals the caret, no
  // selection is made.
  if (s[2] != s[0] || s[3] != s[1]) {
    m.PlaceCaret(s[2], s[3]);
    m.ExtendSelection(m.CaretLine(), m.CaretCol());
  }
  m.PlaceCaret(s[0], s[1]);
  if (m.HasAnchor()) m.ExtendSelection(m.CaretLine(), m.CaretCol());
  m.SetGoalCol();
  m.EnsureCaretVisible();
  v->update();
}

void COutputDoc::RestoreViewState(EditorModel* view) {
  COutputFrame* f = Frame();
  if (!f) return;
  int tab = f->ActiveTab();
  // Only the active tab's own model is restored. Other tabs are restored when ActivateTab switches
  // to them.
  if (CEditorView* v = f->TabView(tab); v && &v->Model() == view) RestoreTabState(tab);
}

void COutputDoc::UpdateAutoScroll(FwCmdUI& ui) {
  ui.Enable(true);
  int tab = ActiveTab();
  // Unchecked when there is no frame. Otherwise it mirrors the active tab's FOLLOW_END.
  ui.SetCheck(ValidTab(tab) && TabText(tab)->TestFlag(TextObj_FOLLOW_END));
}

void COutputDoc::AppendText(int tab, const std::string& text, uint32_t value) {
  TabRecord* record = Tab(tab);
  if (record == nullptr) return;
  TabRecord& r = *record;
  // The focused widget is remembered and restored at the end, because switching tabs and updating
  // the view may move the focus.
  QWidget* focus = QApplication::focusWidget();
  COutputDoc* doc = Find();
  COutputFrame* frame = doc ? doc->Frame() : nullptr;
  CEditorView* view = nullptr;
  // The view is used only after the frame has painted and the model is initialized. Until then
  // only the saved state below is updated.
  if (frame && frame->Painted()) {
    view = frame->TabView(tab);
    if (view && !view->Model().Flag(EV_INITIALIZED)) view = nullptr;
  }
  if (view) {
    // Writing to a tab brings that tab to the front of the pane.
    frame->ActivateTab(tab);
    doc->tab_in_use = tab;
  }
  TextLine* first = AppendLines(&r.text, text);
  // Each added line gets a location, but not the unmoved final line. "a\nb" with value 7 gives
  // lines a and b a location of 7 each.
  if (value != 0)
    for (TextLine* l = first; l && l != r.text.LastLine(); l = l->Next()) r.locations.Add(l->Ident(), value);
  r.text.SetModified(false);
  if (view) {
    EditorModel& m = view->Model();
    m.EndSelection();
    m.NotifyTextChanged();
    m.PlaceCaret(r.text.LineCount() - 1, 0);
    if (r.text.TestFlag(TextObj_FOLLOW_END)) m.EnsureCaretVisible();
    view->update();
    doc->tab_in_use = -1;
  } else if (r.text.TestFlag(TextObj_FOLLOW_END)) {
    const uint32_t rows = r.text.CountRows(0);
    r.view_state[0] = r.view_state[2] = rows;
    r.view_state[1] = r.view_state[3] = 0;
  }
  r.clean = false;
  if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

void COutputDoc::ClearTab(int tab) {
  TabRecord* record = Tab(tab);
  if (record == nullptr) return;
  TabRecord& r = *record;
  QWidget* focus = QApplication::focusWidget();
  COutputDoc* doc = Find();
  COutputFrame* frame = doc ? doc->Frame() : nullptr;
  CEditorView* view = frame ? frame->TabView(tab) : nullptr;
  // The visible tab is cleared through its model. Any other tab's text is rebuilt directly with
  // one empty line and its saved state zeroed, and an existing view is told to clear too.
  // FOLLOW_END is not set here, so the auto-scroll choice survives a clear.
  if (view && frame->ActiveTab() == tab) {
    view->Model().ClearText();
    r.text.SetFlag(TextObj_READ_ONLY | TextObj_SUSPENDED);
  } else {
    r.text.Clear();
    r.text.SetFlag(TextObj_READ_ONLY | TextObj_SUSPENDED);
    new TextLine(&r.text);
    for (uint32_t& v : r.view_state) v = 0;
    if (view) {
      view->Model().ClearText();
      r.text.SetFlag(TextObj_READ_ONLY | TextObj_SUSPENDED);
    }
  }
  r.locations.Clear();
  if (r.heading)
    if (const std::string heading = r.heading(); !heading.empty()) AppendText(tab, heading);
  r.clean = true;
  if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

bool COutputDoc::IsTabClean(int tab) {
  TabRecord* r = Tab(tab);
  return r != nullptr && r->clean;
}

void COutputDoc::SetTabFileName(int tab, const char* name) {
  if (TabRecord* r = Tab(tab)) r->locations.SetDefaultFile(name);
}

void COutputDoc::SetTabHeading(int tab, std::function<std::string()> heading) {
  if (TabRecord* r = Tab(tab)) r->heading = std::move(heading);
}

// Closing does nothing if the frame is not open. Opening goes through the window kind, or raises
// and activates a frame that already exists.
void COutputDoc::Show(bool show) {
  FwApp* app = Fw_App();
  if (app == nullptr) return;
  RegisterKind(*app);
  COutputDoc* doc = Find();
  COutputFrame* f = doc != nullptr ? doc->Frame() : nullptr;
  if (!show) {
    if (f != nullptr) f->close();
  } else if (f == nullptr) {
    app->Windows().Open(IDR_OUTPUTTYPE);
  } else {
    // Also out of a minimized frame.
    f->raise();
    f->showNormal();
    if (f->mdiArea()) f->mdiArea()->setActiveSubWindow(f);
  }
}

CEditorView* COutputDoc::ActivateTab(int tab) {
  if (!ValidTab(tab)) return nullptr;
  if (Find() == nullptr) Show(true);
  COutputDoc* doc = Find();
  if (doc == nullptr) return nullptr;
  COutputFrame* f = doc->Frame();
  if (!f) return nullptr;
  // The state of the tab being left is saved before the switch, and the new tab's state is
  // restored after it. The frame's ActivateTab also records the new tab as last active.
  if (f->ActiveTab() != tab) {
    doc->SaveTabState(f->ActiveTab());
    f->ActivateTab(tab);
    doc->RestoreTabState(tab);
  }
  return f->TabView(tab);
}

namespace {

// The byte that starts a colour switch (two bytes) in a line.
constexpr char kOutputEsc = 27;

// A line's characters without its colour switches.
std::string PlainText(const TextLine& line) {
  std::string text;
  for (size_t i = 0; i < line.Bytes().size(); ++i) {
    // The escape byte and the byte after it are both skipped: ESC, c, e, r, r gives "err". An
    // escape at the very end simply ends the loop.
    if (line.Bytes()[i] == kOutputEsc) {
      ++i;
      continue;
    }
    text += line.Bytes()[i];
  }
  return text;
}

}  // namespace

// Answers false only when the Build tab is not active. Otherwise it answers true, and *flag stays
// 1 unless the target line is reached.
bool COutputDoc::GoToLocation(EditorModel* view, uint32_t line_idx, int* flag) {
  (void)view;
  *flag = 0;
  if (ActiveTab() != OUTPUT_TAB_BUILD) return false;
  *flag = 1;
  TabRecord* record = Tab(OUTPUT_TAB_BUILD);
  if (record == nullptr) return true;
  TabRecord& r = *record;
  // An index past the text, a line without a location, and a location without a file all end here
  // quietly.
  TextLine* line = line_idx < r.text.LineCount() ? r.text.Line(line_idx) : nullptr;
  OutputLoc* loc = line ? r.locations.Find(line->Ident()) : nullptr;
  if (!loc || !loc->File()) return true;
  const std::string path = loc->File();
  // A document without a file was compiled under its title.
  auto find_doc = [&path]() -> CEditorDoc* {
    if (Fw_App() == nullptr) return nullptr;
    for (const auto& t : Fw_App()->DocTemplates())
      for (FwDocument* d : t->Documents())
        if (d->PathName() == path || (d->PathName().empty() && d->Title() == path))
          if (auto* ed = CEditorDoc::From(d)) return ed;
    return nullptr;
  };
  CEditorDoc* doc = find_doc();
  if (!doc) {
    // When the document is not open, the shared opener is tried and the search runs again.
    if (shared_ == nullptr || !shared_->open_file || !shared_->open_file(path)) return true;
    doc = find_doc();
    if (!doc) return true;
  }
  CEditorView* target = nullptr;
  for (FwView* v : doc->Views())
    if ((target = dynamic_cast<CEditorView*>(v)) != nullptr) break;
  if (!target) return true;
  // Only the document's first frame is activated.
  for (FwChildFrame* f : doc->Frames()) {
    if (f->mdiArea()) f->mdiArea()->setActiveSubWindow(f);
    break;
  }
  target->setFocus();
  // The line is found by its ident, so it is still found after lines above it were edited. The
  // status shows the message without its colour switches.
  if (target->Model().GoToLineIdent(loc->value)) {
    *flag = 0;
    // Leaving its line may have shown that line's error; the status bar
    // speaks of the line the message is about.
    target->Status(SK_ERROR, PlainText(*line));
  }
  target->update();
  return true;
}
