// A group with more members than a server sends in one slice (1,600 contacts,
// made once for the whole program), on the test controller: its Members tab
// and the attribute editor list them all, an edit of a few rows changes only
// those members in the directory (while another administrator's changes made
// meanwhile stay, or stop Apply when the edit would undo them), the lists
// show the directory again after Apply, and a member's Member Of tab takes
// it out of the group alone.
#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <set>

#include "app/properties/tabs/attributes_tab.h"
#include "app/properties/tabs/memberof_tab.h"
#include "app/properties/tabs/members_tab.h"
#include "app/properties/tabs/membership_rows.h"
#include "app/properties/uvisattributeeditor.h"
#include "app/stores/quarnstorage.h"
#include "components/kiv.ui.grid.h"
#include "tests/app/properties/picker_choice.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_attributes_tab.h"
#include "ui_memberof_tab.h"
#include "ui_members_tab.h"
#include "ui_uvisattributeeditor.h"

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

  // The two lists are equal: the difference is shown, not two lists of 1,600.
  static void ExpectSame(const DNs& actual, const DNs& expected) {
    DNs lost, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::inserter(lost, lost.end()));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_EQ(lost, DNs{}) << "missing";
    EXPECT_EQ(extra, DNs{}) << "not expected";
  }

  void ExpectMembers(const std::string& group, const DNs& expected) {
    ExpectSame(MembersOf(group), expected);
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

  // The window's Attributes tab, reading the schema of a console store of
  // the test's own (the window's own tab has none here).
  TAttributesTab& AttributesTabWithSchema(TVisProperties& window) {
    if (!storage_) {
      storage_ = std::make_unique<TQuarnStorage>((home_.path() + "/options.ini").toStdString());
      storage_->SetLdap(admin_.get());
    }
    delete window.findChild<TAttributesTab*>();
    auto* tab = new TAttributesTab(window, [this] { return storage_.get(); });
    window.ShowTab(*window.ui().Tab_Attributes, tab);
    tab->UpdatePanelAttributes();
    window.ui().PageControl->setCurrentWidget(window.ui().Tab_Attributes);
    return *tab;
  }

  void TearDown() override {
    if (storage_) storage_->SetLdap(nullptr);
    PropertyTabsDcTest::TearDown();
  }

  // Opens the editor of `name` with Modify and deletes its value `value`
  // there; the number of values it listed.
  static int DeleteInEditor(TAttributesTab& tab, const std::string& name, const std::string& value) {
    for (const TDocVariantData& row : tab.Grid().Data())
      if (row["attribute"] == name) tab.Grid().SetFocusedRow(&row);
    int listed = -1;
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<TVisAttributeEditor*>(QApplication::activeModalWidget());
      if (!editor) return;
      QListWidget& list = *editor->ui().ListBox_StringList;
      listed = list.count();
      for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->data(Qt::UserRole).toByteArray().toStdString() == value)
          list.item(i)->setSelected(true);
      editor->ui().BitBtn_Delete->click();
      editor->ui().BitBtn_OK->click();
    });
    tab.ui().BitBtn_AttributeModify->click();
    return listed;
  }

  QTemporaryDir home_;
  std::unique_ptr<TQuarnStorage> storage_;
  static inline TLdapClient* bulk_ = nullptr;
  static inline std::string people_;
  static inline Values members_;
  static inline Values spare_;
};

