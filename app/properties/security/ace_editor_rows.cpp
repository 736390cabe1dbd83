/*
 * Turns the editor's rows into access-control entries and builds the searches that find trustees.
 * AceRowsToAcl looks up each row's texts in the tables, settles the object flags, derives the
 * entry's kind from them and the allow or deny choice, and then merges the entry into an equal one
 * or puts it in front. A property or class name the tables lack reads as the null GUID, while a
 * missing trustee ends the conversion. An edited entry passed as model supplies what a row cannot
 * express.
 */
#include "app/properties/security/ace_editor_rows.h"

#include <algorithm>
#include <array>

#include "directory/ldap/ldap_filter.h"
#include "directory/security/sid.h"

namespace quarn {

namespace {

const TGuid& GuidOf(const std::map<std::string, TGuid>& table, const std::string& name) {
  // Static, because the function returns a reference that must stay valid after the call.
  static const TGuid kNull;
  const auto found = table.find(name);
  return found != table.end() ? found->second : kNull;
}

// A missing member or one that is not a string reads as empty text.
std::string Text(const TDocVariantData& row, const char* member) {
  const auto found = row.find(member);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

template <typename T>
T Number(const TDocVariantData& row, const char* member) {
  // A missing or non-integer member reads as 0. The value is fetched as 64 bits because a mask
  // such as 0x80000000 does not fit a signed 32-bit integer.
  const auto found = row.find(member);
  return found != row.end() && found->is_number_integer() ? static_cast<T>(found->get<std::int64_t>()) : T{};
}

// Every "%" of the pattern takes the same value.
std::string FillAll(std::string_view pattern, std::string_view value) {
  std::string filled;
  // Only the pattern is scanned, so a "%" within the value is copied and not filled in again.
  for (char c : pattern) {
    if (c == '%')
      filled += value;
    else
      filled += c;
  }
  return filled;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The length alone picks the form: 36 for text, 16 for raw bytes, 32 for hex digits; any other
// length fails.
bool GuidFromReadable(std::string_view value, TGuid& guid) {
  if (value.size() == 36) return ShortToUuid(value, guid);
  if (value.size() == guid.bytes.size()) {
    std::copy(value.begin(), value.end(), guid.bytes.begin());
    return true;
  }
  if (value.size() != 2 * guid.bytes.size()) return false;
  for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
    const int high = HexDigit(value[2 * i]);
    const int low = HexDigit(value[2 * i + 1]);
    // A bad digit fails the call with the bytes before it already written, so the GUID is of use
    // only on true.
    if (high < 0 || low < 0) return false;
    // The digits "3f" give 3 * 16 + 15 = 63; bytes are taken in the order written, with no
    // swapping.
    guid.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

std::string NameOfGuid(const std::map<std::string, TGuid>& table, const TGuid& guid) {
  // When several names hold the same GUID, the first in the map's key order wins.
  for (const auto& [name, held] : table)
    if (held == guid) return name;
  return {};
}

// AceRowsToAcl reads these members by the same names; one renamed only here would read as empty or
// 0 instead of failing.
TDocVariantData AceEditorRow(bool deny, const std::string& trustee, TSecAccessMask mask,
                             const std::string& objectType, TSecAceFlags flags,
                             const std::string& iObjectType) {
  return TDocVariantData{{"type", deny ? 1 : 0},     {"sid", trustee}, {"mask", mask},
                         {"objectType", objectType}, {"flags", flags}, {"iObjectType", iObjectType}};
}

TSecAceType KeptAceType(TSecAceType original, bool deny, bool object) {
  using T = TSecAceType;
  // Each family: {plain allow, plain deny, object allow, object deny}; the
  // audit and alarm families have no deny.
  static constexpr std::array<std::array<T, 4>, 6> kFamilies = {{
      {T::satAccessAllowed, T::satAccessDenied, T::satObjectAccessAllowed, T::satObjectAccessDenied},
      {T::satCallbackAccessAllowed, T::satCallbackAccessDenied, T::satCallbackObjectAccessAllowed,
       T::satCallbackObjectAccessDenied},
      {T::satAudit, T::satAudit, T::satObjectAudit, T::satObjectAudit},
      {T::satAlarm, T::satAlarm, T::satObjectAlarm, T::satObjectAlarm},
      {T::satCallbackAudit, T::satCallbackAudit, T::satCallbackObjectAudit, T::satCallbackObjectAudit},
      {T::satCallbackAlarm, T::satCallbackAlarm, T::satCallbackObjectAlarm, T::satCallbackObjectAlarm},
  }};
  // The object choice adds 2 to the index and deny adds 1: a plain allow entry turned into an
  // object deny takes index 3, satObjectAccessDenied. For audit and alarm the neighbouring columns
  // are equal, so deny changes nothing.
  for (const auto& family : kFamilies)
    if (std::find(family.begin(), family.end(), original) != family.end())
      return family[(object ? 2 : 0) + (deny ? 1 : 0)];
  return original;
}

bool AceRowsToAcl(const TDocVariantData& rows, const TAceEditorTables& tables, TSecAcl& result,
                  const TSecAce* model) {
  result.clear();
  // Rows that are not an array count as no rows: the result is empty and the call succeeds.
  if (!rows.is_array()) return true;
  for (const TDocVariantData& row : rows) {
    TSecAce ace;
    const auto trustee = tables.trustees.find(Text(row, "sid"));
    if (trustee == tables.trustees.end() || !TextToRawSid(trustee->second, ace.sid)) return false;
    ace.obj = GuidOf(tables.properties, Text(row, "objectType"));
    ace.inh = GuidOf(tables.classes, Text(row, "iObjectType"));
    // An edited entry limited to a null object type stays limited to it
    // while the row keeps its object types.
    if (model && ace.obj == model->obj && ace.inh == model->inh) ace.objectFlags = model->objectFlags;
    const bool deny = Number<int>(row, "type") != 0;
    // Asked only after both GUIDs and any flags kept from the model are set, since the answer
    // decides between a plain and an object kind.
    const bool object = ace.ObjectFlagsWord() != 0;
    ace.type = KeptAceType(model ? model->type : TSecAceType::satAccessAllowed, deny, object);
    // The raw number is one below the enum's value. It is copied from the model while the kind is
    // unchanged, which covers kinds outside the families of KeptAceType.
    ace.raw = model && ace.type == model->type ? model->raw
                                               : static_cast<std::uint16_t>(static_cast<int>(ace.type) - 1);
    if (model) ace.opaque = model->opaque;
    ace.mask = Number<TSecAccessMask>(row, "mask");
    ace.flags = Number<TSecAceFlags>(row, "flags");
    // Rights add up; inheritance never does: ORing flags would give the
    // object rights meant for its children, or the reverse.
    const auto same = std::find_if(result.begin(), result.end(), [&ace](const TSecAce& held) {
      return held.type == ace.type && held.sid == ace.sid && held.obj == ace.obj && held.inh == ace.inh &&
             held.flags == ace.flags && held.opaque == ace.opaque;
    });
    if (same != result.end())
      same->mask |= ace.mask;
    else
      result.insert(result.begin(), ace);
  }
  return true;
}

std::string TrusteeAccountFilter(std::string_view typed) {
  // The typed text is escaped before it is filled in, while the pattern's own "*" stays a
  // wildcard: "an" searches for name=an* and so finds names that begin with it. The filter carries
  // no outer parentheses.
  return FillAll(
      "&(|(objectClass=user)(objectClass=computer)(objectClass=group))"
      "(|(name=%*)(sAMAccountName=%*)(cn=%*)(displayName=%*)(distinguishedName=%*))",
      LdapEscapeFilterValue(typed));
}

std::string TrusteeWellKnownFilter(std::string_view typed) {
  // The same prefix search, limited to foreignSecurityPrincipal objects and their name and cn.
  return FillAll("&(objectClass=foreignSecurityPrincipal)(|(name=%*)(cn=%*))", LdapEscapeFilterValue(typed));
}

}  // namespace quarn
