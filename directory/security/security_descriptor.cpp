/*
 * Converts self-relative Windows security descriptors between their binary form and in-memory
 * owner, group and access lists, and lets callers add or delete list entries. Reading goes from
 * the outside in: header and offsets are validated first, then each list is walked entry by entry,
 * and the list helpers rely on those earlier checks instead of repeating them. Writing takes two
 * passes over the same entry code, one to measure and one to fill a buffer of exactly that size.
 * Read failures come back as false with an optional message, while oversized output throws
 * EOSSecurity.
 */
#include "directory/security/security_descriptor.h"

#include <cstring>

#include "directory/security/sddl.h"

namespace quarn {
namespace {

using Type = TSecAceType;

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kAclHeaderSize = 8;
// Covers type, flags, 16-bit size and also the 32-bit mask (1 + 1 + 2 + 4), so the body that
// follows starts at the object flags or the SID.
constexpr std::size_t kAceHeaderSize = 8;
constexpr std::uint8_t kLastReadableCode = 0x15;

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// The top byte is widened to unsigned before the shift, because as a promoted int a value of 0x80
// or more would be shifted into the sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Keeps only the low 16 bits of `v`, so callers storing a size or count must first make sure it is
// at most 0xFFFF.
void PutLe16(std::uint8_t* p, std::size_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}
const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Returning false lets a check report and leave in one statement. A null `error` just drops the
// message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// The ObjectFlags bits that non-null GUIDs announce.
std::uint32_t GuidFlags(const TGuid& obj, const TGuid& inh) {
  return (obj.IsNull() ? 0 : kAceObjectTypePresent) | (inh.IsNull() ? 0 : kAceInheritedObjectTypePresent);
}

// Entries the list revision 4 (directory-service lists) is needed for.
bool NeedsDsRevision(Type type) {
  // Ordinals are one above the binary type codes, so ordinal 6 here is code 0x05.
  const int ordinal = static_cast<int>(type);
  return (ordinal >= 6 && ordinal <= 14) || (ordinal >= 16 && ordinal <= 18);
}

// Size of the SID at the front of `bytes`, or 0 when it does not fit or is
// not a revision 1 SID.
std::size_t SidSizeAt(std::string_view bytes) {
  // Eight bytes are the fixed part of a SID, and byte 1 counts the 4-byte sub-authorities after
  // it: a count of 2 gives 8 + 4 * 2 = 16 bytes. Since a real size is at least 8, 0 is free to
  // mean failure.
  if (bytes.size() < 8 || bytes[0] != 1) return 0;
  const std::size_t size = 8 + 4 * static_cast<std::size_t>(Bytes(bytes)[1]);
  return size <= bytes.size() ? size : 0;
}

// Checks the owner or group offset of the header.
bool CheckSidOffset(std::string_view raw, std::uint32_t offset, const char* what, std::string* error) {
  if (offset == 0) return true;
  // The range test has to come first, as substr throws when the offset lies beyond the end.
  if (offset >= raw.size() || SidSizeAt(raw.substr(offset)) == 0)
    return Fail(error, std::string(what) + " SID at offset " + std::to_string(offset) +
                           " is past the end or malformed");
  return true;
}

// Checks that a list's header and declared size lie inside the descriptor, which ReadAcl then
// takes for granted. The present bit and the offset must agree, so a list marked present with
// offset 0 is refused, as is an offset without its bit. Entries are not looked at here.
bool CheckAclOffset(std::string_view raw, std::uint32_t offset, bool present, const char* what,
                    std::string* error) {
  if (present != (offset != 0))
    return Fail(error,
                std::string(what) + " present bit does not match its offset " + std::to_string(offset));
  if (offset == 0) return true;
  // Testing the offset first keeps the subtraction from wrapping around to a huge remainder.
  // Comparing against the remainder also avoids an addition that could overflow.
  if (offset > raw.size() || raw.size() - offset < kAclHeaderSize)
    return Fail(error, std::string(what) + " at offset " + std::to_string(offset) + " is past the end");
  const std::size_t size = Le16(Bytes(raw) + offset + 2);
  if (size < kAclHeaderSize || size > raw.size() - offset)
    return Fail(error, std::string(what) + " size " + std::to_string(size) + " does not fit the descriptor");
  return true;
}

// Decodes the list at `offset`, which must have passed CheckAclOffset. The entry count is not
// checked against the list size up front: each entry consumes at least 8 bytes of `rest`, so a
// count that is too high ends in an entry failure. Bytes left after the last counted entry are
// ignored.
bool ReadAcl(std::string_view raw, std::uint32_t offset, const char* what, TSecAcl& acl, std::string* error) {
  const std::uint8_t* p = Bytes(raw) + offset;
  if (p[0] != 2 && p[0] != 4)
    return Fail(error, std::string(what) + " revision " + std::to_string(p[0]) + " is unknown");
  if (p[1] != 0) return Fail(error, std::string(what) + " header is malformed");
  std::string_view rest = raw.substr(offset + kAclHeaderSize, Le16(p + 2) - kAclHeaderSize);
  const std::size_t count = Le16(p + 4);
  acl.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t size = 0;
    std::string reason;
    // The entry is decoded in place, so after a failure the list still holds the partly read one
    // at its end.
    if (!acl.emplace_back().FromBinary(rest, size, &reason))
      return Fail(error, std::string(what) + " entry " + std::to_string(i) + ": " + reason);
    rest.remove_prefix(size);
  }
  return true;
}

std::size_t AclSize(const TSecAcl& acl) {
  std::size_t size = kAclHeaderSize;
  for (const TSecAce& ace : acl) size += ace.ToBinary(nullptr);
  return size;
}

// Writes the list at `out`, which must have room for AclSize(acl) bytes, and returns that size.
// Size and count are 16-bit fields, so larger values throw before anything is written.
std::size_t WriteAcl(const TSecAcl& acl, const char* what, std::uint8_t* out) {
  const std::size_t size = AclSize(acl);
  if (size > 0xFFFF || acl.size() > 0xFFFF)
    throw EOSSecurity(std::string(what) + " is too large for a descriptor");
  bool ds = false;
  // A single directory-service entry moves the whole list to revision 4.
  for (const TSecAce& ace : acl) ds = ds || NeedsDsRevision(ace.type);
  out[0] = ds ? 4 : 2;
  out[1] = 0;
  PutLe16(out + 2, size);
  PutLe16(out + 4, acl.size());
  PutLe16(out + 6, 0);
  std::uint8_t* at = out + kAclHeaderSize;
  for (const TSecAce& ace : acl) at += ace.ToBinary(at);
  return size;
}

}  // namespace

