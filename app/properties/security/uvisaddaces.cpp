/*
 * Lets the user put together access-control entries in a dialog and hands them back as a list in
 * result_. The controls describe one entry, the grid holds the finished rows, and Add or Replace
 * moves the controls' content into the grid, while focusing a row moves it back. Rows carry names,
 * and the maps in tables_ give the GUID or SID behind each, so a name has to be in its map before
 * a row using it can be complete. When edited_ is set the dialog changes an existing entry, and OK
 * then takes over pending changes first.
 */
#include "app/properties/security/uvisaddaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QStringList>
#include <vector>

#include "app/dialogs/uOmniselect.h"
#include "app/properties/console_caches.h"
#include "app/properties/security/acl_texts.h"
#include "app/stores/quarnstorage.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.searchedit.h"
#include "components/kivstrings.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "ui_uvisaddaces.h"

using namespace quarn;

namespace {

constexpr const char* kExtendedRights = "CN=Extended-Rights";

// Attribute values are expected as arrays. A missing member, an empty array or a first value that
// is not text gives the empty string, which AddListItem skips.
std::string FirstText(const TDocVariantData& row, const char* member) {
  const auto found = row.find(member);
  if (found == row.end() || !found->is_array() || found->empty() || !(*found)[0].is_string()) return {};
  return (*found)[0].get<std::string>();
}

// The values of objectClass run from the most general class to the object's own, so the last one
// tells what the object is.
std::string LastText(const TDocVariantData& row, const char* member) {
  const auto found = row.find(member);
  if (found == row.end() || !found->is_array() || found->empty() || !found->back().is_string()) return {};
  return found->back().get<std::string>();
}

std::string Readable(const TLdapResult& entry, std::string_view attribute) {
  const TLdapAttribute* found = entry.Find(attribute);
  return found && found->Count() > 0 ? found->GetReadable(0) : std::string();
}

// Read as 64 bits so that an unsigned 32-bit mask such as 0x80000000 keeps its value; callers cast
// it back. A missing or non-integer member counts as 0.
std::int64_t Number(const TDocVariantData& row, const char* member) {
  const auto found = row.find(member);
  return found != row.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

std::string Text(const TDocVariantData& row, const char* member) {
  const auto found = row.find(member);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A sorted list the user may type in, completed from its items.
void SetUpNameList(QComboBox& box) {
  // Typed text stays out of the list when Enter is pressed. The box must be editable, because
  // otherwise it has no completer and the next lines would follow a null pointer.
  box.setInsertPolicy(QComboBox::NoInsert);
  box.completer()->setCompletionMode(QCompleter::PopupCompletion);
  box.completer()->setCaseSensitivity(Qt::CaseInsensitive);
  box.completer()->setFilterMode(Qt::MatchStartsWith);
}

}  // namespace

TVisAddACEs::TVisAddACEs(QWidget* owner, TLdapClient& client, std::string defaultDN)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TVisAddACEs>()),
      client_(client),
      defaultDN_(std::move(defaultDN)) {
  ui_->setupUi(this);
  SetUpGrid();
  SetUpActions();
  SetUpNameList(*ui_->ComboBox_Property);
  SetUpNameList(*ui_->ComboBox_Inheritance);
  FillProperties();
  FillInheritance();
  UpdateActions();
}

// Defaulted here, where ui_uvisaddaces.h makes the Ui type complete, which the unique_ptr needs to
// delete it.
TVisAddACEs::~TVisAddACEs() = default;

TKivGrid& TVisAddACEs::Grid() const {
  return *ui_->KivGrid1;
}

void TVisAddACEs::SetUpGrid() {
  TKivGrid& grid = Grid();
  const std::pair<const char*, const char*> columns[] = {
      {"type", "Type"},        {"sid", "Trustee"},
      {"mask", "Access"},      {"objectType", "Target Property"},
      {"flags", "Applies to"}, {"iObjectType", "Inherit to"}};
  // Runs parallel to the columns above, so a new column needs a width at the same place.
  const int widths[] = {60, 300, 180, 160, 110, 120};
  int i = 0;
  for (const auto& [member, caption] : columns) grid.AddColumn(member, caption, widths[i++])->ReadOnly = true;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid.OnGetText = [this](TKivGrid&, TKivNode* node, const TDocVariantData&, int column, TVSTTextType,
                          QString& text) { KivGrid1GetText(node, column, text); };
  connect(&grid, &TKivGrid::FocusChanged, this, &TVisAddACEs::KivGrid1FocusChanged);
  // Focus and selection are followed separately: Replace depends on the focused row, Delete on how
  // many rows are selected.
  connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged, this, &TVisAddACEs::UpdateActions);
  FinishListGrid(grid);
}

