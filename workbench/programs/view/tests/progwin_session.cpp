// Seeded random sessions of the program windows: two text files open in the
// environment (offscreen), played with real keys and mouse clicks; boxes
// answered at random. A window is split and unsplit as the user does it
// (Window > Split, the split box, the bar between the panes dragged to an
// edge), and the keys go to the pane last clicked. Between the keys another program now and then
// changes a file, and the program's format is changed in its File
// Properties (the program is at times protected by a password); a window
// is recovered from its auto-save copy as after a crash, and Exit is
// answered at random until one of its questions gets Cancel (every seed
// ends with two such Exits over the server's program, edited while
// another program stored over it). After every
// action: no failed check, the caret and the selection inside the text;
// after a save the file reopens to what the model held, a text that holds
// what was read or saved last is written back byte for byte, a file
// another program changed is replaced only when the user said so, and a
// protected program keeps its password unless the user let it go; Exit
// stopped by Cancel leaves every window that was not saved modified;
// undoing to the start gives the text the undo history starts from, and
// redoing to the end the text before. A program from a stand-in program
// server is edited and saved, now and then after another program stored a
// program over it (replaced only once the user said so, No keeping the
// edits), now and then with the server stopped and
// killed in the middle of the save (one box names the failure, the edit
// stays for the next save once a server is back); and the Breakpoints
// dialog stays open across writes of the settings, its rows always the
// breakpoints that are there.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QEventLoop>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "session.h"
#include "testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/view/breakpointsdlg.h"
#include "workbench/debugger/view/debuggerwindows.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/tests/serverentry.h"
#include "standin.h"
#include "workbench/editor/txtattr.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/editorplug.h"
#include "workbench/editor/view/editview.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/editor/view/printpreview.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwsplitbox.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/files/dirutil.h"
#include "workbench/framework/tests/fwdrag.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/programs/yqapi.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/shell/settings/appsheet.h"

namespace {

constexpr int kFiles = 3;
constexpr int kMaxTyped = 8;
constexpr int kFirstLineDraw = 160;
constexpr int kLastLineDraw = 223;
constexpr int kFirstLatin1 = 0xA0;
constexpr int kLastLatin1 = 0xFF;
// The undo and redo walks stop after this many steps (undo keeps fewer).
constexpr int kUndoAllCap = 1000;
constexpr int kPreviewPollMs = 5;
constexpr char16_t kEuroSign = 0x20AC;
// A status-bar message put up before a key, which the key must clear.
constexpr const char* kStatusMark = "(before the key)";
// The program of the stand-in program server, and how long a box stays up
// when boxes run the event loop.
constexpr const char* kServerProgram = "127.0.0.1://greet.PROG";
constexpr int kModalBoxMs = 100;
// A server started again on its port tries this often, this far apart.
constexpr int kServerRestartTries = 50;
constexpr int kServerRestartPauseMs = 200;

using Lines = std::vector<std::string>;

// Read without making records of the lines a file was loaded with, so
// that the keys meet lines without records.
Lines TextOf(TextObj* t) {
  Lines out;
  t->ReadLines([&out](std::string_view line) {
    out.emplace_back(line);
    return true;
  });
  return out;
}

// What a text file saved from `lines` reads back as, compared without the
// blanks at the ends of lines (an edited line loses them on writing, a line
// written as it was read keeps them): the colour codes go on writing (the
// attribute switches stay), blank lines at the end go on reading, and
// reading ends the text with one empty line.
Lines AsReadBack(const Lines& lines) {
  Lines out;
  for (const std::string& l : lines) {
    std::string plain;
    for (size_t i = 0; i < l.size(); ++i) {
      const auto c = static_cast<unsigned char>(l[i]);
      if (c == TXT_ESC)
        ++i;
      else
        plain += static_cast<char>(c);
    }
    plain.erase(plain.find_last_not_of(' ') + 1);
    out.push_back(plain);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  out.push_back("");
  return out;
}

std::string Show(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += vtest::Session::quoted(l) + "\n";
  return out;
}

// Words of the files, line-draw characters (between their switches) and
// tabs among them.
const char* const kWords[] = {
    "PRINT", "LET",  "A", "=", "1", "x", "find", "me", "GOTO", "10", "caf\xE9", "REM", "\x93\xA1\xAA\x94",
    "\t",    "\tx\t"};

// A few lines of words, tabs, Latin-1 letters and trailing blanks; now and
// then more than a window shows.
std::string RandomFileText(vtest::Session& s) {
  std::string text;
  const int lines = s.chance(30) ? s.between(40, 120) : s.between(0, 6);
  for (int i = 0; i < lines; ++i) {
    const int words = s.between(0, 5);
    for (int w = 0; w < words; ++w) text += std::string(w ? " " : "") + kWords[s.below(std::size(kWords))];
    if (s.chance(20)) text += std::string(static_cast<size_t>(s.between(1, 3)), ' ');
    text += "\n";
  }
  return text;
}

const char* const kStatements[] = {"PRINT 1",   "LET A=2",     "PRINT A", "! a note",
                                   "LET B=A+1", "PRINT \"x\"", "REM x",   "PRINT \"\x93\xC0\xDD\x94\""};
// The password of the program when it is stored protected.
const char kPassword[] = "abc123";

// The source of a short program that stores.
std::string RandomProgramSource(vtest::Session& s) {
  std::string text;
  for (int i = s.between(1, 5); i > 0; --i) text += std::string(kStatements[s.below(std::size(kStatements))]) + "\n";
  return text;
}

// A statement's words as a listing spaces them: a run of blanks outside
// quotes, up to a comment after the statement, is one blank.
std::string OneBlankBetweenWords(const std::string& line) {
  if (line.empty() || line[0] == '!' || line.rfind("REM ", 0) == 0) return line;
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == '!' && i > 0 && line[i - 1] == ' ') return out + line.substr(i);
    if (!quoted && line[i] == ' ' && !out.empty() && out.back() == ' ') continue;
    out += line[i];
  }
  return out;
}

// What a program saved from `lines` lists back as, compared without its
// colours, leading and trailing blanks. An empty line holds no statement and
// is not stored, wherever it stands; a statement lists at its own column
// whatever blanks led it; and a number typed before it is its line number,
// which a listing shows only where a statement refers to it (the session's
// statements never do); a comment lists as "! " and its text, a REM comment
// and a comment after a statement with as many blanks as their columns need;
// the words of a statement are one blank apart. A save through the question
// on closing keeps the window's text as it was, so such lines are still
// there as typed.
Lines AsListed(const Lines& lines) {
  Lines out = AsReadBack(lines);
  for (std::string& line : out) {
    line.erase(0, line.find_first_not_of(' '));
    const size_t digits = line.find_first_not_of("0123456789");
    if (digits != 0) line.erase(0, line.find_first_not_of(' ', digits));
    // A comment statement lists by its keyword "! ", blank and all.
    if (line.size() > 1 && line[0] == '!' && line[1] != ' ') line.insert(1, " ");
    // A REM comment keeps the column it was typed at: when its line stands
    // at another indentation, the blanks after "REM" take up the difference.
    if (line.rfind("REM ", 0) == 0) line.erase(4, line.find_first_not_of(' ', 4) - 4);
    // So does a comment after a statement: the blanks before its "!" (one
    // outside quotes) take up the difference.
    bool quoted = false;
    for (size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (quoted || line[i] != '!' || line[i - 1] != ' ') continue;
      const size_t blanks = line.find_last_not_of(' ', i - 1);
      if (blanks != std::string::npos && i - blanks > 2) {
        line.erase(blanks + 2, i - blanks - 2);
        i = blanks + 2;
      }
    }
    line = OneBlankBetweenWords(line);
  }
  std::erase_if(out, [](const std::string& line) { return line.empty(); });
  return out;
}

