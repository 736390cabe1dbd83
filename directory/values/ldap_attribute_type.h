#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/values/ldap_enum_set.h"

namespace quarn {

// The Active Directory attributes the client knows by type, in this order.
enum TLdapAttributeType : unsigned char {
  atUndefined,
  atDistinguishedName,
  atObjectClass,
  atObjectCategory,
  atAlias,
  atName,
  atCommonName,
  atSurName,
  atGivenName,
  atDisplayName,
  atUserPrincipalName,
  atUserAccountControl,
  atSystemFlags,
  atSAMAccountName,
  atSAMAccountType,
  atAdminCount,
  atDescription,
  atGenerationQualifier,
  atInitials,
  atOrganizationName,
  atOrganizationUnitName,
  atMail,
  atMemberOf,
  atCountryName,
  atLocalityName,
  atStateName,
  atStreetAddress,
  atTelephoneNumber,
  atTitle,
  atSerialNumber,
  atMember,
  atOwner,
  atGroupType,
  atPrimaryGroupID,
  atNTSecurityDescriptor,
  atObjectSid,
  atObjectGuid,
  atLogonCount,
  atBadPwdCount,
  atDnsHostName,
  atAccountExpires,
  atBadPasswordTime,
  atLastLogon,
  atLastLogonTimestamp,
  atLastLogoff,
  atLockoutTime,
  atPwdLastSet,
  atMcsAdmPwdExpirationTime,
  atWhenCreated,
  atWhenChanged,
  atOperatingSystem,
  atOperatingSystemVersion,
  atServicePrincipalName,
  atUnicodePwd,
  atAccountNameHistory,
};
inline constexpr int kLdapAttributeTypeCount = atAccountNameHistory + 1;

using TLdapAttributeTypes = TEnumSet<TLdapAttributeType>;

// How the values of an attribute are stored, which decides how they read.
enum TLdapAttributeStorage : unsigned char {
  lasUndefined,
  lasText,
  lasInteger,
  lasUserAccountControl,
  lasSystemFlags,
  lasGroupType,
  lasSamAccountType,
  lasFileTime,
  lasGeneralizedTime,
  lasSid,
  lasGuid,
  lasSecurityDescriptor,
  lasUnicodePwd,
};

// The LDAP display name of a type ("" for atUndefined).
const std::string& AttributeTypeName(TLdapAttributeType type);
TLdapAttributeStorage AttributeTypeStorage(TLdapAttributeType type);

// The known type of an attribute name (display names and the eight long
// alternative names), compared without regard to ASCII case; atUndefined
// for any other name.
TLdapAttributeType AttributeNameType(std::string_view name);

// The display names of the members of a set, in type order.
std::vector<std::string> ToText(TLdapAttributeTypes types);

// An attribute name as held by every attribute of the process: one shared
// copy per distinct name, with its known type resolved once.
struct TLdapAttributeName {
  std::string text;
  TLdapAttributeType type;
};
const TLdapAttributeName* InternAttributeName(std::string_view name);

// ASCII case-insensitive comparison of attribute names.
bool SameAttributeName(std::string_view a, std::string_view b);

}  // namespace quarn