void TVisAddACEs::SetUpActions() {
  const std::pair<QAbstractButton*, QAction*> links[] = {{ui_->BitBtn_Add, ui_->Action_Add},
                                                         {ui_->BitBtn_Replace, ui_->Action_Replace},
                                                         {ui_->BitBtn_Delete, ui_->Action_Delete},
                                                         {ui_->BitBtn_Clear, ui_->Action_Clear},
                                                         {ui_->BitBtn_OK, ui_->Action_OK}};
  for (const auto& [button, action] : links) LinkButtonToAction(*button, *action);
  connect(ui_->Action_Add, &QAction::triggered, this, &TVisAddACEs::Action_AddExecute);
  connect(ui_->Action_Replace, &QAction::triggered, this, &TVisAddACEs::Action_ReplaceExecute);
  connect(ui_->Action_Delete, &QAction::triggered, this, &TVisAddACEs::Action_DeleteExecute);
  connect(ui_->Action_Clear, &QAction::triggered, this, &TVisAddACEs::Action_ClearExecute);
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisAddACEs::Action_OKExecute);
  connect(ui_->BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui_->ToolButton_Trustee, &QToolButton::clicked, this,
          GuardedSlot(this, &TVisAddACEs::ChooseTrustee, Msg(rsTitleLdap)));
  ui_->ToolButton_Trustee->setToolTip(QStringLiteral("Choose a trustee"));

  TKivSearchEdit& trustee = *ui_->KivSearchEdit_Trustee;
  trustee.OnBeforeSearch =
      [search = GuardedSlot(this, &TVisAddACEs::KivSearchEdit_TrusteeBeforeSearch, Msg(rsTitleLdap))](
          TKivSearchEdit&, const QString& text, bool&) { search(text); };
  trustee.setInsertPolicy(QComboBox::NoInsert);
  connect(&trustee, &QComboBox::editTextChanged, this, &TVisAddACEs::UpdateActions);
  for (QComboBox* box : {ui_->ComboBox_Property, ui_->ComboBox_Inheritance})
    connect(box, &QComboBox::editTextChanged, this, &TVisAddACEs::UpdateActions);
  for (const TBitBoxes& boxes : {AccessBoxes(), FlagBoxes()})
    for (const auto& [box, bit] : boxes) connect(box, &QCheckBox::toggled, this, &TVisAddACEs::UpdateActions);
}

// The rights the user can see and set. GetAccessMask cannot return a bit without a box here, and
// ShownPart and ReplacementRow split masks by kEditorAccessBits, so this table and that constant
// have to name the same bits. The same holds for FlagBoxes and kEditorFlagBits.
TVisAddACEs::TBitBoxes TVisAddACEs::AccessBoxes() const {
  return {{ui_->CheckBox_CC, samCreateChild},   {ui_->CheckBox_DC, samDeleteChild},
          {ui_->CheckBox_LC, samListChildren},  {ui_->CheckBox_SW, samSelfWrite},
          {ui_->CheckBox_RP, samReadProp},      {ui_->CheckBox_WP, samWriteProp},
          {ui_->CheckBox_DT, samDeleteTree},    {ui_->CheckBox_LO, samListObject},
          {ui_->CheckBox_CR, samControlAccess}, {ui_->CheckBox_SD, samDelete},
          {ui_->CheckBox_RC, samReadControl},   {ui_->CheckBox_WD, samWriteDac},
          {ui_->CheckBox_WO, samWriteOwner}};
}

