// The Application Properties sheet driven as a user drives it, on a private
// profile: pages and the page it opens at, Apply and Cancel, the entry
// dialogs of the list pages with their refusals, the File page's password
// and the program password dialogs.
#include "workbench/shell/settings/appsheet.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/tests/settingstest.h"
#include "workbench/base/sysutil.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/debugger/debuginfo.h"
#include "workbench/debugger/view/debuglist.h"
#include "workbench/debugger/view/debugpage.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/server/view/serverdlg.h"
#include "workbench/server/view/serverlist.h"
#include "workbench/server/view/serverpage.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/shell/settings/editpages.h"
#include "workbench/shell/settings/environmentpage.h"
#include "workbench/shell/settings/filepages.h"
#include "workbench/shell/settings/generalpage.h"
#include "workbench/shell/settings/pagecontrols.h"
#include "workbench/shell/settings/passwordspage.h"
#include "workbench/shell/settings/pluginpage.h"
#include "workbench/shell/settings/passwddlgs.h"
#include "workbench/shell/settings/settingslists.h"
#include "workbench/shell/settings/tests/dialogscript.h"
#include "workbench/shell/settings/tests/everypage.h"
#include "tests/support/testsupport.h"

namespace {

// The MD5 digest text of "secret".
constexpr const char* kSecretDigest = "5eb65d433a752f20d1da4eb86c784c8a";

// The base SettingsTest supplies the private profile (dir, store()) and the Cfg_ helpers. This
// fixture adds a Qt application, an FwApp and a page table holding every settings page. Each test
// then builds a CAppPropertySheet from pages, config and a page mask.
class AppSheetTest : public SettingsTest {
 protected:
  // The base's set-up runs before anything else here. TearDown undoes the steps in the reverse
  // order.
  void SetUp() override {
    SettingsTest::SetUp();
    // Widgets need a QApplication before any page or sheet is made.
    Fw_TestQApp();
    // The pages ask the application's neighbours (the plug-in list), and the
    // sheets remember their last page and category in it.
    app = std::make_unique<FwApp>();
    AddEverySettingsPage(pages);
  }
  // The application is dropped before the base tears down the profile, the reverse of SetUp's
  // order.
  void TearDown() override {
    app.reset();
    SettingsTest::TearDown();
  }

  // The raw text of the user hive's file, so profiles can be compared byte for byte before and
  // after a sheet.
  std::string ProfileText() const { return vtest::read_file(dir.file("user.reg")); }

  // A profile that holds every value, as after a first run.
  void SaveEverything() {
    // Loads with a 1024 by 768 screen, then marks the record modified before the four Saves, so
    // every section is written out as after a first run.
    config.Load(1024, 768);
    config.SetModified(true);
    config.General.Save();
    config.Edit.Save();
    config.Program.Save();
    config.Colors.Save();
  }

  // Collects each page's tab title in sheet order. Only the pages the mask selected are in the
  // sheet, so this shows both the mask and the tab order.
  static std::vector<std::string> Titles(const CAppPropertySheet& sheet) {
    std::vector<std::string> out;
    for (int i = 0; i < sheet.PageCount(); ++i) out.push_back(sheet.Page(i)->Title().toStdString());
    return out;
  }
  // Maps a page bit to its widget, the widget to its tab index, and makes it active. The caller's
  // assertion fails when SetActivePage returns false.
  static void Activate(CAppPropertySheet& sheet, unsigned page) {
    ASSERT_TRUE(sheet.SetActivePage(sheet.IndexOf(sheet.GetPage(page))));
  }
  // The lines of one text that the other lacks.
  static std::vector<std::string> NewLines(const std::string& before, const std::string& after) {
    // Splits before at '\n' into a set. Order and repeats are lost, so a moved line is not new,
    // and a line that appears twice in after but once in before is not reported. For example,
    // "a\nb" against "a\nb\nc" gives {"c"}.
    std::set<std::string> old;
    for (size_t at = 0, nl; at < before.size(); at = nl + 1) {
      nl = before.find('\n', at);
      // The last line may lack a newline. Taking the text's end keeps it, and at = nl + 1 then
      // passes size and ends the loop.
      if (nl == std::string::npos) nl = before.size();
      old.insert(before.substr(at, nl - at));
    }
    // Lines of after that are missing from the set are kept in after's order, each as often as it
    // occurs.
    std::vector<std::string> added;
    for (size_t at = 0, nl; at < after.size(); at = nl + 1) {
      nl = after.find('\n', at);
      if (nl == std::string::npos) nl = after.size();
      if (!old.count(after.substr(at, nl - at))) added.push_back(after.substr(at, nl - at));
    }
    return added;
  }

