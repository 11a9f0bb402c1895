// The call-stack window: one read-only text view listing the chain of active
// program locations of a stopped debug session, one line per entry ("third
// text (second text): first text"); a double click shows that location in
// its source. The text and its locations live as long as the application
// (the window's kind keeps them), so the list survives while the window is
// closed. Only one document is open at a time (the window's template holds
// it).
#pragma once

#include "workbench/editor/view/editorrows.h"
#include "workbench/editor/view/panedoc.h"
#include "workbench/shell/frames/childframe.h"

class DebugCore;
struct DebugLocation;
class FwApp;
class OutputLocList;
class TextObj;

class CCallstackDoc : public CPaneDoc {
 public:
  // `app_config`: as for CPaneDoc.
  explicit CCallstackDoc(const CfgSettings* app_config = nullptr);
  ~CCallstackDoc() override;

  // Opens the window (and, when it was closed and a session runs, fills it
  // at once) or closes it, as the kind's toggle does.
  static void Show(bool show);
  static bool IsOpen();
  // Registers the window kind with the application: the View menu's Call
  // Stack command opens and closes it. The operations below register it with
  // the application in force when it is not yet. Safe to call again.
  static void RegisterKind(FwApp& app);
  // The debugger core whose session fills the window and whose stops its
  // double click shows (null: none), kept with the record of `app`'s kind
  // (registered now when it is not yet); Core() reads the application's.
  static void SetCore(FwApp& app, DebugCore* core);
  static DebugCore* Core();
  // The call-stack document open in the application (its template's one
  // document), or null.
  static CCallstackDoc* Find();
  // Empties the list (one empty line stays).
  static void Clear();
  // Appends the line of an entry and its location.
  static void AddEntry(const DebugLocation& entry);
  // The record's text and locations (tests, the view); null while there is
  // no application.
  static TextObj* Text();
  static OutputLocList* Locations();

  int GetContextMenu() override { return IDR_CALLSTACK_CONTEXT; }
  TextObj* GetTextObj() override { return Text(); }
  bool GoToLocation(EditorModel* view, uint32_t line_idx, int* flag) override;
};

// The call-stack window's frame (no splitting: the child frame offers
// none); its kind keeps its place in the window positions.
class CCallstackFrame : public CChildFrame {
 public:
  explicit CCallstackFrame(FwDocument* doc) : CChildFrame(doc) {}
};
