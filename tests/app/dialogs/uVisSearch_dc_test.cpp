// The search dialog against the test domain controller: searches by name,
// by attribute conditions and by a raw filter under a path of a fresh
// organisational unit, values with filter characters searched literally,
// scopes and paging, refused searches and invalid filters, the results shown
// in the main window, and the main window's Search actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/uVisSearch.h"
#include "app/mainwindow/ldaptreenode.h"
#include "app/mainwindow/quarntreeview.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.searchedit.h"
#include "directory/ldap/dn.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/main_window_fixture.h"
#include "ui_uVisMain.h"
#include "ui_uVisSearch.h"

namespace quarn::test {
namespace {

using Names = std::set<std::string>;

class VisSearchDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenConnected();
  }

  void TearDown() override {
    if (dialog_) dialog_->close();
    MainWindowFixture::TearDown();
  }

  TVisSearch& Open(const std::string& path) {
    dialog_ = new TVisSearch(&Window(), *Window().Ldap(), dc.baseDn);
    dialog_->ui().Edit_Path->setText(QString::fromStdString(path));
    dialog_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_));
    return *dialog_;
  }

  Ui::TVisSearch& Ui() { return dialog_->ui(); }
  TKivGrid& Result() { return *Ui().KivGrid_Result; }

  void Search() { QTest::mouseClick(Ui().BitBtn_Search, Qt::LeftButton); }

  Names SearchName(const QString& text) {
    Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Basic);
    Ui().Edit_BasicValue->setText(text);
    Search();
    return Listed();
  }

  Names SearchFilter(const QString& filter) {
    Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Expert);
    Ui().Memo_ExpFilter->setPlainText(filter);
    Search();
    return Listed();
  }

  void AddCondition(const QString& key, const QString& condition, const QString& value = {}) {
    Ui().KivSearchEdit_AdvKey->setEditText(key);
    Ui().ComboBox_AdvCondition->setCurrentText(condition);
    Ui().Edit_AdvValue->setText(value);
    ASSERT_TRUE(Ui().BitBtn_Add->isEnabled()) << key.toStdString();
    QTest::mouseClick(Ui().BitBtn_Add, Qt::LeftButton);
  }

  Names Listed() {
    Names names;
    for (TKivNode* node : Result().VisibleNodes()) {
      const TDocVariantData& row = *Result().GetNodeAsPDocVariantData(node, false);
      names.insert(row.value("name", std::string()));
    }
    return names;
  }

  // Focuses the result row of a DN, with the keyboard focus in the grid.
  void FocusRow(const std::string& dn) {
    const std::vector<TKivNode*> nodes = Result().GetNodesBy("distinguishedName", dn.c_str());
    ASSERT_FALSE(nodes.empty()) << dn << " is not listed";
    Result().setFocus();
    Result().selectionModel()->setCurrentIndex(
        Result().IndexOf(nodes.front()), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  std::string OuName() const { return ouDN.substr(3, ouDN.find(',') - 3); }

  TVisSearch* dialog_ = nullptr;  // frees itself when closed
};

TEST_F(VisSearchDcTest, BasicPageFindsNamesLiterallyInEveryScope) {
  const std::string ada = AddContact("Ada", ouDN);
  AddContact("Adam", ouDN, "the second");
  AddContact("Ada (x*)", ouDN);
  AddContact("Bob", ouDN);
  const std::string sub = AddOu("Sub", ouDN);
  AddContact("Adalbert", sub);
  Open(ouDN);

  EXPECT_EQ(SearchName("ada"), (Names{"Ada", "Adam", "Ada (x*)", "Adalbert"}));
  // Filter characters are part of the name searched for.
  EXPECT_EQ(SearchName("(x*"), (Names{"Ada (x*)"}));
  EXPECT_EQ(SearchName("a*a"), Names{});
  EXPECT_EQ(SearchName("x)(name=*"), Names{});
  EXPECT_EQ(Ui().Label_ResultCount->text(), "Total : 0 elements");
  // The row of an entry: the most specific class, the attributes it has.
  SearchName(" Adam ");
  ASSERT_EQ(Result().Data().size(), 1u);
  EXPECT_EQ(Result().Data()[0], (TDocVariantData{{"objectClass", "contact"},
                                                 {"distinguishedName", "CN=Adam," + ouDN},
                                                 {"name", "Adam"},
                                                 {"description", "the second"}}));
  SearchName("Ada (");
  ASSERT_EQ(Result().Data().size(), 1u);
  EXPECT_EQ(Result().Data()[0].count("description"), 0u) << "no description, no member";

  // An empty name lists every object, as far as the scope reaches.
  const Names everything = {OuName(), "Ada", "Adam", "Ada (x*)", "Bob", "Sub", "Adalbert"};
  EXPECT_EQ(SearchName(""), everything);
  Ui().ComboBox_SearchScope->setCurrentText("Single Level");
  EXPECT_EQ(SearchName(""), (Names{"Ada", "Adam", "Ada (x*)", "Bob", "Sub"}));
  Ui().ComboBox_SearchScope->setCurrentText("Base Object");
  EXPECT_EQ(SearchName(""), Names{OuName()});
  Ui().ComboBox_SearchScope->setCurrentText("Whole Subtree");
  SearchName("");
  FocusRow(ada);
  Shot(*dialog_, "uvissearch_basic");
}

// Names holding what a DN or a filter escapes, and text beyond ASCII, are
// found by what is typed, under a path whose own name needs escaping.
TEST_F(VisSearchDcTest, NamesThatNeedEscapingAreFoundAsTypedUnderAnEscapedPath) {
  const std::string odd = AddOu(LdapEscapeDnValue("a,b=c+d"), ouDN);
  for (const char* name : {"back\\slash", "Doe, John", "x=y+z;w", "#lead", "é日😀", "par(en)s"})
    AddContact(LdapEscapeDnValue(name), odd);
  Open(odd);
  const std::pair<QString, Names> cases[] = {
      {"\\", {"back\\slash"}}, {"Doe, J", {"Doe, John"}}, {"=y+z;", {"x=y+z;w"}},
      {"#", {"#lead"}},        {"日😀", {"é日😀"}},         {"(en)", {"par(en)s"}},
  };
  for (const auto& [text, names] : cases) EXPECT_EQ(SearchName(text), names) << text.toStdString();

  Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Advanced);
  AddCondition("name", "Equal", "x=y+z;w");
  Search();
  EXPECT_EQ(Listed(), Names{"x=y+z;w"});
  EXPECT_TRUE(Modals().Seen().empty());
}

