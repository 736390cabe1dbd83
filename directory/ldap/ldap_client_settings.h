#pragma once

// Connection parameters of an LDAP client; also the stored connection
// configuration, through the published property table.

#include <cstdint>
#include <string>
#include <string_view>

#include "directory/base/published_properties.h"
#include "directory/base/spiutf8.h"

namespace quarn {

// The kind of bind, in stored order.
enum TLdapClientBound : std::uint8_t { lcbNone, lcbPlain, lcbDigest, lcbKerberos };

enum TLdapClientTransmission : std::uint8_t { lctNone, lctPlain, lctEncrypted };

// Options of TLdapClient::Connect, combined as a set of bits.
enum TLdapClientConnectOption : std::uint8_t {
  lccNoDiscovery = 1,
  lccCldap = 2,
  lccClosest = 4,
  lccTlsFirst = 8,
};
using TLdapClientConnect = std::uint8_t;

class TLdapClientSettings : public TPublishedObject {
 public:
  TLdapClientSettings() = default;
  TLdapClientSettings(const TLdapClientSettings&) = default;
  TLdapClientSettings& operator=(const TLdapClientSettings&) = default;
  ~TLdapClientSettings() override = default;  // Password wipes itself

  // Published, in this order.
  std::string TargetHost;  // empty: discover a controller
  std::string TargetPort = "389";
  bool Tls = false;
  bool AllowUnsafePasswordBind = false;
  bool AutoReconnect = true;
  TLdapClientBound AutoBind = lcbNone;
  int Timeout = 5000;  // milliseconds
  std::string UserName;
  SpiUtf8 Password;
  std::string KerberosDN;
  std::string KerberosSpn;
  bool KerberosDisableChannelBinding = false;

  // Host, port, TLS and KerberosDN as an ldap:// or ldaps:// URI; not stored.
  std::string TargetUri() const;
  void SetTargetUri(std::string_view uri);

  const TPublishedProperties& PublishedProperties() const override;
  // The table of this class, for derived classes to extend.
  static const TPublishedProperties& LdapClientSettingsProperties();
};

}  // namespace quarn
