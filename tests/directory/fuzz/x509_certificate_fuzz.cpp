// Certificates from the directory or from files: the first PEM block, or
// the bytes as DER, read into what the certificates tab shows, whatever the
// bytes hold.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "directory/security/x509_certificate.h"
#include "tests/directory/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn;
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  if (const auto summary = ReadCertificate(value))
    fuzz::Require(summary->notAfter.empty() || summary->notAfter.size() == 19, "an end of validity as text",
                  summary->notAfter);
  if (const auto der = PemToDer(value)) ReadCertificate(*der);
  return 0;
}
