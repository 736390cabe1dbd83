// The new-object wizard against the test domain controller: each kind of
// object created through the real frames and read back, names that need
// escaping, and refused requests that leave nothing behind.
#include "app/newobject/uvisnewobject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "app/dialogs/uOmniselect.h"
#include "app/newobject/ufrmnewcomputer.h"
#include "app/newobject/ufrmnewcontact.h"
#include "app/newobject/ufrmnewgroup.h"
#include "app/newobject/ufrmnewou.h"
#include "app/newobject/ufrmnewsharedfolder.h"
#include "app/newobject/ufrmnewuser.h"
#include "components/kiv.ui.grid.h"
#include "directory/ldap/dn.h"
#include "directory/permissions/accidental_deletion.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/guid.h"
#include "directory/security/sid.h"
#include "tests/support/clipped_texts.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tab_stops.h"
#include "ui_uOmniselect.h"
#include "ui_ufrmnewcomputer.h"
#include "ui_ufrmnewcontact.h"
#include "ui_ufrmnewgroup.h"
#include "ui_ufrmnewou.h"
#include "ui_ufrmnewsharedfolder.h"
#include "ui_ufrmnewuser.h"
#include "ui_uvisnewobject.h"

namespace quarn::test {
namespace {

class NewObjectDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenConnected();
    boxes_ = std::make_unique<ScriptedConsoleUi>();
    tag_ = QString::number(QRandomGenerator::global()->bounded(0x100000), 16);
  }

  void TearDown() override {
    wizard_.reset();
    boxes_.reset();
    MainWindowFixture::TearDown();
  }

  template <typename Frame>
  Frame& Open(TNewObjectKind kind) {
    wizard_ = std::make_unique<TVisNewObject>(&Window(), kind, ouDN, Window().DefaultDN());
    wizard_->PageCount = TVisNewObject::PagesOf(kind);
    wizard_->Ldap = Window().Ldap();
    wizard_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard_.get()));
    return *qobject_cast<Frame*>(wizard_->Frame());
  }

  QPushButton& Next() { return *wizard_->ui().Btn_Next; }
  bool Accepted() const { return wizard_->result() == QDialog::Accepted; }
  void Shot(const char* name) { MainWindowFixture::Shot(*wizard_, name); }

  static void Type(QLineEdit& edit, const QString& text) {
    edit.clear();
    QTest::keyClicks(&edit, text);
  }

  // Types the user's first name (the last name is the test's tag), logon
  // name and password on the first two pages, and goes on to the summary.
  void FillUser(Ui::TFrmNewUser& ui, const QString& firstName, const QString& logon,
                const QString& password) {
    Type(*ui.Edit_FirstName, firstName);
    Type(*ui.Edit_LastName, tag_);
    Type(*ui.Edit_UserLogon, logon);
    Next().click();
    Type(*ui.Edit_Password, password);
    Type(*ui.Edit_Confirm, password);
    Next().click();
  }

  // Opens the user wizard and fills it up to the summary for a user who
  // cannot change the password; the logon name is the first name in lower
  // case with the test's tag.
  Ui::TFrmNewUser& OpenUserWhoCannotChangePassword(const QString& firstName) {
    auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
    FillUser(ui, firstName, firstName.toLower() + tag_, "Abc12345!x");
    wizard_->ui().Btn_Back->click();
    ui.CheckBox_CannotChangePassword->setChecked(true);
    Next().click();
    return ui;
  }

  // Answers the next object picker by choosing `dn`; `beforeOk` runs just
  // before OK.
  void ChooseInPicker(
      const std::string& dn, std::function<void()> beforeOk = [] {}) {
    Modals().Then([dn, beforeOk](QWidget& modal) {
      auto* picker = qobject_cast<TVisOmniselect*>(&modal);
      ASSERT_NE(picker, nullptr);
      TKivGrid& grid = *picker->ui().KivGrid_Items;
      const std::vector<TKivNode*> rows = grid.GetNodesBy("distinguishedName", dn);
      ASSERT_FALSE(rows.empty()) << dn << " is not offered";
      grid.selectionModel()->setCurrentIndex(grid.IndexOf(rows.front()),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      beforeOk();
      picker->ui().Button_OK->click();
    });
  }

  std::string Read(const std::string& dn, const char* attribute) {
    TLdapAttribute* found = Admin().SearchObject(dn, "", attribute);
    return found && found->Count() > 0 ? found->GetReadable(0) : std::string();
  }
  std::vector<std::string> ReadAll(const std::string& dn, const char* attribute) {
    TLdapAttribute* found = Admin().SearchObject(dn, "", attribute);
    return found ? found->GetAllReadable() : std::vector<std::string>();
  }
  bool Exists(const std::string& dn) { return Admin().SearchObject(dn, "", std::vector<std::string>{"cn"}); }

  std::unique_ptr<TVisNewObject> wizard_;
  std::unique_ptr<ScriptedConsoleUi> boxes_;
  QString tag_;
};

using Strings = std::vector<std::string>;

