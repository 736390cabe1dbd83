// The Members and Member Of tabs on the test controller: rows shown from the
// loaded values (with the primary group), members and groups chosen in the
// real object picker, deletions, the toggle list applied to each group and
// read back from the directory, and refusals that keep the edits.
#include <QDialog>
#include <functional>

#include "app/dialogs/uOmniselect.h"
#include "app/mainwindow/uVisMain.h"
#include "app/properties/tabs/memberof_tab.h"
#include "app/properties/tabs/members_tab.h"
#include "app/properties/tabs/membership_rows.h"
#include "components/kiv.ui.grid.h"
#include "tests/app/properties/picker_choice.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/tempconfig.h"
#include "ui_memberof_tab.h"
#include "ui_members_tab.h"
#include "ui_uOmniselect.h"

namespace quarn::test {
namespace {

using DNs = std::set<std::string>;

// The schema GUID of the member attribute, for entries on it.
constexpr const char* kMemberGuid = "bf9679c0-0de6-11d0-a285-00aa003049e2";

class MembershipTabsDcTest : public PropertyTabsDcTest {
 protected:
  // The unit goes whole, also after a test stopped midway: a group that is
  // still some user's primary group cannot be deleted, so those users get
  // Domain Users back first. The windows close before what they borrow.
  void TearDown() override {
    for (const std::string& user : primaryGroupChanged_)
      admin_->Modify(user, {TLdapClient::Modifier(lmoReplace, "primaryGroupID", kDomainUsersRid)});
    PropertyTabsDcTest::TearDown();
    if (admin_ && admin_->Connected()) {
      EXPECT_EQ(admin_->SearchObject(ou_, "", "ou"), nullptr) << ou_ << " is left in the directory";
    }
  }

  // Makes the group the user's primary group.
  void SetPrimaryGroup(const std::string& user, const std::string& group) {
    const TLdapAttribute* sid = admin_->SearchObject(group, "", "objectSid");
    ASSERT_NE(sid, nullptr);
    const std::string sidText = sid->GetReadable(0);
    primaryGroupChanged_.push_back(user);
    ASSERT_TRUE(admin_->Modify(
        user, {TLdapClient::Modifier(lmoReplace, "primaryGroupID", sidText.substr(sidText.rfind('-') + 1))}))
        << admin_->ResultString();
  }

  std::string AddGroup(const std::string& cn, const Values& members = {}) {
    const std::string dn = "CN=" + cn + "," + ou_;
    Attributes attributes = {{"objectClass", {"group"}}};
    if (!members.empty()) attributes.push_back({"member", members});
    Add(dn, attributes);
    return dn;
  }

  void Join(const std::string& group, const std::string& member) {
    ASSERT_TRUE(admin_->Modify(group, lmoAdd, atMember, member)) << admin_->ResultString();
  }

  static TKivNode* NodeOf(TKivGrid& grid, const std::string& dn) { return NodeOfDN(grid, dn); }

  static const TKivDoc& RowOf(TKivGrid& grid, const std::string& dn) {
    static const TKivDoc none;
    TKivNode* node = NodeOf(grid, dn);
    return node ? *grid.GetNodeAsPDocVariantData(node, false) : none;
  }

  static DNs Listed(TKivGrid& grid) {
    DNs dns;
    for (TKivNode* node : grid.VisibleNodes())
      dns.insert(membership::RowDN(*grid.GetNodeAsPDocVariantData(node, false)));
    return dns;
  }

  // Clicks the rows as the user does (the first alone, the others with Ctrl).
  static void Select(TKivGrid& grid, const Values& dns) {
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const std::string& dn : dns) {
      TKivNode* node = NodeOf(grid, dn);
      ASSERT_NE(node, nullptr) << dn << " is not listed";
      QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers,
                        grid.visualRect(grid.IndexOf(node, 1)).center());
      modifiers = Qt::ControlModifier;
    }
  }

  std::optional<Values> PendingMemberOf(TVisProperties& window) { return PendingValues(window, "memberOf"); }

  DNs GroupsOf(const std::string& dn) {
    const std::optional<Values> groups = ReadBack(dn, "memberOf");
    return groups ? DNs(groups->begin(), groups->end()) : DNs{};
  }

  std::string Canonical(const std::string& dn) { return DNToCN(dn); }

