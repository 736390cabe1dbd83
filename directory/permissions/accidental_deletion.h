#pragma once

// Protection of a directory object against accidental deletion: a deny
// entry for Everyone on the object (Delete and Delete-Tree) and one on its
// parent (Delete-Child).

#include <string_view>

#include "directory/security/security_descriptor.h"

namespace quarn {

class TLdapClient;

// Everyone may not delete the object or its tree.
inline constexpr TSecAccessMask kProtectObjectMask = samDelete | samDeleteTree;
// Everyone may not delete the parent's children.
inline constexpr TSecAccessMask kProtectParentMask = samDeleteChild;

// Index of the first explicit DACL entry denying Everyone at least `mask`
// without object type, or -1.
int FindEveryoneDeny(const TSecurityDescriptor& sd, TSecAccessMask mask);
// Widens that entry by `mask`, or appends one denying Everyone `mask`;
// false when it cannot be made.
bool AddEveryoneDeny(TSecurityDescriptor& sd, TSecAccessMask mask);

// Adds (protect) or removes (unprotect) the object's deny entry in `sd`, the
// object's current descriptor, and puts its DACL in canonical order; the
// caller writes `sd` back when the result is true. Protecting also adds the
// parent's deny entry when it is missing, after the user agrees, and writes
// the parent's DACL at once. Failures are shown in a box and give false;
// so does a DACL with a new denial that cannot be put in canonical order
// (its ancestors unreadable), which is then not written.
bool ProtectAgainstAccidentalDeletion(TLdapClient& client, std::string_view dn, std::string_view baseDN,
                                      TSecurityDescriptor& sd, bool protect);

}  // namespace quarn
