// Random designer sessions: the environment started in-process with both
// dialog plug-ins, an example dialog opened in the designer, and a user
// played by the session's random numbers: presses, moves and releases with
// any modifiers (undo and redo also while the button is held and during a
// drag), handle drags on the dialog and on containers with children, drops
// and picks from the palette, the status bar's coordinate fields, grid edits
// with good and bad values, Delete, Select All, a second window on the
// dialog, saves, a whole dialog deleted, a second file whose window takes
// the focus while the grid is open, grid edits made with the keyboard
// alone, the environment ended with changes and the dialog recovered from
// its auto-save copy, a FORM file imported beside a hand-written dialog of
// its name and saved, another program writing the dialog's file meanwhile,
// and Exit answered at random until one of its questions gets Cancel; a
// third of the sessions work on a dialog of the stand-in program server.
// The boxes are answered at random.
//
// After every action: every object lies inside its container. After a save
// the file loads back to the model the designer holds, and undoing to the
// start (at random points and at the end) gives the dialog as it was opened,
// redoing to the end the dialog as it was. A recovered dialog is the one
// the environment ended with, under its own name; a file another program
// wrote is replaced only once the user said so; Exit stopped by Cancel
// leaves the environment and every dialog answered No modified; an import's save asks
// before it replaces the hand-written file, which No keeps; Object
// Properties puts the keys into the grid, and Ctrl+Tab leads back. A file that holds another
// dialog stays open when one is deleted; a text typed into the grid is
// taken whole or refused; what is typed into the grid while the second
// file's window has the focus leaves the first file alone.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "platform/registry.h"
#include "session.h"
#include "standin.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/view/progdocwin.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/server/srvnet.h"
#include "workbench/server/tests/serverentry.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/dialogs/dlghost/dlgdump.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_defcopy.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/dialogs/editing/dlg_propitem.h"
#include "workbench/dialogs/editing/dlg_proprows.h"
#include "workbench/dialogs/view/dlgctrlwnd.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgdragdata.h"
#include "workbench/dialogs/view/dlgeditview.h"
#include "workbench/dialogs/view/dlgpalette.h"
#include "workbench/dialogs/view/dlgpropview.h"
#include "workbench/dialogs/view/dlgshellplug.h"
#include "workbench/dialogs/view/dlgtracker.h"
#include "workbench/dialogs/view/dlgwininstall.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/tests/fwtest.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/neighbours.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// The example dialogs and which plug-in reads each.
struct Example {
  const char* file;
  const char* plugin;
  const char* module;
};
const Example kExamples[] = {{"sample.idm", "plugpane", PLUGPANE_MODULE}, {"sample.dlg", "plugtext", PLUGTEXT_MODULE}};
// Files an example needs beside it.
const char* const kBesides[] = {"sizes.dlg"};

// The CI run: seeds 1 to kSeeds, kActions actions each.
constexpr int kActions = 150;
constexpr int kSeeds = 12;

// How far the undo history is walked back before the check gives up (the
// history of a session is far shorter).
constexpr int kUndoWalkLimit = 5000;

// A failed check of the environment ends the seed with what it was.
[[noreturn]] void FailedCheck(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "failed check: %s (%s:%d)\n", expr, file ? file : "", line);
  std::fflush(stderr);
  std::abort();
}

// Answers every box with one of the buttons it offers, at random.
class RandomSink : public ShellSink {
 public:
  explicit RandomSink(vtest::Session& s) : s_(s) { previous_ = Shell_SetSink(this); }
  ~RandomSink() override { Shell_SetSink(previous_); }
  // From now on every question is answered No (the end of a session).
  void AnswerNo() { no_ = true; }

  int message_box(void*, const char*, const char* text, unsigned style) override {
    if (no_) return (style & SHELL_MB_BUTTONS) == SHELL_MB_OK ? SHELL_IDOK : SHELL_IDNO;
    int answer = SHELL_IDOK;
    if (first && (answer = first(text ? text : "")) != 0) {
      asked.push_back({text ? text : "", answer});
      return answer;
    }
    answer = SHELL_IDOK;
    switch (style & SHELL_MB_BUTTONS) {
      case SHELL_MB_YESNO: answer = s_.chance(50) ? SHELL_IDYES : SHELL_IDNO; break;
      case SHELL_MB_YESNOCANCEL: {
        const int pick = s_.below(3);
        answer = pick == 0 ? SHELL_IDYES : pick == 1 ? SHELL_IDNO : SHELL_IDCANCEL;
        break;
      }
      case SHELL_MB_OKCANCEL: answer = s_.chance(50) ? SHELL_IDOK : SHELL_IDCANCEL; break;
      default: break;
    }
    const char* names[] = {"", "OK", "Cancel", "", "", "", "Yes", "No"};
    s_.note("box " + vtest::Session::quoted(text ? text : "") + ": " +
            (answer >= 0 && answer < 8 ? names[answer] : std::to_string(answer)));
    asked.push_back({text ? text : "", answer});
    if (answer == SHELL_IDYES && text && std::strstr(text, "changed since it was read")) ++overwrites;
    return answer;
  }
  // When set, answers a box first (0: the box is answered at random).
  std::function<int(const std::string& text)> first;
  // How often the user let a save overwrite a file another program changed.
  int overwrites = 0;
  // The boxes shown, with their answers.
  struct Asked {
    std::string text;
    int answer;
  };
  std::vector<Asked> asked;
  void debug_output(const char*) override {}
  bool open_text_file(const char*) override { return false; }
  void end_process(int code) override {
    std::fprintf(stderr, "the environment ended itself (%d)\n", code);
    std::abort();
  }

 private:
  vtest::Session& s_;
  ShellSink* previous_ = nullptr;
  bool no_ = false;
};

// Flags of a dialog that are not part of it: the palette has listed it, the
// history was cut or is being replayed.
constexpr uint32_t kRuntimeRootFlags = 0x80 | F_UNDO_TRUNCATED | F_UNDO_BUSY;
// Flags of an object that its windows set: geometry properties in use and
// taken, the selection's rectangle, the control window, shown, the check
// box's state, and the template roles a load gives every object (bits
// 16 to 21) but an object made from the palette does not have.
constexpr uint32_t kWindowObjectFlags = 0x3F0u | DLG_F_SEL_TOOK_RECT | DLG_F_GEOMETRY_TAKEN | DLG_F_GUI_APPLIED |
                                        DLG_F_SHOWN | DLG_F_CHECK | DLG_F_CHECK_INDETERMINATE | 0x3F0000u;

// Cuts " key=..." (up to the next blank or "]") out of a dump line.
void Cut(std::string& l, const char* key) {
  for (size_t at = l.find(key); at != std::string::npos; at = l.find(key, at)) {
    size_t end = at + std::strlen(key);
    while (end < l.size() && l[end] != ' ' && l[end] != ']') ++end;
    l.erase(at, end - at);
  }
}

// The number after "key=" in a dump line (hexadecimal after "0x"), or -1.
long long Field(const std::string& l, const char* key, size_t* at = nullptr) {
  const size_t p = l.find(key);
  if (p == std::string::npos) return -1;
  if (at) *at = p;
  const size_t len = std::strlen(key);
  const bool hex = len >= 2 && key[len - 2] == '0' && key[len - 1] == 'x';
  return std::strtoll(l.c_str() + p + len, nullptr, hex ? 16 : 10);
}

