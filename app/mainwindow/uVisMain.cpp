/*
 * Runs the console's main window: it wires actions to handlers, opens and closes the directory
 * connection, and keeps the tree, grid, status panel and property windows in step with it.
 * Handlers in the action table run through Guard, which turns an exception into an error box and
 * then recomputes which actions are enabled. The connection is ldap_: Connect fills it only after
 * the domain has been read, while Disconnect and LoseConnection move it into keptClients_ so that
 * open property windows can go on using it. Before a client is moved away or freed, the listing is
 * stopped and storage_ is given null, because both depend on it. Option changes reach the tree
 * through FollowOptions, which also decides how much of it is listed again.
 */
#include "app/mainwindow/uVisMain.h"
#include "app/mainwindow/objectlisting.h"
#include "app/mainwindow/quarntreeview.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <tuple>

#include "app/newobject/uvisnewobject.h"
#include "app/properties/uvispropertieslist.h"
#include "app/settings/configcheck.h"
#include "app/settings/connecterror.h"
#include "app/settings/connectionentries.h"
#include "app/settings/uDMMain.h"
#include "app/settings/uvisconnectconfigs.h"
#include "app/settings/uvisoptions.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/waitcursor.h"
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "ui_uVisMain.h"

TVisMain* VisMain = nullptr;

namespace {

// Counted from showEvent, which starts this single-shot timer; its timeout triggers the connect
// action as a click would.
constexpr int kAutoConnectDelayMs = 200;
constexpr int kSearchInGridDelayMs = 1000;
constexpr int kStatusPanelWidth = 200;
constexpr int kInitialTreeWidth = 260;

void ConnectError(const std::string& text) {
  quarn::ShowErrorBox(quarn::Msg(quarn::rsTitleConnectOrBind), text);
}

}  // namespace

TVisMain::TVisMain(QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TVisMain>()),
      gridAttributes_{"distinguishedName", "objectClass", "name", "description"},
      storage_(std::make_unique<TQuarnStorage>()) {
  ui_->setupUi(this);
  propertiesList_ = std::make_unique<TVisPropertiesList>(
      this, ui_->MenuItem_ViewWindows, [this] { return ldap_.get(); }, ImageList1Icon);
  // Called from a property window, outside any action handler, so it goes through Guard itself: an
  // exception from the row update ends in an error box instead of the event loop.
  propertiesList_->OnApplied = [this](const std::string& dn, const quarn::TLdapAttributeList& known) {
    Guard([this, &dn, &known] { UpdateGridRow(dn, known); });
  };
  // The handler replaced here is remembered because the destructor puts it back; consoleUi_ is a
  // member and must not stay installed once the window is gone.
  previousUi_ = quarn::SetConsoleUi(&consoleUi_);
  statusPanel_ = new QLabel(this);
  statusPanel_->setObjectName("StatusBar1Panel");
  statusPanel_->setMinimumWidth(kStatusPanelWidth);
  ui_->StatusBar1->addWidget(statusPanel_);
  ui_->StatusBar1->setSizeGripEnabled(true);
  ui_->Splitter->setSizes({kInitialTreeWidth, width() - kInitialTreeWidth});
  ui_->Splitter->setStretchFactor(1, 1);
  timerAutoConnect_.setObjectName("Timer_AutoConnect");
  timerAutoConnect_.setSingleShot(true);
  timerAutoConnect_.setInterval(kAutoConnectDelayMs);
  connect(&timerAutoConnect_, &QTimer::timeout, ui_->Action_LdapConnect, &QAction::trigger);
  timerSearchInGrid_.setObjectName("Timer_SearchInGrid");
  timerSearchInGrid_.setSingleShot(true);
  timerSearchInGrid_.setInterval(kSearchInGridDelayMs);
  SetUpGrid();
  SetUpActions();
  SetUpMenus();
  // The history and the drag highlight hold raw node pointers. Both drop a node as it is deleted,
  // otherwise a later step back or HighlightTreeNode would touch freed memory.
  ui_->Tree_User->OnDeletion = [this](TLdapTreeNode* node) {
    history_.Forget(node);
    if (node == hotTreeNode_) hotTreeNode_ = nullptr;
  };
  connect(ui_->Tree_User, &TQuarnTreeView::NodeChanged, this,
          [this](TLdapTreeNode* node) { Guard([this, node] { Tree_UserChange(node); }); });
  ui_->Tree_User->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->Tree_User, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { Guard([this, position] { Tree_UserContextPopup(position); }); });
  // Drag events of an item view arrive at its viewport, and DragEvent compares the watched object
  // with the viewport, so the filter is installed there and not on the tree itself.
  ui_->Tree_User->viewport()->setAcceptDrops(true);
  ui_->Tree_User->viewport()->installEventFilter(this);
  ui_->MenuItem_DEBUG->menuAction()->setVisible(false);
  CentreInWorkArea();
  UpdateActions();
  // Set last, so that other windows cannot reach a half-built main window through the global
  // pointer.
  VisMain = this;
}

