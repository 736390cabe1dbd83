// TLS certificate and host-name checks: the client reaches the test
// controller through a relay that shows it a certificate made by the test's
// own authority (or one that signs itself). A certificate for another name,
// an expired one and a self-signed one are refused with the reason, unless
// the user chose to ignore certificate errors; the good one carries a bind
// and a search to the controller.
#include <gtest/gtest.h>

#include <string>

#include "directory/ldap/ldap_client.h"
#include "tests/support/relay_dc_test.h"

namespace quarn {
namespace {

const std::string& kHost = test::RelayDcTest::kRelayHost;

class TlsVerificationDcTest : public test::RelayDcTest {
 protected:
  // Connects and binds through a relay showing `identity`; the client is
  // left for the test to look at.
  bool ConnectThrough(const test::TlsIdentity& identity, bool ignoreErrors, TLdapClient& client) {
    StartRelay(identity);
    client.Settings().TargetPort = relay_->Port();
    client.TlsContext.CACertificatesFile = caFile_;
    client.TlsContext.IgnoreCertificateErrors = ignoreErrors;
    return client.Connect(lccNoDiscovery, 0);
  }

  TLdapClientSettings Settings() const {
    TLdapClientSettings settings;
    settings.TargetHost = kHost;
    settings.Tls = true;
    settings.AutoBind = lcbPlain;
    settings.UserName = dc_.adminDn;
    settings.Password.assign(dc_.password);
    settings.Timeout = 30000;
    return settings;
  }
};

TEST_F(TlsVerificationDcTest, ACertificateOfTheTrustedAuthorityForTheHostCarriesTheSession) {
  TLdapClient client(Settings());
  ASSERT_TRUE(ConnectThrough(ca_.Issue(kHost), false, client)) << client.ResultString();
  EXPECT_TRUE(client.Bound());
  EXPECT_EQ(client.Transmission(), lctEncrypted);
  EXPECT_EQ(client.DefaultDN(), dc_.baseDn);
}

TEST_F(TlsVerificationDcTest, BadCertificatesAreRefusedWithTheReasonUnlessErrorsAreIgnored) {
  const struct {
    const char* what;
    test::TlsIdentity identity;
    const char* reason;  // OpenSSL's words
  } cases[] = {
      {"for another name", ca_.Issue("other.quarn.test"), "hostname mismatch"},
      {"expired", ca_.Issue(kHost, -2 * 86400, -86400), "certificate has expired"},
      {"self-signed", test::TestCa::SelfSigned(kHost), "self-signed certificate"},
  };
  for (const auto& c : cases) {
    TLdapClient refused(Settings());
    EXPECT_FALSE(ConnectThrough(c.identity, false, refused)) << c.what;
    EXPECT_FALSE(refused.Bound()) << c.what;
    const std::string& why = refused.ResultString();
    EXPECT_NE(why.find("certificate verification failed: " + std::string(c.reason)), std::string::npos)
        << c.what << ": " << why;
    EXPECT_NE(why.find(kHost), std::string::npos) << c.what << ": " << why;

    TLdapClient ignoring(Settings());
    EXPECT_TRUE(ConnectThrough(c.identity, true, ignoring)) << c.what << ": " << ignoring.ResultString();
    EXPECT_TRUE(ignoring.Bound()) << c.what;
    EXPECT_EQ(ignoring.DefaultDN(), dc_.baseDn) << c.what;
  }
}

// The password is never sent through a connection whose certificate failed.
TEST_F(TlsVerificationDcTest, ARefusedCertificateSeesNoBindRequest) {
  TLdapClient client(Settings());
  EXPECT_FALSE(ConnectThrough(ca_.Issue("other.quarn.test"), false, client));
  EXPECT_EQ(relay_->Accepted(), 1);
  EXPECT_TRUE(relay_->TakeServerBytes().empty());
}

}  // namespace
}  // namespace quarn