  // Deletes the row of a group whose addition is pending, then applies:
  // no box, nothing left pending.
  void WithdrawAndApply(TVisProperties& window, TMemberOfTab& tab, const std::string& group) {
    Select(tab.Grid(), {group});
    boxes_.answers = {TModalResult::mrYes};
    QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
    boxes_.shown.clear();
    QTest::mouseClick(window.ui().Btn_BottomApply, Qt::LeftButton);
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
    EXPECT_EQ(PendingMemberOf(window), std::nullopt);
  }

  static constexpr const char* kDomainUsersRid = "513";
  std::vector<std::string> primaryGroupChanged_;
  // What a test lends its windows, kept until TearDown has closed them.
  std::optional<TempConfigHome> config_;
  std::unique_ptr<TVisMain> main_;
  std::unique_ptr<TQuarnLdapClient> limited_;
  std::optional<DroppableConnection<TQuarnLdapClient>> connection_;
};

TEST_F(MembershipTabsDcTest, MembersChosenInThePickerAndDeletedReachTheGroup) {
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string contact = "CN=carl," + ou_;
  Add(contact, {{"objectClass", {"contact"}}});
  const std::string group = AddGroup("team", {ada});
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(TabShown(*window, *window->ui().Tab_Member));
  EXPECT_TRUE(window->Diff().IsEmpty()) << "filling the tab leaves nothing pending";
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  TKivGrid& grid = tab.Grid();
  ShowPage(*window, *window->ui().Tab_Member);
  EXPECT_EQ(Listed(grid), DNs{ada});
  EXPECT_EQ(RowOf(grid, ada)["name"], "ada");
  EXPECT_EQ(RowOf(grid, ada)["ADSF"], Canonical(ou_)) << "a loaded row shows its container";

  tab.RunPicker = Choose({bob, contact}, {ada, group});
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  EXPECT_EQ(Listed(grid), (DNs{ada, bob, contact}));
  EXPECT_EQ(RowOf(grid, bob)["ADSF"], Canonical(bob)) << "a chosen row shows its own canonical name";
  EXPECT_EQ(RowOf(grid, contact)["name"], "carl");
  std::optional<Values> pending = PendingValues(*window, "member");
  ASSERT_TRUE(pending);
  EXPECT_EQ(DNs(pending->begin(), pending->end()), (DNs{ada, bob, contact}));
  EXPECT_TRUE(window->Diff().Replaced.Find("member")) << "the whole list replaces the loaded one";

  Select(grid, {ada});
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mem_delete, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Confirm the deletion of the 1 selected rows ?");
  boxes_.shown.clear();
  EXPECT_EQ(Listed(grid), (DNs{bob, contact}));
  SaveWindowShot(*window, "members_tab");
  ApplyWithoutBox(*window);
  std::optional<Values> stored = ReadBack(group, "member");
  ASSERT_TRUE(stored);
  EXPECT_EQ(DNs(stored->begin(), stored->end()), (DNs{bob, contact}));

  // A No keeps the rows; deleting every row is a deletion of the members.
  for (const TModalResult answer : {TModalResult::mrNo, TModalResult::mrYes}) {
    for (const std::string& dn : {bob, contact}) {
      if (!NodeOf(grid, dn)) continue;
      Select(grid, {dn});
      boxes_.answers = {answer};
      QTest::mouseClick(tab.ui().Btn_mem_delete, Qt::LeftButton);
    }
  }
  boxes_.shown.clear();
  EXPECT_TRUE(Listed(grid).empty());
  EXPECT_FALSE(tab.ui().Btn_mem_delete->isEnabled()) << "nothing left to delete";
  EXPECT_EQ(PendingValues(*window, "member"), Values{});
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(group, "member"), std::nullopt);
}

