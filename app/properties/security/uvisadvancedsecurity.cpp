/*
 * Shows a security descriptor's DACL as a grid and lets the user add, edit, delete or restore
 * entries before writing them back to the directory. Edits go into descriptor_ first, and the grid
 * rows follow it: row i stands for entry i, which focus, editing and deletion all rely on. Adding,
 * editing and restoring order a copy of the list with OrderAcl and keep it only if that succeeds.
 * snapshot_ holds the descriptor as last read: Apply compares the server's DACL with it before
 * writing, then renews it, and Cancel puts it back.
 */
#include "app/properties/security/uvisadvancedsecurity.h"

#include <QCheckBox>
#include <algorithm>
#include <array>

#include "app/properties/changed_meanwhile.h"
#include "app/properties/console_caches.h"
#include "app/properties/security/acl_images.h"
#include "app/properties/security/acl_lookups.h"
#include "app/properties/security/acl_texts.h"
#include "app/stores/quarnstorage.h"
#include "app/stores/uSidCache.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/unifybuttons.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/sec_acl_helper.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/sddl.h"
#include "ui_uvisadvancedsecurity.h"

using namespace quarn;

// Empty until InstallAceEditor sets it. The entry editor includes this dialog's header and hooks
// itself in here, so this code needs nothing of the editor; while the hook is empty, Add and Edit
// are disabled.
TVisAdvancedSecurity::TAceEditor TVisAdvancedSecurity::AceEditor;

