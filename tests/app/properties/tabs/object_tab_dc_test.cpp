// The Object tab on the test controller: the object's identity and times as
// the directory holds them, and protection against accidental deletion: the
// object's entry pending until Apply, the parent's written at once after the
// question, deletes refused and allowed again, a refused parent write and
// its retry, and the domain head that has no parent to protect.
#include "app/properties/tabs/object_tab.h"

#include <QCheckBox>
#include <QLabel>

#include "directory/console/console_time.h"
#include "directory/console/messages.h"
#include "directory/permissions/accidental_deletion.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/sddl.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_object_tab.h"

namespace quarn::test {
namespace {

constexpr TSecurityDescriptorInfos kWholeDescriptor = sdiOwner | sdiGroup | sdiDacl | sdiSacl;

class ObjectTabDcTest : public PropertyTabsDcTest {
 protected:
  void TearDown() override {
    // A protected object would keep the unit from going.
    for (const std::string& dn : protected_) Unprotect(dn);
    PropertyTabsDcTest::TearDown();
  }

  static Ui::TObjectTab& TabUi(TVisProperties& window) {
    TObjectTab* tab = window.findChild<TObjectTab*>();
    EXPECT_NE(tab, nullptr);
    return tab->ui();
  }

  TSecurityDescriptor Read(const std::string& dn, TSecurityDescriptorInfos parts = sdiDacl) {
    TSecurityDescriptor sd;
    EXPECT_EQ(ReadSecurityDescriptor(*admin_, dn, sd, parts), TSdRead::sdrOk) << dn;
    return sd;
  }

  // How many explicit entries deny Everyone the given rights.
  int EveryoneDenies(const std::string& dn, TSecAccessMask mask) {
    int count = 0;
    for (const TSecAce& ace : Read(dn).dacl)
      count += ace.type == TSecAceType::satAccessDenied && (ace.flags & safInherited) == 0 &&
               (ace.mask & mask) == mask && ace.sid == KnownRawSid(TWellKnownSid::wksWorld);
    return count;
  }

  // Gives the unit an audit entry, so that a write of its DACL can be seen
  // to keep the SACL.
  void AddAuditEntry(const std::string& dn) {
    TSecurityDescriptor sd;
    ASSERT_EQ(sd.FromText("S:(AU;SA;WP;;;WD)"), TAceTextParse::tpSuccess);
    ASSERT_TRUE(WriteSecurityDescriptor(*admin_, dn, sd, sdiSacl)) << admin_->ResultString();
  }

  void Unprotect(const std::string& dn) {
    TSecurityDescriptor sd;
    if (ReadSecurityDescriptor(*admin_, dn, sd, sdiDacl) != TSdRead::sdrOk) return;  // deleted
    const int index = FindEveryoneDeny(sd, kProtectObjectMask);
    if (index < 0) return;
    sd.dacl.erase(sd.dacl.begin() + index);
    WriteSecurityDescriptor(*admin_, dn, sd, sdiDacl);
  }

  // Adds explicit entries given in SDDL to the object's DACL.
  void AddEntries(const std::string& dn, const std::string& entries) {
    TSecurityDescriptor sd = Read(dn);
    TSecurityDescriptor added;
    ASSERT_EQ(added.FromText("D:" + entries), TAceTextParse::tpSuccess) << entries;
    sd.dacl.insert(sd.dacl.begin(), added.dacl.begin(), added.dacl.end());
    ASSERT_TRUE(WriteSecurityDescriptor(*admin_, dn, sd, sdiDacl)) << admin_->ResultString();
  }

  // Closes a window whose changes are to be dropped.
  void Discard(TVisProperties& window) {
    boxes_.answers.push_back(TModalResult::mrYes);
    window.close();
  }

