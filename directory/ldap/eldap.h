#pragma once

#include <stdexcept>

namespace quarn {

// Misuse of the LDAP client and its helpers, and transport faults.
class ELdap : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarn
