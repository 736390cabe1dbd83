// The main window worked by keyboard alone on the test controller: renaming
// a row with F2 and the keys that end the edit, read back from the
// directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <set>

#include "components/kiv.ui.grid.finddialog.h"
#include "tests/app/mainwindow/tasks_dc_fixture.h"
#include "tests/support/unnamed_controls.h"
#include "ui_uvisproperties.h"

namespace quarn::test {
namespace {

class MainWindowKeysDcTest : public TasksDcTest {
 protected:
  void SetUp() override {
    TasksDcTest::SetUp();
    if (HasFatalFailure()) return;
    // Window shortcuts act only in the active window.
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }

  // Opens the Name editor of the focused row with F2 (a failure when none
  // opens), types the name over the old one and ends the edit with `key`.
  void RenameByKeys(const QString& name, Qt::Key key) {
    QTest::keyClick(&Grid(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 opened no editor";
    EXPECT_EQ(Grid().currentIndex().column(), 0);
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QApplication::processEvents();
  }

  // Presses Enter in a box, active as the platform makes a modal window.
  static void PressEnter(QWidget& box) {
    QApplication::setActiveWindow(&box);
    QTest::keyClick(&box, Qt::Key_Return);
  }

  std::string FocusedName() {
    TKivNode* node = NodeOf(FocusedDN());
    return node ? Grid().CellText(node, 0).toStdString() : std::string();
  }

  // Lists the test's unit in the grid, with the rows added since (F5).
  void ShowNewRows() {
    ASSERT_TRUE(SelectNode(ouDN));
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_F5);
    ASSERT_TRUE(WaitForListing());
  }

  // Adds an object of a class to the test's unit and opens its property
  // window by Enter on its row; none when no window opens.
  TVisProperties* OpenNewObject(const char* objectClass, const char* name) {
    const std::string dn = Add(objectClass, name, ouDN);
    QApplication::setActiveWindow(&Window());
    ShowNewRows();
    ClickRow(dn);
    QTest::keyClick(&Grid(), Qt::Key_Return);
    return Window().PropertiesList().Count() == 1 ? Window().PropertiesList().Windows(0) : nullptr;
  }

  // Closes a property window, gone from the window list once this returns.
  static void Close(TVisProperties& window) {
    window.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Focuses a row as a keyboard user does, by typing a text of one of its
  // cells after the pause that starts a new search.
  void TypeAhead(const QString& text) {
    QTest::qWait(1100);
    Grid().setFocus();
    QTest::keyClicks(&Grid(), text);
  }
};

// Enter commits the name and Escape drops it; neither opens the row's
// property window, which Enter opens when no edit is in progress. A name the
// directory refuses is reported and the row can be renamed again.
TEST_F(MainWindowKeysDcTest, KeysEndingARenameEndOnlyTheRename) {
  const struct {
    const char* label;
    Qt::Key key;
    bool renames;
  } cases[] = {
      {"Return", Qt::Key_Return, true}, {"Enter", Qt::Key_Enter, true}, {"Escape", Qt::Key_Escape, false}};
  const std::string taken = Add("contact", "taken", ouDN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string old = Add("contact", std::string("old ") + c.label, ouDN);
    const std::string renamed = "CN=new " + std::string(c.label) + "," + ouDN;
    ShowNewRows();
    TypeAhead(QString("old ") + c.label);
    ASSERT_EQ(FocusedDN(), old);
    const std::size_t seen = Modals().Seen().size();
    RenameByKeys(QString("new ") + c.label, c.key);
    EXPECT_EQ(Window().PropertiesList().Count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
    EXPECT_EQ(Exists(renamed), c.renames);
    EXPECT_EQ(Exists(old), !c.renames);
    EXPECT_EQ(FocusedName(), c.renames ? "new " + std::string(c.label) : "old " + std::string(c.label));
    EXPECT_EQ(Modals().Seen().size(), seen);
    if (!c.renames) continue;

    // Refused: the name is taken. The row keeps the name it has and a second
    // rename goes through.
    Modals().ThenClick("OK");
    RenameByKeys("taken", c.key);
    ASSERT_EQ(Modals().Seen().size(), seen + 1);
    EXPECT_EQ(Modals().Seen().back().title, "LDAP Error");
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    Grid().setFocus();
    EXPECT_TRUE(Exists(renamed));
    EXPECT_EQ(FocusedName(), "new " + std::string(c.label));
    RenameByKeys(QString("final ") + c.label, c.key);
    EXPECT_TRUE(Exists("CN=final " + std::string(c.label) + "," + ouDN));
    EXPECT_FALSE(Exists(renamed));
    EXPECT_TRUE(Exists(taken));
    EXPECT_EQ(Window().PropertiesList().Count(), 0);
  }
}

// F2 renames the focused row whichever of its cells holds the focus: one
// found by type-ahead in the Description column, or one clicked in any
// column.
TEST_F(MainWindowKeysDcTest, F2RenamesTheFocusedRowFromAnyOfItsCells) {
  const struct {
    const char* label;
    int clickedColumn;  // -1: found by typing its description
  } cases[] = {{"typed description", -1}, {"name cell", 0}, {"type cell", 1}, {"description cell", 2}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string mark = "about" + std::to_string(n);
    const std::string dn = AddContact("contact" + std::to_string(n), ouDN, mark);
    const std::string renamed = "CN=renamed" + std::to_string(n) + "," + ouDN;
    ShowNewRows();
    if (c.clickedColumn < 0) {
      TypeAhead(QString::fromStdString(mark));
      ASSERT_EQ(Grid().currentIndex().column(), 2);
    } else {
      QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                        Grid().visualRect(Grid().IndexOf(NodeOf(dn), c.clickedColumn)).center());
      ASSERT_EQ(Grid().currentIndex().column(), c.clickedColumn);
    }
    ASSERT_EQ(FocusedDN(), dn);
    RenameByKeys("renamed" + QString::number(n), Qt::Key_Return);
    EXPECT_TRUE(Exists(renamed));
    EXPECT_FALSE(Exists(dn));
    EXPECT_EQ(SelectedDNs(), std::vector<std::string>{renamed});
    ++n;
  }
}

// Ctrl+F opens the search under the selected container and Ctrl+Shift+F
// under the tree's base, the grid or the tree focused. The grid's own text
// find stays in its menu, and F3 finds its next match.
TEST_F(MainWindowKeysDcTest, CtrlFSearchesTheContainerAndCtrlShiftFTheBase) {
  const std::string first = AddContact("findable one", ouDN);
  const std::string second = AddContact("findable two", ouDN);
  ShowNewRows();
  Grid().SetSortColumn(0);
  const struct {
    const char* label;
    QWidget* focus;
    Qt::KeyboardModifiers modifiers;
    std::string path;
  } cases[] = {{"Ctrl+F in the grid", &Grid(), Qt::ControlModifier, ouDN},
               {"Ctrl+Shift+F in the grid", &Grid(), Qt::ControlModifier | Qt::ShiftModifier, dc.baseDn},
               {"Ctrl+F in the tree", &Tree(), Qt::ControlModifier, ouDN},
               {"Ctrl+Shift+F in the tree", &Tree(), Qt::ControlModifier | Qt::ShiftModifier, dc.baseDn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ClickRow(first);
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    c.focus->setFocus();
    QString opened;
    QString path;
    Modals().Then([&](QWidget& modal) {
      opened = modal.metaObject()->className();
      if (auto* search = qobject_cast<TVisSearch*>(&modal)) path = search->ui().Edit_Path->text();
      modal.close();
    });
    QTest::keyClick(Window().windowHandle(), Qt::Key_F, c.modifiers);
    EXPECT_TRUE(Modals().AllAnswered()) << "nothing opened";
    EXPECT_EQ(opened, "TVisSearch");
    EXPECT_EQ(path.toStdString(), c.path);
    EXPECT_FALSE(Grid().FindDialog().isVisible());
  }

  // The grid's find, chosen from its menu, finds the first row; F3 the next.
  ClickRow(first);
  ChooseInContextMenu(Grid(), GridPoint(first), {"Search..."});
  TKivFindDialog& find = Grid().FindDialog();
  ASSERT_TRUE(find.isVisible());
  find.SetFindText("findable");
  find.findChild<QPushButton*>("Button_Find")->click();
  EXPECT_EQ(FocusedDN(), first);
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  Grid().setFocus();
  QTest::keyClick(Window().windowHandle(), Qt::Key_F3);
  EXPECT_EQ(FocusedDN(), second);
}

// Enter on a warning answers its cautious button: the pending edits of a
// property window stay when the question of Ctrl+Q (Cancel) is answered so,
// and OK then writes them.
TEST_F(MainWindowKeysDcTest, EnterOnTheUnsavedChangesQuestionKeepsTheEdits) {
  const std::string dn = AddContact("described", ouDN, "before");
  ShowNewRows();
  TypeAhead("described");
  QTest::keyClick(&Grid(), Qt::Key_Return);
  ASSERT_EQ(Window().PropertiesList().Count(), 1);
  TVisProperties& window = *Window().PropertiesList().Windows(0);
  // The offscreen platform leaves its owner the active window.
  QApplication::setActiveWindow(&window);
  QLineEdit* description = DescriptionEdit(window);
  ASSERT_NE(description, nullptr);
  description->setFocus();
  description->selectAll();
  QTest::keyClicks(description, "after");

  Modals().Then(PressEnter);
  QTest::keyClick(description, Qt::Key_Q, Qt::ControlModifier);
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "Warning");
  ASSERT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(description->text(), "after");
  EXPECT_EQ(Value(dn, "description"), "before");

  QTest::keyClick(window.ui().Btn_BottomOK, Qt::Key_Space);
  EXPECT_EQ(Value(dn, "description"), "after");
  EXPECT_EQ(Modals().Seen().size(), 1u);
}

// Enter on the delete question, left there by a stray key, deletes
// nothing, from the grid or from the tree; Yes then deletes.
TEST_F(MainWindowKeysDcTest, EnterOnTheDeleteQuestionDeletesNothing) {
  const std::string row = Add("contact", "kept by Enter", ouDN);
  const std::string node = Add("organizationalUnit", "node kept by Enter", ouDN);
  ShowNewRows();
  ClickRow(row);
  Modals().Then(PressEnter);
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  ASSERT_TRUE(SelectNode(node));
  Grid().clearSelection();
  Modals().Then(PressEnter);
  Trigger("Action_Delete");
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  EXPECT_EQ(Modals().Seen()[0].title, "Delete");
  EXPECT_EQ(Modals().Seen()[1].title, "Delete");
  EXPECT_TRUE(Exists(row));
  EXPECT_TRUE(Exists(node));
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), node);

