// The General tabs (users and contacts, groups, other objects) and the
// Telephone tab on the test controller: the loaded values shown, typed
// edits applied and read back from the directory, the group's scope and
// type as groupType, and refusals that keep the edits.
#include "app/properties/tabs/general_tabs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

#include "app/properties/tabs/telephone_tab.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/clipped_texts.h"
#include "tests/support/tab_stops.h"
#include "ui_default_general_tab.h"
#include "ui_group_general_tab.h"
#include "ui_telephone_tab.h"
#include "ui_user_general_tab.h"

namespace quarn::test {
namespace {

// Drives the General and Telephone tabs through real property windows and compares the outcome
// with the directory. Tests of single fields add an entry, type or click, look at the pending
// values, apply and read back, while the layout tests pass a list of DNs to ForEachShownTab and
// check one property on each visible tab. Group tests follow groupType, one signed number holding
// both scope and security flag, so a click on either kind of button has to preserve the other
// part. Message boxes collect in the fixture's boxes_, which tests clear once an expected box has
// been checked.
class GeneralTabsDcTest : public PropertyTabsDcTest {
 protected:
  // Opens the property window of each DN and shows its tabs in turn, each
  // one then checked by `check` (the window, the tab's index).
  void ForEachShownTab(const std::vector<std::string>& dns,
                       const std::function<void(TVisProperties& window, int tab)>& check) {
    // A fatal assertion here returns from this helper alone, and one inside `check` returns from
    // that callback alone, so the calling test goes on after either. The traces name the DN and
    // the tab title in a failure message.
    for (const std::string& dn : dns) {
      SCOPED_TRACE(dn);
      TVisProperties* window = Open(dn);
      ASSERT_NE(window, nullptr);
      QTabWidget& pages = *window->ui().PageControl;
      for (int i = 0; i < pages.count(); ++i) {
        // Sheets that do not apply to the class stay in the tab widget as invisible tabs, so the
        // index runs over them too and they have to be skipped.
        if (!pages.isTabVisible(i)) continue;
        // The page is made current before the check because widgets on a page behind another
        // report themselves as not visible, and the checks look at visible ones.
        pages.setCurrentIndex(i);
        SCOPED_TRACE(pages.tabText(i).toStdString());
        check(*window, i);
      }
      window->close();
    }
  }
};

TEST_F(GeneralTabsDcTest, UserFieldsShowTheLoadedValuesAndTypedEditsReachTheDirectory) {
  const std::string dn = AddUser("jdoe", {{"givenName", {"John"}},
                                          {"sn", {"Doe"}},
                                          {"description", {"first"}},
                                          {"mail", {"john@quarn.test"}},
                                          {"telephoneNumber", {"100"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ui().PageControl->currentWidget(), window->ui().Tab_UserGeneral);
  for (QWidget* sheet : {window->ui().Tab_UserGeneral, window->ui().Tab_Account, window->ui().Tab_Telephone})
    EXPECT_TRUE(TabShown(*window, *sheet)) << sheet->objectName().toStdString();
  EXPECT_FALSE(TabShown(*window, *window->ui().Tab_GroupGeneral));
  EXPECT_TRUE(window->Diff().IsEmpty()) << "filling the tabs leaves nothing pending";

  Ui::TUserGeneralTab& ui = TabOf<TUserGeneralTab>(*window).ui();
  EXPECT_EQ(ui.Edit_usr_cn->text(), "jdoe");
  EXPECT_TRUE(ui.Edit_usr_cn->isReadOnly());
  EXPECT_EQ(ui.Edit_usr_givenName->text(), "John");
  EXPECT_EQ(ui.Edit_usr_mail->text(), "john@quarn.test");
  SaveWindowShot(*window, "user_general_tab");

  // `stored` is what the directory must hold afterwards, and nullopt means that the attribute is
  // gone. Together the rows cover adding, replacing and deleting, and "Jöhn" adds a character
  // outside ASCII.
  const struct {
    QLineEdit* field;
    QString typed;
    const char* attribute;
    std::optional<Values> stored;
  } cases[] = {
      {ui.Edit_usr_givenName, "Jöhn", "givenName", Values{"Jöhn"}},
      {ui.Edit_usr_initials, "JD", "initials", Values{"JD"}},                    // added
      {ui.Edit_usr_sn, "", "sn", std::nullopt},                                  // deleted
      {ui.Edit_usr_description, "only", "description", Values{"only"}},          // replaced
      {ui.Edit_usr_displayName, "John Doe", "displayName", Values{"John Doe"}},  // added
      {ui.Edit_usr_telephoneNumber, "200", "telephoneNumber", Values{"200"}},    // replaced
      {ui.Edit_usr_wWWHomePage, "https://x.test/", "wWWHomePage", Values{"https://x.test/"}},
      {ui.Edit_usr_physicalDeliveryOfficeName, "B12", "physicalDeliveryOfficeName", Values{"B12"}},
  };
  // All fields are typed before the one Apply, so the changes go out together and an edit that
  // disturbed another would show in the reads that follow.
  for (const auto& c : cases) Type(*c.field, c.typed);
  ApplyWithoutBox(*window);
  for (const auto& c : cases) EXPECT_EQ(ReadBack(dn, c.attribute), c.stored) << c.attribute;
}

TEST_F(GeneralTabsDcTest, TelephoneNumbersAndNotesOfAContactReachTheDirectory) {
  const std::string dn = "CN=phones," + ou_;
  Add(dn, {{"objectClass", {"contact"}}, {"mobile", {"0600"}}, {"info", {"line one\r\nline two"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(TabShown(*window, *window->ui().Tab_Account)) << "contacts have no account";
  // The loaded notes contain "\r\n" while the memo holds "\n". That difference must not count as
  // an edit.
  EXPECT_TRUE(window->Diff().IsEmpty());

  Ui::TTelephoneTab& ui = TabOf<TTelephoneTab>(*window).ui();
  EXPECT_EQ(ui.Edit_tel_mobile->text(), "0600");
  EXPECT_EQ(ui.Memo_tel_info->toPlainText(), "line one\nline two");
  ShowPage(*window, *window->ui().Tab_Telephone);
  SaveWindowShot(*window, "telephone_tab");

  Type(*ui.Edit_tel_homePhone, "0100");
  Type(*ui.Edit_tel_pager, "0200");
  Type(*ui.Edit_tel_mobile, "");
  Type(*ui.Edit_tel_facsimileTelephoneNumber, "0300");
  Type(*ui.Edit_tel_ipPhone, "10.0.0.1");
  // The cursor is moved first so that the new line is added after "line two" and not at the start
  // of the text.
  ui.Memo_tel_info->moveCursor(QTextCursor::End);
  QTest::keyClick(ui.Memo_tel_info, Qt::Key_Return);
  QTest::keyClicks(ui.Memo_tel_info, "three");
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "homePhone"), Values{"0100"});
  EXPECT_EQ(ReadBack(dn, "pager"), Values{"0200"});
  EXPECT_EQ(ReadBack(dn, "mobile"), std::nullopt);
  EXPECT_EQ(ReadBack(dn, "facsimileTelephoneNumber"), Values{"0300"});
  EXPECT_EQ(ReadBack(dn, "ipPhone"), Values{"10.0.0.1"});
  // The memo holds "line one\nline two\nthree" by now. Both line breaks reach the directory as
  // "\r\n", the loaded one and the one typed with Return.
  EXPECT_EQ(ReadBack(dn, "info"), Values{"line one\r\nline two\r\nthree"});
}

TEST_F(GeneralTabsDcTest, ScopeAndTypeButtonsWriteTheGroupType) {
  // Security is the top bit, which makes the signed number negative, and the scope is in the low
  // bits: global is 2, universal 8. So -2147483648 + 2 = -2147483646 is a global security group.
  // Choosing Universal gives -2147483648 + 8 = -2147483640, and choosing Distribution on the
  // global group drops the top bit and leaves 2.
  const struct {
    const char* name;
    const char* loaded;  // groupType as created
    const char* scope;   // button clicked first, if any
    const char* type;    // button clicked then, if any
    const char* stored;  // read back after Apply
  } cases[] = {
      {"univsec", "-2147483646", "RadioBtn_Universal", "RadioBtn_Security", "-2147483640"},
      {"globdist", "-2147483646", nullptr, "RadioBtn_Distribution", "2"},
      {"tosec", "8", nullptr, "RadioBtn_Security", "-2147483640"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dn = "CN=" + std::string(c.name) + "," + ou_;
    Add(dn, {{"objectClass", {"group"}}, {"groupType", {c.loaded}}});
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Diff().IsEmpty());
    // The scope is clicked before the type, and null entries are skipped. In the first case
    // Security is already on, so that click must leave the value given by the scope unchanged.
    for (const char* button : {c.scope, c.type})
      if (button) window->findChild<QRadioButton*>(button)->click();
    // Checked before Apply as well, so a wrong sum in the tab can be told from a wrong write.
    EXPECT_EQ(PendingValues(*window, "groupType"), Values{c.stored});
    ApplyWithoutBox(*window);
    EXPECT_EQ(ReadBack(dn, "groupType"), Values{c.stored});
    window->close();
  }
}

// A value longer than its field opens showing its start, on every tab.
TEST_F(GeneralTabsDcTest, LongValuesOpenAtTheirStart) {
  const std::string text =
      "Members may reset the passwords of every user of the branch offices and the head quarters";
  // The text has 89 characters and just the first 60 go into the name, since Active Directory
  // limits ou to 64.
  const std::string unit = "OU=" + text.substr(0, 60) + "," + ou_;
  Add(unit, {{"objectClass", {"organizationalUnit"}}, {"description", {text}}, {"l", {text}}});
  // The group is created inside the long-named unit, so the unit has to exist first.
  const std::string group = "CN=team," + unit;
  Add(group, {{"objectClass", {"group"}}, {"description", {text}}, {"mail", {text}}});
  const std::string user =
      AddUser("jdoe", {{"description", {text}}, {"title", {text}}, {"homeDirectory", {text}}});
  ForEachShownTab({unit, group, user}, [](TVisProperties& window, int tab) {
    // QLineEdit::setText leaves the cursor at the end, which scrolls a long value so that its
    // start is out of view. Position 0 shows that the tab moved the cursor back. Values of 40
    // characters or fewer are left out.
    for (const QLineEdit* edit : window.ui().PageControl->widget(tab)->findChildren<QLineEdit*>())
      if (edit->isVisible() && edit->text().size() > 40) {
        EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString();
      }
  });
}

// Tab goes from the tab titles through the shown tab's fields to the
// window's buttons (OK and Apply are off while nothing is pending).
TEST_F(GeneralTabsDcTest, TabGoesThroughTheFieldsBeforeTheButtons) {
  const std::string group = "CN=team," + ou_;
  Add(group, {{"objectClass", {"group"}}});
  const std::string user = AddUser("jdoe");
  ForEachShownTab({ou_, group, user}, [](TVisProperties& window, int) {
    const std::vector<std::string> stops = TabStops(window);
    // front() and back() need a non-empty list, and two stops are the least that can hold both the
    // tab titles and Cancel.
    ASSERT_GE(stops.size(), 2u);
    // This is the object name Qt itself gives the tab bar of a QTabWidget.
    EXPECT_EQ(stops.front(), "qt_tabwidget_tabbar");
    EXPECT_EQ(stops.back(), "Btn_BottomCancel");
  });
}

// At the size a property window opens, no tab of any class shows a caption
// cut off.
TEST_F(GeneralTabsDcTest, EveryTabShowsItsCaptionsWhole) {
  const std::string group = "CN=Helpdesk Operators," + ou_;
  Add(group,
      {{"objectClass", {"group"}}, {"description", {"Members may reset the passwords of the branch"}}});
  const std::string computer = "CN=WS-ACCT-01," + ou_;
  Add(computer, {{"objectClass", {"computer"}},
                 {"sAMAccountName", {"WS-ACCT-" + std::to_string(getpid() % 100000) + "$"}},
                 {"operatingSystem", {"Windows 11 Enterprise"}}});
  // The backslash escapes the comma, so "Smith, Anna" stays one name instead of starting a new DN
  // component.
  const std::string contact = "CN=Smith\\, Anna," + ou_;
  Add(contact, {{"objectClass", {"contact"}}, {"givenName", {"Anna"}}, {"sn", {"Smith"}}});
  const std::string user = AddUser("Doe John", {{"givenName", {"John"}}, {"title", {"Team Lead"}}});
  ForEachShownTab({ou_, group, computer, contact, user}, [](TVisProperties& window, int) {
    // Layout work queued by the page change is done first, so the texts are measured at their
    // final sizes.
    QCoreApplication::processEvents();
    // Comparing with an empty list, not testing for emptiness, prints the cut-off texts when the
    // check fails.
    EXPECT_EQ(ClippedTexts(window), std::vector<std::string>{});
  });
}

TEST_F(GeneralTabsDcTest, GroupFieldsAndARefusedTypeChangeThatStaysPending) {
  const std::string dn = "CN=team," + ou_;
  // No groupType is given, so the scope and type checked below are the directory's default for a
  // new group, -2147483646.
  Add(dn, {{"objectClass", {"group"}}, {"sAMAccountName", {"team-pre"}}, {"info", {"notes"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TGroupGeneralTab& ui = TabOf<TGroupGeneralTab>(*window).ui();
  EXPECT_TRUE(ui.RadioBtn_Global->isChecked());
  EXPECT_TRUE(ui.RadioBtn_Security->isChecked());
  EXPECT_FALSE(ui.RadioBtn_Distribution->isChecked());
  EXPECT_EQ(ui.Edit_grp_sAMAccountName->text(), "team-pre");
  EXPECT_EQ(ui.Memo_grp_info->toPlainText(), "notes");
  SaveWindowShot(*window, "group_general_tab");

  Type(*ui.Edit_grp_description, "the team");
  Type(*ui.Edit_grp_mail, "team@quarn.test");
  // The two text edits are saved first, so the refusal further down concerns groupType alone.
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "description"), Values{"the team"});
  EXPECT_EQ(ReadBack(dn, "mail"), Values{"team@quarn.test"});

  // A global group cannot become domain local directly: the directory
  // refuses, and the change stays pending.
  ui.RadioBtn_Local->click();
  // Domain local is 4 and the security bit stays: -2147483648 + 4 = -2147483644.
  EXPECT_EQ(PendingValues(*window, "groupType"), Values{"-2147483644"});
  EXPECT_FALSE(window->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  // After the refusal the window keeps the wanted value and the clicked button, while the
  // directory still has the old number. Nothing is rolled back in the window.
  EXPECT_EQ(PendingValues(*window, "groupType"), Values{"-2147483644"});
  EXPECT_TRUE(ui.RadioBtn_Local->isChecked());
  EXPECT_EQ(ReadBack(dn, "groupType"), Values{"-2147483646"});
}

// Another administrator makes a global group universal while its window is
// open: a type chosen in the window does not write the scope as it was read,
// which would make the group global again; the box says why. Opened again,
// the window shows the group universal and the type is written beside it.
TEST_F(GeneralTabsDcTest, AScopeChangedMeanwhileIsNotWrittenOver) {
  const std::string dn = "CN=scoped," + ou_;
  Add(dn, {{"objectClass", {"group"}}, {"groupType", {"-2147483646"}}});
  OpenOverAConnectionOfTheirOwn();
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  TabOf<TGroupGeneralTab>(*window).ui().RadioBtn_Distribution->click();
  // This must happen after the window has loaded the entry. The window still knows the group as
  // -2147483646 and has 2 pending, while the directory now holds -2147483640.
  ASSERT_TRUE(admin_->Modify(dn, lmoReplace, atGroupType, "-2147483640")) << admin_->ResultString();

  EXPECT_FALSE(window->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(SaysChangedMeanwhile(boxes_.shown[0], "groupType"));
  boxes_.shown.clear();
  // Writing this 2 would have set the scope back to global along with the type.
  EXPECT_EQ(PendingValues(*window, "groupType"), Values{"2"}) << "the edit stays pending";
  EXPECT_EQ(ReadBack(dn, "groupType"), Values{"-2147483640"});

  // The first window still has its edit pending and the old scope, so it is discarded and the
  // entry is loaded afresh.
  Discard(*window);
  window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TGroupGeneralTab& ui = TabOf<TGroupGeneralTab>(*window).ui();
  EXPECT_TRUE(ui.RadioBtn_Universal->isChecked());
  ui.RadioBtn_Distribution->click();
  ApplyWithoutBox(*window);
  // Universal without the security bit: -2147483640 + 2147483648 = 8.
  EXPECT_EQ(ReadBack(dn, "groupType"), Values{"8"});
  Discard(*window);
}

TEST_F(GeneralTabsDcTest, ABuiltInGroupKeepsItsBuiltInBit) {
  const std::string dn = "CN=Administrators,CN=Builtin," + dc_.baseDn;
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  // The test rests on this starting value: the security bit, domain local (4) and the built-in bit
  // (1), as -2147483648 + 4 + 1 = -2147483643.
  ASSERT_EQ(window->GetAttributeIndex("groupType", 0, ""), "-2147483643");
  EXPECT_TRUE(window->Diff().IsEmpty()) << "the built-in bit has no button";
  Ui::TGroupGeneralTab& ui = TabOf<TGroupGeneralTab>(*window).ui();
  EXPECT_TRUE(ui.RadioBtn_Local->isChecked());
  ui.RadioBtn_Distribution->click();
  // Dropping the security bit leaves 4 + 1 = 5. A value built from the buttons alone would be 4
  // and lose the built-in bit.
  EXPECT_EQ(PendingValues(*window, "groupType"), Values{"5"});
  ui.RadioBtn_Security->click();
  // Clicking back restores the loaded number exactly, so nothing is pending. The test does not
  // apply, and the controller's own Administrators group stays unchanged.
  EXPECT_TRUE(window->Diff().IsEmpty());
}

TEST_F(GeneralTabsDcTest, TheDescriptionOfAnObjectOfAnyOtherClassIsWritten) {
  const std::string dn = "CN=box," + ou_;
  Add(dn, {{"objectClass", {"container"}}, {"description", {"old"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  // A container has no General tab of its own, so the window opens on the default one.
  EXPECT_EQ(window->ui().PageControl->currentWidget(), window->ui().Tab_DefaultGeneral);
  Ui::TDefaultGeneralTab& ui = TabOf<TDefaultGeneralTab>(*window).ui();
  EXPECT_EQ(ui.Edit_dft_cn->text(), "box");
  EXPECT_EQ(ui.Edit_dft_description->text(), "old");
  SaveWindowShot(*window, "default_general_tab");
  Type(*ui.Edit_dft_description, "new");
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "description"), Values{"new"});
}

}  // namespace
}  // namespace quarn::test
