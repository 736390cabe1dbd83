// SASL DIGEST challenges from an untrusted server: a malformed challenge is
// refused with an error, never read past its end.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "directory/base/spiutf8.h"
#include "directory/net/sasl_digest.h"
#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  if (size == 0) return 0;
  const std::string_view challenge(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const SpiUtf8 password("Fuzz-Pa55word");
  const TDigestAlgo algos[] = {daMD5_Sess, daSHA256_Sess, daSHA512_256_Sess};
  const TSaslDigestInput input{algos[data[0] % 3], challenge, "ldap/dc1.quarn.test", "fuzz",
                               &password,          {},        "c1ientn0nce"};
  SaslDigestServerProof(challenge);  // the server's last message: never raises
  try {
    std::string proof;
    fuzz::Require(!SaslDigestResponse(input, &proof).empty(), "an answered challenge gives a response");
    fuzz::Require(!proof.empty(), "an answered challenge gives the proof to expect");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
