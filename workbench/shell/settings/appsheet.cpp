/*
 * Builds the Application Properties sheet from a table of page factories and plugs it into the
 * environment. AppSheetPages keeps one factory per page slot. The sheet constructor builds,
 * parents and hides every page that has a factory, then adds the pages of its mask in tab order
 * and opens at the remembered page. Static helpers find a page's sheet by walking up its parent
 * widgets. Settings_Install points the application's DocumentSettingsLink at the table and
 * registers the modal command, and lambdas keep references to the table, so it must outlive the
 * environment.
 */
#include "workbench/shell/settings/appsheet.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwsnapshot.h"
#include "workbench/shell/frames/room.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/settings/pagebases.h"
#include "workbench/shell/settings/passwddlgs.h"

namespace {

CAppPropertyPage* checked_page(CAppPropertyPage* pPage) {
  if (pPage == nullptr) Sys_AssertFailed("pPage", __FILE__, __LINE__);
  return pPage;
}

}  // namespace

// ------------------------------------------------------------ the pages

void AppSheetPages::Add(SettingsPage page, Factory make) {
  // AppSheet_PageNumber gives a page's 1-based slot, or 0 for a bit that is not one page; slot n
  // is stored at rows_[n - 1].
  const int number = AppSheet_PageNumber(page);
  SYS_ASSERT(number != 0);
  SYS_ASSERT(make);
  // Repeating the checks as returns keeps a zero number from indexing rows_[-1] and keeps an empty
  // factory out of the table.
  if (number == 0 || !make) return;
  Factory& row = rows_[static_cast<size_t>(number - 1)];
  SYS_ASSERT(!row);
  // A second row for the same page leaves the first one in place.
  if (!row) row = std::move(make);
}

const AppSheetPages::Factory* AppSheetPages::Find(unsigned page) const {
  const int number = AppSheet_PageNumber(page);
  if (number == 0) return nullptr;
  const Factory& row = rows_[static_cast<size_t>(number - 1)];
  return row ? &row : nullptr;
}

// Bit i is set when slot i has a factory, so the mask uses the same bits as the pages; rows in
// slots 0 and 2 give 0b101, which is 5.
unsigned AppSheetPages::Mask() const {
  unsigned mask = 0;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i]) mask |= 1u << i;
  return mask;
}

// ------------------------------------------------------------ the sheet

CAppPropertySheet::CAppPropertySheet(const AppSheetPages& pages, const std::string& title, CfgSettings* config,
                                     unsigned mask, QWidget* parent)
    : FwPropertySheet(QString::fromStdString(title + " Properties"), parent),
      mask_(mask & SettingsPage_All & pages.Mask()) {
  setObjectName("AppPropertySheet");
  // Every tab in sight: the sheet is as wide as its tabs.
  if (auto* tabs = findChild<QTabWidget*>()) tabs->setUsesScrollButtons(false);
  // Every page with a row is built, not only those in the mask, so that AddPage can later show a
  // page that started outside the mask.
  for (size_t i = 0; i < pages_.size(); ++i) {
    const AppSheetPages::Factory* make = pages.Find(1u << i);
    if (make == nullptr) continue;
    pages_[i] = (*make)(config);
    SYS_ASSERT(pages_[i]);
    pages_[i]->setParent(this);
    pages_[i]->hide();
  }
  // Adding the first page makes it active: the page to open at is chosen
  // before that.
  int start = AppSheet_Memory().StartIndex(mask_);
  for (SettingsPage page : AppSheet_Pages(mask_)) FwPropertySheet::AddPage(GetPage(page));
  SetActivePage(start);
}

CAppPropertySheet::~CAppPropertySheet() {
  // Taking pages out activates their neighbours: out of the sheet first,
  // so that closing it records no page as the last one looked at.
  for (CAppPropertyPage* page : pages_)
    if (page != nullptr) page->SetSheet(nullptr);
  // The pages are taken out and deleted from last to first.
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    if (*it == nullptr) continue;
    TakePage(*it);
    delete *it;
  }
}

CAppPropertyPage* CAppPropertySheet::GetPage(unsigned page) const {
  int number = AppSheet_PageNumber(page);
  // A slot without a row stays null, so null also comes back for such a page.
  return number == 0 ? nullptr : pages_[static_cast<size_t>(number - 1)];
}

// IndexOf is negative both for a null page and for a built page that is not in the tabs.
bool CAppPropertySheet::IsShown(unsigned page) const { return IndexOf(GetPage(page)) >= 0; }

CAppPropertySheet* CAppPropertySheet::SheetOf(CAppPropertyPage* pPage) {
  // The page's direct parent may be a tab container, so the search climbs until it reaches a
  // CAppPropertySheet.
  for (QWidget* w = checked_page(pPage)->parentWidget(); w != nullptr; w = w->parentWidget())
    if (auto* sheet = dynamic_cast<CAppPropertySheet*>(w)) return sheet;
  return nullptr;
}

CAppPropertyPage* CAppPropertySheet::GetSheetPage(CAppPropertyPage* pPage, unsigned page) {
  CAppPropertySheet* sheet = SheetOf(pPage);
  return sheet != nullptr && sheet->IsShown(page) ? sheet->GetPage(page) : nullptr;
}

