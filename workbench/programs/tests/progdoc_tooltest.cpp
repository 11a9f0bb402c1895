// The program document without windows: program files open as their
// listing and save back byte for byte, compiles report every error and a
// summary, passwords are tried and asked for, text files keep their line
// ends, the auto-save copy, titles and breakpoint marks.
#include "workbench/programs/progdocmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/filefaults.h"
#include "platform/registry.h"
#include "testsupport.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/tests/shelltest.h"
#include "workbench/editor/txtreplace.h"
#include "workbench/editor/txtobj.h"
#include "workbench/shell/autosavenote.h"

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(at, nl - at));
  }
  return out;
}

class RecordingHost : public ProgDocHost {
 public:
  void StatusText(const std::string& text) override {
    status.push_back(text);
    progress_shown = false;
  }
  void StatusError(const std::string& text) override {
    status.push_back("error: " + text);
    progress_shown = false;
  }
  void ShowProgress(const std::string& text, int64_t upper) override {
    if (text.empty() && !progress_shown) return;
    progress.push_back(text.empty() ? "(end)" : text + " /" + std::to_string(upper));
    progress_shown = !text.empty();
    steps.clear();
  }
  void StepProgress(int64_t position) override {
    if (progress_shown) steps.push_back(position);
  }
  void BuildClear(const std::string&) override { build.clear(); }
  void BuildAppend(const std::string& text, uint32_t ident) override {
    build.push_back(text);
    idents.push_back(ident);
  }
  void BuildShow() override { shown = true; }
  bool AskPassword(const std::string& file_name, std::string* digest, bool* remember) override {
    ++asked;
    asked_for = file_name;
    if (passwords.empty()) return false;
    *digest = YqApi_PasswordDigest(passwords.front().c_str());
    passwords.pop_front();
    *remember = remember_next;
    return true;
  }
  void RememberPassword(const std::string& digest) override { remembered.push_back(digest); }
  bool TranslatePath(const std::string& path, std::string* target) override {
    if (!translates) return false;
    *target = "target:" + path;
    return true;
  }

  std::vector<std::string> status, build, remembered;
  std::vector<uint32_t> idents;
  std::deque<std::string> passwords;
  bool remember_next = false;
  bool translates = true;
  std::vector<std::string> progress;
  std::vector<int64_t> steps;
  bool progress_shown = false;
  bool shown = false;
  int asked = 0;
  std::string asked_for;
};

class ProgDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(REG_ENV_DIRECTORY, profile.path().c_str(), 1);
    reg_reset_default_store();
    Cfg_SetProfile(nullptr);
    previous_ = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
    config.General.AutoSaveLocation = autosave.path();
    // The texts below stand as typed; the indentation test turns this on.
    config.Program.options &= ~CfgProgram::ReIndent;
  }
  void TearDown() override {
    Sys_SetAssertHandler(previous_);
    reg_reset_default_store();
    unsetenv(REG_ENV_DIRECTORY);
  }

  // Stores a source text with the store tool; the program file's path.
  std::string store(const std::string& name, const std::string& source, const std::vector<std::string>& options = {}) {
    vtest::write_file(dir.file(name + ".txt"), source);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-o", dir.file(name), dir.file(name + ".txt")});  // store adds ".PROG"
    vtest::RunResult r = vtest::run("store", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return dir.file(name + ".PROG");
  }

  // An edit as a user makes it: the text changes and is modified.
  template <typename F>
  static void edit(ProgDocModel& doc, F change) {
    {
      TextSuspend suspend(&doc.Text());
      change();
    }
    doc.Text().ClearUndo();
    doc.Text().SetModified(true);
  }

  static std::vector<std::string> lines_of(ProgDocModel& doc) {
    std::vector<std::string> out;
    for (TextLine* l = doc.Text().FirstLine(); l; l = l->Next()) {
      std::string plain;  // without the colour switches
      for (size_t i = 0; i < l->Bytes().size(); ++i)
        if (l->Bytes()[i] == 27)
          ++i;
        else
          plain += l->Bytes()[i];
      out.push_back(plain);
    }
    return out;
  }

  std::unique_ptr<ProgDocModel> make() { return std::make_unique<ProgDocModel>(&host, config); }

  vtest::TempDir profile, dir, autosave;
  CfgSettings config;
  RecordingHost host;
  RecordingSink sink;

 private:
  SysAssertHandler previous_ = nullptr;
};

const char kSource[] =
    "PRINT \"Hello\"\n"
    "FOR I=1 TO 3\n"
    "PRINT I\n"
    "NEXT I\n"
    "SUB Twice(X)\n"
    "PRINT X*2\n"
    "SUBEND\n";

TEST_F(ProgDocTest, AStoredProgramOpensAsItsListingAndSavesBackByteForByte) {
  // samples that jump to labels only (the environment refuses line references)
  const std::pair<const char*, const char*> samples[] = {{"hello", "0"}, {"hello", "1"}, {"hello", "2"}};
  for (const auto& [name, revision] : samples) {
    SCOPED_TRACE(name);
    const std::string sample = vtest::source_dir() + "/examples/programs/" + name + ".txt";
    // numbered as the environment numbers: its own control lines ("$LINE") go
    std::string source;
    for (const std::string& l : split_lines(vtest::read_file(sample)))
      if (l.rfind("$", 0) != 0) source += l + "\n";
    std::string prog = store(std::string(name) + revision, source, {"-r", revision});
    auto doc = make();
    ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto)) << sink.boxes.size();
    EXPECT_EQ(doc->FileMode(), CfgFileMode_BinaryPROG + std::atoi(revision));
    EXPECT_FALSE(doc->IsModified());

    // the text is what `list` prints, without its line numbers (blanks
    // aside: the environment lines labels up and spaces keywords its own way)
    vtest::RunResult listed = vtest::run("list", {prog});
    std::vector<std::string> want;
    size_t at = listed.out.find_first_of("0123456789");
    for (size_t nl; at < listed.out.size(); at = nl + 1) {
      nl = listed.out.find('\n', at);
      std::string line = listed.out.substr(at, nl - at);
      want.push_back(line.substr(line.find(' ') + 1));
    }
    std::vector<std::string> got = lines_of(*doc);
    for (auto* v : {&got, &want})
      for (std::string& l : *v) std::erase(l, ' ');
    auto joined = [](const std::vector<std::string>& v) {
      std::string all;
      for (const std::string& l : v) all += l + "\n";
      return all;
    };
    EXPECT_EQ(joined(got), joined(want));

    ASSERT_TRUE(doc->Save(dir.file("copy.PROG"))) << joined(host.build);
    EXPECT_EQ(vtest::read_file(dir.file("copy.PROG")), vtest::read_file(prog));
    EXPECT_EQ(doc->PathName(), dir.file("copy.PROG"));
    EXPECT_EQ(host.status.back(), "\"" + dir.file("copy.PROG") + "\" saved.");
  }
  EXPECT_TRUE(sink.boxes.empty());
}

// A file opened as a program file that is not one (its source text, say)
// is refused with a box that says what is wrong with the file in the
// user's words, not where the reader found it.
TEST_F(ProgDocTest, ASourceTextOpenedAsAProgramFileIsRefusedInTheUsersWords) {
  const std::string path = dir.file("hello.txt");
  vtest::write_file(path, "10 PRINT \"Hello\"\n20 END\n");
  auto doc = make();
  EXPECT_FALSE(doc->Open(path.c_str(), CfgFileMode_BinaryPROG));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "\"" + path +
                                    "\" cannot be opened as a Varnica Program File: it is not one, or it is damaged.\n"
                                    "To see what it holds, open it with \"Open as\" set to \"Text File\".");
  EXPECT_EQ(sink.boxes[0].style, SHELL_MB_OK | SHELL_MB_ICONSTOP);
}

TEST_F(ProgDocTest, CompileReportsEachErrorWithItsLineAndASummary) {
  auto doc = make();
  std::string prog = store("three", "PRINT 1\nLET A=2\nPRINT A\n");
  ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
  TextLine* second = doc->Text().Line(1);
  edit(*doc, [&] { second->InsertNative(0, "((("); });
  EXPECT_EQ(doc->Compile(), 1);
  ASSERT_EQ(host.build.size(), 2u);
  EXPECT_EQ(host.build[0].rfind("line 2: ", 0), 0u) << host.build[0];
  EXPECT_EQ(host.idents[0], second->Ident());
  EXPECT_TRUE(second->HasFlag(TextLine_ERROR_MARK));
  // The refused line is a line of the program too.
  EXPECT_EQ(host.build[1], "3 lines, 1 error, 0 warnings.");
  EXPECT_TRUE(host.shown);
  EXPECT_EQ(host.status.back(), "Compiled \"three.PROG\": 3 lines, 1 error, 0 warnings.");

  // mended, the mark goes and the save goes through; unmended, the save fails
  edit(*doc, [&] { second->RemoveBytes(0, 3); });
  host.shown = false;
  EXPECT_EQ(doc->Compile(), 0);
  EXPECT_FALSE(second->HasFlag(TextLine_ERROR_MARK));
  EXPECT_EQ(host.build.back(), "3 lines, 0 errors, 0 warnings.");
  EXPECT_FALSE(host.shown);
  edit(*doc, [&] { second->InsertNative(0, "((("); });
  EXPECT_FALSE(doc->Save(prog));
  EXPECT_EQ(host.build.back().rfind("\nUnable to save file. 1 error, the first in line 2: ", 0), 0u)
      << host.build.back();

  // an empty document
  auto empty = make();
  empty->NewDocument(CfgFileMode_BinaryPROG);
  EXPECT_EQ(empty->Compile(), 1);
  EXPECT_EQ(host.build, (std::vector<std::string>{"Error: Program is empty.", "0 lines, 1 error, 0 warnings."}));
  EXPECT_TRUE(sink.boxes.empty());
}

