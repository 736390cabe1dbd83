/*
 * Drives the real main window against the test domain controller, while a second connection as
 * administrator prepares the directory. SetUp moves the configuration folder to a temporary one
 * before it makes the data module. OpenConnected then writes a configuration, opens the window,
 * triggers the connect action and adds the test's own OU. The selection and grid helpers read the
 * window's widgets, so they need an open window. TearDown destroys the window before it deletes
 * the OU.
 */
#include "tests/support/main_window_fixture.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/mainwindow/objectlisting.h"
#include "app/mainwindow/quarntreeview.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "tests/support/window_shot.h"
#include "ui_uVisMain.h"

namespace quarn::test {

namespace {

// Gives an empty string when the node has no row or the row no such value, so GridDNs still yields
// one entry per visible node.
std::string RowDN(TKivGrid& grid, TKivNode* node) {
  const TKivDoc* row = grid.GetNodeAsPDocVariantData(node, false);
  if (!row || !row->contains("distinguishedName")) return {};
  return (*row)["distinguishedName"].get<std::string>();
}

}  // namespace

// The window -----------------------------------------------------------------

void MainWindowFixture::SetUp() {
  if (!LoadTestDc(dc)) GTEST_FAIL() << "run this test with scripts/testdc.sh exec";
  // TLS is verified against the controller's own authority.
  ::setenv("SSL_CERT_FILE", dc.caFile.c_str(), 1);
  home_ = std::make_unique<QTemporaryDir>();
  // The value is copied before setenv, which may invalidate the pointer. hadHome_ keeps an unset
  // variable apart from one set to empty, so TearDown can restore either.
  if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
    previousHome_ = previous;
    hadHome_ = true;
  }
  ::setenv("XDG_CONFIG_HOME", home_->path().toUtf8().constData(), 1);
  dataModule_ = std::make_unique<TDMMain>();
  modals_ = std::make_unique<ModalAnswerer>();
}

