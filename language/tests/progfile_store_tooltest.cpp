// store writes program files in every layout; the reader reads each back to
// the same segments; a failed store leaves the old file as it was.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "language/tests/progfile_fixture.h"
#include "testsupport.h"

using namespace pftest;

namespace {

// Subprograms, functions and constants of every exponent range.
const char kMulti[] =
    "10 A=1.5\n"
    "20 B=-250\n"
    "30 C=0.000001234\n"
    "40 D=1E20\n"
    "50 PRINT A+B+C+D\n"
    "60 CALL Show(A)\n"
    "70 DEF FNTwice(X)=2*X\n"
    "80 GOSUB 200\n"
    "90 STOP\n"
    "200 PRINT \"sub\"\n"
    "210 RETURN\n"
    "300 SUB Show(Y)\n"
    "310 PRINT Y;123456789012\n"
    "320 SUBEND\n"
    "400 DEF FNBig(Z)\n"
    "410 RETURN Z*1000\n"
    "420 FNEND\n";

// The sample programs, plus "multi" for kMulti above. The space-dependent
// twins compile to the same words; one spelling is enough here.
std::vector<std::string> example_sources() {
  std::vector<std::string> out;
  for (const std::string& name : vtest::files_with_suffix(vtest::source_dir() + "/examples/programs", ".txt")) {
    // Names ending in "-sd.txt" are the space-dependent twins and are skipped; the length test
    // keeps compare from starting before the name on names of seven characters or fewer.
    bool twin = name.size() > 7 && name.compare(name.size() - 7, 7, "-sd.txt") == 0;
    // Drops the four-character ".txt", so "loop.txt" becomes "loop"; that stem is both the test
    // parameter and, through the name generator below, the test's name.
    if (!twin) out.push_back(name.substr(0, name.size() - 4));
  }
  // "multi" has no file in the examples directory; the test writes kMulti into its temporary
  // directory instead.
  out.push_back("multi");
  return out;
}

Bytes bytes_of(const std::string& path) {
  std::string s = vtest::read_file(path);
  return Bytes(s.begin(), s.end());
}

struct Segs {
  std::vector<Words> code, symbols;
};

// EXPECT rather than ASSERT, so a failed read still returns (possibly empty) segments and the
// caller's own checks report the mismatch.
Segs read_back(const Bytes& image, const char* password, int* revision) {
  Program p;
  ReadResult r = read_mem(image, &p.list, password);
  EXPECT_TRUE(r.ok()) << r.message();
  *revision = r.info.revision;
  Segs s;
  // Segments are gathered in list order, so comparing the vectors also checks that every layout
  // keeps the same segment order.
  for (ProgSegment* seg : p.segments()) {
    s.code.push_back(seg->code);
    s.symbols.push_back(seg->symbols);
  }
  return s;
}

struct ProgfileStoreExample : ::testing::TestWithParam<std::string> {};

TEST_P(ProgfileStoreExample, EveryLayoutReadsBackAlike) {
  vtest::TempDir dir;
  std::string src = vtest::source_dir() + "/examples/programs/" + GetParam() + ".txt";
  if (GetParam() == "multi") {
    src = dir.file("multi.txt");
    vtest::write_file(src, kMulti);
  }
  struct Layout {
    std::vector<std::string> args;
    int revision;
  };
  // Each entry pairs the tool's flags with the revision the reader must report; the -b and
  // password layouts are both revision 2.
  const Layout layouts[] = {
      {{"-r0"}, 0}, {{"-r1"}, 1}, {{"-r2"}, 2}, {{"-r2", "-b"}, 2}, {{"-r2", "--pswd", "pass"}, 2},
  };
  Segs first;
  bool have_first = false;
  for (const Layout& l : layouts) {
    std::vector<std::string> args = l.args;
    // Every layout writes the same output base, so each run replaces the previous image; the tool
    // adds ".PROG" to it.
    args.insert(args.end(), {"-o", dir.file("out"), src});
    vtest::RunResult r = vtest::run("store", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Bytes image = bytes_of(dir.file("out.PROG"));
    // The same program stored again gives the same bytes (checked on the
    // layout with the most parts).
    if (l.args.size() == 3) {
      // Only the password layout has three flags, so this store-twice check runs once per example.
      ASSERT_EQ(vtest::run("store", args).exit_code, 0);
      EXPECT_EQ(bytes_of(dir.file("out.PROG")), image);
    }

    int revision = -1;
    // The password is passed for every layout, including the unprotected ones, so one call reads
    // them all.
    Segs s = read_back(image, "pass", &revision);
    EXPECT_EQ(revision, l.revision);
    ASSERT_FALSE(s.code.empty());
    // The first layout (-r0) becomes the reference that every later layout must match exactly.
    if (!have_first) {
      first = s;
      have_first = true;
    } else {
      EXPECT_EQ(s.code, first.code);
      EXPECT_EQ(s.symbols, first.symbols);
    }
  }
}

// Test names come straight from the parameter, so example file stems must be valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(Examples, ProgfileStoreExample, ::testing::ValuesIn(example_sources()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) { return param_info.param; });

TEST(ProgfileStore, TaggedFileCarriesReleaseAndPassword) {
  vtest::TempDir dir;
  vtest::write_file(dir.file("p.txt"), kMulti);
  // Without -o the image lands beside the source, as p.PROG.
  ASSERT_EQ(vtest::run("store", {"-r2", "-p", "pass", dir.file("p.txt")}).exit_code, 0);
  Bytes image = bytes_of(dir.file("p.PROG"));
  Program p;
  // Read with no password: the header info (release, password flag, digest) is still reported.
  ReadResult r = read_mem(image, &p.list);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_STREQ(r.info.release, "A.06.00");
  EXPECT_EQ(r.info.password, 1);
  EXPECT_EQ(0, std::memcmp(r.info.digest, prog_pswd_digest("pass", 4).bytes, 16));
  EXPECT_EQ(p.segments().size(), 3u);  // main, SUB Show, FN Big
  for (ProgSegment* s : p.segments()) EXPECT_EQ(s->protection, PROGSEG_PROTECTED);
}

TEST(ProgfileStore, RefusalsKeepTheOldFile) {
  vtest::TempDir dir;
  const std::string out = dir.file("keep");
  const std::string old = "old program bytes";
  vtest::write_file(dir.file("good.txt"), kMulti);
  vtest::write_file(dir.file("empty.txt"), "\n\n");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"empty program", {"-o", out, dir.file("empty.txt")}, "You cannot store an empty program\nErr details: "},
      {"classic little-endian",
       {"-r1", "-b", "-o", out, dir.file("good.txt")},
       "Given byte order not supported for this format\nErr details: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old contents are rewritten before each case, so each refusal is checked against an
    // untouched file.
    vtest::write_file(out + ".PROG", old);
    vtest::RunResult r = vtest::run("store", c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("store: Unable to store program\n"), std::string::npos) << r.err;
    EXPECT_EQ(vtest::read_file(out + ".PROG"), old);
  }

  // A write that fails half-way (no file may grow) leaves the old file whole
  // and no temporary file beside it.
  vtest::write_file(out + ".PROG", old);
  // Ignoring SIGXFSZ makes the write fail with an error instead of killing the process, and
  // "ulimit -f 0" forbids any file from growing; "$0" is the store tool and "$@" its arguments.
  vtest::RunResult r = vtest::run("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"",
                                              vtest::tool_path("store"), "-o", out, dir.file("good.txt")});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("store: Unable to store program"), std::string::npos) << r.err;
  EXPECT_EQ(vtest::read_file(out + ".PROG"), old);
  // Entries whose names begin with '.' (including "." and "..") are not counted.
  int entries = 0;
  if (DIR* d = opendir(dir.path().c_str())) {
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(entries, 3);  // good.txt, empty.txt, keep.PROG

  // A successful store replaces it.
  ASSERT_EQ(vtest::run("store", {"-o", out, dir.file("good.txt")}).exit_code, 0);
  EXPECT_NE(vtest::read_file(out + ".PROG"), old);
}

}  // namespace
