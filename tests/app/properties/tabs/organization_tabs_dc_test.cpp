// The Organization and Managed By tabs on the test controller: the manager
// and the direct reports shown, managers chosen in the real object picker,
// opened and cleared, and the check box that grants the managing object the
// right to write the group's members, read back from the directory with the
// rest of the group's descriptor untouched.
#include "app/properties/tabs/organization_tab.h"

#include <QCheckBox>

#include "app/properties/tabs/managed_by_tab.h"
#include "app/properties/tabs/ou_general_tab.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "tests/app/properties/picker_choice.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/droppable_connection.h"
#include "ui_managed_by_tab.h"
#include "ui_organization_tab.h"
#include "ui_ou_general_tab.h"

namespace quarn::test {
namespace {

// All four parts are read, so a test can compare owner, group and SACL before and after a write.
// The tests that write a descriptor themselves pass sdiDacl alone and so leave the other parts out
// of the write.
constexpr TSecurityDescriptorInfos kWholeDescriptor = sdiOwner | sdiGroup | sdiDacl | sdiSacl;

// The schema GUID of the member attribute.
TGuid MemberAttribute() {
  TGuid member;
  ShortToUuid("bf9679c0-0de6-11d0-a285-00aa003049e2", member);
  return member;
}

// The helpers read the directory through admin_ and the window's unsaved edits through
// PendingValues, so a test can tell what is only typed from what has been written.
class OrganizationTabsDcTest : public PropertyTabsDcTest {
 protected:
  // The names come in the order of the visible nodes and are not sorted here, so comparing them
  // with a fixed list checks the grid's own order too.
  static std::vector<std::string> Listed(TKivGrid& grid) {
    std::vector<std::string> names;
    for (TKivNode* node : grid.VisibleNodes())
      names.push_back((*grid.GetNodeAsPDocVariantData(node, false))["name"]);
    return names;
  }

  // An object without an objectSid, or one that cannot be found, gives a default RawSid instead of
  // failing the test.
  RawSid SidOf(const std::string& dn) {
    const TLdapAttribute* sid = admin_->SearchObject(dn, "", "objectSid");
    return sid && sid->Count() > 0 ? sid->Values().front() : RawSid();
  }

  // The check is an EXPECT because a fatal googletest assertion cannot be used in a function that
  // returns a value. After a failed read the test goes on, marked as failed, with whatever the
  // descriptor holds.
  TSecurityDescriptor Descriptor(const std::string& dn) {
    TSecurityDescriptor descriptor;
    EXPECT_EQ(ReadSecurityDescriptor(*admin_, dn, descriptor, kWholeDescriptor), TSdRead::sdrOk);
    return descriptor;
  }

  // Explicit entries allowing `sid` to write the member attribute.
  static int MemberRights(const TSecurityDescriptor& descriptor, const RawSid& sid) {
    int count = 0;
    // The mask is tested by bit, so an entry for reading and writing counts once, like one for
    // writing alone. Neither the inheritance flags nor ace.inh are looked at, so an explicit entry
    // meant for child objects counts here as well.
    for (const TSecAce& ace : descriptor.dacl)
      if (ace.type == TSecAceType::satObjectAccessAllowed && ace.sid == sid && ace.obj == MemberAttribute() &&
          (ace.mask & samWriteProp) && !AceIsInherited(ace))
        ++count;
    return count;
  }

