// The main window's grid filled page by page against the test domain
// controller: the first page shows at once, the rest arrives while the event
// loop runs, and whatever the user does meanwhile (another node, Refresh,
// Disconnect, closing the window) ends that listing cleanly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include "app/mainwindow/objectlisting.h"
#include "app/mainwindow/quarntreeview.h"
#include "app/properties/uvispropertieslist.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/ldap/ldap_entry.h"
#include "tests/support/main_window_fixture.h"
#include "ui_uVisMain.h"

namespace quarn::test {
namespace {

constexpr int kPageSize = 10;
constexpr int kBigCount = 95;  // ten pages, the last one short
constexpr int kSmallCount = 12;

// Two containers made once for every test here: "big" of many pages and
// "small" of two.
struct TListingContainers {
  std::string ou, big, small;
  std::vector<std::string> bigDNs, smallDNs;
};

class ObjectListingDcTest : public MainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    TestDc dc;
    if (!LoadTestDc(dc)) return;
    const std::unique_ptr<TLdapClient> admin = AdminClient(dc);
    auto& c = containers_;
    c.ou = "OU=listing-" + std::to_string(::getpid()) + "," + dc.baseDn;
    c.big = "OU=big," + c.ou;
    c.small = "OU=small," + c.ou;
    for (const std::string& dn : {c.ou, c.big, c.small}) {
      TLdapAttributeList ou;
      ou.Add("objectClass", "organizationalUnit");
      if (!admin->Add(dn, ou)) return;
    }
    // Names in an order other than the one they are made in, so that a
    // sorted grid differs from the server's order.
    const auto add = [&](const std::string& parent, int count, std::vector<std::string>& dns) {
      for (int i = 0; i < count; ++i) {
        const std::string dn = "CN=Contact " + std::to_string(1000 + (i * 37) % count) + "," + parent;
        TLdapAttributeList contact;
        contact.Add("objectClass", "contact");
        if (!admin->Add(dn, contact)) return false;
        dns.push_back(dn);
      }
      return true;
    };
    if (add(c.big, kBigCount, c.bigDNs) && add(c.small, kSmallCount, c.smallDNs)) ready_ = true;
  }

  static void TearDownTestSuite() {
    TestDc dc;
    if (containers_.ou.empty() || !LoadTestDc(dc)) return;
    AdminClient(dc)->Delete(containers_.ou, true);
  }

  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(ready_) << "the containers of these tests could not be made";
    OpenConnected();
    Window().Options().SetSearchPageSize(kPageSize);
    Window().Options().SetSearchPageNumber(0);
  }

  const TListingContainers& C() const { return containers_; }
  TKivGrid& Grid() { return *Window().ui().KivGrid_ObjectsView; }
  bool Listing() { return Window().Listing().Active(); }

  static std::set<std::string> AsSet(const std::vector<std::string>& dns) { return {dns.begin(), dns.end()}; }

  void SelectRow(const std::string& dn, bool focus) {
    for (TKivNode* node : Grid().VisibleNodes()) {
      const TKivDoc* row = Grid().GetNodeAsPDocVariantData(node, false);
      if (!row || (*row)["distinguishedName"] != dn) continue;
      const QModelIndex index = Grid().IndexOf(node);
      Grid().selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      if (focus) Grid().selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
  }

  static inline TListingContainers containers_;
  static inline bool ready_ = false;
};

TEST_F(ObjectListingDcTest, TheFirstPageShowsAtOnceAndTheOthersFollowPageByPage) {
  ASSERT_TRUE(SelectNode(C().big));
  // The selection has returned: the first page is in the grid, the window
  // has not waited for the rest.
  EXPECT_EQ(GridDNs().size(), static_cast<std::size_t>(kPageSize));
  EXPECT_TRUE(Listing());
  EXPECT_EQ(Window().ui().Label1->text(), "Total : 10 elements");
  std::set<std::size_t> counts;
  while (Listing()) {
    QApplication::processEvents();
    counts.insert(GridDNs().size());
  }
  // The rows came a page at a time, with the event loop running between.
  EXPECT_GE(counts.size(), 5u);
  EXPECT_EQ(*counts.begin() % kPageSize, 0u);
  const std::vector<std::string> listed = GridDNs();
  EXPECT_EQ(listed.size(), C().bigDNs.size());
  EXPECT_EQ(AsSet(listed), AsSet(C().bigDNs));
  EXPECT_EQ(Window().ui().Label1->text(), QString("Total : %1 elements").arg(kBigCount));
  Shot(Window(), "objectlisting-big");
}

