/*
 * Sends the directory library's log calls to spdlog. InitLogging picks a folder, builds the sinks,
 * makes the new logger spdlog's default and then installs a TSpdLog as the console log. That
 * adapter keeps no logger of its own but asks for the default one at each call, so a later
 * InitLogging takes effect through the same object.
 */
#include "app/shell/logging.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/shell/commandline.h"
#include "app/shell/configfolder.h"
#include "directory/console/console_log.h"

namespace {

constexpr std::size_t RotateSize = 4096 * 1024;
constexpr std::size_t RotatedFiles = 5;

spdlog::level::level_enum ToSpd(quarn::TLogLevel level) {
  switch (level) {
    case quarn::TLogLevel::sllInfo:
      return spdlog::level::info;
    case quarn::TLogLevel::sllWarning:
      return spdlog::level::warn;
    case quarn::TLogLevel::sllError:
      return spdlog::level::err;
    // Scope marks share the debug level, so ScopeMark adds "Enter " or "Leave " to tell them apart
    // in the text.
    default:  // trace, debug, and the enter and leave marks of scopes
      return spdlog::level::debug;
  }
}

std::string_view ScopeMark(quarn::TLogLevel level) {
  if (level == quarn::TLogLevel::sllEnter) return "Enter ";
  if (level == quarn::TLogLevel::sllLeave) return "Leave ";
  return {};
}

spdlog::level::level_enum LevelOf(std::string_view option) {
  // The threshold is trace, the lowest, so nothing is filtered at "debug"; an empty or unknown
  // option ends at errors only.
  if (option == "debug") return spdlog::level::trace;
  if (option == "info") return spdlog::level::info;
  if (option == "warning") return spdlog::level::warn;
  return spdlog::level::err;
}

// The console's log file (and console echo) behind the directory library's
// log interface.
class TSpdLog : public quarn::ILog {
 public:
  bool Enabled(quarn::TLogLevel level) const override {
    return spdlog::default_logger_raw()->should_log(ToSpd(level));
  }
  void Log(quarn::TLogLevel level, std::string_view text, std::string_view instance) override {
    if (instance.empty())
      spdlog::default_logger_raw()->log(ToSpd(level), "{}{}", ScopeMark(level), text);
    else
      spdlog::default_logger_raw()->log(ToSpd(level), "{}{} {}", ScopeMark(level), instance, text);
  }
};

// A folder of another user (the shared temporary folder's, say) may hold a
// link named like the log file that sends the lines into a file of ours: only
// a folder of ours or of root takes the log.
bool OwnedByUsOrRoot(const std::string& folder) {
  // The effective user is compared, and stat follows links, so the owner is that of the folder a
  // link leads to.
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 && (status.st_uid == ::geteuid() || status.st_uid == 0);
}

bool IsLogFolder(const std::string& folder) {
  return IsFolderWritable(folder) && OwnedByUsOrRoot(folder);
}

bool CanWriteIn(const std::string& folder) {
  // Ownership is tested after ForceFolder, which also succeeds for a folder that was already there
  // and may belong to someone else.
  return ForceFolder(folder) && IsLogFolder(folder);
}

}  // namespace

void FlushLog() {
  spdlog::default_logger_raw()->flush();
}

std::string ChooseLogFolder(const std::string& BesideExecutable, const std::vector<std::string>& Fallbacks) {
  // This first choice is not created when missing, unlike the fallbacks.
  if (IsLogFolder(BesideExecutable)) return IncludeTrailingSlash(BesideExecutable);
  for (const std::string& folder : Fallbacks)
    if (CanWriteIn(folder)) return IncludeTrailingSlash(folder);
  return {};
}

std::string InitLogging(std::string_view LogClass, std::string_view Level, std::string_view FileName) {
  const spdlog::level::level_enum level = LevelOf(Level);
  const std::string program = ProgramName();
  const std::string beside = ExecutableFolder() + "/log";
  // The folder beside the executable is given twice: used at once if it exists, otherwise created
  // only after the one under /var/log has failed.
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
  // Giving a level turns on the echo; with neither file nor echo, the null sink discards the
  // lines.
  if (!Level.empty()) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  if (sinks.empty()) sinks.push_back(std::make_shared<spdlog::sinks::null_sink_mt>());

  auto logger = std::make_shared<spdlog::logger>(std::string(LogClass), sinks.begin(), sinks.end());
  logger->set_level(level);
  logger->set_pattern(Level.empty() ? "%Y%m%d %H:%M:%S.%e %l %v" : "%Y%m%d %H:%M:%S.%e %l [%t] %v");
  spdlog::set_default_logger(logger);
  // Static because the library is handed its address and logs through it after this function
  // returns.
  static TSpdLog consoleLog;
  quarn::SetConsoleLog(&consoleLog);
  // spdlog flushes from a thread of its own, which is why the sinks are the "_mt" kinds. Up to a
  // minute of lines can be pending, hence FlushLog when start-up fails.
  spdlog::flush_every(std::chrono::seconds(Level == "debug" ? 1 : 60));
  // Filtered out unless the level is "debug" or "info".
  logger->info("Logging {} with level={} to {}{}.log", LogClass, Level, folder, base);
  return path;
}

std::string InitLoggingFromCommandLine(const TCommandLine& CommandLine) {
  return InitLogging(QuarnLogClass, CommandLine.GetCmdParamsEx("loglevel", "l", ""), "");
}