TVisMain::~TVisMain() {
  // Nothing may reach the client after it goes: the tree forgets its nodes
  // quietly, the store lets go of the client before it is freed.
  ui_->Tree_User->OnDeletion = nullptr;
  // Cuts every connection from the tree to this window. The tree is a child widget and is deleted
  // by the base class after this class's fields, so a late NodeChanged must not run
  // Tree_UserChange.
  disconnect(ui_->Tree_User, nullptr, this, nullptr);
  // The grid outlives the form's fields: it may still ask for texts while it
  // is taken down.
  ui_->KivGrid_ObjectsView->OnGetText = nullptr;
  listing_->Stop();
  // Property windows close before any client is freed, since one may work on ldap_ or on a client
  // in keptClients_.
  propertiesList_->CloseAll();
  storage_->SetLdap(nullptr);
  ldap_.reset();
  keptClients_.clear();
  quarn::SetConsoleUi(previousUi_);
  // Cleared only when it still points here, so that destroying one window does not unset the
  // pointer of another created later.
  if (VisMain == this) VisMain = nullptr;
}

void TVisMain::CentreInWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = geometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void TVisMain::SetUpActions() {
  ui_->Action_Previous->setIcon(ImageList1Icon(imgPrevious));
  ui_->Action_Next->setIcon(ImageList1Icon(imgNext));
  ui_->Action_Parent->setIcon(ImageList1Icon(imgParent));
  ui_->Action_Properties->setIcon(ImageList1Icon(imgProperties));
  ui_->Action_Search->setIcon(ImageList1Icon(imgSearch));
  ui_->Action_SearchRoot->setIcon(ImageList1Icon(imgSearch));
  ui_->Action_Refresh->setIcon(ImageList1Icon(imgRefresh));
  // Both calls insert before Action_Previous, so the order of the calls is the order on the bar:
  // connect, separator, previous.
  ui_->ToolBar1->insertAction(ui_->Action_Previous, ui_->Action_LdapConnect);
  ui_->ToolBar1->insertSeparator(ui_->Action_Previous);
  addAction(ui_->Action_SearchRoot);
  // An action group is exclusive by default, so checking one theme item unchecks the other two.
  auto* themes = new QActionGroup(this);
  for (QAction* item :
       {ui_->MenuItem_ViewThemeLight, ui_->MenuItem_ViewThemeDark, ui_->MenuItem_ViewThemeSystem})
    themes->addAction(item);
  connect(ui_->MenuItem_ViewThemeLight, &QAction::triggered, this, [this] { SetTheme(ThemeLight); });
  connect(ui_->MenuItem_ViewThemeDark, &QAction::triggered, this, [this] { SetTheme(ThemeDark); });
  connect(ui_->MenuItem_ViewThemeSystem, &QAction::triggered, this, [this] { SetTheme(ThemeSystem); });
  connect(ui_->Action_Quit, &QAction::triggered, this, &QWidget::close);
  // Pairs each action with a member function that takes no arguments; a new action of that shape
  // needs just a row here to get Guard's error handling and the refresh of enabled states.
  const std::pair<QAction*, void (TVisMain::*)()> handlers[] = {
      {ui_->Action_LdapConnect, &TVisMain::Action_LdapConnectExecute},
      {ui_->Action_LdapDisconnect, &TVisMain::Action_LdapDisconnectExecute},
      {ui_->Action_LdapOptions, &TVisMain::Action_LdapOptionsExecute},
      {ui_->Action_Options, &TVisMain::Action_OptionsExecute},
      {ui_->Action_Filter, &TVisMain::Action_FilterExecute},
      {ui_->Action_Refresh, &TVisMain::Action_RefreshExecute},
      {ui_->Action_Previous, &TVisMain::Action_PreviousExecute},
      {ui_->Action_Next, &TVisMain::Action_NextExecute},
      {ui_->Action_Parent, &TVisMain::Action_ParentExecute},
      {ui_->Action_Properties, &TVisMain::Action_PropertiesExecute},
      {ui_->Action_Search, &TVisMain::Action_SearchExecute},
      {ui_->Action_SearchRoot, &TVisMain::Action_SearchRootExecute},
      {ui_->Action_Delete, &TVisMain::Action_DeleteExecute},
      {ui_->Action_TaskMove, &TVisMain::Action_TaskMoveExecute},
      {ui_->Action_TaskAddToAGroup, &TVisMain::Action_TaskAddToAGroupExecute},
      {ui_->Action_TaskDisableAccount, &TVisMain::Action_TaskDisableAccountExecute},
      {ui_->Action_TaskResetPassword, &TVisMain::Action_TaskResetPasswordExecute},
      {ui_->Action_ChangePartition, &TVisMain::Action_ChangePartitionExecute},
      {ui_->Action_SitesAndServices, &TVisMain::Action_SitesAndServicesExecute},
      {ui_->Action_ShowGPO, &TVisMain::Action_ShowGPOExecute},
      {ui_->Action_SwitchToolbarCaption, &TVisMain::Action_SwitchToolbarCaptionExecute}};
  for (const auto& [action, handler] : handlers) OnTriggered(action, handler);
  const std::pair<QAction*, TNewObjectKind> creations[] = {
      {ui_->Action_NewUser, TNewObjectKind::nokUser},
      {ui_->Action_NewGroup, TNewObjectKind::nokGroup},
      {ui_->Action_NewOU, TNewObjectKind::nokOU},
      {ui_->Action_NewComputer, TNewObjectKind::nokComputer},
      {ui_->Action_NewContact, TNewObjectKind::nokContact},
      {ui_->Action_NewSharedFolder, TNewObjectKind::nokSharedFolder}};
  for (const auto& [action, kind] : creations)
    connect(action, &QAction::triggered, this,
            [this, action = action, kind = kind] { Guard([&] { NewObject(action, kind); }); });
  // Items with no behaviour of their own only write the trace.
  for (QAction* action :
       {ui_->Action_NewInetOrgPerson, ui_->Action_NewDefault, ui_->Action_NewAll, ui_->Action_TreeNewAll,
        ui_->Action_TaskDelegateControl, ui_->Action_TaskCopy, ui_->Action_TaskNameMappings,
        ui_->Action_TaskOpenHomePage, ui_->Action_TaskSendMail, ui_->Action_TaskManage, ui_->Action_Copy,
        ui_->Action_Cut, ui_->Action_Paste})
    connect(action, &QAction::triggered, this,
            [this, action] { const quarn::TLogScope trace = ActionTrace(action); });
  // Enter and Del act on the tree and the grid, not in an editor; the copy
  // keys are the tree's, the grid copies its own rows.
  for (QAction* action : {ui_->Action_Properties, ui_->Action_Delete}) {
    // The shortcut works while the splitter or a widget inside it has the focus, which is why the
    // action is added to the splitter.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui_->Splitter->addAction(action);
  }
  for (QAction* action : {ui_->Action_Copy, ui_->Action_Cut, ui_->Action_Paste}) {
    // Narrower than above: the shortcut works only while the tree itself has the focus, so an
    // editor opened inside it keeps its own copy and paste keys.
    action->setShortcutContext(Qt::WidgetShortcut);
    ui_->Tree_User->addAction(action);
  }
}

