/*
 * Joins the dialog designer to the shell. ShellNotify routes what dialog documents report to the
 * status bar, the recent-file list, the main frame's document list, the explorer's Save As and the
 * program documents. Plug is both the installed DlgShellPlug and the shell's designer neighbour:
 * it registers itself on construction and undoes that on destruction. The shell names plug-ins and
 * file types by index, and these are mapped to list entries by walking the lists. Plug-ins load
 * only on the first Start.
 */
#include "workbench/dialogs/view/dlgshellplug.h"

#include <string>
#include <utility>
#include <vector>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgpropview.h"
#include "workbench/dialogs/view/dlgwininstall.h"
#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/dialogs/view/dlgxref.h"
#include "workbench/dialogs/view/pluginui/plugininfodlg.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"
#include "platform/dynlib.h"

namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The plug-in at a place of the list, or null.
PluginID* PluginAt(const PluginList& plugins, int index) {
  // A negative index gives null at once; an index past the end gives null because the walk stops
  // at the list's end. Index 2 is the head's Next()->Next().
  if (index < 0) return nullptr;
  PluginID* p = plugins.GetHead();
  for (int i = 0; p != nullptr && i < index; ++i) p = p->Next();
  return p;
}

// The file type at a place of a plug-in's list, or null.
PluginFileType* TypeAt(PluginID* plugin, int index) {
  if (plugin == nullptr || index < 0) return nullptr;
  // NextFileType takes no argument, so the walk moves the plug-in's own position in its list,
  // restarted by FirstFileType.
  PluginFileType* t = plugin->FirstFileType();
  for (int i = 0; t != nullptr && i < index; ++i) t = plugin->NextFileType();
  return t;
}

// What the dialog documents ask of the environment around the designer:
// the status texts and progress on the main frame's status bar, the recent
// files, the auto-save countdown of the main frame's document list, the
// explorer's Save As window and the program documents.
class ShellNotify final : public DlgWinNotify {
 public:
  ShellNotify(DlgDesigner& designer, CfgMruFiles& recent_files) : DlgWinNotify(designer), recent_files_(recent_files) {}

  // The text before the bar ("Opening ...", "Saving ...") goes with it.
  void ProgressShow(int max) override {
    CYqStatusBar* bar = Shell_StatusBar();
    if (bar == nullptr) return;
    // The last status text is taken before the plain message is cleared, so it appears once, as
    // the bar's label.
    const std::string text = LastStatus();
    bar->Message("%s", "");
    bar->ShowProgress(text.c_str(), 0, max);
  }
  void ProgressSet(int position) override {
    if (CYqStatusBar* bar = Shell_StatusBar()) bar->StepProgress(position);
  }
  void ProgressHide() override {
    // A null label with a zero range takes the bar away.
    if (CYqStatusBar* bar = Shell_StatusBar()) bar->ShowProgress(nullptr, 0, 0);
  }
  void AddRecentFile(const char* path) override {
    // Null or empty paths are not added to the recent files.
    if (path != nullptr && *path != '\0') recent_files_.AddFile(path);
  }
  void AutoSaveInterval(CDlgEditDoc* doc, int minutes) override {
    if (CMainFrame* main = MainFrame()) main->GetDocID(doc)->SetAutoSaveInterval(minutes);
  }
  void DocumentRemoved(CDlgEditDoc* doc) override {
    // The base class's handling runs before the main frame drops the document from its list.
    DlgWinNotify::DocumentRemoved(doc);
    if (CMainFrame* main = MainFrame()) main->Docs().Remove(doc);
  }
  bool SaveAs(CDlgEditDoc* doc, const char* proposed) override {
    CDlgDocWin* d = CDlgDocWin::Of(doc);
    if (d == nullptr) return false;
    const SaveAsPlugin types = d->SaveAsTypes();
    // A document without a window is refused without showing Save As. Only a result of 1 from
    // DoSaveAs counts as saved, and a null proposed name is passed as empty.
    return Shell_Neighbours().explorer->DoSaveAs(d, proposed != nullptr ? proposed : "", &types) == 1;
  }
  bool OpenSource(const char* path, int line) override {
    return path != nullptr && Shell_Neighbours().program->OpenSource(path, line);
  }

