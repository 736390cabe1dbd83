#pragma once

// Finding domain controllers: the CLDAP NetLogon ping, the choice of the
// best controller of a domain (one of the client's own site when DNS lists
// one), the default controller of the machine's domain, a broadcast listing
// the LDAP servers that answer, and a parallel ping ordering a host list by
// who answers first. Host lists hold "host:port" texts as DnsServices gives
// them; host names are resolved first (ResolveHostAddress, host_resolver.h).
// Every call opens and closes its own UDP sockets.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/discovery/cldap_message.h"

namespace quarn {

// One reply to a broadcast.
struct TCldapServer {
  std::int32_t TimeMicroSec = 0;
  std::string IP;
  std::string DnsHostName, LdapServiceName, DefaultNamingContext, VendorName;
};
using TCldapServers = std::vector<TCldapServer>;

// The NetLogon ping time-out of the default controller's discovery: 500 ms;
// tests on a loaded machine raise it.
extern std::atomic<int> CldapDefaultControllerTimeoutMs;

// Pings host:port for the domain; true when it answered with a readable
// NetLogon reply (info.IP is then the address asked and the port). Raises
// ELdap for a domain that cannot be written in a filter.
bool CldapGetDomainInfo(TCldapDomainInfo& info, int timeoutMs, std::string_view domain, std::string_view host,
                        std::string_view port);

// The first site-specific LDAP server of the first host that reports the
// client's site, else the first host that answered the ping, else the first
// host; empty for an empty list. Hosts without a port are pinged on 389.
std::string CldapGetBestLdapController(const std::vector<std::string>& hosts, std::string_view domain,
                                       std::string_view nameServers, int timeoutMs);
std::string CldapGetLdapController(std::string_view domain, std::string_view nameServers, int timeoutMs);
// The best controller of the first search domain with LDAP servers; that
// domain goes to *domain when a controller was found.
std::string CldapMyLdapController(std::string_view nameServers, bool usePosixEnv, std::string* domain,
                                  int timeoutMs);
// The default controller: of forcedDomain when it is given, else of the
// first search domain of the system resolver configuration. When one is
// found, its domain goes to *domain and "LDAP/host@DOMAIN" to *spn.
std::string CldapGetDefaultLdapController(std::string_view forcedDomain = {}, std::string* domain = nullptr,
                                          std::string* spn = nullptr);

// The LDAP servers of the first search domain (or of forcedDomain),
// reordered by CldapSortHosts when delayMs is above 0.
void DnsLdapControlersSorted(std::vector<std::string>& hosts, int delayMs, int threshold,
                             std::string_view nameServers, bool usePosixEnv, std::string* domain,
                             std::string_view forcedDomain = {});

// Sends one root-DSE search to address:port (broadcasting allowed) and
// appends every readable reply that arrives within timeoutMs of the send;
// returns the number added. When the array held entries before, it is then
// sorted by reply time.
int CldapBroadcast(TCldapServers& servers, int timeoutMs, std::string_view address, std::string_view port);

// Pings every host at once and moves the ones that answer to the front in
// reply order; stops when more than threshold hosts answered, all did, or
// timeoutMs passed. Hosts without a port are pinged on 389.
void CldapSortHosts(std::vector<std::string>& hosts, int timeoutMs, int threshold);

}  // namespace quarn