void TVisMain::OnTriggered(QAction* action, void (TVisMain::*handler)()) {
  connect(action, &QAction::triggered, this,
          [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
}

// Catches what derives from std::exception; anything else passes through. UpdateActions runs after
// success and failure alike, so handlers need not call it for their last change.
void TVisMain::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    TraceLine(quarn::TLogLevel::sllError, error.what());
    quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllWarning, error.what());
    // The handler may have disconnected before it threw, so ldap_ can be null here; the plain
    // exception text is then shown.
    quarn::ShowErrorBox(quarn::Msg(quarn::rsTitleLdap),
                        ldap_ ? quarn::RaisedFailureText(*ldap_, error.what()) : std::string(error.what()));
    // Comes after the box because the message is built from ldap_, which LoseConnection moves
    // away. UpdateActions below then finds no client and disables the connection's actions.
    if (ldap_ && !ldap_->Connected()) LoseConnection();
  }
  UpdateActions();
}

// The client goes at once; the tree and the grid once the handler that met
// the loss (a selection of the tree, perhaps) has returned.
void TVisMain::LoseConnection() {
  listing_->Stop();
  connectionLost_ = true;
  storage_->SetLdap(nullptr);
  // Moving the pointer leaves ldap_ null, which is what makes Connected() false, while the client
  // keeps its address for the property windows that still refer to it.
  keptClients_.push_back(std::move(ldap_));
  // Queued, so it runs from the event loop. Clearing the tree directly could delete the very node
  // whose change handler is still on the call stack.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (ldap_) return;  // connected again meanwhile
        ui_->Tree_User->Clear();
        ui_->KivGrid_ObjectsView->Clear();
        ShowGridTotals();
        history_.Clear();
        statusPanel_->clear();
        UpdateActions();
      },
      Qt::QueuedConnection);
}