// Guards the cast from code to type in TSecAce::FromBinary. One rejected code there fails the
// entry, and with it the whole descriptor.
bool IsReadableAceCode(std::uint16_t code) {
  return code <= kLastReadableCode && code != 0x04 && code != 0x14;
}

// Tells whether an object flags word and up to two GUIDs stand between the mask and the SID.
// Reading and writing must both use this answer, or the SID would be looked for at the wrong
// place.
bool IsObjectAceType(TSecAceType type) {
  switch (type) {
    case Type::satObjectAccessAllowed:
    case Type::satObjectAccessDenied:
    case Type::satObjectAudit:
    case Type::satObjectAlarm:
    case Type::satCallbackObjectAccessAllowed:
    case Type::satCallbackObjectAccessDenied:
    case Type::satCallbackObjectAudit:
    case Type::satCallbackObjectAlarm:
      return true;
    default:
      return false;
  }
}

bool IsCallbackAceType(TSecAceType type) {
  switch (type) {
    case Type::satCallbackAccessAllowed:
    case Type::satCallbackAccessDenied:
    case Type::satCallbackObjectAccessAllowed:
    case Type::satCallbackObjectAccessDenied:
    case Type::satCallbackAudit:
    case Type::satCallbackObjectAudit:
      return true;
    default:
      return false;
  }
}

