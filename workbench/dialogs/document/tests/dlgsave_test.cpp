// The dialog document's life without windows: saving through the writers
// (the Depth rule, import-only types, failed writes), the close-time
// question, titles and the modified flag, new documents from the template
// file, and auto-save files.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "dlgdoc_fixture.h"
#include "platform/filefaults.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/base/sysutil.h"

namespace {

const char kScript[] =
    "# a sample\n"
    "const 1 BIG = 5\n"
    "begin dlg Dialog # the dialog\n"
    "  prop title = \"Hello\"\n"
    "  prop style = BIG\n"
    "  begin ok Button\n"
    "    prop caption = \"OK\"\n"
    "    prop width = 12\n"
    "  end\n"
    "end\n";

class DlgSave : public DlgDocTest {
 protected:
  void SetUp() override {
    DlgDocTest::SetUp();
    plug = LoadTestPlug();
    ASSERT_NE(plug, nullptr);
    log = reinterpret_cast<const char* (*)()>(dlsym(plug->Module(), "TestPlug_Log"));
    clear = reinterpret_cast<void (*)()>(dlsym(plug->Module(), "TestPlug_ClearLog"));
    ASSERT_TRUE(log && clear);
    clear();
  }
  void TearDown() override {
    unsetenv("TESTPLUG_FAIL_WRITE");
    unsetenv("TESTPLUG_MAX_ROOT");
    DlgDocTest::TearDown();
  }
  // The writer calls of the log, without the kept lines.
  std::vector<std::string> ObjectCalls() {
    std::vector<std::string> v;
    std::istringstream in(log());
    for (std::string l; std::getline(in, l);)
      if (l.find("WriteLine") == std::string::npos) v.push_back(l);
    return v;
  }
  PluginID* plug = nullptr;
  const char* (*log)() = nullptr;
  void (*clear)() = nullptr;
};

TEST_F(DlgSave, SavingWritesTheSourceBackWithDepthsByNesting) {
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  ASSERT_NE(doc, nullptr) << sink.all();
  std::string out = tmp.file("out.tsd");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  EXPECT_EQ(Slurp(out), kScript);
  // a root's opening and closing at 0, its attributes and children's
  // openings at 1, the children's attributes at 2
  EXPECT_EQ(ObjectCalls(),
            (std::vector<std::string>{"0 BeginObj dlg", "1 WriteAttr title \"Hello\"", "1 WriteAttr style BIG",
                                      "1 BeginObj dlg.ok", "2 WriteAttr caption \"OK\"", "2 WriteAttr width 12",
                                      "1 EndObj dlg.ok", "0 EndObj dlg"}));
  EXPECT_EQ(doc->GetPathName(), out);
  EXPECT_EQ(doc->GetTitle(), "out.tsd");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->State() & CDlgEditDoc::STATE_SAVE_TIME);
  EXPECT_TRUE(notify.has("status: \"" + out + "\" saved."));
}

// Blank lines before an object are not kept: the plug-in's
// writer puts its own (none for this one), so saving again is a fixed point.
TEST_F(DlgSave, BlankLinesBeforeObjectsAreLeftToTheWriter) {
  CDlgEditDoc* doc = Open(plug, Write("b.tsd",
                                      "# a sample\n\nconst 1 BIG = 5\n\n\nbegin dlg Dialog\n  prop style = BIG\n\n"
                                      "  begin ok Button\n  end\nend\n\n# the end\n"));
  ASSERT_NE(doc, nullptr) << sink.all();
  std::string out = tmp.file("b-out.tsd");
  ASSERT_EQ(doc->OnSaveDocument(out.c_str()), 1) << sink.all();
  EXPECT_EQ(
      Slurp(out),
      "# a sample\n\nconst 1 BIG = 5\nbegin dlg Dialog\n  prop style = BIG\n  begin ok Button\n  end\nend\n\n# the end\n");
}

