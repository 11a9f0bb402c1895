// The server link against the stand-in program server: the start-up
// transaction byte for byte, idle time-outs, cancelling, the fault switches,
// call-back connections, and listing, reading and saving through raw
// exchanges.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "srvtest.h"
#include "tests/support/scriptpeer.h"
#include "workbench/server/srvrequests.h"
#include "workbench/server/srvwnd.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/base/settings/cfglists.h"

namespace {

std::string hex_of(const std::string& s) {
  return refcrypto::hex(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// Reads a file through request 70: its contents, or "!" and the status.
std::string read_file(SrvQueue* q, const char* path) {
  q->Reset();
  q->PutShort(SRV_REQ_READ_FILE);
  q->PutString(path);
  q->Go();
  int32_t status = q->GetShort();
  if (status != 0) return "!" + std::to_string(status) + " " + q->GetString();
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  q->GetObject(&data, &size);
  return std::string(reinterpret_cast<const char*>(data), size);
}

struct Entry {
  unsigned kind;
  std::string name;
  uint32_t mode;
};

// Lists through request 60 (no directory) or 61.
std::vector<Entry> list(SrvQueue* q, const char* dir, const char* pattern = "", int mode = 0) {
  q->Reset();
  if (dir) {
    q->PutShort(SRV_REQ_LIST_DIR);
    q->PutString(dir);
    q->PutString(pattern);
    q->PutShort(mode);
  } else {
    q->PutShort(SRV_REQ_LIST_TOP);
  }
  q->Go();
  std::vector<Entry> out;
  int32_t status = q->GetShort();
  if (status != 0) {
    out.push_back({99, q->GetString(), static_cast<uint32_t>(status)});
    return out;
  }
  for (;;) {
    unsigned kind = q->GetByte();
    if (kind == 0) break;
    Entry e{kind, q->GetString(), 0};
    if (kind == 2) q->GetString();
    q->GetString();
    q->GetString();
    if (kind == 1) q->GetLong();
    q->GetLong();
    e.mode = q->GetLong();
    out.push_back(e);
  }
  return out;
}

std::set<std::string> names(const std::vector<Entry>& entries) {
  std::set<std::string> out;
  for (const auto& e : entries) out.insert(e.name);
  return out;
}

class SrvLink : public SrvTest {};

TEST_F(SrvLink, GreetingAndLoginByteForByte) {
  start();
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr) << boxes();
  EXPECT_TRUE(net.AnyActive());
  EXPECT_TRUE(net.AnyPending());
  std::string log = server->log();
  // 8 raw bytes, revision 5, order mark 1234, two strings with length and NUL.
  std::string greeting = std::string("YQ.ZELLD") + std::string("\x00\x05\x04\xD2", 4) + std::string("\x00\x0B", 2) +
                         std::string("WIN32/Ix86\0", 11) + std::string("\x00\x0A", 2) + std::string("ISO8859/1\0", 10);
  EXPECT_NE(log.find("recv 00000025" + hex_of(greeting) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("# login alice deciphered \"secret\""), std::string::npos) << log;
  // The login frame: code 10, the name, the cipher under the session's key.
  size_t k = log.find("# key ");
  ASSERT_NE(k, std::string::npos);
  std::string key = log.substr(k + 6, log.find('\n', k) - k - 6);
  std::string cipher = refcrypto::logon_hex(key, "secret");
  std::string login = std::string("\x00\x0A\x00\x06", 4) + "alice" + std::string(1, '\0') + std::string(1, '\0') +
                      static_cast<char>(cipher.size() + 1) + cipher + std::string(1, '\0');
  EXPECT_NE(log.find(hex_of(login)), std::string::npos) << log;
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  delete q;
  EXPECT_FALSE(net.AnyPending());
}

TEST_F(SrvLink, WrongPasswordEndsInTwoWithTheServersMessage) {
  start();
  EXPECT_EQ(connect("alice", "wrong"), nullptr);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "General Failure");
  EXPECT_EQ(sink.boxes[0].text,
            "Unable to establish connection [2]:\nLogin incorrect for user \"alice\"\nhost=\"127.0.0.1\", service=\"" +
                server->service() + "\"");
  EXPECT_EQ(net.Head(), nullptr);  // the connection that failed is gone
}

TEST_F(SrvLink, GreetingReplyAbove512BytesIsAForeignServer) {
  start({"greeting-size=513"});
  EXPECT_EQ(connect(), nullptr);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text.rfind("Unable to receive server message (4):\nMaximum startup message size exceeded.\n"
                                     "Please check the server address and port number,\nthere seems to be a foreign "
                                     "server responding.\nhost=\"127.0.0.1\"",
                                     0),
            0u)
      << boxes();
  EXPECT_EQ(count(server->log(), "recv "), 1) << server->log();  // no login sent

  server.reset();
  sink.boxes.clear();
  start({"greeting-size=512"});
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr) << boxes();
  EXPECT_NE(server->log().find("# login alice deciphered \"secret\""), std::string::npos);
  delete q;
}

