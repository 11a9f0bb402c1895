// The database tool frame: the fatal-error report, code-set options, the
// default user and the usage printer, each ending the process as it must.
#include "database/tools/common/dbtool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/client/client.h"
#include "database/client/tests/libraryenv.h"
#include "language/toolframe.h"
#include "testsupport.h"

// The entry after "<$END>" must never appear: the usage test expects the output to stop at that
// marker.
const char* const usage_table[] = {"usage: %s [options] database", "options:", " -d flags   - debug flags", "<$END>",
                                   "never printed"};

namespace {

// Only words 0, 5, 8 and 9 are set. The array is static, so each call overwrites the array that an
// earlier call returned.
int32_t* status_of(int32_t w0, int32_t w5, int32_t w8, int32_t w9) {
  static StatusArray s;
  for (int32_t& w : s) w = 0;
  s[0] = w0;
  s[5] = w5;
  s[8] = w8;
  s[9] = w9;
  return s;
}

TEST(FatalError, SuccessReturnsWithoutAWord) {
  // A zero status word is success whatever the other words hold: nothing is
  // reported and the tool goes on.
  vtest::CaptureOutput out(stdout), err(stderr);
  fatal_error(status_of(0, 401, 1, 0), 1230, "opening database");
  fatal_error(status_of(0, 0, 0, -600), 1, "x");
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(out.text(), "");
}

TEST(FatalErrorDeathTest, ReportsStepSecondaryAndText) {
  struct Case {
    int32_t w0, w9;
    const char* what;
    std::string expected;
  };
  // Only 79 of the 100 characters of the step text may appear: the expected pattern ends the line
  // after 79 'w's and then goes on with the next line.
  const std::string long_what(100, 'w');
  const Case cases[] = {
      {-1, 0, "opening database",
       "^Fatal error #-1 while opening database\nDBOPEN\\(1\\): Unable to open database \\[-1\\]\n$"},
      {-500, 7, "x", "^Fatal error #-500 while x\nUnknown status code \\[-500\\]\n$"},
      {-700, -2, "opening database",
       "^Fatal error #-700 while opening database\nSecondary status = -2\n"
       "DBOPEN\\(1\\): REMOTE: Unable to connect server \\[-700:-2\\]\n$"},
      {-1, 0, long_what.c_str(), "^Fatal error #-1 while " + std::string(79, 'w') + "\nDBOPEN"},
  };
  // Each case runs in a death-test child that must exit with code 1, and the regex is matched
  // against stderr. A nonzero word 9 adds a "Secondary status" line and is shown after a colon
  // inside the brackets.
  for (const Case& c : cases)
    EXPECT_EXIT(fatal_error(status_of(c.w0, 401, 1, c.w9), 3010, c.what), ::testing::ExitedWithCode(1), c.expected);
}

TEST(DbtoolDeathTest, UsageFillsProgramNameAndStopsAtEnd) {
  // The program name replaces %s in the first line. Printing stops at the end marker and is
  // followed by one empty line, then the process exits with code 2.
  dbtool_program = "probe";
  EXPECT_EXIT(dbtool_usage(usage_table), ::testing::ExitedWithCode(2),
              "^usage: probe \\[options\\] database\noptions:\n -d flags   - debug flags\n\n$");
}

TEST(DbtoolDeathTest, HelpAndVersionAreTheExactFirstArgument) {
  // -help and -version count only as argv[1]. -help prints the tool name, an empty line and the
  // usage, then exits with 2; -version exits with 0 and writes nothing to stderr. A later -help is
  // left to the tool, and dbtool_program is still taken from argv[0].
  char prog[] = "tool", help[] = "-help", version[] = "-version", other[] = "-x";
  char* with_help[] = {prog, help, nullptr};
  EXPECT_EXIT(dbtool_start(2, with_help, "TOOLNAME", false, usage_table), ::testing::ExitedWithCode(2),
              "TOOLNAME .*\n\nusage: tool \\[options\\] database\n");
  char* with_version[] = {prog, version, other, nullptr};
  EXPECT_EXIT(dbtool_start(3, with_version, "TOOLNAME", false, usage_table), ::testing::ExitedWithCode(0), "");
  char* help_later[] = {prog, other, help, nullptr};
  dbtool_start(3, help_later, "", false, usage_table);  // goes on
  EXPECT_STREQ(dbtool_program, "tool");
}

TEST(DbtoolDeathTest, CodeSetsByName) {
  dbtool_program = "tool";
  // Names in mixed case are accepted ("Iso-8859-1" gives 1). An unknown name exits with code 2 and
  // names the code set in quotes.
  EXPECT_EQ(dbtool_charset("roman8"), 0);
  EXPECT_EQ(dbtool_charset("Iso-8859-1"), 1);
  EXPECT_EXIT(dbtool_charset("ebcdic"), ::testing::ExitedWithCode(2), "^tool: Invalid code set \"ebcdic\"\n$");
  {
    vtest::CaptureOutput out(stdout);
    dbtool_apply_charset(0, stdout);
    EXPECT_EQ(out.text(), "Code set            : qx-roman8\n");
  }
  // After code set 0 is applied, the knob reads back 0. Applying 7 is expected to make idb_ctl
  // fail and the tool exit with code 1.
  EXPECT_EQ(idb_ctl(ISRVKNOB_GCSETID, 0), 0);
  EXPECT_EXIT(dbtool_apply_charset(7, nullptr), ::testing::ExitedWithCode(1),
              "^tool: idb_ctl\\(SRVKNOB_SCSETID\\) failed\n$");
  idb__exit();
}

TEST(Dbtool, ServerOfTheDatabaseOperand) {
  struct Case {
    const char* operand;
    const char* host;
    const char* service;
  };
  // Each operand has the form host:service/database. A missing or empty host gives "localhost" and
  // a missing or empty service gives the default service. Only the first "/" splits the operand,
  // so "h:s/a/b" gives host h and service s.
  const Case cases[] = {
      {"SHOP", "localhost", "vevivu"}, {"db1:5000/SHOP", "db1", "5000"},
      {"db1/SHOP", "db1", "vevivu"},   {":5000/SHOP", "localhost", "5000"},
      {"db1:/SHOP", "db1", "vevivu"},  {"/SHOP", "localhost", "vevivu"},
      {"h:s/a/b", "h", "s"},
  };
  for (const Case& c : cases) {
    const DbtoolServerName name = dbtool_operand_server(c.operand);
    EXPECT_EQ(name.host, c.host) << c.operand;
    EXPECT_EQ(name.service, c.service) << c.operand;
  }
}

TEST(Dbtool, LogonOptionsTakenOnlyWhereTheToolNamesThem) {
  // The frame fills the logon options a tool takes; every other letter (a
  // tool's own -s, an unknown option) goes to the tool with its argument.
  struct Case {
    std::vector<std::string> args;
    const char* optstring;
    unsigned logon;
    DbtoolLogon expected;
    std::string others;  // letter=argument of each option handed on
  };
  // LOGNAME is set so that the expected default user is "ln".
  setenv("LOGNAME", "ln", 1);
  // With DBTOOL_LOGON_SERVER the frame takes -h and -s; with DBTOOL_LOGON_DATABASE, -s belongs to
  // the tool ("s=all.exp"). An unknown -x reaches the tool as '?' with an empty argument. Fields
  // left unset fall back to localhost, the default service, LOGNAME and the flags "*0".
  const Case cases[] = {
      {{"-u", "ann", "-p", "pw", "-h", "db1", "-s", "5000", "-v", "-d", "*1", "FILE"},
       ":u:p:h:s:vd:",
       DBTOOL_LOGON_SERVER,
       {"ann", "pw", "db1", "5000", "*1"},
       "v= "},
      {{"-s", "all.exp", "-u", "bob", "DB"},
       "u:p:vs:d:",
       DBTOOL_LOGON_DATABASE,
       {"bob", "", "localhost", "vevivu", "*0"},
       "s=all.exp "},
      {{"DB"}, "u:p:d:", DBTOOL_LOGON_DATABASE, {"ln", "", "localhost", "vevivu", "*0"}, ""},
      {{"-x", "-p", "", "DB"}, ":u:p:d:", DBTOOL_LOGON_DATABASE, {"ln", "", "localhost", "vevivu", "*0"}, "?= "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"tool"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // optind 0 makes getopt restart its scan for each case, and opterr 0 keeps it from printing
    // about the unknown option.
    optind = 0;
    opterr = 0;
    std::string others;
    const DbtoolLogon got =
        dbtool_options(static_cast<int>(words.size()), argv.data(), c.optstring, c.logon, [&](int opt) {
          others += static_cast<char>(opt);
          others += "=" + std::string(optarg ? optarg : "") + " ";
        });
    const std::string where = c.optstring;
    EXPECT_EQ(got.user, c.expected.user) << where;
    EXPECT_EQ(got.password, c.expected.password) << where;
    EXPECT_EQ(got.host, c.expected.host) << where;
    EXPECT_EQ(got.service, c.expected.service) << where;
    EXPECT_EQ(got.flags, c.expected.flags) << where;
    EXPECT_EQ(others, c.others) << where;
    // After parsing, optind must point at the last word, the database operand.
    EXPECT_EQ(words[static_cast<size_t>(optind)], words.back()) << where;
  }
  unsetenv("LOGNAME");
}

// LOGNAME is preferred, then USER; with neither set the result is an empty string, not null.
TEST(Dbtool, DefaultUserFromLognameThenUser) {
  setenv("LOGNAME", "ln", 1);
  setenv("USER", "us", 1);
  EXPECT_STREQ(dbtool_default_user(), "ln");
  unsetenv("LOGNAME");
  EXPECT_STREQ(dbtool_default_user(), "us");
  unsetenv("USER");
  EXPECT_STREQ(dbtool_default_user(), "");
}

}  // namespace
