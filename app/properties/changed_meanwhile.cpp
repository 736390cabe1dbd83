#include "app/properties/changed_meanwhile.h"

#include <algorithm>

#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/security_descriptor_ldap.h"

using namespace quarn;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// No parts named: the server's default, the whole descriptor. A list is
// compared with its presence and its protection from inheritance.
bool SameWrittenParts(const TSecurityDescriptor& a, const TSecurityDescriptor& b,
                      TSecurityDescriptorInfos parts) {
  const auto named = [parts](TSecurityDescriptorInfos part) { return parts == 0 || (parts & part) != 0; };
  const auto sameAcl = [&a, &b](TSecAceScope scope, TSecControls protection) {
    return a.Acl(scope) == b.Acl(scope) && a.IsPresent(scope) == b.IsPresent(scope) &&
           (a.flags & protection) == (b.flags & protection);
  };
  return (!named(sdiOwner) || a.owner == b.owner) && (!named(sdiGroup) || a.group == b.group) &&
         (!named(sdiDacl) || sameAcl(TSecAceScope::sasDacl, scDaclProtected)) &&
         (!named(sdiSacl) || sameAcl(TSecAceScope::sasSacl, scSaclProtected));
}

}  // namespace

TChangedMeanwhile ValuesChangedMeanwhile(TLdapClient& client, std::string_view dn, std::string_view attribute,
                                         const std::vector<std::string>& read) {
  bool complete = true;
  const TLdapResult* entry =
      client.SearchObjectWhole(dn, "", std::vector<std::string>{std::string(attribute)}, complete);
  if (!entry || !complete) return TChangedMeanwhile::cmUnreadable;
  const TLdapAttribute* values = entry->Find(attribute);
  const std::vector<std::string> now = values ? values->Values() : std::vector<std::string>();
  return Sorted(now) == Sorted(read) ? TChangedMeanwhile::cmUnchanged : TChangedMeanwhile::cmChanged;
}

TChangedMeanwhile DescriptorChangedMeanwhile(TLdapClient& client, std::string_view dn,
                                             const TSecurityDescriptor& read,
                                             TSecurityDescriptorInfos parts) {
  TSecurityDescriptor now;
  switch (ReadSecurityDescriptor(client, dn, now, parts)) {
    case TSdRead::sdrNotFound:
      return TChangedMeanwhile::cmUnreadable;
    case TSdRead::sdrInvalid:
      return TChangedMeanwhile::cmChanged;
    case TSdRead::sdrOk:
      break;
  }
  return SameWrittenParts(now, read, parts) ? TChangedMeanwhile::cmUnchanged : TChangedMeanwhile::cmChanged;
}

bool MayWriteOver(TChangedMeanwhile changed, std::string_view attribute, std::string_view dn,
                  const TLdapClient& client) {
  switch (changed) {
    case TChangedMeanwhile::cmUnchanged:
      return true;
    case TChangedMeanwhile::cmChanged:
      ShowErrorBox(Msg(rsTitleLdap), FormatPercent(Msg(rsChangedMeanwhile), {std::string(attribute)}));
      return false;
    case TChangedMeanwhile::cmUnreadable:
      break;
  }
  ShowErrorBox(Msg(rsTitleLdap), NothingReturnedReason(client, attribute, dn));
  return false;
}
