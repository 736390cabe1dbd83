#include "app/properties/security/acl_lookups.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "app/properties/security/acl_texts.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"

namespace quarn {

namespace {

// A whole-subtree search for the time of a look-up; the client's scope is
// given back afterwards.
class TSubtreeScope {
 public:
  explicit TSubtreeScope(TLdapClient& client) : client_(client), saved_(client.SearchScope) {
    client_.SearchScope = lssWholeSubtree;
  }
  ~TSubtreeScope() { client_.SearchScope = saved_; }
  TSubtreeScope(const TSubtreeScope&) = delete;
  TSubtreeScope& operator=(const TSubtreeScope&) = delete;

 private:
  TLdapClient& client_;
  TLdapSearchScope saved_;
};

bool SearchOrReport(TLdapClient& client, std::string_view base, const std::string& filter,
                    const std::vector<std::string>& attributes) {
  TSubtreeScope subtree(client);
  if (client.Search(base, false, filter, attributes)) return true;
  ShowErrorBox(Msg(rsTitleLdap), client.ResultString());
  return false;
}

std::string BinaryFilterValue(const TGuid& guid) {
  static const char* kHex = "0123456789abcdef";
  std::string value;
  for (std::uint8_t byte : guid.bytes) {
    value += '\\';
    value += kHex[byte >> 4];
    value += kHex[byte & 0x0F];
  }
  return value;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string FirstValue(const TLdapResult& entry, std::string_view attribute) {
  const TLdapAttribute* found = entry.Find(attribute);
  return found && found->Count() > 0 ? found->Values()[0] : std::string();
}

// Unknown GUIDs and the name each one has found so far.
using TLookups = std::map<TGuid, std::string>;

bool NameFromSchema(TLdapClient& client, TLookups& lookups) {
  std::string filter = "|";
  for (const auto& [guid, name] : lookups) filter += "(schemaIDGUID=" + BinaryFilterValue(guid) + ")";
  if (!SearchOrReport(client, std::string(CN_SCHEMA) + "," + client.ConfigDN(), filter,
                      {"name", "schemaIDGUID"}))
    return false;
  for (int i = 0; i < client.SearchResult.Count(); ++i) {
    const TLdapResult& entry = client.SearchResult.Items(i);
    const std::string raw = FirstValue(entry, "schemaIDGUID");
    for (auto& [guid, name] : lookups)
      if (raw == std::string(guid.bytes.begin(), guid.bytes.end())) name = FirstValue(entry, "name");
  }
  return true;
}

void NameFromExtendedRights(TLdapClient& client, TLookups& lookups) {
  std::string filter = "|";
  for (const auto& [guid, name] : lookups) filter += "(rightsGuid=" + GuidToText(guid) + ")";
  if (!SearchOrReport(client, std::string(CN_EXTENDED_RIGHTS) + "," + client.ConfigDN(), filter,
                      {"name", "rightsGuid"}))
    return;
  for (int i = 0; i < client.SearchResult.Count(); ++i) {
    const TLdapResult& entry = client.SearchResult.Items(i);
    const std::string rightsGuid = FirstValue(entry, "rightsGuid");
    for (auto& [guid, name] : lookups)
      if (SameTextIgnoringCase(rightsGuid, GuidToText(guid))) name = FirstValue(entry, "name");
  }
}

std::size_t RdnCount(const std::string& dn) {
  TNameValueDNs pairs;
  return ParseDN(dn, pairs, true) ? pairs.size() : 0;
}

// The ancestors' DNs with their descriptors (DACL only, generic rights
// mapped), nearest first.
using TAncestors = std::vector<std::pair<std::string, TSecurityDescriptor>>;

bool ReadAncestors(TLdapClient& client, std::string_view dn, std::string_view defaultDN,
                   TAncestors& ancestors) {
  const std::string top = client.DefaultDN(defaultDN);
  std::string filter;
  for (std::string current(dn); !current.empty() && current != top;) {
    current = GetParentDN(current);
    if (!current.empty()) filter += "(distinguishedName=" + LdapEscapeFilterValue(current) + ")";
  }
  if (filter.empty()) return true;
  // Searched in the partition that holds the object: the configuration and
  // schema lie outside the domain's.
  TSdFlagsScope daclOnly(client, sdiDacl);
  if (!SearchOrReport(client, client.NamingContextOf(dn), "|" + filter, {"nTSecurityDescriptor"}))
    return false;
  for (int i = 0; i < client.SearchResult.Count(); ++i) {
    const TLdapResult& entry = client.SearchResult.Items(i);
    TSecurityDescriptor sd;
    if (!sd.FromBinary(FirstValue(entry, "nTSecurityDescriptor"))) continue;
    for (TSecAce& ace : sd.dacl) ace.mask = MapGenericRights(ace.mask);
    ancestors.emplace_back(entry.ObjectName, std::move(sd));
  }
  std::stable_sort(ancestors.begin(), ancestors.end(),
                   [](const auto& x, const auto& y) { return RdnCount(x.first) > RdnCount(y.first); });
  return true;
}

// An entry that passes on to descendants without applying to the object
// (one for descendant objects, or for descendants of another class) is
// inherited marked inherit-only, which its source need not be. One with
// generic rights is inherited with the rights they stand for, or (passed
// on further) with the generic rights themselves: both are compared
// mapped.
bool HoldsExplicitly(const TSecurityDescriptor& ancestor, const TSecAce& ace) {
  return SecDescFindAce(ancestor, ace.type, ace.sid, MapGenericRights(ace.mask), &ace.obj,
                        static_cast<TSecAceFlags>(ace.flags & ~(safInherited | safInheritOnly)),
                        &ace.inh) >= 0;
}

}  // namespace

std::vector<std::string> GetObjectTypeNames(TLdapClient& client, const std::vector<TGuid>& guids) {
  std::vector<std::string> names;
  TLookups lookups;
  for (const TGuid& guid : guids) {
    names.push_back(AclObjectTypeName(guid));
    if (!guid.IsNull() && UuidToKnownAttribute(guid) == TAdsKnownAttribute::kaNull)
      lookups.emplace(guid, names.back());
  }
  if (lookups.empty()) return names;
  if (NameFromSchema(client, lookups)) NameFromExtendedRights(client, lookups);
  for (std::size_t i = 0; i < guids.size(); ++i)
    if (auto found = lookups.find(guids[i]); found != lookups.end()) names[i] = found->second;
  return names;
}

std::vector<std::string> GetInheritedFrom(TLdapClient& client, std::string_view dn,
                                          std::string_view defaultDN, const TSecAcl& dacl) {
  std::vector<std::string> from(dacl.size());
  const auto first = std::find_if(dacl.begin(), dacl.end(), AceIsInherited);
  TAncestors ancestors;
  if (first == dacl.end() || !ReadAncestors(client, dn, defaultDN, ancestors)) return from;
  // Inherited entries come nearest ancestor first: each is looked for from
  // the ancestor of the entry before it on. One that no ancestor holds (a
  // creator's entry, made out for the object's owner) stays empty, and the
  // next is looked for where it would have been.
  std::size_t level = 0;
  for (auto ace = first; ace != dacl.end(); ++ace) {
    if (!AceIsInherited(*ace)) continue;
    for (std::size_t holder = level; holder < ancestors.size(); ++holder) {
      if (!HoldsExplicitly(ancestors[holder].second, *ace)) continue;
      from[static_cast<std::size_t>(ace - dacl.begin())] = ancestors[holder].first;
      level = holder;
      break;
    }
  }
  return from;
}

}  // namespace quarn