// Members whose names a DN escapes, chosen for a group whose name is escaped
// too: their rows show their names, Apply writes them, and each one's Member
// Of tab lists the group by its name.
TEST_F(MembershipTabsDcTest, MembersWhoseNamesNeedEscapingAreShownByNameAndWritten) {
  const auto spelled = [this](const std::string& dn) {
    const TLdapResult* entry = admin_->SearchObject(dn, "", std::vector<std::string>{"name"});
    return entry ? entry->ObjectName : dn;
  };
  const std::string names[] = {"Doe, John;x=y", "back\\", "#lead", "a/b.c"};
  DNs members;
  for (const std::string& name : names) {
    const std::string dn = "CN=" + LdapEscapeDnValue(name) + "," + ou_;
    Add(dn, {{"objectClass", {"contact"}}});
    members.insert(spelled(dn));
  }
  const std::string groupName = "Team, a=b+c";
  const std::string group = spelled(AddGroup(LdapEscapeDnValue(groupName)));
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  ShowPage(*window, *window->ui().Tab_Member);
  tab.RunPicker = Choose(Values(members.begin(), members.end()), {});
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  EXPECT_EQ(Listed(tab.Grid()), members);
  for (const std::string& name : names)
    EXPECT_EQ(RowOf(tab.Grid(), spelled("CN=" + LdapEscapeDnValue(name) + "," + ou_))["name"], name);
  ApplyWithoutBox(*window);
  const std::optional<Values> stored = ReadBack(group, "member");
  ASSERT_TRUE(stored);
  EXPECT_EQ(DNs(stored->begin(), stored->end()), members);

  TVisProperties* member = Open(*members.begin());
  ASSERT_NE(member, nullptr);
  TMemberOfTab& memberOf = TabOf<TMemberOfTab>(*member);
  ShowPage(*member, *member->ui().Tab_MemberOf);
  EXPECT_EQ(RowOf(memberOf.Grid(), group)["name"], groupName);
}

TEST_F(MembershipTabsDcTest, MembersOfAGroupWithoutMembersAreAnAdditionAndARefusalKeepsThem) {
  const std::string ada = AddUser("ada");
  const std::string group = AddGroup("empty");
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  EXPECT_TRUE(Listed(tab.Grid()).empty());
  EXPECT_FALSE(tab.ui().Btn_mem_delete->isEnabled());

  tab.RunPicker = Choose({});  // cancelled: nothing changes
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  EXPECT_TRUE(window->Diff().IsEmpty());

  tab.RunPicker = Choose({ada});
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  EXPECT_TRUE(window->Diff().Added.Find("member"));
  EXPECT_EQ(PendingValues(*window, "member"), Values{ada});

  // The chosen member goes before Apply: the group refuses the change.
  ASSERT_TRUE(admin_->Delete(ada));
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_EQ(PendingValues(*window, "member"), Values{ada}) << "the edit stays pending";
  EXPECT_EQ(Listed(tab.Grid()), DNs{ada});
  EXPECT_EQ(ReadBack(group, "member"), std::nullopt);
}

// Values read only in part (a ranged read cut short, which this controller
// never splits by itself, so the window's loaded lists are marked so here) are
// listed but never rewritten: the Members tab offers no edit, the Member Of
// tab no addition, and Apply refuses a change of them and sends nothing.
TEST_F(MembershipTabsDcTest, ListsReadOnlyInPartAreShownButNeverRewritten) {
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string group = AddGroup("team", {ada, bob});
  const std::string outer = AddGroup("outer", {group});
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  TMembersTab& readWhole = TabOf<TMembersTab>(*window);
  for (const char* name : {"member", "memberOf"}) window->Attributes().Find(name)->SetIncomplete(true);
  TMembersTab* members = TMembersTab::InitPanelMembers(*window);
  TMemberOfTab* memberOf = TMemberOfTab::InitPanelMemberOf(*window);
  EXPECT_EQ(Listed(members->Grid()), (DNs{ada, bob}));
  EXPECT_FALSE(members->ui().Btn_mem_add->isEnabled());
  EXPECT_FALSE(members->ui().Btn_mem_delete->isEnabled());
  EXPECT_EQ(Listed(memberOf->Grid()), DNs{outer});
  EXPECT_FALSE(memberOf->ui().Btn_mof_Add->isEnabled());
  EXPECT_TRUE(readWhole.ui().Btn_mem_add->isEnabled()) << "the list read whole";

  TLdapAttribute onlyAda("member");
  onlyAda.Add(ada);
  window->Commit(atMember, &onlyAda);
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Warning");
  EXPECT_EQ(boxes_.shown[0].text.rfind("Not every value of member could be read", 0), 0u)
      << boxes_.shown[0].text;
  EXPECT_EQ(PendingValues(*window, "member"), Values{ada}) << "the edit stays pending";
  const std::optional<Values> stored = ReadBack(group, "member");
  ASSERT_TRUE(stored);
  EXPECT_EQ(DNs(stored->begin(), stored->end()), (DNs{ada, bob}));
}

