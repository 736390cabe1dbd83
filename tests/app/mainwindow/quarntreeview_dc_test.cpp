// The directory tree against the test domain controller: loading one level,
// children that vanish or change case, finding and loading paths, refresh.
#include <gtest/gtest.h>

#include "app/mainwindow/quarntreeview.h"
#include "tests/support/main_window_fixture.h"
#include "ui_uVisMain.h"

namespace quarn::test {
namespace {

class TreeViewDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenConnected();
  }

  TQuarnTreeView& Tree() { return *Window().ui().Tree_User; }
  TLdapClient& Client() { return *Window().Ldap(); }

  std::vector<std::string> ChildNames(const std::string& dn) {
    std::vector<std::string> names;
    const TLdapTreeNode* node = Tree().Find(dn);
    for (int i = 0; node && i < node->childCount(); ++i) names.push_back(node->ChildNode(i)->Caption());
    return names;
  }
};

TEST_F(TreeViewDcTest, ReloadingAParentDropsVanishedChildrenAndKeepsTheOrder) {
  for (const char* name : {"a", "b", "c", "d"}) AddOu(name, ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  TLdapTreeNode* parent = Tree().Find(ouDN);
  ASSERT_NE(parent, nullptr);
  Tree().RefreshNodeLdap(Client(), parent);
  ASSERT_EQ(ChildNames(ouDN).size(), 4u);
  const std::vector<std::string> before = ChildNames(ouDN);
  // Two children side by side go; a new one comes last.
  ASSERT_TRUE(Admin().Delete("OU=b," + ouDN));
  ASSERT_TRUE(Admin().Delete("OU=c," + ouDN));
  AddOu("e", ouDN);
  Tree().RefreshNodeLdap(Client(), parent);
  std::vector<std::string> expected;
  for (const std::string& name : before)
    if (name != "b" && name != "c") expected.push_back(name);
  expected.push_back("e");
  EXPECT_EQ(ChildNames(ouDN), expected);
  EXPECT_EQ(Tree().Find("OU=b," + ouDN), nullptr);
  Tree().RefreshNodeLdap(Client(), nullptr);  // nothing
}

TEST_F(TreeViewDcTest, AChildRenamedInCaseKeepsItsNodeAndSubtree) {
  const std::string child = AddOu("case", ouDN);
  AddOu("inner", child);
  ASSERT_TRUE(SelectNode(child));
  TLdapTreeNode* node = Tree().Find(child);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->childCount(), 1);
  ASSERT_TRUE(Admin().ModifyDN(child, "OU=CASE"));
  Tree().RefreshNodeLdap(Client(), Tree().Find(ouDN));
  EXPECT_EQ(Tree().Find(child), nullptr);  // Find matches case exactly
  TLdapTreeNode* renamed = Tree().Find("OU=CASE," + ouDN);
  EXPECT_EQ(renamed, node);
  EXPECT_EQ(renamed->Caption(), "CASE");
  EXPECT_EQ(renamed->childCount(), 1);
}

TEST_F(TreeViewDcTest, SearchLoadsOrganisationalUnitLevelsOnly) {
  const std::string x = AddOu("x", ouDN);
  const std::string y = AddOu("y", x);
  const std::string z = AddOu("z", y);
  TLdapTreeNode* found = Tree().Search(Client(), z);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->DistinguishedName(), z);
  EXPECT_NE(Tree().Find(y), nullptr);
  // A container level is not followed.
  EXPECT_EQ(Tree().Search(Client(), "CN=Administrator,CN=Users," + dc.baseDn), nullptr);
  EXPECT_EQ(Tree().Search(Client(), dc.baseDn), Tree().RootNode());
}

TEST_F(TreeViewDcTest, RefreshRebuildsTheShapeAndReloadsOnlyTheSelectedNode) {
  const std::string p = AddOu("p", ouDN);
  const std::string q = AddOu("q", p);
  AddOu("sibling", ouDN);
  ASSERT_TRUE(SelectNode(q));
  // A change under a node that is not selected is not read by a refresh;
  // one under the selected node is.
  AddOu("later", ouDN);
  AddOu("fresh", q);
  Tree().RefreshLdap(Client(), dc.baseDn);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), q);
  EXPECT_TRUE(Tree().Find(p)->isExpanded());
  EXPECT_EQ(Tree().Find("OU=later," + ouDN), nullptr);
  EXPECT_NE(Tree().Find("OU=fresh," + q), nullptr);
  EXPECT_EQ(Tree().Find(q)->ImageIndex(), 20);  // the organisational unit's image came back

  // A base that cannot be read leaves the tree as it was.
  TLdapTreeNode* root = Tree().RootNode();
  EXPECT_EQ(Tree().SetRootLdapNode(Client(), "OU=nowhere," + dc.baseDn), nullptr);
  EXPECT_EQ(Tree().RootNode(), root);
}

}  // namespace
}  // namespace quarn::test
