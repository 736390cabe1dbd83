// Property windows against the test controller: opening and focusing
// windows, edits kept as pending changes, Apply as read back from the
// directory, refusals that keep the edits, and the question before
// discarding them.
#include "app/properties/uvisproperties.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/properties/uvispropertieslist.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/security_descriptor.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/testdc_env.h"
#include "tests/support/window_shot.h"
#include "ui_uvisproperties.h"

namespace quarn {
namespace {

using test::Values;

// The property-tab fixture (an administrator's client with the main window's
// descriptor flags, a fresh unit, the list of windows with its menu, boxes
// answered by the test) with the window's own plain fields.
class PropertiesDcTest : public test::PropertyTabsDcTest {
 protected:
  std::string AddContact(const std::string& cn, const std::string& attribute = {},
                         const Values& values = {}) {
    const std::string dn = "CN=" + cn + "," + ou_;
    test::Attributes attributes{{"objectClass", {"contact"}}};
    if (!values.empty()) attributes.push_back({attribute, values});
    Add(dn, attributes);
    return dn;
  }

  // A plain field plugged into the window the way a tab plugs its fields.
  template <typename Field>
  Field& PlugField(TVisProperties& window, const QString& componentName) {
    auto* field = new Field;
    field->setObjectName(componentName);
    window.ShowTab(*window.ui().Tab_DefaultGeneral, field);
    window.BindField(*field);
    return *field;
  }

  static bool Pending(TVisProperties& window) {
    return !window.Diff().IsEmpty() && window.ui().Btn_BottomApply->isEnabled() &&
           window.ui().Btn_BottomOK->isEnabled();
  }

  static void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  static TLdapAttribute Valued(const std::string& name, const Values& values) {
    TLdapAttribute attribute(name);
    for (const std::string& value : values) attribute.Add(value);
    return attribute;
  }

  // Applies with the answer to the write lost after the controller made the
  // change: the box says it may or may not have been made, and the edit
  // stays pending. Returns the object's uSNChanged then.
  std::optional<Values> ApplyLosingTheAnswer(TVisProperties& window,
                                             test::DroppableConnection<TQuarnLdapClient>& connection,
                                             const std::string& dn) {
    boxes_.shown.clear();
    connection.CutBeforeAnswerToOperation(LDAP_ASN1_MODIFY_REQUEST);
    EXPECT_FALSE(window.Apply());
    EXPECT_EQ(boxes_.shown.size(), 1u);
    if (!boxes_.shown.empty()) {
      EXPECT_NE(boxes_.shown[0].text.find("the change may or may not have been made"), std::string::npos)
          << boxes_.shown[0].text;
    }
    boxes_.shown.clear();
    EXPECT_TRUE(Pending(window));
    return ReadBack(dn, "uSNChanged");
  }

  // Apply again, over the client the console reconnected, finds the change
  // made: it sends nothing (the object's uSNChanged stays) and ends as a
  // normal Apply, with nothing pending and the object read again.
  void ExpectApplyEndsDone(TVisProperties& window, const std::string& dn, const std::optional<Values>& usn) {
    EXPECT_TRUE(window.Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_FALSE(Pending(window));
    EXPECT_EQ(ReadBack(dn, "uSNChanged"), usn) << "nothing is sent again";
  }
};

TEST_F(PropertiesDcTest, AFreshWindowHasNothingPendingAndOpeningItAgainFocusesIt) {
  const std::string dn = AddContact("same", "description", {"first"});
  Add("OU=other," + ou_, {{"objectClass", {"organizationalUnit"}}});
  const std::string twin = "CN=same,OU=other," + ou_;
  Add(twin, {{"objectClass", {"contact"}}});

  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "same");
  EXPECT_EQ(window->ObjectClass(), "contact");
  EXPECT_EQ(window->GetAttributeIndex("DESCRIPTION", 0, "-"), "first");
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_FALSE(window->ui().Btn_BottomApply->isEnabled());
  EXPECT_FALSE(window->ui().Btn_BottomOK->isEnabled());

  // Again: the same window comes forward, without reading the object again.
  const auto requests = admin_->MessageId();
  window->hide();
  EXPECT_TRUE(list_->Open("same", dn));
  EXPECT_EQ(admin_->MessageId(), requests);
  EXPECT_EQ(list_->Count(), 1);
  EXPECT_TRUE(window->isVisible());

