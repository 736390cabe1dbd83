// Controller discovery against the test controller's DNS server and CLDAP
// service, inside its network namespace. The resolver configuration is a
// file of the test's own naming the controller; every datagram goes to
// 127.0.0.0/8.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "directory/discovery/cldap.h"
#include "directory/discovery/dns_client.h"
#include "directory/discovery/ldap_controller_discovery.h"
#include "directory/discovery/resolv_conf.h"
#include "directory/ldap/ldap_client.h"
#include "tests/directory/discovery/scripted_dns_peer.h"
#include "tests/support/testdc_env.h"

using namespace quarn;
using namespace quarn::test;
using namespace std::literals;

namespace {

// Addresses of the namespace's loopback where nothing answers.
const std::string kSilent1 = "127.0.0.2", kSilent2 = "127.0.0.3";
// How long a test waits for an answer the controller gives: a loaded
// machine delays its CLDAP and DNS replies far past their usual few ms.
constexpr int kAnswerMs = 3000;

class DiscoveryDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadTestDc(dc_)) GTEST_FAIL() << "run this test with scripts/testdc.sh exec";
    saved_ = ResolvConfPath();
    UseResolvConf("nameserver " + dc_.address + "\nsearch nosuch.test " + dc_.domain + "\n");
  }
  void TearDown() override {
    if (!saved_.empty()) SetResolvConfPath(saved_);
    std::filesystem::remove(path_);
  }
  void UseResolvConf(const std::string& text) {
    std::ofstream(path_) << text;
    SetResolvConfPath(path_.string());
  }

  TestDc dc_;
  std::string saved_;
  std::filesystem::path path_ = std::filesystem::temp_directory_path() / "quarn-discovery-resolv.conf";
};

}  // namespace

TEST_F(DiscoveryDcTest, DnsAnswersOfTheController) {
  const std::string service = dc_.host + ":389";
  EXPECT_EQ(DnsLdapServices(dc_.domain, dc_.address), std::vector<std::string>{service});
  EXPECT_EQ(DnsLdapServices(dc_.domain, "TCP@" + dc_.address), std::vector<std::string>{service});
  // A silent server costs its time-out, then the next one answers.
  EXPECT_EQ(DnsLdapServices(dc_.domain, kSilent1 + "," + dc_.address), std::vector<std::string>{service});
  EXPECT_EQ(DnsLookup(dc_.host, dc_.address, kAnswerMs), dc_.address);
  EXPECT_EQ(DnsLookup("nosuch." + dc_.domain, dc_.address, kAnswerMs), "");
  EXPECT_TRUE(DnsServices("_ldap._tcp.nosuch.test", dc_.address, kAnswerMs).empty());

  TDnsResult result;
  ASSERT_TRUE(DnsQuery("_ldap._tcp." + dc_.domain + ".", result, drrSRV, dc_.address, kAnswerMs));
  ASSERT_EQ(result.Answer.size(), 1u);
  EXPECT_EQ(result.Answer[0].Name, "_ldap._tcp." + dc_.domain);
  EXPECT_GT(result.Answer[0].TTL, 0u);
  EXPECT_EQ(result.Answer[0].Text, service);
  EXPECT_EQ(result.Authority.size(), result.Header.NsCount);
  EXPECT_EQ(result.RawAnswer.substr(result.Answer[0].Position + 4, 2), "\x01\x85"s);  // port 389

  // The system configuration: the first search domain with LDAP servers.
  std::string domain;
  EXPECT_EQ(DnsLdapControlers({}, false, &domain), std::vector<std::string>{service});
  EXPECT_EQ(domain, dc_.domain);
}

