#include "directory/discovery/dns_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "directory/discovery/resolv_conf.h"
#include "directory/net/socket.h"
#include "directory/net/udp_socket.h"

namespace quarn {

std::atomic<bool> DnsSendOverTcp{false};
std::atomic<int> DnsDiscoveryTimeoutMs{200};

namespace {

constexpr std::size_t kMaxUdpReply = 4112;
constexpr std::size_t kMaxTcpQuestion = 4110;

std::mutex& FailuresLock() {
  static std::mutex lock;
  return lock;
}

std::uint64_t NowMicroSec() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The reply's header when it is a reply to the question without error.
bool Replies(std::string_view reply, std::string_view question, TDnsHeader& header) {
  TDnsHeader asked;
  return asked.Read(question) && header.Read(reply) && header.Id == asked.Id && header.QR() &&
         header.RCode() == 0;
}

// The same, with at least one answer.
bool Answers(std::string_view reply, std::string_view question, TDnsHeader& header) {
  return Replies(reply, question, header) && header.AnCount != 0;
}

// A truncated reply is asked again over TCP whatever it holds: servers
// often truncate to the header and the question. So is a reply longer than
// the datagrams read here, which a server ignoring the payload size the
// question announces may send: its records past the buffer would be lost.
bool ExchangeUdp(const sockaddr_in& server, std::string_view question, std::string& answer, int timeoutMs,
                 bool& truncated) {
  TUdpSocket socket;
  if (!socket.Valid() || !socket.SetReceiveTimeout(timeoutMs) || !socket.SendTo(server, question))
    return false;
  sockaddr_in from{};
  bool overLong = false;
  if (!socket.ReceiveFrom(answer, kMaxUdpReply, &from, &overLong)) return false;
  TDnsHeader header;
  if (from.sin_addr.s_addr != server.sin_addr.s_addr || !Replies(answer, question, header)) return false;
  truncated = header.TC() || overLong;
  return truncated || (answer.size() > question.size() && header.AnCount != 0);
}

constexpr int kFormatError = 1;

// True when the reply refuses the question, which carries an EDNS0 record,
// as a format error.
bool RefusesEdns0(std::string_view reply, std::string_view question) {
  TDnsHeader asked, header;
  return asked.Read(question) && asked.ArCount != 0 && header.Read(reply) && header.Id == asked.Id &&
         header.QR() && header.RCode() == kFormatError;
}

// The question without the EDNS0 record DnsAddEdns0 appended; false when it
// has no such record.
bool WithoutEdns0(std::string_view question, std::string& plain) {
  constexpr std::size_t kOptSize = 11;
  TDnsHeader header;
  const std::size_t end = DnsSkipQuestions(question);
  if (!header.Read(question) || end == 0 || header.ArCount != 1 || question.size() - end != kOptSize)
    return false;
  header.ArCount = 0;
  plain = header.Bytes() + std::string(question.substr(12, end - 12));
  return true;
}

// A port text that is not a number means 389.
std::string_view PortOrDefault(std::string_view port) {
  const bool number = !port.empty() && std::all_of(port.begin(), port.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
  return number ? port : "389";
}

// Replies of authoritative servers that do not recurse (such as a domain
// controller without forwarders) carry no RA flag: they are accepted, as
// over UDP.
bool ExchangeTcp(std::string_view server, const sockaddr_in& address, std::string_view port,
                 std::string_view question, std::string& answer, int timeoutMs) {
  if (DnsTcpFailures().Listed(server, TDnsTcpFailures::CurrentSlot())) return false;
  if (question.size() > kMaxTcpQuestion) return false;
  TTcpSocket socket;
  try {
    socket.Open(Ip4Text(address), std::string(port), timeoutMs, false, TTlsContext{});
  } catch (const ENetSock&) {
    return false;
  }
  std::string framed;
  framed += static_cast<char>(question.size() >> 8);
  framed += static_cast<char>(question.size() & 0xFF);
  framed += question;
  if (socket.SendAll(framed.data(), framed.size()) != TNetResult::nrOk) return false;
  // The time-out bounds the whole reply, not each read: a server sending a
  // byte now and then cannot keep the look-up waiting.
  socket.SetReceiveDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
  unsigned char length[2];
  if (socket.RecvExact(length, 2) != TNetResult::nrOk) {
    DnsTcpFailures().Add(server);
    return false;
  }
  const std::size_t size = (length[0] << 8) | length[1];
  answer.assign(size, '\0');
  TDnsHeader header;
  return socket.RecvExact(answer.data(), size) == TNetResult::nrOk && size > question.size() &&
         Answers(answer, question, header) && !header.TC();
}

bool Pure7Bit(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string> SplitServers(std::string_view nameServers) {
  if (nameServers.empty()) return GetDnsAddresses();
  std::vector<std::string> servers;
  while (true) {
    const std::size_t comma = nameServers.find(',');
    servers.emplace_back(nameServers.substr(0, comma));
    if (comma == std::string_view::npos) break;
    nameServers.remove_prefix(comma + 1);
  }
  return servers;
}

bool ReadSection(std::string_view message, std::size_t& pos, int count, TDnsAnswers& section,
                 std::uint16_t qclass) {
  for (int i = 0; i < count; ++i) {
    TDnsAnswer answer;
    if (!DnsParseRecord(message, pos, answer, qclass)) return false;
    section.push_back(std::move(answer));
  }
  return true;
}

}  // namespace

std::uint64_t TDnsTcpFailures::CurrentSlot() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint64_t>(ms.count()) >> 16;
}

bool TDnsTcpFailures::Listed(std::string_view server, std::uint64_t slot) {
  const std::lock_guard guard(FailuresLock());
  if (slot != slot_) servers_.clear();
  slot_ = slot;
  return std::any_of(servers_.begin(), servers_.end(),
                     [&](const std::string& listed) { return SameTextIgnoringCase(listed, server); });
}

void TDnsTcpFailures::Add(std::string_view server) {
  const std::lock_guard guard(FailuresLock());
  servers_.emplace_back(server);
}

TDnsTcpFailures& DnsTcpFailures() {
  static TDnsTcpFailures failures;
  return failures;
}

bool DnsSendQuestion(std::string_view server, std::string_view port, std::string_view question,
                     std::string& answer, std::uint32_t& elapsedMicroSec, int timeoutMs) {
  answer.clear();
  elapsedMicroSec = 0;
  const std::uint64_t start = NowMicroSec();
  // A server that does not know EDNS0 refuses a question carrying it as a
  // format error: it is asked once more without it.
  const auto failed = [&, given = server] {
    std::string plain;
    const bool retry = RefusesEdns0(answer, question) && WithoutEdns0(question, plain);
    answer.clear();
    return retry && DnsSendQuestion(given, port, plain, answer, elapsedMicroSec, timeoutMs);
  };
  bool tcp = DnsSendOverTcp;
  if (server.size() >= 4 && SameTextIgnoringCase(server.substr(0, 4), "TCP@")) {
    server.remove_prefix(4);
    tcp = true;
  }
  port = PortOrDefault(port);
  sockaddr_in address{};
  if (!Ip4SocketAddress(server, port, address)) return false;
  if (!tcp) {
    bool truncated = false;
    if (!ExchangeUdp(address, question, answer, timeoutMs, truncated)) return failed();
    tcp = truncated;
  }
  if (tcp && !ExchangeTcp(server, address, port, question, answer, timeoutMs)) return failed();
  elapsedMicroSec = static_cast<std::uint32_t>(NowMicroSec() - start);
  return true;
}

bool DnsQuery(std::string_view name, TDnsResult& result, std::uint16_t type, std::string_view nameServers,
              int timeoutMs, std::uint16_t qclass) {
  if (name.empty() || !Pure7Bit(name)) return false;
  result = TDnsResult{};
  std::string question = DnsBuildQuestion(name, type, qclass);
  if (question.empty()) return false;
  DnsAddEdns0(question);
  bool answered = false;
  for (const std::string& server : SplitServers(nameServers)) {
    answered = DnsSendQuestion(server, "53", question, result.RawAnswer, result.ElapsedMicroSec, timeoutMs);
    if (answered) break;
  }
  if (!answered || !result.Header.Read(result.RawAnswer)) return false;
  std::size_t pos = DnsSkipQuestions(result.RawAnswer);
  return pos != 0 && ReadSection(result.RawAnswer, pos, result.Header.AnCount, result.Answer, qclass) &&
         ReadSection(result.RawAnswer, pos, result.Header.NsCount, result.Authority, qclass) &&
         ReadSection(result.RawAnswer, pos, result.Header.ArCount, result.Additional, qclass);
}

std::string DnsLookup(std::string_view hostName, std::string_view nameServers, int timeoutMs) {
  if (SameTextIgnoringCase(hostName, "localhost") || hostName == "::1") return "127.0.0.1";
  if (IsIp4Text(hostName)) return std::string(hostName);
  TDnsResult result;
  DnsQuery(hostName, result, drrA, nameServers, timeoutMs);
  for (const TDnsAnswer& answer : result.Answer)
    if (answer.QType == drrA) return answer.Text;
  return {};
}

std::vector<std::string> DnsServices(std::string_view hostName, std::string_view nameServers, int timeoutMs) {
  std::vector<std::string> services;
  TDnsResult result;
  DnsQuery(hostName, result, drrSRV, nameServers, timeoutMs);
  for (const TDnsAnswer& answer : result.Answer) {
    // The root as target (".", read as an empty name) says that the domain
    // offers no such service (RFC 2782): it names no server.
    if (answer.QType != drrSRV || answer.Text.empty() || answer.Text.front() == ':') continue;
    const bool known = std::any_of(services.begin(), services.end(), [&](const std::string& service) {
      return SameTextIgnoringCase(service, answer.Text);
    });
    if (!known) services.push_back(answer.Text);
  }
  return services;
}

std::vector<std::string> DnsLdapServices(std::string_view domain, std::string_view nameServers) {
  return DnsServices("_ldap._tcp." + std::string(domain), nameServers, DnsDiscoveryTimeoutMs);
}

std::vector<std::string> DnsLdapControlers(std::string_view nameServers, bool usePosixEnv,
                                           std::string* domain, std::string_view forcedDomain) {
  for (const std::string& candidate : GetDomainNames(usePosixEnv, forcedDomain)) {
    std::vector<std::string> services = DnsLdapServices(candidate, nameServers);
    if (services.empty()) continue;
    if (domain) *domain = candidate;
    return services;
  }
  return {};
}

}  // namespace quarn
