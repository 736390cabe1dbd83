// A group with more members than a server sends in one slice (1,600 contacts,
// made once for the whole program), on the test controller: its Members tab
// lists them all, an edit of a few rows changes only those members in the
// directory (while another administrator's changes made meanwhile stay),
// and a member's Member Of tab takes it out of the group alone.
#include <algorithm>
#include <iterator>
#include <set>

#include "app/properties/tabs/memberof_tab.h"
#include "app/properties/tabs/members_tab.h"
#include "app/properties/tabs/membership_rows.h"
#include "components/kiv.ui.grid.h"
#include "tests/app/properties/picker_choice.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_memberof_tab.h"
#include "ui_members_tab.h"

namespace quarn::test {
namespace {

using DNs = std::set<std::string>;

constexpr int kLargeCount = 1600;  // more than the 1,500 values of a slice

class LargeMembershipDcTest : public PropertyTabsDcTest {
 protected:
  static void SetUpTestSuite() {
    TestDc dc;
    if (!LoadTestDc(dc)) return;
    bulk_ = ConnectAdmin(dc).release();
    if (!bulk_) return;
    people_ = "OU=" + UniqueName("large-members") + "," + dc.baseDn;
    ASSERT_TRUE(AddOu(*bulk_, people_)) << bulk_->ResultString();
    members_ = AddContacts(*bulk_, people_, "m", kLargeCount);
    spare_ = AddContacts(*bulk_, people_, "spare", 3);
  }

  static void TearDownTestSuite() {
    if (bulk_) bulk_->Delete(people_, true);
    delete bulk_;
    bulk_ = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(members_.size(), static_cast<std::size_t>(kLargeCount)) << "the shared members were not made";
    PropertyTabsDcTest::SetUp();
  }

  // A group of the test's unit holding every shared member.
  std::string AddLargeGroup(const std::string& cn) {
    const std::string dn = "CN=" + cn + "," + ou_;
    Add(dn, {{"objectClass", {"group"}}, {"member", members_}});
    return dn;
  }

  DNs MembersOf(const std::string& group) {
    const std::optional<Values> values = ReadBack(group, "member");
    return values ? DNs(values->begin(), values->end()) : DNs{};
  }

  // The group's members are `expected`: the difference is shown, not two
  // lists of 1,600.
  void ExpectMembers(const std::string& group, const DNs& expected) {
    const DNs stored = MembersOf(group);
    DNs lost, extra;
    std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(),
                        std::inserter(lost, lost.end()));
    std::set_difference(stored.begin(), stored.end(), expected.begin(), expected.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_EQ(lost, DNs{}) << "members lost";
    EXPECT_EQ(extra, DNs{}) << "members not expected";
  }

  static DNs Listed(TKivGrid& grid) {
    DNs dns;
    for (TKivNode* node : grid.VisibleNodes())
      dns.insert(membership::RowDN(*grid.GetNodeAsPDocVariantData(node, false)));
    return dns;
  }

  static void Select(TKivGrid& grid, const std::string& dn) {
    TKivNode* node = NodeOfDN(grid, dn);
    ASSERT_NE(node, nullptr) << dn << " is not listed";
    grid.scrollTo(grid.IndexOf(node, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.IndexOf(node, 1)).center());
  }

  static inline TLdapClient* bulk_ = nullptr;
  static inline std::string people_;
  static inline Values members_;
  static inline Values spare_;
};

// One row deleted and one added among 1,600: Apply sends those two changes,
// not the whole list again, so a member another administrator added while
// the window was applying stays in the group.
TEST_F(LargeMembershipDcTest, OneMemberDeletedAndOneAddedChangeOnlyThoseTwo) {
  const std::string group = AddLargeGroup("large");
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Diff().IsEmpty());
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  TKivGrid& grid = tab.Grid();
  ShowPage(*window, *window->ui().Tab_Member);
  EXPECT_EQ(Listed(grid), DNs(members_.begin(), members_.end())) << "every member is listed";
  EXPECT_TRUE(tab.ui().Btn_mem_add->isEnabled());

  const std::string gone = members_[700];
  Select(grid, gone);
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mem_delete, Qt::LeftButton);
  tab.RunPicker = Choose({spare_[0]}, {members_[0], members_.back()});
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  boxes_.shown.clear();
  EXPECT_EQ(grid.Data().size(), static_cast<std::size_t>(kLargeCount));

  // Another administrator adds a member once the window has checked the group.
  bool joined = false;
  console_->Log = [&](TLdapLogLevel, std::string_view text) {
    if (joined || !text.starts_with("Search dn=\"" + group + "\"")) return;
    joined = true;
    EXPECT_TRUE(admin_->Modify(group, lmoAdd, atMember, spare_[1])) << admin_->ResultString();
  };
  const std::uint64_t sent = console_->BytesSent();
  ApplyWithoutBox(*window);
  console_->Log = nullptr;
  ASSERT_TRUE(joined) << "the group was read before it was written";
  EXPECT_LT(console_->BytesSent() - sent, 8000u) << "the 1,600 members were sent again";

  DNs expected(members_.begin(), members_.end());
  expected.erase(gone);
  expected.insert({spare_[0], spare_[1]});
  ExpectMembers(group, expected);
  EXPECT_EQ(window->GetAttribute("member").size(), expected.size()) << "read again whole after Apply";
}

}  // namespace
}  // namespace quarn::test
