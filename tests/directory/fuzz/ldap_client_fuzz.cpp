// Whole LDAP responses from an untrusted server: the first byte picks what
// the client asks (ldap_client_operations.h), the rest is everything the
// server answers, byte for byte. The client reads it from a real loopback connection, so framing,
// message IDs, entries, references, results with referrals and controls,
// the paging cookie, ranged attributes, SASL bind responses and the
// documents made from the entries all meet the input. Nothing may crash or
// leak, only the client's own errors may be raised, and a failure always
// comes with a reason.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "directory/net/socket.h"
#include "tests/directory/fuzz/fuzz_common.h"
#include "tests/directory/fuzz/ldap_client_operations.h"

namespace {

using namespace quarn;

int listener = -1;
std::string port;

void Listen() {
  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  fuzz::Require(
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 8) == 0,
      "a loopback listener");
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  port = std::to_string(ntohs(address.sin_port));
}

TLdapClientSettings Settings() {
  TLdapClientSettings settings;
  settings.TargetHost = "127.0.0.1";
  settings.TargetPort = port;
  settings.UserName = "CN=Fuzz,DC=quarn,DC=test";
  settings.Password.assign("Fuzz-Pa55word");
  settings.AllowUnsafePasswordBind = true;
  settings.AutoReconnect = false;
  // The whole answer is in the socket before the client reads: a wait means
  // the input has ended.
  settings.Timeout = 1;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (listener < 0) Listen();
  TQuarnLdapClient client(Settings());
  if (!client.Connect(lccNoDiscovery, 0)) return 0;  // the listener's backlog accepts
  const int server = accept(listener, nullptr, nullptr);
  fuzz::Require(server >= 0, "the connection is accepted");
  // Room for the whole answer, so that it is sent before the client reads
  // (the kernel counts half the buffer for its own book-keeping).
  int room = 8 << 20;
  if (setsockopt(server, SOL_SOCKET, SO_SNDBUFFORCE, &room, sizeof room) != 0)
    setsockopt(server, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  socklen_t length = sizeof room;
  getsockopt(server, SOL_SOCKET, SO_SNDBUF, &room, &length);
  if (size > static_cast<std::size_t>(room) / 2) {
    close(server);
    return 0;
  }
  const ssize_t sent = send(server, data + 1, size - 1, MSG_NOSIGNAL);
  fuzz::Require(sent == static_cast<ssize_t>(size - 1), "the answer is sent whole");
  try {
    if (!fuzz::RunClientOperation(client, data[0] % fuzz::coOperationCount))
      fuzz::Require(!client.ResultString().empty() || client.ResultCode() == 0, "a failed bind says why");
  } catch (const ELdap&) {
  } catch (const ENetSock&) {
  }
  close(server);
  return 0;
}