TEST_F(VisSearchDcTest, AdvancedPageCombinesConditionsWithEscapedValues) {
  AddContact("Ada", ouDN, "first");
  AddContact("Adam", ouDN);
  AddContact("Ad*x", ouDN, "star");
  AddContact("Bob", ouDN, "b*ob");
  Open(ouDN);
  Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Advanced);
  AddCondition("name", "Start with", "Ad");
  AddCondition("description", "Present");
  Ui().RadioButton_AllCondition->setChecked(true);
  // Each row keeps its own condition, whatever the box shows now.
  Ui().ComboBox_AdvCondition->setCurrentText("Absent");
  Search();
  EXPECT_EQ(Listed(), (Names{"Ada", "Ad*x"}));
  Shot(*dialog_, "uvissearch_advanced");

  // This test's OU is named "Advanced...".
  Ui().RadioButton_OneCondition->setChecked(true);
  Search();
  EXPECT_EQ(Listed(), (Names{OuName(), "Ada", "Adam", "Ad*x", "Bob"}));

  // A star typed as a value is a star, not a wildcard.
  Ui().KivGrid_AdvDetails->LoadData(TDocVariantData::array());
  AddCondition("name", "Start with", "Ad*");
  AddCondition("description", "Equal", "b*ob");
  AddCondition("name", "Is different", "Bob");
  Ui().RadioButton_AllCondition->setChecked(false);
  Search();
  EXPECT_EQ(Listed(), (Names{OuName(), "Ada", "Adam", "Ad*x", "Bob"})) << "the OR with the third row";
  Ui().RadioButton_AllCondition->setChecked(true);
  Search();
  EXPECT_EQ(Listed(), Names{});
  Ui().KivGrid_AdvDetails->LoadData(TDocVariantData::array());
  AddCondition("name", "Start with", "Ad*");
  AddCondition("description", "Absent");
  Ui().RadioButton_OneCondition->setChecked(true);
  Search();
  EXPECT_EQ(Listed(), (Names{OuName(), "Adam", "Ad*x"}));
}

