#pragma once

// How a client without a configured host finds domain controllers. The
// discovery code (CLDAP and DNS) installs a finder; until then a client
// without a host cannot connect.

#include <functional>
#include <string>
#include <vector>

#include "directory/ldap/ldap_client_settings.h"

namespace quarn {

// Lists "host:port" entries of domain controllers for the settings' domain,
// best first, and may write the domain and the service principal name it
// found into the settings (KerberosDN, KerberosSpn). Called with the
// options and delay given to Connect.
using TLdapControllerFinder = std::function<std::vector<std::string>(
    TLdapClientSettings& settings, TLdapClientConnect options, int delayMs)>;

// The process-wide finder new clients start with (empty until discovery
// installs one).
void SetDefaultLdapControllerFinder(TLdapControllerFinder finder);
const TLdapControllerFinder& DefaultLdapControllerFinder();

}  // namespace quarn
