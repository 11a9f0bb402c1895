// The file type part of a dialog document: a type not the plug-in's is its
// first, an import writes through the first type, and a save's name gets
// the type's extension in place of another loaded type's.
#include "workbench/dialogs/document/dlgdocfiletype.h"

#include "dlgdoc_fixture.h"

namespace {

TEST_F(DlgDocTest, ATypeNotThePlugInsIsItsFirst) {
  PluginID* plug = LoadTestPlug();
  ASSERT_NE(plug, nullptr);
  PluginFileType* script = plug->Desc()->FileTypes;
  PluginFileType* import = plug->Desc()->FileTypes + 1;
  PluginFileType foreign{};
  EXPECT_EQ(DlgDocFileType(*plug, nullptr).Type(), script);
  EXPECT_EQ(DlgDocFileType(*plug, &foreign).Type(), script);
  DlgDocFileType t(*plug, import);
  EXPECT_EQ(t.Type(), import);
  // A copy of an imported file is written in the first type; the document
  // keeps reading as an import until a save takes the writing type.
  EXPECT_EQ(t.Writer(false), script);
  EXPECT_EQ(t.Type(), import);
  EXPECT_EQ(t.Writer(true), script);
  EXPECT_EQ(t.Type(), script);
  t.Set(import);
  EXPECT_EQ(t.Type(), import);
  t.Set(&foreign);
  EXPECT_EQ(t.Type(), script);
}

TEST_F(DlgDocTest, ASavesNameTakesTheTypesExtension) {
  PluginID* plug = LoadTestPlug();
  ASSERT_NE(plug, nullptr);
  const DlgDocFileType t(*plug, nullptr);
  struct Case {
    const char* typed;
    const char* written;
  } cases[] =
      {
          {"/d/a.tsd", "/d/a.tsd"},     {"/d/A.TSD", "/d/A.TSD"}, {"/d/a.tsi", "/d/a.tsd"},
          {"/d/a.TSI", "/d/a.tsd"},     {"/d/a", "/d/a.tsd"},     {"/d/a.", "/d/a.tsd"},
          {"/d/a.dlg", "/d/a.dlg.tsd"},  // no plug-in loaded writes ".dlg"
          {"/d.tsi/a", "/d.tsi/a.tsd"},
      };
  for (const Case& c : cases) EXPECT_EQ(t.SaveName(c.typed), c.written) << c.typed;
}

}  // namespace
