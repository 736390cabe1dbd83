// The Account tab on the test controller: logon names, account options
// (userAccountControl flags, encryption types, password rules), unlocking
// and account expiry edited in a property window, applied and read back
// from the directory; refusals keep the edits.
#include "app/properties/tabs/account_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/properties/editors/uvislogonhours.h"
#include "app/properties/editors/uvislogonworkstation.h"
#include "app/properties/tabs/account_expires_picker.h"
#include "directory/console/console_time.h"
#include "directory/permissions/acl_order.h"
#include "directory/security/guid.h"
#include "directory/security/sid.h"
#include "tests/app/properties/editor_drivers.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/zone_guard.h"
#include "ui_account_tab.h"
#include "ui_uvislogonhours.h"
#include "ui_uvislogonworkstation.h"

namespace quarn::test {
namespace {

constexpr const char* kNever = "9223372036854775807";

class AccountTabDcTest : public PropertyTabsDcTest {
 protected:
  // Opens the user's window on its Account tab.
  Ui::TAccountTab& OpenAccount(const std::string& dn) {
    window_ = Open(dn);
    EXPECT_NE(window_, nullptr);
    if (!window_) throw std::runtime_error("no window");
    ShowPage(*window_, *window_->ui().Tab_Account);
    TAccountTab* tab = window_->findChild<TAccountTab*>();
    EXPECT_TRUE(tab && tab->isEnabled());
    return tab->ui();
  }

  QCheckBox& Box(const char* name) { return *window_->findChild<QCheckBox*>(name); }

  TSecurityDescriptor PendingDescriptor() {
    TSecurityDescriptor sd;
    const std::optional<Values> pending = PendingValues(*window_, "nTSecurityDescriptor");
    EXPECT_TRUE(pending && pending->size() == 1 && sd.FromBinary(pending->front()));
    return sd;
  }

