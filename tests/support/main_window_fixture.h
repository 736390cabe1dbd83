#pragma once

// A widget-test fixture for the console's main window connected to the test
// domain controller, on an organisational unit of its own that is removed
// afterwards, with helpers to act as a user: select a tree node, trigger an
// action by its name, answer the modal boxes and dialogs that open, and save
// a window as a PNG.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainwindow/uVisMain.h"
#include "app/settings/uDMMain.h"
#include "directory/ldap/ldap_client.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/testdc_env.h"

class QLineEdit;
class QWidget;

namespace quarn::test {

// The settings of a configuration the fixture writes into config.ini.
struct TestConfig {
  std::string name = "testdc";
  bool tls = true;
  TLdapClientBound bind = lcbPlain;
  bool useCredentials = true;
  bool withPassword = true;
  std::string user;      // a DN; empty: the controller's administrator
  std::string password;  // empty: the controller's administrator password
  bool autoConnect = false;
  // A loopback relay's port to reach the controller's port through, by
  // address (the certificate's name is then not checked); empty: direct.
  std::string relayPort;
};

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a configuration and makes it the current one.
  void WriteConfig(const TestConfig& config);
  // Opens the main window (the data module must exist).
  void OpenWindow();
  // WriteConfig, OpenWindow, Connect, and a fresh OU under the base DN.
  void OpenConnected(const TestConfig& config = {});

  TVisMain& Window() { return *window_; }
  TDMMain& DataModule() { return *dataModule_; }
  ModalAnswerer& Modals() { return *modals_; }

  // A credential cache of this test's own, holding the administrator's
  // Kerberos ticket (kinit); removed after the test. False when kinit fails.
  bool GetAdministratorTicket();

  // Triggers a window action by its object name ("Action_Refresh").
  void Trigger(const char* actionName);
  // Selects the tree node of a DN, loading the OU levels down to it.
  bool SelectNode(const std::string& dn);
  // The DNs of the grid's rows, in display order.
  std::vector<std::string> GridDNs();
  // Lets the event loop run until the grid's listing has read its last page.
  bool WaitForListing();
  // The DNs of the grid's selected rows, sorted; the DN of its focused row.
  std::vector<std::string> SelectedDNs();
  std::string FocusedDN();
  // Saves a PNG of the window under the shots folder; returns its path.
  QString Shot(QWidget& widget, const QString& name);
  // The description field of a property window's general tab; null when
  // it shows none.
  static QLineEdit* DescriptionEdit(QWidget& window);

  // A second client, bound as the administrator, to prepare and check the
  // directory behind the window's back.
  TLdapClient& Admin();
  // A new client bound as the administrator (a failed bind fails the test).
  static std::unique_ptr<TLdapClient> AdminClient(const TestDc& dc);
  std::string AddOu(const std::string& name, const std::string& parentDN);
  std::string AddContact(const std::string& name, const std::string& parentDN,
                         const std::string& description = {});

  TestDc dc;
  // The organisational unit of this test, removed with all it holds.
  std::string ouDN;

 private:
  std::unique_ptr<QTemporaryDir> home_;
  std::string previousHome_;
  bool hadHome_ = false;
  std::unique_ptr<TDMMain> dataModule_;
  std::unique_ptr<TVisMain> window_;
  std::unique_ptr<ModalAnswerer> modals_;
  std::unique_ptr<TLdapClient> admin_;
  std::string ticketCache_;
};

}  // namespace quarn::test
