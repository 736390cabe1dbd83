#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "directory/security/guid.h"
#include "directory/security/sid.h"

namespace quarn {

// One self-relative binary security descriptor, as in nTSecurityDescriptor.
using RawSecurityDescriptor = std::string;

// Kinds of access-control entry; the binary type code is the ordinal minus one.
enum class TSecAceType : std::uint8_t {
  satUnknown,
  satAccessAllowed,
  satAccessDenied,
  satAudit,
  satAlarm,
  satCompoundAllowed,
  satObjectAccessAllowed,
  satObjectAccessDenied,
  satObjectAudit,
  satObjectAlarm,
  satCallbackAccessAllowed,
  satCallbackAccessDenied,
  satCallbackObjectAccessAllowed,
  satCallbackObjectAccessDenied,
  satCallbackAudit,
  satCallbackAlarm,
  satCallbackObjectAudit,
  satCallbackObjectAlarm,
  satMandatoryLabel,
  satResourceAttribute,
  satScoppedPolicy,
  satProcessTrustLabel,
  satAccessFilter,
};
inline constexpr int kSecAceTypeCount = 23;

// Binary type codes whose entries can be read (compound and process trust
// label entries, and codes above 0x15, cannot).
bool IsReadableAceCode(std::uint16_t code);
// Entries whose body holds object-type GUIDs before the trustee.
bool IsObjectAceType(TSecAceType type);
// Entries that may carry a conditional expression as application data.
bool IsCallbackAceType(TSecAceType type);

// Entry flags (one byte).
using TSecAceFlags = std::uint8_t;
inline constexpr TSecAceFlags safObjectInherit = 0x01;
inline constexpr TSecAceFlags safContainerInherit = 0x02;
inline constexpr TSecAceFlags safNoPropagateInherit = 0x04;
inline constexpr TSecAceFlags safInheritOnly = 0x08;
inline constexpr TSecAceFlags safInherited = 0x10;
inline constexpr TSecAceFlags saf5 = 0x20;
inline constexpr TSecAceFlags safSuccessfulAccess = 0x40;
inline constexpr TSecAceFlags safFailedAccess = 0x80;

// Access rights (32 bits).
using TSecAccessMask = std::uint32_t;
inline constexpr TSecAccessMask samCreateChild = 1u << 0;
inline constexpr TSecAccessMask samDeleteChild = 1u << 1;
inline constexpr TSecAccessMask samListChildren = 1u << 2;
inline constexpr TSecAccessMask samSelfWrite = 1u << 3;
inline constexpr TSecAccessMask samReadProp = 1u << 4;
inline constexpr TSecAccessMask samWriteProp = 1u << 5;
inline constexpr TSecAccessMask samDeleteTree = 1u << 6;
inline constexpr TSecAccessMask samListObject = 1u << 7;
inline constexpr TSecAccessMask samControlAccess = 1u << 8;
inline constexpr TSecAccessMask samDelete = 1u << 16;
inline constexpr TSecAccessMask samReadControl = 1u << 17;
inline constexpr TSecAccessMask samWriteDac = 1u << 18;
inline constexpr TSecAccessMask samWriteOwner = 1u << 19;
inline constexpr TSecAccessMask samSynchronize = 1u << 20;
inline constexpr TSecAccessMask samAccessSystemSecurity = 1u << 24;
inline constexpr TSecAccessMask samMaximumAllowed = 1u << 25;
inline constexpr TSecAccessMask samGenericAll = 1u << 28;
inline constexpr TSecAccessMask samGenericExecute = 1u << 29;
inline constexpr TSecAccessMask samGenericWrite = 1u << 30;
inline constexpr TSecAccessMask samGenericRead = 1u << 31;
// Every right of a directory object: bits 0 to 8 and 16 to 19 ("Full
// control"), what generic all stands for.
inline constexpr TSecAccessMask samFullControl = 0x000F01FF;

// The descriptor's control word.
using TSecControls = std::uint16_t;
inline constexpr TSecControls scOwnerDefaulted = 0x0001;
inline constexpr TSecControls scGroupDefaulted = 0x0002;
inline constexpr TSecControls scDaclPresent = 0x0004;
inline constexpr TSecControls scDaclDefaulted = 0x0008;
inline constexpr TSecControls scSaclPresent = 0x0010;
inline constexpr TSecControls scSaclDefaulted = 0x0020;
inline constexpr TSecControls scDaclTrusted = 0x0040;
inline constexpr TSecControls scServerSecurity = 0x0080;
inline constexpr TSecControls scDaclAutoInheritReq = 0x0100;
inline constexpr TSecControls scSaclAutoInheritReq = 0x0200;
inline constexpr TSecControls scDaclAutoInherit = 0x0400;
inline constexpr TSecControls scSaclAutoInherit = 0x0800;
inline constexpr TSecControls scDaclProtected = 0x1000;
inline constexpr TSecControls scSaclProtected = 0x2000;
inline constexpr TSecControls scRmControlValid = 0x4000;
inline constexpr TSecControls scSelfRelative = 0x8000;

// Which parts of a descriptor were changed.
using TSecurityDescriptorInfos = std::uint8_t;
inline constexpr TSecurityDescriptorInfos sdiOwner = 0x01;
inline constexpr TSecurityDescriptorInfos sdiGroup = 0x02;
inline constexpr TSecurityDescriptorInfos sdiDacl = 0x04;
inline constexpr TSecurityDescriptorInfos sdiSacl = 0x08;

// Which access-control list of a descriptor.
enum class TSecAceScope : std::uint8_t { sasDacl, sasSacl };

// Result of the text readers (declared with the text form).
enum class TAceTextParse : std::uint8_t;

// Raised when a descriptor cannot be written in binary form.
class EOSSecurity : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ObjectFlags of an object entry: which GUIDs follow it.
inline constexpr std::uint32_t kAceObjectTypePresent = 1;
inline constexpr std::uint32_t kAceInheritedObjectTypePresent = 2;

// One access-control entry.
struct TSecAce {
  TSecAceType type = TSecAceType::satUnknown;
  TSecAceFlags flags = 0;
  std::uint16_t raw = 0;  // binary type code as read
  TSecAccessMask mask = 0;
  RawSid sid;          // trustee
  std::string opaque;  // application data after the trustee
  TGuid obj;           // object type (null: none)
  TGuid inh;           // inherited object type (null: none)
  // ObjectFlags bits of an object entry that its GUIDs do not tell: a GUID
  // announced but all zero, or a bit beyond the two known ones. Written
  // back as read, so that an entry limited to a null object type is not
  // widened to the whole object.
  std::uint32_t objectFlags = 0;