  TVisProperties* window_ = nullptr;
};

// Runs `edit` on the editor of that class that the button opens.
template <typename Editor>
void EditWith(QPushButton& button, std::function<void(Editor&)> edit) {
  ModalAnswerer modals;
  modals.Then([&edit](QWidget& modal) {
    auto* editor = qobject_cast<Editor*>(&modal);
    ASSERT_NE(editor, nullptr) << modal.metaObject()->className();
    edit(*editor);
  });
  ASSERT_TRUE(button.isEnabled());
  button.click();
  EXPECT_TRUE(modals.AllAnswered());
}

TEST_F(AccountTabDcTest, OptionBoxesShowTheFlagsAndTogglesAddUpBeforeApply) {
  const std::string dn = AddUser("opts", {{"userAccountControl", {"66048"}}}, NewPassword());
  Ui::TAccountTab& ui = OpenAccount(dn);
  EXPECT_TRUE(window_->Diff().IsEmpty());
  SaveWindowShot(*window_, "account_tab");
  for (QCheckBox* box : ui.Panel_acc_opt->findChildren<QCheckBox*>())
    EXPECT_EQ(box->isChecked(), box == ui.CheckBox_acc_opt_NeverExpires) << box->objectName().toStdString();

  // One box toggled twice leaves nothing pending.
  ui.CheckBox_acc_opt_Disabled->click();
  EXPECT_EQ(PendingValues(*window_, "userAccountControl"), Values{"66050"});
  EXPECT_EQ(PendingValues(*window_, "msDS-SupportedEncryptionTypes"), std::nullopt);
  ui.CheckBox_acc_opt_Disabled->click();
  EXPECT_TRUE(window_->Diff().IsEmpty());

  // Two boxes give one pending value with both bits changed; the encryption
  // types are added only by their own boxes.
  ui.CheckBox_acc_opt_Disabled->click();
  ui.CheckBox_acc_opt_NoKerberosPreauth->click();
  ui.CheckBox_acc_opt_NeverExpires->click();
  EXPECT_EQ(PendingValues(*window_, "msDS-SupportedEncryptionTypes"), std::nullopt);
  ui.CheckBox_acc_opt_KerberosAES256Encryption->click();
  const std::string flags = std::to_string(66048 ^ 0x2 ^ 0x400000 ^ 0x10000);
  EXPECT_EQ(PendingValues(*window_, "userAccountControl"), Values{flags});
  EXPECT_EQ(PendingValues(*window_, "msDS-SupportedEncryptionTypes"), Values{"16"});

  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userAccountControl"), Values{flags});
  EXPECT_EQ(ReadBack(dn, "msDS-SupportedEncryptionTypes"), Values{"16"});

  // Later edits compare with what Apply read back.
  ui.CheckBox_acc_opt_KerberosAES128Encryption->click();
  EXPECT_EQ(PendingValues(*window_, "msDS-SupportedEncryptionTypes"), Values{"24"});
  ui.CheckBox_acc_opt_Disabled->click();
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userAccountControl"), Values{std::to_string(66048 ^ 0x400000 ^ 0x10000)});
  EXPECT_EQ(ReadBack(dn, "msDS-SupportedEncryptionTypes"), Values{"24"});
}

// Another administrator disables the account while its window is open: a
// box ticked in the window does not write the other flags as they were
// read, which would enable the account again; the box says why. Opened
// again, the window keeps the account disabled.
TEST_F(AccountTabDcTest, FlagsChangedMeanwhileAreNotWrittenOver) {
  const std::string dn = AddUser("flags", {{"userAccountControl", {"512"}}}, NewPassword());
  OpenOverAConnectionOfTheirOwn();
  OpenAccount(dn).CheckBox_acc_opt_NeverExpires->click();
  ASSERT_TRUE(admin_->Modify(dn, lmoReplace, atUserAccountControl, "514")) << admin_->ResultString();

  QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(SaysChangedMeanwhile(boxes_.shown[0], "userAccountControl"));
  boxes_.shown.clear();
  EXPECT_EQ(ReadBack(dn, "userAccountControl"), Values{"514"});

  Discard(*window_);
  Ui::TAccountTab& ui = OpenAccount(dn);
  EXPECT_TRUE(ui.CheckBox_acc_opt_Disabled->isChecked());
  ui.CheckBox_acc_opt_NeverExpires->click();
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userAccountControl"), Values{std::to_string(514 | 0x10000)});
}

// Another administrator changes the hours or the computers a user may log on
// to while the account's window is open: what the editor rebuilt from the
// value the window read is not written over that change; the box says why.
// Opened again, the window writes its edit beside the change.
TEST_F(AccountTabDcTest, HoursAndComputersChangedMeanwhileAreNotWrittenOver) {
  const ZoneGuard zone("UTC0");
  const std::string allHours(21, '\xff');
  std::string eveningDenied = allHours;
  eveningDenied[20] = '\0';
  std::string sundayDenied = eveningDenied;
  sundayDenied[0] = sundayDenied[1] = sundayDenied[2] = '\0';
  const auto denySunday = [](Ui::TAccountTab& ui) {
    EditWith<TVisLogonHours>(*ui.Btn_acc_LogonHours, [](TVisLogonHours& editor) {
      ClickCell(*editor.ui().DrawGrid, {0, 1});
      editor.ui().RadioButton_Denied->click();
      editor.ui().Btn_OK->click();
    });
  };
  const auto addPc2 = [](Ui::TAccountTab& ui) {
    EditWith<TVisLogonWorkstation>(*ui.Btn_acc_LogOnTo, [](TVisLogonWorkstation& editor) {
      editor.ui().Edit_Name->setText("pc2");
      editor.ui().Btn_Add->click();
      editor.ui().Btn_OK->click();
    });
  };
  const struct {
    const char* attribute;
    std::string loaded, theirs, retried;
    std::function<void(Ui::TAccountTab&)> edit;
  } cases[] = {
      {"logonHours", allHours, eveningDenied, sundayDenied, denySunday},
      {"userWorkstations", "pc1", "pc1,pc9", "pc1,pc2,pc9", addPc2},
  };
  OpenOverAConnectionOfTheirOwn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    const std::string dn = AddUser(std::string("meanwhile-") + c.attribute, {{c.attribute, {c.loaded}}});
    c.edit(OpenAccount(dn));
    TLdapAttribute theirs(c.attribute);
    theirs.Add(c.theirs);
    ASSERT_TRUE(admin_->Modify(dn, lmoReplace, theirs)) << admin_->ResultString();

    QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(SaysChangedMeanwhile(boxes_.shown[0], c.attribute));
    boxes_.shown.clear();
    EXPECT_EQ(ReadBack(dn, c.attribute), Values{c.theirs});

    Discard(*window_);
    c.edit(OpenAccount(dn));
    ApplyWithoutBox(*window_);
    EXPECT_EQ(ReadBack(dn, c.attribute), Values{c.retried});
    Discard(*window_);
  }
}

TEST_F(AccountTabDcTest, MustChangePasswordWritesPwdLastSet) {
  // A user made without a password has pwdLastSet 0; one with a password not.
  const std::string fresh = AddUser("fresh");
  const std::string set = AddUser("set", {}, NewPassword());
  const struct {
    const std::string* dn;
    bool shown;
    const char* pending;
  } cases[] = {{&fresh, true, "-1"}, {&set, false, "0"}};
  for (const auto& c : cases) {
    Ui::TAccountTab& ui = OpenAccount(*c.dn);
    EXPECT_EQ(ui.CheckBox_acc_opt_MustChange->isChecked(), c.shown) << *c.dn;
    ui.CheckBox_acc_opt_MustChange->click();
    EXPECT_EQ(PendingValues(*window_, "pwdLastSet"), Values{c.pending});
    EXPECT_EQ(PendingValues(*window_, "userAccountControl"), std::nullopt);
    ui.CheckBox_acc_opt_MustChange->click();
    EXPECT_TRUE(window_->Diff().IsEmpty());
    ui.CheckBox_acc_opt_MustChange->click();
    ApplyWithoutBox(*window_);
    const std::optional<Values> stored = ReadBack(*c.dn, "pwdLastSet");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->front() == "0", !c.shown) << *c.dn;
    window_->close();
  }
}

