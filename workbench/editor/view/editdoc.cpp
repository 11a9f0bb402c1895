/*
 * Gives editor documents their path, title and recent-file entry; SetPathName normalizes the path
 * once and hands that same form to the framework, to the title and to the recent list.
 */
#include "workbench/editor/view/editdoc.h"

#include <utility>

#include "platform/dirpath.h"
#include "workbench/framework/fwapp.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/sysassert.h"

std::string EditDoc_TitleOf(const std::string& path) {
  std::string name = DirUtil_GetName(path);
  return name.empty() ? path : name;
}

void CEditorDoc::SetPathName(const std::string& path, bool add_to_recent) {
  SYS_ASSERT(!path.empty());
  std::string normal = path;
  DirUtil_NormalizePath(normal);
  FwDocument::SetPathName(normal);
  SetTitle(EditDoc_TitleOf(normal));
  if (add_to_recent) AddToRecent(normal);
}

void CEditorDoc::AddToRecent(const std::string& path) {
  // With no list (null) nothing is recorded.
  if (recent_files_ != nullptr) recent_files_->AddFile(path.c_str());
}
