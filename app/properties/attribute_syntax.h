#pragma once

// What the schema says of one attribute, and how a text the user typed for it
// becomes the value the directory stores: each syntax accepts its own forms
// (digits for integers, TRUE/FALSE, times as shown, hexadecimal for bytes,
// SID and SDDL texts) and anything else is refused with a reason, so that no
// malformed value is ever sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "directory/values/ldap_attribute_type.h"

class TQuarnStorage;

struct TAttributeSchema {
  std::string name;
  // "TRUE", "FALSE" or empty when the schema does not know the attribute.
  std::string isSingleValued;
  std::string attributeSyntax;  // "2.5.5.12"
  int oMSyntax = 0;
  std::optional<std::int64_t> rangeLower;
  std::optional<std::int64_t> rangeUpper;
};

// The schema's description of an attribute, from the schema cache of the
// store; only the name when the store, its cache or the attribute is missing.
TAttributeSchema LookUpAttributeSchema(TQuarnStorage* storage, std::string_view name);

// Converts a typed text into the stored value. False, with `error` saying
// what the attribute expects, when the text does not fit the syntax or the
// schema's range; `stored` is then left empty. `storage` is the client's own
// knowledge of the attribute (a FILETIME large integer accepts a date).
bool TypedToStored(const TAttributeSchema& schema, quarn::TLdapAttributeStorage storage,
                   std::string_view text, std::string& stored, std::string& error);
