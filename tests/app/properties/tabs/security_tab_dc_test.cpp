// The Security tab in a real property window on the test controller: the
// trustees it lists, the advanced dialog it opens and how the window keeps
// in step with what the dialog left, and objects whose descriptor cannot be
// read.
#include "app/properties/tabs/security_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/properties/security/uvisadvancedsecurity.h"
#include "app/properties/tabs/managed_by_tab.h"
#include "app/properties/uvisproperties.h"
#include "components/kiv.ui.grid.h"
#include "tests/app/properties/permissions_dc_fixture.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/window_shot.h"
#include "ui_managed_by_tab.h"
#include "ui_security_tab.h"
#include "ui_uvisadvancedsecurity.h"
#include "ui_uvisproperties.h"

namespace quarn {
namespace {

constexpr const char* kEveryoneDeny = "(OD;;CR;ab721a53-1e2f-11d0-9819-00aa0040529b;;WD)";

// The child unit denies Everyone one extended right.
class SecurityTabDcTest : public test::PermissionsDcTest {
 protected:
  void SetUp() override {
    test::PermissionsDcTest::SetUp();
    if (HasFatalFailure()) return;
    AddEntries(child_, kEveryoneDeny);
  }

  void TearDown() override {
    if (window_) window_->deleteLater();
    QApplication::processEvents();
    test::PermissionsDcTest::TearDown();
  }

  TVisProperties* Open(TQuarnLdapClient& client, const std::string& dn) {
    window_ = TVisProperties::Create(nullptr, nullptr, client, dn, "");
    return window_;
  }

  bool SecuritySheetShown() const {
    QTabWidget& pages = *window_->ui().PageControl;
    return pages.isTabVisible(pages.indexOf(window_->ui().Tab_Security));
  }

  static std::vector<std::string> TrusteeNames(TSecurityTab& tab) {
    std::vector<std::string> names;
    for (const auto& row : tab.UserGrid().Data()) names.push_back(row["name"]);
    return names;
  }

  // Opens the advanced dialog from the tab and lets `use` work in it while
  // it is shown modally.
  void WithAdvancedDialog(TSecurityTab& tab, const std::function<void(TVisAdvancedSecurity&)>& use) {
    bool used = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TVisAdvancedSecurity*>(QApplication::activeModalWidget());
      if (!dialog) return;
      used = true;
      use(*dialog);
      if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    });
    tab.ui().BitBtn_AdvSecurity->click();
    EXPECT_TRUE(used) << "the advanced dialog did not open";
  }

  static void DeleteEveryoneDeny(TVisAdvancedSecurity& dialog) {
    TKivGrid& grid = dialog.Grid();
    for (const auto& row : grid.Data())
      if (row["Raw_sid"] == "WD" && row["Raw_type"] == "OD") grid.SetFocusedRow(&row);
    dialog.ui().Action_DeleteAce->trigger();
  }

  // A user of our own, who may read the unit (not its system ACL) but
  // change nothing in it, bound with these descriptor parts asked for.
  std::unique_ptr<TQuarnLdapClient> LimitedClient(int sdFlags) {
    const std::string userDn = "CN=limited," + ou_;
    const std::string password =
        "Lim1-" + QString::number(QRandomGenerator::system()->generate(), 16).toStdString();
    TLdapAttributeList user;
    user.Add("objectClass", "user");
    user.Add("sAMAccountName", "limsec" + std::to_string(getpid() % 100000));
    user.AddUnicodePwd(SpiUtf8(password));
    user.Add("userAccountControl", "512");
    EXPECT_TRUE(admin_->Add(userDn, user)) << admin_->ResultString();
    auto limited = Connect(userDn, password, sdFlags);
    EXPECT_TRUE(limited && limited->Bound());
    return limited;
  }

  TVisProperties* window_ = nullptr;
};

