// The configuration picker and the connection options dialog driven as a
// user would, on a temporary configuration folder (no network).

#include "app/settings/uvisconnectconfigs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/inicodec.h"
#include "app/settings/uDMMain.h"
#include "app/settings/uvisconnectoptions.h"
#include "components/kivinifiles.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempconfig.h"
#include "tests/support/unreadable_path.h"
#include "tests/support/window_shot.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisconnectoptions.h"

namespace {

using quarn::test::ModalAnswerer;

// The password typed into both dialogs. It is a string of its own, so a search of the temporary
// home for it finds a leaked password and not some other setting.
constexpr const char* kSecret = "Very-Secret-Passw0rd";

// Members are built in the order they stand and destroyed in reverse, so the temporary home exists
// before the data module and outlives it. The dialogs are created without being handed the data
// module, yet their choices show up in dm_, so dm_ must be alive before a test builds one.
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
    // Selecting everything first makes the typed name replace the current one instead of being
    // added to it. Real key events matter too: Qt sends textEdited for typing but not for a text
    // set from code.
    edit.selectAll();
    QTest::keyClicks(&edit, name);
  }

  // config.ini cannot be written: a file stands where its folder belongs.
  void MakeConfigUnwritable() {
    // The folder has to go first, as a file cannot be written where a directory stands. Blocking
    // the path this way also works when the tests run as root, whom permission bits would not
    // stop.
    std::filesystem::remove_all(home_.Folder());
    TempConfigHome::Write(home_.Home() + "/" + ProgramName(), "a file where the folder belongs");
  }

  TempConfigHome home_;
  // Held by pointer so that a test can swap in a new data module halfway, as the loop over the
  // ways of naming a configuration does.
  std::unique_ptr<TDMMain> dm_ = std::make_unique<TDMMain>();
  // Answers modal dialogs in the order the handlers were queued with Then. A handler must be
  // queued before the click or exec that opens its dialog, since that call returns once the dialog
  // has closed.
  ModalAnswerer modals_;
  // Collects the message boxes in the order they appear. They do not use up a handler of modals_,
  // so a test can count boxes and dialogs apart. The list keeps growing until a test clears it.
  quarn::test::ScriptedConsoleUi boxes_;
};

TEST_F(ConnectConfigsTest, ListsTheSectionsAndLoadsTheLastConfiguration) {
  // The last configuration is the second section, so a picker that merely took the first entry
  // would show lab and fail. The section global holds the program's own key and must not be listed
  // as a configuration.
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
  // Qt sends textActivated for a user's choice and not for a change made from code, which is why
  // the test emits it by hand. The data module follows at once, while LastConfig on disk waits for
  // OK.
  EXPECT_EQ(dm_->ConfigName(), "lab");
  EXPECT_EQ(picker.ui().Edit_Server->text(), "dc.lab.test");
  picker.ui().BitBtn_Cancel->click();
  EXPECT_EQ(picker.result(), QDialog::Rejected);
  EXPECT_EQ(IniValue("global", "LastConfig"), "prod");  // nothing written on Cancel
}

TEST_F(ConnectConfigsTest, WithoutConfigFileOkSavesDefaultWithoutThePassword) {
  TFormConnectConfigs picker;
  picker.show();
  // The entry "default" is offered although no section of that name exists yet; it reaches the
  // disk when OK is pressed.
  ASSERT_EQ(Names(picker), QStringList{"default"});
  // A new configuration has no credentials: the account edits are off.
  EXPECT_FALSE(picker.ui().Edit_Username->isEnabled());
  EXPECT_FALSE(picker.ui().Edit_Password->isEnabled());
  picker.ui().BitBtn_OK->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(IniValue("global", "LastConfig"), "default");
  // The value does not matter here. That the key exists shows that the section itself was written,
  // and not just LastConfig.
  EXPECT_NE(IniValue("default", "AutoBind"), "<none>");
}

