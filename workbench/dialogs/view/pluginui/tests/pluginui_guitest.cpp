// The installed plug-in list and the information dialog over the real
// dialog plug-ins loaded from a temporary library folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "workbench/dialogs/document/tests/dlgdoc_fixture.h"
#include "workbench/dialogs/view/pluginui/plugininfodlg.h"
#include "workbench/dialogs/view/pluginui/pluginlist.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/tests/fwtest.h"

namespace {

class PluginUi : public DlgDocTest {
 protected:
  void SetUp() override {
    Fw_TestQApp();
    DlgDocTest::SetUp();
  }
  // Loads the modules named, from a library folder of their own.
  void Load(std::initializer_list<std::pair<const char*, const char*>> modules) {
    // Every Load uses the same "lib" folder; create_directories leaves an existing one in place.
    const std::string lib = tmp.file("lib");
    std::filesystem::create_directories(lib);
    for (const auto& [module, name] : modules) {
      Place(module, lib, name);
      // the module's settings file, built next to it
      std::filesystem::path cfg = std::filesystem::path(module).replace_extension(".cfg");
      // With default options copy_file fails when the target exists, so each module name must be
      // new to the folder.
      std::filesystem::copy_file(cfg,
                                 std::filesystem::path(lib) / std::filesystem::path(name).replace_extension(".cfg"));
    }
    designer.Plugins().InitializeFrom(lib.c_str());
    // Sync must report 1; the sink's messages explain a failure.
    ASSERT_EQ(designer.Plugins().Sync(), 1) << sink.all();
  }
  std::vector<std::string> Rows(const CPluginList& list) {
    std::vector<std::string> rows;
    // Reads the text that column 0 shows for each row, in row order.
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.topLevelItem(i)->text(0).toStdString());
    return rows;
  }
};

TEST_F(PluginUi, ListShowsEachPluginInOrderWithItsRecord) {
  Load({{PLUGTEXT_MODULE, "ide-plugtext.so"}, {PLUGPANE_MODULE, "ide-plugpane.so"}});
  CPluginList list;
  // Before Init no column exists, so the row is refused with -1.
  EXPECT_EQ(list.AddItem(designer.Plugins().GetHead()), -1);  // before Init
  ASSERT_EQ(list.Init(designer.Plugins()), 1);
  EXPECT_EQ(list.headerItem()->text(0), "Installed Plug-In Modules");
  EXPECT_EQ(list.columnWidth(0),
            QFontMetrics(list.font()).horizontalAdvance("Installed Plug-In Modules") + FittedColumnMargin);
  // The rows follow the manager's list, not the order in which Load placed the modules.
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"VUZ Dialog Plug-In", "ASCII DLG Plug-In"}));
  EXPECT_EQ(list.GetItemInfo(0), designer.Plugins().GetHead());
  EXPECT_EQ(list.GetItemInfo(1), designer.Plugins().GetHead()->Next());
  // A second Init adds nothing.
  EXPECT_EQ(list.Init(designer.Plugins()), 1);
  EXPECT_EQ(list.GetItemCount(), 2);
  // A null plug-in fails the assertion, which throws here.
  EXPECT_THROW(list.AddItem(nullptr), std::exception);
}

TEST_F(PluginUi, NoPluginsGiveTheColumnAndNoRows) {
  Load({});
  CPluginList list;
  ASSERT_EQ(list.Init(designer.Plugins()), 1);
  EXPECT_EQ(list.headerItem()->text(0), "Installed Plug-In Modules");
  EXPECT_EQ(list.GetItemCount(), 0);
  // With no rows, nothing is selected and the index is -1.
  EXPECT_EQ(list.GetSelectedIdx(), -1);
}

TEST_F(PluginUi, InfoDialogShowsTheDescriptorAndFileTypes) {
  Load({{PLUGTEXT_MODULE, "ide-plugtext.so"}, {PLUGPANE_MODULE, "ide-plugpane.so"}});
  struct Case {
    const char* ident;
    std::vector<std::pair<int, std::string>> fields;
  };
  const std::string lib = tmp.file("lib");
  // Only the listed fields are checked; for ide-plugpane only the description and the file types
  // are checked.
  const Case cases[] = {
      {"ide-plugtext",
       {{IDC_PLUGIN_CATEGORY, "DLG"},
        {IDC_PLUGIN_DATE, "Jul  7 2001"},
        {IDC_PLUGIN_DESCRIPTION, "ASCII DLG Plug-In"},
        {IDC_PLUGIN_MODULE, lib + "/ide-plugtext.so"},
        {IDC_PLUGIN_IDENT, "ide-plugtext"},
        {IDC_PLUGIN_REVISION, "3.0.5.1"},
        {IDC_PLUGIN_FILETYPES, "*.dlg; *.form"}}},
      {"ide-plugpane", {{IDC_PLUGIN_DESCRIPTION, "VUZ Dialog Plug-In"}, {IDC_PLUGIN_FILETYPES, "*.idm"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    PluginID* plugin = designer.Plugins().Find(c.ident);
    ASSERT_NE(plugin, nullptr);
    CPluginInfoDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Plug-In Info");
    dlg.Fill(plugin);
    std::vector<std::string> topics;
    dlg.SetHelp([&](const std::string& topic) { topics.push_back(topic); });
    bool seen = false;
    // DoModal blocks, so the checks run from a zero timer inside its event loop; clicking OK ends
    // exec with Accepted.
    QTimer::singleShot(0, &dlg, [&] {
      for (const auto& [id, text] : c.fields) {
        QLineEdit* edit = dlg.Field(id);
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(edit->text().toStdString(), text) << id;
        EXPECT_TRUE(edit->isReadOnly());
      }
      // F1 should reach the help callback exactly once, with the dialog's topic.
      QTest::keyClick(&dlg, Qt::Key_F1);
      seen = true;
      dlg.findChild<QPushButton*>("ok")->click();
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    // Confirms that the timer ran, so the checks inside it were made.
    EXPECT_TRUE(seen);
    EXPECT_EQ(topics, std::vector<std::string>{"HIDD_PLUGIN_INFO"});
  }
}

}  // namespace
