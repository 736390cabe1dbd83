// The object picker against the test domain controller: finding users,
// groups and contacts by name in a fresh organisational unit, names with
// filter characters, the class menu, selections kept across searches, the
// page limits, refused searches and a connection lost while choosing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/uOmniselect.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "components/kiv.ui.searchedit.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_filter.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tab_stops.h"
#include "ui_uOmniselect.h"

namespace quarn::test {
namespace {

using DNs = std::set<std::string>;
using Names = std::set<std::string>;

class OmniselectDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenConnected();
    accountPrefix_ = "q" + QString::number(QRandomGenerator::global()->bounded(0x1000000), 16).toStdString();
  }

  void TearDown() override {
    picker_.reset();
    MainWindowFixture::TearDown();
  }

  // An object of the class under the test's OU; accounts get a
  // sAMAccountName unique to the run.
  std::string Add(const std::string& objectClass, const std::string& rdnValue) {
    const std::string dn = "CN=" + LdapEscapeDnValue(rdnValue) + "," + ouDN;
    TLdapAttributeList attributes;
    attributes.Add("objectClass", objectClass);
    if (objectClass != "contact") {
      const std::string account = AccountName(++accounts_);
      attributes.Add("sAMAccountName", objectClass == "computer" ? account + "$" : account);
    }
    EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
    return dn;
  }

  // The account name of the n-th account made by the test.
  std::string AccountName(int n) const { return accountPrefix_ + "-" + std::to_string(n); }

  TVisOmniselect& Open(std::vector<std::string> classes, bool multiSelect, std::string fragment = {},
                       std::string base = {}) {
    picker_ = std::make_unique<TVisOmniselect>(&Window(), *Window().Ldap(), std::move(classes),
                                               base.empty() ? ouDN : base, multiSelect, std::move(fragment));
    picker_->setWindowTitle("Select objects");
    picker_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(picker_.get()));
    return *picker_;
  }

  TKivGrid& Grid() { return *picker_->ui().KivGrid_Items; }

  DNs Listed() {
    DNs dns;
    for (TKivNode* node : Grid().VisibleNodes()) dns.insert(Row(node)["distinguishedName"]);
    return dns;
  }

  Names ListedNames() {
    Names names;
    for (TKivNode* node : Grid().VisibleNodes()) names.insert(Row(node)["name"]);
    return names;
  }

  const TKivDoc& Row(TKivNode* node) { return *Grid().GetNodeAsPDocVariantData(node, false); }

  TKivNode* NodeOf(const std::string& dn) {
    const std::vector<TKivNode*> nodes = Grid().GetNodesBy("distinguishedName", dn);
    return nodes.empty() ? nullptr : nodes.front();
  }

  // Types into the search box and waits for the delayed refresh.
  void Type(const QString& text) {
    TKivSearchEdit& box = *picker_->ui().SearchEdit_List;
    box.lineEdit()->setFocus();
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), text);
    ASSERT_TRUE(QTest::qWaitFor([&box] { return !box.SearchPending(); }, 20000));
  }

  // A click on the row (with Ctrl: added to the selection).
  void Click(const std::string& dn, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    TKivNode* node = NodeOf(dn);
    ASSERT_NE(node, nullptr) << dn << " is not listed";
    const QRect rect = Grid().visualRect(Grid().IndexOf(node, 1));
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, modifiers, rect.center());
  }

  DNs Chosen() {
    const std::vector<std::string> dns = picker_->GetSelectedObjects();
    return DNs(dns.begin(), dns.end());
  }

  std::unique_ptr<TVisOmniselect> picker_;
  int accounts_ = 0;
  std::string accountPrefix_;
};