QMenu* TVisMain::MenuItem_ViewWindows() const {
  return ui_->MenuItem_ViewWindows;
}

void TVisMain::LoadOptions() {
  Options().LoadOptions();
  ui_->Tree_User->SetFilter(Options().TreeFilter());
}

bool TVisMain::Connected() const {
  return ldap_ && ldap_->Connected();
}

QString TVisMain::StatusText() const {
  return statusPanel_->text();
}

void TVisMain::TraceLine(quarn::TLogLevel level, const std::string& text) {
  quarn::ILog* log = quarn::ConsoleLog();
  // Tests the enter level and not `level`: with traces off, even an error line is dropped here.
  // Guard therefore also logs its failures directly.
  if (log && log->Enabled(quarn::TLogLevel::sllEnter)) quarn::LogLine(log, level, text);
}

// The caller holds the returned scope in a named local, so that it lasts as long as the handler;
// an unnamed temporary would end at once.
quarn::TLogScope TVisMain::ActionTrace(const QAction* action) const {
  return quarn::TLogScope(quarn::ConsoleLog(), "Action " + action->text().toStdString());
}

void TVisMain::UpdateActions() {
  const bool connected = Connected();
  ui_->Action_LdapConnect->setIcon(ImageListQuarnIcon(connected ? imgQuarnConnected : imgQuarnDisconnected));
  ui_->Action_LdapDisconnect->setEnabled(connected);
  ui_->Action_Refresh->setEnabled(connected);
  ui_->Action_Search->setEnabled(connected);
  ui_->Action_SearchRoot->setEnabled(connected);
  for (QAction* action :
       {ui_->Action_NewUser, ui_->Action_NewGroup, ui_->Action_NewOU, ui_->Action_NewComputer,
        ui_->Action_NewContact, ui_->Action_NewSharedFolder, ui_->Action_Filter})
    action->setEnabled(connected);
  const bool objectChosen =
      ui_->Tree_User->Selected() || !ui_->KivGrid_ObjectsView->SelectedObjects().empty();
  ui_->Action_Properties->setEnabled(connected && objectChosen);
  ui_->Action_Delete->setEnabled(connected && objectChosen);
  // Stricter than objectChosen: a node selected in the tree enables Properties and Delete, but
  // these tasks need a focused grid row that has a DN.
  const bool rowWithDN = connected && !FocusedRowDN().empty();
  for (QAction* action : {ui_->Action_TaskAddToAGroup, ui_->Action_TaskDisableAccount,
                          ui_->Action_TaskResetPassword, ui_->Action_TaskMove})
    action->setEnabled(rowWithDN);
  // The menu pointer is null until the menu has been built, and this method can run before that.
  if (menuNew_) Action_NewAllUpdate();
}