TEST_F(MembershipTabsDcTest, MemberOfListsThePrimaryGroupWhichCannotBeDeleted) {
  const std::string user = AddUser("eve");
  const std::string lab = AddGroup("lab");
  const std::string ops = AddGroup("ops");
  const std::string extra = AddGroup("extra");
  Join(lab, user);
  Join(ops, user);
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(TabShown(*window, *window->ui().Tab_MemberOf));
  EXPECT_TRUE(window->Diff().IsEmpty());
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  TKivGrid& grid = tab.Grid();
  ShowPage(*window, *window->ui().Tab_MemberOf);

  const std::string domainUsers = "CN=Domain Users,CN=Users," + dc_.baseDn;
  EXPECT_EQ(window->PrimaryGroupDN, domainUsers);
  EXPECT_EQ(tab.ui().Edit_mof_primaryGroup->text(), "Domain Users");
  EXPECT_TRUE(tab.ui().Panel_mof_primaryGroup->isEnabled());
  EXPECT_FALSE(tab.ui().Panel_mof_noPrimaryGroup->isVisible());
  EXPECT_EQ(Listed(grid), (DNs{lab, ops, domainUsers}));
  EXPECT_EQ(window->GetAttribute("memberOf").size(), 2u) << "the loaded memberOf stays as read";
  const int nameColumn = 0;
  for (const auto& [dn, image] :
       {std::pair{domainUsers, membership::kImagePrimaryGroup}, std::pair{lab, membership::kImageOther}}) {
    int index = -1;
    grid.OnGetImageIndex(grid, NodeOf(grid, dn), nameColumn, index);
    EXPECT_EQ(index, image) << dn;
  }
  grid.selectionModel()->clearSelection();
  EXPECT_FALSE(tab.ui().Btn_mof_Delete->isEnabled()) << "no row selected";
  SaveWindowShot(*window, "member_of_tab");

  // Every row selected: the primary group stays (with its message), the others go.
  Select(grid, {lab, domainUsers, ops});
  EXPECT_TRUE(tab.ui().Btn_mof_Delete->isEnabled());
  boxes_.answers = {TModalResult::mrYes, TModalResult::mrOk};
  QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].title, "Delete a group user");
  EXPECT_EQ(boxes_.shown[0].text, "Are you sure you that want to delete eve from the selected group(s)?");
  EXPECT_EQ(
      boxes_.shown[1].text,
      "The primary group cannot be deleted. You need to define another if you wish to delete this one.");
  boxes_.shown.clear();
  EXPECT_EQ(Listed(grid), DNs{domainUsers});
  ASSERT_NE(grid.GetFocusedRow(), nullptr);
  EXPECT_EQ(membership::RowDN(*grid.GetFocusedRow()), domainUsers) << "the kept primary group is focused";
  const std::vector<TKivDoc*> selected = grid.SelectedObjects();
  ASSERT_EQ(selected.size(), 1u) << "the deleted rows' selection is gone";
  EXPECT_EQ(membership::RowDN(*selected.front()), domainUsers);

  // The picker offers a deleted group again but never a listed one.
  tab.RunPicker = Choose({extra}, {domainUsers});
  QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  EXPECT_EQ(RowOf(grid, extra)["ADSF"], Canonical(extra));
  const std::optional<Values> toggles = PendingMemberOf(*window);
  ASSERT_TRUE(toggles);
  EXPECT_EQ(toggles->size(), 3u);
  EXPECT_EQ(toggles->back(), extra);
  SaveWindowShot(*window, "member_of_tab_edited");
  ApplyWithoutBox(*window);
  EXPECT_EQ(GroupsOf(user), DNs{extra});
}

// A primary group whose name a DN escapes is shown by its name, as its row is.
TEST_F(MembershipTabsDcTest, APrimaryGroupIsShownByItsNameWhateverItsDNEscapes) {
  const std::string user = AddUser("gus");
  const std::string name = "Prim, a+b;c=d\\e";
  const std::string group = AddGroup(LdapEscapeDnValue(name));
  Join(group, user);
  SetPrimaryGroup(user, group);
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  ShowPage(*window, *window->ui().Tab_MemberOf);
  EXPECT_EQ(tab.ui().Edit_mof_primaryGroup->text().toStdString(), name);
  EXPECT_EQ(RowOf(tab.Grid(), window->PrimaryGroupDN)["name"], name);
}

