// The LDAP client against the test domain controller: plain and TLS
// connections, simple and Kerberos binds, the sealed security layer,
// unbind and reconnection.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "directory/net/socket.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/testdc_env.h"

namespace quarn {
namespace {

TLdapClientSettings SettingsFor(const test::TestDc& dc, const std::string& host, int port) {
  TLdapClientSettings settings;
  settings.TargetHost = host;
  settings.TargetPort = std::to_string(port);
  settings.UserName = dc.adminDn;
  settings.Password.assign(dc.password);
  settings.Timeout = 60000;
  return settings;
}

// A whole-subtree search for (objectClass=*) returning the names only;
// the number of entries received, or -1 when the search failed.
int CountEntries(TLdapClient& client, const std::string& base) {
  const std::string request =
      Asn(LDAP_ASN1_SEARCH_REQUEST, {AsnTyped(base, ASN1_OCTSTR), Asn(2, ASN1_ENUM), Asn(0, ASN1_ENUM),
                                     Asn(0), Asn(0), ASN1_BOOLEAN_VALUE[0], AsnTyped("objectClass", 0x87),
                                     AsnSeq({AsnTyped("distinguishedName", ASN1_OCTSTR)})});
  client.SendPacket(request);
  for (int entries = 0;;) {
    int pos = 1;
    client.DecodeResponse(pos, client.ReceiveResponse());
    if (client.ResponseTag() == LDAP_ASN1_SEARCH_ENTRY)
      ++entries;
    else if (client.ResponseTag() == LDAP_ASN1_SEARCH_DONE)
      return client.ResultCode() == 0 ? entries : -1;
    else if (client.ResponseTag() != LDAP_ASN1_SEARCH_REFERENCE)
      return -1;
  }
}

// A private credential cache, with a ticket from kinit when asked.
void UseCredentialCache(const test::TestDc& dc, const std::string& name, bool withTicket) {
  const std::string cache = "/tmp/quarn-ldap-test-" + name + "-" + std::to_string(getpid());
  unlink(cache.c_str());
  setenv("KRB5CCNAME", ("FILE:" + cache).c_str(), 1);
  if (withTicket) {
    const std::string kinit =
        "printf '%s\\n' \"$QUARN_DC_PASSWORD\" | kinit " + dc.admin + "@" + dc.realm + " >/dev/null";
    ASSERT_EQ(std::system(kinit.c_str()), 0);
  }
}

TEST(LdapClientDcTest, SimpleBindOnThePlainPortNeedsExplicitPermission) {
  QUARN_REQUIRE_TESTDC(dc);
  TLdapClient client(SettingsFor(dc, dc.host, dc.port));
  EXPECT_THROW(client.Bind(), ELdap);
  EXPECT_FALSE(client.Bound());
  client.Settings().AllowUnsafePasswordBind = true;
  ASSERT_TRUE(client.Bind()) << client.ResultString();
  EXPECT_EQ(client.BoundUser(), dc.adminDn);
  EXPECT_EQ(client.Transmission(), lctPlain);
  EXPECT_GT(CountEntries(client, dc.baseDn), 10);
  EXPECT_TRUE(client.Close());
  EXPECT_EQ(client.Transmission(), lctNone);
  EXPECT_FALSE(client.Bound());
  EXPECT_EQ(client.BoundAs(), lcbPlain);  // kept for a later reconnection
}

TEST(LdapClientDcTest, WrongPasswordGivesResult49WithItsReadableText) {
  QUARN_REQUIRE_TESTDC(dc);
  TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.tlsPort);
  settings.Password.assign("Wrong-Passw0rd");
  settings.AutoBind = lcbPlain;
  TLdapClient client(settings);
  client.TlsContext.CACertificatesFile = dc.caFile;
  EXPECT_FALSE(client.Connect(lccNoDiscovery, 0));
  EXPECT_EQ(client.ResultCode(), 49);
  EXPECT_EQ(client.ResultError(), leInvalidCredentials);
  EXPECT_EQ(client.ResultString().rfind("Invalid credentials (#49) 1326 ERROR_LOGON_FAILURE [", 0), 0u)
      << client.ResultString();
  EXPECT_FALSE(client.Connected());
}

TEST(LdapClientDcTest, TlsVerifiesTheControllerCertificate) {
  QUARN_REQUIRE_TESTDC(dc);
  struct {
    const char* what;
    std::string host;
    bool trustCa;
    bool ignoreErrors;
    bool connects;
  } const cases[] = {
      {"trusted CA, host name", dc.host, true, false, true},
      {"untrusted", dc.host, false, false, false},
      {"untrusted, errors ignored", dc.host, false, true, true},
      {"address instead of the certified name", dc.address, true, false, false},
  };
  for (const auto& c : cases) {
    TLdapClientSettings settings = SettingsFor(dc, c.host, dc.tlsPort);
    settings.AutoBind = lcbPlain;
    TLdapClient client(settings);
    if (c.trustCa) client.TlsContext.CACertificatesFile = dc.caFile;
    client.TlsContext.IgnoreCertificateErrors = c.ignoreErrors;
    EXPECT_EQ(client.Connect(lccNoDiscovery, 0), c.connects) << c.what << ": " << client.ResultString();
    if (c.connects) {
      EXPECT_TRUE(client.Bound()) << c.what;
      EXPECT_TRUE(client.Settings().Tls) << c.what;
      EXPECT_EQ(client.Transmission(), lctEncrypted) << c.what;
    } else {
      EXPECT_NE(client.ResultString().find("certificate verification failed"), std::string::npos)
          << c.what << ": " << client.ResultString();
    }
  }
}

// A TLS handshake that fails without a word from OpenSSL says what happened
// on the connection: TLS asked of the plain LDAP port, or of a server that
// never answers.
TEST(LdapClientDcTest, ATlsHandshakeNobodyAnswersSaysWhy) {
  QUARN_REQUIRE_TESTDC(dc);
  test::TcpRelay silent(dc.host, std::to_string(dc.tlsPort));
  silent.Freeze(true);
  const struct {
    const char* what;
    std::string host, port;
    int timeoutMs;  // generous where the server answers: busy machines are slow
    const char* reason;
  } cases[] = {
      {"the plain port", dc.host, std::to_string(dc.port), 60000,
       "closed the connection during the TLS handshake"},
      {"a silent server", "127.0.0.1", silent.Port(), 1000, "no answer to the TLS handshake within 1000 ms"},
  };
  for (const auto& c : cases) {
    TLdapClientSettings settings = SettingsFor(dc, c.host, std::stoi(c.port));
    settings.Tls = true;
    settings.Timeout = c.timeoutMs;
    TLdapClient client(settings);
    client.TlsContext.CACertificatesFile = dc.caFile;
    EXPECT_FALSE(client.Connect(lccNoDiscovery, 0)) << c.what;
    EXPECT_NE(client.ResultString().find(c.reason), std::string::npos)
        << c.what << ": " << client.ResultString();
  }
}

TEST(LdapClientDcTest, GlobalCatalogTlsPortImpliesTls) {
  QUARN_REQUIRE_TESTDC(dc);
  TLdapClientSettings settings = SettingsFor(dc, dc.host, 3269);
  settings.AutoBind = lcbPlain;
  TLdapClient client(settings);
  client.TlsContext.CACertificatesFile = dc.caFile;
  ASSERT_TRUE(client.Connect(lccNoDiscovery, 0)) << client.ResultString();
  EXPECT_TRUE(client.Settings().Tls);
  EXPECT_EQ(client.Settings().TargetUri(), "ldaps://" + dc.host + ":3269");
}

// A discovered controller is tried with TLS first; when that fails, the plain
// connection that follows never carries the password unless allowed.
TEST(LdapClientDcTest, DiscoveredControllerIsTriedWithTlsFirstWithoutFallingBackToAPasswordInClear) {
  QUARN_REQUIRE_TESTDC(dc);
  for (bool trustCa : {true, false}) {
    TLdapClientSettings settings = SettingsFor(dc, "", dc.port);
    settings.AutoBind = lcbPlain;
    TLdapClient client(settings);
    client.ControllerFinder = [&](TLdapClientSettings&, TLdapClientConnect, int) {
      return std::vector<std::string>{dc.host + ":389"};
    };
    if (trustCa) client.TlsContext.CACertificatesFile = dc.caFile;
    const bool connected = client.Connect(lccCldap | lccTlsFirst, 500);
    if (trustCa) {
      ASSERT_TRUE(connected) << client.ResultString();
      EXPECT_EQ(client.Settings().TargetPort, "636");
      EXPECT_TRUE(client.Settings().Tls);
      EXPECT_TRUE(client.Bound());
    } else {
      EXPECT_FALSE(connected);
      EXPECT_EQ(client.ResultString(),
                "Connect ELdap: TLdapClient.Bind with a password requires a TLS connection");
      EXPECT_FALSE(client.Connected());
    }
  }
}

TEST(LdapClientDcTest, KerberosWithTheUsersTicketSealsEveryMessageOnThePlainPort) {
  QUARN_REQUIRE_TESTDC(dc);
  UseCredentialCache(dc, "ticket", true);
  TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.port);
  settings.UserName.clear();
  settings.Password.clear();
  settings.KerberosDN = dc.domain;
  TLdapClient client(settings);
  std::string boundUser;
  ASSERT_TRUE(client.BindSaslKerberos({}, &boundUser)) << client.ResultString();
  EXPECT_EQ(boundUser, dc.admin + "@" + dc.realm);
  EXPECT_EQ(client.BoundUser(), boundUser);
  EXPECT_EQ(client.Settings().KerberosSpn, "LDAP/" + dc.host + "@" + dc.realm);
  EXPECT_TRUE(client.SecurityLayer());
  EXPECT_EQ(client.Transmission(), lctEncrypted);
  // Hundreds of entries, each its own wrapped buffer, the whole answer far
  // beyond one buffer's negotiated size.
  const std::uint64_t before = client.BytesReceived();
  EXPECT_GT(CountEntries(client, "CN=Configuration," + dc.baseDn), 500);
  EXPECT_GT(client.BytesReceived() - before, 0x10000u);
  // The sealed session survives a reconnection, bound the same way.
  ASSERT_EQ(shutdown(client.SocketHandle(), SHUT_RDWR), 0);
  EXPECT_GT(CountEntries(client, dc.baseDn), 10);
  EXPECT_TRUE(client.SecurityLayer());
  EXPECT_EQ(client.BoundAs(), lcbKerberos);
  EXPECT_TRUE(client.Close());
}