TEST_F(NewObjectDcTest, UserPagesBuildTheEntryAndTheAccountIsEnabled) {
  auto& frame = Open<TFrmNewUser>(TNewObjectKind::nokUser);
  auto& ui = frame.ui();
  EXPECT_EQ(wizard_->windowTitle(), "New object - User");
  EXPECT_EQ(ui.KivSearchEdit_UserLogonDomain->currentText().toStdString(), "@" + dc.domain);
  EXPECT_EQ(ui.Edit_nETBIOSDomain->text().toStdString(), dc.netbios + "\\");
  Type(*ui.Edit_FirstName, "John");
  Type(*ui.Edit_Initials, "Q");
  Type(*ui.Edit_LastName, "Doe, Jr");
  EXPECT_EQ(ui.Edit_FullName->text(), "John Q. Doe, Jr");
  ui.Edit_Initials->clear();
  QTest::keyClicks(ui.Edit_LastName, "x");
  EXPECT_EQ(ui.Edit_FullName->text(), "John Doe, Jrx");
  Type(*ui.Edit_UserLogon, "jdoe" + tag_);
  EXPECT_EQ(ui.Edit_nETBIOSName->text(), ("JDOE" + tag_).toUpper());
  Type(*ui.Edit_FullName, "   ");
  EXPECT_FALSE(Next().isEnabled()) << "a full name of blanks";
  Type(*ui.Edit_FullName, "Doe, John " + tag_);
  ASSERT_TRUE(Next().isEnabled());
  EXPECT_FALSE(wizard_->ui().Btn_Back->isEnabled());
  Shot("newuser_page0");
  Next().click();
  EXPECT_TRUE(ui.Panel_Page1->isVisible());
  Type(*ui.Edit_Password, "Abc12345!x");
  Type(*ui.Edit_Confirm, "Abc1");
  EXPECT_EQ(ui.Edit_Confirm->palette().color(QPalette::Text), QColor(Qt::red));
  Type(*ui.Edit_Confirm, "Abc12345!x");
  EXPECT_NE(ui.Edit_Confirm->palette().color(QPalette::Text), QColor(Qt::red));
  ASSERT_TRUE(ui.CheckBox_MustChangePassword->isChecked());
  ui.CheckBox_CannotChangePassword->setChecked(true);
  EXPECT_FALSE(ui.CheckBox_MustChangePassword->isChecked());
  ui.CheckBox_PasswordNeverExpires->setChecked(true);
  Shot("newuser_page1");
  Next().click();
  EXPECT_EQ(Next().text(), "OK");
  EXPECT_EQ(ui.ListBox_Resume->toPlainText(),
            "Full name : Doe, John " + tag_ + "\nUser logon name : jdoe" + tag_ +
                "\nThe user cannot change his password.\nThe Password never expires.");
  Shot("newuser_page2");
  Next().click();
  ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.front().text);

  const std::string dn = "CN=" + LdapEscapeDnValue("Doe, John " + tag_.toStdString()) + "," + ouDN;
  EXPECT_EQ(ReadAll(dn, "objectClass"), (Strings{"top", "person", "organizationalPerson", "user"}));
  EXPECT_EQ(Read(dn, "displayName"), "Doe, John " + tag_.toStdString());
  EXPECT_EQ(Read(dn, "userPrincipalName"), "jdoe" + tag_.toStdString() + "@" + dc.domain);
  EXPECT_EQ(std::stoul(Read(dn, "userAccountControl")) & 0x10002, 0x10000u) << "enabled, never expires";
  // The password works: the new user can bind.
  auto self = ConnectAs(dc, dn, "Abc12345!x");
  ASSERT_TRUE(self);
  TSecurityDescriptor sd;
  ASSERT_EQ(ReadSecurityDescriptor(Admin(), dn, sd), TSdRead::sdrOk);
  EXPECT_TRUE(ChangePasswordEntries(sd, TSecAceType::satObjectAccessDenied));
}

// The wizard keeps its designed width where the frame fits it: captions
// that wrap get the lines they need, and one that cannot wrap widens it.
TEST_F(NewObjectDcTest, EveryPageShowsItsCaptionsWhole) {
  for (TNewObjectKind kind : {TNewObjectKind::nokGroup, TNewObjectKind::nokOU, TNewObjectKind::nokComputer,
                              TNewObjectKind::nokContact, TNewObjectKind::nokSharedFolder}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Open<QWidget>(kind);
    EXPECT_EQ(ClippedTexts(*wizard_), Strings{});
    EXPECT_GE(wizard_->width(), 424);
  }
  auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
  EXPECT_EQ(wizard_->width(), 424);
  Type(*ui.Edit_FirstName, "John");
  Type(*ui.Edit_UserLogon, "jdoe" + tag_);
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(ClippedTexts(*wizard_), Strings{});
    if (page < 2) Next().click();
  }
}

// The wizard opens in the frame's first field, and Tab goes through the
// frame's fields before the buttons (OK and Next are off until a name is typed).
TEST_F(NewObjectDcTest, FocusOpensInTheFirstFieldAndTabEndsOnTheButtons) {
  const struct {
    TNewObjectKind kind;
    Strings stops;
  } cases[] = {
      {TNewObjectKind::nokUser,
       {"Edit_DN", "Edit_FirstName", "Edit_Initials", "Edit_LastName", "Edit_FullName", "Edit_UserLogon",
        "KivSearchEdit_UserLogonDomain", "Edit_nETBIOSDomain", "Edit_nETBIOSName", "Btn_Cancel"}},
      {TNewObjectKind::nokGroup,
       {"Edit_DN", "Edit_Name", "Edit_nETBIOSName", "RadioBtn_Local", "RadioBtn_Global", "RadioBtn_Universal",
        "RadioBtn_Security", "RadioBtn_Distribution", "Btn_Cancel"}},
      {TNewObjectKind::nokOU, {"Edit_DN", "Edit_Name", "CheckBox_Protected", "Btn_Cancel"}},
      {TNewObjectKind::nokComputer,
       {"Edit_DN", "Edit_ComputerName", "Edit_ComputerName2000", "Edit_UserOrGroup",
        "BitBtn_ChangeUserOrGroup", "CheckBox_AssignComputer", "Btn_Cancel"}},
      {TNewObjectKind::nokContact,
       {"Edit_DN", "Edit_FirstName", "Edit_Initial", "Edit_LastName", "Edit_FullName", "Edit_DisplayName",
        "Btn_Cancel"}},
      {TNewObjectKind::nokSharedFolder, {"Edit_DN", "Edit_Name", "Edit_Path", "Btn_Cancel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Open<QWidget>(c.kind);
    ASSERT_NE(wizard_->focusWidget(), nullptr);
    EXPECT_EQ(wizard_->focusWidget()->objectName().toStdString(), c.stops[1]);
    EXPECT_EQ(TabStops(*wizard_), c.stops);
  }
}

// The user's wizard by keys alone: Enter goes to the next page, whose first
// field takes what is typed next, Back by Space returns to the first field
// of the page before, and Enter on the summary creates the user.
TEST_F(NewObjectDcTest, TheUserPagesAreTypedIntoAfterEachEnter) {
  auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
  QApplication::setActiveWindow(wizard_.get());
  auto type = [this](const QString& text) {
    for (const QChar c : text) QTest::keyClick(wizard_->windowHandle(), c.toLatin1());
  };
  auto press = [this](Qt::Key key) { QTest::keyClick(wizard_->windowHandle(), key); };
  auto focused = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                       : std::string();
  };
  type("Keys");
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  type(tag_);
  ui.Edit_UserLogon->setFocus();
  type("keys" + tag_);
  const struct {
    Qt::Key key;
    int page;
    const char* focus;
  } steps[] = {{Qt::Key_Return, 1, "Edit_Password"},
               {Qt::Key_Return, 2, "Btn_Next"},
               {Qt::Key_Space, 1, "Edit_Password"},  // on Back
               {Qt::Key_Return, 2, "Btn_Next"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.focus);
    if (step.key == Qt::Key_Space) wizard_->ui().Btn_Back->setFocus();
    press(step.key);
    EXPECT_EQ(wizard_->Page, step.page);
    EXPECT_EQ(focused(), step.focus);
    if (step.page == 1 && ui.Edit_Password->text().isEmpty()) {
      type("Abc12345!k");
      press(Qt::Key_Tab);
      type("Abc12345!k");
      press(Qt::Key_Tab);
      press(Qt::Key_Space);  // the user need not change it: the test binds
    }
  }
  EXPECT_EQ(ui.Edit_Confirm->text(), ui.Edit_Password->text());
  EXPECT_FALSE(ui.CheckBox_MustChangePassword->isChecked());
  press(Qt::Key_Return);
  ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.front().text);
  const std::string dn = "CN=Keys " + tag_.toStdString() + "," + ouDN;
  EXPECT_EQ(Read(dn, "sAMAccountName"), ("KEYS" + tag_).toUpper().toStdString());
  EXPECT_TRUE(ConnectAs(dc, dn, "Abc12345!k"));
}

