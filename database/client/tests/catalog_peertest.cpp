// Catalog calls and transactions against the stand-in database server: every
// call in both byte orders, and transactions that span two servers (nested
// commits, the rollback modes, the nesting limit, the replay on a server
// attached inside a transaction, and a refused pre-commit).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/client/catalog.h"
#include "database/client/client.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/client/transaction.h"
#include "database/client/tests/libraryenv.h"
#include "tests/peers/dbserver/launch.h"
#include "tests/peers/dbserver/refcrypto.h"
#include "testsupport.h"

namespace {

using dbserver_test::StandIn;

// Fixture shared by every test here: SetUp routes the library's trace output into trace.txt in a
// per-test temporary directory, and TearDown ends the library, so neither the client context nor
// the trace redirection carries over into the next test.
class CatalogPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    trace_path_ = dir_.file("trace.txt");
    // Tests raise the trace detail later with debug_parse_flags and read the text back through
    // trace().
    debug_init("*0", std::fopen(trace_path_.c_str(), "w"));
  }
  void TearDown() override {
    // idb__exit runs while the trace still goes to the test's file, so anything traced during
    // shutdown lands there and not on stderr.
    idb__exit();
    debug_set_stream(stderr);
  }
  std::string trace() {
    // The file is written through a buffered FILE, so the stream must be flushed before reading or
    // recent lines could be missing from the searches.
    std::fflush(debug_stream());
    return vtest::read_file(trace_path_);
  }
  // Returns the server id: above 0 on success; tests here also see 0 (server refused for
  // capability) and -1 (attach failed).
  static int open(const StandIn& s) { return SysCat_open("127.0.0.1", s.service().c_str()); }
  // Rows of a table, or -1 when the select failed.
  static long rows(int server, int db, uint32_t table) {
    SysCatResultSet* rs = SysCat_select(server, db, table, SysSelect_ALL);
    if (!rs) return -1;
    long n = rs->row_count;
    // A close failure is reported without ending the test; the count comes from row_count, so no
    // row is fetched.
    EXPECT_EQ(0, SysCat_close_query(rs));
    return n;
  }
  static int add_user(int server, const char* name) {
    // The uid is passed as 0 and filled in by the call; there is no password and the flags are 4.
    SysCatUser u = {0, name, nullptr, 4};
    return SysCat_add_user(server, &u);
  }
  // Checks both halves of the last status, e.g. (S_SYSCAT, 0x0802) after a lookup that found
  // nothing.
  static void expect_last(int code, int secondary) {
    EXPECT_EQ(code, idb__last_status().code);
    EXPECT_EQ(secondary, idb__last_status().secondary);
  }
  vtest::TempDir dir_;
  std::string trace_path_;
};

class CatalogCalls : public CatalogPeer, public ::testing::WithParamInterface<const char*> {};

