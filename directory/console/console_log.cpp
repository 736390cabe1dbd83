/*
 * Holds the installed log in one global pointer and sends lines to whichever log the caller
 * passes. A scope keeps the pointer it was given, so that log must outlive it, even when another
 * is installed meanwhile.
 */
#include "directory/console/console_log.h"

#include <utility>

namespace quarn {
namespace {
ILog* gLog = nullptr;
}  // namespace

ILog* SetConsoleLog(ILog* log) {
  return std::exchange(gLog, log);
}

ILog* ConsoleLog() {
  return gLog;
}

void LogLine(ILog* log, TLogLevel level, std::string_view text, std::string_view instance) {
  if (log && log->Enabled(level)) log->Log(level, text, instance);
}

TLogScope::TLogScope(ILog* log, std::string_view name) : log_(log), name_(name) {
  LogLine(log_, TLogLevel::sllEnter, name_);
}

TLogScope::~TLogScope() {
  LogLine(log_, TLogLevel::sllLeave, name_);
}

}  // namespace quarn
