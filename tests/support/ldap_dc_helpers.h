#pragma once

// Helpers of the tests that work on entries of the test domain controller:
// an administrator's connection, unique names, bulk creation, and the
// answers of OpenLDAP's ldapsearch to compare with.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/testdc_env.h"

namespace quarn::test {

// A client (TLdapClient or a subclass) bound as `user` with a simple bind on
// the plain port; a test failure and nullptr when the bind fails.
template <typename Client = TLdapClient>
std::unique_ptr<Client> ConnectAs(const TestDc& dc, const std::string& user, const std::string& password) {
  TLdapClientSettings settings;
  settings.TargetHost = dc.host;
  settings.TargetPort = std::to_string(dc.port);
  settings.UserName = user;
  settings.Password.assign(password);
  settings.AllowUnsafePasswordBind = true;
  settings.Timeout = 120000;  // a loaded controller can take long over one reply
  auto client = std::make_unique<Client>(settings);
  if (!client->Connect(lccNoDiscovery) || !client->Bind()) {
    ADD_FAILURE() << "cannot bind to the test controller as " << user << ": " << client->ResultString();
    return nullptr;
  }
  return client;
}

// The number of bytes the controller answers a simple bind with, measured
// through a relay to its plain port (what the relay recorded before is
// dropped); 0, and a test failure, when the bind fails.
inline std::size_t BindAnswerSize(const TestDc& dc, TcpRelay& relay) {
  TestDc viaRelay = dc;
  viaRelay.host = "127.0.0.1";
  viaRelay.port = std::stoi(relay.Port());
  relay.TakeServerBytes();
  if (!ConnectAs(viaRelay, dc.adminDn, dc.password)) return 0;
  return relay.TakeServerBytes().size();
}

// A client bound as the administrator, on the plain port.
inline std::unique_ptr<TLdapClient> ConnectAdmin(const TestDc& dc) {
  return ConnectAs(dc, dc.adminDn, dc.password);
}

// A name that no other run of the tests uses.
inline std::string UniqueName(const std::string& prefix) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return prefix + "-" + std::to_string(now % 1000000007);
}

inline TLdapAttributeList Entry(std::initializer_list<std::pair<const char*, std::string>> values) {
  TLdapAttributeList list;
  for (const auto& [name, value] : values) list.Add(name, value);
  return list;
}

inline bool AddOu(TLdapClient& client, const std::string& dn) {
  return client.Add(dn, Entry({{"objectClass", "organizationalUnit"}}));
}

// Creates `count` contacts CN=<prefix><i> under `parent`; their DNs.
inline std::vector<std::string> AddContacts(TLdapClient& client, const std::string& parent,
                                            const std::string& prefix, int count) {
  std::vector<std::string> dns;
  for (int i = 0; i < count; ++i) {
    const std::string dn = "CN=" + prefix + std::to_string(i) + "," + parent;
    if (!client.Add(dn, Entry({{"objectClass", "contact"}}))) {
      ADD_FAILURE() << dn << ": " << client.ResultString();
      break;
    }
    dns.push_back(dn);
  }
  return dns;
}

// The DNs below `base` at the given scope, read by the project's client
// with paging.
inline std::vector<std::string> ListDns(TLdapClient& client, const std::string& base, TLdapSearchScope scope,
                                        const std::string& filter = "") {
  std::vector<std::string> dns;
  const TLdapSearchScope saved = client.SearchScope;
  client.SearchScope = scope;
  client.SearchBegin(1000);
  while (client.Search(base, false, filter, {"cn"})) {
    for (int i = 0; i < client.SearchResult.Count(); ++i)
      dns.push_back(client.SearchResult.Items(i).ObjectName);
    if (client.SearchCookie.empty()) break;
  }
  client.SearchEnd();
  client.SearchScope = saved;
  return dns;
}

// Output of a command run through the shell (inside the controller's
// namespace, like the test itself).
inline std::string RunCommand(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
  return output;
}

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The values of one attribute as ldapsearch prints them (-LLL, unwrapped;
// base64 values decoded by the caller when the line has "::").
inline std::vector<std::string> LdapsearchValues(const TestDc& dc, const std::string& base,
                                                 const std::string& scope, const std::string& filter,
                                                 const std::string& attribute) {
  const std::string command = "ldapsearch -x -LLL -o ldif-wrap=no -H ldap://" + dc.host + " -D " +
                              ShellQuote(dc.adminDn) + " -w " + ShellQuote(dc.password) + " -b " +
                              ShellQuote(base) + " -s " + scope + " " + ShellQuote(filter) + " " +
                              ShellQuote(attribute) + " 2>/dev/null";
  std::vector<std::string> values;
  const std::string output = RunCommand(command);
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !SameAttributeName(line.substr(0, colon), attribute)) continue;
    values.push_back(line.substr(colon + (line[colon + 1] == ':' ? 3 : 2)));
  }
  return values;
}

// A suite that works below one organisational unit of its own, made when
// the suite starts (named after `prefix`) and deleted when it ends. Tests
// skip when the controller cannot be reached.
template <typename Suite>
class EntriesDcTest : public testing::Test {
 protected:
  static void OpenRoot(const std::string& prefix) {
    if (!LoadTestDc(dc_)) return;
    client_ = ConnectAdmin(dc_).release();
    if (!client_) return;
    root_ = "OU=" + UniqueName(prefix) + "," + dc_.baseDn;
    ASSERT_TRUE(AddOu(*client_, root_)) << client_->ResultString();
  }

  static void TearDownTestSuite() {
    if (client_) client_->Delete(root_, true);
    delete client_;
    client_ = nullptr;
  }

  void SetUp() override {
    if (!client_) GTEST_SKIP() << "no connection to the test controller";
  }

  static inline TestDc dc_;
  static inline TLdapClient* client_ = nullptr;
  static inline std::string root_;
};

}  // namespace quarn::test
