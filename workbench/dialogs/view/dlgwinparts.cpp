/*
 * Finds a model's window document by scanning each document of every application template,
 * returning the first DlgDocWindow whose Model() is that model.
 */
#include "workbench/dialogs/view/dlgwinparts.h"

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwdocument.h"

DlgDocWindow* DlgDocWindow::Of(const CDlgEditDoc* model) {
  // The window documents are the templates' (the application's).
  FwApp* app = Fw_App();
  if (!model || !app) return nullptr;
  for (const auto& t : app->DocTemplates())
    for (FwDocument* d : t->Documents())
      if (auto* w = dynamic_cast<DlgDocWindow*>(d); w && w->Model() == model) return w;
  return nullptr;
}
