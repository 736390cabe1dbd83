#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "directory/security/guid.h"
#include "directory/security/sid.h"
#include "directory/values/ldap_attribute_type.h"

namespace quarn {

// FILETIME value (100-ns units since 1601-01-01 UTC) at and above which an
// account never expires.
inline constexpr std::uint64_t kFileTimeNever = 0x7FFFFFFFFFFFFFFFull;

// "YYYY-MM-DDThh:mm:ss" in UTC, or "YYYY-MM-DD" at midnight; "Never expires"
// from kFileTimeNever on. 0 and text that is no number: false.
bool FileTimeToText(std::string_view value, std::string& text);
// A generalized time (YYYYMMDDhhmmss, optional fraction, optional "Z") in
// the same form; false for text that does not read as a date.
bool GeneralizedTimeToText(std::string_view value, std::string& text);
// The usual upper-case GUID text, 8-4-4-4-12, of exactly 16 bytes.
bool GuidBytesToText(std::string_view value, std::string& text);

// Replaces a raw value by its readable text for the storage kind: times,
// SIDs, GUIDs and security descriptors as text, passwords hidden, UTF-8 text
// (without control characters but tabs and line breaks) kept, and anything
// else as lower-case hexadecimal. True when the value was
// hidden or replaced by hexadecimal. The domain SID and the GUID namer only
// shape security descriptors (either may be absent).
bool AttributeValueMakeReadable(std::string& value, TLdapAttributeStorage storage,
                                const RawSid* domainSid = nullptr, TAppendShortUuid guidNamer = nullptr);

// The document value of one attribute value.
nlohmann::ordered_json AttributeValueToVariant(std::string_view value, TLdapAttributeStorage storage,
                                               const RawSid* domainSid = nullptr,
                                               TAppendShortUuid guidNamer = nullptr);

}  // namespace quarn
