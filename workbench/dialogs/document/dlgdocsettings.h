// A dialog document's copies of the environment's settings: the general
// ones (the auto-save folder and interval) and the file's own (auto-save,
// read-only), and the file record the file properties sheet shows. Part of
// CDlgEditDoc, which applies them to the model and the windows.
#pragma once

#include <string>

#include "workbench/base/settings/config.h"

class DlgDocSettings {
 public:
  // With the environment's settings (`environment`, when the environment
  // runs) the document starts as every new document of it: its general
  // settings, and a file record auto-saved when the environment
  // auto-saves. Without them, the copies of `general` and `file`.
  DlgDocSettings(const CfgSettings* environment, const CfgGeneral& general, const CfgFile& file);

  const CfgGeneral& General() const { return general_; }
  const CfgFile& File() const { return file_; }
  // Takes the file record back from the sheet.
  void SetFile(const CfgFile& file) { file_ = file; }
  bool ReadOnly() const { return (file_.flags & CfgFile::ReadOnly) != 0; }
  // The auto-save interval in minutes when both the environment and the
  // file auto-save, else 0.
  int AutoSaveMinutes() const;

  // The file record as the sheet shows it: FileName (`path`, or "(New
  // File)" without one), FileSize ("<objects> Objects"), FileStatus
  // (`status`) and the read-only option (`read_only`, the dialog's flag).
  CfgFile Record(const std::string& path, int objects, const std::string& status, bool read_only) const;
  // What the sheet edits: the environment's settings (or the defaults
  // without them) with the document's general settings and `record`.
  CfgSettings ForSheet(const CfgSettings* environment, const CfgFile& record) const;

 private:
  CfgGeneral general_;
  CfgFile file_;
};