// A dump of the model without what a save rewrites by itself: the source
// line numbers of objects, values and kept lines. Across a load (`loaded`)
// also without what the windows set on the objects, and with the serial of
// a named constant given as its name (a load numbers them afresh).
std::string Canonical(CDlgEditDoc& doc, bool loaded = false) {
  std::vector<std::string> lines;
  {
    std::istringstream in(DlgDump_Document(doc));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // The named constants by serial; the fonts' ids in the order of the font
  // table (a load gives them ids of its own); the constant groups that name
  // fonts.
  std::map<long long, std::string> names;
  std::map<long long, int> font_order;
  for (const std::string& l : lines)
    if (l.rfind("font id=", 0) == 0) font_order.emplace(Field(l, "font id="), static_cast<int>(font_order.size()) + 1);
  std::map<long long, bool> font_groups;
  for (const std::string& l : lines)
    if (l.rfind("const ", 0) == 0) {
      const size_t name = l.find(' ', l.find("line="));
      names[Field(l, "serial=")] = l.substr(name + 1, l.find(" = ") - name - 1);
      const long long group = Field(l, "group=");
      const bool font = font_order.count(std::strtoll(l.c_str() + l.find(" = ") + 3, nullptr, 10)) > 0;
      font_groups[group] = font_groups.count(group) ? font_groups[group] && font : font;
    }
  auto font_ref = [&](std::string& l) {
    const size_t eq = l.find(" = ");
    const long long id = std::strtoll(l.c_str() + eq + 3, nullptr, 10);
    size_t end = eq + 3;
    while (end < l.size() && l[end] != ' ') ++end;
    const auto it = font_order.find(id);
    l.replace(eq + 3, end - eq - 3,
              it == font_order.end() ? "font?" + std::to_string(id) : "font#" + std::to_string(it->second));
  };
  std::string out;
  char head[64];
  std::snprintf(head, sizeof head, "dialog flags=0x%x", doc.Root().Flags() & ~kRuntimeRootFlags);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i == 0) l = head + l.substr(l.find(' ', std::strlen("dialog ")));
    // Whether the palette shows an object's entry expanded, and whether a
    // plug-in's window settings were applied to it since its last stored
    // value (a note for the windows, not part of the dialog).
    if (size_t at = 0; l.find("object ") != std::string::npos && Field(l, "flags=0x", &at) >= 0) {
      char f[32];
      std::snprintf(
          f, sizeof f, "flags=0x%08llx",
          Field(l, "flags=0x") & ~(static_cast<long long>(DLG_F_EXPANDED) | static_cast<long long>(DLG_F_GUI_APPLIED)));
      l.replace(at, std::strlen("flags=0x00000000"), f);
    }
    Cut(l, " lines=");
    Cut(l, " line=");
    Cut(l, "kept line=");
    // Whether a kept line was written by the last save.
    if (l.rfind("kept ", 0) == 0) {
      size_t at = 0;
      const long long kept = Field(l, "flags=", &at);
      l.replace(at, l.find(' ', at) - at, "flags=" + std::to_string(kept & ~static_cast<long long>(KEPT_WRITTEN)));
    }
    if (loaded) {
      size_t at = 0;
      const long long flags = Field(l, "flags=0x", &at);
      if (i > 0 && flags >= 0 && l.find("object ") != std::string::npos) {
        char f[32];
        std::snprintf(f, sizeof f, "flags=0x%08llx", flags & ~static_cast<long long>(kWindowObjectFlags));
        l.replace(at, std::strlen("flags=0x00000000"), f);
      }
      // A kept line inside an object goes with it when the object goes
      // (the save writes it with its object, and the objects are compared).
      if (l.rfind("kept ", 0) == 0 && (Field(l, "flags=") & KEPT_INSIDE)) continue;
      if (l.rfind("const ", 0) == 0 && font_groups[Field(l, "group=")]) font_ref(l);
      if (l.find("  value font = ") != std::string::npos) font_ref(l);
      if (l.rfind("font id=", 0) == 0) Cut(l, "id=");
      const long long serial = Field(l, "serial=", &at);
      if (l.rfind("const ", 0) == 0) {
        Cut(l, " serial=");
      } else if (serial >= 0) {
        Cut(l, " serial=");
        l += " named " + names[serial];
      } else {
        Cut(l, " serial=");
      }
    }
    out += l + "\n";
  }
  return out;
}

// The lines in which two dumps differ ("-" only in the first, "+" only in
// the second), in order; empty when they are the same.
std::string Difference(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const std::vector<std::string> x = lines(a), y = lines(b);
  // Each changed line is shown under the object it belongs to.
  std::string out, shown;
  auto note = [&](const std::vector<std::string>& from, size_t at, const char* sign) {
    size_t k = at;
    while (k > 0 && from[k].find("object ") == std::string::npos) --k;
    if (from[k] != shown && k != at) out += "  in " + from[k] + "\n";
    shown = from[k];
    out += sign + from[at] + "\n";
  };
  size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    if (i < x.size() && j < y.size() && x[i] == y[j]) {
      ++i, ++j;
    } else if (j < y.size() && std::find(x.begin() + static_cast<long>(i), x.end(), y[j]) == x.end()) {
      note(y, j++, "+ ");
    } else if (i < x.size()) {
      note(x, i++, "- ");
    } else {
      note(y, j++, "+ ");
    }
  }
  return out;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Texts typed into the grid and the coordinate fields: numbers in and out
// of range, signs, letters, empties, long and Latin-1 texts.
std::string RandomValue(vtest::Session& s, int type) {
  switch (s.below(13)) {
    case 10: return "\"abc\" xyz";
    case 11: return "\"He said \\\"hi\\\" now\"";
    case 12: return "\"quoted whole\" ";
    case 0: return "";
    case 1: return std::to_string(s.between(-5, 5));
    case 2: return std::to_string(s.between(-100000, 100000));
    case 3: return s.chance(50) ? "99999999999999999999" : "-2147483649";
    case 4: return "12a";
    case 5: return std::string(static_cast<size_t>(s.between(250, 300)), 'x');
    case 6: return "\xe4\xf6\xfc \"quoted\" \\";
    case 7: return "0x1F";
    default:
      return type == PROP_TYPE_INT ? std::to_string(s.between(0, 400)) : "Text" + std::to_string(s.between(0, 99));
  }
}

const Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier,    Qt::NoModifier,
                                            Qt::ShiftModifier, Qt::ControlModifier,
                                            Qt::AltModifier,   Qt::ShiftModifier | Qt::ControlModifier};

std::string ModifierText(Qt::KeyboardModifiers m) {
  std::string t;
  if (m & Qt::ShiftModifier) t += "Shift+";
  if (m & Qt::ControlModifier) t += "Ctrl+";
  if (m & Qt::AltModifier) t += "Alt+";
  return t;
}

