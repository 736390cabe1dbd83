#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

// One (attribute name, value) pair per RDN of a DN, in DN order.
using TNameValueDNs = std::vector<std::pair<std::string, std::string>>;

// "\" and two hexadecimal digits become that byte; "\" and line breaks are
// dropped; "\" and any other character become that character.
std::string LdapUnescape(std::string_view text);

// A text written as the value of a DN attribute (RFC 4514): "," "+" """
// "\" "<" ">" ";" and "=" are escaped, as are a leading "#" or blank, a
// trailing blank, control characters and bytes that are not UTF-8.
std::string LdapEscapeDnValue(std::string_view value);

// Splits a DN into its DC, OU and CN values (unescaped; with escapeForCN,
// every ".", "/" and "\" of a value is then prefixed with "\"). Empty DN:
// false. A malformed DN or another attribute name: false with noRaise, else
// ELdap.
bool ParseDN(std::string_view dn, std::vector<std::string>& dc, std::vector<std::string>& ou,
             std::vector<std::string>& cn, bool escapeForCN = false, bool noRaise = false);

// Splits a DN into its (name, value) pairs, any attribute name, each value
// exactly as written (escapes kept), so that joining them gives the DN back.
bool ParseDN(std::string_view dn, TNameValueDNs& pairs, bool noRaise = false);

// `dn` is `ancestor` or lies under it, the two compared without regard to
// ASCII case.
bool DNIsWithin(std::string_view dn, std::string_view ancestor);

// The value of a DN's first RDN, unescaped ("Doe, John" for
// CN=Doe\, John,...); empty for a DN that does not parse.
std::string FirstRdnValue(std::string_view dn);

// The canonical path of a DN: the DC values joined with ".", then the other
// RDN values from the top down, each after a "/". Empty for an empty DN, or
// for one that does not parse when noRaise is set.
std::string DNToCN(std::string_view dn, bool noRaise = false);

}  // namespace quarn