TEST_F(SrvLink, IdleTimeoutClosesAfterItsTicksAndTheNextRequestLogsInAgain) {
  std::string entry = Cfg_ListAppendUnique("Server", "127.0.0.1");
  Cfg_PutInt(entry.c_str(), "Timeout", 2);
  start();
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr) << boxes();
  EXPECT_EQ(read_file(q, "hello.txt"), "hello, server\n");
  SrvConn* c = q->Connection();
  EXPECT_EQ(c->Timeout(), 2u);
  c->Window()->Tick();  // an exchange exists: the count-down stays full
  EXPECT_EQ(c->Window()->Countdown(), 2u);
  delete q;
  c->Window()->Restart();
  c->Window()->Tick();
  EXPECT_TRUE(c->Flags() & SrvConn::SrvConn_ACTIVE);
  c->Window()->Tick();
  EXPECT_FALSE(c->Flags() & SrvConn::SrvConn_ACTIVE);
  EXPECT_FALSE(net.AnyActive());

  q = connect();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Connection(), c);  // the same connection, reopened on demand
  EXPECT_EQ(read_file(q, "hello.txt"), "hello, server\n");
  EXPECT_EQ(count(server->log(), "# login alice"), 2);
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  delete q;
}

TEST_F(SrvLink, WithoutTimeoutValueTheDefaultHoldsAndZeroNeverCloses) {
  start();
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr);
  SrvConn* c = q->Connection();
  EXPECT_EQ(c->Timeout(), 300u);
  delete q;
  c->SetTimeout(0);
  for (int i = 0; i < 5; ++i) c->Window()->Tick();
  EXPECT_TRUE(c->Flags() & SrvConn::SrvConn_ACTIVE);
}

TEST_F(SrvLink, CancelledExchangesLateReplyIsDroppedAndTheNextGetsItsOwn) {
  start({"delay=3000"});  // far behind the cancel, on a busy machine too
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr);
  QTimer::singleShot(100, [q] { q->Cancel(); });
  EXPECT_THROW(read_file(q, "hello.txt"), CUserException);
  EXPECT_TRUE(q->flags & SrvQueue::SrvQueue_CANCELLED);
  EXPECT_EQ(q->Connection()->EatCount(), 1u);
  EXPECT_EQ(read_file(q, "progs/notes.txt"), "notes\n");
  EXPECT_EQ(q->Connection()->EatCount(), 0u);
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  delete q;
}

TEST_F(SrvLink, CancelMidReplyEatsOnFromWhereReadingStopped) {
  start({"stall=3000"});  // far behind the cancel, on a busy machine too
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr);
  // Cancelled as soon as the length has been read.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [q] {
    if (q->reader.HaveLength()) q->Cancel();
  });
  poll.start(5);
  EXPECT_THROW(read_file(q, "hello.txt"), CUserException);
  EXPECT_TRUE(q->Connection()->EatReader().HaveLength());  // the length had come
  EXPECT_EQ(read_file(q, "progs/notes.txt"), "notes\n");
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  delete q;
}

