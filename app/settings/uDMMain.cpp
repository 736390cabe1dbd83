#include "app/settings/uDMMain.h"

#include <filesystem>
#include <utility>

#include "app/settings/configcheck.h"
#include "app/settings/inicodec.h"
#include "app/shell/configfolder.h"
#include "components/kivfileread.h"
#include "components/kivinifiles.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_log.h"
#include "directory/console/messages.h"

TDMMain* DMMain = nullptr;

namespace {

// The stored text of one property as config.ini holds it: booleans "1" or
// "0", integers and enumerations as numbers, text as it is.
std::string StoredText(const quarn::TPropertyValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "1" : "0";
  if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  return std::get<std::string>(value);
}

// Every published property but the password, in table order.
void WriteSection(TKivInifiles& ini, std::string_view section, const quarn::TPublishedObject& settings) {
  for (const quarn::TPublishedProperty& property : settings.PublishedProperties()) {
    if (property.Kind == quarn::TPropertyKind::Secret || property.Name == "Password") continue;
    ini.WriteString(section, property.Name, StoredText(property.Get(settings)));
  }
}

void ApplyLoadDefaults(quarn::TLdapClientSettings& settings) {
  settings.Tls = false;
  settings.AutoBind = quarn::lcbKerberos;
}

bool SectionHasKey(std::string_view ini, std::string_view section, std::string_view key) {
  std::string_view cursor = ini;
  if (!FindSectionFirstLine(cursor, StrUpperAscii(section) + "]")) return false;
  bool found = false;
  FindIniNameValue(cursor, StrUpperAscii(key) + "=", "", &found);
  return found;
}

// Decodes a configuration's section. Before certificate errors had a setting
// of their own, AllowUnsafePasswordBind also accepted any certificate: a
// section written then keeps that meaning.
void ReadConnection(std::string_view ini, TMLdapClientSettings& settings, std::string_view section,
                    std::string_view fileName, std::vector<std::string>* refused = nullptr) {
  IniToObject(ini, &settings, section, fileName, refused);
  if (!SectionHasKey(ini, section, "IgnoreCertificateErrors"))
    settings.IgnoreCertificateErrors = settings.AllowUnsafePasswordBind;
}

}  // namespace

TDMMain::TDMMain() : global_(std::make_unique<TGlobalConnectionSettings>()) {
  savedQueries_ = nlohmann::ordered_json::object();
  DMMain = this;
}

TDMMain::~TDMMain() {
  if (DMMain == this) DMMain = nullptr;
}

std::string TDMMain::GetConfigFolderPath() const {
  return ConfigFolderPath();
}

std::string TDMMain::GetConfigFilePath() const {
  return GetConfigFolderPath() + "config.ini";
}

std::string TDMMain::GetQueriesPath() const {
  const std::string folder = GetConfigFolderPath();
  return ForceFolder(folder) ? folder + "savedQueries.json" : std::string();
}

void TDMMain::SetConfigName(std::string_view Name) {
  configName_ = Name;
  global_->LastConfig = Name;
}

void TDMMain::SaveConfig(std::string_view Name) {
  if (!Name.empty()) {
    SetConfigName(Name);
    liveConfig_ = configName_;
  }
  TKivInifiles ini(GetConfigFilePath());
  ini.SetCacheUpdates(true);
  WriteSection(ini, "global", *global_);
  // Without a current configuration there is no section to hold the values,
  // and values the picker took from another configuration are not its own.
  if (!configName_.empty() && liveConfig_ == configName_) WriteSection(ini, configName_, LdapConfiguration());
  ini.UpdateFile();
}

void TDMMain::SaveConfig(std::string_view Name, const TMLdapClientSettings& Settings) {
  TKivInifiles ini(GetConfigFilePath());
  ini.SetCacheUpdates(true);
  WriteSection(ini, Name, Settings);
  ini.UpdateFile();
}

void TDMMain::LoadConfig(std::string_view Name) {
  if (!Name.empty()) SetConfigName(Name);
  const TSettingsText file = ReadSettingsFile(GetConfigFilePath());
  std::vector<std::string> refused;
  IniToObject(file.Text, global_.get(), "global", GetConfigFilePath(), &refused);
  // A last configuration whose name config.ini cannot hold (written by hand)
  // would make every later save fail: the console starts without one.
  if (!global_->LastConfig.empty() && !IsValidConfigName(global_->LastConfig)) {
    refused.push_back("LastConfig=" + std::exchange(global_->LastConfig, std::string()));
  }
  if (configName_.empty()) configName_ = global_->LastConfig;
  // Another configuration's password must never reach this one's server.
  if (configName_ != liveConfig_) LdapConfiguration().Password.clear();
  liveConfig_ = configName_;
  ApplyLoadDefaults(LdapConfiguration());
  ReadConnection(file.Text, LdapConfiguration(), configName_, GetConfigFilePath(), &refused);
  configProblem_ = {GetConfigFilePath(), file.Problem, {}};
  if (!refused.empty())
    configProblem_.Why =
        quarn::FormatUtf8(quarn::Msg(quarn::rsSettingsInvalidValues), StrJoin(", ", refused));
}

std::unique_ptr<TMLdapClientSettings> TDMMain::LoadConfigObject(std::string_view Name) {
  auto settings = std::make_unique<TMLdapClientSettings>();
  ApplyLoadDefaults(*settings);
  ReadConnection(ReadSettingsFile(GetConfigFilePath()).Text, *settings,
                 Name.empty() ? std::string_view(configName_) : Name, GetConfigFilePath());
  return settings;
}

void TDMMain::AssignLiveSettings(std::string_view Name, const TMLdapClientSettings& Settings) {
  LdapConfiguration().AssignPublished(Settings);
  liveConfig_ = Name;
}

// A file that cannot be checked, read or parsed leaves no saved query and says
// so in the log; start-up goes on.
void TDMMain::LoadRegisteredQuery() {
  savedQueries_ = nlohmann::ordered_json::object();
  queriesProblem_ = {};
  const std::string path = GetQueriesPath();
  std::error_code error;
  if (path.empty() || (!std::filesystem::exists(path, error) && !error)) return;
  const TKivFileRead file = KivReadRegularFile(QString::fromStdString(path));
  nlohmann::ordered_json parsed =
      file.Error.isEmpty()
          ? nlohmann::ordered_json::parse(file.Bytes.cbegin(), file.Bytes.cend(), nullptr, false)
          : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  if (!parsed.is_discarded()) {
    savedQueries_ = std::move(parsed);
    return;
  }
  const std::string why =
      file.Error.isEmpty() ? "is not valid JSON" : "cannot be read: " + file.Error.toStdString();
  quarn::LogLine(quarn::ConsoleLog(), quarn::TLogLevel::sllWarning,
                 "No saved query read: \"" + path + "\" " + why);
  queriesProblem_ = {path, why, {}};
}

std::vector<TSettingsReadProblem> TDMMain::ReadProblems() const {
  std::vector<TSettingsReadProblem> problems;
  for (const TSettingsReadProblem* problem : {&configProblem_, &queriesProblem_})
    if (!problem->Why.empty()) problems.push_back(*problem);
  return problems;
}
