// The main window's object tasks in the hands of a user who is no domain
// administrator: one who may only read, one given full control of a unit,
// one denied reading some objects or attributes. Every step the controller
// refuses is said, changes nothing and leaves the grid as the directory is;
// the directory is read back by the administrator.
#include <QRandomGenerator>
#include <functional>
#include <set>
#include <utility>

#include "app/newobject/ufrmnewuser.h"
#include "directory/permissions/accidental_deletion.h"
#include "tests/app/mainwindow/tasks_dc_fixture.h"
#include "tests/support/dacl_entries.h"
#include "ui_ufrmnewuser.h"

namespace quarn::test {
namespace {

// Schema GUIDs of userAccountControl and of the user class, for entries on
// that attribute or for creating users.
constexpr const char* kUserAccountControlGuid = "bf967a68-0de6-11d0-a285-00aa003049e2";
constexpr const char* kUserClassGuid = "bf967aba-0de6-11d0-a285-00aa003049e2";
// The extended right to reset a user's password.
constexpr const char* kResetPasswordGuid = "00299570-246d-11d0-a768-00aa006e0529";

class LimitedRightsDcTest : public TasksDcTest {
 protected:
  // The limited user lives in a unit of its own, made before the window
  // connects as that user; the test's unit (ouDN) and the rights on it come
  // after.
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    home_ = AddOu(UniqueName("limited-home"), dc.baseDn);
    limited_ = "CN=limited," + home_;
    password_ = "Lim1-" + QString::number(QRandomGenerator::system()->generate(), 16).toStdString();
    TLdapAttributeList user;
    user.Add("objectClass", "user");
    user.Add("sAMAccountName", UniqueName("lim").substr(0, 15));
    user.AddUnicodePwd(SpiUtf8(password_));
    user.Add("userAccountControl", "512");
    ASSERT_TRUE(Admin().Add(limited_, user)) << Admin().ResultString();
    TestConfig config;
    config.user = limited_;
    config.password = password_;
    OpenConnected(config);
    tag_ = UniqueName("t");
  }

  void TearDown() override {
    if (!home_.empty()) Admin().Delete(home_, true);
    MainWindowFixture::TearDown();
  }

  // Adds entries given in SDDL to the object's DACL, "%S" standing for the
  // limited user.
  void Grant(const std::string& dn, const std::string& entries) {
    AddDaclEntries(Admin(), dn, entries, limited_);
  }

  // An enabled user with a password, in a container.
  std::string AddAccount(const std::string& name, const std::string& parent, const char* control) {
    const std::string dn = "CN=" + name + "," + parent;
    TLdapAttributeList user;
    user.Add("objectClass", "user");
    user.Add("sAMAccountName", UniqueName("a").substr(0, 15));
    user.AddUnicodePwd(SpiUtf8("Acc1-" + tag_));
    user.Add("userAccountControl", control);
    EXPECT_TRUE(Admin().Add(dn, user)) << dn << ": " << Admin().ResultString();
    return dn;
  }

  void OpenContainer(const std::string& dn) {
    ASSERT_TRUE(SelectNode(dn)) << dn;
    ASSERT_TRUE(WaitForListing());
  }

  std::string home_;
  std::string limited_;
  std::string password_;
};

// Enabling or disabling an account whose userAccountControl the user may
// write but not read: the console cannot know the flags it would keep, so
// it sends nothing and says why; the account keeps every flag it had.
TEST_F(LimitedRightsDcTest, AnAccountWhoseControlCannotBeReadIsNotRewritten) {
  const std::string account = AddAccount("Unreadable", ouDN, "66048");  // enabled, password never expires
  Grant(ouDN, std::string("(OD;CI;RP;") + kUserAccountControlGuid + ";;%S)(A;CI;GA;;;%S)");
  OpenContainer(ouDN);
  ClickRow(account);
  Modals().ThenClick("OK");
  Trigger("Action_TaskDisableAccount");
  EXPECT_EQ(Value(account, "userAccountControl"), "66048") << SeenText();
  ASSERT_EQ(Modals().Seen().size(), 1u) << SeenText();
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_EQ(Modals().Seen()[0].text.toStdString(), "The directory returned no userAccountControl for \"" +
                                                       account +
                                                       "\": there is none, or this account may not read it.");
}

// Objects in a unit the user may list but whose attributes the user may not
// read come back with their DN alone: the grid still lists them by name.
TEST_F(LimitedRightsDcTest, ObjectsWhoseAttributesCannotBeReadAreListedByName) {
  const std::string readable = Add("contact", "Readable", ouDN);
  const std::string noRead = Add("organizationalUnit", "No Read", ouDN);
  const std::string denied = Add("contact", "Denied, all", ouDN);
  Grant(noRead, "(D;;RP;;;%S)");
  Grant(denied, "(D;;GA;;;%S)");
  OpenContainer(ouDN);
  const std::vector<std::string> listed = GridDNs();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{readable, noRead, denied}));
  for (const auto& [dn, name] :
       {std::pair{readable, "Readable"}, {noRead, "No Read"}, {denied, "Denied, all"}}) {
    ASSERT_NE(NodeOf(dn), nullptr) << dn;
    EXPECT_EQ(Grid().CellText(NodeOf(dn), 0).toStdString(), name);
  }
  Shot(Window(), "TVisMain_unreadable_rows");
}

