// Containers with children and grandchildren renamed, moved and deleted
// from the main window: afterwards the tree and the grid show what the
// directory holds, read back.
#include <functional>

#include "components/kivstrings.h"
#include "tests/app/mainwindow/tasks_dc_fixture.h"

namespace quarn::test {
namespace {

class ContainersDcTest : public TasksDcTest {
 protected:
  // An OU "Box" under the test's OU holding the OU "Inner", which holds the
  // OU "Deep" and a contact; an OU "Target" holding the OU "Kept". Every
  // level of both is loaded and expanded in the tree, then the test's OU is
  // selected.
  void SetUp() override {
    TasksDcTest::SetUp();
    if (HasFatalFailure()) return;
    box = Add("organizationalUnit", "Box", ouDN);
    inner = Add("organizationalUnit", "Inner", box);
    deep = Add("organizationalUnit", "Deep", inner);
    Add("contact", "Leaf", inner);
    target = Add("organizationalUnit", "Target", ouDN);
    Add("organizationalUnit", "Kept", target);
    for (const std::string& dn : {deep, target, ouDN}) {
      ASSERT_TRUE(SelectNode(dn)) << dn;
      Tree().Selected()->setExpanded(true);
    }
  }

  // Every DN the tree shows, in tree order.
  std::vector<std::string> TreeDNs() {
    std::vector<std::string> dns;
    const std::function<void(TLdapTreeNode*)> walk = [&](TLdapTreeNode* node) {
      dns.push_back(node->DistinguishedName());
      for (int i = 0; i < node->childCount(); ++i) walk(node->ChildNode(i));
    };
    if (Tree().RootNode()) walk(Tree().RootNode());
    return dns;
  }

  // The tree's nodes under `dn` (case aside), each shown by the directory
  // too: none is left of a place the directory no longer has.
  void ExpectTreeMatchesDirectoryBelow(const std::string& dn) {
    for (const std::string& shown : TreeDNs()) {
      if (shown.size() <= dn.size() ||
          StrLowerAscii(shown).rfind(StrLowerAscii("," + dn)) == std::string::npos)
        continue;
      EXPECT_TRUE(Exists(shown)) << shown << " is shown but not in the directory";
    }
  }

  // The node of a DN: found, below the expected parent node, expanded as asked.
  void ExpectNode(const std::string& dn, const std::string& parent, bool expanded) {
    TLdapTreeNode* node = Tree().Find(dn);
    ASSERT_NE(node, nullptr) << dn << " is not in the tree";
    ASSERT_NE(node->ParentNode(), nullptr);
    EXPECT_EQ(node->ParentNode()->DistinguishedName(), parent);
    EXPECT_EQ(node->isExpanded(), expanded) << dn;
  }

  std::string Status() { return Window().ui().Label1->text().toStdString(); }

  // Box, focused among the rows sorted by name (Box, Target), moved by the
  // Move task into the container chosen in its picker.
  void MoveBoxByTheTask(const std::string& container) {
    Grid().SetSortColumn(0);
    ClickRow(box);
    Modals().Then([&](QWidget& modal) {
      if (TVisChangeDN* picker = ChooseInPicker(modal, container)) picker->accept();
    });
    Trigger("Action_TaskMove");
  }

  // The contacts "A first" and "Z last" beside Box, the children of
  // `loaded` read, then the three rows selected in that order; the two
  // boxes that follow are answered Yes, then OK.
  void SelectBoxBetweenTwoContacts(const std::string& loaded) {
    first = Add("contact", "A first", ouDN);
    last = Add("contact", "Z last", ouDN);
    ASSERT_TRUE(SelectNode(loaded));
    ASSERT_TRUE(SelectNode(ouDN));
    Grid().SetSortColumn(0);
    ClickRow(first);
    ClickRow(box, Qt::ControlModifier);
    ClickRow(last, Qt::ControlModifier);
    Modals().ThenClick("Yes");
    Modals().ThenClick("OK");
  }