TEST_F(SecurityTabDcTest, ListsTrusteesAndFollowsWhatTheAdvancedDialogWrote) {
  ASSERT_NE(Open(*admin_, child_), nullptr);
  ASSERT_TRUE(SecuritySheetShown());
  auto* tab = window_->findChild<TSecurityTab*>();
  ASSERT_NE(tab, nullptr);
  const std::vector<std::string> names = TrusteeNames(*tab);
  EXPECT_EQ(names.front(), "Everyone");  // the first entry's trustee
  EXPECT_NE(std::find(names.begin(), names.end(), "Domain Admins"), names.end());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

  window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_Security);
  tab->UserGrid().SetFocusedRow(&tab->UserGrid().Data()[0]);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  EXPECT_FALSE(test::SaveWindowShot(*window_, "properties_security_tab").isEmpty());

  boxes_->answers = {TModalResult::mrYes};
  WithAdvancedDialog(*tab, [&](TVisAdvancedSecurity& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Advanced Security Settings for child");
    DeleteEveryoneDeny(dialog);
    dialog.ui().BitBtn3->click();  // OK applies first
  });
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].text, "Are you sure you want to apply the changes?");

  const TSecurityDescriptor written = Read(child_);
  EXPECT_TRUE(std::none_of(written.dacl.begin(), written.dacl.end(), [](const TSecAce& ace) {
    return ace.type == TSecAceType::satObjectAccessDenied;
  }));
  TSecurityDescriptor loaded;
  ASSERT_TRUE(loaded.FromBinary(window_->GetAttributeIndex("nTSecurityDescriptor", 0, "")));
  EXPECT_TRUE(loaded.IsEqual(written));
  EXPECT_TRUE(window_->Diff().IsEmpty());  // written by the dialog, nothing pending
  const std::vector<std::string> after = TrusteeNames(*tab);
  EXPECT_EQ(std::find(after.begin(), after.end(), "Everyone"), after.end());
}

TEST_F(SecurityTabDcTest, CancelLeavesTheDescriptorAsTheDialogRestoredIt) {
  ASSERT_NE(Open(*admin_, child_), nullptr);
  auto* tab = window_->findChild<TSecurityTab*>();
  ASSERT_NE(tab, nullptr);
  const TSecurityDescriptor before = tab->Descriptor();
  boxes_->answers = {TModalResult::mrYes};
  WithAdvancedDialog(*tab, [&](TVisAdvancedSecurity& dialog) {
    DeleteEveryoneDeny(dialog);
    dialog.ui().BitBtn1->click();
  });
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].text, "Are you sure you want to cancel the changes?");
  EXPECT_TRUE(tab->Descriptor().IsEqual(before));
  EXPECT_EQ(TrusteeNames(*tab).front(), "Everyone");
  EXPECT_TRUE(Read(child_).IsEqual(before));
  EXPECT_TRUE(window_->Diff().IsEmpty());
}

// A trustee of the object whose name the console's account may not read is
// listed by its SID, not as a blank row.
TEST_F(SecurityTabDcTest, ATrusteeWhoseNameCannotBeReadIsListedByItsSid) {
  const std::unique_ptr<TQuarnLdapClient> limited = LimitedClient(test::kOwnerGroupDacl);
  ASSERT_TRUE(limited && limited->Bound());
  const std::string group = "CN=unnamed," + ou_;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "group");
  attributes.Add("sAMAccountName", "unnamed" + std::to_string(getpid() % 100000));
  ASSERT_TRUE(admin_->Add(group, attributes)) << admin_->ResultString();
  test::AddDaclEntries(*admin_, group, "(OD;;RP;bf967a0e-0de6-11d0-a285-00aa003049e2;;%S)",
                       "CN=limited," + ou_);
  test::AddDaclEntries(*admin_, child_, "(A;;RC;;;%S)", group);
  main_->Storage().SetLdap(limited.get());  // the console connected as that account
  const auto detach = qScopeGuard([&] { main_->Storage().SetLdap(nullptr); });

  ASSERT_NE(Open(*limited, child_), nullptr);
  auto* tab = window_->findChild<TSecurityTab*>();
  ASSERT_NE(tab, nullptr);
  const std::vector<std::string> names = TrusteeNames(*tab);
  EXPECT_NE(std::find(names.begin(), names.end(), test::SidOf(*admin_, group)), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), ""), names.end());

  window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_Security);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  EXPECT_FALSE(test::SaveWindowShot(*window_, "properties_security_tab_unreadable_name").isEmpty());
}

