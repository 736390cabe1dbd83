#pragma once

// An IPv4 UDP socket for DNS and CLDAP: addresses are made from address
// text (name servers) or from host names through the process's own resolver
// (CLDAP targets); every receive is bounded by a time-out.

#include <netinet/in.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn {

// The IPv4 address of an address text ("localhost" stands for 127.0.0.1)
// and a port number text; false for anything else (no name is resolved).
bool Ip4SocketAddress(std::string_view host, std::string_view port, sockaddr_in& address);
// The same for a host name too, resolved by ResolveHostAddress
// (host_resolver.h); false when it has no IPv4 address.
bool Ip4SocketAddressOfHost(std::string_view host, std::string_view port, sockaddr_in& address);
// True for a dotted IPv4 address text.
bool IsIp4Text(std::string_view text);
// The address part of a socket address as dotted text.
std::string Ip4Text(const sockaddr_in& address);

class TUdpSocket {
 public:
  TUdpSocket();  // opens the socket; Valid() tells whether that worked
  TUdpSocket(const TUdpSocket&) = delete;
  TUdpSocket& operator=(const TUdpSocket&) = delete;
  ~TUdpSocket();

  bool Valid() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  void Close();
  bool SetReceiveTimeout(int timeoutMs);
  bool SetBroadcast();
  bool SendTo(const sockaddr_in& to, std::string_view datagram);
  // One datagram, of which at most maxSize bytes are kept; false on time-out
  // or error. *truncated tells whether the datagram was longer.
  bool ReceiveFrom(std::string& datagram, std::size_t maxSize, sockaddr_in* from = nullptr,
                   bool* truncated = nullptr);

 private:
  int fd_ = -1;
};

}  // namespace quarn