  // Filled once per test by AddEverySettingsPage. Each sheet below shows only the pages its mask
  // selects from it.
  AppSheetPages pages;
  std::unique_ptr<FwApp> app;
  CfgSettings config;
  // Records the caption, text and style of each message box, and answers each question with
  // sink.answer.
  RecordingSink sink;
  // Handlers queued with Then run on the modal dialogs as they open, in queue order. Done() and
  // unexpected are checked at the end of the tests that open dialogs.
  DialogScript script;
};

TEST_F(AppSheetTest, PagesInTabOrderAndTheSheetReopensAtTheLastPageLookedAt) {
  {
    // The application mask leaves out the two file pages, so ten tabs show.
    CAppPropertySheet sheet(pages, "QX Varnica Development Environment", &config, SettingsPages_Application);
    // The sheet appends " Properties" to the name it is given.
    EXPECT_EQ(sheet.windowTitle(), "QX Varnica Development Environment Properties");
    EXPECT_EQ(Titles(sheet), (std::vector<std::string>{"General", "Server", "Edit", "Program", "Debug", "Passwords",
                                                       "Environment", "Colors", "Plug-In", "Help"}));
    // With no page remembered yet in this test's fresh FwApp, the sheet opens at the first page,
    // General.
    EXPECT_EQ(sheet.ActivePage(), sheet.GetPage(SettingsPage_General));
    sheet.show();
    // Activating Colors records it in the application's sheet memory. The sheet is destroyed at
    // the closing brace.
    Activate(sheet, SettingsPage_Colors);
  }
  // A second sheet of the same application opens at Colors, even under another title.
  CAppPropertySheet again(pages, "QX", &config, SettingsPages_Application);
  EXPECT_EQ(again.ActivePage(), again.GetPage(SettingsPage_Colors));
  // The Colors page lists the fourteen entries and shows the syntax check
  // of the Program page, which the sheet holds.
  auto* colors = static_cast<CAppPropertyPage5*>(again.GetPage(SettingsPage_Colors));
  // The list holds one row per colour entry, CfgTotalColors in all.
  EXPECT_EQ(colors->List()->GetItemCount(), CfgTotalColors);
  EXPECT_EQ(colors->List()->headerItem()->text(0), "Category");
  again.show();
  // The syntax check is visible only once the sheet is shown.
  EXPECT_TRUE(colors->SyntaxCheck()->isVisible());
}

TEST_F(AppSheetTest, ApplyWritesTheChangedValueAloneAndNothingWithoutAChange) {
  // Start from a profile that already holds every value, so any write a sheet makes shows up as a
  // new or changed line.
  SaveEverything();
  const std::string before = ProfileText();
  {
    // Every page looked at, nothing changed, OK: not a byte written.
    CAppPropertySheet sheet(pages, "QX", &config, SettingsPages_Application);
    sheet.show();
    // Visiting each page must not count as a change, so Apply stays off.
    for (int i = 0; i < sheet.PageCount(); ++i) ASSERT_TRUE(sheet.SetActivePage(i));
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    // accept is OK. With no page changed, the profile file must stay identical.
    sheet.accept();
  }
  EXPECT_EQ(ProfileText(), before);

  {
    CAppPropertySheet sheet(pages, "QX", &config, SettingsPages_Application);
    sheet.show();
    Activate(sheet, SettingsPage_Edit);
    auto* tab = sheet.findChild<QSpinBox*>("TabSize");
    ASSERT_NE(tab, nullptr);
    // The Edit page opens on the program-file category, whose tab size is 3 here.
    EXPECT_EQ(tab->value(), 3);  // program files
    tab->setFocus();
    // The up arrow steps 3 to 4. That marks the page changed and enables Apply, which turns off
    // again once the change is written.
    QTest::keyClick(tab, Qt::Key_Up);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    // Exactly one line differs from before: the dword holding 4.
    EXPECT_EQ(NewLines(before, ProfileText()), std::vector<std::string>{"\"TabSize\"=dword:00000004"});
    EXPECT_EQ(config.Edit.items[EditCategory_Program].TabSize, 4u);

    // A change that is cancelled goes nowhere.
    QTest::keyClick(tab, Qt::Key_Up);
    sheet.reject();
  }
  EXPECT_EQ(config.Edit.items[EditCategory_Program].TabSize, 4u);
  // The reopened sheet starts at Edit, the page that was active when the last sheet closed.
  CAppPropertySheet reopened(pages, "QX", &config, SettingsPages_Application);
  EXPECT_EQ(reopened.ActivePage(), reopened.GetPage(SettingsPage_Edit));
  EXPECT_EQ(reopened.findChild<QSpinBox*>("TabSize")->value(), 4);
  // Still only the one changed line; the cancelled 5 was never written.
  EXPECT_EQ(NewLines(before, ProfileText()).size(), 1u);
}

// A profile that cannot be written (read-only): OK on a changed page did
// nothing the user could see (the failure went to standard error alone).
// It is told in a box, once for the whole save.
TEST_F(AppSheetTest, OkOnAProfileThatCannotBeWrittenSaysSo) {
  SaveEverything();
  const std::string before = ProfileText();
  // Makes the user hive read-only in the store, so the Save on OK fails.
  reg_set_writable(store(), REG_HIVE_USER, false);
  {
    CAppPropertySheet sheet(pages, "QX", &config, SettingsPages_Application);
    sheet.show();
    Activate(sheet, SettingsPage_Edit);
    auto* tab = sheet.findChild<QSpinBox*>("TabSize");
    ASSERT_NE(tab, nullptr);
    tab->setFocus();
    QTest::keyClick(tab, Qt::Key_Up);
    QTest::keyClick(tab, Qt::Key_Return);  // OK
  }
  // The hive is made writable again before the checks.
  reg_set_writable(store(), REG_HIVE_USER, true);
  // One box for the whole save, and its text names the hive's file, user.reg.
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Settings Not Saved");
  EXPECT_NE(sink.boxes[0].text.find("user.reg"), std::string::npos) << sink.boxes[0].text;
  // The file on disk is unchanged.
  EXPECT_EQ(ProfileText(), before);
}

TEST_F(AppSheetTest, OutOfRangeStoredValuesAreNotWrittenBackUnlessChanged) {
  SaveEverything();
  Cfg_PutInt("Settings\\Edit\\ProgramFiles", "TabSize", 99);
  Cfg_PutInt("Settings\\General", "AutoSaveTimeout", 0);
  Cfg_PutInt("Settings\\Program", "StartLine", 0);
  config.Load(1024, 768);
  const std::string before = ProfileText();
  {
    CAppPropertySheet sheet(pages, "QX", &config, SettingsPages_Application);
    sheet.show();
    // Showing every page must not count these stored values as changes: Apply stays off and OK
    // writes nothing.
    for (int i = 0; i < sheet.PageCount(); ++i) ASSERT_TRUE(sheet.SetActivePage(i));
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    sheet.accept();
  }
  EXPECT_EQ(ProfileText(), before);
  // The record keeps the stored 99 as it was.
  EXPECT_EQ(config.Edit.items[EditCategory_Program].TabSize, 99u);
}

TEST_F(AppSheetTest, ProgramDocumentShowsFileAndEditAndABinaryModeAddsProgram) {
  config.File.FileMode = CfgFileMode_Text_LF;
  // A text-mode document's sheet. AppSheet_DocumentPages gives File and Edit only.
  CAppPropertySheet sheet(pages, "notes.txt", &config, AppSheet_DocumentPages(config.File.FileMode));
  sheet.show();
  EXPECT_EQ(Titles(sheet), (std::vector<std::string>{"File", "Edit"}));
  auto* edit = static_cast<CAppPropertyPage4*>(sheet.GetPage(SettingsPage_Edit));
  Activate(sheet, SettingsPage_Edit);
  // The category combo is locked to the document's kind, text files for a text mode.
  EXPECT_FALSE(edit->CategoryCombo()->isEnabled());
  EXPECT_EQ(edit->CategoryCombo()->currentText(), "Text Files");
  // 8 is the text-file category's tab size here, not the program category's 3.
  EXPECT_EQ(sheet.findChild<QSpinBox*>("TabSize")->value(), 8);

  Activate(sheet, SettingsPage_File);
  auto* mode = sheet.GetPage(SettingsPage_File)->findChild<QComboBox*>("FileMode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->currentText(), "Text File (LF line separators)");
  auto* file = static_cast<CAppPropertyPage6*>(sheet.GetPage(SettingsPage_File));
  // A text mode allows no password, so the button is off.
  EXPECT_FALSE(file->PasswordButton()->isEnabled());
  // The combo index is mode - 1. Picking the binary program mode adds the Program page at once and
  // sets Changed, since the mode now differs from the document's record.
  mode->setCurrentIndex(CfgFileMode_BinaryPROGv6 - 1);
  EXPECT_EQ(Titles(sheet), (std::vector<std::string>{"File", "Edit", "Program"}));
  EXPECT_TRUE(file->Copy().flags & CfgFile::Changed);
  // A password needs the program mode on an unlocked file, so the button comes on. It shows the
  // text for a file without a digest.
  EXPECT_TRUE(file->PasswordButton()->isEnabled());
  EXPECT_EQ(file->PasswordButton()->text(), "Set &Password...");
  Activate(sheet, SettingsPage_Edit);
  // The Edit page follows the new mode to the program category and stays locked.
  EXPECT_EQ(edit->CategoryCombo()->currentText(), "Varnica Program Files");
  EXPECT_FALSE(edit->CategoryCombo()->isEnabled());

  Activate(sheet, SettingsPage_File);
  // Going back to the document's own mode removes Program and clears Changed, since no password
  // was set either.
  mode->setCurrentIndex(CfgFileMode_Text_LF - 1);
  EXPECT_EQ(Titles(sheet), (std::vector<std::string>{"File", "Edit"}));
  EXPECT_FALSE(file->Copy().flags & CfgFile::Changed);  // back to the document's own mode
  sheet.accept();
  // OK stores the working mode in config.File.
  EXPECT_EQ(config.File.FileMode, CfgFileMode_Text_LF);
}

TEST_F(AppSheetTest, ServerPageRefusesBadEntriesAndKeepsTheTypedValues) {
  // One stored server whose SecurePswd is not a cipher, for the edit dialog checked further down.
  std::string prod = Cfg_ListAppendUnique("Server", "prod");
  Cfg_PutString(prod.c_str(), "Title", "Production");
  Cfg_PutString(prod.c_str(), "SecurePswd", "not a cipher");
  // A sheet with the Server page alone.
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Server);
  sheet.show();
  auto* page = static_cast<CAppPropertyPage2*>(sheet.GetPage(SettingsPage_Server));
  ASSERT_EQ(page->List()->GetItemCount(), 1);

  // First attempt: the name is new and the fields are filled, but the password and confirmation
  // differ. It is refused as Invalid Password and the dialog reopens.
  script.Then([](QDialog* d) {
    EXPECT_EQ(edit_named(d, "1004")->text(), "rodada");  // the service of a new entry
    type_into(d, "1000", "Lab machine");
    type_into(d, "1002", "lab");
    type_into(d, "1020", "bob");
    type_into(d, "1008", "hunter2");
    type_into(d, "1014", "hunter3");
    d->accept();
  });
  // Second attempt: the confirmation now matches, but PROD equals the stored prod with case
  // ignored, so the name check refuses it.
  script.Then([](QDialog* d) {
    EXPECT_EQ(edit_named(d, "1002")->text(), "lab");  // reopened with what was typed
    EXPECT_EQ(edit_named(d, "1014")->text(), "hunter3");
    type_into(d, "1014", "hunter2");
    type_into(d, "1002", "PROD");
    d->accept();
  });
  // Third attempt: the name lab passes every check and the row is added.
  script.Then([](QDialog* d) {
    type_into(d, "1002", "lab");
    d->accept();
  });
  // One click runs all three handlers. Each refusal shows its box and reopens the dialog with the
  // typed fields kept.
  QTest::mouseClick(button_named(page, "&New Server..."), Qt::LeftButton);
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].caption, "Invalid Password");
  EXPECT_EQ(sink.boxes[1].caption, "Duplicate Server Name");
  EXPECT_EQ(sink.boxes[1].text, "The server name \"PROD\" is already in use.\nPlease choose a different server name.");
  ASSERT_EQ(page->List()->GetItemCount(), 2);
  // A new entry is a change of the page, so Apply comes on.
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  std::string lab = Cfg_ListFind("Server", "lab");
  EXPECT_EQ(Cfg_GetString(lab.c_str(), "Title"), "Lab machine");
  // DecryptString of the stored SecurePswd, given the server name lab, returns the password that
  // was typed.
  EXPECT_EQ(DecryptString(Cfg_GetString(lab.c_str(), "SecurePswd").c_str(), "lab"), "hunter2");

  // A stored password that does not decipher opens with empty fields.
  page->List()->topLevelItem(0)->setSelected(true);
  script.Then([](QDialog* d) {
    EXPECT_EQ(edit_named(d, "1002")->text(), "prod");
    EXPECT_TRUE(edit_named(d, "1008")->text().isEmpty());
    EXPECT_TRUE(edit_named(d, "1014")->text().isEmpty());
    d->reject();
  });
  // Return on the selected row opens the edit dialog for prod.
  QTest::keyClick(page->List(), Qt::Key_Return);
  EXPECT_TRUE(script.Done());

  // Remove asks first; No keeps the entry.
  sink.boxes.clear();
  // The sink answers No to the removal question, so the row stays.
  sink.answer = SHELL_IDNO;
  QTest::keyClick(page->List(), Qt::Key_Delete);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Remove Server");
  EXPECT_EQ(sink.boxes[0].text, "Are you sure you want to remove the server named \"prod\"?");
  // Yes/No buttons with a question icon, and No as the default button.
  EXPECT_EQ(sink.boxes[0].style, SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2);
  EXPECT_EQ(page->List()->GetItemCount(), 2);
  sink.answer = SHELL_IDYES;
  // With Yes as the answer, the Remove button deletes the still-selected row.
  QTest::mouseClick(button_named(page, "&Remove"), Qt::LeftButton);
  EXPECT_EQ(page->List()->GetItemCount(), 1);
  sheet.accept();
  // After OK only lab is left in the profile's Server list.
  EXPECT_EQ(Cfg_ListNames("Server"), std::vector<std::string>{"lab"});
  EXPECT_EQ(script.unexpected, 0);
}

