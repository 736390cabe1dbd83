#pragma once

// Host names turned into addresses without the machine's resolver library:
// an address text stands for itself, then come the hosts file, the names
// found before (kept for the life of the process) and last the look-up hook,
// which controller discovery points at its own DNS client.

#include <functional>
#include <string>
#include <string_view>

namespace quarn {

// Finds the IPv4 address text of a host name (empty when unknown), asking
// the given name servers (comma-separated; empty: the system's).
using TIp4Lookup = std::function<std::string(std::string_view host, std::string_view nameServers)>;

// The hook asked for names that are neither addresses, nor in the hosts
// file, nor found before; none by default (such names then fail).
void SetNewSocketIp4Lookup(TIp4Lookup lookup);
// The name servers handed to the hook.
void SetNewSocketIp4LookupServer(std::string nameServers);

// The hosts file ("/etc/hosts" by default), so that tests can use their own.
void SetHostsFilePath(std::string path);
std::string HostsFilePath();

// The first address of a name in a hosts-file text (letter case ignored),
// an IPv4 one when the name has both kinds; empty when absent.
std::string FindInHostsText(std::string_view text, std::string_view host);

// The address text to connect to for a host: the host itself when it is an
// IPv4 or IPv6 address text, else its address in the hosts file ("localhost"
// is 127.0.0.1 even without one), else the hook's earlier or new answer when
// that is an IPv4 address. Empty when nothing knows the name.
std::string ResolveHostAddress(std::string_view host);

// Forgets the hook's earlier answers.
void ClearHostCache();

}  // namespace quarn