void MainWindowFixture::TearDown() {
  // The window goes while modals_ still lives, so a box that opens during its closing can still be
  // answered.
  window_.reset();
  modals_.reset();
  dataModule_.reset();
  if (admin_ && !ouDN.empty()) admin_->Delete(ouDN, true);
  admin_.reset();
  if (!ticketCache_.empty()) ::unlink(ticketCache_.c_str());
  if (hadHome_)
    ::setenv("XDG_CONFIG_HOME", previousHome_.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

void MainWindowFixture::WriteConfig(const TestConfig& config) {
  TConnectionSettings& live = dataModule_->LdapConfiguration();
  live = TConnectionSettings();
  live.TargetHost = dc.host;
  live.TargetPort = std::to_string(config.tls ? dc.tlsPort : dc.port);
  live.Tls = config.tls;
  live.AutoBind = config.bind;
  live.KerberosDN = dc.domain;
  live.UseCredentials = config.useCredentials;
  // Without credentials the user binds as himself (a Kerberos ticket).
  if (config.useCredentials)
    live.UserName = !config.user.empty() ? config.user : config.bind == lcbKerberos ? dc.admin : dc.adminDn;
  live.Timeout = 60000;  // a loaded controller can take long over one reply
  if (!config.relayPort.empty()) {
    live.TargetHost = "127.0.0.1";
    live.TargetPort = config.relayPort;
    live.IgnoreCertificateErrors = true;
  }
  live.Password.assign(config.withPassword ? (config.password.empty() ? dc.password : config.password) : "");
  dataModule_->SetAutoConnect(config.autoConnect);
  dataModule_->SaveConfig(config.name);
}

void MainWindowFixture::OpenWindow() {
  window_ = std::make_unique<TVisMain>();
  window_->LoadOptions();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowFixture::OpenConnected(const TestConfig& config) {
  WriteConfig(config);
  OpenWindow();
  Trigger("Action_LdapConnect");
  // The boxes may be gone by now, so their recorded texts go into the failure message to help tell
  // why the window did not connect.
  std::string shown;
  for (const SeenModal& modal : modals_->Seen())
    shown += " [" + modal.title.toStdString() + ": " + modal.text.toStdString() + "]";
  ASSERT_TRUE(window_->Connected()) << "the window did not connect" << shown;
  // Digits only: a letter of the suffix could make the name match a search a test makes.
  const QString suffix = QString::number(QRandomGenerator::global()->generate());
  // The OU name has at most 40 + 1 + 10 = 51 characters, since generate() gives a 32-bit number;
  // Active Directory allows 64.
  const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
  ouDN = AddOu(name.substr(0, 40) + "-" + suffix.toStdString(), dc.baseDn);
}

bool MainWindowFixture::GetAdministratorTicket() {
  ticketCache_ = "/tmp/quarn-test-krb-" + std::to_string(getpid());
  ::setenv("KRB5CCNAME", ("FILE:" + ticketCache_).c_str(), 1);
  // The shell expands the password from the environment, so it does not stand in the command
  // string and needs no escaping there. The exit status is that of kinit, the last command of the
  // pipe.
  const std::string kinit =
      "printf '%s\\n' \"$QUARN_DC_PASSWORD\" | kinit " + dc.admin + "@" + dc.realm + " >/dev/null";
  return std::system(kinit.c_str()) == 0;
}

void MainWindowFixture::Trigger(const char* actionName) {
  auto* action = window_->findChild<QAction*>(actionName);
  ASSERT_NE(action, nullptr) << "no action " << actionName;
  // A dialog run with exec() keeps trigger() from returning until it closes; the timer of modals_
  // answers it meanwhile, so a test queues its answers before the call.
  action->trigger();
  QApplication::processEvents();
}

bool MainWindowFixture::SelectNode(const std::string& dn) {
  TQuarnTreeView& tree = *window_->ui().Tree_User;
  if (tree.Select(dn)) return true;
  TLdapTreeNode* node = window_->Ldap() ? tree.Search(*window_->Ldap(), dn) : nullptr;
  // A node other than the one asked for counts as not found. The comparison is exact, letter case
  // included.
  if (!node || node->DistinguishedName() != dn) return false;
  tree.SetSelected(node);
  return true;
}

std::vector<std::string> MainWindowFixture::GridDNs() {
  TKivGrid& grid = *window_->ui().KivGrid_ObjectsView;
  std::vector<std::string> dns;
  for (TKivNode* node : grid.VisibleNodes()) dns.push_back(RowDN(grid, node));
  return dns;
}

bool MainWindowFixture::WaitForListing() {
  // Returns true at once when no listing is active, so start the listing first; false means two
  // minutes passed.
  return QTest::qWaitFor([this] { return !window_->Listing().Active(); }, 120000);
}

std::vector<std::string> MainWindowFixture::SelectedDNs() {
  TKivGrid& grid = *window_->ui().KivGrid_ObjectsView;
  std::vector<std::string> dns;
  for (const TKivDoc* row : grid.SelectedObjects()) dns.push_back((*row)["distinguishedName"]);
  std::sort(dns.begin(), dns.end());
  return dns;
}

std::string MainWindowFixture::FocusedDN() {
  const TKivDoc* row = window_->ui().KivGrid_ObjectsView->GetFocusedRow();
  return row ? (*row)["distinguishedName"].get<std::string>() : std::string();
}

QString MainWindowFixture::Shot(QWidget& widget, const QString& name) {
  return SaveWindowShot(widget, name);
}

QLineEdit* MainWindowFixture::DescriptionEdit(QWidget& window) {
  // isVisibleTo leaves out a field on a tab page that is not the current one, yet does not need
  // the window itself to be shown.
  for (QLineEdit* edit : window.findChildren<QLineEdit*>())
    if (edit->objectName().endsWith("_description") && edit->isVisibleTo(&window)) return edit;
  return nullptr;
}

// The directory ----------------------------------------------------------------

std::unique_ptr<TLdapClient> MainWindowFixture::AdminClient(const TestDc& dc) {
  TLdapClientSettings settings;
  settings.TargetHost = dc.host;
  settings.TargetPort = std::to_string(dc.tlsPort);
  settings.UserName = dc.adminDn;
  settings.Password.assign(dc.password);
  settings.Timeout = 60000;
  auto client = std::make_unique<TLdapClient>(settings);
  client->TlsContext.CACertificatesFile = dc.caFile;
  EXPECT_TRUE(client->Bind()) << client->ResultString();
  return client;
}

TLdapClient& MainWindowFixture::Admin() {
  if (!admin_) admin_ = AdminClient(dc);
  return *admin_;
}

std::string MainWindowFixture::AddOu(const std::string& name, const std::string& parentDN) {
  // The name goes in as it is: a comma or another special character must come already escaped.
  const std::string dn = "OU=" + name + "," + parentDN;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "organizationalUnit");
  EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
  return dn;
}

std::string MainWindowFixture::AddContact(const std::string& name, const std::string& parentDN,
                                          const std::string& description) {
  const std::string dn = "CN=" + name + "," + parentDN;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "contact");
  if (!description.empty()) attributes.Add("description", description);
  EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
  return dn;
}

}  // namespace quarn::test
