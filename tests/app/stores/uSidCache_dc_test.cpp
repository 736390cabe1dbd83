// SID names from the test controller: one paged search per batch, every
// answer remembered, unknown SIDs shown as their text.
#include "app/stores/uSidCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QScopeGuard>
#include <memory>

#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_client.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/testdc_env.h"

namespace quarn {
namespace {

class SidCacheDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::LoadTestDc(dc_)) << "run this test with scripts/testdc.sh exec";
    client_ = test::ConnectAdmin(dc_);
    ASSERT_TRUE(client_);
    domainSid_ = client_->DomainSid();
    ASSERT_FALSE(domainSid_.empty());
  }

  std::string DomainSidText(TWellKnownRid rid) { return RawSidToText(KnownRidSid(rid, domainSid_)); }
  // A RID of the domain that no object carries.
  std::string UnknownSidText() { return RawSidToText(domainSid_) + "-99999"; }

  // Requests sent since the last call.
  std::uint32_t Requests() {
    // The client's message id grows with each request, so the difference between two readings is
    // the number sent: from 7 to 10 means 3.
    const std::uint32_t sent = client_->MessageId() - mark_;
    mark_ = client_->MessageId();
    return sent;
  }

  test::TestDc dc_;
  std::unique_ptr<TLdapClient> client_;
  RawSid domainSid_;
  // Starts at 0, so the first count would include the requests of SetUp. Tests therefore call
  // Requests() once and drop the result before they measure.
  std::uint32_t mark_ = 0;
};

TEST_F(SidCacheDcTest, ManySidsInOneSearchThenFromTheCache) {
  TSidCache cache(*client_, dc_.baseDn);
  const std::string admin = DomainSidText(TWellKnownRid::wkrUserAdmin);
  const std::string unknown = UnknownSidText();
  // Seven texts with five different SIDs. Everyone is well known, which leaves four to search for;
  // the answer still has seven names, in the order asked, with the repeats filled in.
  const std::vector<std::string> sids = {admin,   "S-1-1-0", DomainSidText(TWellKnownRid::wkrGroupAdmins),
                                         unknown, admin,     DomainSidText(TWellKnownRid::wkrGroupUsers),
                                         unknown};
  const std::vector<std::string> names = {"Administrator", "Everyone",     "Domain Admins", unknown,
                                          "Administrator", "Domain Users", unknown};
  Requests();
  EXPECT_EQ(cache.SidsNamesFromSids(sids), names);
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(cache.SidsNamesFromSids(sids), names);
  RawSid unknownRaw;
  ASSERT_TRUE(TextToRawSid(unknown, unknownRaw));
  // The unknown SID was asked for as text and is now asked for in raw form: both forms share one
  // cache entry, and "not found" is remembered too.
  EXPECT_EQ(cache.SidNameFromRawSid(unknownRaw), unknown);
  // Covers the second batch and the raw lookup together.
  EXPECT_EQ(Requests(), 0u);
}

TEST_F(SidCacheDcTest, EveryPageOfTheBatchIsRead) {
  // A page size of 2 makes the five SIDs need pages of 2, 2 and 1 entries; stopping after the
  // first page would leave three of them as bare texts.
  TSidCache cache(*client_, dc_.baseDn, 2);
  const std::vector<std::string> sids = {
      DomainSidText(TWellKnownRid::wkrUserAdmin), DomainSidText(TWellKnownRid::wkrUserGuest),
      DomainSidText(TWellKnownRid::wkrUserKrbtgt), DomainSidText(TWellKnownRid::wkrGroupAdmins),
      DomainSidText(TWellKnownRid::wkrGroupGuests)};
  Requests();
  EXPECT_EQ(cache.SidsNamesFromSids(sids),
            (std::vector<std::string>{"Administrator", "Guest", "krbtgt", "Domain Admins", "Domain Guests"}));
  EXPECT_EQ(Requests(), 3u);                // five entries in pages of two
  // The page size is a setting of the shared client, so leaving it at 2 would also page the
  // searches other code makes on it.
  EXPECT_EQ(client_->SearchPageSize(), 0);  // paging ended
}

TEST_F(SidCacheDcTest, SingleSidCostsAtMostOneSearch) {
  // With an empty base DN the cache has to find the search base itself.
  TSidCache cache(*client_, {});
  RawSid users = KnownRidSid(TWellKnownRid::wkrGroupUsers, domainSid_);
  Requests();
  EXPECT_EQ(cache.SidNameFromRawSid(users), "Domain Users");
  EXPECT_GE(Requests(), 1u);  // the root DSE for the default naming context, then the search
  EXPECT_EQ(cache.SidNameFromRawSid(users), "Domain Users");
  EXPECT_EQ(cache.SidNameFromRawSid(KnownRawSid(TWellKnownSid::wksWorld)), "Everyone");
  // Neither the repeated SID nor the well-known one sends anything.
  EXPECT_EQ(Requests(), 0u);
}

TEST_F(SidCacheDcTest, FailedSearchRaisesAndKeepsOnlyWellKnownNames) {
  // The base does not exist, so the server refuses the search with LDAP result 32, noSuchObject.
  TSidCache cache(*client_, "OU=missing," + dc_.baseDn);
  const std::string admin = DomainSidText(TWellKnownRid::wkrUserAdmin);
  Requests();
  // One SID that needs the failed search makes the whole batch raise, even though Everyone could
  // be answered without it.
  EXPECT_THROW(cache.SidsNamesFromSids({"S-1-1-0", admin}), ELdap);
  EXPECT_EQ(client_->ResultCode(), 32);
  EXPECT_EQ(client_->SearchPageSize(), 0);
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(cache.SidsNamesFromSids({"S-1-1-0"}), std::vector<std::string>{"Everyone"});
  EXPECT_EQ(Requests(), 0u);
  EXPECT_THROW(cache.SidsNamesFromSids({admin}), ELdap);  // not remembered as its text
  // The new request shows that the failure left no entry behind for this SID.
  EXPECT_EQ(Requests(), 1u);
}

