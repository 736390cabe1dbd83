#pragma once

// What the permission screens' tests on the test controller share: an
// administrator's console client (reading owner, group and DACL, as the
// main window sets it) attached to the main window's store, boxes answered
// by the test, and a fresh unit of the test's own with a child unit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/mainwindow/uVisMain.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/sddl.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempconfig.h"
#include "tests/support/testdc_env.h"

namespace quarn::test {

inline constexpr TSecurityDescriptorInfos kOwnerGroupDacl = sdiOwner | sdiGroup | sdiDacl;

class PermissionsDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadTestDc(dc_)) << "run this test with scripts/testdc.sh exec";
    admin_ = Connect(dc_.adminDn, dc_.password, kOwnerGroupDacl);
    ASSERT_TRUE(admin_->Bound());
    main_ = std::make_unique<TVisMain>();
    main_->Storage().SetLdap(admin_.get());
    boxes_ = std::make_unique<ScriptedConsoleUi>();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ou_ = "OU=" + std::string(info->name()) + "-" + std::to_string(getpid()) + "," + dc_.baseDn;
    child_ = "OU=child," + ou_;
    for (const std::string& dn : {ou_, child_})
      ASSERT_TRUE(AddOu(*admin_, dn)) << dn << ": " << admin_->ResultString();
  }

  void TearDown() override {
    boxes_.reset();
    if (main_) main_->Storage().SetLdap(nullptr);
    main_.reset();
    if (admin_ && admin_->Connected()) admin_->Delete(ou_, true);
  }

  std::unique_ptr<TQuarnLdapClient> Connect(const std::string& user, const std::string& password,
                                            int sdFlags) {
    auto client = test::ConnectAs<TQuarnLdapClient>(dc_, user, password);
    if (client) client->SearchSDFlags = sdFlags;
    return client;
  }

  TSecurityDescriptor Read(const std::string& dn, TSecurityDescriptorInfos parts = kOwnerGroupDacl) {
    TSecurityDescriptor sd;
    EXPECT_EQ(ReadSecurityDescriptor(*admin_, dn, sd, parts), TSdRead::sdrOk) << dn;
    return sd;
  }

  // Adds explicit entries given in SDDL to the object's DACL, in canonical
  // order, and writes it.
  void AddEntries(const std::string& dn, const std::string& entries) {
    TSecurityDescriptor sd = Read(dn);
    TSecurityDescriptor added;
    ASSERT_EQ(added.FromText("D:" + entries), TAceTextParse::tpSuccess) << entries;
    sd.dacl.insert(sd.dacl.begin(), added.dacl.begin(), added.dacl.end());
    OrderAcl(*admin_, dn, "", sd.dacl);
    ASSERT_TRUE(WriteSecurityDescriptor(*admin_, dn, sd)) << admin_->ResultString();
  }

  TestDc dc_;
  TempConfigHome config_;
  std::unique_ptr<TQuarnLdapClient> admin_;
  std::unique_ptr<TVisMain> main_;
  std::unique_ptr<ScriptedConsoleUi> boxes_;
  std::string ou_;
  std::string child_;
};

}  // namespace quarn::test
