// Controller discovery against the test controller's DNS server and CLDAP
// service, inside its network namespace. The resolver configuration is a
// file of the test's own naming the controller; every datagram goes to
// 127.0.0.0/8.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "directory/discovery/cldap.h"
#include "directory/discovery/dns_client.h"
#include "directory/discovery/ldap_controller_discovery.h"
#include "directory/discovery/resolv_conf.h"
#include "directory/ldap/ldap_client.h"
#include "directory/net/host_resolver.h"
#include "directory/net/socket.h"
#include "tests/directory/discovery/scripted_dns_peer.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/testdc_env.h"
#include "tests/support/tls_test_pki.h"

using namespace quarn;
using namespace quarn::test;
using namespace std::literals;

namespace {

// Addresses of the namespace's loopback where nothing answers.
const std::string kSilent1 = "127.0.0.2", kSilent2 = "127.0.0.3";
// Where a scripted DNS server listens, and a controller that never answers.
const char* const kScriptedDns = "127.0.0.53";
const char* const kDeadAddress = "127.0.0.4";
// How long a test waits for an answer the controller gives: a loaded
// machine delays its CLDAP and DNS replies far past their usual few ms.
constexpr int kAnswerMs = 10000;

// A file in the temporary folder of this process alone: another checkout may
// run the same tests at the same time.
std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

std::string Word(std::size_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// The records a scripted DNS server answers with, by type and name (no
// letter case); other questions get NXDOMAIN. A UDP reply larger than the
// payload the question announces is truncated to its question.
class TScriptedZone {
 public:
  void AddSrv(const std::string& name, const std::string& target, int port) {
    std::string data = "\x00\x00\x00\x64"s + Word(static_cast<std::size_t>(port));
    for (std::size_t start = 0; start <= target.size();) {
      const std::size_t dot = std::min(target.find('.', start), target.size());
      data += static_cast<char>(dot - start) + target.substr(start, dot - start);
      start = dot + 1;
    }
    Add(drrSRV, name, data + '\0');
  }
  void AddA(const std::string& name, const std::string& address) {
    in_addr bytes{};
    inet_pton(AF_INET, address.c_str(), &bytes);
    Add(drrA, name, std::string(reinterpret_cast<const char*>(&bytes), 4));
  }

  std::string Reply(const std::string& question, bool tcp) const {
    std::string name;
    const std::size_t end = DnsParseString(question, 12, name);
    if (end == 0 || question.size() < end + 2) return {};
    const auto found = records_.find({question.substr(end, 2), Lower(name)});
    if (found == records_.end()) return TScriptedDnsPeer::Reply(question, "", 0, true, 0, 3);
    std::string records;
    for (const std::string& record : found->second) records += record;
    const std::string reply =
        TScriptedDnsPeer::Reply(question, records, static_cast<int>(found->second.size()));
    if (tcp || reply.size() <= TScriptedDnsPeer::PayloadSize(question)) return reply;
    return TScriptedDnsPeer::Reply(question, "", 0, true, 0x02);
  }

 private:
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  void Add(std::uint16_t type, const std::string& name, const std::string& data) {
    records_[{Word(type), Lower(name)}].push_back("\xc0\x0c"s + Word(type) + Word(DNS_CLASS_IN) +
                                                  "\x00\x00\x01\x2c"s + Word(data.size()) + data);
  }
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> records_;
};

// The controller's answers wait as long as the test does; names the hosts
// file does not know are asked of the resolver configuration's servers.
class DiscoveryDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadTestDc(dc_)) GTEST_FAIL() << "run this test with scripts/testdc.sh exec";
    saved_ = ResolvConfPath();
    savedHosts_ = HostsFilePath();
    UseResolvConf("nameserver " + dc_.address + "\nsearch nosuch.test " + dc_.domain + "\n");
    DnsDiscoveryTimeoutMs = kAnswerMs;
    CldapDefaultControllerTimeoutMs = kAnswerMs;
    InstallLdapControllerDiscovery();
    ClearHostCache();
  }
  void TearDown() override {
    if (!saved_.empty()) SetResolvConfPath(saved_);
    SetHostsFilePath(savedHosts_);
    std::filesystem::remove(path_);
    std::filesystem::remove(hostsPath_);
  }
  void UseResolvConf(const std::string& text) {
    std::ofstream(path_) << text;
    SetResolvConfPath(path_.string());
  }
  // A hosts file that knows no name: every name is asked of DNS.
  void ForgetHostsFile() {
    std::ofstream(hostsPath_) << "";
    SetHostsFilePath(hostsPath_.string());
    ClearHostCache();
  }

  TestDc dc_;
  std::string saved_, savedHosts_;
  std::filesystem::path path_ = TempPath("quarn-discovery-resolv.conf");
  std::filesystem::path hostsPath_ = TempPath("quarn-discovery-hosts");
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

