// A TLS handshake with a peer that has already gone: an error to report,
// never a SIGPIPE that ends the console (OpenSSL writes with write(2), and a
// failed handshake still writes its alert).
#include "directory/net/tls_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace quarn {
namespace {

// A loopback connection whose server side accepted and closed at once, the
// way a controller going down (or a proxy in front of one that is down)
// does; the client's descriptor, or -1.
int ConnectionClosedByThePeer() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0;
  const int server = connected ? accept(listener, nullptr, nullptr) : -1;
  close(listener);
  if (server < 0) {
    close(client);
    return -1;
  }
  close(server);
  // The peer's FIN has arrived: the client's first write then meets a reset.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return client;
}

TEST(TlsSessionTest, AHandshakeWithAPeerThatHasGoneFailsWithoutASignal) {
  // Signals stay as a console has them: SIGPIPE ends the process.
  std::signal(SIGPIPE, SIG_DFL);
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int fd = ConnectionClosedByThePeer();
    ASSERT_GE(fd, 0);
    EXPECT_THROW(TTlsSession(fd, "dc1.quarn.test", TTlsContext{}), ENetSock);
    close(fd);
  }
}

}  // namespace
}  // namespace quarn
