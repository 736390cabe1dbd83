#pragma once

// Certificates made by OpenSSL for the tests: self-signed with a fresh key,
// with the subject and issuer names, extended key usages and end of
// validity a test asks for.

#include <string>
#include <string_view>

namespace quarn::test {

struct TestCertificate {
  std::string subjectCN = "Test Subject";  // no common name when empty
  std::string issuerCN = "Test Issuer";
  std::string keyUsages;                     // OpenSSL's list ("clientAuth,emailProtection"); none when empty
  std::string notAfter = "20310517102030Z";  // generalized time
};

// The certificate's DER bytes; empty when OpenSSL failed.
std::string MakeCertificateDer(const TestCertificate& wanted);
// DER bytes as a PEM block with the given label.
std::string DerToPem(std::string_view der, std::string_view label = "CERTIFICATE");

}  // namespace quarn::test
