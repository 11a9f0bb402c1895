// Where a dialog file's references lead, and the names that lead to the
// same files from elsewhere: local folders and a program server's, "." and
// "..", links, and how each format writes a name or cannot hold it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "testsupport.h"

#include "workbench/dialogs/model/dlg_refs.h"

namespace {

TEST(DlgRefs, ResolveAndNameFromAreInverse) {
  struct Case {
    const char* dir;
    const char* name;
    const char* target;  // where `name` leads from `dir`
    const char* from;    // a folder to name it from
    const char* named;   // the name that leads there from `from`
  } cases[] = {
      {"/a/dlg", "sizes.dlg", "/a/dlg/sizes.dlg", "/a/other", "../dlg/sizes.dlg"},
      {"/a/dlg", "./parts/../sizes.dlg", "/a/dlg/sizes.dlg", "/a/dlg/deep/er", "../../sizes.dlg"},
      {"/a/dlg", "../shared/x.dlg", "/a/shared/x.dlg", "/", "a/shared/x.dlg"},
      {"/", "../x.dlg", "/x.dlg", "/b", "../x.dlg"},
      // A server's paths stay on it, named from its folders.
      {"host://", "sizes.dlg", "host://sizes.dlg", "host://other", "../sizes.dlg"},
      {"host://dlg", "../sizes.dlg", "host://sizes.dlg", "host://dlg/deep", "../../sizes.dlg"},
      // Another place: the whole path.
      {"host://dlg", "sizes.dlg", "host://dlg/sizes.dlg", "/a/dlg", "host://dlg/sizes.dlg"},
      {"/a/dlg", "sizes.dlg", "/a/dlg/sizes.dlg", "other://dlg", "/a/dlg/sizes.dlg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
    EXPECT_EQ(DlgRef_Resolve(c.dir, c.name), c.target);
    EXPECT_EQ(DlgRef_NameFrom(c.from, c.target), c.named);
    EXPECT_EQ(DlgRef_Resolve(c.from, c.named), c.target);
  }
  EXPECT_TRUE(DlgRef_SamePlace("host://a", "host://b/c"));
  EXPECT_FALSE(DlgRef_SamePlace("host://a", "other://a"));
  EXPECT_FALSE(DlgRef_SamePlace("/a", "host://a"));
}

TEST(DlgRefs, WhatANameCannotHoldDependsOnTheQuoting) {
  const DlgRefQuoting literal = DlgRefQuoting::literal, escaped = DlgRefQuoting::escaped;
  struct Case {
    const char* name;
    const char* old_name;
    DlgRefQuoting quoting;
    const char* why;
  } cases[] = {
      {"../q x/sizes.dlg", "sizes.dlg", literal, ""},
      {"../back\\slash/sizes.dlg", "sizes.dlg", literal, ""},
      {"../back\\slash/common.if", "common.if", escaped, ""},
      {"../q\"x/sizes.dlg", "sizes.dlg", literal, "a double quote would end the name"},
      {"../q\"x/common.if", "common.if", escaped, ""},
      {"two\nlines", "x", literal, "a control character cannot stand in the name"},
      {"two\nlines", "x", escaped, "a control character cannot stand in the name"},
      // A "$" of a folder would be read as a variable; one the name had is
      // the user's.
      {"../dol$x/sizes.dlg", "sizes.dlg", literal, "a \"$\" would be read as the start of an environment variable"},
      {"../dol$x/common.if", "common.if", escaped, "a \"$\" would be read as the start of an environment variable"},
      {"../dlg/$LANG/sizes.dlg", "$LANG/sizes.dlg", literal, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DlgRef_Unwritable(c.name, c.old_name, c.quoting), c.why);
  }
}

// A name written into a line reads back as itself: as it is in an ASCII
// dialog, with the VUZ escapes in a VUZ source; and the name is found in a
// line however the line wrote it.
TEST(DlgRefs, NamesAreWrittenAndFoundAsTheFileReadsThem) {
  EXPECT_EQ(DlgRef_Quote("../x\\101/common.if", DlgRefQuoting::escaped), "../x\\134101/common.if");
  EXPECT_EQ(DlgRef_Quote("../q\"x/common.if", DlgRefQuoting::escaped), "../q\\042x/common.if");
  EXPECT_EQ(DlgRef_Quote("../x\\101/sizes.dlg", DlgRefQuoting::literal), "../x\\101/sizes.dlg");
  struct Case {
    const char* line;
    const char* name;
    DlgRefQuoting quoting;
    size_t at, length;  // length 0: not found
  } cases[] = {
      {"include \"sizes.dlg\"   # shared", "sizes.dlg", DlgRefQuoting::literal, 9, 9},
      {"include \"?local.dlg\"", "local.dlg", DlgRefQuoting::literal, 10, 9},
      {"include \"x\\101.dlg\"", "x\\101.dlg", DlgRefQuoting::literal, 9, 9},
      {"include \"x\\101.dlg\"", "xA.dlg", DlgRefQuoting::literal, 0, 0},
      {"import Common \"x\\101.if\";", "xA.if", DlgRefQuoting::escaped, 15, 8},
      {"import Common \"x\\134101.if\";", "x\\101.if", DlgRefQuoting::escaped, 15, 11},
      {"import Common \"q\\\"x.if\";", "q\"x.if", DlgRefQuoting::escaped, 15, 7},
      {"import Common \"iface.idm\"; // \"iface.idm\"", "iface.idm", DlgRefQuoting::escaped, 15, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    size_t at = 0, length = 0;
    ASSERT_EQ(DlgRef_Find(c.line, c.name, c.quoting, &at, &length), c.length != 0);
    if (c.length == 0) continue;
    EXPECT_EQ(at, c.at);
    EXPECT_EQ(length, c.length);
  }
}

// Every spelling of a folder leads to the same file: relative, absolute,
// with "..", and through a link, also where a ".." leaves a link.
TEST(DlgRefs, EverySpellingOfAFolderResolvesAlike) {
  vtest::TempDir top;
  ASSERT_EQ(mkdir(top.file("dlg").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(top.file("deep").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(top.file("deep/other").c_str(), 0700), 0);
  ASSERT_EQ(symlink("dlg", top.file("link").c_str()), 0);
  ASSERT_EQ(symlink("deep/other", top.file("into").c_str()), 0);
  vtest::write_file(top.file("dlg/sizes.dlg"), "WIDTH = 60\n");
  char real[PATH_MAX];
  ASSERT_NE(realpath(top.path().c_str(), real), nullptr);
  const std::string target = std::string(real) + "/dlg/sizes.dlg";
  for (const std::string& dir : {top.file("dlg"), top.file("link"), top.file("dlg/../link"), top.file("deep/../dlg"),
                                 top.file("into/../../dlg")}) {
    SCOPED_TRACE(dir);
    EXPECT_EQ(DlgRef_Resolve(dir, "sizes.dlg"), target);
  }
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(top.path().c_str()), 0);
  EXPECT_EQ(DlgRef_Resolve("link", "sizes.dlg"), target);
  EXPECT_EQ(DlgRef_Resolve(".", "link/sizes.dlg"), target);
  EXPECT_EQ(DlgRef_Resolve("", "dlg/sizes.dlg"), target);
  // From a folder reached through a link, ".." is the parent of where the
  // link leads: the name leads there from the real folder.
  EXPECT_EQ(DlgRef_NameFrom("into", target), "../../dlg/sizes.dlg");
  EXPECT_EQ(DlgRef_Resolve("into", "../../dlg/sizes.dlg"), target);
  EXPECT_EQ(DlgRef_NameFrom("link", target), "sizes.dlg");
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace
