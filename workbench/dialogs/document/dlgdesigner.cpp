/*
 * Keeps the designer's list of open dialog documents, answers whether a path is already open,
 * saves them all, and stores the environment's configuration and the notifier in force.
 */
#include "workbench/dialogs/document/dlgdesigner.h"

#include <algorithm>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/files/dirutil.h"
#include "workbench/shell/docrules.h"

void DlgDesigner::Remove(const CDlgEditDoc* doc) {
  // Erase-remove drops every entry equal to `doc`, and does nothing when it is absent.
  documents_.erase(std::remove(documents_.begin(), documents_.end(), doc), documents_.end());
}

bool DlgDesigner::IsOpen(const char* path, bool activate, const CDlgEditDoc* except) {
  // A null path is never open. Untitled documents have an empty path and are skipped, so they
  // never match.
  if (!path) return false;
  for (CDlgEditDoc* doc : documents_) {
    if (doc == except) continue;
    if (!doc->GetPathName().empty() && DirUtil_SamePath(doc->GetPathName().c_str(), path)) {
      if (activate) {
        // Activation and the recent-file entry go through the notifier in force, which does
        // nothing until one is installed.
        notify_->ActivateDocument(doc);
        notify_->AddRecentFile(path);
      }
      return true;
    }
  }
  return false;
}

int DlgDesigner::SaveAll() {
  // The lambda builds the list as ShellDocument pointers. An empty result from Doc_SaveAll gives
  // 1, any entry gives 0.
  return Doc_SaveAll([this] { return std::vector<ShellDocument*>(documents_.begin(), documents_.end()); }).empty() ? 1
                                                                                                                   : 0;
}

void DlgDesigner::SetEnvironmentConfig(const CfgGeneral& general, const CfgFile& file) {
  general_ = general;
  file_ = file;
}

void DlgDesigner::SetEnvironment(const CfgSettings* settings, const CfgExplore* explore) {
  settings_ = settings;
  explore_ = explore;
}

DlgDocNotify* DlgDesigner::SetNotify(DlgDocNotify* notify) {
  // The silent notifier is reported as null, so handing the returned value back to SetNotify
  // restores it.
  DlgDocNotify* previous = notify_ == &silent_ ? nullptr : notify_;
  notify_ = notify != nullptr ? notify : &silent_;
  return previous;
}
