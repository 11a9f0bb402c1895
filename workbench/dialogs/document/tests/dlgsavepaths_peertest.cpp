// Every way a dialog file is written, crossed with the rules of what a
// write may do: the references (includes of an ASCII dialog, imports of a
// VUZ source) keep leading to their files, nothing is replaced that the
// user did not choose to replace, and the lines the user did not touch are
// written as they were read. The paths: Save, Save As into another folder,
// Save All, an auto-save copy and its recovery, a FORM import saved under
// its new name, dlghost's copy, and a dialog on the stand-in program
// server; through both plug-ins.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/server/tests/serverentry.h"
#include "workbench/server/tests/srvtest.h"
#include "workbench/shell/autosavenote.h"

namespace {

namespace fs = std::filesystem;

const char kTextDialog[] =
    "# orders, with the sizes beside it\n"
    "include \"sizes.dlg\"            # shared\n"
    "include \"?local.dlg\"\n"
    "TITLE = \"Orders\"\n"
    "Dialog orders {\n"
    "  .title = TITLE\n"
    "  .width = WIDTH\n"
    "  .height = 12\n"
    "  PushButton ok {\n"
    "    .x = MARGIN\n"
    "    .y = 10\n"
    "    .text = \"OK\"\n"
    "  }\n"
    "}\n";
const char kSizes[] = "WIDTH = 60\nMARGIN = 2\n";

const char kPaneDialog[] =
    "!! orders, with a shared module\n"
    "import Shared \"iface.idm\";\n"
    "window Orders\n"
    "{\n"
    "  .width 40;\n"
    "  .height 12;\n"
    "  .title \"Orders\";\n"
    "}\n";
const char kInterface[] = "interface of module Shared \"shared.idm\";\n";
const char kModule[] = "module Shared;\nexport window Common\n{\n  .title \"shared\";\n}\n";

// The dialogs of the table: a file of each plug-in, the object whose width
// is changed, and the references it holds.
struct Source {
  const char* file;
  const char* text;
  const char* root;
  std::vector<std::string> references;
};
const Source kText{"sample.dlg", kTextDialog, "orders", {"sizes.dlg", "?local.dlg"}};
const Source kPane{"sample.idm", kPaneDialog, "Orders", {"iface.idm"}};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class DlgSavePaths : public SrvTest {
 public:
  // The table's steps reach the fixture through a reference.
  using SrvTest::profile;
  using SrvTest::tree;

 protected:
  void SetUp() override {
    SrvTest::SetUp();
    start();
    Cfg_ListClear("Server");
    Test_ListServer("localhost", server->service());
    for (const char* plugin : {"plugtext", "plugpane"}) {
      const std::string module = plugin == std::string("plugtext") ? PLUGTEXT_MODULE : PLUGPANE_MODULE;
      fs::copy_file(module, plugins.file(std::string("ide-") + plugin + ".so"));
      fs::copy_file(std::string(PLUGINS_SOURCE_DIR) + "/" + plugin + "/ide-" + plugin + ".cfg",
                    plugins.file(std::string("ide-") + plugin + ".cfg"));
    }
    designer.SetNotify(&notify);
    designer.Plugins().InitializeFrom(plugins.path().c_str());
    ASSERT_EQ(designer.Plugins().Sync(), 1);
    general.AutoSaveLocation = copies.path();
    designer.SetEnvironmentConfig(general, CfgFile());
    for (const std::string& top : {local.path(), tree.path()}) {
      Put(top + "/dlg/" + kText.file, kText.text);
      Put(top + "/dlg/sizes.dlg", kSizes);
      Put(top + "/dlg/" + kPane.file, kPane.text);
      Put(top + "/dlg/iface.idm", kInterface);
      Put(top + "/dlg/shared.idm", kModule);
      fs::create_directories(top + "/other");
    }
  }
  void TearDown() override {
    while (!designer.Documents().empty()) delete designer.Documents().back();
    designer.Plugins().Shutdown();
    designer.SetNotify(nullptr);
    SrvTest::TearDown();
  }

 public:
  static void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The environment ends without a word while `doc` holds changes: its
  // auto-save copy stays with its note, and the copy is opened again. The
  // document that opened (null when none), and the copy's path.
  CDlgEditDoc* EndAndRecover(CDlgEditDoc* doc, std::string* copy) {
    doc->OnAutoSave();
    *copy = doc->AutoSaveName();
    const std::string note = AutoSave_NoteName(*copy);
    const std::string kept_copy = Slurp(*copy), kept_note = Slurp(note);
    delete doc;
    Put(*copy, kept_copy);
    Put(note, kept_note);
    return Open(*copy);
  }
  // A path of the table's files: local, or on the server ("localhost://"),
  // and where that file lies on this machine.
  std::string Path(bool on_server, const std::string& rel) const {
    return on_server ? "localhost://" + rel : local.file(rel);
  }
  std::string Disk(bool on_server, const std::string& rel) const {
    return on_server ? tree.file(rel) : local.file(rel);
  }

  PluginID* PluginOf(const std::string& path) {
    for (PluginID* p = designer.Plugins().GetHead(); p; p = p->Next())
      for (PluginFileType* t = p->FirstFileType(); t; t = p->NextFileType())
        if (path.size() >= std::strlen(t->Ext) &&
            path.compare(path.size() - std::strlen(t->Ext), std::string::npos, t->Ext) == 0)
          return p;
    return nullptr;
  }
  // Opens a dialog through the plug-in of its extension (an auto-save
  // copy through that of the document it is of).
  CDlgEditDoc* Open(const std::string& path) {
    const std::optional<AutoSaveNote> note = AutoSave_ReadNote(path);
    PluginID* p = PluginOf(note ? note->document : path);
    if (!p) return nullptr;
    PluginFileType* type = p->FirstFileType();
    for (PluginFileType* t = type; t; t = p->NextFileType())
      if (path.size() > std::strlen(t->Ext) && path.ends_with(t->Ext)) type = t;
    return CDlgEditDoc::OpenFile(path.c_str(), {.plugin = p, .file_type = type});
  }
  // The user's change: the root object's width.
  static bool Edit(CDlgEditDoc* doc, const Source& s, int width) {
    DlgObject* root = doc->FindObject(s.root);
    prop_def def{};
    if (!root || doc->FindNativeDef(root, PROP_NATIVE_WIDTH, &def) != 1) return false;
    const prop_val v = PropVal_Int(width);
    return doc->SetPropValue(root, &def, &v, -1) == 1;
  }

  DlgDocNotify notify;
  DlgDesigner designer;
  CfgGeneral general;
  vtest::TempDir plugins, local, copies;
};

// What a path wrote, and how: in the folder the dialog was read from (its
// references as read) or into another one.
struct Written {
  std::string path;  // "" when nothing was written
  bool moved = false;
};

struct PathCase {
  const char* name;
  const Source* source;
  bool on_server;
  // Runs the path on the dialog (opened from its folder, its width changed
  // to 61) and says what it wrote.
  std::function<Written(DlgSavePaths&, CDlgEditDoc*)> run;
};

}  // namespace

