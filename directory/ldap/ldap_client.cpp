#include "directory/ldap/ldap_client.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_log_scope.h"
#include "directory/net/gssapi_context.h"
#include "directory/net/openssl_lib.h"
#include "directory/net/socket.h"

namespace quarn {

namespace {

// Larger LDAP messages are refused before anything is allocated for them.
constexpr std::uint32_t MAX_MESSAGE_SIZE = 256u << 20;
// Larger security-layer buffers are refused.
constexpr std::uint32_t MAX_SEALED_SIZE = 0x1000000;
// What one read asks for at least; a buffer grown past the larger size for
// one answer is given back once that answer is read.
constexpr std::size_t RECEIVE_BUFFER_SIZE = 64 << 10;
constexpr std::size_t LARGE_RECEIVE_BUFFER = 4 << 20;

bool CarriesLdapResult(int tag) {
  switch (tag) {
    case 97:   // bind
    case 101:  // search done
    case 103:  // modify
    case 105:  // add
    case 107:  // delete
    case 109:  // modify DN
    case 111:  // compare
    case 120:  // extended
      return true;
    default:
      return false;
  }
}

// The protocol operation answering a request's, or -1 for one answered by
// several messages (a search).
int ResponseTagOf(std::string_view request) {
  if (request.empty()) return -1;
  const int tag = static_cast<unsigned char>(request.front());
  if (tag == LDAP_ASN1_SEARCH_REQUEST) return -1;
  return tag == LDAP_ASN1_DELETE_REQUEST ? LDAP_ASN1_DELETE_RESPONSE : tag + 1;
}

}  // namespace

TLdapClient::TLdapClient() : ControllerFinder(DefaultLdapControllerFinder()) {}

TLdapClient::TLdapClient(const TLdapClientSettings& settings) : TLdapClient() {
  settings_.AssignPublished(settings);
}

TLdapClient::~TLdapClient() {
  Close();
}

const char* TLdapClient::ErrorClassName(const std::exception& error) {
  if (dynamic_cast<const ELdap*>(&error)) return "ELdap";
  if (dynamic_cast<const ENetSock*>(&error)) return "ENetSock";
  if (dynamic_cast<const EGssApi*>(&error)) return "EGssApi";
  if (dynamic_cast<const EAsn1*>(&error)) return "EAsn1";
  return "Exception";
}

void TLdapClient::WriteLog(TLdapLogLevel level, std::string_view text) const {
  if (Log) Log(level, text);
}

void TLdapClient::SetUnknownError(std::string text) {
  resultCode_ = -1;
  resultError_ = leUnknown;
  resultString_ = std::move(text);
  WriteLog(TLdapLogLevel::Trace, resultString_);
}

bool TLdapClient::Connected() const {
  return socket_ && socket_->Connected();
}

bool TLdapClient::UsesTls() const {
  return Connected() && socket_->Tls();
}

int TLdapClient::SocketHandle() const {
  return socket_ ? socket_->Handle() : -1;
}

std::uint64_t TLdapClient::BytesSent() const {
  return socket_ ? socket_->BytesSent() : 0;
}

std::uint64_t TLdapClient::BytesReceived() const {
  return socket_ ? socket_->BytesReceived() : 0;
}

TLdapClientTransmission TLdapClient::Transmission() const {
  if (!Connected()) return lctNone;
  return UsesTls() || secLayer_ ? lctEncrypted : lctPlain;
}

// ---- Connecting ----

bool TLdapClient::Connect(TLdapClientConnect options, int delayMs) {
  if (socket_) return true;
  const TLdapLogScope scope(Log, "Connect");
  resultError_ = leUnknown;
  resultString_.clear();
  tlsFirstFailure_.clear();
  std::vector<std::string> hosts;
  const bool discovered = settings_.TargetHost.empty();
  if (!discovered) {
    hosts.push_back(settings_.TargetHost + ":" + settings_.TargetPort);
  } else if (options & lccNoDiscovery) {
    SetUnknownError("Connect: no TargetHost supplied");
    return false;
  } else {
    if (ControllerFinder) hosts = ControllerFinder(settings_, options, delayMs);
    if (hosts.empty()) {
      SetUnknownError(ControllerFinder
                          ? "Connect: no LDAP server found on this network"
                          : "Connect: no TargetHost supplied and no controller discovery available");
      return false;
    }
    WriteLog(TLdapLogLevel::Trace, fmt::format("Connect: cldap {}", fmt::join(hosts, ",")));
  }
  seq_ = 0;
  // Each entry starts from the configured settings, whatever an entry before
  // it tried or derived: the TLS mode, the service principal name (a Kerberos
  // bind derives one from the host when none is configured), and the failure
  // of a TLS attempt, which says why this entry went without TLS.
  const bool configuredTls = settings_.Tls;
  const std::string configuredSpn = settings_.KerberosSpn;
  const auto startFromConfigured = [&] {
    settings_.Tls = configuredTls;
    settings_.KerberosSpn = configuredSpn;
  };
  for (const std::string& entry : hosts) {
    // The port follows the last colon: an IPv6 address holds colons of its own.
    const std::size_t colon = entry.rfind(':');
    const std::string host = entry.substr(0, colon);
    const std::string port = colon == std::string::npos ? "389" : entry.substr(colon + 1);
    startFromConfigured();
    tlsFirstFailure_.clear();
    try {
      if (ConnectTo(host, port, discovered, options)) return true;
    } catch (const std::exception& error) {
      // As after a refused bind: nothing of this entry's exchange (a message
      // it sent past the answer, the message counter) is left to the next.
      FreeSocket();
      ResetState(true);
      SetUnknownError(fmt::format("Connect {}: {}", ErrorClassName(error), error.what()));
    }
  }
  startFromConfigured();
  if (resultString_.empty()) SetUnknownError("Connect: failed");
  return false;
}

bool TLdapClient::ConnectTo(const std::string& host, std::string port, bool discovered,
                            TLdapClientConnect options) {
  if (!discovered && (port == "636" || port == "3269")) settings_.Tls = true;
  if (discovered && (options & lccTlsFirst) && OpenSsl() && port == "389" && !settings_.Tls) {
    try {
      OpenSocket(host, "636", true);
      port = "636";
    } catch (const ENetSock& error) {
      tlsFirstFailure_ = error.what();
      FreeSocket();  // plain LDAP follows; a simple bind with a password still needs AllowUnsafePasswordBind
    }
  }
  if (!socket_) OpenSocket(host, port, settings_.Tls);
  settings_.Tls = socket_->Tls();
  if (settings_.AutoBind != lcbNone && !DoBind(settings_.AutoBind)) {
    FreeSocket();
    ResetState(true);
    return false;
  }
  settings_.TargetHost = host;
  settings_.TargetPort = port;
  WriteLog(TLdapLogLevel::Trace, fmt::format("Connected to {}", settings_.TargetUri()));
  return true;
}

void TLdapClient::OpenSocket(const std::string& host, const std::string& port, bool tls) {
  auto socket = std::make_unique<TTcpSocket>();
  socket->Open(host, port, settings_.Timeout, tls, TlsContext);
  socket_ = std::move(socket);
}

void TLdapClient::FreeSocket() {
  socket_.reset();
}

bool TLdapClient::Close() {
  WriteLog(TLdapLogLevel::Trace, "Close");
  bool ok = true;
  if (Connected()) ok = SendFramed(Asn(LDAP_ASN1_UNBIND_REQUEST, TAsnParts{}));
  FreeSocket();
  ResetState(true);
  return ok;
}

void TLdapClient::ResetState(bool full) {
  WriteLog(TLdapLogLevel::Trace, "Reset");
  gss_.reset();
  seq_ = 0;
  bound_ = false;
  boundUser_.clear();
  secLayer_ = false;
  DropReceived();
  if (full) ResetDirectoryCaches();
}

bool TLdapClient::EnsureConnected(std::string_view context) {
  answerLost_ = false;
  if (Connected()) return true;
  return boundAs_ != lcbNone && Reconnect(context);
}

bool TLdapClient::Reconnect(std::string_view context) {
  if (boundAs_ == lcbNone || !socket_) return false;
  const TLdapLogScope scope(Log, fmt::format("Reconnect from {}", context));
  ResetState(false);
  socket_->Close();
  WriteLog(TLdapLogLevel::Trace, fmt::format("Reconnect: OpenBind({})", settings_.TargetUri()));
  const char* step = "OpenBind";
  try {
    socket_->Open(settings_.TargetHost, settings_.TargetPort, settings_.Timeout, settings_.Tls, TlsContext);
    step = "DoBind";
    return DoBind(boundAs_);
  } catch (const std::exception& error) {
    SetUnknownError(fmt::format("Reconnect: {} raised {}: {}", step, ErrorClassName(error), error.what()));
    return false;
  }
}

// ---- Sending ----

std::string TLdapClient::Frame(std::string_view operation) {
  ++seq_;
  std::string message = AsnSeq({Asn(static_cast<std::int64_t>(seq_)), operation});
  if (!secLayer_) return message;
  const std::string wrapped = gss_->Wrap(message, true);
  WipeString(message);
  const auto size = static_cast<std::uint32_t>(wrapped.size());
  std::string framed = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                        static_cast<char>(size >> 8), static_cast<char>(size)};
  return framed + wrapped;
}

