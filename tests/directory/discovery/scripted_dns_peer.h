#pragma once

// A scripted DNS server for exchanges the test controller cannot show
// (truncated replies, foreign IDs, servers that hang up or trickle): it
// listens on UDP and TCP on one loopback address and port, answers each
// question with what its script returns (nothing: no reply, or over TCP a
// connection closed before the length) and counts what reached it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "directory/discovery/dns_message.h"

namespace quarn::test {

class TScriptedDnsPeer {
 public:
  using TScript = std::function<std::string(const std::string& question, bool tcp)>;

  // Port 0 picks a free port shared by UDP and TCP.
  TScriptedDnsPeer(TScript script, const char* address = "127.0.0.1", int port = 0)
      : script_(std::move(script)) {
    for (int attempt = 0; attempt < 20 && !Bind(address, port); ++attempt) CloseAll();
    thread_ = std::thread([this] { Serve(); });
  }
  ~TScriptedDnsPeer() {
    stop_ = true;
    thread_.join();
    CloseAll();
  }

  bool Listening() const { return udp_ >= 0 && tcp_ >= 0; }
  std::string Port() const { return std::to_string(port_); }
  int UdpQuestions() const { return udpQuestions_; }
  int TcpConnections() const { return tcpConnections_; }
  // Bytes of TCP replies written so far, their length prefixes included.
  std::size_t TcpBytesSent() const { return tcpBytesSent_; }
  // Writes TCP replies one byte at a time, this many milliseconds apart.
  void TrickleTcpReplies(int gapMs) { tcpByteGapMs_ = gapMs; }

  // A reply to a question: its header with QR (and RA when asked) set, the
  // question section (without the question's EDNS record), then the given
  // records as answers.
  static std::string Reply(const std::string& question, const std::string& records, int answers,
                           bool ra = true, std::uint8_t extraFlags1 = 0, std::uint8_t rcode = 0) {
    TDnsHeader header;
    header.Read(question);
    header.Flags1 = static_cast<std::uint8_t>(header.Flags1 | 0x80 | extraFlags1);
    header.Flags2 = static_cast<std::uint8_t>((ra ? 0x80 : 0) | rcode);
    header.AnCount = static_cast<std::uint16_t>(answers);
    header.NsCount = header.ArCount = 0;
    return header.Bytes() + question.substr(12, DnsSkipQuestions(question) - 12) + records;
  }

  // The UDP payload size the question announces (EDNS0), or 512 without.
  static std::size_t PayloadSize(const std::string& question) {
    const std::size_t opt = DnsSkipQuestions(question);
    if (opt == 0 || question.size() < opt + 11 || question[opt] != 0 || question[opt + 2] != 41) return 512;
    return (static_cast<unsigned char>(question[opt + 3]) << 8) |
           static_cast<unsigned char>(question[opt + 4]);
  }

 private:
  bool Bind(const char* address, int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, address, &at.sin_addr);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (bind(udp_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return false;
    socklen_t size = sizeof at;
    getsockname(udp_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    tcp_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return bind(tcp_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(tcp_, 4) == 0;
  }

  void CloseAll() {
    for (int* fd : {&udp_, &tcp_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

  void Serve() {
    while (!stop_ && Listening()) {
      pollfd fds[2] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
      if (poll(fds, 2, 20) <= 0) continue;
      if (fds[0].revents) AnswerUdp();
      if (fds[1].revents) AnswerTcp();
    }
  }

  void AnswerUdp() {
    std::string question(4096, '\0');
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got =
        recvfrom(udp_, question.data(), question.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got <= 0) return;
    ++udpQuestions_;
    question.resize(static_cast<std::size_t>(got));
    const std::string reply = script_(question, false);
    if (!reply.empty()) sendto(udp_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
  }

  void AnswerTcp() {
    const int connection = accept(tcp_, nullptr, nullptr);
    if (connection < 0) return;
    ++tcpConnections_;
    unsigned char length[2];
    std::string question;
    if (Read(connection, length, 2)) {
      question.assign((length[0] << 8) | length[1], '\0');
      if (Read(connection, question.data(), question.size())) {
        const std::string reply = script_(question, true);
        if (!reply.empty()) {
          const std::string framed =
              std::string{static_cast<char>(reply.size() >> 8), static_cast<char>(reply.size() & 0xFF)} +
              reply;
          Write(connection, framed);
        }
      }
    }
    close(connection);
  }

  void Write(int fd, const std::string& framed) {
    const int gapMs = tcpByteGapMs_;
    if (gapMs == 0) {
      if (send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) > 0) tcpBytesSent_ += framed.size();
      return;
    }
    for (std::size_t i = 0; i < framed.size() && !stop_; ++i) {
      if (send(fd, &framed[i], 1, MSG_NOSIGNAL) != 1) return;
      ++tcpBytesSent_;
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
  }

  static bool Read(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t got = read(fd, at, size);
      if (got <= 0) return false;
      at += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

  TScript script_;
  int udp_ = -1, tcp_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> udpQuestions_{0}, tcpConnections_{0}, tcpByteGapMs_{0};
  std::atomic<std::size_t> tcpBytesSent_{0};
  std::thread thread_;
};

}  // namespace quarn::test