  // The object of the same name elsewhere gets its own window and menu item.
  TVisProperties* second = Open(twin);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, window);
  ASSERT_EQ(menu_.actions().size(), 2);
  EXPECT_EQ(menu_.actions()[1]->text(), "same");
  second->hide();
  menu_.actions()[1]->trigger();
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(boxes_.shown.empty());
}

// The window and its menu item name the object as it is named, "&",
// markup and Qt's modified mark "[*]" included.
TEST_F(PropertiesDcTest, TheWindowAndItsMenuItemShowTheNameAsItIs) {
  const std::string name = "R&D <b>x</b> [*]";
  const std::string dn = AddContact(LdapEscapeDnValue(name));
  ASSERT_TRUE(list_->Open(name, dn));
  ASSERT_EQ(list_->Count(), 1);
  ASSERT_NE(list_->Windows(0)->windowHandle(), nullptr);
  EXPECT_EQ(list_->Windows(0)->windowHandle()->title().toStdString(), name) << "the title shown";
  ASSERT_EQ(menu_.actions().size(), 1);
  EXPECT_EQ(menu_.actions()[0]->iconText().toStdString(), name) << "the text a menu shows";
}

TEST_F(PropertiesDcTest, AccessorsReadAndChangeTheLoadedValuesOnly) {
  const std::string dn = AddContact("values", "otherTelephone", {"1", "2", "3"});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  const struct {
    int index;
    const char* expected;
  } reads[] = {{0, "1"}, {2, "3"}, {-1, "3"}, {-3, "1"}, {3, ""}, {-4, ""}};
  for (const auto& read : reads)
    EXPECT_EQ(window->GetAttributeIndex("othertelephone", read.index, "absent"), read.expected) << read.index;
  EXPECT_EQ(window->GetAttributeIndex("pager", 0, "absent"), "absent");
  EXPECT_EQ(window->GetAttributeAsRawUtf8("otherTelephone"), "1; 2; 3");
  EXPECT_EQ(window->GetAttributeAsRawUtf8("pager"), "");

  EXPECT_EQ(window->AddAttribute("otherTelephone", "2"), 1) << "the first occurrence";
  window->RemoveAttributeIndex("otherTelephone", 0);
  EXPECT_EQ(window->GetAttribute("otherTelephone"), (Values{"2", "3", "2"}));
  window->RemoveAttributeIndex("otherTelephone", 7);
  window->UpdateAttribute("pager", {"9"});
  window->RemoveAttributeIndex("pager", 0);
  EXPECT_EQ(window->GetAttributeIndex("pager", 0, "absent"), "") << "kept without values";
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_EQ(ReadBack(dn, "otherTelephone"), (Values{"1", "2", "3"}));
}

TEST_F(PropertiesDcTest, AnObjectThatCannotBeReadOpensNoWindow) {
  EXPECT_TRUE(list_->Open("ghost", "CN=ghost," + ou_));
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_TRUE(menu_.actions().isEmpty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_FALSE(boxes_.shown[0].text.empty());
}

// How a case edits the attribute: by typing into its field, or (for several
// values) as a tab with a list would commit them.
struct PendingCase {
  const char* what;
  const char* attribute;
  Values loaded;
  std::optional<QString> typed;
  Values committed;
  TLdapAttributeList quarn::TLDiff::*list;  // where the change waits; null: nothing pending
  std::optional<Values> stored;             // what the directory holds after Apply
};

TEST_F(PropertiesDcTest, PendingChangesAreSentWithTheirOperationAndReadBack) {
  const PendingCase cases[] = {
      {"absent to value", "description", {}, "added", {}, &TLDiff::Added, Values{"added"}},
      {"value to empty", "telephoneNumber", {"555-0100"}, "", {}, &TLDiff::Deleted, std::nullopt},
      {"value to other", "description", {"old"}, "new", {}, &TLDiff::Replaced, Values{"new"}},
      {"reordered values",
       "otherTelephone",
       {"1", "2"},
       std::nullopt,
       {"2", "1"},
       &TLDiff::Replaced,
       Values{"2", "1"}},
      {"retyped unchanged", "description", {"same"}, "same", {}, nullptr, Values{"same"}},
      {"unchanged first of several", "otherTelephone", {"1", "2"}, "1", {}, nullptr, Values{"1", "2"}},
  };
  int n = 0;
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dn = AddContact("case" + std::to_string(n++), c.attribute, c.loaded);
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    const QString component = QStringLiteral("Edit_tst_") + c.attribute;
    if (c.typed) {
      QLineEdit& field = PlugField<QLineEdit>(*window, component);
      EXPECT_TRUE(window->Diff().IsEmpty()) << "filling a field changes nothing";
      Type(field, "scratch");
      Type(field, *c.typed);
    } else {
      TLdapAttribute attribute(c.attribute);
      for (const std::string& value : c.committed) attribute.Add(value);
      window->Commit(c.attribute, &attribute);
    }
    if (!c.list) {
      EXPECT_FALSE(Pending(*window));
      EXPECT_FALSE(window->ui().Btn_BottomApply->isEnabled());
      window->close();
      continue;
    }
    ASSERT_TRUE(Pending(*window));
    const TLdapAttributeList& list = window->Diff().*c.list;
    ASSERT_EQ(list.Count(), 1);
    if (c.list == &TLDiff::Deleted) {
      EXPECT_EQ(list.Items(0).Values(), c.loaded) << "deletes the loaded values";
    }
    QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
    EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
    EXPECT_EQ(ReadBack(dn, c.attribute), c.stored);
    EXPECT_FALSE(Pending(*window));
    EXPECT_EQ(window->GetAttribute(c.attribute), c.stored.value_or(Values{})) << "re-read after Apply";
    window->close();
  }
}

TEST_F(PropertiesDcTest, AMemoKeepsTheDirectoryLineBreaksAndWritesNewOnes) {
  const std::string dn = AddContact("memo", "info", {"line one\r\nline two"});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  auto& memo = PlugField<QPlainTextEdit>(*window, "Memo_tst_info");
  EXPECT_EQ(memo.toPlainText(), "line one\nline two");
  EXPECT_TRUE(window->Diff().IsEmpty());
  memo.setPlainText("line one\nline three");
  ASSERT_TRUE(window->Apply());
  EXPECT_EQ(ReadBack(dn, "info"), Values{"line one\r\nline three"});
}

TEST_F(PropertiesDcTest, ARefusedChangeIsReportedAndNothingTypedIsLost) {
  // A user of our own, who may read the unit but not write its objects.
  const std::string userDn = "CN=limited," + ou_;
  const std::string password =
      "Lim1-" + QString::number(QRandomGenerator::system()->generate(), 16).toStdString();
  TLdapAttributeList user;
  user.Add("objectClass", "user");
  user.Add("sAMAccountName", "limited" + std::to_string(getpid() % 100000));
  user.AddUnicodePwd(SpiUtf8(password));
  user.Add("userAccountControl", "512");
  ASSERT_TRUE(admin_->Add(userDn, user)) << admin_->ResultString();
  const std::unique_ptr<TQuarnLdapClient> limited = Connect(userDn, password);
  ASSERT_TRUE(limited->Bound());
  client_ = limited.get();

  const std::string dn = AddContact("guarded", "description", {"kept"});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  QLineEdit& field = PlugField<QLineEdit>(*window, "Edit_tst_description");
  Type(field, "typed by the user");
  QTest::mouseClick(window->ui().Btn_BottomOK, Qt::LeftButton);

  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_EQ(boxes_.shown[0].text, "Insufficient rights access.\n\nStill to be applied: description.");
  ProcessDeletes();
  ASSERT_EQ(list_->Count(), 1) << "a refused OK keeps the window open";
  EXPECT_TRUE(Pending(*window));
  EXPECT_EQ(window->Diff().Replaced.Items(0).Values(), Values{"typed by the user"});
  EXPECT_EQ(field.text(), "typed by the user");
  EXPECT_EQ(ReadBack(dn, "description"), Values{"kept"});

  // Apply again after the refusal starts over and is refused the same way.
  boxes_.shown.clear();
  EXPECT_FALSE(window->Apply());
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(Pending(*window));
  list_.reset();  // the windows go before the client they borrow
}

// The connection lost for good at Apply (nothing is written), or cut after
// the controller wrote the value and before its answer (the box says the
// change may or may not have been made): either way the window stays with
// what was typed, and OK once the controller answers writes it and closes.
TEST_F(PropertiesDcTest, AConnectionLostAtApplyIsReportedAndTheRetryWritesWhatWasTyped) {
  for (const bool answerLost : {false, true}) {
    SCOPED_TRACE(answerLost ? "answer lost" : "lost for good");
    test::DroppableConnection<TQuarnLdapClient> connection(dc_);
    ASSERT_NE(connection.client(), nullptr);
    client_ = connection.client();
    const std::string dn = AddContact(answerLost ? "unanswered" : "unreachable", "description", {"kept"});
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    QLineEdit& field = PlugField<QLineEdit>(*window, "Edit_tst_description");
    Type(field, "typed by the user");

    boxes_.shown.clear();
    if (answerLost)
      connection.CutBeforeAnswerToOperation(LDAP_ASN1_MODIFY_REQUEST);
    else
      connection.Drop();
    QTest::mouseClick(window->ui().Btn_BottomOK, Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    if (answerLost) {
      EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
      EXPECT_TRUE(
          boxes_.shown[0].text.starts_with("The connection to 127.0.0.1 was lost before the directory "
                                           "answered: the change may or may not have been made."))
          << boxes_.shown[0].text;
    } else {
      EXPECT_TRUE(test::SaysConnectionLost(boxes_.shown[0]));
      EXPECT_TRUE(boxes_.shown[0].text.starts_with("The connection to 127.0.0.1 is lost.\n\n"))
          << boxes_.shown[0].text;
    }
    ProcessDeletes();
    ASSERT_EQ(list_->Count(), 1) << "the window stays with what was typed";
    EXPECT_TRUE(Pending(*window));
    EXPECT_EQ(field.text(), "typed by the user");
    EXPECT_EQ(ReadBack(dn, "description"), Values{answerLost ? "typed by the user" : "kept"});

    if (!answerLost) connection.Restore();
    boxes_.shown.clear();
    QTest::mouseClick(window->ui().Btn_BottomOK, Qt::LeftButton);
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
    EXPECT_EQ(ReadBack(dn, "description"), Values{"typed by the user"});
    ProcessDeletes();
    EXPECT_EQ(list_->Count(), 0);  // the window goes before the client it borrows
  }
}

TEST_F(PropertiesDcTest, ClosingWithPendingChangesAsksBeforeDiscardingThem) {
  const std::string dn = AddContact("asked", "description", {"kept"});
  QPointer<TVisProperties> window = Open(dn);
  ASSERT_FALSE(window.isNull());
  QLineEdit& field = PlugField<QLineEdit>(*window, "Edit_tst_description");
  Type(field, "unsaved");

  // Cancel, answered No: the window and its change stay.
  boxes_.answers = {TModalResult::mrNo};
  QTest::mouseClick(window->ui().Btn_BottomCancel, Qt::LeftButton);
  ProcessDeletes();
  ASSERT_FALSE(window.isNull());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Warning");
  EXPECT_EQ(boxes_.shown[0].text, "There are unsaved changes.\r\nAre you sure you want to quit?");
  EXPECT_EQ(boxes_.shown[0].buttons, mbYes | mbNo);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(Pending(*window));

  // The title bar's close, answered Yes: the window goes and is unlisted.
  boxes_.answers = {TModalResult::mrYes};
  window->close();
  ProcessDeletes();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_TRUE(menu_.actions().isEmpty());
  EXPECT_EQ(ReadBack(dn, "description"), Values{"kept"});

  // Nothing pending: closing asks nothing.
  QPointer<TVisProperties> clean = Open(dn);
  clean->close();
  ProcessDeletes();
  EXPECT_TRUE(clean.isNull());
  EXPECT_EQ(boxes_.shown.size(), 2u);
}

TEST_F(PropertiesDcTest, CloseAllFreesEveryWindowWithoutAsking) {
  std::vector<QPointer<TVisProperties>> windows;
  for (const char* name : {"one", "two", "three"}) windows.emplace_back(Open(AddContact(name)));
  PlugField<QLineEdit>(*windows[1], "Edit_tst_description").setText("pending");
  ASSERT_EQ(menu_.actions().size(), 3);
  EXPECT_TRUE(list_->CloseAll());
  for (const auto& window : windows) EXPECT_TRUE(window.isNull());
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_TRUE(menu_.actions().isEmpty());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(PropertiesDcTest, MemberOfTogglesTheObjectInEachListedGroup) {
  const std::string team = "CN=team," + ou_;
  const std::string crew = "CN=crew," + ou_;
  Add(team, {{"objectClass", {"group"}}});
  Add(crew, {{"objectClass", {"group"}}});
  const std::string dn = AddContact("joiner");
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  const auto toggle = [window](const Values& groups) {
    TLdapAttribute list("memberOf");
    for (const std::string& group : groups) list.Add(group);
    window->Commit(atMemberOf, &list);
    return window->Apply();
  };
  ASSERT_TRUE(toggle({team}));
  EXPECT_EQ(ReadBack(team, "member"), Values{dn});
  // Joins the crew and leaves the team.
  ASSERT_TRUE(toggle({crew, team}));
  EXPECT_EQ(ReadBack(crew, "member"), Values{dn});
  EXPECT_EQ(ReadBack(team, "member"), std::nullopt);
  EXPECT_EQ(window->GetAttribute("memberOf"), Values{crew}) << "re-read after Apply";
  EXPECT_TRUE(boxes_.shown.empty());
}

// One Apply with an addition, a deletion, a replacement and groups to join,
// refused at a group that went away; the retry, once the group is back,
// sends only what was not written.
TEST_F(PropertiesDcTest, ARetryAfterARefusalSendsOnlyWhatWasNotWritten) {
  const std::string dn = AddContact("mixed", "telephoneNumber", {"555-0100"});
  TLdapAttribute notes("info");
  notes.Add("old notes");
  ASSERT_TRUE(admin_->Modify(dn, lmoAdd, notes)) << admin_->ResultString();
  Values groups;
  for (const char* cn : {"g1", "g2", "g3"}) {
    groups.push_back("CN=" + std::string(cn) + "," + ou_);
    Add(groups.back(), {{"objectClass", {"group"}}});
  }
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Type(*window->findChild<QLineEdit*>("Edit_usr_description"), "added");
  Type(*window->findChild<QLineEdit*>("Edit_usr_telephoneNumber"), "");
  window->findChild<QPlainTextEdit*>("Memo_tel_info")->setPlainText("new notes");
  TLdapAttribute toggles("memberOf");
  for (const std::string& group : groups) toggles.Add(group);
  window->Commit(atMemberOf, &toggles);
  ASSERT_EQ(window->Diff().Added.Count(), 2);
  ASSERT_EQ(window->Diff().Deleted.Count(), 1);
  ASSERT_EQ(window->Diff().Replaced.Count(), 1);

  ASSERT_TRUE(admin_->Delete(groups[2]));
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_TRUE(boxes_.shown[0].text.ends_with(
      "\n\nWritten: description. Still to be applied: memberOf, telephoneNumber, info."))
      << boxes_.shown[0].text;
  boxes_.shown.clear();
  EXPECT_EQ(ReadBack(dn, "description"), Values{"added"}) << "written before the refusal";
  EXPECT_EQ(ReadBack(groups[0], "member"), Values{dn});
  EXPECT_EQ(ReadBack(groups[1], "member"), Values{dn});
  EXPECT_EQ(ReadBack(dn, "telephoneNumber"), Values{"555-0100"}) << "not reached";
  EXPECT_EQ(PendingValues(*window, "memberOf"), Values{groups[2]}) << "only the group not toggled";
  EXPECT_EQ(PendingValues(*window, "description"), std::nullopt);
  EXPECT_EQ(window->GetAttribute("description"), Values{"added"}) << "joins the loaded attributes";
  EXPECT_TRUE(Pending(*window));

  Add(groups[2], {{"objectClass", {"group"}}});
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "description"), Values{"added"});
  EXPECT_EQ(ReadBack(dn, "telephoneNumber"), std::nullopt);
  EXPECT_EQ(ReadBack(dn, "info"), Values{"new notes"});
  for (const std::string& group : groups) EXPECT_EQ(ReadBack(group, "member"), Values{dn}) << group;
}

// Another administrator changed the field's attribute between the window's
// read and Apply. Where the directory already holds what the edit would
// leave, the edit is done and the one after it is written; where it holds
// their value instead, the refusal is shown, nothing after it is sent and
// the edit stays pending.
TEST_F(PropertiesDcTest, AnEditSomeoneElseMadeMeanwhileEndsDoneAndTheirOwnValueIsRefused) {
  struct Case {
    const char* cn;
    Values loaded;
    const char* typed;
    std::optional<Values> meanwhile;
    bool refused;
  };
  const Case cases[] = {
      {"cleared-too", {"old"}, "", std::nullopt, false},
      {"set-alike", {}, "same", Values{"same"}, false},
      {"replaced", {"old"}, "", Values{"theirs"}, true},
      {"set-otherwise", {}, "mine", Values{"theirs"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cn);
    const std::string dn = AddContact(c.cn, "displayName", c.loaded);
    ASSERT_TRUE(admin_->Modify(dn, lmoAdd, Valued("info", {"old notes"}))) << admin_->ResultString();
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    Type(PlugField<QLineEdit>(*window, "Edit_tst_displayName"), c.typed);
    PlugField<QPlainTextEdit>(*window, "Memo_tst_info").setPlainText("new notes");
    const TLdapAttribute theirs = Valued("displayName", c.meanwhile.value_or(Values{}));
    ASSERT_TRUE(admin_->Modify(dn, c.meanwhile ? lmoReplace : lmoDelete, theirs)) << admin_->ResultString();

    EXPECT_EQ(window->Apply(), !c.refused);
    EXPECT_EQ(ReadBack(dn, "displayName"), c.meanwhile);
    if (c.refused) {
      ASSERT_EQ(boxes_.shown.size(), 1u);
      EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
      EXPECT_EQ(PendingValues(*window, "displayName"), c.typed[0] ? Values{c.typed} : Values{});
      EXPECT_EQ(ReadBack(dn, "info"), Values{"old notes"}) << "not reached";
    } else {
      EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
      EXPECT_FALSE(Pending(*window));
      EXPECT_EQ(ReadBack(dn, "info"), Values{"new notes"});
    }
    boxes_.shown.clear();
    Discard(*window);
  }
}

// A list written before a refusal is not sent again by the retry once the
// cause is mended: a number someone else added to it in between stays, and
// what was refused and what came after it are written.
TEST_F(PropertiesDcTest, ARetryAfterAPartlyRefusedApplyNeitherRewritesNorReversesTheWrittenList) {
  const std::string dn = "CN=partly," + ou_;
  Add(dn, {{"objectClass", {"contact"}},
           {"otherTelephone", {"0101"}},
           {"countryCode", {"0"}},
           {"description", {"old"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  const TLdapAttribute numbers = Valued("otherTelephone", {"0101", "0102"});
  window->CommitList("otherTelephone", &numbers);
  const TLdapAttribute code = Valued("countryCode", {"not a number"});
  window->Commit("countryCode", &code);
  Type(PlugField<QLineEdit>(*window, "Edit_tst_description"), "new");

  EXPECT_FALSE(window->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  boxes_.shown.clear();
  EXPECT_EQ(ReadBack(dn, "otherTelephone").value_or(Values{}).size(), 2u) << "written before the refusal";
  EXPECT_EQ(ReadBack(dn, "description"), Values{"old"}) << "not reached";
  ASSERT_TRUE(admin_->Modify(dn, {TLdapClient::Modifier(lmoAdd, "otherTelephone", "0150")}))
      << admin_->ResultString();

  const TLdapAttribute mended = Valued("countryCode", {"250"});
  window->Commit("countryCode", &mended);
  ApplyWithoutBox(*window);
  Values held = ReadBack(dn, "otherTelephone").value_or(Values{});
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (Values{"0101", "0102", "0150"}));
  EXPECT_EQ(ReadBack(dn, "countryCode"), Values{"250"});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"new"});
}

// Membership at Apply is the directory's judgement, not a comparison with the
// member values read (which a server may cut to their first slice): a window
// holding the DN in another case than the directory's, as a user may type
// it, leaves a large group and joins another.
TEST_F(PropertiesDcTest, MembershipAtApplyIsJudgedByTheDirectory) {
  const std::string dn = AddContact("Joiner");
  Values members;
  for (int i = 0; i < 5; ++i) members.push_back(AddContact("member" + std::to_string(i)));
  members.push_back(dn);
  const std::string large = "CN=large," + ou_;
  const std::string other = "CN=other," + ou_;
  Add(large, {{"objectClass", {"group"}}, {"member", members}});
  Add(other, {{"objectClass", {"group"}}});
  // A server splitting the list would send only part of it at first.
  const TLdapResult* slice = admin_->SearchObject(large, "", Values{"member;range=0-1"});
  ASSERT_NE(slice, nullptr);
  ASSERT_NE(slice->Find("member;range=0-1"), nullptr);
  EXPECT_EQ(slice->Find("member;range=0-1")->Count(), 2);

  TVisProperties* window = Open(QString::fromStdString(dn).toLower().toStdString());
  ASSERT_NE(window, nullptr);
  TLdapAttribute toggles("memberOf");
  toggles.Add(large);
  toggles.Add(other);
  window->Commit(atMemberOf, &toggles);
  ApplyWithoutBox(*window);
  const std::optional<Values> left = ReadBack(large, "member");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->size(), 5u);
  EXPECT_EQ(std::count(left->begin(), left->end(), dn), 0);
  EXPECT_EQ(ReadBack(other, "member"), Values{dn});
}

// The descriptor as the window loaded it, and its DACL's explicit entries.
TSecurityDescriptor LoadedDescriptor(TVisProperties& window) {
  TSecurityDescriptor sd;
  EXPECT_TRUE(sd.FromBinary(window.GetAttributeIndex("nTSecurityDescriptor", 0, "")));
  return sd;
}

TEST_F(PropertiesDcTest, APendingDescriptorIsWrittenInCanonicalOrder) {
  const std::string dn = AddContact("guarded");
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  TSecurityDescriptor sd = LoadedDescriptor(*window);
  ASSERT_FALSE(sd.dacl.empty());
  // An explicit deny appended after the inherited entries: out of order.
  ASSERT_NE(sd.Add(TSecAceType::satAccessDenied, "S-1-1-0", "0x10", "", "", TSecAceScope::sasDacl, 0),
            nullptr);
  TLdapAttribute edited("nTSecurityDescriptor");
  edited.Add(sd.ToBinary());
  window->Commit(atNTSecurityDescriptor, &edited);
  ASSERT_TRUE(window->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);

  TSecurityDescriptor stored;
  ASSERT_TRUE(stored.FromBinary(ReadBack(dn, "nTSecurityDescriptor").value_or(Values{""})[0]));
  ASSERT_FALSE(stored.dacl.empty());
  EXPECT_TRUE(IsDenyAceType(stored.dacl[0].type) && !AceIsInherited(stored.dacl[0]))
      << "the new deny entry comes first";
  bool inherited = false;
  for (const TSecAce& ace : stored.dacl) {
    EXPECT_FALSE(inherited && !AceIsInherited(ace)) << "no explicit entry after an inherited one";
    inherited = inherited || AceIsInherited(ace);
  }
  EXPECT_EQ(stored.owner, sd.owner);

  // A value that does not decode is refused before anything is sent.
  TLdapAttribute garbage("nTSecurityDescriptor");
  garbage.Add("not a descriptor");
  window->Commit(atNTSecurityDescriptor, &garbage);
  EXPECT_FALSE(window->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Parsing error");
  EXPECT_EQ(boxes_.shown[0].text, "Failed to parse ACL.\n\nStill to be applied: nTSecurityDescriptor.");
  EXPECT_TRUE(Pending(*window));
  EXPECT_TRUE(stored.FromBinary(ReadBack(dn, "nTSecurityDescriptor").value_or(Values{""})[0]));
}

// A window that read the descriptor with its SACL writes the SACL back
// with its DACL: an audit entry another administrator added meanwhile is
// not undone unseen, and the box says why. Opened again, the window's entry
// is written beside theirs.
TEST_F(PropertiesDcTest, ASaclChangedMeanwhileIsNotWrittenOver) {
  const std::string dn = AddContact("audited");
  OpenOverAConnectionOfTheirOwn();
  client_->SearchSDFlags = sdiOwner | sdiGroup | sdiDacl | sdiSacl;
  const auto denyEveryone = [this](TVisProperties& window) {
    TSecurityDescriptor sd = LoadedDescriptor(window);
    ASSERT_NE(sd.Add(TSecAceType::satAccessDenied, "S-1-1-0", "0x10", "", "", TSecAceScope::sasDacl, 0),
              nullptr);
    TLdapAttribute edited("nTSecurityDescriptor");
    edited.Add(sd.ToBinary());
    window.Commit(atNTSecurityDescriptor, &edited);
  };
  const auto stored = [&] {
    TSecurityDescriptor sd;
    EXPECT_EQ(ReadSecurityDescriptor(*admin_, dn, sd, sdiDacl | sdiSacl), TSdRead::sdrOk);
    return sd;
  };
  const auto holds = [](const TSecAcl& acl, TSecAceType type) {
    return std::any_of(acl.begin(), acl.end(),
                       [type](const TSecAce& ace) { return ace.type == type && !AceIsInherited(ace); });
  };
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  denyEveryone(*window);
  TSecurityDescriptor theirs = stored();
  ASSERT_NE(theirs.Add(TSecAceType::satAudit, "S-1-1-0", "0x10", "", "", TSecAceScope::sasSacl,
                       safSuccessfulAccess),
            nullptr);
  ASSERT_TRUE(WriteSecurityDescriptor(*admin_, dn, theirs, sdiSacl)) << admin_->ResultString();

  EXPECT_FALSE(window->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(test::SaysChangedMeanwhile(boxes_.shown[0], "nTSecurityDescriptor"));
  boxes_.shown.clear();
  EXPECT_TRUE(holds(stored().sacl, TSecAceType::satAudit));
  EXPECT_FALSE(holds(stored().dacl, TSecAceType::satAccessDenied)) << "nothing was written";

  Discard(*window);
  window = Open(dn);
  ASSERT_NE(window, nullptr);
  denyEveryone(*window);
  ASSERT_TRUE(window->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_TRUE(holds(stored().sacl, TSecAceType::satAudit));
  EXPECT_TRUE(holds(stored().dacl, TSecAceType::satAccessDenied));
  Discard(*window);
}

// Each class's tabs, in the page control's order; the window opens on the
// first of them.
// Apply again after an Apply whose answer was lost, when the controller had
// made the change: whatever the kind of value (a plain field given a value,
// changed or emptied, a list, members (also typed in another case than the
// directory's), a group's type, account flags, logon hours, a list edited in
// the attribute editor), the directory already holds what the
// window would write, so nothing is sent and Apply ends as a normal one.
TEST_F(PropertiesDcTest, ApplyAgainAfterALostAnswerEndsDoneWhenTheChangeWasMade) {
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string allHours(21, '\xff');
  std::string eveningDenied = allHours;
  eveningDenied[20] = '\0';
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  // A user whose pre-2000 name is unique among the runs, with one value.
  const auto user = [](const std::string& account, const char* attribute, const std::string& value) {
    return test::Attributes{{"objectClass", {"user"}},
                            {"sAMAccountName", {account + "-" + std::to_string(getpid() % 100000)}},
                            {attribute, {value}}};
  };
  const auto typeInto = [this](const char* component, const char* text) {
    return [this, component, text](TVisProperties& window) {
      Type(PlugField<QLineEdit>(window, component), text);
    };
  };
  const auto commit = [](const char* name, Values values, bool list = false) {
    return [name, values, list](TVisProperties& window) {
      const TLdapAttribute attribute = Valued(name, values);
      if (list) window.MarkList(name);
      window.CommitEdited(name, &attribute);
    };
  };
  const struct {
    const char* what;
    test::Attributes object;
    const char* attribute;
    Values wanted;  // none: the attribute is taken out
    std::function<void(TVisProperties&)> edit;
  } cases[] = {
      {"a field given a value",
       {{"objectClass", {"contact"}}},
       "description",
       {"typed"},
       typeInto("Edit_tst_description", "typed")},
      {"a field changed",
       {{"objectClass", {"contact"}}, {"description", {"old"}}},
       "description",
       {"new"},
       typeInto("Edit_tst_description", "new")},
      {"a field emptied",
       {{"objectClass", {"contact"}}, {"telephoneNumber", {"555-0100"}}},
       "telephoneNumber",
       {},
       typeInto("Edit_tst_telephoneNumber", "")},
      {"other telephone numbers",
       {{"objectClass", {"contact"}}, {"otherTelephone", {"0101"}}},
       "otherTelephone",
       {"0101", "0102"},
       [](TVisProperties& window) {
         const TLdapAttribute numbers = Valued("otherTelephone", {"0101", "0102"});
         window.CommitList("otherTelephone", &numbers);
       }},
      {"members",
       {{"objectClass", {"group"}}, {"member", {ada}}},
       "member",
       {ada, bob},
       commit("member", {ada, bob})},
      {"members typed in another case",
       {{"objectClass", {"group"}}, {"member", {ada}}},
       "member",
       {ada, bob},
       commit("member", {lower(ada), lower(bob)}, true)},
      {"a group's type",
       {{"objectClass", {"group"}}, {"groupType", {"-2147483646"}}},
       "groupType",
       {"2"},
       commit("groupType", {"2"})},
      {"account flags",
       user("flags", "userAccountControl", "546"),
       "userAccountControl",
       {"544"},
       commit("userAccountControl", {"544"})},
      {"logon hours",
       user("hours", "logonHours", allHours),
       "logonHours",
       {eveningDenied},
       commit("logonHours", {eveningDenied})},
      {"a list in the attribute editor",
       {{"objectClass", {"contact"}}, {"otherMobile", {"0601"}}},
       "otherMobile",
       {"0601", "0602"},
       commit("otherMobile", {"0601", "0602"}, true)},
  };
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dn = "CN=lost" + std::to_string(n++) + "," + ou_;
    Add(dn, c.object);
    TVisProperties* window = OpenThrough(connection, dn);
    ASSERT_NE(window, nullptr);
    c.edit(*window);
    const std::optional<Values> usn = ApplyLosingTheAnswer(*window, connection, dn);
    const std::optional<Values> wanted = c.wanted.empty() ? std::nullopt : std::optional(c.wanted);
    const auto held = [&] {
      std::optional<Values> values = ReadBack(dn, c.attribute);
      if (values) std::sort(values->begin(), values->end());
      return values;
    };
    ASSERT_EQ(held(), wanted) << "the controller made the change";

    ExpectApplyEndsDone(*window, dn, usn);
    EXPECT_EQ(held(), wanted);
    EXPECT_EQ(window->GetAttribute(c.attribute).size(), c.wanted.size()) << "read again";
    window->close();
    ProcessDeletes();
  }
  client_ = admin_.get();
}

// The same for a descriptor, compared in the canonical order the window
// writes it in; and a list someone else changed after the lost answer is
// neither what the window read nor what it would write: still refused.
TEST_F(PropertiesDcTest, AfterALostAnswerOnlyAValueNeitherReadNorWrittenIsRefused) {
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  const std::string guarded = AddContact("guarded");
  TVisProperties* window = OpenThrough(connection, guarded);
  ASSERT_NE(window, nullptr);
  TSecurityDescriptor sd = LoadedDescriptor(*window);
  ASSERT_NE(sd.Add(TSecAceType::satAccessDenied, "S-1-1-0", "0x10", "", "", TSecAceScope::sasDacl, 0),
            nullptr);
  TLdapAttribute edited("nTSecurityDescriptor");
  edited.Add(sd.ToBinary());
  window->Commit(atNTSecurityDescriptor, &edited);
  ExpectApplyEndsDone(*window, guarded, ApplyLosingTheAnswer(*window, connection, guarded));
  TSecurityDescriptor stored;
  ASSERT_TRUE(stored.FromBinary(ReadBack(guarded, "nTSecurityDescriptor").value_or(Values{""})[0]));
  ASSERT_FALSE(stored.dacl.empty());
  EXPECT_TRUE(IsDenyAceType(stored.dacl[0].type) && !AceIsInherited(stored.dacl[0]));
  window->close();
  ProcessDeletes();

  const std::string listed = AddContact("listed", "otherTelephone", {"0101"});
  window = OpenThrough(connection, listed);
  ASSERT_NE(window, nullptr);
  const TLdapAttribute numbers = Valued("otherTelephone", {"0101", "0102"});
  window->CommitList("otherTelephone", &numbers);
  ApplyLosingTheAnswer(*window, connection, listed);
  ASSERT_TRUE(admin_->Modify(listed, {TLdapClient::Modifier(lmoAdd, "otherTelephone", "0150")}))
      << admin_->ResultString();
  EXPECT_FALSE(window->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(test::SaysChangedMeanwhile(boxes_.shown[0], "otherTelephone"));
  EXPECT_TRUE(Pending(*window));
  const std::optional<Values> held = ReadBack(listed, "otherTelephone");
  EXPECT_EQ(held ? held->size() : 0u, 3u) << "their number stays";
  Discard(*window);
  ProcessDeletes();
  client_ = admin_.get();
}

// A field shows the first of an attribute's values: an edit replaces that
// value only and an emptied field takes it out, so the values it does not
// show stay. One value written where someone else added another meanwhile
// would drop theirs unseen: refused, and written beside it once the window
// shows it. A value they replaced is the user's to set.
TEST_F(PropertiesDcTest, AFieldOverSeveralValuesNeverDropsTheOnesItDoesNotShow) {
  const auto sorted = [](Values values) {
    std::sort(values.begin(), values.end());
    return values;
  };
  const struct {
    const char* what;
    std::vector<QString> typed;  // one after the other
  } edits[] = {{"the first of two changed", {"new"}},
               {"the first of two emptied", {""}},
               {"the first of two emptied and typed again", {"", "new"}}};
  int n = 0;
  for (const auto& c : edits) {
    SCOPED_TRACE(c.what);
    const std::string dn = AddContact("several" + std::to_string(n++), "description", {"one", "two"});
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    QLineEdit& field = PlugField<QLineEdit>(*window, "Edit_tst_description");
    Values stored{field.text() == "one" ? "two" : "one"};
    if (!c.typed.back().isEmpty()) stored.push_back(c.typed.back().toStdString());
    for (const QString& text : c.typed) Type(field, text);
    ApplyWithoutBox(*window);
    EXPECT_EQ(sorted(ReadBack(dn, "description").value_or(Values{})), sorted(stored));
    window->close();
  }

  for (const bool added : {true, false}) {
    SCOPED_TRACE(added ? "they added a value" : "they replaced the value");
    const std::string dn = AddContact("meanwhile" + std::to_string(n++), "description", {"mine"});
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    Type(PlugField<QLineEdit>(*window, "Edit_tst_description"), "new");
    ASSERT_TRUE(
        admin_->Modify(dn, {TLdapClient::Modifier(added ? lmoAdd : lmoReplace, "description", "theirs")}))
        << admin_->ResultString();
    EXPECT_EQ(window->Apply(), !added);
    if (!added) {
      EXPECT_TRUE(boxes_.shown.empty());
      EXPECT_EQ(ReadBack(dn, "description"), Values{"new"});
      Discard(*window);
      continue;
    }
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(test::SaysChangedMeanwhile(boxes_.shown[0], "description"));
    EXPECT_EQ(sorted(ReadBack(dn, "description").value_or(Values{})), (Values{"mine", "theirs"}));
    Discard(*window);
    window = Open(dn);
    ASSERT_NE(window, nullptr);
    QLineEdit& field = PlugField<QLineEdit>(*window, "Edit_tst_description");
    const std::string unseen = field.text() == "mine" ? "theirs" : "mine";
    Type(field, "new");
    ApplyWithoutBox(*window);
    EXPECT_EQ(sorted(ReadBack(dn, "description").value_or(Values{})), sorted({"new", unseen}));
    Discard(*window);
  }
}

TEST_F(PropertiesDcTest, InetOrgPersonComputerAndVolumeObjectsHaveTheirTabSets) {
  using U = Ui::TVisProperties;
  const std::string person = "CN=person," + ou_;
  Add(person, {{"objectClass", {"inetOrgPerson"}}, {"sAMAccountName", {"iop" + std::to_string(getpid())}}});
  const std::string computer = "CN=pc1," + ou_;
  Add(computer,
      {{"objectClass", {"computer"}}, {"sAMAccountName", {"pc1" + std::to_string(getpid()) + "$"}}});
  const std::string volume = "CN=share," + ou_;
  Add(volume, {{"objectClass", {"volume"}}, {"uNCName", {R"(\\srv\share)"}}});
  const struct {
    std::string dn;
    std::vector<QWidget * U::*> sheets;
  } cases[] = {
      {person,
       {&U::Tab_UserGeneral, &U::Tab_Address, &U::Tab_Account, &U::Tab_Profile, &U::Tab_Telephone,
        &U::Tab_Organization, &U::Tab_PublishedCertificates, &U::Tab_MemberOf, &U::Tab_Object,
        &U::Tab_Security, &U::Tab_Attributes}},
      {computer,
       {&U::Tab_ComputerGeneral, &U::Tab_OperatingSystem, &U::Tab_Location, &U::Tab_MemberOf,
        &U::Tab_ManagedBy, &U::Tab_Object, &U::Tab_Security, &U::Tab_Attributes, &U::Tab_Bitlocker,
        &U::Tab_LAPS}},
      {volume,
       {&U::Tab_VolumeGeneral, &U::Tab_ManagedBy, &U::Tab_Object, &U::Tab_Security, &U::Tab_Attributes}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dn);
    TVisProperties* window = Open(c.dn);
    ASSERT_NE(window, nullptr);
    QTabWidget& pages = *window->ui().PageControl;
    std::vector<std::string> shown;
    for (int i = 0; i < pages.count(); ++i)
      if (pages.isTabVisible(i)) shown.push_back(pages.widget(i)->objectName().toStdString());
    std::vector<std::string> expected;
    for (QWidget* U::*sheet : c.sheets) expected.push_back((window->ui().*sheet)->objectName().toStdString());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(pages.currentWidget(), window->ui().*c.sheets.front());
    EXPECT_TRUE(window->Diff().IsEmpty());
    window->close();
  }
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
}

// A window opens centred on the main window, wide enough for its tabs to
// need no scroll arrows, and on its first tab.
TEST_F(PropertiesDcTest, AWindowOpensCentredOnItsOwnerWithEveryTabInView) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  owner.resize(420, 300);
  owner.move(screen.center() + QPoint(40, 30) - QPoint(210, 150));  // off the screen's centre
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  TVisPropertiesList list(&owner, nullptr, [this] { return client_; });
  const std::string user = AddUser("wide");
  const std::string group = "CN=team," + ou_;
  Add(group, {{"objectClass", {"group"}}});
  const std::string unit = "OU=unit," + ou_;
  Add(unit, {{"objectClass", {"organizationalUnit"}}});
  const struct {
    std::string dn;
    bool fitsTheTestScreen;  // a user's eleven tabs are wider than the test's screen
  } cases[] = {{group, true}, {unit, true}, {user, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dn);
    ASSERT_TRUE(list.Open("opened", c.dn));
    ASSERT_EQ(list.Count(), 1);
    TVisProperties& window = *list.Windows(0);
    QTabWidget& pages = *window.ui().PageControl;
    int first = 0;
    while (first < pages.count() && !pages.isTabVisible(first)) ++first;
    EXPECT_EQ(pages.currentIndex(), first) << pages.currentWidget()->objectName().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
    if (!c.fitsTheTestScreen) {
      EXPECT_LT(frame.width(), pages.tabBar()->sizeHint().width()) << "kept to the screen, not to the tabs";
    } else {
      EXPECT_TRUE(screen.contains(frame)) << frame.width() << "x" << frame.height();
      const QPoint offset = frame.center() - owner.frameGeometry().center();
      EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
      for (QToolButton* arrow : pages.tabBar()->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << arrow->objectName().toStdString();
      const int last = pages.tabBar()->count() - 1;
      EXPECT_LE(pages.tabBar()->tabRect(last).right(), pages.tabBar()->width());
    }
    test::SaveWindowShot(window,
                         QString::fromStdString("properties_opened_" + c.dn.substr(3, c.dn.find(',') - 3)));
    list.CloseAll();
  }
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
}

// A window that cannot be filled is not left half-built: the reason is
// shown and nothing is listed.
TEST_F(PropertiesDcTest, AWindowThatCannotBeFilledIsFreedAndSaysWhy) {
  const std::string dn = AddContact("unfilled");
  admin_->SearchRangeBegin();  // a client left in the middle of a ranged read
  EXPECT_TRUE(list_->Open("unfilled", dn));
  admin_->SearchRangeEnd();
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_TRUE(menu_.actions().isEmpty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  EXPECT_TRUE(boxes_.shown[0].text.starts_with("The properties cannot be shown: ")) << boxes_.shown[0].text;
  EXPECT_NE(boxes_.shown[0].text.find("SearchRangeBegin"), std::string::npos) << boxes_.shown[0].text;
  EXPECT_NE(Open(dn), nullptr) << "the next opening works";
}

TEST_F(PropertiesDcTest, WindowShot) {
  const std::string dn = AddContact("pictured", "description", {"A contact with a description"});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Type(PlugField<QLineEdit>(*window, "Edit_tst_description"), "edited");
  EXPECT_FALSE(test::SaveWindowShot(*window, "properties_window").isEmpty());
}

}  // namespace
}  // namespace quarn
