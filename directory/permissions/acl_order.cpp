/*
 * Puts a DACL into canonical order and finds, adds, widens or removes its explicit entries.
 * TryOrderAcl first has ReadAncestorDescriptors fetch the DACLs above the object, nearest first,
 * because the place of an inherited entry depends on how many of those levels hold it; SortAcl
 * then turns each entry into a TAceSortKey and sorts by it. The SecDesc functions change the
 * descriptor in memory without sorting, and SecDescFindAce relies on explicit entries standing
 * first, so a list that was added to has to be ordered before it is searched again or written.
 */
#include "directory/permissions/acl_order.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>

#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/sddl.h"

namespace quarn {

namespace {

constexpr int kAncestorPageSize = 1000;

// The sort keys of one entry, in the order CompareAce weighs them.
struct TAceSortKey {
  bool inherited;
  int parentCount;
  bool allow;
  int type;
  bool hasObjectType;
  std::string sidText;

  // The parent count scans the ancestors' DACLs and the SID text is built here, so SortAcl makes
  // each key once instead of on every comparison.
  explicit TAceSortKey(const TSecAce& ace, const TSecurityDescriptors& ancestors)
      : inherited(AceIsInherited(ace)),
        parentCount(GetAceParentCount(ace, ancestors)),
        allow(!IsDenyAceType(ace.type)),
        type(static_cast<int>(ace.type)),
        hasObjectType(!ace.obj.IsNull()),
        sidText(RawSidToText(ace.sid)) {}