TEST_F(SrvLink, RetryCancelsNothingAndCancelCancelsTheContext) {
  // Each reply comes far behind the question, on a busy machine too.
  start({"delay=3000"});
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr);
  q->context = 7;
  sink.answer = 4;  // Retry
  bool asked = false;
  QTimer::singleShot(50, [&] { asked = net.CancelAll(7); });
  EXPECT_EQ(read_file(q, "hello.txt"), "hello, server\n");
  EXPECT_TRUE(asked);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Transactions Still Running");
  EXPECT_EQ(sink.boxes[0].style, 0x05u | 0x30u);

  EXPECT_FALSE(net.CancelAll(8));  // no exchange of that context: no question
  EXPECT_EQ(sink.boxes.size(), 1u);

  server.reset();
  net.CloseAll();
  start({"delay=3000"});
  q = connect();
  ASSERT_NE(q, nullptr);
  sink.answer = SHELL_IDCANCEL;
  QTimer::singleShot(50, [this] { net.CancelAll(0); });
  EXPECT_THROW(read_file(q, "hello.txt"), CUserException);
  EXPECT_TRUE(q->flags & SrvQueue::SrvQueue_CANCELLED);
  delete q;
}

// Each fault switch ends in its report, never in a hang, and the next
// request on the link works.
TEST_F(SrvLink, EveryFaultEndsInItsReportAndTheNextRequestReconnects) {
  struct Case {
    const char* fault;
    bool at_startup;
    const char* report;
  };
  const Case cases[] = {
      {"refuse-greeting", true, "Unable to establish connection [1]:\nServer is not accepting connections\nhost="},
      {"wrong-login", true, "Unable to establish connection [2]:\nLogin refused by fault switch\nhost="},
      {"cut", false, "Unable to receive server message (7):\nConnection closed by remote host.\nhost="},
      {"huge-length", false, "Unable to receive server message (8):\nMessage size 2147483647 exceeds the limit of"},
      {"no-nul", false,
       "Client/Server Protocol Failure:\nUnable to decode server message.\nExpected: String at offset 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sink.boxes.clear();
    start({c.fault});
    SrvQueue* q = connect();
    if (c.at_startup) {
      EXPECT_EQ(q, nullptr);
    } else {
      ASSERT_NE(q, nullptr) << boxes();
      EXPECT_THROW(read_file(q, "hello.txt"), CUserException);
    }
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_EQ(sink.boxes[0].text.rfind(c.report, 0), 0u) << boxes();
    if (!q) q = connect();
    ASSERT_NE(q, nullptr) << boxes();
    EXPECT_EQ(read_file(q, "progs/notes.txt"), "notes\n") << boxes();
    delete q;
    net.CloseAll();
    server.reset();
  }
}

// A file read that asks for its reply to be read past when it is too long
// (as opening a file does) still refuses a length beyond the link's own
// limit at once: it waits neither for the bytes announced nor for the
// request's time-out.
TEST_F(SrvLink, ALimitedReadRefusesAnImpossibleLengthAtOnce) {
  start({"huge-length"});
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr) << boxes();
  q->Connection()->SetTimeout(600);
  QObject scope;
  QTimer::singleShot(vtest::kEventWaitMs, &scope, [q] { q->Cancel(); });
  const auto begin = std::chrono::steady_clock::now();
  q->Reset();
  q->PutShort(SRV_REQ_READ_FILE);
  q->PutString("hello.txt");
  q->LimitReply(4096);
  EXPECT_THROW(q->Go(), CUserException);
  // Refused by its length (the report says so), not cancelled.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(vtest::kEventWaitMs));
  ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
  EXPECT_EQ(sink.boxes[0].text.rfind("Unable to receive server message (8):\nMessage size 2147483647 exceeds the "
                                     "limit of 67108864 bytes.",
                                     0),
            0u)
      << boxes();
  EXPECT_FALSE(q->ReplySkipped());
  EXPECT_EQ(read_file(q, "progs/notes.txt"), "notes\n") << boxes();
  delete q;
}

