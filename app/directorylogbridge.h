#pragma once

#include "directory/console_log.h"

// The directory helpers' log lines into the console's log file.
class TDirectoryLogBridge : public quarn::ILog {
 public:
  bool Enabled(quarn::TLogLevel level) const override;
  void Log(quarn::TLogLevel level, std::string_view text, std::string_view instance) override;
};