// OK applies before it closes: an answer No or a refused write keeps the
// dialog open with its edits; however it then closes, the tab and the
// window's loaded copy keep what the directory holds, not the unwritten edit.
TEST_F(SecurityTabDcTest, WhatTheDirectoryRefusedIsNeverTakenAsWritten) {
  const std::unique_ptr<TQuarnLdapClient> limited = LimitedClient(test::kOwnerGroupDacl);
  ASSERT_TRUE(limited && limited->Bound());
  ASSERT_NE(Open(*limited, child_), nullptr);
  auto* tab = window_->findChild<TSecurityTab*>();
  ASSERT_NE(tab, nullptr);
  const TSecurityDescriptor before = Read(child_);
  ASSERT_TRUE(tab->Descriptor().IsEqual(before));

  boxes_->answers = {TModalResult::mrNo, TModalResult::mrYes, TModalResult::mrOk};
  WithAdvancedDialog(*tab, [&](TVisAdvancedSecurity& dialog) {
    DeleteEveryoneDeny(dialog);
    dialog.ui().BitBtn3->click();
    EXPECT_TRUE(dialog.isVisible()) << "answered No";
    dialog.ui().BitBtn3->click();
    EXPECT_TRUE(dialog.isVisible()) << "refused";
    EXPECT_TRUE(dialog.Pending());
    EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled()) << "the edit waits to be applied again";
  });
  ASSERT_EQ(boxes_->shown.size(), 3u);
  EXPECT_EQ(boxes_->shown[2].title, "LDAP Error");
  EXPECT_TRUE(Read(child_).IsEqual(before));
  EXPECT_TRUE(tab->Descriptor().IsEqual(before));
  TSecurityDescriptor loaded;
  ASSERT_TRUE(loaded.FromBinary(window_->GetAttributeIndex("nTSecurityDescriptor", 0, "")));
  EXPECT_TRUE(loaded.IsEqual(before));
  EXPECT_EQ(TrusteeNames(*tab).front(), "Everyone");
  EXPECT_TRUE(window_->Diff().IsEmpty());
}

// A user given full control of the object, which does not let it read the
// system ACL, reads the descriptor without it: the entry deleted in the
// advanced dialog is gone from the directory and the system ACL is kept.
TEST_F(SecurityTabDcTest, ADelegateWithoutTheSystemAclWritesTheDaclAndKeepsIt) {
  const std::unique_ptr<TQuarnLdapClient> limited = LimitedClient(test::kOwnerGroupDacl);
  ASSERT_TRUE(limited && limited->Bound());
  AddEntries(child_, "(A;;GA;;;" + test::SidOf(*admin_, "CN=limited," + ou_) + ")");
  const TSecurityDescriptor before = Read(child_, test::kOwnerGroupDacl | sdiSacl);
  ASSERT_FALSE(before.sacl.empty());
  ASSERT_NE(Open(*limited, child_), nullptr);
  auto* tab = window_->findChild<TSecurityTab*>();
  ASSERT_NE(tab, nullptr);

  boxes_->answers = {TModalResult::mrYes};
  WithAdvancedDialog(*tab, [&](TVisAdvancedSecurity& dialog) {
    DeleteEveryoneDeny(dialog);
    dialog.ui().BitBtn3->click();
    EXPECT_FALSE(dialog.isVisible());
  });
  ASSERT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;
  const TSecurityDescriptor after = Read(child_, test::kOwnerGroupDacl | sdiSacl);
  EXPECT_EQ(after.sacl, before.sacl);
  EXPECT_TRUE(std::none_of(after.dacl.begin(), after.dacl.end(), [](const TSecAce& ace) {
    return ace.type == TSecAceType::satObjectAccessDenied && ace.sid == KnownRawSid(TWellKnownSid::wksWorld);
  }));
  EXPECT_TRUE(tab->Descriptor().IsEqual(Read(child_)));
}

