#pragma once

// One TLS client session over a connected socket.

#include <string>

#include "directory/net/openssl_lib.h"
#include "directory/net/socket.h"
#include "directory/net/tls_context.h"

namespace quarn {

class TTlsSession {
 public:
  // Negotiates over fd; throws ENetSock on failure (OpenSSL absent, a
  // handshake error, a certificate that fails verification).
  TTlsSession(int fd, const std::string& host, const TTlsContext& context);
  TTlsSession(const TTlsSession&) = delete;
  TTlsSession& operator=(const TTlsSession&) = delete;
  ~TTlsSession();

  // Bytes moved (> 0), or 0 with the result kind and errno set.
  int Write(const void* data, int size, TNetResult& result, int& error);
  int Read(void* data, int size, TNetResult& result, int& error);
  void Shutdown();
  std::string ServerEndPointHash() const;

 private:
  int Result(int ret, TNetResult& result, int& error) const;
  std::string HandshakeFailure(int connected, int error, int fd) const;

  const TOpenSslApi& api_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
};

}  // namespace quarn