TEST_F(DlgSavePaths, EveryPathKeepsReferencesAndUntouchedLines) {
  const std::vector<PathCase> cases = {
      {"Save", &kText, false,
       [](DlgSavePaths&, CDlgEditDoc* doc) {
         return Written{doc->Save(false) == 1 ? doc->GetPathName() : "", false};
       }},
      {"Save As into another folder", &kPane, false,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         const std::string to = t.Path(false, "other/moved.idm");
         return Written{doc->OnSaveDocument(to.c_str(), true) == 1 ? to : "", true};
       }},
      {"Save As of an ASCII dialog into another folder", &kText, false,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         const std::string to = t.Path(false, "other/moved.dlg");
         return Written{doc->OnSaveDocument(to.c_str(), true) == 1 ? to : "", true};
       }},
      {"Save All", &kPane, false,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         return Written{t.designer.SaveAll() == 1 ? doc->GetPathName() : "", false};
       }},
      {"recovery of an auto-save copy", &kText, false,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         std::string copy;
         CDlgEditDoc* again = t.EndAndRecover(doc, &copy);
         if (!again || again->GetPathName() != t.Path(false, "dlg/sample.dlg") || !again->IsModified())
           return Written{};
         if (again->Save(false) != 1) return Written{};
         // Saved, the copy and its note go.
         if (access(copy.c_str(), F_OK) == 0 || access(AutoSave_NoteName(copy).c_str(), F_OK) == 0) return Written{};
         return Written{again->GetPathName(), false};
       }},
      {"dlghost copy", &kText, false,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         if (doc->Save(false) != 1) return Written{};
         vtest::RunOptions o = vtest::in_folder(t.local.path());
         o.env["VARNICA_REGISTRY"] = t.profile.path();
         vtest::RunResult r =
             vtest::run("dlghost", {"-p", t.plugins.path(), "copy", "dlg/sample.dlg", "other/moved.dlg"}, o);
         EXPECT_EQ(r.exit_code, 0) << r.err;
         return Written{r.exit_code == 0 ? t.Path(false, "other/moved.dlg") : "", true};
       }},
      {"Save on the server", &kText, true,
       [](DlgSavePaths&, CDlgEditDoc* doc) {
         return Written{doc->Save(false) == 1 ? doc->GetPathName() : "", false};
       }},
      {"Save As on the server", &kPane, true,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         const std::string to = t.Path(true, "other/moved.idm");
         return Written{doc->OnSaveDocument(to.c_str(), true) == 1 ? to : "", true};
       }},
      {"Save As of an ASCII dialog on the server", &kText, true,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         const std::string to = t.Path(true, "other/moved.dlg");
         return Written{doc->OnSaveDocument(to.c_str(), true) == 1 ? to : "", true};
       }},
      {"recovery of a server dialog's copy", &kPane, true,
       [](DlgSavePaths& t, CDlgEditDoc* doc) {
         std::string copy;
         CDlgEditDoc* again = t.EndAndRecover(doc, &copy);
         if (!again || again->GetPathName() != t.Path(true, "dlg/sample.idm")) return Written{};
         return Written{again->Save(false) == 1 ? again->GetPathName() : "", false};
       }},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Source& s = *c.source;
    sink.boxes.clear();
    const std::string rel = std::string("dlg/") + s.file;
    // What a save in place of the same change writes: the plug-in's own
    // lines for the objects, and every other line as it was read.
    Put(Disk(c.on_server, rel), s.text);
    CDlgEditDoc* doc = Open(Path(c.on_server, rel));
    ASSERT_NE(doc, nullptr) << boxes();
    ASSERT_TRUE(Edit(doc, s, 61)) << boxes();
    ASSERT_EQ(doc->Save(false), 1) << boxes();
    const std::string in_place = Slurp(Disk(c.on_server, rel));
    delete doc;
    for (const std::string& line : Lines(s.text)) {
      if (line.find('"') != std::string::npos && line.find('{') == std::string::npos && line[0] != ' ') {
        EXPECT_NE(in_place.find(line + "\n"), std::string::npos) << line << "\n" << in_place;
      }
    }
    // The path itself, on the dialog as read.
    Put(Disk(c.on_server, rel), s.text);
    doc = Open(Path(c.on_server, rel));
    ASSERT_NE(doc, nullptr) << boxes();
    ASSERT_TRUE(Edit(doc, s, 61)) << boxes();
    const Written w = c.run(*this, doc);
    ASSERT_FALSE(w.path.empty()) << boxes();
    EXPECT_TRUE(sink.boxes.empty()) << boxes();
    const std::string disk = w.path.starts_with("localhost://") ? tree.file(w.path.substr(12)) : w.path;
    // The lines are those of the save in place; a reference of a file
    // written into another folder leads to the same file from there.
    std::string expected = in_place;
    for (const std::string& ref : s.references) {
      const bool optional = ref[0] == '?';
      const size_t at = expected.find("\"" + ref + "\"");
      ASSERT_NE(at, std::string::npos) << ref;
      if (w.moved) expected.insert(at + 1 + (optional ? 1 : 0), "../dlg/");
    }
    EXPECT_EQ(Slurp(disk), expected);
    // The file written opens, its references found.
    while (!designer.Documents().empty()) delete designer.Documents().back();
    sink.boxes.clear();
    CDlgEditDoc* again = Open(w.path);
    ASSERT_NE(again, nullptr) << boxes() << Slurp(disk);
    EXPECT_TRUE(sink.boxes.empty()) << boxes();
    delete again;
  }
}