// A server that stalls the start-up in front of the link: every wait ends
// at the start-up limit (not before it), counted from the wait's start, with
// its report; one that answers wrongly ends it at once.
TEST_F(SrvLink, StallingStartUpEndsWithinItsLimit) {
  struct Case {
    const char* name;
    std::string script;  // after the link's greeting was read
    const char* report;
    bool at_limit;  // ended by the limit
  };
  // A greeting reply of 500 bytes dripped over 50 s: each byte comes well
  // within the limit, the whole reply long after the test's patience.
  const std::string dripped = vtest::hex_u32(500) + std::string(2 * 496, '5');
  const Case cases[] = {
      {"silence", "silence\n", "Unable to receive server message (9):\nNo reply within", true},
      {"drip", "drip 100 " + dripped + "\nsilence\n", "Unable to receive server message (9):\nNo reply within", true},
      {"bad length", "send 7fffffff\nsilence\n", "Unable to receive server message (4):\nMaximum startup message",
       false},
      {"flood", "flood 41\n", "Unable to receive server message (4):\nMaximum startup message", false},
      {"half a reply", "send " + vtest::hex_u32(40) + "0102\nclose\n",
       "Unable to receive server message (7):\nConnection closed by remote host.", false},
  };
  const int saved = net.StartupWaitMs();
  const int limit_ms = 1000;
  net.SetStartupWaitMs(limit_ms);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.boxes.clear();
    vtest::ScriptPeer peer("frame\n" + c.script);
    const auto start = std::chrono::steady_clock::now();
    SrvQueue* q = net.Connect("127.0.0.1", peer.service().c_str(), "alice", "secret");
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.at_limit) {
      EXPECT_GE(took, std::chrono::milliseconds(limit_ms));
    }
    EXPECT_LT(took, std::chrono::milliseconds(vtest::kEventWaitMs));
    EXPECT_EQ(q, nullptr);
    delete q;
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_EQ(sink.boxes[0].text.rfind(c.report, 0), 0u) << boxes();
    net.CloseAll();
  }
  net.SetStartupWaitMs(saved);
}

// Saves `size` bytes of "x" as big.bin through request 71.
void save_big(SrvQueue* q, uint32_t size) {
  q->Reset();
  q->PutShort(SRV_REQ_SAVE_FILE);
  q->PutString("big.bin");
  q->PutByte(0);
  q->BeginContainer();
  std::memset(q->PutBlock(size), 'x', size);
  q->EndContainer();
  q->Go();
}

// A server that goes silent, drips its reply, or stops reading after the
// login: the request ends at the connection's time-out, counted from the
// request's start, with its report; the connection closes, and the next
// request logs in again.
TEST_F(SrvLink, SilentDrippingOrDeafServerEndsTheRequestAtItsLimit) {
  struct Case {
    const char* fault;
    bool big_save;  // else a read of hello.txt, whose reply is 25 bytes
    const char* report;
  };
  const char* const kNoReply = "Unable to receive server message (9):\nNo reply within 1 seconds.\nhost=";
  const Case cases[] = {
      {"silent", false, kNoReply},
      {"drip=200", false, kNoReply},  // 5 s for the reply, each byte well within the limit
      // More than the socket buffers of both ends hold.
      {"deaf", true, "Send call failed:\nerror 110: Connection timed out\nhost="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sink.boxes.clear();
    start({c.fault});
    SrvQueue* q = connect();
    ASSERT_NE(q, nullptr) << boxes();
    q->Connection()->SetTimeout(1);
    // Without a limit a wait for a reply would end only here, without a report.
    // The timer goes with the case, before the exchange it names.
    QObject case_scope;
    QTimer::singleShot(vtest::kEventWaitMs, &case_scope, [q] { q->Cancel(); });
    const auto begin = std::chrono::steady_clock::now();
    if (c.big_save)
      EXPECT_THROW(save_big(q, 48u << 20), CUserException);
    else
      EXPECT_THROW(read_file(q, "hello.txt"), CUserException);
    // Ended by its limit (the report says so), not before it, and not by the
    // cancel above (a loaded machine may take seconds to fill the socket
    // buffers of the deaf case).
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::milliseconds(vtest::kEventWaitMs));
    ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
    EXPECT_EQ(sink.boxes[0].text.rfind(c.report, 0), 0u) << boxes();
    EXPECT_FALSE(q->Connection()->Flags() & SrvConn::SrvConn_ACTIVE);
    EXPECT_EQ(read_file(q, "progs/notes.txt"), "notes\n") << boxes();
    EXPECT_EQ(count(server->log(), "# login alice"), 2);
    delete q;
    net.CloseAll();
    server.reset();
  }
}