void CAppPropertySheet::AddPage(CAppPropertyPage* pPage, unsigned page) {
  CAppPropertySheet* sheet = SheetOf(pPage);
  // Nothing happens when the page is already shown or the sheet never built it.
  if (sheet == nullptr || sheet->IsShown(page) || sheet->GetPage(page) == nullptr) return;
  sheet->FwPropertySheet::AddPage(sheet->GetPage(page));
}

void CAppPropertySheet::RemovePage(CAppPropertyPage* pPage, unsigned page) {
  CAppPropertySheet* sheet = SheetOf(pPage);
  if (sheet != nullptr) sheet->TakePage(sheet->GetPage(page));
}

// ------------------------------------------------------------ in the environment

namespace {

QWidget* owner() { return static_cast<QWidget*>(Shell_OwnerWindow()); }

std::string application_title() {
  QWidget* main = owner();
  // Falls back to the shell's application name when there is no owner window or its title is
  // empty.
  return main != nullptr && !main->windowTitle().isEmpty() ? main->windowTitle().toStdString() : Shell_AppName();
}

// The Application Properties command: the application's settings;
// afterwards the program documents take them over.
void RegisterAppProperties(FwApp& app, const AppSheetPages& pages) {
  FwWindows& windows = app.Windows();
  // Registering a second time is a no-op.
  if (windows.Kind(ID_APP_PROPERTIES) != nullptr) return;
  ShellNeighbours& neighbours = Shell_Neighbours(app);
  windows.Register({ID_APP_PROPERTIES, ID_APP_PROPERTIES, nullptr, FwKindScope::Single, FwKindHost::Modal,
                    [&pages]() -> QWidget* {
                      CYqApp* yq = YqApp();
                      if (yq == nullptr) return nullptr;
                      return new CAppPropertySheet(pages, application_title(), &yq->Config(), SettingsPages_Application,
                                                   owner());
                    },
                    [&neighbours](QWidget*, int) { neighbours.program->ApplySettings(); }});
}

class DocumentSettingsLink : public SettingsLink {
 public:
  bool Plugged() const override { return true; }
  bool RunSheet(const std::string& title, CfgSettings* config, unsigned mask) override {
    // Before Settings_Install sets the table, no sheet runs and the call reports false.
    if (pages == nullptr) return false;
    CAppPropertySheet sheet(*pages, title, config, mask, owner());
    return sheet.exec() == QDialog::Accepted;
  }
  bool RunDocumentSheet(const std::string& title, CfgSettings* config) override {
    // Without a configuration, the pages are chosen as for a text file with CRLF line ends.
    return RunSheet(title, config, AppSheet_DocumentPages(config ? config->File.FileMode : CfgFileMode_Text_CRLF));
  }
  bool AskPassword(const char* file_name, std::string* digest, bool* add_to_list) override {
    return CPasswdDlg::AskPassword(file_name, digest, add_to_list);
  }
  bool AddToPasswordList(const std::string& digest) override { return CPasswdDescDlg::AddToPasswordList(digest); }

  const AppSheetPages* pages = nullptr;  // the pages of the install in force
};

// VARNICA_SNAPSHOT_PROPERTIES=file.png: once the environment runs, the
// application's sheet is shown and its picture saved, for pictures of the
// environment.
void snapshot_sheet(const AppSheetPages& pages, const QString& path) {
  CYqApp* app = YqApp();
  if (app == nullptr) return;
  CAppPropertySheet sheet(pages, application_title(), &app->Config(), SettingsPages_Application, owner());
  sheet.show();
  // Pending events are processed so that the sheet is laid out and painted before it is grabbed.
  QApplication::processEvents();
  if (!Fw_SavePicture(sheet.grab(), path))
    fprintf(stderr, "tessarine: cannot write %s\n", path.toLocal8Bit().constData());
}

}  // namespace

SheetMemory& AppSheet_Memory() {
  FwApp* app = Fw_App();
  SYS_ASSERT(app != nullptr);
  return app->Part<SheetMemory>();
}

void Settings_Install(const AppSheetPages& pages) {
  FwApp* app = Fw_App();
  if (app == nullptr) return;
  DocumentSettingsLink& settings = app->Part<DocumentSettingsLink>();
  settings.pages = &pages;
  Shell_Neighbours(*app).settings = &settings;
  if (YqApp() != nullptr) RegisterAppProperties(*app, pages);
  const char* shot = std::getenv("VARNICA_SNAPSHOT_PROPERTIES");
  if (shot != nullptr && *shot != '\0' && QApplication::instance() != nullptr) {
    QString path = QString::fromLocal8Bit(shot);
    // A zero-delay timer defers the picture until the event loop runs. The path is captured by
    // value, while the table is captured by reference.
    QTimer::singleShot(0, QApplication::instance(), [&pages, path] { snapshot_sheet(pages, path); });
  }
}

namespace {

class SettingsRoom : public Room {
 public:
  void Install(RoomContext& context) override {
    // The shell's pages are added to the context's table before Settings_Install hands that table
    // to the environment.
    Settings_AddShellPages(context.settings_pages);
    Settings_Install(context.settings_pages);
  }
};

}  // namespace

std::unique_ptr<Room> Settings_Room() { return std::make_unique<SettingsRoom>(); }
