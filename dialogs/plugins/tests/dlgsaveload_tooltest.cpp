// Every example dialog and every dialog file the plug-ins' fuzzing starts
// from, loaded, saved and loaded again under dlghost: the second load's dump
// equals the first (less the source line numbers, which the writer's layout
// may move), and a second save writes the first save's text again. A file
// that does not load is left out. Skipped while dlghost is not built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The folders the dialogs come from.
std::vector<std::string> SourceFolders() { return {DIALOG_EXAMPLES, PLUGPANE_FIXTURES, PLUGTEXT_FIXTURES}; }

// A dump without its source line numbers.
std::string WithoutLines(const std::string& dump) {
  static const std::regex kLines(" lines?=[0-9]+(-[0-9]+)?");
  return std::regex_replace(dump, kLines, "");
}

class DialogSaveLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is built with the plug-ins: without it these cases would
    // prove nothing.
    ASSERT_EQ(access(vtest::tool_path("dlghost").c_str(), X_OK), 0) << "dlghost is not built";
    // An empty registry: the plug-ins' default setup.
    ASSERT_TRUE(fs::create_directory(tmp.file("registry")));
  }
  vtest::RunResult Host(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{"-p", vtest::bin_dir() + "/../lib"};
    all.insert(all.end(), args.begin(), args.end());
    vtest::RunOptions o = vtest::in_folder(dir);
    o.env["VARNICA_REGISTRY"] = tmp.file("registry");
    return vtest::run("dlghost", all, o);
  }
  vtest::TempDir tmp;
};

TEST_F(DialogSaveLoad, EveryDialogThatLoadsLoadsTheSameAfterASave) {
  int loaded = 0;
  int folder_no = 0;
  for (const std::string& source : SourceFolders()) {
    // Includes and imports are looked for beside the file: each folder is
    // copied whole.
    const std::string dir = tmp.file("f" + std::to_string(folder_no++));
    fs::copy(source, dir, fs::copy_options::recursive);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string ext = file.extension().string();
      if (ext != ".idm" && ext != ".dlg" && ext != ".form") continue;
      SCOPED_TRACE(source + "/" + file.filename().string());
      const vtest::RunResult first = Host(dir, {"dump", file.filename().string()});
      if (first.exit_code != 0) continue;
      ++loaded;
      // An imported FORM file is saved as a ".dlg".
      const std::string saved = "saved-" + file.stem().string() + (ext == ".form" ? ".dlg" : ext);
      vtest::RunResult r = Host(dir, {"copy", file.filename().string(), saved});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      const vtest::RunResult second = Host(dir, {"dump", saved});
      ASSERT_EQ(second.exit_code, 0) << second.err << "\n" << Slurp(dir + "/" + saved);
      EXPECT_EQ(WithoutLines(second.out), WithoutLines(first.out));
      r = Host(dir, {"copy", saved, "again-" + saved});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(Slurp(dir + "/again-" + saved), Slurp(dir + "/" + saved));
    }
  }
  EXPECT_GE(loaded, 6);
}

// Small dialogs whose values once came back other than they were saved, or
// did not load again: each saves to a text that loads to the same dialog.
TEST_F(DialogSaveLoad, EdgeValuesLoadTheSameAfterASave) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"empty-colour.idm", "window W\n{\n  .xleft 1;\n  .ytop 1;\n  .width 20;\n  .height 5;\n  .fgc \"\";\n}\n"},
      {"wide.idm", "dialog D\n{\n  .xraster 8;\n}\nwindow W\n{\n  .xleft 1;\n  .ytop 1;\n  .width 60000;\n}\n"},
      {"far.idm",
       "window W\n{\n  .width 100;\n  child pushbutton P\n  {\n    .xleft -500000;\n    .width 10;\n  }\n}\n"},
  };
  const std::string dir = tmp.file("edges");
  fs::create_directory(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtest::write_file(dir + "/" + c.name, c.text);
    const vtest::RunResult first = Host(dir, {"dump", c.name});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::string saved = std::string("saved-") + c.name;
    vtest::RunResult r = Host(dir, {"copy", c.name, saved});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const vtest::RunResult second = Host(dir, {"dump", saved});
    ASSERT_EQ(second.exit_code, 0) << second.err << "\n" << Slurp(dir + "/" + saved);
    EXPECT_EQ(WithoutLines(second.out), WithoutLines(first.out));
  }
}

// Geometry the designer cannot hold is refused at load with the line that
// gives it, never cut to fit (which a save would then write).
TEST_F(DialogSaveLoad, GeometryBeyondTheModelIsRefusedAtItsLine) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"dialog D\n{\n  .xraster 8;\n}\nwindow W\n{\n  .xleft 1;\n  .width 1000000;\n}\n", "line 8:"},
      {"window W\n{\n  .width 100;\n  child pushbutton P\n  {\n    .xleft 2147483647;\n    .width 10;\n  }\n}\n",
       "line 6:"},
      {"window W\n{\n  .ytop -2147483647;\n}\n", "line 3:"},
  };
  const std::string dir = tmp.file("refused");
  fs::create_directory(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vtest::write_file(dir + "/big.idm", c.text);
    const vtest::RunResult r = Host(dir, {"dump", "big.idm"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Object coordinate out of range."), std::string::npos) << r.err;
  }
}

}  // namespace