// The options dialog for a typed name, answered with the given controls.
void FillOptions(QWidget& modal, const QString& host, bool simple, bool anonymous) {
  // The cast is unchecked, so a handler calling this must be queued exactly where the options
  // dialog is the next modal.
  auto& options = static_cast<TVisConnectOptions&>(modal);
  Ui::TVisConnectOptions& ui = options.ui();
  ui.Edit_DomainController->setEditText(host);
  ui.Edit_Domain->setEditText("lab.test");
  (simple ? ui.RadioButton_SimpleAuth : ui.RadioButton_GSSAPI)->click();
  // A click toggles the box, so it is sent only when the state differs from the wanted one. With
  // the box ticked, the user and password fields are left as they are, so a test can see what the
  // dialog does with them.
  if (ui.CheckBox_Anonyme->isChecked() != anonymous) ui.CheckBox_Anonyme->click();
  if (!anonymous) {
    ui.Edit_User->setText("CN=Admin,DC=lab,DC=test");
    ui.Edit_Password->setText(kSecret);
  }
  quarn::test::SaveWindowShot(options, "connect_options_dialog");
  // Has to come last: OK stores what the controls hold at that moment, and when the save succeeds
  // it ends the dialog.
  ui.Btn_OK->click();
}

TEST_F(ConnectConfigsTest, ANewNameIsAddedOnceByTheOptionsDialog) {
  WriteIni("[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n");
  TFormConnectConfigs picker;
  picker.show();
  TypeName(picker, "branch");
  // A typed name that has no section cannot be accepted yet; the options dialog has to create the
  // configuration first.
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
  // The password travels from the options dialog to the picker in memory. The other values are
  // already in config.ini at this point, before the picker's own OK.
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
  // The password must reach the data module for the coming connection, and the next check makes
  // sure that it got there without being written to a file in the temporary home.
  EXPECT_EQ(std::string(dm_->Password().reveal()), kSecret);
  EXPECT_TRUE(home_.FilesContaining(kSecret).empty());
  // The other configuration is untouched.
  EXPECT_EQ(IniValue("lab", "TargetHost"), "dc.lab.test");
}

// config.ini matches section names whatever their letter case: a name in
// another case (from the command line, typed, or a second section written
// by hand) is the configuration listed under its stored name, never a
// second entry that edits the first one's section, nor a reason to open the
// picker on another configuration.
TEST_F(ConnectConfigsTest, ANameInAnotherLetterCaseIsTheListedConfiguration) {
  // Three spellings of one name: LastConfig says PROD, the first section is Prod and a later one
  // prod. The two sections have different hosts, so reading the wrong one shows up as
  // unreachable.test in the server field.
  WriteIni(
      "[global]\nLastConfig=PROD\n\n[lab]\nTargetHost=dc.lab.test\n\n[Prod]\nTargetHost=dc.prod.test\n\n"
      "[prod]\nTargetHost=unreachable.test\n");
  TFormConnectConfigs picker;
  picker.show();
  EXPECT_EQ(Names(picker), (QStringList{"lab", "Prod"}));
  EXPECT_EQ(picker.ui().KivSearchEdit_Configs->currentText(), "Prod");
  EXPECT_EQ(picker.ui().Edit_Server->text(), "dc.prod.test");
  quarn::test::SaveWindowShot(picker, "connect_configs_last_in_other_case");

  // A fourth spelling. OK is enabled at once because the name already counts as the listed Prod,
  // and the edit must land in that section instead of creating pROD.
  TypeName(picker, "pROD");
  EXPECT_TRUE(picker.ui().BitBtn_OK->isEnabled());
  modals_.Then([](QWidget& modal) { FillOptions(modal, "dc2.prod.test", false, true); });
  picker.ui().BitBtn_EditConfig->click();
  EXPECT_TRUE(modals_.AllAnswered());
  EXPECT_EQ(Names(picker), (QStringList{"lab", "Prod"}));
  picker.ui().BitBtn_OK->click();
  ASSERT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(dm_->ConfigName(), "Prod");
  EXPECT_EQ(IniValue("global", "LastConfig"), "Prod");
  EXPECT_EQ(IniValue("Prod", "TargetHost"), "dc2.prod.test");
  // Saving also leaves a single section for the name: the file began with global, lab, Prod and
  // prod, and the second spelling is gone afterwards.
  EXPECT_EQ(TKivInifiles(dm_->GetConfigFilePath()).GetSections(), (TStringArray{"global", "lab", "Prod"}));
}

