#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"
#include "directory/security/sid.h"

namespace quarn {

// The result of every reader of the text form (descriptors, entries and
// conditional expressions).
enum class TAceTextParse : std::uint8_t {
  tpSuccess,
  tpInvalidOwner,
  tpInvalidGroup,
  tpInvalidType,
  tpInvalidFlags,
  tpInvalidMask,
  tpInvalidGuid,
  tpInvalidCondition,
  tpTooManyNodes,
  tpTooDeep,
  tpMissingParenthesis,
  tpUnterminatedString,
  tpTokenTooLong,
  tpMissingValue,
  tpInvalidBinaryToken,
  tpUnexpectedToken,
  tpInvalidComposite,
  tpInvalidUtf8,
  tpInvalidSid,
  tpInvalidOctetString,
  tpInvalidText,
};
std::string_view AceTextParseName(TAceTextParse result);

// Vocabulary of the text form, also shown by the permission screens.
// Entry types by ordinal (empty: no code).
extern const std::array<std::string_view, kSecAceTypeCount> SAT_SDDL;
// Entry flags by bit.
extern const std::array<std::string_view, 8> SAF_SDDL;
// Access rights by bit.
extern const std::array<std::string_view, 32> SAM_SDDL;
inline constexpr TSecAccessMask SamWithSddl = 0xF00F01FF;
// Codes that stand for a whole mask, and their masks.
extern const std::array<std::string_view, 8> SAR_SDDL;
extern const std::array<TSecAccessMask, 8> SAR_MASK;

// The two-letter alias of a well-known SID or domain RID (empty: none).
std::string_view SddlAlias(TWellKnownSid member);
std::string_view SddlAlias(TWellKnownRid member);

// Reads one SID (an alias or an "S-1-" text) at the cursor and the blanks
// after it. Domain aliases need `domainSid` (binary, may be empty).
bool SddlNextSid(std::string_view& cursor, RawSid& sid, std::string_view domainSid);
// Appends the SID's alias, or its "S-1-" text.
void SddlAppendSid(std::string& out, std::string_view sid, std::string_view domainSid);
// Reads rights up to the next ";" or the end; true when the mask is not 0.
bool SddlNextMask(std::string_view& cursor, TSecAccessMask& mask);
// Appends the rights text (nothing for 0).
void SddlAppendMask(std::string& out, TSecAccessMask mask);

// The application data of an entry, after its last ";". Domain aliases in
// a condition need `domainSid`, as they do everywhere else in the entry.
TAceTextParse SddlNextOpaque(std::string_view& cursor, TSecAce& ace, std::string_view domainSid = {});
void SddlAppendOpaque(std::string& out, const TSecAce& ace, std::string_view domainSid);

// Decodes a binary descriptor and, when that succeeds, sets `text` to its
// SDDL; `text` is left unchanged otherwise.
bool SecurityDescriptorToText(std::string_view binary, std::string& text, std::string_view domainSid,
                              TAppendShortUuid uuid = nullptr);

// Appends each byte as two lower-case hexadecimal digits.
void AppendHexBytes(std::string& out, std::string_view bytes);
// Appends `value` in lower-case hexadecimal in whole bytes (0x100 -> "0100").
void AppendHexWholeBytes(std::string& out, std::uint64_t value);

}  // namespace quarn