// Steps build on each other: every id asserted (uid 1 and 2, dbid 1, collate 1, gid 2, colid 1,
// idxid 1, tableid 1) relies on the adds coming in this order on a fresh server, so inserting or
// reordering an add changes them.
TEST_P(CatalogCalls, EveryCallReadsBackWhatItWrote) {
  StandIn server({"--byte-order", GetParam()});
  int s = open(server);
  ASSERT_GT(s, 0);

  // Users: a digest password, none, a duplicate name without case.
  const unsigned char digest[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xff};
  SysCatBlock pw = {16, digest};
  SysCatUser alice = {0, "alice", &pw, 4};
  ASSERT_EQ(0, SysCat_add_user(s, &alice));
  EXPECT_EQ(1u, alice.uid);
  SysCatUser bob = {0, "bob", nullptr, 4};
  ASSERT_EQ(0, SysCat_add_user(s, &bob));
  EXPECT_EQ(2u, bob.uid);
  SysCatUser dup = {0, "ALICE", nullptr, 4};
  // "ALICE" differs from "alice" only in case and is refused, so user names match without case; a
  // duplicate leaves secondary 0x0801.
  EXPECT_EQ(-1, SysCat_add_user(s, &dup));
  expect_last(S_SYSCAT, 0x0801);

  // Each lookup returns one record that the caller releases with std::free; got->password is never
  // freed on its own.
  SysCatUser* got = SysCat_get_user_by_id(s, 1);
  ASSERT_NE(nullptr, got);
  EXPECT_STREQ("alice", got->name);
  ASSERT_NE(nullptr, got->password);
  ASSERT_EQ(16u, got->password->length);
  EXPECT_EQ(0, std::memcmp(digest, got->password->bytes, 16));
  EXPECT_EQ(4, got->flags);
  std::free(got);
  // "BOB" finds "bob" (uid 2), and a user added with a null password reads back with a null
  // password pointer, not an empty block.
  got = SysCat_get_user_by_name(s, "BOB");
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(2u, got->uid);
  EXPECT_EQ(nullptr, got->password);
  std::free(got);

  // The whole caller-held record is sent; only the flags change, from 4 to 7, and the lookup by
  // name shows the new value.
  bob.flags = 7;
  EXPECT_EQ(0, SysCat_upd_user(s, &bob));
  got = SysCat_get_user_by_name(s, "bob");
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(7, got->flags);
  std::free(got);
  // After the delete the name lookup returns null with the same not-found secondary, 0x0802, used
  // for the unknown database below.
  EXPECT_EQ(0, SysCat_del_user(s, &bob));
  EXPECT_EQ(nullptr, SysCat_get_user_by_name(s, "bob"));
  expect_last(S_SYSCAT, 0x0802);

  // Databases and collating sequences.
  SysCatDb db = {0, "SHOP", 4, 0, 0};
  ASSERT_EQ(0, SysCat_add_db(s, &db));
  EXPECT_EQ(1u, db.dbid);
  // The database added as "SHOP" opens as "shop"; h is the handle passed to every per-database
  // call below.
  int h = SysCat_open_db_by_name(s, "shop", 0, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(-1, SysCat_open_db_by_name(s, "nowhere", 0, 0));
  expect_last(S_SYSCAT, 0x0802);

  unsigned char bytes[256];
  // The map holds 255-i at position i, so bytes[0] is 255 and bytes[255] is 0; all 256 bytes must
  // come back unchanged.
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(255 - i);
  SysCatBlock map = {256, bytes};
  SysCatCollate coll = {0, "reverse", SysCollate_BYTEMAP, 0, 0, &map};
  ASSERT_EQ(0, SysCat_add_collate(s, &coll));
  EXPECT_EQ(1u, coll.id);
  // Three different lookups (by name in another case, by id, and the client form by id) must each
  // return the full record; each is a separate allocation freed inside the loop.
  for (SysCatCollate* c : {SysCat_get_collate_by_name(s, "REVERSE"), SysCat_get_collate_by_id(s, 1),
                           SysCat_get_client_collate_by_id(s, 1)}) {
    ASSERT_NE(nullptr, c);
    EXPECT_STREQ("reverse", c->name);
    ASSERT_NE(nullptr, c->map);
    ASSERT_EQ(256u, c->map->length);
    EXPECT_EQ(0, std::memcmp(bytes, c->map->bytes, 256));
    std::free(c);
  }

  // Groups, members and privileges of the database.
  SysCatGroup grp = {0, "clerks", 0};
  ASSERT_EQ(0, SysCat_add_group(s, h, &grp));
  // The first group added here gets gid 2, and members and privileges below refer to it by that
  // number.
  EXPECT_EQ(2u, grp.gid);
  SysCatGroup* g = SysCat_get_group_by_id(s, h, 2);
  ASSERT_NE(nullptr, g);
  EXPECT_STREQ("clerks", g->name);
  std::free(g);
  grp.flags = 1;
  EXPECT_EQ(0, SysCat_upd_group(s, h, &grp));
  // Member pair is user 1 (alice) and group 2; adding the same pair again is refused with the
  // duplicate secondary 0x0801.
  SysCatMember memb = {1, 2};
  EXPECT_EQ(0, SysCat_add_member(s, h, &memb));
  EXPECT_EQ(-1, SysCat_add_member(s, h, &memb));
  expect_last(S_SYSCAT, 0x0801);
  SysCatPrivilege priv = {2, 1, SysPriv_READ | SysPriv_WRITE};
  EXPECT_EQ(0, SysCat_add_privilege(s, h, &priv));
  // Each table holds exactly the one row just added.
  EXPECT_EQ(1, rows(s, h, SysMember_ID));
  EXPECT_EQ(1, rows(s, h, SysPrivilege_ID));
  // Deletes run member, privilege, then group; afterwards the group table is empty.
  EXPECT_EQ(0, SysCat_del_member(s, h, &memb));
  EXPECT_EQ(0, SysCat_del_privilege(s, h, &priv));
  EXPECT_EQ(0, SysCat_del_group(s, h, &grp));
  EXPECT_EQ(0, rows(s, h, SysGroup_ID));

  // The description of a table.
  SysCatColumn col = {0, 0, "ITEM", 7, 0, 1, 0, 0};
  ASSERT_EQ(0, SysCat_add_column(s, h, &col));
  EXPECT_EQ(1u, col.colid);
  SysCatIndex ind = {0, 0, "BYITEM", 0, 2, 1, 0};
  ASSERT_EQ(0, SysCat_add_index(s, h, &ind));
  EXPECT_EQ(1u, ind.idxid);
  SysCatIndexSeg seg = {1, 1, 1, 4, 0};
  EXPECT_EQ(0, SysCat_add_indexseg(s, h, &seg));
  SysCatTable tbl = {0, 0, "ORDERS", 1, SysTable_MASTER, 1, 0, 1, 0};
  ASSERT_EQ(0, SysCat_add_table(s, h, &tbl));
  EXPECT_EQ(1u, tbl.tableid);
  // These link records refer to the ids 1 returned by the column, index and table adds above.
  SysCatTableColumn tc = {1, 1, 1, 1};
  EXPECT_EQ(0, SysCat_add_tablecolumn(s, h, &tc));
  SysCatTablePath tp = {1, 1, 1, 1, 1, 1, 0};
  EXPECT_EQ(0, SysCat_add_tablepath(s, h, &tp));
  SysCatTableIndex ti = {1, 1, 1, 0};
  EXPECT_EQ(0, SysCat_add_tableindex(s, h, &ti));

  // A query: the table column row with its 16-bit key flag.
  SysCatResultSet* rs = SysCat_select(s, h, SysTableColumn_ID, SysSelect_ALL);
  ASSERT_NE(nullptr, rs);
  EXPECT_STREQ("SYSTABCOLUMN", rs->table_name);
  ASSERT_EQ(4u, rs->col_count);
  EXPECT_EQ(1u, rs->row_count);
  EXPECT_STREQ("key", rs->cols[3].col_name);
  EXPECT_EQ(SysCol_INT16, rs->cols[3].col_type);
  // A fetched row is one allocation freed by the caller; values are raw column bytes, copied with
  // memcpy into typed integers, and the first value must sit on a 4-byte boundary.
  SysCatRow* row = SysCat_fetch(rs);
  ASSERT_NE(nullptr, row);
  ASSERT_EQ(4u, row->col_count);
  int32_t tableid = 0;
  std::memcpy(&tableid, row->values[0].value, 4);
  EXPECT_EQ(1, tableid);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(row->values[0].value) % 4);
  int16_t key = 0;
  std::memcpy(&key, row->values[3].value, 2);
  EXPECT_EQ(1, key);
  std::free(row);
  // The end of the rows shows as a null fetch with secondary 0x0805.
  EXPECT_EQ(nullptr, SysCat_fetch(rs));
  expect_last(S_SYSCAT, 0x0805);
  EXPECT_EQ(0, SysCat_close_query(rs));

  // The node-level user table: a NULL password and the values after it.
  SysCatUser carol = {0, "carol", nullptr, 4};
  ASSERT_EQ(0, SysCat_add_user(s, &carol));
  rs = SysCat_select(s, 0, SysUser_NODEID, SysSelect_ALL);
  ASSERT_NE(nullptr, rs);
  EXPECT_EQ(2u, rs->row_count);
  std::free(SysCat_fetch(rs));
  row = SysCat_fetch(rs);
  ASSERT_NE(nullptr, row);
  EXPECT_STREQ("carol", reinterpret_cast<const char*>(row->values[1].value));
  // A NULL password column comes back as a null pointer with length 0, and the column after it
  // still has its 4 bytes, so later values are not shifted.
  EXPECT_EQ(nullptr, row->values[2].value);
  EXPECT_EQ(0u, row->values[2].length);
  ASSERT_EQ(4u, row->values[3].length);
  std::free(row);
  EXPECT_EQ(0, SysCat_close_query(rs));

  // Table id 99 is not known: null with secondary 0x0806.
  EXPECT_EQ(nullptr, SysCat_select(s, h, 99, SysSelect_ALL));
  expect_last(S_SYSCAT, 0x0806);
  // A second close of the same handle fails with 0x0803; a second close of the server fails as an
  // unknown server id, so the first close removed its entry.
  EXPECT_EQ(0, SysCat_close_db(s, h));
  EXPECT_EQ(-1, SysCat_close_db(s, h));
  expect_last(S_SYSCAT, 0x0803);
  EXPECT_EQ(0, SysCat_close(s));
  EXPECT_EQ(-1, SysCat_close(s));
  expect_last(S_REMOTE, REMOTE_SERVER_ID);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CatalogCalls, ::testing::Values("1234", "4321"));

