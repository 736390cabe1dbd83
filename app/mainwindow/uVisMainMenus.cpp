// TVisMain: the menus of the actions, which task and "New" items the grid's
// context menu shows, the tool bar's size and the views of the tree's base.
#include <QAction>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>
#include <optional>

#include "app/dialogs/uVisChangePartition.h"
#include "app/mainwindow/ldaptreenode.h"
#include "app/mainwindow/taskmasks.h"
#include "app/mainwindow/uVisMain.h"
#include "app/tasks/objecttasks.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/menuitem.h"
#include "app/widgets/unifybuttons.h"
#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "ui_uVisMain.h"

using quarn::TDocVariantData;

namespace {

// Heights in pixels for the tool buttons. SetToolBarCaptions also uses the smaller one as the
// button width when captions are off, so changing it changes both sides.
constexpr int kToolBarHeightWithCaptions = 40;
constexpr int kToolBarHeight = 24;

// The action's object name must begin with "Action_", as its first seven characters are dropped:
// prefix "MenuItem_List" and "Action_Copy" give "MenuItem_ListCopy". One action sits in several
// menus, and the prefix keeps its items' names apart.
QString Name(const char* prefix, const QAction* action) {
  return QString(prefix) + action->objectName().mid(QString("Action_").size());
}

}  // namespace

// Sets up only what the window needs at once. The list and tree menus are built on first demand by
// PopupMenu_ListUser and PopupMenu_TreeUser.
void TVisMain::SetUpMenus() {
  Ui::TVisMain& ui = *ui_;
  const std::pair<QAction*, int> images[] = {{ui.Action_Filter, imgFilter},
                                             {ui.Action_NewUser, imgNewUser},
                                             {ui.Action_NewGroup, imgNewGroup},
                                             {ui.Action_NewOU, imgNewOU},
                                             {ui.Action_Copy, imgCopy},
                                             {ui.Action_Cut, imgCut},
                                             {ui.Action_Paste, imgPaste},
                                             {ui.Action_Delete, imgDelete},
                                             {ui.Action_TaskAddToAGroup, imgAddToGroup}};
  for (const auto& [action, image] : images) action->setIcon(ImageList1Icon(image));

  popupBtnConnect_ = new QMenu(this);
  popupBtnConnect_->setObjectName("PopupMenu_BtnConnect");
  for (QAction* action : {ui.Action_LdapConnect, ui.Action_LdapOptions, ui.Action_LdapDisconnect})
    AddMenuItem(*popupBtnConnect_, *action, Name("MenuItem_Btn", action));
  // The cast gives null when the action has no QToolButton on the bar; the menu then exists
  // without a button. InstantPopup makes a press open the menu instead of triggering the connect
  // action.
  if (auto* button = qobject_cast<QToolButton*>(ui.ToolBar1->widgetForAction(ui.Action_LdapConnect))) {
    button->setMenu(popupBtnConnect_);
    button->setPopupMode(QToolButton::InstantPopup);
  }
  SetToolBarCaptions(false);
}

// The first call also fills taskItems_, newItems_ and menuNew_, so code that touches those must
// come through here first.
QMenu* TVisMain::PopupMenu_ListUser() {
  if (!popupListUser_) BuildListPopup();
  return popupListUser_;
}

QMenu* TVisMain::PopupMenu_TreeUser() {
  if (!popupTreeUser_) BuildTreePopup();
  return popupTreeUser_;
}

