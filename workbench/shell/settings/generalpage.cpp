/*
 * Builds the General page over a working copy of CfgGeneral: the new-file mode, code page,
 * auto-save flag, interval and directory. The interval and directory are enabled only while the
 * copy's AutoSave bit is set, both after every Reload and on each toggle. Leaving the page is
 * refused when `General_CheckAutoSave` reports a problem. Apply normalizes the directory before
 * saving.
 */
#include "workbench/shell/settings/generalpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/dirpath.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/pagecontrols.h"
#include "workbench/shell/settings/sheetrules.h"

namespace {

enum {
  kIntervalMin = 1,
  kIntervalMax = 60,
};

}  // namespace

CAppPropertyPage1::CAppPropertyPage1(CfgSettings* config)
    : CRecordPage(SettingsPage_General, &CheckedConfig(config)->General) {
  auto* form = new QFormLayout(this);
  QComboBox* mode = combo_of(this, "NewFileMode", AppSheet_ModeTexts, std::size(AppSheet_ModeTexts));
  QComboBox* codepage = combo_of(this, "Codepage", AppSheet_CodepageTexts, std::size(AppSheet_CodepageTexts));
  QSpinBox* interval = spin_of(this, "Interval", kIntervalMin, kIntervalMax);
  QLineEdit* directory = edit_of(this, "AutoSaveLocation");
  form->addRow("New-File Default:", mode);
  form->addRow("Code page:", codepage);
  AddFlagChecks(form, [this]() -> uint32_t& { return copy_.flags; },
                {{"Enable &Auto-Save", CfgGeneral::AutoSave, "AutoSave"}});
  form->addRow("&Interval (minutes):", interval);
  form->addRow("Auto-Save &Directory:", directory);

  // This uses the same index mapping as the File page: index `i` is mode `i +
  // CfgFileMode_BinaryPROG`.
  BindCombo(
      mode, [this] { return AppSheet_ModeIndex(copy_.NewFileMode); },
      [this](int i) { copy_.NewFileMode = i + CfgFileMode_BinaryPROG; });
  BindComboTo(codepage, [this]() -> int32_t& { return copy_.Codepage; });
  BindSpinTo(interval, [this]() -> int32_t& { return copy_.AutoSaveTimeout; });
  BindTextTo(directory, [this]() -> std::string& { return copy_.AutoSaveLocation; });
  // Reads the flag from the copy rather than from the box. It is connected to `toggled` after the
  // check box binding, so Qt runs it after the bit has been written.
  auto enable = [this, interval, directory] {
    bool on = (copy_.flags & CfgGeneral::AutoSave) != 0;
    interval->setEnabled(on);
    directory->setEnabled(on);
  };
  OnReload(enable);
  connect(FlagBox("AutoSave"), &QCheckBox::toggled, this, enable);
  Reload();
}

bool CAppPropertyPage1::OnKillActive() {
  // A refusal shows its message and returns false, which keeps the user on this page.
  if (std::optional<SettingsBox> refused = General_CheckAutoSave(copy_, *record_)) {
    show_box(*refused);
    return false;
  }
  return true;
}

bool CAppPropertyPage1::OnApply() {
  // Normalizing first means both the differs test and the stored record see the normalized path.
  // The Reload after saving puts that path back into the edit.
  DirUtil_NormalizePath(copy_.AutoSaveLocation);
  SaveCopy();
  Reload();
  return true;
}