// A search that failed tells nothing of a SID: its text is shown, never
// remembered as its name, and the next request asks the directory again.
TEST_F(SidCacheDcTest, SingleSidWhoseSearchWasRefusedIsAskedForAgain) {
  TSidCache cache(*client_, "OU=missing," + dc_.baseDn);
  const RawSid admins = KnownRidSid(TWellKnownRid::wkrGroupAdmins, domainSid_);
  Requests();
  // Unlike the batch call, the single lookup does not raise: it returns the SID's text, and the
  // reason can be read from the client's result code.
  EXPECT_EQ(cache.SidNameFromRawSid(admins), RawSidToText(admins));
  EXPECT_EQ(client_->ResultCode(), 32);
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(cache.SidNameFromRawSid(admins), RawSidToText(admins));
  EXPECT_EQ(Requests(), 1u);
}

TEST_F(SidCacheDcTest, AConnectionLostGivesTextsAndTheNamesOnceItIsBack) {
  // A connection of its own, so that dropping it leaves the fixture's client_ working.
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  TSidCache cache(*connection.client(), dc_.baseDn);
  const RawSid admins = KnownRidSid(TWellKnownRid::wkrGroupAdmins, domainSid_);
  const RawSid users = KnownRidSid(TWellKnownRid::wkrGroupUsers, domainSid_);

  connection.Drop();
  std::string name;
  EXPECT_NO_THROW(name = cache.SidNameFromRawSid(admins));
  EXPECT_EQ(name, RawSidToText(admins));
  // Asks for a different SID than the single lookup above, and the batch call reports the lost
  // connection by raising.
  EXPECT_THROW(cache.SidsNamesFromRawSids({users}), ELdap);  // the reason the windows show
  EXPECT_EQ(cache.SidNameFromRawSid(KnownRawSid(TWellKnownSid::wksWorld)), "Everyone");

  connection.Restore();
  // The same cache and client are used after the return; had the text shown while offline been
  // remembered, it would come back here instead of the name.
  EXPECT_EQ(cache.SidNameFromRawSid(admins), "Domain Admins");
  EXPECT_EQ(cache.SidsNamesFromRawSids({users, admins}),
            (std::vector<std::string>{"Domain Users", "Domain Admins"}));
}

// The directory finds the object but does not let the account read its
// name: the trustee is shown by its SID, not as a blank.
TEST_F(SidCacheDcTest, AnObjectWhoseNameCannotBeReadIsShownByItsSid) {
  constexpr const char* kNameAttribute = "bf967a0e-0de6-11d0-a285-00aa003049e2";
  // The process id keeps the names of runs at the same time apart.
  const std::string suffix = std::to_string(getpid());
  const std::string ou = "OU=sidnames-" + suffix + "," + dc_.baseDn;
  const std::string group = "CN=hidden," + ou;
  const std::string reader = "CN=reader," + ou;
  const std::string password = "Sid-" + suffix + "-Names1";
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "organizationalUnit");
  ASSERT_TRUE(client_->Add(ou, attributes)) << client_->ResultString();
  // Set as soon as the OU exists, so that a failed assertion further down, which returns at once,
  // still removes it.
  const auto removeOu = qScopeGuard([&] { client_->Delete(ou, true); });
  // The list is reused for the next object; without Clear the old attributes would be sent along.
  attributes.Clear();
  attributes.Add("objectClass", "group");
  attributes.Add("sAMAccountName", "hidden" + suffix);
  ASSERT_TRUE(client_->Add(group, attributes)) << client_->ResultString();
  attributes.Clear();
  attributes.Add("objectClass", "user");
  attributes.Add("sAMAccountName", "reader" + suffix);
  attributes.AddUnicodePwd(SpiUtf8(password));
  // 512 is a normal, enabled account, which the reader needs to be able to bind.
  attributes.Add("userAccountControl", "512");
  ASSERT_TRUE(client_->Add(reader, attributes)) << client_->ResultString();
  // In SDDL, OD denies access to one attribute and RP is the right to read it. The reader is the
  // account denied, so the group itself can still be found.
  test::AddDaclEntries(*client_, group, std::string("(OD;;RP;") + kNameAttribute + ";;%S)", reader);
  const std::unique_ptr<TLdapClient> limited = test::ConnectAs(dc_, reader, password);
  ASSERT_TRUE(limited);

  const std::string sid = test::SidOf(*client_, group);
  RawSid raw;
  ASSERT_TRUE(TextToRawSid(sid, raw));
  // This cache searches as the reader, while the SID above was read as administrator.
  TSidCache cache(*limited, dc_.baseDn);
  EXPECT_EQ(cache.SidsNamesFromSids({sid}), std::vector<std::string>{sid});
  EXPECT_EQ(cache.SidNameFromRawSid(raw), sid);
  // A new cache on the administrator's connection, since the first one has already answered for
  // this SID. It gives "hidden", the RDN value and not the sAMAccountName, which carries the
  // suffix.
  EXPECT_EQ(TSidCache(*client_, dc_.baseDn).SidsNamesFromSids({sid}), std::vector<std::string>{"hidden"});
}

}  // namespace
}  // namespace quarn
