#pragma once

// A small DNS stub resolver: one question to a list of IPv4 name servers
// over UDP (TCP when asked, or when the UDP reply is truncated), and the
// look-ups controller discovery needs. Nothing is cached: every call asks
// the network. Name servers are given as comma-separated IPv4 addresses,
// each optionally prefixed with "TCP@"; an empty list means the servers of
// the system resolver configuration (resolv_conf.h).

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/discovery/dns_message.h"

namespace quarn {

// The outcome of one query.
struct TDnsResult {
  TDnsHeader Header;
  std::uint32_t ElapsedMicroSec = 0;
  TDnsAnswers Answer, Authority, Additional;
  std::string RawAnswer;
};

// When true every query goes over TCP.
extern std::atomic<bool> DnsSendOverTcp;

// The time-out of the look-ups whose callers give none: the LDAP servers of
// a domain (DnsLdapServices) or of a site, and the socket layer's look-up
// hook. 200 ms; tests on a loaded machine raise it.
extern std::atomic<int> DnsDiscoveryTimeoutMs;

// Servers whose TCP exchange ended without a reply length. An entry lives
// until the time slot (the monotonic millisecond clock shifted right by 16)
// changes; a listed server is not asked over TCP.
class TDnsTcpFailures {
 public:
  static std::uint64_t CurrentSlot();
  // Empties the list when the slot changed, then looks the server up
  // (letter case ignored).
  bool Listed(std::string_view server, std::uint64_t slot);
  void Add(std::string_view server);

 private:
  std::vector<std::string> servers_;
  std::uint64_t slot_ = 0;
};
TDnsTcpFailures& DnsTcpFailures();

// One exchange with one server; true when it answered with a reply to the
// question that has no error and at least one answer.
bool DnsSendQuestion(std::string_view server, std::string_view port, std::string_view question,
                     std::string& answer, std::uint32_t& elapsedMicroSec, int timeoutMs);

// Asks the servers in turn until one answers, then reads every record.
bool DnsQuery(std::string_view name, TDnsResult& result, std::uint16_t type = drrA,
              std::string_view nameServers = {}, int timeoutMs = 200, std::uint16_t qclass = DNS_CLASS_IN);

// The IPv4 address of a host as text, or empty.
std::string DnsLookup(std::string_view hostName, std::string_view nameServers = {}, int timeoutMs = 200);
// The SRV records of a service name, each "host:port", without repeats
// and without the record of a domain that offers no such service (target ".").
std::vector<std::string> DnsServices(std::string_view hostName, std::string_view nameServers = {},
                                     int timeoutMs = 200);
// The LDAP servers of a domain ("_ldap._tcp." SRV records).
std::vector<std::string> DnsLdapServices(std::string_view domain, std::string_view nameServers = {});
// The LDAP servers of the first search domain (resolv_conf.h's
// GetDomainNames) that has any; that domain goes to *domain.
std::vector<std::string> DnsLdapControlers(std::string_view nameServers = {}, bool usePosixEnv = false,
                                           std::string* domain = nullptr, std::string_view forcedDomain = {});

}  // namespace quarn