TEST_F(SecurityTabDcTest, NoTabWithoutAReadableDescriptor) {
  // Asked for the whole descriptor, the controller leaves it out for a user
  // who may not read the system ACL.
  const std::unique_ptr<TQuarnLdapClient> limited = LimitedClient(test::kOwnerGroupDacl | sdiSacl);
  ASSERT_TRUE(limited && limited->Bound());

  ASSERT_NE(Open(*limited, child_), nullptr);
  EXPECT_EQ(window_->GetAttributeIndex("nTSecurityDescriptor", 0, "absent"), "absent");
  EXPECT_FALSE(SecuritySheetShown());
  EXPECT_EQ(window_->findChild<TSecurityTab*>(), nullptr);
  EXPECT_TRUE(boxes_->shown.empty());

  // A value that does not decode is no better.
  window_->UpdateAttribute("nTSecurityDescriptor", {std::string("\x01\x00\x04\x80", 4)});
  EXPECT_EQ(TSecurityTab::InitPanelSecurity(*window_), nullptr);
  EXPECT_FALSE(SecuritySheetShown());
  EXPECT_TRUE(boxes_->shown.empty());
}

TEST_F(SecurityTabDcTest, AConnectionLostWhenTheAdvancedDialogOpensIsShownAndTheTabStays) {
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  connection.client()->SearchSDFlags = test::kOwnerGroupDacl;
  ASSERT_NE(Open(*connection.client(), child_), nullptr);
  auto* tab = window_->findChild<TSecurityTab*>();
  ASSERT_NE(tab, nullptr);
  const TSecurityDescriptor before = tab->Descriptor();

  connection.Drop();
  tab->ui().BitBtn_AdvSecurity->click();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_TRUE(test::SaysConnectionLost(boxes_->shown[0]));
  EXPECT_TRUE(tab->Descriptor().IsEqual(before));
  EXPECT_EQ(TrusteeNames(*tab).front(), "Everyone");

  connection.Restore();
  WithAdvancedDialog(*tab, [](TVisAdvancedSecurity& dialog) { EXPECT_FALSE(dialog.Grid().Data().empty()); });
  delete window_;  // the window goes before the client it borrows
  window_ = nullptr;
}

// A descriptor pending from the Managed By tab was built before the
// advanced dialog wrote its entries: Apply does not write it over them and
// says why; opened again, the window writes the manager's right beside
// what the dialog wrote.
TEST_F(SecurityTabDcTest, ADescriptorPendingBeforeTheAdvancedDialogWroteIsNotWrittenOverIt) {
  const std::string manager = "CN=keeper," + ou_;
  ASSERT_TRUE(
      admin_->Add(manager, test::Entry({{"objectClass", "user"},
                                        {"sAMAccountName", "keeper" + std::to_string(getpid() % 100000)}})))
      << admin_->ResultString();
  ASSERT_TRUE(admin_->Modify(child_, {TLdapClient::Modifier(lmoReplace, "managedBy", manager)}))
      << admin_->ResultString();
  const auto everyoneDenies = [this] {
    const TSecAcl dacl = Read(child_).dacl;
    return std::count_if(dacl.begin(), dacl.end(),
                         [](const TSecAce& ace) { return ace.type == TSecAceType::satObjectAccessDenied; });
  };
  const auto entries = [this] { return Read(child_).dacl.size(); };
  const auto checkManagerRight = [this] {
    QCheckBox& box = *window_->findChild<TManagedByTab*>()->ui().CheckBox_man;
    box.click();
    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(window_->Diff().IsEmpty());
  };
  const std::size_t before = entries();
  ASSERT_NE(Open(*admin_, child_), nullptr);
  checkManagerRight();
  boxes_->answers = {TModalResult::mrYes};
  WithAdvancedDialog(*window_->findChild<TSecurityTab*>(), [&](TVisAdvancedSecurity& dialog) {
    DeleteEveryoneDeny(dialog);
    dialog.ui().BitBtn3->click();
  });
  ASSERT_EQ(everyoneDenies(), 0);
  boxes_->shown.clear();

  QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_TRUE(SaysChangedMeanwhile(boxes_->shown[0], "nTSecurityDescriptor"));
  EXPECT_EQ(everyoneDenies(), 0) << "the dialog's deletion stays";
  EXPECT_EQ(entries(), before - 1) << "no manager's right written";

  boxes_->answers = {TModalResult::mrYes};  // discards the pending right
  window_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window_ = nullptr;
  ASSERT_NE(Open(*admin_, child_), nullptr);
  checkManagerRight();
  boxes_->shown.clear();
  QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
  EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;
  EXPECT_EQ(everyoneDenies(), 0);
  EXPECT_EQ(entries(), before);
}

}  // namespace
}  // namespace quarn