TEST_F(DlgSave, AnImportedFileIsNamedAndSavedAsTheFirstType) {
  std::string in = Write("x.tsi", kScript);
  CDlgEditDoc* doc = Open(plug, in, 1);
  ASSERT_NE(doc, nullptr) << sink.all();
  EXPECT_EQ(doc->GetFileType(), plug->Desc()->FileTypes);
  EXPECT_EQ(doc->GetPathName(), tmp.file("x.tsd"));
  EXPECT_TRUE(doc->IsModified());  // the name differs from the file read
  EXPECT_EQ(doc->GetFrameTitle(), "x.tsd *");
  ASSERT_EQ(doc->SaveIfModified(), 1);
  EXPECT_EQ(Slurp(tmp.file("x.tsd")), kScript);
  EXPECT_EQ(Slurp(in), kScript);
  // SetFileType keeps a type of the plug-in, else takes the first
  doc->SetFileType(plug->Desc()->FileTypes + 1);
  EXPECT_EQ(doc->GetFileType(), plug->Desc()->FileTypes + 1);
  PluginFileType foreign{};
  doc->SetFileType(&foreign);
  EXPECT_EQ(doc->GetFileType(), plug->Desc()->FileTypes);
}

// A dialog is written in its own plug-in's file type under whatever name it
// is saved: a name with another plug-in's extension, another type's or none
// is given the type's own, so the file opens again by its name (a test
// script saved as "new2.dlg" never becomes a ".dlg" the ASCII plug-in
// cannot read).
TEST_F(DlgDocTest, ASaveUnderAnotherPlugInsExtensionWritesTheTypesOwn) {
  const std::string plugins = tmp.file("two");
  Place(MODULE_TESTPLUG, plugins, "ide-testplug.so");
  Place(PLUGTEXT_MODULE, plugins, "ide-plugtext.so");
  std::filesystem::copy_file(PLUGTEXT_CFG, plugins + "/ide-plugtext.cfg");
  designer.Plugins().InitializeFrom(plugins.c_str());
  ASSERT_EQ(designer.Plugins().Sync(), 1);
  PluginID* script = designer.Plugins().Find("ide-testplug");
  PluginID* ascii = designer.Plugins().Find("ide-plugtext");
  ASSERT_TRUE(script && ascii) << sink.all();
  struct Case {
    PluginID* plugin;
    const char* typed;
    const char* written;
  };
  const Case cases[] = {
      {script, "new2.dlg", "new2.tsd"}, {script, "NEW3.DLG", "NEW3.tsd"},      {script, "plain", "plain.tsd"},
      {script, "in.tsi", "in.tsd"},     {script, "kept.TSD", "kept.TSD"},      {ascii, "back.tsd", "back.dlg"},
      {ascii, "form.form", "form.dlg"}, {ascii, "notes.txt", "notes.txt.dlg"},
  };
  const std::string ascii_text = "Dialog d {\n .title = \"D\"\n}\n";
  CDlgEditDoc* docs[] = {Open(script, Write("s.tsd", kScript)), Open(ascii, Write("d.dlg", ascii_text))};
  ASSERT_TRUE(docs[0] && docs[1]) << sink.all();
  EXPECT_EQ(docs[0]->OnSaveDocument(tmp.file("first.tsd").c_str()), 1);
  EXPECT_EQ(Slurp(tmp.file("first.tsd")), kScript);
  std::string first[2];  // what each document's first save wrote
  for (const Case& c : cases) {
    const int i = c.plugin == script ? 0 : 1;
    CDlgEditDoc* doc = docs[i];
    ASSERT_EQ(doc->OnSaveDocument(tmp.file(c.typed).c_str()), 1) << c.typed << sink.all();
    EXPECT_EQ(doc->GetPathName(), tmp.file(c.written)) << c.typed;
    if (first[i].empty()) first[i] = Slurp(tmp.file(c.written));
    EXPECT_EQ(Slurp(tmp.file(c.written)), first[i]) << c.typed;
    if (std::string(c.typed) != c.written) {
      EXPECT_FALSE(std::filesystem::exists(tmp.file(c.typed))) << c.typed;
    }
    EXPECT_EQ(doc->SaveName(tmp.file(c.typed)), tmp.file(c.written)) << c.typed;
  }
  // The ASCII dialog saved as "back.tsd" opens again through its own
  // plug-in under the name it was written as.
  delete docs[1];
  CDlgEditDoc* again = Open(ascii, tmp.file("back.dlg"));
  ASSERT_NE(again, nullptr) << sink.all();
  EXPECT_NE(again->FindObject("d"), nullptr);
}

