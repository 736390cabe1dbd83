// A controller lost in the middle of a session, shown by a relay between the
// client and the test controller: one that stops answering without closing
// the connection, and a TLS connection cut in the middle of a message. The
// search fails with the reason, nothing partial passes for a result, and the
// client works again once it reconnects.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "directory/ldap/ldap_client.h"
#include "tests/support/relay_dc_test.h"

namespace quarn {
namespace {

class LdapClientLostDcTest : public test::RelayDcTest {
 protected:
  // A client bound through a relay (showing TLS when asked).
  std::unique_ptr<TLdapClient> ConnectThrough(bool tls, int timeoutMs) {
    StartRelay(tls ? std::optional(ca_.Issue(kRelayHost)) : std::nullopt);
    TLdapClientSettings settings;
    settings.TargetHost = kRelayHost;
    settings.TargetPort = relay_->Port();
    settings.Tls = tls;
    settings.AllowUnsafePasswordBind = !tls;
    settings.AutoBind = lcbPlain;
    settings.AutoReconnect = false;
    settings.UserName = dc_.adminDn;
    settings.Password.assign(dc_.password);
    settings.Timeout = timeoutMs;
    auto client = std::make_unique<TLdapClient>(settings);
    client->TlsContext.CACertificatesFile = caFile_;
    EXPECT_TRUE(client->Connect(lccNoDiscovery, 0)) << client->ResultString();
    return client;
  }

  bool SearchAll(TLdapClient& client) { return client.Search(dc_.baseDn, false, "(objectClass=*)", {"*"}); }
};

TEST_F(LdapClientLostDcTest, AControllerThatStopsAnsweringFailsTheSearchAfterTheTimeOut) {
  auto client = ConnectThrough(false, 3000);
  ASSERT_TRUE(client->Bound());
  relay_->Freeze(true);
  EXPECT_FALSE(SearchAll(*client));
  EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ (no answer from localhost:" +
                                        relay_->Port() + " within 3000 ms)");
  EXPECT_FALSE(client->Connected());

  relay_->Freeze(false);
  ASSERT_TRUE(client->Connect(lccNoDiscovery, 0)) << client->ResultString();
  EXPECT_TRUE(SearchAll(*client)) << client->ResultString();
  EXPECT_GT(client->SearchResult.Count(), 10);
}

TEST_F(LdapClientLostDcTest, ATlsConnectionCutInTheMiddleOfAMessageFailsTheSearch) {
  auto client = ConnectThrough(true, 30000);
  ASSERT_TRUE(client->Bound());
  relay_->CutAfterServerBytes(700);  // inside the search's first entries
  EXPECT_FALSE(SearchAll(*client));
  EXPECT_EQ(client->ResultString(), "Malformated response: missing ASN.1 SEQ (localhost:" + relay_->Port() +
                                        " closed the connection)");
  EXPECT_FALSE(client->Connected());

  ASSERT_TRUE(client->Connect(lccNoDiscovery, 0)) << client->ResultString();
  EXPECT_TRUE(SearchAll(*client)) << client->ResultString();
  EXPECT_GT(client->SearchResult.Count(), 10);
}

}  // namespace
}  // namespace quarn
