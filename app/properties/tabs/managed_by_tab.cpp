#include "app/properties/tabs/managed_by_tab.h"

#include <QDialog>
#include <algorithm>

#include "app/dialogs/uOmniselect.h"
#include "app/properties/tab_fields.h"
#include "app/properties/tabs/membership_rows.h"
#include "app/properties/tabs/pending_descriptor.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/unifybuttons.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "directory/permissions/acl_order.h"
#include "directory/security/security_descriptor.h"
#include "ui_managed_by_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

const std::vector<std::string> kManagerClasses = {"user", "group", "contact"};
const std::vector<std::string> kManagerAttributes = {
    "name", "distinguishedName", "physicalDeliveryOfficeName", "streetAddress", "l",        "st",
    "co",   "telephoneNumber",   "facsimileTelephoneNumber",   "objectClass",   "objectSid"};
constexpr std::string_view kSecurityDescriptor = "nTSecurityDescriptor";

// The schema GUID of the member attribute: the object type of the right.
const TGuid& MemberAttribute() {
  static const TGuid guid = [] {
    TGuid parsed;
    ShortToUuid("bf9679c0-0de6-11d0-a285-00aa003049e2", parsed);
    return parsed;
  }();
  return guid;
}

// An explicit entry allowing the manager to write member on this object
// itself: one that only the object's children inherit (an inherited object
// type, or inherit-only) delegates another right.
bool GivesRight(const TSecAce& ace, const RawSid& sid) {
  return ace.type == TSecAceType::satObjectAccessAllowed && ace.sid == sid &&
         (ace.mask & samWriteProp) != 0 && ace.obj == MemberAttribute() && ace.inh.IsNull() &&
         (ace.flags & safInheritOnly) == 0 && !AceIsInherited(ace);
}

// A trustee without a SID (a contact) holds no entry.
bool HoldsRight(const TSecurityDescriptor& descriptor, const RawSid& sid) {
  return !sid.empty() && std::any_of(descriptor.dacl.begin(), descriptor.dacl.end(),
                                     [&sid](const TSecAce& ace) { return GivesRight(ace, sid); });
}

// Takes the right out of every entry that gives it: an entry that gives
// nothing else goes, any other keeps its other rights. False when none gave it.
bool WithdrawRight(TSecurityDescriptor& descriptor, const RawSid& sid) {
  bool withdrawn = false;
  for (std::size_t i = descriptor.dacl.size(); i-- > 0;) {
    TSecAce& ace = descriptor.dacl[i];
    if (!GivesRight(ace, sid)) continue;
    withdrawn = true;
    if (ace.mask == samWriteProp) {
      descriptor.Delete(i, TSecAceScope::sasDacl);
    } else {
      ace.mask &= ~samWriteProp;
      descriptor.modified |= sdiDacl;
    }
  }
  return withdrawn;
}

bool Decode(const std::string* binary, TSecurityDescriptor& descriptor) {
  return binary && descriptor.FromBinary(*binary);
}

QString Shown(const TLdapAttributeList& attributes, std::string_view name) {
  return QString::fromStdString(attributes.GetByName(name));
}

}  // namespace