// After Apply the grid's row shows the object as the directory returns it;
// what it no longer returns to this user (an attribute, or the whole object,
// the user was denied reading meanwhile, while still allowed to write) shows
// what the property window wrote and read, never a blank. A value the user
// took out is gone from the row too.
TEST_F(LimitedRightsDcTest, AnAppliedRowKeepsWhatTheDirectoryNoLongerReturns) {
  constexpr const char* kDescriptionGuid = "bf967950-0de6-11d0-a285-00aa003049e2";
  const struct {
    const char* name;
    std::string deniedMeanwhile;  // entries on the object, in SDDL
    const char* typed;
  } cases[] = {
      {"Unreadable description", std::string("(OD;;RP;") + kDescriptionGuid + ";;%S)", "after"},
      {"Unreadable object", "(D;;RP;;;%S)", "after"},
      {"Description taken out", "", ""},
  };
  Grant(ouDN, "(A;CI;GA;;;%S)");
  OpenContainer(ouDN);
  ScriptedConsoleUi boxes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string contact = AddContact(c.name, ouDN, "before");
    Trigger("Action_Refresh");
    ASSERT_TRUE(WaitForListing());
    ASSERT_EQ(Grid().CellText(NodeOf(contact), 2).toStdString(), "before");
    ClickRow(contact);
    Trigger("Action_Properties");
    ASSERT_GT(Window().PropertiesList().Count(), 0);
    TVisProperties& window = *Window().PropertiesList().Windows(Window().PropertiesList().Count() - 1);
    QLineEdit* description = DescriptionEdit(window);
    ASSERT_NE(description, nullptr);
    if (!c.deniedMeanwhile.empty()) Grant(contact, c.deniedMeanwhile);
    description->setText(c.typed);
    window.findChild<QAction*>("Action_Apply")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Value(contact, "description"), c.typed);
    TKivNode* row = NodeOf(contact);
    ASSERT_NE(row, nullptr) << "the row lost its DN";
    EXPECT_EQ(Grid().CellText(row, 0).toStdString(), c.name);
    EXPECT_EQ(Grid().CellText(row, 2).toStdString(), c.typed);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    Shot(Window(), QString("TVisMain_row_after_apply_%1").arg(&c - cases));
    window.close();
  }
}

