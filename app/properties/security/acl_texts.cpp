/*
 * Turns the fields of an access-control entry into text, in a readable wording and in short codes,
 * and builds grid rows that carry both. AclGridRows words each field of an entry both ways and
 * puts the plain values beside them for code that acts on a row. Masks and flags share one
 * bit-joining helper, where a bit's position picks its name from a table. No directory is asked,
 * so names come from built-in tables or stay as SID and GUID text.
 */
#include "app/properties/security/acl_texts.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "directory/base/percent_format.h"
#include "directory/console/messages.h"
#include "directory/security/sddl.h"
#include "directory/security/sid.h"

namespace quarn {

namespace {

constexpr TSecAccessMask kListContent = samListChildren | samListObject;

// Bit n takes names[n], so the table must hold count entries, and count may not pass 32. With bits
// 0x5 the result is the names of bits 0 and 2; whatever the caller put in items comes first.
template <class Names>
std::string JoinSetBits(std::uint32_t bits, int count, const Names& names,
                        std::vector<std::string> items = {}) {
  for (int bit = 0; bit < count; ++bit)
    if (bits & (1u << bit)) items.emplace_back(names[bit]);
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += items[i];
  }
  return joined;
}

std::string HumanAccessNames(TSecAccessMask mask) {
  if (mask == samFullControl) return Msg(rsSecAccessFullControl);
  std::vector<std::string> items;
  // Both bits must be set; one alone is named by the loop like other rights. They are cleared here
  // so that they are not listed a second time.
  if ((mask & kListContent) == kListContent) {
    items.push_back(Msg(rsSecAccessListContent));
    mask &= ~kListContent;
  }
  return JoinSetBits(mask, 32, SEC_ACCESS_NAMES(), std::move(items));
}

std::string HumanAppliesTo(TSecAceFlags flags) {
  // No propagate only limits what object or container inherit passes on.
  std::string descendants;
  if (flags & (safObjectInherit | safContainerInherit))
    descendants = Msg(flags & safNoPropagateInherit ? rsFlagDirectDesendants : rsFlagAllDescendants);
  std::string text = descendants;
  if ((flags & safInheritOnly) == 0)
    text = descendants.empty() ? Msg(rsFlagThisObject)
                               : FormatUtf8(Msg(rsAnd), Msg(rsFlagThisObject), descendants);
  // An inherit-only entry without object or container inherit leaves the text empty, and there is
  // then no first letter to raise.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

void SetPair(TDocVariantData& row, std::string_view member, std::string human, std::string raw) {
  row["Hum_" + std::string(member)] = std::move(human);
  row["Raw_" + std::string(member)] = std::move(raw);
}

}  // namespace

TAceVerdict AceVerdict(TSecAceType type) {
  switch (type) {
    case TSecAceType::satAccessAllowed:
    case TSecAceType::satObjectAccessAllowed:
      return TAceVerdict::avAllow;
    case TSecAceType::satAccessDenied:
    case TSecAceType::satObjectAccessDenied:
      return TAceVerdict::avDeny;
    default:
      return TAceVerdict::avNone;
  }
}

std::string AccessNamesFromMask(TSecAccessMask mask, bool raw) {
  return raw ? JoinSetBits(mask, 32, SAM_SDDL) : HumanAccessNames(mask);
}

std::string AppliesToFromFlags(TSecAceFlags flags, bool raw) {
  return raw ? JoinSetBits(flags, 8, SAF_SDDL) : HumanAppliesTo(flags);
}

std::string AceTypeText(TSecAceType type, bool raw) {
  // The type's numeric value is the index into the code table. Kinds that neither allow nor deny
  // fall back to this code as their readable text.
  const std::string code(SAT_SDDL[static_cast<std::size_t>(type)]);
  if (raw) return code;
  switch (AceVerdict(type)) {
    case TAceVerdict::avAllow:
      return Msg(rsAllow);
    case TAceVerdict::avDeny:
      return Msg(rsDeny);
    default:
      return code;
  }
}

std::string AclObjectTypeName(const TGuid& guid) {
  if (guid.IsNull()) return "NULL";
  const TAdsKnownAttribute known = UuidToKnownAttribute(guid);
  if (known != TAdsKnownAttribute::kaNull) return std::string(KnownAttributeName(known));
  return GuidUpperText(guid);
}

std::string GuidUpperText(const TGuid& guid) {
  std::string text = GuidToText(guid);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string GuidBracesText(const TGuid& guid) {
  return "{" + GuidUpperText(guid) + "}";
}

TDocVariantData AclGridRows(const TSecAcl& dacl) {
  TDocVariantData rows = TDocVariantData::array();
  for (const TSecAce& ace : dacl) {
    TDocVariantData row = TDocVariantData::object();
    SetPair(row, "type", AceTypeText(ace.type, false), AceTypeText(ace.type, true));
    SetPair(row, "sid", RawSidToText(ace.sid), ace.SidText({}));
    SetPair(row, "mask", AccessNamesFromMask(ace.mask, false), AccessNamesFromMask(ace.mask, true));
    SetPair(row, "objectType", AclObjectTypeName(ace.obj), GuidBracesText(ace.obj));
    SetPair(row, "flags", AppliesToFromFlags(ace.flags, false), AppliesToFromFlags(ace.flags, true));
    SetPair(row, "iObjectType", AclObjectTypeName(ace.inh), GuidBracesText(ace.inh));
    SetPair(row, "iFrom", "", "");
    row["_type"] = static_cast<int>(ace.type);
    row["_sid"] = RawSidToText(ace.sid);
    // Stored signed: mask 0x80000000 becomes -2147483648 and, in the next line, flags 0x80 become
    // -128. A reader has to cast back to the unsigned type before testing bits.
    row["_mask"] = static_cast<std::int32_t>(ace.mask);
    row["_flags"] = static_cast<std::int8_t>(ace.flags);
    row["_objectType"] = GuidUpperText(ace.obj);
    row["_iObjectType"] = GuidUpperText(ace.inh);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quarn