// Whatever way a configuration is named in the picker, OK saves its own
// values under its name: a listed name typed whole is that configuration,
// loaded before anything is saved; a new name is refused until the options
// dialog made it; a name chosen from the list by the keys is loaded at once.
// Every other section stays as it was.
TEST_F(ConnectConfigsTest, OkSavesTheNamedConfigurationsOwnValuesHoweverItWasNamed) {
  // The two sections differ in host, port, TLS and user name, so a value carried over from one
  // configuration to the other changes at least one of the compared strings.
  const std::string lab =
      "[lab]\nTargetHost=dc.lab.test\nTargetPort=389\nTls=0\nUserName=lab-admin\nUseCredentials=1\n";
  const std::string prod =
      "[prod]\nTargetHost=dc.prod.test\nTargetPort=636\nTls=1\nUserName=prod-admin\nUseCredentials=1\n";
  const auto section = [this](const std::string& name) {
    std::string values;
    for (const char* key : {"TargetHost", "TargetPort", "Tls", "UserName", "UseCredentials"})
      values += std::string(key) + "=" + IniValue(name, key) + "\n";
    return values;
  };
  const std::string labValues =
      "TargetHost=dc.lab.test\nTargetPort=389\nTls=0\nUserName=lab-admin\nUseCredentials=1\n";
  const std::string prodValues =
      "TargetHost=dc.prod.test\nTargetPort=636\nTls=1\nUserName=prod-admin\nUseCredentials=1\n";
  struct Case {
    const char* how;
    std::function<void(TFormConnectConfigs&)> name;
    // The section that must receive the values, under its stored spelling: typing PROD still has
    // to save as prod.
    const char* saved;
  };
  // Each case starts with the picker on lab. The Down key therefore moves to the next entry, prod,
  // without a letter being typed.
  const Case cases[] = {
      {"typed listed name", [](TFormConnectConfigs& picker) { TypeName(picker, "prod"); }, "prod"},
      {"typed in another case", [](TFormConnectConfigs& picker) { TypeName(picker, "PROD"); }, "prod"},
      {"chosen by the keys",
       [](TFormConnectConfigs& picker) { QTest::keyClick(picker.ui().KivSearchEdit_Configs, Qt::Key_Down); },
       "prod"},
      {"typed new name",
       [this](TFormConnectConfigs& picker) {
         TypeName(picker, "branch");
         picker.ui().BitBtn_OK->click();  // refused: not a configuration yet
         EXPECT_TRUE(picker.isVisible());
         EXPECT_EQ(IniValue("branch", "TargetHost"), "<none>");
         // Queued after the refused OK, because that click must not open the options dialog; the
         // handler belongs to the click on the edit button that follows.
         modals_.Then([](QWidget& modal) { FillOptions(modal, "dc.branch.test", true, false); });
         picker.ui().BitBtn_EditConfig->click();
       },
       "branch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The file is rewritten for each case, as the case before has changed LastConfig and may have
    // added branch.
    WriteIni("[global]\nLastConfig=lab\n\n" + lab + "\n" + prod);
    // A fresh data module drops the password and the current configuration left by the case
    // before. Otherwise the later check of the password could pass on the old one. The new module
    // is constructed before the old one is destroyed, so both exist for a moment.
    dm_ = std::make_unique<TDMMain>();
    dm_->LoadConfig("");
    TFormConnectConfigs picker;
    picker.show();
    // The cases mean nothing unless the picker starts on lab, so the test stops here if it does
    // not.
    ASSERT_EQ(picker.ui().Edit_Server->text(), "dc.lab.test");
    c.name(picker);
    const std::string saved = c.saved;
    if (saved == "prod") {
      // The picker shows what OK will save.
      EXPECT_EQ(picker.ui().Edit_Server->text(), "dc.prod.test");
      EXPECT_EQ(picker.ui().Edit_Username->text(), "prod-admin");
    }
    // In the branch case the options dialog has already filled this field. Without clearing it,
    // the typed password would be added to the first and saved as the same text twice.
    picker.ui().Edit_Password->clear();
    QTest::keyClicks(picker.ui().Edit_Password, kSecret);
    picker.ui().BitBtn_OK->click();
    ASSERT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(IniValue("global", "LastConfig"), saved);
    EXPECT_EQ(dm_->ConfigName(), saved);
    EXPECT_EQ(std::string(dm_->Password().reveal()), kSecret);
    EXPECT_EQ(section("lab"), labValues);
    EXPECT_EQ(section("prod"), prodValues);
    if (saved == "branch") {
      // FillOptions sets neither the port nor TLS, so 389 and 0 are what the options dialog showed
      // by itself. UseCredentials is 1 because the dialog was answered with a user and a password.
      EXPECT_EQ(section("branch"),
                "TargetHost=dc.branch.test\nTargetPort=389\nTls=0\nUserName=CN=Admin,DC=lab,DC=test\n"
                "UseCredentials=1\n");
    }
    EXPECT_TRUE(home_.FilesContaining(kSecret).empty());
  }
}

// Adds an options dialog to the picker's fixture. Being a member of the derived class, it is built
// after the temporary home and the data module and destroyed before them.
class ConnectOptionsTest : public ConnectConfigsTest {
 protected:
  // The name is set before the dialog is shown, the order the other tests keep too. The dialog
  // returned belongs to the fixture, so a test must not delete it.
  TVisConnectOptions& Open(const std::string& name) {
    options_.SetConfigName(name);
    options_.show();
    return options_;
  }
  Ui::TVisConnectOptions& ui() { return options_.ui(); }

  TVisConnectOptions options_;
};

TEST_F(ConnectOptionsTest, TlsSetsTheStandardPortAndTheBindChoiceSwitchesTheCredentialsText) {
  // No section has this name, so the checks that follow see the starting values of a new
  // configuration: port 389, Kerberos and SASL ticked.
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
  // The letter is dropped and typing goes on: 6, 3, a, 6 leaves 636.
  QTest::keyClicks(ui().Edit_Port, "63a6");
  EXPECT_EQ(ui().Edit_Port->text(), "636");
}

TEST_F(ConnectOptionsTest, CertificateErrorsAndUnsafePasswordBindsAreTicksOfTheirOwn) {
  // One tick is on while the other is off, so settings stored under each other's key would be
  // caught; two equal ticks would hide that. Both rounds write to lab, so the second also shows
  // each key changing: the first from 1 to 0, the other from 0 to 1.
  for (const auto& [ignore, unsafe] : {std::pair{true, false}, std::pair{false, true}}) {
    SCOPED_TRACE(ignore ? "ignore certificate errors" : "unsafe password bind");
    {
      TVisConnectOptions options;
      options.SetConfigName("lab");
      options.show();
      options.ui().cbIgnoreCertErrors->setChecked(ignore);
      options.ui().CheckBox_UnsafePasswordBind->setChecked(unsafe);
      options.ui().Btn_OK->click();
    }
    EXPECT_EQ(IniValue("lab", "IgnoreCertificateErrors"), ignore ? "1" : "0");
    EXPECT_EQ(IniValue("lab", "AllowUnsafePasswordBind"), unsafe ? "1" : "0");
    // A new dialog object, so its ticks come from the stored settings and not from controls left
    // over from the first one.
    TVisConnectOptions reopened;
    reopened.SetConfigName("lab");
    reopened.show();
    EXPECT_EQ(reopened.ui().cbIgnoreCertErrors->isChecked(), ignore);
    EXPECT_EQ(reopened.ui().CheckBox_UnsafePasswordBind->isChecked(), unsafe);
  }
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
  // The digest case starts from AutoBind=2 and user u1. It opens with Kerberos unticked, and OK
  // turns it into a simple bind with the user FillOptions typed.
  const Case cases[] = {
      {"anonymous simple", "", true, true, "lcbPlain", "0", "", false},
      {"digest stored back as simple", "AutoBind=2\nUseCredentials=1\nUserName=u1\n", true, false, "lcbPlain",
       "1", "CN=Admin,DC=lab,DC=test", false},
      {"kerberos with credentials", "", false, false, "lcbKerberos", "1", "CN=Admin,DC=lab,DC=test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The distance from the start of the array is the index, giving cfg-0, cfg-1 and cfg-2. It
    // works because the loop variable is a reference; a copy would have an unrelated address.
    const std::string name = std::string("cfg-") + std::to_string(&c - cases);
    if (*c.stored) WriteIni("[" + name + "]\nTargetHost=old.test\n" + c.stored);
    TVisConnectOptions options;
    options.SetConfigName(name);
    // Capturing by reference is sound because exec, called in the same pass of the loop, runs the
    // handler while c is still in scope.
    modals_.Then([&](QWidget& modal) {
      auto& shown = static_cast<TVisConnectOptions&>(modal);
      if (*c.stored) {
        EXPECT_EQ(shown.ui().RadioButton_GSSAPI->isChecked(), c.gssapiShown);
      }
      FillOptions(modal, "dc.lab.test", c.simple, c.anonymous);
    });
    ASSERT_EQ(options.exec(), QDialog::Accepted);
    const std::string autoBind = IniValue(name, "AutoBind");
    // The bind kind may be stored by name or by number. For a simple bind both lcbPlain and 1
    // pass, for Kerberos both lcbKerberos and 3.
    EXPECT_TRUE(autoBind == c.autoBind || autoBind == std::to_string(c.simple ? 1 : 3)) << autoBind;
    EXPECT_EQ(IniValue(name, "UseCredentials"), c.useCredentials);
    EXPECT_EQ(IniValue(name, "UserName"), c.user);
    EXPECT_EQ(IniValue(name, "TargetHost"), "dc.lab.test");
    EXPECT_EQ(IniValue(name, "KerberosDN"), "lab.test");
    // The password stays in the dialog's settings after OK, for the caller to pick up, and is
    // empty exactly when the case gave none.
    EXPECT_EQ(options.Settings()->Password.reveal().empty(), c.anonymous);
  }
  EXPECT_TRUE(home_.FilesContaining(kSecret).empty());
}

TEST_F(ConnectConfigsTest, ShownAgainThePickerKeepsWhatTheUserTyped) {
  WriteIni(
      "[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\nUseCredentials=1\nUserName=lab-admin\n");
  TFormConnectConfigs picker;
  picker.show();
  picker.ui().Edit_Username->setText("another-admin");
  picker.ui().Edit_Password->setText(kSecret);
  // Each of these steps can make Qt send the window another show event. If the picker loaded the
  // configuration again on it, the user name would fall back to lab-admin and the password would
  // be lost.
  picker.showMinimized();
  picker.hide();
  picker.showNormal();
  EXPECT_EQ(picker.ui().Edit_Username->text(), "another-admin");
  EXPECT_EQ(picker.ui().Edit_Password->text(), kSecret);
  picker.ui().BitBtn_OK->click();
  EXPECT_EQ(IniValue("lab", "UserName"), "another-admin");
  EXPECT_EQ(std::string(dm_->Password().reveal()), kSecret);
}

// Going back from a simple bind to the current user's Kerberos ticket leaves
// no user name behind, whatever the greyed field of the options still held.
TEST_F(ConnectConfigsTest, CurrentUserCredentialsDropTheSimpleBindsUser) {
  WriteIni("[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n");
  TFormConnectConfigs picker;
  picker.show();
  modals_.Then([](QWidget& modal) { FillOptions(modal, "dc.lab.test", true, false); });
  picker.ui().BitBtn_EditConfig->click();
  EXPECT_EQ(IniValue("lab", "UserName"), "CN=Admin,DC=lab,DC=test");
  modals_.Then([](QWidget& modal) {
    Ui::TVisConnectOptions& ui = static_cast<TVisConnectOptions&>(modal).ui();
    EXPECT_EQ(ui.Edit_User->text(), "CN=Admin,DC=lab,DC=test");
    ui.RadioButton_GSSAPI->click();
    // The first round left this box unticked, so one click ticks it and selects the current user's
    // credentials.
    ui.CheckBox_Anonyme->click();
    EXPECT_FALSE(ui.Edit_User->isEnabled());
    EXPECT_EQ(ui.Edit_User->text(), "CN=Admin,DC=lab,DC=test");  // greyed, still shown
    ui.Btn_OK->click();
  });
  picker.ui().BitBtn_EditConfig->click();
  EXPECT_TRUE(modals_.AllAnswered());
  EXPECT_EQ(picker.ui().Edit_Username->text(), "");
  EXPECT_EQ(picker.ui().Edit_Password->text(), "");
  EXPECT_FALSE(picker.ui().Edit_Username->isEnabled());
  picker.ui().BitBtn_OK->click();
  ASSERT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(IniValue("lab", "UseCredentials"), "0");
  EXPECT_EQ(IniValue("lab", "UserName"), "");
  EXPECT_EQ(IniValue("lab", "AutoBind"), "3");
  EXPECT_EQ(dm_->UserName(), "");
  EXPECT_TRUE(dm_->Password().empty());
}

// The names config.ini cannot hold as sections are refused in the dialog
// that takes them, with the rule in words; nothing is written.
TEST_F(ConnectConfigsTest, ConfigurationNamesConfigIniCannotHoldAreRefused) {
  const std::string before = "[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n";
  // Each name breaks one part of the rule: a closing bracket, an opening one, an equals sign, the
  // two line-break characters, and no name at all.
  const char* const names[] = {"br]anch", "[branch", "a=b", "two\nlines", "cr\rhere", ""};
  const std::string rule =
      "A configuration name must not be empty, nor hold \"[\", \"]\", \"=\" or a line break.";
  for (const char* name : names) {
    SCOPED_TRACE(name);
    WriteIni(before);
    // Cleared for each name, so that the count of one box below belongs to this name alone.
    boxes_.shown.clear();
    TVisConnectOptions options;
    options.SetConfigName(name);
    options.show();
    options.ui().Edit_DomainController->setEditText("dc.branch.test");
    options.ui().Btn_OK->click();
    EXPECT_TRUE(options.isVisible());  // kept open with the user's edits
    EXPECT_EQ(options.ui().Edit_DomainController->currentText(), "dc.branch.test");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "Warning");
    EXPECT_EQ(boxes_.shown[0].text, rule);
    // The whole text is compared, so even a harmless rewrite of the file counts as a failure.
    // Parsing lab afterwards confirms that the existing configuration can still be loaded.
    EXPECT_EQ(ReadIni(), before);
    TMLdapClientSettings parsed;
    EXPECT_TRUE(IniToObject(ReadIni(), &parsed, "lab"));
    EXPECT_EQ(parsed.TargetHost, "dc.lab.test");
  }

  // Typed into the picker, the name is refused before the options open.
  WriteIni(before);
  boxes_.shown.clear();
  TFormConnectConfigs picker;
  picker.show();
  TypeName(picker, "br]anch");
  picker.ui().BitBtn_EditConfig->click();
  // No handler was queued, and none was needed: the picker refuses the name itself, and the
  // options dialog never appears.
  EXPECT_TRUE(modals_.Seen().empty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, rule);
  EXPECT_EQ(ReadIni(), before);
}

TEST_F(ConnectConfigsTest, AConfigurationThatCannotBeWrittenIsReportedAndKeepsTheDialogOpen) {
  TFormConnectConfigs picker;
  picker.show();
  // Done after the picker is shown, so that it opens normally and the failure comes from the save
  // alone.
  MakeConfigUnwritable();
  picker.ui().BitBtn_OK->click();
  EXPECT_NE(picker.result(), QDialog::Accepted);
  EXPECT_TRUE(picker.isVisible());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Configuration not saved");
  EXPECT_EQ(boxes_.shown[0].type, quarn::TMsgDlgType::mtError);
  EXPECT_NE(boxes_.shown[0].text.find("config.ini"), std::string::npos) << boxes_.shown[0].text;

  TVisConnectOptions options;
  options.SetConfigName("branch");
  options.show();
  options.ui().Edit_DomainController->setEditText("dc.branch.test");
  options.ui().Btn_OK->click();
  EXPECT_TRUE(options.isVisible());
  EXPECT_EQ(options.ui().Edit_DomainController->currentText(), "dc.branch.test");
  // The list was not cleared, so the picker's report is still the first box and the one from the
  // options dialog is the second.
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].title, "Configuration not saved");
}

