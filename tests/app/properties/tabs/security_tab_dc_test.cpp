// The Security tab in a real property window on the test controller: the
// trustees it lists, the advanced dialog it opens and how the window keeps
// in step with what the dialog left, and objects whose descriptor cannot be
// read.
#include "app/properties/tabs/security_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/properties/security/uvisadvancedsecurity.h"
#include "app/properties/tabs/account_tab.h"
#include "app/properties/tabs/managed_by_tab.h"
#include "app/properties/tabs/object_tab.h"
#include "app/properties/uvisproperties.h"
#include "components/kiv.ui.grid.h"
#include "directory/permissions/accidental_deletion.h"
#include "directory/permissions/sec_acl_helper.h"
#include "tests/app/properties/permissions_dc_fixture.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/window_shot.h"
#include "ui_account_tab.h"
#include "ui_managed_by_tab.h"
#include "ui_object_tab.h"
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

  std::string AddUser(const std::string& cn,
                      std::initializer_list<std::pair<const char*, std::string>> values = {}) {
    const std::string dn = "CN=" + cn + "," + ou_;
    TLdapAttributeList entry =
        test::Entry({{"objectClass", "user"}, {"sAMAccountName", cn + std::to_string(getpid() % 100000)}});
    for (const auto& [name, value] : values) entry.Add(name, value);
    EXPECT_TRUE(admin_->Add(dn, entry)) << admin_->ResultString();
    // Not made to change the password at the next logon, which "User cannot
    // change password" contradicts.
    EXPECT_TRUE(admin_->Modify(dn, {TLdapClient::Modifier(lmoReplace, "pwdLastSet", "-1")}))
        << admin_->ResultString();
    return dn;
  }

  std::vector<std::string> ReadValues(const std::string& dn, const std::string& attribute) {
    const TLdapAttribute* values = admin_->SearchObject(dn, "", attribute);
    return values ? values->Values() : std::vector<std::string>();
  }

  // Takes the object's protection against deletion away, so that the unit
  // can go at the end.
  void Unprotect(const std::string& dn) {
    TSecurityDescriptor sd = Read(dn);
    const int index = FindEveryoneDeny(sd, kProtectObjectMask);
    if (index < 0) return;
    sd.dacl.erase(sd.dacl.begin() + index);
    EXPECT_TRUE(WriteSecurityDescriptor(*admin_, dn, sd)) << admin_->ResultString();
  }

  // The entry the advanced dialog adds: Builtin Guests may read properties.
  static TSecAce GuestsMayRead() {
    TSecurityDescriptor sd;
    EXPECT_EQ(sd.FromText("D:(A;;RP;;;BG)"), TAceTextParse::tpSuccess);
    return sd.dacl.at(0);
  }

  static TGuid Guid(const char* text) {
    TGuid guid;
    EXPECT_TRUE(ShortToUuid(text, guid)) << text;
    return guid;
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

// A change of the descriptor pending from a tab ("User cannot change
// password" on the Account tab, protection on the Object tab, the manager's
// right on the Managed By tab), then an entry added in the advanced dialog
// and written with OK: Apply writes the tab's change beside the dialog's
// entry, and the tab's box still shows it.
TEST_F(SecurityTabDcTest, EachTabsPendingChangeIsWrittenBesideWhatTheAdvancedDialogWrote) {
  const auto restoreEditor =
      qScopeGuard([editor = TVisAdvancedSecurity::AceEditor] { TVisAdvancedSecurity::AceEditor = editor; });
  TVisAdvancedSecurity::AceEditor = [](TVisAdvancedSecurity&, TLdapClient&, const std::string&,
                                       const QString&, const TSecAce*, TSecAcl& result) {
    result = {GuestsMayRead()};
    return true;
  };
  const std::string manager = AddUser("keeper");
  ASSERT_TRUE(admin_->Modify(child_, {TLdapClient::Modifier(lmoReplace, "managedBy", manager)}))
      << admin_->ResultString();
  const RawSid managerSid = admin_->SearchObject(manager, "", "objectSid")->Values()[0];
  const TGuid member = Guid("bf9679c0-0de6-11d0-a285-00aa003049e2");
  const struct {
    const char* name;
    std::string dn;
    std::function<QCheckBox&(TVisProperties&)> box;
    std::function<bool(const TSecurityDescriptor&)> holdsChange;
  } cases[] = {
      {"cannot change password", AddUser("account"),
       [](TVisProperties& window) -> QCheckBox& {
         return *window.findChild<TAccountTab*>()->ui().CheckBox_acc_opt_CannotChange;
       },
       [](const TSecurityDescriptor& sd) {
         return test::ChangePasswordEntries(sd, TSecAceType::satObjectAccessDenied);
       }},
      {"protection", AddUser("guarded"),
       [](TVisProperties& window) -> QCheckBox& {
         return *window.findChild<TObjectTab*>()->ui().CheckBox_obj_protect;
       },
       [](const TSecurityDescriptor& sd) { return FindEveryoneDeny(sd, kProtectObjectMask) >= 0; }},
      {"manager's right", child_,
       [](TVisProperties& window) -> QCheckBox& {
         return *window.findChild<TManagedByTab*>()->ui().CheckBox_man;
       },
       [&](const TSecurityDescriptor& sd) {
         return SecDescFindAce(sd, TSecAceType::satObjectAccessAllowed, managerSid, samWriteProp, &member, 0,
                               nullptr) >= 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto unprotect = qScopeGuard([&] { Unprotect(c.dn); });
    ASSERT_NE(Open(*admin_, c.dn), nullptr);
    QCheckBox& box = c.box(*window_);
    boxes_->answers = {TModalResult::mrNo};  // the Object tab asks about the parent
    box.click();
    ASSERT_FALSE(window_->Diff().IsEmpty());
    boxes_->answers = {TModalResult::mrYes};  // the advanced dialog's Apply asks
    WithAdvancedDialog(*window_->findChild<TSecurityTab*>(), [](TVisAdvancedSecurity& dialog) {
      dialog.ui().Action_AddAce->trigger();
      dialog.ui().BitBtn3->click();
    });
    ASSERT_TRUE(SecAclExists(Read(c.dn).dacl, GuestsMayRead())) << "the dialog wrote its entry";
    EXPECT_FALSE(c.holdsChange(Read(c.dn)));
    EXPECT_TRUE(box.isChecked());
    boxes_->shown.clear();

    QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
    EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;
    EXPECT_TRUE(window_->Diff().IsEmpty());
    const TSecurityDescriptor written = Read(c.dn);
    EXPECT_TRUE(c.holdsChange(written));
    EXPECT_TRUE(SecAclExists(written.dacl, GuestsMayRead())) << "the dialog's entry stays";
    EXPECT_TRUE(box.isChecked());
    delete window_;
    window_ = nullptr;
  }
}

// The advanced dialog writes away the entries that boxes of other tabs stand
// for (the denial of the password change, the protection against deletion,
// the manager's right): the boxes then show what the directory holds, and
// nothing is pending.
TEST_F(SecurityTabDcTest, OtherTabsShowWhatTheAdvancedDialogWrote) {
  const std::string changePassword = "ab721a53-1e2f-11d0-9819-00aa0040529b";
  const std::string manager = AddUser("keeper");
  ASSERT_TRUE(admin_->Modify(child_, {TLdapClient::Modifier(lmoReplace, "managedBy", manager)}))
      << admin_->ResultString();
  const std::string managerSid = RawSidToText(admin_->SearchObject(manager, "", "objectSid")->Values()[0]);
  AddEntries(child_, "(OA;;WP;bf9679c0-0de6-11d0-a285-00aa003049e2;;" + managerSid + ")");
  const std::string user = AddUser("denied");
  AddEntries(user, "(OD;;CR;" + changePassword + ";;PS)(OD;;CR;" + changePassword + ";;WD)(D;;SDDT;;;WD)");
  using TBox = std::function<QCheckBox&(TVisProperties&)>;
  const TBox cannotChange = [](TVisProperties& window) -> QCheckBox& {
    return *window.findChild<TAccountTab*>()->ui().CheckBox_acc_opt_CannotChange;
  };
  const TBox protect = [](TVisProperties& window) -> QCheckBox& {
    return *window.findChild<TObjectTab*>()->ui().CheckBox_obj_protect;
  };
  const TBox managerRight = [](TVisProperties& window) -> QCheckBox& {
    return *window.findChild<TManagedByTab*>()->ui().CheckBox_man;
  };
  const struct {
    std::string dn;
    std::vector<TBox> boxes;
    std::function<bool(const TDocVariantData&)> deleted;  // the rows the dialog deletes
  } cases[] = {
      {user,
       {cannotChange, protect},
       [](const TDocVariantData& row) { return row["Raw_type"] == "OD" || row["Raw_type"] == "D"; }},
      {child_, {managerRight}, [&](const TDocVariantData& row) { return row["_sid"] == managerSid; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dn);
    ASSERT_NE(Open(*admin_, c.dn), nullptr);
    for (const TBox& box : c.boxes) EXPECT_TRUE(box(*window_).isChecked());
    boxes_->answers = {TModalResult::mrYes};  // the advanced dialog's Apply asks
    WithAdvancedDialog(*window_->findChild<TSecurityTab*>(), [&](TVisAdvancedSecurity& dialog) {
      const auto next = [&]() -> const TDocVariantData* {
        for (const TDocVariantData& row : dialog.Grid().Data())
          if ((row["_flags"].get<int>() & safInherited) == 0 && c.deleted(row)) return &row;
        return nullptr;
      };
      while (const TDocVariantData* row = next()) {
        dialog.Grid().SetFocusedRow(row);
        dialog.ui().Action_DeleteAce->trigger();
      }
      dialog.ui().BitBtn3->click();
    });
    for (const TBox& box : c.boxes) EXPECT_FALSE(box(*window_).isChecked());
    EXPECT_TRUE(window_->Diff().IsEmpty());
    delete window_;
    window_ = nullptr;
  }
}

// Apply stops at a descriptor step the directory's state refuses (another
// administrator changed the permissions after the window read them): what
// came before it is written, it and what comes after stay pending, and the
// box says which.
TEST_F(SecurityTabDcTest, ARefusedDescriptorStepSaysWhatWasWrittenAndWhatWasNot) {
  const std::string dn = AddUser("refused", {{"description", "old"}, {"info", "old notes"}});
  ASSERT_NE(Open(*admin_, dn), nullptr);
  boxes_->shown.clear();  // the Member Of tab finds no primary group without a default DN
  QLineEdit& description = *window_->findChild<QLineEdit*>("Edit_usr_description");
  description.selectAll();
  QTest::keyClicks(&description, "new");
  window_->findChild<TAccountTab*>()->ui().CheckBox_acc_opt_CannotChange->click();
  window_->findChild<QPlainTextEdit*>("Memo_tel_info")->setPlainText("new notes");
  AddEntries(dn, "(A;;RP;;;BG)");

  QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_TRUE(test::SaysChangedMeanwhile(boxes_->shown[0], "nTSecurityDescriptor"));
  EXPECT_TRUE(boxes_->shown[0].text.ends_with(
      "\n\nWritten: description. Still to be applied: nTSecurityDescriptor, info."))
      << boxes_->shown[0].text;
  EXPECT_EQ(ReadValues(dn, "description"), std::vector<std::string>{"new"});
  EXPECT_EQ(ReadValues(dn, "info"), std::vector<std::string>{"old notes"});
  EXPECT_FALSE(test::ChangePasswordEntries(Read(dn), TSecAceType::satObjectAccessDenied));
  EXPECT_EQ(window_->Diff().Replaced.Count(), 2);
  delete window_;
  window_ = nullptr;
}

}  // namespace
}  // namespace quarn