TEST_F(AppSheetTest, PasswordsStoreDigestsAndRenamingDropsTheOldEntry) {
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Passwords | SettingsPage_Environment);
  sheet.show();
  auto* page = static_cast<CAppPropertyPage9*>(sheet.GetPage(SettingsPage_Passwords));
  // The first handler fills only the password pair and is refused for the missing Description. The
  // second handler, on the reopened dialog, supplies the description.
  script.Then([](QDialog* d) {
    type_into(d, "Password", "secret");
    type_into(d, "Confirm", "secret");
    d->accept();
  });
  script.Then([](QDialog* d) {
    type_into(d, "Description", "Payroll");
    d->accept();
  });
  QTest::mouseClick(button_named(page, "&New Password..."), Qt::LeftButton);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "An entry in the field named \"Description\" is required.");
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  // The profile keeps the digest text under PswdMD5, in a key named after the description.
  EXPECT_EQ(Cfg_GetString("Passwords\\Payroll", "PswdMD5"), kSecretDigest);

  // Renamed with its digest untouched: the digest stays, the old entry goes.
  page->List()->topLevelItem(0)->setSelected(true);
  script.Then([](QDialog* d) {
    // The edit dialog shows the stored digest in the password field. Leaving it untouched keeps
    // the same digest after the rename, as checked below.
    EXPECT_EQ(edit_named(d, "Password")->text(), kSecretDigest);
    type_into(d, "Description", "Wages");
    d->accept();
  });
  QTest::keyClick(page->List(), Qt::Key_Return);
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  // The rename drops Payroll, leaving only Wages in the list.
  EXPECT_EQ(Cfg_ListNames("Passwords"), std::vector<std::string>{"Wages"});
  EXPECT_EQ(Cfg_GetString("Passwords\\Wages", "PswdMD5"), kSecretDigest);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
}

