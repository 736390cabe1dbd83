/*
 * Runs a TLS client session over a descriptor that the caller has connected and will close. The
 * constructor builds the context, sets up trust, server name and host check, and completes the
 * handshake, so an existing object is ready for data. Reads and writes pass their return value
 * straight to one classifier, which maps OpenSSL's error state to the socket's result kinds. That
 * state is kept per thread, in an error queue and errno, so it must be read before other calls
 * disturb it and emptied afterwards.
 */
#include "directory/net/tls_session.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace quarn {

namespace {

const TOpenSslApi& RequireOpenSsl() {
  const TOpenSslApi* api = OpenSsl();
  if (!api) throw ENetSock("TLS is not available: the OpenSSL libraries could not be loaded");
  return *api;
}

// OpenSSL writes with write(2): a peer that went away would raise SIGPIPE
// and end the process. The signal is blocked on this thread while OpenSSL
// may write (the handshake, and a read or a handshake that fails sends its
// alert), and one that was raised meanwhile is consumed.
class TSigPipeGuard {
 public:
  // A SIGPIPE pending before the guard belongs to someone else. It is noted here so that the
  // destructor leaves it alone.
  TSigPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  TSigPipeGuard(const TSigPipeGuard&) = delete;
  TSigPipeGuard& operator=(const TSigPipeGuard&) = delete;
  ~TSigPipeGuard() {
    // The clean-up calls may change errno, which callers may still want to read.
    const int saved = errno;
    if (!wasPending_) {
      // A zero time-out makes sigtimedwait poll, so the loop ends as soon as no SIGPIPE is
      // pending.
      const timespec zero{};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    // Comes after the signal is consumed, since unblocking would deliver one that is still
    // pending.
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = saved;
  }

 private:
  sigset_t pipe_{}, old_{};
  bool wasPending_ = false;
};

}  // namespace

TTlsSession::TTlsSession(int fd, const std::string& host, const TTlsContext& context)
    : api_(RequireOpenSsl()) {
  // Errors left by earlier OpenSSL work on this thread would be taken for failures of this
  // session.
  api_.ERR_clear_error();
  ctx_ = api_.SSL_CTX_new(api_.TLS_client_method());
  if (!ctx_) throw ENetSock("TLS: " + OpenSslErrorText(api_));
  api_.SSL_CTX_ctrl(ctx_, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  const bool trusted =
      context.CACertificatesFile.empty()
          ? api_.SSL_CTX_set_default_verify_paths(ctx_) == 1
          : api_.SSL_CTX_load_verify_locations(ctx_, context.CACertificatesFile.c_str(), nullptr) == 1;
  // With certificate errors ignored, missing trust anchors do not matter and the session goes on.
  if (!trusted && !context.IgnoreCertificateErrors) {
    const std::string why = OpenSslErrorText(api_);
    // A throwing constructor does not run the destructor, so each failure path from here on frees
    // what was made so far.
    api_.SSL_CTX_free(ctx_);
    throw ENetSock("TLS: cannot load the trusted certificates: " + why);
  }
  api_.SSL_CTX_set_verify(ctx_, context.IgnoreCertificateErrors ? SSL_VERIFY_NONE : SSL_VERIFY_PEER, nullptr);
  ssl_ = api_.SSL_new(ctx_);
  if (!ssl_) {
    api_.SSL_CTX_free(ctx_);
    throw ENetSock("TLS: " + OpenSslErrorText(api_));
  }
  api_.SSL_set_fd(ssl_, fd);
  // Sends the host name in the handshake (SNI), so a server with several names can pick the
  // matching certificate.
  api_.SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                const_cast<char*>(host.c_str()));
  // Makes the name part of verification: a trusted certificate issued for another host fails the
  // handshake.
  if (!context.IgnoreCertificateErrors) api_.SSL_set1_host(ssl_, host.c_str());
  int connected = 0;
  int error = 0;
  {
    const TSigPipeGuard guard;
    connected = api_.SSL_connect(ssl_);
    error = errno;
  }
  if (connected != 1) {
    // Built before the frees, because it still queries the session.
    const std::string why = HandshakeFailure(connected, error, fd);
    api_.SSL_free(ssl_);
    api_.SSL_CTX_free(ctx_);
    throw ENetSock("TLS handshake with " + host + " failed: " + why);
  }
}

// The certificate's fault, OpenSSL's own error, or, when OpenSSL has none,
// what happened on the connection (errno of the failed handshake).
std::string TTlsSession::HandshakeFailure(int connected, int error, int fd) const {
  if (const long verify = api_.SSL_get_verify_result(ssl_); verify != X509_V_OK)
    return std::string("certificate verification failed: ") + api_.X509_verify_cert_error_string(verify);
  const int kind = api_.SSL_get_error(ssl_, connected);
  if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE ||
      (kind == SSL_ERROR_SYSCALL && (error == EAGAIN || error == EWOULDBLOCK))) {
    api_.ERR_clear_error();
    timeval limit{};
    socklen_t size = sizeof limit;
    // The limit is read back from the socket: 5 seconds and 0 microseconds are reported as 5000
    // ms.
    getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, &size);
    return "no answer to the TLS handshake within " +
           std::to_string(limit.tv_sec * 1000 + limit.tv_usec / 1000) + " ms";
  }
  if (kind != SSL_ERROR_SYSCALL) return OpenSslErrorText(api_);
  api_.ERR_clear_error();
  if (error == 0 || error == ECONNRESET || error == EPIPE)
    return "the server closed the connection during the TLS handshake (does it speak TLS on this port?)";
  return std::strerror(error);
}

