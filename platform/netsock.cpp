/*
 * Thin wrappers that turn POSIX socket calls into 0-or-errno results, retrying any call that EINTR
 * interrupts. A send or connect with a time limit fixes a deadline on the steady clock once, at
 * the start. Each poll then waits only for what is left of that deadline, rounded up to whole
 * milliseconds, so a remainder under a millisecond still gets a wait of 1 rather than 0. Receiving
 * never blocks, so a caller that must wait pairs Net_RecvSome with Net_WaitReadable or
 * Net_WaitData.
 */
#include "platform/netsock.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

std::string Net_ErrorText(int err) { return "error " + std::to_string(err) + ": " + std::strerror(err); }

int Net_SendAll(int fd, const void* data, size_t n, size_t chunk, size_t* sent, int timeout_ms) {
  const char* p = static_cast<const char*>(data);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a signal. MSG_DONTWAIT is set only
  // when there is a limit, so without one send simply blocks.
  const int flags = MSG_NOSIGNAL | (timeout_ms > 0 ? MSG_DONTWAIT : 0);
  *sent = 0;
  while (*sent < n) {
    size_t piece = n - *sent < chunk ? n - *sent : chunk;
    ssize_t w = send(fd, p + *sent, piece, flags);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && timeout_ms > 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room: wait for it, up to what is left of the time.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd out{fd, POLLOUT, 0};
      // Once the deadline has passed, poll is not called and the send ends as ETIMEDOUT, even if
      // room has come free.
      int rc = left.count() <= 0 ? 0 : poll(&out, 1, static_cast<int>(left.count()));
      if (rc == 0) return ETIMEDOUT;
      if (rc < 0 && errno != EINTR) return errno;
      continue;
    }
    if (w < 0) return errno;
    // Zero bytes sent for a piece that was not empty is taken as the peer gone.
    if (w == 0) return EPIPE;
    *sent += static_cast<size_t>(w);
  }
  return 0;
}

long Net_RecvSome(int fd, void* data, size_t n) {
  for (;;) {
    ssize_t r = recv(fd, data, n, MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    return static_cast<long>(r);
  }
}

int Net_WaitReadable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int rc = poll(&p, 1, timeout_ms);
    if (rc < 0 && errno == EINTR) continue;
    return rc < 0 ? -1 : rc > 0 ? 1 : 0;
  }
}

int Net_WaitData(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  for (;;) {
    int rc = poll(&p, 1, timeout_ms);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return rc < 0 ? -1 : 0;
    // POLLRDHUP or an error flag beside POLLIN means the readable bytes may be only the end of the
    // stream, so the result is 2 and a read has to decide.
    const bool only_data = (p.revents & POLLIN) && !(p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
    return only_data ? 1 : 2;
  }
}

int Net_Connect(int fd, const sockaddr* addr, socklen_t size, int timeout_ms) {
  const int was = fcntl(fd, F_GETFL);
  // With the socket non-blocking, connect returns EINPROGRESS instead of blocking. The old flags
  // are put back at the end whatever the outcome.
  if (was < 0 || fcntl(fd, F_SETFL, was | O_NONBLOCK) != 0) return errno;
  int err = connect(fd, addr, size) == 0 ? 0 : errno;
  if (err == EINPROGRESS || err == EINTR) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
      // An interrupted connect goes on by itself: it is waited for here as
      // one in progress is, without a limit when none is given.
      int wait = -1;
      if (timeout_ms > 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        wait = left > 0 ? static_cast<int>(left) : 0;
      }
      const int rc = poll(&p, 1, wait);
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0) {
        err = errno;
      } else if (rc == 0) {
        err = ETIMEDOUT;
      } else {
        socklen_t len = sizeof err;
        // Being writable only means the attempt has finished; SO_ERROR gives its outcome, 0 for a
        // connection made.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
      break;
    }
  }
  // A failure to put the flags back is reported only when the connect itself succeeded, so it
  // never hides the connect's own error.
  if (fcntl(fd, F_SETFL, was) != 0 && err == 0) err = errno;
  return err;
}

int Net_SetNoDelay(int fd) {
  int one = 1;
  return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0 ? 0 : errno;
}

int Net_SetLinger(int fd, bool on, int seconds) {
  linger l{on ? 1 : 0, seconds};
  return setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? 0 : errno;
}

int Net_Readable(int fd, int* count) { return ioctl(fd, FIONREAD, count) == 0 ? 0 : errno; }
