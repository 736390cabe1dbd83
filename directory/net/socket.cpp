/*
 * Opens a TCP connection, optionally puts a TLS session on top, and moves bytes through whichever
 * of the two is in place. Opening resolves the host, tries its addresses in turn, sets the
 * time-outs and only then starts the handshake, so the handshake is bounded too. Sends and
 * receives share one loop, which keeps the byte counts and turns failures into result kinds plus a
 * stored errno. The descriptor belongs to the socket object; the TLS session only borrows it and
 * must be ended before it is closed.
 */
#include "directory/net/socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "directory/net/host_resolver.h"
#include "directory/net/openssl_lib.h"
#include "directory/net/tls_session.h"

namespace quarn {

namespace {

// The time-outs act on a blocking socket: a wait that runs out fails with EAGAIN, which Fail
// reports as nrRetry. 1500 ms becomes 1 second and 500000 microseconds.
void SetTimeouts(int fd, int timeoutMs) {
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Connects a non-blocking socket within the time-out; 0 or an errno.
int ConnectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int error = connect(fd, address, length) == 0 ? 0 : errno;
  if (error == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // POLLOUT only says that the attempt has ended. SO_ERROR holds its outcome and replaces
    // EINPROGRESS in error, with 0 for success.
    socklen_t size = sizeof error;
    if (ready == 0)
      error = ETIMEDOUT;
    else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
      error = errno;
  }
  // Blocking mode must come back, because later transfers rely on waiting inside send and recv.
  fcntl(fd, F_SETFL, flags);
  return error;
}

}  // namespace

const char* NetResultName(TNetResult result) {
  static const char* const names[] = {"nrOk",        "nrRetry",   "nrNoSocket",       "nrNotFound",
                                      "nrClosed",    "nrRefused", "nrConnectTimeout", "nrTooManyConnections",
                                      "nrFatalError"};
  // The names follow the order of the enumerators, so a new result kind needs its name at the same
  // position.
  const auto index = static_cast<std::size_t>(result);
  return index < std::size(names) ? names[index] : "nrUnknown";
}

TTcpSocket::TTcpSocket() = default;

TTcpSocket::~TTcpSocket() {
  Close();
}

void TTcpSocket::Open(const std::string& host, const std::string& port, int timeoutMs, bool tls,
                      const TTlsContext& context) {
  Close();
  host_ = host;
  port_ = port;
  sent_ = received_ = 0;
  // Checked before connecting, so that no connection is made that could not be used.
  if (tls && !OpenSsl()) throw ENetSock("TLS is not available: the OpenSSL libraries could not be loaded");
  ConnectTcp(timeoutMs > 0 ? timeoutMs : 5000);
  if (!tls) return;
  try {
    tls_ = std::make_unique<TTlsSession>(fd_, host, context);
  } catch (...) {
    // The session was not stored when its constructor threw, so this only closes the descriptor
    // and leaves the object unconnected.
    Close();
    throw;
  }
}

void TTcpSocket::ConnectTcp(int timeoutMs) {
  // A name our own resolver knows (hosts file, earlier answers, the look-up
  // hook) is connected at that address; any other is left to the system's
  // resolver, which may know more (IPv6, other name services).
  const std::string address = ResolveHostAddress(host_);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = address.empty() ? 0 : AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const int status = getaddrinfo((address.empty() ? host_ : address).c_str(), port_.c_str(), &hints, &found);
  if (status != 0) throw ENetSock("cannot resolve " + host_ + ": " + gai_strerror(status));
  int error = 0;
  // Stops at the first address that connects. The time-out applies to each address: two silent
  // ones at 5000 ms can take 10 seconds.
  for (addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
    const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = ConnectWithin(fd, ai->ai_addr, ai->ai_addrlen, timeoutMs);
    if (error == 0) {
      SetTimeouts(fd, timeoutMs);
      fd_ = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(found);
  // When several addresses failed, the error is that of the last one tried.
  if (fd_ < 0) throw ENetSock("cannot connect to " + host_ + ":" + port_ + ": " + std::strerror(error));
}

// The TLS goodbye is written to the descriptor, so the session goes first. A second call finds
// nothing left to do, which lets Open and the destructor call this in any state.
void TTcpSocket::Close() {
  if (tls_) tls_->Shutdown();
  tls_.reset();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// An error of 0 stands for recv returning 0, the orderly end of the stream.
TNetResult TTcpSocket::Fail(int error) {
  lastError_ = error;
  if (error == EAGAIN || error == EWOULDBLOCK) return TNetResult::nrRetry;
  if (error == 0 || error == ECONNRESET || error == EPIPE || error == ENOTCONN) return TNetResult::nrClosed;
  return TNetResult::nrFatalError;
}

// The cast only lets both directions share Transfer; when sending, the data is just read.
TNetResult TTcpSocket::SendAll(const void* data, std::size_t size) {
  return Transfer(const_cast<char*>(static_cast<const char*>(data)), size, true);
}

TNetResult TTcpSocket::RecvExact(void* data, std::size_t size) {
  return Transfer(static_cast<char*>(data), size, false);
}

TNetResult TTcpSocket::RecvSome(void* data, std::size_t size, std::size_t& received) {
  received = 0;
  return Transfer(static_cast<char*>(data), size, false, &received);
}

// Sends or receives exactly size bytes, or with `some` what the first
// successful call gives (counted there).
TNetResult TTcpSocket::Transfer(char* p, std::size_t size, bool sending, std::size_t* some) {
  if (fd_ < 0) return TNetResult::nrNoSocket;
  while (size > 0) {
    // Checked before each receive, not during it, so a wait already begun can pass the deadline by
    // up to the socket's time-out.
    if (!sending && PastDeadline()) {
      lastError_ = ETIMEDOUT;
      return TNetResult::nrRetry;
    }
    // The TLS calls take an int length, so larger requests go in several rounds.
    const int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    ssize_t n;
    if (tls_) {
      TNetResult result;
      int error = 0;
      n = sending ? tls_->Write(p, chunk, result, error) : tls_->Read(p, chunk, result, error);
      if (n <= 0) {
        lastError_ = error;
        return result;
      }
    } else {
      const auto length = static_cast<std::size_t>(chunk);
      // With MSG_NOSIGNAL a vanished peer gives EPIPE here and not a SIGPIPE that could end the
      // process.
      n = sending ? send(fd_, p, length, MSG_NOSIGNAL) : recv(fd_, p, length, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(n == 0 ? 0 : errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    (sending ? sent_ : received_) += static_cast<std::uint64_t>(n);
    if (some) {
      *some = static_cast<std::size_t>(n);
      break;
    }
  }
  return TNetResult::nrOk;
}

bool TTcpSocket::PastDeadline() const {
  return deadline_ != std::chrono::steady_clock::time_point{} &&
         std::chrono::steady_clock::now() >= deadline_;
}

// Unread data can hide the end of the stream, hence POLLRDHUP. The last test peeks, so a waiting
// byte stays for the next receive.
bool TTcpSocket::PeerClosed() const {
  if (fd_ < 0) return true;
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
  char byte;
  return (p.revents & POLLIN) && recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

std::string TTcpSocket::ServerEndPointHash() const {
  return tls_ ? tls_->ServerEndPointHash() : std::string();
}

}  // namespace quarn
