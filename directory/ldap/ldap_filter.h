#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Filters of the console's lists, by kind of object.
enum TObjectFilter {
  ofNone,
  ofAll,
  ofUsers,
  ofGroups,
  ofContacts,
  ofComputers,
  ofOrganizationalUnits,
  ofContainers,
  ofBuiltInContainers,
  ofDomain,
  ofTrustedDomain,
  ofGroupPolicies,
  ofServiceConnectionPoints,
  ofExpirableUsers,
};
const std::string& ObjectFilter(TObjectFilter filter);

// Not empty, free of "*" and "\", and valid UTF-8.
bool LdapValidName(std::string_view name);
// An identifier (a letter or "_", then letters, digits or "_") as it is;
// any other valid name escaped as a filter value. False for an invalid name.
bool LdapEscapeName(std::string_view name, std::string& escaped);
// The same; an invalid name raises ELdap "Invalid input name: %".
std::string LdapEscapeName(std::string_view name);
// Any text as a filter value: each control character and each of
// ! & ( ) * / < = > \ | ~ becomes "\" and two upper-case hexadecimal digits.
std::string LdapEscapeFilterValue(std::string_view value);

// The BER form of a filter text (RFC 4515, outer parentheses optional).
// Invalid text raises ELdap "Invalid Expression: %", or gives an empty
// result with noRaise; blank text gives an empty result.
std::string RawLdapTranslateFilter(std::string_view filter, bool noRaise = false);

// A SearchRequest (without message envelope). An empty filter means
// (objectClass=*).
std::string RawLdapSearch(std::string_view baseDN, bool typesOnly, std::string_view filter,
                          const std::vector<std::string>& attributes, int scope, int aliases, int sizeLimit,
                          int timeLimit);

}  // namespace quarn
