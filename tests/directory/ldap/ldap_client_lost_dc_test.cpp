// A controller lost in the middle of a session, shown by a relay between the
// client and the test controller: one that stops answering without closing
// the connection, a TLS connection cut in the middle of a message, and one
// cut after the controller did a change but before its answer. The request
// fails with the reason, nothing partial passes for a result, a change whose
// answer was lost says so, and the client works again once it reconnects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "directory/ldap/ldap_client.h"
#include "tests/support/ldap_dc_helpers.h"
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

// A client bound through a plain relay, an administrator's own connection
// to read the controller back, and an organisational unit of the test's own.
class LostAnswerDcTest : public LdapClientLostDcTest {
 protected:
  void SetUp() override {
    LdapClientLostDcTest::SetUp();
    admin_ = test::ConnectAdmin(dc_);
    ASSERT_NE(admin_, nullptr);
    unit_ = "OU=" + test::UniqueName("lost-answer") + "," + dc_.baseDn;
    ASSERT_TRUE(test::AddOu(*admin_, unit_)) << admin_->ResultString();
    client_ = ConnectThrough(false, 30000);
    ASSERT_TRUE(client_ && client_->Bound());
  }
  void TearDown() override {
    if (admin_) admin_->Delete(unit_, true);
    LdapClientLostDcTest::TearDown();
  }

  std::string AddContact(const std::string& name, const std::string& parent) {
    const std::string dn = "CN=" + name + "," + parent;
    EXPECT_TRUE(admin_->Add(dn, test::Entry({{"objectClass", "contact"}}))) << admin_->ResultString();
    return dn;
  }
  bool Exists(const std::string& dn) { return admin_->SearchObject(dn, "", std::vector<std::string>{"1.1"}); }
  // The client's failure is a lost answer: the relay cut the connection.
  void ExpectAnswerLost(bool change) {
    EXPECT_TRUE(client_->AnswerLost());
    EXPECT_EQ(client_->ChangeUncertain(), change);
    EXPECT_TRUE(client_->ResultString().starts_with(
        "Malformated response: missing ASN.1 SEQ (localhost:" + relay_->Port() + " closed the connection)"))
        << client_->ResultString();
    EXPECT_FALSE(client_->Connected());
  }

  std::unique_ptr<TLdapClient> admin_;
  std::unique_ptr<TLdapClient> client_;
  std::string unit_;
};

// Each change is cut after the controller made it: the client fails it as a
// change whose answer was lost, the controller has it once, and the next
// request reconnects without sending the change again.
TEST_F(LostAnswerDcTest, AChangeWhoseAnswerIsLostIsToldUncertainAndIsNotSentAgain) {
  const std::string contact = AddContact("kept", unit_);
  struct Case {
    const char* name;
    std::function<bool()> change;
    std::function<bool()> made;
  };
  const auto phones = [&] {
    const TLdapAttribute* found = admin_->SearchObject(contact, "", "otherTelephone");
    return found ? found->Count() : 0;
  };
  const std::string added = "CN=added," + unit_, renamed = "CN=renamed," + unit_;
  const std::string doomed = AddContact("doomed", unit_), moving = AddContact("moving", unit_);
  const Case cases[] = {
      {"add",
       [&] {
         return client_->Add(added, test::Entry({{"objectClass", "contact"}}));
       },
       [&] { return Exists(added); }},
      {"modify",
       [&] {
         return client_->Modify(contact, {TLdapClient::Modifier(lmoAdd, "otherTelephone", "555-0100")});
       },
       [&] { return phones() == 1; }},
      {"rename", [&] { return client_->ModifyDN(moving, "CN=renamed"); },
       [&] { return Exists(renamed) && !Exists(moving); }},
      {"delete", [&] { return client_->Delete(doomed); }, [&] { return !Exists(doomed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int accepted = relay_->Accepted();
    relay_->CutBeforeAnswerTo(1);
    EXPECT_FALSE(c.change());
    ExpectAnswerLost(true);
    EXPECT_TRUE(c.made());
    // The next request reconnects once and reads; nothing is sent twice.
    EXPECT_TRUE(client_->SearchObject(unit_, "", std::vector<std::string>{"1.1"})) << client_->ResultString();
    EXPECT_FALSE(client_->AnswerLost());
    EXPECT_EQ(relay_->Accepted(), accepted + 1);
    EXPECT_TRUE(c.made());
  }
}

// The controller closed the connection (a restart, an idle time-out): the
// next change reconnects and binds first, and its answer lost is still told
// as an uncertain change, not as the bind's.
TEST_F(LostAnswerDcTest, AChangeSentAfterAnAutomaticReconnectionIsToldUncertainWhenItsAnswerIsLost) {
  client_->Settings().AutoReconnect = true;
  const std::string contact = AddContact("reconnected", unit_);
  relay_->CutAll();
  relay_->CutEachNewBeforeAnswerTo(2);  // the bind, then the change
  EXPECT_FALSE(client_->Modify(contact, {TLdapClient::Modifier(lmoReplace, "description", "sent again")}));
  relay_->CutEachNewBeforeAnswerTo(-1);
  ExpectAnswerLost(true);
  const TLdapAttribute* description = admin_->SearchObject(contact, "", "description");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->Values(), std::vector<std::string>{"sent again"});
}

TEST_F(LostAnswerDcTest, ASearchWhoseAnswerIsLostIsNoUncertainChange) {
  relay_->CutBeforeAnswerTo(1);
  EXPECT_FALSE(client_->Search(unit_, false, "(objectClass=*)", {"*"}));
  ExpectAnswerLost(false);
}

// A sub-tree delete cut after the controller deleted its second child: the
// client names the first as deleted and the second as the one it stopped
// at; the controller has both gone and the rest kept.
TEST_F(LostAnswerDcTest, ASubTreeDeleteLostPartwayNamesTheEntriesItDeleted) {
  const std::string tree = "OU=tree," + unit_;
  ASSERT_TRUE(test::AddOu(*admin_, tree));
  const std::vector<std::string> children = test::AddContacts(*admin_, tree, "child", 3);
  ASSERT_EQ(children.size(), 3u);
  // The refused delete of the unit, the listing of its children, the first
  // child, then the second.
  relay_->CutBeforeAnswerTo(4);
  EXPECT_FALSE(client_->Delete(tree, true));
  ExpectAnswerLost(true);
  EXPECT_EQ(client_->DeletedEntries(), std::vector<std::string>{children[0]});
  EXPECT_TRUE(client_->ResultString().ends_with("(" + children[1] + ")")) << client_->ResultString();
  EXPECT_FALSE(Exists(children[0]) || Exists(children[1]));
  EXPECT_TRUE(Exists(children[2]) && Exists(tree));

  // The retry deletes what is left.
  EXPECT_TRUE(client_->Delete(tree, true)) << client_->ResultString();
  EXPECT_EQ(client_->DeletedEntries(), (std::vector<std::string>{children[2], tree}));
  EXPECT_FALSE(Exists(tree));
}

}  // namespace
}  // namespace quarn
