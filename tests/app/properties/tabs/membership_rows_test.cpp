// The membership tabs' lookup of chosen objects against a scripted server
// that sends its pages shorter than asked, or ends a page at one of its
// limits or refuses it (the test controller does neither on demand): every
// entry a page sent before a limit becomes a row, and the failure is said.
#include "app/properties/tabs/membership_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/ldap/ldap_client.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/scripted_console.h"

namespace quarn::test {
namespace {

constexpr char kDiagnostic[] = "00002024: LdapErr: DSID-0C060598, comment: stopped here";

// The rows' names, in the order read.
std::vector<std::string> Names(const TDocVariantData& rows) {
  std::vector<std::string> names;
  for (const TDocVariantData& row : rows) names.push_back(row.value("name", std::string()));
  return names;
}

std::vector<std::string> NamesUpTo(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("e" + std::to_string(i));
  return names;
}

TEST(MembershipRowsTest, EveryEntryAPageSentBecomesARowAndAFailureIsSaid) {
  int sent = 0;
  struct Case {
    const char* name;
    std::vector<TScriptedLdapPeer::TStep> steps;
    bool read;
    int rows;
    std::string box;  // empty: none
  };
  const std::string more = PagingControl("more");
  const Case cases[] = {
      {"short pages", ShortPages(sent), true, 12, ""},
      {"size limit", {EntriesThenResult(2, 4, kDiagnostic)}, false, 2, "Size limit exceeded (#4)"},
      {"time limit on the second page",
       {EntriesThenResult(3, 0, {}, 0, more), EntriesThenResult(2, 3, kDiagnostic, 3)},
       false,
       5,
       "Time limit exceeded (#3)"},
      {"admin limit", {EntriesThenResult(2, 11, kDiagnostic)}, false, 2, "Admin limit exceeded (#11)"},
      {"refused on the second page",
       {EntriesThenResult(3, 0, {}, 0, more), EntriesThenResult(2, 53, kDiagnostic, 3)},
       false,
       3,
       "Unwilling to perform (#53)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsoleUi boxes;
    TScriptedLdapPeer peer(c.steps);
    TLdapClient client;
    ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
    client.SearchScope = lssSingleLevel;
    TDocVariantData rows;
    EXPECT_EQ(membership::SearchChosen(client, "DC=x", {"CN=e0,DC=x", "CN=e1,DC=x"}, rows), c.read);
    EXPECT_EQ(Names(rows), NamesUpTo(c.rows));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].value("ADSF", std::string()), "x/e0");
    EXPECT_EQ(client.SearchScope, lssSingleLevel) << "the client's scope is kept";
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, c.box + " [" + kDiagnostic + "]");
    }
    client.Close();
  }
}

}  // namespace
}  // namespace quarn::test
