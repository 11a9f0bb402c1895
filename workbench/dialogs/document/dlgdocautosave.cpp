/*
 * Names, starts, records and removes a dialog document's auto-save copy. `name_` holds the copy
 * that stands for the document, so each newly written copy retires the previous one and its note.
 */
#include "workbench/dialogs/document/dlgdocautosave.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "workbench/files/dirutil.h"
#include "workbench/base/diag.h"
#include "workbench/shell/autosavenote.h"

std::string DlgDocAutoSave::NextName(const CfgGeneral& general, const std::string& path) const {
  return general.GetAutoSaveFile(path.c_str(), identity_);
}

std::unique_ptr<DirSaveFile> DlgDocAutoSave::Begin(const std::string& name) const {
  // Replacing an existing file is allowed only when `name` equals the current copy.
  return DirUtil_BeginCopy(name.c_str(), name == name_);
}

void DlgDocAutoSave::Written(const std::string& name, const std::string& document, const std::string& title) {
  AutoSaveNote note;
  note.copy = name;
  note.document = document;
  note.title = title;
  note.kind = AutoSaveKind::dialog;
  // A note that cannot be written is only traced. The copy itself stays and still becomes the
  // document's copy.
  if (!AutoSave_WriteNote(note))
    Diag_Trace('D', 0, "CDlgEditDoc::OnAutoSave() failed to write the note of: %s", name.c_str());
  // The comparison ignores case. A copy under the same name was just overwritten and is kept; a
  // different name deletes the old copy and, unchecked, its note.
  if (!name_.empty() && strcasecmp(name_.c_str(), name.c_str()) != 0) {
    if (unlink(name_.c_str()) != 0)
      Diag_Trace('D', 0, "CDlgEditDoc::OnAutoSave() failed to delete previous auto-save file: %s, file: %s",
                 std::strerror(errno), name_.c_str());
    unlink(AutoSave_NoteName(name_).c_str());
  }
  // This is set only after the old name has been used for deletion.
  name_ = name;
}

void DlgDocAutoSave::Delete() {
  if (name_.empty()) return;
  Diag_Trace('D', 2, "CDlgEditDoc::DeleteAutosaveFile() deleting file: %s", name_.c_str());
  if (unlink(name_.c_str()) != 0)
    Diag_Trace('D', 0, "CDlgEditDoc::DeleteAutosaveFile() failed: %s, file: %s", std::strerror(errno), name_.c_str());
  unlink(AutoSave_NoteName(name_).c_str());
  // Clearing makes a second Delete do nothing.
  name_.clear();
}