// A request on another connection, started while the first one waits, does
// not hold the first one's limit back: the first is ended at its limit while
// the second still waits for its slow reply.
TEST_F(SrvLink, LimitPassesWhileAnotherRequestWaitsInsideItsWait) {
  start({"silent"});
  // The slow reply comes long after the first request's limit, on a busy
  // machine too.
  vtest::StandIn slow("progserver", {"--root", tree.path(), "--users", users.file("users"), "--fault", "delay=10000"});
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr) << boxes();
  q->Connection()->SetTimeout(1);
  SrvQueue* other = net.Connect("127.0.0.1", slow.service().c_str(), "alice", "secret");
  ASSERT_NE(other, nullptr) << boxes();
  ASSERT_NE(other->Connection(), q->Connection());
  other->Connection()->SetTimeout(600);
  std::string inner;
  size_t boxes_when_inner_ended = 0;
  QTimer::singleShot(100, [&] {
    try {
      inner = read_file(other, "hello.txt");
    } catch (const CUserException&) {
      inner = "failed";
    }
    boxes_when_inner_ended = sink.boxes.size();
  });
  QTimer::singleShot(10000 + vtest::kEventWaitMs, [q] { q->Cancel(); });  // without a limit: no report
  EXPECT_THROW(read_file(q, "hello.txt"), CUserException);
  EXPECT_EQ(inner, "hello, server\n") << boxes();
  EXPECT_EQ(boxes_when_inner_ended, 1u) << boxes();
  ASSERT_FALSE(sink.boxes.empty());
  EXPECT_EQ(sink.boxes[0].text.rfind("Unable to receive server message (9):\nNo reply within 1 seconds.", 0), 0u)
      << boxes();
  delete other;
  delete q;
}

// srvprobe, as a user runs it: the server entry's "Timeout" bounds each
// request; a silent server ends it with the report and exit code 1.
TEST_F(SrvLink, ProbeGivesUpOnASilentServerAtTheEntrysTimeout) {
  std::string entry = Cfg_ListAppendUnique("Server", "127.0.0.1");
  Cfg_PutInt(entry.c_str(), "Timeout", 1);
  start({"silent"});
  vtest::RunOptions options;
  options.env[REG_ENV_DIRECTORY] = profile.path();
  vtest::RunResult r =
      vtest::run("srvprobe", {"127.0.0.1", server->service(), "alice", "secret", "read", "hello.txt"}, options);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("General Failure: Unable to receive server message (9):\nNo reply within 1 seconds.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(SrvLink, AnotherLoginOnAnIdleConnectionLogsInAsThatUser) {
  start();
  SrvQueue* q = connect("alice", "secret");
  ASSERT_NE(q, nullptr);
  SrvConn* c = q->Connection();
  delete q;
  q = connect("bob", "hunter2");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Connection(), c);
  EXPECT_EQ(read_file(q, "hello.txt"), "hello, server\n");
  EXPECT_NE(server->log().find("# login bob deciphered \"hunter2\""), std::string::npos) << server->log();
  delete q;
}