TEST_F(ObjectListingDcTest, ASortedGridPlacesEveryPageInItsOrder) {
  Grid().HandleHeaderClick(0);  // by name, ascending
  ASSERT_TRUE(SelectNode(C().big));
  QApplication::processEvents();
  const auto byName = [](std::vector<std::string> dns) {
    std::sort(dns.begin(), dns.end());  // "CN=Contact 1xxx,<the same parent>"
    return dns;
  };
  // Also while the pages arrive, the rows shown stand in order.
  EXPECT_EQ(GridDNs(), byName(GridDNs()));
  ASSERT_TRUE(WaitForListing());
  EXPECT_EQ(GridDNs(), byName(C().bigDNs));
}

TEST_F(ObjectListingDcTest, RefreshWhilePagesArriveListsTheContainerOnceKeepingSelectionAndFocus) {
  ASSERT_TRUE(SelectNode(C().big));
  ASSERT_TRUE(WaitForListing());
  // One row of the first page and one of the last, the last one focused.
  const std::string early = GridDNs().front(), late = GridDNs().back();
  SelectRow(early, false);
  SelectRow(late, true);
  Trigger("Action_Refresh");
  ASSERT_TRUE(Listing());
  // A second refresh before the first has listed everything.
  Trigger("Action_Refresh");
  ASSERT_TRUE(Listing());
  ASSERT_TRUE(WaitForListing());
  const std::vector<std::string> listed = GridDNs();
  EXPECT_EQ(listed.size(), C().bigDNs.size());
  EXPECT_EQ(AsSet(listed), AsSet(C().bigDNs));
  std::vector<std::string> expected{early, late};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SelectedDNs(), expected);
  EXPECT_EQ(FocusedDN(), late);
}

TEST_F(ObjectListingDcTest, SelectingAnotherNodeWhilePagesArriveListsOnlyThatNode) {
  ASSERT_TRUE(SelectNode(C().big));
  ASSERT_TRUE(Listing());
  QApplication::processEvents();
  ASSERT_TRUE(SelectNode(C().small));
  ASSERT_TRUE(WaitForListing());
  // Pages of the first node due meanwhile never reach the second's grid.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(AsSet(GridDNs()), AsSet(C().smallDNs));
  EXPECT_EQ(GridDNs().size(), C().smallDNs.size());
  // The connection serves the next listing as usual.
  ASSERT_TRUE(SelectNode(C().big));
  ASSERT_TRUE(WaitForListing());
  EXPECT_EQ(AsSet(GridDNs()), AsSet(C().bigDNs));
}

// Disconnecting or closing the window ends the listing: no further page is
// read and the grid gets no more rows.
TEST_F(ObjectListingDcTest, DisconnectOrCloseWhilePagesArriveEndsTheListing) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "disconnect");
    if (!Window().Connected()) Trigger("Action_LdapConnect");
    ASSERT_TRUE(SelectNode(C().big));
    QApplication::processEvents();
    ASSERT_TRUE(Listing());
    if (close)
      Window().close();
    else
      Trigger("Action_LdapDisconnect");
    EXPECT_FALSE(Listing());
    const std::size_t rows = GridDNs().size();
    QTest::qWait(300);
    EXPECT_EQ(GridDNs().size(), rows);
    if (!close) {
      EXPECT_EQ(rows, 0u);
    }
    EXPECT_FALSE(Listing());
  }
}

