#include "app/properties/changed_meanwhile.h"

#include <algorithm>

#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_range_scope.h"
#include "directory/permissions/security_descriptor_ldap.h"

using namespace quarn;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// No parts named: the server's default, the whole descriptor.
bool SameWrittenParts(const TSecurityDescriptor& a, const TSecurityDescriptor& b,
                      TSecurityDescriptorInfos parts) {
  const auto named = [parts](TSecurityDescriptorInfos part) { return parts == 0 || (parts & part) != 0; };
  const auto protection = [](const TSecurityDescriptor& sd) {
    return std::pair(sd.IsPresent(TSecAceScope::sasDacl), (sd.flags & scDaclProtected) != 0);
  };
  return (!named(sdiOwner) || a.owner == b.owner) && (!named(sdiGroup) || a.group == b.group) &&
         (!named(sdiDacl) || (a.dacl == b.dacl && protection(a) == protection(b)));
}

}  // namespace

TChangedMeanwhile ValuesChangedMeanwhile(TLdapClient& client, std::string_view dn, std::string_view attribute,
                                         const std::vector<std::string>& read) {
  {
    TSearchRangeScope ranged(client);
    if (!client.SearchObject(dn, "", std::vector<std::string>{std::string(attribute)}) || !ranged.End())
      return TChangedMeanwhile::cmUnreadable;
  }
  // Ranged retrieval completes the entry in the client's results.
  const TLdapResult* entry = client.SearchResult.Find(dn);
  if (!entry && client.SearchResult.Count() > 0) entry = &client.SearchResult.Items(0);
  if (!entry) return TChangedMeanwhile::cmUnreadable;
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

bool MayWriteOver(TChangedMeanwhile changed, std::string_view attribute, const TLdapClient& client) {
  switch (changed) {
    case TChangedMeanwhile::cmUnchanged:
      return true;
    case TChangedMeanwhile::cmChanged:
      ShowErrorBox(Msg(rsTitleLdap), FormatPercent(Msg(rsChangedMeanwhile), {std::string(attribute)}));
      return false;
    case TChangedMeanwhile::cmUnreadable:
      break;
  }
  ShowErrorBox(Msg(rsTitleLdap), LdapFailureText(client));
  return false;
}
