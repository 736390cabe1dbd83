/*
 * Maps attribute names to known types and types to display names and storage kinds. A table
 * indexed by TLdapAttributeType is the source for both directions; the lower-case lookup map is
 * built from it once, with some long alternative names added. InternAttributeName combines the two
 * into shared, process-long name records, resolving the type when a spelling is first seen. The
 * table and map are read-only once built, while the intern table changes and is guarded by a
 * mutex.
 */
#include "directory/values/ldap_attribute_type.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quarn {

namespace {

struct TypeInfo {
  std::string name;
  TLdapAttributeStorage storage;
};

// Rows must follow the enumeration order, since the type is used directly as the index:
// atUserAccountControl is 11 and finds row 11. The array size does not reveal a forgotten row,
// because missing trailing rows are filled with an empty name and a zero storage.
const std::array<TypeInfo, kLdapAttributeTypeCount>& TypeTable() {
  static const std::array<TypeInfo, kLdapAttributeTypeCount> table = {{
      {"", lasUndefined},
      {"distinguishedName", lasText},
      {"objectClass", lasText},
      {"objectCategory", lasText},
      {"alias", lasText},
      {"name", lasText},
      {"cn", lasText},
      {"sn", lasText},
      {"givenName", lasText},
      {"displayName", lasText},
      {"userPrincipalName", lasText},
      {"userAccountControl", lasUserAccountControl},
      {"systemFlags", lasSystemFlags},
      {"sAMAccountName", lasText},
      {"sAMAccountType", lasSamAccountType},
      {"adminCount", lasInteger},
      {"description", lasText},
      {"generationQualifier", lasText},
      {"initials", lasText},
      {"o", lasText},
      {"ou", lasText},
      {"mail", lasText},
      {"memberOf", lasText},
      {"c", lasText},
      {"l", lasText},
      {"st", lasText},
      {"street", lasText},
      {"telephoneNumber", lasText},
      {"title", lasText},
      {"serialNumber", lasText},
      {"member", lasText},
      {"owner", lasText},
      {"groupType", lasGroupType},
      {"primaryGroupID", lasInteger},
      {"nTSecurityDescriptor", lasSecurityDescriptor},
      {"objectSid", lasSid},
      {"objectGUID", lasGuid},
      {"logonCount", lasInteger},
      {"badPwdCount", lasInteger},
      {"dNSHostName", lasText},
      {"accountExpires", lasFileTime},
      {"badPasswordTime", lasFileTime},
      {"lastLogon", lasFileTime},
      {"lastLogonTimestamp", lasFileTime},
      {"lastLogoff", lasFileTime},
      {"lockoutTime", lasFileTime},
      {"pwdLastSet", lasFileTime},
      {"ms-MCS-AdmPwdExpirationTime", lasFileTime},
      {"whenCreated", lasGeneralizedTime},
      {"whenChanged", lasGeneralizedTime},
      {"operatingSystem", lasText},
      {"operatingSystemVersion", lasText},
      {"servicePrincipalName", lasText},
      {"unicodePwd", lasUnicodePwd},
      {"accountNameHistory", lasText},
  }};
  return table;
}

// Folds only A to Z and ignores the locale, so names compare the same everywhere and bytes outside
// ASCII stay as they are.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::string AsciiLowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// Lower-case name -> type, for the display names and the long alternatives.
const std::unordered_map<std::string, TLdapAttributeType>& KnownNames() {
  static const auto names = [] {
    std::unordered_map<std::string, TLdapAttributeType> map;
    // Starts after atUndefined to keep its empty name out of the map; an empty name is thus looked
    // up in vain and yields atUndefined.
    for (int t = atDistinguishedName; t < kLdapAttributeTypeCount; ++t)
      map.emplace(AsciiLowerCopy(TypeTable()[t].name), static_cast<TLdapAttributeType>(t));
    const std::pair<const char*, TLdapAttributeType> alternatives[] = {
        {"commonname", atCommonName},
        {"surname", atSurName},
        {"countryname", atCountryName},
        {"localityname", atLocalityName},
        {"stateorprovincename", atStateName},
        {"streetaddress", atStreetAddress},
        {"organizationname", atOrganizationName},
        {"organizationalunitname", atOrganizationUnitName},
    };
    // These keys must be written in lower case, because lookups fold the name first. emplace keeps
    // an existing entry, so a display name wins over an equal alternative.
    for (const auto& [name, type] : alternatives) map.emplace(name, type);
    return map;
  }();
  return names;
}

// With is_transparent here and std::equal_to<> in the map, find accepts a string_view directly, so
// looking up a name already interned builds no temporary string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

const std::string& AttributeTypeName(TLdapAttributeType type) {
  return TypeTable()[type].name;
}

// Indexes the table without a range check, as AttributeTypeName does, so the type must be a real
// enumeration member.
TLdapAttributeStorage AttributeTypeStorage(TLdapAttributeType type) {
  return TypeTable()[type].storage;
}

TLdapAttributeType AttributeNameType(std::string_view name) {
  const auto& names = KnownNames();
  const auto found = names.find(AsciiLowerCopy(name));
  return found == names.end() ? atUndefined : found->second;
}

std::vector<std::string> ToText(TLdapAttributeTypes types) {
  std::vector<std::string> names;
  // Walks the types rather than the set's bits, which gives type order; atUndefined is skipped
  // even when the set contains it.
  for (int t = atDistinguishedName; t < kLdapAttributeTypeCount; ++t)
    if (types.Contains(static_cast<TLdapAttributeType>(t))) names.push_back(TypeTable()[t].name);
  return names;
}

// Interned names live as long as the process: an attribute held by an object
// that is destroyed at exit, after this function's statics would be, still
// reads its name (and wipes a password by it). So the table is never freed.
const TLdapAttributeName* InternAttributeName(std::string_view name) {
  static std::mutex& lock = *new std::mutex;
  static auto& table =
      *new std::unordered_map<std::string, std::unique_ptr<TLdapAttributeName>, NameHash, std::equal_to<>>;
  // Held across both lookup and insertion, so two threads asking for the same new name get one
  // record.
  std::lock_guard guard(lock);
  // The lookup is case-sensitive: "CN" and "cn" become two records, each keeping its spelling,
  // both of type atCommonName. Different pointers therefore do not prove different attributes;
  // SameAttributeName compares regardless of case.
  auto found = table.find(name);
  if (found == table.end()) {
    auto interned =
        std::make_unique<TLdapAttributeName>(TLdapAttributeName{std::string(name), AttributeNameType(name)});
    found = table.emplace(std::string(name), std::move(interned)).first;
  }
  // The record belongs to the table and sits behind its own unique_ptr, so the pointer stays valid
  // as the table grows. Callers must not delete it.
  return found->second.get();
}

bool SameAttributeName(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so names of different lengths cannot match, and the loop
  // may index both by `i`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace quarn