  // The box partly checked, its note saying why.
  static void ExpectPartlyProtected(TVisProperties& window, TMessage note) {
    Ui::TObjectTab& ui = TabUi(window);
    EXPECT_EQ(ui.CheckBox_obj_protect->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(ui.Label_obj_protectNote->isHidden());
    EXPECT_EQ(ui.Label_obj_protectNote->text().toStdString(), Msg(note));
  }

  std::string SidOf(const std::string& dn) {
    const TLdapAttribute* sid = admin_->SearchObject(dn, "", "objectSid");
    return sid ? RawSidToText(sid->Values()[0]) : std::string();
  }

  std::vector<std::string> protected_;
};

TEST_F(ObjectTabDcTest, ShowsWhereTheObjectSitsItsIdentityAndItsTimes) {
  const std::string dn = AddUser("objuser");
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TabShown(*window, *window->ui().Tab_Object));
  EXPECT_TRUE(window->Diff().IsEmpty());
  Ui::TObjectTab& ui = TabUi(*window);

  const std::string ouName = ou_.substr(3, ou_.find(',') - 3);
  EXPECT_EQ(ui.Edit_obj_cn->text().toStdString(), "quarn.test/" + ouName + "/objuser");
  EXPECT_EQ(ui.Edit_obj_objectClass->text(), "user");
  EXPECT_EQ(ui.Edit_obj_objectSid->text().toStdString(), SidOf(dn));
  EXPECT_EQ(ui.Edit_obj_objectGUID->text().size(), 36) << ui.Edit_obj_objectGUID->text().toStdString();
  EXPECT_EQ(ui.Edit_obj_uSNCreated->text().toStdString(), ReadBack(dn, "uSNCreated").value_or(Values{""})[0]);
  EXPECT_EQ(ui.Edit_obj_uSNChanged->text().toStdString(), ReadBack(dn, "uSNChanged").value_or(Values{""})[0]);
  // Local time, day first, with "/" between the parts of the date.
  const std::string created = ReadBack(dn, "whenCreated").value_or(Values{""})[0];
  EXPECT_EQ(
      IsoToTimeFormat(created.substr(0, 4) + "-" + created.substr(4, 2) + "-" + created.substr(6, 2) + "T" +
                      created.substr(8, 2) + ":" + created.substr(10, 2) + ":" + created.substr(12, 2)),
      ui.Edit_obj_whenCreated->text().toStdString());
  EXPECT_EQ(ui.Edit_obj_whenCreated->text().count('/'), 2);
  EXPECT_FALSE(ui.Edit_obj_whenChanged->text().isEmpty());
  for (QLineEdit* edit :
       {ui.Edit_obj_cn, ui.Edit_obj_objectClass, ui.Edit_obj_whenCreated, ui.Edit_obj_uSNChanged})
    EXPECT_TRUE(edit->isReadOnly());
  EXPECT_FALSE(ui.CheckBox_obj_protect->isChecked());
  ShowPage(*window, *window->ui().Tab_Object);
  SaveWindowShot(*window, "object_tab");
}

TEST_F(ObjectTabDcTest, ProtectingRefusesDeletesUntilUnprotectedAndKeepsTheParentsSacl) {
  AddAuditEntry(ou_);
  const std::string dn = AddUser("guarded");
  protected_.push_back(dn);
  const TSecurityDescriptor parentBefore = Read(ou_, kWholeDescriptor);
  ASSERT_FALSE(parentBefore.sacl.empty());
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TObjectTab& ui = TabUi(*window);

  boxes_.answers = {TModalResult::mrYes};
  ui.CheckBox_obj_protect->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Confimation");
  EXPECT_EQ(boxes_.shown[0].text, Msg(rsAcePaadParent));
  // The parent is written at once; the object's entry waits for Apply.
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 1);
  EXPECT_EQ(EveryoneDenies(dn, kProtectObjectMask), 0);
  EXPECT_TRUE(PendingValues(*window, "nTSecurityDescriptor").has_value());
  EXPECT_EQ(Read(ou_, kWholeDescriptor).sacl, parentBefore.sacl);
  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  EXPECT_EQ(EveryoneDenies(dn, kProtectObjectMask), 1);
  EXPECT_FALSE(admin_->Delete(dn)) << "a protected object is not deleted";
  EXPECT_EQ(admin_->ResultCode(), 50);

