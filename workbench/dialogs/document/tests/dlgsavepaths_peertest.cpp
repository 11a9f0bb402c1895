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
