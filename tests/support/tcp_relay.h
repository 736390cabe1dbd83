#pragma once

// A loopback relay between the client under test and a server (the test
// controller): it listens on loopback and joins each connection it accepts
// to a new connection to the server, copying bytes both ways in a thread of
// its own. It can show the client TLS with a certificate of the test's own
// (the server side stays plain), record what the server sent, stop
// forwarding without closing anything (a server that no longer answers), or
// cut its connections, also in the middle of a message.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarn::test {

// What the relay shows a TLS client: a certificate chain and its key (PEM).
struct TlsIdentity {
  std::string certificatePem;
  std::string keyPem;
};

class TcpRelay {
 public:
  // Listens on listenAddress:listenPort (port 0: any free one); an IPv6
  // address such as "::1" is taken too.
  TcpRelay(std::string serverHost, std::string serverPort, std::optional<TlsIdentity> tls = {},
           const char* listenAddress = "127.0.0.1", int listenPort = 0);
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;
  ~TcpRelay();

  const std::string& Port() const { return port_; }

  // Every byte the server sent so far, on every connection; cleared.
  std::string TakeServerBytes();
  // Connections accepted so far.
  int Accepted() const { return accepted_; }

  // While frozen, nothing is forwarded either way and nothing is closed.
  void Freeze(bool frozen) { frozen_ = frozen; }
  // Every open connection forwards at most `bytes` more bytes from the
  // server, then both of its sides are closed without a TLS goodbye.
  void CutAfterServerBytes(std::size_t bytes);
  // Every open connection goes on forwarding, and is cut as above when the
  // server starts answering the `request`-th request the client sends from
  // now (1: the next), none of which answer is forwarded: the server has done
  // what was asked, the client never hears. Requests are counted by the
  // reads that bring them, so this suits a client that waits for each
  // answer before it sends again.
  void CutBeforeAnswerTo(int request = 1);
  // As CutBeforeAnswerTo, for the next request of a plain LDAP connection
  // whose protocol operation has this tag (0x68 an add, 0x66 a modify).
  void CutBeforeAnswerToOperation(int tag);
  // Closes every open connection now.
  void CutAll() { CutAfterServerBytes(0); }
  // Every connection accepted from now on forwards at most `bytes` bytes
  // from the server, then is cut as above.
  void CutEachNewAfterServerBytes(std::size_t bytes) { newLinkBudget_ = static_cast<long long>(bytes); }
  // Every connection accepted from now on is cut before the answer to its
  // `request`-th request, as CutBeforeAnswerTo says; -1: no longer.
  void CutEachNewBeforeAnswerTo(int request) { newLinkRequestsBeforeCut_ = request; }

 private:
  struct Link;
  void Accept();
  void Serve(const std::shared_ptr<Link>& link);
  void Forward(Link& link);
  void Record(const char* data, std::size_t size);

  std::string serverHost_, serverPort_, port_;
  std::optional<TlsIdentity> tls_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false}, frozen_{false};
  std::atomic<int> accepted_{0};
  std::atomic<long long> newLinkBudget_{-1};
  std::atomic<int> newLinkRequestsBeforeCut_{-1};
  std::mutex mutex_;  // guards links_, threads_ and recorded_
  std::vector<std::shared_ptr<Link>> links_;
  std::vector<std::thread> threads_;
  std::string recorded_;
  std::thread acceptor_;
};

}  // namespace quarn::test
