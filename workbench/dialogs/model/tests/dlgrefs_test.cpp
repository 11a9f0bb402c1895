// Where a dialog file's references lead, and the names that lead to the
// same files from elsewhere: local folders and a program server's, "." and
// "..", and names that a dialog file cannot hold.
#include <gtest/gtest.h>

#include <string>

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

TEST(DlgRefs, ANameWithAQuoteOrAControlCharacterCannotBeWritten) {
  EXPECT_EQ(DlgRef_Unwritable("../q x/sizes.dlg"), "");
  EXPECT_EQ(DlgRef_Unwritable("back\\slash"), "");
  EXPECT_EQ(DlgRef_Unwritable("../q\"x/sizes.dlg"), "a double quote would end the name");
  EXPECT_EQ(DlgRef_Unwritable("two\nlines"), "a control character cannot stand in the name");
}

}  // namespace