 protected:
  void ShowStatus(const char* text, bool error) override {
    CYqStatusBar* bar = Shell_StatusBar();
    if (bar == nullptr) return;
    // The text is passed as an argument to "%s" so that any percent signs in it are printed rather
    // than read as format directives.
    if (error)
      bar->Error("%s", text != nullptr ? text : "");
    else
      bar->Message("%s", text != nullptr ? text : "");
  }

 private:
  // The main frame with the auto-save timer; null while the application ends.
  static CMainFrame* MainFrame() { return Shell_MainFrame(); }

  CfgMruFiles& recent_files_;
};

class Plug final : public DlgShellPlug, public DesignerLink {
 public:
  Plug(CYqApp& app, DlgDesigner& designer, std::string plugin_dir)
      : app_(app),
        designer_(designer),
        notify_(designer, app.MruFiles()),
        windows_(&app, designer, &notify_),
        plugin_dir_(std::move(plugin_dir)),
        before_(Shell_Neighbours(app).designer) {
    // before_ was already taken from the neighbour in the initializer list, so the previous
    // neighbour is kept before this one replaces it.
    Shell_Neighbours(app).designer = this;
    designer_.SetEnvironment(&app.Config(), &app.Explore());
  }
  ~Plug() override {
    designer_.SetEnvironment(nullptr, nullptr);
    ShellNeighbours& neighbours = Shell_Neighbours(app_);
    // The neighbour is restored only while it still points here, so a neighbour installed later is
    // not overwritten.
    if (neighbours.designer == this) neighbours.designer = before_;
  }

  DlgWindows& Windows() override { return windows_; }

  bool OpenClaimedFile(const std::string& path) override {
    PluginID* plugin = nullptr;
    PluginFileType* type = nullptr;
    // The answer is true as soon as a plug-in claims the file, whatever OpenFile then returns;
    // unclaimed files are left to the caller.
    if (!windows_.ClaimingType(path.c_str(), &plugin, &type)) return false;
    windows_.OpenFile(path.c_str(), plugin, type);
    return true;
  }

  void ShowInXref() override {
    for (CDlgEditDoc* d : designer_.Documents())
      if (CDlgDocWin* w = CDlgDocWin::Of(d); w && w->Xref()) w->Xref()->Show();
  }

  bool Plugged() const override { return true; }
  // The copy is read by the plug-in of the document it is of, which opens
  // it as that document (CDlgEditDoc::OpenFile).
  bool OpenCopy(const AutoSaveNote& note) override {
    PluginID* plugin = nullptr;
    PluginFileType* type = nullptr;
    // The plug-in is chosen by the document's own name, or by the title when no name was kept. The
    // copy's own path is what gets opened.
    const std::string& name = note.document.empty() ? note.title : note.document;
    if (!windows_.ClaimingType(name.c_str(), &plugin, &type) || !windows_.OpenFile(note.copy.c_str(), plugin, type))
      return false;
    // The opened document is found by its auto-save name equal to the copy's path, and its window
    // is refreshed from the model. If no document matches, the result is false even though the
    // file opened.
    for (CDlgEditDoc* d : designer_.Documents())
      if (d->AutoSaveName() == note.copy) {
        if (CDlgDocWin* w = CDlgDocWin::Of(d)) w->SyncFromModel();
        return true;
      }
    return false;
  }
  void Start() override {
    // Repeated calls do nothing, so plug-ins are initialized once. An empty directory means the
    // default plug-in location.
    if (started_) return;
    started_ = true;
    if (plugin_dir_.empty())
      designer_.Plugins().Initialize();
    else
      designer_.Plugins().InitializeFrom(plugin_dir_.c_str());
  }

  std::vector<DesignerPlugin> Plugins() const override {
    std::vector<DesignerPlugin> out;
    for (PluginID* p = designer_.Plugins().GetHead(); p != nullptr; p = p->Next()) {
      // Null descriptor texts become empty strings through Text. type_name and open_as both come
      // from DefaultType.
      const PluginDesc* d = p->Desc();
      DesignerPlugin& plugin = out.emplace_back();
      plugin.type_name = Text(d->DefaultType);
      plugin.filter = Text(d->FilterTitle);
      plugin.open_as = Text(d->DefaultType);
      plugin.texts = {Text(d->Description), Text(d->Category), Text(d->Ident),
                      Text(d->Revision),    Text(d->Date),     Text(d->Module)};
      for (PluginFileType* t = p->FirstFileType(); t != nullptr; t = p->NextFileType())
        plugin.file_types.push_back({Text(t->Name), Text(t->Ext), t->BeginObj != nullptr});
    }
    return out;
  }

