// The main window against the test domain controller: connecting, the tree
// and the object grid, refresh, the navigation history and disconnecting.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <limits>

#include "app/dialogs/uVisChangePartition.h"
#include "app/mainwindow/quarntreeview.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "app/settings/uvisconnectconfigs.h"
#include "app/settings/uvisoptions.h"
#include "app/shell/theme.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/ldap/ldap_discovery_hook.h"
#include "tests/support/account_lockout.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tcp_relay.h"
#include "ui_uVisChangePartition.h"
#include "ui_uVisMain.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisoptions.h"

namespace quarn::test {
namespace {

class MainWindowDcTest : public MainWindowFixture {
 protected:
  TQuarnTreeView& Tree() { return *Window().ui().Tree_User; }
  TKivGrid& Grid() { return *Window().ui().KivGrid_ObjectsView; }

  std::string CellOf(const std::string& dn, int column) {
    for (TKivNode* node : Grid().VisibleNodes()) {
      const TKivDoc* row = Grid().GetNodeAsPDocVariantData(node, false);
      if (row && (*row)["distinguishedName"] == dn) return Grid().CellText(node, column).toStdString();
    }
    return "<no row>";
  }

  QModelIndex IndexOf(const std::string& dn) {
    for (TKivNode* node : Grid().VisibleNodes()) {
      const TKivDoc* row = Grid().GetNodeAsPDocVariantData(node, false);
      if (row && (*row)["distinguishedName"] == dn) return Grid().IndexOf(node);
    }
    return {};
  }

  std::string SelectedNodeDN() {
    return Tree().Selected() ? Tree().Selected()->DistinguishedName() : std::string();
  }
};

TEST_F(MainWindowDcTest, SimpleBindOverTlsShowsTheDomainTreeAndTheObjectsOfAContainer) {
  OpenConnected();
  const std::string sub = AddOu("Sales", ouDN);
  const std::string ada = AddContact("Ada Byron", ouDN, "Analyst");
  AddContact("Carl Gauss", ouDN);

  EXPECT_EQ(Window().StatusText().toStdString(), "DC: " + dc.host + "  |  User: " + dc.adminDn);
  ASSERT_NE(Tree().RootNode(), nullptr);
  EXPECT_EQ(Tree().RootNode()->DistinguishedName(), dc.baseDn);
  EXPECT_EQ(Tree().RootNode()->Caption(), dc.domain);
  EXPECT_TRUE(Tree().RootNode()->isExpanded());
  // The root's containers are loaded, users among them.
  EXPECT_NE(Tree().Find("CN=Users," + dc.baseDn), nullptr);
  // The schema is cached per connection, and there is a SID-name cache.
  EXPECT_EQ(Window().Storage().GetSchemaObjectName("lDAPDisplayName", "user"),
            "CN=User,CN=Schema,CN=Configuration," + dc.baseDn);
  EXPECT_NE(Window().Storage().SidCache(), nullptr);

  ASSERT_TRUE(SelectNode(ouDN));
  EXPECT_EQ(SelectedNodeDN(), ouDN);
  std::vector<std::string> rows = GridDNs();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{ada, "CN=Carl Gauss," + ouDN, sub}));
  EXPECT_EQ(CellOf(ada, 0), "Ada Byron");
  EXPECT_EQ(CellOf(ada, 1), "contact");  // the most specific class
  EXPECT_EQ(CellOf(ada, 2), "Analyst");
  EXPECT_EQ(CellOf(sub, 1), "organizationalUnit");
  EXPECT_EQ(Window().ui().Label1->text().contains("3"), true) << Window().ui().Label1->text().toStdString();
  // The new OU is now a child node of the selected one.
  EXPECT_NE(Tree().Find(sub), nullptr);