TEST_F(NewObjectDcTest, RefusedUsersLeaveNothingAndTheWizardOpen) {
  auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
  FillUser(ui, "Weak", "weak" + tag_, "a");
  Next().click();
  EXPECT_FALSE(Accepted());
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].title, "LDAP Error");
  EXPECT_TRUE(boxes_->shown[0].text.starts_with("Ldap Add failed : \"")) << boxes_->shown[0].text;
  EXPECT_TRUE(ui.Panel_Page2->isVisible());
  const std::string dn = "CN=Weak " + tag_.toStdString() + "," + ouDN;
  EXPECT_FALSE(Exists(dn));
  Shot("newuser_refused");

  // Back, a good password: created. The same name again: refused.
  wizard_->ui().Btn_Back->click();
  Type(*ui.Edit_Password, "Abc12345!x");
  Type(*ui.Edit_Confirm, "Abc12345!x");
  Next().click();
  Next().click();
  EXPECT_TRUE(Accepted());
  EXPECT_TRUE(Exists(dn));
  auto& again = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
  Type(*again.Edit_FirstName, "Weak");
  Type(*again.Edit_LastName, tag_);
  Type(*again.Edit_UserLogon, "other" + tag_);
  Next().click();
  Next().click();
  Next().click();
  EXPECT_FALSE(Accepted());
  EXPECT_EQ(boxes_->shown.size(), 2u);
}

TEST_F(NewObjectDcTest, GroupTypesFollowScopeAndKind) {
  struct Case {
    const char* scope;
    bool security;
    const char* groupType;
  };
  const Case cases[] = {{"RadioBtn_Global", true, "-2147483646"},
                        {"RadioBtn_Local", true, "-2147483644"},
                        {"RadioBtn_Universal", true, "-2147483640"},
                        {"RadioBtn_Universal", false, "8"}};
  int n = 0;
  for (const Case& c : cases) {
    auto& ui = Open<TFrmNewGroup>(TNewObjectKind::nokGroup).ui();
    EXPECT_FALSE(Next().isEnabled());
    const QString name = "G+" + tag_ + "-" + QString::number(++n);
    Type(*ui.Edit_Name, name);
    EXPECT_EQ(ui.Edit_nETBIOSName->text(), name);
    Type(*ui.Edit_nETBIOSName, "g" + tag_ + QString::number(n));
    wizard_->findChild<QRadioButton*>(c.scope)->setChecked(true);
    (c.security ? ui.RadioBtn_Security : ui.RadioBtn_Distribution)->setChecked(true);
    if (n == 1) Shot("newgroup");
    Next().click();
    ASSERT_TRUE(Accepted()) << c.scope;
    const std::string dn = "CN=" + LdapEscapeDnValue(name.toStdString()) + "," + ouDN;
    EXPECT_EQ(Read(dn, "groupType"), c.groupType) << c.scope;
    EXPECT_EQ(ReadAll(dn, "objectClass"), (Strings{"top", "group"}));
  }
}

// Declined at the parent question, the protection is not made, but the unit
// is: the wizard closes with the unit as created and says what it lacks.
TEST_F(NewObjectDcTest, ProtectedOuAsksForTheParentAndDeniesDeletion) {
  auto& ui = Open<TFrmNewOU>(TNewObjectKind::nokOU).ui();
  Type(*ui.Edit_Name, "Declined " + tag_);
  Shot("newou");
  boxes_->answers = {TModalResult::mrNo, TModalResult::mrOk};
  Next().click();
  ASSERT_TRUE(Accepted()) << "the unit is made: the wizard closes";
  const std::string declined = "OU=Declined " + tag_.toStdString() + "," + ouDN;
  EXPECT_EQ(wizard_->CreatedDN, declined);
  ASSERT_EQ(boxes_->shown.size(), 2u);
  EXPECT_EQ(boxes_->shown[0].title, "Confimation");
  EXPECT_EQ(boxes_->shown[1].title, "Warning");
  EXPECT_EQ(boxes_->shown[1].text,
            "The organizational unit \"Declined " + tag_.toStdString() +
                "\" was created, but it is not protected from accidental deletion. It can be "
                "protected on the Object tab of its properties.");
  TSecurityDescriptor declinedSd;
  ASSERT_EQ(ReadSecurityDescriptor(Admin(), declined, declinedSd), TSdRead::sdrOk);
  EXPECT_LT(FindEveryoneDeny(declinedSd, kProtectObjectMask), 0);

  boxes_->shown.clear();
  auto& kept = Open<TFrmNewOU>(TNewObjectKind::nokOU).ui();
  Type(*kept.Edit_Name, "#Kept, " + tag_);
  boxes_->answers = {TModalResult::mrYes};
  Next().click();
  ASSERT_TRUE(Accepted());
  ASSERT_EQ(boxes_->shown.size(), 1u) << "no warning for a protected unit";
  EXPECT_EQ(boxes_->shown[0].title, "Confimation");
  const std::string dn = "OU=" + LdapEscapeDnValue("#Kept, " + tag_.toStdString()) + "," + ouDN;
  TSecurityDescriptor sd;
  ASSERT_EQ(ReadSecurityDescriptor(Admin(), dn, sd), TSdRead::sdrOk);
  EXPECT_GE(SecDescFindAce(sd, TSecAceType::satAccessDenied, KnownRawSid(TWellKnownSid::wksWorld),
                           kProtectObjectMask, nullptr, 0, nullptr),
            0);
  // Unprotected again so that the test's OU can be removed.
  ASSERT_TRUE(ProtectAgainstAccidentalDeletion(Admin(), dn, Window().DefaultDN(), sd, false));
  ASSERT_TRUE(WriteSecurityDescriptor(Admin(), dn, sd));
}