  // Returns -1 when no readable descriptor is pending, which is different from 0, a pending
  // descriptor that holds no such entry for the SID. Tests that expect an entry to be taken away
  // therefore check for 0.
  static int PendingMemberRights(TVisProperties& window, const RawSid& sid) {
    const std::optional<Values> pending = PendingValues(window, "nTSecurityDescriptor");
    TSecurityDescriptor descriptor;
    if (!pending || pending->empty() || !descriptor.FromBinary(pending->front())) return -1;
    return MemberRights(descriptor, sid);
  }
};

// The worker stands in the middle of a small chain: boss manages worker, and worker manages a user
// and a contact. One window thus shows both directions of the link.
TEST_F(OrganizationTabsDcTest, TheManagerAndDirectReportsAreShownAndTheManagerIsChangedAndCleared) {
  const std::string boss = AddUser("boss", {{"displayName", {"The Boss"}}});
  const std::string other = AddUser("otherboss");
  const std::string worker = AddUser("worker", {{"title", {"Clerk"}}, {"manager", {boss}}});
  const std::string report = AddUser("report", {{"manager", {worker}}});
  // The contact shows that direct reports need not be users. It is added after "report" but
  // expected before it in the grid, so the order of creation cannot pass for sorting.
  const std::string contact = "CN=helper," + ou_;
  Add(contact, {{"objectClass", {"contact"}}, {"manager", {worker}}});
  TVisProperties* window = Open(worker);
  ASSERT_NE(window, nullptr);
  // Loading the tabs must not count as an edit; an untouched window has nothing to apply.
  EXPECT_TRUE(window->Diff().IsEmpty());
  TOrganizationTab& tab = TabOf<TOrganizationTab>(*window);
  Ui::TOrganizationTab& ui = tab.ui();
  EXPECT_EQ(ui.Edit_org_title->text(), "Clerk");
  // The display name is "The Boss", so this also checks that the manager is not shown by
  // displayName.
  EXPECT_EQ(ui.Edit_org_manager->text(), "boss");
  EXPECT_EQ(Listed(tab.Grid()), (std::vector<std::string>{"helper", "report"})) << "sorted by name";
  EXPECT_TRUE(ui.BitBtn_org_properties->isEnabled());
  ShowPage(*window, *window->ui().Tab_Organization);
  SaveWindowShot(*window, "organization_tab");
  ExpectDefaultColumnsRestored(tab.Grid());

  QTest::mouseClick(ui.BitBtn_org_properties, Qt::LeftButton);
  // The worker's own window is the first in the list, so the manager's is at index 1. It is closed
  // again before the edits start.
  ASSERT_EQ(list_->Count(), 2);
  EXPECT_EQ(list_->Windows(1)->DistinguishedName(), boss);
  list_->Windows(1)->close();

  tab.RunPicker = Choose({other}, {worker});
  QTest::mouseClick(ui.BitBtn_org_change, Qt::LeftButton);
  EXPECT_EQ(ui.Edit_org_manager->text(), "otherboss");
  // The pending value is the full distinguished name, while the edit shows only the short name.
  EXPECT_EQ(PendingValues(*window, "manager"), Values{other});
  Type(*ui.Edit_org_department, "Accounts");
  Type(*ui.Edit_org_company, "Quarn");
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(worker, "manager"), Values{other});
  EXPECT_EQ(ReadBack(worker, "department"), Values{"Accounts"});
  EXPECT_EQ(ReadBack(worker, "company"), Values{"Quarn"});
  // The directory derives directReports from the manager values that point at an object, so this
  // confirms the link from its other end without the window ever writing that attribute.
  EXPECT_EQ(ReadBack(other, "directReports"), Values{worker});

  QTest::mouseClick(ui.BitBtn_org_clear, Qt::LeftButton);
  EXPECT_TRUE(ui.Edit_org_manager->text().isEmpty());
  EXPECT_FALSE(ui.BitBtn_org_properties->isEnabled());
  // An empty list means that removal of the attribute is pending; std::nullopt would mean that no
  // change is pending at all. Once applied, the attribute is absent, and ReadBack gives
  // std::nullopt.
  EXPECT_EQ(PendingValues(*window, "manager"), Values{});
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(worker, "manager"), std::nullopt);
}

// A manager who reports to the user in turn, or a user who is their own
// manager, is both the manager shown and one of the direct reports listed.
TEST_F(OrganizationTabsDcTest, AManagerWhoIsAlsoADirectReportIsListedAmongThem) {
  const std::string worker = AddUser("loopworker");
  const std::string boss = AddUser("loopboss", {{"manager", {worker}}});
  const std::string peer = AddUser("looppeer", {{"manager", {worker}}});
  const std::string self = AddUser("selfmanaged");
  // In the first case worker and boss manage each other, so the boss is shown as manager and
  // listed beside the peer. In the second the user is the only one listed, and just once.
  struct Case {
    std::string user;
    std::string manager;
    std::string shown;
    std::vector<std::string> listed;
  };
  for (const Case& c : {Case{worker, boss, "loopboss", {"loopboss", "looppeer"}},
                        Case{self, self, "selfmanaged", {"selfmanaged"}}}) {
    // The link that closes the loop is set afterwards, because a manager value must name an object
    // that already exists. Replace works whether or not the attribute already has a value.
    TLdapAttribute manager("manager");
    manager.Add(c.manager);
    ASSERT_TRUE(admin_->Modify(c.user, lmoReplace, manager)) << admin_->ResultString();
    TVisProperties* window = Open(c.user);
    ASSERT_NE(window, nullptr);
    TOrganizationTab& tab = TabOf<TOrganizationTab>(*window);
    EXPECT_EQ(tab.ui().Edit_org_manager->text().toStdString(), c.shown) << c.user;
    EXPECT_EQ(Listed(tab.Grid()), c.listed) << c.user;
    EXPECT_TRUE(window->Diff().IsEmpty()) << c.user;
    window->close();
  }
}

