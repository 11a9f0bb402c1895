/*
 * Builds a document's copy of the general and file configuration, and the records its properties
 * sheet shows.
 */
#include "workbench/dialogs/document/dlgdocsettings.h"

DlgDocSettings::DlgDocSettings(const CfgSettings* environment, const CfgGeneral& general, const CfgFile& file)
    : general_(environment ? environment->General : general), file_(file) {
  // Without environment settings, the given records are used as they are. With them, the file
  // record starts fresh and gets auto-save only when the environment's general record has it.
  if (!environment) return;
  file_ = CfgFile();
  if (general_.flags & CfgGeneral::AutoSave) file_.flags |= CfgFile::AutoSave;
}

int DlgDocSettings::AutoSaveMinutes() const {
  // Both flags must be set; otherwise the result is 0 minutes.
  const bool auto_save = (general_.flags & CfgGeneral::AutoSave) && (file_.flags & CfgFile::AutoSave);
  return auto_save ? general_.AutoSaveTimeout : 0;
}

CfgFile DlgDocSettings::Record(const std::string& path, int objects, const std::string& status, bool read_only) const {
  CfgFile record = file_;
  // For example, path "" and 3 objects give "(New File)" and "3 Objects".
  record.FileName = path.empty() ? std::string("(New File)") : path;
  record.FileSize = std::to_string(objects) + " Objects";
  record.FileStatus = status;
  // The argument overrides any read-only flag copied from `file_`.
  if (read_only)
    record.flags |= CfgFile::ReadOnly;
  else
    record.flags &= ~CfgFile::ReadOnly;
  return record;
}

CfgSettings DlgDocSettings::ForSheet(const CfgSettings* environment, const CfgFile& record) const {
  // The sheet keeps the environment's other records; its general and file records are replaced by
  // the document's.
  CfgSettings sheet = environment ? *environment : CfgSettings();
  sheet.General = general_;
  sheet.File = record;
  return sheet;
}