// A user who may read the unit but change nothing in it: each task the
// controller refuses shows one "LDAP Error" box saying why, and the entry
// and the grid stay as they were. A second attempt is refused the same way.
TEST_F(LimitedRightsDcTest, EveryTaskARefusedUserTriesIsSaidAndChangesNothing) {
  const std::string target = Add("organizationalUnit", "Target", ouDN);
  const std::string contact = Add("contact", "Guarded", ouDN);
  const std::string group = Add("group", "Team " + tag_, ouDN);
  const std::string account = AddAccount("Account", ouDN, "512");
  const std::string pwdLastSet = Value(account, "pwdLastSet");
  OpenContainer(ouDN);
  const std::vector<std::string> listed = GridDNs();

  ScriptedConsoleUi boxes;
  const auto chooseGroup = [&](QWidget& modal) {
    if (TVisOmniselect* picker = SelectInObjectPicker(modal, {group})) picker->ui().Button_OK->click();
  };
  const auto typePassword = [](QWidget& modal) {
    auto* form = qobject_cast<TVisTaskResetPassword*>(&modal);
    ASSERT_NE(form, nullptr);
    form->ui().Edit_NewPassword->setText("Refused-Pass-1234");
    form->ui().Edit_ConfirmPassword->setText("Refused-Pass-1234");
    form->accept();
  };
  // The wizard, refused: its box, then the user gives up.
  const auto newContact = [](QWidget& modal) {
    auto* wizard = qobject_cast<TVisNewObject*>(&modal);
    ASSERT_NE(wizard, nullptr);
    wizard->findChild<QLineEdit*>("Edit_FullName")->setText("Never made");
    wizard->ui().Btn_Next->click();
    EXPECT_TRUE(wizard->isVisible()) << "a refused creation keeps the wizard open";
    wizard->reject();
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"rename", [&] { EditName(contact, "Renamed"); },
       [&] {
         EXPECT_TRUE(Exists(contact));
         EXPECT_EQ(Grid().CellText(NodeOf(contact), 0).toStdString(), "Guarded");
       }},
      {"move",
       [&] {
         ClickRow(contact);
         Modals().Then([&](QWidget& modal) {
           if (TVisChangeDN* picker = ChooseInPicker(modal, target)) picker->accept();
         });
         Trigger("Action_TaskMove");
       },
       [&] {
         EXPECT_TRUE(Exists(contact));
         EXPECT_FALSE(Exists("CN=Guarded," + target));
       }},
      {"delete",
       [&] {
         ClickRow(contact);
         boxes.answers = {TModalResult::mrYes};
         Trigger("Action_Delete");
       },
       [&] { EXPECT_TRUE(Exists(contact)); }},
      {"disable",
       [&] {
         ClickRow(account);
         Trigger("Action_TaskDisableAccount");
       },
       [&] { EXPECT_EQ(Value(account, "userAccountControl"), "512"); }},
      {"reset password",
       [&] {
         ClickRow(account);
         Modals().Then(typePassword);
         Trigger("Action_TaskResetPassword");
       },
       [&] { EXPECT_EQ(Value(account, "pwdLastSet"), pwdLastSet); }},
      {"add to a group",
       [&] {
         ClickRow(contact);
         Modals().Then(chooseGroup);
         Trigger("Action_TaskAddToAGroup");
       },
       [&] { EXPECT_EQ(Value(group, "member"), ""); }},
      {"new contact",
       [&] {
         Tree().setFocus();
         Modals().Then(newContact);
         Trigger("Action_NewContact");
       },
       [&] { EXPECT_FALSE(Exists("CN=Never made," + ouDN)); }},
  };
  for (const Case& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      SCOPED_TRACE(std::string(c.name) + ", attempt " + std::to_string(attempt + 1));
      boxes.shown.clear();
      c.act();
      c.check();
      EXPECT_TRUE(Modals().AllAnswered());
      std::string said;
      for (const ShownBox& box : boxes.shown) said += "[" + box.title + ": " + box.text + "] ";
      ASSERT_FALSE(boxes.shown.empty()) << "nothing was said";
      EXPECT_EQ(boxes.shown.back().title, "LDAP Error") << said;
      EXPECT_NE(boxes.shown.back().text.find("Insufficient"), std::string::npos) << said;
      EXPECT_EQ(GridDNs(), listed) << said;
    }
  }
}