TEST_F(MembershipTabsDcTest, ToggleListsAreAppliedEvenWhenEqualToTheLoadedGroupsOrRepeated) {
  const std::string user = AddUser("fay");
  const std::string lab = AddGroup("lab");
  const std::string ops = AddGroup("ops");
  const std::string gone = AddGroup("gone");
  Join(lab, user);
  Join(ops, user);
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  TKivGrid& grid = tab.Grid();
  ShowPage(*window, *window->ui().Tab_MemberOf);

  // Each loaded group deleted in the loaded order: the toggle list equals memberOf.
  const Values loaded = window->GetAttribute("memberOf");
  ASSERT_EQ(loaded.size(), 2u);
  for (const std::string& dn : loaded) {
    Select(grid, {dn});
    boxes_.answers = {TModalResult::mrYes};
    QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  }
  EXPECT_EQ(PendingMemberOf(*window), loaded) << "a toggle list equal to memberOf is still pending";
  // Added and deleted again before Apply: the group is toggled twice.
  tab.RunPicker = Choose({gone});
  QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  Select(grid, {gone});
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  boxes_.shown.clear();
  EXPECT_EQ(PendingMemberOf(*window), (Values{loaded[0], loaded[1], gone, gone}));
  ApplyWithoutBox(*window);
  EXPECT_TRUE(GroupsOf(user).empty());
  EXPECT_EQ(ReadBack(gone, "member"), std::nullopt);
}

TEST_F(MembershipTabsDcTest, DeletingOnlyThePrimaryGroupTogglesNothingAndRefusalsKeepTheToggles) {
  const std::string user = AddUser("gil");
  const std::string lab = AddGroup("lab");
  const std::string doomed = AddGroup("doomed");
  Join(lab, user);
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  TKivGrid& grid = tab.Grid();
  ShowPage(*window, *window->ui().Tab_MemberOf);

  // Only the primary group: an empty toggle list, which must not turn the
  // loaded groups into toggles of a later addition.
  Select(grid, {window->PrimaryGroupDN});
  boxes_.answers = {TModalResult::mrYes, TModalResult::mrOk};
  QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  EXPECT_EQ(Listed(grid).size(), 2u);
  tab.RunPicker = Choose({doomed}, {lab});
  QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  EXPECT_EQ(PendingMemberOf(*window), Values{doomed});

  // The group goes before Apply: Apply stops with the error and keeps the toggles.
  ASSERT_TRUE(admin_->Delete(doomed));
  boxes_.shown.clear();
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_EQ(PendingMemberOf(*window), Values{doomed});
  EXPECT_EQ(GroupsOf(user), DNs{lab});

  // Its row deleted again, the addition is withdrawn: Apply sends nothing for it.
  WithdrawAndApply(*window, tab, doomed);
  EXPECT_EQ(GroupsOf(user), DNs{lab});
}

// A user who may change the members of one group but not of another adds
// an object to both: Apply joins the first, stops at the second with the
// refusal, and keeps only the second pending; applying again is refused the
// same way and never takes the object out of the first group.
TEST_F(MembershipTabsDcTest, AGroupThatRefusesTheUserStaysPendingAndTheOneJoinedIsKept) {
  const std::string password = NewPassword();
  const std::string editor = AddUser("editor", {{"userAccountControl", {"512"}}}, password);
  const std::string user = AddUser("hal");
  const std::string open = AddGroup("open");
  const std::string closed = AddGroup("closed");
  AddDaclEntries(*admin_, open, std::string("(OA;;WP;") + kMemberGuid + ";;%S)", editor);
  limited_ = Connect(editor, password);
  ASSERT_TRUE(limited_ && limited_->Bound());
  client_ = limited_.get();
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  ShowPage(*window, *window->ui().Tab_MemberOf);
  for (const std::string& group : {open, closed}) {
    tab.RunPicker = Choose({group});
    QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  }
  ASSERT_EQ(PendingMemberOf(*window), (Values{open, closed}));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    boxes_.shown.clear();
    QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
    EXPECT_EQ(PendingMemberOf(*window), Values{closed});
    EXPECT_EQ(GroupsOf(user), DNs{open});
  }
  // The user withdraws the refused group by deleting its row: Apply then
  // ends with the first group joined and the second untouched.
  WithdrawAndApply(*window, tab, closed);
  EXPECT_EQ(GroupsOf(user), DNs{open});
  EXPECT_EQ(ReadBack(closed, "member"), std::nullopt);
}

