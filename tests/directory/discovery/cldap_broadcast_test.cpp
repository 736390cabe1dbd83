/*
 * Checks that a CLDAP broadcast ends by its own time-out even while datagrams keep arriving. The
 * peer's thread waits for the ping, then floods its sender with unreadable replies, while the test
 * thread times the call and expects no server. Both threads share the stop flag, which the
 * destructor sets to end the peer.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "directory/discovery/cldap.h"

using namespace quarn;

namespace {

using Clock = std::chrono::steady_clock;

// A UDP peer on loopback that answers the first datagram it gets with a
// steady stream of datagrams to its sender, one every few milliseconds,
// for up to 20 s.
class TDatagramStream {
 public:
  TDatagramStream() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one, which getsockname reads back.
    bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Stream(); });
  }
  ~TDatagramStream() {
    // Set before the join, which could otherwise last the full 20 s; the socket closes once the
    // thread has ended.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string Port() const { return std::to_string(port_); }

 private:
  void Stream() {
    char buffer[2000];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    pollfd p{fd_, POLLIN, 0};
    while (!stop_ && poll(&p, 1, 20) <= 0) {
    }
    if (stop_ || recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size) <= 0)
      return;
    const std::string datagram = "0\x04junk";  // not a readable reply
    for (const auto end = Clock::now() + std::chrono::seconds(20); !stop_ && Clock::now() < end;) {
      sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  int fd_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

TEST(CldapBroadcastTest, AStreamOfDatagramsDoesNotOutlastTheTimeOut) {
  TDatagramStream stream;
  TCldapServers servers;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(CldapBroadcast(servers, 300, "127.0.0.1", stream.Port()), 0);
  // The limit lies between the 300 ms asked for and the stream's 20 s: a wait restarted by each
  // datagram would overrun it.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(servers.empty());
}
