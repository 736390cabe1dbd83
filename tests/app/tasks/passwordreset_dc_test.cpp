// Resetting a password on the test domain controller through the
// reset-password form: the new password works for a bind, the must-change
// and unlock choices reach the account, and refusals (a weak password, a
// connection that would carry the password in clear text) change nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>

#include "app/tasks/passwordreset.h"
#include "app/tasks/uVisTaskResetPassword.h"
#include "tests/support/account_lockout.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "ui_uVisTaskResetPassword.h"

namespace quarn::test {
namespace {

const char* const kFirst = "First-Pass-1234";
const char* const kSecond = "Second-Pass-5678";

class PasswordResetDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenConnected();  // over TLS
    userDN_ = "CN=Reset Me," + ouDN;
    ASSERT_TRUE(Admin().Add(userDN_, Entry({{"objectClass", "user"}, {"sAMAccountName", UniqueName("rp")}})))
        << Admin().ResultString();
    // Enabled, with a first password.
    ASSERT_TRUE(ApplyPasswordReset(Admin(), userDN_, false, {SpiUtf8(kFirst), false, false}));
    ASSERT_TRUE(Admin().Modify(userDN_, lmoReplace, atUserAccountControl, "512")) << Admin().ResultString();
  }

  bool CanBind(const char* password) { return ConnectAs(dc, userDN_, password) != nullptr; }

  std::string Attribute(const char* name) {
    const TLdapAttribute* attribute = Admin().SearchObject(userDN_, "", name);
    return attribute && attribute->Count() > 0 ? attribute->GetReadable(0) : std::string();
  }

  std::string userDN_;
};

TEST_F(PasswordResetDcTest, TheFormReadsAMaskedPasswordTypedTwice) {
  TVisTaskResetPassword form(&Window());
  auto& ui = form.ui();
  EXPECT_EQ(form.windowTitle(), "Reset Password");
  EXPECT_EQ(ui.Edit_NewPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(ui.Edit_ConfirmPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(form.MustChange());
  EXPECT_TRUE(form.Unlock());
  ui.Label_Status->setText(ui.Label_Status->text() + "Unlocked");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(ui.Btn_Ok->width(), ui.Btn_Cancel->width());

  QTest::keyClicks(ui.Edit_NewPassword, kSecond);
  QTest::keyClicks(ui.Edit_ConfirmPassword, "Second-Pass-567");
  EXPECT_FALSE(form.PasswordsMatch());
  QTest::keyClick(ui.Edit_ConfirmPassword, Qt::Key_8);
  EXPECT_TRUE(form.PasswordsMatch());
  ui.CheckBox_Change->setChecked(false);
  Shot(form, "uVisTaskResetPassword");

  ASSERT_TRUE(ApplyPasswordReset(*Window().Ldap(), userDN_, false,
                                 {form.NewPassword(), form.MustChange(), form.Unlock()}));
  EXPECT_TRUE(CanBind(kSecond));
  EXPECT_NE(Attribute("pwdLastSet"), "0");
  EXPECT_TRUE(Modals().Seen().empty());
}

TEST_F(PasswordResetDcTest, MustChangeAndUnlockReachTheAccount) {
  // The controller shows a lockout in the computed account control, never in
  // userAccountControl, and lockoutTime 0 lifts it.
  const auto lockedOut = [this] {
    const std::string computed = Attribute("msDS-User-Account-Control-Computed");
    return !computed.empty() && (std::stoll(computed) & kUacLockout) != 0;
  };
  const DomainLockout lockout(Admin(), dc.baseDn);
  struct Case {
    const char* what;
    bool locked, mustChange, unlock;
    std::string pwdLastSetZero;
    bool lockedAfter;
  };
  const Case cases[] = {
      {"unlock a locked account", true, false, true, "no", false},
      {"locked, left locked", true, false, false, "no", true},
      {"not locked: no unlock sent", false, true, true, "yes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Admin().Modify(userDN_, lmoReplace, atLockoutTime, "0")) << Admin().ResultString();
    if (c.locked) FailBinds(dc, userDN_, 3);
    ASSERT_EQ(lockedOut(), c.locked);
    EXPECT_EQ(Attribute("userAccountControl"), "512");  // the lock never shows there
    ASSERT_TRUE(
        ApplyPasswordReset(*Window().Ldap(), userDN_, c.locked, {SpiUtf8(kSecond), c.mustChange, c.unlock}));
    EXPECT_EQ(Attribute("pwdLastSet") == "0" ? "yes" : "no", c.pwdLastSetZero);
    EXPECT_EQ(lockedOut(), c.lockedAfter);
    if (!c.mustChange && !c.lockedAfter) {
      EXPECT_TRUE(CanBind(kSecond));
    }
    Admin().Modify(userDN_, lmoReplace, atPwdLastSet, "-1");
  }
}

TEST_F(PasswordResetDcTest, RefusalsChangeNothing) {
  const std::string lastSet = Attribute("pwdLastSet");
  // Too weak for the domain's policy: nothing of the reset happens, not even
  // the unlock or the must-change flag sent with it.
  Modals().ThenClick("OK");
  EXPECT_FALSE(ApplyPasswordReset(*Window().Ldap(), userDN_, true, {SpiUtf8("abc"), true, true}));
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen()[0].text.contains("abc"));
  EXPECT_EQ(Attribute("pwdLastSet"), lastSet);
  EXPECT_EQ(Attribute("userAccountControl"), "512");
  EXPECT_TRUE(CanBind(kFirst));

  // A plain connection that does not allow clear-text passwords sends
  // nothing, even when it accepts any certificate.
  std::unique_ptr<TLdapClient> plain = ConnectAdmin(dc);
  ASSERT_TRUE(plain);
  plain->Settings().AllowUnsafePasswordBind = false;
  plain->TlsContext.IgnoreCertificateErrors = true;
  EXPECT_FALSE(PasswordTransportProtected(*plain));
  Modals().ThenClick("OK");
  EXPECT_FALSE(ApplyPasswordReset(*plain, userDN_, false, {SpiUtf8(kSecond), true, true}));
  ASSERT_EQ(Modals().Seen().size(), 2u);
  EXPECT_EQ(Modals().Seen()[1].title, "LDAP Error");
  EXPECT_EQ(Attribute("pwdLastSet"), lastSet);
  EXPECT_TRUE(CanBind(kFirst));
  EXPECT_TRUE(PasswordTransportProtected(*Window().Ldap()));
}

}  // namespace
}  // namespace quarn::test