// One object of each kind the console lists, across pages of two: each row
// holds exactly what its entry's attributes convert to, in the server's
// order (two descriptions as an array), and a row of a later page is renamed
// in place and opened like any other.
TEST_F(ObjectListingDcTest, EachKindOfObjectIsListedAsItsEntryAndStaysEditableAndOpenable) {
  const std::string kinds = AddOu("kinds", ouDN);
  const auto add = [&](const std::string& rdn, std::vector<std::pair<const char*, std::string>> values) {
    TLdapAttributeList attributes;
    for (const auto& [name, value] : values) attributes.Add(name, value);
    const std::string dn = rdn + "," + kinds;
    EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
    return dn;
  };
  const std::vector<std::string> dns = {
      add("CN=Kind User",
          {{"objectClass", "user"}, {"sAMAccountName", "kinduser"}, {"description", "a user"}}),
      add("CN=Kind Group", {{"objectClass", "group"}, {"sAMAccountName", "kindgroup"}}),
      add("CN=Kind Contact",
          {{"objectClass", "contact"}, {"description", "first"}, {"description", "second"}}),
      add("CN=KINDPC", {{"objectClass", "computer"}, {"sAMAccountName", "KINDPC$"}}),
      add("OU=Kind OU", {{"objectClass", "organizationalUnit"}, {"description", "an OU"}}),
  };
  Window().Options().SetSearchPageSize(2);
  ASSERT_TRUE(SelectNode(kinds));
  ASSERT_TRUE(WaitForListing());
  ASSERT_EQ(AsSet(GridDNs()), AsSet(dns));

  const std::vector<std::string> attributes = {"distinguishedName", "objectClass", "name", "description"};
  for (const std::string& dn : dns) {
    SCOPED_TRACE(dn);
    const TLdapResult* entry = Admin().SearchObject(dn, "", attributes);
    ASSERT_NE(entry, nullptr) << Admin().ResultString();
    TKivDoc expected = TKivDoc::object();
    for (int a = 0; a < entry->Attributes.Count(); ++a)
      expected[entry->Attributes.Items(a).AttributeName()] = entry->Attributes.Items(a).GetVariant();
    const std::vector<TKivNode*> nodes = Grid().GetNodesBy("distinguishedName", dn);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(Grid().GetNodeAsPDocVariantData(nodes.front(), false)->dump(), expected.dump());
  }
  EXPECT_EQ((*Grid().GetNodeAsPDocVariantData(Grid().GetNodesBy("distinguishedName", dns[2]).front(),
                                              false))["description"]
                .dump(),
            R"(["first","second"])");

  // Renamed in place: the directory holds the new name, the row its new DN.
  const QModelIndex index = Grid().IndexOf(Grid().GetNodesBy("distinguishedName", dns[2]).front(), 0);
  Grid().setCurrentIndex(index);
  Grid().edit(index);
  auto* editor = Grid().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr) << "no editor opened";
  editor->setText("Kind Contact renamed");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  const std::string renamed = "CN=Kind Contact renamed," + kinds;
  ASSERT_NE(Admin().SearchObject(renamed, "", std::vector<std::string>{"name"}), nullptr)
      << Admin().ResultString();
  EXPECT_EQ(Admin().SearchObject(dns[2], "", std::vector<std::string>{"name"}), nullptr);
  ASSERT_EQ(Grid().GetNodesBy("distinguishedName", renamed).size(), 1u);

  // Opened: Enter on the renamed row opens its property window.
  QApplication::setActiveWindow(&Window());
  Grid().setFocus();
  Grid().selectionModel()->setCurrentIndex(
      Grid().IndexOf(Grid().GetNodesBy("distinguishedName", renamed).front()),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_TRUE(Window().ui().Action_Properties->isEnabled());
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_TRUE(Window().PropertiesList().Exists(renamed));
}

// Focus waits for the row of its object on a later page.
TEST_F(ObjectListingDcTest, FocusSelectsAnObjectOfALaterPageWhenItArrives) {
  ASSERT_TRUE(SelectNode(C().big));
  ASSERT_TRUE(WaitForListing());
  const std::string late = GridDNs().back();
  ASSERT_TRUE(SelectNode(C().small));
  ASSERT_TRUE(WaitForListing());
  Window().Focus(late);
  ASSERT_TRUE(WaitForListing());
  EXPECT_EQ(SelectedDNs(), std::vector<std::string>{late});
}

}  // namespace
}  // namespace quarn::test
