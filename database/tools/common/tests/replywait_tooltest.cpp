// The reading tools against a server that stops answering: a call whose
// reply never begins ends at the reply limit (VARNICA_DB_REPLY_TIMEOUT) with
// its status text and exit code 1, and a tool whose last reply failed (the
// close of a query or of the database, left unanswered or lost with the
// connection) says so and ends with 1 as at any other error.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "database/client/client.h"
#include "tests/peers/dbserver/compiled.h"
#include "tests/peers/dbserver/launch.h"
#include "testsupport.h"

namespace {

using dbserver_test::StandIn;

struct ToolCase {
  const char* tool;
  bool by_server;  // catspill names the server, not a database
};

const ToolCase kTools[] = {
    {"drainbase", false}, {"probebase", false}, {"layoutdump", false}, {"relmap", false}, {"catspill", true},
};

class ReplyWait : public ::testing::Test {
 protected:
  vtest::RunResult run(const ToolCase& t, const StandIn& server, const std::string& database) {
    vtest::RunOptions options = vtest::in_folder(dir_.path());
    options.env["LOGNAME"] = "tester";
    options.env[IDB_ENV_REPLY_TIMEOUT] = "1";
    std::vector<std::string> args;
    if (t.by_server)
      args = {"-h", "127.0.0.1", "-s", server.service()};
    else
      args = {dbserver_test::db_operand(server, database)};
    return vtest::run(t.tool, args, options);
  }
  vtest::TempDir dir_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(ReplyWait, AReplyThatNeverBeginsEndsEveryToolAtTheLimit) {
  for (const ToolCase& t : kTools) {
    SCOPED_TRACE(t.tool);
    StandIn server({"--fault", "silent-after-logon"});
    const auto start = std::chrono::steady_clock::now();
    vtest::RunResult r = run(t, server, "SHOP");
    // One second is the limit (the report says so); without it the tool
    // waited until killed.
    EXPECT_GE(seconds_since(start), 1.0);
    EXPECT_LT(seconds_since(start), vtest::kEventWaitMs / 1000.0);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("no reply from server 127.0.0.1:" + server.service() + " within 1 seconds"), std::string::npos)
        << r.err;
    // catspill prints no status line after a failed select, only what the
    // library traced (as for a table the catalog refuses).
    if (!t.by_server) {
      EXPECT_NE(r.err.find("Problem during receive"), std::string::npos) << r.err;
    }
  }
}

// The last reply of a run fails: the close of the query (catspill) or of
// the database at the end (relmap, which leaves it to the library's end).
// The failure is printed and the run ends with 1, not 0.
TEST_F(ReplyWait, AFailedLastReplyEndsWithOne) {
  struct Case {
    ToolCase tool;
    const char* silent;  // the request left unanswered
    std::vector<std::string> extra;
  };
  const std::string root = dbserver_test::small_root_file(dir_);
  const Case cases[] = {
      {{"catspill", true}, "4/43=silent", {"-t", "30"}},
      {{"relmap", false}, "3/2=silent", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool.tool);
    StandIn server({"--root-file", root, "--refuse", c.silent});
    vtest::RunOptions options = vtest::in_folder(dir_.path());
    options.env["LOGNAME"] = "tester";
    // Long enough for every reply before the silent one, on a busy machine too.
    options.env[IDB_ENV_REPLY_TIMEOUT] = "3";
    std::vector<std::string> args = c.extra;
    if (c.tool.by_server) {
      args.insert(args.end(), {"-h", "127.0.0.1", "-s", server.service()});
    } else {
      args.push_back(dbserver_test::db_operand(server, "SHOP"));
    }
    vtest::RunResult r = vtest::run(c.tool.tool, args, options);
    EXPECT_FALSE(r.out.empty());
    EXPECT_NE(r.err.find("no reply from server"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 1) << r.err;
  }
}

// The connection reset as the tool closes its database (or, in catspill,
// its last query) at the end, after its work: the failure is reported as a
// failed call is, with the step and the status text, and the run ends with
// 1; drainbase's export is whole all the same.
TEST_F(ReplyWait, ALastReplyLostWithTheConnectionIsSaid) {
  struct Case {
    ToolCase tool;
    std::vector<std::string> extra;
    std::vector<std::string> fault;
    const char* said;
  };
  const std::vector<std::string> at_close = {"--fault", "reset-at-database-close"};
  const char* const closing =
      "Fatal error #-700 while closing database\nSecondary status = -6\n"
      "DBCLOSE(1): REMOTE: Problem during receive [-700:-6]\n";
  const Case cases[] = {
      {{"drainbase", false}, {"-s", "all.exp"}, at_close, closing},
      {{"probebase", false}, {}, at_close, closing},
      {{"relmap", false}, {}, at_close, closing},
      {{"layoutdump", false}, {}, at_close, closing},
      {{"catspill", true}, {"-t", "30"}, {"--refuse", "4/43=reset"}, "catspill: REMOTE: Problem during receive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool.tool);
    StandIn server(c.fault);
    ASSERT_EQ(dbserver_test::compile_schema(server, dbserver_test::client_fixture("shop.schema")).exit_code, 0);
    ASSERT_EQ(vtest::run("forgeset", {dbserver_test::db_operand(server, "SHOP")}, {}).exit_code, 0);
    vtest::RunOptions options = vtest::in_folder(dir_.path());
    options.env["LOGNAME"] = "tester";
    std::vector<std::string> args = c.extra;
    if (c.tool.by_server)
      args.insert(args.end(), {"-h", "127.0.0.1", "-s", server.service()});
    else
      args.push_back(dbserver_test::db_operand(server, "SHOP"));
    vtest::RunResult r = vtest::run(c.tool.tool, args, options);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    if (c.extra.size() == 2 && c.extra[1] == "all.exp") {
      EXPECT_EQ(vtest::read_file(dir_.file("all.exp")).rfind("# DATABASE = SHOP\n", 0), 0u);
    } else {
      EXPECT_FALSE(r.out.empty());
    }
  }
}

}  // namespace