  std::string box, inner, deep, target;
  std::string first, last;
};

// Renamed in the grid, also to names that a DN escapes, that are not ASCII
// or that are long (this controller sets no limit): the container's node and every node below it take the new
// DN (as the directory spells it), keep their expansion, and selecting one lists its objects. A refused name
// leaves directory and tree as they were.
TEST_F(ContainersDcTest, ARenamedContainerKeepsItsSubtreeUnderTheNewName) {
  std::string dn = box;
  const std::string names[] = {"Crate", "Crate, #1 = \xc3\xbc\xe6\x97\xa5\xf0\x9f\x98\x80;+\"<>\\",
                               std::string(300, 'x')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SelectNode(ouDN));
    EditName(dn, QString::fromStdString(name));
    const std::string renamed = SpelledDN("OU=" + LdapEscapeDnValue(name) + "," + ouDN);
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(FocusedDN(), renamed);
    EXPECT_FALSE(Exists(dn));
    EXPECT_TRUE(Modals().Seen().empty()) << SeenText();
    ExpectNode(renamed, ouDN, true);
    ExpectNode("OU=Inner," + renamed, renamed, true);
    ExpectNode("OU=Deep,OU=Inner," + renamed, "OU=Inner," + renamed, true);
    EXPECT_EQ(Tree().Find(renamed)->Caption(), name);
    ExpectTreeMatchesDirectoryBelow(ouDN);

    ASSERT_TRUE(SelectNode("OU=Inner," + renamed));
    EXPECT_TRUE(Modals().Seen().empty()) << SeenText();
    const std::vector<std::string> listed = GridDNs();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{"OU=Deep,OU=Inner," + renamed, "CN=Leaf,OU=Inner," + renamed}));
    EXPECT_EQ(Status(), "Total : 2 elements");
    dn = renamed;
  }

  // A blank name is not taken (the name column requires one), a name taken
  // by a sibling is refused.
  const std::pair<const char*, const char*> refused[] = {{"  ", nullptr}, {"Target", "already exists"}};
  for (const auto& [name, reason] : refused) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SelectNode(ouDN));
    if (reason) Modals().ThenClick("OK");
    EditName(dn, QString::fromUtf8(name));
    ASSERT_EQ(Modals().Seen().size(), reason ? 1u : 0u) << SeenText();
    if (reason) {
      EXPECT_TRUE(Modals().Seen().back().text.contains(reason)) << SeenText();
    }
    EXPECT_EQ(Grid().CellText(NodeOf(dn), 0).toStdString(), Value(dn, "name"));
    EXPECT_TRUE(Exists("OU=Deep,OU=Inner," + dn));
    ExpectNode("OU=Deep,OU=Inner," + dn, "OU=Inner," + dn, true);
    ExpectNode(target, ouDN, true);
    ExpectTreeMatchesDirectoryBelow(ouDN);
  }
  EXPECT_TRUE(Modals().AllAnswered());
}

// Moved by the task and by a drop on its tree node: the container's subtree
// shows under the target with the new DNs and the states it had; the old
// place shows none of it, its grid lists what stays.
TEST_F(ContainersDcTest, AMovedContainerShowsItsSubtreeUnderTheTarget) {
  MoveBoxByTheTask(target);
  const std::string moved = "OU=Box," + target;
  ASSERT_TRUE(Exists("OU=Deep,OU=Inner," + moved));
  EXPECT_FALSE(Exists(box));
  EXPECT_EQ(Tree().Find(box), nullptr);
  ExpectNode(moved, target, true);
  ExpectNode("OU=Inner," + moved, moved, true);
  ExpectNode("OU=Deep,OU=Inner," + moved, "OU=Inner," + moved, true);
  ExpectNode("OU=Kept," + target, target, false);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(GridDNs(), std::vector<std::string>{target});
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), ouDN);
  EXPECT_EQ(FocusedDN(), target);  // the row after the one that went
  EXPECT_EQ(Status(), "Selected / Total : 1 / 1");
  Shot(Window(), "container_moved");

  // Dropped back onto the test's OU node from the target's grid.
  ASSERT_TRUE(SelectNode(target));
  ClickRow(moved);
  Modals().ThenClick("Yes");  // the move warning
  ASSERT_TRUE(DragTo(Tree().viewport(), TreePoint(ouDN), true));
  ASSERT_TRUE(Exists("OU=Deep,OU=Inner," + box));
  EXPECT_EQ(Tree().Find(moved), nullptr);
  ExpectNode(box, ouDN, true);
  ExpectNode("OU=Deep,OU=Inner," + box, "OU=Inner," + box, true);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(GridDNs(), std::vector<std::string>{"OU=Kept," + target});
  EXPECT_TRUE(Modals().AllAnswered());
}