TEST_F(DlgSave, AFailedWriteKeepsTheOldFileAndTheDocumentModified) {
  std::string in = Write("s.tsd", kScript);
  CDlgEditDoc* doc = Open(plug, in);
  ASSERT_NE(doc, nullptr);
  std::string target = Write("old.tsd", "old contents\n");
  doc->SetModifiedFlag(true);
  setenv("TESTPLUG_FAIL_WRITE", "1", 1);
  // (Save As: the user chose to replace the file.)
  EXPECT_EQ(doc->OnSaveDocument(target.c_str(), true), 0);
  EXPECT_EQ(Slurp(target), "old contents\n");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), in);
  EXPECT_TRUE(notify.has("error: \"" + target + "\": Failed to save file."));
  unsetenv("TESTPLUG_FAIL_WRITE");
  // a folder that cannot take the file
  std::string missing = tmp.file("no/such/dir/x.tsd");
  EXPECT_EQ(doc->OnSaveDocument(missing.c_str()), 0);
  EXPECT_NE(sink.all().find("Save File [1]: File \"" + missing + "\" could not be saved:"), std::string::npos)
      << sink.all();
  EXPECT_EQ(access(missing.c_str(), F_OK), -1);
}

TEST_F(DlgSave, ARootOverTheFormatsLimitAsksBeforeSaving) {
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  ASSERT_NE(doc, nullptr);
  doc->FirstRootObject()->SetGeometry(0, 0, 100, 10);
  setenv("TESTPLUG_MAX_ROOT", "1", 1);
  std::string out = tmp.file("limit.tsd");
  sink.answer = SHELL_IDNO;
  EXPECT_EQ(doc->OnSaveDocument(out.c_str()), 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].find("The size of root object \"dlg\"\nexceeds the maximum dimension of 80x24.\n"),
            std::string::npos)
      << sink.boxes[0];
  EXPECT_EQ(access(out.c_str(), F_OK), -1);
  sink.answer = SHELL_IDYES;
  EXPECT_EQ(doc->OnSaveDocument(out.c_str()), 1);
}

TEST_F(DlgSave, CloseTimeQuestion) {
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->SaveModified(), 1);  // not modified: no question
  EXPECT_TRUE(sink.boxes.empty());
  doc->SetModifiedFlag(true);
  sink.answer = SHELL_IDCANCEL;
  EXPECT_EQ(doc->SaveModified(), 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].find("Save changes to " + tmp.file("s.tsd") + "?"), std::string::npos);
  EXPECT_TRUE(doc->IsModified());
  // No lets the document close with its window; until then the changes
  // are still there (an Exit stopped later leaves them modified).
  sink.answer = SHELL_IDNO;
  EXPECT_EQ(doc->SaveModified(), 1);
  EXPECT_TRUE(doc->IsModified());
  sink.answer = SHELL_IDYES;
  Write("s.tsd", "changed on disk\n");
  EXPECT_EQ(doc->SaveModified(), 1);
  EXPECT_EQ(Slurp(tmp.file("s.tsd")), kScript);
  // a modified document without objects goes without a question
  delete doc->FirstRootObject()->Anchor();
  doc->SetModifiedFlag(true);
  sink.boxes.clear();
  EXPECT_EQ(doc->SaveModified(), 1);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(notify.has("error: " + tmp.file("s.tsd") + " does not contain any dialog objects, unable to save file."));
}

