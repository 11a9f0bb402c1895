/*
 * Hands out socket bytes from one read-ahead buffer, which a single non-blocking receive refills
 * only once it is empty, so bytes leave in the order they came.
 */
#include "workbench/server/srvinbox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/netsock.h"

long SrvInbox::Take(int fd, void* data, size_t n) {
  if (n == 0) return 0;
  // A read may bypass the buffer only when nothing is held; otherwise it would overtake the held
  // bytes.
  if (Held() == 0 && n >= SRV_INBOX_SIZE) {
    // Room for a whole read-ahead and nothing held: the bytes go where
    // they are wanted, without a copy.
    const long got = Net_RecvSome(fd, data, n);
    // errno is kept across the time-stamp bookkeeping, because callers test it for EAGAIN.
    const int err = errno;
    if (got <= 0 || static_cast<size_t>(got) < n)
      drained_at_ = Clock::now();
    else
      drained_at_.reset();
    errno = err;
    return got;
  }
  if (Held() == 0) {
    begin_ = end_ = 0;
    if (buffer_.size() < SRV_INBOX_SIZE) buffer_.resize(SRV_INBOX_SIZE);
    const long got = Net_RecvSome(fd, buffer_.data(), buffer_.size());
    const int err = errno;
    if (got <= 0 || static_cast<size_t>(got) < buffer_.size())
      drained_at_ = Clock::now();
    else
      drained_at_.reset();
    if (got <= 0) {
      errno = err;
      return got;
    }
    end_ = static_cast<size_t>(got);
  }
  // Short reads are allowed: with 3 bytes held and n 10, 3 are returned and no receive is made.
  const size_t count = std::min(n, Held());
  std::memcpy(data, buffer_.data() + begin_, count);
  begin_ += count;
  return static_cast<long>(count);
}

void SrvInbox::Clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  begin_ = end_ = 0;
  drained_at_.reset();
}
