/*
 * Opens a TCP listener on loopback, prints the port it got, then polls it and hands each accepted
 * connection to a callback. Peer_Listen must run first; its socket feeds Peer_AcceptLoop.
 */
#include "tests/support/peerlisten.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vtest {

int Peer_Listen(const char* name, uint16_t port, int backlog) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener >= 0) {
    int one = 1;
    // SO_REUSEADDR lets a fixed port be bound again while an earlier peer's connections on it
    // still linger.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // getsockname rewrites addr with the bound port, which is how port 0 learns the one the kernel
  // picked.
  socklen_t len = sizeof addr;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, backlog) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::fprintf(stderr, "%s: cannot listen: %s\n", name, std::strerror(errno));
    // Any failing step closes the socket and reports the errno that step left.
    if (listener >= 0) close(listener);
    return -1;
  }
  std::printf("%d\n", ntohs(addr.sin_port));
  // Flushed because standard output to a pipe is fully buffered; the reader would otherwise wait
  // for the port.
  std::fflush(stdout);
  return listener;
}

int Peer_AcceptLoop(int listener, bool watch_stdin, const std::function<void(int fd)>& serve) {
  for (;;) {
    pollfd p[2] = {{listener, POLLIN, 0}, {0, POLLIN, 0}};
    // The standard-input entry is polled only when watch_stdin, since the count is then 2.
    int rc = poll(p, watch_stdin ? 2 : 1, -1);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return 1;
    if (watch_stdin && p[1].revents) {
      char sink[256];
      // Bytes on standard input are discarded; only end of file or a read error ends the loop.
      if (read(0, sink, sizeof sink) <= 0) return 0;
    }
    if (!p[0].revents) continue;
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // serve runs on this thread, so the next accept waits until it returns.
    serve(fd);
  }
}

}  // namespace vtest