// Sends no TLS goodbye; Shutdown must be called earlier for that. The descriptor stays open.
TTlsSession::~TTlsSession() {
  api_.SSL_free(ssl_);
  api_.SSL_CTX_free(ctx_);
}

// Must directly follow the SSL call on the same thread, as it relies on the error queue and errno
// that call left. Any failure returns 0, so callers need only test for a positive count.
int TTlsSession::Result(int ret, TNetResult& result, int& error) const {
  if (ret > 0) {
    result = TNetResult::nrOk;
    return ret;
  }
  const int kind = api_.SSL_get_error(ssl_, ret);
  error = errno;
  // A peer gone without a TLS goodbye is a closed connection, not a fault of
  // the protocol (OpenSSL 3 reports it as an SSL error).
  const bool unexpectedEof =
      kind == SSL_ERROR_SSL && ERR_GET_REASON(api_.ERR_get_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
  // Leftover entries would make the next call's SSL_get_error report a failure that is not its
  // own.
  api_.ERR_clear_error();
  if (kind == SSL_ERROR_ZERO_RETURN || unexpectedEof)
    result = TNetResult::nrClosed;
  else if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE ||
           (kind == SSL_ERROR_SYSCALL && (error == EAGAIN || error == EWOULDBLOCK)))
    result = TNetResult::nrRetry;
  else if (kind == SSL_ERROR_SYSCALL && (error == 0 || error == ECONNRESET || error == EPIPE))
    result = TNetResult::nrClosed;
  else
    result = TNetResult::nrFatalError;
  return 0;
}

int TTlsSession::Write(const void* data, int size, TNetResult& result, int& error) {
  const TSigPipeGuard guard;
  return Result(api_.SSL_write(ssl_, data, size), result, error);
}

int TTlsSession::Read(void* data, int size, TNetResult& result, int& error) {
  const TSigPipeGuard guard;
  return Result(api_.SSL_read(ssl_, data, size), result, error);
}

void TTlsSession::Shutdown() {
  const TSigPipeGuard guard;
  // Called once, this sends the close notice without waiting for the peer's own.
  api_.SSL_shutdown(ssl_);
}

std::string TTlsSession::ServerEndPointHash() const {
  X509* certificate = api_.SSL_get1_peer_certificate(ssl_);
  if (!certificate) return {};
  // The certificate's own signature hash; MD5 and SHA-1 are replaced by SHA-256.
  int digestNid = 0;
  const EVP_MD* md = nullptr;
  // A certificate signed with SHA-384 is hashed with SHA-384, one signed with SHA-1 with SHA-256.
  // When no digest is found, md stays null and the result is empty.
  if (api_.OBJ_find_sigid_algs(api_.X509_get_signature_nid(certificate), &digestNid, nullptr)) {
    md = digestNid == NID_md5 || digestNid == NID_sha1
             ? api_.EVP_sha256()
             : api_.EVP_get_digestbyname(api_.OBJ_nid2sn(digestNid));
  }
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const bool ok = md && api_.X509_digest(certificate, md, hash, &size) == 1;
  // SSL_get1_peer_certificate handed over a reference, which is released whether or not the digest
  // worked.
  api_.X509_free(certificate);
  return ok ? std::string(reinterpret_cast<char*>(hash), size) : std::string();
}

}  // namespace quarn
