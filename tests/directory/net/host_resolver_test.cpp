#include "directory/net/host_resolver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace quarn;

namespace {

const char* const kHosts =
    "# a comment naming commented.quarn.tst\n"
    "127.0.0.1\tlocalhost\n"
    "::1 localhost ip6-localhost\n"
    "127.0.0.10 DC1.Quarn.Tst dc1   # the controller\n"
    "fd00::20 both.quarn.tst six.quarn.tst\n"
    "127.0.0.20 both.quarn.tst\n"
    "not-an-address bogus.quarn.tst\n"
    "\n";

TEST(HostResolverTest, HostsFileLinesGiveTheFirstIp4AddressOfAName) {
  const struct {
    const char* host;
    const char* address;
  } cases[] = {
      {"dc1.quarn.tst", "127.0.0.10"},  // letter case ignored
      {"DC1", "127.0.0.10"},
      {"both.quarn.tst", "127.0.0.20"},  // IPv4 before an earlier IPv6 line
      {"six.quarn.tst", "fd00::20"},     // IPv6 when there is nothing else
      {"ip6-localhost", "::1"},
      {"commented.quarn.tst", ""},
      {"bogus.quarn.tst", ""},  // a line without an address
      {"quarn.tst", ""},        // whole names only
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindInHostsText(kHosts, c.host), c.address) << c.host;
}

// The resolver's order: address texts, the hosts file, "localhost", then
// the hook, whose IPv4 answers are kept.
class HostResolverOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = HostsFilePath();
    std::ofstream(path_) << kHosts;
    SetHostsFilePath(path_);
    ClearHostCache();
    SetNewSocketIp4Lookup([this](std::string_view host, std::string_view servers) {
      asked_.emplace_back(host);
      servers_ = servers;
      return answer_;
    });
  }
  void TearDown() override {
    SetNewSocketIp4Lookup(nullptr);
    SetNewSocketIp4LookupServer({});
    SetHostsFilePath(saved_);
    ClearHostCache();
    std::remove(path_.c_str());
  }

  std::string saved_, path_ = ::testing::TempDir() + "quarn-hosts-" + std::to_string(getpid());
  std::vector<std::string> asked_;
  std::string servers_, answer_ = "127.0.0.30";
};

TEST_F(HostResolverOrderTest, TheHookIsAskedOnlyForNamesNothingElseKnows) {
  const struct {
    const char* host;
    const char* address;
  } known[] = {
      {"127.0.0.99", "127.0.0.99"}, {"fe80::1", "fe80::1"},        {"dc1", "127.0.0.10"},
      {"LocalHost", "127.0.0.1"},   {"six.quarn.tst", "fd00::20"}, {"", ""},
  };
  for (const auto& c : known) EXPECT_EQ(ResolveHostAddress(c.host), c.address) << c.host;
  EXPECT_TRUE(asked_.empty());

  SetNewSocketIp4LookupServer("127.0.0.53");
  EXPECT_EQ(ResolveHostAddress("new.quarn.tst"), "127.0.0.30");
  EXPECT_EQ(servers_, "127.0.0.53");
  answer_ = "127.0.0.31";  // an answer once given is kept, whatever the case of the name
  EXPECT_EQ(ResolveHostAddress("NEW.quarn.tst"), "127.0.0.30");
  EXPECT_EQ(asked_, std::vector<std::string>{"new.quarn.tst"});

  ClearHostCache();
  EXPECT_EQ(ResolveHostAddress("new.quarn.tst"), "127.0.0.31");
  EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(HostResolverOrderTest, AnswersThatAreNotIp4AddressesAreNeitherUsedNorKept) {
  for (const char* answer : {"", "fd00::30", "other.quarn.tst", "127.0.0.300"}) {
    answer_ = answer;
    EXPECT_EQ(ResolveHostAddress("new.quarn.tst"), "") << answer;
  }
  EXPECT_EQ(asked_.size(), 4u);  // nothing kept: asked every time

  SetNewSocketIp4Lookup(nullptr);
  EXPECT_EQ(ResolveHostAddress("new.quarn.tst"), "");
  SetHostsFilePath(path_ + ".absent");  // a missing file knows nothing but still resolves addresses
  EXPECT_EQ(ResolveHostAddress("dc1"), "");
  EXPECT_EQ(ResolveHostAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(ResolveHostAddress("127.0.0.10"), "127.0.0.10");
}

}  // namespace