// Gives the type that decides the binary layout. An entry marked satUnknown is laid out by its raw
// code when that is in range: raw 0x05 maps to ordinal 6. Other entries keep their own type.
TSecAceType TSecAce::LayoutType() const {
  if (type != Type::satUnknown || raw > kLastReadableCode) return type;
  return static_cast<Type>(raw + 1);
}

// Decodes one entry from the front of `bytes`, which may run on into later entries, and sets
// `size` to the distance to the next one. The entry is cleared first and filled as parsing
// proceeds, so its fields and `size` are only meaningful when this returns true.
bool TSecAce::FromBinary(std::string_view bytes, std::size_t& size, std::string* error) {
  Clear();
  if (bytes.size() < kAceHeaderSize) return Fail(error, "entry header is past the end of the list");
  const std::uint8_t* p = Bytes(bytes);
  size = Le16(p + 2);
  if (size > bytes.size())
    return Fail(error, "entry size " + std::to_string(size) + " is past the end of the list");
  // A size below the header would make the body length underflow, and a size of 0 would keep the
  // list walk from advancing.
  if (size < kAceHeaderSize) return Fail(error, "entry size " + std::to_string(size) + " is too small");
  raw = p[0];
  if (!IsReadableAceCode(p[0])) return Fail(error, "entry type " + std::to_string(p[0]) + " cannot be read");
  type = static_cast<Type>(p[0] + 1);
  flags = p[1];
  mask = Le32(p + 4);
  // From here on everything is limited to the entry's declared size, so a GUID or SID cannot reach
  // into the next entry.
  std::string_view body = bytes.substr(kAceHeaderSize, size - kAceHeaderSize);
  if (IsObjectAceType(type)) {
    if (body.size() < 4) return Fail(error, "object entry is too small for its object flags");
    const std::uint32_t announced = Le32(Bytes(body));
    body.remove_prefix(4);
    for (auto [bit, guid] :
         {std::pair{kAceObjectTypePresent, &obj}, std::pair{kAceInheritedObjectTypePresent, &inh}}) {
      // A GUID that is not announced takes no space, so the second one may directly follow the
      // flags word.
      if (!(announced & bit)) continue;
      if (body.size() < 16) return Fail(error, "object entry is too small for its GUIDs");
      std::memcpy(guid->bytes.data(), body.data(), 16);
      body.remove_prefix(16);
    }
    // Only bits that the GUIDs do not already imply are kept. If a GUID is announced but all zero,
    // its bit stays here, and ToBinary then writes those 16 zero bytes again instead of dropping
    // them.
    objectFlags = announced & ~GuidFlags(obj, inh);
  }
  const std::size_t sidSize = SidSizeAt(body);
  if (sidSize == 0) return Fail(error, "trustee SID does not fit the entry or is malformed");
  sid.assign(body.data(), sidSize);
  // Whatever follows the SID is kept unchanged, including any alignment padding, as nothing in the
  // entry tells padding and data apart.
  opaque.assign(body.substr(sidSize));
  return true;
}

// Combines the stored bits with those implied by the current GUIDs, so setting a GUID to a
// non-null value announces it without touching objectFlags.
std::uint32_t TSecAce::ObjectFlagsWord() const {
  return objectFlags | GuidFlags(obj, inh);
}

