// The read-ahead of a connection: bytes handed out in order from one
// receive call, the peer's end and failures only after what came before
// them, and when the socket was last found emptied.
#include "workbench/server/srvinbox.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

class Pair {
 public:
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Pair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void Send(const std::string& bytes) {
    EXPECT_EQ(write(fd[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseSender() {
    close(fd[1]);
    fd[1] = -1;
  }
  // Takes `n` bytes at most: the text, or "#<result>" when none came.
  std::string Take(SrvInbox& inbox, size_t n) {
    std::string out(n, '\0');
    const long got = inbox.Take(fd[0], out.data(), n);
    if (got <= 0) return "#" + std::to_string(got);
    out.resize(static_cast<size_t>(got));
    return out;
  }
  int fd[2] = {-1, -1};
};

TEST(SrvInbox, HandsOutWhatOneReadTookInOrderThenReadsOn) {
  Pair p;
  SrvInbox inbox;
  p.Send("abc");
  p.Send("defg");
  EXPECT_EQ(p.Take(inbox, 2), "ab");
  EXPECT_EQ(inbox.Held(), 5u);
  // Bytes sent now lie behind what is held and come after it.
  p.Send("hij");
  EXPECT_EQ(p.Take(inbox, 10), "cdefg");
  EXPECT_EQ(p.Take(inbox, 10), "hij");
  EXPECT_EQ(p.Take(inbox, 10), "#-1");
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(p.Take(inbox, 0), "#0");
}

TEST(SrvInbox, ThePeersEndComesOnlyAfterTheBytesBeforeIt) {
  Pair p;
  SrvInbox inbox;
  p.Send("last");
  p.CloseSender();
  EXPECT_EQ(p.Take(inbox, 1), "l");
  EXPECT_EQ(p.Take(inbox, 8), "ast");
  EXPECT_EQ(p.Take(inbox, 8), "#0");
  // What was held is gone with a cleared inbox; the socket is read again.
  Pair q;
  q.Send("xyz");
  EXPECT_EQ(q.Take(inbox, 1), "x");
  inbox.Clear();
  EXPECT_EQ(inbox.Held(), 0u);
  EXPECT_FALSE(inbox.DrainedAt());
  EXPECT_EQ(q.Take(inbox, 8), "#-1");
}

TEST(SrvInbox, TellsWhetherTheLastReadEmptiedTheSocket) {
  Pair p;
  int size = 4 * SRV_INBOX_SIZE;
  setsockopt(p.fd[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(p.fd[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  SrvInbox inbox;
  // More than one read can take: the inbox fills and more may wait.
  p.Send(std::string(SRV_INBOX_SIZE + 10, 'x'));
  EXPECT_EQ(p.Take(inbox, 1), "x");
  EXPECT_FALSE(inbox.DrainedAt());
  EXPECT_EQ(inbox.Held(), SRV_INBOX_SIZE - 1u);
  while (inbox.Held() > 0) p.Take(inbox, SRV_INBOX_SIZE);
  // The rest is less than a read can take: the socket was emptied then.
  const auto before = SrvInbox::Clock::now();
  EXPECT_EQ(p.Take(inbox, 100), std::string(10, 'x'));
  ASSERT_TRUE(inbox.DrainedAt());
  EXPECT_GE(*inbox.DrainedAt(), before);
}

// A taker with room for a whole read-ahead, when nothing is held, is given
// the socket's bytes straight into its room: in order behind what was held,
// and with the same word on whether the socket was emptied.
TEST(SrvInbox, ALargeRoomIsFilledStraightFromTheSocket) {
  Pair p;
  int size = 4 * SRV_INBOX_SIZE;
  setsockopt(p.fd[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(p.fd[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  SrvInbox inbox;
  p.Send("0123456789");
  EXPECT_EQ(p.Take(inbox, 3), "012");
  p.Send("abc");
  // What is held goes first, however large the room.
  EXPECT_EQ(p.Take(inbox, SRV_INBOX_SIZE), "3456789");
  EXPECT_EQ(p.Take(inbox, SRV_INBOX_SIZE), "abc");
  EXPECT_EQ(inbox.Held(), 0u);
  ASSERT_TRUE(inbox.DrainedAt());
  // A room the bytes fill exactly: more may wait.
  const std::string big(SRV_INBOX_SIZE + 5, 'y');
  p.Send(big);
  EXPECT_EQ(p.Take(inbox, SRV_INBOX_SIZE), big.substr(0, SRV_INBOX_SIZE));
  EXPECT_FALSE(inbox.DrainedAt());
  EXPECT_EQ(p.Take(inbox, 2 * SRV_INBOX_SIZE), "yyyyy");
  EXPECT_TRUE(inbox.DrainedAt());
  EXPECT_EQ(p.Take(inbox, SRV_INBOX_SIZE), "#-1");
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
