/*
 * Makes certificates in memory and wraps DER bytes as PEM. MakeCertificateDer creates a key and an
 * empty certificate, lets Build fill in and sign it, then encodes the result. The key is dropped
 * on return, so nothing more can be signed with it.
 */
#include "tests/support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace quarn::test {

namespace {

// Makes a deleter type out of an OpenSSL free function, so the pointers below release their
// objects on every return path.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

bool SetCommonName(X509_NAME* name, const std::string& cn) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(cn.c_str());
  // An empty name adds no entry and counts as success. The length -1 makes OpenSSL measure the
  // text up to its terminating zero.
  return cn.empty() || X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, bytes, -1, -1, 0) == 1;
}

bool Build(X509& certificate, EVP_PKEY& key, const TestCertificate& wanted) {
  // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(&certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(&certificate), 4242);
  X509_NAME* subject = X509_get_subject_name(&certificate);
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quarn"), -1,
                             -1, 0);
  if (!SetCommonName(subject, wanted.subjectCN)) return false;
  X509_NAME* issuer = X509_get_issuer_name(&certificate);
  if (!SetCommonName(issuer, wanted.issuerCN)) return false;
  X509_gmtime_adj(X509_getm_notBefore(&certificate), 0);
  if (ASN1_TIME_set_string_X509(X509_getm_notAfter(&certificate), wanted.notAfter.c_str()) != 1) return false;
  if (!wanted.keyUsages.empty()) {
    const ExtensionPtr usages(
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_ext_key_usage, wanted.keyUsages.c_str()));
    // X509_add_ext stores a copy, so usages still frees its own extension.
    if (!usages || X509_add_ext(&certificate, usages.get(), -1) != 1) return false;
  }
  // Signing comes last because the signature covers everything set before it. X509_sign returns
  // the signature's size, hence the test for more than 0.
  return X509_set_pubkey(&certificate, &key) == 1 && X509_sign(&certificate, &key, EVP_sha256()) > 0;
}

}  // namespace

std::string MakeCertificateDer(const TestCertificate& wanted) {
  const KeyPtr key(EVP_EC_gen("P-256"));
  const X509Ptr certificate(X509_new());
  if (!key || !certificate || !Build(*certificate, *key, wanted)) return {};
  unsigned char* der = nullptr;
  // With a null pointer i2d_X509 allocates the buffer itself, which is why it is freed below.
  const int length = i2d_X509(certificate.get(), &der);
  if (length <= 0) return {};
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

std::string DerToPem(std::string_view der, std::string_view label) {
  const BioPtr output(BIO_new(BIO_s_mem()));
  // PEM_write_bio needs a terminated string, which a string_view does not promise.
  const std::string name(label);
  PEM_write_bio(output.get(), name.c_str(), "", reinterpret_cast<const unsigned char*>(der.data()),
                static_cast<long>(der.size()));
  char* text = nullptr;
  // The text still belongs to the BIO, so it is copied before output is released.
  const long length = BIO_get_mem_data(output.get(), &text);
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace quarn::test
