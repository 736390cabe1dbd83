#pragma once

// A task on several directory entries, one step each in turn: what it did,
// and how a lost connection ends it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TLdapClient;

// What a task over several entries did: the entries it changed, one line
// per refusal, and whether a step's answer was lost, so that the directory
// may hold a change the task could not count as done.
struct TTaskOutcome {
  std::vector<std::string> done;
  std::vector<std::string> refusals;
  bool uncertain = false;
};

// The step on the entry at an index: true when done, false when refused
// (the reason is then the client's ResultString).
using TEntryStep = std::function<bool(std::size_t index)>;
// The line that says an entry was refused, and why.
using TEntryRefusal = std::function<std::string(const std::string& entry, std::string_view reason)>;

// Runs the step on each entry in order, going on after a refusal (logged as
// a warning). A step that raises ends the task as EndEntrySteps does.
TTaskOutcome RunEntrySteps(TLdapClient& client, const std::vector<std::string>& entries,
                           const TEntryStep& step, const TEntryRefusal& refusal);

// Ends a task whose step on entries[from] raised (the connection lost and
// not brought back): that entry and those after it are refused with the
// reason, and an ELdap carrying every refusal, a line each, is raised, so
// that the one box the user sees names each entry the task did not change.
[[noreturn]] void EndEntrySteps(std::vector<std::string> refusals, const std::vector<std::string>& entries,
                                std::size_t from, std::string_view reason, const TEntryRefusal& refusal);

// The refusal line most tasks give: the entry, ": ", the reason.
std::string EntryRefusal(const std::string& entry, std::string_view reason);

// The lines, joined by line breaks.
std::string JoinedLines(const std::vector<std::string>& lines);

}  // namespace quarn