// The directory drops a deleted manager from the users it managed: clearing
// the manager a window still shows is then already done, and the edits
// applied after it are written.
TEST_F(OrganizationTabsDcTest, ClearingAManagerDeletedMeanwhileEndsDoneAndWritesTheRest) {
  const std::string boss = AddUser("leaving");
  const std::string worker = AddUser("stays", {{"title", {"Clerk"}}, {"manager", {boss}}});
  TVisProperties* window = Open(worker);
  ASSERT_NE(window, nullptr);
  Ui::TOrganizationTab& ui = TabOf<TOrganizationTab>(*window).ui();
  ASSERT_EQ(ui.Edit_org_manager->text(), "leaving");
  ASSERT_TRUE(admin_->Delete(boss)) << admin_->ResultString();
  // This is the state the test depends on: the directory has already dropped the value while the
  // window still shows "leaving".
  ASSERT_EQ(ReadBack(worker, "manager"), std::nullopt);

  QTest::mouseClick(ui.BitBtn_org_clear, Qt::LeftButton);
  // The title is a second edit in the same Apply. It shows that a removal with nothing left to
  // remove does not hold back the other changes.
  Type(*ui.Edit_org_title, "Analyst");
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(worker, "manager"), std::nullopt);
  EXPECT_EQ(ReadBack(worker, "title"), Values{"Analyst"});
  // A disabled Apply button means that the removal is no longer counted as pending either.
  EXPECT_FALSE(window->ui().Btn_BottomApply->isEnabled());
}

// The user starts with no manager and no direct reports, which also covers the empty edit and the
// empty grid.
TEST_F(OrganizationTabsDcTest, AManagerThatCannotBeReadKeepsTheWindowAndItsEdits) {
  const std::string worker = AddUser("worker2");
  const std::string gone = AddUser("gone");
  TVisProperties* window = Open(worker);
  ASSERT_NE(window, nullptr);
  TOrganizationTab& tab = TabOf<TOrganizationTab>(*window);
  EXPECT_TRUE(tab.ui().Edit_org_manager->text().isEmpty());
  EXPECT_EQ(tab.Grid().VisibleNodes().size(), 0u);
  Type(*tab.ui().Edit_org_title, "Analyst");
  // The callback deletes the chosen user as part of the pick, so the tab is handed the name of an
  // object it can no longer read.
  tab.RunPicker = Choose({gone}, {}, [&] { ASSERT_TRUE(admin_->Delete(gone)); });
  QTest::mouseClick(tab.ui().BitBtn_org_change, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  // The list of boxes keeps growing until it is cleared, so each expected box is removed before
  // the next check that none, or exactly one, was shown.
  boxes_.shown.clear();
  EXPECT_EQ(list_->Count(), 1) << "the window stays open";
  EXPECT_TRUE(tab.ui().Edit_org_manager->text().isEmpty());
  // The failed choice leaves no change behind, not even a pending removal, while the title typed
  // before it is still there.
  EXPECT_EQ(PendingValues(*window, "manager"), std::nullopt);
  EXPECT_EQ(PendingValues(*window, "title"), Values{"Analyst"});
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(worker, "title"), Values{"Analyst"});
}

