/*
 * A pane's document starts from a copy of the application's settings, then forces binary program
 * mode, ISO 8859-1, syntax check and colour, and no line wrap on the first edit item.
 * `Pane_Register` adds the pane's template and a single-window kind whose factory opens the
 * document and returns its first frame. `Pane_Document` finds that document by template id, and
 * `OnNewDocument` uses it to refuse a second one.
 */
#include "workbench/editor/view/panedoc.h"

#include <memory>
#include <utility>

#include "language/charset.h"
#include "workbench/base/sysassert.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwdocument.h"

CPaneDoc::CPaneDoc(int resource, const char* title, const CfgSettings* app_config)
    : resource_(resource), title_(title) {
  // With no settings given, `config_` keeps its defaults.
  if (app_config != nullptr) config_ = *app_config;
  config_.File.FileMode = CfgFileMode_BinaryPROG;
  // The panes show what they are given as ISO 8859-1.
  config_.File.Codepage = CHARSET_ISO8859_1;
  config_.Program.options |= CfgProgram::SyntaxCheck | CfgProgram::SyntaxColor;
  // Only item 0 loses line wrap; the check fails when the settings have no edit item.
  CfgEditItem* edit_item = config_.Edit.GetItem(0);
  SYS_ASSERT(edit_item);
  edit_item->flags &= ~CfgEditItem::LineWrap;
}

CPaneDoc::~CPaneDoc() = default;

bool CPaneDoc::OnNewDocument() {
  // One document of the pane: its template holds no other.
  CPaneDoc* open = Pane_Document(resource_);
  // Any `CPaneDoc` already found under this template fails the check: with a throwing assert
  // handler this throws, as the output pane test expects.
  if (open != nullptr) SYS_FAIL("CPaneDoc::OnNewDocument() illegally called twice");
  SetTitle(title_);
  return true;
}

void Pane_Register(FwApp& app, PaneKind pane) {
  FwWindows& windows = app.Windows();
  // A kind that is already registered returns before its template is added, so a second call adds
  // no second template.
  if (windows.Kind(pane.resource) != nullptr) return;
  FwDocTemplate* tmpl = app.AddDocTemplate(
      std::make_unique<FwDocTemplate>(pane.resource, std::move(pane.doc), std::move(pane.frame), std::move(pane.view)));
  // The toggle opens the one document; its frame is the pane's window.
  auto make = [tmpl]() -> QWidget* {
    FwDocument* doc = tmpl->OpenDocument(nullptr);
    // Null when the template opened nothing or the document has no frame.
    return doc != nullptr && !doc->Frames().empty() ? doc->Frames().front() : nullptr;
  };
  windows.Register({pane.resource,
                    pane.toggle,
                    pane.placement_key,
                    FwKindScope::Single,
                    FwKindHost::MdiChild,
                    std::move(make),
                    {},
                    std::move(pane.opened),
                    std::move(pane.record)});
}

CPaneDoc* Pane_Document(int resource) {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  // The first `CPaneDoc` under a template with this id is the answer; without an application there
  // is none.
  for (const auto& t : app->DocTemplates())
    if (t->ResourceId() == resource)
      for (FwDocument* d : t->Documents())
        if (auto* doc = dynamic_cast<CPaneDoc*>(d)) return doc;
  return nullptr;
}
