#pragma once

// A scripted LDAP peer on loopback for exchanges the test controller cannot
// show (digest binds, malformed responses): it accepts one connection,
// answers each request with what its script returns, and records every
// request it read, until the client closes.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"

namespace quarn::test {

// Reads exactly size bytes, each wait at most 5 s; false on failure.
inline bool ReadExact(int fd, char* data, std::size_t size) {
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    const ssize_t n = recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one whole LDAP message (header and content); false on failure.
inline bool ReadLdapMessage(int fd, std::string& message) {
  char header[6];
  if (!ReadExact(fd, header, 2)) return false;
  std::size_t length = static_cast<unsigned char>(header[1]);
  std::size_t count = 0;
  if (length & 0x80) {
    count = length & 0x7F;
    if (count > 4 || !ReadExact(fd, header + 2, count)) return false;
    length = 0;
    for (std::size_t i = 0; i < count; ++i)
      length = (length << 8) | static_cast<unsigned char>(header[2 + i]);
  }
  message.assign(header, 2 + count);
  message.resize(2 + count + length);
  return ReadExact(fd, message.data() + 2 + count, length);
}

// A slow server: each answer goes in pieces of `bytes`, each after a pause.
struct TPeerPacing {
  std::size_t bytes = 0;  // 0: the answer goes at once
  int pauseMs = 0;
};

// When the peer closes the connection: once the client has, or as soon as it
// has answered the last step of its script (a server that goes away).
enum class TPeerEnd { WhenClientCloses, AfterScript };

class TScriptedLdapPeer {
 public:
  using TStep = std::function<std::string(const std::string& request)>;

  explicit TScriptedLdapPeer(std::vector<TStep> steps, TPeerPacing pacing = {},
                             TPeerEnd end = TPeerEnd::WhenClientCloses)
      : steps_(std::move(steps)), pacing_(pacing), end_(end) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { Serve(); });
  }
  ~TScriptedLdapPeer() { Wait(); }

  const std::string& Port() const { return port_; }
  // Waits until the client closed (or 5 s passed) and returns the requests read.
  const std::vector<std::string>& Requests() {
    Wait();
    return requests_;
  }

  // The message ID of a request.
  static std::int64_t MessageId(const std::string& request) {
    int pos = 1, tag = 0;
    AsnNext(pos, request);
    return AsnNextInteger(pos, request, tag);
  }
  // The protocol operation of a request (tag, length and content).
  static std::string Operation(const std::string& request) {
    int pos = 1, tag = 0;
    AsnNext(pos, request);
    AsnNextInteger(pos, request, tag);
    return request.substr(pos - 1);
  }
  static std::string Message(std::int64_t id, std::string_view operation) {
    return AsnSeq({Asn(id), operation});
  }
  static std::string BindResponse(std::int64_t id, int code, std::string_view diagnostic = {},
                                  std::string_view credentials = {}, bool withCredentials = false) {
    std::vector<std::string> parts = {Asn(code, ASN1_ENUM), AsnTyped("", ASN1_OCTSTR),
                                      AsnTyped(diagnostic, ASN1_OCTSTR)};
    if (withCredentials) parts.push_back(AsnTyped(credentials, 0x87));
    return Message(id, Asn(0x61, parts));
  }

 private:
  void Wait() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }

  void Serve() {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return;
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string request;
    for (std::size_t step = 0; ReadLdapMessage(fd, request); ++step) {
      requests_.push_back(request);
      if (step >= steps_.size()) continue;
      Send(fd, steps_[step](request));
      if (end_ == TPeerEnd::AfterScript && step + 1 == steps_.size()) break;
    }
    close(fd);
  }

  void Send(int fd, const std::string& answer) const {
    const std::size_t piece = pacing_.bytes ? pacing_.bytes : answer.size();
    for (std::size_t at = 0; at < answer.size(); at += piece) {
      if (pacing_.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pacing_.pauseMs));
      const std::size_t size = std::min(piece, answer.size() - at);
      if (send(fd, answer.data() + at, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) return;
    }
  }

  std::vector<TStep> steps_;
  TPeerPacing pacing_;
  TPeerEnd end_;
  int listener_ = -1;
  std::string port_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// The SASL credentials of a bind request (a digest response).
inline std::string SaslCredentialsOf(const std::string& request) {
  int pos = 1;
  std::string value;
  AsnNext(pos, request);
  AsnNext(pos, request, &value);  // message ID
  AsnNext(pos, request);          // bind request
  AsnNext(pos, request, &value);  // version
  AsnNext(pos, request, &value);  // name
  AsnNext(pos, request);          // SASL credentials
  AsnNext(pos, request, &value);  // mechanism
  AsnNext(pos, request, &value);
  return value;
}

