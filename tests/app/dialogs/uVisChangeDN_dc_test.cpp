// The container picker against the test domain controller: opening on the
// path of a DN, choosing another container, levels read again on selection,
// and unreadable bases and levels.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/uVisChangeDN.h"
#include "app/mainwindow/ldaptreenode.h"
#include "app/mainwindow/quarntreeview.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "ui_uVisChangeDN.h"

namespace quarn::test {
namespace {

class ChangeDNDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    OpenConnected();
    // Each DN returned is the parent of the next object: ouDN, then Europe, then Sales, then the
    // contact Jane Doe.
    europe_ = AddOu("Europe", ouDN);
    sales_ = AddOu("Sales", europe_);
    user_ = AddContact("Jane Doe", sales_);
  }

  void TearDown() override {
    // The picker was given the window as parent and borrows its connection, so it goes before the
    // base fixture takes them down.
    picker_.reset();
    MainWindowFixture::TearDown();
  }

  // A second call destroys the previous picker, so references from earlier calls end there. The
  // tree is already filled on return, without the dialog being shown.
  TVisChangeDN& Open(const std::string& dn, const std::string& base = {}) {
    picker_ = std::make_unique<TVisChangeDN>(&Window(), *Window().Ldap(), dn, base);
    return *picker_;
  }

  TQuarnTreeView& Tree() { return *picker_->ui().TreeView1; }
  std::string SelectedDN() {
    return Tree().Selected() ? Tree().Selected()->DistinguishedName() : std::string();
  }

  // In any order: the directory lists them as it likes.
  std::set<std::string> ChildDNs(const std::string& dn) {
    // A DN the tree does not hold gives an empty set, just as a node without children does.
    std::set<std::string> dns;
    const TLdapTreeNode* node = Tree().Find(dn);
    for (int i = 0; node && i < node->childCount(); ++i) dns.insert(node->ChildNode(i)->DistinguishedName());
    return dns;
  }

  // Runs the picker modally and clicks one of its buttons, after saving a
  // picture of it when a name is given.
  int ExecAndClick(const char* button, const QString& shot = {}) {
    // The answer is queued first because exec() blocks until the dialog closes; the click happens
    // inside it.
    Modals().Then([this, button, shot](QWidget& modal) {
      if (!shot.isEmpty()) Shot(modal, shot);
      modal.findChild<QPushButton*>(button)->click();
    });
    // The answerer marks each window it answered; this one runs again.
    picker_->setProperty("quarnTestAnswered", false);
    return picker_->exec();
  }

  std::string europe_, sales_, user_;
  std::unique_ptr<TVisChangeDN> picker_;
};

TEST_F(ChangeDNDcTest, OpensOnTheContainerOfAnObjectAndReturnsItUntouched) {
  TVisChangeDN& picker = Open(user_);
  EXPECT_EQ(picker.windowTitle(), "Change DN");
  // The contact is no container, so the selection stops one level up, at its parent.
  EXPECT_EQ(SelectedDN(), sales_);
  EXPECT_TRUE(Tree().Find(europe_)->isExpanded());
  const TLdapTreeNode* root = Tree().RootNode();
  EXPECT_EQ(root->DistinguishedName(), Admin().DefaultDN());
  EXPECT_EQ(root->Caption(), DNToCN(root->DistinguishedName()));
  EXPECT_EQ(Tree().Find(sales_)->Caption(), "Sales");
  // Only containers: the contact under Sales is not listed.
  EXPECT_TRUE(ChildDNs(sales_).empty());
  ASSERT_EQ(ExecAndClick("BitBtn_Ok", "uVisChangeDN"), QDialog::Accepted);
  EXPECT_EQ(picker.ResultDN(), sales_);
}

