/*
 * Tells whether an attribute name is one of a short table of secret-bearing names, scanning it
 * linearly and comparing through SameAttributeName rather than by plain string equality.
 */
#include "directory/values/secret_attributes.h"

#include <algorithm>
#include <array>

#include "directory/values/ldap_attribute_type.h"

namespace quarn {

namespace {

// The size is written out, so another name needs it raised too.
constexpr std::array<std::string_view, 6> kSecretAttributes = {
    "ms-Mcs-AdmPwd",          "msLAPS-Password", "msLAPS-EncryptedPassword", "msLAPS-EncryptedDSRMPassword",
    "msFVE-RecoveryPassword", "msFVE-KeyPackage"};

}  // namespace

bool IsSecretAttributeName(std::string_view name) {
  return std::any_of(kSecretAttributes.begin(), kSecretAttributes.end(),
                     [name](std::string_view secret) { return SameAttributeName(secret, name); });
}

}  // namespace quarn
