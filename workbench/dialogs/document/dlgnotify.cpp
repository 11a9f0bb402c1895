/*
 * Chooses between opening a dialog document from a file and making a new one from its template.
 */
#include "workbench/dialogs/document/dlgnotify.h"

#include "workbench/dialogs/document/dlgeditdoc.h"

CDlgEditDoc* DlgDocNotify::OpenDocument(const char* path, const FwOpenRequest& request) {
  return path ? CDlgEditDoc::OpenFile(path, request) : CDlgEditDoc::NewFile(request);
}
