#include "workbench/browse/browseplug.h"

#include <QEvent>
#include <QPointer>
#include <QTabWidget>

#include "workbench/browse/contentwnd.h"
#include "workbench/browse/helppage.h"
#include "workbench/browse/xrefwnd.h"
#include "workbench/shell/frames/browsebar.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/room.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/appneighbours.h"

namespace {

enum BrowseTab { kFilesTab = 0, kHelpTab = 1 };

// The pane on a tab of the main frame's browse bar, when it is a Pane.
template <class Pane>
Pane* PaneAt(int tab) {
  CMainFrame* main = Shell_MainFrame();
  CBrowseBar* bar = main != nullptr ? main->BrowseBar() : nullptr;
  QTabWidget* tabs = bar != nullptr ? bar->Tabs() : nullptr;
  return tabs != nullptr ? dynamic_cast<Pane*>(tabs->widget(tab)) : nullptr;
}

// Makes a browse bar's panes the first time its tabs show (docked or as a
// window of their own) or the cross-reference tree is asked for. It lives
// on the tabs and does nothing more once they are made.
class PaneMaker : public QObject {
 public:
  PaneMaker(CYqApp& app, CBrowseBar* bar) : QObject(bar->Tabs()), app_(app), bar_(bar) {
    bar->Tabs()->installEventFilter(this);
  }

  void Make() {
    if (made_) return;
    made_ = true;
    bar_->Tabs()->removeEventFilter(this);
    Browse_Install(app_, bar_);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) Make();
    return false;
  }

 private:
  CYqApp& app_;
  CBrowseBar* bar_;
  bool made_ = false;
};

// The cross-reference tree as the documents' neighbour: the one in the
// main frame's browse bar, made when first asked for.
class XrefPaneLink : public XrefLink {
 public:
  XrefTree* Tree() override {
    CXrefWnd* pane = Browse_XrefPane();
    if (pane == nullptr && maker_ != nullptr) {
      maker_->Make();
      pane = Browse_XrefPane();
    }
    return pane != nullptr ? &pane->Tree() : nullptr;
  }
  void SetMaker(PaneMaker* maker) { maker_ = maker; }

 private:
  QPointer<PaneMaker> maker_;  // the panes still to be made, or null
};

class BrowseRoom : public Room {
 public:
  void Install(RoomContext& context) override { Browse_AddSettingsPages(context.settings_pages); }
  void Started(RoomContext& context) override {
    if (CMainFrame* main = context.MainFrame()) Browse_InstallWhenShown(context.app, main->BrowseBar());
  }
};

}  // namespace

BrowsePanes Browse_Install(CYqApp& app, CBrowseBar* bar) {
  BrowsePanes panes;
  if (bar == nullptr) return panes;
  auto show_help = [&app](const std::string& topic) { app.ShowHelp(topic); };
  panes.xref = new CXrefWnd(show_help);
  panes.contents = new ContentWnd(&app.Config().Help, show_help);
  bar->SetPane(kFilesTab, panes.xref);
  bar->SetPane(kHelpTab, panes.contents);
  Shell_Neighbours(app).xref = &app.Part<XrefPaneLink>();
  return panes;
}

void Browse_InstallWhenShown(CYqApp& app, CBrowseBar* bar) {
  if (bar == nullptr) return;
  if (bar->Shown()) {
    Browse_Install(app, bar);
    return;
  }
  // The panes wait for the tabs, which wait for the bar to show or for the
  // tree to be asked for.
  XrefPaneLink& link = app.Part<XrefPaneLink>();
  bar->WhenTabsMade([&app, bar, &link] { link.SetMaker(new PaneMaker(app, bar)); });
  Shell_Neighbours(app).xref = &link;
}

CXrefWnd* Browse_XrefPane() { return PaneAt<CXrefWnd>(kFilesTab); }
ContentWnd* Browse_HelpPane() { return PaneAt<ContentWnd>(kHelpTab); }

std::unique_ptr<Room> Browse_Room() { return std::make_unique<BrowseRoom>(); }
