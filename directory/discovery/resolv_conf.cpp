/*
 * Turns resolver configuration text into name servers and search domains. Only the path is shared
 * state, guarded by a mutex; the file is read again on each request, so edits to it or a new path
 * take effect at the next call.
 */
#include "directory/discovery/resolv_conf.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace quarn {

namespace {

// A function-local static is built on first use, so the lock is ready even for callers running
// during static initialization.
std::mutex& PathLock() {
  static std::mutex lock;
  return lock;
}

std::string& Path() {
  static std::string path = "/etc/resolv.conf";
  return path;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(line)};
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

bool IsIp4(const std::string& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

}  // namespace

TResolvConf ParseResolvConf(std::string_view text) {
  TResolvConf conf;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Cuts a comment anywhere in the line; without one, find_first_of gives npos and the whole
    // line stays.
    line = line.substr(0, line.find_first_of("#;"));
    std::vector<std::string> words = Words(line);
    if (words.size() < 2) continue;
    // A name server that is not an IPv4 address, such as an IPv6 one, is skipped.
    if (words[0] == "nameserver" && IsIp4(words[1])) {
      conf.NameServers.push_back(words[1]);
    } else if (words[0] == "search") {
      // Replaces rather than appends: "search a b" followed by "domain c" leaves only c.
      conf.SearchDomains.assign(words.begin() + 1, words.end());
    } else if (words[0] == "domain") {
      conf.SearchDomains = {words[1]};
    }
  }
  return conf;
}

TResolvConf ReadResolvConf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseResolvConf(text.str());
}

void SetResolvConfPath(std::string path) {
  const std::lock_guard guard(PathLock());
  Path() = std::move(path);
}

std::string ResolvConfPath() {
  const std::lock_guard guard(PathLock());
  return Path();
}

std::vector<std::string> GetDnsAddresses() {
  return ReadResolvConf(ResolvConfPath()).NameServers;
}

std::vector<std::string> GetDomainNames(bool usePosixEnv, std::string_view forcedDomain) {
  if (!forcedDomain.empty()) return {std::string(forcedDomain)};
  if (usePosixEnv) {
    const char* local = std::getenv("LOCALDOMAIN");
    // A value of blanks alone gives an empty list; the file is not consulted then.
    if (local && *local) return Words(local);
  }
  return ReadResolvConf(ResolvConfPath()).SearchDomains;
}

}  // namespace quarn