TVisAddACEs::TBitBoxes TVisAddACEs::FlagBoxes() const {
  return {{ui_->CheckBox_OI, safObjectInherit},
          {ui_->CheckBox_CI, safContainerInherit},
          {ui_->CheckBox_NP, safNoPropagateInherit},
          {ui_->CheckBox_IO, safInheritOnly}};
}

TSecAccessMask TVisAddACEs::GetAccessMask() const {
  TSecAccessMask mask = 0;
  for (const auto& [box, bit] : AccessBoxes())
    if (box->isChecked()) mask |= bit;
  return mask;
}

TSecAceFlags TVisAddACEs::GetAceFlags() const {
  std::uint32_t flags = 0;
  for (const auto& [box, bit] : FlagBoxes())
    if (box->isChecked()) flags |= bit;
  return static_cast<TSecAceFlags>(flags);
}

// The lists.

void TVisAddACEs::SortNameList(QComboBox& box, const QString& typed) {
  // Adding the first item to an empty combo box makes it current and puts its name in the edit
  // field. After sorting, the index is therefore reset and the user's own text put back, in this
  // order, since resetting the index clears the text.
  box.model()->sort(0);
  box.setCurrentIndex(-1);
  box.setEditText(typed);
}

void TVisAddACEs::AddListItem(QComboBox& box, std::map<std::string, TGuid>& table, const std::string& name,
                              const std::string& guidText) {
  // The first GUID found under a name wins: a later one changes neither the map nor the list.
  // FillProperties reads the schema before the extended rights, so a right whose display name
  // equals a schema name is left out. Entries without a name or with unreadable GUID text are
  // skipped.
  TGuid guid;
  if (name.empty() || !GuidFromReadable(guidText, guid)) return;
  if (table.emplace(name, guid).second) box.addItem(QString::fromStdString(name));
}

void TVisAddACEs::FillProperties() {
  TLogScope scope(ConsoleLog(), "Fill Properties ComboBox");
  QComboBox& box = *ui_->ComboBox_Property;
  const QString typed = box.currentText();
  box.setUpdatesEnabled(false);
  box.clear();
  // Cleared together with the box, so that a listed name has its GUID in the map.
  tables_.properties.clear();
  LogLine(ConsoleLog(), TLogLevel::sllDebug, "Search in Schema Cache.");
  // Without a schema cache the list holds extended rights alone.
  if (TQuarnStorage* storage = ConsoleStorage(); storage && storage->GetStorage()) {
    TDocVariantData objects;
    storage->ListSchemaAttributes(objects, {"lDAPDisplayName", "schemaIDGUID"});
    for (const TDocVariantData& object : objects)
      AddListItem(box, tables_.properties, FirstText(object, "lDAPDisplayName"),
                  FirstText(object, "schemaIDGUID"));
  }
  LogLine(ConsoleLog(), TLogLevel::sllDebug, "Search in Extended-Rights.");
  {
    const std::string base = std::string(kExtendedRights) + "," + client_.ConfigDN();
    TSearchPagingScope paging(client_, 1000);
    client_.SearchScope = lssSingleLevel;
    // Each round fetches one page, and the cookie left by the search says whether another follows:
    // 2500 rights at 1000 a page take three rounds. A failed page ends the loop, and the names
    // read so far stay in the list.
    do {
      if (!client_.Search(base, false, "", {"displayName", "rightsGuid"})) break;
      for (int i = 0; i < client_.SearchResult.Count(); ++i) {
        const TLdapResult& right = client_.SearchResult.Items(i);
        AddListItem(box, tables_.properties, Readable(right, "displayName"), Readable(right, "rightsGuid"));
      }
    } while (!client_.SearchCookie.empty());
  }
  SortNameList(box, typed);
  box.setUpdatesEnabled(true);
}

