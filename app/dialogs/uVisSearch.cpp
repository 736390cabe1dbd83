/*
 * Searches the directory by a simple text, a list of conditions or a raw filter, and lists the
 * entries found for further actions. Action_SearchExecute reads the page limits, has BuildFilter
 * make the filter from the tab in front, and passes both to RunSearch, which fills the result
 * grid. The actions on a result start from the focused row's DN: it becomes the next search base,
 * is focused in the main window or opens a property window. UpdateActions derives the enabled
 * state of the actions from the widgets and is called after whatever may change it.
 */
#include "app/dialogs/uVisSearch.h"

#include <QApplication>
#include <QCompleter>
#include <QMenu>
#include <QRegularExpression>
#include <QShowEvent>
#include <algorithm>
#include <exception>
#include <limits>

#include "app/dialogs/uVisChangeDN.h"
#include "app/mainwindow/uVisMain.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "app/widgets/action_button.h"
#include "app/widgets/besidemodal.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/gridselection.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/unifybuttons.h"
#include "app/widgets/waitcursor.h"
#include "components/kiv.ui.grid.h"
#include "components/kivstrings.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_paged_search.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "ui_uVisSearch.h"

using namespace quarn;

namespace {

// Both the attributes asked of the server and the keys RowOf gives a row.
const std::vector<std::string> kAttributes = {"objectClass", "distinguishedName", "name", "description"};
constexpr const char* kDN = "distinguishedName";

// Conditions that compare with a value; "Present" and "Absent" have none.
constexpr int kValueConditions = 4;

// Compared with the current index of PageControl_Search, so the values have to follow the order of
// its tabs.
enum TPage { pgBasic, pgAdvanced, pgExpert, pgOptions };

// A line of an action's trace: written only while traces are.
void TraceLine(TLogLevel level, const std::string& text) {
  ILog* log = ConsoleLog();
  // The test is for sllEnter, not for the level passed: while traces are off, a warning is dropped
  // as well.
  if (log && log->Enabled(TLogLevel::sllEnter)) LogLine(log, level, text);
}

// An attribute description: a name (letter, then letters, digits and
// hyphens) or a numeric OID, with options. Keys go into the filter as they
// are, so anything else could change what the filter asks for.
bool IsAttributeDescription(const QString& key) {
  static const QRegularExpression pattern(
      QStringLiteral("^([A-Za-z][A-Za-z0-9-]*|[0-9]+(\\.[0-9]+)+)(;[A-Za-z0-9-]+)*$"));
  return pattern.match(key).hasMatch();
}

// A missing member and one that is not a text both give an empty string.
std::string Member(const TDocVariantData& row, const char* name) {
  const auto found = row.find(name);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The attributes the entry has: the last (most specific) objectClass, the
// first value of the others, readable.
TDocVariantData RowOf(const TLdapResult& entry) {
  TDocVariantData row = TDocVariantData::object();
  for (const std::string& name : kAttributes) {
    const TLdapAttribute* attribute = entry.Find(name);
    // The key is left out of the row, so readers go through Member, which takes a missing key as
    // empty.
    if (!attribute || attribute->Count() == 0) continue;
    // With four classes the index is 3, the last; the other attributes use index 0. The count is
    // above zero here, so the subtraction cannot go below 0.
    row[name] = attribute->GetReadable(name == "objectClass" ? attribute->Count() - 1 : 0);
  }
  return row;
}

// The number is read as 64 bits and checked against the range of int before the cast, so
// 3000000000 is refused and not wrapped round. On failure value stays as it was; negative numbers
// pass.
bool ReadInt(const QString& text, int& value) {
  std::int64_t number = 0;
  if (!TryStrToInt64(text.trimmed().toStdString(), number) || number < std::numeric_limits<int>::min() ||
      number > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

TVisSearch::TVisSearch(QWidget* owner, TLdapClient& client, std::string baseDN)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisSearch>()), client_(client), baseDN_(std::move(baseDN)) {
  ui_->setupUi(this);
  // Qt deletes the dialog when it closes, so it has to be created with new, and a pointer to it is
  // not valid after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Filled in the order of Conditions, so that the combo's index can be compared with
  // kValueConditions.
  for (const QString& condition : Conditions()) ui_->ComboBox_AdvCondition->addItem(condition);
  ui_->KivSearchEdit_AdvKey->setEditable(true);
  ui_->KivSearchEdit_AdvKey->AutoSearch = false;
  // The timer starts no work of its own. KivGrid_ResultKeyPress asks whether it is still running,
  // that is, whether the last key came less than 1000 ms ago.
  timerSearchInGrid_.setSingleShot(true);
  timerSearchInGrid_.setInterval(1000);
  connect(&timerSearchInGrid_, &QTimer::timeout, &timerSearchInGrid_, &QTimer::stop);
  // The order counts: SetUpActions connects to the selection models of the grids, and
  // UpdateActions uses popupMenu_, which SetUpActions creates.
  SetUpGrids();
  SetUpActions();
  UpdateActions();
}

TVisSearch::~TVisSearch() {
  // The children go after this body, and each one that held the focus tells
  // the application so: no handler of this half-destroyed dialog may run then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// A row stores the text of its condition and AdvancedFilter turns it back into a position here,
// which picks the case of its switch. The order is therefore tied to that switch, and the
// conditions that take a value have to come first.
const std::vector<QString>& TVisSearch::Conditions() {
  static const std::vector<QString> conditions = {"Start with",   "End with", "Equal",
                                                  "Is different", "Present",  "Absent"};
  return conditions;
}

void TVisSearch::SetUpGrids() {
  TKivGrid& conditions = *ui_->KivGrid_AdvDetails;
  conditions.AddColumn("key", "Key", 160)->ReadOnly = true;
  conditions.AddColumn("condition", "Condition", 110)->ReadOnly = true;
  conditions.AddColumn("value", "Value", 200)->ReadOnly = true;
  conditions.setSelectionMode(QAbstractItemView::ExtendedSelection);
  conditions.setSelectionBehavior(QAbstractItemView::SelectRows);
  conditions.setRootIsDecorated(false);

  TKivGrid& result = *ui_->KivGrid_Result;
  result.AddColumn("name", "Name", 200)->ReadOnly = true;
  result.AddColumn("objectClass", "Type", 120)->ReadOnly = true;
  result.AddColumn("description", "Description", 240)->ReadOnly = true;
  result.setSelectionBehavior(QAbstractItemView::SelectRows);
  result.setRootIsDecorated(false);
  result.SetSelectedAndTotalLabel(ui_->Label_ResultCount);
  ui_->Label_ResultCut->hide();
  // Loads the images in list order, so an index from ObjectClassToImageIndex fits this list
  // without conversion.
  for (int index = 0; index < ImageList1Count; ++index) result.Images.push_back(ImageList1Icon(index));
  result.OnGetImageIndex = [this](TKivGrid&, TKivNode* node, int column, int& imageIndex) {
    KivGrid_ResultGetImageIndex(node, column, imageIndex);
  };
  connect(&result, &TKivGrid::KeyPress, this, &TVisSearch::KivGrid_ResultKeyPress);
  FinishListGrid(conditions);
  FinishListGrid(result);
}

void TVisSearch::SetUpActions() {
  Ui::TVisSearch& ui = *ui_;
  LinkButtonToAction(*ui.BitBtn_PathChange, *ui.Action_ChangeDN);
  LinkButtonToAction(*ui.BitBtn_Add, *ui.Action_AdvAdd);
  LinkButtonToAction(*ui.BitBtn_Del, *ui.Action_AdvDel);
  LinkButtonToAction(*ui.BitBtn_Search, *ui.Action_Search);
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName("PopupMenu1");
  popupMenu_->addActions(
      {ui.Action_SearchFrom, ui.Action_SearchNew, ui.Action_ShowInView, ui.Action_Properties});
  ui.KivGrid_Result->addAction(ui.Action_Properties);
  ui.KivGrid_Result->SetPopupMenu(popupMenu_);
  // Brings the menu's actions up to date just before it opens.
  connect(popupMenu_, &QMenu::aboutToShow, this, &TVisSearch::UpdateActions);
  connect(ui.Action_ChangeDN, &QAction::triggered, this,
          GuardedSlot(this, &TVisSearch::Action_ChangeDNExecute, Msg(rsTitleLdap)));
  connect(ui.Action_AdvAdd, &QAction::triggered, this, &TVisSearch::Action_AdvAddExecute);
  connect(ui.Action_AdvDel, &QAction::triggered, this, &TVisSearch::Action_AdvDelExecute);
  connect(ui.Action_Search, &QAction::triggered, this, &TVisSearch::Action_SearchExecute);
  connect(ui.Action_SearchFrom, &QAction::triggered, this, &TVisSearch::Action_SearchFromExecute);
  connect(ui.Action_SearchNew, &QAction::triggered, this, &TVisSearch::Action_SearchNewExecute);
  connect(ui.Action_ShowInView, &QAction::triggered, this,
          GuardedSlot(this, &TVisSearch::Action_ShowInViewExecute, Msg(rsTitleLdap)));
  connect(ui.Action_Properties, &QAction::triggered, this,
          GuardedSlot(this, &TVisSearch::Action_PropertiesExecute, Msg(rsTitleLdap)));
  // Connected after the constructor filled the combo: the first item added changes the index, and
  // the handler would then reach UpdateActions before popupMenu_ exists.
  connect(ui.ComboBox_AdvCondition, &QComboBox::currentIndexChanged, this,
          &TVisSearch::ComboBox_AdvConditionChange);
  // The actions follow whatever their state depends on.
  connect(qApp, &QApplication::focusChanged, this, &TVisSearch::UpdateActions);
  connect(ui.PageControl_Search, &QTabWidget::currentChanged, this, &TVisSearch::UpdateActions);
  connect(ui.KivSearchEdit_AdvKey, &QComboBox::editTextChanged, this, &TVisSearch::UpdateActions);
  connect(ui.Edit_AdvValue, &QLineEdit::textChanged, this, &TVisSearch::UpdateActions);
  for (TKivGrid* grid : {ui.KivGrid_AdvDetails, ui.KivGrid_Result}) {
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TVisSearch::UpdateActions);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TVisSearch::UpdateActions);
    // A model reset clears the selection without a selectionChanged signal, so it needs a
    // connection of its own.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &TVisSearch::UpdateActions);
  }
}

void TVisSearch::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window that merely returns from being minimised keeps its scope, tab and typed key.
  if (event->spontaneous()) return;
  // Centres the dialog on its parent. With the parent's centre at (500, 400) and a dialog of 300
  // by 200, whose own centre is (149, 99), the corner goes to (351, 301).
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  Ui::TVisSearch& ui = *ui_;
  // Emptied first, since the dialog may be shown more than once and the items would otherwise pile
  // up.
  ui.ComboBox_SearchScope->clear();
  // The items follow the values of TLdapSearchScope: the line below uses a scope as index, and
  // RunSearch casts the index back to a scope.
  for (TMessage scope : {rsSearchScopeBaseObject, rsSearchScopeSingleLevel, rsSearchScopeWholeSubtree})
    ui.ComboBox_SearchScope->addItem(QString::fromStdString(Msg(scope)));
  ui.ComboBox_SearchScope->setCurrentIndex(lssWholeSubtree);
  ui.PageControl_Search->setCurrentWidget(ui.TabSheet_Basic);
  ui.Edit_BasicValue->setFocus();
  UnifyButtonsWidth({ui.BitBtn_Add, ui.BitBtn_Del});
  TKivSearchEdit& keys = *ui.KivSearchEdit_AdvKey;
  keys.clear();
  // Without a connection the list stays empty, but a key can still be typed.
  if (VisMain && VisMain->Connected())
    for (const std::string& name : VisMain->Storage().ListSchemaAttributeNames("lDAPDisplayName"))
      if (!name.empty()) keys.addItem(QString::fromStdString(name));
  // The first item added to an empty combo box becomes its current text, so the edit is cleared
  // after filling.
  keys.setEditText({});
  // The completer exists because the constructor made the box editable; a combo box that is not
  // editable has none.
  keys.completer()->setCaseSensitivity(Qt::CaseInsensitive);
  keys.completer()->setCompletionMode(QCompleter::PopupCompletion);
  UpdateActions();
}

void TVisSearch::ComboBox_AdvConditionChange() {
  // Present and Absent, at positions 4 and 5, compare with nothing, so the value edit is off for
  // them.
  ui_->Edit_AdvValue->setEnabled(ui_->ComboBox_AdvCondition->currentIndex() < kValueConditions);
  UpdateActions();
}

void TVisSearch::UpdateActions() {
  Ui::TVisSearch& ui = *ui_;
  const QString key = ui.KivSearchEdit_AdvKey->currentText().trimmed();
  const bool valued = ui.ComboBox_AdvCondition->currentIndex() < kValueConditions;
  // This is where keys are checked: AdvancedFilter puts them into the filter unescaped. A value is
  // asked for only by the conditions that compare with one.
  ui.Action_AdvAdd->setEnabled(IsAttributeDescription(key) &&
                               (!valued || !ui.Edit_AdvValue->text().trimmed().isEmpty()));
  ui.Action_AdvDel->setEnabled(ui.KivGrid_AdvDetails->selectionModel()->hasSelection());
  const int page = ui.PageControl_Search->currentIndex();
  // Until a first condition is added the data may not be an array, which counts as no conditions.
  const bool hasConditions =
      ui.KivGrid_AdvDetails->Data().is_array() && !ui.KivGrid_AdvDetails->Data().empty();
  // On the options tab there is nothing to search by, so the action is off there.
  ui.Action_Search->setEnabled(page == pgBasic || page == pgExpert || (page == pgAdvanced && hasConditions));
  TKivGrid& result = *ui.KivGrid_Result;
  const bool focusedRow = result.GetFocusedRow() != nullptr;
  ui.Action_SearchNew->setEnabled(focusedRow);
  ui.Action_SearchFrom->setEnabled(focusedRow);
  // The popup menu takes the focus from the grid it was opened on.
  const bool gridFocused = result.hasFocus() || popupMenu_->isVisible();
  // Showing and Properties ask for the focus in the grid as well, while the two search actions
  // need just a focused row.
  const bool shown = result.isEnabled() && gridFocused && focusedRow;
  ui.Action_ShowInView->setEnabled(shown);
  ui.Action_Properties->setEnabled(shown);
}

void TVisSearch::Action_AdvAddExecute() {
  Ui::TVisSearch& ui = *ui_;
  TDocVariantData row = TDocVariantData::object();
  row["key"] = ui.KivSearchEdit_AdvKey->currentText().trimmed().toStdString();
  row["condition"] = ui.ComboBox_AdvCondition->currentText().trimmed().toStdString();
  row["value"] = ui.Edit_AdvValue->text().trimmed().toStdString();
  TKivGrid& grid = *ui.KivGrid_AdvDetails;
  if (!grid.Data().is_array()) grid.InitData();
  grid.Data().push_back(std::move(row));
  grid.LoadData();
  UpdateActions();
}

void TVisSearch::Action_AdvDelExecute() {
  TKivGrid& grid = *ui_->KivGrid_AdvDetails;
  // These point into the grid's own data, so comparing addresses below tells apart two conditions
  // with the same content.
  const std::vector<TDocVariantData*> selected = grid.SelectedObjects();
  if (selected.empty()) return;
  // The remaining rows are gathered in a new array: erasing in place would shift the elements and
  // the pointers in selected would no longer match.
  TDocVariantData kept = TDocVariantData::array();
  for (TDocVariantData& row : grid.Data())
    if (std::find(selected.begin(), selected.end(), &row) == selected.end()) kept.push_back(row);
  grid.LoadData(kept);
  TKivGridClearSelection(grid);
  UpdateActions();
}

// The text ann gives |(cn=*ann*)(dn=*ann*)(name=*ann*), without outer parentheses. A text of
// blanks gives an empty filter and not one made of bare wildcards.
std::string TVisSearch::BasicFilter(const std::string& text) {
  const std::string trimmed = StrTrim(text);
  if (trimmed.empty()) return {};
  const std::string e = LdapEscapeFilterValue(trimmed);
  return "|(cn=*" + e + "*)(dn=*" + e + "*)(name=*" + e + "*)";
}

// Puts one term per row behind a single operator. With all set, the rows cn, Start with, an and
// mail, Absent give &(cn=an*)(!(mail=*)).
std::string TVisSearch::AdvancedFilter(const TDocVariantData& rows, bool all) {
  std::string filter = all ? "&" : "|";
  if (!rows.is_array()) return filter;
  for (const TDocVariantData& row : rows) {
    if (!row.is_object()) continue;
    const QString condition = QString::fromStdString(Member(row, "condition"));
    const auto found = std::find(Conditions().begin(), Conditions().end(), condition);
    const std::string k = Member(row, "key");
    const std::string v = LdapEscapeFilterValue(Member(row, "value"));
    // A text that is not in Conditions gives the position past the end, 6, which falls to the
    // default case and adds no term.
    switch (found - Conditions().begin()) {
      case 0:
        filter += "(" + k + "=" + v + "*)";
        break;
      case 1:
        filter += "(" + k + "=*" + v + ")";
        break;
      case 2:
        filter += "(" + k + "=" + v + ")";
        break;
      case 3:
        // The negation also holds for entries that lack the attribute altogether.
        filter += "(!(" + k + "=" + v + "))";
        break;
      case 4:
        filter += "(" + k + "=*)";
        break;
      case 5:
        filter += "(!(" + k + "=*))";
        break;
      default:
        break;
    }
  }
  return filter;
}

std::string TVisSearch::BuildFilter() const {
  const Ui::TVisSearch& ui = *ui_;
  switch (ui.PageControl_Search->currentIndex()) {
    case pgBasic:
      return BasicFilter(ui.Edit_BasicValue->text().toStdString());
    case pgAdvanced:
      return AdvancedFilter(ui.KivGrid_AdvDetails->Data(), ui.RadioButton_AllCondition->isChecked());
    case pgExpert:
      // Goes to the server as typed, apart from outer blanks; an exception over an invalid filter
      // is caught in RunSearch.
      return ui.Memo_ExpFilter->toPlainText().trimmed().toStdString();
    default:
      return {};
  }
}

void TVisSearch::Action_SearchExecute() {
  // Action_SearchFromExecute calls this method directly, which a disabled action does not prevent.
  // The state is therefore worked out again and tested here.
  UpdateActions();
  if (!ui_->Action_Search->isEnabled()) return;
  const TLogScope trace(ConsoleLog(), "Search");
  int pageSize = 0;
  int pageCount = 0;
  // Both numbers are read before RunSearch clears the grid, so a text that is no int leaves the
  // earlier result listed.
  if (!ReadInt(ui_->Edit_PageSize->text(), pageSize) || !ReadInt(ui_->Edit_PageCount->text(), pageCount)) {
    TraceLine(TLogLevel::sllWarning, "Cannot search.");
    return;
  }
  RunSearch(BuildFilter(), pageSize, pageCount);
  UpdateActions();
}

// The client is the main window's: the scope chosen here is given back
// afterwards, since some of its searches go with the scope they find.
void TVisSearch::RunSearch(const std::string& filter, int pageSize, int pageCount) {
  TKivGrid& grid = *ui_->KivGrid_Result;
  const TWaitCursor wait;
  grid.Clear();
  bool cut = false;
  const TLdapSearchScope scope = client_.SearchScope;
  try {
    // With no scope chosen the index is -1, which clamp raises to lssBaseObject; the cast thus
    // gets a value of the enum.
    client_.SearchScope = static_cast<TLdapSearchScope>(
        std::clamp(ui_->ComboBox_SearchScope->currentIndex(), int(lssBaseObject), int(lssWholeSubtree)));
    const std::string base = ui_->Edit_Path->text().trimmed().toStdString();
    // The list ends at exactly the entries the pages typed stand for; a
    // description sent in slices is read whole, as the main grid reads it.
    const TPagedSearch search{base, filter, kAttributes, pageSize, pageCount, TPagedCut::ExactCount,
                              true, &cut};
    const bool ok = ReadPagedSearch(client_, search, [&grid](const TLdapResult& entry) {
      // An entry without attributes would make an empty row, with no name to show and no DN to act
      // on.
      if (entry.Attributes.Count() > 0) grid.Data().push_back(RowOf(entry));
    });
    if (!ok) LdapErrorMessage(client_, ConsoleLog());
  } catch (const std::exception& error) {
    // A raw filter that is not a valid LDAP filter, or a connection that
    // could not be brought back.
    ShowErrorBox(Msg(rsTitleLdap), RaisedFailureText(client_, error.what()));
  }
  // Placed after the catch, so the scope is given back whether the search succeeded, failed or
  // threw a std::exception.
  client_.SearchScope = scope;
  grid.LoadData();
  // A list the page count ended short says so.
  ui_->Label_ResultCut->setVisible(cut);
  if (cut)
    ui_->Label_ResultCut->setText(QString::fromStdString(
        FormatUtf8(Msg(rsSearchCut), PagedEntriesWanted(pageSize, pageCount), pageSize, pageCount)));
}

void TVisSearch::Action_ChangeDNExecute() {
  // The tree opens on the path now in the edit, below the base this dialog was given; Cancel
  // leaves the path alone.
  TVisChangeDN picker(this, client_, ui_->Edit_Path->text().trimmed().toStdString(), baseDN_);
  if (picker.exec() == QDialog::Accepted) ui_->Edit_Path->setText(QString::fromStdString(picker.ResultDN()));
}

// Empty when no row has the focus and when the focused entry came without a DN; the callers treat
// both alike.
std::string TVisSearch::FocusedDN() {
  const TDocVariantData* row = ui_->KivGrid_Result->GetFocusedRow();
  return row && row->is_object() ? Member(*row, kDN) : std::string();
}

void TVisSearch::Action_SearchNewExecute() {
  const std::string dn = FocusedDN();
  if (!dn.empty()) ui_->Edit_Path->setText(QString::fromStdString(dn));
}

void TVisSearch::Action_SearchFromExecute() {
  // Without a DN the path would not change and the search would run again from the old base.
  if (FocusedDN().empty()) return;
  // The path has to be set first: RunSearch takes its base from that edit and clears the grid that
  // holds the focused row.
  Action_SearchNewExecute();
  Action_SearchExecute();
}

void TVisSearch::Action_ShowInViewExecute() {
  const TLogScope trace(ConsoleLog(), "Show in view");
  const std::string dn = FocusedDN();
  if (dn.empty() || !VisMain) {
    TraceLine(TLogLevel::sllWarning, "Cannot show in view.");
    TraceLine(TLogLevel::sllDebug, "No focused row or distinguishedName does not exists.");
    return;
  }
  VisMain->Focus(dn);
}

// The property window is the focused result's own, opened by its DN: a
// result deleted or moved since the search is not in the main window's
// grid, whose Properties would then open the container shown instead. It
// takes input at once, though the search stays open (and modal).
void TVisSearch::Action_PropertiesExecute() {
  Action_ShowInViewExecute();
  const TDocVariantData* row = ui_->KivGrid_Result->GetFocusedRow();
  const std::string dn = FocusedDN();
  if (!VisMain || !row || dn.empty()) return;
  TVisPropertiesList& windows = VisMain->PropertiesList();
  windows.Open(Member(*row, "name"), dn);
  // The window is looked up by its DN in the list, and whichever one shows this object is kept
  // usable beside the modal search.
  for (int i = 0; i < windows.Count(); ++i)
    if (windows.Windows(i)->DistinguishedName() == dn) KeepUsableBesideModal(*windows.Windows(i), *this);
}

void TVisSearch::KivGrid_ResultGetImageIndex(TKivNode* node, int column, int& imageIndex) {
  // For other columns, and for a row without a class, imageIndex keeps the value it came with.
  if (column != 0) return;
  const TDocVariantData* row = ui_->KivGrid_Result->GetNodeAsPDocVariantData(node, false);
  const std::string objectClass = row && row->is_object() ? Member(*row, "objectClass") : std::string();
  if (!objectClass.empty()) imageIndex = ObjectClassToImageIndex(objectClass);
}

// Characters typed less than a second apart make one search text.
void TVisSearch::KivGrid_ResultKeyPress(const QString& text) {
  // Typing a and then n within a second searches for an; after a longer pause the timer has run
  // out, the text is cleared and n is searched alone.
  if (timerSearchInGrid_.isActive())
    timerSearchInGrid_.stop();
  else
    searchInGrid_.clear();
  searchInGrid_ += text;
  ui_->KivGrid_Result->Search(searchInGrid_);
  // Starts the full second anew after each key, so a long text can be typed as long as no single
  // pause exceeds it.
  timerSearchInGrid_.start();
}
