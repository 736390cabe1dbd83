#pragma once

#include <string>
#include <string_view>
#include <vector>

class TCommandLine;

// The console's log is the directory library's quarn::ILog
// (directory/console_log.h): InitLogging installs it as quarn::ConsoleLog(),
// so the console and the directory helpers write to one log family.

// Writes what is pending to the file.
void FlushLog();

// The log class named in the log's first line.
inline constexpr std::string_view QuarnLogClass = "TQuarnLog";

// The folder of the log file: BesideExecutable when it exists and can be
// written, else the first of Fallbacks that can be created and written;
// empty when none can. A folder owned by another user than this one or root
// is passed over. The result ends with "/".
std::string ChooseLogFolder(const std::string& BesideExecutable, const std::vector<std::string>& Fallbacks);

// Sets up the log: the levels of Level ("debug", "info", "warning"; anything
// else errors only), echoed to the console when Level is given; a file named
// FileName (the program's name when empty) with ".log", appended to, rotated
// after 4096 KB keeping 5 files; flushed every second at "debug", every
// minute otherwise. Returns the file's path (empty when no folder could be
// written: logging never stops start-up).
std::string InitLogging(std::string_view LogClass, std::string_view Level, std::string_view FileName);
// InitLogging with the level of the loglevel (-l) option.
std::string InitLoggingFromCommandLine(const TCommandLine& CommandLine);