// One file the session works on and what it knows of it.
struct Slot {
  std::string path;
  bool program = false;     // a program file, else a text file
  CProgDoc* doc = nullptr;  // null while closed
  Lines on_disk;            // what the model held when it was last saved
  bool on_disk_known = false;
  Lines start;  // the text the undo history starts from
  bool start_known = false;
  Lines newest;  // the text redoing everything gives
  bool newest_known = false;
  bool changed_outside = false;  // another program wrote the file since
  // The text the window held when the file was read or saved last, and
  // the file's bytes then.
  Lines read_text;
  std::string read_bytes;
  bool read_known = false;
};

// The document's sheet, as File Properties runs it: the user picks one of
// the program formats on its File page.
class FormatSheet : public SettingsLink {
 public:
  explicit FormatSheet(vtest::Session& s) : s_(s) {}
  bool Plugged() const override { return true; }
  bool RunDocumentSheet(const std::string&, CfgSettings* config) override {
    if (!config->File.IsBinaryFileMode()) return true;
    const int mode =
        s_.pick(std::vector<int>{CfgFileMode_BinaryPROG, CfgFileMode_BinaryPROGv5, CfgFileMode_BinaryPROGv6});
    s_.note("format " + std::to_string(mode));
    config->File.FileMode = mode;
    config->File.flags |= CfgFile::Changed;
    return true;
  }

 private:
  vtest::Session& s_;
};

class ProgWindowsSession {
 public:
  explicit ProgWindowsSession(vtest::Session& s) : s_(s) {}

  void Run() {
    ASSERT_NO_FATAL_FAILURE(Start());
    while (s_.more()) {
      Act();
      QCoreApplication::processEvents();
      ASSERT_NO_FATAL_FAILURE(Check());
    }
    if (!::testing::Test::HasFailure()) {
      ASSERT_NO_FATAL_FAILURE(EndWithExitCancelled());
    }
    Stop();
  }

