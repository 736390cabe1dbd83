// The test domain controller as the dc fixture leaves it: reachable inside its
// namespace on the LDAP and LDAPS ports, by name and by address. Checked with
// plain sockets so that it holds before any client code runs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/testdc_env.h"

namespace {

bool Connects(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* ai = found; ai && !ok; ai = ai->ai_next) {
    const int fd = socket(ai->ai_family, ai->ai_socktype, 0);
    if (fd < 0) continue;
    ok = connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

TEST(TestDcTest, AnswersOnLdapAndLdapsPorts) {
  QUARN_REQUIRE_TESTDC(dc);
  for (const std::string& host : {dc.host, dc.address}) {
    EXPECT_TRUE(Connects(host, dc.port)) << host;
    EXPECT_TRUE(Connects(host, dc.tlsPort)) << host;
  }
}

TEST(TestDcTest, HostNameResolvesToTheControllerAddress) {
  QUARN_REQUIRE_TESTDC(dc);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  ASSERT_EQ(getaddrinfo(dc.host.c_str(), nullptr, &hints, &found), 0);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  EXPECT_EQ(std::string(text), dc.address);
}

}  // namespace
