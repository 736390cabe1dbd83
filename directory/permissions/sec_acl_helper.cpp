#include "directory/permissions/sec_acl_helper.h"

#include <algorithm>

#include "directory/permissions/acl_order.h"

namespace quarn {

bool SecAclExists(const TSecAcl& acl, const TSecAce& ace) {
  return std::any_of(acl.begin(), acl.end(), [&](const TSecAce& item) { return AceIsEqual(item, ace); });
}

namespace {

// The explicit entries of `entries` that `others` lacks, each entry of
// `others` standing for one entry only (a list may hold twins).
TSecAcl ExplicitEntriesNotIn(const TSecAcl& entries, TSecAcl others) {
  TSecAcl missing;
  for (const TSecAce& ace : entries) {
    if (AceIsInherited(ace)) continue;
    const auto found = std::find(others.begin(), others.end(), ace);
    if (found == others.end())
      missing.push_back(ace);
    else
      others.erase(found);
  }
  return missing;
}

}  // namespace

void RedoDaclChange(const TSecAcl& base, const TSecAcl& changed, TSecAcl& onto) {
  for (const TSecAce& dropped : ExplicitEntriesNotIn(base, changed))
    if (const auto found = std::find(onto.begin(), onto.end(), dropped); found != onto.end())
      onto.erase(found);
  for (const TSecAce& added : ExplicitEntriesNotIn(changed, base))
    if (std::find(onto.begin(), onto.end(), added) == onto.end()) onto.push_back(added);
}

}  // namespace quarn
