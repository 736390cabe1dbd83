#pragma once

#include "directory/security/security_descriptor.h"

namespace quarn {

// True when the list holds an entry equal to `ace` in everything but its
// flags (AceIsEqual), so an inherited copy counts as present.
bool SecAclExists(const TSecAcl& acl, const TSecAce& ace);

}  // namespace quarn
