// The connection options dialog against the test controller: checking a
// connection, and finding the domain and its controllers by CLDAP and DNS
// inside the controller's namespace.

#include "app/settings/uvisconnectoptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryFile>
#include <limits>
#include <memory>
#include <string>

#include "app/settings/uDMMain.h"
#include "directory/discovery/cldap.h"
#include "directory/discovery/dns_client.h"
#include "directory/discovery/resolv_conf.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tab_stops.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/tempconfig.h"
#include "tests/support/testdc_env.h"
#include "tests/support/unnamed_controls.h"
#include "tests/support/window_shot.h"
#include "ui_uvisconnectoptions.h"

namespace {

// An address of the namespace's loopback where nothing answers.
constexpr const char* kSilent = "127.0.0.2";

class ConnectOptionsDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!quarn::test::LoadTestDc(dc_)) GTEST_FAIL() << "run this test with scripts/testdc.sh exec";
    // The controller answers, but perhaps late on a loaded machine.
    quarn::DnsDiscoveryTimeoutMs = 3000;
    quarn::CldapDefaultControllerTimeoutMs = 3000;
    options_.SetConfigName("testdc");
    options_.show();
  }
  Ui::TVisConnectOptions& ui() { return options_.ui(); }
  void FillAccount(const std::string& password) {
    ui().Edit_DomainController->setEditText(QString::fromStdString(dc_.host));
    if (!ui().CheckBox_TLS->isChecked()) ui().CheckBox_TLS->click();
    ui().cbIgnoreCertErrors->setChecked(true);
    ui().RadioButton_SimpleAuth->click();
    ui().CheckBox_Anonyme->setChecked(false);
    ui().Edit_User->setText(QString::fromStdString(dc_.adminDn));
    ui().Edit_Password->setText(QString::fromStdString(password));
  }

  quarn::test::TestDc dc_;
  TempConfigHome home_;
  TDMMain dm_;
  quarn::test::ScriptedConsoleUi boxes_;
  TVisConnectOptions options_;
};

TEST_F(ConnectOptionsDcTest, CheckReportsTheConnectionOrTheBindError) {
  FillAccount(dc_.password);
  ui().Button_Check->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Successful connection");
  EXPECT_EQ(boxes_.shown[0].type, quarn::TMsgDlgType::mtInformation);
  EXPECT_EQ(boxes_.shown[0].text, "Successfully connected to domain \"ldaps://" + dc_.host +
                                      "\"\nYou are connected as \"" + dc_.adminDn +
                                      "\".\nThe DC of this domain is \"" + dc_.baseDn + "\".");

  FillAccount("Wrong-Passw0rd");
  ui().Button_Check->click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].title, "Connect or bind error");
  EXPECT_EQ(boxes_.shown[1].type, quarn::TMsgDlgType::mtError);
  EXPECT_NE(boxes_.shown[1].text.find("49"), std::string::npos) << boxes_.shown[1].text;
  // A check saves nothing.
  EXPECT_TRUE(home_.FilesContaining(dc_.host).empty());
  EXPECT_TRUE(home_.FilesContaining(dc_.password).empty());
}

// A check with credentials but no user or no password would bind
// unauthenticated, which many directories take as an anonymous success:
// like Connect, it names the missing entry and sends nothing.
TEST_F(ConnectOptionsDcTest, ACheckWithoutTheUserOrThePasswordConnectsToNothing) {
  quarn::test::TcpRelay relay(dc_.host, std::to_string(dc_.tlsPort));
  const struct {
    std::string user, password, message;
  } cases[] = {{dc_.adminDn, "", "Password missing."}, {"", dc_.password, "User missing."}};
  for (const auto& c : cases) {
    FillAccount(c.password);
    ui().Edit_DomainController->setEditText("127.0.0.1");
    ui().Edit_Port->setText(QString::fromStdString(relay.Port()));
    ui().Edit_User->setText(QString::fromStdString(c.user));
    ui().Button_Check->click();
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_EQ(boxes_.shown.back().title, "Connect or bind error");
    EXPECT_EQ(boxes_.shown.back().text, c.message);
  }
  EXPECT_EQ(relay.Accepted(), 0);

  FillAccount(dc_.password);
  ui().Edit_DomainController->setEditText("127.0.0.1");
  ui().Edit_Port->setText(QString::fromStdString(relay.Port()));
  ui().Button_Check->click();
  EXPECT_EQ(boxes_.shown.back().title, "Successful connection") << boxes_.shown.back().text;
}

