// The listening side every stand-in peer shares: a socket on loopback whose
// port goes to standard output as the peer's first line (StandIn reads it),
// and the loop that hands each connection to the peer until the test closes
// the peer's standard input.
#pragma once

#include <cstdint>
#include <functional>

namespace vtest {

// Listens on 127.0.0.1:`port` (0: any free port) with room for `backlog`
// waiting connections and prints the port taken on a line of its own. The
// socket, or -1 after "NAME: cannot listen: REASON" on standard error.
int Peer_Listen(const char* name, uint16_t port, int backlog);

// Accepts connections on `listener` and hands each one, with Nagle's delay
// off, to `serve`, which owns it from then on. With `watch_stdin` the loop
// ends when standard input closes. The exit status: 0 when standard input
// closed, 1 when waiting failed.
int Peer_AcceptLoop(int listener, bool watch_stdin, const std::function<void(int fd)>& serve);

}  // namespace vtest