TEST_F(OmniselectDcTest, FindsUsersGroupsAndContactsByNameInAFreshOu) {
  const std::string ada = Add("user", "Ada Lovelace");
  const std::string admins = Add("group", "Lab admins");
  const std::string adams = Add("contact", "John Adams");
  const std::string bob = Add("user", "Bob");
  Add("computer", "ADAPC");
  AddOu("Adastra", ouDN);

  TVisOmniselect& picker = Open({"user", "group", "contact"}, true);
  // On show: every object of the checked classes, and nothing chosen.
  EXPECT_EQ(Listed(), (DNs{ada, admins, adams, bob}));
  EXPECT_FALSE(picker.ui().Button_OK->isEnabled());

  // The row of an object: its name, description, classes, DN and folder.
  const TKivDoc& row = Row(NodeOf(ada));
  EXPECT_EQ(row["name"], "Ada Lovelace");
  EXPECT_EQ(row["description"], "");
  ASSERT_TRUE(row["objectClass"].is_array());
  EXPECT_EQ(row["objectClass"].back(), "user");
  EXPECT_EQ(row["folder"], DNToCN(ada));
  EXPECT_EQ(Grid().CellText(NodeOf(ada), 2).toStdString(), DNToCN(ada));

  // Contains, starts with and ends with, on the name and the account name.
  Type("ada");
  EXPECT_EQ(Listed(), (DNs{ada, adams}));
  Type("admins");
  EXPECT_EQ(Listed(), (DNs{admins}));
  Type(QString::fromStdString(AccountName(1)));  // Ada's account name
  EXPECT_EQ(Listed(), (DNs{ada}));
  Type("nobody");
  EXPECT_TRUE(Listed().empty());
  Type("a");
  Shot(picker, "omniselect_found");
}

// Tab goes from the search box to the class menu beside it, then down.
TEST_F(OmniselectDcTest, TabFollowsTheSearchRow) {
  Add("user", "Ada Lovelace");
  TVisOmniselect& picker = Open({"user"}, false);
  EXPECT_EQ(TabStops(picker), (std::vector<std::string>{"SearchEdit_List", "ToolButton_AttributesList",
                                                        "KivGrid_Items", "Button_Cancel"}));
}

TEST_F(OmniselectDcTest, TheUserClassMatchesUsersButNotComputers) {
  const std::string user = Add("user", "Plain user");
  const std::string computer = Add("computer", "WKS01");

  Open({"user"}, false);
  EXPECT_EQ(Listed(), (DNs{user}));
  Open({"computer"}, false);
  EXPECT_EQ(Listed(), (DNs{computer}));
}

TEST_F(OmniselectDcTest, FilterCharactersInTypedNamesAreSearchedLiterally) {
  for (const char* name : {"A*B", "AxxB", "Paren (x)", "Back\\slash", "x|y&z=!~<>/", "Doe, John"})
    Add("contact", name);

  Open({"contact"}, true);
  const struct {
    const char* typed;
    Names expected;
  } cases[] = {
      {"A*B", {"A*B"}},  // a wildcard would also find AxxB
      {"*", {"A*B"}},    // the only name holding a star
      {"(x)", {"Paren (x)"}},
      {"\\", {"Back\\slash"}},
      {"k\\s", {"Back\\slash"}},
      {"|y&z=!~<>/", {"x|y&z=!~<>/"}},
      {", J", {"Doe, John"}},
  };
  for (const auto& c : cases) {
    Type(QString::fromUtf8(c.typed));
    EXPECT_EQ(ListedNames(), c.expected) << c.typed;
  }
}

TEST_F(OmniselectDcTest, ChosenObjectsStayListedAndSelectedWhateverIsTyped) {
  const std::string smith = Add("contact", "Smith, John (sales)");
  const std::string jones = Add("user", "Jones");
  const std::string other = Add("group", "Other");

  TVisOmniselect& picker = Open({"user", "group", "contact"}, true);
  Click(smith);
  Click(jones, Qt::ControlModifier);
  EXPECT_TRUE(picker.ui().Button_OK->isEnabled());
  EXPECT_EQ(Chosen(), (DNs{smith, jones}));

  Type("zzz-matches-nothing");
  EXPECT_EQ(Listed(), (DNs{smith, jones}));
  EXPECT_EQ(Chosen(), (DNs{smith, jones}));
  EXPECT_EQ(picker.GetSelectedObjects().size(), 2u);
  // The first selected row has the focus.
  ASSERT_NE(Grid().FocusedNode(), nullptr);
  EXPECT_EQ(Row(Grid().FocusedNode())["distinguishedName"], picker.GetSelectedObjects().front());

  // Unchecking a class keeps its chosen objects too.
  for (QAction* item : picker.PopupMenu_objList().actions())
    if (item->text() == "contact") item->trigger();
  Type("Other");
  EXPECT_EQ(Listed(), (DNs{smith, jones, other}));
  EXPECT_EQ(Chosen(), (DNs{smith, jones}));
}

