// Every tool that writes a file, against what another user may leave on the
// way to it in a shared sticky folder (writable by all, as /tmp): a link in
// place of a folder of the path, a file of theirs or a FIFO under the
// output's name. Each run is refused with "Permission denied", writes
// nothing anywhere and leaves what was planted as it was. And a path as
// long as the system allows is written like any other. The other user is
// played by giving the planted entries to an unused uid, which needs a
// privileged test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/peers/dbserver/compiled.h"
#include "testsupport.h"

namespace {

constexpr uid_t kOtherUser = 4321;

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

// A tool that writes a file: its arguments for writing into `dir` under
// `name` (the name as given; the tool adds `suffix` to it).
struct Writer {
  const char* tool;
  std::function<std::vector<std::string>(const std::string& dir, const std::string& name)> args;
  const char* suffix = "";
  const char* fixed_name = nullptr;  // the name the tool chooses itself
  bool reads_beside = false;         // reads `name`.PROG beside its output
};

class ToolWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "another user's link or file needs a privileged test";
    const std::string examples = vtest::source_dir() + "/examples/";
    vtest::write_file(in_.file("prog.txt"), vtest::read_file(examples + "programs/hello.txt"));
    vtest::write_file(in_.file("decl.h"), vtest::read_file(examples + "linkforge/geometry.h"));
    vtest::write_file(in_.file("sample.idm"), vtest::read_file(examples + "dialogs/sample.idm"));
    ASSERT_EQ(vtest::run("store", {"-o", "prog", "prog.txt"}, vtest::in_folder(in_.path())).exit_code, 0);
    ASSERT_EQ(mkdir(registry_.c_str(), 0700), 0);
    ASSERT_EQ(dbserver_test::compile_schema(server_, dbserver_test::client_fixture("shop.schema")).exit_code, 0);
    db_ = dbserver_test::db_operand(server_, "SHOP");
    ASSERT_EQ(Run("forgeset", {db_}).exit_code, 0);
    vtest::write_file(in_.file("SHOP.001.exp"), "\"C100001\",\"NAME\",\"CITY\"\n");
    ASSERT_EQ(Run("fillbase", {"-i", in_.path(), db_, "CUSTOMERS"}).exit_code, 0);
    ASSERT_EQ(mkdir(shared_.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared_.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(victim_.c_str(), 0700), 0);
    vtest::write_file(victim_ + "/secret", "secret");
    ASSERT_EQ(chmod((victim_ + "/secret").c_str(), 0600), 0);
  }

  vtest::RunResult Run(const std::string& tool, const std::vector<std::string>& args) {
    vtest::RunOptions options = vtest::in_folder(in_.path());
    options.timeout_seconds = 30;  // a run that opens a FIFO would wait for a reader for ever
    options.env["LOGNAME"] = "tester";
    options.env["VARNICA_REGISTRY"] = registry_;
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    return vtest::run(tool, args, options);
  }

  std::vector<Writer> Writers() {
    const std::string plugins = vtest::bin_dir() + "/../lib";
    const std::string db = db_, in = in_.path();
    auto at = [](const std::string& dir, const std::string& name) { return dir + "/" + name; };
    return {
        {"store",
         [=](auto d, auto n) {
           return std::vector<std::string>{"-o", at(d, n), "prog.txt"};
         },
         ".PROG"},
        {"linkforge",
         [=](auto d, auto n) {
           return std::vector<std::string>{"-o", at(d, n), "decl.h"};
         }},
        {"flowprime", [=](auto d, auto n) { return std::vector<std::string>{at(d, n)}; }, ".SFA", nullptr, true},
        {"drainbase",
         [=](auto d, auto n) {
           return std::vector<std::string>{"-s", at(d, n), db};
         }},
        {"drainbase",
         [=](auto d, auto) {
           return std::vector<std::string>{"-o", d, db, "CUSTOMERS"};
         },
         "", "SHOP.001.exp"},
        {"fillbase",
         [=](auto d, auto n) { return std::vector<std::string>{"-e", at(d, n), "-i", in, db, "CUSTOMERS"}; }},
        {"fileprobe",
         [=](auto d, auto n) {
           return std::vector<std::string>{"save", at(d, n), "decl.h"};
         }},
        {"dlghost",
         [=](auto d, auto n) {
           return std::vector<std::string>{"-p", plugins, "copy", "sample.idm", at(d, n)};
         },
         ".idm"},
    };
  }

  // The file `w` writes when given `name`.
  static std::string Written(const Writer& w, const std::string& name) {
    return w.fixed_name ? w.fixed_name : name + w.suffix;
  }

  // A program beside the output, for the writer that reads one there.
  void PutInput(const Writer& w, const std::string& dir, const std::string& name) {
    if (w.reads_beside) vtest::write_file(dir + "/" + name + ".PROG", vtest::read_file(in_.file("prog.PROG")));
  }

