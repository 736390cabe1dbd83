#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

// Fills the file system that holds Folder up to its last byte.
inline void FillDisk(const std::string& Folder) {
  std::ofstream filler(Folder + "/filler", std::ios::binary);
  const std::string block(1024, 'f');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
  filler.clear();
  for (char byte = 'f'; filler.put(byte) && filler.flush();) {
  }
}

inline std::string ReadWhole(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a check on a full disk, in a child process: the child makes a mount
// namespace, mounts a 64 KB tmpfs on Folder, writes Old to the file
// Folder/saved, fills the disk and calls Check with the file's path. Check
// says what went wrong (empty when nothing); so does the result, which also
// tells when the old file was changed. Nothing is mounted outside the child.
// Empty optional when the system does not let the test make the namespace
// or the mount.
inline std::optional<std::string> CheckOnFullDisk(
    const std::string& Folder, const std::string& Old,
    const std::function<std::string(const std::string&)>& Check) {
  int pipe[2];
  if (::pipe(pipe) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::string result = "\x01";  // the namespace or the mount was refused
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", Folder.c_str(), "tmpfs", 0, "size=64k") == 0) {
      const std::string path = Folder + "/saved";
      std::ofstream(path, std::ios::binary) << Old;
      FillDisk(Folder);
      result = Check(path);
      if (result.empty() && ReadWhole(path) != Old) result = "the old file was changed";
    }
    const ssize_t written = ::write(pipe[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string result;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) result.append(buffer, got);
  ::close(pipe[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the check's process failed";
  if (result == "\x01") return std::nullopt;
  return result;
}