TEST_F(AppSheetTest, EnvironmentRefusesMissingAndTakenNamesAndRenames) {
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Environment);
  sheet.show();
  auto* page = static_cast<CAppPropertyPage10*>(sheet.GetPage(SettingsPage_Environment));
  EXPECT_EQ(page->List()->headerItem()->text(0), "Variable");
  EXPECT_EQ(page->List()->headerItem()->text(1), "Value");
  // Queues one handler that types a variable and a value and presses OK.
  auto add = [&](const char* name, const char* value) {
    script.Then([name, value](QDialog* d) {
      type_into(d, "Variable", name);
      type_into(d, "Value", value);
      d->accept();
    });
  };
  // Queued in order: an empty name, which is refused, then PATH, which is added. Insert on the
  // list opens the new-variable dialog.
  add("", "/bin");
  add("PATH", "/bin");
  QTest::keyClick(page->List(), Qt::Key_Insert);
  // The second run types path, which is refused as taken because names compare without case. The
  // reopened dialog is then cancelled.
  add("path", "/usr/bin");
  script.Then([](QDialog* d) { d->reject(); });
  QTest::mouseClick(button_named(page, "&New Variable..."), Qt::LeftButton);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].caption, "Missing Entry");
  EXPECT_EQ(sink.boxes[0].text, "An entry in the field named \"Variable\" is required.");
  EXPECT_EQ(sink.boxes[1].caption, "Duplicate Variable Name");
  EXPECT_EQ(sink.boxes[1].text, "Variable \"path\" is already in use.\nPlease choose a different variable name.");
  // Only PATH was added.
  EXPECT_EQ(page->List()->GetItemCount(), 1);
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(Cfg_GetString("Environment\\PATH", "Value"), "/bin");

  page->List()->topLevelItem(0)->setSelected(true);
  // Editing the selected PATH row to TERM renames it. After OK the old key is gone from the
  // profile.
  add("TERM", "vt100");
  QTest::mouseClick(button_named(page, "&Edit..."), Qt::LeftButton);
  sheet.accept();
  EXPECT_EQ(Cfg_ListNames("Environment"), std::vector<std::string>{"TERM"});
  EXPECT_FALSE(has_key("Environment\\PATH"));
  EXPECT_EQ(script.unexpected, 0);
}

