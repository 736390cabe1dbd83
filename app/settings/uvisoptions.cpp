/*
 * Runs the options dialog, with pages for deleting the profile files, for the search grid and for
 * the tree view. Each time the dialog is shown, the controls are loaded from options_; edits stay
 * in the controls until Apply, which first refuses bad numbers or a bad tree filter and then
 * triggers the enabled page actions within one update of options_. OK is Apply followed by
 * closing, while Cancel reloads the controls. The page list drives the hidden tabs, and entering a
 * page refreshes the file size or reads the schema's class names over ldap_. UpdateActions derives
 * the enabled state of the buttons and has to run after changes that no connected signal reports.
 */
#include "app/settings/uvisoptions.h"

#include <fmt/format.h>
#include <QAction>
#include <QCompleter>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/settings/options.h"
#include "app/settings/uDMMain.h"
#include "app/widgets/action_button.h"
#include "app/widgets/unifybuttons.h"
#include "app/widgets/waitcursor.h"
#include "components/kivinifiles.h"
#include "components/kivstrings.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "ui_uvisoptions.h"

using quarn::TLogLevel;

namespace {

// Numbers of up to nine digits always fit an int.
constexpr int kNumberDigits = 9;
constexpr int kMinimumPageSize = 2;
// The size of one page, not a limit on the total: ReadClassNames goes on until the server returns
// no cookie.
constexpr int kSchemaPageSize = 1000;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Gives no value for an empty text, for anything that is not a whole number and for a number too
// large for int, so that callers can tell these from a typed 0.
std::optional<int> Number(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// The profile files, in the order they are deleted.
std::vector<std::string> ProfileFiles() {
  // Without the data module there are no files, so the functions that use DMMain directly are
  // given no path to work on.
  if (!DMMain) return {};
  return {DMMain->GetQueriesPath(), DMMain->GetConfigFilePath()};
}

// What a profile file holds, as the question before deleting names it.
std::string ProfileFileContents(const std::string& path) {
  using namespace quarn;
  // Every path other than config.ini is described as the queries file; another file added to
  // ProfileFiles needs a text of its own here.
  if (path != DMMain->GetConfigFilePath()) return FormatUtf8(Msg(rsProfileFileQueries), path);
  std::vector<std::string> names;
  // The "global" section is not counted as a connection configuration, so a file holding nothing
  // else is described with rsNoConfiguration.
  for (const std::string& section : TKivInifiles(path).GetSections())
    if (!SameTextAscii(section, "global")) names.push_back(section);
  return FormatUtf8(Msg(rsProfileFileConfigs), path,
                    names.empty() ? Msg(rsNoConfiguration) : StrJoin(", ", names));
}

// config.ini holds the stored connection configurations: the user is told
// which files go, and what they hold, before any goes.
bool ProfileFilesDeletionConfirmed() {
  using namespace quarn;
  // These are the descriptions shown in the question, not paths; Action_DeleteExecute asks
  // ProfileFiles for the paths again.
  std::vector<std::string> files;
  for (const std::string& path : ProfileFiles()) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent and is not named in the question.
    if (!path.empty() && std::filesystem::exists(path, error)) files.push_back(ProfileFileContents(path));
  }
  if (files.empty()) return true;  // nothing to delete; the log says so
  return ConsoleUi().MessageBox(Msg(rsTitleConfirmation),
                                FormatUtf8(Msg(rsDeleteProfileFiles), StrJoin("\n", files)),
                                TMsgDlgType::mtConfirmation, mbYes | mbNo) == TModalResult::mrYes;
}

// Restores the client's search scope after the schema is read.
class TScopeRestore {
 public:
  // The scope is remembered on construction, so the object has to be created before the client's
  // scope is changed.
  explicit TScopeRestore(quarn::TLdapClient& client) : client_(client), scope_(client.SearchScope) {}
  // Runs on each way out of ReadClassNames: the normal end, the return after a refused search, and
  // an exception.
  ~TScopeRestore() { client_.SearchScope = scope_; }
  // A copy would restore the scope a second time, possibly over a later change.
  TScopeRestore(const TScopeRestore&) = delete;
  TScopeRestore& operator=(const TScopeRestore&) = delete;