TEST_F(CatalogPeer, UserWithoutPasswordGoesAsAnEmptyBlock) {
  StandIn server({"--byte-order", "4321"});
  int s = open(server);
  ASSERT_GT(s, 0);
  ASSERT_EQ(0, add_user(s, "al"));
  // header (after the logon), uid 0, "al", align 4, an object of 4 bytes
  // holding a zero length word, flags 4
  std::vector<std::string> frames = server.received();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(
      "000200040008"
      "00000000"
      "0003616c00"
      "00"
      "00000004"
      "00000000"
      "00000004",
      frames.back());
}

TEST_F(CatalogPeer, RefusalsAndLocalChecksFollowTheFailureTable) {
  StandIn server;
  int s = open(server);
  ASSERT_GT(s, 0);
  // Raised trace detail makes the failure lines checked at the end get written; each following
  // call fails in a different way: a local check, a server refusal, an unknown server id and an
  // unknown filter.
  debug_parse_flags("P2I2");
  // Counted before the bad collate so the equality below proves the call was refused before
  // sending.
  size_t frames = server.received().size();
  SysCatCollate bad = {0, "x", 1, 0, 0, nullptr};
  EXPECT_EQ(-1, SysCat_add_collate(s, &bad));
  expect_last(S_BAD, 0);
  EXPECT_EQ(frames, server.received().size());  // nothing was sent
  EXPECT_EQ(nullptr, SysCat_get_user_by_name(s, "nobody"));
  expect_last(S_SYSCAT, 0x0802);
  // Only one server is open, so s + 5 names no server.
  EXPECT_EQ(-1, add_user(s + 5, "x"));
  expect_last(S_REMOTE, REMOTE_SERVER_ID);
  EXPECT_EQ(nullptr, SysCat_select(s, 0, SysUser_NODEID, 3));
  std::string t = trace();
  EXPECT_NE(std::string::npos, t.find("SysCat__pack_collate(id=0) failed: unknown type 1"));
  EXPECT_NE(std::string::npos, t.find("System catalog failure: user not found"));
  // 2050 is 0x0802, the user-not-found secondary, printed in decimal.
  EXPECT_NE(std::string::npos, t.find("S_SYSCAT (-805,2050), file"));
  EXPECT_NE(std::string::npos, t.find("SysCat_add_user() failed: unknown server_id"));
  EXPECT_NE(std::string::npos, t.find(" db_hndl = NULL"));
  EXPECT_NE(std::string::npos, t.find(" filter_id = ** unknown **"));
}

