// Writes the seeds of the fuzz targets from the test controller's real
// traffic: the LDAP answers of each operation of the client's fuzz target
// (recorded by a relay between the client and the controller), DNS and
// CLDAP replies, SIDs, the controller's certificates and a few encoded
// conditional expressions. Run by hand inside the controller's namespace:
//   scripts/testdc.sh exec build/tests/directory/fuzz_corpus_capture tests/directory/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "directory/discovery/cldap_message.h"
#include "directory/discovery/dns_client.h"
#include "directory/net/udp_socket.h"
#include "directory/security/conditional_ace.h"
#include "directory/security/x509_certificate.h"
#include "tests/directory/fuzz/ldap_client_operations.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/testdc_env.h"

namespace {

using namespace quarn;
namespace fs = std::filesystem;

// The message ID of the seeds' CLDAP pings (cldap_fuzz.cpp reads it).
constexpr int kPingId = 0x51AB;

// Set once by main before the first capture; Write puts each seed in a subfolder of it named after
// the fuzz target.
fs::path corpus;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(corpus / target);
  // Binary mode keeps the bytes as they were received. The temporary stream closes at the end of
  // the statement, and a seed of the same name from an earlier run is replaced.
  std::ofstream(corpus / target / name, std::ios::binary) << bytes;
  std::cout << target << "/" << name << ": " << bytes.size() << " bytes\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CaptureLdap(const test::TestDc& dc) {
  for (int operation = 0; operation < fuzz::coOperationCount; ++operation) {
    // A new relay for each operation, so that the recorded bytes hold the answers to this one
    // alone. The client below connects to the relay's local port instead of the controller's.
    test::TcpRelay relay(dc.host, std::to_string(dc.port));
    TLdapClientSettings settings;
    settings.TargetHost = "127.0.0.1";
    settings.TargetPort = relay.Port();
    settings.UserName = dc.adminDn;
    settings.Password.assign(dc.password);
    settings.AllowUnsafePasswordBind = true;
    settings.Timeout = 60000;
    {
      // The inner block destroys the client before the relay's bytes are taken, so the recording
      // covers the client's whole life.
      TQuarnLdapClient client(settings);
      if (client.Connect(lccNoDiscovery, 0)) fuzz::RunClientOperation(client, operation);
    }
    const std::string answers = relay.TakeServerBytes();
    // The first byte is the operation's number, which ties the answers to the operation that asked
    // for them: operation 2 gives a byte 2, then the answers. The BER seed is the same traffic
    // without that byte.
    Write("ldap_client", fuzz::ClientOperationName(operation), static_cast<char>(operation) + answers);
    Write("ber", fuzz::ClientOperationName(operation), answers);
  }
}

void CaptureDns(const test::TestDc& dc) {
  const struct {
    const char* name;
    std::string question;
    std::uint16_t type;
  } questions[] = {
      {"srv", "_ldap._tcp." + dc.domain, drrSRV},
      {"srv_site", "_ldap._tcp.Default-First-Site-Name._sites." + dc.domain, drrSRV},
      {"a", dc.host, drrA},
      {"soa", dc.domain, drrSOA},
      {"ns", dc.domain, drrNS},
  };
  for (const auto& q : questions) {
    std::string answer;
    std::uint32_t elapsed = 0;
    // A question that gets no answer leaves no seed, and the loop goes on with the next one.
    if (DnsSendQuestion(dc.address, "53", DnsBuildQuestion(q.question, q.type), answer, elapsed, 5000))
      Write("dns_message", q.name, answer);
  }
}

void CaptureCldap(const test::TestDc& dc) {
  const struct {
    const char* name;
    std::string message;
  } pings[] = {
      {"netlogon", CldapNetLogonMessage(kPingId, dc.domain)},
      {"rootdse", CldapSearchMessage(kPingId, "(objectClass=*)", {"dnsHostName", "defaultNamingContext"})},
  };
  for (const auto& ping : pings) {
    // A socket for each ping, so a late reply to the first cannot be taken for the reply to the
    // second, which carries the same message ID.
    TUdpSocket socket;
    sockaddr_in address{};
    std::string reply;
    // The timeout is set before anything is sent: UDP may lose either datagram, and the receive
    // would otherwise wait without end. The limit of 65536 bytes is above the largest UDP payload,
    // so a reply is not cut.
    if (Ip4SocketAddress(dc.address, "389", address) && socket.SetReceiveTimeout(5000) &&
        socket.SendTo(address, ping.message) && socket.ReceiveFrom(reply, 65536))
      Write("cldap", ping.name, reply);
  }
}

