#pragma once

// CLDAP messages: base searches of the root DSE sent in one UDP datagram,
// the reading of their SearchResultEntry replies, and the NetLogon value a
// domain controller answers a ping with.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

enum TCldapDomainLogonType : std::uint8_t { cltUnknown, cltUser, cltAnonymous };

// Bits of TCldapDomainInfo::Flags.
enum TCldapDomainFlag : std::uint8_t {
  cdfPDC,
  cdfObsolete,
  cdfGC,
  cdfLDAP,
  cdfDS,
  cdfKDC,
  cdfTimeServer,
  cdfClosest,
  cdfWritable,
  cdfGoodTimeServer,
  cdfNonDomainNC,
};
using TCldapDomainFlags = std::uint16_t;
inline constexpr bool HasFlag(TCldapDomainFlags flags, TCldapDomainFlag flag) {
  return flags & (1u << flag);
}

// What a domain controller tells of its domain in a NetLogon reply.
struct TCldapDomainInfo {
  std::uint32_t RawLogonType = 0;
  std::uint32_t RawFlags = 0;
  std::uint32_t NtVersion = 0;
  TCldapDomainLogonType LogonType = cltUnknown;
  TCldapDomainFlags Flags = 0;
  std::array<std::uint8_t, 16> DomainGuid{};
  std::string Forest, Domain, HostName, NetbiosDomain, NetbiosHostName, UserName;
  std::string IP;  // the controller asked, "address:port"
  std::string ServerSite, ClientSite;
};

// A message of the given ID holding a base search of the root DSE with the
// filter and attributes.
std::string CldapSearchMessage(int id, std::string_view filter, const std::vector<std::string>& attributes);
// The NetLogon ping of a domain; raises ELdap "Invalid input name: %" for a
// domain that cannot be written in a filter.
std::string CldapNetLogonMessage(int id, std::string_view domain);
// A random non-zero 31-bit message ID.
int CldapRandomId();

// Reads a datagram holding a SearchResultEntry of message id; true when it
// holds at least one of the names (ASCII case ignored). The first value of
// each found attribute goes to (*values)[index of its name] when values is
// given.
bool RawLdapSearchParse(std::string_view datagram, int id, const std::vector<std::string>& names,
                        std::vector<std::string>* values = nullptr);

// Decodes a NetLogon value into info (all but IP); false when it is
// unreadable. Names use DNS compression relative to the value's start.
bool CldapParseNetLogon(std::string_view value, TCldapDomainInfo& info);

}  // namespace quarn
