#pragma once

#include <QMainWindow>
#include <QTimer>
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

class QLabel;
class QMenu;
class TKivGrid;
class TLdapTreeNode;
class TVisPropertiesList;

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

  // Tree, grid and navigation.
  void Action_RefreshExecute();
  void Action_PreviousExecute();
  void Action_NextExecute();
  void Action_ParentExecute();
  void Action_PropertiesExecute();
  void Tree_UserChange(TLdapTreeNode* node);
  void UpdateTreeImages(TLdapTreeNode* node);
  void UpdateObjectsView(TLdapTreeNode* node = nullptr);
  // The DN new objects go under: the grid's focused row while the grid has
  // the focus, else the tree's selected node; empty without either.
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

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CentreInWorkArea();
  void SetTheme(ThemeMode theme);
  void SetUpGrid();
  void SetUpActions();
  void Disconnect();
  void ConnectionOptions();
  bool Connect();
  quarn::TLogScope ActionTrace(const QAction* action) const;
  // A line written through an action's trace: only while traces are written.
  static void TraceLine(quarn::TLogLevel level, const std::string& text);
  // The grid's text and image handlers.
  void GridText(const quarn::TDocVariantData& row, int column, QString& text) const;
  QIcon GridImage(const quarn::TDocVariantData& row) const;
  bool FillGrid(const std::string& baseDN);
  void ReselectRows(const std::vector<std::string>& selected, const std::string& focused);
  void TypeAhead(const QString& character);
  bool SearchGrid(const QString& text);
  void GridDoubleClick();
  void GridMousePress(const QPoint& position);
  bool ChooseProperties(std::string& name, std::string& dn) const;
  // Shows the search dialog modally with that path.
  void OpenSearch(const std::string& path);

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

  QTimer timerAutoConnect_;
  QTimer timerSearchInGrid_;
};

// The application's main window, through which other windows reach the
// connection's state; set while the window exists.
extern TVisMain* VisMain;
