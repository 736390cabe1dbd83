// Binary descriptors from untrusted bytes: decoding never reads past the
// input, and what decodes writes back and converts to text consistently.
#include <cstddef>
#include <cstdint>

#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  TSecurityDescriptor sd;
  std::string error;
  if (!sd.FromBinary(raw, &error)) {
    fuzz::Require(!error.empty(), "a refusal gives a reason");
    return 0;
  }
  std::string encoded;
  try {
    encoded = sd.ToBinary();
  } catch (const EOSSecurity&) {
    return 0;  // entries padded to 4 bytes no longer fit a list
  }
  TSecurityDescriptor again;
  fuzz::Require(again.FromBinary(encoded, &error), "an encoded descriptor decodes", error);
  fuzz::Require(again.ToBinary() == encoded, "encoding is stable after one trip");
  fuzz::CheckTextRoundTrip(sd);
  return 0;
}