void TVisMain::UpdateViewThemeButtons() {
  const ThemeMode theme = DMMain ? DMMain->Theme() : ThemeLight;
  ui_->MenuItem_ViewThemeLight->setChecked(theme == ThemeLight);
  ui_->MenuItem_ViewThemeDark->setChecked(theme == ThemeDark);
  ui_->MenuItem_ViewThemeSystem->setChecked(theme == ThemeSystem);
}

// The theme is stored at once and applies from the next start.
void TVisMain::SetTheme(ThemeMode theme) {
  if (!DMMain) return;
  DMMain->SetTheme(theme);
  UpdateViewThemeButtons();
  SaveConfigReported([] { DMMain->SaveConfig(""); });
}

void TVisMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  const int treeMinimum = ui_->Tree_User->minimumWidth();
  ui_->Panel_Objects->setMinimumWidth(treeMinimum);
  // Leaves room for both panes at the tree's minimum width plus the handle: with a minimum of 200
  // and a handle of 5, the window cannot get narrower than 405.
  setMinimumWidth(treeMinimum + ui_->Splitter->handleWidth() + treeMinimum);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored; skipping them keeps that from connecting again.
  if (DMMain && DMMain->AutoConnect() && !event->spontaneous()) timerAutoConnect_.start();
  UpdateViewThemeButtons();
}

// Edits typed in a property window are not dropped unasked: a window that
// keeps them keeps the console open. A listing still running ends with the
// window: no page is read for a window that is gone.
void TVisMain::closeEvent(QCloseEvent* event) {
  if (!propertiesList_->CloseAllAsking()) {
    event->ignore();
    return;
  }
  listing_->Stop();
  QMainWindow::closeEvent(event);
}

// Connection --------------------------------------------------------------

void TVisMain::Action_LdapConnectExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_LdapConnect);
  if (ldap_) Disconnect();
  // Disconnect resets this too, but after a lost connection ldap_ is already null and Disconnect
  // is skipped, so the flag has to be cleared here.
  connectionLost_ = false;
  if (!DMMain || DMMain->ConfigName().empty()) {
    ConnectionOptions();
    return;
  }
  DMMain->LoadConfig("");
  if (!AreConnectionEntriesValid()) {
    TraceLine(quarn::TLogLevel::sllError, "Invalid connection entries.");
    return;
  }
  // A failed connect leads back to the configuration dialog. With auto-connect on, confirming it
  // calls this handler again, so the two alternate until a connect succeeds, the entries prove
  // invalid or the dialog is not confirmed.
  if (!Connect()) ConnectionOptions();
  UpdateActions();
}

// Works on a local client and assigns ldap_ only once the domain has been read. On failure the
// local client is destroyed on return and ldap_ stays as it was. DMMain must not be null; the
// caller checks it.
bool TVisMain::Connect() {
  auto client = std::make_unique<quarn::TQuarnLdapClient>(BindSettings(DMMain->LdapConfiguration()));
  client->TlsContext.IgnoreCertificateErrors = DMMain->IgnoreCertificateErrors();
  client->SearchSDFlags = 7;
  bool connected = false;
  {
    const TWaitCursor wait;
    connected = client->Connect(quarn::lccCldap | quarn::lccTlsFirst, 500);
  }
  // A console connected to a domain it could not read (the connection lost
  // after the bind) would show nothing and say nothing: that connect failed.
  std::string defaultDN;
  // The domain is read only if the connect succeeded, and either failure takes the same path. The
  // error text is built while the client still exists, as it is drawn from it.
  if (!connected || !ReadDomainAfterConnect(*client, defaultDN)) {
    ConnectError(
        WithConnectAdvice(quarn::GetLdapErrMsg(quarn::Msg(quarn::rsConnectFailed), *client), *client));
    return false;
  }
  ldap_ = std::move(client);
  {
    const TWaitCursor wait;
    defaultDN_ = defaultDN;
    statusPanel_->setText(
        QString::fromStdString("DC: " + ldap_->Settings().TargetHost + "  |  User: " + ldap_->BoundUser()));
    storage_->SetLdap(ldap_.get());
    // Property windows left open from an earlier connection move to the new client here, so their
    // pending edits can still be applied.
    propertiesList_->Reattach(*ldap_);
  }
  Action_RefreshExecute();
  return true;
}