// Three rows moved where the middle one's name is taken at the target: the
// two others move, the box names the clash with the server's reason, the
// refused container keeps its subtree in place in the tree and the taken
// name's entry keeps its own. Once the clash is renamed away, the retry
// moves it.
TEST_F(ContainersDcTest, AMoveRefusedInTheMiddleMovesTheOthersAndTheRetryMovesIt) {
  const std::string clash = Add("organizationalUnit", "Box", target);
  Add("organizationalUnit", "Own", clash);
  SelectBoxBetweenTwoContacts(clash);  // the move warning, then the refusal
  ASSERT_TRUE(DragTo(Tree().viewport(), TreePoint(target), true));
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  const std::string refusal = Modals().Seen()[1].text.toStdString();
  EXPECT_EQ(refusal.rfind(box + ": ", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("already exists"), std::string::npos) << refusal;
  EXPECT_TRUE(Exists("CN=A first," + target) && Exists("CN=Z last," + target));
  EXPECT_TRUE(Exists(deep));
  ExpectNode(deep, inner, true);
  ExpectNode("OU=Own," + clash, clash, false);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(GridDNs(), (std::vector<std::string>{box, target}));

  // The retry, once another administrator has renamed the clash away (its
  // node here still shows the old name).
  ASSERT_TRUE(Admin().ModifyDN(clash, "OU=Other", {}, true)) << Admin().ResultString();
  ClickRow(box);
  Modals().ThenClick("Yes");
  ASSERT_TRUE(DragTo(Tree().viewport(), TreePoint(target), true));
  const std::string moved = "OU=Box," + target;
  EXPECT_TRUE(Exists("OU=Deep,OU=Inner," + moved));
  EXPECT_TRUE(Exists("OU=Own,OU=Other," + target));
  ExpectNode("OU=Deep,OU=Inner," + moved, "OU=Inner," + moved, true);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(GridDNs(), std::vector<std::string>{target});
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();
}

// The Move task onto the container the row is in already sends nothing:
// no box follows the picker, the row stays focused, the tree as it was.
TEST_F(ContainersDcTest, MovingOntoItsOwnContainerLeavesItWhereItIs) {
  MoveBoxByTheTask(ouDN);
  EXPECT_EQ(Modals().Seen().size(), 1u) << SeenText();
  EXPECT_TRUE(Exists(deep));
  EXPECT_EQ(FocusedDN(), box);
  ExpectNode(deep, inner, true);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_TRUE(Modals().AllAnswered());
}

// Rows dropped onto themselves, a node below them or their own container
// are not taken: nothing is asked, nothing moves. Neither are they taken by
// the grid's empty space, nor do the tree and the grid take the rows of
// another console's window (of this process or of another one, whatever
// its window's address).
TEST_F(ContainersDcTest, ADropIntoItselfIsRefusedAndADropFromElsewhereIsNotTaken) {
  ClickRow(target);
  ClickRow(box, Qt::ControlModifier);
  for (const std::string& into : {box, inner, deep, target, ouDN}) {
    SCOPED_TRACE(into);
    EXPECT_FALSE(DragTo(Tree().viewport(), TreePoint(into), true));
  }
  EXPECT_FALSE(DragTo(Grid().viewport(), GridPoint(target), true));
  EXPECT_TRUE(Modals().Seen().empty()) << SeenText();
  EXPECT_TRUE(Exists(deep));
  ExpectNode(deep, inner, true);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), ouDN);

  const QRect last = Grid().visualRect(Grid().IndexOf(NodeOf(GridDNs().back()), 0));
  EXPECT_FALSE(DragTo(Grid().viewport(), QPoint(last.center().x(), last.bottom() + 20), false));

  ClickRow(box);  // Target takes the rows of this window, not the others
  EXPECT_TRUE(DragTo(Tree().viewport(), TreePoint(target), false));
  EXPECT_TRUE(DragTo(Grid().viewport(), GridPoint(target), false));
  const QByteArray window = QByteArray::number(reinterpret_cast<quintptr>(&Window()));
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  for (const QByteArray& source :
       {pid + ":1", QByteArray::number(QCoreApplication::applicationPid() + 1) + ":" + window, window}) {
    SCOPED_TRACE(source.toStdString());
    QMimeData elsewhere;
    elsewhere.setData("application/x-quarnconsole-grid-rows", source);
    EXPECT_FALSE(DragTo(Tree().viewport(), TreePoint(target), true, &elsewhere));
    EXPECT_FALSE(DragTo(Grid().viewport(), GridPoint(target), true, &elsewhere));
  }
  EXPECT_TRUE(Exists(box));
  EXPECT_TRUE(Modals().AllAnswered());
}

