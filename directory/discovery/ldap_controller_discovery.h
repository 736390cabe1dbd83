#pragma once

// Discovery of a domain controller for a client without a configured host:
// CLDAP first (the best controller of the domain), then the DNS service
// records of the domain. The domain is the settings' KerberosDN when it is
// set, else the first search domain of the system resolver configuration.

#include <string>
#include <vector>

#include "directory/ldap/ldap_client_settings.h"

namespace quarn {

// The controllers to try, best first; writes the domain found into
// KerberosDN and, when CLDAP found the controller, its service principal
// name into KerberosSpn. With lccCldap the CLDAP choice is the only entry;
// otherwise (or when it finds none) the DNS list, pinged in parallel for at
// most delayMs with lccClosest so that the first to answer leads.
std::vector<std::string> FindLdapControllers(TLdapClientSettings& settings, TLdapClientConnect options,
                                             int delayMs);

// Makes FindLdapControllers the finder of every new client, and DnsLookup
// (with DnsDiscoveryTimeoutMs) the socket layer's look-up hook for host
// names that are neither addresses nor in the hosts file.
void InstallLdapControllerDiscovery();

}  // namespace quarn
