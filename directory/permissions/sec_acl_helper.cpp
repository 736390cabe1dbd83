#include "directory/permissions/sec_acl_helper.h"

#include <algorithm>

#include "directory/permissions/acl_order.h"

namespace quarn {

bool SecAclExists(const TSecAcl& acl, const TSecAce& ace) {
  return std::any_of(acl.begin(), acl.end(), [&](const TSecAce& item) { return AceIsEqual(item, ace); });
}

}  // namespace quarn