// A password that never expires is not asked to be changed at logon, and
// one the user may not change would keep them from logging on: a box
// checked against the other goes back unchecked and says which to uncheck,
// with nothing pending. Unchecked first, the other is taken, and the
// directory then makes the user change the password.
TEST_F(AccountTabDcTest, OptionsThatContradictEachOtherAreNotCheckedTogether) {
  const std::string never = AddUser("never", {{"userAccountControl", {"66048"}}}, NewPassword());
  const std::string fresh = AddUser("no-password-yet");
  const struct {
    const std::string* dn;
    const char* checked;
    const char* refused;
    const char* reason;
  } cases[] = {
      {&never, "CheckBox_acc_opt_NeverExpires", "CheckBox_acc_opt_MustChange", "never expires"},
      {&fresh, "CheckBox_acc_opt_MustChange", "CheckBox_acc_opt_NeverExpires", "never expires"},
      {&fresh, "CheckBox_acc_opt_MustChange", "CheckBox_acc_opt_CannotChange", "could not log on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    OpenAccount(*c.dn);
    ASSERT_TRUE(Box(c.checked).isChecked());
    Box(c.refused).click();
    EXPECT_FALSE(Box(c.refused).isChecked());
    EXPECT_TRUE(window_->Diff().IsEmpty());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "Warning");
    const std::string parts[] = {c.reason, Box(c.checked).text().toStdString(),
                                 Box(c.refused).text().toStdString()};
    for (const std::string& part : parts)
      EXPECT_NE(boxes_.shown[0].text.find(part), std::string::npos) << boxes_.shown[0].text;
    boxes_.shown.clear();
    window_->close();
  }

  Ui::TAccountTab& ui = OpenAccount(never);
  ui.CheckBox_acc_opt_NeverExpires->click();
  ui.CheckBox_acc_opt_MustChange->click();
  EXPECT_TRUE(ui.CheckBox_acc_opt_MustChange->isChecked());
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(never, "pwdLastSet"), Values{"0"});
  EXPECT_EQ(ReadBack(never, "userAccountControl"), Values{"512"});
  const std::optional<Values> computed = ReadBack(never, "msDS-User-Account-Control-Computed");
  ASSERT_TRUE(computed);
  EXPECT_NE(std::stoll(computed->front()) & 0x800000, 0) << "the password has expired";
}