// A domain that publishes the root as its LDAP service's target says it has
// no LDAP server: that record names none, and a client looking for one there
// finds none.
TEST_F(DiscoveryDcTest, ARecordWithTheRootAsTargetNamesNoServer) {
  TScriptedZone zone;
  zone.AddSrv("_ldap._tcp.none.tst", "", 0);
  zone.AddSrv("_ldap._tcp.mixed.tst", "", 0);
  zone.AddSrv("_ldap._tcp.mixed.tst", "dc1.mixed.tst", 389);
  TScriptedDnsPeer peer([&](const std::string& question, bool tcp) { return zone.Reply(question, tcp); },
                        kScriptedDns, 53);
  ASSERT_TRUE(peer.Listening());
  TDnsResult result;
  EXPECT_TRUE(DnsQuery("_ldap._tcp.none.tst", result, drrSRV, kScriptedDns, kAnswerMs));
  EXPECT_TRUE(DnsServices("_ldap._tcp.none.tst", kScriptedDns, kAnswerMs).empty());
  EXPECT_EQ(DnsServices("_ldap._tcp.mixed.tst", kScriptedDns, kAnswerMs),
            std::vector<std::string>{"dc1.mixed.tst:389"});

  UseResolvConf("nameserver "s + kScriptedDns + "\n");
  TLdapClient client;
  client.Settings().KerberosDN = "none.tst";
  EXPECT_FALSE(client.Connect(lccCldap, 300));
  EXPECT_EQ(client.ResultString(), "Connect: no LDAP server found on this network");
}

// Sets of 30 and 100 controllers: the first fits the payload announced over
// UDP, the second comes truncated and is asked again over TCP.
TEST_F(DiscoveryDcTest, SrvSetsLargerThanAPlainDatagramComeWhole) {
  for (const int count : {30, 100}) {
    TScriptedZone zone;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
      const std::string target = "dc" + std::to_string(i) + ".big.tst";
      zone.AddSrv("_ldap._tcp.big.tst", target, 389);
      expected.push_back(target + ":389");
    }
    TScriptedDnsPeer peer([&](const std::string& question, bool tcp) { return zone.Reply(question, tcp); },
                          kScriptedDns, 53);
    ASSERT_TRUE(peer.Listening());
    EXPECT_EQ(DnsServices("_ldap._tcp.big.tst", kScriptedDns, kAnswerMs), expected) << count;
    EXPECT_EQ(peer.UdpQuestions(), 1) << count;
    EXPECT_EQ(peer.TcpConnections(), count == 100 ? 1 : 0) << count;
  }
}

TEST_F(DiscoveryDcTest, APortThatIsNotANumberMeansTheLdapPort) {
  TScriptedZone zone;
  zone.AddA("host.big.tst", "127.0.0.77");
  TScriptedDnsPeer peer([&](const std::string& question, bool tcp) { return zone.Reply(question, tcp); },
                        "127.0.0.54", 389);
  ASSERT_TRUE(peer.Listening());
  std::string answer;
  std::uint32_t elapsed = 0;
  EXPECT_TRUE(DnsSendQuestion("127.0.0.54", "ldap", DnsBuildQuestion("host.big.tst", drrA), answer, elapsed,
                              kAnswerMs));
  EXPECT_EQ(peer.UdpQuestions(), 1);
}

// LDAP connections find names as the pings do: through the hook (asking
// the resolver configuration's servers, here a scripted one that alone
// knows the alias), else through the system's resolver (the namespace's
// own hosts file).
TEST_F(DiscoveryDcTest, ConnectionsResolveNamesThroughTheHookThenTheSystem) {
  TScriptedZone zone;
  zone.AddA("alias." + dc_.domain, dc_.address);
  TScriptedDnsPeer peer([&](const std::string& question, bool tcp) { return zone.Reply(question, tcp); },
                        kScriptedDns, 53);
  ASSERT_TRUE(peer.Listening());
  UseResolvConf("nameserver "s + kScriptedDns + "\n");
  ForgetHostsFile();
  for (const bool hook : {true, false}) {
    if (!hook) SetNewSocketIp4Lookup(nullptr);
    const std::string host = hook ? "alias." + dc_.domain : dc_.host;
    TTcpSocket socket;
    EXPECT_NO_THROW(socket.Open(host, "389", kAnswerMs, false, TTlsContext{})) << host;
    EXPECT_TRUE(socket.Connected()) << host;
  }
  EXPECT_EQ(peer.UdpQuestions(), 1);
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
  EXPECT_FALSE(CldapGetDomainInfo(info, 200, dc_.domain, "nosuch." + dc_.domain, "389"));
  EXPECT_THROW(CldapGetDomainInfo(info, 200, "quarn*", dc_.address, "389"), ELdap);
}

