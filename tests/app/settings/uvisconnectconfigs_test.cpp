// The configuration picker and the connection options dialog driven as a
// user would, on a temporary configuration folder (no network).

#include "app/settings/uvisconnectconfigs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>

#include "app/settings/uDMMain.h"
#include "app/settings/uvisconnectoptions.h"
#include "components/kivinifiles.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tempconfig.h"
#include "tests/support/window_shot.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisconnectoptions.h"

namespace {

using quarn::test::ModalAnswerer;

constexpr const char* kSecret = "Very-Secret-Passw0rd";

class ConnectConfigsTest : public ::testing::Test {
 protected:
  void WriteIni(const std::string& text) { TempConfigHome::Write(dm_->GetConfigFilePath(), text); }
  std::string ReadIni() const { return TempConfigHome::Read(dm_->GetConfigFilePath()); }
  std::string IniValue(const std::string& section, const std::string& key) const {
    return TKivInifiles(dm_->GetConfigFilePath()).ReadString(section, key, "<none>");
  }
  static QStringList Names(TFormConnectConfigs& picker) {
    QStringList names;
    QComboBox& combo = *picker.ui().KivSearchEdit_Configs;
    for (int i = 0; i < combo.count(); ++i) names << combo.itemText(i);
    return names;
  }
  // A new configuration name typed into the combo, as the user types it.
  static void TypeName(TFormConnectConfigs& picker, const QString& name) {
    QLineEdit& edit = *picker.ui().KivSearchEdit_Configs->lineEdit();
    edit.selectAll();
    QTest::keyClicks(&edit, name);
  }