// With a null `destination` this only measures; otherwise it writes exactly the number of bytes
// that measuring returned. AclSize and WriteAcl depend on the two modes agreeing.
std::size_t TSecAce::ToBinary(std::uint8_t* destination) const {
  const bool object = IsObjectAceType(LayoutType());
  const std::uint32_t objectWord = ObjectFlagsWord();
  const auto guidSize = [objectWord](std::uint32_t bit) -> std::size_t { return objectWord & bit ? 16 : 0; };
  const std::size_t bodyStart =
      kAceHeaderSize +
      (object ? 4 + guidSize(kAceObjectTypePresent) + guidSize(kAceInheritedObjectTypePresent) : 0);
  const std::size_t unpadded = bodyStart + sid.size() + opaque.size();
  // Rounds up to a multiple of 4. A plain entry with a 12-byte SID and 5 opaque bytes needs 8 + 12
  // + 5 = 25 bytes, so it takes 28, the last 3 zeroed below.
  const std::size_t size = (unpadded + 3) & ~std::size_t{3};
  if (!destination) return size;
  if (size > 0xFFFF) throw EOSSecurity("an entry is too large for a descriptor");
  std::uint8_t* p = destination;
  p[0] = static_cast<std::uint8_t>(type == Type::satUnknown ? raw : static_cast<int>(type) - 1);
  p[1] = flags;
  PutLe16(p + 2, size);
  PutLe32(p + 4, mask);
  p += kAceHeaderSize;
  if (object) {
    PutLe32(p, objectWord);
    p += 4;
    for (auto [bit, guid] :
         {std::pair{kAceObjectTypePresent, &obj}, std::pair{kAceInheritedObjectTypePresent, &inh}}) {
      if (!(objectWord & bit)) continue;
      std::memcpy(p, guid->bytes.data(), 16);
      p += 16;
    }
  }
  std::memcpy(p, sid.data(), sid.size());
  std::memcpy(p + sid.size(), opaque.data(), opaque.size());
  std::memset(destination + unpadded, 0, size - unpadded);
  return size;
}

// Checks the header, the SIDs and the extent of both lists, but not the entries, so FromBinary can
// still fail on a descriptor accepted here.
bool IsValidSecurityDescriptor(std::string_view raw, std::string* error) {
  // A header alone is a descriptor with no part at all, as ToBinary writes it.
  if (raw.size() < kHeaderSize || raw.size() % 4 != 0)
    return Fail(error,
                "descriptor length " + std::to_string(raw.size()) + " is too short or not a multiple of 4");
  const std::uint8_t* p = Bytes(raw);
  const TSecControls control = Le16(p + 2);
  if (p[0] != 1 || p[1] != 0 || !(control & scSelfRelative))
    return Fail(error, "descriptor header is not that of a self-relative descriptor");
  return CheckSidOffset(raw, Le32(p + 4), "owner", error) &&
         CheckSidOffset(raw, Le32(p + 8), "group", error) &&
         CheckAclOffset(raw, Le32(p + 16), control & scDaclPresent, "DACL", error) &&
         CheckAclOffset(raw, Le32(p + 12), control & scSaclPresent, "SACL", error);
}

// Pending change marks in `modified` are not compared.
bool TSecurityDescriptor::IsEqual(const TSecurityDescriptor& other) const {
  return owner == other.owner && group == other.group && flags == other.flags && dacl == other.dacl &&
         sacl == other.sacl;
}

// A list counts as present when its control bit is set, even if empty, or when it has entries,
// even if the bit was never set.
bool TSecurityDescriptor::IsPresent(TSecAceScope scope) const {
  return (flags & (scope == TSecAceScope::sasDacl ? scDaclPresent : scSaclPresent)) || !Acl(scope).empty();
}

// Replaces the whole content. A bad entry is only found after owner, group and flags are set, so
// on false the object may be partly filled and should not be used.
bool TSecurityDescriptor::FromBinary(std::string_view raw, std::string* error) {
  Clear();
  if (!IsValidSecurityDescriptor(raw, error)) return false;
  const std::uint8_t* p = Bytes(raw);
  for (auto [offset, sid] : {std::pair{Le32(p + 4), &owner}, std::pair{Le32(p + 8), &group}})
    if (offset != 0) sid->assign(raw.substr(offset, SidSizeAt(raw.substr(offset))));
  flags = Le16(p + 2);
  const std::uint32_t saclOffset = Le32(p + 12);
  const std::uint32_t daclOffset = Le32(p + 16);
  return (saclOffset == 0 || ReadAcl(raw, saclOffset, "SACL", sacl, error)) &&
         (daclOffset == 0 || ReadAcl(raw, daclOffset, "DACL", dacl, error));
}