// An auto-save directory typed on the General page that is not there is
// refused at OK (every auto-save would fail with a box) and the sheet stays
// open with the typed text; an existing one, or a stored one left as it
// was, passes.
TEST_F(AppSheetTest, GeneralRefusesAnAutoSaveDirectoryThatIsNotThere) {
  // Auto-save is on, with a stored directory that does not exist.
  config.General.flags |= CfgGeneral::AutoSave;
  config.General.AutoSaveLocation = "/gone/before";
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPages_Application);
  sheet.show();
  Activate(sheet, SettingsPage_General);
  // Leaving General with the stored directory untouched is allowed, even though that directory
  // does not exist.
  ASSERT_TRUE(sheet.SetActivePage(sheet.IndexOf(sheet.GetPage(SettingsPage_Edit))));  // unchanged: passes
  Activate(sheet, SettingsPage_General);
  QLineEdit* directory = edit_named(&sheet, "AutoSaveLocation");
  ASSERT_NE(directory, nullptr);
  directory->clear();
  QTest::keyClicks(directory, "/nonexistent/autosave");
  // Return presses OK. The check runs then and refuses the missing directory.
  QTest::keyClick(directory, Qt::Key_Return);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Auto-Save Directory");
  EXPECT_EQ(sink.boxes[0].text,
            "The auto-save directory \"/nonexistent/autosave\" does not exist.\nPlease choose an existing directory.");
  // The sheet stays open at General with the typed text, and the record is not touched.
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.ActivePage(), sheet.GetPage(SettingsPage_General));
  EXPECT_EQ(directory->text(), "/nonexistent/autosave");
  EXPECT_EQ(config.General.AutoSaveLocation, "/gone/before");

  directory->clear();
  // The test's private directory exists, so OK now passes and closes the sheet.
  QTest::keyClicks(directory, QString::fromStdString(dir.path()));
  QTest::keyClick(directory, Qt::Key_Return);
  // No second box appeared.
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(config.General.AutoSaveLocation, dir.path());
}

// The buttons that act on a row of a list page are on only while a row is
// selected: before, they were on with an empty list and did nothing.
TEST_F(AppSheetTest, ListPagesOfferEditAndRemoveOnlyForASelectedRow) {
  // One entry in each list, so each page has a row to select.
  for (const char* list : {"Server", "Passwords", "Environment"}) Cfg_ListAppend(list, "one");
  // Each list page paired with the object name of its tree widget.
  struct Case {
    unsigned page;
    const char* list;
  } cases[] = {
      {SettingsPage_Server, "ServerList"},
      {SettingsPage_Passwords, "PasswdList"},
      {SettingsPage_Environment, "EnvList"},
  };
  CAppPropertySheet sheet(pages, "QX", &config,
                          SettingsPage_Server | SettingsPage_Passwords | SettingsPage_Environment);
  sheet.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Activate(sheet, c.page);
    QWidget* page = sheet.GetPage(c.page);
    auto* list = page->findChild<QTreeWidget*>(c.list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QPushButton* edit = button_named(page, "&Edit...");
    QPushButton* remove = button_named(page, "&Remove");
    // Without a selection both row buttons are off, even though the list has a row.
    list->clearSelection();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // Clicks the centre of the row inside the viewport, as a user selects it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    // Yes to the removal question removes the row. With the list empty, the buttons go off again.
    sink.answer = SHELL_IDYES;
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
  }
  EXPECT_EQ(script.unexpected, 0);
}

// The buttons of a list follow its selection while the list lives; the
// list resets its own model as it is torn down, when the buttons' refresh
// must not reach it any more (the sanitizer build tells).
TEST(PageControls, ListButtonsFollowTheSelectionAndLetTheListGo) {
  Fw_TestQApp();
  QWidget page;
  auto* list = new QTreeWidget(&page);
  // Builds an Info button for the list, with an action that does nothing.
  QPushButton* info = button_of(&page, list_with_buttons(&page, list), "&Info...", [] {});
  // ties the button's enabled state to the list's selection. It starts off because the list is
  // empty.
  enable_with_selection(list, {info});
  EXPECT_FALSE(info->isEnabled());
  auto* first = new QTreeWidgetItem(list);
  new QTreeWidgetItem(list);
  first->setSelected(true);
  EXPECT_TRUE(info->isEnabled());
  // Deleting the selected item leaves the other row unselected, so the button goes off.
  delete first;
  EXPECT_FALSE(info->isEnabled());
  list->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(info->isEnabled());
  // The list is deleted while the page and its button remain. Afterwards the page has no tree
  // widget left.
  delete list;
  EXPECT_EQ(page.findChild<QTreeWidget*>(), nullptr);
}

