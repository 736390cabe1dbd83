#pragma once

// The console's connection settings and the global settings of config.ini.

#include <cstdint>
#include <memory>
#include <string>

#include "directory/base/published_properties.h"
#include "directory/ldap/ldap_client_settings.h"

// Connection settings plus the choice of binding with the configured user
// name and password (else anonymously, or with the user's own Kerberos
// credentials), and whether a TLS server certificate that fails verification
// is accepted. Both off in a new object. Accepting such a certificate never
// permits a password bind in clear text: that is AllowUnsafePasswordBind.
class TMLdapClientSettings : public quarn::TLdapClientSettings {
 public:
  bool UseCredentials = false;
  bool IgnoreCertificateErrors = false;

  const quarn::TPublishedProperties& PublishedProperties() const override;
};

// The settings a client binds with: without UseCredentials the user name and
// password are left out, so that the bind is anonymous (simple) or uses the
// user's own Kerberos ticket, whatever the configuration still holds.
quarn::TLdapClientSettings BindSettings(const TMLdapClientSettings& Settings);

// The live settings of the current configuration. Timeout (5000 ms by
// default) keeps its place in the stored order.
class TConnectionSettings : public TMLdapClientSettings {};

enum ThemeMode : std::uint8_t { ThemeLight, ThemeDark, ThemeSystem };

// Section "global" of config.ini, and the owner of the live connection settings.
class TGlobalConnectionSettings : public quarn::TPublishedObject {
 public:
  TGlobalConnectionSettings();

  std::string LastConfig;
  bool AutoConnect = false;
  ThemeMode Theme = ThemeLight;

  TConnectionSettings& Connection() { return *connection_; }
  const TConnectionSettings& Connection() const { return *connection_; }

  const quarn::TPublishedProperties& PublishedProperties() const override;

 private:
  std::unique_ptr<TConnectionSettings> connection_;
};
