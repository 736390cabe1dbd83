#pragma once

// What the tests of the main window's object tasks on the test controller
// share: the window connected, rows clicked and renamed as a user does,
// drags, pickers and the wizard answered, and the directory read back.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/uOmniselect.h"
#include "app/dialogs/uVisChangeDN.h"
#include "app/dialogs/uVisSearch.h"
#include "app/mainwindow/objectlisting.h"
#include "app/mainwindow/quarntreeview.h"
#include "app/newobject/uvisnewobject.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "app/settings/uvisconnectconfigs.h"
#include "app/tasks/uVisTaskResetPassword.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/ldap/dn.h"
#include "directory/permissions/accidental_deletion.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "tests/support/account_lockout.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tcp_relay.h"
#include "ui_uOmniselect.h"
#include "ui_uVisChangeDN.h"
#include "ui_uVisMain.h"
#include "ui_uVisSearch.h"
#include "ui_uVisTaskResetPassword.h"
#include "ui_ufrmnewcontact.h"
#include "ui_ufrmnewgroup.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisnewobject.h"

namespace quarn::test {

using Names = std::set<std::string>;

class TasksDcTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenConnected(Config());
    tag_ = UniqueName("t");
  }

  virtual TestConfig Config() { return {}; }

  TQuarnTreeView& Tree() { return *Window().ui().Tree_User; }
  TKivGrid& Grid() { return *Window().ui().KivGrid_ObjectsView; }

  // Chooses a container in the picker that opened (a test failure when it
  // is another window); accepting it is left to the caller.
  static TVisChangeDN* ChooseInPicker(QWidget& modal, const std::string& dn) {
    auto* picker = qobject_cast<TVisChangeDN*>(&modal);
    EXPECT_NE(picker, nullptr);
    if (picker) picker->ui().TreeView1->setCurrentItem(picker->ui().TreeView1->Find(dn));
    return picker;
  }

  // Selects the rows of `dns` in the object picker `modal` as a user does,
  // the first one focused; none when a DN is not offered.
  static TVisOmniselect* SelectInObjectPicker(QWidget& modal, const std::vector<std::string>& dns) {
    auto* picker = qobject_cast<TVisOmniselect*>(&modal);
    EXPECT_NE(picker, nullptr);
    if (!picker) return nullptr;
    TKivGrid& grid = *picker->ui().KivGrid_Items;
    for (std::size_t i = 0; i < dns.size(); ++i) {
      const std::vector<TKivNode*> rows = grid.GetNodesBy("distinguishedName", dns[i]);
      EXPECT_FALSE(rows.empty()) << dns[i] << " is not offered";
      if (rows.empty()) return nullptr;
      const QModelIndex row = grid.IndexOf(rows.front());
      if (i == 0)
        grid.selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      else
        grid.selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return picker;
  }

  // Deletes the tree's selected node as a user does (no row selected, the
  // tree focused), the boxes that open answered in turn.
  void DeleteSelectedNode(std::initializer_list<const char*> answers = {"Yes"}) {
    Grid().clearSelection();
    Tree().setFocus();
    for (const char* answer : answers) Modals().ThenClick(answer);
    Trigger("Action_Delete");
  }

  // An entry of a class under a parent, with an account name for accounts.
  std::string Add(const std::string& objectClass, const std::string& name, const std::string& parent) {
    const std::string type = objectClass == "organizationalUnit" ? "OU=" : "CN=";
    const std::string dn = type + LdapEscapeDnValue(name) + "," + parent;
    TLdapAttributeList attributes;
    attributes.Add("objectClass", objectClass);
    if (objectClass == "user" || objectClass == "group" || objectClass == "computer")
      attributes.Add("sAMAccountName",
                     UniqueName("a").substr(0, 15) + (objectClass == "computer" ? "$" : ""));
    EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
    return dn;
  }

  // Protects an entry against accidental deletion, or lifts the protection
  // (its parent then denies deleting its children, the entry denies its own
  // delete).
  void Protect(const std::string& dn, bool on) {
    ScriptedConsoleUi yes;
    yes.answers = {TModalResult::mrYes};
    TSecurityDescriptor sd;
    ASSERT_EQ(ReadSecurityDescriptor(Admin(), dn, sd), TSdRead::sdrOk);
    ASSERT_TRUE(ProtectAgainstAccidentalDeletion(Admin(), dn, dc.baseDn, sd, on));
    ASSERT_TRUE(WriteSecurityDescriptor(Admin(), dn, sd)) << Admin().ResultString();
  }

  bool Exists(const std::string& dn) {
    return Admin().SearchObject(dn, "", std::vector<std::string>{"name"});
  }

  // The DN of an entry as the directory spells it (its escapes may differ
  // from the ones given); empty when there is no such entry.
  std::string SpelledDN(const std::string& dn) {
    const TLdapResult* entry = Admin().SearchObject(dn, "", std::vector<std::string>{"name"});
    return entry ? entry->ObjectName : std::string();
  }

  std::string Value(const std::string& dn, const char* attribute) {
    const TLdapAttribute* found = Admin().SearchObject(dn, "", attribute);
    return found && found->Count() > 0 ? found->GetReadable(found->Count() - 1) : std::string();
  }

  TKivNode* NodeOf(const std::string& dn) {
    const std::vector<TKivNode*> nodes = Grid().GetNodesBy("distinguishedName", dn);
    return nodes.empty() ? nullptr : nodes.front();
  }

  // A click on a row, as the user selects it (with Ctrl: added).
  void ClickRow(const std::string& dn, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    TKivNode* node = NodeOf(dn);
    ASSERT_NE(node, nullptr) << dn << " is not listed";
    const QRect rect = Grid().visualRect(Grid().IndexOf(node, 1));
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, modifiers, rect.center());
  }

  std::string FocusedDN() {
    const TKivDoc* row = Grid().GetFocusedRow();
    return row ? (*row)["distinguishedName"].get<std::string>() : std::string();
  }

  QAction* Item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

  // The visible task items of the grid's menu for a focused row.
  Names TaskItemsFor(const std::string& dn) {
    ClickRow(dn);
    Window().PopupMenu_ListUserPopup();
    Names shown;
    for (QAction* item : Window().PopupMenu_ListUser()->actions())
      if (item->isVisible() && item->objectName().startsWith("MenuItem_Task"))
        shown.insert(item->text().toStdString());
    return shown;
  }

  // Opens a popup at a point, saves its picture and closes it.
  void ShotOfMenu(QMenu* menu, const QString& name, const std::function<void()>& open) {
    QTimer::singleShot(300, menu, [this, menu, name] {
      Shot(*menu, name);
      menu->close();
    });
    open();
  }

  // A right click at a point of a view, then its context menu, in which the
  // item at the end of `path` (the items' texts, through their submenus) is
  // clicked, as a user chooses it. The item's task runs before this returns.
  void ChooseInContextMenu(QAbstractItemView& view, const QPoint& point, const QStringList& path) {
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, point);
    ClickInMenu(path);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &event);
    QApplication::processEvents();
  }

  // Clicks the item of `path` in the popup menu that is open, once it is.
  void ClickInMenu(const QStringList& path) {
    QTimer::singleShot(100, &Window(), [this, path] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QAction* item = nullptr;
      for (QAction* action : menu ? menu->actions() : QList<QAction*>())
        if (action->isVisible() && action->text().remove('&') == path.front()) item = action;
      if (!item) {
        ADD_FAILURE() << "no menu item " << path.front().toStdString();
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        return;
      }
      if (path.size() > 1) ClickInMenu(path.mid(1));
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    });
  }

  // Sends a drag of the grid's selected rows (or of other data) over a
  // viewport point, then drops it there when `drop`; whether the target
  // accepted it.
  bool DragTo(QWidget* viewport, const QPoint& position, bool drop, const QMimeData* other = nullptr) {
    std::unique_ptr<QMimeData> own(other ? nullptr : Window().GridDragData());
    const QMimeData* data = other ? other : own.get();
    QDragEnterEvent enter(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted() || !drop) return move.isAccepted();
    QDropEvent dropped(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    QApplication::processEvents();
    return dropped.isAccepted();
  }

  QPoint TreePoint(const std::string& dn) {
    TLdapTreeNode* node = Tree().Find(dn);
    EXPECT_NE(node, nullptr) << dn;
    return node ? Tree().visualItemRect(node).center() : QPoint();
  }

  QPoint GridPoint(const std::string& dn) {
    TKivNode* node = NodeOf(dn);
    EXPECT_NE(node, nullptr) << dn;
    return node ? Grid().visualRect(Grid().IndexOf(node, 1)).center() : QPoint();
  }

  // Renames a row through the in-place editor of the Name column.
  void EditName(const std::string& dn, const QString& name) {
    TKivNode* node = NodeOf(dn);
    ASSERT_NE(node, nullptr);
    const QModelIndex index = Grid().IndexOf(node, 0);
    Grid().setCurrentIndex(index);
    Grid().edit(index);
    auto* editor = qobject_cast<QLineEdit*>(Grid().indexWidget(index));
    if (!editor) editor = Grid().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no editor opened";
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }

  // The DNs a search dialog lists.
  static std::multiset<std::string> SearchResults(TVisSearch& search) {
    TKivGrid& grid = *search.ui().KivGrid_Result;
    std::multiset<std::string> dns;
    for (TKivNode* node : grid.VisibleNodes())
      dns.insert(grid.GetNodeAsPDocVariantData(node, false)->value("distinguishedName", std::string()));
    return dns;
  }

  // The property window of a listed row, opened as a user does (a click on
  // the row, then Properties); null, after a test failure, when none opened.
  TVisProperties* OpenProperties(const std::string& dn) {
    ClickRow(dn);
    Trigger("Action_Properties");
    TVisPropertiesList& windows = Window().PropertiesList();
    for (int i = 0; i < windows.Count(); ++i)
      if (windows.Windows(i)->DistinguishedName() == dn) return windows.Windows(i);
    ADD_FAILURE() << "no property window opened for " << dn;
    return nullptr;
  }

  // Halts the test controller until it goes: resumed whatever the test met
  // meanwhile, for the next tests need it.
  class HaltedController {
   public:
    HaltedController() { EXPECT_EQ(Controller("halt"), 0); }
    ~HaltedController() { Controller("resume"); }
    HaltedController(const HaltedController&) = delete;
    HaltedController& operator=(const HaltedController&) = delete;
  };

  // Stops or starts the test controller's samba, keeping its domain.
  // ctest names the repository (QUARN_SOURCE_DIR).
  static int Controller(const char* command) {
    const char* source = std::getenv("QUARN_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "QUARN_SOURCE_DIR is not set: run this test through ctest";
    return std::system((std::string(source ? source : ".") + "/scripts/testdc.sh " + command).c_str());
  }

  // Answers the next new-object wizard: fills a field, then OK; a wizard
  // that stays open (a refusal) is cancelled so that the test goes on.
  void AnswerWizard(const char* field, const QString& text) {
    Modals().Then([field, text](QWidget& modal) {
      auto* wizard = qobject_cast<TVisNewObject*>(&modal);
      ASSERT_NE(wizard, nullptr);
      auto* edit = wizard->findChild<QLineEdit*>(field);
      if (edit) edit->setText(text);
      EXPECT_NE(edit, nullptr) << field;
      // Boxes opened from inside an answer get no answer: no protection
      // question for a new OU.
      if (auto* protect = wizard->findChild<QCheckBox*>("CheckBox_Protected")) protect->setChecked(false);
      EXPECT_TRUE(wizard->ui().Btn_Next->isEnabled());
      wizard->ui().Btn_Next->click();
      if (wizard->isVisible()) {
        ADD_FAILURE() << "the wizard stayed open";
        wizard->reject();
      }
    });
  }

  // Creates a unit of that name from the tree's selected node, "Protect
  // container from accidental deletion" ticked, as a user does; whether the
  // wizard closed (it is cancelled when it stays open).
  bool NewProtectedUnit(const QString& name) {
    bool closed = false;
    Modals().Then([&closed, name](QWidget& modal) {
      auto* wizard = qobject_cast<TVisNewObject*>(&modal);
      ASSERT_NE(wizard, nullptr);
      wizard->findChild<QLineEdit*>("Edit_Name")->setText(name);
      wizard->findChild<QCheckBox*>("CheckBox_Protected")->setChecked(true);
      wizard->ui().Btn_Next->click();
      closed = !wizard->isVisible();
      if (!closed) wizard->reject();
    });
    Tree().setFocus();
    Trigger("Action_NewOU");
    return closed;
  }

  // Answers the next password-reset form with a new password, the "must
  // change" box as given.
  void AnswerPasswordReset(const char* password, bool mustChange) {
    Modals().Then([password, mustChange](QWidget& modal) {
      auto* form = qobject_cast<TVisTaskResetPassword*>(&modal);
      ASSERT_NE(form, nullptr);
      form->ui().Edit_NewPassword->setText(password);
      form->ui().Edit_ConfirmPassword->setText(password);
      form->ui().CheckBox_Change->setChecked(mustChange);
      form->accept();
    });
  }

  // What the boxes showed, for a failure's message.
  std::string SeenText() {
    std::string text;
    for (const SeenModal& modal : Modals().Seen())
      text += "[" + modal.title.toStdString() + ": " + modal.text.toStdString() + "] ";
    return text;
  }

  std::string tag_;
};

}  // namespace quarn::test