  Grid().selectionModel()->setCurrentIndex(IndexOf(ada),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Window().resize(1100, 520);
  EXPECT_FALSE(Shot(Window(), "main_window_connected").isEmpty());
}

TEST_F(MainWindowDcTest, KerberosBindWithTheUsersTicket) {
  ASSERT_TRUE(GetAdministratorTicket());
  TestConfig config;
  config.tls = false;
  config.bind = lcbKerberos;
  config.useCredentials = false;
  config.withPassword = false;
  OpenConnected(config);

  EXPECT_EQ(Window().StatusText().toStdString(),
            "DC: " + dc.host + "  |  User: " + dc.admin + "@" + dc.realm);
  ASSERT_TRUE(SelectNode(ouDN));
  EXPECT_TRUE(GridDNs().empty());
  EXPECT_TRUE(Modals().Seen().empty());
}

// The list a page count ends short says it is partial; one that holds every
// object, also exactly the pages' worth, says nothing more than its total.
TEST_F(MainWindowDcTest, TheGridListsAtMostPageSizeTimesPageCountObjects) {
  OpenConnected();
  for (int i = 0; i < 7; ++i) AddContact("Contact " + std::to_string(i), ouDN);
  const struct {
    int pageSize, pages;
    std::size_t shown;
    bool partial;
  } cases[] = {{2, 3, 6, true}, {3, 2, 6, true}, {5, 2, 7, false}, {7, 1, 7, false}, {2, 0, 7, false}};
  const QLabel& cut = *Window().ui().Label_ListingCut;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageSize) + " x " + std::to_string(c.pages));
    Window().Options().SetSearchPageSize(c.pageSize);
    Window().Options().SetSearchPageNumber(c.pages);
    ASSERT_TRUE(SelectNode(ouDN));
    Window().UpdateObjectsView();
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(GridDNs().size(), c.shown);
    EXPECT_EQ(Window().ui().Label1->text().toStdString(), "Total : " + std::to_string(c.shown) + " elements");
    EXPECT_EQ(cut.isVisibleTo(&Window()), c.partial) << cut.text().toStdString();
  }
}

