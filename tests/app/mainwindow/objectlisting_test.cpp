// The object listing against a scripted server whose pages are shorter than
// the size asked, as Active Directory's are past 1,000 entries (the test
// controller sends any size asked).
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include "app/mainwindow/objectlisting.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.packedrow.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"

namespace quarn::test {
namespace {

// The page limit counts pages of the size asked, however many shorter pages
// the server sends them in; 0 lists every page. A listing the limit ended
// with objects left is a cut one.
TEST(ObjectListingTest, ThePageLimitCountsPagesOfTheSizeAskedWhateverTheServerSends) {
  struct Case {
    int size;
    int limit;
    std::size_t listed;
    bool cut;
  };
  for (const Case& c : {Case{5, 1, 6, true}, Case{6, 2, 12, false}, Case{3, 2, 6, true},
                        Case{5, 0, 12, false}, Case{20, 1, 12, false}}) {
    int sent = 0;
    TScriptedLdapPeer peer(ShortPages(sent));
    TQuarnLdapClient client;
    ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
    TKivGrid grid;
    TObjectListing listing(grid);
    QObject::connect(&listing, &TObjectListing::PageDue, [&listing] { listing.NextPage(); });
    ASSERT_TRUE(listing.Start(client, {"DC=x", "", {"name"}, c.size, c.limit}));
    EXPECT_TRUE(QTest::qWaitFor([&listing] { return !listing.Active(); }, 10000));
    EXPECT_EQ(grid.Data().size(), c.listed) << c.size << " x " << c.limit;
    EXPECT_EQ(listing.Cut(), c.cut) << c.size << " x " << c.limit;
    client.Close();
  }
}

// Pages of small entries, each far below the memory the client lets a
// search's entries take but together past it, end the listing with the
// client's reason, and no page is asked for after it.
TEST(ObjectListingTest, PagesPastTheMemoryLimitEndTheListingWithTheReason) {
  constexpr int kPageSize = 1000;
  const TScriptedLdapPeer::TStep page = [](const std::string& request) {
    const std::int64_t id = TScriptedLdapPeer::MessageId(request);
    std::string answer;
    for (int i = 0; i < kPageSize; ++i) answer += NamedEntry(id, "e" + std::to_string(i));
    return answer + SearchDone(id, 0, {}, PagingControl("more"));
  };
  TScriptedLdapPeer peer(std::vector<TScriptedLdapPeer::TStep>(20, page));
  TQuarnLdapClient client;
  ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
  client.SearchMaxMemory = 2 << 20;
  TKivGrid grid;
  TObjectListing listing(grid);
  bool failed = false;
  QObject::connect(&listing, &TObjectListing::PageDue, [&] { failed = !listing.NextPage(); });
  ASSERT_TRUE(listing.Start(client, {"DC=x", "", {"name"}, kPageSize, 0})) << client.ResultString();
  EXPECT_TRUE(QTest::qWaitFor([&listing] { return !listing.Active(); }, 10000));
  EXPECT_TRUE(failed);
  EXPECT_EQ(client.ResultString(),
            "Search: the answer's entries take more than the 2097152 bytes of memory accepted");
  client.Close();
  EXPECT_LT(peer.Requests().size(), 20u);
}

// Active Directory sends a long multi-valued attribute in slices (member;
// range=0-1499, ...), which the test controller never does: the row holds
// the values of every slice, under the attribute's own name, also when the
// last slice cannot be read (then with the values received).
TEST(ObjectListingTest, AnAttributeSentInSlicesIsListedWhole) {
  struct Case {
    const char* secondSlice;
    std::vector<std::string> listed;
  };
  const std::vector<std::string> all = {"CN=a,DC=x", "CN=b,DC=x", "CN=c,DC=x"};
  for (const Case& c : {Case{"member;range=2-*", all}, Case{"cn", {"CN=a,DC=x", "CN=b,DC=x"}}}) {
    SCOPED_TRACE(c.secondSlice);
    const auto answer = [](std::string name, std::vector<std::string> values) {
      return [name, values](const std::string& request) {
        const std::int64_t id = TScriptedLdapPeer::MessageId(request);
        return EntryOf(id, "CN=g,DC=x", {{"name", {"g"}}, {name, values}}) + SearchDone(id, 0);
      };
    };
    TScriptedLdapPeer peer(
        {answer("member;range=0-1", {"CN=a,DC=x", "CN=b,DC=x"}), answer(c.secondSlice, {"CN=c,DC=x"})});
    TQuarnLdapClient client;
    ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
    TKivGrid grid;
    TObjectListing listing(grid);
    ASSERT_TRUE(listing.Start(client, {"DC=x", "", {"name", "member"}, 100, 0}));
    EXPECT_FALSE(listing.Active());
    ASSERT_EQ(grid.Data().size(), 1u);
    const TKivDoc& stored = grid.Data()[0];
    const TKivDoc row = IsPackedRow(stored) ? UnpackRow(stored) : stored;
    EXPECT_EQ(row.value("member", TKivDoc()), TKivDoc(c.listed)) << row.dump();
    client.Close();
    ASSERT_EQ(peer.Requests().size(), 3u) << "the page, one slice, the unbind";
    EXPECT_NE(peer.Requests()[1].find("member;range=2-3"), std::string::npos);
  }
}

}  // namespace
}  // namespace quarn::test
