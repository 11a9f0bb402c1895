#include "workbench/programs/view/programsplug.h"

#include <algorithm>
#include <memory>
#include <string>

#include <QMdiArea>
#include <QPrinter>

#include "workbench/editor/view/editprint.h"
#include "workbench/editor/view/editview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsrows.h"
#include "workbench/shell/frames/childframe.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/frames/room.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/appneighbours.h"

namespace {

// The room's part of the application: its neighbour object, over the
// application's program documents (progdocs.h).
class ProgDocLink : public ProgramLink {
 public:
  // The application's program documents; null before the install.
  ProgDocKeep* keep = nullptr;
  // The application's settings and breakpoints, handed down by the install
  // before it plugs the link in: set whenever the link is reached.
  CfgSettings* config = nullptr;
  CfgBreakpoints* breakpoints = nullptr;

  // The documents of the template (none before the install).
  FwDocTemplate* tmpl() const { return keep != nullptr ? keep->tmpl : nullptr; }
  std::vector<CProgDoc*> documents() const { return CProgDoc::OfTemplate(tmpl()); }

  static CProgDoc* Find(const char* path) { return path != nullptr ? Programs_FindByPath(path) : nullptr; }
  bool Plugged() const override { return true; }
  bool OpenFile(const char* path, CfgFileMode mode) override { return CProgDoc::OpenFile(path, true, mode) != nullptr; }
  bool PrintFile(const char* path, const std::string& printer_name) override {
    QPrinter printer(QPrinter::HighResolution);
    return path != nullptr && Editor_ChoosePrinter(printer_name, &printer) && Programs_PrintFile(path, &printer);
  }
  bool GoToLine(const char* path, uint16_t segment, uint16_t line) override {
    CProgDoc* doc = path ? Programs_Open(path) : nullptr;
    return doc != nullptr && doc->ShowLocation(segment, line, false, true);
  }
  bool IsOpen(const char* path) const override { return Find(path) != nullptr; }
  bool OpenSource(const char* path, int line) override {
    CProgDoc* doc = path != nullptr ? CProgDoc::OpenFile(path, false) : nullptr;
    if (doc == nullptr) return false;
    if (line > 0) doc->GotoLine(static_cast<uint32_t>(line - 1), true);
    return true;
  }
  bool OpenRequest(const char* path, CfgFileMode mode, bool read_only, bool create) override {
    if (tmpl() == nullptr || path == nullptr) return false;
    // The one place the name the open window gave becomes the document's path.
    const std::string name = DirUtil_DocumentPath(path);
    if (CProgDoc* d = CProgDoc::FindOpen(name, false)) {
      for (FwChildFrame* f : d->Frames())
        if (f->mdiArea()) f->mdiArea()->setActiveSubWindow(f);
      return true;
    }
    bool opened = false;
    if (!create && CProgDoc::OfferDialogCopy(name, &opened)) return opened;
    // "Auto" and the plug-ins' entries let a plug-in file type take an
    // existing file over (a dialog file opens in the designer).
    if (!create && (mode == CfgFileMode_Auto || mode == CfgFileMode_PlugIn) && CProgDoc::OfferToPlugins(name))
      return true;
    const FwOpenRequest request{.mode = mode, .new_path = create ? name : std::string(), .read_only = read_only};
    return tmpl()->OpenDocument(create ? nullptr : name.c_str(), request) != nullptr;
  }
  // Save All goes through the shell's document rules, over every kind.
  std::vector<ShellDocument*> Documents() override {
    const std::vector<CProgDoc*> docs = documents();
    return std::vector<ShellDocument*>(docs.begin(), docs.end());
  }
  void RemoveAllBreakpoints() override {
    for (CProgDoc* d : documents())
      if (d->Model().ClearBreakpointMarks()) d->UpdateAllViews(nullptr);
    // The empty list is written at the end and sent before the program
    // goes on.
    breakpoints->Clear();
    breakpoints->SetModified(true);
  }
  bool AnyBreakpoint() const override {
    for (CProgDoc* d : documents())
      if (d->Model().HasBreakpointMark()) return true;
    // The stored breakpoints of files that no program window shows.
    return breakpoints->Any([this](const CfgBreakpoint& bp) {
      if (bp.temporary) return false;
      for (CProgDoc* d : documents())
        if (d->Model().IsProgramFile() && DirUtil_SamePath(bp.FileName.c_str(), d->Model().PathName().c_str()))
          return false;
      return true;
    });
  }
  void UpdateBreakpointList() override {
    for (CProgDoc* d : documents()) d->Model().StoreBreakpoints(breakpoints);
  }
  // The windows show the marks as they are now: a breakpoint removed in the
  // Breakpoints dialog leaves its line at once, not at the next repaint.
  void DropBreakpointMark(const CfgBreakpoint& bp) override {
    for (CProgDoc* d : documents())
      if (d->Model().DropBreakpointMark(bp)) d->UpdateAllViews(nullptr);
  }
  void ApplySettings() override {
    for (CProgDoc* d : documents()) {
      d->Model().TakeAutoSaveSettings(config->General);
      d->Model().TakeProgramSettings(config->Program);
      d->ApplySettings();
    }
  }
  void RunToMarked() override { breakpoints->SetModified(true); }
  void ClearRunToMarks() override {
    for (CProgDoc* d : documents()) d->Model().ClearRunToMarks();
    breakpoints->RemoveIf([](const CfgBreakpoint& bp) { return bp.temporary; });
    breakpoints->SetModified(true);
  }
  void RefreshBreakpointMarks() override {
    for (CProgDoc* d : documents()) {
      d->Model().ClearBreakpointMarks();
      d->Model().MarkBreakpoints(breakpoints);
      d->UpdateAllViews(nullptr);
    }
  }
};

}  // namespace

