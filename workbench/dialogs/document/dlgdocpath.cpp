/*
 * Sets a document's path and title, and tracks which version of its own file it holds.
 */
#include "workbench/dialogs/document/dlgdocpath.h"

#include <cstring>

void DlgDocPath::Take(const char* path, const char* title) {
  if (path) SetPath(path);
  if (title) {
    SetTitle(title);
  } else if (path) {
    // "/x/a.dlg" gives "a.dlg"; a path ending in '/' gives an empty title.
    const char* slash = std::strrchr(path, '/');
    SetTitle(slash ? slash + 1 : path);
  }
}

bool DlgDocPath::Holds(const std::string& path) const {
  // An empty own path holds no file.
  return !path_.empty() && DirUtil_SamePath(path.c_str(), path_.c_str());
}

void DlgDocPath::Read(const std::string& path, const DirFileStamp& stamp) {
  if (Holds(path)) stamp_ = stamp;
}

DirFileStamp DlgDocPath::ReplaceableAt(const std::string& path, bool chosen) const {
  if (chosen) return DirUtil_FileStamp(path.c_str());
  // Another file gives a default stamp.
  return Holds(path) ? stamp_ : DirFileStamp();
}