// A save that would replace a file the document does not hold, or one that
// another program changed since it was read, asks first; No writes nothing
// and the document keeps its changes, Yes writes. (dlghost's copy, as
// Save As, writes the file the user named.)
TEST_F(DlgSavePaths, NoPathReplacesAFileUnasked) {
  const std::string foreign = "# written by hand\n";
  struct Case {
    const char* name;
    // Opens the document to save (a dialog of the table, its width changed).
    std::function<CDlgEditDoc*(DlgSavePaths&)> open;
    // Puts another program's file where the path writes; the file's path.
    std::function<std::string(DlgSavePaths&, CDlgEditDoc*)> plant;
    std::function<int(DlgSavePaths&, CDlgEditDoc*)> run;
  };
  auto edited = [](const Source& s, bool on_server) {
    return [&s, on_server](DlgSavePaths& t) -> CDlgEditDoc* {
      const std::string rel = std::string("dlg/") + s.file;
      Put(t.Disk(on_server, rel), s.text);
      CDlgEditDoc* doc = t.Open(t.Path(on_server, rel));
      return doc && Edit(doc, s, 61) ? doc : nullptr;
    };
  };
  auto changed_own = [&foreign](DlgSavePaths&, CDlgEditDoc* doc) {
    Put(doc->GetPathName(), foreign);
    return doc->GetPathName();
  };
  const std::vector<Case> cases = {
      {"Save of a file another program changed", edited(kText, false), changed_own,
       [](DlgSavePaths&, CDlgEditDoc* doc) { return doc->Save(false); }},
      {"Save All of a file another program changed", edited(kPane, false), changed_own,
       [](DlgSavePaths& t, CDlgEditDoc*) { return t.designer.SaveAll(); }},
      {"a save under a name the document never read", edited(kText, false),
       [&foreign](DlgSavePaths& t, CDlgEditDoc*) {
         Put(t.local.file("other/taken.dlg"), foreign);
         return t.local.file("other/taken.dlg");
       },
       [](DlgSavePaths& t, CDlgEditDoc* doc) { return doc->OnSaveDocument(t.local.file("other/taken.dlg").c_str()); }},
      {"a server file never read", edited(kText, true),
       [&foreign](DlgSavePaths& t, CDlgEditDoc*) {
         Put(t.tree.file("other/taken.dlg"), foreign);
         return t.tree.file("other/taken.dlg");
       },
       [](DlgSavePaths&, CDlgEditDoc* doc) { return doc->OnSaveDocument("localhost://other/taken.dlg"); }},
      {"FORM import saved under its new name",
       [](DlgSavePaths& t) -> CDlgEditDoc* {
         fs::copy_file(std::string(DIALOG_EXAMPLES) + "/sample.form", t.local.file("dlg/orders.form"),
                       fs::copy_options::overwrite_existing);
         return t.Open(t.local.file("dlg/orders.form"));
       },
       [&foreign](DlgSavePaths& t, CDlgEditDoc* doc) {
         EXPECT_EQ(doc->GetPathName(), t.local.file("dlg/orders.dlg"));
         Put(t.local.file("dlg/orders.dlg"), foreign);
         return t.local.file("dlg/orders.dlg");
       },
       [](DlgSavePaths&, CDlgEditDoc* doc) { return doc->Save(false); }},
      {"recovery of a copy whose file another program changed", edited(kText, false),
       [&foreign](DlgSavePaths& t, CDlgEditDoc* doc) {
         const std::string path = doc->GetPathName();
         std::string copy;
         EXPECT_NE(t.EndAndRecover(doc, &copy), nullptr);
         // Changed after the copy was opened: asked about at the save.
         Put(path, foreign);
         return path;
       },
       [](DlgSavePaths& t, CDlgEditDoc*) { return t.designer.Documents().back()->Save(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!designer.Documents().empty()) delete designer.Documents().back();
    sink.boxes.clear();
    CDlgEditDoc* doc = c.open(*this);
    ASSERT_NE(doc, nullptr) << boxes();
    const std::string planted = c.plant(*this, doc);
    sink.boxes.clear();
    sink.answer = SHELL_IDNO;
    EXPECT_EQ(c.run(*this, doc), 0);
    ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
    EXPECT_EQ(Slurp(planted), foreign);
    ASSERT_FALSE(designer.Documents().empty());
    EXPECT_TRUE(designer.Documents().back()->IsModified());
    sink.answer = SHELL_IDYES;
    EXPECT_EQ(c.run(*this, doc), 1) << boxes();
    EXPECT_NE(Slurp(planted), foreign);
    sink.answer = SHELL_IDOK;
  }
}

// A reference that would have to name a folder whose name holds a double
// quote cannot be written in the file: the save stops with the reason,
// writes nothing and leaves the dialog modified under its name.
TEST_F(DlgSavePaths, AReferenceTheFileCannotHoldStopsTheSave) {
  const std::string folder = local.file("q\"x");
  Put(folder + "/sizes.dlg", kSizes);
  Put(folder + "/sample.dlg", kTextDialog);
  CDlgEditDoc* doc = Open(folder + "/sample.dlg");
  ASSERT_NE(doc, nullptr) << boxes();
  ASSERT_TRUE(Edit(doc, kText, 61));
  const std::string to = local.file("other/sample.dlg");
  EXPECT_EQ(doc->OnSaveDocument(to.c_str(), true), 0);
  ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
  EXPECT_EQ(sink.boxes[0].text, "\"" + to +
                                    "\" cannot be saved there:\n\"sizes.dlg\" would have to be written as "
                                    "\"../q\"x/sizes.dlg\": a double quote would end the name.");
  EXPECT_FALSE(fs::exists(to));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), folder + "/sample.dlg");
  // In place, the names are written as they were read.
  sink.boxes.clear();
  EXPECT_EQ(doc->Save(false), 1) << boxes();
  EXPECT_NE(Slurp(folder + "/sample.dlg").find("include \"sizes.dlg\""), std::string::npos);
}