// A user given full control of one unit does every task there (each change
// read back), and what reaches outside it is refused and said: a move out
// of the unit, by the task and by drag and drop, and a delete of a unit
// holding an entry the user may not delete, which stops at that entry and
// names it.
TEST_F(LimitedRightsDcTest, AUnitsDelegateWorksInsideItAndIsRefusedOutside) {
  const std::string delegated = Add("organizationalUnit", "Delegated", ouDN);
  const std::string outside = Add("organizationalUnit", "Outside", ouDN);
  const std::string inner = Add("organizationalUnit", "Inner", delegated);
  const std::string mixed = Add("organizationalUnit", "Mixed", delegated);
  const std::string mixedA = Add("contact", "A", mixed);
  const std::string mixedB = Add("contact", "B", mixed);
  const std::string account = AddAccount("Member", delegated, "512");
  const std::string group = Add("group", "Team " + tag_, delegated);
  Grant(delegated, "(A;CI;GA;;;%S)");
  // Deleting B takes its own right or its parent's right to delete children.
  Grant(mixedB, "(D;;SDDT;;;%S)");
  Grant(mixed, "(D;;DC;;;%S)");
  OpenContainer(delegated);
  ScriptedConsoleUi boxes;

  // Inside: create, rename, move, disable, reset a password, add to a group.
  Tree().setFocus();
  AnswerWizard("Edit_FullName", "Made here");
  Trigger("Action_NewContact");
  std::string made = "CN=Made here," + delegated;
  ASSERT_TRUE(Exists(made)) << SeenText();
  EditName(made, "Renamed here");
  made = "CN=Renamed here," + delegated;
  ASSERT_TRUE(Exists(made));
  ClickRow(made);
  Modals().Then([&](QWidget& modal) {
    if (TVisChangeDN* picker = ChooseInPicker(modal, inner)) picker->accept();
  });
  Trigger("Action_TaskMove");
  EXPECT_TRUE(Exists("CN=Renamed here," + inner));
  ClickRow(account);
  Trigger("Action_TaskDisableAccount");
  EXPECT_EQ(Value(account, "userAccountControl"), "514");
  Modals().Then([](QWidget& modal) {
    auto* form = qobject_cast<TVisTaskResetPassword*>(&modal);
    ASSERT_NE(form, nullptr);
    form->ui().Edit_NewPassword->setText("Delegated-Pass-99");
    form->ui().Edit_ConfirmPassword->setText("Delegated-Pass-99");
    form->accept();
  });
  Trigger("Action_TaskResetPassword");
  EXPECT_EQ(Value(account, "pwdLastSet"), "0");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;

  // Outside: a move by the task and by drag and drop, refused and said;
  // the entry stays where it was, and so does its row.
  const auto refusedOnce = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
    EXPECT_NE(boxes.shown[0].text.find("Insufficient"), std::string::npos) << boxes.shown[0].text;
    EXPECT_TRUE(Exists(account));
    EXPECT_FALSE(Exists("CN=Member," + outside));
    EXPECT_NE(NodeOf(account), nullptr);
    boxes.shown.clear();
  };
  Grant(outside, "(D;;CC;;;%S)");
  ClickRow(account);
  Modals().Then([&](QWidget& modal) {
    if (TVisChangeDN* picker = ChooseInPicker(modal, outside)) picker->accept();
  });
  Trigger("Action_TaskMove");
  refusedOnce("move task");
  Tree().Find(ouDN)->setExpanded(true);
  ClickRow(account);
  boxes.answers = {TModalResult::mrYes};  // the move warning
  DragTo(Tree().viewport(), TreePoint(outside), true);
  boxes.shown.erase(boxes.shown.begin());
  refusedOnce("drag and drop");

  // A unit holding an entry the user may not delete: the deletion stops at
  // that entry and names it; what went before it is gone.
  ClickRow(mixed);
  boxes.answers = {TModalResult::mrYes};
  Trigger("Action_Delete");
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].title, "LDAP Error");
  EXPECT_NE(boxes.shown[1].text.find(mixedB), std::string::npos) << boxes.shown[1].text;
  EXPECT_FALSE(Exists(mixedA));
  EXPECT_TRUE(Exists(mixedB));
  EXPECT_TRUE(Exists(mixed));
  EXPECT_NE(NodeOf(mixed), nullptr);
}

// A new unit protected from accidental deletion needs its parent's
// permissions read: a user who may create units there but not read its
// permissions is told why the protection failed and that the unit made is
// not protected; the wizard closes as for a success, the unit listed and
// focused, unprotected.
TEST_F(LimitedRightsDcTest, AProtectedUnitUnderAParentWhosePermissionsCannotBeReadSaysWhy) {
  Grant(ouDN, "(D;;RC;;;%S)(A;CI;GA;;;%S)");
  OpenContainer(ouDN);
  ScriptedConsoleUi boxes;
  EXPECT_TRUE(NewProtectedUnit("Guarded unit")) << "the wizard stayed open";
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
  EXPECT_EQ(boxes.shown[0].text, "Insufficient rights access.");
  EXPECT_EQ(boxes.shown[1].title, "Warning");
  EXPECT_NE(boxes.shown[1].text.find("not protected from accidental deletion"), std::string::npos);
  const std::string unit = "OU=Guarded unit," + ouDN;
  ASSERT_TRUE(Exists(unit));
  TSecurityDescriptor sd;
  ASSERT_EQ(ReadSecurityDescriptor(Admin(), unit, sd), TSdRead::sdrOk);
  EXPECT_LT(FindEveryoneDeny(sd, kProtectObjectMask), 0);
  EXPECT_NE(NodeOf(unit), nullptr);
  EXPECT_EQ(FocusedDN(), unit);
}