 private:
  // Held by reference, so the client has to outlive this object.
  quarn::TLdapClient& client_;
  quarn::TLdapSearchScope scope_;
};

}  // namespace

TVisOptions::TVisOptions(QWidget* owner, quarn::ILog* log, TOptions& options, quarn::TLdapClient* ldap)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisOptions>()), log_(log), options_(options), ldap_(ldap) {
  ui_->setupUi(this);
  // The page list chooses the page: the tabs are hidden, and so the page
  // control takes no focus either, or Tab would stop at the hidden tab bar
  // and stay where it is.
  ui_->PageControl->tabBar()->hide();
  ui_->PageControl->setFocusPolicy(Qt::NoFocus);
  ui_->PageControl->setDocumentMode(true);
  Log(TLogLevel::sllInfo, "Create VisOptions");
  for (QLineEdit* number : {ui_->Edit_SearchPageSize, ui_->Edit_SearchPageNumber}) {
    number->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), number));
    number->setMaxLength(kNumberDigits);
  }
  // The class chooser lists its matches under the box while the user types on.
  ui_->KivSearchEdit_TreeViewObjectList->completer()->setCompletionMode(
      QCompleter::UnfilteredPopupCompletion);
  // Filled before SetUpActions connects UpdateActions, which reads it. The order is also the one
  // in which Action_ApplyExecute triggers the pages.
  pageApplies_ = {ui_->Action_ApplyDiscCleaning, ui_->Action_ApplyGridView, ui_->Action_ApplyTreeView};
  SetUpActions();
  // Comes after the connections, because the page control follows the list only through
  // TreeView1Change.
  SelectPage(pgDiscCleaning);
}

TVisOptions::~TVisOptions() = default;

void TVisOptions::SetUpActions() {
  Ui::TVisOptions& ui = *ui_;
  LinkButtonToAction(*ui.Btn_OK, *ui.Action_OK);
  LinkButtonToAction(*ui.Btn_Cancel, *ui.Action_Cancel);
  LinkButtonToAction(*ui.Btn_Apply, *ui.Action_Apply);
  LinkButtonToAction(*ui.Btn_DeleteFiles, *ui.Action_Delete);
  LinkButtonToAction(*ui.BitBtn_TreeViewAdd, *ui.Action_TreeView_Add);
  LinkButtonToAction(*ui.BitBtn_TreeViewDelete, *ui.Action_TreeView_Delete);
  connect(ui.Action_OK, &QAction::triggered, this, &TVisOptions::Action_OKExecute);
  connect(ui.Action_Cancel, &QAction::triggered, this, &TVisOptions::Action_CancelExecute);
  connect(ui.Action_Apply, &QAction::triggered, this, &TVisOptions::Action_ApplyExecute);
  connect(ui.Action_Delete, &QAction::triggered, this, &TVisOptions::Action_DeleteExecute);
  connect(ui.Action_TreeView_Add, &QAction::triggered, this, &TVisOptions::Action_TreeView_AddExecute);
  connect(ui.Action_TreeView_Delete, &QAction::triggered, this, &TVisOptions::Action_TreeView_DeleteExecute);
  connect(ui.Action_ApplyGridView, &QAction::triggered, this, &TVisOptions::Action_ApplyGridViewExecute);
  connect(ui.Action_ApplyTreeView, &QAction::triggered, this, &TVisOptions::Action_ApplyTreeViewExecute);
  connect(ui.TreeView1, &QTreeWidget::currentItemChanged, this, &TVisOptions::TreeView1Change);
  connect(ui.PageControl, &QTabWidget::currentChanged, this, &TVisOptions::PageControlChange);
  ui.KivSearchEdit1->OnSearch = [this](TKivSearchEdit&, const QString& text) { KivSearchEdit1Search(text); };
  ui.KivSearchEdit_TreeViewObjectList->OnSearch = [this](TKivSearchEdit&, const QString& text) {
    KivSearchEdit_TreeViewObjectListSearch(text);
  };
  // The actions follow whatever their state depends on.
  connect(ui.Edit_SearchPageSize, &QLineEdit::textChanged, this, &TVisOptions::UpdateActions);
  connect(ui.Edit_SearchPageNumber, &QLineEdit::textChanged, this, &TVisOptions::UpdateActions);
  connect(ui.Memo_Filter, &QPlainTextEdit::textChanged, this, &TVisOptions::UpdateActions);
  connect(ui.ListBox_TreeViewSelectedObjects, &QListWidget::itemSelectionChanged, this,
          &TVisOptions::UpdateActions);
}