TEST_F(OrganizationTabsDcTest, TheMembershipRightFollowsTheCheckBoxAndTheManager) {
  const std::string manager = AddUser("keeper", {{"physicalDeliveryOfficeName", {"B12"}},
                                                 {"telephoneNumber", {"+33 1 23"}},
                                                 {"l", {"Nantes"}},
                                                 {"streetAddress", {"4 rue Haute\r\nBât. C"}}});
  const std::string next = AddUser("nextkeeper");
  const std::string contact = "CN=outside," + ou_;
  Add(contact, {{"objectClass", {"contact"}}, {"co", {"France"}}});
  const std::string group = "CN=crew," + ou_;
  Add(group, {{"objectClass", {"group"}}, {"managedBy", {manager}}});
  // Taken before the window opens, so it is the reference for everything the two later descriptor
  // writes must leave alone.
  const TSecurityDescriptor before = Descriptor(group);
  const RawSid keeperSid = SidOf(manager);

  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Diff().IsEmpty());
  TManagedByTab& tab = TabOf<TManagedByTab>(*window);
  Ui::TManagedByTab& ui = tab.ui();
  EXPECT_EQ(ui.Edit_man_managedBy->text().toStdString(), DNToCN(manager));
  EXPECT_EQ(ui.Edit_man_physicalDeliveryOfficeName->text(), "B12");
  EXPECT_EQ(ui.Edit_man_telephoneNumber->text(), "+33 1 23");
  EXPECT_EQ(ui.Edit_man_l->text(), "Nantes");
  // The value is stored with a carriage return and line feed, but the text box gives back a single
  // line feed. The mere difference in line ends must not count as an edit, as the empty Diff above
  // shows.
  EXPECT_EQ(ui.Memo_man_streetAddress->toPlainText(), "4 rue Haute\nBât. C");
  EXPECT_FALSE(ui.CheckBox_man->isChecked());
  EXPECT_TRUE(ui.CheckBox_man->isEnabled());
  ShowPage(*window, *window->ui().Tab_ManagedBy);
  SaveWindowShot(*window, "managed_by_tab");

  // Check, uncheck, check: one entry.
  for (int i = 0; i < 3; ++i) ui.CheckBox_man->click();
  EXPECT_TRUE(ui.CheckBox_man->isChecked());
  EXPECT_EQ(PendingMemberRights(*window, keeperSid), 1);
  ApplyWithoutBox(*window);
  TSecurityDescriptor after = Descriptor(group);
  // Only the manager's entry is counted, since the DACL is meant to change. The owner, group and
  // SACL must equal those read before the window opened.
  EXPECT_EQ(MemberRights(after, keeperSid), 1);
  EXPECT_EQ(after.owner, before.owner);
  EXPECT_EQ(after.group, before.group);
  EXPECT_EQ(after.sacl, before.sacl);

  // Another manager while the box is checked: the old entry goes (by the
  // clearing), the new manager starts without one, and nothing is reported.
  tab.RunPicker = Choose({next}, {group});
  QTest::mouseClick(ui.Btn_man_modify, Qt::LeftButton);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(ui.Edit_man_managedBy->text().toStdString(), DNToCN(next));
  EXPECT_TRUE(ui.Edit_man_physicalDeliveryOfficeName->text().isEmpty());
  EXPECT_FALSE(ui.CheckBox_man->isChecked());
  EXPECT_EQ(PendingValues(*window, "managedBy"), Values{next});
  // The result is 0 and not -1: a new descriptor without the old manager's entry is pending
  // together with the new managedBy value, so a single Apply would write both.
  EXPECT_EQ(PendingMemberRights(*window, keeperSid), 0);
  // The loaded manager again: its entry comes back with the box.
  tab.RunPicker = Choose({manager});
  QTest::mouseClick(ui.Btn_man_modify, Qt::LeftButton);
  EXPECT_TRUE(ui.CheckBox_man->isChecked());
  EXPECT_EQ(PendingValues(*window, "managedBy"), std::nullopt) << "back to the manager read after Apply";
  const int rights = PendingMemberRights(*window, keeperSid);
  EXPECT_TRUE(rights == -1 || rights == 1) << rights << " entries: none pending, or the loaded one back";
  // Unchecking here and applying leaves the group without the right, so the contact steps below
  // start with no descriptor change pending.
  ui.CheckBox_man->click();
  ApplyWithoutBox(*window);
  EXPECT_EQ(MemberRights(Descriptor(group), keeperSid), 0);
  EXPECT_EQ(Descriptor(group).sacl, before.sacl);

  // A contact can manage; it has no SID, so the box grants nothing and
  // stays clear, however often it is clicked.
  tab.RunPicker = Choose({contact});
  QTest::mouseClick(ui.Btn_man_modify, Qt::LeftButton);
  EXPECT_EQ(ui.Edit_man_co->text(), "France");
  // The second click matters: if the box had secretly stayed checked after the first, the next
  // click would uncheck it and show no message. Both clicks must give the same single box.
  for (int i = 0; i < 2; ++i) {
    ui.CheckBox_man->click();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "Parsing error");
    boxes_.shown.clear();
    EXPECT_FALSE(ui.CheckBox_man->isChecked());
    EXPECT_EQ(PendingValues(*window, "nTSecurityDescriptor"), std::nullopt);
  }
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(group, "managedBy"), Values{contact});

  // Without a managing object there is nobody to grant the right to and nothing to open, so the
  // check box and the properties button are both disabled.
  QTest::mouseClick(ui.Btn_man_clear, Qt::LeftButton);
  EXPECT_TRUE(ui.Edit_man_managedBy->text().isEmpty());
  EXPECT_FALSE(ui.CheckBox_man->isEnabled());
  EXPECT_FALSE(ui.Btn_man_properties->isEnabled());
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(group, "managedBy"), std::nullopt);
}

