#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/mainwindow/qtconsoleui.h"
#include "app/mainwindow/treeselectionhistory.h"
#include "app/settings/connectionsettings.h"
#include "app/stores/quarnstorage.h"
#include "directory/console/console_log.h"
#include "directory/documents/quarn_ldap_client.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QModelIndex;
class QMouseEvent;
class TKivGrid;
class TLdapTreeNode;
class TObjectListing;
class TVisPropertiesList;
struct TKivNode;
enum class TNewObjectKind;
enum class TTreeReload;

namespace Ui {
class TVisMain;
}

// The console's main window: the directory tree, the object grid of the
// selected container and the status bar. It owns the state of the
// connection: the connected client, the console store, the navigation
// history and the base DN of the tree.
class TVisMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TVisMain(QWidget* parent = nullptr);
  ~TVisMain() override;

  Ui::TVisMain& ui() { return *ui_; }

  // Locator of the connection's state for the other windows.
  TQuarnStorage& Storage() { return *storage_; }
  // The connected client; null while disconnected.
  quarn::TQuarnLdapClient* Ldap() const { return ldap_.get(); }
  bool Connected() const;
  // The view options; created with the store, read by LoadOptions.
  TOptions& Options() { return storage_->Options(); }
  // Reads the view options from their file (writing the defaults when it is
  // missing or unreadable) and gives the tree their filter.
  void LoadOptions();
  QMenu* MenuItem_ViewWindows() const;

  // The base DN of the tree.
  const std::string& DefaultDN() const { return defaultDN_; }
  TTreeSelectionHistory& History() { return history_; }
  // The panel of the status bar.
  QString StatusText() const;

  // The open property windows, one per object.
  TVisPropertiesList& PropertiesList() { return *propertiesList_; }

  // Connection (the action handlers).
  void Action_LdapConnectExecute();
  void Action_LdapDisconnectExecute();
  void Action_LdapOptionsExecute();
  bool AreConnectionEntriesValid();
  // The options dialog; the tree then takes its filter and is refreshed.
  void Action_OptionsExecute();
  // The options dialog on its grid page; the tree and the grid follow what
  // it changed of the options they show.
  void Action_FilterExecute();

  // Tree, grid and navigation.
  void Action_RefreshExecute();
  void Action_PreviousExecute();
  void Action_NextExecute();
  void Action_ParentExecute();
  void Action_PropertiesExecute();
  void Tree_UserChange(TLdapTreeNode* node);
  void UpdateTreeImages(TLdapTreeNode* node);
  void UpdateObjectsView(TLdapTreeNode* node = nullptr);
  // The listing that fills the grid, page by page.
  const TObjectListing& Listing() const { return *listing_; }
  // The DN new objects go under: the grid's focused row while the user
  // points at the grid (its menu is open, or it has the focus) and the row
  // is a container the tree shows, else the tree's selected node; empty
  // without either.
  std::string GetSelectedDN() const;
  // Shows an object: selects its container in the tree and its row.
  void Focus(const std::string& dn);
  // The search dialog under the selected node, or under the tree's base.
  void Action_SearchExecute();
  void Action_SearchRootExecute();
  // Enables the actions from the connection and the selection.
  void UpdateActions();
  // Checks the View menu's item of the stored theme.
  void UpdateViewThemeButtons();

  // Runs the work of an event handler: an exception never reaches the event
  // loop; its reason is shown in an "LDAP Error" box and, when the
  // connection is gone, the window turns to its disconnected state while
  // the property windows stay open with their pending edits.
  void Guard(const std::function<void()>& work);

  // Object tasks and menus. The grid's and the tree's context menus are
  // built when first asked for: the window shows none of them at start.
  QMenu* PopupMenu_ListUser();
  QMenu* PopupMenu_TreeUser();
  QMenu* PopupMenu_BtnConnect() const { return popupBtnConnect_; }
  // Shows the task items of the focused row's class, with the
  // Enable/Disable caption read from the directory.
  void PopupMenu_ListUserPopup();
  // Shows the "New" items of the focused row's class.
  void Action_NewAllUpdate();
  void KivGrid_ObjectsViewContextPopup(const QPoint& position);
  void Tree_UserContextPopup(const QPoint& position);
  void Action_DeleteExecute();
  void Action_TaskMoveExecute();
  void Action_TaskAddToAGroupExecute();
  void Action_TaskDisableAccountExecute();
  void Action_TaskResetPasswordExecute();
  // Renames the row's object after its name was edited in place.
  void KivGrid_ObjectsViewEdited(TKivNode* node);
  void NewObject(QAction* action, TNewObjectKind kind);
  void Action_ChangePartitionExecute();
  void Action_SitesAndServicesExecute();
  void Action_ShowGPOExecute();
  void Action_SwitchToolbarCaptionExecute();
  // Drag and drop: the data of a drag of the grid's rows, and the move of
  // the selected rows under a container.
  QMimeData* GridDragData() const;
  void DropOn(const std::string& targetDN);
  // True while the connection was lost under the window.
  bool ConnectionLost() const { return connectionLost_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CentreInWorkArea();
  void SetTheme(ThemeMode theme);
  void SetUpGrid();
  void SetUpActions();
  // Closes the connection and the tree, grid and status bar that show it.
  // Its property windows close, each asking first when it holds edits; one
  // kept stays on the closed client until a new connection reaches its
  // object. Windows kept after a lost connection wait for the next one.
  void Disconnect();
  // Frees the kept clients no property window works on any more.
  void ReleaseUnusedClients();
  void ConnectionOptions();
  bool Connect();
  // The live configuration has the entries a connection needs (the password
  // too when asked); the first missing one is reported.
  static bool ConnectionEntriesComplete(bool withPassword);
  quarn::TLogScope ActionTrace(const QAction* action) const;
  // A line written through an action's trace: only while traces are written.
  static void TraceLine(quarn::TLogLevel level, const std::string& text);
  // The grid's text and image handlers.
  void GridText(const quarn::TDocVariantData& row, int column, QString& text) const;
  QIcon GridImage(const quarn::TDocVariantData& row) const;
  bool FillGrid(const std::string& baseDN);
  // Refresh, listing again the tree nodes `reload` names.
  void Refresh(TTreeReload reload);
  // After the options dialog: the tree takes the options' filter and the
  // window is refreshed.
  void FollowOptions();
  // The next page of the grid's listing, when it is due.
  void ContinueListing();
  // The counts under the grid, and whether its listing ended short.
  void ShowGridTotals();
  void UpdateGridRow(const std::string& dn, const quarn::TLdapAttributeList& known);
  // The account task's caption, and what the task does when clicked:
  // "Enable Account" for a disabled account, else "Disable Account".
  void ShowAccountTaskCaption(bool disabled);
  // After a task on a row whose change lost its answer: the row shows what
  // the directory holds (read on a connection opened again).
  void RereadUncertainRow(const std::string& dn);
  void TypeAhead(const QString& character);
  void FocusNameCell();
  bool SearchGrid(const QString& text);
  void GridDoubleClick();
  void GridMousePress(const QMouseEvent& event);
  bool ChooseProperties(std::string& name, std::string& dn) const;
  // The view the user points at: the one whose context menu is open, else
  // the one with the keyboard focus. An item chosen from a menu acts on
  // what the menu was opened over, wherever the focus went meanwhile.
  bool GridPointed() const;
  bool TreePointed() const;
  // Shows the search dialog modally with that path.
  void OpenSearch(const std::string& path);
  // An action's handler, run through Guard.
  void OnTriggered(QAction* action, void (TVisMain::*handler)());
  // The connection died under the window: the disconnected state, the
  // client kept for the property windows still open, which a new
  // connection takes over.
  void LoseConnection();
  // Menus and tool bar.
  void SetUpMenus();
  void BuildListPopup();
  void BuildTreePopup();
  void SetUpNewMenu(QMenu& list);
  std::string PopupObjectClass();
  std::vector<std::vector<QWidget*>> ToolBarGroups() const;
  void SetToolBarCaptions(bool captions);
  // Rows and tasks.
  std::string FocusedRowDN() const;
  std::vector<std::string> SelectedRowMembers(const char* name) const;
  std::vector<std::string> RowsToMove() const;
  std::string NextUnselectedRowDN() const;
  void FocusRow(const std::string& dn);
  void TreeFollowsMoves(const std::vector<std::string>& dns, const std::string& containerDN);
  void GridNameEdited(const QModelIndex& first);
  // Drag and drop.
  bool FromOwnGrid(const QMimeData* data) const;
  void GridMouseMove(const QMouseEvent& event);
  TKivNode* GridDropTarget(const QPoint& position);
  TLdapTreeNode* TreeDropTarget(const QPoint& position);
  bool DragEvent(QObject* watched, QEvent* event);
  void HighlightTreeNode(TLdapTreeNode* node);
  void EndDrag();

  std::unique_ptr<Ui::TVisMain> ui_;
  QLabel* statusPanel_ = nullptr;
  TQtConsoleUi consoleUi_;
  quarn::IConsoleUi* previousUi_ = nullptr;

  std::string gridFilter_;
  std::vector<std::string> gridAttributes_;
  std::string defaultDN_;
  QString gridSearchText_;
  TTreeSelectionHistory history_;
  std::unique_ptr<TVisPropertiesList> propertiesList_;
  std::unique_ptr<TQuarnStorage> storage_;
  std::unique_ptr<quarn::TQuarnLdapClient> ldap_;
  // The grid's listing; ended before the client goes.
  std::unique_ptr<TObjectListing> listing_;
  // Clients that are no longer the connection (lost, or closed while a
  // property window kept its edits), kept while property windows work on them.
  std::vector<std::unique_ptr<quarn::TQuarnLdapClient>> keptClients_;
  bool connectionLost_ = false;

  QMenu* popupListUser_ = nullptr;
  QMenu* popupTreeUser_ = nullptr;
  QMenu* popupBtnConnect_ = nullptr;
  QMenu* menuNew_ = nullptr;
  // The view whose context menu is open.
  enum class TMenuView { mvNone, mvGrid, mvTree };
  TMenuView menuView_ = TMenuView::mvNone;
  std::array<QAction*, 11> taskItems_{};
  // What the account task does, as its caption offers (ShowAccountTaskCaption).
  bool accountTaskDisables_ = true;
  std::array<QAction*, 33> newItems_{};
  QPoint dragStart_;
  TLdapTreeNode* hotTreeNode_ = nullptr;
  bool renaming_ = false;

  QTimer timerAutoConnect_;
  QTimer timerSearchInGrid_;
};

// The application's main window, through which other windows reach the
// connection's state; set while the window exists.
extern TVisMain* VisMain;
