#pragma once

// Basic Encoding Rules as LDAP, CLDAP and X.509 use them: definite lengths,
// one-byte tags. Byte strings are std::string. Readers walk a buffer with a
// position counted from 1, check every length against what is left, and
// return tag 5 (NULL), false, 0 or -1 instead of reading past the end.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

inline constexpr int ASN1_BOOLEAN = 1;
inline constexpr int ASN1_INT = 2;
inline constexpr int ASN1_BITSTR = 3;
inline constexpr int ASN1_OCTSTR = 4;
inline constexpr int ASN1_NULL = 5;
inline constexpr int ASN1_OBJID = 6;
inline constexpr int ASN1_ENUM = 10;
inline constexpr int ASN1_UTF8STRING = 12;
inline constexpr int ASN1_PRINTSTRING = 19;
inline constexpr int ASN1_UTCTIME = 23;
inline constexpr int ASN1_GENTIME = 24;
inline constexpr int ASN1_SEQ = 0x30;
inline constexpr int ASN1_CL_CTR = 0x80;  // context-specific class
inline constexpr int ASN1_CL_APP = 0x40;  // application class
inline constexpr int ASN1_CONSTRUCTED = 0x20;

// BOOLEAN elements: [0] false, [1] true.
inline constexpr std::string_view ASN1_BOOLEAN_VALUE[2] = {std::string_view("\x01\x01\x00", 3),
                                                           "\x01\x01\xff"};
// For fields that default to FALSE: false is left out.
inline constexpr std::string_view ASN1_BOOLEAN_NONE[2] = {"", "\x01\x01\xff"};
inline constexpr std::string_view ASN1_ZERO_VALUE = std::string_view("\x00", 1);
inline constexpr std::string_view ASN1_NULL_VALUE = std::string_view("\x05\x00", 2);

// A time element's value: none means "no expiry" (99991231235959Z).
using TAsnTime = std::optional<std::chrono::sys_seconds>;

// The codec's own error (AsnTime of a year up to 1900).
class EAsn1 : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TAsnParts = std::initializer_list<std::string_view>;

// Encoders.
int AsnEncLen(std::uint32_t length, std::uint8_t* dest);  // dest holds at least 5 bytes
std::string AsnEncInt(std::int64_t value);
std::string Asn(int tag, TAsnParts parts);
std::string Asn(int tag, const std::vector<std::string>& parts);
std::string Asn(std::int64_t value, int tag = ASN1_INT);
std::string AsnTyped(std::string_view content, int tag);
std::string AsnSeq(TAsnParts parts);
std::string AsnSeq(const std::vector<std::string>& parts);
std::string AsnArr(const std::vector<std::string>& texts, int tag);
void AsnAdd(std::string& data, std::string_view content, int tag);
void AsnEncOidItem(std::uint64_t value, std::string& out);
std::string AsnEncOid(std::string_view dotted);  // empty when invalid
std::string AsnOid(std::string_view dotted);
std::string AsnText(std::string_view text);
std::string AsnTime(const TAsnTime& time);  // throws EAsn1 for years up to 1900
std::string AsnBigInt(std::string_view magnitude, int tag = ASN1_INT);
// OCTET STRING holding SEQUENCE(parts); the parts and the temporary
// sequence are overwritten with zeros (key material).
std::string AsnSafeOct(std::vector<std::string>& parts);

// Readers.
// The header of the element at pos: true, with pos on its first content
// byte, when it is valid and its content fits in the buffer. A header that
// is invalid past its first two bytes leaves pos past what was read of it.
inline bool AsnDecHeader(int& pos, std::string_view buffer, int& tag, int& length) {
  const auto size = static_cast<std::int64_t>(buffer.size());
  std::int64_t at = pos;
  if (at < 1 || at + 1 > size) return false;  // tag and first length byte
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
  const int readTag = bytes[at - 1];
  std::uint64_t value = bytes[at];
  at += 2;
  if (value >= 0x80) {
    const auto count = static_cast<std::int64_t>(value & 0x7F);
    if (count == 0 || count > 4 || at + count - 1 > size) {
      pos = static_cast<int>(at);
      return false;
    }
    value = 0;
    for (const std::int64_t stop = at + count; at < stop; ++at) value = (value << 8) | bytes[at - 1];
    if (value >= 0x80000000u) {
      pos = static_cast<int>(at);
      return false;
    }
  }
  pos = static_cast<int>(at);
  if (at + static_cast<std::int64_t>(value) - 1 > size) return false;
  tag = readTag;
  length = static_cast<int>(value);
  return true;
}
std::int64_t AsnDecInt(int& pos, std::string_view buffer, int length);
std::string AsnDecOid(int pos, int end, std::string_view buffer);
std::string AsnDecIp(const void* data, int length);
bool AsnDecChunk(std::string_view buffer, int tag);
int AsnNext(int& pos, std::string_view buffer, std::string* value = nullptr, int* end = nullptr);
int AsnNextRaw(int& pos, std::string_view buffer, std::string& value, bool includeHeader = false);
// As AsnNext, with the element's content as a view of the buffer, not
// converted (an INTEGER stays its bytes): for readers that keep what they
// need and copy it once.
inline int AsnNextView(int& pos, std::string_view buffer, std::string_view& value, int* end = nullptr) {
  value = {};
  int tag = ASN1_NULL, length = 0;
  if (!AsnDecHeader(pos, buffer, tag, length)) return ASN1_NULL;
  if (end) *end = pos + length;
  value = std::string_view(buffer.data() + pos - 1, static_cast<std::size_t>(length));
  if (!(tag & ASN1_CONSTRUCTED)) pos += length;
  return tag;
}
// The number of elements in a constructed element's content, up to the first
// one cut short (what a reader reserves room for).
int AsnCount(std::string_view content);
std::int64_t AsnNextInteger(int& pos, std::string_view buffer, int& tag);
bool AsnNextBigInt(int& pos, std::string_view buffer, std::string& value);
bool AsnNextTime(int& pos, std::string_view buffer, TAsnTime& value);
int AsnNextInit(std::vector<int>& positions, int count);

}  // namespace quarn