TEST_F(AppSheetTest, FilePagePasswordIsSetChangedOnlyWithTheOldOneAndRemoved) {
  // A document in the binary program mode with no flags set, so the password button is on.
  config.File.FileMode = CfgFileMode_BinaryPROGv6;
  CAppPropertySheet sheet(pages, "a.PROG", &config, AppSheet_DocumentPages(config.File.FileMode));
  sheet.show();
  auto* page = static_cast<CAppPropertyPage6*>(sheet.GetPage(SettingsPage_File));
  // Queues one password-dialog handler, then clicks the button. old_enabled is the expected
  // enabled state of the Old Password field.
  auto change = [&](bool old_enabled, const char* old_pw, const char* new_pw, const char* confirm) {
    script.Then([=](QDialog* d) {
      EXPECT_EQ(edit_named(d, "OldPassword")->isEnabled(), old_enabled);
      type_into(d, "OldPassword", old_pw);
      type_into(d, "NewPassword", new_pw);
      type_into(d, "Confirm", confirm);
      d->accept();
    });
    QTest::mouseClick(page->PasswordButton(), Qt::LeftButton);
  };
  // With no digest yet, the Old Password field is off. Setting secret stores its digest and marks
  // the file for conversion.
  change(false, "", "secret", "secret");
  EXPECT_EQ(page->Copy().PasswordDigest, kSecretDigest);
  EXPECT_TRUE(page->Copy().flags & CfgFile::Changed);
  EXPECT_EQ(page->PasswordButton()->text(), "Change &Password...");
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());

  // A wrong old password is refused with a box, and the digest stays.
  change(true, "wrong", "other", "other");
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Invalid Password");
  EXPECT_EQ(sink.boxes[0].text, "The password you entered in the field\nnamed \"Old Password\" is invalid.");
  EXPECT_EQ(page->Copy().PasswordDigest, kSecretDigest);

  // The right old password with empty new fields removes the password, and the button text goes
  // back to Set.
  change(true, "secret", "", "");
  EXPECT_TRUE(page->Copy().PasswordDigest.empty());
  EXPECT_EQ(page->PasswordButton()->text(), "Set &Password...");
  sheet.accept();
  EXPECT_TRUE(config.File.PasswordDigest.empty());
  EXPECT_TRUE(config.File.flags & CfgFile::Changed);  // the file is written anew
  EXPECT_EQ(script.unexpected, 0);
}

// Types into whatever has the keyboard once the dialog is active, as a
// user does without clicking into it first: Tab moves to the next field,
// Enter presses OK. A dialog still open afterwards is cancelled.
void type_as_user(QDialog* d, std::initializer_list<const char*> fields) {
  // Waits until the dialog is the active window so keys reach its focus widget. The caller fails
  // if that never happens.
  ASSERT_TRUE(QTest::qWaitForWindowActive(d, vtest::kEventWaitMs));
  bool first = true;
  for (const char* text : fields) {
    // A Tab before each field but the first moves focus on, so the texts fill the fields in tab
    // order.
    if (!first) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    first = false;
    QTest::keyClicks(QApplication::focusWidget(), text);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // If Return was refused and the dialog is still shown, it is cancelled so the modal call
  // returns.
  if (d->isVisible()) d->reject();
}

// The caption of a dialog is seen whole in its title bar.
void expect_whole_caption(QDialog* d) {
  // Compares the dialog's width with the pixel advance of its title in the dialog's font.
  EXPECT_GT(d->width(), QFontMetrics(d->font()).horizontalAdvance(d->windowTitle())) << d->windowTitle().toStdString();
}

// Every entry dialog opens with the keyboard in its first field, so that
// what the user types at once is not lost, and shows its caption and the
// program's file name whole.
TEST_F(AppSheetTest, EntryDialogsTakeTheKeysInTheirFirstFieldAndShowTheirTextsWhole) {
  // A long path, to check that the file-name field is wide enough to show it.
  const std::string file = "/home/somebody/programs/payroll/locked.PROG";
  script.Then([&](QDialog* d) {
    expect_whole_caption(d);
    QLineEdit* name = edit_named(d, "FileName");
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->width(), name->fontMetrics().horizontalAdvance(name->text()));
    type_as_user(d, {"secret"});
  });
  std::string digest;
  bool add = true;
  // Returns true with the digest of what was typed, and sets add to false.
  EXPECT_TRUE(CPasswdDlg::AskPassword(file.c_str(), &digest, &add));
  EXPECT_EQ(digest, kSecretDigest);
  EXPECT_FALSE(add);

  script.Then([](QDialog* d) {
    expect_whole_caption(d);
    type_as_user(d, {"Payroll"});
  });
  // Adding a digest to the list asks only for a description, which becomes the entry's name.
  EXPECT_TRUE(CPasswdDescDlg::AddToPasswordList(kSecretDigest));
  EXPECT_EQ(Cfg_ListNames("Passwords"), std::vector<std::string>{"Payroll"});

  // Without a password the new one comes first; with one the old one.
  std::string protection;
  // With no current protection, the first field is the new password and the second its
  // confirmation.
  script.Then([](QDialog* d) { type_as_user(d, {"secret", "secret"}); });
  EXPECT_TRUE(CChangePasswdDlg::Run(&protection));
  EXPECT_EQ(protection, kSecretDigest);
  // With a protection set, the first field is the old password. Empty new fields then remove the
  // protection.
  script.Then([](QDialog* d) { type_as_user(d, {"secret", "", ""}); });
  EXPECT_TRUE(CChangePasswdDlg::Run(&protection));
  EXPECT_EQ(protection, "");

  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Passwords | SettingsPage_Environment);
  sheet.show();
  script.Then([](QDialog* d) {
    expect_whole_caption(d);
    // Description, password and confirmation, in tab order.
    type_as_user(d, {"Wages", "secret", "secret"});
  });
  QTest::mouseClick(button_named(sheet.GetPage(SettingsPage_Passwords), "&New Password..."), Qt::LeftButton);
  // Moves to the Environment page before adding a variable there.
  ASSERT_TRUE(sheet.SetActivePage(sheet.IndexOf(sheet.GetPage(SettingsPage_Environment))));
  script.Then([](QDialog* d) {
    expect_whole_caption(d);
    type_as_user(d, {"PATH", "/bin"});
  });
  QTest::mouseClick(button_named(sheet.GetPage(SettingsPage_Environment), "&New Variable..."), Qt::LeftButton);
  sheet.accept();
  EXPECT_EQ(Cfg_ListNames("Passwords"), (std::vector<std::string>{"Payroll", "Wages"}));
  EXPECT_EQ(Cfg_GetString("Passwords\\Wages", "PswdMD5"), kSecretDigest);
  EXPECT_EQ(Cfg_GetString("Environment\\PATH", "Value"), "/bin");
  // No box appeared, so every dialog took the typed keys.
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.unexpected, 0);
}