TEST(LdapClientDcTest, KerberosWithAGivenNameAndPasswordOverTlsWithChannelBinding) {
  QUARN_REQUIRE_TESTDC(dc);
  UseCredentialCache(dc, "password", false);  // no ticket: the password must do
  for (bool disableBinding : {false, true}) {
    TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.tlsPort);
    settings.UserName = dc.admin;
    settings.KerberosDisableChannelBinding = disableBinding;
    TLdapClient client(settings);
    client.TlsContext.CACertificatesFile = dc.caFile;
    ASSERT_TRUE(client.BindSaslKerberos()) << client.ResultString();
    EXPECT_EQ(client.BoundUser(), dc.admin + "@" + dc.realm);
    EXPECT_FALSE(client.SecurityLayer());  // TLS already protects the session
    EXPECT_EQ(client.Transmission(), lctEncrypted);
    EXPECT_GT(CountEntries(client, dc.baseDn), 10);
  }
  TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.tlsPort);
  settings.UserName = dc.admin;
  settings.Password.assign("Wrong-Passw0rd");
  TLdapClient client(settings);
  client.TlsContext.CACertificatesFile = dc.caFile;
  EXPECT_FALSE(client.BindSaslKerberos());
  EXPECT_EQ(client.ResultCode(), -1);
  EXPECT_EQ(client.ResultString().rfind("Kerberos EGssApi: gss_acquire_cred_with_password", 0), 0u)
      << client.ResultString();
}

