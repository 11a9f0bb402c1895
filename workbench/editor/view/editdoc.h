// The base of every document that the text view shows: a framework document
// that also answers the editor's document operations (EditDocSlots). It
// keeps the path in the internal form with the title taken from it, puts
// opened files on the recent-file list it was handed, and runs Save All for
// the main frame.
#pragma once

#include <functional>
#include <string>

#include "workbench/editor/editdocslots.h"
#include "workbench/framework/fwdocument.h"

class CfgMruFiles;

class CEditorDoc : public FwDocument, public EditDocSlots {
 public:
  // recent_files: the application's recent-file list (null: none).
  explicit CEditorDoc(CfgMruFiles* recent_files = nullptr) : recent_files_(recent_files) {}
  ~CEditorDoc() override = default;

  std::string GetDocTitle() const override { return Title(); }

  // Stores the path (never empty) in the internal form, titles the document
  // with its last component and, when asked, puts it first on the
  // recent-file list.
  void SetPathName(const std::string& path, bool add_to_recent);
  // Puts a path first on the recent-file list.
  void AddToRecent(const std::string& path);

  // The document a view shows, when it is an editor document.
  static CEditorDoc* From(FwDocument* doc) { return dynamic_cast<CEditorDoc*>(doc); }

 private:
  CfgMruFiles* recent_files_;
};

// The title of a path: its last component, or the whole path when it has
// none.
std::string EditDoc_TitleOf(const std::string& path);