TEST_F(AppSheetTest, LockedFileOffersNeitherReadOnlyNorPassword) {
  config.File.FileMode = CfgFileMode_BinaryPROGv6;
  // Only the Locked flag is set. The password and read-only controls are off, while auto-save
  // stays available.
  config.File.flags = CfgFile::Locked;
  CAppPropertySheet sheet(pages, "a.PROG", &config, SettingsPage_File);
  sheet.show();
  auto* page = static_cast<CAppPropertyPage6*>(sheet.GetPage(SettingsPage_File));
  EXPECT_FALSE(page->PasswordButton()->isEnabled());
  EXPECT_FALSE(page->findChild<QCheckBox*>("ReadOnly")->isEnabled());
  EXPECT_TRUE(page->findChild<QCheckBox*>("AutoSave")->isEnabled());
}

}  // namespace

namespace {

TEST_F(AppSheetTest, ColorsSampleAndSyntaxColoringReachTheirRecords) {
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPages_Application);
  // The sheet is given a fixed size before it is shown.
  sheet.resize(640, 480);
  sheet.show();
  Activate(sheet, SettingsPage_Colors);
  auto* page = static_cast<CAppPropertyPage5*>(sheet.GetPage(SettingsPage_Colors));
  // Reads one pixel of the sample's grabbed image. Logical coordinates are scaled by the image's
  // device pixel ratio so the right pixel is read on any screen.
  auto sample_at = [&](int x, int y) {
    QImage picture = page->Sample()->grab().toImage();
    return picture.pixelColor(static_cast<int>(x * picture.devicePixelRatio()),
                              static_cast<int>(y * picture.devicePixelRatio()));
  };
  EXPECT_EQ(sample_at(2, 2), QColor(Qt::white));  // nothing selected
  // With no row current, setting a colour changes no entry, so Apply stays off.
  page->SetSelectedColor(true, Cfg_RGB(255, 0, 0));
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());  // no entry to colour

  // Entry 3 becomes current. The true argument sets its background, which shows red in the sample
  // and reaches entries[3].bg below.
  page->List()->setCurrentItem(page->List()->topLevelItem(3));
  page->SetSelectedColor(true, Cfg_RGB(255, 0, 0));
  EXPECT_EQ(sample_at(2, 2), QColor(255, 0, 0));
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());

  ASSERT_TRUE(page->SyntaxCheck()->isChecked());
  // Clearing the Colors page's syntax check clears the Program record's SyntaxColor option on
  // Apply.
  click_check(page->SyntaxCheck());
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(config.Colors.entries[3].bg, Cfg_RGB(255, 0, 0));
  EXPECT_FALSE(config.Program.options & CfgProgram::SyntaxColor);
  CfgColor stored = 0;
  // The profile keeps the colour under "Bg" followed by the entry's regname.
  EXPECT_TRUE(
      Cfg_GetColor("Settings\\Colors", (std::string("Bg") + config.Colors.entries[3].regname).c_str(), &stored));
  EXPECT_EQ(stored, Cfg_RGB(255, 0, 0));
  Activate(sheet, SettingsPage_Program);
  // The Program page's own check follows the change made on Colors.
  auto* program_check = sheet.GetPage(SettingsPage_Program)->findChild<QCheckBox*>("Syntax-coloring");
  ASSERT_NE(program_check, nullptr);
  EXPECT_FALSE(program_check->isChecked());
}