// A user name typed as the account's user principal name, in the lower case
// users write domains in, names the realm the directory's KDC serves.
TEST(LdapClientDcTest, KerberosWithAUserPrincipalNameInLowerCase) {
  QUARN_REQUIRE_TESTDC(dc);
  UseCredentialCache(dc, "upn", false);
  for (const std::string& name : {"administrator@" + dc.domain, dc.admin + "@" + dc.realm}) {
    TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.tlsPort);
    settings.UserName = name;
    TLdapClient client(settings);
    client.TlsContext.CACertificatesFile = dc.caFile;
    ASSERT_TRUE(client.BindSaslKerberos()) << name << ": " << client.ResultString();
    EXPECT_GT(CountEntries(client, dc.baseDn), 10) << name;
  }
}

// The Windows logon form DOMAIN\user names the account by the NetBIOS name
// of its domain, in any letter case; the name of a domain the KDC does not
// know is refused, and the right one binds after it.
TEST(LdapClientDcTest, KerberosWithADomainAndUserName) {
  QUARN_REQUIRE_TESTDC(dc);
  UseCredentialCache(dc, "netbios", false);
  struct Case {
    std::string name;
    bool bound;
  };
  const Case cases[] = {
      {"OTHER\\" + dc.admin, false},
      {dc.netbios + "\\" + dc.admin, true},
      {"quarn\\administrator", true},
  };
  for (const Case& c : cases) {
    TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.tlsPort);
    settings.UserName = c.name;
    TLdapClient client(settings);
    client.TlsContext.CACertificatesFile = dc.caFile;
    EXPECT_EQ(client.BindSaslKerberos(), c.bound) << c.name << ": " << client.ResultString();
    if (c.bound) {
      // The name the ticket was given for, in the domain's realm.
      EXPECT_TRUE(client.BoundUser().ends_with("@" + dc.realm)) << client.BoundUser();
      EXPECT_GT(CountEntries(client, dc.baseDn), 10) << c.name;
    } else {
      EXPECT_EQ(client.ResultString().rfind("Kerberos EGssApi: gss_acquire_cred_with_password", 0), 0u)
          << client.ResultString();
    }
  }
}

