#include "app/tasks/objecttasks.h"

#include <charconv>
#include <functional>

#include "app/tasks/passwordreset.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/eldap.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_entry.h"

using namespace quarn;

namespace {

constexpr std::int64_t kUacAccountDisable = 0x2;

std::optional<std::int64_t> ToInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first value of an attribute as an integer: 0 when absent, none when
// it is no integer.
std::optional<std::int64_t> IntegerOf(const TLdapResult& entry, std::string_view name) {
  const TLdapAttribute* attribute = entry.Find(name);
  if (!attribute || attribute->Count() == 0) return 0;
  return ToInteger(attribute->Values().front());
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// Every refusal of a task in one box, a line each.
void ShowRefusals(const std::vector<std::string>& refusals) {
  if (!refusals.empty()) ShowErrorBox(Msg(rsTitleLdap), Lines(refusals));
}

using TStep = std::function<bool(const std::string& dn)>;
using TRefusal = std::function<std::string(const std::string& dn, const std::string& reason)>;

// A step that threw (the connection lost and not brought back) ends a task:
// that step and the ones after it are refused with its reason, and every
// refusal goes up in one exception, so that the one box the user sees names
// each object the task did not change.
[[noreturn]] void EndTask(std::vector<std::string> refusals, const std::vector<std::string>& dns,
                          std::size_t from, const std::string& reason, const TRefusal& refusal) {
  for (; from < dns.size(); ++from) refusals.push_back(refusal(dns[from], reason));
  throw ELdap(Lines(refusals));
}

std::string NamedRefusal(const std::string& dn, const std::string& reason) {
  return FormatUtf8("%: %", dn, reason);
}

// Runs a step of a task on each DN in order, going on after a refusal; the
// refusals are shown together in one box.
TTaskOutcome RunSteps(TLdapClient& client, const std::vector<std::string>& dns, const TStep& step,
                      const TRefusal& refusal) {
  TTaskOutcome outcome;
  for (std::size_t i = 0; i < dns.size(); ++i) {
    try {
      if (step(dns[i])) {
        outcome.done.push_back(dns[i]);
        continue;
      }
    } catch (const std::exception& error) {
      EndTask(std::move(outcome.refusals), dns, i, error.what(), refusal);
    }
    LogLine(ConsoleLog(), TLogLevel::sllWarning, client.ResultString());
    outcome.refusals.push_back(refusal(dns[i], client.ResultString()));
  }
  ShowRefusals(outcome.refusals);
  return outcome;
}

}  // namespace

std::string FirstRdn(std::string_view dn) {
  for (std::size_t i = 0; i < dn.size(); ++i) {
    if (dn[i] == '\\')
      ++i;  // the escaped character, a comma or a backslash
    else if (dn[i] == ',')
      return std::string(dn.substr(0, i));
  }
  return std::string(dn);
}

std::string FirstRdnValue(std::string_view dn) {
  TNameValueDNs pairs;
  if (!ParseDN(dn, pairs, true) || pairs.empty()) return {};
  return LdapUnescape(pairs.front().second);
}

std::string MovedDN(std::string_view dn, std::string_view containerDN) {
  return FirstRdn(dn) + "," + std::string(containerDN);
}

TTaskOutcome DeleteEntries(TLdapClient& client, const std::vector<std::string>& dns) {
  return RunSteps(
      client, dns, [&](const std::string& dn) { return client.Delete(dn, true); },
      [](const std::string& dn, const std::string& reason) {
        return FormatUtf8(Msg(rsDeleteFailed), reason) + " (" + dn + ")";
      });
}

TTaskOutcome MoveEntries(TQuarnLdapClient& client, const std::vector<std::string>& dns,
                         std::string_view containerDN) {
  return RunSteps(
      client, dns, [&](const std::string& dn) { return client.MoveLdapEntry(dn, MovedDN(dn, containerDN)); },
      NamedRefusal);
}

TRenameResult RenameEntry(TQuarnLdapClient& client, std::string_view dn, std::string_view newName,
                          std::string& newDN) {
  TNameValueDNs pairs;
  if (!ParseDN(dn, pairs, true) || pairs.empty()) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsInvalidName));
    return TRenameResult::rrInvalid;
  }
  if (newName == LdapUnescape(pairs.front().second)) return TRenameResult::rrUnchanged;
  if (newName.empty()) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsInvalidName));
    return TRenameResult::rrInvalid;
  }
  const std::string newRdn = pairs.front().first + "=" + LdapEscapeDnValue(newName);
  if (!client.RenameLdapEntry(dn, newRdn)) {
    LdapErrorMessage(client, ConsoleLog());
    return TRenameResult::rrRefused;
  }
  const std::string_view rest = dn.substr(std::min(dn.size(), FirstRdn(dn).size() + 1));
  newDN = rest.empty() ? newRdn : newRdn + "," + std::string(rest);
  return TRenameResult::rrRenamed;
}

std::optional<std::int64_t> ReadAccountControl(TLdapClient& client, std::string_view dn) {
  const TLdapResult* entry = client.SearchObject(dn, "", std::vector<std::string>{"userAccountControl"});
  if (!entry) return std::nullopt;
  return IntegerOf(*entry, "userAccountControl");
}

std::optional<bool> AccountDisabled(TLdapClient& client, std::string_view dn) {
  const std::optional<std::int64_t> control = ReadAccountControl(client, dn);
  if (!control) return std::nullopt;
  return (*control & kUacAccountDisable) != 0;
}

bool ToggleAccountDisabled(TLdapClient& client, std::string_view dn) {
  const std::optional<std::int64_t> control = ReadAccountControl(client, dn);
  if (!control) return false;
  const std::string value = std::to_string(*control ^ kUacAccountDisable);
  if (client.Modify(dn, {TLdapClient::Modifier(lmoReplace, "userAccountControl", value)})) return true;
  ShowErrorBox(Msg(rsTitleLdap), client.ResultString());
  return false;
}

std::vector<std::string> AddToGroups(TLdapClient& client, std::string_view dn,
                                     const std::vector<std::string>& groups) {
  std::vector<std::string> added;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string& group = groups[i];
    try {
      if (!client.SearchObject(group, "", std::vector<std::string>{"member"})) break;
      if (client.Modify(group, {TLdapClient::Modifier(lmoAdd, "member", dn)})) {
        added.push_back(group);
        continue;
      }
    } catch (const std::exception& error) {
      EndTask({}, groups, i, error.what(), NamedRefusal);
    }
    ShowErrorBox(Msg(rsTitleLdap), client.ResultString());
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
  state.objectClass = classes->GetReadable(classes->Count() - 1);
  const std::optional<std::int64_t> control = IntegerOf(*entry, "userAccountControl");
  if (!control || *control < 0) return std::nullopt;
  state.control = *control;
  const std::int64_t computed = IntegerOf(*entry, "msDS-User-Account-Control-Computed").value_or(0);
  state.locked = ((computed | state.control) & kUacLockout) != 0;
  return state;
}
