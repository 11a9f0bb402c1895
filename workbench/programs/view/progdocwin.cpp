#include "workbench/programs/view/progdocwin.h"

#include <optional>
#include <utility>

#include <QIcon>
#include <QMdiArea>
#include <QTabWidget>

#include "workbench/base/shellsink.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/view/editorrows.h"
#include "workbench/editor/view/editview.h"
#include "workbench/files/dirutil.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/programs/view/progdocs.h"
#include "workbench/shell/frames/browsebar.h"
#include "workbench/shell/frames/kindicons.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/framework/fwapp.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"

namespace {

// The settings a document starts with.
const CfgSettings& start_config(const ProgDocOwner& owner) {
  static const CfgSettings defaults;
  return owner.config != nullptr ? *owner.config : defaults;
}

// The running number of the titles of new documents, one for both kinds.
struct UntitledCount {
  int last = 0;
};

std::vector<CProgDoc*> documents() { return CProgDoc::OfTemplate(Programs_Template()); }

XrefTree* xref_tree() { return Shell_Neighbours().xref->Tree(); }

// The main frame's auto-save timer; null while the application ends.
CMainFrame* main_frame() { return Shell_MainFrame(); }

}  // namespace

CProgDoc::CProgDoc(const FwOpenRequest& request, ProgDocOwner owner)
    : CEditorDoc(owner.recent_files), owner_(std::move(owner)), model_(this, start_config(owner_)), request_(request) {
  model_.KeepBreakpointsIn(owner_.breakpoints);
}

CProgDoc::~CProgDoc() {
  // The marks outlive the window in the stored list (and so the session).
  model_.StoreBreakpoints(owner_.breakpoints);
  if (CMainFrame* main = main_frame()) main->Docs().Remove(&auto_saver_);
  if (XrefTree* tree = xref_tree()) tree->RemoveDocument(this);
}

// ------------------------------------------------------------ opening

bool CProgDoc::OfferToPlugins(const std::string& path) {
  PluginOpener* opener = Programs_PluginOpener();
  return opener != nullptr && *opener && (*opener)(path);
}

bool CProgDoc::OfferDialogCopy(const std::string& path, bool* opened) {
  const std::optional<AutoSaveNote> note = AutoSave_ReadNote(path);
  if (!note || note->kind != AutoSaveKind::dialog) return false;
  *opened = Shell_Neighbours().designer->OpenCopy(*note);
  return true;
}

CProgDoc* CProgDoc::OpenFile(const char* path, bool allow_plugins, int mode) {
  FwDocTemplate* tmpl = Programs_Template();
  if (tmpl == nullptr) return nullptr;
  if (path == nullptr) return dynamic_cast<CProgDoc*>(tmpl->OpenDocument(nullptr, {.mode = mode}));
  // The one place the name the caller gave becomes the document's path.
  const std::string name = DirUtil_DocumentPath(path);
  if (CProgDoc* open = FindOpen(name, true)) return open;
  bool opened = false;
  if (OfferDialogCopy(name, &opened)) return nullptr;
  if (allow_plugins && OfferToPlugins(name)) return nullptr;
  return dynamic_cast<CProgDoc*>(tmpl->OpenDocument(name.c_str(), {.mode = mode}));
}

std::vector<CProgDoc*> CProgDoc::OfTemplate(const FwDocTemplate* tmpl) {
  std::vector<CProgDoc*> out;
  if (tmpl != nullptr)
    for (FwDocument* d : tmpl->Documents())
      if (auto* p = dynamic_cast<CProgDoc*>(d)) out.push_back(p);
  return out;
}

CProgDoc* CProgDoc::FindByPath(const std::string& path) { return FindOpen(DirUtil_DocumentPath(path), false); }

CProgDoc* CProgDoc::FindOpen(const std::string& path, bool activate, const CProgDoc* other) {
  for (CProgDoc* d : documents()) {
    if (d == other || d->model_.PathName().empty() || !DirUtil_SamePath(d->model_.PathName().c_str(), path.c_str()))
      continue;
    if (activate) {
      d->AddToRecent(d->model_.PathName());
      d->ActivateView();
    }
    return d;
  }
  return nullptr;
}

CProgDoc* CProgDoc::FindByDebugName(const std::string& debug_name) {
  for (CProgDoc* d : documents())
    if (!d->model_.DebugName().empty() && d->model_.DebugName() == debug_name) return d;
  return nullptr;
}