  void Clear() { *this = TSecAce(); }
  bool IsEqual(const TSecAce& other) const { return *this == other; }
  // The type whose layout the entry has: `type`, or for satUnknown the type
  // of its binary code, so that an entry read as "0x0f" keeps its GUIDs.
  TSecAceType LayoutType() const;
  // The ObjectFlags an object entry is written with.
  std::uint32_t ObjectFlagsWord() const;
  friend bool operator==(const TSecAce&, const TSecAce&) = default;

  // Reads one entry from the front of `bytes` (the rest of its list); on
  // success `size` is its AceSize. False, with a reason, when it is malformed.
  bool FromBinary(std::string_view bytes, std::size_t& size, std::string* error = nullptr);
  // Writes the entry (its size padded to a multiple of 4) and returns the
  // size; with no destination only the size is computed.
  std::size_t ToBinary(std::uint8_t* destination) const;

  // Text form (SDDL).
  std::string SidText(std::string_view domainSid) const;
  void AppendAsText(std::string& out, std::string_view domainSid, TAppendShortUuid uuid = nullptr) const;
  // Reads an entry whose "(" was passed; leaves the cursor on its ")".
  TAceTextParse FromText(std::string_view& cursor, std::string_view domainSid, TShortToUuid uuid = nullptr);
  bool SidParse(std::string_view& cursor, std::string_view domainSid);
  bool MaskParse(std::string_view& cursor);
  TAceTextParse ConditionalExpressionParse(std::string_view& cursor);
};

using TSecAcl = std::vector<TSecAce>;

// A security descriptor. A list is present when its present bit is in
// `flags`: an empty DACL (nobody gets access) stays distinct from no DACL.
struct TSecurityDescriptor {
  RawSid owner;
  RawSid group;
  TSecAcl dacl;
  TSecAcl sacl;
  TSecControls flags = scSelfRelative;
  TSecurityDescriptorInfos modified = 0;

  void Clear() { *this = TSecurityDescriptor(); }
  // Compares everything but `modified`.
  bool IsEqual(const TSecurityDescriptor& other) const;

  TSecAcl& Acl(TSecAceScope scope) { return scope == TSecAceScope::sasDacl ? dacl : sacl; }
  const TSecAcl& Acl(TSecAceScope scope) const { return scope == TSecAceScope::sasDacl ? dacl : sacl; }
  bool IsPresent(TSecAceScope scope) const;

  // Clears the descriptor, then reads it; false (with a reason) when the
  // bytes are malformed, and then the descriptor must not be used.
  bool FromBinary(std::string_view raw, std::string* error = nullptr);
  // Throws EOSSecurity when a list does not fit the binary layout.
  RawSecurityDescriptor ToBinary() const;

  // Appends an entry built from SDDL pieces to a list; none when a piece
  // does not read.
  TSecAce* Add(TSecAceType type, std::string_view sidText, std::string_view maskText,
               std::string_view domainSid, std::string_view condition, TSecAceScope scope,
               TSecAceFlags aceFlags);
  // Removes entry `index` of a list (an index beyond it does nothing). The
  // list stays present when it becomes empty.
  void Delete(std::size_t index, TSecAceScope scope);

  // Text form (SDDL). ReadText reads parts at the cursor until its end or
  // `endChar`; FromText reads a whole text with the domain SID as text.
  TAceTextParse ReadText(std::string_view& cursor, std::string_view domainSid, TShortToUuid uuid = nullptr,
                         char endChar = '\0');
  TAceTextParse FromText(std::string_view text, std::string_view domainText = {},
                         TShortToUuid uuid = nullptr);
  void AppendAsText(std::string& out, std::string_view domainSid, TAppendShortUuid uuid = nullptr) const;
  // Empty when the domain text is neither empty nor a domain SID.
  std::string ToText(std::string_view domainText = {}, TAppendShortUuid uuid = nullptr) const;
  TAceTextParse NextAclFromText(std::string_view& cursor, std::string_view domainSid, TShortToUuid uuid,
                                TSecAceScope scope);
  void AclToText(std::string& out, std::string_view domainSid, TAppendShortUuid uuid,
                 TSecAceScope scope) const;
};

// The layout rules of a self-relative descriptor (header, SIDs, lists).
bool IsValidSecurityDescriptor(std::string_view raw, std::string* error = nullptr);

}  // namespace quarn