  // Unprotecting asks nothing more (the parent holds its entry) and leaves
  // the parent's entry for the other objects it may protect.
  ui.CheckBox_obj_protect->click();
  EXPECT_TRUE(boxes_.shown.empty());
  ApplyWithoutBox(*window);
  EXPECT_EQ(EveryoneDenies(dn, kProtectObjectMask), 0);
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 1);
  EXPECT_EQ(Read(ou_, kWholeDescriptor).sacl, parentBefore.sacl);
  window->close();
  EXPECT_TRUE(admin_->Delete(dn)) << admin_->ResultString();
}

TEST_F(ObjectTabDcTest, EntriesGivenToTheParentWhileTheQuestionIsOpenAreKept) {
  const std::string dn = AddUser("asked");
  protected_.push_back(dn);
  const std::string other = AddUser("other");
  const std::string otherSid = admin_->SearchObject(other, "", "objectSid")->Values()[0];
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);

  // Another administrator gives the parent an entry while the question waits.
  boxes_.answers = {TModalResult::mrYes};
  boxes_.whileOpen = [&] { AddEntries(ou_, "(A;;RP;;;" + SidOf(other) + ")"); };
  TabUi(*window).CheckBox_obj_protect->click();
  ASSERT_EQ(boxes_.shown.size(), 1u) << boxes_.shown.back().text;
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 1);
  int kept = 0;
  for (const TSecAce& ace : Read(ou_).dacl)
    kept +=
        ace.sid == otherSid && ace.type == TSecAceType::satAccessAllowed && (ace.flags & safInherited) == 0;
  EXPECT_EQ(kept, 1) << "the entry given meanwhile is still the parent's";
  Discard(*window);
}

// Checked when the object and its parent deny the deletion; partly checked,
// with a note, when only the object does: the controller still lets whoever
// may delete the parent's children delete it.
TEST_F(ObjectTabDcTest, ABoxShowsWhatTheObjectAndItsParentDeny) {
  const std::string both = AddUser("both");
  const std::string own = AddUser("ownonly");
  protected_ = {both, own};
  AddEntries(own, "(D;;SDDT;;;WD)");
  TVisProperties* window = Open(own);
  ASSERT_NE(window, nullptr);
  ExpectPartlyProtected(*window, rsProtectParentOpen);
  window->close();

  AddEntries(ou_, "(D;;DC;;;WD)");
  AddEntries(both, "(D;;SDDTCC;;;WD)");  // with Create-Child besides
  window = Open(both);
  ASSERT_NE(window, nullptr);
  Ui::TObjectTab& ui = TabUi(*window);
  EXPECT_TRUE(ui.CheckBox_obj_protect->isChecked());
  EXPECT_TRUE(window->Diff().IsEmpty()) << "filling the box sends and records nothing";
  ui.CheckBox_obj_protect->click();
  EXPECT_TRUE(boxes_.shown.empty());
  ApplyWithoutBox(*window);
  TSecurityDescriptor sd = Read(both);
  const int index = SecDescFindAce(sd, TSecAceType::satAccessDenied, KnownRawSid(TWellKnownSid::wksWorld), 0,
                                   nullptr, 0, nullptr);
  ASSERT_GE(index, 0) << "the entry keeps the rights the box does not own";
  EXPECT_EQ(sd.dacl[static_cast<std::size_t>(index)].mask, static_cast<TSecAccessMask>(samCreateChild));
}

TEST_F(ObjectTabDcTest, AnsweringNoLeavesTheParentAloneAndTheObjectsEntryPending) {
  const std::string dn = AddUser("asked");
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  boxes_.answers = {TModalResult::mrNo};
  TabUi(*window).CheckBox_obj_protect->click();
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 0);
  EXPECT_TRUE(PendingValues(*window, "nTSecurityDescriptor").has_value());
  ExpectPartlyProtected(*window, rsProtectParentOpen);
  Discard(*window);
  EXPECT_EQ(EveryoneDenies(dn, kProtectObjectMask), 0);
}