std::string PointText(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

// Types a Latin-1 text key by key; a key the keyboard has no ASCII code for
// comes as its text alone.
void TypeKeys(QWidget* w, const std::string& text) {
  for (const QChar c : QString::fromLatin1(text.c_str())) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(w, QString(c));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// The environment with the designer, one example dialog open in it, and the
// user's random actions.
class DesignerRig {
 public:
  DesignerRig(vtest::Session& s, const std::string& top) : s_(s), sink_(s), top_(top) {}

  ~DesignerRig() {
    Sys_SetAssertHandler(nullptr);
    if (held_) QTest::mouseRelease(main_, Qt::LeftButton);
    // Changes left are given up: the questions of the close are answered No.
    sink_.AnswerNo();
    for (CDlgEditDoc* d : dialogs_.Documents()) d->SetModifiedFlag(false);
    if (main_ != nullptr && main_->isVisible()) main_->close();
    if (app_) app_->ExitInstance();
    QApplication::processEvents();
    // As the program ends: the designer goes first, then the environment,
    // whose windows close the documents still open.
    if (app_) Programs_SetPluginOpener(*app_, nullptr);
    designer_.reset();
    net_.reset();
    app_.reset();
    EXPECT_TRUE(dialogs_.Documents().empty()) << "a dialog document outlives the environment";
    dialogs_.Plugins().Shutdown();
  }

  // Starts the environment and opens an example chosen by the seed.
  void Start() {
    Sys_SetAssertHandler(FailedCheck);
    fs::create_directories(top_ + "/profile");
    fs::create_directories(top_ + "/plugins");
    fs::create_directories(top_ + "/work");
    fs::create_directories(top_ + "/check");
    setenv("VARNICA_REGISTRY", (top_ + "/profile").c_str(), 1);
    reg_reset_default_store();
    for (const Example& ex : kExamples) {
      const std::string name = std::string("ide-") + ex.plugin;
      fs::copy_file(ex.module, top_ + "/plugins/" + name + ".so");
      fs::copy_file(std::string(PLUGINS_SOURCE_DIR) + "/" + ex.plugin + "/" + name + ".cfg",
                    top_ + "/plugins/" + name + ".cfg");
    }
    const Example& ex = kExamples[s_.below(2)];
    // A third of the sessions work on the stand-in program server's files.
    const bool on_server = s_.chance(33);
    const std::string work = top_ + (on_server ? "/server/work/" : "/work/");
    fs::create_directories(work);
    for (const char* f : kBesides) {
      fs::copy_file(std::string(EXAMPLES_DIR) + "/" + f, work + f);
      fs::copy_file(std::string(EXAMPLES_DIR) + "/" + f, top_ + "/check/" + f);
    }
    path_ = on_server ? std::string("localhost://work/") + ex.file : work + ex.file;
    fs::copy_file(std::string(EXAMPLES_DIR) + "/" + ex.file, work + ex.file);
    s_.log(std::string("open ") + path_);
    Fw_TestQApp();
    app_ = std::make_unique<CYqApp>();
    if (on_server) {
      server_ = std::make_unique<vtest::StandIn>("progserver", std::vector<std::string>{"--root", top_ + "/server"});
      Test_ListServer("localhost", server_->service());
      net_ = std::make_unique<SrvNet>(Shell_Neighbours(*app_));
    }
    // The program documents' room: File Open and the command line reach
    // the designer through it.
    Programs_Install(*app_);
    designer_ = Designer_Install(*app_, dialogs_, top_ + "/plugins");
    Programs_SetPluginOpener(*app_, [this](const std::string& path) { return designer_->OpenClaimedFile(path); });
    ASSERT_TRUE(app_->InitInstance({"-nologo"}));
    // The copies of the run go into a folder of its own.
    app_->Config().General.AutoSaveLocation = top_ + "/copies";
    fs::create_directories(top_ + "/copies");
    main_ = app_->MainWnd();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_, vtest::kEventWaitMs));
    main_->resize(1200, 900);
    ASSERT_TRUE(designer_->OpenClaimedFile(path_));
    QApplication::processEvents();
    ASSERT_EQ(dialogs_.Documents().size(), 1u);
    doc_ = dialogs_.Documents().front();
    TakeOpened();
    CheckContainment();
  }

  // One random action of the user.
  void Act() {
    if (!DocAlive()) return Reopen();
    if (held_) return ActHeld();
    CDlgEditView* v = Current();
    if (!v) return Reopen();
    // Now and then the user goes on with what was just done: presses on
    // the object just made, or types a coordinate after a release.
    const Last last = last_;
    last_ = Last::None;
    if (last == Last::Inserted && s_.chance(40)) {
      Press(v);
      press_after_insert_ = !held_.isNull();
      return;
    }
    if (last == Last::Released && s_.chance(30)) return StatusField(v);
    switch (s_.below(35)) {
      case 33:
      case 34: return EmptyRowEntry(v);
      case 31: return Outside(v);
      case 32: return ExitCancelled(v);
      case 27:
      case 28: return KeyboardGridEdit(v);
      case 29: return Recover(v);
      case 30: return FormImport(v);
      case 24: return DeleteDialog(v);
      case 25:
      case 26: return SecondFile(v);
      case 0:
      case 1: return Click(v);
      case 2:
      case 3: return Press(v);
      case 4:
      case 5: return HandlePress(v);
      case 6: return UndoRedo(v, s_.chance(60));
      case 7: return UndoRedo(v, false);
      case 8: return PaletteDrop(v);
      case 9: return PalettePick(v);
      case 10: return PaletteDoubleClick(v);
      case 11:
      case 12: return StatusField(v);
      case 13:
      case 14: return GridEdit(v);
      case 15: return Key(v, Qt::Key_Delete, Qt::NoModifier, "Delete");
      case 16:
        return s_.chance(50) ? Key(v, Qt::Key_A, Qt::ControlModifier, "Ctrl+A")
                             : Command(ID_EDIT_SELECT_ALL, "Select All");
      case 17:
        return s_.chance(50) ? Key(v, Qt::Key_Escape, Qt::NoModifier, "Esc")
                             : Key(v, Qt::Key_V, Qt::AltModifier, "Alt+V");
      case 18: return Windows(v);
      case 19: return Save(v);
      case 20: return UndoToStart(v);
      case 21: return PaletteDrop(v);
      case 22: return PalettePick(v);
      default: return Click(v);
    }
  }

  // What must hold after every action.
  void CheckAfter() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a modal window stays open: " << modal->windowTitle().toStdString();
      modal->close();
    }
    CheckOutside();
    if (!DocAlive()) return;
    CheckContainment();
    CheckCopies();
  }

  // Another program writes the dialog's file meanwhile: a blank line added at
  // its end, which every plug-in reads past.
  void Outside(CDlgEditView* v) {
    const std::string disk = Disk(path_);
    if (!fs::exists(disk)) return Click(v);
    outside_ = Slurp(disk) + "\n";
    s_.log("another program writes " + disk);
    std::ofstream(disk, std::ios::binary) << outside_;
    outside_asked_ = sink_.overwrites;
  }

  // A file another program wrote is replaced only after the user let a
  // save overwrite it, whether or not the link can tell the file's version;
  // No to that question leaves the dialog modified. A document that read
  // the file again holds it.
  void CheckOutside() {
    bool refused = false;
    for (; outside_seen_ < sink_.asked.size(); ++outside_seen_) {
      const RandomSink::Asked& a = sink_.asked[outside_seen_];
      refused = refused || (a.answer != SHELL_IDYES && a.text.find("changed since it was read") != std::string::npos &&
                            a.text.find(path_) != std::string::npos);
    }
    if (outside_.empty()) return;
    const std::string now = Slurp(Disk(path_));
    if (now == outside_) {
      if (refused && DocAlive()) {
        EXPECT_TRUE(doc_->IsModified()) << "No to replacing the file another program wrote marked the dialog saved";
      }
      return;
    }
    EXPECT_GT(sink_.overwrites, outside_asked_) << "the file another program wrote was replaced unasked";
    outside_.clear();
  }

  // Exit while the dialog has changes, its questions answered at random
  // until one gets Cancel: the environment stays, and a document answered No
  // or Cancel keeps its changes (a later close asks again).
  void ExitCancelled(CDlgEditView* v) {
    int questions = 0;
    for (CDlgEditDoc* d : dialogs_.Documents()) questions += d->IsModified() && d->HasRootObject();
    for (CProgDoc* p : Programs_Documents()) questions += p->IsModified();
    if (!doc_->IsModified() || questions == 0) return Click(v);
    s_.log("exit, then cancel");
    const int cancel_at = s_.below(questions);
    std::vector<std::pair<std::string, int>> answered;
    sink_.first = [&](const std::string& text) {
      if (text.rfind("Save changes to ", 0) != 0) return 0;
      const int answer = static_cast<int>(answered.size()) == cancel_at ? SHELL_IDCANCEL
                         : s_.chance(50)                                ? SHELL_IDYES
                                                                        : SHELL_IDNO;
      answered.emplace_back(text, answer);
      s_.note(text + " -> " + (answer == SHELL_IDYES ? "Yes" : answer == SHELL_IDNO ? "No" : "Cancel"));
      return answer;
    };
    app_->RouteCommand(ID_APP_EXIT);
    QApplication::processEvents();
    sink_.first = nullptr;
    ASSERT_TRUE(main_->isVisible()) << "Exit went on after Cancel or a failed save";
    for (const auto& [text, answer] : answered) {
      if (answer == SHELL_IDYES) continue;
      for (CDlgEditDoc* d : dialogs_.Documents())
        if (text == "Save changes to " + d->GetDisplayName() + "?") {
          EXPECT_TRUE(d->IsModified()) << "Exit's question marked " << d->GetDisplayName() << " saved";
        }
    }
    EXPECT_TRUE(DocAlive()) << "the dialog went though Exit stopped";
  }

  // Every copy of a template's child lies in an object made from that
  // template (the file writes it as lines of that object).
  void CheckCopies() {
    for (DlgAnchor* a = doc_->Root().head; a; a = a->next)
      for (DlgObject* o : Subtree(a->RootObject())) {
        if (!o->HasFlag(DLG_F_TEMPLATE_CHILD)) continue;
        const DlgObject* t = o->TemplateObject();
        const DlgObject* p = o->Parent();
        EXPECT_TRUE(t && p && p->TemplateObject() == t->Parent())
            << o->GetPath() << " (a copy of " << (t ? t->GetPath() : "nothing") << ") lies in "
            << (p ? p->GetPath() : "no object") << ", made from "
            << (p && p->TemplateObject() ? p->TemplateObject()->GetPath() : "no template");
      }
  }

  // The end of a session: the button let go, then undo to the start.
  void Finish() {
    if (held_) Release();
    if (!DocAlive()) return;
    if (CDlgEditView* v = Current()) UndoToStart(v);
  }

 private:
  bool DocAlive() const {
    for (CDlgEditDoc* d : dialogs_.Documents())
      if (d == doc_) return true;
    return false;
  }

  // The designer views of the document.
  std::vector<CDlgEditView*> Views() const {
    std::vector<CDlgEditView*> out;
    CDlgDocWin* w = DocAlive() ? CDlgDocWin::Of(doc_) : nullptr;
    if (!w) return out;
    for (FwChildFrame* f : w->Frames())
      if (auto* v = dynamic_cast<CDlgEditView*>(f->View(0)))
        if (v->Anchor()) out.push_back(v);
    return out;
  }

  // The active designer view of the document, else its first.
  CDlgEditView* Current() const {
    const std::vector<CDlgEditView*> views = Views();
    if (views.empty()) return nullptr;
    if (FwChildFrame* active = main_->ActiveChild())
      for (CDlgEditView* v : views)
        if (v->Frame() == active) return v;
    return views.front();
  }

  // The document went (its last window closed): it is opened again, as
  // saved, and that is the new start.
  void Reopen() {
    s_.log("reopen");
    if (held_) Release();
    if (!designer_->OpenClaimedFile(path_)) {
      ADD_FAILURE() << "the dialog does not open again";
      return;
    }
    QApplication::processEvents();
    if (dialogs_.Documents().empty()) {
      ADD_FAILURE() << "no document after reopening";
      return;
    }
    // A modified document that stayed open without a window (its close was
    // cancelled) is shown again with its history: it is not opened anew.
    CDlgEditDoc* const was = DocAlive() ? doc_ : nullptr;
    for (CDlgEditDoc* d : dialogs_.Documents())
      if (d != second_) doc_ = d;
    if (doc_ != was || !doc_->IsModified()) TakeOpened();
  }

  // The dialog as opened: its dump, which undoing to the start gives back.
  void TakeOpened() {
    opened_ = Canonical(*doc_);
    // Opened again, the document holds what another program wrote.
    outside_.clear();

    // A file saved with a place typed into it opens with that place; in a
    // dialog not shown yet the places are not taken until it is, so all of
    // its objects' places count as the file's.
    for (const DlgObject* o : OutsideTheirContainers()) typed_.insert(o->Id());
    unshown_.clear();
    for (DlgAnchor* a = doc_->Root().head; a; a = a->next)
      if (a->RootObject() && !a->RootObject()->HasFlag(DLG_F_GEOMETRY_TAKEN)) {
        unshown_.insert(a->RootObject()->Name());
        for (const DlgObject* o : Subtree(a->RootObject())) typed_.insert(o->Id());
      }
  }

  // An object and every object inside it.
  static std::vector<DlgObject*> Subtree(DlgObject* top) {
    std::vector<DlgObject*> out;
    std::vector<DlgObject*> stack;
    if (top) stack.push_back(top);
    while (!stack.empty()) {
      DlgObject* o = stack.back();
      stack.pop_back();
      out.push_back(o);
      for (DlgObject* c = o->GetHead(); c; c = c->Next()) stack.push_back(c);
    }
    return out;
  }

  // Every object of the view's anchor with a rectangle on its canvas.
  std::vector<DlgObject*> Objects(CDlgEditView* v) const {
    return Subtree(v->Anchor() ? v->Anchor()->RootObject() : nullptr);
  }

  static QRect RectOf(CDlgEditView* v, DlgObject* obj) {
    DlgContextBracket bracket(v->Anchor(), v->Canvas());
    return DlgQt_Rect(obj->GetCanvasRect());
  }

  // A point to press at: inside an object, on a handle of the primary
  // selection, or anywhere on the canvas.
  QPoint SomePoint(CDlgEditView* v) {
    const std::vector<DlgObject*> objs = Objects(v);
    const int way = s_.below(10);
    if (way < 6 && !objs.empty()) {
      const QRect r = RectOf(v, s_.pick(objs));
      return QPoint(r.left() + s_.between(0, std::max(0, r.width() - 1)),
                    r.top() + s_.between(0, std::max(0, r.height() - 1)));
    }
    if (way < 8)
      if (DlgObject* p = v->Canvas()->Primary())
        if (auto* t = dynamic_cast<DlgTracker*>(p->Tracker())) return t->HandleBox(s_.below(8)).center();
    const QRect c = v->CanvasRect();
    return QPoint(s_.between(c.left(), c.right()), s_.between(c.top(), c.bottom()));
  }

  QPoint Near(QPoint p) { return p + QPoint(s_.between(-60, 60), s_.between(-40, 40)); }

  // A double-click as the mouse gives it: press, release, the second press
  // (QTest's double-click alone is that second press, with no release, and
  // leaves the window in the middle of a gesture no user makes).
  static void DoubleClick(QWidget* w, Qt::KeyboardModifiers m, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, m, at);
    QTest::mouseDClick(w, Qt::LeftButton, m, at);
    QTest::mouseRelease(w, Qt::LeftButton, m, at);
  }

  void Click(CDlgEditView* v) {
    const QPoint at = SomePoint(v);
    const Qt::KeyboardModifiers m =
        s_.pick(std::vector<Qt::KeyboardModifiers>(std::begin(kModifiers), std::end(kModifiers)));
    if (s_.chance(15)) {
      s_.log("double-click " + ModifierText(m) + PointText(at));
      DoubleClick(v, m, at);
    } else {
      s_.log("click " + ModifierText(m) + PointText(at));
      QTest::mouseClick(v, Qt::LeftButton, m, at);
    }
    QApplication::processEvents();
  }

  void PressAt(CDlgEditView* v, QPoint at, const char* what) {
    const Qt::KeyboardModifiers m =
        s_.pick(std::vector<Qt::KeyboardModifiers>(std::begin(kModifiers), std::end(kModifiers)));
    s_.log(std::string(what) + " " + ModifierText(m) + PointText(at));
    QTest::mousePress(v, Qt::LeftButton, m, at);
    held_ = v;
    held_at_ = at;
    held_keys_ = m;
  }

  // A press on an object (or anywhere): a drag, a band or a click follows.
  void Press(CDlgEditView* v) {
    // Mostly on a selected object, so that a drag starts.
    if (DlgObject* p = v->Canvas()->Primary(); p && s_.chance(60)) {
      const QRect r = RectOf(v, p);
      return PressAt(v, r.center(), "press on the selection");
    }
    PressAt(v, SomePoint(v), "press");
  }

  // A press on a handle of an object selected first: the dialog itself or
  // a container with children, or any object.
  void HandlePress(CDlgEditView* v) {
    const std::vector<DlgObject*> objs = Objects(v);
    if (objs.empty()) return Click(v);
    std::vector<DlgObject*> holders;
    for (DlgObject* o : objs)
      if (o->GetHead()) holders.push_back(o);
    DlgObject* target = !holders.empty() && s_.chance(70) ? s_.pick(holders) : s_.pick(objs);
    s_.log("select " + target->GetPath());
    v->Canvas()->SelectObject(target);
    QApplication::processEvents();
    auto* t = dynamic_cast<DlgTracker*>(target->Tracker());
    if (!t) return;
    // A root shows only its right, bottom and bottom-right handles.
    const int handle = target->Parent()
                           ? s_.below(8)
                           : s_.pick(std::vector<int>{DLG_HANDLE_RIGHT, DLG_HANDLE_BOTTOM, DLG_HANDLE_BOTTOM_RIGHT});
    PressAt(v, t->HandleBox(handle).center(), ("press on handle " + std::to_string(handle)).c_str());
  }

  // While the button is held: moves, the release, undo and redo, keys and
  // the coordinate fields.
  void ActHeld() {
    if (!held_) {
      s_.log("release (the window went)");
      QTest::mouseRelease(main_, Qt::LeftButton);
      held_.clear();
      return;
    }
    CDlgEditView* v = held_.data();
    if (std::exchange(press_after_insert_, false) && s_.chance(30)) return UndoRedo(v, true);
    switch (s_.below(13)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const QPoint to = Near(held_at_);
        s_.log("move " + PointText(to));
        QTest::mouseMove(v, to);
        held_at_ = to;
        break;
      }
      case 4:
      case 5: return UndoRedo(v, true);
      case 6: return UndoRedo(v, false);
      case 7: return Key(v, Qt::Key_Escape, Qt::NoModifier, "Esc");
      case 8: return StatusField(v);
      case 9: return Key(v, Qt::Key_Delete, Qt::NoModifier, "Delete");
      default: return Release();
    }
    QApplication::processEvents();
  }

  void Release() {
    s_.log("release " + PointText(held_at_));
    if (held_)
      QTest::mouseRelease(held_.data(), Qt::LeftButton, held_keys_, held_at_);
    else
      QTest::mouseRelease(main_, Qt::LeftButton);
    held_.clear();
    press_after_insert_ = false;
    last_ = Last::Released;
    QApplication::processEvents();
  }

  void Key(CDlgEditView* v, Qt::Key key, Qt::KeyboardModifiers m, const char* what) {
    s_.log(std::string("key ") + what);
    v->setFocus();
    QTest::keyClick(v, key, m);
    QApplication::processEvents();
  }

  void Command(int id, const char* what) {
    s_.log(std::string("command ") + what);
    app_->Commands().Trigger(id);
    QApplication::processEvents();
  }

  // Undo or redo by key or by the menu.
  void UndoRedo(CDlgEditView* v, bool undo) {
    if (s_.chance(50))
      Key(v, undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier, undo ? "Ctrl+Z" : "Ctrl+Y");
    else
      Command(undo ? ID_EDIT_UNDO : ID_EDIT_REDO, undo ? "Undo" : "Redo");
  }

  CDlgPaletteView* OpenPalette(CDlgEditView* v) {
    v->setFocus();
    if (!designer_->Windows().Palette()) Command(ID_DLG_PALETTE, "Object Palette");
    return designer_->Windows().Palette();
  }

  // A class of the palette, or null.
  QTreeWidgetItem* PaletteItem(CDlgPaletteView* palette) {
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(palette); *it; ++it)
      if (CDlgPaletteView::ObjectOf(*it)) items.push_back(*it);
    return items.empty() ? nullptr : s_.pick(items);
  }

  // A class dragged from the palette and dropped on the canvas.
  void PaletteDrop(CDlgEditView* v) {
    CDlgPaletteView* palette = OpenPalette(v);
    QTreeWidgetItem* item = palette ? PaletteItem(palette) : nullptr;
    if (!item) return;
    DlgObject* tmpl = CDlgPaletteView::ObjectOf(item);
    const QPoint at = SomePoint(v);
    const Qt::KeyboardModifiers m = s_.chance(70) ? Qt::NoModifier : Qt::AltModifier;
    s_.log("drop " + item->text(0).toStdString() + " " + ModifierText(m) + PointText(at));
    std::unique_ptr<QMimeData> data(DlgDragData_Encode(tmpl));
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, m);
    QApplication::sendEvent(v, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, m);
    QApplication::sendEvent(v, &move);
    if (move.isAccepted() || s_.chance(30)) {
      QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, m);
      QApplication::sendEvent(v, &drop);
    }
    QApplication::processEvents();
    last_ = Last::Inserted;
  }

  // A class picked in the palette, then a press into the dialog.
  void PalettePick(CDlgEditView* v) {
    CDlgPaletteView* palette = OpenPalette(v);
    QTreeWidgetItem* item = palette ? PaletteItem(palette) : nullptr;
    if (!item) return;
    s_.log("pick " + item->text(0).toStdString());
    DlgPick_Set(CDlgPaletteView::ObjectOf(item));
    Click(v);
    last_ = Last::Inserted;
  }

  void PaletteDoubleClick(CDlgEditView* v) {
    CDlgPaletteView* palette = OpenPalette(v);
    QTreeWidgetItem* item = palette ? PaletteItem(palette) : nullptr;
    if (!item) return;
    s_.log("double-click in the palette " + item->text(0).toStdString());
    palette->scrollToItem(item);
    DoubleClick(palette->viewport(), Qt::NoModifier, palette->visualItemRect(item).center());
    QApplication::processEvents();
  }

  // A value typed into X, Y, Width or Height of the status bar.
  void StatusField(CDlgEditView* v) {
    CYqStatusBar* bar = Shell_StatusBar();
    if (!bar) return;
    main_->OnIdleUpdate();
    const int panes[] = {SP_X, SP_Y, SP_WIDTH, SP_HEIGHT};
    const int pane = panes[s_.below(4)];
    QLineEdit* field = bar->Field(pane);
    if (!field || !field->isEnabled() || !bar->Model().IsActive(pane)) {
      s_.log("status field (none)");
      return;
    }
    const std::string text = RandomValue(s_, PROP_TYPE_INT);
    const bool enter = s_.chance(85);
    // Typed key by key (the field refuses some characters on the way) or
    // pasted whole.
    const bool keys = s_.chance(40);
    s_.log("status field " + std::to_string(pane) + " " + vtest::Session::quoted(text) + (keys ? " typed" : "") +
           (enter ? " Enter" : " Esc"));
    // The bar edits the primary object of the active window, which an undo
    // just before may have made another one than the window acted in.
    CDlgEditView* active = Current();
    if (DlgObject* p = (active ? active : v)->Canvas()->Primary()) typed_.insert(p->Id());
    field->setFocus();
    if (keys) {
      field->selectAll();
      TypeKeys(field, text);
    } else {
      field->setText(QString::fromLatin1(text.c_str()));
    }
    QTest::keyClick(field, enter ? Qt::Key_Return : Qt::Key_Escape);
    QApplication::processEvents();
  }

  // The grid on the primary object: a row edited with a good or bad value,
  // taken with Enter, dropped with Esc, or left by a click on the canvas.
  void GridEdit(CDlgEditView* v) {
    if (!v->Canvas()->Primary()) return Click(v);
    v->setFocus();
    Command(ID_DLG_EDIT_PROPERTIES, "Edit Properties");
    CDlgPropView* grid = designer_->Windows().Grid();
    if (!grid) return;
    for (int r = 0; r < grid->Rows().Count(); ++r)
      if (grid->Rows().IsGroupRow(r) && !grid->Rows().IsExpanded(r) && s_.chance(70)) grid->Rows().Expand(r, true);
    std::vector<int> rows;
    for (int r = 0; r < grid->Rows().Count(); ++r)
      if (!grid->Rows().IsGroupRow(r)) rows.push_back(r);
    if (rows.empty()) return;
    const int row = s_.pick(rows);
    // A copy: taking or dropping the edit refills the grid, and its rows
    // with their definitions go.
    const DlgDefCopy held(grid->Rows().Row(row)->PropDef());
    const prop_def* def = held.Get();
    const int type = def ? def->type : PROP_TYPE_ANY;
    if (def && def->native >= PROP_NATIVE_XLEFT && def->native <= PROP_NATIVE_HEIGHT)
      typed_.insert(grid->Object()->Id());
    // A text typed into an object whose width follows its text sizes it as
    // a typed width does (a long label reaches past its dialog).
    const uint32_t edited = grid->Object()->Id();
    const int32_t width_before = grid->Object()->Rect().Width();
    s_.log("grid row " + std::to_string(row) + " " + (def && def->name ? def->name : "?"));
    grid->SelectRow(row);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    const int end = s_.below(10);
    if (QComboBox* combo = grid->ComboBox()) {
      if (combo->count() > 0 && s_.chance(70)) {
        const int index = s_.below(combo->count());
        s_.note("choose " + std::to_string(index));
        combo->setCurrentIndex(index);
      } else if (combo->isEditable()) {
        const std::string text = RandomValue(s_, type);
        s_.note("type " + vtest::Session::quoted(text));
        combo->setEditText(QString::fromLatin1(text.c_str()));
      }
      EndEdit(v, combo, end);
    } else if (QLineEdit* edit = grid->EditBox()) {
      const std::string text = RandomValue(s_, type);
      s_.note("type " + vtest::Session::quoted(text));
      edit->setText(QString::fromLatin1(text.c_str()));
      const std::string before = OwnText(grid->Object(), def);
      EndEdit(v, edit, end);
      QApplication::processEvents();
      CheckTakenWhole(edited, def, text, before);
    }
    QApplication::processEvents();
    if (DocAlive())
      if (DlgObject* obj = DlgDoc_FindObjectById(doc_, edited); obj && obj->Rect().Width() != width_before)
        typed_.insert(edited);
  }

  // A list row the object holds no value of (a font or colour it
  // inherits, shown empty), by keys: Enter opens the list with no entry
  // chosen; then Enter (refused as no value: the object and the modified
  // flag stay), Esc (nothing changes), or the first letters of an entry's
  // name typed into the closed list and Enter (that entry is stored, or
  // what an editable list holds).
  void EmptyRowEntry(CDlgEditView* v) {
    if (!v->Canvas()->Primary()) return Click(v);
    v->setFocus();
    Command(ID_DLG_EDIT_PROPERTIES, "Edit Properties");
    CDlgPropView* grid = designer_->Windows().Grid();
    if (!grid || !grid->Object() || !DocAlive()) return;
    DlgPropRows& rows = grid->Rows();
    for (int r = 0; r < rows.Count(); ++r)
      if (rows.IsGroupRow(r) && !rows.IsExpanded(r)) rows.Expand(r, true);
    std::vector<int> empty;
    for (int r = 0; r < rows.Count(); ++r) {
      DlgPropItem* it = rows.Row(r);
      const prop_def* def = it->IsContainer() ? nullptr : it->PropDef();
      if (def && def->group > 0 && it->CanEdit(grid->Object()) &&
          it->GetStrValue(rows.Doc(), grid->Object(), nullptr).empty())
        empty.push_back(r);
    }
    if (empty.empty()) {
      s_.log("empty list row (none)");
      return;
    }
    const int row = s_.pick(empty);
    const DlgDefCopy held(rows.Row(row)->PropDef());
    const prop_def* def = held.Get();
    DlgObject* obj = grid->Object();
    const uint32_t edited = obj->Id();
    const std::string before = Canonical(*doc_);
    const bool modified = doc_->IsModified();
    int mark = 0;
    const std::string text_before = CDlgEditDoc::GetPropText(obj, def, &mark);
    s_.log("empty list row " + std::string(def->name ? def->name : "?") + ": Enter");
    grid->SelectRow(row);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    QComboBox* combo = grid->ComboBox();
    // A list without entries (a new dialog's) is an edit field.
    if (!combo) {
      if (QWidget* e = grid->EditBox()) QTest::keyClick(e, Qt::Key_Escape);
      return;
    }
    EXPECT_EQ(combo->currentIndex(), -1) << "an entry chosen for the empty " << def->name;
    EXPECT_EQ(combo->currentText().toStdString(), "") << def->name;
    // The list goes with the edit.
    const bool editable = combo->isEditable();
    const int way = s_.below(3);
    std::string expect;
    const std::string name = combo->count() > 0 ? combo->itemText(s_.below(combo->count())).toStdString() : "";
    if (way == 2 && !name.empty()) {
      // The first letters of an entry, as the user types them.
      std::string typed = name.substr(0, static_cast<size_t>(s_.between(1, static_cast<int>(name.size()))));
      // One letter typed again goes on to the next entry with that letter:
      // a run of it is typed once.
      if (typed.find_first_not_of(typed[0]) == std::string::npos) typed.resize(1);
      s_.note("keys " + vtest::Session::quoted(typed) + ", Enter");
      TypeKeys(combo, typed);
      QApplication::processEvents();
      EXPECT_EQ(grid->ComboBox(), combo) << "typing into the list ended the edit";
      if (editable) {
        expect = typed;
      } else {
        // The first entry whose name begins with the letters.
        for (int i = 0; i < combo->count() && expect.empty(); ++i)
          if (combo->itemText(i).startsWith(QString::fromLatin1(typed.c_str()), Qt::CaseInsensitive))
            expect = combo->itemText(i).toStdString();
        EXPECT_EQ(combo->currentText().toStdString(), expect);
      }
      QTest::keyClick(combo, Qt::Key_Return);
    } else {
      s_.note(way == 1 ? "Esc" : "Enter");
      QTest::keyClick(combo, way == 1 ? Qt::Key_Escape : Qt::Key_Return);
    }
    QApplication::processEvents();
    EXPECT_EQ(grid->ComboBox(), nullptr) << "the list stays open";
    if (!DocAlive()) return;
    DlgObject* now = DlgDoc_FindObjectById(doc_, edited);
    if (!now) return;
    mark = 0;
    const std::string text = CDlgEditDoc::GetPropText(now, def, &mark);
    // An editable list takes an empty text as a value.
    if (expect.empty() && (!editable || way == 1)) {
      EXPECT_EQ(Difference(before, Canonical(*doc_)), "") << "no value chosen, and the dialog changed";
      EXPECT_EQ(doc_->IsModified(), modified);
      EXPECT_EQ(text, text_before);
      CYqStatusBar* bar = Shell_StatusBar();
      if (way == 0 && bar) {
        EXPECT_EQ(bar->Model().Message(), "A value is required");
      }
    } else if (!expect.empty() && !editable) {
      // The value's own text (without the mark of a default).
      mark = 1;
      EXPECT_EQ(std::string(CDlgEditDoc::GetPropText(now, def, &mark)), expect)
          << "the entry typed is not the one stored";
    }
  }

  // The text an object stores itself for a plain property (not an array
  // element), or "<none>".
  static std::string OwnText(DlgObject* obj, const prop_def* def) {
    if (!obj || !def || !def->name || (def->flags & PROP_F_ARRAY)) return "<none>";
    const DlgPropValue* v = obj->Props().FindByName(def->name, def->index);
    return v && v->Val().type == VAL_TEXT && v->Val().data.text ? v->Val().data.text : "<none>";
  }

  // A quoted text typed into the grid is stored whole (what stands inside
  // the quotes) or refused: nothing after its closing quote is dropped.
  void CheckTakenWhole(uint32_t edited, const prop_def* def, const std::string& typed, const std::string& before) {
    if (!DocAlive() || typed.empty() || typed[0] != '"') return;
    DlgObject* obj = DlgDoc_FindObjectById(doc_, edited);
    const std::string after = OwnText(obj, def);
    if (after == before || after == "<none>") return;
    const size_t close = typed.find('"', 1);
    const bool whole = close != std::string::npos && typed.find_first_not_of(" \t", close + 1) == std::string::npos;
    EXPECT_TRUE(whole && after == typed.substr(1, close - 1))
        << "typed " << vtest::Session::quoted(typed) << ", stored " << vtest::Session::quoted(after);
  }

  // The dialogs of the document (not the class defaults).
  int DialogCount() const {
    int n = 0;
    for (DlgAnchor* a = doc_->Root().head; a; a = a->next)
      if (a->RootObject() && a->RootObject()->HasFlag(DLG_F_SELECTABLE)) ++n;
    return n;
  }

  // The dialog of the window selected whole and deleted: a file that holds
  // another dialog stays open, and its only dialog is not deleted.
  void DeleteDialog(CDlgEditView* v) {
    DlgObject* root = v->Anchor() ? v->Anchor()->RootObject() : nullptr;
    if (!root) return Click(v);
    const int dialogs = DialogCount();
    s_.log("delete the dialog " + root->GetPath());
    v->Canvas()->SelectObject(root);
    Key(v, Qt::Key_Delete, Qt::NoModifier, "Delete");
    QApplication::processEvents();
    if (dialogs > 1) {
      EXPECT_TRUE(DocAlive()) << "the file closed when one of its " << dialogs << " dialogs was deleted";
      EXPECT_FALSE(Views().empty()) << "the file has no window left";
    } else {
      ASSERT_TRUE(DocAlive()) << "the file closed when its only dialog was deleted";
      EXPECT_EQ(DialogCount(), 1) << "the only dialog was deleted";
    }
  }

  // A second file opened beside the first (once); its window takes the
  // focus while the grid shows an object of the first, and a text is typed
  // into the grid: the first file does not change. Then back to the first.
  void SecondFile(CDlgEditView* v) {
    if (second_ &&
        std::find(dialogs_.Documents().begin(), dialogs_.Documents().end(), second_) == dialogs_.Documents().end())
      second_ = nullptr;
    if (!second_) {
      const std::string path = top_ + "/work/second" + fs::path(Disk(path_)).extension().string();
      fs::copy_file(Disk(path_), path, fs::copy_options::overwrite_existing);
      s_.log("open the second file");
      if (!designer_->OpenClaimedFile(path)) return;
      QApplication::processEvents();
      for (CDlgEditDoc* d : dialogs_.Documents())
        if (d != doc_) second_ = d;
      if (!second_) return;
    }
    CDlgDocWin* w = CDlgDocWin::Of(second_);
    CDlgEditView* sv = nullptr;
    if (w)
      for (FwChildFrame* f : w->Frames())
        if (auto* x = dynamic_cast<CDlgEditView*>(f->View(0)); x && x->Anchor()) sv = x;
    if (!sv) return;
    if (v->Canvas()->Primary() && s_.chance(70)) {
      v->setFocus();
      Command(ID_DLG_EDIT_PROPERTIES, "Edit Properties");
    }
    s_.log("activate the second file");
    main_->MdiArea()->setActiveSubWindow(sv->Frame());
    sv->setFocus();
    QApplication::processEvents();
    const std::string first = Canonical(*doc_);
    const bool first_modified = doc_->IsModified();
    if (CDlgPropView* grid = designer_->Windows().Grid()) {
      EXPECT_TRUE(!grid->Object() || grid->Object()->Anchor() == sv->Anchor())
          << "the grid shows " << grid->Object()->GetPath() << " of another window";
      std::vector<int> rows;
      for (int r = 0; r < grid->Rows().Count(); ++r)
        if (!grid->Rows().IsGroupRow(r)) rows.push_back(r);
      if (!rows.empty()) {
        const int row = s_.pick(rows);
        s_.log("grid row " + std::to_string(row) + " in the second file");
        grid->SelectRow(row);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QApplication::processEvents();
        if (QLineEdit* edit = grid->EditBox()) {
          const std::string text = RandomValue(s_, PROP_TYPE_STRING);
          s_.note("type " + vtest::Session::quoted(text));
          edit->setText(QString::fromLatin1(text.c_str()));
          QTest::keyClick(edit, Qt::Key_Return);
        } else if (QComboBox* combo = grid->ComboBox()) {
          QTest::keyClick(combo, Qt::Key_Escape);
        }
        QApplication::processEvents();
      }
    }
    if (!DocAlive()) return;
    EXPECT_EQ(Difference(first, Canonical(*doc_)), "") << "a grid edit in the second file changed the first";
    EXPECT_EQ(doc_->IsModified(), first_modified);
    s_.log("back to the first file");
    if (CDlgEditView* back = Current()) {
      main_->MdiArea()->setActiveSubWindow(back->Frame());
      back->setFocus();
    }
    QApplication::processEvents();
  }

  // Where a file of the session lies on this machine (a server's file in
  // the tree the stand-in serves).
  std::string Disk(const std::string& path) const {
    const std::string server = "localhost://";
    return path.rfind(server, 0) == 0 ? top_ + "/server/" + path.substr(server.size()) : path;
  }

  // The grid from the keyboard alone: Enter on the canvas (Object
  // Properties) puts the focus into the grid; arrows choose a row, Enter
  // edits it, keys type a value, Enter or Esc ends the edit; Ctrl+Tab (or
  // Ctrl+Shift+Tab) goes from window to window back to the canvas.
  void KeyboardGridEdit(CDlgEditView* v) {
    DlgObject* primary = v->Canvas()->Primary();
    if (!primary) return Click(v);
    Key(v, Qt::Key_Return, Qt::NoModifier, "Enter");
    CDlgPropView* grid = designer_->Windows().Grid();
    if (!grid || !DocAlive()) return;
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus))
        << "Object Properties left the focus in " << (focus ? focus->metaObject()->className() : "nothing");
    if (grid->Object() != primary) return;
    const int down = s_.below(std::max(1, grid->Rows().Count()));
    s_.log("grid keys: Down x" + std::to_string(down) + ", Enter");
    for (int i = 0; i < down; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const int row = grid->SelectedRow();
    const prop_def* def = grid->Rows().Row(row) ? grid->Rows().Row(row)->PropDef() : nullptr;
    if (def && def->native >= PROP_NATIVE_XLEFT && def->native <= PROP_NATIVE_HEIGHT) typed_.insert(primary->Id());
    const uint32_t edited = primary->Id();
    const int32_t width_before = primary->Rect().Width();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    if (QWidget* editor = grid->EditBox() ? static_cast<QWidget*>(grid->EditBox()) : grid->ComboBox()) {
      const std::string text = RandomValue(s_, def ? def->type : PROP_TYPE_ANY);
      s_.note("keys " + vtest::Session::quoted(text));
      if (QLineEdit* edit = grid->EditBox()) edit->selectAll();
      TypeKeys(editor, text);
      const bool enter = s_.chance(75);
      s_.note(enter ? "Enter" : "Esc");
      QTest::keyClick(editor, enter ? Qt::Key_Return : Qt::Key_Escape);
    }
    QApplication::processEvents();
    if (DocAlive())
      if (DlgObject* obj = DlgDoc_FindObjectById(doc_, edited); obj && obj->Rect().Width() != width_before)
        typed_.insert(edited);
    // Back to a designer window by the window keys alone.
    const bool back = s_.chance(50);
    s_.log(back ? "Ctrl+Shift+Tab to a designer window" : "Ctrl+Tab to a designer window");
    bool reached = false;
    // (A popup of the grid's list, closed, leaves no window active on the
    // offscreen screen; the user's keys go to the main window.)
    if (QApplication::activeWindow() == nullptr) {
      main_->activateWindow();
      QApplication::setActiveWindow(main_);
    }
    for (int i = 0; i < 8 && !reached; ++i) {
      QWidget* f = QApplication::focusWidget();
      QTest::keyClick(f ? f : main_, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
      QApplication::processEvents();
      reached = dynamic_cast<CDlgEditView*>(QApplication::focusWidget()) != nullptr;
    }
    EXPECT_TRUE(reached || !DocAlive()) << "the window keys never reach a designer window";
  }

  // The environment ends while the dialog has changes (a signal, a kill):
  // its auto-save copy stays with its note. Opening the copy, by File Open
  // or on the command line, gives back the dialog it ended with, under its
  // own name and modified; the session goes on with it.
  void Recover(CDlgEditView* v) {
    if (!doc_->IsModified()) return Click(v);
    doc_->OnAutoSave();
    const std::string copy = doc_->AutoSaveName();
    if (copy.empty()) return;
    s_.log("the environment ends; the copy is opened again");
    const std::string before = Canonical(*doc_, true);
    const std::string note = AutoSave_NoteName(copy), kept_copy = Slurp(copy), kept_note = Slurp(note);
    // The windows go without a question (the changes are in the copy),
    // and so would the copy: it is put back as the ended run left it.
    if (second_) second_ = nullptr;
    for (CDlgEditDoc* d : dialogs_.Documents()) d->SetModifiedFlag(false);
    for (FwChildFrame* f : main_->findChildren<FwChildFrame*>()) f->close();
    QApplication::processEvents();
    if (!dialogs_.Documents().empty()) return;  // a frame stayed (it was not the designer's)
    std::ofstream(copy, std::ios::binary) << kept_copy;
    std::ofstream(note, std::ios::binary) << kept_note;
    if (s_.chance(50)) {
      s_.log("File Open " + copy);
      Shell_Neighbours(*app_).program->OpenRequest(copy.c_str(), CfgFileMode_Auto, false, false);
    } else {
      s_.log("command line " + copy);
      Shell_Neighbours(*app_).program->OpenFile(copy.c_str(), CfgFileMode_Auto);
    }
    QApplication::processEvents();
    CDlgEditDoc* recovered = nullptr;
    for (CDlgEditDoc* d : dialogs_.Documents())
      if (d->AutoSaveName() == copy) recovered = d;
    if (!recovered) {
      ADD_FAILURE() << "the copy " << copy << " does not open as its dialog";
      return;
    }
    EXPECT_EQ(recovered->GetPathName(), path_);
    EXPECT_TRUE(recovered->IsModified());
    EXPECT_EQ(Difference(before, Canonical(*recovered, true)), "") << "the recovered dialog is not the one left";
    doc_ = recovered;
    TakeOpened();
  }

  // A FORM file imported beside a hand-written dialog of the name it is
  // saved under (once): the save asks before it replaces that file, and No
  // keeps it and the import's changes. The import's windows close again.
  void FormImport(CDlgEditView* v) {
    if (form_imported_) return Click(v);
    form_imported_ = true;
    const std::string form = top_ + "/work/orders.form", mine = top_ + "/work/orders.dlg";
    const std::string hand = "# written by hand\nDialog orders {\n  .width = 20\n}\n";
    fs::copy_file(std::string(EXAMPLES_DIR) + "/sample.form", form, fs::copy_options::overwrite_existing);
    std::ofstream(mine, std::ios::binary) << hand;
    s_.log("import " + form);
    if (!designer_->OpenClaimedFile(form)) return;
    QApplication::processEvents();
    CDlgEditDoc* imported = nullptr;
    for (CDlgEditDoc* d : dialogs_.Documents())
      if (d->GetPathName() == mine) imported = d;
    if (!imported) {
      ADD_FAILURE() << "the FORM file does not import";
      return;
    }
    sink_.asked.clear();
    outside_seen_ = 0;
    CDlgDocWin* w = CDlgDocWin::Of(imported);
    if (!w || w->Frames().empty()) return;
    main_->MdiArea()->setActiveSubWindow(w->Frames().front());
    Command(ID_FILE_SAVE, "Save");
    bool asked = false, yes = false;
    for (const RandomSink::Asked& a : sink_.asked)
      if (a.text.find("This file already exists.") != std::string::npos) {
        asked = true;
        yes = a.answer == SHELL_IDYES;
      }
    EXPECT_TRUE(asked) << "the import replaced " << mine << " unasked";
    if (asked && !yes) {
      EXPECT_EQ(Slurp(mine), hand);
      EXPECT_TRUE(imported->IsModified());
    }
    imported->SetModifiedFlag(false);
    for (FwChildFrame* f : w->Frames()) f->close();
    QApplication::processEvents();
    if (CDlgEditView* back = Current()) {
      main_->MdiArea()->setActiveSubWindow(back->Frame());
      back->setFocus();
    }
  }

  void EndEdit(CDlgEditView* v, QWidget* editor, int how) {
    if (how < 7) {
      s_.note("Enter");
      QTest::keyClick(editor, Qt::Key_Return);
    } else if (how < 9) {
      s_.note("Esc");
      QTest::keyClick(editor, Qt::Key_Escape);
    } else {
      const QPoint at = SomePoint(v);
      s_.note("click the canvas " + PointText(at));
      QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
    }
  }

  // Another window on the dialog, a switch between windows, or a second
  // window closed.
  void Windows(CDlgEditView* v) {
    const std::vector<CDlgEditView*> views = Views();
    const int way = s_.below(3);
    if (way == 0 && views.size() < 4) {
      v->setFocus();
      return Command(ID_WINDOW_NEW, "New Window");
    }
    CDlgEditView* other = s_.pick(views);
    if (way == 1 || views.size() < 2) {
      s_.log("activate " + other->Frame()->windowTitle().toStdString());
      main_->MdiArea()->setActiveSubWindow(other->Frame());
      other->setFocus();
    } else {
      s_.log("close " + other->Frame()->windowTitle().toStdString());
      other->Frame()->close();
    }
    QApplication::processEvents();
  }

  // Save; when it wrote the file, the file loads back to the model held.
  void Save(CDlgEditView* v) {
    v->setFocus();
    const bool modified = doc_->IsModified();
    if (s_.chance(50)) {
      Key(v, Qt::Key_S, Qt::ControlModifier, "Ctrl+S");
    } else {
      Command(ID_FILE_SAVE, "Save");
    }
    if (!DocAlive() || doc_->IsModified() || !modified) return;
    const std::string copy = top_ + "/check/" + fs::path(Disk(path_)).filename().string();
    fs::copy_file(Disk(path_), copy, fs::copy_options::overwrite_existing);
    std::unique_ptr<CDlgEditDoc> loaded(
        CDlgEditDoc::OpenFile(copy.c_str(), {.plugin = doc_->GetPlugin(), .file_type = doc_->GetFileType()}));
    if (!loaded) {
      ADD_FAILURE() << "the saved file does not load:\n" << Slurp(copy) << "\nMODEL:\n" << Canonical(*doc_);
      return;
    }
    EXPECT_EQ(Difference(Canonical(*loaded, true), Canonical(*doc_, true)), "") << "the saved file:\n" << Slurp(copy);
  }

  // Undo to the start gives the dialog as opened (unless the history was
  // cut at its depth); redoing as many steps gives it back as it was.
  void UndoToStart(CDlgEditView* v) {
    s_.log("undo to the start and redo as far");
    const std::string now = Canonical(*doc_);
    int steps = 0;
    // An undo that takes out the dialog of the document's last window
    // closes it (with the question a close asks): the walk ends there.
    while (DocAlive() && Current() && doc_->Root().CanUndo() && steps < kUndoWalkLimit) {
      Step(ID_EDIT_UNDO);
      ++steps;
    }
    if (!DocAlive() || !Current()) return;
    if (!(doc_->Root().Flags() & F_UNDO_TRUNCATED)) {
      EXPECT_EQ(Difference(WithoutWindowFlags(Canonical(*doc_)), WithoutWindowFlags(opened_)), "")
          << "after " << steps << " undo steps";
    }
    for (int redone = 0; redone < steps && DocAlive() && Current(); ++redone) {
      if (!doc_->Root().CanRedo()) {
        ADD_FAILURE() << "nothing to redo after " << redone << " of " << steps << " steps";
        return;
      }
      Step(ID_EDIT_REDO);
    }
    if (!DocAlive() || !Current()) return;
    EXPECT_EQ(Difference(WithoutWindowFlags(Canonical(*doc_)), WithoutWindowFlags(now)), "")
        << "after " << steps << " undo and redo steps";
    (void)v;
  }

  // A dump without the flags that showing a dialog sets on its objects, for
  // the dialogs not shown when the file was opened (a later display, also
  // by an undo, sets them).
  std::string WithoutWindowFlags(const std::string& dump) const {
    std::istringstream in(dump);
    std::string out;
    for (std::string l; std::getline(in, l);) {
      size_t at = 0;
      const size_t name = l.find("object ");
      const long long flags = Field(l, "flags=0x", &at);
      if (name != std::string::npos && flags >= 0) {
        const size_t from = name + std::strlen("object ");
        const std::string top = l.substr(from, l.find_first_of(". ", from) - from);
        if (unshown_.count(top)) {
          char f[32];
          std::snprintf(f, sizeof f, "flags=0x%08llx", flags & ~static_cast<long long>(kWindowObjectFlags));
          l.replace(at, std::strlen("flags=0x00000000"), f);
        }
      }
      out += l + "\n";
    }
    return out;
  }

  // One undo or redo of the walk, in the window in front.
  void Step(int id) {
    if (CDlgEditView* c = Current()) c->setFocus();
    app_->Commands().Trigger(id);
    QApplication::processEvents();
    if (DocAlive()) CheckContainment();
  }

  // The objects that lie outside their containers.
  std::vector<const DlgObject*> OutsideTheirContainers() const {
    std::vector<const DlgObject*> out;
    for (DlgAnchor* a = doc_->Root().head; a; a = a->next) {
      std::vector<const DlgObject*> stack;
      if (a->RootObject()) stack.push_back(a->RootObject());
      while (!stack.empty()) {
        const DlgObject* o = stack.back();
        stack.pop_back();
        for (const DlgObject* c = o->GetHead(); c; c = c->Next()) {
          stack.push_back(c);
          const DlgRect& cr = c->Rect();
          if (cr.left < 0 || cr.top < 0 || cr.right > o->Rect().Width() || cr.bottom > o->Rect().Height())
            out.push_back(c);
        }
      }
    }
    return out;
  }

  // Whether the user typed a place or size of the object, or of the
  // template it was made from (it takes the template's values).
  bool Typed(const DlgObject* o) const {
    for (; o; o = o->TemplateObject())
      if (typed_.count(o->Id())) return true;
    return false;
  }

  // Whether a place or size was typed for an object inside `o`.
  bool TypedInside(DlgObject* o) const {
    for (const DlgObject* k : Subtree(o))
      if (k != o && Typed(k)) return true;
    return false;
  }

  // Whether `c` sticks out of a container `w` wide and `h` high, or is
  // turned inside out.
  static bool Outside(const DlgObject* c, int32_t w, int32_t h) {
    const DlgRect& cr = c->Rect();
    return cr.left < 0 || cr.top < 0 || cr.right > w || cr.bottom > h || cr.left > cr.right || cr.top > cr.bottom;
  }

  // Every object lies inside its container.
  void CheckContainment() {
    for (DlgAnchor* a = doc_->Root().head; a; a = a->next) {
      DlgObject* root = a->RootObject();
      if (!root) continue;
      std::vector<DlgObject*> stack{root};
      while (!stack.empty()) {
        DlgObject* o = stack.back();
        stack.pop_back();
        const DlgRect& r = o->Rect();
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        for (DlgObject* c = o->GetHead(); c; c = c->Next()) {
          stack.push_back(c);
          // A place or size typed by the user is taken as typed, and a
          // handle drag pushes a container's edge out to a child typed past
          // it. The container keeps that size when the child goes, so it
          // counts as typed from then on.
          if (Typed(c) || Typed(o)) continue;
          if (TypedInside(c)) {
            if (Outside(c, w, h)) typed_.insert(c->Id());
            continue;
          }
          // A copy of a template's child takes the child's place in the
          // template (checked there), which an object made from the
          // template may be too small for, as a load of the file gives it.
          if (c->HasFlag(DLG_F_TEMPLATE_CHILD)) continue;
          const DlgRect& cr = c->Rect();
          EXPECT_FALSE(Outside(c, w, h)) << c->GetPath() << " (" << cr.left << "," << cr.top << "," << cr.right << ","
                                         << cr.bottom << ") lies outside " << o->GetPath() << " (0,0," << w << "," << h
                                         << ")";
        }
      }
    }
  }

  vtest::Session& s_;
  RandomSink sink_;
  std::string top_;
  std::string path_;
  // The designer's plug-ins and documents outlive the environment.
  DlgDesigner dialogs_;
  std::unique_ptr<CYqApp> app_;
  std::unique_ptr<DlgShellPlug> designer_;
  CMainFrame* main_ = nullptr;
  CDlgEditDoc* doc_ = nullptr;
  // The second file, once opened (it stays open to the end).
  CDlgEditDoc* second_ = nullptr;
  // The stand-in program server and the link to it, when the session works
  // on its files.
  // What another program wrote into the dialog's file (until it is
  // replaced or read again), and the user's overwrites until then.
  std::string outside_;
  int outside_asked_ = 0;
  // The boxes CheckOutside has looked at.
  size_t outside_seen_ = 0;
  std::unique_ptr<vtest::StandIn> server_;
  std::unique_ptr<SrvNet> net_;
  bool form_imported_ = false;
  std::string opened_;
  // The dialogs (by name) not shown when the file was opened.
  std::set<std::string> unshown_;
  // Objects whose place or size was typed into the status bar or the grid.
  std::set<uint32_t> typed_;
  // What the last action did, for the next one to go on from.
  enum class Last { None, Inserted, Released };
  Last last_ = Last::None;
  bool press_after_insert_ = false;
  QPointer<CDlgEditView> held_;
  QPoint held_at_;
  Qt::KeyboardModifiers held_keys_ = Qt::NoModifier;
};

void Drive(vtest::Session& s) {
  std::string templ = vtest::temp_root() + "/designer-session-XXXXXX";
  const std::string top = mkdtemp(templ.data());
  {
    DesignerRig rig(s, top);
    rig.Start();
    while (!::testing::Test::HasFailure() && s.more()) {
      rig.Act();
      rig.CheckAfter();
    }
    if (!::testing::Test::HasFailure()) rig.Finish();
  }
  std::error_code ignored;
  fs::remove_all(top, ignored);
}

}  // namespace

int main(int argc, char** argv) { return vtest::session_main(argc, argv, {"designer", kActions, 1, kSeeds}, Drive); }