// The usual help-desk delegation: the right to reset passwords, not to
// write pwdLastSet. A reset asking for a change at next logon is refused as
// a whole (the password stays the old one); the retry without it sets the
// password once.
TEST_F(LimitedRightsDcTest, AResetRefusedForItsChangeAtNextLogonIsWholeAndTheRetryResets) {
  const std::string account = AddAccount("Helped", ouDN, "512");
  Grant(account, std::string("(OA;;CR;") + kResetPasswordGuid + ";;%S)");
  const std::string pwdLastSet = Value(account, "pwdLastSet");
  OpenContainer(ouDN);
  ScriptedConsoleUi boxes;
  const auto reset = [&](bool mustChange) {
    ClickRow(account);
    AnswerPasswordReset("Helped-Pass-77", mustChange);
    Trigger("Action_TaskResetPassword");
    EXPECT_TRUE(Modals().AllAnswered());
  };
  reset(true);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
  EXPECT_EQ(Value(account, "pwdLastSet"), pwdLastSet);
  EXPECT_NE(ConnectAs(dc, account, "Acc1-" + tag_), nullptr) << "the old password still works";

  boxes.shown.clear();
  reset(false);
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  EXPECT_NE(Value(account, "pwdLastSet"), "0");
  EXPECT_NE(ConnectAs(dc, account, "Helped-Pass-77"), nullptr);
}

// The usual delegation of account creation: the right to create users in a
// unit, nothing more. The new user, with a password and the box "cannot
// change password", is made whole: the entry, its password, and the two
// deny entries written into its descriptor as its creator may.
TEST_F(LimitedRightsDcTest, AUserMayCreateUsersOnlyAndTheNewAccountIsWhole) {
  Grant(ouDN, std::string("(OA;;CC;") + kUserClassGuid + ";;%S)");
  OpenContainer(ouDN);
  ScriptedConsoleUi boxes;
  Tree().setFocus();
  Modals().Then([&](QWidget& modal) {
    auto* wizard = qobject_cast<TVisNewObject*>(&modal);
    ASSERT_NE(wizard, nullptr);
    auto* frame = qobject_cast<TFrmNewUser*>(wizard->Frame());
    ASSERT_NE(frame, nullptr);
    QTest::keyClicks(frame->ui().Edit_FirstName, "Created");
    QTest::keyClicks(frame->ui().Edit_LastName, "Account");
    QTest::keyClicks(frame->ui().Edit_UserLogon, QString::fromStdString(UniqueName("c").substr(0, 15)));
    wizard->ui().Btn_Next->click();
    QTest::keyClicks(frame->ui().Edit_Password, "Created-Pass-42");
    QTest::keyClicks(frame->ui().Edit_Confirm, "Created-Pass-42");
    frame->ui().CheckBox_CannotChangePassword->setChecked(true);
    wizard->ui().Btn_Next->click();
    wizard->ui().Btn_Next->click();
    EXPECT_FALSE(wizard->isVisible());
    if (wizard->isVisible()) wizard->reject();
  });
  Trigger("Action_NewUser");
  std::string said;
  for (const ShownBox& box : boxes.shown) said += "[" + box.title + ": " + box.text + "] ";
  EXPECT_TRUE(boxes.shown.empty()) << said;
  const std::string user = "CN=Created Account," + ouDN;
  ASSERT_TRUE(Exists(user)) << said;
  EXPECT_NE(ConnectAs(dc, user, "Created-Pass-42"), nullptr);
  TSecurityDescriptor sd;
  ASSERT_EQ(ReadSecurityDescriptor(Admin(), user, sd), TSdRead::sdrOk);
  EXPECT_TRUE(ChangePasswordEntries(sd, TSecAceType::satObjectAccessDenied));
  EXPECT_EQ(FocusedDN(), user);
}

}  // namespace
}  // namespace quarn::test
