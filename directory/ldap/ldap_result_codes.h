#pragma once

// LDAP result codes as the client names and words them.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

enum TLdapError : std::uint8_t {
  leUnknown,
  leSuccess,
  leOperationsError,
  leProtocolError,
  leTimeLimitExceeded,
  leSizeLimitExceeded,
  leCompareFalse,
  leCompareTrue,
  leAuthMethodNotSupported,
  leStrongAuthRequired,
  leReferral,
  leAdminLimitExceeded,
  leUnavailableCriticalExtension,
  leConfidentalityRequired,
  leSASLBindInProgress,
  leNoSuchAttribute,
  leUndefinedAttributeType,
  leInappropriateMatching,
  leConstraintViolation,
  leAttributeOrValueExists,
  leInvalidAttributeSyntax,
  leNoSuchObject,
  leAliasProblem,
  leInvalidDNSyntax,
  leAliasDereferencingProblem,
  leInappropriateAuthentication,
  leInvalidCredentials,
  leInsufficientAccessRights,
  leBusy,
  leUnavailable,
  leUnwillingToPerform,
  leLoopDetect,
  leNamingViolation,
  leObjectClassViolation,
  leNotAllowedOnNonLeaf,
  leNotAllowedOnRDN,
  leEntryAlreadyExists,
  leObjectClassModsProhibited,
  leAffectsMultipleDSAS,
  leNotSupported,
  leTimeout,
  leAuthorizationDenied,
};

// Result codes the client treats specially.
inline constexpr int LDAP_RES_SUCCESS = 0;
inline constexpr int LDAP_RES_COMPARE_FALSE = 5;
inline constexpr int LDAP_RES_COMPARE_TRUE = 6;
inline constexpr int LDAP_RES_REFERRAL = 10;
inline constexpr int LDAP_RES_SASL_BIND_IN_PROGRESS = 14;
inline constexpr int LDAP_RES_INVALID_CREDENTIALS = 49;

// True for a result that ends a search at one of the server's limits (time,
// size or administrative): the entries sent before it are true entries, the
// list is only cut short.
bool IsSearchLimitResult(int code);
// The member of a result code; leUnknown for a code the table does not hold.
TLdapError RawLdapError(int code);
// The member's name ("leNoSuchObject").
const char* LdapErrorName(TLdapError error);
// The member's readable text ("No such object").
std::string LdapErrorText(TLdapError error);
// "No such object (#32)"; error receives the member.
std::string RawLdapErrorString(int code, TLdapError& error);
// The system error code of the ", data 52e," part of a diagnostic (or of a
// text holding one), or 0.
std::uint32_t DiagnosticDataCode(std::string_view diagnostic);
// The Windows system error constant of a code ("ERROR_LOGON_FAILURE" for
// 1326, "WSAECONNRESET" for 10054), or empty when the table lacks it.
std::string WindowsErrorName(std::uint32_t code);

}  // namespace quarn
