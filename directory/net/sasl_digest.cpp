/*
 * Answers a SASL DIGEST challenge and reads the server's proof out of its reply.
 * SaslDigestResponse parses the challenge into directives, checks them, and hashes the user name,
 * realm, password, nonces and URI with the algorithm chosen from one table. It can also store the
 * proof expected of the server, to be compared with what SaslDigestServerProof extracts. Hashing
 * and random bytes come from the OpenSSL loaded at run time, and an exception is thrown when that
 * is absent. Nothing is kept between calls.
 */
#include "directory/net/sasl_digest.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

#include "directory/net/openssl_lib.h"

namespace quarn {

namespace {

// The library's getter of an algorithm's hash.
using TMdGetter = decltype(&::EVP_md5) TOpenSslApi::*;

// Mechanism is null for an algorithm without a SASL mechanism name here. Session selects the
// "-sess" way of building A1.
struct TAlgoInfo {
  const char* Name;
  const char* Mechanism;
  bool Session;
  TMdGetter Md;
};

// Indexed directly by TDigestAlgo, so the rows must follow the order of its values.
constexpr TAlgoInfo ALGOS[] = {
    {"MD5", nullptr, false, &TOpenSslApi::EVP_md5},
    {"MD5-sess", "DIGEST-MD5", true, &TOpenSslApi::EVP_md5},
    {"SHA-256", nullptr, false, &TOpenSslApi::EVP_sha256},
    {"SHA-256-sess", "DIGEST-SHA-256", true, &TOpenSslApi::EVP_sha256},
    {"SHA-512-256", nullptr, false, &TOpenSslApi::EVP_sha512_256},
    {"SHA-512-256-sess", "DIGEST-SHA-512-256", true, &TOpenSslApi::EVP_sha512_256},
    {"SHA3-256", nullptr, false, &TOpenSslApi::EVP_sha3_256},
    {"SHA3-256-sess", nullptr, true, &TOpenSslApi::EVP_sha3_256},
};

class THasher {
 public:
  // Md points to a member of the function table: it is first applied to ssl, and the getter found
  // there is then called.
  THasher(const TOpenSslApi& ssl, TDigestAlgo algo) : ssl_(ssl), md_((ssl.*ALGOS[algo].Md)()) {}
  std::string Raw(std::string_view data) const {
    EVP_MD_CTX* ctx = ssl_.EVP_MD_CTX_new();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The && chain stops at the first failing step, and the context is freed before the throw.
    // EVP_MD_CTX_free accepts null.
    const bool ok = ctx && ssl_.EVP_DigestInit_ex(ctx, md_, nullptr) == 1 &&
                    ssl_.EVP_DigestUpdate(ctx, data.data(), data.size()) == 1 &&
                    ssl_.EVP_DigestFinal_ex(ctx, out, &size) == 1;
    ssl_.EVP_MD_CTX_free(ctx);
    if (!ok) throw std::runtime_error("DIGEST: hashing failed");
    return std::string(reinterpret_cast<char*>(out), size);
  }
  // The digits must be lower case, because the hex text is itself hashed again in the response.
  std::string Hex(std::string_view data) const {
    std::string raw = Raw(data), text;
    for (unsigned char c : raw) text += fmt::format("{:02x}", c);
    return text;
  }

 private:
  const TOpenSslApi& ssl_;
  const EVP_MD* md_;
};

// The directives of a challenge: name=value or name="quoted value",
// separated by commas. A repeated directive keeps its first value.
std::map<std::string, std::string> ParseChallenge(std::string_view text) {
  std::map<std::string, std::string> directives;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == ',' || text[i] == '\r' || text[i] == '\n'))
      ++i;
  };
  // Commas count as blanks, so empty list elements are passed over.
  for (skipBlanks(); i < text.size(); skipBlanks()) {
    const std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) throw std::runtime_error("DIGEST: malformed challenge");
    std::string name(text.substr(i, eq - i));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value;
    i = eq + 1;
    if (i < text.size() && text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // A backslash is dropped and the character after it taken literally, so an escaped quote
        // does not end the value.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      if (i >= text.size()) throw std::runtime_error("DIGEST: unterminated quoted value in the challenge");
      ++i;
    } else {
      // An unquoted value runs to the next comma or the end of the text.
      const std::size_t comma = std::min(text.find(',', i), text.size());
      value = std::string(text.substr(i, comma - i));
      i = comma;
    }
    // emplace leaves an existing entry alone, which is what keeps the first value.
    directives.emplace(std::move(name), std::move(value));
  }
  return directives;
}