// An organizational unit is used here, so the tab and its check box are exercised on something
// other than a group.
TEST_F(OrganizationTabsDcTest, AManagingObjectThatCannotBeReadChangesNothing) {
  const std::string manager = AddUser("steady");
  const std::string gone = AddUser("vanishing");
  const std::string unit = "OU=desk," + ou_;
  Add(unit, {{"objectClass", {"organizationalUnit"}}, {"managedBy", {manager}}});
  TVisProperties* window = Open(unit);
  ASSERT_NE(window, nullptr);
  TManagedByTab& tab = TabOf<TManagedByTab>(*window);
  ASSERT_EQ(tab.ui().Edit_man_managedBy->text().toStdString(), DNToCN(manager));
  // The box is checked first so that a descriptor is already pending when the pick fails. That
  // pending value must come through unchanged, which a test without it could not show.
  tab.ui().CheckBox_man->click();
  const std::optional<Values> descriptor = PendingValues(*window, "nTSecurityDescriptor");
  ASSERT_TRUE(descriptor);
  tab.RunPicker = Choose({gone}, {unit}, [&] { ASSERT_TRUE(admin_->Delete(gone)); });
  QTest::mouseClick(tab.ui().Btn_man_modify, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  boxes_.shown.clear();
  EXPECT_EQ(list_->Count(), 1) << "the window stays open";
  EXPECT_EQ(tab.ui().Edit_man_managedBy->text().toStdString(), DNToCN(manager));
  EXPECT_TRUE(tab.ui().CheckBox_man->isChecked());
  EXPECT_EQ(PendingValues(*window, "managedBy"), std::nullopt);
  // The whole binary value is compared, not just the count of rights, so a descriptor rebuilt in
  // another form would fail too.
  EXPECT_EQ(PendingValues(*window, "nTSecurityDescriptor"), descriptor);
  ApplyWithoutBox(*window);
  // After the failed pick, Apply still grants the right, and to the manager who was there from the
  // start.
  EXPECT_EQ(MemberRights(Descriptor(unit), SidOf(manager)), 1);
}

TEST_F(OrganizationTabsDcTest, UncheckingTheBoxOfAManagerWithTheRightRemovesOnlyItsEntry) {
  const std::string manager = AddUser("holder");
  const std::string group = "CN=squad," + ou_;
  Add(group, {{"objectClass", {"group"}}, {"managedBy", {manager}}});
  const RawSid sid = SidOf(manager);
  TSecurityDescriptor descriptor = Descriptor(group);
  // The entry is put straight into the directory, so the window meets a right it did not grant
  // itself and must open with the box checked and nothing pending.
  ASSERT_TRUE(SecDescAddAce(
      descriptor,
      [] {
        TGuid member;
        ShortToUuid("bf9679c0-0de6-11d0-a285-00aa003049e2", member);
        return member;
      }(),
      sid, TSecAceType::satObjectAccessAllowed, samWriteProp));
  ASSERT_TRUE(WriteSecurityDescriptor(*admin_, group, descriptor, sdiDacl)) << admin_->ResultString();
  // Read again after the write, so that the later comparison is between two descriptors as the
  // controller returns them, not with the one built locally.
  const TSecurityDescriptor before = Descriptor(group);
  ASSERT_EQ(MemberRights(before, sid), 1);

  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  Ui::TManagedByTab& ui = TabOf<TManagedByTab>(*window).ui();
  EXPECT_TRUE(ui.CheckBox_man->isChecked());
  EXPECT_TRUE(window->Diff().IsEmpty());
  // Clearing the manager also unchecks the box and removes the entry, with no click on the box
  // itself.
  QTest::mouseClick(ui.Btn_man_clear, Qt::LeftButton);
  EXPECT_FALSE(ui.CheckBox_man->isChecked());
  EXPECT_EQ(PendingMemberRights(*window, sid), 0);
  ApplyWithoutBox(*window);
  const TSecurityDescriptor after = Descriptor(group);
  EXPECT_EQ(MemberRights(after, sid), 0);
  // The DACL must be shorter by exactly one entry: with 20 entries before, 19 must remain.
  EXPECT_EQ(after.dacl.size() + 1, before.dacl.size()) << "no other entry removed";
  EXPECT_EQ(after.sacl, before.sacl);
  EXPECT_EQ(ReadBack(group, "managedBy"), std::nullopt);
}

// The box stands for the manager's own right to write this object's
// members. An entry that the object's children inherit (a delegation over
// the groups of an OU) is not that right and stays as it is. Unchecking
// takes the right out of every entry that gives it and leaves the other
// rights of those entries.
TEST_F(OrganizationTabsDcTest, TheBoxGrantsAndWithdrawsOnlyTheManagersOwnRightToWriteMembers) {
  const std::string manager = AddUser("delegate");
  const RawSid sid = SidOf(manager);
  TGuid groupClass;
  ShortToUuid("bf967a9c-0de6-11d0-a285-00aa003049e2", groupClass);
  // With forGroups set, the entry's inherited type becomes the group class, which marks it as
  // meant for groups below the object.
  struct Entry {
    TSecAccessMask mask;
    TSecAceFlags flags;
    bool forGroups;
  };
  struct Case {
    std::string dn;
    std::string objectClass;
    std::vector<Entry> entries;
    bool loadedChecked;
  };
  // For "twice", unchecking must drop the write-only entry and reduce the other to samReadProp.
  // For "delegated", both entries must survive whole. The second of these lacks safInheritOnly, so
  // that flag alone cannot tell a delegation from the manager's own right.
  const std::vector<Case> cases = {
      {"CN=twice," + ou_, "group", {{samWriteProp, 0, false}, {samWriteProp | samReadProp, 0, false}}, true},
      {"OU=delegated," + ou_,
       "organizationalUnit",
       {{samWriteProp, safContainerInherit | safInheritOnly, true},
        {samWriteProp, safContainerInherit, true}},
       false},
  };
  // The entries of the manager on the member attribute, as "mask/flags/inherited type".
  const auto entries = [&](const TSecurityDescriptor& descriptor) {
    // Unlike MemberRights, this tests neither the mask nor the type, so an entry that has lost its
    // write right but kept the read right still appears.
    std::vector<std::string> found;
    for (const TSecAce& ace : descriptor.dacl)
      if (ace.sid == sid && ace.obj == MemberAttribute() && !AceIsInherited(ace))
        found.push_back(std::to_string(ace.mask) + "/" + std::to_string(ace.flags) + "/" +
                        (ace.inh.IsNull() ? "-" : "group"));
    // Sorting makes the comparison independent of the order of the entries in the DACL, which a
    // write may change.
    std::sort(found.begin(), found.end());
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dn);
    Add(c.dn, {{"objectClass", {c.objectClass}}, {"managedBy", {manager}}});
    TSecurityDescriptor descriptor = Descriptor(c.dn);
    for (const Entry& entry : c.entries) {
      // The returned pointer refers to the entry inside the descriptor, so the flags and the
      // inherited type are set through it before the descriptor is written.
      TSecAce* ace =
          SecDescAddAce(descriptor, MemberAttribute(), sid, TSecAceType::satObjectAccessAllowed, entry.mask);
      ASSERT_TRUE(ace);
      ace->flags = entry.flags;
      if (entry.forGroups) ace->inh = groupClass;
    }
    ASSERT_TRUE(WriteSecurityDescriptor(*admin_, c.dn, descriptor, sdiDacl)) << admin_->ResultString();
    const std::vector<std::string> before = entries(Descriptor(c.dn));
    // Makes sure that the directory kept the entries separate and explicit; otherwise the
    // expectations below would rest on a different starting point.
    ASSERT_EQ(before.size(), c.entries.size());

    TVisProperties* window = Open(c.dn);
    ASSERT_NE(window, nullptr);
    QCheckBox& box = *TabOf<TManagedByTab>(*window).ui().CheckBox_man;
    EXPECT_EQ(box.isChecked(), c.loadedChecked);
    EXPECT_TRUE(window->Diff().IsEmpty());
    // Only the delegated case comes in here. It grants the right first, so that in both cases the
    // box is checked when it is clicked below.
    if (!c.loadedChecked) {
      box.click();
      ApplyWithoutBox(*window);
      std::vector<std::string> granted = before;
      granted.push_back(std::to_string(samWriteProp) + "/0/-");
      std::sort(granted.begin(), granted.end());
      EXPECT_EQ(entries(Descriptor(c.dn)), granted) << "one entry of its own beside the delegation";
    }
    box.click();
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(boxes_.shown.empty());
    ApplyWithoutBox(*window);
    // Works out what must remain: delegated entries with full mask and flags, entries for writing
    // alone not at all, and others without the write bit. The entry granted above is not in
    // c.entries, so it must be gone too.
    std::vector<std::string> kept;
    for (const Entry& entry : c.entries)
      if (entry.forGroups)
        kept.push_back(std::to_string(entry.mask) + "/" + std::to_string(entry.flags) + "/group");
      else if (entry.mask != samWriteProp)
        kept.push_back(std::to_string(entry.mask & ~samWriteProp) + "/0/-");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(Descriptor(c.dn)), kept);
    window->close();
  }
}

