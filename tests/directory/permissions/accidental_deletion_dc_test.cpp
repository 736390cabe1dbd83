// Protection against accidental deletion, canonical order and descriptor
// writes against the test controller.
#include "directory/permissions/accidental_deletion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/testdc_env.h"

namespace quarn {
namespace {

constexpr int kInsufficientAccessRights = 50;
constexpr TSecurityDescriptorInfos kOwnerGroupDacl = sdiOwner | sdiGroup | sdiDacl;

// A connected administrator client and a fresh organisational unit of the
// test's own with one child unit, removed at the end.
class AccidentalDeletionDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::LoadTestDc(dc_)) << "run this test with scripts/testdc.sh exec";
    client_ = test::ConnectAdmin(dc_);
    ASSERT_TRUE(client_);
    client_->SearchSDFlags = kOwnerGroupDacl;  // as the console reads descriptors
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ou_ = "OU=" + std::string(info->name()) + "-" + std::to_string(getpid()) + "," + dc_.baseDn;
    child_ = "OU=child," + ou_;
    ASSERT_TRUE(test::AddOu(*client_, ou_)) << client_->ResultString();
    ASSERT_TRUE(test::AddOu(*client_, child_)) << client_->ResultString();
  }

  void TearDown() override {
    if (!client_ || !client_->Connected()) return;
    TSecurityDescriptor sd;
    if (ReadSecurityDescriptor(*client_, child_, sd) == TSdRead::sdrOk &&
        SecDescDeleteAce(sd, TGuid(), Everyone(), TSecAceType::satAccessDenied, kProtectObjectMask))
      WriteSecurityDescriptor(*client_, child_, sd);
    client_->Delete(ou_, true);
  }

  TSecurityDescriptor Read(const std::string& dn, TSecurityDescriptorInfos parts = kOwnerGroupDacl) {
    TSecurityDescriptor sd;
    EXPECT_EQ(ReadSecurityDescriptor(*client_, dn, sd, parts), TSdRead::sdrOk) << dn;
    return sd;
  }

  static const RawSid& Everyone() { return KnownRawSid(TWellKnownSid::wksWorld); }

  static int EveryoneDeny(const TSecurityDescriptor& sd, TSecAccessMask mask) {
    const TGuid none;
    return SecDescFindAce(sd, TSecAceType::satAccessDenied, Everyone(), mask, &none, 0, nullptr);
  }

  // Protects (or unprotects) the child as the object tab does: read, change, write.
  bool SetProtection(bool protect) {
    TSecurityDescriptor sd = Read(child_);
    if (!ProtectAgainstAccidentalDeletion(*client_, child_, dc_.baseDn, sd, protect)) return false;
    EXPECT_TRUE(WriteSecurityDescriptor(*client_, child_, sd)) << client_->ResultString();
    return true;
  }

  test::TestDc dc_;
  std::unique_ptr<TLdapClient> client_;
  std::string ou_;
  std::string child_;
};