// The "rspauth" a server knowing the password answers a digest response of
// the MD5-sess mechanism with, for the digest URI "ldap/127.0.0.1".
inline std::string DigestServerProof(const std::string& response, std::string_view challenge,
                                     std::string_view user, const SpiUtf8& password) {
  const std::size_t at = response.find("cnonce=\"") + 8;
  const std::string cnonce = response.substr(at, response.find('"', at) - at);
  std::string proof;
  SaslDigestResponse({daMD5_Sess, challenge, "ldap/127.0.0.1", user, &password, {}, cnonce}, &proof);
  return proof;
}

// A search result entry: its DN, then each attribute's name and values.
inline std::string EntryOf(std::int64_t id, std::string_view dn,
                           const std::vector<std::pair<std::string, std::vector<std::string>>>& attributes) {
  const auto octets = [](std::string_view text) { return AsnTyped(text, ASN1_OCTSTR); };
  std::string list;
  for (const auto& [name, values] : attributes) {
    std::string set;
    for (const std::string& value : values) set += octets(value);
    list += AsnSeq({octets(name), AsnTyped(set, 0x31)});
  }
  return TScriptedLdapPeer::Message(id, Asn(0x64, {octets(dn), AsnSeq({list})}));
}

// A search result entry named `name`, its DN "CN=<name>,DC=x".
inline std::string NamedEntry(std::int64_t id, const std::string& name) {
  return EntryOf(id, "CN=" + name + ",DC=x", {{"name", {name}}});
}

// The end of a search: its result code and diagnostic, and the controls.
inline std::string SearchDone(std::int64_t id, int code, std::string_view diagnostic = {},
                              std::string_view controls = {}) {
  const std::string done =
      Asn(0x65, {Asn(code, ASN1_ENUM), AsnTyped("", ASN1_OCTSTR), AsnTyped(diagnostic, ASN1_OCTSTR)});
  if (controls.empty()) return TScriptedLdapPeer::Message(id, done);
  return AsnSeq({Asn(id), done, AsnTyped(controls, 0xA0)});
}

// The paged-results control of a search's end, with the cookie of the next
// page (empty: there is none).
inline std::string PagingControl(std::string_view cookie) {
  const auto octets = [](std::string_view text) { return AsnTyped(text, ASN1_OCTSTR); };
  return AsnSeq({octets("1.2.840.113556.1.4.319"), octets(AsnSeq({Asn(0), octets(cookie)}))});
}

// Steps answering each search with a page of three entries (each with a
// name), twelve in all, whatever page size was asked, as a server whose
// largest page is smaller (Active Directory: 1,000) sends them; `sent`
// counts the entries sent.
inline std::vector<TScriptedLdapPeer::TStep> ShortPages(int& sent) {
  const TScriptedLdapPeer::TStep page = [&sent](const std::string& request) {
    const std::int64_t id = TScriptedLdapPeer::MessageId(request);
    std::string answer;
    for (int i = 0; i < 3; ++i, ++sent) answer += NamedEntry(id, "e" + std::to_string(sent));
    return answer + SearchDone(id, 0, {}, PagingControl(sent < 12 ? "more" : ""));
  };
  return std::vector<TScriptedLdapPeer::TStep>(4, page);
}

// A step answering a search with `count` entries (e<first>, e<first + 1>,
// ...) and then the result `code` with its diagnostic and the controls
// given, as a server that stops at one of its limits or refuses midway
// sends them.
inline TScriptedLdapPeer::TStep EntriesThenResult(int count, int code, std::string diagnostic, int first = 0,
                                                  std::string controls = {}) {
  return [=](const std::string& request) {
    const std::int64_t id = TScriptedLdapPeer::MessageId(request);
    std::string answer;
    for (int i = first; i < first + count; ++i) answer += NamedEntry(id, "e" + std::to_string(i));
    return answer + SearchDone(id, code, diagnostic, controls);
  };
}

// Points the client at the peer on loopback and connects it; each reply may
// take long, as on a busy machine. False when it could not connect.
inline bool ConnectToPeer(TLdapClient& client, const TScriptedLdapPeer& peer) {
  client.Settings().TargetHost = "127.0.0.1";
  client.Settings().TargetPort = peer.Port();
  client.Settings().Timeout = 30000;
  return client.Connect(lccNoDiscovery, 0);
}

}  // namespace quarn::test