// Protected with the question about the parent answered No, the object
// holds its entry and the parent none: opened again, the box says so, and
// checking it then asks again and protects the parent; opened once more,
// the box is checked.
TEST_F(ObjectTabDcTest, ProtectedWithoutTheParentTheBoxAgreesWithTheDirectoryWhenOpenedAgain) {
  const std::string dn = AddUser("halfway");
  protected_.push_back(dn);
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  boxes_.answers = {TModalResult::mrNo};
  TabUi(*window).CheckBox_obj_protect->click();
  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  window->close();
  ASSERT_EQ(EveryoneDenies(dn, kProtectObjectMask), 1);
  ASSERT_EQ(EveryoneDenies(ou_, kProtectParentMask), 0);

  window = Open(dn);
  ASSERT_NE(window, nullptr);
  ExpectPartlyProtected(*window, rsProtectParentOpen);
  ShowPage(*window, *window->ui().Tab_Object);
  SaveWindowShot(*window, "object_tab_partly_protected");
  boxes_.answers = {TModalResult::mrYes};
  TabUi(*window).CheckBox_obj_protect->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, Msg(rsAcePaadParent));
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 1);
  EXPECT_EQ(TabUi(*window).CheckBox_obj_protect->checkState(), Qt::Checked);
  EXPECT_TRUE(TabUi(*window).Label_obj_protectNote->isHidden());
  Discard(*window);  // the object held its entry already

  window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TabUi(*window).CheckBox_obj_protect->checkState(), Qt::Checked);
  EXPECT_FALSE(admin_->Delete(dn)) << "a protected object is not deleted";
  window->close();
}

TEST_F(ObjectTabDcTest, ARefusedParentWriteKeepsTheObjectsChangeAndIsWrittenOnceOnRetry) {
  const std::string password = NewPassword();
  const std::string helper = AddUser("helper", {{"userAccountControl", {"512"}}}, password);
  const std::string dn = AddUser("delegated");
  protected_.push_back(dn);
  AddEntries(dn, "(A;;GA;;;" + SidOf(helper) + ")");
  std::unique_ptr<TQuarnLdapClient> delegate = Connect(helper, password);
  ASSERT_TRUE(delegate && delegate->Connected());
  client_ = delegate.get();
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TObjectTab& ui = TabUi(*window);

  boxes_.answers = {TModalResult::mrYes};
  ui.CheckBox_obj_protect->click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].title, "LDAP Error");
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 0);
  EXPECT_TRUE(ui.CheckBox_obj_protect->isChecked());
  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  EXPECT_EQ(EveryoneDenies(dn, kProtectObjectMask), 1);

  // Once the helper may change the parent's permissions, asking again
  // writes the parent's entry, once.
  AddEntries(ou_, "(A;;RCWD;;;" + SidOf(helper) + ")");
  boxes_.answers = {TModalResult::mrYes};
  ui.CheckBox_obj_protect->click();
  boxes_.answers = {TModalResult::mrYes};
  ui.CheckBox_obj_protect->click();
  EXPECT_EQ(boxes_.shown.size(), 1u) << "asked once: the parent had its entry the second time";
  EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 1);
  Discard(*window);
  list_.reset();
  client_ = admin_.get();
}

// An object that denies its deletion under a parent whose permissions
// cannot be read: the box does not read unprotected, and its note says
// that the parent could not be read.
TEST_F(ObjectTabDcTest, AParentWhosePermissionsCannotBeReadIsSaidAndTheBoxIsPartlyChecked) {
  const std::string password = NewPassword();
  const std::string reader = AddUser("reader", {{"userAccountControl", {"512"}}}, password);
  const std::string dn = AddUser("readable");
  protected_.push_back(dn);
  AddEntries(dn, "(D;;SDDT;;;WD)");
  AddEntries(ou_, "(D;;DC;;;WD)(D;;RC;;;" + SidOf(reader) + ")");
  std::unique_ptr<TQuarnLdapClient> limited = Connect(reader, password);
  ASSERT_TRUE(limited && limited->Connected());
  client_ = limited.get();
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_EQ(boxes_.shown[0].text, "Insufficient rights access.");
  ExpectPartlyProtected(*window, rsProtectParentUnknown);
  EXPECT_TRUE(window->Diff().IsEmpty());
  window->close();
  list_.reset();
  client_ = admin_.get();
}