namespace {

std::string Bytes(int from, int to, const std::string& skip = "") {
  std::string s;
  for (int c = from; c <= to; ++c)
    if (skip.find(static_cast<char>(c)) == std::string::npos) s += static_cast<char>(c);
  return s;
}

// A text as a VUZ source writes it between quotes: a quote and a backslash
// escaped, every other byte as it is.
std::string PaneQuoted(const std::string& text) {
  std::string s;
  for (char c : text) s += c == '"' ? std::string("\\\"") : c == '\\' ? std::string("\\134") : std::string(1, c);
  return s;
}

// The texts of the table: each once as a file holds it (untouched) and once
// as the user enters it.
struct ValueCase {
  const char* name;
  std::string bytes;
  bool text_plugin;  // the ASCII dialog plug-in's file, else a VUZ source's
  // An ASCII dialog takes an entered text only when QX Roman-8 holds each
  // of its characters; a VUZ source takes every text.
  bool entry_taken;
};

}  // namespace

// The texts of a dialog keep their bytes through every save: a value nobody
// touched is written as it was read (an ASCII dialog's bytes A0-FF, 80-9F,
// UTF-8 text and control bytes too, none of which QX Roman-8 and ISO 8859-1
// convert both ways), and a value the user enters is written as entered,
// or refused with the character named when the file cannot hold it; it is
// never written as another.
TEST_F(DlgSavePaths, ValuesKeepTheirBytes) {
  const std::string utf8 =
      "Gr\xc3\xb6\xc3\x9f"
      "e \xe2\x82\xac";
  const std::string controls = Bytes(0x01, 0x1f, "\n") + "\x7f";
  const std::vector<ValueCase> cases = {
      {"bytes A0-FF", Bytes(0xa0, 0xff), true, false},
      {"bytes 80-9F", Bytes(0x80, 0x9f), true, false},
      {"UTF-8 text", utf8, true, false},
      {"control bytes", controls, true, false},
      {"control bytes without CR", Bytes(0x01, 0x0c, "\n") + "\x1b\x7f", true, true},
      {"Latin-1 letters QX Roman-8 holds",
       "Caf\xe9 Gr\xf6\xdf"
       "e \xf1",
       true, true},
      {"bytes A0-FF", Bytes(0xa0, 0xff), false, true},
      {"UTF-8 text", utf8, false, true},
      {"every byte", Bytes(0x01, 0xff), false, true},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.text_plugin ? "ASCII dialog: " : "VUZ source: ") + c.name);
    while (!designer.Documents().empty()) delete designer.Documents().back();
    sink.boxes.clear();
    const std::string rel = c.text_plugin ? "dlg/values.dlg" : "dlg/values.idm";
    const std::string quoted = "\"" + (c.text_plugin ? c.bytes : PaneQuoted(c.bytes)) + "\"";
    const std::string written = c.text_plugin ? ".text = " + quoted + "\n" : ".text " + quoted + ";\n";
    const std::string source =
        c.text_plugin
            ? "Dialog orders {\n .width = 40\n .height = 12\n StaticText label {\n  .x = 1\n  " + written + " }\n}\n"
            : "window Orders\n{\n  .width 40;\n  .height 12;\n  child statictext Label\n  {\n    .xleft 1;\n    " +
                  written + "  }\n}\n";
    const Source s{
        c.text_plugin ? "values.dlg" : "values.idm", source.c_str(), c.text_plugin ? "orders" : "Orders", {}};
    const char* label = c.text_plugin ? "orders.label" : "Orders.Label";
    auto text_of = [label](CDlgEditDoc* d) -> std::string {
      DlgObject* o = d ? d->FindObject(label) : nullptr;
      prop_def def{};
      if (!o || d->FindNativeDef(o, PROP_NATIVE_TEXT, &def) != 1) return "(no object)";
      const DlgPropValue* v = o->Props().FindNative(PROP_NATIVE_TEXT, true);
      return v && v->Val().type == VAL_TEXT && v->Val().data.text ? v->Val().data.text : "(no text)";
    };

    // Untouched: the width changes, the text is written as it was read.
    Put(local.file(rel), source);
    CDlgEditDoc* doc = Open(local.file(rel));
    ASSERT_NE(doc, nullptr) << boxes();
    const std::string as_read = text_of(doc);
    ASSERT_TRUE(Edit(doc, s, 61)) << boxes();
    ASSERT_EQ(doc->Save(false), 1) << boxes();
    EXPECT_TRUE(sink.boxes.empty()) << boxes();
    delete doc;
    doc = Open(local.file(rel));
    ASSERT_NE(doc, nullptr) << boxes();
    EXPECT_EQ(text_of(doc), as_read);
    delete doc;
    if (c.text_plugin) {
      EXPECT_NE(Slurp(local.file(rel)).find(written), std::string::npos) << Slurp(local.file(rel));
    }

    // dlghost's copy of the file as it stands.
    Put(local.file(rel), source);
    vtest::RunOptions o = vtest::in_folder(local.path());
    o.env["VARNICA_REGISTRY"] = profile.path();
    const std::string out = c.text_plugin ? "other/values.dlg" : "other/values.idm";
    vtest::RunResult r = vtest::run("dlghost", {"-p", plugins.path(), "copy", rel, out}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    if (c.text_plugin) {
      EXPECT_NE(Slurp(local.file(out)).find(written), std::string::npos) << Slurp(local.file(out));
    }
    doc = Open(local.file(out));
    ASSERT_NE(doc, nullptr) << boxes();
    EXPECT_EQ(text_of(doc), as_read);
    delete doc;

    // Entered: the text as the user gives it to the property grid.
    doc = Open(local.file(rel));
    ASSERT_NE(doc, nullptr) << boxes();
    DlgObject* obj = doc->FindObject(label);
    ASSERT_NE(obj, nullptr);
    prop_def def{};
    ASSERT_EQ(doc->FindNativeDef(obj, PROP_NATIVE_TEXT, &def), 1);
    std::string entered = c.bytes;
    prop_val v{};
    v.type = VAL_TEXT;
    v.data.text = entered.data();
    sink.boxes.clear();
    const int taken = doc->SetPropValue(obj, &def, &v, -1);
    EXPECT_EQ(taken, c.entry_taken ? 1 : 0) << boxes();
    if (!taken) {
      // Refused with the character named; the old text stays.
      ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
      EXPECT_NE(sink.boxes[0].text.find("cannot be written"), std::string::npos) << boxes();
      EXPECT_EQ(text_of(doc), as_read);
      delete doc;
      continue;
    }
    ASSERT_EQ(doc->Save(false), 1) << boxes();
    delete doc;
    doc = Open(local.file(rel));
    ASSERT_NE(doc, nullptr) << boxes();
    EXPECT_EQ(text_of(doc), c.bytes);
    delete doc;
  }
}