TEST_F(DlgSave, NewDocumentsFromTheTemplateAreTitledByACounter) {
  std::string etc = tmp.file("etc");
  Write("etc/ide-testplug.tsd", "begin Dialog1 Dialog\nend\n");
  ASSERT_GE(Sys_RegSet("Directories", "etc", etc.c_str()), 0);
  CDlgEditDoc* first = CDlgEditDoc::NewFile({.plugin = plug});
  ASSERT_NE(first, nullptr) << sink.all();
  EXPECT_EQ(first->GetTitle(), "Dialog1");
  EXPECT_EQ(first->GetPathName(), "");
  EXPECT_NE(first->FirstRootObject(), nullptr);
  delete first;
  CDlgEditDoc* second = CDlgEditDoc::NewFile({.plugin = plug});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTitle(), "Dialog2");  // the counter never goes back
  second->SetModifiedFlag(true);
  EXPECT_EQ(second->GetFrameTitle(), "Dialog2 *");
  EXPECT_EQ(second->GetFrameTitle(), "Dialog2 *");
  EXPECT_EQ(second->GetTitle(), "Dialog2");
  EXPECT_EQ(second->GetDisplayName(), "Dialog2");
  // the framework's own setters are ignored
  second->SetTitle("Other");
  second->SetPathName("/elsewhere");
  EXPECT_EQ(second->GetTitle(), "Dialog2");
  EXPECT_EQ(second->GetPathName(), "");
}

TEST_F(DlgSave, AutoSaveWritesBesideAndIsRemovedBySaving) {
  CfgGeneral general;
  general.AutoSaveLocation = tmp.file("auto");
  std::filesystem::create_directories(general.AutoSaveLocation);
  designer.SetEnvironmentConfig(general, CfgFile());
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  designer.SetEnvironmentConfig(CfgGeneral(), CfgFile());
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->NeedsAutoSave());
  doc->SetModifiedFlag(true);
  EXPECT_TRUE(doc->NeedsAutoSave());
  doc->OnAutoSave();
  std::string name = doc->AutoSaveName();
  ASSERT_EQ(name.rfind(general.AutoSaveLocation + "/s.tsd.", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 9), ".AutoSave");
  EXPECT_EQ(Slurp(name), kScript);
  // the document stays modified, with its path and title
  EXPECT_TRUE(doc->IsModified());
  EXPECT_FALSE(doc->NeedsAutoSave());
  EXPECT_EQ(doc->GetPathName(), tmp.file("s.tsd"));
  // a change asks for another auto-save; the same name is written again
  doc->SetModifiedFlag(true);
  EXPECT_TRUE(doc->NeedsAutoSave());
  doc->OnAutoSave();
  EXPECT_EQ(doc->AutoSaveName(), name);
  EXPECT_EQ(access(name.c_str(), F_OK), 0);
  // saving removes the auto-save file
  ASSERT_EQ(doc->OnSaveDocument(doc->GetPathName().c_str()), 1);
  EXPECT_EQ(access(name.c_str(), F_OK), -1);
  EXPECT_EQ(doc->AutoSaveName(), "");
  // and so does closing the document
  doc->SetModifiedFlag(true);
  doc->OnAutoSave();
  ASSERT_EQ(access(doc->AutoSaveName().c_str(), F_OK), 0);
  name = doc->AutoSaveName();
  delete doc;
  EXPECT_EQ(access(name.c_str(), F_OK), -1);
}

TEST_F(DlgSave, AnUntitledAutoSaveIsNamedNewFile) {
  CfgGeneral general;
  general.AutoSaveLocation = tmp.file("auto");
  std::filesystem::create_directories(general.AutoSaveLocation);
  Write("etc/ide-testplug.tsd", "begin Dialog1 Dialog\nend\n");
  ASSERT_GE(Sys_RegSet("Directories", "etc", tmp.file("etc").c_str()), 0);
  designer.SetEnvironmentConfig(general, CfgFile());
  CDlgEditDoc* doc = CDlgEditDoc::NewFile({.plugin = plug});
  designer.SetEnvironmentConfig(CfgGeneral(), CfgFile());
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(true);
  doc->OnAutoSave();
  EXPECT_EQ(doc->AutoSaveName().rfind(general.AutoSaveLocation + "/NewFile.", 0), 0u) << doc->AutoSaveName();
  EXPECT_EQ(Slurp(doc->AutoSaveName()), "begin Dialog1 Dialog\nend\n");
  EXPECT_EQ(doc->GetTitle(), "Dialog1");
}

