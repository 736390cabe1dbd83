#include "app/properties/tabs/pending_descriptor.h"

#include "app/properties/uvisproperties.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/sec_acl_helper.h"
#include "directory/security/security_descriptor.h"

using namespace quarn;

namespace {

constexpr std::string_view kSecurityDescriptor = "nTSecurityDescriptor";

// The descriptor encoded as the pending value; false after a "Parsing
// error" box when it cannot be encoded.
bool Encode(const TSecurityDescriptor& descriptor, TLdapAttribute& attribute) {
  try {
    attribute.Add(descriptor.ToBinary());
  } catch (const EOSSecurity&) {
    ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
    return false;
  }
  return true;
}

// The pending descriptor's change of the loaded one made again on `written`
// and put in canonical order; false when one of the three does not decode
// (nothing said) or the result cannot be put in order (said in a box).
bool RebuildOn(TVisProperties& window, const std::string& written, TSecurityDescriptor& rebuilt) {
  TSecurityDescriptor loaded;
  TSecurityDescriptor pending;
  if (!loaded.FromBinary(window.GetAttributeIndex(kSecurityDescriptor, 0, "")) ||
      !ReadPendingDescriptor(window, pending) || !rebuilt.FromBinary(written))
    return false;
  RedoDaclChange(loaded.dacl, pending.dacl, rebuilt.dacl);
  return OrderAcl(window.Ldap(), window.DistinguishedName(), window.DefaultDN(), rebuilt.dacl);
}

}  // namespace

bool ReadPendingDescriptor(TVisProperties& window, TSecurityDescriptor& descriptor) {
  const TLdapAttribute* current = window.Diff().Get(&window.Attributes(), atNTSecurityDescriptor);
  return current && current->Count() > 0 && descriptor.FromBinary(current->Values().front());
}

bool PendingDescriptor(TVisProperties& window, TSecurityDescriptor& descriptor) {
  if (ReadPendingDescriptor(window, descriptor)) return true;
  ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
  return false;
}

bool CommitDescriptor(TVisProperties& window, TSecurityDescriptor& descriptor) {
  if (!OrderAcl(window.Ldap(), window.DistinguishedName(), window.DefaultDN(), descriptor.dacl)) return false;
  TLdapAttribute attribute(AttributeTypeName(atNTSecurityDescriptor));
  if (!Encode(descriptor, attribute)) return false;
  window.Commit(atNTSecurityDescriptor, &attribute);
  return true;
}

void TakeWrittenDescriptor(TVisProperties& window, const std::string& written) {
  if (window.GetAttributeIndex(kSecurityDescriptor, 0, "") == written) return;
  if (window.Diff().Get(nullptr, atNTSecurityDescriptor)) {
    TSecurityDescriptor rebuilt;
    TLdapAttribute attribute(AttributeTypeName(atNTSecurityDescriptor));
    if (!RebuildOn(window, written, rebuilt) || !Encode(rebuilt, attribute)) return;
    window.UpdateAttribute(kSecurityDescriptor, {written});
    window.Commit(atNTSecurityDescriptor, &attribute);
  } else {
    window.UpdateAttribute(kSecurityDescriptor, {written});
  }
  emit window.AttributeEdited(std::string(kSecurityDescriptor));
}