// The connection lost while the parent's list is put in canonical order,
// after the question: the new denial is not written at the end of the
// parent's list, where an earlier allowance would override it; the box says
// why, and the object's own entry stays pending with the box partly checked.
TEST_F(ObjectTabDcTest, AParentListThatCannotBePutInOrderIsNotWritten) {
  const std::string dn = AddUser("unordered");
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  TVisProperties* window = OpenThrough(connection, dn);
  ASSERT_NE(window, nullptr);
  const TSecAcl parentBefore = Read(ou_).dacl;
  boxes_.answers = {TModalResult::mrYes};
  boxes_.whileOpen = [&] { connection.CutBeforeAnswerTo(2); };  // the parent read again, then its ancestors
  TabUi(*window).CheckBox_obj_protect->click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].title, "LDAP Error");
  EXPECT_EQ(boxes_.shown[1].text.rfind("The permissions of " + ou_ + " cannot be put in canonical order", 0),
            0u)
      << boxes_.shown[1].text;
  EXPECT_EQ(Read(ou_).dacl, parentBefore);
  EXPECT_TRUE(PendingValues(*window, "nTSecurityDescriptor").has_value());
  ExpectPartlyProtected(*window, rsProtectParentOpen);
  Discard(*window);
  list_.reset();  // the window goes before the connection it borrows
  client_ = admin_.get();
}

// An object moved away while its window is open has another parent: the
// entry above the window's DN, and an object that took its place there,
// are left alone, and nothing becomes pending.
TEST_F(ObjectTabDcTest, AnObjectMovedMeanwhileLeavesItsFormerParentAlone) {
  const std::string elsewhere = "OU=elsewhere," + ou_;
  Add(elsewhere, {{"objectClass", {"organizationalUnit"}}});
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "another object in its place" : "moved");
    const std::string name = replaced ? "taken" : "moved";
    const std::string dn = AddUser(name);
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(admin_->ModifyDN(dn, "CN=" + name, elsewhere)) << admin_->ResultString();
    if (replaced) Add(dn, {{"objectClass", {"contact"}}});
    boxes_.answers = {TModalResult::mrYes};
    TabUi(*window).CheckBox_obj_protect->click();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
    EXPECT_NE(boxes_.shown[0].text.find("moved, renamed or deleted meanwhile"), std::string::npos)
        << boxes_.shown[0].text;
    EXPECT_FALSE(TabUi(*window).CheckBox_obj_protect->isChecked());
    EXPECT_TRUE(window->Diff().IsEmpty());
    EXPECT_EQ(EveryoneDenies(ou_, kProtectParentMask), 0);
    EXPECT_EQ(EveryoneDenies("CN=" + name + "," + elsewhere, kProtectObjectMask), 0);
    boxes_.shown.clear();
    window->close();
  }
}

TEST_F(ObjectTabDcTest, TheDomainHeadReflectsItsOwnEntryAndTouchesNoOtherObject) {
  TVisProperties* window = Open(dc_.baseDn);
  ASSERT_NE(window, nullptr);
  Ui::TObjectTab& ui = TabUi(*window);
  ASSERT_EQ(FindEveryoneDeny(Read(dc_.baseDn), kProtectObjectMask), -1);
  EXPECT_FALSE(ui.CheckBox_obj_protect->isChecked());
  boxes_.answers = {TModalResult::mrYes};
  ui.CheckBox_obj_protect->click();
  EXPECT_TRUE(boxes_.shown.empty()) << "no parent, no question";
  EXPECT_TRUE(ui.CheckBox_obj_protect->isChecked());
  EXPECT_TRUE(PendingValues(*window, "nTSecurityDescriptor").has_value());
  Discard(*window);  // nothing applied
}

}  // namespace
}  // namespace quarn::test