void TVisAddACEs::FillInheritance() {
  TLogScope scope(ConsoleLog(), "Fill Inheritance ComboBox.");
  QComboBox& box = *ui_->ComboBox_Inheritance;
  const QString typed = box.currentText();
  box.clear();
  tables_.classes.clear();
  LogLine(ConsoleLog(), TLogLevel::sllDebug, "Search in Schema Cache");
  TQuarnStorage* storage = ConsoleStorage();
  // The classes come from the cache alone. Without it the map stays empty, and RowIsComplete then
  // accepts no class but the empty one.
  if (!storage || !storage->GetStorage()) return;
  TDocVariantData objects;
  storage->ListSchemaAttributes(objects, {"lDAPDisplayName", "objectClass", "schemaIDGUID"});
  // The cache returns attributes as well as classes. Inheritance can be limited to a class but not
  // to an attribute, so the others are passed over.
  for (const TDocVariantData& object : objects)
    if (LastText(object, "objectClass") == "classSchema")
      AddListItem(box, tables_.classes, FirstText(object, "lDAPDisplayName"),
                  FirstText(object, "schemaIDGUID"));
  SortNameList(box, typed);
}

// Trustees.

std::string TVisAddACEs::TrusteeBase() {
  // Accounts are looked for below the dialog's starting DN as long as that lies in the domain's
  // own partition. For an object in the configuration or schema partition the search starts at the
  // domain instead. Both sides are raised to upper case because DNs compare without regard to
  // case.
  const std::string base = client_.DefaultDN(defaultDN_);
  const std::string domain = client_.DefaultDN();
  return StrUpperAscii(client_.NamingContextOf(base)) == StrUpperAscii(domain) ? base : domain;
}

void TVisAddACEs::AddTrustee(const std::string& text, const std::string& sidText) {
  // Keyed by the exact text shown in the trustee box. A new search refills the box but leaves this
  // map alone, so a trustee found earlier can still be used; a repeated name takes the latest SID.
  tables_.trustees[text] = sidText;
}

void TVisAddACEs::KivSearchEdit_TrusteeBeforeSearch(const QString& text) {
  TKivSearchEdit& box = *ui_->KivSearchEdit_Trustee;
  // The drop-down's visible rows are the limit for both searches together. With room for 10 and 7
  // accounts found, the well-known principals are asked for 3; with 10 found, the second search is
  // left out.
  const int room = box.maxVisibleItems();
  const std::string typed = text.toStdString();
  QStringList items;
  int found = 0;
  {
    TSearchPagingScope paging(client_, room);
    client_.SearchScope = lssWholeSubtree;
    if (!client_.Search(TrusteeBase(), false, TrusteeAccountFilter(typed),
                        {"distinguishedName", "objectSid"})) {
      ShowErrorBox(Msg(rsTitleLdap), client_.ResultString());
      // The box has not been touched yet, so after a failed account search it keeps its former
      // list. If the second search fails, the accounts already found are still shown.
      return;
    }
    found = client_.SearchResult.Count();
    for (int i = 0; i < found; ++i) {
      const TLdapResult& entry = client_.SearchResult.Items(i);
      AddTrustee(entry.ObjectName, Readable(entry, "objectSid"));
      items << QString::fromStdString(entry.ObjectName);
    }
  }
  if (found < room) {
    const std::string base = "CN=WellKnown Security Principals," + client_.ConfigDN();
    TSearchPagingScope paging(client_, room - found);
    client_.SearchScope = lssWholeSubtree;
    if (client_.Search(base, false, TrusteeWellKnownFilter(typed), {"name", "objectSid"})) {
      for (int i = 0; i < client_.SearchResult.Count(); ++i) {
        const TLdapResult& entry = client_.SearchResult.Items(i);
        const std::string name = Readable(entry, "name");
        AddTrustee(name, Readable(entry, "objectSid"));
        items << QString::fromStdString(name);
      }
    } else {
      ShowErrorBox(Msg(rsTitleLdap), client_.ResultString());
    }
  }
  // Clearing and refilling would change the edit text several times and run UpdateActions for
  // each. The signals stay blocked to the end of the method, which is why UpdateActions is called
  // by hand below.
  const QSignalBlocker quiet(&box);
  box.clear();
  box.addItems(items);
  box.setCurrentIndex(-1);
  box.setEditText(text);
  UpdateActions();
  if (box.count() > 0) box.showPopup();
}

