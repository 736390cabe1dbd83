#pragma once

// How the permission screens word an access-control entry: its kind, rights,
// inheritance and object types, readable or as the codes of the text form,
// and the rows of the advanced security dialog's entry grid.

#include <string>

#include "directory/documents/ldap_documents.h"
#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"

namespace quarn {

// Whether an entry allows or denies; other kinds (audit, callback, labels)
// are neither.
enum class TAceVerdict { avNone, avAllow, avDeny };
TAceVerdict AceVerdict(TSecAceType type);

// The rights of a mask. Raw: the code of every set bit, joined by ", " (a
// bit without code adds an empty item). Readable: "Full control" for
// exactly 0xF01FF; otherwise "List Content" standing for List Children with
// List Object, then the name of every other set bit in bit order.
std::string AccessNamesFromMask(TSecAccessMask mask, bool raw);
// Where an entry applies. Raw: the codes of the set flags joined by ", ".
// Readable: "This object", "This object and all descendants", "All
// descendants", "This object and direct descendants", "Direct descendants",
// or the empty text for an inherit-only entry that reaches nobody.
std::string AppliesToFromFlags(TSecAceFlags flags, bool raw);
// "Allow", "Deny" or the type's code; raw: always the code.
std::string AceTypeText(TSecAceType type, bool raw);

// The readable name of an object type as far as it is known without the
// directory: "NULL" for none, the known table's name, else the GUID's
// upper-case text.
std::string AclObjectTypeName(const TGuid& guid);

// A GUID as 36 upper-case characters, and the same in braces.
std::string GuidUpperText(const TGuid& guid);
std::string GuidBracesText(const TGuid& guid);

// One row per DACL entry, in order, with the members the entry grid shows
// (Hum_ and Raw_ for type, sid, mask, objectType, flags, iObjectType and
// iFrom) and those the actions read (_type, _sid, _mask, _flags,
// _objectType, _iObjectType). The names of trustees and object types and
// the ancestors are left to the caller: Hum_sid holds the SID text, the
// readable object types the known names or "NULL", and both iFrom empty.
TDocVariantData AclGridRows(const TSecAcl& dacl);

}  // namespace quarn
