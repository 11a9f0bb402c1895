// The Application Properties sheet: the twelve settings pages, of which a
// mask chooses the ones shown (sheetrules.h). It is built for one modal run
// over a configuration (the application's or a document's copy) and opens
// at the page the user looked at last. The pages come from a table to
// which each room adds its own: the shell the general, editing, file,
// password, environment and plug-in pages, the server room its Server page,
// the debugger its Debug page, the browse bar its Help page.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "workbench/framework/fwpropertysheet.h"
#include "workbench/shell/settings/sheetrules.h"

class CAppPropertyPage;
class CfgSettings;
class Room;

// The pages a sheet can show, a row for each, added by the room that owns
// the page. A page's bit gives its place in the tab order and its title
// (sheetrules.h); its factory builds it over the sheet's configuration.
class AppSheetPages {
 public:
  using Factory = std::function<CAppPropertyPage*(CfgSettings* config)>;
  // Adds the row of one page. A bit that is not one page of the sheet, an
  // empty factory or a second row for a page is a failed check.
  void Add(SettingsPage page, Factory make);
  // The factory of a page, or null when no room added it.
  const Factory* Find(unsigned page) const;
  // The pages that have a row, as a mask.
  unsigned Mask() const;

 private:
  std::array<Factory, SettingsPage_Count> rows_;
};

class CAppPropertySheet : public FwPropertySheet {
 public:
  // Builds every page of `pages` and adds those of `mask` in tab order (a
  // page without a row is left out); the caption is "<title> Properties".
  CAppPropertySheet(const AppSheetPages& pages, const std::string& title, CfgSettings* config, unsigned mask,
                    QWidget* parent = nullptr);
  ~CAppPropertySheet() override;  // the pages, in reverse order

  // The pages shown: those of the mask that have a row.
  unsigned PageMask() const { return mask_; }
  // The page object of one page bit (whether shown or not), or null (also
  // for a page without a row).
  CAppPropertyPage* GetPage(unsigned page) const;
  bool IsShown(unsigned page) const;

  // From a page: the sheet it is in (found through its parent windows),
  // that sheet's page of `page` when shown, adding and removing one. A null
  // page is a failed check.
  static CAppPropertySheet* SheetOf(CAppPropertyPage* pPage);
  static CAppPropertyPage* GetSheetPage(CAppPropertyPage* pPage, unsigned page);
  static void AddPage(CAppPropertyPage* pPage, unsigned page);
  static void RemovePage(CAppPropertyPage* pPage, unsigned page);

 private:
  std::array<CAppPropertyPage*, SettingsPage_Count> pages_{};
  unsigned mask_;
};

// Adds the shell's own pages: General, Edit, Colors, both File pages,
// Program, Passwords, Environment and Plug-In.
void Settings_AddShellPages(AppSheetPages& pages);

// What the application's sheets remember from one to the next (one of the
// application's parts); there must be an application.
SheetMemory& AppSheet_Memory();

// Plugs the sheet into the environment: the main frame's Application
// Properties (the application's settings, after which the program
// documents take them over) and the documents' sheets and password dialogs.
// Every sheet shows the pages of `pages`, which the caller keeps for as
// long as the environment runs.
void Settings_Install(const AppSheetPages& pages);
// The room as the program installs it: the shell's own pages added to the
// context's table, then Settings_Install over that table.
std::unique_ptr<Room> Settings_Room();