TEST_F(CatalogPeer, OpenWithoutCatalogCapabilityLeavesNoEntry) {
  StandIn server({"--capabilities", "2a"});
  // The open returns 0, not -1; the client context exists but holds no server entry, so nothing is
  // left to close.
  EXPECT_EQ(0, open(server));
  expect_last(S_REMOTE, REMOTE_CAPABILITY);
  ClientContext* c = idb__get_client(0);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(nullptr, idb__first_server(c));
}

// ---- transactions ----

class TwoServers : public CatalogPeer {
 protected:
  // a_ is always opened first; tests rely on that order, since the server opened second is asked
  // first.
  void start(const std::vector<std::string>& first_options = {}, const std::vector<std::string>& second_options = {}) {
    a_ = std::make_unique<StandIn>(first_options);
    b_ = std::make_unique<StandIn>(second_options);
    sa_ = open(*a_);
    sb_ = open(*b_);
    ASSERT_GT(sa_, 0);
    ASSERT_GT(sb_, 0);
  }
  // Only valid once an open has created the client context.
  int level() { return idb__get_client(0)->tx_level; }
  // A server attached inside two open levels refuses to replay the second
  // (status -36): its attach fails with that status, the whole last status.
  void AttachWhileTheReplayIsRefused() {
    a_ = std::make_unique<StandIn>();
    // The refusal spec is passed to b_ unchanged; both begins run before b_ is opened, so what b_
    // refuses is the replay, not a begin of its own.
    b_ = std::make_unique<StandIn>(std::vector<std::string>{"--refuse", "3/15@2=-36"});
    sa_ = open(*a_);
    ASSERT_GT(sa_, 0);
    ASSERT_EQ(0, idb_begin("one", 1, st_));
    ASSERT_EQ(0, idb_begin("two", 1, st_));
    // An attach refused during replay returns -1, unlike the capability refusal, which returns 0.
    EXPECT_EQ(-1, open(*b_));
    expect_last(-36, 0);
  }
  static size_t count(const std::string& log, const std::string& what) {
    size_t n = 0;
    // Matches may overlap because the search restarts one past the last hit: counting "aa" in
    // "aaa" gives 2.
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  std::unique_ptr<StandIn> a_, b_;
  int sa_ = 0, sb_ = 0;
  // One status array shared by every call of a test; each call rewrites it, so checks read it
  // right after the call they concern.
  StatusArray st_ = {};
};

TEST_F(TwoServers, NestedCommitClosesInnerLevelAtOnceAndTopLevelInTwoPhases) {
  start();
  ASSERT_EQ(0, idb_begin("outer", 1, st_));
  // Word 1 is the new transaction id; the first one is 10, one past the context's starting
  // tx_counter of 9.
  EXPECT_EQ(10, st_[1]);
  ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
  ASSERT_EQ(0, add_user(sa_, "ann"));
  ASSERT_EQ(0, add_user(sb_, "ben"));
  // The inner commit only moves the level from 2 to 1: each server gets a pre-commit with levels=2
  // and no commit.
  ASSERT_EQ(0, idb_commit(1, st_));
  EXPECT_EQ(1, level());
  for (auto* s : {a_.get(), b_.get()}) {
    EXPECT_EQ(1u, count(s->log(), "pre-commit mode=1 levels=2 status=0"));
    EXPECT_EQ(0u, count(s->log(), "commit status="));
  }
  // The top-level commit sends each server a pre-commit with levels=1 and then a commit; word 5
  // becomes 423, the commit call.
  ASSERT_EQ(0, idb_commit(1, st_));
  EXPECT_EQ(0, level());
  EXPECT_EQ(423, st_[5]);
  for (auto* s : {a_.get(), b_.get()}) {
    EXPECT_EQ(1u, count(s->log(), "pre-commit mode=1 levels=1 status=0"));
    EXPECT_EQ(1u, count(s->log(), ": commit status=0"));
  }
  EXPECT_EQ(1, rows(sa_, 0, SysUser_NODEID));
  EXPECT_EQ(1, rows(sb_, 0, SysUser_NODEID));
}

TEST_F(TwoServers, RollbackModesTakeBackTheirLevels) {
  struct Case {
    int mode;
    int target;  // level whose id mode 2 names
    int left;    // levels open afterwards
    long users;  // users left on each server
  };
  // Worked cases with three levels open and one user per level on each server: mode 1 takes back
  // only the innermost (2 levels, 2 users left); mode 2 naming level 1 takes back everything;
  // naming level 2 leaves 1; mode 3 takes back all.
  const Case cases[] = {{1, 0, 2, 2}, {2, 1, 0, 0}, {2, 2, 1, 1}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " target " + std::to_string(c.target));
    // Each case gets fresh servers; the rollback and idb__exit at the end of the loop leave no
    // level or context for the next case.
    start();
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
      ASSERT_EQ(0, add_user(sa_, ("a" + std::to_string(k)).c_str()));
      ASSERT_EQ(0, add_user(sb_, ("b" + std::to_string(k)).c_str()));
    }
    // Mode 2 gets the id the client recorded for that level (tx_ids[target - 1]); the other modes
    // send 0.
    uint32_t id = c.target ? static_cast<uint32_t>(idb__get_client(0)->tx_ids[c.target - 1]) : 0;
    ASSERT_EQ(0, idb_rollback(id, c.mode, st_));
    EXPECT_EQ(c.left, level());
    EXPECT_EQ(c.users, rows(sa_, 0, SysUser_NODEID));
    EXPECT_EQ(c.users, rows(sb_, 0, SysUser_NODEID));
    if (c.mode == 2 && c.target == 1) {
      EXPECT_EQ(1u, count(a_->log(), "rollback mode=2 levels=3 id=" + std::to_string(id) + " status=0"));
    }
    idb_rollback(0, 3, st_);
    idb__exit();
  }
}