TEST_F(NewObjectDcTest, ComputerAccountsGetTheirPasswordAndJoinRights) {
  auto& frame = Open<TFrmNewComputer>(TNewObjectKind::nokComputer);
  auto& ui = frame.ui();
  EXPECT_TRUE(wizard_->ui().Btn_Cancel->isDefault());
  Type(*ui.Edit_ComputerName, "pc" + tag_);
  EXPECT_EQ(ui.Edit_ComputerName2000->text(), ("PC" + tag_).toUpper());
  EXPECT_TRUE(wizard_->ui().Btn_Next->isDefault());
  ui.CheckBox_AssignComputer->setChecked(true);
  Shot("newcomputer");
  Next().click();
  ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.front().text);
  const std::string dn = "CN=pc" + tag_.toStdString() + "," + ouDN;
  EXPECT_EQ(Read(dn, "sAMAccountName"), ("PC" + tag_).toUpper().toStdString() + "$");
  EXPECT_EQ(Read(dn, "userAccountControl"), "4128");
  EXPECT_EQ(ReadAll(dn, "objectClass"),
            (Strings{"top", "person", "organizationalPerson", "user", "computer"}));
  EXPECT_TRUE(ConnectAs(dc, dn, ("pc" + tag_).toLower().toStdString())) << "the pre-Windows 2000 password";

  const std::string password = TFrmNewComputer::RandomPassword();
  EXPECT_EQ(password.size(), 16u);
  EXPECT_NE(password, TFrmNewComputer::RandomPassword());
}

// A password whose confirmation differs goes no further than its page,
// whether the pages are walked for the first time or the password is changed
// after a visit to the summary: the box says why, the pages keep what was
// typed and nothing is created. Typed again alike, the user is created once,
// with the password confirmed.
TEST_F(NewObjectDcTest, AnUnconfirmedPasswordCreatesNoUserUntilTypedAgainAlike) {
  auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
  const QString logon = "conf" + tag_;
  const std::string dn = "CN=Confirmed " + tag_.toStdString() + "," + ouDN;
  const auto refused = [&](const char* password, const char* confirm) {
    SCOPED_TRACE(confirm);
    Type(*ui.Edit_Password, password);
    Type(*ui.Edit_Confirm, confirm);
    boxes_->shown.clear();
    Next().click();
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_EQ(boxes_->shown[0].text, "The New and Confirm passwords must match. Please re-type them.");
    EXPECT_TRUE(ui.Panel_Page1->isVisible());
    EXPECT_TRUE(wizard_->isVisible());
    EXPECT_EQ(ui.Edit_Password->text(), password);
    EXPECT_EQ(ui.Edit_Confirm->text(), confirm);
    EXPECT_EQ(ui.Edit_UserLogon->text(), logon);
    EXPECT_FALSE(Exists(dn));
  };
  Type(*ui.Edit_FirstName, "Confirmed");
  Type(*ui.Edit_LastName, tag_);
  Type(*ui.Edit_UserLogon, logon);
  Next().click();
  ui.CheckBox_MustChangePassword->setChecked(false);  // the test binds with it
  refused("Abc12345!x", "Abc12345!y");
  Shot("newuser_unconfirmed");
  Type(*ui.Edit_Confirm, "Abc12345!x");
  Next().click();
  ASSERT_TRUE(ui.Panel_Page2->isVisible());
  wizard_->ui().Btn_Back->click();
  refused("Abc12345!z", "Abc12345!x");

  Type(*ui.Edit_Confirm, "Abc12345!z");
  Next().click();
  Next().click();
  ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.back().text);
  ASSERT_TRUE(Admin().Search(ouDN, true, "(sAMAccountName=" + logon.toUpper().toStdString() + ")",
                             std::vector<std::string>{"cn"}));
  ASSERT_EQ(Admin().SearchResult.Count(), 1);
  EXPECT_EQ(Admin().SearchResult.Items(0).ObjectName, dn);
  EXPECT_NE(ConnectAs(dc, dn, "Abc12345!z"), nullptr);
}

// A connection that is neither encrypted nor sealed never carries a new
// account's password: the wizard says so and stays open, nothing is created;
// over a protected connection the retry creates the account with that
// password. An account without a password goes over any connection.
TEST_F(NewObjectDcTest, APasswordIsNotSentOverAnUnprotectedConnection) {
  struct Case {
    const char* kind;
    bool withPassword;
    // Opens the wizard and fills it up to the step that adds; the new DN
    // and the password it gives, if any.
    std::function<std::pair<std::string, std::string>()> fill;
  };
  const std::string tag = tag_.toStdString();
  const auto user = [&](const char* name, const QString& password) {
    auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
    Type(*ui.Edit_FirstName, name);
    Type(*ui.Edit_LastName, tag_);
    Type(*ui.Edit_UserLogon, name + tag_);
    Next().click();
    Type(*ui.Edit_Password, password);
    Type(*ui.Edit_Confirm, password);
    ui.CheckBox_MustChangePassword->setChecked(false);
    Next().click();
    return std::pair{"CN=" + std::string(name) + " " + tag + "," + ouDN, password.toStdString()};
  };
  const Case cases[] = {
      {"user with a password", true, [&] { return user("Clear", "Abc12345!x"); }},
      {"user without a password", false, [&] { return user("Nopw", ""); }},
      {"computer", true,
       [&] {
         auto& ui = Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui();
         Type(*ui.Edit_ComputerName, "cpc" + tag_);
         ui.CheckBox_AssignComputer->setChecked(true);
         return std::pair{"CN=cpc" + tag + "," + ouDN, "cpc" + tag};
       }},
  };
  const std::unique_ptr<TLdapClient> plain = ConnectAdmin(dc);
  ASSERT_NE(plain, nullptr);
  plain->Settings().AllowUnsafePasswordBind = false;
  ASSERT_EQ(plain->Transmission(), lctPlain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto [dn, password] = c.fill();
    wizard_->Ldap = plain.get();
    boxes_->shown.clear();
    Next().click();
    if (!c.withPassword) {
      EXPECT_TRUE(Accepted());
      EXPECT_TRUE(Exists(dn));
      continue;
    }
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_EQ(boxes_->shown[0].title, "LDAP Error");
    EXPECT_EQ(boxes_->shown[0].text,
              "The connection is neither encrypted nor sealed: the password is not sent. Connect with TLS or "
              "Kerberos to set a password.");
    EXPECT_FALSE(Accepted());
    EXPECT_TRUE(wizard_->isVisible());
    EXPECT_FALSE(Exists(dn));

    wizard_->Ldap = Window().Ldap();  // over TLS
    Next().click();
    EXPECT_TRUE(Accepted()) << boxes_->shown.back().text;
    EXPECT_EQ(boxes_->shown.size(), 1u);
    EXPECT_NE(ConnectAs(dc, dn, password), nullptr);
    wizard_.reset();
  }
}