// A connection lost right after the bind, before the domain is read: the
// check reports the failure (no success naming no domain, no exception out
// of the button's handler), and checks again once the controller is back.
TEST_F(ConnectOptionsDcTest, AConnectionLostAfterTheBindIsAFailedCheck) {
  quarn::test::TcpRelay relay(dc_.host, std::to_string(dc_.port));
  const std::size_t bindAnswer = quarn::test::BindAnswerSize(dc_, relay);
  ASSERT_GT(bindAnswer, 0u);

  ui().Edit_DomainController->setEditText("127.0.0.1");
  ui().Edit_Port->setText(QString::fromStdString(relay.Port()));
  if (ui().CheckBox_TLS->isChecked()) ui().CheckBox_TLS->click();
  ui().CheckBox_UnsafePasswordBind->setChecked(true);
  ui().RadioButton_SimpleAuth->click();
  ui().CheckBox_Anonyme->setChecked(false);
  ui().Edit_User->setText(QString::fromStdString(dc_.adminDn));
  ui().Edit_Password->setText(QString::fromStdString(dc_.password));
  relay.CutEachNewAfterServerBytes(bindAnswer);
  ui().Button_Check->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Connect or bind error") << boxes_.shown[0].text;
  EXPECT_EQ(boxes_.shown[0].type, quarn::TMsgDlgType::mtError);
  EXPECT_NE(boxes_.shown[0].text.find("closed the connection"), std::string::npos) << boxes_.shown[0].text;

  relay.CutEachNewAfterServerBytes(std::numeric_limits<long long>::max());  // no more cuts
  ui().Button_Check->click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].title, "Successful connection") << boxes_.shown[1].text;
  EXPECT_NE(boxes_.shown[1].text.find(dc_.baseDn), std::string::npos) << boxes_.shown[1].text;
}

// Tab goes through the dialog as it reads, each refresh button after its box.
TEST_F(ConnectOptionsDcTest, TabFollowsTheDialogAsItReads) {
  ui().CheckBox_Anonyme->setChecked(false);
  EXPECT_EQ(quarn::test::TabStops(options_),
            (std::vector<std::string>{
                "Edit_Domain", "BitBtn_RefreshDomain", "Edit_DomainController", "BitBtn_RefreshDC",
                "Edit_Port", "CheckBox_TLS", "RadioButton_SimpleAuth", "RadioButton_GSSAPI", "CheckBox_SASL",
                "cbIgnoreCertErrors", "CheckBox_UnsafePasswordBind", "Edit_User", "Edit_Password",
                "CheckBox_Anonyme", "Button_Check", "Btn_OK", "Btn_Cancel"}));
}

// A screen reader names each field by the label beside it and the icon-only
// refresh buttons by what they do (not by the title of their box).
TEST_F(ConnectOptionsDcTest, EveryFieldAndButtonHasAName) {
  EXPECT_EQ(quarn::test::UnnamedControls(options_), std::vector<std::string>{});
}

TEST_F(ConnectOptionsDcTest, DomainRefreshFindsTheDomainAndItsController) {
  ui().Edit_Domain->setEditText("typed.test");
  ui().BitBtn_RefreshDomain->click();
  ASSERT_GE(ui().Edit_Domain->count(), 1);
  EXPECT_EQ(ui().Edit_Domain->currentText().toStdString(), dc_.domain);
  EXPECT_EQ(ui().Edit_Domain->findText(QString::fromStdString(dc_.domain)), 0);  // listed once
  ASSERT_EQ(ui().Edit_DomainController->count(), 1);
  EXPECT_EQ(ui().Edit_DomainController->currentText().toStdString(), dc_.host);
  quarn::test::SaveWindowShot(options_, "connect_options_discovered");
}

TEST_F(ConnectOptionsDcTest, DiscoveryWithoutAnswersKeepsTheTypedTexts) {
  QTemporaryFile emptyResolvConf;
  ASSERT_TRUE(emptyResolvConf.open());
  const std::string saved = quarn::ResolvConfPath();
  quarn::SetResolvConfPath(emptyResolvConf.fileName().toStdString());
  options_.DomainProbes = {{kSilent, "389", 200}};
  ui().Edit_Domain->setEditText("typed.test");
  ui().Edit_DomainController->setEditText("dc.typed.test");
  ui().BitBtn_RefreshDomain->click();
  EXPECT_EQ(ui().Edit_Domain->currentText(), "typed.test");
  EXPECT_EQ(ui().Edit_Domain->count(), 0);
  EXPECT_EQ(ui().Edit_DomainController->count(), 0);
  // A domain without LDAP service records keeps the controller text.
  ui().Edit_DomainController->setEditText("dc.typed.test");
  quarn::SetResolvConfPath(saved);
  ui().Edit_Domain->setEditText("nosuch.test");
  ui().BitBtn_RefreshDC->click();
  EXPECT_EQ(ui().Edit_DomainController->currentText(), "dc.typed.test");
  EXPECT_EQ(ui().Edit_DomainController->count(), 0);
}

}  // namespace
