#pragma once

#include "directory/security/security_descriptor.h"

namespace quarn {

// True when the list holds an entry equal to `ace` in everything but its
// flags (AceIsEqual), so an inherited copy counts as present.
bool SecAclExists(const TSecAcl& acl, const TSecAce& ace);

// Makes on `onto` the change that turned `base` into `changed`, entry by
// entry: each explicit entry `changed` dropped is taken out of `onto` when
// it holds it, each one `changed` added is appended unless `onto` holds it
// already (the list is to be put in canonical order afterwards). An entry
// whose rights changed counts as one dropped and one added. Inherited
// entries are the server's to compute and stay as `onto` has them.
void RedoDaclChange(const TSecAcl& base, const TSecAcl& changed, TSecAcl& onto);

}  // namespace quarn
