// Seeded random sessions of the Application Properties sheet on a private
// profile: random pages and controls (good and bad values), the list pages'
// entry dialogs filled or cancelled, boxes answered at random, then Apply,
// OK or Cancel. After Apply and OK the profile loads back to the records
// the sheet applied to; after Cancel not a byte of the profile has changed
// since the sheet opened or last applied.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "session.h"
#include "testsupport.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwpropertypage.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/sheetrules.h"
#include "workbench/shell/settings/tests/everypage.h"

namespace {

// The screen size that both the sheet's record and the reloaded record load with, so that any
// setting derived from it comes out the same in CheckLoadsBack.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Entry dialogs that reopen after a refusal are cancelled after this many.
constexpr int kDialogsPerAction = 4;
// RandomText's free-text case makes between 1 and this many printable ASCII characters.
constexpr int kMaxTyped = 12;

// Every file of the profile folder and its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  // With the error_code overload, a folder that can't be opened gives an empty map instead of
  // throwing. Keys are full path strings, so two snapshots of the same folder compare path by
  // path.
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) files[e.path().string()] = vtest::read_file(e.path().string());
  return files;
}

// Lists each added, changed or removed file with its old and new bytes. An empty result means the
// two snapshots are equal, so a failed Cancel check prints exactly what was written.
std::string Describe(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [path, bytes] : after) {
    auto it = before.find(path);
    if (it == before.end())
      out += "new file " + path + "\n";
    else if (it->second != bytes)
      out += "changed " + path + ":\n--- before\n" + it->second + "\n--- after\n" + bytes + "\n";
  }
  for (const auto& [path, bytes] : before)
    if (!after.count(path)) out += "removed " + path + "\n";
  return out;
}

// Types Latin-1 text key by key, letters beyond ASCII too.
void TypeInto(QWidget* w, const std::string& latin1) {
  for (const char ch : latin1) {
    // The cast to unsigned char keeps bytes above 0x7F positive. Without it, 0xE9 would be -23 and
    // would both build a wrong QChar and pass the ASCII test below.
    const auto c = static_cast<unsigned char>(ch);
    const QString text(QChar(static_cast<char16_t>(c)));
    // ASCII bytes map to the key code of their upper-case letter, for example 'a' to Qt::Key_A.
    // Other bytes are sent as Qt::Key_unknown with the character carried only in the event text,
    // which line edits still insert.
    const auto key = c < 0x80 ? static_cast<Qt::Key>(QChar(c).toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Press, w, key, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, key, text, Qt::NoModifier);
  }
}

// Formats the General record for failure messages, so a mismatch shows which field differs.
std::string Fields(const CfgGeneral& g) {
  return "flags " + std::to_string(g.flags) + ", mode " + std::to_string(g.NewFileMode) + ", code page " +
         std::to_string(g.Codepage) + ", folder " + vtest::Session::quoted(g.AutoSaveLocation) + ", interval " +
         std::to_string(g.AutoSaveTimeout);
}

std::string Fields(const CfgHelp& h) {
  return "location " + vtest::Session::quoted(h.ConfigLocation) + ", URL " + vtest::Session::quoted(h.ConfigURL);
}

// Drives one random session. Sheets it opens are stored in sheet_, and modal dialogs raised under
// them are caught and answered by its event filter, which is installed on the application.
class SheetSession : public QObject {
 public:
  // The page list is filled once and handed to every sheet the session opens.
  explicit SheetSession(vtest::Session& s) : s_(s) { AddEverySettingsPage(pages_); }

  void Run() {
    // The private folder is named before the store is reset and the profile cleared, so the loads
    // below read and write only the temporary folder.
    setenv(REG_ENV_DIRECTORY, dir_.path().c_str(), 1);
    reg_reset_default_store();
    Cfg_SetProfile(nullptr);
    Fw_TestQApp()->installEventFilter(this);
    // Each message box is answered with a random button from those its style offers, and the
    // answer is noted in the session log.
    sink_.chooser = [this](const RecordedBox& box) {
      const int answer = s_.pick(Shell_BoxButtons(box.style));
      s_.note("box " + box.caption + ": " + box.text + " -> " + Shell_ButtonName(answer));
      return answer;
    };
    config_.Load(kScreenWidth, kScreenHeight);
    while (s_.more()) {
      if (!sheet_) OpenSheet();
      Act();
      QCoreApplication::processEvents();
      // OK, Cancel and Escape hide the sheet. Dropping it here makes the next pass open a fresh
      // one and take a new on-disk snapshot.
      if (sheet_ && !sheet_->isVisible()) sheet_.reset();
    }
    // From here on any box is answered No, so rejecting a sheet that is still open can't stop on a
    // box.
    sink_.chooser = [](const RecordedBox&) { return SHELL_IDNO; };
    if (sheet_) sheet_->reject();
    sheet_.reset();
    QApplication::instance()->removeEventFilter(this);
  }

