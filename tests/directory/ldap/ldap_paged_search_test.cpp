// The paged reader against a scripted server, for the pages the test
// controller does not send: pages shorter than the size asked (Active
// Directory's past 1,000 entries), an empty page that still has a cookie,
// and a page ended by a limit or a refusal after some entries.
#include "directory/ldap/ldap_paged_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/ldap/ldap_result_codes.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"

namespace quarn::test {
namespace {

using Names = std::vector<std::string>;

const std::vector<std::string> kNames = {"name"};

// A page of `count` entries from e<first> on, ending with the result `code`
// and the paging control holding `cookie`.
TScriptedLdapPeer::TStep Page(int first, int count, std::string cookie, int code = 0) {
  return EntriesThenResult(count, code, "stopped here", first, PagingControl(cookie));
}

// e<first> ... e<first+count-1>.
Names DNs(int first, int count) {
  Names names;
  for (int i = first; i < first + count; ++i) names.push_back("CN=e" + std::to_string(i) + ",DC=x");
  return names;
}

// The search requests the peer read, in order.
std::vector<std::string> Searches(TScriptedLdapPeer& peer) {
  std::vector<std::string> searches;
  for (const std::string& request : peer.Requests())
    if (TScriptedLdapPeer::Operation(request)[0] == 0x63) searches.push_back(request);
  return searches;
}

struct TRead {
  bool ok = false;
  int code = 0;
  Names names;
  bool cutShort = false;
};

// Reads the search against the peer's steps; the paging block is over
// afterwards, whatever the outcome.
TRead Read(TScriptedLdapPeer& peer, int pageSize, int pageCount, TPagedCut cut) {
  TLdapClient client;
  TRead read;
  EXPECT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
  TPagedSearch search{"DC=x", "", kNames, pageSize, pageCount, cut};
  search.cutShort = &read.cutShort;
  read.ok = ReadPagedSearch(client, search,
                            [&read](const TLdapResult& entry) { read.names.push_back(entry.ObjectName); });
  read.code = client.ResultCode();
  EXPECT_EQ(client.SearchPageSize(), 0);
  EXPECT_TRUE(client.SearchCookie.empty());
  client.Close();
  return read;
}

// Pages of three, twelve entries in all, whatever size is asked: whole
// pages keep the page that reaches the number, the exact count cuts it.
// Entries left past the number make the read a cut one; after a page kept
// whole, one more page is asked to know it.
TEST(PagedSearchTest, ReadsThePagesWantedWhateverSizeTheServerSends) {
  struct Case {
    TPagedCut cut;
    int size;
    int count;
    int listed;
    std::size_t searches;
    bool cutShort;
  };
  const Case cases[] = {
      {TPagedCut::WholePages, 5, 1, 6, 3, true},     // the number falls inside the second page
      {TPagedCut::ExactCount, 5, 1, 5, 2, true},     // ... which is cut there
      {TPagedCut::ExactCount, 3, 2, 6, 3, true},     // the number falls at the end of a page
      {TPagedCut::WholePages, 5, 0, 12, 4, false},   // every page, to the last
      {TPagedCut::ExactCount, 5, 0, 12, 4, false},   //
      {TPagedCut::ExactCount, 20, 1, 12, 4, false},  // the last page comes before the number
      {TPagedCut::ExactCount, 6, 2, 12, 4, false},   // the number is the last page's end
      {TPagedCut::ExactCount, 0, 1, 12, 4, false},   // no size: no limit either
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.size) + " x " + std::to_string(c.count) +
                              (c.cut == TPagedCut::ExactCount ? " exact" : " whole pages");
    int sent = 0;
    TScriptedLdapPeer peer(ShortPages(sent));
    const TRead read = Read(peer, c.size, c.count, c.cut);
    EXPECT_TRUE(read.ok) << label;
    EXPECT_EQ(read.names, DNs(0, c.listed)) << label;
    EXPECT_EQ(Searches(peer).size(), c.searches) << label;
    EXPECT_EQ(read.cutShort, c.cutShort) << label;
  }
}

// A page that a limit ends keeps the entries sent before it (the exact
// count still cuts them); any other failure drops its page. Either way the
// pages before stay and no further page is asked for.
TEST(PagedSearchTest, APageEndedByALimitKeepsItsEntriesAndAnyOtherFailureDropsThem) {
  struct Case {
    int code;
    TPagedCut cut;
    int size;
    int listed;
  };
  const Case cases[] = {
      {3, TPagedCut::WholePages, 10, 5},  {4, TPagedCut::WholePages, 10, 5},
      {11, TPagedCut::WholePages, 10, 5}, {4, TPagedCut::ExactCount, 4, 4},
      {4, TPagedCut::ExactCount, 10, 5},  {51, TPagedCut::WholePages, 10, 3},
      {53, TPagedCut::ExactCount, 10, 3}, {32, TPagedCut::WholePages, 10, 3},
  };
  for (const Case& c : cases) {
    TScriptedLdapPeer peer({Page(0, 3, "more"), Page(3, 2, "still more", c.code), Page(5, 3, "")});
    const TRead read = Read(peer, c.size, 1, c.cut);
    EXPECT_FALSE(read.ok) << c.code;
    EXPECT_EQ(read.code, c.code);
    EXPECT_EQ(read.names, DNs(0, c.listed)) << c.code << " " << c.size;
    EXPECT_EQ(Searches(peer).size(), 2u) << c.code;
  }
}

// A server may send a page without entries that is not the last one (Active
// Directory does while it scans a large container for a rare match): it
// counts for nothing, and the next page is asked for (also to know whether
// the entries read are all).
TEST(PagedSearchTest, AnEmptyPageWithACookieIsReadPast) {
  for (const TPagedCut cut : {TPagedCut::WholePages, TPagedCut::ExactCount}) {
    TScriptedLdapPeer peer({Page(0, 0, "more"), Page(0, 0, "more"), Page(0, 2, "more"), Page(2, 2, "")});
    const TRead read = Read(peer, 1, 1, cut);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.names, DNs(0, cut == TPagedCut::ExactCount ? 1 : 2));
    EXPECT_EQ(Searches(peer).size(), cut == TPagedCut::ExactCount ? 3u : 4u);
    EXPECT_TRUE(read.cutShort);
  }
}

