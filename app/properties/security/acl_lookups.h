#pragma once

// The directory look-ups of the advanced security dialog: names of object
// types (schema objects and extended rights) and the ancestor each
// inherited entry of a DACL comes from. A refused search is shown in an
// "LDAP Error" box and what was found before it is kept.

#include <string>
#include <string_view>
#include <vector>

#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"

namespace quarn {

class TLdapClient;

// One name per GUID: "NULL" for the null GUID, the known table's name, the
// schema object's or the extended right's name, else the GUID's upper-case
// text. At most one schema search and one extended-rights search.
std::vector<std::string> GetObjectTypeNames(TLdapClient& client, const std::vector<TGuid>& guids);

// One DN per DACL entry: the nearest ancestor of `dn` (up to the client's
// DefaultDN(defaultDN)) whose explicit entries hold the inherited entry,
// read in one search; empty for explicit entries and those not matched.
std::vector<std::string> GetInheritedFrom(TLdapClient& client, std::string_view dn,
                                          std::string_view defaultDN, const TSecAcl& dacl);

}  // namespace quarn
