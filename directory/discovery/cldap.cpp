/*
 * Finds and ranks domain controllers with single-datagram LDAP searches over UDP.
 * CldapGetDomainInfo pings one host, and CldapGetBestLdapController calls it host after host until
 * one names a client site that DNS has servers for; the default-controller functions feed it host
 * lists from DNS. CldapBroadcast instead sends one search and gathers replies until a deadline.
 * CldapSortHosts pings a whole list in parallel through THostPings, which keeps a socket per host
 * and drops it once that host is settled.
 */
#include "directory/discovery/cldap.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include "directory/discovery/dns_client.h"
#include "directory/net/udp_socket.h"

namespace quarn {

std::atomic<int> CldapDefaultControllerTimeoutMs{500};

namespace {

constexpr std::size_t kMaxDatagram = 2000;
constexpr int kSortPingBaseId = 777;
// Also bounds how far CldapSortHosts can overrun its time-out, as it checks the clock between
// polls.
constexpr int kPollStepMs = 10;

using Clock = std::chrono::steady_clock;

struct THostPort {
  std::string host, port;
};

// Splits at the first colon: "dc1" takes the default port, while "dc1:" keeps an empty port and
// not the default.
THostPort SplitHost(std::string_view text, std::string_view defaultPort = {}) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {std::string(text), std::string(defaultPort)};
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool LdapDatagram(std::string_view datagram) {
  // 0x30 is the BER tag of a SEQUENCE, which opens each LDAP message; this cheaply drops other
  // traffic before parsing.
  return datagram.size() > 5 && datagram[0] == 0x30;
}

// A UDP socket aimed at host:port (a host name is resolved first); empty
// when either cannot be made.
std::unique_ptr<TUdpSocket> SocketTo(std::string_view host, std::string_view port, sockaddr_in& address) {
  if (!Ip4SocketAddressOfHost(host, port, address)) return nullptr;
  auto socket = std::make_unique<TUdpSocket>();
  if (!socket->Valid()) return nullptr;
  return socket;
}

std::int32_t MicroSecSince(Clock::time_point start) {
  // 32 bits of microseconds last about 35 minutes.
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// Whole milliseconds left until the deadline, rounded up; 0 once it passed.
int MilliSecUntil(Clock::time_point deadline) {
  // Rounding up keeps a remainder of 0.4 ms as 1, so 0 means that the deadline was reached.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A host list being pinged at once, one socket per host.
class THostPings {
 public:
  explicit THostPings(const std::vector<std::string>& hosts) : hosts_(hosts), sockets_(hosts.size()) {
    for (std::size_t i = 0; i < hosts.size(); ++i) Send(i);
  }

  // Waits up to one poll step and appends the hosts that answered.
  void Collect(std::vector<std::string>& answered) {
    std::vector<pollfd> fds;
    // Maps a position in fds back to its host, since closed sockets are skipped: with hosts 0 and
    // 2 open, fds[1] belongs to index[1] = 2.
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
      if (!sockets_[i]) continue;
      fds.push_back({sockets_[i]->Handle(), POLLIN, 0});
      index.push_back(i);
    }
    // Time-out and poll error both end the step without a result; the caller's loop decides
    // whether to try again. Hosts found ready by the same poll are appended in list order.
    if (fds.empty() || poll(fds.data(), fds.size(), kPollStepMs) <= 0) return;
    for (std::size_t k = 0; k < fds.size(); ++k)
      if (fds[k].revents) Read(index[k], answered);
  }

  bool Pending() const {
    return std::any_of(sockets_.begin(), sockets_.end(),
                       [](const auto& socket) { return socket != nullptr; });
  }

  // The hosts still waited for, in list order; their sockets are closed.
  void AppendPending(std::vector<std::string>& sorted) {
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
      if (!sockets_[i]) continue;
      sorted.push_back(hosts_[i]);
      sockets_[i].reset();
    }
  }

 private:
  void Send(std::size_t i) {
    // A failure at any step below leaves the slot null, so the host is not waited for and
    // CldapSortHosts puts it at the end.
    const THostPort target = SplitHost(hosts_[i], "389");
    sockaddr_in address{};
    auto socket = SocketTo(target.host, target.port, address);
    if (!socket || !socket->SetReceiveTimeout(1)) return;
    if (!socket->SendTo(address, CldapSearchMessage(Id(i), "*", {"dnsHostName"}))) return;
    sockets_[i] = std::move(socket);
  }

  void Read(std::size_t i, std::vector<std::string>& answered) {
    std::string datagram;
    // A failed receive or a datagram that is not LDAP leaves the socket open, so the host can
    // still answer in a later step.
    if (!sockets_[i]->ReceiveFrom(datagram, kMaxDatagram) || !LdapDatagram(datagram)) return;
    // An LDAP datagram settles the host either way. If it has the wrong ID or lacks dnsHostName,
    // the host is not listed here but added last by CldapSortHosts.
    if (RawLdapSearchParse(datagram, Id(i), {"dnsHostName"})) answered.push_back(hosts_[i]);
    sockets_[i].reset();
  }

  // Gives each host its own message ID, 777 for the first and 779 for the third, so a reply is
  // matched to the host it was asked of.
  static int Id(std::size_t i) { return kSortPingBaseId + static_cast<int>(i); }

  // A reference, not a copy: the list must outlive this object and stay unchanged while pings are
  // collected.
  const std::vector<std::string>& hosts_;
  std::vector<std::unique_ptr<TUdpSocket>> sockets_;
};

}  // namespace

bool CldapGetDomainInfo(TCldapDomainInfo& info, int timeoutMs, std::string_view domain, std::string_view host,
                        std::string_view port) {
  info = TCldapDomainInfo{};
  sockaddr_in address{};
  const auto socket = SocketTo(host, port, address);
  if (!socket) return false;
  const int id = CldapRandomId();
  if (!socket->SetReceiveTimeout(timeoutMs) || !socket->SendTo(address, CldapNetLogonMessage(id, domain)))
    return false;
  std::string datagram;
  std::vector<std::string> values;
  if (!socket->ReceiveFrom(datagram, kMaxDatagram) ||
      !RawLdapSearchParse(datagram, id, {"netlogon"}, &values))
    return false;
  // values has one slot per requested name, so values[0] exists here. The parser resets info,
  // which is why IP is set after it and not before.
  const bool readable = CldapParseNetLogon(values[0], info);
  info.IP = Ip4Text(address) + ":" + std::string(port);
  return readable;
}

std::string CldapGetBestLdapController(const std::vector<std::string>& hosts, std::string_view domain,
                                       std::string_view nameServers, int timeoutMs) {
  // Without a controller of the client's site, the first one that answered
  // is better than one that may be down.
  const std::string* answered = nullptr;
  for (const std::string& text : hosts) {
    const THostPort target = SplitHost(text, "389");
    TCldapDomainInfo info;
    // Hosts are asked one after another, so each silent one can cost the full time-out: three of
    // them at 500 ms take about 1.5 s.
    if (!CldapGetDomainInfo(info, timeoutMs, domain, target.host, target.port)) continue;
    if (!answered) answered = &text;
    if (info.ClientSite.empty()) continue;
    // For a client site "Paris" this asks for "_ldap._tcp.Paris._sites." followed by the domain.
    // The server returned need not be one that was pinged; with no servers listed, the next host
    // is tried.
    const std::vector<std::string> site =
        DnsServices("_ldap._tcp." + info.ClientSite + "._sites." + std::string(domain), nameServers,
                    DnsDiscoveryTimeoutMs);
    if (!site.empty()) return site.front();
  }
  if (answered) return *answered;
  return hosts.empty() ? std::string() : hosts.front();
}

std::string CldapGetLdapController(std::string_view domain, std::string_view nameServers, int timeoutMs) {
  return CldapGetBestLdapController(DnsLdapServices(domain, nameServers), domain, nameServers, timeoutMs);
}

std::string CldapMyLdapController(std::string_view nameServers, bool usePosixEnv, std::string* domain,
                                  int timeoutMs) {
  std::string found;
  const std::vector<std::string> hosts = DnsLdapControlers(nameServers, usePosixEnv, &found);
  std::string controller = CldapGetBestLdapController(hosts, found, nameServers, timeoutMs);
  // The caller's domain is left untouched when no controller was found.
  if (!controller.empty() && domain) *domain = found;
  return controller;
}

std::string CldapGetDefaultLdapController(std::string_view forcedDomain, std::string* domain,
                                          std::string* spn) {
  std::string found(forcedDomain);
  const std::string controller =
      forcedDomain.empty() ? CldapMyLdapController({}, false, &found, CldapDefaultControllerTimeoutMs)
                           : CldapGetLdapController(forcedDomain, {}, CldapDefaultControllerTimeoutMs);
  if (controller.empty()) return {};
  if (domain) *domain = found;
  // The port is dropped and the domain upper-cased: "dc1:389" in "corp" gives "LDAP/dc1@CORP".
  if (spn) *spn = "LDAP/" + SplitHost(controller).host + "@" + Upper(found);
  return controller;
}

void DnsLdapControlersSorted(std::vector<std::string>& hosts, int delayMs, int threshold,
                             std::string_view nameServers, bool usePosixEnv, std::string* domain,
                             std::string_view forcedDomain) {
  hosts = DnsLdapControlers(nameServers, usePosixEnv, domain, forcedDomain);
  if (delayMs > 0) CldapSortHosts(hosts, delayMs, threshold);
}

int CldapBroadcast(TCldapServers& servers, int timeoutMs, std::string_view address, std::string_view port) {
  static const std::vector<std::string> kAttributes = {"dnsHostName", "defaultNamingContext",
                                                       "ldapServiceName", "vendorName"};
  sockaddr_in target{};
  const auto socket = SocketTo(address, port, target);
  if (!socket || !socket->SetBroadcast()) return 0;
  // Must be read before replies are appended, as it decides on the final sort.
  const bool hadEntries = !servers.empty();
  const int id = CldapRandomId();
  const Clock::time_point start = Clock::now();
  if (!socket->SendTo(target, CldapSearchMessage(id, "*", kAttributes))) return 0;
  // One deadline from the send: a steady stream of datagrams cannot keep
  // the caller waiting.
  const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
  int added = 0;
  std::string datagram;
  sockaddr_in from{};
  std::vector<std::string> values;
  // Each wait gets only the time left: with 500 ms in total and a reply after 120 ms, the next
  // receive waits at most 380 ms. A failed receive also ends the loop.
  for (int left; (left = MilliSecUntil(deadline)) > 0 && socket->SetReceiveTimeout(left) &&
                 socket->ReceiveFrom(datagram, kMaxDatagram, &from);) {
    if (!LdapDatagram(datagram) || !RawLdapSearchParse(datagram, id, kAttributes, &values)) continue;
    // The indexes follow kAttributes while the fields follow TCldapServer, hence 0, 2, 1, 3. An
    // attribute missing from the reply stays empty.
    servers.push_back({MicroSecSince(start), Ip4Text(from), values[0], values[2], values[1], values[3]});
    ++added;
  }
  // Replies are appended in order of arrival, so a list that began empty is already sorted.
  if (added && hadEntries)
    std::stable_sort(servers.begin(), servers.end(), [](const TCldapServer& a, const TCldapServer& b) {
      return a.TimeMicroSec < b.TimeMicroSec;
    });
  return added;
}

void CldapSortHosts(std::vector<std::string>& hosts, int timeoutMs, int threshold) {
  if (hosts.empty()) return;
  std::vector<std::string> sorted;
  THostPings pings(hosts);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Threshold 0 stops after the first answer and a negative one waits for none. The signed cast
  // matters: compared as unsigned, -1 would become a huge limit.
  while (pings.Pending() && Clock::now() < deadline && static_cast<long long>(sorted.size()) <= threshold &&
         sorted.size() != hosts.size())
    pings.Collect(sorted);
  pings.AppendPending(sorted);
  // Adds hosts that could not be pinged or whose reply was rejected. If D answers, A and C stay
  // silent and B does not resolve, A, B, C, D becomes D, A, C, B.
  for (const std::string& host : hosts)
    if (std::find(sorted.begin(), sorted.end(), host) == sorted.end()) sorted.push_back(host);
  // Replaced only now because pings refers to the old list up to AppendPending.
  hosts = std::move(sorted);
}

}  // namespace quarn