// A new program that does not compile is not saved, and the save says why:
// how many errors, and the first one with its line, in the Build tab and
// the status bar. The summary counts every line of the program, the
// refused ones too, and blank lines not at all.
TEST_F(ProgDocTest, ASaveRefusedForErrorsSaysWhichLine) {
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROG);
  doc->SetText("A=1\nPRINT A\n\nB=A+\nPRINT B\nC=(((\nPRINT C\nEND\n");
  doc->Text().SetModified(true);
  const std::string path = dir.file("new.PROG");
  EXPECT_FALSE(doc->Save(path));
  EXPECT_FALSE(vtest::file_exists(path));
  ASSERT_GE(host.build.size(), 4u);
  EXPECT_EQ(host.build[host.build.size() - 2], "7 lines, 2 errors, 0 warnings.");
  const std::string& refusal = host.build.back();
  EXPECT_EQ(refusal.rfind("\nUnable to save file. 2 errors, the first in line 4: ", 0), 0u) << refusal;
  EXPECT_GT(refusal.size(), std::string("\nUnable to save file. 2 errors, the first in line 4: ").size());
  ASSERT_FALSE(host.status.empty());
  EXPECT_EQ(
      host.status.back().rfind("error: \"" + doc->Title() + "\" was not saved: 2 errors, the first in line 4: ", 0), 0u)
      << host.status.back();
  EXPECT_TRUE(doc->IsModified());

  // an empty program has no line to name
  auto empty = make();
  empty->NewDocument(CfgFileMode_BinaryPROG);
  EXPECT_FALSE(empty->Save(dir.file("empty.PROG")));
  EXPECT_EQ(host.build.back(), "\nUnable to save file. 1 error: Program is empty.");
  EXPECT_TRUE(sink.boxes.empty());
}

// With "Re-indent lines" on, a compile puts each statement on the program
// files' indent stops (the first at column IndentSize - 1, then every
// TabSize); a loaded program is laid out the same way, so compiling it
// again changes nothing. Off, the columns stay as typed.
TEST_F(ProgDocTest, IndentationFollowsTheSettingsOnLoadAndCompile) {
  const char typed[] =
      "PRINT \"Hello\"\n"
      "  FOR I=1 TO 3\n"
      "PRINT I\n"
      "NEXT I\n"
      "SUB Twice(X)\n"
      "PRINT X*2\n"
      "SUBEND\n";
  const std::string prog = store("typed", typed);
  struct Case {
    bool reindent;
    uint32_t tab, indent;
    std::vector<std::string> lines;
  } cases[] = {
      {true,
       3,
       10,
       {"         PRINT \"Hello\"", "         FOR I=1 TO 3", "            PRINT I", "         NEXT I",
        "         SUB Twice(X)", "            PRINT X*2", "         SUBEND", ""}},
      {true,
       2,
       0,
       {"PRINT \"Hello\"", "FOR I=1 TO 3", "  PRINT I", "NEXT I", "SUB Twice(X)", "  PRINT X*2", "SUBEND", ""}},
      {false,
       3,
       10,
       {"PRINT \"Hello\"", "  FOR I=1 TO 3", "PRINT I", "NEXT I", "SUB Twice(X)", "PRINT X*2", "SUBEND", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reindent << " " << c.tab << " " << c.indent);
    config.Program.options =
        c.reindent ? (config.Program.options | CfgProgram::ReIndent) : (config.Program.options & ~CfgProgram::ReIndent);
    config.Edit.GetItem(0)->TabSize = c.tab;
    config.Edit.GetItem(0)->IndentSize = c.indent;
    // typed in a new document and compiled
    auto doc = make();
    doc->NewDocument(CfgFileMode_BinaryPROG);
    doc->SetText(typed);
    ASSERT_EQ(doc->Compile(), 0) << host.build.front();
    EXPECT_EQ(lines_of(*doc), c.lines);
    // the stored program opens laid out alike, and its compile changes nothing
    auto loaded = make();
    ASSERT_TRUE(loaded->Open(prog.c_str(), CfgFileMode_Auto));
    EXPECT_EQ(lines_of(*loaded), std::vector<std::string>(c.lines.begin(), c.lines.end() - 1));
    ASSERT_EQ(loaded->Compile(), 0);
    EXPECT_FALSE(loaded->IsModified());
  }
  EXPECT_TRUE(sink.boxes.empty());
}

// A comment stays apart from what comes before it when its statement moves
// to the indent stop: typed "REM the end" and "PRINT 1 ! note" compile to
// themselves on the stop, not to "REMthe end" and "PRINT 1! note"; the
// stored program opens the same way and compiles again unchanged.
TEST_F(ProgDocTest, CommentsKeepTheirBlankWhenTheirStatementMoves) {
  const char typed[] = "REM the end\nPRINT 1 ! note\nEND\n";
  config.Program.options |= CfgProgram::ReIndent;
  config.Edit.GetItem(0)->TabSize = 3;
  config.Edit.GetItem(0)->IndentSize = 10;
  const std::vector<std::string> listed = {"         REM the end", "         PRINT 1 ! note", "         END"};
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROG);
  doc->SetText(typed);
  ASSERT_EQ(doc->Compile(), 0) << host.build.front();
  std::vector<std::string> lines = lines_of(*doc);
  ASSERT_FALSE(lines.empty());
  lines.pop_back();  // the empty last line
  EXPECT_EQ(lines, listed);
  auto loaded = make();
  ASSERT_TRUE(loaded->Open(store("comments", typed).c_str(), CfgFileMode_Auto));
  EXPECT_EQ(lines_of(*loaded), listed);
  ASSERT_EQ(loaded->Compile(), 0);
  EXPECT_FALSE(loaded->IsModified());
}

// A document in ISO 8859-1 compiles its text as QX Roman-8 and shows the
// listed line in its own code page; the program is stored in Roman-8.
TEST_F(ProgDocTest, ALatin1DocumentCompilesInRoman8AndKeepsItsOwnText) {
  config.General.Codepage = 1;
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROG);
  doc->SetText("PRINT \"caf\xe9\"");
  ASSERT_EQ(doc->Compile(), 0) << host.build.front();
  EXPECT_EQ(lines_of(*doc).front(), "PRINT \"caf\xe9\"");
  ASSERT_TRUE(doc->Save(dir.file("cafe.PROG")));

  config.General.Codepage = 0;
  auto again = make();
  ASSERT_TRUE(again->Open(dir.file("cafe.PROG").c_str(), CfgFileMode_Auto));
  EXPECT_EQ(again->Config().File.Codepage, 0);
  EXPECT_EQ(lines_of(*again).front(), "PRINT \"caf\xc5\"");  // e acute in Roman-8
}

TEST_F(ProgDocTest, PasswordsAreTriedFromTheListThenAskedThreeTimes) {
  std::string prog = store("secret", kSource, {"-r", "2", "-p", "opensesame"});
  const std::string digest = YqApi_PasswordDigest("opensesame");

  // two wrong, then right: two boxes, the document opens and keeps the digest
  host.passwords = {"wrong", "worse", "opensesame"};
  host.remember_next = true;
  auto doc = make();
  ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
  EXPECT_EQ(host.asked, 3);
  EXPECT_EQ(host.asked_for, prog);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].caption, "Invalid Password");
  EXPECT_EQ(sink.boxes[0].text, "The password you entered is invalid.\nPlease try again.");
  EXPECT_EQ(host.remembered, std::vector<std::string>{digest});
  EXPECT_EQ(doc->Config().File.PasswordDigest, digest);
  ASSERT_TRUE(doc->Save(dir.file("again.PROG")));
  EXPECT_EQ(vtest::read_file(dir.file("again.PROG")), vtest::read_file(prog));  // the protection stays

  // three wrong: the third refusal ends the load
  sink.boxes.clear();
  host.asked = 0;
  host.passwords = {"a", "b", "c", "opensesame"};
  doc = make();
  EXPECT_FALSE(doc->Open(prog.c_str(), CfgFileMode_Auto));
  EXPECT_EQ(host.asked, 3);
  ASSERT_EQ(sink.boxes.size(), 3u);
  EXPECT_EQ(sink.boxes[2].caption, "Password Validation Failed");
  EXPECT_EQ(sink.boxes[2].text, "The password could not be verified.");
  EXPECT_EQ(host.status.back(), "error: \"" + prog + "\" could not be opened.");

  // a stored digest opens it without asking; a cancel ends it silently
  std::string entry = Cfg_ListAppendUnique("Passwords", "shop");
  Cfg_PutString(entry.c_str(), "PswdMD5", digest.c_str());
  host.asked = 0;
  sink.boxes.clear();
  EXPECT_TRUE(make()->Open(prog.c_str(), CfgFileMode_Auto));
  EXPECT_EQ(host.asked, 0);
  Cfg_ListClear("Passwords");
  host.passwords.clear();
  EXPECT_FALSE(make()->Open(prog.c_str(), CfgFileMode_Auto));
  EXPECT_TRUE(sink.boxes.empty());
}

// A new program given the A.06.00 mode and a password before its first
// save was written in the compatible format without protection: the save
// writes the mode and the password the document holds, and the document is
// clean afterwards (so closing it asks nothing).
TEST_F(ProgDocTest, ANewProgramIsSavedInItsModeWithItsPassword) {
  const std::string digest = YqApi_PasswordDigest("opensesame");
  struct Case {
    int mode;
    bool password;
    int revision;
    bool secured;
  } cases[] = {
      {CfgFileMode_BinaryPROGv6, true, 2, true},
      {CfgFileMode_BinaryPROGv6, false, 2, false},
      {CfgFileMode_BinaryPROG, false, 0, false},
  };
  for (const Case& c : cases) {
    auto doc = make();
    doc->NewDocument(CfgFileMode_BinaryPROG);
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "PRINT 1"); });
    // What File Properties leaves in the document's record.
    doc->Config().File.FileMode = c.mode;
    doc->Config().File.PasswordDigest = c.password ? digest : std::string();
    doc->ApplySettings();
    const std::string path = dir.file("new" + std::to_string(c.mode) + ".PROG");
    ASSERT_TRUE(doc->Save(path)) << c.mode;
    EXPECT_FALSE(doc->IsModified()) << c.mode;
    EXPECT_FALSE(doc->NeedsAutoSave()) << c.mode;
    const std::string bytes = vtest::read_file(path);
    YqApiProgram back;
    ASSERT_EQ(back.ReadHeader(bytes.data(), bytes.size()), 0) << c.mode;
    EXPECT_EQ(back.GetFormat(), c.revision) << c.mode;
    EXPECT_EQ(back.IsSecured(), c.secured) << c.mode;
    if (c.secured) {
      EXPECT_EQ(back.CheckPassword(digest.c_str()), 1);
    }

    // Opened again (the password from the list), it is the same program.
    std::string entry = Cfg_ListAppendUnique("Passwords", "new");
    Cfg_PutString(entry.c_str(), "PswdMD5", digest.c_str());
    auto again = make();
    ASSERT_TRUE(again->Open(path.c_str(), CfgFileMode_Auto)) << c.mode;
    EXPECT_EQ(again->FileMode(), c.mode);
    EXPECT_EQ(lines_of(*again), std::vector<std::string>{"PRINT 1"});
    EXPECT_FALSE(again->IsModified());
    Cfg_ListClear("Passwords");
  }
  EXPECT_EQ(host.asked, 0);
  EXPECT_TRUE(sink.boxes.empty());
}

