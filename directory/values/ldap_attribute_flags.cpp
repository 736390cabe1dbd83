/*
 * Translates the integers of userAccountControl, groupType, systemFlags and sAMAccountType into
 * enumeration sets, single types or names. Each flag attribute has a table whose position i
 * describes enumeration member i, and two generic loops convert between the directory's bit values
 * and the compact set mask by walking that table. The account type is a single value and is looked
 * up by equality instead. The tables are constant, so the functions share no mutable state and
 * need no call order.
 */
#include "directory/values/ldap_attribute_flags.h"

#include <charconv>
#include <span>

namespace quarn {

namespace {

// One table row; the row's position, not stored here, is the ordinal of the enumeration member it
// describes.
struct FlagMember {
  const char* name;  // without the member prefix
  std::uint32_t bit;
};

// Must keep the order of TUserAccountControl: the directory's bits have gaps (0x4 has no row), so
// position and bit number differ. Inserting a row without its enumeration member shifts the
// meaning of those after it.
constexpr FlagMember kUserAccountControls[] = {
    {"Script", 0x1},
    {"AccountDisable", 0x2},
    {"HomeDirRequired", 0x8},
    {"LockedOut", 0x10},
    {"PasswordNotRequired", 0x20},
    {"PasswordCannotChange", 0x40},
    {"PasswordUnencrypted", 0x80},
    {"TempDuplicateAccount", 0x100},
    {"NormalAccount", 0x200},
    {"InterDomainTrusted", 0x800},
    {"WorkstationTrusted", 0x1000},
    {"ServerTrusted", 0x2000},
    {"PasswordDoNotExpire", 0x10000},
    {"LogonAccount", 0x20000},
    {"SmartcardRequired", 0x40000},
    {"KerberosTrustedForDelegation", 0x80000},
    {"KerberosNotDelegated", 0x100000},
    {"KerberosDesOnly", 0x200000},
    {"KerberosRequirePreAuth", 0x400000},
    {"PasswordExpired", 0x800000},
    {"KerberosTrustedToDelegate", 0x1000000},
    {"KerberosNoPac", 0x2000000},
    {"PartialSecretsRodc", 0x4000000},
    {"UserUseAesKeys", 0x80000000},
};

constexpr FlagMember kGroupTypes[] = {
    {"BuiltIn", 0x1},   {"Global", 0x2},    {"DomainLocal", 0x4},     {"Universal", 0x8},
    {"AppBasic", 0x10}, {"AppQuery", 0x20}, {"Security", 0x80000000},
};

constexpr FlagMember kSystemFlags[] = {
    {"AttrNotReplicated", 0x1},
    {"AttrReqPartialSetMember", 0x2},
    {"AttrIsConstructed", 0x4},
    {"AttrIsOperational", 0x8},
    {"SchemaBaseObject", 0x10},
    {"AttrIsRdn", 0x20},
    {"DomainDisallowMove", 0x4000000},
    {"DomainDisallowRename", 0x8000000},
    {"ConfigAllowLimitedMove", 0x10000000},
    {"ConfigAllowMove", 0x20000000},
    {"ConfigAllowRename", 0x40000000},
    {"ConfigDisallowDelete", 0x80000000},
};

// Indexed by TSamAccountType; satUnknown has no value of its own.
constexpr FlagMember kSamAccountTypes[] = {
    {"Unknown", 0},
    {"Group", 0x10000000},
    {"NonSecurityGroup", 0x10000001},
    {"Alias", 0x20000000},
    {"NonSecurityAlias", 0x20000001},
    {"UserAccount", 0x30000000},
    {"MachineAccount", 0x30000001},
    {"TrustAccount", 0x30000002},
    {"AppBasicGroup", 0x40000000},
    {"AppQueryGroup", 0x40000001},
};

// Turns directory bits into set bits. For 514 (0x202), rows 1 (AccountDisable) and 8
// (NormalAccount) match, giving mask 0x102. The cast keeps the low 32 bits, so a negative
// groupType works: -2147483646 becomes 0x80000002, Global and Security.
std::uint64_t MaskFromInteger(std::span<const FlagMember> members, std::int64_t value) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (static_cast<std::uint32_t>(value) & members[i].bit) mask |= std::uint64_t{1} << i;
  return mask;
}

// The reverse of MaskFromInteger for bits that have a row. Others were lost on the way in: 0x206
// read and written back gives 0x202.
std::uint32_t IntegerFromMask(std::span<const FlagMember> members, std::uint64_t mask) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (mask & (std::uint64_t{1} << i)) value |= members[i].bit;
  return value;
}

std::span<const FlagMember> MembersOf(TLdapAttributeStorage storage) {
  switch (storage) {
    case lasUserAccountControl:
      return kUserAccountControls;
    case lasGroupType:
      return kGroupTypes;
    case lasSystemFlags:
      return kSystemFlags;
    // An empty span makes FlagNames return no names for storages that are not flag sets, including
    // lasSamAccountType, whose values are not combinations of bits.
    default:
      return {};
  }
}

}  // namespace

bool ParseDecimalInt64(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes a leading minus but no plus sign or blanks, and the end check rejects
  // trailing characters. `value` is meaningful only on true: "12a" returns false yet leaves 12 in
  // it.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

TUserAccountControls UserAccountControlsFromInteger(std::int64_t value) {
  return TUserAccountControls::FromMask(MaskFromInteger(kUserAccountControls, value));
}

TUserAccountControls UserAccountControlsFromText(std::string_view text) {
  std::int64_t value = 0;
  return ParseDecimalInt64(text, value) ? UserAccountControlsFromInteger(value) : TUserAccountControls{};
}

std::uint32_t UserAccountControlsValue(TUserAccountControls controls) {
  return IntegerFromMask(kUserAccountControls, controls.Mask());
}

TGroupTypes GroupTypesFromInteger(std::int64_t value) {
  return TGroupTypes::FromMask(MaskFromInteger(kGroupTypes, value));
}

std::uint32_t GroupTypesValue(TGroupTypes types) {
  return IntegerFromMask(kGroupTypes, types.Mask());
}

TSystemFlags SystemFlagsFromInteger(std::int64_t value) {
  return TSystemFlags::FromMask(MaskFromInteger(kSystemFlags, value));
}

TSamAccountType SamAccountTypeFromInteger(std::int64_t value) {
  // Starts after satUnknown so that 0 does not match its placeholder row. The whole 64-bit value
  // is compared, without the truncation used for flags; 805306368 (0x30000000) finds row 5,
  // satUserAccount.
  for (int t = satGroup; t <= satAppQueryGroup; ++t)
    if (value == kSamAccountTypes[t].bit) return static_cast<TSamAccountType>(t);
  return satUnknown;
}

std::string ToTextTrimmed(TSamAccountType type) {
  return kSamAccountTypes[type].name;
}

std::vector<std::string> FlagNames(TLdapAttributeStorage storage, std::int64_t value) {
  std::vector<std::string> names;
  for (const FlagMember& member : MembersOf(storage))
    if (static_cast<std::uint32_t>(value) & member.bit) names.emplace_back(member.name);
  return names;
}

}  // namespace quarn
