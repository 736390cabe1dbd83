/*
 * Collects a computer's name and, if wanted, a user or group to join it, then adds the account and
 * grants that trustee its rights. Next builds the attributes and a starting password, has the base
 * class add the entry, and then edits the new entry's security descriptor. joinSid_ carries the
 * picked SID to that last step, which is skipped while it is empty. The descriptor can be read
 * only once the entry exists, so a failed grant leaves the account in place and pressing Next
 * again resumes from the grant.
 */
#include "app/newobject/ufrmnewcomputer.h"

#include <QPushButton>
#include <array>
#include <cctype>
#include <string_view>

#include "app/dialogs/uOmniselect.h"
#include "app/widgets/guarded_slot.h"
#include "directory/base/spiutf8.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "directory/net/openssl_lib.h"
#include "directory/permissions/acl_order.h"
#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"
#include "directory/values/ldap_attribute_flags.h"
#include "ui_ufrmnewcomputer.h"
#include "ui_uvisnewobject.h"

using namespace quarn;

namespace {

constexpr int kComputerImage = 17;  // the console's computer image
constexpr std::size_t kPasswordLength = 16;

// The entries that let the chosen trustee join the computer to the domain.
struct TJoinAce {
  TSecAceType type;
  TSecAccessMask mask;
  TAdsKnownAttribute objectType;
  TAdsKnownAttribute inheritedObjectType;
};

// The first row is a plain allow entry. Each of the others is an object entry whose right covers
// just the attribute or property set it names. kaNull leaves a GUID field empty.
constexpr TJoinAce kJoinAces[] = {
    {TSecAceType::satAccessAllowed, 0x301D4, TAdsKnownAttribute::kaNull, TAdsKnownAttribute::kaNull},
    {TSecAceType::satObjectAccessAllowed, samWriteProp, TAdsKnownAttribute::kaUserAccountRestrictions,
     TAdsKnownAttribute::kaNull},
    {TSecAceType::satObjectAccessAllowed, samSelfWrite, TAdsKnownAttribute::kaDnsHostName,
     TAdsKnownAttribute::kaNull},
    {TSecAceType::satObjectAccessAllowed, samSelfWrite, TAdsKnownAttribute::kaServicePrincipalName,
     TAdsKnownAttribute::kaNull},
    {TSecAceType::satObjectAccessAllowed, samWriteProp, TAdsKnownAttribute::kaSamAccountName,
     TAdsKnownAttribute::kaComputer},
    {TSecAceType::satObjectAccessAllowed, samWriteProp, TAdsKnownAttribute::kaUserLogon,
     TAdsKnownAttribute::kaComputer},
    {TSecAceType::satObjectAccessAllowed, samWriteProp, TAdsKnownAttribute::kaDescription,
     TAdsKnownAttribute::kaComputer},
    {TSecAceType::satObjectAccessAllowed, samWriteProp, TAdsKnownAttribute::kaDisplayName,
     TAdsKnownAttribute::kaComputer},
};

// kaNull has no identifier to look up, so it gives a zeroed GUID.
TGuid GuidOf(TAdsKnownAttribute member) {
  return member == TAdsKnownAttribute::kaNull ? TGuid{} : KnownAttributeUuid(member);
}

// Holds 66 characters, without the look-alikes I, O, l, 0 and 1. Each class that HasEveryClass
// asks for must keep a character here, or RandomPassword would never end.
constexpr std::string_view kPasswordAlphabet =
    "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!#%+-=?@_";

bool HasEveryClass(std::string_view password) {
  bool upper = false, lower = false, digit = false, other = false;
  for (char c : password) {
    upper |= c >= 'A' && c <= 'Z';
    lower |= c >= 'a' && c <= 'z';
    digit |= c >= '0' && c <= '9';
    other |= !std::isalnum(static_cast<unsigned char>(c));
  }
  return upper && lower && digit && other;
}

}  // namespace

