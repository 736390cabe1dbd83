// SASL DIGEST responses: the RFC 2831 example and vectors for the SHA-2
// mechanisms, computed independently of this code.
#include "directory/net/sasl_digest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quarn {
namespace {

// Fixed inputs go through SaslDigestResponse and the text it returns is checked, either by cutting
// one directive out of it or by comparing its start. A set client nonce makes each answer
// repeatable, while an empty one lets the function draw its own. The remaining tests cover the
// server's proof, challenges that must throw and the algorithms that have a mechanism name.
constexpr const char* RFC_CHALLENGE =
    "realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\",algorithm=md5-sess,charset=utf-8";

// Takes what lies between "response=" (9 characters) and the next comma. With no comma the count
// is huge and substr stops at the end of the text; without the directive the result is empty,
// which matches no vector.
std::string ResponseDirective(const std::string& text) {
  const std::size_t at = text.find("response=");
  return at == std::string::npos ? "" : text.substr(at + 9, text.find(',', at) - at - 9);
}

TEST(SaslDigestTest, ResponsesMatchKnownVectors) {
  const SpiUtf8 secret("secret");
  struct {
    TDigestAlgo algo;
    const char* uri;
    const char* authzid;
    const char* response;
  } const cases[] = {
      {daMD5_Sess, "imap/elwood.innosoft.com", "", "d388dad90d4bbd760a152321f2143af7"},  // RFC 2831, 4
      {daMD5_Sess, "imap/elwood.innosoft.com", "admin", "23e90c577367d8f917efa6ba0cb7eebc"},
      {daSHA256_Sess, "ldap/dc1.quarn.test", "",
       "e7ba3d0c282870b4ccbb3657d2f766c06c7181701c4ed7873b376397d84f138a"},
      {daSHA512_256_Sess, "ldap/dc1.quarn.test", "",
       "82e0f8b10ac46696d9836f39f17ef311babb74084d5cd943689718055e57ad38"},
  };
  // The challenge says md5-sess in every row, so the SHA-2 rows also show that the hash follows
  // the algo argument: 64 hex digits instead of 32. The second row differs from the first only in
  // authzid, which is hashed too.
  for (const auto& c : cases) {
    const std::string text =
        SaslDigestResponse({c.algo, RFC_CHALLENGE, c.uri, "chris", &secret, c.authzid, "OA6MHXh6VqTrRk"});
    EXPECT_EQ(ResponseDirective(text), c.response) << DigestAlgoName(c.algo);
  }
}

// What the server must answer to show that it knows the password: the
// RFC 2831 example's rspauth, read back from the server's message.
TEST(SaslDigestTest, TheServersProofIsComputedAndRead) {
  const SpiUtf8 secret("secret");
  std::string proof;
  SaslDigestResponse(
      {daMD5_Sess, RFC_CHALLENGE, "imap/elwood.innosoft.com", "chris", &secret, {}, "OA6MHXh6VqTrRk"},
      &proof);
  EXPECT_EQ(proof, "ea40f60335c427b5527b84dbabcdfffd");  // RFC 2831, 4
  EXPECT_EQ(SaslDigestServerProof("rspauth=ea40f60335c427b5527b84dbabcdfffd"), proof);
  // A quoted value ends at its closing quote, so the directive after it is not taken in.
  EXPECT_EQ(SaslDigestServerProof("rspauth=\"abc\",other=1"), "abc");
  for (const char* message : {"", "nonce=\"n\"", "rspauth=\"unterminated", "no-equals"})
    EXPECT_EQ(SaslDigestServerProof(message), "") << message;
}

TEST(SaslDigestTest, ResponseCarriesTheDirectivesTheServerNeeds) {
  const SpiUtf8 secret("secret");
  const std::string text = SaslDigestResponse(
      {daMD5_Sess, RFC_CHALLENGE, "imap/elwood.innosoft.com", "chr\"is", &secret, {}, "OA6MHXh6VqTrRk"});
  // rfind from position 0 returns 0 only when the text starts with this prefix. The quote in the
  // user name must arrive escaped, or it would end the value early.
  EXPECT_EQ(text.rfind(
                "charset=utf-8,username=\"chr\\\"is\",realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\","
                "nc=00000001,cnonce=\"OA6MHXh6VqTrRk\",digest-uri=\"imap/elwood.innosoft.com\",response=",
                0),
            0u)
      << text;
  EXPECT_NE(text.find(",qop=auth"), std::string::npos);
  // A random client nonce differs from call to call.
  const std::string a = SaslDigestResponse({daMD5_Sess, RFC_CHALLENGE, "ldap/h", "u", &secret, {}, {}});
  const std::string b = SaslDigestResponse({daMD5_Sess, RFC_CHALLENGE, "ldap/h", "u", &secret, {}, {}});
  EXPECT_NE(a, b);
}

TEST(SaslDigestTest, MalformedChallengesAreRefused) {
  const SpiUtf8 secret("secret");
  // In order: nothing at all, no nonce, a qop list without auth, a quote never closed, and no
  // name=value pair. The other arguments are the same throughout, so the challenge alone decides.
  for (const char* challenge : {"", "realm=\"x\"", "nonce=\"abc\",qop=\"auth-conf\"", "nonce=\"unterminated",
                                "garbage-without-equals"}) {
    EXPECT_THROW(SaslDigestResponse({daMD5_Sess, challenge, "ldap/h", "u", &secret, {}, "c"}),
                 std::runtime_error)
        << challenge;
  }
}

TEST(SaslDigestTest, OnlySessionAlgorithmsHaveAMechanism) {
  EXPECT_STREQ(DigestSaslMechanism(daMD5_Sess), "DIGEST-MD5");
  EXPECT_STREQ(DigestSaslMechanism(daSHA256_Sess), "DIGEST-SHA-256");
  EXPECT_STREQ(DigestSaslMechanism(daSHA512_256_Sess), "DIGEST-SHA-512-256");
  // daSHA3_256_Sess is a session algorithm and still has no mechanism, so callers must expect null
  // for more than the plain hashes.
  for (TDigestAlgo algo : {daMD5, daSHA256, daSHA512_256, daSHA3_256, daSHA3_256_Sess})
    EXPECT_EQ(DigestSaslMechanism(algo), nullptr) << DigestAlgoName(algo);
}

}  // namespace
}  // namespace quarn