TEST_F(AccidentalDeletionDcTest, ProtectedUnitRefusesDeletionUntilUnprotected) {
  test::ScriptedConsoleUi ui;
  ui.answers = {TModalResult::mrYes};
  ASSERT_TRUE(SetProtection(true));
  ASSERT_EQ(ui.shown.size(), 1u);  // the parent's entry was asked for
  EXPECT_EQ(ui.shown[0].text, Msg(rsAcePaadParent));
  EXPECT_EQ(ui.shown[0].title, "Confimation");
  EXPECT_GE(EveryoneDeny(Read(child_), kProtectObjectMask), 0);
  EXPECT_GE(EveryoneDeny(Read(ou_), kProtectParentMask), 0);

  EXPECT_FALSE(client_->Delete(child_));
  EXPECT_EQ(client_->ResultCode(), kInsufficientAccessRights) << client_->ResultString();

  ASSERT_TRUE(SetProtection(false));
  EXPECT_LT(EveryoneDeny(Read(child_), samDelete), 0);
  EXPECT_GE(EveryoneDeny(Read(ou_), kProtectParentMask), 0);  // the parent's entry stays
  EXPECT_TRUE(client_->Delete(child_)) << client_->ResultString();
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(AccidentalDeletionDcTest, ParentAlreadyProtectedOrRefusedChangesNothingUnasked) {
  test::ScriptedConsoleUi ui;
  ui.answers = {TModalResult::mrNo};
  const TSecurityDescriptor parentBefore = Read(ou_);
  TSecurityDescriptor sd = Read(child_);
  const TSecurityDescriptor childBefore = sd;
  EXPECT_FALSE(ProtectAgainstAccidentalDeletion(*client_, child_, dc_.baseDn, sd, true));
  EXPECT_TRUE(sd.IsEqual(childBefore));
  EXPECT_TRUE(Read(ou_).IsEqual(parentBefore));

  // With the parent's entry in place, protecting asks nothing.
  TSecurityDescriptor parent = Read(ou_);
  ASSERT_TRUE(
      SecDescAddOrUpdateAce(parent, TGuid(), Everyone(), TSecAceType::satAccessDenied, samDeleteChild));
  ASSERT_TRUE(WriteSecurityDescriptor(*client_, ou_, parent)) << client_->ResultString();
  ui.shown.clear();
  EXPECT_TRUE(SetProtection(true));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(AccidentalDeletionDcTest, UnreadableParentIsReported) {
  test::ScriptedConsoleUi ui;
  TSecurityDescriptor sd = Read(child_);
  const std::string orphan = "OU=missing,OU=nowhere," + dc_.baseDn;
  EXPECT_FALSE(ProtectAgainstAccidentalDeletion(*client_, orphan, dc_.baseDn, sd, true));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].title, "LDAP Error");
  EXPECT_EQ(ui.shown[0].text, client_->ResultString());
}

// The ancestors' permissions cannot be read (the console's base gone): the
// parent's list, with the new denial at its end where an earlier allowance
// would override it, is not written, nor is the object's handed back to be
// written; the box says why.
TEST_F(AccidentalDeletionDcTest, AListThatCannotBePutInCanonicalOrderIsNotWritten) {
  const std::string goneBase = "OU=gone," + dc_.baseDn;
  const TSecurityDescriptor parentBefore = Read(ou_);
  const auto expectSaysWhy = [](const test::ShownBox& box, const std::string& dn) {
    EXPECT_EQ(box.title, "LDAP Error");
    EXPECT_EQ(box.text.rfind("The permissions of " + dn + " cannot be put in canonical order", 0), 0u)
        << box.text;
  };
  {
    SCOPED_TRACE("the parent's list");
    test::ScriptedConsoleUi ui;
    ui.answers = {TModalResult::mrYes};
    TSecurityDescriptor sd = Read(child_);
    EXPECT_FALSE(ProtectAgainstAccidentalDeletion(*client_, child_, goneBase, sd, true));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, Msg(rsAcePaadParent));
    expectSaysWhy(ui.shown[1], ou_);
    EXPECT_TRUE(Read(ou_).IsEqual(parentBefore));
    EXPECT_LT(EveryoneDeny(sd, kProtectObjectMask), 0);
  }
  {
    SCOPED_TRACE("the object's list");
    TSecurityDescriptor parent = Read(ou_);
    ASSERT_TRUE(AddEveryoneDeny(parent, kProtectParentMask));
    ASSERT_TRUE(OrderAcl(*client_, ou_, dc_.baseDn, parent.dacl));
    ASSERT_TRUE(WriteSecurityDescriptor(*client_, ou_, parent)) << client_->ResultString();
    test::ScriptedConsoleUi ui;
    TSecurityDescriptor sd = Read(child_);
    EXPECT_FALSE(ProtectAgainstAccidentalDeletion(*client_, child_, goneBase, sd, true));
    ASSERT_EQ(ui.shown.size(), 1u);
    expectSaysWhy(ui.shown[0], child_);
    EXPECT_LT(EveryoneDeny(Read(child_), kProtectObjectMask), 0);
  }
}