void TVisAddACEs::ChooseTrustee() {
  TVisOmniselect picker(this, client_, {"user", "group", "computer"}, TrusteeBase(), false);
  if (picker.exec() != QDialog::Accepted) return;
  // The first chosen object is used and further ones are ignored.
  const std::vector<std::string> chosen = picker.GetSelectedObjects();
  if (chosen.empty()) return;
  const TLdapAttribute* sid = client_.SearchObject(chosen.front(), "", "objectSid");
  if (!sid || sid->Count() == 0) {
    NothingReturnedMessage(client_, "objectSid", chosen.front());
    return;
  }
  // The SID has to be in the map before the text is set: the text change runs UpdateActions, which
  // looks the trustee up and would otherwise leave Add and Replace disabled.
  AddTrustee(chosen.front(), sid->GetReadable(0));
  ui_->KivSearchEdit_Trustee->setEditText(QString::fromStdString(chosen.front()));
}

// Rows.

TDocVariantData TVisAddACEs::RowFromControls() const {
  return AceEditorRow(!ui_->RadioButton_Allow->isChecked(),
                      ui_->KivSearchEdit_Trustee->currentText().toStdString(), GetAccessMask(),
                      ui_->ComboBox_Property->currentText().toStdString(), GetAceFlags(),
                      ui_->ComboBox_Inheritance->currentText().toStdString());
}

// A property or class typed but not in the lists would silently widen the
// entry to the whole object, so it keeps the row from being added.
bool TVisAddACEs::RowIsComplete() const {
  const std::string trustee = ui_->KivSearchEdit_Trustee->currentText().toStdString();
  // Completion ignores case but the look-up in the map does not: with "mail" in the list, a typed
  // "Mail" leaves the row incomplete.
  const std::string property = ui_->ComboBox_Property->currentText().toStdString();
  const std::string inherited = ui_->ComboBox_Inheritance->currentText().toStdString();
  return !trustee.empty() && GetAccessMask() != 0 && tables_.trustees.contains(trustee) &&
         (property.empty() || tables_.properties.contains(property)) &&
         (inherited.empty() || tables_.classes.contains(inherited));
}

void TVisAddACEs::UpdateActions() {
  const bool complete = RowIsComplete();
  ui_->Action_Add->setEnabled(complete && !addTaken_);
  ui_->Action_Replace->setEnabled(complete && Grid().FocusedNode() != nullptr);
  ui_->Action_Delete->setEnabled(Grid().selectionModel()->selectedRows().size() == 1);
}

void TVisAddACEs::FocusRow(const TDocVariantData& row) {
  // Looks for the row by its content, so it also works after the grid has been loaded anew. Making
  // the row current also brings it into the controls through KivGrid1FocusChanged, unless
  // reloading_ is set.
  for (TKivNode* node : Grid().VisibleNodes()) {
    const TDocVariantData* held = Grid().GetNodeAsPDocVariantData(node, false);
    if (!held || *held != row) continue;
    Grid().clearSelection();
    Grid().setCurrentIndex(Grid().IndexOf(node, 0));
    return;
  }
}

bool TVisAddACEs::RefuseDuplicate(const TDocVariantData& row) {
  // Rows are duplicates when all their members are equal. A replacement that changes nothing meets
  // the focused row itself and is refused as well, so TakeEditedControls tests for a change before
  // it calls Replace.
  for (const TDocVariantData& held : Grid().Data()) {
    if (held != row) continue;
    FocusRow(row);
    ConsoleUi().MessageBox(Msg(rsTitleWarning), Msg(rsAceExists), TMsgDlgType::mtWarning, mbOK);
    return true;
  }
  return false;
}

