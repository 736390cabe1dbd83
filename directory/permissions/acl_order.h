#pragma once

// The console's rules for access-control entries of a DACL: how two entries
// compare, how an entry is found, added, widened or removed, and how a DACL
// is put in canonical order before it is written back. Only the DACL is
// ever touched.

#include <string>
#include <string_view>
#include <vector>

#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"
#include "directory/security/sid.h"

namespace quarn {

class TLdapClient;

// The descriptors of an object's ancestors: element 0 is the parent's,
// element 1 the grandparent's, and so on up to the base DN.
using TSecurityDescriptors = std::vector<TSecurityDescriptor>;

// satAccessDenied, satObjectAccessDenied, satCallbackAccessDenied and
// satCallbackObjectAccessDenied.
bool IsDenyAceType(TSecAceType type);

bool AceIsInherited(const TSecAce& ace);
// An entry that grants or denies nothing.
bool AceIsUseless(const TSecAce& ace);
// Equal in everything but the flags (an inherited copy equals its source).
bool AceIsEqual(const TSecAce& a, const TSecAce& b);

// The rights of a directory object that the generic rights of the mask
// stand for, its other rights kept: read gives list children, read
// properties, list object and read control; write gives self write, write
// properties and read control; execute gives list children and read
// control; all gives every right of a directory object. An object inherits
// an entry with generic rights as one with the rights they stand for.
TSecAccessMask MapGenericRights(TSecAccessMask mask);

// 0 for an explicit entry; for an inherited one, the number of consecutive
// ancestor levels, from `level` on, whose DACL holds an equal entry (the
// generic rights of both mapped).
int GetAceParentCount(const TSecAce& ace, const TSecurityDescriptors& ancestors, std::size_t level = 0);

// Negative when a goes before b, 0 when equivalent (or either is missing),
// positive otherwise. Keys, in order: explicit before inherited; parent
// count; deny before allow; type ordinal; no object type before one; the
// trustees' SID texts byte by byte.
int CompareAce(const TSecAce* a, const TSecAce* b, const TSecurityDescriptors& ancestors);

// Removes every entry with an empty mask and sorts the rest stably by
// CompareAce.
void SortAcl(TSecAcl& acl, const TSecurityDescriptors& ancestors);

// Reads the descriptors (DACL only) of every ancestor of `dn` up to the
// client's DefaultDN(baseDN) in one paged search, nearest first; entries
// without a readable descriptor are left out. False when the search fails
// (the client's result members tell why); no search for the base itself.
bool ReadAncestorDescriptors(TLdapClient& client, std::string_view dn, std::string_view baseDN,
                             TSecurityDescriptors& ancestors);

// Puts the object's DACL in canonical order. When the ancestors cannot be
// read, the entries are only cleared of empty masks and the result is false:
// the list is not in order and must not be written; `why` then names the
// object and the directory's reason.
bool TryOrderAcl(TLdapClient& client, std::string_view dn, std::string_view baseDN, TSecAcl& acl,
                 std::string& why);
// The same, `why` shown in an "LDAP Error" box.
bool OrderAcl(TLdapClient& client, std::string_view dn, std::string_view baseDN, TSecAcl& acl);

// Index of the first explicit DACL entry that matches, or -1. satUnknown,
// an empty SID and a null `objectType` or `inheritedObjectType` match
// anything; the mask and the flags match an entry holding at least their
// bits. Unless `flags` holds safInherited the walk stops at the first
// inherited entry.
int SecDescFindAce(const TSecurityDescriptor& sd, TSecAceType type, std::string_view sid, TSecAccessMask mask,
                   const TGuid* objectType, TSecAceFlags flags, const TGuid* inheritedObjectType);

// Appends an explicit DACL entry; the null GUID means no object type.
// Returns the entry, or null when the SID cannot be written as text.
TSecAce* SecDescAddAce(TSecurityDescriptor& sd, const TGuid& objectType, std::string_view sid,
                       TSecAceType type, TSecAccessMask mask);
// Widens the first explicit entry of that type, trustee and object type
// (the null GUID matching only entries without one) or appends a new one.
TSecAce* SecDescAddOrUpdateAce(TSecurityDescriptor& sd, const TGuid& objectType, std::string_view sid,
                               TSecAceType type, TSecAccessMask mask);
// Removes the first explicit entry of that type and trustee holding at least
// the mask; true when one was removed.
bool SecDescDeleteAce(TSecurityDescriptor& sd, const TGuid& objectType, std::string_view sid,
                      TSecAceType type, TSecAccessMask mask);

}  // namespace quarn
