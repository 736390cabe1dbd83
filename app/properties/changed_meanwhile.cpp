/*
 * Reads an attribute or a security descriptor again through the client and compares it with what
 * the caller read earlier and with what it means to write. Both paths test the earlier reading
 * first, so a write that would change nothing counts as unchanged, not as written.
 * WriteOverRefusal then turns the outcome into a text and MayWriteOver shows it. Nothing is kept
 * between calls except what the client remembers of a failed read, so ask for the refusal before
 * using that client for something else.
 */
#include "app/properties/changed_meanwhile.h"

#include <QString>
#include <algorithm>
#include <iterator>

#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"

using namespace quarn;

namespace {

// Values in an order of their own, compared whole or, with `caseless`,
// without regard to case.
std::vector<std::string> Comparable(std::vector<std::string> values, bool caseless) {
  // Folding goes through QString because case beyond ASCII cannot be folded byte by byte in UTF-8.
  if (caseless)
    for (std::string& value : values) value = QString::fromStdString(value).toCaseFolded().toStdString();
  // Sorting has to follow the folding: {"b","A"} and {"a","B"} both end as {"a","b"}, while sorted
  // first the second would fold to {"b","a"}. Duplicates stay, so {"a","a"} differs from {"a"}.
  std::sort(values.begin(), values.end());
  return values;
}

// The entries a writer sets: the inherited ones the server takes from the
// parent, in its own order, whatever the write held.
TSecAcl ExplicitEntries(const TSecAcl& acl) {
  TSecAcl entries;
  // The remaining entries keep their order, so the same explicit entries in another order compare
  // as different.
  std::copy_if(acl.begin(), acl.end(), std::back_inserter(entries),
               [](const TSecAce& ace) { return !AceIsInherited(ace); });
  return entries;
}

// No parts named: the server's default, the whole descriptor. A list is
// compared with its presence and its protection from inheritance; with
// `explicitOnly`, by the entries a write sets.
bool SameWrittenParts(const TSecurityDescriptor& a, const TSecurityDescriptor& b,
                      TSecurityDescriptorInfos parts, bool explicitOnly) {
  const auto named = [parts](TSecurityDescriptorInfos part) { return parts == 0 || (parts & part) != 0; };
  const auto sameAcl = [&a, &b, explicitOnly](TSecAceScope scope, TSecControls protection) {
    const bool sameEntries = explicitOnly ? ExplicitEntries(a.Acl(scope)) == ExplicitEntries(b.Acl(scope))
                                          : a.Acl(scope) == b.Acl(scope);
    // Presence is compared apart from the entries: an absent DACL and an empty one can both list
    // nothing, yet the first grants everyone access and the second no one. Of the control flags
    // only the protection bit counts.
    return sameEntries && a.IsPresent(scope) == b.IsPresent(scope) &&
           (a.flags & protection) == (b.flags & protection);
  };
  return (!named(sdiOwner) || a.owner == b.owner) && (!named(sdiGroup) || a.group == b.group) &&
         (!named(sdiDacl) || sameAcl(TSecAceScope::sasDacl, scDaclProtected)) &&
         (!named(sdiSacl) || sameAcl(TSecAceScope::sasSacl, scSaclProtected));
}

}  // namespace

bool ValuesNow(TLdapClient& client, std::string_view dn, std::string_view attribute,
               std::vector<std::string>& now) {
  bool complete = true;
  const TLdapResult* entry =
      client.SearchObjectWhole(dn, "", std::vector<std::string>{std::string(attribute)}, complete);
  // A partial list is treated as a failed read, since its missing values would look as if someone
  // had removed them. `now` is left untouched then.
  if (!entry || !complete) return false;
  const TLdapAttribute* values = entry->Find(attribute);
  // An entry that came back without the attribute is a successful reading of no values, so a list
  // emptied by someone else shows as a change.
  now = values ? values->Values() : std::vector<std::string>();
  return true;
}

TChangedMeanwhile CompareValues(const std::vector<std::string>& now, const std::vector<std::string>& read,
                                const std::vector<std::string>& written, bool caseless) {
  const std::vector<std::string> held = Comparable(now, caseless);
  // With {A,B} read and {A,B,C} to be written, a directory holding {B,A} is unchanged, {C,A,B} is
  // written and {A} is changed.
  if (held == Comparable(read, caseless)) return TChangedMeanwhile::cmUnchanged;
  return held == Comparable(written, caseless) ? TChangedMeanwhile::cmWritten : TChangedMeanwhile::cmChanged;
}

TChangedMeanwhile ValuesChangedMeanwhile(TLdapClient& client, std::string_view dn, std::string_view attribute,
                                         const std::vector<std::string>& read,
                                         const std::vector<std::string>& written, bool caseless) {
  std::vector<std::string> now;
  if (!ValuesNow(client, dn, attribute, now)) return TChangedMeanwhile::cmUnreadable;
  return CompareValues(now, read, written, caseless);
}

TChangedMeanwhile DescriptorChangedMeanwhile(TLdapClient& client, std::string_view dn,
                                             const TSecurityDescriptor& read,
                                             const TSecurityDescriptor& written,
                                             TSecurityDescriptorInfos parts) {
  TSecurityDescriptor now;
  switch (ReadSecurityDescriptor(client, dn, now, parts)) {
    case TSdRead::sdrNotFound:
      return TChangedMeanwhile::cmUnreadable;
    case TSdRead::sdrInvalid:
      // A descriptor that came back but cannot be understood matches neither side, so it counts as
      // changed and the write is refused.
      return TChangedMeanwhile::cmChanged;
    case TSdRead::sdrOk:
      break;
  }
  // Inherited entries count here, as both sides are readings: new ones passed down from the parent
  // are enough to make the descriptor differ.
  if (SameWrittenParts(now, read, parts, false)) return TChangedMeanwhile::cmUnchanged;
  // Against the descriptor to be written only explicit entries count, because the inherited ones
  // the server put in need not match those the caller had.
  return SameWrittenParts(now, written, parts, true) ? TChangedMeanwhile::cmWritten
                                                     : TChangedMeanwhile::cmChanged;
}

std::string WriteOverRefusal(TChangedMeanwhile changed, std::string_view attribute, std::string_view dn,
                             const TLdapClient& client) {
  switch (changed) {
    case TChangedMeanwhile::cmUnchanged:
    case TChangedMeanwhile::cmWritten:
      // An empty text does not tell these two outcomes apart; a caller that wants to send nothing
      // after cmWritten has to look at `changed` itself.
      return {};
    case TChangedMeanwhile::cmChanged:
      return FormatPercent(Msg(rsChangedMeanwhile), {std::string(attribute)});
    case TChangedMeanwhile::cmUnreadable:
      break;
  }
  return NothingReturnedReason(client, attribute, dn);
}

bool MayWriteOver(TChangedMeanwhile changed, std::string_view attribute, std::string_view dn,
                  const TLdapClient& client) {
  const std::string refusal = WriteOverRefusal(changed, attribute, dn, client);
  if (refusal.empty()) return true;
  ShowErrorBox(Msg(rsTitleLdap), refusal);
  return false;
}
