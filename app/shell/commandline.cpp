#include "app/shell/commandline.h"

#include <limits>

#include "app/settings/uDMMain.h"
#include "components/kivstrings.h"

TCommandLine::TCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

std::string TCommandLine::GetCmdParamsEx(std::string_view LongName, std::string_view ShortName,
                                         std::string_view Default) const {
  bool valueFollows = false;
  for (const std::string& argument : arguments_) {
    if (valueFollows) return argument;
    if (!LongName.empty()) {
      for (const std::string_view lead : {"/", "--"}) {
        const std::string prefix = std::string(lead) + std::string(LongName) + "=";
        if (argument.starts_with(prefix)) return argument.substr(argument.find('=') + 1);
      }
    }
    if (ShortName.size() == 1 && argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-') &&
        argument[1] == ShortName[0]) {
      if (argument.size() > 2) return argument.substr(2);
      valueFollows = true;
    }
  }
  return std::string(Default);
}

int StrToIntOrRaise(std::string_view Text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(Text, value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max())
    throw EConvertError("\"" + std::string(Text) + "\" is an invalid integer");
  return static_cast<int>(value);
}

bool StrToBoolOrRaise(std::string_view Text) {
  const std::string lower = StrLowerAscii(Text);
  if (lower == "true") return true;
  if (lower == "false") return false;
  try {
    return StrToIntOrRaise(Text) != 0;
  } catch (const EConvertError&) {
    throw EConvertError("\"" + std::string(Text) + "\" is not a valid boolean value");
  }
}

void InitConfigFromCommandLine(const TCommandLine& CommandLine, TDMMain& DataModule) {
  const auto option = [&CommandLine](std::string_view name, std::string_view dflt = "") {
    return CommandLine.GetCmdParamsEx(name, "", dflt);
  };
  const std::string name = option("configName");
  if (name.empty()) {
    DataModule.LoadConfig("");
    return;
  }
  // Converted first, so that a malformed value changes nothing.
  const auto convert = [&option](std::string_view name, std::string_view dflt, auto toValue) {
    try {
      return toValue(option(name, dflt));
    } catch (const EConvertError& error) {
      throw EConvertError("Option " + std::string(name) + ": " + error.what());
    }
  };
  const int timeout = convert("timeout", "5000", StrToIntOrRaise);
  const bool useTls = convert("useTls", "false", StrToBoolOrRaise);
  const bool allowUnsafe = convert("allowUnsafePasswordBind", "false", StrToBoolOrRaise);
  DataModule.LoadConfig("default");
  DataModule.SetTargetHost(option("targetHost"));
  DataModule.SetTargetPort(option("targetPort"));
  DataModule.SetUserName(option("userName"));
  std::string password = option("password");
  DataModule.SetPassword(password);
  quarn::WipeString(password);
  DataModule.SetUseCredentials(true);
  DataModule.SetKerberosDN(option("kerberosDN"));
  DataModule.SetKerberosSpn(option("kerberosSpn"));
  DataModule.SetTimeout(timeout);
  DataModule.SetUseTls(useTls);
  DataModule.SetAllowUnsafePasswordBind(allowUnsafe);
  DataModule.SaveConfig(name);
}
