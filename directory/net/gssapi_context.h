#pragma once

// A Kerberos client security context through GSS-API: the token exchange of
// a SASL GSSAPI bind, then wrapping and unwrapping of messages.

#include <stdexcept>
#include <string>
#include <string_view>

#include "directory/base/spiutf8.h"
#include "directory/net/gssapi_lib.h"

namespace quarn {

// A GSS-API failure, with the library's own texts.
class EGssApi : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TGssContext {
 public:
  explicit TGssContext(const TGssApi& api) : api_(api) {}
  TGssContext(const TGssContext&) = delete;
  TGssContext& operator=(const TGssContext&) = delete;
  ~TGssContext();

  // TLS channel binding (RFC 5929 tls-server-end-point) for the next steps.
  void SetChannelBinding(std::string_view serverEndPointHash);
  // One client step for the service principal name: the token to send, empty
  // once the context is established. With a user name the credentials are
  // obtained with that name and password, else the user's own are used.
  std::string ClientStep(std::string_view serverToken, const std::string& spn, const std::string& userName,
                         const SpiUtf8& password);
  bool Established() const { return established_; }
  // Raise EGssApi when sealing is asked (seal) or required of the peer
  // (mustBeSealed) and the message is only signed.
  std::string Wrap(std::string_view data, bool seal);
  std::string Unwrap(std::string_view data, bool mustBeSealed = false);
  // The client principal ("Administrator@QUARN.TEST").
  std::string ClientName();

 private:
  void AcquireCredentials(const std::string& userName, const SpiUtf8& password);
  gss_name_t ImportTarget(const std::string& spn);
  [[noreturn]] void Fail(const char* call, OM_uint32 major, OM_uint32 minor) const;

  const TGssApi& api_;
  gss_ctx_id_t context_ = GSS_C_NO_CONTEXT;
  gss_cred_id_t credentials_ = GSS_C_NO_CREDENTIAL;
  std::string bindingData_;
  bool established_ = false;
};

}  // namespace quarn