TEST_F(MembershipTabsDcTest, AGroupHasNoPrimaryGroupAndAContactNoneEither) {
  const std::string parent = AddGroup("parent");
  const std::string child = AddGroup("child");
  const std::string contact = "CN=dan," + ou_;
  Add(contact, {{"objectClass", {"contact"}}});
  Join(parent, child);
  Join(parent, contact);
  for (const std::string& dn : {child, contact}) {
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
    ShowPage(*window, *window->ui().Tab_MemberOf);
    EXPECT_TRUE(window->PrimaryGroupDN.empty());
    EXPECT_TRUE(tab.ui().Panel_mof_noPrimaryGroup->isVisible());
    EXPECT_FALSE(tab.ui().Panel_mof_primaryGroup->isEnabled());
    EXPECT_EQ(Listed(tab.Grid()), DNs{parent});
    if (dn == contact) SaveWindowShot(*window, "member_of_tab_contact");
    // A group is never offered as a group of its own.
    tab.RunPicker = Choose({}, {dn});
    QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
    // The last row deleted: an empty list with no row focused.
    Select(tab.Grid(), {parent});
    boxes_.answers = {TModalResult::mrYes};
    QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
    EXPECT_TRUE(Listed(tab.Grid()).empty());
    EXPECT_EQ(tab.Grid().GetFocusedRow(), nullptr);
    ASSERT_EQ(boxes_.shown.size(), 1u) << "only the confirmation";
    boxes_.shown.clear();
    ApplyWithoutBox(*window);
    EXPECT_TRUE(GroupsOf(dn).empty());
    window->close();
  }
  EXPECT_EQ(ReadBack(parent, "member"), std::nullopt);
}

// A connection lost while the chosen members or groups are read: the reason
// is shown, the list and the window stay as they were, and adding again
// once the controller answers is applied.
TEST_F(MembershipTabsDcTest, AConnectionLostWhileChosenRowsAreReadKeepsTheList) {
  const std::string ada = AddUser("ada");
  const std::string group = AddGroup("crew");
  struct Case {
    const char* name;
    std::string dn, chosen, written;
    std::function<TKivGrid&(TVisProperties&)> grid;
    std::function<QPushButton*(TVisProperties&)> add;
    std::function<void(TVisProperties&, std::function<int(TVisOmniselect&)>)> picker;
  };
  const Case cases[] = {
      {"members", group, ada, "member",
       [](TVisProperties& w) -> TKivGrid& { return TabOf<TMembersTab>(w).Grid(); },
       [](TVisProperties& w) { return TabOf<TMembersTab>(w).ui().Btn_mem_add; },
       [](TVisProperties& w, std::function<int(TVisOmniselect&)> run) {
         TabOf<TMembersTab>(w).RunPicker = run;
       }},
      {"member of", ada, group, "memberOf",
       [](TVisProperties& w) -> TKivGrid& { return TabOf<TMemberOfTab>(w).Grid(); },
       [](TVisProperties& w) { return TabOf<TMemberOfTab>(w).ui().Btn_mof_Add; },
       [](TVisProperties& w, std::function<int(TVisOmniselect&)> run) {
         TabOf<TMemberOfTab>(w).RunPicker = run;
       }},
  };
  for (const Case& c : cases) {
    DroppableConnection<TQuarnLdapClient>& connection = connection_.emplace(dc_);
    ASSERT_NE(connection.client(), nullptr);
    TVisProperties* window = OpenThrough(connection, c.dn);
    ASSERT_NE(window, nullptr) << c.name;
    ASSERT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    const DNs before = Listed(c.grid(*window));
    c.picker(*window, Choose({c.chosen}, {}, [&] { connection.Drop(); }));
    QTest::mouseClick(c.add(*window), Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.name;
    EXPECT_TRUE(test::SaysConnectionLost(boxes_.shown[0])) << c.name;
    boxes_.shown.clear();
    EXPECT_EQ(list_->Count(), 1) << c.name;
    EXPECT_EQ(Listed(c.grid(*window)), before) << c.name;
    EXPECT_TRUE(window->Diff().IsEmpty()) << c.name;

    connection.Restore();
    c.picker(*window, Choose({c.chosen}));
    QTest::mouseClick(c.add(*window), Qt::LeftButton);
    ApplyWithoutBox(*window);
    EXPECT_EQ(ReadBack(c.dn, c.written), Values{c.chosen}) << c.name;
    list_->CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(admin_->Modify(group, lmoDelete, atMember, ada)) << admin_->ResultString();
  }
}

// The chosen members are read page by page: when the connection is lost
// before the second page, the member read on the first is listed and is
// what Apply writes; the box says the lookup failed.
TEST_F(MembershipTabsDcTest, AMemberListedBeforeALookupFailedIsWrittenByApply) {
  config_.emplace();
  main_ = std::make_unique<TVisMain>();  // whose options give the lookups their page size
  SetConsoleUi(&boxes_);                 // the main window put up its own boxes
  main_->Options().SetSearchPageSize(1);
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string group = AddGroup("crew");
  DroppableConnection<TQuarnLdapClient>& connection = connection_.emplace(dc_);
  ASSERT_NE(connection.client(), nullptr);
  TVisProperties* window = OpenThrough(connection, group);
  ASSERT_NE(window, nullptr);
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  tab.RunPicker = Choose({ada, bob}, {}, [&] { connection.CutBeforeAnswerTo(2); });
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  boxes_.shown.clear();
  const DNs listed = Listed(tab.Grid());
  ASSERT_EQ(listed.size(), 1u);

  ApplyWithoutBox(*window);
  const std::optional<Values> written = ReadBack(group, "member");
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(DNs(written->begin(), written->end()), listed);
}

// A member added in the tab and applied, the answer lost after the
// controller added it: Apply again finds the member there, sends nothing
// and ends as a normal Apply, the tab listing the members as applied.
TEST_F(MembershipTabsDcTest, MembersAppliedAgainAfterALostAnswerEndDone) {
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string group = AddGroup("crew", {ada});
  DroppableConnection<TQuarnLdapClient>& connection = connection_.emplace(dc_);
  ASSERT_NE(connection.client(), nullptr);
  TVisProperties* window = OpenThrough(connection, group);
  ASSERT_NE(window, nullptr);
  TMembersTab& tab = TabOf<TMembersTab>(*window);
  tab.RunPicker = Choose({bob});
  QTest::mouseClick(tab.ui().Btn_mem_add, Qt::LeftButton);
  connection.CutBeforeAnswerToOperation(LDAP_ASN1_MODIFY_REQUEST);
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_NE(boxes_.shown[0].text.find("the change may or may not have been made"), std::string::npos)
      << boxes_.shown[0].text;
  boxes_.shown.clear();
  const std::optional<Values> usn = ReadBack(group, "uSNChanged");

  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(group, "uSNChanged"), usn) << "nothing is sent again";
  const std::optional<Values> members = ReadBack(group, "member");
  ASSERT_TRUE(members);
  EXPECT_EQ(DNs(members->begin(), members->end()), (DNs{ada, bob}));
  EXPECT_EQ(Listed(tab.Grid()), (DNs{ada, bob}));
}