bool CProgDoc::OnNewDocument() {
  model_.NewDocument(request_.mode, request_.new_path.empty() ? nullptr : request_.new_path.c_str());
  ApplySettings();
  ShowInXref();
  return true;
}

bool CProgDoc::OnOpenDocument(const std::string& path) {
  // `path` is a document's path already (OpenFile, the program link).
  // Open already: that one comes forward and this open ends without a word.
  if (FindOpen(path, true, this) != nullptr) return false;
  // An auto-save copy left behind opens as the document it is of.
  if (std::optional<AutoSaveNote> note = AutoSave_ReadNote(path); note && note->kind != AutoSaveKind::dialog) {
    if (!model_.Recover(*note)) return false;
    ApplySettings();
    model_.MarkBreakpoints(owner_.breakpoints);
    ShowInXref();
    return true;
  }
  if (!model_.Open(path.c_str(), request_.mode)) return false;
  if (request_.read_only) model_.Text().SetFlag(TextObj_READ_ONLY);
  AddToRecent(model_.PathName());
  if (request_.read_only) model_.Config().File.flags |= CfgFile::ReadOnly;
  ApplySettings();
  model_.MarkBreakpoints(owner_.breakpoints);
  ShowInXref();
  return true;
}

// ------------------------------------------------------------ views

FwChildFrame* CProgDoc::TargetFrame() const {
  const std::vector<FwChildFrame*> frames = Frames();
  for (FwChildFrame* f : frames)
    if (f->mdiArea() != nullptr && f->mdiArea()->currentSubWindow() == f) return f;
  return frames.empty() ? nullptr : frames.front();
}

CEditorView* CProgDoc::TargetView() const {
  // In a split window, the pane the user worked in last.
  if (FwChildFrame* f = TargetFrame())
    if (auto* ev = dynamic_cast<CEditorView*>(f->ActiveView())) return ev;
  for (FwView* v : Views())
    if (auto* ev = dynamic_cast<CEditorView*>(v)) return ev;
  return nullptr;
}

void CProgDoc::ActivateView() {
  FwChildFrame* f = TargetFrame();
  if (f == nullptr) return;
  if (f->isMinimized()) f->showNormal();
  if (f->mdiArea()) f->mdiArea()->setActiveSubWindow(f);
  if (CEditorView* v = TargetView()) v->setFocus();
}

void CProgDoc::GotoLine(uint32_t index, bool activate) {
  CEditorView* view = TargetView();
  if (activate) ActivateView();
  if (view != nullptr) view->GoToLine(index);
}

void CProgDoc::XrefShowLocation(int line) { GotoLine(line < 0 ? 0 : static_cast<uint32_t>(line), true); }

void CProgDoc::XrefClose() {
  for (FwChildFrame* f : Frames()) f->close();
}

void CProgDoc::ShowInXref() {
  if (model_.IsProgramFile())
    if (CMainFrame* main = main_frame())
      if (CBrowseBar* browse = main->BrowseBar()) browse->Tabs()->setCurrentIndex(0);
  XrefTree* tree = xref_tree();
  if (tree == nullptr) return;
  tree->AddDocument(this);
  tree->RemoveChildren(this);
  for (const ProgDocSegment& seg : model_.Segments())
    tree->AddSegment(this, seg.name.c_str(), seg.number, static_cast<int>(seg.start_line));
}

void CProgDoc::SegmentsChanged() { ShowInXref(); }

// ------------------------------------------------------------ saving

void CProgDoc::SetModified(bool flag) {
  model_.Text().SetModified(flag);
  UpdateFrameTitles();
  if (xref_modified_ == flag) return;
  xref_modified_ = flag;
  if (XrefTree* tree = xref_tree()) tree->RedrawDocument(this);
}

