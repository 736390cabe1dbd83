#pragma once

// The rows of the access-control entry editor and how they become entries:
// each row names its trustee, property and class by the texts the user saw;
// the editor's tables turn those texts into a SID and GUIDs.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "directory/documents/ldap_documents.h"
#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"

namespace quarn {

// What the editor knows: trustee text (a DN or a well-known principal's
// name) to its SID text, property name (schema object or extended right) to
// its GUID, class name to its schemaIDGUID.
struct TAceEditorTables {
  std::map<std::string, std::string> trustees;
  std::map<std::string, TGuid> properties;
  std::map<std::string, TGuid> classes;
};

// A GUID as the schema cache keeps it: its 36-character text, the hex
// digits of its 16 bytes, or the bytes themselves.
bool GuidFromReadable(std::string_view value, TGuid& guid);

// The name a table gives a GUID; empty when none does.
std::string NameOfGuid(const std::map<std::string, TGuid>& table, const TGuid& guid);

// An editor row: {type: 0 allow / 1 deny, sid, mask, objectType, flags,
// iObjectType}.
TDocVariantData AceEditorRow(bool deny, const std::string& trustee, TSecAccessMask mask,
                             const std::string& objectType, TSecAceFlags flags,
                             const std::string& iObjectType);

// The rights and inheritance flags the editor's check boxes stand for; an
// entry's other bits (generic rights, synchronize, system security, audit
// flags) have no box and are kept as they are.
inline constexpr TSecAccessMask kEditorAccessBits = 0x000F01FF;
inline constexpr std::uint8_t kEditorFlagBits = 0x0F;

// The entries of the rows, in grid order: rows that differ only by rights
// share one entry (their rights ORed); every other row, and every row with
// other inheritance flags, makes a new entry in front of those before it.
// Object entries are made where a row has a property or a class. With an
// edited entry as `model`, each entry keeps the model's kind (a conditional
// or audit entry stays one, allow or deny and object as the row says) and
// its application data. False, with `result` partial, when a row's trustee
// has no valid SID in the tables.
bool AceRowsToAcl(const TDocVariantData& rows, const TAceEditorTables& tables, TSecAcl& result,
                  const TSecAce* model = nullptr);

// The kind an edited entry of type `original` takes when the user chose
// allow or deny and a property or class (object) or none: allow and deny
// entries, plain or conditional, follow the choice; audit and alarm
// entries follow only the object choice; other kinds stay as they are.
TSecAceType KeptAceType(TSecAceType original, bool deny, bool object);

// The trustee searches of typed text, every character of it literal:
// accounts (users, computers, groups) by their names or DN, and
// well-known principals by name.
std::string TrusteeAccountFilter(std::string_view typed);
std::string TrusteeWellKnownFilter(std::string_view typed);

}  // namespace quarn
