/*
 * Runs one accepting thread and one forwarding thread per connection. Accept pairs each client
 * with a new server socket in a Link and starts Serve, whose Forward loop copies bytes until one
 * side ends, a call fails or a cut is due. The cut settings are atomics in the Link, written by
 * the test's thread and read by Forward as it loops, while mutex_ guards the lists and the
 * recording. Teardown has to stop the acceptor first, then cut the links, then join their threads.
 */
#include "tests/support/tcp_relay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quarn::test {

namespace {

// The longest a poll waits before its loop looks again at stopping_, frozen_ and the link's
// budget, so this bounds how late a change is noticed on an idle connection.
constexpr int kPollMs = 20;

// Limits sending as well as receiving to two seconds, so that a silent peer makes a blocked call
// fail instead of holding its thread.
void SetReceiveTimeout(int fd) {
  timeval tv{};
  tv.tv_sec = 2;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Tries only the first IPv4 address found and returns -1 on failure. The timeouts are set after
// connecting, so they do not limit the connect itself.
int ConnectTo(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd >= 0) SetReceiveTimeout(fd);
  return fd;
}

// A numeric loopback address (IPv4, or IPv6 when it holds a colon) and port.
sockaddr_storage ListenAddress(const char* text, int port) {
  sockaddr_storage address{};
  const auto portBytes = htons(static_cast<std::uint16_t>(port));
  bool ok = false;
  if (std::string_view(text).find(':') != std::string_view::npos) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = portBytes;
    ok = inet_pton(AF_INET6, text, &v6.sin6_addr) == 1;
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_port = portBytes;
    ok = inet_pton(AF_INET, text, &v4.sin_addr) == 1;
  }
  if (!ok) throw std::runtime_error(std::string("the relay cannot listen on ") + text);
  return address;
}

// The protocol operation of the plain LDAP message that starts `data`, or
// -1 when it is none.
int LdapOperation(const unsigned char* data, std::size_t size) {
  // For example, 30 0C 02 01 05 68 has a one-byte length, so the message ID starts at 2 and the
  // operation 0x68 is at 2 + 2 + 1 = 5. With the long length 84 00 00 00 10, the low bits of 0x84
  // add four bytes: the ID starts at 6 and the operation is at 9.
  if (size < 2 || data[0] != 0x30) return -1;
  std::size_t at = 2 + ((data[1] & 0x80) ? (data[1] & 0x7F) : 0);  // past the length
  if (at + 2 > size || data[at] != 0x02) return -1;
  at += 2 + data[at + 1];  // past the message ID
  return at < size ? data[at] : -1;
}

// send may take only part of the data, so this goes on with the rest until all is sent or a call
// fails. MSG_NOSIGNAL turns a closed peer into an error; without it SIGPIPE could end the test
// process.
bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A TLS server context holding the identity; throws when OpenSSL refuses it.
SSL_CTX* ServerContext(const TlsIdentity& identity) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  BIO* certificates =
      BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
  BIO* key = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
  bool ok = ctx && certificates && key;
  if (ok) {
    // The first certificate in the PEM text must be the server's own; those after it are sent as
    // its chain.
    X509* leaf = PEM_read_bio_X509(certificates, nullptr, nullptr, nullptr);
    ok = leaf && SSL_CTX_use_certificate(ctx, leaf) == 1;
    X509_free(leaf);
    while (X509* chain = PEM_read_bio_X509(certificates, nullptr, nullptr, nullptr))
      SSL_CTX_add_extra_chain_cert(ctx, chain);  // owned by the context now
    // The loop above ends by a failed read, which leaves an error in OpenSSL's queue for this
    // thread.
    ERR_clear_error();
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    // The certificate is already set, so OpenSSL also refuses a key that does not belong to it.
    ok = ok && pkey && SSL_CTX_use_PrivateKey(ctx, pkey) == 1;
    EVP_PKEY_free(pkey);
  }
  BIO_free(certificates);
  BIO_free(key);
  if (!ok) {
    SSL_CTX_free(ctx);
    throw std::runtime_error("the relay's TLS identity is unusable");
  }
  return ctx;
}

}  // namespace