bool CProgDoc::Save(const std::string& path) {
  if (path.empty()) {
    // A document with a file starts in its folder, under its name; a new
    // one in the save folder, under its title.
    std::string proposed = model_.PathName();
    if (proposed.empty()) {
      const std::string folder =
          owner_.explore != nullptr ? owner_.explore->GetSaveDirectory() : CfgExplore().GetSaveDirectory();
      proposed = folder.empty() || folder.back() == '/' ? folder + model_.Title() : folder + "/" + model_.Title();
    }
    return Shell_Neighbours().explorer->DoSaveAs(this, proposed, nullptr) == 1;
  }
  const std::string old_title = model_.Title();
  const bool saved = model_.Save(path);
  // A program is compiled before it is saved, and its lines listed: the
  // views show the listing, with their carets within it.
  UpdateAllViews(nullptr);
  if (!saved) {
    // A save refused or failed changes nothing: the document keeps its
    // changes, and one without changes stays unchanged.
    SetModified(model_.IsModified());
    return false;
  }
  UpdateFrameTitles();
  UpdateIcons();  // Save As may have changed the mode
  if (model_.Title() != old_title)
    ShowInXref();
  else if (XrefTree* tree = xref_tree())
    tree->RedrawDocument(this);
  return true;
}

void CProgDoc::SaveDocument(int as_new) { Save(as_new ? std::string() : model_.PathName()); }

bool CProgDoc::DocSave(std::string* reason) {
  if (Save(model_.PathName())) return true;
  // A Save As cancelled names no reason: the user stopped it.
  if (reason != nullptr && !model_.PathName().empty()) *reason = model_.SaveFailure();
  return false;
}

int CProgDoc::OnAutoSave() {
  model_.OnAutoSave();
  return model_.AutoSaveName().empty() ? 0 : 1;
}

int CProgDoc::GetContextMenu() { return IDR_PROGRAM_CONTEXT; }

bool CProgDoc::Compile() {
  if (!model_.IsProgramFile()) return false;
  // The compile lists every line in the program's columns; a caret in the
  // text of its line stays on its character when the indentation changes.
  struct Caret {
    CEditorView* view;
    TextLine* line;
    uint32_t indent;
  };
  std::vector<Caret> carets;
  TextObj& text = model_.Text();
  for (FwView* v : Views())
    if (auto* view = dynamic_cast<CEditorView*>(v); view && !view->Model().HasAnchor())
      if (TextLine* line = text.Line(view->Model().CaretLine()))
        carets.push_back({view, line, line->NextNonBlankColumn(0)});
  model_.Compile();
  // The Build tab's old messages are gone, and with them the arrow a jump
  // to one of them left.
  for (FwView* v : Views())
    if (auto* view = dynamic_cast<CEditorView*>(v)) view->Model().ClearMarkedLine();
  for (const Caret& c : carets) {
    EditorModel& m = c.view->Model();
    const uint32_t indent = c.line->NextNonBlankColumn(0);
    if (indent != c.indent && m.CaretCol() >= c.indent && text.IndexOf(c.line) == m.CaretLine())
      m.GoToLineCol(m.CaretLine(), m.CaretCol() - c.indent + indent);
  }
  UpdateFrameTitles();
  return true;
}

int CProgDoc::LineEditEnd(TextLine* line) {
  if (!line) return 0;
  model_.CheckLine(model_.Text().IndexOf(line));
  return 1;
}

bool CProgDoc::ShowLocation(uint16_t segment, uint16_t line_number, bool stop, bool activate) {
  TextLine* line = model_.FindLine(segment, line_number);
  CEditorView* view = nullptr;
  for (FwView* v : Views())
    if ((view = dynamic_cast<CEditorView*>(v)) != nullptr) break;
  if (line == nullptr || view == nullptr) return false;
  if (activate)
    for (FwChildFrame* frame : Frames()) {
      if (frame->isMinimized()) frame->showNormal();
      if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
      break;
    }
  // The editor finds a program line by its number and the count of numbered
  // lines after the number's first line: the line's place among them.
  TextObj& text = model_.Text();
  uint32_t nth = 0;
  for (TextLine* l = text.LineByNumber(line_number, 0); l && l != line; l = l->NextRecord())
    if (l->Number()) ++nth;
  if (!view->Model().GoToLineNumber(line_number, nth, stop)) return false;
  UpdateAllViews(nullptr);
  return true;
}

bool CProgDoc::OpenDebugFile(SrvQueue* debug, const std::string& name) {
  if (!model_.OpenDebugFile(debug, name.c_str())) return false;
  UpdateFrameTitles();
  UpdateAllViews(nullptr);
  ShowInXref();
  return true;
}

void CProgDoc::ShowInfo() {
  model_.FillFileRecord();
  Shell_Neighbours().settings->RunDocumentSheet(model_.Title(), &model_.Config());
  ApplySettings();
}