TEST_F(DlgSave, SaveAllSavesEveryModifiedDialogAndSaysWhenOneFailed) {
  CDlgEditDoc* a = Open(plug, Write("a.tsd", kScript));
  CDlgEditDoc* b = Open(plug, Write("b.tsd", kScript));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(designer.SaveAll(), 1);  // nothing modified
  a->SetModifiedFlag(true);
  b->SetModifiedFlag(true);
  Write("a.tsd", "x\n");  // another program's version: replaced when the user says so
  sink.answer = SHELL_IDYES;
  EXPECT_EQ(designer.SaveAll(), 1);
  EXPECT_EQ(Slurp(tmp.file("a.tsd")), kScript);
  EXPECT_FALSE(a->IsModified() || b->IsModified());
  a->SetModifiedFlag(true);
  b->SetModifiedFlag(true);
  setenv("TESTPLUG_FAIL_WRITE", "1", 1);
  EXPECT_EQ(designer.SaveAll(), 0);
  EXPECT_TRUE(a->IsModified() && b->IsModified());
}

TEST_F(DlgSave, ANewDocumentUnderARequestedPath) {
  Write("etc/ide-testplug.tsd", "begin Dialog1 Dialog\nend\n");
  ASSERT_GE(Sys_RegSet("Directories", "etc", tmp.file("etc").c_str()), 0);
  std::string path = tmp.file("n.tsd");
  CDlgEditDoc* doc = CDlgEditDoc::NewFile({.plugin = plug, .new_path = path, .read_only = true});
  ASSERT_NE(doc, nullptr) << sink.all();
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(doc->GetTitle(), "n.tsd");
  EXPECT_TRUE(doc->Root().Flags() & F_READ_ONLY);
  // a second request for the same path activates the first document
  EXPECT_EQ(CDlgEditDoc::NewFile({.plugin = plug, .new_path = path}), nullptr);
  EXPECT_TRUE(notify.has("activate"));
  EXPECT_EQ(designer.Documents().size(), 1u);
  // without a request the next one is untitled again
  CDlgEditDoc* plain = CDlgEditDoc::NewFile({.plugin = plug});
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetTitle(), "Dialog1");
}

TEST_F(DlgSave, FilePropertiesAndSettings) {
  CfgGeneral general;
  general.AutoSaveLocation = tmp.path();
  general.AutoSaveTimeout = 7;
  CfgFile file;
  file.flags = CfgFile::AutoSave;
  designer.SetEnvironmentConfig(general, file);
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  designer.SetEnvironmentConfig(CfgGeneral(), CfgFile());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(notify.interval, 7);
  CfgFile rec = doc->FilePropertiesRecord();
  EXPECT_EQ(rec.FileName, tmp.file("s.tsd"));
  EXPECT_EQ(rec.FileSize, "2 Objects");
  EXPECT_EQ(rec.FileStatus, "Initial");
  doc->SetModifiedFlag(true);
  EXPECT_EQ(doc->FilePropertiesRecord().FileStatus, "Modified");
  doc->OnAutoSave();
  EXPECT_EQ(doc->FilePropertiesRecord().FileStatus.rfind("Modified, Auto-Saved: 20", 0), 0u);
  ASSERT_EQ(doc->OnSaveDocument(doc->GetPathName().c_str()), 1);
  EXPECT_EQ(doc->FilePropertiesRecord().FileStatus.rfind("Saved: 20", 0), 0u);
  // the sheet's read-only option and auto-save switch come back
  rec = doc->FilePropertiesRecord();
  rec.flags = CfgFile::ReadOnly;
  doc->SetFileRecord(rec);
  EXPECT_TRUE(doc->Root().Flags() & F_READ_ONLY);
  EXPECT_EQ(notify.interval, 0);
  EXPECT_TRUE(doc->FilePropertiesRecord().flags & CfgFile::ReadOnly);
}

}  // namespace