// The auto-save copy is the user's alone (mode 0600 whatever the umask),
// named by a number no one can foresee, written once per change (an
// unchanged document is not written again every interval), and File
// Properties tells when it was written.
TEST_F(ProgDocTest, TheAutoSaveCopyIsPrivateAndWrittenOncePerChange) {
  const mode_t mask = umask(0);
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROGv6);
  EXPECT_FALSE(doc->NeedsAutoSave());
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "PRINT 1"); });
  EXPECT_TRUE(doc->NeedsAutoSave());
  doc->OnAutoSave();
  const std::string copy = doc->AutoSaveName();
  ASSERT_FALSE(copy.empty());
  struct stat st {};
  ASSERT_EQ(lstat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // "NewFile." and at least nine upper-case hexadecimal digits.
  const std::string prefix = autosave.path() + "/NewFile.", suffix = ".AutoSave";
  ASSERT_EQ(copy.rfind(prefix, 0), 0u) << copy;
  const std::string id = copy.substr(prefix.size(), copy.size() - prefix.size() - suffix.size());
  EXPECT_GT(id.size(), 8u) << copy;
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << copy;
  EXPECT_FALSE(doc->NeedsAutoSave());
  doc->FillFileRecord();
  EXPECT_EQ(doc->Config().File.FileStatus.rfind("Modified, Auto-Saved: ", 0), 0u) << doc->Config().File.FileStatus;

  // A change makes it due again; the next copy replaces the first, still
  // private, in the same place.
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(7, ":PRINT 2"); });
  EXPECT_TRUE(doc->NeedsAutoSave());
  doc->OnAutoSave();
  EXPECT_EQ(doc->AutoSaveName(), copy);
  EXPECT_EQ(vtest::read_file(copy), "PRINT 1:PRINT 2\r\n");
  ASSERT_EQ(lstat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  umask(mask);

  // Two documents never share a copy, and their numbers are not counted.
  auto other = make();
  other->NewDocument(CfgFileMode_BinaryPROGv6);
  edit(*other, [&] { other->Text().FirstLine()->InsertNative(0, "PRINT 3"); });
  other->OnAutoSave();
  EXPECT_NE(other->AutoSaveName(), copy);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(ProgDocTest, TextFilesKeepTheirLineEnds) {
  struct Case {
    const char* bytes;
    int mode;
    const char* saved;
  };
  const Case cases[] = {
      {"a\nb\tc\n\n  \n", CfgFileMode_Text_LF, "a\nb\tc\n\n  \n"},  // the tab and the blank lines as read
      {"a\rb  \r", CfgFileMode_Text_CR, "a\rb  \r"},                // blanks at the end as read
      {"a\r\nb", CfgFileMode_Text_CRLF, "a\r\nb"},                  // no line end after the last line
      {"one line", CfgFileMode_Text_CRLF, "one line"},
      {"a\r\nb\nc\r\n", CfgFileMode_Text_CRLF, "a\r\nb\nc\r\n"},  // a line end of its own
      // lines longer than a line keeps in place, taken as read or changed
      // on reading (an ESC left out, a tab expanded)
      {"a line longer than fourteen bytes\n\x1b"
       "another long line with an ESC\nlong line\twith a tab in it\n",
       CfgFileMode_Text_LF,
       "a line longer than fourteen bytes\n\x1b"
       "another long line with an ESC\nlong line\twith a tab in it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    vtest::write_file(dir.file("t.txt"), c.bytes);
    auto doc = make();
    ASSERT_TRUE(doc->Open(dir.file("t.txt").c_str(), CfgFileMode_Auto));
    EXPECT_EQ(doc->FileMode(), c.mode);
    EXPECT_EQ(doc->Text().LastLine()->Bytes(), "");  // one empty line ends the text
    ASSERT_TRUE(doc->Save(dir.file("t.txt")));
    EXPECT_EQ(vtest::read_file(dir.file("t.txt")), c.saved);
  }

  // a change of the mode changes every line end but a NUL, those of the
  // blank lines at the end too
  vtest::write_file(dir.file("m.txt"), std::string("a\nb\0c\n\n  \n", 11));
  {
    auto doc = make();
    ASSERT_TRUE(doc->Open(dir.file("m.txt").c_str(), CfgFileMode_Auto));
    doc->SetFileMode(CfgFileMode_Text_CRLF);
    ASSERT_TRUE(doc->Save(dir.file("m.txt")));
    EXPECT_EQ(vtest::read_file(dir.file("m.txt")), std::string("a\r\nb\0c\r\n\r\n  \r\n", 15));
  }

  // blank lines between lines of text stay as they were, however they run;
  // those at the end are not shown
  vtest::write_file(dir.file("b.txt"), "a\n\n  \n\n\n  \nb\n \n\n\n");
  {
    auto blanks = make();
    ASSERT_TRUE(blanks->Open(dir.file("b.txt").c_str(), CfgFileMode_Auto));
    std::vector<std::string> got;
    for (uint32_t i = 0; i < blanks->Text().LineCount(); ++i) got.push_back(blanks->Text().Line(i)->Bytes().str());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "", "  ", "", "", "  ", "b", ""}));
  }

  // a line taken as read is changed and saved, and the document reads the
  // next file over it
  vtest::write_file(dir.file("l.txt"), "10 PRINT \"a long line as it was read\"\n20 END\n");
  {
    auto doc = make();
    ASSERT_TRUE(doc->Open(dir.file("l.txt").c_str(), CfgFileMode_Auto));
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(3, "REM "); });
    ASSERT_TRUE(doc->Save(dir.file("l.txt")));
    EXPECT_EQ(vtest::read_file(dir.file("l.txt")), "10 REM PRINT \"a long line as it was read\"\n20 END\n");
    ASSERT_TRUE(doc->Open(dir.file("b.txt").c_str(), CfgFileMode_Auto));
    EXPECT_EQ(doc->Text().FirstLine()->Bytes(), "a");
  }

  // a text saved under a .PROG name asks first; No saves nothing
  auto doc = make();
  ASSERT_TRUE(doc->Open(dir.file("t.txt").c_str(), CfgFileMode_Auto));
  sink.answer = SHELL_IDNO;
  EXPECT_FALSE(doc->Save(dir.file("t.PROG")));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text,
            "Are you sure you want to save a text file\nwith a file name having a .PROG extension?");
  struct stat st {};
  EXPECT_NE(stat(dir.file("t.PROG").c_str(), &st), 0);
}

TEST_F(ProgDocTest, TitlesAutoSaveAndModifiedMark) {
  auto prog = make();
  prog->NewDocument(CfgFileMode_BinaryPROG);
  auto text = make();
  text->NewDocument(CfgFileMode_Text_LF);
  const int n = std::atoi(prog->Title().c_str() + 4);
  EXPECT_EQ(prog->Title(), "Prog" + std::to_string(n));
  EXPECT_EQ(text->Title(), "Text" + std::to_string(n + 1));  // one count for both kinds
  EXPECT_EQ(prog->FrameTitle(), prog->Title());
  edit(*prog, [&] { prog->Text().FirstLine()->InsertNative(0, "PRINT 1"); });
  EXPECT_EQ(prog->FrameTitle(), prog->Title() + " *");
  EXPECT_EQ(prog->FrameTitle(), prog->Title() + " *");  // however often it is asked

  // the auto-save copy of a text holds every line with the text's own line
  // ends (an LF text's copy is no CR LF text) and goes with the save
  edit(*text, [&] {
    text->Text().FirstLine()->InsertNative(0, "first");
    new TextLine(&text->Text());
    text->Text().LastLine()->InsertNative(0, "second");
  });
  text->OnAutoSave();
  ASSERT_FALSE(text->AutoSaveName().empty());
  const std::string copy = text->AutoSaveName();
  EXPECT_EQ(copy.rfind(autosave.path() + "/NewFile.", 0), 0u) << copy;
  EXPECT_EQ(vtest::read_file(copy), "first\nsecond\n");
  ASSERT_TRUE(text->Save(dir.file("notes.txt")));
  EXPECT_EQ(vtest::read_file(dir.file("notes.txt")), "first\nsecond\n");
  struct stat st {};
  EXPECT_NE(stat(copy.c_str(), &st), 0);
  EXPECT_TRUE(text->AutoSaveName().empty());
}