  // SID texts are ASCII, so string order is byte order.
  int Compare(const TAceSortKey& other) const {
    // False sorts before true, so explicit entries come first, and denials precede grants within
    // one parent count. An explicit grant still goes before an inherited denial, since the first
    // key that differs decides.
    const auto order = std::tie(inherited, parentCount, allow, type, hasObjectType, sidText) <=>
                       std::tie(other.inherited, other.parentCount, other.allow, other.type,
                                other.hasObjectType, other.sidText);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
};

// The depth of a DN; one that does not parse counts as 0 and so ends up last in the nearest-first
// sort.
std::size_t RdnCount(const std::string& dn) {
  TNameValueDNs pairs;
  return ParseDN(dn, pairs, true) ? pairs.size() : 0;
}

// "|(distinguishedName=parent)(distinguishedName=grandparent)...", or the
// empty text when `dn` is the top itself.
std::string AncestorFilter(std::string_view dn, const std::string& top) {
  std::string filter;
  std::string current(dn);
  // For "CN=a,OU=b,DC=x" with top "DC=x" this adds "OU=b,DC=x" and then "DC=x": the top is
  // included, the object itself is not. The walk also ends where a DN has no parent.
  while (!current.empty() && current != top) {
    current = GetParentDN(current);
    if (current.empty()) break;
    filter += "(distinguishedName=" + LdapEscapeFilterValue(current) + ")";
  }
  return filter.empty() ? filter : "|" + filter;
}

// The descriptor of each entry that has a readable one, with its DN.
void KeepDescriptors(const TLdapResultList& entries,
                     std::vector<std::pair<std::string, TSecurityDescriptor>>& found) {
  for (int i = 0; i < entries.Count(); ++i) {
    const TLdapResult& entry = entries.Items(i);
    const TLdapAttribute* attribute = entry.Find("nTSecurityDescriptor");
    TSecurityDescriptor sd;
    if (attribute && attribute->Count() > 0 && sd.FromBinary(attribute->Values()[0]))
      found.emplace_back(entry.ObjectName, std::move(sd));
  }
}

// Zero bits are held by any value, which lets SecDescAddOrUpdateAce search with a mask of 0.
bool Holds(std::uint32_t value, std::uint32_t bits) {
  return (value & bits) == bits;
}

void RemoveUseless(TSecAcl& acl) {
  std::erase_if(acl, AceIsUseless);
}

// The flags stay out of the comparison: an inherited copy carries safInherited where its source
// may not, so comparing them would hide the match.
bool SameButMask(const TSecAce& a, const TSecAce& b) {
  return a.type == b.type && a.raw == b.raw && a.sid == b.sid && a.opaque == b.opaque && a.obj == b.obj &&
         a.inh == b.inh;
}

// Equal once the generic rights of both are mapped: the copy an object
// inherits of an entry with generic rights holds the rights they stand for.
bool AceIsEqualMapped(const TSecAce& a, const TSecAce& b) {
  // A source with samGenericAll and its inherited copy with samFullControl both map to
  // samFullControl and so match.
  return MapGenericRights(a.mask) == MapGenericRights(b.mask) && SameButMask(a, b);
}

}  // namespace

bool IsDenyAceType(TSecAceType type) {
  return type == TSecAceType::satAccessDenied || type == TSecAceType::satObjectAccessDenied ||
         type == TSecAceType::satCallbackAccessDenied || type == TSecAceType::satCallbackObjectAccessDenied;
}

bool AceIsInherited(const TSecAce& ace) {
  return (ace.flags & safInherited) != 0;
}

bool AceIsUseless(const TSecAce& ace) {
  return ace.mask == 0;
}

bool AceIsEqual(const TSecAce& a, const TSecAce& b) {
  return a.mask == b.mask && SameButMask(a, b);
}

TSecAccessMask MapGenericRights(TSecAccessMask mask) {
  constexpr std::pair<TSecAccessMask, TSecAccessMask> kMapping[] = {
      {samGenericRead, samListChildren | samReadProp | samListObject | samReadControl},
      {samGenericWrite, samSelfWrite | samWriteProp | samReadControl},
      {samGenericExecute, samListChildren | samReadControl},
      {samGenericAll, samFullControl}};
  TSecAccessMask mapped = mask;
  // The test reads the original mask while the result builds up in `mapped`, so several generic
  // bits add together: samGenericRead with samGenericExecute gives the read rights, which already
  // include both execute rights.
  for (const auto& [generic, rights] : kMapping)
    if (mask & generic) mapped = (mapped & ~generic) | rights;
  return mapped;
}

int GetAceParentCount(const TSecAce& ace, const TSecurityDescriptors& ancestors, std::size_t level) {
  if (!AceIsInherited(ace)) return 0;
  // An entry that the parent holds and the grandparent lacks gives 1; one set on the grandparent,
  // which the parent holds as an inherited copy, gives 2. Entries from nearer ancestors thus sort
  // first. The first level without the entry ends the count, whatever the levels above it hold.
  int count = 0;
  for (; level < ancestors.size(); ++level, ++count) {
    const TSecAcl& dacl = ancestors[level].dacl;
    if (std::none_of(dacl.begin(), dacl.end(),
                     [&ace](const TSecAce& held) { return AceIsEqualMapped(held, ace); }))
      break;
  }
  return count;
}

int CompareAce(const TSecAce* a, const TSecAce* b, const TSecurityDescriptors& ancestors) {
  if (!a || !b) return 0;
  return TAceSortKey(*a, ancestors).Compare(TAceSortKey(*b, ancestors));
}

void SortAcl(TSecAcl& acl, const TSecurityDescriptors& ancestors) {
  // Empty entries go before anything else, because the keys and indexes below refer to positions
  // in the cleaned list.
  RemoveUseless(acl);
  std::vector<TAceSortKey> keys;
  keys.reserve(acl.size());
  for (const TSecAce& ace : acl) keys.emplace_back(ace, ancestors);
  std::vector<std::size_t> order(acl.size());
  std::iota(order.begin(), order.end(), 0);
  // Indexes are sorted rather than entries, so that keys and entries stay paired. Entries with
  // equal keys, such as two that differ only in their mask, keep their relative order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return keys[x].Compare(keys[y]) < 0; });
  TSecAcl sorted;
  sorted.reserve(acl.size());
  for (std::size_t index : order) sorted.push_back(std::move(acl[index]));
  acl = std::move(sorted);
}

bool ReadAncestorDescriptors(TLdapClient& client, std::string_view dn, std::string_view baseDN,
                             TSecurityDescriptors& ancestors) {
  ancestors.clear();
  const std::string top = client.DefaultDN(baseDN);
  const std::string filter = AncestorFilter(dn, top);
  // The base itself has no ancestors to read; the empty list is a success, and inherited entries
  // then get a parent count of 0.
  if (filter.empty()) return true;
  std::vector<std::pair<std::string, TSecurityDescriptor>> found;
  {
    TSearchPagingScope paging(client, kAncestorPageSize);
    TSdFlagsScope daclOnly(client, sdiDacl);
    client.SearchScope = lssWholeSubtree;
    // A failure on a later page also gives false, and `ancestors` stays empty because the pages
    // are gathered in `found`.
    do {
      if (!client.Search(top, false, filter, {"nTSecurityDescriptor"})) return false;
      KeepDescriptors(client.SearchResult, found);
    } while (!client.SearchCookie.empty());
  }
  // The search result need not come in order of depth, but the index in `ancestors` must mean
  // distance. More RDNs means nearer: "OU=b,DC=x,DC=y" with 3 goes before "DC=x,DC=y" with 2.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& x, const auto& y) { return RdnCount(x.first) > RdnCount(y.first); });
  for (auto& [ancestorDN, sd] : found) ancestors.push_back(std::move(sd));
  return true;
}

bool TryOrderAcl(TLdapClient& client, std::string_view dn, std::string_view baseDN, TSecAcl& acl,
                 std::string& why) {
  ILog* log = ConsoleLog();
  LogLine(log, TLogLevel::sllDebug, "Start ordering ACL for " + std::string(dn) + "...");
  TSecurityDescriptors ancestors;
  if (!ReadAncestorDescriptors(client, dn, baseDN, ancestors)) {
    LogLine(log, TLogLevel::sllWarning, client.ResultString(), client.Settings().TargetUri());
    why = FormatUtf8(Msg(rsAclNotOrdered), dn, LdapFailureText(client));
    RemoveUseless(acl);
    return false;
  }
  SortAcl(acl, ancestors);
  LogLine(log, TLogLevel::sllDebug, "End ordering ACL for.");
  return true;
}

bool OrderAcl(TLdapClient& client, std::string_view dn, std::string_view baseDN, TSecAcl& acl) {
  std::string why;
  if (TryOrderAcl(client, dn, baseDN, acl, why)) return true;
  ShowErrorBox(Msg(rsTitleLdap), why);
  return false;
}

int SecDescFindAce(const TSecurityDescriptor& sd, TSecAceType type, std::string_view sid, TSecAccessMask mask,
                   const TGuid* objectType, TSecAceFlags flags, const TGuid* inheritedObjectType) {
  const bool explicitOnly = (flags & safInherited) == 0;
  for (std::size_t i = 0; i < sd.dacl.size(); ++i) {
    const TSecAce& ace = sd.dacl[i];
    // Explicit entries are expected to come first, so the first inherited one ends the search; an
    // explicit entry standing after it is not found.
    if (explicitOnly && AceIsInherited(ace)) return -1;
    if (Holds(ace.flags, flags) && (type == TSecAceType::satUnknown || ace.type == type) &&
        (sid.empty() || ace.sid == sid) && Holds(ace.mask, mask) && (!objectType || ace.obj == *objectType) &&
        (!inheritedObjectType || ace.inh == *inheritedObjectType))
      return static_cast<int>(i);
  }
  return -1;
}

TSecAce* SecDescAddAce(TSecurityDescriptor& sd, const TGuid& objectType, std::string_view sid,
                       TSecAceType type, TSecAccessMask mask) {
  std::string sidText;
  std::string maskText;
  SddlAppendSid(sidText, sid, {});
  SddlAppendMask(maskText, mask);
  // Add takes the SID and the mask as SDDL text, hence the two conversions above; the object type
  // is set on the finished entry instead.
  TSecAce* ace = sd.Add(type, sidText, maskText, {}, {}, TSecAceScope::sasDacl, 0);
  if (ace) ace->obj = objectType;
  return ace;
}

TSecAce* SecDescAddOrUpdateAce(TSecurityDescriptor& sd, const TGuid& objectType, std::string_view sid,
                               TSecAceType type, TSecAccessMask mask) {
  // The mask is 0 so that an entry with other rights is found too: one holding samDelete, widened
  // by samDeleteTree, then holds both.
  const int index = SecDescFindAce(sd, type, sid, 0, &objectType, 0, nullptr);
  if (index < 0) return SecDescAddAce(sd, objectType, sid, type, mask);
  TSecAce& ace = sd.dacl[static_cast<std::size_t>(index)];
  ace.mask |= mask;
  // The entry is changed in place, so the DACL has to be marked as modified by hand. The returned
  // pointer refers into sd.dacl and does not outlast a change of that list.
  sd.modified |= sdiDacl;
  return &ace;
}

bool SecDescDeleteAce(TSecurityDescriptor& sd, const TGuid& objectType, std::string_view sid,
                      TSecAceType type, TSecAccessMask mask) {
  // The entry must hold every bit of the mask, and it is removed whole: rights it holds beyond the
  // mask go with it.
  const int index = SecDescFindAce(sd, type, sid, mask, &objectType, 0, nullptr);
  if (index < 0) return false;
  sd.Delete(static_cast<std::size_t>(index), TSecAceScope::sasDacl);
  return true;
}

}  // namespace quarn