// Compares whole tokens, with spaces trimmed: "auth-int, auth" is accepted, "auth-int,auth-conf"
// is not.
bool OffersAuth(const std::string& qop) {
  std::size_t start = 0;
  while (start <= qop.size()) {
    const std::size_t comma = std::min(qop.find(',', start), qop.size());
    std::string token = qop.substr(start, comma - start);
    token.erase(0, token.find_first_not_of(' '));
    token.erase(token.find_last_not_of(' ') + 1);
    if (token == "auth") return true;
    // After the last token comma equals the size, so start passes it and the loop ends.
    start = comma + 1;
  }
  return false;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Quotes and backslashes get a backslash in front, the reverse of what ParseChallenge undoes.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// 16 random bytes become 32 hex digits.
std::string RandomNonce(const TOpenSslApi& ssl) {
  unsigned char bytes[16];
  if (ssl.RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("DIGEST: no random bytes");
  std::string text;
  for (unsigned char c : bytes) text += fmt::format("{:02x}", c);
  return text;
}

}  // namespace

const char* DigestAlgoName(TDigestAlgo algo) {
  return ALGOS[algo].Name;
}

const char* DigestSaslMechanism(TDigestAlgo algo) {
  return ALGOS[algo].Mechanism;
}

std::string SaslDigestResponse(const TSaslDigestInput& in, std::string* serverProof) {
  const TOpenSslApi* ssl = OpenSsl();
  if (!ssl) throw std::runtime_error("DIGEST: OpenSSL is not available");
  auto directives = ParseChallenge(in.Challenge);
  // References into a std::map survive insertions, so nonce and realm stay valid when later
  // look-ups with [] add missing names.
  const std::string& nonce = directives["nonce"];
  if (nonce.empty()) throw std::runtime_error("DIGEST: the challenge has no nonce");
  // count is asked first because [] would create the entry. A challenge without qop is accepted,
  // as "auth" is then the default.
  if (directives.count("qop") && !OffersAuth(directives["qop"]))
    throw std::runtime_error("DIGEST: the server offers no \"auth\" quality of protection");
  // Empty when the challenge names no realm; the hash and the answer both use that same value.
  const std::string& realm = directives["realm"];
  const std::string cnonce = in.ClientNonce.empty() ? RandomNonce(*ssl) : std::string(in.ClientNonce);
  // The nonce count is fixed at 1, so each call answers as the first use of its nonce.
  const std::string nc = "00000001";
  const THasher hash(*ssl, in.Algo);

  std::string secret = fmt::format("{}:{}:", in.UserName, realm);
  if (in.Password) secret += in.Password->reveal();
  // The session form takes the raw digest bytes, not their hex text, and adds both nonces; the
  // plain form is "user:realm:password" itself.
  std::string a1 = ALGOS[in.Algo].Session ? hash.Raw(secret) + ":" + nonce + ":" + cnonce : secret;
  WipeString(secret);
  // The authorization id enters the hash here and is sent as authzid below; both must agree or the
  // server computes another response.
  if (ALGOS[in.Algo].Session && !in.AuthorizationId.empty()) a1 += ":" + std::string(in.AuthorizationId);
  const std::string ha1 = hash.Hex(a1);
  // In the plain form a1 still holds the password, so it is wiped as soon as it is hashed.
  WipeString(a1);
  const std::string ha2 = hash.Hex("AUTHENTICATE:" + std::string(in.DigestUri));
  const std::string response = hash.Hex(fmt::format("{}:{}:{}:{}:auth:{}", ha1, nonce, nc, cnonce, ha2));
  // The server's answer proves it knows the password too: A2 without the
  // "AUTHENTICATE" method.
  if (serverProof)
    *serverProof = hash.Hex(fmt::format("{}:{}:{}:{}:auth:{}", ha1, nonce, nc, cnonce,
                                        hash.Hex(":" + std::string(in.DigestUri))));

  std::string text;
  // Sent back only when the server announced it.
  if (directives["charset"] == "utf-8") text += "charset=utf-8,";
  // nc, response and qop go unquoted, as the digest syntax requires.
  text += fmt::format("username={},realm={},nonce={},nc={},cnonce={},digest-uri={},response={},qop=auth",
                      Quoted(in.UserName), Quoted(realm), Quoted(nonce), nc, Quoted(cnonce),
                      Quoted(in.DigestUri), response);
  if (!in.AuthorizationId.empty()) text += ",authzid=" + Quoted(in.AuthorizationId);
  return text;
}

std::string SaslDigestServerProof(std::string_view message) {
  try {
    auto directives = ParseChallenge(message);
    // A message that parses but has no rspauth also gives an empty text, so the caller must not
    // take empty for a proof.
    return directives["rspauth"];
  } catch (const std::runtime_error&) {
    return {};  // a malformed message proves nothing
  }
}

}  // namespace quarn