// Opening shows "Opening" and the path with progress to 10000, advanced per
// listed or read line; saving "Saving" and the path with progress to 1000.
// A message ends the display.
TEST_F(ProgDocTest, OpeningListingAndSavingShowTheirProgress) {
  const std::string prog = store("prog", kSource);
  vtest::write_file(dir.file("notes.txt"), "one\ntwo\nthree\nfour\n");
  struct Case {
    std::string path, saved;
    size_t lines;
  } cases[] = {{prog, dir.file("copy.PROG"), 7}, {dir.file("notes.txt"), dir.file("copy.txt"), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto doc = make();
    host.progress.clear();
    ASSERT_TRUE(doc->Open(c.path.c_str(), CfgFileMode_Auto));
    ASSERT_EQ(host.progress, (std::vector<std::string>{"Opening " + c.path + " /10000"}));
    EXPECT_FALSE(host.progress_shown);  // the open's message ended it
    ASSERT_EQ(host.steps.size(), c.lines);
    EXPECT_TRUE(std::is_sorted(host.steps.begin(), host.steps.end()));
    EXPECT_GT(host.steps.front(), 0);
    EXPECT_EQ(host.steps.back(), 10000);

    host.progress.clear();
    ASSERT_TRUE(doc->Save(c.saved)) << (host.build.empty() ? "" : host.build.back());
    ASSERT_EQ(host.progress, (std::vector<std::string>{"Saving " + c.saved + " /1000"}));
    ASSERT_FALSE(host.steps.empty());
    EXPECT_EQ(host.steps.back(), 1000);
    EXPECT_EQ(host.status.back(), "\"" + c.saved + "\" saved.");
  }
  // A file that cannot be read ends the display as well.
  auto doc = make();
  host.progress.clear();
  EXPECT_FALSE(doc->Open(dir.file("missing.PROG").c_str(), CfgFileMode_Auto));
  EXPECT_FALSE(host.progress_shown);
}

TEST_F(ProgDocTest, BreakpointsAreMarkedAgainOnReopenAndVanishedLinesDropped) {
  std::string prog = store("bp", kSource);
  auto doc = make();
  ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
  ASSERT_EQ(doc->Segments().size(), 2u);
  EXPECT_EQ(doc->Segments()[1].start_line, 4u);
  CfgBreakpoints stored;
  EXPECT_TRUE(doc->ToggleBreakpoint(2, &stored));  // PRINT I, main
  EXPECT_TRUE(doc->ToggleBreakpoint(5, &stored));  // PRINT X*2, the SUB
  doc->StoreBreakpoints(&stored);
  ASSERT_EQ(stored.num_items, 2);
  EXPECT_EQ(stored.head->FileName, prog);
  EXPECT_EQ(stored.head->TargetName, "target:" + prog);
  EXPECT_EQ(stored.tail->Segment, 1u);
  // A file the target cannot reach (a server file in a local session) gets
  // no target name, so the upload does not send its own path instead.
  host.translates = false;
  CfgBreakpoints unreachable;
  doc->StoreBreakpoints(&unreachable);
  ASSERT_EQ(unreachable.num_items, 2);
  EXPECT_FALSE(unreachable.head->HasTargetName());
  EXPECT_FALSE(unreachable.tail->HasTargetName());
  host.translates = true;
  EXPECT_NE(stored.tail->Text.find("Twice"), std::string::npos) << stored.tail->Text;

  // a stale breakpoint of a line that is gone leaves the list on reopen
  new CfgBreakpoint(&stored, prog.c_str(), 0, 999);
  auto again = make();
  ASSERT_TRUE(again->Open(prog.c_str(), CfgFileMode_Auto));
  again->MarkBreakpoints(&stored);
  EXPECT_EQ(stored.num_items, 2);
  std::vector<uint32_t> marked;
  uint32_t idx = 0;
  for (TextLine* l = again->Text().FirstLine(); l; l = l->Next(), ++idx)
    if (l->HasFlag(TextLine_BREAKPOINT)) marked.push_back(idx);
  EXPECT_EQ(marked, (std::vector<uint32_t>{2, 5}));
  EXPECT_FALSE(again->CanToggleBreakpoint(99));
  auto text = make();
  text->NewDocument(CfgFileMode_Text_LF);
  EXPECT_FALSE(text->ToggleBreakpoint(0, &stored));
}

// A breakpoint is stored under the number its statement has in the file:
// a program `store` numbered from 100 by 10 keeps those numbers through a
// compile that gives its lines others (1, 2, 3) until the save writes
// them; the save stores the new ones and marks the list to be written
// again. A mark found again after the compile stands on its statement.
TEST_F(ProgDocTest, BreakpointsAreStoredUnderTheNumbersOfTheFileWritten) {
  const std::string prog = store("numbered", "PRINT 1\nLET A=2\nPRINT A\n", {"-f", "100", "-i", "10"});
  auto doc = make();
  ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
  CfgBreakpoints stored;
  ASSERT_TRUE(doc->ToggleBreakpoint(2, &stored));
  doc->StoreBreakpoints(&stored);
  ASSERT_EQ(stored.num_items, 1);
  EXPECT_EQ(stored.head->Line, 120u);
  stored.changed = 0;

  // Compiled, not saved: the file still numbers the line 120.
  ASSERT_EQ(doc->Compile(), 0);
  ASSERT_NE(doc->Text().Line(2)->Number(), 120u);
  doc->StoreBreakpoints(&stored);
  ASSERT_EQ(stored.num_items, 1);
  EXPECT_EQ(stored.head->Line, 120u);
  EXPECT_EQ(stored.changed, 0u);
  // The marks are found again by the file's numbers, and taken off by them.
  ASSERT_TRUE(doc->ClearBreakpointMarks());
  doc->MarkBreakpoints(&stored);
  EXPECT_EQ(stored.num_items, 1);
  EXPECT_TRUE(doc->Text().Line(2)->HasFlag(TextLine_BREAKPOINT));
  EXPECT_TRUE(doc->DropBreakpointMark(*stored.head));
  EXPECT_FALSE(doc->Text().Line(2)->HasFlag(TextLine_BREAKPOINT));
  ASSERT_TRUE(doc->ToggleBreakpoint(2, &stored));

  // Saved: the file numbers the line as the compile did, and the list says
  // so at once, marked to be written.
  doc->KeepBreakpointsIn(&stored);
  stored.changed = 0;
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, " "); });
  ASSERT_TRUE(doc->Save(prog));
  const uint16_t saved_number = doc->Text().Line(2)->Number();
  EXPECT_NE(saved_number, 120u);
  ASSERT_EQ(stored.num_items, 1);
  EXPECT_EQ(stored.head->Line, saved_number);
  EXPECT_EQ(stored.changed, 1u);
  auto again = make();
  ASSERT_TRUE(again->Open(prog.c_str(), CfgFileMode_Auto));
  again->MarkBreakpoints(&stored);
  EXPECT_TRUE(again->Text().Line(2)->HasFlag(TextLine_BREAKPOINT));
  doc->KeepBreakpointsIn(nullptr);
}

// A text file as its lines are shown and as it is saved unchanged.
struct LoadedFile {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // the empty line that ends the text included
  std::string saved;
};

std::vector<LoadedFile> loaded_files() {
  // Lines shorter and longer than the bytes a line keeps in place, empty
  // and blank lines among them.
  std::vector<std::string> plain;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    const std::string kinds[] = {"x" + n, "a line longer than the bytes kept in place " + n, "", "   ", "line " + n};
    plain.push_back(kinds[i % 5]);
  }
  plain.emplace_back("last");
  auto file = [](const std::vector<std::string>& lines, const std::string& sep) {
    std::string out;
    for (const std::string& l : lines) out += l + sep;
    return out;
  };
  auto shown = [](std::vector<std::string> lines) {
    lines.emplace_back();
    return lines;
  };
  std::vector<std::string> with_tab = plain, tab_shown = plain;
  with_tab[17] = "x\ty";
  tab_shown[17] = "x       y";
  std::vector<std::string> with_esc = plain, esc_shown = plain;
  with_esc[23] =
      "\x1b"
      "coloured once";
  esc_shown[23] = "coloured once";
  std::string no_end = file(plain, "\n");
  no_end.pop_back();
  const std::vector<std::string> leading = {"", "", "  ", "x", "y", "z"};
  return {
      // unchanged, a file is saved as it was read
      {"LF", file(plain, "\n"), shown(plain), file(plain, "\n")},
      {"CR LF", file(plain, "\r\n"), shown(plain), file(plain, "\r\n")},
      {"lone CR", file(plain, "\r"), shown(plain), file(plain, "\r")},
      {"no line end at the end", no_end, shown(plain), no_end},
      {"blank lines at the end", file(plain, "\n") + "  \n\n\n", shown(plain), file(plain, "\n") + "  \n\n\n"},
      {"empty and blank lines first", file(leading, "\n"), shown(leading), file(leading, "\n")},
      {"a tab line in the middle", file(with_tab, "\n"), shown(tab_shown), file(with_tab, "\n")},
      {"an ESC line in the middle", file(with_esc, "\r\n"), shown(esc_shown), file(with_esc, "\r\n")},
      {"CR LF before empty LF lines",
       std::string("a\r\n\nb\r\n\r\n\nc\nd\n"),
       {"a", "", "b", "", "", "c", "d", ""},
       "a\r\n\nb\r\n\r\n\nc\nd\n"},
      {"NUL ends, one with a LF",
       std::string("a\0\nb\0c\r\nd\r\n", 12),
       {"a", "b", "c", "d", ""},
       std::string("a\0\nb\0c\r\nd\r\n", 12)},
  };
}

std::vector<std::string> all_lines(TextObj& t) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < t.LineCount(); ++i) out.push_back(t.Line(i)->Bytes().str());
  return out;
}

void undo_all(TextObj& t) {
  uint32_t line, col;
  while (t.CanUndo()) t.Undo(&line, &col);
}

void redo_all(TextObj& t) {
  uint32_t line, col;
  while (t.CanRedo()) t.Redo(&line, &col);
}

// A loaded file's lines taken as read have no records until something
// reaches them; every way of reaching them sees the file's lines. Each test
// runs over every file of loaded_files().
class LoadedText : public ProgDocTest {
 protected:
  // The file written and opened, checked as it opens.
  std::unique_ptr<ProgDocModel> open(const LoadedFile& f) {
    vtest::write_file(dir.file("g.txt"), f.bytes);
    auto doc = make();
    EXPECT_TRUE(doc->Open(dir.file("g.txt").c_str(), CfgFileMode_Auto));
    EXPECT_EQ(doc->Text().LineCount(), f.lines.size());
    EXPECT_LT(doc->Text().Records(), f.lines.size());
    EXPECT_EQ(doc->Text().CheckChain(), "");
    return doc;
  }
  std::mt19937 random{56};
};

// Every line in a shuffled order, and the indexes of lines made before.
TEST_F(LoadedText, LinesReadInAnyOrder) {
  for (const LoadedFile& f : loaded_files()) {
    SCOPED_TRACE(f.name);
    auto doc = open(f);
    TextObj& t = doc->Text();
    const auto n = static_cast<uint32_t>(f.lines.size());
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<TextLine*> made(n);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t i = order[k];
      made[i] = t.Line(i);
      ASSERT_EQ(made[i]->Bytes(), f.lines[i]) << i;
      const uint32_t j = order[random() % (k + 1)];
      ASSERT_EQ(t.IndexOf(made[j]), j);
    }
    EXPECT_EQ(t.Records(), n);
    EXPECT_EQ(t.CheckChain(), "");
  }
}

// Down from the head, then up from the tail, indexes on the way.
TEST_F(LoadedText, WalksBothWays) {
  for (const LoadedFile& f : loaded_files()) {
    SCOPED_TRACE(f.name);
    const auto n = static_cast<uint32_t>(f.lines.size());
    auto doc = open(f);
    uint32_t i = 0;
    for (TextLine* l = doc->Text().FirstLine(); l; l = l->Next(), ++i) {
      ASSERT_LT(i, n);
      EXPECT_EQ(l->Bytes(), f.lines[i]);
      EXPECT_EQ(l->Index(), i);
    }
    EXPECT_EQ(i, n);
    auto back = open(f);
    TextObj& b = back->Text();
    for (TextLine* l = b.LastLine(); l; l = l->Prev()) {
      ASSERT_GT(i, 0u);
      --i;
      EXPECT_EQ(l->Bytes(), f.lines[i]);
      if (i % 3 == 0) {
        EXPECT_EQ(b.IndexOf(l), i);
      }
    }
    EXPECT_EQ(i, 0u);
    EXPECT_EQ(b.CheckChain(), "");
  }
}