TEST_F(OmniselectDcTest, TheClassMenuListsTheClassesCheckedAndEachClickRefreshes) {
  const std::string user = Add("user", "Ursula");
  const std::string group = Add("group", "Guild");
  const std::string contact = Add("contact", "Conrad");

  TVisOmniselect& picker = Open({"group", "user"}, true);
  QMenu& menu = picker.PopupMenu_objList();
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), "group");
  EXPECT_EQ(menu.actions()[1]->text(), "user");
  for (QAction* item : menu.actions()) {
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(item->icon().isNull());
  }
  EXPECT_EQ(Listed(), (DNs{user, group}));

  // A click on the button opens the menu just below it.
  QToolButton& button = picker.ToolButton_AttributesList();
  EXPECT_EQ(button.text(), "Search selection");
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, 20000));
  EXPECT_EQ(menu.pos(), button.mapToGlobal(QPoint(0, button.height())));
  Shot(picker, "omniselect_class_menu");
  Shot(menu, "omniselect_class_menu_popup");

  menu.actions()[0]->trigger();  // group off
  EXPECT_FALSE(menu.actions()[0]->isChecked());
  EXPECT_EQ(Listed(), (DNs{user}));
  menu.actions()[1]->trigger();  // user off: no class restricts any more
  EXPECT_EQ(Listed(), (DNs{ouDN, user, group, contact}));
  menu.hide();
}

TEST_F(OmniselectDcTest, WithoutClassesEveryObjectIsListedWithinTheCallersFragment) {
  const std::string user = Add("user", "Uma");
  const std::string contact = Add("contact", "Cleo");
  const std::string contact2 = Add("contact", "Cato");

  TVisOmniselect& all = Open({}, true);
  EXPECT_EQ(Listed(), (DNs{ouDN, user, contact, contact2}));
  // A chosen object does not narrow a list that nothing restricts.
  Click(contact);
  all.ListRefresh();
  EXPECT_EQ(Listed(), (DNs{ouDN, user, contact, contact2}));
  EXPECT_EQ(Chosen(), (DNs{contact}));

  // The fragment restricts everything, the chosen rows included.
  const std::string fragment = "(!(distinguishedName=" + LdapEscapeFilterValue(contact) + "))";
  Open({"contact", "user"}, true, fragment);
  EXPECT_EQ(Listed(), (DNs{user, contact2}));
  Click(user);
  Type("Cleo");
  EXPECT_EQ(Listed(), (DNs{user}));
}

TEST_F(OmniselectDcTest, SingleSelectionReturnsOneDnAndOkNeedsASelection) {
  const std::string a = Add("contact", "Alpha");
  const std::string b = Add("contact", "Beta");

  TVisOmniselect& picker = Open({"contact"}, false);
  EXPECT_TRUE(picker.GetSelectedObjects().empty());
  EXPECT_FALSE(picker.ui().Button_OK->isEnabled());
  Click(a);
  Click(b, Qt::ControlModifier);
  EXPECT_EQ(picker.GetSelectedObjects(), std::vector<std::string>{b});
  EXPECT_TRUE(picker.ui().Button_OK->isEnabled());
  Grid().clearSelection();
  EXPECT_TRUE(picker.GetSelectedObjects().empty());
  EXPECT_FALSE(picker.ui().Button_OK->isEnabled());
}

TEST_F(OmniselectDcTest, ModalUseReturnsTheChosenDnAfterOk) {
  const std::string chosen = Add("group", "Chosen group");
  Add("group", "Other group");

  TVisOmniselect picker(&Window(), *Window().Ldap(), {"group"}, ouDN, true);
  picker.setWindowTitle("Select groups");
  Modals().Then([&](QWidget& modal) {
    ASSERT_EQ(&modal, &picker);
    EXPECT_TRUE(picker.width() >= 504 && picker.height() >= 416);
    EXPECT_EQ(picker.ui().Button_OK->width(), picker.ui().Button_Cancel->width());
    TKivGrid& grid = *picker.ui().KivGrid_Items;
    const std::vector<TKivNode*> nodes = grid.GetNodesBy("distinguishedName", chosen);
    ASSERT_EQ(nodes.size(), 1u);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.IndexOf(nodes[0])).center());
    Shot(picker, "omniselect_modal");
    QTest::mouseClick(picker.ui().Button_OK, Qt::LeftButton);
  });
  ASSERT_EQ(picker.exec(), QDialog::Accepted);
  EXPECT_EQ(picker.GetSelectedObjects(), std::vector<std::string>{chosen});
  EXPECT_EQ(Modals().Seen().size(), 1u);
}