// Runs once, and the order of the calls is the order of the entries on screen.
void TVisMain::BuildListPopup() {
  Ui::TVisMain& ui = *ui_;
  popupListUser_ = new QMenu(this);
  popupListUser_->setObjectName("PopupMenu_ListUser");
  QMenu& list = *popupListUser_;
  // The order here is the display order, while taskItems_ is indexed by the enum value, so the two
  // may differ. Each task item needs a row: PopupMenu_ListUserPopup dereferences every slot up to
  // TaskItemCount.
  const std::pair<QAction*, TTaskItem> tasks[] = {{ui.Action_TaskDelegateControl, tiDelegateControl},
                                                  {nullptr, tiPreCreateReadOnlyDomainControllerAccount},
                                                  {ui.Action_TaskAddToAGroup, tiAddToAGroup},
                                                  {ui.Action_TaskNameMappings, tiNameMappings},
                                                  {ui.Action_TaskDisableAccount, tiDisableAccount},
                                                  {ui.Action_TaskResetPassword, tiResetPassword},
                                                  {ui.Action_TaskMove, tiMove},
                                                  {ui.Action_TaskOpenHomePage, tiOpenHomePage},
                                                  {ui.Action_TaskSendMail, tiSendMail},
                                                  {ui.Action_TaskManage, tiManage},
                                                  {nullptr, tiFindHere}};
  for (const auto& [action, item] : tasks) {
    if (action)
      taskItems_[item] = AddMenuItem(list, *action, Name("MenuItem_", action));
    else if (item == tiFindHere)
      taskItems_[item] = AddInertMenuItem(list, "Find", "MenuItem_TaskFindHere");
    else
      taskItems_[item] = AddInertMenuItem(list, "MenuItem_TaskPreCreateReadOnlyDomainControllerAccount",
                                          "MenuItem_TaskPreCreateReadOnlyDomainControllerAccount");
  }
  list.addSeparator();
  // Has to come before the Action_NewAllUpdate call at the end, which uses the items and the
  // submenu created here.
  SetUpNewMenu(list);
  list.addSeparator();
  for (QAction* action : {ui.Action_Copy, ui.Action_Cut, ui.Action_Paste, ui.Action_Delete, ui.Action_Search,
                          ui.Action_Refresh, ui.Action_Properties})
    AddMenuItem(list, *action, Name("MenuItem_List", action));
  // The grid puts its own entries after the window's (Search..., Find next).
  ui.KivGrid_ObjectsView->SetPopupMenu(popupListUser_);
  // Matches the "New" items to the row focused at this moment. With no focused row they stay
  // hidden, as SetUpNewMenu left them.
  Action_NewAllUpdate();
}

void TVisMain::BuildTreePopup() {
  Ui::TVisMain& ui = *ui_;
  popupTreeUser_ = new QMenu(this);
  popupTreeUser_->setObjectName("PopupMenu_TreeUser");
  QMenu& tree = *popupTreeUser_;
  AddMenuItem(tree, *ui.Action_ChangePartition, "MenuItem_TreeChangePartition");
  AddMenuItem(tree, *ui.Action_SitesAndServices, "MenuItem_TreeSitesAndServices");
  tree.addSeparator();
  // Only the action's text is taken, once, at build time. Unlike the list's submenu, this one is
  // not filtered by object class.
  QMenu* treeNew = tree.addMenu(ui.Action_TreeNewAll->text());
  treeNew->setObjectName("MenuItem_TreeNew");
  for (QAction* action :
       {ui.Action_NewUser, ui.Action_NewGroup, ui.Action_NewComputer, ui.Action_NewOU, ui.Action_NewContact,
        ui.Action_NewInetOrgPerson, ui.Action_NewDefault, ui.Action_NewSharedFolder})
    AddMenuItem(*treeNew, *action, Name("MenuItem_Tree", action));
  tree.addSeparator();
  for (QAction* action : {ui.Action_Search, ui.Action_Delete, ui.Action_Refresh, ui.Action_Properties})
    AddMenuItem(tree, *action, Name("MenuItem_Tree", action));
}

// The 33 "New" items: those with an action of their own run it, the others
// only show a class name.
void TVisMain::SetUpNewMenu(QMenu& list) {
  Ui::TVisMain& ui = *ui_;
  QMenu* menu = list.addMenu(ui.Action_NewAll->text());
  menu->setObjectName("MenuItem_New");
  menuNew_ = menu;
  // Pairs an item's index with the action it runs. An index not listed here gets an inert item
  // with its caption from NewItemCaptions.
  const std::pair<int, QAction*> commands[] = {{niComputer, ui.Action_NewComputer},
                                               {niContact, ui.Action_NewContact},
                                               {niGroup, ui.Action_NewGroup},
                                               {niInetOrgPerson, ui.Action_NewInetOrgPerson},
                                               {niOU, ui.Action_NewOU},
                                               {niUser, ui.Action_NewUser},
                                               {niSharedFolder, ui.Action_NewSharedFolder}};
  for (int i = 0; i < NewItemCount; ++i) {
    const QString name = QString("MenuItem_New%1").arg(i);
    QAction* action = nullptr;
    for (const auto& [index, command] : commands)
      if (index == i) action = command;
    newItems_[i] =
        action ? AddMenuItem(*menu, *action, name)
               : AddInertMenuItem(
                     *menu, QString::fromUtf8(NewItemCaptions[i].data(), NewItemCaptions[i].size()), name);
    // Items start hidden, and so does the submenu below; Action_NewAllUpdate shows those that fit
    // the focused row's class.
    newItems_[i]->setVisible(false);
  }
  menu->menuAction()->setVisible(false);
}

