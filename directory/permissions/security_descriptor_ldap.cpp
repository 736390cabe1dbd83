/*
 * Reads and writes the nTSecurityDescriptor of one object, limited to chosen parts by the
 * security-descriptor flags. For reading, TSdFlagsScope sets the flags on the client around a base
 * search; for writing, the request is built by hand so that the control can be attached to it.
 * Failures found here are stored in the client, so callers look in one place for the reason.
 */
#include "directory/permissions/security_descriptor_ldap.h"

#include <string>

#include "directory/console/messages.h"
#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"

namespace quarn {

namespace {

constexpr int kModifyRequest = 0x66;
constexpr int kControlsTag = 0xA0;
constexpr std::string_view kSdFlagsOid = "1.2.840.113556.1.4.801";
constexpr std::string_view kAttribute = "nTSecurityDescriptor";

// The flags control, critical: a server that cannot honour it must refuse
// the write rather than replace the parts that were not read.
std::string SdFlagsControls(TSecurityDescriptorInfos parts) {
  // The control's value is itself a BER sequence holding the flags as an integer, and is then
  // wrapped in an octet string.
  const std::string value = AsnSeq({Asn(parts)});
  return AsnTyped(
      AsnSeq({AsnTyped(kSdFlagsOid, ASN1_OCTSTR), ASN1_BOOLEAN_VALUE[1], AsnTyped(value, ASN1_OCTSTR)}),
      kControlsTag);
}

}  // namespace

TSdFlagsScope::TSdFlagsScope(TLdapClient& client, TSecurityDescriptorInfos parts)
    : client_(client), saved_(client.SearchSDFlags) {
  client_.SearchSDFlags = parts;
}

TSdFlagsScope::~TSdFlagsScope() {
  client_.SearchSDFlags = saved_;
}

TSdRead ReadSecurityDescriptor(TLdapClient& client, std::string_view dn, TSecurityDescriptor& sd,
                               TSecurityDescriptorInfos parts) {
  const TLdapAttribute* attribute = nullptr;
  {
    // The block restores the previous flags before the result is judged, so later searches are not
    // affected.
    TSdFlagsScope flags(client, parts);
    attribute = client.SearchObject(dn, "", kAttribute);
  }
  if (!attribute || attribute->Count() == 0) {
    // The object was read without its descriptor: the user may not read it.
    if (client.ResultCode() == 0) client.SetUnknownError(Msg(rsRights));
    return TSdRead::sdrNotFound;
  }
  return sd.FromBinary(attribute->Values()[0]) ? TSdRead::sdrOk : TSdRead::sdrInvalid;
}

bool WriteSecurityDescriptor(TLdapClient& client, std::string_view dn, const TSecurityDescriptor& sd,
                             TSecurityDescriptorInfos parts) {
  std::string raw;
  try {
    // Encoding comes before connecting, so a descriptor that cannot be encoded sends nothing.
    raw = sd.ToBinary();
  } catch (const EOSSecurity& error) {
    client.SetUnknownError(error.what());
    return false;
  }
  if (!client.EnsureConnected("Modify")) return false;
  const std::string change = TLdapClient::Modifier(lmoReplace, kAttribute, raw);
  // The controls follow the modify operation as its sibling, not inside it.
  client.SendAndReceive(Asn(kModifyRequest, {AsnTyped(dn, ASN1_OCTSTR), AsnSeq({change})}) +
                        SdFlagsControls(parts));
  return client.ResultCode() == 0;
}

}  // namespace quarn