TEST_F(AccountTabDcTest, CannotChangePasswordDeniesSelfAndEveryoneTheChangePasswordRight) {
  const std::string dn = AddUser("locked-pw", {}, NewPassword());
  Ui::TAccountTab& ui = OpenAccount(dn);
  ASSERT_FALSE(ui.CheckBox_acc_opt_CannotChange->isChecked());

  ui.CheckBox_acc_opt_CannotChange->click();
  TSecurityDescriptor pending = PendingDescriptor();
  EXPECT_TRUE(ChangePasswordEntries(pending, TSecAceType::satObjectAccessDenied));
  EXPECT_FALSE(ChangePasswordEntries(pending, TSecAceType::satObjectAccessAllowed));
  TSecAcl ordered = pending.dacl;
  OrderAcl(*admin_, dn, "", ordered);
  EXPECT_EQ(ordered, pending.dacl) << "the pending DACL is in canonical order";
  EXPECT_EQ(PendingValues(*window_, "userAccountControl"), std::nullopt) << "the flags are unchanged";
  ApplyWithoutBox(*window_);
  window_->close();

  // Opened again, the box reads the deny entries; unchecking allows again.
  Ui::TAccountTab& again = OpenAccount(dn);
  ASSERT_TRUE(again.CheckBox_acc_opt_CannotChange->isChecked());
  again.CheckBox_acc_opt_CannotChange->click();
  pending = PendingDescriptor();
  EXPECT_TRUE(ChangePasswordEntries(pending, TSecAceType::satObjectAccessAllowed));
  EXPECT_FALSE(ChangePasswordEntries(pending, TSecAceType::satObjectAccessDenied));
  ApplyWithoutBox(*window_);
  window_->close();
  Ui::TAccountTab& last = OpenAccount(dn);
  EXPECT_FALSE(last.CheckBox_acc_opt_CannotChange->isChecked());

  // A descriptor that cannot be decoded: the box says so, nothing is
  // pending and the box shows the state it had.
  window_->UpdateAttribute("nTSecurityDescriptor", {"not a descriptor"});
  last.CheckBox_acc_opt_CannotChange->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Parsing error");
  EXPECT_EQ(boxes_.shown[0].text, "Failed to parse ACL.");
  EXPECT_TRUE(window_->Diff().IsEmpty());
  EXPECT_FALSE(last.CheckBox_acc_opt_CannotChange->isChecked());
}

// The connection is lost while "User cannot change password" orders its
// entries among those the user inherits: the reason is shown, the box goes
// back to what is pending, and the window keeps its other edits. Once the
// controller answers again the box is taken, and OK writes both.
TEST_F(AccountTabDcTest, AConnectionLostWhileCannotChangeIsCheckedKeepsTheWindowAndItsEdits) {
  const std::string dn = AddUser("lost-pw", {{"userAccountControl", {"512"}}}, NewPassword());
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  window_ = OpenThrough(connection, dn);
  ASSERT_NE(window_, nullptr);
  Ui::TAccountTab& ui = TabOf<TAccountTab>(*window_).ui();
  ui.CheckBox_acc_opt_Disabled->click();
  connection.Drop();
  ui.CheckBox_acc_opt_CannotChange->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(test::SaysConnectionLost(boxes_.shown[0]));
  boxes_.shown.clear();
  EXPECT_FALSE(ui.CheckBox_acc_opt_CannotChange->isChecked());
  EXPECT_EQ(PendingValues(*window_, "nTSecurityDescriptor"), std::nullopt);
  EXPECT_EQ(PendingValues(*window_, "userAccountControl"), Values{"514"});
  EXPECT_EQ(list_->Count(), 1) << "the window stays open";

  connection.Restore();
  ui.CheckBox_acc_opt_CannotChange->click();
  EXPECT_TRUE(ui.CheckBox_acc_opt_CannotChange->isChecked());
  QTest::mouseClick(window_->ui().Btn_BottomOK, Qt::LeftButton);
  EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  client_ = admin_.get();
  Ui::TAccountTab& again = OpenAccount(dn);
  EXPECT_TRUE(again.CheckBox_acc_opt_CannotChange->isChecked());
  EXPECT_TRUE(again.CheckBox_acc_opt_Disabled->isChecked());
}