// One row deleted and one added among 1,600: the picker offers no listed
// member, and Apply sends those two changes, not the whole list again, so a
// member another administrator added while the window was applying stays in
// the group, and is listed afterwards.
TEST_F(LargeMembershipDcTest, OneMemberDeletedAndOneAddedChangeOnlyThoseTwo) {
  const std::string group = AddLargeGroup("large");
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Diff().IsEmpty());
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  TKivGrid& grid = tab.Grid();
  ShowPage(*window, *window->ui().Tab_Member);
  ExpectSame(Listed(grid), DNs(members_.begin(), members_.end()));
  EXPECT_TRUE(tab.ui().Btn_mem_add->isEnabled());

  const std::string gone = members_[700];
  Select(grid, gone);
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mem_delete, Qt::LeftButton);
  // The picker leaves out the listed members without asking the server to
  // compare every object with each of them.
  Values listed = members_;
  std::erase(listed, gone);
  tab.RunPicker = Choose({spare_[0]}, listed);
  const std::uint64_t beforePicker = console_->BytesSent();
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  EXPECT_LT(console_->BytesSent() - beforePicker, 8000u) << "the listed members were sent in the filter";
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

  // The list then shows what the group holds, so the next deletion in the
  // same window takes out that member alone, not the one added meanwhile.
  ExpectSame(Listed(grid), expected);
  Select(grid, members_[900]);
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mem_delete, Qt::LeftButton);
  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  expected.erase(members_[900]);
  ExpectMembers(group, expected);
}

// A member's Member Of tab takes it out of the large group and into another:
// the directory judges membership, so only that member leaves.
TEST_F(LargeMembershipDcTest, AMembersMemberOfTabTakesItOutOfTheLargeGroupAlone) {
  const std::string group = AddLargeGroup("large");
  const std::string other = "CN=other," + ou_;
  Add(other, {{"objectClass", {"group"}}});
  const std::string leaver = members_[1234];
  TVisProperties* window = Open(leaver);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  ShowPage(*window, *window->ui().Tab_MemberOf);
  EXPECT_EQ(Listed(tab.Grid()), DNs{group});
  Select(tab.Grid(), group);
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  tab.RunPicker = Choose({other}, {});
  QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  DNs expected(members_.begin(), members_.end());
  expected.erase(leaver);
  ExpectMembers(group, expected);
  EXPECT_EQ(ReadBack(other, "member"), Values{leaver});
}

// After Apply the Member Of tab lists the groups the object is then in: a
// group another administrator took it out of meanwhile is no longer listed,
// where deleting its row would have put the object back into that group.
TEST_F(LargeMembershipDcTest, AfterApplyMemberOfListsTheGroupsTheObjectIsThenIn) {
  const std::string group = AddLargeGroup("large");
  const std::string other = "CN=other," + ou_;
  Add(other, {{"objectClass", {"group"}}});
  const std::string member = members_[42];
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(member);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  ShowPage(*window, *window->ui().Tab_MemberOf);
  ASSERT_TRUE(admin_->Modify(group, lmoDelete, atMember, member)) << admin_->ResultString();
  tab.RunPicker = Choose({other}, {group});
  QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  ApplyWithoutBox(*window);
  EXPECT_EQ(Listed(tab.Grid()), DNs{other});

  // The user takes the object out of every group the tab lists: it ends in none.
  tab.Grid().selectAll();
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(member, "memberOf"), std::nullopt);
}

// The attribute editor lists every member. A member another administrator
// took out meanwhile makes Apply write nothing and say so; opened again, the
// same edit takes out only the member deleted in the editor.
TEST_F(LargeMembershipDcTest, TheAttributeEditorListsEveryMemberAndAChangeMeanwhileStopsApply) {
  const std::string group = AddLargeGroup("edited");
  const std::string taken = members_[3];
  const std::string deleted = members_[1555];
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(DeleteInEditor(AttributesTabWithSchema(*window), "member", deleted), kLargeCount);
  EXPECT_EQ(PendingValues(*window, "member").value_or(Values{}).size(), kLargeCount - 1u);
  ASSERT_TRUE(admin_->Modify(group, lmoDelete, atMember, taken)) << admin_->ResultString();
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text.rfind("member was changed in the directory since this window read it", 0),
            0u)
      << boxes_.shown[0].text;
  boxes_.shown.clear();
  DNs expected(members_.begin(), members_.end());
  expected.erase(taken);
  ExpectMembers(group, expected);

  Discard(*window);
  window = Open(group);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(DeleteInEditor(AttributesTabWithSchema(*window), "member", deleted), kLargeCount - 1);
  ApplyWithoutBox(*window);
  expected.erase(deleted);
  ExpectMembers(group, expected);
}

}  // namespace
}  // namespace quarn::test