TEST_F(TwoServers, TwentyFirstBeginIsRefusedWithoutAServer) {
  start();
  // Twenty levels open; the twenty-first begin fails with word 0 set to 32, the level stays 20,
  // and a_ logged only 20 begins, so the limit is checked before any request goes out.
  for (int k = 0; k < 20; ++k) ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
  EXPECT_EQ(-1, idb_begin(nullptr, 1, st_));
  EXPECT_EQ(32, st_[0]);
  EXPECT_EQ(20, level());
  EXPECT_EQ(20u, count(a_->log(), ": begin level="));
  EXPECT_EQ(0, idb_rollback(0, 3, st_));
  EXPECT_EQ(0, level());
}

TEST_F(TwoServers, ServerAttachedInsideTransactionReplaysOpenLevels) {
  a_ = std::make_unique<StandIn>();
  b_ = std::make_unique<StandIn>();
  sa_ = open(*a_);
  ASSERT_GT(sa_, 0);
  ASSERT_EQ(0, idb_begin("one", 1, st_));
  ASSERT_EQ(0, idb_begin("two", 1, st_));
  // b_ is attached at level 2; its log must show both levels replayed with ids 10 and 11 and empty
  // comments, even though the begins carried "one" and "two".
  sb_ = open(*b_);
  ASSERT_GT(sb_, 0);
  std::string log = b_->log();
  EXPECT_NE(std::string::npos, log.find("begin level=0 id=10 comment=\"\" status=0"));
  EXPECT_NE(std::string::npos, log.find("begin level=1 id=11 comment=\"\" status=0"));
  ASSERT_EQ(0, add_user(sb_, "late"));
  // The user added on b_ belongs to the inner level; rolling that level back and committing the
  // outer one leaves b_ with no users.
  ASSERT_EQ(0, idb_rollback(0, 1, st_));
  ASSERT_EQ(0, idb_commit(1, st_));
  EXPECT_EQ(0, rows(sb_, 0, SysUser_NODEID));
}