TEST_F(AccountTabDcTest, LogonNamesSplitAtTheSuffixAndAreWrittenWhole) {
  const std::string upn = "upn-" + std::to_string(getpid());
  const std::string dn = AddUser("names", {{"userPrincipalName", {upn + "@quarn.test"}}});
  const std::string foreign = AddUser("foreign", {{"userPrincipalName", {"fx@elsewhere.example"}}});

  Ui::TAccountTab& ui = OpenAccount(foreign);
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "a suffix from elsewhere is kept";
  EXPECT_EQ(ui.Edit_acc_Name->text(), "fx");
  EXPECT_EQ(ui.ComboBox_acc_Domain->currentText(), "@elsewhere.example");
  window_->close();

  Ui::TAccountTab& names = OpenAccount(dn);
  EXPECT_TRUE(window_->Diff().IsEmpty());
  EXPECT_EQ(names.Edit_acc_Name->text().toStdString(), upn);
  EXPECT_EQ(names.ComboBox_acc_Domain->currentText(), "@quarn.test");
  EXPECT_EQ(names.ComboBox_acc_Domain->itemText(0), "@quarn.test") << "the domain's own suffix is listed";
  EXPECT_EQ(names.Edit_acc_SAMDomain->text(), "QUARN\\");
  EXPECT_EQ(Values{names.Edit_acc_sAMAccountName->text().toStdString()}, ReadBack(dn, "sAMAccountName"));

  Type(*names.Edit_acc_Name, "");
  EXPECT_EQ(PendingValues(*window_, "userPrincipalName"), Values{}) << "pending deletion";
  Type(*names.Edit_acc_Name, "john.doe");
  const std::string account = "jd-" + std::to_string(getpid());
  Type(*names.Edit_acc_sAMAccountName, QString::fromStdString(account));
  EXPECT_EQ(PendingValues(*window_, "userPrincipalName"), Values{"john.doe@quarn.test"});
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userPrincipalName"), Values{"john.doe@quarn.test"});
  EXPECT_EQ(ReadBack(dn, "sAMAccountName"), Values{account});

  Type(*names.Edit_acc_Name, "");
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userPrincipalName"), std::nullopt);
}

// A pre-2000 name longer than the field's limit (another tool wrote it) is
// shown whole: opening the window does not cut it.
TEST_F(AccountTabDcTest, ALongPreWindows2000NameIsShownWholeAndLeftAsItIs) {
  const std::string account = "a-pre2000-name-of-" + std::to_string(getpid());
  ASSERT_GT(account.size(), 20u);
  const std::string dn = "CN=longname," + ou_;
  Add(dn, {{"objectClass", {"user"}}, {"sAMAccountName", {account}}});
  Ui::TAccountTab& ui = OpenAccount(dn);
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "loading leaves nothing pending";
  EXPECT_FALSE(window_->ui().Btn_BottomApply->isEnabled());
  EXPECT_EQ(ui.Edit_acc_sAMAccountName->text().toStdString(), account);
}

TEST_F(AccountTabDcTest, AccountExpiryNeverAndEndOf) {
  // 2031-05-17 10:20:30 UTC and one half second later.
  const int64_t loaded = DateTimeToMsTime(*IsoToDateTime("2031-05-17T10:20:30"));
  const std::string dated = AddUser("dated", {{"accountExpires", {std::to_string(loaded + 5000000)}}});
  const std::string never = AddUser("never", {{"accountExpires", {kNever}}});

  Ui::TAccountTab& ui = OpenAccount(never);
  EXPECT_TRUE(ui.RadioButton_acc_Never->isChecked());
  EXPECT_FALSE(ui.DateTimePicker_acc_Expires->isEnabled());
  ui.RadioButton_acc_EndOf->click();
  EXPECT_TRUE(ui.DateTimePicker_acc_Expires->isEnabled());
  ASSERT_TRUE(PendingValues(*window_, "accountExpires"));
  ui.RadioButton_acc_Never->click();
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "Never keeps the account's own never-value";
  window_->close();

  Ui::TAccountTab& date = OpenAccount(dated);
  EXPECT_TRUE(date.RadioButton_acc_EndOf->isChecked());
  EXPECT_EQ(date.DateTimePicker_acc_Expires->date(), QDate(2031, 5, 17));
  date.RadioButton_acc_Never->click();
  EXPECT_EQ(PendingValues(*window_, "accountExpires"), Values{"0"});
  date.RadioButton_acc_EndOf->click();
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "within one second the loaded text stays";

  date.DateTimePicker_acc_Expires->setDate(QDate(2032, 1, 31));
  const std::string chosen = std::to_string(DateTimeToMsTime(*IsoToDateTime("2032-01-31T10:20:30")));
  ASSERT_TRUE(PendingValues(*window_, "accountExpires"));
  EXPECT_TRUE(
      MsTimeEqual(std::stoll(PendingValues(*window_, "accountExpires")->front()), std::stoll(chosen)));
  ApplyWithoutBox(*window_);
  const std::optional<Values> stored = ReadBack(dated, "accountExpires");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(MsTimeEqual(std::stoll(stored->front()), std::stoll(chosen))) << stored->front();

  date.RadioButton_acc_Never->click();
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dated, "accountExpires"), Values{"0"});
}

