/*
 * Derives the console's folders from environment variables and the path of the running executable,
 * and tests or creates folders for its callers.
 */
#include "app/shell/configfolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::filesystem::path ExecutablePath() {
  std::error_code error;
  // Linux's link to the running binary; when it cannot be read, a fixed path still yields a name
  // and a folder.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("/usr/bin/QuarnConsole") : path;
}

}  // namespace

std::string IncludeTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string ProgramName() {
  return ExecutablePath().stem().string();
}

std::string ExecutableFolder() {
  return ExecutablePath().parent_path().string();
}

std::string ConfigFolderPath() {
  std::string base = Environment("XDG_CONFIG_HOME");
  // With HOME unset as well, the base becomes "/.config/".
  base = base.empty() ? IncludeTrailingSlash(Environment("HOME")) + ".config/" : IncludeTrailingSlash(base);
  return base + ProgramName() + "/";
}

std::string TemporaryFolder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const std::string value = Environment(name);
    if (!value.empty()) return IncludeTrailingSlash(value);
  }
  return IsFolderWritable("/tmp/") ? "/tmp/" : "/var/tmp/";
}

bool ForceFolder(const std::string& path) {
  std::error_code error;
  // The result is ignored because it is false for a folder that already exists; the test below
  // decides.
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

bool IsFolderWritable(const std::string& path) {
  // Creating a file in a folder takes both write and search permission.
  return std::filesystem::is_directory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}
