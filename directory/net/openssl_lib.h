#pragma once

// OpenSSL, loaded at run time. libcrypto is looked for beside the executable,
// then in the folder named by OPENSSL_LIBPATH (when it exists), then through
// the system's library search; libssl is taken from the same place. When it
// is absent only plain connections are possible.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <string>

namespace quarn {

struct TOpenSslApi {
#define QUARN_OPENSSL_FN(name) decltype(&::name) name = nullptr
  // libssl
  QUARN_OPENSSL_FN(OPENSSL_init_ssl);
  QUARN_OPENSSL_FN(TLS_client_method);
  QUARN_OPENSSL_FN(SSL_CTX_new);
  QUARN_OPENSSL_FN(SSL_CTX_free);
  QUARN_OPENSSL_FN(SSL_CTX_ctrl);
  QUARN_OPENSSL_FN(SSL_CTX_set_verify);
  QUARN_OPENSSL_FN(SSL_CTX_load_verify_locations);
  QUARN_OPENSSL_FN(SSL_CTX_set_default_verify_paths);
  QUARN_OPENSSL_FN(SSL_new);
  QUARN_OPENSSL_FN(SSL_free);
  QUARN_OPENSSL_FN(SSL_set_fd);
  QUARN_OPENSSL_FN(SSL_ctrl);
  QUARN_OPENSSL_FN(SSL_set1_host);
  QUARN_OPENSSL_FN(SSL_connect);
  QUARN_OPENSSL_FN(SSL_read);
  QUARN_OPENSSL_FN(SSL_write);
  QUARN_OPENSSL_FN(SSL_get_error);
  QUARN_OPENSSL_FN(SSL_shutdown);
  QUARN_OPENSSL_FN(SSL_get_verify_result);
  QUARN_OPENSSL_FN(SSL_get1_peer_certificate);
  // libcrypto
  QUARN_OPENSSL_FN(X509_free);
  QUARN_OPENSSL_FN(X509_get_signature_nid);
  QUARN_OPENSSL_FN(X509_digest);
  QUARN_OPENSSL_FN(X509_verify_cert_error_string);
  QUARN_OPENSSL_FN(OBJ_find_sigid_algs);
  QUARN_OPENSSL_FN(OBJ_nid2sn);
  QUARN_OPENSSL_FN(EVP_get_digestbyname);
  QUARN_OPENSSL_FN(EVP_MD_CTX_new);
  QUARN_OPENSSL_FN(EVP_MD_CTX_free);
  QUARN_OPENSSL_FN(EVP_DigestInit_ex);
  QUARN_OPENSSL_FN(EVP_DigestUpdate);
  QUARN_OPENSSL_FN(EVP_DigestFinal_ex);
  QUARN_OPENSSL_FN(EVP_md5);
  QUARN_OPENSSL_FN(EVP_sha256);
  QUARN_OPENSSL_FN(EVP_sha512_256);
  QUARN_OPENSSL_FN(EVP_sha3_256);
  QUARN_OPENSSL_FN(ERR_get_error);
  QUARN_OPENSSL_FN(ERR_clear_error);
  QUARN_OPENSSL_FN(ERR_error_string_n);
  QUARN_OPENSSL_FN(RAND_bytes);
  // certificates read from the directory
  QUARN_OPENSSL_FN(BIO_new_mem_buf);
  QUARN_OPENSSL_FN(BIO_free);
  QUARN_OPENSSL_FN(PEM_read_bio);
  QUARN_OPENSSL_FN(CRYPTO_free);
  QUARN_OPENSSL_FN(d2i_X509);
  QUARN_OPENSSL_FN(X509_get_subject_name);
  QUARN_OPENSSL_FN(X509_get_issuer_name);
  QUARN_OPENSSL_FN(X509_NAME_get_index_by_NID);
  QUARN_OPENSSL_FN(X509_NAME_get_entry);
  QUARN_OPENSSL_FN(X509_NAME_ENTRY_get_data);
  QUARN_OPENSSL_FN(ASN1_STRING_to_UTF8);
  QUARN_OPENSSL_FN(X509_get0_notAfter);
  QUARN_OPENSSL_FN(ASN1_TIME_to_tm);
  QUARN_OPENSSL_FN(X509_get_ext_d2i);
  QUARN_OPENSSL_FN(EXTENDED_KEY_USAGE_free);
  QUARN_OPENSSL_FN(OPENSSL_sk_num);
  QUARN_OPENSSL_FN(OPENSSL_sk_value);
  QUARN_OPENSSL_FN(OBJ_obj2txt);
#undef QUARN_OPENSSL_FN
};

// The loaded library (loaded once, on first call), or null when absent.
const TOpenSslApi* OpenSsl();

// The text of OpenSSL's oldest queued error (and clears the queue).
std::string OpenSslErrorText(const TOpenSslApi& ssl);

}  // namespace quarn