// Replies the controller cannot give, from a scripted server on port 53 of
// another loopback address of the namespace.
TEST_F(DiscoveryDcTest, QueriesReadEveryRecordOfTheReply) {
  const std::string srv = "\x00\x21\x00\x01\x00\x00\x01\x2c\x00\x0c\x00\x00\x00\x64\x01\x85\x03"s;
  std::string records;  // two answers
  TScriptedDnsPeer peer(
      [&](const std::string& question, bool) { return TScriptedDnsPeer::Reply(question, records, 2); },
      "127.0.0.53", 53);
  ASSERT_TRUE(peer.Listening());
  const std::string name = "_ldap._tcp.quarn.tst";
  struct Case {
    const char* what;
    std::string records;
    bool readable;
  };
  const std::string dc1 = "\xc0\x0c"s + srv + "dc1\xc0\x17"s;
  const Case cases[] = {
      {"targets differing in case", dc1 + "\xc0\x0c"s + srv + "DC1\xc0\x17"s, true},
      {"an OPT record of any class", dc1 + "\x00\x00\x29\x10\x00\x00\x00\x00\x00\x00\x00"s, true},
      {"a pointer past the end", dc1 + "\xc0\xf0"s + srv + "dc2\xc0\x17"s, false},
      {"a record of another class", dc1 + "\xc0\x0c\x00\x21\x00\x03"s + srv.substr(4) + "dc2\xc0\x17"s,
       false},
      {"data past the end", dc1 + "\xc0\x0c"s + srv + "dc2"s, false},
  };
  for (const Case& c : cases) {
    records = c.records;
    TDnsResult result;
    EXPECT_EQ(DnsQuery(name, result, drrSRV, "127.0.0.53"), c.readable) << c.what;
    // The records read before a failing one stay.
    EXPECT_EQ(DnsServices(name, "127.0.0.53"), std::vector<std::string>{"dc1.quarn.tst:389"}) << c.what;
  }
}

TEST_F(DiscoveryDcTest, NetLogonPingTellsTheDomainAndTheClientSite) {
  TCldapDomainInfo info;
  ASSERT_TRUE(CldapGetDomainInfo(info, kAnswerMs, dc_.domain, dc_.address, "389"));
  EXPECT_EQ(info.LogonType, cltAnonymous);
  EXPECT_EQ(info.RawLogonType & 0xFFFF, 23u);
  EXPECT_FALSE(HasFlag(info.Flags, cdfObsolete));
  EXPECT_TRUE(HasFlag(info.Flags, cdfLDAP));
  EXPECT_TRUE(HasFlag(info.Flags, cdfKDC));
  EXPECT_EQ(info.Domain, dc_.domain);
  EXPECT_EQ(info.Forest, dc_.domain);
  EXPECT_EQ(info.HostName, dc_.host);
  EXPECT_EQ(info.NetbiosDomain, dc_.netbios);
  EXPECT_EQ(info.NetbiosHostName, "DC1");
  EXPECT_EQ(info.ServerSite, "Default-First-Site-Name");
  EXPECT_EQ(info.ClientSite, "Default-First-Site-Name");
  EXPECT_EQ(info.IP, dc_.address + ":389");
  EXPECT_NE(info.NtVersion, 0u);

  EXPECT_FALSE(CldapGetDomainInfo(info, 200, dc_.domain, kSilent1, "389"));
  EXPECT_FALSE(CldapGetDomainInfo(info, 200, dc_.domain, dc_.host, "389")) << "addresses only, no look-up";
  EXPECT_THROW(CldapGetDomainInfo(info, 200, "quarn*", dc_.address, "389"), ELdap);
}

TEST_F(DiscoveryDcTest, TheBestControllerIsOneOfTheClientSite) {
  const std::string site = dc_.host + ":389";
  EXPECT_EQ(CldapGetBestLdapController({kSilent1 + ":389", dc_.address + ":389"}, dc_.domain, dc_.address,
                                       kAnswerMs),
            site);
  EXPECT_EQ(CldapGetBestLdapController({kSilent1 + ":389", kSilent2 + ":389"}, dc_.domain, dc_.address, 100),
            kSilent1 + ":389");
  EXPECT_EQ(CldapGetBestLdapController({}, dc_.domain, dc_.address, 100), "");
  EXPECT_EQ(CldapGetLdapController(dc_.domain, dc_.address, kAnswerMs), site);

  std::string domain = "untouched", spn = "untouched";
  EXPECT_EQ(CldapGetDefaultLdapController({}, &domain, &spn), site);
  EXPECT_EQ(domain, dc_.domain);
  EXPECT_EQ(spn, "LDAP/" + dc_.host + "@" + dc_.realm);
  EXPECT_EQ(CldapGetDefaultLdapController("Quarn.Test", &domain, &spn), site);
  EXPECT_EQ(spn, "LDAP/" + dc_.host + "@" + dc_.realm);

  UseResolvConf("nameserver " + dc_.address + "\nsearch nosuch.test\n");
  domain = "untouched";
  EXPECT_EQ(CldapGetDefaultLdapController({}, &domain, &spn), "");
  EXPECT_EQ(domain, "untouched");
}