void TVisAddACEs::Action_AddExecute() {
  if (addTaken_ || !RowIsComplete()) return;
  const TDocVariantData row = RowFromControls();
  if (RefuseDuplicate(row)) return;
  {
    // Keeps a focus change during the insertion from loading a row over the controls, so that the
    // user can go on from the same input to the next entry.
    const QScopedValueRollback keep(reloading_, true);
    Grid().Add(row);
  }
  UpdateActions();
}

TDocVariantData TVisAddACEs::ReplacementRow(const TDocVariantData& focused) const {
  TDocVariantData row = RowFromControls();
  // Keeps the bits the dialog has no box for. If the shown bits are 0xF01FF, a focused mask of
  // 0x100010 with 0x20 now ticked gives 0x20 | 0x100000 = 0x100020: the old 0x10 goes and the
  // unseen bit stays.
  const auto hidden = [&](const char* member, std::uint32_t shown) {
    row[member] = static_cast<std::uint32_t>(Number(row, member)) |
                  (static_cast<std::uint32_t>(Number(focused, member)) & ~shown);
  };
  hidden("mask", kEditorAccessBits);
  // A changed inherited entry becomes the object's own: the server would
  // put the ancestor's copy back in place of one still marked inherited.
  hidden("flags", kEditorFlagBits | safInherited);
  return row;
}

bool TVisAddACEs::Action_ReplaceExecute() {
  TDocVariantData* focused = Grid().GetFocusedRow();
  if (!focused || !RowIsComplete()) return false;
  const TDocVariantData row = ReplacementRow(*focused);
  // Has to come before the write below: once the focused row holds the new content, the test would
  // find it there.
  if (RefuseDuplicate(row)) return false;
  *focused = row;
  {
    const QScopedValueRollback keep(reloading_, true);
    // The focused pointer is not used after the reload; FocusRow finds the row again by content.
    // By then reloading_ is back to its former value, so the controls are filled from the stored
    // row.
    Grid().LoadData();
  }
  FocusRow(row);
  UpdateActions();
  return true;
}

TDocVariantData TVisAddACEs::ShownPart(const TDocVariantData& row) {
  // Cuts a row down to what the controls can express, so that an unseen right or the inherited
  // flag does not look like a change by the user. With editor flags 0x0F, stored flags 0x12 become
  // 0x02 and match a lone container-inherit tick.
  TDocVariantData shown = row;
  shown["mask"] = static_cast<std::uint32_t>(Number(row, "mask")) & kEditorAccessBits;
  shown["flags"] = static_cast<std::uint32_t>(Number(row, "flags")) & kEditorFlagBits;
  return shown;
}

// A change the entry cannot take (a trustee typed but not found, no right
// left) is said, not dropped as if it were made.
bool TVisAddACEs::TakeEditedControls() {
  const TDocVariantData* focused = Grid().GetFocusedRow();
  // True means OK may go on. When new entries are being made, input left in the controls and not
  // added is ignored, and the grid's rows alone count.
  if (!edited_ || !focused || RowFromControls() == ShownPart(*focused)) return true;
  if (!RowIsComplete()) {
    ConsoleUi().MessageBox(Msg(rsTitleWarning), Msg(rsAceIncomplete), TMsgDlgType::mtWarning, mbOK);
    return false;
  }
  return Action_ReplaceExecute();
}

void TVisAddACEs::Action_DeleteExecute() {
  Grid().DeleteRows(Grid().GetSelectedRows());
  UpdateActions();
}

void TVisAddACEs::Action_ClearExecute() {
  // Empties the controls and drops focus and selection, which turns Replace and Delete off. The
  // rows in the grid stay.
  ui_->RadioButton_Allow->setChecked(true);
  ui_->RadioButton_Deny->setChecked(false);
  for (QComboBox* box : {static_cast<QComboBox*>(ui_->KivSearchEdit_Trustee), ui_->ComboBox_Property,
                         ui_->ComboBox_Inheritance}) {
    box->setCurrentIndex(-1);
    box->clearEditText();
  }
  for (const TBitBoxes& boxes : {AccessBoxes(), FlagBoxes()})
    for (const auto& [box, bit] : boxes) box->setChecked(false);
  Grid().clearSelection();
  Grid().SetFocusedRow(nullptr);
  UpdateActions();
}