namespace {

// One way to name the dialog and its copy for dlghost: the folder it runs
// in (below the table's folder), the two names, and what the references of
// the copy are to begin with ("" when they stay as read).
struct FormCase {
  const char* name;
  const char* cwd;
  std::string file, out;
  const char* prefix;
};

}  // namespace

// dlghost's copy names the references of the copy from where it goes however
// the two paths are spelt: relative (in the dialog's folder too), absolute,
// with "..", through a link (a ".." after a link leads where the system
// takes it); a copy into the dialog's own folder keeps them as read.
TEST_F(DlgSavePaths, EveryPathFormCopiesAlike) {
  fs::create_directories(local.file("dlg/sub"));
  fs::create_directories(local.file("nest/in"));
  fs::create_directory_symlink("dlg", local.file("lnk"));
  fs::create_directory_symlink("other", local.file("out"));
  fs::create_directory_symlink("../../dlg", local.file("nest/in/deep"));
  for (const Source* s : {&kText, &kPane}) {
    const std::string ext = std::string(s->file).substr(std::string(s->file).rfind('.'));
    auto copy = [&](const std::string& cwd, const std::string& file, const std::string& out) {
      vtest::RunOptions o = vtest::in_folder(cwd.empty() ? local.path() : local.file(cwd));
      o.env["VARNICA_REGISTRY"] = profile.path();
      return vtest::run("dlghost", {"-p", plugins.path(), "copy", file, out}, o);
    };
    vtest::RunResult r = copy("", std::string("dlg/") + s->file, "dlg/same" + ext);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string as_read = Slurp(local.file("dlg/same" + ext));
    const std::vector<FormCase> cases = {
        {"relative, in the dialog's folder", "dlg", s->file, "sub/moved" + ext, "../"},
        {"relative", "", std::string("dlg/") + s->file, "other/moved" + ext, "../dlg/"},
        {"absolute", "", local.file(std::string("dlg/") + s->file), local.file("other/moved" + ext), "../dlg/"},
        {"with ..", "other", std::string("../dlg/") + s->file, "moved" + ext, "../dlg/"},
        {"./ into its own folder", "dlg", std::string("./") + s->file, "./moved" + ext, ""},
        {"from a link to its folder", "", std::string("lnk/") + s->file, "other/moved" + ext, "../dlg/"},
        {"into a link", "", std::string("dlg/") + s->file, "out/moved" + ext, "../dlg/"},
        {"through a link into its own folder", "", std::string("lnk/") + s->file, "dlg/moved" + ext, ""},
        {".. after a link", "", std::string("nest/in/deep/") + s->file, "nest/in/deep/../moved" + ext, "dlg/"},
    };
    for (const FormCase& c : cases) {
      SCOPED_TRACE(std::string(s->file) + ", " + c.name);
      r = copy(c.cwd, c.file, c.out);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const std::string written = c.out[0] == '/' ? c.out : (fs::path(local.file(c.cwd)) / c.out).string();
      std::string expected = as_read;
      for (const std::string& ref : s->references) {
        const size_t at = expected.find("\"" + ref + "\"");
        ASSERT_NE(at, std::string::npos) << ref;
        expected.insert(at + 1 + (ref[0] == '?' ? 1 : 0), c.prefix);
      }
      EXPECT_EQ(Slurp(written), expected);
      // The copy opens, its references found.
      sink.boxes.clear();
      CDlgEditDoc* again = Open(fs::canonical(written).string());
      EXPECT_NE(again, nullptr) << boxes();
      EXPECT_TRUE(sink.boxes.empty()) << boxes();
      delete again;
      fs::remove(written);
    }
  }
}

