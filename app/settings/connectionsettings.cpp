/*
 * Publishes the connection and global settings as property tables, which the INI code walks to
 * read and write them, and derives the settings a bind uses.
 */
#include "app/settings/connectionsettings.h"

using quarn::TPublishedProperties;

const TPublishedProperties& TMLdapClientSettings::PublishedProperties() const {
  // Built at the first call and shared by all objects; the inherited properties are extended, not
  // replaced.
  static const TPublishedProperties table = quarn::ExtendProperties(
      LdapClientSettingsProperties(),
      {quarn::PublishBoolean("UseCredentials", &TMLdapClientSettings::UseCredentials),
       quarn::PublishBoolean("IgnoreCertificateErrors", &TMLdapClientSettings::IgnoreCertificateErrors)});
  return table;
}

quarn::TLdapClientSettings BindSettings(const TMLdapClientSettings& Settings) {
  // Copies only the base part, so clearing the name and password leaves the caller's settings
  // untouched.
  quarn::TLdapClientSettings bind(Settings);
  if (!Settings.UseCredentials) {
    bind.UserName.clear();
    bind.Password.clear();
  }
  return bind;
}

TGlobalConnectionSettings::TGlobalConnectionSettings()
    : connection_(std::make_unique<TConnectionSettings>()) {}

const TPublishedProperties& TGlobalConnectionSettings::PublishedProperties() const {
  using S = TGlobalConnectionSettings;
  // The theme names follow the order of ThemeMode, as the ordinal picks the name: 2 is written as
  // ThemeSystem.
  static const TPublishedProperties table = {
      quarn::PublishText("LastConfig", &S::LastConfig),
      quarn::PublishBoolean("AutoConnect", &S::AutoConnect),
      quarn::PublishEnumeration("Theme", &S::Theme, {"ThemeLight", "ThemeDark", "ThemeSystem"}),
  };
  return table;
}