  QApplication::setActiveWindow(&Window());
  ShowNewRows();
  ClickRow(row);
  Modals().ThenClick("Yes");
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();
  EXPECT_FALSE(Exists(row));
  EXPECT_TRUE(Exists(node));
}

// Enter on the warning before a computer's password is reset goes no
// further; Yes opens the reset form.
TEST_F(MainWindowKeysDcTest, EnterOnTheComputerResetWarningResetsNothing) {
  const std::string computer = Add("computer", "host" + tag_.substr(0, 8), ouDN);
  const std::string before = Value(computer, "pwdLastSet");
  ShowNewRows();
  ClickRow(computer);
  Modals().Then(PressEnter);
  Trigger("Action_TaskResetPassword");
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "Dangererous action");
  EXPECT_EQ(Value(computer, "pwdLastSet"), before);

  Modals().ThenClick("Yes");  // the reset form that follows is cancelled
  Trigger("Action_TaskResetPassword");
  ASSERT_EQ(Modals().Seen().size(), 3u);
  EXPECT_EQ(Modals().Seen()[2].className, "TVisTaskResetPassword");
  EXPECT_EQ(Value(computer, "pwdLastSet"), before);
}

// Ctrl+Tab turns the property window of a group, a computer and a unit
// through the tabs it shows, each once in a round, and never to a hidden one.
TEST_F(MainWindowKeysDcTest, CtrlTabTurnsToTheShownTabsOnly) {
  const std::pair<const char*, const char*> objects[] = {
      {"group", "turned group"}, {"computer", "turnedhost"}, {"organizationalUnit", "turned unit"}};
  for (const auto& [objectClass, name] : objects) {
    SCOPED_TRACE(objectClass);
    TVisProperties* opened = OpenNewObject(objectClass, name);
    ASSERT_NE(opened, nullptr);
    TVisProperties& window = *opened;
    QApplication::setActiveWindow(&window);
    QTabWidget& tabs = *window.ui().PageControl;
    std::set<std::string> shown, turnedTo;
    for (int i = 0; i < tabs.count(); ++i)
      if (tabs.isTabVisible(i)) shown.insert(tabs.widget(i)->objectName().toStdString());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      QTest::keyClick(window.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
      turnedTo.insert(tabs.currentWidget()->objectName().toStdString());
    }
    EXPECT_EQ(turnedTo, shown);
    Close(window);
  }
}

// A screen reader names each field of the windows a user types into, by the
// label beside it, and each button, icon-only ones included.
TEST_F(MainWindowKeysDcTest, EveryFieldAndButtonHasAName) {
  const char* openers[] = {"Action_LdapOptions", "Action_NewUser",    "Action_NewGroup",       "Action_NewOU",
                           "Action_NewComputer", "Action_NewContact", "Action_NewSharedFolder"};
  for (const char* opener : openers) {
    SCOPED_TRACE(opener);
    bool checked = false;
    Modals().Then([&checked](QWidget& window) {
      checked = true;
      EXPECT_EQ(UnnamedControls(window), std::vector<std::string>{});
      qobject_cast<QDialog*>(&window)->reject();
    });
    Trigger(opener);
    EXPECT_TRUE(checked);
  }
  // The property windows of a user, a group, a computer and a unit, tab by
  // tab.
  const std::pair<const char*, const char*> objects[] = {{"user", "named"},
                                                         {"group", "named group"},
                                                         {"computer", "namedhost"},
                                                         {"organizationalUnit", "named unit"}};
  for (const auto& [objectClass, name] : objects) {
    SCOPED_TRACE(objectClass);
    TVisProperties* opened = OpenNewObject(objectClass, name);
    ASSERT_NE(opened, nullptr);
    TVisProperties& window = *opened;
    QTabWidget& tabs = *window.ui().PageControl;
    for (int i = 0; i < tabs.count(); ++i) {
      if (!tabs.isTabVisible(i)) continue;
      SCOPED_TRACE(tabs.widget(i)->objectName().toStdString());
      tabs.setCurrentIndex(i);
      EXPECT_EQ(UnnamedControls(window), std::vector<std::string>{});
    }
    Close(window);
  }
}

}  // namespace
}  // namespace quarn::test