TManagedByTab::TManagedByTab(TVisProperties& window)
    : QWidget(&window),
      RunPicker(membership::ExecPicker),
      ui_(std::make_unique<Ui::TManagedByTab>()),
      window_(window) {
  ui_->setupUi(this);
  LinkButtonToAction(*ui_->Btn_man_modify, *ui_->Action_ManagedByChange);
  LinkButtonToAction(*ui_->Btn_man_properties, *ui_->Action_ManagedByProperties);
  LinkButtonToAction(*ui_->Btn_man_clear, *ui_->Action_ManagedByClear);
  LinkButtonToAction(*ui_->CheckBox_man, *ui_->Action_ManagedByCheckBox);
  UnifyButtonsWidth({ui_->Btn_man_modify, ui_->Btn_man_properties, ui_->Btn_man_clear});
  connect(ui_->Action_ManagedByChange, &QAction::triggered, this,
          GuardedSlot(this, &TManagedByTab::Action_ManagedByChangeExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_ManagedByProperties, &QAction::triggered, this,
          &TManagedByTab::Action_ManagedByPropertiesExecute);
  connect(ui_->Action_ManagedByClear, &QAction::triggered, this,
          GuardedSlot(this, &TManagedByTab::Action_ManagedByClearExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_ManagedByCheckBox, &QAction::triggered, this,
          GuardedSlot(this, &TManagedByTab::Action_ManagedByCheckBoxExecute, Msg(rsTitleLdap)));
  connect(&window_, &TVisProperties::AttributeEdited, this,
          GuardedSlot(this, &TManagedByTab::ShowEditedManager, Msg(rsTitleLdap)));
  FillLoaded();
  Action_ManagedByUpdate();
}

TManagedByTab::~TManagedByTab() = default;

TManagedByTab* TManagedByTab::InitPanelManagedBy(TVisProperties& window) {
  auto* tab = new TManagedByTab(window);
  window.ShowTab(*window.ui().Tab_ManagedBy, tab);
  return tab;
}

// A managing object that cannot be read leaves the tab empty; the window
// stays open.
void TManagedByTab::FillLoaded() {
  const std::string dn = window_.GetAttributeIndex("managedBy", 0, "");
  if (dn.empty() || !ReadManager(dn, manager_)) return;
  ShowManager();
  TSecurityDescriptor descriptor;
  if (!PendingDescriptor(window_, descriptor)) return;
  ui_->CheckBox_man->setChecked(HoldsRight(descriptor, ManagerSid()));
}

bool TManagedByTab::ReadManager(const std::string& dn, TLdapAttributeList& attributes) const {
  const TLdapResult* entry = window_.Ldap().SearchObject(dn, "", kManagerAttributes);
  if (!entry) {
    ShowErrorBox(Msg(rsTitleLdap), NothingReturnedReason(window_.Ldap(), "object", dn));
    return false;
  }
  attributes = entry->Attributes;
  return true;
}

void TManagedByTab::ShowManager() {
  const std::string dn = manager_.GetByName("distinguishedName");
  ui_->Edit_man_managedBy->setText(QString::fromStdString(DNToCN(dn, true)));
  ui_->Edit_man_managedBy->setCursorPosition(0);  // the path from its domain on
  ui_->Edit_man_physicalDeliveryOfficeName->setText(Shown(manager_, "physicalDeliveryOfficeName"));
  ui_->Memo_man_streetAddress->setPlainText(Shown(manager_, "streetAddress").replace("\r\n", "\n"));
  ui_->Edit_man_l->setText(Shown(manager_, "l"));
  ui_->Edit_man_st->setText(Shown(manager_, "st"));
  ui_->Edit_man_co->setText(Shown(manager_, "co"));
  ui_->Edit_man_telephoneNumber->setText(Shown(manager_, "telephoneNumber"));
  ui_->Edit_man_facsimileTelephoneNumber->setText(Shown(manager_, "facsimileTelephoneNumber"));
  Action_ManagedByUpdate();
}

RawSid TManagedByTab::ManagerSid() const {
  const TLdapAttribute* sid = manager_.Find("objectSid");
  return sid && sid->Count() > 0 ? sid->Values().front() : RawSid();
}

// Granting a right the manager already holds adds no second entry.
bool TManagedByTab::SetRight(bool grant, const RawSid& sid, bool reportMissing) {
  TSecurityDescriptor descriptor;
  if (!PendingDescriptor(window_, descriptor)) return false;
  if (grant && !HoldsRight(descriptor, sid) &&
      (sid.empty() || !SecDescAddAce(descriptor, MemberAttribute(), sid, TSecAceType::satObjectAccessAllowed,
                                     samWriteProp))) {
    ShowErrorBox(Msg(rsTitleParsing), FormatPercent(Msg(rsAceCreateFailure), {window_.DistinguishedName()}));
    return false;
  }
  if (!grant && !WithdrawRight(descriptor, sid)) {
    if (reportMissing)
      ShowErrorBox(Msg(rsTitleNotFound), FormatPercent(Msg(rsAceNotFound), {RawSidToText(sid)}));
    return false;
  }
  return CommitDescriptor(window_, descriptor);
}

void TManagedByTab::ClearManager() {
  manager_.Clear();
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->clear();
  ui_->Memo_man_streetAddress->clear();
}

void TManagedByTab::Clear() {
  const RawSid sid = ManagerSid();
  ClearManager();
  CommitText(window_, "managedBy", "");
  if (ui_->CheckBox_man->isChecked()) {
    ui_->CheckBox_man->setChecked(false);
    SetRight(false, sid, false);
  }
  Action_ManagedByUpdate();
}

// The chosen object is read before anything changes: one that cannot be
// read leaves the tab, the window and its pending changes as they were.
void TManagedByTab::Action_ManagedByChangeExecute() {
  TVisOmniselect picker(&window_, window_.Ldap(), kManagerClasses, window_.DefaultDN(), false,
                        membership::NoneOfFilter({window_.DistinguishedName()}));
  picker.setWindowTitle(QString::fromStdString(Msg(rsTitleSelectNewManager)));
  if (RunPicker(picker) != QDialog::Accepted) return;
  const std::vector<std::string> chosen = picker.GetSelectedObjects();
  TLdapAttributeList attributes;
  if (chosen.empty() || !ReadManager(chosen.front(), attributes)) return;
  if (!ui_->Edit_man_managedBy->text().isEmpty()) Clear();
  CommitText(window_, "managedBy", chosen.front());
  manager_ = std::move(attributes);
  ShowManager();
  // The loaded manager again gets the box it was loaded with; another one
  // starts without the right. Either way no entry is only not there.
  TSecurityDescriptor loaded;
  const std::string loadedBinary = window_.GetAttributeIndex(kSecurityDescriptor, 0, "");
  const bool grant = chosen.front() == window_.GetAttributeIndex("managedBy", 0, "") &&
                     Decode(&loadedBinary, loaded) && HoldsRight(loaded, ManagerSid());
  ui_->CheckBox_man->setChecked(grant);
  if (!SetRight(grant, ManagerSid(), false)) ShowPendingRight(false);
}

void TManagedByTab::ShowEditedManager(const std::string& name) {
  if (SameAttributeName(name, kSecurityDescriptor)) ShowPendingRight(ui_->CheckBox_man->isChecked());
  if (!SameAttributeName(name, "managedBy")) return;
  const std::string dn = window_.CurrentValue(name);
  if (dn == manager_.GetByName("distinguishedName")) return;
  ClearManager();
  if (!dn.empty() && ReadManager(dn, manager_)) ShowManager();
  ShowPendingRight(false);
  Action_ManagedByUpdate();
}

void TManagedByTab::Action_ManagedByPropertiesExecute() {
  const TLdapAttribute* managedBy = window_.Diff().Get(&window_.Attributes(), "managedBy");
  if (!managedBy || managedBy->Count() == 0 || !window_.PropertiesList()) return;
  window_.PropertiesList()->Open(manager_.GetByName("name"), managedBy->Values().front());
}

void TManagedByTab::Action_ManagedByClearExecute() {
  Clear();
}

// A right that could not be given or taken (a connection lost while the
// entries are ordered among them) leaves the box as the pending descriptor
// has it, so that it never shows a change that Apply would not write.
void TManagedByTab::Action_ManagedByCheckBoxExecute() {
  if (window_.Loading()) return;
  const bool wanted = ui_->CheckBox_man->isChecked();
  bool done = false;
  try {
    done = SetRight(wanted, ManagerSid(), true);
  } catch (const std::exception&) {
    ShowPendingRight(!wanted);
    throw;
  }
  if (!done) ShowPendingRight(!wanted);
}

// The box says whether the pending descriptor gives the manager the right;
// as otherwise when that descriptor cannot be read.
void TManagedByTab::ShowPendingRight(bool otherwise) {
  TSecurityDescriptor descriptor;
  ui_->CheckBox_man->setChecked(
      ReadPendingDescriptor(window_, descriptor) ? HoldsRight(descriptor, ManagerSid()) : otherwise);
}

void TManagedByTab::Action_ManagedByUpdate() {
  const bool shown = !ui_->Edit_man_managedBy->text().isEmpty();
  for (QAction* action :
       {ui_->Action_ManagedByProperties, ui_->Action_ManagedByClear, ui_->Action_ManagedByCheckBox})
    action->setEnabled(shown);
}