void TVisOptions::Log(TLogLevel level, const std::string& text) const {
  quarn::LogLine(log_, level, text);
}

void TVisOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events from the window system, such as restoring a minimized window, must not reload the
  // controls over the user's edits.
  if (event->spontaneous()) return;
  Log(TLogLevel::sllInfo, "Show form VisOptions");
  // Subtracting the dialog's own centre gives its top left corner: with the owner's centre at
  // (800, 500) and a dialog of 400 x 300, whose centre is (199, 149), it moves to (601, 351).
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  UnifyButtonsWidth({ui_->Btn_OK, ui_->Btn_Cancel, ui_->Btn_Apply});
  LoadGridView();
  LoadTreeView();
  // The size is shown from the start when the dialog opens on its page.
  if (ui_->PageControl->currentWidget() == ui_->TabSheet) ShowFilesSize();
}

void TVisOptions::SelectPage(TPage page) {
  // The page value is used as the index of the item in the list, and TreeView1Change uses that
  // index for the tab, so the enumeration, the list items and the tabs must keep the same order.
  ui_->TreeView1->setCurrentItem(ui_->TreeView1->topLevelItem(page));
}

// Loaders ---------------------------------------------------------------

void TVisOptions::LoadGridView() {
  // Each text that changes runs UpdateActions while the other controls may still hold old values;
  // the last change leaves the right state.
  ui_->Edit_SearchPageSize->setText(QString::number(options_.SearchPageSize()));
  ui_->Edit_SearchPageNumber->setText(QString::number(options_.SearchPageNumber()));
  ui_->Memo_Filter->setPlainText(Q(options_.ViewFilter()));
}

void TVisOptions::LoadTreeView() {
  ui_->Edit_TreeViewFilter->setText(Q(options_.CustomTreeFilter()));
  QListWidget& list = *ui_->ListBox_TreeViewSelectedObjects;
  list.clear();
  for (const std::string& name : options_.TreeObjectClass) list.addItem(Q(name));
  // The tree filter edit is not connected to UpdateActions, and clearing the list may have removed
  // the selection that the delete action depends on.
  UpdateActions();
}

// Pages -------------------------------------------------------------------

void TVisOptions::TreeView1Change() {
  // The index is -1 when there is no current item or when it is not at the top level; the page
  // then stays as it is.
  const int index = ui_->TreeView1->indexOfTopLevelItem(ui_->TreeView1->currentItem());
  if (index >= 0 && index < PAGE_COUNT) ui_->PageControl->setCurrentIndex(index);
}

void TVisOptions::KivSearchEdit1Search(const QString& text) {
  QTreeWidget& pages = *ui_->TreeView1;
  for (int i = 0; i < pages.topLevelItemCount(); ++i) {
    QTreeWidgetItem& item = *pages.topLevelItem(i);
    // The comparison respects letter case: "grid" does not find a page titled "Grid". An empty
    // text shows all pages again.
    item.setHidden(!text.isEmpty() && !item.text(0).contains(text, Qt::CaseSensitive));
  }
}

void TVisOptions::PageControlChange() {
  QWidget* page = ui_->PageControl->currentWidget();
  if (page == ui_->TabSheet) ShowFilesSize();
  // The class names are requested only when this page is entered, so opening the dialog on another
  // page causes no schema search.
  if (page == ui_->TabSheet_TreeView) TabSheet_TreeViewEnter();
}

// Disc cleaning -----------------------------------------------------------

std::string TVisOptions::FilesSizeText(std::uint64_t bytes) {
  static const char* const suffixes[] = {"", "K", "M", "G"};
  double total = static_cast<double>(bytes);
  std::size_t scale = 0;
  // Steps are of 1000, not 1024: 1500000 becomes 1500, then 1.5, and is shown as "1.5 M". The
  // second condition stops at the last suffix, so 5000000000000 bytes appear as 5000 G.
  while (total >= 1000 && scale + 1 < std::size(suffixes)) {
    total /= 1000;
    ++scale;
  }
  return fmt::format("{} {}", total, suffixes[scale]);
}