// Another administrator changes the group's members while its window is
// open on them: the whole list the window rebuilt is not written over that
// change, and the box says why. Opened again, the window shows the change
// and an addition is written beside it.
TEST_F(MembershipTabsDcTest, MembersChangedMeanwhileAreNotWrittenOver) {
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string carl = AddUser("carl");
  OpenOverAConnectionOfTheirOwn();
  struct Case {
    const char* name;
    std::function<void(const std::string& group)> meanwhile;
    DNs held;  // by the group after the refusal
  };
  const Case cases[] = {
      {"a member added", [&](const std::string& group) { Join(group, carl); }, DNs{ada, carl}},
      {"a member taken out",
       [&](const std::string& group) { ASSERT_TRUE(admin_->Modify(group, lmoDelete, atMember, ada)); },
       DNs{}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string group = AddGroup("team" + std::to_string(n++), {ada});
    TVisProperties* window = Open(group);
    ASSERT_NE(window, nullptr);
    TMembersTab* tab = &TabOf<TMembersTab>(*window);
    tab->RunPicker = Choose({bob});
    QTest::mouseClick(tab->ui().Btn_mem_add, Qt::LeftButton);
    c.meanwhile(group);

    QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(SaysChangedMeanwhile(boxes_.shown[0], "member"));
    boxes_.shown.clear();
    EXPECT_EQ(PendingValues(*window, "member"), (Values{ada, bob})) << "the edit stays pending";
    const std::optional<Values> held = ReadBack(group, "member");
    EXPECT_EQ(held ? DNs(held->begin(), held->end()) : DNs{}, c.held);

    Discard(*window);
    window = Open(group);
    ASSERT_NE(window, nullptr);
    tab = &TabOf<TMembersTab>(*window);
    EXPECT_EQ(Listed(tab->Grid()), c.held) << "the window shows the change";
    tab->RunPicker = Choose({bob});
    QTest::mouseClick(tab->ui().Btn_mem_add, Qt::LeftButton);
    ApplyWithoutBox(*window);
    DNs expected = c.held;
    expected.insert(bob);
    const std::optional<Values> stored = ReadBack(group, "member");
    ASSERT_TRUE(stored);
    EXPECT_EQ(DNs(stored->begin(), stored->end()), expected);
    Discard(*window);
  }
}

// A group deleted while its window is open: Apply says so, and keeps the
// window and its edit.
TEST_F(MembershipTabsDcTest, MembersOfAGroupDeletedMeanwhileAreKeptPendingWithTheReason) {
  const std::string ada = AddUser("ada");
  const std::string group = AddGroup("team", {ada});
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  TKivGrid& grid = TabOf<TMembersTab>(*window).Grid();
  Select(grid, {ada});
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(TabOf<TMembersTab>(*window).ui().Btn_mem_delete, Qt::LeftButton);
  boxes_.shown.clear();
  ASSERT_TRUE(admin_->Delete(group)) << admin_->ResultString();

  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_NE(boxes_.shown[0].text.find("No such object"), std::string::npos) << boxes_.shown[0].text;
  EXPECT_EQ(list_->Count(), 1);
  EXPECT_EQ(PendingValues(*window, "member"), Values{});
  EXPECT_EQ(ReadBack(group, "member"), std::nullopt);
}

// Groups another administrator changed while the object's window was open:
// a group whose row was deleted stays without the object and one whose row
// was added keeps it, where turning the membership over undid the user's
// choice.
TEST_F(MembershipTabsDcTest, GroupsChangedMeanwhileEndAsTheUserChose) {
  const std::string user = AddUser("hal");
  const std::string lab = AddGroup("lab");
  const std::string ops = AddGroup("ops");
  const std::string gym = AddGroup("gym");
  Join(lab, user);
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  Select(tab.Grid(), {lab});
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(tab.ui().Btn_mof_Delete, Qt::LeftButton);
  tab.RunPicker = Choose({ops, gym});
  QTest::mouseClick(tab.ui().Btn_mof_Add, Qt::LeftButton);
  boxes_.shown.clear();
  ASSERT_TRUE(admin_->Modify(lab, lmoDelete, atMember, user)) << admin_->ResultString();
  Join(ops, user);

  ApplyWithoutBox(*window);
  EXPECT_EQ(GroupsOf(user), (DNs{ops, gym}));
  const Values loaded = window->GetAttribute("memberOf");
  EXPECT_EQ(DNs(loaded.begin(), loaded.end()), (DNs{ops, gym})) << "the window read the groups again";
}

// Del removes the selected groups while the list has the focus, after the
// question; in the tab's other controls (the read-only primary group among
// them) it does nothing.
TEST_F(MembershipTabsDcTest, DelRemovesTheSelectedGroupOnlyFromTheList) {
  const std::string user = AddUser("gil");
  const std::string lab = AddGroup("lab");
  Join(lab, user);
  TVisProperties* window = Open(user);
  ASSERT_NE(window, nullptr);
  TMemberOfTab& tab = TabOf<TMemberOfTab>(*window);
  ShowPage(*window, *window->ui().Tab_MemberOf);
  QApplication::setActiveWindow(window);  // shortcuts act in the active window
  Select(tab.Grid(), {lab});
  for (QWidget* other : std::initializer_list<QWidget*>{tab.ui().Edit_mof_primaryGroup, tab.ui().Btn_mof_Add,
                                                        tab.ui().Btn_mof_definePrimaryGroup}) {
    SCOPED_TRACE(other->objectName().toStdString());
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Delete);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(PendingMemberOf(*window), std::nullopt);
  }

  // In the list: No keeps the group, Yes removes it, Apply writes that.
  tab.Grid().setFocus();
  for (const TModalResult answer : {TModalResult::mrNo, TModalResult::mrYes}) {
    boxes_.answers = {answer};
    QTest::keyClick(&tab.Grid(), Qt::Key_Delete);
  }
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].title, "Delete a group user");
  boxes_.shown.clear();
  EXPECT_EQ(PendingMemberOf(*window), Values{lab});
  ApplyWithoutBox(*window);
  EXPECT_EQ(GroupsOf(user), DNs{});
  EXPECT_EQ(ReadBack(lab, "member"), std::nullopt);
}

}  // namespace
}  // namespace quarn::test
