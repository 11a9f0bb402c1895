// The client library against the stand-in database server: the greeting,
// logon and management call byte for byte in both byte orders and code sets,
// shared server entries, and every injected fault ending in its status.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/client/client.h"
#include "database/client/mgmt.h"
#include "database/client/status.h"
#include "database/client/trace.h"
#include "database/client/tests/libraryenv.h"
#include "tests/peers/dbserver/launch.h"
#include "tests/peers/dbserver/refcrypto.h"
#include "testsupport.h"

namespace {

using dbserver_test::StandIn;

// Expected wire bytes, as hex.
std::string u16(unsigned v, bool big) {
  // Two bytes in the chosen order; only the low 16 bits of v are kept. For v = 1234 (0x04d2), big
  // gives 04d2 and little gives d204.
  unsigned char b[2] = {static_cast<unsigned char>(big ? v >> 8 : v), static_cast<unsigned char>(big ? v : v >> 8)};
  return refcrypto::hex(b, 2);
}
// Hex of the bytes alone, with no length and no terminator.
std::string raw(const std::string& s) {
  return refcrypto::hex(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}
// A counted string as it goes on the wire: a 16-bit length that includes the terminating NUL, the
// bytes, then 00. For "alice" big-endian that is 0006, five bytes, 00.
std::string str(const std::string& s, bool big) {
  return u16(static_cast<unsigned>(s.size() + 1), big) + raw(s) + "00";
}

// The effective user's name, or empty when there is no passwd entry; the greeting carries it as
// its last string.
std::string owner() {
  struct passwd* pw = getpwuid(geteuid());
  return pw ? pw->pw_name : "";
}

// Formats the installed context's last status into a buffer of IDB_STATUS_TEXT_MAX bytes and
// returns a copy, so tests can compare it as a std::string.
std::string last_text() {
  char text[IDB_STATUS_TEXT_MAX];
  idb__last_status_text(text, sizeof text, nullptr);
  return text;
}

class ClientPeer : public ::testing::Test {
 protected:
  // Every test traces each flag at level 0 into its own file. It also gets a users file with a
  // single entry, alice with the MD5 hex of "secret", for servers started with --users.
  void SetUp() override {
    trace_path_ = dir_.file("trace.txt");
    debug_init("*0", std::fopen(trace_path_.c_str(), "w"));
    users_ = dir_.file("users");
    vtest::write_file(users_, "# name:md5\nalice:" + refcrypto::md5_hex("secret") + "\n");
  }
  void TearDown() override {
    idb__exit();
    debug_set_stream(stderr);
  }
  // Flushes first because lines may still sit in the stdio buffer of debug_stream().
  std::string trace() {
    std::fflush(debug_stream());
    return vtest::read_file(trace_path_);
  }
  vtest::TempDir dir_;
  std::string trace_path_, users_;
};

// byte_order and charset are handed to the server's options; big says in which order the expected
// logon and command frames are built.
struct Wire {
  const char* byte_order;
  const char* charset;
  bool big;
  std::string cafe;  // "café" as the server's code set holds it
};

class WireBytes : public ClientPeer, public ::testing::WithParamInterface<Wire> {};

// A logon and one echo command must produce exactly three frames at the server, checked byte for
// byte in the server's byte order and code set.
TEST_P(WireBytes, GreetingLogonAndManagementCall) {
  const Wire& w = GetParam();
  StandIn server(
      {"--byte-order", w.byte_order, "--charset", w.charset, "--challenge", "tea-for-two", "--users", users_});
  ASSERT_EQ(idb_logon("alice", "secret"), 0);
  int id = Mgmt_open("127.0.0.1", server.service().c_str());
  ASSERT_GT(id, 0) << last_text();
  const char* words[] = {"echo", "caf\xe9"};
  char* text = Mgmt_command(id, 2, words);
  ASSERT_NE(text, nullptr) << last_text();
  EXPECT_EQ(std::string(text), "caf\xe9\n");  // mapped back to the client's ISO 8859-1
  std::free(text);
  EXPECT_EQ(Mgmt_close(id), 0);

  // received() gives each frame the server got, as hex. Three frames means greeting, logon and
  // command, and nothing sent by Mgmt_close.
  std::vector<std::string> frames = server.received();
  ASSERT_EQ(frames.size(), 3u) << server.log();
  // The greeting is big-endian and unmapped whatever the server uses.
  EXPECT_EQ(frames[0],
            raw("YQ.DBSRV") + "0001" + "04d2" + str("WIN32", true) + str("ISO8859/1", true) + str(owner(), true));
  // Logon frame: the words 1, 3 and 14, then the user and the hex response computed from the
  // challenge and the password.
  EXPECT_EQ(frames[1], u16(1, w.big) + u16(3, w.big) + u16(14, w.big) + str("alice", w.big) +
                           str(refcrypto::logon_hex("tea-for-two", "secret"), w.big));
  // Command frame: the words 2, 6 and 1, then the word count 2 and each word as a counted string,
  // the second in the server's code set, e.g. c5 for ROMAN8.
  EXPECT_EQ(frames[2],
            u16(2, w.big) + u16(6, w.big) + u16(1, w.big) + u16(2, w.big) + str("echo", w.big) + str(w.cafe, w.big));
  EXPECT_NE(server.log().find("logon user=\"alice\" status=0"), std::string::npos);
  EXPECT_EQ(trace().find(") "), std::string::npos);  // no trace line at the default level
}

// The last case spells the code set in lower case and must still map.
INSTANTIATE_TEST_SUITE_P(OrdersAndCodeSets, WireBytes,
                         ::testing::Values(Wire{"1234", "ISO8859/1", false, "caf\xe9"},
                                           Wire{"4321", "ISO8859/1", true, "caf\xe9"},
                                           Wire{"1234", "ROMAN8", false, "caf\xc5"},
                                           Wire{"4321", "roman8", true, "caf\xc5"}),
                         [](const auto& param_info) {
                           // Names come from the order and from the fourth byte of cafe (e9 or
                           // not), giving LittleIso, BigIso, LittleRoman8 and BigRoman8.
                           return std::string(param_info.param.big ? "Big" : "Little") +
                                  (param_info.param.cafe[3] == '\xe9' ? "Iso" : "Roman8");
                         });

// Without idb_logon the first attach still sends a logon, with user and password both empty.
TEST_F(ClientPeer, FirstAttachWithoutLogonSendsEmptyUserAndPassword) {
  StandIn server({"--challenge", "x"});
  StatusArray status = {};
  ServerEntry* e = idb__attach_server("127.0.0.1", server.service().c_str(), status);
  ASSERT_NE(e, nullptr) << last_text();
  std::vector<std::string> frames = server.received();
  // Only greeting and logon arrive. With no --byte-order the logon is little-endian, and the empty
  // user is 010000: a length of 1, counting just its NUL.
  ASSERT_EQ(frames.size(), 2u);
  // The empty password is one block: seven zero bytes and the pad count 8.
  EXPECT_EQ(frames[1],
            "0100"
            "0300"
            "0e00"
            "010000" +
                str(refcrypto::logon_hex("x", ""), false));
  EXPECT_EQ(refcrypto::logon_hex("x", "").size(), 16u);
  idb__release_server(e);
}

// Entries are matched by host, ignoring case, and by service. Two attaches to a share one entry
// with refcount 2, while b gets a new one with a larger server_id. Only the first connection logs
// on, so b receives just the greeting.
TEST_F(ClientPeer, EntriesAreSharedByHostIgnoringCaseAndOnlyFirstAttachLogsOn) {
  StandIn a, b;
  ASSERT_EQ(idb_logon("alice", "secret"), 0);
  StatusArray status = {};
  ServerEntry* e1 = idb__attach_server("localhost", a.service().c_str(), status);
  ServerEntry* e2 = idb__attach_server("LOCALHOST", a.service().c_str(), status);
  ServerEntry* e3 = idb__attach_server("localhost", b.service().c_str(), status);
  ASSERT_TRUE(e1 && e2 && e3) << last_text();
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(e1->refcount, 2);
  EXPECT_NE(e3, e1);
  EXPECT_GT(e3->server_id, e1->server_id);
  EXPECT_NE(a.log().find("logon"), std::string::npos);
  EXPECT_EQ(b.log().find("logon"), std::string::npos);
  EXPECT_EQ(b.received().size(), 1u);  // the greeting only

  // Each release drops one reference. The entry stays findable by id while one is held, and after
  // all three releases client 0 lists no server.
  ClientContext* c = idb__get_client(0);
  idb__release_server(e1);
  EXPECT_EQ(idb__find_server(c, e1->server_id), e1);  // still held once
  idb__release_server(e2);
  idb__release_server(e3);
  EXPECT_EQ(idb__first_server(c), nullptr);
}

// A revision of ff has a zero high byte and is kept as 0xff, while the bad-revision fault below
// makes the open fail.
TEST_F(ClientPeer, RevisionWithZeroHighByteIsAccepted) {
  StandIn server({"--revision", "ff"});
  int id = Mgmt_open("127.0.0.1", server.service().c_str());
  ASSERT_GT(id, 0) << last_text();
  EXPECT_EQ(idb__find_server(idb__get_client(0), id)->protocol_revision, 0xff);
}

// An announced size of 0 is taken as 1048576, 4000 is kept as sent, and 4000000000 is cut to
// IDB_MAX_BUFSZ_CAP.
TEST_F(ClientPeer, MaxBufferSizeDefaultsAndIsCapped) {
  struct Case {
    const char* announced;
    uint32_t kept;
  };
  for (const Case& k : {Case{"0", 1048576u}, Case{"4000", 4000u}, Case{"4000000000", IDB_MAX_BUFSZ_CAP}}) {
    StandIn server({"--max-bufsz", k.announced});
    int id = Mgmt_open("127.0.0.1", server.service().c_str());
    ASSERT_GT(id, 0) << last_text();
    EXPECT_EQ(idb__find_server(idb__get_client(0), id)->max_bufsz, k.kept) << k.announced;
    Mgmt_close(id);
  }
}

// A refused logon makes the attach return null, puts the server's own status text in the caller's
// array and leaves no entry. The credentials stay pending, so the next attach after idb_logon logs
// on and succeeds.
TEST_F(ClientPeer, RefusedLogonLeavesIntrinsicInStatusAndReleasesEntry) {
  StandIn server({"--users", users_});
  idb_logon("alice", "wrong");
  StatusArray status = {};
  EXPECT_EQ(idb__attach_server("127.0.0.1", server.service().c_str(), status), nullptr);
  char text[IDB_STATUS_TEXT_MAX];
  idb_status_text(status, text, nullptr);
  EXPECT_STREQ(text, "DBLOGON(0): Password does not match [-4]");
  EXPECT_EQ(idb__first_server(idb__get_client(0)), nullptr);
  // The logon stays pending: the next attach logs on again.
  idb_logon("alice", "secret");
  ServerEntry* e = idb__attach_server("127.0.0.1", server.service().c_str(), status);
  ASSERT_NE(e, nullptr) << last_text();
  idb__release_server(e);
}

// options go to the server ahead of --users; password is given to idb_logon, so "wrong" yields the
// password-mismatch status.
struct Fault {
  const char* name;
  std::vector<std::string> options;
  const char* password;
  int open_result;  // -1 failed, 0 no capability
  const char* text;
};

class OpenFaults : public ClientPeer, public ::testing::WithParamInterface<Fault> {};

// Whether the open fails or merely finds no capability, no server entry may be left behind.
TEST_P(OpenFaults, EndInTheirStatus) {
  const Fault& f = GetParam();
  std::vector<std::string> options = f.options;
  options.push_back("--users");
  options.push_back(users_);
  StandIn server(options);
  idb_logon("alice", f.password);
  // A server that stays silent is given up after two seconds, not thirty.
  setenv(IDB_ENV_ANSWER_TIMEOUT, "2", 1);
  EXPECT_EQ(Mgmt_open("127.0.0.1", server.service().c_str()), f.open_result);
  unsetenv(IDB_ENV_ANSWER_TIMEOUT);
  EXPECT_EQ(last_text(), f.text);
  EXPECT_EQ(idb__first_server(idb__get_client(0)), nullptr);
}

// --capabilities 0e lacks the 20 bit that the other tests pass, so the open returns 0 instead of
// -1; a 65-character challenge fails init just as an over-long greeting does.
INSTANTIATE_TEST_SUITE_P(
    StandInFaults, OpenFaults,
    ::testing::Values(
        Fault{"GreetingTooLong", {"--fault", "greeting-too-long"}, "secret", -1, "REMOTE: Init failed [-700:-3]"},
        Fault{"RevisionHighByte", {"--fault", "bad-revision"}, "secret", -1, "REMOTE: Init failed [-700:-3]"},
        Fault{"UnknownCodeSet", {"--fault", "unknown-charset"}, "secret", -1, "REMOTE: Init failed [-700:-3]"},
        Fault{"LongChallenge", {"--challenge", std::string(65, 'c')}, "secret", -1, "REMOTE: Init failed [-700:-3]"},
        Fault{"RefusedLogon", {"--fault", "refuse-logon"}, "secret", -1, "Permission denied [-5]"},
        Fault{"WrongPassword", {}, "wrong", -1, "Password does not match [-4]"},
        Fault{"WrongReplyId", {"--fault", "wrong-reply-id"}, "secret", -1, "REMOTE: Problem during receive [-700:-6]"},
        Fault{
            "ClosedMidFrame", {"--fault", "close-mid-frame"}, "secret", -1, "REMOTE: Problem during receive [-700:-6]"},
        Fault{"SilentGreeting",
              {"--fault", "silent-greeting"},
              "secret",
              -1,
              "REMOTE: Unable to connect server [-700:-2]"},
        Fault{"LogonStalledMidFrame",
              {"--fault", "stall-mid-frame"},
              "secret",
              -1,
              "REMOTE: Unable to connect server [-700:-2]"},
        Fault{"ClosedBeforeReply",
              {"--fault", "close-on-request"},
              "secret",
              -1,
              "REMOTE: Problem during receive [-700:-6]"},
        Fault{"UnknownMessageFlag",
              {"--fault", "bad-message-flag"},
              "secret",
              -1,
              "REMOTE: Problem during receive [-700:-6]"},
        Fault{"ReplyBeyondLimit",
              {"--fault", "oversize-reply"},
              "secret",
              -1,
              "REMOTE: Problem during receive [-700:-6]"},
        Fault{"NoManagement",
              {"--capabilities", "0e"},
              "secret",
              0,
              "REMOTE: Server does not have required capabilities [-700:-10]"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The greeting limit is inclusive: a 256-byte reply opens, while a 257-byte one fails init and is
// traced at P0.
TEST_F(ClientPeer, GreetingReplyLimitIs256Bytes) {
  StandIn fits({"--greeting-size", "256"});
  StandIn over({"--greeting-size", "257"});
  int id = Mgmt_open("127.0.0.1", fits.service().c_str());
  EXPECT_GT(id, 0) << last_text();
  EXPECT_EQ(Mgmt_open("127.0.0.1", over.service().c_str()), -1);
  EXPECT_EQ(last_text(), "REMOTE: Init failed [-700:-3]");
  EXPECT_NE(trace().find("P0: server message size exceeds limit"), std::string::npos);
}

// A close before any reply byte fails with no tcp_recv trace; a close part way through a frame
// also traces the failed tcp_recv. Both end in the receive status.
TEST_F(ClientPeer, ClosedConnectionTracesReceiveOnlyInsideAFrame) {
  struct Case {
    const char* fault;
    bool traced;
  };
  for (const Case& c : {Case{"close-on-request", false}, Case{"close-mid-frame", true}}) {
    SCOPED_TRACE(c.fault);
    StandIn server({"--capabilities", "20", "--fault", c.fault});
    int id = Mgmt_open("127.0.0.1", server.service().c_str());
    ASSERT_GT(id, 0);
    // Reopening the trace at P2 after the open truncates the file, so only the command's receive
    // lines are checked.
    debug_init("P2", std::fopen(trace_path_.c_str(), "w"));
    const char* words[] = {"status"};
    EXPECT_EQ(Mgmt_command(id, 1, words), nullptr);
    EXPECT_EQ(last_text(), "REMOTE: Problem during receive [-700:-6]");
    EXPECT_EQ(trace().find("P2: tcp_recv(): failed") != std::string::npos, c.traced);
    Mgmt_close(id);
  }
}

// While tx_level is nonzero, a released entry with refcount 0 stays listed with its socket open,
// and idb__drop_idle_servers keeps it; once the level is back to 0, the same call removes it.
TEST_F(ClientPeer, OpenTransactionKeepsReleasedEntryConnected) {
  StandIn server;
  StatusArray status = {};
  ServerEntry* e = idb__attach_server("127.0.0.1", server.service().c_str(), status);
  ASSERT_NE(e, nullptr);
  ClientContext* c = idb__get_client(0);
  c->tx_level = 1;
  idb__release_server(e);
  EXPECT_EQ(idb__first_server(c), e);
  EXPECT_EQ(e->refcount, 0);
  EXPECT_NE(e->socket, -1);
  idb__drop_idle_servers(c);
  EXPECT_EQ(idb__first_server(c), e);
  c->tx_level = 0;
  idb__drop_idle_servers(c);
  EXPECT_EQ(idb__first_server(c), nullptr);
}

// The port comes from a server that has already stopped, so the connect is refused; port 0 fails
// with its own trace line.
TEST_F(ClientPeer, NoServerIsUnableToConnect) {
  int port;
  {
    StandIn gone;
    port = gone.port();
  }
  EXPECT_EQ(Mgmt_open("127.0.0.1", std::to_string(port).c_str()), -1);
  EXPECT_EQ(last_text(), "REMOTE: Unable to connect server [-700:-2]");
  EXPECT_NE(trace().find("Unable to connect remote host. [10061] [10061] Connection refused"), std::string::npos);
  EXPECT_EQ(Mgmt_open("127.0.0.1", "0"), -1);
  EXPECT_NE(trace().find("0: Invalid port number."), std::string::npos);
}

// After a reply with the wrong id the connection is unusable. The second command fails as a send
// problem, the server receives nothing more, and Mgmt_close still returns 0.
TEST_F(ClientPeer, FramingFailureBreaksConnectionForLaterCalls) {
  StandIn server({"--capabilities", "20", "--fault", "wrong-reply-id"});
  int id = Mgmt_open("127.0.0.1", server.service().c_str());
  ASSERT_GT(id, 0) << last_text();
  const char* words[] = {"help"};
  EXPECT_EQ(Mgmt_command(id, 1, words), nullptr);
  EXPECT_EQ(last_text(), "REMOTE: Problem during receive [-700:-6]");
  EXPECT_NE(trace().find("unexpected reply id 0 (expected 1)"), std::string::npos);
  EXPECT_EQ(Mgmt_command(id, 1, words), nullptr);
  EXPECT_EQ(last_text(), "REMOTE: Problem during send [-700:-5]");
  EXPECT_EQ(server.received().size(), 2u);  // greeting and the first command only
  EXPECT_EQ(Mgmt_close(id), 0);
}

TEST_F(ClientPeer, ManagementReplies) {
  StandIn server({"--users", users_, "--fault", "message"});
  idb_logon("alice", "secret");
  int id = Mgmt_open("127.0.0.1", server.service().c_str());
  ASSERT_GT(id, 0) << last_text();

  // A notice frame with flag 1 comes before each reply and is traced once.
  const char* help[] = {"help", "echo"};
  char* text = Mgmt_command(id, 2, help);
  ASSERT_NE(text, nullptr) << last_text();
  EXPECT_EQ(std::string(text), "usage: echo [word ...]\n  return the words, one per line\n");
  std::free(text);
  std::string t = trace();
  // find equal to rfind means the notice appears exactly once in the trace.
  EXPECT_EQ(t.find("P0: server: stand-in notice for request 2"), t.rfind("P0: server: stand-in notice for request 2"));
  EXPECT_NE(t.find("P0: server: stand-in notice for request 2"), std::string::npos);

  // A refused command: the server's text is traced, S_MGMT carries its status.
  const char* fail[] = {"fail", "17", "no such knob"};
  EXPECT_EQ(Mgmt_command(id, 3, fail), nullptr);
  // The server's status 17 becomes the secondary code and the VOLE017 in the text; its message
  // goes to the trace.
  EXPECT_EQ(last_text(), "Server management failure: VOLE017 [-808:17]");
  EXPECT_NE(trace().find("P0: no such knob\n"), std::string::npos);

  // Bad arguments and ids are refused before anything is sent.
  size_t sent = server.received().size();
  EXPECT_EQ(Mgmt_command(id, 0, help), nullptr);
  EXPECT_EQ(idb__last_status().code, S_BAD);
  const char* null_word[] = {"echo", nullptr};
  EXPECT_EQ(Mgmt_command(id, 2, null_word), nullptr);
  // An id 100 past the open one names no server.
  EXPECT_EQ(Mgmt_command(id + 100, 1, help), nullptr);
  EXPECT_EQ(last_text(), "REMOTE: Unknown server identifier [-700:-9]");
  EXPECT_EQ(Mgmt_close(id + 100), -1);
  // The server's frame count is unchanged, so none of the refused calls reached the wire.
  EXPECT_EQ(server.received().size(), sent);
  EXPECT_EQ(Mgmt_close(id), 0);
}

// A reply is taken with one receive of what the socket holds when it fits
// the connection's receive-ahead area; a larger one takes the rest with one
// more. Two frames that arrive together (a notice and the reply) are both
// taken from what was received, whatever the receives.
TEST_F(ClientPeer, RepliesAreTakenWithAsFewReceivesAsTheBytesAllow) {
  struct Case {
    const char* fault;
    size_t word;   // bytes of the echoed word
    int receives;  // receive calls per call, 0: not counted
  };
  // A word 64 bytes short of IDB_INBOX_SIZE still leaves its whole reply within one receive.
  const size_t inbox_word = IDB_INBOX_SIZE - 64;
  for (const Case& c : {Case{nullptr, 4, 1}, Case{nullptr, inbox_word, 1}, Case{nullptr, 3 * IDB_INBOX_SIZE, 2},
                        Case{"message", 4, 0}, Case{"message", 3 * IDB_INBOX_SIZE, 0}}) {
    SCOPED_TRACE(std::string(c.fault ? c.fault : "plain") + " " + std::to_string(c.word));
    std::vector<std::string> options = {"--capabilities", "20"};
    if (c.fault) options.insert(options.end(), {"--fault", c.fault});
    StandIn server(options);
    int id = Mgmt_open("127.0.0.1", server.service().c_str());
    ASSERT_GT(id, 0) << last_text();
    // Tracing at X2 starts after the open, so only the three echo calls' receives are counted.
    // With the message fault a notice precedes each reply, and receives 0 leaves the count
    // unchecked.
    debug_init("X2", std::fopen(trace_path_.c_str(), "w"));
    for (int call = 0; call < 3; ++call) {
      std::string word(c.word, static_cast<char>('a' + call));
      const char* words[] = {"echo", word.c_str()};
      char* text = Mgmt_command(id, 2, words);
      ASSERT_NE(text, nullptr) << last_text();
      EXPECT_EQ(std::string(text), word + "\n");
      std::free(text);
    }
    std::string t = trace();
    size_t receives = 0;
    // Counts matches by restarting the search one byte past each; 2 receives per call over three
    // calls must give 6.
    for (size_t at = 0; (at = t.find("X2: tcp_recv, expected", at)) != std::string::npos; ++at) ++receives;
    if (c.receives) {
      EXPECT_EQ(receives, static_cast<size_t>(3 * c.receives));
    }
    // Reopening at level 0 truncates the file, so the next case counts from an empty trace.
    debug_init("*0", std::fopen(trace_path_.c_str(), "w"));
    EXPECT_EQ(Mgmt_close(id), 0);
  }
}

// The no-nul fault sends a string without its NUL. Decoding fails at offset 10, the trace names
// Mgmt_command, and the connection is ended.
TEST_F(ClientPeer, ReplyStringWithoutNulIsDecodeFailure) {
  StandIn server({"--capabilities", "20", "--fault", "no-nul"});
  int id = Mgmt_open("127.0.0.1", server.service().c_str());
  ASSERT_GT(id, 0);
  const char* words[] = {"status"};
  EXPECT_EQ(Mgmt_command(id, 1, words), nullptr);
  EXPECT_EQ(last_text(), "REMOTE: Inconsistent buffer size detected [-700:-8]");
  EXPECT_NE(trace().find("Unable to decode message. Expected String value at offset 10"), std::string::npos);
  EXPECT_NE(trace().find("Occurred during Mgmt_command()"), std::string::npos);
  // A reply that does not decode ends the connection: the next call fails
  // at once and sends nothing.
  EXPECT_EQ(Mgmt_command(id, 1, words), nullptr);
  // Two frames: the greeting and the first command; the second call sent nothing.
  EXPECT_EQ(server.received().size(), 2u);
}

// With every flag at level 9 the logon and the sends are traced, yet the password text never
// appears.
TEST_F(ClientPeer, TraceNeverShowsThePassword) {
  StandIn server({"--users", users_});
  debug_parse_flags("*9");
  idb_logon("alice", "secret");
  int id = Mgmt_open("127.0.0.1", server.service().c_str());
  ASSERT_GT(id, 0);
  std::string t = trace();
  EXPECT_NE(t.find("idb__logon()"), std::string::npos);
  EXPECT_NE(t.find("tcp_send"), std::string::npos);
  EXPECT_EQ(t.find("secret"), std::string::npos);
}

}  // namespace