TEST_F(AppSheetTest, HelpApplyStoresTheNormalForm) {
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Help | SettingsPage_General);
  sheet.show();
  // General: the interval and folder follow the auto-save check.
  auto* autosave = sheet.findChild<QCheckBox*>("AutoSave");
  auto* interval = sheet.findChild<QSpinBox*>("Interval");
  // The record starts here with auto-save on, so the interval field is on.
  ASSERT_TRUE(autosave->isChecked());
  EXPECT_TRUE(interval->isEnabled());
  // Clearing auto-save turns off both the interval and the directory field.
  click_check(autosave);
  EXPECT_FALSE(interval->isEnabled());
  EXPECT_FALSE(edit_named(&sheet, "AutoSaveLocation")->isEnabled());

  Activate(sheet, SettingsPage_Help);
  // On Apply the doubled slash is collapsed into one, in the record, the system's help path and
  // the field itself.
  type_into(&sheet, "ConfigLocation", "/doc//manuals/yqhelp.cfg");
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(config.Help.ConfigLocation, "/doc/manuals/yqhelp.cfg");
  EXPECT_EQ(std::string(Sys_GetHelpConfigFile()), "/doc/manuals/yqhelp.cfg");
  // The same Apply also wrote the General page's cleared auto-save flag.
  EXPECT_FALSE(config.General.flags & CfgGeneral::AutoSave);
  EXPECT_EQ(edit_named(&sheet, "ConfigLocation")->text(), "/doc/manuals/yqhelp.cfg");
  sheet.accept();
}

}  // namespace

namespace {

// Editing a session with Edit... is a change of the page: Apply comes on,
// and the sheet's OK keeps the new command and options.
TEST_F(AppSheetTest, AnEditedDebugSessionIsKeptByTheSheetsOk) {
  // One stored session, made current, so the Debug page opens with it selected.
  DebugINFO local;
  local.Description = "Local run";
  local.Command = "--script old.txt";
  ASSERT_TRUE(DebugInfo_Save({&local}));
  config.Debug.CurrentSession = 0;
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Debug);
  sheet.show();
  auto* page = static_cast<CAppPropertyPage3*>(sheet.GetPage(SettingsPage_Debug));
  // No change yet, so Apply is off.
  ASSERT_EQ(page->List()->GetSelectedIdx(), 0);
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  script.Then([](QDialog* d) {
    // Sets the command field and ticks a check, which the checks below find stored as
    // AppendCurrentFile.
    type_into(d, "1057", "--script new.txt");
    auto* execute = d->findChild<QCheckBox*>("1084");
    ASSERT_NE(execute, nullptr);
    execute->setChecked(true);
    d->accept();
  });
  QTest::mouseClick(button_named(page, "&Edit..."), Qt::LeftButton);
  EXPECT_TRUE(script.Done());
  // The edit alone is enough to enable Apply.
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  sheet.accept();
  // Entry 0 of the Debug list holds the edited session.
  const std::string entry = Cfg_ListGet("Debug", 0);
  EXPECT_EQ(Cfg_GetString(entry.c_str(), "Command"), "--script new.txt");
  bool append = false;
  EXPECT_TRUE(Cfg_GetBool(entry.c_str(), "AppendCurrentFile", &append));
  EXPECT_TRUE(append);
  EXPECT_EQ(script.unexpected, 0);
}

TEST_F(AppSheetTest, DebugPageKeepsTitlesApartAndTheSelectedSessionIsTheCurrentOne) {
  DebugINFO local, remote;
  local.Description = "Local run";
  remote.Description = "Remote";
  ASSERT_TRUE(DebugInfo_Save({&local, &remote}));
  // The second session is current, so the list opens with row 1 selected.
  config.Debug.CurrentSession = 1;
  CAppPropertySheet sheet(pages, "QX", &config, SettingsPage_Debug);
  sheet.show();
  auto* page = static_cast<CAppPropertyPage3*>(sheet.GetPage(SettingsPage_Debug));
  ASSERT_EQ(page->List()->GetItemCount(), 2);
  EXPECT_EQ(page->List()->GetSelectedIdx(), 1);
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());

  // Three handlers for one New Session click. The empty text is refused, LOCAL RUN clashes with
  // Local run since case is ignored, and Nightly passes.
  for (const char* description : {"", "LOCAL RUN", "Nightly"})
    script.Then([description](QDialog* d) {
      type_into(d, "1060", description);
      d->accept();
    });
  QTest::mouseClick(button_named(page, "&New Session..."), Qt::LeftButton);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].text, "An entry in the field named \"Description\" is required.");
  EXPECT_EQ(sink.boxes[1].caption, "Duplicate Session Title");
  EXPECT_EQ(sink.boxes[1].text,
            "The session titled \"LOCAL RUN\" is already in use.\nPlease choose a different session title.");
  EXPECT_EQ(page->List()->GetSelectedIdx(), 2);  // the new session is the current one
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(Cfg_ListNames("Debug"), (std::vector<std::string>{"Local run", "Remote", "Nightly"}));
  EXPECT_EQ(config.Debug.CurrentSession, 2);
  // Apply stores the current session both in the record and in the profile.
  EXPECT_EQ(Cfg_GetInt("Debug", "CurrentSession"), 2);

  // Picking another session is a change of its own.
  page->List()->SelectItem(0);
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  sink.boxes.clear();
  sink.answer = SHELL_IDYES;
  // Selects Nightly again. Delete then asks, and the Yes answer removes it.
  page->List()->SelectItem(2);
  QTest::keyClick(page->List(), Qt::Key_Delete);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Remove Session");
  EXPECT_EQ(sink.boxes[0].text, "Are you sure you want to remove the session named \"Nightly\"?");
  sheet.accept();
  EXPECT_EQ(Cfg_ListNames("Debug"), (std::vector<std::string>{"Local run", "Remote"}));
  // After the removal, the record's current session is whichever row the list has selected.
  EXPECT_EQ(config.Debug.CurrentSession, page->List()->GetSelectedIdx());
  EXPECT_EQ(script.unexpected, 0);
}

}  // namespace
