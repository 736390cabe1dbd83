#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// A GUID in its usual binary layout: the first three fields little-endian,
// the last eight bytes as they are.
struct TGuid {
  std::array<std::uint8_t, 16> bytes{};

  bool IsNull() const;
  friend bool operator==(const TGuid&, const TGuid&) = default;
  friend auto operator<=>(const TGuid&, const TGuid&) = default;
};

// Writes a GUID as text into `text`.
using TAppendShortUuid = void (*)(const TGuid& guid, std::string& text);
// Reads a whole text as a GUID; false when it is not one.
using TShortToUuid = bool (*)(std::string_view text, TGuid& guid);

// Appends the 36-character form with lower-case hexadecimal digits and no
// braces: 4c164200-20c0-11d0-a768-00aa006e0529.
void AppendShortUuid(const TGuid& guid, std::string& text);
std::string GuidToText(const TGuid& guid);

// Reads exactly the 36-character form (either case of digit); nothing else.
bool ShortToUuid(std::string_view text, TGuid& guid);

// Active Directory schema and extended-right GUIDs the permission screens
// name instead of showing the raw GUID. kaNull: not in the table.
enum class TAdsKnownAttribute : std::uint8_t {
  kaNull,
  kaUserAccountRestrictions,
  kaMsDsKeyCredentialLink,
  kaUserLogon,
  kaInetOrgPerson,
  kaTerminalServer,
  kaTokenGroupsGlobalAndUniversal,
  kaDsSetOwner,
  kaMemberShip,
  kaGeneralInformation,
  kaDnsHostName,
  kaDescription,
  kaDomainAdministerServer,
  kaUserChangePassword,
  kaDisplayName,
  kaPublicInformation,
  kaSendAs,
  kaSendTo,
  kaReceiveAs,
  kaDomainPassword,
  kaTerminalServerLicenseServer,
  kaCertificateEnrollment,
  kaTokenGroups,
  kaUserForceChangePassword,
  kaAllowedToAuthenticate,
  kaUnexpirePassword,
  kaX509Cert,
  kaComputer,
  kaPersonalInformation,
  kaServicePrincipalName,
  kaApplyGroupPolicy,
  kaMsTpmInformationForComputer,
  kaGroup,
  kaDsValidatedWriteComputer,
  kaPrintQueue,
  kaAddGuid,
  kaEmailInformation,
  kaWebInformation,
  kaUser,
  kaSamAccountName,
  kaPrivateInformation,
  kaMsDsAllowedToActOnBehalfOfOtherIdentity,
  kaRasInformation,
};
inline constexpr int kAdsKnownAttributeCount = 43;

TAdsKnownAttribute UuidToKnownAttribute(const TGuid& guid);
// The GUID and display name of a member (kaNull: the null GUID, empty name).
const TGuid& KnownAttributeUuid(TAdsKnownAttribute member);
std::string_view KnownAttributeName(TAdsKnownAttribute member);
// Appends the member's name when the GUID is known, else its text form.
void AppendShortKnownUuid(const TGuid& guid, std::string& text);

}  // namespace quarn