TEST_F(VisSearchDcTest, ExpertPageSendsTheFilterAsWrittenAndReportsErrors) {
  AddContact("Ada", ouDN);
  AddContact("Adam", ouDN);
  AddContact("Bob", ouDN, "builder");
  Open(ouDN);
  // Wildcards of a raw filter are wildcards; outer parentheses are optional.
  EXPECT_EQ(SearchFilter("(|(name=Ad*)(description=b*))"), (Names{"Ada", "Adam", "Bob"}));
  EXPECT_EQ(SearchFilter("  &(objectClass=contact)(!(name=Ada))\n"), (Names{"Adam", "Bob"}));

  // An invalid filter: a clear error, and the dialog stays.
  SearchFilter("(name=Ada");
  ASSERT_FALSE(Modals().Seen().empty());
  EXPECT_EQ(Modals().Seen().back().title, "LDAP Error");
  EXPECT_TRUE(Modals().Seen().back().text.contains("Invalid Expression"))
      << Modals().Seen().back().text.toStdString();
  EXPECT_TRUE(dialog_->isVisible());
  // Two terms without an operator, or one more parenthesis than opened, are
  // not read as a value holding the rest.
  for (const char* malformed : {"(name=Ada)(name=Bob)", "(name=Ada))", "(!(name=Ada)(name=Bob))"}) {
    const size_t before = Modals().Seen().size();
    EXPECT_EQ(SearchFilter(malformed), Names{}) << malformed;
    ASSERT_EQ(Modals().Seen().size(), before + 1) << malformed;
    EXPECT_TRUE(Modals().Seen().back().text.contains("Invalid Expression")) << malformed;
  }

  // A path that does not exist: the directory's refusal.
  const size_t seen = Modals().Seen().size();
  Ui().Edit_Path->setText(QString::fromStdString("OU=Missing," + ouDN));
  EXPECT_EQ(SearchFilter("(objectClass=*)"), Names{});
  ASSERT_EQ(Modals().Seen().size(), seen + 1);
  EXPECT_EQ(Modals().Seen().back().title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen().back().text.isEmpty());
  EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(VisSearchDcTest, PageCountLimitsThePagesRead) {
  for (int i = 1; i <= 25; ++i) AddContact("P" + std::to_string(100 + i), ouDN);
  Open(ouDN);
  struct Case {
    const char* size;
    const char* count;
    size_t listed;
  };
  for (const Case& c : {Case{"10", "2", 20}, Case{"10", "0", 25}, Case{"10", "1", 10}, Case{"7", "3", 21},
                        Case{"2000", "1", 25}, Case{"25", "1", 25}}) {
    SCOPED_TRACE(std::string(c.size) + " x " + c.count);
    Ui().Edit_PageSize->setText(c.size);
    Ui().Edit_PageCount->setText(c.count);
    EXPECT_EQ(SearchFilter("(objectClass=contact)").size(), c.listed);
    // A list the page count cut says so, and how to list it whole.
    const QLabel& cut = *Ui().Label_ResultCut;
    EXPECT_EQ(cut.isVisibleTo(dialog_), c.listed < 25);
    if (c.listed < 25) {
      const std::string asked = std::to_string(std::stoi(c.size) * std::stoi(c.count));
      EXPECT_EQ(cut.text().toStdString(),
                "The list is partial: more objects match than the " + asked + " asked (Page size " + c.size +
                    " times Page count " + c.count +
                    "). To list them all, set the Page count to 0 on the Options page.");
      Shot(*dialog_, "uvissearch_partial_list");
    }
  }
  // The paging state of the window's client is reset for its next search.
  EXPECT_EQ(Window().Ldap()->SearchCookie, "");
}

// The scope chosen in the dialog is its own searches': the main window's
// client, which the dialog borrows, keeps the one it had, so a property
// window opened afterwards still offers the domain as logon-name suffix.
TEST_F(VisSearchDcTest, TheScopeChosenLeavesTheMainWindowsSearchesAlone) {
  const std::string user = "CN=Scoped," + ouDN;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "user");
  attributes.Add("sAMAccountName", "scoped-" + std::to_string(QCoreApplication::applicationPid()));
  ASSERT_TRUE(Admin().Add(user, attributes)) << Admin().ResultString();
  const TLdapSearchScope before = Window().Ldap()->SearchScope;
  Open(ouDN);
  Ui().ComboBox_SearchScope->setCurrentText("Base Object");
  EXPECT_EQ(SearchName(""), Names{OuName()});
  EXPECT_EQ(Window().Ldap()->SearchScope, before);
  dialog_->close();
  dialog_ = nullptr;

  ASSERT_TRUE(Window().PropertiesList().Open("Scoped", user));
  auto* suffixes = Window().PropertiesList().Windows(0)->findChild<QComboBox*>("ComboBox_acc_Domain");
  ASSERT_NE(suffixes, nullptr);
  EXPECT_NE(suffixes->findText("@quarn.test"), -1);
  Window().PropertiesList().CloseAll();
}