TEST_F(SrvLink, EmptyPasswordIsEncipheredAndSentLikeAnyOther) {
  start();
  SrvQueue* q = connect("eve", "");
  ASSERT_NE(q, nullptr) << boxes() << server->log();
  EXPECT_NE(server->log().find("# login eve deciphered \"\""), std::string::npos) << server->log();
  delete q;
}

TEST_F(SrvLink, StatusTextsAndTheNetworkPaneFollowTheLink) {
  static std::vector<std::string> texts;
  texts.clear();
  net.SetStatusHook([](const char* text) { texts.push_back(text); });
  start();
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr);
  std::string where = "127.0.0.1:" + server->service();
  EXPECT_EQ(texts, (std::vector<std::string>{"Trying to connect to " + where + "...", "Connected to " + where}));
  ServerLink* pane = Shell_Neighbours(app).server;
  EXPECT_TRUE(pane->Plugged());
  EXPECT_TRUE(pane->AnyActive());
  EXPECT_TRUE(pane->AnyPending());
  delete q;
  EXPECT_FALSE(pane->AnyPending());
  pane->CloseAll();
  EXPECT_FALSE(pane->AnyActive());

  // A port that nobody listens on: the text of the failed step, and the
  // status text goes back to idle.
  texts.clear();
  server.reset();
  EXPECT_EQ(net.Connect("127.0.0.1", "1", "alice", "secret"), nullptr);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text,
            "Unable to connect to server (6):\nerror 111: Connection refused\nhost=\"127.0.0.1\", service=\"1\"");
  EXPECT_EQ(texts.back(), "Ready");
  net.SetStatusHook(nullptr);
}

// Each link keeps its own connections; a link that goes closes them, takes
// their exchanges along, and leaves no pointer to itself in the neighbour
// table.
TEST_F(SrvLink, ALinkKeepsItsOwnConnectionsAndOneThatGoesClosesThemAndUnplugs) {
  start();
  {
    SrvNet other{Shell_Neighbours(app)};
    EXPECT_EQ(Shell_Neighbours(app).server, &other);
    SrvQueue* q = other.Connect("127.0.0.1", server->service().c_str(), "alice", "secret");
    ASSERT_NE(q, nullptr) << boxes();
    EXPECT_EQ(&q->Connection()->Net(), &other);
    EXPECT_TRUE(other.AnyActive());
    EXPECT_FALSE(net.AnyActive());
  }
  EXPECT_FALSE(Shell_Neighbours(app).server->Plugged());
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr) << boxes();
  EXPECT_EQ(read_file(q, "hello.txt"), "hello, server\n");
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  delete q;
}

// A server path from a file may name no host, or a host without a service
// in the server list: the link reports it and the environment goes on.
TEST_F(SrvLink, NoHostOrNoServiceIsReportedNotFatal) {
  struct Case {
    const char* host;
    const char* service;
    const char* text;
  } cases[] = {
      {"", "1", "Unable to connect to server:\nThe path names no server.\n"},
      {"nowhere", "", "Unable to connect to server:\nNo service is set for server \"nowhere\" in the server list.\n"},
  };
  for (const Case& c : cases) {
    sink.boxes.clear();
    EXPECT_EQ(net.Connect(c.host, c.service, "alice", "secret"), nullptr) << c.host;
    EXPECT_EQ(net.DebugConnect(c.host, c.service, "alice", "secret"), nullptr) << c.host;
    ASSERT_EQ(sink.boxes.size(), 2u) << boxes();
    EXPECT_EQ(sink.boxes[0].text.rfind(c.text, 0), 0u) << boxes();
  }
}

