/*
 * Loads libcrypto and libssl at run time and fills one table of function pointers from them. The
 * first OpenSsl call runs the search, binds the symbols and initialises the library; later calls
 * return the same result, null included. The two library objects are static, which keeps the code
 * behind the pointers mapped after Load returns.
 */
#include "directory/net/openssl_lib.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "directory/net/dynamic_library.h"

namespace quarn {

namespace {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the text is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string text(path, static_cast<std::size_t>(n));
  // The slash is kept so a file name can be appended directly: "/opt/app/tool" gives "/opt/app/".
  return text.substr(0, text.rfind('/') + 1);
}

// Accepts null, as getenv returns it for an unset variable; null, an empty text and a plain file
// all give false.
bool IsFolder(const char* path) {
  struct stat info {};
  return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// libcrypto and libssl from one folder ("" = the system's search).
bool LoadPair(const std::string& folder, TDynamicLibrary& crypto, TDynamicLibrary& ssl) {
  // libcrypto goes first because libssl depends on it. If only libcrypto opens, the pair counts as
  // failed, and the next attempt's Open closes it, so the two never come from different attempts.
  return crypto.Open(folder + "libcrypto.so.3") && ssl.Open(folder + "libssl.so.3");
}

bool Bind(const TDynamicLibrary& crypto, const TDynamicLibrary& ssl, TOpenSslApi& api) {
  bool ok = true;
// A symbol must be listed under the library that exports it and also be a member of TOpenSslApi,
// as the name serves for both. The look-up comes before "&& ok", so it runs even after a miss.
#define QUARN_SSL(name) ok = ssl.Resolve(#name, api.name) && ok
#define QUARN_CRYPTO(name) ok = crypto.Resolve(#name, api.name) && ok
  QUARN_SSL(OPENSSL_init_ssl);
  QUARN_SSL(TLS_client_method);
  QUARN_SSL(SSL_CTX_new);
  QUARN_SSL(SSL_CTX_free);
  QUARN_SSL(SSL_CTX_ctrl);
  QUARN_SSL(SSL_CTX_set_verify);
  QUARN_SSL(SSL_CTX_load_verify_locations);
  QUARN_SSL(SSL_CTX_set_default_verify_paths);
  QUARN_SSL(SSL_new);
  QUARN_SSL(SSL_free);
  QUARN_SSL(SSL_set_fd);
  QUARN_SSL(SSL_ctrl);
  QUARN_SSL(SSL_set1_host);
  QUARN_SSL(SSL_connect);
  QUARN_SSL(SSL_read);
  QUARN_SSL(SSL_write);
  QUARN_SSL(SSL_get_error);
  QUARN_SSL(SSL_shutdown);
  QUARN_SSL(SSL_get_verify_result);
  QUARN_SSL(SSL_get1_peer_certificate);
  QUARN_CRYPTO(X509_free);
  QUARN_CRYPTO(X509_get_signature_nid);
  QUARN_CRYPTO(X509_digest);
  QUARN_CRYPTO(X509_verify_cert_error_string);
  QUARN_CRYPTO(OBJ_find_sigid_algs);
  QUARN_CRYPTO(OBJ_nid2sn);
  QUARN_CRYPTO(EVP_get_digestbyname);
  QUARN_CRYPTO(EVP_MD_CTX_new);
  QUARN_CRYPTO(EVP_MD_CTX_free);
  QUARN_CRYPTO(EVP_DigestInit_ex);
  QUARN_CRYPTO(EVP_DigestUpdate);
  QUARN_CRYPTO(EVP_DigestFinal_ex);
  QUARN_CRYPTO(EVP_md5);
  QUARN_CRYPTO(EVP_sha256);
  QUARN_CRYPTO(EVP_sha512_256);
  QUARN_CRYPTO(EVP_sha3_256);
  QUARN_CRYPTO(ERR_get_error);
  QUARN_CRYPTO(ERR_clear_error);
  QUARN_CRYPTO(ERR_error_string_n);
  QUARN_CRYPTO(RAND_bytes);
  QUARN_CRYPTO(BIO_new_mem_buf);
  QUARN_CRYPTO(BIO_free);
  QUARN_CRYPTO(PEM_read_bio);
  QUARN_CRYPTO(CRYPTO_free);
  QUARN_CRYPTO(d2i_X509);
  QUARN_CRYPTO(X509_get_subject_name);
  QUARN_CRYPTO(X509_get_issuer_name);
  QUARN_CRYPTO(X509_NAME_get_index_by_NID);
  QUARN_CRYPTO(X509_NAME_get_entry);
  QUARN_CRYPTO(X509_NAME_ENTRY_get_data);
  QUARN_CRYPTO(ASN1_STRING_to_UTF8);
  QUARN_CRYPTO(X509_get0_notAfter);
  QUARN_CRYPTO(ASN1_TIME_to_tm);
  QUARN_CRYPTO(X509_get_ext_d2i);
  QUARN_CRYPTO(EXTENDED_KEY_USAGE_free);
  QUARN_CRYPTO(OPENSSL_sk_num);
  QUARN_CRYPTO(OPENSSL_sk_value);
  QUARN_CRYPTO(OBJ_obj2txt);
#undef QUARN_SSL
#undef QUARN_CRYPTO
  return ok;
}

const TOpenSslApi* Load() {
  static TDynamicLibrary crypto, ssl;
  static TOpenSslApi api;
  const char* libPath = std::getenv("OPENSSL_LIBPATH");
  const std::string beside = ExecutableFolder();
  // An empty folder text would mean the system's search to LoadPair, so an unknown executable
  // folder is skipped here.
  bool loaded = !beside.empty() && LoadPair(beside, crypto, ssl);
  if (!loaded)
    loaded =
        IsFolder(libPath) ? LoadPair(std::string(libPath) + "/", crypto, ssl) : LoadPair("", crypto, ssl);
  // Once a pair has opened, a missing symbol ends in null; no other place is tried.
  if (!loaded || !Bind(crypto, ssl, api)) return nullptr;
  api.OPENSSL_init_ssl(0, nullptr);
  return &api;
}

}  // namespace

const TOpenSslApi* OpenSsl() {
  static const TOpenSslApi* api = Load();
  return api;
}

std::string OpenSslErrorText(const TOpenSslApi& ssl) {
  // Takes the oldest entry, and the clearing below drops the rest so that they are not reported
  // for a later failure.
  const unsigned long code = ssl.ERR_get_error();
  ssl.ERR_clear_error();
  if (!code) return "no details";
  char text[256];
  // Cuts a longer text to the buffer and terminates it.
  ssl.ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace quarn
