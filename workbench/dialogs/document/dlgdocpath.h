// The file a dialog document stands for: its path ("" while it has none),
// its title, and the version of the file at the path that it read or last
// wrote (DirFileStamp), which a save's overwrite question compares. Part of
// CDlgEditDoc, which decides when the path changes and tells the windows.
#pragma once

#include <string>

#include "workbench/files/dirutil.h"

class DlgDocPath {
 public:
  const std::string& Path() const { return path_; }
  const std::string& Title() const { return title_; }
  // Null is "".
  void SetPath(const char* path) { path_ = path ? path : ""; }
  void SetTitle(const char* title) { title_ = title ? title : ""; }
  // Takes `path` and `title` where given; without a title, a path gives
  // its last component as the title.
  void Take(const char* path, const char* title);
  // The title, with " *" while `modified`.
  std::string FrameTitle(bool modified) const { return modified ? title_ + " *" : title_; }
  // The path, or the title without one.
  std::string DisplayName() const { return path_.empty() ? title_ : path_; }

  const DirFileStamp& Stamp() const { return stamp_; }
  void SetStamp(const DirFileStamp& stamp) { stamp_ = stamp; }
  // A file read at `path` in the version `stamp`: when it is the document's
  // own file, that is the version the document holds.
  void Read(const std::string& path, const DirFileStamp& stamp);
  // The version of the file at `path` that a save there may replace without
  // asking: with `chosen` (the user has just chosen to replace it) the file
  // as it is now; the document's own file, the version it holds; another
  // file, none.
  DirFileStamp ReplaceableAt(const std::string& path, bool chosen) const;

 private:
  // Whether `path` names the document's own file.
  bool Holds(const std::string& path) const;

  std::string path_;
  std::string title_;
  DirFileStamp stamp_;
};