TEST_F(DiscoveryDcTest, BroadcastsCollectRootDseRepliesByReplyTime) {
  TCldapServers servers;
  ASSERT_EQ(CldapBroadcast(servers, kAnswerMs, dc_.address, "389"), 1);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].IP, dc_.address);
  EXPECT_EQ(servers[0].DnsHostName, dc_.host);
  EXPECT_EQ(servers[0].DefaultNamingContext, dc_.baseDn);
  EXPECT_FALSE(servers[0].LdapServiceName.empty());
  EXPECT_GT(servers[0].TimeMicroSec, 0);

  servers = {{50'000'000, "127.0.0.7", "slow", "", "", ""}, {1, "127.0.0.8", "fast", "", "", ""}};
  ASSERT_EQ(CldapBroadcast(servers, kAnswerMs, dc_.address, "389"), 1);
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0].DnsHostName, "fast");
  EXPECT_EQ(servers[1].DnsHostName, dc_.host);
  EXPECT_EQ(servers[2].DnsHostName, "slow");

  EXPECT_EQ(CldapBroadcast(servers, 100, kSilent1, "389"), 0);
  EXPECT_EQ(servers.size(), 3u);
}

TEST_F(DiscoveryDcTest, HostSortPutsTheAnsweringHostsFirst) {
  const std::vector<std::string> hosts = {kSilent1 + ":389", kSilent2, dc_.address};
  const std::vector<std::string> sorted = {dc_.address, kSilent1 + ":389", kSilent2};
  for (int threshold : {0, 2147483647}) {
    std::vector<std::string> list = hosts;
    CldapSortHosts(list, kAnswerMs, threshold);
    EXPECT_EQ(list, sorted) << threshold;
  }
  std::vector<std::string> list = {dc_.address + ":1389", dc_.address + ":389"};
  CldapSortHosts(list, kAnswerMs, 0);
  EXPECT_EQ(list, (std::vector<std::string>{dc_.address + ":389", dc_.address + ":1389"}));
  std::vector<std::string> none;
  CldapSortHosts(none, 300, 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(DiscoveryDcTest, ClientsWithoutAHostConnectToTheDiscoveredController) {
  InstallLdapControllerDiscovery();
  struct Case {
    const char* what;
    TLdapClientConnect options;
    std::string port, spn;
  };
  const Case cases[] = {
      {"CLDAP, TLS first", lccCldap | lccTlsFirst, "636", "LDAP/" + dc_.host + "@" + dc_.realm},
      {"DNS, closest first", lccClosest, "389", ""},
  };
  for (const Case& c : cases) {
    TLdapClient client;
    client.TlsContext.CACertificatesFile = dc_.caFile;
    ASSERT_TRUE(client.Connect(c.options, kAnswerMs)) << c.what << ": " << client.ResultString();
    EXPECT_EQ(client.Settings().TargetHost, dc_.host) << c.what;
    EXPECT_EQ(client.Settings().TargetPort, c.port) << c.what;
    EXPECT_EQ(client.Settings().KerberosDN, dc_.domain) << c.what;
    EXPECT_EQ(client.Settings().KerberosSpn, c.spn) << c.what;
  }

  TLdapClient client;
  client.Settings().KerberosDN = "nosuch.test";
  EXPECT_FALSE(client.Connect(lccCldap, 300));
  EXPECT_EQ(client.ResultString(), "Connect: no LDAP server found on this network");
  EXPECT_EQ(client.Settings().KerberosDN, "nosuch.test");
}