void TVisAddACEs::Action_OKExecute() {
  // Comes before the rows are read, because it may rewrite the focused one. When it fails the
  // dialog stays open with the input as it was.
  if (!TakeEditedControls()) return;
  const TDocVariantData& rows = Grid().Data();
  // An empty list ends the dialog like Cancel, without a question, and so does declining the
  // question.
  if (!rows.is_array() || rows.empty() ||
      ConsoleUi().MessageBox(Msg(rsTitleConfirmation), Msg(rsAceAddList), TMsgDlgType::mtWarning,
                             mbOK | mbCancel) != TModalResult::mrOk) {
    reject();
    return;
  }
  // The edited entry is passed along when there is one, else null. If a row cannot be converted,
  // result_ is emptied so that no partly filled list remains, and the dialog stays open.
  if (!AceRowsToAcl(rows, tables_, result_, edited_ ? &*edited_ : nullptr)) {
    ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
    result_.clear();
    return;
  }
  accept();
}

void TVisAddACEs::KivGrid1FocusChanged() {
  UpdateActions();
  const TDocVariantData* row = Grid().GetFocusedRow();
  // The actions are brought up to date even during a reload; only the copying into the controls is
  // held back.
  if (!row || reloading_) return;
  const bool deny = Number(*row, "type") != 0;
  ui_->RadioButton_Allow->setChecked(!deny);
  ui_->RadioButton_Deny->setChecked(deny);
  // This member carries the trustee's text as the box shows it. The setters here run UpdateActions
  // while the controls are half filled, which does no harm to the row because that method reads
  // the controls and switches actions, no more.
  ui_->KivSearchEdit_Trustee->setEditText(QString::fromStdString(Text(*row, "sid")));
  const auto mask = static_cast<std::uint32_t>(Number(*row, "mask"));
  const auto flags = static_cast<std::uint32_t>(Number(*row, "flags"));
  for (const auto& [box, bit] : AccessBoxes()) box->setChecked((mask & bit) != 0);
  for (const auto& [box, bit] : FlagBoxes()) box->setChecked((flags & bit) != 0);
  ui_->ComboBox_Property->setEditText(QString::fromStdString(Text(*row, "objectType")));
  ui_->ComboBox_Inheritance->setEditText(QString::fromStdString(Text(*row, "iObjectType")));
}

// An edited entry keeps its kind; a new one is a plain allow or deny.
TSecAceType TVisAddACEs::RowAceType(const TDocVariantData& row) const {
  // A property or an inheriting class needs an object entry, since the plain kinds have no place
  // for either GUID.
  const bool object = !Text(row, "objectType").empty() || !Text(row, "iObjectType").empty();
  return KeptAceType(edited_ ? edited_->type : TSecAceType::satAccessAllowed, Number(row, "type") != 0,
                     object);
}

void TVisAddACEs::KivGrid1GetText(TKivNode* node, int column, QString& text) {
  const TDocVariantData* row = Grid().GetNodeAsPDocVariantData(node, false);
  const TKivGridColumn* shown = Grid().FindColumnByIndex(column);
  if (!row || !shown) return;
  const std::string& member = shown->PropertyName();
  // The type is worded readably, while mask and flags show their codes to save width: 0x30 reads
  // "RP, WP". Other columns keep the text the grid passed in.
  if (member == "type")
    text = QString::fromStdString(AceTypeText(RowAceType(*row), false));
  else if (member == "mask")
    text =
        QString::fromStdString(AccessNamesFromMask(static_cast<TSecAccessMask>(Number(*row, "mask")), true));
  else if (member == "flags")
    text = QString::fromStdString(AppliesToFromFlags(static_cast<TSecAceFlags>(Number(*row, "flags")), true));
}
