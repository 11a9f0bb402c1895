// layoutdump against databases compiled into the stand-in: the printed
// schema of a database with a default collating sequence and one without,
// class lists by privilege, items of compatibility letters, the order-entry
// database compiled again from its dump giving the same text, and the usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/peers/dbserver/compiled.h"
#include "tests/peers/dbserver/toolrun.h"
#include "testsupport.h"

namespace {

using dbserver_test::after_banner;
using dbserver_test::run_tool;
using dbserver_test::StandIn;

// Builds the absolute path of a test fixture schema under the source tree, so tests run the same
// from any working directory.
std::string fixture(const std::string& name) {
  return vtest::source_dir() + "/database/tools/layoutdump/tests/fixtures/" + name;
}
// Example schemas live beside a "lib" folder, which SetUp names in the registry file.
std::string example(const std::string& name) { return vtest::source_dir() + "/examples/schemas/" + name; }

// Each test gets its own temporary folder holding the registry file that compile points the schema
// compiler at, and any dump written back out for a second compile.
class Layoutdump : public ::testing::Test {
 protected:
  // Runs before every test, so each compile call already finds reg/user.reg; its "lib" value is
  // the absolute path of the examples' lib folder.
  void SetUp() override {
    // The reg folder must exist before write_file puts user.reg into it.
    vtest::run("/bin/mkdir", {"-p", dir_.file("reg")});
    vtest::write_file(dir_.file("reg/user.reg"),
                      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\n\"lib\"=\"" +
                          example("lib") + "\"\n");
  }
  // Runs the schema compiler with VARNICA_REGISTRY set to the test's reg folder. Caller options
  // such as "-n" or "-T" come first, then host, service, user and the schema file; `extra` is
  // taken by value, so appending never changes the caller's vector.
  vtest::RunResult compile(const StandIn& server, const std::string& file, std::vector<std::string> extra = {}) {
    vtest::RunOptions options;
    options.env["VARNICA_REGISTRY"] = dir_.file("reg");
    extra.insert(extra.end(), {"-h", "127.0.0.1", "-s", server.service(), "-u", "tester", file});
    return vtest::run("schema", extra, options);
  }
  // The dump of a database; empty with a test failure when it does not end with 0.
  std::string dump(const StandIn& server, const std::string& name) {
    // Beyond exit code 0, stderr after the LAYOUTDUMP banner must be empty, so a dump that only
    // warns still fails the test.
    vtest::RunResult r = run_tool("layoutdump", {dbserver_test::db_operand(server, name)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(after_banner(r.err, "LAYOUTDUMP"), "");
    return r.out;
  }
  vtest::TempDir dir_;
};

TEST_F(Layoutdump, MixedCollatingSequencesAndClassLists) {
  StandIn server;
  ASSERT_EQ(compile(server, fixture("mixed.schema")).exit_code, 0);
  ASSERT_EQ(compile(server, fixture("public.schema")).exit_code, 0);
  // One index without a collating sequence: no default, and the other index
  // names its own.
  EXPECT_EQ(dump(server, "MIXED"),
            "# Schema definition for data base MIXED\n\n"
            "BEGIN DATA BASE MIXED;\n\n"
            "PASSWORDS:\n"
            "          1 READER;\n"
            "          2 AUDIT;\n"
            "          3 WRITER;\n\n"
            "ITEMS:\n"
            "        KEY,                 X6;\n"
            "        LABEL,               2 X10;\n"
            "        NOTE,                X12;\n"
            "        AMOUNT,              D (3);\n\n"
            "IITEMS:\n"
            "        LABEL-IX          = NOTE;\n"
            "        KEY-IX            = KEY:4;\n\n"
            "SETS:\n\n"
            "N:      MAIN, M (1,2/3);\n"
            "E:      KEY (2),\n"
            "        LABEL,\n"
            "        NOTE;\n"
            "I:      LABEL-IX /german,\n"
            "        KEY-IX;\n\n"
            "N:      LINES, D (1/3);\n"
            "E:      KEY (MAIN),\n"
            "        AMOUNT;\n\n"
            "N:      MORE, D (1,2/3);\n"
            "E:      KEY (MAIN),\n"
            "        LABEL;\n\n"
            "END.\n");
  // Only the group "public" may write: "(/0)".
  EXPECT_EQ(dump(server, "OPEN"),
            "# Schema definition for data base OPEN\n\n"
            "BEGIN DATA BASE OPEN;\n\n"
            "PASSWORDS:\n\n"
            "ITEMS:\n"
            "        CODE,                X4;\n\n"
            "SETS:\n\n"
            "N:      LOG, M (/0);\n"
            "E:      CODE (0);\n\n"
            "END.\n");
}

TEST_F(Layoutdump, OrderEntryDumpCompilesBackToTheSameText) {
  StandIn first, second;
  ASSERT_EQ(compile(first, example("orders.schema")).exit_code, 0);
  const std::string text = dump(first, "ORDERS");
  for (const char* line :
       {"\nDEFAULT LANGUAGE german;\n", "\nN:      CUSTOMERS, M (1,3/2);\nE:      CUST-NO (1),\n",
        "I:      PROD-IX /german@phone;\n", "I:      NAME-IX;\n", "        NAME-IX           = CUST-NAME,CITY:10;\n",
        "        COMMENTS,            2 X20;\n", "        PRICE,               L (2);\n", "          3 GROUP5;\n",
        "E:      ORDER-NO (ORDER-KEYS),\n        CUST-NO (CUSTOMERS),\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // The dump goes into the test folder so the second compile reads it as an ordinary schema file.
  const std::string file = dir_.file("orders-dump.schema");
  vtest::write_file(file, text);
  vtest::RunResult r = compile(second, file);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Comparing the whole second dump catches anything the compiler would read back differently from
  // how it was printed.
  EXPECT_EQ(dump(second, "ORDERS"), text);
}

// A source with no SETS section: print_sets then prints only a blank line before "END.", and that
// text must compile into a database that dumps the same.
TEST_F(Layoutdump, DatabaseWithoutSetsDumpsWhatCompilesBack) {
  StandIn first, second;
  const std::string source = dir_.file("nosets.schema");
  vtest::write_file(source, "BEGIN DATA BASE NOSETS;\nPASSWORDS:\nITEMS:\n CODE, X4;\n");
  ASSERT_EQ(compile(first, source).exit_code, 0);
  const std::string text = dump(first, "NOSETS");
  EXPECT_EQ(text,
            "# Schema definition for data base NOSETS\n\nBEGIN DATA BASE NOSETS;\n\nPASSWORDS:\n\nITEMS:\n"
            "        CODE,                X4;\n\nEND.\n");
  const std::string file = dir_.file("nosets-dump.schema");
  vtest::write_file(file, text);
  vtest::RunResult r = compile(second, file);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(dump(second, "NOSETS"), text);
}

// Besides matching text, the privilege rows that catspill prints for table 6 must match between
// the catalog that was compiled from the source and the one compiled from the dump.
TEST_F(Layoutdump, CompiledDumpGrantsWhatTheCatalogGranted) {
  // layoutdump, schema, layoutdump: the same text, and the same privilege
  // rows, on sets that the group "public" reads, writes, and neither.
  struct Case {
    std::string schema;
    const char* name;
    std::vector<std::string> lines;
  };
  // RIGHTS covers sets that public reads, writes, both and neither; ORDERS checks two such lines
  // in the example database.
  const Case cases[] = {
      {fixture("rights.schema"),
       "RIGHTS",
       {"N:      READS, M (0/2);\n", "N:      WRITES, M (/0);\n", "N:      NEITHER, M (1/2,3);\n",
        "N:      BOTH, M (/0);\n"}},
      {example("orders.schema"), "ORDERS", {"N:      PRODUCTS, M (0/2);\n", "N:      ORDERS, D (/1,2);\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn first, second;
    ASSERT_EQ(compile(first, c.schema).exit_code, 0);
    const std::string text = dump(first, c.name);
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // Every case reuses the same dump.schema path; each pass overwrites it before compiling.
    vtest::write_file(dir_.file("dump.schema"), text);
    vtest::RunResult r = compile(second, dir_.file("dump.schema"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(dump(second, c.name), text);
    std::string rows[2];
    for (int k = 0; k < 2; ++k) {
      const StandIn& server = k == 0 ? first : second;
      vtest::RunResult spill = run_tool("catspill", {"-h", "127.0.0.1", "-s", server.service(), "-t", "6", c.name});
      ASSERT_EQ(spill.exit_code, 0) << spill.err;
      rows[k] = spill.out;
    }
    // Requires a row for gid 2 ("public"), so the equality below really covers the public grants
    // and not just other groups.
    EXPECT_NE(rows[0].find("\n|2   |"), std::string::npos) << rows[0];  // a row of "public"
    EXPECT_EQ(rows[1], rows[0]);
  }
}

// A set that only "public" may read and no group write prints "(0/)",
// which the schema language cannot say: schema refuses the line, and the
// dump must be edited there before it compiles again (docs/tools.md).
TEST_F(Layoutdump, AReadOnlyPublicSetIsALineToEdit) {
  // After every privilege of BOSS on READS is revoked, only "public" reads it and no group writes,
  // so class_list yields the read list "0" and an empty write list: "(0/)".
  StandIn server;
  ASSERT_EQ(compile(server, fixture("rights.schema")).exit_code, 0);
  vtest::write_file(dir_.file("revoke.cat"), "CONNECT \"127.0.0.1:" + server.service() +
                                                 "\";\nLOGON \"tester\";\nDATABASE \"RIGHTS\";\n"
                                                 "REVOKE ALL PRIVILEGES ON \"READS\" FROM \"BOSS\";\n");
  vtest::RunResult r = run_tool("catadmin", {dir_.file("revoke.cat")});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string text = dump(server, "RIGHTS");
  EXPECT_NE(text.find("\nN:      READS, M (0/);\n"), std::string::npos) << text;
  vtest::write_file(dir_.file("dump.schema"), text);
  // The compile of this dump must fail with the parser's "Expected 'NAME:'" message; "-n" goes
  // before the connection options through compile's extra list.
  r = compile(server, dir_.file("dump.schema"), {"-n"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE((r.out + r.err).find("Expected 'NAME:'"), std::string::npos) << r.out << r.err;
}

// The compatibility letter comes back as a comment with a size derived from the item's: P doubles
// it (B6 gives P12), E, I, J, K and R halve it (B10 gives I5), and a derived size below 2 prints
// the letter alone, as with "# K".
TEST_F(Layoutdump, CompatibilityLettersComeBackAsComments) {
  StandIn server;
  ASSERT_EQ(compile(server, example("compat.schema"), {"-T"}).exit_code, 0);
  const std::string text = dump(server, "LEGACY");
  for (const char* line : {"        CUST/NO,             X8;\t# X8\n", "        BALANCE,             B6;\t# P12\n",
                           "        FLAGS,               I;\t# K\n", "        HISTORY,             B10;\t# I5\n",
                           "        CREDIT-LIMIT,        L;\t# E4\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// Each case checks the exit code (2 for usage errors, 1 for failures), stderr after the banner
// with getopt's own lines removed, and that stdout stays empty.
TEST_F(Layoutdump, UsageAndErrors) {
  const std::string prog = vtest::tool_path("layoutdump");
  const std::string usage = "usage: " + prog +
                            " [options] database\n"
                            "options:\n"
                            " -u user   - set user name\n"
                            " -p pswd   - set user password\n"
                            " -v        - verbose\n"
                            " -d flags  - debug flags\n\n";
  StandIn server;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const std::string missing = dbserver_test::db_operand(server, "MISSING");
  const Case cases[] = {
      {{"-help"}, 2, usage},
      {{}, 2, prog + ": No database specified\n" + usage},
      {{"A", "B"}, 2, prog + ": Unexpected arguments\n" + usage},
      {{""}, 1, prog + ": Illegal data base name\n"},
      {{"-x", "DB"}, 2, prog + ": illegal arguments\n"},
      {{missing}, 1, "Fatal error #-1 while opening database\nDBOPEN(1): Unable to open database [-1]\n"},
  };
  for (const Case& c : cases) {
    vtest::RunResult r = run_tool("layoutdump", c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.err;
    EXPECT_EQ(dbserver_test::without_getopt_lines(after_banner(r.err, "LAYOUTDUMP"), prog), c.err);
    EXPECT_EQ(r.out, "");
  }
  // With -v the "Connecting server" line is printed before the open is tried, so it appears even
  // though the open fails.
  vtest::RunResult r = run_tool("layoutdump", {"-v", missing});
  EXPECT_EQ(r.out, "Connecting server ...\n");
}

// A collating sequence the catalog does not give is named for what failed:
// a refusal of the catalog is one not found, a link that breaks on the way
// is a read that failed, with the link's word on why.
TEST_F(Layoutdump, ACollatingSequenceNotGivenIsNamedForWhatFailed) {
  const std::string prog = vtest::tool_path("layoutdump");
  struct Case {
    const char* refusal;  // of the look-up by id
    std::string err;
  };
  const Case cases[] = {
      {"4/20", "Collating sequence id 1 not found\n"},
      {"4/20=reset",
       prog + ": Unable to read collating sequence id 1\n" + prog + ": REMOTE: Problem during receive [-700:-6]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    StandIn server({"--refuse", c.refusal});
    ASSERT_EQ(compile(server, fixture("mixed.schema")).exit_code, 0);
    vtest::RunResult r = run_tool("layoutdump", {dbserver_test::db_operand(server, "MIXED")});
    EXPECT_EQ(r.exit_code, 1);
    // Trace lines are removed before comparing, so only the failure messages themselves are
    // checked.
    EXPECT_EQ(dbserver_test::without_trace_lines(after_banner(r.err, "LAYOUTDUMP")), c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(LayoutdumpCatalog, ServerWithoutCatalogCapability) {
  vtest::TempDir dir;
  StandIn server({"--capabilities", "2a", "--root-file", dbserver_test::small_root_file(dir)});
  const std::string prog = vtest::tool_path("layoutdump");
  vtest::RunResult r = run_tool("layoutdump", {dbserver_test::db_operand(server, "ANY")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(after_banner(r.err, "LAYOUTDUMP"), prog + ": Sorry - server 127.0.0.1:" + server.service() +
                                                   " has insufficient capabilities\n" + prog +
                                                   ": REMOTE: Server does not have required capabilities [-700:-10]\n");
}

}  // namespace