namespace {

constexpr std::string_view kAddCaption = "Add ACE";
constexpr std::string_view kEditCaption = "Edit ACE";
// What Restore default starts from: owner and group defaulted, a DACL
// present, auto-inherited, whose inheritance the server computes again.
constexpr TSecControls kRestoredControls = scOwnerDefaulted | scGroupDefaulted | scDaclPresent |
                                           scDaclAutoInheritReq | scDaclAutoInherit | scSelfRelative;
// The parts read back after a write: owner and group too, though only the DACL is written. The
// SACL is not asked for.
constexpr TSecurityDescriptorInfos kReadParts = sdiOwner | sdiGroup | sdiDacl;

bool Ask(std::string_view question) {
  return ConsoleUi().MessageBox(Msg(rsTitleConfirmation), question, TMsgDlgType::mtWarning, mbYes | mbNo) ==
         TModalResult::mrYes;
}

// A member that is missing or is no string reads as empty, so callers can ask a row for a name
// without checking that it was filled in.
std::string Member(const TDocVariantData& row, const std::string& name) {
  const auto found = row.find(name);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// snapshot_ copies the descriptor before any edit, as Cancel's way back. The columns and actions
// are set up before UpdateGridACL, which loads rows into the grid and then enables or disables the
// actions.
TVisAdvancedSecurity::TVisAdvancedSecurity(QWidget* owner, TLdapClient& client,
                                           TSecurityDescriptor& descriptor, std::string distinguishedName,
                                           std::string defaultDN)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TVisAdvancedSecurity>()),
      client_(client),
      descriptor_(descriptor),
      snapshot_(descriptor),
      distinguishedName_(std::move(distinguishedName)),
      defaultDN_(std::move(defaultDN)) {
  ui_->setupUi(this);
  SetUpGrid();
  SetUpActions();
  FillOwnerAndGroup();
  UpdateGridACL();
}

// Defined here because ui_ can be destroyed only where the generated Ui class is a complete type.
TVisAdvancedSecurity::~TVisAdvancedSecurity() = default;

TKivGrid& TVisAdvancedSecurity::Grid() const {
  return *ui_->KivGrid_ACL;
}

void TVisAdvancedSecurity::SetUpGrid() {
  TKivGrid& grid = Grid();
  // The first text is the member name without its prefix: KivGrid_ACLGetText puts "Raw_" or "Hum_"
  // before it.
  const std::pair<const char*, const char*> columns[] = {
      {"type", "Type"},           {"sid", "Trustee"},
      {"mask", "Access"},         {"objectType", "Target property"},
      {"flags", "Applies to"},    {"iObjectType", "Inherit to"},
      {"iFrom", "Inherited from"}};
  // One width for each column, in the same order. A new column needs a width here too, or the loop
  // reads past the end of the array.
  const int widths[] = {70, 220, 260, 150, 190, 110, 260};
  int i = 0;
  for (const auto& [member, caption] : columns) grid.AddColumn(member, caption, widths[i++])->ReadOnly = true;
  // The order of a DACL has a meaning, since an earlier entry can decide before a later one is
  // reached. Sorting by a header would hide that order.
  grid.HeaderClickAutoSort = false;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.Images = AclImages();
  grid.OnGetText = [this](TKivGrid&, TKivNode* node, const TDocVariantData&, int column, TVSTTextType,
                          QString& text) { KivGrid_ACLGetText(node, column, text); };
  grid.OnGetImageIndex = [this](TKivGrid&, TKivNode* node, int column, int& index) {
    KivGrid_ACLGetImageIndex(node, column, index);
  };
  connect(&grid, &TKivGrid::FocusChanged, this, &TVisAdvancedSecurity::UpdateActions);
  // A double-click goes through the action, so it takes the same guarded path as the Edit button.
  connect(&grid, &QAbstractItemView::doubleClicked, ui_->Action_EditAce, &QAction::trigger);
  FinishListGrid(grid);
}

void TVisAdvancedSecurity::SetUpActions() {
  const std::pair<QAbstractButton*, QAction*> links[] = {
      {ui_->BitBtn_AddAce, ui_->Action_AddAce},   {ui_->BitBtn_DeleteAce, ui_->Action_DeleteAce},
      {ui_->BitBtn_EditAce, ui_->Action_EditAce}, {ui_->BitBtn4, ui_->Action_Restore},
      {ui_->BitBtn2, ui_->Action_Apply},          {ui_->BitBtn3, ui_->Action_OK},
      {ui_->BitBtn1, ui_->Action_Cancel}};
  for (const auto& [button, action] : links) LinkButtonToAction(*button, *action);
  // One width for the entry buttons, one for the closing buttons.
  UnifyButtonsWidth({ui_->BitBtn_AddAce, ui_->BitBtn_DeleteAce, ui_->BitBtn_EditAce});
  UnifyButtonsWidth({ui_->BitBtn1, ui_->BitBtn2, ui_->BitBtn3});
  // Add, Edit and Restore default reach the directory while they run, so their slots are guarded.
  // Delete works on the local list alone, and Apply catches and reports its own failures.
  connect(ui_->Action_AddAce, &QAction::triggered, this,
          GuardedSlot(this, &TVisAdvancedSecurity::Action_AddAceExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_DeleteAce, &QAction::triggered, this, &TVisAdvancedSecurity::Action_DeleteAceExecute);
  connect(ui_->Action_EditAce, &QAction::triggered, this,
          GuardedSlot(this, &TVisAdvancedSecurity::Action_EditAceExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_Restore, &QAction::triggered, this,
          GuardedSlot(this, &TVisAdvancedSecurity::Action_RestoreExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_Apply, &QAction::triggered, this, [this] { Action_ApplyExecute(); });
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisAdvancedSecurity::Action_OKExecute);
  connect(ui_->Action_Cancel, &QAction::triggered, this, &TVisAdvancedSecurity::Action_CancelExecute);
  connect(ui_->CheckBox_Raw, &QCheckBox::toggled, this, &TVisAdvancedSecurity::CheckBox_RawChange);
}

// Edit needs only a focused row, so an inherited entry can be edited where it cannot be deleted.
// This has to run after each change of focus or of the descriptor, as the states are computed only
// here.
void TVisAdvancedSecurity::UpdateActions() {
  const bool focused = FocusedIndex() >= 0;
  ui_->Action_AddAce->setEnabled(static_cast<bool>(AceEditor));
  ui_->Action_EditAce->setEnabled(focused && AceEditor);
  ui_->Action_DeleteAce->setEnabled(DeletableIndex() >= 0);
  ui_->Action_Apply->setEnabled(Pending());
}

// Without a SID cache the owner and group are shown as SID text.
void TVisAdvancedSecurity::FillOwnerAndGroup() {
  TSidCache* cache = ConsoleSidCache();
  const auto name = [cache](const RawSid& sid) {
    return QString::fromStdString(cache ? cache->SidNameFromRawSid(sid) : RawSidToText(sid));
  };
  ui_->Edit_Owner->setText(name(descriptor_.owner));
  ui_->Edit_Group->setText(name(descriptor_.group));
}

// The grid.

void TVisAdvancedSecurity::UpdateGridACL() {
  // One row for each entry, in DACL order. The three steps that follow write to rows by entry
  // index, so nothing may be dropped or moved before LoadData.
  TDocVariantData rows = AclGridRows(descriptor_.dacl);
  SetNames(rows);
  SetObjectTypeNames(rows);
  SetInheritedFrom(rows);
  Grid().LoadData(rows);
  SetFlagBoxes();
  UpdateActions();
}

// A failed look-up is reported, but the rows stay as they were made and the grid still loads.
void TVisAdvancedSecurity::SetNames(TDocVariantData& rows) {
  TSidCache* cache = ConsoleSidCache();
  if (!cache || rows.empty()) return;
  std::vector<std::string> sids;
  for (const TDocVariantData& row : rows) sids.push_back(Member(row, "_sid"));
  try {
    const std::vector<std::string> names = cache->SidsNamesFromSids(sids);
    // Names come back in the order of the SIDs. Should fewer come back, the remaining rows are
    // left alone.
    for (std::size_t i = 0; i < names.size() && i < rows.size(); ++i) rows[i]["Hum_sid"] = names[i];
  } catch (const ELdap& error) {
    ShowErrorBox(Msg(rsTitleLdap), error.what());
  }
}

void TVisAdvancedSecurity::SetObjectTypeNames(TDocVariantData& rows) {
  const TSecAcl& dacl = descriptor_.dacl;
  // Both GUIDs of each entry go into a single look-up: all the object types first, then all the
  // inherited types. With 3 entries, names 0 to 2 are object types and 3 to 5 inherited types, so
  // entry 1 takes names 1 and 4. Null GUIDs stay in the list, as leaving them out would shift the
  // positions.
  std::vector<TGuid> guids;
  for (const TSecAce& ace : dacl) guids.push_back(ace.obj);
  for (const TSecAce& ace : dacl) guids.push_back(ace.inh);
  const std::vector<std::string> names = GetObjectTypeNames(client_, guids);
  for (std::size_t i = 0; i < dacl.size(); ++i) {
    rows[i]["Hum_objectType"] = names[i];
    rows[i]["Hum_iObjectType"] = names[dacl.size() + i];
  }
}

void TVisAdvancedSecurity::SetInheritedFrom(TDocVariantData& rows) {
  const std::vector<std::string> from =
      GetInheritedFrom(client_, distinguishedName_, defaultDN_, descriptor_.dacl);
  for (std::size_t i = 0; i < from.size(); ++i) {
    // The source reads the same in both views, so it is stored under both prefixes.
    rows[i]["Hum_iFrom"] = from[i];
    rows[i]["Raw_iFrom"] = from[i];
  }
}

void TVisAdvancedSecurity::SetFlagBoxes() {
  const std::pair<QCheckBox*, TSecControls> boxes[] = {
      {ui_->CheckBox_SR, scSelfRelative},       {ui_->CheckBox_RM, scRmControlValid},
      {ui_->CheckBox_PS, scSaclProtected},      {ui_->CheckBox_PD, scDaclProtected},
      {ui_->CheckBox_SI, scSaclAutoInherit},    {ui_->CheckBox_DI, scDaclAutoInherit},
      {ui_->CheckBox_SC, scSaclAutoInheritReq}, {ui_->CheckBox_DC, scDaclAutoInheritReq},
      {ui_->CheckBox_SS, scServerSecurity},     {ui_->CheckBox_DT, scDaclTrusted},
      {ui_->CheckBox_SD, scSaclDefaulted},      {ui_->CheckBox_SP, scSaclPresent},
      {ui_->CheckBox_DD, scDaclDefaulted},      {ui_->CheckBox_DP, scDaclPresent},
      {ui_->CheckBox_GD, scGroupDefaulted},     {ui_->CheckBox_OD, scOwnerDefaulted}};
  // Runs with each UpdateGridACL, so the boxes also follow flags changed by Restore default or by
  // reading back after Apply.
  for (const auto& [box, bit] : boxes) box->setChecked((descriptor_.flags & bit) != 0);
}

void TVisAdvancedSecurity::CheckBox_RawChange() {
  ui_->CheckGroup_ACLFlags->setVisible(ui_->CheckBox_Raw->isChecked());
  // Each row carries its raw and its readable texts, so changing the view takes a repaint, not a
  // reload, and the focus stays.
  Grid().viewport()->update();
}

void TVisAdvancedSecurity::KivGrid_ACLGetText(TKivNode* node, int column, QString& text) {
  const TKivGridColumn* bound = Grid().FindColumnByIndex(column);
  const TDocVariantData* row = Grid().GetNodeAsPDocVariantData(node, false);
  if (!bound || !row) return;
  const bool raw = ui_->CheckBox_Raw->isChecked();
  // For the column "mask" this reads "Raw_mask" when the box is checked and "Hum_mask" otherwise.
  const std::string value = Member(*row, (raw ? "Raw_" : "Hum_") + bound->PropertyName());
  const bool objectTypeColumn =
      bound->PropertyName() == "objectType" || bound->PropertyName() == "iObjectType";
  // A null object type is named "NULL". The readable view leaves that cell blank, but only in the
  // two object type columns; the raw view shows the value as it is.
  text = !raw && objectTypeColumn && value == "NULL" ? QString() : QString::fromStdString(value);
}

void TVisAdvancedSecurity::KivGrid_ACLGetImageIndex(TKivNode* node, int column, int& imageIndex) {
  const TKivGridColumn* bound = Grid().FindColumnByIndex(column);
  const TDocVariantData* row = Grid().GetNodeAsPDocVariantData(node, false);
  if (!bound || !row || bound->PropertyName() != "type") return;
  // The raw type decides, whichever view is shown. Types other than allow and deny leave the index
  // as the grid passed it.
  const std::string type = Member(*row, "Raw_type");
  if (type == "A" || type == "OA") imageIndex = imgAclAllow;
  if (type == "D" || type == "OD") imageIndex = imgAclDeny;
}

// Finds the focused row by its address in the grid's data, not by its contents, so that identical
// rows are told apart. Gives -1 when nothing is focused or the row has no entry in the DACL.
int TVisAdvancedSecurity::FocusedIndex() const {
  TKivNode* node = Grid().FocusedNode();
  const TDocVariantData* row = node ? Grid().GetNodeAsPDocVariantData(node, false) : nullptr;
  const TDocVariantData& rows = Grid().Data();
  for (std::size_t i = 0; row && i < rows.size(); ++i)
    if (&rows[i] == row) return i < descriptor_.dacl.size() ? static_cast<int>(i) : -1;
  return -1;
}

// An inherited entry comes from a parent, and the server would add it again, so it gives -1. In a
// protected DACL nothing flows down from the parent, so any focused entry may go.
int TVisAdvancedSecurity::DeletableIndex() const {
  const int index = FocusedIndex();
  if (index < 0 || (descriptor_.flags & scDaclProtected)) return index;
  return AceIsInherited(descriptor_.dacl[static_cast<std::size_t>(index)]) ? -1 : index;
}

// The actions.

// The entries join the descriptor once ordered: a connection lost while the
// ancestors are read, or a search refused, leaves the list as it was, so that
// an entry is never written out of order (a denial after the allowances it
// should override). An entry the list already
// holds, flags and all, is not added again: one edited to equal another
// becomes that one. An entry edited without change, or entries all held
// already, change nothing (the list is not even ordered again).
void TVisAdvancedSecurity::MergeEntries(const TSecAcl& entries, int replaced) {
  // Compared as whole lists: the edit counts as unchanged only if the editor gave back exactly one
  // entry equal to the old one.
  if (replaced >= 0 && entries == TSecAcl{descriptor_.dacl[static_cast<std::size_t>(replaced)]}) return;
  TSecAcl dacl = descriptor_.dacl;
  if (replaced >= 0) dacl.erase(dacl.begin() + replaced);
  // Counted after the edited entry is taken out. If entry X is edited to equal Y, X is gone, Y is
  // found and nothing is appended; the list is still one shorter, so an edit goes on where an
  // addition would stop.
  const std::size_t held = dacl.size();
  for (const TSecAce& ace : entries)
    if (std::find(dacl.begin(), dacl.end(), ace) == dacl.end()) dacl.push_back(ace);
  if (replaced < 0 && dacl.size() == held) return;
  if (!OrderAcl(client_, distinguishedName_, defaultDN_, dacl)) return;
  descriptor_.dacl = std::move(dacl);
  descriptor_.modified |= sdiDacl;
  UpdateGridACL();
}

void TVisAdvancedSecurity::Action_AddAceExecute() {
  TSecAcl result;
  // The null pointer tells the editor that no entry is being edited, and -1 tells MergeEntries
  // that none is to be replaced.
  if (AceEditor && AceEditor(*this, client_, defaultDN_, QString::fromUtf8(kAddCaption), nullptr, result) &&
      !result.empty())
    MergeEntries(result, -1);
}

void TVisAdvancedSecurity::Action_EditAceExecute() {
  const int index = FocusedIndex();
  if (index < 0 || !AceEditor) return;
  // The editor gets a copy, so the entry in the DACL is untouched until MergeEntries replaces it.
  // The index still holds then, as the editor is modal.
  const TSecAce edited = descriptor_.dacl[static_cast<std::size_t>(index)];
  TSecAcl result;
  if (AceEditor(*this, client_, defaultDN_, QString::fromUtf8(kEditCaption), &edited, result))
    MergeEntries(result, index);
}

// The other rows keep their place: the DACL is not ordered again.
void TVisAdvancedSecurity::Action_DeleteAceExecute() {
  const int index = DeletableIndex();
  if (index < 0) return;
  descriptor_.Delete(static_cast<std::size_t>(index), TSecAceScope::sasDacl);
  // The same index is removed from the descriptor and from the rows, which keeps them in step.
  // Reusing the rows saves looking up all the names again.
  TDocVariantData rows = Grid().Data();
  rows.erase(static_cast<std::size_t>(index));
  Grid().LoadData(rows);
  UpdateActions();
}

void TVisAdvancedSecurity::Action_RestoreExecute() {
  const TLdapAttribute* classes = client_.SearchObject(distinguishedName_, "", "objectClass");
  if (!classes) {
    NothingReturnedMessage(client_, "objectClass", distinguishedName_);
    return;
  }
  // The classes run from the most general to the object's own, as in top, person,
  // organizationalPerson, user: the last, user, is the one wanted. An empty list gives an empty
  // name, which counts as no default.
  const std::vector<std::string> chain = classes->GetAllReadable();
  TSecurityDescriptor defaults;
  switch (ReadClassDefault(chain.empty() ? std::string() : chain.back(), defaults)) {
    case TClassDefaults::cdNone:
      ConsoleUi().MessageBox(Msg(rsTitleWarning), Msg(rsAceNoClassDefault), TMsgDlgType::mtWarning, mbOK);
      return;
    case TClassDefaults::cdUnreadable:
      // ReadClassDefault has already shown its message.
      return;
    case TClassDefaults::cdRead:
      break;
  }
  // Work goes on in a copy, which keeps the owner and group; descriptor_ is replaced only once the
  // new list is ordered.
  TSecurityDescriptor restored = descriptor_;
  // A default protected from inheritance (a group policy container's) is
  // restored protected: the server then adds none of the parent's entries.
  restored.flags = kRestoredControls | (defaults.flags & scDaclProtected);
  // All present entries go, inherited ones included. Each default entry is put in front of the
  // last, so A, B, C becomes C, B, A until OrderAcl sorts them, and a repeated one is taken once.
  restored.dacl.clear();
  for (const TSecAce& ace : defaults.dacl)
    if (!SecAclExists(restored.dacl, ace)) restored.dacl.insert(restored.dacl.begin(), ace);
  if (!OrderAcl(client_, distinguishedName_, defaultDN_, restored.dacl)) return;
  restored.modified |= sdiDacl;
  descriptor_ = std::move(restored);
  UpdateGridACL();
}

// A new object takes the default of its own class, the last of its
// classes, and of no class it derives from: `top` lets Authenticated Users
// read every property, a user's default does not.
TVisAdvancedSecurity::TClassDefaults TVisAdvancedSecurity::ReadClassDefault(const std::string& objectClass,
                                                                            TSecurityDescriptor& defaults) {
  TQuarnStorage* storage = ConsoleStorage();
  if (!storage || !storage->GetStorage() || objectClass.empty()) return TClassDefaults::cdNone;
  // Two steps: the class name leads to its schema object, whose defaultSecurityDescriptor is the
  // SDDL text. A miss at either step means no default.
  const std::string schemaDN = storage->GetSchemaObjectName("lDAPDisplayName", objectClass);
  const std::string sddl =
      schemaDN.empty() ? std::string() : storage->GetStorage()->Get(schemaDN, "defaultSecurityDescriptor", 0);
  if (sddl.empty()) return TClassDefaults::cdNone;
  // SDDL may name domain groups by alias, such as DA for Domain Admins; the domain's SID is needed
  // to turn these into full SIDs.
  if (defaults.FromText(sddl, RawSidToText(client_.DomainSid())) != TAceTextParse::tpSuccess) {
    ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
    return TClassDefaults::cdUnreadable;
  }
  return TClassDefaults::cdRead;
}

// A descriptor without a DACL is never written: the server would read it as
// a null DACL, which grants everyone every right.
bool TVisAdvancedSecurity::Writable() const {
  try {
    // The binary form is thrown away: the call is made to see whether it raises.
    descriptor_.ToBinary();
    return descriptor_.IsPresent(TSecAceScope::sasDacl);
  } catch (const EOSSecurity&) {
    return false;
  }
}

// Returns false when the user says No, the descriptor cannot be written, or the write is refused
// or raises. OK relies on this to stay open.
bool TVisAdvancedSecurity::Action_ApplyExecute() {
  if (!Ask(Msg(rsAceApplyChanges))) return false;
  if (!Writable()) {
    ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
    return false;
  }
  try {
    return WriteAndReadBack();
  } catch (const std::exception& error) {
    ShowErrorBox(Msg(rsTitleLdap), RaisedFailureText(client_, error.what()));
    return false;
  }
}

// The DACL shown was read when the property window opened, or at this
// dialog's last Apply: it is written back only over that same DACL, so that
// entries someone else changed meanwhile are not undone unseen. A DACL that
// already is the one shown (an Apply whose answer was lost went through) is
// not sent again.
bool TVisAdvancedSecurity::WriteAndReadBack() {
  const TChangedMeanwhile changed =
      DescriptorChangedMeanwhile(client_, distinguishedName_, snapshot_, descriptor_, sdiDacl);
  if (!MayWriteOver(changed, "nTSecurityDescriptor", distinguishedName_, client_)) return false;
  if (changed != TChangedMeanwhile::cmWritten &&
      !WriteSecurityDescriptor(client_, distinguishedName_, descriptor_, sdiDacl)) {
    ShowErrorBox(Msg(rsTitleLdap), LdapFailureText(client_));
    return false;
  }
  // The descriptor is read again because the server may compute inherited entries anew. A failed
  // read is reported, yet the result is still true, since the DACL is already on the server.
  switch (ReadSecurityDescriptor(client_, distinguishedName_, descriptor_, kReadParts)) {
    case TSdRead::sdrNotFound:
      ShowErrorBox(Msg(rsTitleLdap), client_.ResultString());
      break;
    case TSdRead::sdrInvalid:
      descriptor_.Clear();
      ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
      break;
    case TSdRead::sdrOk:
      break;
  }
  // Has to follow the read: this is what the next Apply compares the server's DACL with, and what
  // Cancel now goes back to. With the older snapshot, the next Apply would take this dialog's own
  // write for someone else's change.
  snapshot_ = descriptor_;
  UpdateGridACL();
  return true;
}

// The dialog closes once what it shows is written: an answer No to Apply's
// question, a refused write or a descriptor that cannot be written keeps
// it open with its edits, to be applied again or cancelled.
void TVisAdvancedSecurity::Action_OKExecute() {
  if (Pending() && !Action_ApplyExecute()) return;
  accept();
}

void TVisAdvancedSecurity::Action_CancelExecute() {
  if (Pending()) {
    if (!Ask(Msg(rsAceCancelChanges))) return;
    descriptor_ = snapshot_;
  }
  // Called on the base class by name: the override of reject comes back to this method and would
  // never end.
  QDialog::reject();
}

// Escape and the window's close button arrive here in Qt, so they too ask before dropping edits
// and put the snapshot back.
void TVisAdvancedSecurity::reject() {
  Action_CancelExecute();
}
