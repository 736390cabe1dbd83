#pragma once

#include <string>
#include <string_view>

namespace quarn {

// The console's log as the directory helpers see it. The console installs its
// log file; without one nothing is written. Secrets are never handed to it.
enum class TLogLevel { sllTrace, sllDebug, sllInfo, sllWarning, sllError, sllEnter, sllLeave };

class ILog {
 public:
  virtual ~ILog() = default;
  // Whether lines of this level are kept (so callers can skip building them).
  virtual bool Enabled(TLogLevel level) const = 0;
  // Writes one line; `instance` names the object the line is about, if any.
  virtual void Log(TLogLevel level, std::string_view text, std::string_view instance) = 0;
};

// Installs the program's log (nullptr: none); the caller keeps ownership.
// Returns the previously installed one.
ILog* SetConsoleLog(ILog* log);
ILog* ConsoleLog();

// Writes a line when the log keeps its level.
void LogLine(ILog* log, TLogLevel level, std::string_view text, std::string_view instance = {});

// Marks entering a named step in the log and leaving it when destroyed.
class TLogScope {
 public:
  TLogScope(ILog* log, std::string_view name);
  ~TLogScope();
  TLogScope(const TLogScope&) = delete;
  TLogScope& operator=(const TLogScope&) = delete;

 private:
  ILog* log_;
  std::string name_;
};

}  // namespace quarn
