// What a connection has read from its socket ahead of the message being
// read. One receive call takes everything that waits (up to
// SRV_INBOX_SIZE bytes), and the messages in it are handed out from here
// without another call: a peer that sends many short messages in a row
// costs one call and one wake-up for all that came together, not one each.
// Every read of the socket must go through the inbox, or bytes would be
// taken out of order.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum : uint32_t {
  // The most one receive call takes.
  SRV_INBOX_SIZE = 64u * 1024u,
};

class SrvInbox {
 public:
  using Clock = std::chrono::steady_clock;

  // Up to `n` bytes: from what was read ahead, else from one receive call
  // on `fd`, which never blocks (into the caller's room itself when that
  // holds a whole read-ahead). As Net_RecvSome: the count, 0 when the
  // peer has closed, -1 with errno (EAGAIN when nothing waits). The end of
  // the stream and a failure are seen only once the bytes before them have
  // been taken.
  long Take(int fd, void* data, size_t n);
  // Bytes read ahead and not taken yet.
  size_t Held() const { return end_ - begin_; }
  // When the last receive call found the socket emptied (it returned less
  // than it could take, or nothing); none when it filled the inbox and more
  // may wait.
  std::optional<Clock::time_point> DrainedAt() const { return drained_at_; }
  // Forgets what was read ahead (the socket was closed or replaced).
  void Clear();

 private:
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::optional<Clock::time_point> drained_at_;
};
