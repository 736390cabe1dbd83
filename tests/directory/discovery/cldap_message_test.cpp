/*
 * Pins the CLDAP message code to exact bytes without a network: the NetLogon ping it builds, the
 * attribute values it picks out of a search reply and the fields it decodes from a NetLogon value.
 * The helpers encode replies, which the tests first read back whole and then cut or alter to see
 * the parsers return false. Names in the NetLogon value point at one another by offset, so its
 * layout is fixed.
 */
#include "directory/discovery/cldap_message.h"

#include <gtest/gtest.h>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"

using namespace quarn;
using namespace std::literals;

namespace {

std::string Oct(std::string_view text) {
  return AsnTyped(text, ASN1_OCTSTR);
}

std::string Attribute(std::string_view name, std::vector<std::string> values) {
  for (std::string& value : values) value = Oct(value);
  // ASN1_SEQ | 1 gives 0x31, the tag of the SET that LDAP puts around an attribute's values.
  return AsnSeq({Oct(name), Asn(ASN1_SEQ | 1, values)});
}

// A SearchResultEntry of the given ID and operation, followed by a
// SearchResultDone as controllers send them in one datagram.
std::string Entry(int id, const std::vector<std::string>& attributes,
                  int operation = LDAP_ASN1_SEARCH_ENTRY) {
  return AsnSeq({Asn(id), Asn(operation, {Oct(""), AsnSeq(attributes)})}) +
         AsnSeq({Asn(id), Asn(LDAP_ASN1_SEARCH_DONE, {Asn(0, ASN1_ENUM), Oct(""), Oct("")})});
}

// A NetLogon value as a controller of quarn.tst answers it: the domain and
// the sites reuse earlier names through compression pointers.
std::string NetLogonValue(std::string_view opcode = "\x17\x00"sv,
                          std::string_view flags = "\xff\x13\x00\x00"sv) {
  // Opcode, two zero bytes, flags and a 16-byte GUID make 24 bytes, so the forest starts at 0x18
  // and a pointer to it is C0 18. A length changed here shifts the pointer targets and the offsets
  // the tests cut at.
  std::string value(opcode);
  value += "\x00\x00"s;
  value += flags;
  for (int i = 0; i < 16; ++i) value += static_cast<char>(i + 1);
  value += "\x05quarn\x03tst\x00"s;  // forest, at 24
  value += "\xc0\x18"s;              // domain
  value +=
      "\x03"
      "dc1\xc0\x18"s;  // host
  value +=
      "\x05QUARN\x00\x03"
      "DC1\x00"s;    // NetBIOS domain and host
  value += "\x00"s;  // user, at 55
  value +=
      "\x17"
      "Default-First-Site-Name\x00"s;                  // server site, at 56
  value += "\xc0\x38"s;                                // client site
  return value + "\x05\x00\x00\x00\xff\xff\xff\xff"s;  // version and tokens
}

}  // namespace

TEST(CldapMessageTest, NetLogonPingOnTheWire) {
  // The lengths nest: 0x4b counts the 75 bytes after it, 0x46 the 70 of the search request. NtVer
  // is 6 in four little-endian bytes.
  const std::string expected =
      "\x30\x4b\x02\x01\x01\x63\x46\x04\x00\x0a\x01\x00\x0a\x01\x03\x02\x01\x00\x02\x01\x00\x01\x01\x00"
      "\xa0\x27\xa3\x16\x04\x09"
      "DnsDomain\x04\x09quarn.tst\xa3\x0d\x04\x05NtVer\x04\x04\x06\x00\x00\x00"
      "\x30\x0a\x04\x08NetLogon"s;
  EXPECT_EQ(CldapNetLogonMessage(1, "quarn.tst"), expected);
  // An asterisk or a backslash has a meaning of its own in an LDAP filter, so such a domain
  // throws.
  EXPECT_THROW(CldapNetLogonMessage(1, "quarn*"), ELdap);
  EXPECT_THROW(CldapNetLogonMessage(1, "quarn\\tst"), ELdap);
  const int id = CldapRandomId();
  EXPECT_GT(id, 0);
}

