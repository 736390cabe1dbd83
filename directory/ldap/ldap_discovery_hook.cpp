/*
 * Holds the process-wide finder in a function-local static, so it is constructed before its first
 * use, even during static initialisation.
 */
#include "directory/ldap/ldap_discovery_hook.h"

namespace quarn {

namespace {
TLdapControllerFinder& Finder() {
  static TLdapControllerFinder finder;
  return finder;
}
}  // namespace

void SetDefaultLdapControllerFinder(TLdapControllerFinder finder) {
  Finder() = std::move(finder);
}

const TLdapControllerFinder& DefaultLdapControllerFinder() {
  return Finder();
}

}  // namespace quarn