TEST_F(NewObjectDcTest, ContactNamesAreFilledAndEscaped) {
  auto& ui = Open<TFrmNewContact>(TNewObjectKind::nokContact).ui();
  Type(*ui.Edit_FirstName, "ann");
  Type(*ui.Edit_LastName, "smith<" + tag_ + ">");
  EXPECT_EQ(ui.Edit_Initial->text(), "AS");
  EXPECT_EQ(ui.Edit_FullName->text(), "ann AS. smith<" + tag_ + ">");
  EXPECT_EQ(ui.Edit_DisplayName->text(), "ann smith<" + tag_ + ">");
  Shot("newcontact");
  Next().click();
  ASSERT_TRUE(Accepted());
  const std::string dn = "CN=" + LdapEscapeDnValue("ann AS. smith<" + tag_.toStdString() + ">") + "," + ouDN;
  EXPECT_EQ(Read(dn, "initials"), "AS");
  EXPECT_EQ(Read(dn, "sn"), "smith<" + tag_.toStdString() + ">");
  EXPECT_EQ(ReadAll(dn, "objectClass"), (Strings{"top", "person", "organizationalPerson", "contact"}));
}

// A contact's initials are the first letters of its names in upper case,
// whole and beyond ASCII too: a letter outside the basic plane is not cut in
// half into a character the directory stores as "?".
TEST_F(NewObjectDcTest, ContactInitialsAreWholeUpperCaseLetters) {
  const struct {
    const char* first;
    const char* last;
    const char* initials;
  } cases[] = {
      {"émile", "øre", "ÉØ"},
      {"\U0002000Bka", "zola", "\U0002000BZ"},
      {"", "\U0001D41Aend", "\U0001D41A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initials);
    auto& ui = Open<TFrmNewContact>(TNewObjectKind::nokContact).ui();
    ui.Edit_FirstName->setText(QString::fromUtf8(c.first));
    ui.Edit_LastName->setText(QString::fromUtf8(c.last));
    QTest::keyClicks(ui.Edit_LastName, tag_);  // the last keys typed
    EXPECT_EQ(ui.Edit_Initial->text(), QString::fromUtf8(c.initials));
    Next().click();
    ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.back().text);
    const std::string dn = "CN=" + LdapEscapeDnValue(Utf8(ui.Edit_FullName->text())) + "," + ouDN;
    EXPECT_EQ(Read(dn, "initials"), c.initials);
    EXPECT_EQ(Read(dn, "name"), Utf8(ui.Edit_FullName->text()));
    wizard_.reset();
  }
}