TFrmNewComputer::TFrmNewComputer(TVisNewObject& host)
    : TFrmNewObject(host, rsNewObjectTitleComputer, kComputerImage),
      ui_(std::make_unique<Ui::TFrmNewComputer>()) {
  ui_->setupUi(this);
  UseSinglePage();
  // Each change of the name overwrites the second field, so text typed there by hand lasts only
  // until the name changes again. A name of " pc-7 " gives "PC-7".
  connect(ui_->Edit_ComputerName, &QLineEdit::textChanged, this,
          [this](const QString& text) { ui_->Edit_ComputerName2000->setText(AsciiUpper(text.trimmed())); });
  connect(ui_->BitBtn_ChangeUserOrGroup, &QPushButton::clicked, this,
          GuardedSlot(this, &TFrmNewComputer::BitBtn_ChangeUserOrGroupClick, Msg(rsTitleLdap)));
  // The trustee can still be changed once the entry is made, so a failed grant can be retried with
  // another one.
  KeepAfterAdd({ui_->Edit_UserOrGroup, ui_->BitBtn_ChangeUserOrGroup});
  UpdateOnChange({ui_->Edit_ComputerName, ui_->Edit_ComputerName2000});
  connect(Action_Next, &QAction::triggered, this,
          GuardedSlot(this, &TFrmNewComputer::Action_NextExecute, Msg(rsTitleLdap)));
  // No field has changed yet, so the buttons get their first state here.
  UpdateActions();
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TFrmNewComputer::~TFrmNewComputer() = default;

void TFrmNewComputer::UpdateActions() {
  const bool enabled = IsName(ui_->Edit_ComputerName->text()) && IsName(ui_->Edit_ComputerName2000->text());
  Action_Next->setEnabled(enabled);
  // The Enter key goes on only when both names are filled in; until then it cancels.
  Host().ui().Btn_Next->setDefault(enabled);
  Host().ui().Btn_Cancel->setDefault(!enabled);
}

void TFrmNewComputer::BitBtn_ChangeUserOrGroupClick() {
  TVisOmniselect picker(&Host(), Ldap(), {"user", "group"}, Host().BaseDN, false);
  picker.setWindowTitle(QString::fromStdString(Msg(rsTitleSelectOwner)));
  if (picker.exec() != QDialog::Accepted) return;
  const std::vector<std::string> chosen = picker.GetSelectedObjects();
  if (chosen.empty()) return;
  const TLdapAttribute* sid = Ldap().SearchObject(chosen.front(), "", "objectSid");
  if (!sid || sid->Count() == 0) {
    NothingReturnedMessage(Ldap(), "objectSid", chosen.front());
    return;
  }
  // Stored only after the SID was read: a cancelled picker or a failed search keeps the earlier
  // choice, and the SID and the text shown stay in step.
  joinSid_ = sid->Values().front();
  ui_->Edit_UserOrGroup->setText(QString::fromStdString(chosen.front()));
}

std::string TFrmNewComputer::RandomPassword() {
  const TOpenSslApi* ssl = OpenSsl();
  if (!ssl || !ssl->RAND_bytes) return {};
  std::string password;
  // A candidate is kept when it has 16 characters and all four classes. Otherwise the next round
  // starts from nothing, since patching in a missing class would make the characters less random.
  while (password.size() < kPasswordLength || !HasEveryClass(password)) {
    if (password.size() >= kPasswordLength) WipeString(password);
    password.clear();
    std::array<unsigned char, 64> random{};
    if (ssl->RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return {};
    // Bytes beyond the largest multiple of the alphabet's size are dropped,
    // so that every character is equally likely.
    const unsigned limit = 256 - 256 % kPasswordAlphabet.size();
    // 256 % 66 is 58, so the limit is 198: bytes 0 to 197 cover the alphabet exactly three times,
    // and 198 to 255 are skipped.
    for (unsigned char byte : random)
      if (byte < limit && password.size() < kPasswordLength)
        password += kPasswordAlphabet[byte % kPasswordAlphabet.size()];
    WipeBytes(random.data(), random.size());
  }
  return password;
}

void TFrmNewComputer::Action_NextExecute() {
  TLdapAttributeList attributes;
  TLdapAttribute& classes = attributes.Add("objectClass");
  for (const char* name : {"top", "person", "organizationalPerson", "user", "computer"}) classes.Add(name);
  // Blanks at the ends are no part of the account's name, nor of the
  // password made from it.
  const QString account = ui_->Edit_ComputerName2000->text().trimmed();
  // The account name of a computer ends in a dollar sign: "PC-7" is stored as "PC-7$". The
  // password below is made without the sign.
  if (!account.isEmpty()) attributes.Add("sAMAccountName", Utf8(account) + "$");
  attributes.SetUserAccountControl(TUserAccountControls{uacPasswordNotRequired, uacWorkstationTrusted});
  // With the box checked the password is the account name in lower case, "pc-7" for "PC-7". An
  // empty result, as when the generator fails, stops here before anything is added.
  std::string text = ui_->CheckBox_AssignComputer->isChecked() ? Utf8(AsciiLower(account)) : RandomPassword();
  if (text.empty()) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsNoRandomPassword));
    return;
  }
  SpiUtf8 password(text);
  WipeString(text);
  attributes.AddUnicodePwd(password);
  std::string dn = NewDN("CN", ui_->Edit_ComputerName->text());
  // On a retry after the entry was made, this returns true at once with dn set to that entry, so
  // only the grant is repeated.
  if (!AddEntry(dn, attributes)) return;
  if (!joinSid_.empty() && !GrantJoin(dn)) return;
  Finish();
}

bool TFrmNewComputer::GrantJoin(const std::string& dn) {
  TSecurityDescriptor sd;
  if (!ReadDescriptor(dn, sd)) return false;
  // An entry already there (an earlier write whose answer was lost) is not
  // added again.
  for (const TJoinAce& join : kJoinAces) {
    const TGuid objectType = GuidOf(join.objectType);
    const TGuid inheritedObjectType = GuidOf(join.inheritedObjectType);
    if (SecDescFindAce(sd, join.type, joinSid_, join.mask, &objectType, 0, &inheritedObjectType) >= 0)
      continue;
    // The call takes no inherited type, so that field is filled in on the entry it returns.
    TSecAce* ace = SecDescAddAce(sd, objectType, joinSid_, join.type, join.mask);
    if (ace) ace->inh = inheritedObjectType;
  }
  // Written out of canonical order, an entry would be weighed after those it
  // should come before.
  return OrderAcl(Ldap(), dn, Host().BaseDN, sd.dacl) && WriteDescriptor(dn, sd);
}
