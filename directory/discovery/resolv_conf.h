#pragma once

// The system resolver configuration (resolv.conf): the name servers and the
// search domains that DNS discovery starts from. The file's path can be
// changed, so that tests point discovery at a resolver of their own.

#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TResolvConf {
  std::vector<std::string> NameServers;    // IPv4 addresses, in file order
  std::vector<std::string> SearchDomains;  // of the last "search" or "domain" line
};

// Reads a resolv.conf text; lines it does not know are skipped.
TResolvConf ParseResolvConf(std::string_view text);
// Reads the file; a missing or unreadable file gives an empty configuration.
TResolvConf ReadResolvConf(const std::string& path);

// The file read by the two functions below; "/etc/resolv.conf" by default.
void SetResolvConfPath(std::string path);
std::string ResolvConfPath();

// The name servers of the system resolver configuration.
std::vector<std::string> GetDnsAddresses();
// The search domains of the system resolver configuration; with
// usePosixEnv, a LOCALDOMAIN environment variable (blank-separated domains)
// replaces them. A non-empty forcedDomain is the only domain.
std::vector<std::string> GetDomainNames(bool usePosixEnv, std::string_view forcedDomain = {});

}  // namespace quarn
