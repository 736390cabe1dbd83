// Reading published certificates: DER and PEM, the names, usages and end of
// validity shown, and values that are not certificates.
#include "directory/security/x509_certificate.h"

#include <gtest/gtest.h>

#include "directory/net/openssl_lib.h"
#include "tests/support/test_certificates.h"

namespace quarn::test {
namespace {

using enum TCertKeyUsage;

TEST(X509CertificateTest, ReadsNamesUsagesAndExpiryFromDerAndPem) {
  const struct {
    const char* name;
    TestCertificate wanted;
    std::vector<TCertKeyUsage> usages;
  } cases[] = {
      {"client and mail",
       {"Jane Doe", "Quarn CA", "clientAuth,emailProtection", "20310517102030Z"},
       {ckuClientAuth, ckuEmailProtection}},
      // listed in the console's order, whatever the certificate's
      {"every named usage",
       {"srv", "ca", "1.3.6.1.4.1.311.76.8.1,OCSPSigning,timeStamping,codeSigning,serverAuth",
        "20500101000000Z"},
       {ckuServerAuth, ckuCodeSigning, ckuTimeStamping, ckuOcspSigning, ckuMsPublisher}},
      {"unnamed usages only", {"x", "y", "1.2.3.4,anyExtendedKeyUsage", "20300101000000Z"}, {}},
      {"no usage extension", {"Ünïcode Ñame", "Issuer/With/Slashes", "", "20991231235959Z"}, {}},
      {"no common name", {"", "Issuer", "", "20310517102030Z"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string der = MakeCertificateDer(c.wanted);
    ASSERT_FALSE(der.empty());
    const std::string pem = "Bag Attributes\n    friendlyName: x\n" + DerToPem(der);
    for (const std::string& value : {der, pem}) {
      const std::optional<TCertificateSummary> read = ReadCertificate(value);
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->issuedTo, c.wanted.subjectCN);
      EXPECT_EQ(read->issuedBy, c.wanted.issuerCN);
      EXPECT_EQ(read->keyUsages, c.usages);
      const std::string& t = c.wanted.notAfter;
      EXPECT_EQ(read->notAfter, t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + "T" +
                                    t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2));
    }
    EXPECT_EQ(PemToDer(pem), der);
  }
}

TEST(X509CertificateTest, ValuesThatAreNotOneCertificateReadAsNothing) {
  const std::string der = MakeCertificateDer({});
  ASSERT_FALSE(der.empty());
  const std::string cases[] = {
      "",
      "not a certificate",
      std::string("\x30\x00", 2),     // an empty SEQUENCE
      der.substr(0, der.size() - 1),  // cut short
      der + std::string(1, '\0'),     // something after it
      der.substr(0, 4) + std::string(der.size() - 4, '\xff'),
      DerToPem(der, "PUBLIC KEY").replace(40, 8, "!!!!!!!!"),  // a broken block
      DerToPem("\x02\x01\x05", "CERTIFICATE"),                 // not a SEQUENCE
      "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n",
  };
  for (const std::string& value : cases) EXPECT_FALSE(ReadCertificate(value).has_value()) << value.size();
  // A failed read leaves nothing for a later connection's error text.
  ASSERT_NE(OpenSsl(), nullptr);
  EXPECT_EQ(OpenSsl()->ERR_get_error(), 0u);
  EXPECT_FALSE(PemToDer(der).has_value()) << "DER holds no PEM block";
}

}  // namespace
}  // namespace quarn::test
