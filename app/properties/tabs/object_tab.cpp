#include "app/properties/tabs/object_tab.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <exception>

#include "app/properties/tabs/pending_descriptor.h"
#include "app/properties/uvisproperties.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_time.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "directory/permissions/accidental_deletion.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "ui_object_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

// The descriptor parts the box reads and writes: the DACL alone, so the
// owner, group and SACL stay as the server keeps them.
constexpr TSecurityDescriptorInfos kDaclOnly = sdiDacl;

bool ParsingError(TMessage message, const std::string& dn = {}) {
  ShowErrorBox(Msg(rsTitleParsing), dn.empty() ? Msg(message) : FormatUtf8(Msg(message), dn));
  return false;
}

bool SameDN(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

TObjectTab::TObjectTab(TVisProperties& window)
    : QWidget(&window),
      ui_(std::make_unique<Ui::TObjectTab>()),
      window_(window),
      parentDN_(GetParentDN(window.DistinguishedName())) {
  ui_->setupUi(this);
  // The box is changed by the user only: the tab shows its state without
  // running the handler. A click on a partly checked box checks it.
  connect(ui_->CheckBox_obj_protect, &QCheckBox::clicked, this,
          [this] { CheckBox_obj_protectChange(ui_->CheckBox_obj_protect->checkState() == Qt::Checked); });
  connect(&window_, &TVisProperties::AttributeEdited, this, [this](const std::string& name) {
    if (SameAttributeName(name, "nTSecurityDescriptor")) ShowProtection();
  });
}

TObjectTab::~TObjectTab() = default;

TObjectTab* TObjectTab::InitPanelObject(TVisProperties& window) {
  auto* tab = new TObjectTab(window);
  window.ShowTab(*window.ui().Tab_Object, tab);
  tab->FillFields();
  tab->ReadParentProtection();
  tab->ShowProtection();
  return tab;
}

// Every value is the loaded one, in its readable form; times in local time.
void TObjectTab::FillFields() {
  const auto readable = [this](std::string_view name) {
    const TLdapAttribute* attribute = window_.Attributes().Find(name);
    return attribute ? attribute->GetReadable(0) : std::string();
  };
  const auto localTime = [&readable](std::string_view name) {
    const std::string utc = readable(name);
    return utc.empty() ? utc : IsoToTimeFormat(utc);
  };
  const auto show = [](QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
  };
  show(ui_->Edit_obj_cn, DNToCN(window_.DistinguishedName(), true));
  show(ui_->Edit_obj_objectClass, window_.GetAttributeIndex("objectClass", -1, ""));
  show(ui_->Edit_obj_objectGUID, readable("objectGUID"));
  show(ui_->Edit_obj_objectSid, readable("objectSid"));
  show(ui_->Edit_obj_whenCreated, localTime("whenCreated"));
  show(ui_->Edit_obj_whenChanged, localTime("whenChanged"));
  show(ui_->Edit_obj_uSNCreated, window_.GetAttributeIndex("uSNCreated", 0, ""));
  show(ui_->Edit_obj_uSNChanged, window_.GetAttributeIndex("uSNChanged", 0, ""));
}

// Without a descriptor of its own that decodes, the object shows as
// unprotected whatever its parent holds: the parent is not read.
void TObjectTab::ReadParentProtection() {
  TSecurityDescriptor own;
  if (IsDomainHead() || !ReadPendingDescriptor(window_, own)) return;
  TSecurityDescriptor parent;
  switch (ReadSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly)) {
    case TSdRead::sdrNotFound:
      parentDenies_.reset();
      ShowErrorBox(Msg(rsTitleLdap), window_.Ldap().ResultString());
      return;
    case TSdRead::sdrInvalid:  // holds no entry
    case TSdRead::sdrOk:
      parentDenies_ = FindEveryoneDeny(parent, kProtectParentMask) >= 0;
      return;
  }
}

// An object that denies its own deletion never shows as unprotected:
// without its parent's entry it can still be deleted through the parent,
// which the partly checked box and its note say.
void TObjectTab::ShowProtection() {
  TSecurityDescriptor own;
  const bool objectDenies =
      ReadPendingDescriptor(window_, own) && FindEveryoneDeny(own, kProtectObjectMask) >= 0;
  Qt::CheckState state = Qt::Unchecked;
  if (objectDenies)
    state = IsDomainHead() || parentDenies_.value_or(false) ? Qt::Checked : Qt::PartiallyChecked;
  QCheckBox& box = *ui_->CheckBox_obj_protect;
  const QSignalBlocker quiet(box);
  box.setTristate(state == Qt::PartiallyChecked);
  box.setCheckState(state);
  ui_->Label_obj_protectNote->setText(
      QString::fromStdString(Msg(parentDenies_.has_value() ? rsProtectParentOpen : rsProtectParentUnknown)));
  ui_->Label_obj_protectNote->setVisible(state == Qt::PartiallyChecked);
}