void CProgDoc::ApplySettings() {
  const int interval = model_.ApplySettings();
  if (CMainFrame* main = main_frame()) main->GetDocID(&auto_saver_)->SetAutoSaveInterval(interval);
  UpdateIcons();
  UpdateAllViews(nullptr);
}

void CProgDoc::UpdateIcons() {
  const QIcon icon = Shell_KindIcon(IconId());
  for (FwChildFrame* frame : Frames()) frame->setWindowIcon(icon);
}

int CProgDoc::UpdateLineNumberPanes(FwCmdUI& ui) {
  ui.Enable(model_.IsProgramFile());
  return model_.IsProgramFile() ? 1 : 0;
}

void CProgDoc::ClearStopLine() {
  if (model_.StopLine() == 0) return;
  model_.SetStopLine(0);
  UpdateAllViews(nullptr);
}

bool CProgDoc::GetStopLine(uint32_t* line_number) const {
  *line_number = model_.StopLine();
  return *line_number != 0;
}

bool CProgDoc::CanToggleBreakpoint(uint32_t line_idx) { return model_.CanToggleBreakpoint(line_idx); }

bool CProgDoc::CanRunToCursor(uint32_t line_idx) { return model_.RunToLine(line_idx) != nullptr; }

void CProgDoc::RunToCursor(uint32_t line_idx) {
  TextLine* target = model_.RunToLine(line_idx);
  if (target == nullptr) return;
  // A temporary breakpoint on the line's place for this one run, which the
  // main frame runs as its Run command.
  DebugLink* debug = Shell_Neighbours().debug;
  const bool trace = Shell_MainFrame() != nullptr && Shell_MainFrame()->Trace();
  auto run = [model = &model_, target, debug, trace] {
    ProgramLink* program = Shell_Neighbours().program;
    model->MarkRunTo(target);
    program->RunToMarked();
    if (!debug->Continue(DEBUG_MODE_RUN, trace)) debug->CheckSession();
    // This document and its views may have gone meanwhile: the room takes
    // the mark off whichever documents are left.
    program->ClearRunToMarks();
  };
  if (CMainFrame* frame = Shell_MainFrame())
    frame->RunViewDebugCommand(run);
  else
    run();
}

int CProgDoc::ToggleBreakpoint(uint32_t line_idx) {
  return model_.ToggleBreakpoint(line_idx, owner_.breakpoints) ? 1 : 0;
}

// ------------------------------------------------------------ host

void CProgDoc::StatusText(const std::string& text) {
  if (CYqStatusBar* bar = Shell_StatusBar()) bar->Message("%s", text.c_str());
}

void CProgDoc::ShowProgress(const std::string& text, int64_t upper) {
  if (CYqStatusBar* bar = Shell_StatusBar()) bar->ShowProgress(text.c_str(), 0, upper);
}

void CProgDoc::StepProgress(int64_t position) {
  if (CYqStatusBar* bar = Shell_StatusBar()) bar->StepProgress(position);
}

void CProgDoc::StatusError(const std::string& text) {
  if (CYqStatusBar* bar = Shell_StatusBar()) bar->Error("%s", text.c_str());
}

void CProgDoc::BuildClear(const std::string& file_name) {
  COutputDoc::ClearTab(OUTPUT_TAB_BUILD);
  COutputDoc::SetTabFileName(OUTPUT_TAB_BUILD, file_name.c_str());
}

void CProgDoc::BuildAppend(const std::string& text, uint32_t line_ident) {
  COutputDoc::AppendText(OUTPUT_TAB_BUILD, text, line_ident);
}

void CProgDoc::BuildShow() {
  if (owner_.show_output_tab) owner_.show_output_tab(OUTPUT_TAB_BUILD);
}

bool CProgDoc::AskPassword(const std::string& file_name, std::string* digest, bool* remember) {
  return Shell_Neighbours().settings->AskPassword(file_name.c_str(), digest, remember);
}

bool CProgDoc::TranslatePath(const std::string& path, std::string* target) {
  return Shell_Neighbours().debug->TranslatePath(path, target);
}

void CProgDoc::RememberPassword(const std::string& digest) { Shell_Neighbours().settings->AddToPasswordList(digest); }

int CProgDoc::NextUntitled() {
  FwApp* app = Fw_App();
  return app != nullptr ? ++app->Part<UntitledCount>().last : ProgDocHost::NextUntitled();
}