  TempConfigHome home_;
  std::unique_ptr<TDMMain> dm_ = std::make_unique<TDMMain>();
  ModalAnswerer modals_;
};

TEST_F(ConnectConfigsTest, ListsTheSectionsAndLoadsTheLastConfiguration) {
  WriteIni(
      "[global]\nLastConfig=prod\n\n[lab]\nTargetHost=dc.lab.test\nUseCredentials=1\nUserName=lab-admin\n\n"
      "[prod]\nTargetHost=dc.prod.test\nUseCredentials=1\nUserName=prod-admin\n");
  TFormConnectConfigs picker;
  picker.show();
  EXPECT_EQ(Names(picker), (QStringList{"lab", "prod"}));
  EXPECT_EQ(picker.ui().KivSearchEdit_Configs->currentText(), "prod");
  EXPECT_EQ(dm_->ConfigName(), "prod");
  EXPECT_EQ(picker.ui().Edit_Server->text(), "dc.prod.test");
  EXPECT_EQ(picker.ui().Edit_Username->text(), "prod-admin");
  EXPECT_TRUE(picker.ui().Edit_Username->isEnabled());
  EXPECT_TRUE(picker.ui().BitBtn_OK->isEnabled());
  quarn::test::SaveWindowShot(picker, "connect_configs_picker_list");

  // Choosing another entry makes it current at once, even if cancelled.
  emit picker.ui().KivSearchEdit_Configs->textActivated("lab");
  EXPECT_EQ(dm_->ConfigName(), "lab");
  EXPECT_EQ(picker.ui().Edit_Server->text(), "dc.lab.test");
  picker.ui().BitBtn_Cancel->click();
  EXPECT_EQ(picker.result(), QDialog::Rejected);
  EXPECT_EQ(IniValue("global", "LastConfig"), "prod");  // nothing written on Cancel
}

TEST_F(ConnectConfigsTest, WithoutConfigFileOkSavesDefaultWithoutThePassword) {
  TFormConnectConfigs picker;
  picker.show();
  ASSERT_EQ(Names(picker), QStringList{"default"});
  // A new configuration has no credentials: the account edits are off.
  EXPECT_FALSE(picker.ui().Edit_Username->isEnabled());
  EXPECT_FALSE(picker.ui().Edit_Password->isEnabled());
  picker.ui().BitBtn_OK->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(IniValue("global", "LastConfig"), "default");
  EXPECT_NE(IniValue("default", "AutoBind"), "<none>");
}

// The options dialog for a typed name, answered with the given controls.
void FillOptions(QWidget& modal, const QString& host, bool simple, bool anonymous) {
  auto& options = static_cast<TVisConnectOptions&>(modal);
  Ui::TVisConnectOptions& ui = options.ui();
  ui.Edit_DomainController->setEditText(host);
  ui.Edit_Domain->setEditText("lab.test");
  (simple ? ui.RadioButton_SimpleAuth : ui.RadioButton_GSSAPI)->click();
  if (ui.CheckBox_Anonyme->isChecked() != anonymous) ui.CheckBox_Anonyme->click();
  if (!anonymous) {
    ui.Edit_User->setText("CN=Admin,DC=lab,DC=test");
    ui.Edit_Password->setText(kSecret);
  }
  quarn::test::SaveWindowShot(options, "connect_options_dialog");
  ui.Btn_OK->click();
}

TEST_F(ConnectConfigsTest, ANewNameIsAddedOnceByTheOptionsDialog) {
  WriteIni("[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n");
  TFormConnectConfigs picker;
  picker.show();
  TypeName(picker, "branch");
  EXPECT_FALSE(picker.ui().BitBtn_OK->isEnabled());

  // Cancelling the options changes nothing.
  modals_.Then([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  picker.ui().BitBtn_EditConfig->click();
  EXPECT_EQ(Names(picker), QStringList{"lab"});
  EXPECT_EQ(IniValue("branch", "TargetHost"), "<none>");

  modals_.Then([](QWidget& modal) { FillOptions(modal, "dc.branch.test", true, false); });
  picker.ui().BitBtn_EditConfig->click();
  EXPECT_EQ(Names(picker), (QStringList{"lab", "branch"}));
  EXPECT_TRUE(picker.ui().BitBtn_OK->isEnabled());
  EXPECT_EQ(picker.ui().Edit_Server->text(), "dc.branch.test");
  EXPECT_EQ(picker.ui().Edit_Password->text(), kSecret);
  EXPECT_EQ(IniValue("branch", "TargetHost"), "dc.branch.test");
  EXPECT_EQ(IniValue("branch", "UseCredentials"), "1");

  // Editing it again keeps one entry; OK makes it the current configuration.
  modals_.Then([](QWidget& modal) { FillOptions(modal, "dc2.branch.test", true, false); });
  picker.ui().BitBtn_EditConfig->click();
  EXPECT_EQ(Names(picker), (QStringList{"lab", "branch"}));
  quarn::test::SaveWindowShot(picker, "connect_configs_after_edit");
  picker.ui().BitBtn_OK->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_TRUE(modals_.AllAnswered());
  EXPECT_EQ(dm_->ConfigName(), "branch");
  EXPECT_EQ(IniValue("global", "LastConfig"), "branch");
  EXPECT_EQ(IniValue("branch", "TargetHost"), "dc2.branch.test");
  EXPECT_EQ(std::string(dm_->Password().reveal()), kSecret);
  EXPECT_TRUE(home_.FilesContaining(kSecret).empty());
  // The other configuration is untouched.
  EXPECT_EQ(IniValue("lab", "TargetHost"), "dc.lab.test");
}

class ConnectOptionsTest : public ConnectConfigsTest {
 protected:
  TVisConnectOptions& Open(const std::string& name) {
    options_.SetConfigName(name);
    options_.show();
    return options_;
  }
  Ui::TVisConnectOptions& ui() { return options_.ui(); }

  TVisConnectOptions options_;
};

TEST_F(ConnectOptionsTest, TlsSetsTheStandardPortAndTheBindChoiceSwitchesTheCredentialsText) {
  Open("new");
  EXPECT_EQ(ui().Edit_Port->text(), "389");
  EXPECT_TRUE(ui().RadioButton_GSSAPI->isChecked());
  EXPECT_TRUE(ui().CheckBox_SASL->isChecked());
  EXPECT_EQ(ui().CheckBox_Anonyme->text(), "Current user credentials");
  ui().CheckBox_TLS->click();
  EXPECT_EQ(ui().Edit_Port->text(), "636");
  ui().CheckBox_TLS->click();
  EXPECT_EQ(ui().Edit_Port->text(), "389");
  ui().RadioButton_SimpleAuth->click();
  EXPECT_EQ(ui().CheckBox_Anonyme->text(), "Anonymous Connection");
  EXPECT_FALSE(ui().CheckBox_SASL->isEnabled());
  ui().CheckBox_Anonyme->setChecked(false);
  EXPECT_TRUE(ui().Edit_User->isEnabled());
  ui().CheckBox_Anonyme->click();
  EXPECT_FALSE(ui().Edit_User->isEnabled());
  EXPECT_FALSE(ui().Edit_Password->isEnabled());
  // Only digits go into the port.
  ui().Edit_Port->clear();
  QTest::keyClicks(ui().Edit_Port, "63a6");
  EXPECT_EQ(ui().Edit_Port->text(), "636");
}

TEST_F(ConnectOptionsTest, OkStoresTheControlsAsSettings) {
  struct Case {
    const char* name;
    const char* stored;  // the section as config.ini holds it, or empty
    bool simple, anonymous;
    const char* autoBind;
    const char* useCredentials;
    const char* user;
    bool gssapiShown;
  };
  const Case cases[] = {
      {"anonymous simple", "", true, true, "lcbPlain", "0", "", false},
      {"digest stored back as simple", "AutoBind=2\nUseCredentials=1\nUserName=u1\n", true, false, "lcbPlain",
       "1", "CN=Admin,DC=lab,DC=test", false},
      {"kerberos with credentials", "", false, false, "lcbKerberos", "1", "CN=Admin,DC=lab,DC=test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("cfg-") + std::to_string(&c - cases);
    if (*c.stored) WriteIni("[" + name + "]\nTargetHost=old.test\n" + c.stored);
    TVisConnectOptions options;
    options.SetConfigName(name);
    modals_.Then([&](QWidget& modal) {
      auto& shown = static_cast<TVisConnectOptions&>(modal);
      if (*c.stored) {
        EXPECT_EQ(shown.ui().RadioButton_GSSAPI->isChecked(), c.gssapiShown);
      }
      FillOptions(modal, "dc.lab.test", c.simple, c.anonymous);
    });
    ASSERT_EQ(options.exec(), QDialog::Accepted);
    const std::string autoBind = IniValue(name, "AutoBind");
    EXPECT_TRUE(autoBind == c.autoBind || autoBind == std::to_string(c.simple ? 1 : 3)) << autoBind;
    EXPECT_EQ(IniValue(name, "UseCredentials"), c.useCredentials);
    EXPECT_EQ(IniValue(name, "UserName"), c.user);
    EXPECT_EQ(IniValue(name, "TargetHost"), "dc.lab.test");
    EXPECT_EQ(IniValue(name, "KerberosDN"), "lab.test");
    EXPECT_EQ(options.Settings()->Password.reveal().empty(), c.anonymous);
  }
  EXPECT_TRUE(home_.FilesContaining(kSecret).empty());
}

}  // namespace
