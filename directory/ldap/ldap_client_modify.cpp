// The writing operations of TLdapClient: add, modify, rename or move, and
// delete (optionally a whole sub-tree).
#include <fmt/format.h>

#include <algorithm>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_search_settings_scope.h"

namespace quarn {

namespace {

constexpr int kNewSuperiorTag = 0x80;
constexpr int kAsn1Set = 0x31;
constexpr int kNotAllowedOnNonLeaf = 66;
constexpr int kChildrenPageSize = 1000;

std::string OctetString(std::string_view text) {
  return AsnTyped(text, ASN1_OCTSTR);
}

// The attribute with its values, or with an empty set when it has none.
std::string EncodeChangedAttribute(const TLdapAttribute& attribute) {
  // An attribute without values still needs its set in the request: in LDAP, a delete or replace
  // with an empty set removes the whole attribute.
  if (attribute.Count() > 0) return attribute.ExportToAsnSeq();
  return AsnSeq({OctetString(attribute.AttributeName()), AsnTyped("", kAsn1Set)});
}

}  // namespace

// Shared by the operations that send a single request. The log gets the DN and the result but not
// the request, which may carry a password.
bool TLdapClient::SendModification(const std::string& request, std::string_view context,
                                   std::string_view dn) {
  if (!EnsureConnected(context)) return false;
  SendAndReceive(request);
  const bool ok = resultCode_ == 0;
  WriteLog(ok ? TLdapLogLevel::Debug : TLdapLogLevel::Error,
           fmt::format("{}({})={} {} {}", context, dn, ok, resultCode_, resultString_));
  return ok;
}

// Every part built on the way is wiped with the request: a value may be a
// password.
bool TLdapClient::Add(std::string_view dn, const TLdapAttributeList& attributes) {
  std::vector<std::string> parts;
  // With the room reserved the vector does not reallocate, which could leave copies of short
  // values in the freed memory, out of reach of the wiping below.
  parts.reserve(static_cast<std::size_t>(attributes.Count()));
  for (int i = 0; i < attributes.Count(); ++i) parts.push_back(attributes.Items(i).ExportToAsnSeq());
  std::string list = AsnSeq(parts);
  std::string request = Asn(LDAP_ASN1_ADD_REQUEST, {OctetString(dn), list});
  const bool ok = SendModification(request, "Add", dn);
  for (std::string& part : parts) WipeString(part);
  WipeString(list);
  WipeString(request);
  return ok;
}

bool TLdapClient::Modify(std::string_view dn, const std::vector<std::string>& modifications) {
  // Nothing to change counts as failure, and no request is sent.
  if (modifications.empty() || (modifications.size() == 1 && modifications[0].empty())) return false;
  std::string changes = AsnSeq(modifications);
  std::string request = Asn(LDAP_ASN1_MODIFY_REQUEST, {OctetString(dn), changes});
  // The request already holds its own copy, so this one can go before sending; the request itself
  // must last until SendModification returns.
  WipeString(changes);
  const bool ok = SendModification(request, "Modify", dn);
  WipeString(request);
  if (ok) WriteLog(TLdapLogLevel::Debug, fmt::format("Modify({}) n={}", dn, modifications.size()));
  return ok;
}

bool TLdapClient::Modify(std::string_view dn, TLdapModifyOp op, TLdapAttributeType type,
                         std::string_view value) {
  if (type == atUndefined) return false;
  return ModifyOne(dn, Modifier(op, AttributeTypeName(type), value));
}

bool TLdapClient::Modify(std::string_view dn, TLdapModifyOp op, const TLdapAttribute& attribute) {
  std::string encoded = EncodeChangedAttribute(attribute);
  std::string modification = Modifier(op, encoded);
  WipeString(encoded);
  return ModifyOne(dn, std::move(modification));
}

// Takes over the modification and wipes it after use. It is moved in with push_back because a
// braced list would copy it, leaving a second copy that is not wiped.
bool TLdapClient::ModifyOne(std::string_view dn, std::string modification) {
  std::vector<std::string> modifications;
  modifications.push_back(std::move(modification));
  const bool ok = Modify(dn, modifications);
  WipeString(modifications.front());
  return ok;
}

std::string TLdapClient::Modifier(TLdapModifyOp op, std::string_view encodedAttribute) {
  return AsnSeq({Asn(op, ASN1_ENUM), encodedAttribute});
}

std::string TLdapClient::Modifier(TLdapModifyOp op, std::string_view name, std::string_view value) {
  // Each layer wraps a full copy of the previous one, so each must be wiped. The value "abc"
  // becomes 04 03 61 62 63 as an octet string, then 31 05 04 03 61 62 63 as a set, which joins the
  // name in a sequence.
  std::string octets = OctetString(value);
  std::string set = AsnTyped(octets, kAsn1Set);
  std::string attribute = AsnSeq({OctetString(name), set});
  std::string modifier = Modifier(op, attribute);
  for (std::string* part : {&octets, &set, &attribute}) WipeString(*part);  // the value may be a password
  return modifier;
}

bool TLdapClient::ModifyDN(std::string_view dn, std::string_view newRdn, std::string_view newSuperior,
                           bool deleteOldRdn) {
  // An empty newSuperior adds no bytes, so the optional field is absent and the entry is renamed
  // under its present parent.
  const std::string request =
      Asn(LDAP_ASN1_MODIFY_DN_REQUEST,
          {OctetString(dn), OctetString(newRdn), ASN1_BOOLEAN_VALUE[deleteOldRdn ? 1 : 0],
           newSuperior.empty() ? std::string() : AsnTyped(newSuperior, kNewSuperiorTag)});
  return SendModification(request, "ModifyDN", dn);
}

bool TLdapClient::Delete(std::string_view dn, bool deleteChildren) {
  // Afterwards the list holds what this call really deleted, children before parents, even when a
  // tree deletion stopped halfway.
  deletedEntries_.clear();
  if (!deleteChildren) {
    if (!SendModification(AsnTyped(dn, LDAP_ASN1_DELETE_REQUEST), "Delete", dn)) return false;
    deletedEntries_.emplace_back(dn);
    return true;
  }
  // DeleteTree sends its requests directly, without the connection check of SendModification, so
  // the check is made once here.
  if (!EnsureConnected("Delete")) return false;
  std::string failedDN;
  const bool ok = DeleteTree(dn, failedDN);
  // Name the entry that stopped the deletion when it is not the one asked.
  if (!ok && failedDN != dn) resultString_ = fmt::format("{} ({})", resultString_, failedDN);
  WriteLog(ok ? TLdapLogLevel::Debug : TLdapLogLevel::Error,
           fmt::format("Delete({})={} {} {}", dn, ok, resultCode_, resultString_));
  return ok;
}

// Deletes an entry, and its children first when the server asks for it.
// Stops at the first entry that cannot be deleted, named in failedDN.
bool TLdapClient::DeleteTree(std::string_view dn, std::string& failedDN) {
  const std::string request = AsnTyped(dn, LDAP_ASN1_DELETE_REQUEST);
  SendAndReceive(request);
  // The delete is tried first, so a leaf costs one request. For an entry with leaves A and B the
  // order is: entry (refused with 66), list children, A, B, entry again.
  if (resultCode_ == kNotAllowedOnNonLeaf) {
    // The names are collected before any child is deleted, because listing grandchildren in the
    // recursion replaces SearchResult.
    std::vector<std::string> children;
    if (!ListChildren(dn, children)) {
      failedDN = dn;
      return false;
    }
    for (const std::string& child : children)
      if (!DeleteTree(child, failedDN)) return false;
    // The retry is made once: if the server still refuses, for instance because a child was added
    // meanwhile, this entry is reported as the failed one.
    SendAndReceive(request);
  }
  if (resultCode_ == 0) {
    deletedEntries_.emplace_back(dn);
    return true;
  }
  failedDN = dn;
  return false;
}

// Every child of an entry, page after page, in byte order of their DNs.
bool TLdapClient::ListChildren(std::string_view dn, std::vector<std::string>& children) {
  TLdapSearchSettingsScope restore(SearchScope, SearchCookie, searchPageSize_);
  SearchScope = lssSingleLevel;
  searchPageSize_ = kChildrenPageSize;
  // A cookie left from the caller's paged search would ask the server to continue that search
  // instead of starting this one.
  SearchCookie.clear();
  // An empty cookie marks the last page: 2500 children in full pages of 1000 take three searches.
  // If a page fails, DeleteTree gives up before deleting any of the children found so far.
  do {
    if (!Search(dn, false, "", {"distinguishedName"})) return false;
    for (int i = 0; i < SearchResult.Count(); ++i) children.push_back(SearchResult.Items(i).ObjectName);
  } while (!SearchCookie.empty());
  // Sorting makes the order of deletion, and so the entry it stops at, independent of the order in
  // which the server returns the children.
  std::sort(children.begin(), children.end());
  return true;
}

}  // namespace quarn
