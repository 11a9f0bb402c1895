/*
 * Registers the shell's own settings pages with a sheet's page table. Each Add pairs a page bit
 * with a factory lambda that creates that page with new. The General, Edit, Colors, File, Program
 * and other-file factories pass the sheet's CfgSettings to their page. The Passwords, Environment
 * and Plug-In factories ignore it.
 */
#include "workbench/shell/settings/appsheet.h"

#include "workbench/shell/settings/editpages.h"
#include "workbench/shell/settings/environmentpage.h"
#include "workbench/shell/settings/filepages.h"
#include "workbench/shell/settings/generalpage.h"
#include "workbench/shell/settings/passwordspage.h"
#include "workbench/shell/settings/pluginpage.h"

// ------------------------------------------------------------ the shell's pages

void Settings_AddShellPages(AppSheetPages& pages) {
  // Edit, Colors and File are created here. The Debug, Server and Help pages have no factory in
  // this function.
  pages.Add(SettingsPage_General, [](CfgSettings* config) { return new CAppPropertyPage1(config); });
  pages.Add(SettingsPage_Edit, [](CfgSettings* config) { return new CAppPropertyPage4(config); });
  pages.Add(SettingsPage_Colors, [](CfgSettings* config) { return new CAppPropertyPage5(config); });
  pages.Add(SettingsPage_File, [](CfgSettings* config) { return new CAppPropertyPage6(config); });
  pages.Add(SettingsPage_Program, [](CfgSettings* config) { return new CAppPropertyPage8(config); });
  // These three factories drop the settings pointer, and their pages are built without one.
  pages.Add(SettingsPage_Passwords, [](CfgSettings*) { return new CAppPropertyPage9(); });
  pages.Add(SettingsPage_Environment, [](CfgSettings*) { return new CAppPropertyPage10(); });
  pages.Add(SettingsPage_PlugIn, [](CfgSettings*) { return new CAppPropertyPage11(); });
  pages.Add(SettingsPage_OtherFile, [](CfgSettings* config) { return new CAppPropertyPage12(config); });
}