  void ExpectRefused(const Writer& w, const vtest::RunResult& r) {
    EXPECT_EQ(r.exit_code, 1) << w.tool << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Permission denied"), std::string::npos) << w.tool << "\n" << r.out << r.err;
  }

  void ExpectVictimUntouched(const std::vector<std::string>& names) {
    EXPECT_EQ(vtest::read_file(victim_ + "/secret"), "secret");
    EXPECT_EQ(names_in(victim_), names);
  }

  vtest::TempDir in_, out_;
  std::string registry_ = out_.file("registry");
  std::string shared_ = out_.file("shared");
  std::string victim_ = out_.file("victim");
  dbserver_test::StandIn server_;
  std::string db_;
};

// nobody's shared/sub -> victim/: a run that writes shared/sub/NAME would
// replace the victim's file or make one in the victim's folder.
TEST_F(ToolWriters, NoneFollowsAFolderLinkOfAnotherUserInASharedFolder) {
  const std::string sub = shared_ + "/sub";
  ASSERT_EQ(symlink(victim_.c_str(), sub.c_str()), 0);
  ASSERT_EQ(lchown(sub.c_str(), kOtherUser, kOtherUser), 0);
  std::vector<std::string> victim_names = {"secret"};
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.tool);
    for (const char* name : {"secret", "made"}) {
      if (w.fixed_name && std::string(name) == "made") continue;
      PutInput(w, victim_, name);
      if (w.reads_beside) {
        victim_names = {std::string(name) + ".PROG", "secret"};
        std::sort(victim_names.begin(), victim_names.end());
      }
      ExpectRefused(w, Run(w.tool, w.args(sub, name)));
      ExpectVictimUntouched(victim_names);
      if (w.reads_beside) {
        ASSERT_EQ(unlink((victim_ + "/" + name + ".PROG").c_str()), 0);
      }
      victim_names = {"secret"};
    }
  }
  EXPECT_EQ(names_in(shared_), std::vector<std::string>{"sub"});
}

// nobody's file (mode 0666) or FIFO under the output's name: the output
// would stay theirs to read and change, or go to their reader.
TEST_F(ToolWriters, NoneWritesAFileOrFifoOfAnotherUserInASharedFolder) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.tool);
    for (bool fifo : {false, true}) {
      const std::string name = w.fixed_name ? "" : std::string("out") + (fifo ? "-fifo" : "-file");
      const std::string planted = shared_ + "/" + Written(w, name);
      if (fifo) {
        ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
      } else {
        vtest::write_file(planted, "planted");
      }
      ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
      ASSERT_EQ(chown(planted.c_str(), kOtherUser, kOtherUser), 0);
      PutInput(w, shared_, name);
      ExpectRefused(w, Run(w.tool, w.args(shared_, name)));
      struct stat st {};
      ASSERT_EQ(lstat(planted.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kOtherUser);
      EXPECT_EQ(st.st_mode & 07777, 0666u);
      if (fifo) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
      } else {
        EXPECT_EQ(vtest::read_file(planted), "planted");
      }
      ASSERT_EQ(unlink(planted.c_str()), 0);
      if (w.reads_beside) {
        ASSERT_EQ(unlink((shared_ + "/" + name + ".PROG").c_str()), 0);
      }
      EXPECT_TRUE(names_in(shared_).empty()) << "left: " << names_in(shared_).size();
    }
  }
}

// A path of nearly PATH_MAX characters: the temporary name beside it is
// longer than that, yet every writer writes it.
TEST_F(ToolWriters, EveryOneWritesAPathAsLongAsTheSystemAllows) {
  std::string dir = out_.path();
  const std::string part(200, 'd');
  while (dir.size() + 1 + part.size() + 1 + 40 < PATH_MAX) {
    dir += "/" + part;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  }
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.tool);
    // The longest of the names the run reads or writes is one short of the limit.
    const size_t added = w.reads_beside ? std::string(".PROG").size() : std::string(w.suffix).size();
    const std::string name = w.fixed_name ? "" : std::string(PATH_MAX - 2 - dir.size() - added, 'n');
    const std::string written = dir + "/" + Written(w, name);
    if (!w.fixed_name) {
      ASSERT_GE(written.size(), static_cast<size_t>(PATH_MAX - 10));
    }
    PutInput(w, dir, name);
    const vtest::RunResult r = Run(w.tool, w.args(dir, name));
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(vtest::file_exists(written));
    unlink(written.c_str());
    if (w.reads_beside) unlink((dir + "/" + name + ".PROG").c_str());
    EXPECT_TRUE(names_in(dir).empty());
  }
}

}  // namespace