TEST_F(VisSearchDcTest, ResultsAreShownInTheMainWindowAndBecomeNewPaths) {
  const std::string sub = AddOu("Sub", ouDN);
  const std::string bob = AddContact("Bob", sub);
  AddContact("Carol", sub);
  Open(dc.baseDn);
  ASSERT_EQ(SearchName("Bob").count("Bob"), 1u);
  Ui().Edit_Path->setText(QString::fromStdString(ouDN));
  SearchName("");

  FocusRow(bob);
  ASSERT_TRUE(Ui().Action_ShowInView->isEnabled());
  Ui().Action_ShowInView->trigger();
  const TLdapTreeNode* node = Window().ui().Tree_User->Selected();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->DistinguishedName(), sub);
  std::vector<std::string> selected;
  for (const TDocVariantData* row : Window().ui().KivGrid_ObjectsView->SelectedObjects())
    selected.push_back(row->value("distinguishedName", std::string()));
  EXPECT_EQ(selected, std::vector<std::string>{bob});

  // Properties: shown in view, then the property window of the object.
  FocusRow(bob);
  QTest::keyClick(&Result(), Qt::Key_Return);
  EXPECT_TRUE(Window().PropertiesList().Exists(bob));
  Window().PropertiesList().CloseAll();

  // Search New takes the row's DN as path; Search from also searches there.
  FocusRow(sub);
  Ui().Action_SearchNew->trigger();
  EXPECT_EQ(Ui().Edit_Path->text().toStdString(), sub);
  Ui().Edit_Path->setText(QString::fromStdString(ouDN));
  FocusRow(sub);
  Ui().Action_SearchFrom->trigger();
  EXPECT_EQ(Ui().Edit_Path->text().toStdString(), sub);
  EXPECT_EQ(Listed(), (Names{"Sub", "Bob", "Carol"}));
}

