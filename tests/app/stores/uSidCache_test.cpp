// SID names that need no directory: well-known SIDs, texts that are not
// SIDs and empty lists are answered without a connection.
#include "app/stores/uSidCache.h"

#include <gtest/gtest.h>

#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"

namespace quarn {
namespace {

RawSid Sid(const char* text) {
  RawSid sid;
  EXPECT_TRUE(TextToRawSid(text, sid)) << text;
  return sid;
}

TEST(SidCache, WellKnownAndMalformedNamesNeedNoSearch) {
  TLdapClient client;  // never connected: any search would fail and raise
  TSidCache cache(client, "DC=quarn,DC=test");
  const std::string administrators =
      WELL_KNOWN_SID_NAMES()[static_cast<int>(TWellKnownSid::wksBuiltinAdministrators)];
  EXPECT_EQ(cache.SidsNamesFromSids({}), std::vector<std::string>{});
  EXPECT_EQ(cache.SidsNamesFromSids({"S-1-5-32-544", "S-1-1-0", "S-1-5-32-544", "*)(cn=*", ""}),
            (std::vector<std::string>{administrators, "Everyone", administrators, "*)(cn=*", ""}));
  EXPECT_EQ(cache.SidNameFromRawSid(Sid("S-1-1-0")), "Everyone");
  EXPECT_EQ(
      cache.SidsNamesFromRawSids({Sid("S-1-3-0"), Sid("S-1-5-11")}),
      (std::vector<std::string>{
          "Creator Owner", WELL_KNOWN_SID_NAMES()[static_cast<int>(TWellKnownSid::wksAuthenticatedUser)]}));
  EXPECT_EQ(client.MessageId(), 0u);
}

TEST(SidCache, PageSizeBelowOneMeansTheDefault) {
  TLdapClient client;
  TSidCache cache(client, {}, 0);
  EXPECT_EQ(cache.PageSize(), 1000);
  cache.SetPageSize(50);
  EXPECT_EQ(cache.PageSize(), 50);
}

}  // namespace
}  // namespace quarn
