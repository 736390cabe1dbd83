/*
 * Turns a host name into address text by trying one source after another and stopping at the first
 * that answers. The settings and the cache of hook answers share one process-wide state behind one
 * mutex. ResolveHostAddress copies what it needs under that lock, runs the hook without it, then
 * locks again to store the answer. The hosts file is read anew on each look-up that reaches it, so
 * an edit takes effect at once and wins over a cached answer.
 */
#include "directory/net/host_resolver.h"

#include <arpa/inet.h>

#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace quarn {

namespace {

struct TResolverState {
  std::mutex lock;
  TIp4Lookup lookup;
  std::string nameServers;
  std::string hostsPath = "/etc/hosts";
  std::map<std::string, std::string> cache;  // lower-case name -> address
};

TResolverState& State() {
  static TResolverState state;
  return state;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsAddressText(const std::string& text, int family) {
  // Sized for IPv6, the larger of the two families, since inet_pton writes the binary address
  // here.
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(family, text.c_str(), address) == 1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  return text.str();
}

}  // namespace

void SetNewSocketIp4Lookup(TIp4Lookup lookup) {
  TResolverState& state = State();
  const std::lock_guard guard(state.lock);
  state.lookup = std::move(lookup);
}

void SetNewSocketIp4LookupServer(std::string nameServers) {
  TResolverState& state = State();
  const std::lock_guard guard(state.lock);
  state.nameServers = std::move(nameServers);
}

void SetHostsFilePath(std::string path) {
  TResolverState& state = State();
  const std::lock_guard guard(state.lock);
  state.hostsPath = std::move(path);
}

std::string HostsFilePath() {
  TResolverState& state = State();
  const std::lock_guard guard(state.lock);
  return state.hostsPath;
}

std::string FindInHostsText(std::string_view text, std::string_view host) {
  const std::string wanted = Lower(host);
  std::string ip6;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string address;
    words >> address;
    const bool ip4 = IsAddressText(address, AF_INET);
    // Blank and comment-only lines end here too, as their address is empty.
    if (!ip4 && !IsAddressText(address, AF_INET6)) continue;
    for (std::string name; words >> name;) {
      if (Lower(name) != wanted) continue;
      if (ip4) return address;
      if (ip6.empty()) ip6 = address;
    }
  }
  return ip6;
}

std::string ResolveHostAddress(std::string_view host) {
  const std::string text(host);
  if (text.empty()) return {};
  if (IsAddressText(text, AF_INET) || IsAddressText(text, AF_INET6)) return text;
  // HostsFilePath takes the state's lock itself. The mutex is not recursive, so this call must
  // stay outside the guarded blocks below.
  if (std::string found = FindInHostsText(ReadFile(HostsFilePath()), host); !found.empty()) return found;
  const std::string key = Lower(host);
  if (key == "localhost") return "127.0.0.1";
  TResolverState& state = State();
  TIp4Lookup lookup;
  std::string nameServers;
  {
    const std::lock_guard guard(state.lock);
    if (const auto cached = state.cache.find(key); cached != state.cache.end()) return cached->second;
    lookup = state.lookup;
    nameServers = state.nameServers;
  }
  if (!lookup) return {};
  std::string address = lookup(host, nameServers);  // outside the lock: it may take a while
  // An empty or non-IPv4 answer is not cached, so the next call asks the hook again.
  if (!IsAddressText(address, AF_INET)) return {};
  const std::lock_guard guard(state.lock);
  // Two threads may have asked for the same name at once; the later answer simply replaces the
  // earlier.
  state.cache[key] = address;
  return address;
}

void ClearHostCache() {
  TResolverState& state = State();
  const std::lock_guard guard(state.lock);
  state.cache.clear();
}

}  // namespace quarn