TEST_F(SrvLink, DebugConnectionGoesWithItsExchange) {
  start();
  std::string service = server->service();
  SrvQueue* q = net.DebugConnect("127.0.0.1", service.c_str(), "alice", "secret");
  ASSERT_NE(q, nullptr) << boxes();
  EXPECT_TRUE(q->Connection()->Flags() & SrvConn::SrvConn_DEBUG);
  EXPECT_TRUE(q->Connection()->Flags() & SrvConn::SrvConn_LOGGED_IN);
  // A plain connection to the same server is a connection of its own.
  SrvQueue* plain = connect();
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->Connection(), q->Connection());
  EXPECT_EQ(read_file(q, "hello.txt"), "hello, server\n");
  delete q;
  EXPECT_EQ(net.Head(), plain->Connection());
  EXPECT_EQ(net.Count(), 1u);
  delete plain;
}

TEST_F(SrvLink, DebugListenAcceptsACallBackOnLoopback) {
  SrvQueue* q = net.DebugListen(false);
  ASSERT_NE(q, nullptr) << boxes();
  SrvConn* c = q->Connection();
  EXPECT_TRUE(c->Flags() & SrvConn::SrvConn_DEBUG);
  EXPECT_EQ(c->Host(), "127.0.0.1");
  int port = std::stoi(c->Service());
  ASSERT_GT(port, 0);
  std::string one_way;
  // The caller: sends one message, reads the environment's one-way message,
  // then sends two messages at once.
  std::thread caller([port, &one_way] {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      const char first[] = {0, 0, 0, 3, 0, 0, 9};
      send(fd, first, sizeof first, MSG_NOSIGNAL);
      char got[6];
      size_t n = 0;
      while (n < sizeof got) {
        ssize_t r = recv(fd, got + n, sizeof got - n, 0);
        if (r <= 0) break;
        n += static_cast<size_t>(r);
      }
      one_way.assign(got, n);
      const char two[] = {0, 0, 0, 2, 0, 2, 0, 0, 0, 2, 0, 3};
      send(fd, two, sizeof two, MSG_NOSIGNAL);
      char c2;
      recv(fd, &c2, 1, 0);  // until the environment closes
    }
    close(fd);
  });
  q->Accept();
  EXPECT_TRUE(q->flags & SrvQueue::SrvQueue_SUCCESS);
  EXPECT_EQ(c->Host(), "127.0.0.1");
  // The accepted socket carries the session: a first message without sending.
  q->Continue();
  EXPECT_EQ(q->GetByte(), 0u);
  EXPECT_EQ(q->GetShort(), 9);
  q->Reset();
  q->PutShort(SRV_REQ_BREAK);
  EXPECT_TRUE(q->SendOneWay());
  // Two replies that came together are read one per Continue.
  q->Continue();
  EXPECT_EQ(q->GetShort(), 2);
  QTest::qWait(100);  // the second lies in the socket meanwhile
  q->Continue();
  EXPECT_EQ(q->GetShort(), 3);
  delete q;  // the debug connection goes with its exchange
  EXPECT_EQ(net.Head(), nullptr);
  caller.join();
  EXPECT_EQ(one_way, std::string("\x00\x00\x00\x02\x00\x07", 6));
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

