// The console's own paths of a password against the test controller, with
// its log keeping every level: the password typed in the configuration
// picker (a wrong one first), a connection lost and bound again, a password
// reset and a new user, each refused once and then accepted. No line of
// the log, no box, and no configuration file holds any of the passwords.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <string>
#include <vector>

#include "app/newobject/ufrmnewuser.h"
#include "app/newobject/uvisnewobject.h"
#include "app/settings/uvisconnectconfigs.h"
#include "app/tasks/passwordreset.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/scripted_console.h"
#include "tests/support/secret_forms.h"
#include "tests/support/tempconfig.h"
#include "ui_ufrmnewuser.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisnewobject.h"

namespace quarn::test {
namespace {

std::string NewPassword(const char* lead) {
  return lead + QString::number(QRandomGenerator::global()->generate64(), 36).toStdString() + "-Q7";
}

class ConsoleSecretsDcTest : public MainWindowFixture {
 protected:
  // Answers the configuration picker with a password (and the automatic
  // connection switch).
  void AnswerPicker(const std::string& password, bool autoConnect) {
    Modals().Then([password, autoConnect](QWidget& modal) {
      auto* picker = qobject_cast<TFormConnectConfigs*>(&modal);
      ASSERT_NE(picker, nullptr) << modal.metaObject()->className();
      picker->ui().Edit_Password->setText(QString::fromStdString(password));
      picker->ui().CheckBox_AutoConnect->setChecked(autoConnect);
      picker->ui().BitBtn_OK->click();
    });
  }

  // Creates a user through the wizard's pages on the window's connection;
  // whether the wizard finished.
  bool NewUser(const std::string& name, const std::string& password) {
    TVisNewObject wizard(&Window(), TNewObjectKind::nokUser, ouDN, Window().DefaultDN());
    wizard.PageCount = TVisNewObject::PagesOf(TNewObjectKind::nokUser);
    wizard.Ldap = Window().Ldap();
    wizard.show();
    auto& ui = qobject_cast<TFrmNewUser*>(wizard.Frame())->ui();
    ui.Edit_FirstName->setText(QString::fromStdString(name));
    QTest::keyClicks(ui.Edit_LastName, "x");
    ui.Edit_UserLogon->setText(QString::fromStdString(name));
    wizard.ui().Btn_Next->click();
    QTest::keyClicks(ui.Edit_Password, QString::fromStdString(password));
    QTest::keyClicks(ui.Edit_Confirm, QString::fromStdString(password));
    ui.CheckBox_MustChangePassword->setChecked(false);
    wizard.ui().Btn_Next->click();
    wizard.ui().Btn_Next->click();
    return wizard.result() == QDialog::Accepted;
  }

  std::string SeenText() {
    std::string text;
    for (const SeenModal& modal : Modals().Seen())
      text += modal.title.toStdString() + ": " + modal.text.toStdString() + "\n";
    return text;
  }
};

TEST_F(ConsoleSecretsDcTest, NoPasswordReachesTheLogABoxOrAFile) {
  const RecordingLog log;  // every level kept
  const std::string wrong = NewPassword("Wrong-");
  const std::string weak = "onlylowercaseletters";
  const std::string reset = NewPassword("Reset-");
  const std::string created = NewPassword("Created-");

  // No stored password: the picker asks; a wrong one is refused, and the
  // picker asks again.
  TestConfig config;
  config.withPassword = false;
  WriteConfig(config);
  OpenWindow();
  AnswerPicker(wrong, false);
  Modals().ThenClick("OK");
  AnswerPicker(dc.password, true);
  Trigger("Action_LdapConnect");
  ASSERT_TRUE(Window().Connected()) << SeenText();
  ASSERT_TRUE(Modals().AllAnswered()) << SeenText();
  EXPECT_EQ(Modals().Seen()[1].title, "Connect or bind error");
  ouDN = AddOu("secrets-" + UniqueName("c"), dc.baseDn);

  // Lost: the next request binds again with the password.
  ASSERT_EQ(shutdown(Window().Ldap()->SocketHandle(), SHUT_RDWR), 0);
  const std::string name = "s" + UniqueName("").substr(1, 12);
  const std::string user = "CN=" + name + " x," + ouDN;
  ScriptedConsoleUi boxes;
  EXPECT_FALSE(NewUser(name, weak));
  EXPECT_TRUE(NewUser(name, created)) << (boxes.shown.empty() ? "" : boxes.shown.back().text);
  EXPECT_NE(ConnectAs(dc, user, created), nullptr);

  EXPECT_FALSE(ApplyPasswordReset(*Window().Ldap(), user, false, {SpiUtf8(weak), false, false}));
  EXPECT_TRUE(ApplyPasswordReset(*Window().Ldap(), user, false, {SpiUtf8(reset), false, false}));
  EXPECT_NE(ConnectAs(dc, user, reset), nullptr);
  EXPECT_EQ(boxes.shown.size(), 2u);  // the two refusals

  std::string shown = SeenText();
  for (const ShownBox& box : boxes.shown) shown += box.title + ": " + box.text + "\n";
  const std::string file = TempConfigHome::Read(DataModule().GetConfigFilePath());
  ASSERT_NE(log.Text().find("Connect"), std::string::npos);  // the log did keep the steps
  for (const std::string& password : {dc.password, wrong, weak, reset, created}) {
    SCOPED_TRACE(password);
    EXPECT_EQ(SecretFoundIn(log.Text(), password), "") << "in the console's log";
    EXPECT_EQ(SecretFoundIn(shown, password), "") << "in a box";
    EXPECT_EQ(SecretFoundIn(file, password), "") << "in config.ini";
  }
}

}  // namespace
}  // namespace quarn::test
