/*
 * Converts GUIDs between the 16-byte binary layout and the 36-character text, and maps a fixed set
 * of directory GUIDs to display names. Writing, reading and the literals of the name table all go
 * through the same two index arrays, so the byte order is decided in one place. The name lookup is
 * a binary search whose resulting row number is itself the enumeration value. The order of the
 * rows, of the enumeration members and of the bytes must therefore change together.
 */
#include "directory/security/guid.h"

#include <algorithm>

namespace quarn {
namespace {

constexpr char kHexLower[] = "0123456789abcdef";

// Text position of each byte of the binary layout: the first three fields are
// little-endian, so their bytes appear reversed in the text.
constexpr std::array<int, 16> kTextOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
// The offsets step over the hyphens at 8, 13, 18 and 23: after the pair at 6 comes the one at 9.
constexpr std::array<int, 16> kTextOffset = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// The result is -1 for anything but a hexadecimal digit, which lets ShortToUuid refuse the text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Builds a table key from a literal without checking it. The text must be the full 36 characters
// with lower-case digits, because a capital would give a wrong value instead of an error. In
// "4c164200-...", i = 0 reads "4c" at offset 0 and stores 0x4c in bytes[3].
constexpr TGuid Guid(std::string_view text) {
  TGuid guid;
  for (int i = 0; i < 16; ++i) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    const int at = kTextOffset[i];
    guid.bytes[kTextOrder[i]] = static_cast<std::uint8_t>(digit(text[at]) * 16 + digit(text[at + 1]));
  }
  return guid;
}

struct KnownAttribute {
  TGuid guid;
  std::string_view name;
};

// In the order of the enumeration, which is the ascending order of the bytes.
const std::array<KnownAttribute, kAdsKnownAttributeCount>& KnownAttributes() {
  // The bytes decide the order, not the text: "4c164200-..." is stored as 00 42 16 4c and so comes
  // before "00299570-...", stored as 70 95 29 00. A row out of order makes the binary search miss
  // GUIDs that are in the table. The table is built on first use and lives until the program ends.
  static const std::array<KnownAttribute, kAdsKnownAttributeCount> table = {{
      {TGuid{}, ""},
      {Guid("4c164200-20c0-11d0-a768-00aa006e0529"), "User-Account-Restrictions"},
      {Guid("5b47d60f-6090-40b2-9f37-2a4de88f3063"), "ms-DS-Key-Credential-Link"},
      {Guid("5f202010-79a5-11d0-9020-00c04fc2d4cf"), "User-Login"},
      {Guid("4828cc14-1437-45bc-9b07-ad6f015e5f28"), "inetOrgPerson"},
      {Guid("6db69a1c-9422-11d1-aebd-0000f80367c1"), "Terminal-Server"},
      {Guid("46a9b11d-60ae-405a-b7e8-ff8a58d456d2"), "Token-Groups-Global-And-Universal"},
      {Guid("4125c71f-7fac-4ff0-bcb7-f09a41325286"), "DS-Set-Owner"},
      {Guid("bc0ac240-79a9-11d0-9020-00c04fc2d4cf"), "MemberShip"},
      {Guid("59ba2f42-79a2-11d0-9020-00c04fc2d3cf"), "General-Information"},
      {Guid("72e39547-7b18-11d1-adef-00c04fd8d5cd"), "DNS-Host-Name"},
      {Guid("bf967950-0de6-11d0-a285-00aa003049e2"), "Description"},
      {Guid("ab721a52-1e2f-11d0-9819-00aa0040529b"), "Domain-Administer-Server"},
      {Guid("ab721a53-1e2f-11d0-9819-00aa0040529b"), "User-Change-Password"},
      {Guid("bf967953-0de6-11d0-a285-00aa003049e2"), "Display-Name"},
      {Guid("e48d0154-bcf8-11d1-8702-00c04fb96050"), "Public-Information"},
      {Guid("ab721a54-1e2f-11d0-9819-00aa0040529b"), "Send-As"},
      {Guid("ab721a55-1e2f-11d0-9819-00aa0040529b"), "Send-To"},
      {Guid("ab721a56-1e2f-11d0-9819-00aa0040529b"), "Receive-As"},
      {Guid("c7407360-20bf-11d0-a768-00aa006e0529"), "Domain-Password"},
      {Guid("5805bc62-bdc9-4428-a5e2-856a0f4c185e"), "Terminal-Server-License-Server"},
      {Guid("0e10c968-78fb-11d2-90d4-00c04f79dc55"), "Certificate-Enrollment"},
      {Guid("b7c69e6d-2cc7-11d2-854e-00a0c983f608"), "Token-Groups"},
      {Guid("00299570-246d-11d0-a768-00aa006e0529"), "User-Force-Change-Password"},
      {Guid("68b1d179-0d15-4d4f-ab71-46152e79a7bc"), "Allowed-To-Authenticate"},
      {Guid("ccc2dc7d-a6ad-4a7a-8846-c04e3cc53501"), "Unexpire-Password"},
      {Guid("bf967a7f-0de6-11d0-a285-00aa003049e2"), "X509-Cert"},
      {Guid("bf967a86-0de6-11d0-a285-00aa003049e2"), "Computer"},
      {Guid("77b5b886-944a-11d1-aebd-0000f80367c1"), "Personal-Information"},
      {Guid("f3a64788-5306-11d1-a9c5-0000f80367c1"), "Service-Principal-Name"},
      {Guid("edacfd8f-ffb3-11d1-b41d-00a0c968f939"), "Apply-Group-Policy"},
      {Guid("ea1b7b93-5e48-46d5-bc6c-4df4fda78a35"), "ms-TPM-Tpm-Information-For-Computer"},
      {Guid("bf967a9c-0de6-11d0-a285-00aa003049e2"), "Group"},
      {Guid("9b026da6-0d3c-465c-8bee-5199d7165cba"), "DS-Validated-Write-Computer"},
      {Guid("bf967aa8-0de6-11d0-a285-00aa003049e2"), "Print-Queue"},
      {Guid("440820ad-65b4-11d1-a3da-0000f875ae0d"), "Add-GUID"},
      {Guid("e45795b2-9455-11d1-aebd-0000f80367c1"), "Email-Information"},
      {Guid("e45795b3-9455-11d1-aebd-0000f80367c1"), "Web-Information"},
      {Guid("bf967aba-0de6-11d0-a285-00aa003049e2"), "User"},
      {Guid("3e0abfd0-126a-11d0-a060-00aa006c33ed"), "SAM-Account-Name"},
      {Guid("91e647de-d96f-4b70-9557-d63ff4f3ccd8"), "Private-Information"},
      {Guid("3f78c3e5-f79a-46bd-a0b8-9d18116ddc79"), "ms-DS-Allowed-To-Act-On-Behalf-Of-Other-Identity"},
      {Guid("037088f8-0ae1-11d2-b422-00a0c968f939"), "RAS-Information"},
  }};
  return table;
}

}  // namespace

