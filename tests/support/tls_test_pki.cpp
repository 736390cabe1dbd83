/*
 * Builds a small certificate authority in memory and hands out server identities as PEM text. Make
 * does the work for all three kinds of certificate: the authority, a leaf it issues and a leaf
 * that signs itself; they differ in the issuer, the signing key and the extensions passed in. A
 * failed Require throws, and the smart pointers then release what was made so far.
 */
#include "tests/support/tls_test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace quarn::test {

namespace {

// One deleter for all the OpenSSL types used here; the overload picks the matching free function.
struct Freer {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(BIO* p) const { BIO_free_all(p); }
};
using X509Ptr = std::unique_ptr<X509, Freer>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer>;

void Require(bool ok) {
  if (!ok) throw std::runtime_error("OpenSSL could not make a test certificate");
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // The context gives OpenSSL the issuer and subject certificates, for extension values that
  // depend on them.
  X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
  const std::unique_ptr<X509_EXTENSION, Freer> extension(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  Require(extension && X509_add_ext(certificate, extension.get(), -1) == 1);
}

// A certificate of `key` for the common name, issued by issuer (itself when
// null) and signed with signer.
X509Ptr Make(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* signer, long notBefore,
             long notAfter, bool authority) {
  // Shared by all calls, so certificates of the same issuer differ in serial number; the first
  // gets 1001.
  static long serial = 1000;
  X509Ptr certificate(X509_new());
  Require(certificate != nullptr);
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // Verification links a certificate to its issuer by this name, so it is copied from the issuer's
  // subject. A self-signed one takes its own subject, which must be filled in by now.
  X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : subject);
  // Both offsets are seconds from now: -3600 and -60 give a certificate that expired a minute ago.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBefore);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfter);
  Require(X509_set_pubkey(certificate.get(), key) == 1);
  X509* signedBy = issuer ? issuer : certificate.get();
  if (authority) {
    // Without CA:TRUE and keyCertSign a verifier would not accept this certificate as the issuer
    // of others.
    AddExtension(certificate.get(), signedBy, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate.get(), signedBy, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Clients match the host name against this extension, so the common name alone would not do.
    AddExtension(certificate.get(), signedBy, NID_subject_alt_name, ("DNS:" + commonName).c_str());
    AddExtension(certificate.get(), signedBy, NID_ext_key_usage, "serverAuth");
  }
  // The signature covers all fields and extensions, so nothing may change after this. The signer
  // must be the issuer's key, or the chain does not verify.
  Require(X509_sign(certificate.get(), signer, EVP_sha256()) > 0);
  return certificate;
}

std::string Pem(X509* certificate) {
  const std::unique_ptr<BIO, Freer> out(BIO_new(BIO_s_mem()));
  Require(PEM_write_bio_X509(out.get(), certificate) == 1);
  char* text = nullptr;
  const long length = BIO_get_mem_data(out.get(), &text);
  return std::string(text, static_cast<std::size_t>(length));
}

std::string Pem(EVP_PKEY* key) {
  const std::unique_ptr<BIO, Freer> out(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and can be loaded without a passphrase.
  Require(PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1);
  char* text = nullptr;
  const long length = BIO_get_mem_data(out.get(), &text);
  return std::string(text, static_cast<std::size_t>(length));
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Require(key != nullptr);
  return key;
}

}  // namespace

// Keeps the OpenSSL types out of the header, which only declares this struct.
struct TestCa::Keys {
  KeyPtr key;
  X509Ptr certificate;
};

TestCa::TestCa() : keys_(std::make_unique<Keys>()) {
  // The key comes first because the authority's certificate both contains it and is signed with
  // it.
  keys_->key = NewKey();
  keys_->certificate =
      Make(keys_->key.get(), "Quarn Test CA", nullptr, keys_->key.get(), -86400, 86400, true);
  certificatePem_ = Pem(keys_->certificate.get());
}

// Defined here, where Keys is complete, because unique_ptr needs the full type to delete it.
TestCa::~TestCa() = default;

TlsIdentity TestCa::Issue(const std::string& dnsName, long notBefore, long notAfter) const {
  const KeyPtr key = NewKey();
  const X509Ptr leaf =
      Make(key.get(), dnsName, keys_->certificate.get(), keys_->key.get(), notBefore, notAfter, false);
  // Holds the leaf and its own key but not the authority's certificate, so a client has to trust
  // CertificatePem to accept it.
  return {Pem(leaf.get()), Pem(key.get())};
}

TlsIdentity TestCa::SelfSigned(const std::string& dnsName) {
  const KeyPtr key = NewKey();
  // Name and dates match what Issue gives by default, which leaves the missing authority as the
  // difference a client sees.
  const X509Ptr certificate = Make(key.get(), dnsName, nullptr, key.get(), -3600, 86400, false);
  return {Pem(certificate.get()), Pem(key.get())};
}

}  // namespace quarn::test