// The directory refuses the search for the domains' suffixes (here: a
// search scope it does not know). The box says why; the tab stays usable
// with its controls as designed, which record nothing, while the editors of
// logon hours and workstations still work from what the window holds.
TEST_F(AccountTabDcTest, ARefusedSuffixSearchLeavesTheControlsAsDesigned) {
  const std::string dn =
      AddUser("nosuffix", {{"userAccountControl", {"66048"}}, {"userWorkstations", {"pc1"}}});
  admin_->SearchScope = static_cast<TLdapSearchScope>(7);
  window_ = Open(dn);
  admin_->SearchScope = lssWholeSubtree;
  ASSERT_NE(window_, nullptr);
  ASSERT_FALSE(boxes_.shown.empty());
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  TAccountTab* tab = window_->findChild<TAccountTab*>();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->isEnabled());
  Ui::TAccountTab& ui = tab->ui();
  EXPECT_EQ(ui.ComboBox_acc_Domain->count(), 0);
  EXPECT_TRUE(ui.Edit_acc_sAMAccountName->text().isEmpty());
  EXPECT_FALSE(ui.CheckBox_acc_opt_NeverExpires->isChecked()) << "design state, not the account's";
  EXPECT_TRUE(ui.RadioButton_acc_Never->isChecked());
  ui.CheckBox_acc_opt_Disabled->click();
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "an unfilled control records nothing";

  EditWith<TVisLogonWorkstation>(*ui.Btn_acc_LogOnTo, [](TVisLogonWorkstation& editor) {
    EXPECT_EQ(Entries(*editor.ui().ListBox_Names), QStringList{"pc1"});
    editor.ui().Edit_Name->setText("pc2");
    editor.ui().Btn_Add->click();
    editor.ui().Btn_OK->click();
  });
  boxes_.shown.clear();
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userWorkstations"), Values{"pc1,pc2"});
}

TEST_F(AccountTabDcTest, UnlockWritesLockoutTimeEvenWhenItIsZero) {
  const std::string dn = AddUser("unlock", {}, NewPassword());
  ASSERT_TRUE(admin_->Modify(dn, lmoReplace, atLockoutTime, "0")) << admin_->ResultString();
  Ui::TAccountTab& ui = OpenAccount(dn);
  EXPECT_FALSE(ui.CheckBox_acc_Unlock->isChecked());
  ui.CheckBox_acc_Unlock->click();
  EXPECT_EQ(PendingValues(*window_, "lockoutTime"), Values{"0"});
  ui.CheckBox_acc_Unlock->click();
  EXPECT_TRUE(window_->Diff().IsEmpty());
  ui.CheckBox_acc_Unlock->click();
  QTest::mouseClick(window_->ui().Btn_BottomOK, Qt::LeftButton);
  EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_EQ(ReadBack(dn, "lockoutTime"), Values{"0"});
}

