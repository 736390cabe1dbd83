#pragma once

// What the console shows of an X.509 certificate published in the
// directory (userCertificate): who it was issued to and by, what it may be
// used for and when it expires. Values arrive as DER bytes or PEM text and
// come from the directory or from files, so anything may be in them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// The extended key usages the console names, in the order it lists them.
enum class TCertKeyUsage : std::uint8_t {
  ckuServerAuth,
  ckuClientAuth,
  ckuCodeSigning,
  ckuEmailProtection,
  ckuTimeStamping,
  ckuOcspSigning,
  ckuMsPublisher,
};

struct TCertificateSummary {
  std::string issuedTo;                  // common name of the subject (empty without one)
  std::string issuedBy;                  // common name of the issuer
  std::vector<TCertKeyUsage> keyUsages;  // each once, in enumeration order
  std::string notAfter;                  // end of validity, "YYYY-MM-DDThh:mm:ss" in UTC
};

// The DER bytes of the first PEM block of `text` (whatever its label);
// nothing when it holds none or OpenSSL is absent.
std::optional<std::string> PemToDer(std::string_view text);

// Reads a certificate: the value's first PEM block, else the value itself,
// must be exactly one DER SEQUENCE that OpenSSL reads as a certificate with
// a signature algorithm it knows. Nothing otherwise, or when OpenSSL is
// absent.
std::optional<TCertificateSummary> ReadCertificate(std::string_view value);

// Whether certificates can be read here at all (OpenSSL is present).
bool CertificatesReadable();

}  // namespace quarn