std::string SaclText(const TSecurityDescriptor& sd) {
  TSecurityDescriptor sacl;
  sacl.sacl = sd.sacl;
  sacl.flags |= scSaclPresent;
  return sacl.ToText();
}

// Written back with only the DACL named in the flags control, a descriptor
// read without its SACL leaves the SACL and the owner as they were.
TEST_F(AccidentalDeletionDcTest, WrittenDescriptorKeepsSaclAndOwner) {
  TSecurityDescriptor audit = Read(child_, sdiSacl);
  ASSERT_TRUE(
      audit.Add(TSecAceType::satAudit, "WD", "WP", {}, {}, TSecAceScope::sasSacl, safSuccessfulAccess));
  ASSERT_TRUE(WriteSecurityDescriptor(*client_, child_, audit, sdiSacl)) << client_->ResultString();
  const TSecurityDescriptor before = Read(child_, kOwnerGroupDacl | sdiSacl);
  ASSERT_FALSE(before.sacl.empty());

  test::ScriptedConsoleUi ui;
  ui.answers = {TModalResult::mrYes};
  TSecurityDescriptor sd = Read(child_);  // owner, group and DACL: no SACL
  ASSERT_TRUE(sd.sacl.empty());
  ASSERT_TRUE(ProtectAgainstAccidentalDeletion(*client_, child_, dc_.baseDn, sd, true));
  sd.owner = KnownRawSid(TWellKnownSid::wksWorld);  // not named in the flags: must not land
  ASSERT_TRUE(WriteSecurityDescriptor(*client_, child_, sd)) << client_->ResultString();

  const TSecurityDescriptor after = Read(child_, kOwnerGroupDacl | sdiSacl);
  EXPECT_EQ(SaclText(after), SaclText(before));
  EXPECT_EQ(RawSidToText(after.owner), RawSidToText(before.owner));
  EXPECT_GE(EveryoneDeny(after, kProtectObjectMask), 0);
}

// The server's DACL of the child, reversed, is put back in canonical order
// from one search for the ancestors' descriptors.
TEST_F(AccidentalDeletionDcTest, OrderAclReadsAncestorsInOneSearch) {
  TSecurityDescriptor parent = Read(ou_);
  ASSERT_TRUE(parent.Add(TSecAceType::satAccessAllowed, "AU", "RP", {}, {}, TSecAceScope::sasDacl,
                         safContainerInherit));
  ASSERT_TRUE(WriteSecurityDescriptor(*client_, ou_, parent)) << client_->ResultString();
  TSecurityDescriptor sd = Read(child_);
  ASSERT_TRUE(sd.Add(TSecAceType::satAccessDenied, "WD", "WP", {}, {}, TSecAceScope::sasDacl, 0));
  std::reverse(sd.dacl.begin(), sd.dacl.end());

  TSecurityDescriptors ancestors;
  const std::uint32_t before = client_->MessageId();
  OrderAcl(*client_, child_, dc_.baseDn, sd.dacl);
  EXPECT_EQ(client_->MessageId() - before, 1u);
  ASSERT_TRUE(ReadAncestorDescriptors(*client_, child_, dc_.baseDn, ancestors));
  ASSERT_EQ(ancestors.size(), 2u);  // the unit, then the domain

  const auto firstInherited = std::find_if(sd.dacl.begin(), sd.dacl.end(), AceIsInherited);
  EXPECT_TRUE(std::all_of(firstInherited, sd.dacl.end(), AceIsInherited));
  EXPECT_EQ(sd.dacl.front().type, TSecAceType::satAccessDenied);
  int lastCount = 0;
  bool sawParentOnly = false;
  for (auto ace = firstInherited; ace != sd.dacl.end(); ++ace) {
    const int count = GetAceParentCount(*ace, ancestors);
    EXPECT_GE(count, lastCount);
    sawParentOnly |= count == 1;
    lastCount = count;
  }
  EXPECT_TRUE(sawParentOnly);  // the unit's own inheritable entry
  EXPECT_EQ(lastCount, 2);     // entries from the domain come last
}

}  // namespace
}  // namespace quarn
