// Binds of TLdapClient: simple, SASL DIGEST and SASL GSSAPI (Kerberos) with
// channel binding and the sign-and-seal security layer.
#include <fmt/format.h>

#include <cctype>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_log_scope.h"
#include "directory/net/gssapi_context.h"
#include "directory/net/sasl_gssapi_layer.h"
#include "directory/net/socket.h"

namespace quarn {

namespace {

constexpr int LDAP_SASL_CREDENTIALS = 0xA3;
constexpr int LDAP_SERVER_SASL_CREDS = 0x87;
// A handshake that goes on longer is not Kerberos.
constexpr int MAX_KERBEROS_ROUNDS = 8;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The server's SASL token following the LDAPResult of a BindResponse.
// A [7] constructed element holding [3] { OCTET STRING, token } also asks
// for the security layer.
std::string ServerSaslCredentials(const std::string& rest, bool& layerOffered) {
  int pos = 1;
  std::string value;
  const int tag = AsnNextRaw(pos, rest, value);
  if (tag == LDAP_SERVER_SASL_CREDS) return value;
  if (tag != (LDAP_SERVER_SASL_CREDS | ASN1_CONSTRUCTED)) return {};
  int inner = 1;
  std::string credentials, mechanism, token;
  if (AsnNextRaw(inner, value, credentials) != LDAP_SASL_CREDENTIALS) return {};
  int at = 1;
  AsnNextRaw(at, credentials, mechanism);
  if (AsnNextRaw(at, credentials, token) == ASN1_NULL) return {};
  layerOffered = true;
  return token;
}

}  // namespace

std::string TLdapClient::SaslBindRequest(std::string_view mechanism, std::string_view credentials,
                                         bool withCredentials) const {
  const std::string sasl =
      withCredentials
          ? Asn(LDAP_SASL_CREDENTIALS, {AsnTyped(mechanism, ASN1_OCTSTR), AsnTyped(credentials, ASN1_OCTSTR)})
          : Asn(LDAP_SASL_CREDENTIALS, {AsnTyped(mechanism, ASN1_OCTSTR)});
  return Asn(LDAP_ASN1_BIND_REQUEST, {Asn(Version), AsnTyped("", ASN1_OCTSTR), sasl});
}

void TLdapClient::SetBound(TLdapClientBound kind, std::string user) {
  bound_ = true;
  boundAs_ = kind;
  boundUser_ = std::move(user);
}

void TLdapClient::LogBind(const char* what, bool ok, std::string_view extra) const {
  WriteLog(ok ? TLdapLogLevel::Debug : TLdapLogLevel::Error,
           fmt::format("{}={} {} {}{}", what, ok, resultCode_, resultString_, extra));
}

bool TLdapClient::DoBind(TLdapClientBound kind) {
  switch (kind) {
    case lcbNone:
      return false;
    case lcbPlain:
      return Bind();
    case lcbDigest:
      return BindSaslDigest(digestAlgo_);
    case lcbKerberos:
      return BindSaslKerberos(kerberosIdentity_);
  }
  return false;
}

bool TLdapClient::Bind() {
  if (bound_ || !Connect(lccCldap | lccTlsFirst, 500)) return false;
  // The transport itself must be TLS: a setting that merely says so is not enough.
  if (!settings_.Password.empty() && !UsesTls() && !settings_.AllowUnsafePasswordBind)
    throw ELdap(fmt::format("{}.{}", ClassName(), LDAP_UNSAFE_BIND_REFUSAL));
  const TLdapLogScope scope(Log, fmt::format("Bind as {}", settings_.UserName));
  std::string password = AsnTyped(settings_.Password.reveal(), ASN1_CL_CTR);
  std::string request =
      Asn(LDAP_ASN1_BIND_REQUEST, {Asn(Version), AsnTyped(settings_.UserName, ASN1_OCTSTR), password});
  WipeString(password);
  try {
    SendAndReceive(request);
  } catch (...) {
    WipeString(request);
    throw;
  }
  WipeString(request);
  if (resultCode_ == LDAP_RES_SUCCESS) {
    // A name without a password is an unauthenticated bind: the session is
    // anonymous, whatever name was given.
    SetBound(lcbPlain, settings_.Password.empty() ? std::string() : settings_.UserName);
  }
  LogBind("Bind", bound_);
  return bound_;
}

bool TLdapClient::BindSaslDigest(TDigestAlgo algo) {
  if (bound_) return false;
  const char* mechanism = DigestSaslMechanism(algo);
  const TLdapLogScope scope(
      Log, fmt::format("BindSalsDigest({}) as {}", DigestAlgoName(algo), settings_.UserName));
  if (!mechanism)
    throw ELdap(
        fmt::format("Unsupported {}.BindSaslDigest({}) algorithm", ClassName(), DigestAlgoName(algo)));
  if (settings_.Password.empty()) return Bind();
  if (!Connect(lccCldap | lccTlsFirst, 500)) return false;
  const std::string first = SaslBindRequest(mechanism, {}, false);
  std::string rest = SendAndReceive(first);
  if (resultCode_ == LDAP_RES_SASL_BIND_IN_PROGRESS) {
    bool layerOffered = false;
    const std::string challenge = ServerSaslCredentials(rest, layerOffered);
    const std::string uri = "ldap/" + Lower(socket_->Host());
    std::string response, proof;
    try {
      response =
          SaslDigestResponse({algo, challenge, uri, settings_.UserName, &settings_.Password, {}, {}}, &proof);
    } catch (const std::exception& error) {
      SetUnknownError(fmt::format("{}.BindSaslDigest: {}", ClassName(), error.what()));
    }
    if (!response.empty()) {
      std::string request = SaslBindRequest(mechanism, response, true);
      rest = SendAndReceive(request);
      WipeString(request);
      WipeString(response);
      if (!DigestServerProven(rest, proof)) {
        LogBind("BindSaslDigest", false);
        return false;
      }
      if (resultCode_ == LDAP_RES_SASL_BIND_IN_PROGRESS) SendAndReceive(first);
      if (resultCode_ == LDAP_RES_SUCCESS) {
        digestAlgo_ = algo;
        SetBound(lcbDigest, settings_.UserName);
      }
    }
  }
  // A server still "in progress" after the last step, or one that accepts
  // before any challenge, did not authenticate the user.
  if (!bound_ && (resultCode_ == LDAP_RES_SASL_BIND_IN_PROGRESS || resultCode_ == LDAP_RES_SUCCESS))
    SetUnknownError(fmt::format("{}.BindSaslDigest: the server did not complete the exchange", ClassName()));
  LogBind("BindSaslDigest", bound_);
  return bound_;
}

// A server that accepts the digest response must show it knows the password
// as well (its "rspauth"): one that cannot is not the directory the user
// meant, whatever it answers. A refusal is left as the server gave it.
bool TLdapClient::DigestServerProven(const std::string& rest, const std::string& proof) {
  if (resultCode_ != LDAP_RES_SASL_BIND_IN_PROGRESS && resultCode_ != LDAP_RES_SUCCESS) return true;
  bool layerOffered = false;
  if (Lower(SaslDigestServerProof(ServerSaslCredentials(rest, layerOffered))) == proof) return true;
  SetUnknownError(
      fmt::format("{}.BindSaslDigest: the server did not prove that it knows the password", ClassName()));
  return false;
}

bool TLdapClient::BindSaslKerberos(std::string_view authIdentity, std::string* boundUser) {
  if (bound_) return false;
  const TGssApi* api = GssApi();
  if (!api) {
    SetUnknownError("Kerberos: Error initializing the library");
    return false;
  }
  if (!Connect(lccCldap | lccTlsFirst, 500)) return false;
  const std::string host = socket_->Host();
  if (settings_.KerberosSpn.empty() && !settings_.KerberosDN.empty())
    settings_.KerberosSpn = "LDAP/" + host + "@" + Upper(settings_.KerberosDN);
  const std::string spn = settings_.KerberosSpn.empty() ? "ldap@" + host : settings_.KerberosSpn;
  const TLdapLogScope scope(Log, fmt::format("BindSaslKerberos({}) on {}", settings_.UserName, spn));
  gss_ = std::make_unique<TGssContext>(*api);
  bool layer = false;
  const bool ok = KerberosExchange(spn, authIdentity, layer);
  if (ok) {
    try {
      SetBound(lcbKerberos, gss_->ClientName());
    } catch (const EGssApi&) {
      SetBound(lcbKerberos, settings_.UserName);
    }
    if (boundUser) *boundUser = boundUser_;
    kerberosIdentity_ = authIdentity;
    secLayer_ = layer;
  } else {
    gss_.reset();
  }
  LogBind("BindSaslKerberos", ok, fmt::format(" signseal={} as {}", layer && ok, boundUser_));
  return ok;
}

// The token exchange; true when the server accepted the established context.
// Kerberos speaks first, so the first request carries the client's token
// (a server answering a mechanism-only request may start a negotiation of
// its own that a Kerberos context cannot continue).
bool TLdapClient::KerberosExchange(const std::string& spn, std::string_view authIdentity, bool& layer) {
  if (UsesTls() && !settings_.KerberosDisableChannelBinding)
    gss_->SetChannelBinding(socket_->ServerEndPointHash());
  try {
    std::string rest = SendAndReceive(
        SaslBindRequest("GSSAPI", gss_->ClientStep({}, spn, settings_.UserName, settings_.Password), true));
    for (int round = 0; resultCode_ == LDAP_RES_SASL_BIND_IN_PROGRESS || resultCode_ == LDAP_RES_SUCCESS;
         ++round) {
      if (round == MAX_KERBEROS_ROUNDS) {
        SetUnknownError("Kerberos: aborted SASL handshake");
        return false;
      }
      const std::string serverToken = ServerSaslCredentials(rest, layer);
      if (serverToken.empty() && resultCode_ == LDAP_RES_SUCCESS) break;
      std::string clientToken =
          gss_->Established() ? std::string()
                              : gss_->ClientStep(serverToken, spn, settings_.UserName, settings_.Password);
      if (clientToken.empty()) {
        if (resultCode_ != LDAP_RES_SASL_BIND_IN_PROGRESS) break;
        rest = SendAndReceive(SaslBindRequest("GSSAPI", {}, false));
        if (resultCode_ != LDAP_RES_SASL_BIND_IN_PROGRESS) {
          if (resultCode_ == LDAP_RES_SUCCESS) SetUnknownError("Kerberos: aborted SASL handshake");
          return false;
        }
        if (!KerberosSecurityLayer(rest, authIdentity, layer, clientToken)) return false;
      }
      rest = SendAndReceive(SaslBindRequest("GSSAPI", clientToken, true));
    }
  } catch (const EGssApi& error) {
    SetUnknownError(fmt::format("Kerberos {}: {}", ErrorClassName(error), error.what()));
    return false;
  }
  return resultCode_ == LDAP_RES_SUCCESS && gss_->Established();
}

// Answers the server's security-layer offer (in the last response).
bool TLdapClient::KerberosSecurityLayer(const std::string& rest, std::string_view authIdentity, bool& layer,
                                        std::string& clientToken) {
  bool offered = false;
  const std::string offer = gss_->Unwrap(ServerSaslCredentials(rest, offered));
  const TSecLayerChoice choice = ChooseKerberosSecLayer(offer, layer || offered, UsesTls(), authIdentity);
  if (!choice.Ok) {
    SetUnknownError(choice.Error);
    return false;
  }
  layer = choice.Layer;
  clientToken = gss_->Wrap(choice.Reply, false);
  return true;
}

}  // namespace quarn