void CaptureSids(const test::TestDc& dc) {
  TLdapClientSettings settings;
  settings.TargetHost = dc.host;
  settings.TargetPort = std::to_string(dc.port);
  settings.UserName = dc.adminDn;
  settings.Password.assign(dc.password);
  settings.AllowUnsafePasswordBind = true;
  TLdapClient client(settings);
  client.SearchScope = lssSingleLevel;
  if (!client.Connect(lccNoDiscovery, 0) || !client.Bind() ||
      !client.Search("CN=Builtin," + dc.baseDn, false, "", {"objectSid"}))
    return;
  // The limit counts entries, not seeds. An entry without a SID is passed over and its number
  // stays unused: if entry 2 has none, raw1 is followed by raw3.
  for (int i = 0; i < client.SearchResult.Count() && i < 6; ++i)
    if (const TLdapAttribute* sid = client.SearchResult.Items(i).Find("objectSid"); sid && sid->Count() > 0) {
      // The raw and text seeds of one number hold the same SID in its two forms.
      Write("sid", "raw" + std::to_string(i), sid->Values()[0]);
      Write("sid", "text" + std::to_string(i), RawSidToText(sid->Values()[0]));
    }
  Write("sid", "domain", RawSidToText(client.DomainSid()));
}

void CaptureCertificates(const test::TestDc& dc) {
  // The certificates are looked for in the folder that holds the CA file.
  const fs::path tls = fs::path(dc.caFile).parent_path();
  for (const char* name : {"ca.pem", "cert.pem"}) {
    const std::string pem = ReadFile((tls / name).string());
    Write("x509_certificate", name, pem);
    // The DER form is written beside the PEM one, so ca.pem also gives ca.der; when the conversion
    // yields nothing, only the PEM seed remains.
    if (const auto der = PemToDer(pem))
      Write("x509_certificate", fs::path(name).stem().string() + ".der", *der);
  }
}

void EncodeExpressions() {
  const char* expressions[] = {
      "(@User.Title == \"PM\")",
      "((Member_of {SID(BA), SID(S-1-5-21-10-20-30-512)}) && (@Device.Bitlocker >= 1))",
      "(!(Exists @Resource.Project) || (@User.Department Any_of {\"Sales\", \"HR\"}))",
      "(@User.smartcard == 1 || Not_Member_of_Any {SID(DA)})",
  };
  int n = 0;
  for (const char* text : expressions) {
    TAceTextTree tree;
    if (tree.FromText(text) != TAceTextParse::tpSuccess) continue;
    // SID(DA) names a group relative to a domain, so encoding needs a domain SID. A fixed one is
    // used, not the controller's, which keeps these seeds independent of the test domain.
    RawSid domain;
    TryDomainTextToSid("S-1-5-21-10-20-30", domain);
    // The number grows only when a seed is written, so the names have no gaps: if the second
    // expression did not parse, the third would become expression1.
    Write("conditional_ace", "expression" + std::to_string(n++), tree.ToBinary(domain));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_corpus_capture CORPUS-FOLDER\n";
    return 2;
  }
  // Must precede the captures, which all write below this folder. A wrong call exits with 2, a
  // missing test controller with 1; a single capture that gets no answer does not change the exit
  // code.
  corpus = argv[1];
  test::TestDc dc;
  if (!test::LoadTestDc(dc)) {
    std::cerr << "run inside the controller's namespace: scripts/testdc.sh exec ...\n";
    return 1;
  }
  CaptureLdap(dc);
  CaptureDns(dc);
  CaptureCldap(dc);
  CaptureSids(dc);
  CaptureCertificates(dc);
  EncodeExpressions();
  return 0;
}
