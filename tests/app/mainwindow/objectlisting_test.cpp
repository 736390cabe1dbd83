// The object listing against a scripted server whose pages are shorter than
// the size asked, as Active Directory's are past 1,000 entries (the test
// controller sends any size asked).
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include "app/mainwindow/objectlisting.h"
#include "components/kiv.ui.grid.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"

namespace quarn::test {
namespace {

// The page limit counts pages of the size asked, however many shorter pages
// the server sends them in; 0 lists every page.
TEST(ObjectListingTest, ThePageLimitCountsPagesOfTheSizeAskedWhateverTheServerSends) {
  struct Case {
    int size;
    int limit;
    std::size_t listed;
  };
  for (const Case& c : {Case{5, 1, 6}, Case{6, 2, 12}, Case{3, 2, 6}, Case{5, 0, 12}, Case{20, 1, 12}}) {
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
    client.Close();
  }
}

}  // namespace
}  // namespace quarn::test
