/*
 * Passes the directory code's log lines on to the console log, translating their levels and
 * putting a non-empty instance name before the text.
 */
#include "app/directorylogbridge.h"

#include <string>

#include "app/logging.h"

namespace {

::TLogLevel ConsoleLevel(quarn::TLogLevel level) {
  switch (level) {
    case quarn::TLogLevel::sllError:
      return ::TLogLevel::Error;
    case quarn::TLogLevel::sllWarning:
      return ::TLogLevel::Warning;
    case quarn::TLogLevel::sllInfo:
      return ::TLogLevel::Info;
    // Whatever is not an error, a warning or info becomes Debug, so it shows only at the debug
    // level.
    default:
      return ::TLogLevel::Debug;
  }
}

}  // namespace

bool TDirectoryLogBridge::Enabled(quarn::TLogLevel level) const {
  return ConsoleLog().IsEnabled(ConsoleLevel(level));
}

void TDirectoryLogBridge::Log(quarn::TLogLevel level, std::string_view text, std::string_view instance) {
  if (instance.empty())
    ConsoleLog().Log(ConsoleLevel(level), text);
  else
    ConsoleLog().Log(ConsoleLevel(level), std::string(instance) + " " + std::string(text));
}