// A connection lost while a chosen manager is read, or while the managing
// object's membership right is ordered into the entries: the reason is
// shown, the window keeps what was typed, and Apply writes it once the
// controller answers again.
TEST_F(OrganizationTabsDcTest, AConnectionLostWhileAManagerIsSetKeepsTheWindowAndItsEdits) {
  const std::string manager = AddUser("chief");
  const std::string worker = AddUser("worker3");
  const std::string unit = "OU=floor," + ou_;
  Add(unit, {{"objectClass", {"organizationalUnit"}}, {"managedBy", {manager}}});
  struct Case {
    const char* name;
    std::string dn;
    // Types an edit, then does what reads the directory, the connection lost meanwhile.
    std::function<void(TVisProperties&, test::DroppableConnection<TQuarnLdapClient>&)> act;
  };
  const Case cases[] = {
      {"organization manager", worker,
       [&](TVisProperties& window, test::DroppableConnection<TQuarnLdapClient>& connection) {
         TOrganizationTab& tab = TabOf<TOrganizationTab>(window);
         Type(*tab.ui().Edit_org_title, "Analyst");
         tab.RunPicker = Choose({manager}, {}, [&] { connection.Drop(); });
         QTest::mouseClick(tab.ui().BitBtn_org_change, Qt::LeftButton);
         EXPECT_TRUE(tab.ui().Edit_org_manager->text().isEmpty());
       }},
      {"managed by", unit,
       [&](TVisProperties& window, test::DroppableConnection<TQuarnLdapClient>& connection) {
         TManagedByTab& tab = TabOf<TManagedByTab>(window);
         // The edit is typed on another tab of the same window, so the test shows that the failure
         // spares the whole window and not just the tab concerned.
         Type(*TabOf<TOUGeneralTab>(window).ui().Edit_ogu_description, "Analyst");
         tab.RunPicker = Choose({worker}, {unit}, [&] { connection.Drop(); });
         QTest::mouseClick(tab.ui().Btn_man_modify, Qt::LeftButton);
         // The unit already has a manager, so the old name must stay. In the case above, the edit
         // was empty and must remain so.
         EXPECT_EQ(tab.ui().Edit_man_managedBy->text().toStdString(), DNToCN(manager));
       }},
      {"managed by right", unit,
       [&](TVisProperties& window, test::DroppableConnection<TQuarnLdapClient>& connection) {
         Type(*TabOf<TOUGeneralTab>(window).ui().Edit_ogu_description, "Analyst");
         connection.Drop();
         QCheckBox& box = *TabOf<TManagedByTab>(window).ui().CheckBox_man;
         box.click();
         EXPECT_FALSE(box.isChecked()) << "the right was not given";
         EXPECT_EQ(PendingValues(window, "nTSecurityDescriptor"), std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    // Each case gets its own connection, which lives only until the end of the loop body; the
    // window opened through it must be gone by then.
    test::DroppableConnection<TQuarnLdapClient> connection(dc_);
    ASSERT_NE(connection.client(), nullptr);
    TVisProperties* window = OpenThrough(connection, c.dn);
    ASSERT_NE(window, nullptr) << c.name;
    boxes_.shown.clear();
    c.act(*window, connection);
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.name;
    EXPECT_TRUE(test::SaysConnectionLost(boxes_.shown[0])) << c.name;
    boxes_.shown.clear();
    EXPECT_EQ(list_->Count(), 1) << c.name << ": the window stays open";
    // The cases on the unit type into the description, the one on the worker into the title.
    const char* typed = c.dn == worker ? "title" : "description";
    EXPECT_EQ(PendingValues(*window, typed), Values{"Analyst"}) << c.name;

    connection.Restore();
    QTest::mouseClick(window->ui().Btn_BottomOK, Qt::LeftButton);
    // The message is built only when the check fails, so boxes_.shown[0] is not read while the
    // list is empty.
    EXPECT_TRUE(boxes_.shown.empty()) << c.name << ": " << boxes_.shown[0].text;
    EXPECT_EQ(ReadBack(c.dn, typed), Values{"Analyst"}) << c.name;
    list_->CloseAll();
    // Closed windows that wait for deferred deletion are destroyed here, while the connection they
    // were opened through still exists. Without this they could outlive it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Two cases use the same unit and type the same text. If the value stayed, typing "Analyst"
    // again would change nothing and the next case would have no pending edit.
    ASSERT_TRUE(admin_->Modify(c.dn, lmoDelete, TLdapAttribute(typed))) << admin_->ResultString();
  }
  // The connections of the loop no longer exist, so client_ is set to admin_ for whatever still
  // uses it after the loop.
  client_ = admin_.get();
}

// Another administrator changes the group's entries while its window is
// open: the descriptor the window rebuilt from what it read is not written
// over them, and the box says why. Opened again, the window writes the
// manager's right beside the other entry.
TEST_F(OrganizationTabsDcTest, ADescriptorChangedMeanwhileIsNotWrittenOver) {
  const std::string manager = AddUser("lead");
  const std::string helper = AddUser("helper");
  const std::string group = "CN=band," + ou_;
  Add(group, {{"objectClass", {"group"}}, {"managedBy", {manager}}});
  const RawSid managerSid = SidOf(manager);
  const RawSid helperSid = SidOf(helper);
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(group);
  ASSERT_NE(window, nullptr);
  TabOf<TManagedByTab>(*window).ui().CheckBox_man->click();
  ASSERT_EQ(PendingMemberRights(*window, managerSid), 1);

  // Read after the window has loaded its own copy and written through admin_, so the window's
  // pending descriptor lacks the helper's entry and writing it would remove that entry.
  TSecurityDescriptor meanwhile = Descriptor(group);
  ASSERT_TRUE(SecDescAddAce(meanwhile, MemberAttribute(), helperSid, TSecAceType::satObjectAccessAllowed,
                            samWriteProp));
  ASSERT_TRUE(WriteSecurityDescriptor(*admin_, group, meanwhile, sdiDacl)) << admin_->ResultString();
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(SaysChangedMeanwhile(boxes_.shown[0], "nTSecurityDescriptor"));
  boxes_.shown.clear();
  EXPECT_EQ(PendingMemberRights(*window, managerSid), 1) << "the edit stays pending";
  // The two counts together show that the refused Apply wrote nothing: the other administrator's
  // entry is there and the manager's is not.
  EXPECT_EQ(MemberRights(Descriptor(group), helperSid), 1);
  EXPECT_EQ(MemberRights(Descriptor(group), managerSid), 0);

  // The pending descriptor was built from the old entries, so it is dropped with its window. The
  // new window reads the helper's entry and adds the manager's beside it.
  Discard(*window);
  window = Open(group);
  ASSERT_NE(window, nullptr);
  TabOf<TManagedByTab>(*window).ui().CheckBox_man->click();
  ApplyWithoutBox(*window);
  const TSecurityDescriptor after = Descriptor(group);
  EXPECT_EQ(MemberRights(after, helperSid), 1);
  EXPECT_EQ(MemberRights(after, managerSid), 1);
}

}  // namespace
}  // namespace quarn::test
