/*
 * Builds the Help page from two line edits bound to the page's working copy of the Help record. On
 * apply it saves the copy only when it differs from the record, makes the browse bar's help pane
 * read the file again, and refreshes the page from the saved record.
 */
#include "workbench/browse/helppage.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/dirpath.h"
#include "workbench/browse/browseplug.h"
#include "workbench/browse/contentwnd.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/pagecontrols.h"

CAppPropertyPage7::CAppPropertyPage7(CfgSettings* config)
    : CRecordPage(SettingsPage_Help, &CheckedConfig(config)->Help) {
  auto* layout = new QVBoxLayout(this);
  QLineEdit* location = edit_of(this, "ConfigLocation");
  QLineEdit* url = edit_of(this, "ConfigURL");
  auto* location_label = new QLabel("&Location of on-line help configuration file", this);
  location_label->setBuddy(location);
  auto* url_label = new QLabel("&URL if documentation is installed on a Web server", this);
  url_label->setBuddy(url);
  layout->addWidget(location_label);
  layout->addWidget(location);
  layout->addWidget(url_label);
  layout->addWidget(url);
  layout->addStretch(1);
  BindTextTo(location, [this]() -> std::string& { return copy_.ConfigLocation; });
  BindTextTo(url, [this]() -> std::string& { return copy_.ConfigURL; });
  Reload();
}

bool CAppPropertyPage7::OnApply() {
  // Normalizing before the comparison means a location typed in another form of the same
  // normalized path counts as unchanged.
  DirUtil_NormalizePath(copy_.ConfigLocation);
  if (copy_.differs(*record_)) {
    SaveCopy();
    if (ContentWnd* pane = Browse_HelpPane()) pane->Reload();  // the pane reads the new file
  }
  copy_ = *record_;  // with the base address the new file names
  Reload();
  return true;
}

void Browse_AddSettingsPages(AppSheetPages& pages) {
  // Registers a factory, so each sheet builds its own page from that sheet's settings.
  pages.Add(SettingsPage_Help, [](CfgSettings* config) { return new CAppPropertyPage7(config); });
}