// A protected OU deep inside a container stops the container's delete: what
// the delete reached before goes from the tree too, with or without other
// rows deleted beside it. The box names the refusal with the server's reason
// and what went below it; unprotected, the delete from the tree takes the
// rest.
TEST_F(ContainersDcTest, ARefusalInsideADeletedContainerLeavesTreeAndGridAsTheDirectory) {
  const std::string under = Add("contact", "Under", deep);  // protected with its container
  Protect(deep, true);
  // Deleted before "Deep": the children go in byte order of their DNs.
  const std::string apple = Add("organizationalUnit", "Apple", inner);
  ASSERT_TRUE(SelectNode(inner));
  ASSERT_TRUE(SelectNode(box));
  ASSERT_NE(Tree().Find(apple), nullptr);
  DeleteSelectedNode({"Yes", "OK"});
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  QString refusal = Modals().Seen()[1].text;
  EXPECT_TRUE(refusal.startsWith("Ldap Delete failed : \"")) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QString::fromStdString(deep))) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QString::fromStdString(apple))) << refusal.toStdString();
  EXPECT_FALSE(Exists(apple));
  EXPECT_TRUE(Exists(deep) && Exists(under));
  EXPECT_EQ(Tree().Find(apple), nullptr);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), ouDN);

  // Three rows, the middle one refused below: the two others go.
  const std::string cherry = Add("organizationalUnit", "Cherry", inner);
  SelectBoxBetweenTwoContacts(inner);  // the question, then the refusal
  Trigger("Action_Delete");
  ASSERT_EQ(Modals().Seen().size(), 4u) << SeenText();
  refusal = Modals().Seen()[3].text;
  EXPECT_TRUE(refusal.contains(QString::fromStdString(deep))) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QString::fromStdString(cherry))) << refusal.toStdString();
  EXPECT_FALSE(Exists(first) || Exists(last) || Exists(cherry));
  EXPECT_TRUE(Exists(deep));
  EXPECT_EQ(Tree().Find(cherry), nullptr);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(GridDNs(), (std::vector<std::string>{box, target}));
  EXPECT_EQ(SelectedDNs(), std::vector<std::string>{box});  // the refused row
  EXPECT_EQ(Status(), "Selected / Total : 1 / 2");

  // The retry once the protection is lifted.
  Protect(deep, false);
  ASSERT_TRUE(SelectNode(box));
  DeleteSelectedNode();
  EXPECT_FALSE(Exists(box));
  EXPECT_EQ(Tree().Find(box), nullptr);
  ExpectTreeMatchesDirectoryBelow(ouDN);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), ouDN);
  EXPECT_EQ(GridDNs(), std::vector<std::string>{target});
  EXPECT_EQ(Status(), "Total : 1 elements");
  EXPECT_EQ(Modals().Seen().size(), 5u) << SeenText();
  EXPECT_TRUE(Modals().AllAnswered());
}

// A rename refused while the grid still lists the container: the next page
// arrives while the box is open, and the renamed row shows the name the
// directory kept, among every row listed.
TEST_F(TasksDcTest, ARenameRefusedWhileTheListingGoesOnShowsTheNameKept) {
  std::vector<std::string> contacts;
  for (int i = 0; i < 25; ++i) contacts.push_back(Add("contact", "Contact " + std::to_string(i), ouDN));
  Window().Options().SetSearchPageSize(10);
  Window().Options().SetSearchPageNumber(0);
  auto& listing = const_cast<TObjectListing&>(Window().Listing());
  listing.blockSignals(true);
  ASSERT_TRUE(SelectNode(ouDN));
  Trigger("Action_Refresh");
  ASSERT_TRUE(listing.Active());
  // A row listed already, other than the one whose name the rename takes
  // (the server lists them in an order of its own).
  const std::vector<std::string> listed = GridDNs();
  const std::string dn = listed.front() != contacts.back() ? listed.front() : listed.at(1);
  const std::string name = Value(dn, "name");
  Modals().Then([&](QWidget& modal) {
    listing.blockSignals(false);
    emit listing.PageDue();
    QTimer::singleShot(0, &modal, [&modal] { qobject_cast<QMessageBox*>(&modal)->accept(); });
  });
  EditName(dn, "Contact 24");
  ASSERT_EQ(Modals().Seen().size(), 1u) << SeenText();
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  ASSERT_TRUE(WaitForListing());
  EXPECT_EQ(Value(dn, "name"), name);
  ASSERT_NE(NodeOf(dn), nullptr);
  EXPECT_EQ(Grid().CellText(NodeOf(dn), 0).toStdString(), name);
  EXPECT_EQ(GridDNs().size(), contacts.size());
  EXPECT_EQ(Grid().CellText(NodeOf(contacts.back()), 0).toStdString(), "Contact 24");
}

}  // namespace
}  // namespace quarn::test