  // An out-of-range index passes a null plug-in to NewFile.
  bool NewDocument(int plugin) override { return windows_.NewFile(PluginAt(designer_.Plugins(), plugin)); }
  bool NewDocumentAt(const char* path, bool read_only) override {
    PluginID* plugin = nullptr;
    PluginFileType* type = nullptr;
    if (path == nullptr || !windows_.ClaimingType(path, &plugin, &type)) return false;
    return windows_.NewFileAt(path, plugin, type, read_only);
  }

  bool OpenFile(const char* path, int plugin, int file_type) override {
    PluginID* p = PluginAt(designer_.Plugins(), plugin);
    // An unknown plug-in index gives a null plug-in, and TypeAt then gives a null file type.
    return windows_.OpenFile(path, p, TypeAt(p, file_type));
  }

  std::vector<ShellDocument*> Documents() override {
    // Each dialog document pointer is converted to its ShellDocument base.
    return std::vector<ShellDocument*>(designer_.Documents().begin(), designer_.Documents().end());
  }

  void SetCoord(int value, DesignerCoord index) override {
    if (CDlgEditView* view = ActiveView()) view->Canvas()->SetCoord(value, index);
  }

  void CoordRefused(const char* error) override {
    CDlgEditView* view = ActiveView();
    // The error goes to the active view's document, and is dropped when no dialog view or model is
    // active.
    if (view != nullptr && view->Model() != nullptr) view->Model()->StatusError(error);
  }

  // The grid and the cross-reference window follow the object.
  void CurrentObject(const void* object) override {
    CDlgPropView* grid = windows_.Grid();
    CDlgEditView* view = ActiveView();
    // Nothing changes unless a dialog view is active and its document is a dialog document window.
    // A closed grid is skipped, but the cross-reference window still follows.
    if (view == nullptr || object == nullptr) return;
    auto* doc = dynamic_cast<CDlgDocWin*>(view->Document());
    if (doc == nullptr) return;
    // The status bar holds the designer's own objects.
    auto* obj = static_cast<DlgObject*>(const_cast<void*>(object));
    if (grid != nullptr) grid->SetObject(doc->Model(), obj);
    if (DlgXrefDoc* xref = doc->Xref()) xref->Select(obj);
  }

  bool HasView() const override { return ActiveView() != nullptr; }

  const void* PrimaryObject(bool* editable) const override {
    CDlgEditView* view = ActiveView();
    DlgObject* obj = view != nullptr && view->Canvas() != nullptr ? view->Canvas()->Primary() : nullptr;
    *editable = obj != nullptr && (view->Model()->Root().Flags() & F_READ_ONLY) == 0;
    return obj;
  }

  void FocusView() override {
    if (CDlgEditView* view = ActiveView()) view->setFocus();
  }

  void ShowInfo(int plugin) override {
    PluginID* p = PluginAt(designer_.Plugins(), plugin);
    if (p == nullptr) return;
    CPluginInfoDlg info(app_.MainFrame());
    info.Fill(p);
    info.DoModal();
  }

  void Setup(int plugin) override {
    PluginID* p = PluginAt(designer_.Plugins(), plugin);
    // A plug-in without a loaded module has no set-up to run.
    if (p == nullptr || p->Module() == nullptr) return;
    // Looked up each time: the module decides whether it has a set-up.
    if (auto setup = reinterpret_cast<SetupPluginFn>(dynlib_symbol(p->Module(), "SetupPlugin"))) setup();
  }

 private:
  CDlgEditView* ActiveView() const {
    FwMainFrame* main = app_.MainFrame();
    FwChildFrame* child = main != nullptr ? main->ActiveChild() : nullptr;
    // The dynamic_cast gives null when the active child shows some other kind of view. Any missing
    // frame or child also gives null.
    return child != nullptr ? dynamic_cast<CDlgEditView*>(child->ActiveView()) : nullptr;
  }

  FwApp& app_;
  DlgDesigner& designer_;
  ShellNotify notify_;
  DlgWindows windows_;
  std::string plugin_dir_;
  DesignerLink* before_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<DlgShellPlug> Designer_Install(CYqApp& app, DlgDesigner& designer, std::string plugin_dir) {
  return std::make_unique<Plug>(app, designer, std::move(plugin_dir));
}