// One client connection and its server connection. links_ and the serving thread share it, and
// links_ keeps it until the relay is destroyed, so Cut can be called from another thread without
// meeting a closed or reused descriptor.
struct TcpRelay::Link {
  int client = -1, server = -1;
  SSL* ssl = nullptr;
  // Server bytes still to forward before the link is cut; -1: no limit.
  std::atomic<long long> budget{-1};
  // Client requests still to forward before the server's next bytes cut
  // the link instead of being forwarded; -1: no such cut.
  std::atomic<int> requestsBeforeCut{-1};
  // The operation whose next request sets requestsBeforeCut to 0; -1: none.
  std::atomic<int> cutOperation{-1};

  ~Link() {
    // SSL_free does not close a descriptor given by SSL_set_fd, so the client socket is closed
    // separately, after the session that uses it.
    SSL_free(ssl);
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }
  // Wakes the serving thread: both sockets end, the descriptors stay valid.
  void Cut() const {
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
  }
  int ReadClient(char* data, int size) const {
    return ssl ? SSL_read(ssl, data, size) : static_cast<int>(recv(client, data, size, 0));
  }
  bool WriteClient(const char* data, int size) const {
    // In its default mode SSL_write on a blocking socket reports success only when the whole
    // buffer is written, so any other result counts as failure.
    return ssl ? SSL_write(ssl, data, size) == size : SendAll(client, data, static_cast<std::size_t>(size));
  }
};

TcpRelay::TcpRelay(std::string serverHost, std::string serverPort, std::optional<TlsIdentity> tls,
                   const char* listenAddress, int listenPort)
    : serverHost_(std::move(serverHost)), serverPort_(std::move(serverPort)), tls_(std::move(tls)) {
  const auto loopback = ListenAddress(listenAddress, listenPort);
  listener_ = socket(loopback.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // Lets a fixed port be bound again while connections of an earlier listener still linger in
  // TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_storage address = loopback;
  socklen_t size = sizeof address;
  // getsockname overwrites the address with the bound one, which is how port 0 becomes the real
  // port number in port_.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("the relay cannot listen on loopback");
  port_ = std::to_string(ntohs(address.ss_family == AF_INET6
                                   ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                   : reinterpret_cast<const sockaddr_in&>(address).sin_port));
  if (tls_) SSL_CTX_free(ServerContext(*tls_));  // refuse an unusable identity here, not in a thread
  acceptor_ = std::thread([this] { Accept(); });
}

TcpRelay::~TcpRelay() {
  stopping_ = true;
  // Once the acceptor has ended, no link or thread can be added behind the loops below.
  acceptor_.join();
  {
    const std::lock_guard lock(mutex_);
    for (const auto& link : links_) link->Cut();
  }
  // The lock is released before joining: a serving thread may still need mutex_ in Record, and
  // holding it here would deadlock.
  for (std::thread& thread : threads_) thread.join();
  close(listener_);
}

std::string TcpRelay::TakeServerBytes() {
  const std::lock_guard lock(mutex_);
  // Reading and clearing happen under one lock, so bytes recorded in between cannot be lost.
  return std::exchange(recorded_, {});
}

void TcpRelay::CutAfterServerBytes(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  for (const auto& link : links_) {
    link->budget = static_cast<long long>(bytes);
    // A zero budget is noticed only at the top of Forward's loop, so the sockets are shut down as
    // well to wake a thread that is waiting on them.
    if (bytes == 0) link->Cut();
  }
}

void TcpRelay::CutBeforeAnswerTo(int request) {
  const std::lock_guard lock(mutex_);
  for (const auto& link : links_) link->requestsBeforeCut = request;
}

void TcpRelay::CutBeforeAnswerToOperation(int tag) {
  const std::lock_guard lock(mutex_);
  for (const auto& link : links_) link->cutOperation = tag;
}

void TcpRelay::Record(const char* data, std::size_t size) {
  const std::lock_guard lock(mutex_);
  recorded_.append(data, size);
}

void TcpRelay::Accept() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    SetReceiveTimeout(client);
    auto link = std::make_shared<Link>();
    // The link owns the descriptor from here, so its destructor closes it when the server cannot
    // be reached too.
    link->client = client;
    link->server = ConnectTo(serverHost_, serverPort_);
    // The limits are in place before the serving thread starts, so they cover the connection's
    // first bytes.
    link->budget = newLinkBudget_.load();
    link->requestsBeforeCut = newLinkRequestsBeforeCut_.load();
    ++accepted_;
    const std::lock_guard lock(mutex_);
    links_.push_back(link);
    threads_.emplace_back([this, link] { Serve(link); });
  }
}

