// The output pane's document: three tabs of text ("Build", "Debug", "Find
// in Files"), each a read-only text object with its saved view state and its
// locations. The tab texts live as long as the application (the pane's
// window kind keeps them), so that text written while the pane is closed is
// there when it opens. Only one output document is open at a time (the
// pane's template holds it); it shows its tabs in a COutputFrame, which
// hands it what the frame asks (OutputTabSource). A double click on a Build message with a
// location opens the program it is about (through the opener the program
// room gives the editor's shared part, EditorShared::open_file) and moves to the line the message names, which is
// found by its ident and so survives edits above it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "workbench/editor/outputloclist.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editorrows.h"
#include "workbench/editor/view/outputframe.h"
#include "workbench/editor/view/panedoc.h"

class CEditorView;
class FwApp;

class COutputDoc : public CPaneDoc {
 public:
  // `shared`: what the application's editor windows share (null: nothing;
  // the default settings, and a location's file opens only when open).
  explicit COutputDoc(EditorShared* shared = nullptr);
  ~COutputDoc() override;

  // Registers the pane's window kind with the application (its toggle is
  // View/Output); the output operations register it with the application in
  // force when it is not yet. Safe to call again.
  static void RegisterKind(FwApp& app);

  // The output operations; they do nothing (or answer null) while there is
  // no application.
  static void AppendText(int tab, const std::string& text, uint32_t value = 0);
  static void ClearTab(int tab);
  static bool IsTabClean(int tab);
  static void SetTabFileName(int tab, const char* name);
  // What the tab shows again at its top after each ClearTab (empty: none).
  static void SetTabHeading(int tab, std::function<std::string()> heading);
  static void Show(bool show);
  static bool IsShown() { return Find() != nullptr; }
  static CEditorView* ActivateTab(int tab);
  // The output document open in the application (its template's one
  // document), or null.
  static COutputDoc* Find();
  // A tab's text and locations (null outside 0 to 2).
  static TextObj* TabText(int tab);
  static OutputLocList* TabLocations(int tab);
  // The tab that is active when the pane opens again.
  static int LastActiveTab();
  static void SetLastActiveTab(int tab);

  COutputFrame* Frame() const;
  int ActiveTab() const;

  // Editor document operations.
  TextObj* GetTextObj() override;
  void RestoreViewState(EditorModel* view) override;
  void RestoreViewStateAgain(EditorModel* view) override { RestoreViewState(view); }
  int GetContextMenu() override { return IDR_OUTPUT_CONTEXT; }
  void UpdateAutoScroll(FwCmdUI& ui) override;
  void UpdateClearOutput(FwCmdUI& ui) override { ui.Enable(true); }
  bool GoToLocation(EditorModel* view, uint32_t line_idx, int* flag) override;

  bool SaveModified() override;

  // Saves the view state of a tab from its view.
  void SaveTabState(int tab);
  void RestoreTabState(int tab);
  int tab_in_use = -1;

 private:
  EditorShared* shared_;
};