void TVisOptions::ShowFilesSize() {
  std::uint64_t total = 0;
  for (const std::string& path : ProfileFiles()) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) continue;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // On failure file_size returns the largest possible value, so the size is added only when no
    // error was reported.
    if (!error) total += size;
  }
  ui_->Edit_FilesSize->setText(Q(FilesSizeText(total)));
}

// The files go from the disk only: the configuration in memory stays until
// the console writes it again.
void TVisOptions::Action_DeleteExecute() {
  if (!ProfileFilesDeletionConfirmed()) return;
  Log(TLogLevel::sllInfo, "Delete files");
  // The paths are examined again after the question, so a file that vanished meanwhile is logged
  // as missing. The calls with an error code do not throw, and a file that cannot be removed does
  // not keep the next one from being tried.
  for (const std::string& path : ProfileFiles()) {
    Log(TLogLevel::sllTrace, "Delete file: " + path);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
      Log(TLogLevel::sllWarning, "File does not exists.");
    else if (!std::filesystem::remove(path, error))
      Log(TLogLevel::sllWarning, "File cannot be deleted.");
  }
  // The size is measured anew, so a file that could not be deleted still shows in it.
  ShowFilesSize();
}

// Tree view page ----------------------------------------------------------

void TVisOptions::TabSheet_TreeViewEnter() {
  // Without a connection the flag stays unset, so a later visit to the page tries again.
  if (classNamesRead_ || !ldap_ || !ldap_->Connected()) return;
  // Set before the read, so a search that fails or throws is not repeated, with its error box,
  // each time the page is entered.
  classNamesRead_ = true;
  try {
    ReadClassNames();
  } catch (const std::exception& error) {
    // A refused search is reported by ReadClassNames itself; only exceptions arrive here, and they
    // must not escape into Qt's signal handling.
    quarn::ShowErrorBox(quarn::Msg(quarn::rsTitleLdap), error.what());
  }
  // Whatever was read before a refusal is offered.
  TKivSearchEdit& chooser = *ui_->KivSearchEdit_TreeViewObjectList;
  // Adding the first item to an empty combo selects it and changes the text, so the typed text is
  // saved and put back.
  const QString typed = chooser.currentText();
  for (const std::string& name : classNames_) chooser.addItem(Q(name));
  chooser.setEditText(typed);
}

// Every classSchema object of the schema partition, page by page; the names
// end in the reverse of the order received.
void TVisOptions::ReadClassNames() {
  const TWaitCursor wait;
  quarn::TLdapClient& client = *ldap_;
  // Declared before SearchScope is assigned, so that it remembers the caller's scope and not the
  // one set for this search.
  const TScopeRestore scope(client);
  const quarn::TSearchPagingScope paging(client, kSchemaPageSize);
  client.SearchScope = quarn::lssWholeSubtree;
  // With a ConfigDN of "CN=Configuration,DC=example,DC=org" the base is
  // "CN=Schema,CN=Configuration,DC=example,DC=org".
  const std::string base = "CN=Schema," + client.ConfigDN();
  // The loop tests the cookie at its end, because the first search has to run before there is one;
  // an empty cookie marks the last page.
  do {
    if (!client.Search(base, false, "(objectClass=classSchema)", {"distinguishedName", "lDAPDisplayName"})) {
      // Names from earlier pages stay in classNames_, and the caller still offers them.
      quarn::LdapErrorMessage(client, log_);
      return;
    }
    for (int i = 0; i < client.SearchResult.Count(); ++i)
      classNames_.insert(classNames_.begin(),
                         client.SearchResult.Items(i).Attributes.GetByName("lDAPDisplayName"));
  } while (!client.SearchCookie.empty());
}

void TVisOptions::KivSearchEdit_TreeViewObjectListSearch(const QString& text) {
  // The list has to be refilled before complete() opens the popup, or the matches of the previous
  // text would be shown.
  FillClassChooser(text);
  ui_->KivSearchEdit_TreeViewObjectList->completer()->complete();
}