TEST_F(AccountTabDcTest, ARefusedChangeStaysPending) {
  const std::string password = NewPassword();
  const std::string reader = AddUser("reader", {{"userAccountControl", {"512"}}}, password);
  const std::string dn = AddUser("target", {{"userAccountControl", {"512"}}}, NewPassword());
  std::unique_ptr<TQuarnLdapClient> plain = Connect(reader, password);
  ASSERT_TRUE(plain);
  client_ = plain.get();
  Ui::TAccountTab& ui = OpenAccount(dn);
  ui.CheckBox_acc_opt_Disabled->click();
  QTest::mouseClick(window_->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_EQ(boxes_.shown[0].text, "Insufficient rights access.\n\nStill to be applied: userAccountControl.");
  EXPECT_EQ(PendingValues(*window_, "userAccountControl"), Values{"514"});
  EXPECT_TRUE(ui.CheckBox_acc_opt_Disabled->isChecked());
  EXPECT_EQ(ReadBack(dn, "userAccountControl"), Values{"512"});
  // Closing asks before the edits go; the window is freed before its client.
  boxes_.answers = {TModalResult::mrYes};
  window_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list_->Count(), 0);
}

// Sunday denied from its header, 18:00 to 23:59 of Monday to Friday by a
// drag; every hour allowed again removes the attribute.
TEST_F(AccountTabDcTest, LogonHoursChosenInTheEditorAreWrittenAsTwentyOneBytes) {
  const ZoneGuard zone("UTC0");
  const std::string dn = AddUser("hours");
  Ui::TAccountTab& ui = OpenAccount(dn);
  EditWith<TVisLogonHours>(*ui.Btn_acc_LogonHours, [](TVisLogonHours& editor) {
    EXPECT_TRUE(editor.ui().RadioButton_Allowed->isChecked()) << "no logonHours: every hour allowed";
    EXPECT_FALSE(editor.ui().Btn_OK->isEnabled());
    ClickCell(*editor.ui().DrawGrid, {0, 1});
    editor.ui().RadioButton_Denied->click();
    DragCells(*editor.ui().DrawGrid, {19, 2}, {24, 6});
    editor.ui().RadioButton_Denied->click();
    editor.ui().Btn_OK->click();
  });
  std::string expected(21, '\xff');
  expected[0] = expected[1] = expected[2] = '\0';
  for (int byte : {5, 8, 11, 14, 17}) expected[byte] = '\x03';
  EXPECT_EQ(PendingValues(*window_, "logonHours"), Values{expected});
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "logonHours"), Values{expected});

  // Opened again in a zone two hours east, the stored hours show shifted.
  const ZoneGuard east("XST-2");
  EditWith<TVisLogonHours>(*ui.Btn_acc_LogonHours, [](TVisLogonHours& editor) {
    const struct {
      Cell cell;
      bool allowed;
    } shown[] = {
        {{2, 1}, true},    // Sunday 1:00 here is Saturday 23:00 UTC
        {{3, 1}, false},   // Sunday 2:00 here is Sunday 0:00 UTC
        {{2, 2}, false},   // Monday 1:00 here is Sunday 23:00 UTC
        {{3, 2}, true},    // Monday 2:00 here is Monday 0:00 UTC
        {{20, 2}, true},   // Monday 19:00 here is Monday 17:00 UTC
        {{21, 2}, false},  // Monday 20:00 here is Monday 18:00 UTC
    };
    EXPECT_EQ(editor.ui().SpinEdit_UTC->value(), 2);
    for (const auto& c : shown)
      EXPECT_EQ(editor.CellAllowed(c.cell.first, c.cell.second), c.allowed)
          << c.cell.first << "," << c.cell.second;
    ClickCell(*editor.ui().DrawGrid, {0, 0});
    editor.ui().RadioButton_Allowed->click();
    editor.ui().Btn_OK->click();
  });
  EXPECT_EQ(PendingValues(*window_, "logonHours"), Values{}) << "every hour allowed: no value";
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "logonHours"), std::nullopt);
}