 private:
  void Start() {
    setenv("VARNICA_REGISTRY", dir_.file("profile").c_str(), 1);
    reg_reset_default_store();
    Fw_TestQApp();
    sink_.chooser = [this](const RecordedBox& box) {
      const std::vector<int> buttons = Shell_BoxButtons(box.style);
      const int answer = s_.pick(buttons);
      last_answer_ = answer;
      answers_.push_back(answer);
      s_.note(box.caption + ": " + box.text + " -> " + Shell_ButtonName(answer));
      // A box stays up a while and runs the event loop meanwhile (boxes
      // inside it do not wait, so that a loop of them ends).
      if (modal_boxes_ && ++box_depth_ == 1) {
        QEventLoop loop;
        QTimer::singleShot(kModalBoxMs, &loop, &QEventLoop::quit);
        loop.exec();
      }
      if (modal_boxes_) --box_depth_;
      return answer;
    };
    app_ = std::make_unique<CYqApp>();
    Settings_Install(settings_pages_);
    Programs_Install(*app_);
    Editor_Install(*app_);
    ASSERT_TRUE(app_->InitInstance({"-nologo"}));
    net_.emplace(app_->Neighbours());
    debugger_windows_ = Debugger_InstallWindows(*app_, core_);
    ASSERT_NO_FATAL_FAILURE(StartServer());
    main_ = app_->MainWnd();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_, vtest::kEventWaitMs));
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_, vtest::kEventWaitMs));
    app_->Config().General.NewFileMode = CfgFileMode_Text_LF;
    app_->Config().General.Codepage = 1;
    CfgFile text_file;
    text_file.FileMode = CfgFileMode_Text_LF;
    CfgEditItem* item = app_->Config().Edit.GetItemFor(text_file);
    item->flags |= CfgEditItem::UseEnhancements;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      if (i == kFiles - 1) {
        // The last is a program, stored from its source, at times
        // protected by a password the password list holds.
        vtest::write_file(dir_.file(name + ".src"), RandomProgramSource(s_));
        std::vector<std::string> args = {"-o", dir_.file(name), dir_.file(name + ".src")};
        if (s_.chance(50)) {
          s_.note("protected by a password");
          args.insert(args.begin(), {"-r", "2", "-p", kPassword});
          const std::string entry = Cfg_ListAppendUnique("Passwords", "session");
          Cfg_PutString(entry.c_str(), "PswdMD5", YqApi_PasswordDigest(kPassword).c_str());
        }
        vtest::RunResult r = vtest::run("store", args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        slots_[i].path = dir_.file(name + ".PROG");
        slots_[i].program = true;
      } else {
        slots_[i].path = dir_.file(name + ".txt");
        vtest::write_file(slots_[i].path, RandomFileText(s_));
      }
      ASSERT_NO_FATAL_FAILURE(Open(slots_[i]));
    }
  }

  void Stop() {
    sink_.chooser = [](const RecordedBox&) { return SHELL_IDNO; };
    CloseDialogs();
    if (main_ != nullptr && main_->isVisible()) main_->close();
    // The debugger's windows and the link leave the application's table
    // while it is there.
    debugger_windows_.reset();
    net_.reset();
    app_->ExitInstance();
    app_.reset();
  }

  void Open(Slot& slot) {
    ASSERT_TRUE(Shell_Neighbours().program->OpenFile(slot.path.c_str(), CfgFileMode_Auto)) << slot.path;
    slot.doc = CProgDoc::FindByPath(slot.path);
    ASSERT_NE(slot.doc, nullptr);
    const Lines text = TextOf(slot.doc->GetTextObj());
    if (slot.on_disk_known) {
      ASSERT_EQ(Show(slot.program ? AsListed(text) : AsReadBack(text)), Show(slot.on_disk))
          << "reopened text differs from what was saved";
    }
    slot.on_disk = slot.program ? AsListed(text) : AsReadBack(text);
    slot.changed_outside = false;
    slot.on_disk_known = true;
    NoteRead(slot);
    slot.start = slot.newest = text;
    slot.start_known = slot.newest_known = true;
    current_ = static_cast<int>(&slot - slots_);
    Focus();
  }

  // The window holds what its file holds now.
  void NoteRead(Slot& slot) {
    slot.read_text = TextOf(slot.doc->GetTextObj());
    slot.read_bytes = vtest::read_file(slot.path);
    slot.read_known = !slot.program;
  }

  bool IsOpen(const Slot& slot) const {
    if (slot.doc == nullptr) return false;
    const std::vector<FwDocument*> docs = Programs_Template()->Documents();
    return std::find(docs.begin(), docs.end(), slot.doc) != docs.end();
  }

  Slot& Current() { return slots_[current_]; }

  // The pane the user works in: the active view of the document's window.
  CEditorView* View() {
    FwChildFrame* frame = Frame();
    return frame != nullptr ? dynamic_cast<CEditorView*>(frame->ActiveView()) : nullptr;
  }

  FwChildFrame* Frame() {
    Slot& slot = Current();
    if (!IsOpen(slot) || slot.doc->Frames().empty()) return nullptr;
    return slot.doc->Frames().front();
  }

  void Focus() {
    Slot& slot = Current();
    if (!IsOpen(slot)) return;
    slot.doc->ActivateView();
    QCoreApplication::processEvents();
    // Keys reach the view only while the main window is active.
    if (QApplication::activeWindow() != main_) {
      main_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(main_, vtest::kEventWaitMs)) << "the main window does not become active";
    }
    if (CEditorView* v = View()) {
      v->setFocus();
      EXPECT_TRUE(QTest::qWaitFor([v] { return v->hasFocus(); }, vtest::kEventWaitMs)) << "the view takes no focus";
    }
  }

  void CloseDialogs() {
    for (QDialog* d : main_->findChildren<QDialog*>())
      if (d->isVisible()) d->close();
    QCoreApplication::processEvents();
  }

  // ---- actions ----

  // A key is the user's next action: what the status bar said before it
  // gives way.
  void Key(const char* name, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    s_.log(std::string("key ") + name);
    CEditorView* v = View();
    if (v == nullptr) return;
    CYqStatusBar* bar = Shell_StatusBar();
    if (bar != nullptr) bar->Message("%s", kStatusMark);
    QTest::keyClick(v, static_cast<Qt::Key>(key), mods);
    if (bar != nullptr && Shell_StatusBar() == bar) {
      EXPECT_NE(bar->Model().Message(), kStatusMark) << "the status bar kept its message after " << name;
    }
  }

  // A character the code page cannot hold changes nothing and is refused
  // aloud: a beep, and a warning unless the text is read-only.
  void TypeEuro() {
    s_.log("type a euro sign");
    CEditorView* v = View();
    if (v == nullptr) return;
    TextObj* t = Current().doc->GetTextObj();
    const Lines before = TextOf(t);
    const size_t beeps = sink_.beeps.size();
    QTest::sendKeyEvent(QTest::Press, v, Qt::Key_unknown, QString(QChar(kEuroSign)), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, v, Qt::Key_unknown, QString(QChar(kEuroSign)), Qt::NoModifier);
    EXPECT_EQ(Show(TextOf(t)), Show(before)) << "a euro sign changed the text";
    EXPECT_EQ(sink_.beeps.size(), beeps + 1) << "a euro sign was refused without a beep";
    if (!t->TestFlag(TextObj_READ_ONLY) && Shell_StatusBar() != nullptr) {
      EXPECT_EQ(Shell_StatusBar()->Model().Kind(), SK_WARNING) << "a euro sign was refused without a word";
    }
  }

  void TypeBytes(const std::string& label, const std::string& latin1) {
    s_.log(label + " " + vtest::Session::quoted(latin1));
    CEditorView* v = View();
    if (v == nullptr) return;
    for (const char ch : latin1) {
      const auto c = static_cast<unsigned char>(ch);
      const QString text(QChar(static_cast<char16_t>(c)));
      const auto key = c < 0x80 ? static_cast<Qt::Key>(QChar(c).toUpper().unicode()) : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Press, v, key, text, Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, v, key, text, Qt::NoModifier);
    }
  }

  void TypeAscii() {
    std::string t;
    for (int i = s_.between(1, kMaxTyped); i > 0; --i) t += static_cast<char>(s_.between(' ', '~'));
    TypeBytes("type", t);
  }

  void TypeLatin1() {
    std::string t;
    for (int i = s_.between(1, kMaxTyped / 2); i > 0; --i)
      t += static_cast<char>(s_.chance(50) ? s_.between(kFirstLatin1, kLastLatin1) : s_.between('a', 'z'));
    TypeBytes("type", t);
  }

  // Blanks at the end of a line, then often straight on to what takes the
  // focus from the line (Line Draw, Find, a save) or types after them.
  void TrailingBlanks() {
    Key("End", Qt::Key_End);
    TypeBytes("type", std::string(static_cast<size_t>(s_.between(1, 3)), ' '));
    switch (s_.below(6)) {
      case 0: return LineDraw();
      case 1: return Find();
      case 2: return Save();
      case 3: return Key("Ctrl+V", Qt::Key_V, Qt::ControlModifier);
      default: return;
    }
  }

  void Move() {
    static const struct {
      const char* name;
      int key;
      Qt::KeyboardModifiers mods;
    } keys[] = {
        {"Left", Qt::Key_Left, Qt::NoModifier},
        {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Up", Qt::Key_Up, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Home", Qt::Key_Home, Qt::NoModifier},
        {"End", Qt::Key_End, Qt::NoModifier},
        {"PgUp", Qt::Key_PageUp, Qt::NoModifier},
        {"PgDn", Qt::Key_PageDown, Qt::NoModifier},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
    };
    const auto& k = keys[s_.below(std::size(keys))];
    if (s_.chance(40))
      Key((std::string("Shift+") + k.name).c_str(), k.key, k.mods | Qt::ShiftModifier);
    else
      Key(k.name, k.key, k.mods);
  }

  QPoint RandomPoint(CEditorView* v) {
    return QPoint(s_.below(std::max(1, v->width())), s_.below(std::max(1, v->height())));
  }

  void Mouse() {
    CEditorView* v = View();
    if (v == nullptr) {
      s_.log("mouse (no window)");
      return;
    }
    const QPoint a = RandomPoint(v);
    switch (s_.below(4)) {
      case 0:
        s_.log("click " + std::to_string(a.x()) + "," + std::to_string(a.y()));
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, a);
        break;
      case 1:
        s_.log("shift+click " + std::to_string(a.x()) + "," + std::to_string(a.y()));
        QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, a);
        break;
      case 2:
        s_.log("double-click " + std::to_string(a.x()) + "," + std::to_string(a.y()));
        QTest::mouseDClick(v, Qt::LeftButton, Qt::NoModifier, a);
        break;
      default: {
        const QPoint b = RandomPoint(v);
        s_.log("drag " + std::to_string(a.x()) + "," + std::to_string(a.y()) + " to " + std::to_string(b.x()) + "," +
               std::to_string(b.y()));
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(v, (a + b) / 2);
        QTest::mouseMove(v, b);
        if (s_.chance(20)) {
          // The undo key while the button is still down.
          s_.note("Ctrl+Z with the button down");
          // The press ended the line's edit: its listing may be a step of
          // its own, the newest, which this undo takes back unseen.
          NoteHistory();
          QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
        }
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, b);
      }
    }
  }

  void LineDraw() {
    CEditorView* v = View();
    const int code = s_.between(kFirstLineDraw, kLastLineDraw);
    s_.log("line draw " + std::to_string(code));
    if (v == nullptr) return;
    QTest::keyClick(v, Qt::Key_L, Qt::ControlModifier);
    QCoreApplication::processEvents();
    CLineDrawDlg* dlg = app_->Windows().Window<CLineDrawDlg>();
    if (dlg == nullptr) return;  // not offered for this text
    CLineDrawTable* table = dlg->Table();
    const QRect cell = linedraw::CellRect(code, table->CellWidth(), table->CellHeight());
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, cell.center());
    if (s_.chance(50)) dlg->close();
  }

  void Attribute() {
    static const struct {
      const char* name;
      int id;
    } attrs[] = {{"inverse", ID_ATTR_INVERSE},
                 {"blink", ID_ATTR_BLINK},
                 {"underline", ID_ATTR_UNDERLINE},
                 {"half-bright", ID_ATTR_HALFBRIGHT}};
    const auto& a = attrs[s_.below(std::size(attrs))];
    s_.log(std::string("attribute ") + a.name);
    if (View() != nullptr && app_->RouteUpdate(a.id).enabled) app_->RouteCommand(a.id);
  }

  // Some text of the current document for find and replace.
  std::string SomeText() {
    CEditorView* v = View();
    if (v == nullptr || s_.chance(10)) return "zz";
    TextObj* t = v->Model().Text();
    TextLine* l = t->Line(static_cast<uint32_t>(s_.below(static_cast<int>(std::max<uint32_t>(1, t->LineCount())))));
    std::string plain;
    for (char c : l ? l->Bytes().str() : std::string())
      if (static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) != 0x7F) plain += c;
    if (plain.empty()) return "x";
    const int from = s_.below(static_cast<int>(plain.size()));
    return plain.substr(static_cast<size_t>(from), static_cast<size_t>(s_.between(1, 4)));
  }

  void Find() {
    const std::string what = SomeText();
    s_.log("find " + vtest::Session::quoted(what));
    CEditorView* v = View();
    if (v == nullptr) return;
    QTest::keyClick(v, Qt::Key_F, Qt::ControlModifier);
    CFindDlg* dlg = app_->Windows().Window<CFindDlg>();
    if (dlg == nullptr) return;
    dlg->FindCombo()->setCurrentText(QString::fromLatin1(what.c_str()));
    dlg->SetOptions(s_.chance(50), s_.chance(30), s_.chance(70));
    dlg->OnFindNext();
    dlg->close();
  }

  void ReplaceAll() {
    const std::string what = SomeText();
    std::string with;
    for (int i = s_.below(4); i > 0; --i) with += static_cast<char>(s_.chance(80) ? s_.between('a', 'z') : ' ');
    s_.log("replace all " + vtest::Session::quoted(what) + " with " + vtest::Session::quoted(with));
    CEditorView* v = View();
    if (v == nullptr || !app_->RouteUpdate(ID_EDIT_REPLACE).enabled) return;
    app_->RouteCommand(ID_EDIT_REPLACE);
    CReplaceDlg* dlg = app_->Windows().Window<CReplaceDlg>();
    if (dlg == nullptr) return;
    dlg->FindCombo()->setCurrentText(QString::fromLatin1(what.c_str()));
    dlg->ReplaceCombo()->setCurrentText(QString::fromLatin1(with.c_str()));
    dlg->SetOptions(s_.chance(50), s_.chance(30), true);
    dlg->OnReplaceAll();
    dlg->close();
  }

  void GoToLine() {
    CEditorView* v = View();
    const int line = s_.between(0, v ? static_cast<int>(v->Model().Text()->LineCount()) + 2 : 3);
    s_.log("go to line " + std::to_string(line));
    if (v == nullptr) return;
    QTest::keyClick(v, Qt::Key_G, Qt::ControlModifier);
    QWidget* field = QApplication::focusWidget();
    if (field == nullptr || field == v) return;
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->clear();
    QTest::keyClicks(field, QString::number(line));
    QTest::keyClick(field, Qt::Key_Return);
  }

  void Save() {
    s_.log("save");
    if (View() == nullptr) return;
    Slot& slot = Current();
    const std::string bytes = vtest::read_file(slot.path);
    const size_t boxes = sink_.boxes.size();
    // A text that holds what was read or saved last is written as it was.
    const bool as_read = slot.read_known && TextOf(slot.doc->GetTextObj()) == slot.read_text;
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(CheckSaveAnswers(slot, boxes, bytes));
    Saved(slot, bytes, as_read);
  }

  // After a save of the slot's window (or a question that might have saved
  // it): what the file holds now.
  void Saved(Slot& slot, const std::string& bytes, bool as_read) {
    if (slot.doc->IsModified()) {
      slot.on_disk_known = false;  // a failed save says so; the file is unknown
      return;
    }
    const std::string now = vtest::read_file(slot.path);
    if (as_read && !slot.changed_outside) {
      EXPECT_EQ(vtest::Session::quoted(now), vtest::Session::quoted(slot.read_bytes))
          << "a text holding what was read was not written back as read";
    }
    if (now != bytes) {
      // A program saves its listing: what the text holds now.
      const Lines after = TextOf(slot.doc->GetTextObj());
      slot.on_disk = slot.program ? AsListed(after) : AsReadBack(after);
      slot.on_disk_known = true;
    }
    NoteRead(slot);
  }

  // What a save did with the questions it asked about the slot's file: a
  // file another program changed is replaced only after Yes to the question
  // about it, and a protected program loses its password only after Yes to
  // that question.
  void CheckSaveAnswers(Slot& slot, size_t boxes, const std::string& bytes) {
    bool overwrite_asked = false, overwrite_yes = false, password_yes = false;
    for (size_t i = boxes; i < sink_.boxes.size() && i < answers_.size(); ++i) {
      const std::string& text = sink_.boxes[i].text;
      // Only the questions about this file (Exit asks about every window).
      if (text.find("\"" + slot.path + "\"") == std::string::npos) continue;
      if (text.find("has been changed since it was read") != std::string::npos) {
        overwrite_asked = true;
        overwrite_yes = answers_[i] == SHELL_IDYES;
      }
      if (text.find("is protected by a password") != std::string::npos) password_yes = answers_[i] == SHELL_IDYES;
    }
    const std::string now = vtest::read_file(slot.path);
    if (slot.changed_outside && now != bytes) {
      ASSERT_TRUE(overwrite_asked && overwrite_yes) << "a file another program changed was replaced unasked";
    }
    if (now != bytes) slot.changed_outside = false;
    if (!slot.program || now == bytes) return;
    YqApiProgram before, after;
    if (before.ReadHeader(bytes.data(), bytes.size()) != 0 || after.ReadHeader(now.data(), now.size()) != 0) return;
    if (before.IsSecured() && !after.IsSecured()) {
      ASSERT_TRUE(password_yes) << "a protected program was saved without its password unasked";
    }
  }

  // Another program appends a line to the current file (as a shell's
  // "echo >>" does) while the window holds it.
  void ChangeOutside() {
    Slot& slot = Current();
    s_.log("another program changes " + slot.path.substr(slot.path.rfind('/') + 1));
    if (slot.program) {
      const std::string source = dir_.file("outside.src");
      vtest::write_file(source, RandomProgramSource(s_));
      vtest::RunResult r = vtest::run("store", {"-o", slot.path.substr(0, slot.path.size() - 5), source});
      ASSERT_EQ(r.exit_code, 0) << r.err;
    } else {
      vtest::write_file(slot.path, vtest::read_file(slot.path) + "from another program\n");
    }
    slot.changed_outside = true;
    slot.on_disk_known = false;
    slot.read_known = false;
  }

  // File Properties (Alt+Enter): a program's format changes in its sheet.
  void FileProperties() {
    s_.log("file properties");
    CEditorView* v = View();
    if (v == nullptr) return;
    FormatSheet sheet(s_);
    SettingsLink* previous = std::exchange(Shell_Neighbours().settings, &sheet);
    QTest::keyClick(v, Qt::Key_Return, Qt::AltModifier);
    Shell_Neighbours().settings = previous;
  }

  // Print Preview: its window opens, leafs at random and closes with Esc;
  // the text is as it was. The preview takes the focus, which ends the edit
  // of the line being typed: a program's window checks that line and may
  // put it in its listed form.
  void Preview() {
    s_.log("print preview");
    CEditorView* v = View();
    if (v == nullptr) return;
    const Lines before = TextOf(v->Model().Text());
    const bool editing = v->Model().Text()->TestFlag(TextObj_EDIT_LINE);
    const size_t edited = v->Model().Text()->EditLine();
    static const Qt::Key kLeaf[] = {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home};
    std::vector<Qt::Key> leaf;
    for (int i = s_.below(4); i > 0; --i) leaf.push_back(kLeaf[s_.below(4)]);
    bool seen = false;
    QTimer poll;
    poll.setInterval(kPreviewPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dlg = dynamic_cast<CPrintPreviewDlg*>(QApplication::activeModalWidget());
      if (dlg == nullptr) return;
      poll.stop();
      seen = true;
      for (Qt::Key k : leaf) QTest::keyClick(dlg, k);
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    poll.start();
    v->OnCommand(ID_FILE_PRINT_PREVIEW);
    poll.stop();
    EXPECT_TRUE(seen) << "Print Preview showed no window";
    if (CEditorView* after = View()) {
      Lines now = TextOf(after->Model().Text());
      if (editing && edited < now.size() && now.size() == before.size() && now[edited] != before[edited]) {
        EXPECT_EQ(Show(AsListed({now[edited]})), Show(AsListed({before[edited]})))
            << "the line left for the preview is not its listed form";
        now[edited] = before[edited];
      }
      EXPECT_EQ(now, before);
    }
  }

  // Closes the window; the question about changes gets a random answer:
  // Yes saves the text, No leaves the file as it was, Cancel keeps both.
  void Close() {
    s_.log("close");
    Slot& slot = Current();
    if (!IsOpen(slot)) return;
    const Lines before = TextOf(slot.doc->GetTextObj());
    const bool was_modified = slot.doc->IsModified();
    QPointer<FwChildFrame> frame = slot.doc->Frames().at(0);
    const size_t boxes = sink_.boxes.size();
    const std::string bytes = vtest::read_file(slot.path);
    last_answer_ = 0;
    frame->close();
    QCoreApplication::processEvents();
    const bool asked = sink_.boxes.size() > boxes && sink_.boxes[boxes].text.rfind("Save changes", 0) == 0;
    // The answer to that question (the save may ask more).
    if (asked && boxes < answers_.size()) last_answer_ = answers_[boxes];
    ASSERT_NO_FATAL_FAILURE(CheckSaveAnswers(slot, boxes + 1, bytes));
    EXPECT_EQ(asked, was_modified) << "the question about changes came for a "
                                   << (was_modified ? "modified" : "unmodified") << " document: " << asked;
    if (IsOpen(slot)) {
      // Cancel keeps it; so does Yes when the save failed (a program that
      // does not compile), which leaves the document modified.
      const bool kept =
          asked && (last_answer_ == SHELL_IDCANCEL || (last_answer_ == SHELL_IDYES && slot.doc->IsModified()));
      EXPECT_TRUE(kept) << "the window stayed open without Cancel or a failed save";
      return;
    }
    slot.doc = nullptr;
    if (asked && last_answer_ == SHELL_IDCANCEL) ADD_FAILURE() << "Cancel closed the window";
    if (asked && last_answer_ == SHELL_IDYES) {
      slot.on_disk = slot.program ? AsListed(before) : AsReadBack(before);
      slot.on_disk_known = true;
    }
    if (s_.chance(70)) {
      ASSERT_NO_FATAL_FAILURE(Reopen(slot));
    }
  }

  // As after a crash: the window's auto-save copy is what is left of it
  // (the window goes without its question; its copy would go with it, so
  // the copy is taken first), and the copy opens as the document it was
  // of, modified, holding what the window held.
  void Recover() {
    Slot& slot = Current();
    s_.log("recover " + slot.path.substr(slot.path.rfind('/') + 1) + " from its copy");
    if (!IsOpen(slot) || !slot.doc->IsModified()) return;
    slot.doc->OnAutoSave();
    const std::string copy = slot.doc->Model().AutoSaveName();
    if (copy.empty()) return;
    const Lines before = TextOf(slot.doc->GetTextObj());
    const std::string left = dir_.file("left" + std::to_string(++recoveries_) + ".AutoSave");
    vtest::write_file(left, vtest::read_file(copy));
    vtest::write_file(AutoSave_NoteName(left), vtest::read_file(AutoSave_NoteName(copy)));
    slot.doc->SetCloseAnswered(true);
    for (FwChildFrame* frame : slot.doc->Frames()) frame->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(IsOpen(slot)) << "the window did not go";
    ASSERT_TRUE(Shell_Neighbours().program->OpenFile(left.c_str(), CfgFileMode_Auto)) << left;
    slot.doc = CProgDoc::FindByPath(slot.path);
    ASSERT_NE(slot.doc, nullptr) << "the copy did not open as its document";
    EXPECT_TRUE(slot.doc->IsModified());
    const Lines after = TextOf(slot.doc->GetTextObj());
    if (slot.program) {
      EXPECT_EQ(Show(AsListed(after)), Show(AsListed(before))) << "the copy holds another program";
    } else {
      EXPECT_EQ(Show(AsReadBack(after)), Show(AsReadBack(before))) << "the copy holds another text";
    }
    // The text read is the copy's; the file is what it was.
    slot.read_known = false;
    slot.start = slot.newest = after;
    slot.start_known = slot.newest_known = true;
    Focus();
  }

  // Where Exit's Cancel comes: at a random question, at the last or at the
  // first.
  enum class CancelAt { random, last, first };

  // Every seed ends so, whatever its random actions did: the server's
  // program is edited while another program stores over it, and Exit gets
  // Cancel at its last question (the answers before it may save the
  // server's program, asked first about the other program's change, or stop
  // Exit by a save answered No there); then, edited again, Exit gets Cancel
  // at its first question.
  void EndWithExitCancelled() {
    for (const CancelAt at : {CancelAt::last, CancelAt::first}) {
      s_.log("edit the server's program");
      if (CEditorView* v = ServerView()) TypeIntoServerProgram(v);
      if (at == CancelAt::last) ServerOutside();
      ASSERT_NO_FATAL_FAILURE(ExitCancelled(at));
      QCoreApplication::processEvents();
      ASSERT_NO_FATAL_FAILURE(Check());
    }
  }

  // Exit, its questions answered at random until one of them gets Cancel:
  // the environment stays, and every window that was not saved keeps its
  // changes (a later close asks again). The program from the server is
  // asked about as the files are: Yes saves it there, after the question
  // about a change another program made to it.
  void ExitCancelled(CancelAt at = CancelAt::random) {
    s_.log("exit, then cancel");
    std::vector<Slot*> modified;
    for (Slot& slot : slots_)
      if (IsOpen(slot) && slot.doc->IsModified()) modified.push_back(&slot);
    CProgDoc* server_doc = OpenServerDoc();
    const bool server_modified = server_doc != nullptr && server_doc->IsModified();
    const size_t asked = modified.size() + (server_modified ? 1 : 0);
    if (asked == 0) return;  // nothing would stop it
    const size_t cancel_at = at == CancelAt::first  ? 0
                             : at == CancelAt::last ? asked - 1
                                                    : static_cast<size_t>(s_.below(static_cast<int>(asked)));
    struct Before {
      std::string bytes;
      bool as_read;
    };
    std::vector<Before> before;
    for (Slot& slot : slots_)
      before.push_back({vtest::read_file(slot.path),
                        IsOpen(slot) && slot.read_known && TextOf(slot.doc->GetTextObj()) == slot.read_text});
    // Each question about a window and its answer; the server's program
    // has no slot.
    struct Answer {
      Slot* slot;
      bool server;
      int answer;
    };
    std::vector<Answer> answered;
    const size_t boxes = sink_.boxes.size();
    auto chooser = sink_.chooser;
    sink_.chooser = [&](const RecordedBox& box) {
      if (box.text.rfind("Save changes to ", 0) != 0) return chooser(box);
      const int answer = answered.size() == cancel_at ? SHELL_IDCANCEL : s_.chance(50) ? SHELL_IDYES : SHELL_IDNO;
      Slot* slot = nullptr;
      for (Slot& each : slots_)
        if (box.text == "Save changes to " + each.path + "?") slot = &each;
      const bool server = box.text == std::string("Save changes to ") + kServerProgram + "?";
      answered.push_back({slot, server, answer});
      s_.note(box.text + " -> " + Shell_ButtonName(answer));
      answers_.push_back(answer);
      return answer;
    };
    app_->RouteCommand(ID_APP_EXIT);
    QCoreApplication::processEvents();
    sink_.chooser = chooser;
    ASSERT_TRUE(main_->isVisible()) << "Exit went on after Cancel or a failed save";
    for (const Answer& a : answered) {
      ASSERT_TRUE(a.slot != nullptr || a.server) << "a question about a window the session does not know";
      if (a.server) {
        ASSERT_NE(OpenServerDoc(), nullptr) << "the server's program went though Exit stopped";
        if (a.answer != SHELL_IDYES) {
          EXPECT_TRUE(OpenServerDoc()->IsModified())
              << "Exit's " << Shell_ButtonName(a.answer) << " marked the server's program saved";
        } else {
          CheckServerOutside(boxes);
        }
        continue;
      }
      ASSERT_TRUE(IsOpen(*a.slot)) << "a window went though Exit stopped";
      if (a.answer == SHELL_IDYES) {
        const Before& was = before[static_cast<size_t>(a.slot - slots_)];
        ASSERT_NO_FATAL_FAILURE(CheckSaveAnswers(*a.slot, boxes, was.bytes));
        Saved(*a.slot, was.bytes, was.as_read);
      } else {
        EXPECT_TRUE(a.slot->doc->IsModified()) << "Exit's " << Shell_ButtonName(a.answer) << " marked a window saved";
      }
    }
    for (Slot* slot : modified) {
      EXPECT_TRUE(IsOpen(*slot));
      const bool saved = std::any_of(answered.begin(), answered.end(),
                                     [&](const Answer& a) { return a.slot == slot && a.answer == SHELL_IDYES; });
      if (!saved) {
        EXPECT_TRUE(slot->doc->IsModified()) << "a window that was not saved lost its changes mark";
      }
    }
    const bool server_saved = std::any_of(answered.begin(), answered.end(),
                                          [](const Answer& a) { return a.server && a.answer == SHELL_IDYES; });
    if (server_modified && !server_saved) {
      ASSERT_NE(OpenServerDoc(), nullptr);
      EXPECT_TRUE(OpenServerDoc()->IsModified()) << "the server's program lost its changes mark unsaved";
    }
  }

  void Reopen(Slot& slot) {
    s_.note("reopen " + slot.path.substr(slot.path.rfind('/') + 1));
    Open(slot);
  }

  void Switch() {
    current_ = (current_ + 1) % kFiles;
    Slot& slot = Current();
    s_.log("switch to " + slot.path.substr(slot.path.rfind('/') + 1));
    if (!IsOpen(slot)) {
      Reopen(slot);
      return;
    }
    Focus();
  }

  // ---- split windows ----

  // Window > Split from the menu: one pane splits in the middle, two go
  // back to the one the user works in.
  void SplitCommand() {
    s_.log("window split");
    FwChildFrame* frame = Frame();
    if (View() == nullptr || frame == nullptr) return;
    const int rows = frame->RowCount();
    const FwView* active = frame->ActiveView();
    QMenu* window = main_->WindowMenu();
    emit window->aboutToShow();
    for (QAction* a : window->actions())
      if (a->data().toInt() == ID_WINDOW_SPLIT && a->isEnabled()) a->trigger();
    EXPECT_EQ(frame->RowCount(), 3 - rows) << "Split did not split or unsplit";
    if (rows == 2) {
      EXPECT_EQ(frame->View(0), active) << "Split again did not keep the pane worked in";
    }
  }

  // The split box dragged down and let go somewhere in the window (near an
  // edge it does nothing), now and then with Escape on the way.
  void DragSplitBox() {
    FwChildFrame* frame = Frame();
    CEditorView* v = frame != nullptr ? dynamic_cast<CEditorView*>(frame->View(0)) : nullptr;
    QSplitter* rows = frame != nullptr ? frame->Splitter() : nullptr;
    const int y = s_.below(std::max(1, rows != nullptr ? rows->height() : 1));
    const bool escape = s_.chance(15);
    s_.log("drag the split box to " + std::to_string(y) + (escape ? " with Escape" : ""));
    if (v == nullptr || !v->SplitBox()->isVisible()) return;
    Fw_TestDragTo(v->SplitBox(), rows, y, escape);
    // Let go inside the window, away from its edges, it splits there.
    const bool inside = y >= FW_MIN_PANE && y <= rows->height() - rows->handleWidth() - FW_MIN_PANE;
    EXPECT_EQ(frame->RowCount(), inside && !escape ? 2 : 1) << "the split box let go at " << y;
  }

  // The bar between the panes dragged: to the top or the bottom edge (that
  // pane goes), or somewhere between.
  void DragSplitBar() {
    FwChildFrame* frame = Frame();
    QSplitter* rows = frame != nullptr ? frame->Splitter() : nullptr;
    const int where = s_.below(3);
    const int h = rows != nullptr ? rows->height() : 0;
    const int y = where == 0 ? 0 : where == 1 ? h : s_.below(std::max(1, h));
    s_.log("drag the split bar to " + std::to_string(y));
    if (rows == nullptr || frame->RowCount() != 2) return;
    Fw_TestDragTo(rows->handle(1), rows, y);
    QCoreApplication::processEvents();
    // Dragged to an edge, the pane it closed goes.
    if (where < 2) {
      EXPECT_EQ(frame->RowCount(), 1) << "the bar dragged to an edge left two panes";
    }
  }

  // A click into the other pane makes it the one the keys go to.
  void OtherPane() {
    FwChildFrame* frame = Frame();
    s_.log("click into the other pane");
    if (frame == nullptr || frame->RowCount() != 2) return;
    auto* other = dynamic_cast<CEditorView*>(frame->View(frame->ActiveView() == frame->View(0) ? 1 : 0));
    if (other == nullptr) return;
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, RandomPoint(other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ActiveView() == other; }, vtest::kEventWaitMs))
        << "the pane clicked did not become the active one";
  }

  void Split() {
    switch (s_.below(4)) {
      case 0: return SplitCommand();
      case 1: return DragSplitBox();
      case 2: return DragSplitBar();
      default: return OtherPane();
    }
  }

  // Undo everything, check the start; redo everything, check the end.
  void UndoRedoAll() {
    s_.log("undo all, redo all");
    CEditorView* v = View();
    if (v == nullptr) return;
    Slot& slot = Current();
    TextObj* t = slot.doc->GetTextObj();
    int n = 0;
    for (; n < kUndoAllCap && app_->RouteUpdate(ID_EDIT_UNDO).enabled; ++n)
      QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    // The first undo closes a group still open (typing not ended yet); with
    // the history full that pushes out its oldest group, so the start is
    // known only if the walk itself cut nothing.
    if (t->TestFlag(TextObj_TRUNCATED)) slot.start_known = false;
    if (slot.start_known) {
      EXPECT_EQ(Show(TextOf(t)), Show(slot.start)) << "undoing " << n << " step(s) did not reach the start";
    }
    for (int r = 0; r < kUndoAllCap && app_->RouteUpdate(ID_EDIT_REDO).enabled; ++r)
      QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);
    if (slot.newest_known) {
      EXPECT_EQ(Show(TextOf(t)), Show(slot.newest)) << "redoing did not reach the newest text";
    }
  }

  void Act() {
    CloseStrayDialogs();
    Focus();  // as a user clicks back into the text after a dialog
    switch (s_.below(36)) {
      case 0:
      case 1:
      case 2: return TypeAscii();
      case 3: return TypeLatin1();
      case 4:
      case 5: return TrailingBlanks();
      case 6: return Key("Tab", Qt::Key_Tab);
      case 7: return Key("Return", Qt::Key_Return);
      case 8: return s_.chance(50) ? Key("Backspace", Qt::Key_Backspace) : Key("Delete", Qt::Key_Delete);
      case 9:
      case 10: return LineDraw();
      case 11: return Attribute();
      case 12:
      case 13:
      case 14: return Move();
      case 15:
      case 16: return Mouse();
      case 17:
        return s_.chance(50) ? Key("Ctrl+X", Qt::Key_X, Qt::ControlModifier)
                             : Key("Ctrl+C", Qt::Key_C, Qt::ControlModifier);
      case 18: return Key("Ctrl+V", Qt::Key_V, Qt::ControlModifier);
      case 19: return Switch();
      case 20: return Key("Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
      case 21: return Key("Ctrl+Y", Qt::Key_Y, Qt::ControlModifier);
      case 22: return UndoRedoAll();
      case 23: return s_.chance(50) ? Find() : ReplaceAll();
      case 24: return GoToLine();
      case 25: return Key("F7", Qt::Key_F7);
      case 26: return Save();
      case 27: return ChangeOutside();
      case 28: return FileProperties();
      case 29: return TypeEuro();
      case 31:
        if (s_.chance(15)) return ServerOutside();
        return s_.chance(70) ? ServerSave() : ServerStoppedAndKilledMidSave();
      case 32: return BreakpointsDialogAcrossWrites();
      case 33:
      case 34: return Split();
      case 35:
        if (s_.chance(15)) return Recover();
        if (s_.chance(15)) return ExitCancelled();
        [[fallthrough]];
      default:
        if (s_.chance(10)) return Preview();
        return s_.chance(30) ? Close() : Key("Ctrl+A", Qt::Key_A, Qt::ControlModifier);
    }
  }

  // A dialog left open by an action (Line Draw stays open on purpose) is
  // closed now and then, as a user would.
  void CloseStrayDialogs() {
    if (s_.chance(30)) CloseDialogs();
  }

  // ---- the program server and the Breakpoints dialog ----

  // The stand-in program server over a tree holding greet.PROG, entered in
  // the server list; on the same port once it has been killed.
  void StartServer() {
    std::vector<std::string> args = {"--root", server_tree_.path()};
    if (server_port_.empty()) {
      vtest::write_file(dir_.file("greet.src"), "PRINT \"hello\"\n");
      vtest::RunResult r = vtest::run("store", {"-o", server_tree_.file("greet"), dir_.file("greet.src")});
      ASSERT_EQ(r.exit_code, 0) << r.err;
    } else {
      args.insert(args.end(), {"--port", server_port_});
    }
    // Back on its port: until the port is free again (another program may
    // hold the number for a while after the kill), as a user would start it
    // again a moment later.
    for (int tries = 1;; ++tries) {
      try {
        server_ = std::make_unique<vtest::StandIn>("progserver", args);
        break;
      } catch (const std::runtime_error& e) {
        if (server_port_.empty() || tries == kServerRestartTries) throw;
        s_.note(std::string("the port is not free yet: ") + e.what());
        QTest::qWait(kServerRestartPauseMs);
      }
    }
    if (server_port_.empty()) {
      server_port_ = server_->service();
      Test_ListServer("127.0.0.1", server_port_);
    }
  }

  // The server's program in its window, null while closed.
  CProgDoc* OpenServerDoc() const { return CProgDoc::FindByPath(kServerProgram); }

  // Opens it when closed (as after a close) and gives its view the focus.
  CEditorView* ServerView() {
    CProgDoc* doc = OpenServerDoc();
    if (doc == nullptr) {
      s_.note("open " + std::string(kServerProgram));
      // Opened again, the window holds what another program stored.
      server_outside_.clear();
      if (!Shell_Neighbours().program->OpenFile(kServerProgram, CfgFileMode_Auto)) return nullptr;
      doc = OpenServerDoc();
    }
    if (doc == nullptr || doc->Views().empty()) return nullptr;
    doc->ActivateView();
    QCoreApplication::processEvents();
    // As a user clicks into its window: keys reach it while the main
    // window is active.
    if (QApplication::activeWindow() != main_) {
      main_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(main_)) << "the main window does not become active";
    }
    auto* v = dynamic_cast<CEditorView*>(doc->Views()[0]);
    if (v != nullptr) {
      v->setFocus();
      EXPECT_TRUE(QTest::qWaitFor([v] { return v->hasFocus(); }, vtest::kEventWaitMs)) << "the view takes no focus";
    }
    return v;
  }

  // A statement on a new last line of the server's program.
  void TypeIntoServerProgram(CEditorView* v) {
    QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Return);
    for (char ch : std::string(kStatements[s_.below(std::size(kStatements))])) {
      const auto c = static_cast<unsigned char>(ch);
      const QString typed(QChar(static_cast<char16_t>(c)));
      const auto key = c < 0x80 ? static_cast<Qt::Key>(QChar(c).toUpper().unicode()) : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Press, v, key, typed, Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, v, key, typed, Qt::NoModifier);
    }
  }

  // Types into the server's program and saves it while the server is up:
  // unless a question was answered, the program is saved and the server
  // holds what the window lists.
  void ServerSave() {
    s_.log("edit and save the server's program");
    CEditorView* v = ServerView();
    if (v == nullptr) return;
    TypeIntoServerProgram(v);
    const size_t boxes = sink_.boxes.size();
    QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    CheckServerOutside(boxes);
    CProgDoc* doc = OpenServerDoc();
    if (doc == nullptr || sink_.boxes.size() != boxes) return;
    EXPECT_FALSE(doc->IsModified()) << "a save to a server that answers left the program modified";
    vtest::RunResult listed = vtest::run("list", {server_tree_.file("greet.PROG")});
    EXPECT_EQ(Show(AsListed(TextOf(doc->GetTextObj()))), Show(AsListed(ListedLines(listed.out))))
        << "the server holds another program than the window";
  }

  // Another program stores a program over the server's file meanwhile.
  void ServerOutside() {
    s_.log("another program stores over the server's program");
    // The version the window holds, unless an earlier store is pending.
    if (server_outside_.empty()) server_held_ = DirUtil_FileStamp(kServerProgram);
    vtest::write_file(dir_.file("other.src"), "PRINT \"from elsewhere\"\nPRINT 2\n");
    const vtest::RunResult r = vtest::run("store", {"-o", server_tree_.file("greet"), dir_.file("other.src")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    server_outside_ = vtest::read_file(server_tree_.file("greet.PROG"));
    // The server's listing gives the size and the time in seconds: a
    // program of the same size stored within the second of the window's
    // own version looks unchanged, and no save can tell.
    const DirFileStamp now = DirUtil_FileStamp(kServerProgram);
    server_outside_alike_ =
        server_held_.known && now.known && now.size == server_held_.size && now.mtime_sec == server_held_.mtime_sec;
    if (server_outside_alike_) s_.note("the same size and second as the window's version");
  }

  // What another program stored is replaced only after the save asked and
  // the user said Yes (the boxes from `boxes` on), whether or not the link
  // could tell the file's version; No keeps the edits for a later save.
  void CheckServerOutside(size_t boxes) {
    if (server_outside_.empty()) return;
    bool asked = false, yes = false;
    for (size_t i = boxes; i < sink_.boxes.size() && i < answers_.size(); ++i) {
      const std::string& text = sink_.boxes[i].text;
      if (text.find(kServerProgram) == std::string::npos || text.find("changed since it was read") == std::string::npos)
        continue;
      asked = true;
      yes = answers_[i] == SHELL_IDYES;
    }
    if (asked) s_.note(std::string("asked before replacing what another program stored: ") + (yes ? "Yes" : "No"));
    if (vtest::read_file(server_tree_.file("greet.PROG")) == server_outside_) {
      if (asked && !yes && OpenServerDoc() != nullptr) {
        EXPECT_TRUE(OpenServerDoc()->IsModified()) << "No to replacing what another program stored lost the edits";
      }
      return;
    }
    EXPECT_TRUE((asked && yes) || server_outside_alike_) << "the program another program stored was replaced unasked";
    server_outside_.clear();
  }

  // The lines of `list`'s output without their line numbers.
  static Lines ListedLines(const std::string& out) {
    Lines lines;
    size_t at = 0;
    for (size_t nl; at < out.size(); at = nl + 1) {
      nl = out.find('\n', at);
      if (nl == std::string::npos) nl = out.size();
      const std::string line = out.substr(at, nl - at);
      const size_t text = line.find_first_not_of("0123456789");
      lines.push_back(text == std::string::npos ? std::string() : line.substr(text));
    }
    return lines;
  }

  // The server stops answering in the middle of a save and is killed: one
  // box names the failure, however long it stays up (a box that runs the
  // event loop, as a modal box does); the edit and the " *" stay; a server
  // comes back on the port.
  void ServerStoppedAndKilledMidSave() {
    s_.log("server stopped and killed mid-save");
    CEditorView* v = ServerView();
    if (v == nullptr) return;
    TypeIntoServerProgram(v);
    const bool modified = OpenServerDoc() != nullptr && OpenServerDoc()->IsModified();
    // The connection is open and logged in (the greeting and the login are
    // read without the event loop, which the stop below would hold for the
    // whole start-up wait).
    DirUtil_FileExists(kServerProgram);
    const size_t boxes = sink_.boxes.size();
    server_->signal(SIGSTOP);
    QObject scope;
    QTimer::singleShot(300, &scope, [this] { server_->signal(SIGKILL); });
    modal_boxes_ = true;
    QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    modal_boxes_ = false;
    size_t failures = 0;
    for (size_t i = boxes; i < sink_.boxes.size(); ++i) failures += sink_.boxes[i].caption == "General Failure";
    CProgDoc* doc = OpenServerDoc();
    EXPECT_LE(failures, 1u) << "the failure was told more than once";
    if (doc != nullptr && modified) {
      EXPECT_TRUE(doc->IsModified()) << "a save the server never answered left the program clean: "
                                     << (Shell_StatusBar() ? Shell_StatusBar()->Model().Message() : std::string())
                                     << "\n"
                                     << server_->log();
      const std::string title = doc->Frames().at(0)->windowTitle().toStdString();
      EXPECT_TRUE(title.ends_with(" *")) << title;
    }
    server_.reset();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    s_.note("a server is back on the port");
  }

  // The rows of the Breakpoints dialog: each a breakpoint of the list.
  void CheckRows(CBreakpointsDlg* dlg) {
    for (int row = 0; row < dlg->List()->GetItemCount(); ++row) {
      const void* record = dlg->List()->GetItemInfo(row);
      bool listed = false;
      app_->Breakpoints().ForEach([&](const CfgBreakpoint& bp) { listed = listed || &bp == record; });
      ASSERT_TRUE(listed) << "row " << row << " shows a breakpoint that is gone";
    }
  }

  // Breakpoints on random lines of the program (F9), then the Breakpoints
  // dialog, left open while the settings are written between removals and
  // changes of the marks.
  void BreakpointsDialogAcrossWrites() {
    s_.log("breakpoints dialog across settings writes");
    current_ = kFiles - 1;
    Slot& slot = Current();
    if (!IsOpen(slot)) {
      ASSERT_NO_FATAL_FAILURE(Reopen(slot));
    }
    Focus();
    CEditorView* v = View();
    if (v == nullptr) return;
    TextObj* text = slot.doc->GetTextObj();
    for (int i = s_.between(1, 4); i > 0; --i) {
      v->Model().PlaceCaret(static_cast<uint32_t>(s_.below(static_cast<int>(text->LineCount()))), 0);
      QTest::keyClick(v, Qt::Key_F9);
    }
    std::vector<int> steps;
    for (int i = s_.between(1, 6); i > 0; --i) steps.push_back(s_.below(4));
    bool seen = false;
    QTimer poll;
    poll.setInterval(kPreviewPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dlg = dynamic_cast<CBreakpointsDlg*>(QApplication::activeModalWidget());
      if (dlg == nullptr) return;
      poll.stop();
      seen = true;
      for (int step : steps) {
        CBreakpointList* list = dlg->List();
        switch (step) {
          case 0:
            s_.note("remove a row");
            if (list->GetItemCount() > 0) {
              list->clearSelection();
              list->topLevelItem(s_.below(list->GetItemCount()))->setSelected(true);
              dlg->OnRemove();
            }
            break;
          case 1:
          case 2:
            s_.note("settings written");
            app_->SaveChangedSettings();
            break;
          default:
            s_.note("a mark leaves its line, the settings are written");
            text->ClearMarks(TextLine_BREAKPOINT);
            app_->Breakpoints().SetModified(true);
            app_->SaveChangedSettings();
            break;
        }
        CheckRows(dlg);
      }
      dlg->reject();
    });
    poll.start();
    app_->RouteCommand(ID_EDIT_BREAKPOINTS);
    poll.stop();
    EXPECT_TRUE(seen) << "the Breakpoints dialog did not open";
  }

  // ---- what must hold ----

  void Check() {
    if (CProgDoc* doc = OpenServerDoc()) {
      ASSERT_EQ(doc->GetTextObj()->CheckChain(), "");
    }
    for (Slot& slot : slots_) {
      if (!IsOpen(slot)) continue;
      TextObj* t = slot.doc->GetTextObj();
      ASSERT_GE(t->LineCount(), 1u);
      ASSERT_EQ(t->CheckChain(), "");
      ASSERT_NO_FATAL_FAILURE(CheckPanes(slot));
      for (FwView* fv : slot.doc->Views()) {
        auto* v = dynamic_cast<CEditorView*>(fv);
        ASSERT_NE(v, nullptr);
        EditorModel& m = v->Model();
        // Every pane shows the text as it is now: its scroll range is the
        // text's rows.
        if (v->isVisible()) {
          ASSERT_EQ(m.RowExtent(), m.TotalRows()) << "a pane's scroll range missed a change";
          ASSERT_EQ(v->VerticalBar()->maximum(),
                    std::max(0, static_cast<int>(m.RowExtent()) - static_cast<int>(m.VisibleRows())));
        }
        ASSERT_LT(m.CaretLine(), t->LineCount()) << "caret below the last line";
        ASSERT_LE(m.CaretCol(), t->Line(m.CaretLine())->Columns()) << "caret past the end of its line";
        if (m.SelectionActive()) {
          ASSERT_LT(m.AnchorLine(), t->LineCount()) << "selection anchor below the last line";
          ASSERT_LT(m.SelLine(), t->LineCount()) << "selection end below the last line";
          ASSERT_LE(m.AnchorCol(), t->Line(m.AnchorLine())->Columns()) << "selection anchor past its line";
          ASSERT_LE(m.SelCol(), t->Line(m.SelLine())->Columns()) << "selection end past its line";
        }
      }
    }
    NoteHistory();
  }

  // A window holds one or two panes, each a view of its document and none
  // left over; the split box shows while there is one; the active pane is
  // one of them.
  void CheckPanes(const Slot& slot) {
    size_t panes = 0;
    for (FwChildFrame* frame : slot.doc->Frames()) {
      ASSERT_GE(frame->RowCount(), 1);
      ASSERT_LE(frame->RowCount(), 2);
      panes += static_cast<size_t>(frame->RowCount());
      const FwView* active = frame->ActiveView();
      ASSERT_TRUE(active == frame->View(0) || active == frame->View(1)) << "the active pane is not in its window";
      for (int r = 0; r < frame->RowCount(); ++r) {
        auto* v = dynamic_cast<CEditorView*>(frame->View(r));
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->Document(), slot.doc);
        ASSERT_EQ(v->SplitBox()->isVisible(), frame->RowCount() == 1 && r == 0 && v->isVisible())
            << "the split box in row " << r << " of " << frame->RowCount();
      }
    }
    ASSERT_EQ(slot.doc->Views().size(), panes) << "a pane left the window but not the document";
  }

  // Where each open text's history starts and ends, as far as it shows now.
  void NoteHistory() {
    for (Slot& slot : slots_) {
      if (!IsOpen(slot)) continue;
      TextObj* t = slot.doc->GetTextObj();
      // Where the undo history starts: an empty history starts here; one
      // that reached its size limit has lost its oldest steps.
      if (!t->CanUndo()) {
        slot.start = TextOf(t);
        slot.start_known = true;
      } else if (t->TestFlag(TextObj_TRUNCATED)) {
        slot.start_known = false;
      }
      // Where it ends: with nothing to redo, here (the redo list holds only
      // undone steps, so it is never cut).
      if (!t->CanRedo()) {
        slot.newest = TextOf(t);
        slot.newest_known = true;
      }
    }
  }

  vtest::Session& s_;
  vtest::TempDir dir_;
  RecordingSink sink_;
  // The documents' sheets and the password dialogs show the shell's pages.
  AppSheetPages settings_pages_ = [] {
    AppSheetPages pages;
    Settings_AddShellPages(pages);
    return pages;
  }();
  std::unique_ptr<CYqApp> app_;
  CMainFrame* main_ = nullptr;
  Slot slots_[kFiles];
  int current_ = 0;
  int recoveries_ = 0;        // copies left as after a crash
  int last_answer_ = 0;       // the last box's answer
  std::vector<int> answers_;  // the answer to each box, in the order of the sink's boxes
  // The program server: its link, the stand-in over its tree and its port.
  std::optional<SrvNet> net_;
  vtest::TempDir server_tree_;
  // What another program stored on the server (until it is replaced or
  // read again).
  std::string server_outside_;
  // The version the window held before, and whether what another program
  // stored looks the same (size and second).
  DirFileStamp server_held_;
  bool server_outside_alike_ = false;
  std::unique_ptr<vtest::StandIn> server_;
  std::string server_port_;
  // The debugger's windows (the Breakpoints dialog) over their core.
  DebugCore core_;
  std::unique_ptr<DebuggerWindows> debugger_windows_;
  // Boxes run the event loop while they are up.
  bool modal_boxes_ = false;
  int box_depth_ = 0;
};

void Drive(vtest::Session& s) {
  ProgWindowsSession session(s);
  session.Run();
}

}  // namespace

int main(int argc, char** argv) { return vtest::session_main(argc, argv, {"progwin", 300, 1, 4}, Drive); }