// Every system call of a save, and of an auto-save copy, failed in turn:
// the old file is as it was, no temporary file lies beside it, a box tells
// the user, and the document stays modified under its name.
TEST_F(DlgSave, EveryFailingCallOfASaveKeepsTheOldFileAndTellsTheUser) {
  CfgGeneral general;
  general.AutoSaveLocation = tmp.file("auto");
  std::filesystem::create_directories(general.AutoSaveLocation);
  std::filesystem::create_directories(tmp.file("out"));
  designer.SetEnvironmentConfig(general, CfgFile());
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  designer.SetEnvironmentConfig(CfgGeneral(), CfgFile());
  ASSERT_NE(doc, nullptr);

  struct Writer {
    const char* name;
    std::string file;  // the file the write replaces (the auto-save copy: found by a first write)
    // Writes `file`; true when it was written.
    std::function<bool(const std::string& file)> write;
  } writers[] = {
      {"auto-save", "",
       [&](const std::string&) {
         doc->OnAutoSave();
         return !doc->NeedsAutoSave();
       }},
      {"save", tmp.file("out/old.tsd"),
       [&](const std::string& f) { return doc->OnSaveDocument(f.c_str(), true) == 1; }},
  };
  for (Writer& w : writers) {
    SCOPED_TRACE(w.name);
    // A first write makes a file (for a save one of its own), a second one
    // over it counts the calls.
    const std::string first = w.file.empty() ? w.file : w.file + ".first";
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(w.write(first)) << sink.all();
    if (w.file.empty()) w.file = doc->AutoSaveName();
    FileFaults count;
    doc->SetFileFaults(&count);
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(w.write(first)) << sink.all();
    ASSERT_GT(count.Calls(), 0);
    const std::string path = doc->GetPathName(), copy = doc->AutoSaveName();
    const std::string folder = w.file.substr(0, w.file.rfind('/'));
    Write(w.file.substr(tmp.path().size() + 1), "old contents\n");
    const std::vector<std::string> files = vtest::files_with_suffix(folder, "");
    for (int i = 0; i < count.Calls(); ++i) {
      if (count.CallAt(i) == FILE_CALL_CHOWN) continue;  // the file stays in our group
      SCOPED_TRACE(std::string("call ") + std::to_string(i) + ": " + file_call_name(count.CallAt(i)));
      Write(w.file.substr(tmp.path().size() + 1), "old contents\n");
      doc->SetModifiedFlag(true);
      sink.boxes.clear();
      FileFaults plan(i, ENOSPC);
      doc->SetFileFaults(&plan);
      EXPECT_FALSE(w.write(w.file));
      EXPECT_TRUE(plan.Fired());
      EXPECT_EQ(Slurp(w.file), "old contents\n");
      EXPECT_EQ(vtest::files_with_suffix(folder, ""), files);
      EXPECT_NE(sink.all().find("could not be saved"), std::string::npos) << sink.all();
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(doc->GetPathName(), path);
      EXPECT_EQ(doc->AutoSaveName(), copy);
    }
    doc->SetFileFaults(nullptr);
  }
}