TEST_F(TwoServers, ServerWhoseReplayFailsLeavesTheTransaction) {
  // The second server refuses the second level of the replay: it takes the
  // first back, the attach fails with its status, and the transaction goes
  // on with the first server alone.
  ASSERT_NO_FATAL_FAILURE(AttachWhileTheReplayIsRefused());
  EXPECT_EQ(2, level());
  // Only b_ saw the refused replay; the mode-3 rollback there takes back the one replayed level it
  // had accepted.
  EXPECT_EQ(1u, count(b_->log(), "rollback mode=3 levels=1 id=0 status=0"));
  ASSERT_EQ(0, add_user(sa_, "ann"));
  // With a_ as the only participant, the two-level commit goes as one pre-commit with mode 12, and
  // b_ gets none.
  ASSERT_EQ(0, idb_commit(2, st_));
  EXPECT_EQ(0, level());
  EXPECT_EQ(0u, count(b_->log(), "pre-commit"));
  EXPECT_EQ(1u, count(a_->log(), "pre-commit mode=12 levels=2 status=0"));
  EXPECT_EQ(1, rows(sa_, 0, SysUser_NODEID));
}

// The refused replay's status is the whole last status, also after an
// earlier failure that left a secondary (a server without the catalog
// capability): the two cases above in one process, in this order.
TEST_F(TwoServers, RefusedReplayAfterACapabilityFailureKeepsNoOldSecondary) {
  StandIn plain({"--capabilities", "2a"});
  EXPECT_EQ(0, open(plain));
  expect_last(S_REMOTE, REMOTE_CAPABILITY);
  ASSERT_NO_FATAL_FAILURE(AttachWhileTheReplayIsRefused());
  char text[IDB_STATUS_TEXT_MAX];
  // The text must be exactly the code with nothing after it, showing that the secondary left by
  // the capability failure is not kept.
  idb__last_status_text(text, 0, nullptr);
  EXPECT_STREQ(text, "Unknown status code [-36]");
  // Clears both open levels before TearDown.
  EXPECT_EQ(0, idb_rollback(0, 3, st_));
}

TEST_F(TwoServers, RefusedPreCommitLeavesBothCatalogsAsBefore) {
  // The server opened first is asked second.
  start({"--refuse", "3/17=-35"});
  ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
  ASSERT_EQ(0, add_user(sa_, "ann"));
  ASSERT_EQ(0, add_user(sb_, "ben"));
  // The commit fails with the refusal's status, the level drops to 0, and b_, asked first, also
  // ends without its user.
  EXPECT_EQ(-35, idb_commit(1, st_));
  EXPECT_EQ(-35, st_[0]);
  EXPECT_EQ(0, level());
  EXPECT_EQ(0, rows(sa_, 0, SysUser_NODEID));
  EXPECT_EQ(0, rows(sb_, 0, SysUser_NODEID));
  // Both servers are at level 0 again: a new transaction runs everywhere.
  ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
  ASSERT_EQ(0, add_user(sb_, "ben"));
  ASSERT_EQ(0, idb_commit(1, st_));
  EXPECT_EQ(1, rows(sb_, 0, SysUser_NODEID));
}

TEST_F(TwoServers, RefusedBeginOpensNoLevelAnywhere) {
  start({"--refuse", "3/15@2=-36"});
  ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
  // The refused second begin leaves the level at 1; the outer level still commits normally below.
  EXPECT_EQ(-36, idb_begin(nullptr, 1, st_));
  EXPECT_EQ(-36, st_[0]);
  EXPECT_EQ(1, level());
  // The server asked first took the level back.
  EXPECT_EQ(1u, count(b_->log(), "rollback mode=1 levels=2"));
  EXPECT_EQ(0, idb_commit(1, st_));
  EXPECT_EQ(0, level());
}