// Every wizard names its object exactly as typed: blanks around the name,
// the characters a DN escapes, text beyond ASCII and a name of the longest
// length the field takes. A name of blanks alone is refused before anything
// is sent.
TEST_F(NewObjectDcTest, EachWizardCreatesTheNameAsTypedAndRefusesANameOfBlanks) {
  const std::string tag = tag_.toStdString();
  const std::string longest = "#" + std::string(53, 'x') + ",;=+\"<>\\" + tag.substr(0, 2);
  struct Case {
    TNewObjectKind kind;
    const char* field;
    const char* type;
    std::string name;
    std::vector<std::pair<const char*, std::string>> others;  // fields filled first
  };
  const Case cases[] = {
      {TNewObjectKind::nokGroup, "Edit_Name", "CN", " #lead, a=b+c;\"q\"\\ " + tag, {}},
      {TNewObjectKind::nokGroup, "Edit_Name", "CN", longest, {}},
      {TNewObjectKind::nokOU, "Edit_Name", "OU", "OU=x,DC=y " + tag, {}},
      {TNewObjectKind::nokComputer, "Edit_ComputerName", "CN", "é日😀<x> " + tag, {}},
      {TNewObjectKind::nokContact, "Edit_FullName", "CN", "  padded " + tag + "  ", {}},
      {TNewObjectKind::nokSharedFolder,
       "Edit_Name",
       "CN",
       "why? mid#hash *(x)\\ " + tag,
       {{"Edit_Path", "\\\\server\\share"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open<TFrmNewObject>(c.kind);
    auto* name = wizard_->findChild<QLineEdit*>(c.field);
    ASSERT_NE(name, nullptr);
    for (const auto& [field, text] : c.others) wizard_->findChild<QLineEdit*>(field)->setText(text.c_str());
    // The account name follows the name as typed: it is given a valid one.
    const auto typeName = [&](const QString& text) {
      name->setText(text);
      for (const char* account : {"Edit_nETBIOSName", "Edit_ComputerName2000"})
        if (auto* edit = wizard_->findChild<QLineEdit*>(account))
          edit->setText("N" + tag_ + QString::number(&c - cases));
    };
    typeName("   ");
    EXPECT_FALSE(Next().isEnabled()) << "a name of blanks";
    const QString typed = QString::fromStdString(c.name);
    if (c.name == longest) {
      typeName(typed + "y");
      EXPECT_EQ(name->text(), typed) << "the field takes no more than the directory";
    }
    typeName(typed);
    if (auto* protect = wizard_->findChild<QCheckBox*>("CheckBox_Protected")) protect->setChecked(false);
    ASSERT_TRUE(Next().isEnabled());
    Next().click();
    ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.back().text);
    EXPECT_EQ(Read(std::string(c.type) + "=" + LdapEscapeDnValue(c.name) + "," + ouDN, "name"), c.name);
    wizard_.reset();
  }
  EXPECT_TRUE(boxes_->shown.empty());
}

// Blanks at the ends of a logon or pre-Windows 2000 name (pasted with it)
// are no part of the account's name: the account is named, and logs on,
// without them. The object's own name keeps them, as typed.
TEST_F(NewObjectDcTest, AccountNamesGoWithoutTheBlanksAtTheirEnds) {
  const std::string tag = tag_.toStdString();
  const std::string upperTag = tag_.toUpper().toStdString();
  struct Case {
    const char* kind;
    std::function<std::string()> fill;  // opens and fills the wizard; the new DN
    std::string account;                // sAMAccountName
    std::string principal;              // userPrincipalName, if any
    std::string password;               // the account logs on with it, if any
  };
  const Case cases[] = {
      {"user",
       [&] {
         auto& ui = Open<TFrmNewUser>(TNewObjectKind::nokUser).ui();
         Type(*ui.Edit_FirstName, "Blank");
         Type(*ui.Edit_LastName, tag_);
         Type(*ui.Edit_UserLogon, "  blank" + tag_ + " ");
         EXPECT_EQ(ui.Edit_nETBIOSName->text().toStdString(), "BLANK" + upperTag);
         Next().click();
         Type(*ui.Edit_Password, "Abc12345!x");
         Type(*ui.Edit_Confirm, "Abc12345!x");
         ui.CheckBox_MustChangePassword->setChecked(false);
         Next().click();
         EXPECT_EQ(ui.ListBox_Resume->toPlainText().split('\n').value(1), "User logon name : blank" + tag_);
         return "CN=Blank " + tag + "," + ouDN;
       },
       "BLANK" + upperTag, "blank" + tag + "@" + dc.domain, "Abc12345!x"},
      {"group, the pre-Windows 2000 name typed",
       [&] {
         auto& ui = Open<TFrmNewGroup>(TNewObjectKind::nokGroup).ui();
         Type(*ui.Edit_Name, " team" + tag_ + " ");
         EXPECT_EQ(ui.Edit_nETBIOSName->text(), "team" + tag_);
         Type(*ui.Edit_nETBIOSName, " g" + tag_ + "  ");
         return "CN=" + LdapEscapeDnValue(" team" + tag + " ") + "," + ouDN;
       },
       "g" + tag, "", ""},
      {"computer",
       [&] {
         auto& ui = Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui();
         Type(*ui.Edit_ComputerName, "bpc" + tag_ + " ");
         ui.CheckBox_AssignComputer->setChecked(true);
         return "CN=" + LdapEscapeDnValue("bpc" + tag + " ") + "," + ouDN;
       },
       "BPC" + upperTag + "$", "", "bpc" + tag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string dn = c.fill();
    Next().click();
    ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.back().text);
    EXPECT_EQ(Read(dn, "sAMAccountName"), c.account);
    EXPECT_EQ(Read(dn, "userPrincipalName"), c.principal);
    EXPECT_TRUE(c.password.empty() || ConnectAs(dc, dn, c.password)) << "no logon with " << c.password;
    wizard_.reset();
  }
}

TEST_F(NewObjectDcTest, SharedFolderNeedsAServerPath) {
  auto& ui = Open<TFrmNewSharedFolder>(TNewObjectKind::nokSharedFolder).ui();
  Type(*ui.Edit_Name, "Share " + tag_);
  Type(*ui.Edit_Path, "\\server\\share");
  EXPECT_FALSE(Next().isEnabled());
  EXPECT_EQ(ui.Edit_Path->palette().color(QPalette::Text), QColor(Qt::red));
  Shot("newsharedfolder_bad");
  Type(*ui.Edit_Path, "\\\\server\\share");
  ASSERT_TRUE(Next().isEnabled());
  Next().click();
  ASSERT_TRUE(Accepted()) << (boxes_->shown.empty() ? "" : boxes_->shown.front().text);
  const std::string dn = "CN=Share " + tag_.toStdString() + "," + ouDN;
  EXPECT_EQ(Read(dn, "uNCName"), "\\\\server\\share");
}

// The connection lost when the wizard adds the object: the reason is shown,
// the wizard stays on its page with what was typed, and the retry once the
// controller answers again creates the object.
TEST_F(NewObjectDcTest, AConnectionLostAtTheAddKeepsTheWizardForARetry) {
  struct Case {
    const char* kind;
    // Opens the wizard and fills it up to the step that adds; the new DN.
    std::function<std::string()> fill;
  };
  std::string tag = tag_.toStdString();
  const Case cases[] = {
      {"user",
       [&] {
         FillUser(Open<TFrmNewUser>(TNewObjectKind::nokUser).ui(), "Lost", "lost" + tag_, "Abc12345!x");
         return "CN=Lost " + tag + "," + ouDN;
       }},
      {"group",
       [&] {
         Type(*Open<TFrmNewGroup>(TNewObjectKind::nokGroup).ui().Edit_Name, "lostg" + tag_);
         return "CN=lostg" + tag + "," + ouDN;
       }},
      {"ou",
       [&] {
         auto& ui = Open<TFrmNewOU>(TNewObjectKind::nokOU).ui();
         Type(*ui.Edit_Name, "lostou" + tag_);
         ui.CheckBox_Protected->setChecked(false);
         return "OU=lostou" + tag + "," + ouDN;
       }},
      {"computer",
       [&] {
         Type(*Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui().Edit_ComputerName, "lpc" + tag_);
         return "CN=lpc" + tag + "," + ouDN;
       }},
      {"contact",
       [&] {
         auto& ui = Open<TFrmNewContact>(TNewObjectKind::nokContact).ui();
         Type(*ui.Edit_FirstName, "lostc" + tag_);
         return "CN=" + LdapEscapeDnValue(ui.Edit_FullName->text().toStdString()) + "," + ouDN;
       }},
      {"shared folder",
       [&] {
         auto& ui = Open<TFrmNewSharedFolder>(TNewObjectKind::nokSharedFolder).ui();
         Type(*ui.Edit_Name, "lostsf" + tag_);
         Type(*ui.Edit_Path, "\\\\server\\share");
         return "CN=lostsf" + tag + "," + ouDN;
       }},
  };
  // The connection lost for good (nothing is added), or cut after the
  // controller added the entry and before its answer (the retry goes on
  // from the entry without adding it again).
  for (const bool answerLost : {false, true}) {
    if (answerLost) {  // names of their own
      tag_ += "a";
      tag = tag_.toStdString();
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + (answerLost ? ", answer lost" : ", lost for good"));
      test::DroppableConnection<TLdapClient> connection(dc);
      ASSERT_NE(connection.client(), nullptr);
      const std::string dn = c.fill();
      wizard_->Ldap = connection.client();
      QWidget* page = wizard_->Frame();
      boxes_->shown.clear();

      if (answerLost)
        connection.CutBeforeAnswerToOperation(LDAP_ASN1_ADD_REQUEST);
      else
        connection.Drop();
      ASSERT_TRUE(Next().isEnabled());
      Next().click();
      ASSERT_EQ(boxes_->shown.size(), 1u);
      if (answerLost)
        EXPECT_TRUE(boxes_->shown[0].text.find("the change may or may not have been made") !=
                    std::string::npos)
            << boxes_->shown[0].text;
      else
        EXPECT_TRUE(test::SaysConnectionLost(boxes_->shown[0]));
      EXPECT_FALSE(Accepted());
      EXPECT_TRUE(wizard_->isVisible());
      EXPECT_EQ(wizard_->Frame(), page);
      EXPECT_EQ(Exists(dn), answerLost);

      if (!answerLost) connection.Restore();
      Next().click();
      EXPECT_TRUE(Accepted()) << boxes_->shown.back().text;
      EXPECT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;
      EXPECT_TRUE(Exists(dn)) << dn;
      wizard_.reset();
    }
  }
}

// Once the object exists, the wizard shows what it was added with: those
// fields take no more typing and the password is no longer held, while the
// step still to do can be changed or given up. OK then finishes on the
// object as it was created, instead of closing as if what was typed since
// had been made.
TEST_F(NewObjectDcTest, FieldsOfAnObjectAlreadyAddedNoLongerChange) {
  struct Case {
    const char* kind;
    // Opens and fills the wizard; the new DN, the field that named it and
    // the control of the step after the add (none: the add is the last).
    std::function<std::tuple<std::string, QLineEdit*, QWidget*>()> fill;
    int cutAnswerTo;  // the request whose answer is lost; 0: none is
  };
  const std::string tag = tag_.toStdString();
  const Case cases[] = {
      {"unit, the parent's protection's answer lost",
       [&] {
         auto& ui = Open<TFrmNewOU>(TNewObjectKind::nokOU).ui();
         Type(*ui.Edit_Name, "Made " + tag_);
         boxes_->answers = {TModalResult::mrYes, TModalResult::mrOk};
         return std::tuple{"OU=Made " + tag + "," + ouDN, ui.Edit_Name, ui.CheckBox_Protected};
       },
       LDAP_ASN1_MODIFY_REQUEST},
      {"group, the add's answer lost",
       [&] {
         auto& ui = Open<TFrmNewGroup>(TNewObjectKind::nokGroup).ui();
         Type(*ui.Edit_Name, "made" + tag_);
         return std::tuple{"CN=made" + tag + "," + ouDN, ui.Edit_Name, static_cast<QWidget*>(nullptr)};
       },
       LDAP_ASN1_ADD_REQUEST},
      {"user, the deny entries' answer lost",
       [&] {
         auto& ui = OpenUserWhoCannotChangePassword("Kept");
         return std::tuple{"CN=Kept " + tag + "," + ouDN, ui.Edit_FullName,
                           static_cast<QWidget*>(ui.CheckBox_CannotChangePassword)};
       },
       LDAP_ASN1_MODIFY_REQUEST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    test::DroppableConnection<TLdapClient> connection(dc);
    ASSERT_NE(connection.client(), nullptr);
    const auto [dn, name, laterStep] = c.fill();
    const QString typed = name->text();
    wizard_->Ldap = connection.client();
    if (c.cutAnswerTo) connection.CutBeforeAnswerToOperation(c.cutAnswerTo);
    boxes_->shown.clear();
    Next().click();
    ASSERT_FALSE(Accepted());
    ASSERT_TRUE(Exists(dn));

    EXPECT_FALSE(name->isEnabled());
    QTest::keyClicks(name, "x");
    EXPECT_EQ(name->text(), typed);
    for (auto* edit : wizard_->findChildren<QLineEdit*>())
      EXPECT_TRUE(edit->echoMode() != QLineEdit::Password || edit->text().isEmpty()) << "a password kept";
    EXPECT_TRUE(!laterStep || laterStep->isEnabled());
    Shot("newobject_added");

    // The later step given up, OK finishes.
    if (auto* box = qobject_cast<QCheckBox*>(laterStep)) box->setChecked(false);
    Next().click();
    ASSERT_TRUE(Accepted()) << boxes_->shown.back().text;
    EXPECT_EQ(Read(dn, "name"), typed.toStdString());
    wizard_.reset();
  }
}

// A descriptor write whose answer was lost may have been made: the retry
// reads the descriptor again and adds only what it still lacks, so the new
// user's deny entries and the computer's join rights are there once.
TEST_F(NewObjectDcTest, ARetryAfterALostDescriptorWriteAddsNoEntryTwice) {
  const TLdapAttribute* adminSid = Admin().SearchObject(dc.adminDn, "", "objectSid");
  ASSERT_TRUE(adminSid && adminSid->Count() == 1);
  const RawSid owner = adminSid->Values().front();
  const auto explicitEntries = [](const TSecurityDescriptor& sd, const RawSid& sid, const TGuid* right) {
    int count = 0;
    for (const TSecAce& ace : sd.dacl)
      if (!AceIsInherited(ace) && ace.sid == sid && (!right || ace.obj == *right)) ++count;
    return count;
  };
  const TGuid& changePassword = KnownAttributeUuid(TAdsKnownAttribute::kaUserChangePassword);
  struct Case {
    const char* kind;
    std::function<std::string()> fill;  // opens and fills the wizard; the new DN
    std::function<void(const TSecurityDescriptor&)> check;
  };
  const Case cases[] = {
      {"user who cannot change the password",
       [&] {
         OpenUserWhoCannotChangePassword("Twice");
         return "CN=Twice " + tag_.toStdString() + "," + ouDN;
       },
       [&](const TSecurityDescriptor& sd) {
         for (TWellKnownSid who : {TWellKnownSid::wksSelf, TWellKnownSid::wksWorld})
           EXPECT_EQ(explicitEntries(sd, KnownRawSid(who), &changePassword), 1);
         EXPECT_TRUE(ChangePasswordEntries(sd, TSecAceType::satObjectAccessDenied));
       }},
      {"computer with an owner",
       [&] {
         auto& ui = Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui();
         Type(*ui.Edit_ComputerName, "twice" + tag_);
         ChooseInPicker(dc.adminDn);
         ui.BitBtn_ChangeUserOrGroup->click();
         return "CN=twice" + tag_.toStdString() + "," + ouDN;
       },
       [&](const TSecurityDescriptor& sd) { EXPECT_EQ(explicitEntries(sd, owner, nullptr), 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    test::DroppableConnection<TLdapClient> connection(dc);
    ASSERT_NE(connection.client(), nullptr);
    const std::string dn = c.fill();
    wizard_->Ldap = connection.client();
    connection.CutBeforeAnswerToOperation(LDAP_ASN1_MODIFY_REQUEST);
    boxes_->shown.clear();
    Next().click();
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_NE(boxes_->shown[0].text.find("the change may or may not have been made"), std::string::npos)
        << boxes_->shown[0].text;
    ASSERT_FALSE(Accepted());

    Next().click();
    ASSERT_TRUE(Accepted()) << boxes_->shown.back().text;
    TSecurityDescriptor sd;
    ASSERT_EQ(ReadSecurityDescriptor(Admin(), dn, sd), TSdRead::sdrOk);
    c.check(sd);
    wizard_.reset();
  }
}

// A computer of the name typed is there already: the add is refused, also
// when its answer is lost. The entry found then is not taken for the one
// added, so the chosen owner is given no rights over somebody else's
// computer; the retry is refused as the first add was.
TEST_F(NewObjectDcTest, AnEntryThereBeforeIsNotTakenForTheOneAddedWhenTheAnswerIsLost) {
  const std::string dn = "CN=taken" + tag_.toStdString() + "," + ouDN;
  ASSERT_TRUE(
      Admin().Add(dn, Entry({{"objectClass", "computer"}, {"sAMAccountName", UniqueName("tk") + "$"}})))
      << Admin().ResultString();
  const auto ownerEntries = [&] {
    const TLdapAttribute* sid = Admin().SearchObject(dc.adminDn, "", "objectSid");
    TSecurityDescriptor sd;
    EXPECT_EQ(ReadSecurityDescriptor(Admin(), dn, sd), TSdRead::sdrOk);
    return std::count_if(sd.dacl.begin(), sd.dacl.end(), [&](const TSecAce& ace) {
      return !AceIsInherited(ace) && sid && ace.sid == sid->Values().front();
    });
  };
  ASSERT_EQ(ownerEntries(), 0);
  test::DroppableConnection<TLdapClient> connection(dc);
  ASSERT_NE(connection.client(), nullptr);
  auto& ui = Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui();
  Type(*ui.Edit_ComputerName, "taken" + tag_);
  ChooseInPicker(dc.adminDn);
  ui.BitBtn_ChangeUserOrGroup->click();
  wizard_->Ldap = connection.client();
  connection.CutBeforeAnswerToOperation(LDAP_ASN1_ADD_REQUEST);
  Next().click();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_TRUE(ui.Edit_ComputerName->isEnabled());
  EXPECT_TRUE(wizard_->CreatedDN.empty());

  Next().click();
  EXPECT_FALSE(Accepted());
  ASSERT_EQ(boxes_->shown.size(), 2u);
  EXPECT_NE(boxes_->shown[1].text.find("already exists"), std::string::npos) << boxes_->shown[1].text;
  EXPECT_EQ(ownerEntries(), 0);
}

// The user wizard reads the domain's NetBIOS name as it opens: a connection
// lost by then is said in a box, the wizard opens all the same with the
// name's field empty, and the user it creates once the controller answers
// again is in the directory.
TEST_F(NewObjectDcTest, AConnectionLostAsTheUserWizardOpensIsSaidAndTheWizardWorks) {
  test::DroppableConnection<TLdapClient> connection(dc);
  ASSERT_NE(connection.client(), nullptr);
  wizard_ = std::make_unique<TVisNewObject>(&Window(), TNewObjectKind::nokUser, ouDN, Window().DefaultDN());
  wizard_->PageCount = TVisNewObject::PagesOf(TNewObjectKind::nokUser);
  wizard_->Ldap = connection.client();
  connection.Drop();
  wizard_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard_.get()));
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_TRUE(test::SaysConnectionLost(boxes_->shown[0]));
  auto* frame = qobject_cast<TFrmNewUser*>(wizard_->Frame());
  ASSERT_NE(frame, nullptr);
  auto& ui = frame->ui();
  EXPECT_EQ(ui.KivSearchEdit_UserLogonDomain->currentText().toStdString(), "@" + dc.domain);
  EXPECT_TRUE(ui.Edit_nETBIOSDomain->text().isEmpty());
  Shot("newuser_connection_lost");

  connection.Restore();
  FillUser(ui, "Opened", "opened" + tag_, "Abc12345!x");
  Next().click();
  ASSERT_TRUE(Accepted()) << boxes_->shown.back().text;
  EXPECT_TRUE(Exists("CN=Opened " + tag_.toStdString() + "," + ouDN));
  wizard_.reset();
}

TEST_F(NewObjectDcTest, AConnectionLostWhileTheComputersOwnerIsReadKeepsTheWizard) {
  test::DroppableConnection<TLdapClient> connection(dc);
  ASSERT_NE(connection.client(), nullptr);
  auto& ui = Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui();
  wizard_->Ldap = connection.client();
  Type(*ui.Edit_ComputerName, "own" + tag_);
  ChooseInPicker(dc.adminDn, [&] { connection.Drop(); });
  ui.BitBtn_ChangeUserOrGroup->click();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_TRUE(test::SaysConnectionLost(boxes_->shown[0]));
  EXPECT_TRUE(ui.Edit_UserOrGroup->text().isEmpty());
  EXPECT_EQ(ui.Edit_ComputerName->text(), "own" + tag_);

  connection.Restore();
  ChooseInPicker(dc.adminDn);
  ui.BitBtn_ChangeUserOrGroup->click();
  EXPECT_EQ(ui.Edit_UserOrGroup->text().toStdString(), dc.adminDn);
  Next().click();
  ASSERT_TRUE(Accepted()) << boxes_->shown.back().text;
  EXPECT_TRUE(Exists("CN=own" + tag_.toStdString() + "," + ouDN));
  wizard_.reset();
}

// An owner whose SID the user may not read: the directory returns the
// object without it, and the box says so instead of showing nothing; the
// wizard keeps what was typed and takes an owner whose SID can be read.
TEST_F(NewObjectDcTest, AnOwnerWhoseSidCannotBeReadIsSaidAndTheWizardStays) {
  const std::string password = "Lim1-" + tag_.toStdString() + "x";
  const std::string limited = "CN=limited " + tag_.toStdString() + "," + ouDN;
  TLdapAttributeList user;
  user.Add("objectClass", "user");
  user.Add("sAMAccountName", "lim" + tag_.toStdString());
  user.AddUnicodePwd(SpiUtf8(password));
  user.Add("userAccountControl", "512");
  ASSERT_TRUE(Admin().Add(limited, user)) << Admin().ResultString();
  const std::string hidden = "CN=hidden sid " + tag_.toStdString() + "," + ouDN;
  TLdapAttributeList owner;
  owner.Add("objectClass", "user");
  owner.Add("sAMAccountName", "hid" + tag_.toStdString());
  ASSERT_TRUE(Admin().Add(hidden, owner)) << Admin().ResultString();
  constexpr const char* kObjectSidGuid = "bf9679e8-0de6-11d0-a285-00aa003049e2";
  AddDaclEntries(Admin(), hidden, std::string("(OD;;RP;") + kObjectSidGuid + ";;%S)", limited);
  const std::unique_ptr<TLdapClient> client = ConnectAs(dc, limited, password);
  ASSERT_NE(client, nullptr);

  auto& ui = Open<TFrmNewComputer>(TNewObjectKind::nokComputer).ui();
  wizard_->Ldap = client.get();
  Type(*ui.Edit_ComputerName, "own" + tag_);
  ChooseInPicker(hidden);
  ui.BitBtn_ChangeUserOrGroup->click();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].title, "LDAP Error");
  EXPECT_EQ(boxes_->shown[0].text, "The directory returned no objectSid for \"" + hidden +
                                       "\": there is none, or this account may not read it.");
  EXPECT_TRUE(ui.Edit_UserOrGroup->text().isEmpty());
  EXPECT_EQ(ui.Edit_ComputerName->text(), "own" + tag_);

  ChooseInPicker(limited);
  ui.BitBtn_ChangeUserOrGroup->click();
  EXPECT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(ui.Edit_UserOrGroup->text().toStdString(), limited);
  EXPECT_TRUE(Modals().AllAnswered());
  wizard_.reset();
}

}  // namespace
}  // namespace quarn::test
