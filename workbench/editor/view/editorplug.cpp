#include "workbench/editor/view/editorplug.h"

#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/editorrows.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/outputdoc.h"
#include "workbench/editor/view/pagesetupdlg.h"
#include "workbench/framework/fwapp.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/room.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/appneighbours.h"

namespace {

class PaneOutputLink : public OutputLink {
 public:
  bool Plugged() const override { return true; }
  bool IsShown() const override { return COutputDoc::IsShown(); }
  void Show(bool show) override { COutputDoc::Show(show); }
  void AppendText(int tab, const std::string& text) override { COutputDoc::AppendText(tab, text); }
  // The pane comes forward on the tab, also when it was open behind other
  // windows (a compile's errors were left out of sight behind the editor).
  void ShowTab(int tab) override {
    COutputDoc::Show(true);
    COutputDoc::ActivateTab(tab);
  }
  void SetTabHeading(int tab, std::function<std::string()> heading) override {
    COutputDoc::SetTabHeading(tab, std::move(heading));
  }
};

class EditorRoom : public Room {
 public:
  void Install(RoomContext& context) override { Editor_Install(context.app); }
};

}  // namespace

void Editor_Install(CYqApp& app) {
  // Once per application object: its command table has the rows then.
  if (app.Commands().Row(Editor_CommandRows().front().id) != nullptr) return;
  app.Commands().AddRows(0, Editor_CommandRows(), Editor_PlaceRows());
  // The editor's windows share the application's lists, settings and help.
  EditorDialogs_Register(app.Windows(), &Editor_ShareWith(app));
  COutputDoc::RegisterKind(app);
  // File/Page Setup: the application's page settings. The kind lives in
  // the application's registry, so the application outlives it.
  CfgPageSetup* page_setup = &app.Config().PageSetup;
  app.Windows().Register({ID_FILE_PAGE_SETUP, ID_FILE_PAGE_SETUP, nullptr, FwKindScope::Single, FwKindHost::Modal,
                          [&app, page_setup]() -> QWidget* { return new CPageSetupDlg(page_setup, app.MainWnd()); }});
  ShellNeighbours& n = Shell_Neighbours(app);
  if (!n.output->Plugged()) n.output = &app.Part<PaneOutputLink>();
}

std::unique_ptr<Room> Editor_Room() { return std::make_unique<EditorRoom>(); }