// Lines inserted and removed next to lines without records, the areas
// over them deleted and pasted, undone to the loaded text and redone.
TEST_F(LoadedText, EditsAtTheEdgesUndoAndRedo) {
  for (const LoadedFile& f : loaded_files()) {
    SCOPED_TRACE(f.name);
    auto doc = open(f);
    TextObj& t = doc->Text();
    std::vector<std::string> want = f.lines;
    const auto m = static_cast<uint32_t>(want.size() / 2);
    ASSERT_TRUE(t.BeginAction(0, 0));
    (new TextLine(t.Line(m), TextLine_AFTER))->InsertNative(0, "after m");
    want.insert(want.begin() + m + 1, "after m");
    (new TextLine(t.Line(m), TextLine_BEFORE))->InsertNative(0, "before m");
    want.insert(want.begin() + m, "before m");
    (new TextLine(t.FirstLine(), TextLine_AFTER))->InsertNative(0, "after the head");
    want.insert(want.begin() + 1, "after the head");
    (new TextLine(t.LastLine(), TextLine_BEFORE))->InsertNative(0, "before the tail");
    want.insert(want.end() - 1, "before the tail");
    t.EndAction();
    ASSERT_EQ(t.CheckChain(), "");
    ASSERT_TRUE(t.BeginAction(0, 0));
    delete t.FirstLine();
    want.erase(want.begin());
    const auto k = static_cast<uint32_t>(want.size() / 3);
    delete t.Line(k);  // a record between lines without records
    want.erase(want.begin() + k);
    delete t.LastLine();
    want.pop_back();
    t.EndAction();
    ASSERT_EQ(t.CheckChain(), "");
    // lines 2 to 5 go (as many as there are in front of the tail), the
    // next one moves up
    const auto up = std::min<uint32_t>(6, static_cast<uint32_t>(want.size() - 2));
    t.DeleteArea(2, up, 0, 0);
    want[2] = want[up];
    want.erase(want.begin() + 3, want.begin() + up + 1);
    uint32_t ll = 0, lc = 0;
    t.PasteArea("p\r\nq", 3, &ll, 0, &lc);
    want[3] = "q" + want[3];
    want.insert(want.begin() + 3, "p");
    ASSERT_EQ(t.CheckChain(), "");
    undo_all(t);
    ASSERT_EQ(t.CheckChain(), "");
    EXPECT_EQ(all_lines(t), f.lines);
    redo_all(t);
    EXPECT_EQ(all_lines(t), want);
    EXPECT_EQ(t.CheckChain(), "");
  }
}

// The tail goes, then every line with a record but new ones: the lines
// without records are still there, and so is their buffer.
TEST_F(LoadedText, LinesWithoutRecordsOutliveTheLoadedRecords) {
  for (const LoadedFile& f : loaded_files()) {
    SCOPED_TRACE(f.name);
    auto doc = open(f);
    TextObj& t = doc->Text();
    ASSERT_TRUE(t.BeginAction(0, 0));
    delete t.LastLine();  // the last line without a record becomes the tail
    ASSERT_EQ(t.CheckChain(), "");
    ASSERT_EQ(t.LastLine()->Bytes(), f.lines[f.lines.size() - 2]);
    new TextLine(t.FirstLine(), TextLine_AFTER);
    new TextLine(t.LastLine(), TextLine_BEFORE);
    delete t.FirstLine();
    delete t.LastLine();
    t.EndAction();
    EXPECT_GT(t.Store().Taken(), 0u);  // the lines without records count
    std::vector<std::string> want(f.lines.begin() + 1, f.lines.end() - 2);
    want.insert(want.begin(), "");
    want.emplace_back();
    ASSERT_EQ(t.CheckChain(), "");
    EXPECT_EQ(all_lines(t), want);
  }
}

TEST_F(LoadedText, ReplaceAllAndItsUndo) {
  for (const LoadedFile& f : loaded_files()) {
    SCOPED_TRACE(f.name);
    auto doc = open(f);
    TextObj& t = doc->Text();
    std::vector<std::string> want = f.lines;
    uint32_t replaced = 0;
    for (std::string& l : want)
      for (size_t at = l.find('e'); at != std::string::npos; at = l.find('e', at + 2), ++replaced)
        l.replace(at, 1, "E!");
    EXPECT_EQ(TxtReplaceAll(&t, "e", "E!", true, false, 0, 0), replaced);
    EXPECT_EQ(t.CheckChain(), "");
    EXPECT_EQ(all_lines(t), want);
    undo_all(t);
    EXPECT_EQ(all_lines(t), f.lines);
  }
}

// Saved untouched (making no record), and after one line far down was shown.
TEST_F(LoadedText, SavedAsItWasRead) {
  for (const LoadedFile& f : loaded_files()) {
    SCOPED_TRACE(f.name);
    auto doc = open(f);
    const uint32_t records = doc->Text().Records();
    ASSERT_TRUE(doc->Save(dir.file("s.txt")));
    EXPECT_EQ(vtest::read_file(dir.file("s.txt")), f.saved);
    EXPECT_EQ(doc->Text().Records(), records);
    auto shown = open(f);
    shown->Text().Line(static_cast<uint32_t>(f.lines.size() / 2));
    ASSERT_TRUE(shown->Save(dir.file("s.txt")));
    EXPECT_EQ(vtest::read_file(dir.file("s.txt")), f.saved);
    EXPECT_EQ(shown->Text().CheckChain(), "");
  }
}

// A line shown far down a large file makes that line's record and no other;
// paging makes the lines shown.
TEST_F(ProgDocTest, AShownLineFarDownMakesOnlyItsRecord) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += std::to_string(i) + "\n";
  vtest::write_file(dir.file("big.txt"), bytes);
  auto doc = make();
  ASSERT_TRUE(doc->Open(dir.file("big.txt").c_str(), CfgFileMode_Auto));
  TextObj& t = doc->Text();
  ASSERT_EQ(t.LineCount(), 200001u);
  EXPECT_EQ(t.Records(), 2u);  // the first line and the empty last one
  const size_t taken = t.Store().Taken();
  for (uint32_t i = 150000; i <= 150040; ++i) ASSERT_EQ(t.Line(i)->Bytes(), std::to_string(i));
  EXPECT_EQ(t.Records(), 43u);
  for (uint32_t i = 150041; i <= 150081; ++i) ASSERT_EQ(t.Line(i)->Bytes(), std::to_string(i));
  EXPECT_EQ(t.Records(), 84u);
  EXPECT_EQ(t.Line(70000)->Bytes(), "70000");
  EXPECT_EQ(t.IndexOf(t.Line(150020)), 150020u);
  EXPECT_EQ(t.Records(), 85u);
  EXPECT_EQ(t.Store().Taken(), taken);  // lines made are lines the store held room for
  EXPECT_EQ(t.CheckChain(), "");
}

// Run to Cursor's place for every kind of line: a stored line is its own
// place; a line typed since runs to the next stored line of its segment;
// between two segments and behind the last line there is none.
TEST_F(ProgDocTest, RunToCursorFindsAStoredPlaceForLinesTypedSince) {
  std::string prog = store("run", kSource);
  auto doc = make();
  ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
  edit(*doc, [&] {
    TextObj& t = doc->Text();
    new TextLine(t.Line(6), TextLine_AFTER);   // behind SUBEND
    new TextLine(t.Line(3), TextLine_AFTER);   // between NEXT I and the SUB
    new TextLine(t.Line(0), TextLine_AFTER);   // inside the main program
    new TextLine(t.Line(0), TextLine_BEFORE);  // before everything
  });
  // 0 new, 1 PRINT "Hello", 2 new, 3 FOR, 4 PRINT I, 5 NEXT I, 6 new,
  // 7 SUB Twice(X), 8 PRINT X*2, 9 SUBEND, 10 new
  struct Case {
    uint32_t line;
    int place;  // the index of the line it runs to; -1: none
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {4, 4}, {6, -1}, {8, 8}, {10, -1}, {99, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TextLine* place = doc->RunToLine(c.line);
    EXPECT_EQ(place, c.place < 0 ? nullptr : doc->Text().Line(static_cast<uint32_t>(c.place)));
  }
  // A line marked for Run to Cursor alone gives a temporary breakpoint,
  // which is neither stored nor marked again on a line.
  CfgBreakpoints stored;
  doc->Text().MarkLine(doc->RunToLine(2), TextLine_RUN_TO, true);
  doc->StoreBreakpoints(&stored);
  ASSERT_EQ(stored.num_items, 1);
  EXPECT_TRUE(stored.head->temporary);
  EXPECT_EQ(stored.head->Line, 2u);
  doc->MarkBreakpoints(&stored);
  EXPECT_FALSE(doc->Text().Line(3)->HasFlag(TextLine_BREAKPOINT));
  auto text = make();
  text->NewDocument(CfgFileMode_Text_LF);
  EXPECT_EQ(text->RunToLine(0), nullptr);
}

TEST_F(ProgDocTest, AnEditedLineIsCheckedAloneAndTheInformationFollowsTheState) {
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROG);
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "PRINT   1 + 2"); });
  ASSERT_TRUE(doc->CheckLine(0)) << host.status.back();
  EXPECT_EQ(lines_of(*doc)[0], "PRINT 1+2");  // its listed form
  uint32_t line = 0, col = 0;
  doc->Text().Undo(&line, &col);  // one undoable change
  EXPECT_EQ(doc->Text().FirstLine()->Bytes(), "PRINT   1 + 2");
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "((("); });
  EXPECT_FALSE(doc->CheckLine(0));
  EXPECT_EQ(host.status.back().rfind("error: line 1: ", 0), 0u) << host.status.back();
  EXPECT_TRUE(doc->Text().FirstLine()->HasFlag(TextLine_ERROR_MARK));
  doc->Config().Program.options &= ~CfgProgram::SyntaxCheck;
  EXPECT_TRUE(doc->CheckLine(0));  // the check is off

  // the document information: new, modified, saved
  auto text = make();
  text->NewDocument(CfgFileMode_Text_LF);
  text->FillFileRecord();
  EXPECT_EQ(text->Config().File.FileName, "(New File)");
  EXPECT_EQ(text->Config().File.FileSize, "0 Bytes (0 Lines)");
  EXPECT_EQ(text->Config().File.FileStatus, "Initial");
  edit(*text, [&] { text->Text().FirstLine()->InsertNative(0, "hello"); });
  text->FillFileRecord();
  EXPECT_EQ(text->Config().File.FileStatus, "Modified");
  EXPECT_EQ(text->Config().File.FileSize, "5 Bytes (1 Lines)");
  text->OnAutoSave();
  text->FillFileRecord();
  EXPECT_EQ(text->Config().File.FileStatus.rfind("Modified, Auto-Saved: 20", 0), 0u) << text->Config().File.FileStatus;
  ASSERT_TRUE(text->Save(dir.file("info.txt")));
  text->FillFileRecord();
  EXPECT_EQ(text->Config().File.FileName, dir.file("info.txt"));
  EXPECT_EQ(text->Config().File.FileStatus.rfind("Saved: 20", 0), 0u) << text->Config().File.FileStatus;

  // The lines counted are those the window shows: a final line end adds
  // none.
  const struct {
    const char* bytes;
    const char* size;
  } counts[] = {
      {"first\nsecond\n", "11 Bytes (2 Lines)"},
      {"first\nsecond", "11 Bytes (2 Lines)"},
      // blank lines at the end are kept for the save, not shown
      {"first\n\n", "5 Bytes (1 Lines)"},
      {"first\n\nthird", "10 Bytes (3 Lines)"},
      {"\n", "0 Bytes (0 Lines)"},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.bytes);
    vtest::write_file(dir.file("count.txt"), c.bytes);
    auto counted = make();
    ASSERT_TRUE(counted->Open(dir.file("count.txt").c_str(), CfgFileMode_Text_LF));
    counted->FillFileRecord();
    EXPECT_EQ(counted->Config().File.FileSize, c.size);
  }
}

