#pragma once

// SASL DIGEST (RFC 2831 and its SHA-2 variants): the client response to a
// server challenge.

#include <string>
#include <string_view>

#include "directory/base/spiutf8.h"

namespace quarn {

// Digest algorithms; only the session-key ones have a SASL mechanism.
enum TDigestAlgo {
  daMD5,
  daMD5_Sess,
  daSHA256,
  daSHA256_Sess,
  daSHA512_256,
  daSHA512_256_Sess,
  daSHA3_256,
  daSHA3_256_Sess,
};

// "MD5-sess", "SHA-256", ...
const char* DigestAlgoName(TDigestAlgo algo);
// "DIGEST-MD5", "DIGEST-SHA-256", "DIGEST-SHA-512-256", or null when the
// algorithm has no SASL mechanism.
const char* DigestSaslMechanism(TDigestAlgo algo);

struct TSaslDigestInput {
  TDigestAlgo Algo = daMD5_Sess;
  std::string_view Challenge;  // the server's challenge text
  std::string_view DigestUri;  // "ldap/host"
  std::string_view UserName;
  const SpiUtf8* Password = nullptr;
  std::string_view AuthorizationId;  // empty: none
  std::string_view ClientNonce;      // empty: a random one is made
};

// The client's response text (quality of protection "auth", nonce count 1),
// and in serverProof the "rspauth" value the server must answer with.
// Throws std::runtime_error when the challenge is malformed or offers no
// "auth" quality of protection, or when OpenSSL is absent.
std::string SaslDigestResponse(const TSaslDigestInput& input, std::string* serverProof = nullptr);
// The "rspauth" value of the server's last digest message (empty: none).
std::string SaslDigestServerProof(std::string_view message);

}  // namespace quarn
