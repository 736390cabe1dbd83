#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/values/ldap_attribute_type.h"
#include "directory/values/ldap_enum_set.h"

namespace quarn {

// Bits of userAccountControl; member i of the enumeration is bit i of a set.
enum TUserAccountControl : unsigned char {
  uacScript,
  uacAccountDisable,
  uacHomeDirRequired,
  uacLockedOut,
  uacPasswordNotRequired,
  uacPasswordCannotChange,
  uacPasswordUnencrypted,
  uacTempDuplicateAccount,
  uacNormalAccount,
  uacInterDomainTrusted,
  uacWorkstationTrusted,
  uacServerTrusted,
  uacPasswordDoNotExpire,
  uacLogonAccount,
  uacSmartcardRequired,
  uacKerberosTrustedForDelegation,
  uacKerberosNotDelegated,
  uacKerberosDesOnly,
  uacKerberosRequirePreAuth,
  uacPasswordExpired,
  uacKerberosTrustedToDelegate,
  uacKerberosNoPac,
  uacPartialSecretsRodc,
  uacUserUseAesKeys,
};
using TUserAccountControls = TEnumSet<TUserAccountControl>;

// Bits of groupType.
enum TGroupType : unsigned char {
  gtBuiltIn,
  gtGlobal,
  gtDomainLocal,
  gtUniversal,
  gtAppBasic,
  gtAppQuery,
  gtSecurity,
};
using TGroupTypes = TEnumSet<TGroupType>;

// Bits of systemFlags.
enum TSystemFlag : unsigned char {
  sfAttrNotReplicated,
  sfAttrReqPartialSetMember,
  sfAttrIsConstructed,
  sfAttrIsOperational,
  sfSchemaBaseObject,
  sfAttrIsRdn,
  sfDomainDisallowMove,
  sfDomainDisallowRename,
  sfConfigAllowLimitedMove,
  sfConfigAllowMove,
  sfConfigAllowRename,
  sfConfigDisallowDelete,
};
using TSystemFlags = TEnumSet<TSystemFlag>;

// The single value of sAMAccountType.
enum TSamAccountType : unsigned char {
  satUnknown,
  satGroup,
  satNonSecurityGroup,
  satAlias,
  satNonSecurityAlias,
  satUserAccount,
  satMachineAccount,
  satTrustAccount,
  satAppBasicGroup,
  satAppQueryGroup,
};

// Bits that belong to no member are ignored; text that is not a decimal
// integer gives the empty set.
TUserAccountControls UserAccountControlsFromInteger(std::int64_t value);
TUserAccountControls UserAccountControlsFromText(std::string_view text);
std::uint32_t UserAccountControlsValue(TUserAccountControls controls);
TGroupTypes GroupTypesFromInteger(std::int64_t value);
std::uint32_t GroupTypesValue(TGroupTypes types);
TSystemFlags SystemFlagsFromInteger(std::int64_t value);
TSamAccountType SamAccountTypeFromInteger(std::int64_t value);

// The member name without its "sat" prefix ("UserAccount").
std::string ToTextTrimmed(TSamAccountType type);

// The members present in a flag value of one of the three flag storages,
// by name without their lower-case prefix ("AccountDisable"), in member order.
std::vector<std::string> FlagNames(TLdapAttributeStorage storage, std::int64_t value);

// A whole decimal 64-bit integer, or false.
bool ParseDecimalInt64(std::string_view text, std::int64_t& value);

}  // namespace quarn
