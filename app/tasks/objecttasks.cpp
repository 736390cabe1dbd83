/*
 * Carries out changes to directory entries and accounts and shows what was refused. Deleting and
 * moving hand RunEntrySteps one step per DN and show the collected refusals in one box, while
 * adding to groups runs its own loop with a box for each refused group. Renaming checks the name,
 * sends the new RDN and reads the entry back for its spelling. Enabling or disabling an account
 * reads userAccountControl first, because the flag is one bit of a value that is written whole.
 */
#include "app/tasks/objecttasks.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "app/tasks/passwordreset.h"
#include "components/kivstrings.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/entry_steps.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_entry.h"

using namespace quarn;

namespace {

constexpr std::int64_t kUacAccountDisable = 0x2;

// Takes a decimal number and nothing around it: from_chars must succeed and stop exactly at the
// end. "514" gives 514, while "514x", " 514", an empty text and a number too large for 64 bits
// give none.
std::optional<std::int64_t> ToInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first value of an attribute as an integer: `absent` when it has none
// (an attribute the user may not read is absent too), none when it is no
// integer.
std::optional<std::int64_t> FirstInteger(const TLdapResult& entry, std::string_view name,
                                         std::optional<std::int64_t> absent) {
  const TLdapAttribute* attribute = entry.Find(name);
  if (!attribute || attribute->Count() == 0) return absent;
  return ToInteger(attribute->Values().front());
}

// Shared by ReadAccountControl, which takes a missing attribute as 0, and SetAccountDisabled,
// which gives up on one.
const TLdapResult* ReadControlEntry(TLdapClient& client, std::string_view dn) {
  return client.SearchObject(dn, "", std::vector<std::string>{"userAccountControl"});
}

// Every refusal of a task in one box, a line each.
void ShowRefusals(const std::vector<std::string>& refusals) {
  if (!refusals.empty()) ShowErrorBox(Msg(rsTitleLdap), JoinedLines(refusals));
}

// The line that names the entries below `dn` that its delete removed
// before it stopped (the first few of them), or empty: they stay deleted.
std::string DeletedBelow(const TLdapClient& client, const std::string& dn) {
  constexpr std::size_t kNamed = 10;
  std::vector<std::string> below;
  // The comma before dn leaves out the entry itself: for OU=A,DC=x the entry CN=b,OU=A,DC=x
  // counts, OU=A,DC=x does not.
  for (const std::string& entry : client.DeletedEntries())
    if (entry.ends_with("," + dn)) below.push_back(entry);
  if (below.empty()) return {};
  std::vector<std::string> named(below.begin(), below.begin() + std::min(below.size(), kNamed));
  // With 12 entries below, ten are named and "..." follows, while the message still gets the full
  // count of 12.
  if (below.size() > kNamed) named.emplace_back("...");
  return "\n" + FormatUtf8(Msg(rsDeletedBeforeStop), below.size(), Join("; ", named));
}

}  // namespace

// Steps over the character behind each backslash, so CN=Smith\, Ann,OU=Staff gives CN=Smith\, Ann.
// In a hex pair such as \2C the 2 is skipped and the C cannot be taken for a comma. Without an
// unescaped comma the whole DN comes back.
std::string FirstRdn(std::string_view dn) {
  for (std::size_t i = 0; i < dn.size(); ++i) {
    if (dn[i] == '\\')
      ++i;  // the escaped character, a comma or a backslash
    else if (dn[i] == ',')
      return std::string(dn.substr(0, i));
  }
  return std::string(dn);
}

std::string MovedDN(std::string_view dn, std::string_view containerDN) {
  return FirstRdn(dn) + "," + std::string(containerDN);
}

const TLdapResult* EntryAt(TLdapClient& client, std::string_view dn) {
  // In LDAP the attribute list "1.1" asks for no attributes at all, which keeps the reply small.
  return client.SearchObject(dn, "", std::vector<std::string>{"1.1"});
}

std::string DirectoryDN(TLdapClient& client, const std::string& dn) {
  const TLdapResult* entry = EntryAt(client, dn);
  return entry && !entry->ObjectName.empty() ? entry->ObjectName : dn;
}

TTaskOutcome DeleteEntries(TLdapClient& client, const std::vector<std::string>& dns) {
  std::vector<std::string> below;
  TTaskOutcome outcome = RunEntrySteps(
      client, dns,
      [&](std::size_t i) {
        if (client.Delete(dns[i], true)) return true;
        // A delete that stopped part-way may already have removed entries under dns[i]. They are
        // set aside here and join `done` after the run, behind the DNs that were deleted in full.
        below.insert(below.end(), client.DeletedEntries().begin(), client.DeletedEntries().end());
        return false;
      },
      [&client](const std::string& dn, std::string_view reason) {
        return FormatUtf8(Msg(rsDeleteFailed), reason) + " (" + dn + ")" + DeletedBelow(client, dn);
      });
  outcome.done.insert(outcome.done.end(), below.begin(), below.end());
  ShowRefusals(outcome.refusals);
  return outcome;
}

TTaskOutcome MoveEntries(TQuarnLdapClient& client, const std::vector<std::string>& dns,
                         std::string_view containerDN) {
  std::vector<std::string> moving;
  // Compared without regard to ASCII case: cn=Ann,OU=Staff moved under ou=staff counts as already
  // there. The steps below index `moving`, not `dns`, so the two lists must not be mixed.
  for (const std::string& dn : dns)
    if (StrLowerAscii(MovedDN(dn, containerDN)) != StrLowerAscii(dn)) moving.push_back(dn);
  TTaskOutcome outcome = RunEntrySteps(
      client, moving,
      [&](std::size_t i) { return client.MoveLdapEntry(moving[i], MovedDN(moving[i], containerDN)); },
      EntryRefusal);
  ShowRefusals(outcome.refusals);
  return outcome;
}

