/*
 * Finds the controllers for a client, by CLDAP if the options ask for it and otherwise through
 * DNS, and registers that search and the host look-up as hooks. The settings are both input and
 * output: the domain found replaces the one searched for.
 */
#include "directory/discovery/ldap_controller_discovery.h"

#include "directory/discovery/cldap.h"
#include "directory/discovery/dns_client.h"
#include "directory/ldap/ldap_discovery_hook.h"
#include "directory/net/host_resolver.h"

namespace quarn {

std::vector<std::string> FindLdapControllers(TLdapClientSettings& settings, TLdapClientConnect options,
                                             int delayMs) {
  std::vector<std::string> hosts;
  std::string domain, spn;
  if (options & lccCldap) {
    std::string controller = CldapGetDefaultLdapController(settings.KerberosDN, &domain, &spn);
    if (!controller.empty()) {
      settings.KerberosDN = domain;
      settings.KerberosSpn = spn;
      return {controller};
    }
  }
  DnsLdapControlersSorted(hosts, (options & lccClosest) ? delayMs : 0, 0, {}, false, &domain,
                          settings.KerberosDN);
  // An empty result leaves KerberosDN as it was; KerberosSpn is not touched on the DNS path.
  if (!hosts.empty()) settings.KerberosDN = domain;
  return hosts;
}

void InstallLdapControllerDiscovery() {
  SetDefaultLdapControllerFinder(FindLdapControllers);
  SetNewSocketIp4Lookup([](std::string_view host, std::string_view nameServers) {
    return DnsLookup(host, nameServers, DnsDiscoveryTimeoutMs);
  });
}

}  // namespace quarn
