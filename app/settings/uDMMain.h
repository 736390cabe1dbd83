#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/connectionsettings.h"
#include "app/settings/settingsfile.h"
#include "directory/base/spiutf8.h"

// The data module: the current connection configuration, the global settings
// and the live connection settings, the named configurations of config.ini,
// and the saved queries. One instance, DMMain, lives for the whole run.
class TDMMain {
 public:
  TDMMain();
  ~TDMMain();
  TDMMain(const TDMMain&) = delete;
  TDMMain& operator=(const TDMMain&) = delete;

  // The per-user configuration folder, ending with "/" (not created here).
  std::string GetConfigFolderPath() const;
  std::string GetConfigFilePath() const;
  // Creates the folder when missing; the path of savedQueries.json in it, or
  // empty when the folder cannot be created.
  std::string GetQueriesPath() const;

  // Writes the global settings and, under the current configuration name,
  // the live settings. A non-empty name first becomes the current one.
  void SaveConfig(std::string_view Name);
  // Writes a configuration's settings into its section; never the password.
  void SaveConfig(std::string_view Name, const TMLdapClientSettings& Settings);
  // Reads the global settings, then the configuration (the last used when no
  // name is given) into the live settings. TLS off and a Kerberos bind apply
  // to whatever the section does not say. The password, never stored, is
  // kept only while the same configuration is read again.
  void LoadConfig(std::string_view Name);
  // A new settings object read from the configuration (the current one when
  // no name is given).
  std::unique_ptr<TMLdapClientSettings> LoadConfigObject(std::string_view Name);
  void LoadRegisteredQuery();
  // Copies a configuration's settings, its password included, into the live
  // settings, which then belong to that configuration.
  void AssignLiveSettings(std::string_view Name, const TMLdapClientSettings& Settings);

  const std::string& ConfigName() const { return configName_; }
  // The configuration whose values the live settings hold.
  const std::string& LiveConfigName() const { return liveConfig_; }
  // Also becomes the last configuration used.
  void SetConfigName(std::string_view Name);

  TGlobalConnectionSettings& GlobalSettings() { return *global_; }
  TConnectionSettings& LdapConfiguration() { return global_->Connection(); }
  const nlohmann::ordered_json& SavedQueries() const { return savedQueries_; }
  // The files the last LoadConfig and LoadRegisteredQuery found but could
  // not use whole, and why. Neither is ever written over for it: config.ini
  // is refused while it cannot be read, and savedQueries.json never written.
  std::vector<TSettingsReadProblem> ReadProblems() const;

  // Accessors of the global and live settings.
  const std::string& TargetHost() const { return LiveConst().TargetHost; }
  void SetTargetHost(std::string_view Value) { LdapConfiguration().TargetHost = Value; }
  const std::string& TargetPort() const { return LiveConst().TargetPort; }
  void SetTargetPort(std::string_view Value) { LdapConfiguration().TargetPort = Value; }
  const std::string& UserName() const { return LiveConst().UserName; }
  void SetUserName(std::string_view Value) { LdapConfiguration().UserName = Value; }
  const quarn::SpiUtf8& Password() const { return LiveConst().Password; }
  void SetPassword(std::string_view Value) { LdapConfiguration().Password.assign(Value); }
  bool UseTls() const { return LiveConst().Tls; }
  void SetUseTls(bool Value) { LdapConfiguration().Tls = Value; }
  bool AllowUnsafePasswordBind() const { return LiveConst().AllowUnsafePasswordBind; }
  void SetAllowUnsafePasswordBind(bool Value) { LdapConfiguration().AllowUnsafePasswordBind = Value; }
  bool IgnoreCertificateErrors() const { return LiveConst().IgnoreCertificateErrors; }
  void SetIgnoreCertificateErrors(bool Value) { LdapConfiguration().IgnoreCertificateErrors = Value; }
  bool UseCredentials() const { return LiveConst().UseCredentials; }
  void SetUseCredentials(bool Value) { LdapConfiguration().UseCredentials = Value; }
  bool AutoConnect() const { return global_->AutoConnect; }
  void SetAutoConnect(bool Value) { global_->AutoConnect = Value; }
  ThemeMode Theme() const { return global_->Theme; }
  void SetTheme(ThemeMode Value) { global_->Theme = Value; }
  void SetKerberosDN(std::string_view Value) { LdapConfiguration().KerberosDN = Value; }
  void SetKerberosSpn(std::string_view Value) { LdapConfiguration().KerberosSpn = Value; }
  void SetTimeout(int Value) { LdapConfiguration().Timeout = Value; }

 private:
  const TConnectionSettings& LiveConst() const { return global_->Connection(); }

  std::string configName_;
  // The configuration whose values (and password) the live settings hold.
  std::string liveConfig_;
  std::unique_ptr<TGlobalConnectionSettings> global_;
  nlohmann::ordered_json savedQueries_;
  TSettingsReadProblem configProblem_;
  TSettingsReadProblem queriesProblem_;
};

// The data module of the run; set while it exists.
extern TDMMain* DMMain;