bool TObjectTab::IsDomainHead() const {
  return SameDN(window_.DistinguishedName(), window_.Ldap().DefaultDN(window_.DefaultDN()));
}

void TObjectTab::CheckBox_obj_protectChange(bool checked) {
  if (window_.Loading()) return;
  try {
    ChangeProtection(checked);
  } catch (const std::exception& error) {
    ShowErrorBox(Msg(rsTitleParsing), error.what());
  }
}

// The object's entry becomes a pending change of the window; the parent is
// read first, so that a parent that cannot be read leaves nothing changed.
// Whatever happens, the box then shows what is pending and what the parent
// holds.
void TObjectTab::ChangeProtection(bool protect) {
  const auto show = qScopeGuard([this] { ShowProtection(); });
  TSecurityDescriptor sd;
  if (!StillInPlace() || !PendingDescriptor(window_, sd) || !EditEntry(protect, sd)) return;
  TSecurityDescriptor parent;
  const bool head = IsDomainHead();
  const TSdRead parentRead =
      head ? TSdRead::sdrOk : ReadSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly);
  if (parentRead == TSdRead::sdrNotFound || !CommitDescriptor(window_, sd) || head) return;
  parentDenies_ = FindEveryoneDeny(parent, kProtectParentMask) >= 0;
  if (parentRead == TSdRead::sdrInvalid) {
    ParsingError(rsAceParsing);
    return;
  }
  ProtectParent(parent);
}

// An object moved or renamed since the window read it has another parent:
// the entry above the window's DN is some other object's, and denying
// there the deletion of children would lock that object's children. So is
// an object found at that DN with another GUID.
bool TObjectTab::StillInPlace() const {
  TLdapClient& client = window_.Ldap();
  const std::string& dn = window_.DistinguishedName();
  const TLdapResult* now = client.SearchObject(dn, "", std::vector<std::string>{"objectGUID"});
  const TLdapAttribute* guid = now ? now->Find("objectGUID") : nullptr;
  const std::string loaded = window_.GetAttributeIndex("objectGUID", 0, "");
  if (guid && guid->Count() > 0 && guid->Values()[0] == loaded) return true;
  const bool moved = now || client.ResultError() == leNoSuchObject;
  ShowErrorBox(Msg(rsTitleLdap), moved ? FormatUtf8(Msg(rsMovedMeanwhile), dn) : LdapFailureText(client));
  return false;
}

// The entry added, or its rights cleared (an entry left without rights
// goes when the DACL is ordered).
bool TObjectTab::EditEntry(bool protect, TSecurityDescriptor& sd) const {
  const std::string& dn = window_.DistinguishedName();
  if (protect) return AddEveryoneDeny(sd, kProtectObjectMask) || ParsingError(rsAceCreateFailure, dn);
  const int index = FindEveryoneDeny(sd, kProtectObjectMask);
  if (index < 0) return ParsingError(rsAceNotFound, dn);
  sd.dacl[static_cast<std::size_t>(index)].mask &= ~kProtectObjectMask;
  sd.modified |= sdiDacl;
  return true;
}

// Unprotecting asks too: the parent's entry is only ever added. The answer
// may take a while: the parent's DACL is read again after it, so that the
// entry joins what the parent holds then, and entries someone else gave it
// meanwhile stay.
void TObjectTab::ProtectParent(const TSecurityDescriptor& asked) {
  if (FindEveryoneDeny(asked, kProtectParentMask) >= 0 || !Confirm(Msg(rsAcePaadParent))) return;
  TSecurityDescriptor parent;
  switch (ReadSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly)) {
    case TSdRead::sdrOk:
      break;
    case TSdRead::sdrNotFound:
      ShowErrorBox(Msg(rsTitleLdap), window_.Ldap().ResultString());
      return;
    case TSdRead::sdrInvalid:
      ParsingError(rsAceParsing);
      return;
  }
  parentDenies_ = FindEveryoneDeny(parent, kProtectParentMask) >= 0;
  if (*parentDenies_) return;
  if (!AddEveryoneDeny(parent, kProtectParentMask)) {
    ParsingError(rsAceCreateFailure, window_.DistinguishedName());
    return;
  }
  // Out of canonical order, the new denial would be weighed after the
  // allowances it is to override: it is not written (the box said why).
  if (!OrderAcl(window_.Ldap(), parentDN_, window_.DefaultDN(), parent.dacl)) return;
  if (!WriteSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly)) {
    ShowErrorBox(Msg(rsTitleLdap), window_.Ldap().ResultString());
    return;
  }
  parentDenies_ = true;
}
