#include "app/properties/tabs/pending_descriptor.h"

#include "app/properties/uvisproperties.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/security/security_descriptor.h"

using namespace quarn;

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
  OrderAcl(window.Ldap(), window.DistinguishedName(), window.DefaultDN(), descriptor.dacl);
  TLdapAttribute attribute(AttributeTypeName(atNTSecurityDescriptor));
  try {
    attribute.Add(descriptor.ToBinary());
  } catch (const EOSSecurity&) {
    ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
    return false;
  }
  window.Commit(atNTSecurityDescriptor, &attribute);
  return true;
}