// A server may end the page that reaches the number with a cookie though
// nothing follows (Samba does when that page is full): the read is not a
// cut one unless a further page holds an entry, empty pages passed over.
TEST(PagedSearchTest, ACookieAfterTheEntriesWantedIsAskedWhetherMoreFollow) {
  struct Case {
    const char* label;
    std::vector<TScriptedLdapPeer::TStep> steps;
    std::size_t searches;
    bool cutShort;
  };
  const Case cases[] = {
      {"nothing follows", {Page(0, 2, "more"), Page(2, 0, "")}, 2, false},
      {"an entry after an empty page", {Page(0, 2, "more"), Page(2, 0, "more"), Page(2, 1, "more")}, 3, true},
      {"the next page refused", {Page(0, 2, "more"), Page(2, 0, "", 51)}, 2, false},
  };
  for (const Case& c : cases) {
    TScriptedLdapPeer peer(c.steps);
    const TRead read = Read(peer, 2, 1, TPagedCut::ExactCount);
    EXPECT_TRUE(read.ok) << c.label;
    EXPECT_EQ(read.names, DNs(0, 2)) << c.label;
    EXPECT_EQ(Searches(peer).size(), c.searches) << c.label;
    EXPECT_EQ(read.cutShort, c.cutShort) << c.label;
  }
}

// Each page after the first asks with the cookie the page before returned.
TEST(PagedSearchTest, EachPageAsksWithTheCookieOfThePageBefore) {
  TScriptedLdapPeer peer({Page(0, 1, "first"), Page(1, 1, "second"), Page(2, 1, "")});
  const TRead read = Read(peer, 1, 0, TPagedCut::WholePages);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.names, DNs(0, 3));
  const std::vector<std::string> requests = Searches(peer);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].find("first"), std::string::npos);
  EXPECT_NE(requests[1].find("first"), std::string::npos);
  EXPECT_NE(requests[2].find("second"), std::string::npos);
}

}  // namespace
}  // namespace quarn::test