// The descent follows the DN from the root as far as containers match and selects the last one
// reached.
TEST_F(ChangeDNDcTest, DescentEndsWhereTheDNLeavesTheContainers) {
  struct Case {
    const char* what;
    std::string dn, base, selected;
  };
  const std::string root = Admin().DefaultDN();
  // This DN ends in the root's DN, yet no container listed below the root matches it, so the
  // selection stays on the root.
  const std::string other = "CN=Configuration," + root;
  // In the look-alike case the comma is escaped, so "x,OU=Sales" is the value of one RDN directly
  // under Europe. Splitting at that comma would wrongly select Sales.
  const std::vector<Case> cases = {
      {"a container itself", europe_, {}, europe_},
      {"another partition", other, {}, root},
      {"a look-alike RDN", "CN=x\\,OU=Sales," + europe_, {}, europe_},
      {"a base below the root", user_, europe_, sales_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVisChangeDN& picker = Open(c.dn, c.base);
    EXPECT_EQ(SelectedDN(), c.selected);
    EXPECT_EQ(picker.ResultDN(), c.selected);
  }
  // Leaving the containers early is no error: none of the four cases shows a box.
  EXPECT_TRUE(Modals().Seen().empty());
}

TEST_F(ChangeDNDcTest, SelectingANodeMakesItTheResultAndReadsItsLevelAgain) {
  const std::string asia = AddOu("Asia", ouDN);
  const std::string north = AddOu("North", europe_);
  TVisChangeDN& picker = Open(sales_);
  EXPECT_EQ(ChildDNs(europe_), (std::set<std::string>{north, sales_}));

  // Behind the picker's back: North goes, East comes.
  ASSERT_TRUE(Admin().Delete(north));
  const std::string east = AddOu("East", europe_);
  // Opening selected Sales, so this is a real change of selection, which is what makes Europe's
  // children be read anew.
  Tree().setCurrentItem(Tree().Find(europe_));
  EXPECT_EQ(picker.ResultDN(), europe_);
  EXPECT_EQ(ChildDNs(europe_), (std::set<std::string>{sales_, east}));

  Tree().setCurrentItem(Tree().Find(asia));
  ASSERT_EQ(ExecAndClick("BitBtn_Ok"), QDialog::Accepted);
  EXPECT_EQ(picker.ResultDN(), asia);
  // The same picker runs a second time here, which works because ExecAndClick clears the answered
  // mark before each run.
  EXPECT_EQ(ExecAndClick("BitBtn_Cancel"), QDialog::Rejected);
}

TEST_F(ChangeDNDcTest, UnreadableBaseLeavesAnEmptyTreeAndTheGivenDN) {
  // Queued before Open, because the base is read, and the error box shown, while the picker is
  // being constructed.
  Modals().ThenClick("OK");
  TVisChangeDN& picker = Open(user_, "OU=Missing," + ouDN);
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen()[0].text.isEmpty());
  EXPECT_EQ(Tree().topLevelItemCount(), 0);
  ASSERT_EQ(ExecAndClick("BitBtn_Ok"), QDialog::Accepted);
  // With no node to select, the result stays the DN passed in, here the contact itself and not its
  // container.
  EXPECT_EQ(picker.ResultDN(), user_);
}

TEST_F(ChangeDNDcTest, UnreadableLevelKeepsTheNodesChildren) {
  Open(sales_);
  // Sales is deleted along with Europe, but the tree still holds both nodes from the first read.
  ASSERT_TRUE(Admin().Delete(europe_, true));
  Modals().ThenClick("OK");
  Tree().setCurrentItem(Tree().Find(europe_));
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  // A failed read leaves the old children in place rather than emptying the node, even though
  // Sales no longer exists on the server.
  EXPECT_EQ(ChildDNs(europe_), std::set<std::string>{sales_});
}

TEST_F(ChangeDNDcTest, AConnectionLostWhenALevelIsReadIsShownAndThePickerStays) {
  DroppableConnection<TLdapClient> connection(dc);
  ASSERT_NE(connection.client(), nullptr);
  // Built directly, since Open uses the window's connection and this test must drop one of its
  // own.
  picker_ = std::make_unique<TVisChangeDN>(&Window(), *connection.client(), sales_, std::string());
  ASSERT_EQ(ChildDNs(europe_), std::set<std::string>{sales_});
  // Added after the picker has read Europe, North shows which read succeeded: it is missing after
  // the failed one and listed after the later one.
  const std::string north = AddOu("North", europe_);

  connection.Drop();
  Modals().ThenClick("OK");
  Tree().setCurrentItem(Tree().Find(europe_));
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_TRUE(test::SaysConnectionLost(Modals().Seen()[0]));
  // The selection counts even when its level cannot be read, so the result moves from Sales to
  // Europe.
  EXPECT_EQ(picker_->ResultDN(), europe_);
  EXPECT_EQ(ChildDNs(europe_), std::set<std::string>{sales_});
  // A failed read must not leave the tree with repainting switched off.
  EXPECT_TRUE(Tree().updatesEnabled());

  // Chosen again once the controller answers: the level is read.
  connection.Restore();
  // Europe is still the current item, and setting it again would change nothing, so the selection
  // goes to Sales and back to cause a new read.
  Tree().setCurrentItem(Tree().Find(sales_));
  Tree().setCurrentItem(Tree().Find(europe_));
  EXPECT_EQ(ChildDNs(europe_), (std::set<std::string>{north, sales_}));
  picker_.reset();  // the picker goes before the client it borrows
}

}  // namespace
}  // namespace quarn::test
