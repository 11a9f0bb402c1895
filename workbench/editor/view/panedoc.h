// A pane of the application that shows one read-only text document at a
// time (the output pane, the call stack). The pane is a window kind of the
// application's registry: its toggle command opens and closes it, and the
// kind keeps the pane's record (its text and locations), so that what was
// written while the pane was closed is there when it opens. The record goes
// with the application.
#pragma once

#include <any>
#include <functional>

#include "workbench/base/settings/config.h"
#include "workbench/editor/view/editdoc.h"
#include "workbench/framework/fwdoctemplate.h"

class FwApp;
class QWidget;

// The document of a pane: the application's settings with syntax colour and
// without line wrap, titled when it opens; there is one at a time.
class CPaneDoc : public CEditorDoc {
 public:
  // `resource`: the pane template's id; `title`: the window's title;
  // `app_config`: the application's settings, which the pane's start from
  // (null: the defaults).
  CPaneDoc(int resource, const char* title, const CfgSettings* app_config);
  ~CPaneDoc() override;

  CfgSettings* GetDocConfig() override { return &config_; }
  // Titles the document; refuses (a failed check) a second one.
  bool OnNewDocument() override;

 private:
  CfgSettings config_;
  int resource_;
  const char* title_;
};

// What a pane kind is made of.
struct PaneKind {
  int resource;                        // the kind's id: its template's (its menus, its icon)
  int toggle;                          // the command that opens and closes it
  const char* placement_key;           // its value under "WindowPositions", or null
  FwDocTemplate::PlainDocFactory doc;  // a pane opens without a request
  FwDocTemplate::FrameFactory frame;
  FwDocTemplate::ViewFactory view;
  std::any record;  // a std::shared_ptr to the pane's record
  // Called once a window that the toggle made is shown. May be empty.
  std::function<void(QWidget*)> opened = {};
};

// Adds the pane's template to the application and registers its kind with
// its record; nothing when the kind is registered already.
void Pane_Register(FwApp& app, PaneKind pane);
// The pane's one document in the application in force, or null.
CPaneDoc* Pane_Document(int resource);
