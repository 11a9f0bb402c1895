// The Help page of the Application Properties: where the help project file
// and the manuals are. Applying a new place reloads the browse bar's help
// contents pane from it. The browse bar adds it to the sheet's pages.
#pragma once

#include "workbench/base/settings/config.h"
#include "workbench/shell/settings/pagebases.h"

class AppSheetPages;

// "Help": where the help project file and the manuals are.
class CAppPropertyPage7 : public CRecordPage<CfgHelp> {
 public:
  explicit CAppPropertyPage7(CfgSettings* config);
  bool OnApply() override;
};

// Adds the Help page.
void Browse_AddSettingsPages(AppSheetPages& pages);
