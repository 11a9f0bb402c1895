// The Application Properties' rules without windows: pages of a mask in tab
// order, the page to open at, the File page's conversion flag and password
// button, and the order of the Server and Debug entry checks.
#include "workbench/shell/settings/sheetrules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns a page mask into the titles that AppSheet_Pages lists for it, so each case compares a
// whole row of tabs at once.
std::vector<std::string> titles(unsigned mask) {
  std::vector<std::string> out;
  for (SettingsPage page : AppSheet_Pages(mask)) out.push_back(AppSheet_PageTitle(page));
  return out;
}

TEST(SheetRules, MasksChooseThePagesInTabOrder) {
  using Titles = std::vector<std::string>;
  struct Case {
    unsigned mask;
    Titles shown;
  };
  // The mask 2015 has bits 0–4 and 6–10 set, which makes ten pages and matches the ten Application
  // titles. In the document masks, 40 has bits 3 and 5 set for two pages, and 168 adds bit 7 for a
  // third. A mask of 0 shows no pages.
  const Case cases[] = {
      {SettingsPages_Application,
       {"General", "Server", "Edit", "Program", "Debug", "Passwords", "Environment", "Colors", "Plug-In", "Help"}},
      {SettingsPage_All,
       {"General", "Server", "File", "File", "Edit", "Program", "Debug", "Passwords", "Environment", "Colors",
        "Plug-In", "Help"}},
      {AppSheet_DocumentPages(CfgFileMode_Text_LF), {"File", "Edit"}},
      {AppSheet_DocumentPages(CfgFileMode_BinaryPROGv5), {"File", "Edit", "Program"}},
      {AppSheet_DocumentPages(CfgFileMode_PlugIn), {"File"}},
      {0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(titles(c.mask), c.shown) << c.mask;
  EXPECT_EQ(static_cast<unsigned>(SettingsPages_Application), 2015u);
  EXPECT_EQ(AppSheet_DocumentPages(CfgFileMode_Text_CR), 40u);
  EXPECT_EQ(AppSheet_DocumentPages(CfgFileMode_BinaryPROG), 168u);
  EXPECT_EQ(AppSheet_PageNumber(SettingsPage_OtherFile), 12);
  // AppSheet_PageNumber gives 0 for a mask that names no single page. That covers no bit (0), two
  // bits (3) and a bit above every page (4096).
  for (unsigned bad : {0u, 3u, 4096u}) EXPECT_EQ(AppSheet_PageNumber(bad), 0) << bad;
}

// StartIndex finds the remembered page among the pages that are shown. It gives 0 when that page
// is absent or none is remembered. Colors is index 7 in the Application row, and Program is index
// 2 after File and Edit.
TEST(SheetRules, TheSheetOpensAtTheLastActivePageWhenItIsShown) {
  SheetMemory memory;
  memory.last_active = SettingsPage_Colors;
  EXPECT_EQ(memory.StartIndex(SettingsPages_Application), 7);
  EXPECT_EQ(memory.StartIndex(SettingsPages_ProgramDocument), 0);  // no Colors there
  memory.last_active = SettingsPage_Program;
  EXPECT_EQ(memory.StartIndex(SettingsPages_ProgramDocument), 2);
  memory.last_active = 0;
  EXPECT_EQ(memory.StartIndex(SettingsPages_Application), 0);
}

// When the first argument is true, the category comes from the file mode (PROGv6 gives Program,
// CRLF text gives Text). When it is false, the category is the one last set.
TEST(SheetRules, EditCategoryFollowsTheFilePageElseTheLastChoice) {
  SheetMemory memory;
  memory.SetEditCategory(EditCategory_Text);
  EXPECT_EQ(memory.EditCategory(false, CfgFileMode_BinaryPROG), EditCategory_Text);
  EXPECT_EQ(memory.EditCategory(true, CfgFileMode_BinaryPROGv6), EditCategory_Program);
  EXPECT_EQ(memory.EditCategory(true, CfgFileMode_Text_CRLF), EditCategory_Text);
  memory.SetEditCategory(EditCategory_Program);
  EXPECT_EQ(memory.EditCategory(false, CfgFileMode_Text_CRLF), EditCategory_Program);
}

// Each case copies the document and then changes only the mode and codepage. Changed must end up
// set exactly when the mode, the codepage or a password differs from the document, or when the
// document already carried Changed.
TEST(SheetRules, FileChangedFlagFollowsModeCodepageAndPassword) {
  CfgFile document;
  document.FileMode = CfgFileMode_Text_LF;
  struct Case {
    int mode;
    int codepage;
    bool password;
    uint32_t document_flags;
    bool changed;
  };
  const Case cases[] = {
      {CfgFileMode_Text_LF, 0, false, 0, false},
      {CfgFileMode_Text_CR, 0, false, 0, true},
      {CfgFileMode_Text_LF, 1, false, 0, true},
      {CfgFileMode_Text_LF, 0, true, 0, true},
      // Back to the document's own mode: a conversion asked for before stays.
      {CfgFileMode_Text_LF, 0, false, CfgFile::Changed, true},
  };
  for (const Case& c : cases) {
    document.flags = c.document_flags;
    CfgFile working = document;
    // Changed is set before the call, so the first case proves the call clears it and does not
    // merely leave it unset.
    working.flags |= CfgFile::Changed;  // left from an earlier choice
    working.FileMode = c.mode;
    working.Codepage = c.codepage;
    AppSheet_UpdateFileChanged(&working, document, c.password);
    EXPECT_EQ((working.flags & CfgFile::Changed) != 0, c.changed) << c.mode << " " << c.codepage;
  }
}

// The button reads "Set" until a digest is stored and "Change" after. Setting is refused on a
// Locked file, and it is refused for every other mode tried here (PROG, PROGv5, CRLF text).
TEST(SheetRules, PasswordButtonTextAndState) {
  CfgFile file;
  file.FileMode = CfgFileMode_BinaryPROGv6;
  EXPECT_EQ(AppSheet_PasswordButtonText(file), "Set &Password...");
  EXPECT_TRUE(AppSheet_PasswordAllowed(file));
  file.PasswordDigest = "5eb65d433a752f20d1da4eb86c784c8a";
  EXPECT_EQ(AppSheet_PasswordButtonText(file), "Change &Password...");
  file.flags = CfgFile::Locked;
  EXPECT_FALSE(AppSheet_PasswordAllowed(file));
  file.flags = 0;
  for (int mode : {CfgFileMode_BinaryPROG, CfgFileMode_BinaryPROGv5, CfgFileMode_Text_CRLF}) {
    file.FileMode = mode;
    EXPECT_FALSE(AppSheet_PasswordAllowed(file)) << mode;
  }
}

// A name clash is checked without regard to case and before any missing field. The index passed as
// `except` skips that entry, so entry 0 may keep "Prod". The missing fields are checked in this
// order: description, service, login, password, and last the mismatched confirmation.
TEST(SheetRules, ServerEntryChecksInOrder) {
  const std::vector<std::string> names = {"prod", "test"};
  const ServerFields full{"Lab", "lab", "rodada", "bob", "pw", "pw"};
  struct Case {
    const char* what;
    ServerFields fields;
    int except;
    const char* caption;  // null: accepted
    const char* text;
  };
  // Copies the complete entry and applies one change, so each case differs from an accepted entry
  // only where it names.
  auto with = [&](auto change) {
    ServerFields f = full;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"complete", full, -1, nullptr, nullptr},
      {"name taken but for case", with([](ServerFields& f) { f.server = "PROD"; }), -1, "Duplicate Server Name",
       "The server name \"PROD\" is already in use.\nPlease choose a different server name."},
      {"its own name", with([](ServerFields& f) { f.server = "Prod"; }), 0, nullptr, nullptr},
      {"taken before missing", with([](ServerFields& f) {
         // Both faults are present here, and the duplicate caption must win. Its text is left
         // unchecked (null).
         f.server = "test";
         f.title.clear();
       }),
       -1, "Duplicate Server Name", nullptr},
      {"no description", with([](ServerFields& f) { f.title.clear(); }), -1, "Missing Entry",
       "An entry in the field named \"Description\" is required."},
      {"no service", with([](ServerFields& f) { f.service.clear(); }), -1, "Missing Entry",
       "An entry in the field named \"Service\" is required."},
      {"no login", with([](ServerFields& f) { f.login.clear(); }), -1, "Missing Entry",
       "An entry in the field named \"Login ID\" is required."},
      {"no password", with([](ServerFields& f) { f.password.clear(); }), -1, "Missing Entry",
       "An entry in the field named \"Password\" is required."},
      {"confirmation differs", with([](ServerFields& f) { f.confirm = "wp"; }), -1, "Invalid Password",
       "Your password could not be verified.\nPlease enter your password twice,\nfirst in the field named "
       "\"Password\"\nand second in the field named \"Confirm Password\"."},
  };
  // A null caption means the entry must pass. Otherwise the box must carry that caption, and its
  // text is compared only when the case gives one.
  for (const Case& c : cases) {
    std::optional<SettingsBox> box = Server_CheckEntry(c.fields, names, c.except);
    if (c.caption == nullptr) {
      EXPECT_FALSE(box.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(box.has_value()) << c.what;
    EXPECT_EQ(box->caption, c.caption) << c.what;
    if (c.text) {
      EXPECT_EQ(box->text, c.text) << c.what;
    }
  }
}

// Session titles follow the same rules as server names: an empty title is missing, a clash ignores
// case, and the title at the excepted index 0 is accepted as its own.
TEST(SheetRules, DebugEntryAndRemoveQuestions) {
  const std::vector<std::string> titles = {"Local run"};
  EXPECT_EQ(Debug_CheckEntry("", titles, -1)->caption, "Missing Entry");
  std::optional<SettingsBox> taken = Debug_CheckEntry("LOCAL RUN", titles, -1);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->caption, "Duplicate Session Title");
  EXPECT_EQ(taken->text,
            "The session titled \"LOCAL RUN\" is already in use.\nPlease choose a different session title.");
  EXPECT_FALSE(Debug_CheckEntry("Local run", titles, 0).has_value());

  struct Case {
    SettingsBox box;
    const char* caption;
    const char* text;
  };
  // Each remove question quotes the name it was given inside the sentence and carries its own
  // caption.
  const Case cases[] = {
      {Server_RemoveQuestion("prod"), "Remove Server", "Are you sure you want to remove the server named \"prod\"?"},
      {Debug_RemoveQuestion("Local"), "Remove Session", "Are you sure you want to remove the session named \"Local\"?"},
      {Passwd_RemoveQuestion("Shop"), "Remove Password",
       "Are you sure you want to remove the password titled \"Shop\"?"},
      {Env_RemoveQuestion("PATH"), "Remove Environment Variable", "Are you sure you want to remove variable \"PATH\"?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.box.caption, c.caption);
    EXPECT_EQ(c.box.text, c.text);
  }
}

}  // namespace