// The grid's own entries beside the window's: find a text, then its next
// occurrence.
// Task items --------------------------------------------------------------

std::string TVisMain::PopupObjectClass() {
  // Takes the last, most specific class: a row holding "top", "person", "user" gives "user".
  // Without a focused row, or when its objectClass is missing, empty or not text, the class of the
  // selected tree node answers instead, and with no node either the result is empty.
  const TDocVariantData* row = ui_->KivGrid_ObjectsView->GetFocusedRow();
  if (row && row->is_object()) {
    const auto classes = row->find("objectClass");
    if (classes != row->end() && classes->is_array() && !classes->empty() && classes->back().is_string())
      return classes->back().get<std::string>();
  }
  const TLdapTreeNode* node = ui_->Tree_User->Selected();
  return node ? node->LastObjectClass() : std::string();
}

void TVisMain::PopupMenu_ListUserPopup() {
  if (!Connected()) return;
  const std::string objectClass = PopupObjectClass();
  // No mask at all means an unknown class, which is logged. That differs from a mask of 0, a known
  // class for which every task item is hidden.
  const std::optional<std::uint32_t> mask = TaskMaskOf(objectClass);
  if (!mask) {
    quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllWarning,
                   "\"objectClass\" not yet implemented: " + objectClass);
    return;
  }
  // Called for its effect, not its result: it makes sure taskItems_ is filled before the loop.
  PopupMenu_ListUser();
  // Bit i belongs to the task item of value i: a mask of binary 101 shows items 0 and 2 and hides
  // the others. The mask has 32 bits, so TaskItemCount must not go beyond 32.
  for (int i = 0; i < TaskItemCount; ++i) taskItems_[i]->setVisible((*mask >> i) & 1u);
  const std::string dn = FocusedRowDN();
  // The account's state matters only to this one item, so it is not looked up when the item is
  // hidden or no row gives a DN.
  if (!taskItems_[tiDisableAccount]->isVisible() || dn.empty()) return;
  // When the state can't be told, the caption and accountTaskDisables_ keep their last values.
  if (const std::optional<bool> disabled = AccountDisabled(*ldap_, dn)) ShowAccountTaskCaption(*disabled);
}

// The flag holds what the task will do, the opposite of the account's state: a disabled account
// gives false and the caption "Enable Account". Both must change together, or the item would
// announce one thing and the flag another.
void TVisMain::ShowAccountTaskCaption(bool disabled) {
  accountTaskDisables_ = !disabled;
  ui_->Action_TaskDisableAccount->setText(disabled ? "Enable Account" : "Disable Account");
}

// Needs the items SetUpNewMenu creates, so the list menu must be built first. Without a focused
// row the items stay as they were.
void TVisMain::Action_NewAllUpdate() {
  if (!ui_->KivGrid_ObjectsView->GetFocusedRow()) return;
  const std::string objectClass = PopupObjectClass();
  // Classes without "New" items (users, groups...) show none; the popup
  // already logs the classes it does not know.
  const std::uint64_t mask = NewMaskOf(objectClass).value_or(0);
  // The mask is 64 bits wide because the 33rd item uses bit 32, which a 32-bit mask like that of
  // the tasks could not hold.
  for (int i = 0; i < NewItemCount; ++i) newItems_[i]->setVisible((mask >> i) & 1u);
  // Hides the whole submenu when no item fits, rather than offering an empty one.
  menuNew_->menuAction()->setVisible(mask != 0);
}

void TVisMain::KivGrid_ObjectsViewContextPopup(const QPoint& position) {
  if (!Connected()) return;
  // Building comes first, since both updates below work on the menu's items.
  QMenu& menu = *PopupMenu_ListUser();
  PopupMenu_ListUserPopup();
  Action_NewAllUpdate();
  // The Name column is read-only while the menu is open.
  TKivGridColumn* name = ui_->KivGrid_ObjectsView->FindColumnByPropertyName("name");
  if (name) name->ReadOnly = true;
  ui_->KivGrid_ObjectsView->FillPopupMenu();
  // An action chosen in the menu runs while exec is still open, and GridPointed and TreePointed
  // then go by menuView_ instead of keyboard focus. The former value returns on leaving the scope,
  // even through an exception.
  const QScopedValueRollback pointed(menuView_, TMenuView::mvGrid);
  menu.exec(ui_->KivGrid_ObjectsView->viewport()->mapToGlobal(position));
  if (name) name->ReadOnly = false;
}