// Results deleted or moved by another administrator after the search:
// Properties says the object is not there, and opens no window of the
// container the main window shows instead.
TEST_F(VisSearchDcTest, PropertiesOfAResultGoneSinceTheSearchSaySoAndOpenNoOtherObject) {
  const std::string sub = AddOu("Sub", ouDN);
  const std::string bob = AddContact("Bob", sub);
  const std::string carol = AddContact("Carol", sub);
  AddContact("Dave", sub);
  Open(ouDN);
  ASSERT_EQ(SearchName("").count("Bob"), 1u);
  ASSERT_TRUE(Admin().Delete(bob)) << Admin().ResultString();
  ASSERT_TRUE(Admin().ModifyDN(carol, "CN=Carol", ouDN, true)) << Admin().ResultString();
  for (const std::string& gone : {bob, carol}) {
    SCOPED_TRACE(gone);
    const std::size_t seen = Modals().Seen().size();
    Modals().ThenClick("OK");
    dialog_->activateWindow();  // the main window came forward for the last one
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    FocusRow(gone);
    QTest::keyClick(&Result(), Qt::Key_Return);
    ASSERT_EQ(Modals().Seen().size(), seen + 1);
    EXPECT_EQ(Modals().Seen().back().title, "LDAP Error");
    EXPECT_EQ(Window().PropertiesList().Count(), 0) << "no window of another object";
    EXPECT_TRUE(dialog_->isVisible());
  }
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(VisSearchDcTest, MainWindowSearchesUnderTheSelectedNodeOrTheBase) {
  const std::string sub = AddOu("Sub", ouDN);
  AddContact("Doravale", sub);
  ASSERT_TRUE(SelectNode(sub));
  struct Case {
    const char* action;
    std::string path;
  };
  for (const Case& c : {Case{"Action_Search", sub}, Case{"Action_SearchRoot", dc.baseDn}}) {
    QString path;
    Names names;
    bool modal = false;
    Modals().Then([&](QWidget& window) {
      auto* search = qobject_cast<TVisSearch*>(&window);
      ASSERT_NE(search, nullptr) << window.metaObject()->className();
      modal = search->isModal();
      path = search->ui().Edit_Path->text();
      search->ui().Edit_BasicValue->setText("Doravale");
      QTest::mouseClick(search->ui().BitBtn_Search, Qt::LeftButton);
      for (TKivNode* node : search->ui().KivGrid_Result->VisibleNodes())
        names.insert(search->ui().KivGrid_Result->GetNodeAsPDocVariantData(node, false)->value("name", ""));
      if (std::string(c.action) == "Action_Search") Shot(*search, "uvissearch_from_main");
      search->close();
    });
    Trigger(c.action);
    EXPECT_TRUE(Modals().AllAnswered()) << c.action;
    EXPECT_TRUE(modal) << c.action;
    EXPECT_EQ(path.toStdString(), c.path) << c.action;
    EXPECT_EQ(names, Names{"Doravale"}) << c.action;
  }
}

// The search is modal, but a property window opened from its results takes
// input at once (keys and clicks as the platform sends them, which a modal
// window blocks from the windows it does not own): an edit applied there is
// written while the search stays open and usable; the window stays once
// the search is closed.
TEST_F(VisSearchDcTest, APropertyWindowOpenedFromTheResultsWorksWhileTheSearchIsOpen) {
  const std::string bob = AddContact("Bob", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  TVisProperties* window = nullptr;
  // Works beside the search that the main window opened; the search is
  // closed afterwards, whatever failed.
  const auto beside = [&](TVisSearch& search) {
    SearchName("Bob");
    QApplication::setActiveWindow(&search);  // as the platform makes a modal window
    FocusRow(bob);
    QTest::keyClick(&Result(), Qt::Key_Return);
    ASSERT_EQ(Window().PropertiesList().Count(), 1);
    window = Window().PropertiesList().Windows(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QLineEdit* description = DescriptionEdit(*window);
    ASSERT_NE(description, nullptr);
    description->setFocus();
    for (const char letter : std::string("typed")) QTest::keyClick(window->windowHandle(), letter);
    EXPECT_EQ(description->text(), "typed");
    QPushButton& apply = *window->findChild<QPushButton*>("Btn_BottomApply");
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      apply.mapTo(window, apply.rect().center()));
    const TLdapAttribute* written = Admin().SearchObject(bob, "", "description");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetReadable(0), "typed");
    Shot(*window, "properties_beside_search");

    // The search itself still answers, and searches again.
    EXPECT_TRUE(search.isVisible());
    Ui().Edit_BasicValue->clear();
    Ui().Edit_BasicValue->setFocus();
    for (const char letter : std::string("Nobody")) QTest::keyClick(search.windowHandle(), letter);
    QTest::keyClick(search.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(Listed().empty());
  };
  Modals().Then([&](QWidget& modal) {
    auto* search = qobject_cast<TVisSearch*>(&modal);
    ASSERT_NE(search, nullptr) << modal.metaObject()->className();
    dialog_ = search;
    beside(*search);
    search->close();
    dialog_ = nullptr;
  });
  Trigger("Action_Search");
  EXPECT_TRUE(Modals().AllAnswered());
  ASSERT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_EQ(Window().PropertiesList().Windows(0), window);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(VisSearchDcTest, AConnectionLostWhenTheBaseIsChosenIsShownAndTheDialogStays) {
  DroppableConnection<TLdapClient> connection(dc);
  ASSERT_NE(connection.client(), nullptr);
  dialog_ = new TVisSearch(&Window(), *connection.client(), dc.baseDn);
  Ui().Edit_Path->setText(QString::fromStdString(ouDN));
  dialog_->show();

  connection.Drop();
  Modals().ThenClick("OK");
  Ui().Action_ChangeDN->trigger();
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_TRUE(test::SaysConnectionLost(Modals().Seen()[0]));
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(Ui().Edit_Path->text().toStdString(), ouDN);

  // Once the controller answers again the picker opens on the path.
  connection.Restore();
  Modals().Then([](QWidget& picker) { picker.findChild<QPushButton*>("BitBtn_Cancel")->click(); });
  Ui().Action_ChangeDN->trigger();
  EXPECT_TRUE(Modals().AllAnswered());
  EXPECT_EQ(Modals().Seen().size(), 2u);
  EXPECT_EQ(Ui().Edit_Path->text().toStdString(), ouDN);
  dialog_->close();  // the dialog goes before the client it borrows
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  dialog_ = nullptr;
}

}  // namespace
}  // namespace quarn::test
