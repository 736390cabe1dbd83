// Directory information of TLdapClient: the root DSE, the default naming
// context, the NetBIOS domain name, the domain SID and the well-known
// containers, each read at most once per connection.
#include <fmt/format.h>

#include <algorithm>

#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_search_settings_scope.h"
#include "directory/values/ldap_attribute_type.h"

namespace quarn {

namespace {

// The GUIDs that name the well-known containers, by TLdapKnownObject.
constexpr std::string_view kKnownObjectGuids[kLdapKnownObjectCount] = {
    "AA312825768811D1ADED00C04FD8D5CD", "18E2EA80684F11D2B9AA00C04F79F805",
    "A361B2FFFFD211D1AA4B00C04FD7D83A", "22B70C67D56E4EFB91E9300FCA3DC1AA",
    "2FBAC1870ADE11D297C400C04FD8D5CD", "AB8153B7768811D1ADED00C04FD8D5CD",
    "F4BE92A4C777485E878E9421D53087DB", "6227F0AF1FC2410D8E3BB10615BB5B0F",
    "09460C08AE1E4A4EA0F64AEE7DAA1E5A", "AB1D30F3768811D1ADED00C04FD8D5CD",
    "A9D1CA15768811D1ADED00C04FD8D5CD", "1EB93889E40C45DF9F0C64D23BBB6237",
};

constexpr std::string_view kDnBinaryPrefix = "B:32:";
constexpr std::size_t kDnBinaryHeader = 38;  // "B:32:", 32 digits, ":"

// Keeps the first occurrence of each value, in the order received. The comparison is exact, so
// values differing only in case both stay.
std::vector<std::string> Unique(std::vector<std::string> values) {
  std::vector<std::string> unique;
  for (std::string& value : values)
    if (std::find(unique.begin(), unique.end(), value) == unique.end()) unique.push_back(std::move(value));
  return unique;
}

// An attribute the entry lacks gives an empty list, so callers need no null check of their own.
std::vector<std::string> AllValues(const TLdapResult& entry, std::string_view name) {
  const TLdapAttribute* attribute = entry.Find(name);
  return attribute ? attribute->GetAllReadable() : std::vector<std::string>();
}

std::string FirstValue(const TLdapResult& entry, std::string_view name) {
  return entry.Attributes.GetByName(name);
}

// Each container's DN from the "B:32:<GUID>:<DN>" values; a value names
// one container at most.
void ReadWellKnownObjects(std::vector<std::string> values,
                          std::array<std::string, kLdapKnownObjectCount>& objects) {
  // Besides dropping foreign values, this leaves only strings of at least 5 characters, without
  // which the substr below could throw.
  std::erase_if(values, [](const std::string& v) { return !v.starts_with(kDnBinaryPrefix); });
  for (int object = 0; object < kLdapKnownObjectCount; ++object) {
    const auto found = std::find_if(values.begin(), values.end(), [&](const std::string& v) {
      return SameAttributeName(std::string_view(v).substr(kDnBinaryPrefix.size(), 32),
                               kKnownObjectGuids[object]);
    });
    // The DN starts at 5 + 32 + 1 = 38: in "B:32:<32 digits>:CN=Users,DC=example,DC=com" the GUID
    // is read from offset 5 and the DN from offset 38. A value of 38 characters or fewer has no
    // DN, and the container's slot stays as it was.
    if (found == values.end() || found->size() <= kDnBinaryHeader) continue;
    objects[object] = found->substr(kDnBinaryHeader);
    values.erase(found);
  }
}

}  // namespace

// Flags and values must be reset together: a flag left set would make the readers return the
// emptied values. netbiosDN_ has no flag; being empty is what makes it read again.
void TLdapClient::ResetDirectoryCaches() {
  rootDseRead_ = false;
  rootDse_ = TLdapRootDse();
  defaultDnInfoRead_ = false;
  domainSid_.clear();
  wellKnownObjects_ = {};
  netbiosDN_.clear();
}

const TLdapRootDse& TLdapClient::RootDse() {
  // Without a connection the flag stays unset, so a later call tries again. The result refers to
  // the member itself, so ResetDirectoryCaches also empties it for a caller still holding it.
  if (rootDseRead_ || !EnsureConnected("RootDse")) return rootDse_;
  // Set before the search, so a failed read is remembered too and yields an empty structure until
  // the caches are reset.
  rootDseRead_ = true;
  TLdapSearchSettingsScope restore(SearchScope, SearchCookie, searchPageSize_);
  SearchScope = lssBaseObject;
  searchPageSize_ = 0;
  const TLdapResult* root = SearchFirst(
      "", "(objectClass=*)",
      {"rootDomainNamingContext", "defaultNamingContext", "namingContexts", "configurationNamingContext",
       "supportedSASLMechanisms", "supportedControl", "supportedExtension", "vendorName", "ldapServiceName"});
  if (!root) return rootDse_;
  TLdapRootDse& dse = rootDse_;
  dse.rootDomainNamingContext = FirstValue(*root, "rootDomainNamingContext");
  dse.defaultNamingContext = FirstValue(*root, "defaultNamingContext");
  dse.namingContexts = AllValues(*root, "namingContexts");
  dse.configurationNamingContext = FirstValue(*root, "configurationNamingContext");
  dse.supportedSaslMechanisms = AllValues(*root, "supportedSASLMechanisms");
  dse.supportedControls = Unique(AllValues(*root, "supportedControl"));
  dse.supportedExtensions = Unique(AllValues(*root, "supportedExtension"));
  dse.vendorName = FirstValue(*root, "vendorName");
  dse.ldapServiceName = FirstValue(*root, "ldapServiceName");
  // A server that names no default but holds a single context gets that one: with only
  // DC=example,DC=com listed, DefaultDN() returns it. With several contexts there is no clear
  // choice, and the fields stay as read.
  if (dse.namingContexts.size() == 1) {
    if (dse.defaultNamingContext.empty()) dse.defaultNamingContext = dse.namingContexts[0];
    if (dse.rootDomainNamingContext.empty()) dse.rootDomainNamingContext = dse.namingContexts[0];
  }
  return rootDse_;
}

std::string TLdapClient::DefaultDN(std::string_view baseDN) {
  if (!baseDN.empty()) return std::string(baseDN);
  return RootDse().defaultNamingContext;
}

std::string TLdapClient::NamingContextOf(std::string_view dn) {
  std::string context;
  // Contexts can nest, so the longest match wins whatever their order: below
  // CN=Configuration,DC=example,DC=com (34 characters) that context is preferred to
  // DC=example,DC=com (17).
  for (const std::string& held : NamingContexts())
    if (held.size() > context.size() && DNIsWithin(dn, held)) context = held;
  return context.empty() ? DefaultDN() : context;
}

std::string TLdapClient::NetbiosDN() {
  // Only a name that was found is cached; after an empty result the next call searches again.
  if (!netbiosDN_.empty() || !EnsureConnected("NetbiosDN") || !bound_) return netbiosDN_;
  const std::string partitions = "CN=Partitions," + ConfigDN();
  const std::string filter = "(&(nETBIOSName=*)(nCName=" + LdapEscapeFilterValue(DefaultDN()) + "))";
  if (const TLdapAttribute* name = SearchObject(partitions, filter, "nETBIOSName", lssWholeSubtree))
    netbiosDN_ = name->GetReadable();
  return netbiosDN_;
}

void TLdapClient::ReadDefaultDnInfo() {
  if (defaultDnInfoRead_ || !EnsureConnected("DomainSid")) return;
  // One read serves both DomainSid and WellKnownObject. As with the root DSE, a failure is
  // remembered and leaves both empty until the reset.
  defaultDnInfoRead_ = true;
  const std::string base = DefaultDN();
  const TLdapResult* domain =
      base.empty()
          ? nullptr
          : SearchObject(base, "", {"wellKnownObjects", "otherWellKnownObjects", "objectSid"}, lssBaseObject);
  if (!domain) return;
  // A SID that is absent or not that of a domain leaves domainSid_ empty, which is how DomainSid
  // reports that it has none.
  if (const TLdapAttribute* sid = domain->Attributes.Find(atObjectSid);
      sid && sid->Count() > 0 && RawSidIsDomain(sid->Values()[0]))
    domainSid_ = sid->Values()[0];
  std::vector<std::string> values = AllValues(*domain, "wellKnownObjects");
  const std::vector<std::string> others = AllValues(*domain, "otherWellKnownObjects");
  // Appended last, so that when both attributes name the same container the search from the front
  // finds the wellKnownObjects value first.
  values.insert(values.end(), others.begin(), others.end());
  ReadWellKnownObjects(std::move(values), wellKnownObjects_);
}

RawSid TLdapClient::DomainSid() {
  ReadDefaultDnInfo();
  return domainSid_;
}

std::string TLdapClient::WellKnownObject(TLdapKnownObject object) {
  ReadDefaultDnInfo();
  return wellKnownObjects_[object];
}

}  // namespace quarn