// Return on a line that lists differently: the check relists the line
// while the key's action is open, and the split that follows still belongs
// to that action, so one undo takes back both.
TEST_F(ProgDocTest, ALineRelistedInsideAKeysActionLeavesTheActionOpen) {
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROG);
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "PRINT   2"); });
  TextObj& text = doc->Text();
  ASSERT_TRUE(text.BeginAction(0, 9));
  ASSERT_TRUE(doc->CheckLine(0)) << host.status.back();
  EXPECT_EQ(lines_of(*doc)[0], "PRINT 2");
  EXPECT_TRUE(text.UndoStack().TestFlag(TextStack_IN_ACTION));
  new TextLine(text.FirstLine(), TextLine_AFTER);  // records itself in the open action
  text.EndAction();
  ASSERT_EQ(text.LineCount(), 2u);
  uint32_t line = 0, col = 0;
  text.Undo(&line, &col);
  EXPECT_EQ(lines_of(*doc), (std::vector<std::string>{"PRINT   2"}));
}

// A line the check relisted begins with a colour switch; the compile lists
// it again in the program's columns, switches and all.
TEST_F(ProgDocTest, ACheckedLineThatBeginsWithAColourSwitchCompiles) {
  auto doc = make();
  doc->NewDocument(CfgFileMode_BinaryPROG);
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "PRINT   2"); });
  ASSERT_TRUE(doc->CheckLine(0)) << host.status.back();
  ASSERT_EQ(doc->Text().FirstLine()->Bytes().at(0), '\x1b');
  EXPECT_EQ(doc->Compile(), 0);
  const std::string shown = lines_of(*doc).at(0);
  EXPECT_EQ(shown.substr(shown.find_first_not_of(' ')), "PRINT 2");
  EXPECT_EQ(doc->Text().FirstLine()->Bytes().find("\x1b\x1b"), std::string::npos);  // no switch left behind
}

}  // namespace

// Every system call of a save, and of the auto-save copy, failed in turn:
// the old file is as it was, no temporary file lies beside it, a box tells
// the user, and the document stays modified under its name.
TEST_F(ProgDocTest, EveryFailingCallOfASaveKeepsTheOldFileAndTellsTheUser) {
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0700), 0);
  auto prog = make();
  prog->NewDocument(CfgFileMode_BinaryPROG);
  edit(*prog, [&] { prog->Text().FirstLine()->InsertNative(0, "PRINT 1"); });
  auto plain = make();
  plain->NewDocument(CfgFileMode_Text_LF);
  edit(*plain, [&] { plain->Text().FirstLine()->InsertNative(0, "new text"); });

  struct Writer {
    const char* name;
    ProgDocModel* doc;
    std::string file;  // the file the write replaces (the auto-save copy: found by a first write)
    // Writes `file`; true when it was written.
    std::function<bool(const std::string& file)> write;
  } writers[] = {
      {"auto-save", plain.get(), "",
       [&](const std::string&) {
         plain->OnAutoSave();
         return !plain->AutoSaveName().empty() && vtest::read_file(plain->AutoSaveName()) == "new text\n";
       }},
      {"program save", prog.get(), dir.file("out/p.PROG"), [&](const std::string& f) { return prog->Save(f); }},
      {"text save", plain.get(), dir.file("out/t.txt"), [&](const std::string& f) { return plain->Save(f); }},
  };
  for (Writer& w : writers) {
    SCOPED_TRACE(w.name);
    // A first write makes a file (for a save one of its own), a second one
    // over it counts the calls.
    const std::string first = w.file.empty() ? w.file : w.file + ".first";
    ASSERT_TRUE(w.write(first)) << sink.boxes.size();
    if (w.file.empty()) w.file = w.doc->AutoSaveName();
    FileFaults count;
    w.doc->SetFileFaults(&count);
    w.doc->Text().SetModified(true);
    ASSERT_TRUE(w.write(first)) << sink.boxes.size();
    ASSERT_GT(count.Calls(), 0);
    const std::string path = w.doc->PathName();
    const std::string folder = w.file.substr(0, w.file.rfind('/'));
    vtest::write_file(w.file, "old contents\n");
    const std::vector<std::string> files = vtest::files_with_suffix(folder, "");
    for (int i = 0; i < count.Calls(); ++i) {
      if (count.CallAt(i) == FILE_CALL_CHOWN) continue;  // the file stays in our group
      SCOPED_TRACE(std::string("call ") + std::to_string(i) + ": " + file_call_name(count.CallAt(i)));
      vtest::write_file(w.file, "old contents\n");
      w.doc->Text().SetModified(true);
      sink.boxes.clear();
      FileFaults plan(i, ENOSPC);
      w.doc->SetFileFaults(&plan);
      EXPECT_FALSE(w.write(w.file));
      EXPECT_TRUE(plan.Fired());
      EXPECT_EQ(vtest::read_file(w.file), "old contents\n");
      EXPECT_EQ(vtest::files_with_suffix(folder, ""), files);
      ASSERT_FALSE(sink.boxes.empty());
      EXPECT_NE(sink.boxes.back().text.find("could not be saved"), std::string::npos) << sink.boxes.back().text;
      EXPECT_TRUE(w.doc->IsModified());
      EXPECT_EQ(w.doc->PathName(), path);
    }
    w.doc->SetFileFaults(nullptr);
  }
}

// Another program (here a shell) appends a line to a file the document
// read; the save asks before it replaces that version, and No keeps both
// the file and the document's changes. The document's own saves and a file
// gone since ask nothing. Program files are asked about alike.
TEST_F(ProgDocTest, AFileAnotherProgramChangedIsNotOverwrittenUnasked) {
  const std::string path = dir.file("notes.txt");
  vtest::write_file(path, "first\n");
  auto doc = make();
  ASSERT_TRUE(doc->Open(path.c_str(), CfgFileMode_Auto));
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(5, " line"); });
  vtest::RunResult shell = vtest::run("/bin/sh", {"-c", "echo 'from the shell' >> \"$0\"", path});
  ASSERT_EQ(shell.exit_code, 0) << shell.err;

  sink.answer = SHELL_IDNO;
  EXPECT_FALSE(doc->Save(path));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "The file \"" + path +
                                    "\" has been changed since it was read or saved here.\n\n"
                                    "Do you want to overwrite it? The changes made to it since will be lost.");
  EXPECT_EQ(sink.boxes[0].style, unsigned{SHELL_MB_YESNO | SHELL_MB_ICONEXCLAMATION | SHELL_MB_DEFBUTTON2});
  EXPECT_EQ(vtest::read_file(path), "first\nfrom the shell\n");
  EXPECT_TRUE(doc->IsModified());

  sink.answer = SHELL_IDYES;
  ASSERT_TRUE(doc->Save(path));
  EXPECT_EQ(vtest::read_file(path), "first line\n");
  // its own save is the version it holds now: no question
  sink.boxes.clear();
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "a "); });
  ASSERT_TRUE(doc->Save(path));
  EXPECT_TRUE(sink.boxes.empty());
  // a file gone since leaves nothing to lose
  ASSERT_EQ(unlink(path.c_str()), 0);
  edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "b "); });
  ASSERT_TRUE(doc->Save(path));
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(vtest::read_file(path), "b a first line\n");

  // a program file replaced by another store
  const std::string prog = store("prog", kSource);
  auto program = make();
  ASSERT_TRUE(program->Open(prog.c_str(), CfgFileMode_Auto));
  edit(*program, [&] { program->Text().FirstLine()->InsertNative(0, "! "); });
  store("prog", "PRINT 2\n");
  const std::string other = vtest::read_file(prog);
  sink.answer = SHELL_IDNO;
  EXPECT_FALSE(program->Save(prog));
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(vtest::read_file(prog), other);
  EXPECT_TRUE(program->IsModified());
}