// Letter case is ignored, as LDAP does for class names: with "User" in the list, "user" counts as
// listed.
bool TVisOptions::ListedClass(const QString& name) const {
  const QListWidget& list = *ui_->ListBox_TreeViewSelectedObjects;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The names that start with the text, then those that hold it further on,
// each in list order, without the classes listed already.
void TVisOptions::FillClassChooser(const QString& text) {
  const QString lower = text.toLower();
  QStringList starting;
  QStringList containing;
  for (const std::string& name : classNames_) {
    const QString candidate = Q(name);
    // For "per", "person" matches at 0 and goes first, while "organizationalPerson" matches at 14
    // and goes to the second group. An empty text matches every name at 0, so all classes not yet
    // listed are offered in list order.
    const qsizetype at = candidate.toLower().indexOf(lower);
    if (at < 0 || ListedClass(candidate)) continue;
    (at == 0 ? starting : containing) << candidate;
  }
  TKivSearchEdit& chooser = *ui_->KivSearchEdit_TreeViewObjectList;
  chooser.clear();
  chooser.addItems(starting + containing);
  // Clearing and filling the combo changes its text; this restores what the user is typing.
  chooser.setEditText(text);
}

void TVisOptions::Action_TreeView_AddExecute() {
  ui_->ListBox_TreeViewSelectedObjects->addItem(ui_->KivSearchEdit_TreeViewObjectList->currentText());
}

void TVisOptions::Action_TreeView_DeleteExecute() {
  // Deleting a QListWidgetItem also takes it out of its list, and selectedItems() returns a
  // separate list of pointers, so the loop is not disturbed by the removals.
  qDeleteAll(ui_->ListBox_TreeViewSelectedObjects->selectedItems());
  UpdateActions();
}

// Applying ----------------------------------------------------------------

bool TVisOptions::GridNumbersValid() const {
  // An empty edit gives no value and is invalid. A page size of 2 and a page number of 0 are the
  // lowest accepted.
  const std::optional<int> size = Number(ui_->Edit_SearchPageSize->text());
  const std::optional<int> count = Number(ui_->Edit_SearchPageNumber->text());
  return size && count && *size >= kMinimumPageSize && *count >= 0;
}

bool TVisOptions::GridNumbersEdited() const {
  // An edit without a readable number compares unequal to any stored value, so a cleared field
  // counts as edited.
  return Number(ui_->Edit_SearchPageSize->text()) != options_.SearchPageSize() ||
         Number(ui_->Edit_SearchPageNumber->text()) != options_.SearchPageNumber();
}

// A changed filter alone is a change too.
bool TVisOptions::GridPageChanged() const {
  // The filter is trimmed just as Action_ApplyGridViewExecute stores it, so an added line break at
  // the end is not a change.
  return GridNumbersEdited() ||
         ui_->Memo_Filter->toPlainText().trimmed().toStdString() != options_.ViewFilter();
}

// Numbers out of range as read from options.ini are refused as well once
// anything else on the page changes: the page is applied whole or not at all.
bool TVisOptions::GridNumbersRefused() {
  // UpdateActions disables the grid action for bad numbers, so without this check Apply would pass
  // over the page without a word. An unchanged page is let through, so bad stored numbers do not
  // block the tree view page.
  if (!GridPageChanged() || GridNumbersValid()) return false;
  quarn::ConsoleUi().MessageBox(quarn::Msg(quarn::rsTitleWarning), quarn::Msg(quarn::rsInvalidSearchPage),
                                quarn::TMsgDlgType::mtWarning, quarn::mbOK);
  // The page is brought to the front first, so that the edit is visible when it takes the focus.
  SelectPage(pgGridView);
  ui_->Edit_SearchPageSize->setFocus();
  return true;
}

// A filter the client cannot encode would fail every read of the tree: it
// is refused here, with the reason, before it reaches the options.
bool TVisOptions::TreeFilterRefused() {
  // Trimmed in the same way as in Action_ApplyTreeViewExecute, so the text checked is the text
  // stored.
  const std::string filter = ui_->Edit_TreeViewFilter->text().trimmed().toStdString();
  if (TOptions::TreeFilterValid(filter)) return false;
  quarn::ConsoleUi().MessageBox(quarn::Msg(quarn::rsTitleWarning),
                                quarn::FormatUtf8(quarn::Msg(quarn::rsInvalidTreeFilter), filter),
                                quarn::TMsgDlgType::mtWarning, quarn::mbOK);
  SelectPage(pgTreeView);
  ui_->Edit_TreeViewFilter->setFocus();
  return true;
}

void TVisOptions::UpdateActions() {
  Ui::TVisOptions& ui = *ui_;
  ui.Action_ApplyGridView->setEnabled(GridNumbersValid() && GridPageChanged());
  ui.Action_TreeView_Delete->setEnabled(!ui.ListBox_TreeViewSelectedObjects->selectedItems().isEmpty());
  // Read only after the grid action's state has been set above, since Apply and OK are enabled
  // when at least one page action is.
  const bool anyApply =
      std::any_of(pageApplies_.begin(), pageApplies_.end(), [](const QAction* a) { return a->isEnabled(); });
  ui.Action_Apply->setEnabled(anyApply);
  ui.Action_OK->setEnabled(anyApply);
}

void TVisOptions::Action_ApplyGridViewExecute() {
  // This pair nests inside the one in Action_ApplyExecute; it groups the three changes when the
  // action is triggered by itself.
  options_.BeginUpdate();
  // A text without a readable number keeps the value already in the options.
  options_.SetSearchPageSize(Number(ui_->Edit_SearchPageSize->text()).value_or(options_.SearchPageSize()));
  options_.SetSearchPageNumber(
      Number(ui_->Edit_SearchPageNumber->text()).value_or(options_.SearchPageNumber()));
  options_.SetViewFilter(ui_->Memo_Filter->toPlainText().trimmed().toStdString());
  options_.EndUpdate();
}

void TVisOptions::Action_ApplyTreeViewExecute() {
  options_.SetCustomTreeFilter(ui_->Edit_TreeViewFilter->text().trimmed().toStdString());
  const QListWidget& list = *ui_->ListBox_TreeViewSelectedObjects;
  // The loop only appends, so without this the classes taken off the list would stay in the
  // options.
  options_.TreeObjectClass.clear();
  for (int i = list.count() - 1; i >= 0; --i)
    options_.TreeObjectClass.push_back(list.item(i)->text().toStdString());
}

bool TVisOptions::Action_ApplyExecute() {
  // Both checks run before the first change, so a bad filter on one page also holds back good
  // numbers on the other.
  if (GridNumbersRefused() || TreeFilterRefused()) return false;
  Log(TLogLevel::sllInfo, "Apply changes");
  UpdateActions();
  // The set of pages is fixed before the first one is applied; trigger() does nothing for an
  // action that has become disabled by then.
  std::vector<QAction*> enabled;
  for (QAction* apply : pageApplies_)
    if (apply->isEnabled()) enabled.push_back(apply);
  options_.BeginUpdate();
  for (QAction* apply : enabled) apply->trigger();
  options_.EndUpdate();
  // The options now match the grid controls, so the grid action is disabled again, and Apply with
  // it if no other page action is enabled.
  UpdateActions();
  // The write error is read after EndUpdate, once the whole group of changes is closed.
  return !WriteRefused();
}

// The options stay in memory for this run; the box says they were not kept
// on disk, and OK leaves the dialog open.
bool TVisOptions::WriteRefused() {
  if (options_.WriteError().empty()) return false;
  quarn::ShowErrorBox(
      quarn::Msg(quarn::rsTitleFile),
      quarn::FormatUtf8(quarn::Msg(quarn::rsFileWriteFailed), options_.FileName(), options_.WriteError()));
  return true;
}

void TVisOptions::Action_OKExecute() {
  Log(TLogLevel::sllInfo, "OK");
  // A refused entry or a failed write returns false and leaves the dialog open with the edits.
  if (Action_ApplyExecute()) accept();
}

void TVisOptions::Action_CancelExecute() {
  Log(TLogLevel::sllInfo, "Cancel changes");
  // The edits are replaced by the values in the options, so that nothing cancelled is left in the
  // controls.
  LoadGridView();
  LoadTreeView();
  // The base class is named explicitly: a plain reject() would call the override below, which
  // calls this method again without end.
  QDialog::reject();
}

// Escape and the window's close button arrive here through QDialog, so they take the same path as
// the Cancel button.
void TVisOptions::reject() {
  Action_CancelExecute();
}
