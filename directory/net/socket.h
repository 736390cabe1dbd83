#pragma once

// A TCP client socket with time-outs and optional TLS (OpenSSL, loaded at
// run time). Blocking calls bounded by the time-out given to Open.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "directory/net/tls_context.h"

namespace quarn {

// Result kinds of socket operations.
enum class TNetResult {
  nrOk,
  nrRetry,  // time-out
  nrNoSocket,
  nrNotFound,
  nrClosed,
  nrRefused,
  nrConnectTimeout,
  nrTooManyConnections,
  nrFatalError,
};

const char* NetResultName(TNetResult result);

// A failure to open or use a socket.
class ENetSock : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TTlsSession;

class TTcpSocket {
 public:
  TTcpSocket();
  TTcpSocket(const TTcpSocket&) = delete;
  TTcpSocket& operator=(const TTcpSocket&) = delete;
  ~TTcpSocket();

  // Resolves and connects, then negotiates TLS when asked (verifying the
  // certificate and the host name unless the context ignores errors).
  // Throws ENetSock. An open socket is closed first.
  void Open(const std::string& host, const std::string& port, int timeoutMs, bool tls,
            const TTlsContext& context);
  void Close();
  bool Connected() const { return fd_ >= 0; }
  bool Tls() const { return tls_ != nullptr; }
  int Handle() const { return fd_; }
  const std::string& Host() const { return host_; }
  const std::string& Port() const { return port_; }

  TNetResult SendAll(const void* data, std::size_t size);
  // Fills exactly size bytes, or fails.
  TNetResult RecvExact(void* data, std::size_t size);
  // Receives what one read gives, at least one byte and at most size
  // (received), or fails: a reader with a buffer of its own asks for all
  // the room it has, so one read can serve many messages.
  TNetResult RecvSome(void* data, std::size_t size, std::size_t& received);
  // Receives that start after the deadline fail as a time-out (nrRetry,
  // LastError ETIMEDOUT): the time-out bounds each wait, the deadline a whole
  // answer, so a peer that sends a byte now and then cannot hold a read open
  // for ever. A default time point: no deadline.
  void SetReceiveDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
  // True when the peer has closed its side (checked without waiting).
  bool PeerClosed() const;
  // The errno of the last failure (0 when none).
  int LastError() const { return lastError_; }

  // The tls-server-end-point channel-binding hash of the server certificate
  // (RFC 5929), or empty when there is none.
  std::string ServerEndPointHash() const;

  std::uint64_t BytesSent() const { return sent_; }
  std::uint64_t BytesReceived() const { return received_; }

 private:
  void ConnectTcp(int timeoutMs);
  TNetResult Fail(int error);
  TNetResult Transfer(char* data, std::size_t size, bool sending, std::size_t* some = nullptr);
  bool PastDeadline() const;

  int fd_ = -1;
  std::string host_, port_;
  std::unique_ptr<TTlsSession> tls_;
  int lastError_ = 0;
  std::chrono::steady_clock::time_point deadline_{};
  std::uint64_t sent_ = 0, received_ = 0;
};

}  // namespace quarn