void TcpRelay::Serve(const std::shared_ptr<Link>& link) {
  Forward(*link);
  link->Cut();  // one side ended: so does the other
}

void TcpRelay::Forward(Link& link) {
  // Without a server the client is still accepted and counted; Serve then shuts its connection
  // down.
  if (link.server < 0) return;
  if (tls_) {
    SSL_CTX* ctx = ServerContext(*tls_);
    link.ssl = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the session holds its own reference
    SSL_set_fd(link.ssl, link.client);
    if (SSL_accept(link.ssl) != 1) return;  // the client refused the certificate, say
  }
  char buffer[16384];
  while (!stopping_) {
    const long long budget = link.budget;
    // Checked before frozen_, so a link whose budget is used up ends even while the relay is
    // frozen.
    if (budget == 0) return;
    if (frozen_) {
      poll(nullptr, 0, kPollMs);
      continue;
    }
    pollfd p[2] = {{link.client, POLLIN, 0}, {link.server, POLLIN, 0}};
    // Bytes that OpenSSL has already decrypted no longer show up in poll, so waiting on the socket
    // could leave them lying. In that case poll is skipped, p[1].revents stays 0 and only the
    // client is read in this pass.
    const bool pending = link.ssl && SSL_pending(link.ssl) > 0;
    if (!pending && poll(p, 2, kPollMs) <= 0) continue;
    if (pending || p[0].revents) {
      const int n = link.ReadClient(buffer, sizeof buffer);
      if (n <= 0 || !SendAll(link.server, buffer, static_cast<std::size_t>(n))) return;
      // After CutBeforeAnswerTo(2) the first read makes this 1 and its answer passes; the second
      // makes it 0, and the server's next bytes end the link. The request has been sent on by
      // then. The value -1 is never counted down.
      if (link.requestsBeforeCut > 0) --link.requestsBeforeCut;
      // The first test keeps an unset -1 from matching the -1 that LdapOperation returns for other
      // data. Only a message at the start of the read is recognized.
      if (link.cutOperation >= 0 && LdapOperation(reinterpret_cast<const unsigned char*>(buffer),
                                                  static_cast<std::size_t>(n)) == link.cutOperation)
        link.requestsBeforeCut = 0;
    }
    if (p[1].revents) {
      // Returning before recv leaves the answer out of the recording as well.
      if (link.requestsBeforeCut == 0) return;
      // Reads no more than the budget allows: with 10 left and 6 bytes arriving, all 6 pass and
      // the next read takes at most 4, after which the budget is 0.
      const long long room = budget < 0 ? sizeof buffer : std::min<long long>(budget, sizeof buffer);
      const auto n = static_cast<int>(recv(link.server, buffer, static_cast<std::size_t>(room), 0));
      if (n <= 0) return;
      // Recorded before it is forwarded, so a client that has seen an answer can count on
      // TakeServerBytes having it.
      Record(buffer, static_cast<std::size_t>(n));
      if (budget > 0) link.budget -= n;
      if (!link.WriteClient(buffer, n)) return;
    }
  }
}

}  // namespace quarn::test