// A list the limits cut says it is partial, and how to find the others.
TEST_F(OmniselectDcTest, PageSizeAndPageCountOfTheOptionsLimitTheList) {
  for (int i = 0; i < 7; ++i) Add("contact", "Paged " + std::to_string(i));
  const struct {
    int size, pages;
    std::size_t listed;
  } cases[] = {{2, 2, 4}, {3, 1, 3}, {2, 0, 7}, {1000, 2, 7}, {7, 1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " x " + std::to_string(c.pages));
    Window().Options().SetSearchPageSize(c.size);
    Window().Options().SetSearchPageNumber(c.pages);
    Open({"contact"}, true);
    EXPECT_EQ(Listed().size(), c.listed);
    const QLabel& cut = *picker_->ui().Label_ItemsCut;
    EXPECT_EQ(cut.isVisibleTo(picker_.get()), c.listed < 7);
    if (c.listed < 7) {
      EXPECT_EQ(cut.text().toStdString(),
                "The list is partial: more objects match than the " + std::to_string(c.size * c.pages) +
                    " that the options list (Search Page Size " + std::to_string(c.size) +
                    " times Search Page Number " + std::to_string(c.pages) +
                    "). Type a part of the name to find the others.");
      Shot(*picker_, "omniselect_partial_list");
    }
  }
}

// The page limits cut what a refresh finds, never what the user chose: a
// chosen object beyond them stays listed and selected.
TEST_F(OmniselectDcTest, ChosenObjectsBeyondThePageLimitsStayChosen) {
  for (int i = 0; i < 8; ++i) Add("contact", "Many " + std::to_string(i));
  const std::string zed = Add("contact", "Zed");
  Window().Options().SetSearchPageSize(1);
  Window().Options().SetSearchPageNumber(1);
  Open({"contact"}, true);
  Type("Zed");
  ASSERT_EQ(Listed(), DNs{zed});
  Click(zed);

  Type("Many");
  EXPECT_EQ(Chosen(), DNs{zed});
  EXPECT_EQ(Listed().count(zed), 1u);
  // The page holds one entry, which may be the chosen object itself: the
  // server answers in an order of its own.
  EXPECT_LE(Listed().size(), 2u) << "one page of one entry, and the chosen object";
  EXPECT_EQ(picker_->GetSelectedObjects(), std::vector<std::string>{zed});
}

TEST_F(OmniselectDcTest, ARefusedSearchShowsTheLdapErrorAndKeepsTheDialogOpen) {
  const std::string missing = "OU=missing," + ouDN;
  Modals().ThenClick("OK");
  TVisOmniselect& picker = Open({"user"}, true, {}, missing);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Modals().Seen().empty(); }, 20000));
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen()[0].text.isEmpty());
  EXPECT_TRUE(picker.isVisible());
  EXPECT_TRUE(Listed().empty());

  // A fragment that is no filter is reported the same way.
  Modals().ThenClick("OK");
  Open({"user"}, true, "(objectClass=user");
  ASSERT_TRUE(QTest::qWaitFor([this] { return Modals().Seen().size() == 2; }, 20000));
  EXPECT_EQ(Modals().Seen()[1].title, "LDAP Error");
  EXPECT_TRUE(picker_->isVisible());
}

// A refresh that fails half way through the choosing (here the connection is
// lost) says why and drops none of the objects already chosen: they stay
// listed and selected, and the next refresh keeps them.
TEST_F(OmniselectDcTest, ChosenObjectsOutliveARefreshThatFails) {
  const std::string smith = Add("contact", "Smith");
  const std::string jones = Add("contact", "Jones");
  const std::string other = Add("contact", "Other");
  DroppableConnection<TLdapClient> connection(dc);
  ASSERT_NE(connection.client(), nullptr);
  picker_ = std::make_unique<TVisOmniselect>(&Window(), *connection.client(),
                                             std::vector<std::string>{"contact"}, ouDN, true, std::string());
  picker_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker_.get()));
  Click(smith);
  Click(jones, Qt::ControlModifier);

  connection.Drop();
  Modals().ThenClick("OK");
  Type("Oth");
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_TRUE(SaysConnectionLost(Modals().Seen()[0]));
  EXPECT_EQ(Listed(), (DNs{smith, jones}));
  EXPECT_EQ(Chosen(), (DNs{smith, jones}));
  EXPECT_TRUE(picker_->ui().Button_OK->isEnabled());
  Shot(*picker_, "omniselect_after_failed_refresh");

  connection.Restore();
  Type("Othe");
  EXPECT_EQ(Listed(), (DNs{smith, jones, other}));
  EXPECT_EQ(Chosen(), (DNs{smith, jones}));
  EXPECT_EQ(Modals().Seen().size(), 1u);
  picker_.reset();  // the picker goes before the client it borrows
}

}  // namespace
}  // namespace quarn::test
