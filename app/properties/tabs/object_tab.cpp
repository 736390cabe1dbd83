#include "app/properties/tabs/object_tab.h"

#include <QSignalBlocker>
#include <exception>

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
  connect(ui_->CheckBox_obj_protect, &QCheckBox::toggled, this, &TObjectTab::CheckBox_obj_protectChange);
}

TObjectTab::~TObjectTab() = default;

TObjectTab* TObjectTab::InitPanelObject(TVisProperties& window) {
  auto* tab = new TObjectTab(window);
  window.ShowTab(*window.ui().Tab_Object, tab);
  tab->FillFields();
  tab->ui_->CheckBox_obj_protect->setChecked(tab->LoadedProtection());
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

// Protected when the object denies Everyone its deletion and, below the
// domain head, its parent denies Everyone the deletion of children.
bool TObjectTab::LoadedProtection() const {
  TSecurityDescriptor own;
  const std::string binary = window_.GetAttributeIndex("nTSecurityDescriptor", 0, "");
  if (binary.empty() || !own.FromBinary(binary)) return false;
  const bool objectDenies = FindEveryoneDeny(own, kProtectObjectMask) >= 0;
  if (IsDomainHead()) return objectDenies;
  TSecurityDescriptor parent;
  const TSdRead read = ReadSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly);
  if (read == TSdRead::sdrNotFound) {
    ShowErrorBox(Msg(rsTitleLdap), window_.Ldap().ResultString());
    return false;
  }
  return read == TSdRead::sdrOk && objectDenies && FindEveryoneDeny(parent, kProtectParentMask) >= 0;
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
void TObjectTab::ChangeProtection(bool protect) {
  if (!StillInPlace()) {
    PutBoxBack(!protect);
    return;
  }
  TSecurityDescriptor sd;
  if (!EditDescriptor(protect, sd)) return;
  TSecurityDescriptor parent;
  const bool head = IsDomainHead();
  const TSdRead parentRead =
      head ? TSdRead::sdrOk : ReadSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly);
  if (parentRead == TSdRead::sdrNotFound) {
    PutBoxBack(!protect);
    return;
  }
  TLdapAttribute attribute("nTSecurityDescriptor");
  attribute.Add(sd.ToBinary());
  window_.Commit(atNTSecurityDescriptor, &attribute);
  if (head) return;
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

// The object's current descriptor (pending, else loaded) with its entry
// added or emptied (an emptied entry stays until the DACL is ordered).
bool TObjectTab::EditDescriptor(bool protect, TSecurityDescriptor& sd) const {
  const TLdapAttribute* current = window_.Diff().Get(&window_.Attributes(), atNTSecurityDescriptor);
  if (!current || current->Count() == 0 || !sd.FromBinary(current->Values()[0]))
    return ParsingError(rsAceParsing);
  const std::string& dn = window_.DistinguishedName();
  if (protect) {
    if (!AddEveryoneDeny(sd, kProtectObjectMask)) return ParsingError(rsAceCreateFailure, dn);
  } else {
    const int index = FindEveryoneDeny(sd, kProtectObjectMask);
    if (index < 0) return ParsingError(rsAceNotFound, dn);
    sd.dacl[static_cast<std::size_t>(index)].mask &= ~kProtectObjectMask;
    sd.modified |= sdiDacl;
  }
  OrderAcl(window_.Ldap(), dn, window_.DefaultDN(), sd.dacl);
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
  if (FindEveryoneDeny(parent, kProtectParentMask) >= 0) return;
  if (!AddEveryoneDeny(parent, kProtectParentMask)) {
    ParsingError(rsAceCreateFailure, window_.DistinguishedName());
    return;
  }
  OrderAcl(window_.Ldap(), parentDN_, window_.DefaultDN(), parent.dacl);
  if (!WriteSecurityDescriptor(window_.Ldap(), parentDN_, parent, kDaclOnly))
    ShowErrorBox(Msg(rsTitleLdap), window_.Ldap().ResultString());
}

void TObjectTab::PutBoxBack(bool checked) {
  const QSignalBlocker quiet(ui_->CheckBox_obj_protect);
  ui_->CheckBox_obj_protect->setChecked(checked);
}