 protected:
  // Modal dialogs the sheet opens (entry dialogs, pickers): some fields get
  // random text, then OK or Cancel, from the event loop once they show.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Reacts only to modal dialogs other than the sheet itself. Returning false below lets the
    // Show go on as usual.
    if (event->type() == QEvent::Show && dialog != nullptr && dialog->isModal() && dialog != sheet_.get()) {
      // The counter rises on every Show within one action. With kDialogsPerAction = 4, the fifth
      // dialog and all later ones are cancelled, which ends a dialog that keeps reopening after a
      // refusal.
      const bool fill = ++dialogs_this_action_ <= kDialogsPerAction && s_.chance(70);
      // Deferred with a zero timer so the answer runs inside the dialog's own event loop once it
      // is shown. The dialog as context object drops the call if the dialog is gone first.
      QTimer::singleShot(0, dialog, [this, dialog, fill] { AnswerDialog(dialog, fill); });
    }
    return false;
  }

 private:
  void AnswerDialog(QDialog* dialog, bool fill) {
    if (!fill) {
      s_.note("dialog " + dialog->windowTitle().toStdString() + ": Cancel");
      dialog->reject();
      return;
    }
    std::string typed;
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
      // About 60% of the editable line edits get text; disabled and read-only ones are left alone.
      if (!e->isEnabled() || e->isReadOnly() || !s_.chance(60)) continue;
      const std::string text = RandomText();
      e->setText(QString::fromLatin1(text.c_str()));
      typed += " " + e->objectName().toStdString() + "=" + vtest::Session::quoted(text);
    }
    s_.note("dialog " + dialog->windowTitle().toStdString() + ":" + typed + " OK");
    dialog->accept();
  }

  std::string RandomText() {
    // below(6) yields 0 to 5, so cases 4 and 5 both fall to random printable text, from space to
    // tilde.
    switch (s_.below(6)) {
      case 0: return "";
      case 1: return dir_.path();  // a folder that is there
      case 2: return dir_.path() + "/missing";
      case 3: return "caf\xE9";
      default: {
        std::string t;
        for (int i = s_.between(1, kMaxTyped); i > 0; --i) t += static_cast<char>(s_.between(' ', '~'));
        return t;
      }
    }
  }

  void OpenSheet() {
    static const struct {
      const char* name;
      unsigned mask;
    } kinds[] = {
        {"application", SettingsPages_Application},
        {"text document", SettingsPages_TextDocument},
        {"program document", SettingsPages_ProgramDocument},
        {"dialog document", SettingsPages_DialogDocument},
    };
    // About 70% of sheets are the application's; otherwise one of the three document kinds is
    // chosen with between(1, 3).
    const auto& kind = s_.chance(70) ? kinds[0] : kinds[s_.between(1, 3)];
    s_.log(std::string("open the sheet of the ") + kind.name);
    if (kind.mask != SettingsPages_Application) {
      // Document sheets first get a random file mode and flags below 16 in the shared record, so
      // the pages open on varied file settings.
      config_.File.FileMode = s_.between(CfgFileMode_BinaryPROG, CfgFileMode_Text_CR);
      config_.File.flags = static_cast<uint32_t>(s_.below(16));
    }
    // The text and program kinds don't use their own masks. Their pages come from
    // AppSheet_DocumentPages for the file mode just chosen, while the application and dialog kinds
    // keep their masks.
    const unsigned mask =
        kind.mask == SettingsPages_Application
            ? kind.mask
            : (kind.mask == SettingsPages_DialogDocument ? kind.mask : AppSheet_DocumentPages(config_.File.FileMode));
    // This snapshot is the baseline a later Cancel is compared with. CheckLoadsBack renews it
    // after each successful Apply or OK.
    on_disk_ = Snapshot(dir_.path());
    sheet_ = std::make_unique<CAppPropertySheet>(pages_, "QX", &config_, mask);
    sheet_->show();
  }

  std::vector<QWidget*> Controls(QWidget* page) {
    std::vector<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
      // Hidden widgets are skipped, which also leaves out the controls of pages that aren't
      // showing.
      if (!w->isVisible() || !w->isEnabled()) continue;
      if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) ||
          qobject_cast<QTreeWidget*>(w) || qobject_cast<QPushButton*>(w) ||
          (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
           !qobject_cast<QSpinBox*>(w->parentWidget())))
        out.push_back(w);
    }
    return out;
  }

  std::string Name(QWidget* w) {
    std::string n = w->metaObject()->className();
    if (!w->objectName().isEmpty()) n += " " + w->objectName().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) n += " " + vtest::Session::quoted(b->text().toStdString());
    return n;
  }

  void UseControl() {
    FwPropertyPage* page = sheet_->ActivePage();
    std::vector<QWidget*> controls = page ? Controls(page) : std::vector<QWidget*>{};
    if (controls.empty()) {
      s_.log("no control on this page");
      return;
    }
    QWidget* w = s_.pick(controls);
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
      s_.log("click " + Name(w));
      // Clicks at the middle of the indicator, half the icon width plus two pixels from the left,
      // so the click lands on the box.
      QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(check->iconSize().width() / 2 + 2, check->height() / 2));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const int index = s_.below(std::max(1, combo->count()));
      s_.log("choose " + std::to_string(index) + " in " + Name(w));
      combo->setFocus();
      combo->setCurrentIndex(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
      // 70% of values lie in the spin box's range. The rest are drawn from -5 to 99999 and may be
      // out of range, and 10% of entries are the non-number "x".
      const int value = s_.chance(70) ? s_.between(spin->minimum(), spin->maximum()) : s_.between(-5, 99999);
      const std::string text = s_.chance(90) ? std::to_string(value) : "x";
      s_.log("type " + vtest::Session::quoted(text) + " into " + Name(w));
      spin->setFocus();
      // Ctrl+A selects the current text so the typed text replaces it, and the Tab afterwards
      // moves focus away so the page sees the edit finish.
      QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
      TypeInto(spin, text);
      QTest::keyClick(spin, Qt::Key_Tab);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      const std::string text = RandomText();
      s_.log("type " + vtest::Session::quoted(text) + " into " + Name(w));
      edit->setFocus();
      edit->selectAll();
      // Empty text is entered by deleting the selection, since TypeInto would send no key at all.
      if (text.empty())
        QTest::keyClick(edit, Qt::Key_Delete);
      else
        TypeInto(edit, text);
      QTest::keyClick(edit, Qt::Key_Tab);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      const int rows = tree->topLevelItemCount();
      // An empty list always gets a key, and a filled one does so 30% of the time: Insert, Delete
      // or Return, which may open the entry dialogs.
      if (rows == 0 || s_.chance(30)) {
        static const struct {
          const char* name;
          int key;
        } keys[] = {{"Insert", Qt::Key_Insert}, {"Delete", Qt::Key_Delete}, {"Return", Qt::Key_Return}};
        const auto& k = keys[s_.below(std::size(keys))];
        s_.log(std::string("key ") + k.name + " in " + Name(w));
        tree->setFocus();
        QTest::keyClick(tree, static_cast<Qt::Key>(k.key));
      } else {
        const int row = s_.below(rows);
        s_.log("click row " + std::to_string(row) + " of " + Name(w));
        const QRect r = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
      }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      s_.log("click " + Name(w));
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  // After Apply or OK: the profile loads back to the records applied to.
  void CheckLoadsBack(const char* after) {
    // Reads the profile back into a new record and compares it, section by section, with config_,
    // the record the sheet applied to. Of Debug only CurrentSession is compared.
    CfgSettings loaded;
    loaded.Load(kScreenWidth, kScreenHeight);
    // An emptied folder or help location is stored empty and loads as the
    // default (the temporary folder, the installed help): the same setting.
    CfgGeneral general = config_.General;
    if (general.AutoSaveLocation.empty()) general.AutoSaveLocation = loaded.General.AutoSaveLocation;
    CfgHelp help = config_.Help;
    if (help.ConfigLocation.empty()) help.ConfigLocation = loaded.Help.ConfigLocation;
    if (help.ConfigURL.empty()) help.ConfigURL = loaded.Help.ConfigURL;
    EXPECT_FALSE(loaded.General.differs(general)) << "General differs after " << after << ":\n  loaded  "
                                                  << Fields(loaded.General) << "\n  applied " << Fields(general);
    EXPECT_FALSE(loaded.Edit.differs(config_.Edit)) << "Edit differs after " << after;
    EXPECT_FALSE(loaded.Program.differs(config_.Program)) << "Program differs after " << after;
    EXPECT_FALSE(loaded.Colors.differs(config_.Colors)) << "Colors differ after " << after;
    EXPECT_FALSE(loaded.Help.differs(help))
        << "Help differs after " << after << ":\n  loaded  " << Fields(loaded.Help) << "\n  applied " << Fields(help);
    EXPECT_EQ(loaded.Debug.CurrentSession, config_.Debug.CurrentSession) << "the session differs after " << after;
    // After a checked Apply or OK, the profile as written becomes the new Cancel baseline.
    on_disk_ = Snapshot(dir_.path());
  }

  QPushButton* SheetButton(const QString& text) {
    for (QPushButton* b : sheet_->findChildren<QPushButton*>())
      if (b->text().remove('&') == text && b->isVisible()) return b;
    return nullptr;
  }

  void Act() {
    // Dialogs are counted per action, so the limit applies anew to each step.
    dialogs_this_action_ = 0;
    // Of the 20 values, 0 to 3 switch page (20%), 4 to 14 use a control (55%), 15 and 16 Apply
    // (10%), 17 and 18 OK (10%) and 19 cancels (5%).
    const int choice = s_.below(20);
    if (choice < 4) {
      const int index = s_.below(sheet_->PageCount());
      s_.log("page " + sheet_->Page(index)->Title().toStdString());
      sheet_->SetActivePage(index);
    } else if (choice < 15) {
      UseControl();
    } else if (choice < 17) {
      s_.log("Apply");
      QPushButton* apply = sheet_->ApplyButton();
      if (!apply->isEnabled()) return;
      QTest::mouseClick(apply, Qt::LeftButton);
      // Checked only when Apply went disabled after the click. If a page refused the values, the
      // button stays enabled and nothing is compared.
      if (!apply->isEnabled()) CheckLoadsBack("Apply");
    } else if (choice < 19) {
      s_.log("OK");
      QPushButton* ok = SheetButton("OK");
      if (ok)
        QTest::mouseClick(ok, Qt::LeftButton);
      else
        sheet_->accept();
      // A page that refuses its values keeps the sheet open, and then nothing is checked.
      if (!sheet_->isVisible()) CheckLoadsBack("OK");
    } else {
      const bool escape = s_.chance(50);
      s_.log(escape ? "Escape" : "Cancel");
      if (escape) {
        QTest::keyClick(sheet_.get(), Qt::Key_Escape);
      } else if (QPushButton* cancel = SheetButton("Cancel")) {
        QTest::mouseClick(cancel, Qt::LeftButton);
      } else {
        sheet_->reject();
      }
      // Cancel and Escape may also be held up by a box. The profile is compared only once the
      // sheet has closed.
      if (!sheet_->isVisible()) {
        const std::string changes = Describe(on_disk_, Snapshot(dir_.path()));
        EXPECT_EQ(changes, "") << "Cancel left the profile changed";
      }
    }
  }

  vtest::Session& s_;
  // The application whose neighbours the pages ask (the plug-in list).
  QApplication* qt_ = Fw_TestQApp();
  FwApp app_;
  vtest::TempDir dir_;
  RecordingSink sink_;
  CfgSettings config_;
  AppSheetPages pages_;
  std::unique_ptr<CAppPropertySheet> sheet_;
  std::map<std::string, std::string> on_disk_;
  int dialogs_this_action_ = 0;
};

void Drive(vtest::Session& s) {
  // Each call runs a new session object with its own temporary folder and settings record.
  SheetSession session(s);
  session.Run();
}

}  // namespace

// Hands Drive to the shared session runner under the name "appsheet".
int main(int argc, char** argv) { return vtest::session_main(argc, argv, {"appsheet", 300, 1, 6}, Drive); }
