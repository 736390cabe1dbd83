#include "directory/permissions/accidental_deletion.h"

#include <string>

#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"

namespace quarn {

namespace {

const TGuid kNoObjectType{};

const RawSid& Everyone() {
  return KnownRawSid(TWellKnownSid::wksWorld);
}

bool ParsingError(TMessage message, std::string_view dn) {
  ShowErrorBox(Msg(rsTitleParsing), dn.empty() ? Msg(message) : FormatUtf8(Msg(message), dn));
  return false;
}

bool LdapError(const TLdapClient& client) {
  LdapErrorMessage(client, ConsoleLog());
  return false;
}

bool AddEveryoneDenyOrReport(TSecurityDescriptor& sd, TSecAccessMask mask, std::string_view dn) {
  return AddEveryoneDeny(sd, mask) || ParsingError(rsAceCreateFailure, dn);
}

// Makes sure the parent denies Everyone the deletion of its children,
// asking the user before its DACL is changed and written. A DACL that
// cannot be put in canonical order is not written: the new denial would
// stay after the allowances it is to override.
bool ProtectParent(TLdapClient& client, std::string_view dn, std::string_view baseDN) {
  const std::string parentDN = GetParentDN(dn);
  TSecurityDescriptor parent;
  switch (ReadSecurityDescriptor(client, parentDN, parent, sdiDacl)) {
    case TSdRead::sdrNotFound:
      return LdapError(client);
    case TSdRead::sdrInvalid:
      return ParsingError(rsAceParsing, {});
    case TSdRead::sdrOk:
      break;
  }
  if (FindEveryoneDeny(parent, kProtectParentMask) >= 0) return true;
  if (!Confirm(Msg(rsAcePaadParent))) return false;
  if (!AddEveryoneDenyOrReport(parent, kProtectParentMask, parentDN)) return false;
  if (!OrderAcl(client, parentDN, baseDN, parent.dacl)) return false;
  return WriteSecurityDescriptor(client, parentDN, parent, sdiDacl) || LdapError(client);
}

// The object's descriptor is for the caller to write: false when its DACL
// cannot be put in canonical order.
bool Protect(TLdapClient& client, std::string_view dn, std::string_view baseDN, TSecurityDescriptor& sd) {
  if (!ProtectParent(client, dn, baseDN) || !AddEveryoneDenyOrReport(sd, kProtectObjectMask, dn))
    return false;
  return OrderAcl(client, dn, baseDN, sd.dacl);
}

// Clears the two rights from the object's deny entry; an entry left with
// no rights goes at once, so it is never written back even when the
// ordering cannot read the ancestors.
bool Unprotect(TLdapClient& client, std::string_view dn, std::string_view baseDN, TSecurityDescriptor& sd) {
  const int index = FindEveryoneDeny(sd, kProtectObjectMask);
  if (index < 0) return ParsingError(rsAceNotFound, dn);
  TSecAce& ace = sd.dacl[static_cast<std::size_t>(index)];
  ace.mask &= ~kProtectObjectMask;
  sd.modified |= sdiDacl;
  if (AceIsUseless(ace)) sd.Delete(static_cast<std::size_t>(index), TSecAceScope::sasDacl);
  OrderAcl(client, dn, baseDN, sd.dacl);
  return true;
}

}  // namespace

int FindEveryoneDeny(const TSecurityDescriptor& sd, TSecAccessMask mask) {
  return SecDescFindAce(sd, TSecAceType::satAccessDenied, Everyone(), mask, &kNoObjectType, 0, nullptr);
}

bool AddEveryoneDeny(TSecurityDescriptor& sd, TSecAccessMask mask) {
  return SecDescAddOrUpdateAce(sd, kNoObjectType, Everyone(), TSecAceType::satAccessDenied, mask) != nullptr;
}

bool ProtectAgainstAccidentalDeletion(TLdapClient& client, std::string_view dn, std::string_view baseDN,
                                      TSecurityDescriptor& sd, bool protect) {
  return protect ? Protect(client, dn, baseDN, sd) : Unprotect(client, dn, baseDN, sd);
}

}  // namespace quarn
