// relmap against databases compiled into the stand-in: the short listing in
// full, the page breaks of -l 20 (each page its head and at most 13 report
// lines), no breaks with -l 0, the global section with the collating
// sequences of the order-entry database, and the usage with its errors.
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

// Splits on sep, keeping empty pieces, so text ending in sep gives an empty last piece, e.g.
// "a\nb\n" gives a, b and "".
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t end; (end = text.find(sep, at)) != std::string::npos; at = end + 1)
    parts.push_back(text.substr(at, end - at));
  parts.push_back(text.substr(at));
  return parts;
}

using Relmap = dbserver_test::ShopDatabase;

TEST_F(Relmap, ShortListingWithoutPagingOfAFreshDatabase) {
  // Not created yet: the open falls back to mode 13.
  vtest::RunResult r = run_tool("relmap", {"-s", "-l", "0", db_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(after_banner(r.err, "RELMAP"), "");
  // "PAGE %-2d" pads page 1 to "1 ", and two more spaces come before the database.
  const std::string page = "  " + db_ + "\n\n";
  // NAME-IX shows collate 0 and segment starts 0 and 20; CUST-NO in ORDERS is Srch because the
  // path points at its position 1.
  EXPECT_EQ(r.out, "PAGE 1 " + page +
                       "                         D A T A   S E T   P A T H E S\n\n"
                       "Data Set Name    Item Name         Data Set Name    Set  Item Name        Item\n"
                       "                                                    Num                   Num\n\n"
                       "CUSTOMERS        CUST-NO           ORDERS             2  CUST-NO             1\n\n"
                       "PAGE 2 " +
                       page +
                       "                         D A T A   S E T   F I E L D S\n\n"
                       "Data Set Name    Set  Item Name        Item  Item  Start  Item  Item  Item\n"
                       "                 Num                   Num   Type  Byte   Cnt   Len   Role\n\n"
                       "CUSTOMERS          1  CUST-NO             1  X         0     1     8  Srch\n"
                       "                      NAME                2  X         8     1    20  \n"
                       "                      CITY                3  X        28     1    10  \n"
                       "                      NAME-IX             7  ( 0)            2    24  Indx\n"
                       "                      NAME                2  X         0          20  Seg\n"
                       "                      CITY                3  X        20           4  Seg\n\n"
                       "ORDERS             2  ORDER-NO            4  D         0     1     4  \n"
                       "                      CUST-NO             1  X         4     1     8  Srch\n"
                       "                      QTY                 5  I        12     1     2  \n"
                       "                      PRICE               6  L        14     1     8  \n\n"
                       "NOTES              3  NAME                2  X         0     1    20  \n\n");
}

TEST_F(Relmap, FullListingSections) {
  vtest::RunResult r = run_tool("relmap", {"-l", "0", db_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Without paging no form feed appears, while items, index items and sets are all listed.
  EXPECT_EQ(r.out.find('\f'), std::string::npos);
  // CUSTOMERS shows media length 56, from 38 rounded to 40 plus 4 and 12; Item Count is 6 items
  // plus 1 index item.
  for (const char* line :
       {"CUST-NO             1  X        8     1      8  0\n", "PRICE               6  L        8     1      8  0\n",
        "NAME-IX             7     24    2  NAME                2    20\n"
        "                                   CITY                3     4\n\n",
        "CUSTOMERS          1  M       3     1    1     38     56         0\n",
        "ORDERS             2  D       4     1    0     22     32         0\n",
        "NOTES              3  D       1     0    0     20     20         0\n\n"
        "Data Set Count:  3\nItem Count:      7\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST_F(Relmap, PagesOfTwentyLinesHoldTheHeadAndThirteenLines) {
  // With 20 lines a page holds 13 lines after its 7-line head.
  vtest::RunResult r = run_tool("relmap", {"-l", "20", db_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> pages = split(r.out, '\f');
  // Items, index items, sets, paths, then the fields on two pages: NOTES
  // (2 lines) does not fit after CUSTOMERS (7) and ORDERS (5).
  ASSERT_EQ(pages.size(), 6u);
  // Every page stays within 20 lines and starts with its own numbered head.
  for (size_t i = 0; i < pages.size(); ++i) {
    std::vector<std::string> lines = split(pages[i], '\n');
    lines.pop_back();  // after the last "\n"
    EXPECT_LE(lines.size(), 20u) << i;
    // Page numbers below 10 get a trailing space from %-2d before the two spaces.
    EXPECT_EQ(lines[0], "PAGE " + std::to_string(i + 1) + (i + 1 < 10 ? " " : "") + "  " + db_);
  }
  // The page made by the break in the fields repeats the section's title and headings.
  EXPECT_NE(pages[5].find("\n\n                         D A T A   S E T   F I E L D S\n\n"), std::string::npos);
  EXPECT_NE(pages[5].find("\n\nNOTES              3  NAME"), std::string::npos) << pages[5];
  EXPECT_EQ(pages[5].find("CUSTOMERS"), std::string::npos);

  // -l 0 and -l 20 report the same lines.
  vtest::RunResult flat = run_tool("relmap", {"-l", "0", db_});
  std::string joined;
  for (const std::string& p : pages) joined += p;
  // The joined pages drop the form feeds, so the only difference from -l 0 is the extra 7-line
  // head of the fields' second page.
  EXPECT_EQ(split(joined, '\n').size(), split(flat.out, '\n').size() + 7);
}

TEST_F(Relmap, UsageAndOptionErrors) {
  const std::string prog = vtest::tool_path("relmap");
  const std::string usage = "usage: " + prog +
                            " [options] database\n"
                            "options:\n"
                            " -u user   - set user name\n"
                            " -p pswd   - set user password\n"
                            " -v        - verbose\n"
                            " -l lines  - set page length (66)\n"
                            " -s        - short listing\n"
                            " -d flags  - debug flags\n\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Bad page lengths, a missing option argument, an unknown option, no database and too many
  // operands all exit 2 with the usage; only the empty name exits 1 without it. The option
  // messages carry no program prefix, as relmap writes them itself.
  const Case cases[] = {
      {{"-help"}, 2, usage},
      {{"-l", "19", "DB"}, 2, prog + ": Illegal page length\n" + usage},
      {{"-l", "-20", "DB"}, 2, prog + ": Illegal page length\n" + usage},
      {{"-l", "twenty", "DB"}, 2, prog + ": Illegal page length\n" + usage},
      {{"DB", "-l"}, 2, "Option -l requires an argument\n" + usage},
      {{"-x", "DB"}, 2, "Unrecognized option: - x\n" + usage},
      {{}, 2, prog + ": No database specified\n" + usage},
      {{"A", "B"}, 2, prog + ": Unexpected arguments\n" + usage},
      {{""}, 1, prog + ": Illegal data base name\n"},
  };
  for (const Case& c : cases) {
    vtest::RunResult r = run_tool("relmap", c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.err;
    EXPECT_EQ(after_banner(r.err, "RELMAP"), c.err);
    // No case writes anything to stdout.
    EXPECT_EQ(r.out, "");
  }
}

TEST(RelmapOrders, GlobalSectionNamesTheCollatingSequences) {
  vtest::TempDir dir;
  const std::string schemas = vtest::source_dir() + "/examples/schemas";
  vtest::run("/bin/mkdir", {"-p", dir.file("reg")});
  // Writes a user registry file that sets the lib directory to the example schemas' lib and hands
  // its directory to the schema compile.
  vtest::write_file(dir.file("reg/user.reg"),
                    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\n\"lib\"=\"" +
                        schemas + "/lib\"\n");
  StandIn server;
  // Compiles the order-entry schema into this server as user tester.
  vtest::RunResult r = dbserver_test::compile_schema(server, schemas + "/orders.schema", "tester", dir.file("reg"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string db = dbserver_test::db_operand(server, "ORDERS");
  r = run_tool("relmap", {"-v", "-s", db});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Only the first page is compared; the global head has empty headings, so five newlines follow
  // the title, and ids 1 and 3 print as they are because the list is numbered by catalog id, not
  // by position.
  EXPECT_EQ(r.out.substr(0, r.out.find('\f')),
            "Connecting server ...\n"
            "PAGE 1   " +
                db +
                "\n\n"
                "                                  G L O B A L\n\n\n\n\n"
                "Database   : " +
                db +
                "\n"
                "Version    : 0500\n"
                "# of items : 12\n"
                "# of iitems: 2\n"
                "# of sets  : 5\n"
                "# of coll  : 2\n"
                "\nCollating sequence(s):\n"
                "  1 german\n"
                "  3 german@phone\n");
  // The fields section names the same number (the catalog id).
  EXPECT_NE(r.out.find("PROD-IX            14  ( 3)            1    30  Indx\n"), std::string::npos) << r.out;
  // A master with paths to two details prints the second on an indented line without repeating the
  // master or its item.
  EXPECT_NE(r.out.find("ORDER-KEYS       ORDER-NO          ORDERS             4  ORDER-NO            8\n"
                       "                                   ORDER-LINES        5  ORDER-NO            8\n"),
            std::string::npos);
}

// A collating sequence the catalog does not give is named for what failed:
// a refusal of the catalog is one not found, a link that breaks on the way
// is a read that failed, with the link's word on why.
TEST(RelmapOrders, ACollatingSequenceNotGivenIsNamedForWhatFailed) {
  const std::string prog = vtest::tool_path("relmap");
  const std::string schemas = vtest::source_dir() + "/examples/schemas";
  vtest::TempDir dir;
  vtest::run("/bin/mkdir", {"-p", dir.file("reg")});
  vtest::write_file(dir.file("reg/user.reg"),
                    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\n\"lib\"=\"" +
                        schemas + "/lib\"\n");
  struct Case {
    const char* refusal;  // of the look-up by id
    std::string err;
  };
  const Case cases[] = {
      {"4/50", "Collating sequence id 1 not found\n"},
      {"4/50=reset",
       prog + ": Unable to read collating sequence id 1\n" + prog + ": REMOTE: Problem during receive [-700:-6]\n"},
  };
  // Each case starts its own server with the given refusal; the run exits 1, and trace lines are
  // removed before comparing. The not-found message has no program prefix, while the failed read
  // adds the remote status on a line of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    StandIn server({"--refuse", c.refusal});
    vtest::RunResult r = dbserver_test::compile_schema(server, schemas + "/orders.schema", "tester", dir.file("reg"));
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    r = run_tool("relmap", {dbserver_test::db_operand(server, "ORDERS")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dbserver_test::without_trace_lines(after_banner(r.err, "RELMAP")), c.err);
  }
}

TEST(RelmapCatalog, ServerWithoutCatalogCapability) {
  vtest::TempDir dir;
  // The server advertises capabilities "2a" and serves a small root file; the error names its host
  // and service and the missing capabilities, and the run exits 1.
  StandIn server({"--capabilities", "2a", "--root-file", dbserver_test::small_root_file(dir)});
  const std::string prog = vtest::tool_path("relmap");
  vtest::RunResult r = run_tool("relmap", {dbserver_test::db_operand(server, "ANY")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(after_banner(r.err, "RELMAP"), prog + ": Sorry - server 127.0.0.1:" + server.service() +
                                               " has insufficient capabilities\n" + prog +
                                               ": REMOTE: Server does not have required capabilities [-700:-10]\n");
}

}  // namespace
