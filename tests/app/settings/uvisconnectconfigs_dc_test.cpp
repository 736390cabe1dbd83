// The connection configurations as the main window uses them against the
// test controller: a password stays with its own configuration, accepting
// any certificate never permits a clear-text password bind, and the current
// user's credentials bind with the Kerberos ticket.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/settings/uvisconnectconfigs.h"
#include "app/settings/uvisconnectoptions.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tempconfig.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisconnectoptions.h"

namespace quarn::test {
namespace {

constexpr const char* kProdPassword = "Prod-Passw0rd-7";

// The modal window as the dialog a step expects; another one is a test
// failure and is closed, so that the test goes on.
template <class Dialog>
Dialog* Expect(QWidget& modal) {
  auto* dialog = qobject_cast<Dialog*>(&modal);
  if (!dialog) {
    ADD_FAILURE() << "unexpected " << modal.metaObject()->className() << " "
                  << modal.windowTitle().toStdString();
    if (auto* other = qobject_cast<QDialog*>(&modal)) other->reject();
  }
  return dialog;
}

// Runs steps that open dialogs of their own from the picker's event loop,
// once the answer that got the picker has returned, so that those dialogs
// are answered in turn.
void InPickersLoop(TFormConnectConfigs& picker, std::function<void()> steps) {
  QTimer::singleShot(0, &picker, std::move(steps));
}

class ConnectionDcTest : public MainWindowFixture {
 protected:
  std::string SeenText() const {
    std::string shown;
    for (const SeenModal& modal : const_cast<ConnectionDcTest*>(this)->Modals().Seen())
      shown += "[" + modal.title.toStdString() + ": " + modal.text.toStdString() + "]";
    return shown;
  }
  // The configuration written by WriteConfig, with the two TLS settings.
  void WriteTlsSettings(const TestConfig& config, bool ignoreCertificates, bool unsafeBind) {
    WriteConfig(config);
    DataModule().SetIgnoreCertificateErrors(ignoreCertificates);
    DataModule().SetAllowUnsafePasswordBind(unsafeBind);
    DataModule().SaveConfig(config.name);
  }
};

// With lab current, prod is edited in the picker and given its password,
// and the picker is cancelled: the next Connect asks for lab's password
// instead of sending prod's.
TEST_F(ConnectionDcTest, AnotherConfigurationsPasswordIsNeverSent) {
  TestConfig lab;
  lab.name = "lab";
  WriteConfig(lab);
  OpenWindow();
  EXPECT_EQ(DataModule().ConfigName(), "lab");

  Modals().Then([](QWidget& modal) {
    auto* found = Expect<TFormConnectConfigs>(modal);
    if (!found) return;
    TFormConnectConfigs& picker = *found;
    QLineEdit& name = *picker.ui().KivSearchEdit_Configs->lineEdit();
    name.selectAll();
    QTest::keyClicks(&name, "prod");
    InPickersLoop(picker, [&picker] {
      picker.ui().BitBtn_EditConfig->click();
      EXPECT_EQ(picker.ui().Edit_Password->text(), kProdPassword);
      picker.ui().BitBtn_Cancel->click();
    });
  });
  Modals().Then([this](QWidget& modal) {
    auto* options = Expect<TVisConnectOptions>(modal);
    if (!options) return;
    Ui::TVisConnectOptions& ui = options->ui();
    ui.Edit_DomainController->setEditText(QString::fromStdString(dc.host));
    ui.CheckBox_TLS->click();
    ui.RadioButton_SimpleAuth->click();
    ui.CheckBox_Anonyme->setChecked(false);
    ui.Edit_User->setText(QString::fromStdString(dc.adminDn));
    ui.Edit_Password->setText(kProdPassword);
    ui.Btn_OK->click();
  });
  Trigger("Action_LdapOptions");
  ASSERT_TRUE(Modals().AllAnswered()) << SeenText();
  EXPECT_EQ(DataModule().ConfigName(), "lab");

  Modals().Then([this](QWidget& modal) {
    auto* found = Expect<TFormConnectConfigs>(modal);
    if (!found) return;
    TFormConnectConfigs& picker = *found;
    EXPECT_EQ(picker.ui().KivSearchEdit_Configs->currentText(), "lab");
    EXPECT_EQ(picker.ui().Edit_Username->text().toStdString(), dc.adminDn);
    EXPECT_EQ(picker.ui().Edit_Password->text(), "");
    picker.ui().Edit_Password->setText(QString::fromStdString(dc.password));
    picker.ui().BitBtn_OK->click();
  });
  Trigger("Action_LdapConnect");
  ASSERT_TRUE(Window().Connected()) << SeenText();
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();  // no bind error on the way
  EXPECT_EQ(Window().Ldap()->BoundUser(), dc.adminDn);
  EXPECT_EQ(Window().Ldap()->Settings().Password.reveal(), dc.password);
  EXPECT_EQ(Window().Ldap()->Settings().TargetPort, std::to_string(dc.tlsPort));
}

// Over a certificate the client cannot verify, "Ignore certificate errors"
// lets the TLS connection through; a password bind on the plain port still
// needs its own setting, and its refusal says what to do.
TEST_F(ConnectionDcTest, IgnoringCertificateErrorsNeverPermitsAClearTextPasswordBind) {
  QTemporaryDir noAuthorities;
  ::setenv("SSL_CERT_FILE", (noAuthorities.path() + "/none.pem").toUtf8().constData(), 1);
  ::setenv("SSL_CERT_DIR", noAuthorities.path().toUtf8().constData(), 1);
  TestConfig tls;
  tls.name = "tls";
  TestConfig plain;
  plain.name = "plain";
  plain.tls = false;
  struct Case {
    const char* what;
    const TestConfig& config;
    bool ignoreCertificates, unsafeBind, connects;
    const char* inError;
  };
  const Case cases[] = {
      {"untrusted certificate", tls, false, false, false, "certificate"},
      {"untrusted certificate accepted", tls, true, false, true, ""},
      {"clear-text bind refused", plain, true, false, false, "requires a TLS connection"},
      {"clear-text bind allowed", plain, false, true, true, ""},
  };
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTlsSettings(c.config, c.ignoreCertificates, c.unsafeBind);
    // A failure shows its error box, then the picker: both are closed unanswered.
    const std::size_t seen = Modals().Seen().size();
    Trigger("Action_LdapConnect");
    EXPECT_EQ(Window().Connected(), c.connects) << SeenText();
    if (c.connects) {
      EXPECT_EQ(Window().Ldap()->BoundUser(), dc.adminDn);
      EXPECT_EQ(Window().Ldap()->Transmission() == lctEncrypted, c.config.tls);
      EXPECT_EQ(Modals().Seen().size(), seen);
    } else {
      ASSERT_GT(Modals().Seen().size(), seen);
      const SeenModal& error = Modals().Seen()[seen];
      EXPECT_EQ(error.title, "Connect or bind error");
      EXPECT_NE(error.text.toStdString().find(c.inError), std::string::npos) << error.text.toStdString();
      // What to do follows a refused clear-text bind, and only that.
      EXPECT_EQ(
          error.text.endsWith("\nA password is not sent over a connection without TLS: use TLS, or Kerberos "
                              "(GSS-API)."),
          !c.config.tls)
          << error.text.toStdString();
    }
    Trigger("Action_LdapDisconnect");
  }
}

TEST_F(ConnectionDcTest, BackFromASimpleBindTheCurrentUsersTicketIsUsed) {
  ASSERT_TRUE(GetAdministratorTicket());
  TestConfig config;
  config.tls = false;
  WriteTlsSettings(config, false, true);
  OpenWindow();

  // Simple bind, then the current user's credentials, in the same picker.
  Modals().Then([](QWidget& modal) {
    auto* found = Expect<TFormConnectConfigs>(modal);
    if (!found) return;
    TFormConnectConfigs& picker = *found;
    InPickersLoop(picker, [&picker] {
      picker.ui().BitBtn_EditConfig->click();
      picker.ui().BitBtn_EditConfig->click();
      EXPECT_EQ(picker.ui().Edit_Username->text(), "");
      EXPECT_FALSE(picker.ui().Edit_Password->isEnabled());
      picker.ui().BitBtn_OK->click();
    });
  });
  Modals().Then([this](QWidget& modal) {
    auto* options = Expect<TVisConnectOptions>(modal);
    if (!options) return;
    Ui::TVisConnectOptions& ui = options->ui();
    EXPECT_TRUE(ui.RadioButton_SimpleAuth->isChecked());
    EXPECT_EQ(ui.Edit_User->text().toStdString(), dc.adminDn);
    ui.Edit_Password->setText(QString::fromStdString(dc.password));
    ui.Btn_OK->click();
  });
  Modals().Then([](QWidget& modal) {
    auto* options = Expect<TVisConnectOptions>(modal);
    if (!options) return;
    Ui::TVisConnectOptions& ui = options->ui();
    ui.RadioButton_GSSAPI->click();
    ui.CheckBox_Anonyme->setChecked(true);  // "Current user credentials"; the user stays greyed
    ui.Btn_OK->click();
  });
  Trigger("Action_LdapOptions");
  ASSERT_TRUE(Modals().AllAnswered()) << SeenText();

  Trigger("Action_LdapConnect");
  ASSERT_TRUE(Window().Connected()) << SeenText();
  EXPECT_EQ(Window().StatusText().toStdString(),
            "DC: " + dc.host + "  |  User: " + dc.admin + "@" + dc.realm);
  EXPECT_EQ(Window().Ldap()->BoundAs(), lcbKerberos);
  EXPECT_EQ(TempConfigHome::Read(DataModule().GetConfigFilePath()).find(dc.adminDn), std::string::npos);
}

}  // namespace
}  // namespace quarn::test
