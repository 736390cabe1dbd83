/*
 * Works through the entries in order and sorts them into done ones and refusal lines. A step that
 * returns false costs only its own entry. One that throws a std::exception passes the refusals so
 * far to EndEntrySteps, which throws in turn, so no outcome is returned.
 */
#include "directory/documents/entry_steps.h"

#include <exception>
#include <utility>

#include "directory/base/percent_format.h"
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/ldap/eldap.h"
#include "directory/ldap/ldap_client.h"

namespace quarn {

TTaskOutcome RunEntrySteps(TLdapClient& client, const std::vector<std::string>& entries,
                           const TEntryStep& step, const TEntryRefusal& refusal) {
  TTaskOutcome outcome;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    try {
      if (step(i)) {
        outcome.done.push_back(entries[i]);
        continue;
      }
    } catch (const std::exception& error) {
      // This call never returns, so moving from outcome is harmless. With entries A, B, C and a
      // throw at i = 1, B and C both get the reason.
      EndEntrySteps(std::move(outcome.refusals), entries, i, error.what(), refusal);
    }
    LogLine(ConsoleLog(), TLogLevel::sllWarning, client.ResultString(), client.Settings().TargetUri());
    // Once set, the flag stays set, whatever later steps report.
    outcome.uncertain = outcome.uncertain || client.ChangeUncertain();
    outcome.refusals.push_back(refusal(entries[i], LdapFailureText(client)));
  }
  return outcome;
}

void EndEntrySteps(std::vector<std::string> refusals, const std::vector<std::string>& entries,
                   std::size_t from, std::string_view reason, const TEntryRefusal& refusal) {
  for (; from < entries.size(); ++from) refusals.push_back(refusal(entries[from], reason));
  throw ELdap(JoinedLines(refusals));
}

std::string EntryRefusal(const std::string& entry, std::string_view reason) {
  return FormatUtf8("%: %", entry, reason);
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace quarn
