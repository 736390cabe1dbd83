/*
 * Turns the run's arguments into connection settings. TCommandLine keeps its own copy of the
 * arguments and scans it from the front, so the process's own strings can be blanked as soon as
 * that copy exists. InitConfigFromCommandLine reads its options through the copy, converts the
 * typed ones first and only then touches the data module, so a value that does not convert leaves
 * the settings as they were.
 */
#include "app/shell/commandline.h"

#include <limits>

#include "app/settings/configcheck.h"
#include "app/settings/uDMMain.h"
#include "components/kivstrings.h"
#include "directory/base/spiutf8.h"
#include "directory/console/messages.h"

namespace {

// Where the value of a "/name=value" or "--name=value" argument starts;
// npos when the argument is not that long option.
std::size_t LongOptionValue(std::string_view argument, std::string_view LongName) {
  // An empty name would otherwise match "/=x". For "password" the value starts at 1 + 8 + 1 = 10
  // in "/password=abc" and at 11 in "--password=abc".
  if (LongName.empty()) return std::string_view::npos;
  for (const std::string_view lead : {"/", "--"})
    if (argument.starts_with(lead) && argument.substr(lead.size()).starts_with(LongName) &&
        argument.substr(lead.size() + LongName.size()).starts_with('='))
      return lead.size() + LongName.size() + 1;
  return std::string_view::npos;
}

}  // namespace

TCommandLine::TCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

void TCommandLine::WipeValues(std::string_view LongName) {
  for (std::string& argument : arguments_)
    if (LongOptionValue(argument, LongName) != std::string::npos) quarn::WipeString(argument);
}

void BlankArgumentValues(int argc, char** argv, std::string_view LongName) {
  for (int i = 1; i < argc; ++i) {
    const std::size_t value = LongOptionValue(argv[i], LongName);
    if (value == std::string_view::npos) continue;
    // Written in place up to the terminator, so the length stays: "/password=abc" becomes
    // "/password=xxx".
    for (char* c = argv[i] + value; *c != '\0'; ++c) *c = 'x';
  }
}

std::string TCommandLine::GetCmdParamsEx(std::string_view LongName, std::string_view ShortName,
                                         std::string_view Default) const {
  bool valueFollows = false;
  for (const std::string& argument : arguments_) {
    if (valueFollows) return argument;
    // The long form is tested first: with the short name "l", "/loglevel=debug" also starts with
    // "/l" and would yield "oglevel=debug".
    if (const std::size_t value = LongOptionValue(argument, LongName); value != std::string::npos)
      return argument.substr(value);
    if (ShortName.size() == 1 && argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-') &&
        argument[1] == ShortName[0]) {
      if (argument.size() > 2) return argument.substr(2);
      // The next argument is then returned whole, even when it starts with "-"; if there is none,
      // the default is.
      valueFollows = true;
    }
  }
  return std::string(Default);
}

int StrToIntOrRaise(std::string_view Text) {
  std::int64_t value = 0;
  // Parsed as 64 bits, so that 2147483648 is refused by the range test instead of being narrowed
  // to a negative int.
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
    // Raised anew so that the message speaks of a boolean, not of an integer.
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
  // Checked first, so that a malformed value changes nothing.
  if (!IsValidConfigName(name))
    throw EConvertError("Option configName: \"" + name + "\": " + quarn::Msg(quarn::rsInvalidConfigName));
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
  // An option that was not given is passed on as an empty string, not skipped.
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
  // Saved last: when this raises EKivIniFile, the data module already holds the settings and
  // StartConsole goes on with them.
  DataModule.SaveConfig(name);
}