TEST(CldapMessageTest, SearchEntriesGiveTheFirstValueOfEachAskedAttribute) {
  const std::vector<std::string> names = {"dnsHostName", "vendorName", "netlogon"};
  const std::string entry =
      Entry(9, {Attribute("other", {"x"}), Attribute("DNSHOSTNAME", {"dc1.quarn.tst", "second"}),
                Attribute("NetLogon", {"\x17\x00"s})});
  std::vector<std::string> values;
  // Results follow the order of the names asked, not of the reply: letter case is ignored, a
  // second value is dropped and the absent vendorName leaves an empty string.
  ASSERT_TRUE(RawLdapSearchParse(entry, 9, names, &values));
  EXPECT_EQ(values, (std::vector<std::string>{"dc1.quarn.tst", "", "\x17\x00"s}));

  struct Case {
    const char* what;
    std::string datagram;
    bool readable;
  };
  // These are read with ID 7, while the entry above has 9. The 30-byte cut ends just before the
  // value "a"; in the last case a value claims 9 bytes inside a SET of 5.
  const Case cases[] = {
      {"another message ID", entry, false},
      {"another operation", Entry(7, {Attribute("dnsHostName", {"a"})}, LDAP_ASN1_SEARCH_DONE), false},
      {"none of the names", Entry(7, {Attribute("other", {"a"})}), false},
      {"an empty value set", Entry(7, {Attribute("dnsHostName", {})}), false},
      {"five bytes", entry.substr(0, 5), false},
      {"cut in the envelope", entry.substr(0, 12), false},
      {"cut inside the attributes",
       Entry(7, {Attribute("dnsHostName", {"a"}), Attribute("x", {"b"})}).substr(0, 30), false},
      {"a foreign element after a found attribute", Entry(7, {Attribute("dnsHostName", {"a"}), Asn(5)}),
       true},
      {"no SET around the values",
       AsnSeq({Asn(7),
               Asn(LDAP_ASN1_SEARCH_ENTRY, {Oct(""), AsnSeq({AsnSeq({Oct("dnsHostName"), Oct("a")})})})}),
       false},
      {"a value past its attribute",
       AsnSeq({Asn(7), Asn(LDAP_ASN1_SEARCH_ENTRY, {Oct(""), AsnSeq({"\x30\x12\x04\x0b"
                                                                     "dnsHostName\x31\x05\x04\x09"s})})}),
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RawLdapSearchParse(c.datagram, 7, names, &values), c.readable) << c.what;
}

TEST(CldapMessageTest, NetLogonValuesWithCompressedNames) {
  TCldapDomainInfo info;
  ASSERT_TRUE(CldapParseNetLogon(NetLogonValue(), info));
  EXPECT_EQ(info.RawLogonType, 23u);
  EXPECT_EQ(info.LogonType, cltAnonymous);
  EXPECT_EQ(info.RawFlags, 0x13ffu);
  // Flags lacks bit 0x2 of the raw 0x13ff, which leaves 0x13fd.
  EXPECT_EQ(info.Flags, 0x13fd);
  EXPECT_FALSE(HasFlag(info.Flags, cdfObsolete));
  EXPECT_TRUE(HasFlag(info.Flags, cdfLDAP));
  EXPECT_EQ(info.DomainGuid[0], 1);
  EXPECT_EQ(info.DomainGuid[15], 16);
  EXPECT_EQ(info.Forest, "quarn.tst");
  EXPECT_EQ(info.Domain, "quarn.tst");
  EXPECT_EQ(info.HostName, "dc1.quarn.tst");
  EXPECT_EQ(info.NetbiosDomain, "QUARN");
  EXPECT_EQ(info.NetbiosHostName, "DC1");
  EXPECT_EQ(info.UserName, "");
  EXPECT_EQ(info.ServerSite, "Default-First-Site-Name");
  EXPECT_EQ(info.ClientSite, "Default-First-Site-Name");
  EXPECT_EQ(info.NtVersion, 5u);

  ASSERT_TRUE(CldapParseNetLogon(NetLogonValue("\x19\x00"sv), info));
  EXPECT_EQ(info.LogonType, cltUser);
  // An opcode with no known logon type still parses; LogonType alone tells.
  ASSERT_TRUE(CldapParseNetLogon(NetLogonValue("\x13\x00"sv), info));
  EXPECT_EQ(info.LogonType, cltUnknown);

  const std::string value = NetLogonValue();
  std::string loop = value;
  // Byte 82 is the low half of the pointer at 81, and 0x51 is 81.
  loop[82] = '\x51';  // the client site points at itself
  struct Case {
    const char* what;
    std::string value;
  };
  // The fixed part is 24 bytes, so 23 is one short; 40 falls inside the host at 37 to 42; dropping
  // four bytes keeps the version but loses the tokens; C0 FF points to 255 in a value of 91 bytes.
  const Case cases[] = {
      {"shorter than the fixed part", value.substr(0, 23)},
      {"cut inside the names", value.substr(0, 40)},
      {"only four bytes after the names", value.substr(0, value.size() - 4)},
      {"a pointer past the end", value.substr(0, 24) + "\xc0\xff"s + value.substr(26)},
      {"names that loop", loop},
  };
  for (const Case& c : cases) EXPECT_FALSE(CldapParseNetLogon(c.value, info)) << c.what;
}