// Lays the parts out as header, SACL, DACL, owner, group. With no lists and two 16-byte SIDs the
// result has 52 bytes, the owner at 20 and the group at 36. Offsets of absent parts stay 0 from
// the initial fill.
RawSecurityDescriptor TSecurityDescriptor::ToBinary() const {
  const bool hasSacl = IsPresent(TSecAceScope::sasSacl);
  const bool hasDacl = IsPresent(TSecAceScope::sasDacl);
  const std::size_t saclSize = hasSacl ? AclSize(sacl) : 0;
  const std::size_t daclSize = hasDacl ? AclSize(dacl) : 0;
  const std::size_t size = kHeaderSize + saclSize + daclSize + owner.size() + group.size();
  RawSecurityDescriptor result(size, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(result.data());
  out[0] = 1;
  PutLe16(out + 2, flags | scSelfRelative | (hasSacl ? scSaclPresent : 0) | (hasDacl ? scDaclPresent : 0));
  std::size_t at = kHeaderSize;
  // Records where a part starts, then moves past it. The part must be written at `at` before this
  // call: in the list calls below, WriteAcl runs first as an argument.
  auto place = [&](std::size_t headerOffset, std::size_t written) {
    PutLe32(out + headerOffset, static_cast<std::uint32_t>(at));
    at += written;
  };
  if (hasSacl) place(12, WriteAcl(sacl, "SACL", out + at));
  if (hasDacl) place(16, WriteAcl(dacl, "DACL", out + at));
  for (auto [headerOffset, sid] : {std::pair{4, &owner}, std::pair{8, &group}}) {
    if (sid->empty()) continue;
    std::memcpy(out + at, sid->data(), sid->size());
    place(headerOffset, sid->size());
  }
  if (at != size) throw EOSSecurity("TSecurityDescriptor.ToBinary");
  return result;
}

// Builds the entry aside and appends it only once SID, mask and condition have parsed, so a null
// result leaves the descriptor unchanged. The returned pointer refers into the list and may dangle
// after a later addition or deletion there.
TSecAce* TSecurityDescriptor::Add(TSecAceType type, std::string_view sidText, std::string_view maskText,
                                  std::string_view domainSid, std::string_view condition, TSecAceScope scope,
                                  TSecAceFlags aceFlags) {
  if (type == Type::satUnknown) return nullptr;
  TSecAce ace;
  ace.type = type;
  // The condition is read as the end of an entry's text, closed by its ")".
  const std::string entryEnd = std::string(condition) + ")";
  // The cursor views `entryEnd`, which must outlive it. Parsing has to stop exactly at the added
  // ")", so text left over after a condition is refused.
  std::string_view conditionCursor = entryEnd;
  if (!ace.SidParse(sidText, domainSid) || !sidText.empty() || !ace.MaskParse(maskText) ||
      ace.ConditionalExpressionParse(conditionCursor) != TAceTextParse::tpSuccess || conditionCursor != ")")
    return nullptr;
  ace.raw = static_cast<std::uint16_t>(static_cast<int>(type) - 1);
  ace.flags = aceFlags;
  const bool dacl = scope == TSecAceScope::sasDacl;
  flags |= dacl ? scDaclPresent : scSaclPresent;
  modified |= dacl ? sdiDacl : sdiSacl;
  TSecAcl& list = Acl(scope);
  list.push_back(std::move(ace));
  return &list.back();
}

// An index past the end is ignored. The present bit is left alone, so removing the last entry of a
// list marked present leaves an empty list, which ToBinary still writes, rather than no list.
void TSecurityDescriptor::Delete(std::size_t index, TSecAceScope scope) {
  TSecAcl& list = Acl(scope);
  if (index >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  modified |= scope == TSecAceScope::sasDacl ? sdiDacl : sdiSacl;
}

}  // namespace quarn
