// The auto-save copy of a dialog document: the name of the copy written last
// (or recovered), the document's identity that makes copy names unique, and
// the steps around a copy: its name under the environment's settings, its
// start (private to the user, made new), its note once it is written, and
// its removal with the note. What goes into the copy (the plug-in's writers)
// is the document's. Part of CDlgEditDoc.
#pragma once

#include <memory>
#include <string>

#include "workbench/base/settings/config.h"

class DirSaveFile;

class DlgDocAutoSave {
 public:
  explicit DlgDocAutoSave(unsigned long identity) : identity_(identity) {}

  // The copy written last or recovered; "" for none.
  const std::string& Name() const { return name_; }
  // Where the next copy of the document at `path` ("" for a new document)
  // goes under `general`'s auto-save folder; "" when it has none.
  std::string NextName(const CfgGeneral& general, const std::string& path) const;
  // Starts the copy to `name`: private to the user and made new, replacing
  // a file there only when it is this document's own copy. Null when it
  // could not be started.
  std::unique_ptr<DirSaveFile> Begin(const std::string& name) const;
  // The copy to `name` is written: its note tells a later start that it is
  // of the dialog at `document` ("" for a new one) titled `title`, a copy
  // under another name goes with its note, and `name` is the copy.
  void Written(const std::string& name, const std::string& document, const std::string& title);
  // A copy left behind, opened as its document: it is the document's copy
  // until the document is saved or closed.
  void Adopt(const std::string& copy) { name_ = copy; }
  // Deletes the copy and its note; nothing without one.
  void Delete();

 private:
  unsigned long identity_;
  std::string name_;
};