// A folder whose name the reference cannot hold as it is: a VUZ source
// writes its backslash as the escape that reads back as one ("\134"), an
// ASCII dialog (no escapes) as it is; a "$" would be read as a variable and
// stops the save with the reason, as a double quote does in an ASCII dialog.
TEST_F(DlgSavePaths, AFolderNameIsWrittenSoThatItReadsBack) {
  const struct {
    const Source* source;
    const char* folder;
    std::string reference;  // as the copy in "other" writes it; "" when refused
  } cases[] = {
      {&kPane, "x\\101", "\"../x\\134101/iface.idm\""},
      {&kText, "x\\101", "\"../x\\101/sizes.dlg\""},
      {&kPane, "dol$x", ""},
      {&kText, "dol$x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source->file) + " in " + c.folder);
    while (!designer.Documents().empty()) delete designer.Documents().back();
    sink.boxes.clear();
    const std::string folder = local.file(c.folder);
    for (const char* f : {"sizes.dlg", "iface.idm", "shared.idm"}) {
      fs::create_directories(folder);
      fs::copy_file(local.file(std::string("dlg/") + f), folder + "/" + f, fs::copy_options::overwrite_existing);
    }
    Put(folder + "/" + c.source->file, c.source->text);
    const std::string to = local.file(std::string("other/moved") + (c.source == &kPane ? ".idm" : ".dlg"));
    fs::remove(to);
    // Save As, and dlghost's copy.
    CDlgEditDoc* doc = Open(folder + "/" + c.source->file);
    ASSERT_NE(doc, nullptr) << boxes();
    ASSERT_TRUE(Edit(doc, *c.source, 61));
    const int saved = doc->OnSaveDocument(to.c_str(), true);
    vtest::RunOptions o = vtest::in_folder(local.path());
    o.env["VARNICA_REGISTRY"] = profile.path();
    const std::string copied = local.file("other/copied") + (c.source == &kPane ? ".idm" : ".dlg");
    fs::remove(copied);
    vtest::RunResult r =
        vtest::run("dlghost", {"-p", plugins.path(), "copy", folder + "/" + c.source->file, copied}, o);
    if (c.reference.empty()) {
      EXPECT_EQ(saved, 0);
      ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
      EXPECT_NE(sink.boxes[0].text.find("a \"$\" would be read as the start of an environment variable."),
                std::string::npos)
          << boxes();
      EXPECT_FALSE(fs::exists(to));
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_FALSE(fs::exists(copied));
      continue;
    }
    ASSERT_EQ(saved, 1) << boxes();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& written : {to, copied}) {
      EXPECT_NE(Slurp(written).find(c.reference), std::string::npos) << Slurp(written);
      while (!designer.Documents().empty()) delete designer.Documents().back();
      sink.boxes.clear();
      CDlgEditDoc* again = Open(written);
      EXPECT_NE(again, nullptr) << boxes();
      EXPECT_TRUE(sink.boxes.empty()) << boxes();
      delete again;
    }
  }
}