// A link another user left in a shared sticky folder (the fault plan's link
// owner stands in for that user), and a dangling link there: the save
// refuses it, writes nothing, says so, and the dialog stays modified.
TEST_F(DlgSave, ASaveFollowsNoLinkPlantedInASharedFolder) {
  CDlgEditDoc* doc = Open(plug, Write("s.tsd", kScript));
  ASSERT_NE(doc, nullptr);
  const std::string shared = tmp.file("shared");
  std::filesystem::create_directories(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  Write("secret", "secret\n");
  ASSERT_EQ(symlink(tmp.file("secret").c_str(), (shared + "/out.tsd").c_str()), 0);
  ASSERT_EQ(symlink(tmp.file("made").c_str(), (shared + "/new.tsd").c_str()), 0);
  FileFaults other;
  other.SetLinkOwner(geteuid() + 1);
  doc->SetFileFaults(&other);
  for (const char* name : {"out.tsd", "new.tsd"}) {
    SCOPED_TRACE(name);
    sink.boxes.clear();
    doc->SetModifiedFlag(true);
    EXPECT_NE(doc->OnSaveDocument((shared + "/" + name).c_str(), true), 1);
    EXPECT_NE(sink.all().find("could not be saved:\nPermission denied"), std::string::npos) << sink.all();
    EXPECT_TRUE(doc->IsModified());
  }
  doc->SetFileFaults(nullptr);
  EXPECT_EQ(Slurp(tmp.file("secret")), "secret\n");
  EXPECT_FALSE(std::filesystem::exists(tmp.file("made")));
}

namespace {

// A class that names the width twice (".w" for every class, ".width" for a
// dialog): keeping the geometry in step writes under the name the dialog
// holds its width by, so a change and its return leave one value, the
// right one, and the file saves as it was read.
TEST_F(DlgDocTest, AWidthHeldUnderASecondNameKeepsThatName) {
  PluginID* text = LoadPlugin(PLUGTEXT_MODULE, PLUGTEXT_CFG, "plugtext");
  ASSERT_NE(text, nullptr);
  const std::string source = "Dialog d {\n .width = 60\n .height = 12\n}\n";
  const std::string path = Write("w/d.dlg", source);
  CDlgEditDoc* doc = Open(text, path);
  ASSERT_NE(doc, nullptr) << sink.all();
  DlgObject* d = doc->FindObject("d");
  ASSERT_NE(d, nullptr);
  d->ApplyGeometryProps(0);  // as its window takes them
  auto own = [&](const char* name) {
    const DlgPropValue* v = d->Props().FindByName(name, -1);
    return v ? std::to_string(v->Val().data.num) : std::string("none");
  };
  int32_t x = 0, y = 0, w = 0, h = 0;
  d->GetGeometry(&x, &y, &w, &h);
  ASSERT_EQ(w, 60);
  d->SetGeometry(x, y, 66, h);  // a resize
  doc->SyncGeometryProps(d);
  EXPECT_EQ(own("width"), "66");
  EXPECT_EQ(own("w"), "none");
  d->SetGeometry(x, y, 60, h);  // its undo
  doc->SyncGeometryProps(d);
  EXPECT_EQ(own("width"), "60");
  EXPECT_EQ(own("w"), "none");
  const std::string copy = tmp.file("w/copy.dlg");
  ASSERT_EQ(doc->OnSaveDocument(copy.c_str()), 1) << sink.all();
  const std::string saved = Slurp(copy);
  EXPECT_NE(saved.find(" .width = 60\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find(".w ="), std::string::npos) << saved;
}

}  // namespace

// Another program saves the dialog file this document read (another
// designer moved a button): the save asks before it replaces that version,
// and No keeps both the file and the document's changes. The document's
// own save is the version it holds: the next save asks nothing.
TEST_F(DlgSave, AFileAnotherProgramChangedIsNotOverwrittenUnasked) {
  const std::string path = Write("s.tsd", kScript);
  CDlgEditDoc* doc = Open(plug, path);
  ASSERT_NE(doc, nullptr) << sink.all();
  doc->SetModifiedFlag(true);
  std::string theirs = kScript;
  theirs.replace(theirs.find("width = 12"), 10, "width = 120");
  Write("s.tsd", theirs);

  sink.answer = SHELL_IDNO;
  EXPECT_EQ(doc->OnSaveDocument(path.c_str()), 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].find("The file \"" + path + "\" has been changed since it was read"), std::string::npos)
      << sink.boxes[0];
  EXPECT_EQ(Slurp(path), theirs);
  EXPECT_TRUE(doc->IsModified());

  sink.answer = SHELL_IDYES;
  EXPECT_EQ(doc->OnSaveDocument(path.c_str()), 1);
  EXPECT_EQ(Slurp(path), kScript);
  sink.boxes.clear();
  doc->SetModifiedFlag(true);
  EXPECT_EQ(doc->OnSaveDocument(path.c_str()), 1);
  EXPECT_TRUE(sink.boxes.empty()) << sink.all();
}
