/*
 * Builds IPv4 socket addresses from text and exchanges single datagrams over one UDP descriptor.
 * Host names are resolved first and then take the same strict path as address text. Failures come
 * back as false, and a socket that failed to open or was closed keeps descriptor -1, which each
 * operation checks before using it.
 */
#include "directory/net/udp_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "directory/net/host_resolver.h"

namespace quarn {

bool IsIp4Text(std::string_view text) {
  in_addr address{};
  return text.size() < INET_ADDRSTRLEN && inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

bool Ip4SocketAddress(std::string_view host, std::string_view port, sockaddr_in& address) {
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  const std::string text = host == "localhost" ? std::string("127.0.0.1") : std::string(host);
  if (!IsIp4Text(text) || inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) return false;
  std::uint16_t number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole text must be a number that fits 16 bits: "389" passes, while "389x", "70000" and an
  // empty port fail.
  if (error != std::errc() || end != port.data() + port.size() || port.empty()) return false;
  address.sin_port = htons(number);
  return true;
}

bool Ip4SocketAddressOfHost(std::string_view host, std::string_view port, sockaddr_in& address) {
  // A name without an address gives an empty text, which is then rejected as no IPv4 address.
  return Ip4SocketAddress(ResolveHostAddress(host), port, address);
}

std::string Ip4Text(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

TUdpSocket::TUdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}

TUdpSocket::~TUdpSocket() {
  Close();
}

void TUdpSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool TUdpSocket::SetReceiveTimeout(int timeoutMs) {
  // A zero SO_RCVTIMEO means waiting without end, so zero and negative values become 1 ms.
  if (timeoutMs <= 0) timeoutMs = 1;
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  return fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

// Without this option the system refuses to send to a broadcast address.
bool TUdpSocket::SetBroadcast() {
  const int on = 1;
  return fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool TUdpSocket::SendTo(const sockaddr_in& to, std::string_view datagram) {
  if (fd_ < 0) return false;
  const ssize_t sent = sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent == static_cast<ssize_t>(datagram.size());
}

bool TUdpSocket::ReceiveFrom(std::string& datagram, std::size_t maxSize, sockaddr_in* from, bool* truncated) {
  datagram.assign(maxSize, '\0');
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  // With MSG_TRUNC the datagram's whole length is returned, also when the
  // buffer kept only its start.
  const ssize_t received = fd_ < 0 ? -1
                                   : recvfrom(fd_, datagram.data(), maxSize, MSG_TRUNC,
                                              reinterpret_cast<sockaddr*>(&sender), &length);
  // Only a negative count is a failure: an empty datagram succeeds with an empty string. On
  // failure, from and truncated are left untouched.
  if (received < 0) {
    datagram.clear();
    return false;
  }
  const auto size = static_cast<std::size_t>(received);
  // With maxSize 512, a 700-byte datagram returns 700, keeps 512 bytes and counts as truncated.
  datagram.resize(std::min(size, maxSize));
  if (truncated) *truncated = size > maxSize;
  if (from) *from = sender;
  return true;
}

}  // namespace quarn