std::vector<CProgDoc*> Programs_Documents() {
  FwApp* app = Fw_App();
  return app != nullptr ? app->Part<ProgDocLink>().documents() : std::vector<CProgDoc*>();
}

CProgDoc* Programs_FindByPath(const std::string& path) { return CProgDoc::FindByPath(path); }

CProgDoc* Programs_FindByDebugName(const std::string& name) { return CProgDoc::FindByDebugName(name); }

CProgDoc* Programs_Open(const std::string& path) { return CProgDoc::OpenFile(path.c_str()); }

bool Programs_PrintFile(const std::string& path, QPrinter* printer) {
  const bool was_open = Programs_FindByPath(path) != nullptr;
  CProgDoc* doc = CProgDoc::OpenFile(path.c_str(), false);
  if (doc == nullptr) return false;
  auto* view = doc->Views().empty() ? nullptr : dynamic_cast<CEditorView*>(doc->Views().front());
  const bool printed = view != nullptr && Editor_Print(view->Model(), doc->Title(), printer, false) >= 0;
  if (!was_open)
    for (FwChildFrame* frame : doc->Frames()) frame->close();
  return printed;
}

void Programs_ShowInXref(FwApp& app) {
  for (CProgDoc* d : app.Part<ProgDocLink>().documents()) d->ShowInXref();
}

void Programs_Install(CYqApp& app) {
  ProgDocLink& room = app.Part<ProgDocLink>();
  ProgDocKeep& keep = Programs_Keep(app);
  if (keep.tmpl != nullptr) return;
  room.keep = &keep;
  room.config = &app.Config();
  room.breakpoints = &app.Breakpoints();
  // The template hands every document it makes what it takes from the
  // application.
  const ProgDocOwner owner{&app.Config(), &app.Breakpoints(), &app.MruFiles(), &app.Explore(),
                           [&app](int tab) { app.ShowTabOnIdle(tab); }};
  // The editor's windows show the program documents and open the files
  // their build messages are about through them.
  EditorShared& shared = Editor_ShareWith(app);
  shared.open_file = [](const std::string& path) { return CProgDoc::OpenFile(path.c_str()) != nullptr; };
  auto tmpl = std::make_unique<FwDocTemplate>(
      IDR_EDITTYPE, [owner](const FwOpenRequest& request) { return std::make_unique<CProgDoc>(request, owner); },
      [](FwDocument* doc) -> FwChildFrame* {
        // Program and text windows split into two rows.
        auto* frame = new CChildFrame(doc);
        frame->OfferSplit(true);
        return frame;
      },
      Editor_ViewFactory(shared));
  keep.tmpl = app.AddDocTemplate(std::move(tmpl));
  // The kind of the program documents' frames, with the rows shown while
  // one is active; its frames are tracked by the template.
  app.Windows().Register({IDR_EDITTYPE, ID_NONE, nullptr, FwKindScope::PerDocument, FwKindHost::MdiChild,
                          []() -> QWidget* {
                            CProgDoc* doc = CProgDoc::OpenFile(nullptr);
                            return doc != nullptr && !doc->Frames().empty() ? doc->Frames().front() : nullptr;
                          }},
                         Programs_CommandRows(), Programs_PlaceRows());
  ShellNeighbours& n = Shell_Neighbours(app);
  if (!n.program->Plugged()) n.program = &room;
}

namespace {

class ProgramsRoom : public Room {
 public:
  void Install(RoomContext& context) override { Programs_Install(context.app); }
  // The files given on the command line, opened before the pane was there.
  void Started(RoomContext& context) override { Programs_ShowInXref(context.app); }
};

}  // namespace

std::unique_ptr<Room> Programs_Room() { return std::make_unique<ProgramsRoom>(); }
