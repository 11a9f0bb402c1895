// The output pane's frame: an MDI child whose client is a tab window with
// the tabs "Build", "Debug" and "Find in Files", each an editor view of its
// tab's text. It opens where it was when it last closed (its place kept in
// the window positions, entry OutputWindow), the first time wide and low at
// the bottom of the main frame's area; the tab that was active when it
// closed is active again when it opens. The frame knows its document only through
// what it is handed when it is made (OutputTabSource).
#pragma once

#include <functional>

#include "workbench/shell/frames/childframe.h"
#include "workbench/shell/neighbours.h"  // OutputTab

class CEditorView;
class EditDocSlots;
struct EditorShared;
class QTabWidget;

// What the frame asks of the document it shows, the output document.
struct OutputTabSource {
  // The slots of a tab's view (its text, the document's answers); the frame
  // frees them with the view.
  std::function<EditDocSlots*(int tab)> make_slots;
  // The tab that is active when the pane opens; a tab was made active.
  std::function<int()> opening_tab;
  std::function<void(int tab)> activated;
  // A tab's view takes its saved caret and selection.
  std::function<void(int tab)> restore_state;
  // What the application's editor windows share, handed to the tabs' views.
  EditorShared* shared = nullptr;
};

class COutputFrame : public FwHandlers<COutputFrame, CChildFrame> {
 public:
  // Every function of `tabs` is set.
  COutputFrame(FwDocument* doc, OutputTabSource tabs);
  ~COutputFrame() override;

  void CreateClient(FwDocTemplate* tmpl) override;
  bool Painted() const { return painted_; }
  int ActiveTab() const;
  CEditorView* TabView(int tab) const;
  void ActivateTab(int tab);
  QTabWidget* Tabs() const { return tabs_; }

  static std::span<const FwCmdEntry<COutputFrame>> Handlers();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The pane is one window: no split, no second window.
  void OnOneWindowOnly(int id) { (void)id; }
  void OnUpdateOneWindowOnly(FwCmdUI& ui) { ui.Enable(false); }

  OutputTabSource source_;
  QTabWidget* tabs_ = nullptr;
  CEditorView* views_[3] = {};
  bool painted_ = false;
  bool placed_ = false;
};
