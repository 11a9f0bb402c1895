// fillbase and drainbase against a database compiled into the stand-in:
// export files both ways and back, single files, transactions of -c
// records, the error log, a fatal error rolling back the open batch, a
// restructured import, and the usage errors of both tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/peers/dbserver/compiled.h"
#include "tests/peers/dbserver/toolrun.h"
#include "testsupport.h"

namespace {

using dbserver_test::after_banner;
using dbserver_test::run_tool;

// Each test gets a shop database whose sets forgeset has just created, plus a temporary folder
// `dir_` for export files.
class Transfer : public dbserver_test::ShopDatabase {
 protected:
  void SetUp() override {
    ShopDatabase::SetUp();
    // Stops when the base class already failed, so forgeset never runs against a database that is
    // not there.
    if (HasFatalFailure()) return;
    vtest::RunResult r = run_tool("forgeset", {db_});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  // Runs a tool with its options, the database, then the set operands.
  vtest::RunResult tool(const std::string& name, std::vector<std::string> options,
                        const std::vector<std::string>& sets = {}) {
    // The database operand always comes after all options and before the set names, the order both
    // tools parse.
    options.push_back(db_);
    options.insert(options.end(), sets.begin(), sets.end());
    return run_tool(name, options);
  }
  std::string file(const std::string& name) const { return dir_.file(name); }
  // Counts every occurrence of `what` in the server log. The search resumes one character past
  // each hit, so overlapping hits are counted too.
  int count(const std::string& what) const {
    std::string log = server_.log();
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  // Customers C0001 ... with awkward names.
  void customers(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      char line[128];
      // Each name holds an escaped quote, an escaped backslash, a tab and a byte above 127. Cities
      // cycle through CITY0 to CITY6. The round trips therefore exercise escaping and the code
      // set.
      std::snprintf(line, sizeof line, "\"C%04d\",\"N\\\"%d\\\\\\011\xe9\",\"CITY%d\"\n", i, i, i % 7);
      text += line;
    }
    vtest::write_file(file("SHOP.001.exp"), text);
  }
  vtest::TempDir dir_;
};

TEST_F(Transfer, RoundTripThroughEveryForm) {
  customers(30);
  // Order values include negative quantities, the largest 16-bit quantity and reals near the
  // double range. Each must come back unchanged in text form.
  vtest::write_file(file("SHOP.002.exp"),
                    "1,\"C0001\",3,9.5\n2,\"C0002\",-4,0.1\n3,\"C0001\",7,1e+100\n4,\"C0003\",32767,-2.5e-300\n");
  vtest::RunResult r = tool("fillbase", {"-i", dir_.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // Per-set files written without -r are the files read.
  vtest::TempDir out;
  r = tool("drainbase", {"-o", out.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(vtest::read_file(out.file("SHOP.001.exp")), vtest::read_file(file("SHOP.001.exp")));
  EXPECT_EQ(vtest::read_file(out.file("SHOP.002.exp")), vtest::read_file(file("SHOP.002.exp")));
  // A set with no records gets no per-set file at all.
  EXPECT_FALSE(vtest::file_exists(out.file("SHOP.003.exp")));  // empty set: no file

  // A single file with restructure information, blanked and filled again,
  // exports the same; so does one written in Roman-8 and read back so.
  for (std::vector<std::string> extra : {std::vector<std::string>{}, std::vector<std::string>{"-z", "roman8"}}) {
    std::vector<std::string> drain = {"-r", "-s", out.file("all.exp")};
    drain.insert(drain.end(), extra.begin(), extra.end());
    r = tool("drainbase", drain);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string first = vtest::read_file(out.file("all.exp"));
    // The header pads set and item names to 16 characters and gives each item's position, name and
    // type.
    EXPECT_EQ(first.rfind("# DATABASE = SHOP\n\n# SET 1 = CUSTOMERS       \n#     1 CUST-NO          X8\n", 0), 0u)
        << first;
    // blankset empties the sets, so the second drain shows only what the refill wrote back.
    ASSERT_EQ(tool("blankset", {}).exit_code, 0);
    // Commits every 7 records, so the refill spans several batches yet must export exactly as
    // before.
    std::vector<std::string> fill = {"-r", "-", "-c", "7", "-s", out.file("all.exp")};
    fill.insert(fill.end(), extra.begin(), extra.end());
    r = tool("fillbase", fill);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = tool("drainbase", drain);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(vtest::read_file(out.file("all.exp")), first);
  }
  // Standard output carries the export; chained order follows the masters.
  r = tool("drainbase", {"-c", "-s", "-"}, {"ORDERS"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // With -c, orders come grouped by customer, following the master's order rather than the stored
  // order: 1, 3, 2, 4.
  EXPECT_EQ(r.out,
            "# DATABASE = SHOP\n\n# SET 2 = ORDERS          \n1,\"C0001\",3,9.5\n3,\"C0001\",7,1e+100\n"
            "2,\"C0002\",-4,0.1\n4,\"C0003\",32767,-2.5e-300\n");
}

TEST_F(Transfer, TransactionsOfCountRecords) {
  customers(250);
  const char kCommit[] = "pre-commit mode=12 levels=1 status=0";
  // The schema's setup writes commits of its own, so only the growth past this count is measured.
  const int before = count(kCommit);  // the schema's own
  vtest::RunResult r = tool("fillbase", {"-i", dir_.path(), "-c", "100"}, {"CUSTOMERS"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 250 records at 100 per batch give three commits: 100, 100 and 50.
  EXPECT_EQ(count(kCommit) - before, 3);
  ASSERT_EQ(tool("blankset", {}).exit_code, 0);
  r = tool("fillbase", {"-i", dir_.path(), "-c", "0"}, {"CUSTOMERS"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // With -c 0, the second import adds no commit of that kind.
  EXPECT_EQ(count(kCommit) - before, 3);
  // An empty value, a negative value or one with trailing text is a usage error with exit code 2.
  for (const char* bad : {"x", "-1", "", "1x"}) {
    r = tool("fillbase", {"-c", bad});
    EXPECT_EQ(r.exit_code, 2) << bad;
  }
}

TEST_F(Transfer, ErrorLogAndFatalErrorRollsBackTheOpenBatch) {
  customers(150);
  // Record 120 repeats a key.
  std::string text = vtest::read_file(file("SHOP.001.exp"));
  size_t at = text.find("\"C0120\"");
  // The 120th customer takes the first customer's key, so putting it fails with status 43.
  text.replace(at, 7, "\"C0001\"");
  vtest::write_file(file("SHOP.001.exp"), text);
  vtest::RunResult r = tool("fillbase", {"-i", dir_.path(), "-e", file("errors.log")}, {"CUSTOMERS"});
  // With -e, the failing record goes to the log with a header naming set, status and the record
  // text. The run still succeeds, and the other 149 records are stored.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string log = vtest::read_file(file("errors.log"));
  EXPECT_EQ(log.rfind("# 001 CUSTOMERS         UNABLE TO PUT RECORD, STATUS = 43\n\"C0001\",", 0), 0u) << log;
  r = run_tool("probebase", {db_, "CUSTOMERS"});
  EXPECT_NE(r.out.find(" 149\n"), std::string::npos) << r.out;

  // Without the log the duplicate is fatal: the first 100 stay committed.
  ASSERT_EQ(tool("blankset", {}).exit_code, 0);
  r = tool("fillbase", {"-i", dir_.path()}, {"CUSTOMERS"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Fatal error #43 while putting record"), std::string::npos) << r.err;
  r = run_tool("probebase", {db_, "CUSTOMERS"});
  // Failing at record 120 rolls back records 101 to 119 of the open batch; the committed first 100
  // remain.
  EXPECT_NE(r.out.find(" 100\n"), std::string::npos) << r.out;
}

TEST_F(Transfer, RestructuredImport) {
  // The file's set 9 holds ORDERS with its fields in another order and an
  // extra field; the rules fill QTY with a constant and PRICE from a field.
  vtest::write_file(file("old.exp"),
                    "# DATABASE = OLDSHOP\n\n# SET 1 = CUSTOMERS\n\"C1\",\"Ann\",\"Graz\"\n\n"
                    "# SET 9 = OLDORDERS\n"
                    "#     1 CUST-NO          X8\n#     2 JUNK             X4\n#     3 ORDER-NO         D\n"
                    "#     4 COST             L\n"
                    "\"C1\",\"x\",17,2.5\n\"C1\",\"y\",18.6,1\n");
  // Order rows come from the file's set 9. QTY gets the constant 5 and PRICE gets COST by name.
  // ORDER-NO and CUST-NO match by name, and JUNK is unused.
  vtest::write_file(file("spec"), "import set orders = 9 { qty = :const 5; price = cost; }\n");
  vtest::RunResult r = tool("fillbase", {"-r", file("spec"), "-s", file("old.exp")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("importing from database OLDSHOP"), std::string::npos);
  // 18.6 stored into the D item ORDER-NO becomes 19 with a precision warning, as the expected
  // export shows.
  EXPECT_NE(r.err.find("WARNING: Precision lost due to type conversion to DINTEGER"), std::string::npos);
  r = tool("drainbase", {"-s", "-"}, {"ORDERS"});
  EXPECT_EQ(r.out, "# DATABASE = SHOP\n\n# SET 2 = ORDERS          \n17,\"C1\",5,2.5\n19,\"C1\",5,1\n");

  vtest::write_file(file("bad-spec"), "import set orders { qty[1-2] = :null; nosuch = 1; }\n");
  r = tool("fillbase", {"-r", file("bad-spec"), "-s", file("old.exp")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("*** Index exceeds subitem count in line 1\n*** Undefined item name\n*** Preceding errors (2)"),
            std::string::npos)
      << r.err;
}

TEST_F(Transfer, ItemLinePositionsPastTheLargestNumberAreRefused) {
  // Matching fields by name numbers a field's elements from its position on:
  // a position whose elements run past the largest number is a bad item line.
  vtest::write_file(file("order-no-by-name"), "import set orders { order-no = order-no; }\n");
  struct Case {
    std::string position;
    std::string rules;
    int exit_code;
  };
  // Position 2147483647 is refused whether fields match by position or by name, and 2147483646 is
  // accepted both ways.
  const Case cases[] = {
      {"2147483647", "-", 1},
      {"2147483647", file("order-no-by-name"), 1},
      {"2147483646", "-", 0},
      {"2147483646", file("order-no-by-name"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position + " " + c.rules);
    const std::string item = "# " + c.position + " ORDER-NO D";
    vtest::write_file(file("pos.exp"),
                      "# DATABASE = SHOP\n\n# SET 1 = CUSTOMERS\n\"C1\",\"Ann\",\"Graz\"\n\n"
                      "# SET 2 = ORDERS\n" +
                          item + "\n#  2 CUST-NO X8\n#  3 QTY I\n#  4 PRICE L\n17,\"C1\",3,2.5\n");
    ASSERT_EQ(tool("blankset", {}).exit_code, 0);
    vtest::RunResult r = tool("fillbase", {"-r", c.rules, "-s", file("pos.exp")});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // The refusal quotes the item line, then a blank line and the expected format; it must appear
    // exactly when the run fails.
    const std::string refusal = item + "\n\nbad format: # <item index> <item name> <item type> expected\n";
    EXPECT_EQ(r.err.find(refusal) != std::string::npos, c.exit_code == 1) << r.err;
  }
}

TEST_F(Transfer, FormatErrorsAndUsage) {
  vtest::write_file(file("SHOP.001.exp"), "\"C1\",\"Ann\",\"Graz\"\n\"C2\",12x,\"Linz\"\n");
  vtest::RunResult r = tool("fillbase", {"-i", dir_.path()}, {"CUSTOMERS"});
  EXPECT_EQ(r.exit_code, 1);
  // The message ends the output: no empty line after it.
  const std::string kIllegal = "\nIllegal numeric value: 12x,\"Linz\"\n";
  // Compares the last characters of stderr, one more than the message, so the message must end the
  // output with a newline before it and nothing after.
  EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), kIllegal.size() + 1)), "\n" + kIllegal) << r.err;
  // A width of 5 is refused as a usage error, while 4 is accepted. The unknown set then fails the
  // run with exit code 1.
  r = tool("drainbase", {"-w", "5"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("drainbase: Bad dset id width \"5\"\n"), std::string::npos) << r.err;
  r = tool("drainbase", {"-o", dir_.path(), "-w", "4"}, {"CUSTOMERS", "NOSUCH"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("NOSUCH: Illegal set name\n"), std::string::npos);
}

TEST_F(Transfer, ExportOnStandardOutputCarriesNothingElse) {
  // Whatever -v and -z print, standard output holds the export alone, and
  // fillbase reads it back from standard input into the same records.
  customers(120);
  vtest::write_file(file("SHOP.002.exp"), "1,\"C0001\",3,9.5\n2,\"C0002\",-4,0.1\n");
  ASSERT_EQ(tool("fillbase", {"-i", dir_.path()}).exit_code, 0);
  vtest::RunResult plain = tool("drainbase", {"-r", "-s", "-"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // Each option set is used for both the drain and the refill, so verbose output and each code set
  // are checked in both directions.
  const std::vector<std::vector<std::string>> kOptions = {
      {"-v"}, {"-v", "-v"}, {"-v", "-z", "roman8"}, {"-v", "-z", "iso88591"}, {"-z", "roman8"}};
  for (const std::vector<std::string>& extra : kOptions) {
    std::string what;
    for (const std::string& o : extra) what += o + " ";
    SCOPED_TRACE(what);
    std::vector<std::string> drain = extra;
    drain.insert(drain.end(), {"-r", "-s", "-"});
    vtest::RunResult first = tool("drainbase", drain);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.out.rfind("# DATABASE = SHOP\n", 0), 0u) << first.out.substr(0, 200);
    // Every list that starts with -v asks for verbose output, and only those lists may show
    // "Processing database" after the banner.
    const bool verbose = extra[0] == "-v";
    EXPECT_EQ(after_banner(first.err, "DRAINBASE").find("Processing database") != std::string::npos, verbose);
    if (extra.size() > 1 && extra[1] == "-z") {
      EXPECT_NE(first.err.find("Code set            : "), std::string::npos) << first.err;
    }
    ASSERT_EQ(tool("blankset", {}).exit_code, 0);

    std::vector<std::string> fill = extra;
    // Both the restructure information and the records come from standard input, which carries the
    // earlier export.
    fill.insert(fill.end(), {"-r", "-", "-s", "-", db_});
    vtest::RunOptions options;
    options.env["LOGNAME"] = "tester";
    options.input = first.out;
    vtest::RunResult r = vtest::run("fillbase", fill, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Nothing but the banner may reach stderr on a successful refill, even with -v.
    EXPECT_EQ(after_banner(r.err, "FILLBASE"), "");
    EXPECT_EQ(r.out.find("Import file         : stdin\n") != std::string::npos, verbose) << r.out;
    vtest::RunResult second = tool("drainbase", drain);
    EXPECT_TRUE(second.out == first.out) << "the export read back differs";
    // Verbose output changes nothing in the export.
    if (extra.back() != "roman8") {
      EXPECT_TRUE(first.out == plain.out) << first.out.substr(0, 300);
    }
  }
}

TEST_F(Transfer, TranslationTableTrace) {
  vtest::write_file(file("SHOP.002.exp"),
                    "# SET 2 = ORDERS\n#     1 ORDER-NO         D\n"
                    "#     2 CUST-NO          X8\n#     3 QTY              I\n"
                    "#     4 PRICE            L\n"
                    "1,\"C1\",3,9.5\n");
  vtest::write_file(file("SHOP.001.exp"), "\"C1\",\"Ann\",\"Graz\"\n");
  vtest::write_file(file("spec"), "import set orders { qty = :const 5; qty = :null; price = :const \"7\"; }\n");
  // Two -t options print the translation table as it is built: first the fields matched by name,
  // then one replacement per rule.
  vtest::RunResult r = tool("fillbase", {"-t", "-t", "-r", file("spec"), "-i", dir_.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The fields by name, then the rules: the second rule for QTY replaces
  // the first, so QTY is null.
  const std::string kTable =
      "\ntranslate[0] = \nitem = 4 (ORDER-NO        )\nspec = <null pointer>\nidx  = 1\ncnt  = 1\nofs  = 0\n"
      "\ntranslate[1] = \nitem = 1 (CUST-NO         )\nspec = <null pointer>\nidx  = 2\ncnt  = 1\nofs  = 4\n"
      "\ntranslate[2] = \nitem = 5 (QTY             )\nspec = <null pointer>\nidx  = 3\ncnt  = 1\nofs  = 12\n"
      "\ntranslate[3] = \nitem = 6 (PRICE           )\nspec = <null pointer>\nidx  = 4\ncnt  = 1\nofs  = 14\n"
      "\ntranslate[2] = \nitem = 5 (QTY             )\nspec = :CONST 5\nidx  = 0\ncnt  = 1\nofs  = 12\n"
      "-> replace translation #2\n"
      "\ntranslate[2] = \nitem = 5 (QTY             )\nspec = :NULL\nidx  = 0\ncnt  = 1\nofs  = 12\n"
      "-> replace translation #2\n"
      "\ntranslate[3] = \nitem = 6 (PRICE           )\nspec = :CONST 7\nidx  = 0\ncnt  = 1\nofs  = 14\n"
      "-> replace translation #3\n";
  EXPECT_NE(r.out.find(kTable), std::string::npos) << r.out;
  // The :null rule for QTY comes after the :const rule and replaces it, so the stored QTY is null.
  EXPECT_NE(r.out.find("QTY              = NULL\n"), std::string::npos) << r.out;
  // One -t traces the assignments only.
  ASSERT_EQ(tool("blankset", {}).exit_code, 0);
  r = tool("fillbase", {"-t", "-r", file("spec"), "-i", dir_.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A single -t prints assignments, so no table lines appear, but the PRICE value does.
  EXPECT_EQ(r.out.find("translate["), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PRICE            = \"7\"\n"), std::string::npos) << r.out;
}

TEST_F(Transfer, UsageErrorsOfTheFrame) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // after the banner, with "%p" for the program
  };
  const Case cases[] = {
      {{"-x", "DB"}, "%p: illegal arguments\n"},
      {{"-v"}, "%p: no database specified\n"},
      {{"-u", "ann"}, "%p: no database specified\n"},
  };
  for (const char* name : {"fillbase", "drainbase"}) {
    const std::string prog = vtest::tool_path(name);
    for (const Case& c : cases) {
      vtest::RunResult r = run_tool(name, c.args);
      EXPECT_EQ(r.exit_code, 2) << name;
      std::string want = c.err;
      // Each expected message begins with "%p", which is replaced by the full path the tool was
      // started with.
      want.replace(want.find("%p"), 2, prog);
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // Any lines getopt prints itself are removed first, so only the tool's own message is
      // compared.
      EXPECT_EQ(dbserver_test::without_getopt_lines(after_banner(r.err, upper), prog), want) << name;
    }
    // No arguments at all: the usage.
    vtest::RunResult r = run_tool(name, {});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("usage: " + std::string(name) + " [options] database [set ...]\n"), std::string::npos);
  }
  vtest::RunResult r = tool("fillbase", {"-c", "x"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find(": illegal arguments\n"), std::string::npos) << r.err;
}

// S and L values beyond their type's range are limited as integers are: the
// largest value of the sign, with a warning that names the item and the line;
// what is stored exports as a number that imports again unchanged.
TEST(FillbaseLimits, FloatingValuesOutOfRangeAreLimitedWithAWarning) {
  vtest::TempDir dir;
  vtest::write_file(dir.file("reals.schema"),
                    "BEGIN DATA BASE REALS;\nPASSWORDS:\n    1 CLERK;\nITEMS:\n    ID, D;\n    SV, S;\n    LV, L;\n"
                    "SETS:\nN: VALS, D (1/1);\nE: ID, SV, LV;\nC: 10;\nEND.\n");
  dbserver_test::StandIn server;
  vtest::RunResult r = dbserver_test::compile_schema(server, dir.file("reals.schema"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string db = dbserver_test::db_operand(server, "REALS");
  ASSERT_EQ(run_tool("forgeset", {db}).exit_code, 0);
  // Rows 1 and 3 exceed the S range, and rows 2 and 3 exceed the L range; row 4 holds a tiny value
  // in range.
  vtest::write_file(dir.file("REALS.001.exp"), "1,3.4e39,1\n2,1,1e400\n3,-1e39,-1e400\n4,2.5,-2.5e-300\n");
  r = run_tool("fillbase", {"-i", dir.path(), db});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const char kLost[] = "WARNING: Precision lost due to type conversion to ";
  EXPECT_EQ(after_banner(r.err, "FILLBASE"), std::string(kLost) + "SHORT (item SV, line 1)\n" + kLost +
                                                 "REAL (item LV, line 2)\n" + kLost + "SHORT (item SV, line 3)\n" +
                                                 kLost + "REAL (item LV, line 3)\n");
  // Out-of-range values are stored as the largest finite float or double of their sign and export
  // as such.
  const std::string exported =
      "# DATABASE = REALS\n\n# SET 1 = VALS            \n1,3.4028235e+38,1\n2,1,1.7976931348623157e+308\n"
      "3,-3.4028235e+38,-1.7976931348623157e+308\n4,2.5,-2.5e-300\n";
  r = run_tool("drainbase", {"-s", "-", db});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, exported);
  vtest::write_file(dir.file("all.exp"), r.out);
  ASSERT_EQ(run_tool("blankset", {db}).exit_code, 0);
  r = run_tool("fillbase", {"-s", dir.file("all.exp"), db});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The limited values read back inside their ranges, so a second import gives no warning and an
  // identical export.
  EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
  r = run_tool("drainbase", {"-s", "-", db});
  EXPECT_EQ(r.out, exported);
}

TEST(FillbaseLimits, TranslationTableHoldsAtMost2048Entries) {
  // An item of 64 elements has 2,080 element ranges, each an entry.
  dbserver_test::StandIn server;
  vtest::TempDir dir;
  vtest::write_file(dir.file("wide.schema"),
                    "BEGIN DATA BASE WIDE;\nPASSWORDS:\nITEMS:\n KEY, X4;\n VALS, 64 I;\nSETS:\n"
                    "N: ROWS, D (/0);\nE: KEY, VALS;\nEND.\n");
  ASSERT_EQ(dbserver_test::compile_schema(server, dir.file("wide.schema")).exit_code, 0);
  const std::string db = dbserver_test::db_operand(server, "WIDE");
  ASSERT_EQ(run_tool("forgeset", {db}).exit_code, 0);
  // One rule for every range a-b with a ≤ b: 64 × 65 / 2 = 2080 entries, more than the 2048
  // allowed.
  std::string spec = "import set rows {\n";
  for (int a = 1; a <= 64; ++a)
    for (int b = a; b <= 64; ++b) spec += " vals[" + std::to_string(a) + "-" + std::to_string(b) + "] = :null;\n";
  vtest::write_file(dir.file("spec"), spec + "}\n");
  vtest::write_file(dir.file("WIDE.001.exp"), "\"K1\"\n");
  vtest::RunResult r = run_tool("fillbase", {"-r", dir.file("spec"), "-i", dir.path(), db});
  EXPECT_EQ(r.exit_code, 1);
  // Nothing but the single refusal line may follow the banner.
  EXPECT_EQ(after_banner(r.err, "FILLBASE"), "Too many fields to process\n");
}

}  // namespace
