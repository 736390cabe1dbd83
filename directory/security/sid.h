#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/security/guid.h"

namespace quarn {

// A byte string holding exactly one binary SID: revision 1, the
// sub-authority count n, a 48-bit big-endian authority and n 32-bit
// little-endian sub-authorities (8 + 4n bytes). Empty: no SID.
using RawSid = std::string;

// The working record of a binary SID, with room for every sub-authority.
struct TSid {
  std::uint8_t Revision = 1;
  std::uint8_t SubAuthorityCount = 0;
  std::array<std::uint8_t, 6> IdentifierAuthority{};
  std::array<std::uint32_t, 255> SubAuthority{};

  // The authority as a number (48 bits).
  std::uint64_t Authority() const;
  void SetAuthority(std::uint64_t authority);
};

// Reads a binary SID; false when `raw` is not a valid RawSid.
bool RawToSid(std::string_view raw, TSid& sid);
RawSid ToRawSid(const TSid& sid);
bool IsValidRawSid(std::string_view raw);

// "S-1-5-21-..."; the authority in decimal, or as "0x" and twelve upper-case
// hexadecimal digits when it does not fit 32 bits. Revision other than 1:
// empty text.
std::string SidToText(const TSid& sid);
void SidAppendShort(const TSid& sid, std::string& text);
// Text of a valid RawSid; an invalid one gives the empty text.
std::string RawSidToText(std::string_view raw);

// Reads a SID text at the front of `cursor` and moves the cursor past it
// (and past the separators after each number). False when the text is not a
// SID: it must start "S-1-" and a digit; a sub-authority above 32 bits, a
// decimal authority above 32 bits or a 256th sub-authority is refused. The
// authority may also be "0x" and up to twelve hexadecimal digits.
bool TextToSid(std::string_view& cursor, TSid& sid);
// True only when the whole text is one SID; `raw` is emptied first.
bool TextToRawSid(std::string_view text, RawSid& raw);

// Revision 1, authority 5, first sub-authority 21, four or five in all.
bool SidIsDomain(const TSid& sid);
bool RawSidIsDomain(std::string_view raw);
// Empty text: true with an empty `raw`. The text of a domain SID: true and
// the SID with five sub-authorities, the last one 0. Anything else: false.
bool TryDomainTextToSid(std::string_view text, RawSid& raw);

// The well-known SIDs, in their fixed order (wksNull: S-1-0-0, never built).
enum class TWellKnownSid : std::uint8_t {
  wksNull,
  wksWorld,
  wksLocal,
  wksConsoleLogon,
  wksCreatorOwner,
  wksCreatorGroup,
  wksCreatorOwnerServer,
  wksCreatorGroupServer,
  wksCreatorOwnerRights,
  wksIntegrityUntrusted,
  wksIntegrityLow,
  wksIntegrityMedium,
  wksIntegrityMediumPlus,
  wksIntegrityHigh,
  wksIntegritySystem,
  wksIntegrityProtectedProcess,
  wksIntegritySecureProcess,
  wksAuthenticationAuthorityAsserted,
  wksAuthenticationServiceAsserted,
  wksAuthenticationFreshKeyAuth,
  wksAuthenticationKeyTrust,
  wksAuthenticationKeyPropertyMfa,
  wksAuthenticationKeyPropertyAttestation,
  wksNtAuthority,
  wksDialup,
  wksNetwork,
  wksBatch,
  wksInteractive,
  wksService,
  wksAnonymous,
  wksProxy,
  wksEnterpriseControllers,
  wksSelf,
  wksAuthenticatedUser,
  wksRestrictedCode,
  wksTerminalServer,
  wksRemoteLogonId,
  wksThisOrganisation,
  wksIisUser,
  wksLocalSystem,
  wksLocalService,
  wksNetworkService,
  wksLocalAccount,
  wksLocalAccountAndAdministrator,
  wksBuiltinDomain,
  wksBuiltinAdministrators,
  wksBuiltinUsers,
  wksBuiltinGuests,
  wksBuiltinPowerUsers,
  wksBuiltinAccountOperators,
  wksBuiltinSystemOperators,
  wksBuiltinPrintOperators,
  wksBuiltinBackupOperators,
  wksBuiltinReplicator,
  wksBuiltinRasServers,
  wksBuiltinPreWindows2000CompatibleAccess,
  wksBuiltinRemoteDesktopUsers,
  wksBuiltinNetworkConfigurationOperators,
  wksBuiltinIncomingForestTrustBuilders,
  wksBuiltinPerfMonitoringUsers,
  wksBuiltinPerfLoggingUsers,
  wksBuiltinAuthorizationAccess,
  wksBuiltinTerminalServerLicenseServers,
  wksBuiltinDcomUsers,
  wksBuiltinIUsers,
  wksBuiltinCryptoOperators,
  wksBuiltinUnknown,
  wksBuiltinCacheablePrincipalsGroups,
  wksBuiltinNonCacheablePrincipalsGroups,
  wksBuiltinEventLogReadersGroup,
  wksBuiltinCertSvcDComAccessGroup,
  wksBuiltinRdsRemoteAccessServers,
  wksBuiltinRdsEndpointServers,
  wksBuiltinRdsManagementServers,
  wksBuiltinHyperVAdmins,
  wksBuiltinAccessControlAssistanceOperators,
  wksBuiltinRemoteManagementUsers,
  wksBuiltinDefaultSystemManagedGroup,
  wksBuiltinStorageReplicaAdmins,
  wksBuiltinDeviceOwners,
  wksBuiltinWriteRestrictedCode,
  wksBuiltinUserModeDriver,
  wksCapabilityInternetClient,
  wksCapabilityInternetClientServer,
  wksCapabilityPrivateNetworkClientServer,
  wksCapabilityPicturesLibrary,
  wksCapabilityVideosLibrary,
  wksCapabilityMusicLibrary,
  wksCapabilityDocumentsLibrary,
  wksCapabilityEnterpriseAuthentication,
  wksCapabilitySharedUserCertificates,
  wksCapabilityRemovableStorage,
  wksCapabilityAppointments,
  wksCapabilityContacts,
  wksBuiltinAnyPackage,
  wksBuiltinAnyRestrictedPackage,
  wksNtlmAuthentication,
  wksSChannelAuthentication,
  wksDigestAuthentication,
};
inline constexpr int kWellKnownSidCount = 99;

// The domain-relative identifiers the console builds domain SIDs from.
enum class TWellKnownRid : std::uint8_t {
  wkrGroupReadOnlyEnterpriseControllers,   // 498
  wkrUserAdmin,                            // 500
  wkrUserGuest,                            // 501
  wkrUserKrbtgt,                           // 502
  wkrGroupAdmins,                          // 512
  wkrGroupUsers,                           // 513
  wkrGroupGuests,                          // 514
  wkrGroupComputers,                       // 515
  wkrGroupControllers,                     // 516
  wkrGroupCertPublishers,                  // 517
  wkrGroupSchemaAdmins,                    // 518
  wkrGroupEnterpriseAdmins,                // 519
  wkrGroupPolicyAdmins,                    // 520
  wkrGroupReadOnlyControllers,             // 521
  wkrGroupCloneableControllers,            // 522
  wkrGroupProtectedUsers,                  // 525
  wkrGroupKeyAdmins,                       // 526
  wkrGroupEnterpriseKeyAdmins,             // 527
  wkrAliasRasServers,                      // 553
  wkrAliasAllowedRodcPasswordReplication,  // 571
  wkrAliasDeniedRodcPasswordReplication,   // 572
  wkrRid584,                               // 584
};
inline constexpr int kWellKnownRidCount = 22;
std::uint32_t WellKnownRidValue(TWellKnownRid member);

// The binary SID of a member (empty for wksNull).
const RawSid& KnownRawSid(TWellKnownSid member);
void KnownSid(TWellKnownSid member, TSid& sid);
// The domain SID's revision, authority and first four sub-authorities with
// the member's RID as fifth. An invalid domain gives the empty RawSid.
RawSid KnownRidSid(TWellKnownRid member, std::string_view domainSid);

// The member whose SID equals the given one, or wksNull.
TWellKnownSid SidToKnown(const TSid& sid);
TWellKnownSid RawSidToKnown(std::string_view raw);
// The text must be exactly one SID.
TWellKnownSid SidTextToKnown(std::string_view text);

}  // namespace quarn
