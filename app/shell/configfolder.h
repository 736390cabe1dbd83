#pragma once

// Where the console keeps its files: the program's name, the executable's
// folder, the per-user configuration folder and the temporary folder, worked
// out from the environment each time they are asked for.

#include <string>

// The executable's file name without its extension.
std::string ProgramName();
// The executable's folder, without a trailing "/".
std::string ExecutableFolder();
// XDG_CONFIG_HOME (else HOME + "/.config") + "/" + program name + "/".
std::string ConfigFolderPath();
// TMPDIR, else TMP, else TEMP, else "/tmp/" ("/var/tmp/" when "/tmp/" cannot
// be written); always ends with "/".
std::string TemporaryFolder();
// The path with a "/" at its end.
std::string IncludeTrailingSlash(std::string path);
// Creates a folder and its parents; true when it exists afterwards.
bool ForceFolder(const std::string& path);
// True when a file can be created in the folder.
bool IsFolderWritable(const std::string& path);
