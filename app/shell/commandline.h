#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TDMMain;

// A command-line value that does not convert to the option's type, or a
// configuration name config.ini cannot hold.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments of the run, after the program's own path. An option is
// "/name=value" or "--name=value", or with its one-letter short name
// "-nvalue", "/nvalue", "-n value" or "/n value". Names are case-sensitive;
// the first matching argument wins.
class TCommandLine {
 public:
  TCommandLine(int argc, char** argv);
  explicit TCommandLine(std::vector<std::string> Arguments) : arguments_(std::move(Arguments)) {}

  std::string GetCmdParamsEx(std::string_view LongName, std::string_view ShortName,
                             std::string_view Default) const;
  // Overwrites the bytes of the values of the long option's arguments in
  // this copy of the command line, once they have been used.
  void WipeValues(std::string_view LongName);

 private:
  std::vector<std::string> arguments_;
};

// Overwrites with "x" the value of every "/name=" or "--name=" argument in
// the process's own argument strings, so that the process list shows the
// argument without its value. Read the command line (TCommandLine) first.
void BlankArgumentValues(int argc, char** argv, std::string_view LongName);

// Integers (decimal, optional sign) that fit 32 bits.
int StrToIntOrRaise(std::string_view Text);
// true or false in any letter case, or a number (non-zero is true).
bool StrToBoolOrRaise(std::string_view Text);

// With --configName the connection options replace the values of the
// configuration "default" and are saved under that name (never the
// password); without it, the last configuration used is loaded.
// Raises EConvertError, before anything changes, for a configuration name
// config.ini cannot hold and for a malformed timeout, useTls or
// allowUnsafePasswordBind.
void InitConfigFromCommandLine(const TCommandLine& CommandLine, TDMMain& DataModule);