TEST_F(TwoServers, RefusedRollbackStillClosesTheLevelEverywhere) {
  start({"--refuse", "3/16=-37"});
  ASSERT_EQ(0, idb_begin(nullptr, 1, st_));
  ASSERT_EQ(0, add_user(sb_, "ben"));
  // The refused rollback still reports its status, yet the level goes to 0 and b_'s user is gone.
  EXPECT_EQ(-37, idb_rollback(0, 1, st_));
  EXPECT_EQ(-37, st_[0]);
  EXPECT_EQ(0, level());
  EXPECT_EQ(0, rows(sb_, 0, SysUser_NODEID));
}

TEST_F(CatalogPeer, SingleServerCommitsInOneRequest) {
  StandIn server;
  int s = open(server);
  ASSERT_GT(s, 0);
  StatusArray st = {};
  ASSERT_EQ(0, idb_begin(nullptr, 1, st));
  ASSERT_EQ(0, add_user(s, "solo"));
  ASSERT_EQ(0, idb_commit(1, st));
  // With one server the top-level commit is one pre-commit with mode 12 and no separate commit.
  EXPECT_NE(std::string::npos, server.log().find("pre-commit mode=12 levels=1 status=0"));
  EXPECT_EQ(std::string::npos, server.log().find(": commit status"));
  EXPECT_EQ(1, rows(s, 0, SysUser_NODEID));
}

TEST_F(CatalogPeer, HexDumpsShowNoPasswordDigest) {
  // Sent user records show their digest as "x" bytes; replies that carry
  // one (user records, rows of the user table) only their length.
  StandIn server;
  int s = open(server);
  ASSERT_GT(s, 0);
  debug_parse_flags("X3");
  unsigned char digest[16];
  // Digest bytes run 0xa1 to 0xb0, so no pair of adjacent digest bytes may appear in the trace.
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(0xa1 + i);
  SysCatBlock pw = {16, digest};
  SysCatUser alice = {0, "alice", &pw, 4};
  ASSERT_EQ(0, SysCat_add_user(s, &alice));
  ASSERT_EQ(0, SysCat_upd_user(s, &alice));
  for (SysCatUser* got : {SysCat_get_user_by_id(s, 1), SysCat_get_user_by_name(s, "alice")}) {
    ASSERT_NE(nullptr, got);
    ASSERT_NE(nullptr, got->password);
    EXPECT_EQ(0, std::memcmp(digest, got->password->bytes, 16));
    std::free(got);
  }
  SysCatResultSet* rs = SysCat_select(s, 0, SysUser_NODEID, SysSelect_ALL);
  ASSERT_NE(nullptr, rs);
  SysCatRow* row = SysCat_fetch(rs);
  ASSERT_NE(nullptr, row);
  std::free(row);
  EXPECT_EQ(0, SysCat_close_query(rs));
  // Other replies are shown whole.
  EXPECT_EQ(0, rows(s, 0, 20));
  const std::string t = trace();
  for (const char* pair : {"a1 a2", "a5 a6", "a9 aa", "ad ae", "af b0"})
    EXPECT_EQ(std::string::npos, t.find(pair)) << pair;
  // 0x78 is ASCII 'x': sixteen of them stand for the 16 digest bytes of a sent user record.
  EXPECT_NE(std::string::npos, t.find("78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78"));
  EXPECT_NE(std::string::npos, t.find("bytes not shown (they hold password digests)"));
  // A reply without a digest is dumped in full after the tcp_recv line.
  EXPECT_NE(std::string::npos, t.find("tcp_recv\nbuffer contains"));
}

TEST_F(CatalogPeer, TransactionCallsTraceTheirSteps) {
  StandIn server;
  ASSERT_GT(open(server), 0);
  debug_parse_flags("P2");
  StatusArray st = {};
  ASSERT_EQ(0, idb_begin(nullptr, 1, st));
  ASSERT_EQ(0, idb_begin("inner", 1, st));
  ASSERT_EQ(0, idb_rollback(0, 1, st));
  ASSERT_EQ(0, idb_commit(2, st));
  std::string t = trace();
  size_t at = 0;
  for (const char* line : {"idb_begin()\n", " mode = 1\n", " tx_id = 10\n", " comment = NULL\n", " tx_lvl = 0\n",
                           "idb_begin() calling server ...\n", " server_id = ", " comment = \"inner\"\n",
                           "idb_rollback()\n", " tx_id = 11\n", " tx_lvl = 2\n", "idb_rollback() calling server ...\n",
                           " single-server top-level transaction, will be combined using mode = 12\n", "idb_commit()\n",
                           " mode = 12\n", " tx_lvl = 1\n", "idb_commit() calling server (pre-commit) ...\n"}) {
    // The search starts at the last hit, so the lines must appear in this order; a missing line
    // does not move the position.
    size_t found = t.find(line, at);
    EXPECT_NE(std::string::npos, found) << line;
    if (found != std::string::npos) at = found;
  }
  // The combined single-server commit has no second phase in the trace.
  EXPECT_EQ(std::string::npos, t.find("(final commit)"));
}