// A config.ini the console cannot read holds configurations the picker cannot
// show: OK says so and leaves the file as it was; once readable, OK saves
// into it and keeps them.
TEST_F(ConnectConfigsTest, AConfigFileThatCannotBeReadIsReportedAndNeverReplaced) {
  const std::string before = "[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n";
  WriteIni(before);
  {
    // Keeps config.ini unreadable until the end of this block. The block must close before ReadIni
    // below, which has to read the same file.
    const TUnreadablePath unreadable(dm_->GetConfigFilePath());
    TFormConnectConfigs picker;
    picker.show();
    // The picker shows the same list as with no file at all. That makes OK dangerous here: saving
    // "default" as a new file would wipe out lab.
    EXPECT_EQ(Names(picker), QStringList{"default"});
    picker.ui().BitBtn_OK->click();
    EXPECT_NE(picker.result(), QDialog::Accepted);
    EXPECT_TRUE(picker.isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "Configuration not saved");
    EXPECT_NE(boxes_.shown[0].text.find(dm_->GetConfigFilePath() + "\": it could not be read"),
              std::string::npos)
        << boxes_.shown[0].text;
  }
  EXPECT_EQ(ReadIni(), before);

  TFormConnectConfigs picker;
  picker.show();
  EXPECT_EQ(Names(picker), QStringList{"lab"});
  picker.ui().BitBtn_OK->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(IniValue("lab", "TargetHost"), "dc.lab.test");
  // The original text had no AutoBind, so finding it proves that this OK really wrote to the file,
  // while the host checked above shows that the old values were kept.
  EXPECT_NE(IniValue("lab", "AutoBind"), "<none>");
}

}  // namespace