// The picker asks for a missing password. What it confirms (perhaps another
// configuration) is checked again, the password included.
bool TVisMain::AreConnectionEntriesValid() {
  // The password is left out of this first check so that its absence alone raises no error box: a
  // configuration complete but for the password passes here, fails the next test and opens the
  // picker.
  if (!ConnectionEntriesComplete(false)) return false;
  if (MissingConnectionEntry(DMMain->LdapConfiguration(), true).empty()) return true;
  return OpenConnectConfigs(this) && ConnectionEntriesComplete(true);
}

bool TVisMain::ConnectionEntriesComplete(bool withPassword) {
  const std::string missing = MissingConnectionEntry(DMMain->LdapConfiguration(), withPassword);
  if (missing.empty()) return true;
  ConnectError(missing);
  return false;
}

void TVisMain::Action_LdapDisconnectExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_LdapDisconnect);
  Disconnect();
}

void TVisMain::Disconnect() {
  listing_->Stop();
  // The answer is ignored: a window that keeps its edits does not stop the disconnect. After a
  // lost connection ldap_ is null and the windows are not asked, so they wait for the next
  // connection.
  if (ldap_) propertiesList_->CloseAllAsking();
  connectionLost_ = false;
  ui_->Tree_User->Clear();
  ui_->KivGrid_ObjectsView->Clear();
  ShowGridTotals();
  history_.Clear();
  if (ldap_) ldap_->Close();
  statusPanel_->clear();
  storage_->SetLdap(nullptr);
  // Kept and not freed, because a property window that refused to close still refers to this
  // client. The call below frees it at once if no window does.
  if (ldap_) keptClients_.push_back(std::move(ldap_));
  ReleaseUnusedClients();
  UpdateActions();
}

void TVisMain::ReleaseUnusedClients() {
  std::erase_if(keptClients_, [this](const std::unique_ptr<quarn::TQuarnLdapClient>& client) {
    return !propertiesList_->Uses(*client);
  });
}

void TVisMain::Action_LdapOptionsExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_LdapOptions);
  ConnectionOptions();
}

void TVisMain::ConnectionOptions() {
  if (!OpenConnectConfigs(this)) return;
  Disconnect();
  // Disconnect has already run, so the connect handler starts with ldap_ null. Without
  // auto-connect the window stays disconnected after the dialog is confirmed.
  if (DMMain && DMMain->AutoConnect()) Action_LdapConnectExecute();
}

// Options ----------------------------------------------------------------

void TVisMain::Action_OptionsExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Options);
  TVisOptions(this, quarn::ConsoleLog(), Options(), ldap_.get()).exec();
  // Runs however the dialog was closed, so even a cancelled one refreshes the selected node.
  FollowOptions();
}

// Every page of the dialog is reachable from here too: what is applied
// there shows at once, as it will after a restart.
void TVisMain::Action_FilterExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Filter);
  // Snapshot of the options the tree and grid depend on. The tuple holds copies, so `before` keeps
  // the old values while the dialog edits the live options; a page size changed from 500 to 1000
  // makes the two differ and causes a refresh.
  const auto shown = [this] {
    return std::tuple(Options().TreeFilter(), Options().SearchPageSize(), Options().SearchPageNumber());
  };
  const auto before = shown();
  {
    TVisOptions options(this, nullptr, Options(), ldap_.get());
    options.SelectPage(TVisOptions::pgGridView);
    options.exec();
  }
  if (shown() != before) FollowOptions();
}

// A tree filter of other classes or conditions changes what every shown
// node lists, not only the selected one's: each lists its children again.
void TVisMain::FollowOptions() {
  const std::string filter = Options().TreeFilter();
  // Compared before SetFilter below; afterwards the two would be equal and the other shown nodes
  // would keep children listed under the old filter.
  const bool changed = filter != ui_->Tree_User->Filter();
  ui_->Tree_User->SetFilter(filter);
  Refresh(changed ? TTreeReload::trShownNodes : TTreeReload::trSelectedNode);
}