TEST_F(CatalogPeer, ConnectionClosedInsideTransactionTakesItsChangesBack) {
  StandIn server;
  int s = open(server);
  ASSERT_GT(s, 0);
  StatusArray st = {};
  ASSERT_EQ(0, idb_begin(nullptr, 1, st));
  ASSERT_EQ(0, add_user(s, "gone"));
  // The library ends inside an open transaction.
  idb__exit();
  // The server sees the close on the connection's own thread; the next
  // connection may be served before it.
  ASSERT_TRUE(server.wait_for_log("open levels at close"));
  s = open(server);
  ASSERT_GT(s, 0);
  // The reconnected client sees no user, so the closed connection's open level was taken back.
  EXPECT_EQ(0, rows(s, 0, SysUser_NODEID));
}

TEST_F(CatalogPeer, NoTransactionServerMovesOnlyTheLevel) {
  // Against this server, levels are kept only in the client: begins change word 2 (1, 2, then back
  // to 1 after rollback) and the log shows no begin.
  StandIn server({"--capabilities", "2c"});
  ASSERT_GT(open(server), 0);
  // Word 5 names the call that filled the array, none before it.
  StatusArray st = {};
  st[5] = 999;
  ASSERT_EQ(0, idb_begin("c", 1, st));
  EXPECT_EQ(10, st[1]);
  EXPECT_EQ(1, st[2]);
  EXPECT_EQ(421, st[5]);
  ASSERT_EQ(0, idb_begin("d", 1, st));
  EXPECT_EQ(0, idb_rollback(0, 1, st));
  EXPECT_EQ(1, st[2]);
  EXPECT_EQ(422, st[5]);
  EXPECT_EQ(0, idb_commit(1, st));
  EXPECT_EQ(423, st[5]);
  // With no level open, commit and rollback both fail with word 0 set to 33; a begin in mode 2
  // fails with -31.
  EXPECT_EQ(-1, idb_commit(1, st));
  EXPECT_EQ(33, st[0]);
  EXPECT_EQ(-1, idb_rollback(5, 1, st));
  EXPECT_EQ(33, st[0]);
  EXPECT_EQ(-1, idb_begin(nullptr, 2, st));
  EXPECT_EQ(-31, st[0]);
  EXPECT_EQ(std::string::npos, server.log().find("begin level"));
}

TEST_F(CatalogPeer, UserAddedAndCommittedLogsOnWithSrvknob) {
  std::string users = dir_.file("users");
  // The users file admits admin with password "root"; the logon must precede the open so the
  // connection uses it.
  vtest::write_file(users, "admin:" + refcrypto::md5_hex("root") + "\n");
  StandIn server({"--users", users});
  ASSERT_EQ(0, idb_logon("admin", "root"));
  int s = open(server);
  ASSERT_GT(s, 0);
  std::string md5 = refcrypto::md5_hex("pw");
  unsigned char digest[16];
  // Each pair of hex digits becomes one byte, e.g. "a1" gives 161, turning the 32-character text
  // into the 16-byte digest.
  for (size_t i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(std::stoi(md5.substr(2 * i, 2), nullptr, 16));
  SysCatBlock pw = {16, digest};
  StatusArray st = {};
  auto logon = [&](const char* user) {
    // Runs the srvknob tool as the given user with password "pw"; exit code 0 means the logon was
    // accepted, 1 that it was refused.
    return vtest::run("srvknob", {"-s", server.service(), "-u", user, "-p", "pw", "status"}).exit_code;
  };
  // Rolled back: gone from table 30, and refused at logon.
  ASSERT_EQ(0, idb_begin(nullptr, 1, st));
  SysCatUser temp = {0, "temp", &pw, 4};
  ASSERT_EQ(0, SysCat_add_user(s, &temp));
  ASSERT_EQ(0, idb_rollback(0, 1, st));
  // Only admin remains after the rollback.
  EXPECT_EQ(1, rows(s, 0, SysUser_NODEID));
  EXPECT_EQ(1, logon("temp"));
  // Committed: it logs on.
  ASSERT_EQ(0, idb_begin(nullptr, 1, st));
  ASSERT_EQ(0, SysCat_add_user(s, &temp));
  ASSERT_EQ(0, idb_commit(1, st));
  EXPECT_EQ(2, rows(s, 0, SysUser_NODEID));
  EXPECT_EQ(0, logon("temp"));
  // Without the CONNECT privilege it is refused.
  temp.flags = 0;
  ASSERT_EQ(0, SysCat_upd_user(s, &temp));
  EXPECT_EQ(1, logon("temp"));
}

}  // namespace