TRenameResult RenameEntry(TQuarnLdapClient& client, std::string_view dn, std::string_view newName,
                          std::string& newDN) {
  TNameValueDNs pairs;
  if (!ParseDN(dn, pairs, true) || pairs.empty()) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsInvalidName));
    return TRenameResult::rrInvalid;
  }
  // newName is plain text, so it is compared with the unescaped value: for CN=Smith\, Ann the name
  // "Smith, Ann" is unchanged. Case counts, so a rename that only alters case is sent.
  if (newName == LdapUnescape(pairs.front().second)) return TRenameResult::rrUnchanged;
  if (newName.empty()) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsInvalidName));
    return TRenameResult::rrInvalid;
  }
  const std::string newRdn = pairs.front().first + "=" + LdapEscapeDnValue(newName);
  // What follows the first RDN and its comma. A DN of a single RDN has no comma, so size + 1 would
  // lie past the end and substr would throw; the cap leaves `rest` empty instead.
  const std::string_view rest = dn.substr(std::min(dn.size(), FirstRdn(dn).size() + 1));
  const std::string renamed = rest.empty() ? newRdn : newRdn + "," + std::string(rest);
  if (!client.RenameLdapEntry(dn, newRdn)) {
    LdapErrorMessage(client, ConsoleLog());
    // With the answer lost, the directory tells whether the rename was made.
    if (!client.ChangeUncertain() || !EntryAt(client, renamed)) return TRenameResult::rrRefused;
  }
  // Reached after an accepted rename, or after an uncertain one that the read has confirmed. In
  // the other outcomes newDN keeps the caller's value.
  newDN = DirectoryDN(client, renamed);
  return TRenameResult::rrRenamed;
}

std::optional<std::int64_t> ReadAccountControl(TLdapClient& client, std::string_view dn) {
  const TLdapResult* entry = ReadControlEntry(client, dn);
  if (!entry) return std::nullopt;
  return FirstInteger(*entry, "userAccountControl", 0);
}

std::optional<bool> AccountDisabled(TLdapClient& client, std::string_view dn) {
  const std::optional<std::int64_t> control = ReadAccountControl(client, dn);
  if (!control) return std::nullopt;
  return (*control & kUacAccountDisable) != 0;
}

std::optional<bool> SetAccountDisabled(TLdapClient& client, std::string_view dn, bool disable) {
  // Without the value read, the account's other flags are unknown: writing
  // the disable bit alone would clear them, so nothing is sent.
  const TLdapResult* entry = ReadControlEntry(client, dn);
  const std::optional<std::int64_t> control =
      entry ? FirstInteger(*entry, "userAccountControl", std::nullopt) : std::nullopt;
  if (!control) {
    NothingReturnedMessage(client, "userAccountControl", dn);
    return std::nullopt;
  }
  // Touches bit 0x2 only: disabling turns 0x200 into 0x202, enabling turns 0x202 back into 0x200.
  const std::int64_t wanted = disable ? *control | kUacAccountDisable : *control & ~kUacAccountDisable;
  if (wanted == *control) return disable;
  const std::string value = std::to_string(wanted);
  if (client.Modify(dn, {TLdapClient::Modifier(lmoReplace, "userAccountControl", value)})) return disable;
  ShowErrorBox(Msg(rsTitleLdap), LdapFailureText(client));
  return std::nullopt;
}

std::vector<std::string> AddToGroups(TLdapClient& client, std::string_view dn,
                                     const std::vector<std::string>& groups) {
  std::vector<std::string> added;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string& group = groups[i];
    std::string refusal;
    try {
      // A group gone or hidden is said, naming it, and the others are done.
      if (!client.SearchObject(group, "", std::vector<std::string>{"member"})) {
        refusal = EntryRefusal(group, NothingReturnedReason(client, "object", group));
      } else if (client.Modify(group, {TLdapClient::Modifier(lmoAdd, "member", dn)})) {
        added.push_back(group);
        continue;
      } else {
        refusal = LdapFailureText(client);
      }
    } catch (const std::exception& error) {
      // Gets the whole list and the index i, so that the error can name this group and those after
      // it; groups refused earlier have had their own boxes.
      EndEntrySteps({}, groups, i, error.what(), EntryRefusal);
    }
    ShowErrorBox(Msg(rsTitleLdap), refusal);
  }
  return added;
}

std::optional<TAccountState> ReadAccountState(TLdapClient& client, std::string_view dn) {
  const TLdapResult* entry = client.SearchObject(
      dn, "",
      std::vector<std::string>{"userAccountControl", "objectClass", "msDS-User-Account-Control-Computed"});
  if (!entry) return std::nullopt;
  const TLdapAttribute* classes = entry->Find("objectClass");
  if (!classes || classes->Count() == 0) return std::nullopt;
  TAccountState state;
  // The directory lists the classes from the general to the specific: top, person,
  // organizationalPerson, user gives user.
  state.objectClass = classes->GetReadable(classes->Count() - 1);
  const std::optional<std::int64_t> control = FirstInteger(*entry, "userAccountControl", 0);
  // A missing userAccountControl counts as 0, but one that is no integer or is negative makes the
  // whole state unreadable.
  if (!control || *control < 0) return std::nullopt;
  state.control = *control;
  // A missing or malformed computed value counts as 0 and does not fail the read. With computed
  // 0x10 and control 0x200 the account is locked, since 0x210 & 0x10 is not 0.
  const std::int64_t computed = FirstInteger(*entry, "msDS-User-Account-Control-Computed", 0).value_or(0);
  state.locked = ((computed | state.control) & kUacLockout) != 0;
  return state;
}