// A stored value of another length: the user is told before the editor
// opens; Cancel there leaves everything as it was, OK writes 21 bytes.
TEST_F(AccountTabDcTest, LogonHoursOfAnotherLengthAreShownAsTwentyOneBytesOnceTheUserKnows) {
  const ZoneGuard zone("UTC0");
  const std::string stored("\xff\x00\x0f\xf0\x01", 5);
  const std::string dn = AddUser("short", {{"logonHours", {stored}}});
  ASSERT_EQ(ReadBack(dn, "logonHours"), Values{stored});
  Ui::TAccountTab& ui = OpenAccount(dn);

  boxes_.answers = {TModalResult::mrCancel};
  ui.Btn_acc_LogonHours->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Warning");
  EXPECT_NE(boxes_.shown[0].text.find("5 bytes long instead of 21"), std::string::npos)
      << boxes_.shown[0].text;
  EXPECT_TRUE(window_->Diff().IsEmpty());

  boxes_.shown.clear();
  boxes_.answers = {TModalResult::mrOk};
  EditWith<TVisLogonHours>(*ui.Btn_acc_LogonHours, [](TVisLogonHours& editor) {
    EXPECT_TRUE(editor.CellAllowed(1, 1));
    EXPECT_FALSE(editor.CellAllowed(9, 1)) << "Sunday 8:00, bit 8";
    EXPECT_FALSE(editor.CellAllowed(1, 3)) << "Tuesday 0:00, beyond the stored bytes";
    EXPECT_TRUE(editor.ui().Btn_OK->isEnabled());
    editor.ui().Btn_OK->click();
  });
  const std::string expected = stored + std::string(16, '\0');
  EXPECT_EQ(PendingValues(*window_, "logonHours"), Values{expected});
  boxes_.shown.clear();
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "logonHours"), Values{expected});
}

TEST_F(AccountTabDcTest, LogOnToEditsTheWorkstationsAndAllComputersRemovesThem) {
  const std::string dn = AddUser("wks", {{"userWorkstations", {"pc2,pc1"}}});
  Ui::TAccountTab& ui = OpenAccount(dn);
  EditWith<TVisLogonWorkstation>(*ui.Btn_acc_LogOnTo, [](TVisLogonWorkstation& editor) {
    auto& names = *editor.ui().ListBox_Names;
    EXPECT_TRUE(editor.ui().RadioButton_Following->isChecked());
    EXPECT_EQ(Entries(names), (QStringList{"pc1", "pc2"}));
    editor.ui().Edit_Name->setText("pc3");
    editor.ui().Btn_Add->click();
    ModalAnswerer rename;
    AnswerRename(rename, "pc0");
    SelectEntry(names, "pc1");
    editor.ui().Btn_Edit->click();
    EXPECT_TRUE(rename.AllAnswered());
    SelectEntry(names, "pc2");
    editor.ui().Btn_Remove->click();
    editor.ui().Btn_OK->click();
  });
  EXPECT_EQ(PendingValues(*window_, "userWorkstations"), Values{"pc0,pc3"});
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userWorkstations"), Values{"pc0,pc3"});

  // Cancel changes nothing; "All computers" removes the attribute.
  EditWith<TVisLogonWorkstation>(*ui.Btn_acc_LogOnTo, [](TVisLogonWorkstation& editor) {
    editor.ui().RadioButton_All->click();
    editor.ui().Btn_Cancel->click();
  });
  EXPECT_TRUE(window_->Diff().IsEmpty());
  EditWith<TVisLogonWorkstation>(*ui.Btn_acc_LogOnTo, [](TVisLogonWorkstation& editor) {
    EXPECT_EQ(Entries(*editor.ui().ListBox_Names), (QStringList{"pc0", "pc3"}));
    editor.ui().RadioButton_All->click();
    editor.ui().Btn_OK->click();
  });
  EXPECT_EQ(PendingValues(*window_, "userWorkstations"), Values{});
  // Pending deletion: the editor opens on every computer.
  EditWith<TVisLogonWorkstation>(*ui.Btn_acc_LogOnTo, [](TVisLogonWorkstation& editor) {
    EXPECT_TRUE(editor.ui().RadioButton_All->isChecked());
    EXPECT_TRUE(Entries(*editor.ui().ListBox_Names).isEmpty());
    editor.ui().Btn_OK->click();
  });
  EXPECT_EQ(PendingValues(*window_, "userWorkstations"), Values{});
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "userWorkstations"), std::nullopt);
}

}  // namespace
}  // namespace quarn::test
