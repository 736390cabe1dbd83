/*
 * Builds CLDAP search requests and decodes their replies. CldapNetLogonMessage is a search with a
 * special filter, wrapped by CldapSearchMessage with the message ID. RawLdapSearchParse checks
 * that ID in the reply and walks its attributes with ReadAttribute; a NetLogon value obtained that
 * way goes on to CldapParseNetLogon, which reads a fixed binary head, then compressed names, then
 * a version.
 */
#include "directory/discovery/cldap_message.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "directory/discovery/dns_message.h"
#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"

namespace quarn {

namespace {

constexpr int kScopeBase = 0;
constexpr int kDerefAlways = 3;
constexpr std::uint32_t kLogonAnonymousResponseEx = 23;
constexpr std::uint32_t kLogonUserUnknownEx = 25;
// The fixed head is 4 bytes of type, 4 of flags and 16 of GUID.
constexpr std::size_t kNamesOffset = 24;

std::uint32_t LittleEndian32(std::string_view data, std::size_t pos) {
  std::uint32_t value = 0;
  // Starts at the highest byte: 17 00 00 00 in hex gives 23. The caller must ensure that four
  // bytes exist at pos.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[pos + i]);
  return value;
}

// Enters the constructed element of the tag at pos; its end goes to end.
bool Enter(int& pos, std::string_view buffer, int tag, int& end) {
  int found = 0, length = 0;
  if (!AsnDecHeader(pos, buffer, found, length) || found != tag) return false;
  // Reading the header has moved pos to the content, so the length counts from there.
  end = pos + length;
  return true;
}

// Reads one attribute (SEQUENCE { name, SET { values } }) and stores its
// first value when the name is asked for; pos moves past the attribute.
bool ReadAttribute(int& pos, std::string_view buffer, const std::vector<std::string>& names,
                   std::vector<std::string>* values, bool& found) {
  int attributeEnd = 0, setEnd = 0;
  std::string name, value;
  // ASN1_SEQ | 1 is the tag of a SET. A set reaching past its attribute is rejected.
  if (!Enter(pos, buffer, ASN1_SEQ, attributeEnd) || AsnNext(pos, buffer, &name) != ASN1_OCTSTR ||
      !Enter(pos, buffer, ASN1_SEQ | 1, setEnd) || setEnd > attributeEnd)
    return false;
  // With an empty set AsnNext would read the element after it; the test against setEnd discards
  // that value.
  if (AsnNext(pos, buffer, &value) == ASN1_OCTSTR && pos <= setEnd) {
    const auto match = std::find_if(names.begin(), names.end(), [&](const std::string& wanted) {
      return SameTextIgnoringCase(wanted, name);
    });
    if (match != names.end()) {
      // Set even without values, so THostPings can ask merely whether the name is present.
      found = true;
      if (values) (*values)[match - names.begin()] = value;
    }
  }
  // Skips any further values of the attribute.
  pos = attributeEnd;
  return true;
}

}  // namespace

std::string CldapSearchMessage(int id, std::string_view filter, const std::vector<std::string>& attributes) {
  return AsnSeq({Asn(id), RawLdapSearch("", false, filter, attributes, kScopeBase, kDerefAlways, 0, 0)});
}

std::string CldapNetLogonMessage(int id, std::string_view domain) {
  // The escaped bytes are the number 6 in little-endian order. Escaping the domain keeps its
  // characters from being read as filter syntax.
  const std::string filter = "(&(DnsDomain=" + LdapEscapeName(domain) + ")(NtVer=\\06\\00\\00\\00))";
  return CldapSearchMessage(id, filter, {"NetLogon"});
}

int CldapRandomId() {
  std::random_device random;
  return std::uniform_int_distribution<int>(1, 0x7FFFFFFF)(random);
}

bool RawLdapSearchParse(std::string_view datagram, int id, const std::vector<std::string>& names,
                        std::vector<std::string>* values) {
  // Cleared before any check, so a caller reusing the vector for several datagrams sees no values
  // of an earlier one.
  if (values) values->assign(names.size(), {});
  if (datagram.size() <= 5) return false;
  // Positions in the ASN.1 functions count from 1, unlike the DNS ones below.
  int pos = 1, end = 0, tag = 0;
  // Descends in wire order: message, ID, SearchResultEntry (application tag 4), object name,
  // attribute list. After the last step end marks the end of that list.
  if (!Enter(pos, datagram, ASN1_SEQ, end) || AsnNextInteger(pos, datagram, tag) != id || tag != ASN1_INT ||
      !Enter(pos, datagram, ASN1_CL_APP | ASN1_CONSTRUCTED | 4, end) ||
      AsnNext(pos, datagram) != ASN1_OCTSTR || !Enter(pos, datagram, ASN1_SEQ, end))
    return false;
  bool found = false;
  // A malformed attribute stops the walk, but those read before it still count.
  while (pos < end && ReadAttribute(pos, datagram, names, values, found)) {
  }
  return found;
}

bool CldapParseNetLogon(std::string_view value, TCldapDomainInfo& info) {
  info = TCldapDomainInfo{};
  if (value.size() < kNamesOffset) return false;
  info.RawLogonType = LittleEndian32(value, 0);
  info.LogonType = info.RawLogonType == kLogonAnonymousResponseEx ? cltAnonymous
                   : info.RawLogonType == kLogonUserUnknownEx     ? cltUser
                                                                  : cltUnknown;
  info.RawFlags = LittleEndian32(value, 4);
  // Keeps the low 16 bits without the obsolete one: 0x3FF becomes 0x3FD.
  info.Flags = static_cast<TCldapDomainFlags>(info.RawFlags & 0xFFFF & ~(1u << cdfObsolete));
  std::copy_n(value.begin() + 8, 16, info.DomainGuid.begin());
  std::size_t pos = kNamesOffset;
  // The order is that of the names in the value and must not change. DnsParseString gives the
  // position after the name, or 0 on failure; fields filled before a failure keep their content.
  for (std::string* name : {&info.Forest, &info.Domain, &info.HostName, &info.NetbiosDomain,
                            &info.NetbiosHostName, &info.UserName, &info.ServerSite, &info.ClientSite}) {
    pos = DnsParseString(value, pos, *name);
    if (pos == 0) return false;
  }
  // More than four bytes must remain, so a value ending right after NtVersion is refused.
  if (value.size() - pos <= 4) return false;
  info.NtVersion = LittleEndian32(value, pos);
  return true;
}

}  // namespace quarn