// Discovery gives host names: each form of the controller's name reaches
// it, and a port where nothing answers comes last.
TEST_F(DiscoveryDcTest, ControllersAreReachedByNameAndByAddress) {
  const struct {
    const char* what;
    std::string host;
    bool hostsFile;
  } forms[] = {
      {"address", dc_.address, true},
      {"name in the hosts file", dc_.host, true},
      {"name known to DNS only", dc_.host, false},
  };
  for (const auto& form : forms) {
    if (!form.hostsFile) ForgetHostsFile();
    const std::string live = form.host + ":389", dead = form.host + ":1389";
    TCldapDomainInfo info;
    ASSERT_TRUE(CldapGetDomainInfo(info, kAnswerMs, dc_.domain, form.host, "389")) << form.what;
    EXPECT_EQ(info.IP, dc_.address + ":389") << form.what;
    EXPECT_EQ(info.HostName, dc_.host) << form.what;

    std::vector<std::string> hosts = {dead, live};
    CldapSortHosts(hosts, kAnswerMs, 0);
    EXPECT_EQ(hosts, (std::vector<std::string>{live, dead})) << form.what;

    // The site's own list names the controller.
    EXPECT_EQ(CldapGetBestLdapController({dead, live}, dc_.domain, dc_.address, kAnswerMs), dc_.host + ":389")
        << form.what;
  }
  // Without a list of the client's site, the first controller that answered.
  EXPECT_EQ(
      CldapGetBestLdapController({dc_.host + ":1389", dc_.host + ":389"}, dc_.domain, kSilent1, kAnswerMs),
      dc_.host + ":389");
  // A host without a port is pinged on the LDAP port.
  EXPECT_EQ(CldapGetBestLdapController({dc_.host}, dc_.domain, dc_.address, kAnswerMs), dc_.host + ":389");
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

// The domain's DNS lists a controller that never answers before the test
// controller; the dead one's name is known to DNS only.
class DiscoveryDeadFirstDcTest : public DiscoveryDcTest {
 protected:
  void SetUp() override {
    DiscoveryDcTest::SetUp();
    zone_.AddSrv("_ldap._tcp." + dc_.domain, kDeadHost, 389);
    zone_.AddSrv("_ldap._tcp." + dc_.domain, dc_.host, 389);
    zone_.AddA(kDeadHost, kDeadAddress);
    ASSERT_TRUE(dns_.Listening());
    UseResolvConf("nameserver "s + kScriptedDns + "\n");
  }

  const std::string kDeadHost = "dead.quarn.test";
  TScriptedZone zone_;
  TScriptedDnsPeer dns_{[this](const std::string& question, bool tcp) { return zone_.Reply(question, tcp); },
                        kScriptedDns, 53};
};

TEST_F(DiscoveryDeadFirstDcTest, TheClosestControllerLeadsTheList) {
  const std::string dead = kDeadHost + ":389", live = dc_.host + ":389";
  const struct {
    TLdapClientConnect options;
    std::vector<std::string> hosts;
  } cases[] = {
      {0, {dead, live}},
      {lccClosest, {live, dead}},
  };
  for (const auto& c : cases) {
    TLdapClientSettings settings;
    settings.KerberosDN = dc_.domain;
    EXPECT_EQ(FindLdapControllers(settings, c.options, kAnswerMs), c.hosts) << int(c.options);
    EXPECT_EQ(settings.KerberosDN, dc_.domain);
  }
}

// The dead controller speaks TLS on 636 and then never answers the bind:
// the next one is opened as configured, not with what the first tried.
TEST_F(DiscoveryDeadFirstDcTest, EachControllerStartsFromTheConfiguredSettings) {
  TestCa ca;
  TcpRelay dead(dc_.host, std::to_string(dc_.port), ca.Issue(kDeadHost), kDeadAddress, 636);
  dead.Freeze(true);
  const std::string caFile = ::testing::TempDir() + "quarn-discovery-ca-" + std::to_string(getpid()) + ".pem";
  {
    std::ifstream dcCa(dc_.caFile);
    std::ofstream(caFile) << ca.CertificatePem() << dcCa.rdbuf();
  }
  TLdapClient client;
  client.Settings().KerberosDN = dc_.domain;
  client.Settings().AutoBind = lcbPlain;
  client.Settings().UserName = dc_.adminDn;
  client.Settings().Password.assign(dc_.password);
  client.Settings().Timeout = kAnswerMs;
  client.TlsContext.CACertificatesFile = caFile;
  const bool connected = client.Connect(lccTlsFirst, 0);
  std::filesystem::remove(caFile);
  ASSERT_TRUE(connected) << client.ResultString();
  EXPECT_EQ(dead.Accepted(), 1);
  EXPECT_EQ(client.Settings().TargetHost, dc_.host);
  EXPECT_EQ(client.Settings().TargetPort, "636");
  EXPECT_EQ(client.Transmission(), lctEncrypted);
  EXPECT_TRUE(client.Bound());
}