bool TGuid::IsNull() const {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void AppendShortUuid(const TGuid& guid, std::string& text) {
  char out[36];
  // The loop below writes only digit positions, so the four hyphens are what remains of this fill.
  std::fill(std::begin(out), std::end(out), '-');
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t b = guid.bytes[kTextOrder[i]];
    out[kTextOffset[i]] = kHexLower[b >> 4];
    out[kTextOffset[i] + 1] = kHexLower[b & 15];
  }
  text.append(out, sizeof out);
}

std::string GuidToText(const TGuid& guid) {
  std::string text;
  AppendShortUuid(guid, text);
  return text;
}

bool ShortToUuid(std::string_view text, TGuid& guid) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return false;
  // Digits go into a local first, so a bad one found halfway leaves the caller's GUID as it was.
  TGuid read;
  for (int i = 0; i < 16; ++i) {
    const int high = HexValue(text[kTextOffset[i]]);
    const int low = HexValue(text[kTextOffset[i] + 1]);
    if (high < 0 || low < 0) return false;
    read.bytes[kTextOrder[i]] = static_cast<std::uint8_t>(high * 16 + low);
  }
  guid = read;
  return true;
}

TAdsKnownAttribute UuidToKnownAttribute(const TGuid& guid) {
  const auto& table = KnownAttributes();
  // Row 0 is the null GUID and stays out of the search. Looking up a null GUID stops at the first
  // real row, fails the equality test and gives kaNull.
  const auto found = std::lower_bound(table.begin() + 1, table.end(), guid,
                                      [](const KnownAttribute& a, const TGuid& g) { return a.guid < g; });
  if (found == table.end() || found->guid != guid) return TAdsKnownAttribute::kaNull;
  return static_cast<TAdsKnownAttribute>(found - table.begin());
}

// The member is used as an index without a range check, so it must be a declared one. The
// reference points into the static table and stays valid.
const TGuid& KnownAttributeUuid(TAdsKnownAttribute member) {
  return KnownAttributes()[static_cast<int>(member)].guid;
}

std::string_view KnownAttributeName(TAdsKnownAttribute member) {
  return KnownAttributes()[static_cast<int>(member)].name;
}

// It has the signature of TAppendShortUuid and can be given to a writer in place of
// AppendShortUuid. A name written this way is not something ShortToUuid reads back.
void AppendShortKnownUuid(const TGuid& guid, std::string& text) {
  const TAdsKnownAttribute known = UuidToKnownAttribute(guid);
  if (known == TAdsKnownAttribute::kaNull)
    AppendShortUuid(guid, text);
  else
    text += KnownAttributeName(known);
}

}  // namespace quarn