// A caller that streams messages: a paced Continue takes what came during
// its pace in one read, in order, and an exchange to be cancelled once read
// still reads what came before it ends, even though the caller holds the
// connection open.
TEST_F(SrvLink, PacedContinueTakesAStreamInOneReadAndCancelOnceReadLosesNothing) {
  SrvQueue* q = net.DebugListen(false);
  ASSERT_NE(q, nullptr) << boxes();
  SrvConn* c = q->Connection();
  const int port = std::stoi(c->Service());
  // One message of the short `value` (a frame of 6 bytes).
  auto frame = [](int value) { return std::string{0, 0, 0, 2, 0, static_cast<char>(value)}; };
  std::thread caller([port, &frame] {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{vtest::kEventWaitMs / 1000, 0};  // never holds the test for ever
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    int one = 1;  // each message goes out as it is sent
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto send_one = [fd, &frame](int value) {
      const std::string f = frame(value);
      send(fd, f.data(), f.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto wait_go_ahead = [fd] {
      char got[5];
      size_t n = 0;
      while (n < sizeof got) {
        ssize_t r = recv(fd, got + n, sizeof got - n, 0);
        if (r <= 0) return;
        n += static_cast<size_t>(r);
      }
    };
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      send_one(1);
      wait_go_ahead();  // each go-ahead is a one-way message of 5 bytes
      for (int v : {2, 3, 4}) send_one(v);
      wait_go_ahead();
      for (int v : {5, 6}) send_one(v);
      char rest;
      recv(fd, &rest, 1, 0);  // until the environment closes
    }
    close(fd);
  });
  auto go_ahead = [q] {
    q->Reset();
    q->PutByte(0);
    EXPECT_TRUE(q->SendOneWay());
  };
  q->Accept();
  q->Continue();
  EXPECT_EQ(q->GetShort(), 1);
  // Three messages sent apart, well within the pace (on a busy machine too):
  // one read takes them, and the two behind the first wait in the inbox.
  go_ahead();
  const int pace_ms = 3000;
  q->Continue(pace_ms);
  EXPECT_EQ(q->GetShort(), 2);
  EXPECT_EQ(c->HeldBytes(), 2 * frame(0).size());
  q->Continue(pace_ms);
  EXPECT_EQ(q->GetShort(), 3);
  q->Continue(pace_ms);
  EXPECT_EQ(q->GetShort(), 4);
  // The peer's end is told during a long pace: the two messages sent before
  // are read, then the wait is cancelled although the socket stays open.
  go_ahead();
  QTimer::singleShot(pace_ms, [q] { q->CancelOnceRead(); });
  const auto start = std::chrono::steady_clock::now();
  std::vector<int> got;
  try {
    for (int i = 0; i < 3; ++i) {
      q->Continue(10 * pace_ms);
      got.push_back(q->GetShort());
    }
  } catch (const CUserException&) {
  }
  EXPECT_EQ(got, (std::vector<int>{5, 6}));
  EXPECT_TRUE(q->flags & SrvQueue::SrvQueue_CANCELLED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * pace_ms));
  delete q;
  caller.join();
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

TEST_F(SrvLink, ListingReadingAndSavingActOnTheTree) {
  start();
  SrvQueue* q = connect();
  ASSERT_NE(q, nullptr);
  std::vector<Entry> top = list(q, nullptr);
  EXPECT_EQ(names(top), (std::set<std::string>{"hello.txt", "progs"}));
  for (const Entry& e : top)
    if (e.name == "progs") {
      EXPECT_EQ(e.mode & 0x1004000u, 0x1004000u);  // folder with subfolders
    }
  EXPECT_EQ(names(list(q, "progs", "*.PROG", SRV_LIST_FILES)), (std::set<std::string>{"a.PROG"}));
  EXPECT_EQ(names(list(q, "progs", "", SRV_LIST_FOLDERS)), (std::set<std::string>{"deep"}));
  EXPECT_EQ(names(list(q, "progs", "", SRV_LIST_ALL)), (std::set<std::string>{"a.PROG", "deep", "notes.txt"}));
  EXPECT_EQ(read_file(q, "progs/a.PROG"), std::string("YQ.PROG\0binary", 14));

  q->Reset();
  q->PutShort(SRV_REQ_SAVE_FILE);
  q->PutString("progs/new.txt");
  q->PutByte(0);
  q->BeginContainer();
  std::memcpy(q->PutBlock(6), "line\r\n", 6);
  q->EndContainer();
  q->Go();
  EXPECT_EQ(q->GetShort(), 0);
  EXPECT_EQ(vtest::read_file(tree.file("progs/new.txt")), "line\r\n");
  EXPECT_EQ(read_file(q, "progs/new.txt"), "line\r\n");

  EXPECT_EQ(read_file(q, "../outside").rfind("!2 ", 0), 0u);
  EXPECT_EQ(list(q, "progs/../..")[0].kind, 99u);
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  delete q;
}

}  // namespace