// The document's own path is opened as the user named it: a "$" in its
// folder is no environment variable (defined or not), while the names the
// file holds are still expanded; Save writes that file and asks nothing.
TEST_F(DlgSavePaths, ADollarInTheDocumentsFolderIsNoVariable) {
  const std::string folder = local.file("dol$x");
  Put(folder + "/sample.dlg", kTextDialog);
  Put(folder + "/sizes.dlg", kSizes);
  const std::string decoy = "Dialog decoy {\n .width = 10\n}\n";
  Put(local.file("dolHOMEX/sample.dlg"), decoy);
  for (const bool defined : {true, false}) {
    SCOPED_TRACE(defined ? "x defined" : "x undefined");
    if (defined)
      setenv("x", "HOMEX", 1);
    else
      unsetenv("x");
    while (!designer.Documents().empty()) delete designer.Documents().back();
    sink.boxes.clear();
    Put(folder + "/sample.dlg", kTextDialog);
    CDlgEditDoc* doc = Open(folder + "/sample.dlg");
    ASSERT_NE(doc, nullptr) << boxes();
    EXPECT_NE(doc->FindObject("orders"), nullptr);
    EXPECT_EQ(doc->GetPathName(), folder + "/sample.dlg");
    ASSERT_TRUE(Edit(doc, kText, 61));
    EXPECT_EQ(doc->Save(false), 1) << boxes();
    EXPECT_TRUE(sink.boxes.empty()) << boxes();
    EXPECT_NE(Slurp(folder + "/sample.dlg").find(".width = 61"), std::string::npos);
    EXPECT_EQ(Slurp(local.file("dolHOMEX/sample.dlg")), decoy);
    vtest::RunOptions o = vtest::in_folder(local.path());
    o.env["VARNICA_REGISTRY"] = profile.path();
    if (defined) o.env["x"] = "HOMEX";
    vtest::RunResult r = vtest::run("dlghost", {"-p", plugins.path(), "dump", "dol$x/sample.dlg"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("object orders "), std::string::npos) << r.out;
  }
  unsetenv("x");
}