// The dark theme as a user sees it: the main window with its tree and a
// listed grid, one row selected, and a property window, at the size they open.
TEST_F(MainWindowDcTest, TheDarkThemeShowsOnTheMainWindowItsGridAndAPropertyWindow) {
  ApplyTheme(ThemeDark);
  struct Restore {
    ~Restore() { ApplyTheme(ThemeLight); }
  } restore;
  OpenConnected();
  const std::string contact = AddContact("Dark Contact", ouDN, "shown on the dark theme");
  AddOu("Dark OU", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  ASSERT_TRUE(WaitForListing());
  Grid().setCurrentIndex(IndexOf(contact));
  EXPECT_LT(Grid().palette().color(QPalette::Base).lightness(), 128);
  EXPECT_GT(Grid().palette().color(QPalette::Text).lightness(), 128);
  Shot(Window(), "theme_dark_connected");

  ASSERT_TRUE(Window().PropertiesList().Open("Dark Contact", contact));
  ASSERT_EQ(Window().PropertiesList().Count(), 1);
  QWidget& properties = *Window().PropertiesList().Windows(0);
  EXPECT_LT(properties.palette().color(QPalette::Window).lightness(), 128);
  EXPECT_LT(properties.findChild<QLineEdit*>()->palette().color(QPalette::Base).lightness(), 128);
  Shot(properties, "theme_dark_properties");
}

// The user's way: a small page size set in the options lists a part of the
// container and says so, with the option that lists it whole; that option
// set, every object is listed and the note goes.
TEST_F(MainWindowDcTest, APartialListSaysSoAndHowToListEverything) {
  OpenConnected();
  for (int i = 0; i < 5; ++i) AddContact("Contact " + std::to_string(i), ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  const auto setPaging = [this](const char* size, const char* number) {
    Modals().Then([size, number](QWidget& modal) {
      auto* options = qobject_cast<TVisOptions*>(&modal);
      ASSERT_NE(options, nullptr) << modal.metaObject()->className();
      options->SelectPage(TVisOptions::pgGridView);
      options->ui().Edit_SearchPageSize->setText(size);
      options->ui().Edit_SearchPageNumber->setText(number);
      options->ui().Btn_OK->click();
    });
    Trigger("Action_Options");
    ASSERT_TRUE(Modals().AllAnswered());
    ASSERT_TRUE(WaitForListing());
  };
  const QLabel& cut = *Window().ui().Label_ListingCut;

  setPaging("2", "2");
  EXPECT_EQ(GridDNs().size(), 4u);
  EXPECT_EQ(Window().ui().Label1->text(), "Total : 4 elements");
  ASSERT_TRUE(cut.isVisibleTo(&Window()));
  EXPECT_EQ(
      cut.text(),
      "The list is partial: this container holds more than the 4 objects that the options list (Search "
      "Page Size 2 times Search Page Number 2). To list them all, set Search Page Number to 0 in Options, "
      "Grid view.");
  Shot(Window(), "main_window_partial_list");

  setPaging("2", "0");
  EXPECT_EQ(GridDNs().size(), 5u);
  EXPECT_FALSE(cut.isVisibleTo(&Window()));
}

TEST_F(MainWindowDcTest, AWrongPasswordShowsTheConnectErrorAndThenThePicker) {
  TestConfig config;
  config.password = "Wrong-Passw0rd";
  WriteConfig(config);
  OpenWindow();
  Modals().ThenClick("OK");
  Modals().Then([](QWidget& picker) { static_cast<QDialog&>(picker).reject(); });
  Trigger("Action_LdapConnect");

  ASSERT_EQ(Modals().Seen().size(), 2u);
  EXPECT_EQ(Modals().Seen()[0].title, "Connect or bind error");
  EXPECT_EQ(Modals().Seen()[0].text.toStdString(),
            "Failed to connect to \"" + dc.host + "\", 49 \"Invalid authentification\"");
  EXPECT_EQ(Modals().Seen()[1].className, "TFormConnectConfigs");
  EXPECT_FALSE(Window().Connected());
  EXPECT_EQ(Window().Ldap(), nullptr);
  EXPECT_TRUE(Window().StatusText().isEmpty());
  EXPECT_EQ(Tree().RootNode(), nullptr);
}

// An account the directory refuses for its state, with the right password:
// the connect box says why on a line of its own after the refusal.
TEST_F(MainWindowDcTest, ARefusedAccountSaysWhyItCannotConnect) {
  OpenConnected();
  const std::string password = "Acct-Pass-1234";
  const auto addUser = [&](const std::string& name, const char* control, bool mustChange) {
    const std::string dn = "CN=" + name + "," + ouDN;
    TLdapAttributeList user;
    user.Add("objectClass", "user");
    user.Add("sAMAccountName", UniqueName(name.substr(0, 3)).substr(0, 15));
    user.AddUnicodePwd(SpiUtf8(password));
    user.Add("userAccountControl", control);
    if (mustChange) user.Add("pwdLastSet", "0");
    EXPECT_TRUE(Admin().Add(dn, user)) << Admin().ResultString();
    return dn;
  };
  const struct {
    std::string user;
    std::string reason;
  } cases[] = {
      {addUser("disabled", "514", false), "The account is disabled."},
      {addUser("must change", "512", true), "The account's password must be changed before it can log on."},
      {addUser("locked", "512", false), "The account is locked out after too many failed logons."},
  };
  const DomainLockout lockout(Admin(), dc.baseDn);
  FailBinds(dc, cases[2].user, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    TestConfig config;
    config.user = c.user;
    config.password = password;
    WriteConfig(config);
    // The box as the user sees it, saved beside the other shots.
    Modals().Then([this, shot = "connect-refused-" + std::to_string(&c - cases)](QWidget& modal) {
      Shot(modal, QString::fromStdString(shot));
      qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
    });
    Modals().Then([](QWidget& picker) { static_cast<QDialog&>(picker).reject(); });
    Trigger("Action_LdapConnect");
    ASSERT_GE(Modals().Seen().size(), 2u);
    const SeenModal& box = Modals().Seen()[Modals().Seen().size() - 2];
    EXPECT_EQ(box.title, "Connect or bind error");
    EXPECT_EQ(box.text.toStdString(),
              "Failed to connect to \"" + dc.host + "\", 49 \"Invalid authentification\"\n" + c.reason);
    EXPECT_FALSE(Window().Connected());
    EXPECT_TRUE(Modals().AllAnswered());
  }
}

// A connection lost right after the bind, before the domain is read: the
// connect fails and says why, instead of a console connected to no domain;
// once the controller answers again, the console connects.
TEST_F(MainWindowDcTest, AConnectionLostAfterTheBindFailsTheConnect) {
  TcpRelay relay(dc.host, std::to_string(dc.port));
  TestConfig config;
  config.tls = false;
  config.relayPort = relay.Port();
  const auto writeConfig = [&] {
    WriteConfig(config);
    DataModule().SetAllowUnsafePasswordBind(true);
    DataModule().SaveConfig("");
  };
  writeConfig();
  OpenWindow();
  const std::size_t bindAnswer = BindAnswerSize(dc, relay);
  ASSERT_GT(bindAnswer, 0u);
  relay.CutEachNewAfterServerBytes(bindAnswer);
  Modals().ThenClick("OK");
  Modals().Then([](QWidget& picker) { static_cast<QDialog&>(picker).reject(); });
  Trigger("Action_LdapConnect");
  ASSERT_EQ(Modals().Seen().size(), 2u)
      << (Modals().Seen().empty() ? "" : Modals().Seen()[0].text.toStdString());
  EXPECT_EQ(Modals().Seen()[0].title, "Connect or bind error");
  EXPECT_TRUE(Modals().Seen()[0].text.contains("closed the connection"))
      << Modals().Seen()[0].text.toStdString();
  EXPECT_FALSE(Window().Connected());
  EXPECT_EQ(Window().Ldap(), nullptr);
  EXPECT_EQ(Tree().RootNode(), nullptr);

  relay.CutEachNewAfterServerBytes(std::numeric_limits<long long>::max());  // no more cuts
  writeConfig();  // the picker the failure opened was cancelled
  Trigger("Action_LdapConnect");
  EXPECT_TRUE(Window().Connected());
  ASSERT_NE(Tree().RootNode(), nullptr);
  EXPECT_EQ(Tree().RootNode()->DistinguishedName(), dc.baseDn);
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(MainWindowDcTest, AMissingPasswordIsAskedForByThePicker) {
  TestConfig config;
  config.withPassword = false;
  WriteConfig(config);
  OpenWindow();
  Modals().Then([this](QWidget& modal) {
    auto& picker = static_cast<TFormConnectConfigs&>(modal);
    EXPECT_EQ(picker.ui().KivSearchEdit_Configs->currentText(), "testdc");
    EXPECT_EQ(picker.ui().Edit_Server->text().toStdString(), dc.host);
    EXPECT_EQ(picker.ui().Edit_Username->text().toStdString(), dc.adminDn);
    EXPECT_TRUE(picker.ui().Edit_Password->text().isEmpty());
    Shot(picker, "connect_configs_picker");
    picker.ui().Edit_Password->setText(QString::fromStdString(dc.password));
    picker.ui().BitBtn_OK->click();
  });
  Trigger("Action_LdapConnect");
  EXPECT_TRUE(Window().Connected());
  EXPECT_TRUE(Modals().AllAnswered());
  // The password is never written to the configuration.
  EXPECT_EQ(DataModule().GetConfigFilePath().empty(), false);
  QFile file(QString::fromStdString(DataModule().GetConfigFilePath()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(dc.password)));
}

// A user name with an empty password makes an unauthenticated bind, which
// many directories accept as an anonymous session: a picker confirmed
// without the password it was opened for connects to nothing.
TEST_F(MainWindowDcTest, APickerConfirmedWithoutThePasswordItAskedForConnectsToNothing) {
  TcpRelay relay(dc.host, std::to_string(dc.port));
  TestConfig config;
  config.tls = false;
  config.withPassword = false;
  config.relayPort = relay.Port();
  WriteConfig(config);
  OpenWindow();
  Modals().Then([](QWidget& modal) { static_cast<TFormConnectConfigs&>(modal).ui().BitBtn_OK->click(); });
  Modals().ThenClick("OK");
  Trigger("Action_LdapConnect");

  ASSERT_EQ(Modals().Seen().size(), 2u);
  EXPECT_EQ(Modals().Seen()[1].title, "Connect or bind error");
  EXPECT_EQ(Modals().Seen()[1].text, "Password missing.");
  EXPECT_EQ(relay.Accepted(), 0);
  EXPECT_EQ(Window().Ldap(), nullptr);

  // Typed in the picker, the password connects.
  Modals().Then([this](QWidget& modal) {
    auto& picker = static_cast<TFormConnectConfigs&>(modal);
    picker.ui().Edit_Password->setText(QString::fromStdString(dc.password));
    picker.ui().BitBtn_OK->click();
  });
  DataModule().SetAllowUnsafePasswordBind(true);
  DataModule().SaveConfig("");
  Trigger("Action_LdapConnect");
  EXPECT_TRUE(Window().Connected());
  EXPECT_EQ(relay.Accepted(), 1);
  EXPECT_TRUE(Modals().AllAnswered());
}

// A discovered controller is tried with TLS first; when its certificate is
// not trusted, the plain connection that follows refuses to carry the
// password, and the box says why TLS was not used.
TEST_F(MainWindowDcTest, ADiscoveredControllerWhoseCertificateFailsSaysWhyTlsWasNotUsed) {
  ::setenv("SSL_CERT_FILE", "/dev/null", 1);  // the controller's authority is not trusted
  const TLdapControllerFinder previous = DefaultLdapControllerFinder();
  SetDefaultLdapControllerFinder([this](TLdapClientSettings&, TLdapClientConnect, int) {
    return std::vector<std::string>{dc.host + ":389"};
  });
  TestConfig config;
  config.tls = false;
  WriteConfig(config);
  DataModule().SetTargetHost("");
  DataModule().SaveConfig("");
  OpenWindow();
  Modals().Then([this](QWidget& modal) {
    Shot(modal, "connect-tls-first-failed");
    qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
  });
  Trigger("Action_LdapConnect");
  SetDefaultLdapControllerFinder(previous);

  ASSERT_FALSE(Modals().Seen().empty());
  const std::string text = Modals().Seen()[0].text.toStdString();
  EXPECT_NE(text.find("A password is not sent over a connection without TLS"), std::string::npos) << text;
  EXPECT_NE(text.find("\nTLS on port 636 was tried first and failed: TLS handshake with " + dc.host +
                      " failed: certificate verification failed"),
            std::string::npos)
      << text;
  EXPECT_EQ(Window().Ldap(), nullptr);
}

// An anonymous session may read the root DSE but not the domain: the tree
// stays empty, and the user is told why instead of facing an empty window.
TEST_F(MainWindowDcTest, ADomainTheSessionCannotReadSaysWhyTheTreeIsEmpty) {
  TestConfig config;
  config.useCredentials = false;
  WriteConfig(config);
  OpenWindow();
  Modals().ThenClick("OK");
  Trigger("Action_LdapConnect");

  EXPECT_EQ(Tree().RootNode(), nullptr);
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_NE(Modals().Seen()[0].text.indexOf("Operations error (#1)"), -1)
      << Modals().Seen()[0].text.toStdString();
  Shot(Window(), "connected-unreadable-domain");
}

TEST_F(MainWindowDcTest, InvalidEntriesStopBeforeAnyConnection) {
  const struct {
    std::string host, port;
    bool tls;
    std::string message;
  } cases[] = {{"", "636", true, "Domain missing."}, {"dc1.quarn.test", "", false, "Port missing."}};
  WriteConfig({});
  OpenWindow();
  for (const auto& c : cases) {
    DataModule().SetTargetHost(c.host);
    DataModule().SetTargetPort(c.port);
    DataModule().SetUseTls(c.tls);
    DataModule().SaveConfig("");
    Modals().ThenClick("OK");
    Trigger("Action_LdapConnect");
    ASSERT_FALSE(Modals().Seen().empty());
    EXPECT_EQ(Modals().Seen().back().title, "Connect or bind error");
    EXPECT_EQ(Modals().Seen().back().text.toStdString(), c.message);
    EXPECT_EQ(Window().Ldap(), nullptr);
  }
}

TEST_F(MainWindowDcTest, RefreshKeepsExpandedSelectedAndFocusedNodesAndRows) {
  OpenConnected();
  const std::string a = AddOu("A", ouDN);
  const std::string b = AddOu("B", a);
  const std::string c = AddOu("C", b);
  const std::string one = AddContact("One", c);
  const std::string two = AddContact("Two", c);
  const std::string three = AddContact("Three", c);
  ASSERT_TRUE(SelectNode(c));
  for (const std::string& dn : {one, two, three})
    Grid().selectionModel()->select(IndexOf(dn), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Grid().selectionModel()->setCurrentIndex(IndexOf(two), QItemSelectionModel::NoUpdate);
  Tree().Find(a)->setExpanded(true);
  Tree().Find(b)->setExpanded(true);
  ASSERT_TRUE(Admin().Delete(three));

  Trigger("Action_Refresh");

  EXPECT_EQ(SelectedNodeDN(), c);
  EXPECT_TRUE(Tree().Find(a)->isExpanded());
  EXPECT_TRUE(Tree().Find(b)->isExpanded());
  EXPECT_EQ(SelectedDNs(), (std::vector<std::string>{one, two}));
  EXPECT_EQ(FocusedDN(), two);
  // Refresh starts a new history with the selected node.
  EXPECT_EQ(Window().History().Count(), 1);
}

TEST_F(MainWindowDcTest, PreviousNextAndParentWalkTheHistory) {
  OpenConnected();
  const std::string a = AddOu("A", ouDN);
  const std::string b = AddOu("B", ouDN);
  const std::string c = AddOu("C", ouDN);
  const std::string d = AddOu("D", ouDN);
  for (const std::string& dn : {a, b, c}) ASSERT_TRUE(SelectNode(dn));
  Trigger("Action_Previous");
  EXPECT_EQ(SelectedNodeDN(), b);
  EXPECT_EQ(GridDNs().size(), 0u);
  ASSERT_TRUE(SelectNode(d));
  Trigger("Action_Next");
  EXPECT_EQ(SelectedNodeDN(), d);
  Trigger("Action_Previous");
  Trigger("Action_Previous");
  Trigger("Action_Previous");
  Trigger("Action_Previous");
  Trigger("Action_Previous");
  EXPECT_EQ(SelectedNodeDN(), dc.baseDn);  // the first entry: the root after connecting
  Trigger("Action_Next");
  EXPECT_NE(SelectedNodeDN(), dc.baseDn);
  Trigger("Action_Parent");
  Trigger("Action_Parent");
  Trigger("Action_Parent");
  EXPECT_EQ(SelectedNodeDN(), dc.baseDn);  // Parent on the root does nothing more

  // Double-clicking an OU row goes down into it.
  ASSERT_TRUE(SelectNode(ouDN));
  const QModelIndex row = IndexOf(c);
  ASSERT_TRUE(row.isValid());
  Grid().selectionModel()->setCurrentIndex(row,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const QPoint centre = Grid().visualRect(row).center();
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(SelectedNodeDN(), c);
}

TEST_F(MainWindowDcTest, AContainerGoneFromTheDirectoryReportsTheFailedSearch) {
  OpenConnected();
  const std::string gone = AddOu("gone", ouDN);
  AddContact("Inside", gone);
  ASSERT_TRUE(SelectNode(ouDN));
  ASSERT_NE(Tree().Find(gone), nullptr);
  ASSERT_TRUE(Admin().Delete(gone, true));
  Modals().ThenClick("OK");
  Tree().SetSelected(Tree().Find(gone));
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen()[0].text.isEmpty());
  EXPECT_TRUE(GridDNs().empty());
  // The parent's next load drops the node, and the history with it.
  ASSERT_TRUE(SelectNode(ouDN));
  EXPECT_EQ(Tree().Find(gone), nullptr);
  for (int i = 0; i < Window().History().Count(); ++i) Trigger("Action_Previous");
  EXPECT_NE(SelectedNodeDN(), gone);
}

// Refresh while the selected container, or a container above it, was
// deleted elsewhere: the tree drops what is gone and selects the nearest
// container the directory still holds, whose objects the grid lists.
TEST_F(MainWindowDcTest, RefreshOnAContainerDeletedElsewhereShowsTheNearestOneLeft) {
  OpenConnected();
  const std::string kept = AddContact("Kept", ouDN);
  const std::string outer = AddOu("outer", ouDN);
  const std::string leaf = AddContact("Leaf", outer);
  const std::string inner = "OU=inner," + outer;
  struct Case {
    std::string deleted, shown;
    std::vector<std::string> rows;
  };
  const Case cases[] = {{inner, outer, {leaf}}, {outer, ouDN, {kept}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    AddContact("Deep", AddOu("inner", outer));
    ASSERT_TRUE(SelectNode(outer));
    Tree().Selected()->setExpanded(true);
    ASSERT_TRUE(SelectNode(inner));
    ASSERT_TRUE(Admin().Delete(c.deleted, true)) << Admin().ResultString();
    Trigger("Action_Refresh");
    ASSERT_TRUE(WaitForListing());
    EXPECT_TRUE(Modals().Seen().empty()) << Modals().Seen()[0].text.toStdString();
    EXPECT_EQ(SelectedNodeDN(), c.shown);
    EXPECT_EQ(Tree().Find(c.deleted), nullptr);
    EXPECT_EQ(Tree().Find(inner), nullptr);
    EXPECT_EQ(GridDNs(), c.rows);
  }
}

// A partition typed into the chooser becomes the tree's base when the
// directory returns it; a name it does not return (none, or an entry that is
// not there) is said, and the tree keeps the base it had.
TEST_F(MainWindowDcTest, ChangePartitionKeepsTheBaseWhenTheTypedOneCannotBeRead) {
  OpenConnected();
  const auto choose = [this](const std::string& typed, bool refused) {
    Modals().Then([typed](QWidget& modal) {
      auto* chooser = qobject_cast<TVisChangePartition*>(&modal);
      ASSERT_NE(chooser, nullptr);
      chooser->ui().ComboBox1->setEditText(QString::fromStdString(typed));
      chooser->accept();
    });
    if (refused) Modals().ThenClick("OK");
    Trigger("Action_ChangePartition");
  };
  const std::string config = "CN=Configuration," + dc.baseDn;
  for (const std::string& typed : {std::string(), "OU=Nowhere," + dc.baseDn, std::string("not a DN")}) {
    SCOPED_TRACE(typed);
    const std::size_t boxes = Modals().Seen().size();
    choose(typed, true);
    ASSERT_EQ(Modals().Seen().size(), boxes + 2);
    EXPECT_EQ(Modals().Seen().back().title, "LDAP Error");
    EXPECT_FALSE(Modals().Seen().back().text.isEmpty());
    EXPECT_EQ(Window().DefaultDN(), dc.baseDn);
    ASSERT_NE(Tree().RootNode(), nullptr);
    EXPECT_EQ(Tree().RootNode()->DistinguishedName(), dc.baseDn);
  }
  // An entry the directory returns is taken, and the way back too.
  for (const std::string& typed : {config, ouDN, dc.baseDn}) {
    choose(typed, false);
    EXPECT_EQ(Window().DefaultDN(), typed);
    ASSERT_NE(Tree().RootNode(), nullptr);
    EXPECT_EQ(Tree().RootNode()->DistinguishedName(), typed);
  }
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(MainWindowDcTest, FocusShowsAnObjectInItsContainer) {
  OpenConnected();
  const std::string inner = AddOu("inner", ouDN);
  const std::string deep = AddContact("Deep", inner);
  // The OU was made after the tree was loaded: Focus loads the path to it.
  Window().Focus(deep);
  EXPECT_EQ(SelectedNodeDN(), inner);
  EXPECT_EQ(SelectedDNs(), std::vector<std::string>{deep});
  // An object right under the base DN: the root and the object's row.
  Window().Focus(ouDN);
  EXPECT_EQ(SelectedNodeDN(), dc.baseDn);
  EXPECT_EQ(SelectedDNs(), std::vector<std::string>{ouDN});
}

TEST_F(MainWindowDcTest, TypingInTheGridSearchesWhatWasTypedWithinASecond) {
  OpenConnected();
  for (const char* name : {"alpha", "dora", "gadget"}) AddContact(name, ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  Grid().HandleHeaderClick(0);  // by name: alpha, dora, gadget
  Grid().setFocus();
  QTest::keyClicks(&Grid(), "ad");
  EXPECT_EQ(FocusedDN(), "CN=gadget," + ouDN);
  QTest::qWait(1200);
  QTest::keyClicks(&Grid(), "a");
  QTest::qWait(1200);
  QTest::keyClicks(&Grid(), "d");
  EXPECT_EQ(FocusedDN(), "CN=dora," + ouDN);
}

// Names hold spaces: a space typed within the second belongs to the search.
TEST_F(MainWindowDcTest, TypingANameWithASpaceFindsThatName) {
  OpenConnected();
  for (const char* name : {"John Adams", "John Smith", "Johns"}) AddContact(name, ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  Grid().HandleHeaderClick(0);
  Grid().setFocus();
  QTest::keyClicks(&Grid(), "john s");
  EXPECT_EQ(FocusedDN(), "CN=John Smith," + ouDN);
  EXPECT_EQ(SelectedDNs(), std::vector<std::string>{"CN=John Smith," + ouDN});
}

TEST_F(MainWindowDcTest, EnterOpensThePropertiesOfTheFocusedRowOnce) {
  OpenConnected();
  const std::string ada = AddContact("Ada Byron", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  Grid().setFocus();
  Grid().selectionModel()->setCurrentIndex(IndexOf(ada),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_TRUE(Window().ui().Action_Properties->isEnabled());
  QTest::keyClick(&Grid(), Qt::Key_Return);
  QTest::keyClick(&Grid(), Qt::Key_Return);  // brings the same window to the front
  EXPECT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_TRUE(Window().PropertiesList().Exists(ada));
  // Disconnecting closes the windows that use the connection.
  Trigger("Action_LdapDisconnect");
  EXPECT_EQ(Window().PropertiesList().Count(), 0);
}

TEST_F(MainWindowDcTest, DisconnectClearsTreeGridAndStatusBar) {
  OpenConnected();
  AddContact("Somebody", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  ASSERT_FALSE(GridDNs().empty());
  Trigger("Action_LdapDisconnect");
  EXPECT_FALSE(Window().Connected());
  EXPECT_EQ(Window().Ldap(), nullptr);
  EXPECT_EQ(Tree().RootNode(), nullptr);
  EXPECT_EQ(Tree().topLevelItemCount(), 0);
  EXPECT_TRUE(GridDNs().empty());
  EXPECT_TRUE(Window().StatusText().isEmpty());
  EXPECT_EQ(Window().Storage().GetStorage(), nullptr);
  EXPECT_EQ(Window().Storage().SidCache(), nullptr);
  EXPECT_FALSE(Window().ui().Action_LdapDisconnect->isEnabled());
  EXPECT_FALSE(Window().ui().Action_Refresh->isEnabled());
  EXPECT_EQ(Window().History().Count(), 0);
}

TEST_F(MainWindowDcTest, AutoConnectConnectsShortlyAfterTheWindowShows) {
  TestConfig config;
  config.autoConnect = true;
  WriteConfig(config);
  OpenWindow();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Window().Connected(); }, 60000));
  EXPECT_EQ(Tree().RootNode() ? Tree().RootNode()->DistinguishedName() : "", dc.baseDn);
}

}  // namespace
}  // namespace quarn::test
