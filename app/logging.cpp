/*
 * Writes the console's log lines through spdlog's default logger. InitLogging picks a folder,
 * gathers the sinks, then installs the logger that ConsoleLog, FlushLog and TLogTrace reach
 * afterwards. They use the raw pointer of that logger, so InitLogging has to run before other
 * threads log. Without a usable folder or file the program still runs, with the log on standard
 * output or dropped.
 */
#include "app/logging.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/commandline.h"
#include "app/configfolder.h"

namespace {

// 4096 * 1024 bytes is 4 MiB a file; with five rotated files beside the current one, the log takes
// about 24 MiB at most.
constexpr std::size_t RotateSize = 4096 * 1024;
constexpr std::size_t RotatedFiles = 5;

spdlog::level::level_enum ToSpd(TLogLevel level) {
  switch (level) {
    case TLogLevel::Debug:
      return spdlog::level::debug;
    case TLogLevel::Info:
      return spdlog::level::info;
    case TLogLevel::Warning:
      return spdlog::level::warn;
    case TLogLevel::Error:
      break;
  }
  return spdlog::level::err;
}

// An empty or unknown option gives err, so by default only errors are logged.
spdlog::level::level_enum LevelOf(std::string_view option) {
  if (option == "debug") return spdlog::level::trace;
  if (option == "info") return spdlog::level::info;
  if (option == "warning") return spdlog::level::warn;
  return spdlog::level::err;
}

class TSpdLog : public ILog {
 public:
  void Log(TLogLevel Level, std::string_view Text) override {
    // The text is passed as an argument, not as the format, so braces in it are written as they
    // are.
    spdlog::default_logger_raw()->log(ToSpd(Level), "{}", Text);
  }
  bool IsEnabled(TLogLevel Level) const override {
    return spdlog::default_logger_raw()->should_log(ToSpd(Level));
  }
};

bool CanWriteIn(const std::string& folder) {
  return ForceFolder(folder) && IsFolderWritable(folder);
}

}  // namespace

TLogTrace::TLogTrace(ILog& Log, std::string Name) : log_(Log), name_(std::move(Name)) {
  // The level is tested first so that the text is not built when debug lines are off.
  if (log_.IsEnabled(TLogLevel::Debug)) log_.Log(TLogLevel::Debug, "Enter " + name_);
}

TLogTrace::~TLogTrace() {
  if (log_.IsEnabled(TLogLevel::Debug)) log_.Log(TLogLevel::Debug, "Leave " + name_);
}

ILog& ConsoleLog() {
  static TSpdLog log;
  return log;
}

void FlushLog() {
  spdlog::default_logger_raw()->flush();
}

std::string ChooseLogFolder(const std::string& BesideExecutable, const std::vector<std::string>& Fallbacks) {
  // This folder is taken only if it can be written as it stands; the fallbacks go through
  // ForceFolder first.
  if (IsFolderWritable(BesideExecutable)) return IncludeTrailingSlash(BesideExecutable);
  for (const std::string& folder : Fallbacks)
    if (CanWriteIn(folder)) return IncludeTrailingSlash(folder);
  return {};
}

std::string InitLogging(std::string_view LogClass, std::string_view Level, std::string_view FileName) {
  const spdlog::level::level_enum level = LevelOf(Level);
  const std::string program = ProgramName();
  const std::string beside = ExecutableFolder() + "/log";
  // The folder beside the executable is listed again so that, after /var/log, it gets a second try
  // with ForceFolder.
  const std::string folder =
      ChooseLogFolder(beside, {"/var/log/" + program, beside, TemporaryFolder() + program + "-log"});
  const std::string base = FileName.empty() ? program : std::string(FileName);
  const std::string path = folder.empty() ? std::string() : folder + base + ".log";

  std::vector<spdlog::sink_ptr> sinks;
  try {
    if (!path.empty())
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, RotateSize, RotatedFiles));
  } catch (const spdlog::spdlog_ex&) {
    // An unusable file leaves the log without one; start-up goes on.
  }
  // Standard output is used only when a level was given; without one, lines go to the file alone.
  if (!Level.empty()) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  // With neither file nor output, the null sink takes the lines and drops them.
  if (sinks.empty()) sinks.push_back(std::make_shared<spdlog::sinks::null_sink_mt>());

  auto logger = std::make_shared<spdlog::logger>(std::string(LogClass), sinks.begin(), sinks.end());
  logger->set_level(level);
  logger->set_pattern(Level.empty() ? "%Y%m%d %H:%M:%S.%e %l %v" : "%Y%m%d %H:%M:%S.%e %l [%t] %v");
  spdlog::set_default_logger(logger);
  // At debug level the log is flushed every second, otherwise once a minute, so a crash can lose
  // the last lines unless FlushLog ran.
  spdlog::flush_every(std::chrono::seconds(Level == "debug" ? 1 : 60));
  logger->info("Logging {} with level={} to {}{}.log", LogClass, Level, folder, base);
  return path;
}

std::string InitLoggingFromCommandLine(const TCommandLine& CommandLine) {
  return InitLogging(QuarnLogClass, CommandLine.GetCmdParamsEx("loglevel", "l", ""), "");
}