// A Makefile's tab-indented lines, one line added at the end: the lines
// the user did not edit go back as they were read (tabs, blanks at the end,
// a line end of their own); in an edited line the characters the user did
// not change keep their bytes, and a line taken back to what it held is
// the file's again.
TEST_F(ProgDocTest, LinesTheUserDidNotEditAreWrittenAsTheyWereRead) {
  const std::string path = dir.file("Makefile");
  const std::string makefile =
      "all: prog\n"
      "prog: prog.o\n"
      "\t$(CC) -o prog prog.o  \n"
      "\n"
      "clean:\r\n"
      "\trm -f prog \\\n"
      "\t  prog.o\n";
  vtest::write_file(path, makefile);
  auto doc = make();
  ASSERT_TRUE(doc->Open(path.c_str(), CfgFileMode_Auto));
  EXPECT_EQ(doc->Text().Line(2)->Bytes(), "        $(CC) -o prog prog.o  ");
  const uint32_t end = doc->Text().LineCount() - 1;
  edit(*doc, [&] { doc->Text().Line(end)->InsertNative(0, ".PHONY: all clean"); });
  ASSERT_TRUE(doc->Save(path));
  EXPECT_EQ(vtest::read_file(path), makefile + ".PHONY: all clean\n");

  // an edited line, and a change of the line ends for every line
  edit(*doc, [&] { doc->Text().Line(5)->InsertNative(8, "-v "); });
  doc->Config().File.FileMode = CfgFileMode_Text_CRLF;
  doc->ApplySettings();
  ASSERT_TRUE(doc->Save(path));
  EXPECT_EQ(vtest::read_file(path),
            "all: prog\r\nprog: prog.o\r\n\t$(CC) -o prog prog.o  \r\n\r\nclean:\r\n\t-v rm -f prog \\\r\n"
            "\t  prog.o\r\n.PHONY: all clean\r\n");
  // taken back to what was read, the line is the file's again
  edit(*doc, [&] { doc->Text().Line(5)->Delete(8, 3); });
  ASSERT_TRUE(doc->Save(path));
  EXPECT_EQ(vtest::read_file(path),
            "all: prog\r\nprog: prog.o\r\n\t$(CC) -o prog prog.o  \r\n\r\nclean:\r\n\trm -f prog \\\r\n"
            "\t  prog.o\r\n.PHONY: all clean\r\n");
}

// Bytes as a C string shows them.
std::string escaped(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20 || u >= 0x7F)
      out += "\\x" + std::string(1, "0123456789abcdef"[u >> 4]) + "0123456789abcdef"[u & 15];
    else
      out += c;
  }
  return out;
}

// Files whose bytes a document holds otherwise, each with one change: a
// word replaced. `edited` is what the file holds after the change.
struct UntouchedFixture {
  const char* name;
  std::string bytes;
  const char* find;
  const char* with;
  std::string edited;
};

std::vector<UntouchedFixture> untouched_fixtures() {
  using namespace std::string_literals;
  return {
      {"tabs", "all: prog\n\t$(CC) -o prog prog.o\n\trm -f prog.o\n", "prog", "app",
       "all: app\n\t$(CC) -o app app.o\n\trm -f app.o\n"},
      // a tab behind the change stays a tab where it reaches the next stop
      // within its blanks, blanks making up the rest; else its blanks stay
      {"a tab moved right", "ab\tx\nlong\ty\n", "long", "longer", "ab\tx\nlonger\t  y\n"},
      {"a tab in place", "ab\tx\nlong\ty\n", "ab", "cd", "cd\tx\nlong\ty\n"},
      {"a tab moved left", "ab\tx\nlong\ty\n", "long", "l", "ab\tx\nl    y\n"},
      {"mixed line ends", "one\r\ntwo\nthree\r\n", "two", "2", "one\r\n2\nthree\r\n"},
      {"trailing blank lines", "first\nsecond\n\n\n   \n", "first", "Xfirst", "Xfirst\nsecond\n\n\n   \n"},
      {"four blanks without a line end", "first\n    ", "first", "X", "X\n    "},
      {"no final line end", "first\nlast", "last", "final", "first\nfinal"},
      {"blanks at the end of an edited line", "a b  \nc\n", "a", "A", "A b  \nc\n"},
      {"NUL and control bytes", "ab\0cd\0\n\x01\x7f ctl\x1b[0m\n"s, "ctl", "CTL", "ab\0cd\0\n\x01\x7f CTL\x1b[0m\n"s},
  };
}

// Every way a text comes to hold a change, crossed with files whose bytes
// the document holds otherwise: the file gets the change and nothing else.
// Typed and replaced, the file holds the change; undone, before or after
// a save, it holds what it held; an auto-save copy holds what a save would
// write, and the document recovered from it writes the same; read again
// after a save and changed back, the file is what it was.
TEST_F(ProgDocTest, AChangeWritesOnlyWhatTheUserChanged) {
  config.Edit.GetItem(1)->TabSize = 8;
  // The change as a user makes it: each match's characters deleted and the
  // new ones typed, one undoable action each.
  auto type = [](ProgDocModel& doc, const std::string& find, const std::string& with) {
    TextObj& t = doc.Text();
    uint32_t line = 0, col = 0;
    bool wrapped = false;
    while (t.Find(find.c_str(), &line, &col, true, false, false, &wrapped) && !wrapped) {
      ASSERT_TRUE(t.BeginAction(line, col));
      t.Line(line)->Delete(col, static_cast<uint32_t>(find.size()));
      t.Line(line)->InsertNative(col, with.c_str());
      t.EndAction();
      col += static_cast<uint32_t>(with.size());
    }
  };
  auto replace_all = [](ProgDocModel& doc, const std::string& find, const std::string& with) {
    EXPECT_GT(TxtReplaceAll(&doc.Text(), find.c_str(), with.c_str(), true, false, 0, 0), 0u);
  };
  auto open = [&](const std::string& path) {
    auto doc = make();
    EXPECT_TRUE(doc->Open(path.c_str(), CfgFileMode_Auto));
    return doc;
  };
  using Way = std::function<std::string(const UntouchedFixture&, const std::string& path)>;
  const std::pair<const char*, Way> ways[] = {
      {"typed",
       [&](const UntouchedFixture& f, const std::string& path) {
         auto doc = open(path);
         type(*doc, f.find, f.with);
         EXPECT_TRUE(doc->IsModified());
         EXPECT_TRUE(doc->Save(path));
         return f.edited;
       }},
      {"Replace All",
       [&](const UntouchedFixture& f, const std::string& path) {
         auto doc = open(path);
         replace_all(*doc, f.find, f.with);
         EXPECT_TRUE(doc->Save(path));
         return f.edited;
       }},
      {"undone to the text read",
       [&](const UntouchedFixture& f, const std::string& path) {
         auto doc = open(path);
         replace_all(*doc, f.find, f.with);
         undo_all(doc->Text());
         EXPECT_TRUE(doc->Save(path));
         return f.bytes;
       }},
      {"undone after a save",
       [&](const UntouchedFixture& f, const std::string& path) {
         auto doc = open(path);
         replace_all(*doc, f.find, f.with);
         EXPECT_TRUE(doc->Save(path));
         EXPECT_EQ(vtest::read_file(path), f.edited);
         undo_all(doc->Text());
         EXPECT_TRUE(doc->Save(path));
         return f.bytes;
       }},
      {"recovered from its copy",
       [&](const UntouchedFixture& f, const std::string& path) {
         auto doc = open(path);
         type(*doc, f.find, f.with);
         doc->OnAutoSave();
         // What a crash leaves: the copy and its note, which the document
         // ending here would take with it.
         const std::string copy = dir.file("left.AutoSave");
         vtest::write_file(copy, vtest::read_file(doc->AutoSaveName()));
         vtest::write_file(AutoSave_NoteName(copy), vtest::read_file(AutoSave_NoteName(doc->AutoSaveName())));
         doc.reset();
         EXPECT_EQ(vtest::read_file(copy), f.edited) << "the copy";
         std::optional<AutoSaveNote> note = AutoSave_ReadNote(copy);
         EXPECT_TRUE(note.has_value());
         auto recovered = make();
         EXPECT_TRUE(note && recovered->Recover(*note));
         EXPECT_EQ(recovered->PathName(), path);
         EXPECT_TRUE(recovered->Save(path));
         return f.edited;
       }},
      {"read again after a save, changed and undone",
       [&](const UntouchedFixture& f, const std::string& path) {
         auto doc = open(path);
         replace_all(*doc, f.find, f.with);
         EXPECT_TRUE(doc->Save(path));
         doc.reset();
         auto again = open(path);
         type(*again, f.with, f.find);
         undo_all(again->Text());
         EXPECT_TRUE(again->Save(path));
         return f.edited;
       }},
  };
  for (const UntouchedFixture& f : untouched_fixtures()) {
    for (const auto& [way, run] : ways) {
      SCOPED_TRACE(std::string(f.name) + ", " + way);
      const std::string path = dir.file("untouched.txt");
      vtest::write_file(path, f.bytes);
      const std::string want = run(f, path);
      EXPECT_EQ(escaped(vtest::read_file(path)), escaped(want));
    }
  }
  EXPECT_TRUE(sink.boxes.empty()) << sink.boxes.front().text;
}

// Line-draw characters typed into a string (switched on and off around
// them) stay line-draw characters through the check of the line, a
// compile, a save and a reopen, in either code page; the letters beside
// them are converted as before.
TEST_F(ProgDocTest, LineDrawCharactersStayThroughCheckCompileSaveAndReopen) {
  const std::string typed = "PRINT \"\xE9\x93\xA1\xAA\xC0\xDD\x94\"";  // e acute, then four glyphs
  for (int codepage : {0, 1}) {
    SCOPED_TRACE(codepage);
    config.General.Codepage = codepage;
    auto doc = make();
    doc->NewDocument(CfgFileMode_BinaryPROG);
    ASSERT_TRUE(doc->Text().UseEnhancements());
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, typed.c_str()); });
    ASSERT_TRUE(doc->CheckLine(0)) << (host.status.empty() ? "" : host.status.back());
    EXPECT_EQ(lines_of(*doc).front(), typed);
    ASSERT_EQ(doc->Compile(), 0) << host.build.front();
    EXPECT_EQ(lines_of(*doc).front(), typed);
    const std::string path = dir.file("box" + std::to_string(codepage) + ".PROG");
    ASSERT_TRUE(doc->Save(path));

    vtest::RunResult listed = vtest::run("list", {path});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find("\x93\xA1\xAA\xC0\xDD\x94"), std::string::npos) << listed.out;

    auto again = make();
    ASSERT_TRUE(again->Open(path.c_str(), CfgFileMode_Auto));
    const std::string reopened = lines_of(*again).front();
    // the program keeps its strings in Roman-8: the e acute reads back in
    // the code page of the program, the glyphs as they were
    EXPECT_EQ(reopened, codepage == 1 ? "PRINT \"\xC5\x93\xA1\xAA\xC0\xDD\x94\"" : typed);
  }
}

