// probebase against a database compiled into the stand-in: the -92 end
// before the sets are created, mode 13 with -m and the root summary, the set
// lines after forgeset, set operands by name and number, and the usage.
#include <gtest/gtest.h>

#include <string>

#include "tests/peers/dbserver/compiled.h"
#include "tests/peers/dbserver/toolrun.h"
#include "testsupport.h"

namespace {

using dbserver_test::after_banner;
using dbserver_test::run_tool;

// The two header lines that probebase prints unless -n is given.
const char kHead[] =
    "SET NAME               RECLEN CAPACITY ENTRIES\n"
    "---------------- --- - ------ -------- --------\n";

class Probebase : public dbserver_test::ShopDatabase {
 protected:
  // Runs probebase with the given operands, which name the fixture's database db_.
  vtest::RunResult probe(std::vector<std::string> args) { return run_tool("probebase", args); }
};

// Opened shared, a database whose sets are not yet created fails with status -92: only the header
// line reaches stdout and the run exits 1.
TEST_F(Probebase, FreshDatabaseEndsWithItsStatusAndModeThirteenWorks) {
  vtest::RunResult r = probe({db_});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Processing database : " + db_ + "\n\n");
  EXPECT_EQ(after_banner(r.err, "PROBEBASE"),
            "Fatal error #-92 while opening data base\n"
            "DBOPEN(1): Database requires creation [-92]\n");

  // With -m the same database opens; -v adds the root summary, whose version 500 is printed in
  // hex, and every capacity and entry count is still 0.
  r = probe({"-m", "-v", db_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Processing database : " + db_ +
                       "\n\n"
                       "ROOT FILE\n"
                       "---------\n"
                       "Version        : 500\n"
                       "# of items     : 6\n"
                       "# of sets      : 3\n"
                       "\n" +
                       kHead +
                       "CUSTOMERS        001 M     38        0        0\n"
                       "ORDERS           002 D     22        0        0\n"
                       "NOTES            003 D     20        0        0\n");
}

TEST_F(Probebase, SetsAfterForgesetAndSetOperands) {
  // forgeset creates the sets, after which each has a capacity of 1000 and the plain run succeeds
  // with nothing past the banner on stderr.
  ASSERT_EQ(run_tool("forgeset", {db_}).exit_code, 0);
  vtest::RunResult r = probe({db_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Processing database : " + db_ + "\n\n" + kHead +
                       "CUSTOMERS        001 M     38     1000        0\n"
                       "ORDERS           002 D     22     1000        0\n"
                       "NOTES            003 D     20     1000        0\n");
  EXPECT_EQ(after_banner(r.err, "PROBEBASE"), "");

  // -n: the set lines only; an unknown name is counted, the others printed.
  r = probe({"-n", db_, "notes", "NOPE", "1"});
  // Sets are listed in operand order and the lowercase name notes still matches NOTES; the unknown
  // name alone turns the exit code to 1.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            "NOTES            003 D     20     1000        0\n"
            "CUSTOMERS        001 M     38     1000        0\n");
  EXPECT_EQ(after_banner(r.err, "PROBEBASE"), "NOPE: Illegal set name\n");

  // A number that names no set ends at mode 202.
  r = probe({"-n", db_, "2", "9"});
  // Set 2 is printed before set 9 fails, because each set's info is read and printed in turn.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "ORDERS           002 D     22     1000        0\n");
  EXPECT_EQ(after_banner(r.err, "PROBEBASE"),
            "Fatal error #-21 while info 202\n"
            "PROBEBASE(202): Bad parameter value [-21]\n");
}

TEST_F(Probebase, UsageAndOperandErrors) {
  // The usage text ends with an empty line after the last option.
  const std::string usage =
      "usage: probebase [options] database [set ...]\n"
      "options:\n"
      " -help   - show usage (this list)\n"
      " -u user - set user name\n"
      " -p pswd - set password\n"
      " -v      - output additional information\n"
      " -n      - suppress header\n"
      " -d flgs - debug flags\n"
      "\n";
  const std::string prog = vtest::tool_path("probebase");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // after the banner; getopt's own line left out
    std::string out;
  };
  // -help and a missing database exit 2 with the usage; an empty or malformed database name exits
  // 1, and only the malformed ones get the header line first.
  const Case cases[] = {
      {{"-help"}, 2, usage, ""},
      {{}, 2, prog + ": No database specified\n" + usage, ""},
      {{""}, 1, prog + ": illegal database name\n", ""},
      // The open refuses a malformed operand before anything is sent.
      {{"127.0.0.1:1/"},
       1,
       "Fatal error #-11 while opening data base\nDBOPEN(1): Bad database id [-11]\n",
       "Processing database : 127.0.0.1:1/\n\n"},
      {{std::string(80, 'h') + "/DB"},
       1,
       "Fatal error #-11 while opening data base\nDBOPEN(1): Bad database id [-11]\n",
       "Processing database : " + std::string(80, 'h') + "/DB\n\n"},
      {{"-n", "-help"}, 2, usage, ""},
  };
  for (const Case& c : cases) {
    vtest::RunResult r = probe(c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    // Only stderr after the banner is compared, with getopt's own complaint lines removed.
    EXPECT_EQ(dbserver_test::without_getopt_lines(after_banner(r.err, "PROBEBASE"), prog), c.err);
    EXPECT_EQ(r.out, c.out);
  }
  // -version prints the version line and exits 0; the operand after it produces no other output.
  vtest::RunResult r = probe({"-version", "x"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "@(#)QX-Q7702K A.06.31       QX VARNICA / WIN32 (build Jul  7 2001)\n");
}

}  // namespace