// Frames and sends without any reconnection; false on failure.
bool TLdapClient::SendFramed(std::string_view operation) {
  try {
    std::string packet = Frame(operation);
    const bool ok = socket_->SendAll(packet.data(), packet.size()) == TNetResult::nrOk;
    WipeString(packet);  // a bind request holds a password
    // The answer to this request, however it trickles in, ends in time.
    socket_->SetReceiveDeadline(OperationTimeLimit > 0 ? std::chrono::steady_clock::now() +
                                                             std::chrono::seconds(OperationTimeLimit)
                                                       : std::chrono::steady_clock::time_point{});
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

bool TLdapClient::ChangeUncertain() const {
  if (!answerLost_) return false;
  switch (requestTag_) {
    case LDAP_ASN1_ADD_REQUEST:
    case LDAP_ASN1_MODIFY_REQUEST:
    case LDAP_ASN1_MODIFY_DN_REQUEST:
    case LDAP_ASN1_DELETE_REQUEST:
      return true;
    default:
      return false;
  }
}

void TLdapClient::SendPacket(std::string_view operation) {
  const int tag = operation.empty() ? -1 : static_cast<unsigned char>(operation.front());
  answerLost_ = false;
  requestTag_ = tag;
  if (!socket_) throw ELdap(fmt::format("{}.SendPacket: not connected", ClassName()));
  // A connection the peer has closed is found before sending, rather than
  // by a request that goes nowhere.
  if (socket_->Connected() && !socket_->PeerClosed()) {
    if (SendFramed(operation)) return;
    const int error = socket_->LastError();
    if (error != EPIPE && error != ECONNRESET && error != 0 && !socket_->PeerClosed()) {
      // Part of the request may have gone: whatever followed it on this
      // connection would be read by the server as its rest.
      socket_->Close();
      throw ENetSock(fmt::format("{}.SendPacket({}) failed", ClassName(), settings_.TargetUri()));
    }
  }
  if (OnDisconnect) {
    OnDisconnect(*this);
  } else if (settings_.AutoReconnect && !Reconnect("SendPacket")) {
    throw ELdap(fmt::format("{}.SendPacket: AutoReconnect failed as {}", ClassName(), resultString_));
  }
  requestTag_ = tag;  // the bind of the reconnection was the last request sent until now
  if (socket_ && socket_->Connected() && SendFramed(operation)) return;
  if (socket_) socket_->Close();  // dead: a later EnsureConnected opens it again
  throw ENetSock(fmt::format("{}.SendPacket({}) failed", ClassName(), settings_.TargetUri()));
}

// ---- Receiving ----

// Keeps a readable reason for the empty response that follows, and raises.
void TLdapClient::ReceiveFailed(TNetResult kind, int error, std::string reason) {
  const std::string peer = fmt::format("{}:{}", settings_.TargetHost, settings_.TargetPort);
  // A reason given is something the peer sent; without one the connection
  // itself failed.
  answerLost_ = reason.empty();
  if (reason.empty()) {
    if (kind == TNetResult::nrRetry && error == ETIMEDOUT)
      reason = fmt::format("the answer from {} did not end within {} s", peer, OperationTimeLimit);
    else if (kind == TNetResult::nrRetry)
      reason = fmt::format("no answer from {} within {} ms", peer, settings_.Timeout);
    else if (kind == TNetResult::nrClosed)
      reason = fmt::format("{} closed the connection", peer);
    else
      reason = error ? fmt::format("reading from {} failed: {}", peer, std::strerror(error))
                     : fmt::format("reading from {} failed: the connection broke off", peer);
  }
  receiveError_ = std::move(reason);
  throw ELdap(
      fmt::format("{}.ReceivePacket: error #{} {} from {}", ClassName(), error, NetResultName(kind), peer));
}

// Appends what one read gives to the receive buffer: as much as there is
// room for on a plain connection, one unwrapped buffer with a security layer.
void TLdapClient::FillReceiveBuffer() {
  if (secLayer_) {
    FillSealed();
    return;
  }
  std::size_t received = 0;
  const TNetResult result =
      socket_->RecvSome(receive_.data() + receiveEnd_, receive_.size() - receiveEnd_, received);
  if (result != TNetResult::nrOk) ReceiveFailed(result, socket_->LastError());
  receiveEnd_ += received;
}

void TLdapClient::FillSealed() {
  unsigned char prefix[4];
  TNetResult result = socket_->RecvExact(prefix, 4);
  if (result != TNetResult::nrOk) ReceiveFailed(result, socket_->LastError());
  const std::uint32_t size =
      (std::uint32_t{prefix[0]} << 24) | (prefix[1] << 16) | (prefix[2] << 8) | prefix[3];
  if (size > MAX_SEALED_SIZE)
    ReceiveFailed(
        TNetResult::nrTooManyConnections, 0,
        fmt::format("a sealed buffer of {} bytes is larger than the {} accepted", size, MAX_SEALED_SIZE));
  std::string wrapped(size, '\0');
  result = socket_->RecvExact(wrapped.data(), size);
  if (result != TNetResult::nrOk) ReceiveFailed(result, socket_->LastError());
  const std::string plain = gss_->Unwrap(wrapped, true);
  MakeReceiveRoom(plain.size());
  plain.copy(receive_.data() + receiveEnd_, plain.size());
  receiveEnd_ += plain.size();
}

// Room for `count` more bytes after the pending ones: the pending bytes move
// to the start, and the buffer grows when they still do not leave the room.
void TLdapClient::MakeReceiveRoom(std::size_t count) {
  const std::size_t pending = receiveEnd_ - receiveStart_;
  if (receive_.size() - receiveEnd_ >= count) return;
  if (receiveStart_ > 0) {
    std::memmove(receive_.data(), receive_.data() + receiveStart_, pending);
    receiveStart_ = 0;
    receiveEnd_ = pending;
  }
  if (receive_.size() - receiveEnd_ < count) receive_.resize(receiveEnd_ + count);
}

// Makes the first `count` pending bytes available, reading more as needed.
// The buffer grows only when it is full of what arrived, so a length that
// lies costs no more memory than twice what was really sent.
void TLdapClient::ReceiveAtLeast(std::size_t count) {
  while (receiveEnd_ - receiveStart_ < count) {
    const std::size_t pending = receiveEnd_ - receiveStart_;
    MakeReceiveRoom(std::min(count - pending, std::max(pending, RECEIVE_BUFFER_SIZE)));
    FillReceiveBuffer();
  }
}

void TLdapClient::DropReceived() {
  receiveStart_ = receiveEnd_ = 0;
  // A buffer grown for one large answer does not stay that large.
  if (receive_.size() > LARGE_RECEIVE_BUFFER) std::string().swap(receive_);
}

void TLdapClient::NotAnLdapMessage() {
  ReceiveFailed(
      TNetResult::nrFatalError, 0,
      fmt::format("what {}:{} sent is not an LDAP message", settings_.TargetHost, settings_.TargetPort));
}

std::string_view TLdapClient::ReceivePacket() {
  if (receiveStart_ == receiveEnd_) DropReceived();
  if (receive_.empty()) receive_.resize(RECEIVE_BUFFER_SIZE);
  ReceiveAtLeast(2);  // tag, first length byte
  const auto* header = reinterpret_cast<const unsigned char*>(receive_.data() + receiveStart_);
  if (header[0] != ASN1_SEQ) NotAnLdapMessage();
  std::uint32_t length = header[1];
  std::size_t lengthBytes = 0;
  if (length >= 0x80) {
    lengthBytes = length & 0x7F;
    if (lengthBytes == 0 || lengthBytes > 4) NotAnLdapMessage();
    ReceiveAtLeast(2 + lengthBytes);
    header = reinterpret_cast<const unsigned char*>(receive_.data() + receiveStart_);
    length = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | header[2 + i];
  }
  if (length > MAX_MESSAGE_SIZE)
    ReceiveFailed(TNetResult::nrFatalError, 0,
                  fmt::format("a message of {} bytes from {}:{} is larger than the {} accepted", length,
                              settings_.TargetHost, settings_.TargetPort, MAX_MESSAGE_SIZE));
  const std::size_t size = 2 + lengthBytes + length;
  ReceiveAtLeast(size);
  const std::string_view message(receive_.data() + receiveStart_, size);
  receiveStart_ += size;
  return message;
}

std::string_view TLdapClient::ReceiveResponse() {
  receiveError_.clear();
  if (!socket_ || !socket_->Connected()) {
    receiveError_ = "not connected";
    return {};
  }
  try {
    return ReceivePacket();
  } catch (const std::exception&) {
    socket_->Close();  // a partial message leaves the stream out of step
    DropReceived();
    return {};
  }
}

std::string TLdapClient::SendAndReceive(std::string_view operation) {
  referrals_.clear();
  SendPacket(operation);
  const std::string_view response = ReceiveResponse();
  int position = 1;
  const std::string_view rest = DecodeResponse(position, response);
  if (responseTag_ >= 0 && responseTag_ != ResponseTagOf(operation)) {
    UnexpectedResponse();
    return {};
  }
  return std::string(rest);
}

void TLdapClient::UnexpectedResponse() {
  SetUnknownError(fmt::format("Malformated response: unexpected protocol operation {:#04x}", responseTag_));
}

// ---- Decoding ----

std::string_view TLdapClient::DecodeResponse(int& position, std::string_view response) {
  resultCode_ = -1;
  resultError_ = leUnknown;
  resultString_.clear();
  responseDN_.clear();
  responseTag_ = -1;
  if (AsnNext(position, response) != ASN1_SEQ) {
    // An empty response is a receive that failed: its reason is the useful part.
    SetUnknownError(response.empty() && !receiveError_.empty()
                        ? fmt::format("Malformated response: missing ASN.1 SEQ ({})", receiveError_)
                        : std::string("Malformated response: missing ASN.1 SEQ"));
    return {};
  }
  int idTag = 0;
  const std::int64_t id = AsnNextInteger(position, response, idTag);
  if (idTag != ASN1_INT || id != static_cast<std::int64_t>(seq_)) {
    const bool notice = idTag == ASN1_INT && id == 0 && NoticeOfDisconnection(position, response);
    OutOfStep(notice ? fmt::format("Notice of disconnection: {}", resultString_)
                     : fmt::format("Unexpected SEQ={} expected={}", id, seq_));
    return {};
  }
  int end = 0;
  const int tag = AsnNext(position, response, nullptr, &end);
  if (tag == ASN1_NULL) {
    SetUnknownError("Malformated response: missing protocol operation");
    return {};
  }
  responseTag_ = tag;
  if (CarriesLdapResult(tag)) return DecodeResult(position, response);
  const std::string_view content =
      (tag & ASN1_CONSTRUCTED) ? response.substr(position - 1, end - position) : std::string_view();
  position = end;
  return content;
}

// Message ID 0 is the server's own: an extended response there is the
// notice that it is closing the connection. Its result becomes the client's.
bool TLdapClient::NoticeOfDisconnection(int position, std::string_view response) {
  if (AsnNext(position, response) != LDAP_ASN1_EXTENDED_RESPONSE) return false;
  DecodeResult(position, response);
  if (resultString_.empty()) resultString_ = fmt::format("#{}", resultCode_);
  return true;
}

// A message that answers no request sent leaves the stream out of step: the
// answer to the request may still follow, and the next request would read it
// as its own. The connection is closed (the next request opens a new one)
// and the answer counts as lost, so a change sent is not taken as refused.
void TLdapClient::OutOfStep(std::string reason) {
  SetUnknownError(std::move(reason));
  if (socket_) socket_->Close();
  DropReceived();
  answerLost_ = true;
}

std::string_view TLdapClient::DecodeResult(int& position, std::string_view response) {
  int tag = 0;
  const std::int64_t code = AsnNextInteger(position, response, tag);
  std::string diagnostic;
  AsnNext(position, response, &responseDN_);
  AsnNext(position, response, &diagnostic);
  if (tag != ASN1_ENUM && tag != ASN1_INT) {
    SetUnknownError("Malformated response: missing result code");
    return {};
  }
  resultCode_ = static_cast<int>(code);
  resultString_ = diagnostic;
  if (code != 0 && code != 5 && code != 6 && code != LDAP_RES_SASL_BIND_IN_PROGRESS) {
    std::string text = RawLdapErrorString(resultCode_, resultError_);
    if (code == LDAP_RES_INVALID_CREDENTIALS) {
      if (const std::uint32_t data = DiagnosticDataCode(diagnostic)) {
        text += fmt::format(" {}", data);
        if (const std::string name = WindowsErrorName(data); !name.empty()) text += " " + name;
      }
    }
    resultString_ = diagnostic.empty() ? text : fmt::format("{} [{}]", text, diagnostic);
    WriteLog(TLdapLogLevel::Trace, fmt::format("DecodeResponse: {}", resultString_));
  }
  if (code == LDAP_RES_REFERRAL && position <= static_cast<int>(response.size()) &&
      static_cast<unsigned char>(response[position - 1]) == 0xA3) {
    int end = 0;
    AsnNext(position, response, nullptr, &end);
    std::string uri;
    while (position < end && AsnNext(position, response, &uri) != ASN1_NULL) referrals_.push_back(uri);
  }
  const std::string_view rest =
      position <= static_cast<int>(response.size()) ? response.substr(position - 1) : std::string_view();
  position = static_cast<int>(response.size()) + 1;
  return rest;
}

}  // namespace quarn