// A protected program set to a format that cannot keep its password (the
// Mode of File Properties, or Save As as a text file): the save asks
// first; No writes nothing, Yes writes it unprotected, or its source in
// the clear. Saved so, it asks no more.
TEST_F(ProgDocTest, AFormatThatDropsThePasswordAsksBeforeSaving) {
  const std::string prog = store("locked", kSource, {"-r", "2", "-p", "abc123"});
  const std::string before = vtest::read_file(prog);
  for (const int mode : {CfgFileMode_BinaryPROGv5, CfgFileMode_BinaryPROG, CfgFileMode_Text_CRLF, CfgFileMode_Text_LF,
                         CfgFileMode_Text_CR}) {
    SCOPED_TRACE(mode);
    vtest::write_file(prog, before);
    // Save As gives a text its own name.
    const std::string target = Cfg_IsBinaryFileMode(mode) ? prog : dir.file("locked.txt");
    std::remove(target.c_str());
    if (target == prog) vtest::write_file(prog, before);
    sink.boxes.clear();
    host.passwords = {"abc123"};
    auto doc = make();
    ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
    ASSERT_EQ(doc->FileMode(), CfgFileMode_BinaryPROGv6);
    doc->SetFileMode(mode);  // what Alt+Enter's Mode or Save As's format leaves
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "! "); });

    sink.answer = SHELL_IDNO;
    EXPECT_FALSE(doc->Save(target));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "\"" + prog +
                                      "\" is protected by a password, which only a Varnica A.06.00 Program File "
                                      "keeps.\nSaved in the mode chosen, the program is no longer protected.\n\n"
                                      "Do you want to save it without its password?");
    EXPECT_EQ(vtest::read_file(prog), before);
    EXPECT_EQ(vtest::file_exists(target), target == prog);
    EXPECT_TRUE(doc->IsModified());

    sink.answer = SHELL_IDYES;
    ASSERT_TRUE(doc->Save(target));
    const std::string bytes = vtest::read_file(target);
    if (Cfg_IsBinaryFileMode(mode)) {
      YqApiProgram back;
      ASSERT_EQ(back.ReadHeader(bytes.data(), bytes.size()), 0);
      EXPECT_EQ(back.GetFormat(), mode - CfgFileMode_BinaryPROG);
      EXPECT_FALSE(back.IsSecured());
    } else {
      EXPECT_NE(bytes.find("PRINT \"Hello\""), std::string::npos) << bytes;
    }
    sink.boxes.clear();
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "!"); });
    ASSERT_TRUE(doc->Save(target));
    EXPECT_TRUE(sink.boxes.empty());
  }
}

// A protected program recovered from its auto-save copy keeps its
// protection: its save asks nothing and writes it with the password. Set
// to a text mode before the copy was written (File Properties, Save As
// answered No), its save asks before it writes the source in the clear.
TEST_F(ProgDocTest, ARecoveredProtectedProgramKeepsItsPassword) {
  const std::string prog = store("locked", kSource, {"-r", "2", "-p", "abc123"});
  const std::string before = vtest::read_file(prog);
  for (const int mode : {CfgFileMode_BinaryPROGv6, CfgFileMode_Text_LF}) {
    SCOPED_TRACE(mode);
    vtest::write_file(prog, before);
    sink.boxes.clear();
    host.passwords = {"abc123"};
    auto doc = make();
    ASSERT_TRUE(doc->Open(prog.c_str(), CfgFileMode_Auto));
    doc->SetFileMode(mode);
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "! "); });
    doc->OnAutoSave();
    const std::string copy = dir.file("left.AutoSave");
    vtest::write_file(copy, vtest::read_file(doc->AutoSaveName()));
    vtest::write_file(AutoSave_NoteName(copy), vtest::read_file(AutoSave_NoteName(doc->AutoSaveName())));
    doc.reset();
    std::optional<AutoSaveNote> note = AutoSave_ReadNote(copy);
    ASSERT_TRUE(note.has_value());
    auto recovered = make();
    ASSERT_TRUE(recovered->Recover(*note));
    EXPECT_EQ(recovered->FileMode(), mode);
    if (mode == CfgFileMode_BinaryPROGv6) {
      ASSERT_TRUE(recovered->Save(prog));
      EXPECT_TRUE(sink.boxes.empty()) << sink.boxes.front().text;
      const std::string bytes = vtest::read_file(prog);
      YqApiProgram back;
      ASSERT_EQ(back.ReadHeader(bytes.data(), bytes.size()), 0);
      ASSERT_TRUE(back.IsSecured());
      EXPECT_EQ(back.CheckPassword(YqApi_PasswordDigest("abc123").c_str()), 1);
      continue;
    }
    const std::string text = dir.file("locked.txt");
    std::remove(text.c_str());
    sink.answer = SHELL_IDNO;
    EXPECT_FALSE(recovered->Save(text));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.find("\"" + prog + "\" is protected by a password"), std::string::npos)
        << sink.boxes[0].text;
    EXPECT_FALSE(vtest::file_exists(text));
    EXPECT_EQ(vtest::read_file(prog), before);
    EXPECT_TRUE(recovered->IsModified());
    sink.answer = SHELL_IDYES;
    ASSERT_TRUE(recovered->Save(text));
    EXPECT_NE(vtest::read_file(text).find("PRINT \"Hello\""), std::string::npos);
  }
}

// After a crash, a text's copy is opened while its file was changed by
// another program meanwhile (while the environment was down, or after the
// copy opened): the save asks; No writes nothing.
TEST_F(ProgDocTest, ARecoveredTextAsksAboutAFileChangedMeanwhile) {
  const std::string path = dir.file("notes.txt");
  for (const bool while_down : {true, false}) {
    SCOPED_TRACE(while_down ? "while down" : "after the copy opened");
    vtest::write_file(path, "first\n");
    auto doc = make();
    ASSERT_TRUE(doc->Open(path.c_str(), CfgFileMode_Auto));
    edit(*doc, [&] { doc->Text().FirstLine()->InsertNative(0, "X"); });
    doc->OnAutoSave();
    const std::string copy = dir.file("left.AutoSave");
    vtest::write_file(copy, vtest::read_file(doc->AutoSaveName()));
    vtest::write_file(AutoSave_NoteName(copy), vtest::read_file(AutoSave_NoteName(doc->AutoSaveName())));
    doc.reset();
    if (while_down) vtest::write_file(path, "first\nfrom another program\n");
    std::optional<AutoSaveNote> note = AutoSave_ReadNote(copy);
    ASSERT_TRUE(note.has_value());
    auto recovered = make();
    ASSERT_TRUE(recovered->Recover(*note));
    if (!while_down) vtest::write_file(path, "first\nfrom another program\n");
    sink.boxes.clear();
    sink.answer = SHELL_IDNO;
    EXPECT_FALSE(recovered->Save(path));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.find("has been changed since it was read"), std::string::npos);
    EXPECT_EQ(vtest::read_file(path), "first\nfrom another program\n");
    EXPECT_TRUE(recovered->IsModified());
    sink.answer = SHELL_IDYES;
    ASSERT_TRUE(recovered->Save(path));
    EXPECT_EQ(vtest::read_file(path), "Xfirst\n");
  }
}

// A text grown past what the environment opens: the save says the file
// will not open again and saves only when told to; what it saves is whole.
TEST_F(ProgDocTest, ATextTooLargeToOpenAgainAsksBeforeSaving) {
  constexpr uint32_t kLimit = 64;
  auto doc = make();
  doc->SetOpenLimit(kLimit);
  doc->NewDocument(CfgFileMode_Text_LF);
  const std::string line(50, 'x');
  edit(*doc, [&] {
    doc->Text().FirstLine()->InsertNative(0, line.c_str());
    new TextLine(doc->Text().FirstLine(), TextLine_AFTER);
    doc->Text().LastLine()->InsertNative(0, line.c_str());
  });
  const std::string path = dir.file("big.txt");
  sink.answer = SHELL_IDNO;
  EXPECT_FALSE(doc->Save(path));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "The file \"" + path +
                                    "\" will be 102 bytes long: a file larger than 64 bytes cannot be opened "
                                    "again.\n\nDo you want to save it all the same?");
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_TRUE(doc->IsModified());
  sink.answer = SHELL_IDYES;
  ASSERT_TRUE(doc->Save(path));
  EXPECT_EQ(vtest::read_file(path), line + "\n" + line + "\n");
  auto again = make();
  again->SetOpenLimit(kLimit);
  EXPECT_FALSE(again->Open(path.c_str(), CfgFileMode_Auto));
}

// A link another user left in a shared sticky folder (the fault plan's link
// owner stands in for that user), and a dangling link there: a program or
// text save refuses it, writes nothing anywhere, tells the user, and the
// document stays modified.
TEST_F(ProgDocTest, ASaveFollowsNoLinkPlantedInASharedFolder) {
  const std::string shared = dir.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  vtest::write_file(dir.file("secret"), "secret\n");
  for (const char* name : {"p.PROG", "t.txt"})
    ASSERT_EQ(symlink(dir.file("secret").c_str(), (shared + "/" + name).c_str()), 0);
  ASSERT_EQ(symlink(dir.file("made").c_str(), (shared + "/new.txt").c_str()), 0);
  auto prog = make();
  prog->NewDocument(CfgFileMode_BinaryPROG);
  edit(*prog, [&] { prog->Text().FirstLine()->InsertNative(0, "PRINT 1"); });
  auto plain = make();
  plain->NewDocument(CfgFileMode_Text_LF);
  edit(*plain, [&] { plain->Text().FirstLine()->InsertNative(0, "new text"); });
  FileFaults other;
  other.SetLinkOwner(geteuid() + 1);
  struct Case {
    ProgDocModel* doc;
    const char* name;
  } cases[] = {{prog.get(), "p.PROG"}, {plain.get(), "t.txt"}, {plain.get(), "new.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.boxes.clear();
    c.doc->SetFileFaults(&other);
    EXPECT_FALSE(c.doc->Save(shared + "/" + c.name));
    c.doc->SetFileFaults(nullptr);
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.find("could not be saved:\nPermission denied"), std::string::npos)
        << sink.boxes.back().text;
    EXPECT_TRUE(c.doc->IsModified());
  }
  EXPECT_EQ(vtest::read_file(dir.file("secret")), "secret\n");
  EXPECT_FALSE(vtest::file_exists(dir.file("made")));
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(shared, ""))
    if (n != "." && n != "..") names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"new.txt", "p.PROG", "t.txt"}));
}