void TVisMain::Tree_UserContextPopup(const QPoint& position) {
  TQuarnTreeView& tree = *ui_->Tree_User;
  TLdapTreeNode* node = tree.Selected();
  // The menu opens only for a click on the selected node itself; a click on empty space shows
  // nothing.
  if (!node || !tree.visualItemRect(node).contains(position)) return;
  // With mvTree set, TreePointed is true, so Properties opens the tree's node even when the grid
  // has a focused row.
  const QScopedValueRollback pointed(menuView_, TMenuView::mvTree);
  PopupMenu_TreeUser()->exec(tree.viewport()->mapToGlobal(position));
}

// Tool bar ------------------------------------------------------------------

std::vector<std::vector<QWidget*>> TVisMain::ToolBarGroups() const {
  const Ui::TVisMain& ui = *ui_;
  // Buttons of one inner list share a width when captions are shown. An action without a widget on
  // the bar is skipped, so a group may come out shorter or empty.
  const std::vector<std::vector<QAction*>> groups = {
      {ui.Action_Previous, ui.Action_Next, ui.Action_Parent},
      {ui.Action_Properties, ui.Action_Search, ui.Action_Filter},
      {ui.Action_NewUser, ui.Action_NewGroup, ui.Action_NewOU},
      {ui.Action_Copy, ui.Action_Cut, ui.Action_Paste, ui.Action_Delete, ui.Action_TaskAddToAGroup}};
  std::vector<std::vector<QWidget*>> buttons;
  for (const std::vector<QAction*>& group : groups) {
    buttons.emplace_back();
    for (QAction* action : group)
      if (QWidget* button = ui.ToolBar1->widgetForAction(action)) buttons.back().push_back(button);
  }
  return buttons;
}

void TVisMain::SetToolBarCaptions(bool captions) {
  QToolBar& bar = *ui_->ToolBar1;
  bar.setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  const int height = captions ? kToolBarHeightWithCaptions : kToolBarHeight;
  for (const std::vector<QWidget*>& group : ToolBarGroups()) {
    // Without captions the buttons are square; with them, as wide as the
    // widest of their group.
    for (QWidget* button : group) {
      // Lifts any minimum left from the previous mode first: one above 24 would otherwise win over
      // the icon mode's maximum of 24.
      button->setMinimumWidth(0);
      button->setMaximumWidth(captions ? QWIDGETSIZE_MAX : kToolBarHeight);
      button->setFixedHeight(height);
    }
    UnifyButtonsWidth(group, captions ? -1 : kToolBarHeight);
  }
  bar.update();
}

void TVisMain::Action_SwitchToolbarCaptionExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_SwitchToolbarCaption);
  // The bar's own style is the only record of the mode: icons only switches to captions, any other
  // style back to icons.
  SetToolBarCaptions(ui_->ToolBar1->toolButtonStyle() == Qt::ToolButtonIconOnly);
}

// The tree's base ----------------------------------------------------------

void TVisMain::Action_ChangePartitionExecute() {
  if (!ldap_) return;
  TVisChangePartition chooser(this);
  for (const std::string& context : ldap_->NamingContexts()) chooser.AddPartition(context);
  chooser.SetCurrentPartition(defaultDN_);
  if (chooser.exec() != QDialog::Accepted || !ldap_) return;  // or lost while it was open
  // A base the directory does not return (none typed, an entry not there)
  // would leave the tree of the former base under the new one: it is said,
  // and the base kept.
  const std::string partition = chooser.GetPartition();
  // Emptiness is tested first because an empty DN names the root DSE in LDAP, not an entry that
  // could serve as a base.
  if (partition.empty() || !EntryAt(*ldap_, partition)) {
    quarn::NothingReturnedMessage(*ldap_, "object", partition, quarn::ConsoleLog());
    return;
  }
  // Must be set before the refresh, which reads the tree's base from defaultDN_ and clears the
  // navigation history.
  defaultDN_ = partition;
  Action_RefreshExecute();
}

void TVisMain::Action_SitesAndServicesExecute() {
  if (!ldap_) return;
  // A ConfigDN of "CN=Configuration,DC=example,DC=com" gives
  // "CN=Sites,CN=Configuration,DC=example,DC=com". The base is not looked up beforehand; if
  // nothing is returned for it, Refresh tells the user.
  defaultDN_ = "CN=Sites," + ldap_->ConfigDN();
  Action_RefreshExecute();
}

void TVisMain::Action_ShowGPOExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_ShowGPO);
  // The refresh asks for a reload of the selected node; emptying the tree first leaves it no
  // former selection to go by.
  ui_->Tree_User->Clear();
  Action_RefreshExecute();
}