// Discovered controllers are tried in turn, each from the configured
// settings: the service principal name a Kerberos bind derived from one
// host, and the failure of its TLS attempt, are not the next host's. Inside
// the controller's namespace every 127.x address is local: one where nothing
// listens refuses, and a relay to the controller on another is a host the
// KDC knows no service principal name of.
TEST(LdapClientDcTest, DiscoveredHostsAreEachBoundByKerberosWithTheirOwnName) {
  QUARN_REQUIRE_TESTDC(dc);
  UseCredentialCache(dc, "hosts", false);
  test::TcpRelay unnamed(dc.host, std::to_string(dc.port), std::nullopt, "127.0.0.11");
  const std::string refusing = "127.0.0.12:389";
  const std::string unknown = "127.0.0.11:" + unnamed.Port();
  const struct {
    std::vector<std::string> hosts;
    bool bound;
  } cases[] = {
      {{refusing, unknown, dc.host + ":389"}, true},
      {{refusing, unknown}, false},
  };
  for (const auto& c : cases) {
    TLdapClientSettings settings = SettingsFor(dc, "", dc.port);
    settings.UserName = dc.admin;
    settings.KerberosDN = dc.domain;
    settings.AutoBind = lcbKerberos;
    TLdapClient client(settings);
    client.TlsContext.CACertificatesFile = dc.caFile;
    client.ControllerFinder = [&c](TLdapClientSettings&, TLdapClientConnect, int) { return c.hosts; };
    ASSERT_EQ(client.Connect(lccCldap | lccTlsFirst, 500), c.bound) << client.ResultString();
    if (c.bound) {
      EXPECT_TRUE(client.Bound());
      EXPECT_EQ(client.BoundUser(), dc.admin + "@" + dc.realm);
      EXPECT_EQ(client.Settings().TargetHost, dc.host);
      EXPECT_EQ(client.Settings().KerberosSpn, "LDAP/" + dc.host + "@" + dc.realm);
      EXPECT_GT(CountEntries(client, dc.baseDn), 10);
    } else {
      EXPECT_NE(client.ResultString().find("Server not found in Kerberos database"), std::string::npos)
          << client.ResultString();
      EXPECT_EQ(client.Settings().KerberosSpn, "") << "the configured name, none";
      EXPECT_EQ(client.TlsFirstFailure(), "") << "the last host tried was asked without TLS first";
    }
  }
}

// An IPv6 address holds colons: it is no host followed by a port.
TEST(LdapClientDcTest, AControllerGivenByItsIpv6AddressIsConnectedToAndReconnected) {
  QUARN_REQUIRE_TESTDC(dc);
  test::TcpRelay relay(dc.host, std::to_string(dc.port), std::nullopt, "::1");
  TLdapClientSettings settings = SettingsFor(dc, "::1", std::stoi(relay.Port()));
  settings.AllowUnsafePasswordBind = true;
  settings.AutoBind = lcbPlain;
  TLdapClient client(settings);
  ASSERT_TRUE(client.Connect(lccNoDiscovery, 0)) << client.ResultString();
  EXPECT_EQ(client.Settings().TargetHost, "::1");
  EXPECT_EQ(client.Settings().TargetPort, relay.Port());
  EXPECT_GT(CountEntries(client, dc.baseDn), 10) << client.ResultString();
  relay.CutAll();
  EXPECT_GT(CountEntries(client, dc.baseDn), 10) << client.ResultString();
  EXPECT_EQ(relay.Accepted(), 2);
}

TEST(LdapClientDcTest, ReconnectsWhenTheConnectionDropsAndRequestsGetNewIds) {
  QUARN_REQUIRE_TESTDC(dc);
  TLdapClientSettings settings = SettingsFor(dc, dc.host, dc.tlsPort);
  settings.AutoBind = lcbPlain;
  TLdapClient client(settings);
  client.TlsContext.CACertificatesFile = dc.caFile;
  ASSERT_TRUE(client.Connect(lccNoDiscovery, 0)) << client.ResultString();
  EXPECT_EQ(client.MessageId(), 1u);
  ASSERT_EQ(shutdown(client.SocketHandle(), SHUT_RDWR), 0);
  EXPECT_GT(CountEntries(client, dc.baseDn), 10) << client.ResultString();
  EXPECT_EQ(client.MessageId(), 2u);  // a fresh connection: the bind was 1
  EXPECT_TRUE(client.Bound());

  client.Settings().AutoReconnect = false;
  ASSERT_EQ(shutdown(client.SocketHandle(), SHUT_RDWR), 0);
  EXPECT_THROW(CountEntries(client, dc.baseDn), ENetSock);
  // The caller may still reconnect explicitly.
  EXPECT_FALSE(client.Connected());
  EXPECT_TRUE(client.EnsureConnected("test")) << client.ResultString();
  EXPECT_GT(CountEntries(client, dc.baseDn), 10);
}

}  // namespace
}  // namespace quarn
